// The skinned form's measurements on hidden toolkit forms, with and without
// a border window, against the system's metrics read now and the skin's
// values set per case.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "imaging/sMessages.h"
#include "skin/forms/FrameGeometry.h"
#include "imaging/records/DesktopComposition.h"
#include "tests/skin/ProviderFixture.h"
#include "toolkit/windows/Menus.h"

namespace {

using provtest::BareBorderForm;
using provtest::ChangeStyle;
using provtest::FormPtr;
using provtest::MakeForm;
using provtest::ProviderTest;
using provtest::SkinValuesScope;

// Where the client area starts inside the window rectangle.
POINT ClientOffset(HWND wnd) {
    // The window rectangle and the mapped client origin are both in screen coordinates, so their
    // difference is the client area's offset from the window's top-left corner; a window at left
    // 40 whose client origin maps to 48 gives x 8.
    RECT window{};
    GetWindowRect(wnd, &window);
    POINT origin{};
    ClientToScreen(wnd, &origin);
    return POINT{origin.x - window.left, origin.y - window.top};
}

// Reads the system's caption and frame metrics in each SetUp, so every expectation below compares
// against the metrics in force when the test runs rather than fixed numbers.
class GeometryTest : public ProviderTest {
protected:
    // The base SetUp runs first: it activates the shared manager and removes its window-creation
    // hook before any form of this test is made.
    void SetUp() override {
        ProviderTest::SetUp();
        cap = GetSystemMetrics(SM_CYCAPTION);
        smallCap = GetSystemMetrics(SM_CYSMCAPTION);
        frame = GetSystemMetrics(SM_CXFRAME);
        dlgFrame = GetSystemMetrics(SM_CXDLGFRAME);
    }
    // A form of that style with a provider; the form owns it.
    TsSkinProvider* Provide(TForm* form) { return new TsSkinProvider(form); }

