/*
 * Mirrors a tree of menu items into native Windows menus and routes the native menus' commands and
 * owner-draw requests back to the items. Each item takes a command id from a shared map and joins
 * a shared set of live items when constructed, and leaves both when destroyed; the routing
 * functions find items only through these. Any change to an item or to the tree reaches its menu
 * through GetParentMenu, which rebuilds the native menus from the root down. A main menu fills a
 * menu bar, optionally merged with another main menu's items by group index. Popup menus are
 * tracked with a hidden window as owner, so their commands come back to this code.
 */
#include "toolkit/windows/Menus.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "toolkit/core/Boundary.h"
#include "toolkit/graphics/GdiScopes.h"
#include "toolkit/windows/Controls.h"

namespace {

// Command ids of live items.
std::unordered_map<UINT, TMenuItem*>& CommandMap() {
    // Maps command ids to live items. AllocateCommand fills it, and each item's destructor removes
    // its own entry.
    static std::unordered_map<UINT, TMenuItem*> map;
    return map;
}

// The items alive now: item data of a native menu item is only trusted when
// it is one of them.
std::unordered_set<const void*>& LiveItems() {
    static std::unordered_set<const void*> items;
    return items;
}

UINT AllocateCommand(TMenuItem* item) {
    // Ids run upward from 1 and wrap back to 1 before 0xF000. Ids still taken are skipped, so an
    // id is reused only after its item has gone.
    static UINT next = 1;
    auto& map = CommandMap();
    for (;;) {
        UINT id = next++;
        if (next >= 0xF000) next = 1;  // above that: system and MDI ids
        if (!map.count(id)) {
            map[id] = item;
            return id;
        }
    }
}

// RemoveMenu detaches entries without destroying their submenus, which stay with the items that
// own them.
void ClearNativeMenu(HMENU menu) {
    while (GetMenuItemCount(menu) > 0) RemoveMenu(menu, 0, MF_BYPOSITION);
}

void SetMenuFont(TCanvas& canvas) {
    NONCLIENTMETRICSW ncm{};
    ncm.cbSize = sizeof(ncm);
    // When the metrics cannot be read, the canvas keeps the font it had.
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(ncm), &ncm, 0)) canvas.Font()->SetLogFont(ncm.lfMenuFont);
}

// A canvas over the screen with the menu font, for measuring.
struct MenuFontCanvas {
    MemoryDc dc;
    TCanvas canvas;
    MenuFontCanvas() {
        canvas.SetHandle(dc.get());
        SetMenuFont(canvas);
    }
    // Detaches the canvas from the DC before the DC member is destroyed.
    ~MenuFontCanvas() { canvas.SetHandle(nullptr); }
};

}  // namespace

// ---- TMenuItem --------------------------------------------------------------------

TMenuItem::TMenuItem(TComponent* owner) : TComponent(owner) {
    // Registered at construction, so native items built from it can be traced back to it by id or
    // by item data.
    command_ = AllocateCommand(this);
    LiveItems().insert(this);
}

TMenuItem::~TMenuItem() {
    // Children are freed from the back. Clearing parent_ first keeps each child's destructor from
    // calling Remove and TreeChanged on this item.
    while (!items_.empty()) {
        TMenuItem* child = items_.back();
        items_.pop_back();
        child->parent_ = nullptr;
        child->Free();
    }
    // Detaches from its parent. The parent then reports a tree change unless it is itself being
    // destroyed.
    if (parent_) parent_->Remove(this);
    DestroyHandle();
    CommandMap().erase(command_);
    LiveItems().erase(this);
    if (subMenuImages_) subMenuImages_->RemoveFreeNotification(this);
}

TMenuItem* TMenuItem::FindByCommand(UINT command) {
    auto it = CommandMap().find(command);
    return it == CommandMap().end() ? nullptr : it->second;
}

void TMenuItem::Notification(TComponent* component, TOperation operation) {
    TComponent::Notification(component, operation);
    if (operation == opRemove && component == subMenuImages_) subMenuImages_ = nullptr;
}

void TMenuItem::SetCaption(const std::wstring& v) {
    if (v == caption_) return;
    caption_ = v;
    MenuChanged(true);
}

void TMenuItem::SetChecked(bool v) {
    if (v == checked_) return;
    checked_ = v;
    // Checking a radio item unchecks the others under the same parent with the same group index.
    // Those siblings get no notice of their own; the one sent here covers them.
    if (v && radioItem_) TurnSiblingsOff();
    MenuChanged(true);
}

