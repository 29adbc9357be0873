// The show and skin-change animations without a shown window: the frames
// their loops hand on, where the animation window goes beside a border
// window, and the early ways out, which leave nothing running or shown.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "imaging/AnimationSteps.h"
#include "imaging/WindowAnimation.h"
#include "skin/data/sSkinManager.h"
#include "skin/data/sStyleSimply.h"
#include "skin/forms/FrameGeometry.h"
#include "skin/forms/ShowAnimations.h"
#include "tests/skin/ShowSupport.h"
#include "toolkit/core/Application.h"
#include "toolkit/graphics/GdiScopes.h"

using namespace showtest;
using snaptest::FilledBmp;
using snaptest::PixelAt;

namespace {

// One frame as a loop handed it on.
struct Frame {
    int alpha;
    std::vector<uint32_t> pixels;
    int width;
    // Pixels are stored row by row, width to a row.
    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// A sink that copies each frame it is handed, alpha and pixels, into frames; it holds frames by
// reference, so the vector must outlive every run given the sink.
TacFrameSink Collect(std::vector<Frame>& frames) {
    return [&frames](TBitmap* bmp, BYTE alpha) {
        Frame f{alpha, {}, bmp->Width()};
        for (int y = 0; y < bmp->Height(); ++y)
            for (int x = 0; x < bmp->Width(); ++x) f.pixels.push_back(PixelAt(bmp, x, y));
        frames.push_back(std::move(f));
    };
}

// ---------------------------------------------------------------------------
// The loops.
// ---------------------------------------------------------------------------

TEST(ShowFrames, EachKindHandsStepsPlusOneFramesRisingToTheFinalAlpha) {
    // One row per kind: its time, final alpha, the increment function that kind uses and the frame
    // alphas expected.
    struct Row {
        const char* name;
        int time;
        BYTE alpha;
        double (*increment)(BYTE, int);
        std::vector<int> alphas;
    } const rows[] = {
        {"form show of 120 ms",
         120,
         255,
         &TacShowSteps::FormIncrement,
         {26, 51, 76, 102, 128, 153, 178, 204, 230, 255, 255}},
        {"dialog show of 120 ms",
         120,
         255,
         &TacShowSteps::DialogIncrement,
         {23, 46, 70, 93, 116, 139, 162, 185, 209, 232, 255}},
        {"layered skin change of 36 ms to 200", 36, 200, &TacShowSteps::SkinChangeIncrement, {67, 133, 200, 200}},
        {"form show below one step", 11, 180, &TacShowSteps::FormIncrement, {180}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Frames are steps plus one, so 120 ms gives ten steps, 36 ms three, and 11 ms none: a
        // single frame straight at the final alpha.
        const int steps = AnimStepCount(row.time);
        auto image = FilledBmp(16, 8, 0xFF336699);
        auto frame = FilledBmp(16, 8, 0);
        TacShowSteps state;
        // The increment is the kind's own: a form rises 25.5 a step over ten steps, a dialog by
        // about 23; 200 over three is about 66.7, so 67, 133, 200.
        state.Init(row.alpha, row.increment(row.alpha, steps), steps, atFading, 16, 8);
        std::vector<Frame> frames;
        RunShowFrames(state, steps, image.get(), frame.get(), Collect(frames));
        std::vector<int> alphas;
        for (const Frame& f : frames) alphas.push_back(f.alpha);
        EXPECT_EQ(alphas, row.alphas);
        // A fading image is whole in every frame.
        for (const Frame& f : frames) EXPECT_EQ(f.pixels, std::vector<uint32_t>(16 * 8, 0xFF336699u));
    }
}

TEST(ShowFrames, AeroShowGrowsFromThreeQuartersCentredToTheWholeImage) {
    // Four steps on 64 by 32: frame 0 covers 48 by 24, three quarters, with 8 and 4 pixels free on
    // each side.
    const uint32_t colour = 0xFF10E050;
    auto image = FilledBmp(64, 32, colour);
    auto frame = FilledBmp(64, 32, 0);
    const int steps = 4;
    TacShowSteps state;
    state.Init(255, TacShowSteps::FormIncrement(255, steps), steps, atAero, 64, 32);
    std::vector<Frame> frames;
    RunShowFrames(state, steps, image.get(), frame.get(), Collect(frames));
    ASSERT_EQ(frames.size(), 5u);
    // Frame k covers (8 - 2k, 4 - k) to (56 + 2k, 28 + k): each side grows by
    // a quarter of its eighth per step.
    for (int k = 0; k < 5; ++k) {
        SCOPED_TRACE(k);
        const int l = 8 - 2 * k, t = 4 - k, r = 56 + 2 * k, b = 28 + k;
        EXPECT_EQ(frames[k].At(l, t), colour);
        EXPECT_EQ(frames[k].At(r - 1, b - 1), colour);
        EXPECT_EQ(frames[k].At(32, 16), colour);
        // Before the last frame the pixels just outside the grown rectangle are still empty.
        if (k < 4) {
            EXPECT_EQ(frames[k].At(l - 1, t), 0u);
            EXPECT_EQ(frames[k].At(l, t - 1), 0u);
            EXPECT_EQ(frames[k].At(r, b - 1), 0u);
            EXPECT_EQ(frames[k].At(r - 1, b), 0u);
        }
    }
    EXPECT_EQ(frames[4].pixels, std::vector<uint32_t>(64 * 32, colour));
}

// The blend of one channel as the fallback makes it: the old image's weight
// w of 255, over the new image.
int Blend(int oldChannel, int newChannel, int w) { return (newChannel * 256 + (oldChannel - newChannel) * w) >> 8; }

TEST(BlendFrames, TheSnapshotFadesIntoTheNewImageInStepsPlusOneFrames) {
    auto snapshot = FilledBmp(8, 4, 0xFFC8C8C8);  // 200, 200, 200
    auto image = FilledBmp(8, 4, 0xFF006428);     // red 0, green 100, blue 40
    std::vector<Frame> frames;
    RunBlendFrames(snapshot.get(), image.get(), 4, Collect(frames));
    ASSERT_EQ(frames.size(), 5u);
    const int weights[] = {255, 192, 129, 66};  // 255 down by 255 div 4
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        const uint32_t p = frames[k].At(3, 2);
        // At weight 255 red is (0 x 256 + 200 x 255) >> 8 = 199: frame 0 is still almost all
        // snapshot.
        EXPECT_EQ(static_cast<int>((p >> 16) & 0xFF), Blend(200, 0, weights[k]));
        EXPECT_EQ(static_cast<int>((p >> 8) & 0xFF), Blend(200, 100, weights[k]));
        EXPECT_EQ(static_cast<int>(p & 0xFF), Blend(200, 40, weights[k]));
        // The fallback blends colours only; each frame is handed on at alpha 255.
        EXPECT_EQ(frames[k].alpha, 255);
    }
    // The frame after the last step is the new image, unblended.
    EXPECT_EQ(frames[4].pixels, std::vector<uint32_t>(8 * 4, 0xFF006428u));
}

TEST(BlendFrames, WithoutStepsOnlyTheNewImageIsShown) {
    auto snapshot = FilledBmp(8, 4, 0xFFC8C8C8);
    auto image = FilledBmp(8, 4, 0xFF006428);
    std::vector<Frame> frames;
    RunBlendFrames(snapshot.get(), image.get(), 0, Collect(frames));
    // Zero steps still hands on one frame: the new image.
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].pixels, std::vector<uint32_t>(8 * 4, 0xFF006428u));
}

