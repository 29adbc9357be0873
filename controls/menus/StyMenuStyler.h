// The menu styler component, the interface through which stylers, painters
// and window code reach a styled menu, and the item tests they share.
#pragma once

#include <memory>

#include "controls/menus/StyGDIP.h"
#include "controls/menus/StyMenuAppearance.h"
#include "toolkit/core/Component.h"
#include "toolkit/windows/Menus.h"

class TCustomStyMenuStyler;

// What a styled menu offers the engine. Implemented by the styled popup
// menu and the styled main menu; no one else.
class IStyledMenu {
public:
    // Rebuilds the native items so that they are measured again.
    virtual void UpdateItems() = 0;
    virtual TMenu* GetMenu() = 0;
    // The linked styler, or null.
    virtual TCustomStyMenuStyler* GetMenuStyler() = 0;
    // The linked styler, else the private one: the styler every painter uses.
    virtual TCustomStyMenuStyler* GetCurrentMenuStyler() = 0;
    virtual void SetMenuStyler(TCustomStyMenuStyler* value) = 0;
    virtual BYTE GetOpacity() = 0;
    virtual void SetOpacity(BYTE value) = 0;
    virtual bool GetShowNotes() = 0;
    virtual void SetShowNotes(bool value) = 0;
    virtual bool GetIntlKeybShortCuts() = 0;
    virtual void SetIntlKeybShortCuts(bool value) = 0;

protected:
    ~IStyledMenu() = default;
};

// The interface of a styled popup or main menu; null for any other menu.
IStyledMenu* MenuIntfOf(TMenu* menu);
// The interface of the item's menu.
IStyledMenu* ItemMenuIntf(TMenuItem* item);
// With either flag the native items are rebuilt; a styled main menu also
// hooks its MDI client for the window list.
void RefreshMenu(IStyledMenu* menu, bool rebuild, bool remeasure);

class TCustomStyMenuStyler : public TComponent {
public:
    explicit TCustomStyMenuStyler(TComponent* owner);
    ~TCustomStyMenuStyler() override;

    TMenu* Menu() const { return menu_; }
    void SetMenu(TMenu* value);
    TAntiAlias AntiAlias() const { return antiAlias_; }
    void SetAntiAlias(TAntiAlias v);
    TBackground* Background() const { return background_.get(); }
    void SetBackground(TBackground* v);
    TIconBar* IconBar() const { return iconBar_.get(); }
    void SetIconBar(TIconBar* v);
    TSelectedItem* SelectedItem() const { return selectedItem_.get(); }
    void SetSelectedItem(TSelectedItem* v);
    TRootItem* RootItem() const { return rootItem_.get(); }
    void SetRootItem(TRootItem* v);
    TMenuGlyphs* Glyphs() const { return glyphs_.get(); }
    void SetGlyphs(TMenuGlyphs* v);
    TSideBar* SideBar() const { return sideBar_.get(); }
    void SetSideBar(TSideBar* v);
    TSeparator* Separator() const { return separator_.get(); }
    void SetSeparator(TSeparator* v);
    TFont* Font() const { return font_.get(); }
    void SetFont(TFont* v);
    TFont* NotesFont() const { return notesFont_.get(); }
    void SetNotesFont(TFont* v);
    bool UseSystemFont() const { return useSystemFont_; }
    void SetUseSystemFont(bool v);
    TColor MenuBorderColor() const { return menuBorderColor_; }
    void SetMenuBorderColor(TColor v) { menuBorderColor_ = v; }
    TButtonAppearance* ButtonAppearance() const { return buttonAppearance_.get(); }
    void SetButtonAppearance(TButtonAppearance* v) { buttonAppearance_->Assign(v); }
    // Cache of the menu background picture.
    TBitmap* BackgroundBitmap() const { return backgroundBitmap_.get(); }

    // Accepts a TStyMenuStyler only.
    void Assign(const TPersistent* source) override;

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    bool useSystemFont_ = true;
    std::unique_ptr<TSeparator> separator_;
    std::unique_ptr<TBackground> background_;
    std::unique_ptr<TFont> font_;
    std::unique_ptr<TIconBar> iconBar_;
    std::unique_ptr<TMenuGlyphs> glyphs_;
    std::unique_ptr<TRootItem> rootItem_;
    std::unique_ptr<TSelectedItem> selectedItem_;
    std::unique_ptr<TSideBar> sideBar_;
    TColor menuBorderColor_ = 0x007C7C94;
    bool menuBarUpdating_ = false;
    TMenu* menu_ = nullptr;
    std::unique_ptr<TBitmap> backgroundBitmap_;
    std::unique_ptr<TFont> notesFont_;
    TAntiAlias antiAlias_ = aaNone;
    std::unique_ptr<TButtonAppearance> buttonAppearance_;
};

class TStyMenuStyler : public TCustomStyMenuStyler {
public:
    using TCustomStyMenuStyler::TCustomStyMenuStyler;
    // AntiAlias, the appearance objects, the fonts, UseSystemFont,
    // MenuBorderColor and ButtonAppearance.
    static const TPropTable ClassProps;
    const TPropTable* PropTable() const override { return &ClassProps; }
};

// Item tests shared by the painting and framing code.
bool IsMenuBarItem(TMenuItem* item);
bool IsPlainMenuTopItem(TMenuItem* item);
TMenuItem* FirstVisibleItem(TMenuItem* item);
bool IsFirstVisibleItem(TMenuItem* item);
int VisibleIndexOf(TMenuItem* item);
bool HasBreakBefore(TMenuItem* item);
