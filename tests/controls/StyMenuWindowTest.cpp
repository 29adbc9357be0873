#include <gtest/gtest.h>

#include "StyMenuTestSupport.h"
#include "toolkit/graphics/GdiScopes.h"

namespace {

LRESULT CALLBACK PlainProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(wnd, msg, wParam, lParam);
}

// A plain popup window standing in for a menu window: the framing does not
// look at the window's class.
class StandInMenuWindow {
public:
    StandInMenuWindow(int x, int y, int w, int h) {
        static const bool registered = [] {
            WNDCLASSEXW wc{};
            wc.cbSize = sizeof(wc);
            wc.lpfnWndProc = PlainProc;
            wc.hInstance = GetModuleHandleW(nullptr);
            wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
            wc.lpszClassName = L"VxStandInMenu";
            return RegisterClassExW(&wc) != 0;
        }();
        (void)registered;
        wnd = CreateWindowExW(WS_EX_TOOLWINDOW, L"VxStandInMenu", L"", WS_POPUP, x, y, w, h, nullptr, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
        ShowWindow(wnd, SW_SHOWNOACTIVATE);
    }
    ~StandInMenuWindow() { DestroyWindow(wnd); }
    // Paints the frame as the item painter does after an item.
    void Frame(TMenuItem* item) {
        const WindowDc dc(wnd);
        TCanvas canvas;
        canvas.SetHandle(dc.get());
        FramePopupMenuWindow(item, &canvas);
        canvas.SetHandle(nullptr);
    }
    RECT Window() const {
        RECT r{};
        GetWindowRect(wnd, &r);
        return r;
    }
    int RegionType(RECT* box) const {
        const UniqueGdiObject<HRGN> rgn(CreateRectRgn(0, 0, 0, 0));
        const int type = GetWindowRgn(wnd, rgn.get());
        GetRgnBox(rgn.get(), box);
        return type;
    }
    COLORREF Pixel(int x, int y) const {
        const WindowFrameDc dc(wnd);
        return GetPixel(dc.get(), x, y);
    }
    HWND wnd;
};

class MenuWindowTest : public TrayMenuTest {};

TEST_F(MenuWindowTest, FirstWindowIsCutMovedOnceAndFramed) {
    StandInMenuWindow w(300, 300, 200, 100);
    const auto original = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(w.wnd, GWLP_WNDPROC));
    w.Frame(items.first);
    RECT box{};
    EXPECT_EQ(w.RegionType(&box), SIMPLEREGION);
    EXPECT_EQ(box.left, 1);
    EXPECT_EQ(box.top, 1);
    EXPECT_EQ(box.right, 182);
    EXPECT_EQ(box.bottom, 99);
    RECT r = w.Window();
    EXPECT_EQ(r.left, 299);
    EXPECT_EQ(r.top, 298);
    EXPECT_EQ(r.right - r.left, 200);
    EXPECT_TRUE(MenuWindowHooked(w.wnd));
    EXPECT_EQ(GetWindowLongPtrW(w.wnd, GWLP_USERDATA), 0);  // the owner's slot stays the owner's
    // Later items frame again but move no more.
    w.Frame(items.mode);
    r = w.Window();
    EXPECT_EQ(r.left, 299);
    EXPECT_EQ(r.top, 298);
    // Outer frame along (1, 1, 182, 99) in the border colour, inner one in the background colour.
    for (auto [x, y] : {std::pair{1, 50}, std::pair{181, 50}, std::pair{100, 1}, std::pair{100, 98}})
        EXPECT_EQ(w.Pixel(x, y), static_cast<COLORREF>(clGray)) << x << "," << y;
    for (auto [x, y] : {std::pair{2, 50}, std::pair{180, 50}, std::pair{100, 2}, std::pair{100, 97}})
        EXPECT_EQ(w.Pixel(x, y), 0x00FFFAFDu) << x << "," << y;

    // Hidden: the window's own procedure and shape come back.
    ShowWindow(w.wnd, SW_HIDE);
    EXPECT_FALSE(MenuWindowHooked(w.wnd));
    EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrW(w.wnd, GWLP_WNDPROC)), original);
    EXPECT_EQ(w.RegionType(&box), ERROR);
    // Shown and painted again: subclassed and moved again.
    ShowWindow(w.wnd, SW_SHOWNOACTIVATE);
    w.Frame(items.first);
    r = w.Window();
    EXPECT_EQ(r.left, 298);
    EXPECT_EQ(r.top, 296);
    EXPECT_TRUE(MenuWindowHooked(w.wnd));
}

TEST_F(MenuWindowTest, MessagesStillReachTheSavedProcedure) {
    StandInMenuWindow w(300, 300, 200, 100);
    w.Frame(items.first);
    EXPECT_EQ(SendMessageW(w.wnd, WM_ERASEBKGND, 0, 0), 1);
    SetWindowTextW(w.wnd, L"seen");  // WM_SETTEXT through to DefWindowProc
    wchar_t text[16]{};
    GetWindowTextW(w.wnd, text, 16);
    EXPECT_STREQ(text, L"seen");
    // WM_CLOSE restores first and still reaches the saved procedure, which destroys the window.
    SendMessageW(w.wnd, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(w.wnd));
}

TEST_F(MenuWindowTest, ASubmenuOnTheRightMovesAndGrows) {
    StandInMenuWindow w(400, 300, 150, 80);
    w.Frame(items.checked);  // a second-level item
    const RECT r = w.Window();
    EXPECT_EQ(r.left, 400 - 14);
    EXPECT_EQ(r.right - r.left, 167);
    EXPECT_EQ(r.top, 300);
    RECT box{};
    w.RegionType(&box);
    EXPECT_EQ(box.right, 132);
    EXPECT_EQ(box.bottom, 79);
    EXPECT_EQ(w.Pixel(131, 40), static_cast<COLORREF>(clGray));  // the frame coincides with the region
}

TEST_F(MenuWindowTest, NothingForADcWithoutWindow) {
    TestDib dib(20, 20);
    TCanvas canvas;
    canvas.SetHandle(dib.dc);
    FramePopupMenuWindow(items.first, &canvas);
    canvas.SetHandle(nullptr);
    EXPECT_EQ(dib.At(1, 1), RGB(1, 2, 3));
}

TEST(MenuAnimation, OffWhileRunningAndRestoredByTheStopFunction) {
    MenuAnimationGuard guard;
    for (BOOL before : {TRUE, FALSE}) {
        SystemParametersInfoW(SPI_SETMENUANIMATION, 0, reinterpret_cast<PVOID>(static_cast<INT_PTR>(before)),
                              SPIF_SENDCHANGE);
        SaveAndDisableMenuAnimation();
        EXPECT_FALSE(MenuAnimationNow());
        RestoreMenuAnimation();
        EXPECT_EQ(MenuAnimationNow(), before);
    }
}

}  // namespace
