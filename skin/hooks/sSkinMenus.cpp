/*
 * Hands the skin's own measure and draw handlers to the items of the application's main and popup
 * menus, and takes back only those handlers when the skin goes off. InitItems walks every
 * component under Application; InitMenuLine covers the top items of main menus, and HookPopupMenu
 * and HookItem cover the sub-items at any depth. Painted popup backgrounds live in MenuInfoCache,
 * keyed by each menu's first item; GetMenuInfo finds them by item or by window, and DrawWndBorder
 * shapes the popup window's region from ArOR. ConnectSkinnedMenus fills the SkinnedWindows table,
 * which is how the manager reaches this object. InitializeSSkinMenus and FinalizeSSkinMenus must
 * be called in pairs.
 */
#include "skin/hooks/sSkinMenus.h"

#include <algorithm>

#include "imaging/SkinCommands.h"
#include "imaging/sMessages.h"
#include "skin/data/SkinnedWindows.h"
#include "skin/data/sSkinManager.h"
#include "skin/hooks/MenuWindowHook.h"
#include "toolkit/core/Application.h"
#include "toolkit/core/Component.h"
#include "toolkit/graphics/GdiScopes.h"
#include "toolkit/windows/Forms.h"
#include "toolkit/windows/Menus.h"

std::vector<TacMenuInfo> MenuInfoCache;
std::wstring ExtraLineSection;
std::wstring ExtraLineCaption;
std::unique_ptr<TBitmap> ExtraLineGlyph;
bool ExtraLineEventRunning = false;
int MenuGlyphWidth = 0;
int IconLineWidth = 0;
TsMenuItemType CurrentMenuItemType = smNormal;
bool ExtraLineVisible = false;
bool SkinnedMenuShowing = false;

namespace {

// Counts InitializeSSkinMenus calls that no FinalizeSSkinMenus has matched yet.
int startCount = 0;

// The published properties with their getters and setters; OnDrawItem is bound straight to its
// field.
const TPropInfo skinableMenusProps[] = {
    OrdProp<&TsSkinableMenus::Margin, &TsSkinableMenus::SetMargin>(L"Margin"),
    OrdProp<&TsSkinableMenus::Alignment, &TsSkinableMenus::SetAlignment>(L"Alignment"),
    OrdProp<&TsSkinableMenus::BevelWidth, &TsSkinableMenus::SetBevelWidth>(L"BevelWidth"),
    OrdProp<&TsSkinableMenus::BorderWidth, &TsSkinableMenus::SetBorderWidth>(L"BorderWidth"),
    ObjProp<&TsSkinableMenus::CaptionFont>(L"CaptionFont"),
    OrdProp<&TsSkinableMenus::Spacing, &TsSkinableMenus::SetSpacing>(L"Spacing"),
    EventProp<&TsSkinableMenus::FOnDrawItem>(L"OnDrawItem"),
};

}  // namespace

const TPropTable TsSkinableMenus::ClassProps = {nullptr, skinableMenusProps};

// The owner is kept as a plain component, and Manager casts it on each use.
TsSkinableMenus::TsSkinableMenus(TComponent* AOwner) : FCaptionFont(std::make_unique<TFont>()), FOwner(AOwner) {}

TsSkinableMenus::~TsSkinableMenus() = default;

TPersistent* TsSkinableMenus::GetOwner() const { return FOwner; }

void ClearMenuInfos() { MenuInfoCache.clear(); }

// ---- Hooking the items ------------------------------------------------------------

TsSkinManager* TsSkinableMenus::Manager() const { return dynamic_cast<TsSkinManager*>(FOwner); }

namespace {

using PopupDraw = TAdvancedMenuDrawItemEvent;
using PopupMeasure = TMenuMeasureItemEvent;

// With no manager, popups count as not skinned.
bool SkinnedPopupsOf(const TsSkinableMenus* menus) {
    const TsSkinManager* manager = menus->Manager();
    return manager && manager->SkinnedPopups();
}

// Fills only empty handlers, so handlers the application set itself are kept.
void SetPopupHandlers(TsSkinableMenus* menus, TMenuItem* item) {
    if (!item->OnAdvancedDrawItem) item->OnAdvancedDrawItem = PopupDraw::Of<&TsSkinableMenus::sAdvancedDrawItem>(menus);
    if (!item->OnMeasureItem) item->OnMeasureItem = PopupMeasure::Of<&TsSkinableMenus::sMeasureItem>(menus);
}

// Clears a handler only while it is still the skin's own, so the application's handlers survive
// deactivation.
void RemovePopupHandlers(TMenuItem* item) {
    if (item->OnAdvancedDrawItem.Is<&TsSkinableMenus::sAdvancedDrawItem>()) item->OnAdvancedDrawItem = nullptr;
    if (item->OnMeasureItem.Is<&TsSkinableMenus::sMeasureItem>()) item->OnMeasureItem = nullptr;
}

// Unlike SetPopupHandlers, this overwrites any handler the top item already had.
void SetLineHandlers(TsSkinableMenus* menus, TMenuItem* item) {
    item->OnAdvancedDrawItem = PopupDraw::Of<&TsSkinableMenus::sAdvancedDrawLineItem>(menus);
    item->OnMeasureItem = PopupMeasure::Of<&TsSkinableMenus::sMeasureLineItem>(menus);
}

void RemoveLineHandlers(TMenuItem* item) {
    if (item->OnAdvancedDrawItem.Is<&TsSkinableMenus::sAdvancedDrawLineItem>()) item->OnAdvancedDrawItem = nullptr;
    if (item->OnMeasureItem.Is<&TsSkinableMenus::sMeasureLineItem>()) item->OnMeasureItem = nullptr;
}

}  // namespace

