// The caption-button fade, translucent moving and the minimize and restore
// animation: their step arithmetic and their ticks.
#include "skin/forms/FormTimers.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "imaging/AlphaComposition.h"
#include "imaging/ColorAdjustment.h"
#include "imaging/WindowAnimation.h"
#include "imaging/acntUtils.h"
#include "imaging/records/DesktopComposition.h"
#include "skin/data/sCommonData.h"
#include "skin/data/sSkinManager.h"
#include "skin/data/sStyleSimply.h"
#include "skin/forms/CaptionButtons.h"
#include "skin/forms/SkinnedDialogs.h"
#include "skin/forms/sSkinProvider.h"
#include "skin/painting/LayeredImages.h"
#include "toolkit/core/Application.h"
#include "toolkit/core/Threads.h"
#include "toolkit/graphics/GdiScopes.h"
#include "toolkit/graphics/LayeredWindows.h"

// ---- Step arithmetic --------------------------------------------------------------

int FadeStep(int MaxIterations) {
    // 255 shared evenly over the iterations, rounded down: 10 gives 25, 300 gives 0, and zero or
    // negative iterations give 0.
    const int step = MaxIterations > 0 ? 255 / MaxIterations : 0;
    return step > 0 ? step : 0;
}

// Example: 10 iterations give 25, 50, ..., 225 and then 255, ten values; 0 gives {0, 255} and 1
// gives {255, 255}.
std::vector<int> FadeInAlphas(int MaxIterations) {
    std::vector<int> alphas;
    const int step = FadeStep(MaxIterations);
    // StartAnimation shows level 1; the ticks go on up to MaxIterations - 1.
    for (int level = 1; level < MaxIterations || level == 1; ++level) alphas.push_back(std::min(255, step * level));
    alphas.push_back(255);
    return alphas;
}

int MoveBlendStep(int BlendValue, int Time) {
    // The distance from opaque down to BlendValue, spread over Time/12 ticks and covered in one
    // step under 13 ms: BlendValue 150 and Time 96 give 105 / 8 = 13.125, so 13.
    const int range = 255 - BlendValue;
    if (Time < 13) return range;
    return static_cast<int>(std::nearbyint(range / (Time / 12.0)));
}

int NextMoveBlendValue(int Current, int Target, int Step) {
    // Steps down toward Target, never past it, and leaves a value at or under Target alone: 255
    // toward 150 by 13 gives 242, and 155 gives 150.
    if (Current <= Target) return Current;
    return Current - Step < Target ? Target : Current - Step;
}

int MinimizeStepCount(int Time, int Interval) {
    // At least one step: 300 ms at 15 ms gives 20, while 10 ms or a zero interval gives 1.
    const int steps = Interval > 0 ? Time / Interval : 0;
    return steps < 1 ? 1 : steps;
}

unsigned TaskbarEdgeOf(const RECT& Taskbar) {
    // A non-zero top means the bottom edge when left lies in -4..0, else the right; top 0 with a
    // non-zero left means right; at the origin a wider bar is the top, a taller one the left.
    // {0,1040,1920,1080} is bottom, {0,0,1920,40} top.
    if (Taskbar.top != 0) return Taskbar.left >= -4 && Taskbar.left <= 0 ? kTaskbarBottom : kTaskbarRight;
    if (Taskbar.left != 0) return kTaskbarRight;
    return Taskbar.right - Taskbar.left > Taskbar.bottom - Taskbar.top ? kTaskbarTop : kTaskbarLeft;
}

POINT TaskbarEndPoint(unsigned Edge, const RECT& Taskbar, int XFrom, int YFrom) {
    // The end point lies on the taskbar's inner edge and keeps the start's other coordinate.
    switch (Edge) {
        case kTaskbarLeft: return POINT{Taskbar.right, YFrom};
        case kTaskbarRight: return POINT{Taskbar.left, YFrom};
        case kTaskbarTop: return POINT{XFrom, Taskbar.bottom};
        default: return POINT{XFrom, Taskbar.top};
    }
}

RECT GetTaskbarButtonRect() { return RECT{}; }

HWND TaskbarWindow() { return FindWindowW(L"Shell_TrayWnd", nullptr); }

bool WaitForAnimationEnd(DWORD Time) {
    // The steps run from ticks handed to this thread: serve them, and give
    // up once the animation's own time and a margin have passed.
    constexpr DWORD kMargin = 500;
    // A 300 ms animation is waited for at most 800 ms; false means that time ran out while it was
    // still running.
    const DWORD limit = Time + kMargin;
    const ULONGLONG start = GetTickCount64();
    while (AnimationInProgress) {
        const ULONGLONG spent = GetTickCount64() - start;
        if (spent >= limit) return false;
        // Each round sleeps at most 15 ms or until input arrives, then runs queued synchronize
        // calls and dispatches messages, stopping as soon as the animation ends.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(std::min<ULONGLONG>(limit - spent, 15)),
                                  QS_ALLINPUT);
        CheckSynchronize();
        MSG msg;
        while (AnimationInProgress && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                // Left for the application's own loop.
                PostQuitMessage(static_cast<int>(msg.wParam));
                return !AnimationInProgress;
            }
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    return true;
}

