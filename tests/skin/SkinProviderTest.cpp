// The form skin provider's life cycle on hidden toolkit forms.
#include <windows.h>

#include <gtest/gtest.h>

#include "imaging/SkinCommands.h"
#include "imaging/sMessages.h"
#include "skin/library/sStyleSimply.h"
#include "tests/skin/ProviderFixture.h"
#include "toolkit/core/Object.h"

namespace {

using provtest::FormPtr;
using provtest::MakeForm;
using provtest::ProviderTest;

TEST_F(ProviderTest, OnlyAFormMayOwnAProvider) {
    TOwnedComponent<TComponent> notAForm(new TComponent(nullptr));
    for (TComponent* owner : {notAForm.get(), static_cast<TComponent*>(nullptr)}) {
        try {
            new TsSkinProvider(owner);
            ADD_FAILURE() << "no exception";
        } catch (const EAbort& e) {
            EXPECT_EQ(e.Message(), L"TsSkinProvider component may be used with forms only!");
        }
    }
    EXPECT_EQ(notAForm->ComponentCount(), 0);
}

TEST_F(ProviderTest, TakesOverTheFormsProcedureAndGivesItBack) {
    FormPtr form = MakeForm();
    auto* provider = new TsSkinProvider(form.get());
    EXPECT_EQ(provider->Form, form.get());
    EXPECT_EQ(PerformSkinCommand(form.get(), scmGetProvider), reinterpret_cast<LRESULT>(provider));
    EXPECT_EQ(PerformSkinCommand(form.get(), scmIsSkinned), 1);
    provider->Free();
    EXPECT_EQ(PerformSkinCommand(form.get(), scmGetProvider), 0);
}

}  // namespace
