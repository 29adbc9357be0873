/*
 * Opens a styled popup menu with tray items and inspects it from a thread timer that fires inside
 * the platform's modal menu loop. The timer reads the menu window's rect, region, a few frame
 * pixels and item rects into globals, then ends the loop by Escape, cancel mode or choosing the
 * first item. A subclass on the popup list window records the foreground window at the first
 * WM_INITMENUPOPUP. EngineCounter wraps every item's measure and draw events, counting them and
 * forwarding to the engine. The remaining tests cover position correction through an overridden
 * TrackAt, update brackets, the private styler's lifetime, GDI+ and menu-animation startup, and
 * the fixed version property.
 */
#include <gtest/gtest.h>

#include <map>

#include "StyMenuTestSupport.h"
#include "toolkit/core/Subclass.h"
#include "toolkit/graphics/GdiPlusStartup.h"
#include "toolkit/graphics/GdiScopes.h"

namespace {

// Counts what the engine measures and draws, passing every request on.
struct EngineCounter {
    // Set in SetUp before the menu opens; both handlers forward to it, so it must point at the
    // live menu.
    TStyPopupMenu* menu = nullptr;
    // Keyed by item; operator[] creates a zero entry, so an item never measured or drawn reads 0,
    // which the check on the exit item relies on.
    std::map<TMenuItem*, int> measured, drawn;
    void Measure(TObject* sender, TCanvas* canvas, int& w, int& h) {
        ++measured[static_cast<TMenuItem*>(sender)];
        // Forwarding keeps the engine's own width expansion in the path, so counting does not
        // change the sizes being tested.
        menu->ExpandItemWidth(sender, canvas, w, h);
    }
    void Draw(TObject* sender, TCanvas* canvas, RECT r, TOwnerDrawState state) {
        ++drawn[static_cast<TMenuItem*>(sender)];
        menu->AdvancedDrawItem(sender, canvas, r, state);
    }
    void Wrap(TMenuItem* item) {
        // Overwrites whatever handlers the menu hooked on the item; Measure and Draw put the
        // engine's handlers back behind the count.
        item->OnMeasureItem = TMenuMeasureItemEvent::Of<&EngineCounter::Measure>(this);
        item->OnAdvancedDrawItem = TAdvancedMenuDrawItemEvent::Of<&EngineCounter::Draw>(this);
    }
};

struct ClickLog {
    EventLog log;
    // Logs the caption, so tests compare chosen commands by their text.
    void Click(TObject* s) { log.Add(static_cast<TMenuItem*>(s)->Caption()); }
};

// What the owner window saw when the menu opened.
HWND foregroundAtInit = nullptr;
// Only the first WM_INITMENUPOPUP is recorded; SetUp clears this for each test.
bool initSeen = false;
const wchar_t kRecordingOwner[] = L"VxTestRecordingOwner";
void RecordingOwner(HWND wnd, TMessage& msg) {
    if (msg.Msg == WM_INITMENUPOPUP && !initSeen) {
        initSeen = true;
        // Taken at the moment the menu initialises; the owner test expects the popup list window
        // here.
        foregroundAtInit = GetForegroundWindow();
    }
    // Every message is passed on, so the owner behaves as it would without the subclass.
    CallPrevious(wnd, msg);
}

// What the open menu window looked like, read from a timer inside the loop.
struct OpenMenuView {
    bool found = false;
    RECT window{};
    RECT region{};
    // Stays ERROR until the timer reads a region, so a run that never found the menu window cannot
    // pass the region checks by accident.
    int regionType = ERROR;
    COLORREF outer = 0, inner = 0, iconColumnLow = 0, background = 0;
    RECT itemsRect{};     // what the painter takes as the menu's area
    RECT visibleUnion{};  // the items the window really holds
};
// Global because the timer callback has no context argument; SetUp points it at the tray menu's
// first item.
TMenuItem* firstItem = nullptr;
OpenMenuView view;
enum class CloseBy { Escape, CancelMode, ChooseFirst };
// Read by InspectAndClose to choose how it ends the menu loop.
CloseBy closeBy = CloseBy::Escape;

// The timer has no window, so it is delivered by the message loop the menu's modal tracking runs,
// while the menu is open; it kills itself first so it runs once.
void CALLBACK InspectAndClose(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    // "#32768" is the platform's popup menu window class; the first such window is taken as the
    // open menu.
    HWND menuWnd = FindWindowW(L"#32768", nullptr);
    if (menuWnd && IsWindowVisible(menuWnd)) {
        view.found = true;
        GetWindowRect(menuWnd, &view.window);
        // GetWindowRgn copies into an existing region, so an empty one is created first; the
        // wrapper deletes it on scope exit.
        const UniqueGdiObject<HRGN> rgn(CreateRectRgn(0, 0, 0, 0));
        view.regionType = GetWindowRgn(menuWnd, rgn.get());
        GetRgnBox(rgn.get(), &view.region);
        // A window DC covers the non-client frame, so x = 1 and x = 2 sample the outer and inner
        // border lines in window coordinates.
        const WindowFrameDc frameDc(menuWnd);
        HDC dc = frameDc.get();
        view.outer = GetPixel(dc, 1, 10);
        view.inner = GetPixel(dc, 2, 10);
        // The icon column and background of the last visible item, above
        // the platform's own border below the items.
        const int h = view.window.bottom - view.window.top;
        // Eight pixels above the bottom edge, x = 8 falls in the icon column and x = 60 in the
        // item background.
        view.iconColumnLow = GetPixel(dc, 8, h - 8);
        view.background = GetPixel(dc, 60, h - 8);

        view.itemsRect = MenuItemsRect(firstItem, menuWnd);
        HMENU native = firstItem->Parent()->Handle();
        // UnionRect with an empty rect yields the other one, so the reset visibleUnion starts the
        // union cleanly and a failed GetMenuItemRect, leaving r empty, adds nothing.
        for (int i = 0; i < 3; ++i) {
            RECT r{};
            GetMenuItemRect(menuWnd, native, static_cast<UINT>(i), &r);
            UnionRect(&view.visibleUnion, &view.visibleUnion, &r);
        }
    }
    switch (closeBy) {
        // With no menu window found, Escape goes to the popup list window instead so the loop
        // still ends; posting queues it for the menu loop rather than acting inside the timer.
        case CloseBy::Escape: PostMessageW(menuWnd ? menuWnd : PopupListWindow(), WM_KEYDOWN, VK_ESCAPE, 0); break;
        // Sent directly, so tracking is cancelled before the callback returns.
        case CloseBy::CancelMode: SendMessageW(PopupListWindow(), WM_CANCELMODE, 0, 0); break;
        case CloseBy::ChooseFirst:
            // Down highlights the first item and Return chooses it; posting both keeps them in
            // that order in the menu loop's queue.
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
        // Linked after the items are built, and before Wrap, so the counter's handlers replace the
        // ones the menu hooks.
        menu->SetMenuStyler(styler.get());
        counter.menu = menu.get();
        Wrap(menu->Items());
        items.first->OnClick = TNotifyEvent::Of<&ClickLog::Click>(&clicks);
        firstItem = items.first;
        // The globals outlive a test, so each one starts from an empty view and no recorded init.
        view = OpenMenuView{};
        initSeen = false;
        foregroundAtInit = nullptr;
        // TearDown detaches this before destroying the menu, so the subclass never outlives the
        // test.
        AttachSubclass(PopupListWindow(), kRecordingOwner, nullptr, &RecordingOwner);
    }
    void TearDown() override {
        DetachSubclass(PopupListWindow(), kRecordingOwner);
        menu.reset();
        styler.reset();
    }
    // Recursive, so submenu items are counted as well as top-level ones.
    void Wrap(TMenuItem* parent) {
        for (int i = 0; i < parent->Count(); ++i) {
            counter.Wrap(parent->Items(i));
            Wrap(parent->Items(i));
        }
    }
    // Popup blocks in the menu loop until the 300 ms timer closes it, so view is filled once Popup
    // returns.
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
    // The hidden exit item is never drawn.
    EXPECT_EQ(counter.drawn[items.exit], 0);
    // Cut to the items less 17 on the right, framed in the border and background colours.
    const int w = view.window.right - view.window.left, h = view.window.bottom - view.window.top;
    EXPECT_EQ(view.regionType, SIMPLEREGION);
    EXPECT_EQ(view.region.left, 1);
    EXPECT_EQ(view.region.top, 1);
    // The region starts 1 px inside the window and stops 18 px short of its right edge: 1 px of
    // border plus the 17 px cut.
    EXPECT_EQ(view.region.right, w - 18);
    EXPECT_EQ(view.region.bottom, h - 1);
    EXPECT_EQ(view.outer, static_cast<COLORREF>(clGray));
    EXPECT_EQ(view.inner, 0x00FFFAFDu);
    // The hidden item leaves the menu's area alone: the last item's icon
    // column and background are the styler's colours.
    EXPECT_TRUE(EqualRect(&view.itemsRect, &view.visibleUnion));
    EXPECT_EQ(view.iconColumnLow, 0x00FFF9F9u);
    EXPECT_EQ(view.background, 0x00FFFAFDu);
    // After Popup returns no menu window is still visible, whichever way it was closed.
    EXPECT_FALSE(IsWindowVisible(FindWindowW(L"#32768", nullptr)));
}

TEST_F(TrayMenuTest, ClosesOnCancelMode) {
    PopupThroughTimer(CloseBy::CancelMode);
    ASSERT_TRUE(view.found);
    EXPECT_FALSE(IsWindowVisible(FindWindowW(L"#32768", nullptr)));
}

TEST_F(TrayMenuTest, AChosenCommandReachesOnClick) {
    PopupThroughTimer(CloseBy::ChooseFirst);
    // Lets the posted command reach OnClick after the menu loop has ended.
    Pump(50);
    EXPECT_EQ(clicks.log.Joined(), L"Show window");
}

TEST_F(TrayMenuTest, TheOwnerIsForegroundWhenTheMenuOpensAndHearsWmNullAfterwards) {
    PopupThroughTimer(CloseBy::Escape);
    MSG msg{};
    // The owner gets a WM_NULL queued once the menu closes; PM_REMOVE takes it so it does not leak
    // into later tests.
    EXPECT_TRUE(PeekMessageW(&msg, PopupListWindow(), WM_NULL, WM_NULL, PM_REMOVE));
    EXPECT_TRUE(initSeen);
    EXPECT_EQ(foregroundAtInit, PopupListWindow());
}

}  // namespace

