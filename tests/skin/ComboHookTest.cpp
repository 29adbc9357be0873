// The combo box hooks on hidden windows: the list hook made on the first
// list colours and no earlier, the one list brush per hook, the list given
// its plain border back when the skin goes, the button's place and height,
// what the button shows with and without the skin's button and arrow, and
// the other library's combo hook finding its list-box child.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "imaging/AlphaComposition.h"
#include "imaging/SkinCommands.h"
#include "imaging/WindowAnimation.h"
#include "imaging/sMessages.h"
#include "skin/data/sCommonData.h"
#include "skin/data/sSkinManager.h"
#include "skin/hooks/ComboBoxHooks.h"
#include "tests/skin/HookFixture.h"
#include "toolkit/graphics/Bitmap.h"
#include "toolkit/graphics/GdiScopes.h"
#include "toolkit/windows/ComboBox.h"
#include "toolkit/windows/Forms.h"
#include "toolkit/windows/WinControl.h"

namespace {

using namespace hooktest;

// The other library's combo-like control: a plain window control whose
// drop-down is a list-box child it makes when asked.
class TTestDropCombo : public TWinControl {
public:
    using TWinControl::TWinControl;
    TTestListBox* MakeList() {
        auto* list = new TTestListBox(this);  // owned by the control
        list->SetBounds(0, 20, 80, 60);
        list->SetParent(this);
        list->HandleNeeded();
        return list;
    }
};

// Behind a hook: counts the mouse buttons that reach the list's own
// procedure.
WNDPROC listPrevious = nullptr;
int buttonUps = 0, ncPresses = 0;
LRESULT CALLBACK ListSpyProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    buttonUps += msg == WM_LBUTTONUP;
    ncPresses += msg == WM_NCLBUTTONDOWN;
    return CallWindowProcW(listPrevious, wnd, msg, wParam, lParam);
}

