// What the pages, the main window, the timers and the update road ask of the
// dialog window, and what the settings page's update box asks of the
// updater: one table that breaks the cycles between them and the dialog
// window. ui/dialogs/DialogBridge.cpp answers with the dialog window's pages;
// tests that answer for the dialog fill in the same table and call
// ResetDialogBridge afterwards.
#pragma once

#include <windows.h>

#include <array>
#include <string>

#include "ui/lists/RuleGrid.h"

enum class TDialogPage { UpdateOffer, UpdateLoaded, UpdateNo, Attention };

struct TDialogBridge {
    // --- Filled by InstallDialogBridge when the dialog window is made, null
    // while there is none (then no page is taken and nothing is shown).
    // A dialog is on screen.
    bool (*active)() = nullptr;
    // The dialog window.
    HWND (*window)() = nullptr;
    // Selects the guard-off question (off) or the guard-on message, shows it
    // modally and answers its modal result (mrYes, mrNo, mrOk ...), or mrNone
    // when another dialog is active.
    int (*guardQuestion)(bool off) = nullptr;
    // Makes the page the active dialog; false while another one is busy.
    bool (*selectPage)(TDialogPage page) = nullptr;
    // The message line of the selected page.
    void (*setMessage)(const std::wstring& text) = nullptr;
    // Shows the selected page modally; its modal result (1 is OK).
    int (*showPage)() = nullptr;

    // --- What the rule pages and the journal ask; the dialog window's
    // answers from the start (they take no page while there is no window).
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
    bool (*confirmClearJournal)() = nullptr;
    // The dialog window takes the current language.
    void (*changeLanguage)() = nullptr;

    // --- The update road, filled by the main window when it makes the
    // updater. Until then (and in tests that build the settings page alone)
    // the update box shows no newer version, the last update time stored
    // under Update, and its button does nothing.
    std::wstring (*availableVersion)() = nullptr;
    double (*lastUpdateTime)() = nullptr;
    void (*startCheck)() = nullptr;
    // Refreshes the settings page's update lines after a check.
    void (*updateLabels)() = nullptr;
};

// The table as the program starts: the rule questions answered by the
// dialog window, everything else null.
TDialogBridge DefaultDialogBridge();
TDialogBridge& DialogBridge();
void ResetDialogBridge();

// The dialog window's pages into the table (when the window is made) and
// out of it again (when it is freed); the other members stay.
void InstallDialogBridge();
void RemoveDialogBridge();

inline bool SelectDialogPage(TDialogPage page) { return DialogBridge().selectPage && DialogBridge().selectPage(page); }
inline int ShowDialogPage() { return DialogBridge().showPage ? DialogBridge().showPage() : 0; }
inline bool AnyDialogActive() { return DialogBridge().active && DialogBridge().active(); }