// ---- TacSBAnimation ---------------------------------------------------------------

namespace {

TsSkinManager* ManagerOfData(TsCommonData* SkinData) { return SkinData ? SkinData->SkinManager() : nullptr; }

bool HitCodeGlows(UINT HitCode) { return HitCode == HTMINBUTTON || HitCode == HTMAXBUTTON || HitCode == HTCLOSE; }

// The window whose origin the button rectangles count from.
HWND OriginWindow(TacBorderForm* BorderForm, HWND FormHandle) {
    // The border window's own window wins when it has a handle; otherwise the form's handle, which
    // may be null.
    if (BorderForm && BorderForm->AForm && BorderForm->AForm->HandleAllocated()) return BorderForm->AForm->Handle();
    return FormHandle;
}

}  // namespace

TacSBAnimation::TacSBAnimation(TComponent* AOwner) : TTimer(AOwner) {
    SetEnabled(false);
    SetOnTimer(TNotifyEvent::Of<&TacSBAnimation::OnAnimTimer>(this));
}

TacSBAnimation::~TacSBAnimation() {
    SetEnabled(false);
    AForm.reset();
    ABmp.reset();
    // Clears the button's back pointer only while it still names this timer.
    if (PBtnData && PBtnData->Timer == this) PBtnData->Timer = nullptr;
}

TsSkinProvider* TacSBAnimation::Provider() const { return dynamic_cast<TsSkinProvider*>(Owner()); }

void TacSBAnimation::StartAnimation(int NewState, bool ToUp) {
    // The same state changes nothing. A non-zero state fades in from level 1 (alpha Step()) and
    // leaves level 2 for the first tick, state 2 first dropping window and image so both are made
    // anew; state 0 fades down from one level below the current.
    if (NewState == CurrentState) return;
    CurrentState = NewState;
    if (NewState != 0) {
        if (NewState == 2) {
            AForm.reset();
            ABmp.reset();
        }
        CurrentLevel = 1;
        Up = ToUp;
        UpdateForm(static_cast<BYTE>(std::min(Step(), 255)));
        ++CurrentLevel;
    } else {
        Up = false;
        --CurrentLevel;
        UpdateForm(static_cast<BYTE>(std::min(Step(), 255)));
    }
    // With one iteration or fewer only this single frame is shown and no tick runs.
    if (MaxIterations > 1) SetEnabled(true);
}

void TacSBAnimation::ChangeState(int, bool ToUp) {
    Up = ToUp;
    SetEnabled(true);
}

bool TacSBAnimation::GlowUsed() {
    TsSkinManager* manager = ManagerOfData(SkinData);
    // Glow only in state 1 of the minimize, maximize or close button, and only when the manager
    // allows glowing.
    return manager && manager->AllowGlowing() && CurrentState == 1 && PBtnData && HitCodeGlows(PBtnData->HitCode);
}

int TacSBAnimation::Offset() {
    // The glow margin for the button's kind from the skin data; 0 without glow.
    if (!GlowUsed()) return 0;
    const TsSkinData& skin = *ManagerOfData(SkinData)->SkinData;
    switch (PBtnData->HitCode) {
        case HTMINBUTTON: return skin.BIMinGlowMargin;
        case HTMAXBUTTON: return skin.BIMaxGlowMargin;
        default: return skin.BICloseGlowMargin;
    }
}

int TacSBAnimation::GlowMaskIndex() {
    TsSkinManager* manager = ManagerOfData(SkinData);
    if (!manager || !PBtnData || !manager->IsValidImgIndex(PBtnData->ImageIndex)) return -1;
    // Looked up in GLOBALINFO as the button mask's PropertyName followed by GLOW0; -1 without a
    // manager, button or valid mask.
    const std::wstring name = manager->ma[static_cast<size_t>(PBtnData->ImageIndex)].PropertyName + L"GLOW0";
    return manager->GetMaskIndex(L"GLOBALINFO", name);
}

