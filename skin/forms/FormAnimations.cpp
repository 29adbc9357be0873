// The minimize and restore animations, translucent moving, taskbar
// thumbnails and the rmBorder drag frame of a skinned form.
#include "skin/forms/FormAnimations.h"

#include <windows.h>

#include <cmath>
#include <cstdlib>
#include <memory>

#include "imaging/Resample.h"
#include "imaging/records/DesktopComposition.h"
#include "skin/data/sCommonData.h"
#include "skin/data/sSkinManager.h"
#include "skin/data/sStyleSimply.h"
#include "skin/forms/FormTimers.h"
#include "skin/forms/FrameGeometry.h"
#include "skin/forms/FramePainting.h"
#include "skin/forms/ProviderAlive.h"
#include "skin/forms/SkinnedForms.h"
#include "skin/forms/sMDIForm.h"
#include "skin/forms/sSkinProvider.h"
#include "skin/painting/LayeredImages.h"
#include "toolkit/graphics/Bitmap.h"
#include "toolkit/graphics/Canvas.h"
#include "toolkit/graphics/LayeredWindows.h"
#include "toolkit/windows/Forms.h"

// ---- Pure arithmetic ----

int MoveBlendTarget(bool AllowBlendOnMoving, int BlendValue) { return AllowBlendOnMoving ? BlendValue : 255; }

// Shrinks one side of the Width x Height box so it keeps the source's aspect ratio; the other side
// stays. Example: a 200x100 box for a 400x400 source gives 2 > 1, so Width becomes
// round(100*400/400) = 100, giving 100x100. A 100x200 box for a 400x200 source gives 100x50.
bool FitThumbnailSize(int& Width, int& Height, int SourceWidth, int SourceHeight) {
    if (Width <= 0 || Height <= 0 || SourceWidth <= 0 || SourceHeight <= 0) return false;
    const double w = SourceWidth, h = SourceHeight;
    if (static_cast<double>(Width) / Height > w / h)
        Width = static_cast<int>(std::nearbyint(Height * w / h));
    else
        Height = static_cast<int>(std::nearbyint(Width * h / w));
    // Rounding can reach 0: a 1x1 box for a 1000x1 source gives Height round(0.001) = 0, so the
    // answer is false.
    return Width > 0 && Height > 0;
}

// Moves Pos so that Pos + Size lands on Edge when it is closer than Buffer; a distance equal to
// Buffer does not snap. Example: Edge 1920, Size 1000, Buffer 10, Pos 915: |915 + 1000 - 1920| =
// 5, so Pos becomes 920.
void SnapCoordinate(int& Pos, int Edge, int Buffer, int Size) {
    if (std::abs(Pos + Size - Edge) < Buffer) Pos = Edge - Size;
}

void SnapPosition(int& X, int& Y, int Width, int Height, const RECT& WorkArea, int Margin, int TopMargin, int Buffer) {
    // The right and bottom edges snap with the margin added to the size, so the outer frame, not
    // the window, meets the work area.
    SnapCoordinate(X, WorkArea.right, Buffer, Margin + Width);
    SnapCoordinate(Y, WorkArea.bottom, Buffer, Margin + Height);
    // The left and top edges snap with a negated margin, so Pos ends at Edge plus the margin.
    // Example: with left 0, Margin 8, Buffer 10 and X 3, |3 - 8| = 5, so X becomes 8. These run
    // last, so they win when both sides are in reach.
    SnapCoordinate(X, WorkArea.left, Buffer, -Margin);
    SnapCoordinate(Y, WorkArea.top, Buffer, -TopMargin);
}

namespace {

bool NamesTop(int HitCode) { return HitCode == HTTOP || HitCode == HTTOPLEFT || HitCode == HTTOPRIGHT; }
bool NamesBottom(int HitCode) { return HitCode == HTBOTTOM || HitCode == HTBOTTOMLEFT || HitCode == HTBOTTOMRIGHT; }
bool NamesLeft(int HitCode) { return HitCode == HTLEFT || HitCode == HTTOPLEFT || HitCode == HTBOTTOMLEFT; }
bool NamesRight(int HitCode) { return HitCode == HTRIGHT || HitCode == HTTOPRIGHT || HitCode == HTBOTTOMRIGHT; }

}  // namespace

