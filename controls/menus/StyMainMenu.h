// A styled main menu: a form's menu bar painted by the engine, with the
// active MDI child's icon beside the bar and the MDI window list kept in
// the form's window menu. Nothing in the program creates one.
#pragma once

#include "controls/menus/StyStyledMenu.h"

class TCustomForm;

class TStyMainMenu : public TStyledMenu<TMainMenu> {
public:
    explicit TStyMainMenu(TComponent* owner);
    ~TStyMainMenu() override;

    bool MenuUpdating() const { return updating_; }
    // The MDI client this menu hooked for the window list, and its previous
    // window procedure.
    HWND HookedClient() const { return hookedClient_; }
    WNDPROC HookedClientProc() const { return hookedClientProc_; }
    void SetHookedClient(HWND client, WNDPROC proc) {
        hookedClient_ = client;
        hookedClientProc_ = proc;
    }

    void BeginUpdate();
    void EndUpdate();

    void ExpandItemWidth(TObject* sender, TCanvas* canvas, int& width, int& height);
    void AdvancedDrawItem(TObject* sender, TCanvas* canvas, RECT rect, TOwnerDrawState state);

protected:
    void Notification(TComponent* component, TOperation operation) override;
    void MenuChanged(TObject* sender, TMenuItem* source, bool rebuild) override;

private:
    void HookItems(TMenuItem* source);

    bool updating_ = false;
    int updateCount_ = 0;
    HWND hookedClient_ = nullptr;
    WNDPROC hookedClientProc_ = nullptr;
};

// Shortcut that marks the window-list marker item.
constexpr TShortCut kWindowListMarker = 0xABCD;
// Group of the window-list entries.
constexpr int kWindowListGroup = 205;

// Hooks the MDI client of a styled main menu's form for the window list.
void HookMDIClient(IStyledMenu* menu);
void DrawMDIChildIcon(TMainMenu* menu, TMenuItem* item, const RECT& r);
HWND MDIClientOf(IStyledMenu* menu);
TCustomForm* FormOfHandle(HWND wnd);
LRESULT CALLBACK MDIClientWindowProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Activates the child whose handle is the entry's Tag.
void WindowListClick(TObject* sender);
