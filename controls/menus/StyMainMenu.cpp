// The styled main menu, its MDI child icon and its MDI window list.
#include "controls/menus/StyMainMenu.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "controls/menus/StyMenuEngine.h"
#include "controls/menus/StyPopupMenu.h"
#include "toolkit/core/Subclass.h"
#include "toolkit/core/UpdateScope.h"
#include "toolkit/graphics/GdiScopes.h"
#include "toolkit/windows/Forms.h"

// The menu is owner-drawn so every item is painted through the styled drawing handlers hooked by
// HookItems.
TStyMainMenu::TStyMainMenu(TComponent* owner) : TStyledMenu(owner, false) {
    SetOwnerDraw(true);
    MakeInternalStyler();
}

namespace {
// The property that holds the styled main menu subclassing an MDI client.
const wchar_t kMDIClientSubclass[] = L"VxStyMDIClient";
}  // namespace

TStyMainMenu::~TStyMainMenu() {
    // The MDI client subclass is detached first, before the stylers it draws with are released.
    UnhookClient();
    ReleaseStylers();
}

void TStyMainMenu::Notification(TComponent* component, TOperation operation) {
    TMainMenu::Notification(component, operation);
    // Removals are ignored while this menu is itself being destroyed, and only removals are passed
    // on to StylerRemoved.
    if (HasState(csDestroying) || operation != opRemove) return;
    StylerRemoved(component);
}

void TStyMainMenu::HookItems(TMenuItem* source) {
    // Hooks the items of source, or all items when source is null, to this menu's draw and measure
    // handlers.
    HookMenuItems(this, source, true, true, TAdvancedMenuDrawItemEvent::Of<&TStyMainMenu::AdvancedDrawItem>(this),
                  TMenuMeasureItemEvent::Of<&TStyMainMenu::ExpandItemWidth>(this));
}

void TStyMainMenu::MenuChanged(TObject* sender, TMenuItem* source, bool rebuild) {
    if (!HasState(csDestroying) && currentMenuStyler_) {
        // Inside an update batch the menu is only refreshed instead of re-hooked on each change;
        // EndUpdate re-hooks everything once at the end.
        if (updating_)
            RefreshMenu(this, false, false);
        else
            HookItems(source);
    }
    // The base handler always runs, whether or not a styler is active.
    TMainMenu::MenuChanged(sender, source, rebuild);
}

void TStyMainMenu::BeginUpdate() {
    // updating_ stays set until the outermost EndUpdate, while updateCount_ tracks nesting depth.
    updating_ = true;
    ++updateCount_;
}

void TStyMainMenu::EndUpdate() {
    // The count never goes below zero, so an unmatched EndUpdate still triggers the final re-hook
    // and redraw.
    if (updateCount_ > 0) --updateCount_;
    if (updateCount_ == 0) {
        // Passing null re-hooks every item, covering all changes made during the batch.
        HookItems(nullptr);
        if (WindowHandle()) DrawMenuBar(WindowHandle());
        updating_ = false;
    }
}

void TStyMainMenu::ExpandItemWidth(TObject* sender, TCanvas* canvas, int& width, int& height) {
    auto* item = dynamic_cast<TMenuItem*>(sender);
    if (item) MeasureMenuItem(item, canvas, width, height, SideBarShownFor(item));
}

void TStyMainMenu::AdvancedDrawItem(TObject* sender, TCanvas* canvas, RECT rect, TOwnerDrawState state) {
    auto* item = dynamic_cast<TMenuItem*>(sender);
    // Items are not painted while an update batch is open.
    if (!item || updateCount_ > 0) return;
    // Drop-down items lose 17 pixels on the right before painting; menu bar items keep their full
    // width.
    if (!IsMenuBarItem(item)) rect.right -= 17;
    DrawMDIChildIcon(this, item, rect);
    PaintMenuItem(item, canvas, rect, SideBarShownFor(item), state);
}

// ---- MDI ----------------------------------------------------------------------------

HWND MDIClientOf(IStyledMenu* menu) {
    if (!menu) return nullptr;
    auto* main = dynamic_cast<TMainMenu*>(menu->GetMenu());
    if (!main || main->HasState(csDestroying)) return nullptr;
    auto* form = dynamic_cast<TCustomForm*>(main->Owner());
    if (!form) return nullptr;
    // For an MDI child form the MDI client is the parent window of the child's handle; no handle
    // means no client.
    if (form->FormStyle() == fsMDIChild) return form->HandleAllocated() ? GetParent(form->Handle()) : nullptr;
    if (form->FormStyle() == fsMDIForm) return form->ClientHandle();
    return nullptr;
}

