/*
 * Tests colour resolution, canvases, fonts and canvas locking. Drawing tests paint on bitmaps from
 * the shared support header and count or read back pixels. Realisation tests query the raw DC with
 * GDI calls to check which font, pen and brush the canvas has selected, and when. Other tests
 * cover adopted external DCs and window DCs, and locking from a second thread.
 */
#include <gtest/gtest.h>

#include <thread>

#include "tests/toolkit/GraphicsTestSupport.h"

namespace {

// Counts pixels exactly equal to color; colours that are only close are not counted.
int CountPixels(TBitmap& bmp, TColor color) {
    int n = 0;
    for (TColor c : Colors(bmp)) n += c == color;
    return n;
}

}  // namespace

// System colours map to the current GetSysColor value. clNone, clDefault and plain RGB values pass
// through unchanged. The test also pins clInfoBk's numeric value.
TEST(Colors, SystemColoursResolveAndOthersPassThrough) {
    EXPECT_EQ(ColorToRGB(clBtnFace), static_cast<TColor>(GetSysColor(COLOR_BTNFACE)));
    EXPECT_EQ(ColorToRGB(clInfoBk), static_cast<TColor>(GetSysColor(COLOR_INFOBK)));
    EXPECT_EQ(clInfoBk, static_cast<TColor>(0xFF000018));
    EXPECT_EQ(ColorToRGB(clNone), clNone);
    EXPECT_EQ(ColorToRGB(clDefault), clDefault);
    EXPECT_EQ(ColorToRGB(clOlive), 0x008080);
    EXPECT_EQ(ColorToRGB(0x12345678), 0x12345678);
}

TEST(CanvasRealisation, ClearBrushGivesTransparentTextBackground) {
    auto bmp = FilledBitmap(80, 30, clRed);
    TCanvas* canvas = bmp->Canvas();
    canvas->Font()->SetHeight(-20);
    canvas->Font()->SetStyle(fsBold);
    canvas->Font()->SetColor(clBlue);
    canvas->Brush()->SetStyle(bsClear);
    canvas->TextOut(2, 2, L"WWW");
    HDC dc = canvas->Handle();
    // A clear brush sets the DC's background mode to TRANSPARENT. The bitmap held no white before,
    // so no white pixel proves nothing was painted behind the glyphs.
    EXPECT_EQ(GetBkMode(dc), TRANSPARENT);
    EXPECT_EQ(GetTextColor(dc), RGB(0, 0, 255));
    EXPECT_GT(CountPixels(*bmp, clBlue), 20);
    EXPECT_EQ(CountPixels(*bmp, clWhite), 0);  // nothing behind the letters was filled

    // A solid brush: opaque background in the brush colour.
    canvas->Brush()->SetColor(clWhite);
    EXPECT_EQ(canvas->Brush()->Style(), bsSolid);
    canvas->TextOut(2, 2, L"i");
    EXPECT_EQ(GetBkMode(dc), OPAQUE);
    EXPECT_EQ(GetBkColor(dc), RGB(255, 255, 255));
    EXPECT_GT(CountPixels(*bmp, clWhite), 0);
}

TEST(CanvasRealisation, ChangedObjectsAreTakenOutOfTheDcBeforeDeletion) {
    auto bmp = FilledBitmap(10, 10, clWhite);
    TCanvas* canvas = bmp->Canvas();
    const int small = canvas->TextHeight(L"Xg");
    HDC dc = canvas->Handle();
    HGDIOBJ selected = GetCurrentObject(dc, OBJ_FONT);
    ASSERT_EQ(selected, canvas->Font()->Handle());
    // Changing the font must deselect the old font from the DC before deleting it. A GetObjectType
    // of 0 shows the old handle is no longer valid, and the next text call realises the larger
    // font.
    canvas->Font()->SetHeight(-30);
    EXPECT_NE(GetCurrentObject(dc, OBJ_FONT), selected);  // put back before deletion
    EXPECT_EQ(GetObjectType(selected), 0u);              // and then deleted
    EXPECT_GT(canvas->TextHeight(L"Xg"), small);         // realised again on use

    // The same for a pen drawn with and then changed.
    canvas->Pen()->SetColor(clRed);
    canvas->LineTo(5, 5);
    HGDIOBJ pen = GetCurrentObject(dc, OBJ_PEN);
    // A pen that has been used for drawing follows the same rule when one of its properties
    // changes.
    canvas->Pen()->SetWidth(3);
    EXPECT_EQ(GetObjectType(pen), 0u);
}

