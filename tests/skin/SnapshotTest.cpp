// Window snapshots and the animations' step arithmetic, without showing a
// window: the step sequences, the frame measurements, painting a form and a
// dialog into bitmaps, the output window, and what the hide timer hands to
// the layered-window entry points.
#include <windows.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "imaging/AnimationSteps.h"
#include "imaging/WindowAnimation.h"
#include "imaging/sMessages.h"
#include "skin/dialogs/DialogSkinning.h"
#include "skin/forms/FrameGeometry.h"
#include "skin/forms/HideAnimation.h"
#include "skin/forms/WindowSnapshots.h"
#include "skin/painting/LayeredImages.h"
#include "tests/skin/ManagerFixture.h"
#include "tests/skin/SnapshotSupport.h"
#include "tests/support/Pump.h"
#include "toolkit/graphics/GdiScopes.h"

using namespace snaptest;

namespace {

// ---------------------------------------------------------------------------
// The step arithmetic.
// ---------------------------------------------------------------------------

std::vector<int> HideAlphas(int time, TacAnimType type) {
    TacHideSteps steps;
    const int n = AnimStepCount(time);
    // Start alpha 255, n steps, a 64 by 32 image; the loop runs n + 1 frames, so 120 ms (ten
    // steps) yields eleven alphas, the last two both 0.
    steps.Init(255, n, type, 64, 32);
    std::vector<int> alphas;
    // Each frame is DoNext (work out the frame), BlendAlpha (read its alpha), then GoToNext
    // (advance); the tests below read sequences in this same order.
    for (int i = 0; i <= n; ++i) {
        steps.DoNext();
        alphas.push_back(steps.BlendAlpha());
        steps.GoToNext();
    }
    return alphas;
}

TEST(AnimationSteps, StepCountIsTimeDivTwelve) {
    struct Row {
        int time, steps;
    } const rows[] = {{0, 0}, {11, 0}, {12, 1}, {120, 10}, {131, 10}, {-5, 0}};
    // The count is the time divided by 12 with truncation: 131 gives 10, anything under 12 gives
    // 0, and a negative time gives 0 rather than a negative count.
    for (const Row& row : rows) EXPECT_EQ(AnimStepCount(row.time), row.steps) << row.time;
}

TEST(AnimationSteps, RoundingIsHalfToEven) {
    struct Row {
        double value;
        int rounded;
    } const rows[] = {{229.5, 230}, {178.5, 178}, {127.5, 128}, {76.5, 76}, {25.5, 26}, {0.5, 0}, {1.5, 2}};
    // The halves are multiples of 25.5, the alpha step of a ten-step fade from 255; 178.5 goes
    // down to 178 and 229.5 up to 230, which is why the frame sequences below alternate between
    // rounding up and down.
    for (const Row& row : rows) EXPECT_EQ(RoundHalfEven(row.value), row.rounded) << row.value;
}

TEST(AnimationSteps, FadingHideOf120MsGivesElevenFallingFrames) {
    // Each value is 255 − 25.5 × (frame + 1) rounded half to even: 229.5 → 230, 178.5 → 178, 127.5
    // → 128, 25.5 → 26. The eleventh frame stays at 0.
    const std::vector<int> expected{230, 204, 178, 153, 128, 102, 76, 51, 26, 0, 0};
    EXPECT_EQ(HideAlphas(120, atFading), expected);
    // Aero shrinks the image as well, but its alpha sequence is the same as the plain fade.
    EXPECT_EQ(HideAlphas(120, atAero), expected);
}

TEST(AnimationSteps, FadingCopiesTheImageOnTheFirstFrameOnly) {
    TacHideSteps hide;
    hide.Init(255, 10, atFading, 64, 32);
    // Under fading the picture does not change between frames, so only the first frame copies it
    // and the later ones only change the alpha.
    EXPECT_EQ(hide.DoNext(), faCopy);
    EXPECT_EQ(hide.DoNext(), faNone);
    TacShowSteps show;
    show.Init(255, TacShowSteps::FormIncrement(255, 10), 10, atFading, 64, 32);
    EXPECT_EQ(show.DoNext(), faCopy);
    EXPECT_EQ(show.DoNext(), faNone);
}

TEST(AnimationSteps, AeroHideShrinksToThreeQuartersAroundTheCentre) {
    TacHideSteps steps;
    steps.Init(255, 10, atAero, 64, 32);
    std::vector<RECT> rects;
    for (int i = 0; i <= 10; ++i) {
        // Every Aero frame stretches, because the frame rectangle changes at each step.
        EXPECT_EQ(steps.DoNext(), faStretch);
        rects.push_back(steps.FrameRect());
        steps.GoToNext();
    }
    EXPECT_EQ(rects.front().left, 0);
    EXPECT_EQ(rects.front().right, 64);
    const RECT last = rects.back();
    // Three quarters of 64 by 32 is 48 by 24, centred: left (64 − 48) / 2 = 8, right 56, top (32 −
    // 24) / 2 = 4, bottom 28.
    EXPECT_EQ(last.left, 8);
    EXPECT_EQ(last.top, 4);
    EXPECT_EQ(last.right, 56);
    EXPECT_EQ(last.bottom, 28);
}

TEST(AnimationSteps, FormShowRisesByAStepOfTheAlphaAndReachesItAtTheTenthFrame) {
    TacShowSteps steps;
    steps.Init(255, TacShowSteps::FormIncrement(255, 10), 10, atFading, 64, 32);
    // FormIncrement(255, 10) is 255 / 10 = 25.5 per frame.
    EXPECT_DOUBLE_EQ(steps.p, 25.5);
    std::vector<int> alphas;
    for (int i = 0; i <= 10; ++i) {
        steps.DoNext();
        alphas.push_back(steps.BlendAlpha());
    }
    // 25.5 × k rounded half to even, so frame ten reaches 255 and the eleventh stays there.
    const std::vector<int> expected{26, 51, 76, 102, 128, 153, 178, 204, 230, 255, 255};
    EXPECT_EQ(alphas, expected);
}

TEST(AnimationSteps, DialogShowRisesByAnEleventhAndReachesTheAlphaAtTheEleventhFrame) {
    TacShowSteps steps;
    steps.Init(255, TacShowSteps::DialogIncrement(255, 10), 10, atFading, 64, 32);
    // DialogIncrement divides by steps + 1, so 255 / 11 ≈ 23.18 per frame.
    EXPECT_DOUBLE_EQ(steps.p, 255.0 / 11);
    std::vector<int> alphas;
    for (int i = 0; i <= 10; ++i) {
        steps.DoNext();
        alphas.push_back(steps.BlendAlpha());
    }
    for (int i = 0; i < 10; ++i) EXPECT_EQ(alphas[i], RoundHalfEven(255.0 / 11 * (i + 1))) << i;
    // After ten frames the alpha is only about 231.8, which rounds to 232. The full 255 arrives
    // one frame later than in the form's sequence.
    EXPECT_LT(alphas[9], 255);
    EXPECT_EQ(alphas[10], 255);
}

TEST(AnimationSteps, ShowStopsAtTheFinalAlpha) {
    TacShowSteps steps;
    steps.Init(200, TacShowSteps::SkinChangeIncrement(200, 3), 3, atFading, 10, 10);
    int last = 0;
    for (int i = 0; i <= 3; ++i) {
        steps.DoNext();
        last = steps.BlendAlpha();
        // The increment must not overshoot; each frame's alpha is held at or below the final 200.
        EXPECT_LE(last, 200);
    }
    EXPECT_EQ(last, 200);
}

TEST(AnimationSteps, AeroShowStartsAtThreeQuartersCentredAndEndsWhole) {
    TacShowSteps steps;
    steps.Init(255, TacShowSteps::FormIncrement(255, 10), 10, atAero, 64, 32);
    std::vector<RECT> rects;
    for (int i = 0; i <= 10; ++i) {
        EXPECT_EQ(steps.DoNext(), faStretch);
        rects.push_back(steps.FrameRect());
        steps.GoToNext();
    }
    const RECT first = rects.front(), last = rects.back();
    // The show runs the Aero hide in reverse: it starts at the centred 48 by 24 rectangle (8,
    // 4)–(56, 28) and ends at the whole 64 by 32.
    EXPECT_EQ(first.left, 8);
    EXPECT_EQ(first.top, 4);
    EXPECT_EQ(first.right, 56);
    EXPECT_EQ(first.bottom, 28);
    EXPECT_EQ(last.left, 0);
    EXPECT_EQ(last.top, 0);
    EXPECT_EQ(last.right, 64);
    EXPECT_EQ(last.bottom, 32);
}

TEST(AnimationSteps, FallbackSkinChangeWeightsFallBy255DivN) {
    struct Row {
        int steps;
        std::vector<int> weights;
    } const rows[] = {
        {10, {255, 230, 205, 180, 155, 130, 105, 80, 55, 30, 5, 0}},
        {4, {255, 192, 129, 66, 3, 0}},
        {1, {255, 0, 0}},
    };
    for (const Row& row : rows) {
        // The weight starts at 255 and falls by the integer 255 / steps, and it does not go below
        // 0.
        TacBlendWeights weights(row.steps);
        std::vector<int> seen;
        for (size_t i = 0; i < row.weights.size(); ++i) {
            seen.push_back(weights.Weight());
            weights.Next();
        }
        // Worked cases: ten steps fall by 25 (255 … 5, then 0); four steps fall by 63 (255, 192,
        // 129, 66, 3, then 0); one step falls by 255 straight to 0.
        EXPECT_EQ(seen, row.weights) << row.steps;
    }
}

TEST(AnimationSteps, FrameActionsCopyOrClearAndStretch) {
    auto src = FilledBmp(8, 4, 0xFF102030);
    auto dst = FilledBmp(8, 4, 0x11111111);
    // faNone leaves the destination untouched.
    PaintAnimFrame(faNone, RECT{}, src.get(), dst.get(), true);
    EXPECT_EQ(PixelAt(dst.get(), 0, 0), 0x11111111u);
    PaintAnimFrame(faCopy, RECT{}, src.get(), dst.get(), true);
    // faCopy copies the whole source; the far corner (7, 3) is checked so that a partial copy
    // would be caught.
    EXPECT_EQ(PixelAt(dst.get(), 7, 3), 0xFF102030u);
    auto big = FilledBmp(16, 8, 0x11111111);
    // faStretch clears the destination and stretches the 8 by 4 source into the 8 by 4 rectangle
    // (4, 2)–(12, 6).
    PaintAnimFrame(faStretch, RECT{4, 2, 12, 6}, src.get(), big.get(), true);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) {
            const bool inside = x >= 4 && x < 12 && y >= 2 && y < 6;
            // Outside the rectangle the clear leaves 0, including the alpha byte; inside is the
            // source pixel.
            EXPECT_EQ(PixelAt(big.get(), x, y), inside ? 0xFF102030u : 0u) << x << "," << y;
        }
}

