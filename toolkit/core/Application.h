// The application object: the message loop, idle processing, exception
// reporting and the hidden top-level window that represents the program.
#pragma once

#include <windows.h>

#include <atomic>
#include <exception>
#include <string>
#include <vector>

#include "toolkit/core/Component.h"
#include "toolkit/core/Events.h"
#include "toolkit/core/Messages.h"

using TIdleEvent = TEvent<TObject*, bool&>;
using TExceptionEvent = TEvent<TObject*, const std::exception&>;
using TMessageEvent = TEvent<MSG&, bool&>;
// An exception listener sets handled when it took the exception.
using TExceptionListener = TEvent<TObject*, const std::exception&, bool&>;
// A hook of the application window sets handled when it took the message
// (its Result is then the window's answer).
using TWindowHook = TEvent<TMessage&, bool&>;

class TApplication : public TComponent {
public:
    explicit TApplication(TComponent* owner = nullptr);
    ~TApplication() override;

    // The hidden top-level window of the class "TApplication". Top-level (not
    // message-only) so that it receives WM_ACTIVATEAPP. Made on first use on
    // the main thread (never during static initialisation); on other threads
    // it is the window made so far, or null.
    HWND Handle() const;
    bool HandleAllocated() const { return handle_.load() != nullptr; }

    // Dispatches every waiting message, then returns.
    void ProcessMessages();
    // Dispatches one message, or idles (waiting for the next) when there is none.
    void HandleMessage();
    // Idle handlers, then the calls queued by threads; waits for a message
    // when the handlers are done.
    void Idle();
    // Runs the message loop until Terminated.
    void Run();
    // Ends Run: posts WM_QUIT; Terminated becomes true when it is dispatched.
    void Terminate();
    bool Terminated() const { return terminated_; }
    // Clears Terminated (a new loop may run, as tests do).
    void CancelTerminate() { terminated_ = false; }

    // Reports the exception being handled (call it inside a catch block):
    // OnException when assigned, else a message box. EAbort is silent.
    // Nothing leaves it, not even a failure of OnException.
    void HandleException(TObject* sender);
    // The message box of an unhandled exception.
    void ShowException(const std::exception& e);

    // The program's title (caption of the application window); the
    // executable's name without extension until set.
    const std::wstring& Title() const { return title_; }
    void SetTitle(const std::wstring& title);
    // The full path of the executable.
    std::wstring ExeName() const;
    // Whether one of the program's windows is the active one.
    bool Active() const { return active_; }

    // Idle work of other parts of the toolkit (mouse-enter tracking and the like).
    void AddIdleHandler(TEvent<> handler);
    void RemoveIdleHandler(TEvent<> handler);
    // Further listeners for every message before it is dispatched and for
    // reported exceptions (the application-event components). They run
    // after OnMessage, in the order added, until one sets handled. An
    // exception goes to every listener when OnException is not assigned;
    // the message box shows only when none of them handled it.
    void AddMessageHandler(TMessageEvent handler);
    void RemoveMessageHandler(TMessageEvent handler);
    void AddExceptionHandler(TExceptionListener handler);
    void RemoveExceptionHandler(TExceptionListener handler);
    // Hooks of the application window: every message sent or posted to
    // Handle() goes to them, in the order hooked, before the window's own
    // handling (Result starts at 0); the first that sets handled ends it.
    // A hook unhooked while a message is on its way (by itself or by an
    // earlier hook) is not called for it; one hooked meanwhile waits for the
    // next message. Unhooking removes one registration of the handler.
    void HookMainWindow(TWindowHook hook);
    void UnhookMainWindow(TWindowHook hook);

    // The main form: a form of the windows room, held as a component (it
    // forgets it when the form goes). Run shows it first unless
    // ShowMainForm is false.
    TComponent* MainForm() const { return mainForm_; }
    void SetMainForm(TComponent* form);
    // The main form's window, or null (made when needed, main thread only).
    HWND MainFormHandle() const;
    bool ShowMainForm() const { return showMainForm_; }
    void SetShowMainForm(bool v) { showMainForm_ = v; }
    // The taskbar button is the main form's own: Minimize turns a shown
    // main form into an icon (the button stays), Restore brings it back.
    // A handler of OnMinimize may hide the form, which leaves no button.
    void Minimize();
    void Restore();
    bool Minimized() const { return minimized_; }

    void Notification(TComponent* component, TOperation operation) override;

    // Announce a modal box or window that the toolkit does not run itself
    // (a system message box), so that listeners can pause meanwhile.
    void ModalStarted() { OnModalBegin(this); }
    void ModalFinished() { OnModalEnd(this); }

    TIdleEvent OnIdle;
    TNotifyEvent OnModalBegin;
    TNotifyEvent OnModalEnd;
    TExceptionEvent OnException;
    TMessageEvent OnMessage;
    TNotifyEvent OnActivate;
    TNotifyEvent OnDeactivate;
    TNotifyEvent OnMinimize;
    TNotifyEvent OnRestore;

private:
    static LRESULT CALLBACK WndProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);
    void WndMethod(TMessage& message);
    bool ProcessMessage(MSG& msg);
    void CreateHandle() const;

    // Written once by the main thread, read by workers that post wake-ups.
    mutable std::atomic<HWND> handle_{nullptr};
    std::wstring title_;
    bool terminated_ = false;
    bool active_ = false;
    std::vector<TEvent<>> idleHandlers_;
    std::vector<TMessageEvent> messageHandlers_;
    std::vector<TExceptionListener> exceptionHandlers_;
    std::vector<TWindowHook> windowHooks_;
    TComponent* mainForm_ = nullptr;
    bool showMainForm_ = true;
    bool minimized_ = false;
};

// The program's application object, made at start-up on the main thread.
extern TApplication* Application;

// Application->HandleException when there is an application; otherwise the
// exception is dropped. For window procedures and callbacks, which must not
// let an exception through.
void ApplicationHandleException(TObject* sender);

// Called when the application window hears WM_THEMECHANGED. The graphics
// room sets it when its theme services are first used, so that stale theme
// handles are closed; the application sits below it and cannot call it.
extern void (*ThemeChangedHook)();

// A form is a window control, which the application cannot see. The forms
// of the windows room set these: the window of a form (made when needed)
// and showing it as Show does.
extern HWND (*FormHandleHook)(TComponent* form);
extern void (*FormShowHook)(TComponent* form);
