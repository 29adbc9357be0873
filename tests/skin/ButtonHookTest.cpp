// The button hooks on hidden windows: standard "button" windows of each
// type and the test-only toolkit buttons, printed into bitmaps and read at
// chosen points against the generated skin's colours: the pressed shift,
// the disabled blend, the check marks by state, the text layouts of check
// boxes, the caption's wrapping, the focus frame, the image of each state
// of a toolkit button and where its alignment puts it, the bit button's
// glyph layouts, owner-drawn buttons drawing themselves over the skinned
// background, and the images of dialog buttons.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "imaging/AlphaComposition.h"
#include "imaging/ColorAdjustment.h"
#include "imaging/sMessages.h"
#include "skin/data/sCommonData.h"
#include "skin/data/sSkinManager.h"
#include "skin/hooks/ButtonHooks.h"
#include "skin/painting/ControlPartPainting.h"
#include "tests/skin/ButtonTestControls.h"
#include "tests/skin/HookFixture.h"
#include "toolkit/graphics/Bitmap.h"
#include "toolkit/graphics/Canvas.h"
#include "toolkit/graphics/GdiScopes.h"
#include "toolkit/graphics/ImageList.h"
#include "toolkit/windows/Forms.h"

namespace {

using namespace hooktest;
using buttontest::TBitBtn;
using buttontest::TButton;

constexpr int kBand = 3;  // the face border's bands

const char* const kCheckMasks[] = {"BOXCHECKED",   "BOXUNCHECKED",   "BOXGRAYED",
                                   "RADIOCHECKED", "RADIOUNCHECKED", "RADIOGRAYED"};

// The face and check masks as plain colours: a face border of solid states
// with 3-pixel bands, check masks of three 13 x 13 states whose mask half
// lets the state colour through unchanged.
void ExtendSkin(skingen::SkinGenerator& skin) {
    skin.Set("BUTTON", "HOTTRANSPARENCY", 0);
    skin.Set("BUTTON", "GSIZE", 0);
    skin.Set("BUTTON", "HGSIZE", 0);
    skingen::MaskRequest face;
    face.imageCount = 3;
    face.maskType = 0;
    face.stateWidth = 18;
    face.stateHeight = 18;
    face.giveWidths = true;
    face.wl = face.wt = face.wr = face.wb = kBand;
    face.corner = skingen::CornerShape{2, skingen::kKeyPixel};
    skin.AddImage("BUTTON", "BORDERSMASK", face);
    skingen::MaskRequest box;
    box.form = skingen::ImageForm::Bang;
    box.file = skingen::FileKind::Bmp24;
    box.imageCount = 3;
    box.maskType = 1;
    box.stateWidth = 13;
    box.stateHeight = 13;
    box.maskGreys = {0, 0, 0};
    for (const char* name : kCheckMasks) skin.AddImage("GLOBALINFO", name, box);
}

// Writes a skin into the fixture's folder under name and points manager at it.
void LoadInto(TsSkinManager* manager, const skingen::SkinGenerator& skin, const std::wstring& folder,
              const std::wstring& name) {
    ASSERT_TRUE(skin.WriteFolder(folder + L"\\" + name));
    manager->SetSkinDirectory(folder);
    manager->SetSkinName(name);
}

class ButtonHookTest : public HookTest {
protected:
    static void SetUpTestSuite() {
        shared = std::make_unique<Shared>();
        shared->skin.Set("GLOBALINFO", "BORDERCOLOR", static_cast<long long>(kBorder));
        ExtendSkin(shared->skin);
        LoadInto(shared->manager.get(), shared->skin, shared->dir.path(), L"Buttons");
    }
    void SetUp() override {
        HookTest::SetUp();
        manager->SetActiveControl(nullptr);
    }

    HWND Button(DWORD style, const wchar_t* text = L"Press", int w = 90, int h = 30, DWORD exStyle = 0) {
        HWND wnd = CreateWindowExW(exStyle, L"BUTTON", text, WS_CHILD | WS_VISIBLE | style, 10, 10, w, h, host.get(),
                                   nullptr, GetModuleHandleW(nullptr), nullptr);
        EXPECT_TRUE(wnd);
        children_.push_back(wnd);
        return wnd;
    }
    template <class T>
    THookOwner<T> HookAs(HWND wnd, const std::wstring& section = L"", TsCommonData* data = nullptr,
                         TsSkinManager* other = nullptr) {
        return MakeHook<T>(wnd, data, other ? other : manager, section, false);
    }

    // The window printed into a new 32-bit bitmap over black.
    static std::unique_ptr<TBitmap> Print(HWND wnd) { return hooktest::PrintOverBlack(wnd); }
    static TColor At(TBitmap* bmp, int x, int y) { return hooktest::RgbAt(bmp, x, y); }

    // The bounds of the pixels of `inside` that differ from `ground`
    // (empty when none).
    static RECT InkBounds(TBitmap* bmp, const RECT& inside, TColor ground) {
        RECT b{LONG_MAX, LONG_MAX, LONG_MIN, LONG_MIN};
        for (int y = inside.top; y < inside.bottom; ++y)
            for (int x = inside.left; x < inside.right; ++x)
                if (At(bmp, x, y) != ground) {
                    b.left = std::min<LONG>(b.left, x);
                    b.top = std::min<LONG>(b.top, y);
                    b.right = std::max<LONG>(b.right, x + 1);
                    b.bottom = std::max<LONG>(b.bottom, y + 1);
                }
        return b.left == LONG_MAX ? RECT{} : b;
    }
    // The bounds of the pixels of exactly one colour.
    static RECT ColorBounds(TBitmap* bmp, TColor color) {
        RECT b{LONG_MAX, LONG_MAX, LONG_MIN, LONG_MIN};
        for (int y = 0; y < bmp->Height(); ++y)
            for (int x = 0; x < bmp->Width(); ++x)
                if (At(bmp, x, y) == (color & 0xFFFFFF)) {
                    b.left = std::min<LONG>(b.left, x);
                    b.top = std::min<LONG>(b.top, y);
                    b.right = std::max<LONG>(b.right, x + 1);
                    b.bottom = std::max<LONG>(b.bottom, y + 1);
                }
        return b.left == LONG_MAX ? RECT{} : b;
    }
    static int CountColor(TBitmap* bmp, TColor color) {
        int n = 0;
        for (int y = 0; y < bmp->Height(); ++y)
            for (int x = 0; x < bmp->Width(); ++x) n += At(bmp, x, y) == (color & 0xFFFFFF);
        return n;
    }
    // 40 % of the control's colour over 60 % of the background, per channel.
    static TColor Blend40(TColor control, TColor background) {
        TColor out = 0;
        for (int shift = 0; shift < 24; shift += 8) {
            const double c = (control >> shift) & 0xFF, b = (background >> shift) & 0xFF;
            out |= static_cast<TColor>(std::lround(b - (b - c) * 0.4)) << shift;
        }
        return out;
    }
    static bool Near(TColor a, TColor b, int tolerance = 1) {
        for (int shift = 0; shift < 24; shift += 8)
            if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > tolerance)
                return false;
        return true;
    }

