/*
 * Builds and drives a layered drop-shadow window for a target form. Init2 (or Init1) decodes the
 * PNG resource, assembles a premultiplied 32-bit picture in TPixels and stores it in FWorkBMP.
 * UpdateWindow then hands that picture to the layered window. The constructor swaps the target's
 * WindowProc for TargetWndProc, which moves the shadow whenever the target moves and calls Show_
 * once the target's first activation or paint has cleared FirstFlag. RestoreTargetWindowProc puts
 * the old procedure back exactly once, from Destroying or the destructor, whichever runs first.
 * ShadowZoneAt maps points on the band to resize directions and cursors for mouse sizing.
 */
#include "ui/widgets/uFrmShaddow.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "imaging/acPNG.h"
#include "toolkit/core/Streams.h"
#include "toolkit/graphics/Bitmap.h"
#include "toolkit/graphics/LayeredWindows.h"
#include "ui/app/ResourceLoad.h"
#include "ui/app/StartupTimes.h"

namespace {

// The IDC_ cursor constants are integer identifiers carried in a pointer (MAKEINTRESOURCE), so the
// pointer value is the cursor id.
int CursorId(const wchar_t* cursor) { return static_cast<int>(reinterpret_cast<ULONG_PTR>(cursor)); }

// A picture as 32-bit values, top row first (0xAARRGGBB).
struct TPixels {
    int width = 0;
    int height = 0;
    // Row-major, index y * width + x. At does no bounds check, and every caller here tests
    // Contains first. Set drops points outside the picture.
    std::vector<Pixel32> px;

    TPixels() = default;
    // Negative sizes clamp to 0 and give an empty picture, so the copy loops below do nothing on
    // it.
    TPixels(int w, int h) : width(std::max(w, 0)), height(std::max(h, 0)), px(static_cast<size_t>(width) * height) {}
    bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    Pixel32 At(int x, int y) const { return px[static_cast<size_t>(y) * width + x]; }
    void Set(int x, int y, Pixel32 p) {
        if (Contains(x, y)) px[static_cast<size_t>(y) * width + x] = p;
    }
};

// The PNG resource with straight alpha; empty when the program has no such
// resource or it is no readable PNG (the shadow then stays transparent
// instead of taking the user interface down).
TPixels LoadPngPixels(const std::wstring& name) {
    // Times the load under the startup part "artwork" for as long as this object lives.
    const TStartupPart timed(L"artwork");
    TMemoryStream stream;
    // An empty name or a missing resource yields the empty picture without touching the decoder.
    if (name.empty() || !LoadResourceToStream(stream, name)) return {};
    TPNGGraphic png;
    try {
        png.LoadFromStream(stream);
    } catch (const Exception&) {
        return {};
    }
    TPixels out(png.Width(), png.Height());
    // The vector sized by the constructor is replaced by the decoded pixels; only width and height
    // come from the constructor.
    out.px = png.ReadPixels();
    if (png.PixelFormat() != pf32bit)
        for (Pixel32& p : out.px) p |= 0xFF000000u;  // a picture without alpha is opaque
    return out;
}

// Rounds c * a / 255 to nearest: c = 255 and a = 128 gives (32640 + 127) / 255 = 128.
BYTE Scale(unsigned c, unsigned a) { return static_cast<BYTE>((c * a + 127) / 255); }

// The colour multiplied by its alpha, as the layered window takes it.
Pixel32 Premultiplied(Pixel32 p) {
    const unsigned a = p >> 24;
    // Alpha stays as it is and each channel is scaled by it: 0x80FF0000 becomes 0x80800000.
    return (a << 24) | (Scale((p >> 16) & 0xFF, a) << 16) | (Scale((p >> 8) & 0xFF, a) << 8) | Scale(p & 0xFF, a);
}

Pixel32 Grey(Pixel32 p) {
    const unsigned a = p >> 24;
    // Alpha is copied into all three colour bytes and the alpha byte itself becomes 0: alpha 0x80
    // gives 0x00808080.
    return (a << 16) | (a << 8) | a;
}

// Copies a size-by-size square from (sx, sy) of the PNG to (dx, dy) of the picture, premultiplying
// each pixel. Source pixels outside a smaller PNG are skipped and leave those target pixels
// transparent.
void CopyCorner(const TPixels& png, int sx, int sy, int dx, int dy, int size, TPixels& pic) {
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            if (png.Contains(sx + x, sy + y)) pic.Set(dx + x, dy + y, Premultiplied(png.At(sx + x, sy + y)));
}

// Row `from` of the strip x0..x1 repeated over rows y0..y1.
void RepeatRow(TPixels& pic, int x0, int x1, int from, int y0, int y1) {
    // A source row outside the picture, as with a picture shorter than the corner, leaves the
    // strip as it was.
    if (from < 0 || from >= pic.height) return;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if (pic.Contains(x, y) && pic.Contains(x, from)) pic.Set(x, y, pic.At(x, from));
}

// Column `from` of the strip y0..y1 repeated over columns x0..x1.
void RepeatColumn(TPixels& pic, int y0, int y1, int from, int x0, int x1) {
    if (from < 0 || from >= pic.width) return;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if (pic.Contains(x, y) && pic.Contains(from, y)) pic.Set(x, y, pic.At(from, y));
}

// Stretches the corners into edges. The left and right strips (side wide) repeat row corner-1, the
// last row of the top corners, down to the bottom corners. The top and bottom strips (top/bottom
// high) repeat column corner-1 across to the right corners. The middle stays zero, fully
// transparent, where the target covers it.
void BuildEdges(TPixels& pic, int corner, int side, int top, int bottom) {
    const int cx = pic.width, cy = pic.height;
    RepeatRow(pic, 0, side - 1, corner - 1, corner, cy - corner - 1);
    RepeatRow(pic, cx - side, cx - 1, corner - 1, corner, cy - corner - 1);
    RepeatColumn(pic, 0, top - 1, corner - 1, corner, cx - corner - 1);
    RepeatColumn(pic, cy - bottom, cy - 1, corner - 1, corner, cx - corner - 1);
}

// A 32-bit bitmap holding the pixels exactly (all bytes, alpha included).
std::unique_ptr<TBitmap> MakeBitmap(const TPixels& pic) {
    auto bmp = std::make_unique<TBitmap>();
    bmp->SetPixelFormat(pf32bit);
    bmp->SetSize(pic.width, pic.height);
    for (int y = 0; y < pic.height; ++y)
        std::memcpy(bmp->ScanLine(y), &pic.px[static_cast<size_t>(y) * pic.width], sizeof(Pixel32) * pic.width);
    return bmp;
}

}  // namespace

