// Freezing and unfreezing the skinned forms of a manager around a skin
// change: shown forms (a form of the manager is a visible one).
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "imaging/WindowAnimation.h"
#include "skin/data/sCommonData.h"
#include "skin/data/sSkinManager.h"
#include "skin/data/sStyleSimply.h"
#include "skin/forms/SkinnedForms.h"
#include "tests/skin/SkinnedFormsSupport.h"
#include "toolkit/core/Application.h"

namespace {

using skintest::SpyForm;
using skintest::TestProvider;

TEST(SkinFreezeTest, AMinimizedApplicationFreezesNothing) {
    std::vector<TCustomForm*> saved;
    // The global skinned-form list is emptied for the test and put back at its end, so the
    // manager's calls see only this form.
    saved.swap(SkinnedForms);
    TOwnedComponent<TsSkinManager> manager(new TsSkinManager(nullptr));
    ASSERT_EQ(DefaultSkinManager, manager.get());
    TOwnedComponent<SpyForm> form(TCustomForm::New<SpyForm>(nullptr));
    auto* provider = new TestProvider(form.get());
    TsCommonData data(provider, false);
    data.SetSkinManager(manager.get());
    // The provider, its common data and the form are linked both ways; the form's link is cleared
    // before the form is destroyed.
    provider->FCommonData = &data;
    provider->Form = form.get();
    form->provider = provider;
    AddSkinnedForm(form.get());
    form->Show();
    ASSERT_EQ(FormsOfManager(manager.get()), std::vector<TCustomForm*>{form.get()});

    struct Row {
        const char* name;
        bool minimized;
    } rows[] = {{"restored", false}, {"minimized", true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // On the minimized row each of the three calls is expected to leave every flag and the
        // redraw record untouched.
        if (row.minimized) Application->Minimize();
        const bool acts = !row.minimized;
        form->redraws.clear();
        provider->FInAnimation = false;
        // A nonzero form state lets the check after unlocking see it cleared to zero.
        provider->FormState = 0x1000;

        // Each call's flags are reset first, so each check shows that call's own effect.
        AnimationInProgress = false;
        PrepareSkinChangeAnimation(manager.get());
        EXPECT_EQ(AnimationInProgress, acts);
        EXPECT_EQ(provider->FInAnimation, acts);

        AnimationInProgress = false;
        provider->FInAnimation = false;
        LockSkinnedForms(manager.get());
        EXPECT_EQ(AnimationInProgress, acts);
        EXPECT_EQ(provider->FInAnimation, acts);
        // When acting, locking records one redraw with false.
        const std::vector<bool> locked = acts ? std::vector<bool>{false} : std::vector<bool>{};
        EXPECT_EQ(form->redraws, locked);

        // The flag starts true here, so clearing it shows the unlock acted.
        AnimationInProgress = true;
        UnlockSkinnedForms(manager.get(), false);
        EXPECT_EQ(AnimationInProgress, !acts);
        // Unlocking then adds two true redraws after the lock's false one.
        const std::vector<bool> unlocked = acts ? std::vector<bool>{false, true, true} : std::vector<bool>{};
        EXPECT_EQ(form->redraws, unlocked);
        EXPECT_EQ(provider->FormState, acts ? 0u : 0x1000u);
        // Restoring after each row lets the next row start from a restored application.
        Application->Restore();
    }
    AnimationInProgress = false;
    RemoveSkinnedForm(form.get());
    form->provider = nullptr;
    SkinnedForms.swap(saved);
}

}  // namespace
