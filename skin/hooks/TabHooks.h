// The tab control and page hooks: TacTabControlWnd paints a tab control
// ("SysTabControl32" windows, toolkit tab controls) from the skin, its page
// area from a page-control section and each tab from a tab section in its
// state with the caption in the section's font colours (rotated for tabs on
// the left or right) and the tab's image; its up-down child gets a spin
// hook. TacPageControlWnd also hooks the pages, and TacPageWnd paints a page
// with the page control's background.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "imaging/CacheInfo.h"
#include "skin/hooks/ControlHooks.h"
#include "skin/hooks/SpinTrackHooks.h"

class TBitmap;
class TWinControl;

enum TTabPosition { tpTop, tpBottom, tpLeft, tpRight };
enum TTabStyle { tsTabs, tsButtons, tsFlatButtons };

// Tab states.
constexpr int kTabNormal = 0;
constexpr int kTabHot = 1;
constexpr int kTabActive = 2;

class TacTabControlWnd : public TacMainWnd {
public:
    TacTabControlWnd() = default;
    ~TacTabControlWnd() override;

    // The hook on the up-down child (the tabs' scroll arrows), owned.
    THookOwner<TacSpinWnd> BtnSW;

    // Section "PAGECONTROL" when none is given.
    void Create(HWND AHandle, TsCommonData* ASkinData, TsSkinManager* ASkinManager, const std::wstring& SkinSection,
                bool Repaint) override;
    void acWndProc(TMessage& Message) override;
    // The display area (TCM_ADJUSTRECT), its top moved 2 down.
    virtual RECT ClientRect();
    // The area painted with the page-control section.
    virtual RECT PageRect();

    int TabCount();
    int ActiveTabIndex();
    RECT TabRect(int Index);
    int TabRow(int TabIndex);
    RECT TabsRect();
    TTabPosition TabPosition();
    TTabStyle Style();
    RECT SkinTabRect(int Index, bool Active);
    void CheckUpDown();
    void DrawSkinTabs(const TCacheInfo& CI);
    void DrawSkinTab(int Index, int State, TBitmap* Bmp, POINT OffsetPoint);
    void DrawSkinTab(int Index, int State, HDC DC);
    void AC_WMPaint(TMessage& Message);
};

class TacPageControlWnd : public TacTabControlWnd {
public:
    TacPageControlWnd() = default;
    // The hooks it gave its pages go with it: a page keeps no hook of a
    // page control that is no longer skinned.
    ~TacPageControlWnd() override;

    void Create(HWND AHandle, TsCommonData* ASkinData, TsSkinManager* ASkinManager, const std::wstring& SkinSection,
                bool Repaint) override;
    void acWndProc(TMessage& Message) override;
    RECT ClientRect() override;
    RECT PageRect() override;
    // Hooks the pages not yet skinned (Skinned changes nothing).
    virtual void InitPages(bool Skinned);
};

class TacPageWnd : public TacMainWnd {
public:
    TacPageWnd() = default;

    // The page control's page object; null for a foreign page.
    TWinControl* Page = nullptr;

    void Create(HWND AHandle, TsCommonData* ASkinData, TsSkinManager* ASkinManager, const std::wstring& SkinSection,
                bool Repaint) override;
    void acWndProc(TMessage& Message) override;
    // Decoded from the parent window's style.
    virtual TTabPosition TabPosition();
    virtual void PrepareCache() {}
    virtual void AC_WMEraseBKGnd(TMessage& Message);
};

// The page hooks the page control hooks made; each page control hook frees
// those of its own pages when it goes, the rest live until the unit ends.
extern std::unique_ptr<std::vector<THookOwner<TacPageWnd>>> PageWndHooks;

// The unit's start-up (the libraries it loads) and finalization (the page
// hooks, the menu-window hooks, the libraries, the dialog provider list).
void InitializeTabHooks();
void FinalizeTabHooks();

// The tab position and style of a tab control's window style.
TTabPosition TabPositionOfStyle(LONG_PTR Style);
TTabStyle TabStyleOfStyle(LONG_PTR Style);
// A tab's skinned rectangle from its item rectangle.
RECT SkinTabRectOf(RECT ItemRect, TTabPosition Position, TTabStyle Style, bool Active);
// The font a caption on a side tab is written in: the base font's height,
// italic, underline, strike-out and charset, weight 400, the escapement
// and orientation given, its face ("MS Sans Serif" becomes "Arial").
LOGFONTW RotatedTabFont(const LOGFONTW& Base, int Escapement);