    // Filled from SM_CYCAPTION, SM_CYSMCAPTION, SM_CXFRAME and SM_CXDLGFRAME; the zero defaults
    // are overwritten before any test body runs.
    int cap = 0, smallCap = 0, frame = 0, dlgFrame = 0;
};

// ---- Caption heights ----

enum class Cap { Zero, System, Small, SkinTitle, SystemPlus4 };

// One caption case: add and remove are applied to the window's style after the provider exists,
// and expected is a category that the loop turns into a number from the metrics read in SetUp.
struct CaptionRow {
    const char* name;
    TFormBorderStyle style;
    DWORD add, remove;  // style bits
    bool minimized;
    bool borderWindow;
    bool checkSkin;
    bool sysExHeight;
    int exTitle;  // the skin's ExTitleHeight
    Cap expected;
};

// Each row builds a fresh form and provider, so no cached value of one row reaches the next.
TEST_F(GeometryTest, CaptionHeightFollowsStyleStateAndSkin) {
    const CaptionRow rows[] = {
        {"sizeable", bsSizeable, 0, 0, false, false, true, false, 30, Cap::System},
        {"single", bsSingle, 0, 0, false, false, true, false, 30, Cap::System},
        {"dialog", bsDialog, 0, 0, false, false, true, false, 30, Cap::System},
        {"tool window", bsToolWindow, 0, 0, false, false, true, false, 30, Cap::Small},
        {"sizeable tool window", bsSizeToolWin, 0, 0, false, false, true, false, 30, Cap::Small},
        {"tool window minimized", bsToolWindow, 0, 0, true, false, true, false, 30, Cap::System},
        {"none", bsNone, 0, 0, false, false, true, false, 30, Cap::Zero},
        {"none with WS_CAPTION", bsNone, WS_CAPTION, 0, false, false, true, false, 30, Cap::Zero},
        {"none minimized", bsNone, 0, 0, true, false, true, false, 30, Cap::System},
        {"sizeable without WS_DLGFRAME", bsSizeable, 0, WS_DLGFRAME, false, false, true, false, 30, Cap::Zero},
        {"minimized without caption bits", bsSizeable, 0, WS_CAPTION, true, false, true, false, 30, Cap::System},
        {"border window, skin", bsSizeable, 0, 0, false, true, true, false, 30, Cap::SkinTitle},
        {"border window, no skin", bsSizeable, 0, 0, false, true, false, false, 30, Cap::System},
        {"border window, skin title 0", bsSizeable, 0, 0, false, true, true, false, 0, Cap::System},
        {"border window tool window", bsToolWindow, 0, 0, false, true, true, false, 30, Cap::SkinTitle},
        {"sys ex height, low skin title", bsSizeable, 0, 0, false, true, true, true, 10, Cap::SystemPlus4},
        {"sys ex height, high skin title", bsSizeable, 0, 0, false, true, true, true, 60, Cap::SkinTitle},
        {"sys ex height, no border window", bsSizeable, 0, 0, false, false, true, true, 60, Cap::SystemPlus4},
    };
    // Restores ExTitleHeight and the other saved skin values when the test ends, so later tests
    // see the loaded skin unchanged.
    SkinValuesScope skin(manager);
    for (const CaptionRow& row : rows) {
        SCOPED_TRACE(row.name);
        // Set before the form and provider are made, so the provider sees this row's title height
        // from the start.
        skin.data().ExTitleHeight = static_cast<int16_t>(row.exTitle);
        FormPtr form = MakeForm(row.style);
        TsSkinProvider* provider = Provide(form.get());
        // WS_MINIMIZE is set as a style bit only; the window is not really minimized, which lets
        // the minimized rows run on a hidden form.
        ChangeStyle(form->Handle(), row.add | (row.minimized ? WS_MINIMIZE : 0), row.remove);
        // The bare border form has no window of its own, yet its presence is what switches the
        // provider to the skin's title and border values.
        if (row.borderWindow) provider->BorderForm = std::make_unique<BareBorderForm>(provider);
        provider->FSysExHeight = row.sysExHeight;
        // Only the two tool-window styles count as tool windows here; they choose the small
        // caption in the Small and SystemPlus4 cases.
        const bool tool = row.style == bsToolWindow || row.style == bsSizeToolWin;
        int expected = 0;
        // Turns the row's category into a height; for "sys ex height, low skin title" on a
        // sizeable form this gives cap + 4, while a tool window that is not minimized would get
        // smallCap + 4.
        switch (row.expected) {
            case Cap::Zero: expected = 0; break;
            case Cap::System: expected = cap; break;
            case Cap::Small: expected = tool ? smallCap : cap; break;
            case Cap::SkinTitle: expected = row.exTitle; break;
            case Cap::SystemPlus4: expected = (tool && !row.minimized ? smallCap : cap) + 4; break;
        }
        // The checkSkin argument is passed as given, so the rows with checkSkin false show the
        // system height even with a border window present.
        EXPECT_EQ(provider->CaptionHeight(row.checkSkin), expected);
    }
}

// ---- Frame widths ----

struct BorderRow {
    const char* name;
    TFormBorderStyle style;
    int formBorderWidth;  // the form's BorderWidth property
    bool borderWindow;
    int exBorder;  // the skin's ExBorderWidth
    bool checkSkin;
    int sideFromSystem;  // 0 none, 1 SM_CXFRAME, 2 SM_CXDLGFRAME, 3 the skin's
    bool heightZero;     // the frame height without the form's own border
};

// Expected widths are one of the system's frame metrics or the skin's border, plus the form's own
// BorderWidth in every row.
TEST_F(GeometryTest, BorderWidthAndHeightFollowStyleAndSkin) {
    const BorderRow rows[] = {
        {"sizeable", bsSizeable, 0, false, 6, true, 1, false},
        {"sizeable with form border", bsSizeable, 3, false, 6, true, 1, false},
        {"single", bsSingle, 0, false, 6, true, 2, false},
        {"dialog", bsDialog, 2, false, 6, true, 2, false},
        {"none", bsNone, 0, false, 6, true, 0, false},
        {"sizeable tool window", bsSizeToolWin, 0, false, 6, true, 1, false},
        {"border window, skin", bsSizeable, 0, true, 6, true, 3, true},
        {"border window, skin, form border", bsSizeable, 2, true, 6, true, 3, true},
        {"border window, no skin", bsSizeable, 0, true, 6, false, 1, true},
        {"border window, skin width 0", bsSingle, 0, true, 0, true, 2, true},
    };
    SkinValuesScope skin(manager);
    for (const BorderRow& row : rows) {
        SCOPED_TRACE(row.name);
        // The skin's border width is set per row; only rows with a border window and checkSkin
        // true should take it.
        skin.data().ExBorderWidth = static_cast<int16_t>(row.exBorder);
        FormPtr form = MakeForm(row.style);
        // The form's BorderWidth is set before the provider is created and is added on top of the
        // frame in both expectations.
        form->SetBorderWidth(row.formBorderWidth);
        TsSkinProvider* provider = Provide(form.get());
        if (row.borderWindow) provider->BorderForm = std::make_unique<BareBorderForm>(provider);
        // Indexed by sideFromSystem: 0 gives no frame, 1 SM_CXFRAME, 2 SM_CXDLGFRAME and 3 the
        // row's skin border width.
        const int side[] = {0, frame, dlgFrame, row.exBorder};
        // For "sizeable with form border" this expects SM_CXFRAME + 3; for "border window, skin,
        // form border" it expects 6 + 2 = 8.
        EXPECT_EQ(provider->BorderWidth(row.checkSkin), side[row.sideFromSystem] + row.formBorderWidth);
        // With a border window the frame height drops to the form's own border only, so "border
        // window, skin, form border" expects a height of 2 while its width is 8.
        EXPECT_EQ(provider->BorderHeight(row.checkSkin),
                  (row.heightZero ? 0 : side[row.sideFromSystem]) + row.formBorderWidth);
    }
}

// ---- The client area inside the frame, without border window ----

// Without a border window the measurements describe the window as the
// system laid it out: the client area's offset inside the window.
TEST_F(GeometryTest, WithoutBorderWindowTheOffsetsAreWhereTheClientAreaIs) {
    // name labels the trace; menu adds a one-item main menu whose bar shifts the client area down.
    struct Row {
        const char* name;
        TFormBorderStyle style;
        int formBorderWidth;
        bool menu;
    };
    const Row rows[] = {
        {"sizeable", bsSizeable, 0, false},
        {"single", bsSingle, 0, false},
        {"dialog", bsDialog, 0, false},
        {"tool window", bsToolWindow, 0, false},
        {"none", bsNone, 0, false},
        {"sizeable with menu", bsSizeable, 0, true},
        {"single with menu", bsSingle, 0, true},
    };
    // Each row compares the provider's offsets with the client area the system actually laid out
    // for that style.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FormPtr form = MakeForm(row.style);
        // The menu and its item are created with the form and menu as owners, and the menu is
        // attached before the provider is made.
        if (row.menu) {
            auto* menu = new TMainMenu(form.get());
            auto* item = new TMenuItem(menu);
            item->SetCaption(L"File");
            menu->Items()->Add(item);
            form->SetMenu(menu);
        }
        TsSkinProvider* provider = Provide(form.get());
        // Measured after the provider exists, on the real window, so the comparison is with the
        // system's layout.
        const POINT client = ClientOffset(form->Handle());
        EXPECT_EQ(provider->OffsetX(), client.x);
        EXPECT_EQ(provider->OffsetY(), client.y);
        // HeaderHeight is compared with the client offset only for forms that have a border style
        // and no menu.
        if (!row.menu && row.style != bsNone) {
            EXPECT_EQ(provider->HeaderHeight(), client.y);
        }
        // Without a border window the caption spans the whole window width.
        EXPECT_EQ(provider->CaptionWidth(), form->Width());
        // The menu height is one pixel less than SM_CYMENU, and 0 when the form has no menu.
        EXPECT_EQ(provider->MenuHeight(), row.menu ? GetSystemMetrics(SM_CYMENU) - 1 : 0);
    }
}

