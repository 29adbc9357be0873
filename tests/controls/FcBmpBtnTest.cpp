/*
 * Tests the bitmap button: which picture of its Bitmaps set is painted in each state, how it sizes
 * itself to its picture and caption, and how clicks, groups and accelerators behave. Each test
 * gets a green 300x200 form from SetUp, adds buttons parented to it and paints them with PaintTo
 * into a Dib whose pixels it checks. ShownButtonTest shows the form with three buttons in group 1
 * and drives them with mouse and key messages sent through Perform, counting OnClick calls in a
 * shared Clicks.
 */
#include <gtest/gtest.h>

#include "ControlsTestSupport.h"
#include "controls/forms/FcBmpBtn.h"
#include "toolkit/graphics/GdiScopes.h"

namespace {

// Colours are 0x00BBGGRR, so 0x0000FF is red and 0xFF0000 is blue.
constexpr TColor kGreen = 0x00FF00, kRed = 0x0000FF, kBlue = 0xFF0000;

// A bitmap of one colour, converted to format f after filling.
std::unique_ptr<TBitmap> Solid(int w, int h, TColor c, TPixelFormat f = pf24bit) {
    return PatternBitmap(
        w, h, [c](int, int) { return c; }, f);
}

struct Clicks {
    int clicks = 0;
    void Clicked(TObject*) { ++clicks; }
    int afterDraws = 0;
    // Counts each after-draw call and fills the top-left 2x2 pixels with blue so the test can see
    // the handler's painting.
    void AfterDraw(TObject*, TCanvas* canvas, RECT&, RECT&) {
        ++afterDraws;
        // A copy after the painters must really copy (no copy mode left behind).
        canvas->Brush()->SetColor(kBlue);
        canvas->FillRect({0, 0, 2, 2});
    }
};

class ButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        form = TCustomForm::New<TForm>(nullptr);
        form->SetBounds(10, 10, 300, 200);
        form->SetColor(kGreen);
    }
    void TearDown() override {
        form->Free();
        Pump(5);
    }
    TFcBmpButton* NewButton(int w, int h) {
        // Created with the form as the constructor argument and never freed by the tests
        // themselves; TearDown frees only the form.
        auto* b = new TFcBmpButton(form);
        b->SetParent(form);
        b->SetBounds(0, 0, w, h);
        return b;
    }
    TForm* form = nullptr;
};

TEST_F(ButtonTest, EmptyUpPaintsOnlyTheCaptionAndDisabledOnlyWhenDisabled) {
    auto* b = NewButton(60, 20);
    b->SetButtonSize(bszCheckBox);
    // The 8x8 red disabled picture gives exactly 8 * 8 = 64 red pixels once disabled, and none
    // while enabled.
    b->Bitmaps()->SetDisabled(Solid(8, 8, kRed).get());
    Dib dib(60, 20, kBlue);
    b->PaintTo(dib.dc, 0, 0);
    // All 60 * 20 = 1200 pixels turn green although the DIB starts blue, so the button paints the
    // parent's colour where no picture is.
    EXPECT_EQ(dib.Count(kGreen), 60 * 20);  // the parent's ground, no bitmap
    b->SetCaption(L"Hi");
    b->PaintTo(dib.dc, 0, 0);
    EXPECT_LT(dib.Count(kGreen), 60 * 20);
    EXPECT_EQ(dib.Count(kRed), 0);
    b->SetEnabled(false);
    b->PaintTo(dib.dc, 0, 0);
    EXPECT_EQ(dib.Count(kRed), 64);
}