// ---------------------------------------------------------------------------
// The frame measurements.
// ---------------------------------------------------------------------------

struct WindowDeleter {
    // Lets OwnedWindow destroy the raw window handle when it goes out of scope.
    void operator()(HWND wnd) const { DestroyWindow(wnd); }
};
using OwnedWindow = std::unique_ptr<std::remove_pointer_t<HWND>, WindowDeleter>;

// A hidden top-level window of the given style.
OwnedWindow PlainWindow(DWORD style, int width = 100, int height = 100) {
    // No WS_VISIBLE and no parent, so the window is top-level and never shown; only its style
    // matters to the frame measurements.
    return OwnedWindow(CreateWindowExW(0, L"STATIC", L"", style, 0, 0, width, height, nullptr, nullptr,
                                       GetModuleHandleW(nullptr), nullptr));
}

// The border window reads the extended title and border sizes through data to manager, so the
// fixture wires that chain up and gives it the values 31 and 9.
class FrameGeometryTest : public ::testing::Test {
protected:
    TsSkinManager manager;
    TsCommonData data{nullptr, false};
    TestBorderForm border;

    void SetUp() override {
        data.FSkinManager = &manager;
        border.SkinData = &data;
        manager.SkinData->ExTitleHeight = 31;
        manager.SkinData->ExBorderWidth = 9;
    }
};

TEST_F(FrameGeometryTest, SysBorderWidthByStyleAndSkin) {
    const int frame = GetSystemMetrics(SM_CXFRAME), dlgFrame = GetSystemMetrics(SM_CXDLGFRAME);
    struct Row {
        DWORD style;
        bool withBorder;
        int skinWidth;
        bool checkSkin;
        int expected;
    } const rows[] = {
        {WS_POPUP | WS_THICKFRAME, false, 9, true, frame},
        {WS_POPUP | WS_BORDER, false, 9, true, dlgFrame},
        {WS_POPUP | WS_CAPTION, false, 9, true, dlgFrame},
        {WS_POPUP | WS_THICKFRAME | WS_BORDER, false, 9, true, frame},
        {WS_POPUP, false, 9, true, 0},
        {WS_POPUP | WS_THICKFRAME, true, 9, true, 9},
        {WS_POPUP | WS_THICKFRAME, true, 9, false, frame},
        {WS_POPUP | WS_BORDER, true, 0, true, dlgFrame},
        {WS_POPUP, true, 0, true, 0},
    };
    for (const Row& row : rows) {
        manager.SkinData->ExBorderWidth = static_cast<int16_t>(row.skinWidth);
        OwnedWindow wnd = PlainWindow(row.style);
        // The style is printed in hex so that a failing row can be identified.
        EXPECT_EQ(SysBorderWidth(wnd.get(), row.withBorder ? &border : nullptr, row.checkSkin), row.expected)
            << std::hex << row.style << std::dec << " border " << row.withBorder << " skin " << row.skinWidth;
    }
}

TEST_F(FrameGeometryTest, SysCaptionHeightByBorderStyle) {
    // Tool-window styles use the small caption height, unless the form is minimised. bsNone still
    // reports the full caption height.
    const int caption = GetSystemMetrics(SM_CYCAPTION), small = GetSystemMetrics(SM_CYSMCAPTION);
    struct Row {
        TFormBorderStyle style;
        TWindowState state;
        int expected;
    } const rows[] = {
        {bsNone, wsNormal, caption},          {bsSingle, wsNormal, caption},         {bsSizeable, wsNormal, caption},
        {bsDialog, wsNormal, caption},        {bsToolWindow, wsNormal, small},       {bsSizeToolWin, wsNormal, small},
        {bsToolWindow, wsMinimized, caption}, {bsSizeToolWin, wsMinimized, caption},
    };
    for (const Row& row : rows) {
        // A fresh form for each row, so the state set in one row does not carry over to the next.
        TOwnedComponent<TForm> form(TCustomForm::New<TForm>(nullptr));
        form->SetBorderStyle(row.style);
        form->SetWindowState(row.state);
        EXPECT_EQ(SysCaptionHeight(form.get()), row.expected) << row.style << " " << row.state;
    }
}

TEST_F(FrameGeometryTest, ExtendedTitleAndBorderComeFromTheBorderWindowsSkin) {
    // Without a border window both sizes are 0.
    EXPECT_EQ(ExTitleHeightOf(nullptr), 0);
    EXPECT_EQ(ExBorderWidthOf(nullptr), 0);
    EXPECT_EQ(ExTitleHeightOf(&border), 31);
    EXPECT_EQ(ExBorderWidthOf(&border), 9);
    TsSkinManager other;
    other.SkinData->ExTitleHeight = 40;
    data.FSkinManager = &other;
    // The value is read through the border window's data at each call, so switching the manager
    // changes the result at once.
    EXPECT_EQ(ExTitleHeightOf(&border), 40);
}

