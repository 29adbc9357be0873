// Glows that cannot be shown, and hiding that must be harmless: no window
// is shown here.
#include <gtest/gtest.h>

#include "imaging/sMessages.h"
#include "tests/skin/GlowTestSupport.h"

namespace {

using glow_test::GlowSkin;
using glow_test::ThreadWindowCount;

const RECT kControl{100, 100, 160, 130};
const RECT kWhole{0, 0, 60, 30};

TEST(Glow, NoLayeredWindowsNoGlow) {
    GlowSkin skin;
    // GlowSkin saved the layered-window entries when it was built and puts them back when it goes,
    // so clearing this one lasts only for this test.
    LayeredWindowEntries().UpdateLayeredWindow = nullptr;
    const size_t before = GlowEffects.size();
    // ThreadWindowCount counts this thread's top-level windows, so an equal count afterwards shows
    // that no glow window was made.
    const int windows = ThreadWindowCount();
    EXPECT_EQ(-1, ShowGlowEffect(kControl, kWhole, L"BUTTON", L"GLOW", 8, 255, nullptr, &skin.manager));
    EXPECT_EQ(before, GlowEffects.size());
    EXPECT_EQ(windows, ThreadWindowCount());
}

TEST(Glow, OnlyAMaskNamedWithZeroMakesAGlow) {
    GlowSkin skin;
    const int windows = ThreadWindowCount();
    // DECOY has only GLOW and GLOW1 masks, and the other two sections have no mask at all.
    for (const wchar_t* section : {L"DECOY", L"NOSUCH", L""})
        EXPECT_EQ(-1, ShowGlowEffect(kControl, kWhole, section, L"GLOW", 8, 255, nullptr, &skin.manager)) << section;
    // BUTTON's mask is named GLOW0, yet passing that full name finds no glow.
    EXPECT_EQ(-1, ShowGlowEffect(kControl, kWhole, L"BUTTON", L"GLOW0", 8, 255, nullptr, &skin.manager));
    EXPECT_EQ(windows, ThreadWindowCount());
    EXPECT_TRUE(GlowEffects.empty());
}

TEST(Glow, HidingNothingIsHarmless) {
    GlowSkin skin;
    HideGlowEffect(-1);
    HideGlowEffect(0);
    HideGlowEffect(1000);
    ClearGlowEffects(false);
    ClearGlowEffects(true);
    EXPECT_TRUE(GlowEffects.empty());
}

TEST(Glow, WindowProcedureLetsTheMouseThrough) {
    TacGlowEffect glow;
    int passed = 0;
    struct Counter {
        int* n;
        void Handle(TMessage&) { ++*n; }
    } counter{&passed};
    // Messages forwarded to the old procedure raise the counter, which shows which ones pass
    // through.
    glow.OldWndProc = TWndMethod::Of<&Counter::Handle>(&counter);
    TMessage hit = BuildMessage(WM_NCHITTEST, 0, 0, 0);
    // A hit test is answered as transparent and never forwarded.
    glow.NewWndProc(hit);
    EXPECT_EQ(HTTRANSPARENT, hit.Result);
    EXPECT_EQ(0, passed);
    TMessage other = BuildMessage(WM_SIZE, 0, 0, 0);
    glow.NewWndProc(other);
    EXPECT_EQ(1, passed);
    EXPECT_EQ(2, glow.IntBorderWidth());
}

}  // namespace
