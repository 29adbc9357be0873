// The questions the archiver asks when no handler answers an event: overwrite
// confirmation, password, file failure and disk prompts. One small interface,
// with a Win32 implementation for the program and a scripted one for tests.
#pragma once

#include <deque>
#include <string>
#include <vector>

namespace zc {

enum TZcDialogButton : unsigned {
    dbNone = 0,  // the dialog was closed without a button
    dbOK = 0x001,
    dbCancel = 0x002,
    dbYes = 0x004,
    dbNo = 0x008,
    dbNoToAll = 0x010,
    dbYesToAll = 0x020,
    dbAbort = 0x040,
    dbRetry = 0x080,
    dbIgnore = 0x100,
};

class IZcDialogs {
public:
    virtual ~IZcDialogs() = default;
    // A confirmation with the given buttons (a set of TZcDialogButton);
    // the button chosen, or dbNone.
    virtual TZcDialogButton Confirm(const std::wstring& text, unsigned buttons) = 0;
    // The password form: True and the typed text when closed with OK.
    virtual bool Password(const std::wstring& caption, const std::wstring& prompt, std::wstring& value) = 0;
};

// Message boxes (a task dialog where the buttons need their own captions).
IZcDialogs& Win32ZipDialogs();

// Answers from a queue and keeps what was asked; an empty queue answers
// dbNone (or Cancel for a password).
class TZcScriptedDialogs : public IZcDialogs {
public:
    struct PasswordAnswer {
        bool ok;
        std::wstring value;
    };

    TZcDialogButton Confirm(const std::wstring& text, unsigned buttons) override;
    bool Password(const std::wstring& caption, const std::wstring& prompt, std::wstring& value) override;

    std::deque<TZcDialogButton> ConfirmAnswers;
    std::deque<PasswordAnswer> PasswordAnswers;
    std::vector<std::wstring> Asked;  // texts and captions in order
};

}  // namespace zc