class ComboHookTest : public HookTest {
protected:
    void SetUp() override {
        HookTest::SetUp();
        AnimationInProgress = false;
        manager->SetActiveControl(nullptr);
        saved = manager->ConstData;
    }
    void TearDown() override {
        manager->ConstData = saved;
        HookTest::TearDown();
    }
    HWND Combo(DWORD kind, DWORD exStyle = 0, int w = 120, int h = 24) {
        HWND wnd =
            CreateWindowExW(exStyle, L"COMBOBOX", L"", WS_CHILD | WS_VISIBLE | WS_VSCROLL | kind, 10, 10, w,
                            kind == CBS_SIMPLE ? 100 : h, host.get(), nullptr, GetModuleHandleW(nullptr), nullptr);
        EXPECT_TRUE(wnd);
        children_.push_back(wnd);
        for (const wchar_t* item : {L"ab", L"cd", L"ef"})
            SendMessageW(wnd, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
        return wnd;
    }
    THookOwner<TacComboBoxWnd> ComboHook(HWND wnd) {
        return MakeHook<TacComboBoxWnd>(wnd, nullptr, manager, L"COMBOBOX", false);
    }
    static HWND ListOf(HWND combo) {
        COMBOBOXINFO info{};
        info.cbSize = sizeof(info);
        return GetComboBoxInfo(combo, &info) ? info.hwndList : nullptr;
    }
    // What the combo box's list asks when it paints: its colours.
    static LRESULT AskListColours(HWND combo, HWND list, HDC dc) {
        return SendMessageW(combo, WM_CTLCOLORLISTBOX, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(list));
    }
    const TsGeneralData& EditSection() const {
        return manager->gd[static_cast<size_t>(manager->GetSkinIndex(L"EDIT"))];
    }
    static COLORREF BrushColour(HBRUSH brush) {
        LOGBRUSH lb{};
        return GetObjectW(brush, sizeof(lb), &lb) == sizeof(lb) ? lb.lbColor : CLR_INVALID;
    }
    // The window printed into a new 32-bit bitmap over black.
    static std::unique_ptr<TBitmap> Print(HWND wnd) { return hooktest::PrintOverBlack(wnd); }
    static TColor At(TBitmap* bmp, int x, int y) { return hooktest::RgbAt(bmp, x, y); }
    TConstantSkinData saved;
};

// The list is learnt from the first list colours the combo box asks for,
// in each of the three styles: no hook before, exactly one after, a simple
// box's list marked so, a drop-down list made a pixel wider; the list's DC
// gets the list section's colours.
TEST_F(ComboHookTest, TheFirstListColoursMakeExactlyOneListHook) {
    for (DWORD kind : {DWORD(CBS_DROPDOWN), DWORD(CBS_DROPDOWNLIST), DWORD(CBS_SIMPLE)}) {
        SCOPED_TRACE(kind);
        HWND combo = Combo(kind);
        HWND list = ListOf(combo);
        ASSERT_TRUE(list);
        auto hook = ComboHook(combo);
        EXPECT_EQ(hook->FListHandle, nullptr);
        EXPECT_FALSE(hook->ListSW);
        EXPECT_EQ(FindHook(list), nullptr);
        RECT before{};
        GetWindowRect(list, &before);

        WindowDc dc(list);
        const LRESULT brush = AskListColours(combo, list, dc.get());
        ASSERT_TRUE(hook->ListSW);
        TacComboListWnd* listHook = hook->ListSW.get();
        EXPECT_EQ(hook->FListHandle, list);
        EXPECT_EQ(FindHook(list), listHook);
        EXPECT_EQ(listHook->SimplyBox, kind == CBS_SIMPLE);
        EXPECT_EQ(listHook->KeepsCaptureOnRelease(), kind != CBS_SIMPLE);
        EXPECT_FALSE(listHook->DlgMode);
        EXPECT_FALSE(hook->LBoxOpening);
        RECT after{};
        GetWindowRect(list, &after);
        EXPECT_EQ(after.right - after.left, before.right - before.left + (kind == CBS_SIMPLE ? 0 : 1));

        const TsGeneralData& edit = EditSection();
        EXPECT_EQ(BrushColour(reinterpret_cast<HBRUSH>(brush)), static_cast<COLORREF>(ColorToRGB(edit.Color)));
        EXPECT_EQ(GetBkColor(dc.get()), static_cast<COLORREF>(ColorToRGB(edit.Color)));
        EXPECT_EQ(GetTextColor(dc.get()), static_cast<COLORREF>(ColorToRGB(edit.FontColor.Color)));

        // Asked again, the same hook stays.
        AskListColours(combo, list, dc.get());
        EXPECT_EQ(hook->ListSW.get(), listHook);
        EXPECT_EQ(FindHook(list), listHook);
        hook.reset();
        EXPECT_EQ(FindHook(list), nullptr);
    }
}

// In dialog mode a foreign combo box's list hook works in dialog mode too,
// and the list keeps the system's colours (no brush is answered).
TEST_F(ComboHookTest, InDialogModeTheListKeepsTheSystemsColours) {
    HWND combo = Combo(CBS_DROPDOWNLIST);
    HWND list = ListOf(combo);
    HookingDialogControls = true;
    auto hook = ComboHook(combo);
    HookingDialogControls = false;
    ASSERT_TRUE(hook->DlgMode);
    WindowDc dc(list);
    const LRESULT answer = AskListColours(combo, list, dc.get());
    ASSERT_TRUE(hook->ListSW);
    EXPECT_TRUE(hook->ListSW->DlgMode);
    EXPECT_FALSE(HookingDialogControls);
    EXPECT_EQ(hook->ListBrush(), nullptr);
    EXPECT_NE(answer, 0);  // the host's default answer, not ours
    EXPECT_EQ(BrushColour(reinterpret_cast<HBRUSH>(answer)) == CLR_INVALID, false);
}

// Every paint of the list asks for its colours: one brush serves all of
// them, the GDI object count stays flat, a changed skin colour gives one
// new brush (the old one deleted), and the brush goes with the hook.
TEST_F(ComboHookTest, OneListBrushPerHookWhateverTheNumberOfPaints) {
    HWND combo = Combo(CBS_DROPDOWNLIST);
    HWND list = ListOf(combo);
    auto hook = ComboHook(combo);
    WindowDc dc(list);
    const auto first = reinterpret_cast<HBRUSH>(AskListColours(combo, list, dc.get()));
    ASSERT_NE(first, nullptr);
    // Wine answers GetGuiResources with 0: there the same brush every time
    // is what shows that no brush is made per message.
    const DWORD objects = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    for (int i = 0; i < 500; ++i) ASSERT_EQ(reinterpret_cast<HBRUSH>(AskListColours(combo, list, dc.get())), first);
    EXPECT_EQ(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS), objects);
    EXPECT_EQ(GetObjectType(first), static_cast<DWORD>(OBJ_BRUSH));

