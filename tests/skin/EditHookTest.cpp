// The edit hook on hidden windows: the frame band it prints, the colours it
// gives a toolkit control and takes back, the foreign window's colour in and
// out of dialog mode, the empty list box's top index, the visual styles it
// leaves and the keeping of a toolkit control's hook.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "controls/forms/FcCustomEdit.h"
#include "imaging/AlphaComposition.h"
#include "imaging/CacheInfo.h"
#include "imaging/SkinCommands.h"
#include "imaging/records/DesktopComposition.h"
#include "imaging/sMessages.h"
#include "skin/data/sCommonData.h"
#include "skin/data/sSkinManager.h"
#include "skin/hooks/EditHooks.h"
#include "tests/skin/HookFixture.h"
#include "toolkit/graphics/Bitmap.h"
#include "toolkit/graphics/GdiScopes.h"
#include "toolkit/windows/ControlMessages.h"
#include "toolkit/windows/Forms.h"
#include "toolkit/windows/WinControl.h"

namespace {

using namespace hooktest;

// The same window under a name the hook does not take for a list box.
class TOtherListBox : public TTestListBox {
public:
    using TTestListBox::TTestListBox;
    std::wstring ClassName() const override { return L"TOtherList"; }
};

class EditHookTest : public HookTest {
protected:
    THookOwner<TacEditWnd> EditHook(HWND wnd, TsCommonData* data = nullptr, const std::wstring& section = L"EDIT",
                                    bool repaint = false) {
        return MakeHook<TacEditWnd>(wnd, data, manager, section, repaint);
    }
    const TsGeneralData& Edit() const { return manager->gd[static_cast<size_t>(manager->GetSkinIndex(L"EDIT"))]; }
    TColor SkinColor(const char* key) const { return shared->skin.Color("EDIT", key); }
};

// The window's frame comes from the section's border: WM_PRINT copies the
// band of the client edge's width from the hook's cache, the border's keyed
// corners showing the parent's background.
TEST_F(EditHookTest, PrintShowsTheFrameBandInTheSectionsColours) {
    const int w = 70, h = 30;
    HWND wnd = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"text", WS_CHILD | WS_VISIBLE, 5, 5, w, h, host.get(),
                               nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_TRUE(wnd);
    std::unique_ptr<TBitmap> target;
    const auto printed = [&](int x, int y) { return static_cast<TColor>(target->Canvas()->Pixel(x, y)) & 0xFFFFFF; };
    // A new bitmap for each print: the system's printing leaves the DC
    // clipped to the client area.
    const auto print = [&] {
        target = CreateBmp32(w, h);
        FillRect32(target.get(), RECT{0, 0, w, h}, clBlack);
        SendMessageW(wnd, WM_PRINT, reinterpret_cast<WPARAM>(target->Canvas()->Handle()),
                     PRF_NONCLIENT | PRF_CLIENT | PRF_ERASEBKGND);
        GdiFlush();
    };
    const TColor frame = shared->editBorder->StateColor(0) & 0xFFFFFF;
    print();
    EXPECT_NE(printed(0, h / 2), frame);  // the system's own edge

    // Made with repaint, the frame is measured at once.
    auto hook = EditHook(wnd, nullptr, L"EDIT", true);
    ASSERT_EQ(hook->cxLeftEdge, GetSystemMetrics(SM_CXEDGE));
    print();
    const int edge = hook->cxLeftEdge;
    for (POINT p : {POINT{0, h / 2}, POINT{edge - 1, h / 2}, POINT{w / 2, 0}, POINT{w / 2, h - 1}, POINT{w - 1, h / 2}})
        EXPECT_EQ(printed(p.x, p.y), frame) << p.x << "," << p.y;
    // Inside the band the control paints its own client area.
    EXPECT_NE(printed(edge + 3, h / 2), frame);

    // The keyed corner pixels take the parent's background.
    TCacheInfo ci;
    ParentCacheInfoOfWnd(wnd, ci);
    ASSERT_FALSE(ci.Ready);
    for (POINT p : {POINT{0, 0}, POINT{w - 1, 0}, POINT{0, h - 1}, POINT{w - 1, h - 1}})
        EXPECT_EQ(printed(p.x, p.y), ColorToRGB(ci.FillColor) & 0xFFFFFF) << p.x << "," << p.y;
}

// A skin whose edit border states margins far beyond its 18-pixel states
// (30 000 each): the edit on a form is painted, its corners from its
// picture as far as the picture and the window reach, promptly.
TEST_F(EditHookTest, MarginsBeyondTheBordersPictureArePaintedWithinIt) {
    skingen::SkinGenerator wide = shared->skin;
    wide.AddImage("EDIT", "BORDERSMASK", EditBorderRequest(30000));
    ASSERT_TRUE(wide.WriteFolder(shared->dir / L"Wide"));
    struct BackToTheTestSkin {
        TsSkinManager* manager;
        ~BackToTheTestSkin() { manager->SetSkinName(L"Test"); }
    } back{manager};
    manager->SetSkinName(L"Wide");
    ASSERT_EQ(manager->SkinName(), L"Wide");
    manager->UnInstallHook();
    const int mask = manager->GetMaskIndex(manager->GetSkinIndex(L"EDIT"), L"EDIT", L"BORDERSMASK");
    ASSERT_GE(mask, 0);
    ASSERT_EQ(manager->ma[static_cast<size_t>(mask)].WL, 30000);

    // Printed, its cache prepared and its corners painted as by a form.
    struct Painted {
        std::chrono::steady_clock::duration took;
        TColor corner, middle;
    };
    const auto paint = [&] {
        ToolkitEdit edit;
        auto hook = EditHook(edit.edit->Handle(), edit.data.get());
        const auto start = std::chrono::steady_clock::now();
        const std::unique_ptr<TBitmap> printed = PrintOverBlack(edit.edit->Handle());
        SendSkinCommand(edit.edit->Handle(), scmPrepareCache, 0);
        edit.data->PaintCorners(0);
        TBitmap* cache = edit.data->FCacheBmp.get();
        return Painted{std::chrono::steady_clock::now() - start, RgbAt(cache, 0, 0),
                       RgbAt(printed.get(), printed->Width() / 2, printed->Height() / 2)};
    };
    const Painted wideEdit = paint();
    EXPECT_LT(wideEdit.took, std::chrono::seconds(2));
    // Nor do margins a table was given by hand, beyond any a skin can state.
    TsMaskData& entry = manager->ma[static_cast<size_t>(mask)];
    entry.WL = entry.WT = entry.WR = entry.WB = 1 << 30;
    const Painted widerEdit = paint();
    EXPECT_LT(widerEdit.took, std::chrono::seconds(2));
    EXPECT_EQ(widerEdit.corner, wideEdit.corner);
    // The keyed corner shows the form as with the skin's own margins; the
    // middle is the section's.
    manager->SetSkinName(L"Test");
    manager->UnInstallHook();
    const Painted testEdit = paint();
    EXPECT_EQ(wideEdit.corner, testEdit.corner);
    EXPECT_EQ(wideEdit.middle, testEdit.middle);
    EXPECT_EQ(wideEdit.middle, SkinColor("COLOR"));
}

// A foreign window's colour is the section's, clWindow in dialog mode.
TEST_F(EditHookTest, AForeignWindowsColourIsTheSectionsOutsideDialogMode) {
    for (bool dialog : {false, true}) {
        SCOPED_TRACE(dialog);
        HWND wnd = Child(L"EDIT");
        HookingDialogControls = dialog;
        auto hook = EditHook(wnd);
        HookingDialogControls = false;
        EXPECT_EQ(hook->DlgMode, dialog);
        EXPECT_FALSE(hook->ParamsChanged);
        hook->SetSkinParams();
        EXPECT_TRUE(hook->ParamsChanged);
        EXPECT_EQ(hook->Color, dialog ? clWindow : Edit().Color);
        EXPECT_EQ(hook->FrameColor, 0);
        EXPECT_TRUE(hook->SkinData->BGChanged);
        EXPECT_FALSE(hook->SkinData->FUpdating);
        DestroyWindow(wnd);
    }
}

// A form control's edit publishes "Color" and "FocusColor": both take the
// skin's colour, the font its colour, and all come back when the skin goes
// and when the hook goes.
TEST_F(EditHookTest, AControlWithFocusColorGetsBothColoursAndThemBack) {
    TOwnedComponent<TForm> form(TCustomForm::New<TForm>(nullptr));
    form->SetBounds(0, 0, 200, 100);
    auto* edit = new TFcEdit(form.get());  // the form owns it
    edit->SetParent(form.get());
    edit->SetBounds(5, 5, 90, 22);
    edit->HandleNeeded();
    const TColor ownColor = 0x0A0B0C, ownFocus = 0x0D0E0F, ownFont = 0x010203;
    edit->SetColor(ownColor);
    edit->SetFocusColor(ownFocus);
    edit->Font()->SetColor(ownFont);
    auto data = std::make_unique<TsCommonData>(edit, true);
    auto hook = EditHook(edit->Handle(), data.get());
    EXPECT_EQ(hook->StdColor, ownColor);
    EXPECT_EQ(hook->StdFontColor, ownFont);
    EXPECT_EQ(hook->FocusColor, ownFocus);

    // The first print applies the skin.
    auto target = CreateBmp32(90, 22);
    SendMessageW(edit->Handle(), WM_PRINT, reinterpret_cast<WPARAM>(target->Canvas()->Handle()), PRF_CLIENT);
    EXPECT_TRUE(hook->ParamsChanged);
    const TColor skinColor = data->StateBgColor(0, edit->Handle());
    EXPECT_EQ(skinColor, SkinColor("COLOR"));
    EXPECT_EQ(edit->Color(), skinColor);
    EXPECT_EQ(edit->FocusColor(), skinColor);
    EXPECT_EQ(edit->Font()->Color(), SkinColor("FONTCOLOR"));

    SendSkinCommand(edit->Handle(), scmRemoveSkin, reinterpret_cast<LPARAM>(manager));
    EXPECT_EQ(edit->Color(), ownColor);
    EXPECT_EQ(edit->FocusColor(), ownFocus);
    EXPECT_EQ(edit->Font()->Color(), ownFont);

    hook->SetSkinParams();
    EXPECT_EQ(edit->Color(), skinColor);
    hook.reset();
    EXPECT_EQ(edit->Color(), ownColor);
    EXPECT_EQ(edit->FocusColor(), ownFocus);
    EXPECT_EQ(edit->Font()->Color(), ownFont);
}

// An empty toolkit list box answers -1 for its top index while hooked (the
// standard list box answers 0); a foreign one or one with items keep theirs.
TEST_F(EditHookTest, AnEmptyToolkitListBoxHasNoTopIndex) {
    TOwnedComponent<TForm> form(TCustomForm::New<TForm>(nullptr));
    struct Row {
        bool toolkitName;
        bool items;
        LRESULT top;
    } rows[] = {{true, false, -1}, {true, true, 0}, {false, false, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.toolkitName << row.items);
        TTestListBox* box = row.toolkitName ? new TTestListBox(form.get()) : new TOtherListBox(form.get());
        box->SetParent(form.get());
        box->SetBounds(0, 0, 80, 60);
        box->HandleNeeded();
        if (row.items) SendMessageW(box->Handle(), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"one"));
        EXPECT_EQ(SendMessageW(box->Handle(), LB_GETTOPINDEX, 0, 0), 0);
        auto data = std::make_unique<TsCommonData>(box, true);
        auto hook = EditHook(box->Handle(), data.get());
        EXPECT_EQ(SendMessageW(box->Handle(), LB_GETTOPINDEX, 0, 0), row.top);
        hook.reset();
        EXPECT_EQ(SendMessageW(box->Handle(), LB_GETTOPINDEX, 0, 0), 0);
        data.reset();
        box->Free();
    }
    // A foreign list box is no toolkit one.
    HWND wnd = Child(L"LISTBOX", L"", 0, 0, 80, 60, WS_VSCROLL);
    auto hook = EditHook(wnd);
    EXPECT_EQ(SendMessageW(wnd, LB_GETTOPINDEX, 0, 0), 0);
}

