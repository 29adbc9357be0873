// A whole skinned form measured: a 1280 x 800 toolkit form with a main menu
// and one control of each kind the library hooks, skinned with the
// generated skin (menu line, caption buttons, border window with shadow),
// repainted fully and sized step by step, and the same form unskinned. It
// prints "Repaint skinned MS unskinned MS" and "Size skinned MS unskinned
// MS", each the time per repaint or step. The number of repaints and steps
// is 100, or VX_FORM_BENCH_STEPS. Targets: a full repaint at most 16 ms, a
// size step at most 33 ms.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "imaging/WindowAnimation.h"
#include "skin/data/sCommonData.h"
#include "skin/data/sSkinManager.h"
#include "skin/forms/sSkinProvider.h"
#include "tests/skin/ProviderFixture.h"
#include "tests/skin/WholeForm.h"
#include "toolkit/windows/Forms.h"

namespace {

int Steps() {
    const char* text = std::getenv("VX_FORM_BENCH_STEPS");
    const int steps = text ? std::atoi(text) : 100;
    return steps > 0 ? steps : 100;
}

double Now() {
    LARGE_INTEGER f, c;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&c);
    return 1000.0 * static_cast<double>(c.QuadPart) / static_cast<double>(f.QuadPart);
}

class FormBench : public provtest::ProviderTest {
protected:
    void SetUp() override {
        provtest::ProviderTest::SetUp();
        INITCOMMONCONTROLSEX icc{sizeof icc, ICC_WIN95_CLASSES};
        InitCommonControlsEx(&icc);
        savedExtended = manager->ExtendedBorders();
        savedShadow = manager->FormShadowSize;
        manager->SetExtendedBorders(true);
        manager->FormShadowSize = RECT{6, 5, 7, 8};
    }
    void TearDown() override {
        manager->SetExtendedBorders(savedExtended);
        manager->FormShadowSize = savedShadow;
    }

    // The form with its menus, frame and controls (WholeForm.h), hidden; the
    // class lists name its controls while it lives.
    provtest::FormPtr MakeWholeForm() {
        wholeform::WholeFormOptions options;
        options.width = 1280;
        options.height = 800;
        return wholeform::WholeForm(options).TakeForm();
    }

    // Shown as the toolkit shows a form: a form that is not Showing gets
    // neither its skinned frame painted nor its controls hooked.
    static void Show(TForm* form) {
        form->SetVisible(true);
        UpdateWindow(form->Handle());
    }

    // Per repaint of the frame (cache made anew), the window and its
    // children, and the border window.
    static double RepaintMs(TForm* form, TsSkinProvider* provider, int steps) {
        const double start = Now();
        for (int i = 0; i < steps; ++i) {
            if (provider) provider->FCommonData->BGChanged = true;
            RedrawWindow(form->Handle(), nullptr, nullptr,
                         RDW_FRAME | RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
            if (provider && provider->BorderForm) provider->BorderForm->UpdateExBordersPos(true, 255);
        }
        GdiFlush();
        return (Now() - start) / steps;
    }

    // Per size step, growing and shrinking by 4 pixels a step.
    static double SizeMs(TForm* form, int steps) {
        const double start = Now();
        for (int i = 0; i < steps; ++i) {
            const int d = 4 * (i % 20 < 10 ? i % 10 : 10 - i % 10);
            SetWindowPos(form->Handle(), nullptr, 0, 0, 1280 - d, 800 - d, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            UpdateWindow(form->Handle());
        }
        GdiFlush();
        return (Now() - start) / steps;
    }

    bool savedExtended = false;
    RECT savedShadow{};
};

TEST_F(FormBench, RepaintAndSizeAWholeForm) {
    const int steps = Steps();

    provtest::FormPtr plain = MakeWholeForm();
    Show(plain.get());
    const double plainRepaint = RepaintMs(plain.get(), nullptr, steps);
    const double plainSize = SizeMs(plain.get(), steps);
    plain.reset();

    provtest::FormPtr form = MakeWholeForm();
    auto* provider = new TsSkinProvider(form.get());  // owned by the form
    Show(form.get());
    provider->UpdateBorderForm(true);
    AnimationInProgress = false;
    ASSERT_TRUE(provider->FCommonData->Skinned());
    ASSERT_TRUE(provider->BorderForm) << "the border window is part of what is measured";
    ASSERT_TRUE(provider->MenuPresent());
    ASSERT_TRUE(provider->Adapter) << "the controls' hooks are part of what is measured";
    const double skinnedRepaint = RepaintMs(form.get(), provider, steps);
    const double skinnedSize = SizeMs(form.get(), steps);

    std::printf("Repaint skinned %.2f unskinned %.2f\n", skinnedRepaint, plainRepaint);
    std::printf("Size skinned %.2f unskinned %.2f\n", skinnedSize, plainSize);
    // Still whole after all of it: the cache has the form's size and more.
    RECT r{};
    GetWindowRect(form->Handle(), &r);
    EXPECT_GE(provider->FCommonData->FCacheBmp->Width(), r.right - r.left);
}

}  // namespace