// ---- With a border window ----

TEST_F(GeometryTest, WithBorderWindowTheCacheHoldsShadowExtendedBorderAndTitle) {
    // Skin border 6, title 30, the form's border 2 and the shadow 5, 4, 7, 9 are the numbers
    // traced in the expectations below.
    SkinValuesScope skin(manager);
    skin.data().ExBorderWidth = 6;
    skin.data().ExTitleHeight = 30;
    // The manager's shadow is left 5, top 4, right 7, bottom 9; the provider reports it through
    // ShadowSize.
    manager->FormShadowSize = RECT{5, 4, 7, 9};
    for (bool menu : {false, true}) {
        SCOPED_TRACE(menu ? "with menu" : "without menu");
        FormPtr form = MakeForm(bsSizeable, 320, 200);
        form->SetBorderWidth(2);
        if (menu) {
            auto* mainMenu = new TMainMenu(form.get());
            auto* item = new TMenuItem(mainMenu);
            item->SetCaption(L"File");
            mainMenu->Items()->Add(item);
            form->SetMenu(mainMenu);
        }
        TsSkinProvider* provider = Provide(form.get());
        provider->BorderForm = std::make_unique<BareBorderForm>(provider);
        // ShadowSize fills the given rectangle; left and bottom are checked because they differ
        // from the other two sides.
        RECT shadow{};
        provider->ShadowSize(shadow);
        EXPECT_EQ(shadow.left, 5);
        EXPECT_EQ(shadow.bottom, 9);
        // Without a menu OffsetY is 30 + 0 + 2 + 4 = 36; with one it is 30 + menuHeight + 2 + 4 +
        // 1, the extra pixel being the line under the menu.
        const int menuRows = menu ? 1 : 0, menuHeight = menu ? GetSystemMetrics(SM_CYMENU) - 1 : 0;
        // Shadow left, the skin's border, the form's own border.
        EXPECT_EQ(provider->OffsetX(), 5 + 6 + 2);
        // Title, menu rows and the line under them, the form's border, shadow top.
        EXPECT_EQ(provider->OffsetY(), 30 + menuRows * menuHeight + 2 + 4 + (menu ? 1 : 0));
        EXPECT_EQ(provider->HeaderHeight(), 30);
        // The window and both shadows, and the skin's border beyond the system's on both sides.
        EXPECT_EQ(provider->CaptionWidth(), 320 + 5 + 7 + 2 * (6 - frame));
        // Unlike OffsetX the menu line origin leaves out the form's own border: x is 5 + 6 = 11
        // and y is 4 + 30 = 34.
        if (menu) {
            // The menu line starts under the title, inside the skin's border.
            const POINT line = provider->MenuLineOrigin();
            EXPECT_EQ(line.x, 5 + 6);
            EXPECT_EQ(line.y, 4 + 30);
        }
    }
}

// ---- Menu rows ----

