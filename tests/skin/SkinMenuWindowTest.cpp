// Skinned popup menus shown for real (under Xvfb): a thread timer looks at
// the menu window while the menu loop runs and closes the menu with a
// posted WM_CANCELMODE.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "imaging/SkinCommands.h"
#include "skin/data/sSkinManager.h"
#include "skin/hooks/MenuWindowHook.h"
#include "skin/hooks/sSkinMenus.h"
#include "tests/skin/SkinMenuSupport.h"
#include "tests/skin/SkinnedFormsSupport.h"
#include "toolkit/core/Application.h"
#include "toolkit/core/Subclass.h"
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
    // Registers this probe as the one Tick reads, then starts a 15 ms thread timer with no window.
    // Its ticks are dispatched by the menu's modal loop itself. Only one probe may live at a time,
    // because a second one would replace the first in Current().
    explicit MenuLoopProbe(std::function<bool(HWND menuWnd)> look) : look_(std::move(look)) {
        Current() = this;
        timer_ = SetTimer(nullptr, 0, 15, &MenuLoopProbe::Tick);
    }
    // The timer is killed before Current() is cleared, so no later tick can reach a destroyed
    // probe; Tick also returns at once while Current() is null.
    ~MenuLoopProbe() {
        KillTimer(nullptr, timer_);
        Current() = nullptr;
    }
    MenuLoopProbe(const MenuLoopProbe&) = delete;
    MenuLoopProbe& operator=(const MenuLoopProbe&) = delete;
    // done is set once look_ has answered true. From then on, each tick that finds a visible menu
    // posts WM_CANCELMODE again, until the menu is gone. sawMenu is set on the first such tick,
    // whether or not look_ succeeds.
    bool done = false;
    bool sawMenu = false;

private:
    // A function-local static carries the running probe, because a timer callback receives no user
    // data.
    static MenuLoopProbe*& Current() {
        static MenuLoopProbe* current = nullptr;
        return current;
    }
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
        MenuLoopProbe* p = Current();
        if (!p) return;
        // "#32768" is the system class of popup menu windows; FindWindowW returns the first such
        // top-level window it finds.
        HWND menuWnd = FindWindowW(L"#32768", nullptr);
        if (menuWnd && IsWindowVisible(menuWnd)) {
            p->sawMenu = true;
            if (!p->done && p->look_(menuWnd)) p->done = true;
            if (p->done) PostMessageW(menuWnd, WM_CANCELMODE, 0, 0);
        }
        // The counter grows on every tick, even with no menu visible. After roughly 200 x 15 ms,
        // EndMenu ends the menu loop, so a look_ that never answers true cannot hang Popup.
        if (++p->ticks_ > 200) EndMenu();
    }
    std::function<bool(HWND)> look_;
    UINT_PTR timer_ = 0;
    int ticks_ = 0;
};

class SkinMenuWindowTest : public SkinMenuTest {
protected:
    TOwnedComponent<TForm> form;

    // A shown, active form for the menu loop.
    void ShowForm() {
        // A borderless form at (100, 100), 200 x 100, made foreground so the menu loop has an
        // active owner; the popups below open at (150, 150), over it.
        form.reset(TCustomForm::New<TForm>(nullptr));
        form->SetBorderStyle(bsNone);
        form->SetBounds(100, 100, 200, 100);
        form->Show();
        SetForegroundWindow(form->Handle());
    }
    // Menu hooks and queued border requests left by a test are dropped before the base fixture's
    // own teardown runs.
    void TearDown() override {
        FreeMenuHooks();
        DropQueuedBorderRequests();
        SkinMenuTest::TearDown();
    }
};

