// The control-part painters: glyph and caption placement as one table,
// tick and dotted frames, the classes the dialog hook skips, a control's
// skinned border over a bitmap and a colour background, and tool-button
// images from plain and alpha image lists on test-only tool bar classes.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "imaging/AlphaImageList.h"
#include "imaging/sMessages.h"
#include "skin/data/sCommonData.h"
#include "skin/data/sSkinManager.h"
#include "skin/painting/ControlPartPainting.h"
#include "tests/skin/SkinImages.h"
#include "tests/skin/TextTestSupport.h"
#include "tests/support/Scratch.h"
#include "toolkit/core/Lists.h"
#include "toolkit/graphics/ImageList.h"
#include "toolkit/windows/Controls.h"
#include "toolkit/windows/ExtCtrls.h"
#include "toolkit/windows/Forms.h"

namespace {

using namespace texttest;

// ------------------------------------------------------------ glyph layout

struct LayoutRow {
    const char* name;
    POINT glyph, text;
    int layout;
    BYTE alignment;
    int margin, spacing;
    BYTE bidi;
    POINT glyphPos;
    RECT textBounds;
};

// Client (10, 20, 110, 60): W 100, H 40. A 16 x 16 glyph and a 40 x 12
// caption leave F = 60; the glyph's row is y 32, the caption's y 34.
const LayoutRow kLayouts[] = {
    {"left/left", {16, 16}, {40, 12}, 0, 0, 4, 3, 0, {14, 32}, {33, 34, 73, 46}},
    {"left/right", {16, 16}, {40, 12}, 0, 1, 4, 3, 0, {47, 32}, {66, 34, 106, 46}},
    {"left/centre", {16, 16}, {40, 12}, 0, 2, 4, 3, 0, {30, 32}, {49, 34, 89, 46}},
    {"right/left", {16, 16}, {40, 12}, 1, 0, 4, 3, 0, {57, 32}, {14, 34, 54, 46}},
    {"right/right", {16, 16}, {40, 12}, 1, 1, 4, 3, 0, {90, 32}, {47, 34, 87, 46}},
    {"right/centre", {16, 16}, {40, 12}, 1, 2, 4, 3, 0, {73, 32}, {30, 34, 70, 46}},
    {"top", {16, 16}, {40, 12}, 2, 0, 4, 3, 0, {52, 24}, {40, 43, 80, 55}},
    {"bottom", {16, 16}, {40, 12}, 3, 0, 4, 3, 0, {52, 40}, {40, 25, 80, 37}},
    // Margin and Spacing -1: the free 44 pixels in three parts of 14.
    {"shared", {16, 16}, {40, 12}, 0, 0, -1, -1, 0, {24, 32}, {54, 34, 94, 46}},
    {"top shared", {16, 16}, {40, 12}, 2, 0, -1, -1, 0, {52, 24}, {40, 44, 80, 56}},
    // Margin -1 with a spacing: 2 unless centred, else half the rest.
    {"margin auto", {16, 16}, {40, 12}, 0, 0, -1, 3, 0, {12, 32}, {31, 34, 71, 46}},
    {"margin auto centre", {16, 16}, {40, 12}, 0, 2, -1, 3, 0, {31, 32}, {50, 34, 90, 46}},
    // Spacing -1 with a margin: half of what the margin leaves.
    {"spacing auto", {16, 16}, {40, 12}, 0, 0, 4, -1, 0, {14, 32}, {50, 34, 90, 46}},
    // No caption: no spacing.
    {"empty caption", {16, 16}, {0, 0}, 0, 0, 4, 3, 0, {14, 32}, {30, 40, 30, 40}},
    {"no glyph", {0, 0}, {40, 12}, 0, 0, 4, 3, 0, {14, 40}, {14, 34, 54, 46}},
    // Right to left: the glyph's left and right sides swap.
    {"rtl left", {16, 16}, {40, 12}, 0, 0, 4, 3, 2, {57, 32}, {14, 34, 54, 46}},
    {"rtl right", {16, 16}, {40, 12}, 1, 0, 4, 3, 2, {14, 32}, {33, 34, 73, 46}},
    {"rtl top", {16, 16}, {40, 12}, 2, 0, 4, 3, 2, {52, 24}, {40, 43, 80, 55}},
    // A wide caption is cut at the client's right edge less the margin and
    // its offset, counted from the client's right coordinate.
    {"wide caption", {16, 16}, {100, 12}, 0, 0, 4, 3, 0, {14, 32}, {33, 34, 116, 46}},
};

TEST(GlyphLayoutTest, Table) {
    const RECT client{10, 20, 110, 60};
    for (const LayoutRow& row : kLayouts) {
        POINT glyph{-1, -1};
        RECT text{-1, -1, -1, -1};
        CalcGlyphAndTextLayout(client, row.glyph, row.text, row.layout, row.alignment, row.margin, row.spacing, glyph,
                               text, row.bidi);
        EXPECT_EQ(glyph.x, row.glyphPos.x) << row.name;
        EXPECT_EQ(glyph.y, row.glyphPos.y) << row.name;
        EXPECT_EQ(text.left, row.textBounds.left) << row.name;
        EXPECT_EQ(text.top, row.textBounds.top) << row.name;
        EXPECT_EQ(text.right, row.textBounds.right) << row.name;
        EXPECT_EQ(text.bottom, row.textBounds.bottom) << row.name;
    }
}

// ------------------------------------------------------------------ frames

constexpr uint32_t kPaper = 0xFF808080u;

TEST(FramesTest, TickFramesNestAndShrink) {
    auto bmp = Filled(10, 10, kPaper);
    RECT r{0, 0, 10, 10};
    int count = 2;
    const TColor tl = RGB(250, 0, 0), br = RGB(0, 0, 250);
    DrawTickFrames(bmp->Canvas()->Handle(), r, tl, br, count);
    GdiFlush();
    EXPECT_EQ(count, 0);
    EXPECT_EQ(r.left, 2);
    EXPECT_EQ(r.top, 2);
    EXPECT_EQ(r.right, 8);
    EXPECT_EQ(r.bottom, 8);
    // Frame k covers the ring k: left column and top row (less its last
    // pixel) top-left, right column and bottom row (less its first) bottom-right.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            const int ring = std::min(std::min(x, y), std::min(9 - x, 9 - y));
            uint32_t expected = Rgb(kPaper);
            if (ring < 2) {
                const int lo = ring, hi = 9 - ring;
                const bool topLeft = x == lo || (y == lo && x < hi);
                expected = topLeft ? GdiPixel(tl) : GdiPixel(br);
            }
            EXPECT_EQ(Rgb(Px(bmp.get(), x, y)), expected) << x << "," << y;
        }
    // Count 0 draws nothing and keeps R.
    auto untouched = Filled(10, 10, kPaper);
    RECT same{0, 0, 10, 10};
    int none = 0;
    DrawTickFrames(untouched->Canvas()->Handle(), same, tl, br, none);
    GdiFlush();
    EXPECT_EQ(none, 0);
    EXPECT_EQ(same.right, 10);
    EXPECT_TRUE(Covered(untouched.get(), kPaper).empty());
}