    // The skin's list colour changes.
    auto& edit = manager->gd[static_cast<size_t>(manager->GetSkinIndex(L"EDIT"))];
    const TColor old = edit.Color;
    const TColor changed = (old & 0xFFFFFF) ^ 0x203040;
    edit.Color = changed;
    SendMessageW(combo, SM_SKINCMD, SkinCommand(scmSkinChanged), reinterpret_cast<LPARAM>(manager));
    const auto second = reinterpret_cast<HBRUSH>(AskListColours(combo, list, dc.get()));
    edit.Color = old;
    EXPECT_EQ(BrushColour(second), static_cast<COLORREF>(ColorToRGB(changed)));
    // The old brush is deleted (unless the new one got its handle).
    if (second != first) {
        EXPECT_EQ(GetObjectType(first), 0u);
    }
    hook.reset();
    EXPECT_EQ(GetObjectType(second), 0u);
}

// Removing the skin: the list's frame becomes a plain border and its hook
// goes; the combo box forgets the list.
TEST_F(ComboHookTest, RemovingTheSkinGivesTheListAPlainBorder) {
    HWND combo = Combo(CBS_DROPDOWNLIST);
    HWND list = ListOf(combo);
    SetWindowLongW(list, GWL_STYLE, (GetWindowLongW(list, GWL_STYLE) & ~WS_BORDER) | WS_THICKFRAME);
    auto hook = ComboHook(combo);
    WindowDc dc(list);
    AskListColours(combo, list, dc.get());
    ASSERT_TRUE(hook->ListSW);
    SendMessageW(combo, SM_SKINCMD, SkinCommand(scmRemoveSkin), reinterpret_cast<LPARAM>(manager));
    const LONG style = GetWindowLongW(list, GWL_STYLE);
    EXPECT_FALSE(style & WS_THICKFRAME);
    EXPECT_TRUE(style & WS_BORDER);
    EXPECT_FALSE(hook->ListSW);
    EXPECT_EQ(hook->FListHandle, nullptr);
    EXPECT_EQ(FindHook(list), nullptr);
    // Another manager's removal leaves a list hook alone.
    AskListColours(combo, list, dc.get());
    ASSERT_TRUE(hook->ListSW);
    TsSkinManager other;
    SendMessageW(combo, SM_SKINCMD, SkinCommand(scmRemoveSkin), reinterpret_cast<LPARAM>(&other));
    EXPECT_TRUE(hook->ListSW);
}

// The button: SM_CXVSCROLL wide 2 pixels in from the right, or from the left
// with right-to-left reading; no width for a simple box.
TEST_F(ComboHookTest, TheButtonSitsAtTheRightOrWithRtlReadingAtTheLeft) {
    const int cx = GetSystemMetrics(SM_CXVSCROLL);
    struct Case {
        DWORD kind, ex;
        int left;  // -1: the right-hand place
        int width;
    };
    for (const Case& c : {Case{CBS_DROPDOWN, 0, -1, cx}, Case{CBS_DROPDOWNLIST, 0, -1, cx},
                          Case{CBS_DROPDOWNLIST, WS_EX_RTLREADING, 2, cx}, Case{CBS_DROPDOWN, WS_EX_RTLREADING, 2, cx},
                          Case{CBS_SIMPLE, 0, -1, 0}}) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << c.ex);
        HWND combo = Combo(c.kind, c.ex);
        auto hook = ComboHook(combo);
        RECT wr{};
        GetWindowRect(combo, &wr);
        const int w = wr.right - wr.left, h = wr.bottom - wr.top;
        const RECT r = hook->ButtonRect();
        EXPECT_EQ(r.left, c.left < 0 ? w - c.width - 2 : c.left);
        EXPECT_EQ(r.right - r.left, c.width);
        EXPECT_EQ(r.top, 2);
        EXPECT_EQ(r.bottom, h - 2);
    }
}

