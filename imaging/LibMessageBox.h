// The skin library's modal message box: icon and caption by message type,
// the button style by the first rule that applies, owned by the
// application's window and announced to the application as modal.
#pragma once

#include <windows.h>

#include <string>

#include "toolkit/windows/Dialogs.h"

// Caption of each message type: "Warning", "Error", "Information", "Confirm", "".
const std::wstring& LibMessageCaption(int dlgType);
// MB_ICON... of a type (0 for the custom type).
UINT LibMessageIcon(int dlgType);
// OK (with Cancel: OK-Cancel), then Abort or Ignore, then Yes or No (with
// Cancel: Yes-No-Cancel), then Retry; Help adds MB_HELP.
UINT LibMessageButtonStyle(TMsgDlgButtons buttons);

// Where the dialog skinning moves the box being shown: (-1, -1) (nowhere)
// except while LibMessageBox shows a box at a requested position.
extern POINT RequestedDialogPos;

// The pressed button's id (IDOK ...), 0 when the box could not be shown.
// With a position, the box is moved there when it is skinned.
int LibMessageBox(const std::wstring& caption, const std::wstring& text, int dlgType, TMsgDlgButtons buttons,
                  int helpContext, const POINT* position = nullptr);
int LibMessageDlg(const std::wstring& text, int dlgType, TMsgDlgButtons buttons, int helpContext);

// The system call that shows the box; tests replace it.
extern int (*LibMessageBoxIndirect)(const MSGBOXPARAMSW* params);
// Called with a help context the user asked for from a box (when not 0).
extern void (*LibHelpContextHandler)(int helpContext);
