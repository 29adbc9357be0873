/*
 * Checks the shared FcCommon helpers: the Windows version tests under faked platform versions,
 * angled font creation, small text and canvas drawing helpers, and the shared colour and button
 * tables. Each VersionScope fakes a platform id plus a major and minor version while it exists.
 * The version table is checked under three faked versions, and each version gets its own block.
 * The table test ends with one more start-up and shut-down pair.
 */
#include <gtest/gtest.h>

#include "ControlsTestSupport.h"
#include "controls/forms/FcCommon.h"

namespace {

// Expected answers for one enum value under faked NT 6.1, 10.0 and 5.1. The exact fields are for
// IsWindowsVersion and the later fields for IsWindowsVersionOrLater. For example, wvXP is exact
// only under 5.1, while wv2003 and wvVista expect false for "or later" under 5.1.
struct VersionRow {
    TWindowsVersion version;
    bool exact61, later61, exact100, later100, exact51, later51;
};

TEST(FcSystem, VersionTables) {
    const VersionRow rows[] = {
        {wv95, false, true, false, true, false, true},    {wvNT, false, true, false, true, false, true},
        {wv98, false, true, false, true, false, true},    {wvMe, false, true, false, true, false, true},
        {wv2000, false, true, false, true, false, true},  {wvXP, false, true, false, true, true, true},
        {wv2003, false, true, false, true, false, false}, {wvVista, false, true, false, true, false, false},
        {wv7, true, true, false, true, false, false},
    };
    struct Os {
        int major, minor;
    };
    for (const auto& r : rows) {
        {
            // Each block makes its own VersionScope, so one faked version ends before the next is
            // created.
            const VersionScope v(VER_PLATFORM_WIN32_NT, 6, 1);
            EXPECT_EQ(IsWindowsVersion(r.version), r.exact61) << r.version;
            EXPECT_EQ(IsWindowsVersionOrLater(r.version), r.later61) << r.version;
        }
        {
            const VersionScope v(VER_PLATFORM_WIN32_NT, 10, 0);
            EXPECT_EQ(IsWindowsVersion(r.version), r.exact100) << r.version;
            EXPECT_EQ(IsWindowsVersionOrLater(r.version), r.later100) << r.version;
        }
        {
            const VersionScope v(VER_PLATFORM_WIN32_NT, 5, 1);
            EXPECT_EQ(IsWindowsVersion(r.version), r.exact51) << r.version;
            EXPECT_EQ(IsWindowsVersionOrLater(r.version), r.later51) << r.version;
        }
    }
    // With the 9x platform id, wv98 matches but wvNT fails both checks, so the platform id counts
    // as well as the numbers.
    const VersionScope v98(VER_PLATFORM_WIN32_WINDOWS, 4, 10);
    EXPECT_TRUE(IsWindowsVersion(wv98));
    EXPECT_FALSE(IsWindowsVersion(wvNT));
    EXPECT_FALSE(IsWindowsVersionOrLater(wvNT));
    // An enum value that the table does not list gives false for both checks.
    EXPECT_FALSE(IsWindowsVersion(static_cast<TWindowsVersion>(9)));
    EXPECT_FALSE(IsWindowsVersionOrLater(static_cast<TWindowsVersion>(9)));
}

TEST(FcSystem, AngledFont) {
    TFont font;
    font.SetName(L"Tahoma");
    font.SetHeight(-13);
    font.SetStyle(fsBold | fsItalic);
    font.SetPitch(fpFixed);
    // An angle of 90 must come back as an escapement of 900 with orientation 0. The bold, italic,
    // height and pitch of the TFont carry over into the LOGFONT.
    const UniqueGdiObject<HFONT> h(CreateAngledFont(&font, 90));
    ASSERT_NE(h.get(), nullptr);
    LOGFONTW lf{};
    ASSERT_EQ(GetObjectW(h.get(), sizeof(lf), &lf), static_cast<int>(sizeof(lf)));
    EXPECT_EQ(lf.lfEscapement, 900);
    EXPECT_EQ(lf.lfOrientation, 0);
    EXPECT_EQ(lf.lfWeight, FW_BOLD);
    EXPECT_EQ(lf.lfItalic, 1);
    EXPECT_EQ(lf.lfUnderline, 0);
    EXPECT_EQ(lf.lfHeight, -13);
    // Only the low two bits hold the pitch, so the family bits are masked off.
    EXPECT_EQ(lf.lfPitchAndFamily & 3, FIXED_PITCH);
    EXPECT_STREQ(lf.lfFaceName, L"Tahoma");
}

TEST(FcSystem, TextHelpers) {
    EXPECT_EQ(FirstNonBlankChar(L"   x y"), L'x');
    // An empty string and an all-blank string both give 0 rather than a character.
    EXPECT_EQ(FirstNonBlankChar(L""), 0);
    EXPECT_EQ(FirstNonBlankChar(L"    "), 0);
    EXPECT_EQ(LastChar(L"C:\\dir\\"), L'\\');
    EXPECT_THROW(LastChar(L""), ERangeError);
    // A white 60 by 20 DIB: the centred "W" must change at least one of its 1200 pixels.
    Dib dib(60, 20, 0xFFFFFF);
    RECT r{0, 0, 60, 20};
    EXPECT_GT(CanvasDrawText(&dib.canvas, L"Hi", r, DT_CALCRECT), 0);
    CanvasDrawCentredText(&dib.canvas, L"W", {0, 0, 60, 20});
    EXPECT_LT(dib.Count(0xFFFFFF), 60 * 20);
}

TEST(FcSystem, SharedTables) {
    // Entries 0 to 39 are named colours ending at White. From entry 40 on, the table holds system
    // colours, starting with SystemColor(0) for "Scroll Bar".
    EXPECT_EQ(ColorNameTable[0].Name, L"Black");
    EXPECT_EQ(ColorNameTable[0].Color, 0x000000);
    EXPECT_EQ(ColorNameTable[1].Color, 0x003399);
    EXPECT_EQ(ColorNameTable[39].Name, L"White");
    EXPECT_EQ(ColorNameTable[40].Name, L"Scroll Bar");
    EXPECT_EQ(ColorNameTable[40].Color, SystemColor(0));
    EXPECT_EQ(ColorNameTable[64].Name, L"Info Background");
    EXPECT_EQ(ColorNameTable[65].Color, SystemColor(26));
    EXPECT_EQ(ColorNameTable[69].Name, L"Menu Bar");
    EXPECT_EQ(StockButtonCaptions[0], L"");
    EXPECT_EQ(StockButtonCaptions[1], L"OK");
    EXPECT_EQ(StockButtonCaptions[3], L"&Help");
    EXPECT_EQ(StockButtonCaptions[10], L"&All");
    EXPECT_EQ(StockButtonGlyphs[5], nullptr);
    // Starting again does not load twice; the last stop releases.
    FcCommonStartup();
    FcCommonShutdown();
    // The captions survive this shut-down because it only ends the extra start-up made just above
    // it.
    EXPECT_EQ(StockButtonCaptions[1], L"OK");
}

}  // namespace
