// The menu styler and the shared menu and item tests.
#include "controls/menus/StyMenuStyler.h"

#include "controls/menus/StyMainMenu.h"
#include "controls/menus/StyPopupMenu.h"
#include "toolkit/graphics/Screen.h"

// Null for any menu that does not implement IStyledMenu.
IStyledMenu* MenuIntfOf(TMenu* menu) { return dynamic_cast<IStyledMenu*>(menu); }

// A null item gives null without touching any menu.
IStyledMenu* ItemMenuIntf(TMenuItem* item) { return item ? MenuIntfOf(item->GetParentMenu()) : nullptr; }

// Does nothing without a menu or its TMenu. Either flag triggers the same UpdateItems call. The
// main-menu hook runs on every call, even when both flags are false.
void RefreshMenu(IStyledMenu* menu, bool rebuild, bool remeasure) {
    if (!menu || !menu->GetMenu()) return;
    if (rebuild || remeasure) menu->UpdateItems();
    if (dynamic_cast<TMainMenu*>(menu->GetMenu())) HookMDIClient(menu);
}

// ---- TCustomStyMenuStyler -----------------------------------------------------------

TCustomStyMenuStyler::TCustomStyMenuStyler(TComponent* owner) : TComponent(owner) {
    // The sub-objects start with no owner and are owned by these unique_ptrs. SetMenu hands each
    // of them the menu later.
    sideBar_ = std::make_unique<TSideBar>(nullptr);
    background_ = std::make_unique<TBackground>(nullptr);
    iconBar_ = std::make_unique<TIconBar>(nullptr);
    selectedItem_ = std::make_unique<TSelectedItem>(nullptr);
    rootItem_ = std::make_unique<TRootItem>(nullptr);
    glyphs_ = std::make_unique<TMenuGlyphs>(nullptr);
    separator_ = std::make_unique<TSeparator>(nullptr);
    font_ = std::make_unique<TFont>();
    font_->Assign(Screen->MenuFont());
    backgroundBitmap_ = std::make_unique<TBitmap>();
    // Starts from the screen menu font, two points smaller (9 becomes 7) and grey.
    notesFont_ = std::make_unique<TFont>();
    notesFont_->Assign(Screen->MenuFont());
    notesFont_->SetSize(notesFont_->Size() - 2);
    notesFont_->SetColor(0x00808080);
    buttonAppearance_ = std::make_unique<TButtonAppearance>();
}

// The menu hears of the styler's end through its free notification.
TCustomStyMenuStyler::~TCustomStyMenuStyler() = default;

// Leaves the old menu's notification list only when the menu really changes. It registers with the
// new one so Notification can drop the pointer when that menu is freed. The menu, or null, then
// goes to each of the seven appearance objects and to NotifyMenu.
void TCustomStyMenuStyler::SetMenu(TMenu* value) {
    if (menu_ && menu_ != value) menu_->RemoveFreeNotification(this);
    menu_ = value;
    if (value) value->FreeNotification(this);
    sideBar_->SetMenu(value);
    background_->SetMenu(value);
    iconBar_->SetMenu(value);
    selectedItem_->SetMenu(value);
    rootItem_->SetMenu(value);
    glyphs_->SetMenu(value);
    separator_->SetMenu(value);
    NotifyMenu(value);
}

void TCustomStyMenuStyler::Notification(TComponent* component, TOperation operation) {
    TComponent::Notification(component, operation);
    if (operation == opRemove && component == menu_) {
        // The menu is going: its notification list is not ours to change now.
        menu_ = nullptr;
        SetMenu(nullptr);
    }
}

// Anti-aliasing, both fonts and UseSystemFont change text size, so their setters remeasure the
// menu.
void TCustomStyMenuStyler::SetAntiAlias(TAntiAlias v) {
    antiAlias_ = v;
    RemeasureMenu(menu_);
}

// Appearance objects are copied into the owned instance rather than replacing the pointer, then
// the menu is notified.
void TCustomStyMenuStyler::SetBackground(TBackground* v) {
    background_->Assign(v);
    NotifyMenu(menu_);
}

void TCustomStyMenuStyler::SetIconBar(TIconBar* v) {
    iconBar_->Assign(v);
    NotifyMenu(menu_);
}

void TCustomStyMenuStyler::SetSelectedItem(TSelectedItem* v) {
    selectedItem_->Assign(v);
    NotifyMenu(menu_);
}

void TCustomStyMenuStyler::SetRootItem(TRootItem* v) {
    rootItem_->Assign(v);
    NotifyMenu(menu_);
}

void TCustomStyMenuStyler::SetGlyphs(TMenuGlyphs* v) {
    glyphs_->Assign(v);
    NotifyMenu(menu_);
}

// The side bar alone rebuilds the menu, since it changes which windows carry the strip.
void TCustomStyMenuStyler::SetSideBar(TSideBar* v) {
    sideBar_->Assign(v);
    RebuildMenu(menu_);
}

void TCustomStyMenuStyler::SetSeparator(TSeparator* v) {
    separator_->Assign(v);
    NotifyMenu(menu_);
}

