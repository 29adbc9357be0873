// The window animations run on shown windows: one real run per kind, the
// layered images followed through the replaced layered-window entries, and
// the windows the snapshots put over a form.
#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "imaging/WindowAnimation.h"
#include "skin/data/sCommonData.h"
#include "skin/data/sSkinManager.h"
#include "skin/forms/HideAnimation.h"
#include "skin/forms/WindowSnapshots.h"
#include "skin/painting/LayeredImages.h"
#include "tests/skin/SnapshotSupport.h"
#include "tests/support/Pump.h"

using namespace snaptest;

namespace {

// The form counts its own destruction through the caller's int, so a test can see whether a hide
// frees the form and how often.
class CountedForm : public TForm {
public:
    explicit CountedForm(int* frees) : TForm(nullptr), frees_(frees) {}
    ~CountedForm() override { ++*frees_; }

private:
    int* frees_;
};

// The 64 by 32 size matches the bitmaps the tests hand to the hide, and left lets two forms be
// placed apart.
TOwnedComponent<TForm> Counted(int* frees, int left = 40, int top = 40) {
    TOwnedComponent<TForm> form(TCustomForm::New<CountedForm>(frees));
    form->SetBorderStyle(bsNone);
    form->SetBounds(left, top, 64, 32);
    return form;
}

// HideTimer may still be null before the first hide; a hide counts as running only while the timer
// holds a form.
bool HideRunning() { return HideTimer && HideTimer->Form; }

// Upper lies above lower with no shown window between them (hidden ones
// may: an owned window stays above its owner, the application's window).
bool JustAbove(HWND upper, HWND lower) {
    // The loop walks the z-order downward from upper, and it also returns false when lower is
    // never met, as when lower lies above upper.
    for (HWND w = GetWindow(upper, GW_HWNDNEXT); w; w = GetWindow(w, GW_HWNDNEXT)) {
        if (w == lower) return true;
        if (IsWindowVisible(w)) return false;
    }
    return false;
}

// Shown without activation: nothing waits for the window manager's focus.
void ShowQuietly(TForm* form) {
    SetWindowPos(form->Handle(), nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

TEST(HideAnimationRun, FadingHideShowsEachFrameThenFreesTheWindow) {
    LayeredSpy spy;
    int frees = 0;
    auto form = Counted(&frees);
    // The handle is taken before the form is moved into the hide, which owns the form from then
    // on.
    const HWND wnd = form->Handle();
    StartHideAnimation(std::move(form), FilledBmp(64, 32, 0xFF808080), 120, 255, atFading);
    ASSERT_TRUE(HideRunning());
    EXPECT_TRUE(IsWindowVisible(wnd));
    const LONG exStyle = GetWindowLongW(wnd, GWL_EXSTYLE);
    EXPECT_TRUE(exStyle & WS_EX_LAYERED);
    EXPECT_TRUE(exStyle & WS_EX_NOACTIVATE);
    EXPECT_TRUE(exStyle & WS_EX_TOPMOST);
    EXPECT_NE(GetActiveWindow(), wnd);
    ASSERT_TRUE(PumpUntil([] { return !HideRunning(); }));
    // The expected alphas are one image at full alpha, ten falling steps down to 0 and a last
    // image at 0, which makes twelve layered calls for the window.
    const std::vector<int> expected{255, 230, 204, 178, 153, 128, 102, 76, 51, 26, 0, 0};
    EXPECT_EQ(spy.Alphas(wnd), expected);
    EXPECT_EQ(frees, 1);
    EXPECT_FALSE(IsWindow(wnd));
    // After the end the window is destroyed and the timer has let go of both bitmaps.
    EXPECT_FALSE(HideTimer->SrcBmp);
    EXPECT_FALSE(HideTimer->DstBmp);
}

TEST(HideAnimationRun, AeroHideEndsAtThreeQuartersAroundTheCentre) {
    LayeredSpy spy;
    int frees = 0;
    auto form = Counted(&frees);
    const HWND wnd = form->Handle();
    StartHideAnimation(std::move(form), FilledBmp(64, 32, 0xFF808080), 120, 255, atAero);
    ASSERT_TRUE(PumpUntil([] { return !HideRunning(); }));
    ASSERT_EQ(spy.Calls().size(), 12u);
    const LayeredCall& last = spy.Calls().back();
    EXPECT_EQ(last.wnd, wnd);
    // The last image keeps three quarters of 64 by 32, that is 48 by 24, centred: (64 - 48) / 2 =
    // 8 and (32 - 24) / 2 = 4. So pixels 8 to 55 across and 4 to 27 down stay painted, and those
    // just outside are empty.
    EXPECT_EQ(last.Pixel(8, 4), 0xFF808080u);
    EXPECT_EQ(last.Pixel(55, 27), 0xFF808080u);
    EXPECT_EQ(last.Pixel(7, 4), 0u);
    EXPECT_EQ(last.Pixel(56, 28), 0u);
    EXPECT_EQ(frees, 1);
}

TEST(HideAnimationRun, ANewHideFreesTheWindowOfTheOneRunning) {
    LayeredSpy spy;
    int firstFrees = 0, secondFrees = 0;
    // The first hide is still running when the second starts, as the assertion below checks.
    StartHideAnimation(Counted(&firstFrees), FilledBmp(64, 32, 0xFF000000), 600, 255, atFading);
    ASSERT_TRUE(HideRunning());
    StartHideAnimation(Counted(&secondFrees, 120), FilledBmp(64, 32, 0xFF000000), 120, 255, atFading);
    // Starting the second hide frees the first form at once, before any message is pumped, and the
    // first form is not freed again later.
    EXPECT_EQ(firstFrees, 1);
    ASSERT_TRUE(PumpUntil([] { return !HideRunning(); }));
    EXPECT_EQ(secondFrees, 1);
    EXPECT_EQ(firstFrees, 1);
}

TEST(HideAnimationRun, WhileTheApplicationTerminatesEveryStepRunsBeforeReturning) {
    LayeredSpy spy;
    Application->Terminate();
    // The pump waits until the application reports terminating before the hide starts.
    ASSERT_TRUE(PumpUntil([] { return Application->Terminated(); }));
    int frees = 0;
    auto form = Counted(&frees);
    const HWND wnd = form->Handle();
    StartHideAnimation(std::move(form), FilledBmp(64, 32, 0xFF000000), 120, 255, atFading);
    // Termination is cancelled only after StartHideAnimation has returned. So the whole hide ran
    // while the application was terminating: all twelve images, the free and the end, with nothing
    // left to pump.
    Application->CancelTerminate();
    EXPECT_EQ(spy.Alphas(wnd).size(), 12u);
    EXPECT_EQ(frees, 1);
    EXPECT_FALSE(HideRunning());
}

TEST(HideAnimationRun, HidingAFormWithoutBorderWindowFadesACoverOfIt) {
    LayeredSpy spy;
    TsSkinManager manager;
    // The manager's form-hide effect sets the fading mode that the alphas below expect.
    manager.AnimEffects()->FormHide()->SetTime(48);
    manager.AnimEffects()->FormHide()->SetMode(atFading);
    TOwnedComponent<TForm> form(TCustomForm::New<TForm>(nullptr));
    form->SetBorderStyle(bsNone);
    form->SetBounds(60, 60, 50, 40);
    ShowQuietly(form.get());
    TsCommonData data(nullptr, false);
    data.FSkinManager = &manager;
    // The frame cache has a zero alpha byte, and the hide's first image shows it opaque.
    data.FCacheBmp = FilledBmp(50, 40, 0x00204060);
    TestProvider provider(form.get());
    provider.FCommonData = &data;
    std::vector<bool> flags;
    // AnimationInProgress is recorded at each frame paint: one paint sees the flag set, and the
    // flag is cleared once AnimHideForm returns.
    provider.onPaintFrame = [&] { flags.push_back(AnimationInProgress); };
    AnimHideForm(&provider);
    EXPECT_FALSE(AnimationInProgress);
    EXPECT_EQ(flags, std::vector<bool>{true});
    ASSERT_TRUE(PumpUntil([] { return !HideRunning(); }));
    // The cover's own image, the hide's first image (the frame cache made
    // opaque), then the four steps and the last.
    const auto& calls = spy.Calls();
    ASSERT_EQ(calls.size(), 7u);
    EXPECT_TRUE(calls[0].animating);
    EXPECT_TRUE(calls[1].animating);
    EXPECT_EQ(calls[0].wnd, calls[1].wnd);
    // The faded window is the cover, not the form, and the cover is destroyed when the hide ends.
    EXPECT_NE(calls[0].wnd, form->Handle());
    EXPECT_EQ(calls[1].Pixel(49, 39), 0xFF204060u);
    const std::vector<int> expected{255, 255, 191, 128, 64, 0, 0};
    EXPECT_EQ(spy.Alphas(), expected);
    EXPECT_FALSE(IsWindow(calls[0].wnd));
}

// A border window procedure that passes everything on.
struct BorderProcStandIn {
    TWndMethod next;
    void Proc(TMessage& msg) { next(msg); }
};

TEST(HideAnimationRun, HidingADialogFadesItsBorderWindowAndFreesIt) {
    LayeredSpy spy;
    TsSkinManager manager;
    manager.AnimEffects()->DialogHide()->SetTime(48);
    manager.AnimEffects()->DialogHide()->SetMode(atAero);
    TsCommonData data(nullptr, false);
    data.FSkinManager = &manager;
    data.FCacheBmp = FilledBmp(50, 40, 0xFF102030);
    TOwnedComponent<TForm> dialog(TCustomForm::New<TForm>(nullptr));
    TestDialogWnd dlg;
    dlg.CtrlHandle = dialog->Handle();
    dlg.SkinData = &data;
    int frees = 0;
    auto border = std::make_unique<TestBorderForm>();
    // The border's form is the counted one, so its free after the hide shows up in frees.
    border->AForm = Counted(&frees, 100, 100);
    const HWND wnd = border->AForm->Handle();
    // The border's own procedure stands in front of the window's; the hide
    // gives the window its earlier procedure and owner back.
    border->OldBorderProc = border->AForm->WindowProc;
    BorderProcStandIn standIn{border->AForm->WindowProc};
    border->AForm->WindowProc = TWndMethod::Of<&BorderProcStandIn::Proc>(&standIn);
    border->ParentHandle = dlg.CtrlHandle;
    const TWndMethod earlier = border->OldBorderProc;
    dlg.BorderForm = std::move(border);
    // After AnimHideDialog the dialog holds no border form, and the hide runs on the border's
    // window.
    AnimHideDialog(&dlg);
    EXPECT_FALSE(AnimationInProgress);
    EXPECT_FALSE(dlg.BorderForm);
    ASSERT_TRUE(HideRunning());
    EXPECT_TRUE(HideTimer->Form->WindowProc == earlier);
    EXPECT_EQ(GetWindow(wnd, GW_OWNER), dlg.CtrlHandle);
    ASSERT_FALSE(spy.Calls().empty());
    // The first image is the frame cache, drawn while AnimationInProgress was set.
    EXPECT_TRUE(spy.Calls().front().animating);
    EXPECT_EQ(spy.Calls().front().Pixel(49, 39), 0xFF102030u);
    ASSERT_TRUE(PumpUntil([] { return !HideRunning(); }));
    // Unlike the form hide, no cover image comes first: there is one full image, four steps and
    // the last image.
    const std::vector<int> expected{255, 191, 128, 64, 0, 0};
    EXPECT_EQ(spy.Alphas(wnd), expected);
    EXPECT_EQ(frees, 1);
}

TEST(CoverFormTest, CoverHasTheWindowsPlaceRegionAndAnOpaqueImage) {
    LayeredSpy spy;
    TOwnedComponent<TForm> source(TCustomForm::New<TForm>(nullptr));
    source->SetBorderStyle(bsNone);
    source->SetBounds(70, 80, 60, 40);
    ShowQuietly(source.get());
    // The source is clipped to its left 50 of 60 columns, and the cover must take the same region.
    SetWindowRgn(source->Handle(), CreateRectRgn(0, 0, 50, 40), TRUE);
    const HWND active = GetActiveWindow();
    // MakeCoverForm shows the cover without taking activation, so the active window stays as it
    // was.
    TOwnedComponent<TForm> cover = MakeCoverForm(source->Handle());
    ASSERT_TRUE(cover);
    const HWND wnd = cover->Handle();
    EXPECT_EQ(cover->Tag(), -98);
    const LONG exStyle = GetWindowLongW(wnd, GWL_EXSTYLE);
    EXPECT_EQ(exStyle & (WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW | WS_EX_LAYERED),
              WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW | WS_EX_LAYERED);
    EXPECT_TRUE(IsWindowVisible(wnd));
    EXPECT_EQ(GetActiveWindow(), active);
    RECT a{}, b{};
    GetWindowRect(wnd, &a);
    GetWindowRect(source->Handle(), &b);
    EXPECT_TRUE(EqualRect(&a, &b));
    HRGN coverRgn = CreateRectRgn(0, 0, 0, 0), expected = CreateRectRgn(0, 0, 50, 40);
    EXPECT_NE(GetWindowRgn(wnd, coverRgn), ERROR);
    EXPECT_TRUE(EqualRgn(coverRgn, expected));
    DeleteObject(coverRgn);
    DeleteObject(expected);
    // The cover gets exactly one layered image, which spans the whole 60 by 40 window rather than
    // the region, and every pixel in it is opaque.
    ASSERT_EQ(spy.Calls().size(), 1u);
    const LayeredCall& call = spy.Calls()[0];
    EXPECT_EQ(call.blend.SourceConstantAlpha, 255);
    EXPECT_FALSE(call.moved);
    ASSERT_EQ(call.pixels.size(), 60u * 40u);
    for (uint32_t pixel : call.pixels) ASSERT_EQ(pixel >> 24, 255u);
}

TEST(SnapshotWindowTest, OutputWindowCoversATopLevelFormJustAboveIt) {
    TOwnedComponent<TForm> form(TCustomForm::New<TForm>(nullptr));
    form->SetBorderStyle(bsNone);
    form->SetBounds(50, 60, 90, 70);
    ShowQuietly(form.get());
    const HWND active = GetActiveWindow();
    RECT before{};
    GetWindowRect(form->Handle(), &before);
    // PrepareSnapshotWindow sizes SnapshotBmp to the form and puts OutputWindow over the form with
    // the form's rect, directly above it in z-order. It does so without moving the form or
    // changing activation.
    PrepareSnapshotWindow(form.get());
    ASSERT_NE(OutputWindow, nullptr);
    ASSERT_NE(SnapshotBmp, nullptr);
    EXPECT_EQ(SnapshotBmp->Width(), form->Width());
    EXPECT_EQ(SnapshotBmp->Height(), form->Height());
    const HWND out = OutputWindow->Handle();
    EXPECT_TRUE(IsWindowVisible(out));
    RECT r{}, after{};
    GetWindowRect(out, &r);
    GetWindowRect(form->Handle(), &after);
    EXPECT_TRUE(EqualRect(&r, &before));
    EXPECT_TRUE(EqualRect(&after, &before));
    EXPECT_TRUE(JustAbove(out, form->Handle()));
    EXPECT_EQ(GetActiveWindow(), active);
    // FreeSnapshotWindow leaves OutputWindow null again.
    FreeSnapshotWindow();
    EXPECT_EQ(OutputWindow, nullptr);
}

TEST(SnapshotWindowTest, OutputWindowOfAChildFormIsItsSiblingWithItsBounds) {
    TOwnedComponent<TForm> host(TCustomForm::New<TForm>(nullptr));
    host->SetBorderStyle(bsNone);
    host->SetBounds(50, 60, 200, 150);
    ShowQuietly(host.get());
    TOwnedComponent<TForm> form(TCustomForm::New<TForm>(nullptr));
    form->SetBorderStyle(bsNone);
    form->SetParent(host.get());
    form->SetBounds(10, 20, 80, 60);
    ShowQuietly(form.get());
    // For a child form the output window gets the same parent. Its BoundsRect, in the host's
    // client coordinates, then equals the form's, and it is a sibling lying just above the form.
    PrepareSnapshotWindow(form.get());
    ASSERT_NE(OutputWindow, nullptr);
    EXPECT_EQ(OutputWindow->Parent(), host.get());
    const RECT bounds = OutputWindow->BoundsRect(), expected = form->BoundsRect();
    EXPECT_TRUE(EqualRect(&bounds, &expected));
    const HWND out = OutputWindow->Handle();
    EXPECT_EQ(GetParent(out), host->Handle());
    EXPECT_TRUE(IsWindowVisible(out));
    EXPECT_TRUE(JustAbove(out, form->Handle()));
    // The output window is freed here too, so OutputWindow does not carry over into later tests.
    FreeSnapshotWindow();
}

}  // namespace
