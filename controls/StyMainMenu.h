// A styled main menu: a form's menu bar painted by the engine, with the
// active MDI child's icon beside the bar and the MDI window list kept in
// the form's window menu. Nothing in the program creates one.
#pragma once

#include "controls/StyMenuStyler.h"

class TCustomForm;

class TStyMainMenu : public TMainMenu, public IStyledMenu {
public:
    explicit TStyMainMenu(TComponent* owner);
    ~TStyMainMenu() override;

    // IStyledMenu.
    void UpdateItems() override { TMenu::UpdateItems(); }
    TMenu* GetMenu() override { return this; }
    TCustomStyMenuStyler* GetMenuStyler() override { return menuStyler_; }
    TCustomStyMenuStyler* GetCurrentMenuStyler() override { return currentMenuStyler_; }
    void SetMenuStyler(TCustomStyMenuStyler* value) override;
    BYTE GetOpacity() override { return opacity_; }
    void SetOpacity(BYTE value) override { opacity_ = value; }
    bool GetShowNotes() override { return showNotes_; }
    void SetShowNotes(bool value) override { showNotes_ = value; }
    bool GetIntlKeybShortCuts() override { return intlKeybShortCuts_; }
    void SetIntlKeybShortCuts(bool value) override { intlKeybShortCuts_ = value; }

    TCustomStyMenuStyler* MenuStyler() const { return menuStyler_; }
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
    void MakeInternalStyler();
    void UnlinkStyler();
    void HookItems(TMenuItem* source);

    TCustomStyMenuStyler* menuStyler_ = nullptr;
    TCustomStyMenuStyler* internalMenuStyler_ = nullptr;
    TCustomStyMenuStyler* currentMenuStyler_ = nullptr;
    BYTE opacity_ = 255;
    bool showNotes_ = true;
    bool intlKeybShortCuts_ = false;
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
