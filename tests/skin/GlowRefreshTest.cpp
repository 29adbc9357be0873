// The skin data's glow: shown around a hovered control on a shown form, and
// hidden again when the mouse leaves, on a click or without glowing.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <climits>

#include "imaging/AlphaComposition.h"
#include "imaging/sMessages.h"
#include "skin/data/acGlow.h"
#include "skin/data/sCommonData.h"
#include "skin/data/sSkinManager.h"
#include "toolkit/graphics/Bitmap.h"
#include "toolkit/windows/ControlMessages.h"
#include "toolkit/windows/Controls.h"
#include "toolkit/windows/Forms.h"

namespace {

class GlowRefreshTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(DefaultSkinManager, &manager_);
        TsGeneralData section;
        section.ClassName = L"GLOWY";
        section.States = 2;
        section.GlowCount = 1;
        section.GlowMargin = 2;
        manager_.gd.push_back(section);
        glowImage_ = CreateBmp32(30, 30);
        for (int y = 0; y < 30; ++y) {
            auto* row = static_cast<uint32_t*>(glowImage_->ScanLine(y));
            for (int x = 0; x < 30; ++x) row[x] = 0x80FFFFFFu;
        }
        TsMaskData glow;
        glow.Bmp = glowImage_.get();
        glow.ClassName = L"GLOWY";
        glow.PropertyName = L"GLOW0";
        glow.R = {0, 0, 30, 30};
        glow.ImageCount = 1;
        glow.WL = glow.WT = glow.WR = glow.WB = 8;
        glow.Manager = &manager_;
        manager_.ma.push_back(glow);

        form_.reset(TCustomForm::New<TForm>(nullptr));
        form_->SetBounds(100, 100, 200, 150);
        control_ = new TCustomControl(form_.get());
        control_->SetBounds(20, 20, 60, 30);
        control_->SetParent(form_.get());
        form_->Show();
        sd_ = std::make_unique<TsCommonData>(control_, true);
        sd_->SetSkinSection(L"GLOWY");
    }
    void TearDown() override {
        sd_.reset();
        ClearGlowEffects(false);
    }

    static bool GlowShown(int id) {
        return id >= 0 && id < static_cast<int>(GlowEffects.size()) && GlowEffects[id] && GlowEffects[id]->Wnd &&
               IsWindowVisible(GlowEffects[id]->Wnd->Handle());
    }

    TsSkinManager manager_;
    std::unique_ptr<TBitmap> glowImage_;
    TOwnedComponent<TForm> form_;
    TCustomControl* control_ = nullptr;
    std::unique_ptr<TsCommonData> sd_;
};

TEST_F(GlowRefreshTest, ShownWhileHoveredHiddenOnClickAndLeave) {
    ASSERT_EQ(sd_->SkinIndex, 0);
    sd_->FMouseAbove = true;
    sd_->RefreshGlow(false, nullptr);
    ASSERT_GE(sd_->GlowID, 0);
    EXPECT_TRUE(GlowShown(sd_->GlowID));
    // A click while it shows hides it.
    const int shown = sd_->GlowID;
    sd_->RefreshGlow(true, nullptr);
    EXPECT_EQ(sd_->GlowID, -1);
    EXPECT_FALSE(GlowShown(shown));
    // Shown again, then the mouse is gone.
    sd_->RefreshGlow(false, nullptr);
    ASSERT_GE(sd_->GlowID, 0);
    sd_->FMouseAbove = false;
    sd_->RefreshGlow(false, nullptr);
    EXPECT_EQ(sd_->GlowID, -1);
}

TEST_F(GlowRefreshTest, NoneWithoutGlowingOrGlowCount) {
    sd_->FMouseAbove = true;
    manager_.SetAllowGlowing(false);
    sd_->RefreshGlow(false, nullptr);
    EXPECT_EQ(sd_->GlowID, -1);
    manager_.SetAllowGlowing(true);
    manager_.gd[0].GlowCount = 0;
    sd_->RefreshGlow(false, nullptr);
    EXPECT_EQ(sd_->GlowID, -1);
}

// The message front: mouse enter shows it, mouse leave clears the glows;
// a no-glow kind gets none.
TEST_F(GlowRefreshTest, MouseEnterAndLeave) {
    TMessage m = BuildMessage(CM_MOUSEENTER, 0, 0, 0);
    HandleCommonMessage(m, sd_.get());
    ASSERT_GE(sd_->GlowID, 0);
    EXPECT_TRUE(GlowShown(sd_->GlowID));
    m = BuildMessage(CM_MOUSELEAVE, 0, 0, 0);
    HandleCommonMessage(m, sd_.get());
    EXPECT_TRUE(GlowEffects.empty());
    sd_->GlowID = -1;
    sd_->COC = 51;  // a panel: no glow
    m = BuildMessage(CM_MOUSEENTER, 0, 0, 0);
    HandleCommonMessage(m, sd_.get());
    EXPECT_EQ(sd_->GlowID, -1);
}

// A skin's glow margin reaches out no further than the glow picture: with
// the 30-pixel picture, a margin far below zero gives a halo 30 pixels
// around the control, at once; the skin's own margin is drawn as it is.
TEST_F(GlowRefreshTest, AMarginFarBelowZeroReachesNoFurtherThanThePicture) {
    RECT control{};
    GetWindowRect(control_->Handle(), &control);
    const struct {
        int margin;
        int reach;  // beyond the control on every side
    } rows[] = {{2, 8 - 2}, {-22, 30}, {-2000, 30}, {-8000, 30}, {-20000, 30}, {INT_MIN, 30}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.margin);
        manager_.gd[0].GlowMargin = r.margin;
        const auto start = std::chrono::steady_clock::now();
        TMessage m = BuildMessage(CM_MOUSEENTER, 0, 0, 0);
        HandleCommonMessage(m, sd_.get());
        const auto took = std::chrono::steady_clock::now() - start;
        ASSERT_TRUE(GlowShown(sd_->GlowID));
        RECT glow{};
        GetWindowRect(GlowEffects[static_cast<size_t>(sd_->GlowID)]->Wnd->Handle(), &glow);
        ASSERT_EQ(glow.left, control.left - r.reach);
        ASSERT_EQ(glow.top, control.top - r.reach);
        ASSERT_EQ(glow.right, control.right + r.reach);
        ASSERT_EQ(glow.bottom, control.bottom + r.reach);
        EXPECT_LT(took, std::chrono::milliseconds(500));
        m = BuildMessage(CM_MOUSELEAVE, 0, 0, 0);
        HandleCommonMessage(m, sd_.get());
        sd_->GlowID = -1;
    }
}

// A bare window shows its glow the same way.
TEST_F(GlowRefreshTest, BareWindow) {
    TsCommonData bare(nullptr, false);
    bare.SetSkinSection(L"GLOWY");
    bare.SkinIndex = 0;
    bare.RefreshGlow(false, control_->Handle());
    ASSERT_GE(bare.GlowID, 0);
    EXPECT_TRUE(GlowShown(bare.GlowID));
}

}  // namespace
