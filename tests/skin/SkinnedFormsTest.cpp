// The list of skinned forms and the broadcasts over the application's forms.
#include <gtest/gtest.h>

#include <vector>

#include "skin/data/sStyleSimply.h"
#include "skin/forms/SkinnedForms.h"
#include "tests/skin/SkinnedFormsSupport.h"
#include "toolkit/core/Application.h"

namespace {

using skintest::kToldMessage;
using skintest::SpyForm;

// SkinnedForms is the library's; each test leaves it as it found it.
class SkinnedFormsTest : public ::testing::Test {
protected:
    void SetUp() override { saved_.swap(SkinnedForms); }
    void TearDown() override {
        for (SpyForm* form : forms_) form->Free();
        SkinnedForms.swap(saved_);
    }
    SpyForm* NewForm() {
        forms_.push_back(TCustomForm::New<SpyForm>(Application));
        forms_.back()->Handle();  // hidden
        return forms_.back();
    }

    std::vector<SpyForm*> forms_;
    std::vector<TCustomForm*> saved_;
};

TEST_F(SkinnedFormsTest, RemovingAFormKeepsTheOthers) {
    // Forms only as addresses: the list never looks into them.
    TCustomForm* a = reinterpret_cast<TCustomForm*>(0x1000);
    TCustomForm* b = reinterpret_cast<TCustomForm*>(0x2000);
    TCustomForm* c = reinterpret_cast<TCustomForm*>(0x3000);
    struct Row {
        const char* name;
        std::vector<TCustomForm*> before;
        TCustomForm* removed;
        std::vector<TCustomForm*> after;
    } rows[] = {
        {"the second of three", {a, b, c}, b, {a, c}},
        {"the last of three", {a, b, c}, c, {a, b}},
        {"the first of three takes the last's place", {a, b, c}, a, {c, b}},
        {"the only one", {a}, a, {}},
        {"one not in the list", {a, b}, c, {a, b}},
        {"one added twice", {a, b, a}, a, {b}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SkinnedForms.clear();
        for (TCustomForm* form : row.before) AddSkinnedForm(form);
        EXPECT_EQ(SkinnedForms, row.before);
        RemoveSkinnedForm(row.removed);
        EXPECT_EQ(SkinnedForms, row.after);
    }
    SkinnedForms.clear();
}

TEST_F(SkinnedFormsTest, ABroadcastReachesEveryFormOnceSkinnedFormsThroughTheList) {
    SpyForm* plain = NewForm();
    SpyForm* skinned = NewForm();
    skinned->skinned = true;
    AddSkinnedForm(skinned);
    // A skinned form that is not in the list is for its provider to add;
    // the application's walk leaves it to the list.
    SpyForm* unlisted = NewForm();
    unlisted->skinned = true;

    TMessage message{kToldMessage, 0, 0, 0};
    BroadcastToAppForms(message);
    EXPECT_EQ(plain->told, 1);
    EXPECT_EQ(skinned->told, 1);
    EXPECT_EQ(unlisted->told, 0);

    // The list alone reaches only its forms.
    BroadcastToSkinnedForms(message);
    EXPECT_EQ(plain->told, 1);
    EXPECT_EQ(skinned->told, 2);
}

}  // namespace