// InitItems is the one that stores FActive, so a repeated value does nothing at all.
void TsSkinableMenus::SetActive(bool Value) {
    if (Value == FActive) return;
    InitItems(Value);
}

void TsSkinableMenus::UpdateMenus() {
    const TsSkinManager* manager = Manager();
    // Active only when a manager exists, has SkinData, and that data is Active.
    SetActive(manager && manager->SkinData && manager->SkinData->Active);
}

void TsSkinableMenus::InitItems(bool A) {
    FActive = A;
    // FActive is stored before this return, so at design time or without Application the state
    // changes but nothing is hooked.
    if (Designing() || !Application) return;
    // False whenever A is false, so every HookItem call below removes handlers.
    const bool popups = A && SkinnedPopupsOf(this);
    // Menus are looked at while the walk goes on; each level's list is read
    // by index, so a handler that adds components does not break it.
    auto walk = [&](auto& self, TComponent* owner) -> void {
        // ComponentCount is read again on each pass, so components added during the walk are still
        // visited.
        for (int i = 0; i < owner->ComponentCount(); ++i) {
            TComponent* c = owner->Components(i);
            if (auto* mainMenu = dynamic_cast<TMainMenu*>(c)) {
                InitMenuLine(mainMenu, A);
                // HookItem works on the children of its argument, so each top item gets only line
                // handlers and its sub-items get popup handlers.
                for (int k = 0; k < mainMenu->Items()->Count(); ++k) HookItem(mainMenu->Items()->Items(k), popups);
            } else if (auto* popup = dynamic_cast<TPopupMenu*>(c)) {
                HookPopupMenu(popup, popups);
            } else if (auto* item = dynamic_cast<TMenuItem*>(c)) {
                // Items of a main menu are already covered by the branch above. Popup items can be
                // reached twice, once here and once through their menu, and that is harmless
                // because SetPopupHandlers only fills empty slots.
                if (!dynamic_cast<TMainMenu*>(item->GetParentMenu())) HookItem(item, popups);
            }
            // Walks down into each component's own components, menus included.
            self(self, c);
        }
    };
    walk(walk, Application);
}

// The item passed in is never changed itself; only its descendants are, at any depth.
void TsSkinableMenus::HookItem(TMenuItem* MenuItem, bool Active) {
    if (!MenuItem) return;
    for (int i = 0; i < MenuItem->Count(); ++i) {
        TMenuItem* item = MenuItem->Items(i);
        if (Active) {
            // The IsTopLine test keeps popup handlers off top items even when HookItem is reached
            // from an item walk.
            if (!IsTopLine(item)) SetPopupHandlers(this, item);
        } else {
            RemovePopupHandlers(item);
        }
        HookItem(item, Active);
    }
}

void TsSkinableMenus::HookPopupMenu(TPopupMenu* Menu, bool Active) {
    if (!Menu) return;
    // Owner-draw is on only when activating and when the manager skins popups; the maNone
    // animation flag follows Active.
    Menu->SetOwnerDraw(Active && SkinnedPopupsOf(this));
    TMenuAnimation animation = Menu->MenuAnimation();
    Menu->SetMenuAnimation(animation.Set(maNone, Active));
    // Items() is the menu's root item, so every item of the popup menu is reached.
    HookItem(Menu->Items(), Active);
}

void TsSkinableMenus::InitItem(TMenuItem* Item, bool A) {
    if (!Item) return;
    // The parent menu's owner-draw follows A even when no handler is installed.
    if (TMenu* menu = Item->GetParentMenu()) menu->SetOwnerDraw(A);
    if (A) {
        if (IsTopLine(Item))
            SetLineHandlers(this, Item);
        else if (SkinnedPopupsOf(this))
            SetPopupHandlers(this, Item);
    } else {
        // Deactivating removes only popup handlers; line handlers on a top item stay.
        RemovePopupHandlers(Item);
    }
}

