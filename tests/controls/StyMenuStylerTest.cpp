/*
 * Tests the menu styler and its drawing helpers. The styler half covers the default appearance,
 * the icon bar's lower size bound, what Assign copies or refuses, range checks on indexed colour
 * properties, a styler outliving its menu, the built-in glyphs and the caption font rule. The
 * drawing half covers gradients, background placement, rotated fonts and small rectangle and
 * colour helpers, drawn onto test DIBs or 32-bit bitmaps. Tests that need a styler build their own
 * with no owner. The only state shared between tests is the HasLocaleInfoEx hook, which one test
 * replaces and puts back. Untouched DIB pixels are expected to read RGB(1, 2, 3) unless a fill
 * colour is given.
 */
#include <gtest/gtest.h>

#include <functional>

#include "StyMenuTestSupport.h"
#include "toolkit/graphics/GdiScopes.h"

namespace {

// ---- appearance defaults ------------------------------------------------------------

TEST(StyMenuStyler, Defaults) {
    TOwnedComponent<TStyMenuStyler> s(new TStyMenuStyler(nullptr));
    // Every value is widened to int64_t so colours, enums, booleans and sizes share one column.
    // The name labels a failing row.
    struct Row {
        const char* name;
        int64_t actual, expected;
    } rows[] = {
        {"IconBar.Color", s->IconBar()->Color(), 0x00FFF9F9},
        {"IconBar.ColorTo", s->IconBar()->ColorTo(), 0x00BBA0A1},
        {"IconBar.GradientDirection", s->IconBar()->GradientDirection(), StyMenuUtil::gdHorizontal},
        {"IconBar.CheckColor", s->IconBar()->CheckColor(), 0x006FC0FF},
        {"IconBar.CheckColorTo", s->IconBar()->CheckColorTo(), clNone},
        {"IconBar.CheckBorder", s->IconBar()->CheckBorder(), 0x006F4B4B},
        {"IconBar.RadioColor", s->IconBar()->RadioColor(), 0x006FC0FF},
        {"IconBar.RadioBorder", s->IconBar()->RadioBorder(), 0x006F4B4B},
        {"IconBar.SeparatorColor", s->IconBar()->SeparatorColor(), clNone},
        {"IconBar.Size", s->IconBar()->Size(), 24},
        {"SelectedItem.Color", s->SelectedItem()->Color(), 0x00C2EEFF},
        {"SelectedItem.ColorTo", s->SelectedItem()->ColorTo(), clNone},
        {"SelectedItem.ColorMirror", s->SelectedItem()->ColorMirror(), clNone},
        {"SelectedItem.BorderColor", s->SelectedItem()->BorderColor(), 0x006F4B4B},
        {"SelectedItem.CheckColor", s->SelectedItem()->CheckColor(), 0x003E80FE},
        {"SelectedItem.RadioColor", s->SelectedItem()->RadioColor(), 0x003E80FE},
        {"SelectedItem.UseSystemFont", s->SelectedItem()->UseSystemFont(), true},
        {"SelectedItem.Font.Color", s->SelectedItem()->Font()->Color(), clWindowText},
        {"SelectedItem.NotesFont.Size", s->SelectedItem()->NotesFont()->Size(), Screen->MenuFont()->Size() - 2},
        {"RootItem.Color", s->RootItem()->Color(), 0x00E5D7D7},
        {"RootItem.ColorTo", s->RootItem()->ColorTo(), 0x00F7F2F2},
        {"RootItem.GradientDirection", s->RootItem()->GradientDirection(), StyMenuUtil::gdHorizontal},
        {"RootItem.SelectedColor", s->RootItem()->SelectedColor(), 0x00F2E8E8},
        {"RootItem.SelectedColorTo", s->RootItem()->SelectedColorTo(), 0x00CDB8B9},
        {"RootItem.SelectedBorderColor", s->RootItem()->SelectedBorderColor(), 0x00947C7C},
        {"RootItem.SelectedTextColor", s->RootItem()->SelectedTextColor(), clWindowText},
        {"RootItem.HoverColor", s->RootItem()->HoverColor(), 0x00CFF6FF},
        {"RootItem.HoverColorTo", s->RootItem()->HoverColorTo(), 0x009DD8FF},
        {"RootItem.HoverBorderColor", s->RootItem()->HoverBorderColor(), 0x006F4B4B},
        {"Background.Color", s->Background()->Color(), 0x00FFFAFD},
        {"Background.ColorTo", s->Background()->ColorTo(), clNone},
        {"Background.Position", s->Background()->Position(), bpCenter},
        {"Separator.Color", s->Separator()->Color(), 0x008F6D6E},
        {"Separator.Width", s->Separator()->Width(), 1},
        {"Separator.GradientType", s->Separator()->GradientType(), gtBoth},
        {"Separator.Margin", s->Separator()->Margin(), 2},
        {"Separator.GradientDirection", s->Separator()->GradientDirection(), StyMenuUtil::gdHorizontal},
        {"SideBar.Visible", s->SideBar()->Visible(), false},
        {"SideBar.VisibleIn", s->SideBar()->VisibleIn(), viFirstVisible},
        {"SideBar.Size", s->SideBar()->Size(), 24},
        {"SideBar.SplitterColor", s->SideBar()->SplitterColor(), 0x00808080},
        {"SideBar.SplitterColorTo", s->SideBar()->SplitterColorTo(), 0},
        {"SideBar.SplitterWidth", s->SideBar()->SplitterWidth(), 1},
        {"SideBar.SplitterGradientType", s->SideBar()->SplitterGradientType(), gtBoth},
        {"SideBar.BorderColor", s->SideBar()->BorderColor(), 0x00A19D9D},
        {"SideBar.Depth", s->SideBar()->Depth(), 1},
        {"SideBar.OffsetY", s->SideBar()->OffsetY(), 6},
        {"SideBar.Font.Size", s->SideBar()->Font()->Size(), 14},
        {"SideBar.Font.Color", s->SideBar()->Font()->Color(), clWhite},
        {"SideBar.Font.Style", s->SideBar()->Font()->Style(), fsBold | fsItalic},
        {"ButtonAppearance.DownColor", s->ButtonAppearance()->DownColor(), 0x00B59285},
        {"ButtonAppearance.HoverColor", s->ButtonAppearance()->HoverColor(), 0x00D2BDB6},
        {"ButtonAppearance.HoverBorderColor", s->ButtonAppearance()->HoverBorderColor(), 0x006A240A},
        {"ButtonAppearance.BorderColor", s->ButtonAppearance()->BorderColor(), clNone},
        {"MenuBorderColor", s->MenuBorderColor(), 0x007C7C94},
        {"UseSystemFont", s->UseSystemFont(), true},
        {"AntiAlias", s->AntiAlias(), aaNone},
        {"NotesFont.Color", s->NotesFont()->Color(), 0x00808080},
        {"NotesFont.Size", s->NotesFont()->Size(), Screen->MenuFont()->Size() - 2},
    };
    // Streaming the name into the failure message tells which of the many rows failed without
    // stopping at the first.
    for (const Row& row : rows) EXPECT_EQ(row.actual, row.expected) << row.name;
    // Font names are strings, so they are checked outside the integer table.
    EXPECT_EQ(s->SideBar()->Font()->Name(), L"Tahoma");
    // The styler's own font takes its face from the screen's menu font, as the notes fonts take
    // its size less two.
    EXPECT_EQ(s->Font()->Name(), Screen->MenuFont()->Name());
}

TEST(StyMenuStyler, IconBarSizeIsAtLeastSixteen) {
    TOwnedComponent<TStyMenuStyler> s(new TStyMenuStyler(nullptr));
    // Sizes below 16 are raised to 16, while 30 is kept as given.
    s->IconBar()->SetSize(10);
    EXPECT_EQ(s->IconBar()->Size(), 16);
    s->IconBar()->SetSize(30);
    EXPECT_EQ(s->IconBar()->Size(), 30);
}

TEST(StyMenuStyler, AssignCopiesWhatEachClassCopies) {
    TOwnedComponent<TStyMenuStyler> a(new TStyMenuStyler(nullptr));
    TOwnedComponent<TStyMenuStyler> b(new TStyMenuStyler(nullptr));
    b->IconBar()->SetColor(0x111111);
    b->IconBar()->SetColorTo(0x222222);
    b->IconBar()->SetGradientDirection(StyMenuUtil::gdVertical);
    // Index 0 is the plain check colour, as CheckColor() reads back 0x333333 below.
    b->IconBar()->SetCheckColor(0, 0x333333);
    b->IconBar()->SetSize(40);
    a->IconBar()->Assign(b->IconBar());
    // The icon column's own colours and direction stay; the rest is copied.
    EXPECT_EQ(a->IconBar()->Color(), 0x00FFF9F9);
    EXPECT_EQ(a->IconBar()->ColorTo(), 0x00BBA0A1);
    EXPECT_EQ(a->IconBar()->GradientDirection(), StyMenuUtil::gdHorizontal);
    EXPECT_EQ(a->IconBar()->CheckColor(), 0x333333);
    EXPECT_EQ(a->IconBar()->Size(), 40);

    b->Separator()->SetWidth(3);
    b->Separator()->SetColor(0x444444);
    b->SetMenuBorderColor(0x555555);
    // The styler's Assign carries the separator's width and colour across, but not the menu border
    // colour.
    a->Assign(b.get());
    EXPECT_EQ(a->Separator()->Width(), 3);
    EXPECT_EQ(a->Separator()->Color(), 0x444444);
    EXPECT_EQ(a->MenuBorderColor(), 0x007C7C94);  // not copied

    // The bare styler class is no source for a styler.
    TOwnedComponent<TCustomStyMenuStyler> custom(new TCustomStyMenuStyler(nullptr));
    // The base class is refused with EConvertError, and the message names both the source and the
    // target class.
    try {
        a->Assign(custom.get());
        FAIL() << "assign from TCustomStyMenuStyler was accepted";
    } catch (const EConvertError& e) {
        EXPECT_NE(e.Message().find(L"TCustomStyMenuStyler"), std::wstring::npos) << e.what();
        EXPECT_NE(e.Message().find(L"TStyMenuStyler"), std::wstring::npos) << e.what();
    }
    // An icon bar is no separator.
    EXPECT_THROW(a->Separator()->Assign(b->Glyphs()), EConvertError);
}

TEST(StyMenuStyler, IndexedColoursRefuseOtherIndexes) {
    TOwnedComponent<TStyMenuStyler> s(new TStyMenuStyler(nullptr));
    struct Case {
        // std::function lets getters and setters of different signatures share one table. index
        // repeats the argument for the message check.
        std::function<void()> call;
        int index;
    } cases[] = {
        {[&] { s->IconBar()->SetCheckColor(2, 0); }, 2},      {[&] { s->IconBar()->GetRadioColor(-1); }, -1},
        {[&] { s->SelectedItem()->SetRadioColor(5, 0); }, 5}, {[&] { s->RootItem()->GetSelectedColor(4); }, 4},
        {[&] { s->RootItem()->SetHoverColor(7, 0); }, 7},     {[&] { s->Background()->GetColor(2); }, 2},
    };
    for (const Case& c : cases) {
        try {
            c.call();
            // ADD_FAILURE, unlike FAIL, does not return from the test, so the remaining cases
            // still run.
            ADD_FAILURE() << "index " << c.index << " accepted";
        } catch (const EInvalidPropertyIndex& e) {
            // The message has the form "Invalid property index 7." with the index as passed,
            // negatives included.
            EXPECT_EQ(e.Message(), L"Invalid property index " + std::to_wstring(c.index) + L".");
        }
    }
    // Index 3 is within range for the root item's selected colour and reads clNone by default.
    EXPECT_EQ(s->RootItem()->GetSelectedColor(3), clNone);
}

TEST(StyMenuStyler, AStylerWhoseMenuGoesKeepsItsSettings) {
    TOwnedComponent<TStyMenuStyler> s(new TStyMenuStyler(nullptr));
    s->SetMenuBorderColor(clGray);
    {
        TOwnedComponent<TStyPopupMenu> menu(new TStyPopupMenu(nullptr));
        // Linking the menu sets the menu both on the styler and on its icon bar.
        menu->SetMenuStyler(s.get());
        EXPECT_EQ(s->Menu(), menu.get());
        EXPECT_EQ(s->IconBar()->Menu(), menu.get());
    }
    // Destroying the menu at the end of the scope clears both links. The styler's settings stay as
    // they were.
    EXPECT_EQ(s->Menu(), nullptr);
    EXPECT_EQ(s->IconBar()->Menu(), nullptr);
    EXPECT_EQ(s->MenuBorderColor(), clGray);
}

TEST(StyMenuStyler, GlyphsLoadWithTheirSizesAndAreTransparent) {
    TOwnedComponent<TStyMenuStyler> s(new TStyMenuStyler(nullptr));
    struct Row {
        TBitmap* glyph;
        int w, h;
    } rows[] = {{s->Glyphs()->SubMenu(), 4, 7}, {s->Glyphs()->Check(), 16, 16}, {s->Glyphs()->Radio(), 16, 16}};
    for (const Row& r : rows) {
        EXPECT_EQ(r.glyph->Width(), r.w);
        EXPECT_EQ(r.glyph->Height(), r.h);
        EXPECT_TRUE(r.glyph->Transparent());
    }
    // The radio dot is a disc 6 pixels across in the middle.
    auto pixels = s->Glyphs()->Radio()->ReadPixels();
    int across = 0;
    for (int x = 0; x < 16; ++x)
        if (ColorFromPixel(pixels[8 * 16 + x]) == clBlack) ++across;
    EXPECT_EQ(across, 6);
}

// A global, so the captureless lambda installed as the hook can read it. Flipping it changes what
// fonts later TButtonAppearance objects pick.
bool localeInfoExPresent = true;

TEST(StyMenuStyler, CaptionFontFollowsGetLocaleInfoEx) {
    // The real hook is restored at the end so later code sees the system's answer. EXPECT failures
    // don't return early, so the restore is always reached.
    auto saved = HasLocaleInfoEx;
    HasLocaleInfoEx = [] { return localeInfoExPresent; };
    localeInfoExPresent = true;
    {
        TButtonAppearance b;
        EXPECT_EQ(b.CaptionFont()->Name(), L"Segoe UI");
    }
    localeInfoExPresent = false;
    {
        TButtonAppearance b;
        EXPECT_EQ(b.CaptionFont()->Name(), L"Tahoma");
        // Switching the system font back on applies the rule again.
        localeInfoExPresent = true;
        // Turning the system font off and back on makes the appearance re-evaluate the rule with
        // the flag now true.
        b.SetUseSystemFont(false);
        b.SetUseSystemFont(true);
        EXPECT_EQ(b.CaptionFont()->Name(), L"Segoe UI");
    }
    HasLocaleInfoEx = saved;
    // The real lookup: kernel32 of this system has the function.
    EXPECT_EQ(HasLocaleInfoEx(), GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetLocaleInfoEx") != nullptr);
}

// ---- gradient primitives ------------------------------------------------------------

TEST(StyMenuGradient, VerticalBlackToWhiteOnCanvasAndBitmap) {
    // With 256 rows the grey rises about one step per row. With 10 rows it jumps in steps of about
    // 25, so both rounding paths are covered.
    for (int rows : {256, 10}) {
        TestDib dib(4, rows);
        TCanvas canvas;
        // The canvas draws into the DIB's DC and is detached before the bitmap path runs, so the
        // two results are independent.
        canvas.SetHandle(dib.dc);
        DrawGradient(nullptr, &canvas, RECT{0, 0, 4, rows}, clBlack, clWhite, StyMenuUtil::gdVertical);
        canvas.SetHandle(nullptr);
        TBitmap bmp;
        bmp.SetPixelFormat(pf32bit);
        bmp.SetSize(4, rows);
        DrawGradient(&bmp, nullptr, RECT{0, 0, 4, rows}, clBlack, clWhite, StyMenuUtil::gdVertical);
        for (int k = 0; k < rows; ++k) {
            // Integer division floors, so the last row never reaches white. For example, 255 * 9 /
            // 10 = 229, and 255 * 255 / 256 = 254.
            const int grey = 255 * k / rows;
            ASSERT_EQ(ColorAt(dib, 2, k), RGB(grey, grey, grey)) << rows << " rows, row " << k;
            // The bitmap's 32-bit scanline holds the grey in its low three bytes, and the fourth
            // byte must stay 0.
            const auto raw = static_cast<const uint32_t*>(bmp.ScanLine(k))[2];
            ASSERT_EQ(raw, static_cast<uint32_t>(grey | grey << 8 | grey << 16)) << "fourth byte 0, row " << k;
        }
        // Column 0 matches column 2 on the last row, at 254 or 229 as worked out above.
        EXPECT_EQ(ColorAt(dib, 0, rows - 1), rows == 256 ? RGB(254, 254, 254) : RGB(229, 229, 229));
    }
}

TEST(StyMenuGradient, ABitmapGradientBeyondTheBitmapIsClippedAndMatches) {
    TBitmap clipped;
    clipped.SetPixelFormat(pf32bit);
    clipped.SetSize(20, 20);
    // Reaches 10 pixels above and left of a 20 by 20 bitmap and 30 below and right.
    DrawGradient(&clipped, nullptr, RECT{-10, -10, 50, 50}, clRed, clBlue, StyMenuUtil::gdVertical);
    TBitmap reference;
    reference.SetPixelFormat(pf32bit);
    reference.SetSize(60, 60);
    DrawGradient(&reference, nullptr, RECT{0, 0, 60, 60}, clRed, clBlue, StyMenuUtil::gdVertical);
    // The same gradient drawn 10 pixels further up and left.
    for (int y = 0; y < 20; ++y) {
        const auto* row = static_cast<const uint32_t*>(clipped.ScanLine(y));
        const auto* ref = static_cast<const uint32_t*>(reference.ScanLine(y + 10));
        for (int x = 0; x < 20; ++x) ASSERT_EQ(row[x], ref[x + 10]) << x << "," << y;
    }
    TBitmap horizontal;
    horizontal.SetPixelFormat(pf32bit);
    horizontal.SetSize(10, 5);
    // The horizontal span runs from -100 to 100, 200 pixels wide, so bitmap column 0 sits 100
    // pixels into it.
    DrawGradient(&horizontal, nullptr, RECT{-100, -3, 100, 100}, clBlack, clWhite, StyMenuUtil::gdHorizontal);
    // 255 * 100 / 200 = 127 is expected in the low byte. The colours are grey, so any channel
    // would give the same value.
    EXPECT_EQ(static_cast<const uint32_t*>(horizontal.ScanLine(4))[0] & 0xFF, static_cast<uint32_t>(255 * 100 / 200));
}

TEST(StyMenuGradient, ASliceContinuesTheFullGradient) {
    TestDib full(2, 100), slice(2, 100, RGB(9, 9, 9));
    TCanvas c;
    c.SetHandle(full.dc);
    DrawGradient(nullptr, &c, RECT{0, 0, 2, 100}, clBlack, clWhite, StyMenuUtil::gdVertical);
    c.SetHandle(slice.dc);
    // Only rows 50 to 59 of the full 0-to-100 gradient are drawn. Rows outside keep the RGB(9, 9,
    // 9) fill.
    DrawGradientSlice(nullptr, &c, RECT{0, 0, 2, 100}, RECT{0, 50, 2, 60}, clBlack, clWhite, StyMenuUtil::gdVertical);
    c.SetHandle(nullptr);
    EXPECT_EQ(slice.At(0, 50), full.At(0, 50));
    EXPECT_EQ(slice.At(0, 49), RGB(9, 9, 9));
    EXPECT_EQ(slice.At(0, 60), RGB(9, 9, 9));
    // The slice ends where the full gradient's row 60 begins.
    EXPECT_LT(GetRValue(slice.At(0, 59)), GetRValue(full.At(0, 60)));
    EXPECT_GE(GetRValue(slice.At(0, 59)), GetRValue(full.At(0, 58)));
}

TEST(StyMenuGradient, GradientLineAndRect) {
    TestDib dib(10, 20);
    TCanvas c;
    c.SetHandle(dib.dc);
    DrawGradientLine(nullptr, &c, RECT{0, 0, 10, 20}, clRed, clBlue, StyMenuUtil::gdVertical, gtBoth, 3, 0);
    // Solid rows 3 to 16; the lower fade starts in the colour itself (row 17).
    for (int y = 0; y < 20; ++y) EXPECT_EQ(dib.At(5, y) == RGB(255, 0, 0), y >= 3 && y <= 17) << "row " << y;
    // The upper fade runs blue to red over rows 0 to 2 in thirds (255 / 3 = 85), so row 2 is (170,
    // 0, 85).
    EXPECT_EQ(dib.At(5, 2), RGB(170, 0, 85));
    EXPECT_EQ(dib.At(5, 0), RGB(0, 0, 255));    // the faded ends start from ColorTo
    EXPECT_EQ(dib.At(5, 19), RGB(85, 0, 170));  // and end a step short of it

    // The separator's defaults: one flat band.
    TestDib sep(30, 1);
    c.SetHandle(sep.dc);
    // With the last two arguments 0 and 2, columns 2 to 27 take the colour and two columns at each
    // end keep the fill.
    DrawGradientLine(nullptr, &c, RECT{0, 0, 30, 1}, 0x008F6D6E, clNone, StyMenuUtil::gdHorizontal, gtBoth, 0, 2);
    for (int x = 0; x < 30; ++x)
        EXPECT_EQ(sep.At(x, 0), x >= 2 && x < 28 ? static_cast<COLORREF>(0x008F6D6E) : RGB(1, 2, 3)) << x;

    // No fill colour: only the frame.
    TestDib rect(10, 10);
    c.SetHandle(rect.dc);
    // A clNone fill with clRed and true draws only the red frame. The interior at (5, 5) keeps the
    // fill.
    DrawGradientRect(nullptr, &c, RECT{0, 0, 10, 10}, clNone, clWhite, StyMenuUtil::gdVertical, clRed, true);
    EXPECT_EQ(rect.At(0, 5), RGB(255, 0, 0));
    EXPECT_EQ(rect.At(9, 9), RGB(255, 0, 0));
    EXPECT_EQ(rect.At(5, 5), RGB(1, 2, 3));
    c.SetHandle(nullptr);
}

// The picture is 10 by 6 in a 100 by 50 area. Right is 100 - 10 = 90, bottom is 50 - 6 = 44, and
// centre is (45, 22). The offsets are added, so -4 gives 86, and (3, -2) gives (48, 20).
TEST(StyMenuGradient, PicturePositions) {
    TBackground back(nullptr);
    TBitmap picture;
    picture.SetSize(10, 6);
    back.Image()->SetGraphic(&picture);
    const RECT area{0, 0, 100, 50};
    struct Row {
        TBackgroundPosition position;
        int offsetX, offsetY, x, y;
    } rows[] = {
        {bpTopLeft, 0, 0, 0, 0},        {bpTopRight, 0, 0, 90, 0},  {bpBottomLeft, 0, 0, 0, 44},
        {bpBottomRight, -4, 0, 86, 44}, {bpTopCenter, 0, 0, 45, 0}, {bpBottomCenter, 0, 0, 45, 44},
        {bpCenter, 0, 0, 45, 22},       {bpCenter, 3, -2, 48, 20},  {bpTiled, 5, 5, 0, 0},
        {bpStretched, 5, 5, 0, 0},      {bpXY, 5, 5, 0, 0},
    };
    for (const Row& r : rows) {
        back.SetPosition(r.position);
        back.SetOffsetX(r.offsetX);
        back.SetOffsetY(r.offsetY);
        // The -1 start values show that the call writes both outputs.
        int x = -1, y = -1;
        back.CalcPicturePosition(area, x, y);
        EXPECT_EQ(x, r.x) << r.position;
        EXPECT_EQ(y, r.y) << r.position;
    }
    TBackground empty(nullptr);
    int x = -1, y = -1;
    // A background without an image yields the area's top-left corner, here (3, 4).
    empty.CalcPicturePosition(RECT{3, 4, 50, 50}, x, y);
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, 4);
}

TEST(StyMenuGradient, PaintBackgroundTiledStretchedAndAtXY) {
    TBitmap picture;
    picture.SetPixelFormat(pf24bit);
    picture.SetSize(4, 4);
    // The picture is 4 by 4 and red, with a green 2 by 2 top-left quarter. This lets each mode be
    // told apart by a single pixel.
    picture.Canvas()->Brush()->SetColor(clRed);
    picture.Canvas()->FillRect(RECT{0, 0, 4, 4});
    picture.Canvas()->Brush()->SetColor(clLime);
    picture.Canvas()->FillRect(RECT{0, 0, 2, 2});
    struct Row {
        TBackgroundPosition position;
        int x, y;
        COLORREF expected;
    } rows[] = {
        {bpTiled, 4, 4, RGB(0, 255, 0)},  // the second tile's corner
        {bpTiled, 7, 7, RGB(255, 0, 0)},
        {bpStretched, 6, 6, RGB(0, 255, 0)},  // the green quarter, four times as large
        {bpStretched, 12, 12, RGB(255, 0, 0)},
        {bpXY, 5, 6, RGB(0, 255, 0)},         // at (5, 6)
        {bpXY, 4, 6, RGB(0x0F, 0x0E, 0x0D)},  // left of it: the colour
    };
    for (const Row& r : rows) {
        TBackground back(nullptr);
        // TColor keeps red in the low byte, so 0x000D0E0F reads back as RGB(0x0F, 0x0E, 0x0D).
        back.SetColor(0x000D0E0F);
        back.Image()->SetGraphic(&picture);
        back.SetPosition(r.position);
        back.SetOffsetX(5);
        back.SetOffsetY(6);
        TestDib dib(16, 16);
        TCanvas c;
        c.SetHandle(dib.dc);
        PaintBackground(&c, RECT{0, 0, 16, 16}, &back, true);
        c.SetHandle(nullptr);
        EXPECT_EQ(dib.At(r.x, r.y), r.expected) << r.position << " at " << r.x << "," << r.y;
    }
}

TEST(StyMenuGradient, RotatedFontReadsBack) {
    TFont font;
    font.SetName(L"Tahoma");
    font.SetHeight(-19);
    font.SetStyle(fsBold | fsItalic);
    // UniqueGdiObject deletes the font when the test ends.
    UniqueGdiObject<HFONT> rotated(CreateRotatedFont(&font, 90));
    LOGFONTW lf{};
    // GetObjectW returns the number of bytes written, so a full LOGFONTW must come back.
    ASSERT_EQ(GetObjectW(rotated.get(), sizeof(lf), &lf), static_cast<int>(sizeof(lf)));
    EXPECT_EQ(lf.lfHeight, -19);
    // Escapement is in tenths of a degree, so 90 degrees is 900. Orientation stays 0, and height,
    // weight, italic and face follow the TFont.
    EXPECT_EQ(lf.lfEscapement, 900);
    EXPECT_EQ(lf.lfOrientation, 0);
    EXPECT_EQ(lf.lfWeight, FW_BOLD);
    EXPECT_TRUE(lf.lfItalic);
    EXPECT_FALSE(lf.lfUnderline);
    EXPECT_EQ(lf.lfCharSet, DEFAULT_CHARSET);
    EXPECT_STREQ(lf.lfFaceName, L"Tahoma");
}

TEST(StyMenuGradient, CenterRectAndColourParts) {
    RECT r{0, 1, 16, 20};
    // The rectangle is 19 high (1 to 20). Centring 16 in it gives top 1 + (19 - 16) / 2 = 2 and
    // bottom 18. The width is already 16, so left stays 0.
    CenterRect(r, 16, 16);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 2);
    EXPECT_EQ(r.bottom, 18);
    // Red is the low byte, so 0x00332211 splits into R 0x11 and B 0x33. PackColor reverses the
    // split.
    const TRGBParts p = ColorToRGBParts(0x00332211);
    EXPECT_EQ(p.R, 0x11);
    EXPECT_EQ(p.B, 0x33);
    EXPECT_EQ(PackColor(0x11, 0x22, 0x33), 0x00332211);
    // A null bitmap gives a rectangle of zero width.
    EXPECT_EQ(RectWidth(BitmapRect(nullptr)), 0);
}

}  // namespace
