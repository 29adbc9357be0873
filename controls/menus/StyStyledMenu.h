// What the styled popup menu and the styled main menu share: the styler they
// paint with (a linked one, else a private one they own) and the settings
// the engine reads through IStyledMenu.
#pragma once

#include "controls/menus/StyMenuStyler.h"

template <class TBaseMenu>
class TStyledMenu : public TBaseMenu, public IStyledMenu {
public:
    // keepLoadingStyler: linking a styler leaves a private one that is still
    // being loaded in place (it goes once loading ends).
    TStyledMenu(TComponent* owner, bool keepLoadingStyler);

    // IStyledMenu.
    void UpdateItems() override { TMenu::UpdateItems(); }
    TMenu* GetMenu() override { return this; }
    TCustomStyMenuStyler* GetMenuStyler() override { return menuStyler_; }
    TCustomStyMenuStyler* GetCurrentMenuStyler() override { return currentMenuStyler_; }
    void SetMenuStyler(TCustomStyMenuStyler* value) override;
    BYTE GetOpacity() override { return opacity_; }
    void SetOpacity(BYTE value) override { opacity_ = value; }
    bool GetShowNotes() override { return showNotes_; }
    void SetShowNotes(bool value) override { showNotes_ = value; }
    bool GetIntlKeybShortCuts() override { return intlKeybShortCuts_; }
    void SetIntlKeybShortCuts(bool value) override { intlKeybShortCuts_ = value; }

    TCustomStyMenuStyler* MenuStyler() const { return menuStyler_; }

protected:
    // Replaces the private styler with a fresh one and paints with it.
    void MakeInternalStyler();
    // The menu's destructor lets go of the stylers before the menu goes:
    // a linked styler hears of the menu's end through its free notification.
    void ReleaseStylers();
    // The menu's Notification: a linked styler that went away gives way to
    // the default look.
    void StylerRemoved(TComponent* component);

    TCustomStyMenuStyler* menuStyler_ = nullptr;
    TCustomStyMenuStyler* internalMenuStyler_ = nullptr;
    TCustomStyMenuStyler* currentMenuStyler_ = nullptr;
    BYTE opacity_ = 255;
    bool showNotes_ = true;
    bool intlKeybShortCuts_ = false;

private:
    void UnlinkStyler();

    const bool keepLoadingStyler_;
};

extern template class TStyledMenu<TMainMenu>;
extern template class TStyledMenu<TPopupMenu>;
