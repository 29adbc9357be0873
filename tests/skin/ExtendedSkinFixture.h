// A hook test over a generated skin that the test program extends with its
// own sections and pictures: the skin is written and loaded once per
// program into a manager that is the default one while it lives, with a
// hidden spy window (hooktest's) as the parent of the controls made.
// Extension supplies `static void Extend(skingen::SkinGenerator&)` and
// `static void Rewrite(const skingen::SkinGenerator&, const std::wstring&
// folder)` (pictures the generator cannot draw, written over its files).
#pragma once

#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "imaging/AlphaComposition.h"
#include "skin/data/sCommonData.h"
#include "skin/data/sSkinManager.h"
#include "tests/skin/HookFixture.h"
#include "tests/skin/ManagerFixture.h"
#include "tests/skin/SkinGenerator.h"
#include "tests/support/Scratch.h"
#include "toolkit/graphics/Bitmap.h"

namespace extskin {

// A solid state colour of a picture the test requests.
inline skingen::MaskRequest SolidStates(int imageCount, int w, int h, std::vector<TColor> colors) {
    skingen::MaskRequest r;
    r.form = skingen::ImageForm::Bang;
    r.file = skingen::FileKind::Bmp32;
    r.imageCount = imageCount;
    r.maskType = 0;
    r.stateWidth = w;
    r.stateHeight = h;
    r.colors = std::move(colors);
    return r;
}

// The window printed (WM_PRINT) into a new 32-bit bitmap over black.
inline std::unique_ptr<TBitmap> Print(HWND wnd) { return hooktest::PrintOverBlack(wnd); }

// The colour (RGB as a TColor) at (x, y) of a bitmap.
inline TColor At(TBitmap* bmp, int x, int y) { return hooktest::RgbAt(bmp, x, y); }

// Whether two bitmaps of one size hold the same colours.
inline bool SamePixels(TBitmap* a, TBitmap* b) {
    if (a->Width() != b->Width() || a->Height() != b->Height()) return false;
    for (int y = 0; y < a->Height(); ++y)
        for (int x = 0; x < a->Width(); ++x)
            if (At(a, x, y) != At(b, x, y)) return false;
    return true;
}

template <class Extension>
class ExtendedSkinTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_BAR_CLASSES | ICC_TAB_CLASSES | ICC_UPDOWN_CLASS};
        InitCommonControlsEx(&icc);
        shared = std::make_unique<Shared>();
        Extension::Extend(shared->skin);
        const std::wstring folder = shared->dir / L"Test";
        ASSERT_TRUE(shared->skin.WriteFolder(folder));
        Extension::Rewrite(shared->skin, folder + L"\\");
        shared->manager->SetSkinDirectory(shared->dir.path());
        shared->manager->SetSkinName(L"Test");
    }
    static void TearDownTestSuite() { shared.reset(); }
    void SetUp() override {
        manager = shared->manager.get();
        ASSERT_TRUE(manager->SkinData->Active);
        ASSERT_EQ(DefaultSkinManager, manager);
        hooktest::RegisterSpyClass();
        host.reset(CreateWindowExW(0, hooktest::kSpyClass, L"host", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 40, 30, 400,
                                   300, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr));
        ASSERT_TRUE(host);
        hooktest::spy.Clear();
        hooktest::spy.skinAnswer = 0;
        manager->SetActiveControl(nullptr);
    }
    void TearDown() override {
        for (HWND wnd : children_)
            if (IsWindow(wnd)) DestroyWindow(wnd);
        children_.clear();
        host.reset();
    }
    HWND Child(const wchar_t* cls, DWORD style, int x, int y, int w, int h, HWND parent = nullptr) {
        HWND wnd = CreateWindowExW(0, cls, L"", WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent ? parent : host.get(),
                                   nullptr, GetModuleHandleW(nullptr), nullptr);
        EXPECT_TRUE(wnd) << cls;
        children_.push_back(wnd);
        return wnd;
    }
    const skingen::SkinGenerator& Skin() const { return shared->skin; }

    struct Shared {
        ScratchDir dir{L"extskins"};
        mgrtest::CaughtBoxes boxes;
        skingen::SkinGenerator skin;
        std::unique_ptr<TsSkinManager> manager = std::make_unique<TsSkinManager>();
    };
    static inline std::unique_ptr<Shared> shared;
    TsSkinManager* manager = nullptr;
    hooktest::OwnedWindow host;
    std::vector<HWND> children_;
};

}  // namespace extskin