RECT TacSBAnimation::GetFormBounds() {
    // The button rect moved by the origin window's screen position and, with glow, pushed out by
    // the margin to the glow mask's size: owner at (100,50), button {300,5,330,25}, margin 6 and a
    // 42 by 32 glow give {394,49,436,81}.
    RECT owner{};
    GetWindowRect(OriginWindow(BorderForm, FormHandle), &owner);
    const RECT button = PBtnData ? PBtnData->Rect : RECT{};
    RECT r{owner.left + button.left, owner.top + button.top, 0, 0};
    const int offset = Offset();
    const int glow = offset > 0 ? GlowMaskIndex() : -1;
    TsSkinManager* manager = ManagerOfData(SkinData);
    if (glow >= 0 && manager->IsValidImgIndex(glow)) {
        const RECT& g = manager->ma[static_cast<size_t>(glow)].R;
        r.left -= offset;
        r.top -= offset;
        r.right = r.left + (g.right - g.left);
        r.bottom = r.top + (g.bottom - g.top);
    } else {
        r.right = r.left + (button.right - button.left);
        r.bottom = r.top + (button.bottom - button.top);
    }
    return r;
}

void TacSBAnimation::MakeForm() {
    // Made once: borderless, never activated, a tool window the mouse passes through, and topmost
    // when the provider's form stays on top.
    if (AForm) return;
    AForm.reset(TCustomForm::New<TForm>(nullptr));
    AForm->SetTag(kAuxWindowTag);
    AForm->SetBorderStyle(bsNone);
    DWORD add = WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW | WS_EX_TRANSPARENT;
    TsSkinProvider* provider = Provider();
    if (provider && provider->Form && provider->Form->FormStyle() == fsStayOnTop) add |= WS_EX_TOPMOST;
    ChangeWindowExStyle(AForm->Handle(), add);
}

void TacSBAnimation::MakeImg() {
    if (CurrentState == 0 && ABmp) return;
    TsSkinManager* manager = ManagerOfData(SkinData);
    if (!PBtnData) return;
    const RECT bounds = GetFormBounds();
    const int glow = GlowUsed() ? GlowMaskIndex() : -1;
    const bool useGlow =
        glow >= 0 && manager && manager->IsValidImgIndex(glow) && manager->ma[static_cast<size_t>(glow)].Bmp != nullptr;

    int mask = PBtnData->ImageIndex;
    TsSkinProvider* provider = Provider();
    // A minimize button on a minimized form draws the BICONNORM mask instead of its own.
    if (PBtnData->HitCode == HTMINBUTTON && provider && provider->FormMinimized() && manager)
        mask = manager->GetMaskIndex(L"GLOBALINFO", L"BICONNORM");
    const bool maskValid = manager && manager->IsValidImgIndex(mask);

    // Sized once from the bounds, at least 1 by 1, and reused while it exists.
    if (!ABmp) ABmp = CreateBmp32(std::max(1L, bounds.right - bounds.left), std::max(1L, bounds.bottom - bounds.top));
    const RECT whole{0, 0, ABmp->Width(), ABmp->Height()};
    // Glow copies the glow mask's bitmap as it is; otherwise the bitmap is cleared to zero colour
    // and alpha and the button mask painted in the button's state.
    if (useGlow) {
        TBitmap* source = manager->ma[static_cast<size_t>(glow)].Bmp;
        BitBlt(ABmp->Canvas()->Handle(), 0, 0, source->Width(), source->Height(), source->Canvas()->Handle(), 0, 0,
               SRCCOPY);
    } else {
        FillRect32(ABmp.get(), whole, 0);
        FillAlphaRect(ABmp.get(), whole, 0);
        if (maskValid) {
            const TsMaskData& data = manager->ma[static_cast<size_t>(mask)];
            PaintMaskGlyph(ABmp.get(), POINT{0, 0}, PBtnData->State, 1, data, MakeCacheInfo(ABmp.get()));
        }
        // Only without a border window and for mask type 0 or no mask are pixels of exactly
        // 0x00FF00FF given alpha 0xFF.
        if (!BorderForm && (!maskValid || manager->ma[static_cast<size_t>(mask)].MaskType == 0)) {
            for (int y = 0; y < ABmp->Height(); ++y) {
                auto* row = static_cast<uint32_t*>(ABmp->ScanLine(y));
                for (int x = 0; x < ABmp->Width(); ++x)
                    if (row[x] == 0x00FF00FF) row[x] = 0xFFFF00FF;
            }
        }
    }

    // A user title button's glyph, centred on the button.
    if (provider && PBtnData->HitCode >= static_cast<UINT>(kHTUserButton)) {
        const int index = static_cast<int>(PBtnData->HitCode) - kHTUserButton;
        TsTitleButtons* buttons = provider->TitleButtons();
        // A hit code past the title buttons finds no glyph and draws nothing.
        TBitmap* glyph = buttons && index < buttons->Count() ? buttons->Items(index)->Glyph() : nullptr;
        if (glyph && !glyph->Empty()) {
            // State 2 shifts the glyph one pixel right and down; 32-bit glyphs blend by their
            // alpha, others are copied with their bottom-left pixel passed as the colour.
            const int pressed = PBtnData->State == 2 ? 1 : 0;
            const int x = (ABmp->Width() - glyph->Width()) / 2 + pressed;
            const int y = (ABmp->Height() - glyph->Height()) / 2 + pressed;
            if (glyph->PixelFormat() == pf32bit) {
                DrawAlphaImage(RECT{x, y, x + glyph->Width(), y + glyph->Height()},
                               RECT{0, 0, glyph->Width(), glyph->Height()}, ABmp.get(), glyph,
                               MakeCacheInfo(ABmp.get()), false);
            } else {
                CopyOpaquePixels(ABmp.get(), glyph, x, y, glyph->Canvas()->Pixel(0, glyph->Height() - 1));
            }
        }
    }
}