// The arrow's height is one image of the skin's arrow mask; 16 without one.
TEST_F(ComboHookTest, ButtonHeightIsTheArrowImagesOr16) {
    HWND combo = Combo(CBS_DROPDOWNLIST);
    auto hook = ComboHook(combo);
    const skingen::MaskExpect* glyph = shared->skin.Mask("COMBOBOX", "GLYPHMASK");
    ASSERT_NE(glyph, nullptr);
    ASSERT_GE(manager->ConstData.ComboGlyph, 0);
    EXPECT_EQ(hook->ButtonHeight(), glyph->Height() / (glyph->maskType + 1));
    manager->ConstData.ComboGlyph = -1;
    EXPECT_EQ(hook->ButtonHeight(), 16);
}

// What the printed button shows: without the skin's button and arrow the
// control's own background from the cache; the skin's button changes the
// button's place only; the arrow changes pixels only inside its own image
// centred in the button.
TEST_F(ComboHookTest, ThePrintedButtonShowsTheSkinsButtonAndArrow) {
    HWND combo = Combo(CBS_DROPDOWNLIST, 0, 120, 26);
    auto hook = ComboHook(combo);
    const RECT b = hook->ButtonRect();
    const TConstantSkinData full = manager->ConstData;
    ASSERT_GE(full.ComboBtnIndex, 0);

    manager->ConstData.ComboBtnIndex = -1;
    manager->ConstData.ComboGlyph = -1;
    const auto bare = Print(combo);
    TBitmap* cache = hook->SkinData->FCacheBmp.get();
    ASSERT_TRUE(cache);
    for (int y = b.top; y < b.bottom; ++y)
        for (int x = b.left; x < b.right; ++x) ASSERT_EQ(At(bare.get(), x, y), At(cache, x, y)) << x << "," << y;

    manager->ConstData.ComboBtnIndex = full.ComboBtnIndex;
    const auto button = Print(combo);
    int changed = 0;
    for (int y = 0; y < bare->Height(); ++y)
        for (int x = 0; x < bare->Width(); ++x) {
            const bool inside = x >= b.left && x < b.right && y >= b.top && y < b.bottom;
            if (!inside)
                ASSERT_EQ(At(button.get(), x, y), At(bare.get(), x, y)) << x << "," << y;
            else
                changed += At(button.get(), x, y) != At(bare.get(), x, y);
        }
    EXPECT_GT(changed, 0);

    manager->ConstData.ComboGlyph = full.ComboGlyph;
    const auto arrow = Print(combo);
    const TsMaskData& mask = manager->ma[static_cast<size_t>(full.ComboGlyph)];
    const int gw = (mask.R.right - mask.R.left) / mask.ImageCount;
    const int gh = hook->ButtonHeight();
    const int gx = b.left + (b.right - b.left - gw) / 2, gy = (bare->Height() - gh) / 2;
    changed = 0;
    for (int y = 0; y < bare->Height(); ++y)
        for (int x = 0; x < bare->Width(); ++x) {
            const bool inGlyph = x >= gx && x < gx + gw && y >= gy && y < gy + gh;
            if (!inGlyph)
                ASSERT_EQ(At(arrow.get(), x, y), At(button.get(), x, y)) << x << "," << y;
            else
                changed += At(arrow.get(), x, y) != At(button.get(), x, y);
        }
    EXPECT_GT(changed, 0);
}

// The printed text of the selected item runs from 3 pixels in to the
// button, or with right-to-left reading from the button's right edge; an
// unfocused drop-down list keeps the section's font colour.
TEST_F(ComboHookTest, PrintedTextStartsBesideTheButton) {
    for (DWORD ex : {DWORD(0), DWORD(WS_EX_RTLREADING)}) {
        SCOPED_TRACE(ex);
        HWND combo = Combo(CBS_DROPDOWNLIST, ex, 140, 26);
        SendMessageW(combo, CB_SETCURSEL, 1, 0);
        auto hook = ComboHook(combo);
        ASSERT_NE(GetFocus(), combo);
        const auto bmp = Print(combo);
        const TColor font = ColorToRGB(EditSection().FontColor.Color) & 0xFFFFFF;
        const RECT b = hook->ButtonRect();
        int first = -1, last = -1;
        for (int x = 0; x < bmp->Width(); ++x)
            for (int y = 3; y < bmp->Height() - 3; ++y)
                if (At(bmp.get(), x, y) == font) {
                    if (first < 0) first = x;
                    last = x;
                }
        ASSERT_GE(first, 0) << "no text in the font colour";
        if (ex) {
            EXPECT_GE(first, b.right + 1);
        } else {
            EXPECT_GE(first, 3 + 1);
            EXPECT_LT(last, b.left);
            EXPECT_LT(first, 12);
        }
    }
}