void TCustomStyMenuStyler::SetFont(TFont* v) {
    font_->Assign(v);
    RemeasureMenu(menu_);
}

void TCustomStyMenuStyler::SetNotesFont(TFont* v) {
    notesFont_->Assign(v);
    RemeasureMenu(menu_);
}

void TCustomStyMenuStyler::SetUseSystemFont(bool v) {
    useSystemFont_ = v;
    RemeasureMenu(menu_);
}

// Copies through the setters, so one Assign sends the menu one notification, rebuild or remeasure
// per property, in order. Any source that is not a TStyMenuStyler falls to TComponent::Assign.
void TCustomStyMenuStyler::Assign(const TPersistent* source) {
    if (auto* s = dynamic_cast<const TStyMenuStyler*>(source)) {
        SetBackground(s->Background());
        SetIconBar(s->IconBar());
        SetSelectedItem(s->SelectedItem());
        SetRootItem(s->RootItem());
        SetGlyphs(s->Glyphs());
        SetSideBar(s->SideBar());
        SetSeparator(s->Separator());
        SetFont(s->Font());
        SetUseSystemFont(s->UseSystemFont());
        return;
    }
    TComponent::Assign(source);
}

namespace {
// Ordinal properties name a getter and a setter; object properties name only the getter.
const TPropInfo stylerProps[] = {
    OrdProp<&TCustomStyMenuStyler::AntiAlias, &TCustomStyMenuStyler::SetAntiAlias>(L"AntiAlias"),
    ObjProp<&TCustomStyMenuStyler::Background>(L"Background"),
    ObjProp<&TCustomStyMenuStyler::IconBar>(L"IconBar"),
    ObjProp<&TCustomStyMenuStyler::SelectedItem>(L"SelectedItem"),
    ObjProp<&TCustomStyMenuStyler::RootItem>(L"RootItem"),
    ObjProp<&TCustomStyMenuStyler::Glyphs>(L"Glyphs"),
    ObjProp<&TCustomStyMenuStyler::SideBar>(L"SideBar"),
    ObjProp<&TCustomStyMenuStyler::Separator>(L"Separator"),
    ObjProp<&TCustomStyMenuStyler::Font>(L"Font"),
    ObjProp<&TCustomStyMenuStyler::NotesFont>(L"NotesFont"),
    OrdProp<&TCustomStyMenuStyler::UseSystemFont, &TCustomStyMenuStyler::SetUseSystemFont>(L"UseSystemFont"),
    OrdProp<&TCustomStyMenuStyler::MenuBorderColor, &TCustomStyMenuStyler::SetMenuBorderColor>(L"MenuBorderColor"),
    ObjProp<&TCustomStyMenuStyler::ButtonAppearance>(L"ButtonAppearance"),
};
}  // namespace
// Chains to TComponent's table, so the inherited properties come first.
const TPropTable TStyMenuStyler::ClassProps = {&TComponent::ClassProps, stylerProps};

// ---- item tests ---------------------------------------------------------------------

bool IsMenuBarItem(TMenuItem* item) { return item && dynamic_cast<TMainMenu*>(item->GetParentComponent()) != nullptr; }

// True for items whose parent component is a menu other than the styled popup. That covers
// main-menu bar items and top items of plain popups, but not the styled popup's top items.
bool IsPlainMenuTopItem(TMenuItem* item) {
    if (!item) return false;
    TComponent* parent = item->GetParentComponent();
    return dynamic_cast<TMenu*>(parent) != nullptr && !dynamic_cast<TStyPopupMenu*>(parent);
}

// Scans children in order; null when item is null or no child is visible.
TMenuItem* FirstVisibleItem(TMenuItem* item) {
    if (!item) return nullptr;
    for (int i = 0; i < item->Count(); ++i)
        if (item->Items(i)->Visible()) return item->Items(i);
    return nullptr;
}

// An item with no parent is never the first visible one.
bool IsFirstVisibleItem(TMenuItem* item) { return item && item->Parent() && FirstVisibleItem(item->Parent()) == item; }

// Counts visible siblings before item. It gives -1 for a null or hidden item and 0 with no parent.
// For example, siblings [A visible, B hidden, C visible, item] give 2. If item is not among its
// parent's items, every visible sibling is counted.
int VisibleIndexOf(TMenuItem* item) {
    if (!item || !item->Visible()) return -1;
    TMenuItem* parent = item->Parent();
    if (!parent) return 0;
    int n = 0;
    for (int i = 0; i < parent->Count() && parent->Items(i) != item; ++i)
        if (parent->Items(i)->Visible()) ++n;
    return n;
}

// True when a visible sibling up to and including item has Break set; breaks on hidden items are
// ignored. For example, with [A, B(break), C], A gives false while B and C give true.
bool HasBreakBefore(TMenuItem* item) {
    if (!item || !item->Parent()) return false;
    TMenuItem* parent = item->Parent();
    for (int i = 0; i < parent->Count(); ++i) {
        TMenuItem* sibling = parent->Items(i);
        if (sibling->Visible() && sibling->Break()) return true;
        if (sibling == item) break;
    }
    return false;
}