TEST_F(FrameGeometryTest, ExTitleDeltaIsTheSkinsCaptionLessTheStandardOneAndBorder) {
    // No border window gives no delta.
    EXPECT_EQ(ExTitleDelta(nullptr), 0);

    TOwnedComponent<TForm> form(TCustomForm::New<TForm>(nullptr));
    form->SetBorderStyle(bsSizeable);
    form->Handle();
    TestProvider provider(form.get());
    provider.captionWithSkin = 40;
    provider.captionPlain = 22;
    border.sp = &provider;
    EXPECT_EQ(border.OwnerHandle(), form->Handle());
    // Skinned caption less plain caption less the sizeable frame: 40 − 22 − SM_CXFRAME.
    EXPECT_EQ(ExTitleDelta(&border), 40 - 22 - GetSystemMetrics(SM_CXFRAME));

    OwnedWindow dialog = PlainWindow(WS_POPUP | WS_BORDER);
    TestDialogWnd dlg;
    dlg.CtrlHandle = dialog.get();
    dlg.caption = 25;
    // With sp cleared, OwnerHandle comes from the dialog hook.
    border.sp = nullptr;
    border.DialogOwner = &dlg;
    EXPECT_EQ(border.OwnerHandle(), dialog.get());
    // The dialog hook gives 25 whether or not the skin is asked for, so the captions cancel and
    // only −SM_CXDLGFRAME of the WS_BORDER popup remains.
    EXPECT_EQ(ExTitleDelta(&border), -GetSystemMetrics(SM_CXDLGFRAME));
}

// ---------------------------------------------------------------------------
// Painting windows into bitmaps.
// ---------------------------------------------------------------------------

void FillDc(HDC dc, const RECT& r, COLORREF color) {
    // The brush is released when the scope ends; FillRect does not keep it.
    UniqueBrush brush(CreateSolidBrush(color));
    FillRect(dc, &r, brush.get());
}

// A window control that fills itself with its colour.
class ColorBox : public TCustomControl {
public:
    using TCustomControl::TCustomControl;

protected:
    // This painted colour is what lets the tree picture be compared pixel by pixel with PaintTo.
    void Paint() override { FillDc(Canvas()->Handle(), RECT{0, 0, Width(), Height()}, Color()); }
};

// A skinned window control: it answers scmIsSkinned and paints its print
// colour when printed, noting the print contexts it is told.
class SkinnedBox : public ColorBox {
public:
    using ColorBox::ColorBox;
    // Differs from the control's colour, so a pixel shows whether the picture came from WM_PRINT
    // or from Paint.
    COLORREF printColor = RGB(1, 2, 3);
    std::vector<std::string> log;

    // The log records "dc" when a print context is handed over, "0" when it is cleared, and
    // "print" for the WM_PRINT itself; the tests check the order of these three.
    void Dispatch(TMessage& msg) override {
        if (msg.Msg == SM_SKINCMD && HIWORD(msg.WParam) == scmIsSkinned) {
            msg.Result = 1;
            return;
        }
        if (msg.Msg == SM_SKINCMD && HIWORD(msg.WParam) == scmSetPrintDC) {
            log.push_back(msg.LParam ? "dc" : "0");
            return;
        }
        if (msg.Msg == WM_PRINT) {
            log.push_back("print");
            FillDc(reinterpret_cast<HDC>(msg.WParam), RECT{0, 0, Width(), Height()}, printColor);
            return;
        }
        ColorBox::Dispatch(msg);
    }
};

// A graphic control that fills itself with its colour.
class Dot : public TGraphicControl {
public:
    using TGraphicControl::TGraphicControl;

protected:
    // A graphic control has no window of its own; it paints on its parent's canvas.
    void Paint() override { FillDc(Canvas()->Handle(), RECT{0, 0, Width(), Height()}, Color()); }
};

// A graphic control that notes how it is printed.
class PrintedDot : public Dot {
public:
    using Dot::Dot;
    std::vector<std::string> log;
    // Like SkinnedBox, but a windowless control; it does not answer scmIsSkinned and logs only the
    // print context and the print.
    void Dispatch(TMessage& msg) override {
        if (msg.Msg == SM_SKINCMD && HIWORD(msg.WParam) == scmSetPrintDC) {
            log.push_back(msg.LParam ? "dc" : "0");
            return;
        }
        if (msg.Msg == WM_PRINT) {
            log.push_back("print");
            FillDc(reinterpret_cast<HDC>(msg.WParam), RECT{0, 0, Width(), Height()}, RGB(4, 5, 6));
            return;
        }
        Dot::Dispatch(msg);
    }
};

// The toolkit's tab sheet, as the snapshot knows it: by its class name.
class TTabSheet : public ColorBox {
public:
    using ColorBox::ColorBox;
};

// Drops the alpha byte, because GDI fills leave it unspecified.
uint32_t Rgb(TBitmap* bmp, int x, int y) { return PixelAt(bmp, x, y) & 0x00FFFFFFu; }
// Rearranges a COLORREF (0x00BBGGRR) into the DIB pixel order 0x00RRGGBB; for example RGB(250, 0,
// 0) becomes 0xFA0000.
uint32_t Quad(COLORREF c) { return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); }

template <class T>
T* Child(TWinControl* parent, int x, int y, int w, int h, COLORREF color) {
    // The parent component frees the child, so the tests do not delete what this returns.
    auto* child = new T(parent);  // the parent owns it
    child->SetParent(parent);
    child->SetBounds(x, y, w, h);
    child->SetColor(color);
    return child;
}

class PaintTreeTest : public ::testing::Test {
protected:
    // The form is 120 by 90 and grey 200, and its handle is made before the tests add children.
    TOwnedComponent<TForm> form{TCustomForm::New<TForm>(nullptr)};

    void SetUp() override {
        form->SetBorderStyle(bsNone);
        form->SetBounds(0, 0, 120, 90);
        form->SetColor(RGB(200, 200, 200));
        form->Handle();
    }
};

TEST_F(PaintTreeTest, PlainTreeMatchesTheToolkitsPicture) {
    Child<ColorBox>(form.get(), 5, 5, 30, 20, RGB(250, 0, 0));
    auto* panel = Child<ColorBox>(form.get(), 40, 10, 60, 50, RGB(0, 0, 250));
    Child<ColorBox>(panel, 10, 10, 20, 20, RGB(0, 250, 0));
    Child<Dot>(panel, 35, 5, 10, 10, RGB(250, 250, 0));
    Child<Dot>(form.get(), 5, 60, 15, 15, RGB(0, 250, 250));
    auto* hidden = Child<ColorBox>(form.get(), 100, 70, 10, 10, RGB(9, 9, 9));
    hidden->SetVisible(false);

    auto tree = FilledBmp(120, 90, 0);
    // The tree picture and the toolkit's PaintTo picture start from the same zeroed bitmap, so any
    // pixel one of them misses shows up as a difference.
    PaintControlTree(tree.get(), form.get(), 0, 0, nullptr);
    auto toolkit = FilledBmp(120, 90, 0);
    form->PaintTo(toolkit->Canvas()->Handle(), 0, 0);
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 120; ++x) ASSERT_EQ(Rgb(tree.get(), x, y), Rgb(toolkit.get(), x, y)) << x << "," << y;
    // The panel's child at panel offset (10, 10) covers 50..69 by 20..39, so (55, 25) is green.
    EXPECT_EQ(Rgb(tree.get(), 55, 25), Quad(RGB(0, 250, 0)));
    // The panel's dot at (35, 5) lands at 75..84 by 15..24.
    EXPECT_EQ(Rgb(tree.get(), 77, 17), Quad(RGB(250, 250, 0)));
    // The hidden box would cover (105, 75); the form's background there shows that it was skipped.
    EXPECT_EQ(Rgb(tree.get(), 105, 75), Quad(RGB(200, 200, 200)));
}