TEST(FramesTest, DottedFramePixels) {
    auto bmp = Filled(12, 9, kPaper);
    const RECT r{1, 1, 11, 8};  // 10 x 7
    const TColor c1 = RGB(200, 0, 0), c2 = RGB(0, 200, 0);
    DrawDottedFrame(bmp->Canvas(), r, c1, c2);
    GdiFlush();
    std::string rows[9];
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 12; ++x) {
            const uint32_t p = Rgb(Px(bmp.get(), x, y));
            rows[y] += p == GdiPixel(c1) ? '1' : p == GdiPixel(c2) ? '2' : '.';
        }
    // Along the rows every third pixel from the left is 2 with a 1 before
    // it; down the columns every third from the top, the 1 above it.
    const std::string expected[9] = {
        "............",  //
        ".2.12.12.12.",  // the top row; the columns' first dots
        "............",  //
        ".1........1.",  //
        ".2........2.",  //
        "............",  //
        ".1........1.",  //
        ".2.12.12.12.",  // the bottom row
        "............",
    };
    for (int y = 0; y < 9; ++y) EXPECT_EQ(rows[y], expected[y]) << y;
}

TEST(SkipWindowClassesTest, FindsItsTwoNamesOnly) {
    ASSERT_NE(SkipWindowClasses, nullptr);
    EXPECT_EQ(SkipWindowClasses->Count(), 2);
    EXPECT_TRUE(SkipWindowClasses->Sorted());
    for (const wchar_t* name : {L"TApplication", L"TfcPopup"}) EXPECT_GE(SkipWindowClasses->IndexOf(name), 0);
    for (const wchar_t* name : {L"TForm", L"TApplicationX", L"Tfc", L"", L"TsSkinProvider"})
        EXPECT_LT(SkipWindowClasses->IndexOf(name), 0);
}