// The list hook: the tracking messages the combo box sends its list mark
// it shown and, at the end, its background changed; a button-up in the
// client area with no bar part pressed reaches the list's own procedure
// once; a non-client press outside the bars is swallowed.
TEST_F(ComboHookTest, TheListHookFollowsTrackingAndPassesClicksOnce) {
    HWND combo = Combo(CBS_DROPDOWNLIST);
    HWND list = ListOf(combo);
    listPrevious =
        reinterpret_cast<WNDPROC>(SetWindowLongPtrW(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ListSpyProc)));
    auto hook = ComboHook(combo);
    WindowDc dc(list);
    AskListColours(combo, list, dc.get());
    ASSERT_TRUE(hook->ListSW);
    TacComboListWnd* listHook = hook->ListSW.get();

    SendMessageW(list, 0x1AE, 0, 0);
    EXPECT_TRUE(listHook->Showed);
    listHook->SkinData->BGChanged = false;
    SendMessageW(list, 0x1AF, 0, 0);
    EXPECT_FALSE(listHook->Showed);
    EXPECT_TRUE(listHook->SkinData->BGChanged);
    if (GetCapture() == list) ReleaseCapture();

    buttonUps = ncPresses = 0;
    SendMessageW(list, WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
    EXPECT_EQ(buttonUps, 1);
    SendMessageW(list, WM_NCLBUTTONDOWN, HTBORDER, MAKELPARAM(-5000, -5000));
    EXPECT_EQ(ncPresses, 0);
    hook.reset();
    SetWindowLongPtrW(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(listPrevious));
}

// A simple combo box's cache holds only its edit strip (the first item's
// height and 8): the section's item, or in dialog mode a clWindow box in a
// frame of the skin's border colour.
TEST_F(ComboHookTest, ASimpleBoxsCacheIsItsEditStrip) {
    for (bool dialog : {false, true}) {
        SCOPED_TRACE(dialog);
        HWND combo = Combo(CBS_SIMPLE);
        HookingDialogControls = dialog;
        auto hook = ComboHook(combo);
        HookingDialogControls = false;
        const auto bmp = Print(combo);
        TBitmap* cache = hook->SkinData->FCacheBmp.get();
        ASSERT_TRUE(cache);
        const int strip = static_cast<int>(SendMessageW(combo, CB_GETITEMHEIGHT, 0, 0)) + 8;
        EXPECT_EQ(cache->Height(), strip);
        EXPECT_EQ(cache->Width(), bmp->Width());
        EXPECT_EQ(hook->ButtonRect().right - hook->ButtonRect().left, 0);
        if (dialog) {
            EXPECT_EQ(At(cache, 0, strip / 2), ColorToRGB(kBorder) & 0xFFFFFF);
            EXPECT_EQ(At(cache, cache->Width() - 1, 0), ColorToRGB(kBorder) & 0xFFFFFF);
            EXPECT_EQ(At(cache, cache->Width() - 2, strip - 2), ColorToRGB(clWindow) & 0xFFFFFF);
            EXPECT_EQ(At(bmp.get(), 0, strip / 2), ColorToRGB(kBorder) & 0xFFFFFF);
        } else {
            // The section's border (the edit's solid border) round the strip.
            const TColor frame = shared->editBorder->StateColor(0) & 0xFFFFFF;
            EXPECT_EQ(At(cache, 0, strip / 2), frame);
            EXPECT_EQ(At(cache, cache->Width() / 2, strip - 1), frame);
        }
    }
}

// While the list's colours are being handled, a nested request is left
// alone: no list hook and no answer.
TEST_F(ComboHookTest, ANestedListColourRequestIsIgnored) {
    HWND combo = Combo(CBS_DROPDOWNLIST);
    HWND list = ListOf(combo);
    auto hook = ComboHook(combo);
    WindowDc dc(list);
    hook->LBoxOpening = true;
    EXPECT_EQ(AskListColours(combo, list, dc.get()), 0);
    EXPECT_FALSE(hook->ListSW);
    EXPECT_EQ(hook->FListHandle, nullptr);
    hook->LBoxOpening = false;
    EXPECT_NE(AskListColours(combo, list, dc.get()), 0);
    EXPECT_TRUE(hook->ListSW);
}