TCustomForm* FormOfHandle(HWND wnd) {
    // Linear scan of all screen forms; forms without an allocated handle never match.
    for (int i = 0; i < ScreenForms().FormCount(); ++i) {
        TCustomForm* form = ScreenForms().Forms(i);
        if (form->HandleAllocated() && form->Handle() == wnd) return form;
    }
    return nullptr;
}

void HookMDIClient(IStyledMenu* menu) {
    auto* styled = dynamic_cast<TStyMainMenu*>(menu->GetMenu());
    if (!styled) return;
    HWND client = MDIClientOf(menu);
    // A client that already carries the subclass property is not hooked a second time.
    if (client && !MDIClientHooked(client)) styled->HookClient(client);
}

bool MDIClientHooked(HWND wnd) { return IsSubclassed(wnd, kMDIClientSubclass); }

void WindowListClick(TObject* sender) {
    auto* item = dynamic_cast<TMenuItem*>(sender);
    // Tag holds the child window handle stored by RefreshWindowList; a zero tag marks an item that
    // is not a window-list entry.
    if (!item || item->Tag() == 0) return;
    HWND client = MDIClientOf(MenuIntfOf(item->GetParentMenu()));
    // WM_MDIACTIVATE returns zero when processed, so the item is checked only after the client
    // accepts the activation.
    if (SendMessageW(client, WM_MDIACTIVATE, static_cast<WPARAM>(item->Tag()), 0) == 0) item->SetChecked(true);
}

namespace {

LRESULT RefreshWindowList(HWND client) {
    TCustomForm* form = FormOfHandle(GetParent(client));
    // Returning 0 tells the caller that no replacement menu was produced.
    if (!form || form->FormStyle() != fsMDIForm || !form->Menu() || !form->WindowMenu()) return 0;
    auto* menu = dynamic_cast<TStyMainMenu*>(form->Menu());
    if (!menu) return 0;
    TMenuItem* windowMenu = form->WindowMenu();
    {
        // The update scope batches every item added or removed below, so the menu is re-hooked and
        // redrawn once when the scope ends.
        TUpdateScope<TStyMainMenu> update(*menu);
        TMenuItem* marker = menu->FindItem(kWindowListMarker, fkShortCut);
        // The separator found by its shortcut marks the start of the window list; if it is missing
        // or is not a separator, a new one is appended to the Window menu.
        if (!marker || marker->Caption() != L"-") {
            marker = new TMenuItem(menu);
            marker->SetCaption(L"-");
            marker->SetShortCut(kWindowListMarker);
            marker->SetAutoLineReduction(maAutomatic);
            // The separator's visibility is decided only when it is created, from whether any MDI
            // children exist at that moment.
            marker->SetVisible(form->MDIChildCount() > 0);
            windowMenu->Add(marker);
        } else {
            // Every item after the separator is freed from the end backwards, e.g. separator at
            // index 3 with 6 items frees indexes 5 and 4, leaving 4 items.
            const int at = windowMenu->IndexOf(marker);
            while (at >= 0 && windowMenu->Count() > at + 1) windowMenu->Items(windowMenu->Count() - 1)->Free();
        }
        std::vector<std::pair<std::wstring, HWND>> children;
        for (int i = 0; i < form->MDIChildCount(); ++i) {
            TCustomForm* child = form->MDIChildren(i);
            if (child && !child->HasState(csDestroying)) children.emplace_back(child->Caption(), child->Handle());
        }
        // Case-insensitive order by caption; the stable sort keeps children with equal captions in
        // their MDI order.
        std::stable_sort(children.begin(), children.end(),
                         [](const auto& a, const auto& b) { return lstrcmpiW(a.first.c_str(), b.first.c_str()) < 0; });
        TCustomForm* active = form->ActiveMDIChild();
        HWND activeHandle = active && active->HandleAllocated() ? active->Handle() : nullptr;
        for (size_t i = 0; i < children.size(); ++i) {
            auto* entry = new TMenuItem(menu);
            // Entries are numbered from 1 in sorted order, e.g. "1 Report".
            entry->SetCaption(std::to_wstring(i + 1) + L" " + children[i].first);
            entry->SetTag(reinterpret_cast<intptr_t>(children[i].second));
            entry->OnClick = TNotifyEvent::Fn<&WindowListClick>();
            entry->SetRadioItem(true);
            entry->SetGroupIndex(kWindowListGroup);
            windowMenu->Add(entry);
            // Only the entry whose handle matches the active child's handle is checked, and the
            // shared group index keeps the entries a radio group.
            entry->SetChecked(children[i].second == activeHandle);
        }
    }
    // The menu handle becomes the WM_MDIREFRESHMENU result.
    return reinterpret_cast<LRESULT>(menu->Handle());
}

}  // namespace

