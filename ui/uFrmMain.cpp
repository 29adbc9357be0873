/*
 * Builds the main window for start-up. Construction makes a centred, borderless window and creates
 * every timer disabled. After construction the two helper threads start and the window handle is
 * created. The registered message or a tray click raises the window to the front, and closing it
 * only hides it.
 */
#include "ui/uFrmMain.h"

#include "toolkit/core/Threads.h"
#include "ui/SignalThreads.h"

TfrmMain* frmMain = nullptr;

TfrmMain::TfrmMain(TComponent* owner) : TForm(owner) {
    SetBorderStyle(bsNone);
    SetCaption(L"Vantrelix Firewall UI");
    SetPosition(poScreenCenter);
    SetBounds(0, 0, 731, 532);
    CreateTimers();
}

TfrmMain::~TfrmMain() = default;

// Every timer exists from creation, disabled; creation and the views enable
// the ones they start.
void TfrmMain::CreateTimers() {
    // Each timer is created with the form as its owner. The intervals are in milliseconds: 1000 is
    // one second, 300000 is five minutes and 900000 is fifteen minutes.
    auto make = [this](UINT interval, TNotifyEvent handler) {
        TTimer* timer = new TTimer(this);
        timer->SetEnabled(false);
        timer->SetInterval(interval);
        timer->SetOnTimer(handler);
        return timer;
    };
    Pravilo = make(1000, TNotifyEvent::Of<&TfrmMain::PraviloTimer>(this));
    TimerEvents = make(10000, TNotifyEvent::Of<&TfrmMain::TimerEventsTimer>(this));
    Timer1 = make(1000, TNotifyEvent::Of<&TfrmMain::Timer1Timer>(this));
    TimerUpdate = make(300000, TNotifyEvent::Of<&TfrmMain::TimerUpdateTimer>(this));
    TimerAdvert = make(900000, TNotifyEvent::Of<&TfrmMain::TimerAdvertTimer>(this));
    TimerSelfCheck = make(180000, TNotifyEvent::Of<&TfrmMain::TimerSelfCheckTimer>(this));
    TimerDebug = make(10000, TNotifyEvent::Of<&TfrmMain::TimerDebugTimer>(this));
}

void TfrmMain::AfterConstruction() {
    TForm::AfterConstruction();
    TThread::New<TThreadSynch>(this);
    TThread::New<TThreadKillUI>();
    // Creating the handle here, while the window is still hidden, makes Handle() valid for
    // SetWindowPos and for receiving the registered message before the first Show.
    HandleNeeded();
}

void TfrmMain::Dispatch(TMessage& msg) {
    // A UIMessage of 0 means no message number is set. Without this check, a WM_NULL message
    // (number 0) would bring the window up.
    if (UIMessage != 0 && msg.Msg == UIMessage) {
        HandleShowMessage();
        return;
    }
    TForm::Dispatch(msg);
}

void TfrmMain::InitData() { CreateEventList(); }
void TfrmMain::Init() {}
void TfrmMain::InitFonts() {}
void TfrmMain::SetActiveTab(int ATab, int ABackTab) { PrepareSettingsTab(ATab, ABackTab); }
void TfrmMain::ChangeLanguage(int) {}
void TfrmMain::ChangeMenuLanguage() {}
void TfrmMain::SetMain1Line(const std::wstring&) {}
void TfrmMain::SetMain2Line(const std::wstring&, const std::wstring&) {}
void TfrmMain::AlignForMain2Line() {}
void TfrmMain::AlignForMain3Line() {}
void TfrmMain::AlignForMain4Line() {}
void TfrmMain::ImgBtnBackClick(TObject*) {}
void TfrmMain::ImgBtnBackMouseDown(TObject*, TMouseButton, TShiftState, int, int) {}
void TfrmMain::ImgBtnBackMouseEnter(TObject*) {}
void TfrmMain::ImgBtnBackMouseLeave(TObject*) {}
void TfrmMain::ImgBtnBackMouseUp(TObject*, TMouseButton, TShiftState, int, int) {}
void TfrmMain::TrayIcon1Click(TObject*) { HandleShowMessage(); }
void TfrmMain::TrayIcon1DblClick(TObject*) { HandleShowMessage(); }
void TfrmMain::OnBtnBlockModeAfterDraw(TObject*) {}

void TfrmMain::HandleShowMessage() {
    Show();
    // Show alone can leave the window behind others. SetWindowPos raises it to the top of the
    // z-order without moving or resizing it, and then the window takes the foreground.
    SetWindowPos(Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    SetForegroundWindow(Handle());
}

void TfrmMain::DoClose(TCloseAction& action) {
    TForm::DoClose(action);
    // This is set after the base call, so whatever the base or an OnClose handler chose, closing
    // only hides the form.
    action = caHide;
}
