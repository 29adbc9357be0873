/*
 * Builds a popup menu that mirrors a form's Windows system menu and keeps its items in step with
 * the form's state. Generate reads the menu from GetSystemMenu and adds Restore, Move, Size,
 * Minimize and Maximize, then a separator, then any commands the application added (with a
 * separator after them), and Close last. UpdateItems regenerates when asked to, or when nothing
 * has been generated yet, and then applies the Visible/Enabled rules to the six standard items.
 * Clicks on standard items send WM_SYSCOMMAND to the form's window and added items post it.
 * MakeSkinItems puts a skin picker on top, and SkinSelect turns the picked caption back into a
 * skin name.
 */
#include "skin/forms/SystemMenu.h"

#include <array>

#include "imaging/sConst.h"
#include "skin/data/sCommonData.h"
#include "skin/data/sSkinManager.h"
#include "skin/forms/sSkinProvider.h"
#include "toolkit/core/Lists.h"

namespace {

// Where the skin submenu starts a new column.
constexpr int kSkinsPerColumn = 20;

// A menu text split at its tab: the caption before it, the shortcut text
// after it (empty without tab).
struct MenuText {
    std::wstring caption;
    std::wstring shortCut;
    // False when GetMenuStringW copied no characters, as for a command the menu lacks; both
    // strings are then empty.
    bool read = false;
};

// Example: "&Close\tAlt+F4" gives caption "&Close" and shortCut "Alt+F4"; without a tab, substr up
// to npos keeps the whole text as caption.
MenuText SplitMenuText(const wchar_t* text, int length) {
    MenuText r;
    if (length <= 0) return r;
    r.read = true;
    const std::wstring s(text, static_cast<size_t>(length));
    const size_t tab = s.find(L'\t');
    r.caption = s.substr(0, tab);
    if (tab != std::wstring::npos) r.shortCut = s.substr(tab + 1);
    return r;
}

MenuText ReadByCommand(HMENU menu, UINT command) {
    std::array<wchar_t, 256> buf{};
    // The buffer is one wider than the count passed; longer menu texts come back cut short.
    const int n = GetMenuStringW(menu, command, buf.data(), 255, MF_BYCOMMAND);
    return SplitMenuText(buf.data(), n);
}

MenuText ReadByPosition(HMENU menu, int position) {
    std::array<wchar_t, 256> buf{};
    const int n = GetMenuStringW(menu, static_cast<UINT>(position), buf.data(), 255, MF_BYPOSITION);
    return SplitMenuText(buf.data(), n);
}

// Only single and sizeable borders allow the minimize and maximize items in their normal state.
bool StandardBorder(TFormBorderStyle style) { return style == bsSingle || style == bsSizeable; }

}  // namespace

// Example: "My&Skin (internal) copy" becomes "MySkin (internal)": every '&' goes, and everything
// after the marker goes while the marker itself stays. The marker is TextInternal, or "(internal)"
// when TextInternal is empty.
std::wstring SkinNameOfCaption(const std::wstring& caption) {
    std::wstring name;
    for (wchar_t c : caption)
        if (c != L'&') name += c;
    const std::wstring marker = TextInternal.empty() ? std::wstring(L"(internal)") : TextInternal;
    const size_t at = name.find(marker);
    if (at != std::wstring::npos) name.erase(at + marker.size());
    return name;
}

// Generate runs at once, so without an owner or form every standard item stays null.
TsSystemMenu::TsSystemMenu(TsSkinProvider* AOwner) : TsCustomSysMenu(AOwner), FOwner(AOwner) {
    FForm = AOwner ? AOwner->Form : nullptr;
    SetName(L"SysMenu");
    Generate();
}

// Every click goes through this, so clicks do nothing while the form has no window.
HWND TsSystemMenu::FormWindow() const { return FForm && FForm->HandleAllocated() ? FForm->Handle() : nullptr; }

bool TsSystemMenu::Iconic() const {
    const HWND wnd = FormWindow();
    return wnd && IsIconic(wnd);
}

bool TsSystemMenu::IsMDIChild() const { return FForm && FForm->FormStyle() == fsMDIChild; }

// ---- The provider's menu ----------------------------------------------------------

void TsSkinProvider::CreateSystemMenu() {
    // Makes the menu only once per provider; later calls keep the existing menu.
    if (SystemMenu) return;
    SystemMenu = new TsSystemMenu(this);  // the provider owns it
    SystemMenu->FForm = Form;
    SystemMenu->SetWindowHandle(nullptr);
    // The constructor has already generated, so this regenerates only if ItemClose is still null
    // and otherwise just applies the rules.
    SystemMenu->UpdateItems(false);
}

