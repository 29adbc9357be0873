// The skin library's unit start-up and shut-down in this process: what the
// units read at start (the shadow frames, the program's icons) and what
// they release at the end; the program's own run is StartupTest.cpp's.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <iterator>
#include <string>
#include <utility>

#include "imaging/LibMessageBox.h"
#include "imaging/acPNG.h"
#include "skin/data/SkinnedWindows.h"
#include "skin/data/sSkinManager.h"
#include "skin/data/sStyleSimply.h"
#include "skin/forms/SkinnedDialogs.h"
#include "skin/forms/SkinnedForms.h"
#include "skin/hooks/sSkinMenus.h"
#include "skin/startup/SkinLibraryStartup.h"

namespace {

int boxesShown = 0;
int CountBox(const MSGBOXPARAMSW*) { return ++boxesShown, IDOK; }

// Alpha of a pixel of a decoded 32-bit picture.
int AlphaAt(TPNGGraphic& picture, int x, int y) { return static_cast<const uint8_t*>(picture.ScanLine(y))[x * 4 + 3]; }

// The frame of skin/data/res/make_shadows.py: 48 x 48, margins 11 (left),
// 10 (top), 11 (right) and 12 (bottom) around a clear window rectangle, the
// shadow dropped by one pixel, soft to nothing at the picture's edge.
struct ShadowLook {
    int darkest = 0;
    int darkestY = -1;
};

ShadowLook CheckShadowFrame(TPNGGraphic* picture) {
    ShadowLook look;
    EXPECT_NE(picture, nullptr);
    if (!picture) return look;
    EXPECT_EQ(picture->Width(), 48);
    EXPECT_EQ(picture->Height(), 48);
    EXPECT_EQ(picture->PixelFormat(), pf32bit);
    if (picture->Width() != 48 || picture->Height() != 48 || picture->PixelFormat() != pf32bit) return look;
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 48; ++x) {
            const int a = AlphaAt(*picture, x, y);
            const bool inside = x >= 11 && x < 37 && y >= 10 && y < 36;
            const bool edge = x == 0 || y == 0 || x == 47 || y == 47;
            if (inside || edge) {
                EXPECT_EQ(a, 0) << x << "," << y;
            }
            if (a > look.darkest) look = {a, y};
        }
    }
    return look;
}

// The test program runs the tests with the library started; these tests
// stop it first and start it again afterwards.
class SkinUnitsTest : public ::testing::Test {
protected:
    void SetUp() override {
        StopSkinLibrary();
        savedBox_ = LibMessageBoxIndirect;
        LibMessageBoxIndirect = &CountBox;
        boxesShown = 0;
    }
    void TearDown() override {
        StartSkinLibrary();
        LibMessageBoxIndirect = savedBox_;
    }

private:
    int (*savedBox_)(const MSGBOXPARAMSW*) = nullptr;
};

TEST_F(SkinUnitsTest, StartReadsTheShadowFramesAndIconsStopReleasesWhatTheUnitsHold) {
    StartSkinLibrary();
    // This program was not started with "/acver".
    EXPECT_EQ(boxesShown, 0);

    const ShadowLook active = CheckShadowFrame(ShadowActivePng.get());
    const ShadowLook inactive = CheckShadowFrame(ShadowInactivePng.get());
    // The shadow falls below the form, and the active form's is darker.
    EXPECT_GE(active.darkestY, 36);
    EXPECT_GE(inactive.darkestY, 36);
    EXPECT_GT(active.darkest, inactive.darkest);
    EXPECT_GT(inactive.darkest, 0);
    // The program file's shell icons (the shell gives every program one).
    ASSERT_NE(AppIconSmall, nullptr);
    ASSERT_NE(AppIconLarge, nullptr);
    EXPECT_LT(AppIconSmall->Width(), AppIconLarge->Width());

    AddSkinnedForm(reinterpret_cast<TCustomForm*>(0x1000));
    UpdatedSectionName = L"BUTTON";
    MenuInfoCache.emplace_back().Bmp = std::make_unique<TBitmap>();
    ExtraLineCaption = L"Extra";
    ExtraLineSection = L"EXTRALINE";

    StopSkinLibrary();
    EXPECT_EQ(ShadowActivePng, nullptr);
    EXPECT_EQ(ShadowInactivePng, nullptr);
    EXPECT_EQ(AppIconSmall, nullptr);
    EXPECT_EQ(AppIconLarge, nullptr);
    EXPECT_TRUE(SkinnedForms.empty());
    EXPECT_TRUE(UpdatedSectionName.empty());
    EXPECT_TRUE(MenuInfoCache.empty());
    EXPECT_TRUE(ExtraLineCaption.empty());
    EXPECT_TRUE(ExtraLineSection.empty());
}

