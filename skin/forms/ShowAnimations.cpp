#include "skin/forms/ShowAnimations.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "imaging/AlphaComposition.h"
#include "imaging/ColorAdjustment.h"
#include "imaging/SkinCommands.h"
#include "imaging/WindowAnimation.h"
#include "imaging/records/DesktopComposition.h"
#include "imaging/sMessages.h"
#include "skin/data/sCommonData.h"
#include "skin/data/sSkinManager.h"
#include "skin/data/sStyleSimply.h"
#include "skin/forms/FrameGeometry.h"
#include "skin/forms/SkinnedDialogs.h"
#include "skin/forms/WindowSnapshots.h"
#include "skin/forms/sSkinProvider.h"
#include "skin/painting/LayeredImages.h"
#include "toolkit/core/Application.h"
#include "toolkit/core/SysUtils.h"
#include "toolkit/graphics/Bitmap.h"
#include "toolkit/graphics/GdiScopes.h"
#include "toolkit/graphics/LayeredWindows.h"

namespace {

// How the show animations place and show their window, and how the skin
// change shows its window once placed.
constexpr UINT kShowPosFlags = SWP_NOSENDCHANGING | SWP_NOOWNERZORDER | SWP_NOCOPYBITS | SWP_NOACTIVATE | SWP_NOREDRAW;
constexpr UINT kSkinChangePosFlags = SWP_NOCOPYBITS | SWP_NOACTIVATE | SWP_NOREDRAW | SWP_NOMOVE | SWP_NOSIZE;
// The final redraw of the real window.
constexpr UINT kRedrawFlags = RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_FRAME;
// Putting one window right behind another, changing nothing else.
constexpr UINT kBehindFlags = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOREDRAW | SWP_NOOWNERZORDER;

// Clears AnimationInProgress on every way out.
class AnimationScope {
public:
    AnimationScope() { AnimationInProgress = true; }
    ~AnimationScope() { AnimationInProgress = false; }
    AnimationScope(const AnimationScope&) = delete;
    AnimationScope& operator=(const AnimationScope&) = delete;
};

// The layered window an animation shows its frames in: the border
// window's own window (borrowed, it stays) or a new borderless form
// (owned, it goes with the animation).
struct AnimationWindow {
    TOwnedComponent<TForm> owned;
    TForm* form = nullptr;
    HWND Handle() const { return form->Handle(); }
};

// A borderless auxiliary form (Tag -98) with the extended styles exStyle.
AnimationWindow NewAnimationWindow(TComponent* owner, DWORD exStyle) {
    AnimationWindow window;
    window.owned.reset(TCustomForm::New<TForm>(owner));
    window.form = window.owned.get();
    window.form->SetTag(kAuxWindowTag);
    window.form->SetBorderStyle(bsNone);
    ChangeWindowExStyle(window.form->Handle(), exStyle);
    return window;
}

// The border window's own window with its region removed, the border
// painted; made when missing.
AnimationWindow BorderAnimationWindow(TacBorderForm* border) {
    AnimationWindow window;
    if (!border->AForm) border->CreateNewForm();
    if (!border->AForm) return window;
    window.form = border->AForm.get();
    SetWindowRgn(window.Handle(), nullptr, FALSE);
    border->PaintAll();
    return window;
}

// Puts Bmp on the layered window: screen context, no new position, the
// image's size from (0, 0), no colour key, the constant alpha, ULW_ALPHA.
void UpdateLayered(HWND wnd, TBitmap* bmp, BYTE alpha) {
    auto update = LayeredWindowEntries().UpdateLayeredWindow;
    if (!update || !bmp) return;
    BLENDFUNCTION blend{AC_SRC_OVER, 0, alpha, AC_SRC_ALPHA};
    SIZE size{bmp->Width(), bmp->Height()};
    POINT origin{0, 0};
    WindowDc screen;
    update(wnd, screen.get(), nullptr, &size, bmp->Canvas()->Handle(), &origin, 0, &blend, ULW_ALPHA);
}

bool IsTopmost(HWND wnd) { return (GetWindowLongW(wnd, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; }

// Where the animation window goes in the z-order: topmost over a topmost
// window (the form becoming stay-on-top), else right after the window
// above the real one.
HWND InsertAfterFor(HWND real, AnimationWindow& window) {
    if (IsTopmost(real)) {
        window.form->SetFormStyle(fsStayOnTop);
        return HWND_TOPMOST;
    }
    const HWND above = GetWindow(real, GW_HWNDPREV);
    return above && above != window.Handle() ? above : HWND_TOP;
}

// The skin's title height of a maximised window: ExMaxHeight, or the title
// height when that is 0.
int MaxTitleHeight(TacBorderForm* border) {
    TsSkinManager* manager = border->SkinData ? border->SkinData->SkinManager() : DefaultSkinManager;
    if (!manager || !manager->SkinData) return 0;
    return manager->SkinData->ExMaxHeight != 0 ? manager->SkinData->ExMaxHeight : manager->SkinData->ExTitleHeight;
}

// Steps 5 and 6 of the show animations: the window made layered with the
// image (Alpha without steps, else 0), shown without activation at place,
// and the steps run on it.
void ShowAndStep(AnimationWindow& window, HWND insertAfter, POINT place, TBitmap* image, int steps, BYTE alpha,
                 double increment, TacAnimType mode) {
    const HWND wnd = window.Handle();
    ChangeWindowExStyle(wnd, WS_EX_LAYERED | WS_EX_NOACTIVATE);
    UpdateLayered(wnd, image, steps == 0 ? alpha : 0);
    SetWindowPos(wnd, insertAfter, place.x, place.y, image->Width(), image->Height(), SWP_SHOWWINDOW | kShowPosFlags);
    if (steps == 0) return;
    std::unique_ptr<TBitmap> frame = CreateBmp32(image->Width(), image->Height());
    ClearBmp32(frame.get());
    TacShowSteps state;
    state.Init(alpha, increment, steps, mode, image->Width(), image->Height());
    RunShowFrames(state, steps, image, frame.get(), [wnd](TBitmap* f, BYTE a) { UpdateLayered(wnd, f, a); });
}

// The animation window in place once more with the whole image at the final
// alpha.
void ShowWhole(AnimationWindow& window, POINT place, TBitmap* image, BYTE alpha) {
    const HWND wnd = window.Handle();
    SetWindowPos(wnd, nullptr, place.x, place.y, 0, 0, SWP_NOZORDER | SWP_NOSIZE | kShowPosFlags);
    UpdateLayered(wnd, image, alpha);
}

// The real window behind the animation window, drawing again.
void PutBehindAndRedrawOn(HWND real, HWND animation) {
    SetWindowPos(real, animation, 0, 0, 0, 0, kBehindFlags);
    SendMessageW(real, WM_SETREDRAW, TRUE, 0);
}

// Step 7 of the form show from the provider's side, shared with the skin
// change: the form at Alpha behind the animation window, redrawn.
void RevealForm(TsSkinProvider* provider, TCustomForm* form, HWND animation, BYTE alpha) {
    if (provider) provider->FInAnimation = false;
    if (form->AlphaBlend()) form->SetAlphaBlendValue(alpha);
    PutBehindAndRedrawOn(form->Handle(), animation);
    AnimationInProgress = false;
    RedrawWindow(form->Handle(), nullptr, nullptr, kRedrawFlags | RDW_ERASENOW);
}

// Step 8: the animation window behind the real one; a border window's gets
// its region back and stays, an own one goes.
void StepAside(AnimationWindow& window, HWND real, TacBorderForm* border, SIZE size) {
    if (IsDwmCompositionOn()) Sleep(kAnimStepMs);
    SetWindowPos(window.Handle(), real, 0, 0, 0, 0, kBehindFlags);
    if (border) {
        if (HRGN region = border->MakeRgn(size.cx, size.cy)) SetWindowRgn(window.Handle(), region, FALSE);
    } else {
        window.owned.reset();
        window.form = nullptr;
    }
}

// The border window's region, which an animation took off, set again.
void GiveBackRegion(TacBorderForm* border) {
    if (border->AForm && border->AForm->HandleAllocated())
        SetWindowRgn(border->AForm->Handle(), border->MakeRgn(0, 0), FALSE);
}

// A form's show animation that gives up early: the form no longer waits for
// it (it paints and takes frame and menu changes again), an alpha-blended
// form gets back the alpha the animation was to rise to (it was put at 0 for
// it), draws again and is redrawn when it is meant to show, and its border
// window gets its region back.
void GiveUpFormShow(TsSkinProvider* provider, TacBorderForm* border, BYTE alpha) {
    provider->FInAnimation = false;
    if (border) GiveBackRegion(border);
    TCustomForm* form = provider->Form;
    if (form && form->AlphaBlend()) form->SetAlphaBlendValue(alpha);
    if (!form || !form->HandleAllocated() || !form->Visible()) return;
    AnimationInProgress = false;
    SendMessageW(form->Handle(), WM_SETREDRAW, TRUE, 0);
    RedrawWindow(form->Handle(), nullptr, nullptr, kRedrawFlags);
}

// The border window's own window back as before the border took it over:
// its earlier window procedure and, when it had one, its owner.
void GiveBackBorderWindow(TacBorderForm* border) {
    if (!border->AForm) return;
    if (border->ParentHandle)
        SetWindowLongPtrW(border->AForm->Handle(), GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(border->ParentHandle));
    if (border->OldBorderProc) border->AForm->WindowProc = border->OldBorderProc;
}

TsSkinProvider* ProviderOf(TCustomForm* form) {
    return reinterpret_cast<TsSkinProvider*>(SendSkinCommand(form->Handle(), scmGetProvider));
}

// The old image's alpha while the new one rises to Alpha: three times as
// fast down.
BYTE OldImageAlpha(BYTE finalAlpha, BYTE alpha) {
    return static_cast<BYTE>(std::min(255, std::max(0, (finalAlpha - alpha) * 3)));
}

// The layered skin change.
void LayeredSkinChange(TCustomForm* form, TsSkinProvider* sp, int steps, BYTE alpha, TacAnimType mode) {
    const HWND formWnd = form->Handle();
    TacBorderForm* border = sp ? sp->BorderForm.get() : nullptr;
    std::unique_ptr<TBitmap> oldImage;
    if (border) {
        if (sp->CoverBmp)
            oldImage = std::move(sp->CoverBmp);
        else if (sp->FCommonData && sp->FCommonData->FCacheBmp)
            oldImage = CopyBmp32(sp->FCommonData->FCacheBmp.get());
    }
    if (sp) sp->PaintFrameCache();
    TBitmap* cache = sp && sp->FCommonData ? sp->FCommonData->FCacheBmp.get() : nullptr;
    RECT windowRect{};
    GetWindowRect(formWnd, &windowRect);
    const int width = cache ? cache->Width() : windowRect.right - windowRect.left;
    const int height = cache ? cache->Height() : windowRect.bottom - windowRect.top;
    if (width <= 0 || height <= 0) return;
    std::unique_ptr<TBitmap> image = CreateBmp32(width, height);
    PaintControlTree(image.get(), form, 0, 0, sp);
    if (!border) FillAlphaRect(image.get(), RECT{0, 0, width, height}, 255);

    AnimationWindow window;
    AnimationWindow oldWindow;
    POINT place{windowRect.left, windowRect.top};
    if (border) {
        GiveBackBorderWindow(border);
        oldWindow.owned = std::move(border->AForm);
        oldWindow.form = oldWindow.owned.get();
        border->CreateNewForm();
        if (!border->AForm) return;
        window.form = border->AForm.get();
        place = ShowFormPlace(sp);
    } else {
        window = NewAnimationWindow(nullptr, WS_EX_LAYERED | WS_EX_NOACTIVATE);
    }
    const HWND wnd = window.Handle();
    window.form->SetBounds(place.x, place.y, width, height);
    const HWND insertAfter = InsertAfterFor(formWnd, window);
    ChangeWindowExStyle(wnd, WS_EX_LAYERED | WS_EX_NOACTIVATE);
    UpdateLayered(wnd, image.get(), steps == 0 ? alpha : 0);
    SetWindowPos(wnd, insertAfter, 0, 0, 0, 0, SWP_SHOWWINDOW | kSkinChangePosFlags);

    if (steps > 0) {
        std::unique_ptr<TBitmap> frame = CreateBmp32(width, height);
        ClearBmp32(frame.get());
        TacShowSteps state;
        state.Init(alpha, TacShowSteps::SkinChangeIncrement(alpha, steps), steps, mode, width, height);
        const HWND oldWnd = oldWindow.form ? oldWindow.Handle() : nullptr;
        TBitmap* old = oldImage.get();
        RunShowFrames(state, steps, image.get(), frame.get(), [&](TBitmap* f, BYTE a) {
            UpdateLayered(wnd, f, a);
            if (oldWnd && old) ApplyLayeredBitmap(oldWnd, old, OldImageAlpha(alpha, a), nullptr);
        });
    }
    ShowWhole(window, place, image.get(), alpha);
    RevealForm(sp, form, wnd, alpha);
    if (border) {
        if (HRGN region = border->MakeRgn(width, height)) SetWindowRgn(wnd, region, FALSE);
        SetWindowPos(wnd, nullptr, place.x, place.y, 0, 0,
                     SWP_NOZORDER | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOREDRAW | SWP_NOOWNERZORDER);
        border->UpdateExBordersPos(true, alpha);
    }
    // The old window and image go with their owners here; an own window too.
}

// The skin change without layered windows, in the plain covering window.
void FallbackSkinChange(TCustomForm* form, TsSkinProvider* sp, int steps) {
    if (!OutputWindow || !SnapshotBmp) PrepareSnapshotWindow(form);
    if (!OutputWindow || !SnapshotBmp) return;
    std::unique_ptr<TBitmap> image = CreateBmp32(SnapshotBmp->Width(), SnapshotBmp->Height());
    PaintControlTree(image.get(), form, 0, 0, sp);
    if (sp && !sp->BorderForm) {
        sp->CollectRegionCuts();
        if (HRGN region = sp->RegionFromCuts(0, 0)) SetWindowRgn(OutputWindow->Handle(), region, FALSE);
    }
    const HWND output = OutputWindow->Handle();
    RunBlendFrames(SnapshotBmp.get(), image.get(), steps, [output](TBitmap* f, BYTE) {
        WindowFrameDc dc(output);
        BitBlt(dc.get(), 0, 0, f->Width(), f->Height(), f->Canvas()->Handle(), 0, 0, SRCCOPY);
    });
    AnimationInProgress = false;
    // The toolkit's Visible: a form whose drawing is off has no WS_VISIBLE.
    if (form->HandleAllocated() && form->Visible()) {
        SendMessageW(form->Handle(), WM_SETREDRAW, TRUE, 0);
        if (Win32MajorVersion > 5) RedrawWindow(form->Handle(), nullptr, nullptr, kRedrawFlags | RDW_ERASENOW);
    }
    if (!(GetWindowLongW(form->Handle(), GWL_EXSTYLE) & WS_EX_LAYERED)) ShowWindow(output, SW_HIDE);
    FreeSnapshotWindow();
}

}  // namespace

void RunShowFrames(TacShowSteps& Steps, int StepCount, TBitmap* Image, TBitmap* Frame, const TacFrameSink& Sink) {
    for (int i = 0; i <= StepCount; ++i) {
        const TacFrameAction action = Steps.DoNext();
        PaintAnimFrame(action, Steps.FrameRect(), Image, Frame, false);
        Sink(Frame, Steps.BlendAlpha());
        Steps.GoToNext();
        Sleep(kAnimStepMs);
    }
}

void RunBlendFrames(TBitmap* Snapshot, TBitmap* NewImage, int StepCount, const TacFrameSink& Sink) {
    if (StepCount > 0) {
        std::unique_ptr<TBitmap> frameOwner = CreateBmp32(NewImage->Width(), NewImage->Height());
        TBitmap* frame = frameOwner.get();
        TacBlendWeights weights(StepCount);
        for (int i = 0; i < StepCount; ++i) {
            BlendBitmapsByMask(frame, Snapshot, NewImage, nullptr, static_cast<int16_t>(weights.Weight()));
            Sink(frame, 255);
            weights.Next();
            Sleep(kAnimStepMs);
        }
    }
    Sink(NewImage, 255);
}

POINT ShowFormPlace(TsSkinProvider* Provider) {
    const HWND formWnd = Provider->Form->Handle();
    RECT r{};
    GetWindowRect(formWnd, &r);
    TacBorderForm* border = Provider->BorderForm.get();
    if (!border) return POINT{r.left, r.top};
    RECT shadow{};
    Provider->ShadowSize(shadow);
    const int sysBorder = SysBorderWidth(formWnd, border, false);
    const int dx = ExBorderWidthOf(border) + shadow.left - sysBorder;
    int dy = border->OffsetY();
    const bool zoomed = Provider->Form->WindowState() == wsMaximized || IsZoomed(formWnd);
    Provider->FSysExHeight = zoomed && MaxTitleHeight(border) < SysCaptionHeight(Provider->Form) + 4;
    if (Provider->FSysExHeight) dy = sysBorder + shadow.top + ExTitleDelta(border);
    return POINT{r.left - dx, r.top - dy};
}

POINT ShowDialogPlace(TacDialogWnd* Dlg) {
    RECT r{};
    const HWND dlgWnd = DialogHandle(Dlg);
    GetWindowRect(dlgWnd, &r);
    TacBorderForm* border = DialogBorderForm(Dlg).get();
    if (!border) return POINT{r.left, r.top};
    RECT shadow{};
    SkinnedDialogs().shadowSize(Dlg, shadow);
    const int sysBorder = SysBorderWidth(dlgWnd, border, false);
    const int dx = ExBorderWidthOf(border) + shadow.left - sysBorder;
    const int dy = shadow.top + ExTitleHeightOf(border) - SkinnedDialogs().captionHeight(Dlg, false) - sysBorder;
    return POINT{r.left - dx, r.top - dy};
}

void AnimShowForm(TsSkinProvider* Provider, WORD Time, BYTE Alpha, TacAnimType Mode) {
    if (!Provider) return;
    if (!Provider->FCommonData || !Provider->Form) return GiveUpFormShow(Provider, nullptr, Alpha);
    const AnimationScope animating;
    TCustomForm* form = Provider->Form;
    TacBorderForm* border = Provider->BorderForm.get();
    AnimationWindow window;
    if (border) {
        window = BorderAnimationWindow(border);
        if (!window.form) return GiveUpFormShow(Provider, border, Alpha);
    } else {
        Provider->PaintFrameCache();
        window = NewAnimationWindow(Application, WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW);
    }
    TBitmap* cache = Provider->FCommonData->FCacheBmp.get();
    if (!cache || cache->Empty()) return GiveUpFormShow(Provider, border, Alpha);
    std::unique_ptr<TBitmap> image = CreateBmp32(cache->Width(), cache->Height());
    PaintControlTree(image.get(), form, 0, 0, Provider);
    if (!border) FillAlphaRect(image.get(), RECT{0, 0, image->Width(), image->Height()}, 255);

    const HWND formWnd = form->Handle();
    const POINT place = ShowFormPlace(Provider);
    const HWND insertAfter = InsertAfterFor(formWnd, window);
    const int steps = AnimStepCount(Time);
    ShowAndStep(window, insertAfter, place, image.get(), steps, Alpha, TacShowSteps::FormIncrement(Alpha, steps), Mode);
    ShowWhole(window, place, image.get(), Alpha);
    RevealForm(Provider, form, window.Handle(), Alpha);
    const SIZE size{image->Width(), image->Height()};
    image.reset();
    StepAside(window, formWnd, border, size);
    if (Provider->FOnAfterAnimation) Provider->FOnAfterAnimation(aeShowing);
}

void AnimShowDialog(TacDialogWnd* Dlg, int Time, BYTE Alpha, TacAnimType Mode) {
    if (!Dlg || !DialogSkinData(Dlg) || !DialogHandle(Dlg)) return;
    const AnimationScope animating;
    const HWND dlgWnd = DialogHandle(Dlg);
    SkinnedDialogs().paintAll(Dlg);
    TacBorderForm* border = DialogBorderForm(Dlg).get();
    AnimationWindow window;
    if (border) {
        window = BorderAnimationWindow(border);
        if (!window.form) return;
    } else {
        window = NewAnimationWindow(Application, WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW);
    }
    TBitmap* cache = DialogSkinData(Dlg)->FCacheBmp.get();
    if (!cache || cache->Empty()) {
        // The border window gets back the region the animation took.
        if (border) GiveBackRegion(border);
        return;
    }
    std::unique_ptr<TBitmap> image = CopyBmp32(cache);
    PaintDialogToBitmap(Dlg, image.get(), false);

    const POINT place = ShowDialogPlace(Dlg);
    const HWND insertAfter = InsertAfterFor(dlgWnd, window);
    const int steps = AnimStepCount(Time);
    ShowAndStep(window, insertAfter, place, image.get(), steps, Alpha, TacShowSteps::DialogIncrement(Alpha, steps),
                Mode);
    SetWindowRgn(window.Handle(), nullptr, FALSE);
    ShowWhole(window, place, image.get(), Alpha);
    PutBehindAndRedrawOn(dlgWnd, window.Handle());
    AnimationInProgress = false;
    if (border) border->ExBorderShowing = true;
    RedrawWindow(dlgWnd, nullptr, nullptr, kRedrawFlags);
    if (border) {
        border->UpdateExBordersPos(true, Alpha);
        border->ExBorderShowing = false;
    }
    const SIZE size{image->Width(), image->Height()};
    image.reset();
    StepAside(window, dlgWnd, border, size);
}

void AnimSkinChange(TCustomForm* Form, WORD Time, BYTE Alpha, TacAnimType Mode) {
    const AnimationScope animating;
    if (!Form) return;
    TsSkinProvider* sp = ProviderOf(Form);
    const int steps = AnimStepCount(Time);
    if (LayeredWindowsAvailable() && dynamic_cast<TForm*>(Form))
        LayeredSkinChange(Form, sp, steps, Alpha, Mode);
    else
        FallbackSkinChange(Form, sp, steps);
}