    const TsGeneralData& Section(const wchar_t* name) const {
        return manager->gd[static_cast<size_t>(manager->GetSkinIndex(name))];
    }
    TColor Background() const { return manager->GetGlobalColor() & 0xFFFFFF; }
    const skingen::MaskExpect& CheckMask(const char* name) const { return *shared->skin.Mask("GLOBALINFO", name); }
    static RECT Interior(TBitmap* bmp) {
        return RECT{kBand + 1, kBand + 1, bmp->Width() - kBand - 1, bmp->Height() - kBand - 1};
    }
};

// ---- Kinds -----------------------------------------------------------------------------

// Every kind is made through its class reference and takes its default
// section when none is given; the check box learns whether it is owner-drawn.
TEST_F(ButtonHookTest, EachKindIsMadeThroughItsClassReferenceWithItsDefaultSection) {
    struct Row {
        TacMainWndClass cls;
        DWORD style;
        const wchar_t* section;
    };
    const Row rows[] = {
        {HookClass<TacBtnWnd>(), BS_PUSHBUTTON, L"BUTTON"},
        {HookClass<TacBitBtnWnd>(), BS_PUSHBUTTON | BS_BITMAP, L"BUTTON"},
        {HookClass<TacButtonWnd>(), BS_PUSHBUTTON, L"BUTTON"},
        {HookClass<TacCheckBoxWnd>(), BS_AUTOCHECKBOX, L"CHECKBOX"},
        {HookClass<TacCheckBoxWnd>(), BS_OWNERDRAW, L"CHECKBOX"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << std::hex << row.style);
        HWND wnd = Button(row.style);
        auto hook = row.cls.Create(wnd, nullptr, manager, L"", false);
        ASSERT_TRUE(hook);
        EXPECT_EQ(FindHook(wnd), hook.get());
        EXPECT_EQ(hook->SkinData->SkinSection(), row.section);
        if (auto* box = dynamic_cast<TacCheckBoxWnd*>(hook.get())) {
            EXPECT_EQ(box->OwnerDraw, row.style == BS_OWNERDRAW);
        }
    }
}

// ---- Push buttons ----------------------------------------------------------------------

// BM_SETSTATE pressed: the face takes its pressed image and the caption
// moves one pixel right and down; released, it goes back.
TEST_F(ButtonHookTest, APressedButtonShowsItsCaptionOnePixelRightAndDown) {
    HWND wnd = Button(BS_PUSHBUTTON, L"Press");
    auto hook = HookAs<TacBtnWnd>(wnd);
    const auto up = Print(wnd);
    const TColor face = At(up.get(), kBand + 1, kBand + 1);
    EXPECT_EQ(face, Section(L"BUTTON").Color & 0xFFFFFF);
    const RECT upText = InkBounds(up.get(), Interior(up.get()), face);
    ASSERT_FALSE(IsRectEmpty(&upText));

    SendMessageW(wnd, BM_SETSTATE, TRUE, 0);
    EXPECT_TRUE(hook->Down());
    EXPECT_EQ(hook->CurrentState(), 2);
    const auto down = Print(wnd);
    const TColor pressedFace = At(down.get(), kBand + 1, kBand + 1);
    EXPECT_EQ(pressedFace, Section(L"BUTTON").HotColor & 0xFFFFFF);
    RECT downText = InkBounds(down.get(), Interior(down.get()), pressedFace);
    OffsetRect(&downText, -1, -1);
    EXPECT_TRUE(EqualRect(&downText, &upText));

    SendMessageW(wnd, BM_SETSTATE, FALSE, 0);
    const auto again = Print(wnd);
    const RECT againText = InkBounds(again.get(), Interior(again.get()), face);
    EXPECT_TRUE(EqualRect(&againText, &upText));
}

// A disabled push button: every pixel is 40 % of the enabled one over the
// parent's background.
TEST_F(ButtonHookTest, ADisabledButtonIsBlendedFortyPercentIntoTheParentBackground) {
    HWND wnd = Button(BS_PUSHBUTTON, L"Off");
    auto hook = HookAs<TacBtnWnd>(wnd);
    const auto enabled = Print(wnd);
    EnableWindow(wnd, FALSE);
    const auto disabled = Print(wnd);
    const TColor bg = Background();
    for (POINT p : {POINT{kBand + 1, kBand + 1}, POINT{1, 15}, POINT{45, kBand + 1}, POINT{88, 28}}) {
        SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
        EXPECT_TRUE(Near(At(disabled.get(), p.x, p.y), Blend40(At(enabled.get(), p.x, p.y), bg)))
            << std::hex << At(disabled.get(), p.x, p.y);
    }
}

// The caption is wrapped (0x51, measured with 0xC51) unless the button is
// BS_MULTILINE, whose caption stays on one line (0x41, measured with 0xC41).
TEST_F(ButtonHookTest, TheCaptionWrapsExceptOnAMultiLineButton) {
    const wchar_t* text = L"alpha beta gamma delta";
    struct Row {
        DWORD style;
        bool wraps;
    };
    for (const Row& row : {Row{BS_PUSHBUTTON, true}, Row{BS_PUSHBUTTON | BS_MULTILINE, false}}) {
        SCOPED_TRACE(testing::Message() << std::hex << row.style);
        HWND wnd = Button(row.style, text, 70, 60);
        auto hook = HookAs<TacBtnWnd>(wnd);
        const auto bmp = Print(wnd);
        const RECT ink = InkBounds(bmp.get(), Interior(bmp.get()), At(bmp.get(), kBand + 1, kBand + 1));
        ASSERT_FALSE(IsRectEmpty(&ink));
        TEXTMETRICW tm{};
        {
            const WindowDc dc(wnd);
            auto font = reinterpret_cast<HFONT>(SendMessageW(wnd, WM_GETFONT, 0, 0));
            const SelectionScope selected(dc.get(), font ? font : GetStockObject(SYSTEM_FONT));
            GetTextMetricsW(dc.get(), &tm);
        }
        const int lines = (ink.bottom - ink.top + tm.tmHeight - 1) / tm.tmHeight;
        if (row.wraps)
            EXPECT_GE(lines, 2);
        else
            EXPECT_EQ(lines, 1);
        // An unwrapped caption wider than the button runs to both edges.
        if (!row.wraps) {
            EXPECT_EQ(ink.left, kBand + 1);
        }
    }
}

