// The show and skin-change animations run on shown windows: one run per
// kind, the layered images followed through the replaced layered-window
// entry, the real window taking over afterwards.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "imaging/AlphaComposition.h"
#include "imaging/WindowAnimation.h"
#include "skin/data/sSkinManager.h"
#include "skin/data/sStyleSimply.h"
#include "skin/forms/ShowAnimations.h"
#include "skin/forms/WindowSnapshots.h"
#include "skin/painting/LayeredImages.h"
#include "tests/skin/ShowSupport.h"
#include "toolkit/core/Application.h"

using namespace showtest;
using snaptest::FilledBmp;
using snaptest::PixelAt;

namespace {

// Wine waits up to two seconds for the window manager to withdraw a shown
// window that goes; one whose WS_VISIBLE was dropped (WM_SETREDRAW off)
// goes at once. The tests' shown windows are freed so.
void Quiet(HWND wnd) {
    // Checked with IsWindow first, as the window may already have been freed by the time this
    // runs.
    if (IsWindow(wnd)) SendMessageW(wnd, WM_SETREDRAW, FALSE, 0);
}

// Quiets a window when its scope ends, for windows the fixture's TearDown does not know of;
// copying is deleted, so each guard quiets its window once.
class QuietOnExit {
public:
    explicit QuietOnExit(HWND wnd) : wnd_(wnd) {}
    ~QuietOnExit() { Quiet(wnd_); }
    QuietOnExit(const QuietOnExit&) = delete;
    QuietOnExit& operator=(const QuietOnExit&) = delete;

private:
    HWND wnd_;
};

// The alphas a 120 ms show to 255 records: 0 set before the window shows, then the eleven frames
// of ten steps rising by about 25.5 to 255 at the tenth, then 255 once more in place.
const std::vector<int> kFormShow120{0, 26, 51, 76, 102, 128, 153, 178, 204, 230, 255, 255, 255};

// Each test gets a fresh skin manager, form and provider; the provider is built on the form and
// the form is pointed back at the provider in SetUp, before the form's handle is made.
class ShowRunTest : public ::testing::Test {
protected:
    TsSkinManager manager;
    TOwnedComponent<ShowForm> form{TCustomForm::New<ShowForm>(nullptr)};
    ShowProvider provider{form.get()};
    // The application's component count once the form exists; a run must end with the same count,
    // so any component it creates for its window has to be freed again.
    int components = 0;

