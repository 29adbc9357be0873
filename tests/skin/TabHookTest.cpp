// The tab control and page hooks on hidden real tab controls: the skinned
// tab rectangles as a table and on the control in each position and in
// button style, the page section by tab position (or the hook's own, or
// "CHECKBOX" without tabs), the active tab drawn last and larger, rows
// painted from the first up, the side captions turned, the tabs' up-down
// child getting a spin hook, pages painted with the control's background,
// and the unit's end freeing the page hooks.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "imaging/sMessages.h"
#include "skin/data/sCommonData.h"
#include "skin/data/sSkinManager.h"
#include "skin/hooks/MenuWindowHook.h"
#include "skin/hooks/SpinTrackHooks.h"
#include "skin/hooks/TabHooks.h"
#include "tests/skin/ExtendedSkinFixture.h"
#include "tests/skin/TabTestControls.h"
#include "toolkit/graphics/Bitmap.h"
#include "toolkit/windows/Forms.h"

namespace {

using extskin::At;
using extskin::Print;

// The page sections by tab position, and the tab sections' colours: frame
// per state (normal, hot, active) and the normal and hot insides.
constexpr TColor kPage[4] = {0x3050A0, 0x4060B0, 0x5070C0, 0x6080D0};
constexpr const char* kPageSections[4] = {"PAGECONTROL", "PAGECONTROLBOTTOM", "PAGECONTROLLEFT", "PAGECONTROLRIGHT"};
constexpr const char* kTabSections[4] = {"TABTOP", "TABBOTTOM", "TABLEFT", "TABRIGHT"};
constexpr TColor kTabFrame[3] = {0x10C030, 0x20D040, 0x30E050};
constexpr TColor kTabInside = 0xA03010, kTabHotInside = 0xB04020;
constexpr TColor kTabFont = 0x0000C0, kTabHotFont = 0x00C0C0;
constexpr TColor kOwnSection = 0x708090;
constexpr TColor kButtonFrame[3] = {0x406010, 0x507020, 0x608030};

struct TabSkin {
    static void Extend(skingen::SkinGenerator& skin) {
        for (int i = 0; i < 4; ++i) skin.Set(kPageSections[i], "COLOR", kPage[i]);
        skin.Set("OWNPAGES", "COLOR", kOwnSection);
        for (const char* section : kTabSections) {
            skin.Set(section, "STATES", 3);
            skin.Set(section, "COLOR", kTabInside);
            skin.Set(section, "HOTCOLOR", kTabHotInside);
            skin.Set(section, "FONTCOLOR", kTabFont);
            skin.Set(section, "HOTFONTCOLOR", kTabHotFont);
            auto frame = extskin::SolidStates(3, 8, 8, {kTabFrame[0], kTabFrame[1], kTabFrame[2]});
            frame.giveWidths = true;
            frame.wl = frame.wt = frame.wr = frame.wb = 2;
            skin.AddImage(section, "BORDERSMASK", frame);
        }
        auto button = extskin::SolidStates(3, 8, 8, {kButtonFrame[0], kButtonFrame[1], kButtonFrame[2]});
        button.giveWidths = true;
        button.wl = button.wt = button.wr = button.wb = 2;
        skin.AddImage("BUTTON", "BORDERSMASK", button);
    }
    static void Rewrite(const skingen::SkinGenerator&, const std::wstring&) {}
};

// A page window as dialogs make them: it paints nothing of its own.
constexpr wchar_t kPageClass[] = L"VxPlainPage";
void RegisterPageClass() {
    static const bool registered = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = &DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = kPageClass;
        return RegisterClassW(&wc) != 0;
    }();
    ASSERT_TRUE(registered);
}