// The dotted focus frame around a focused button's caption only with the
// section's ShowFocus.
TEST_F(ButtonHookTest, TheFocusFrameShowsOnlyWithShowFocus) {
    auto& section = manager->gd[static_cast<size_t>(manager->GetSkinIndex(L"BUTTON"))];
    const bool saved = section.ShowFocus;
    for (bool showFocus : {true, false}) {
        SCOPED_TRACE(showFocus);
        section.ShowFocus = showFocus;
        HWND wnd = Button(BS_PUSHBUTTON, L"Focus");
        auto hook = HookAs<TacBtnWnd>(wnd);
        EXPECT_EQ(CountColor(Print(wnd).get(), clBlack), 0);
        SendMessageW(wnd, WM_SETFOCUS, 0, 0);
        ASSERT_NE(SendMessageW(wnd, BM_GETSTATE, 0, 0) & BST_FOCUS, 0);
        EXPECT_TRUE(hook->SkinData->FFocused);
        const auto bmp = Print(wnd);
        if (showFocus)
            EXPECT_GT(CountColor(bmp.get(), clBlack), 4);
        else
            EXPECT_EQ(CountColor(bmp.get(), clBlack), 0);
    }
    section.ShowFocus = saved;
}

// The manager's active control is the hovered one: a push button that is
// it shows its hot face and lets go of it when the mouse leaves; a check
// box becomes it on a hit test while enabled.
TEST_F(ButtonHookTest, TheActiveControlIsTheHoveredOne) {
    HWND button = Button(BS_PUSHBUTTON, L"Hot");
    auto buttonHook = HookAs<TacBtnWnd>(button);
    manager->SetActiveControl(button);
    EXPECT_EQ(buttonHook->CurrentState(), 1);
    const auto hot = Print(button);
    EXPECT_EQ(At(hot.get(), kBand + 1, kBand + 1), Section(L"BUTTON").HotColor & 0xFFFFFF);
    SendMessageW(button, WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(manager->ActiveControl(), nullptr);
    EXPECT_EQ(buttonHook->CurrentState(), 0);

    HWND box = Button(BS_AUTOCHECKBOX, L"Box", 90, 21);
    auto boxHook = HookAs<TacCheckBoxWnd>(box);
    EnableWindow(box, FALSE);
    SendMessageW(box, WM_NCHITTEST, 0, MAKELPARAM(15, 15));
    EXPECT_EQ(manager->ActiveControl(), nullptr);
    EnableWindow(box, TRUE);
    SendMessageW(box, WM_NCHITTEST, 0, MAKELPARAM(15, 15));
    EXPECT_EQ(manager->ActiveControl(), box);
    EXPECT_EQ(boxHook->CtlState(), 1);
    manager->SetActiveControl(nullptr);
}

// A dialog's default button is drawn in state 1 but is not in the active
// state: moving it repaints it only when its section shows the parent in
// the normal state, not for a see-through hot look.
TEST_F(ButtonHookTest, AMovedDefaultDialogButtonIsNotRepaintedForItsHotLook) {
    HWND wnd = Button(BS_DEFPUSHBUTTON, L"Default");
    auto hook = HookAs<TacBtnWnd>(wnd);
    ASSERT_EQ(hook->CurrentState(), 1);
    TsGeneralData& section = manager->gd[static_cast<size_t>(manager->GetSkinIndex(L"BUTTON"))];
    ASSERT_EQ(section.Transparency, 0);
    const int hotTransparency = section.HotTransparency;
    section.HotTransparency = 50;
    Print(wnd);
    ASSERT_FALSE(hook->SkinData->BGChanged);
    SendMessageW(wnd, WM_MOVE, 0, MAKELPARAM(12, 12));
    const bool repainted = hook->SkinData->BGChanged;
    section.HotTransparency = hotTransparency;
    EXPECT_FALSE(repainted);
}

// ---- Check boxes and radio buttons -------------------------------------------------------

// The mark of each state and kind: the mask's normal image at the left,
// vertically centred.
TEST_F(ButtonHookTest, EachCheckStateShowsItsMask) {
    struct Row {
        DWORD style;
        WPARAM check;
        const char* mask;
    };
    const Row rows[] = {
        {BS_AUTOCHECKBOX, BST_UNCHECKED, "BOXUNCHECKED"},  {BS_AUTOCHECKBOX, BST_CHECKED, "BOXCHECKED"},
        {BS_AUTO3STATE, BST_INDETERMINATE, "BOXGRAYED"},   {BS_AUTORADIOBUTTON, BST_UNCHECKED, "RADIOUNCHECKED"},
        {BS_AUTORADIOBUTTON, BST_CHECKED, "RADIOCHECKED"}, {BS_RADIOBUTTON, BST_CHECKED, "RADIOCHECKED"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.mask);
        HWND wnd = Button(row.style, L"Check", 90, 21);
        auto hook = HookAs<TacCheckBoxWnd>(wnd);
        SendMessageW(wnd, BM_SETCHECK, row.check, 0);
        const auto bmp = Print(wnd);
        const TColor mark = CheckMask(row.mask).StateColor(0) & 0xFFFFFF;
        const int top = (21 - 13) / 2;
        EXPECT_EQ(At(bmp.get(), 6, top + 6), mark);
        EXPECT_EQ(At(bmp.get(), 12, top + 12), mark);
        EXPECT_NE(At(bmp.get(), 13, top + 6), mark);
        EXPECT_NE(At(bmp.get(), 6, top - 1), mark);
    }
}

// A radio button reported grayed (no standard radio button keeps that
// state: a later subclasser answers it) shows the check box's grayed mask.
WNDPROC grayedPrevious = nullptr;
LRESULT CALLBACK ReportGrayed(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    const LRESULT result = CallWindowProcW(grayedPrevious, wnd, msg, wParam, lParam);
    return msg == BM_GETSTATE ? ((result & ~3) | BST_INDETERMINATE) : result;
}
TEST_F(ButtonHookTest, AGrayedRadioButtonShowsTheGrayedCheckBoxMask) {
    HWND wnd = Button(BS_AUTORADIOBUTTON, L"Radio", 90, 21);
    auto hook = HookAs<TacCheckBoxWnd>(wnd);
    grayedPrevious = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ReportGrayed)));  // test-only subclasser
    EXPECT_EQ(hook->State(), cbGrayed);
    const auto bmp = Print(wnd);
    SetWindowLongPtrW(wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(grayedPrevious));
    EXPECT_EQ(CheckBoxStyle & 0xF, static_cast<DWORD>(BS_AUTORADIOBUTTON));
    EXPECT_EQ(hook->GlyphMaskIndex(cbGrayed), manager->GetMaskIndex(L"GLOBALINFO", L"BOXGRAYED"));
    EXPECT_EQ(At(bmp.get(), 6, (21 - 13) / 2 + 6), CheckMask("BOXGRAYED").StateColor(0) & 0xFFFFFF);
}

