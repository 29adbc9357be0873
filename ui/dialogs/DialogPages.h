// The dialog window's pages as the slow timers and the update road use them.
// The dialog window fills these in when it is made; until then (and in
// tests that answer for it) no page is taken and nothing is shown.
#pragma once

#include <string>

enum class TDialogPage { UpdateOffer, UpdateLoaded, UpdateNo, Attention };

struct TDialogPages {
    // Makes the page the active dialog; false while another one is busy.
    bool (*select)(TDialogPage page) = nullptr;
    // The message line of the selected page.
    void (*setMessage)(const std::wstring& text) = nullptr;
    // Shows the selected page modally; its modal result (1 is OK).
    int (*showModal)() = nullptr;
    // Whether any dialog is active.
    bool (*active)() = nullptr;
    // Refreshes the settings page's update lines after a check.
    void (*updateLabels)() = nullptr;
};

extern TDialogPages DialogPages;

inline bool SelectDialogPage(TDialogPage page) { return DialogPages.select && DialogPages.select(page); }
inline int ShowDialogPage() { return DialogPages.showModal ? DialogPages.showModal() : 0; }
inline bool AnyDialogActive() { return DialogPages.active && DialogPages.active(); }
