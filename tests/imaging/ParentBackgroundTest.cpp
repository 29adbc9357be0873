// Background records, the strip and border fills, and the painting of
// graphic children through a buffer, on 32-bit DIB sections and controls
// without windows.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "imaging/AlphaComposition.h"
#include "imaging/ParentBackground.h"
#include "imaging/sMessages.h"
#include "tests/imaging/ImagingTestSupport.h"
#include "toolkit/graphics/Bitmap.h"
#include "toolkit/windows/Controls.h"

namespace {

using imaging_test::FillPixels;
using imaging_test::PixelAt;

// Pixel value of an RGB colour painted by GDI into a 32-bit DIB (alpha 0).
uint32_t Painted(COLORREF c) { return GetBValue(c) | GetGValue(c) << 8 | static_cast<uint32_t>(GetRValue(c)) << 16; }

// Builds a 32-bit bitmap of the given size with every pixel set to fill, so painted and untouched
// pixels can be told apart; the default 0 is black with alpha 0.
std::unique_ptr<TBitmap> Canvas32(int w, int h, uint32_t fill = 0) {
    auto bmp = CreateBmp32(w, h);
    FillPixels(*bmp, fill);
    return bmp;
}

// Counts the painted pixels of a value inside and outside a rectangle.
int CountPixels(TBitmap& bmp, uint32_t value) {
    int n = 0;
    // Every pixel of the bitmap is scanned with no rectangle limit, so the count covers everything
    // painted in that value.
    for (int y = 0; y < bmp.Height(); ++y)
        for (int x = 0; x < bmp.Width(); ++x) n += PixelAt(bmp, x, y) == value;
    return n;
}

// Kind selects the copy. Kind 1 resolves the fill colour (clBtnFace becomes the system button
// face), clears Ready and Bmp and copies the offsets. Kind 2 copies the bitmap pointer, sets the
// fill to clFuchsia and sets Ready. Kind 0 is handled like a colour.
TEST(BackgroundRecords, BgInfoToCacheInfoByKind) {
    TBitmap parentCache;
    TBackgroundInfo info;
    info.Kind = 1;
    info.FillColor = clBtnFace;
    info.OffsetX = 4;
    info.OffsetY = 5;
    TCacheInfo cache;
    // Set beforehand so that the reset to false by kind 1 can be seen.
    cache.Ready = true;
    BgInfoToCacheInfo(info, cache);
    EXPECT_EQ(static_cast<TColor>(GetSysColor(COLOR_BTNFACE)), cache.FillColor);
    EXPECT_FALSE(cache.Ready);
    EXPECT_EQ(nullptr, cache.Bmp);
    EXPECT_EQ(4, cache.X);
    EXPECT_EQ(5, cache.Y);

    info.Kind = 2;
    info.Bitmap = &parentCache;
    BgInfoToCacheInfo(info, cache);
    EXPECT_EQ(&parentCache, cache.Bmp);
    EXPECT_EQ(clFuchsia, cache.FillColor);
    EXPECT_TRUE(cache.Ready);

    info.Kind = 0;  // unanswered: a colour as well
    info.FillColor = 0x123456;
    BgInfoToCacheInfo(info, cache);
    EXPECT_FALSE(cache.Ready);
    EXPECT_EQ(0x123456, cache.FillColor);
}

// wl, wt, wr and wb are the left, top, right and bottom strip widths; painted is the expected
// number of red pixels in the whole bitmap, inside is a pixel that must be red and outside one
// that must stay 0.
struct StripCase {
    const char* what;
    int wl, wt, wr, wb;
    int painted;
    POINT inside, outside;
};

class BorderStrips : public testing::TestWithParam<StripCase> {};

TEST_P(BorderStrips, PaintsTheStripsOnly) {
    const StripCase& c = GetParam();
    auto bmp = Canvas32(20, 20);
    // The rectangle is 10 x 10 starting at (2, 3); 0x0000FF as a COLORREF is red, which lands as
    // 0x00FF0000 in the DIB.
    FillBorderStrips(bmp->Canvas()->Handle(), {2, 3, 12, 13}, c.wl, c.wt, c.wr, c.wb, 0x0000FF);
    const uint32_t red = Painted(RGB(255, 0, 0));
    EXPECT_EQ(c.painted, CountPixels(*bmp, red)) << c.what;
    if (c.painted) {
        EXPECT_EQ(red, PixelAt(*bmp, c.inside.x, c.inside.y)) << c.what;
    }
    EXPECT_EQ(0u, PixelAt(*bmp, c.outside.x, c.outside.y)) << c.what;
}

// Counts: a left strip of 2 is 2 * 10 = 20, a top strip of 1 is 10, a ring of 1 is 100 - 8 * 8 =
// 36, and bottom 2 with right 3 is 2 * 10 + 3 * 10 - 3 * 2 overlap = 44, written 20 + 24.
INSTANTIATE_TEST_SUITE_P(Widths, BorderStrips,
                         testing::Values(StripCase{"all 0", 0, 0, 0, 0, 0, {0, 0}, {2, 3}},
                                         StripCase{"left 2", 2, 0, 0, 0, 20, {3, 12}, {4, 3}},
                                         StripCase{"top 1", 0, 1, 0, 0, 10, {11, 3}, {2, 4}},
                                         // a ring 10 x 10 of width 1: 36 pixels
                                         StripCase{"ring of 1", 1, 1, 1, 1, 36, {11, 12}, {3, 4}},
                                         StripCase{"bottom 2, right 3", 0, 0, 3, 2, 20 + 24, {9, 4}, {8, 10}}));

// A ring of thickness t around the 10 x 8 rectangle at (3, 4) is copied from the source at (7, 9);
// for t = 2 the ring is 80 - 6 * 4 = 56 pixels, and t = 0 copies nothing.
TEST(BorderStrips, BitBltBorderCopiesTheRing) {
    auto src = Canvas32(30, 30, 0x00ABCDEF);
    for (int t : {0, 2}) {
        auto dst = Canvas32(20, 20);
        BitBltBorder(dst->Canvas()->Handle(), 3, 4, 10, 8, src->Canvas()->Handle(), 7, 9, t);
        SCOPED_TRACE(t);
        const int ring = t == 0 ? 0 : 10 * 8 - (10 - 2 * t) * (8 - 2 * t);
        EXPECT_EQ(ring, CountPixels(*dst, 0x00ABCDEF));
        if (t) {
            EXPECT_EQ(0x00ABCDEFu, PixelAt(*dst, 3, 4));
            EXPECT_EQ(0x00ABCDEFu, PixelAt(*dst, 12, 11));
            EXPECT_EQ(0u, PixelAt(*dst, 5, 6));  // inside the ring
        }
    }
    // The strips come from the same places relative to the source corner.
    auto marked = Canvas32(30, 30);
    // The mark sits 9 right and 7 down from the source corner (7, 9); with t = 2 and a width of
    // 10, that is column 9 of the right strip, so it must land at (3 + 9, 4 + 7).
    static_cast<uint32_t*>(marked->ScanLine(9 + 7))[7 + 9] = 0x00111111;  // source (16, 16): right strip
    auto dst = Canvas32(20, 20);
    BitBltBorder(dst->Canvas()->Handle(), 3, 4, 10, 8, marked->Canvas()->Handle(), 7, 9, 2);
    EXPECT_EQ(0x00111111u, PixelAt(*dst, 3 + 9, 4 + 7));
}

// A graphic control that paints itself in one colour, optionally with a
// fuchsia top-left pixel, and answers the background questions it is told to.
class TProbeGraphic : public TGraphicControl {
public:
    // Created with no owner, then given the parent and its bounds in parent coordinates.
    explicit TProbeGraphic(TWinControl* parent, RECT bounds, COLORREF paint) : TGraphicControl(nullptr), paint_(paint) {
        SetParent(parent);
        SetBoundsRect(bounds);
    }
    COLORREF paint_;
    bool fuchsiaCorner = false;
    bool paintNothing = false;
    // 0 counts as no answer: the background lookup then falls back to the control's own colour, as
    // the first check of UnansweredGivesTheControlsColourOrItsAnswer shows.
    LRESULT bgColorAnswer = 0;
    int paints = 0;
    int halfVisible = 0;
    std::function<void()> onPaint;

