/*
 * Gives two implementations of the archiver's question interface: a Win32 one for the program and
 * a queue-driven one for tests. Win32 Confirm looks up TaskDialogIndirect at run time and shows
 * custom-captioned buttons whose IDs are the button value plus 1000. When the task dialog is
 * unavailable or fails, Confirm falls back to a message box with the nearest button set and maps
 * its result back. Password assembles a dialog template in memory and runs it modally. The dialog
 * procedure reaches the caller's strings through a state record passed at creation. The typed text
 * reaches the caller only when the dialog closes with OK.
 */
#include "zip/ZipDialogs.h"

#include <windows.h>
#include <commctrl.h>

namespace zc {

namespace {

using TaskDialogIndirectFn = HRESULT(WINAPI*)(const TASKDIALOGCONFIG*, int*, int*, BOOL*);

// The custom-button dialog exists only with version 6 of the common controls.
TaskDialogIndirectFn FindTaskDialog() {
    // A comctl32 that is already loaded is reused; it is loaded only when absent. A null result
    // sends Confirm to the message-box path.
    HMODULE h = GetModuleHandleW(L"comctl32.dll");
    if (!h) h = LoadLibraryW(L"comctl32.dll");
    return h ? reinterpret_cast<TaskDialogIndirectFn>(reinterpret_cast<void*>(GetProcAddress(h, "TaskDialogIndirect")))
             : nullptr;
}

struct ButtonText {
    TZcDialogButton button;
    const wchar_t* caption;
};
// The order of this table sets the order in which the buttons appear in the task dialog.
const ButtonText kButtons[] = {
    {dbYes, L"&Yes"},     {dbNo, L"&No"},         {dbNoToAll, L"N&o to All"}, {dbYesToAll, L"Yes to &All"},
    {dbOK, L"OK"},        {dbAbort, L"&Abort"},   {dbRetry, L"&Retry"},       {dbIgnore, L"&Ignore"},
    {dbCancel, L"Cancel"},
};

class Win32Dialogs : public IZcDialogs {
public:
    TZcDialogButton Confirm(const std::wstring& text, unsigned buttons) override {
        if (TaskDialogIndirectFn taskDialog = FindTaskDialog()) {
            std::vector<TASKDIALOG_BUTTON> list;
            for (const auto& b : kButtons)
                if (buttons & b.button) list.push_back({static_cast<int>(b.button) + 1000, b.caption});
            TASKDIALOGCONFIG cfg = {};
            cfg.cbSize = sizeof(cfg);
            // Cancellation lets Esc or the close box end the dialog even without a Cancel button.
            // That yields IDCANCEL (2), which is below 1000 and so maps to dbNone.
            cfg.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION | TDF_POSITION_RELATIVE_TO_WINDOW;
            cfg.pszWindowTitle = L"Confirm";
            cfg.pszMainIcon = TD_INFORMATION_ICON;
            cfg.pszContent = text.c_str();
            cfg.cButtons = static_cast<UINT>(list.size());
            cfg.pButtons = list.data();
            int pressed = 0;
            if (SUCCEEDED(taskDialog(&cfg, &pressed, nullptr, nullptr)))
                return pressed >= 1000 ? static_cast<TZcDialogButton>(pressed - 1000) : dbNone;
        }
        // Plain message boxes: the nearest set of buttons.
        UINT type = MB_ICONQUESTION;
        // The choice follows the buttons asked for. For example, dbYes|dbNo|dbYesToAll gives
        // Yes/No/Cancel, where the to-all choices themselves cannot be returned.
        if (buttons & (dbAbort | dbIgnore))
            type |= MB_ABORTRETRYIGNORE;
        else if (buttons & (dbYes | dbNo))
            type |= (buttons & (dbNoToAll | dbYesToAll)) ? MB_YESNOCANCEL : MB_YESNO;
        else
            type |= MB_OKCANCEL;
        switch (MessageBoxW(GetActiveWindow(), text.c_str(), L"Confirm", type)) {
        case IDYES: return dbYes;
        case IDNO: return dbNo;
        case IDOK: return dbOK;
        case IDABORT: return dbAbort;
        // An abort/retry/ignore box always shows Retry. If the caller did not offer dbRetry,
        // pressing Retry is reported as dbIgnore.
        case IDRETRY: return (buttons & dbRetry) ? dbRetry : dbIgnore;
        case IDIGNORE: return dbIgnore;
        // Cancel is reported only when it was offered. In a Yes/No/Cancel box that stands in for
        // the to-all buttons, it yields dbNone.
        case IDCANCEL: return (buttons & dbCancel) ? dbCancel : dbNone;
        default: return dbNone;
        }
    }