void TStyMainMenu::HookClient(HWND client) {
    UnhookClient();
    // Called when the subclass is removed, so hookedClient_ does not keep pointing at a client
    // this menu no longer hooks.
    auto forget = [](void* menu) { static_cast<TStyMainMenu*>(menu)->hookedClient_ = nullptr; };
    auto body = [](HWND wnd, TMessage& msg) {
        // Only WM_MDIREFRESHMENU is handled here; every other message goes to the previous window
        // procedure.
        if (msg.Msg == WM_MDIREFRESHMENU)
            msg.Result = RefreshWindowList(wnd);
        else
            CallPrevious(wnd, msg);
    };
    // hookedClient_ is set only when attaching succeeded.
    if (AttachSubclass(client, kMDIClientSubclass, this, body, forget)) hookedClient_ = client;
}

void TStyMainMenu::UnhookClient() {
    // The field is cleared first so the forget callback and later calls see no hooked client.
    HWND client = std::exchange(hookedClient_, nullptr);
    // The subclass is detached only if it still belongs to this menu, leaving a hook installed by
    // another menu in place.
    if (client && SubclassObject<TStyMainMenu>(client, kMDIClientSubclass) == this)
        DetachSubclass(client, kMDIClientSubclass);
}

void DrawMDIChildIcon(TMainMenu* menu, TMenuItem* item, const RECT& r) {
    // Only the first menu bar item is considered, and only when there are more than 4 pixels to
    // its left to draw in.
    if (!IsMenuBarItem(item) || item->MenuIndex() > 0 || r.left <= 4) return;
    auto* form = dynamic_cast<TCustomForm*>(menu->Owner());
    if (!form || form->FormStyle() != fsMDIForm || !form->HandleAllocated()) return;
    TCustomForm* child = form->ActiveMDIChild();
    if (!child || !child->HandleAllocated() || !IsWindow(child->Handle())) return;
    HWND childWnd = child->Handle();
    // The class small icon is tried first, then ICON_SMALL, ICON_SMALL2 and ICON_BIG from the
    // window, stopping at the first non-null handle.
    auto icon = reinterpret_cast<HICON>(GetClassLongPtrW(childWnd, GCLP_HICONSM));
    for (WPARAM kind : {WPARAM(ICON_SMALL), WPARAM(ICON_SMALL2), WPARAM(ICON_BIG)})
        if (!icon) icon = reinterpret_cast<HICON>(SendMessageW(childWnd, WM_GETICON, kind, 0));
    if (!icon) return;
    const int cx = StyMenuSystemMetric(SM_CXSMICON), cy = StyMenuSystemMetric(SM_CYSMICON);
    // The icon is copied at the system small-icon size; the copy is owned by UniqueIcon and
    // destroyed on return.
    const UniqueIcon copy(static_cast<HICON>(CopyImage(icon, IMAGE_ICON, cx, cy, 0)));
    if (!copy) return;
    // The area from x=4 up to the item's left edge is repainted with the menu bar background
    // before the icon is drawn.
    const RECT iconRect{4, r.top, r.left, r.bottom};
    if (r.left < cx) return;
    WindowFrameCanvas target(form->Handle());
    if (!target.valid()) return;
    IStyledMenu* intf = MenuIntfOf(menu);
    if (intf && intf->GetCurrentMenuStyler()) {
        TRootItem* root = intf->GetCurrentMenuStyler()->RootItem();
        // With a horizontal root gradient both ends use Color, so this slice is flat; otherwise it
        // runs vertically from Color to ColorTo.
        const TColor to = root->GradientDirection() == StyMenuUtil::gdHorizontal ? root->Color() : root->ColorTo();
        DrawGradientSlice(nullptr, target.get(), iconRect, iconRect, root->Color(), to, StyMenuUtil::gdVertical);
    }
    // The icon is drawn 16 by 16 just left of the item, 16 pixels left of r.left and 2 pixels
    // below r.top.
    DrawIconEx(target.dc(), r.left - 16, r.top + 2, copy.get(), 16, 16, 0, nullptr, DI_NORMAL);
}