// The edit hook switches visual styles off except for "DIALOG", and for an
// edit-kind control (code 10) while desktop composition is on.
TEST_F(EditHookTest, VisualStylesOfTheEditHook) {
    const auto savedTheme = SetWindowThemeProc;
    const auto savedQuery = DwmCompositionQuery;
    SetWindowThemeProc = &RecordTheme;
    struct Row {
        const wchar_t* section;
        int coc;  // of given skin data; -1: none given
        bool composition;
        bool off;
    } rows[] = {
        {L"EDIT", -1, true, true},  {L"DIALOG", -1, false, false}, {L"EDIT", 10, true, false},
        {L"EDIT", 10, false, true}, {L"EDIT", 11, true, true},     {L"", -1, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << std::string(row.section, row.section + wcslen(row.section)) << " " << row.coc
                                        << " " << row.composition);
        DwmCompositionQuery = row.composition ? +[] { return true; } : +[] { return false; };
        HWND wnd = Child(L"EDIT");
        std::unique_ptr<TsCommonData> data;
        if (row.coc >= 0) {
            data = std::make_unique<TsCommonData>(nullptr, true);
            data->COC = row.coc;
        }
        themeCalls.clear();
        auto hook = EditHook(wnd, data.get(), row.section);
        const bool off = !themeCalls.empty() && themeCalls[0].spaceNames;
        EXPECT_EQ(off, row.off);
        // No section given: the edit's own.
        if (!*row.section) {
            EXPECT_EQ(hook->SkinData->SkinSection(), L"EDIT");
        }
        hook.reset();
        DestroyWindow(wnd);
    }
    DwmCompositionQuery = savedQuery;
    SetWindowThemeProc = savedTheme;
}