// A dialog check box (no toolkit control behind it) is never in the active
// state: hovered, its face and text stay as they are; only the mark shows
// its hot image.
TEST_F(ButtonHookTest, AHoveredDialogCheckBoxShowsHoverOnlyOnItsMark) {
    HWND wnd = Button(BS_AUTOCHECKBOX, L"Hover", 90, 21);
    auto hook = HookAs<TacCheckBoxWnd>(wnd);
    SendMessageW(wnd, BM_SETCHECK, BST_CHECKED, 0);
    const TsGeneralData& section = Section(L"CHECKBOX");
    const TColor font = section.Props[0].FontColor.Color & 0xFFFFFF;
    const TColor hotFont = section.Props[1].FontColor.Color & 0xFFFFFF;
    ASSERT_NE(font, hotFont);
    const auto normal = Print(wnd);
    manager->SetActiveControl(wnd);
    ASSERT_EQ(hook->CtlState(), 1);
    const auto hovered = Print(wnd);
    manager->SetActiveControl(nullptr);
    const int top = (21 - 13) / 2;
    EXPECT_EQ(At(hovered.get(), 6, top + 6), CheckMask("BOXCHECKED").StateColor(1) & 0xFFFFFF);
    EXPECT_EQ(CountColor(hovered.get(), font), CountColor(normal.get(), font));
    EXPECT_GT(CountColor(hovered.get(), font), 0);
    EXPECT_EQ(CountColor(hovered.get(), hotFont), 0);
    EXPECT_EQ(At(hovered.get(), 60, 1), At(normal.get(), 60, 1));
}

// A check mask read without an image count counts as one image: with its
// own bitmap of three states it still measures a third of it, so the mark
// and the text keep their places.
TEST_F(ButtonHookTest, ACheckMaskWithoutImageCountMeasuresAThirdOfItsBitmap) {
    HWND wnd = Button(BS_AUTOCHECKBOX, L"Check", 90, 21);
    auto hook = HookAs<TacCheckBoxWnd>(wnd);
    SendMessageW(wnd, BM_SETCHECK, BST_CHECKED, 0);
    Print(wnd);
    const int index = manager->GetMaskIndex(L"GLOBALINFO", L"BOXCHECKED");
    ASSERT_TRUE(manager->IsValidImgIndex(index));
    TsMaskData& mask = manager->ma[static_cast<size_t>(index)];
    ASSERT_NE(mask.Bmp, nullptr);
    const RECT counted = hook->CheckRect();
    const int count = mask.ImageCount;
    mask.ImageCount = 0;
    const int width = hook->SkinGlyphWidth(index);
    const RECT uncounted = hook->CheckRect();
    mask.ImageCount = count;
    EXPECT_EQ(width, mask.Bmp->Width() / 3);
    EXPECT_EQ(width, 13);
    EXPECT_TRUE(EqualRect(&counted, &uncounted));
}

// A mask of the master bitmap that a skin gave MaskType -1 (no usable
// height) measures no height instead of dividing by zero.
TEST_F(ButtonHookTest, AMaskWithoutUsableHeightMeasuresNoHeight) {
    HWND wnd = Button(BS_AUTOCHECKBOX, L"Check", 90, 21);
    auto hook = HookAs<TacCheckBoxWnd>(wnd);
    TsMaskData rowless;
    rowless.R = RECT{0, 0, 30, 20};
    rowless.ImageCount = 3;
    rowless.MaskType = -1;
    manager->ma.push_back(rowless);
    const int index = static_cast<int>(manager->ma.size()) - 1;
    const int height = hook->SkinGlyphHeight(index);
    manager->ma.pop_back();
    EXPECT_EQ(height, 0);
}

// A disabled check box: the mark and the text blended 40 % into the parent
// background (the transparent face is the background itself).
TEST_F(ButtonHookTest, ADisabledCheckBoxIsBlendedFortyPercentIntoTheParentBackground) {
    HWND wnd = Button(BS_AUTOCHECKBOX, L"Check", 90, 21);
    auto hook = HookAs<TacCheckBoxWnd>(wnd);
    SendMessageW(wnd, BM_SETCHECK, BST_CHECKED, 0);
    const auto enabled = Print(wnd);
    EnableWindow(wnd, FALSE);
    const auto disabled = Print(wnd);
    const TColor bg = Background();
    const TColor mark = CheckMask("BOXCHECKED").StateColor(0) & 0xFFFFFF;
    EXPECT_EQ(At(enabled.get(), 6, 10), mark);
    EXPECT_TRUE(Near(At(disabled.get(), 6, 10), Blend40(mark, bg))) << std::hex << At(disabled.get(), 6, 10);
    EXPECT_EQ(At(disabled.get(), 60, 1), bg);
    EXPECT_EQ(CountColor(disabled.get(), Section(L"CHECKBOX").FontColor.Color), 0);
}

// Where the text goes beside the mark: after it, before it at the right
// with BS_LEFTTEXT (ending left of the mark when read right to left), and
// over more lines with BS_MULTILINE.
TEST_F(ButtonHookTest, CheckBoxTextLayouts) {
    constexpr int kW = 120, kH = 40, kMark = 13;
    struct Row {
        DWORD style;
        DWORD exStyle;
        const wchar_t* text;
        int markLeft;
        int textLeftMin, textLeftMax;    // where the text's ink starts
        int textRightMin, textRightMax;  // where it ends
        bool twoLines;
    };
    const Row rows[] = {
        {0, 0, L"Left", 0, kMark + 4, kMark + 6, kMark + 5, kW - 1, false},
        {BS_LEFTTEXT, 0, L"Left", kW - kMark, 2, 4, 3, kW - kMark - 1, false},
        {BS_LEFTTEXT, WS_EX_RTLREADING, L"Left", kW - kMark, 2, kW - kMark - 6, kW - kMark - 12, kW - kMark - 6, false},
        {BS_MULTILINE, 0, L"word wrapped caption text here", 0, kMark + 3, kMark + 5, kMark + 5, kW, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << std::hex << row.style << " " << row.exStyle);
        HWND wnd = Button(BS_AUTOCHECKBOX | row.style, row.text, kW, kH, row.exStyle);
        auto hook = HookAs<TacCheckBoxWnd>(wnd);
        SendMessageW(wnd, BM_SETCHECK, BST_CHECKED, 0);
        const auto bmp = Print(wnd);
        const TColor mark = CheckMask("BOXCHECKED").StateColor(0) & 0xFFFFFF;
        const RECT markAt = ColorBounds(bmp.get(), mark);
        EXPECT_EQ(markAt.left, row.markLeft);
        EXPECT_EQ(markAt.right - markAt.left, kMark);
        EXPECT_EQ(markAt.top, (kH - kMark) / 2);
        const RECT textArea = row.markLeft == 0 ? RECT{kMark, 0, kW, kH} : RECT{0, 0, kW - kMark, kH};
        const RECT ink = InkBounds(bmp.get(), textArea, Background());
        ASSERT_FALSE(IsRectEmpty(&ink));
        EXPECT_GE(ink.left, row.textLeftMin);
        EXPECT_LE(ink.left, row.textLeftMax);
        EXPECT_GE(ink.right, row.textRightMin);
        EXPECT_LE(ink.right, row.textRightMax);
        TEXTMETRICW tm{};
        {
            const WindowDc dc(wnd);
            auto font = reinterpret_cast<HFONT>(SendMessageW(wnd, WM_GETFONT, 0, 0));
            const SelectionScope selected(dc.get(), font ? font : GetStockObject(SYSTEM_FONT));
            GetTextMetricsW(dc.get(), &tm);
        }
        if (row.twoLines)
            EXPECT_GT(ink.bottom - ink.top, tm.tmHeight);
        else
            EXPECT_LE(ink.bottom - ink.top, tm.tmHeight);
    }
}