// Zones are tested in order and the first match wins. Grip G = 19 and depth D = 30. For a 500x400
// shadow, (100, 5) is WMSZ_TOP, (5, 5) is WMSZ_TOPLEFT and (250, 200) is in no zone.
TShadowZone ShadowZoneAt(int x, int y, int w, int h) {
    constexpr int G = TFrmShaddow::kResizeGrip, D = TFrmShaddow::kResizeZone;
    const int ns = CursorId(IDC_SIZENS), we = CursorId(IDC_SIZEWE);
    const int nwse = CursorId(IDC_SIZENWSE), nesw = CursorId(IDC_SIZENESW);
    // The edge zones exclude the G pixels at each end, so a point near a corner falls through to
    // that corner's test.
    if (G < x && x < w - G && y <= D) return {WMSZ_TOP, ns};
    if ((y <= G && x <= D) || (x <= G && y <= D)) return {WMSZ_TOPLEFT, nwse};
    if (G < y && y < h - G && x <= D) return {WMSZ_LEFT, we};
    if ((y >= h - G && x <= D) || (x <= G && y >= h - D)) return {WMSZ_BOTTOMLEFT, nesw};
    if (G < x && x < w - G && y >= h - D) return {WMSZ_BOTTOM, ns};
    if ((y >= h - G && x >= w - D) || (x >= w - G && y >= h - D)) return {WMSZ_BOTTOMRIGHT, nwse};
    if (G < y && y < h - G && x >= w - D) return {WMSZ_RIGHT, we};
    if ((y <= G && x >= w - D) || (x >= w - G && y <= D)) return {WMSZ_TOPRIGHT, nesw};
    return {};
}