// A hook made on no window is only an object.
TEST_F(EditHookTest, NoWindowNoHook) {
    auto hook = EditHook(nullptr);
    EXPECT_EQ(hook->SkinData, nullptr);
    EXPECT_EQ(hook->CtrlHandle, nullptr);
    EXPECT_FALSE(hook->HookInstalled());
}

// A toolkit control keeps an edit hook while skinned: a detached one is
// made again, and an unskinned control has none.
TEST_F(EditHookTest, UpdateEditHookKeepsOneLiveHook) {
    ToolkitEdit t;
    t.data->SetSkinSection(L"EDIT");
    THookOwner<TacEditWnd> hook;
    UpdateEditHook(t.data.get(), hook);
    ASSERT_TRUE(hook);
    EXPECT_TRUE(hook->HookInstalled());
    TacEditWnd* first = hook.get();
    UpdateEditHook(t.data.get(), hook);
    EXPECT_EQ(hook.get(), first);
    UnhookWindow(t.edit->Handle(), false, hook.get());
    ASSERT_TRUE(hook->Destroyed);
    UpdateEditHook(t.data.get(), hook);
    ASSERT_TRUE(hook);
    EXPECT_FALSE(hook->Destroyed);
    EXPECT_TRUE(hook->HookInstalled());
    t.data->SetSkinSection(L"NOSUCHSECTION");
    UpdateEditHook(t.data.get(), hook);
    EXPECT_FALSE(hook);
}

