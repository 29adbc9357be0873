#pragma once
// Message dialogs and the common file dialogs.
#include <windows.h>
#include <string>
#include "toolkit/windows/ControlTypes.h"

enum TMsgDlgType { mtWarning = 0, mtError = 1, mtInformation = 2, mtConfirmation = 3, mtCustom = 4 };

enum TMsgDlgBtn { mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp };
using TMsgDlgButtons = TSmallSet<TMsgDlgBtn>;
inline const TMsgDlgButtons mbYesNo{mbYes, mbNo};
inline const TMsgDlgButtons mbYesNoCancel{mbYes, mbNo, mbCancel};
inline const TMsgDlgButtons mbOKCancel{mbOK, mbCancel};
inline const TMsgDlgButtons mbAbortRetryIgnore{mbAbort, mbRetry, mbIgnore};

// The message-box style for a dialog type and a button set: the first
// button rule that applies wins (OK, then Abort/Ignore, Yes/No, Retry).
UINT MessageDlgStyle(TMsgDlgType type, TMsgDlgButtons buttons);

// Whether the newer dialog style may be chosen: true until a library that
// restyles dialogs (a skin manager) clears it.
extern bool UseLatestCommonDialogs;

// Shows a modal message box owned by the active window and returns the
// pressed button as a modal result (mrOk, mrCancel, mrYes ...), mrNone when
// the box could not be shown. A set with All, No to all or Yes to all (which
// a message box cannot show) gets a dialog with exactly the buttons of the
// set (a task dialog) while UseLatestCommonDialogs is set; closing it
// without a button answers mrCancel. Otherwise that set, too, gets the
// message box of MessageDlgStyle.
int MessageDlg(const std::wstring& text, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext);

// The message box itself; tests replace it so that nothing waits for a click.
using TMessageBoxFunc = int (*)(HWND owner, const std::wstring& text, const std::wstring& caption, UINT style,
                                int helpContext);
extern TMessageBoxFunc MessageBoxHook;

// Open and save dialogs. Filter uses "Text|*.txt|All|*.*"; FileName holds
// the initial and the chosen path. Execute returns false on cancel.
struct TFileDialogOptions {
    std::wstring Title;
    std::wstring Filter;
    std::wstring DefaultExt;
    std::wstring InitialDir;
    std::wstring FileName;
    bool OverwritePrompt = true;  // save only
    bool FileMustExist = true;    // open only
};
bool ExecuteOpenDialog(HWND owner, TFileDialogOptions& options);
bool ExecuteSaveDialog(HWND owner, TFileDialogOptions& options);
