// What the form provider tests share: a generated skin with the frame
// sections loaded once per program into the default manager, and hidden
// toolkit forms that own providers.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <memory>

#include "skin/data/sCommonData.h"
#include "skin/data/sSkinManager.h"
#include "skin/forms/sSkinProvider.h"
#include "tests/skin/ManagerFixture.h"
#include "tests/skin/SkinGenerator.h"
#include "tests/support/Scratch.h"
#include "toolkit/windows/Forms.h"

namespace provtest {

using FormPtr = TOwnedComponent<TForm>;

// A hidden toolkit form with a window.
inline FormPtr MakeForm(TFormBorderStyle style = bsSizeable, int width = 320, int height = 200) {
    FormPtr form(TCustomForm::New<TForm>(nullptr));
    form->SetBorderStyle(style);
    form->SetBounds(40, 30, width, height);
    form->HandleNeeded();
    return form;
}

// A border window that only stands beside its provider (no window): what
// the geometry reads of it is that it exists and whose skin data it shows.
class BareBorderForm : public TacBorderForm {
public:
    explicit BareBorderForm(TsSkinProvider* provider) {
        sp = provider;
        SkinData = provider->FCommonData;
    }
    void PaintAll() override {}
    HRGN MakeRgn(int, int) override { return nullptr; }
    void CreateNewForm() override {}
    int OffsetY() override { return 0; }
    void UpdateExBordersPos(bool, BYTE) override {}
};

// Sets skin values of the loaded skin and the manager's shadow for its
// lifetime.
class SkinValuesScope {
public:
    explicit SkinValuesScope(TsSkinManager* manager)
        : manager_(manager), saved_(*manager->SkinData), savedShadow_(manager->FormShadowSize) {}
    ~SkinValuesScope() {
        TsSkinData& data = *manager_->SkinData;
        data.ExBorderWidth = saved_.ExBorderWidth;
        data.ExTitleHeight = saved_.ExTitleHeight;
        data.ExMaxHeight = saved_.ExMaxHeight;
        data.ExCenterOffs = saved_.ExCenterOffs;
        data.ExDrawMode = saved_.ExDrawMode;
        data.BITopMargin = saved_.BITopMargin;
        data.BILeftMargin = saved_.BILeftMargin;
        manager_->FormShadowSize = savedShadow_;
    }
    SkinValuesScope(const SkinValuesScope&) = delete;
    SkinValuesScope& operator=(const SkinValuesScope&) = delete;
    TsSkinData& data() { return *manager_->SkinData; }

private:
    struct Values {
        explicit Values(const TsSkinData& d)
            : ExBorderWidth(d.ExBorderWidth),
              ExTitleHeight(d.ExTitleHeight),
              ExMaxHeight(d.ExMaxHeight),
              ExCenterOffs(d.ExCenterOffs),
              ExDrawMode(d.ExDrawMode),
              BITopMargin(d.BITopMargin),
              BILeftMargin(d.BILeftMargin) {}
        int16_t ExBorderWidth, ExTitleHeight, ExMaxHeight, ExCenterOffs, ExDrawMode, BITopMargin, BILeftMargin;
    };
    TsSkinManager* manager_;
    Values saved_;
    RECT savedShadow_;
};

// Style bits added to and taken from a window.
inline void ChangeStyle(HWND wnd, DWORD add, DWORD remove) {
    const LONG_PTR style = GetWindowLongPtrW(wnd, GWL_STYLE);
    SetWindowLongPtrW(wnd, GWL_STYLE, (style | add) & ~static_cast<LONG_PTR>(remove));
}

class ProviderTest : public testing::Test {
protected:
    static void SetUpTestSuite() { SetUpSkin(nullptr); }
    // The suite's skin, with what More adds or changes (when given) before
    // it is written and loaded.
    static void SetUpSkin(void (*More)(skingen::SkinGenerator&)) {
        shared = std::make_unique<Shared>();
        // The image of user caption buttons.
        skingen::MaskRequest titleButton;
        titleButton.imageCount = 3;
        titleButton.stateWidth = 16;
        titleButton.stateHeight = 14;
        shared->skin.AddImage("GLOBALINFO", "TITLEBUTTON", titleButton);
        if (More) More(shared->skin);
        ASSERT_TRUE(shared->skin.WriteFolder(shared->dir / L"Test"));
        shared->manager->SetSkinDirectory(shared->dir.path());
        shared->manager->SetSkinName(L"Test");
    }
    static void TearDownTestSuite() { shared.reset(); }
    void SetUp() override {
        manager = shared->manager.get();
        if (!manager->Active()) manager->SetActive(true);
        // These tests give their forms providers by hand: the window-creation
        // hook the applied skin installed would give them run-time ones.
        manager->UnInstallHook();
        ASSERT_TRUE(manager->SkinData->Active);
        ASSERT_EQ(DefaultSkinManager, manager);
    }

    struct Shared {
        ScratchDir dir{L"provskins"};
        mgrtest::CaughtBoxes boxes;
        skingen::SkinGenerator skin;
        std::unique_ptr<TsSkinManager> manager = std::make_unique<TsSkinManager>();
    };
    static inline std::unique_ptr<Shared> shared;
    TsSkinManager* manager = nullptr;
};

}  // namespace provtest