TEST_F(ButtonTest, DisabledWithoutPictureShowsTheEmbossedUp) {
    auto* b = NewButton(10, 10);
    b->SetButtonSize(bszCheckBox);
    // A 10x10 white picture with a black 4x4 square at columns and rows 3 to 6.
    b->Bitmaps()->SetUp(PatternBitmap(10, 10, [](int x, int y) {
                            return x >= 3 && x < 7 && y >= 3 && y < 7 ? 0x000000 : 0xFFFFFF;
                        }).get());
    b->SetEnabled(false);
    Dib dib(10, 10);
    b->PaintTo(dib.dc, 0, 0);
    // The black square comes out in the shadow colour and the white ground in the face colour.
    EXPECT_EQ(dib.At(4, 4), Rgb(clBtnShadow));
    EXPECT_EQ(dib.At(7, 7), 0xFFFFFF);  // the highlight one pixel down and right
    EXPECT_EQ(dib.At(0, 0), Rgb(clBtnFace));
    EXPECT_EQ(dib.At(9, 1), Rgb(clBtnFace));
}

TEST_F(ButtonTest, HotPictureOnlyWhileTheMouseIsOver) {
    auto* b = NewButton(10, 10);
    b->SetButtonSize(bszCheckBox);
    b->Bitmaps()->SetUp(Solid(10, 10, kRed).get());
    b->Bitmaps()->SetHot(Solid(10, 10, kBlue).get());
    Dib dib(10, 10);
    b->PaintTo(dib.dc, 0, 0);
    EXPECT_EQ(dib.At(5, 5), kRed);
    // CM_MOUSEENTER makes the button hot, and CM_MOUSELEAVE ends it, switching between the hot and
    // up pictures.
    b->Perform(CM_MOUSEENTER);
    b->PaintTo(dib.dc, 0, 0);
    EXPECT_EQ(dib.At(5, 5), kBlue);
    b->Perform(CM_MOUSELEAVE);
    b->PaintTo(dib.dc, 0, 0);
    EXPECT_EQ(dib.At(5, 5), kRed);
}

TEST_F(ButtonTest, ProductLookSmartScaledPngWithEngravedCaption) {
    auto* b = NewButton(80, 30);
    b->Bitmaps()->SetTransparentColor(clOlive);
    b->SetButtonSize(bszSmartScale);
    b->SetSmartBorderWidth(12);
    // The 40x20 face is red in its first 12 columns and blue after them; with a smart border of
    // 12, a point at x 5 stays red and the right end at x 75 is blue once scaled to 80 wide.
    auto face = PatternBitmap(
        40, 20, [](int x, int) { return x < 12 ? kRed : kBlue; }, pf32bit);
    b->Bitmaps()->SetUp(face.get());
    b->Bitmaps()->SetHot(face.get());
    b->Bitmaps()->SetDown(face.get());
    b->SetGraveText(true);
    b->SetGraveTextColor(0xFFFFFF);
    b->SetCaption(L"OK");
    Clicks events;
    // Binds the member AfterDraw of events as the handler.
    b->OnAfterDraw = TOnAfterDraw::Of<&Clicks::AfterDraw>(&events);
    EXPECT_EQ(b->Width(), 80);  // smart scaling keeps the size
    Dib dib(80, 30);
    b->PaintTo(dib.dc, 0, 0);
    EXPECT_EQ(events.afterDraws, 1);
    EXPECT_EQ(dib.At(0, 0), kBlue);  // the after-draw handler's copy
    EXPECT_EQ(dib.At(5, 20), kRed);
    EXPECT_EQ(dib.At(75, 20), kBlue);
    EXPECT_GT(dib.Count(0xFFFFFF), 0);  // the engraved copy of the caption
}

TEST_F(ButtonTest, CheckBoxGlyphIsCentredVertically) {
    // A check-box button taller than its glyph: the glyph goes where the
    // layout centres it, not to the top of the button.
    auto* b = NewButton(40, 16);
    b->SetButtonSize(bszCheckBox);
    b->Bitmaps()->SetUp(Solid(10, 10, kRed).get());
    Dib dib(40, 16);
    b->PaintTo(dib.dc, 0, 0);
    // A 10-pixel glyph in a 16-pixel button is centred at (16 - 10) / 2 = 3, so rows 3 to 12 are
    // red and rows 2 and 13 show the ground.
    EXPECT_EQ(dib.At(0, 3), kRed);
    EXPECT_EQ(dib.At(9, 12), kRed);
    EXPECT_EQ(dib.At(0, 2), kGreen);
    EXPECT_EQ(dib.At(0, 13), kGreen);
}