TEST(MenuRows, CountedFromTheFirstItemToTheClientArea) {
    // itemBottom and clientTop are screen positions; rowHeight is one menu row; rows is the
    // expected count.
    struct Row {
        int itemBottom, clientTop, rowHeight, rows;
    };
    // With row height 19 the gap from item bottom to client top gives one row up to 18, two at 19
    // and 37, three at 38; a zero or negative gap and a zero row height give one row.
    const Row rows[] = {
        {100, 101, 19, 1},                    // the client right under the one row
        {100, 100, 19, 1}, {100, 90, 19, 1},  // the item at or below the client: one row
        {100, 118, 19, 1},                    // less than a row between
        {100, 119, 19, 2}, {100, 137, 19, 2}, {100, 138, 19, 3}, {100, 150, 0, 1},
    };
    for (const Row& row : rows)
        EXPECT_EQ(MenuRowsFor(row.itemBottom, row.clientTop, row.rowHeight), row.rows)
            << row.itemBottom << " " << row.clientTop;
}

// A 160-pixel-wide form is narrow enough that seven captions wrap the menu bar onto more than one
// row.
TEST_F(GeometryTest, LinesCountMeasuresAWrappedMenuOnceAndIsResetByMinusOne) {
    FormPtr form = MakeForm(bsSizeable, 160, 240);
    auto* menu = new TMainMenu(form.get());
    for (const wchar_t* caption : {L"First", L"Second", L"Third", L"Fourth", L"Fifth", L"Sixth", L"Seventh"}) {
        auto* item = new TMenuItem(menu);
        item->SetCaption(caption);
        menu->Items()->Add(item);
    }
    form->SetMenu(menu);
    TsSkinProvider* provider = Provide(form.get());
    // The rows as the system laid them out: from the first item's top to the client area.
    RECT first{};
    // Item 0's rectangle is in screen coordinates, as is the client origin mapped below, so their
    // difference spans every menu row.
    ASSERT_TRUE(GetMenuItemRect(form->Handle(), GetMenu(form->Handle()), 0, &first));
    POINT client{};
    ClientToScreen(form->Handle(), &client);
    const int rowHeight = GetSystemMetrics(SM_CYMENU) - 1;
    // Adding half a row before dividing rounds to the nearest row: a span of 38 with rows of 19
    // gives (38 + 9) / 19 = 2.
    const int systemRows = (client.y - first.top + rowHeight / 2) / rowHeight;
    // Guards the premise: if the system fit all items on one row, the cache checks below would say
    // nothing.
    ASSERT_GE(systemRows, 2) << "the menu did not wrap";
    EXPECT_EQ(provider->LinesCount(), systemRows);
    // The first call measures and stores the count in FLinesCount.
    EXPECT_EQ(provider->FLinesCount, systemRows);
    // Kept until reset.
    provider->FLinesCount = 5;
    EXPECT_EQ(provider->LinesCount(), 5);
    // -1 marks the count unknown, so the next call measures the menu again.
    provider->FLinesCount = -1;
    EXPECT_EQ(provider->LinesCount(), systemRows);
    // Without a menu: 0, not kept.
    form->SetMenu(nullptr);
    provider->FLinesCount = -1;
    EXPECT_EQ(provider->LinesCount(), 0);
    EXPECT_EQ(provider->FLinesCount, -1);
}

// ---- The caption icon ----

TEST(IconSize, StepsAtEightAndSixteen) {
    // The table fixes the steps: 0 and 8 give 1, 9 and 16 give 8, 17 and 40 give 16.
    const int table[][2] = {{0, 1}, {8, 1}, {9, 8}, {16, 8}, {17, 16}, {40, 16}};
    for (const auto& row : table) EXPECT_EQ(IconSizeFor(row[0]), row[1]) << row[0];
}

// BILeftMargin 3 is the skin's gap between the border and the icon; WS_SYSMENU is added to every
// form so only the style decides whether the icon shows.
TEST_F(GeometryTest, TitleIconSitsCentredInTheCaption) {
    SkinValuesScope skin(manager);
    skin.data().BILeftMargin = 3;
    for (TFormBorderStyle style : {bsSizeable, bsSingle, bsDialog, bsToolWindow}) {
        SCOPED_TRACE(style);
        FormPtr form = MakeForm(style);
        TsSkinProvider* provider = Provide(form.get());
        // Added after the provider is made; dialog and tool-window forms still show no icon with
        // it.
        ChangeStyle(form->Handle(), WS_SYSMENU, 0);
        const bool shown = style == bsSizeable || style == bsSingle;
        EXPECT_EQ(provider->IconShown(), shown);
        // The icon size derives from the system caption height, for example a caption of 23 gives
        // IconSizeFor(23) = 16.
        const int size = shown ? IconSizeFor(cap) : 0;
        EXPECT_EQ(provider->TitleIconWidth(), size);
        EXPECT_EQ(provider->TitleIconHeight(), size);
        if (!shown) continue;
        const RECT r = provider->TitleIconRect();
        // The left edge is the system border of this window plus the skin margin 3.
        const int border = SysBorderWidth(form->Handle(), nullptr, true);
        EXPECT_EQ(r.left, border + 3);
        EXPECT_EQ(r.right - r.left, size);
        EXPECT_EQ(r.bottom - r.top, size);
        // Centred on the band from the top edge to the caption's bottom (within rounding).
        const int bandTop = border / 2 - 1, bandBottom = border + cap;
        // The space above and the space below the icon may differ by at most one pixel, for an odd
        // leftover.
        EXPECT_LE(std::abs((r.top - bandTop) - (bandBottom - r.bottom)), 1);
        // The icon's own size; the caption's for a 0.
        provider->TitleIcon()->SetWidth(20);
        provider->TitleIcon()->SetHeight(0);
        EXPECT_EQ(provider->TitleIconWidth(), 20);
        EXPECT_EQ(provider->TitleIconHeight(), size);
        // Not shown without the application icon.
        provider->SetShowAppIcon(false);
        EXPECT_EQ(provider->TitleIconWidth(), 0);
    }
}