// ---------------------------------------------------------------------------
// Where the animation window goes.
// ---------------------------------------------------------------------------

class ShowPlaceTest : public ::testing::Test {
protected:
    TsSkinManager manager;
    TOwnedComponent<ShowForm> form{TCustomForm::New<ShowForm>(nullptr)};
    ShowProvider provider{form.get()};

    void SetUp() override {
        provider.Data().FSkinManager = &manager;
        // A 9 pixel border and a 31 pixel title in the skin, both met again in the expected
        // offsets.
        manager.SkinData->ExBorderWidth = 9;
        manager.SkinData->ExTitleHeight = 31;
        form->SetBorderStyle(bsSizeable);
        form->SetBounds(100, 80, 200, 150);
        form->Handle();  // hidden
    }
    ShowBorderForm* AddBorder() {
        auto border = std::make_unique<ShowBorderForm>();
        border->sp = &provider;
        border->SkinData = &provider.Data();
        // The border window's top offset; a normal form's place moves up by these 30 pixels.
        border->offsetY = 30;
        ShowBorderForm* raw = border.get();
        provider.BorderForm = std::move(border);
        return raw;
    }
};

TEST_F(ShowPlaceTest, WithoutBorderWindowTheFormsWindowRectangle) {
    RECT r{};
    GetWindowRect(form->Handle(), &r);
    // Without a border window the place is the form's own window corner.
    const POINT place = ShowFormPlace(&provider);
    EXPECT_EQ(place.x, r.left);
    EXPECT_EQ(place.y, r.top);
}

