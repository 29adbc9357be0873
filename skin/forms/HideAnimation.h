// The hide animation: the image of a closing skinned form or dialog fades
// out (atAero: also shrinks towards its centre) in a layered window while
// the real window is already gone, stepped every 12 ms by the application's
// one hide timer.
#pragma once

#include <windows.h>

#include <memory>

#include "imaging/AnimationSteps.h"
#include "imaging/ThreadedTimer.h"
#include "toolkit/core/Component.h"
#include "toolkit/graphics/Bitmap.h"
#include "toolkit/windows/Forms.h"

class TsSkinProvider;
class TacDialogWnd;

// The step state (Trans, p, dx, dy, l, t, r, b) comes from TacHideSteps.
class TacHideTimer : public TacThreadedTimer, public TacHideSteps {
public:
    explicit TacHideTimer(TComponent* AOwner);
    ~TacHideTimer() override;

    // Owners of the animation (not used by the timer itself).
    TacDialogWnd* Dlg = nullptr;
    TsSkinProvider* sp = nullptr;
    // The screen context of the update in progress.
    HDC DC = nullptr;
    // The layered window that shows the image; owned, empty once freed.
    TOwnedComponent<TForm> Form;
    SIZE FBmpSize{};
    POINT FBmpTopLeft{};
    BLENDFUNCTION FBlend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    int StartBlendValue = 255;
    int i = 0;
    int StepCount = 0;
    int DelayValue = kAnimStepMs;
    // The window's image and the frame shown; owned, empty once freed.
    std::unique_ptr<TBitmap> SrcBmp;
    std::unique_ptr<TBitmap> DstBmp;

    void Anim_Init();
    void Anim_DoNext();
    void Anim_GoToNext();
    void OnTimerProc(TObject* Sender);
    // Frees the window and both images (each once).
    void FreeAnimation();
    // Puts DstBmp on Form with FBlend (screen context, no move).
    void UpdateFormImage(TBitmap* Bmp);
};

// The application's hide timer, made on first use with the application as
// owner; null before.
extern TacHideTimer* HideTimer;

// Runs the hide animation of Bmp in the layered window Form, Time ms long,
// from StartAlpha; takes both. Below one step both are freed at once.
void StartHideAnimation(TOwnedComponent<TForm> Form, std::unique_ptr<TBitmap> Bmp, int Time, BYTE StartAlpha,
                        TacAnimType Mode);
// Take the image of a closing skinned form or dialog and hide it with the
// manager's FormHide or DialogHide settings.
void AnimHideForm(TsSkinProvider* Provider);
void AnimHideDialog(TacDialogWnd* Dlg);

// Unit start-up list entry: the end stops a hide still running and frees
// its window and images (the timer itself stays the application's).
void FinalizeHideAnimation();
