/*
 * Plays the closing animation of a skinned form or dialog in a layered window that outlives the
 * real one. AnimHideForm and AnimHideDialog choose the window to animate: the border window handed
 * back to its old procedure, an existing cover form or a new one. They copy the frame cache and
 * pass both to StartHideAnimation, which stops any earlier run, fills the single global timer's
 * fields, shows the window topmost without activation and paints the first step. Each later tick
 * runs DoNext, UpdateFormImage and GoToNext until the counter passes StepCount, and then
 * FreeAnimation drops the window and both images.
 */
#include "skin/forms/HideAnimation.h"

#include <utility>

#include "imaging/AlphaComposition.h"
#include "imaging/WindowAnimation.h"
#include "skin/data/acGlow.h"
#include "skin/data/sCommonData.h"
#include "skin/data/sSkinManager.h"
#include "skin/data/sStyleSimply.h"
#include "skin/forms/SkinnedDialogs.h"
#include "skin/forms/sSkinProvider.h"
#include "skin/painting/LayeredImages.h"
#include "toolkit/core/Application.h"
#include "toolkit/graphics/GdiScopes.h"
#include "toolkit/graphics/LayeredWindows.h"

// Made by StartHideAnimation on first use and owned by Application; the timer's destructor clears
// it, but only when it still points to that timer.
TacHideTimer* HideTimer = nullptr;

namespace {

// The provider's form state bit that says its frame cache is painted already.
constexpr uint32_t kFrameCachePainted = 0x200;

// Clears AnimationInProgress on every way out.
class AnimationScope {
public:
    // Code elsewhere reads AnimationInProgress to skip painting; the MDI client hook drops
    // WM_PAINT while it is set. The destructor clears it on every return path, including early
    // ones.
    AnimationScope() { AnimationInProgress = true; }
    ~AnimationScope() { AnimationInProgress = false; }
    AnimationScope(const AnimationScope&) = delete;
    AnimationScope& operator=(const AnimationScope&) = delete;
};

// The border window's own window back as it was before the border took it
// over: its earlier window procedure and, when it had one, its owner.
void GiveBackBorderWindow(TacBorderForm* border) {
    // Without a window of its own the border makes a new one, so there is something to animate; if
    // none can be made, nothing is handed back.
    if (!border->AForm) border->CreateNewForm();
    if (!border->AForm) return;
    if (border->ParentHandle)
        SetWindowLongPtrW(border->AForm->Handle(), GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(border->ParentHandle));
    // Putting the earlier window procedure back takes the border's own handling off the window
    // before it is moved into the animation.
    if (border->OldBorderProc) border->AForm->WindowProc = border->OldBorderProc;
}

// Falls back to DefaultSkinManager when there is no skin data. It returns null without a manager
// or without animation effects, and callers then skip the animation entirely.
TacFormAnimation* HideSettings(TsCommonData* data, bool dialog) {
    TsSkinManager* manager = data ? data->SkinManager() : DefaultSkinManager;
    if (!manager || !manager->AnimEffects()) return nullptr;
    return dialog ? manager->AnimEffects()->DialogHide() : manager->AnimEffects()->FormHide();
}

}  // namespace

TacHideTimer::TacHideTimer(TComponent* AOwner) : TacThreadedTimer(AOwner, false) {}

TacHideTimer::~TacHideTimer() {
    // The worker stops before the window and images go (the members).
    SetOnTimer(nullptr);
    SetEnabled(false);
    // The destructor clears the global pointer only when it points to this timer.
    if (HideTimer == this) HideTimer = nullptr;
}

void TacHideTimer::Anim_Init() { Init(StartBlendValue, StepCount, AnimType, FBmpSize.cx, FBmpSize.cy); }

// DoNext advances the step state. The frame's constant alpha goes into FBlend before
// PaintAnimFrame draws SrcBmp into DstBmp within FrameRect, so the next UpdateFormImage shows both
// together.
void TacHideTimer::Anim_DoNext() {
    const TacFrameAction action = DoNext();
    FBlend.SourceConstantAlpha = BlendAlpha();
    PaintAnimFrame(action, FrameRect(), SrcBmp.get(), DstBmp.get(), true);
}