// A skin without the check masks: no mark, and the text laid out beside a
// 16 x 16 box, three pixels further right than beside the 13-pixel mark.
TEST_F(ButtonHookTest, ASkinWithoutCheckMasksDrawsNoMarkAndReserves16By16) {
    skingen::SkinGenerator bare = shared->skin;
    for (const char* name : kCheckMasks) bare.Drop("GLOBALINFO", name);
    TsSkinManager other;
    LoadInto(&other, bare, shared->dir.path(), L"NoMarks");
    ASSERT_TRUE(other.SkinData->Active);
    ASSERT_LT(other.GetMaskIndex(L"GLOBALINFO", L"BOXCHECKED"), 0);

    HWND with = Button(BS_AUTOCHECKBOX, L"Text", 90, 21);
    HWND without = Button(BS_AUTOCHECKBOX, L"Text", 90, 21);
    auto withHook = HookAs<TacCheckBoxWnd>(with);
    auto withoutHook = HookAs<TacCheckBoxWnd>(without, L"", nullptr, &other);
    for (HWND wnd : {with, without}) SendMessageW(wnd, BM_SETCHECK, BST_CHECKED, 0);
    const auto marked = Print(with);
    const auto bare16 = Print(without);
    const RECT r16 = withoutHook->CheckRect();
    const RECT box16{0, 0, 16, 16};
    EXPECT_TRUE(EqualRect(&r16, &box16));
    const RECT none = InkBounds(bare16.get(), RECT{0, 0, 16, 21}, other.GetGlobalColor() & 0xFFFFFF);
    EXPECT_TRUE(IsRectEmpty(&none));
    const RECT inkMarked = InkBounds(marked.get(), RECT{13, 0, 90, 21}, Background());
    const RECT inkBare = InkBounds(bare16.get(), RECT{16, 0, 90, 21}, other.GetGlobalColor() & 0xFFFFFF);
    ASSERT_FALSE(IsRectEmpty(&inkMarked));
    ASSERT_FALSE(IsRectEmpty(&inkBare));
    EXPECT_EQ(inkBare.left - inkMarked.left, 3);
    withoutHook.reset();
}

// ---- Owner-drawn buttons (fault: they stayed blank) --------------------------------------

// The host draws an owner-drawn item: a square of a known colour.
constexpr COLORREF kItemColor = RGB(0x21, 0xA4, 0x57);
WNDPROC hostPrevious = nullptr;
int drawItems = 0;
LRESULT CALLBACK DrawItemHost(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_DRAWITEM) {
        ++drawItems;
        const auto* dis = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        const RECT square{4, 4, 14, 14};
        const UniqueBrush brush(CreateSolidBrush(kItemColor));
        FillRect(dis->hDC, &square, brush.get());
        return TRUE;
    }
    return CallWindowProcW(hostPrevious, wnd, msg, wParam, lParam);
}

// Printed or painted, an owner-drawn button asks its parent to draw the item
// over the skinned background.
TEST_F(ButtonHookTest, AnOwnerDrawnButtonIsDrawnByItsParentOverTheBackground) {
    hostPrevious = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(host.get(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&DrawItemHost)));  // test-only
    HWND wnd = Button(BS_OWNERDRAW, L"Owner", 60, 24);
    auto hook = HookAs<TacCheckBoxWnd>(wnd);
    ASSERT_TRUE(hook->OwnerDraw);
    drawItems = 0;
    const auto bmp = Print(wnd);
    EXPECT_EQ(drawItems, 1);
    EXPECT_EQ(At(bmp.get(), 8, 8), static_cast<TColor>(kItemColor));
    EXPECT_EQ(At(bmp.get(), 40, 12), Background());

    // A paint of its own (no DC given) reaches the parent too.
    drawItems = 0;
    InvalidateRect(wnd, nullptr, TRUE);
    SendMessageW(wnd, WM_PAINT, 0, 0);
    EXPECT_EQ(drawItems, 1);

    // The erase gives the parent's background.
    const auto erased = CreateBmp32(60, 24);
    FillRect32(erased.get(), RECT{0, 0, 60, 24}, clBlack);
    EXPECT_EQ(SendMessageW(wnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(erased->Canvas()->Handle()), 0), 1);
    GdiFlush();
    EXPECT_EQ(At(erased.get(), 30, 12), Background());
    hook.reset();
    SetWindowLongPtrW(host.get(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(hostPrevious));
}

// ---- Dialog buttons with images (fault: the image was lost) ------------------------------

// A DIB section of w x h, every pixel from pixel(x, y) (blue lowest, alpha high).
template <class F>
HBITMAP MakeDib(int w, int h, int bits, F pixel) {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = static_cast<WORD>(bits);
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits_ = nullptr;
    HBITMAP bmp = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits_, nullptr, 0);
    if (!bmp) return nullptr;
    const int stride = ((w * bits + 31) / 32) * 4;
    for (int y = 0; y < h; ++y) {
        auto* row = static_cast<uint8_t*>(bits_) + static_cast<ptrdiff_t>(y) * stride;
        for (int x = 0; x < w; ++x) {
            const uint32_t p = pixel(x, y);
            const int bytes = bits / 8;
            for (int k = 0; k < bytes; ++k) row[x * bytes + k] = static_cast<uint8_t>(p >> (8 * k));
        }
    }
    return bmp;
}

