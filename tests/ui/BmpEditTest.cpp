// The bitmap-framed edits: the nine-slice frame, the digit filter, the
// address field's keyboard and the placement of the inner edit.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>

#include "controls/FcCommon.h"
#include "tests/toolkit/WindowTestSupport.h"
#include "toolkit/graphics/Bitmap.h"
#include "toolkit/windows/Forms.h"
#include "ui/widgets/FwBmpEdit.h"
#include "ui/widgets/FwBmpEditIP.h"

namespace {

// The frame picture: corners with a colour of their own for every pixel,
// the side columns, the top and bottom bands and the middle each of one
// colour, so that what is copied 1:1 can be compared exactly and what is
// stretched (HALFTONE) keeps its single colour.
constexpr COLORREF kTop = RGB(10, 200, 30), kBottom = RGB(220, 40, 60), kMiddle = RGB(250, 250, 250),
                   kSide = RGB(70, 80, 200);
// Corner size of the frame picture. The slices that must come out 1:1 are kCw pixels wide and kCh
// pixels tall, and ExpectedPixel relies on the same two numbers.
constexpr int kCw = 10, kCh = 6;

// Colour of source pixel (x, y) in an sw x sh picture. Each corner pixel encodes its own position,
// so a corner pixel copied to the wrong place shows up. For example, (3, 2) gives RGB(3, 10, 100)
// and (280, 1) gives RGB(24, 5, 150).
COLORREF FramePixel(int x, int y, int sw, int sh) {
    const bool sideColumn = x < kCw || x >= sw - kCw;
    const bool bandRow = y < kCh || y >= sh - kCh;
    // x & 0xFF wraps at 256, so x >> 8 adds 50 to blue for the right-hand corners of wide sources;
    // y * 5 stays within a byte for sh up to 51.
    if (sideColumn && bandRow) return RGB(x & 0xFF, y * 5, 100 + (x >> 8) * 50);
    if (sideColumn) return kSide;
    if (y < kCh) return kTop;
    if (y >= sh - kCh) return kBottom;
    return kMiddle;
}

// The bitmap is 24-bit, three bytes per pixel on each scan line, filled row by row from
// FramePixel.
std::unique_ptr<TBitmap> FrameBitmap(int sw, int sh) {
    auto bmp = std::make_unique<TBitmap>(sw, sh, pf24bit);
    for (int y = 0; y < sh; ++y) {
        auto* line = static_cast<uint8_t*>(bmp->ScanLine(y));
        for (int x = 0; x < sw; ++x) {
            const COLORREF c = FramePixel(x, y, sw, sh);
            // A 24-bit scan line holds blue, green, red in that order, the reverse of the RGB
            // macro.
            line[3 * x] = GetBValue(c);
            line[3 * x + 1] = GetGValue(c);
            line[3 * x + 2] = GetRValue(c);
        }
    }
    return bmp;
}

// What the frame's pixel (x, y) of a w x h destination must be.
COLORREF ExpectedPixel(int x, int y, int w, int h, int sw, int sh) {
    // At the source's own size nothing is stretched, so every destination pixel is the source
    // pixel itself.
    if (w == sw && h == sh) return FramePixel(x, y, sw, sh);
    const bool left = x < kCw, right = x >= w - kCw;
    if (left || right) {
        // Left columns copy source x directly. Right columns are anchored to the source's right
        // edge: with w = 341 and sw = 287, x = 335 maps to sx = 281. With w = 100, x = 95 maps to
        // 282.
        const int sx = left ? x : sw - w + x;
        // When the height matches, the whole column is copied unchanged, corners and side alike.
        if (h == sh) return FramePixel(sx, y, sw, sh);
        if (y < kCh) return FramePixel(sx, y, sw, sh);
        // Bottom corner rows are anchored to the source's bottom: with h = 30 and sh = 34, y = 27
        // maps to source row 31.
        if (y >= h - kCh) return FramePixel(sx, sh - h + y, sw, sh);
        // Between the corners a side column is stretched vertically, which leaves its single
        // colour.
        return kSide;
    }
    // The top band, bottom band and middle are stretched, so only their single colour matters and
    // no source position is needed.
    if (y < kCh) return kTop;
    if (y >= h - kCh) return kBottom;
    return kMiddle;
}

// The three cases cover a frame wider than its picture, one smaller in both directions and one of
// exactly the picture's size.
TEST(DrawBevelStretchedTest, NineSliceGeometry) {
    struct Case {
        int w, h, sw, sh;
    };
    for (const Case& c : {Case{341, 34, 287, 34}, Case{100, 30, 287, 34}, Case{287, 34, 287, 34}}) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " from " << c.sw << "x" << c.sh);
        auto frame = FrameBitmap(c.sw, c.sh);
        // Drawn off the origin, to see that the frame lands in R.
        TestDib dib(c.w + 7, c.h + 5, RGB(1, 2, 3));
        TCanvas canvas;
        // The canvas is given the DIB's DC for the single draw call only, and cleared again before
        // the DIB is read.
        canvas.SetHandle(dib.dc);
        DrawBevelStretched(&canvas, frame.get(), RECT{4, 3, 4 + c.w, 3 + c.h});
        canvas.SetHandle(nullptr);
        int wrong = 0;
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                const COLORREF want = ExpectedPixel(x, y, c.w, c.h, c.sw, c.sh), got = dib.At(4 + x, 3 + y);
                // Every wrong pixel is counted, but only the first five are reported, so one bad
                // slice does not flood the output.
                if (got != want && ++wrong <= 5)
                    ADD_FAILURE() << "pixel " << x << "," << y << " is " << std::hex << got << " not " << want;
            }
        EXPECT_EQ(wrong, 0);
        // The pixel just left of R and the pixel at R's exclusive bottom-right corner must keep
        // the background colour.
        EXPECT_EQ(dib.At(3, 3), RGB(1, 2, 3));
        EXPECT_EQ(dib.At(4 + c.w, 3 + c.h), RGB(1, 2, 3));
    }
}