TEST_F(PaintTreeTest, SkinnedChildIsPrintedWithThePrintContextSet) {
    auto* skinned = Child<SkinnedBox>(form.get(), 10, 20, 30, 20, RGB(250, 0, 0));
    skinned->printColor = RGB(10, 20, 30);
    auto* inside = Child<ColorBox>(skinned, 5, 5, 8, 8, RGB(0, 250, 0));
    (void)inside;
    auto bmp = FilledBmp(120, 90, 0);
    PaintControlTree(bmp.get(), form.get(), 0, 0, nullptr);
    // The skinned box fills 10..39 by 20..39 with its print colour and not its own red, so it was
    // painted through WM_PRINT.
    EXPECT_EQ(Rgb(bmp.get(), 11, 21), Quad(RGB(10, 20, 30)));
    EXPECT_EQ(Rgb(bmp.get(), 39, 39), Quad(RGB(10, 20, 30)));
    // Its window child at (5, 5) lands at 15..22 by 25..32 and is painted over the printed
    // picture.
    EXPECT_EQ(Rgb(bmp.get(), 16, 26), Quad(RGB(0, 250, 0)));
    EXPECT_EQ(Rgb(bmp.get(), 40, 40), Quad(RGB(200, 200, 200)));
    // The print context is set before WM_PRINT and cleared after it.
    const std::vector<std::string> expected{"dc", "print", "0"};
    EXPECT_EQ(skinned->log, expected);
}

TEST_F(PaintTreeTest, GraphicControlIsPrintedWithThePrintContextSet) {
    auto* dot = Child<PrintedDot>(form.get(), 10, 10, 8, 8, RGB(250, 0, 0));
    auto bmp = FilledBmp(20, 20, 0);
    // Painting the dot as the root puts it at (0, 0) of the bitmap.
    PaintControlTree(bmp.get(), dot, 0, 0, nullptr);
    const std::vector<std::string> expected{"dc", "print", "0"};
    EXPECT_EQ(dot->log, expected);
    EXPECT_EQ(Rgb(bmp.get(), 7, 7), Quad(RGB(4, 5, 6)));
    // The 8 by 8 print covers only 0..7, so (8, 8) keeps its 0.
    EXPECT_EQ(Rgb(bmp.get(), 8, 8), 0u);
}

TEST_F(PaintTreeTest, TabSheetContentMovesByItsBorderWidth) {
    auto* sheet = Child<TTabSheet>(form.get(), 10, 10, 60, 40, RGB(0, 0, 250));
    sheet->SetBorderWidth(4);
    Child<ColorBox>(sheet, 0, 0, 10, 10, RGB(250, 0, 0));
    auto bmp = FilledBmp(120, 90, 0);
    PaintControlTree(bmp.get(), form.get(), 0, 0, nullptr);
    // The sheet sits at (10, 10) and its border is 4, so the child at (0, 0) lands at (14, 14) and
    // covers up to (23, 23).
    EXPECT_EQ(Rgb(bmp.get(), 14, 14), Quad(RGB(250, 0, 0)));
    EXPECT_EQ(Rgb(bmp.get(), 23, 23), Quad(RGB(250, 0, 0)));
    // (24, 24) is just past the child, so the sheet's own blue shows there.
    EXPECT_EQ(Rgb(bmp.get(), 24, 24), Quad(RGB(0, 0, 250)));
}

// A skinned MDI frame: printed, it paints only a band along its top.
class SkinnedFrame : public TForm {
public:
    using TForm::TForm;
    // Answers every SM_SKINCMD: 1 for scmIsSkinned and 0 for any other command.
    void Dispatch(TMessage& msg) override {
        if (msg.Msg == SM_SKINCMD) {
            msg.Result = HIWORD(msg.WParam) == scmIsSkinned ? 1 : 0;
            return;
        }
        if (msg.Msg == WM_PRINT) {
            // Only the top six rows are printed, so anything below row 6 that is not 0 came from
            // elsewhere.
            FillDc(reinterpret_cast<HDC>(msg.WParam), RECT{0, 0, Width(), 6}, RGB(90, 90, 90));
            return;
        }
        TForm::Dispatch(msg);
    }
};

TEST(PaintTreeMdiTest, MdiChildrenArePaintedAtTheirPlacesBeforeTheFrame) {
    TOwnedComponent<TForm> frame(TCustomForm::New<SkinnedFrame>(nullptr));
    frame->SetBorderStyle(bsNone);
    frame->SetFormStyle(fsMDIForm);
    frame->SetBounds(0, 0, 300, 200);
    frame->Handle();
    struct Row {
        int left, top;
        COLORREF color;
    } const rows[] = {{10, 20, RGB(250, 0, 0)}, {150, 90, RGB(0, 250, 0)}};
    std::vector<TOwnedComponent<TForm>> children;
    for (const Row& row : rows) {
        children.emplace_back(TCustomForm::New<TForm>(nullptr));
        TForm* child = children.back().get();
        child->SetBorderStyle(bsNone);
        child->SetFormStyle(fsMDIChild);
        child->SetBounds(row.left, row.top, 120, 90);
        child->SetColor(row.color);
        child->Handle();
    }
    ASSERT_EQ(frame->MDIChildCount(), 2);
    auto bmp = FilledBmp(300, 200, 0);
    PaintControlTree(bmp.get(), frame.get(), 0, 0, nullptr);
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        // The child's client area comes out at the child's place (MDI
        // children keep a caption and frame: the client is smaller).
        RECT client{};
        GetClientRect(children[i]->Handle(), &client);
        ASSERT_GT(client.right, 10);
        ASSERT_GT(client.bottom, 10);
        // The child's client colour starts at the child's own left and top, not further in by its
        // caption and frame.
        EXPECT_EQ(Rgb(bmp.get(), row.left, row.top), Quad(row.color)) << i;
        // The opposite corner of the client area is checked too, using GetClientRect's size.
        EXPECT_EQ(Rgb(bmp.get(), row.left + client.right - 1, row.top + client.bottom - 1), Quad(row.color)) << i;
        // Just left of the child nothing is painted; the frame's print covers only rows 0..5.
        EXPECT_EQ(Rgb(bmp.get(), row.left - 1, row.top + 8), 0u) << i;
    }
    // The frame's band is still there at (200, 3), and (200, 8) below it is untouched.
    EXPECT_EQ(Rgb(bmp.get(), 200, 3), Quad(RGB(90, 90, 90)));
    EXPECT_EQ(Rgb(bmp.get(), 200, 8), 0u);
    // The MDI children are freed here, while the frame still exists.
    children.clear();
}

TEST_F(PaintTreeTest, InvisibleControlGetsItsParentsBackgroundAtTheGivenPlace) {
    auto* box = Child<ColorBox>(form.get(), 10, 10, 20, 10, RGB(250, 0, 0));
    box->SetVisible(false);
    auto bmp = FilledBmp(60, 40, 0x00123456);
    // The box is painted with its top-left at (30, 5) of the bitmap and not at its own (10, 10).
    PaintControlTree(bmp.get(), box, 30, 5, nullptr);
    EXPECT_EQ(Rgb(bmp.get(), 30, 5), Quad(RGB(200, 200, 200)));
    // A 20 by 10 box covers 30..49 by 5..14 and shows the form's grey there, even though the box
    // is invisible.
    EXPECT_EQ(Rgb(bmp.get(), 49, 14), Quad(RGB(200, 200, 200)));
    // Just outside, on each side, the prefilled 0x123456 is left as it was.
    EXPECT_EQ(Rgb(bmp.get(), 50, 14), 0x123456u);
    EXPECT_EQ(Rgb(bmp.get(), 29, 5), 0x123456u);
    EXPECT_EQ(Rgb(bmp.get(), 30, 15), 0x123456u);
}

