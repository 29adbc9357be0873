// The step arithmetic of the window animations, apart from any window or
// timer: the constant alpha of each frame, the rectangle an atAero image
// takes in it, and the weights of the skin change without layered windows.
// The hide timer and the show loops drive these objects one step at a time.
#pragma once

#include <windows.h>

#include "imaging/AnimationTypes.h"

class TBitmap;

// One animation step is 12 ms; an animation of T ms has T div 12 steps.
constexpr int kAnimStepMs = 12;
inline int AnimStepCount(int timeMs) { return timeMs > 0 ? timeMs / kAnimStepMs : 0; }

// Round as the animations round: half to even (229.5 gives 230, 178.5 178).
int RoundHalfEven(double value);

// What a step does with the frame bitmap.
enum TacFrameAction {
    faNone,     // the frame keeps what it holds
    faCopy,     // the image is copied whole into the frame
    faStretch,  // the image is stretched into FrameRect of the frame
};

// The state both families share: the current alpha as a real and its
// change per step, and the atAero image rectangle l, t, r, b with its
// change per step dx, dy (all 0 for atFading, where l marks that the image
// was copied once).
class TacAnimSteps {
public:
    TacAnimType AnimType = atFading;
    double Trans = 0;  // the current alpha
    double p = 0;      // the alpha change per step (a positive amount)
    double dx = 0, dy = 0;
    double l = 0, t = 0, r = 0, b = 0;

    // The constant alpha handed to the layered window: Round(Trans).
    BYTE BlendAlpha() const;
    // Where a stretched image goes: (Round(l), Round(t)), sized
    // (Round(r - l), Round(b - t)), as a rectangle of the frame.
    RECT FrameRect() const;
    // The rectangle moves by one step: l -= dx, t -= dy, r += dx, b += dy
    // (atAero only; nothing for atFading).
    void GoToNext();

protected:
    // The frame part of a step: atFading copies on the first call only (l
    // becomes 1); atAero stretches while l and t are not negative, else
    // copies whole.
    TacFrameAction FrameStep();
};

// The hide animation: the alpha falls from the start value by
// start / steps per step (never below 0); atAero shrinks the image from
// its whole size by one eighth of it on each side over the steps.
class TacHideSteps : public TacAnimSteps {
public:
    void Init(int startAlpha, int stepCount, TacAnimType type, int width, int height);
    // The alpha and frame of the next frame.
    TacFrameAction DoNext();
};

// The show animations and the layered skin change: the alpha rises from 0
// by the increment up to the final alpha; atAero grows the image from
// three quarters of its size, centred, to its whole size at the last step.
class TacShowSteps : public TacAnimSteps {
public:
    // The increments of the three animations.
    static double FormIncrement(BYTE alpha, int stepCount);
    static double DialogIncrement(BYTE alpha, int stepCount);
    static double SkinChangeIncrement(BYTE alpha, int stepCount) { return FormIncrement(alpha, stepCount); }

    void Init(BYTE finalAlpha, double increment, int stepCount, TacAnimType type, int width, int height);
    TacFrameAction DoNext();

    BYTE FinalAlpha = 255;
};

// The skin change without layered windows: the old snapshot's weight
// starts at 255 and falls by 255 div N each step, never below 0.
class TacBlendWeights {
public:
    explicit TacBlendWeights(int stepCount);
    int Weight() const { return weight_; }
    void Next();

private:
    int weight_ = 255;
    int step_ = 0;
};

// Carries out a step's frame action: copies Src into Dst, or (with
// ClearFirst, as the hide does) clears Dst to 0 and stretches Src into
// Rect of it with COLORONCOLOR. Both are 32-bit bitmaps.
void PaintAnimFrame(TacFrameAction action, const RECT& rect, TBitmap* src, TBitmap* dst, bool clearFirst);