// Skin border 6, margin 2 and shadow left 5 fix the icon's left edge; ExCenterOffs and the
// maximized title move it down.
TEST_F(GeometryTest, TitleIconWithBorderWindowMovesByTheSkinsCentreOffset) {
    SkinValuesScope skin(manager);
    skin.data().ExBorderWidth = 6;
    skin.data().ExTitleHeight = 30;
    skin.data().ExMaxHeight = 30;
    skin.data().ExCenterOffs = 0;
    skin.data().BILeftMargin = 2;
    manager->FormShadowSize = RECT{5, 4, 7, 9};
    FormPtr form = MakeForm(bsSizeable);
    TsSkinProvider* provider = Provide(form.get());
    ChangeStyle(form->Handle(), WS_SYSMENU, 0);
    provider->BorderForm = std::make_unique<BareBorderForm>(provider);
    const RECT plain = provider->TitleIconRect();
    // Traced: 6 + 2 + 5 = 13.
    EXPECT_EQ(plain.left, 6 + 2 + 5);  // the skin's border, the margin and the shadow
    // The centre offset is read when the rectangle is asked for, so the same provider moves the
    // icon down by exactly 3.
    skin.data().ExCenterOffs = 3;
    RECT moved = provider->TitleIconRect();
    EXPECT_EQ(moved.top - plain.top, 3);
    // Maximized with a lower maximized title: half the difference less 2 more.
    skin.data().ExMaxHeight = 20;
    ChangeStyle(form->Handle(), WS_MAXIMIZE, 0);
    moved = provider->TitleIconRect();
    EXPECT_EQ(moved.top - plain.top, 3 + (30 - 20) / 2 - 2);
}

// ---- The extended title's extra room and FSysExHeight ----

TEST_F(GeometryTest, ExTitleExtraCountsTheLowerMaximizedTitleAndTheCaptionAboveTheSystems) {
    // drawMode, title, maxTitle and topMargin are the skin's ExDrawMode, ExTitleHeight,
    // ExMaxHeight and BITopMargin for that row.
    struct Row {
        const char* name;
        int drawMode, title, maxTitle, topMargin;
        bool borderWindow;
        int captionOverSystem;  // caption height - (system caption + 4), when positive
    };
    SkinValuesScope skin(manager);
    FormPtr form = MakeForm(bsSizeable);
    TsSkinProvider* provider = Provide(form.get());
    // The rows are built here, after SetUp has read cap, because two of them use titles relative
    // to the system caption.
    const Row rows[] = {
        {"mode 0", 0, 30, 20, 2, false, 0},
        {"mode 1, maximized title lower", 1, 30, 20, 2, false, 0},
        {"mode 1, maximized title higher", 1, 20, 30, 2, false, 0},
        {"mode 1, equal", 1, 30, 30, 0, false, 0},
        {"mode 1, border window, tall title", 1, cap + 14, cap + 4, 1, true, 10},
        {"mode 0, border window, tall title", 0, cap + 14, cap + 4, 1, true, 10},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        skin.data().ExDrawMode = static_cast<int16_t>(row.drawMode);
        skin.data().ExTitleHeight = static_cast<int16_t>(row.title);
        skin.data().ExMaxHeight = static_cast<int16_t>(row.maxTitle);
        skin.data().BITopMargin = static_cast<int16_t>(row.topMargin);
        // One provider serves all rows, so the border window is attached or removed each time to
        // match the row.
        if (row.borderWindow)
            provider->BorderForm = std::make_unique<BareBorderForm>(provider);
        else
            provider->BorderForm.reset();
        // Only a maximized title lower than the normal one adds room: 30 against 20 gives 10, 20
        // against 30 gives 0.
        const int lower = row.title > row.maxTitle ? row.title - row.maxTitle : 0;
        // In mode 1 the top margin is added: "mode 1, maximized title lower" expects 10 + 2 = 12;
        // mode 0 adds nothing from these values.
        const int e = row.drawMode == 1 ? lower + row.topMargin : 0;
        // The border-window rows subtract the caption's excess over system + 4: cap + 14 is 10
        // over, so mode 1 expects 10 + 1 - 10 = 1 and mode 0 expects -10.
        EXPECT_EQ(provider->ExTitleExtra(), e - row.captionOverSystem);
    }
}

