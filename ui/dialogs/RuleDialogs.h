// What the rule pages and the journal ask of the dialog window. The pages
// call these; ui/dialogs/RuleDialogsBridge.cpp answers them with the dialog window's
// pages, and tests put their own answers in.
#pragma once

#include <array>
#include <string>

#include "ui/lists/RuleGrid.h"

struct TRuleDialogs {
    // A dialog is on screen; nothing else may be asked meanwhile.
    bool (*busy)() = nullptr;
    // The add page of the trusted or blocked list; true on OK with the
    // input read back.
    bool (*add)(bool trusted, TRuleAddInput& input) = nullptr;
    // The edit page of an application rule: path in, edited path out.
    bool (*editApp)(bool trusted, const std::wstring& path, std::wstring& newPath) = nullptr;
    // The edit page of an address rule: octets and port text in and out
    // (an empty port text for port 0).
    bool (*editIp)(bool trusted, std::array<std::wstring, 4>& octets, std::wstring& port) = nullptr;
    // The delete question: ptype 0 with the program's icon, otherwise the
    // object's text alone. True on OK.
    bool (*confirmDelete)(bool trusted, int ptype, const std::wstring& shown, const std::wstring& iconPath) = nullptr;
    // "Do you really want to clear the event log?"; true on Yes.
    bool (*confirmClearEvents)() = nullptr;
    // The dialog window takes the current language.
    void (*changeLanguage)() = nullptr;
};

// The dialog window's answers.
TRuleDialogs DefaultRuleDialogs();
TRuleDialogs& RuleDialogs();
void ResetRuleDialogs();
