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
    // The MDI client this menu subclassed for the window list.
    HWND HookedClient() const { return hookedClient_; }
    // Subclasses client for the window list, giving the client hooked before
    // its own procedure back.
    void HookClient(HWND client);
    void UnhookClient();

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
// Whether a styled main menu subclassed the MDI client wnd.
bool MDIClientHooked(HWND wnd);
// Activates the child whose handle is the entry's Tag.
void WindowListClick(TObject* sender);