// ------------------------------------------------------------ control border

// A control that owns skin data and answers the common skin commands.
class TBorderControl : public TCustomControl {
public:
    explicit TBorderControl(TComponent* owner) : TCustomControl(owner) {
        sd = std::make_unique<TsCommonData>(this, true);
    }
    ~TBorderControl() override { sd.reset(); }
    void WndProc(TMessage& m) override {
        if (HandleCommonMessage(m, sd.get())) return;
        TCustomControl::WndProc(m);
    }
    std::unique_ptr<TsCommonData> sd;
};

// A parent that answers the background question with a bitmap or a colour.
class TBackgroundPanel : public TCustomPanel {
public:
    using TCustomPanel::TCustomPanel;
    void WndProc(TMessage& m) override {
        if (SM_SKINCMD != 0 && m.Msg == SM_SKINCMD && HIWORD(m.WParam) == scmGetBgInfo && m.LParam) {
            auto& info = *reinterpret_cast<TBackgroundInfo*>(m.LParam);
            if (bitmap) {
                info.Kind = 2;
                info.Bitmap = bitmap;
                info.OffsetX = offset.x;
                info.OffsetY = offset.y;
            } else {
                info.Kind = 1;
                info.FillColor = color;
            }
            m.Result = 1;
            return;
        }
        TCustomPanel::WndProc(m);
    }
    TBitmap* bitmap = nullptr;
    POINT offset{};
    TColor color = RGB(1, 2, 3);
};

constexpr uint32_t kPrefill = 0xFF112233u;
constexpr TColor kStateColor = RGB(0, 128, 255);
constexpr TColor kStates[] = {RGB(200, 40, 40), RGB(40, 200, 40)};

// Every pixel of the parent's background tells where it lies.
uint32_t BgCode(int x, int y) {
    return 0xFF000000u | static_cast<uint32_t>(x) << 16 | static_cast<uint32_t>(y) << 8 | 0x55;
}

class ControlBorderTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(DefaultSkinManager, &manager_);
        TsGeneralData s;
        s.ClassName = L"EDIT";
        s.States = 2;
        s.Color = kStateColor;
        s.Props[0].Color = kStateColor;
        s.Props[1] = s.Props[0];
        manager_.gd.push_back(s);
        // Two 12 x 12 states over their mask row: the outer ring shows the
        // background (mask 255), the rest the state's colour (mask 0).
        mask_ = CreateBmp32(24, 24);
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 24; ++x) {
                const int sx = x % 12, sy = y % 12;
                const bool ring = sx == 0 || sy == 0 || sx == 11 || sy == 11;
                Px(mask_.get(), x, y) = y < 12 ? (0xFF000000u | GdiPixel(kStates[x / 12]))
                                        : ring ? 0xFFFFFFFFu
                                               : 0xFF000000u;
            }
        TsMaskData md;
        md.Bmp = mask_.get();
        md.R = {0, 0, 24, 24};
        md.ImageCount = 2;
        md.MaskType = 1;
        md.WL = md.WT = md.WR = md.WB = 3;
        md.Manager = &manager_;
        manager_.ma.push_back(md);

        background_ = CreateBmp32(100, 80);
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 100; ++x) Px(background_.get(), x, y) = BgCode(x, y);
        form_.reset(TCustomForm::New<TForm>(nullptr));
        panel_ = new TBackgroundPanel(form_.get());
        panel_->SetBounds(0, 0, 100, 80);
        panel_->SetParent(form_.get());
        control_ = new TBorderControl(form_.get());
        control_->SetBounds(7, 5, 40, 30);
        control_->SetParent(panel_);
        control_->sd->SetSkinSection(L"EDIT");
        control_->sd->BorderIndex = 0;
        control_->sd->FCacheBmp = Filled(40, 30, kPrefill);
        target_ = Filled(40, 30, kPrefill);
    }
    TBitmap* cache() { return control_->sd->FCacheBmp.get(); }
    RECT Paint(HDC dc, int borderWidth, int state = 0) {
        RECT client{-7, -7, -7, -7};
        PaintControlBorder(dc, {0, 0, 40, 30}, borderWidth, control_->sd.get(), state, client);
        GdiFlush();
        return client;
    }
    // Within one level: a mask of 255 keeps almost all of the background.
    static void ExpectNear(uint32_t got, uint32_t want, int x, int y) {
        for (int shift : {0, 8, 16}) {
            const int a = static_cast<int>((got >> shift) & 0xFF), b = static_cast<int>((want >> shift) & 0xFF);
            EXPECT_LE(std::abs(a - b), 1) << x << "," << y << std::hex << " " << got << " " << want;
        }
    }
    static int Edge(int x, int y) { return std::min(std::min(x, y), std::min(39 - x, 29 - y)); }

    TsSkinManager manager_;
    std::unique_ptr<TBitmap> mask_, background_, target_;
    TOwnedComponent<TForm> form_;
    TBackgroundPanel* panel_ = nullptr;
    TBorderControl* control_ = nullptr;
};

