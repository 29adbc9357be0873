/*
 * Runs the application's main thread: a hidden top-level window made on first use, the message
 * loop and idle processing, and the routing of exceptions to listeners or a message box. Run calls
 * HandleMessage until WM_QUIT sets terminated_; each message goes to OnMessage, then to the
 * registered handlers, then to normal dispatch. The window receives CM_SYNCHRONIZE posts from
 * workers through WakeMainThread, and WndMethod answers them with CheckSynchronize. The window
 * procedure finds its object through a window property. The first instance made becomes the global
 * Application, and the handler lists are copied before each pass, so handlers may add or remove
 * entries while they run.
 */
#include "toolkit/core/Application.h"

#include <algorithm>
#include <memory>

#include "common/Text.h"
#include "toolkit/core/Boundary.h"
#include "toolkit/core/FileUtils.h"
#include "toolkit/core/SysUtils.h"
#include "toolkit/core/Threads.h"

namespace {

const wchar_t kClassName[] = L"TApplication";
// The window property that ties the window to its TApplication, read back in WndProc and removed
// before the window is destroyed.
const wchar_t kObjectProp[] = L"VxApplication";

void PostSyncWakeUp() {
    // Runs on a worker: it never makes the window, it only posts to one that exists.
    if (Application && Application->HandleAllocated()) PostMessageW(Application->Handle(), CM_SYNCHRONIZE, 0, 0);
}

// Installed as ReportThreadException; through ApplicationHandleException it does nothing once no
// Application exists.
void ReportFromThread(TObject* thread) { ApplicationHandleException(thread); }

}  // namespace

// Each hook stays null until set elsewhere, and every use checks it first: theme changes, finding
// the main form's window, and showing the main form in Run.
void (*ThemeChangedHook)() = nullptr;
HWND (*FormHandleHook)(TComponent*) = nullptr;
void (*FormShowHook)(TComponent*) = nullptr;

// The title starts as the executable's file name with its extension removed. Only the first
// instance becomes the global Application, yet every construction installs the two thread
// callbacks.
TApplication::TApplication(TComponent* owner) : TComponent(owner) {
    title_ = ChangeFileExt(ExtractFileName(ExeName()), L"");
    if (!Application) Application = this;
    WakeMainThread = &PostSyncWakeUp;
    ReportThreadException = &ReportFromThread;
}

HWND TApplication::Handle() const {
    // The window is made only on the main thread; called from any other thread before that, this
    // returns null.
    if (!handle_.load() && GetCurrentThreadId() == MainThreadID) CreateHandle();
    return handle_.load();
}

void TApplication::CreateHandle() const {
    // The window class is registered once, with thread-safe static initialisation. If creation
    // fails, handle_ stays null and the next main-thread call to Handle tries again.
    static bool registered = [] {
        WNDCLASSEXW wc = {};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = &TApplication::WndProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.lpszClassName = kClassName;
        return RegisterClassExW(&wc) != 0;
    }();
    (void)registered;
    // A zero-sized popup at the screen centre, with no parent.
    HWND window = CreateWindowExW(0, kClassName, title_.c_str(),
                                  WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX,
                                  GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 2, 0, 0, nullptr,
                                  nullptr, GetModuleHandleW(nullptr), nullptr);
    // The property is set before handle_ is published, so code that sees the handle can also find
    // the object.
    if (window) SetPropW(window, kObjectProp, const_cast<TApplication*>(this));
    handle_ = window;
}

// The global callbacks are cleared only by the instance that is Application. exchange hands the
// window to a single caller, and the property is removed first so messages sent during
// DestroyWindow find no object.
TApplication::~TApplication() {
    if (Application == this) {
        Application = nullptr;
        WakeMainThread = nullptr;
        ReportThreadException = nullptr;
    }
    if (HWND window = handle_.exchange(nullptr)) {
        RemovePropW(window, kObjectProp);
        DestroyWindow(window);
    }
}

LRESULT CALLBACK TApplication::WndProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Passes DispatchWindowMessage a lookup of the object through the window property and a call
    // to WndMethod.
    return DispatchWindowMessage(
        window, msg, wParam, lParam, [window] { return static_cast<TApplication*>(GetPropW(window, kObjectProp)); },
        [](TApplication& self, TMessage& message) { self.WndMethod(message); });
}