// A dialog button's bitmap or icon: sized by the image itself, drawn left of
// the caption (a 32-bit bitmap with its alpha, others as they are), and
// blended like the caption when the button is disabled.
TEST_F(ButtonHookTest, ADialogButtonShowsItsBitmapOrIcon) {
    constexpr TColor kPlain = 0x2A6B1C;  // red lowest
    constexpr TColor kAlpha = 0x8C1E5D;
    const auto pixelOf = [](TColor c, uint32_t a) {
        return (a << 24) | ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
    };
    const UniqueBitmap plain(MakeDib(12, 10, 24, [&](int, int) { return pixelOf(kPlain, 0); }));
    // Opaque left half, clear right half (premultiplied: clear is zero).
    const UniqueBitmap alpha(MakeDib(12, 10, 32, [&](int x, int) { return x < 6 ? pixelOf(kAlpha, 255) : 0u; }));
    // An icon of one colour.
    const UniqueBitmap iconColor(MakeDib(16, 16, 32, [&](int, int) { return pixelOf(kPlain, 255); }));
    const UniqueBitmap iconMask(CreateBitmap(16, 16, 1, 1, nullptr));
    {
        const MemoryDc dc;
        const SelectionScope selected(dc.get(), iconMask.get());
        PatBlt(dc.get(), 0, 0, 16, 16, BLACKNESS);
    }
    ICONINFO ii{TRUE, 0, 0, iconMask.get(), iconColor.get()};
    const UniqueIcon icon(CreateIconIndirect(&ii));
    ASSERT_TRUE(plain && alpha && icon);

    struct Row {
        const char* name;
        DWORD style;
        UINT type;
        HANDLE image;
        SIZE size;
        TColor color;
    };
    const Row rows[] = {
        {"24-bit bitmap", BS_BITMAP, IMAGE_BITMAP, plain.get(), SIZE{12, 10}, kPlain},
        {"32-bit bitmap", BS_BITMAP, IMAGE_BITMAP, alpha.get(), SIZE{12, 10}, kAlpha},
        {"icon", BS_ICON, IMAGE_ICON, icon.get(), SIZE{16, 16}, kPlain},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        HWND wnd = Button(BS_PUSHBUTTON | row.style, L"Img", 90, 30);
        SendMessageW(wnd, BM_SETIMAGE, row.type, reinterpret_cast<LPARAM>(row.image));
        auto hook = HookAs<TacBitBtnWnd>(wnd);
        const auto bmp = Print(wnd);  // the hook measures its window as it paints
        const SIZE size = hook->GlyphSize();
        EXPECT_EQ(size.cx, row.size.cx);
        EXPECT_EQ(size.cy, row.size.cy);
        const RECT glyph = hook->GlyphRect();
        const RECT caption = hook->CaptionRect();
        EXPECT_EQ(glyph.right, caption.left - 2);
        EXPECT_EQ(glyph.top, (30 - row.size.cy) / 2);
        const RECT shown = ColorBounds(bmp.get(), row.color);
        const LONG expectedRight = row.type == IMAGE_BITMAP && row.color == kAlpha ? glyph.left + 6 : glyph.right;
        const RECT expected{glyph.left, glyph.top, expectedRight, glyph.bottom};
        EXPECT_TRUE(EqualRect(&shown, &expected))
            << shown.left << "," << shown.top << "," << shown.right << "," << shown.bottom;
        if (row.color == kAlpha) {
            EXPECT_EQ(At(bmp.get(), glyph.left + 8, glyph.top + 4), Section(L"BUTTON").Color & 0xFFFFFF);
        }

        EnableWindow(wnd, FALSE);
        const auto off = Print(wnd);
        EXPECT_TRUE(Near(At(off.get(), glyph.left + 2, glyph.top + 2), Blend40(row.color, Background())))
            << std::hex << At(off.get(), glyph.left + 2, glyph.top + 2);
    }
}

// ---- Toolkit buttons with image lists ------------------------------------------------------

// A hidden toolkit form holding one test button and its skin data.
template <class T>
struct ToolkitButton {
    explicit ToolkitButton(const std::wstring& caption, int w = 100, int h = 40) {
        form.reset(TCustomForm::New<TForm>(nullptr));
        form->SetBounds(0, 0, 240, 160);
        button = new T(form.get());  // the form owns it
        button->SetBounds(10, 10, w, h);
        button->SetParent(form.get());
        button->SetCaption(caption);
        button->HandleNeeded();
        data = std::make_unique<TsCommonData>(button, true);
    }
    ~ToolkitButton() { data.reset(); }
    HWND Handle() { return button->Handle(); }
    TOwnedComponent<TForm> form;
    T* button = nullptr;
    std::unique_ptr<TsCommonData> data;
};

// Three 10 x 10 images of one colour each.
struct ThreeImages {
    ThreeImages() {
        list.SetSize(10, 10);
        for (TColor c : colors) {
            TBitmap bmp(10, 10, pf24bit);
            bmp.Canvas()->Brush()->SetColor(c);
            const RECT all{0, 0, 10, 10};
            bmp.Canvas()->FillRect(all);
            list.Add(&bmp, nullptr);
        }
    }
    TImageList list;
    const TColor colors[3] = {0x3C7A21, 0x9B2E64, 0x1D58B7};
};

