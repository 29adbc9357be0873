// The styled popup menu: styler binding, item hooks, update bracketing and
// the corrected popup position.
#include "controls/menus/StyPopupMenu.h"

#include "controls/menus/StyMenuEngine.h"
#include "toolkit/graphics/Screen.h"

void HookMenuItems(TMenu* menu, TMenuItem* item, bool recursive, bool keepOwnHandlers,
                   const TAdvancedMenuDrawItemEvent& paint, const TMenuMeasureItemEvent& measure) {
    // Nothing is hooked while the menu is still loading; Loaded hooks every item once loading
    // ends.
    if (!menu || menu->HasState(csLoading)) return;
    auto hookOne = [&](TMenuItem* i) {
        if (i->OnAdvancedDrawItem.SameCode(paint)) return;
        // The measure handler is kept only when the item has one and keepOwnHandlers is set; the
        // paint handler is kept when the item has either an advanced or a plain draw handler, so a
        // plain OnDrawItem alone also keeps the engine's painting off.
        if (!i->OnMeasureItem || !keepOwnHandlers) i->OnMeasureItem = measure;
        if ((!i->OnAdvancedDrawItem && !i->OnDrawItem) || !keepOwnHandlers) i->OnAdvancedDrawItem = paint;
    };
    if (item) {
        hookOne(item);
        return;
    }
    struct Walk {
        // A static member does the recursion because the lambda cannot call itself; each parent is
        // hooked before its children, and the root of Items() is never hooked itself.
        static void Over(TMenuItem* parent, bool recursive, const decltype(hookOne)& hook) {
            for (int i = 0; i < parent->Count(); ++i) {
                TMenuItem* child = parent->Items(i);
                hook(child);
                if (recursive && child->Count() > 0) Over(child, recursive, hook);
            }
        }
    };
    Walk::Over(menu->Items(), recursive, hookOne);
}

TStyPopupMenu::TStyPopupMenu(TComponent* owner) : TStyledMenu(owner, true) {
    SetOwnerDraw(true);
    MakeInternalStyler();
}

TStyPopupMenu::~TStyPopupMenu() {
    ReleaseStylers();
    if (disabledImages_) disabledImages_->RemoveFreeNotification(this);
}

void TStyPopupMenu::SetDisabledImages(TCustomImageList* value) {
    if (disabledImages_) disabledImages_->RemoveFreeNotification(this);
    disabledImages_ = value;
    if (value) value->FreeNotification(this);
}

// Owner drawing is set again in case loading changed it. A private styler kept through loading
// (keepLoadingStyler) is freed here once a linked styler has taken over.
void TStyPopupMenu::Loaded() {
    TPopupMenu::Loaded();
    SetOwnerDraw(true);
    HookItems(nullptr);
    if (internalMenuStyler_ && internalMenuStyler_ != currentMenuStyler_) {
        internalMenuStyler_->Free();
        internalMenuStyler_ = nullptr;
    }
}

void TStyPopupMenu::Notification(TComponent* component, TOperation operation) {
    TPopupMenu::Notification(component, operation);
    // A removed linked styler gives way to a fresh private one; the disabled image list is simply
    // forgotten.
    if (HasState(csDestroying) || operation != opRemove) return;
    StylerRemoved(component);
    if (component == disabledImages_) disabledImages_ = nullptr;
}

void TStyPopupMenu::HookItems(TMenuItem* source) {
    HookMenuItems(this, source, true, true, TAdvancedMenuDrawItemEvent::Of<&TStyPopupMenu::AdvancedDrawItem>(this),
                  TMenuMeasureItemEvent::Of<&TStyPopupMenu::ExpandItemWidth>(this));
}

void TStyPopupMenu::MenuChanged(TObject* sender, TMenuItem* source, bool rebuild) {
    // With direct updates the changed item is hooked and the menu refreshed unless an update is
    // open; without them an open update only refreshes and leaves hooking to EndUpdate, otherwise
    // the item is only hooked.
    if (!HasState(csDestroying) && currentMenuStyler_) {
        if (directUpdate_) {
            HookItems(source);
            if (!menuUpdating_) RefreshMenu(this, false, false);
        } else if (menuUpdating_) {
            RefreshMenu(this, false, false);
        } else {
            HookItems(source);
        }
    }
    TPopupMenu::MenuChanged(sender, source, rebuild);
}