void TsSkinProvider::UpdateSystemMenuItems(bool Full) {
    if (SystemMenu) SystemMenu->UpdateItems(Full);
}

void TsSkinProvider::UpdateSystemMenuGlyphs() {
    if (SystemMenu) SystemMenu->UpdateGlyphs();
}

// ---- Rules ---------------------------------------------------------------------------

bool TsSystemMenu::VisibleClose() { return FOwner && FOwner->HaveSysMenu; }

// A minimized form or MDI child always shows Maximize when the system menu is on; otherwise the
// form needs biMaximize and a standard border.
bool TsSystemMenu::VisibleMax() {
    if (!VisibleClose()) return false;
    if (Iconic() || IsMDIChild()) return true;
    return FForm->BorderIcons().Contains(biMaximize) && StandardBorder(FForm->BorderStyle());
}

bool TsSystemMenu::VisibleMin() {
    if (!VisibleClose()) return false;
    if (Iconic() || IsMDIChild()) return true;
    return FForm->BorderIcons().Contains(biMinimize) && StandardBorder(FForm->BorderStyle());
}

// Dialog, borderless and tool-window styles hide Restore, while MDI children always show it.
bool TsSystemMenu::VisibleRestore() {
    if (!VisibleClose()) return false;
    if (IsMDIChild()) return true;
    switch (FForm->BorderStyle()) {
        case bsNone:
        case bsDialog:
        case bsToolWindow:
        case bsSizeToolWin: return false;
        default: return true;
    }
}

// Unlike the other Visible rules this one ignores VisibleClose, and bsSizeToolWin shows Size even
// though it hides Restore.
bool TsSystemMenu::VisibleSize() {
    if (IsMDIChild()) return true;
    if (!FForm) return false;
    switch (FForm->BorderStyle()) {
        case bsNone:
        case bsDialog:
        case bsToolWindow: return false;
        default: return true;
    }
}

// An MDI child with biMaximize keeps Maximize enabled even while maximized.
bool TsSystemMenu::EnabledMax() {
    if (!FForm || !FForm->BorderIcons().Contains(biMaximize)) return false;
    return IsMDIChild() || (FForm->WindowState() != wsMaximized && StandardBorder(FForm->BorderStyle()));
}

bool TsSystemMenu::EnabledMin() { return FForm && FForm->BorderIcons().Contains(biMinimize) && !Iconic(); }

// Enabled for a maximized form with biMaximize, or for a minimized one, whether its window or its
// WindowState reports it.
bool TsSystemMenu::EnabledRestore() {
    if (!FForm) return false;
    return (FForm->BorderIcons().Contains(biMaximize) && FForm->WindowState() != wsNormal) || Iconic() ||
           FForm->WindowState() == wsMinimized;
}

bool TsSystemMenu::EnabledMove() { return FForm && FForm->WindowState() != wsMaximized; }

// Any border style except bsSingle allows sizing, as long as the form is not minimized.
bool TsSystemMenu::EnabledSize() { return FForm && FForm->BorderStyle() != bsSingle && !Iconic(); }

// ---- Items ---------------------------------------------------------------------------

TMenuItem* TsSystemMenu::NewItem(const std::wstring& caption, const wchar_t* name, intptr_t tag, TNotifyEvent click) {
    auto* item = new TMenuItem(this);  // the menu owns its items
    if (name) item->SetName(name);
    item->SetCaption(caption);
    item->SetTag(tag);
    item->OnClick = click;
    return item;
}

TMenuItem* TsSystemMenu::NewSeparator() {
    auto* item = new TMenuItem(this);
    item->SetCaption(L"-");
    return item;
}