// The image of each state, and ImageIndex wherever the state's own index
// is outside the list.
TEST_F(ButtonHookTest, AToolkitButtonShowsTheImageOfItsStateOrImageIndex) {
    ThreeImages images;
    ASSERT_EQ(images.list.Count(), 3);
    struct Row {
        const char* name;
        int pressedIndex, disabledIndex;
        bool pressed, disabled;
        int expected;
    };
    const Row rows[] = {
        {"normal", 2, 1, false, false, 0},
        {"pressed", 2, 1, true, false, 2},
        {"pressed, out of range", 7, 1, true, false, 0},
        {"pressed, none", -1, 1, true, false, 0},
        {"disabled", 2, 1, false, true, 1},
        {"disabled, out of range", 2, 3, false, true, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ToolkitButton<TButton> tb(L"Img");
        tb.button->images = &images.list;
        tb.button->imageIndex = 0;
        tb.button->pressedImageIndex = row.pressedIndex;
        tb.button->disabledImageIndex = row.disabledIndex;
        auto hook = HookAs<TacButtonWnd>(tb.Handle(), L"BUTTON", tb.data.get());
        EXPECT_EQ(hook->Btn, tb.button);
        ASSERT_TRUE(hook->HaveImage());
        if (row.pressed) SendMessageW(tb.Handle(), BM_SETSTATE, TRUE, 0);
        if (row.disabled) tb.button->SetEnabled(false);
        EXPECT_EQ(hook->GlyphIndex(), row.expected);
        const auto bmp = Print(tb.Handle());
        const RECT glyph = hook->GlyphRect();
        const TColor shown = At(bmp.get(), glyph.left + 5, glyph.top + 5);
        const TColor color = images.colors[row.expected];
        if (row.disabled)
            EXPECT_TRUE(Near(shown, Blend40(color, Background()))) << std::hex << shown;
        else
            EXPECT_EQ(shown, color);
        hook.reset();
    }
}

// Each image alignment: 3 pixels inside its margin on its side, centred
// across; iaCenter in the middle; one pixel right and down when pressed.
// The caption keeps to the space the image leaves.
TEST_F(ButtonHookTest, TheImageAlignmentPlacesTheImageThreePixelsInsideItsMargin) {
    constexpr int kW = 100, kH = 50, kI = 10;
    ThreeImages images;
    struct Row {
        TImageAlignment alignment;
        bool pressed;
        POINT expected;
    };
    const RECT m{4, 5, 6, 7};  // left, top, right, bottom margins
    const Row rows[] = {
        {iaLeft, false, POINT{m.left + 3, (kH - kI) / 2}},
        {iaRight, false, POINT{kW - m.right - 3 - kI, (kH - kI) / 2}},
        {iaTop, false, POINT{(kW - kI) / 2, m.top + 3}},
        {iaBottom, false, POINT{(kW - kI) / 2, kH - m.bottom - 3 - kI}},
        {iaCenter, false, POINT{(kW - kI) / 2, (kH - kI) / 2}},
        {iaTop, true, POINT{(kW - kI) / 2 + 1, m.top + 4}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.alignment << (row.pressed ? " pressed" : ""));
        ToolkitButton<TButton> tb(L"Hi", kW, kH);
        tb.button->images = &images.list;
        tb.button->imageIndex = 1;
        tb.button->imageAlignment = row.alignment;
        tb.button->margins->left = m.left;
        tb.button->margins->top = m.top;
        tb.button->margins->right = m.right;
        tb.button->margins->bottom = m.bottom;
        auto hook = HookAs<TacButtonWnd>(tb.Handle(), L"BUTTON", tb.data.get());
        if (row.pressed) SendMessageW(tb.Handle(), BM_SETSTATE, TRUE, 0);
        const auto bmp = Print(tb.Handle());
        const RECT shown = ColorBounds(bmp.get(), images.colors[1]);
        EXPECT_EQ(shown.left, row.expected.x);
        EXPECT_EQ(shown.top, row.expected.y);
        EXPECT_EQ(shown.right - shown.left, kI);
        EXPECT_EQ(shown.bottom - shown.top, kI);

        const TColor face = At(bmp.get(), kBand + 1, kBand + 1);
        FillRect32(bmp.get(), shown, face);
        GdiFlush();
        const RECT ink = InkBounds(bmp.get(), Interior(bmp.get()), face);
        // A centred image covers the centred caption.
        if (row.alignment == iaCenter) continue;
        ASSERT_FALSE(IsRectEmpty(&ink));
        switch (row.alignment) {
            case iaLeft: EXPECT_GE(ink.left, shown.right); break;
            case iaRight: EXPECT_LE(ink.right, shown.left); break;
            case iaTop: EXPECT_GE(ink.top, shown.bottom); break;
            case iaBottom: EXPECT_LE(ink.bottom, shown.top); break;
            default: break;
        }
        hook.reset();
    }
}

// ---- Toolkit bit buttons ---------------------------------------------------------------

// A glyph strip of 12 x 10 images, one solid colour each over a bottom row
// of the transparent colour.
void MakeGlyph(TBitmap* glyph, const std::vector<TColor>& images, TColor transparent) {
    const int n = static_cast<int>(images.size());
    glyph->SetPixelFormat(pf24bit);
    glyph->SetSize(12 * n, 10);
    TCanvas* c = glyph->Canvas();
    for (int i = 0; i < n; ++i) {
        c->Brush()->SetColor(images[static_cast<size_t>(i)]);
        c->FillRect(RECT{12 * i, 0, 12 * i + 12, 9});
    }
    c->Brush()->SetColor(transparent);
    c->FillRect(RECT{0, 9, 12 * n, 10});
}

constexpr TColor kTransparent = 0x0FF0A0;

// Each layout: the caption where the shared glyph-and-text layout puts it
// (margin 0, spacing 0, centred), the glyph (the strip's first image, its
// transparent row left out) on its side of the caption.
TEST_F(ButtonHookTest, BitButtonGlyphLayouts) {
    constexpr int kW = 110, kH = 60;
    constexpr TColor kGlyph = 0x41B28C, kDisabled = 0x5A5A5A;
    for (int layout : {blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom}) {
        SCOPED_TRACE(testing::Message() << "layout " << layout);
        ToolkitButton<TBitBtn> tb(L"Glyph", kW, kH);
        MakeGlyph(tb.button->Glyph(), {kGlyph, kDisabled}, kTransparent);
        tb.button->numGlyphs = 2;
        tb.button->layout = layout;
        tb.button->spacing = 4;
        auto hook = HookAs<TacBitBtnWnd>(tb.Handle(), L"BUTTON", tb.data.get());
        const auto bmp = Print(tb.Handle());
        const SIZE g = hook->GlyphSize();
        EXPECT_EQ(g.cx, 12);
        EXPECT_EQ(g.cy, 10);
        const TColor face = At(bmp.get(), kBand + 1, kBand + 1);

        const RECT glyph = ColorBounds(bmp.get(), kGlyph);
        EXPECT_EQ(CountColor(bmp.get(), kTransparent), 0);
        EXPECT_EQ(CountColor(bmp.get(), kDisabled), 0);
        EXPECT_EQ(glyph.right - glyph.left, 12);
        EXPECT_EQ(glyph.bottom - glyph.top, 9);
        const RECT expectedGlyph = hook->GlyphRect();
        EXPECT_EQ(glyph.left, expectedGlyph.left);
        EXPECT_EQ(glyph.top, expectedGlyph.top);

        // The caption's place from the shared layout routine.
        RECT text{0, 0, 0, 0};
        {
            const auto probe = CreateBmp32(1, 1);
            probe->Canvas()->Font()->Assign(tb.button->Font());
            text.right = kW - 2 * tb.button->margin - (layout == blGlyphLeft || layout == blGlyphRight ? 12 + 4 : 0);
            DrawTextW(probe->Canvas()->Handle(), L"Glyph", 5, &text, 0xC51);
        }
        POINT glyphPos{};
        RECT bounds{};
        CalcGlyphAndTextLayout(RECT{0, 0, kW, kH}, POINT{12, 10}, POINT{text.right, text.bottom}, layout, kAlignCenter,
                               0, 0, glyphPos, bounds, 0);
        const RECT caption = hook->CaptionRect();
        EXPECT_TRUE(EqualRect(&caption, &bounds));
        auto copy = CreateBmp32(bmp->Width(), bmp->Height());
        BitBlt(copy->Canvas()->Handle(), 0, 0, bmp->Width(), bmp->Height(), bmp->Canvas()->Handle(), 0, 0, SRCCOPY);
        GdiFlush();
        FillRect32(copy.get(), glyph, face);  // the caption's ink alone
        const RECT ink = InkBounds(copy.get(), Interior(copy.get()), face);
        ASSERT_FALSE(IsRectEmpty(&ink));
        EXPECT_GE(ink.left, bounds.left);
        EXPECT_LE(ink.right, bounds.right);
        EXPECT_GE(ink.top, bounds.top);
        EXPECT_LE(ink.bottom, bounds.bottom);
        switch (layout) {
            case blGlyphLeft: EXPECT_LE(glyph.right, ink.left); break;
            case blGlyphRight: EXPECT_GE(glyph.left, ink.right); break;
            case blGlyphTop: EXPECT_LE(glyph.bottom, ink.top); break;
            default: EXPECT_GE(glyph.top, ink.bottom); break;
        }
        hook.reset();
    }
}

// A single 32-bit glyph is drawn by its own alpha: opaque, half and clear
// columns over the face.
TEST_F(ButtonHookTest, ASingle32BitGlyphIsDrawnWithItsAlpha) {
    constexpr TColor kColor = 0x3080C0;  // red lowest
    ToolkitButton<TBitBtn> tb(L"", 60, 30);
    TBitmap* glyph = tb.button->Glyph();
    glyph->SetPixelFormat(pf32bit);
    glyph->SetSize(12, 10);
    for (int y = 0; y < 10; ++y) {
        auto* row = static_cast<uint32_t*>(glyph->ScanLine(y));
        for (int x = 0; x < 12; ++x) {
            const uint32_t alpha = x < 4 ? 255u : x < 8 ? 128u : 0u;
            row[x] = (alpha << 24) | ColorToPixel(kColor);
        }
    }
    auto hook = HookAs<TacBitBtnWnd>(tb.Handle(), L"BUTTON", tb.data.get());
    const auto bmp = Print(tb.Handle());
    const RECT r = hook->GlyphRect();
    const TColor face = Section(L"BUTTON").Color & 0xFFFFFF;
    EXPECT_EQ(At(bmp.get(), r.left + 1, r.top + 5), kColor);
    TColor half = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const int c = (kColor >> shift) & 0xFF, f = (face >> shift) & 0xFF;
        half |= static_cast<TColor>((f * 127 + c * 128 + 127) / 255) << shift;
    }
    EXPECT_TRUE(Near(At(bmp.get(), r.left + 5, r.top + 5), half)) << std::hex << At(bmp.get(), r.left + 5, r.top + 5);
    EXPECT_EQ(At(bmp.get(), r.left + 10, r.top + 5), face);
    hook.reset();
}

