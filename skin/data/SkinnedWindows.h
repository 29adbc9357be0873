// What the rooms below the form and dialog providers (the skin's data, the
// painters and the control hooks) may ask of a skinned form, a skinned
// dialog or the skinned menus: one table of entries, filled when the library
// starts by the rooms that answer (ConnectFormProviders in
// skin/forms/FormProviderAnswers.cpp, ConnectDialogProviders in
// skin/dialogs/DialogProviderAnswers.cpp, ConnectSkinnedMenus in
// skin/hooks/sSkinMenus.cpp). An entry not filled answers "none" through the
// helpers below.
#pragma once

#include <windows.h>

#include <string>

class TBitmap;
class TCustomForm;
class TObject;
class TPopupMenu;
class TacProvider;
class TsSkinManager;
class TsSkinableMenus;
struct TMessage;

struct TSkinnedWindows {
    // --- Skin providers of forms (skin/forms).
    // The form of the skin provider that Owner is; null when Owner is none.
    TCustomForm* (*providerForm)(const TObject* Owner) = nullptr;
    // Owner is a skin provider.
    bool (*isProvider)(const TObject* Owner) = nullptr;
    // Hands Message to the designer window procedure of the skin provider
    // that Owner is.
    void (*toProvider)(TObject* Owner, TMessage& Message) = nullptr;
    // The skin provider of the MDI main form, else null.
    TObject* (*mdiProvider)() = nullptr;
    // The menu line's bitmap of Form's provider (or of the MDI main form's
    // when Form has none), where it lies in the form's cache and the
    // provider's menu line section (empty for the default); null when there
    // is no such bitmap.
    TBitmap* (*menuLine)(TCustomForm* Form, POINT& Origin, std::wstring& Section) = nullptr;
    // A top item of Form's menu line (Item, a menu item) was drawn on the
    // form's window at Rect, hot or not: the provider whose menu line it is
    // keeps the hot one, to draw it normal again when a caption button
    // takes the mouse over.
    void (*menuLineItemDrawn)(TCustomForm* Form, TObject* Item, const RECT& Rect, bool Hot) = nullptr;

    // --- The application's main form, from the manager's main-window hook.
    void (*hideMainForm)(TsSkinManager* Manager, const TMessage& Message) = nullptr;
    bool (*minimizeMainForm)(TsSkinManager* Manager) = nullptr;
    bool (*restoreMainForm)(TsSkinManager* Manager) = nullptr;
    // Drops the main form's skinned system menu at a screen point; false
    // when the main form has no provider.
    bool (*dropMainFormMenu)(POINT At) = nullptr;
    // Answers the taskbar's request for a thumbnail or a live preview.
    void (*mainFormPreview)(const TMessage& Message) = nullptr;

    // --- Every skinned form around a skin change.
    void (*prepareSkinChange)(TsSkinManager* Manager) = nullptr;
    void (*lockForms)(TsSkinManager* Manager) = nullptr;
    void (*unlockForms)(TsSkinManager* Manager, bool Animate) = nullptr;
    void (*broadcastToAppForms)(TMessage& Message) = nullptr;

    // --- Foreign dialogs (skin/dialogs).
    // The default manager's window-creation hook goes in and out.
    void (*installHook)(TsSkinManager* Manager) = nullptr;
    void (*uninstallHook)(TsSkinManager* Manager) = nullptr;
    // Frees every provider in DialogProviderList and empties it.
    void (*freeDialogProviders)() = nullptr;
    // Redraws every visible window of a provider in DialogProviderList,
    // frame and children included, at once.
    void (*redrawDialogs)() = nullptr;

    // --- The skinned menus (skin/hooks): the manager's menu object.
    TsSkinableMenus* (*makeMenus)(TsSkinManager* Manager) = nullptr;
    void (*freeMenus)(TsSkinableMenus* Menus) = nullptr;
    void (*updateMenus)(TsSkinableMenus* Menus) = nullptr;
    void (*hookPopupMenu)(TsSkinableMenus* Menus, TPopupMenu* Menu, bool Active) = nullptr;
    // The menu borders are measured again.
    void (*resetMenuBorders)(TsSkinableMenus* Menus) = nullptr;
    // The skinned border of a popup menu's window (the main-window hook's
    // kMenuBorderByItem and kMenuBorderByWindow); true when handled.
    bool (*drawMenuBorder)(TsSkinableMenus* Menus, TMessage& Message) = nullptr;
};

TSkinnedWindows& SkinnedWindows();

// The entries as the rooms below call them: an entry not filled does
// nothing and answers null or false.
TCustomForm* ProviderFormOf(const TObject* Owner);
bool IsSkinProvider(const TObject* Owner);
TCustomForm* MDIMainForm();
