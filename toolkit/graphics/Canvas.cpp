/*
 * Implements TCanvas, which wraps a device context and selects its font, pen and brush only when
 * needed. state_ records which of the handle, font, pen and brush are current, and RequiredState
 * creates or selects just the missing ones before each drawing call. Drawing calls wrap their work
 * in Changing and Changed, which raise OnChanging and OnChange. Each selected graphics object
 * keeps a list of the canvases it sits in, and DeselectObject puts the displaced object back and
 * removes the canvas from that list. TControlCanvas takes its context from a window through
 * ownDc_, releasing it when the window changes or the canvas is destroyed.
 */
#include "toolkit/graphics/Canvas.h"

#include <algorithm>

#include "toolkit/graphics/Bitmap.h"
#include "toolkit/graphics/GdiScopes.h"
#include "toolkit/graphics/Graphic.h"

// Font, pen and brush exist from construction, so the Select methods can always dereference them;
// the critical section backs Lock, Unlock and TryLock.
TCanvas::TCanvas()
    : font_(std::make_unique<TFont>()), pen_(std::make_unique<TPen>()), brush_(std::make_unique<TBrush>()) {
    InitializeCriticalSection(&lock_);
}

// Deselecting first hands the context its original objects back before the canvas goes away.
TCanvas::~TCanvas() {
    DeselectHandles();
    DeleteCriticalSection(&lock_);
}

// Whoever draws on the handle itself (DrawTextW, ExtTextOutW ...) finds the
// canvas's font, colours and background mode already in the context.
HDC TCanvas::Handle() {
    RequiredState(csHandleValid | csFontValid | csPenValid | csBrushValid);
    return dc_;
}

void TCanvas::SetHandle(HDC dc) {
    // Setting the same context again keeps the current selections; any other context first gets
    // its original objects back.
    if (dc == dc_) return;
    DeselectHandles();
    dc_ = dc;
    // A new context starts with only the handle flag set, so font, pen and brush are selected into
    // it on next use; a null context clears every flag.
    state_ = dc ? unsigned{csHandleValid} : 0u;
}

void TCanvas::DeselectHandles() {
    if (dc_) {
        if (selectedFont_) DeselectObject(selectedFont_);
        if (selectedPen_) DeselectObject(selectedPen_);
        if (selectedBrush_) DeselectObject(selectedBrush_);
    }
    // The flags are cleared even without a context, so the next use reselects all three objects.
    state_ &= ~(csFontValid | csPenValid | csBrushValid);
}

void TCanvas::DeselectObject(TGraphicsObject* object) {
    // Finds which of the three slots holds the object; an object not selected here is ignored.
    HGDIOBJ* old = nullptr;
    unsigned flag = 0;
    if (object == selectedFont_) {
        old = &oldFont_;
        flag = csFontValid;
        selectedFont_ = nullptr;
    } else if (object == selectedPen_) {
        old = &oldPen_;
        flag = csPenValid;
        selectedPen_ = nullptr;
    } else if (object == selectedBrush_) {
        old = &oldBrush_;
        flag = csBrushValid;
        selectedBrush_ = nullptr;
    } else {
        return;
    }
    // The displaced object is restored only if one was recorded, and the slot is cleared so a
    // second deselect restores nothing.
    if (dc_ && *old) SelectObject(dc_, *old);
    *old = nullptr;
    state_ &= ~flag;
    // Keeps the object's holder list limited to canvases that still have it selected.
    auto& holders = object->selectedIn_;
    holders.erase(std::remove(holders.begin(), holders.end(), this), holders.end());
}

void TCanvas::RequiredState(unsigned flags) {
    // Only missing flags are handled; for example, with handle and font valid, a request for
    // handle, pen and brush selects just the pen and the brush.
    const unsigned missing = flags & ~state_;
    if (!missing) return;
    if (missing & csHandleValid) {
        // If dc_ is still null after CreateHandle, this throws, so every drawing call fails on a
        // canvas that has no context.
        CreateHandle();
        if (!dc_) throw EInvalidOperation(L"Canvas does not allow drawing");
        state_ |= csHandleValid;
    }
    if (missing & csFontValid) SelectFont();
    if (missing & csPenValid) SelectPen();
    if (missing & csBrushValid) SelectBrush();
}