void TMenuItem::SetRadioItem(bool v) {
    if (v == radioItem_) return;
    radioItem_ = v;
    if (checked_ && v) TurnSiblingsOff();
    MenuChanged(true);
}

void TMenuItem::SetGroupIndex(int v) {
    if (v == groupIndex_) return;
    groupIndex_ = v;
    if (checked_ && radioItem_) TurnSiblingsOff();
    MenuChanged(true);
}

void TMenuItem::TurnSiblingsOff() {
    if (!parent_) return;
    for (TMenuItem* s : parent_->items_)
        if (s != this && s->radioItem_ && s->groupIndex_ == groupIndex_ && s->checked_) {
            s->checked_ = false;
        }
}

void TMenuItem::SetEnabled(bool v) {
    if (v == enabled_) return;
    enabled_ = v;
    MenuChanged(true);
}

void TMenuItem::SetVisible(bool v) {
    if (v == visible_) return;
    visible_ = v;
    MenuChanged(true);
}

void TMenuItem::SetDefault(bool v) {
    if (v == default_) return;
    // Only one item per parent is the default. Every sibling, this one included, is cleared before
    // the flag is set.
    if (v && parent_)
        for (TMenuItem* s : parent_->items_) s->default_ = false;
    default_ = v;
    MenuChanged(true);
}

void TMenuItem::SetBreak(bool v) {
    if (v == break_) return;
    break_ = v;
    MenuChanged(true);
}

void TMenuItem::SetImageIndex(int v) {
    if (v == imageIndex_) return;
    imageIndex_ = v;
    MenuChanged(true);
}

TBitmap* TMenuItem::Bitmap() {
    // Made on first use, so an item without a picture carries none.
    if (!bitmap_) bitmap_ = std::make_unique<TBitmap>();
    return bitmap_.get();
}

void TMenuItem::SetBitmap(TBitmap* v) {
    Bitmap()->Assign(v);
    MenuChanged(true);
}

void TMenuItem::SetShortCut(TShortCut v) {
    if (v == shortCut_) return;
    shortCut_ = v;
    MenuChanged(true);
}

void TMenuItem::SetSubMenuImages(TCustomImageList* v) {
    if (subMenuImages_) subMenuImages_->RemoveFreeNotification(this);
    subMenuImages_ = v;
    if (v) v->FreeNotification(this);
    MenuChanged(true);
}

void TMenuItem::Add(TMenuItem* item) { Insert(Count(), item); }

void TMenuItem::Insert(int index, TMenuItem* item) {
    // An item has one parent at a time and must be removed before it is inserted elsewhere.
    if (item->parent_) throw EInvalidOperation(L"Menu inserted twice");
    // Out-of-range positions are clamped: Insert(99, item) on three items appends it.
    index = std::clamp(index, 0, Count());
    items_.insert(items_.begin() + index, item);
    item->parent_ = this;
    TreeChanged();
}

void TMenuItem::Delete(int index) {
    if (index < 0 || index >= Count()) throw EListError(L"Menu index out of range");
    TMenuItem* item = items_[index];
    items_.erase(items_.begin() + index);
    // The item is only detached, not freed; the caller keeps it.
    item->parent_ = nullptr;
    TreeChanged();
}

void TMenuItem::Remove(TMenuItem* item) {
    int i = IndexOf(item);
    if (i >= 0) Delete(i);
}

// Each Free runs the child's destructor, which removes it from items_, so the loop ends once all
// are freed.
void TMenuItem::Clear() {
    while (!items_.empty()) items_.back()->Free();
}

