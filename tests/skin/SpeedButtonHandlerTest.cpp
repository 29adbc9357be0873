// The speed-button handler on a test-only graphic "TSpeedButton" on a
// hidden form: the face painted from the skin with glyph and caption placed
// by layout, margin and spacing (one pixel right and down when pressed),
// the control's own WindowProc given back by scmRemoveSkin after one last
// skinned paint, a button being destroyed left hooked, and a handler freed
// without scmRemoveSkin giving the WindowProc back itself.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "imaging/SkinCommands.h"
#include "imaging/sMessages.h"
#include "tests/skin/BarTestSupport.h"
#include "tests/skin/DemoSkin.h"
#include "toolkit/windows/ExtCtrls.h"
#include "toolkit/windows/Forms.h"

namespace {

using namespace bartest;

constexpr TColor kGlyph = 0x2A7FD4;
constexpr int kGlyphW = 10, kGlyphH = 8;

// Counts the paints the handler itself answers.
class TCountingHandler : public TacSpeedButtonHandler {
public:
    using TacSpeedButtonHandler::TacSpeedButtonHandler;
    void acWndProc(TMessage& Message) override {
        paints += Message.Msg == WM_PAINT;
        TacSpeedButtonHandler::acWndProc(Message);
    }
    int paints = 0;
};

// A test-only button that can say it is being destroyed.
class TDyingSpeedButton : public TSpeedButton {
public:
    using TSpeedButton::TSpeedButton;
    void SetDestroying(bool on) { TComponent::SetState(csDestroying, on); }
};

class SpeedButtonTest : public BarTest {
protected:
    void SetUp() override {
        BarTest::SetUp();
        form.reset(TCustomForm::New<TForm>(nullptr));
        form->SetBounds(0, 0, 300, 160);
        form->HandleNeeded();
        button = new TDyingSpeedButton(form.get());  // the form owns it
        button->SetBounds(20, 30, 120, 40);
        button->SetParent(form.get());
        own = button->WindowProc;
        data = std::make_unique<TsCommonData>(button, true);
    }
    void TearDown() override {
        handler.reset();
        data.reset();
        form.reset();
        BarTest::TearDown();
    }
    void GiveGlyph() {
        TBitmap* glyph = button->Glyph();
        glyph->SetPixelFormat(pf24bit);
        glyph->SetSize(kGlyphW, kGlyphH);
        glyph->Canvas()->Brush()->SetColor(kGlyph);
        glyph->Canvas()->FillRect(RECT{0, 0, kGlyphW, kGlyphH});
        // The bottom-left pixel is the glyph's transparent colour.
        glyph->Canvas()->SetPixel(0, kGlyphH - 1, clFuchsia);
    }
    void HandleIt() { handler = std::make_unique<TCountingHandler>(button, data.get(), manager, L"TOOLBUTTON", false); }
    // The button painted (through its WindowProc) into a new bitmap.
    std::unique_ptr<TBitmap> Paint() {
        auto bmp = CreateBmp32(button->Width(), button->Height());
        FillRect32(bmp.get(), RECT{0, 0, bmp->Width(), bmp->Height()}, clBlack);
        button->Perform(WM_PAINT, reinterpret_cast<WPARAM>(bmp->Canvas()->Handle()), 0);
        GdiFlush();
        return bmp;
    }
    // The bounding box of colour c.
    static RECT Box(TBitmap* bmp, TColor c) {
        RECT box{bmp->Width(), bmp->Height(), -1, -1};
        for (int y = 0; y < bmp->Height(); ++y)
            for (int x = 0; x < bmp->Width(); ++x)
                if (At(bmp, x, y) == (c & 0xFFFFFF)) {
                    box.left = std::min<int>(box.left, x);
                    box.top = std::min<int>(box.top, y);
                    box.right = std::max<int>(box.right, x + 1);
                    box.bottom = std::max<int>(box.bottom, y + 1);
                }
        return box;
    }
    SIZE CaptionSize() {
        TBitmap probe(8, 8, pf32bit);
        probe.Canvas()->Font()->Assign(button->Font());
        RECT r{0, 0, 255, 0};
        const std::wstring caption = button->Caption();
        DrawTextW(probe.Canvas()->Handle(), caption.c_str(), static_cast<int>(caption.size()), &r,
                  DT_CALCRECT | DT_EXPANDTABS | DT_WORDBREAK);
        return SIZE{r.right - r.left, r.bottom - r.top};
    }