class TabHookTest : public extskin::ExtendedSkinTest<TabSkin> {
protected:
    HWND Tabs(DWORD style, int w, int h, int count, int x = 10, int y = 10) {
        HWND wnd = Child(WC_TABCONTROLW, style | WS_CLIPSIBLINGS, x, y, w, h);
        for (int i = 0; i < count; ++i) {
            std::wstring text = L"Tab " + std::to_wstring(i);
            TCITEMW item{};
            item.mask = TCIF_TEXT;
            item.pszText = text.data();
            SendMessageW(wnd, TCM_INSERTITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
        }
        return wnd;
    }
    THookOwner<TacTabControlWnd> TabHook(HWND wnd, const std::wstring& section = L"PAGECONTROL") {
        return MakeHook<TacTabControlWnd>(wnd, nullptr, manager, section, false);
    }
    static RECT ItemRect(HWND wnd, int i) {
        RECT r{};
        SendMessageW(wnd, TCM_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r));
        return r;
    }
    static std::string Str(const RECT& r) {
        return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
               std::to_string(r.bottom);
    }
};

// ---- Tab rectangles -------------------------------------------------------------------

// The skinned rectangle of a tab from its item rectangle (10, 20, 60, 40):
// the active one larger and reaching over the page, the inactive ones
// reaching under it; button styles and empty rectangles stay.
TEST(SkinTabRectOf, Table) {
    struct Row {
        TTabPosition position;
        TTabStyle style;
        bool active;
        RECT expected;
    };
    const RECT item{10, 20, 60, 40};
    const Row rows[] = {
        {tpTop, tsTabs, true, {8, 18, 62, 42}},
        {tpTop, tsTabs, false, {10, 20, 59, 44}},
        {tpBottom, tsTabs, true, {8, 17, 62, 41}},
        {tpBottom, tsTabs, false, {10, 18, 59, 40}},
        {tpLeft, tsTabs, true, {9, 18, 63, 41}},
        {tpLeft, tsTabs, false, {10, 19, 63, 40}},
        {tpRight, tsTabs, true, {7, 18, 61, 42}},
        {tpRight, tsTabs, false, {8, 19, 59, 40}},
        {tpTop, tsButtons, true, item},
        {tpLeft, tsFlatButtons, false, item},
    };
    for (const Row& r : rows) {
        const RECT got = SkinTabRectOf(item, r.position, r.style, r.active);
        EXPECT_TRUE(EqualRect(&got, &r.expected))
            << "position " << r.position << " style " << r.style << (r.active ? " active " : " inactive ") << got.left
            << "," << got.top << "," << got.right << "," << got.bottom;
    }
    const RECT empty{};
    const RECT got = SkinTabRectOf(empty, tpTop, tsTabs, true);
    EXPECT_TRUE(IsRectEmpty(&got));
}

TEST(TabStyleDecoding, Table) {
    struct Row {
        LONG_PTR style;
        TTabPosition position;
        TTabStyle tabStyle;
    };
    const Row rows[] = {
        {0, tpTop, tsTabs},
        {TCS_BOTTOM, tpBottom, tsTabs},
        {TCS_VERTICAL, tpLeft, tsTabs},
        {TCS_VERTICAL | TCS_RIGHT, tpRight, tsTabs},
        {TCS_BUTTONS, tpTop, tsButtons},
        {TCS_BUTTONS | TCS_FLATBUTTONS, tpTop, tsFlatButtons},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(TabPositionOfStyle(r.style), r.position) << std::hex << r.style;
        EXPECT_EQ(TabStyleOfStyle(r.style), r.tabStyle) << std::hex << r.style;
    }
}