// A single glyph whose pixels carry no alpha (a device bitmap, or 32 bits
// as GDI draws them) shows as a glyph of any other format: opaque, its
// lower-left colour transparent.
TEST_F(ButtonHookTest, ASingleGlyphWithoutAlphaIsDrawnOpaque) {
    constexpr TColor kGlyph = 0x41B28C;
    for (TPixelFormat format : {pfDevice, pf32bit}) {
        SCOPED_TRACE(static_cast<int>(format));
        ToolkitButton<TBitBtn> tb(L"", 60, 30);
        TBitmap* glyph = tb.button->Glyph();
        glyph->SetPixelFormat(format);
        glyph->SetSize(12, 10);
        TCanvas* c = glyph->Canvas();
        c->Brush()->SetColor(kGlyph);
        c->FillRect(RECT{0, 0, 12, 9});
        c->Brush()->SetColor(kTransparent);
        c->FillRect(RECT{0, 9, 12, 10});
        GdiFlush();
        if (format == pf32bit)
            for (int y = 0; y < 10; ++y)
                for (int x = 0; x < 12; ++x) static_cast<uint32_t*>(glyph->ScanLine(y))[x] &= 0x00FFFFFFu;
        auto hook = HookAs<TacBitBtnWnd>(tb.Handle(), L"BUTTON", tb.data.get());
        const auto bmp = Print(tb.Handle());
        const RECT r = hook->GlyphRect();
        EXPECT_EQ(At(bmp.get(), r.left + 6, r.top + 4), kGlyph);
        EXPECT_EQ(CountColor(bmp.get(), kGlyph), 12 * 9);
        EXPECT_EQ(CountColor(bmp.get(), kTransparent), 0);
        hook.reset();
    }
}

// The image of its strip a bit button shows: the first one normal, hot or
// focused (never the second, the disabled image, while it is enabled);
// pressed, the down image (the fourth) or else the clicked one (the third)
// when the strip holds it, else the first.
TEST_F(ButtonHookTest, ABitButtonShowsTheStripImageOfItsState) {
    const std::vector<TColor> strip{0x41B28C, 0x2B5C9A, 0x7A3319, 0x18A4D0};
    struct Row {
        int glyphs;
        bool active, pressed;
        size_t image;
    } rows[] = {
        {2, false, false, 0}, {2, true, false, 0}, {4, true, false, 0}, {2, false, true, 0},
        {3, false, true, 2},  {4, false, true, 3}, {4, true, true, 3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.glyphs << " images, active " << row.active << ", pressed "
                                        << row.pressed);
        ToolkitButton<TBitBtn> tb(L"Go", 100, 40);
        const std::vector<TColor> images(strip.begin(), strip.begin() + row.glyphs);
        MakeGlyph(tb.button->Glyph(), images, kTransparent);
        tb.button->numGlyphs = row.glyphs;
        auto hook = HookAs<TacBitBtnWnd>(tb.Handle(), L"BUTTON", tb.data.get());
        if (row.active) manager->SetActiveControl(tb.Handle());
        if (row.pressed) SendMessageW(tb.Handle(), BM_SETSTATE, TRUE, 0);
        const auto bmp = Print(tb.Handle());
        manager->SetActiveControl(nullptr);
        for (size_t i = 0; i < images.size(); ++i) {
            if (i == row.image)
                EXPECT_GT(CountColor(bmp.get(), images[i]), 0) << i;
            else
                EXPECT_EQ(CountColor(bmp.get(), images[i]), 0) << i;
        }
        hook.reset();
    }
}

// Pressed, a bit button shows its strip's down image and moves it and the
// caption one pixel right and down; disabled, the first image blended into
// the background.
TEST_F(ButtonHookTest, APressedBitButtonShiftsGlyphAndCaptionTogether) {
    const std::vector<TColor> strip{0x41B28C, 0x2B5C9A, 0x7A3319, 0x18A4D0};
    ToolkitButton<TBitBtn> tb(L"Go", 100, 40);
    MakeGlyph(tb.button->Glyph(), strip, kTransparent);
    tb.button->numGlyphs = 4;
    auto hook = HookAs<TacBitBtnWnd>(tb.Handle(), L"BUTTON", tb.data.get());
    const auto up = Print(tb.Handle());
    const TColor upFace = At(up.get(), kBand + 1, kBand + 1);
    RECT upGlyph = ColorBounds(up.get(), strip[0]);
    ASSERT_FALSE(IsRectEmpty(&upGlyph));
    FillRect32(up.get(), upGlyph, upFace);
    GdiFlush();
    RECT upText = InkBounds(up.get(), Interior(up.get()), upFace);

    SendMessageW(tb.Handle(), BM_SETSTATE, TRUE, 0);
    const auto down = Print(tb.Handle());
    const TColor downFace = At(down.get(), kBand + 1, kBand + 1);
    const RECT downGlyph = ColorBounds(down.get(), strip[3]);
    FillRect32(down.get(), downGlyph, downFace);
    GdiFlush();
    const RECT downText = InkBounds(down.get(), Interior(down.get()), downFace);
    OffsetRect(&upGlyph, 1, 1);
    OffsetRect(&upText, 1, 1);
    EXPECT_TRUE(EqualRect(&upGlyph, &downGlyph));
    EXPECT_TRUE(EqualRect(&upText, &downText));

    SendMessageW(tb.Handle(), BM_SETSTATE, FALSE, 0);
    tb.button->SetEnabled(false);
    const auto off = Print(tb.Handle());
    OffsetRect(&upGlyph, -1, -1);
    EXPECT_TRUE(Near(At(off.get(), upGlyph.left + 2, upGlyph.top + 2), Blend40(strip[0], Background())));
    hook.reset();
}

}  // namespace
