/*
 * Draws the protection tile: a frame whose full-size image gets the whole tile composed offscreen,
 * with a link label laid over it. Init loads three pictures from resources onto white, sets the
 * fade state and makes the timers, then draws; DrawImage does nothing until those pictures exist.
 * DrawImage paints from the guard state and the current language, and places and colors the link.
 * StartFade and FadeStep move the document picture's strength between kFadeFloor and 100 on a
 * timer that is re-armed after each redrawn step. FInLabel, set by the link's hover handlers,
 * keeps DrawImage from overwriting the hover color.
 */
#include "ui/main/uFrGuardBlock.h"

#include <cmath>

#include "toolkit/core/Timer.h"
#include "toolkit/graphics/Bitmap.h"
#include "toolkit/windows/ExtCtrls.h"
#include "toolkit/windows/Label.h"
#include "ui/app/GlobalParams.h"
#include "ui/app/uLang.h"
#include "ui/widgets/uGrafUtils.h"

namespace {

constexpr TColor kLinkHotOnColor = RGB(255, 39, 39);
constexpr TColor kOffTextColor = RGB(255, 93, 93);
constexpr TColor kStatusColor = RGB(52, 52, 52);

// Leaves the canvas font at this height and color, so callers set name and style before it.
void TextAt(TCanvas* canvas, int x, int y, int height, TColor color, const std::wstring& text) {
    canvas->Font()->SetHeight(-height);
    canvas->Font()->SetColor(color);
    SetFontClearType(canvas->Font());
    canvas->TextOut(x, y, text);
}

// Writes the text so that it ends at right. The sizes are made for the
// tile's own fonts: a wider font writes a line that would not fit left of
// right a little smaller (down to two thirds) instead of cutting it.
void TextEndingAt(TCanvas* canvas, int right, int y, int height, TColor color, const std::wstring& text) {
    canvas->Font()->SetHeight(-height);
    SetFontClearType(canvas->Font());
    int width = canvas->TextWidth(text);
    // For example height 20 gives a smallest of 13: the height drops one at a time while the text
    // is at least as wide as right, and stops at 13 even if it still does not fit.
    for (const int smallest = height * 2 / 3; width >= right && height > smallest;) {
        canvas->Font()->SetHeight(-(--height));
        width = canvas->TextWidth(text);
    }
    // A line still too wide at the smallest height starts left of zero and is cut there.
    TextAt(canvas, right - width, y, height, color, text);
}

}  // namespace

TFrGuardBlock::TFrGuardBlock(TComponent* owner) : TFrame(owner) {
    SetName(L"FrGuardBlock1");
    SetBounds(0, 0, kWidth, kHeight);
    SetDoubleBuffered(true);
    // The frame fills itself with white instead of showing its parent through.
    ControlStyle().Exclude(csParentBackground);
    SetColor(clWhite);
    SetParentColor(false);

    ImgFon = new TImage(this);
    ImgFon->SetName(L"ImgFon");
    ImgFon->SetParent(this);
    ImgFon->SetAlign(alClient);

    LbGuardLink = new TLabel(this);
    LbGuardLink->SetName(L"LbGuardLink");
    LbGuardLink->SetParent(this);
    LbGuardLink->SetBounds(217, 97, 30, 16);
    // IDC_HAND is a resource number held in a pointer; the casts take the number back.
    LbGuardLink->SetCursor(static_cast<int>(reinterpret_cast<ULONG_PTR>(IDC_HAND)));
    LbGuardLink->SetTransparent(true);
    LbGuardLink->SetParentFont(false);
    LbGuardLink->Font()->SetName(L"Roboto Condensed");
    LbGuardLink->Font()->SetHeight(-12);
    LbGuardLink->Font()->SetStyle(fsUnderline);
    LbGuardLink->Font()->SetColor(GrafGrayColor);
    LbGuardLink->SetCaption(GuardTileOffButton[1]);
    LbGuardLink->OnMouseEnter = TNotifyEvent::Of<&TFrGuardBlock::LbGuardLinkMouseEnter>(this);
    LbGuardLink->OnMouseLeave = TNotifyEvent::Of<&TFrGuardBlock::LbGuardLinkMouseLeave>(this);
}

TFrGuardBlock::~TFrGuardBlock() = default;

// Init can run again: the pictures are loaded anew and the fade restarts, but each timer is made
// only once.
void TFrGuardBlock::Init() {
    FInLabel = false;
    TBitmap* fon = ImgFon->Picture()->Bitmap();
    fon->SetSize(ImgFon->Width(), ImgFon->Height());
    fon->Canvas()->Brush()->SetColor(clWhite);
    fon->Canvas()->FillRect({0, 0, fon->Width(), fon->Height()});

    // The pictures are composed on the tile's white, so their soft edges
    // need no blending when the tile is painted.
    BMSquare = std::make_unique<TBitmap>();
    PngResToBitmap(L"guardsquare", BMSquare.get(), clWhite);
    BMStamp = std::make_unique<TBitmap>();
    PngResToBitmap(L"guardstamp", BMStamp.get(), clWhite);
    BMDoc = std::make_unique<TBitmap>();
    PngResToBitmap(L"guarddoc", BMDoc.get(), clWhite);

    // 100 draws the document picture as it is; each fade step moves 10.
    FFadeValue = 100;
    FFadeStep = 10;
    FFadeUp = true;
    if (!FTimerDoc) {
        FTimerDoc = new TTimer(this);
        FTimerDoc->SetEnabled(false);
        FTimerDoc->SetInterval(kFadeIntervalMs);
        FTimerDoc->SetOnTimer(TNotifyEvent::Of<&TFrGuardBlock::FadeStep>(this));
    }
    if (!FTimerCheckEvent) {
        FTimerCheckEvent = new TTimer(this);
        FTimerCheckEvent->SetEnabled(false);
        FTimerCheckEvent->SetInterval(50);
        FTimerCheckEvent->SetOnTimer(TNotifyEvent::Of<&TFrGuardBlock::CheckEventTimer>(this));
    }
    DrawImage(false);
}

