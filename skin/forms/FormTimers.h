// The timers that animate skinned windows: the fade of a caption button
// (TacSBAnimation: the button's hot or pressed image in a small layered
// window over the button whose alpha changes), translucent moving
// (TacMoveTimer) and the minimize and restore animation toward the taskbar
// (TacMinTimer); beside them the step arithmetic they follow, as pure
// functions, and the bounded wait for an animation that runs from timer
// ticks on the waiting thread.
#pragma once

#include <windows.h>

#include <memory>
#include <vector>

#include "imaging/ThreadedTimer.h"
#include "imaging/acntUtils.h"
#include "toolkit/core/Component.h"
#include "toolkit/core/Timer.h"
#include "toolkit/graphics/Bitmap.h"
#include "toolkit/windows/Forms.h"

// The system's own minimize and restore animation is off while the scope
// lives, and put back after it.
class SystemAnimationOff {
public:
    SystemAnimationOff() : was_(MinimizeAnimationEnabled()) {
        if (was_) SetMinimizeAnimation(false);
    }
    ~SystemAnimationOff() {
        if (was_) SetMinimizeAnimation(true);
    }
    SystemAnimationOff(const SystemAnimationOff&) = delete;
    SystemAnimationOff& operator=(const SystemAnimationOff&) = delete;

private:
    bool was_;
};

class TsSkinProvider;
class TacBorderForm;
class TsCommonData;
class TacDialogWnd;
struct TsCaptionButton;

// ---- Step arithmetic ----

// The alpha step of a caption-button fade: 255 div MaxIterations, 0 when
// that is not positive.
int FadeStep(int MaxIterations);
// The per-tick alpha change of translucent moving toward BlendValue over
// Time milliseconds: (255 - BlendValue) / (Time / 12) rounded to the nearest
// integer with halves to even; 255 - BlendValue for a time below 13 ms.
int MoveBlendStep(int BlendValue, int Time);
// The alpha after one tick of translucent moving: Current lowered by Step
// while above Target, never below it.
int NextMoveBlendValue(int Current, int Target, int Step);
// The steps of a minimize animation: Time div Interval, at least 1.
int MinimizeStepCount(int Time, int Interval);

// Taskbar edges (TacMinTimer::TBPosition).
constexpr unsigned kTaskbarLeft = 1;
constexpr unsigned kTaskbarTop = 2;
constexpr unsigned kTaskbarRight = 4;
constexpr unsigned kTaskbarBottom = 8;
// The edge of the screen a taskbar with that window rectangle sits on.
unsigned TaskbarEdgeOf(const RECT& Taskbar);
// Where a minimize animation ends when no taskbar button is known: on the
// taskbar's inner edge, under (or beside) the form's centre (XFrom, YFrom).
POINT TaskbarEndPoint(unsigned Edge, const RECT& Taskbar, int XFrom, int YFrom);
// The screen rectangle of the application's taskbar button. The shell's
// button list is not read across processes: the answer is always empty,
// so the animation ends at the taskbar edge.
RECT GetTaskbarButtonRect();
// The window of class "Shell_TrayWnd"; null without one.
HWND TaskbarWindow();

// Waits while AnimationInProgress is set, serving the thread's messages and
// synchronised calls (the animation steps run from timer ticks on this
// thread), for at most Time milliseconds plus a margin. True when the
// animation ended.
bool WaitForAnimationEnd(DWORD Time);

// ---- Caption-button fade ----

class TacSBAnimation : public TTimer {
public:
    // A disabled timer: level and state 0, no image or window, fading out.
    explicit TacSBAnimation(TComponent* AOwner);
    // Stops, frees the window and image and clears PBtnData->Timer.
    ~TacSBAnimation() override;

    // The owner's border window, or null.
    TacBorderForm* BorderForm = nullptr;
    TsCommonData* SkinData = nullptr;
    HWND FormHandle = nullptr;
    // The animated button (its Timer points back here).
    TsCaptionButton* PBtnData = nullptr;
    int CurrentLevel = 0;
    // Target state: 0 normal, 1 hot, 2 pressed; -1 after a finished fade-out.
    int CurrentState = 0;
    bool Up = false;
    // Steps of a fade; -1 once a fade-in completed.
    int MaxIterations = 0;
    // The layered window that shows the image; owned.
    TOwnedComponent<TForm> AForm;
    std::unique_ptr<TBitmap> ABmp;

    // The provider that owns the animation; null for a dialog's.
    TsSkinProvider* Provider() const;

    void StartAnimation(int NewState, bool ToUp);
    void ChangeState(int NewState, bool ToUp);
    int Step() const { return FadeStep(MaxIterations); }
    // The glow margin of the button.
    int Offset();
    // The screen rectangle the image window covers.
    RECT GetFormBounds();
    void MakeForm();
    void MakeImg();
    void UpdateForm(BYTE Blend);
    void OnAnimTimer(TObject* Sender);
    void CheckMouseLeave();

private:
    // The glow mask of the button's image; -1 none.
    int GlowMaskIndex();
    bool GlowUsed();
};

// AnimateCaptionButton, which starts these, is declared in CaptionButtons.h.

// ---- Translucent moving ----

class TacMoveTimer : public TacThreadedTimer {
public:
    // A disabled timer whose ticks go to TimeHandler.
    explicit TacMoveTimer(TComponent* AOwner);

    BYTE BlendValue = 255;
    BYTE CurrentBlendValue = 255;
    BYTE BlendStep = 0;
    TsSkinProvider* SP = nullptr;
    TacBorderForm* BorderForm = nullptr;
    HWND FormHandle = nullptr;

    void TimeHandler() override;
};

// ---- Minimize and restore ----

class TacMinTimer : public TacThreadedTimer {
public:
    // No window or bitmap, not minimized; ticks go nowhere.
    explicit TacMinTimer(TComponent* AOwner);
    // CreateOwned: the owner is the provider; ticks go to TimeHandler
    // (ChangeEvent), InitData runs and SavedImage is made.
    TacMinTimer(TsSkinProvider* AOwner, bool ChangeEvent);
    ~TacMinTimer() override;

    RECT RectFrom{};
    RECT RectTo{};
    double CurLeft = 0, CurTop = 0, CurRight = 0, CurBottom = 0;
    double DeltaX = 0, DeltaY = 0;
    int XFrom = 0, XTo = 0, YFrom = 0, YTo = 0;
    double DeltaW = 0, DeltaH = 0;
    BYTE AlphaOrigin = 255, AlphaFrom = 255, AlphaTo = 0, CurrentAlpha = 0;
    double BlendStep = 0;
    // The border window's form, or the cover window (owned then: CoverWindow).
    TForm* AnimForm = nullptr;
    unsigned TBPosition = 0;
    TsSkinProvider* sp = nullptr;
    TacBorderForm* BorderForm = nullptr;
    HWND FormHandle = nullptr;
    std::unique_ptr<TBitmap> SavedImage;
    std::unique_ptr<TBitmap> AlphaBmp;
    bool Minimized = false;
    int StepCount = 1;
    bool AlphaFormWasCreated = false;

    RECT GetRectTo();
    void UpdateDstRect();
    // The work area changed: the target is measured again and the current
    // rectangle put on it.
    void Retarget();
    void InitData();
    void TimeHandler() override;

    // The cover window made when there is no border window.
    TOwnedComponent<TForm> CoverWindow;

private:
    bool initialised_ = false;
    // Draws SavedImage at the current rectangle into AlphaBmp and shows it.
    void ShowFrame();
    void FinishRestore();
    void FinishMinimize();
};
