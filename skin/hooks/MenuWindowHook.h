// The hook of popup-menu windows (class "#32768") while the default skin
// manager skins popup menus: it paints the menu window's frame and
// background from the skinned menus' cache, answers the region commands of
// the skinned menus, and keeps the list of live menu hooks tidy.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "skin/hooks/ControlHooks.h"
#include "skin/hooks/ScrollBarHook.h"

class TacMnuWnd : public TacScrollWnd {
public:
    // 1 when the menu window's region changed since the last background
    // paint, else 0.
    int RgnChanged = 0;

    void Create(HWND AHandle, TsCommonData* ASkinData, TsSkinManager* ASkinManager, const std::wstring& SkinSection,
                bool Repaint) override;
    void acWndProc(TMessage& Message) override;
    // Paints section "MAINMENU" into the hook's cache when the background
    // changed.
    virtual void PrepareCache();

private:
    // The 3-pixel border band from the menu's cached background (or the
    // hook's own cache) onto dc, which covers the whole window.
    void PaintBorderBand(HDC dc);
    // The background from (3, 3) of the hook's cache onto dc at (x, y).
    void PaintBackground(HDC dc, int x, int y);
};

// The live menu hooks, in the order made; a hook whose window went stays
// (Destroyed) until FreeMenuHooks.
extern std::vector<THookOwner<TacMnuWnd>> MenuWndHooks;
// Frees every menu hook and empties the list.
void FreeMenuHooks();
// What the window-creation hook does with a new menu window: while the
// default manager skins popups and the window does not answer scmIsSkinned
// with 1, a menu hook (no skin data, section "MAINMENU", the default
// manager) is made on it and appended to MenuWndHooks. The hook, or null.
TacMnuWnd* HookMenuWindow(HWND Wnd);
