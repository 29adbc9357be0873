// Menus: items kept as a tree of components, mirrored into native menus.
//
// Every item carries a command id, and native menu items carry the item
// pointer as their item data, so WM_COMMAND, WM_MEASUREITEM and
// WM_DRAWITEM can be routed back to the item. Owner-drawn items are
// measured by the toolkit first (see TMenuItem::MeasureItem) and then
// offered to the item's measuring handler.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "toolkit/core/Component.h"
#include "toolkit/core/Events.h"
#include "toolkit/core/Messages.h"
#include "toolkit/graphics/Bitmap.h"
#include "toolkit/graphics/Canvas.h"
#include "toolkit/graphics/GdiScopes.h"
#include "toolkit/graphics/ImageList.h"
#include "toolkit/windows/ControlTypes.h"
#include "toolkit/windows/MenuTypes.h"

class TMenu;
class TCustomImageList;
class TCanvas;
class TBitmap;

using TMenuMeasureItemEvent = TEvent<TObject*, TCanvas*, int&, int&>;
using TMenuDrawItemEvent = TEvent<TObject*, TCanvas*, RECT, bool>;
using TAdvancedMenuDrawItemEvent = TEvent<TObject*, TCanvas*, RECT, TOwnerDrawState>;

enum TMenuAutoFlag { maAutomatic, maManual, maParent };
enum TFindItemKind { fkCommand, fkHandle, fkShortCut };
enum TPopupAlignment { paLeft, paRight, paCenter };
// How a popup menu unfolds: the directions ask the system for that slide,
// maNone switches its animation off.
enum TMenuAnimations { maLeftToRight, maRightToLeft, maTopToBottom, maBottomToTop, maNone };
using TMenuAnimation = TSmallSet<TMenuAnimations>;

class TMenuItem : public TComponent {
public:
    explicit TMenuItem(TComponent* owner);
    ~TMenuItem() override;

    const std::wstring& Caption() const { return caption_; }
    void SetCaption(const std::wstring& v);
    bool Checked() const { return checked_; }
    void SetChecked(bool v);
    bool RadioItem() const { return radioItem_; }
    void SetRadioItem(bool v);
    int GroupIndex() const { return groupIndex_; }
    void SetGroupIndex(int v);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool v);
    bool Visible() const { return visible_; }
    void SetVisible(bool v);
    bool Default() const { return default_; }
    void SetDefault(bool v);
    // Column break (MFT_MENUBREAK).
    bool Break() const { return break_; }
    void SetBreak(bool v);
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int v);
    TBitmap* Bitmap();
    void SetBitmap(TBitmap* v);
    TShortCut ShortCut() const { return shortCut_; }
    void SetShortCut(TShortCut v);
    const std::wstring& Hint() const { return hint_; }
    void SetHint(const std::wstring& v) { hint_ = v; }
    // Actions are not supported; always null.
    TObject* Action() const { return nullptr; }
    TMenuAutoFlag AutoHotkeys() const { return autoHotkeys_; }
    void SetAutoHotkeys(TMenuAutoFlag v) { autoHotkeys_ = v; }
    TMenuAutoFlag AutoLineReduction() const { return autoLineReduction_; }
    void SetAutoLineReduction(TMenuAutoFlag v) { autoLineReduction_ = v; }
    TCustomImageList* SubMenuImages() const { return subMenuImages_; }
    void SetSubMenuImages(TCustomImageList* v);

    int Count() const { return static_cast<int>(items_.size()); }
    TMenuItem* Items(int i) const { return items_[i]; }
    void Add(TMenuItem* item);
    void Insert(int index, TMenuItem* item);
    // Takes the item out of the list without deleting it.
    void Delete(int index);
    void Remove(TMenuItem* item);
    // Deletes all sub-items.
    void Clear();
    int IndexOf(TMenuItem* item) const;
    TMenuItem* Find(const std::wstring& caption) const;
    TMenuItem* Parent() const { return parent_; }
    int MenuIndex() const;
    void SetMenuIndex(int v);
    UINT Command() const { return command_; }
    // The submenu of this item (created on demand, also for the root).
    HMENU Handle();
    bool IsLine() const { return caption_ == L"-"; }
    TMenu* GetParentMenu() const;
    bool HasParent() const { return parent_ != nullptr; }
    // The parent item, or the menu for a top-level item.
    TComponent* GetParentComponent() const;

    virtual void Click();
    // Sets width and height for an owner-drawn item: the toolkit's default,
    // then the measuring handler.
    virtual void MeasureItem(TCanvas* canvas, int& width, int& height);
    virtual void AdvancedDrawItem(TCanvas* canvas, RECT rect, TOwnerDrawState state, bool topLevel);
    // The size the toolkit gives an owner-drawn item before the handler runs:
    // height SM_CYMENU (half of it for a separator); width the caption in the
    // menu font plus 16, plus the shortcut text and 16 more when there is one.
    void DefaultItemSize(TCanvas* canvas, int& width, int& height);

    TNotifyEvent OnClick;
    TMenuMeasureItemEvent OnMeasureItem;
    TMenuDrawItemEvent OnDrawItem;
    TAdvancedMenuDrawItemEvent OnAdvancedDrawItem;

    // The item whose command is `command`, or null.
    static TMenuItem* FindByCommand(UINT command);

    // Rebuilds the native submenu of this item.
    void RebuildHandle();