void TacSBAnimation::UpdateForm(BYTE Blend) {
    // Window and image are made on first use; nothing is shown if either is missing.
    if (!AForm) MakeForm();
    if (!ABmp) MakeImg();
    if (!AForm || !ABmp) return;
    RECT bounds = GetFormBounds();
    const int w = ABmp->Width(), h = ABmp->Height();
    // If the bounds no longer match the image width, the image is centred in them: bounds 42 wide
    // and an image 30 wide move it right by 6.
    if (w != bounds.right - bounds.left) {
        bounds.left += ((bounds.right - bounds.left) - w) / 2;
        bounds.top += ((bounds.bottom - bounds.top) - h) / 2;
    }
    const HWND wnd = AForm->Handle();
    const HWND owner = OriginWindow(BorderForm, FormHandle);
    // Topmost beside a topmost origin window; otherwise inserted below the window above the
    // origin, which leaves it directly over the origin window.
    HWND after = HWND_TOP;
    if (owner && (GetWindowLongW(owner, GWL_EXSTYLE) & WS_EX_TOPMOST))
        after = HWND_TOPMOST;
    else if (HWND above = owner ? GetWindow(owner, GW_HWNDPREV) : nullptr; above && above != wnd)
        after = above;
    SetWindowPos(wnd, after, bounds.left, bounds.top, w, h, SWP_NOACTIVATE | SWP_NOOWNERZORDER);
    ChangeWindowExStyle(wnd, WS_EX_NOACTIVATE | WS_EX_LAYERED | WS_EX_TRANSPARENT);
    // Blend is the constant alpha, applied over the image's per-pixel alpha; without
    // UpdateLayeredWindow the window is only shown.
    if (auto update = LayeredWindowEntries().UpdateLayeredWindow) {
        BLENDFUNCTION blend{AC_SRC_OVER, 0, Blend, AC_SRC_ALPHA};
        POINT pos{bounds.left, bounds.top}, source{0, 0};
        SIZE size{w, h};
        WindowDc screen;
        update(wnd, screen.get(), &pos, &size, ABmp->Canvas()->Handle(), &source, 0, &blend, ULW_ALPHA);
    }
    ShowWindow(wnd, SW_SHOWNOACTIVATE);
}

void TacSBAnimation::OnAnimTimer(TObject*) {
    // Each tick shows Step() times the level and counts up: with Step() 25 and 10 iterations the
    // ticks show 50 to 225 after StartAnimation's 25. At the top 255 is shown once, MaxIterations
    // set to -1 to mark that, and later ticks only watch for the cursor leaving.
    if (Up) {
        if (CurrentLevel < MaxIterations) {
            UpdateForm(static_cast<BYTE>(std::min(255, Step() * CurrentLevel)));
            ++CurrentLevel;
            return;
        }
        CheckMouseLeave();
        if (MaxIterations != -1) {
            MaxIterations = -1;
            UpdateForm(255);
        }
        return;
    }
    // Fading out counts the level down to 0; then the state becomes -1, the ticks stop and window
    // and image are freed.
    if (CurrentLevel > 0) {
        UpdateForm(static_cast<BYTE>(std::clamp(Step() * CurrentLevel, 0, 255)));
        --CurrentLevel;
        return;
    }
    CurrentState = -1;
    SetEnabled(false);
    AForm.reset();
    ABmp.reset();
}

void TacSBAnimation::CheckMouseLeave() {
    if (!PBtnData) return;
    // The cursor is taken in origin-window coordinates, as the button rect is; outside it the
    // ticks stop and the form gets WM_MOUSELEAVE.
    RECT origin{};
    GetWindowRect(OriginWindow(BorderForm, FormHandle), &origin);
    POINT p{};
    GetCursorPos(&p);
    p.x -= origin.left;
    p.y -= origin.top;
    if (PtInRect(&PBtnData->Rect, p)) return;
    SetEnabled(false);
    if (FormHandle) SendMessageW(FormHandle, WM_MOUSELEAVE, 0, 0);
}