    void SetUp() override {
        provider.Data().FSkinManager = &manager;
        // Routes the after-animation event to the provider, so afterAnimation shows which events a
        // run raised.
        provider.FOnAfterAnimation = TacAfterAnimation::Of<&ShowProvider::OnAfter>(&provider);
        form->provider = &provider;
        form->SetBorderStyle(bsNone);
        form->SetColor(clNavy);
        // At (60, 50), 96 by 48: the size each layered call of the plain form show must carry.
        form->SetBounds(60, 50, 96, 48);
        // Makes the window now, still hidden, so the component count taken next already includes
        // it.
        form->Handle();
        components = Application->ComponentCount();
    }
    // The form and any border window are quieted, so freeing them does not wait on the window
    // manager.
    void TearDown() override {
        Quiet(form->Handle());
        if (provider.BorderForm && provider.BorderForm->AForm) Quiet(provider.BorderForm->AForm->Handle());
    }
    // The form shown as its provider shows it before the animation: not
    // drawing until the animation hands over.
    void ShowQuietly() {
        SendMessageW(form->Handle(), WM_SETREDRAW, FALSE, 0);
        form->Show();
        // The records are cleared after Show, so the checks see only what the animation does, such
        // as the single redraw it turns back on.
        form->redraws.clear();
        form->paintedAnimating.clear();
    }
    // Gives the provider a border window whose frame is extra pixels wide on every side: the
    // cache, the provider's offsets and the skin's ExBorderWidth all take the same value, so with
    // extra 8 the image is 96 + 16 by 48 + 16. The provider owns the border; the raw pointer stays
    // valid while it keeps it.
    ShowBorderForm* AddBorder(int extra) {
        auto border = std::make_unique<ShowBorderForm>();
        border->sp = &provider;
        border->SkinData = &provider.Data();
        border->offsetY = extra;
        provider.cacheExtra = extra;
        provider.offsetX = extra;
        provider.offsetY = extra;
        manager.SkinData->ExBorderWidth = static_cast<int16_t>(extra);
        ShowBorderForm* raw = border.get();
        provider.BorderForm = std::move(border);
        return raw;
    }
    // The form as the toolkit paints it, opaque.
    std::vector<uint32_t> ToolkitPicture() {
        // PaintTo draws into a 32-bit bitmap the form's size; reading it back row by row gives the
        // same layout as a recorded call's pixels.
        auto bmp = CreateBmp32(form->Width(), form->Height());
        form->PaintTo(bmp->Canvas()->Handle(), 0, 0);
        std::vector<uint32_t> pixels;
        for (int y = 0; y < bmp->Height(); ++y)
            for (int x = 0; x < bmp->Width(); ++x) pixels.push_back(PixelAt(bmp.get(), x, y) | 0xFF000000u);
        return pixels;
    }
};

TEST_F(ShowRunTest, FadingFormShowRisesToTheAlphaThenTheFormTakesOver) {
    // The recorder lives for the whole test, so Calls and Windows cover the full run.
    ShowRecorder recorder;
    ShowQuietly();
    RECT formRect{};
    GetWindowRect(form->Handle(), &formRect);
    AnimShowForm(&provider, 120, 255, atFading);

    const std::vector<HWND> windows = ShowRecorder::Windows();
    ASSERT_EQ(windows.size(), 1u);
    const HWND wnd = windows[0];
    // The animation runs in a window of its own, not in the form.
    EXPECT_NE(wnd, form->Handle());
    // The image set before showing, eleven frames, the whole image.
    EXPECT_EQ(ShowRecorder::Alphas(wnd), kFormShow120);
    // Every call is made while the animation flag is set, on a layered, non-activating tool window
    // of the form's size.
    for (const ShowCall& call : ShowRecorder::Calls()) {
        EXPECT_TRUE(call.animating);
        EXPECT_EQ(call.size.cx, 96);
        EXPECT_EQ(call.size.cy, 48);
        EXPECT_TRUE(call.exStyle & WS_EX_LAYERED);
        EXPECT_TRUE(call.exStyle & WS_EX_NOACTIVATE);
        EXPECT_TRUE(call.exStyle & WS_EX_TOOLWINDOW);
    }
    const ShowCall& last = ShowRecorder::Calls().back();
    EXPECT_TRUE(last.visible);
    // The last frame lies exactly over the form and shows what the toolkit paints there.
    EXPECT_TRUE(EqualRect(&last.windowRect, &formRect));
    EXPECT_EQ(last.pixels, ToolkitPicture());
    // The animation window never became the active window.
    EXPECT_NE(GetActiveWindow(), wnd);

    // Afterwards: the window is gone, the form draws again and was redrawn
    // after the flag was cleared.
    EXPECT_FALSE(IsWindow(wnd));
    // The animation window's component is freed with it.
    EXPECT_EQ(Application->ComponentCount(), components);
    EXPECT_FALSE(AnimationInProgress);
    // One redraw, turned back on: the form was handed back exactly once, and its last paint came
    // after the animating flag was cleared.
    EXPECT_EQ(form->redraws, std::vector<bool>{true});
    ASSERT_FALSE(form->paintedAnimating.empty());
    EXPECT_FALSE(form->paintedAnimating.back());
    EXPECT_FALSE(provider.FInAnimation);
    // One after-animation event, for showing, and one frame paint made while animating.
    EXPECT_EQ(provider.afterAnimation, std::vector<TacAnimEvent>{aeShowing});
    EXPECT_EQ(provider.paintedAnimating, std::vector<bool>{true});
}

TEST_F(ShowRunTest, FormShowBelowOneStepShowsTheWholeImageAtOnceTopmostOverATopmostForm) {
    ShowRecorder recorder;
    // A stay-on-top form, so the animation window must be topmost as well to show above it.
    form->SetFormStyle(fsStayOnTop);
    form->SetAlphaBlend(true);
    ShowQuietly();
    // 11 ms is below one step: the loop hands on a single frame at 180, with no rise.
    AnimShowForm(&provider, 11, 180, atAero);
    const std::vector<HWND> windows = ShowRecorder::Windows();
    ASSERT_EQ(windows.size(), 1u);
    // Set before showing, then once more in place: no frames between.
    EXPECT_EQ(ShowRecorder::Alphas(windows[0]), (std::vector<int>{180, 180}));
    EXPECT_EQ(ShowRecorder::Calls().front().pixels, ToolkitPicture());
    EXPECT_TRUE(ShowRecorder::Calls().back().exStyle & WS_EX_TOPMOST);
    // The alpha-blended form takes the final alpha.
    EXPECT_EQ(form->AlphaBlendValue(), 180);
    EXPECT_FALSE(IsWindow(windows[0]));
    EXPECT_FALSE(AnimationInProgress);
    EXPECT_EQ(form->redraws, std::vector<bool>{true});
}

TEST_F(ShowRunTest, AeroFormShowInTheBorderWindowGrowsFromThreeQuartersAndTheWindowStays) {
    ShowRecorder recorder;
    // An 8 pixel border: the border image is 112 by 64 and is placed 8 up and left of the form.
    ShowBorderForm* border = AddBorder(8);
    form->skinned = true;  // prints its frame cache, as a skinned form does
    provider.PaintFrameCache();
    border->CreateNewForm();
    const HWND borderWnd = border->AForm->Handle();
    // A 4 by 4 region on the border window: the run must show the whole image without it and set
    // the border's own region at the end.
    SetWindowRgn(borderWnd, CreateRectRgn(0, 0, 4, 4), FALSE);
    ShowQuietly();
    AnimShowForm(&provider, 48, 200, atAero);

    // No new window is made; the run uses the border window's own.
    EXPECT_EQ(ShowRecorder::Windows(), std::vector<HWND>{borderWnd});
    // 48 ms gives four steps of 50: 0 set before showing, frames 50, 100, 150, 200 and 200 again,
    // then 200 in place.
    EXPECT_EQ(ShowRecorder::Alphas(borderWnd), (std::vector<int>{0, 50, 100, 150, 200, 200, 200}));
    EXPECT_EQ(border->paints, 1);
    for (const ShowCall& call : ShowRecorder::Calls()) EXPECT_FALSE(call.hasRegion);
    const int w = 96 + 16, h = 48 + 16;
    // Index 1 is the first frame, as index 0 is the image set before showing.
    const ShowCall& first = ShowRecorder::Calls()[1];
    ASSERT_EQ(first.size.cx, w);
    ASSERT_EQ(first.size.cy, h);
    // Aero starts at three quarters, centred, an eighth off each side: with 112 by 64 the image
    // covers x 14 to 97 and y 8 to 55, and the pixels just outside, at x 13 and x 98, are still
    // empty.
    EXPECT_EQ(first.Pixel(w / 8, h / 8), provider.frameColor);
    EXPECT_EQ(first.Pixel(w - w / 8 - 1, h - h / 8 - 1), provider.frameColor);
    EXPECT_EQ(first.Pixel(w / 8 - 1, h / 8), 0u);
    EXPECT_EQ(first.Pixel(w - w / 8, h - h / 8 - 1), 0u);
    const ShowCall& last = ShowRecorder::Calls().back();
    // The last frame is the whole frame image, edge to edge.
    EXPECT_EQ(last.pixels, std::vector<uint32_t>(static_cast<size_t>(w) * h, provider.frameColor));
    // Placed at the form less the frame offsets, without its region while
    // it ran; given the border's region at the end.
    RECT formRect{};
    GetWindowRect(form->Handle(), &formRect);
    EXPECT_EQ(last.windowRect.left, formRect.left - 8);
    EXPECT_EQ(last.windowRect.top, formRect.top - 8);
    EXPECT_TRUE(IsWindow(borderWnd));
    // It steps aside: right behind the form.
    EXPECT_EQ(GetWindow(form->Handle(), GW_HWNDNEXT), borderWnd);
    // The region is set once, at the end; its box ends at x 111, so it is not the 4 by 4 region
    // given before the run.
    EXPECT_EQ(border->regions, 1);
    RECT region{};
    HRGN rgn = CreateRectRgn(0, 0, 0, 0);
    EXPECT_NE(GetWindowRgn(borderWnd, rgn), ERROR);
    GetRgnBox(rgn, &region);
    DeleteObject(rgn);
    EXPECT_EQ(region.right, w - 1);
    EXPECT_FALSE(AnimationInProgress);
    EXPECT_EQ(form->redraws, std::vector<bool>{true});
}

TEST_F(ShowRunTest, DialogShowRisesByAnEleventhAndTheDialogTakesOver) {
    ShowRecorder recorder;
    // A bordered dialog form; the ShowDialog is given only its handle.
    TOwnedComponent<ShowForm> dialogForm(TCustomForm::New<ShowForm>(nullptr));
    dialogForm->SetBorderStyle(bsDialog);
    dialogForm->SetBounds(80, 70, 120, 90);
    ShowDialog dlg;
    dlg.CtrlHandle = dialogForm->Handle();
    // Declared after dialogForm, so it is destroyed first and quiets the window before dialogForm
    // frees it.
    const QuietOnExit quiet(dlg.CtrlHandle);
    SendMessageW(dlg.CtrlHandle, WM_SETREDRAW, FALSE, 0);
    // Shown without activation and with redraw off, as a dialog stands before its show animation.
    ShowWindow(dlg.CtrlHandle, SW_SHOWNOACTIVATE);
    dialogForm->redraws.clear();
    AnimShowDialog(&dlg, 120, 255, atFading);

    const std::vector<HWND> windows = ShowRecorder::Windows();
    ASSERT_EQ(windows.size(), 1u);
    const HWND wnd = windows[0];
    // A dialog rises by an eleventh of 255 per frame, 23, 46, 70 and on, reaching 255 only at the
    // eleventh frame; 0 comes before and 255 after, as in a form show.
    EXPECT_EQ(ShowRecorder::Alphas(wnd), (std::vector<int>{0, 23, 46, 70, 93, 116, 139, 162, 185, 209, 232, 255, 255}));
    RECT dlgRect{};
    GetWindowRect(dlg.CtrlHandle, &dlgRect);
    for (const ShowCall& call : ShowRecorder::Calls()) EXPECT_TRUE(call.animating);
    const ShowCall& last = ShowRecorder::Calls().back();
    EXPECT_TRUE(EqualRect(&last.windowRect, &dlgRect));
    EXPECT_EQ(last.Pixel(0, 0), dlg.frameColor);
    EXPECT_EQ(dlg.paintedAnimating, std::vector<bool>{true});
    EXPECT_FALSE(IsWindow(wnd));
    EXPECT_EQ(Application->ComponentCount(), components);
    EXPECT_FALSE(AnimationInProgress);
    EXPECT_EQ(dialogForm->redraws, std::vector<bool>{true});
}

TEST_F(ShowRunTest, LayeredSkinChangeFadesTheNewImageInAndGoes) {
    ShowRecorder recorder;
    // The form is shown before redraw goes off: a skin change animates a window already on screen.
    form->Show();
    SendMessageW(form->Handle(), WM_SETREDRAW, FALSE, 0);
    form->redraws.clear();
    AnimSkinChange(form.get(), 120, 255, atFading);

    const std::vector<HWND> windows = ShowRecorder::Windows();
    ASSERT_EQ(windows.size(), 1u);
    // The same alphas as a form show of 120 ms to 255.
    EXPECT_EQ(ShowRecorder::Alphas(windows[0]), kFormShow120);
    for (const ShowCall& call : ShowRecorder::Calls()) {
        EXPECT_TRUE(call.animating);
        EXPECT_TRUE(call.exStyle & WS_EX_LAYERED);
        EXPECT_TRUE(call.exStyle & WS_EX_NOACTIVATE);
    }
    EXPECT_EQ(ShowRecorder::Calls().back().pixels, ToolkitPicture());
    EXPECT_EQ(provider.paintedAnimating, std::vector<bool>{true});
    EXPECT_FALSE(IsWindow(windows[0]));
    EXPECT_FALSE(AnimationInProgress);
    EXPECT_EQ(form->redraws, std::vector<bool>{true});
}

TEST_F(ShowRunTest, LayeredSkinChangeWithABorderWindowFadesTheOldWindowThreeTimesAsFast) {
    ShowRecorder recorder;
    // A 6 pixel border, so the cover image below is 96 + 12 by 48 + 12.
    ShowBorderForm* border = AddBorder(6);
    form->skinned = true;
    provider.PaintFrameCache();
    border->CreateNewForm();
    const HWND oldWnd = border->AForm->Handle();
    // The old skin's image, one colour, which the old window keeps showing while the new image
    // fades in.
    provider.CoverBmp = FilledBmp(96 + 12, 48 + 12, 0xFF000080);
    provider.frameColor = 0xFF00A000;  // the new skin
    form->Show();
    SendMessageW(form->Handle(), WM_SETREDRAW, FALSE, 0);
    form->redraws.clear();
    AnimSkinChange(form.get(), 120, 255, atFading);

    // The border made a second window for the new image.
    ASSERT_EQ(border->made.size(), 2u);
    const HWND newWnd = border->made[1];
    // Against these new alphas the old window stays at 255 while (255 - new) x 3 is above 255; new
    // 178, 204 and 230 give 231, 153 and 75, and new 255 gives 0.
    EXPECT_EQ(ShowRecorder::Alphas(newWnd), kFormShow120);
    // The old image goes from 255 as (255 - new alpha) x 3.
    EXPECT_EQ(ShowRecorder::Alphas(oldWnd), (std::vector<int>{255, 255, 255, 255, 255, 255, 231, 153, 75, 0, 0}));
    for (const ShowCall& call : ShowRecorder::Calls()) {
        if (call.wnd == oldWnd) {
            EXPECT_EQ(call.Pixel(0, 0), 0xFF000080u);
        }
    }
    EXPECT_EQ(ShowRecorder::Calls().back().Pixel(0, 0), 0xFF00A000u);
    // The cover image is released and the old window freed; the border now holds the new window,
    // given its region once and one update at alpha 255.
    EXPECT_FALSE(provider.CoverBmp);
    EXPECT_FALSE(IsWindow(oldWnd));
    EXPECT_TRUE(IsWindow(newWnd));
    EXPECT_EQ(border->AForm->Handle(), newWnd);
    EXPECT_EQ(border->regions, 1);
    EXPECT_EQ(border->updates, std::vector<BYTE>{255});
    EXPECT_FALSE(AnimationInProgress);
    EXPECT_EQ(form->redraws, std::vector<bool>{true});
}

TEST_F(ShowRunTest, SkinChangeWithoutLayeredWindowsBlendsInTheOutputWindowAndFreesIt) {
    // Built with false: layered windows are reported missing, so the run must fall back to the
    // output window.
    ShowRecorder recorder(false);
    ASSERT_FALSE(LayeredWindowsAvailable());
    form->Show();
    SendMessageW(form->Handle(), WM_SETREDRAW, FALSE, 0);
    form->redraws.clear();
    form->paintedAnimating.clear();
    form->paintedCovered.clear();
    AnimSkinChange(form.get(), 48, 255, atFading);

    // Not one layered call is made.
    EXPECT_TRUE(ShowRecorder::Calls().empty());
    // The new image was painted while the animation ran; the form was
    // redrawn after it.
    ASSERT_GE(form->paintedAnimating.size(), 2u);
    EXPECT_TRUE(form->paintedAnimating.front());
    EXPECT_FALSE(form->paintedAnimating.back());
    // The output window covered the form from the snapshot on.
    EXPECT_TRUE(form->paintedCovered.front());
    // The output window and the snapshot it showed are both freed.
    EXPECT_EQ(OutputWindow, nullptr);
    EXPECT_FALSE(SnapshotBmp);
    EXPECT_FALSE(AnimationInProgress);
    EXPECT_EQ(form->redraws, std::vector<bool>{true});
}

}  // namespace
