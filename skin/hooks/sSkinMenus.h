// The skinned menus: the manager's menu object that hands its own measure
// and draw handlers to the items of main and popup menus, paints each popup
// menu's background once into a cached bitmap and shapes the popup window
// with a region cut from the border image's transparent corners; the options
// of the extra line down the left of popup menus; the cache of painted popup
// backgrounds, and the unit's state while a menu is measured and drawn.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "skin/data/sSkinManager.h"
#include "toolkit/core/Events.h"
#include "toolkit/core/Persistent.h"
#include "toolkit/graphics/Bitmap.h"
#include "toolkit/graphics/Canvas.h"
#include "toolkit/graphics/GraphicsObjects.h"
#include "toolkit/windows/ControlTypes.h"
#include "toolkit/windows/MenuTypes.h"

class TComponent;
class TMainMenu;
class TMenuItem;
class TPopupMenu;
class TsSkinManager;
class TsSkinProvider;
struct TacMenuInfo;

enum TsMenuItemType { smCaption, smDivider, smNormal, smTopLine };

// Called after an item is painted, before it is copied to the menu.
using TsMenuManagerDrawItemEvent = TEvent<TObject*, TCanvas*, RECT, TOwnerDrawState, TsMenuItemType>;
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

    // On a change stores the value and runs InitItems.
    void SetActive(bool Value);
    // SetActive with the manager's skin state.
    void UpdateMenus();
    // Hooks (or unhooks) every menu the application's components own, at any
    // depth.
    void InitItems(bool A);
    // The popup handlers for every sub-item at any depth (not for top items
    // of a main menu); without Active only the skin's own handlers go.
    void HookItem(TMenuItem* MenuItem, bool Active);
    // The menu owner-drawn and without animation, then its items as HookItem.
    void HookPopupMenu(TPopupMenu* Menu, bool Active);
    void InitItem(TMenuItem* Item, bool A);
    // The line handlers on the top items of a main menu.
    void InitMenuLine(TMainMenu* Menu, bool A);

    // The handlers bound to the items (a descendant's drawing runs).
    void sMeasureItem(TObject* Sender, TCanvas* ACanvas, int& Width, int& Height);
    virtual void sAdvancedDrawItem(TObject* Sender, TCanvas* ACanvas, RECT ARect, TOwnerDrawState State);
    void sMeasureLineItem(TObject* Sender, TCanvas* ACanvas, int& Width, int& Height);
    virtual void sAdvancedDrawLineItem(TObject* Sender, TCanvas* ACanvas, RECT ARect, TOwnerDrawState State);

    // Paints the background of the menu whose first item is Item and adds it
    // to MenuInfoCache.
    void PrepareMenuBG(TMenuItem* Item, int Width, int Height, HWND Wnd);
    // The cache entry of Item's menu (prepared first when missing and aWidth
    // is not 0), or with no Item the entry of window aWnd; null when none.
    TacMenuInfo* GetMenuInfo(TMenuItem* Item, int aWidth, int aHeight, HWND aWnd = nullptr);
    // Gives the popup window its region: the background's rectangle less ArOR.
    void DrawWndBorder(HWND Wnd, TBitmap* MenuBmp);
    // The border width of the skin's "MAINMENU" border image, measured once
    // per skin.
    int SkinBorderWidth();
    // The extra line's width when the menu shows one, else 0.
    int ExtraWidth(const TacMenuInfo* mi) const;
    // The item is a top item of a main menu.
    static bool IsTopLine(TMenuItem* Item);
    // The item's menu is a popup menu.
    static bool IsPopupItem(TMenuItem* Item);
    static bool LastItem(TMenuItem*) { return false; }
    static bool IsOpened(TMenuItem*) { return false; }
    // The owning manager.
    TsSkinManager* Manager() const;
    // The owner is being designed.
    bool Designing() const;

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
// Entries are found by pointer; a pointer is good until the next entry is
// added.
extern std::vector<TacMenuInfo> MenuInfoCache;
// Frees every cached background and empties the cache.
void ClearMenuInfos();

// The extra line of the menu being prepared, and the guard set while the
// manager's event that supplies it runs.
extern std::wstring ExtraLineSection;
extern std::wstring ExtraLineCaption;
extern std::unique_ptr<TBitmap> ExtraLineGlyph;
extern bool ExtraLineEventRunning;
// The extra line of the menu being prepared is shown.
extern bool ExtraLineVisible;
// The glyph column of the last prepared menu: the glyph width, and Margin +
// glyph width + Spacing.
extern int MenuGlyphWidth;
extern int IconLineWidth;
// The type of the item being drawn.
extern TsMenuItemType CurrentMenuItemType;
// Set when a popup item is measured; the menu-window hook paints from the
// cache only while it is set.
extern bool SkinnedMenuShowing;

// The MDI main form's maximized active child shows a system-menu icon in
// the menu line.
bool MDIChildIconShown();

// Answers the manager's questions to its menus (the table in
// skin/data/SkinnedWindows.h); run when the library starts.
void ConnectSkinnedMenus();

// The unit's start-up and shut-down (counted: the work runs once).
void InitializeSSkinMenus();
void FinalizeSSkinMenus();