TEST(CanvasRealisation, HandleCarriesTheCanvasObjectsForDrawingOnTheDc) {
    // Captions and labels draw with DrawText on the handle right after
    // changing the font or the brush; what they get must be the canvas's.
    auto bmp = FilledBitmap(80, 30, clRed);
    TCanvas* canvas = bmp->Canvas();
    // The font is realised once here, so the expectations below check that later changes reach the
    // DC through Handle alone, without another canvas drawing call.
    canvas->TextWidth(L"x");
    canvas->Font()->SetHeight(-20);
    canvas->Font()->SetColor(clBlue);
    canvas->Brush()->SetStyle(bsClear);
    canvas->Pen()->SetColor(clLime);
    HDC dc = canvas->Handle();
    EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), canvas->Font()->Handle());
    EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), canvas->Pen()->Handle());
    EXPECT_EQ(GetTextColor(dc), RGB(0, 0, 255));
    EXPECT_EQ(GetBkMode(dc), TRANSPARENT);
    RECT r{0, 0, 80, 30};
    DrawTextW(dc, L"WWW", -1, &r, DT_SINGLELINE | DT_LEFT | DT_TOP);
    EXPECT_GT(CountPixels(*bmp, clBlue), 20);
    EXPECT_EQ(CountPixels(*bmp, clWhite), 0);
}

// Moving a canvas to another DC must put the first DC's original font and brush back.
TEST(CanvasRealisation, SwitchingDcsRestoresTheOriginalObjects) {
    HDC first = CreateCompatibleDC(nullptr);
    HDC second = CreateCompatibleDC(nullptr);
    HGDIOBJ originalFont = GetCurrentObject(first, OBJ_FONT);
    HGDIOBJ originalBrush = GetCurrentObject(first, OBJ_BRUSH);
    {
        TCanvas canvas;
        canvas.SetHandle(first);
        canvas.TextWidth(L"abc");
        canvas.FillRect(RECT{0, 0, 1, 1});
        EXPECT_NE(GetCurrentObject(first, OBJ_FONT), originalFont);
        canvas.SetHandle(second);
        EXPECT_EQ(GetCurrentObject(first, OBJ_FONT), originalFont);
        EXPECT_EQ(GetCurrentObject(first, OBJ_BRUSH), originalBrush);
        canvas.TextWidth(L"abc");
    }
    // After the canvas is destroyed, the second DC's current font is still a live object, so
    // destruction does not leave a deleted font selected.
    EXPECT_NE(GetObjectType(GetCurrentObject(second, OBJ_FONT)), 0u);
    DeleteDC(first);
    DeleteDC(second);
}

TEST(CanvasDrawing, LinesExcludeTheirEndPoint) {
    auto bmp = FilledBitmap(5, 3, clWhite);
    TCanvas* canvas = bmp->Canvas();
    canvas->Pen()->SetColor(clBlack);
    canvas->MoveTo(0, 1);
    // LineTo from x 0 to x 3 draws pixels 0 to 2; x 3 stays white, and the pen position moves to
    // the end point.
    canvas->LineTo(3, 1);
    EXPECT_EQ(PixelAt(*bmp, 0, 1), clBlack);
    EXPECT_EQ(PixelAt(*bmp, 2, 1), clBlack);
    EXPECT_EQ(PixelAt(*bmp, 3, 1), clWhite);
    EXPECT_EQ(canvas->PenPos().x, 3);
}

TEST(CanvasDrawing, ShapesUsePenAndBrush) {
    auto bmp = FilledBitmap(10, 10, clWhite);
    TCanvas* canvas = bmp->Canvas();
    canvas->Pen()->SetColor(clRed);
    canvas->Brush()->SetColor(clBlue);
    // Rectangle's right and bottom edges are exclusive, so (5,5) stays white. The outline uses the
    // pen and the inside uses the brush.
    canvas->Rectangle(0, 0, 5, 5);
    EXPECT_EQ(PixelAt(*bmp, 0, 0), clRed);
    EXPECT_EQ(PixelAt(*bmp, 2, 2), clBlue);
    EXPECT_EQ(PixelAt(*bmp, 5, 5), clWhite);
    canvas->Brush()->SetColor(clLime);
    // FrameRect draws its border with the brush colour and leaves the inside alone.
    canvas->FrameRect(RECT{5, 5, 10, 10});
    EXPECT_EQ(PixelAt(*bmp, 5, 5), clLime);
    EXPECT_EQ(PixelAt(*bmp, 7, 7), clWhite);
    canvas->Pen()->SetStyle(psClear);
    canvas->Brush()->SetColor(clYellow);
    canvas->Polygon({{6, 0}, {9, 0}, {9, 3}, {6, 3}});
    EXPECT_EQ(PixelAt(*bmp, 7, 1), clYellow);
    canvas->SetPixel(9, 9, clBtnFace);
    // SetPixel with a system colour stores the resolved RGB, which Pixel then returns.
    EXPECT_EQ(canvas->Pixel(9, 9), ColorToRGB(clBtnFace));
}