// Side captions: the base font's height, slant, underline, strike-out and
// charset at weight 400, turned by the escapement given; "MS Sans Serif"
// becomes "Arial", any other face stays.
TEST(RotatedTabFont, Table) {
    LOGFONTW base{};
    base.lfHeight = -13;
    base.lfWeight = FW_BOLD;
    base.lfItalic = TRUE;
    base.lfUnderline = TRUE;
    base.lfStrikeOut = FALSE;
    base.lfCharSet = EASTEUROPE_CHARSET;
    struct Row {
        const wchar_t* face;
        int escapement;
        const wchar_t* expected;
    };
    const Row rows[] = {
        {L"MS Sans Serif", -2700, L"Arial"},
        {L"ms sans serif", -900, L"Arial"},
        {L"Tahoma", -900, L"Tahoma"},
        {L"MS Shell Dlg", -2700, L"MS Shell Dlg"},
    };
    for (const Row& r : rows) {
        lstrcpynW(base.lfFaceName, r.face, LF_FACESIZE);
        const LOGFONTW lf = RotatedTabFont(base, r.escapement);
        EXPECT_STREQ(lf.lfFaceName, r.expected);
        EXPECT_EQ(lf.lfEscapement, r.escapement);
        EXPECT_EQ(lf.lfOrientation, r.escapement);
        EXPECT_EQ(lf.lfWeight, FW_NORMAL);
        EXPECT_EQ(lf.lfHeight, -13);
        EXPECT_EQ(lf.lfItalic, TRUE);
        EXPECT_EQ(lf.lfUnderline, TRUE);
        EXPECT_EQ(lf.lfStrikeOut, FALSE);
        EXPECT_EQ(lf.lfCharSet, EASTEUROPE_CHARSET);
    }
}

// The kinds are made through the hook base's class reference; a tab hook
// given no section takes "PAGECONTROL".
TEST_F(TabHookTest, MadeThroughTheClassReference) {
    HWND tabs = Tabs(0, 200, 120, 1);
    THookOwner<> tab = HookClass<TacTabControlWnd>().Create(tabs, nullptr, manager, L"", false);
    ASSERT_TRUE(dynamic_cast<TacTabControlWnd*>(tab.get()));
    EXPECT_EQ(tab->SkinData->SkinSection(), L"PAGECONTROL");
    EXPECT_EQ(FindHook(tabs), tab.get());
    tab.reset();
    THookOwner<> pages = HookClass<TacPageControlWnd>().Create(tabs, nullptr, manager, L"", false);
    EXPECT_TRUE(dynamic_cast<TacPageControlWnd*>(pages.get()));
    pages.reset();
    RegisterPageClass();
    HWND page = Child(kPageClass, 0, 0, 0, 50, 50);
    THookOwner<> pageHook = HookClass<TacPageWnd>().Create(page, nullptr, manager, L"CHECKBOX", false);
    EXPECT_TRUE(dynamic_cast<TacPageWnd*>(pageHook.get()));
    EXPECT_EQ(FindHook(page), pageHook.get());
}

// ---- Painting on the control --------------------------------------------------------

// In each position and in button style: the page area in the position's
// section, each tab's frame at its skinned rectangle's outer edge (the
// active one in the active state's colour, 2 pixels out over its
// neighbours), the hook's rectangles the control's own.
TEST_F(TabHookTest, TabsInEachPositionAndInButtonStyle) {
    struct Row {
        DWORD style;
        TTabPosition position;
        const TColor* frames;
        TColor page;
    };
    const Row rows[] = {
        {0, tpTop, kTabFrame, kPage[0]},
        {TCS_BOTTOM, tpBottom, kTabFrame, kPage[1]},
        {TCS_VERTICAL | TCS_MULTILINE, tpLeft, kTabFrame, kPage[2]},
        {TCS_VERTICAL | TCS_RIGHT | TCS_MULTILINE, tpRight, kTabFrame, kPage[3]},
        {TCS_BUTTONS, tpTop, kButtonFrame, kPage[0]},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "style 0x" << std::hex << r.style);
        HWND tabs = Tabs(r.style, 260, 200, 3);
        SendMessageW(tabs, TCM_SETCURSEL, 1, 0);
        auto hook = TabHook(tabs);
        auto bmp = Print(tabs);
        ASSERT_EQ(hook->TabPosition(), r.position);
        for (int i = 0; i < 3; ++i) {
            const RECT item = ItemRect(tabs, i);
            const RECT got = hook->TabRect(i);
            EXPECT_TRUE(EqualRect(&got, &item)) << i;
            const bool active = i == 1;
            const RECT s = hook->SkinTabRect(i, active);
            SCOPED_TRACE(testing::Message() << "tab " << i << " item " << Str(item) << " skinned " << Str(s));
            const int cx = (s.left + s.right) / 2, cy = (s.top + s.bottom) / 2;
            POINT outer{};
            switch (r.position) {
                case tpTop: outer = {cx, s.top}; break;
                case tpBottom: outer = {cx, s.bottom - 1}; break;
                case tpLeft: outer = {s.left, cy}; break;
                case tpRight: outer = {s.right - 1, cy}; break;
            }
            EXPECT_EQ(At(bmp.get(), outer.x, outer.y), r.frames[active ? 2 : 0]);
            if (active) {
                // Over both neighbours' edges.
                const bool across = r.position == tpTop || r.position == tpBottom;
                const POINT first = across ? POINT{s.left, (outer.y + cy) / 2} : POINT{(outer.x + cx) / 2, s.top};
                const POINT last =
                    across ? POINT{s.right - 1, (outer.y + cy) / 2} : POINT{(outer.x + cx) / 2, s.bottom - 1};
                EXPECT_EQ(At(bmp.get(), first.x, first.y), r.frames[2]);
                EXPECT_EQ(At(bmp.get(), last.x, last.y), r.frames[2]);
            }
        }
        // The page's middle.
        RECT display{0, 0, 260, 200};
        SendMessageW(tabs, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&display));
        EXPECT_EQ(At(bmp.get(), (display.left + display.right) / 2, (display.top + display.bottom) / 2), r.page);
        hook.reset();
        DestroyWindow(tabs);
    }
}