// The form is shared by every test, and the extra edit `other` is there to take the focus away
// from the control under test.
class BmpEditTest : public ::testing::Test {
protected:
    void SetUp() override {
        form = new TForm(nullptr);
        form->SetBounds(40, 40, 900, 200);
        other = new TFcEdit(form);
        other->SetParent(form);
        other->SetBounds(10, 150, 80, 21);
    }
    void TearDown() override {
        // After freeing the form, a short pump lets the messages from its destruction be handled
        // before the next test.
        form->Free();
        Pump(5);
    }
    // The focus tests need the form shown and in the foreground before SetFocus and GetFocus mean
    // anything. The pump lets showing and activation finish.
    void ShowForm() {
        form->Show();
        SetForegroundWindow(form->Handle());
        Pump(30);
    }
    // The message is sent straight to the window procedure with lParam 0. Without TranslateMessage
    // no WM_CHAR follows, so only the key handling is exercised.
    static void KeyDown(TWinControl* control, WORD key) { SendMessageW(control->Handle(), WM_KEYDOWN, key, 0); }
    // GetFocus reports the focus window of this thread, which is compared with the control's
    // handle.
    static bool HasFocus(TWinControl* control) { return GetFocus() == control->Handle(); }
    TForm* form = nullptr;
    TFcEdit* other = nullptr;
};

