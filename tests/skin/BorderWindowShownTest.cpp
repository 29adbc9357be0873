// The border window placed around a shown (never activated) skinned form:
// where it goes, what image and alpha it hands to UpdateLayeredWindow (read
// through the replaced entry table), and its giving up when the form hides.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>

#include "imaging/AlphaComposition.h"
#include "imaging/WindowAnimation.h"
#include "skin/data/sCommonData.h"
#include "skin/data/sSkinManager.h"
#include "skin/forms/sSkinProvider.h"
#include "tests/skin/ManagerFixture.h"
#include "tests/skin/SkinGenerator.h"
#include "tests/skin/SnapshotSupport.h"
#include "tests/support/Scratch.h"
#include "toolkit/windows/Forms.h"

namespace {

constexpr uint32_t kCachePixel = 0xC0306090u;

class BorderWindowShown : public testing::Test {
protected:
    static void SetUpTestSuite() {
        shared = std::make_unique<Shared>();
        ASSERT_TRUE(shared->skin.WriteFolder(shared->dir / L"Test"));
        shared->manager->SetSkinDirectory(shared->dir.path());
        shared->manager->SetSkinName(L"Test");
    }
    static void TearDownTestSuite() { shared.reset(); }

    void SetUp() override {
        manager = shared->manager.get();
        ASSERT_TRUE(manager->SkinData->Active);
        // Loading the skin locked the skinned forms for a skin-change
        // animation that never runs here.
        AnimationInProgress = false;
        savedShadow = manager->FormShadowSize;
        manager->FormShadowSize = RECT{6, 5, 7, 8};
        form.reset(TCustomForm::New<TForm>(nullptr));
        form->SetBounds(60, 50, 240, 170);
        provider = new TsSkinProvider(form.get());  // the form owns it
        SetWindowPos(form->Handle(), nullptr, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
        provider->UpdateBorderForm(true);
        ASSERT_TRUE(provider->BorderForm);
        border = provider->BorderForm.get();
        // The frame cache as the frame painter leaves it.
        provider->FCommonData->FCacheBmp = snaptest::FilledBmp(260, 190, kCachePixel);
        provider->FCommonData->BGChanged = false;
        provider->FCommonData->SetUpdating(false);
    }
    void TearDown() override {
        form.reset();
        manager->FormShadowSize = savedShadow;
    }

    struct Shared {
        ScratchDir dir{L"bordershownskins"};
        mgrtest::CaughtBoxes boxes;
        skingen::SkinGenerator skin;
        std::unique_ptr<TsSkinManager> manager = std::make_unique<TsSkinManager>();
    };
    static inline std::unique_ptr<Shared> shared;
    TsSkinManager* manager = nullptr;
    RECT savedShadow{};
    TOwnedComponent<TForm> form;
    TsSkinProvider* provider = nullptr;
    TacBorderForm* border = nullptr;
};

// Placed at the form less its offsets, with the cache as its image at the
// alpha asked for (the form's own blend value when it has one), shown
// without being activated.
TEST_F(BorderWindowShown, ShowsTheCacheAroundTheForm) {
    snaptest::LayeredSpy spy;
    border->UpdateExBordersPos(true, 200);
    ASSERT_TRUE(border->AForm);
    const HWND wnd = border->AForm->Handle();
    ASSERT_EQ(1u, spy.Calls().size());
    const snaptest::LayeredCall& call = spy.Calls()[0];
    EXPECT_EQ(wnd, call.wnd);
    RECT owner{};
    GetWindowRect(form->Handle(), &owner);
    ASSERT_TRUE(call.moved);
    EXPECT_EQ(owner.left - border->OffsetX(), call.pos.x);
    EXPECT_EQ(owner.top - border->OffsetY(), call.pos.y);
    EXPECT_EQ(260, call.size.cx);
    EXPECT_EQ(190, call.size.cy);
    EXPECT_EQ(200, call.blend.SourceConstantAlpha);
    EXPECT_EQ(static_cast<DWORD>(ULW_ALPHA), call.flags);
    ASSERT_EQ(static_cast<size_t>(260 * 190), call.pixels.size());
    EXPECT_EQ(kCachePixel, call.Pixel(0, 0));
    EXPECT_EQ(kCachePixel, call.Pixel(259, 189));
    EXPECT_TRUE(IsWindowVisible(wnd));
    EXPECT_NE(wnd, GetForegroundWindow());
    EXPECT_NE(wnd, GetActiveWindow());

    form->SetAlphaBlend(true);
    form->SetAlphaBlendValue(90);
    spy.Calls().clear();  // the form's new style already moved the window
    border->UpdateExBordersPos(true, 255);
    ASSERT_EQ(1u, spy.Calls().size());
    EXPECT_EQ(90, spy.Calls()[0].blend.SourceConstantAlpha);
}

// Told to hide with its owner: kept shown while the owner minimizes with
// its animation; taking the owner's frame image when forms hide animated;
// hidden otherwise.
TEST_F(BorderWindowShown, HidingWithTheOwner) {
    snaptest::LayeredSpy spy;
    border->UpdateExBordersPos(true, 255);
    const HWND wnd = border->AForm->Handle();
    ASSERT_TRUE(IsWindowVisible(wnd));
    TacFormHide* hide = manager->AnimEffects()->FormHide();
    const bool wasActive = hide->Active();
    const WORD wasTime = hide->Time();
    const auto parentClosing = [&] { SendMessageW(wnd, WM_SHOWWINDOW, FALSE, SW_PARENTCLOSING); };

    provider->FormState = kfsMinimizing;
    spy.Calls().clear();
    parentClosing();
    EXPECT_TRUE(IsWindowVisible(wnd));
    EXPECT_TRUE(spy.Calls().empty());

    provider->FormState = 0;
    hide->SetActive(true);
    hide->SetTime(150);
    form->SetAlphaBlend(true);
    form->SetAlphaBlendValue(120);
    spy.Calls().clear();
    parentClosing();
    EXPECT_TRUE(IsWindowVisible(wnd));
    EXPECT_TRUE(provider->FormState & kfsHideSnapshot);
    EXPECT_TRUE(border->ExBorderShowing);
    ASSERT_EQ(1u, spy.Calls().size());
    EXPECT_EQ(120, spy.Calls()[0].blend.SourceConstantAlpha);
    EXPECT_EQ(kCachePixel, spy.Calls()[0].Pixel(10, 10));

    provider->FormState = 0;
    border->ExBorderShowing = false;
    hide->SetActive(false);
    parentClosing();
    EXPECT_FALSE(IsWindowVisible(wnd));
    hide->SetActive(wasActive);
    hide->SetTime(wasTime);
}

// A hidden form gives the window up and asks for a new frame.
TEST_F(BorderWindowShown, AHiddenFormGivesTheWindowUp) {
    snaptest::LayeredSpy spy;
    border->UpdateExBordersPos(true, 255);
    ASSERT_TRUE(border->AForm);
    // Hidden without the hide animation, which would take the window over.
    provider->SkipAnimation = true;
    SetWindowPos(form->Handle(), nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
    provider->SkipAnimation = false;
    provider->FormState = 0;
    border->UpdateExBordersPos(true, 255);
    EXPECT_FALSE(border->AForm);
    EXPECT_TRUE(provider->FCommonData->BGChanged);
}

}  // namespace
