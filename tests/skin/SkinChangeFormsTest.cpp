// What a skin change does to each shown skinned form: a form with a border
// window keeps its present image in the border window while frozen, every
// form is frozen and thawed in pairs and gets its region and border window
// back once, and a skin applied with repaint leaves no form frozen.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "imaging/AlphaComposition.h"
#include "imaging/WindowAnimation.h"
#include "skin/data/sCommonData.h"
#include "skin/data/sSkinManager.h"
#include "skin/data/sStyleSimply.h"
#include "skin/forms/SkinnedForms.h"
#include "tests/skin/ManagerFixture.h"
#include "tests/skin/SkinGenerator.h"
#include "tests/skin/SkinnedFormsSupport.h"
#include "tests/skin/SnapshotSupport.h"
#include "tests/support/Scratch.h"
#include "toolkit/core/Application.h"
#include "toolkit/core/Subclass.h"
#include "toolkit/core/SysUtils.h"
#include "toolkit/graphics/GdiScopes.h"

namespace {

using skintest::SpyForm;
using skintest::TestProvider;
using snaptest::LayeredSpy;

constexpr uint32_t kCoverPixel = 0xFF336699;

// A border window with a window of its own that counts its repaints.
class CountingBorder : public TacBorderForm {
public:
    explicit CountingBorder(TsSkinProvider* owner) {
        sp = owner;
        SkinData = owner->FCommonData;
        AForm.reset(TCustomForm::New<TForm>(nullptr));
        AForm->SetBorderStyle(bsNone);
        AForm->SetBounds(10, 10, 200, 150);
        AForm->HandleNeeded();
    }
    void PaintAll() override {}
    HRGN MakeRgn(int, int) override { return CreateRectRgn(0, 0, 200, 150); }
    void CreateNewForm() override {}
    int OffsetY() override { return 0; }
    void UpdateExBordersPos(bool, BYTE) override { ++placed; }
    int placed = 0;
};

// A shown form with a stand-in provider of the manager.
struct SkinnedSpy {
    SkinnedSpy(TsSkinManager* manager, bool withBorder) : data(nullptr, false) {
        form.reset(TCustomForm::New<SpyForm>(nullptr));
        form->SetBounds(20, 20, 200, 150);
        provider = new TestProvider(form.get());  // the form owns it
        data.SetSkinManager(manager);
        data.FCacheBmp = CreateBmp32(200, 150);
        provider->FCommonData = &data;
        provider->Form = form.get();
        form->provider = provider;
        if (withBorder) {
            auto border = std::make_unique<CountingBorder>(provider);
            borderForm = border.get();
            provider->BorderForm = std::move(border);
        }
        AddSkinnedForm(form.get());
        form->Show();
    }
    ~SkinnedSpy() {
        RemoveSkinnedForm(form.get());
        form->provider = nullptr;
        provider->BorderForm.reset();
    }
    TsCommonData data;
    TOwnedComponent<SpyForm> form;
    TestProvider* provider = nullptr;
    CountingBorder* borderForm = nullptr;
};

class SkinChangeForms : public testing::Test {
protected:
    void SetUp() override {
        saved.swap(SkinnedForms);
        manager.reset(new TsSkinManager(nullptr));
        ASSERT_EQ(DefaultSkinManager, manager.get());
        // The change animation itself is the show animations' (pinned there).
        manager->AnimEffects()->SkinChanging()->SetActive(false);
        AnimationInProgress = false;
    }
    void TearDown() override {
        AnimationInProgress = false;
        plain.reset();
        bordered.reset();
        manager.reset();
        SkinnedForms.swap(saved);
    }

    std::vector<TCustomForm*> saved;
    TOwnedComponent<TsSkinManager> manager;
    std::unique_ptr<SkinnedSpy> plain, bordered;
};

TEST_F(SkinChangeForms, BorderWindowShowsTheCoverWhileFrozenAndEachFormThawsOnce) {
    plain = std::make_unique<SkinnedSpy>(manager.get(), false);
    bordered = std::make_unique<SkinnedSpy>(manager.get(), true);
    ASSERT_EQ(FormsOfManager(manager.get()).size(), 2u);
    LayeredSpy spy;

    PrepareSkinChangeAnimation(manager.get());
    EXPECT_FALSE(plain->provider->FormState & kfsSkinChanging);
    EXPECT_FALSE(plain->provider->CoverBmp);
    EXPECT_TRUE(bordered->provider->FormState & kfsSkinChanging);
    ASSERT_TRUE(bordered->provider->CoverBmp);
    EXPECT_EQ(bordered->provider->CoverBmp->Width(), 200);
    EXPECT_EQ(bordered->provider->CoverBmp->Height(), 150);
    EXPECT_TRUE(plain->provider->FInAnimation);
    EXPECT_TRUE(bordered->provider->FInAnimation);

    // A known cover image: the one the border window must show.
    TBitmap* cover = bordered->provider->CoverBmp.get();
    for (int y = 0; y < cover->Height(); ++y) {
        auto* row = static_cast<uint32_t*>(cover->ScanLine(y));
        for (int x = 0; x < cover->Width(); ++x) row[x] = kCoverPixel;
    }
    LockSkinnedForms(manager.get());
    const HWND border = bordered->borderForm->AForm->Handle();
    const std::vector<snaptest::LayeredCall>& calls = LayeredSpy::Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].wnd, border);
    EXPECT_EQ(calls[0].blend.SourceConstantAlpha, 255);
    ASSERT_FALSE(calls[0].pixels.empty());
    EXPECT_EQ(calls[0].Pixel(5, 5), kCoverPixel);
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    EXPECT_NE(GetWindowRgn(border, region), ERROR);
    DeleteObject(region);
    EXPECT_EQ(plain->form->redraws, std::vector<bool>{false});
    EXPECT_EQ(bordered->form->redraws, std::vector<bool>{false});

    UnlockSkinnedForms(manager.get(), true);
    EXPECT_EQ(plain->form->redraws, (std::vector<bool>{false, true}));
    EXPECT_EQ(bordered->form->redraws, (std::vector<bool>{false, true}));
    EXPECT_EQ(bordered->borderForm->placed, 1);
    EXPECT_FALSE(bordered->provider->FormState & kfsSkinChanging);
    EXPECT_FALSE(plain->provider->FInAnimation);
    EXPECT_FALSE(bordered->provider->FInAnimation);
}

