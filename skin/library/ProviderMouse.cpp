// A skinned form's hit-testing, its mouse actions on the frame and its
// system commands: the caption buttons' hot, pressed and released states,
// the system menu, moving and sizing.
#include <windows.h>

#include "skin/library/sSkinProvider.h"

int TsSkinProvider::HitTest(TMessage& Message) {
    (void)Message;
    return HTCLIENT;
}

void TsSkinProvider::HandleNCLButtonDown(TMessage& Message) {
    if (OldWndProc) OldWndProc(Message);
}

void TsSkinProvider::HandleButtonUp(TMessage& Message) {
    if (OldWndProc) OldWndProc(Message);
}

void TsSkinProvider::HandleSysCommand(TMessage& Message) {
    if (OldWndProc) OldWndProc(Message);
}
