// The tab control and page hooks.
#include "skin/library/TabHooks.h"

// Starts null, so any reader has to test it before dereferencing.
std::vector<THookOwner<TacPageWnd>>* PageWndHooks = nullptr;

TacTabControlWnd::~TacTabControlWnd() = default;
void TacTabControlWnd::Create(HWND AHandle, TsCommonData* ASkinData, TsSkinManager* ASkinManager,
                              const std::wstring& SkinSection, bool Repaint) {
    // An empty section falls back to "PAGECONTROL"; any other name is passed on as given, so tab
    // and page controls share that default.
    TacMainWnd::Create(AHandle, ASkinData, ASkinManager, SkinSection.empty() ? L"PAGECONTROL" : SkinSection, Repaint);
}
void TacTabControlWnd::acWndProc(TMessage& Message) { TacMainWnd::acWndProc(Message); }
RECT TacTabControlWnd::ClientRect() { return RECT{}; }
RECT TacTabControlWnd::PageRect() { return RECT{}; }
int TacTabControlWnd::TabCount() { return 0; }
// -1 means no tab is active.
int TacTabControlWnd::ActiveTabIndex() { return -1; }
RECT TacTabControlWnd::TabRect(int) { return RECT{}; }
// Every tab reports row 1.
int TacTabControlWnd::TabRow(int) { return 1; }
RECT TacTabControlWnd::TabsRect() { return RECT{}; }
TTabPosition TacTabControlWnd::TabPosition() { return tpTop; }
TTabStyle TacTabControlWnd::Style() { return tsTabs; }
RECT TacTabControlWnd::SkinTabRect(int, bool) { return RECT{}; }
void TacTabControlWnd::CheckUpDown() {}
void TacTabControlWnd::DrawSkinTabs(const TCacheInfo&) {}
void TacTabControlWnd::DrawSkinTab(int, int, TBitmap*, POINT) {}
void TacTabControlWnd::DrawSkinTab(int, int, HDC) {}
void TacTabControlWnd::AC_WMPaint(TMessage&) {}

// The tab-control set-up, including its "PAGECONTROL" default, runs before InitPages(true), so the
// pages are initialised on an already created hook.
void TacPageControlWnd::Create(HWND AHandle, TsCommonData* ASkinData, TsSkinManager* ASkinManager,
                               const std::wstring& SkinSection, bool Repaint) {
    TacTabControlWnd::Create(AHandle, ASkinData, ASkinManager, SkinSection, Repaint);
    InitPages(true);
}
void TacPageControlWnd::acWndProc(TMessage& Message) { TacTabControlWnd::acWndProc(Message); }
// Both rectangles come straight from the tab-control versions.
RECT TacPageControlWnd::ClientRect() { return TacTabControlWnd::ClientRect(); }
RECT TacPageControlWnd::PageRect() { return TacTabControlWnd::PageRect(); }
void TacPageControlWnd::InitPages(bool) {}

// Page is cleared after the base set-up, so it stays null until assigned.
void TacPageWnd::Create(HWND AHandle, TsCommonData* ASkinData, TsSkinManager* ASkinManager,
                        const std::wstring& SkinSection, bool Repaint) {
    TacMainWnd::Create(AHandle, ASkinData, ASkinManager, SkinSection, Repaint);
    Page = nullptr;
}
void TacPageWnd::acWndProc(TMessage& Message) { TacMainWnd::acWndProc(Message); }
TTabPosition TacPageWnd::TabPosition() { return tpTop; }
void TacPageWnd::AC_WMEraseBKGnd(TMessage&) {}

// Start-up and shut-down do nothing.
void InitializeTabHooks() {}
void FinalizeTabHooks() {}
// Every style value maps to tpTop and tsTabs, and SkinTabRectOf gives an empty rectangle.
TTabPosition TabPositionOfStyle(LONG_PTR) { return tpTop; }
TTabStyle TabStyleOfStyle(LONG_PTR) { return tsTabs; }
RECT SkinTabRectOf(RECT, TTabPosition, TTabStyle, bool) { return RECT{}; }
