// What the form provider tests share: a generated skin with the frame
// sections loaded once per program into the default manager, and hidden
// toolkit forms that own providers.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <memory>

#include "skin/library/sCommonData.h"
#include "skin/library/sSkinManager.h"
#include "skin/library/sSkinProvider.h"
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

class ProviderTest : public testing::Test {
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
        if (!manager->Active()) manager->SetActive(true);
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
