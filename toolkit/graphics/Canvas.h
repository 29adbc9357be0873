// A drawing surface over a device context with its own font, pen and brush.
//
// When the canvas realises its objects in the DC it also sets: text colour =
// font colour, background colour = brush colour, background mode =
// TRANSPARENT for a clear brush and OPAQUE otherwise. Painting code relies on
// this (clear brush before text).
#pragma once

#include <windows.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/core/Events.h"
#include "toolkit/core/Persistent.h"
#include "toolkit/graphics/GdiScopes.h"
#include "toolkit/graphics/GraphicsObjects.h"

class TGraphic;
class TBitmap;

class TCanvas : public TPersistent {
public:
    TCanvas();
    ~TCanvas() override;
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    // The DC, created on first use by CreateHandle (derived canvases), with
    // the canvas's font, pen and brush selected into it.
    HDC Handle();
    // Binds the canvas to another DC (or none): the objects it selected are
    // taken out of the old DC and its original objects restored.
    void SetHandle(HDC dc);
    bool HandleAllocated() const { return dc_ != nullptr; }

    TFont* Font() const { return font_.get(); }
    TPen* Pen() const { return pen_.get(); }
    TBrush* Brush() const { return brush_.get(); }
    void SetFont(TFont* font) { font_->Assign(font); }
    void SetPen(TPen* pen) { pen_->Assign(pen); }
    void SetBrush(TBrush* brush) { brush_->Assign(brush); }

    TCopyMode CopyMode() const { return copyMode_; }
    void SetCopyMode(TCopyMode mode) { copyMode_ = mode; }
    // Extra ExtTextOut options (ETO_RTLREADING ...).
    UINT TextFlags() const { return textFlags_; }
    void SetTextFlags(UINT flags) { textFlags_ = flags; }

    POINT PenPos();
    void SetPenPos(POINT p) { MoveTo(p.x, p.y); }

    TColor Pixel(int x, int y);
    void SetPixel(int x, int y, TColor color);

    void MoveTo(int x, int y);
    // Line from the pen position to (x, y); the end point is not drawn.
    void LineTo(int x, int y);
    void Polygon(const std::vector<POINT>& points);
    void Polyline(const std::vector<POINT>& points);
    void Rectangle(int x1, int y1, int x2, int y2);
    void Rectangle(const RECT& r) { Rectangle(r.left, r.top, r.right, r.bottom); }
    void RoundRect(int x1, int y1, int x2, int y2, int x3, int y3);
    void Ellipse(int x1, int y1, int x2, int y2);
    void FillRect(const RECT& r);
    void FrameRect(const RECT& r);
    void DrawFocusRect(const RECT& r);

    void TextOut(int x, int y, const std::wstring& text);
    // Text clipped to r, drawn at (x, y); the rectangle is filled with the
    // brush unless the brush is clear.
    void TextRect(const RECT& r, int x, int y, const std::wstring& text);
    SIZE TextExtent(const std::wstring& text);
    int TextWidth(const std::wstring& text) { return TextExtent(text).cx; }
    int TextHeight(const std::wstring& text) { return TextExtent(text).cy; }

    void Draw(int x, int y, TGraphic* graphic);
    void StretchDraw(const RECT& r, TGraphic* graphic);
    // Stretches src of the other canvas into dst with CopyMode.
    void CopyRect(const RECT& dst, TCanvas* canvas, const RECT& src);
    // Copies src of bitmap into dst; pixels of the given colour become the
    // brush (left alone when the brush is clear).
    void BrushCopy(const RECT& dst, TBitmap* bitmap, const RECT& src, TColor color);

    RECT ClipRect();

    // Serialises drawing from several threads.
    void Lock();
    void Unlock();
    bool TryLock();
    int LockCount() const { return lockCount_; }

    // Takes every object out of the DC; they are selected again on next use.
    void Refresh();

    // Fired before and after each drawing operation.
    TNotifyEvent OnChanging;
    TNotifyEvent OnChange;

protected:
    enum StateFlag : unsigned { csHandleValid = 1, csFontValid = 2, csPenValid = 4, csBrushValid = 8 };

    virtual void CreateHandle() {}
    virtual void Changing();
    virtual void Changed();
    // Makes sure the DC exists and holds the objects named by flags.
    void RequiredState(unsigned flags);
    // Restores the DC's original objects (before the DC goes away).
    void DeselectHandles();

private:
    friend class TGraphicsObject;
    void DeselectObject(TGraphicsObject* object);
    void SelectFont();
    void SelectPen();
    void SelectBrush();

    HDC dc_ = nullptr;
    unsigned state_ = 0;
    std::unique_ptr<TFont> font_;
    std::unique_ptr<TPen> pen_;
    std::unique_ptr<TBrush> brush_;
    TGraphicsObject* selectedFont_ = nullptr;
    TGraphicsObject* selectedPen_ = nullptr;
    TGraphicsObject* selectedBrush_ = nullptr;
    HGDIOBJ oldFont_ = nullptr, oldPen_ = nullptr, oldBrush_ = nullptr;
    TCopyMode copyMode_ = cmSrcCopy;
    UINT textFlags_ = 0;
    CRITICAL_SECTION lock_;
    int lockCount_ = 0;
};

// A canvas over a window's client DC (GetDC/ReleaseDC), or over a DC handed
// in from outside (GetWindowDC of a frame painter), which it never releases.
class TControlCanvas : public TCanvas {
public:
    ~TControlCanvas() override;

    HWND Window() const { return window_; }
    // Binds the canvas to a window; the DC is fetched when first needed.
    void SetWindow(HWND window);
    // Gives the DC back (end of a paint cycle).
    void FreeHandle();

protected:
    void CreateHandle() override;

private:
    HWND window_ = nullptr;
    std::optional<WindowDc> ownDc_;  // the window's DC while the canvas holds it
};
