/*
 * Turns a picture by a growing angle on each timer tick. TimerStep always rotates the stored
 * original, never the last turned result, by FAngle times the step count through RotateBitmap, and
 * shows it. After the angle passes 180 degrees, it goes back to the unturned picture. Init sets
 * the original, and SetAngle and SetRotateTime keep the timer interval at the full-turn time
 * divided by the steps per turn.
 */
#include "ui/widgets/MyImgUpdate.h"

#include <cmath>
#include <cstdint>
#include <exception>
#include <numbers>

#include "imaging/PngImage.h"

void RotateBitmap(TBitmap* S, TBitmap* R, double angle, int cx, int cy) {
    const int w = S->Width(), h = S->Height();
    TBitmap source;
    source.Assign(S);
    // A 24-bit copy makes the three-bytes-per-pixel reads valid whatever S's format is.
    source.SetPixelFormat(pf24bit);
    R->SetPixelFormat(pf24bit);
    R->SetSize(w, h);
    // The negative angle maps each output pixel back to a source pixel, so every output pixel gets
    // a value and no gaps appear.
    const double t = -angle * std::numbers::pi / 180;
    const double c = std::cos(t), s = std::sin(t);
    for (int y = 0; y < h; ++y) {
        auto* out = static_cast<uint8_t*>(R->ScanLine(y));
        // Offsets are in half pixels from the centre: with w 4 and cx 2, x 1 and x 2 give gx -1
        // and 1, which are symmetric about the line between them.
        const int gy = 2 * y - 2 * cy + 1;
        for (int x = 0; x < w; ++x) {
            const int gx = 2 * x - 2 * cx + 1;
            // nearbyint rounds halves to the even neighbour.
            const int u = (static_cast<int>(std::nearbyint(c * gx - s * gy)) - 1) / 2;
            const int v = (static_cast<int>(std::nearbyint(s * gx + c * gy)) - 1) / 2;
            const int sx = cx + u, sy = cy + v;
            uint8_t* px = out + 3 * x;
            if (sx < 0 || sy < 0 || sx >= w || sy >= h) {
                px[0] = px[1] = px[2] = 255;
                continue;
            }
            const auto* in = static_cast<const uint8_t*>(source.ScanLine(sy)) + 3 * sx;
            px[0] = in[0];
            px[1] = in[1];
            px[2] = in[2];
        }
    }
}

TMyImgUpdate::TMyImgUpdate(TComponent* owner)
    : TImage(owner), FBmOrig(std::make_unique<TBitmap>()), FBmBuf(std::make_unique<TBitmap>()) {
    FBmOrig->SetPixelFormat(pf24bit);
    FBmBuf->SetPixelFormat(pf24bit);
    FTimer = new TTimer(this);
    FTimer->SetEnabled(false);
    FTimer->SetInterval(250);
    FTimer->SetOnTimer(TNotifyEvent::Of<&TMyImgUpdate::TimerStep>(this));
}

TMyImgUpdate::~TMyImgUpdate() = default;

void TMyImgUpdate::Init(TPngImage* png) {
    FBmOrig->SetPixelFormat(pf24bit);
    FBmOrig->SetSize(png->Width(), png->Height());
    TCanvas* canvas = FBmOrig->Canvas();
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(clWhite);
    canvas->FillRect({0, 0, png->Width(), png->Height()});
    png->Draw(canvas, {0, 0, png->Width(), png->Height()});
    // Releases the canvas's device context once drawing is done.
    FBmOrig->FreeContext();
    Picture()->Bitmap()->Assign(FBmOrig.get());
}

void TMyImgUpdate::Init(TBitmap* bitmap) {
    FBmOrig->Assign(bitmap);
    FBmOrig->SetPixelFormat(pf24bit);
}

void TMyImgUpdate::SetAngle(int v) {
    // 360 div v must stay a whole number of steps above 0.
    if (v < 1 || v > 360) return;
    FAngle = v;
    // 3000 ms and 30 degrees give 12 steps and 250 ms, the constructor's interval; integer
    // division makes 7 degrees 51 steps of 58 ms.
    FTimer->SetInterval(static_cast<UINT>(FRotateTime / (360 / v)));
}

void TMyImgUpdate::SetRotateTime(int v) {
    if (v <= 0) return;
    FRotateTime = v;
    FTimer->SetInterval(static_cast<UINT>(v / (360 / FAngle)));
}

void TMyImgUpdate::TimerStep(TObject*) {
    try {
        FBmBuf->Assign(FBmOrig.get());
        ++FTact;
        // With 30 degrees, steps 1 to 6 turn 30 to 180 degrees; step 7 would be 210, so the count
        // resets and the original is shown.
        if (FAngle * FTact > 180) FTact = 0;
        if (FTact == 0)
            Picture()->Bitmap()->Assign(FBmOrig.get());
        else {
            RotateBitmap(FBmOrig.get(), FBmBuf.get(), FAngle * FTact, FBmOrig->Width() / 2, FBmOrig->Height() / 2);
            Picture()->Bitmap()->Assign(FBmBuf.get());
        }
        Repaint();
    } catch (const std::exception&) {
        // The last picture stays; a turning that failed once is not retried.
        FTimer->SetEnabled(false);
    }
}
