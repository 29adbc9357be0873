#include "ui/uFrmMain.h"

#include "toolkit/core/Threads.h"
#include "ui/SignalThreads.h"

TfrmMain* frmMain = nullptr;

TfrmMain::TfrmMain(TComponent* owner) : TForm(owner) {
    SetBorderStyle(bsNone);
    SetCaption(L"Vantrelix Firewall UI");
    SetPosition(poScreenCenter);
    SetBounds(0, 0, 731, 532);
}

void TfrmMain::AfterConstruction() {
    TForm::AfterConstruction();
    TThread::New<TThreadSynch>(this);
    TThread::New<TThreadKillUI>();
    HandleNeeded();
}

void TfrmMain::Dispatch(TMessage& msg) {
    if (UIMessage != 0 && msg.Msg == UIMessage) {
        HandleShowMessage();
        return;
    }
    TForm::Dispatch(msg);
}

void TfrmMain::HandleShowMessage() {
    Show();
    SetWindowPos(Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    SetForegroundWindow(Handle());
}

void TfrmMain::DoClose(TCloseAction& action) {
    TForm::DoClose(action);
    action = caHide;
}
