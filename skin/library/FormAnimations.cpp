// The minimize and restore animations, translucent moving, taskbar
// thumbnails and the rmBorder drag frame of a skinned form.
#include "skin/library/FormAnimations.h"

#include <windows.h>

#include <cmath>
#include <cstdlib>
#include <memory>

#include "imaging/Resample.h"
#include "skin/library/FrameGeometry.h"
#include "skin/library/FramePainting.h"
#include "skin/library/sCommonData.h"
#include "skin/library/sSkinManager.h"
#include "skin/library/sSkinProvider.h"
#include "skin/library/sStyleSimply.h"
#include "skin/records/DesktopComposition.h"
#include "toolkit/graphics/Bitmap.h"
#include "toolkit/windows/Forms.h"

bool TaskbarThumbnails = false;

// ---- Pure arithmetic ----

int MoveBlendStep(int BlendValue, int Time) {
    // The alpha distance from opaque down to BlendValue, cut into Time/12 steps: BlendValue 155
    // and Time 24 give way 100 and a step of 100 / 2 = 50. Any Time of 12 or less returns the
    // whole distance as one step.
    const int way = 255 - BlendValue;
    if (Time < 13) return way;
    // std::nearbyint rounds halves to even in the default rounding mode.
    return static_cast<int>(std::nearbyint(static_cast<double>(way) / (static_cast<double>(Time) / 12.0)));
}

// Without blending on moving, the target stays fully opaque at 255.
int MoveBlendTarget(bool AllowBlendOnMoving, int BlendValue) { return AllowBlendOnMoving ? BlendValue : 255; }

bool FitThumbnailSize(int& Width, int& Height, int SourceWidth, int SourceHeight) {
    // Any non-positive box or source side gives false and leaves Width and Height unchanged.
    if (Width <= 0 || Height <= 0 || SourceWidth <= 0 || SourceHeight <= 0) return false;
    const double w = SourceWidth, h = SourceHeight;
    // Shrinks whichever side is too long for the source's aspect. A 200x100 box for a 400x400
    // source is wider than the source, so Width becomes round(100*400/400) = 100. A 100x200 box
    // for a 400x200 source is narrower, so Height becomes round(100*200/400) = 50.
    if (static_cast<double>(Width) / Height > w / h)
        Width = static_cast<int>(std::nearbyint(Height * w / h));
    else
        Height = static_cast<int>(std::nearbyint(Width * h / w));
    // Rounding can reach 0 for a very thin source, and that is reported as false.
    return Width > 0 && Height > 0;
}

uint32_t TaskbarEdge(const RECT& Taskbar) {
    // A bar not touching the screen's top is at the bottom when its left is within -4..0, else at
    // the right. A bar at the top-left corner is the top one when wider than tall, else the left
    // one. Any other bar counts as right. Example: {0,1040,1920,1080} gives bottom and
    // {0,0,1920,40} gives top.
    if (Taskbar.top != 0) return (Taskbar.left >= -4 && Taskbar.left <= 0) ? kTaskbarBottom : kTaskbarRight;
    if (Taskbar.left == 0)
        return (Taskbar.right - Taskbar.left > Taskbar.bottom - Taskbar.top) ? kTaskbarTop : kTaskbarLeft;
    return kTaskbarRight;
}

RECT TaskbarEndRect(const RECT& Taskbar, int XFrom, int YFrom) {
    // Builds a zero-size rectangle on the bar's screen-facing side, keeping YFrom for a side bar
    // and XFrom otherwise. A bottom bar with top 1040 and XFrom 500 gives {500,1040,500,1040}.
    POINT p{};
    switch (TaskbarEdge(Taskbar)) {
        case kTaskbarLeft: p = {Taskbar.right, YFrom}; break;
        case kTaskbarRight: p = {Taskbar.left, YFrom}; break;
        case kTaskbarTop: p = {XFrom, Taskbar.bottom}; break;
        default: p = {XFrom, Taskbar.top}; break;
    }
    return RECT{p.x, p.y, p.x, p.y};
}

