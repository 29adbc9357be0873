// The skinned system menu of a form: a popup menu that mirrors the form's
// real system menu (the standard commands with the captions Windows gives
// them, the commands the application added), optionally with a submenu to
// pick another skin. Its visibility and enabling rules also decide which
// caption buttons a skinned frame shows and which hit codes it answers.
#pragma once

#include <windows.h>

#include <string>

#include "toolkit/windows/Forms.h"
#include "toolkit/windows/MenuTypes.h"
#include "toolkit/windows/Menus.h"

class TsSkinProvider;

// The base of the skinned system menus (a form's and a dialog's): the six
// rules the frames ask.
class TsCustomSysMenu : public TPopupMenu {
public:
    using TPopupMenu::TPopupMenu;

    virtual bool VisibleClose() = 0;
    virtual bool VisibleMax() = 0;
    virtual bool VisibleMin() = 0;
    virtual bool EnabledMax() = 0;
    virtual bool EnabledMin() = 0;
    virtual bool EnabledRestore() = 0;
};

// The system menu of a form skinned by a provider; the provider owns it.
class TsSystemMenu : public TsCustomSysMenu {
public:
    // Named "SysMenu", owned by the provider; generated at once.
    explicit TsSystemMenu(TsSkinProvider* AOwner);

    // Items copied from commands the application added to the system menu.
    int ExtItemsCount = 0;
    TsSkinProvider* FOwner = nullptr;
    TCustomForm* FForm = nullptr;
    // The standard items; null until generated (and for a form without
    // system menu). The menu owns them.
    TMenuItem* ItemRestore = nullptr;
    TMenuItem* ItemMove = nullptr;
    TMenuItem* ItemSize = nullptr;
    TMenuItem* ItemMinimize = nullptr;
    TMenuItem* ItemMaximize = nullptr;
    TMenuItem* ItemClose = nullptr;

    bool VisibleClose() override;
    bool VisibleMax() override;
    bool VisibleMin() override;
    bool EnabledMax() override;
    bool EnabledMin() override;
    bool EnabledRestore() override;

    // Rebuilds the items from the form's system menu.
    void Generate();
    // Generates when Full or before the first generation, then refreshes the
    // standard items' visibility and enabling.
    void UpdateItems(bool Full = false);
    // The standard items carry no glyphs: nothing to do.
    void UpdateGlyphs();
    // Inserts the skin submenu "SkinSelectItem" at the top, one radio item
    // per skin the manager lists, a new column every 20 skins; one made
    // before goes first.
    void MakeSkinItems();

    bool VisibleRestore();
    bool VisibleSize();
    bool EnabledMove();
    bool EnabledSize();

    void RestoreClick(TObject* Sender);
    void MoveClick(TObject* Sender);
    void SizeClick(TObject* Sender);
    void MinClick(TObject* Sender);
    void MaxClick(TObject* Sender);
    void CloseClick(TObject* Sender);
    // Loads the skin the item names (its caption without '&', cut after the
    // "(internal)" marker).
    void SkinSelect(TObject* Sender);
    // Posts the clicked item's command to the form as WM_SYSCOMMAND.
    void ExtClick(TObject* Sender);

private:
    HWND FormWindow() const;
    bool Iconic() const;
    bool IsMDIChild() const;
    void SendCommand(WPARAM command);
    TMenuItem* NewItem(const std::wstring& caption, const wchar_t* name, intptr_t tag, TNotifyEvent click);
    TMenuItem* NewSeparator();
};

// The skin name a skin item's caption stands for: '&' removed, and text
// after the marker "(internal)" dropped.
std::wstring SkinNameOfCaption(const std::wstring& caption);