TEST_F(PaintTreeTest, ProviderWithBorderWindowMakesTheClientAreaOpaqueAtItsOffsets) {
    Child<ColorBox>(form.get(), 0, 0, 10, 10, RGB(250, 0, 0));
    TestProvider provider(form.get());
    provider.offsetX = 6;
    provider.offsetY = 14;
    provider.BorderForm = std::make_unique<TestBorderForm>();
    auto bmp = FilledBmp(140, 100, 0);
    HDC dc = bmp->Canvas()->Handle();
    // The viewport origin moves the drawing to the provider's offsets (6, 14); it is reset
    // afterwards so that the later checks are not affected by it.
    SetViewportOrgEx(dc, 6, 14, nullptr);
    PaintControlTree(bmp.get(), form.get(), 0, 0, &provider);
    SetViewportOrgEx(dc, 0, 0, nullptr);
    // Full alpha plus the child's red at (6, 14): the client area is made opaque at the offsets.
    EXPECT_EQ(PixelAt(bmp.get(), 6, 14), 0xFF000000u | Quad(RGB(250, 0, 0)));
    // The 120 by 90 client at (6, 14) would end at (125, 103); the bitmap is 100 high, so (125,
    // 99) is its last opaque pixel.
    EXPECT_EQ(PixelAt(bmp.get(), 125, 99), 0xFF000000u | Quad(RGB(200, 200, 200)));
    // One pixel left of, above or right of the client area keeps alpha 0.
    EXPECT_EQ(PixelAt(bmp.get(), 5, 14) >> 24, 0u);
    EXPECT_EQ(PixelAt(bmp.get(), 6, 13) >> 24, 0u);
    EXPECT_EQ(PixelAt(bmp.get(), 126, 50) >> 24, 0u);
}

// A form its provider prints skinned: the frame from (0, 0), the client
// area a colour of its own at the provider's frame offsets.
class PrintedForm : public TForm {
public:
    using TForm::TForm;
    // The client area's offset inside the printed picture; the test sets it equal to the
    // provider's OffsetX and OffsetY.
    POINT client{};
    void Dispatch(TMessage& msg) override {
        if (msg.Msg == SM_SKINCMD) {
            msg.Result = HIWORD(msg.WParam) == scmIsSkinned ? 1 : 0;
            return;
        }
        if (msg.Msg == WM_PRINT) {
            const HDC dc = reinterpret_cast<HDC>(msg.WParam);
            // Grey covers everything up to the client's far corner, and the client rectangle is
            // then filled with the form's colour, which leaves a grey frame above and to the left.
            FillDc(dc, RECT{0, 0, client.x + ClientWidth(), client.y + ClientHeight()}, RGB(90, 90, 90));
            FillDc(dc, RECT{client.x, client.y, client.x + ClientWidth(), client.y + ClientHeight()}, Color());
            return;
        }
        TForm::Dispatch(msg);
    }
};

TEST(PaintTreeProviderTest, ChildrenOfAFormPrintedByItsProviderLieAtTheFrameOffsets) {
    TOwnedComponent<PrintedForm> form(TCustomForm::New<PrintedForm>(nullptr));
    form->SetBorderStyle(bsNone);
    form->SetBounds(0, 0, 120, 90);
    form->SetColor(RGB(200, 200, 200));
    form->Handle();
    Child<ColorBox>(form.get(), 0, 0, 10, 10, RGB(250, 0, 0));
    TestProvider provider(form.get());
    // The provider and the form's own print agree on the offset (6, 14).
    provider.offsetX = form->client.x = 6;
    provider.offsetY = form->client.y = 14;
    for (const bool border : {false, true}) {
        SCOPED_TRACE(border ? "with a border window" : "without");
        // The border window is added only for the second pass, and it stays set for that pass.
        if (border) provider.BorderForm = std::make_unique<TestBorderForm>();
        auto bmp = FilledBmp(140, 110, 0);
        PaintControlTree(bmp.get(), form.get(), 0, 0, &provider);
        EXPECT_EQ(Rgb(bmp.get(), 6, 14), Quad(RGB(250, 0, 0)));
        // The 10 by 10 child at (0, 0) lands at 6..15 by 14..23.
        EXPECT_EQ(Rgb(bmp.get(), 15, 23), Quad(RGB(250, 0, 0)));
        EXPECT_EQ(Rgb(bmp.get(), 16, 24), Quad(RGB(200, 200, 200)));
        // The child is painted over the client area only; the frame grey at (3, 3) is kept in both
        // passes.
        EXPECT_EQ(Rgb(bmp.get(), 3, 3), Quad(RGB(90, 90, 90))) << "the frame is not painted over";
    }
}

// ---------------------------------------------------------------------------
// Printing child windows and dialogs.
// ---------------------------------------------------------------------------

// Windows of a test class that fill their client area with the colour in
// their first extra slot when printed, and note in the log of the second
// slot the print contexts they are told and the prints.
struct PrintLog {
    // One entry per notice, paired with the window that received it, so that tests can split the
    // log by window.
    std::vector<std::pair<HWND, std::string>> entries;
};

LRESULT CALLBACK PrintWndProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Extra slot 1 holds the log pointer and slot 0 the fill colour; both are set only after
    // creation, so messages that arrive earlier see a null log.
    auto* log = reinterpret_cast<PrintLog*>(GetWindowLongPtrW(wnd, sizeof(LONG_PTR)));
    if (SM_SKINCMD != 0 && msg == SM_SKINCMD && HIWORD(wParam) == scmSetPrintDC) {
        if (log) log->entries.emplace_back(wnd, lParam ? "dc" : "0");
        return 0;
    }
    if (msg == WM_PRINT) {
        if (log) log->entries.emplace_back(wnd, "print");
        RECT r{};
        GetClientRect(wnd, &r);
        // The client rectangle is filled with the colour from slot 0.
        FillDc(reinterpret_cast<HDC>(wParam), r, static_cast<COLORREF>(GetWindowLongPtrW(wnd, 0)));
        return 0;
    }
    return DefWindowProcW(wnd, msg, wParam, lParam);
}

const wchar_t* PrintClass() {
    // Registered once, on first use; a failed registration makes PrintClass return null, and
    // window creation then fails.
    static const ATOM atom = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = &PrintWndProc;
        // Two pointer-sized slots: the colour and the log.
        wc.cbWndExtra = 2 * sizeof(LONG_PTR);
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"VxSnapshotPrintWnd";
        return RegisterClassW(&wc);
    }();
    return atom ? L"VxSnapshotPrintWnd" : nullptr;
}

HWND PrintWindow(HWND parent, DWORD style, int x, int y, int w, int h, COLORREF color, PrintLog* log) {
    HWND wnd =
        CreateWindowExW(0, PrintClass(), L"", style, x, y, w, h, parent, nullptr, GetModuleHandleW(nullptr), nullptr);
    // The colour is stored in the window itself, so WM_PRINT needs no outside lookup.
    SetWindowLongPtrW(wnd, 0, static_cast<LONG_PTR>(color));
    SetWindowLongPtrW(wnd, sizeof(LONG_PTR), reinterpret_cast<LONG_PTR>(log));
    return wnd;
}

class PrintChildrenTest : public ::testing::Test {
protected:
    PrintLog log;
    // The parent has no log and is black; only its children are printed and logged.
    OwnedWindow parent{PrintWindow(nullptr, WS_POPUP, 0, 0, 100, 100, RGB(0, 0, 0), nullptr)};
    HWND a = nullptr, a1 = nullptr, hidden = nullptr, c = nullptr;

    void SetUp() override {
        a = PrintWindow(parent.get(), WS_CHILD | WS_VISIBLE, 10, 10, 30, 20, RGB(250, 0, 0), &log);
        // a1 is a child of a, at 5, 5 inside it, so nested printing can be checked at a combined
        // offset.
        a1 = PrintWindow(a, WS_CHILD | WS_VISIBLE, 5, 5, 10, 5, RGB(0, 0, 250), &log);
        // Made without WS_VISIBLE, so it should be neither printed nor logged.
        hidden = PrintWindow(parent.get(), WS_CHILD, 50, 50, 20, 20, RGB(0, 250, 0), &log);
        c = PrintWindow(parent.get(), WS_CHILD | WS_VISIBLE, 60, 10, 30, 30, RGB(250, 250, 0), &log);
    }
    std::vector<std::string> EntriesOf(HWND wnd) const {
        std::vector<std::string> seen;
        for (const auto& entry : log.entries)
            if (entry.first == wnd) seen.push_back(entry.second);
        return seen;
    }
};

