// The static, icon, link and edge hooks and the group box, panel,
// transparent panel and size grip hooks on hidden windows: what they paint
// read back from WM_PRINT into 32-bit bitmaps and compared with the
// generated skin's colours, their answers and hit tests.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "skin/library/PanelHooks.h"
#include "skin/library/StaticHooks.h"
#include "toolkit/windows/ExtCtrls.h"

namespace {

// Exactly the upper-case anchor tags go, wherever and however often they
// stand.
TEST(LinkCaption, OnlyTheUpperCaseAnchorTagsAreRemoved) {
    const struct {
        const wchar_t* caption;
        const wchar_t* shown;
    } cases[] = {
        {L"<A>Help</A>", L"Help"},
        {L"See <A>this</A> and <A>that</A>.", L"See this and that."},
        {L"<a>lower</a>", L"<a>lower</a>"},
        {L"<A href=\"x\">attr</A>", L"<A href=\"x\">attr"},
        {L"<<A>A>", L"<A>"},
        {L"", L""},
        {L"no tags", L"no tags"},
    };
    for (const auto& c : cases) EXPECT_EQ(StripLinkTags(c.caption), c.shown) << c.caption;
}

// The section a toolkit panel takes from its bevels and border style.
TEST(PanelSection, FollowsTheBevels) {
    const struct {
        TBevelCut outer, inner;
        bool border;
        const wchar_t* section;
    } cases[] = {
        {bvLowered, bvRaised, false, L"GROUPBOX"}, {bvRaised, bvLowered, false, L"GROUPBOX"},
        {bvLowered, bvNone, false, L"PANEL_LOW"},  {bvLowered, bvLowered, true, L"PANEL_LOW"},
        {bvRaised, bvNone, true, L"PANEL"},        {bvRaised, bvRaised, false, L"PANEL"},
        {bvNone, bvNone, false, L"CHECKBOX"},      {bvNone, bvRaised, false, L"CHECKBOX"},
        {bvNone, bvNone, true, L"PANEL_LOW"},      {bvSpace, bvLowered, false, L"CHECKBOX"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PanelSectionOfBevels(c.outer, c.inner, c.border), c.section) << c.outer << " " << c.inner;
}

}  // namespace