// No tabs: the whole area in "CHECKBOX" (fully transparent here: the
// parent's background); a hook section other than "PAGECONTROL" paints
// the page area whatever the tab position.
TEST_F(TabHookTest, PageSectionWithoutTabsAndOfTheHook) {
    HWND empty = Tabs(0, 200, 120, 0);
    auto emptyHook = TabHook(empty);
    auto bmp = Print(empty);
    EXPECT_EQ(emptyHook->SkinData->SkinIndex, manager->GetSkinIndex(L"CHECKBOX"));
    TCacheInfo ci;
    ParentCacheInfoOfWnd(empty, ci);
    ASSERT_FALSE(ci.Ready);
    for (POINT p : {POINT{1, 1}, POINT{100, 60}, POINT{198, 118}})
        EXPECT_EQ(At(bmp.get(), p.x, p.y), ColorToRGB(ci.FillColor)) << p.x << "," << p.y;

    for (DWORD style : {DWORD(0), DWORD(TCS_BOTTOM), DWORD(TCS_VERTICAL | TCS_MULTILINE)}) {
        SCOPED_TRACE(testing::Message() << "style 0x" << std::hex << style);
        HWND tabs = Tabs(style, 200, 160, 2);
        auto hook = TabHook(tabs, L"OWNPAGES");
        auto page = Print(tabs);
        EXPECT_EQ(hook->SkinData->SkinIndex, manager->GetSkinIndex(L"OWNPAGES"));
        EXPECT_EQ(At(page.get(), 120, 90), kOwnSection);
        hook.reset();
        DestroyWindow(tabs);
    }
}

// Several rows of top tabs: the rows are painted from the first (farthest
// from the page) up, so the lower part an inactive tab reaches down with
// lies under the next row's tab.
TEST_F(TabHookTest, RowsPaintedFromTheFirstUp) {
    HWND tabs = Tabs(TCS_MULTILINE, 150, 200, 8);
    auto hook = TabHook(tabs);
    const int rows = static_cast<int>(SendMessageW(tabs, TCM_GETROWCOUNT, 0, 0));
    ASSERT_GE(rows, 2);
    auto bmp = Print(tabs);
    const int active = hook->ActiveTabIndex();
    int checked = 0;
    for (int i = 0; i < 8; ++i) {
        if (i == active || hook->TabRow(i) != 1) continue;
        const RECT item = ItemRect(tabs, i);
        const RECT s = hook->SkinTabRect(i, false);
        // Inside this tab's lower frame band, below its item rectangle.
        const POINT p{item.left + 4, s.bottom - 2};
        for (int j = 0; j < 8; ++j) {
            if (j == active || hook->TabRow(j) != 2) continue;
            const RECT next = ItemRect(tabs, j);
            if (p.x < next.left + 3 || p.x >= next.right - 4 || p.y < next.top + 2 || p.y >= next.bottom - 2) continue;
            EXPECT_EQ(At(bmp.get(), p.x, p.y), kTabInside) << "tab " << i << " under tab " << j;
            ++checked;
        }
    }
    EXPECT_GT(checked, 0);
}