TEST_F(PrintChildrenTest, EachVisibleChildIsPrintedAtItsOffset) {
    auto bmp = FilledBmp(100, 100, 0);
    TacProvider provider(nullptr);
    // For this plain window PrintHwndControls returns false, while the children are still printed.
    EXPECT_FALSE(provider.PrintHwndControls(parent.get(), bmp->Canvas()->Handle()));
    EXPECT_EQ(Rgb(bmp.get(), 10, 10), Quad(RGB(250, 0, 0)));
    EXPECT_EQ(Rgb(bmp.get(), 39, 29), Quad(RGB(250, 0, 0)));
    // a1 comes out at a's (10, 10) plus its own (5, 5), covering 15..24 by 15..19.
    EXPECT_EQ(Rgb(bmp.get(), 15, 15), Quad(RGB(0, 0, 250)));
    EXPECT_EQ(Rgb(bmp.get(), 24, 19), Quad(RGB(0, 0, 250)));
    EXPECT_EQ(Rgb(bmp.get(), 60, 10), Quad(RGB(250, 250, 0)));
    EXPECT_EQ(Rgb(bmp.get(), 55, 55), 0u);
    EXPECT_EQ(Rgb(bmp.get(), 9, 10), 0u);
    const std::vector<std::string> told{"dc", "print", "0"};
    EXPECT_EQ(EntriesOf(a), told);
    EXPECT_EQ(EntriesOf(a1), told);
    EXPECT_TRUE(EntriesOf(hidden).empty());
}

TEST_F(PrintChildrenTest, DialogChildrenArePaintedAtTheFrameOffsetClippedToTheClientArea) {
    // A child at (90, 90), 30 by 30, runs past the 100 by 100 parent, so clipping to the client
    // area shows at 99.
    PrintWindow(parent.get(), WS_CHILD | WS_VISIBLE, 90, 90, 30, 30, RGB(0, 250, 250), &log);
    TestDialogWnd dlg;
    dlg.CtrlHandle = parent.get();
    dlg.offsetX = 7;
    dlg.offsetY = 9;
    struct Row {
        bool withBorder;
    } const rows[] = {{false}, {true}};
    for (const Row& row : rows) {
        // Each row sets or clears the border window again before painting.
        dlg.BorderForm = row.withBorder ? std::make_unique<TestBorderForm>() : nullptr;
        auto bmp = FilledBmp(130, 130, 0x00010101);
        PaintDialogToBitmap(&dlg, bmp.get(), false);
        // Child a at (10, 10) plus the offset (7, 9) lands at (17, 19).
        EXPECT_EQ(Rgb(bmp.get(), 17, 19), Quad(RGB(250, 0, 0)));
        EXPECT_EQ(Rgb(bmp.get(), 16, 19), 0x010101u);
        // The clipped child ends at client 99, which is 99 + 7 = 106 across and 99 + 9 = 108 down.
        EXPECT_EQ(Rgb(bmp.get(), 106, 108), Quad(RGB(0, 250, 250)));
        EXPECT_EQ(Rgb(bmp.get(), 107, 108), 0x010101u);
        EXPECT_EQ(PixelAt(bmp.get(), 7, 9) >> 24, 255u);
        EXPECT_EQ(PixelAt(bmp.get(), 106, 108) >> 24, 255u);
        // With a border window only the client rectangle 7..106 by 9..108 is made opaque; without
        // one, points outside it come out opaque too.
        EXPECT_EQ(PixelAt(bmp.get(), 6, 9) >> 24, row.withBorder ? 0u : 255u);
        EXPECT_EQ(PixelAt(bmp.get(), 107, 109) >> 24, row.withBorder ? 0u : 255u);
    }
}

TEST_F(PrintChildrenTest, WholeDialogWindowMakesItsClientAreaOpaqueAtTheOffset) {
    TestDialogWnd dlg;
    dlg.CtrlHandle = parent.get();
    dlg.offsetX = 3;
    dlg.offsetY = 4;
    auto bmp = FilledBmp(120, 120, 0);
    // The true flag paints the whole dialog window, and the 100 by 100 client area at (3, 4) is
    // made opaque.
    PaintDialogToBitmap(&dlg, bmp.get(), true);
    EXPECT_EQ(PixelAt(bmp.get(), 3, 4) >> 24, 255u);
    EXPECT_EQ(PixelAt(bmp.get(), 102, 103) >> 24, 255u);
    EXPECT_EQ(PixelAt(bmp.get(), 2, 4) >> 24, 0u);
    // The opaque area ends at 3 + 99 = 102 across and 4 + 99 = 103 down; one past either edge is
    // transparent.
    EXPECT_EQ(PixelAt(bmp.get(), 103, 103) >> 24, 0u);
    EXPECT_EQ(PixelAt(bmp.get(), 102, 104) >> 24, 0u);
}

// ---------------------------------------------------------------------------
// The output window.
// ---------------------------------------------------------------------------

TEST(OutputWindowTest, IsMadeInvisibleFuchsiaWithTheLibrarysTag) {
    TOwnedComponent<TForm> form(TCustomForm::New<TForm>(nullptr));
    auto* output = new TOutputWindow(form.get());  // the form owns it
    // Created hidden and fuchsia; the tag −98 is the same one TestBorderForm gives its hidden
    // form.
    EXPECT_EQ(output->Caption(), L"acOutputWindow");
    EXPECT_FALSE(output->Visible());
    EXPECT_EQ(output->Color(), clFuchsia);
    EXPECT_EQ(output->Tag(), -98);
    EXPECT_NE(output->Canvas(), nullptr);
}

// The creation parameters the output window asks for.
class OutputParams : public TOutputWindow {
public:
    using TOutputWindow::TOutputWindow;
    // Exposes the protected CreateParams so the style and parent can be checked without creating a
    // window.
    TCreateParams Params() {
        TCreateParams params;
        CreateParams(params);
        return params;
    }
};