void TacHideTimer::Anim_GoToNext() { GoToNext(); }

// i runs from 0 to StepCount with one frame per call, and the call after that ends the run. For
// example, with StepCount 3 the calls with i = 0, 1, 2 and 3 paint frames, and the call with i = 4
// sets a long interval, removes the handler and frees the window and images.
void TacHideTimer::OnTimerProc(TObject*) {
    if (i > StepCount) {
        SetInterval(65535);
        SetOnTimer(nullptr);
        FreeAnimation();
        return;
    }
    Anim_DoNext();
    UpdateFormImage(DstBmp.get());
    Anim_GoToNext();
    ++i;
}

void TacHideTimer::FreeAnimation() {
    Form.reset();
    SrcBmp.reset();
    DstBmp.reset();
}

void TacHideTimer::UpdateFormImage(TBitmap* Bmp) {
    // The UpdateLayeredWindow entry may be absent; then, as without a window or bitmap, nothing is
    // shown.
    auto update = LayeredWindowEntries().UpdateLayeredWindow;
    if (!Form || !Bmp || !update) return;
    WindowDc screen;
    // DC holds the screen context only during this one call. A null destination point leaves the
    // window where it is, and FBmpTopLeft picks the source origin in Bmp.
    DC = screen.get();
    update(Form->Handle(), DC, nullptr, &FBmpSize, Bmp->Canvas()->Handle(), &FBmpTopLeft, 0, &FBlend, ULW_ALPHA);
    DC = nullptr;
}

void StartHideAnimation(TOwnedComponent<TForm> Form, std::unique_ptr<TBitmap> Bmp, int Time, BYTE StartAlpha,
                        TacAnimType Mode) {
    // An earlier animation still running ends here: its window goes, and
    // with it what it would have shown.
    if (HideTimer) {
        HideTimer->SetOnTimer(nullptr);
        HideTimer->FreeAnimation();
    }
    const int steps = AnimStepCount(Time);
    if (steps == 0 || !Form || !Bmp) return;  // Form and Bmp are freed on the way out

    // The timer is created once and reused by later animations; only its fields are refilled.
    if (!HideTimer) HideTimer = new TacHideTimer(Application);  // the application owns it
    TacHideTimer& timer = *HideTimer;
    timer.i = 0;
    timer.SrcBmp = std::move(Bmp);
    timer.StartBlendValue = StartAlpha;
    timer.Form = std::move(Form);
    timer.AnimType = Mode;
    timer.SetInterval(kAnimStepMs);
    timer.DelayValue = kAnimStepMs;
    timer.StepCount = steps;
    // DstBmp is later created at this same size, so the source and frame bitmaps always match.
    timer.FBmpSize = {timer.SrcBmp->Width(), timer.SrcBmp->Height()};
    timer.FBmpTopLeft = {0, 0};
    // The blend starts at StartAlpha, so the first update shows the plain image at that opacity.
    timer.FBlend = {AC_SRC_OVER, 0, StartAlpha, AC_SRC_ALPHA};

    const HWND wnd = timer.Form->Handle();
    // WS_EX_LAYERED is needed for UpdateLayeredWindow to show the image. WS_EX_NOACTIVATE keeps
    // the fading window from taking focus.
    ChangeWindowExStyle(wnd, WS_EX_LAYERED | WS_EX_NOACTIVATE);
    // The image is put in before the window is shown, so the window never appears empty.
    timer.UpdateFormImage(timer.SrcBmp.get());
    SetWindowPos(
        wnd, HWND_TOPMOST, 0, 0, 0, 0,
        SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW | SWP_NOOWNERZORDER | SWP_NOCOPYBITS | SWP_NOACTIVATE | SWP_NOREDRAW);

    // Each frame is composed into this cleared bitmap rather than into the source image.
    timer.DstBmp = CreateBmp32(timer.FBmpSize.cx, timer.FBmpSize.cy);
    ClearBmp32(timer.DstBmp.get());
    timer.Anim_Init();

    if (Application && Application->Terminated()) {
        // No message loop runs any more: every step now, then the last one
        // that frees the window and the images.
        while (timer.i <= timer.StepCount) {
            timer.OnTimerProc(&timer);
            Sleep(kAnimStepMs);
        }
        timer.OnTimerProc(&timer);
        return;
    }
    // The handler is attached and the first step is painted at once, before the timer is enabled,
    // so the first frame does not wait one interval.
    timer.SetOnTimer(TNotifyEvent::Of<&TacHideTimer::OnTimerProc>(&timer));
    timer.i = 0;
    timer.OnTimerProc(&timer);
    timer.SetEnabled(true);
}