// Captions in the tab section's font colour; on the left they read upward
// and on the right downward: a tall run of caption pixels centred across
// the tab.
TEST_F(TabHookTest, SideCaptionsAreTurned) {
    for (DWORD style :
         {DWORD(0), DWORD(TCS_VERTICAL | TCS_MULTILINE), DWORD(TCS_VERTICAL | TCS_RIGHT | TCS_MULTILINE)}) {
        SCOPED_TRACE(testing::Message() << "style 0x" << std::hex << style);
        HWND tabs = Tabs(style, 260, 220, 2);
        SendMessageW(tabs, TCM_SETCURSEL, 1, 0);
        auto hook = TabHook(tabs);
        auto bmp = Print(tabs);
        const RECT s = hook->SkinTabRect(0, false);
        RECT ink{s.right, s.bottom, s.left, s.top};
        for (int y = s.top; y < s.bottom; ++y)
            for (int x = s.left; x < s.right; ++x)
                if (At(bmp.get(), x, y) == kTabFont) {
                    ink.left = std::min<LONG>(ink.left, x);
                    ink.top = std::min<LONG>(ink.top, y);
                    ink.right = std::max<LONG>(ink.right, x + 1);
                    ink.bottom = std::max<LONG>(ink.bottom, y + 1);
                }
        ASSERT_LT(ink.left, ink.right) << "no caption in " << Str(s);
        const bool side = (style & TCS_VERTICAL) != 0;
        if (!side) {
            EXPECT_GT(ink.right - ink.left, 2 * (ink.bottom - ink.top)) << Str(ink);
        } else {
            EXPECT_GT(ink.bottom - ink.top, 2 * (ink.right - ink.left)) << Str(ink);
            // The widest empty band across the caption is the space of
            // "Tab 0", past the middle of the reading: above the caption's
            // middle when it reads upward, below it when it reads downward.
            int bestStart = 0, bestLength = 0, run = 0;
            for (int y = ink.top; y < ink.bottom; ++y) {
                bool empty = true;
                for (int x = ink.left; x < ink.right && empty; ++x) empty = At(bmp.get(), x, y) != kTabFont;
                run = empty ? run + 1 : 0;
                if (run > bestLength) {
                    bestLength = run;
                    bestStart = y - run + 1;
                }
            }
            ASSERT_GT(bestLength, 0);
            const bool upward = (style & TCS_RIGHT) == 0;
            const int gap = bestStart + bestLength / 2, middle = (ink.top + ink.bottom) / 2;
            if (upward)
                EXPECT_LT(gap, middle) << Str(ink);
            else
                EXPECT_GT(gap, middle) << Str(ink);
        }
        hook.reset();
        DestroyWindow(tabs);
    }
}