// The defaults are read by property name, which checks that each property is published as well as
// set.
TEST_F(BmpEditTest, DefaultsAndPublishedProperties) {
    auto* e = new TFwBmpEdit(form);
    EXPECT_EQ(ReadOrdProp(e, L"UnFocusMargin"), 0);
    EXPECT_EQ(ReadOrdProp(e, L"InternalEditLeftOffset"), 5);
    EXPECT_EQ(ReadOrdProp(e, L"InternalLeftMargin"), 0);
    EXPECT_EQ(ReadOrdProp(e, L"OnlyDigits"), 0);
    EXPECT_FALSE(e->TabStop());
    // The published BmpBevel property yields the same object as the accessor.
    EXPECT_EQ(ReadObjectProp(e, L"BmpBevel"), e->BmpBevel());
    // Written by name, the inner edit moves as with the setter.
    e->SetBounds(0, 0, 200, 30);
    // The right edge stays at width minus the offset of 5. With width 200 and margin 20 the inner
    // edit spans 20..195, which is a width of 175.
    ASSERT_TRUE(WriteOrdProp(e, L"InternalLeftMargin", 20));
    EXPECT_EQ(e->Edit()->Left(), 20);
    EXPECT_EQ(e->Edit()->Width(), 175);

    auto* ip = new TFwBmpEditIP(form);
    EXPECT_EQ(ip->Color(), clWhite);
    EXPECT_FALSE(ip->TabStop());
    EXPECT_TRUE(WriteOrdProp(ip, L"UnFocusMargin", 2));
    EXPECT_EQ(ip->UnFocusMargin(), 2);
    // Every octet of the address field has the same limits: three characters, at most 255, empty
    // at first and 28 pixels wide.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(ip->EditIP(i)->MaxLength(), 3);
        EXPECT_EQ(ip->EditIP(i)->Max(), 255);
        EXPECT_EQ(ip->EditIP(i)->Text(), L"");
        EXPECT_EQ(ip->EditIP(i)->Width(), 28);
    }
}

// The filter acts on WM_CHAR, while Delete arrives as WM_KEYDOWN, which is why the one is blocked
// and the other still works.
TEST_F(BmpEditTest, OnlyDigitsDiscardsEveryOtherCharacterButDeleteStillDeletes) {
    auto* e = new TFwBmpEdit(form);
    e->SetParent(form);
    e->SetBounds(10, 10, 100, 30);
    e->SetOnlyDigits(true);
    ShowForm();
    TFcEdit* inner = e->Edit();
    inner->SetText(L"12");
    inner->SetSelStart(2);
    // Backspace arrives as the WM_CHAR code 8 and is discarded like the letters, even with the
    // caret at the end of the text.
    for (wchar_t c : {L'a', L' ', L'\b', L'-'}) {
        SendMessageW(inner->Handle(), WM_CHAR, c, 0);
        EXPECT_EQ(inner->Text(), L"12") << static_cast<int>(c);
    }
    SendMessageW(inner->Handle(), WM_CHAR, L'7', 0);
    EXPECT_EQ(inner->Text(), L"127");
    inner->SetSelStart(0);
    // With the caret at 0, Delete removes the character after it, so "127" becomes "27".
    SendMessageW(inner->Handle(), WM_KEYDOWN, VK_DELETE, 0);
    EXPECT_EQ(inner->Text(), L"27");
    // Without the filter a letter is typed.
    e->SetOnlyDigits(false);
    inner->SetSelStart(2);
    SendMessageW(inner->Handle(), WM_CHAR, L'a', 0);
    EXPECT_EQ(inner->Text(), L"27a");
}

