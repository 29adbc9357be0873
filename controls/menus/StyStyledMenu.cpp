// The styler binding of the styled menus, made once for each kind of menu.
#include "controls/menus/StyStyledMenu.h"

template <class TBaseMenu>
TStyledMenu<TBaseMenu>::TStyledMenu(TComponent* owner, bool keepLoadingStyler)
    : TBaseMenu(owner), keepLoadingStyler_(keepLoadingStyler) {}

template <class TBaseMenu>
void TStyledMenu<TBaseMenu>::MakeInternalStyler() {
    if (internalMenuStyler_) internalMenuStyler_->Free();
    internalMenuStyler_ = new TCustomStyMenuStyler(this);
    internalMenuStyler_->SetName(L"InternalMenuStyler");
    internalMenuStyler_->SetSubComponent(true);
    currentMenuStyler_ = internalMenuStyler_;
}

template <class TBaseMenu>
void TStyledMenu<TBaseMenu>::ReleaseStylers() {
    menuStyler_ = nullptr;
    currentMenuStyler_ = nullptr;
    if (internalMenuStyler_) internalMenuStyler_->Free();
    internalMenuStyler_ = nullptr;
}

// The previous linked styler stops notifying the menu; one that still
// serves this menu lets go of it, so it keeps no pointer to a menu that may
// go away unheard.
template <class TBaseMenu>
void TStyledMenu<TBaseMenu>::UnlinkStyler() {
    if (!menuStyler_ || menuStyler_ == internalMenuStyler_) return;
    if (menuStyler_->Menu() == this)
        menuStyler_->SetMenu(nullptr);
    else
        menuStyler_->RemoveFreeNotification(this);
}

template <class TBaseMenu>
void TStyledMenu<TBaseMenu>::SetMenuStyler(TCustomStyMenuStyler* value) {
    if (value == menuStyler_) return;
    UnlinkStyler();
    if (value) {
        if (internalMenuStyler_ && !(keepLoadingStyler_ && internalMenuStyler_->HasState(csLoading))) {
            internalMenuStyler_->Free();
            internalMenuStyler_ = nullptr;
        }
        menuStyler_ = value;
        currentMenuStyler_ = value;
        value->FreeNotification(this);
    } else {
        menuStyler_ = nullptr;
        MakeInternalStyler();
    }
    currentMenuStyler_->SetMenu(this);
}

template <class TBaseMenu>
void TStyledMenu<TBaseMenu>::StylerRemoved(TComponent* component) {
    if (component == menuStyler_ && menuStyler_ && menuStyler_->Owner() != this) {
        menuStyler_ = nullptr;
        MakeInternalStyler();
    }
}

template class TStyledMenu<TMainMenu>;
template class TStyledMenu<TPopupMenu>;