void TCanvas::SelectFont() {
    // The current handle is selected on each call, but only the first selection records the
    // displaced object, so a reselect never overwrites the original.
    HGDIOBJ handle = font_->Handle();
    HGDIOBJ old = SelectObject(dc_, handle);
    if (!selectedFont_) {
        oldFont_ = old;
        selectedFont_ = font_.get();
        font_->selectedIn_.push_back(this);
    }
    // The text colour follows the font colour, masked to 24 bits for SetTextColor.
    SetTextColor(dc_, static_cast<COLORREF>(ColorToRGB(font_->Color())) & 0xFFFFFF);
    state_ |= csFontValid;
}

void TCanvas::SelectPen() {
    HGDIOBJ handle = pen_->Handle();
    HGDIOBJ old = SelectObject(dc_, handle);
    if (!selectedPen_) {
        oldPen_ = old;
        selectedPen_ = pen_.get();
        pen_->selectedIn_.push_back(this);
    }
    SetROP2(dc_, PenModeToRop2(pen_->Mode()));
    state_ |= csPenValid;
}

void TCanvas::SelectBrush() {
    HGDIOBJ handle = brush_->Handle();
    // Resets the brush origin before selection, so pattern brushes line up with this context.
    UnrealizeObject(handle);
    HGDIOBJ old = SelectObject(dc_, handle);
    if (!selectedBrush_) {
        oldBrush_ = old;
        selectedBrush_ = brush_.get();
        brush_->selectedIn_.push_back(this);
    }
    // Background colour and mode follow the brush, so bsClear leaves text and hatch backgrounds
    // undrawn.
    SetBkColor(dc_, static_cast<COLORREF>(ColorToRGB(brush_->Color())) & 0xFFFFFF);
    SetBkMode(dc_, brush_->Style() == bsClear ? TRANSPARENT : OPAQUE);
    state_ |= csBrushValid;
}

// Drops every selection, so the next drawing call selects the font, pen and brush again with their
// current settings.
void TCanvas::Refresh() { DeselectHandles(); }

void TCanvas::Changing() {
    if (OnChanging) OnChanging(this);
}

void TCanvas::Changed() {
    if (OnChange) OnChange(this);
}

POINT TCanvas::PenPos() {
    RequiredState(csHandleValid);
    POINT p{};
    GetCurrentPositionEx(dc_, &p);
    return p;
}

TColor TCanvas::Pixel(int x, int y) {
    RequiredState(csHandleValid);
    // Queued drawing is finished first so the pixel read reflects it; a failed read, such as one
    // outside the clip region, returns clNone.
    GdiFlush();
    const COLORREF c = GetPixel(dc_, x, y);
    return c == CLR_INVALID ? clNone : static_cast<TColor>(c);
}

void TCanvas::SetPixel(int x, int y, TColor color) {
    Changing();
    RequiredState(csHandleValid);
    ::SetPixel(dc_, x, y, static_cast<COLORREF>(ColorToRGB(color)) & 0xFFFFFF);
    Changed();
}

void TCanvas::MoveTo(int x, int y) {
    RequiredState(csHandleValid);
    // Moving the pen position changes no pixels, so no change events are raised.
    MoveToEx(dc_, x, y, nullptr);
}

void TCanvas::LineTo(int x, int y) {
    Changing();
    RequiredState(csHandleValid | csPenValid | csBrushValid);
    ::LineTo(dc_, x, y);
    Changed();
}

void TCanvas::Polygon(const std::vector<POINT>& points) {
    if (points.empty()) return;
    Changing();
    RequiredState(csHandleValid | csPenValid | csBrushValid);
    ::Polygon(dc_, points.data(), static_cast<int>(points.size()));
    Changed();
}

void TCanvas::Polyline(const std::vector<POINT>& points) {
    if (points.empty()) return;
    Changing();
    RequiredState(csHandleValid | csPenValid | csBrushValid);
    ::Polyline(dc_, points.data(), static_cast<int>(points.size()));
    Changed();
}

void TCanvas::Rectangle(int x1, int y1, int x2, int y2) {
    Changing();
    RequiredState(csHandleValid | csPenValid | csBrushValid);
    ::Rectangle(dc_, x1, y1, x2, y2);
    Changed();
}

void TCanvas::RoundRect(int x1, int y1, int x2, int y2, int x3, int y3) {
    Changing();
    RequiredState(csHandleValid | csPenValid | csBrushValid);
    ::RoundRect(dc_, x1, y1, x2, y2, x3, y3);
    Changed();
}

void TCanvas::Ellipse(int x1, int y1, int x2, int y2) {
    Changing();
    RequiredState(csHandleValid | csPenValid | csBrushValid);
    ::Ellipse(dc_, x1, y1, x2, y2);
    Changed();
}