TEST_F(ShowPlaceTest, BesideABorderWindowTheFrameOffsetsComeOff) {
    AddBorder();
    // Shadow margins 5, 6, 7, 8; the left and top ones enter the offsets.
    provider.shadow = RECT{5, 6, 7, 8};
    provider.captionWithSkin = 40;
    provider.captionPlain = 22;
    const int frame = GetSystemMetrics(SM_CXFRAME);
    const int low = SysCaptionHeight(form.get()) + 3;  // a title lower than the system caption + 4
    struct Row {
        const char* name;
        bool zoomed;
        int maxHeight;
        int titleHeight;
        bool sysExHeight;
        int dy;
    } const rows[] = {
        {"normal form: the border window's top offset", false, low, low, false, 30},
        {"zoomed, high title", true, 60, 60, false, 30},
        {"zoomed, low maximised title", true, low, 60, true, frame + 6 + (40 - 22 - frame)},
        {"zoomed, no maximised height and a low title", true, 0, low, true, frame + 6 + (40 - 22 - frame)},
        {"zoomed, no maximised height and a high title", true, 0, 60, false, 30},
    };
    RECT r{};
    GetWindowRect(form->Handle(), &r);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        form->SetWindowState(row.zoomed ? wsMaximized : wsNormal);  // the window stays hidden and unmoved
        manager.SkinData->ExMaxHeight = static_cast<int16_t>(row.maxHeight);
        manager.SkinData->ExTitleHeight = static_cast<int16_t>(row.titleHeight);
        // Set to the opposite of what is expected, so the check below shows ShowFormPlace wrote
        // it.
        provider.FSysExHeight = !row.sysExHeight;
        const POINT place = ShowFormPlace(&provider);
        // x moves by the skin border and the shadow's left less the system frame, 9 + 5 -
        // SM_CXFRAME, in every row.
        EXPECT_EQ(place.x, r.left - (9 + 5 - frame));
        // y moves by 30 except with a low zoomed title, where frame + 6 + (40 - 22 - frame) gives
        // the shadow top plus the skin caption over the plain one: 24 in all.
        EXPECT_EQ(place.y, r.top - row.dy);
        EXPECT_EQ(provider.FSysExHeight, row.sysExHeight);
    }
}

struct WindowDeleter {
    // Destroys the window when the owning pointer goes.
    void operator()(HWND wnd) const { DestroyWindow(wnd); }
};
using OwnedWindow = std::unique_ptr<std::remove_pointer_t<HWND>, WindowDeleter>;