// The inner edit and the glyph are laid out from the left offset and the left margin of an 800 x
// 34 field.
TEST_F(BmpEditTest, InnerEditAndGlyphFollowTheMargins) {
    auto* e = new TFwBmpEdit(form);
    e->SetParent(form);
    e->SetBounds(0, 0, 800, 34);
    e->SetInternalEditLeftOffset(10);
    e->SetInternalLeftMargin(38);
    // With a margin, the left edge is the margin (38) and the right edge is the width minus the
    // offset, 800 - 10 = 790.
    EXPECT_EQ(e->Edit()->Left(), 38);
    EXPECT_EQ(e->Edit()->Left() + e->Edit()->Width(), 790);
    // Vertically the inner edit is centred and moved down one pixel: an edit 21 pixels high would
    // get top (34 - 21) / 2 + 1 = 7.
    EXPECT_EQ(e->Edit()->Top(), (34 - e->Edit()->Height()) / 2 + 1);
    // Without a margin the offset is the left too.
    e->SetInternalLeftMargin(0);
    EXPECT_EQ(e->Edit()->Left(), 10);
    // Without a margin both sides use the offset: 800 - 10 - 10 = 780.
    EXPECT_EQ(e->Edit()->Width(), 780);
    // The margin is restored so that the glyph has columns 10..37 to itself.
    e->SetInternalLeftMargin(38);

    // A solid red 12 x 12 glyph, so its extent can be read back from single pixel colours.
    TBitmap glyph(12, 12, pf24bit);
    glyph.Canvas()->Brush()->SetColor(static_cast<TColor>(RGB(255, 0, 0)));
    glyph.Canvas()->FillRect(RECT{0, 0, 12, 12});
    glyph.FreeContext();
    e->SetLeftGlyph(&glyph);
    // A white background makes red appear only where the glyph is painted.
    e->SetColor(static_cast<TColor>(RGB(255, 255, 255)));
    ShowForm();
    TestDib dib(800, 34, RGB(1, 2, 3));
    e->PaintTo(dib.dc, 0, 0);
    int firstRed = -1, lastRed = -1;
    // Row 17 is the middle of the 34-pixel field; only the margin columns left of the inner edit
    // are scanned.
    for (int x = 0; x < 38; ++x)
        if (dib.At(x, 17) == RGB(255, 0, 0)) {
            if (firstRed < 0) firstRed = x;
            lastRed = x;
        }
    // The glyph starts at the offset of 10 and covers 12 columns, 10 through 21.
    EXPECT_EQ(firstRed, 10);
    EXPECT_EQ(lastRed, 21);
    // The glyph is centred vertically, so row (34 - 12) / 2 = 11 is red and row 10 above it is
    // not.
    EXPECT_EQ(dib.At(10, (34 - 12) / 2), RGB(255, 0, 0));
    EXPECT_NE(dib.At(10, (34 - 12) / 2 - 1), RGB(255, 0, 0));
}

