// What the skinned-menu tests share: the generated skin with the menu
// sections, popup menus hooked for the skin, items measured and drawn on
// DIB canvases, hidden popup windows that answer the menu window's skin
// commands, and the check of a popup window's region against the border
// image's keyed corners.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "imaging/AlphaComposition.h"
#include "imaging/sMessages.h"
#include "skin/data/sSkinManager.h"
#include "skin/hooks/MenuWindowHook.h"
#include "skin/hooks/sSkinMenus.h"
#include "tests/skin/ManagerFixture.h"
#include "tests/skin/SkinGenerator.h"
#include "toolkit/core/Application.h"
#include "toolkit/graphics/GdiScopes.h"
#include "toolkit/graphics/Screen.h"
#include "toolkit/windows/Menus.h"

namespace menutest {

// Border width of the generated "MAINMENU" border image.
constexpr int kBorderWidth = 4;

// The standard test skin with the sections the skinned menus paint: the
// "MAINMENU" border image (BorderWidth borderWidth, -1 for none; keyed
// corners of that size), the glyph column, the caption look, the extra
// line and the menu line.
inline skingen::SkinGenerator MenuSkin(int borderWidth = kBorderWidth, int corner = 2) {
    skingen::SkinGenerator skin;
    auto colour = [&skin](const std::string& section, const std::string& key) {
        skin.Set(section, key, static_cast<long long>(skin.NextColor()));
    };
    if (borderWidth >= 0) {
        skingen::MaskRequest border;
        border.form = skingen::ImageForm::Caret;
        border.imageCount = 1;
        border.maskType = 0;
        border.stateWidth = 12;
        border.stateHeight = 12;
        border.wl = border.wt = border.wr = border.wb = kBorderWidth;
        border.borderWidth = borderWidth;
        border.corner = skingen::CornerShape{corner, skingen::kKeyPixel};
        skin.AddImage("MAINMENU", "BORDERSMASK", border);
    }
    for (const char* section : {"ICOLINE", "TOOLBAR", "EXTRALINE", "MENULINE"}) {
        colour(section, "COLOR");
        colour(section, "FONTCOLOR");
        colour(section, "HOTCOLOR");
        colour(section, "HOTFONTCOLOR");
    }
    return skin;
}

// The colour at (x, y) of a 32-bit bitmap.
inline TColor PixelOf(TBitmap* bmp, int x, int y) {
    if (!bmp || x < 0 || y < 0 || x >= bmp->Width() || y >= bmp->Height()) return clNone;
    const uint32_t p = static_cast<const uint32_t*>(bmp->ScanLine(y))[x];
    return static_cast<TColor>(RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF));
}

// A drawn item: its pixels.
struct ItemPicture {
    std::unique_ptr<TBitmap> bmp;
    TColor At(int x, int y) const { return PixelOf(bmp.get(), x, y); }
    int Count(TColor c) const {
        int n = 0;
        for (int y = 0; y < bmp->Height(); ++y)
            for (int x = 0; x < bmp->Width(); ++x) n += At(x, y) == c;
        return n;
    }
    // The smallest rectangle holding every pixel of colour c.
    RECT Bounds(TColor c) const {
        RECT r{bmp->Width(), bmp->Height(), 0, 0};
        for (int y = 0; y < bmp->Height(); ++y)
            for (int x = 0; x < bmp->Width(); ++x)
                if (At(x, y) == c) {
                    r.left = std::min<LONG>(r.left, x);
                    r.top = std::min<LONG>(r.top, y);
                    r.right = std::max<LONG>(r.right, x + 1);
                    r.bottom = std::max<LONG>(r.bottom, y + 1);
                }
        return r;
    }
    bool SameAs(const ItemPicture& o) const {
        if (bmp->Width() != o.bmp->Width() || bmp->Height() != o.bmp->Height()) return false;
        for (int y = 0; y < bmp->Height(); ++y)
            for (int x = 0; x < bmp->Width(); ++x)
                if (At(x, y) != o.At(x, y)) return false;
        return true;
    }
};

// A canvas over a memory DC.
struct ScreenCanvas {
    MemoryDc dc;
    TCanvas canvas;
    ScreenCanvas() { canvas.SetHandle(dc.get()); }
    ~ScreenCanvas() { canvas.SetHandle(nullptr); }
};

