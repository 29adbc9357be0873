// Skinned popup menus shown for real (under Xvfb): a thread timer looks at
// the menu window while the menu loop runs and closes the menu with a
// posted WM_CANCELMODE.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "skin/library/sSkinManager.h"
#include "skin/library/sSkinMenus.h"
#include "tests/skin/SkinMenuSupport.h"
#include "toolkit/core/Application.h"
#include "toolkit/graphics/GdiScopes.h"
#include "toolkit/windows/Forms.h"
#include "toolkit/windows/Menus.h"

namespace {

using namespace menutest;

// Runs `look` on every tick of a thread timer while a popup menu is shown;
// `look` answers true when it is done, and the menu is then closed by a
// posted WM_CANCELMODE. After 200 ticks the menu is closed anyway.
class MenuLoopProbe {
public:
    explicit MenuLoopProbe(std::function<bool(HWND menuWnd)> look) : look_(std::move(look)) {
        Current() = this;
        timer_ = SetTimer(nullptr, 0, 15, &MenuLoopProbe::Tick);
    }
    ~MenuLoopProbe() {
        KillTimer(nullptr, timer_);
        Current() = nullptr;
    }
    MenuLoopProbe(const MenuLoopProbe&) = delete;
    MenuLoopProbe& operator=(const MenuLoopProbe&) = delete;
    bool done = false;
    bool sawMenu = false;

private:
    static MenuLoopProbe*& Current() {
        static MenuLoopProbe* current = nullptr;
        return current;
    }
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
        MenuLoopProbe* p = Current();
        if (!p) return;
        HWND menuWnd = FindWindowW(L"#32768", nullptr);
        if (menuWnd && IsWindowVisible(menuWnd)) {
            p->sawMenu = true;
            if (!p->done && p->look_(menuWnd)) p->done = true;
            if (p->done) PostMessageW(menuWnd, WM_CANCELMODE, 0, 0);
        }
        if (++p->ticks_ > 200) EndMenu();
    }
    std::function<bool(HWND)> look_;
    UINT_PTR timer_ = 0;
    int ticks_ = 0;
};

class SkinMenuWindowTest : public SkinMenuTest {
protected:
    TOwnedComponent<TForm> form{TCustomForm::New<TForm>(nullptr)};

    void SetUp() override {
        SkinMenuTest::SetUp();
        form->SetBorderStyle(bsNone);
        form->SetBounds(100, 100, 200, 100);
        form->Show();
        SetForegroundWindow(form->Handle());
    }
    void TearDown() override {
        DropQueuedBorderRequests();
        SkinMenuTest::TearDown();
    }
};

TEST_F(SkinMenuWindowTest, AShownSkinnedPopupHasTheBordersRegion) {
    Load(skin, false);
    auto menu = MakePopup({L"One", L"Two", L"Three"});
    RECT windowRect{};
    HWND seen = nullptr;
    UniqueGdiObject<HRGN> region(CreateRectRgn(0, 0, 0, 0));
    {
        MenuLoopProbe probe([&](HWND wnd) {
            if (GetWindowRgn(wnd, region.get()) == ERROR) return false;
            GetWindowRect(wnd, &windowRect);
            seen = wnd;
            return true;
        });
        menu->Popup(150, 150);
        EXPECT_TRUE(probe.sawMenu);
        EXPECT_TRUE(probe.done) << "the menu window got no region";
    }
    ASSERT_NE(seen, nullptr);
    EXPECT_FALSE(IsWindow(seen) && IsWindowVisible(seen)) << "closed by WM_CANCELMODE";
    // The items were measured by the skin, the background is cached by the
    // menu's first item.
    EXPECT_TRUE(SkinnedMenuShowing);
    TacMenuInfo* mi = Menus()->GetMenuInfo(menu->Items()->Items(0), 0, 0);
    ASSERT_NE(mi, nullptr);
    EXPECT_EQ(mi->Bmp->Width(), windowRect.right - windowRect.left);
    EXPECT_EQ(mi->Bmp->Height(), windowRect.bottom - windowRect.top);
    // The region: the rectangle less the border image's keyed corner runs.
    const int w = windowRect.right - windowRect.left, h = windowRect.bottom - windowRect.top;
    HiddenPopup copy(w, h);
    SetWindowRgn(copy.wnd, region.release(), FALSE);
    ExpectRegionLeavesOutKeyedCorners(copy.wnd, w, h);
}

TEST_F(SkinMenuWindowTest, AnItemWithoutAWindowHasTheMainWindowHookDrawTheBorder) {
    Load(skin, false);
    auto menu = MakePopup({L"One", L"Two"});
    RECT windowRect{};
    HWND seen = nullptr;
    UniqueGdiObject<HRGN> region(CreateRectRgn(0, 0, 0, 0));
    int step = 0;
    {
        MenuLoopProbe probe([&](HWND wnd) {
            if (step == 0) {
                if (GetWindowRgn(wnd, region.get()) == ERROR) return false;
                // Take the region away, then draw an item where no window is
                // known: it posts its request to the application window.
                SetWindowRgn(wnd, nullptr, TRUE);
                DropQueuedBorderRequests();
                auto bmp = CreateBmp32(60, 20);
                menu->Items()->Items(1)->AdvancedDrawItem(bmp->Canvas(), RECT{0, 0, 60, 20}, {}, false);
                step = 1;
                return false;
            }
            if (GetWindowRgn(wnd, region.get()) == ERROR) return false;
            GetWindowRect(wnd, &windowRect);
            seen = wnd;
            return true;
        });
        menu->Popup(150, 150);
        EXPECT_TRUE(probe.done) << "the main-window hook gave the menu window no region";
    }
    ASSERT_NE(seen, nullptr);
    const int w = windowRect.right - windowRect.left, h = windowRect.bottom - windowRect.top;
    HiddenPopup copy(w, h);
    SetWindowRgn(copy.wnd, region.release(), FALSE);
    ExpectRegionLeavesOutKeyedCorners(copy.wnd, w, h);
}

}  // namespace