// A top tab's image stands left of its caption, the two centred as one
// block with 8 pixels to spare, the image centred across the tab.
TEST_F(TabHookTest, TopTabImageBeforeTheCaption) {
    constexpr TColor kImage = 0x2090F0;
    const UniqueImageList images(ImageList_Create(16, 16, ILC_COLOR24, 1, 1));
    {
        WindowDc screen;
        const UniqueBitmap picture(CreateCompatibleBitmap(screen.get(), 16, 16));
        {
            MemoryDc dc(screen.get());
            SelectionScope selected(dc.get(), picture.get());
            const RECT all{0, 0, 16, 16};
            const UniqueBrush brush(CreateSolidBrush(kImage));
            FillRect(dc.get(), &all, brush.get());
        }
        ASSERT_EQ(ImageList_Add(images.get(), picture.get(), nullptr), 0);
    }
    HWND tabs = Tabs(0, 260, 120, 2);
    SendMessageW(tabs, TCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images.get()));
    TCITEMW item{};
    item.mask = TCIF_IMAGE;
    item.iImage = 0;
    SendMessageW(tabs, TCM_SETITEMW, 1, reinterpret_cast<LPARAM>(&item));
    auto hook = TabHook(tabs);
    auto bmp = Print(tabs);
    auto font = reinterpret_cast<HFONT>(SendMessageW(tabs, WM_GETFONT, 0, 0));
    if (!font) font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    SIZE text{};
    {
        WindowDc screen;
        SelectionScope selected(screen.get(), font);
        GetTextExtentPoint32W(screen.get(), L"Tab 1", 5, &text);
    }
    const RECT r = hook->SkinTabRect(1, false);
    const int x = r.left + (r.right - r.left - (text.cx + 16 + 8)) / 2;
    const int y = r.top + (r.bottom - r.top - 16) / 2;
    SCOPED_TRACE(testing::Message() << "tab " << Str(r) << " image at " << x << "," << y);
    EXPECT_EQ(At(bmp.get(), x, y + 8), kImage);
    EXPECT_EQ(At(bmp.get(), x + 15, y + 8), kImage);
    EXPECT_EQ(At(bmp.get(), x + 8, y), kImage);
    EXPECT_NE(At(bmp.get(), x - 1, y + 8), kImage);
    EXPECT_NE(At(bmp.get(), x + 16, y + 8), kImage);
}

// A skin without tab sections (its top tab section at index 0 or below)
// gets no skinned tabs: only the captions are written.
TEST_F(TabHookTest, NoTabSectionsOnlyCaptions) {
    const TConstantSkinData saved = manager->ConstData;
    manager->ConstData.IndexTabTop = 0;
    HWND tabs = Tabs(0, 200, 120, 2);
    auto hook = TabHook(tabs);
    auto bmp = Print(tabs);
    manager->ConstData = saved;
    // The tab over the parent's background, with its caption.
    TCacheInfo ci;
    ParentCacheInfoOfWnd(tabs, ci);
    const TColor bg = ColorToRGB(ci.FillColor);
    for (int i : {0, 1}) {  // the active tab and the other
        const RECT item = ItemRect(tabs, i);
        EXPECT_EQ(At(bmp.get(), (item.left + item.right) / 2, item.top), bg) << i;
        int ink = 0;
        for (int y = item.top; y < item.bottom; ++y)
            for (int x = item.left; x < item.right; ++x) ink += At(bmp.get(), x, y) != bg;
        EXPECT_GT(ink, 0) << i;
    }
}

// Tabs that do not fit get the control's up-down child; the hook puts a
// spin hook on it with "UPDOWNBTN".
TEST_F(TabHookTest, TheUpDownChildGetsASpinHook) {
    HWND tabs = Tabs(0, 120, 80, 10);
    HWND updown = FindWindowExW(tabs, nullptr, UPDOWN_CLASSW, nullptr);
    ASSERT_TRUE(updown) << "the control made no arrows";
    auto hook = TabHook(tabs);
    EXPECT_FALSE(hook->BtnSW);
    Print(tabs);
    ASSERT_TRUE(hook->BtnSW);
    EXPECT_EQ(hook->BtnSW->CtrlHandle, updown);
    EXPECT_EQ(FindHook(updown), hook->BtnSW.get());
    EXPECT_EQ(hook->BtnSW->SkinData->SkinSection(), L"UPDOWNBTN");
    hook.reset();
    EXPECT_EQ(FindHook(updown), nullptr);
}