// The size of text in the screen's menu font (DrawText's measure; the
// height as a canvas reads it).
inline SIZE MenuTextSize(const std::wstring& text, bool bold) {
    LOGFONTW lf{};
    GetObjectW(Screen->MenuFont()->Handle(), sizeof(lf), &lf);
    if (bold) lf.lfWeight = FW_BOLD;
    UniqueGdiObject<HFONT> font(CreateFontIndirectW(&lf));
    MemoryDc dc;
    const HGDIOBJ old = SelectObject(dc.get(), font.get());
    RECT r{0, 0, 0, 0};
    DrawTextW(dc.get(), text.c_str(), static_cast<int>(text.size()), &r,
              DT_CALCRECT | DT_EXPANDTABS | DT_SINGLELINE | DT_NOCLIP);
    SIZE ext{};
    GetTextExtentPoint32W(dc.get(), text.c_str(), static_cast<int>(text.size()), &ext);
    SelectObject(dc.get(), old);
    return SIZE{r.right - r.left, ext.cy};
}

// The manager's event that gives a popup menu's extra line.
struct ExtraLineAnswer {
    int asked = 0;
    TMenuItem* firstItem = nullptr;
    bool visible = true;
    std::wstring caption;
    void Answer(TMenuItem* first, std::wstring&, std::wstring& text, TBitmap*&, bool& shown) {
        ++asked;
        firstItem = first;
        if (!caption.empty()) text = caption;
        shown = visible;
    }
};

// Notes the drawing handlers' calls.
struct DrawRecorder {
    std::vector<std::string> log;
    void SkinDrawn(TObject*, TCanvas*, RECT, TOwnerDrawState, TsMenuItemType type) {
        log.push_back(type == smNormal ? "skin normal" : "skin other");
    }
    void ItemDrawn(TObject*, TCanvas*, RECT, bool selected) { log.push_back(selected ? "item 1" : "item 0"); }
    void OwnDraw(TObject*, TCanvas*, RECT, TOwnerDrawState) { log.push_back("own"); }
};

// A hidden popup window that answers the menu window's skin commands:
// command 8 with answerRegionChanged, 14 noted in regionChanged.
class HiddenPopup {
public:
    HWND wnd = nullptr;
    LRESULT answerRegionChanged = 0;
    int regionChanged = 0;
    // What reached the window's own procedure.
    int ncPaints = 0;
    int erases = 0;
    int timers = 0;

    HiddenPopup(int width, int height) {
        static const ATOM atom = [] {
            WNDCLASSW wc{};
            wc.lpfnWndProc = &HiddenPopup::Proc;
            wc.hInstance = GetModuleHandleW(nullptr);
            wc.lpszClassName = L"VxMenuTestPopup";
            return RegisterClassW(&wc);
        }();
        (void)atom;
        wnd = CreateWindowExW(0, L"VxMenuTestPopup", L"", WS_POPUP, 10, 10, width, height, nullptr, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
        Windows()[wnd] = this;
    }
    ~HiddenPopup() { Close(); }
    void Close() {
        if (!wnd) return;
        DestroyWindow(wnd);
        Windows().erase(wnd);
        wnd = nullptr;
    }
    HiddenPopup(const HiddenPopup&) = delete;
    HiddenPopup& operator=(const HiddenPopup&) = delete;

private:
    static std::map<HWND, HiddenPopup*>& Windows() {
        static std::map<HWND, HiddenPopup*> windows;
        return windows;
    }
    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
        auto it = Windows().find(hwnd);
        if (it != Windows().end() && msg == WM_NCPAINT) ++it->second->ncPaints;
        if (it != Windows().end() && msg == WM_ERASEBKGND) ++it->second->erases;
        if (it != Windows().end() && msg == WM_TIMER) ++it->second->timers;
        if (it != Windows().end() && msg == SM_SKINCMD) {
            if (HIWORD(wParam) == 8) return it->second->answerRegionChanged;
            if (HIWORD(wParam) == scmRegionChanged) it->second->regionChanged = 1;
            return 0;
        }
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
};

inline void DropQueuedBorderRequests() {
    MSG msg;
    while (PeekMessageW(&msg, Application->Handle(), kMenuBorderByItem, kMenuBorderByWindow, PM_REMOVE)) {}
}

inline void PumpApplicationMessages() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// The menu skin, made once.
inline const skingen::SkinGenerator& SharedMenuSkin() {
    static const skingen::SkinGenerator skin = MenuSkin();
    return skin;
}

class SkinMenuTest : public mgrtest::ManagerTest {
protected:
    skingen::SkinGenerator skin = SharedMenuSkin();