void TCanvas::FillRect(const RECT& r) {
    Changing();
    RequiredState(csHandleValid | csBrushValid);
    ::FillRect(dc_, &r, brush_->Handle());
    Changed();
}

void TCanvas::FrameRect(const RECT& r) {
    Changing();
    RequiredState(csHandleValid | csBrushValid);
    ::FrameRect(dc_, &r, brush_->Handle());
    Changed();
}

void TCanvas::DrawFocusRect(const RECT& r) {
    Changing();
    RequiredState(csHandleValid | csBrushValid);
    ::DrawFocusRect(dc_, &r);
    Changed();
}

void TCanvas::TextOut(int x, int y, const std::wstring& text) {
    Changing();
    RequiredState(csHandleValid | csFontValid | csBrushValid);
    // textFlags_ goes to every ExtTextOutW call; the pen position then moves to the end of the
    // text, measured with TextExtent.
    ExtTextOutW(dc_, x, y, textFlags_, nullptr, text.c_str(), static_cast<UINT>(text.size()), nullptr);
    MoveToEx(dc_, x + TextExtent(text).cx, y, nullptr);
    Changed();
}

void TCanvas::TextRect(const RECT& r, int x, int y, const std::wstring& text) {
    Changing();
    RequiredState(csHandleValid | csFontValid | csBrushValid);
    // The text is always clipped to r, and a brush that is not bsClear also fills r behind it.
    UINT options = ETO_CLIPPED | textFlags_;
    if (brush_->Style() != bsClear) options |= ETO_OPAQUE;
    ExtTextOutW(dc_, x, y, options, &r, text.c_str(), static_cast<UINT>(text.size()), nullptr);
    Changed();
}

SIZE TCanvas::TextExtent(const std::wstring& text) {
    RequiredState(csHandleValid | csFontValid);
    SIZE size{};
    // Empty text gives a width of zero and the font's line height.
    if (text.empty()) {
        // The line height even for no text.
        TEXTMETRICW tm{};
        GetTextMetricsW(dc_, &tm);
        return SIZE{0, tm.tmHeight};
    }
    GetTextExtentPoint32W(dc_, text.c_str(), static_cast<int>(text.size()), &size);
    return size;
}

void TCanvas::Draw(int x, int y, TGraphic* graphic) {
    // Draws at natural size by stretching to a rectangle of the graphic's own width and height; a
    // null or empty graphic draws nothing.
    if (!graphic || graphic->Empty()) return;
    RECT r{x, y, x + graphic->Width(), y + graphic->Height()};
    StretchDraw(r, graphic);
}

void TCanvas::StretchDraw(const RECT& r, TGraphic* graphic) {
    if (!graphic || graphic->Empty()) return;
    Changing();
    RequiredState(csHandleValid);
    graphic->Draw(this, r);
    Changed();
}

void TCanvas::CopyRect(const RECT& dst, TCanvas* canvas, const RECT& src) {
    Changing();
    RequiredState(csHandleValid | csFontValid | csBrushValid);
    // The source's context is readied too, so its text and background colours are current for
    // colour conversion during the blit.
    HDC source = canvas->Handle();
    canvas->RequiredState(csFontValid | csBrushValid);
    // COLORONCOLOR drops the eliminated rows and columns instead of blending them.
    SetStretchBltMode(dc_, COLORONCOLOR);
    StretchBlt(dc_, dst.left, dst.top, dst.right - dst.left, dst.bottom - dst.top, source, src.left, src.top,
               src.right - src.left, src.bottom - src.top, copyMode_);
    Changed();
}

