// Owning wrappers and scopes for GDI: each undoes its call on scope exit, so
// a drawing step that throws leaves neither a handle nor a changed DC behind.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include "common/Handles.h"

template <class T>
struct GdiObjectTraits {
    using Type = T;
    static T Invalid() { return nullptr; }
    static void Close(T h) { DeleteObject(h); }
};

// A pen, brush, bitmap or other GDI object: DeleteObject.
template <class T>
using UniqueGdiObject = UniqueHandleT<GdiObjectTraits<T>>;
using UniqueBitmap = UniqueGdiObject<HBITMAP>;
using UniquePen = UniqueGdiObject<HPEN>;
using UniqueBrush = UniqueGdiObject<HBRUSH>;
using UniquePalette = UniqueGdiObject<HPALETTE>;

// The user32 and comctl32 objects the toolkit keeps: icons and cursors
// (DestroyIcon), menus (DestroyMenu: empty it first, or it takes its
// submenus with it), image lists (ImageList_Destroy).
struct IconTraits {
    using Type = HICON;
    static HICON Invalid() { return nullptr; }
    static void Close(HICON h) { DestroyIcon(h); }
};
struct MenuTraits {
    using Type = HMENU;
    static HMENU Invalid() { return nullptr; }
    static void Close(HMENU h) { DestroyMenu(h); }
};
struct ImageListTraits {
    using Type = HIMAGELIST;
    static HIMAGELIST Invalid() { return nullptr; }
    static void Close(HIMAGELIST h) { ImageList_Destroy(h); }
};
// A memory DC a class keeps (CreateCompatibleDC; DeleteDC).
struct DcTraits {
    using Type = HDC;
    static HDC Invalid() { return nullptr; }
    static void Close(HDC h) { DeleteDC(h); }
};
using UniqueIcon = UniqueHandleT<IconTraits>;
using UniqueMenu = UniqueHandleT<MenuTraits>;
using UniqueImageList = UniqueHandleT<ImageListTraits>;
using UniqueDc = UniqueHandleT<DcTraits>;

// GetDC of a window (null: the screen), or GetDCEx with flags; ReleaseDC.
class WindowDc {
public:
    explicit WindowDc(HWND window = nullptr) : window_(window), dc_(GetDC(window)) {}
    WindowDc(HWND window, DWORD flags) : window_(window), dc_(GetDCEx(window, nullptr, flags)) {}
    ~WindowDc() {
        if (dc_) ReleaseDC(window_, dc_);
    }
    WindowDc(const WindowDc&) = delete;
    WindowDc& operator=(const WindowDc&) = delete;
    HDC get() const { return dc_; }

private:
    HWND window_;
    HDC dc_;
};

// GetWindowDC of a window, frame included, for non-client painting; ReleaseDC.
class WindowFrameDc {
public:
    explicit WindowFrameDc(HWND window) : window_(window), dc_(GetWindowDC(window)) {}
    ~WindowFrameDc() {
        if (dc_) ReleaseDC(window_, dc_);
    }
    WindowFrameDc(const WindowFrameDc&) = delete;
    WindowFrameDc& operator=(const WindowFrameDc&) = delete;
    HDC get() const { return dc_; }

private:
    HWND window_;
    HDC dc_;
};

// CreateCompatibleDC (null: the screen); DeleteDC.
class MemoryDc {
public:
    explicit MemoryDc(HDC compatibleWith = nullptr) : dc_(CreateCompatibleDC(compatibleWith)) {}
    ~MemoryDc() {
        if (dc_) DeleteDC(dc_);
    }
    MemoryDc(const MemoryDc&) = delete;
    MemoryDc& operator=(const MemoryDc&) = delete;
    HDC get() const { return dc_; }

private:
    HDC dc_;
};

// SelectObject; the object it replaced goes back on scope exit. Select swaps
// in another object of the same kind without losing that original.
class SelectionScope {
public:
    SelectionScope(HDC dc, HGDIOBJ object) : dc_(dc), old_(SelectObject(dc, object)) {}
    ~SelectionScope() {
        if (old_) SelectObject(dc_, old_);
    }
    SelectionScope(const SelectionScope&) = delete;
    SelectionScope& operator=(const SelectionScope&) = delete;
    void Select(HGDIOBJ object) { SelectObject(dc_, object); }

private:
    HDC dc_;
    HGDIOBJ old_;
};

// SaveDC; RestoreDC.
class SavedDcState {
public:
    explicit SavedDcState(HDC dc) : dc_(dc), saved_(SaveDC(dc)) {}
    ~SavedDcState() { RestoreDC(dc_, saved_); }
    SavedDcState(const SavedDcState&) = delete;
    SavedDcState& operator=(const SavedDcState&) = delete;

private:
    HDC dc_;
    int saved_;
};

// BeginPaint; EndPaint. Ending the paint on every path keeps the caret and
// the window's paint DC from being left behind.
class PaintScope {
public:
    explicit PaintScope(HWND window) : window_(window), dc_(BeginPaint(window, &ps_)) {}
    ~PaintScope() { EndPaint(window_, &ps_); }
    PaintScope(const PaintScope&) = delete;
    PaintScope& operator=(const PaintScope&) = delete;
    HDC get() const { return dc_; }

private:
    HWND window_;
    PAINTSTRUCT ps_{};
    HDC dc_;
};