bool AnimateCaptionButton(TsCaptionButton& Button, int NewState, int Iterations, TacDialogWnd* DialogWnd,
                          TsSkinProvider* Provider, bool Up) {
    // A running timer is reused: the state changes only on the way up, and state 2 restarts at the
    // top level with window and image rebuilt at once.
    if (TacSBAnimation* timer = Button.Timer) {
        if (Up) timer->CurrentState = NewState;
        timer->MaxIterations = Iterations;
        timer->Up = Up;
        timer->SetEnabled(true);
        if (NewState == 2) {
            timer->CurrentLevel = Iterations;
            timer->ABmp.reset();
            timer->AForm.reset();
            timer->MakeForm();
            timer->MakeImg();
        }
        return true;
    }
    TacSBAnimation* timer = nullptr;
    // Without a provider, or a dialog while Application exists, no timer is made and false is
    // returned.
    if (Provider) {
        // Owned (and freed) by the provider.
        timer = new TacSBAnimation(Provider);
        timer->BorderForm = Provider->BorderForm.get();
        timer->FormHandle = Provider->FormWnd();
        timer->SkinData = Provider->FCommonData;
    } else if (DialogWnd && Application) {
        // Owned by the application; the dialog hook frees it first.
        timer = new TacSBAnimation(Application);
        timer->BorderForm = DialogBorderForm(DialogWnd).get();
        timer->FormHandle = DialogHandle(DialogWnd);
        timer->SkinData = DialogSkinData(DialogWnd);
    } else {
        return false;
    }
    Button.Timer = timer;
    timer->PBtnData = &Button;
    timer->MaxIterations = Iterations;
    timer->SetInterval(12);
    timer->StartAnimation(NewState, true);
    return true;
}

namespace {

void FreeAnimation(TsCaptionButton& Button) {
    if (TacSBAnimation* timer = Button.Timer) timer->Free();  // clears Button.Timer
    Button.Timer = nullptr;
}

}  // namespace

void TsSkinProvider::FreeButtonAnimations() {
    for (TsCaptionButton* button : {&ButtonMin, &ButtonMax, &ButtonClose, &ButtonHelp}) FreeAnimation(*button);
    if (FTitleButtons)
        for (int i = 0; i < FTitleButtons->Count(); ++i) FreeAnimation(FTitleButtons->Items(i)->BtnData);
}

// A new glyph drops the animation, so an image with the old glyph is not shown again.
void TsTitleButton::GlyphChanged(TObject*) { FreeAnimation(BtnData); }

// ---- TacMoveTimer -----------------------------------------------------------------

TacMoveTimer::TacMoveTimer(TComponent* AOwner) : TacThreadedTimer(AOwner, true) {}

void TacMoveTimer::TimeHandler() {
    // Nothing while disabled. The alpha is applied before it is stepped, so the first tick shows
    // the starting value.
    if (!Enabled()) return;
    // A border window with a handle gets its cached bitmap at this alpha; otherwise the form is
    // made layered if needed and given the alpha as a whole.
    if (BorderForm && BorderForm->AForm && BorderForm->AForm->HandleAllocated()) {
        TBitmap* cache = BorderForm->SkinData ? BorderForm->SkinData->FCacheBmp.get() : nullptr;
        if (cache) ApplyLayeredBitmap(BorderForm->AForm->Handle(), cache, CurrentBlendValue, nullptr);
    } else if (FormHandle) {
        if (!(GetWindowLongW(FormHandle, GWL_EXSTYLE) & WS_EX_LAYERED)) ChangeWindowExStyle(FormHandle, WS_EX_LAYERED);
        if (auto attributes = LayeredWindowEntries().SetLayeredWindowAttributes)
            attributes(FormHandle, 0, CurrentBlendValue, LWA_ALPHA);
    }
    CurrentBlendValue = static_cast<BYTE>(NextMoveBlendValue(CurrentBlendValue, BlendValue, BlendStep));
}

// ---- TacMinTimer ------------------------------------------------------------------

namespace {

constexpr DWORD kMinimizeInterval = 15;

bool HasWindow(TForm* Form) { return Form && Form->HandleAllocated(); }

RECT BoundsOf(TacBorderForm* BorderForm, HWND FormHandle) {
    RECT r{};
    if (BorderForm && HasWindow(BorderForm->AForm.get()))
        GetWindowRect(BorderForm->AForm->Handle(), &r);
    else
        GetWindowRect(FormHandle, &r);
    return r;
}

}  // namespace

TacMinTimer::TacMinTimer(TComponent* AOwner) : TacThreadedTimer(AOwner, false) {}

TacMinTimer::TacMinTimer(TsSkinProvider* AOwner, bool ChangeEvent) : TacThreadedTimer(AOwner, ChangeEvent) {
    sp = AOwner;
    InitData();
    if (!SavedImage) SavedImage = std::make_unique<TBitmap>();
}

