// Helpers for the styled-menu tests: the tray menu's styler settings and
// items, a guard for the system's menu animation, and an injected menu area.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include "controls/menus/StyMenus.h"
#include "tests/toolkit/WindowTestSupport.h"
#include "toolkit/graphics/Screen.h"

// The settings the main window's form gives its stylers, plus those of the
// tray menu's own styler.
inline void ApplyTrayStylerSettings(TCustomStyMenuStyler* s) {
    s->SetAntiAlias(aaNone);
    s->Background()->SetPosition(bpCenter);
    s->Separator()->SetGradientType(gtBoth);
    s->SideBar()->SetSplitterColorTo(clBlack);
    s->SideBar()->Image()->SetPosition(bpCenter);
    s->SideBar()->Background()->SetPosition(bpCenter);
    s->SetMenuBorderColor(clGray);
    TFont font;
    font.SetName(L"Tahoma");
    font.SetColor(clMenuText);
    font.SetHeight(-16);
    s->SetFont(&font);
    font.SetHeight(-11);
    s->RootItem()->SetFont(&font);
    s->SelectedItem()->SetFont(&font);
    s->ButtonAppearance()->SetCaptionFont(&font);
    font.SetHeight(-8);
    font.SetColor(clGray);
    s->SetNotesFont(&font);
    s->SelectedItem()->SetNotesFont(&font);
    TFont barFont;
    barFont.SetName(L"Tahoma");
    barFont.SetHeight(-19);
    barFont.SetColor(clWhite);
    barFont.SetStyle(fsBold | fsItalic);
    s->SideBar()->SetFont(&barFont);
    s->IconBar()->SetColorTo(16775673);
    s->IconBar()->SetSize(16);
    s->SideBar()->SetSize(0);
}

inline TMenuItem* AddMenuItem(TMenu* menu, TMenuItem* parent, const std::wstring& caption) {
    auto* item = new TMenuItem(menu);
    item->SetCaption(caption);
    parent->Add(item);
    return item;
}

// The tray menu's shape: plain items, a submenu of five with one checked,
// and a hidden "Exit".
struct TrayItems {
    TMenuItem* first = nullptr;
    TMenuItem* mode = nullptr;
    TMenuItem* checked = nullptr;
    TMenuItem* exit = nullptr;
    TMenuItem* last = nullptr;
};
inline TrayItems BuildTrayItems(TMenu* menu) {
    TrayItems t;
    t.first = AddMenuItem(menu, menu->Items(), L"Show window");
    t.mode = AddMenuItem(menu, menu->Items(), L"Filter mode");
    for (int i = 0; i < 5; ++i) {
        TMenuItem* m = AddMenuItem(menu, t.mode, L"Mode " + std::to_wstring(i + 1));
        if (i == 1) {
            m->SetChecked(true);
            t.checked = m;
        }
    }
    t.last = AddMenuItem(menu, menu->Items(), L"Updates");
    t.exit = AddMenuItem(menu, menu->Items(), L"Exit");
    t.exit->SetVisible(false);
    return t;
}

// A popup menu of the tray menu's shape, styled as the tray styles it.
class TrayMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        styler.reset(new TStyMenuStyler(nullptr));
        ApplyTrayStylerSettings(styler.get());
        menu.reset(new TStyPopupMenu(nullptr));
        items = BuildTrayItems(menu.get());
        menu->SetMenuStyler(styler.get());
    }
    TOwnedComponent<TStyMenuStyler> styler;
    TOwnedComponent<TStyPopupMenu> menu;
    TrayItems items;
};

// Leaves the system's menu animation as it was found.
class MenuAnimationGuard {
public:
    MenuAnimationGuard() { SystemParametersInfoW(SPI_GETMENUANIMATION, 0, &saved_, 0); }
    ~MenuAnimationGuard() {
        RestoreMenuAnimation();
        SystemParametersInfoW(SPI_SETMENUANIMATION, 0, reinterpret_cast<PVOID>(static_cast<INT_PTR>(saved_)),
                              SPIF_SENDCHANGE);
    }
    MenuAnimationGuard(const MenuAnimationGuard&) = delete;
    MenuAnimationGuard& operator=(const MenuAnimationGuard&) = delete;

private:
    BOOL saved_ = FALSE;
};

inline BOOL MenuAnimationNow() {
    BOOL on = FALSE;
    SystemParametersInfoW(SPI_GETMENUANIMATION, 0, &on, 0);
    return on;
}

// Supplies the menu's area to the painter while in scope.
class InjectedMenuArea {
public:
    explicit InjectedMenuArea(RECT area) {
        Area() = area;
        MenuItemsRectHook = [](TMenuItem*, HWND) { return Area(); };
    }
    ~InjectedMenuArea() { MenuItemsRectHook = nullptr; }
    InjectedMenuArea(const InjectedMenuArea&) = delete;
    InjectedMenuArea& operator=(const InjectedMenuArea&) = delete;

private:
    static RECT& Area() {
        static RECT area{};
        return area;
    }
};

// A 32-bit DIB's pixel as a TColor.
inline TColor ColorAt(const TestDib& dib, int x, int y) { return static_cast<TColor>(dib.At(x, y)); }

// A font family that GDI+ finds among the prefix's fonts, or empty.
inline std::wstring FamilyKnownToGdiPlus() {
    for (const wchar_t* name : {L"Tahoma", L"Arial", L"DejaVu Sans", L"Liberation Sans"}) {
        auto family = GdipNew<TGPFontFamily>(name, nullptr);
        if (family && family->GetStatus() == Gdiplus::Ok) return name;
    }
    return {};
}