protected:
    void Notification(TComponent* component, TOperation operation) override;
    // This item changed: the menu is told with this item as the source.
    virtual void MenuChanged(bool rebuild);
    // Items were added below this one, taken out or moved: the menu is told
    // with no source (the whole menu).
    void TreeChanged();
    friend class TMenu;
    friend class TMainMenu;

private:
    void AppendTo(HMENU menu, bool ownerDraw);
    void TurnSiblingsOff();
    void DestroyHandle();
    void DrawDefault(TCanvas* canvas, RECT rect, TOwnerDrawState state);

    std::wstring caption_;
    bool checked_ = false;
    bool radioItem_ = false;
    int groupIndex_ = 0;
    bool enabled_ = true;
    bool visible_ = true;
    bool default_ = false;
    bool break_ = false;
    int imageIndex_ = -1;
    std::unique_ptr<TBitmap> bitmap_;
    TShortCut shortCut_ = 0;
    std::wstring hint_;
    TMenuAutoFlag autoHotkeys_ = maParent;
    TMenuAutoFlag autoLineReduction_ = maParent;
    TCustomImageList* subMenuImages_ = nullptr;
    std::vector<TMenuItem*> items_;
    TMenuItem* parent_ = nullptr;
    TMenu* menu_ = nullptr;  // set on the root item
    UINT command_ = 0;
    UniqueMenu handle_;
};

class TMenu : public TComponent {
public:
    explicit TMenu(TComponent* owner);
    ~TMenu() override;

    TMenuItem* Items() const { return items_; }
    TCustomImageList* Images() const { return images_; }
    void SetImages(TCustomImageList* v);
    bool OwnerDraw() const { return ownerDraw_; }
    void SetOwnerDraw(bool v);
    virtual HMENU Handle();
    HWND WindowHandle() const { return windowHandle_; }
    void SetWindowHandle(HWND v);
    TBiDiMode BiDiMode() const { return biDiMode_; }
    void SetBiDiMode(TBiDiMode v) { biDiMode_ = v; }
    bool IsRightToLeft() const { return biDiMode_ != bdLeftToRight; }
    TMenuAutoFlag AutoHotkeys() const { return autoHotkeys_; }
    void SetAutoHotkeys(TMenuAutoFlag v) { autoHotkeys_ = v; }
    TMenuAutoFlag AutoLineReduction() const { return autoLineReduction_; }
    void SetAutoLineReduction(TMenuAutoFlag v) { autoLineReduction_ = v; }

    // Something in the item tree changed; Source is the item (null: the
    // whole menu), Rebuild asks for new native items.
    virtual void MenuChanged(TObject* sender, TMenuItem* source, bool rebuild);
    // Rebuilds the native items from the item tree (invisible items are
    // left out).
    void UpdateItems();
    // The item (at any depth) with that command, submenu handle or shortcut.
    TMenuItem* FindItem(UINT_PTR value, TFindItemKind kind) const;
    // Runs the click of the item with that command; false when none.
    bool DispatchCommand(UINT command);
    bool IsOwnerDraw() const { return ownerDraw_ || images_ != nullptr; }