    TOwnedComponent<TForm> form;
    TDyingSpeedButton* button = nullptr;
    TWndMethod own;
    std::unique_ptr<TsCommonData> data;
    std::unique_ptr<TCountingHandler> handler;
};

// A pressed or exclusively down button is painted pressed, its glyph and
// caption one pixel right and down of where an up button has them.
TEST_F(SpeedButtonTest, PressedAndExclusiveDownButtonsShiftGlyphAndCaptionByOnePixel) {
    GiveGlyph();
    button->SetCaption(L"Go");
    HandleIt();
    const TColor font = FontColor(L"TOOLBUTTON", 0), hotFont = FontColor(L"TOOLBUTTON", 1);
    auto up = Paint();
    const RECT glyphUp = Box(up.get(), kGlyph), textUp = Box(up.get(), font);
    ASSERT_EQ(glyphUp.right - glyphUp.left, kGlyphW);
    ASSERT_GT(textUp.right, textUp.left);
    EXPECT_EQ(At(up.get(), 2, 2), SectionColor(L"TOOLBUTTON", 0));
    for (int state : {int(bsDown), int(bsExclusive)}) {
        SCOPED_TRACE(state);
        button->SetState(state);
        data->BGChanged = true;
        auto down = Paint();
        const RECT glyph = Box(down.get(), kGlyph), text = Box(down.get(), hotFont);
        EXPECT_EQ(glyph.left, glyphUp.left + 1);
        EXPECT_EQ(glyph.top, glyphUp.top + 1);
        EXPECT_EQ(text.left, textUp.left + 1);
        EXPECT_EQ(text.top, textUp.top + 1);
        EXPECT_EQ(At(down.get(), 2, 2), SectionColor(L"TOOLBUTTON", 2));
    }
}

// The image of its strip a speed button shows, by the same rule as a bit
// button: the first one up or hot; pressed or down, the down image (the
// fourth) or else the clicked one (the third) when the strip holds it, else
// the first; never the second, the disabled image, while it is enabled.
TEST_F(SpeedButtonTest, TheGlyphStripShowsTheImageOfTheState) {
    const TColor strip[] = {0x41B28C, 0x2B5C9A, 0x7A3319, 0x18A4D0};
    struct Row {
        int glyphs;
        int state;
        bool hot;
        int image;
    } rows[] = {
        {4, bsUp, false, 0},   {4, bsUp, true, 0},         {2, bsDown, false, 0},      {3, bsDown, false, 2},
        {4, bsDown, false, 3}, {4, bsExclusive, false, 3}, {3, bsExclusive, false, 2},
    };
    HandleIt();
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.glyphs << " images, state " << row.state << ", hot " << row.hot);
        TBitmap* glyph = button->Glyph();
        glyph->SetPixelFormat(pf24bit);
        glyph->SetSize(kGlyphW * row.glyphs, kGlyphH);
        for (int i = 0; i < row.glyphs; ++i) {
            glyph->Canvas()->Brush()->SetColor(strip[i]);
            glyph->Canvas()->FillRect(RECT{kGlyphW * i, 0, kGlyphW * (i + 1), kGlyphH});
            // Each image's bottom-left pixel is its transparent colour.
            glyph->Canvas()->SetPixel(kGlyphW * i, kGlyphH - 1, clFuchsia);
        }
        button->SetNumGlyphs(row.glyphs);
        button->SetState(row.state);
        data->FMouseAbove = row.hot;
        data->BGChanged = true;
        auto bmp = Paint();
        data->FMouseAbove = false;
        for (int i = 0; i < row.glyphs; ++i) {
            const RECT box = Box(bmp.get(), strip[i]);
            if (i == row.image)
                EXPECT_EQ(box.right - box.left, kGlyphW) << i;
            else
                EXPECT_LT(box.right, 0) << i;
        }
    }
}

// Margin -1 and Spacing 4 centre glyph and caption as one block; a button
// without caption places its glyph with no spacing.
TEST_F(SpeedButtonTest, MarginMinusOneCentresGlyphAndCaptionAsOneBlock) {
    GiveGlyph();
    button->SetCaption(L"Wide caption");
    button->SetMargin(-1);
    button->SetSpacing(4);
    HandleIt();
    const SIZE t = CaptionSize();
    const int w = button->Width(), h = button->Height();
    auto bmp = Paint();
    const RECT glyph = Box(bmp.get(), kGlyph), text = Box(bmp.get(), FontColor(L"TOOLBUTTON", 0));
    const int left = (w - (kGlyphW + 4 + t.cx)) / 2;
    EXPECT_EQ(glyph.left, left);
    EXPECT_EQ(glyph.top, (h - kGlyphH) / 2);
    // The caption's box starts 4 pixels after the glyph (its ink at most a
    // letter's bearing later) and the block's right end mirrors its left.
    EXPECT_GE(text.left, left + kGlyphW + 4);
    EXPECT_LE(text.left, left + kGlyphW + 4 + 2);
    EXPECT_LE(text.right, left + kGlyphW + 4 + t.cx);
    EXPECT_LE(std::abs((w - (left + kGlyphW + 4 + t.cx)) - left), 1);

    // No caption: the glyph alone, centred, no spacing.
    button->SetCaption(L"");
    data->BGChanged = true;
    auto alone = Paint();
    const RECT g = Box(alone.get(), kGlyph);
    EXPECT_EQ(g.left, (w - kGlyphW) / 2);
    EXPECT_EQ(handler->ImgRect().left, (w - kGlyphW) / 2);
}