TEST_F(SkinMenuWindowTest, AShownSkinnedPopupHasTheBordersRegion) {
    LoadMenuSkin();
    ShowForm();
    auto menu = MakePopup({L"One", L"Two", L"Three"});
    RECT windowRect{};
    HWND seen = nullptr;
    // An empty region to receive a copy of the menu window's region. GetWindowRgn returns ERROR
    // while the window has none, and the probe then waits for a later tick.
    UniqueGdiObject<HRGN> region(CreateRectRgn(0, 0, 0, 0));
    {
        MenuLoopProbe probe([&](HWND wnd) {
            if (GetWindowRgn(wnd, region.get()) == ERROR) return false;
            GetWindowRect(wnd, &windowRect);
            seen = wnd;
            return true;
        });
        // Popup blocks in the menu loop until the probe's WM_CANCELMODE, or the 200-tick EndMenu,
        // closes it; everything after this line runs with the menu closed.
        menu->Popup(150, 150);
        EXPECT_TRUE(probe.sawMenu);
        EXPECT_TRUE(probe.done) << "the menu window got no region";
    }
    // seen is set only together with a successful region read, so a null here means no region was
    // ever captured.
    ASSERT_NE(seen, nullptr);
    EXPECT_FALSE(IsWindow(seen) && IsWindowVisible(seen)) << "closed by WM_CANCELMODE";
    // The items were measured by the skin, the background is cached by the
    // menu's first item.
    EXPECT_TRUE(SkinnedMenuShowing);
    // The first item's menu info holds the background bitmap, which must match the window
    // rectangle captured during the loop.
    TacMenuInfo* mi = Menus()->GetMenuInfo(menu->Items()->Items(0), 0, 0);
    ASSERT_NE(mi, nullptr);
    EXPECT_EQ(mi->Bmp->Width(), windowRect.right - windowRect.left);
    EXPECT_EQ(mi->Bmp->Height(), windowRect.bottom - windowRect.top);
    // The region: the rectangle less the border image's keyed corner runs.
    const int w = windowRect.right - windowRect.left, h = windowRect.bottom - windowRect.top;
    // The menu window is gone, so the captured region goes onto a hidden popup of the same size.
    // SetWindowRgn takes ownership of the region, hence release().
    HiddenPopup copy(w, h);
    SetWindowRgn(copy.wnd, region.release(), FALSE);
    ExpectRegionLeavesOutKeyedCorners(copy.wnd, w, h);
}

TEST_F(SkinMenuWindowTest, AnItemWithoutAWindowHasTheMainWindowHookDrawTheBorder) {
    LoadMenuSkin();
    ShowForm();
    auto menu = MakePopup({L"One", L"Two"});
    RECT windowRect{};
    HWND seen = nullptr;
    UniqueGdiObject<HRGN> region(CreateRectRgn(0, 0, 0, 0));
    // The probe works in two passes. Pass 0 waits for the first region, removes it and draws item
    // 1 away from any window. Pass 1 waits until a region is back.
    int step = 0;
    {
        MenuLoopProbe probe([&](HWND wnd) {
            if (step == 0) {
                if (GetWindowRgn(wnd, region.get()) == ERROR) return false;
                // Take the region away, then draw an item where no window is
                // known: it posts its request to the application window.
                SetWindowRgn(wnd, nullptr, TRUE);
                // Earlier queued requests are dropped so that only the one from the draw below is
                // pending.
                DropQueuedBorderRequests();
                auto bmp = CreateBmp32(60, 20);
                menu->Items()->Items(1)->AdvancedDrawItem(bmp->Canvas(), RECT{0, 0, 60, 20}, {}, false);
                step = 1;
                // Returning false keeps the probe polling; the menu loop handles the posted
                // request between ticks.
                return false;
            }
            if (GetWindowRgn(wnd, region.get()) == ERROR) return false;
            GetWindowRect(wnd, &windowRect);
            seen = wnd;
            return true;
        });
        menu->Popup(150, 150);
        // done stays false when no region came back before the menu was closed by the tick limit.
        EXPECT_TRUE(probe.done) << "the main-window hook gave the menu window no region";
    }
    ASSERT_NE(seen, nullptr);
    const int w = windowRect.right - windowRect.left, h = windowRect.bottom - windowRect.top;
    HiddenPopup copy(w, h);
    SetWindowRgn(copy.wnd, region.release(), FALSE);
    ExpectRegionLeavesOutKeyedCorners(copy.wnd, w, h);
}