    // A scmGetBgColor command is answered here with bgColorAnswer and goes no further;
    // scmSetHalfVisible is only counted, and it and every other message go on to the base
    // dispatch.
    void Dispatch(TMessage& msg) override {
        if (msg.Msg == SM_SKINCMD && HIWORD(msg.WParam) == scmGetBgColor) {
            msg.Result = bgColorAnswer;
            return;
        }
        if (msg.Msg == SM_SKINCMD && HIWORD(msg.WParam) == scmSetHalfVisible) ++halfVisible;
        TGraphicControl::Dispatch(msg);
    }

protected:
    // onPaint runs before any drawing, so a hook can call back into the painting code while this
    // paint is in progress; the whole client area is filled with paint_, and fuchsiaCorner marks
    // pixel (0, 0).
    void Paint() override {
        ++paints;
        if (onPaint) onPaint();
        if (paintNothing) return;
        HDC dc = Canvas()->Handle();
        UniqueBrush brush(CreateSolidBrush(paint_));
        RECT r{0, 0, Width(), Height()};
        FillRect(dc, &r, brush.get());
        if (fuchsiaCorner) SetPixel(dc, 0, 0, RGB(255, 0, 255));
    }
};

// A published Style, as the tool bar's buttons have.
class TToolButton : public TProbeGraphic {
public:
    using TProbeGraphic::TProbeGraphic;
    // Style can be read by name through the property table; the tests expect a Style 0 button to
    // be left out of the parent's painting and a Style 3 one to be painted.
    int Style() const { return style_; }
    void SetStyle(int v) { style_ = v; }
    int style_ = 0;
    static const TPropTable ClassProps;
    const TPropTable* PropTable() const override { return &ClassProps; }
};
const TPropInfo toolButtonProps[] = {OrdProp<&TToolButton::Style, &TToolButton::SetStyle>(L"Style")};
// Chains to TComponent's table, so the base properties are still found alongside Style.
const TPropTable TToolButton::ClassProps = {&TComponent::ClassProps, toolButtonProps};

// A 40 x 30 parent with its own green colour (0x00FF00 as a COLORREF) and ParentColor off, so that
// green is the colour used.
struct Host {
    Host() {
        parent.SetBounds(0, 0, 40, 30);
        parent.SetColor(0x00FF00);
        parent.SetParentColor(false);
    }
    TWinControl parent{nullptr};
};

TEST(ControlBackground, UnansweredGivesTheControlsColourOrItsAnswer) {
    Host host;
    TProbeGraphic child(&host.parent, {1, 1, 5, 5}, 0);
    child.SetColor(clBtnFace);
    child.SetParentColor(false);
    TBackgroundInfo info;
    info.Kind = 2;
    // An unanswered control: the call returns false and rewrites Kind from 2 to 1, with the
    // control's button face colour as the fill.
    EXPECT_FALSE(GetBgInfoFromControl(info, &child, false));
    EXPECT_EQ(1, info.Kind);
    EXPECT_EQ(static_cast<TColor>(GetSysColor(COLOR_BTNFACE)), info.FillColor);

    child.bgColorAnswer = 0x345678;
    // A nonzero answer to scmGetBgColor replaces the control's colour.
    EXPECT_FALSE(GetBgInfoFromControl(info, &child, false));
    EXPECT_EQ(0x345678, info.FillColor);

    // Asked to draw with a bitmap: the colour goes into the target's Rect.
    auto target = Canvas32(8, 8);
    TBitmap any;
    info = TBackgroundInfo{};
    info.Bitmap = &any;
    info.TargetDC = target->Canvas()->Handle();
    info.Rect = {0, 0, 2, 2};
    // With a Bitmap, a TargetDC and the third argument true, the answered colour fills Rect on the
    // target; 0x345678 is red 0x78, green 0x56 and blue 0x34, and (2, 2) lies outside Rect, so it
    // stays 0.
    GetBgInfoFromControl(info, &child, true);
    EXPECT_EQ(Painted(RGB(0x78, 0x56, 0x34)), PixelAt(*target, 1, 1));
    EXPECT_EQ(0u, PixelAt(*target, 2, 2));
}

TEST(ControlBackground, WantedDrawingPaintsTheControlIntoTheTarget) {
    Host host;
    TProbeGraphic child(&host.parent, {0, 0, 6, 6}, RGB(0, 0, 200));
    auto target = Canvas32(10, 10);
    TBackgroundInfo info;
    info.DrawRequested = true;  // what the caller wanted
    info.TargetDC = target->Canvas()->Handle();
    info.OffsetX = 2;
    info.OffsetY = 1;
    info.Rect = {0, 0, 3, 3};
    // DrawRequested makes the control paint itself once into TargetDC, and the record's Rect is
    // moved by the offsets (2, 1) to {2, 1, 5, 4}.
    EXPECT_FALSE(GetBgInfoFromControl(info, &child, false));
    EXPECT_EQ(1, child.paints);
    const RECT moved{2, 1, 5, 4};
    EXPECT_TRUE(EqualRect(&moved, &info.Rect));  // the record changes
    // Painted with its origin moved by (-2, -1), clipped to the moved Rect.
    EXPECT_EQ(Painted(RGB(0, 0, 200)), PixelAt(*target, 0, 0));
    EXPECT_EQ(Painted(RGB(0, 0, 200)), PixelAt(*target, 2, 2));
    EXPECT_EQ(0u, PixelAt(*target, 3, 3));
}

TEST(GraphicChildren, PaintedOverTheBackgroundExceptFuchsiaCorners) {
    Host host;
    TProbeGraphic blue(&host.parent, {2, 2, 8, 8}, RGB(0, 0, 255));
    TProbeGraphic corner(&host.parent, {10, 2, 16, 8}, RGB(255, 0, 0));
    corner.fuchsiaCorner = true;
    TProbeGraphic clear(&host.parent, {20, 2, 26, 8}, 0);
    clear.paintNothing = true;  // shows the parent's colour
    TToolButton button(&host.parent, {2, 10, 8, 16}, RGB(9, 9, 9));
    TToolButton separator(&host.parent, {10, 10, 16, 16}, RGB(7, 7, 7));
    separator.style_ = 3;
    TProbeGraphic hidden(&host.parent, {20, 10, 26, 16}, RGB(1, 2, 3));
    hidden.SetVisible(false);

    auto target = Canvas32(50, 40, 0x00777777);
    // The last argument (3, 4) shifts every child, so blue at (2, 2) appears at (5, 6); a child
    // with a fuchsia pixel (0, 0) leaves the background there, a child painting nothing shows the
    // parent's green, and an invisible child and a Style 0 button are not painted.
    PaintGraphicControls(target->Canvas()->Handle(), &host.parent, 0, {3, 4});
    EXPECT_EQ(Painted(RGB(0, 0, 255)), PixelAt(*target, 2 + 3, 2 + 4));
    EXPECT_EQ(Painted(RGB(0, 0, 255)), PixelAt(*target, 7 + 3, 7 + 4));
    EXPECT_EQ(0x00777777u, PixelAt(*target, 10 + 3, 2 + 4));  // fuchsia top-left: skipped
    EXPECT_EQ(Painted(RGB(0, 255, 0)), PixelAt(*target, 20 + 3, 2 + 4));
    EXPECT_EQ(0, button.paints);  // a tool bar button paints itself
    EXPECT_EQ(1, separator.paints);
    EXPECT_EQ(Painted(RGB(7, 7, 7)), PixelAt(*target, 10 + 3, 10 + 4));
    EXPECT_EQ(0, hidden.paints);
    EXPECT_EQ(0x00777777u, PixelAt(*target, 1 + 3, 1 + 4));  // between children: untouched
}

// Painted one parent after another, larger and smaller, each shows its own
// children only; a child reaching past its parent's size is cut there.
TEST(GraphicChildren, EachPaintShowsItsOwnChildrenCutAtTheParentsSize) {
    const uint32_t untouched = 0x00777777u;
    {
        Host large;
        large.parent.SetBounds(0, 0, 60, 50);
        TProbeGraphic blue(&large.parent, {2, 2, 58, 48}, RGB(0, 0, 255));
        auto target = Canvas32(70, 60, untouched);
        // A 60 x 50 parent lets its child paint up to (57, 47); the 40 x 30 parent painted next is
        // checked against its own limits.
        PaintGraphicControls(target->Canvas()->Handle(), &large.parent, 0, {0, 0});
        EXPECT_EQ(Painted(RGB(0, 0, 255)), PixelAt(*target, 57, 47));
    }
    Host host;  // 40 x 30
    TProbeGraphic clear(&host.parent, {2, 2, 8, 8}, 0);
    clear.paintNothing = true;
    // This child reaches past the 40 x 30 parent: its pixel (39, 29) is red, while pixels at x 40
    // or y 30 and beyond stay untouched.
    TProbeGraphic past(&host.parent, {30, 20, 50, 36}, RGB(255, 0, 0));
    auto target = Canvas32(70, 60, untouched);
    PaintGraphicControls(target->Canvas()->Handle(), &host.parent, 0, {0, 0});
    EXPECT_EQ(Painted(RGB(0, 255, 0)), PixelAt(*target, 7, 7));  // the parent's colour
    EXPECT_EQ(Painted(RGB(255, 0, 0)), PixelAt(*target, 39, 29));
    EXPECT_EQ(untouched, PixelAt(*target, 40, 25));
    EXPECT_EQ(untouched, PixelAt(*target, 35, 30));
    EXPECT_EQ(untouched, PixelAt(*target, 45, 33));
}

TEST(GraphicChildren, ACallFromInsideAChildReturnsAtOnce) {
    Host host;
    TProbeGraphic outer(&host.parent, {0, 0, 5, 5}, RGB(0, 0, 255));
    Host other;
    TProbeGraphic inner(&other.parent, {0, 0, 5, 5}, RGB(255, 0, 0));
    auto innerTarget = Canvas32(10, 10);
    // outer's paint starts a second PaintGraphicControls while the first is still running; that
    // inner call returns without painting.
    outer.onPaint = [&] { PaintGraphicControls(innerTarget->Canvas()->Handle(), &other.parent, 0, {0, 0}); };
    auto target = Canvas32(10, 10);
    PaintGraphicControls(target->Canvas()->Handle(), &host.parent, 0, {0, 0});
    EXPECT_EQ(1, outer.paints);
    EXPECT_EQ(0, inner.paints);
    // Afterwards the guard is down again.
    PaintGraphicControls(innerTarget->Canvas()->Handle(), &other.parent, 0, {0, 0});
    EXPECT_EQ(1, inner.paints);
}

TEST(GraphicChildren, EmptyClipMarksTheControlHalfVisible) {
    Host host;
    TProbeGraphic child(&host.parent, {0, 0, 5, 5}, RGB(0, 0, 255));
    auto target = Canvas32(10, 10);
    HDC dc = target->Canvas()->Handle();
    // SaveDC and RestoreDC keep the clip change to this one call.
    SaveDC(dc);
    // An empty clip leaves nothing to paint, so the child's Paint is never called.
    IntersectClipRect(dc, 0, 0, 0, 0);
    PaintGraphicControls(dc, &host.parent, 0, {0, 0});
    RestoreDC(dc, -1);
    EXPECT_EQ(0, child.paints);
}

TEST(GraphicChildren, ExcludeClipLeavesTheChildrenOut) {
    Host host;
    TProbeGraphic a(&host.parent, {2, 2, 6, 6}, 0);
    TProbeGraphic b(&host.parent, {10, 2, 14, 6}, 0);
    b.SetVisible(false);
    auto target = Canvas32(20, 20);
    HDC dc = target->Canvas()->Handle();
    SaveDC(dc);
    // The last two arguments shift the excluded rectangles by (1, 1): child a at {2, 2, 6, 6} is
    // excluded as {3, 3, 7, 7}, so (3, 3) and (6, 6) stay 0 and (2, 2) turns red; the invisible
    // child excludes nothing.
    ExcludeGraphicControlsClip(dc, &host.parent, 0, 1, 1);
    FillRectWithColor(dc, {0, 0, 20, 20}, 0x0000FF);
    RestoreDC(dc, -1);
    EXPECT_EQ(0u, PixelAt(*target, 3, 3));
    EXPECT_EQ(0u, PixelAt(*target, 6, 6));
    EXPECT_EQ(Painted(RGB(255, 0, 0)), PixelAt(*target, 2, 2));
    EXPECT_EQ(Painted(RGB(255, 0, 0)), PixelAt(*target, 11, 3));  // an invisible child is painted over
}

}  // namespace