void SnapCoordinate(int& Pos, int Edge, int Buffer, int Size) {
    // Snaps when the far end Pos+Size is closer than Buffer to Edge. Pos 1795, Size 120, Edge 1920
    // and Buffer 10 give |1915-1920| = 5, so Pos becomes 1800.
    if (std::abs(Pos + Size - Edge) < Buffer) Pos = Edge - Size;
}

void SnapPosition(int& X, int& Y, int Width, int Height, const RECT& WorkArea, int Margin, int TopMargin, int Buffer) {
    // Right and bottom use Margin plus the size, so the outer edge of an extended border, Margin
    // outside the form, lands on the edge. Left and top pass a negative margin, giving Pos = Edge
    // + Margin. They run last, so they win when a form is near both opposite sides.
    SnapCoordinate(X, WorkArea.right, Buffer, Margin + Width);
    SnapCoordinate(Y, WorkArea.bottom, Buffer, Margin + Height);
    SnapCoordinate(X, WorkArea.left, Buffer, -Margin);
    SnapCoordinate(Y, WorkArea.top, Buffer, -TopMargin);
}

RECT SizedDragFrame(int HitCode, const RECT& Form, int Dx, int Dy, int MinWidth, int MinHeight) {
    // Top hit codes move the top by Dy and every other code moves the bottom by Dy; left codes
    // move the left by Dx and every other code moves the right. Each moved edge is clamped to keep
    // MinHeight and MinWidth. Example: Form {100,100,500,400}, HTTOPLEFT, Dx 50, Dy 250, minimum
    // 200x100: a top of 350 leaves height 50, so it is pulled back to 300, and the result is
    // {150,300,500,400}.
    RECT r = Form;
    const int width = Form.right - Form.left, height = Form.bottom - Form.top;
    switch (HitCode) {
        case HTTOP:
        case HTTOPLEFT:
        case HTTOPRIGHT:
            r.top = Form.top + Dy;
            if (r.bottom - r.top < MinHeight) r.top = r.bottom - MinHeight;
            break;
        default:
            r.bottom = Form.top + height + Dy;
            if (r.bottom < Form.top + MinHeight) r.bottom = Form.top + MinHeight;
            break;
    }
    switch (HitCode) {
        case HTLEFT:
        case HTTOPLEFT:
        case HTBOTTOMLEFT:
            r.left = Form.left + Dx;
            if (r.right - r.left < MinWidth) r.left = r.right - MinWidth;
            break;
        default:
            r.right = Form.left + width + Dx;
            if (r.right < Form.left + MinWidth) r.right = Form.left + MinWidth;
            break;
    }
    return r;
}

// ---- Thumbnails ----

namespace {

const TsSkinData* SkinValuesOf(TsSkinProvider* Provider) {
    // Null when the provider, its common data or its manager is missing. Unlike the border-window
    // lookup, there is no fall-back to a default manager.
    TsSkinManager* manager = Provider && Provider->SkinData() ? Provider->SkinData()->SkinManager() : nullptr;
    return manager ? manager->SkinData.get() : nullptr;
}

bool SystemAtLeastVista() {
    // Evaluated once per process by the static's initialiser; Windows Vista reports major version
    // 6.
    static const bool atLeast = [] {
        // GetVersion is deprecated but answers what the program may rely on.
        const DWORD version = GetVersion();
        return LOBYTE(LOWORD(version)) >= 6;
    }();
    return atLeast;
}

// A 32-bit copy of the frame cache with the form's controls painted in.
std::unique_ptr<TBitmap> CacheWithControls(TsSkinProvider* Provider) {
    // Provider and its common data must be non-null, and the copy takes the frame cache's size.
    // Callers reach this only after the frame cache was found as the source.
    TBitmap* cache = Provider->SkinData()->FCacheBmp.get();
    auto copy = std::make_unique<TBitmap>();
    copy->SetPixelFormat(pf32bit);
    copy->SetSize(cache->Width(), cache->Height());
    PaintFormControls(copy.get(), Provider);
    return copy;
}

// Clears kfsThumbnail on every way out.
class ThumbnailScope {
public:
    // The flag stays set for the lifetime of the scope, so an early return after a refused
    // hand-over still clears it. Copying is deleted so the flag is cleared exactly once.
    explicit ThumbnailScope(TsSkinProvider* Provider) : provider_(Provider) { provider_->FormState |= kfsThumbnail; }
    ~ThumbnailScope() { provider_->FormState &= ~kfsThumbnail; }
    ThumbnailScope(const ThumbnailScope&) = delete;
    ThumbnailScope& operator=(const ThumbnailScope&) = delete;

private:
    TsSkinProvider* provider_;
};

// A resampled 32-bit copy of Source at Width x Height handed over; false
// when the system refused it.
bool HandThumbnail(HWND Wnd, TBitmap* Source, int Width, int Height) {
    // The resampled bitmap lives only for this call; success is any HRESULT the SUCCEEDED macro
    // accepts.
    auto thumb = std::make_unique<TBitmap>();
    thumb->SetPixelFormat(pf32bit);
    thumb->SetSize(Width, Height);
    ResampleBitmap(Source, thumb.get(), Width, Height, 0);
    return SUCCEEDED(DwmEntries().SetIconicThumbnail(Wnd, thumb->Handle(), 0));
}

}  // namespace

