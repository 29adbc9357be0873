/*
 * Shows message dialogs and the open and save file dialogs. MessageDlg uses a task dialog for
 * button sets that include All, No to All or Yes to All, when one can be found at run time. In
 * every other case it uses MessageBoxHook with the style from MessageDlgStyle. The file dialogs
 * copy a TFileDialogOptions into an OPENFILENAMEW, rewriting the pipe-separated filter into the
 * double-null list the API reads. They write the chosen path back into FileName only when the
 * dialog succeeds.
 */
#include "toolkit/windows/Dialogs.h"

#include <commctrl.h>
#include <commdlg.h>

#include <algorithm>
#include <vector>

namespace {

// The default MessageBoxHook. MessageBoxIndirectW is used instead of MessageBoxW so that the help
// context id can travel with the box; the return value is the id of the pressed button.
int DefaultMessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT style, int helpContext) {
    MSGBOXPARAMSW p{};
    p.cbSize = sizeof(p);
    p.hwndOwner = owner;
    p.lpszText = text.c_str();
    p.lpszCaption = caption.c_str();
    p.dwStyle = style;
    p.dwContextHelpId = static_cast<DWORD_PTR>(helpContext);
    return MessageBoxIndirectW(&p);
}

// Indexed by TMsgDlgType value, so the order must follow the enum from mtWarning (0) to mtCustom
// (4); mtCustom gets an empty caption.
const wchar_t* const kCaptions[] = {L"Warning", L"Error", L"Information", L"Confirm", L""};

// Buttons in the order they are shown, with their results.
struct ButtonInfo {
    TMsgDlgBtn button;
    TModalResult result;
    const wchar_t* caption;
};
// The task dialog shows its buttons in this table's order, not in the order of the set: for a set
// given as {mbNo, mbYes}, Yes still comes first.
const ButtonInfo kButtons[] = {
    {mbYes, mrYes, L"&Yes"},
    {mbNo, mrNo, L"&No"},
    {mbOK, mrOk, L"OK"},
    {mbCancel, mrCancel, L"Cancel"},
    {mbAbort, mrAbort, L"&Abort"},
    {mbRetry, mrRetry, L"&Retry"},
    {mbIgnore, mrIgnore, L"&Ignore"},
    {mbAll, mrAll, L"&All"},
    {mbNoToAll, mrNoToAll, L"N&o to All"},
    {mbYesToAll, mrYesToAll, L"Yes to &All"},
};
// Custom button ids are the modal result plus this.
constexpr int kButtonIdBase = 100;

// True when the set holds any of the three buttons that no MB_ style can show; every other button
// in such a set then goes to the task dialog too.
bool NeedsOwnButtons(TMsgDlgButtons buttons) {
    return buttons.Contains(mbAll) || buttons.Contains(mbNoToAll) || buttons.Contains(mbYesToAll);
}

using TaskDialogIndirectFunc = HRESULT(WINAPI*)(const TASKDIALOGCONFIG*, int*, int*, BOOL*);

// Version 6 of the common controls has it; looked up so that the program
// still starts without.
TaskDialogIndirectFunc FindTaskDialog() {
    // GetModuleHandleW only finds the library if the process has already loaded it; it is not
    // loaded here, so without it no task dialog is used.
    HMODULE lib = GetModuleHandleW(L"comctl32.dll");
    if (!lib) return nullptr;
    return reinterpret_cast<TaskDialogIndirectFunc>(reinterpret_cast<void*>(GetProcAddress(lib, "TaskDialogIndirect")));
}

// A dialog with one button per member of the set, for the sets a message
// box cannot show. False when there is no such dialog on this system.
bool ShowOwnButtons(HWND owner, const std::wstring& text, const std::wstring& caption, TMsgDlgType type,
                    TMsgDlgButtons buttons, TModalResult& result) {
    TaskDialogIndirectFunc taskDialog = FindTaskDialog();
    if (!taskDialog) return false;
    std::vector<TASKDIALOG_BUTTON> list;
    // Each button's id is kButtonIdBase plus its modal result, so mbAll gets 100 + mrAll and the
    // result is read back by subtracting the base.
    for (const ButtonInfo& b : kButtons)
        if (buttons.Contains(b.button)) list.push_back({kButtonIdBase + b.result, b.caption});
    TASKDIALOGCONFIG config{};
    config.cbSize = sizeof(config);
    config.hwndParent = owner;
    // TDF_ALLOW_DIALOG_CANCELLATION lets Esc and the close box end the dialog with IDCANCEL even
    // when the set has no Cancel button.
    config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION | TDF_POSITION_RELATIVE_TO_WINDOW;
    config.pszWindowTitle = caption.c_str();
    config.pszContent = text.c_str();
    config.cButtons = static_cast<UINT>(list.size());
    config.pButtons = list.data();
    switch (type) {
        case mtWarning: config.pszMainIcon = TD_WARNING_ICON; break;
        case mtError: config.pszMainIcon = TD_ERROR_ICON; break;
        case mtInformation: config.pszMainIcon = TD_INFORMATION_ICON; break;
        // There is no stock TD_ question icon, so the system question icon is loaded as an HICON,
        // which needs TDF_USE_HICON_MAIN.
        case mtConfirmation:
            config.dwFlags |= TDF_USE_HICON_MAIN;
            config.hMainIcon = LoadIconW(nullptr, IDI_QUESTION);
            break;
        default: break;
    }
    int pressed = 0;
    // On failure result is left untouched and false makes MessageDlg fall back to the plain
    // message box.
    if (FAILED(taskDialog(&config, &pressed, nullptr, nullptr))) return false;
    // Closing the dialog without a button answers Cancel.
    result = pressed >= kButtonIdBase ? pressed - kButtonIdBase : pressed == IDCANCEL ? mrCancel : mrNone;
    return true;
}

}  // namespace