// A page (a child window of a hooked page control) gets a page hook, paints
// with the page control's background and answers the hook commands; the
// unit's end frees the page hooks.
TEST_F(TabHookTest, PagesPaintWithTheControlsBackgroundUntilTheUnitEnds) {
    HWND tabs = Tabs(0, 240, 180, 2);
    RECT display{0, 0, 240, 180};
    SendMessageW(tabs, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&display));
    RegisterPageClass();
    HWND page = Child(kPageClass, 0, display.left, display.top, display.right - display.left,
                      display.bottom - display.top, tabs);
    auto hook = MakeHook<TacPageControlWnd>(tabs, nullptr, manager, L"PAGECONTROL", false);
    ASSERT_TRUE(PageWndHooks);
    ASSERT_EQ(PageWndHooks->size(), 1u);
    TacPageWnd* pageHook = PageWndHooks->front().get();
    EXPECT_EQ(FindHook(page), pageHook);
    EXPECT_EQ(pageHook->SkinManager, manager);
    EXPECT_EQ(SendMessageW(page, SM_SKINCMD, MAKEWPARAM(0, scmIsSkinned), 0), 1);
    auto control = Print(tabs);
    auto pageBmp = Print(page);
    for (POINT p : {POINT{2, 2}, POINT{40, 30}})
        EXPECT_EQ(At(pageBmp.get(), p.x, p.y), At(control.get(), display.left + p.x, display.top + p.y))
            << p.x << "," << p.y;
    EXPECT_EQ(At(pageBmp.get(), 40, 30), kPage[0]);
    // Made again, the page control hooks no page twice.
    auto again = MakeHook<TacPageControlWnd>(tabs, nullptr, manager, L"PAGECONTROL", false);
    EXPECT_EQ(PageWndHooks->size(), 1u);
    again.reset();

    FinalizeTabHooks();
    EXPECT_FALSE(PageWndHooks);
    EXPECT_EQ(FindHook(page), nullptr);
    EXPECT_TRUE(DialogProviderList.empty());
    InitializeTabHooks();
}

// A toolkit page control (test-only "TPageControl" with "TTabSheet"
// pages): each sheet gets a page hook that knows its sheet, and paints in
// the page control's background.
TEST_F(TabHookTest, ToolkitSheetsGetPageHooks) {
    TOwnedComponent<TForm> form(TCustomForm::New<TForm>(nullptr));
    form->SetBounds(0, 0, 300, 240);
    auto* control = new tabtest::TPageControl(form.get());  // the form owns it
    control->SetBounds(10, 10, 240, 180);
    control->SetParent(form.get());
    control->HandleNeeded();
    HWND tabs = control->Handle();
    for (int i = 0; i < 2; ++i) {
        std::wstring text = L"Sheet " + std::to_wstring(i);
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = text.data();
        SendMessageW(tabs, TCM_INSERTITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
    }
    RECT display{0, 0, 240, 180};
    SendMessageW(tabs, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&display));
    auto* sheet = new tabtest::TTabSheet(form.get());
    sheet->SetBounds(display.left, display.top, display.right - display.left, display.bottom - display.top);
    sheet->SetParent(control);
    sheet->HandleNeeded();
    TsCommonData data(control, true);
    const size_t before = PageWndHooks ? PageWndHooks->size() : 0;
    {
        auto hook = MakeHook<TacPageControlWnd>(tabs, &data, manager, L"PAGECONTROL", false);
        ASSERT_TRUE(PageWndHooks);
        ASSERT_EQ(PageWndHooks->size(), before + 1);
        TacPageWnd* pageHook = PageWndHooks->back().get();
        EXPECT_EQ(pageHook->Page, sheet);
        EXPECT_EQ(pageHook->CtrlHandle, sheet->Handle());
        EXPECT_EQ(pageHook->SkinData->SkinSection(), L"CHECKBOX");
        auto whole = Print(tabs);
        auto page = Print(sheet->Handle());
        EXPECT_EQ(At(whole.get(), (display.left + display.right) / 2, (display.top + display.bottom) / 2), kPage[0]);
        for (POINT p : {POINT{1, 1}, POINT{30, 30}}) EXPECT_EQ(At(page.get(), p.x, p.y), kPage[0]) << p.x << "," << p.y;
    }
    FinalizeTabHooks();
    InitializeTabHooks();
}

}  // namespace