// The Windows version the code sees, for the length of a scope.
class MajorVersionScope {
public:
    explicit MajorVersionScope(int major) { Win32MajorVersion = major; }
    ~MajorVersionScope() { InitWindowsVersion(); }
    MajorVersionScope(const MajorVersionScope&) = delete;
    MajorVersionScope& operator=(const MajorVersionScope&) = delete;
};

// Thawing builds a form's region again. Before Windows Vista the region is
// taken off first and then set; later the region the form has stays when
// the one built has its shape.
TEST_F(SkinChangeForms, ThawingTakesTheRegionOffFirstOnlyBeforeVista) {
    bordered = std::make_unique<SkinnedSpy>(manager.get(), true);
    const HWND wnd = bordered->form->Handle();
    bordered->provider->UpdateRegion(false);
    const auto hasRegion = [wnd] {
        const UniqueGdiObject<HRGN> rgn(CreateRectRgn(0, 0, 0, 0));
        return GetWindowRgn(wnd, rgn.get()) != ERROR;
    };
    ASSERT_TRUE(hasRegion());
    // Whether the form had a region after each change of its place or frame.
    std::vector<bool> regions;
    constexpr const wchar_t* kSpy = L"VxRegionSpy";
    ASSERT_TRUE(AttachSubclass(wnd, kSpy, nullptr, [&](HWND w, TMessage& msg) {
        if (msg.Msg == WM_WINDOWPOSCHANGED) regions.push_back(hasRegion());
        CallPrevious(w, msg);
    }));
    struct Row {
        const char* name;
        int major;
        std::vector<bool> regions;
    } const rows[] = {
        {"Windows XP", 5, {false, true}},
        {"Windows Vista", 6, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const MajorVersionScope version(row.major);
        regions.clear();
        PrepareSkinChangeAnimation(manager.get());
        LockSkinnedForms(manager.get());
        UnlockSkinnedForms(manager.get(), true);
        EXPECT_EQ(regions, row.regions);
        EXPECT_TRUE(hasRegion());
    }
    DetachSubclass(wnd, kSpy);
}

TEST_F(SkinChangeForms, MinimizedFormIsLeftAlone) {
    bordered = std::make_unique<SkinnedSpy>(manager.get(), true);
    ShowWindow(bordered->form->Handle(), SW_MINIMIZE);
    LayeredSpy spy;
    PrepareSkinChangeAnimation(manager.get());
    LockSkinnedForms(manager.get());
    UnlockSkinnedForms(manager.get(), true);
    EXPECT_FALSE(bordered->provider->CoverBmp);
    EXPECT_FALSE(bordered->provider->FInAnimation);
    EXPECT_TRUE(LayeredSpy::Calls().empty());
    EXPECT_EQ(bordered->borderForm->placed, 0);
    // Thawing is sent to every form of the manager; freezing was not.
    EXPECT_EQ(bordered->form->redraws, std::vector<bool>{true});
}

// Applying a skin with repaint freezes the forms: they thaw again once
// they have it.
TEST_F(SkinChangeForms, ApplyingASkinLeavesNoFormFrozen) {
    ScratchDir dir(L"changeskins");
    mgrtest::CaughtBoxes boxes;
    skingen::SkinGenerator skin;
    ASSERT_TRUE(skin.WriteFolder(dir / L"Test"));
    plain = std::make_unique<SkinnedSpy>(manager.get(), false);
    manager->SetSkinDirectory(dir.path());
    manager->SetSkinName(L"Test");
    ASSERT_TRUE(manager->SkinData->Active);
    plain->form->redraws.clear();
    plain->provider->FInAnimation = false;
    manager->UpdateSkin(true);
    ASSERT_FALSE(plain->form->redraws.empty());
    EXPECT_FALSE(plain->form->redraws.front());
    EXPECT_TRUE(plain->form->redraws.back());
    EXPECT_FALSE(plain->provider->FInAnimation);
    EXPECT_FALSE(AnimationInProgress);
}

}  // namespace