// Starts at the target's size so Init2 can build a first picture, then hooks the target. Until
// FirstFlag is cleared by TargetWndProc, Show_ and UpdateSize_ do nothing.
TFrmShaddow::TFrmShaddow(TCustomForm* AFrm, const std::wstring& ApngRes, bool AUsePaintAsFirstShow, bool ADeskTopParent,
                         bool AResizable)
    : TForm(AFrm) {
    SetBorderStyle(bsNone);
    SetFormStyle(fsStayOnTop);
    SetDoubleBuffered(true);
    SetClientWidth(482);
    SetClientHeight(345);
    Font()->SetName(L"Tahoma");
    OnDestroy = TNotifyEvent::Of<&TFrmShaddow::FormDestroy>(this);
    OnMouseMove = TMouseMoveEvent::Of<&TFrmShaddow::FormMouseMove>(this);
    OnMouseDown = TMouseEvent::Of<&TFrmShaddow::FormMouseDown>(this);

    FDesktopParent = ADeskTopParent;
    TargetFrm = AFrm;
    UsePaintAsFirstShow = AUsePaintAsFirstShow;
    Resizable = AResizable;
    PngRes = ApngRes;
    FirstFlag = true;
    InitVisible = true;
    if (TargetFrm) SetBounds(Left(), Top(), TargetFrm->Width(), TargetFrm->Height());
    FWorkBMP = std::make_unique<TBitmap>();
    Init2(L"");
    if (TargetFrm) {
        // The replaced procedure is kept so TargetWndProc can pass every message on and
        // RestoreTargetWindowProc can put it back.
        OldWindowProc = TargetFrm->WindowProc;
        TargetFrm->WindowProc = TWndMethod::Of<&TFrmShaddow::TargetWndProc>(this);
        hooked_ = true;
    }
}

// hooked_ makes this a no-op when Destroying has already restored the procedure.
TFrmShaddow::~TFrmShaddow() { RestoreTargetWindowProc(); }

// The owner's Free reaches here while the target is still whole; its own
// destructor would run too late to touch the target's window procedure.
void TFrmShaddow::Destroying() {
    RestoreTargetWindowProc();
    TForm::Destroying();
}

void TFrmShaddow::RestoreTargetWindowProc() {
    // Cleared before the write, so a second call never writes an old procedure over a later one.
    if (!hooked_) return;
    hooked_ = false;
    TargetFrm->WindowProc = OldWindowProc;
}

void TFrmShaddow::FormDestroy(TObject*) {
    // After this the picture pointers are null, which UpdateWindow and AlphaBitmap check before
    // drawing.
    FWorkBMP.reset();
    FWorkBMP1.reset();
}

void TFrmShaddow::CreateParams(TCreateParams& params) {
    TForm::CreateParams(params);
    // A tool window stays off the taskbar.
    params.ExStyle |= WS_EX_TOOLWINDOW;
    // With no owner window the shadow is not tied to the target's owner chain; it is still kept
    // beside the target through SetWindowPos.
    if (FDesktopParent && TargetFrm) params.WndParent = nullptr;
}

// Builds the picture at the window's current size from the PNG's four corners plus stretched
// edges. It must run again after every resize, as UpdateSize_ and Show_ do.
void TFrmShaddow::Init2(const std::wstring& AShadRes) {
    if (!AShadRes.empty()) PngRes = AShadRes;
    // Layered style is needed before UpdateWindow can hand the per-pixel alpha picture to the
    // window.
    ChangeWindowExStyle(Handle(), WS_EX_LAYERED | WS_EX_TOOLWINDOW);
    const TPixels png = LoadPngPixels(PngRes);
    BmpSize = {Width(), Height()};
    TPixels pic(BmpSize.cx, BmpSize.cy);
    const int C = kCornerSize, cx = pic.width, cy = pic.height;
    CopyCorner(png, 0, 0, 0, 0, C, pic);
    // Each corner is taken from the matching corner of the PNG, so the PNG can be smaller than the
    // window.
    CopyCorner(png, 0, png.height - C, 0, cy - C, C, pic);
    CopyCorner(png, png.width - C, 0, cx - C, 0, C, pic);
    CopyCorner(png, png.width - C, png.height - C, cx - C, cy - C, C, pic);
    BuildEdges(pic, C, kSideMargin, kTopMargin, kBottomMargin);
    FWorkBMP = MakeBitmap(pic);
    // The grey alpha view belonged to the old picture; AlphaBitmap rebuilds it on the next
    // request.
    FWorkBMP1.reset();
}

