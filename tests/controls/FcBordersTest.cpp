/*
 * Checks the border drawing helpers by drawing onto a 16x16 Dib filled with a ground colour, then
 * comparing the returned inner rectangle, chosen pixels and the number of pixels still of the
 * ground colour. Most cases are rows of a table that RunCases walks; the other tests cover range
 * errors for styles out of range, the edit frame, panel borders and the combo arrow under
 * different Windows versions.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ControlsTestSupport.h"
#include "controls/forms/FcCommon.h"

namespace {

// The ground is a colour no case draws, so counting it measures exactly the pixels left alone.
constexpr TColor kGround = RGB(1, 2, 3);
constexpr TColor kUL = 0x0000FF, kLR = 0x00FF00;

struct PixelExpect {
    int x, y;
    // A system colour such as clBtnShadow is turned into its actual RGB by Rgb when compared.
    TColor color;  // resolved at run time when a system colour
};

struct BorderCase {
    const char* what;
    std::function<RECT(TCanvas*)> draw;
    RECT result;
    std::vector<PixelExpect> pixels;
    int untouched;  // pixels still of the ground colour, -1 to skip
};

void RunCases(const std::vector<BorderCase>& cases) {
    for (const auto& c : cases) {
        Dib dib(16, 16, kGround);
        const RECT r = c.draw(&dib.canvas);
        EXPECT_EQ(r.left, c.result.left) << c.what;
        EXPECT_EQ(r.top, c.result.top) << c.what;
        EXPECT_EQ(r.right, c.result.right) << c.what;
        EXPECT_EQ(r.bottom, c.result.bottom) << c.what;
        for (const auto& p : c.pixels)
            EXPECT_EQ(dib.At(p.x, p.y), Rgb(p.color)) << c.what << " at " << p.x << "," << p.y;
        if (c.untouched >= 0) {
            EXPECT_EQ(dib.Count(kGround), c.untouched) << c.what;
        }
    }
}

const RECT kBounds{0, 0, 16, 16};

TEST(FcBorders, SideLinesRingsAndStyles) {
    // A one-pixel ring leaves 14 * 14 = 196 ground pixels and two rings leave 12 * 12 = 144; the
    // corner pixels at (15, 0) and (0, 15) take the lower-right colour; clNone draws nothing yet
    // still returns the inset rectangle.
    RunCases({
        {"no sides", [](TCanvas* c) { return DrawSideLines(c, kBounds, kUL, kLR, TSides{}); }, kBounds, {}, 256},
        {"clNone still shrinks",
         [](TCanvas* c) { return DrawSideLines(c, kBounds, clNone, clNone, kAllSides); },
         {1, 1, 15, 15},
         {},
         256},
        {"one ring",
         [](TCanvas* c) { return DrawSideLines(c, kBounds, kUL, kLR, kAllSides); },
         {1, 1, 15, 15},
         {{0, 5, kUL}, {5, 0, kUL}, {15, 5, kLR}, {5, 15, kLR}, {15, 0, kLR}, {0, 15, kLR}},
         196},
        {"left and bottom only",
         [](TCanvas* c) {
             // Only the left and bottom sides move in, giving {1, 0, 16, 15} and 15 * 15 = 225
             // untouched pixels.
             return DrawSideLines(c, kBounds, kUL, kLR, TSides{sdLeft, sdBottom});
         },
         {1, 0, 16, 15},
         {{0, 0, kUL}, {15, 15, kLR}, {15, 5, kGround}},
         225},
        {"two rings",
         [](TCanvas* c) { return DrawSideRings(c, kBounds, kUL, kLR, 2, kAllSides); },
         {2, 2, 14, 14},
         {{1, 5, kUL}, {14, 5, kLR}},
         144},
        {"fsNone", [](TCanvas* c) { return DrawStyleSides(c, kBounds, fsNone, kAllSides); }, kBounds, {}, 256},
        {"groove: etched pair",
         [](TCanvas* c) { return DrawStyleSides(c, kBounds, fsGroove, kAllSides); },
         {2, 2, 14, 14},
         {{15, 0, clBtnHighlight},
          {0, 15, clBtnHighlight},
          {0, 5, clBtnShadow},
          {1, 5, clBtnHighlight},
          {14, 5, clBtnShadow},
          {15, 5, clBtnHighlight}},
         -1},
        {"groove top only: corner pixels",
         [](TCanvas* c) { return DrawStyleSides(c, kBounds, fsGroove, TSides{sdTop}); },
         {0, 2, 16, 16},
         {{15, 0, clBtnShadow}, {0, 1, clBtnHighlight}, {5, 0, clBtnShadow}, {5, 1, clBtnHighlight}},
         -1},
        {"raised 3-D edge",
         [](TCanvas* c) { return DrawCtl3DFrame(c, kBounds, false); },
         {2, 2, 14, 14},
         {{0, 5, cl3DLight}, {15, 5, cl3DDkShadow}, {1, 5, clBtnHighlight}, {14, 5, clBtnShadow}},
         144},
        {"pressed push button",
         [](TCanvas* c) { return DrawPushButtonFrame(c, kBounds, true); },
         {2, 2, 14, 14},
         {{0, 5, clBtnText}, {15, 5, clBtnText}, {1, 5, clBtnShadow}},
         144},
        {"flat bold in face shades",
         [](TCanvas* c) { return DrawColorStyleFrame(c, kBounds, 0xFFFFFF, fsFlatBold); },
         {2, 2, 14, 14},
         {{0, 5, 0xCACACA}, {1, 5, 0xCACACA}, {15, 5, 0xCACACA}},
         144},
        {"box lines",
         [](TCanvas* c) { return DrawBoxLines(c, kBounds, kUL); },
         {1, 1, 15, 15},
         {{0, 0, kUL}, {15, 15, kUL}},
         196},
        {"rounded sides",
         [](TCanvas* c) {
             // On a 10x10 rectangle each side draws six pixels (2 to 7) and each corner one
             // diagonal pixel, 4 * 6 + 4 = 28, leaving the outer corners such as (0, 0) and (0, 1)
             // as ground.
             return DrawRoundedSides(c, {0, 0, 10, 10}, kUL, kAllSides);
         },
         {2, 2, 8, 8},
         {{0, 2, kUL},
          {0, 7, kUL},
          {0, 1, kGround},
          {0, 8, kGround},
          {2, 0, kUL},
          {7, 0, kUL},
          {1, 0, kGround},
          {8, 0, kGround},
          {9, 2, kUL},
          {9, 7, kUL},
          {2, 9, kUL},
          {7, 9, kUL},
          {1, 1, kUL},
          {8, 1, kUL},
          {8, 8, kUL},
          {1, 8, kUL},
          {0, 0, kGround},
          {9, 9, kGround}},
         256 - 28},
    });
}

TEST(FcBorders, StyleAboveFlatBoldIsARangeError) {
    Dib dib(16, 16);
    // fsFlatRounded is above what DrawStyleSides takes, and an outer style of 12 is above what
    // DrawPanelBorders takes; both throw ERangeError.
    EXPECT_THROW(DrawStyleSides(&dib.canvas, kBounds, fsFlatRounded, kAllSides), ERangeError);
    TPanelBorders borders;
    borders.outer = static_cast<TFrameStyleEx>(12);
    EXPECT_THROW(DrawPanelBorders(&dib.canvas, kBounds, borders), ERangeError);
}

TEST(FcBorders, EditFrameUsesSystemColoursOnlyForClWindow) {
    Dib system(16, 16, kGround), custom(16, 16, kGround);
    // A clWindow face uses the system shadow and highlight, while a white custom face gets its
    // darker shade and white.
    DrawEditFrame(&system.canvas, 16, 16, fsGroove, clWindow, clBlack, kAllSides, false);
    DrawEditFrame(&custom.canvas, 16, 16, fsGroove, 0xFFFFFF, clBlack, kAllSides, false);
    EXPECT_EQ(system.At(0, 5), Rgb(clBtnShadow));
    EXPECT_EQ(system.At(15, 0), Rgb(clBtnHighlight));
    EXPECT_EQ(custom.At(0, 5), 0xCACACA);  // darker shade of the white face
    EXPECT_EQ(custom.At(15, 0), 0xFFFFFF);
    // Erased with the control colour, then no line: the product's frameless edit.
    Dib none(16, 16, kGround);
    // With fsNone and no sides, the two-pixel frame band is still erased with the control colour:
    // 256 - 144 = 112 pixels.
    DrawEditFrame(&none.canvas, 16, 16, fsNone, 0x00FFFF, clBlack, TSides{}, false);
    EXPECT_EQ(none.At(0, 0), 0x00FFFF);
    EXPECT_EQ(none.At(1, 5), 0x00FFFF);
    EXPECT_EQ(none.At(2, 5), kGround);
    EXPECT_EQ(none.Count(0x00FFFF), 256 - 144);
}

TEST(FcBorders, PanelBorders) {
    Dib dib(16, 16, kGround);
    // The default borders draw the raised 3-D edge and return the rectangle inset by 2.
    const RECT inner = DrawPanelBorders(&dib.canvas, kBounds, TPanelBorders{});
    EXPECT_EQ(inner.left, 2);
    EXPECT_EQ(inner.bottom, 14);
    EXPECT_EQ(dib.At(0, 5), Rgb(cl3DLight));
    EXPECT_EQ(dib.At(15, 5), Rgb(cl3DDkShadow));
    EXPECT_EQ(dib.At(1, 5), Rgb(clBtnHighlight));
    EXPECT_EQ(dib.At(14, 5), Rgb(clBtnShadow));

    Dib rounded(16, 16, kGround);
    TPanelBorders borders;
    borders.outer = fsFlatRounded;
    borders.flatColor = 0x0000FF;
    // With a rounded outer frame the parent colour shows outside the curve, the flat colour forms
    // the line and the control colour fills inside it.
    borders.flatAdjustment = 0;
    borders.parentColor = 0x00FF00;
    borders.controlColor = 0xFF0000;
    const RECT r = DrawPanelBorders(&rounded.canvas, kBounds, borders);
    EXPECT_EQ(r.left, 2);
    EXPECT_EQ(r.top, 2);
    EXPECT_EQ(rounded.At(0, 0), 0x00FF00);  // the parent shows outside the curve
    EXPECT_EQ(rounded.At(0, 1), 0x00FF00);
    EXPECT_EQ(rounded.At(0, 5), 0x0000FF);
    EXPECT_EQ(rounded.At(1, 1), 0x0000FF);
    EXPECT_EQ(rounded.At(1, 5), 0xFF0000);
}

struct ArrowCase {
    int major, minor, style;
    bool shape0;  // else shape 2
};

TEST(FcBorders, ComboArrowShapeByVersion) {
    // Visual styles are forced off for the whole test, and each VersionScope puts the real version
    // back when its loop pass ends.
    const ThemeScope themes(false);
    const ArrowCase cases[] = {
        {5, 1, 0, true}, {5, 1, 2, false}, {6, 0, 0, false}, {6, 1, 1, false}, {10, 0, 0, false}};
    for (const auto& c : cases) {
        const VersionScope version(VER_PLATFORM_WIN32_NT, c.major, c.minor);
        Dib dib(16, 16, 0xFFFFFF);
        dib.canvas.Brush()->SetColor(clWhite);
        PaintComboArrow(&dib.canvas, kBounds, c.style, true);
        // Shape 0 shows as a black pixel at (8, 5) on the top row and shape 2 as one at (9, 9);
        // only 5.1 with style 0 draws shape 0.
        const bool topRow = dib.At(8, 5) == 0;
        const bool lowPoint = dib.At(9, 9) == 0;
        EXPECT_EQ(topRow, c.shape0) << c.major << "." << c.minor << " style " << c.style;
        EXPECT_EQ(lowPoint, !c.shape0) << c.major << "." << c.minor << " style " << c.style;
        // Painting must leave the canvas brush colour and pen style as they were.
        EXPECT_EQ(dib.canvas.Brush()->Color(), clWhite);
        EXPECT_EQ(dib.canvas.Pen()->Style(), psSolid);
    }
    const VersionScope xp(VER_PLATFORM_WIN32_NT, 5, 1);
    Dib disabled(16, 16, 0xFFFFFF);
    PaintComboArrow(&disabled.canvas, kBounds, 0, false);
    // A disabled arrow is drawn in the shadow colour.
    EXPECT_EQ(disabled.At(8, 6), Rgb(clBtnShadow));
}

}  // namespace