// FSysExHeight is expected true only when all three hold: border window, maximized, and a
// maximized title below the system caption + 4.
TEST_F(GeometryTest, SysExHeightOnlyForAZoomedFormWithBorderWindowAndALowMaximizedTitle) {
    struct Row {
        const char* name;
        bool borderWindow, zoomed;
        int title, maxTitle;
        bool expected;
    };
    // A maximized title of 0 makes the normal title count, so title 10 gives true and title cap +
    // 4 gives false.
    const Row rows[] = {
        {"low maximized title", true, true, 30, 10, true},
        {"maximized title 0: the title counts", true, true, 10, 0, true},
        {"maximized title at system + 4", true, true, 30, cap + 4, false},
        {"maximized title 0, high title", true, true, cap + 4, 0, false},
        {"not zoomed", true, false, 30, 10, false},
        {"no border window", false, true, 30, 10, false},
    };
    SkinValuesScope skin(manager);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        skin.data().ExTitleHeight = static_cast<int16_t>(row.title);
        skin.data().ExMaxHeight = static_cast<int16_t>(row.maxTitle);
        FormPtr form = MakeForm(bsSizeable);
        TsSkinProvider* provider = Provide(form.get());
        if (row.zoomed) ChangeStyle(form->Handle(), WS_MAXIMIZE, 0);
        if (row.borderWindow) provider->BorderForm = std::make_unique<BareBorderForm>(provider);
        // The field starts at the opposite of the expectation, so each row shows that
        // UpdateSysExHeight writes it rather than leaving it.
        provider->FSysExHeight = !row.expected;
        provider->UpdateSysExHeight();
        EXPECT_EQ(provider->FSysExHeight, row.expected);
    }
}

// ---- Places ----

TEST_F(GeometryTest, FrameOriginIsTheWindowsCornerForTopLevelFormsAndMDIChildren) {
    // For a top-level form the frame origin is the window rectangle's corner in screen
    // coordinates.
    FormPtr form = MakeForm(bsSizeable);
    TsSkinProvider* provider = Provide(form.get());
    RECT window{};
    GetWindowRect(form->Handle(), &window);
    POINT origin{};
    provider->FrameOrigin(origin);
    EXPECT_EQ(origin.x, window.left);
    EXPECT_EQ(origin.y, window.top);
    POINT p{};
    // ScreenToFrame subtracts that origin: the point (left + 5, top + 7) becomes (5, 7).
    provider->ScreenToFrame(window.left + 5, window.top + 7, p);
    EXPECT_EQ(p.x, 5);
    EXPECT_EQ(p.y, 7);

    // The MDI form gets its handle again after the style change, so it has a client window for the
    // child.
    FormPtr main = MakeForm(bsSizeable, 500, 400);
    main->SetFormStyle(fsMDIForm);
    main->HandleNeeded();
    FormPtr child(TCustomForm::New<TForm>(nullptr));
    child->SetFormStyle(fsMDIChild);
    child->SetBounds(10, 10, 200, 120);
    child->HandleNeeded();
    // Guards the premise: the child must be a child of the MDI client window, not a top-level
    // window.
    ASSERT_EQ(GetParent(child->Handle()), main->ClientHandle());
    TsSkinProvider* childProvider = Provide(child.get());
    GetWindowRect(child->Handle(), &window);
    // The MDI child's origin is also its window's corner in screen coordinates, as for a top-level
    // form.
    childProvider->FrameOrigin(origin);
    EXPECT_EQ(origin.x, window.left);
    EXPECT_EQ(origin.y, window.top);
    child.reset();
}

// CacheSizeChanged compares the cache bitmap with CaptionWidth by form height and reports a change
// when there is no bitmap.
TEST_F(GeometryTest, CacheSizeFollowsCaptionWidthAndFormHeight) {
    FormPtr form = MakeForm(bsSizeable, 300, 180);
    TsSkinProvider* provider = Provide(form.get());
    EXPECT_TRUE(provider->CacheSizeChanged());  // no cache
    provider->FCommonData->FCacheBmp = std::make_unique<TBitmap>();
    // Sized exactly to CaptionWidth by 180, which is the form's height, so no change is reported.
    provider->FCommonData->FCacheBmp->SetSize(provider->CaptionWidth(), 180);
    EXPECT_FALSE(provider->CacheSizeChanged());
    // Widening the form to 310 widens CaptionWidth, so the 300-pixel-based cache no longer
    // matches.
    form->SetBounds(40, 30, 310, 180);
    EXPECT_TRUE(provider->CacheSizeChanged());
    // The width now matches, but 181 against the form's 180 is still a change.
    provider->FCommonData->FCacheBmp->SetSize(310, 181);
    EXPECT_TRUE(provider->CacheSizeChanged());
}