TacMinTimer::~TacMinTimer() {
    SetEnabled(false);
    SetAnimForm(nullptr);
    // The cover window goes with the timer; a border window stays its owner's.
    CoverWindow.reset();
}

// The free notification lets Notification clear AnimForm when that window is destroyed first.
void TacMinTimer::SetAnimForm(TForm* Form) {
    if (AnimForm == Form) return;
    if (AnimForm) AnimForm->RemoveFreeNotification(this);
    AnimForm = Form;
    if (AnimForm) AnimForm->FreeNotification(this);
}

void TacMinTimer::ForgetBorderForm(TacBorderForm* Border) {
    // Only the border window this timer uses is forgotten, and AnimForm with it when that is its
    // window.
    if (!Border || BorderForm != Border) return;
    if (Border->AForm && AnimForm == Border->AForm.get()) SetAnimForm(nullptr);
    BorderForm = nullptr;
}

void TacMinTimer::Notification(TComponent* AComponent, TOperation Operation) {
    if (Operation == opRemove && AComponent && AComponent == AnimForm) AnimForm = nullptr;
    TacThreadedTimer::Notification(AComponent, Operation);
}

void ForgetBorderWindow(TComponent* FormTimer, TacBorderForm* Border) {
    // Either kind of timer drops its pointer to Border; other components are left alone.
    if (auto* minimizing = dynamic_cast<TacMinTimer*>(FormTimer)) minimizing->ForgetBorderForm(Border);
    if (auto* moving = dynamic_cast<TacMoveTimer*>(FormTimer); moving && moving->BorderForm == Border)
        moving->BorderForm = nullptr;
}

RECT TacMinTimer::GetRectTo() {
    const HWND taskbar = TaskbarWindow();
    if (!taskbar) return RECT{};
    if (!IsDwmCompositionOn()) {
        const RECT button = GetTaskbarButtonRect();
        if (!IsRectEmpty(&button)) return button;
    }
    RECT bar{};
    GetWindowRect(taskbar, &bar);
    // The target is a zero-sized rectangle on the taskbar's inner edge, in line with the window's
    // centre; with no taskbar it is empty at the origin.
    TBPosition = TaskbarEdgeOf(bar);
    const POINT end = TaskbarEndPoint(TBPosition, bar, XFrom, YFrom);
    return RECT{end.x, end.y, end.x, end.y};
}

void TacMinTimer::UpdateDstRect() {
    RectTo = GetRectTo();
    // The centre moves by DeltaX and DeltaY per step and each side by DeltaW or DeltaH, half the
    // size change: 800 by 600 centred at (500,400) toward (500,1040) in 20 steps gives DeltaY 32,
    // DeltaW 20, DeltaH 15.
    XTo = (RectTo.left + RectTo.right) / 2;
    YTo = (RectTo.top + RectTo.bottom) / 2;
    DeltaX = static_cast<double>(XTo - XFrom) / StepCount;
    DeltaY = static_cast<double>(YTo - YFrom) / StepCount;
    DeltaW = static_cast<double>((RectFrom.right - RectFrom.left) - (RectTo.right - RectTo.left)) / (2.0 * StepCount);
    DeltaH = static_cast<double>((RectFrom.bottom - RectFrom.top) - (RectTo.bottom - RectTo.top)) / (2.0 * StepCount);
    AlphaTo = 0;
}

void TacMinTimer::Retarget() {
    UpdateDstRect();
    CurLeft = RectTo.left;
    CurTop = RectTo.top;
    CurRight = RectTo.right;
    CurBottom = RectTo.bottom;
}