// ---- The menu window's hook ---------------------------------------------------------

// A DIB of w x h filled with one colour, for WM_PRINT and WM_ERASEBKGND.
struct Canvas32 {
    std::unique_ptr<TBitmap> bmp;
    // Each pixel is written as 0xFFRRGGBB, with alpha 255 and red in the third byte as the DIB
    // holds it, while TColor keeps red in its low byte. For example, RGB(1, 2, 3) is stored as
    // 0xFF010203.
    Canvas32(int w, int h, TColor fill) : bmp(CreateBmp32(w, h)) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                static_cast<uint32_t*>(bmp->ScanLine(y))[x] =
                    0xFF000000u | (GetRValue(fill) << 16) | (GetGValue(fill) << 8) | GetBValue(fill);
    }
    HDC dc() { return bmp->Canvas()->Handle(); }
    TColor At(int x, int y) const { return PixelOf(bmp.get(), x, y); }
};

TEST_F(SkinMenuWindowTest, TheMenuWindowIsHookedAndPaintsItsBandAndBackground) {
    LoadMenuSkin();
    ShowForm();
    auto menu = MakePopup({L"One", L"Two", L"Three"});
    // edge is the border mask's state-0 colour, expected in the band and the top rows; main is the
    // menu colour, expected in the centre.
    const TColor edge = skin.Mask("MAINMENU", "BORDERSMASK")->StateColor(0);
    const TColor main = skin.Color("MAINMENU", "COLOR");
    // The canvas is prefilled with a marker that neither colour should equal, so a pixel the hook
    // never painted still shows it.
    const TColor marker = RGB(1, 2, 3);
    // hookedTwice starts true, so its expectation fails if the probe never ran.
    bool hooked = false, answered = false, hookedTwice = true;
    TColor band = clNone, inside = clNone, untouched = clNone;
    HWND seen = nullptr;
    {
        MenuLoopProbe probe([&](HWND wnd) {
            seen = wnd;
            TacMnuWnd* hook = HookMenuWindow(wnd);
            // The hook must be the one FindHook maps the window to, and it must report itself
            // installed.
            hooked = hook && FindHook(wnd) == hook && hook->HookInstalled();
            answered = SendSkinCommand(wnd, scmIsSkinned, 0) == 1;
            // A second call on an already hooked window must return null.
            hookedTwice = HookMenuWindow(wnd) != nullptr;
            RECT wr{};
            GetWindowRect(wnd, &wr);
            const int w = wr.right - wr.left, h = wr.bottom - wr.top;
            Canvas32 c(w, h, marker);
            // WM_PRINT with PRF_NONCLIENT | PRF_ERASEBKGND makes the hooked window paint its frame
            // and background into the memory DC. The samples are column 1 at mid height (the
            // band), the centre, and row 1 at mid width.
            SendMessageW(wnd, WM_PRINT, reinterpret_cast<WPARAM>(c.dc()), PRF_NONCLIENT | PRF_ERASEBKGND);
            band = c.At(1, h / 2);
            inside = c.At(w / 2, h / 2);
            untouched = c.At(w / 2, 1);
            return true;
        });
        menu->Popup(150, 150);
        EXPECT_TRUE(probe.done);
    }
    ASSERT_NE(seen, nullptr);
    EXPECT_TRUE(hooked);
    EXPECT_TRUE(answered);
    EXPECT_FALSE(hookedTwice);
    EXPECT_EQ(band, edge);
    EXPECT_EQ(inside, main);
    EXPECT_EQ(untouched, edge) << "the band covers the top rows";
    // The menu closed: its window went, the hooks were freed, the cache emptied.
    EXPECT_TRUE(MenuWndHooks.empty());
    EXPECT_TRUE(MenuInfoCache.empty());
    EXPECT_FALSE(SkinnedMenuShowing);
}

