#include <gtest/gtest.h>

#include <map>

#include "StyMenuTestSupport.h"

namespace {

// Counts what the engine measures and draws, passing every request on.
struct EngineCounter {
    TStyPopupMenu* menu = nullptr;
    std::map<TMenuItem*, int> measured, drawn;
    void Measure(TObject* sender, TCanvas* canvas, int& w, int& h) {
        ++measured[static_cast<TMenuItem*>(sender)];
        menu->ExpandItemWidth(sender, canvas, w, h);
    }
    void Draw(TObject* sender, TCanvas* canvas, RECT r, TOwnerDrawState state) {
        ++drawn[static_cast<TMenuItem*>(sender)];
        menu->AdvancedDrawItem(sender, canvas, r, state);
    }
    void Wrap(TMenuItem* item) {
        item->OnMeasureItem = TMenuMeasureItemEvent::Of<&EngineCounter::Measure>(this);
        item->OnAdvancedDrawItem = TAdvancedMenuDrawItemEvent::Of<&EngineCounter::Draw>(this);
    }
};

struct ClickLog {
    EventLog log;
    void Click(TObject* s) { log.Add(static_cast<TMenuItem*>(s)->Caption()); }
};

// What the owner window saw when the menu opened.
HWND foregroundAtInit = nullptr;
bool initSeen = false;
WNDPROC ownerProc = nullptr;
LRESULT CALLBACK RecordingOwnerProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_INITMENUPOPUP && !initSeen) {
        initSeen = true;
        foregroundAtInit = GetForegroundWindow();
    }
    return CallWindowProcW(ownerProc, wnd, msg, wParam, lParam);
}

// What the open menu window looked like, read from a timer inside the loop.
struct OpenMenuView {
    bool found = false;
    RECT window{};
    RECT region{};
    int regionType = ERROR;
    COLORREF outer = 0, inner = 0, iconColumnLow = 0, background = 0;
};
OpenMenuView view;
enum class CloseBy { Escape, CancelMode, ChooseFirst };
CloseBy closeBy = CloseBy::Escape;

void CALLBACK InspectAndClose(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    HWND menuWnd = FindWindowW(L"#32768", nullptr);
    if (menuWnd && IsWindowVisible(menuWnd)) {
        view.found = true;
        GetWindowRect(menuWnd, &view.window);
        HRGN rgn = CreateRectRgn(0, 0, 0, 0);
        view.regionType = GetWindowRgn(menuWnd, rgn);
        GetRgnBox(rgn, &view.region);
        DeleteObject(rgn);
        HDC dc = GetWindowDC(menuWnd);
        view.outer = GetPixel(dc, 1, 10);
        view.inner = GetPixel(dc, 2, 10);
        // The icon column and background of the last visible item, above
        // the platform's own border below the items.
        const int h = view.window.bottom - view.window.top;
        view.iconColumnLow = GetPixel(dc, 8, h - 8);
        view.background = GetPixel(dc, 60, h - 8);

        ReleaseDC(menuWnd, dc);
    }
    switch (closeBy) {
        case CloseBy::Escape: PostMessageW(menuWnd ? menuWnd : PopupListWindow(), WM_KEYDOWN, VK_ESCAPE, 0); break;
        case CloseBy::CancelMode: SendMessageW(PopupListWindow(), WM_CANCELMODE, 0, 0); break;
        case CloseBy::ChooseFirst:
            PostMessageW(PopupListWindow(), WM_KEYDOWN, VK_DOWN, 0);
            PostMessageW(PopupListWindow(), WM_KEYDOWN, VK_RETURN, 0);
            break;
    }
}

class TrayMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        styler.reset(new TStyMenuStyler(nullptr));
        ApplyTrayStylerSettings(styler.get());
        menu.reset(new TStyPopupMenu(nullptr));
        menu->SetAutoHotkeys(maManual);
        items = BuildTrayItems(menu.get());
        menu->SetMenuStyler(styler.get());
        counter.menu = menu.get();
        Wrap(menu->Items());
        items.first->OnClick = TNotifyEvent::Of<&ClickLog::Click>(&clicks);
        view = OpenMenuView{};
        initSeen = false;
        foregroundAtInit = nullptr;
        ownerProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(PopupListWindow(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&RecordingOwnerProc)));
    }
    void TearDown() override {
        SetWindowLongPtrW(PopupListWindow(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ownerProc));
        menu.reset();
        styler.reset();
    }
    void Wrap(TMenuItem* parent) {
        for (int i = 0; i < parent->Count(); ++i) {
            counter.Wrap(parent->Items(i));
            Wrap(parent->Items(i));
        }
    }
    void PopupThroughTimer(CloseBy how) {
        closeBy = how;
        SetTimer(nullptr, 0, 300, &InspectAndClose);
        menu->Popup(200, 200);
    }

    MenuAnimationGuard animation;
    TOwnedComponent<TStyMenuStyler> styler;
    TOwnedComponent<TStyPopupMenu> menu;
    TrayItems items;
    EngineCounter counter;
    ClickLog clicks;
};

TEST_F(TrayMenuTest, OpensFramedAndClosesOnEscape) {
    PopupThroughTimer(CloseBy::Escape);
    ASSERT_TRUE(view.found);
    // Every visible item of the first window is measured and drawn by the engine.
    for (TMenuItem* item : {items.first, items.mode, items.last}) {
        EXPECT_GT(counter.measured[item], 0) << item->Caption();
        EXPECT_GT(counter.drawn[item], 0) << item->Caption();
    }
    EXPECT_EQ(counter.drawn[items.exit], 0);
    // Cut to the items less 17 on the right, framed in the border and background colours.
    const int w = view.window.right - view.window.left, h = view.window.bottom - view.window.top;
    EXPECT_EQ(view.regionType, SIMPLEREGION);
    EXPECT_EQ(view.region.left, 1);
    EXPECT_EQ(view.region.top, 1);
    EXPECT_EQ(view.region.right, w - 18);
    EXPECT_EQ(view.region.bottom, h - 1);
    EXPECT_EQ(view.outer, static_cast<COLORREF>(clGray));
    EXPECT_EQ(view.inner, 0x00FFFAFDu);
    // The hidden item leaves the menu's area alone: the last item's icon
    // column and background are the styler's colours.
    EXPECT_EQ(view.iconColumnLow, 0x00FFF9F9u);
    EXPECT_EQ(view.background, 0x00FFFAFDu);
    EXPECT_FALSE(IsWindowVisible(FindWindowW(L"#32768", nullptr)));
}

TEST_F(TrayMenuTest, ClosesOnCancelMode) {
    PopupThroughTimer(CloseBy::CancelMode);
    ASSERT_TRUE(view.found);
    EXPECT_FALSE(IsWindowVisible(FindWindowW(L"#32768", nullptr)));
}

TEST_F(TrayMenuTest, AChosenCommandReachesOnClick) {
    PopupThroughTimer(CloseBy::ChooseFirst);
    Pump(50);
    EXPECT_EQ(clicks.log.Joined(), L"Show window");
}

TEST_F(TrayMenuTest, TheOwnerIsForegroundWhenTheMenuOpensAndHearsWmNullAfterwards) {
    PopupThroughTimer(CloseBy::Escape);
    MSG msg{};
    EXPECT_TRUE(PeekMessageW(&msg, PopupListWindow(), WM_NULL, WM_NULL, PM_REMOVE));
    EXPECT_TRUE(initSeen);
    EXPECT_EQ(foregroundAtInit, PopupListWindow());
}

}  // namespace