void TacMinTimer::InitData() {
    SetInterval(kMinimizeInterval);
    if (!sp) return;
    BorderForm = sp->BorderForm.get();
    AlphaFrom = sp->Form && sp->Form->AlphaBlend() ? sp->Form->AlphaBlendValue() : 255;
    TsSkinManager* manager = sp->FCommonData ? sp->FCommonData->SkinManager() : nullptr;
    const int time = manager && manager->AnimEffects() ? manager->AnimEffects()->Minimizing()->Time() : 0;
    StepCount = MinimizeStepCount(time, kMinimizeInterval);
    AlphaOrigin = AlphaFrom;
    // The handle and current alpha are taken only on the first call, so later calls go on from
    // where an animation stopped.
    if (!initialised_) {
        initialised_ = true;
        FormHandle = sp->FormWnd();
        CurrentAlpha = AlphaFrom;
    }
    // Fully faded and minimized, a restore grows out of the target; at full alpha the start
    // rectangle is read from the window again; in between the current rectangle is kept, so a
    // reversed animation goes on from its place.
    if (CurrentAlpha == 0 && Minimized) {
        CurLeft = RectTo.left;
        CurTop = RectTo.top;
        CurRight = RectTo.right;
        CurBottom = RectTo.bottom;
    } else if (CurrentAlpha >= AlphaFrom) {
        RectFrom = BoundsOf(BorderForm, FormHandle);
        XFrom = (RectFrom.left + RectFrom.right) / 2;
        YFrom = (RectFrom.top + RectFrom.bottom) / 2;
        UpdateDstRect();
        CurLeft = RectFrom.left;
        CurTop = RectFrom.top;
        CurRight = RectFrom.right;
        CurBottom = RectFrom.bottom;
    }
    // The alpha is covered in StepCount - 1 ticks: 255 over 19 gives 13.42.
    BlendStep = static_cast<double>(AlphaFrom - AlphaTo) / (StepCount < 2 ? 1 : StepCount - 1);

    // The bitmap keeps the start rectangle's size, at least 1 by 1; ShowFrame scales the image
    // inside it.
    const int width = std::max(1L, RectFrom.right - RectFrom.left);
    const int height = std::max(1L, RectFrom.bottom - RectFrom.top);
    if (!AlphaBmp)
        AlphaBmp = CreateBmp32(width, height);
    else
        AlphaBmp->SetSize(width, height);

    // The border window carries the animation when it has a window; otherwise a new cover window
    // over the form does, with its region removed.
    if (BorderForm && HasWindow(BorderForm->AForm.get())) {
        SetAnimForm(BorderForm->AForm.get());
    } else if (FormHandle) {
        SetAnimForm(nullptr);
        CoverWindow.reset();
        CoverWindow = MakeCoverForm(FormHandle);
        SetWindowRgn(CoverWindow->Handle(), nullptr, FALSE);
        SetAnimForm(CoverWindow.get());
    }
}

void TacMinTimer::ShowFrame() {
    // Each frame starts fully transparent; the saved image is stretched to the current size and
    // centred, and GDI is flushed before the layered update reads the bits.
    const RECT whole{0, 0, AlphaBmp->Width(), AlphaBmp->Height()};
    FillRect32(AlphaBmp.get(), whole, 0);
    FillAlphaRect(AlphaBmp.get(), whole, 0);
    const int w = std::max(0, static_cast<int>(std::lround(CurRight - CurLeft)));
    const int h = std::max(0, static_cast<int>(std::lround(CurBottom - CurTop)));
    if (SavedImage && !SavedImage->Empty() && w > 0 && h > 0) {
        const HDC dst = AlphaBmp->Canvas()->Handle();
        SetStretchBltMode(dst, COLORONCOLOR);
        StretchBlt(dst, (AlphaBmp->Width() - w) / 2, (AlphaBmp->Height() - h) / 2, w, h, SavedImage->Canvas()->Handle(),
                   0, 0, SavedImage->Width(), SavedImage->Height(), SRCCOPY);
        GdiFlush();
    }
    const POINT pos{static_cast<LONG>(std::lround((CurLeft + CurRight) / 2 - AlphaBmp->Width() / 2.0)),
                    static_cast<LONG>(std::lround((CurTop + CurBottom) / 2 - AlphaBmp->Height() / 2.0))};
    const HWND wnd = AnimForm->Handle();
    ApplyLayeredBitmap(wnd, AlphaBmp.get(), CurrentAlpha, &pos);
    // Placed just below the taskbar, or at the top when there is none.
    const HWND taskbar = TaskbarWindow();
    SetWindowPos(wnd, taskbar ? taskbar : HWND_TOP, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOREDRAW | SWP_NOOWNERZORDER);
}