    void SetUp() override {
        ManagerTest::SetUp();
        // What a manager read from a form gets when loaded.
        manager->MenuSupport()->SetIcoLineSkin(L"ICOLINE");
    }
    void TearDown() override {
        FreeMenuHooks();
        ClearMenuInfos();
        SkinnedMenuShowing = false;
        Menus()->FOnDrawItem = nullptr;
    }

    TsSkinableMenus* Menus() const { return manager->SkinableMenus(); }

    // The unchanged menu skin, written once for the whole program and
    // loaded from there.
    void LoadMenuSkin() {
        static ScratchDir shared{L"menuskin"};
        static const bool written = SharedMenuSkin().WriteFolder(shared / L"Menu");
        ASSERT_TRUE(written);
        manager->SetSkinDirectory(shared.path());
        manager->SetSkinName(L"Menu");
        ASSERT_TRUE(manager->SkinData->Active);
        // These tests hook their menu windows by hand: the window-creation
        // hook the applied skin installed would hook them first.
        manager->UnInstallHook();
    }

    // A popup menu with these captions, hooked for the skin.
    TOwnedComponent<TPopupMenu> MakePopup(std::initializer_list<const wchar_t*> captions) {
        TOwnedComponent<TPopupMenu> menu(new TPopupMenu(nullptr));
        for (const wchar_t* caption : captions) {
            auto* item = new TMenuItem(menu.get());
            item->SetCaption(caption);
            menu->Items()->Add(item);
        }
        Menus()->HookPopupMenu(menu.get(), true);
        return menu;
    }

    SIZE Measure(TMenuItem* item) {
        ScreenCanvas sc;
        int w = 0, h = 0;
        item->MeasureItem(&sc.canvas, w, h);
        return SIZE{w, h};
    }

    // The item drawn at (0, 0) of a DIB canvas of w x h, over the menu's
    // background (prepared w + 2 x BorderWidth wide when missing).
    ItemPicture Draw(TMenuItem* item, int w, int h, TOwnerDrawState state) {
        const int bw = Menus()->BorderWidth();
        TMenuItem* first = item->Parent()->Items(0);
        if (!Menus()->GetMenuInfo(item, 0, 0)) Menus()->PrepareMenuBG(first, w + 2 * bw, 200, nullptr);
        background_ = Menus()->GetMenuInfo(item, 0, 0)->Bmp.get();
        ItemPicture pic{CreateBmp32(w, h)};
        item->AdvancedDrawItem(pic.bmp->Canvas(), RECT{0, 0, w, h}, state, false);
        return pic;
    }

    // The background behind (x, y) of the last drawn item.
    TColor Background(int x, int y) const {
        const int bw = Menus()->BorderWidth();
        return PixelOf(background_, x + bw, y + bw);
    }

    // The window's region against the border image: a corner pixel is left
    // out exactly when the image's pixel there is keyed.
    void ExpectRegionLeavesOutKeyedCorners(HWND wnd, int width, int height) {
        const skingen::MaskExpect* border = skin.Mask("MAINMENU", "BORDERSMASK");
        ASSERT_NE(border, nullptr);
        UniqueGdiObject<HRGN> rgn(CreateRectRgn(0, 0, 0, 0));
        ASSERT_NE(GetWindowRgn(wnd, rgn.get()), ERROR);
        const int sw = border->StateWidth(), sh = border->StateHeight();
        const int wl = border->wl, wt = border->wt, wr = border->wr, wb = border->wb;
        int cut = 0;
        auto check = [&](int x, int y, int ix, int iy) {
            const bool keyed = (border->PixelAt(ix, iy) & 0xFFFFFF) == (skingen::kKeyPixel & 0xFFFFFF);
            cut += keyed;
            EXPECT_EQ(PtInRegion(rgn.get(), x, y) != 0, !keyed) << x << "," << y;
        };
        for (int y = 0; y < wt; ++y) {
            for (int x = 0; x < wl; ++x) check(x, y, x, y);
            for (int x = width - wr; x < width; ++x) check(x, y, sw - (width - x), y);
        }
        for (int y = height - wb; y < height; ++y) {
            for (int x = 0; x < wl; ++x) check(x, y, x, sh - (height - y));
            for (int x = width - wr; x < width; ++x) check(x, y, sw - (width - x), sh - (height - y));
        }
        EXPECT_GT(cut, 0) << "the image has keyed corners";
        EXPECT_TRUE(PtInRegion(rgn.get(), width / 2, height / 2));
        EXPECT_TRUE(PtInRegion(rgn.get(), width / 2, 0));
    }

private:
    TBitmap* background_ = nullptr;
};

}  // namespace menutest