TEST_F(BmpEditTest, FrameClickAndInnerNonClientClickFocusTheInnerEdit) {
    auto* e = new TFwBmpEdit(form);
    e->SetParent(form);
    e->SetBounds(10, 10, 200, 34);
    ShowForm();
    other->SetFocus();
    ASSERT_TRUE(HasFocus(other));
    // The point (2, 2) lies in the frame, left of the inner edit at offset 5. The messages are
    // sent directly, without moving the real mouse.
    SendMessageW(e->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    SendMessageW(e->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
    EXPECT_TRUE(HasFocus(e->Edit()));
    // IsActive follows the inner edit's focus and becomes false as soon as the focus moves to
    // `other`.
    EXPECT_TRUE(e->IsActive());
    other->SetFocus();
    EXPECT_FALSE(e->IsActive());
    // A click on the inner edit's own non-client border also ends with the focus in the inner
    // edit.
    SendMessageW(e->Edit()->Handle(), WM_NCLBUTTONDOWN, HTBORDER, 0);
    EXPECT_TRUE(HasFocus(e->Edit()));
}

// The address field is 160 x 30 and is shown in SetUp, so every test can move the focus between
// its octets.
class BmpEditIPTest : public BmpEditTest {
protected:
    void SetUp() override {
        BmpEditTest::SetUp();
        ip = new TFwBmpEditIP(form);
        ip->SetParent(form);
        ip->SetBounds(10, 10, 160, 30);
        ShowForm();
    }
    // Octets are numbered 0 to 3, from left to right.
    TFcNumericEdit* Octet(int i) { return ip->EditIP(i); }
    // Each character goes to the window that has the focus, as typing does.
    static void TypeInto(const wchar_t* text) {
        // GetFocus is read anew for every character. When an octet passes the focus on after its
        // third digit, the following characters land in the next octet, as they would when typing.
        for (const wchar_t* c = text; *c; ++c) SendMessageW(GetFocus(), WM_CHAR, *c, 0);
    }
    TFwBmpEditIP* ip = nullptr;
};

TEST_F(BmpEditIPTest, ChildrenAreCentredInTheFrame) {
    TPanel* panel = ip->PanelIP();
    // The panel wraps the octets exactly: the height of one octet, and a width up to the right
    // edge of the last octet.
    EXPECT_EQ(panel->Height(), Octet(0)->Height());
    EXPECT_EQ(panel->Width(), Octet(3)->Left() + Octet(3)->Width());
    // The panel is centred in the 160 x 30 frame; integer division rounds an odd remainder down.
    EXPECT_EQ(panel->Left(), (160 - panel->Width()) / 2);
    EXPECT_EQ(panel->Top(), (30 - panel->Height()) / 2);
    // Octets and dots alternate without gaps, each octet starting where the dot before it ends.
    for (int i = 1; i < 4; ++i) EXPECT_EQ(Octet(i)->Left(), ip->Dot(i - 1)->Left() + ip->Dot(i - 1)->Width());
    // The first dot starts at 28, the right edge of octet 0, which sits at 0.
    EXPECT_EQ(ip->Dot(0)->Left(), 28);
    EXPECT_EQ(ip->Dot(0)->Top(), 3);
}

// Three digits in the dialogs' font fit the 28-pixel octets, also after the
// font changes (a new font gives the edit its default margins again).
TEST_F(BmpEditIPTest, ThreeDigitsFitTheirOctet) {
    // The height goes back to -14 at the end, to check that returning to an earlier font still
    // leaves room.
    for (int height : {-14, -13, -14}) {
        SCOPED_TRACE(height);
        ip->Font()->SetName(L"Roboto Condensed");
        ip->Font()->SetHeight(height);
        for (int i = 0; i < 4; ++i) {
            HWND octet = Octet(i)->Handle();
            RECT client{};
            GetClientRect(octet, &client);
            // EM_GETMARGINS returns the left margin in the low word and the right margin in the
            // high word.
            const LRESULT margins = SendMessageW(octet, EM_GETMARGINS, 0, 0);
            HDC dc = GetDC(octet);
            // The octet's own font from WM_GETFONT is selected for measuring, and the previous
            // object is put back before the DC is released.
            const HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(octet, WM_GETFONT, 0, 0)));
            SIZE text{};
            GetTextExtentPoint32W(dc, L"255", 3, &text);
            SelectObject(dc, old);
            ReleaseDC(octet, dc);
            EXPECT_EQ(Octet(i)->Width(), 28);
            // The measured text plus both margins must fit in the client width.
            EXPECT_LE(text.cx + LOWORD(margins) + HIWORD(margins), client.right) << "octet " << i;
        }
    }
}

TEST_F(BmpEditIPTest, TypingAboveTheMaximumLeavesTheMaximum) {
    Octet(0)->SetFocus();
    // After "30" a third "0" would give 300, above the maximum of 255. The octet then holds 255
    // and keeps the focus instead of moving on.
    TypeInto(L"300");
    EXPECT_EQ(Octet(0)->Text(), L"255");
    EXPECT_TRUE(HasFocus(Octet(0)));
}

TEST_F(BmpEditIPTest, ThirdDigitMovesOnAfterLandingInItsOctet) {
    Octet(0)->SetFocus();
    // Three digits that make a valid value fill the octet, so the focus moves to octet 1.
    TypeInto(L"192");
    EXPECT_EQ(Octet(0)->Text(), L"192");
    EXPECT_TRUE(HasFocus(Octet(1)));
    // Two digits stay.
    TypeInto(L"16");
    EXPECT_EQ(Octet(1)->Text(), L"16");
    EXPECT_TRUE(HasFocus(Octet(1)));
}

