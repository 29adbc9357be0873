// The main window as far as start-up needs it: hidden at start, the target
// of the show and kill threads, shown on the registered message. The user
// cannot close it; the kill request ends the program.
#pragma once

#include "toolkit/windows/Forms.h"

class TfrmMain : public TForm {
public:
    explicit TfrmMain(TComponent* owner);
    void AfterConstruction() override;
    void Dispatch(TMessage& msg) override;

    // A show request: the window comes up and to the front.
    void HandleShowMessage();

protected:
    void DoClose(TCloseAction& action) override;
};

extern TfrmMain* frmMain;