TBitmap* IconicSource(TsSkinProvider* Provider, bool* FromTimer) {
    // FromTimer may be null. When given, it is true only if the minimized snapshot was returned,
    // which takes priority over the frame cache.
    if (FromTimer) *FromTimer = false;
    if (!Provider) return nullptr;
    if (TBitmap* saved = MinimizedSnapshot(Provider)) {
        if (FromTimer) *FromTimer = true;
        return saved;
    }
    return Provider->SkinData() ? Provider->SkinData()->FCacheBmp.get() : nullptr;
}

bool SetIconicThumbnail(HWND Wnd, TsSkinProvider* Provider, int Width, int Height) {
    // Zero sizes are refused here; negative ones are refused by FitThumbnailSize.
    if (!SystemAtLeastVista() || Width == 0 || Height == 0 || !DwmEntries().SetIconicThumbnail) return false;
    bool fromTimer = false;
    TBitmap* source = IconicSource(Provider, &fromTimer);
    // A source must be at least 2 pixels each way to be resampled into a thumbnail.
    if (!source || source->Empty() || source->Width() < 2 || source->Height() < 2) return false;
    if (!FitThumbnailSize(Width, Height, source->Width(), source->Height())) return false;
    // Set only after every check has passed, so a refused request leaves the form state untouched.
    ThumbnailScope scope(Provider);
    // The plain source goes first; if the system refuses it, nothing more is tried.
    if (!HandThumbnail(Wnd, source, Width, Height)) return false;
    // For a frame-cache source, the controls are painted into a copy that is handed over again
    // without checking the result. The extended borders are then repositioned with alpha 255.
    if (!fromTimer) {
        std::unique_ptr<TBitmap> full = CacheWithControls(Provider);
        HandThumbnail(Wnd, full.get(), Width, Height);
        if (Provider->BorderForm) Provider->BorderForm->UpdateExBordersPos(false, 255);
    }
    return true;
}

bool SetIconicLivePreview(HWND Wnd, TsSkinProvider* Provider) {
    if (!SystemAtLeastVista() || !DwmEntries().SetIconicLivePreviewBitmap) return false;
    bool fromTimer = false;
    TBitmap* source = IconicSource(Provider, &fromTimer);
    // Unlike the thumbnail, a 1-pixel source is accepted here.
    if (!source || source->Empty() || source->Width() == 0 || source->Height() == 0) return false;
    ThumbnailScope scope(Provider);
    POINT origin{0, 0};
    // A snapshot is handed over as it is, at origin (0,0).
    if (fromTimer) return DwmEntries().SetIconicLivePreviewBitmap(Wnd, source->Handle(), &origin, 1) == S_OK;
    std::unique_ptr<TBitmap> full = CacheWithControls(Provider);
    const bool handed = DwmEntries().SetIconicLivePreviewBitmap(Wnd, full->Handle(), &origin, 1) == S_OK;
    // The copy is freed before the extended borders are repositioned.
    full.reset();
    if (Provider->BorderForm) Provider->BorderForm->UpdateExBordersPos(false, 255);
    return handed;
}

void InvalidateIconicBitmaps(HWND Wnd) {
    // Does nothing before Vista or when the entry point is missing.
    if (SystemAtLeastVista() && DwmEntries().InvalidateIconicBitmaps) DwmEntries().InvalidateIconicBitmaps(Wnd);
}