void TApplication::WndMethod(TMessage& message) {
    // Hooks run before the built-in handling, and the first one to set handled ends the message
    // with the Result it leaves. A hook added twice runs twice.
    if (!windowHooks_.empty()) {
        message.Result = 0;
        // A copy: a hook may unhook itself or others.
        const std::vector<TWindowHook> hooks = windowHooks_;
        for (const TWindowHook& hook : hooks) {
            if (std::find(windowHooks_.begin(), windowHooks_.end(), hook) == windowHooks_.end()) continue;
            bool handled = false;
            hook(message, handled);
            if (handled) return;
        }
    }
    switch (message.Msg) {
        case WM_ACTIVATEAPP:
            // Posted, not handled here: loops such as the popup's wait for it.
            PostMessageW(handle_, message.WParam ? CM_ACTIVATE : CM_DEACTIVATE, 0, 0);
            break;
        case CM_ACTIVATE:
            active_ = true;
            if (OnActivate) OnActivate(this);
            break;
        case CM_DEACTIVATE:
            active_ = false;
            if (OnDeactivate) OnDeactivate(this);
            break;
        // A worker's wake-up from PostSyncWakeUp: runs the queued synchronised calls.
        case CM_SYNCHRONIZE: CheckSynchronize(); break;
        case WM_SYSCOMMAND:
            // The main form's minimise and restore, passed here after the hooks.
            if ((message.WParam & 0xFFF0) == SC_MINIMIZE)
                Minimize();
            else if ((message.WParam & 0xFFF0) == SC_RESTORE)
                Restore();
            else
                message.Result = DefWindowProcW(handle_, message.Msg, message.WParam, message.LParam);
            break;
        // Terminate posts WM_QUIT, and ProcessMessage then ends Run by setting terminated_.
        case WM_CLOSE: Terminate(); break;
        case WM_THEMECHANGED:
            // Every top-level window hears of it: the theme handles are stale.
            if (ThemeChangedHook) ThemeChangedHook();
            message.Result = DefWindowProcW(handle_, message.Msg, message.WParam, message.LParam);
            break;
        default: message.Result = DefWindowProcW(handle_, message.Msg, message.WParam, message.LParam);
    }
}

// Returns false only when the queue is empty. WM_QUIT is taken off the queue but not dispatched;
// it only sets terminated_.
bool TApplication::ProcessMessage(MSG& msg) {
    if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) return false;
    if (msg.message == WM_QUIT) {
        terminated_ = true;
        return true;
    }
    bool handled = false;
    if (OnMessage) OnMessage(msg, handled);
    if (!handled && !messageHandlers_.empty()) {
        // A copy: a handler may free its component.
        std::vector<TMessageEvent> handlers = messageHandlers_;
        for (const TMessageEvent& handler : handlers) {
            handler(msg, handled);
            if (handled) break;
        }
    }
    if (!handled) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return true;
}

// Drains the queue and returns once it is empty; a WM_QUIT met on the way sets terminated_ but
// does not stop the draining.
void TApplication::ProcessMessages() {
    Handle();  // the target of the threads' wake-ups exists before the loop runs
    MSG msg;
    while (ProcessMessage(msg)) {}
}

// One message if there is one; otherwise idle, which may block in WaitMessage.
void TApplication::HandleMessage() {
    Handle();
    MSG msg;
    if (!ProcessMessage(msg)) Idle();
}

void TApplication::Idle() {
    Handle();  // a worker's wake-up must have a window to end WaitMessage
    // OnIdle may clear done to keep the loop from blocking, and idle handlers are called on every
    // pass.
    bool done = true;
    try {
        if (OnIdle) OnIdle(this, done);
        // A copy: handlers may remove themselves.
        std::vector<TEvent<>> handlers = idleHandlers_;
        for (const TEvent<>& handler : handlers) handler();
    } catch (...) {
        HandleException(this);
    }
    // When synchronised calls ran, more may be waiting, so the loop comes back without blocking.
    if (CheckSynchronize()) done = false;
    if (done) WaitMessage();
}

void TApplication::Run() {
    // The main form is shown once, through the hook, before the loop starts.
    if (mainForm_ && showMainForm_ && FormShowHook) FormShowHook(mainForm_);
    while (!terminated_) {
        try {
            HandleMessage();
        } catch (...) {
            // An exception from a message is reported and the loop goes on.
            HandleException(this);
        }
    }
}

void TApplication::Terminate() { PostQuitMessage(0); }

// Must be called from inside a catch block; with no current exception it returns at once. EAbort
// is dropped silently, and anything not derived from std::exception is reported as "Unknown
// exception". OnException, when set, replaces the listeners; otherwise every listener is called
// even after one sets handled, and the box appears only if none did.
void TApplication::HandleException(TObject* sender) {
    std::exception_ptr current = std::current_exception();
    if (!current) return;
    auto report = [&](const std::exception& e) {
        // Callers are window procedures and thread hand-overs: a handler
        // that fails in turn has nowhere to go, so its failure ends here.
        try {
            if (OnException) {
                OnException(sender, e);
            } else {
                bool handled = false;
                std::vector<TExceptionListener> handlers = exceptionHandlers_;
                for (const TExceptionListener& handler : handlers) handler(sender, e, handled);
                if (!handled) ShowException(e);
            }
        } catch (...) {}
    };
    try {
        std::rethrow_exception(current);
    } catch (const EAbort&) {
    } catch (const std::exception& e) {
        report(e);
    } catch (...) {
        report(std::runtime_error("Unknown exception"));
    }
}