// A hidden top-level window standing for a foreign dialog.
OwnedWindow DialogWindow(int left = 50, int top = 60) {
    // A popup with a caption and a system menu at (50, 60), 120 by 90, never shown.
    return OwnedWindow(CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_CAPTION | WS_SYSMENU, left, top, 120, 90,
                                       nullptr, nullptr, GetModuleHandleW(nullptr), nullptr));
}

TEST_F(ShowPlaceTest, ADialogBesideABorderWindowLosesItsFrameOffsets) {
    OwnedWindow wnd = DialogWindow();
    ShowDialog dlg;
    dlg.CtrlHandle = wnd.get();
    dlg.caption = 20;
    dlg.shadow = RECT{4, 3, 2, 1};
    RECT r{};
    GetWindowRect(wnd.get(), &r);
    // Without a border window, the dialog's own corner.
    POINT place = ShowDialogPlace(&dlg);
    EXPECT_EQ(place.x, r.left);
    EXPECT_EQ(place.y, r.top);

    auto border = std::make_unique<ShowBorderForm>();
    border->DialogOwner = &dlg;
    border->SkinData = &provider.Data();
    dlg.BorderForm = std::move(border);
    const int sysBorder = GetSystemMetrics(SM_CXDLGFRAME);
    place = ShowDialogPlace(&dlg);
    // With one, x moves by 9 + 4 - SM_CXDLGFRAME and y by the shadow top 3 plus the skin title 31,
    // less the dialog's caption 20 and the frame.
    EXPECT_EQ(place.x, r.left - (9 + 4 - sysBorder));
    EXPECT_EQ(place.y, r.top - (3 + 31 - 20 - sysBorder));
}

// ---------------------------------------------------------------------------
// The early ways out: nothing shown, nothing left, the flag cleared.
// ---------------------------------------------------------------------------

class ShowExitTest : public ShowPlaceTest {
protected:
    // Recording from construction on, so any layered call a way out makes is seen.
    ShowRecorder recorder;
    int components = 0;
    void SetUp() override {
        ShowPlaceTest::SetUp();
        // Counted after the form exists, so only components a run leaves behind show up.
        components = Application->ComponentCount();
    }
    // After a way out: flag cleared, no layered call, no leftover component, and the hidden form
    // still hidden.
    void ExpectNothingLeft() {
        EXPECT_FALSE(AnimationInProgress);
        EXPECT_TRUE(ShowRecorder::Calls().empty());
        EXPECT_EQ(Application->ComponentCount(), components);
        EXPECT_FALSE(IsWindowVisible(form->Handle()));
    }
};

TEST_F(ShowExitTest, FormShowWithoutSkinDataOrCacheEndsAtOnce) {
    // No provider at all.
    AnimShowForm(nullptr, 120, 255, atFading);
    ExpectNothingLeft();

    // No skin data: the run ends before painting, so nothing is painted while animating.
    provider.FCommonData = nullptr;
    AnimShowForm(&provider, 120, 255, atFading);
    ExpectNothingLeft();
    EXPECT_TRUE(provider.paintedAnimating.empty());

    // The frame is painted (during the animation), then no cache is found:
    // the new animation window goes again unshown.
    provider.FCommonData = &provider.Data();
    provider.Data().FCacheBmp.reset();
    AnimShowForm(&provider, 120, 255, atFading);
    ExpectNothingLeft();
    EXPECT_EQ(provider.paintedAnimating, std::vector<bool>{true});
}

