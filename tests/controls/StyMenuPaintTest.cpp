/*
 * Tests painting and measuring of styled popup menu items on DIB sections. TrayPaintTest paints
 * one item by sending WM_DRAWITEM to the popup list window, the same way the menu system routes
 * owner drawing. An injected 167-pixel menu area makes the right-hand cut predictable. Painting
 * tests compare pixels at fixed points with the styler's colours. The measuring tests rebuild the
 * expected sizes from plain text extents. Other tests cover item text, shortcut names, the GDI+
 * text path and its fallback, and the side bar.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "StyMenuTestSupport.h"

namespace {

// The tray menu's styler and items, painted on DIB sections through the
// toolkit's owner-draw routing, with the menu's area injected.
class TrayPaintTest : public TrayMenuTest {
protected:
    // Paints the item in (0, top, 167, top + height): 150 wide after the 17 cut.
    void Paint(TMenuItem* item, TestDib& dib, UINT ods = 0, int top = 0, int height = 21) {
        // The item pointer goes in as item data with its command id, and the ODS_ flags pass
        // through as the item state.
        DRAWITEMSTRUCT dis{};
        dis.CtlType = ODT_MENU;
        dis.itemID = item->Command();
        dis.itemData = reinterpret_cast<ULONG_PTR>(item);
        dis.itemState = ods;
        dis.hDC = dib.dc;
        dis.rcItem = {0, top, 167, top + height};
        SendMessageW(PopupListWindow(), WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&dis));
    }
    // Columns of the rows [top, bottom) that differ from the colour.
    static std::vector<int> InkColumns(const TestDib& dib, COLORREF background, int top, int bottom, int from = 0,
                                       int to = 150) {
        // Records each column once, at the first row that differs, so the result is in ascending x
        // order.
        std::vector<int> xs;
        for (int x = from; x < to; ++x)
            for (int y = top; y < bottom; ++y)
                if (dib.At(x, y) != background) {
                    xs.push_back(x);
                    break;
                }
        return xs;
    }

    // The injected area is as wide as the painted item, 167 pixels.
    InjectedMenuArea area{RECT{300, 300, 467, 390}};
};

// The styler's colours for the icon column, the background, the selection fill and the frame, as
// the pixel checks expect them.
constexpr COLORREF kIcon = 0x00FFF9F9, kBack = 0x00FFFAFD, kSelected = 0x00C2EEFF, kBorder = 0x006F4B4B;

TEST_F(TrayPaintTest, PlainItemSelectionAndCaption) {
    TestDib plain(170, 21), selected(170, 21);
    Paint(items.first, plain);
    Paint(items.first, selected, ODS_SELECTED);
    // Column 5 lies in the icon column and column 145 in the item background.
    EXPECT_EQ(plain.At(5, 10), kIcon);
    EXPECT_EQ(plain.At(145, 10), kBack);
    EXPECT_EQ(plain.At(155, 10), RGB(1, 2, 3));  // the 17 cut on the right is left alone
    EXPECT_EQ(selected.At(145, 10), kSelected);
    // Selection fills both the icon column and the background. It also frames the 150-pixel part,
    // at columns 0 and 149 and rows 0 and 20.
    EXPECT_EQ(selected.At(5, 10), kSelected);
    for (auto [x, y] : {std::pair{0, 10}, std::pair{149, 10}, std::pair{70, 0}, std::pair{70, 20}})
        EXPECT_EQ(selected.At(x, y), kBorder) << x << "," << y;
    // The caption starts 24 pixels in.
    const auto ink = InkColumns(plain, kBack, 2, 19, 16, 150);
    ASSERT_FALSE(ink.empty());
    EXPECT_GE(ink.front(), 24);
    EXPECT_LE(ink.front(), 26);
}

TEST_F(TrayPaintTest, CheckAndRadioBoxes) {
    struct Row {
        bool radio;
        UINT ods;
        COLORREF box;
        // Pixel (11, 6) is part of the check mark but not of the radio dot, so for radio items it
        // shows the box fill.
        COLORREF markOnlyInCheck;
    } rows[] = {
        {false, 0, 0x006FC0FF, GetSysColor(COLOR_BTNTEXT)},
        {false, ODS_SELECTED, 0x003E80FE, GetSysColor(COLOR_BTNTEXT)},
        {true, 0, 0x006FC0FF, 0x006FC0FF},
        {true, ODS_SELECTED, 0x003E80FE, 0x003E80FE},
    };
    for (const Row& r : rows) {
        items.checked->SetRadioItem(r.radio);
        items.checked->SetChecked(true);
        TestDib dib(170, 21);
        Paint(items.checked, dib, r.ods);
        // A 16-pixel box at (0, 2) framed in the check border, the glyph centred on it.
        EXPECT_EQ(dib.At(2, 4), r.box) << r.radio << r.ods;
        EXPECT_EQ(dib.At(0, 2), kBorder);
        EXPECT_EQ(dib.At(15, 17), kBorder);
        EXPECT_EQ(dib.At(7, 10), GetSysColor(COLOR_BTNTEXT));  // the check's stroke and the dot's middle
        EXPECT_EQ(dib.At(11, 6), r.markOnlyInCheck);
        // A selected checked item still gets the selection frame at its right edge.
        if (r.ods & ODS_SELECTED) {
            EXPECT_EQ(dib.At(149, 10), kBorder);
        }
    }
}

TEST_F(TrayPaintTest, SubmenuArrowDisabledTextAndShortcut) {
    TestDib dib(170, 21);
    Paint(items.mode, dib);
    // The 4 by 7 arrow at (141, 7): its left column full, its tip at the middle row.
    for (int y = 7; y < 14; ++y) EXPECT_EQ(dib.At(141, y), RGB(0, 0, 0)) << y;
    EXPECT_EQ(dib.At(144, 10), RGB(0, 0, 0));
    EXPECT_EQ(dib.At(144, 7), kBack);

    // A disabled caption leaves at least one pixel in the button-shadow colour between columns 24
    // and 119.
    items.last->SetEnabled(false);
    TestDib disabled(170, 21);
    Paint(items.last, disabled);
    bool shadow = false;
    for (int x = 24; x < 120 && !shadow; ++x)
        for (int y = 0; y < 21; ++y)
            if (disabled.At(x, y) == GetSysColor(COLOR_BTNSHADOW)) shadow = true;
    EXPECT_TRUE(shadow);

    items.first->SetShortCut(static_cast<TShortCut>(scCtrl | 'O'));
    TestDib withKey(170, 21);
    Paint(items.first, withKey);
    // Looks only at columns 100 to 149, where the right-aligned shortcut ends.
    const auto ink = InkColumns(withKey, kBack, 0, 21, 100, 150);
    ASSERT_FALSE(ink.empty());
    EXPECT_LE(ink.back(), 139);  // right-aligned 10 pixels before the edge
    EXPECT_GE(ink.back(), 136);
}

TEST_F(TrayPaintTest, SeparatorBand) {
    TMenuItem* line = AddMenuItem(menu.get(), menu->Items(), L"-");
    styler->Separator()->SetWidth(3);
    TestDib dib(170, 5);
    // A 3-pixel line in a 5-pixel band fills rows 1 to 3 and leaves rows 0 and 4 as background.
    Paint(line, dib, 0, 0, 5);
    for (int y = 0; y < 5; ++y) EXPECT_EQ(dib.At(40, y), y >= 1 && y <= 3 ? 0x008F6D6Eu : kBack) << y;
    // Column 17 keeps the background and column 18 carries the line, so the line starts at 18.
    EXPECT_EQ(dib.At(17, 2), kBack);  // the margin of 2 after the icon column
    EXPECT_EQ(dib.At(18, 2), 0x008F6D6Eu);
    EXPECT_EQ(dib.At(5, 2), kIcon);
}

// ---- measuring ----------------------------------------------------------------------

struct MeasureCanvas {
    TestDib dib{10, 10};
    TCanvas canvas;
    // A 10 by 10 DIB with the menu font, used only to read text extents.
    MeasureCanvas() {
        canvas.SetHandle(dib.dc);
        canvas.Font()->Assign(Screen->MenuFont());
    }
    // Detaches the DC while the DIB still exists, since the DIB member is destroyed after the
    // canvas.
    ~MeasureCanvas() { canvas.SetHandle(nullptr); }
    SIZE Text(const std::wstring& s) {
        RECT r{};
        DrawTextW(canvas.Handle(), s.c_str(), static_cast<int>(s.size()), &r, DT_CALCRECT | DT_SINGLELINE);
        return SIZE{r.right - r.left, r.bottom - r.top};
    }
};

TEST_F(TrayPaintTest, MeasureTable) {
    MeasureCanvas mc;
    mc.canvas.TextExtent(L"x");  // selects the font for the plain reads below
    TMenuItem* line = AddMenuItem(menu.get(), menu->Items(), L"-");
    TMenuItem* notes = AddMenuItem(menu.get(), menu->Items(), L"Word\\nNote");
    TMenuItem* win = AddMenuItem(menu.get(), menu->Items(), L"Open");
    win->SetShortCut(static_cast<TShortCut>(scCtrl | scWin | 'O'));
    styler->Separator()->SetWidth(3);
    const SIZE plain = mc.Text(L"Show window");
    TFont notesFont;
    notesFont.Assign(styler->NotesFont());
    TestDib ndib(4, 4);
    TCanvas nc;
    nc.SetHandle(ndib.dc);
    nc.Font()->Assign(&notesFont);
    // The height of "gh" in the notes font, read on its own canvas, gives the extra height a note
    // line adds.
    const int ghNotes = nc.TextHeight(L"gh");
    nc.SetHandle(nullptr);
    const SIZE openKey = mc.Text(L"OpenWin+Ctrl+O");
    const int winWidth = mc.canvas.TextWidth(L"Win+");
    struct Row {
        TMenuItem* item;
        int width, height;
    } rows[] = {
        {items.exit, 0, 0},
        {line, -2, 5},
        {items.first, static_cast<int>(16 + 15 + plain.cx + 7 + 17), std::max<int>(18, plain.cy + 6)},
        {notes, static_cast<int>(16 + 15 + mc.Text(L"Word").cx + 7 + 17), std::max<int>(18, plain.cy + 6 + ghNotes)},
        {win, static_cast<int>(16 + 15 + openKey.cx + 7 + winWidth + 17), std::max<int>(18, openKey.cy + 6)},
    };
    for (const Row& r : rows) {
        // The starting 100 by 19 must be replaced by MeasureMenuItem.
        int w = 100, h = 19;
        // The font is set again so each row starts from the menu font.
        mc.canvas.Font()->Assign(Screen->MenuFont());
        MeasureMenuItem(r.item, &mc.canvas, w, h, false);
        EXPECT_EQ(w, r.width) << r.item->Caption();
        EXPECT_EQ(h, r.height) << r.item->Caption();
    }
}

// ---- text ---------------------------------------------------------------------------

class ItemTextTest : public TrayPaintTest {
protected:
    // Draws text of the first item at (0, 0) of a white DIB and returns it.
    std::unique_ptr<TestDib> Draw(const std::wstring& text, UINT state = 0) {
        // Each call draws into a fresh white DIB and returns it, so two drawings can be compared
        // pixel by pixel.
        auto dib = std::make_unique<TestDib>(200, 60, RGB(255, 255, 255));
        TCanvas c;
        c.SetHandle(dib->dc);
        RECT r{0, 0, 200, 60};
        TOwnerDrawState s = OwnerDrawStateFromODS(state);
        DrawItemText(items.first, &c, text, DT_LEFT | DT_SINGLELINE, s, r);
        c.SetHandle(nullptr);
        return dib;
    }
    static bool InkIn(const TestDib& dib, RECT r) {
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                if (dib.At(x, y) != RGB(255, 255, 255)) return true;
        return false;
    }
};

TEST_F(ItemTextTest, NotesGoOneLineLowerWhenShown) {
    MeasureCanvas mc;
    // gh is the line height of the menu font, and word is the caption's width on that line.
    const int gh = mc.canvas.TextHeight(L"gh");
    const int word = mc.canvas.TextWidth(L"Word");
    auto shown = Draw(L"Word\\nNote");
    EXPECT_TRUE(InkIn(*shown, RECT{0, gh, 200, 60}));         // the note below the caption line
    EXPECT_FALSE(InkIn(*shown, RECT{word + 2, 0, 200, gh}));  // nothing after the caption on its line
    menu->SetShowNotes(false);
    auto plain = Draw(L"Word\\nNote");
    EXPECT_FALSE(InkIn(*plain, RECT{0, gh + 1, 200, 60}));
    EXPECT_TRUE(InkIn(*plain, RECT{word + 4, 0, 200, gh}));  // the marker is ordinary text
}

TEST_F(ItemTextTest, AnAmpersandIsMeasuredWithASpace) {
    MeasureCanvas mc;
    TCanvas c;
    TestDib dib(10, 10);
    c.SetHandle(dib.dc);
    RECT r{0, 0, 0, 0};
    DrawItemText(items.first, &c, L"&", DT_CALCRECT | DT_SINGLELINE, TOwnerDrawState{}, r);
    RECT expected{0, 0, 0, 0};
    DrawTextW(c.Handle(), L"& ", 2, &expected, DT_CALCRECT | DT_SINGLELINE);
    c.SetHandle(nullptr);
    // A lone ampersand must still give a line height, and its size must equal that of "& ".
    EXPECT_GT(r.bottom, 0);
    EXPECT_EQ(r.right, expected.right);
    EXPECT_EQ(r.bottom, expected.bottom);
}

// Stands in for the system colour lookup, so the highlight and button shadow colours become the
// same grey.
DWORD SameHighlightAndShadow(int index) {
    return index == COLOR_HIGHLIGHT || index == COLOR_BTNSHADOW ? 0x00808080 : GetSysColor(index);
}

TEST_F(ItemTextTest, DisabledColourRule) {
    items.first->SetEnabled(false);
    struct Row {
        bool same;
        UINT state;
        TColor colour;
    } rows[] = {
        {true, ODS_SELECTED, clBtnHighlight},
        {true, 0, clBtnShadow},
        {false, ODS_SELECTED, clBtnShadow},
    };
    for (const Row& r : rows) {
        StyMenuSystem.SysColor = r.same ? &SameHighlightAndShadow : nullptr;
        // The real system colours can be equal too, and then the row that expects them to differ
        // cannot be checked.
        if (!r.same && GetSysColor(COLOR_HIGHLIGHT) == GetSysColor(COLOR_BTNSHADOW)) continue;
        TCanvas c;
        TestDib dib(50, 20);
        c.SetHandle(dib.dc);
        RECT rect{0, 0, 50, 20};
        DrawItemText(items.first, &c, L"Off", DT_LEFT, OwnerDrawStateFromODS(r.state), rect);
        EXPECT_EQ(c.Font()->Color(), r.colour) << r.same << r.state;
        c.SetHandle(nullptr);
    }
    // Restores the real lookup for later tests.
    StyMenuSystem.SysColor = nullptr;
}

std::wstring Normalised(UINT key) {
    wchar_t buffer[256]{};
    // GetKeyNameTextW expects the scan code in bits 16 and up.
    LONG scan = static_cast<LONG>(MapVirtualKeyW(key, MAPVK_VK_TO_VSC)) << 16;
    GetKeyNameTextW(scan, buffer, 256);
    std::wstring s = buffer;
    // Lowercases all but the first letter, so a name such as "CTRL" becomes "Ctrl".
    for (size_t i = 1; i < s.size(); ++i) s[i] = static_cast<wchar_t>(towlower(s[i]));
    return s;
}

TEST(ShortCutTextTest, Table) {
    const TShortCut ctrlO = static_cast<TShortCut>(scCtrl | 'O');
    // With false, a Windows modifier adds "Win+" in front of the ordinary shortcut text.
    EXPECT_EQ(ShortCutText(ctrlO, false), ShortCutToText(ctrlO));
    EXPECT_EQ(ShortCutText(static_cast<TShortCut>(ctrlO | scWin), false), L"Win+" + ShortCutToText(ctrlO));
    EXPECT_EQ(ShortCutText(static_cast<TShortCut>(VK_F13), true), L"F13");
    EXPECT_EQ(ShortCutText(static_cast<TShortCut>(VK_F1 | scWin), true), L"F1");  // no Windows key shown
    // With true, the modifier names come from the keyboard layout in the order Alt, Ctrl, Shift,
    // and the Windows key is left out.
    const std::wstring all = ShortCutText(static_cast<TShortCut>(scAlt | scCtrl | scShift | VK_F2), true);
    EXPECT_EQ(all, Normalised(VK_MENU) + L"+" + Normalised(VK_CONTROL) + L"+" + Normalised(VK_SHIFT) + L"+F2");
}

void* NoMemory(size_t) { return nullptr; }

TEST_F(ItemTextTest, GdiPlusPathAndItsFallback) {
    const std::wstring family = FamilyKnownToGdiPlus();
    if (family.empty()) GTEST_SKIP() << "GDI+ knows none of the fonts";
    TFont known;
    known.Assign(styler->Font());
    known.SetName(family);
    styler->SetFont(&known);
    styler->SetUseSystemFont(false);
    auto gdi = Draw(L"Menu text");
    // Anti-aliasing sends the text through GDI+, so at least one pixel must differ from the GDI
    // drawing.
    styler->SetAntiAlias(aaAntiAlias);
    auto smooth = Draw(L"Menu text");
    int differing = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 200; ++x)
            if (gdi->At(x, y) != smooth->At(x, y)) ++differing;
    EXPECT_GT(differing, 0);
    EXPECT_TRUE(InkIn(*smooth, RECT{0, 0, 200, 60}));
    // Without GDI+ memory no object can be made: the GDI path draws instead.
    GdipPlatform.Alloc = &NoMemory;
    auto fallback = Draw(L"Menu text");
    GdipPlatform.Alloc = nullptr;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 200; ++x) ASSERT_EQ(fallback->At(x, y), gdi->At(x, y)) << x << "," << y;
    // A family GDI+ does not know would draw nothing: the GDI path draws it.
    TFont unknown;
    unknown.Assign(styler->Font());
    unknown.SetName(L"No Such Family Here");
    styler->SetFont(&unknown);
    // The unknown family must still leave ink, drawn by GDI.
    auto unknownFamily = Draw(L"Menu text");
    EXPECT_TRUE(InkIn(*unknownFamily, RECT{0, 0, 200, 60}));
}

// ---- side bar -----------------------------------------------------------------------

TEST_F(TrayPaintTest, SideBarVisibleIn) {
    styler->SideBar()->SetVisible(true);
    TMenuItem* sub = items.checked;  // second level
    struct Row {
        TSideBarVisibleIn in;
        bool first, second;
    } rows[] = {{viFirstVisible, false, false}, {viFirstLevel, true, false}, {viAnyLevel, true, true}};
    for (const Row& r : rows) {
        styler->SideBar()->SetVisibleIn(r.in);
        EXPECT_EQ(SideBarShownFor(items.first), r.first) << r.in;
        EXPECT_EQ(SideBarShownFor(sub), r.second) << r.in;
    }
    styler->SideBar()->SetVisible(false);
    EXPECT_FALSE(SideBarShownFor(items.first));
}

TEST(SideBarTest, CaptionXRoundsHalvesToEven) {
    // Widths 15 and 14 both give 4 in a 24-pixel bar, and 13 gives 5.
    EXPECT_EQ(SideBarCaptionX(24, 15), 4);
    EXPECT_EQ(SideBarCaptionX(24, 14), 4);
    EXPECT_EQ(SideBarCaptionX(24, 13), 5);
}

TEST_F(TrayPaintTest, SideBarPaintsBackgroundsCaptionBorderAndSplitter) {
    TSideBar* bar = styler->SideBar();
    bar->SetSize(24);
    bar->SetCaption(L"Vantrelix");
    bar->Background()->SetColor(0x00203040);
    TFont font;
    font.Assign(bar->Font());
    font.SetColor(clWhite);
    bar->SetFont(&font);
    // A 24-pixel bar plus a splitter column at 24, 120 pixels tall. The painted height is recorded
    // as PopupHeight.
    const RECT strip{0, 0, 25, 120};
    auto paint = [&](TestDib& dib) {
        TCanvas c;
        c.SetHandle(dib.dc);
        PaintSideBar(menu.get(), &c, strip);
        c.SetHandle(nullptr);
    };
    TestDib framed(30, 121);
    paint(framed);
    EXPECT_EQ(bar->PopupHeight(), 120);
    // Columns 0 and 23 carry the border, and row 2 at column 10 shows the background colour.
    EXPECT_EQ(framed.At(0, 60), 0x00A19D9Du);  // border, less the splitter on the right
    EXPECT_EQ(framed.At(23, 60), 0x00A19D9Du);
    EXPECT_EQ(framed.At(24, 60), 0x00808080u);  // splitter: gtBoth without gradient width is flat
    EXPECT_EQ(framed.At(10, 2), 0x00203040u);

    // With no border and no splitter colour, the frame colours must be missing everywhere. White
    // caption pixels must remain, and the splitter column takes the background.
    bar->SetBorderColor(clNone);
    bar->SetSplitterColor(clNone);
    TestDib bare(30, 121);
    paint(bare);
    int caption = 0, frame = 0;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 25; ++x) {
            const COLORREF c = bare.At(x, y);
            if (c == RGB(255, 255, 255)) ++caption;
            if (c == 0x00A19D9Du || c == 0x00808080u) ++frame;
        }
    EXPECT_GT(caption, 0);
    EXPECT_EQ(frame, 0);  // no border or splitter: the backgrounds and the caption only
    EXPECT_EQ(bare.At(24, 60), 0x00203040u);
}

}  // namespace