TEST_F(ControlBorderTest, MaskOverTheParentsBitmap) {
    panel_->bitmap = background_.get();
    panel_->offset = {3, 2};
    for (const int state : {0, 1, 5}) {
        control_->sd->FCacheBmp = Filled(40, 30, kPrefill);
        const RECT client = Paint(cache()->Canvas()->Handle(), 0, state);
        EXPECT_EQ(client.left, 3);
        EXPECT_EQ(client.top, 3);
        EXPECT_EQ(client.right, 37);
        EXPECT_EQ(client.bottom, 27);
        const uint32_t body = GdiPixel(kStates[std::min(state, 1)]);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x) {
                const uint32_t p = Px(cache(), x, y);
                const int edge = Edge(x, y);
                if (edge == 0)
                    ExpectNear(p, BgCode(x + 7 + 3, y + 5 + 2), x, y);  // the control's place plus the offset
                else if (edge < 3)
                    ASSERT_EQ(Rgb(p), body) << state << " " << x << "," << y;
                else
                    ASSERT_EQ(p, kPrefill) << x << "," << y;
            }
    }
}

TEST_F(ControlBorderTest, MaskOverAColourBackground) {
    panel_->color = RGB(9, 9, 9);
    const RECT client = Paint(cache()->Canvas()->Handle(), 0);
    EXPECT_EQ(client.left, 3);
    EXPECT_EQ(client.bottom, 27);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            const int edge = Edge(x, y);
            if (edge == 0) ExpectNear(Px(cache(), x, y), GdiPixel(kStateColor), x, y);
            if (edge >= 3) {
                ASSERT_EQ(Px(cache(), x, y), kPrefill);
            }
        }
}

// A border width beyond the mask's: the bands up to it in the state's
// colour, the client inside it, and the border copied to another DC.
TEST_F(ControlBorderTest, BorderWidthBandsAndCopy) {
    panel_->bitmap = background_.get();
    const RECT client = Paint(target_->Canvas()->Handle(), 5);
    EXPECT_EQ(client.left, 5);
    EXPECT_EQ(client.top, 5);
    EXPECT_EQ(client.right, 35);
    EXPECT_EQ(client.bottom, 25);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            const int edge = Edge(x, y);
            if (edge == 3 || edge == 4) {
                ASSERT_EQ(Rgb(Px(cache(), x, y)), GdiPixel(kStateColor)) << x << "," << y;
            }
            if (edge >= 5) {
                ASSERT_EQ(Px(cache(), x, y), kPrefill) << x << "," << y;
            }
            if (edge < 5)
                ASSERT_EQ(Rgb(Px(target_.get(), x, y)), Rgb(Px(cache(), x, y))) << x << "," << y;
            else
                ASSERT_EQ(Px(target_.get(), x, y), kPrefill) << x << "," << y;
        }
}

TEST_F(ControlBorderTest, WithoutMaskStripsOnTheDC) {
    control_->sd->BorderIndex = -1;
    const RECT client = Paint(target_->Canvas()->Handle(), 4);
    EXPECT_EQ(client.left, -7);  // left as it was
    EXPECT_EQ(client.right, -7);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            const uint32_t want = Edge(x, y) < 4 ? GdiPixel(kStateColor) : Rgb(kPrefill);
            ASSERT_EQ(Rgb(Px(target_.get(), x, y)), want) << x << "," << y;
        }
    // Nor anything without a border width.
    target_ = Filled(40, 30, kPrefill);
    Paint(target_->Canvas()->Handle(), 0);
    EXPECT_TRUE(Covered(target_.get(), kPrefill).empty());
    EXPECT_TRUE(Covered(cache(), kPrefill).empty());
}