TEST(OutputWindowTest, WithoutParentItIsAPlainPopupOfTheApplication) {
    struct Row {
        bool ownerTopmost;
    } const rows[] = {{false}, {true}};
    for (const Row& row : rows) {
        TOwnedComponent<TForm> form(TCustomForm::New<TForm>(nullptr));
        if (row.ownerTopmost)
            SetWindowPos(form->Handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        auto* output = new OutputParams(form.get());  // the form owns it
        const TCreateParams params = output->Params();
        // Exactly WS_POPUP and no other style bits, owned by the application's window.
        EXPECT_EQ(params.Style, static_cast<DWORD>(WS_POPUP));
        EXPECT_EQ(params.WndParent, Application->Handle());
        const HWND wnd = output->Handle();
        // The window is topmost only when the form it was created for is topmost.
        EXPECT_EQ((GetWindowLongW(wnd, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0, row.ownerTopmost);
        EXPECT_EQ(GetWindow(wnd, GW_OWNER), Application->Handle());
        EXPECT_FALSE(IsWindowVisible(wnd));
    }
}

TEST(OutputWindowTest, NeverErasesNorPaintsAFrame) {
    TOwnedComponent<TForm> form(TCustomForm::New<TForm>(nullptr));
    form->SetBounds(0, 0, 80, 60);
    auto* output = new TOutputWindow(form.get());  // the form owns it
    output->SetParent(form.get());
    output->SetBounds(0, 0, 40, 30);
    const HWND wnd = output->Handle();
    auto bmp = FilledBmp(40, 30, 0x00ABCDEF);
    HDC dc = bmp->Canvas()->Handle();
    // Erasing reports that it is done but draws nothing, and non-client painting is swallowed.
    EXPECT_EQ(SendMessageW(wnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0), 1);
    EXPECT_EQ(SendMessageW(wnd, WM_NCPAINT, 1, 0), 0);
    // Every pixel, alpha included, must stay at the prefilled value.
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) ASSERT_EQ(PixelAt(bmp.get(), x, y), 0x00ABCDEFu) << x << "," << y;
}

// ---------------------------------------------------------------------------
// Layered images and the hide timer, through the replaced entry table.
// ---------------------------------------------------------------------------

TEST(LayeredImagesTest, ApplyLayeredBitmapHandsTheBitmapAndAlpha) {
    LayeredSpy spy;
    TOwnedComponent<TForm> form(TCustomForm::New<TForm>(nullptr));
    form->SetBorderStyle(bsNone);
    form->SetBounds(0, 0, 30, 20);
    const HWND wnd = form->Handle();
    auto bmp = FilledBmp(12, 8, 0x80402010);
    const POINT pos{40, 50};
    // Given a bitmap and a position, the call should size from the bitmap and move the window.
    ApplyLayeredBitmap(wnd, bmp.get(), 200, &pos);
    // Handing over a layered picture turns on WS_EX_LAYERED.
    EXPECT_TRUE(GetWindowLongW(wnd, GWL_EXSTYLE) & WS_EX_LAYERED);
    ApplyLayeredBitmap(wnd, nullptr, 77, nullptr);
    ASSERT_EQ(spy.Calls().size(), 2u);
    const LayeredCall& first = spy.Calls()[0];
    EXPECT_EQ(first.wnd, wnd);
    EXPECT_TRUE(first.moved);
    EXPECT_EQ(first.pos.x, 40);
    EXPECT_EQ(first.pos.y, 50);
    EXPECT_EQ(first.size.cx, 12);
    EXPECT_EQ(first.size.cy, 8);
    EXPECT_EQ(first.key, 0x1FFFFFFFu);
    EXPECT_EQ(first.flags, static_cast<DWORD>(ULW_ALPHA));
    EXPECT_EQ(first.blend.BlendOp, AC_SRC_OVER);
    EXPECT_EQ(first.blend.AlphaFormat, AC_SRC_ALPHA);
    EXPECT_EQ(first.blend.SourceConstantAlpha, 200);
    // The 12 by 8 bitmap gives 96 pixels; the far corner checks that the rows were read in full.
    ASSERT_EQ(first.pixels.size(), 96u);
    EXPECT_EQ(first.Pixel(11, 7), 0x80402010u);
    const LayeredCall& second = spy.Calls()[1];
    EXPECT_FALSE(second.moved);
    // With no bitmap and no position the size is the window's 30 by 20 and the window is not
    // moved; the spy still reads 600 pixels, all 0 at the corner.
    EXPECT_EQ(second.size.cx, 30);
    EXPECT_EQ(second.size.cy, 20);
    EXPECT_EQ(second.blend.SourceConstantAlpha, 77);
    ASSERT_EQ(second.pixels.size(), 600u);
    EXPECT_EQ(second.Pixel(29, 19), 0u);
}

// A picture the window shows already is not handed over again, whatever
// pictures of other sizes it had before; the last eight windows given a
// picture are known, the one given its picture longest ago is forgotten.
TEST(LayeredImagesTest, APictureTheWindowShowsIsNotHandedOverAgain) {
    LayeredSpy spy;
    auto plainForm = [](int width, int height) {
        TOwnedComponent<TForm> form(TCustomForm::New<TForm>(nullptr));
        form->SetBorderStyle(bsNone);
        form->SetBounds(0, 0, width, height);
        form->Handle();
        return form;
    };
    TOwnedComponent<TForm> form = plainForm(30, 20);
    const HWND wnd = form->Handle();
    auto big = FilledBmp(30, 20, 0x80402010), other = FilledBmp(30, 20, 0x80402010);
    // other differs from big in its last pixel only, so the comparison must cover the whole image.
    static_cast<uint32_t*>(other->ScanLine(19))[29] = 0x80402011;
    auto small = FilledBmp(20, 10, 0x40201008), smallOther = FilledBmp(20, 10, 0x40201008);
    // smallOther differs in its first pixel only.
    static_cast<uint32_t*>(smallOther->ScanLine(0))[0] = 0;
    size_t calls = 0;
    const auto handed = [&](HWND target, TBitmap* bmp) {
        // The window is sized to the picture first, so each hand-over matches the window's size.
        SetWindowPos(target, nullptr, 0, 0, bmp->Width(), bmp->Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        ApplyLayeredBitmap(target, bmp, 255, nullptr);
        // A hand-over is counted when the spy's call list grows.
        const bool was = spy.Calls().size() > calls;
        calls = spy.Calls().size();
        return was;
    };
    struct Step {
        const char* what;
        TBitmap* bmp;
        bool handed;
    } const steps[] = {
        {"the first picture", big.get(), true},
        {"the same again", big.get(), false},
        {"one pixel changed", other.get(), true},
        {"the first again", big.get(), true},
        {"a smaller picture", small.get(), true},
        {"the smaller again", small.get(), false},
        {"smaller, one pixel changed", smallOther.get(), true},
        {"the first, larger again", big.get(), true},
        {"the first once more", big.get(), false},
    };
    // A repeat of the window's current picture is skipped; any change, a return to an earlier
    // picture, or a change of size is handed over.
    for (const Step& step : steps) EXPECT_EQ(handed(wnd, step.bmp), step.handed) << step.what;

    std::vector<TOwnedComponent<TForm>> others;
    auto tiny = FilledBmp(4, 4, 0xFF000000);
    for (int i = 0; i < 7; ++i) {
        others.push_back(plainForm(4, 4));
        // Seven other windows with pictures still leave wnd among the eight that are known.
        EXPECT_TRUE(handed(others.back()->Handle(), tiny.get()));
    }
    EXPECT_FALSE(handed(wnd, big.get())) << "seven other windows later";
    others.push_back(plainForm(4, 4));
    EXPECT_TRUE(handed(others.back()->Handle(), tiny.get()));
    // The eighth other window pushes out wnd, the one given a picture longest ago, so the same
    // picture is handed over again.
    EXPECT_TRUE(handed(wnd, big.get())) << "eight other windows later";
    EXPECT_FALSE(handed(wnd, big.get()));
}

// A form that counts its destructions.
class CountedForm : public TForm {
public:
    // frees must outlive the form; the destructor adds one to it each time a form is freed.
    explicit CountedForm(int* frees) : TForm(nullptr), frees_(frees) {}
    ~CountedForm() override { ++*frees_; }

private:
    int* frees_;
};

// 64 by 32 matches the images that SteppedHide gives the timer.
TOwnedComponent<TForm> Counted(int* frees) {
    TOwnedComponent<TForm> form(TCustomForm::New<CountedForm>(frees));
    form->SetBorderStyle(bsNone);
    form->SetBounds(0, 0, 64, 32);
    return form;
}

// A hide timer of its own, driven step by step: the window stays hidden.
struct SteppedHide {
    // Driven only by direct calls to OnTimerProc, so no message loop or real timer is needed.
    TOwnedComponent<TacHideTimer> timer{new TacHideTimer(nullptr)};  // freed through Free

    SteppedHide(TOwnedComponent<TForm> form, TacAnimType type) {
        timer->Form = std::move(form);
        // The handle is made before Anim_Init, so the layered calls have a window to target.
        timer->Form->Handle();
        // The source image is a solid opaque colour, so any pixel shows whether it was copied,
        // stretched or cleared.
        timer->SrcBmp = FilledBmp(64, 32, 0xFF336699);
        timer->DstBmp = FilledBmp(64, 32, 0);
        timer->StartBlendValue = 255;
        timer->StepCount = 10;
        timer->AnimType = type;
        timer->FBmpSize = {64, 32};
        timer->Anim_Init();
    }
    int Run() {
        int ticks = 0;
        // Ticks until the timer drops the form; the cap of 100 turns a hide that never ends into a
        // failure instead of a hang.
        while (timer->Form && ticks < 100) {
            timer->OnTimerProc(timer.get());
            ++ticks;
        }
        return ticks;
    }
};

TEST(HideTimerTest, FadingStepsHandTheSequenceAndFreeEverythingOnce) {
    LayeredSpy spy;
    int frees = 0;
    {
        SteppedHide hide(Counted(&frees), atFading);
        const HWND wnd = hide.timer->Form->Handle();
        // Eleven frames hand over pictures, and one more tick frees everything, which makes 12.
        EXPECT_EQ(hide.Run(), 12);
        const std::vector<int> expected{230, 204, 178, 153, 128, 102, 76, 51, 26, 0, 0};
        // The same sequence as HideAlphas(120, atFading): the alpha logic and the timer agree.
        EXPECT_EQ(spy.Alphas(wnd), expected);
        ASSERT_FALSE(spy.Calls().empty());
        EXPECT_EQ(spy.Calls().front().Pixel(63, 31), 0xFF336699u);
        EXPECT_EQ(spy.Calls().front().flags, static_cast<DWORD>(ULW_ALPHA));
        EXPECT_EQ(spy.Calls().front().blend.AlphaFormat, AC_SRC_ALPHA);
        EXPECT_EQ(frees, 1);
        // After the end the form, both images and the timer event are cleared, and the interval is
        // left at 65535.
        EXPECT_FALSE(hide.timer->Form);
        EXPECT_FALSE(hide.timer->SrcBmp);
        EXPECT_FALSE(hide.timer->DstBmp);
        EXPECT_FALSE(hide.timer->OnTimer().Assigned());
        EXPECT_EQ(hide.timer->Interval(), 65535u);
        // A step after the end and the timer's own end free nothing again.
        hide.timer->OnTimerProc(hide.timer.get());
    }
    // Still 1: neither the extra tick nor the timer's own destruction freed the form again.
    EXPECT_EQ(frees, 1);
}

TEST(HideTimerTest, AeroStepsEndWithTheImageShrunkToThreeQuarters) {
    LayeredSpy spy;
    int frees = 0;
    SteppedHide hide(Counted(&frees), atAero);
    hide.Run();
    // One call per frame: ten steps give 11.
    ASSERT_EQ(spy.Calls().size(), 11u);
    const LayeredCall& first = spy.Calls().front();
    EXPECT_EQ(first.Pixel(0, 0), 0xFF336699u);
    EXPECT_EQ(first.Pixel(63, 31), 0xFF336699u);
    const LayeredCall& last = spy.Calls().back();
    struct Row {
        int x, y;
        bool image;
    } const rows[] = {{8, 4, true}, {55, 27, true}, {7, 4, false}, {8, 3, false}, {56, 27, false}, {55, 28, false}};
    for (const Row& row : rows)
        EXPECT_EQ(last.Pixel(row.x, row.y), row.image ? 0xFF336699u : 0u) << row.x << "," << row.y;
}

TEST(HideTimerTest, TimeBelowOneStepFreesWindowAndImageAtOnce) {
    LayeredSpy spy;
    int frees = 0;
    auto form = Counted(&frees);
    const HWND wnd = form->Handle();
    // 11 ms is under one 12 ms step, so there is no animation at all.
    StartHideAnimation(std::move(form), FilledBmp(64, 32, 0xFF000000), 11, 255, atFading);
    EXPECT_EQ(frees, 1);
    // The form is freed at once, no layered picture is handed over, and the window is gone.
    EXPECT_TRUE(spy.Calls().empty());
    EXPECT_FALSE(IsWindow(wnd));
    // The shared HideTimer may not exist; if it does, it must hold neither the form nor the image.
    if (HideTimer) {
        EXPECT_FALSE(HideTimer->Form);
        EXPECT_FALSE(HideTimer->SrcBmp);
    }
}

class HideFormTest : public ::testing::Test {
protected:
    TsSkinManager manager;
    TOwnedComponent<TForm> form{TCustomForm::New<TForm>(nullptr)};
    TestProvider provider{form.get()};
    TsCommonData data{nullptr, false};
    int borderFrees = 0;
    std::vector<bool> flagWhilePainting;

    // The hide times are 0, so AnimHideForm runs without a timer; onPaintFrame records whether the
    // animation flag is set while the frame cache is painted.
    void SetUp() override {
        data.FSkinManager = &manager;
        // A frame cache is present; the no-cache case removes it.
        data.FCacheBmp = FilledBmp(40, 30, 0x00112233);
        provider.FCommonData = &data;
        manager.AnimEffects()->FormHide()->SetTime(0);
        manager.AnimEffects()->DialogHide()->SetTime(0);
        provider.onPaintFrame = [this] { flagWhilePainting.push_back(AnimationInProgress); };
        form->Handle();
    }
    void GiveBorderForm() {
        auto border = std::make_unique<TestBorderForm>();
        border->AForm.reset(TCustomForm::New<CountedForm>(&borderFrees));
        provider.BorderForm = std::move(border);
    }
};

TEST_F(HideFormTest, HidingAFormSetsTheAnimationFlagOnlyWhileItRuns) {
    GiveBorderForm();
    AnimHideForm(&provider);
    // The frame cache is painted exactly once, with AnimationInProgress set, and the flag is clear
    // again afterwards.
    EXPECT_EQ(flagWhilePainting, std::vector<bool>{true});
    EXPECT_FALSE(AnimationInProgress);
    EXPECT_EQ(borderFrees, 1);
    ASSERT_TRUE(provider.BorderForm);
    // The border window's form is freed once, while the BorderForm object itself is kept.
    EXPECT_FALSE(provider.BorderForm->AForm);
}

TEST_F(HideFormTest, APaintedFrameCacheIsNotPaintedAgain) {
    GiveBorderForm();
    // With FormState set to this value the test expects the frame cache not to be painted.
    provider.FormState = 0x200;
    AnimHideForm(&provider);
    EXPECT_EQ(provider.framePaints, 0);
    EXPECT_FALSE(AnimationInProgress);
}

TEST_F(HideFormTest, NothingHappensWithoutProviderCacheOrForAnMdiChild) {
    GiveBorderForm();
    // A null provider, a missing cache bitmap and an MDI child form each return before anything is
    // painted or freed.
    AnimHideForm(nullptr);
    data.FCacheBmp.reset();
    AnimHideForm(&provider);
    data.FCacheBmp = FilledBmp(4, 4, 0);
    TOwnedComponent<TForm> mdiChild(TCustomForm::New<TForm>(nullptr));
    mdiChild->SetFormStyle(fsMDIChild);
    provider.Form = mdiChild.get();
    AnimHideForm(&provider);
    EXPECT_EQ(provider.framePaints, 0);
    EXPECT_EQ(borderFrees, 0);
    EXPECT_FALSE(AnimationInProgress);
}

TEST_F(HideFormTest, WhileTheApplicationTerminatesTheBorderWindowGoes) {
    GiveBorderForm();
    Application->Terminate();
    // Pumps messages until the application reports that it is terminating, before hiding.
    ASSERT_TRUE(PumpUntil([] { return Application->Terminated(); }));
    AnimHideForm(&provider);
    // Terminate is cancelled again so that later tests run normally.
    Application->CancelTerminate();
    // While the application terminates, the whole BorderForm goes, not only its form.
    EXPECT_FALSE(provider.BorderForm);
    EXPECT_EQ(borderFrees, 1);
    EXPECT_FALSE(AnimationInProgress);
}

TEST_F(HideFormTest, HidingADialogFreesItsBorderWindow) {
    TestDialogWnd dlg;
    OwnedWindow dialog = PlainWindow(WS_POPUP | WS_BORDER);
    dlg.CtrlHandle = dialog.get();
    dlg.SkinData = &data;
    auto border = std::make_unique<TestBorderForm>();
    border->AForm.reset(TCustomForm::New<CountedForm>(&borderFrees));
    dlg.BorderForm = std::move(border);
    AnimHideDialog(&dlg);
    // Hiding a dialog releases its border window and frees that window's form once.
    EXPECT_FALSE(dlg.BorderForm);
    EXPECT_EQ(borderFrees, 1);
    EXPECT_FALSE(AnimationInProgress);
}

}  // namespace