    bool Password(const std::wstring& caption, const std::wstring& prompt, std::wstring& value) override;
};

// The password form, built from an in-memory dialog template in dialog
// units: client 180 x 63, prompt at (8, 8), a masked edit of 164 units at
// top 19, OK and Cancel (50 x 14) at 38 and 92, top 41.
struct PasswordState {
    // The text shown above the edit.
    const std::wstring* prompt;
    // Gives the edit its initial text and receives the typed text on OK.
    std::wstring* value;
};

INT_PTR CALLBACK PasswordProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_INITDIALOG: {
        auto* st = reinterpret_cast<PasswordState*>(lp);
        // The state pointer arrives only with WM_INITDIALOG, so it is kept in the window for the
        // WM_COMMAND handling.
        SetWindowLongPtrW(dlg, DWLP_USER, lp);
        // IDs 100 and 101 match the static and edit items in the template.
        SetDlgItemTextW(dlg, 100, st->prompt->c_str());
        SetDlgItemTextW(dlg, 101, st->value->c_str());
        // The 255-character limit fits the 256-wchar buffer read on OK, with room for the
        // terminator.
        SendDlgItemMessageW(dlg, 101, EM_LIMITTEXT, 255, 0);
        SendDlgItemMessageW(dlg, 101, EM_SETSEL, 0, -1);
        RECT r, w;
        GetWindowRect(dlg, &r);
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &w, 0);
        // Centres the dialog on the work area. For example, a width of 1920 and a dialog 400 wide
        // give x = (0 + 1920 - 400) / 2 = 760.
        SetWindowPos(dlg, nullptr, (w.left + w.right - (r.right - r.left)) / 2,
                     (w.top + w.bottom - (r.bottom - r.top)) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        return TRUE;
    }
    case WM_COMMAND:
        if (LOWORD(wp) == IDOK) {
            auto* st = reinterpret_cast<PasswordState*>(GetWindowLongPtrW(dlg, DWLP_USER));
            wchar_t buf[256] = {};
            GetDlgItemTextW(dlg, 101, buf, 256);
            // The assignment can throw on allocation, and no exception may cross this Win32
            // callback.
            try {
                *st->value = buf;
            } catch (...) {
                // Nothing may leave the dialog procedure: no text, no OK.
                EndDialog(dlg, IDCANCEL);
                return TRUE;
            }
            EndDialog(dlg, IDOK);
            return TRUE;
        }
        // Esc and the close box also arrive as IDCANCEL.
        if (LOWORD(wp) == IDCANCEL) {
            EndDialog(dlg, IDCANCEL);
            return TRUE;
        }
        break;
    }
    // FALSE leaves every other message to the default dialog handling.
    return FALSE;
}

// Builds the template as a vector of WORDs. The dialog functions read it as DLGTEMPLATE through
// Get, which stays valid only while the writer lives unchanged.
class TemplateWriter {
public:
    void Word(WORD w) { data_.push_back(w); }
    void Dword(DWORD d) {
        Word(LOWORD(d));
        Word(HIWORD(d));
    }
    void Text(const std::wstring& s) {
        for (wchar_t c : s) Word(c);
        Word(0);
    }
    void Align() {
        // Each item template must start on a DWORD boundary, so an odd word count gets one padding
        // word.
        if (data_.size() % 2) Word(0);
    }
    // After 0xFFFF, cls is a predefined class atom: 0x0080 is a button, 0x0081 an edit and 0x0082
    // a static. The final zero word says the item has no creation data.
    void Item(DWORD style, short x, short y, short cx, short cy, WORD id, WORD cls, const std::wstring& text) {
        Align();
        Dword(style | WS_CHILD | WS_VISIBLE);
        Dword(0);
        Word(x);
        Word(y);
        Word(cx);
        Word(cy);
        Word(id);
        Word(0xFFFF);
        Word(cls);
        Text(text);
        Word(0);
    }
    const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(data_.data()); }

private:
    std::vector<WORD> data_;
};

bool Win32Dialogs::Password(const std::wstring& caption, const std::wstring& prompt, std::wstring& value) {
    TemplateWriter t;
    t.Dword(DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU);
    t.Dword(0);
    t.Word(4);  // items
    // The position is zero because WM_INITDIALOG moves the dialog to the centre anyway.
    t.Word(0);
    t.Word(0);
    t.Word(180);
    t.Word(63);
    t.Word(0);  // no menu
    t.Word(0);  // standard class
    t.Text(caption);
    // DS_SETFONT requires a point size and a typeface right after the caption.
    t.Word(8);
    t.Text(L"MS Shell Dlg");
    t.Item(SS_LEFT, 8, 8, 164, 10, 100, 0x0082, prompt);
    t.Item(ES_AUTOHSCROLL | ES_PASSWORD | WS_BORDER | WS_TABSTOP, 8, 19, 164, 12, 101, 0x0081, L"");
    t.Item(BS_DEFPUSHBUTTON | WS_TABSTOP, 38, 41, 50, 14, IDOK, 0x0080, L"OK");
    t.Item(BS_PUSHBUTTON | WS_TABSTOP, 92, 41, 50, 14, IDCANCEL, 0x0080, L"Cancel");
    PasswordState st{&prompt, &value};
    // Pointing the state at a copy leaves the caller's value untouched when the dialog is
    // cancelled.
    std::wstring typed = value;
    st.value = &typed;
    // The call returns -1 on failure, which also counts as not OK.
    INT_PTR r = DialogBoxIndirectParamW(GetModuleHandleW(nullptr), t.Get(), GetActiveWindow(), PasswordProc,
                                        reinterpret_cast<LPARAM>(&st));
    if (r != IDOK) return false;
    value = typed;
    return true;
}

}  // namespace

IZcDialogs& Win32ZipDialogs() {
    // A single instance is created on the first call and shared by every caller.
    static Win32Dialogs dialogs;
    return dialogs;
}

// Ignores the buttons, and records the text even when the queue is empty.
TZcDialogButton TZcScriptedDialogs::Confirm(const std::wstring& text, unsigned) {
    Asked.push_back(text);
    if (ConfirmAnswers.empty()) return dbNone;
    TZcDialogButton b = ConfirmAnswers.front();
    ConfirmAnswers.pop_front();
    return b;
}

bool TZcScriptedDialogs::Password(const std::wstring& caption, const std::wstring& prompt, std::wstring& value) {
    // Each call records two entries, the caption and then the prompt.
    Asked.push_back(caption);
    Asked.push_back(prompt);
    if (PasswordAnswers.empty()) return false;
    PasswordAnswer a = PasswordAnswers.front();
    PasswordAnswers.pop_front();
    // An answer with ok false leaves value as it was.
    if (a.ok) value = a.value;
    return a.ok;
}

}  // namespace zc
