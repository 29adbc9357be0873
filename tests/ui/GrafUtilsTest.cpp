// The shared drawing helpers on the program's own pictures: badges, colour
// blending, the skinned controls, the back button, the advert block and
// file-type icons.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "controls/FcBmpBtn.h"
#include "controls/FcCmboBx.h"
#include "imaging/PngImage.h"
#include "tests/toolkit/WindowTestSupport.h"
#include "toolkit/windows/Forms.h"
#include "ui/app/uLang.h"
#include "ui/widgets/FwBmpEdit.h"
#include "ui/widgets/FwBmpEditIP.h"
#include "ui/widgets/uGrafUtils.h"

namespace {

// Packs red into the low byte and blue into the third, the order GetRValue and GetBValue read
// back; Rgb(30, 60, 90) is 0x5A3C1E.
constexpr TColor Rgb(int r, int g, int b) { return r | (g << 8) | (b << 16); }

// Reads one pixel through the bitmap's canvas and then frees the canvas context, so each read
// leaves the bitmap without a held context even inside the long pixel loops below.
TColor PixelOf(TBitmap* bitmap, int x, int y) {
    const TColor c = bitmap->Canvas()->Pixel(x, y);
    bitmap->FreeContext();
    return c;
}

// Each test gets a fresh form that owns the controls it makes. The tests never delete those
// controls themselves. The language and advert texts are copied when the fixture is built, because
// several tests overwrite these globals and TearDown puts them back.
struct Graf : ::testing::Test {
    TForm* form = TCustomForm::New<TForm>(nullptr);
    int savedLanguage = CurrentLanguage;
    TAdvertTexts savedAdvert = AdvertTexts;
    void TearDown() override {
        form->Free();
        CurrentLanguage = savedLanguage;
        AdvertTexts = savedAdvert;
    }
    // The image is parented to the form as well as owned by it, then placed at the given bounds.
    TImage* NewImage(int left, int top, int width, int height) {
        auto* image = new TImage(form);
        image->SetParent(form);
        image->SetBounds(left, top, width, height);
        return image;
    }
};

// ---- Badges ------------------------------------------------------------------

int ZerosWidth(int count, int height) {
    // Measures count zeros in GrafFontName at the given height with ClearType, on a 1 x 1 scratch
    // bitmap. The expected badge widths are built from this rather than from fixed pixel counts,
    // so they hold for any font metrics.
    TBitmap b(1, 1, pf24bit);
    b.Canvas()->Font()->SetName(GrafFontName);
    b.Canvas()->Font()->SetHeight(height);
    SetFontClearType(b.Canvas()->Font());
    return b.Canvas()->TextWidth(std::wstring(static_cast<size_t>(count), L'0'));
}

TEST_F(Graf, BadgeIsThePictureForOneCharacterAndWidensByTheZerosOfLongerTexts) {
    TRangeNumberObj badge(L"RoundGreen", clWhite);
    const int pw = badge.FBMRange->Width();
    // The width rule below is checked against this known picture width, so the test stops here if
    // the picture changes.
    ASSERT_EQ(pw, 18);
    // The badge's colour is the picture's own pixel at its centre, (9, 9) of the 18 x 18 disc.
    EXPECT_EQ(badge.FRangeColor, PixelOf(badge.FBMRange.get(), 9, 9));
    TImage* image = NewImage(10, 10, 18, 18);
    struct Case {
        const wchar_t* text;
        int zeros;
    } cases[] = {{L"7", 0}, {L"-", 0}, {L"12", 2}, {L"123", 3}, {L"1234", 4}};
    for (const Case& c : cases) {
        badge.InitImage(image, c.text, false, -13, clWhite, clRed);
        // One character, the dash included, keeps the picture width. Longer texts add the width of
        // as many zeros as they have characters, less 6. For "123" that is 18 + ZerosWidth(3, -13)
        // - 6, which is 12 plus three zeros.
        const int expected = c.zeros ? pw + ZerosWidth(c.zeros, -13) - 6 : pw;
        EXPECT_EQ(badge.FWidth, expected) << c.text;
        EXPECT_EQ(image->Width(), expected) << c.text;
        EXPECT_EQ(image->Height(), 18) << c.text;
        EXPECT_EQ(badge.FFonColor, clWhite) << c.text;
    }
}

TEST_F(Graf, DashSitsOnePixelRightAndOneUpOfACentredCharacter) {
    TRangeNumberObj badge(L"RoundRed", clWhite);
    TImage* image = NewImage(0, 0, 18, 18);
    badge.InitImage(image, L"7", false, -13, clWhite, clWhite);
    const int left = badge.FTextLeft, top = badge.FTextTop;
    // The same badge is measured with "7" and then with "-", so the offsets compare two placements
    // in one picture.
    badge.InitImage(image, L"-", false, -13, clWhite, clWhite);
    EXPECT_EQ(badge.FTextLeft, left + 1);
    EXPECT_EQ(badge.FTextTop, top - 1);
}

TEST_F(Graf, RightAlignedBadgeKeepsItsRightEdgeForEveryTextLength) {
    TRangeNumberObj badge(L"RoundGreen3", clWhite);
    // The image starts at 282 and is 18 wide, so its right edge is at 300. Every text must keep
    // that edge, including a shorter one after a longer one, which means the Left has to move back
    // as well.
    TImage* image = NewImage(282, 40, 18, 18);
    for (const wchar_t* text : {L"1", L"12", L"12345", L"3", L"-"}) {
        badge.InitImage(image, text, true, -13, clWhite, clWhite);
        EXPECT_EQ(image->Left() + image->Width(), 300) << text;
        EXPECT_EQ(image->Picture()->Bitmap()->Width(), image->Width()) << text;
    }
}

TEST_F(Graf, WideBadgeHasThePictureHalvesAtItsEndsAndTheMiddleColumnStretched) {
    TRangeNumberObj badge(L"RoundGreen", clWhite);
    TBitmap* range = badge.FBMRange.get();
    // With an 18-pixel picture, half is 9. If the drawn width w were 30, columns 0..8 would copy
    // picture columns 0..8. Columns 21..29 would copy picture columns 9..17. Columns 9..20 would
    // all repeat picture column 8.
    const int pw = range->Width(), ph = range->Height(), half = pw / 2;
    TImage* image = NewImage(0, 0, 18, 18);
    // Blanks measure like zeros but leave the picture free of ink.
    badge.InitImage(image, L"    ", false, -13, clWhite, clWhite);
    badge.DrawImage(image);
    TBitmap* drawn = image->Picture()->Bitmap();
    const int w = image->Width();
    ASSERT_GT(w, pw);
    for (int y = 0; y < ph; ++y) {
        for (int x = 0; x < half; ++x) EXPECT_EQ(PixelOf(drawn, x, y), PixelOf(range, x, y)) << x << "," << y;
        for (int x = half; x < pw; ++x) EXPECT_EQ(PixelOf(drawn, w - pw + x, y), PixelOf(range, x, y)) << x << "," << y;
        for (int x = half; x < w - (pw - half); ++x)
            EXPECT_EQ(PixelOf(drawn, x, y), PixelOf(range, half - 1, y)) << x << "," << y;
    }
}

TEST_F(Graf, NarrowBadgeIsThePictureWithTheTextOnIt) {
    TRangeNumberObj badge(L"RoundGray", clWhite);
    TImage* image = NewImage(0, 0, 18, 18);
    // A single blank is one character, so the picture keeps its size and comes out pixel for pixel
    // unchanged.
    badge.InitImage(image, L" ", false, -13, clWhite, clWhite);
    badge.DrawImage(image);
    TBitmap* drawn = image->Picture()->Bitmap();
    for (int y = 0; y < 18; ++y)
        for (int x = 0; x < 18; ++x) EXPECT_EQ(PixelOf(drawn, x, y), PixelOf(badge.FBMRange.get(), x, y));
    // "8" must add white pixels in columns 4..13, counted only where the picture itself is not
    // white.
    badge.InitImage(image, L"8", false, -13, clWhite, clWhite);
    badge.DrawImage(image);
    int white = 0;
    for (int y = 0; y < 18; ++y)
        for (int x = 4; x < 14; ++x)
            white += PixelOf(drawn, x, y) == clWhite && PixelOf(badge.FBMRange.get(), x, y) != clWhite;
    EXPECT_GT(white, 0) << "the number is painted in white over the disc";
}

// An unknown picture name already fails in the constructor, before any image is set up.
TEST_F(Graf, MissingBadgePictureRaises) { EXPECT_THROW(TRangeNumberObj(L"NoSuchPicture", clWhite), EResNotFound); }

// ---- Colours and pictures --------------------------------------------------------

TEST(GrafColours, BlendMixesTheColourIntoEveryChannel) {
    struct Case {
        int alpha;
        TColor color;
        uint8_t before, after;
    } cases[] = {
        {153, clBlack, 200, 80},  // 40 % of the channel is left
        {0, clBlack, 200, 200},
        {255, Rgb(10, 10, 10), 200, 10},
        {51, clWhite, 0, 51},
    };
    // Every case fits after = (before·(255 − alpha) + channel·alpha) / 255. For alpha 153 on black
    // that gives 200·102/255 = 80. For alpha 51 on white from 0 it gives 255·51/255 = 51. Alpha 0
    // leaves the byte and alpha 255 takes the colour.
    for (const Case& c : cases) {
        TBitmap b(3, 2, pf32bit);
        for (int y = 0; y < 2; ++y) {
            auto* row = static_cast<uint8_t*>(b.ScanLine(y));
            // In pf32bit each row of three pixels is 12 bytes, alpha bytes included, so every byte
            // starts at the same value.
            for (int x = 0; x < 12; ++x) row[x] = c.before;
        }
        BlendBitmapColor(&b, c.alpha, c.color);
        EXPECT_EQ(b.PixelFormat(), pf24bit);
        for (int y = 0; y < 2; ++y) {
            auto* row = static_cast<uint8_t*>(b.ScanLine(y));
            // After the blend the bitmap is pf24bit, so a row is 3 pixels × 3 bytes = 9 bytes. The
            // rows are fetched again rather than read through the 32-bit pointers.
            for (int x = 0; x < 9; ++x) EXPECT_EQ(row[x], c.after) << c.alpha << " at " << x << "," << y;
        }
    }
}

TEST(GrafColours, BlendTakesEachChannelOfTheColourForItsOwnByte) {
    TBitmap b(1, 1, pf24bit);
    auto* row = static_cast<uint8_t*>(b.ScanLine(0));
    row[0] = row[1] = row[2] = 0;
    BlendBitmapColor(&b, 255, Rgb(30, 60, 90));
    row = static_cast<uint8_t*>(b.ScanLine(0));
    // A 24-bit row stores blue, green, red, so Rgb(30, 60, 90) lands as 90, 60, 30.
    EXPECT_EQ(row[0], 90);  // blue
    EXPECT_EQ(row[1], 60);
    EXPECT_EQ(row[2], 30);  // red
}

TEST(GrafFonts, ClearTypeQualityKeepsTheRestOfTheFont) {
    TFont font;
    font.SetName(L"Tahoma");
    font.SetHeight(-17);
    font.SetStyle(fsBold);
    font.SetColor(Rgb(1, 2, 3));
    SetFontClearType(&font);
    EXPECT_EQ(font.Quality(), fqClearTypeNatural);
    LOGFONTW lf{};
    // The checks read the GDI font handle itself, not only the wrapper's properties. A nonzero
    // return from GetObjectW means the LOGFONTW was filled.
    ASSERT_NE(GetObjectW(font.Handle(), sizeof(lf), &lf), 0);
    // 6 is the GDI CLEARTYPE_NATURAL_QUALITY value. Height, weight and colour must survive the
    // change of quality.
    EXPECT_EQ(lf.lfQuality, 6);
    EXPECT_EQ(lf.lfHeight, -17);
    EXPECT_EQ(lf.lfWeight, FW_BOLD);
    EXPECT_EQ(font.Color(), Rgb(1, 2, 3));
}

TEST(GrafPictures, PngIsComposedOnTheBackgroundColour) {
    std::unique_ptr<TPngImage> png = LoadPngResource(L"RoundGreen");
    ASSERT_TRUE(png->HasAlpha());
    // The top-left corner is fully transparent, so the background colour alone must show there.
    ASSERT_EQ(png->Alpha(0, 0), 0);
    TBitmap b;
    PngToBitmap(png.get(), &b, Rgb(200, 10, 30));
    EXPECT_EQ(b.Width(), png->Width());
    EXPECT_EQ(b.Height(), png->Height());
    EXPECT_EQ(PixelOf(&b, 0, 0), Rgb(200, 10, 30));  // the transparent corner
    // The opaque disc keeps its colour (blending may round by one).
    ASSERT_EQ(png->Alpha(9, 9), 255);
    // The PNG scanline is read as three bytes a pixel in blue, green, red order and matched
    // channel by channel.
    const uint8_t* centre = png->Scanline(9) + 9 * 3;
    const TColor drawn = PixelOf(&b, 9, 9);
    EXPECT_NEAR(GetBValue(drawn), centre[0], 1);
    EXPECT_NEAR(GetGValue(drawn), centre[1], 1);
    EXPECT_NEAR(GetRValue(drawn), centre[2], 1);
    // The resource form of the call raises the same exception for an unknown name.
    EXPECT_THROW(PngResToBitmap(L"NoSuchPicture", &b, clWhite), EResNotFound);
}

TEST_F(Graf, FillImageSizesTheBitmapToTheImage) {
    TImage* image = NewImage(0, 0, 40, 12);
    FillImage(image, Rgb(245, 245, 245));
    TBitmap* b = image->Picture()->Bitmap();
    EXPECT_EQ(b->Width(), 40);
    EXPECT_EQ(b->Height(), 12);
    // The bottom-right pixel is checked so the fill is known to reach the full 40 x 12 size, not
    // just the first pixel.
    EXPECT_EQ(PixelOf(b, 39, 11), Rgb(245, 245, 245));
}

TEST_F(Graf, FileIconComesFromTheTypeEvenWhenTheFileIsMissing) {
    // Flags 0 must give an icon of the large system size and 1 the small one, as the width check
    // below shows. The file does not exist, so the icon can only come from its type.
    for (UINT flags : {0u, 1u}) {
        TImage* image = NewImage(0, 0, 50, 50);
        // The image starts hidden so the check below proves that loading an icon shows it.
        image->SetVisible(false);
        LoadFileIcon(L"C:\\no\\such\\folder\\program.exe", image, flags);
        EXPECT_FALSE(image->Picture()->Bitmap()->Empty()) << flags;
        EXPECT_TRUE(image->Visible()) << flags;
        EXPECT_EQ(image->Width(), image->Picture()->Bitmap()->Width());
        EXPECT_EQ(image->Picture()->Bitmap()->Width(),
                  flags ? GetSystemMetrics(SM_CXSMICON) : GetSystemMetrics(SM_CXICON));
    }
}

// ---- Skinned controls ----------------------------------------------------------

TEST_F(Graf, ButtonStylesSetPicturesFontColourAndGraveText) {
    struct Case {
        const wchar_t* style;
        int width;  // of the Up picture, 0 for none
        bool disabled;
        TColor font;   // clNone: unchanged
        TColor grave;  // clNone: none
    } cases[] = {
        {L"BtnBlockMode1", 138, false, clNone, Rgb(82, 124, 192)},
        {L"BtnBlockMode4", 138, false, clNone, Rgb(126, 126, 126)},
        {L"BtnDlgSilver", 80, false, clBlack, clNone},
        {L"BtnDlgGray", 80, false, clWhite, clNone},
        {L"BtnDlgBlue", 184, true, clWhite, Rgb(35, 103, 199)},
        {L"BtnDlgGreen", 184, true, clWhite, Rgb(48, 184, 10)},
        {L"BtnDlgRed", 184, true, clWhite, Rgb(220, 56, 51)},
        {L"BtnUpdate", 106, false, clNone, Rgb(71, 166, 60)},
        {L"BtnHelp", 19, true, clNone, clNone},
        {L"NoSuchStyle", 0, false, clNone, clNone},
        {L"", 0, false, clNone, clNone},
    };
    for (const Case& c : cases) {
        for (bool grave : {true, false}) {
            auto* button = new TFcBmpButton(form);
            // Distinct starting values let each case show whether the style changed the font
            // colour or the engraving, or left them as they were.
            button->Font()->SetColor(Rgb(1, 2, 3));
            button->SetGraveText(true);
            button->SetGraveTextColor(Rgb(4, 5, 6));
            SkinBmpButton(button, c.style, clWhite, grave);
            TFcButtonBitmaps* b = button->Bitmaps();
            // Unknown and empty styles leave all four pictures empty, width 0. Only the cases
            // marked disabled get a Disabled picture, as wide as Up.
            EXPECT_EQ(b->Up()->Width(), c.width) << c.style;
            EXPECT_EQ(b->Hot()->Width(), c.width) << c.style;
            EXPECT_EQ(b->Down()->Width(), c.width) << c.style;
            EXPECT_EQ(b->Disabled()->Width(), c.disabled ? c.width : 0) << c.style;
            EXPECT_EQ(button->Font()->Color(), c.font == clNone ? Rgb(1, 2, 3) : c.font) << c.style;
            // Without engraving every style, unknown ones too, turns it off;
            // with it only a style of its own colour changes it.
            EXPECT_EQ(button->GraveText(), grave) << c.style;
            EXPECT_EQ(button->GraveTextColor(), grave && c.grave != clNone ? c.grave : Rgb(4, 5, 6)) << c.style;
        }
    }
}

TEST_F(Graf, HelpButtonShowsTheInvertedPictureHotAndDown) {
    auto* button = new TFcBmpButton(form);
    SkinBmpButton(button, L"BtnHelp", clWhite, false);
    TFcButtonBitmaps* b = button->Bitmaps();
    TBitmap up, inv;
    PngResToBitmap(L"BtnHelp", &up, clWhite);
    PngResToBitmap(L"BtnHelpInv", &inv, clWhite);
    // Whole pixel contents are compared. Up and Disabled use the plain picture, and Hot and Down
    // use the inverted one, both composed on the same background.
    EXPECT_EQ(b->Up()->ReadPixels(), up.ReadPixels());
    EXPECT_EQ(b->Disabled()->ReadPixels(), up.ReadPixels());
    EXPECT_EQ(b->Hot()->ReadPixels(), inv.ReadPixels());
    EXPECT_EQ(b->Down()->ReadPixels(), inv.ReadPixels());
}

TEST_F(Graf, ButtonPicturesAreComposedOnTheBackground) {
    auto* button = new TFcBmpButton(form);
    SkinBmpButton(button, L"BtnDlgGreen", Rgb(245, 245, 245), true);
    // The corner pixel takes the background passed in, here Rgb(245, 245, 245), not the one from
    // other tests.
    EXPECT_EQ(PixelOf(button->Bitmaps()->Up(), 0, 0), Rgb(245, 245, 245));
}

TEST_F(Graf, ComboBoxTakesThePicturesOnlyForTheEmptyStyle) {
    auto* named = new TFcComboBox(form);
    SkinComboBox(named, L"Edit");
    // A named style turns on the combo box's own button drawing and leaves both the button
    // pictures and the frame empty.
    EXPECT_TRUE(named->BtnSmartDraw());
    EXPECT_TRUE(named->Bitmaps()->Up()->Empty());
    EXPECT_TRUE(named->Bitmaps()->BevelUp()->Empty());

    auto* plain = new TFcComboBox(form);
    SkinComboBox(plain, L"");
    // Only the empty style loads pictures: three 27 x 22 button states and a 24-bit frame 149
    // wide, with BtnSmartDraw off.
    EXPECT_FALSE(plain->BtnSmartDraw());
    for (TBitmap* b : {plain->Bitmaps()->Up(), plain->Bitmaps()->Hot(), plain->Bitmaps()->Down()}) {
        EXPECT_EQ(b->Width(), 27);
        EXPECT_EQ(b->Height(), 22);
    }
    EXPECT_EQ(plain->Bitmaps()->BevelUp()->Width(), 149);
    EXPECT_EQ(plain->Bitmaps()->BevelUp()->PixelFormat(), pf24bit);
}

TEST_F(Graf, EditStylesSetTheUnfocusedFrameOnly) {
    struct Case {
        const wchar_t* style;
        int width;  // of the frame, 0 for unchanged
        int offset;
    } cases[] = {{L"", 149, 0}, {L"Edit", 149, 0}, {L"Edit2", 287, 10}, {L"Other", 0, 0}};
    for (const Case& c : cases) {
        auto* edit = new TFwBmpEdit(form);
        // The offset before skinning is kept, because only "Edit2" changes it, to 10. The empty
        // style, "Edit" and unknown styles must leave it as it was.
        const int offset = edit->InternalEditLeftOffset();
        SkinBmpEdit(edit, c.style, clWhite);
        // An unknown style leaves the frame empty, width 0. In no case is a focused frame set, and
        // the IP variant must get the same frame widths.
        EXPECT_EQ(edit->BmpBevel()->Width(), c.width) << c.style;
        EXPECT_TRUE(edit->BmpBevelFocused()->Empty()) << c.style;
        EXPECT_EQ(edit->InternalEditLeftOffset(), c.offset ? c.offset : offset) << c.style;

        auto* ip = new TFwBmpEditIP(form);
        SkinBmpEditIP(ip, c.style, clWhite);
        EXPECT_EQ(ip->BmpBevel()->Width(), c.width) << c.style;
        EXPECT_TRUE(ip->BmpBevelFocused()->Empty()) << c.style;
    }
}

// ---- Back button -------------------------------------------------------------

// The bounding box of the text's white core.
RECT WhiteBox(TBitmap* b) {
    // The box starts inverted (left at the width, right at -1) so the first white pixel sets every
    // edge. With no white pixel it stays inverted. Only pixels above 240 in all three channels
    // count, which leaves out the blended text edges.
    RECT r{b->Width(), b->Height(), -1, -1};
    for (int y = 0; y < b->Height(); ++y) {
        for (int x = 0; x < b->Width(); ++x) {
            const TColor c = PixelOf(b, x, y);
            if (GetRValue(c) > 240 && GetGValue(c) > 240 && GetBValue(c) > 240) {
                r.left = std::min<LONG>(r.left, x);
                r.top = std::min<LONG>(r.top, y);
                r.right = std::max<LONG>(r.right, x);
                r.bottom = std::max<LONG>(r.bottom, y);
            }
        }
    }
    return r;
}

TEST_F(Graf, BackButtonTextSitsAtOnePlaceNormalAndHotInBothLanguages) {
    for (int language : {0, 1}) {
        CurrentLanguage = language;
        TImage* image = NewImage(500, 0, 10, 10);
        // The image starts at 10 x 10; drawing must resize it to the picture.
        DrawBackButton(image, false, false);
        // This pointer is taken once and read again after every redraw, so each redraw has to
        // paint into the same bitmap object.
        TBitmap* b = image->Picture()->Bitmap();
        TBitmap measure(1, 1, pf24bit);
        measure.Canvas()->Font()->SetName(GrafFontName);
        measure.Canvas()->Font()->SetHeight(-13);
        // The width is the caption's width at height -13 in GrafFontName, plus 20. Each language
        // is measured with its own BtnBack text.
        EXPECT_EQ(b->Width(), measure.Canvas()->TextWidth(BtnBack[language]) + 20) << language;
        EXPECT_EQ(b->Height(), 19);
        EXPECT_EQ(image->Width(), b->Width());
        EXPECT_EQ(image->Height(), 19);
        EXPECT_EQ(PixelOf(b, 1, 1), Rgb(152, 152, 152));
        const RECT normal = WhiteBox(b);
        // The white text must start at least 9 pixels in and end before the last column.
        EXPECT_GE(normal.left, 9);
        EXPECT_LT(normal.right, b->Width() - 1);
        // Hot, pressed and both must each keep the text box exactly where the normal state has it,
        // while the covering picture changes pixel (1, 1).
        for (auto [hot, pressed] : {std::pair{true, false}, std::pair{false, true}, std::pair{true, true}}) {
            DrawBackButton(image, hot, pressed);
            const RECT lit = WhiteBox(b);
            EXPECT_EQ(lit.left, normal.left);
            EXPECT_EQ(lit.top, normal.top);
            EXPECT_EQ(lit.right, normal.right);
            EXPECT_EQ(lit.bottom, normal.bottom);
            EXPECT_NE(PixelOf(b, 1, 1), Rgb(152, 152, 152)) << "the hot picture covers the button";
        }
    }
}

// Each handler logs its own name, so the joined log shows both which handlers the page button
// calls and in what order.
struct BackHandlers : TObject {
    EventLog log;
    void Click(TObject*) { log.Add(L"click"); }
    void Enter(TObject*) { log.Add(L"enter"); }
    void Leave(TObject*) { log.Add(L"leave"); }
    void Down(TObject*, TMouseButton, TShiftState, int, int) { log.Add(L"down"); }
    void Up(TObject*, TMouseButton, TShiftState, int, int) { log.Add(L"up"); }
};

TEST_F(Graf, PageBackButtonTakesTheOriginsHandlers) {
    BackHandlers handlers;
    TImage* origin = NewImage(0, 0, 10, 10);
    origin->OnClick = TNotifyEvent::Of<&BackHandlers::Click>(&handlers);
    origin->OnMouseEnter = TNotifyEvent::Of<&BackHandlers::Enter>(&handlers);
    origin->OnMouseLeave = TNotifyEvent::Of<&BackHandlers::Leave>(&handlers);
    origin->OnMouseDown = TMouseEvent::Of<&BackHandlers::Down>(&handlers);
    origin->OnMouseUp = TMouseEvent::Of<&BackHandlers::Up>(&handlers);
    // The origin is cleared again as soon as the page button is set up, so the handlers firing
    // afterwards prove they were taken over at InitBackButton.
    SetBackButtonOrigin(origin);
    TImage* page = NewImage(400, 50, 10, 10);
    InitBackButton(page);
    SetBackButtonOrigin(nullptr);
    // Only Top and Height are forced to 17 and 19; Left is not checked. The button also loses
    // csCaptureMouse.
    EXPECT_EQ(page->Top(), 17);
    EXPECT_EQ(page->Height(), 19);
    EXPECT_FALSE(page->ControlStyle().Contains(csCaptureMouse));
    // The page's handlers are called directly, in an enter, press, release, click, leave order,
    // and each must reach the origin's handler.
    page->OnMouseEnter(page);
    page->OnMouseDown(page, mbLeft, {}, 1, 1);
    page->OnMouseUp(page, mbLeft, {}, 1, 1);
    page->OnClick(page);
    page->OnMouseLeave(page);
    EXPECT_EQ(handlers.log.Joined(), L"enter,down,up,click,leave");
}

// ---- Advert block ----------------------------------------------------------------

TEST_F(Graf, AdvertBlockIsHiddenWithoutTextsAndWidensForLongOnes) {
    CurrentLanguage = 0;
    TImage* image = NewImage(300, 10, 50, 40);
    // With CurrentLanguage 0, only the [..][0] entries are written. With all three empty, the
    // block hides but still takes its base width of 113.
    AdvertTexts[0][0] = AdvertTexts[1][0] = AdvertTexts[2][0] = L"";
    DrawAdvertBlock(image, GrafFontName);
    EXPECT_FALSE(image->Visible());
    EXPECT_EQ(image->Width(), 113);

    // A single non-empty third text is enough to show the block, drawn 113 x 40 with a Rgb(241,
    // 241, 241) corner.
    AdvertTexts[2][0] = L"note";
    DrawAdvertBlock(image, GrafFontName);
    EXPECT_TRUE(image->Visible());
    EXPECT_EQ(image->Width(), 113);
    EXPECT_EQ(image->Picture()->Bitmap()->Width(), 113);
    EXPECT_EQ(image->Picture()->Bitmap()->Height(), 40);
    EXPECT_EQ(PixelOf(image->Picture()->Bitmap(), 0, 0), Rgb(241, 241, 241));

    const std::wstring title = L"A much longer advert heading than fits";
    AdvertTexts[0][0] = title;
    DrawAdvertBlock(image, GrafFontName);
    TBitmap measure(1, 1, pf24bit);
    measure.Canvas()->Font()->SetName(GrafFontName);
    measure.Canvas()->Font()->SetHeight(-13);
    measure.Canvas()->Font()->SetStyle(fsUnderline);
    // A title too long for the base width widens the block to its underlined width at height -13
    // plus 17.
    EXPECT_EQ(image->Width(), measure.Canvas()->TextWidth(title) + 17);
}

// ---- Logo ------------------------------------------------------------------------

TEST_F(Graf, LogoLiesOverItsBandWithWhiteSeeThrough) {
    // The band is dark grey with a blue 10 x 10 square at its origin. The logo is white with a
    // green 10 x 10 square at (40, 20). Where the logo is white, the band must show through.
    TBitmap band(300, 100, pf24bit);
    band.Canvas()->Brush()->SetColor(Rgb(40, 40, 40));
    band.Canvas()->FillRect({0, 0, 300, 100});
    band.Canvas()->Brush()->SetColor(Rgb(0, 0, 200));
    band.Canvas()->FillRect({0, 0, 10, 10});
    TBitmap logo(190, 65, pf24bit);
    logo.Canvas()->Brush()->SetColor(clWhite);
    logo.Canvas()->FillRect({0, 0, 190, 65});
    logo.Canvas()->Brush()->SetColor(Rgb(0, 180, 0));
    logo.Canvas()->FillRect({40, 20, 50, 30});
    TImage* target = NewImage(22, 8, 190, 65);
    DrawLogoImage(target, &logo, &band, 22, 8, false, false, false);
    TBitmap* b = target->Picture()->Bitmap();
    // With the offset (22, 8), the target's (0, 0) shows band pixel (22, 8), grey, not the blue
    // square at the band's origin.
    EXPECT_EQ(PixelOf(b, 0, 0), Rgb(40, 40, 40));
    EXPECT_EQ(PixelOf(b, 40, 20), Rgb(0, 180, 0));
    // With offset (0, 0) and the last two flags set, (42, 22) shows the green while (41, 21) shows
    // the band. Row 59 carries Rgb(193, 193, 193) at x = 60 and x = 186 but not at x = 187.
    DrawLogoImage(target, &logo, &band, 0, 0, false, true, true);
    EXPECT_EQ(PixelOf(b, 5, 5), Rgb(0, 0, 200));  // the band from (0, 0) now
    EXPECT_EQ(PixelOf(b, 42, 22), Rgb(0, 180, 0));
    EXPECT_EQ(PixelOf(b, 41, 21), Rgb(40, 40, 40));
    EXPECT_EQ(PixelOf(b, 60, 59), Rgb(193, 193, 193));
    EXPECT_EQ(PixelOf(b, 186, 59), Rgb(193, 193, 193));
    EXPECT_EQ(PixelOf(b, 187, 59), Rgb(40, 40, 40));
}

}  // namespace
