// A picture that a timer turns step by step by a fixed angle, half a turn
// and back to the start.
#pragma once

#include <memory>

#include "toolkit/core/Timer.h"
#include "toolkit/windows/ExtCtrls.h"

class TPngImage;

// R := S turned by angle degrees about (cx, cy), S's size at 24 bits; what
// falls outside S is white. Integer steps on doubled offsets, so a picture of
// even size turns about the middle between its pixels.
void RotateBitmap(TBitmap* S, TBitmap* R, double angle, int cx, int cy);

class TMyImgUpdate : public TImage {
public:
    explicit TMyImgUpdate(TComponent* owner);
    ~TMyImgUpdate() override;

    // The PNG composed on white is the unturned picture, shown at once.
    void Init(TPngImage* png);
    // The bitmap is the unturned picture; nothing is shown yet.
    void Init(TBitmap* bitmap);

    int TimerInterval() const { return static_cast<int>(FTimer->Interval()); }
    void SetTimerInterval(int v) { FTimer->SetInterval(static_cast<UINT>(v)); }
    int Angle() const { return FAngle; }
    // 1 ... 360 degrees a step; anything else is ignored.
    void SetAngle(int v);
    int RotateTime() const { return FRotateTime; }
    // Milliseconds a full turn; 0 or less is ignored.
    void SetRotateTime(int v);
    int Tact() const { return FTact; }
    TBitmap* Original() const { return FBmOrig.get(); }

    // One step of the turning (the timer's handler).
    void TimerStep(TObject* sender);

    TTimer* FTimer = nullptr;  // owned as a component; enabled to turn

private:
    int FAngle = 30;
    int FRotateTime = 3000;
    std::unique_ptr<TBitmap> FBmOrig;
    std::unique_ptr<TBitmap> FBmBuf;
    int FTact = 0;
};
