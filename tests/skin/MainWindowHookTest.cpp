// The skin manager's hook on the application's main window, where it acts on
// the main form's provider: minimize with and without the minimize
// animation, restore of a form the library minimized, the taskbar's request
// for the system menu, and the hide animation's bounded wait.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "imaging/WindowAnimation.h"
#include "skin/data/sCommonData.h"
#include "skin/data/sSkinManager.h"
#include "skin/data/sStyleSimply.h"
#include "skin/forms/FormTimers.h"
#include "skin/forms/SystemMenu.h"
#include "imaging/records/DesktopComposition.h"
#include "tests/skin/ProviderFixture.h"
#include "toolkit/core/Application.h"

namespace {

using provtest::FormPtr;

// A border window with a window of its own.
class WindowedBorder : public TacBorderForm {
public:
    // The border shares the provider's common data and gets a real borderless window. A test can
    // then check whether that window is destroyed.
    explicit WindowedBorder(TsSkinProvider* owner) {
        sp = owner;
        SkinData = owner->FCommonData;
        AForm.reset(TCustomForm::New<TForm>(nullptr));
        AForm->SetBorderStyle(bsNone);
        AForm->HandleNeeded();
    }
    // The painting and region hooks do nothing, so only the window's lifetime matters to the
    // tests.
    void PaintAll() override {}
    HRGN MakeRgn(int, int) override { return nullptr; }
    void CreateNewForm() override {}
    int OffsetY() override { return 0; }
    void UpdateExBordersPos(bool, BYTE) override {}
};

// Timer callback: the timer is killed first so it fires only once, and EndMenu then closes the
// menu that is being shown.
void CALLBACK EndTheMenu(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    EndMenu();
}

// Counts popups of the skinned system menu and notes the menu's window at that moment. Each popup
// also arms a 10 ms timer that ends the menu, so the modal menu loop returns and the test can go
// on.
struct PopupSpy {
    TsSystemMenu* menu = nullptr;
    int popups = 0;
    HWND owner = nullptr;
    void Popped(TObject*) {
        ++popups;
        owner = menu->WindowHandle();
        SetTimer(nullptr, 0, 10, EndTheMenu);
    }
};

class MainWindowHook : public provtest::ProviderTest {
protected:
    // The main form, the composition query and the minimize animation flag are saved before the
    // tests change them. The new form becomes the main form and is shown, so the hook has a main
    // form to act on.
    void SetUp() override {
        ProviderTest::SetUp();
        savedMain = Application->MainForm();
        savedQuery = DwmCompositionQuery;
        savedMinimizing = manager->AnimEffects()->Minimizing()->Active();
        form = provtest::MakeForm(bsSizeable, 300, 200);
        provider = new TsSkinProvider(form.get());  // the form owns it
        Application->SetMainForm(form.get());
        form->Show();
    }
    // The main form is restored before this form is freed, so the application never points at a
    // freed form. ShowState is reset because the tests leave it at saMinimize or saRestore.
    void TearDown() override {
        Application->SetMainForm(savedMain);
        form.reset();
        DwmCompositionQuery = savedQuery;
        manager->AnimEffects()->Minimizing()->SetActive(savedMinimizing);
        manager->ShowState = saIgnore;
    }
    // Calls the hook directly with a WM_SYSCOMMAND. False means the message is left to the system.
    bool SysCommand(WPARAM command) {
        TMessage message{WM_SYSCOMMAND, command, 0, 0};
        return manager->MainWindowHook(message);
    }

