// The one place where the rule pages and the journal meet the dialog
// window: each answer selects the dialog's page, fills its edits, shows it
// modally and reads it back.
//
// The dialog window is written at the same time as these pages. Until it is
// part of the program every answer here is "no dialog": the pages stay
// usable (and testable through RuleDialogs()) without it.
#include "ui/RuleDialogs.h"

namespace {

bool NoDialogBusy() { return false; }
bool NoAdd(bool, TRuleAddInput&) { return false; }
bool NoEditApp(bool, const std::wstring&, std::wstring&) { return false; }
bool NoEditIp(bool, std::array<std::wstring, 4>&, std::wstring&) { return false; }
bool NoDelete(bool, int, const std::wstring&, const std::wstring&) { return false; }
bool NoClear() { return false; }
void NoLanguage() {}

TRuleDialogs g_dialogs = DefaultRuleDialogs();

}  // namespace

TRuleDialogs DefaultRuleDialogs() {
    TRuleDialogs d;
    d.busy = &NoDialogBusy;
    d.add = &NoAdd;
    d.editApp = &NoEditApp;
    d.editIp = &NoEditIp;
    d.confirmDelete = &NoDelete;
    d.confirmClearEvents = &NoClear;
    d.changeLanguage = &NoLanguage;
    return d;
}

TRuleDialogs& RuleDialogs() { return g_dialogs; }
void ResetRuleDialogs() { g_dialogs = DefaultRuleDialogs(); }