TEST_F(ButtonTest, ButtonToBitmapSizeRule) {
    auto* b = NewButton(80, 30);
    b->Bitmaps()->SetUp(Solid(100, 25, kRed).get());
    // With no border the button takes the picture's 100x25 size, not the 80x30 it was given.
    EXPECT_EQ(b->Width(), 100);
    EXPECT_EQ(b->Height(), 25);
    b->SetButtonBorder(bbButton);
    // bbButton adds 2 pixels on each side (104x29) and bbSingle adds 1 (102 wide, 27 high).
    EXPECT_EQ(b->Width(), 104);
    EXPECT_EQ(b->Height(), 29);
    b->SetButtonBorder(bbSingle);
    EXPECT_EQ(b->Width(), 102);
    // The masked picture sits inside the single border, not over it.
    Dib dib(102, 27);
    b->PaintTo(dib.dc, 0, 0);
    // The single border is black at x 0 and the picture begins at x 1.
    EXPECT_EQ(dib.At(0, 5), 0x000000);
    EXPECT_EQ(dib.At(1, 5), kRed);
}

// Measures the text with the font selected into a screen DC, the extent the button's own widths
// are compared with.
int TextWidthIn(TFont* font, const std::wstring& text) {
    const WindowDc screen;
    const SelectionScope sel(screen.get(), font->Handle());
    SIZE s{};
    GetTextExtentPoint32W(screen.get(), text.c_str(), static_cast<int>(text.size()), &s);
    return s.cx;
}

TEST_F(ButtonTest, AutoSizeWidths) {
    auto* b = NewButton(40, 20);
    b->Font()->SetName(L"Tahoma");
    b->Font()->SetHeight(-16);
    const std::wstring text = L"Language change";
    const int w = TextWidthIn(b->Font(), text);
    // With the default margins the width is the text plus 20; setting Margin 4 and Margin2 0
    // leaves plus 4, and Margin3 21 then adds to that, giving plus 25.
    EXPECT_EQ(b->CalcAutoSizeWidth(text), w + 20);
    b->SetMargin(4);
    b->SetMargin2(0);
    EXPECT_EQ(b->CalcAutoSizeWidth(text), w + 4);
    b->SetMargin3(21);
    EXPECT_EQ(b->CalcAutoSizeWidth(text), w + 25);
    EXPECT_EQ(b->Caption(), L"");  // no side effect on the caption

    auto* check = NewButton(20, 20);
    check->SetCaption(L"Check");
    check->SetButtonSize(bszCheckBox);
    check->SetMargin3(3);
    check->SetAutoSize(true);
    check->Bitmaps()->SetUp(Solid(16, 16, kRed).get());  // assigning re-lays the button
    // AutoSize lays the button out again when the picture is assigned, so the width already counts
    // the 16-pixel glyph, the caption and Margin3 of 3.
    EXPECT_EQ(check->Width(), 16 + 4 + TextWidthIn(check->Font(), L"Check") + 5 + 3 + 1);
}

TEST_F(ButtonTest, ClickWithoutFormAndModalResult) {
    // A button with no owner and no parent: Click still fires OnClick though no form can take the
    // modal result.
    TOwnedComponent<TFcBmpButton> loose(new TFcBmpButton(nullptr));
    Clicks events;
    loose->OnClick = TNotifyEvent::Of<&Clicks::Clicked>(&events);
    loose->SetModalResult(mrOk);
    loose->Click();  // no parent form to tell
    EXPECT_EQ(events.clicks, 1);
    auto* b = NewButton(20, 20);
    b->SetModalResult(mrCancel);
    b->Click();
    // Clicking a button on the form gives the form that button's modal result.
    EXPECT_EQ(form->ModalResult(), mrCancel);
}