int TMenuItem::IndexOf(TMenuItem* item) const {
    auto it = std::find(items_.begin(), items_.end(), item);
    return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

TMenuItem* TMenuItem::Find(const std::wstring& caption) const {
    // Drops single '&' markers and keeps one '&' of each doubled pair. So "a&&b" becomes "a&b",
    // and "&Open" matches "open" because case is ignored.
    auto strip = [](const std::wstring& s) {
        std::wstring r;
        for (size_t i = 0; i < s.size(); ++i) {
            if (s[i] == L'&' && i + 1 < s.size() && s[i + 1] != L'&') continue;
            r += s[i];
        }
        return r;
    };
    std::wstring wanted = strip(caption);
    for (TMenuItem* i : items_)
        if (_wcsicmp(strip(i->caption_).c_str(), wanted.c_str()) == 0) return i;
    return nullptr;
}

int TMenuItem::MenuIndex() const { return parent_ ? parent_->IndexOf(const_cast<TMenuItem*>(this)) : -1; }

void TMenuItem::SetMenuIndex(int v) {
    if (!parent_) return;
    TMenuItem* p = parent_;
    // The item is removed first, then the position is clamped against the shorter list. Moving the
    // first of three items to 5 makes it the last.
    p->items_.erase(p->items_.begin() + MenuIndex());
    v = std::clamp(v, 0, p->Count());
    p->items_.insert(p->items_.begin() + v, this);
    p->TreeChanged();
}

TComponent* TMenuItem::GetParentComponent() const {
    // A top-level item reports its menu as its parent; deeper items report their parent item.
    if (parent_ && parent_->menu_) return parent_->menu_;
    return parent_;
}

TMenu* TMenuItem::GetParentMenu() const {
    const TMenuItem* i = this;
    while (i->parent_) i = i->parent_;
    return i->menu_;
}

HMENU TMenuItem::Handle() {
    if (!handle_) {
        // Created on first request and filled from the children. Later changes go through
        // RebuildHandle.
        handle_.reset(CreatePopupMenu());
        RebuildHandle();
    }
    return handle_.get();
}

void TMenuItem::RebuildHandle() {
    if (!handle_) return;
    ClearNativeMenu(handle_.get());
    TMenu* menu = GetParentMenu();
    // Owner draw is a setting of the whole menu. A tree with no menu is drawn by the system.
    bool ownerDraw = menu && menu->IsOwnerDraw();
    for (TMenuItem* child : items_)
        if (child->visible_) child->AppendTo(handle_.get(), ownerDraw);
}

void TMenuItem::DestroyHandle() {
    if (!handle_) return;
    // Emptied first: DestroyMenu would take the children's submenus with it.
    ClearNativeMenu(handle_.get());
    for (TMenuItem* child : items_) child->DestroyHandle();
    handle_.reset();
}

void TMenuItem::AppendTo(HMENU menu, bool ownerDraw) {
    std::wstring text = caption_;
    // Owner-drawn items draw the shortcut themselves (see DrawDefault). Other items get it after a
    // tab, which the system right-aligns.
    if (shortCut_ && !ownerDraw) text += L"\t" + ShortCutToText(shortCut_);
    MENUITEMINFOW mii{};
    mii.cbSize = sizeof(mii);
    mii.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_DATA;
    if (IsLine()) {
        mii.fType = MFT_SEPARATOR;
    } else {
        mii.fMask |= MIIM_STRING;
        mii.fType = MFT_STRING;
        mii.dwTypeData = text.data();
        mii.cch = static_cast<UINT>(text.size());
        if (radioItem_) mii.fType |= MFT_RADIOCHECK;
    }
    if (ownerDraw) mii.fType |= MFT_OWNERDRAW;
    if (break_) mii.fType |= MFT_MENUBREAK;
    if (checked_) mii.fState |= MFS_CHECKED;
    if (!enabled_) mii.fState |= MFS_DISABLED;
    if (default_) mii.fState |= MFS_DEFAULT;
    mii.wID = command_;
    // The item's address as item data lets owner-draw requests find the item. ItemFromData checks
    // it against the live items first.
    mii.dwItemData = reinterpret_cast<ULONG_PTR>(this);
    if (!items_.empty()) {
        mii.fMask |= MIIM_SUBMENU;
        // A submenu that already exists is refilled so that changes below it show. Otherwise
        // Handle creates and fills it.
        if (handle_) RebuildHandle();
        mii.hSubMenu = Handle();
    }
    // Appended by position at the current end, so entries keep the order of items_.
    InsertMenuItemW(menu, static_cast<UINT>(GetMenuItemCount(menu)), TRUE, &mii);
}

void TMenuItem::MenuChanged(bool rebuild) {
    if (HasState(csDestroying)) return;
    TMenu* menu = GetParentMenu();
    // A root item passes no source; any other item names itself.
    if (menu) menu->MenuChanged(this, parent_ ? this : nullptr, rebuild);
}

void TMenuItem::TreeChanged() {
    // Items came or went below this one, with whatever sub-items they
    // carry: the source is the whole menu.
    if (HasState(csDestroying)) return;
    if (TMenu* menu = GetParentMenu()) menu->MenuChanged(this, nullptr, true);
}

void TMenuItem::Click() {
    // A disabled item ignores clicks.
    if (enabled_) OnClick(this);
}

void TMenuItem::DefaultItemSize(TCanvas* canvas, int& width, int& height) {
    // Example: a caption 60 pixels wide with a shortcut text 40 wide measures 60 + 16 + 40 + 16 =
    // 132 wide by the system menu height. A line is half that height and has no width.
    height = GetSystemMetrics(SM_CYMENU);
    if (IsLine()) {
        height /= 2;
        width = 0;
        return;
    }
    width = canvas->TextWidth(caption_) + 16;
    if (shortCut_) width += canvas->TextWidth(ShortCutToText(shortCut_)) + 16;
}

void TMenuItem::MeasureItem(TCanvas* canvas, int& width, int& height) {
    DefaultItemSize(canvas, width, height);
    // The event sees the default size and may change it.
    OnMeasureItem(this, canvas, width, height);
}

void TMenuItem::DrawDefault(TCanvas* canvas, RECT rect, TOwnerDrawState state) {
    bool selected = state.Contains(odSelected);
    canvas->Brush()->SetColor(selected ? clHighlight : clMenu);
    canvas->FillRect(rect);
    if (IsLine()) {
        RECT r = rect;
        // A separator is an etched line across the middle of the rect.
        r.top += (rect.bottom - rect.top) / 2;
        DrawEdge(canvas->Handle(), &r, EDGE_ETCHED, BF_TOP);
        return;
    }
    canvas->Font()->SetColor(!enabled_ ? clGrayText : selected ? clHighlightText : clMenuText);
    canvas->Brush()->SetStyle(bsClear);
    RECT r = rect;
    // Leaves 16 pixels at the left, matching the 16 that DefaultItemSize adds to the caption
    // width.
    r.left += 16;
    DrawTextW(canvas->Handle(), caption_.c_str(), static_cast<int>(caption_.size()), &r,
              DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    if (shortCut_) {
        std::wstring sc = ShortCutToText(shortCut_);
        r.right -= 8;
        DrawTextW(canvas->Handle(), sc.c_str(), static_cast<int>(sc.size()), &r, DT_SINGLELINE | DT_VCENTER | DT_RIGHT);
    }
}

void TMenuItem::AdvancedDrawItem(TCanvas* canvas, RECT rect, TOwnerDrawState state, bool) {
    // OnAdvancedDrawItem wins over OnDrawItem, which only hears whether the item is selected. With
    // neither set, DrawDefault paints the item. The last flag is not used here.
    if (OnAdvancedDrawItem)
        OnAdvancedDrawItem(this, canvas, rect, state);
    else if (OnDrawItem)
        OnDrawItem(this, canvas, rect, state.Contains(odSelected));
    else
        DrawDefault(canvas, rect, state);
}

// ---- TMenu ------------------------------------------------------------------------

TMenu::TMenu(TComponent* owner) : TComponent(owner) {
    // The root item is owned by the menu as a component. Its menu_ link is what GetParentMenu
    // finds.
    items_ = new TMenuItem(this);
    items_->menu_ = this;
}

TMenu::~TMenu() {
    if (items_) {
        // Unlinked first, so the items freed below find no menu and send it no change notices.
        items_->menu_ = nullptr;
        TMenuItem* root = items_;
        items_ = nullptr;
        root->Free();
    }
    if (images_) images_->RemoveFreeNotification(this);
}

void TMenu::Notification(TComponent* component, TOperation operation) {
    TComponent::Notification(component, operation);
    if (operation == opRemove && component == images_) images_ = nullptr;
}

void TMenu::SetImages(TCustomImageList* v) {
    if (images_) images_->RemoveFreeNotification(this);
    images_ = v;
    if (v) v->FreeNotification(this);
    // A new image list affects every item, so the whole menu is rebuilt.
    MenuChanged(this, nullptr, true);
}

void TMenu::SetOwnerDraw(bool v) {
    if (v == ownerDraw_) return;
    ownerDraw_ = v;
    MenuChanged(this, nullptr, true);
}

HMENU TMenu::Handle() { return items_->Handle(); }

void TMenu::SetWindowHandle(HWND v) { windowHandle_ = v; }

void TMenu::MenuChanged(TObject* sender, TMenuItem*, bool rebuild) {
    // Nothing is rebuilt or reported while the menu is loading or being destroyed. Otherwise
    // OnChange fires after any rebuild.
    if (HasState(csLoading) || HasState(csDestroying)) return;
    if (rebuild) RebuildNativeMenu();
    OnChange(sender);
}

void TMenu::UpdateItems() { RebuildNativeMenu(); }

void TMenu::RebuildNativeMenu() {
    if (items_) items_->RebuildHandle();
}

TMenuItem* TMenu::FindItem(UINT_PTR value, TFindItemKind kind) const {
    struct Search {
        static TMenuItem* In(TMenuItem* item, UINT_PTR value, TFindItemKind kind) {
            for (int i = 0; i < item->Count(); ++i) {
                TMenuItem* c = item->Items(i);
                // The search is depth first, each item before its children, and the first hit
                // wins. For fkHandle only items with children are compared, and reading Handle
                // creates a native submenu that does not exist yet.
                bool hit = (kind == fkCommand && c->Command() == value) ||
                           (kind == fkShortCut && c->ShortCut() == value) ||
                           (kind == fkHandle && c->Count() > 0 && reinterpret_cast<UINT_PTR>(c->Handle()) == value);
                if (hit) return c;
                if (TMenuItem* r = In(c, value, kind)) return r;
            }
            return nullptr;
        }
    };
    return items_ ? Search::In(items_, value, kind) : nullptr;
}

bool TMenu::DispatchCommand(UINT command) {
    TMenuItem* item = TMenuItem::FindByCommand(command);
    // Commands of items from other menus are left for those menus.
    if (!item || item->GetParentMenu() != this) return false;
    item->Click();
    return true;
}

// ---- TMainMenu -------------------------------------------------------------------

TMainMenu::TMainMenu(TComponent* owner) : TMenu(owner) {}

TMainMenu::~TMainMenu() {
    // Undoes a merge in either direction, so neither menu keeps a pointer to this one.
    if (mergedInto_) mergedInto_->Unmerge(this);
    if (merged_) merged_->mergedInto_ = nullptr;
    if (!bar_) return;
    // The submenus belong to the items; only the bar itself goes here.
    if (windowHandle_ && IsWindow(windowHandle_) && GetMenu(windowHandle_) == bar_.get())
        SetMenu(windowHandle_, nullptr);
    // Emptied so that the items' submenus survive the bar's destruction.
    ClearNativeMenu(bar_.get());
    bar_.reset();
}

HMENU TMainMenu::Handle() {
    if (!bar_) {
        // The bar is made on first request, and the items' submenus are added into it.
        bar_.reset(CreateMenu());
        RebuildNativeMenu();
    }
    return bar_.get();
}

void TMainMenu::MenuChanged(TObject* sender, TMenuItem* source, bool rebuild) {
    TMenu::MenuChanged(sender, source, rebuild);
    if (HasState(csLoading) || HasState(csDestroying)) return;
    // The form hears of it (a skinned menu bar repaints itself).
    if (windowHandle_ && IsWindow(windowHandle_)) SendMessageW(windowHandle_, CM_MENUCHANGED, 0, 0);
}

void TMainMenu::RebuildNativeMenu() {
    // A merged menu's items live in the bar of the menu it is merged into.
    if (mergedInto_) mergedInto_->RebuildNativeMenu();
    // With no bar there is nothing to fill yet; Handle fills the bar when it makes it.
    if (!bar_ || !items_) return;
    ClearNativeMenu(bar_.get());
    // Each entry from BarItems becomes a bar entry carrying its own submenu.
    for (TMenuItem* item : BarItems()) item->AppendTo(bar_.get(), IsOwnerDraw());
    // DrawMenuBar makes the window repaint the changed bar.
    if (windowHandle_) DrawMenuBar(windowHandle_);
}

std::vector<TMenuItem*> TMainMenu::BarItems() const {
    std::vector<TMenuItem*> own, merged, bar;
    if (items_)
        for (int i = 0; i < items_->Count(); ++i)
            if (items_->Items(i)->Visible()) own.push_back(items_->Items(i));
    if (merged_ && merged_->items_)
        for (int i = 0; i < merged_->items_->Count(); ++i)
            if (merged_->items_->Items(i)->Visible()) merged.push_back(merged_->items_->Items(i));
    // An own item is dropped when any visible merged item shares its group index.
    const auto replaced = [&](const TMenuItem* item) {
        for (const TMenuItem* m : merged)
            if (m->GroupIndex() == item->GroupIndex()) return true;
        return false;
    };
    size_t next = 0;
    for (TMenuItem* item : own) {
        if (replaced(item)) continue;
        while (next < merged.size() && merged[next]->GroupIndex() < item->GroupIndex()) bar.push_back(merged[next++]);
        bar.push_back(item);
    }
    while (next < merged.size()) bar.push_back(merged[next++]);
    return bar;
}

void TMainMenu::Merge(TMainMenu* menu) {
    // Merging this menu into itself, or the same menu again, does nothing.
    if (menu == this || menu == merged_) return;
    if (merged_) merged_->mergedInto_ = nullptr;
    // A menu merges into one host at a time, so it leaves its previous host first.
    if (menu && menu->mergedInto_) menu->mergedInto_->Unmerge(menu);
    merged_ = menu;
    if (menu) menu->mergedInto_ = this;
    RebuildNativeMenu();
    // The bar was just rebuilt, so only the change notice is needed.
    MenuChanged(this, nullptr, false);
}

void TMainMenu::Unmerge(TMainMenu* menu) {
    if (!menu || menu != merged_) return;
    merged_->mergedInto_ = nullptr;
    merged_ = nullptr;
    // During destruction the bar is not rebuilt.
    if (HasState(csDestroying)) return;
    RebuildNativeMenu();
    MenuChanged(this, nullptr, false);
}

// ---- TPopupMenu and the popup list window ----------------------------------------

namespace {

// The hidden window that owns the popup menus: it hands their commands and
// owner-draw requests to the menu items.
struct TPopupList {
    void WndProc(HWND wnd, TMessage& msg) {
        switch (msg.Msg) {
            case WM_COMMAND:
                // The low word of wParam is the menu command id.
                if (DispatchMenuCommand(LOWORD(msg.WParam))) return;
                break;
            case WM_MEASUREITEM:
            case WM_DRAWITEM:
                if (DispatchMenuOwnerDraw(msg) == TMenuOwnerDraw::Handled) return;
                break;
            default: break;
        }
        // Anything not taken by a menu item goes to the default window procedure.
        msg.Result = DefWindowProcW(wnd, msg.Msg, msg.WParam, msg.LParam);
    }
};

LRESULT CALLBACK PopupListProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    static TPopupList popupList;
    return DispatchWindowMessage(
        wnd, msg, wParam, lParam, [] { return &popupList; },
        [wnd](TPopupList& list, TMessage& m) { list.WndProc(wnd, m); });
}

}  // namespace

HWND PopupListWindow() {
    // The class and window are made once, on the first call. The window is never shown; it only
    // serves as owner of tracked popups.
    static HWND wnd = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = PopupListProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"TPopupList";
        RegisterClassExW(&wc);
        return CreateWindowExW(WS_EX_TOOLWINDOW, L"TPopupList", L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
    }();
    return wnd;
}

TPopupMenu::TPopupMenu(TComponent* owner) : TMenu(owner) {}

// The component's own destructor tells the popup component: removing the
// link here would also cut the one the popup component made to this menu
// (a control or tray icon holding it as its PopupMenu), which would then
// keep a dangling pointer.
TPopupMenu::~TPopupMenu() = default;

void TPopupMenu::Notification(TComponent* component, TOperation operation) {
    TMenu::Notification(component, operation);
    if (operation == opRemove && component == popupComponent_) popupComponent_ = nullptr;
}

void TPopupMenu::SetPopupComponent(TComponent* v) {
    if (popupComponent_) popupComponent_->RemoveFreeNotification(this);
    popupComponent_ = v;
    if (v) v->FreeNotification(this);
}

void TPopupMenu::DoPopup(TObject* sender) { OnPopup(sender); }

UINT TPopupMenu::PopupFlags() const {
    static const UINT align[] = {TPM_LEFTALIGN, TPM_RIGHTALIGN, TPM_CENTERALIGN};
    static const UINT animation[] = {TPM_HORPOSANIMATION, TPM_HORNEGANIMATION, TPM_VERPOSANIMATION, TPM_VERNEGANIMATION,
                                     TPM_NOANIMATION};
    // Indexed by the alignment value. TPM_RIGHTBUTTON lets the right button choose items too.
    UINT flags = align[alignment_] | TPM_RIGHTBUTTON;
    if (IsRightToLeft()) flags |= TPM_LAYOUTRTL;
    // Each animation in the set adds its TPM_ flag, maNone included.
    for (int a = maLeftToRight; a <= maNone; ++a)
        if (menuAnimation_.Contains(static_cast<TMenuAnimations>(a))) flags |= animation[a];
    return flags;
}

void TPopupMenu::Popup(int x, int y) {
    // OnPopup runs first, so it can change the items before the native menu is filled.
    DoPopup(this);
    const UINT flags = PopupFlags();
    HMENU menu = Handle();
    // Handle fills the menu only when it creates it, so an existing menu is refilled here.
    RebuildNativeMenu();
    // The hidden list window is the owner, so the chosen command arrives there as WM_COMMAND and
    // goes on to DispatchMenuCommand.
    TrackPopupMenuEx(menu, flags, x, y, PopupListWindow(), nullptr);
}

// ---- routing -----------------------------------------------------------------------

namespace {

// The item of a measuring or drawing request: by its item data, or by the
// command id when there is none (a styled menu measures an item that way).
// Data that is not a live item belongs to someone else.
TMenuItem* ItemFromData(ULONG_PTR data, UINT command) {
    if (data)
        return LiveItems().count(reinterpret_cast<const void*>(data)) ? reinterpret_cast<TMenuItem*>(data) : nullptr;
    return TMenuItem::FindByCommand(command);
}

bool IsMenuBarItem(TMenuItem* item) {
    TMenuItem* p = item->Parent();
    // True for the top-level items of a main menu, whose parent is the root.
    return p && !p->Parent() && dynamic_cast<TMainMenu*>(item->GetParentMenu()) != nullptr;
}

}  // namespace

bool DispatchMenuCommand(UINT command) {
    TMenuItem* item = TMenuItem::FindByCommand(command);
    // Takes any item that belongs to some menu, whichever menu that is.
    if (!item || !item->GetParentMenu()) return false;
    item->Click();
    return true;
}

bool DispatchMenuMeasureItem(MEASUREITEMSTRUCT* mis) {
    if (mis->CtlType != ODT_MENU) return false;
    TMenuItem* item = ItemFromData(mis->itemData, mis->itemID);
    if (!item) return false;
    MenuFontCanvas mc;
    // Starts from the sizes already in the request. Negative results are stored as 0.
    int w = static_cast<int>(mis->itemWidth), h = static_cast<int>(mis->itemHeight);
    item->MeasureItem(&mc.canvas, w, h);
    mis->itemWidth = static_cast<UINT>(std::max(w, 0));
    mis->itemHeight = static_cast<UINT>(std::max(h, 0));
    return true;
}

TMenuOwnerDraw DispatchMenuOwnerDraw(TMessage& msg) {
    bool handled;
    if (msg.Msg == WM_MEASUREITEM) {
        auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(msg.LParam);
        // Returns NotAMenu for other controls and messages, Unhandled for menu requests that no
        // item claims, and Handled after setting the result to TRUE.
        if (mis->CtlType != ODT_MENU) return TMenuOwnerDraw::NotAMenu;
        handled = DispatchMenuMeasureItem(mis);
    } else if (msg.Msg == WM_DRAWITEM) {
        auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(msg.LParam);
        if (dis->CtlType != ODT_MENU) return TMenuOwnerDraw::NotAMenu;
        handled = DispatchMenuDrawItem(dis);
    } else {
        return TMenuOwnerDraw::NotAMenu;
    }
    if (!handled) return TMenuOwnerDraw::Unhandled;
    msg.Result = TRUE;
    return TMenuOwnerDraw::Handled;
}

bool DispatchMenuDrawItem(DRAWITEMSTRUCT* dis) {
    if (dis->CtlType != ODT_MENU) return false;
    TMenuItem* item = ItemFromData(dis->itemData, dis->itemID);
    if (!item) return false;
    // The canvas goes before the DC state is restored: it puts its own
    // selections back first.
    const SavedDcState saved(dis->hDC);
    TCanvas canvas;
    canvas.SetHandle(dis->hDC);
    SetMenuFont(canvas);
    // The last argument tells the item whether it sits on a menu bar.
    item->AdvancedDrawItem(&canvas, dis->rcItem, OwnerDrawStateFromODS(dis->itemState), IsMenuBarItem(item));
    return true;
}