TEST_F(SkinUnitsTest, AUnitStartedTwiceStopsWithItsLastUser) {
    struct Row {
        const char* name;
        void (*start)();
        void (*stop)();
        bool (*holds)();
    } rows[] = {
        {"sSkinManager", &InitializeSSkinManager, &FinalizeSSkinManager, [] { return ShadowActivePng != nullptr; }},
        {"sStyleSimply", &InitializeSStyleSimply, &FinalizeSStyleSimply, [] { return AppIconSmall != nullptr; }},
        {"sSkinMenus", &InitializeSSkinMenus, &FinalizeSSkinMenus, [] { return !ExtraLineCaption.empty(); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        row.start();
        row.start();
        ExtraLineCaption = L"Extra";
        row.stop();
        EXPECT_TRUE(row.holds());
        row.stop();
        EXPECT_FALSE(row.holds());
        // A stop without a start is harmless.
        row.stop();
        ExtraLineCaption.clear();
    }
}

// A manager made before the library started, when the rooms above had not
// yet answered, gets its skinned menus when the library starts.
TEST_F(SkinUnitsTest, AManagerMadeBeforeTheStartGetsItsMenusWhenTheLibraryStarts) {
    // As before the program's first start: the start fills the table again.
    SkinnedWindows() = TSkinnedWindows{};
    TsSkinManager early(nullptr);
    EXPECT_EQ(early.SkinableMenus(), nullptr);
    StartSkinLibrary();
    EXPECT_NE(early.SkinableMenus(), nullptr);
    TsSkinManager later(nullptr);
    EXPECT_NE(later.SkinableMenus(), nullptr);
}

// The default manager's window-creation hook lives between the library's
// start and its stop: the stop takes it out (no window made or freed at the
// program's exit reaches the stopped units), a skin applied past the stop
// does not put it back, and the next start does.
TEST_F(SkinUnitsTest, TheCreationHookGoesWithTheStopAndComesBackWithTheStart) {
    StartSkinLibrary();
    TsSkinManager manager(nullptr);
    ASSERT_TRUE(manager.IsDefault());
    manager.SendNewSkin(false);
    ASSERT_TRUE(manager.SkinData->Active);
    ASSERT_TRUE(manager.GlobalHookInstalled);
    ASSERT_NE(CBTHookHandle, nullptr);

    StopSkinLibrary();
    EXPECT_FALSE(manager.GlobalHookInstalled);
    EXPECT_EQ(CBTHookHandle, nullptr);
    manager.SendNewSkin(false);
    EXPECT_FALSE(manager.GlobalHookInstalled);
    EXPECT_EQ(CBTHookHandle, nullptr);

    StartSkinLibrary();
    EXPECT_TRUE(manager.GlobalHookInstalled);
    EXPECT_NE(CBTHookHandle, nullptr);
    StopSkinLibrary();
    EXPECT_FALSE(manager.GlobalHookInstalled);
}

// An entry left empty would make a question of a lower room silently answer
// "none": once the library has started, the rooms above answer every one.
TEST(SkinRoomsTest, TheRoomsAboveAnswerEveryQuestionOnceTheLibraryStarted) {
    const TSkinnedWindows& w = SkinnedWindows();
    const std::pair<const char*, bool> windows[] = {
        {"providerForm", w.providerForm != nullptr},
        {"isProvider", w.isProvider != nullptr},
        {"toProvider", w.toProvider != nullptr},
        {"mdiProvider", w.mdiProvider != nullptr},
        {"menuLine", w.menuLine != nullptr},
        {"menuLineItemDrawn", w.menuLineItemDrawn != nullptr},
        {"hideMainForm", w.hideMainForm != nullptr},
        {"minimizeMainForm", w.minimizeMainForm != nullptr},
        {"restoreMainForm", w.restoreMainForm != nullptr},
        {"dropMainFormMenu", w.dropMainFormMenu != nullptr},
        {"mainFormPreview", w.mainFormPreview != nullptr},
        {"prepareSkinChange", w.prepareSkinChange != nullptr},
        {"lockForms", w.lockForms != nullptr},
        {"unlockForms", w.unlockForms != nullptr},
        {"broadcastToAppForms", w.broadcastToAppForms != nullptr},
        {"installHook", w.installHook != nullptr},
        {"uninstallHook", w.uninstallHook != nullptr},
        {"freeDialogProviders", w.freeDialogProviders != nullptr},
        {"redrawDialogs", w.redrawDialogs != nullptr},
        {"makeMenus", w.makeMenus != nullptr},
        {"freeMenus", w.freeMenus != nullptr},
        {"updateMenus", w.updateMenus != nullptr},
        {"hookPopupMenu", w.hookPopupMenu != nullptr},
        {"resetMenuBorders", w.resetMenuBorders != nullptr},
        {"drawMenuBorder", w.drawMenuBorder != nullptr},
    };
    for (const auto& [name, filled] : windows) EXPECT_TRUE(filled) << "SkinnedWindows()." << name;
    const TSkinnedDialogs& d = SkinnedDialogs();
    const std::pair<const char*, bool> dialogs[] = {
        {"handle", d.handle != nullptr},
        {"skinData", d.skinData != nullptr},
        {"borderForm", d.borderForm != nullptr},
        {"coverForm", d.coverForm != nullptr},
        {"moveTimer", d.moveTimer != nullptr},
        {"paintAll", d.paintAll != nullptr},
        {"offsetX", d.offsetX != nullptr},
        {"offsetY", d.offsetY != nullptr},
        {"shadowSize", d.shadowSize != nullptr},
        {"captionHeight", d.captionHeight != nullptr},
        {"printControls", d.printControls != nullptr},
        {"formState", d.formState != nullptr},
        {"iconRect", d.iconRect != nullptr},
        {"buttonAt", d.buttonAt != nullptr},
        {"buttonRules", d.buttonRules != nullptr},
        {"setHotButton", d.setHotButton != nullptr},
        {"killAnimations", d.killAnimations != nullptr},
        {"skinNewWindow", d.skinNewWindow != nullptr},
        {"providerWindow", d.providerWindow != nullptr},
    };
    for (const auto& [name, filled] : dialogs) EXPECT_TRUE(filled) << "SkinnedDialogs()." << name;
    // Both tables hold only entries, each named above: an entry added to a
    // table and not to its list here fails.
    EXPECT_EQ(std::size(windows) * sizeof(void (*)()), sizeof(TSkinnedWindows)) << "an entry is not listed";
    EXPECT_EQ(std::size(dialogs) * sizeof(void (*)()), sizeof(TSkinnedDialogs)) << "an entry is not listed";
}

// A manager made after the start has its skinned menus, and a freed entry
// of the dialog providers' list has no window.
TEST(SkinRoomsTest, AManagerGetsItsMenusAndAFreedDialogEntryHasNoWindow) {
    TsSkinManager manager(nullptr);
    EXPECT_NE(manager.SkinableMenus(), nullptr);
    EXPECT_EQ(DialogProviderWindow(nullptr), nullptr);
}

}  // namespace