class ShownButtonTest : public ButtonTest {
protected:
    void SetUp() override {
        ButtonTest::SetUp();
        for (int i = 0; i < 3; ++i) {
            b[i] = NewButton(40, 20);
            // The buttons sit at x 0, 50 and 100, 40 wide, so the points pressed never fall on a
            // neighbour.
            b[i]->SetLeft(50 * i);
            b[i]->SetGroupIndex(1);
            b[i]->OnClick = TNotifyEvent::Of<&Clicks::Clicked>(&events);
        }
        // The form is shown and messages pumped before any mouse or key message is sent.
        form->Show();
        Pump(20);
    }
    void Press(TFcBmpButton* btn, POINT down, POINT up) {
        btn->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(down.x, down.y));
        // The WORD casts pack a point such as -5, -5 into the low and high 16 bits of the lparam.
        btn->Perform(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(static_cast<WORD>(up.x), static_cast<WORD>(up.y)));
        btn->Perform(WM_LBUTTONUP, 0, MAKELPARAM(static_cast<WORD>(up.x), static_cast<WORD>(up.y)));
    }
    TFcBmpButton* b[3] = {};
    Clicks events;
};

TEST_F(ShownButtonTest, GroupsAndToggles) {
    struct Step {
        const char* what;
        int button;
        bool mouse, offButton;
        bool down0, down1, down2;
        int clicks;
    };
    // Clicking the down one keeps it down because AllowAllUp is off; a release off the button
    // gives no click and changes nothing; space down then any key up clicks.
    const Step steps[] = {
        {"click first", 0, true, false, true, false, false, 1},
        {"click the down one: stays down", 0, true, false, true, false, false, 2},
        {"click second: the down state moves", 1, true, false, false, true, false, 3},
        {"press third, move off, release", 2, true, true, false, true, false, 3},
        {"space on third, any key up", 2, false, false, false, false, true, 4},
    };
    for (const auto& s : steps) {
        TFcBmpButton* btn = b[s.button];
        if (s.mouse) {
            Press(btn, {5, 5}, s.offButton ? POINT{-5, -5} : POINT{5, 5});
        } else {
            btn->Perform(WM_KEYDOWN, VK_SPACE, 0);
            btn->Perform(WM_KEYUP, 'A', 0);
        }
        EXPECT_EQ(b[0]->Down(), s.down0) << s.what;
        EXPECT_EQ(b[1]->Down(), s.down1) << s.what;
        EXPECT_EQ(b[2]->Down(), s.down2) << s.what;
        EXPECT_EQ(events.clicks, s.clicks) << s.what;
    }
    // AllowAllUp spreads through the group; then the down one can go up.
    b[0]->SetAllowAllUp(true);
    EXPECT_TRUE(b[2]->AllowAllUp());
    Press(b[2], {5, 5}, {5, 5});
    EXPECT_FALSE(b[2]->Down());
    // Outside a group Down stays off.
    b[1]->SetGroupIndex(0);
    b[1]->SetDown(true);
    EXPECT_FALSE(b[1]->Down());
    b[0]->SetDown(true);
    EXPECT_TRUE(b[0]->Down());
    EXPECT_EQ(b[0]->State(), bsExclusive);
}

TEST_F(ShownButtonTest, AcceleratorClicksThroughTheForm) {
    b[2]->SetGroupIndex(0);
    b[2]->SetCaption(L"&Save");
    b[0]->SetFocus();
    Pump(10);
    // With "&Save" as caption, 's' sent to the focused first button reaches the third through the
    // form; once disabled, the third ignores it.
    b[0]->Perform(WM_CHAR, L's', 0);
    EXPECT_EQ(events.clicks, 1);
    b[2]->SetEnabled(false);
    b[0]->Perform(WM_CHAR, L's', 0);
    EXPECT_EQ(events.clicks, 1);
}

}  // namespace