// ------------------------------------------------------------ tool buttons

// Test-only tool bar and tool button: the painter knows them by the
// properties they publish.
class TToolBar : public TCustomControl {
public:
    using TCustomControl::TCustomControl;
    TCustomImageList* Images() const { return images; }
    TCustomImageList* HotImages() const { return hotImages; }
    bool List() const { return list; }
    bool ShowCaptions() const { return showCaptions; }
    TCustomImageList* images = nullptr;
    TCustomImageList* hotImages = nullptr;
    bool list = false, showCaptions = false;

    static const TPropTable ClassProps;
    const TPropTable* PropTable() const override { return &ClassProps; }
};
const TPropInfo kToolBarProps[] = {ObjProp<&TToolBar::Images>(L"Images"), ObjProp<&TToolBar::HotImages>(L"HotImages"),
                                   OrdProp<&TToolBar::List>(L"List"),
                                   OrdProp<&TToolBar::ShowCaptions>(L"ShowCaptions")};
const TPropTable TToolBar::ClassProps{nullptr, kToolBarProps};

class TToolButton : public TGraphicControl {
public:
    using TGraphicControl::TGraphicControl;
    int ImageIndex() const { return imageIndex; }
    int Style() const { return style; }
    int imageIndex = 0, style = 0;

    static const TPropTable ClassProps;
    const TPropTable* PropTable() const override { return &ClassProps; }
};
const TPropInfo kToolButtonProps[] = {OrdProp<&TToolButton::ImageIndex>(L"ImageIndex"),
                                      OrdProp<&TToolButton::Style>(L"Style")};
const TPropTable TToolButton::ClassProps{nullptr, kToolButtonProps};

constexpr TColor kImageA = RGB(220, 30, 30), kImageB = RGB(30, 30, 220), kHot = RGB(30, 220, 30);
constexpr int kKeyed = 3;  // the top-left 3 x 3 pixels of each image are see-through

// A 16 x 16 image of one colour with a see-through corner, for a plain list
// (masked by fuchsia) or an alpha list (a PNG with alpha 0 there).
skingen::Image ImageOf(TColor color) {
    skingen::Image img(16, 16, skingen::ArgbOfColor(color));
    img.Fill({0, 0, kKeyed, kKeyed}, skingen::kKeyPixel);
    return img;
}

std::unique_ptr<TCustomImageList> PlainList(std::initializer_list<TColor> colors) {
    auto list = std::make_unique<TImageList>(16, 16);
    for (TColor c : colors) {
        TBitmap bmp;
        skingen::CopyToBitmap(ImageOf(c), bmp);
        bmp.SetPixelFormat(pf24bit);
        list->AddMasked(&bmp, clFuchsia);
    }
    return list;
}

std::unique_ptr<TCustomImageList> AlphaList(std::initializer_list<TColor> colors, const ScratchDir& dir) {
    auto list = std::make_unique<TsAlphaImageList>(16, 16);
    list->Handle();
    int n = 0;
    for (TColor c : colors) {
        skingen::Image img = ImageOf(c);
        img.Fill({0, 0, kKeyed, kKeyed}, 0);
        const std::wstring file = dir / (L"img" + std::to_wstring(n++) + L".png");
        EXPECT_TRUE(skingen::WriteFileBytes(file, skingen::EncodePng(img)));
        list->LoadFromFile(file);
    }
    EXPECT_EQ(list->Count(), static_cast<int>(colors.size()));
    return list;
}

