/*
 * Tests the core TApplication: its hidden top-level window and lazily made handle, activation
 * delivered as posted messages, Run, Terminate and idle handling, where exceptions are reported,
 * main-window hooks, the DispatchWindowMessage helper, TTimer and TStreamAdapter. Recorder
 * collects what handlers see as wide strings, and ExceptionScope routes OnException to it for one
 * scope. Application is shared, so each test clears the handlers, hooks and title it sets.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/toolkit/WindowTestSupport.h"
#include "toolkit/core/Application.h"
#include "toolkit/core/Boundary.h"
#include "toolkit/core/FileUtils.h"
#include "toolkit/core/StreamAdapter.h"
#include "toolkit/core/SysUtils.h"
#include "toolkit/core/Timer.h"
#include "toolkit/core/UtilWindow.h"

namespace {

struct Recorder {
    std::vector<std::wstring> events;
    void Activated(TObject*) { events.push_back(L"activate"); }
    void Deactivated(TObject*) { events.push_back(L"deactivate"); }
    void Failed(TObject*, const std::exception& e) { events.push_back(L"error " + CodePageText(e.what())); }
    void Idle() { events.push_back(L"idle"); }
    // Widens each byte to one wchar_t, which is enough for the ASCII exception texts these tests
    // throw.
    static std::wstring CodePageText(const char* s) { return std::wstring(s, s + strlen(s)); }
};

// Routes unhandled exceptions to a recorder instead of a message box.
struct ExceptionScope {
    // Unhandled exceptions go to the recorder for the scope's lifetime; the destructor clears the
    // handler even if an assertion returns early.
    explicit ExceptionScope(Recorder& r) { Application->OnException = TExceptionEvent::Of<&Recorder::Failed>(&r); }
    ~ExceptionScope() { Application->OnException = nullptr; }
};

}  // namespace

TEST(Application, IsAHiddenTopLevelWindowOfItsClass) {
    ASSERT_NE(nullptr, Application);
    HWND window = Application->Handle();
    ASSERT_TRUE(IsWindow(window));
    wchar_t name[64];
    GetClassNameW(window, name, 64);
    EXPECT_STREQ(L"TApplication", name);
    // Its parent is the desktop, so it is a real top-level window and not a message-only child of
    // HWND_MESSAGE.
    EXPECT_EQ(GetDesktopWindow(), GetAncestor(window, GA_PARENT));  // not message-only
    EXPECT_FALSE(IsWindowVisible(window));
    // The default title is the executable's file name without its extension.
    EXPECT_EQ(ChangeFileExt(ExtractFileName(ParamStr(0)), L""), Application->Title());
    EXPECT_EQ(ParamStr(0), Application->ExeName());
    const std::wstring title = Application->Title();
    Application->SetTitle(L"Demo");
    GetWindowTextW(window, name, 64);
    EXPECT_STREQ(L"Demo", name);
    // The title is put back because later tests compare window text.
    Application->SetTitle(title);
}

TEST(Application, TheWindowIsMadeOnFirstUse) {
    // Constructing the object makes no window (the program's own object is
    // constructed before main); asking for the handle does, on this thread.
    TApplication second(nullptr);
    EXPECT_FALSE(second.HandleAllocated());
    HWND window = second.Handle();
    ASSERT_TRUE(IsWindow(window));
    EXPECT_EQ(GetCurrentThreadId(), GetWindowThreadProcessId(window, nullptr));
    // A second Handle call returns the window already made.
    EXPECT_EQ(window, second.Handle());
}

TEST(Application, ActivationArrivesAsPostedMessages) {
    Recorder r;
    Application->OnActivate = TNotifyEvent::Of<&Recorder::Activated>(&r);
    Application->OnDeactivate = TNotifyEvent::Of<&Recorder::Deactivated>(&r);
    // Sent synchronously, yet nothing is recorded yet: the handler only posts CM_ACTIVATE.
    SendMessageW(Application->Handle(), WM_ACTIVATEAPP, TRUE, 0);
    EXPECT_TRUE(r.events.empty());  // posted, not handled inside WM_ACTIVATEAPP
    MSG msg;
    // PM_NOREMOVE looks for the queued CM_ACTIVATE without taking it, so ProcessMessages can still
    // deliver it.
    EXPECT_TRUE(PeekMessageW(&msg, Application->Handle(), CM_ACTIVATE, CM_ACTIVATE, PM_NOREMOVE));
    Application->ProcessMessages();
    EXPECT_TRUE(Application->Active());
    SendMessageW(Application->Handle(), WM_ACTIVATEAPP, FALSE, 0);
    Application->ProcessMessages();
    EXPECT_FALSE(Application->Active());
    EXPECT_EQ((std::vector<std::wstring>{L"activate", L"deactivate"}), r.events);
    Application->OnActivate = nullptr;
    Application->OnDeactivate = nullptr;
}

TEST(Application, TerminateEndsRun) {
    Recorder r;
    auto idle = TEvent<>::Of<&Recorder::Idle>(&r);
    // Registered before Run to show that Run does not call idle handlers while messages keep
    // arriving.
    Application->AddIdleHandler(idle);
    // A queued message, plus the WM_QUIT Terminate posts, means Run never finds the queue empty.
    PostMessageW(Application->Handle(), WM_NULL, 0, 0);
    Application->Terminate();
    Application->Run();  // returns once WM_QUIT arrives
    EXPECT_TRUE(Application->Terminated());
    // Clears the terminated flag so later tests can run the loop again.
    Application->CancelTerminate();
    EXPECT_TRUE(r.events.empty());  // Run had messages all the time

    // Idle runs the handlers, then waits; the message posted before it ends the wait.
    PostMessageW(Application->Handle(), WM_NULL, 0, 0);
    Application->Idle();
    EXPECT_EQ((std::vector<std::wstring>{L"idle"}), r.events);
    Application->ProcessMessages();
    Application->RemoveIdleHandler(idle);
    PostMessageW(Application->Handle(), WM_NULL, 0, 0);
    Application->Idle();
    Application->ProcessMessages();
    // The handler was removed before the second Idle, so the log still holds one entry.
    EXPECT_EQ(1u, r.events.size());
}

TEST(Application, HandleExceptionReportsAndSkipsAbort) {
    Recorder r;
    ExceptionScope scope(r);
    try {
        throw EConvertError(L"bad");
    } catch (...) {
        // Called inside the catch block, where the current exception is available to it.
        Application->HandleException(nullptr);
    }
    try {
        throw EAbort(L"quiet");
    } catch (...) {
        Application->HandleException(nullptr);
    }
    // EAbort is skipped, so only the EConvertError reaches OnException.
    EXPECT_EQ((std::vector<std::wstring>{L"error bad"}), r.events);
}

namespace {
int failingHandlerCalls = 0;
void FailingHandler(TObject*, const std::exception&) {
    ++failingHandlerCalls;
    // Throws from inside exception reporting, so a second exception has to be contained as well.
    throw EInvalidOperation(L"the handler fails too");
}
struct FailingWindow {
    int calls = 0;
    void Handle(TMessage& message) {
        // Everything but WM_USER goes to default handling, so creation and destruction of the
        // window proceed normally.
        if (message.Msg != WM_USER) return DefaultHandler(window, message);
        ++calls;
        throw EConvertError(L"bad");
    }
    HWND window = nullptr;
};
}  // namespace

TEST(Application, AFailingExceptionHandlerDoesNotLeaveTheWindowProcedure) {
    Application->OnException = TExceptionEvent::Fn<&FailingHandler>();
    failingHandlerCalls = 0;
    // The message's method fails inside a real window procedure, and so does
    // the handler it is reported to; nothing may come back out of
    // SendMessage or DispatchMessage.
    FailingWindow target;
    target.window = AllocateHWnd(TWndMethod::Of<&FailingWindow::Handle>(&target));
    // The sent message runs the window procedure directly inside SendMessageW.
    EXPECT_NO_THROW(SendMessageW(target.window, WM_USER, 0, 0));
    PostMessageW(target.window, WM_USER, 0, 0);
    // The posted copy goes through ProcessMessages and DispatchMessage; together they make two
    // calls on each counter.
    EXPECT_NO_THROW(Application->ProcessMessages());
    DeallocateHWnd(target.window);
    EXPECT_EQ(2, target.calls);
    EXPECT_EQ(2, failingHandlerCalls);
    Application->OnException = nullptr;
}

namespace {
// A window procedure written on the dispatch helper, as the skin's hooks are.
struct TProbeTarget : TObject {
    std::vector<UINT> seen;
    int detached = 0;
    bool failOnUser = false;
};
const wchar_t kProbeProp[] = L"VxDispatchProbe";
std::vector<TObject*> reportedSenders;
void RecordSender(TObject* sender, const std::exception&) { reportedSenders.push_back(sender); }

LRESULT CALLBACK ProbeProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Takes a finder that returns the attached object, a handler for messages when one is found,
    // and a detach callback. With no object the window gets DefWindowProcW; a throw is reported
    // with the object as sender, and the Result set before the throw is returned.
    return DispatchWindowMessage(
        wnd, msg, wParam, lParam, [wnd] { return static_cast<TProbeTarget*>(GetPropW(wnd, kProbeProp)); },
        [wnd](TProbeTarget& target, TMessage& m) {
            target.seen.push_back(m.Msg);
            if (m.Msg == WM_USER && target.failOnUser) {
                m.Result = 5;
                throw EConvertError(L"bad");
            }
            // Forwarding other messages to DefWindowProcW keeps creation and destruction working
            // for a window that has an object.
            m.Result = m.Msg == WM_USER ? 42 : DefWindowProcW(wnd, m.Msg, m.WParam, m.LParam);
        },
        [wnd](TProbeTarget* target) {
            ++target->detached;
            // Removing the property means later messages find no object and go straight to
            // DefWindowProcW.
            RemovePropW(wnd, kProbeProp);
        });
}
}  // namespace

namespace {

// A hook that counts what it sees of one message and may take it, unhook
// itself or unhook another hook while it runs.
struct HookSpy {
    UINT watched = WM_SETTEXT;
    int calls = 0;
    bool take = false;
    // A hook to remove while this one runs; it may be this spy itself.
    HookSpy* unhookOnCall = nullptr;
    std::vector<HookSpy*>* order = nullptr;
    TWindowHook Hook() { return TWindowHook::Of<&HookSpy::Seen>(this); }
    void Seen(TMessage& message, bool& handled) {
        if (message.Msg != watched) return;
        ++calls;
        if (order) order->push_back(this);
        // Hook() rebuilds the delegate from the same object and method, which UnhookMainWindow
        // uses to find the entry.
        if (unhookOnCall) Application->UnhookMainWindow(unhookOnCall->Hook());
        if (take) {
            // 42 becomes the window's answer when the hook takes the message.
            message.Result = 42;
            handled = true;
        }
    }
};

std::wstring WindowText(HWND window) {
    wchar_t text[64] = {};
    GetWindowTextW(window, text, 64);
    return text;
}

// Unhooks what a test hooked, whatever the test's outcome.
struct HooksScope {
    std::vector<HookSpy*> spies;
    // This also unhooks spies the test already unhooked, so a second unhook of the same hook must
    // be harmless.
    ~HooksScope() {
        for (HookSpy* spy : spies) Application->UnhookMainWindow(spy->Hook());
    }
};

}  // namespace

TEST(Application, MainWindowHooksSeeMessagesFirstAndMayTakeThem) {
    HWND window = Application->Handle();
    const std::wstring title = WindowText(window);
    std::vector<HookSpy*> order;
    HookSpy first, second;
    first.order = second.order = &order;
    HooksScope scope{{&first, &second}};
    Application->HookMainWindow(first.Hook());
    Application->HookMainWindow(second.Hook());

    // Neither takes it: both see it in the order hooked, then the window's own handling sets the text.
    EXPECT_EQ(TRUE, SendMessageW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"seen")));
    EXPECT_EQ((std::vector<HookSpy*>{&first, &second}), order);
    EXPECT_EQ(L"seen", WindowText(window));

    // The second takes it: its answer is the window's, the text stays.
    second.take = true;
    // The second hook took it: SendMessage returns the hook's 42, and the text stays "seen".
    EXPECT_EQ(42, SendMessageW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"taken")));
    EXPECT_EQ(L"seen", WindowText(window));
    EXPECT_EQ(2, first.calls);

    // The first takes it: the second is not asked.
    first.take = true;
    // The first hook now takes it, so the counts go to 3 for first and stay at 2 for second.
    SendMessageW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"taken"));
    EXPECT_EQ(3, first.calls);
    EXPECT_EQ(2, second.calls);

    // Unhooked, it hears nothing more; posted messages reach the hooks too.
    Application->UnhookMainWindow(first.Hook());
    // Switching both spies to a private message keeps the loop's own traffic from counting.
    second.watched = first.watched = WM_APP + 7;
    PostMessageW(window, WM_APP + 7, 0, 0);
    Application->ProcessMessages();
    EXPECT_EQ(3, first.calls);
    EXPECT_EQ(3, second.calls);
    Application->UnhookMainWindow(second.Hook());
    // Sent after the last unhook, so second.calls stays at 3.
    SendMessageW(window, WM_APP + 7, 0, 0);
    EXPECT_EQ(3, second.calls);
    SetWindowTextW(window, title.c_str());
}

TEST(Application, AHookMayUnhookItselfOrALaterOneWhileRunning) {
    HWND window = Application->Handle();
    const std::wstring title = WindowText(window);
    struct Case {
        const char* what;
        // An index into hooks below: 0 is the first spy itself, 1 is the second spy.
        int unhooked;  // which hook the first one unhooks while it runs (0 itself, 1 the second)
        int secondCallsThen;
        int firstCallsLater;
    } cases[] = {
        {"itself", 0, 1, 1},
        {"the next", 1, 0, 2},
    };
    for (const Case& c : cases) {
        HookSpy first, second, third;
        HooksScope scope{{&first, &second, &third}};
        HookSpy* hooks[] = {&first, &second};
        first.unhookOnCall = hooks[c.unhooked];
        for (HookSpy* spy : {&first, &second, &third}) Application->HookMainWindow(spy->Hook());
        SendMessageW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"once"));
        EXPECT_EQ(1, first.calls) << c.what;
        EXPECT_EQ(c.secondCallsThen, second.calls) << c.what;
        // Removing a hook during the walk must not skip the hook after it.
        EXPECT_EQ(1, third.calls) << c.what;  // the one after is still asked
        EXPECT_EQ(L"once", WindowText(window)) << c.what;
        first.unhookOnCall = nullptr;
        SendMessageW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"twice"));
        // With "itself", first is gone and stays at 1; with "the next", first remains and reaches
        // 2.
        EXPECT_EQ(c.firstCallsLater, first.calls) << c.what;
        EXPECT_EQ(2, third.calls) << c.what;
    }
    SetWindowTextW(window, title.c_str());
}

TEST(Boundary, DispatchWindowMessageFindsWrapsReportsAndDetaches) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = &ProbeProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"VxDispatchProbe";
    // Registers a class whose procedure is ProbeProc, so the helper runs inside a real window
    // procedure.
    RegisterClassExW(&wc);
    HWND wnd = CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
    ASSERT_TRUE(IsWindow(wnd));
    // Without an object the window is answered by DefWindowProcW.
    EXPECT_EQ(0, SendMessageW(wnd, WM_USER, 0, 0));

    TProbeTarget target;
    SetPropW(wnd, kProbeProp, &target);
    EXPECT_EQ(42, SendMessageW(wnd, WM_USER, 0, 0));

    Application->OnException = TExceptionEvent::Fn<&RecordSender>();
    reportedSenders.clear();
    target.failOnUser = true;
    LRESULT failed = 0;
    // The exception must stop inside the window procedure; SendMessageW returns the Result set
    // before the throw.
    EXPECT_NO_THROW(failed = SendMessageW(wnd, WM_USER, 0, 0));
    EXPECT_EQ(5, failed);  // what the handler had set before it threw
    Application->OnException = nullptr;
    EXPECT_EQ((std::vector<TObject*>{&target}), reportedSenders);

    DestroyWindow(wnd);
    // Destruction detaches the object once, and WM_NCDESTROY is the last message it saw.
    EXPECT_EQ(1, target.detached);
    ASSERT_FALSE(target.seen.empty());
    EXPECT_EQ(static_cast<UINT>(WM_NCDESTROY), target.seen.back());
}

namespace {
struct Ticker {
    TTimer* timer = nullptr;
    int ticks = 0;
    bool fail = false;
    void Tick(TObject* sender) {
        // The timer must pass itself as sender.
        EXPECT_EQ(timer, sender);
        ++ticks;
        if (fail) throw EInvalidOperation(L"tick failed");
    }
};
}  // namespace

TEST(Timer, TicksThroughTheMessageLoop) {
    Recorder r;
    ExceptionScope scope(r);
    // The owner frees the timer with it when the test ends.
    TOwnedComponent<TComponent> owner(new TComponent(nullptr));
    Ticker ticker;
    auto* timer = new TTimer(owner.get());
    ticker.timer = timer;
    // A new timer starts enabled with a 1000 ms interval; 10 ms keeps the test short.
    EXPECT_TRUE(timer->Enabled());
    EXPECT_EQ(1000u, timer->Interval());
    timer->SetInterval(10);
    timer->SetOnTimer(TNotifyEvent::Of<&Ticker::Tick>(&ticker));
    EXPECT_TRUE(PumpUntil([&] { return ticker.ticks >= 3; }));

    // An exception in the handler is reported; the timer goes on.
    ticker.fail = true;
    int before = ticker.ticks;
    // Two more ticks after the throwing one show that the timer keeps running.
    EXPECT_TRUE(PumpUntil([&] { return ticker.ticks >= before + 2; }));
    ASSERT_FALSE(r.events.empty());
    EXPECT_EQ(L"error tick failed", r.events[0]);

    timer->SetEnabled(false);
    // Takes any WM_TIMER already queued before the count is recorded.
    Application->ProcessMessages();
    int stopped = ticker.ticks;
    // 50 ms is five intervals; an enabled timer would have ticked in that time.
    Sleep(50);
    Application->ProcessMessages();
    EXPECT_EQ(stopped, ticker.ticks);
    // The published properties read through ReadOrdProp match the setters: disabled is 0 and the
    // interval is 10.
    EXPECT_EQ(0, ReadOrdProp(timer, L"Enabled"));
    EXPECT_EQ(10, ReadOrdProp(timer, L"Interval"));
}

TEST(StreamAdapter, ReadsTheRemainingBytes) {
    TStringStream source("skip:payload");
    // "skip:" is 5 bytes, so the adapter starts at the 7 bytes of "payload".
    source.SetPosition(5);
    TStreamAdapter adapter(source);
    // The buffer is zeroed and bigger than the data, so the 7 bytes read end in a terminator for
    // EXPECT_STREQ.
    char buffer[16] = {};
    ULONG read = 0;
    ASSERT_EQ(S_OK, adapter.Stream()->Read(buffer, sizeof(buffer), &read));
    EXPECT_EQ(7u, read);
    EXPECT_STREQ("payload", buffer);
    STATSTG stat = {};
    adapter.Stream()->Stat(&stat, STATFLAG_NONAME);
    // Stat reports 7, the bytes from the current position on, not the 12 of the whole stream.
    EXPECT_EQ(7u, stat.cbSize.QuadPart);
}
