// The option objects of the skin manager's effects, animations and menus as
// a fresh manager gets them, read through their published properties as
// forms and the designer-less code read them.
#include <gtest/gtest.h>

#include <string>

#include "imaging/acntUtils.h"
#include "skin/data/sStyleSimply.h"
#include "skin/hooks/sSkinMenus.h"
#include "toolkit/core/Persistent.h"
#include "toolkit/graphics/LayeredWindows.h"

namespace {

// Each row names a published object property, the object its accessor returns, and the expected
// Active, Time and Mode. Mode is compared by its ordinal.
TEST(SkinOptionsTest, AnimationsStartWithTheirDefaults) {
    TacAnimEffects anim;
    struct Row {
        const char* name;
        TPersistent* object;
        bool active;
        int time;
        TacAnimType mode;
    } rows[] = {
        {"DialogShow", anim.DialogShow(), true, 0, atAero},
        {"FormShow", anim.FormShow(), true, 0, atAero},
        {"FormHide", anim.FormHide(), true, 0, atAero},
        {"DialogHide", anim.DialogHide(), true, 0, atAero},
        {"PageChange", anim.PageChange(), true, 0, atAero},
        {"SkinChanging", anim.SkinChanging(), true, 100, atFading},
        {"Minimizing", anim.Minimizing(), true, 200, atAero},
        {"BlendOnMoving", anim.BlendOnMoving(), false, 1000, atAero},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each is published under its name and is the object the accessor gives.
        EXPECT_EQ(ReadObjectProp(&anim, std::wstring(row.name, row.name + strlen(row.name))), row.object);
        EXPECT_EQ(ReadOrdProp(row.object, L"Active"), row.active ? 1 : 0);
        EXPECT_EQ(ReadOrdProp(row.object, L"Time"), row.time);
        EXPECT_EQ(ReadOrdProp(row.object, L"Mode"), row.mode);
    }
    // The two hiding kinds are separate objects of one class.
    EXPECT_NE(anim.FormHide(), anim.DialogHide());
    // BlendValue is checked both through the published property and through the field behind it.
    EXPECT_EQ(ReadOrdProp(anim.BlendOnMoving(), L"BlendValue"), 170);
    EXPECT_EQ(anim.BlendOnMoving()->FBlendValue, 170);

    const TacBtnEffects* buttons = anim.Buttons();
    ASSERT_NE(buttons, nullptr);
    // All four button events are in the default set, checked on the set itself and by the names
    // the Events property reports.
    for (TacBtnEvent e : {beMouseEnter, beMouseLeave, beMouseDown, beMouseUp})
        EXPECT_TRUE(buttons->Events().Contains(e));
    for (const wchar_t* name : {L"beMouseEnter", L"beMouseLeave", L"beMouseDown", L"beMouseUp"})
        EXPECT_TRUE(SetPropContains(buttons, L"Events", name)) << name;
}

// Glowing is allowed only when the flag is on, an UpdateLayeredWindow entry exists, and
// Wow64WithoutComposition is false; each row breaks one of these.
TEST(SkinOptionsTest, GlowingNeedsTheFlagLayeredWindowsAndCompositionOn64Bit) {
    TLayeredWindowEntries saved = LayeredWindowEntries();
    const bool savedWow64 = Wow64WithoutComposition;
    // The entry is made non-null first, so the row that needs layered windows has them.
    LayeredWindowEntries().UpdateLayeredWindow =
        saved.UpdateLayeredWindow ? saved.UpdateLayeredWindow : &UpdateLayeredWindow;

    TacSkinEffects effects;
    struct Row {
        const char* name;
        bool flag, layered, wow64NoComposition, allowed;
    } rows[] = {
        {"all there", true, true, false, true},
        {"flag off", false, true, false, false},
        {"no layered windows", true, false, false, false},
        {"64-bit Windows without composition", true, true, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        effects.SetAllowGlowing(row.flag);
        // A null entry makes layered windows unavailable.
        LayeredWindowEntries().UpdateLayeredWindow = row.layered ? &UpdateLayeredWindow : nullptr;
        Wow64WithoutComposition = row.wow64NoComposition;
        EXPECT_EQ(effects.AllowGlowing(), row.allowed);
        // The stored flag keeps what was set, whatever AllowGlowing answers.
        EXPECT_EQ(effects.FAllowGlowing, row.flag);
    }
    // Both globals are restored, so later tests see the original entries.
    LayeredWindowEntries() = saved;
    Wow64WithoutComposition = savedWow64;
    // A freshly made effects object starts with the flag on.
    EXPECT_TRUE(TacSkinEffects().FAllowGlowing);
}

TEST(SkinOptionsTest, MenuOptionsStartWithTheirDefaults) {
    TsSkinableMenus menus(nullptr);
    struct Row {
        const wchar_t* name;
        int64_t value;
    } rows[] = {
        {L"Margin", 2}, {L"BevelWidth", 0}, {L"BorderWidth", 3}, {L"Spacing", 8}, {L"Alignment", taLeftJustify}};
    for (const Row& row : rows) EXPECT_EQ(ReadOrdProp(&menus, row.name), row.value) << row.name;
    EXPECT_NE(ReadObjectProp(&menus, L"CaptionFont"), nullptr);
    EXPECT_FALSE(menus.Active());
    // FSkinBorderWidth starts at -1, unlike the published BorderWidth of 3.
    EXPECT_EQ(menus.FSkinBorderWidth, -1);
    EXPECT_FALSE(menus.BorderDrawing);

    TacMenuSupport support;
    EXPECT_EQ(ReadOrdProp(&support, L"UseExtraLine"), 0);
    EXPECT_EQ(ReadOrdProp(&support, L"ExtraLineWidth"), 32);
    EXPECT_EQ(ReadStrProp(&support, L"IcoLineSkin"), L"");
    // The font writer copies: the object stays the menu support's own.
    TFont font;
    font.SetName(L"Arial");
    TFont* own = support.ExtraLineFont();
    // The setter copies the font into the support's own object: the pointer stays the same and
    // only the name changes.
    support.SetExtraLineFont(&font);
    EXPECT_EQ(support.ExtraLineFont(), own);
    EXPECT_EQ(own->Name(), L"Arial");
}

}  // namespace