TEST_F(GeometryTest, TitleSectionAndItsIndexAreKeptOnceResolved) {
    FormPtr form = MakeForm(bsSizeable);
    TsSkinProvider* provider = Provide(form.get());
    // A provider starts with FORMTITLE as its title section.
    EXPECT_EQ(provider->TitleSection(), L"FORMTITLE");
    const int formTitle = manager->GetSkinIndex(L"FORMTITLE");
    ASSERT_GE(formTitle, 0);
    // -1 marks the index unresolved, so the next call looks it up in the manager.
    provider->FTitleSkinIndex = -1;
    EXPECT_EQ(provider->TitleSkinIndex(), formTitle);
    // Changing the section name does not clear the kept index: FORMTITLE's index is still
    // returned.
    provider->SetTitleSkin(L"CAPTION");
    EXPECT_EQ(provider->TitleSection(), L"CAPTION");
    EXPECT_EQ(provider->TitleSkinIndex(), formTitle);  // until reset by a skin change
    // Only after the index is reset is CAPTION looked up.
    provider->FTitleSkinIndex = -1;
    EXPECT_EQ(provider->TitleSkinIndex(), manager->GetSkinIndex(L"CAPTION"));
}

// ---- Menus the line shows ----

TEST_F(GeometryTest, MenuPresenceByStyleItemsAndMDIState) {
    // shown is MainMenuShown and present is MenuPresent; a menu whose only item is hidden is shown
    // but not present.
    struct Row {
        const char* name;
        TFormBorderStyle style;
        bool menu, visibleItem;
        bool shown, present;
    };
    // A dialog form reports neither, even with a visible item.
    const Row rows[] = {
        {"no menu", bsSizeable, false, false, false, false},
        {"menu", bsSizeable, true, true, true, true},
        {"menu with hidden items only", bsSizeable, true, false, true, false},
        {"dialog with menu", bsDialog, true, true, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FormPtr form = MakeForm(row.style);
        if (row.menu) {
            auto* menu = new TMainMenu(form.get());
            auto* item = new TMenuItem(menu);
            item->SetCaption(L"File");
            item->SetVisible(row.visibleItem);
            menu->Items()->Add(item);
            form->SetMenu(menu);
        }
        TsSkinProvider* provider = Provide(form.get());
        EXPECT_EQ(provider->MainMenuShown(), row.shown);
        EXPECT_EQ(provider->MenuPresent(), row.present);
        // None of these forms is an MDI form, so no maximized MDI child is reported.
        EXPECT_FALSE(provider->MDIChildIsMaximized());
    }
}

// ---- Desktop composition ----

struct AttributeCall {
    HWND wnd;
    DWORD attribute;
    BOOL value;
};
// Globals, because the recorder and the composition query are plain function pointers and cannot
// capture test state.
std::vector<AttributeCall> attributeCalls;
bool compositionOn = false;
// Installed as the window-attribute entry: records the window, attribute and value of each call
// and reports success.
HRESULT WINAPI RecordAttribute(HWND wnd, DWORD attribute, LPCVOID value, DWORD size) {
    attributeCalls.push_back({wnd, attribute, size == sizeof(BOOL) ? *static_cast<const BOOL*>(value) : -1});
    return S_OK;
}
// Returns whatever the test last set, so composition is on or off without asking the system.
bool Composition() { return compositionOn; }

// Saves the composition query and the whole entries table, puts the recorders in, and restores
// both in TearDown so later tests reach the real functions.
class CompositionTest : public ProviderTest {
protected:
    void SetUp() override {
        ProviderTest::SetUp();
        attributeCalls.clear();
        savedQuery = DwmCompositionQuery;
        savedEntries = DwmEntries();
        DwmCompositionQuery = &Composition;
        DwmEntries().SetWindowAttribute = &RecordAttribute;
    }
    void TearDown() override {
        DwmCompositionQuery = savedQuery;
        DwmEntries() = savedEntries;
    }
    bool (*savedQuery)() = nullptr;
    TDwmEntries savedEntries;
};

// CreateRT reads composition while creating the provider, but switches nothing off until the
// window's first message.
TEST_F(CompositionTest, TransitionsAreSwitchedOffOnlyWithCompositionOn) {
    for (bool on : {false, true}) {
        SCOPED_TRACE(on ? "composition on" : "composition off");
        compositionOn = on;
        attributeCalls.clear();
        FormPtr form = MakeForm(bsSizeable);
        TsSkinProvider* provider = TsSkinProvider::CreateRT(form.get());
        // InAero follows the composition query as it stood when the provider was made.
        EXPECT_EQ(provider->InAero, on);
        // Creating the provider alone sets no attribute.
        EXPECT_TRUE(attributeCalls.empty());
        SendMessageW(form->Handle(), WM_NCHITTEST, 0, 0);  // the deferred start
        if (on) {
            // Exactly one call, on the form's window, attribute 3, value TRUE.
            ASSERT_EQ(attributeCalls.size(), 1u);
            EXPECT_EQ(attributeCalls[0].wnd, form->Handle());
            EXPECT_EQ(attributeCalls[0].attribute, 3u);
            EXPECT_EQ(attributeCalls[0].value, TRUE);
        } else {
            EXPECT_TRUE(attributeCalls.empty());
        }
        attributeCalls.clear();
        // Removing the skin from the form sets the same attribute back to FALSE, and again only
        // with composition on.
        SendMessageW(form->Handle(), SM_SKINCMD, SkinCommand(scmRemoveSkin), reinterpret_cast<LPARAM>(manager));
        if (on) {
            ASSERT_EQ(attributeCalls.size(), 1u);
            EXPECT_EQ(attributeCalls[0].value, FALSE);
        } else {
            EXPECT_TRUE(attributeCalls.empty());
        }
    }
}

// With no function in the entries table the attribute call answers E_NOTIMPL instead of calling
// through.
TEST_F(CompositionTest, AttributesAnswerNotImplementedWithoutTheFunction) {
    DwmEntries().SetWindowAttribute = nullptr;
    const BOOL value = TRUE;
    // A null window is enough: the call returns before the window matters.
    EXPECT_EQ(SetDwmWindowAttribute(nullptr, 3, &value, sizeof(value)), E_NOTIMPL);
    compositionOn = true;
    // Composition is on, so the code path that would set the attribute is taken, with nothing to
    // call.
    DisableDwmTransitions(nullptr, true);  // nothing to call: no failure
}

// ---- The caption heights follow the system's metrics ----

// Sets the caption height in the system's non-client metrics for its
// lifetime (not written to the user's profile) and puts it back.
class CaptionMetricsScope {
public:
    // Reads the current metrics first; if that fails ok stays false and nothing is changed.
    explicit CaptionMetricsScope(int height) {
        saved_.cbSize = sizeof(saved_);
        // cbSize must be set before the read, or the call fails.
        ok_ = SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(saved_), &saved_, 0) != FALSE;
        if (!ok_) return;
        NONCLIENTMETRICSW changed = saved_;
        changed.iCaptionHeight = height;
        // fWinIni 0 writes nothing to the user's profile and broadcasts no WM_SETTINGCHANGE, which
        // is why the test sends each message itself.
        ok_ = SystemParametersInfoW(SPI_SETNONCLIENTMETRICS, sizeof(changed), &changed, 0) != FALSE;
    }
    // Writes the saved metrics back whether or not the change succeeded.
    ~CaptionMetricsScope() { SystemParametersInfoW(SPI_SETNONCLIENTMETRICS, sizeof(saved_), &saved_, 0); }
    CaptionMetricsScope(const CaptionMetricsScope&) = delete;
    CaptionMetricsScope& operator=(const CaptionMetricsScope&) = delete;
    bool ok() const { return ok_; }

private:
    NONCLIENTMETRICSW saved_{};
    bool ok_ = false;
};