// Glyph positions by layout and margin, read from the painted pixels.
TEST_F(SpeedButtonTest, LayoutAndMarginPlaceTheGlyph) {
    GiveGlyph();
    button->SetCaption(L"Ab");
    HandleIt();
    const int w = button->Width(), h = button->Height();
    const SIZE t = CaptionSize();
    struct Case {
        int layout, margin;
        POINT at;
    };
    const Case cases[] = {
        {blGlyphLeft, 3, {3, (h - kGlyphH) / 2}},
        {blGlyphRight, 3, {w - kGlyphW - 3, (h - kGlyphH) / 2}},
        {blGlyphTop, 2, {(w - kGlyphW) / 2, 2}},
        {blGlyphBottom, 2, {(w - kGlyphW) / 2, h - kGlyphH - 2}},
        {blGlyphRight, -1, {w - (w - (kGlyphW + 4 + t.cx)) / 2 - kGlyphW, (h - kGlyphH) / 2}},
        {blGlyphTop, -1, {(w - kGlyphW) / 2, (h - (kGlyphH + 4 + t.cy)) / 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.layout << " " << c.margin);
        button->SetLayout(c.layout);
        button->SetMargin(c.margin);
        data->BGChanged = true;
        auto bmp = Paint();
        const RECT g = Box(bmp.get(), kGlyph);
        EXPECT_EQ(g.left, c.at.x);
        EXPECT_EQ(g.top, c.at.y);
    }
}

// A skin without the button's section ("SPEEDBUTTON", or "SPEEDBUTTON_SMALL"
// for a flat one) paints its face from "BUTTON", caption in that section's
// font colours; a skin that has neither shows what lies behind the button.
// Never a face left unpainted.
TEST_F(SpeedButtonTest, AMissingSectionPaintsTheButtonSection) {
    ASSERT_LT(manager->GetSkinIndex(L"SPEEDBUTTON"), 0);
    ASSERT_LT(manager->GetSkinIndex(L"SPEEDBUTTON_SMALL"), 0);
    // On a panel of one colour (no list names it, so nothing skins it).
    constexpr TColor kBehind = 0x6E9BC4;
    auto* panel = new TPanel(form.get());  // the form owns it
    panel->SetParent(form.get());
    panel->SetBounds(0, 0, 300, 160);
    panel->SetParentColor(false);
    panel->SetColor(kBehind);
    button->SetParent(panel);
    const SIZE size{button->Width(), button->Height()};
    // Right of the caption, off the border bands.
    const POINT onFace{size.cx - 12, size.cy / 2};
    struct Case {
        const wchar_t* section;
        bool hot;
    };
    for (const Case c : {Case{L"SPEEDBUTTON", false}, Case{L"SPEEDBUTTON_SMALL", false}, Case{L"SPEEDBUTTON", true}}) {
        SCOPED_TRACE(testing::Message() << testing::PrintToString(std::wstring(c.section)) << (c.hot ? ", hot" : ""));
        data = std::make_unique<TsCommonData>(button, true);
        data->SetSkinSection(c.section);
        button->SetCaption(L"Go");
        handler = std::make_unique<TCountingHandler>(button, data.get(), manager, c.section, false);
        data->FMouseAbove = c.hot;
        auto bmp = Paint();
        const int state = c.hot ? 1 : 0;
        const auto face = skingen::ItemColorAt(shared->skin, "BUTTON", state, size, onFace, kBehind);
        ASSERT_TRUE(face) << "the generator tells the face";
        const TColor got = At(bmp.get(), onFace.x, onFace.y);
        for (int shift : {0, 8, 16})
            EXPECT_LE(
                std::abs(static_cast<int>((got >> shift) & 0xFF) - static_cast<int>((face->color >> shift) & 0xFF)),
                face->tolerance + 2)
                << std::hex << "0x" << got << " for 0x" << face->color << " (" << face->what << ")";
        const RECT text = Box(bmp.get(), FontColor(L"BUTTON", state));
        EXPECT_GT(text.right, text.left) << "the caption in the button section's font colour";
        handler.reset();
    }

    // Neither section: the panel's colour behind the button.
    button->SetCaption(L"");
    TsGeneralData& buttonSection = manager->gd[static_cast<size_t>(manager->GetSkinIndex(L"BUTTON"))];
    const std::wstring name = buttonSection.ClassName;
    buttonSection.ClassName = L"BUTTON (hidden)";
    data = std::make_unique<TsCommonData>(button, true);
    data->SetSkinSection(L"SPEEDBUTTON");
    HandleIt();
    auto bmp = Paint();
    buttonSection.ClassName = name;
    EXPECT_EQ(CountColor(bmp.get(), RECT{0, 0, size.cx, size.cy}, kBehind), size.cx * size.cy);
}

// scmRemoveSkin for the handler's manager: one last skinned paint of the
// visible button by the handler, then the control's own WindowProc; every
// later paint is the control's own.
TEST_F(SpeedButtonTest, RemovingTheSkinRepaintsOnceAndGivesTheWindowProcBack) {
    HandleIt();
    EXPECT_TRUE(handler->HandlerInstalled());
    EXPECT_FALSE(button->WindowProc == own);
    auto skinned = Paint();
    EXPECT_EQ(At(skinned.get(), 5, 5), SectionColor(L"TOOLBUTTON", 0));
    EXPECT_EQ(button->ownPaints, 0);
    handler->paints = 0;

    // Another manager's command goes on to the control.
    TsSkinManager other;
    button->Perform(SM_SKINCMD, SkinCommand(scmRemoveSkin), reinterpret_cast<LPARAM>(&other));
    EXPECT_TRUE(handler->HandlerInstalled());

    button->Perform(SM_SKINCMD, SkinCommand(scmRemoveSkin), reinterpret_cast<LPARAM>(manager));
    EXPECT_EQ(handler->paints, 1);
    EXPECT_EQ(button->ownPaints, 0);
    EXPECT_TRUE(handler->Destroyed);
    EXPECT_FALSE(handler->HandlerInstalled());
    EXPECT_TRUE(button->WindowProc == own);
    auto plain = Paint();
    EXPECT_EQ(button->ownPaints, 1);
    EXPECT_EQ(handler->paints, 1);
    EXPECT_EQ(At(plain.get(), 5, 5), kOwnPaint);
}

// A button being destroyed keeps its handler through scmRemoveSkin.
TEST_F(SpeedButtonTest, AButtonBeingDestroyedStaysHooked) {
    HandleIt();
    button->SetDestroying(true);
    button->Perform(SM_SKINCMD, SkinCommand(scmRemoveSkin), reinterpret_cast<LPARAM>(manager));
    EXPECT_TRUE(handler->HandlerInstalled());
    EXPECT_FALSE(handler->Destroyed);
    EXPECT_EQ(handler->paints, 0);
    button->SetDestroying(false);
}

// Freed while it still holds the control's WindowProc (no scmRemoveSkin
// first, as when the adapter goes with the form), the handler gives the
// control its own back; behind a later handler it leaves a pass-through.
TEST_F(SpeedButtonTest, AHandlerFreedWithoutRemoveSkinGivesTheWindowProcBack) {
    HandleIt();
    handler.reset();
    EXPECT_TRUE(button->WindowProc == own);
    auto bmp = Paint();
    EXPECT_EQ(button->ownPaints, 1);
    EXPECT_EQ(At(bmp.get(), 5, 5), kOwnPaint);

    // A later handler over the handler's: freeing the handler keeps the
    // later one, whose calls reach the control's own painting.
    HandleIt();
    hooktest::laterSaved = button->WindowProc;
    hooktest::laterCalls = 0;
    button->WindowProc = TWndMethod::Fn<&hooktest::LaterHandler>();
    handler.reset();
    auto after = Paint();
    EXPECT_EQ(hooktest::laterCalls, 1);
    EXPECT_EQ(button->ownPaints, 2);
    EXPECT_EQ(At(after.get(), 5, 5), kOwnPaint);
    button->WindowProc = own;
}

// A button whose handler outlives it: the handler forgets the control.
TEST_F(SpeedButtonTest, AHandlerOutlivingItsButtonForgetsIt) {
    HandleIt();
    data.reset();
    button->Free();
    button = nullptr;
    EXPECT_EQ(handler->Ctrl, nullptr);
    EXPECT_FALSE(handler->HandlerInstalled());
    handler.reset();
}

}  // namespace