TEST_F(SkinMenuWindowTest, TheRegionCommandsReportAndSetTheChange) {
    LoadMenuSkin();
    HiddenPopup popup(80, 60);
    TacMnuWnd* hook = HookMenuWindow(popup.wnd);
    ASSERT_NE(hook, nullptr);
    // Hidden: the change is not noted.
    SendSkinCommand(popup.wnd, scmRegionChanged, 0);
    EXPECT_EQ(hook->RgnChanged, 0);
    ShowWindow(popup.wnd, SW_SHOWNOACTIVATE);
    // The erase count is taken after showing, so only erases caused by the commands below count.
    const int erases = popup.erases;
    SendSkinCommand(popup.wnd, scmRegionChanged, 0);
    EXPECT_EQ(hook->RgnChanged, 1);
    // Command 8 answers 1 while a change is noted, and the popup's own handler, counted in
    // regionChanged, never sees it.
    EXPECT_EQ(SendSkinCommand(popup.wnd, 8, 0), 1);
    EXPECT_EQ(popup.regionChanged, 0) << "the hook answered, not the window";
    EXPECT_EQ(SendSkinCommand(popup.wnd, scmGetApplication, 0), reinterpret_cast<LRESULT>(Application));
    // The skinned menus leave a window with a changed region alone.
    auto menu = MakePopup({L"One"});
    // With the change noted, PrepareMenuBG must not give the window a region; GetWindowRgn then
    // returns ERROR.
    Menus()->PrepareMenuBG(menu->Items()->Items(0), 80, 60, popup.wnd);
    UniqueGdiObject<HRGN> rgn(CreateRectRgn(0, 0, 0, 0));
    EXPECT_EQ(GetWindowRgn(popup.wnd, rgn.get()), ERROR);
    // A background paint clears it.
    SkinnedMenuShowing = true;
    Canvas32 c(80, 60, RGB(1, 2, 3));
    SendMessageW(popup.wnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(c.dc()), 0);
    EXPECT_EQ(hook->RgnChanged, 0);
    EXPECT_EQ(SendSkinCommand(popup.wnd, 8, 0), 0);
    EXPECT_EQ(popup.erases, erases) << "the hook painted the background itself";
}

TEST_F(SkinMenuWindowTest, MenuWindowsThatStayAreRedrawnAndTheLastOneFreesTheHooks) {
    LoadMenuSkin();
    // Both popups are shown without activation and hooked in the order first, second, so
    // MenuWndHooks[0] and [1] below follow that order.
    HiddenPopup first(80, 60), second(80, 60);
    ShowWindow(first.wnd, SW_SHOWNOACTIVATE);
    ShowWindow(second.wnd, SW_SHOWNOACTIVATE);
    ASSERT_NE(HookMenuWindow(first.wnd), nullptr);
    ASSERT_NE(HookMenuWindow(second.wnd), nullptr);
    // Notes the frame paints that reach the first window, in front of its hook.
    struct FramePaints : TWindowSubclass {
        int count = 0;
        FramePaints() : TWindowSubclass(L"VxMenuTestFramePaints") {}
        void WndProc(TMessage& msg) override {
            if (msg.Msg == WM_NCPAINT) ++count;
            CallPrevious(msg);
        }
    } frames;
    ASSERT_TRUE(frames.Attach(first.wnd));
    auto menu = MakePopup({L"One"});
    // PrepareMenuBG fills the cache with no window, so the emptying of MenuInfoCache on close can
    // be checked.
    Menus()->PrepareMenuBG(menu->Items()->Items(0), 80, 60, nullptr);
    SkinnedMenuShowing = true;
    // When the second popup closes while the first stays, the first gets its frame repainted. The
    // second's hook is kept in the list but marked Destroyed, and the cache and flag are reset.
    second.Close();
    EXPECT_GT(frames.count, 0) << "the menu that stays has its frame redrawn";
    frames.Detach();
    ASSERT_EQ(MenuWndHooks.size(), 2u);
    EXPECT_TRUE(MenuWndHooks[1]->Destroyed);
    EXPECT_FALSE(MenuWndHooks[0]->Destroyed);
    EXPECT_TRUE(MenuInfoCache.empty());
    EXPECT_FALSE(SkinnedMenuShowing);
    // Closing the last popup empties the hook list.
    first.Close();
    EXPECT_TRUE(MenuWndHooks.empty());
}