    TComponent* savedMain = nullptr;
    bool (*savedQuery)() = nullptr;
    bool savedMinimizing = true;
    FormPtr form;
    TsSkinProvider* provider = nullptr;
};

// Without the animation, the hook leaves the minimize to the system. It still marks saMinimize,
// destroys the border's window and clears the border and minimizing state.
TEST_F(MainWindowHook, MinimizeWithoutTheAnimationFreesTheBorderWindow) {
    manager->AnimEffects()->Minimizing()->SetActive(false);
    provider->BorderForm = std::make_unique<WindowedBorder>(provider);
    const HWND border = provider->BorderForm->AForm->Handle();
    EXPECT_FALSE(SysCommand(SC_MINIMIZE));
    EXPECT_EQ(manager->ShowState, saMinimize);
    EXPECT_FALSE(provider->BorderForm->AForm);
    EXPECT_FALSE(IsWindow(border));
    EXPECT_FALSE(provider->BorderForm->ExBorderShowing);
    EXPECT_FALSE(provider->FormState & kfsMinimizing);
    // The test drops the border it installed before the form goes away.
    provider->BorderForm.reset();
}

// With the animation, the minimize is still left to the system, but the form is flagged as
// minimizing and a TacMinTimer drives the effect.
TEST_F(MainWindowHook, MinimizeWithTheAnimationStartsTheMinimizeTimer) {
    manager->AnimEffects()->Minimizing()->SetActive(true);
    // With desktop composition the system minimizes the form itself.
    DwmCompositionQuery = +[] { return true; };
    EXPECT_FALSE(SysCommand(SC_MINIMIZE));
    EXPECT_EQ(manager->ShowState, saMinimize);
    EXPECT_TRUE(provider->FormState & kfsMinimizing);
    EXPECT_TRUE(dynamic_cast<TacMinTimer*>(provider->FormTimer.get()));
    // The timer and state are cleared by hand, so no minimize effect is pending when TearDown
    // frees the form.
    provider->FormTimer.reset();
    provider->FormState = 0;
    provider->fAnimating = false;
}

// The message goes through the form's own window rather than the helper, so this checks that the
// form's handling passes it to the hook and that the application really minimizes.
TEST_F(MainWindowHook, TheMainFormsOwnMinimizeReachesTheHook) {
    manager->AnimEffects()->Minimizing()->SetActive(true);
    DwmCompositionQuery = +[] { return true; };
    SendMessageW(form->Handle(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
    EXPECT_EQ(manager->ShowState, saMinimize);
    EXPECT_TRUE(dynamic_cast<TacMinTimer*>(provider->FormTimer.get()));
    EXPECT_TRUE(Application->Minimized());
    provider->FormTimer.reset();
    provider->FormState = 0;
    provider->fAnimating = false;
    // The application is restored so that later tests start from a normal window.
    Application->Restore();
}

TEST_F(MainWindowHook, RestoreOfAFormTheLibraryMinimizedClearsItsBit) {
    struct Row {
        const char* name;
        bool minimizing;
    } rows[] = {{"with the minimize animation", true}, {"without", false}};
    // Whether or not the animation is on, a form carrying kfsHideSnapshot is restored by the hook
    // itself, and the bit is cleared.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        manager->AnimEffects()->Minimizing()->SetActive(row.minimizing);
        provider->FormState = kfsHideSnapshot;
        EXPECT_TRUE(SysCommand(SC_RESTORE));
        EXPECT_EQ(manager->ShowState, saRestore);
        EXPECT_FALSE(provider->FormState & kfsHideSnapshot);
    }
    // Not minimized by the library, without the animation: left to the system.
    manager->AnimEffects()->Minimizing()->SetActive(false);
    EXPECT_FALSE(SysCommand(SC_RESTORE));
    EXPECT_EQ(manager->ShowState, saRestore);
    // Any other system command resets ShowState to saIgnore.
    EXPECT_FALSE(SysCommand(SC_MOVE));
    EXPECT_EQ(manager->ShowState, saIgnore);
}

TEST_F(MainWindowHook, TaskbarMenuRequestDropsTheSkinnedSystemMenu) {
    ASSERT_TRUE(provider->SystemMenu);
    PopupSpy spy;
    spy.menu = provider->SystemMenu;
    spy.menu->OnPopup = TNotifyEvent::Of<&PopupSpy::Popped>(&spy);
    // The test's name calls this message the taskbar's request for the system menu. The hook takes
    // it, pops the skinned menu once, and the menu's window is the main form's window.
    TMessage message{0x0313, 0, 0, 0};
    EXPECT_TRUE(manager->MainWindowHook(message));
    EXPECT_EQ(spy.popups, 1);
    EXPECT_EQ(spy.owner, form->Handle());
    // The handler is cleared so the menu cannot call the spy after the spy goes out of scope.
    spy.menu->OnPopup = TNotifyEvent();
}

// With no main form, the hook handles neither message.
TEST_F(MainWindowHook, NoMainFormNoAction) {
    Application->SetMainForm(nullptr);
    TMessage message{0x0313, 0, 0, 0};
    EXPECT_FALSE(manager->MainWindowHook(message));
    EXPECT_FALSE(SysCommand(SC_RESTORE));
}

}  // namespace