// Dx and Dy are the mouse offsets from the point where sizing began, always applied to the form's
// starting rectangle. Example: HTTOP on top 100, bottom 400, with Dy 100 and MinHeight 250: top
// would be 200 and height 200, so top is pulled back to 150.
RECT SizedDragFrame(int HitCode, const RECT& Form, int Dx, int Dy, int MinWidth, int MinHeight) {
    RECT r = Form;
    const int width = Form.right - Form.left, height = Form.bottom - Form.top;
    // A border code moves only the edges it names, so a side dragged with a
    // little wobble keeps the other dimension; without one the frame is
    // sized from its bottom right corner.
    const bool border = HitCode >= HTLEFT && HitCode <= HTBOTTOMRIGHT;
    if (NamesTop(HitCode)) {
        r.top = Form.top + Dy;
        if (r.bottom - r.top < MinHeight) r.top = r.bottom - MinHeight;
    } else if (!border || NamesBottom(HitCode)) {
        r.bottom = Form.top + height + Dy;
        if (r.bottom < Form.top + MinHeight) r.bottom = Form.top + MinHeight;
    }
    if (NamesLeft(HitCode)) {
        r.left = Form.left + Dx;
        if (r.right - r.left < MinWidth) r.left = r.right - MinWidth;
    } else if (!border || NamesRight(HitCode)) {
        r.right = Form.left + width + Dx;
        if (r.right < Form.left + MinWidth) r.right = Form.left + MinWidth;
    }
    return r;
}

// ---- Thumbnails ----

namespace {

const TsSkinData* SkinValuesOf(TsSkinProvider* Provider) {
    // Null when any link is missing; SnapFormPosition then uses no shadow offset.
    TsSkinManager* manager = Provider && Provider->SkinData() ? Provider->SkinData()->SkinManager() : nullptr;
    return manager ? manager->SkinData.get() : nullptr;
}

bool SystemAtLeastVista() {
    // Worked out once, on the first call, and kept for the rest of the program's run.
    static const bool atLeast = [] {
        // GetVersion is deprecated but answers what the program may rely on.
        const DWORD version = GetVersion();
        // Vista and later report major version 6 or above.
        return LOBYTE(LOWORD(version)) >= 6;
    }();
    return atLeast;
}

// A 32-bit copy of the frame cache with the form's controls painted in.
std::unique_ptr<TBitmap> CacheWithControls(TsSkinProvider* Provider) {
    // Needs the provider's skin data and a cache. Both thumbnail functions call it only when
    // IconicSource returned that cache.
    TBitmap* cache = Provider->SkinData()->FCacheBmp.get();
    auto copy = std::make_unique<TBitmap>();
    // The copy is only sized like the cache; its pixels come from PaintFormControls, not from the
    // cache itself.
    copy->SetPixelFormat(pf32bit);
    copy->SetSize(cache->Width(), cache->Height());
    PaintFormControls(copy.get(), Provider);
    return copy;
}

// Clears kfsThumbnail on every way out.
class ThumbnailScope {
public:
    // kfsThumbnail stays set while the scope lives, which covers the painting done by
    // CacheWithControls.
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
    // The temporary bitmap is freed on return, whether or not the system accepted it.
    auto thumb = std::make_unique<TBitmap>();
    thumb->SetPixelFormat(pf32bit);
    thumb->SetSize(Width, Height);
    ResampleBitmap(Source, thumb.get(), Width, Height, 0);
    return SUCCEEDED(DwmEntries().SetIconicThumbnail(Wnd, thumb->Handle(), 0));
}

}  // namespace

TBitmap* IconicSource(TsSkinProvider* Provider, bool* FromTimer) {
    // Cleared first, so the caller's flag is defined even when no source is found.
    if (FromTimer) *FromTimer = false;
    if (!Provider) return nullptr;
    // While the minimize timer holds a snapshot, the snapshot wins over the live cache, and
    // FromTimer reports it.
    if (TBitmap* saved = MinimizedSnapshot(Provider)) {
        if (FromTimer) *FromTimer = true;
        return saved;
    }
    return Provider->SkinData() ? Provider->SkinData()->FCacheBmp.get() : nullptr;
}

