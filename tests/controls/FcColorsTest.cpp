/*
 * Checks the colour helpers from FcCommon: conversion between TColor and hue, saturation and
 * lightness on a 0 to 240 scale, the darken, lighten and shift helpers built on that conversion,
 * the closeness test, and the colours that depend on themes. The theme tests run inside a
 * ThemeScope that turns visual styles off or on. The registry test reads the scheme name through a
 * SchemeRoot whose SetName changes the value for the test. The scheme-table test saves and
 * restores the global ThemeColorScheme, so later tests see the scheme they started with.
 */
#include <gtest/gtest.h>

#include "ControlsTestSupport.h"
#include "controls/forms/FcCommon.h"
#include "toolkit/core/Registry.h"

namespace {

// Expected hue, saturation and lightness for one colour, each on the 0 to 240 scale.
struct HslCase {
    TColor color;
    int h, s, l;
};

TEST(FcColors, HueSaturationLightnessOnThe240Scale) {
    // Pure red (0x0000FF in TColor order) sits at hue 0 and green at 80, one third of 240; white
    // and black carry no hue or saturation, so both report 0 there and differ only in lightness.
    const HslCase cases[] = {
        {0xFFFFFF, 0, 0, 240},
        {0x000000, 0, 0, 0},
        {0x0000FF, 0, 240, 120},
        {0x00FF00, 80, 240, 120},
    };
    for (const auto& c : cases) {
        BYTE h, s, l;
        ColorToHueSatLight(c.color, h, s, l);
        // The input colour is streamed in hex so a failure names which case broke.
        EXPECT_EQ(h, c.h) << std::hex << c.color;
        EXPECT_EQ(s, c.s) << std::hex << c.color;
        EXPECT_EQ(l, c.l) << std::hex << c.color;
    }
}

struct ColorCase {
    const char* what;
    TColor result, expected;
};

TEST(FcColors, RoundTripsAndShades) {
    // Converts to hue, saturation and lightness and back, so rounding in either direction shows in
    // the result.
    auto roundTrip = [](TColor c) {
        BYTE h, s, l;
        ColorToHueSatLight(c, h, s, l);
        return HueSatLightToColor(h, s, l);
    };
    const ColorCase cases[] = {
        // The hue comes back through 239, so green and blue drift.
        {"green", roundTrip(0x00FF00), 0x02FF00},
        {"blue", roundTrip(0xFF0000), 0xFF0004},
        {"red", roundTrip(0x0000FF), 0x0000FF},
        {"white", roundTrip(0xFFFFFF), 0xFFFFFF},
        {"black", roundTrip(0x000000), 0x000000},
        {"grey", roundTrip(0x808080), 0x808080},
        {"darken white 100", DarkenColor(0xFFFFFF, 100), 0x959595},
        {"darken white 50", DarkenColor(0xFFFFFF, 50), 0xCACACA},
        {"lighten black 100", LightenColor(0x000000, 100), 0x6A6A6A},
        {"lighten grey 40", LightenColor(0x808080, 40), 0xAAAAAA},
        {"lighten silver 100", LightenColor(0xC0C0C0, 100), 0xFFFFFF},
        {"shift by 0 keeps the system colour", ShiftColorLightness(clBtnShadow, 0), clBtnShadow},
        {"shift up", ShiftColorLightness(0x808080, 40), 0xAAAAAA},
        {"shift down", ShiftColorLightness(0xFFFFFF, -50), 0xCACACA},
        // A panel's unchecked adjustment of 1000 is the same as 255.
        {"shift beyond 255", ShiftColorLightness(0x336699, 1000), ShiftColorLightness(0x336699, 255)},
        {"shift below -255", ShiftColorLightness(0x336699, -1000), 0x000000},
    };
    for (const auto& c : cases) EXPECT_EQ(c.result, c.expected) << c.what;
}

// Red and green differ in hue and black and white in lightness, so neither pair counts as close.
TEST(FcColors, ClosenessIgnoresSaturation) {
    EXPECT_TRUE(ColorsAreClose(0x808080, 0x0000FF));  // grey and red: hue 0, lightness 120
    EXPECT_FALSE(ColorsAreClose(0x0000FF, 0x00FF00));
    EXPECT_FALSE(ColorsAreClose(0x000000, 0xFFFFFF));
    EXPECT_EQ(SmallerOf(3, 5), 3);
    EXPECT_EQ(SmallerOf(5, 3), 3);
    EXPECT_EQ(LargerOf(-2, 7), 7);
}

// With styles off every theme part falls back to clBtnFace, and the gradient colours are built
// from system colours, so the expected values come from the same helpers.
TEST(FcColors, ThemePartColorWithoutStylesIsButtonFace) {
    const ThemeScope themes(false);
    EXPECT_EQ(ThemePartColor(0), clBtnFace);
    EXPECT_EQ(ThemePartColor(7), clBtnFace);
    TColor start, stop;
    GradientStyleColors(gcsMSOffice, start, stop);
    EXPECT_EQ(start, clWindow);
    EXPECT_EQ(stop, DarkenColor(clBtnFace, 10));
    EXPECT_EQ(GradientStyleFrameColor(gcsSystem), LightenColor(clBtnShadow, 30));
}

// With styles on, the MSOffice gradient and frame take their colours from the table for the
// current scheme, here olive, while gcsCustom still starts at clWindow.
TEST(FcColors, SchemeTableFollowsTheSchemeWithStyles) {
    const ThemeScope themes(true);
    // Only EXPECT checks follow, so the restore at the end always runs.
    const TThemeColorScheme saved = ThemeColorScheme;
    ThemeColorScheme = tcsOlive;
    TColor start, stop;
    GradientStyleColors(gcsMSOffice, start, stop);
    EXPECT_EQ(start, 0x00EDFFFF);
    EXPECT_EQ(stop, 0x0092C7B8);
    EXPECT_EQ(GradientStyleFrameColor(gcsMSOffice), 0x0077A17F);
    GradientStyleColors(gcsCustom, start, stop);
    EXPECT_EQ(start, clWindow);
    ThemeColorScheme = saved;
}

// The name is matched without regard to case, and both an absent value and NormalColor give blue.
TEST(FcColors, SchemeNameFromTheRegistry) {
    SchemeRoot root;
    EXPECT_EQ(ReadThemeColorScheme(), tcsBlue);  // no value at all
    root.SetName(L"HoMeStEaD");
    EXPECT_EQ(ReadThemeColorScheme(), tcsOlive);
    root.SetName(L"Metallic");
    EXPECT_EQ(ReadThemeColorScheme(), tcsSilver);
    root.SetName(L"NormalColor");
    EXPECT_EQ(ReadThemeColorScheme(), tcsBlue);
}

}  // namespace