void TacMinTimer::FinishRestore() {
    SetEnabled(false);
    // Without its window (it went with the border window meanwhile) the
    // form is only given back.
    const HWND anim = HasWindow(AnimForm) ? AnimForm->Handle() : nullptr;
    const POINT origin{RectFrom.left, RectFrom.top};
    // The saved image is shown at the start place and original alpha before the form appears with
    // the system animation off.
    if (anim && SavedImage && !SavedImage->Empty()) ApplyLayeredBitmap(anim, SavedImage.get(), AlphaOrigin, &origin);
    {
        SystemAnimationOff off;
        if (FormHandle) ShowWindow(FormHandle, IsZoomed(FormHandle) ? SW_SHOWMAXIMIZED : SW_SHOWNOACTIVATE);
    }
    // The animation window stays above the form while the form repaints synchronously below it,
    // and only afterwards moves behind it or goes back.
    if (anim) SetWindowPos(anim, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
    if (FormHandle) {
        // A blending form keeps its layered style at its own alpha; any other loses WS_EX_LAYERED.
        if (sp && sp->Form && sp->Form->AlphaBlend()) {
            if (auto attributes = LayeredWindowEntries().SetLayeredWindowAttributes)
                attributes(FormHandle, 0, sp->Form->AlphaBlendValue(), LWA_ALPHA);
        } else {
            ChangeWindowExStyle(FormHandle, 0, WS_EX_LAYERED);
        }
    }
    if (sp) {
        sp->fAnimating = false;
        sp->FormState &= ~kfsRestoring;
    }
    if (BorderForm) BorderForm->ExBorderShowing = false;
    if (FormHandle) {
        SetWindowRgn(FormHandle, nullptr, FALSE);
        RedrawWindow(FormHandle, nullptr, nullptr,
                     RDW_FRAME | RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    }
    Minimized = false;
    // A border window is put back at full alpha and kept; otherwise the animation window goes
    // below the form and the cover window is freed.
    if (BorderForm && BorderForm->AForm && AnimForm == BorderForm->AForm.get()) {
        BorderForm->UpdateExBordersPos(true, 255);
        SetAnimForm(nullptr);
    } else {
        if (FormHandle && anim)
            SetWindowPos(anim, FormHandle, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
        SetAnimForm(nullptr);
        CoverWindow.reset();
    }
    if (FormHandle) SetFocus(FormHandle);
    if (Application && Application->OnRestore) Application->OnRestore(Application);
}

void TacMinTimer::FinishMinimize() {
    SetEnabled(false);
    if (sp) {
        SetHotButton(sp, 0);
        sp->FormState &= ~kfsMinimizing;
        sp->fAnimating = false;
    }
    if (FormHandle) ChangeWindowExStyle(FormHandle, 0, WS_EX_LAYERED);
    // The border window's own window is freed, AnimForm released first when it is that window, and
    // the main form activated; otherwise the animation window is only hidden and kept.
    if (BorderForm) {
        if (BorderForm->AForm && AnimForm == BorderForm->AForm.get()) SetAnimForm(nullptr);
        BorderForm->AForm.reset();
        if (Application) {
            if (auto* main = dynamic_cast<TCustomForm*>(Application->MainForm()); main && main->HandleAllocated())
                SetActiveWindow(main->Handle());
        }
        BorderForm->ExBorderShowing = false;
    } else if (AnimForm && AnimForm->HandleAllocated()) {
        ShowWindow(AnimForm->Handle(), SW_HIDE);
    }
    Minimized = true;
}

void TacMinTimer::TimeHandler() {
    // Re-entry is ignored; Leave clears InHandler on every return.
    if (InHandler) return;
    InHandler = true;
    struct Leave {
        bool& flag;
        ~Leave() { flag = false; }
    } leave{InHandler};

    // The provider's flags decide the direction, so a minimize turned into a restore, or back,
    // goes on from the current rectangle and alpha.
    if (sp) {
        if (Minimized && (sp->FormState & kfsMinimizing))
            Minimized = false;
        else if (!Minimized && (sp->FormState & kfsRestoring))
            Minimized = true;
    }
    if (!HasWindow(AnimForm) || !AlphaBmp) {
        // An animation whose window went meanwhile (its border window made
        // anew) still ends as it would have: a restore gives the form back,
        // a minimize leaves it minimized and no longer hidden by alpha 0.
        if (Minimized && sp && (sp->FormState & kfsRestoring))
            FinishRestore();
        else if (!Minimized && sp && (sp->FormState & kfsMinimizing))
            FinishMinimize();
        else
            SetEnabled(false);
        return;
    }
    if (BorderForm) BorderForm->ExBorderShowing = true;
    if (Minimized) {
        // Restoring runs the minimize deltas backward; alpha from 0 by 13.42 rounds to 13, 26,
        // ..., 247 and reaches 255 at the 20th tick, which finishes the restore.
        CurLeft -= DeltaX + DeltaW;
        CurRight += DeltaW - DeltaX;
        CurTop -= DeltaY + DeltaH;
        CurBottom += DeltaH - DeltaY;
        CurrentAlpha = static_cast<BYTE>(std::min(255L, std::lround(CurrentAlpha + BlendStep)));
        if (CurrentAlpha < AlphaFrom)
            ShowFrame();
        else
            FinishRestore();
        return;
    }
    // Minimizing moves the centre toward the target and shrinks each side; alpha 255 by 13.42
    // rounds to 242, 229, ..., 8 and reaches 0 at the 20th tick, which finishes the minimize.
    CurLeft += DeltaX + DeltaW;
    CurRight += DeltaX - DeltaW;
    CurTop += DeltaY + DeltaH;
    CurBottom += DeltaY - DeltaH;
    CurrentAlpha = static_cast<BYTE>(std::max(0L, std::lround(CurrentAlpha - BlendStep)));
    if (CurrentAlpha != 0)
        ShowFrame();
    else
        FinishMinimize();
}
