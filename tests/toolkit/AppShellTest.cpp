/*
 * Tests the toolkit's application shell. It covers application-wide message and exception events,
 * minimising and restoring the main form and its taskbar button, embedding one form in a panel of
 * another, control names published on windows for other processes to read, and hints. The global
 * Application object is shared by every test, so each fixture or test puts back the handlers,
 * flags and pauses it changes. Small recorder structs stand in for user handlers and collect what
 * they are told. Most checks come after a Pump call, so posted messages have been run through the
 * loop first.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "WindowTestSupport.h"
#include "toolkit/core/Boundary.h"
#include "toolkit/windows/AppEvents.h"
#include "toolkit/windows/Edit.h"
#include "toolkit/windows/ExtCtrls.h"
#include "toolkit/windows/Forms.h"
#include "toolkit/windows/HintWindow.h"
#include "toolkit/windows/Label.h"

namespace {

// A private message in the WM_APP range, which Windows leaves to applications, so it cannot clash
// with system or toolkit messages.
constexpr UINT kProbe = WM_APP + 17;

// ---- application events ----------------------------------------------------------

struct MessageWatch {
    // The wParam of each probe this watcher saw, in order; other messages never enter it.
    std::vector<UINT> seen;
    bool swallow = false;
    void Message(MSG& msg, bool& handled) {
        // Everything but the probe is ignored, so the loop's own traffic does not disturb the
        // recorded sequence.
        if (msg.message != kProbe) return;
        seen.push_back(static_cast<UINT>(msg.wParam));
        // Setting handled is what stops later OnMessage handlers and the target window from seeing
        // the message.
        if (swallow) handled = true;
    }
    std::vector<std::string> errors;
    void Exception(TObject*, const std::exception& e) { errors.push_back(e.what()); }
};

// A form that notes the probe reaching its window.
class ProbeForm : public TForm {
public:
    using TForm::TForm;
    std::vector<UINT> dispatched;
    // Runs before TForm's own handling. The early return keeps the probe away from TForm, so
    // dispatched shows exactly which probes reached the window.
    void Dispatch(TMessage& msg) override {
        if (msg.Msg == kProbe) {
            dispatched.push_back(static_cast<UINT>(msg.WParam));
            return;
        }
        TForm::Dispatch(msg);
    }
};

// Traces three posts with wParam 1, 2 and 3: {1} reaches all three listeners, 2 stops at the
// swallowing first watcher, and 3 skips the freed component.
TEST(ApplicationEventsTest, OnMessageSeesPostedMessagesBeforeTheirWindow) {
    auto* form = TCustomForm::New<ProbeForm>(nullptr);
    MessageWatch first, second;
    auto* events1 = new TApplicationEvents(form);
    // events2 is never freed here; it is left to its owner, the form, at the end of the test.
    auto* events2 = new TApplicationEvents(form);
    events1->OnMessage = TMessageEvent::Of<&MessageWatch::Message>(&first);
    events2->OnMessage = TMessageEvent::Of<&MessageWatch::Message>(&second);
    HWND window = form->Handle();

    // Posted, not sent, because OnMessage hooks the message loop; a sent message would bypass the
    // queue.
    PostMessageW(window, kProbe, 1, 0);
    Pump(20);
    EXPECT_EQ(first.seen, (std::vector<UINT>{1}));
    EXPECT_EQ(second.seen, (std::vector<UINT>{1}));
    EXPECT_EQ(form->dispatched, (std::vector<UINT>{1}));

    // Handled by the first: neither the second nor the window sees it.
    first.swallow = true;
    PostMessageW(window, kProbe, 2, 0);
    Pump(20);
    EXPECT_EQ(first.seen, (std::vector<UINT>{1, 2}));
    EXPECT_EQ(second.seen, (std::vector<UINT>{1}));
    EXPECT_EQ(form->dispatched, (std::vector<UINT>{1}));

    // A freed component hears nothing more.
    events1->Free();
    // first has been freed, so first.seen stays {1, 2} while second and the form get 3.
    PostMessageW(window, kProbe, 3, 0);
    Pump(20);
    EXPECT_EQ(first.seen, (std::vector<UINT>{1, 2}));
    EXPECT_EQ(second.seen, (std::vector<UINT>{1, 3}));
    EXPECT_EQ(form->dispatched, (std::vector<UINT>{1, 3}));
    form->Free();
}

TEST(ApplicationEventsTest, OnExceptionTakesWhatTheBoundaryReports) {
    MessageWatch watch;
    auto* events = new TApplicationEvents(nullptr);
    auto* silent = new TApplicationEvents(nullptr);  // no handler: takes nothing
    events->OnException = TExceptionEvent::Of<&MessageWatch::Exception>(&watch);
    // GuardedCall returns false when the callable throws, and the boundary passes the exception to
    // each TApplicationEvents that has a handler; silent, with none, takes no part.
    EXPECT_FALSE(GuardedCall(nullptr, [] { throw std::runtime_error("dropped"); }));
    EXPECT_EQ(watch.errors, (std::vector<std::string>{"dropped"}));

    // The application's own handler goes first and alone.
    MessageWatch own;
    // With Application's own handler set, "own" goes only there; watch.errors staying at one entry
    // shows the component handler is skipped.
    Application->OnException = TExceptionEvent::Of<&MessageWatch::Exception>(&own);
    GuardedCall(nullptr, [] { throw std::runtime_error("own"); });
    // Cleared at once because own is a local and Application outlives this test.
    Application->OnException = nullptr;
    EXPECT_EQ(own.errors, (std::vector<std::string>{"own"}));
    EXPECT_EQ(watch.errors.size(), 1u);
    silent->Free();
    events->Free();
}

// ---- main form, minimise and restore -----------------------------------------------

struct MinimizeLog {
    EventLog log;
    TForm* form = nullptr;
    // Set by a test to act like a close button that only minimises and then hides the form.
    bool hideOnMinimize = false;  // what the close button asks for
    void Minimized(TObject*) {
        log.Add(L"minimize");
        // Hide runs inside the minimise notification, so the form leaves the taskbar before the
        // test looks.
        if (hideOnMinimize) form->Hide();
    }
    void Restored(TObject*) { log.Add(L"restore"); }
};

class MainFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        // No border, fixed bounds and main-form status give every test the same top-level window
        // to inspect.
        form = TCustomForm::New<TForm>(nullptr);
        form->SetBorderStyle(bsNone);
        form->SetBounds(100, 100, 200, 150);
        Application->SetMainForm(form);
        log.form = form;
        Application->OnMinimize = TNotifyEvent::Of<&MinimizeLog::Minimized>(&log);
        Application->OnRestore = TNotifyEvent::Of<&MinimizeLog::Restored>(&log);
    }
    void TearDown() override {
        // Handlers are cleared first so the Restore below is not logged into a fixture being torn
        // down.
        Application->OnMinimize = nullptr;
        Application->OnRestore = nullptr;
        // Undoes a minimise or a ShowMainForm(false) a test may have left, before the form is
        // freed.
        Application->Restore();
        Application->SetShowMainForm(true);
        form->Free();
        // Freeing the main form must also clear Application's pointer to it.
        EXPECT_EQ(Application->MainForm(), nullptr);
    }
    // How the tray brings the window back.
    void ShowFromTray() {
        // Same order as a tray icon click: allow the main form, show it, restore the application,
        // then run the queue.
        Application->SetShowMainForm(true);
        form->Show();
        Application->Restore();
        Pump(20);
    }
    TForm* form = nullptr;
    MinimizeLog log;
};

TEST_F(MainFormTest, MinimiseKeepsOneIconicTaskbarWindowAndRestoreBringsItBack) {
    form->Show();
    Pump(20);
    // Before minimising, the only taskbar window is the form itself.
    EXPECT_EQ(TaskbarWindows(), (std::vector<HWND>{form->Handle()}));

    Application->Minimize();
    Pump(20);
    EXPECT_TRUE(Application->Minimized());
    EXPECT_EQ(log.log.Joined(), L"minimize");
    const std::vector<HWND> buttons = TaskbarWindows();
    ASSERT_EQ(buttons.size(), 1u);
    EXPECT_EQ(buttons[0], form->Handle());
    EXPECT_TRUE(IsIconic(form->Handle()));
    // The button belongs to the form, not to the hidden application window: the form has no owner,
    // is not a tool window, and the application window stays invisible.
    EXPECT_EQ(GetWindow(form->Handle(), GW_OWNER), nullptr);
    EXPECT_FALSE(GetWindowLongPtrW(form->Handle(), GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
    EXPECT_FALSE(IsWindowVisible(Application->Handle()));

    // Minimised is already true, so nothing changes and the log still holds one entry.
    Application->Minimize();  // already minimised: no second event
    EXPECT_EQ(log.log.Joined(), L"minimize");

    ShowFromTray();
    EXPECT_FALSE(Application->Minimized());
    EXPECT_FALSE(IsIconic(form->Handle()));
    EXPECT_TRUE(IsWindowVisible(form->Handle()));
    EXPECT_EQ(log.log.Joined(), L"minimize,restore");
}

TEST_F(MainFormTest, CloseThroughMinimiseLeavesNoTaskbarWindow) {
    form->Show();
    Pump(20);
    // After minimising, the form hides itself from inside OnMinimize, leaving nothing on the
    // taskbar.
    log.hideOnMinimize = true;
    Application->Minimize();
    Pump(20);
    EXPECT_TRUE(TaskbarWindows().empty());
    EXPECT_FALSE(IsWindowVisible(form->Handle()));

    ShowFromTray();
    EXPECT_EQ(TaskbarWindows(), (std::vector<HWND>{form->Handle()}));
    EXPECT_FALSE(IsIconic(form->Handle()));
}

TEST_F(MainFormTest, SystemMinimiseAndRestoreOfTheMainFormGoThroughTheApplication) {
    form->Show();
    Pump(20);
    // SendMessage runs the handler synchronously, so the state can be checked without pumping.
    SendMessageW(form->Handle(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
    EXPECT_TRUE(Application->Minimized());
    EXPECT_TRUE(IsIconic(form->Handle()));
    SendMessageW(form->Handle(), WM_SYSCOMMAND, SC_RESTORE, 0);
    EXPECT_FALSE(Application->Minimized());
    EXPECT_FALSE(IsIconic(form->Handle()));
    EXPECT_EQ(log.log.Joined(), L"minimize,restore");
}

// The main form's system commands reach the application's main-window
// hooks (a skin's minimise animation lives there); one that takes the
// command leaves the form as it is.
struct SysCommandHook {
    // Command codes with the low four bits masked off, in the order they arrived.
    std::vector<WPARAM> seen;
    bool take = false;
    // Hooked in the constructor and unhooked in the destructor, so an early ASSERT return still
    // removes the hook.
    SysCommandHook() { Application->HookMainWindow(Hook()); }
    ~SysCommandHook() { Application->UnhookMainWindow(Hook()); }
    TWindowHook Hook() { return TWindowHook::Of<&SysCommandHook::Seen>(this); }
    void Seen(TMessage& message, bool& handled) {
        if (message.Msg != WM_SYSCOMMAND) return;
        // Windows uses the low four bits of a WM_SYSCOMMAND wParam internally, so they are masked
        // before comparing with SC_ constants.
        seen.push_back(message.WParam & 0xFFF0);
        if (take) {
            // The Result becomes SendMessage's return value, which lets the test see the hook
            // answered.
            message.Result = 1;
            handled = true;
        }
    }
};

TEST_F(MainFormTest, TheMainFormsMinimiseAndRestorePassTheMainWindowHooks) {
    SysCommandHook hook;
    form->Show();
    Pump(20);
    SendMessageW(form->Handle(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
    SendMessageW(form->Handle(), WM_SYSCOMMAND, SC_RESTORE, 0);
    EXPECT_EQ(hook.seen, (std::vector<WPARAM>{SC_MINIMIZE, SC_RESTORE}));
    EXPECT_FALSE(IsIconic(form->Handle()));

    hook.take = true;
    // The hook takes SC_MINIMIZE, returns 1, and the form and application stay as they were; the
    // log keeps only the earlier minimise and restore pair.
    EXPECT_EQ(1, SendMessageW(form->Handle(), WM_SYSCOMMAND, SC_MINIMIZE, 0));
    EXPECT_FALSE(Application->Minimized());
    EXPECT_FALSE(IsIconic(form->Handle()));
    EXPECT_EQ(log.log.Joined(), L"minimize,restore");
}

TEST_F(MainFormTest, MinimisingWhileHiddenShowsNothing) {
    // The form was never shown, so minimising changes the flag but shows and adds nothing.
    Application->Minimize();
    Pump(20);
    EXPECT_TRUE(Application->Minimized());
    EXPECT_FALSE(IsWindowVisible(form->Handle()));
    EXPECT_TRUE(TaskbarWindows().empty());
}

TEST_F(MainFormTest, RunShowsTheMainFormUnlessShowMainFormIsOff) {
    // false is tried before true; each pass calls Terminate first so Run shows or skips the main
    // form and then returns.
    for (bool show : {false, true}) {
        Application->SetShowMainForm(show);
        Application->Terminate();
        Application->Run();
        // Clears the terminated state so the next pass, and later tests, can run the loop again.
        Application->CancelTerminate();
        EXPECT_EQ(form->Visible(), show) << show;
        EXPECT_EQ(IsWindowVisible(form->Handle()) != FALSE, show) << show;
    }
}

// ---- embedding ---------------------------------------------------------------------

TEST(EmbedFormTest, AFormBecomesAClientAlignedChildKeepingItsWindow) {
    auto* host = TCustomForm::New<TForm>(nullptr);
    host->SetBounds(50, 50, 500, 400);
    auto* panel = new TPanel(host);
    panel->SetParent(host);
    // With no outer bevel, the view's expected client-aligned rectangle below is the full 480 by
    // 200 of the panel.
    panel->SetBevelOuter(bvNone);
    panel->SetBounds(0, 102, 480, 200);
    host->Show();

    auto* view = TCustomForm::New<TForm>(nullptr);  // a sizeable, captioned top-level form
    view->SetBounds(300, 300, 120, 90);
    auto* edit = new TEdit(view);
    edit->SetParent(view);
    // The handle is taken before embedding, so the test can prove the same window is reparented
    // rather than recreated.
    HWND window = view->Handle();
    ASSERT_FALSE(GetWindowLongPtrW(window, GWL_STYLE) & WS_CHILD);

    EmbedForm(view, panel);
    Pump(20);
    EXPECT_EQ(view->Handle(), window);
    EXPECT_EQ(GetParent(window), panel->Handle());
    const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
    EXPECT_TRUE(style & WS_CHILD);
    EXPECT_FALSE(style & (WS_POPUP | WS_CAPTION | WS_THICKFRAME));
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_EQ(view->Align(), alClient);
    RECT r{};
    GetWindowRect(window, &r);
    // Converts the rectangle's two corners from screen to panel client coordinates, so a
    // client-aligned view reads 0, 0, 480, 200.
    MapWindowPoints(HWND_DESKTOP, panel->Handle(), reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, 480);
    EXPECT_EQ(r.bottom, 200);
    EXPECT_TRUE(edit->Showing());

    // The panel's new size reaches the view.
    panel->SetBounds(0, 102, 300, 120);
    EXPECT_EQ(view->Width(), 300);
    EXPECT_EQ(view->Height(), 120);
    // A parent frees its children: the host would take the view with it.
    view->Free();
    host->Free();
}

TEST(EmbedFormTest, AFormWithoutWindowYetIsMadeAsAChild) {
    auto* host = TCustomForm::New<TForm>(nullptr);
    host->SetBounds(50, 50, 300, 200);
    auto* panel = new TPanel(host);
    panel->SetParent(host);
    panel->SetBounds(0, 0, 200, 100);
    host->Show();
    auto* view = TCustomForm::New<TForm>(nullptr);
    // The view has no window yet, so its first Handle call must create it as a child of the panel.
    EmbedForm(view, panel);
    EXPECT_TRUE(GetWindowLongPtrW(view->Handle(), GWL_STYLE) & WS_CHILD);
    EXPECT_EQ(GetParent(view->Handle()), panel->Handle());
    EXPECT_TRUE(view->Showing());
    view->Free();
    host->Free();
}

// ---- control names for other processes ------------------------------------------

std::wstring NameOfWindow(HWND w) {
    // The property holds an ATOM in the pointer-sized value; zero means the window carries no
    // name.
    auto atom = static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(GetPropW(w, kControlNameProp)));
    if (!atom) return {};
    wchar_t name[256] = {};
    // GlobalGetAtomNameW returns the length without the terminator, so the string is built from
    // exactly that many characters.
    UINT length = GlobalGetAtomNameW(atom, name, 256);
    return std::wstring(name, length);
}

// What a driver in another process does: walk the children, read the names.
HWND FindByName(HWND top, const std::wstring& name) {
    struct Search {
        std::wstring name;
        HWND found = nullptr;
    } search{name};
    // EnumChildWindows walks all descendants, not just direct children, so the edit inside the
    // panel is found from the form.
    EnumChildWindows(
        top,
        [](HWND w, LPARAM p) -> BOOL {
            auto* s = reinterpret_cast<Search*>(p);
            if (NameOfWindow(w) != s->name) return TRUE;
            s->found = w;
            // Returning FALSE stops the walk at the first match; nullptr is left when no window
            // matches.
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

struct ClickCount {
    int clicks = 0;
    void Click(TObject*) { ++clicks; }
};

class ControlNameTest : public ::testing::Test {
protected:
    // The panel and edit have windows; the label has none. All four are owned by the form, so
    // TearDown's single Free removes them.
    void SetUp() override {
        form = TCustomForm::New<TForm>(nullptr);
        form->SetName(L"frmProbe");
        form->SetBounds(60, 60, 300, 200);
        panel = new TPanel(form);
        panel->SetName(L"PanelAccess");
        panel->SetParent(form);
        panel->SetBounds(0, 0, 300, 150);
        edit = new TEdit(form);
        edit->SetName(L"ProbeEditOldZq");
        edit->SetParent(panel);
        edit->SetBounds(10, 10, 100, 22);
        label = new TLabel(form);
        label->SetName(L"lbApp1");
        label->SetParent(panel);
        label->SetBounds(40, 60, 80, 16);
        label->SetCaption(L"app.exe");
        form->Show();
        Pump(20);
    }
    void TearDown() override { form->Free(); }
    TForm* form = nullptr;
    TPanel* panel = nullptr;
    TEdit* edit = nullptr;
    TLabel* label = nullptr;
};

TEST_F(ControlNameTest, EveryControlWindowCarriesItsName) {
    EXPECT_EQ(NameOfWindow(form->Handle()), L"frmProbe");
    EXPECT_EQ(FindByName(form->Handle(), L"PanelAccess"), panel->Handle());
    EXPECT_EQ(FindByName(form->Handle(), L"ProbeEditOldZq"), edit->Handle());
    // Graphic controls such as TLabel have no HWND, so no window carries their name.
    EXPECT_EQ(FindByName(form->Handle(), L"lbApp1"), nullptr);  // a label has no window
}

TEST_F(ControlNameTest, RenamingAndRecreatingKeepTheNameRight) {
    edit->SetName(L"ProbeEditNewZq");
    EXPECT_EQ(FindByName(form->Handle(), L"ProbeEditOldZq"), nullptr);
    EXPECT_EQ(FindByName(form->Handle(), L"ProbeEditNewZq"), edit->Handle());
    // The old name's atom went (a name no other program uses: the atom table
    // is shared with the tests that run beside this one).
    EXPECT_EQ(GlobalFindAtomW(L"ProbeEditOldZq"), 0);

    // The new window must get the name again after a recreate.
    edit->RecreateWnd();
    Pump(20);
    EXPECT_EQ(FindByName(form->Handle(), L"ProbeEditNewZq"), edit->Handle());

    // An empty name removes the property altogether rather than storing an empty atom.
    edit->SetName(L"");
    EXPECT_EQ(GetPropW(edit->Handle(), kControlNameProp), nullptr);
}

TEST_F(ControlNameTest, DestroyedWindowsGiveTheirAtomsBack) {
    auto* extra = new TPanel(form);
    extra->SetName(L"PanelOnlyOnceZq");
    extra->SetParent(form);
    // Forces window creation, which is when the name's atom is added.
    extra->HandleNeeded();
    EXPECT_NE(GlobalFindAtomW(L"PanelOnlyOnceZq"), 0);
    extra->Free();
    // Freeing destroys the window, and the atom goes with it.
    EXPECT_EQ(GlobalFindAtomW(L"PanelOnlyOnceZq"), 0);
}

TEST_F(ControlNameTest, PostedMouseMessagesClickWhatWasFoundAndGraphicControlsByTheirBounds) {
    ClickCount panelClicks, labelClicks;
    panel->OnClick = TNotifyEvent::Of<&ClickCount::Click>(&panelClicks);
    label->OnClick = TNotifyEvent::Of<&ClickCount::Click>(&labelClicks);
    HWND found = FindByName(form->Handle(), L"PanelAccess");
    ASSERT_NE(found, nullptr);
    auto post = [](HWND w, int x, int y) {
        PostMessageW(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        PostMessageW(w, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
        Pump(30);
    };
    // The label spans 40..120 by 60..76 in panel coordinates, so 200, 120 misses it and the panel
    // gets the click.
    post(found, 200, 120);
    EXPECT_EQ(panelClicks.clicks, 1);
    EXPECT_EQ(labelClicks.clicks, 0);

    // The label's bounds in its parent, read from the control.
    const RECT bounds = label->BoundsRect();
    // The centre is ((40+120)/2, (60+76)/2) = (80, 68), inside the label, so the panel's window
    // sends the click to the label found there.
    post(found, (bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2);
    EXPECT_EQ(labelClicks.clicks, 1);
    EXPECT_EQ(panelClicks.clicks, 1);
}

// ---- hints -------------------------------------------------------------------------

class HintTest : public ControlNameTest {
protected:
    void SetUp() override {
        ControlNameTest::SetUp();
        // A 10 ms pause keeps the tests fast; TearDown puts back 500 and 2500 for tests that run
        // later.
        SetHintPause(10);
        label->SetHint(L"C:\\Program Files\\Some App\\app.exe");
        label->SetShowHint(true);
    }
    void TearDown() override {
        // Any pending or visible hint is cancelled before the pauses change back and the form is
        // freed.
        CancelControlHint();
        SetHintPause(500);
        SetHintHidePause(2500);
        ControlNameTest::TearDown();
    }
    // Sent straight to the control with Perform, with the control as LPARAM, so no real mouse
    // movement is needed.
    void Enter(TControl* c) { c->Perform(CM_MOUSEENTER, 0, reinterpret_cast<LPARAM>(c)); }
    void Leave(TControl* c) { c->Perform(CM_MOUSELEAVE, 0, reinterpret_cast<LPARAM>(c)); }
};

TEST_F(HintTest, RestingOnAControlShowsItsHintAndLeavingHidesIt) {
    Enter(label);
    EXPECT_EQ(ActiveHintWindow(), nullptr);  // not before the pause
    PumpUntil([] { return ActiveHintWindow() != nullptr; });
    THintWindow* hint = ActiveHintWindow();
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->Caption(), L"C:\\Program Files\\Some App\\app.exe");
    EXPECT_TRUE(IsWindowVisible(hint->Handle()));
    EXPECT_TRUE(GetWindowLongPtrW(hint->Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST);
    RECT r{};
    GetWindowRect(hint->Handle(), &r);
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    EXPECT_GE(r.left, work.left);
    EXPECT_LE(r.right, work.right);

    Leave(label);
    // Leaving hides the hint at once, with no pumping.
    EXPECT_EQ(ActiveHintWindow(), nullptr);
    EXPECT_EQ(HintControl(), nullptr);
}

TEST_F(HintTest, NoHintWithoutShowHintOrText) {
    struct Case {
        bool showHint;
        const wchar_t* text;
    };
    // One case has ShowHint off with text, the other ShowHint on with empty text; either alone
    // must suppress the hint.
    for (const Case& c : {Case{false, L"text"}, Case{true, L""}}) {
        edit->SetShowHint(c.showHint);
        edit->SetHint(c.text);
        Enter(edit);
        // 60 ms is well past the 10 ms show pause, so a hint would have appeared by now.
        Pump(60);
        EXPECT_EQ(ActiveHintWindow(), nullptr) << c.showHint;
        Leave(edit);
    }
}

TEST_F(HintTest, TheHintGoesAfterTheHidePauseAndWithItsControl) {
    SetHintHidePause(40);
    Enter(label);
    ASSERT_TRUE(PumpUntil([] { return ActiveHintWindow() != nullptr; }));
    const DWORD shown = GetTickCount();
    ASSERT_TRUE(PumpUntil([] { return ActiveHintWindow() == nullptr; }));
    // DWORD subtraction is modular, so the elapsed time stays right across a GetTickCount wrap.
    // The check asks for only 30 of the 40 ms.
    EXPECT_GE(GetTickCount() - shown, 30u) << "went before its hide pause";

    // A control freed while its hint is pending takes the hint with it.
    Enter(label);
    // Freed while the show pause is still running, so the hint must lose its control before any
    // timer fires.
    label->Free();
    // Nulled so nothing later points at the freed label.
    label = nullptr;
    EXPECT_EQ(HintControl(), nullptr);
    Pump(60);
    EXPECT_EQ(ActiveHintWindow(), nullptr);
}

}  // namespace