void TApplication::ShowException(const std::exception& e) {
    std::wstring text;
    if (auto* own = dynamic_cast<const Exception*>(&e))
        text = own->Message();
    else
        text = CodePageToWide(e.what(), CP_UTF8);
    // Adds a full stop when the last character sorts after '.': "Access denied" gets one, while
    // "Done." and "Failed!" stay as they are, since '!' sorts before '.'.
    if (!text.empty() && text.back() > L'.') text += L'.';
    MessageBoxW(Handle(), text.c_str(), title_.c_str(), MB_OK | MB_ICONSTOP);
}

void TApplication::SetTitle(const std::wstring& title) {
    title_ = title;
    // Only retitles a window that already exists; it does not create one.
    if (HWND window = handle_.load()) SetWindowTextW(window, title.c_str());
}

std::wstring TApplication::ExeName() const { return ParamStr(0); }

void TApplication::AddIdleHandler(TEvent<> handler) { idleHandlers_.push_back(handler); }

// Removes every equal copy, while UnhookMainWindow removes only the first match.
void TApplication::RemoveIdleHandler(TEvent<> handler) {
    idleHandlers_.erase(std::remove(idleHandlers_.begin(), idleHandlers_.end(), handler), idleHandlers_.end());
}

void TApplication::AddMessageHandler(TMessageEvent handler) { messageHandlers_.push_back(handler); }

void TApplication::RemoveMessageHandler(TMessageEvent handler) {
    messageHandlers_.erase(std::remove(messageHandlers_.begin(), messageHandlers_.end(), handler),
                           messageHandlers_.end());
}

void TApplication::AddExceptionHandler(TExceptionListener handler) { exceptionHandlers_.push_back(handler); }

void TApplication::RemoveExceptionHandler(TExceptionListener handler) {
    exceptionHandlers_.erase(std::remove(exceptionHandlers_.begin(), exceptionHandlers_.end(), handler),
                             exceptionHandlers_.end());
}

void TApplication::HookMainWindow(TWindowHook hook) { windowHooks_.push_back(hook); }

void TApplication::UnhookMainWindow(TWindowHook hook) {
    auto it = std::find(windowHooks_.begin(), windowHooks_.end(), hook);
    if (it != windowHooks_.end()) windowHooks_.erase(it);
}

// The free notification lets Notification clear mainForm_ when the form is destroyed; the old
// form's registration is dropped first.
void TApplication::SetMainForm(TComponent* form) {
    if (form == mainForm_) return;
    if (mainForm_) mainForm_->RemoveFreeNotification(this);
    mainForm_ = form;
    if (form) form->FreeNotification(this);
}

void TApplication::Notification(TComponent* component, TOperation operation) {
    TComponent::Notification(component, operation);
    if (operation == opRemove && component == mainForm_) mainForm_ = nullptr;
}

// Null when there is no main form or no hook to find its window.
HWND TApplication::MainFormHandle() const { return mainForm_ && FormHandleHook ? FormHandleHook(mainForm_) : nullptr; }

// The minimized_ flag makes repeated calls do nothing, and OnMinimize fires even when there is no
// visible form.
void TApplication::Minimize() {
    if (minimized_) return;
    HWND form = MainFormHandle();
    // A hidden main form stays hidden: an icon of it would be a taskbar
    // button the user never asked for.
    if (form && IsWindowVisible(form)) ShowWindow(form, SW_MINIMIZE);
    minimized_ = true;
    if (OnMinimize) OnMinimize(this);
}

void TApplication::Restore() {
    if (!minimized_) return;
    minimized_ = false;
    HWND form = MainFormHandle();
    if (form && IsIconic(form)) ShowWindow(form, SW_RESTORE);
    if (OnRestore) OnRestore(this);
}

// Does nothing once Application is null, for instance after the default instance has been
// destroyed.
void ApplicationHandleException(TObject* sender) {
    if (Application) Application->HandleException(sender);
}

// Made during start-up, on the thread that runs main; freed at exit. Its
// window is made on first use (Handle), not here before main.
static std::unique_ptr<TApplication> defaultApplication(new TApplication(nullptr));
// The constructor above has already set Application to the same object, because the pointer is
// zero until this line runs. The unique_ptr destroys it at exit, and the destructor then clears
// Application.
TApplication* Application = defaultApplication.get();
