// The protection tile of the overview page: a picture that shows whether
// protection is on, with a link that switches it. While the mouse is over
// the tile its document picture fades to half strength and back.
#pragma once

#include <memory>

#include "toolkit/windows/Forms.h"

class TBitmap;
class TImage;
class TLabel;
class TTimer;

class TFrGuardBlock : public TFrame {
public:
    static constexpr int kWidth = 288;
    static constexpr int kHeight = 130;
    static constexpr int kFadeIntervalMs = 200;
    static constexpr int kFadeFloor = 50;

    explicit TFrGuardBlock(TComponent* owner);
    ~TFrGuardBlock() override;

    void Init();
    // Paints the tile for the current protection state and fade value; the
    // argument is kept for the callers and has no effect.
    void DrawImage(bool AFadeDoc = false);
    // Fades towards half strength (True) or back to full (False); a fade
    // already running that way goes on undisturbed.
    void StartFade(bool AFadeUp);
    // One step of the fade (the timer's handler).
    void FadeStep(TObject* Sender);
    void LbGuardLinkMouseEnter(TObject* Sender);
    void LbGuardLinkMouseLeave(TObject* Sender);

    TImage* ImgFon = nullptr;
    TLabel* LbGuardLink = nullptr;
    TTimer* FTimerDoc = nullptr;
    TTimer* FTimerCheckEvent = nullptr;
    std::unique_ptr<TBitmap> BMSquare;
    std::unique_ptr<TBitmap> BMStamp;
    std::unique_ptr<TBitmap> BMDoc;
    bool FFadeUp = true;
    int FFadeValue = 100;
    int FFadeStep = 10;
    bool FInLabel = false;

private:
    void CheckEventTimer(TObject*) {}
};