void TsSystemMenu::Generate() {
    // The old items are freed here, so the member pointers are cleared too. If Generate then
    // returns early, ItemClose stays null and every UpdateItems call tries again.
    Items()->Clear();
    ItemRestore = ItemMove = ItemSize = ItemMinimize = ItemMaximize = ItemClose = nullptr;
    ExtItemsCount = 0;
    if (!FForm) return;
    const HMENU sys = GetSystemMenu(FForm->Handle(), FALSE);
    if (!sys) return;

    // One row per standard item: the member pointer receives the new item and the SC_ command
    // becomes its tag.
    struct Standard {
        TMenuItem* TsSystemMenu::*item;
        const wchar_t* name;
        UINT command;
        const std::wstring* text;
        const wchar_t* fallback;
        TNotifyEvent click;
    };
    const Standard standards[] = {
        {&TsSystemMenu::ItemRestore, L"acIR", SC_RESTORE, &TextRestore, L"Restore",
         TNotifyEvent::Of<&TsSystemMenu::RestoreClick>(this)},
        {&TsSystemMenu::ItemMove, L"acIM", SC_MOVE, &TextMove, L"Move",
         TNotifyEvent::Of<&TsSystemMenu::MoveClick>(this)},
        {&TsSystemMenu::ItemSize, L"acIS", SC_SIZE, &TextSize, L"Size",
         TNotifyEvent::Of<&TsSystemMenu::SizeClick>(this)},
        {&TsSystemMenu::ItemMinimize, L"acIN", SC_MINIMIZE, &TextMinimize, L"Minimize",
         TNotifyEvent::Of<&TsSystemMenu::MinClick>(this)},
        {&TsSystemMenu::ItemMaximize, L"acIX", SC_MAXIMIZE, &TextMaximize, L"Maximize",
         TNotifyEvent::Of<&TsSystemMenu::MaxClick>(this)},
        {&TsSystemMenu::ItemClose, L"acIC", SC_CLOSE, &TextClose, L"Close",
         TNotifyEvent::Of<&TsSystemMenu::CloseClick>(this)},
    };
    std::wstring closeShortCut;
    for (const Standard& s : standards) {
        const MenuText text = ReadByCommand(sys, s.command);
        std::wstring caption = text.caption;
        // A command the system menu lacks still gets an item, captioned from its Text* string or,
        // when that is empty, the English fallback. UpdateItems then decides whether it shows.
        if (!text.read) caption = s.text->empty() ? std::wstring(s.fallback) : *s.text;
        TMenuItem* item = NewItem(caption, s.name, static_cast<intptr_t>(s.command), s.click);
        this->*s.item = item;
        // Close is made here but added at the end, after the added commands. Its shortcut text
        // from the system menu (such as "Alt+F4") is kept for then.
        if (s.command == SC_CLOSE) {
            closeShortCut = text.shortCut;
            continue;  // added last
        }
        Items()->Add(item);
        if (s.command == SC_MAXIMIZE) Items()->Add(NewSeparator());
    }

    const int count = GetMenuItemCount(sys);
    // Second pass, by position: each added command keeps its ID as the item's tag, so ExtClick can
    // post it back.
    for (int i = 0; i < count; ++i) {
        const UINT id = GetMenuItemID(sys, i);
        if (id >= 0xF000) continue;  // system commands, and submenus (-1)
        const MenuText text = ReadByPosition(sys, i);
        if (!text.read) continue;  // separators have no text
        TMenuItem* item =
            NewItem(text.caption, nullptr, static_cast<intptr_t>(id), TNotifyEvent::Of<&TsSystemMenu::ExtClick>(this));
        // The text after the tab is parsed into the item's shortcut.
        if (!text.shortCut.empty()) item->SetShortCut(TextToShortCut(text.shortCut));
        Items()->Add(item);
        ++ExtItemsCount;
    }
    // With no added commands, Close follows the separator after Maximize directly.
    if (ExtItemsCount > 0) Items()->Add(NewSeparator());

    if (!closeShortCut.empty()) ItemClose->SetShortCut(TextToShortCut(closeShortCut));
    Items()->Add(ItemClose);
}

// Each item is checked for null because Generate can leave them unset. Move is always visible and
// Close always enabled.
void TsSystemMenu::UpdateItems(bool Full) {
    if (Full || !ItemClose) Generate();
    if (ItemRestore) {
        ItemRestore->SetVisible(VisibleRestore());
        ItemRestore->SetEnabled(EnabledRestore());
    }
    if (ItemMove) {
        ItemMove->SetVisible(true);
        ItemMove->SetEnabled(EnabledMove());
    }
    if (ItemSize) {
        ItemSize->SetVisible(VisibleSize());
        ItemSize->SetEnabled(EnabledSize());
    }
    if (ItemMinimize) {
        ItemMinimize->SetVisible(VisibleMin());
        ItemMinimize->SetEnabled(EnabledMin());
    }
    if (ItemMaximize) {
        ItemMaximize->SetVisible(VisibleMax());
        ItemMaximize->SetEnabled(EnabledMax());
    }
    if (ItemClose) {
        ItemClose->SetVisible(VisibleClose());
        ItemClose->SetEnabled(true);
    }
}