// Null when no window with the shell tray's class exists.
HWND TaskbarWindow() { return FindWindowW(L"Shell_TrayWnd", nullptr); }

// The application keeps its main form on the taskbar, so every form stands
// for itself there.
HWND FormTaskbarWindow(TForm* Form) { return Form && Form->HandleAllocated() ? Form->Handle() : nullptr; }

// ---- Redraw locks and the MDI main form ----

void TsSkinProvider::LockRedraw(bool WithParent) {
    // Must be paired with UnlockRedraw using the same WithParent. For an MDI child, the main form
    // is locked too, with WithParent false so the lock goes only one level up.
    if (FCommonData) FCommonData->BeginUpdate();
    if (Form) Form->Perform(WM_SETREDRAW, 0, 0);
    if (WithParent && Form && Form->FormStyle() == fsMDIChild && MDISkinProvider && MDISkinProvider != this)
        MDISkinProvider->LockRedraw(false);
}

void TsSkinProvider::UnlockRedraw(bool WithParent) {
    if (FCommonData) FCommonData->EndUpdate(false);
    if (Form) Form->Perform(WM_SETREDRAW, 1, 0);
    if (WithParent && Form && Form->FormStyle() == fsMDIChild && MDISkinProvider && MDISkinProvider != this)
        MDISkinProvider->UnlockRedraw(false);
}