// Unlike Init2, the window grows to the target plus margins and BmpSize takes the PNG's own size,
// so the whole resource is shown unsliced.
void TFrmShaddow::Init1() {
    ChangeWindowExStyle(Handle(), WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE);
    if (TargetFrm)
        SetBounds(TargetFrm->Left() - kSideMargin, TargetFrm->Top() - kTopMargin, TargetFrm->Width() + 2 * kSideMargin,
                  TargetFrm->Height() + kTopMargin + kBottomMargin);
    TPixels png = LoadPngPixels(PngRes);
    BmpSize = {png.width, png.height};
    // Every pixel is premultiplied here, where Init2 premultiplies only inside CopyCorner.
    for (Pixel32& p : png.px) p = Premultiplied(p);
    FWorkBMP = MakeBitmap(png);
    FWorkBMP1.reset();
}

// Nothing draws on the work picture after Init1 or Init2 made it, so it is
// its own clean copy: the window's size of picture is kept once, not twice.
void TFrmShaddow::ClearBitmap() {}

TBitmap* TFrmShaddow::AlphaBitmap() {
    // Null after FormDestroy or before any picture exists.
    if (!FWorkBMP) return nullptr;
    if (!FWorkBMP1) {
        TPixels grey(FWorkBMP->Width(), FWorkBMP->Height());
        grey.px = FWorkBMP->ReadPixels();
        for (Pixel32& p : grey.px) p = Grey(p);
        FWorkBMP1 = MakeBitmap(grey);
    }
    return FWorkBMP1.get();
}

void TFrmShaddow::UpdateWindow(BYTE bb) {
    if (!FWorkBMP) return;
    // The layered update takes the screen position as well, so it is refreshed from the current
    // bounds on each call.
    TopLeft = {Left(), Top()};
    // bb goes to UpdateLayeredPicture with the picture; Show_ and UpdateSize_ pass 255.
    UpdateLayeredPicture(Handle(), FWorkBMP->Canvas()->Handle(), TopLeft, BmpSize, BmpTopLeft, bb);
}

void TFrmShaddow::UpdatePos() {
    if (!TargetFrm) return;
    // Same bounds as the constructor's hook keeps: the target grown by the margins on each side.
    SetBounds(TargetFrm->Left() - kSideMargin, TargetFrm->Top() - kTopMargin, TargetFrm->Width() + 2 * kSideMargin,
              TargetFrm->Height() + kTopMargin + kBottomMargin);
}

void TFrmShaddow::UpdatePos(int ALeft, int ARight, int AWidth, int AHeight) {
    // The second argument is passed through as the top edge.
    SetBounds(ALeft, ARight, AWidth, AHeight);
}

void TFrmShaddow::UpdateSize_() {
    Init2(L"");
    ClearBitmap();
    UpdateWindow(255);
}

void TFrmShaddow::UpdateSize_(int AWidth, int AHeight) {
    // Before the first show, sizing is left to Show_, which rebuilds the picture anyway.
    if (FirstFlag) return;
    // The arguments are the target's size; the shadow adds the margins around it.
    SetBounds(Left(), Top(), AWidth + 2 * kSideMargin, AHeight + kTopMargin + kBottomMargin);
    UpdateSize_();
    Repaint();
}

void TFrmShaddow::Show_() {
    // Shows nothing while the target has no visible window.
    if (!TargetFrm || !TargetFrm->HandleAllocated() || !IsWindowVisible(TargetFrm->Handle())) return;
    // Also returns when the shadow is already visible, so repeated position messages do not
    // rebuild the picture.
    if (FirstFlag || (HandleAllocated() && IsWindowVisible(Handle()))) return;
    UpdatePos();
    // Position first, then picture, since Init2 takes the window's size as the picture size.
    Init2(L"");
    ClearBitmap();
    UpdateWindow(255);
    SetVisible(true);
}