void TsSystemMenu::UpdateGlyphs() {}

void TsSystemMenu::MakeSkinItems() {
    TsSkinManager* manager = FOwner && FOwner->FCommonData ? FOwner->FCommonData->SkinManager() : nullptr;
    if (!manager) return;
    // A submenu made for an earlier drop goes first, with its separator.
    TMenuItem* items = Items();
    // Free takes the old submenu out of Items, so index 0 then holds its separator, which goes
    // next.
    if (items->Count() > 0 && items->Items(0)->Name() == L"SkinSelectItem") {
        items->Items(0)->Free();
        if (items->Count() > 0 && items->Items(0)->IsLine()) items->Items(0)->Free();
    }
    TStringList names;
    manager->GetSkinNames(names, stAllSkins);
    // With no skin names the old submenu is still removed and no new one is added.
    if (names.Count() == 0) return;
    TMenuItem* root = NewItem(TextAvailableSkins.empty() ? std::wstring(L"Available skins") : TextAvailableSkins,
                              L"SkinSelectItem", 0, TNotifyEvent());
    Items()->Insert(0, root);
    Items()->Insert(1, NewSeparator());
    for (int i = 0; i < names.Count(); ++i) {
        // Children are named SkinSelectItem0, SkinSelectItem1 and so on; the root has no click
        // handler.
        const std::wstring name = L"SkinSelectItem" + std::to_wstring(i);
        TMenuItem* item = NewItem(names[i], name.c_str(), 0, TNotifyEvent::Of<&TsSystemMenu::SkinSelect>(this));
        item->SetRadioItem(true);
        // Only the item whose text equals the manager's SkinName exactly is checked.
        item->SetChecked(names[i] == manager->SkinName());
        // Example: 45 skins give breaks at items 20 and 40, so three columns of 20, 20 and 5.
        item->SetBreak(i > 0 && i % kSkinsPerColumn == 0);
        root->Add(item);
    }
}

// ---- Clicks --------------------------------------------------------------------------

void TsSystemMenu::SendCommand(WPARAM command) {
    // SendMessageW returns only after the form has handled the command, so callers can refresh
    // items right after.
    if (const HWND wnd = FormWindow()) SendMessageW(wnd, WM_SYSCOMMAND, command, 0);
}

void TsSystemMenu::RestoreClick(TObject*) {
    SendCommand(SC_RESTORE);
    UpdateItems(false);
}

void TsSystemMenu::MoveClick(TObject*) { SendCommand(SC_MOVE); }

void TsSystemMenu::SizeClick(TObject*) { SendCommand(SC_SIZE); }

void TsSystemMenu::MinClick(TObject*) {
    // The provider's SkipAnimation is raised only while the synchronous minimize runs and is
    // lowered right after, then the provider's menu is refreshed.
    if (FOwner) FOwner->SkipAnimation = true;
    SendCommand(SC_MINIMIZE);
    if (FOwner) {
        FOwner->SkipAnimation = false;
        if (FOwner->SystemMenu) FOwner->SystemMenu->UpdateItems(false);
    }
}

void TsSystemMenu::MaxClick(TObject*) {
    SendCommand(SC_MAXIMIZE);
    UpdateItems(false);
}

void TsSystemMenu::CloseClick(TObject*) { SendCommand(SC_CLOSE); }

void TsSystemMenu::SkinSelect(TObject* Sender) {
    TsSkinManager* manager = FOwner && FOwner->FCommonData ? FOwner->FCommonData->SkinManager() : nullptr;
    auto* item = dynamic_cast<TMenuItem*>(Sender);
    if (!manager || !item) return;
    // The caption is turned back into the name through SkinNameOfCaption, so the accelerator '&'
    // and any text after the internal marker do not reach SetSkinName.
    manager->SetSkinName(SkinNameOfCaption(item->Caption()));
}

void TsSystemMenu::ExtClick(TObject* Sender) {
    auto* item = dynamic_cast<TMenuItem*>(Sender);
    const HWND wnd = FormWindow();
    // The tag holds the command ID copied in Generate. PostMessageW queues it, so the command runs
    // after this click handler returns.
    if (item && wnd) PostMessageW(wnd, WM_SYSCOMMAND, static_cast<WPARAM>(item->Tag()), 0);
}
