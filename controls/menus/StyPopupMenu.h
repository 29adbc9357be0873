// The styled popup menu: a popup menu whose items the engine measures and
// paints in the look of a linked styler, or of a private one.
#pragma once

#include <string>

#include "controls/menus/StyStyledMenu.h"

// Installs the engine's handlers on one item, or on every item of the menu
// (descending) when item is null. An item already painted by that handler
// is left alone; with keepOwnHandlers an item's own handlers stay.
void HookMenuItems(TMenu* menu, TMenuItem* item, bool recursive, bool keepOwnHandlers,
                   const TAdvancedMenuDrawItemEvent& paint, const TMenuMeasureItemEvent& measure);

class TStyPopupMenu : public TStyledMenu<TPopupMenu> {
public:
    explicit TStyPopupMenu(TComponent* owner);
    ~TStyPopupMenu() override;

    // The private styler, null while a linked one is used.
    TCustomStyMenuStyler* InternalMenuStyler() const { return internalMenuStyler_; }
    TCustomImageList* DisabledImages() const { return disabledImages_; }
    void SetDisabledImages(TCustomImageList* value);
    bool IntlKeybShortCuts() const { return intlKeybShortCuts_; }
    bool ShowNotes() const { return showNotes_; }
    bool MenuUpdating() const { return menuUpdating_; }
    bool DirectUpdate() const { return directUpdate_; }
    void SetDirectUpdate(bool value) { directUpdate_ = value; }
    // "2.5.3.4"; writes are ignored, so a stored value never changes it.
    std::wstring Version() const;
    void SetVersion(const std::wstring&) {}
    virtual unsigned PackedVersion() const { return 0x02050304; }

    // Opens the menu with X corrected for the 17 pixels the framing cuts
    // from the right of every menu window.
    void Popup(int x, int y) override;
    virtual void Popup(POINT p);
    void PopupAtCursor();

    void BeginUpdate();
    void EndUpdate();

    // OwnerDraw, IntlKeybShortCuts, ShowNotes and Version.
    static const TPropTable ClassProps;
    const TPropTable* PropTable() const override { return &ClassProps; }

    // The engine's measuring and painting handlers.
    void ExpandItemWidth(TObject* sender, TCanvas* canvas, int& width, int& height);
    void AdvancedDrawItem(TObject* sender, TCanvas* canvas, RECT rect, TOwnerDrawState state);

protected:
    void Loaded() override;
    void Notification(TComponent* component, TOperation operation) override;
    void MenuChanged(TObject* sender, TMenuItem* source, bool rebuild) override;
    // Hands the menu to the platform at (x, y). The owner window is made the
    // foreground window first and gets a WM_NULL afterwards: a menu opened
    // from a notification-area icon otherwise stays open when the user
    // clicks elsewhere, and the next click on the icon is lost.
    virtual void TrackAt(int x, int y);

private:
    void HookItems(TMenuItem* source);

    bool menuUpdating_ = false;
    int updateRef_ = 0;
    bool directUpdate_ = false;
    TCustomImageList* disabledImages_ = nullptr;
};