TEST(CanvasDrawing, PenModeIsApplied) {
    auto bmp = FilledBitmap(4, 1, clWhite);
    TCanvas* canvas = bmp->Canvas();
    canvas->Pen()->SetColor(clRed);
    canvas->Pen()->SetMode(pmXor);
    canvas->MoveTo(0, 0);
    canvas->LineTo(4, 0);
    // XOR of white with red keeps the green and blue channels, giving aqua.
    EXPECT_EQ(PixelAt(*bmp, 1, 0), clAqua);  // white xor red
}

TEST(CanvasText, ExtentsAndClippedText) {
    auto bmp = FilledBitmap(60, 20, clWhite);
    TCanvas* canvas = bmp->Canvas();
    const SIZE one = canvas->TextExtent(L"W");
    EXPECT_GT(one.cx, 0);
    EXPECT_GT(one.cy, 0);
    EXPECT_GT(canvas->TextWidth(L"WW"), one.cx);
    // Text height comes from the font, so an empty string is as tall as "W".
    EXPECT_EQ(canvas->TextHeight(L""), one.cy);

    canvas->Font()->SetColor(clBlack);
    canvas->Brush()->SetColor(clLime);
    // TextRect draws a six-letter string but clips it to the first 10 columns. The brush colour
    // fills the opaque background inside that rectangle.
    canvas->TextRect(RECT{0, 0, 10, 20}, 0, 0, L"WWWWWW");
    for (int y = 0; y < 20; ++y)
        for (int x = 10; x < 60; ++x) ASSERT_EQ(PixelAt(*bmp, x, y), clWhite) << x << "," << y;
    EXPECT_GT(CountPixels(*bmp, clLime), 0);  // opaque rectangle in the brush colour
}

TEST(CanvasCopy, CopyRectUsesTheCopyMode) {
    auto source = MakeBitmap({{clRed, clWhite}}, pf32bit);
    auto target = FilledBitmap(2, 1, clYellow);
    // cmSrcAnd ANDs source into target: red AND yellow is red, and white AND yellow is yellow.
    target->Canvas()->SetCopyMode(cmSrcAnd);
    target->Canvas()->CopyRect(RECT{0, 0, 2, 1}, source->Canvas(), RECT{0, 0, 2, 1});
    EXPECT_EQ(Colors(*target), (std::vector<TColor>{clRed, clYellow}));
}

TEST(CanvasCopy, BrushCopyReplacesOneColour) {
    auto source = MakeBitmap({{clRed, clOlive, clBlue}}, pf24bit);
    auto target = FilledBitmap(3, 1, clWhite);
    target->Canvas()->Brush()->SetColor(clLime);
    // BrushCopy draws the source with every olive pixel replaced by the target's brush colour.
    target->Canvas()->BrushCopy(RECT{0, 0, 3, 1}, source.get(), RECT{0, 0, 3, 1}, clOlive);
    EXPECT_EQ(Colors(*target), (std::vector<TColor>{clRed, clLime, clBlue}));

    auto clear = FilledBitmap(3, 1, clGray);
    // With a clear brush, olive pixels are skipped and the grey target shows through.
    clear->Canvas()->Brush()->SetStyle(bsClear);
    clear->Canvas()->BrushCopy(RECT{0, 0, 3, 1}, source.get(), RECT{0, 0, 3, 1}, clOlive);
    EXPECT_EQ(Colors(*clear), (std::vector<TColor>{clRed, clGray, clBlue}));
}

TEST(CanvasBrush, PatternBitmap) {
    // The 8 x 8 "down" pattern: face colour with white where x and y share parity.
    auto pattern = FilledBitmap(8, 8, clBtnFace, pf24bit);
    // The pattern is white where x and y are both even or both odd, and face colour elsewhere.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            if ((x & 1) == (y & 1)) pattern->Canvas()->SetPixel(x, y, clWhite);
    auto target = FilledBitmap(16, 16, clBlack);
    target->Canvas()->Brush()->SetBitmap(pattern.get());
    target->Canvas()->FillRect(RECT{0, 0, 16, 16});
    // The pattern tiles every 8 pixels, so (9,9) matches (1,1) and is white.
    EXPECT_EQ(PixelAt(*target, 0, 0), clWhite);
    EXPECT_EQ(PixelAt(*target, 1, 0), ColorToRGB(clBtnFace));
    EXPECT_EQ(PixelAt(*target, 9, 9), clWhite);
    // Detaches the pattern from the brush before both go out of scope.
    target->Canvas()->Brush()->SetBitmap(nullptr);
}