void TsSkinableMenus::InitMenuLine(TMainMenu* Menu, bool A) {
    if (!Menu) return;
    const TsSkinManager* manager = Manager();
    if (A) {
        if (manager && manager->SkinData && manager->SkinData->Active) {
            // With an active skin but unskinned popups, this returns before owner-draw is changed.
            // With A set but no active skin, no handlers are installed and owner-draw is still
            // turned on below.
            if (!SkinnedPopupsOf(this)) return;
            for (int i = 0; i < Menu->Items()->Count(); ++i) SetLineHandlers(this, Menu->Items()->Items(i));
        }
    } else {
        for (int i = 0; i < Menu->Items()->Count(); ++i) RemoveLineHandlers(Menu->Items()->Items(i));
    }
    // A menu that is being destroyed keeps its owner-draw setting.
    if (!Menu->HasState(csDestroying)) Menu->SetOwnerDraw(A);
}

bool TsSkinableMenus::IsTopLine(TMenuItem* Item) {
    // A top item is a child of the menu's root item: it has a parent, and that parent has none.
    if (!Item || !Item->Parent() || Item->Parent()->Parent()) return false;
    return dynamic_cast<TMainMenu*>(Item->GetParentMenu()) != nullptr;
}

bool TsSkinableMenus::IsPopupItem(TMenuItem* Item) {
    return Item && dynamic_cast<TPopupMenu*>(Item->GetParentMenu()) != nullptr;
}

// ---- The cache and the popup window's region --------------------------------------

TacMenuInfo* TsSkinableMenus::GetMenuInfo(TMenuItem* Item, int aWidth, int aHeight, HWND aWnd) {
    if (Item) {
        TMenuItem* parent = Item->Parent();
        // The menu is keyed by the first sibling. For the third item of a submenu the key is
        // parent->Items(0); an item with no parent is its own key.
        TMenuItem* first = parent && parent->Count() > 0 ? parent->Items(0) : Item;
        auto find = [first]() -> TacMenuInfo* {
            for (TacMenuInfo& mi : MenuInfoCache)
                if (mi.FirstItem == first) return &mi;
            return nullptr;
        };
        TacMenuInfo* mi = find();
        // A zero aWidth means lookup only, and nothing is prepared.
        if (!mi && aWidth != 0) {
            PrepareMenuBG(first, aWidth, aHeight, aWnd);
            // Searched again because PrepareMenuBG adds the entry.
            mi = find();
        }
        return mi;
    }
    // With no item, the first entry for aWnd is returned; a null aWnd matches the first entry
    // whose window is still unknown.
    for (TacMenuInfo& mi : MenuInfoCache)
        if (mi.Wnd == aWnd) return &mi;
    return nullptr;
}

void TsSkinableMenus::DrawWndBorder(HWND Wnd, TBitmap* MenuBmp) {
    // Stops a nested call while the region is being set, since SetWindowRgn sends messages to the
    // window.
    if (BorderDrawing) return;
    BorderDrawing = true;
    // Goes on only with a bitmap and a window, on NT, and when the first skin command returns 0.
    if (IsNTPlatform && MenuBmp && Wnd && SendSkinCommand(Wnd, 8, 0) == 0) {
        SendSkinCommand(Wnd, scmRegionChanged, 0);
        // The region starts as the whole bitmap: a 200x300 bitmap gives (0,0)-(200,300).
        UniqueGdiObject<HRGN> rgn(CreateRectRgn(0, 0, MenuBmp->Width(), MenuBmp->Height()));
        auto cut = [&rgn](const RECT& r) {
            UniqueGdiObject<HRGN> cutRgn(CreateRectRgn(r.left, r.top, r.right, r.bottom));
            CombineRgn(rgn.get(), rgn.get(), cutRgn.get(), RGN_DIFF);
        };
        // With no cuts listed, the single top-left pixel is still cut out.
        if (ArOR.empty())
            cut(RECT{0, 0, 1, 1});
        else
            for (const RECT& r : ArOR) cut(r);
        // The window owns the region once it is set.
        if (SetWindowRgn(Wnd, rgn.get(), TRUE)) rgn.release();
    }
    BorderDrawing = false;
}

int TsSkinableMenus::SkinBorderWidth() {
    // Measured only while the cached value is negative; resetMenuBorders sets it back to -1.
    if (FSkinBorderWidth < 0) {
        const TsSkinManager* manager = Manager();
        const int i = manager ? manager->GetMaskIndex(L"MAINMENU", L"BORDERSMASK") : -1;
        // No manager or no "MAINMENU" mask gives 0. A mask whose BorderWidth is zero or negative
        // gives 3.
        if (i < 0)
            FSkinBorderWidth = 0;
        else
            FSkinBorderWidth = manager->ma[static_cast<size_t>(i)].BorderWidth > 0
                                   ? manager->ma[static_cast<size_t>(i)].BorderWidth
                                   : 3;
    }
    return FSkinBorderWidth;
}