TEST_F(BmpEditIPTest, ArrowsAndBackspaceAtTheEdgesMoveBetweenOctets) {
    Octet(1)->SetText(L"16");
    Octet(2)->SetText(L"5");
    Octet(3)->SetText(L"7");

    Octet(2)->SetFocus();
    Octet(2)->SetSelStart(0);
    // Backspace at the start of octet 2 moves to octet 1 and deletes its last character: "16"
    // becomes "1", and octet 2 keeps "5".
    KeyDown(Octet(2), VK_BACK);
    EXPECT_TRUE(HasFocus(Octet(1)));
    EXPECT_EQ(Octet(1)->Text(), L"1");
    EXPECT_EQ(Octet(2)->Text(), L"5");

    Octet(3)->SetFocus();
    Octet(3)->SetSelStart(1);
    // Right at the end of the last octet has no octet to go to, so the focus stays.
    KeyDown(Octet(3), VK_RIGHT);
    EXPECT_TRUE(HasFocus(Octet(3)));

    Octet(2)->SetFocus();
    Octet(2)->SetSelStart(1);
    // The caret at 1 is the end of "5", so Right moves on to octet 3; Left at its start moves back
    // again.
    KeyDown(Octet(2), VK_RIGHT);
    EXPECT_TRUE(HasFocus(Octet(3)));
    Octet(3)->SetSelStart(0);
    KeyDown(Octet(3), VK_LEFT);
    EXPECT_TRUE(HasFocus(Octet(2)));

    Octet(0)->SetFocus();
    Octet(0)->SetSelStart(0);
    // At the start of the first octet, neither Left nor Backspace has an octet to move to.
    KeyDown(Octet(0), VK_LEFT);
    KeyDown(Octet(0), VK_BACK);
    EXPECT_TRUE(HasFocus(Octet(0)));
}

TEST_F(BmpEditIPTest, ClickOnADotOrTheFrameOfAnInactiveFieldFocusesTheFirstOctet) {
    struct Click {
        const char* where;
        HWND window;
        POINT at;
    };
    TLabel* dot = ip->Dot(1);
    // The dot click is sent to the panel, at the dot's position in the panel's coordinates; the
    // frame click goes to the field itself at (2, 2).
    for (const Click& c : {Click{"dot", ip->PanelIP()->Handle(), POINT{dot->Left() + 1, dot->Top() + 2}},
                           Click{"frame", ip->Handle(), POINT{2, 2}}}) {
        SCOPED_TRACE(c.where);
        other->SetFocus();
        // Each click must start with the field inactive, which is what makes it focus the first
        // octet.
        ASSERT_FALSE(ip->IsActive());
        SendMessageW(c.window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(c.at.x, c.at.y));
        SendMessageW(c.window, WM_LBUTTONUP, 0, MAKELPARAM(c.at.x, c.at.y));
        EXPECT_TRUE(HasFocus(Octet(0)));
        EXPECT_TRUE(ip->IsActive());
    }
    // An active field keeps its octet.
    Octet(2)->SetFocus();
    SendMessageW(ip->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    SendMessageW(ip->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
    EXPECT_TRUE(HasFocus(Octet(2)));
    // A click on an octet's frame area focuses that octet.
    other->SetFocus();
    SendMessageW(Octet(3)->Handle(), WM_NCLBUTTONDOWN, HTBORDER, 0);
    EXPECT_TRUE(HasFocus(Octet(3)));
}

}  // namespace

// The common controls are started before any test runs and shut down after all of them; the test
// result is the exit code.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    FcCommonStartup();
    const int result = RUN_ALL_TESTS();
    FcCommonShutdown();
    return result;
}
