// The skinned menus' data: the options of the manager's menu object and of
// the extra line down the left of popup menus, the cache of painted popup
// backgrounds, and the unit's state while a menu is measured and drawn. The
// handlers that measure and paint items, the background and region of the
// popup windows and the hooking of menu items come with the menu painting.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "toolkit/core/Events.h"
#include "toolkit/core/Persistent.h"
#include "toolkit/graphics/Bitmap.h"
#include "toolkit/graphics/Canvas.h"
#include "toolkit/graphics/GraphicsObjects.h"
#include "toolkit/windows/ControlTypes.h"
#include "toolkit/windows/MenuTypes.h"

class TComponent;
class TMenuItem;

enum TsMenuItemType { smCaption, smDivider, smNormal, smTopLine };

// Called after an item is painted, before it is copied to the menu.
using TsMenuManagerDrawItemEvent = TEvent<TObject*, TCanvas*, RECT, TOwnerDrawState, TsMenuItemType>;
// The manager's event that supplies a popup menu's extra line: its first
// item, then the section, caption, glyph and visibility it may change.
using TacGetExtraLineData = TEvent<TMenuItem*, std::wstring&, std::wstring&, TBitmap*&, bool&>;

// Rectangles cut out of a window's region.
using TAOR = std::vector<RECT>;

// The skin manager's menu object.
class TsSkinableMenus : public TPersistent {
public:
    explicit TsSkinableMenus(TComponent* AOwner);
    ~TsSkinableMenus() override;

    int Margin() const { return FMargin; }
    void SetMargin(int value) { FMargin = value; }
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment value) { FAlignment = value; }
    int BevelWidth() const { return FBevelWidth; }
    void SetBevelWidth(int value) { FBevelWidth = value; }
    int BorderWidth() const { return FBorderWidth; }
    void SetBorderWidth(int value) { FBorderWidth = value; }
    TFont* CaptionFont() const { return FCaptionFont.get(); }
    void SetCaptionFont(const TFont* value) { FCaptionFont->Assign(value); }
    int Spacing() const { return FSpacing; }
    void SetSpacing(int value) { FSpacing = value; }
    bool Active() const { return FActive; }

    static const TPropTable ClassProps;
    const TPropTable* PropTable() const override { return &ClassProps; }
    TPersistent* GetOwner() const override;

    // Margin around glyphs and text.
    int FMargin = 2;
    TAlignment FAlignment = taLeftJustify;
    // Stored only.
    int FBevelWidth = 0;
    // Width of the popup window's border strips.
    int FBorderWidth = 3;
    // Font of caption items.
    std::unique_ptr<TFont> FCaptionFont;
    // Border width of the skin's "MAINMENU" border image; -1 until measured
    // after a skin change.
    int FSkinBorderWidth = -1;
    // Gap between the glyph column and the text.
    int FSpacing = 8;
    TsMenuManagerDrawItemEvent FOnDrawItem;
    // The popup window's region cuts (the border image's transparent corners).
    TAOR ArOR;
    // The skin's handlers are installed.
    bool FActive = false;
    // The skin manager that owns this object.
    TComponent* FOwner = nullptr;
    bool Pressed = false;
    // Re-entry guard of the popup window's region.
    bool BorderDrawing = false;
};

// The options of the extra line down the left side of popup menus.
class TacMenuSupport : public TPersistent {
public:
    TacMenuSupport();
    ~TacMenuSupport() override;

    const std::wstring& IcoLineSkin() const { return FIcoLineSkin; }
    void SetIcoLineSkin(const std::wstring& value) { FIcoLineSkin = value; }
    bool UseExtraLine() const { return FUseExtraLine; }
    void SetUseExtraLine(bool value) { FUseExtraLine = value; }
    int ExtraLineWidth() const { return FExtraLineWidth; }
    void SetExtraLineWidth(int value) { FExtraLineWidth = value; }
    TFont* ExtraLineFont() const { return FExtraLineFont.get(); }
    // Copies the value.
    void SetExtraLineFont(const TFont* value) { FExtraLineFont->Assign(value); }

    static const TPropTable ClassProps;
    const TPropTable* PropTable() const override { return &ClassProps; }

    // Section of the glyph column ("ICOLINE" when empty after loading).
    std::wstring FIcoLineSkin;
    bool FUseExtraLine = false;
    int FExtraLineWidth = 32;
    std::unique_ptr<TFont> FExtraLineFont;
};

// One painted popup menu background.
struct TacMenuInfo {
    // The menu's first item, which identifies the menu.
    TMenuItem* FirstItem = nullptr;
    // The whole menu's background, owned by the cache.
    std::unique_ptr<TBitmap> Bmp;
    // The menu window, 0 when unknown.
    HWND Wnd = nullptr;
    bool HaveExtraLine = false;
};

// One entry per menu measured with a size; dropped only all at once.
extern std::vector<TacMenuInfo> MenuInfoCache;
// Frees every cached background and empties the cache.
void ClearMenuInfos();

// The extra line of the menu being prepared, and the guard set while the
// manager's event that supplies it runs.
extern std::wstring ExtraLineSection;
extern std::wstring ExtraLineCaption;
extern std::unique_ptr<TBitmap> ExtraLineGlyph;
extern bool ExtraLineEventRunning;
// The glyph column of the last prepared menu: the glyph width, and Margin +
// glyph width + Spacing.
extern int MenuGlyphWidth;
extern int IconLineWidth;
// The type of the item being drawn.
extern TsMenuItemType CurrentMenuItemType;
// Set when a popup item is measured; the menu-window hook paints from the
// cache only while it is set.
extern bool SkinnedMenuShowing;

// The unit's start-up and shut-down (counted: the work runs once).
void InitializeSSkinMenus();
void FinalizeSSkinMenus();