// The drop-down notifications set the shared flag: reflected ones for any
// style, plain ones only for a drop-down combo.
TEST_F(ComboHookTest, DropDownNotificationsSetTheSharedFlag) {
    struct Case {
        DWORD kind;
        UINT msg;
        bool followed;
    };
    for (const Case& c : {Case{CBS_DROPDOWN, WM_COMMAND, true}, Case{CBS_DROPDOWNLIST, WM_COMMAND, false},
                          Case{CBS_DROPDOWNLIST, CN_BASE + WM_COMMAND, true}, Case{CBS_SIMPLE, WM_COMMAND, false}}) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << c.msg);
        HWND combo = Combo(c.kind);
        auto hook = ComboHook(combo);
        ComboDroppedDown = false;
        SendMessageW(combo, c.msg, MAKEWPARAM(0, CBN_DROPDOWN), 0);
        EXPECT_EQ(hook->DroppedDown(), c.followed);
        ComboDroppedDown = true;
        SendMessageW(combo, c.msg, MAKEWPARAM(0, CBN_CLOSEUP), 0);
        EXPECT_EQ(hook->DroppedDown(), !c.followed);
        ComboDroppedDown = false;
    }
}

// The other library's combo: list colours go to the control untouched; its
// list box child is found when the control reports the child's creation,
// and gets an edit hook with skin data of section "EDIT".
TEST_F(ComboHookTest, TheOtherLibrarysComboFindsItsListBoxChild) {
    TOwnedComponent<TForm> form(TCustomForm::New<TForm>(nullptr));
    form->SetBounds(0, 0, 240, 160);
    auto* control = new TTestDropCombo(form.get());  // the form owns it
    control->SetBounds(8, 8, 120, 100);
    control->SetParent(form.get());
    control->HandleNeeded();
    TsCommonData data(control, true);
    auto hook = MakeWWComboHook(control, &data, manager, L"COMBOBOX", false);
    EXPECT_TRUE(hook->FShowButton);
    EXPECT_EQ(hook->ButtonRect().right - hook->ButtonRect().left, GetSystemMetrics(SM_CXVSCROLL));
    EXPECT_EQ(hook->ListBox, nullptr);

    TTestListBox* list = control->MakeList();
    ASSERT_EQ(hook->ListBox, list);
    ASSERT_TRUE(hook->ListBoxSkinData);
    EXPECT_EQ(hook->ListBoxSkinData->SkinSection(), L"EDIT");
    ASSERT_TRUE(hook->ListBoxSW);
    EXPECT_EQ(FindHook(list->Handle()), hook->ListBoxSW.get());

    WindowDc dc(list->Handle());
    SendMessageW(control->Handle(), WM_CTLCOLORLISTBOX, reinterpret_cast<WPARAM>(dc.get()),
                 reinterpret_cast<LPARAM>(list->Handle()));
    EXPECT_EQ(hook->FListHandle, nullptr);
    EXPECT_FALSE(hook->ListSW);
    hook.reset();
    EXPECT_EQ(FindHook(list->Handle()), nullptr);
}

// A toolkit combo box of the simple style shows no button in the other
// library's hook; the drop-down styles do.
TEST_F(ComboHookTest, TheOtherLibrarysHookShowsTheButtonOnlyForDropDownStyles) {
    TOwnedComponent<TForm> form(TCustomForm::New<TForm>(nullptr));
    for (TComboBoxStyle style : {csDropDown, csSimple, csDropDownList}) {
        SCOPED_TRACE(static_cast<int>(style));
        auto* combo = new TComboBox(form.get());  // the form owns it
        combo->SetStyle(style);
        combo->SetBounds(8, 8, 120, 24);
        combo->SetParent(form.get());
        combo->HandleNeeded();
        TsCommonData data(combo, true);
        auto hook = MakeWWComboHook(combo, &data, manager, L"COMBOBOX", false);
        EXPECT_EQ(hook->FShowButton, style != csSimple);
        EXPECT_EQ(hook->ButtonRect().right - hook->ButtonRect().left,
                  style != csSimple ? GetSystemMetrics(SM_CXVSCROLL) : 0);
    }
}

}  // namespace