bool SetIconicThumbnail(HWND Wnd, TsSkinProvider* Provider, int Width, int Height) {
    // Nothing is handed over before Vista, for a zero size, or when the thumbnail entry point was
    // not found.
    if (!SystemAtLeastVista() || Width == 0 || Height == 0 || !DwmEntries().SetIconicThumbnail) return false;
    bool fromTimer = false;
    TBitmap* source = IconicSource(Provider, &fromTimer);
    // Sources smaller than 2 pixels on a side are refused.
    if (!source || source->Empty() || source->Width() < 2 || source->Height() < 2) return false;
    if (!FitThumbnailSize(Width, Height, source->Width(), source->Height())) return false;
    ThumbnailScope scope(Provider);
    // The source goes first, scaled to the fitted size; if the system refuses it, the call ends
    // here with false.
    if (!HandThumbnail(Wnd, source, Width, Height)) return false;
    // When the source was the cache, a second thumbnail with the controls painted in is handed
    // after it. Its result is not checked, so the answer stays that of the first handoff.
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
    if (!source || source->Empty() || source->Width() == 0 || source->Height() == 0) return false;
    ThumbnailScope scope(Provider);
    POINT origin{0, 0};
    // A minimize snapshot is handed over as it is, with no controls painted in.
    if (fromTimer) return DwmEntries().SetIconicLivePreviewBitmap(Wnd, source->Handle(), &origin, 1) == S_OK;
    std::unique_ptr<TBitmap> full = CacheWithControls(Provider);
    const bool handed = DwmEntries().SetIconicLivePreviewBitmap(Wnd, full->Handle(), &origin, 1) == S_OK;
    // The painted copy is freed before the border window is moved.
    full.reset();
    if (Provider->BorderForm) Provider->BorderForm->UpdateExBordersPos(false, 255);
    return handed;
}

void InvalidateIconicBitmaps(HWND Wnd) {
    // Does nothing before Vista or when the entry point is missing.
    if (SystemAtLeastVista() && DwmEntries().InvalidateIconicBitmaps) DwmEntries().InvalidateIconicBitmaps(Wnd);
}

// The application keeps its main form on the taskbar, so every form stands
// for itself there.
HWND FormTaskbarWindow(TForm* Form) { return Form && Form->HandleAllocated() ? Form->Handle() : nullptr; }

// ---- Redraw locks and the MDI main form ----

void TsSkinProvider::LockRedraw(bool WithParent) {
    // Pair each call with UnlockRedraw using the same WithParent, because an MDI child locks the
    // main form too. The main form is locked with false, so the chain stops there, and a provider
    // never locks itself twice this way.
    if (FCommonData) FCommonData->BeginUpdate();
    if (Form) Form->Perform(WM_SETREDRAW, 0, 0);
    if (WithParent && Form && Form->FormStyle() == fsMDIChild && MDISkinProvider && MDISkinProvider != this)
        MDISkinProvider->LockRedraw(false);
}

// Undoes LockRedraw in the same order: skin updates, then window redraw, then the MDI main form.
void TsSkinProvider::UnlockRedraw(bool WithParent) {
    if (FCommonData) FCommonData->EndUpdate(false);
    if (Form) Form->Perform(WM_SETREDRAW, 1, 0);
    if (WithParent && Form && Form->FormStyle() == fsMDIChild && MDISkinProvider && MDISkinProvider != this)
        MDISkinProvider->UnlockRedraw(false);
}