TEST_F(SkinMenuWindowTest, AMenuNotMeasuredByTheSkinKeepsItsOwnPainting) {
    LoadMenuSkin();
    HiddenPopup popup(80, 60);
    ShowWindow(popup.wnd, SW_SHOWNOACTIVATE);
    ASSERT_NE(HookMenuWindow(popup.wnd), nullptr);
    const TColor marker = RGB(1, 2, 3);
    // With SkinnedMenuShowing false, the hook passes WM_ERASEBKGND on: the popup's own erase count
    // rises by one and the marker survives.
    SkinnedMenuShowing = false;
    const int erases = popup.erases;
    Canvas32 own(80, 60, marker);
    SendMessageW(popup.wnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(own.dc()), 0);
    EXPECT_EQ(popup.erases, erases + 1);
    EXPECT_EQ(own.At(40, 30), marker);
    // With SkinnedMenuShowing true, the hook paints the menu colour itself and the popup's count
    // does not change.
    SkinnedMenuShowing = true;
    Canvas32 skinned(80, 60, marker);
    SendMessageW(popup.wnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(skinned.dc()), 0);
    EXPECT_EQ(popup.erases, erases + 1);
    EXPECT_EQ(skinned.At(40, 30), skin.Color("MAINMENU", "COLOR"));
    // The flag is global, so it is reset here to keep it from reaching later tests.
    SkinnedMenuShowing = false;
}

// ---- The MDI child's icon in the menu line ------------------------------------------

TEST_F(SkinMenuWindowTest, TheMdiChildsIconShowsForAMaximizedChildWithASystemMenuAndAnIcon) {
    EXPECT_FALSE(MDIChildIconShown()) << "no MDI main form";
    TOwnedComponent<skintest::TestProvider> provider(new skintest::TestProvider(nullptr));
    TOwnedComponent<TForm> frame(TCustomForm::New<TForm>(nullptr));
    frame->SetFormStyle(fsMDIForm);
    frame->SetBounds(0, 0, 400, 300);
    frame->HandleNeeded();
    provider->Form = frame.get();
    // MDISkinProvider is global; it is cleared at the end, after the child has been freed.
    MDISkinProvider = provider.get();
    TOwnedComponent<TForm> child(TCustomForm::New<TForm>(nullptr));
    child->SetFormStyle(fsMDIChild);
    child->SetBounds(10, 10, 200, 100);
    child->HandleNeeded();
    child->Show();
    ASSERT_EQ(frame->ActiveMDIChild(), child.get());
    const HICON icon = LoadIconW(nullptr, IDI_APPLICATION);
    // The icon alone is not enough; the child must also be maximized and have a system menu.
    SendMessageW(child->Handle(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
    EXPECT_FALSE(MDIChildIconShown()) << "not maximized";
    SendMessageW(frame->ClientHandle(), WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(child->Handle()), 0);
    ASSERT_TRUE(IsZoomed(child->Handle()));
    EXPECT_TRUE(MDIChildIconShown());
    // An empty set of border icons removes the system menu.
    child->SetBorderIcons({});
    EXPECT_FALSE(MDIChildIconShown()) << "no system menu";
    child.reset();
    MDISkinProvider = nullptr;
}

}  // namespace