int TsSkinableMenus::ExtraWidth(const TacMenuInfo* mi) const {
    const TsSkinManager* manager = Manager();
    // Nonzero only with a manager whose UseExtraLine is set and a non-null info that has
    // HaveExtraLine.
    if (manager && manager->MenuSupport()->UseExtraLine() && mi && mi->HaveExtraLine)
        return manager->MenuSupport()->ExtraLineWidth();
    return 0;
}

bool MDIChildIconShown() {
    TCustomForm* main = MDIMainForm();
    if (!main) return false;
    TCustomForm* child = main->ActiveMDIChild();
    if (!child || !child->HandleAllocated()) return false;
    // The active child must be maximized and must show the system-menu icon.
    if (!IsZoomed(child->Handle()) || !child->BorderIcons().Contains(biSystemMenu)) return false;
    HWND wnd = child->Handle();
    // Any one of the window's small or big icon, or its class's small or big icon, is enough.
    return SendMessageW(wnd, WM_GETICON, ICON_SMALL, 0) != 0 || SendMessageW(wnd, WM_GETICON, ICON_BIG, 0) != 0 ||
           GetClassLongPtrW(wnd, GCLP_HICONSM) != 0 || GetClassLongPtrW(wnd, GCLP_HICON) != 0;
}

void InitializeSSkinMenus() { ++startCount; }

void FinalizeSSkinMenus() {
    // A Finalize with no matching Initialize does nothing; the cleanup runs only on the call that
    // brings the count to zero.
    if (startCount == 0 || --startCount > 0) return;
    // The menu windows' hooks go with the skinned menus.
    FreeMenuHooks();
    // Frees every cached background bitmap.
    ClearMenuInfos();
    ExtraLineCaption.clear();
    ExtraLineSection.clear();
}

// ---- What the manager asks of its menus --------------------------------------------

namespace {

// The menu window of a popup item (WParam its command, LParam the item) or
// the window in LParam gets its skinned border.
bool DrawMenuBorder(TsSkinableMenus* menus, TMessage& message) {
    HWND wnd = nullptr;
    TacMenuInfo* mi = nullptr;
    if (message.Msg == kMenuBorderByItem) {
        // The item may have gone since the message was posted: only a live
        // item with that command is followed.
        TMenuItem* item = TMenuItem::FindByCommand(static_cast<UINT>(message.WParam));
        // The pointer must equal LParam, so a command number now used by a different item is
        // ignored. The answer is true whether or not anything was drawn.
        if (!item || reinterpret_cast<LPARAM>(item) != message.LParam || !item->Parent()) return true;
        TMenuItem* parent = item->Parent();
        HMENU menu = parent->Handle();
        RECT r{};
        // Takes the rectangle of the first item in the parent's submenu, trying a null window
        // first and then the popup list window.
        if (!GetMenuItemRect(nullptr, menu, 0, &r) && !GetMenuItemRect(PopupListWindow(), menu, 0, &r)) return true;
        // Whatever window lies under the centre of that item is taken as the menu window.
        wnd = WindowFromPoint(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
        // Width 0 makes this a lookup only, so no background is prepared here.
        mi = menus->GetMenuInfo(item, 0, 0);
    } else {
        wnd = reinterpret_cast<HWND>(message.LParam);
        mi = menus->GetMenuInfo(nullptr, 0, 0, wnd);
    }
    // The border is drawn only when a cached bitmap exists.
    if (wnd && mi && mi->Bmp) menus->DrawWndBorder(wnd, mi->Bmp.get());
    return true;
}

}  // namespace

void ConnectSkinnedMenus() {
    TSkinnedWindows& windows = SkinnedWindows();
    // Ownership passes to the table as a raw pointer, and freeMenus below takes it back.
    windows.makeMenus = [](TsSkinManager* manager) { return std::make_unique<TsSkinableMenus>(manager).release(); };
    // The unique_ptr deletes the menus object when the lambda returns.
    windows.freeMenus = [](TsSkinableMenus* menus) { std::unique_ptr<TsSkinableMenus> owned(menus); };
    windows.updateMenus = [](TsSkinableMenus* menus) { menus->UpdateMenus(); };
    windows.hookPopupMenu = [](TsSkinableMenus* menus, TPopupMenu* menu, bool active) {
        menus->HookPopupMenu(menu, active);
    };
    // -1 makes the next SkinBorderWidth call measure the new skin again.
    windows.resetMenuBorders = [](TsSkinableMenus* menus) { menus->FSkinBorderWidth = -1; };
    windows.drawMenuBorder = &DrawMenuBorder;
}
