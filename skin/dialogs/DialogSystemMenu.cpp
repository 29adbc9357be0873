// The skinned system menu of a hooked dialog.
#include "skin/dialogs/DialogSystemMenu.h"

#include "imaging/sConst.h"
#include "skin/dialogs/DialogWindowHook.h"

namespace {

// Alt+F4.
constexpr TShortCut kAltF4 = 0x8073;

// Returns a reference to one of its arguments, so both must outlive its use; an empty text gives
// the fallback.
const std::wstring& TextOr(const std::wstring& text, const std::wstring& fallback) {
    return text.empty() ? fallback : text;
}

}  // namespace

TacSystemMenu::TacSystemMenu(TComponent* AOwner) : TsCustomSysMenu(AOwner) {
    // Function-local statics, built once, so the references TextOr returns stay valid; an empty
    // caption text falls back to these English words.
    static const std::wstring restore = L"Restore", move = L"Move", size = L"Size", minimize = L"Minimize",
                              maximize = L"Maximize", close = L"Close";
    ItemRestore = NewSysMenuItem(TextOr(TextRestore, restore), L"miRestore",
                                 TNotifyEvent::Of<&TacSystemMenu::RestoreClick>(this));
    ItemMove = NewSysMenuItem(TextOr(TextMove, move), L"miMove", TNotifyEvent::Of<&TacSystemMenu::MoveClick>(this));
    ItemSize = NewSysMenuItem(TextOr(TextSize, size), L"miSize", TNotifyEvent::Of<&TacSystemMenu::SizeClick>(this));
    ItemMinimize =
        NewSysMenuItem(TextOr(TextMinimize, minimize), L"miMinimize", TNotifyEvent::Of<&TacSystemMenu::MinClick>(this));
    ItemMaximize =
        NewSysMenuItem(TextOr(TextMaximize, maximize), L"miMaximize", TNotifyEvent::Of<&TacSystemMenu::MaxClick>(this));
    ItemClose =
        NewSysMenuItem(TextOr(TextClose, close), L"miClose", TNotifyEvent::Of<&TacSystemMenu::CloseClick>(this));
    // Shown on the Close item as its shortcut text.
    ItemClose->SetShortCut(kAltF4);
    // Menu order: Restore, Move, Size, Minimize, Maximize, a separator, then Close.
    for (TMenuItem* item : {ItemRestore, ItemMove, ItemSize, ItemMinimize, ItemMaximize}) Items()->Add(item);
    auto* separator = new TMenuItem(this);  // the menu owns its items
    separator->SetCaption(L"-");
    Items()->Add(separator);
    Items()->Add(ItemClose);
}

TMenuItem* TacSystemMenu::NewSysMenuItem(const std::wstring& Caption, const wchar_t* Name, TNotifyEvent Click) {
    auto* item = new TMenuItem(this);  // the menu owns its items
    item->SetName(Name);
    item->SetCaption(Caption);
    item->OnClick = Click;
    return item;
}

// Only Close asks the dialog hook; without an owner it is hidden.
bool TacSystemMenu::VisibleClose() { return FOwner && FOwner->VisibleClose(); }
bool TacSystemMenu::VisibleMax() { return false; }
bool TacSystemMenu::VisibleMin() { return false; }
bool TacSystemMenu::EnabledMax() { return false; }
bool TacSystemMenu::EnabledMin() { return false; }
bool TacSystemMenu::EnabledRestore() { return false; }

// The Size item shows for every border style but dialog, none and tool window, and never without
// an owner.
bool TacSystemMenu::VisibleSize() {
    if (!FOwner) return false;
    const TacBorderStyle style = FOwner->BorderStyle;
    return style != acbsDialog && style != acbsNone && style != acbsToolWindow;
}

// Disabled only while the dialog window is maximized; with no owner or no window it stays enabled.
bool TacSystemMenu::EnabledMove() { return !(FOwner && FOwner->CtrlHandle && IsZoomed(FOwner->CtrlHandle)); }

// Disabled for a single border or while the window is minimized, and always without an owner.
bool TacSystemMenu::EnabledSize() {
    if (!FOwner) return false;
    return FOwner->BorderStyle != acbsSingle && !(FOwner->CtrlHandle && IsIconic(FOwner->CtrlHandle));
}

// Without an owner the items keep whatever states they had. Move is always visible and Close
// always enabled; the rest follow the dialog hook's rules.
void TacSystemMenu::UpdateItems() {
    if (!FOwner) return;
    ItemRestore->SetVisible(FOwner->VisibleRestore());
    ItemRestore->SetEnabled(FOwner->EnabledRestore());
    ItemMove->SetVisible(true);
    ItemMove->SetEnabled(EnabledMove());
    ItemSize->SetVisible(VisibleSize());
    ItemSize->SetEnabled(EnabledSize());
    ItemMinimize->SetVisible(FOwner->VisibleMin());
    ItemMinimize->SetEnabled(FOwner->EnabledMin());
    ItemMaximize->SetVisible(FOwner->VisibleMax());
    ItemMaximize->SetEnabled(FOwner->EnabledMax());
    ItemClose->SetVisible(FOwner->VisibleClose());
    ItemClose->SetEnabled(true);
}

// SendMessageW waits until the dialog has handled the command, so a caller can read the window's
// new state right after; with no owner or window nothing is sent.
void TacSystemMenu::SendCommand(WPARAM Command) {
    if (FOwner && FOwner->CtrlHandle) SendMessageW(FOwner->CtrlHandle, WM_SYSCOMMAND, Command, 0);
}

void TacSystemMenu::RestoreClick(TObject*) {
    // Refreshed after the restore, since EnabledMove reads IsZoomed and the Restore and Maximize
    // rules change with the window state.
    SendCommand(SC_RESTORE);
    UpdateItems();
}

void TacSystemMenu::MoveClick(TObject*) { SendCommand(SC_MOVE); }

void TacSystemMenu::SizeClick(TObject*) { SendCommand(SC_SIZE); }

void TacSystemMenu::MinClick(TObject*) { SendCommand(SC_MINIMIZE); }

void TacSystemMenu::MaxClick(TObject*) {
    // Same refresh after maximizing, so Move turns disabled while the window is zoomed.
    SendCommand(SC_MAXIMIZE);
    UpdateItems();
}

void TacSystemMenu::CloseClick(TObject*) { SendCommand(SC_CLOSE); }