void TFrGuardBlock::DrawImage(bool) {
    if (!BMSquare || !BMStamp || !BMDoc) return;
    const bool on = Globalparams.GuardState;
    const int lang = CurrentLanguage;
    const int W = ImgFon->Width();
    const int S = BMSquare->Width();

    TBitmap work;
    work.SetPixelFormat(pf24bit);
    work.SetSize(W, ImgFon->Height());
    TCanvas* canvas = work.Canvas();
    canvas->Brush()->SetColor(clWhite);
    canvas->FillRect({0, 0, W, work.Height()});
    SetFontClearType(canvas->Font());

    // For example FFadeValue 60 gives trunc(0.6 × 255) = 153, so the picture is blended toward
    // white by 255 − 153 = 102.
    if (FFadeValue == 100) {
        canvas->Draw(W - BMDoc->Width() - 2, 13, BMDoc.get());
    } else {
        TBitmap faded;
        faded.Assign(BMDoc.get());
        BlendBitmapColor(&faded, 255 - static_cast<int>(std::trunc(FFadeValue / 100.0 * 255)), clWhite);
        canvas->Draw(W - faded.Width() - 2, 13, &faded);
    }
    canvas->Draw(W - S - 30, 9, BMSquare.get());
    if (on) {
        TBitmap stamp;
        stamp.Assign(BMStamp.get());
        stamp.SetTransparentColor(clWhite);
        stamp.SetTransparent(true);
        canvas->Draw(W - stamp.Width() - 20, 5, &stamp);
    }

    // The link sits left of the square's lower edge, ending 41 pixels from
    // the right whatever its caption's length.
    if (!FInLabel) LbGuardLink->Font()->SetColor(on ? GrafGrayColor : GrafGreenColor);
    LbGuardLink->SetCaption(on ? GuardTileOffButton[lang] : GuardTileOnButton[lang]);
    LbGuardLink->SetTop(97);
    // The left is set after the caption, so it uses the new width: with W 300 and a width of 30
    // the link starts at 229.
    LbGuardLink->SetLeft(W - LbGuardLink->Width() - 41);
    SetFontClearType(LbGuardLink->Font());
    canvas->Font()->SetName(LbGuardLink->Font()->Name());
    canvas->Font()->SetStyle(0);
    canvas->Brush()->SetStyle(bsClear);

    if (on) {
        TextAt(canvas, W - S - 20, 13, 55, GrafGreenColor, GuardTileFull[0][lang]);
        TextAt(canvas, W - S - 11, 72, 20, GrafGreenColor, GuardTileFull[1][lang]);
    } else {
        TextAt(canvas, W - S - 18, 36, 20, kOffTextColor, GuardTileDisabled[0][lang]);
        TextAt(canvas, W - S - 18, 58, 20, kOffTextColor, GuardTileDisabled[1][lang]);
    }

    // "PROTECTION STATUS:" and the state, on or off alike.
    const auto& status = on ? GuardTileOn : GuardTileOff;
    TextEndingAt(canvas, W - S - 48, 23, 20, kStatusColor, status[0][lang]);
    TextEndingAt(canvas, W - S - 48, 42, 25, kStatusColor, status[1][lang]);
    TextEndingAt(canvas, W - S - 48, 68, 21, kStatusColor, status[2][lang]);

    // The finished picture replaces the image's bitmap in one draw, so the tile never shows half
    // drawn.
    ImgFon->Picture()->Bitmap()->Canvas()->Draw(0, 0, &work);
    ImgFon->Invalidate();
}

void TFrGuardBlock::StartFade(bool AFadeUp) {
    // A running fade in the same direction is left alone; a reversal only flips the direction and
    // goes on from the current value.
    if (FTimerDoc && FTimerDoc->Enabled() && AFadeUp == FFadeUp) return;
    FFadeUp = AFadeUp;
    if (FTimerDoc) FTimerDoc->SetEnabled(true);
}

void TFrGuardBlock::FadeStep(TObject*) {
    // The timer is stopped first and re-armed only after a redraw, so reaching a bound leaves it
    // off.
    FTimerDoc->SetEnabled(false);
    if (FFadeUp) {
        // Fading up lowers the value: 100, 90, 80 and so on until it would pass kFadeFloor, where
        // it is clamped and the fade ends without a further redraw.
        FFadeValue -= FFadeStep;
        if (FFadeValue < kFadeFloor) {
            FFadeValue = kFadeFloor;
            return;
        }
    } else {
        FFadeValue += FFadeStep;
        if (FFadeValue > 100) {
            FFadeValue = 100;
            return;
        }
    }
    DrawImage(true);
    FTimerDoc->SetEnabled(true);
}

void TFrGuardBlock::LbGuardLinkMouseEnter(TObject*) {
    FInLabel = true;
    // Hover colors: red while protection is on, gray while it is off; leaving restores gray or
    // green.
    LbGuardLink->Font()->SetColor(Globalparams.GuardState ? kLinkHotOnColor : GrafGrayColor);
}

void TFrGuardBlock::LbGuardLinkMouseLeave(TObject*) {
    FInLabel = false;
    LbGuardLink->Font()->SetColor(Globalparams.GuardState ? GrafGrayColor : GrafGreenColor);
}