void TFrmShaddow::SetVisible(bool v) {
    // Hiding, or a shadow placed inside a parent, takes the form's normal path.
    if (!v || parent_) {
        TForm::SetVisible(v);
        return;
    }
    // The form's own show activates its window; the shadow never takes the
    // activation from its target.
    if (visible_ && handle_ && IsWindowVisible(handle_)) return;
    visible_ = true;
    HandleNeeded();
    ShowWindow(handle_, SW_SHOWNOACTIVATE);
    // Sends the visibility notice and showing update that the form's own path would have made.
    Perform(CM_VISIBLECHANGED, 1);
    UpdateShowing();
}

void TFrmShaddow::TargetWndProc(TMessage& msg) {
    // Which of the two messages clears FirstFlag depends on UsePaintAsFirstShow; the other one is
    // ignored for this.
    if (msg.Msg == WM_ACTIVATE && !UsePaintAsFirstShow) FirstFlag = false;
    if (msg.Msg == WM_PAINT && UsePaintAsFirstShow) FirstFlag = false;
    if (msg.Msg == WM_WINDOWPOSCHANGED && TargetFrm->HandleAllocated()) {
        // For WM_WINDOWPOSCHANGED, LParam points to the WINDOWPOS holding the target's new place.
        const auto* pos = reinterpret_cast<const WINDOWPOS*>(msg.LParam);
        RECT r{pos->x, pos->y, pos->x + pos->cx, pos->y + pos->cy};
        // Without a move or size the fields need not hold the bounds.
        if (pos->flags & (SWP_NOMOVE | SWP_NOSIZE)) GetWindowRect(TargetFrm->Handle(), &r);
        // Inserting after the target's handle keeps the shadow directly beneath it in z-order, and
        // SWP_NOACTIVATE keeps the activation on the target.
        SetWindowPos(Handle(), TargetFrm->Handle(), r.left - kSideMargin, r.top - kTopMargin,
                     r.right - r.left + 2 * kSideMargin, r.bottom - r.top + kTopMargin + kBottomMargin, SWP_NOACTIVATE);
        Show_();
    }
    // Every message, handled here or not, still reaches the target's own procedure.
    OldWindowProc(msg);
    // In paint mode the shadow appears only after the target has painted itself.
    if (UsePaintAsFirstShow && msg.Msg == WM_PAINT) Show_();
}

void TFrmShaddow::Dispatch(TMessage& msg) {
    switch (msg.Msg) {
        // Clicks on the band do not activate the shadow.
        case WM_MOUSEACTIVATE: msg.Result = MA_NOACTIVATE; return;
        case WM_SETFOCUS:
            // Focus that lands on the shadow is passed straight to the target.
            if (TargetFrm && TargetFrm->HandleAllocated()) ::SetFocus(TargetFrm->Handle());
            return;
        default: TForm::Dispatch(msg);
    }
}

void TFrmShaddow::FormMouseMove(TObject*, TShiftState, int x, int y) {
    if (!Resizable) return;
    // Outside every zone the cursor id is 0.
    SetCursor(ShadowZoneAt(x, y, Width(), Height()).Cursor);
}

void TFrmShaddow::FormMouseDown(TObject*, TMouseButton, TShiftState, int x, int y) {
    if (!Resizable || !TargetFrm) return;
    // A maximized target is never resized from the band.
    if (TargetFrm->WindowState() == wsMaximized || (TargetFrm->HandleAllocated() && IsZoomed(TargetFrm->Handle())))
        return;
    const int direction = ShadowZoneAt(x, y, Width(), Height()).Direction;
    if (direction == 0) return;
    // The shadow's mouse capture is released so the system sizing loop can take it. SC_SIZE plus a
    // WMSZ_ direction starts that loop on the target's matching edge.
    ReleaseCapture();
    SendMessageW(TargetFrm->Handle(), WM_SYSCOMMAND, SC_SIZE + direction, 0);
}