TEST(CanvasLock, AnotherThreadWaitsForUnlock) {
    TCanvas canvas;
    canvas.Lock();
    EXPECT_EQ(canvas.LockCount(), 1);
    // gotIt starts true, so a false result shows the second thread's TryLock really ran and
    // failed. Each join orders the thread's write before the read.
    bool gotIt = true;
    std::thread([&] { gotIt = canvas.TryLock(); }).join();
    EXPECT_FALSE(gotIt);
    canvas.Unlock();
    std::thread([&] {
        gotIt = canvas.TryLock();
        if (gotIt) canvas.Unlock();
    }).join();
    EXPECT_TRUE(gotIt);
}

TEST(ControlCanvas, ExternalDcAndWindowDc) {
    HDC external = CreateCompatibleDC(nullptr);
    {
        TControlCanvas canvas;
        canvas.SetHandle(external);
        EXPECT_GT(canvas.TextWidth(L"x"), 0);
        // The external DC is detached before the canvas is destroyed; the check below shows the
        // canvas never deletes it.
        canvas.SetHandle(nullptr);
    }
    EXPECT_NE(GetObjectType(external), 0u);  // never released by the canvas
    DeleteDC(external);

    HWND window = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 20, 20, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    {
        TControlCanvas canvas;
        // A window canvas gets its DC from the window. After FreeHandle it holds none until Handle
        // fetches a new one.
        canvas.SetWindow(window);
        EXPECT_NE(canvas.Handle(), nullptr);
        EXPECT_EQ(WindowFromDC(canvas.Handle()), window);
        canvas.FreeHandle();
        EXPECT_FALSE(canvas.HandleAllocated());
        EXPECT_NE(canvas.Handle(), nullptr);  // fetched again when needed
    }
    DestroyWindow(window);
}

TEST(Fonts, SizeHeightStyleAndHandle) {
    TFont font;
    font.SetPixelsPerInch(96);
    // Height is the negative pixel size: 8 pt at 96 ppi is 10.67 px, which rounds to -11. 9 pt at
    // 120 ppi is exactly 15 px, giving -15.
    font.SetSize(8);
    EXPECT_EQ(font.Height(), -11);
    EXPECT_EQ(font.Size(), 8);
    font.SetPixelsPerInch(120);
    font.SetSize(9);
    EXPECT_EQ(font.Height(), -15);

    font.SetName(L"Verdana");
    font.SetStyle(fsBold | fsItalic);
    font.SetPitch(fpFixed);
    font.SetQuality(fqClearTypeNatural);
    // LogFont turns the style set into weight and italic, and the pitch into the low two bits of
    // lfPitchAndFamily.
    const LOGFONTW lf = font.LogFont();
    EXPECT_EQ(lf.lfWeight, FW_BOLD);
    EXPECT_EQ(lf.lfItalic, 1);
    EXPECT_EQ(lf.lfQuality, 6);
    EXPECT_EQ(lf.lfPitchAndFamily & 3, FIXED_PITCH);

    TFont copy;
    copy.Assign(&font);
    EXPECT_EQ(copy.Name(), L"Verdana");
    EXPECT_EQ(copy.Height(), -15);
    EXPECT_EQ(copy.Style(), fsBold | fsItalic);
    EXPECT_EQ(copy.Quality(), fqClearTypeNatural);

    LOGFONTW marlett{};
    marlett.lfHeight = -13;
    wcscpy(marlett.lfFaceName, L"Marlett");
    marlett.lfUnderline = 1;
    TFont adopted;
    HFONT h = CreateFontIndirectW(&marlett);
    // An adopted handle is read back into name, height and style, and the font keeps that same
    // handle rather than creating a new one.
    adopted.SetHandle(h);
    EXPECT_EQ(adopted.Name(), L"Marlett");
    EXPECT_EQ(adopted.Height(), -13);
    EXPECT_EQ(adopted.Style(), fsUnderline);
    EXPECT_EQ(adopted.Handle(), h);

    struct Counter {
        int count = 0;
        void Changed(TObject*) { ++count; }
    } counter;
    font.OnChange = TNotifyEvent::Of<&Counter::Changed>(&counter);
    font.SetColor(clRed);
    // Setting an unchanged value raises no event, so only the first call counts.
    font.SetColor(clRed);  // no change, no event
    EXPECT_EQ(counter.count, 1);
    TPen pen;
    // Assign from a pen raises EConvertError.
    EXPECT_THROW(font.Assign(&pen), EConvertError);
}