// A form whose show animation gives up is not left waiting for it: it paints
// again (its OnPaint, its frame and menu changes are held while it waits),
// and a border window whose region the animation took gets it back.
TEST_F(ShowExitTest, AFormShowThatGivesUpLeavesTheFormPaintingAgain) {
    // Set beforehand, so the run is seen to clear it on its way out.
    provider.FInAnimation = true;
    provider.FCommonData = nullptr;
    AnimShowForm(&provider, 120, 255, atFading);
    EXPECT_FALSE(provider.FInAnimation);
    provider.FCommonData = &provider.Data();

    ShowBorderForm* border = AddBorder();
    // The border window refuses to make its window.
    border->refuseWindow = true;
    provider.FInAnimation = true;
    AnimShowForm(&provider, 120, 255, atAero);
    EXPECT_FALSE(provider.FInAnimation);

    // The border window's own window, its cache gone after a hide.
    border->refuseWindow = false;
    border->CreateNewForm();
    ASSERT_TRUE(border->AForm);
    provider.Data().FCacheBmp.reset();
    provider.FInAnimation = true;
    // Cleared so the check below counts only what this run does.
    border->regions = 0;
    AnimShowForm(&provider, 120, 255, atAero);
    ExpectNothingLeft();
    EXPECT_FALSE(provider.FInAnimation);
    // The border window's region was set back once.
    EXPECT_EQ(border->regions, 1);
    const UniqueGdiObject<HRGN> rgn(CreateRectRgn(0, 0, 0, 0));
    EXPECT_NE(GetWindowRgn(border->AForm->Handle(), rgn.get()), ERROR);
}

// An alpha-blended form is put at alpha 0 for its show animation, which
// would raise it to the alpha it is handed; one that gives up gives the form
// that alpha at once, whichever way it gives up.
TEST_F(ShowExitTest, AFormShowThatGivesUpGivesAnAlphaBlendedFormItsAlpha) {
    enum class Way { NoSkinData, NoBorderWindow, NoCache };
    struct Row {
        const char* name;
        Way way;
    } const rows[] = {
        {"no skin data", Way::NoSkinData},
        {"a border window that makes no window", Way::NoBorderWindow},
        {"no frame cache", Way::NoCache},
    };
    form->SetAlphaBlend(true);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Reset to 0 each row, so 170 afterwards is this row's own doing.
        form->SetAlphaBlendValue(0);
        if (row.way == Way::NoSkinData) provider.FCommonData = nullptr;
        if (row.way == Way::NoBorderWindow) AddBorder()->refuseWindow = true;
        if (row.way == Way::NoCache) provider.Data().FCacheBmp.reset();
        AnimShowForm(&provider, 120, 170, atFading);
        ExpectNothingLeft();
        EXPECT_EQ(form->AlphaBlendValue(), 170);
        // Skin data and border put back, so each row has only its own way out.
        provider.FCommonData = &provider.Data();
        provider.BorderForm.reset();
    }
    form->SetAlphaBlend(false);
}

TEST_F(ShowExitTest, FormShowWhoseBorderWindowMakesNoWindowEndsAtOnce) {
    ShowBorderForm* border = AddBorder();
    border->refuseWindow = true;
    AnimShowForm(&provider, 120, 255, atAero);
    ExpectNothingLeft();
    // It gives up before anything is painted in the border.
    EXPECT_EQ(border->paints, 0);
}

TEST_F(ShowExitTest, DialogShowWithoutSkinDataOrCacheEndsAtOnce) {
    OwnedWindow wnd = DialogWindow();
    ShowDialog dlg;
    dlg.CtrlHandle = wnd.get();
    AnimShowDialog(nullptr, 120, 255, atFading);
    ExpectNothingLeft();

    // No skin data, so the dialog's frame is never painted.
    dlg.SkinData = nullptr;
    AnimShowDialog(&dlg, 120, 255, atFading);
    ExpectNothingLeft();
    EXPECT_TRUE(dlg.paintedAnimating.empty());

    dlg.SkinData = &dlg.Data();
    dlg.Data().FCacheBmp.reset();
    AnimShowDialog(&dlg, 120, 255, atFading);
    ExpectNothingLeft();
    EXPECT_EQ(dlg.paintedAnimating, std::vector<bool>{true});
    // The dialog's window stays hidden after the run gives up.
    EXPECT_FALSE(IsWindowVisible(wnd.get()));
}

TEST_F(ShowExitTest, SkinChangeWithoutFormEndsAtOnce) {
    // No form to animate.
    AnimSkinChange(nullptr, 120, 255, atFading);
    ExpectNothingLeft();
}

}  // namespace