void TsSkinProvider::RefreshMDIParent(bool Repaint) {
    // Works on the MDI main form's provider, whichever provider calls it.
    TsSkinProvider* main = MDISkinProvider;
    if (!main || !main->Form) return;
    TsCommonData* data = main->SkinData();
    // The changes below are made inside one update of the main form's skin data.
    if (data) data->BeginUpdate();
    UpdateMDIIconItem(main);
    if (data) data->BGChanged = true;
    main->FGlow1.reset();
    main->FGlow2.reset();
    main->MenuChanged = true;
    main->FLinesCount = -1;
    if (data) data->EndUpdate(false);
    // The MDI client window is invalidated with its frame; Repaint adds RDW_UPDATENOW, so it
    // paints before the call returns.
    if (HWND client = main->Form->ClientHandle()) {
        UINT flags = RDW_FRAME | RDW_ERASE | RDW_INTERNALPAINT | RDW_INVALIDATE;
        if (Repaint) flags |= RDW_UPDATENOW;
        RedrawWindow(client, nullptr, nullptr, flags);
    }
    if (main->Form->HandleAllocated()) RedrawWindow(main->Form->Handle(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
    // With Repaint, the main form's border windows are repositioned as well.
    if (Repaint && main->BorderForm) main->BorderForm->UpdateExBordersPos(true, 255);
}

// ---- Snapping ----

RECT FormWorkArea(TForm* Form) {
    HMONITOR monitor = nullptr;
    if (Form && Form->HandleAllocated()) {
        // Uses the monitor nearest the window or, without a window, nearest the form's bounds; a
        // null form gives an empty rectangle at the origin.
        monitor = MonitorFromWindow(Form->Handle(), MONITOR_DEFAULTTONEAREST);
    } else {
        const RECT bounds = Form ? Form->BoundsRect() : RECT{};
        monitor = MonitorFromRect(&bounds, MONITOR_DEFAULTTONEAREST);
    }
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (monitor && GetMonitorInfoW(monitor, &info)) return info.rcWork;
    RECT work{};
    // When no monitor information is available, the system's work area is used instead.
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    return work;
}

void SnapFormPosition(TsSkinProvider* Provider, WINDOWPOS& Pos) {
    if (!Provider || !Provider->Form) return;
    const RECT work = FormWorkArea(Provider->Form);
    int margin = 0, topMargin = 0;
    // Without a border window the margins stay 0 and the window's own edges snap. With one, the
    // border extents plus the skin's shadow offset become the margins, so the drawn outer frame
    // lands on the work area.
    if (TacBorderForm* border = Provider->BorderForm.get()) {
        const TsSkinData* skin = SkinValuesOf(Provider);
        const int shadowOffs = skin ? skin->ExShadowOffs : 0;
        margin = ExBorderDelta(border) + shadowOffs;
        topMargin = ExTitleDelta(border) + shadowOffs;
    }
    // Pos is changed in place, and Pos.cx and Pos.cy are taken as the window's size.
    SnapPosition(Pos.x, Pos.y, Pos.cx, Pos.cy, work, margin, topMargin, Provider->SnapBuffer());
}

// ---- Border dragging ----

TBorderDragState& BorderDrag() {
    // One drag state for the whole process, shared by every provider; Owner tells whose drag it
    // is.
    static TBorderDragState state;
    return state;
}

void RememberBorderHitCode(int HitCode) {
    TBorderDragState& drag = BorderDrag();
    // Only the first border code is kept, and it stays until a drag ends and clears it. Example:
    // HTLEFT then HTTOP leaves HTLEFT. Non-border codes are ignored.
    if (drag.HitCode == 0 && HitCode >= HTLEFT && HitCode <= HTBOTTOMRIGHT) drag.HitCode = HitCode;
}

void BeginBorderDragKind(HWND FormWnd, bool Sizing) {
    TBorderDragState& drag = BorderDrag();
    // Capturing the mouse keeps moves outside the window coming to the form.
    if (FormWnd) SetCapture(FormWnd);
    // StartBorderDrag reads Kind, so this must run first.
    drag.Kind = Sizing ? bdkSizing : bdkMoving;
    // The first move after this only sets a baseline.
    drag.WaitFirstMove = true;
}

void TsSkinProvider::StartBorderDrag(int X, int Y) {
    if (!Form || !Form->Enabled()) return;
    TBorderDragState& drag = BorderDrag();
    drag.Active = true;
    drag.Owner = this;
    HWND desktop = GetDesktopWindow();
    // The frame is drawn straight onto the desktop window's DC; if the locked DC cannot be
    // obtained, a plain one is tried.
    drag.Desktop = std::make_unique<WindowDc>(desktop, DCX_WINDOW | DCX_CACHE | DCX_LOCKWINDOWUPDATE);
    if (!drag.Desktop->get()) drag.Desktop = std::make_unique<WindowDc>(desktop);
    HDC dc = drag.Desktop->get();
    drag.SavedDC = dc ? SaveDC(dc) : 0;
    // With R2_NOT, drawing the same frame a second time restores the pixels under it; every erase
    // in this code draws the previous frame again.
    if (dc) SetROP2(dc, R2_NOT);
    drag.Left = Form->Left();
    drag.Top = Form->Top();
    if (drag.Kind == bdkSizing) {
        drag.MinHeight = Form->Constraints()->MinHeight();
        drag.MinWidth = Form->Constraints()->MinWidth();
        drag.Bottom = drag.Top + Form->Height();
        drag.Right = drag.Left + Form->Width();
        // For sizing, the stored rectangle is drawn and the coordinates are ignored.
        DrawDragFrame(0, 0);
    } else {
        // Last is the pointer position that the moving deltas are taken from.
        drag.Last = {X, Y};
        DrawDragFrame(drag.Left, drag.Top);
    }
    drag.FrameShown = true;
}

void TsSkinProvider::DrawDragFrame(int X, int Y) {
    TBorderDragState& drag = BorderDrag();
    HDC dc = drag.Desktop ? drag.Desktop->get() : nullptr;
    if (!dc || !Form) return;
    RECT r = drag.Kind == bdkSizing ? RECT{drag.Left, drag.Top, drag.Right, drag.Bottom}
                                    : RECT{X, Y, X + Form->Width(), Y + Form->Height()};
    TsSkinProvider* main = MDISkinProvider;
    // An MDI child's bounds are relative to the main form's client area. The offsets of the main
    // form's position, borders, caption and menu rows turn them into screen coordinates for the
    // desktop DC.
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
    // The fifth point repeats the first to close the frame.
    Polyline(dc, points, 5);
}

void BorderDragMouseMove(TsSkinProvider* Provider, int X, int Y) {
    TBorderDragState& drag = BorderDrag();
    if (!Provider || !Provider->Form || !Provider->Form->Enabled() || drag.Kind == bdkNone) return;
    if (drag.Kind == bdkMoving) {
        // The first move of a moving drag only clears the wait, because Last was already set in
        // StartBorderDrag.
        if (drag.WaitFirstMove) {
            drag.WaitFirstMove = false;
        } else if (drag.FrameShown) {
            // The old frame is erased, shifted by the step since the last move, then drawn again.
            // Example: Last (100, 50), new point (110, 45): Left grows by 10 and Top drops by 5.
            Provider->DrawDragFrame(drag.Left, drag.Top);
            drag.Left += X - drag.Last.x;
            drag.Top += Y - drag.Last.y;
            drag.Last = {X, Y};
            Provider->DrawDragFrame(drag.Left, drag.Top);
        }
        return;
    }
    if (drag.WaitFirstMove) {
        // The first sizing move sets the baseline. Later deltas are taken from it, not from the
        // previous move, so the steps do not add up.
        drag.Last = {X, Y};
        drag.WaitFirstMove = false;
    } else if (drag.FrameShown) {
        Provider->DrawDragFrame(0, 0);
        // Example: HTRIGHT, baseline x 200, now 230: the right edge sits 30 past the form's own
        // right edge.
        const RECT r = SizedDragFrame(drag.HitCode, Provider->Form->BoundsRect(), X - drag.Last.x, Y - drag.Last.y,
                                      drag.MinWidth, drag.MinHeight);
        drag.Left = r.left;
        drag.Top = r.top;
        drag.Right = r.right;
        drag.Bottom = r.bottom;
        Provider->DrawDragFrame(0, 0);
    }
}

namespace {

// The desktop's DC of a drag given back.
void ReleaseDragDesktop(TBorderDragState& drag) {
    if (!drag.Desktop) return;
    // Restores the state saved in StartBorderDrag, dropping R2_NOT, before the DC object is freed.
    if (drag.Desktop->get()) RestoreDC(drag.Desktop->get(), drag.SavedDC);
    drag.Desktop.reset();
}

}  // namespace

void CancelBorderDrag(TsSkinProvider* Provider) {
    TBorderDragState& drag = BorderDrag();
    // Only the provider that owns the drag can cancel it.
    if (!Provider || drag.Owner != Provider) return;
    // A shown frame is erased by drawing it once more; the form itself is not moved.
    if (drag.FrameShown) {
        if (drag.Kind == bdkSizing)
            Provider->DrawDragFrame(0, 0);
        else
            Provider->DrawDragFrame(drag.Left, drag.Top);
    }
    ReleaseDragDesktop(drag);
    drag.Active = drag.FrameShown = drag.WaitFirstMove = false;
    drag.Kind = bdkNone;
    drag.HitCode = 0;
    drag.Owner = nullptr;
    // Last: the change of capture comes back here and finds no drag.
    const HWND wnd = Provider->Form && Provider->Form->HandleAllocated() ? Provider->Form->Handle() : nullptr;
    if (wnd && GetCapture() == wnd) ReleaseCapture();
}

void TsSkinProvider::StopBorderDrag(int, int) {
    // Does nothing outside rmBorder.
    if (ResizeMode() != rmBorder) return;
    TBorderDragState& drag = BorderDrag();
    drag.Active = false;
    if (drag.FrameShown) {
        if (drag.Kind == bdkSizing)
            DrawDragFrame(0, 0);
        else
            DrawDragFrame(drag.Left, drag.Top);
        drag.FrameShown = false;
    }
    ReleaseDragDesktop(drag);
    if (Form && Form->HandleAllocated()) {
        if (drag.Kind == bdkMoving) {
            MoveWindow(Form->Handle(), drag.Left, drag.Top, Form->Width(), Form->Height(), TRUE);
        } else if (drag.Kind == bdkSizing && !drag.WaitFirstMove) {
            MoveWindow(Form->Handle(), drag.Left, drag.Top, drag.Right - drag.Left, drag.Bottom - drag.Top, TRUE);
        }
    }
    // All fields go back to idle, so the next border press records its own hit code.
    drag.WaitFirstMove = false;
    drag.Kind = bdkNone;
    drag.HitCode = 0;
    drag.Owner = nullptr;
    // Last: the change of capture this sends finds the drag over.
    ReleaseCapture();
}

// ---- Minimize, restore and move blending ----

namespace {

TsSkinManager* ManagerOf(TsSkinProvider* Provider) {
    return Provider && Provider->SkinData() ? Provider->SkinData()->SkinManager() : nullptr;
}

bool MinimizingActive(TsSkinProvider* Provider) {
    TsSkinManager* manager = ManagerOf(Provider);
    return manager && manager->AnimEffects() && manager->AnimEffects()->Minimizing()->Active();
}

bool HasWindow(TForm* Form) { return Form && Form->HandleAllocated(); }

// Makes the window layered with that constant alpha.
void SetLayeredAlpha(HWND Wnd, BYTE Alpha) {
    if (!Wnd) return;
    ChangeWindowExStyle(Wnd, WS_EX_LAYERED);
    // Alpha 0 leaves a layered window shown but fully see-through; without the entry point, only
    // the style is set.
    if (auto attributes = LayeredWindowEntries().SetLayeredWindowAttributes) attributes(Wnd, 0, Alpha, LWA_ALPHA);
}

// The form's own alpha: its AlphaBlendValue when alpha-blended, else 255.
BYTE OwnAlpha(TForm* Form) { return Form && Form->AlphaBlend() ? Form->AlphaBlendValue() : 255; }

TacMinTimer* MinTimerOf(TsSkinProvider* Provider) {
    // Null when the form timer is of another kind, such as the move timer.
    return Provider ? dynamic_cast<TacMinTimer*>(Provider->FormTimer.get()) : nullptr;
}

// A copy of the frame cache into Bmp (its size taken over).
void CopyCache(TsSkinProvider* Provider, TBitmap* Bmp) {
    TBitmap* cache = Provider->SkinData()->FCacheBmp.get();
    if (!cache || !Bmp) return;
    Bmp->SetPixelFormat(pf32bit);
    Bmp->SetSize(cache->Width(), cache->Height());
    BitBlt(Bmp->Canvas()->Handle(), 0, 0, cache->Width(), cache->Height(), cache->Canvas()->Handle(), 0, 0, SRCCOPY);
    // GdiFlush makes the batched BitBlt finish before the bitmap is used.
    GdiFlush();
}

}  // namespace

TBitmap* MinimizedSnapshot(TsSkinProvider* Provider) {
    TacMinTimer* timer = MinTimerOf(Provider);
    // Null outside a minimized state, so IconicSource falls back to the live cache.
    return timer && timer->Minimized ? timer->SavedImage.get() : nullptr;
}

// The MDI main form's icon item follows its maximized child.
void UpdateMDIIconItem(TsSkinProvider* MainProvider) {
    if (auto* mdi = MainProvider ? dynamic_cast<TsMDIForm*>(MainProvider->MDIForm.get()) : nullptr)
        mdi->UpdateMDIIconItem();
}

void StartMinimizeAnimation(TsSkinProvider* Provider) {
    if (!Provider || !Provider->Form) return;
    const HWND wnd = Provider->FormWnd();
    // Without an active minimizing effect or a window, only the taskbar preview is refreshed
    // below.
    if (MinimizingActive(Provider) && wnd) {
        Provider->FreeButtonAnimations();
        // A second call while already minimizing does nothing here.
        if (!(Provider->FormState & kfsMinimizing)) {
            Provider->FormState |= kfsMinimizing;
            Provider->fAnimating = true;
            TacMinTimer* timer = MinTimerOf(Provider);
            // Any other form timer, such as a move timer, is freed before the minimize timer takes
            // its place.
            if (!timer) {
                Provider->FormTimer.reset();
                timer = new TacMinTimer(Provider, true);
                Provider->FormTimer.reset(timer);
            } else if (!(Provider->FormState & kfsRestoring)) {
                timer->InitData();
            }
            Provider->FormState &= ~kfsRestoring;
            // The snapshot is taken only when the alpha is at or past its starting value;
            // otherwise SavedImage is left as it is.
            if (timer->CurrentAlpha >= timer->AlphaFrom) {
                if (!timer->SavedImage) timer->SavedImage = std::make_unique<TBitmap>();
                TacBorderForm* border = Provider->BorderForm.get();
                // With a border window, the window is repositioned, the cache is copied as the
                // snapshot, and the window is raised topmost with its window region cleared.
                if (border && HasWindow(border->AForm.get())) {
                    border->UpdateExBordersPos(false, 255);
                    CopyCache(Provider, timer->SavedImage.get());
                    border->ExBorderShowing = true;
                    const HWND bw = border->AForm->Handle();
                    SetWindowPos(bw, HWND_TOPMOST, 0, 0, 0, 0,
                                 SWP_NOSIZE | SWP_NOMOVE | SWP_NOREDRAW | SWP_NOOWNERZORDER | SWP_NOSENDCHANGING |
                                     SWP_NOACTIVATE);
                    SetWindowRgn(bw, nullptr, FALSE);
                } else if (TBitmap* cache = Provider->SkinData()->FCacheBmp.get()) {
                    timer->SavedImage->SetPixelFormat(pf32bit);
                    timer->SavedImage->SetSize(cache->Width(), cache->Height());
                    PaintFormControls(timer->SavedImage.get(), Provider);
                }
            }
            // The form itself turns see-through, and the timer then runs the animation.
            SetLayeredAlpha(wnd, 0);
            timer->SetEnabled(true);
        }
    }
    // Runs whether or not an animation started.
    UpdateIconicPreview(FormTaskbarWindow(Provider->Form), true);
}

bool TsSkinProvider::StartRestoreAnimation() {
    TacMinTimer* timer = MinTimerOf(this);
    // Returns false with no change when no minimize timer exists, the effect is off, or a restore
    // is already running.
    if (!timer || !MinimizingActive(this) || (FormState & kfsRestoring)) return false;
    const HWND wnd = FormWnd();
    if (!wnd) return false;
    // Minimizing is cleared and restoring set in one step.
    FormState = (FormState & ~kfsMinimizing) | kfsRestoring;
    fAnimating = true;
    // The border window may have been made anew while the form was minimized.
    timer->BorderForm = BorderForm.get();
    if (BorderForm) {
        BorderForm->ExBorderShowing = true;
        // A border window recreated while minimized starts from the timer's alpha bitmap.
        if (!HasWindow(BorderForm->AForm.get())) {
            BorderForm->CreateNewForm();
            if (HasWindow(BorderForm->AForm.get()))
                ApplyLayeredBitmap(BorderForm->AForm->Handle(), timer->AlphaBmp.get(), 0, nullptr);
        }
        if (HasWindow(BorderForm->AForm.get())) {
            timer->SetAnimForm(BorderForm->AForm.get());
            SetWindowPos(BorderForm->AForm->Handle(), HWND_TOPMOST, 0, 0, 0, 0,
                         SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
        }
        SetLayeredAlpha(wnd, 0);
        timer->SetEnabled(true);
        // The frame cache is repainted as active after BGChanged is set.
        FormActive = true;
        if (FCommonData) FCommonData->BGChanged = true;
        PaintFrameCache();
        if (HasWindow(BorderForm->AForm.get())) SetWindowRgn(BorderForm->AForm->Handle(), nullptr, FALSE);
    } else {
        SetLayeredAlpha(wnd, 0);
        timer->SetEnabled(true);
    }
    UpdateIconicPreview(FormTaskbarWindow(Form), false);
    return true;
}

void TsSkinProvider::StartMoveBlending() {
    TsSkinManager* manager = ManagerOf(this);
    // A second call during a blended move returns at once.
    if ((FormState & kfsBlendMoving) || !manager || !manager->AnimEffects()) return;
    TacBlendOnMoving* blending = manager->AnimEffects()->BlendOnMoving();
    const HWND wnd = FormWnd();
    if (!blending->Active() || !wnd) return;
    FormState |= kfsBlendMoving;
    // Any earlier form timer, including a minimize timer, is freed before the move timer takes its
    // place.
    FormTimer.reset();
    auto* timer = new TacMoveTimer(this);
    FormTimer.reset(timer);
    // The fade starts at the form's own alpha.
    timer->CurrentBlendValue = OwnAlpha(Form);
    timer->SP = this;
    timer->BorderForm = BorderForm.get();
    timer->FormHandle = wnd;
    // When blending on moving is not allowed, the target is 255, so the form stays opaque.
    timer->BlendValue = static_cast<BYTE>(MoveBlendTarget(FAllowBlendOnMoving, blending->BlendValue()));
    timer->BlendStep = static_cast<BYTE>(MoveBlendStep(timer->BlendValue, blending->Time()));
    // The timer ticks every 12 ms.
    timer->SetInterval(12);

    HWND moved = wnd;
    // With a border window, that window is the one the system moves, and the form is placed just
    // below it in z-order.
    if (BorderForm && HasWindow(BorderForm->AForm.get())) {
        if (Form->AlphaBlend() && Form->AlphaBlendValue() != 255) SetLayeredAlpha(wnd, 0);
        BorderForm->UpdateExBordersPos(false, 255);
        BorderForm->ExBorderShowing = true;
        moved = BorderForm->AForm->Handle();
        SetWindowPos(wnd, moved, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
        ChangeWindowExStyle(wnd, WS_EX_LAYERED);
        ApplyLayeredBitmap(wnd, nullptr, 0, nullptr);
        timer->SetEnabled(true);
    } else {
        if (!Form->AlphaBlend()) {
            // The cover form lives until this block ends, spanning the style change and the
            // redraw.
            TOwnedComponent<TForm> cover = MakeCoverForm(wnd);
            SetLayeredAlpha(wnd, 255);
            RedrawWindow(wnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_ERASE | RDW_INVALIDATE);
        }
        timer->SetEnabled(true);
    }
    // The system's move loop runs until the mouse button is released, while
    // the timer fades the window. It serves the form's posted messages: a
    // form closed meanwhile may be freed, and this provider with it.
    const ProviderAlive self(this);
    // SC_MOVE combined with HTCAPTION starts the system move loop as if the caption were dragged;
    // the call returns when the move ends.
    SendMessageW(moved, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, 0);
    if (!self.Whole()) return;
    StopMoveBlending(this);
}

void StopMoveBlending(TsSkinProvider* Provider) {
    if (!Provider || !Provider->Form) return;
    const HWND wnd = Provider->FormWnd();
    TForm* form = Provider->Form;
    auto* timer = dynamic_cast<TacMoveTimer*>(Provider->FormTimer.get());
    TacBorderForm* border = Provider->BorderForm.get();
    if (wnd && border && HasWindow(border->AForm.get())) {
        const HWND bw = border->AForm->Handle();
        // The border window gets the frame cache at the form's own alpha.
        ApplyLayeredBitmap(bw, Provider->SkinData()->FCacheBmp.get(), OwnAlpha(form), nullptr);
        RECT box{};
        GetWindowRect(bw, &box);
        const RECT shadow = border->ShadowSize();
        const int side = SysBorderWidth(wnd, border, false);
        // The form is put where the border window's content now sits: the border position plus the
        // ex-border width and shadow, less the system border.
        const int x = ExBorderWidthOf(border) + shadow.left + box.left - side;
        const int y = box.top + (Provider->FSysExHeight ? shadow.top + ExTitleDelta(border) + side : border->OffsetY());
        SetWindowPos(wnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE);
        Provider->FormState &= ~kfsBlendMoving;
        // Alpha-blended forms keep layering at their own alpha; other forms drop WS_EX_LAYERED.
        if (form->AlphaBlend()) {
            border->ExBorderShowing = false;
            border->UpdateExBordersPos(true, 255);
            SetLayeredAlpha(wnd, form->AlphaBlendValue());
        } else {
            ChangeWindowExStyle(wnd, 0, WS_EX_LAYERED);
        }
        RedrawWindow(wnd, nullptr, nullptr, RDW_FRAME | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_ERASE | RDW_INVALIDATE);
        // SWP_FRAMECHANGED makes the system recompute the form's nonclient area.
        SetWindowPos(wnd, nullptr, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
        border->ExBorderShowing = false;
        border->UpdateExBordersPos(true, 255);
        // With desktop composition and a menu, the frame is redrawn once more.
        if (IsDwmCompositionOn() && form->Menu())
            RedrawWindow(wnd, nullptr, nullptr, RDW_FRAME | RDW_UPDATENOW | RDW_INVALIDATE);
    } else if (wnd) {
        if (form->AlphaBlend()) {
            SetLayeredAlpha(wnd, form->AlphaBlendValue());
        } else {
            // The layered style is dropped under a cover form, and the timer is stopped before the
            // final redraw.
            TOwnedComponent<TForm> cover = MakeCoverForm(wnd);
            ChangeWindowExStyle(wnd, 0, WS_EX_LAYERED);
            UpdateWindow(wnd);
            if (timer) timer->SetEnabled(false);
            RedrawWindow(wnd, nullptr, nullptr,
                         RDW_FRAME | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_ERASE | RDW_INVALIDATE);
        }
        Provider->FormState &= ~kfsBlendMoving;
    } else {
        Provider->FormState &= ~kfsBlendMoving;
    }
    // The timer is freed last, after CurrentBlendValue is set to 255.
    if (timer) {
        timer->CurrentBlendValue = 255;
        Provider->FormTimer.reset();
    }
}