void TStyPopupMenu::BeginUpdate() {
    menuUpdating_ = true;
    ++updateRef_;
}

void TStyPopupMenu::EndUpdate() {
    // Unbalanced calls never drive the count below zero; an EndUpdate at count zero still rehooks
    // every item and clears the updating flag.
    if (updateRef_ > 0) --updateRef_;
    if (updateRef_ == 0) {
        HookItems(nullptr);
        menuUpdating_ = false;
    }
}

std::wstring TStyPopupMenu::Version() const {
    // Each byte from the highest down becomes one decimal part.
    const unsigned v = PackedVersion();
    return std::to_wstring((v >> 24) & 0xFF) + L"." + std::to_wstring((v >> 16) & 0xFF) + L"." +
           std::to_wstring((v >> 8) & 0xFF) + L"." + std::to_wstring(v & 0xFF);
}

void TStyPopupMenu::TrackAt(int x, int y) {
    HWND owner = PopupListWindow();
    SetForegroundWindow(owner);
    TPopupMenu::Popup(x, y);
    PostMessageW(owner, WM_NULL, 0, 0);
}

void TStyPopupMenu::Popup(int x, int y) {
    if (Items()->Count() == 0) {
        TrackAt(x, y);
        return;
    }
    // The first item is measured through the popup list window, with 10 by 10 as starting sizes,
    // to learn the menu's width.
    MEASUREITEMSTRUCT mis{};
    mis.CtlType = ODT_MENU;
    mis.CtlID = 0;
    mis.itemID = Items()->Items(0)->Command();
    mis.itemWidth = 10;
    mis.itemHeight = 10;
    SendMessageW(PopupListWindow(), WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&mis));
    const int w = static_cast<int>(mis.itemWidth);
    const int desktop = Screen->DesktopWidth();
    // With x = 100 and w = 80, 100 - 17 - 97 = -14, so there is no room left and a right-aligned
    // menu keeps its x.
    const bool noRoomLeft = x - 17 - (w + 17) < 0;
    const bool noRoomRight = desktop <= x + w + 51;
    if (Alignment() == paRight && !noRoomLeft)
        x += 17;
    else if (Alignment() == paLeft && noRoomRight)
        x += 17;
    else if (Alignment() == paCenter)
        x += 8;
    // The corrected x is kept on the desktop.
    if (x >= desktop) x = desktop - 1;
    TrackAt(x, y);
}

void TStyPopupMenu::Popup(POINT p) { Popup(p.x, p.y); }

void TStyPopupMenu::PopupAtCursor() {
    POINT p{};
    GetCursorPos(&p);
    Popup(p);
}

void TStyPopupMenu::ExpandItemWidth(TObject* sender, TCanvas* canvas, int& width, int& height) {
    auto* item = dynamic_cast<TMenuItem*>(sender);
    if (item) MeasureMenuItem(item, canvas, width, height, SideBarShownFor(item));
}

void TStyPopupMenu::AdvancedDrawItem(TObject* sender, TCanvas* canvas, RECT rect, TOwnerDrawState state) {
    auto* item = dynamic_cast<TMenuItem*>(sender);
    if (!item) return;
    // The painted area drops the same 17 pixels Popup corrects for, so item content stays clear of
    // them.
    rect.right -= 17;
    PaintMenuItem(item, canvas, rect, SideBarShownFor(item), state);
}

namespace {
const TPropInfo popupProps[] = {
    OrdProp<&TMenu::OwnerDraw, &TMenu::SetOwnerDraw>(L"OwnerDraw"),
    OrdProp<&TStyPopupMenu::IntlKeybShortCuts, &TStyPopupMenu::SetIntlKeybShortCuts>(L"IntlKeybShortCuts"),
    OrdProp<&TStyPopupMenu::ShowNotes, &TStyPopupMenu::SetShowNotes>(L"ShowNotes"),
    StrProp<&TStyPopupMenu::Version, &TStyPopupMenu::SetVersion>(L"Version"),
};
}  // namespace
const TPropTable TStyPopupMenu::ClassProps = {&TComponent::ClassProps, popupProps};