void TCanvas::BrushCopy(const RECT& dst, TBitmap* bitmap, const RECT& src, TColor color) {
    if (!bitmap || bitmap->Empty()) return;
    const int dw = dst.right - dst.left, dh = dst.bottom - dst.top;
    const int sw = src.right - src.left, sh = src.bottom - src.top;
    // Empty or inverted rectangles draw nothing and raise no change events.
    if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return;
    Changing();
    RequiredState(csHandleValid | csBrushValid);

    {
        // Mask: 1 where the source has the colour, by the usual colour-to-mono
        // rule (source pixels equal to the background colour become white).
        HDC srcDc = bitmap->Canvas()->Handle();
        const MemoryDc maskDcScope;
        HDC maskDc = maskDcScope.get();
        const UniqueBitmap mask(CreateBitmap(dw, dh, 1, 1, nullptr));
        const SelectionScope maskSelected(maskDc, mask.get());
        const COLORREF oldBk = SetBkColor(srcDc, static_cast<COLORREF>(ColorToRGB(color)) & 0xFFFFFF);
        SetStretchBltMode(maskDc, COLORONCOLOR);
        StretchBlt(maskDc, 0, 0, dw, dh, srcDc, src.left, src.top, sw, sh, SRCCOPY);
        // The source's background colour is restored right after the mask is built, so its canvas
        // state is left as it was.
        SetBkColor(srcDc, oldBk);

        // With black text and a white background, blitting the monochrome mask onto this colour
        // context maps 0 to black and 1 to white, which the SRCAND and DSna steps below depend on.
        const COLORREF oldText = SetTextColor(dc_, RGB(0, 0, 0));
        const COLORREF oldBack = SetBkColor(dc_, RGB(255, 255, 255));
        SetStretchBltMode(dc_, COLORONCOLOR);
        if (brush_->Style() == bsClear) {
            // Transparent: keep the destination where the mask is set.
            const MemoryDc imgDcScope(dc_);
            HDC imgDc = imgDcScope.get();
            const UniqueBitmap img(CreateCompatibleBitmap(dc_, dw, dh));
            const SelectionScope imgSelected(imgDc, img.get());
            SetStretchBltMode(imgDc, COLORONCOLOR);
            StretchBlt(imgDc, 0, 0, dw, dh, srcDc, src.left, src.top, sw, sh, SRCCOPY);
            SetTextColor(imgDc, RGB(255, 255, 255));
            SetBkColor(imgDc, RGB(0, 0, 0));
            BitBlt(imgDc, 0, 0, dw, dh, maskDc, 0, 0, SRCAND);  // colour pixels -> black
            // Blackens the destination where the mask is clear and keeps it where the mask is set;
            // the OR that follows then lays the image into the black areas only.
            BitBlt(dc_, dst.left, dst.top, dw, dh, maskDc, 0, 0, SRCAND);
            BitBlt(dc_, dst.left, dst.top, dw, dh, imgDc, 0, 0, SRCPAINT);
        } else {
            // Image where the mask is clear, brush where it is set:
            // dest = (src AND NOT mask) OR (brush AND mask).
            StretchBlt(dc_, dst.left, dst.top, dw, dh, srcDc, src.left, src.top, sw, sh, SRCCOPY);
            BitBlt(dc_, dst.left, dst.top, dw, dh, maskDc, 0, 0, 0x00220326);  // DSna: clear the colour pixels
            BitBlt(dc_, dst.left, dst.top, dw, dh, maskDc, 0, 0, 0x00EA02E9);  // DPSao: add the brush there
        }
        SetTextColor(dc_, oldText);
        SetBkColor(dc_, oldBack);
    }
    Changed();
}

RECT TCanvas::ClipRect() {
    RequiredState(csHandleValid);
    RECT r{};
    GetClipBox(dc_, &r);
    return r;
}

void TCanvas::Lock() {
    // The critical section is re-entrant, and lockCount_ counts the nested entries.
    EnterCriticalSection(&lock_);
    ++lockCount_;
}

void TCanvas::Unlock() {
    --lockCount_;
    LeaveCriticalSection(&lock_);
}

// Returns false without waiting while another thread holds the lock.
bool TCanvas::TryLock() {
    if (!TryEnterCriticalSection(&lock_)) return false;
    ++lockCount_;
    return true;
}

// ---- TControlCanvas ------------------------------------------------------------

TControlCanvas::~TControlCanvas() { FreeHandle(); }

void TControlCanvas::SetWindow(HWND window) {
    // The same window keeps its context; a different one first releases the old context.
    if (window == window_) return;
    FreeHandle();
    window_ = window;
}

void TControlCanvas::CreateHandle() {
    if (!window_) return;
    // If no context can be obtained for the window, ownDc_ is dropped and the canvas is left
    // without one, so RequiredState throws.
    ownDc_.emplace(window_);
    if (!ownDc_->get()) ownDc_.reset();
    SetHandle(ownDc_ ? ownDc_->get() : nullptr);
}

void TControlCanvas::FreeHandle() {
    if (ownDc_) {
        // Detaches the context from the canvas, restoring its original objects, before ownDc_
        // releases it.
        if (HandleAllocated()) SetHandle(nullptr);
        ownDc_.reset();
    }
}