// Behind an edit hook on a toolkit edit: takes the hook off the window when
// the font changes, as a control that makes its window again would.
TacEditWnd* unhookOnFontChange = nullptr;
TWndMethod beforeFontHandler;
void UnhookOnFontChange(TMessage& m) {
    if (m.Msg == CM_FONTCHANGED && unhookOnFontChange)
        UnhookScrollWindow(unhookOnFontChange->CtrlHandle, false, unhookOnFontChange);
    beforeFontHandler(m);
}

// The font colour the hook gives the control takes the hook off its window:
// the skin data is not left updating, so the next hook on the control paints.
TEST_F(EditHookTest, AHookTakenOffByTheFontChangeLeavesNoUpdateBehind) {
    ToolkitEdit t;
    t.data->SetSkinSection(L"EDIT");
    beforeFontHandler = t.edit->WindowProc;
    t.edit->WindowProc = TWndMethod::Fn<&UnhookOnFontChange>();
    THookOwner<TacEditWnd> hook;
    UpdateEditHook(t.data.get(), hook);
    ASSERT_TRUE(hook);
    const TsGeneralData& section = manager->gd[static_cast<size_t>(t.data->SkinIndex)];
    t.edit->Font()->SetColor(section.FontColor.Color ^ 0x00FFFFFF);
    hook->ParamsChanged = false;
    unhookOnFontChange = hook.get();
    hook->SetSkinParams();
    unhookOnFontChange = nullptr;
    ASSERT_TRUE(hook->Destroyed);
    EXPECT_FALSE(t.data->FUpdating);
    EXPECT_FALSE(hook->bPreventStyleChange);
    UpdateEditHook(t.data.get(), hook);
    ASSERT_TRUE(hook);
    EXPECT_FALSE(hook->Destroyed);
    EXPECT_FALSE(t.data->Updating());
    hook.reset();
    t.edit->WindowProc = beforeFontHandler;
}

