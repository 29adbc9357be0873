/*
 * Tests the FcGrafx drawing helpers on Dib canvases: transparent and masked stretching by key
 * colour, copying, smart stretching with kept borders, tiling that clips, banded and linear
 * gradients, and painting a parent's background behind a control. Each test paints into a Dib
 * filled with a known colour, then samples pixels or counts colours to see which parts were drawn.
 * PatternBitmap builds the source pictures pixel by pixel from a lambda.
 */
#include <gtest/gtest.h>

#include "ControlsTestSupport.h"
#include "controls/forms/FcGrafx.h"
#include "toolkit/windows/ExtCtrls.h"

namespace {

// Colours in TColor order with red in the low byte: kBlue is 0xFF0000 and kRed 0x0000FF.
constexpr TColor kBlue = 0xFF0000, kRed = 0x0000FF, kGreen = 0x00FF00;

// Left half in the key colour, right half red.
std::unique_ptr<TBitmap> HalfKeyed(TColor key) {
    return PatternBitmap(4, 4, [key](int x, int) { return x < 2 ? key : kRed; });
}

TEST(FcGrafx, TransparentStretchKeepsTheCanvasUnderKeyPixels) {
    // Runs the same checks with two different key colours.
    for (TColor key : {TColor(0x000000), TColor(clOlive)}) {
        Dib dib(10, 10, kBlue);
        // Font and brush colours of the canvas must not colour the mask.
        dib.canvas.Brush()->SetColor(kGreen);
        dib.canvas.Font()->SetColor(0x00FFFF);
        dib.canvas.SetCopyMode(cmSrcCopy);
        auto bmp = HalfKeyed(key);
        // The 4 by 4 bitmap goes to 2..6 on both axes: columns 2 and 3 come from key pixels and
        // keep blue, columns 4 and 5 show red, giving 2 columns by 4 rows, 8 red pixels; (6,6) is
        // outside and untouched.
        TransparentStretchBitmap(&dib.canvas, bmp.get(), {2, 2, 6, 6}, {0, 0, 4, 4}, key);
        EXPECT_EQ(dib.At(2, 2), kBlue) << key;
        EXPECT_EQ(dib.At(3, 5), kBlue) << key;
        EXPECT_EQ(dib.At(4, 2), kRed) << key;
        EXPECT_EQ(dib.At(5, 5), kRed) << key;
        EXPECT_EQ(dib.At(6, 6), kBlue) << key;
        EXPECT_EQ(dib.Count(kRed), 8) << key;
        // The caller's copy mode is back: a later copy really copies.
        EXPECT_EQ(dib.canvas.CopyMode(), cmSrcCopy) << key;
        // The image itself is left alone.
        EXPECT_EQ(bmp->Canvas()->Pixel(0, 0), key);
    }
}

TEST(FcGrafx, MaskedStretchAndCopyDrawAtTheDestination) {
    auto bmp = HalfKeyed(clOlive);
    Dib masked(10, 10, kBlue);
    // Destination 3..7: the key half at columns 3 and 4 keeps blue, red fills columns 5 and 6, 8
    // pixels in all.
    MaskedStretchBitmap(&masked.canvas, bmp.get(), {3, 3, 7, 7}, {0, 0, 4, 4}, clOlive);
    EXPECT_EQ(masked.At(5, 3), kRed);
    EXPECT_EQ(masked.At(3, 3), kBlue);
    EXPECT_EQ(masked.At(1, 1), kBlue);
    EXPECT_EQ(masked.Count(kRed), 8);

    Dib copied(10, 10, kBlue);
    // CopyBitmapToOrigin copies key pixels too, so olive shows at the destination's top-left.
    CopyBitmapToOrigin(&copied.canvas, bmp.get(), {3, 3, 7, 7}, {0, 0, 4, 4}, clOlive);
    EXPECT_EQ(copied.At(3, 3), clOlive);
    EXPECT_EQ(copied.At(6, 6), kRed);
    EXPECT_EQ(copied.At(0, 0), kBlue);
}

TEST(FcGrafx, SmartStretchKeepsBordersAndStretchesTheMiddle) {
    // 12 red columns, 16 green, 12 blue: each stretched part has one colour.
    auto bmp = PatternBitmap(40, 20, [](int x, int) { return x < 12 ? kRed : x < 28 ? kGreen : kBlue; });
    Dib same(50, 30, 0x123456);
    // Same size in and out: the picture lands unchanged at offset 5, and nothing outside 5..44 by
    // 5..24 is touched.
    SmartStretchBitmap(&same.canvas, bmp.get(), {5, 5, 45, 25}, {0, 0, 40, 20}, clNone, 12);
    EXPECT_EQ(same.At(4, 4), 0x123456);
    EXPECT_EQ(same.At(5, 5), kRed);
    EXPECT_EQ(same.At(44, 24), kBlue);
    EXPECT_EQ(same.At(45, 25), 0x123456);

    Dib wide(100, 20, 0x123456);
    // With a border of 12 on a 100-wide target, columns 0 to 11 and 88 to 99 keep the border
    // colours, and the 16 green middle columns stretch over the 76 between.
    SmartStretchBitmap(&wide.canvas, bmp.get(), {0, 0, 100, 20}, {0, 0, 40, 20}, clNone, 12);
    for (int y : {0, 5, 10, 19}) {
        EXPECT_EQ(wide.At(0, y), kRed);
        EXPECT_EQ(wide.At(11, y), kRed);
        EXPECT_EQ(wide.At(12, y), kGreen);
        EXPECT_EQ(wide.At(50, y), kGreen);
        EXPECT_EQ(wide.At(87, y), kGreen);
        EXPECT_EQ(wide.At(88, y), kBlue);
        EXPECT_EQ(wide.At(99, y), kBlue);
    }
}

TEST(FcGrafx, TilesAreClippedNotSqueezed) {
    // Green only in the bottom-right pixel marks where each 16 by 16 tile ends.
    auto bmp = PatternBitmap(16, 16, [](int x, int y) { return x == 15 && y == 15 ? kGreen : kRed; });
    Dib dib(40, 20, kBlue);
    // On 40 by 20, tiles start at x 0, 16, 32 and y 0, 16; the third column and second row are
    // cut, so only the tiles at x 0 and 16 in the top row show their corner, 2 green pixels, and
    // no blue stays.
    TileTransparentBitmap(&dib.canvas, bmp.get(), {0, 0, 40, 20}, clOlive);
    EXPECT_EQ(dib.At(15, 15), kGreen);
    EXPECT_EQ(dib.At(31, 15), kGreen);
    EXPECT_EQ(dib.At(39, 15), kRed);
    EXPECT_EQ(dib.At(15, 19), kRed);
    EXPECT_EQ(dib.Count(kGreen), 2);
    EXPECT_EQ(dib.Count(kBlue), 0);
}

TEST(FcGrafx, ColourStepBandWidths) {
    // 64 pixels give 3 steps and 4 bands, or 4 steps and 5 bands with the flag set; 0 or 1 pixel
    // gives no steps.
    EXPECT_EQ(GradientStepCount(64, false) + 1, 4);
    EXPECT_EQ(GradientStepCount(64, true) + 1, 5);
    EXPECT_EQ(GradientStepCount(1, false), 0);
    EXPECT_EQ(GradientStepCount(0, false), 0);
    // Bands of a vertical-axis strip are at least 4 rows thick (the last one
    // may be cut by the edge).
    Dib dib(8, 60);
    FillBandedGradient(&dib.canvas, {0, 0, 8, 60}, gdHorizontalEnd, 0x000000, 0xFFFFFF, 64);
    // Runs of equal colour down column 0; the first run is left out of the check and the last is
    // never pushed, so both edge bands may be short.
    int run = 1;
    std::vector<int> runs;
    for (int y = 1; y < 60; ++y) {
        if (dib.At(0, y) == dib.At(0, y - 1)) {
            ++run;
        } else {
            runs.push_back(run);
            run = 1;
        }
    }
    ASSERT_GT(runs.size(), 2u);
    for (size_t i = 1; i < runs.size(); ++i) EXPECT_GE(runs[i], 4) << i;
}

struct GradientCase {
    TGradientDirection direction;
    POINT startAt, stopAt;
};

TEST(FcGrafx, GradientEndColoursByDirection) {
    // Sample points where each direction's start and stop colours should be strongest; for the
    // centre and box directions the stop is the middle, 20,20.
    const GradientCase cases[] = {
        {gdDiagonalUp, {0, 39}, {39, 0}},     {gdDiagonalDown, {0, 0}, {39, 39}},
        {gdHorizontalEnd, {20, 0}, {20, 39}}, {gdHorizontalCenter, {20, 0}, {20, 20}},
        {gdVerticalEnd, {0, 20}, {39, 20}},   {gdVerticalCenter, {39, 20}, {20, 20}},
        {gdHorizontalBox, {0, 0}, {20, 20}},  {gdVerticalBox, {0, 0}, {20, 20}},
        {gdSquareBox, {39, 39}, {20, 20}},    {gdBigSquareBox, {0, 39}, {20, 20}},
    };
    for (const auto& c : cases) {
        Dib dib(40, 40);
        FillBandedGradient(&dib.canvas, {0, 0, 40, 40}, c.direction, kRed, kBlue, 1);
        // Banding leaves the last band a step short of the end colour, so
        // each end is judged by which colour it is nearer to.
        const TColor a = dib.At(c.startAt.x, c.startAt.y), b = dib.At(c.stopAt.x, c.stopAt.y);
        // The start must be mostly red, red byte above 0xB0 and blue byte below 0x50; the stop is
        // checked the other way round.
        EXPECT_GT(a & 0xFF, 0xB0) << c.direction << " start " << std::hex << a;
        EXPECT_LT((a >> 16) & 0xFF, 0x50) << c.direction << " start " << std::hex << a;
        EXPECT_GT((b >> 16) & 0xFF, 0xB0) << c.direction << " stop " << std::hex << b;
        EXPECT_LT(b & 0xFF, 0x50) << c.direction << " stop " << std::hex << b;
    }
    // The two end directions of FillGradient go through the linear fill.
    Dib end(40, 40);
    FillGradient(&end.canvas, {0, 0, 40, 40}, gdVerticalEnd, kRed, kBlue, 1);
    EXPECT_TRUE(Near(end.At(0, 5), kRed, 16));
    EXPECT_TRUE(Near(end.At(39, 5), kBlue, 16));
}

TEST(FcGrafx, EmptyAndTinyGradients) {
    Dib dib(10, 10, 0x123456);
    // Rectangles of zero width or zero height in every direction must draw nothing, so all 100
    // pixels keep the fill.
    for (int d = gdDiagonalUp; d <= gdBigSquareBox; ++d) {
        FillBandedGradient(&dib.canvas, {3, 3, 3, 9}, static_cast<TGradientDirection>(d), kRed, kBlue, 1);
        FillBandedGradient(&dib.canvas, {3, 3, 9, 3}, static_cast<TGradientDirection>(d), kRed, kBlue, 1);
    }
    EXPECT_EQ(dib.Count(0x123456), 100);
    // Centre strips of 1 and 2 pixels: no division by zero, every pixel drawn.
    for (int extent : {1, 2, 3}) {
        Dib strip(8, 8, 0x123456);
        FillBandedGradient(&strip.canvas, {0, 0, 8, extent}, gdHorizontalCenter, kRed, kBlue, 1);
        FillBandedGradient(&strip.canvas, {0, 4, extent, 8}, gdVerticalCenter, kRed, kBlue, 1);
        for (int y = 0; y < extent; ++y) EXPECT_NE(strip.At(4, y), 0x123456) << extent;
        for (int x = 0; x < extent; ++x) EXPECT_NE(strip.At(x, 6), 0x123456) << extent;
    }
}

// A parent that paints a known pattern: red left of x = 20, green right.
class PatternParent : public TCustomControl {
public:
    using TCustomControl::TCustomControl;
    // Counts WM_ERASEBKGND messages the parent receives.
    int erased = 0;
    void Dispatch(TMessage& msg) override {
        if (msg.Msg == WM_ERASEBKGND) ++erased;
        TCustomControl::Dispatch(msg);
    }

protected:
    void Paint() override {
        Canvas()->Brush()->SetColor(kRed);
        Canvas()->FillRect({0, 0, 20, 40});
        Canvas()->Brush()->SetColor(kGreen);
        Canvas()->FillRect({20, 0, 40, 40});
    }
};

TEST(FcGrafx, ParentBackgroundIsThePartBehindTheControl) {
    TOwnedComponent<PatternParent> parent(new PatternParent(nullptr));
    parent->SetBounds(0, 0, 40, 40);
    auto* child = new TPanel(parent.get());
    child->SetBounds(15, 5, 10, 10);
    child->SetParent(parent.get());
    Dib dib(10, 10, kBlue);
    // The child at 15,5 sees parent columns 15 to 24: red up to parent x 19, which is child x 0 to
    // 4, and green from parent x 20, child x 5.
    PaintParentBackground(child, dib.dc, false);
    EXPECT_EQ(dib.At(0, 0), kRed);
    EXPECT_EQ(dib.At(4, 9), kRed);
    EXPECT_EQ(dib.At(5, 0), kGreen);
    EXPECT_EQ(dib.At(9, 9), kGreen);
    // Painting the parent's part includes erasing its background.
    EXPECT_GE(parent->erased, 1);
    // Without a parent nothing is painted.
    TOwnedComponent<TPanel> orphan(new TPanel(nullptr));
    Dib untouched(4, 4, kBlue);
    // With no parent all 16 pixels stay blue.
    PaintParentBackground(orphan.get(), untouched.dc, true);
    EXPECT_EQ(untouched.Count(kBlue), 16);
}

}  // namespace
