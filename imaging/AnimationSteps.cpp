/*
 * Init sets the alpha, its change per step and, for atAero, the start rectangle with its move per
 * step. Each DoNext then moves the alpha and asks FrameStep what the frame bitmap should do,
 * GoToNext moves the rectangle, and PaintAnimFrame carries out the action on the bitmaps.
 */
#include "imaging/AnimationSteps.h"

#include <algorithm>
#include <cmath>

#include "toolkit/graphics/Bitmap.h"

int RoundHalfEven(double value) { return static_cast<int>(std::nearbyint(value)); }

BYTE TacAnimSteps::BlendAlpha() const { return static_cast<BYTE>(std::clamp(RoundHalfEven(Trans), 0, 255)); }

RECT TacAnimSteps::FrameRect() const {
    const int x = RoundHalfEven(l), y = RoundHalfEven(t);
    // Sizes are rounded from r - l and b - t, not from r and b: l 0.5 and r 3.5 give x 0 and width
    // 3, where Round(r) would give a width of 4.
    return {x, y, x + RoundHalfEven(r - l), y + RoundHalfEven(b - t)};
}

void TacAnimSteps::GoToNext() {
    if (AnimType != atAero) return;
    l -= dx;
    t -= dy;
    r += dx;
    b += dy;
}

TacFrameAction TacAnimSteps::FrameStep() {
    // When showing, l falls from width / 8 to about 0 over the steps, so a step past the end
    // copies the whole image; when hiding, l only grows.
    if (AnimType == atAero) return l >= 0 && t >= 0 ? faStretch : faCopy;
    if (l != 0) return faNone;
    l = 1;
    return faCopy;
}

void TacHideSteps::Init(int startAlpha, int stepCount, TacAnimType type, int width, int height) {
    AnimType = type;
    Trans = startAlpha;
    // 255 over 20 steps gives 12.75 a step; with 0 steps the whole start alpha goes in one step.
    p = stepCount > 0 ? static_cast<double>(startAlpha) / stepCount : startAlpha;
    dx = dy = l = t = r = b = 0;
    if (type == atAero && stepCount > 0) {
        // dx is negative, so GoToNext's l -= dx moves l inwards: width 800 over 20 steps gives -5,
        // and l reaches 100 after the last step.
        dx = -static_cast<double>(width) / (stepCount * 8.0);
        dy = -static_cast<double>(height) / (stepCount * 8.0);
        r = width;
        b = height;
    }
}

TacFrameAction TacHideSteps::DoNext() {
    Trans = std::max(0.0, Trans - p);
    return FrameStep();
}

double TacShowSteps::FormIncrement(BYTE alpha, int stepCount) {
    return stepCount > 0 ? static_cast<double>(alpha) / stepCount : alpha;
}

double TacShowSteps::DialogIncrement(BYTE alpha, int stepCount) {
    // 255 over 20 steps gives about 12.14 a step, so 255 is reached only at the 21st step; a
    // negative count acts as 0.
    return static_cast<double>(alpha) / (std::max(stepCount, 0) + 1);
}

void TacShowSteps::Init(BYTE finalAlpha, double increment, int stepCount, TacAnimType type, int width, int height) {
    AnimType = type;
    FinalAlpha = finalAlpha;
    Trans = 0;
    p = increment;
    dx = dy = l = t = r = b = 0;
    if (type == atAero && stepCount > 0) {
        dx = static_cast<double>(width) / (stepCount * 8.0);
        dy = static_cast<double>(height) / (stepCount * 8.0);
        l = width / 8.0;
        t = height / 8.0;
        r = width - width / 8.0;
        b = height - height / 8.0;
    }
}

TacFrameAction TacShowSteps::DoNext() {
    Trans = std::min<double>(FinalAlpha, Trans + p);
    return FrameStep();
}

// Integer division: 20 steps give 12 a step, so the weight is 3 after 21 steps and 0 (clamped)
// after 22; 0 steps give 255, which ends in one step.
TacBlendWeights::TacBlendWeights(int stepCount) : step_(stepCount > 0 ? 255 / stepCount : 255) {}

void TacBlendWeights::Next() { weight_ = std::max(0, weight_ - step_); }

void PaintAnimFrame(TacFrameAction action, const RECT& rect, TBitmap* src, TBitmap* dst, bool clearFirst) {
    if (action == faNone || !src || !dst) return;
    HDC dstDC = dst->Canvas()->Handle();
    HDC srcDC = src->Canvas()->Handle();
    if (action == faCopy) {
        BitBlt(dstDC, 0, 0, src->Width(), src->Height(), srcDC, 0, 0, SRCCOPY);
        return;
    }
    if (clearFirst) PatBlt(dstDC, 0, 0, dst->Width(), dst->Height(), BLACKNESS);
    const int oldMode = SetStretchBltMode(dstDC, COLORONCOLOR);
    StretchBlt(dstDC, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, srcDC, 0, 0, src->Width(),
               src->Height(), SRCCOPY);
    SetStretchBltMode(dstDC, oldMode);
}
