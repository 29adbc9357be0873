/*
 * Shows the library's modal message box. LibMessageBox takes the caption from the message type
 * when none is given, builds the style from LibMessageIcon and LibMessageButtonStyle, and shows
 * the box through LibMessageBoxIndirect, between the application's ModalStarted and ModalFinished.
 * A requested position is held in RequestedDialogPos only while the call runs. Help asked for from
 * the box reaches LibHelpContextHandler through HelpCallback.
 */
#include "imaging/LibMessageBox.h"

#include "toolkit/core/Application.h"

namespace {

int SystemMessageBoxIndirect(const MSGBOXPARAMSW* params) { return MessageBoxIndirectW(params); }

void CALLBACK HelpCallback(LPHELPINFO info) {
    // A zero context id, or no handler set, drops the request.
    if (info && info->dwContextId != 0 && LibHelpContextHandler)
        LibHelpContextHandler(static_cast<int>(info->dwContextId));
}

}  // namespace

POINT RequestedDialogPos{-1, -1};

int (*LibMessageBoxIndirect)(const MSGBOXPARAMSW* params) = &SystemMessageBoxIndirect;
void (*LibHelpContextHandler)(int helpContext) = nullptr;

const std::wstring& LibMessageCaption(int dlgType) {
    static const std::wstring captions[5] = {L"Warning", L"Error", L"Information", L"Confirm", L""};
    // Any type outside 0 ... 4 gets the empty caption at index 4.
    return captions[dlgType >= 0 && dlgType <= 4 ? dlgType : 4];
}

UINT LibMessageIcon(int dlgType) {
    switch (dlgType) {
        case 0: return MB_ICONWARNING;
        case 1: return MB_ICONERROR;
        case 2: return MB_ICONINFORMATION;
        case 3: return MB_ICONQUESTION;
        default: return 0;
    }
}

UINT LibMessageButtonStyle(TMsgDlgButtons buttons) {
    UINT style;
    // The first rule that matches wins: OK together with Yes still gives MB_OK.
    if (buttons.Contains(mbOK))
        style = buttons.Contains(mbCancel) ? MB_OKCANCEL : MB_OK;
    else if (buttons.Contains(mbAbort) || buttons.Contains(mbIgnore))
        style = MB_ABORTRETRYIGNORE;
    else if (buttons.Contains(mbYes) || buttons.Contains(mbNo))
        style = buttons.Contains(mbCancel) ? MB_YESNOCANCEL : MB_YESNO;
    else if (buttons.Contains(mbRetry))
        style = MB_RETRYCANCEL;
    else
        style = MB_OK;
    if (buttons.Contains(mbHelp)) style |= MB_HELP;
    return style;
}

namespace {

// Sets RequestedDialogPos for a scope and resets it on every way out.
class RequestedPosScope {
public:
    explicit RequestedPosScope(const POINT* position) : set_(position != nullptr) {
        if (set_) RequestedDialogPos = *position;
    }
    ~RequestedPosScope() {
        // Without a position the destructor leaves RequestedDialogPos as it found it.
        if (set_) RequestedDialogPos = POINT{-1, -1};
    }
    RequestedPosScope(const RequestedPosScope&) = delete;
    RequestedPosScope& operator=(const RequestedPosScope&) = delete;

private:
    bool set_;
};

}  // namespace

int LibMessageBox(const std::wstring& caption, const std::wstring& text, int dlgType, TMsgDlgButtons buttons,
                  int helpContext, const POINT* position) {
    RequestedPosScope requested(position);
    // This refers either to the argument or to a static caption. Both outlive the call, so the
    // c_str pointers stored in params stay valid.
    const std::wstring& shownCaption = caption.empty() ? LibMessageCaption(dlgType) : caption;
    if (Application) Application->ModalStarted();
    MSGBOXPARAMSW params{};
    params.cbSize = sizeof(params);
    params.hwndOwner = Application ? Application->Handle() : nullptr;
    params.lpszText = text.c_str();
    params.lpszCaption = shownCaption.c_str();
    params.dwStyle = LibMessageIcon(dlgType) | LibMessageButtonStyle(buttons);
    // HelpCallback gets this id back as dwContextId, so a helpContext of 0 never reaches the
    // handler.
    params.dwContextHelpId = static_cast<DWORD_PTR>(helpContext);
    params.lpfnMsgBoxCallback = HelpCallback;
    const int answer = LibMessageBoxIndirect(&params);
    if (Application) Application->ModalFinished();
    return answer;
}

int LibMessageDlg(const std::wstring& text, int dlgType, TMsgDlgButtons buttons, int helpContext) {
    return LibMessageBox(std::wstring(), text, dlgType, buttons, helpContext);
}