void AnimHideForm(TsSkinProvider* Provider) {
    // Glow effects are cleared even when no animation follows.
    ClearGlowEffects(true);
    if (!Provider || !Provider->Form || Provider->Form->FormStyle() == fsMDIChild || !Provider->FCommonData ||
        !Provider->FCommonData->FCacheBmp)
        return;
    TacFormAnimation* settings = HideSettings(Provider->FCommonData, false);
    if (!settings) return;
    const AnimationScope animating;
    // The cache is painted first when it has not been painted yet, so the copy shows the form's
    // current look.
    if (!(Provider->FormState & kFrameCachePainted)) Provider->PaintFrameCache();
    TBitmap* cache = Provider->FCommonData->FCacheBmp.get();

    TOwnedComponent<TForm> window;
    std::unique_ptr<TBitmap> image;
    TacBorderForm* border = Provider->BorderForm.get();
    if (border) {
        // With a border window, that window itself fades, showing the cache copy with its alpha as
        // painted.
        GiveBackBorderWindow(border);
        image = CopyBmp32(cache);
        window = std::move(border->AForm);
    } else {
        if (Provider->CoverForm)
            window.reset(std::exchange(Provider->CoverForm, nullptr));
        else
            window = MakeCoverForm(Provider->Form->Handle());
        image = CopyBmp32(cache);
        // The copy's alpha is set to 255 throughout, so without a border window the whole image
        // starts opaque.
        FillAlphaRect(image.get(), RECT{0, 0, image->Width(), image->Height()}, 255);
    }
    StartHideAnimation(std::move(window), std::move(image), settings->Time(), 255, settings->Mode());
    // After the hand-off, border->AForm is empty. While the application is terminating, the
    // provider's whole border form is released; otherwise only its now-empty window member is
    // reset.
    if (border) {
        if (Application && Application->Terminated())
            Provider->BorderForm.reset();
        else
            border->AForm.reset();
    }
}

void AnimHideDialog(TacDialogWnd* Dlg) {
    // Without skin data or a frame cache the dialog closes without animation.
    TsCommonData* skinData = Dlg ? DialogSkinData(Dlg) : nullptr;
    if (!skinData || !skinData->FCacheBmp) return;
    TacFormAnimation* settings = HideSettings(skinData, true);
    if (!settings) return;
    const AnimationScope animating;
    ClearGlowEffects(false);
    TOwnedComponent<TForm> window;
    std::unique_ptr<TacBorderForm>& border = DialogBorderForm(Dlg);
    TOwnedComponent<TForm>& cover = SkinnedDialogs().coverForm(Dlg);
    if (border) {
        GiveBackBorderWindow(border.get());
        window = std::move(border->AForm);
    } else if (cover) {
        // Moving the cover out of the dialogs' record leaves the record empty, so only the
        // animation owns the window.
        window = std::move(cover);
    } else {
        window = MakeCoverForm(DialogHandle(Dlg));
    }
    StartHideAnimation(std::move(window), CopyBmp32(skinData->FCacheBmp.get()), settings->Time(), 255,
                       settings->Mode());
    // The dialog's border form is released after every hand-off, whichever window was animated.
    border.reset();
}

void FinalizeHideAnimation() {
    // Stops a running hide and frees its window and images; the timer object stays with the
    // application.
    if (!HideTimer) return;
    HideTimer->SetOnTimer(nullptr);
    HideTimer->FreeAnimation();
}