class ToolButtonTest : public testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        const bool alpha = GetParam();
        images_ = alpha ? AlphaList({kImageA, kImageB}, dir_) : PlainList({kImageA, kImageB});
        hot_ = alpha ? AlphaList({kHot}, dir_) : PlainList({kHot});
        bar_.images = images_.get();
        bar_.hotImages = hot_.get();
        button_.SetBounds(0, 0, 40, 40);
    }
    // The button's paint bitmap after the call, checked for one image at
    // (x, y) in the colour and nothing else.
    void Expect(TCustomDrawState state, int x, int y, TColor color, const char* name) {
        auto bmp = Filled(40, 40, kPaper);
        DrawToolButtonImage(&bar_, &button_, state, 0, 0, bmp.get());
        int wrong = 0;
        for (int py = 0; py < 40; ++py)
            for (int px = 0; px < 40; ++px) {
                const int ix = px - x, iy = py - y;
                const bool inImage = ix >= 0 && iy >= 0 && ix < 16 && iy < 16 && !(ix < kKeyed && iy < kKeyed);
                wrong += !Near(Px(bmp.get(), px, py), inImage ? GdiPixel(color) : Rgb(kPaper));
            }
        EXPECT_EQ(wrong, 0) << name << " at " << x << "," << y;
    }

    // The alpha list's images are blended (the blend divides by 256: one
    // level less where the image is opaque); the plain list's are copied.
    bool Near(uint32_t got, uint32_t want) const {
        const int tolerance = GetParam() ? 1 : 0;
        for (int shift : {0, 8, 16})
            if (std::abs(static_cast<int>((got >> shift) & 0xFF) - static_cast<int>((want >> shift) & 0xFF)) >
                tolerance)
                return false;
        return true;
    }

    ScratchDir dir_{L"toolbtn"};
    std::unique_ptr<TCustomImageList> images_, hot_;
    TToolBar bar_{nullptr};
    TToolButton button_{nullptr};
};

TEST_P(ToolButtonTest, PlacesTheImage) {
    // Centred: (40 - 16) div 2 + 1 across, (40 - 16) div 2 down.
    Expect(0, 13, 12, kImageA, "normal");
    Expect(cdsDisabled, 13, 12, kImageA, "disabled only: normal");
    Expect(cdsHot, 13, 12, kHot, "hot");
    Expect(cdsSelected, 14, 13, kHot, "pressed");
    Expect(cdsChecked | cdsHot, 14, 13, kHot, "checked");
    Expect(cdsHot | cdsDisabled, 13, 12, kHot, "hot and disabled");
    // A drop-down button leaves room for its arrow.
    button_.style = 2;
    Expect(0, 5, 12, kImageA, "drop-down");
    button_.style = 0;
    // Captions under the image lift it by half the text height and 3.
    bar_.showCaptions = true;
    auto probe = Filled(40, 40, kPaper);
    const int textHeight = probe->Canvas()->TextHeight(L"A");
    Expect(0, 13, (40 - 16 - (textHeight + 3)) / 2, kImageA, "captions");
    // List style: the image at the left, centred in height, captions or not.
    bar_.list = true;
    Expect(0, 5, 12, kImageA, "list");
    Expect(cdsSelected, 6, 13, kHot, "list pressed");
}

TEST_P(ToolButtonTest, HotListOnlyWhenItHoldsTheImage) {
    button_.imageIndex = 1;
    Expect(cdsHot, 13, 12, kImageB, "index beyond the hot list");
    bar_.hotImages = nullptr;
    button_.imageIndex = 0;
    Expect(cdsHot, 13, 12, kImageA, "no hot list");
    // Nothing for an index outside the list or a bar without images.
    button_.imageIndex = 5;
    auto bmp = Filled(40, 40, kPaper);
    DrawToolButtonImage(&bar_, &button_, 0, 0, 0, bmp.get());
    button_.imageIndex = 0;
    bar_.images = nullptr;
    DrawToolButtonImage(&bar_, &button_, 0, 0, 0, bmp.get());
    EXPECT_TRUE(Covered(bmp.get(), kPaper).empty());
}

INSTANTIATE_TEST_SUITE_P(Lists, ToolButtonTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Alpha" : "Plain"; });

TEST(ToolButtonStateTest, Sets) {
    EXPECT_EQ(ToolButtonState(0), 0);
    EXPECT_EQ(ToolButtonState(cdsDisabled), 0);
    EXPECT_EQ(ToolButtonState(cdsHot), 1);
    EXPECT_EQ(ToolButtonState(cdsFocused | cdsDisabled), 1);
    EXPECT_EQ(ToolButtonState(cdsSelected), 2);
    EXPECT_EQ(ToolButtonState(cdsChecked | cdsDisabled), 2);
}

}  // namespace
