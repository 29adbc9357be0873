// The hook on another library's virtual tree control: the edit hook's
// skinned frame and scroll bars, the control's colours and its header's
// painting events swapped in by name. It talks to the control only through
// what the control publishes: "VETColors", "Header" (its "Options",
// "Height", "SortDirection", "Color", "Font"), "OnAdvancedHeaderDraw",
// "OnHeaderDrawQueryElements", "PaintInfoColumn", "Themed".
#pragma once

#include <windows.h>

#include <initializer_list>

#include "skin/hooks/EditHooks.h"
#include "toolkit/core/Events.h"

class TCanvas;
class TPersistent;
struct TPropInfo;

// The parts of a header column the control lets its owner paint, as the
// bits of a set (element i is bit i).
enum THeaderPaintElement { hpeBackground, hpeDropMark, hpeHeaderGlyph, hpeSortGlyph, hpeText };
using THeaderPaintElements = unsigned;
constexpr THeaderPaintElements HeaderElements(std::initializer_list<THeaderPaintElement> elements) {
    THeaderPaintElements set = 0;
    for (THeaderPaintElement e : elements) set |= 1u << e;
    return set;
}
constexpr bool HasHeaderElement(THeaderPaintElements set, THeaderPaintElement e) { return (set & (1u << e)) != 0; }

// The control's record of one header part being painted (the members the
// hook uses). Column is null for the header's empty part.
struct THeaderPaintInfo {
    TCanvas* TargetCanvas = nullptr;
    TPersistent* Column = nullptr;
    RECT PaintRectangle{};
    RECT TextRectangle{};
    bool IsHoverIndex = false;
    bool IsDownIndex = false;
    bool ShowSortGlyph = false;
    POINT SortGlyphPos{};
};

// The header's owner-draw events as the control publishes them.
using TVTAdvancedHeaderPaintEvent = TEvent<TPersistent*, THeaderPaintInfo&, THeaderPaintElements>;
using TVTHeaderPaintQueryElementsEvent = TEvent<TPersistent*, THeaderPaintInfo&, THeaderPaintElements&>;

class TacVirtualTreeViewWnd : public TacEditWnd {
public:
    TacVirtualTreeViewWnd() = default;

    // Fields in their fixed order: the "VETColors" values before skinning,
    // whether "hoOwnerDraw" was in the header's options, and the event
    // property the hook set last.
    TColor CompressedTextColor = clNone;
    TColor FileTextColor = clNone;
    TColor FolderTextColor = clNone;
    bool OwnerDraw = false;
    const TPropInfo* PropInfo = nullptr;

    void SaveStdParams() override;
    void RestoreStdParams() override;
    void SetSkinParams() override;
    void acWndProc(TMessage& Message) override;

    // The frame's thickness from the window's styles, as negative or zero
    // sizes.
    SIZE GetBorderDimensions() const;
    void AdvancedHeaderDraw(TPersistent* Sender, THeaderPaintInfo& PaintInfo, THeaderPaintElements Elements);
    void HeaderDrawQueryElements(TPersistent* Sender, THeaderPaintInfo& PaintInfo, THeaderPaintElements& Elements);

private:
    void PaintNonClient(TMessage& Message);
    void PrintWindow(TMessage& Message);
    void PrepareCache(bool Dialog);
    void PaintFrameAndBars(HDC DC);
};