namespace {

// Records where the styled menu hands the menu to the platform.
class RecordingPopup : public TStyPopupMenu {
public:
    using TStyPopupMenu::TStyPopupMenu;
    // Stay -1 until TrackAt runs, which shows whether Popup reached the platform call at all.
    int trackedX = -1, trackedY = -1;

protected:
    // No base call: no real menu opens, and the test only sees the corrected position.
    void TrackAt(int x, int y) override {
        trackedX = x;
        trackedY = y;
    }
};

struct FixedWidth {
    // A fixed 120 px item width makes the engine's width, and so the position arithmetic,
    // predictable.
    void Measure(TObject*, TCanvas*, int& w, int&) { w = 120; }
};

// Only the virtual screen width is overridden to 1920; every other metric is the real one.
int Desktop1920(int index) { return index == SM_CXVIRTUALSCREEN ? 1920 : GetSystemMetrics(index); }
const TScreenPlatform kDesktop1920{&Desktop1920, nullptr, nullptr};

TEST(StyPopupMenu, PopupPositionCorrection) {
    Screen->SetPlatform(&kDesktop1920);
    struct Row {
        TPopupAlignment alignment;
        int x, expected;
    } rows[] = {
        {paRight, 500, 517},   // room on the left
        {paRight, 100, 100},   // none: 100 - 17 - 137 < 0
        {paLeft, 1910, 1919},  // no room on the right: +17, then capped
        {paLeft, 1800, 1817}, {paLeft, 500, 500}, {paCenter, 500, 508},
    };
    FixedWidth width;
    // Each row gets a fresh two-item menu whose first item is 120 px wide; only x is corrected, y
    // always arrives unchanged.
    for (const Row& r : rows) {
        TOwnedComponent<RecordingPopup> menu(new RecordingPopup(nullptr));
        TMenuItem* first = AddMenuItem(menu.get(), menu->Items(), L"First");
        first->OnMeasureItem = TMenuMeasureItemEvent::Of<&FixedWidth::Measure>(&width);
        AddMenuItem(menu.get(), menu->Items(), L"Second");
        menu->SetAlignment(r.alignment);
        menu->Popup(r.x, 40);
        EXPECT_EQ(menu->trackedX, r.expected) << r.alignment << " at " << r.x;
        EXPECT_EQ(menu->trackedY, 40);
    }
    // An empty menu is passed through uncorrected, even 30 px beyond the 1920 px screen.
    TOwnedComponent<RecordingPopup> empty(new RecordingPopup(nullptr));
    empty->SetAlignment(paCenter);
    empty->Popup(POINT{1950, 7});  // through the virtual Popup(X, Y)
    EXPECT_EQ(empty->trackedX, 1950);
    // EXPECT failures do not return early, so the real screen platform is always restored here.
    Screen->SetPlatform(nullptr);
}

TEST(StyPopupMenu, UpdateBracketsHoldTheHooksBack) {
    TOwnedComponent<TStyPopupMenu> menu(new TStyPopupMenu(nullptr));
    TMenuItem* before = AddMenuItem(menu.get(), menu->Items(), L"Before");
    // An item added outside an update bracket is hooked at once for both drawing and measuring.
    EXPECT_TRUE(before->OnAdvancedDrawItem.Is<&TStyPopupMenu::AdvancedDrawItem>());
    EXPECT_TRUE(before->OnMeasureItem.Is<&TStyPopupMenu::ExpandItemWidth>());
    menu->BeginUpdate();
    menu->BeginUpdate();
    // Two begins and one end leave the menu still updating, so the item added next gets no hooks
    // until the final EndUpdate.
    menu->EndUpdate();
    TMenuItem* during = AddMenuItem(menu.get(), menu->Items(), L"During");
    EXPECT_TRUE(menu->MenuUpdating());
    EXPECT_FALSE(during->OnAdvancedDrawItem);
    EXPECT_FALSE(during->OnMeasureItem);
    menu->EndUpdate();
    EXPECT_FALSE(menu->MenuUpdating());
    EXPECT_TRUE(during->OnAdvancedDrawItem.Is<&TStyPopupMenu::AdvancedDrawItem>());
    menu->EndUpdate();  // one too many is harmless
    EXPECT_FALSE(menu->MenuUpdating());
}

TEST(StyPopupMenu, PrivateStylerWhenNoneIsLinked) {
    TOwnedComponent<TStyPopupMenu> menu(new TStyPopupMenu(nullptr));
    // With no styler linked the menu creates its own private one and uses it as the current
    // styler.
    ASSERT_NE(menu->InternalMenuStyler(), nullptr);
    EXPECT_EQ(menu->InternalMenuStyler()->Name(), L"InternalMenuStyler");
    EXPECT_EQ(menu->GetCurrentMenuStyler(), menu->InternalMenuStyler());
    EXPECT_EQ(menu->MenuStyler(), nullptr);

    TOwnedComponent<TStyMenuStyler> styler(new TStyMenuStyler(nullptr));
    styler->SetMenuBorderColor(clGray);
    menu->SetMenuStyler(styler.get());
    // Linking a styler frees the private one and sets the styler's back-link to the menu.
    EXPECT_EQ(menu->InternalMenuStyler(), nullptr);
    EXPECT_EQ(menu->GetCurrentMenuStyler(), styler.get());
    EXPECT_EQ(styler->Menu(), menu.get());

    // Unlinked: a new private styler with the default look.
    menu->SetMenuStyler(nullptr);
    ASSERT_NE(menu->InternalMenuStyler(), nullptr);
    EXPECT_EQ(menu->InternalMenuStyler()->Name(), L"InternalMenuStyler");
    // A fresh private styler has the default border colour, not the gray set on the unlinked one.
    EXPECT_EQ(menu->GetCurrentMenuStyler()->MenuBorderColor(), 0x007C7C94);
    EXPECT_TRUE(menu->InternalMenuStyler()->ComponentStyle() & csSubComponent);
    EXPECT_EQ(styler->Menu(), nullptr);

    // A linked styler that is destroyed: the same.
    menu->SetMenuStyler(styler.get());
    // Destroying the linked styler makes the menu create a private styler again.
    styler.reset();
    ASSERT_NE(menu->InternalMenuStyler(), nullptr);
    EXPECT_EQ(menu->GetCurrentMenuStyler(), menu->InternalMenuStyler());
    EXPECT_EQ(menu->InternalMenuStyler()->Name(), L"InternalMenuStyler");
}

struct OwnDrawing {
    int drawn = 0;
    void Draw(TObject*, TCanvas*, RECT, bool) { ++drawn; }
};

TEST(StyPopupMenu, APrivateStylerStillLoadingStaysUntilLoaded) {
    TOwnedComponent<TComponent> form(new TComponent(nullptr));
    auto* menu = new TStyPopupMenu(form.get());
    auto* styler = new TStyMenuStyler(form.get());
    {
        LoadingScope loading(form.get());
        menu->SetMenuStyler(styler);
        // While loading, the private styler is kept alongside the linked one, and is freed only
        // when the loading scope ends.
        EXPECT_NE(menu->InternalMenuStyler(), nullptr);  // still loading with the menu
        EXPECT_EQ(menu->GetCurrentMenuStyler(), styler);
    }
    EXPECT_EQ(menu->InternalMenuStyler(), nullptr);
    // After loading, the linked styler's properties read as defaults and its IconBar object
    // exists.
    EXPECT_EQ(ReadOrdProp(styler, L"MenuBorderColor"), 0x007C7C94);
    EXPECT_NE(ReadObjectProp(styler, L"IconBar"), nullptr);
}

TEST(StyPopupMenu, AnItemWithItsOwnDrawHandlerKeepsIt) {
    TOwnedComponent<TStyPopupMenu> menu(new TStyPopupMenu(nullptr));
    OwnDrawing own;
    auto* item = new TMenuItem(menu.get());
    item->SetCaption(L"Own");
    item->OnDrawItem = TMenuDrawItemEvent::Of<&OwnDrawing::Draw>(&own);
    menu->Items()->Add(item);
    // An item with its own OnDrawItem is not given the advanced draw hook, though measuring is
    // still hooked.
    EXPECT_FALSE(item->OnAdvancedDrawItem);
    EXPECT_TRUE(item->OnDrawItem.Is<&OwnDrawing::Draw>());
    EXPECT_TRUE(item->OnMeasureItem.Is<&TStyPopupMenu::ExpandItemWidth>());
}

TEST(StyPopupMenu, DirectUpdateHooksAtOnceEvenWhileUpdating) {
    TOwnedComponent<TStyPopupMenu> menu(new TStyPopupMenu(nullptr));
    // With direct update set, items are hooked at once even inside BeginUpdate.
    menu->SetDirectUpdate(true);
    menu->BeginUpdate();
    TMenuItem* item = AddMenuItem(menu.get(), menu->Items(), L"Now");
    EXPECT_TRUE(item->OnAdvancedDrawItem.Is<&TStyPopupMenu::AdvancedDrawItem>());
    menu->EndUpdate();
}

TEST(StyMenusLifetime, StartAndStopForTheProgram) {
    MenuAnimationGuard guard;
    SystemParametersInfoW(SPI_SETMENUANIMATION, 0, reinterpret_cast<PVOID>(static_cast<INT_PTR>(TRUE)),
                          SPIF_SENDCHANGE);
    // GDI+ is shut down first so StyMenusStartup can be seen starting it; it is restarted at the
    // end for the remaining tests.
    StyGDIPShutdown();
    StyMenusStartup();
    EXPECT_TRUE(GdiPlusActive());
    // Startup turns menu animation off, which was switched on just before; shutdown turns it back
    // on.
    EXPECT_FALSE(MenuAnimationNow());
    StyMenusShutdown();
    EXPECT_FALSE(GdiPlusActive());
    EXPECT_TRUE(MenuAnimationNow());
    ASSERT_TRUE(StyGDIPStartup());
}

TEST(StyPopupMenu, VersionIgnoresWrites) {
    TOwnedComponent<TStyPopupMenu> menu(new TStyPopupMenu(nullptr));
    menu->SetVersion(L"1.0.0.0");
    // The setter is ignored, and so is the property write a stored form would make.
    EXPECT_EQ(menu->Version(), L"2.5.3.4");
    EXPECT_TRUE(WriteStrProp(menu.get(), L"Version", L"9.9.9.9"));  // as a stored form would
    EXPECT_EQ(ReadStrProp(menu.get(), L"Version"), L"2.5.3.4");
    EXPECT_EQ(ReadOrdProp(menu.get(), L"ShowNotes"), 1);
    EXPECT_EQ(menu->PackedVersion(), 0x02050304u);
    EXPECT_TRUE(menu->OwnerDraw());
    // A styled menu yields its IStyledMenu interface, a plain TPopupMenu yields null.
    EXPECT_EQ(MenuIntfOf(menu.get()), static_cast<IStyledMenu*>(menu.get()));
    TOwnedComponent<TPopupMenu> plain(new TPopupMenu(nullptr));
    EXPECT_EQ(MenuIntfOf(plain.get()), nullptr);
}

}  // namespace