    TNotifyEvent OnChange;

protected:
    void Notification(TComponent* component, TOperation operation) override;
    virtual void RebuildNativeMenu();

    TMenuItem* items_ = nullptr;
    TCustomImageList* images_ = nullptr;
    bool ownerDraw_ = false;
    HWND windowHandle_ = nullptr;
    TBiDiMode biDiMode_ = bdLeftToRight;
    TMenuAutoFlag autoHotkeys_ = maAutomatic;
    TMenuAutoFlag autoLineReduction_ = maAutomatic;
};

class TMainMenu : public TMenu {
public:
    explicit TMainMenu(TComponent* owner);
    ~TMainMenu() override;
    HMENU Handle() override;
    // Also sends CM_MENUCHANGED to the window that carries the menu bar.
    void MenuChanged(TObject* sender, TMenuItem* source, bool rebuild) override;

    // Merging (an MDI child's menu into the MDI main form's): the visible
    // top-level items of the merged menu join this bar by GroupIndex. Each
    // group the merged menu has replaces this menu's items of that group;
    // the merged items go in before this menu's first item of a higher
    // group. One menu is merged at a time; Unmerge takes it out again (only
    // when it is the one merged).
    void Merge(TMainMenu* menu);
    void Unmerge(TMainMenu* menu);
    TMainMenu* Merged() const { return merged_; }
    // The menu this one is merged into; null when none.
    TMainMenu* MergedInto() const { return mergedInto_; }
    // Merged into the MDI main form's menu while its MDI child form is
    // active, instead of shown by its own form.
    bool AutoMerge() const { return autoMerge_; }
    void SetAutoMerge(bool v) { autoMerge_ = v; }
    // The visible top-level items in bar order, the merged ones included.
    std::vector<TMenuItem*> BarItems() const;

protected:
    void RebuildNativeMenu() override;

private:
    UniqueMenu bar_;
    TMainMenu* merged_ = nullptr;
    TMainMenu* mergedInto_ = nullptr;
    bool autoMerge_ = false;
};

class TPopupMenu : public TMenu {
public:
    explicit TPopupMenu(TComponent* owner);
    ~TPopupMenu() override;

    // Shows the menu at screen point (x, y) and returns when it closed; the
    // chosen item's click runs from the message queue afterwards.
    virtual void Popup(int x, int y);
    TPopupAlignment Alignment() const { return alignment_; }
    void SetAlignment(TPopupAlignment v) { alignment_ = v; }
    bool AutoPopup() const { return autoPopup_; }
    void SetAutoPopup(bool v) { autoPopup_ = v; }
    TComponent* PopupComponent() const { return popupComponent_; }
    void SetPopupComponent(TComponent* v);
    TMenuAnimation MenuAnimation() const { return menuAnimation_; }
    void SetMenuAnimation(TMenuAnimation v) { menuAnimation_ = v; }
    // The TrackPopupMenuEx flags Popup passes: alignment, right button,
    // right-to-left layout and the animation.
    UINT PopupFlags() const;

    TNotifyEvent OnPopup;

protected:
    virtual void DoPopup(TObject* sender);
    void Notification(TComponent* component, TOperation operation) override;

private:
    TPopupAlignment alignment_ = paLeft;
    bool autoPopup_ = true;
    TComponent* popupComponent_ = nullptr;
    TMenuAnimation menuAnimation_;
};

// The hidden window that owns shown popup menus and routes their
// WM_COMMAND, WM_MEASUREITEM and WM_DRAWITEM to the items.
HWND PopupListWindow();

// Routing helpers for windows that carry menus (forms).
bool DispatchMenuCommand(UINT command);
bool DispatchMenuMeasureItem(MEASUREITEMSTRUCT* mis);
bool DispatchMenuDrawItem(DRAWITEMSTRUCT* dis);
// WM_DRAWITEM or WM_MEASUREITEM: whether it is about a menu item (ODT_MENU),
// and then whether the item took it (Result TRUE). The one routing of both
// messages for the windows that carry menus and for the popup list.
enum class TMenuOwnerDraw { NotAMenu, Handled, Unhandled };
TMenuOwnerDraw DispatchMenuOwnerDraw(TMessage& msg);