// Behind an edit hook on a toolkit edit: frees the hook when the font
// changes, as an owner that makes its control's hook anew would.
THookOwner<TacEditWnd>* freeOnFontChange = nullptr;
void FreeOnFontChange(TMessage& m) {
    if (m.Msg == CM_FONTCHANGED && freeOnFontChange) freeOnFontChange->reset();
    beforeFontHandler(m);
}

// The font colour the hook gives the control, inside the hook's handling of
// a refresh or a print, frees the hook (which gives the control its own
// colours back): the hook lives on until the message returns, without its
// skin data, does no more of its own work, and the control's skin data is
// not left updating.
TEST_F(EditHookTest, AHookFreedByTheFontChangeLeavesNoUpdateBehind) {
    auto target = CreateBmp32(80, 22);
    const struct Row {
        const char* name;
        UINT msg;
        WPARAM wParam;
        LPARAM lParam;
    } rows[] = {
        {"refresh", SM_SKINCMD, SkinCommand(scmRefresh), reinterpret_cast<LPARAM>(manager)},
        {"print", WM_PRINT, reinterpret_cast<WPARAM>(target->Canvas()->Handle()), PRF_NONCLIENT | PRF_CLIENT},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ToolkitEdit t;
        t.data->SetSkinSection(L"EDIT");
        beforeFontHandler = t.edit->WindowProc;
        t.edit->WindowProc = TWndMethod::Fn<&FreeOnFontChange>();
        THookOwner<TacEditWnd> hook;
        UpdateEditHook(t.data.get(), hook);
        ASSERT_TRUE(hook);
        const TsGeneralData& section = manager->gd[static_cast<size_t>(t.data->SkinIndex)];
        t.edit->Font()->SetColor(section.FontColor.Color ^ 0x00FFFFFF);
        hook->ParamsChanged = false;
        freeOnFontChange = &hook;
        SendMessageW(t.edit->Handle(), row.msg, row.wParam, row.lParam);
        freeOnFontChange = nullptr;
        ASSERT_FALSE(hook);
        EXPECT_FALSE(t.data->FUpdating);
        UpdateEditHook(t.data.get(), hook);
        ASSERT_TRUE(hook);
        EXPECT_TRUE(hook->HookInstalled());
        EXPECT_FALSE(t.data->Updating());
        hook.reset();
        t.edit->WindowProc = beforeFontHandler;
    }
}

// The edit hook's own commands, on a spy window behind it.
TEST_F(EditHookTest, TheEditHooksCommands) {
    HWND wnd = Child(kSpyClass, L"", 12, 7, 40, 20);
    auto hook = EditHook(wnd);
    TsCommonData* sd = hook->SkinData;
    int index = -5;
    struct Row {
        const char* name;
        WORD code;
        LPARAM lParam;
        bool passedOn;
        std::function<void()> check;
    } rows[] = {
        {"skin index", scmGetSkinIndex, reinterpret_cast<LPARAM>(&index), false,
         [&] { EXPECT_EQ(index, manager->GetSkinIndex(L"EDIT")); }},
        {"is skinned", scmIsSkinned, 0, false, nullptr},
        {"prepare cache", scmPrepareCache, 0, false,
         [&] {
             EXPECT_FALSE(sd->BGChanged);
             EXPECT_EQ(hook->WndSize.cx, 40);
             EXPECT_EQ(sd->FCacheBmp->Width(), 40);
             // The corners were filled from the parent's background.
             TCacheInfo ci;
             ParentCacheInfoOfWnd(wnd, ci);
             EXPECT_EQ(static_cast<TColor>(sd->FCacheBmp->Canvas()->Pixel(0, 0)) & 0xFFFFFF,
                       ColorToRGB(ci.FillColor) & 0xFFFFFF);
         }},
        {"refresh by its manager", scmRefresh, reinterpret_cast<LPARAM>(manager), true,
         [&] { EXPECT_TRUE(hook->ParamsChanged); }},
        {"a command of the base", scmMouseEnter, 0, true, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        sd->BGChanged = true;
        hook->ParamsChanged = false;
        spy.Clear();
        const LRESULT answer = SendMessageW(wnd, SM_SKINCMD, SkinCommand(row.code), row.lParam);
        EXPECT_EQ(spy.Count(wnd, SkinCommand(row.code)) > 0, row.passedOn);
        if (row.code == scmIsSkinned) {
            EXPECT_EQ(answer, 1);
        }
        if (row.check) row.check();
    }
}

}  // namespace