// The system caption height is read once and kept; only these three messages make the form read it
// again.
TEST_F(GeometryTest, CaptionHeightsAreReadAgainAfterAMetricThemeOrDpiChange) {
    FormPtr form = MakeForm(bsSizeable);
    TsSkinProvider* provider = Provide(form.get());
    // WM_DPICHANGED is given by number; each message is tested through a full change and restore.
    for (UINT msg : {UINT(WM_SETTINGCHANGE), UINT(WM_THEMECHANGED), UINT(0x02E0) /* WM_DPICHANGED */}) {
        SCOPED_TRACE(msg);
        // Sent first so the kept height is read fresh before the metrics change.
        SendMessageW(form->Handle(), msg, 0, 0);
        // Asserted, because every later expectation is relative to cap.
        ASSERT_EQ(SysCaptionHeight(form.get()), cap);  // read and kept
        {
            CaptionMetricsScope metrics(cap + 7);
            const int changed = GetSystemMetrics(SM_CYCAPTION);
            // Skips when the metrics could not be set or did not move, as the comparison would
            // then prove nothing.
            if (!metrics.ok() || changed == cap) GTEST_SKIP() << "caption metrics not settable";
            // The system now reports cap + 7, yet the kept value stays until the form gets the
            // message.
            EXPECT_EQ(SysCaptionHeight(form.get()), cap);  // kept until the form is told
            SendMessageW(form->Handle(), msg, 0, 0);
            EXPECT_EQ(SysCaptionHeight(form.get()), changed);
            // The provider's caption height, without the skin, follows the new value too.
            EXPECT_EQ(provider->CaptionHeight(false), changed);
        }
        // After the metrics are put back, the message makes the form read cap again before the
        // next round.
        SendMessageW(form->Handle(), msg, 0, 0);
        EXPECT_EQ(SysCaptionHeight(form.get()), cap);
    }
}

}  // namespace
