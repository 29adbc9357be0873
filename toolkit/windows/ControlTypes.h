#pragma once
// Small value types shared by controls, forms and menus.
#include <windows.h>
#include <cstdint>
#include <initializer_list>

// A set over a small enumeration, stored as bits.
template <typename E>
struct TSmallSet {
    uint32_t Bits = 0;
    constexpr TSmallSet() = default;
    constexpr TSmallSet(std::initializer_list<E> items) {
        for (E e : items) Bits |= 1u << static_cast<unsigned>(e);
    }
    constexpr bool Contains(E e) const { return (Bits >> static_cast<unsigned>(e)) & 1u; }
    constexpr TSmallSet& Include(E e) {
        Bits |= 1u << static_cast<unsigned>(e);
        return *this;
    }
    constexpr TSmallSet& Exclude(E e) {
        Bits &= ~(1u << static_cast<unsigned>(e));
        return *this;
    }
    constexpr TSmallSet& Set(E e, bool on) { return on ? Include(e) : Exclude(e); }
    constexpr bool Empty() const { return Bits == 0; }
    constexpr bool operator==(const TSmallSet&) const = default;
};

enum TShiftStateItem { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
using TShiftState = TSmallSet<TShiftStateItem>;

enum TMouseButton { mbLeft, mbRight, mbMiddle };

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };
// How a control is dragged: moved as a drag-and-drop source, or docked. The
// toolkit does not dock; the kind is kept for the code that asks.
enum TDragKind { dkDrag, dkDock };

enum TAnchorKind { akLeft, akTop, akRight, akBottom };
using TAnchors = TSmallSet<TAnchorKind>;

enum TBiDiMode { bdLeftToRight, bdRightToLeft, bdRightToLeftNoAlign, bdRightToLeftReadingOnly };

enum TAlignment { taLeftJustify, taRightJustify, taCenter };

using TModalResult = int;
constexpr TModalResult mrNone = 0;
constexpr TModalResult mrOk = IDOK;
constexpr TModalResult mrCancel = IDCANCEL;
constexpr TModalResult mrAbort = IDABORT;
constexpr TModalResult mrRetry = IDRETRY;
constexpr TModalResult mrIgnore = IDIGNORE;
constexpr TModalResult mrYes = IDYES;
constexpr TModalResult mrNo = IDNO;
constexpr TModalResult mrAll = mrNo + 1;
constexpr TModalResult mrNoToAll = mrAll + 1;
constexpr TModalResult mrYesToAll = mrNoToAll + 1;

// Shift state from the keyboard (GetKeyState) and from mouse-message flags.
TShiftState KeyboardShiftState();
TShiftState KeysToShiftState(WPARAM keys);
TShiftState KeyDataToShiftState(LPARAM keyData);