// MessageDlg reaches the message box only through this pointer; the task dialog path bypasses it,
// so a replaced hook does not see sets with All, No to All or Yes to All while
// UseLatestCommonDialogs is set.
TMessageBoxFunc MessageBoxHook = DefaultMessageBox;
bool UseLatestCommonDialogs = true;

// The icon comes from the type's index, the buttons from the first rule that matches. Example:
// {mbYes, mbNo, mbCancel, mbHelp} misses the OK and Abort/Ignore rules, gets MB_YESNOCANCEL, then
// MB_HELP is added.
UINT MessageDlgStyle(TMsgDlgType type, TMsgDlgButtons buttons) {
    static const UINT icons[] = {MB_ICONWARNING, MB_ICONERROR, MB_ICONINFORMATION, MB_ICONQUESTION, 0};
    // A type outside the table gets no icon instead of reading past the array.
    UINT style = (type >= mtWarning && type <= mtCustom) ? icons[type] : 0;
    // A set that matches no rule adds no button bits, which leaves MB_OK, whose value is zero.
    if (buttons.Contains(mbOK))
        style |= buttons.Contains(mbCancel) ? MB_OKCANCEL : MB_OK;
    else if (buttons.Contains(mbAbort) || buttons.Contains(mbIgnore))
        style |= MB_ABORTRETRYIGNORE;
    else if (buttons.Contains(mbYes) || buttons.Contains(mbNo))
        style |= buttons.Contains(mbCancel) ? MB_YESNOCANCEL : MB_YESNO;
    else if (buttons.Contains(mbRetry))
        style |= MB_RETRYCANCEL;
    if (buttons.Contains(mbHelp)) style |= MB_HELP;
    return style;
}

int MessageDlg(const std::wstring& text, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext) {
    const wchar_t* caption = (type >= mtWarning && type <= mtCustom) ? kCaptions[type] : L"";
    // The box is owned by this thread's active window; with none, the owner is null.
    HWND owner = GetActiveWindow();
    TModalResult result = mrNone;
    // The order of the tests matters: the task dialog is only looked up for sets that need it, and
    // when it is missing or fails the same call falls through to the message box.
    if (NeedsOwnButtons(buttons) && UseLatestCommonDialogs &&
        ShowOwnButtons(owner, text, caption, type, buttons, result))
        return result;
    // MB_TASKMODAL disables the thread's top-level windows while the box is up, even when there is
    // no owner.
    int answer = MessageBoxHook(owner, text, caption, MessageDlgStyle(type, buttons) | MB_TASKMODAL, helpContext);
    return answer;  // IDOK ... IDNO equal mrOk ... mrNo; 0 stays mrNone
}

namespace {

// Turns "Text|*.txt" into "Text", null, "*.txt", null, null: each pipe becomes a null, and two
// nulls end the list, which is the layout lpstrFilter expects.
std::vector<wchar_t> FilterBuffer(const std::wstring& filter) {
    std::vector<wchar_t> buf(filter.begin(), filter.end());
    for (wchar_t& c : buf)
        if (c == L'|') c = 0;
    buf.push_back(0);
    buf.push_back(0);
    return buf;
}

bool RunFileDialog(HWND owner, TFileDialogOptions& o, bool save) {
    std::vector<wchar_t> filter = FilterBuffer(o.Filter);
    // The name buffer holds up to 32767 characters plus the terminator. A longer initial FileName
    // is cut to fit, and the dialog writes the chosen path back into this same buffer.
    std::vector<wchar_t> file(32768, 0);
    o.FileName.copy(file.data(), std::min<size_t>(o.FileName.size(), file.size() - 1));
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = owner;
    // An empty Filter passes null rather than a buffer of only nulls.
    ofn.lpstrFilter = o.Filter.empty() ? nullptr : filter.data();
    // Filter pairs are numbered from 1, so the first pair is preselected.
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file.data();
    ofn.nMaxFile = static_cast<DWORD>(file.size());
    ofn.lpstrInitialDir = o.InitialDir.empty() ? nullptr : o.InitialDir.c_str();
    ofn.lpstrTitle = o.Title.empty() ? nullptr : o.Title.c_str();
    ofn.lpstrDefExt = o.DefaultExt.empty() ? nullptr : o.DefaultExt.c_str();
    // OFN_PATHMUSTEXIST applies to both dialogs; the overwrite and must-exist checks below depend
    // on which dialog runs.
    ofn.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_ENABLESIZING | OFN_PATHMUSTEXIST;
    if (save && o.OverwritePrompt) ofn.Flags |= OFN_OVERWRITEPROMPT;
    if (!save && o.FileMustExist) ofn.Flags |= OFN_FILEMUSTEXIST;
    BOOL ok = save ? GetSaveFileNameW(&ofn) : GetOpenFileNameW(&ofn);
    // Cancel and errors both return false and leave FileName as it was.
    if (!ok) return false;
    // Reading up to the first null keeps the single chosen path.
    o.FileName = file.data();
    return true;
}

}  // namespace

bool ExecuteOpenDialog(HWND owner, TFileDialogOptions& options) { return RunFileDialog(owner, options, false); }
bool ExecuteSaveDialog(HWND owner, TFileDialogOptions& options) { return RunFileDialog(owner, options, true); }