void TsSkinProvider::RefreshMDIParent(bool Repaint) {
    TsSkinProvider* main = MDISkinProvider;
    // Works on the main MDI form's provider, whichever provider it is called on, and does nothing
    // without that provider or its form.
    if (!main || !main->Form) return;
    TsCommonData* data = main->SkinData();
    // The state resets run between BeginUpdate and EndUpdate on the main form's common data. The
    // glow bitmaps are freed and the line count is set to -1, as the skin-change path also does.
    if (data) data->BeginUpdate();
    UpdateMDIIconItem(main);
    if (data) data->BGChanged = true;
    main->FGlow1.reset();
    main->FGlow2.reset();
    main->MenuChanged = true;
    main->FLinesCount = -1;
    if (data) data->EndUpdate(false);
    if (HWND client = main->Form->ClientHandle()) {
        // The client window is redrawn with its frame and background. Only Repaint adds
        // RDW_UPDATENOW, which paints before returning, and only Repaint repositions the extended
        // borders.
        UINT flags = RDW_FRAME | RDW_ERASE | RDW_INTERNALPAINT | RDW_INVALIDATE;
        if (Repaint) flags |= RDW_UPDATENOW;
        RedrawWindow(client, nullptr, nullptr, flags);
    }
    if (main->Form->HandleAllocated()) RedrawWindow(main->Form->Handle(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
    if (Repaint && main->BorderForm) main->BorderForm->UpdateExBordersPos(true, 255);
}

// ---- Snapping ----

RECT FormWorkArea(TForm* Form) {
    // Prefers the monitor of the window handle, else the monitor nearest the form's bounds (an
    // empty rectangle for a null form). If the monitor info cannot be read, the primary work area
    // from SystemParametersInfo is used.
    HMONITOR monitor = nullptr;
    if (Form && Form->HandleAllocated()) {
        monitor = MonitorFromWindow(Form->Handle(), MONITOR_DEFAULTTONEAREST);
    } else {
        const RECT bounds = Form ? Form->BoundsRect() : RECT{};
        monitor = MonitorFromRect(&bounds, MONITOR_DEFAULTTONEAREST);
    }
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (monitor && GetMonitorInfoW(monitor, &info)) return info.rcWork;
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    return work;
}

void SnapFormPosition(TsSkinProvider* Provider, WINDOWPOS& Pos) {
    if (!Provider || !Provider->Form) return;
    const RECT work = FormWorkArea(Provider->Form);
    // Without a border window both margins are 0 and the form's own edges snap. With one, a border
    // delta of 5 and a shadow offset of 3 give a margin of 8.
    int margin = 0, topMargin = 0;
    if (TacBorderForm* border = Provider->BorderForm.get()) {
        const TsSkinData* skin = SkinValuesOf(Provider);
        const int shadowOffs = skin ? skin->ExShadowOffs : 0;
        margin = ExBorderDelta(border) + shadowOffs;
        topMargin = ExTitleDelta(border) + shadowOffs;
    }
    SnapPosition(Pos.x, Pos.y, Pos.cx, Pos.cy, work, margin, topMargin, Provider->SnapBuffer());
}

// ---- Border dragging ----

TBorderDragState& BorderDrag() {
    // There is one drag state for the whole process, so only one rmBorder drag runs at a time.
    static TBorderDragState state;
    return state;
}

void RememberBorderHitCode(int HitCode) {
    TBorderDragState& drag = BorderDrag();
    // Keeps the first sizing code (HTLEFT through HTBOTTOMRIGHT) until StopBorderDrag resets it to
    // 0. Later codes and any other hit code are ignored.
    if (drag.HitCode == 0 && HitCode >= HTLEFT && HitCode <= HTBOTTOMRIGHT) drag.HitCode = HitCode;
}

void BeginBorderDragKind(HWND FormWnd, bool Sizing) {
    TBorderDragState& drag = BorderDrag();
    // Must run before StartBorderDrag, which reads Kind. The capture keeps mouse messages coming
    // to the form during the drag, and WaitFirstMove makes the first move only an anchor.
    if (FormWnd) SetCapture(FormWnd);
    drag.Kind = Sizing ? bdkSizing : bdkMoving;
    drag.WaitFirstMove = true;
}

void TsSkinProvider::StartBorderDrag(int X, int Y) {
    if (!Form || !Form->Enabled()) return;
    TBorderDragState& drag = BorderDrag();
    drag.Active = true;
    drag.DesktopWnd = GetDesktopWindow();
    // DCX_LOCKWINDOWUPDATE lets drawing proceed on the desktop while window updates are locked;
    // GetDC is the fall-back.
    drag.DesktopDC = GetDCEx(drag.DesktopWnd, nullptr, DCX_WINDOW | DCX_CACHE | DCX_LOCKWINDOWUPDATE);
    if (!drag.DesktopDC) drag.DesktopDC = GetDC(drag.DesktopWnd);
    drag.SavedDC = drag.DesktopDC ? SaveDC(drag.DesktopDC) : 0;
    // With R2_NOT every frame drawn inverts the screen, so drawing the same rectangle a second
    // time restores it. All erasing below relies on this.
    if (drag.DesktopDC) SetROP2(drag.DesktopDC, R2_NOT);
    drag.Left = Form->Left();
    drag.Top = Form->Top();
    if (drag.Kind == bdkSizing) {
        drag.MinHeight = Form->Constraints()->MinHeight();
        drag.MinWidth = Form->Constraints()->MinWidth();
        drag.Bottom = drag.Top + Form->Height();
        drag.Right = drag.Left + Form->Width();
        // Sizing draws from the stored edges, so the coordinates passed are ignored.
        DrawDragFrame(0, 0);
    } else {
        drag.Last = {X, Y};
        DrawDragFrame(drag.Left, drag.Top);
    }
    drag.FrameShown = true;
}

void TsSkinProvider::DrawDragFrame(int X, int Y) {
    TBorderDragState& drag = BorderDrag();
    if (!drag.DesktopDC || !Form) return;
    // In sizing mode X and Y are unused. In moving mode the frame takes the form's current size at
    // (X, Y).
    RECT r = drag.Kind == bdkSizing ? RECT{drag.Left, drag.Top, drag.Right, drag.Bottom}
                                    : RECT{X, Y, X + Form->Width(), Y + Form->Height()};
    TsSkinProvider* main = MDISkinProvider;
    // For an MDI child, the frame is shifted by the main form's position, its system and skin
    // border widths, its caption height and its menu rows. Menu rows count only while a menu is
    // present.
    if (Form->FormStyle() == fsMDIChild && main && main->Form && main != this) {
        HWND mainWnd = main->Form->HandleAllocated() ? main->Form->Handle() : nullptr;
        const int dx =
            SysBorderWidth(mainWnd, main->BorderForm.get(), true) + main->Form->Left() + main->BorderWidth() + 1;
        const int rows = main->MenuPresent() ? main->LinesCount() : 0;
        const int dy = 2 * SysBorderHeight(mainWnd, main->BorderForm.get(), true) + main->Form->Top() +
                       main->CaptionHeight(true) + rows * main->MenuHeight() + main->BorderWidth() - 2;
        OffsetRect(&r, dx, dy);
    }
    const POINT points[5] = {
        {r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}, {r.left, r.top}};
    Polyline(drag.DesktopDC, points, 5);
}

void BorderDragMouseMove(TsSkinProvider* Provider, int X, int Y) {
    TBorderDragState& drag = BorderDrag();
    if (!Provider || !Provider->Form || !Provider->Form->Enabled() || drag.Kind == bdkNone) return;
    // When moving, the old frame is erased, the position shifts by the cursor's movement since
    // Last, and the new frame is drawn. From Last (100,100) to (110,95), Left grows by 10 and Top
    // drops by 5.
    if (drag.Kind == bdkMoving) {
        if (drag.WaitFirstMove) {
            drag.WaitFirstMove = false;
        } else if (drag.FrameShown) {
            Provider->DrawDragFrame(drag.Left, drag.Top);
            drag.Left += X - drag.Last.x;
            drag.Top += Y - drag.Last.y;
            drag.Last = {X, Y};
            Provider->DrawDragFrame(drag.Left, drag.Top);
        }
        return;
    }
    if (drag.WaitFirstMove) {
        // Sizing keeps Last as the anchor of the first move and never updates it. The form's
        // bounds do not change during the drag, so each delta is the total shift: anchor (200,200)
        // and cursor (230,180) give Dx 30 and Dy -20.
        drag.Last = {X, Y};
        drag.WaitFirstMove = false;
    } else if (drag.FrameShown) {
        Provider->DrawDragFrame(0, 0);
        const RECT r = SizedDragFrame(drag.HitCode, Provider->Form->BoundsRect(), X - drag.Last.x, Y - drag.Last.y,
                                      drag.MinWidth, drag.MinHeight);
        drag.Left = r.left;
        drag.Top = r.top;
        drag.Right = r.right;
        drag.Bottom = r.bottom;
        Provider->DrawDragFrame(0, 0);
    }
}

void TsSkinProvider::StopBorderDrag(int, int) {
    // Does nothing outside rmBorder, leaving the capture and the frame as they are.
    if (ResizeMode() != rmBorder) return;
    TBorderDragState& drag = BorderDrag();
    ReleaseCapture();
    drag.Active = false;
    // The frame is drawn once more to erase it, before the DC's saved state is restored and the DC
    // released.
    if (drag.FrameShown) {
        if (drag.Kind == bdkSizing)
            DrawDragFrame(0, 0);
        else
            DrawDragFrame(drag.Left, drag.Top);
        drag.FrameShown = false;
    }
    if (drag.DesktopDC) {
        RestoreDC(drag.DesktopDC, drag.SavedDC);
        ReleaseDC(drag.DesktopWnd, drag.DesktopDC);
        drag.DesktopDC = nullptr;
    }
    if (Form && Form->HandleAllocated()) {
        if (drag.Kind == bdkMoving) {
            MoveWindow(Form->Handle(), drag.Left, drag.Top, Form->Width(), Form->Height(), TRUE);
        } else if (drag.Kind == bdkSizing && !drag.WaitFirstMove) {
            MoveWindow(Form->Handle(), drag.Left, drag.Top, drag.Right - drag.Left, drag.Bottom - drag.Top, TRUE);
        }
    }
    // Resetting Kind and HitCode lets the next drag record a fresh hit code.
    drag.WaitFirstMove = false;
    drag.Kind = bdkNone;
    drag.HitCode = 0;
}

// ---- Skeleton bodies (filled in with the timers) ----

TBitmap* MinimizedSnapshot(TsSkinProvider*) { return nullptr; }
void UpdateMDIIconItem(TsSkinProvider*) {}
void StartMinimizeAnimation(TsSkinProvider*) {}
void StopMoveBlending(TsSkinProvider*) {}
bool TsSkinProvider::StartRestoreAnimation() { return false; }
void TsSkinProvider::StartMoveBlending() {}
