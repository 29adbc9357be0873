// The form skin provider's life cycle on hidden toolkit forms: who may own
// one, a second one on a form, the deferred start, preparation for the
// skin, the skin's removal, the property writers and destruction.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "imaging/SkinCommands.h"
#include "imaging/sMessages.h"
#include "skin/data/SkinQueries.h"
#include "skin/data/SkinnedWindows.h"
#include "skin/data/sStyleSimply.h"
#include "skin/forms/SkinnedForms.h"
#include "tests/skin/ProviderFixture.h"
#include "toolkit/core/Object.h"
#include "toolkit/windows/Menus.h"

namespace {

// What GetWindowRgn says of the window's region (ERROR: none).
int WindowRegionKind(HWND wnd) {
    // GetWindowRgn needs an existing region to copy into, so an empty one is made, filled, and
    // deleted again. Only the kind is returned: ERROR when the window has no region, otherwise a
    // region type.
    HRGN copy = CreateRectRgn(0, 0, 0, 0);
    const int kind = GetWindowRgn(wnd, copy);
    DeleteObject(copy);
    return kind;
}

using provtest::FormPtr;
using provtest::MakeForm;
using provtest::ProviderTest;

// The const_cast lets the helpers take const forms while still reaching Handle().
LONG_PTR Style(const TForm* form) { return GetWindowLongPtrW(const_cast<TForm*>(form)->Handle(), GWL_STYLE); }
bool HasSysMenu(const TForm* form) { return (Style(form) & WS_SYSMENU) != 0; }
// A linear search of the global SkinnedForms list, where a prepared form is registered and from
// which destruction removes it.
bool IsSkinnedForm(TCustomForm* form) {
    return std::find(SkinnedForms.begin(), SkinnedForms.end(), form) != SkinnedForms.end();
}
// Asks the form itself through the scmGetProvider skin command and reads the pointer-sized answer
// as a provider. The tests below expect nullptr once no provider is attached.
TsSkinProvider* AnsweringProvider(TForm* form) {
    return reinterpret_cast<TsSkinProvider*>(PerformSkinCommand(form, scmGetProvider));
}

// Each owner is tried twice: a plain component, a frame and null. Both the constructor and
// CreateRT must throw EAbort, and only the constructor's message text is checked.
TEST_F(ProviderTest, OnlyAFormMayOwnAProvider) {
    TOwnedComponent<TComponent> notAForm(new TComponent(nullptr));
    TOwnedComponent<TFrame> frame(new TFrame(nullptr));
    for (TComponent* owner :
         {notAForm.get(), static_cast<TComponent*>(frame.get()), static_cast<TComponent*>(nullptr)}) {
        try {
            new TsSkinProvider(owner);
            ADD_FAILURE() << "no exception";
        } catch (const EAbort& e) {
            EXPECT_EQ(e.Message(), L"TsSkinProvider component may be used with forms only!");
        }
        try {
            TsSkinProvider::CreateRT(owner);
            ADD_FAILURE() << "no exception";
        } catch (const EAbort&) {}
    }
    // Zero components afterwards means a failed construction leaves nothing registered under the
    // would-be owner.
    EXPECT_EQ(notAForm->ComponentCount(), 0);
    EXPECT_EQ(frame->ComponentCount(), 0);
}

// The checks below are the state right after construction on a form while the fixture's manager is
// active.
TEST_F(ProviderTest, DefaultsOfAFreshProvider) {
    FormPtr form = MakeForm();
    auto* p = new TsSkinProvider(form.get());
    EXPECT_TRUE(p->AddedTitle());
    EXPECT_TRUE(p->AddedTitle()->ShowMainCaption());
    EXPECT_EQ(p->AddedTitle()->Font()->Color(), static_cast<TColor>(0x1FFFFFFF));
    EXPECT_EQ(p->AddedTitle()->FOwner, p);
    EXPECT_TRUE(p->AllowExtBorders());
    EXPECT_TRUE(p->AllowBlendOnMoving());
    EXPECT_EQ(p->CaptionAlignment(), taLeftJustify);
    EXPECT_TRUE(p->DrawNonClientArea());
    ASSERT_TRUE(p->SkinData());
    EXPECT_EQ(p->SkinData()->SkinSection(), L"FORM");
    EXPECT_EQ(p->SkinData()->COC, kCocProvider);
    EXPECT_EQ(p->GripMode(), gmNone);
    EXPECT_FALSE(p->MakeSkinMenu());
    EXPECT_EQ(p->MenuLineSkin(), L"");
    EXPECT_EQ(p->ResizeMode(), rmStandard);
    EXPECT_FALSE(p->ScreenSnap());
    EXPECT_EQ(p->SnapBuffer(), 10);
    EXPECT_TRUE(p->ShowAppIcon());
    EXPECT_EQ(p->TitleButtons()->Count(), 0);
    EXPECT_EQ(p->TitleButtons()->GetOwner(), p);
    EXPECT_EQ(p->TitleIcon()->Width(), 0);
    EXPECT_EQ(p->TitleIcon()->Height(), 0);
    EXPECT_EQ(p->TitleSkin(), L"");
    EXPECT_TRUE(p->UseGlobalColor());
    EXPECT_FALSE(p->OnAfterAnimation());
    EXPECT_FALSE(p->OnExtHitTest());
    EXPECT_FALSE(p->OnSkinItem());
    EXPECT_EQ(p->ShowAction, saIgnore);
    // A provider made by the constructor is neither waiting for a deferred start (RTInit) nor
    // inert (RTEmpty); CreateRT and a second provider on a form set these instead, as later tests
    // show.
    EXPECT_FALSE(p->RTInit);
    EXPECT_FALSE(p->RTEmpty);
    EXPECT_TRUE(p->RgnChanged);
    EXPECT_TRUE(p->MenuChanged);
    EXPECT_TRUE(p->FormActive);
    // -1 is also the value that skin removal and an MDI child's departure reset FLinesCount to,
    // below.
    EXPECT_EQ(p->FLinesCount, -1);
    ASSERT_TRUE(p->MenuLineBmp);
    EXPECT_EQ(p->MenuLineBmp->Width(), 0);
    EXPECT_TRUE(p->TempBmp);
    EXPECT_FALSE(form->DoubleBuffered());
    // A user caption button's defaults.
    auto* button = static_cast<TsTitleButton*>(p->TitleButtons()->Add());
    EXPECT_EQ(button->Name(), L"TsTitleButton");
    EXPECT_EQ(button->DisplayName(), L"TsTitleButton");
    EXPECT_TRUE(button->UseSkinData());
    EXPECT_TRUE(button->Enabled());
    EXPECT_TRUE(button->Visible());
    EXPECT_EQ(button->BtnData.ImageIndex, -1);
    EXPECT_EQ(button->BtnData.GlowID, -1);
}

// ReadOrdProp and WriteOrdProp go by property name: booleans as 0 or 1, enumerations as their
// ordinal.
TEST_F(ProviderTest, PublishedPropertiesAreReadAndWrittenByName) {
    FormPtr form = MakeForm();
    auto* p = new TsSkinProvider(form.get());
    struct Row {
        const wchar_t* name;
        int64_t initial, written;
    };
    const Row rows[] = {
        {L"AllowExtBorders", 1, 0},
        {L"AllowBlendOnMoving", 1, 0},
        {L"CaptionAlignment", taLeftJustify, taCenter},
        {L"DrawNonClientArea", 1, 0},
        {L"GripMode", gmNone, gmRightBottom},
        {L"MakeSkinMenu", 0, 1},
        {L"ResizeMode", rmStandard, rmBorder},
        {L"ScreenSnap", 0, 1},
        {L"SnapBuffer", 10, 4},
        {L"ShowAppIcon", 1, 0},
        {L"UseGlobalColor", 1, 0},
    };
    // The rows run in order on one provider, so every written value stays in force. For example,
    // DrawNonClientArea is left at 0 and is checked again below the loop.
    for (const Row& row : rows) {
        const std::wstring name = row.name;
        // SCOPED_TRACE wants a narrow string; the wide name is narrowed one character at a time,
        // which holds for these ASCII names.
        SCOPED_TRACE(std::string(name.begin(), name.end()));
        EXPECT_EQ(ReadOrdProp(p, row.name), row.initial);
        EXPECT_TRUE(WriteOrdProp(p, row.name, row.written));
        EXPECT_EQ(ReadOrdProp(p, row.name), row.written);
    }
    // Writing DrawNonClientArea by name went through the same writer as SetDrawNonClientArea, so
    // WS_SYSMENU is back on the form.
    EXPECT_FALSE(p->DrawNonClientArea());  // through the writer: the system menu style is back
    EXPECT_TRUE(HasSysMenu(form.get()));
    EXPECT_TRUE(WriteStrProp(p, L"TitleSkin", L"CAPTION"));
    EXPECT_EQ(p->TitleSkin(), L"CAPTION");
    EXPECT_TRUE(WriteStrProp(p, L"MenuLineSkin", L"MAINMENU"));
    EXPECT_EQ(ReadStrProp(p, L"MenuLineSkin"), L"MAINMENU");
    // Object-valued and event properties are only checked to be published, not read or written.
    for (const wchar_t* object : {L"AddedTitle", L"SkinData", L"TitleButtons", L"TitleIcon"})
        EXPECT_TRUE(p->PropExists(object));
    for (const wchar_t* event : {L"OnAfterAnimation", L"OnExtHitTest", L"OnSkinItem"})
        EXPECT_TRUE(p->PropExists(event));
    EXPECT_FALSE(p->PropExists(L"LinesCount"));  // public, not published
}

// With the manager active, the constructor prepares the form at once: it takes WS_SYSMENU off,
// remembers it in HaveSysMenu, gives the form the skin's colour, registers it, and answers skin
// commands for it.
TEST_F(ProviderTest, APreparedFormLosesItsSystemMenuStyleAndTakesTheSkinsColour) {
    FormPtr form = MakeForm();
    ASSERT_TRUE(HasSysMenu(form.get()));
    // The form starts at a colour other than the skin's, so the switch to the global colour can be
    // seen.
    form->SetColor(clWindow);
    auto* p = new TsSkinProvider(form.get());
    EXPECT_FALSE(HasSysMenu(form.get()));
    EXPECT_TRUE(p->HaveSysMenu);
    EXPECT_FALSE(p->ClearButtons);
    EXPECT_EQ(form->Color(), manager->GetGlobalColor());
    EXPECT_EQ(p->FCaptionSkinIndex, manager->GetSkinIndex(L"CAPTION"));
    EXPECT_TRUE(p->RegionChanged);
    EXPECT_TRUE(IsSkinnedForm(form.get()));
    EXPECT_EQ(AnsweringProvider(form.get()), p);
    EXPECT_EQ(PerformSkinCommand(form.get(), scmIsSkinned), 1);

    // Destroyed: the procedure, the list and the style go back to the form's own.
    p->Free();
    EXPECT_EQ(AnsweringProvider(form.get()), nullptr);
    EXPECT_EQ(PerformSkinCommand(form.get(), scmIsSkinned), 0);
    EXPECT_FALSE(IsSkinnedForm(form.get()));
}

// With the manager inactive, the constructor leaves style and colour alone and sets ClearButtons
// instead of HaveSysMenu.
TEST_F(ProviderTest, WithTheManagerOffNothingIsPreparedUntilTheSkinComes) {
    manager->SetActive(false);
    FormPtr form = MakeForm();
    form->SetColor(clWindow);
    auto* p = new TsSkinProvider(form.get());
    EXPECT_TRUE(HasSysMenu(form.get()));
    EXPECT_FALSE(p->HaveSysMenu);
    EXPECT_TRUE(p->ClearButtons);
    EXPECT_EQ(form->Color(), clWindow);
    // Unskinned, it still answers as the form's provider.
    EXPECT_EQ(AnsweringProvider(form.get()), p);
    EXPECT_EQ(PerformSkinCommand(form.get(), scmIsSkinned), 1);
    manager->SetActive(true);
    // The skin arriving is simulated by sending scmSkinChanged with the manager in lParam. That
    // first change runs the preparation the constructor skipped.
    SendMessageW(form->Handle(), SM_SKINCMD, SkinCommand(scmSkinChanged), reinterpret_cast<LPARAM>(manager));
    EXPECT_FALSE(HasSysMenu(form.get()));
    // Prepared once, at the first skin change: the skinned system menu exists.
    EXPECT_NE(p->SystemMenu, nullptr);
    EXPECT_EQ(form->Color(), manager->GetGlobalColor());
}

// Only the first provider on a form is live: the second is marked RTEmpty, gets no TempBmp, and
// does not register the form a second time.
TEST_F(ProviderTest, ASecondProviderOnAFormStaysInert) {
    FormPtr form = MakeForm();
    auto* first = new TsSkinProvider(form.get());
    auto* second = new TsSkinProvider(form.get());
    EXPECT_FALSE(first->RTEmpty);
    EXPECT_TRUE(second->RTEmpty);
    EXPECT_FALSE(second->TempBmp);
    EXPECT_EQ(AnsweringProvider(form.get()), first);
    EXPECT_EQ(std::count(SkinnedForms.begin(), SkinnedForms.end(), form.get()), 1);
    // Freeing the inert one leaves the first in place.
    second->Free();
    EXPECT_EQ(AnsweringProvider(form.get()), first);
    EXPECT_TRUE(IsSkinnedForm(form.get()));
    first->Free();
    EXPECT_EQ(AnsweringProvider(form.get()), nullptr);
}

// The component count before the later provider is added lets the test see that the run-time
// provider was removed as the later one joined.
TEST_F(ProviderTest, AProviderMadeAtRunTimeGivesWayToALaterOne) {
    FormPtr form = MakeForm();
    TsSkinProvider::CreateRT(form.get());
    const int components = form->ComponentCount();
    auto* later = new TsSkinProvider(form.get());
    EXPECT_FALSE(later->RTEmpty);
    EXPECT_EQ(form->ComponentCount(), components);  // the run-time one went
    EXPECT_EQ(AnsweringProvider(form.get()), later);
    EXPECT_FALSE(HasSysMenu(form.get()));
}

// CreateRT with false leaves RTInit set and defers the full start. The procedure is hooked at
// once, but only a hit test, a non-client paint or becoming visible starts the provider.
TEST_F(ProviderTest, ARunTimeProviderStartsAtTheFirstHitTestPaintOrShow) {
    struct Row {
        const char* name;
        UINT msg;
        WPARAM wParam;
    };
    // CM_VISIBLECHANGED starts the provider only with wParam 1 (shown); with 0 it is one of the
    // messages that must not.
    const Row starters[] = {{"WM_NCHITTEST", WM_NCHITTEST, 0},
                            {"WM_NCPAINT", WM_NCPAINT, 1},
                            {"visible changed to shown", CM_VISIBLECHANGED, 1}};
    const Row others[] = {{"visible changed to hidden", CM_VISIBLECHANGED, 0},
                          {"WM_SIZE", WM_SIZE, 0},
                          {"WM_MOUSEMOVE", WM_MOUSEMOVE, 0}};
    for (const Row& starter : starters) {
        SCOPED_TRACE(starter.name);
        // A fresh sizeable tool window for each starter, so each one acts on a provider that has
        // not started. On that border style the full start turns AllowBlendOnMoving off, which
        // makes the start observable.
        FormPtr form = MakeForm(bsSizeToolWin);
        TsSkinProvider* p = TsSkinProvider::CreateRT(form.get(), false);
        EXPECT_TRUE(p->RTInit);
        EXPECT_EQ(AnsweringProvider(form.get()), p);  // the procedure is taken at once
        // Sizing, mouse moves and hiding go through the hooked procedure without starting the
        // provider.
        for (const Row& other : others) SendMessageW(form->Handle(), other.msg, other.wParam, 0);
        // Nothing applied yet.
        EXPECT_TRUE(p->RTInit);
        EXPECT_TRUE(HasSysMenu(form.get()));
        EXPECT_TRUE(p->AllowBlendOnMoving());
        SendMessageW(form->Handle(), starter.msg, starter.wParam, 0);
        EXPECT_FALSE(p->RTInit);
        EXPECT_FALSE(HasSysMenu(form.get()));
        // The first full start: a sizeable tool window does not blend on moving.
        EXPECT_FALSE(p->AllowBlendOnMoving());
    }
}

// The full start is tied to loading. Inside a LoadingScope it waits for End and then turns
// blending off on the tool window (false). A provider built at run time by the constructor keeps
// the default (true), hence the check against !loading.
TEST_F(ProviderTest, LoadingRunsTheFirstFullStartOnceLoaded) {
    for (bool loading : {false, true}) {
        SCOPED_TRACE(loading ? "made while loading" : "made at run time");
        FormPtr form = MakeForm(bsSizeToolWin);
        TsSkinProvider* p = nullptr;
        if (loading) {
            LoadingScope scope(form.get());
            p = new TsSkinProvider(form.get());
            EXPECT_TRUE(p->AllowBlendOnMoving());
            scope.End();
        } else {
            p = new TsSkinProvider(form.get());
        }
        EXPECT_EQ(p->AllowBlendOnMoving(), !loading);
    }
}

// The start, triggered here by a hit test on a CreateRT provider, looks up the
// GLOBALINFO/TITLEBUTTON mask and stores its index in UserBtnIndex. Buttons using skin data take
// that image; the other one ends at -1 even though it was given 7.
TEST_F(ProviderTest, UserCaptionButtonsTakeTheSkinsTitleButtonImageAtTheStart) {
    FormPtr form = MakeForm();
    TsSkinProvider* p = TsSkinProvider::CreateRT(form.get());
    auto* skinned = static_cast<TsTitleButton*>(p->TitleButtons()->Add());
    auto* own = static_cast<TsTitleButton*>(p->TitleButtons()->Add());
    own->SetUseSkinData(false);
    own->BtnData.ImageIndex = 7;
    SendMessageW(form->Handle(), WM_NCHITTEST, 0, 0);
    const int expected = manager->GetMaskIndex(L"GLOBALINFO", L"TITLEBUTTON");
    ASSERT_GE(expected, 0);
    EXPECT_EQ(p->UserBtnIndex, expected);
    EXPECT_EQ(skinned->BtnData.ImageIndex, expected);
    EXPECT_EQ(own->BtnData.ImageIndex, -1);
}

TEST_F(ProviderTest, RemovingTheSkinGivesTheFormItsOwnStyleAndColourBack) {
    FormPtr form = MakeForm();
    auto* p = new TsSkinProvider(form.get());
    // Reading TitleSkinIndex resolves and caches the title section, so its reset to -1 by removal
    // can be seen.
    p->TitleSkinIndex();
    // A cache bitmap is given so that its release by removal is observable.
    p->FCommonData->FCacheBmp = std::make_unique<TBitmap>();
    ASSERT_FALSE(HasSysMenu(form.get()));
    // After SetWindowRgn succeeds the system owns the elliptic region, so it is not deleted here;
    // removal must drop it again (ERROR below).
    SetWindowRgn(form->Handle(), CreateEllipticRgn(0, 0, 200, 120), FALSE);
    ASSERT_NE(WindowRegionKind(form->Handle()), ERROR);
    SendMessageW(form->Handle(), SM_SKINCMD, SkinCommand(scmRemoveSkin), reinterpret_cast<LPARAM>(manager));
    EXPECT_TRUE(HasSysMenu(form.get()));
    EXPECT_FALSE(p->HaveSysMenu);
    // Without the skin the form falls back to clBtnFace, not to the clWindow-type colour it may
    // have had before.
    EXPECT_EQ(form->Color(), clBtnFace);
    EXPECT_EQ(p->FLinesCount, -1);
    EXPECT_EQ(p->FTitleSkinIndex, -1);
    EXPECT_EQ(p->FCaptionSkinIndex, -1);
    EXPECT_FALSE(p->FCommonData->FCacheBmp);
    EXPECT_EQ(WindowRegionKind(form->Handle()), ERROR);
    // Another manager's removal leaves the form alone.
    SendMessageW(form->Handle(), SM_SKINCMD, SkinCommand(scmSkinChanged), reinterpret_cast<LPARAM>(manager));
    ASSERT_FALSE(HasSysMenu(form.get()));
    // The removal command carries this manager in lParam; a provider whose skin comes from another
    // manager ignores it.
    TsSkinManager other;
    SendMessageW(form->Handle(), SM_SKINCMD, SkinCommand(scmRemoveSkin), reinterpret_cast<LPARAM>(&other));
    EXPECT_FALSE(HasSysMenu(form.get()));
}

// Records the windows for which SetWindowTheme was asked with both strings null, as restoring the
// default theme does.
std::vector<HWND> themed;
HRESULT WINAPI RecordTheme(HWND wnd, LPCWSTR app, LPCWSTR ids) {
    if (!app && !ids) themed.push_back(wnd);
    return S_OK;
}

TEST_F(ProviderTest, DrawNonClientAreaOffGivesTheSystemMenuStyleAndThemeBackAndOnTakesThemAgain) {
    FormPtr form = MakeForm();
    auto* p = new TsSkinProvider(form.get());
    ASSERT_FALSE(HasSysMenu(form.get()));
    // The theme call is redirected only around the one writer call and restored at once, so later
    // code reaches the real procedure.
    const TSetWindowThemeProc savedTheme = SetWindowThemeProc;
    SetWindowThemeProc = &RecordTheme;
    themed.clear();
    p->SetDrawNonClientArea(false);
    SetWindowThemeProc = savedTheme;
    // Exactly one theme reset, for the form's own window.
    EXPECT_EQ(themed, std::vector<HWND>{form->Handle()});
    EXPECT_TRUE(HasSysMenu(form.get()));
    EXPECT_FALSE(p->HaveSysMenu);
    p->SetDrawNonClientArea(true);
    EXPECT_FALSE(HasSysMenu(form.get()));
    EXPECT_TRUE(p->HaveSysMenu);
    // A form that had no system menu gets none.
    FormPtr plain = MakeForm();
    // The plain form loses WS_SYSMENU before its provider is made, so HaveSysMenu stays false and
    // switching drawing off has no style to give back.
    provtest::ChangeStyle(plain->Handle(), 0, WS_SYSMENU);
    auto* q = new TsSkinProvider(plain.get());
    EXPECT_FALSE(q->HaveSysMenu);
    q->SetDrawNonClientArea(false);
    EXPECT_FALSE(HasSysMenu(plain.get()));
}

// The form's menus, and those of a frame on it, are drawn by the skin while
// it is on: the main menu's top items as the menu line, the rest as popups.
TEST_F(ProviderTest, TheFormsMenusAreSkinnedWithItAndGivenBackWithoutIt) {
    FormPtr form = MakeForm();
    auto* mainMenu = new TMainMenu(form.get());
    auto* top = new TMenuItem(mainMenu);
    top->SetCaption(L"File");
    auto* sub = new TMenuItem(mainMenu);
    sub->SetCaption(L"Open");
    top->Add(sub);
    mainMenu->Items()->Add(top);
    form->SetMenu(mainMenu);
    auto* popup = new TPopupMenu(form.get());
    auto* popupItem = new TMenuItem(popup);
    popupItem->SetCaption(L"Copy");
    popup->Items()->Add(popupItem);
    auto* frame = new TFrame(form.get());
    auto* framePopup = new TPopupMenu(frame);
    auto* frameItem = new TMenuItem(framePopup);
    frameItem->SetCaption(L"Paste");
    framePopup->Items()->Add(frameItem);
    // The checks below rely on the fixture's manager being the default one.
    ASSERT_TRUE(manager->IsDefault());

    // Construction makes the main menu, the form's popup and the frame's popup owner-drawn and
    // sets an advanced draw handler on every item, including the nested sub item.
    auto* p = new TsSkinProvider(form.get());
    EXPECT_TRUE(mainMenu->OwnerDraw());
    EXPECT_TRUE(top->OnAdvancedDrawItem);
    EXPECT_TRUE(sub->OnAdvancedDrawItem);
    EXPECT_TRUE(popup->OwnerDraw());
    EXPECT_TRUE(popupItem->OnAdvancedDrawItem);
    EXPECT_TRUE(framePopup->OwnerDraw());
    EXPECT_TRUE(frameItem->OnAdvancedDrawItem);
    EXPECT_TRUE(p->MenusInitialized);

    // Removing the skin reverses this for each menu and item checked.
    SendMessageW(form->Handle(), SM_SKINCMD, SkinCommand(scmRemoveSkin), reinterpret_cast<LPARAM>(manager));
    EXPECT_FALSE(mainMenu->OwnerDraw());
    EXPECT_FALSE(top->OnAdvancedDrawItem);
    EXPECT_FALSE(sub->OnAdvancedDrawItem);
    EXPECT_FALSE(popup->OwnerDraw());
    EXPECT_FALSE(popupItem->OnAdvancedDrawItem);
    EXPECT_FALSE(framePopup->OwnerDraw());
}

TEST_F(ProviderTest, UseGlobalColorSwitchesBetweenTheSkinsColourAndButtonFace) {
    FormPtr form = MakeForm();
    auto* p = new TsSkinProvider(form.get());
    ASSERT_EQ(form->Color(), manager->GetGlobalColor());
    p->SetUseGlobalColor(false);
    EXPECT_EQ(form->Color(), clBtnFace);
    p->SetUseGlobalColor(true);
    EXPECT_EQ(form->Color(), manager->GetGlobalColor());
    // A custom colour is kept apart from the skin's.
    p->FCommonData->SetCustomColor(true);
    p->SetUseGlobalColor(false);
    p->SetUseGlobalColor(true);
    EXPECT_EQ(form->Color(), clBtnFace);
}

TEST_F(ProviderTest, RedrawLockCountNeverGoesBelowZero) {
    FormPtr form = MakeForm();
    auto* p = new TsSkinProvider(form.get());
    struct Step {
        WPARAM redraw;
        int count;
    };
    // WM_SETREDRAW FALSE raises LockCount and TRUE lowers it, floored at zero. Trace: TRUE at 0
    // stays 0 twice, FALSE gives 1 then 2, TRUE gives 1 then 0, and a last TRUE stays 0.
    const Step steps[] = {{TRUE, 0}, {TRUE, 0}, {FALSE, 1}, {FALSE, 2}, {TRUE, 1}, {TRUE, 0}, {TRUE, 0}};
    for (const Step& step : steps) {
        SendMessageW(form->Handle(), WM_SETREDRAW, step.redraw, 0);
        EXPECT_EQ(p->LockCount, step.count);
    }
}

TEST_F(ProviderTest, TitleSkinKeepsTheResolvedSectionUntilTheSkinChanges) {
    FormPtr form = MakeForm();
    auto* p = new TsSkinProvider(form.get());
    // By default the title resolves to the FORMTITLE section.
    const int formTitle = p->TitleSkinIndex();
    ASSERT_EQ(formTitle, manager->GetSkinIndex(L"FORMTITLE"));
    p->FCommonData->BGChanged = false;
    // The writer marks the background as changed, but the index cached by the first read is kept
    // until the next skin change resolves CAPTION.
    p->SetTitleSkin(L"CAPTION");
    EXPECT_TRUE(p->FCommonData->BGChanged);
    EXPECT_EQ(p->TitleSkinIndex(), formTitle);
    SendMessageW(form->Handle(), SM_SKINCMD, SkinCommand(scmSkinChanged), reinterpret_cast<LPARAM>(manager));
    EXPECT_EQ(p->TitleSkinIndex(), manager->GetSkinIndex(L"CAPTION"));
}

TEST_F(ProviderTest, WritersMarkTheCacheOnlyOnAChange) {
    FormPtr form = MakeForm();
    auto* p = new TsSkinProvider(form.get());
    struct Row {
        const char* name;
        // Captureless lambdas convert to this plain function pointer.
        void (*write)(TsSkinProvider*);
        bool marks;
    };
    // All rows act on one provider in order, so "same" means equal to the value already held. The
    // menu line section changes from empty yet does not mark the cache.
    const Row rows[] = {
        {"same alignment", [](TsSkinProvider* q) { q->SetCaptionAlignment(taLeftJustify); }, false},
        {"new alignment", [](TsSkinProvider* q) { q->SetCaptionAlignment(taCenter); }, true},
        {"same icon switch", [](TsSkinProvider* q) { q->SetShowAppIcon(true); }, false},
        {"icon off", [](TsSkinProvider* q) { q->SetShowAppIcon(false); }, true},
        {"same title section", [](TsSkinProvider* q) { q->SetTitleSkin(L""); }, false},
        {"menu line section", [](TsSkinProvider* q) { q->SetMenuLineSkin(L"MAINMENU"); }, false},
        {"extended borders off", [](TsSkinProvider* q) { q->SetAllowExtBorders(false); }, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Cleared before every write, so each row sees only its own effect.
        p->FCommonData->BGChanged = false;
        row.write(p);
        EXPECT_EQ(p->FCommonData->BGChanged, row.marks);
    }
    EXPECT_EQ(p->CaptionAlignment(), taCenter);
    EXPECT_FALSE(p->ShowAppIcon());
    EXPECT_EQ(p->MenuLineSkin(), L"MAINMENU");
    EXPECT_FALSE(p->AllowExtBorders());
}

TEST_F(ProviderTest, TheMDIMainFormsProviderIsKnownUntilItGoes) {
    FormPtr main = MakeForm(bsSizeable, 500, 400);
    main->SetFormStyle(fsMDIForm);
    // The window is forced into being before the provider is attached.
    main->HandleNeeded();
    auto* mainProvider = new TsSkinProvider(main.get());
    // The provider of an fsMDIForm form is published in the global MDISkinProvider.
    EXPECT_EQ(MDISkinProvider, mainProvider);

    // An MDI child with a menu tells the main form's menu line when it goes.
    FormPtr child(TCustomForm::New<TForm>(nullptr));
    child->SetFormStyle(fsMDIChild);
    child->SetBounds(10, 10, 200, 120);
    auto* menu = new TMainMenu(child.get());
    auto* item = new TMenuItem(menu);
    item->SetCaption(L"Child");
    menu->Items()->Add(item);
    child->SetMenu(menu);
    child->HandleNeeded();
    auto* childProvider = new TsSkinProvider(child.get());
    // BGChanged is cleared and FLinesCount set to 1, so the child's departure can be seen
    // resetting them.
    mainProvider->FCommonData->BGChanged = false;
    mainProvider->FLinesCount = 1;
    childProvider->Free();
    EXPECT_TRUE(mainProvider->FCommonData->BGChanged);
    EXPECT_EQ(mainProvider->FLinesCount, -1);
    EXPECT_EQ(MDISkinProvider, mainProvider);
    // Likewise when the child form goes with its provider.
    new TsSkinProvider(child.get());
    mainProvider->FCommonData->BGChanged = false;
    mainProvider->FLinesCount = 1;
    // The raw pointer is kept only to compare against SkinnedForms after the form is gone; it is
    // never dereferenced.
    TForm* gone = child.get();
    child.reset();
    EXPECT_TRUE(mainProvider->FCommonData->BGChanged);
    EXPECT_EQ(mainProvider->FLinesCount, -1);
    EXPECT_FALSE(IsSkinnedForm(gone));

    // Freeing the main form's provider clears MDISkinProvider.
    mainProvider->Free();
    EXPECT_EQ(MDISkinProvider, nullptr);
}

TEST_F(ProviderTest, AManagerOnTheFormIsTakenOnlyWhenTheSkinDataHasNone) {
    FormPtr form = MakeForm();
    auto* p = new TsSkinProvider(form.get());
    // A null manager on the skin data means the default manager serves it.
    ASSERT_EQ(p->FCommonData->FSkinManager, nullptr);
    // The default manager serves the skin data: a manager put on the form is not taken.
    auto* second = new TsSkinManager(form.get());
    EXPECT_EQ(p->FCommonData->FSkinManager, nullptr);
    EXPECT_EQ(DefaultSkinManager, manager);
    // The skin data's own manager that goes is forgotten.
    p->FCommonData->SetSkinManager(second);
    ASSERT_EQ(p->FCommonData->FSkinManager, second);
    // Freeing the manager the skin data had been given clears that reference, and SkinManager()
    // falls back to the default.
    second->Free();
    EXPECT_EQ(p->FCommonData->FSkinManager, nullptr);
    EXPECT_EQ(p->FCommonData->SkinManager(), manager);
}

// A manager of the form that goes by itself (no skin to take away first)
// is forgotten by the skin data that used it: the form hears of it while
// it is still a manager, and a control of the form that goes at the same
// time keeps its hook until its window has gone.
TEST_F(ProviderTest, AnInactiveManagerFreedFromTheFormIsForgotten) {
    FormPtr form = MakeForm();
    auto* p = new TsSkinProvider(form.get());
    auto* second = new TsSkinManager(form.get());
    // Made inactive before assignment, so freeing it has no skin to take away first.
    second->SetActive(false);
    p->FCommonData->SetSkinManager(second);
    ASSERT_EQ(p->FCommonData->FSkinManager, second);
    second->Free();
    EXPECT_EQ(p->FCommonData->FSkinManager, nullptr);
    EXPECT_EQ(p->FCommonData->SkinManager(), manager);
}

TEST(PreviewMode, OnlyTheFirstParameterWrittenExactly) {
    struct Row {
        std::vector<std::wstring> params;
        bool preview;
    };
    // Only an exact, case-sensitive "/acpreview" as the first parameter counts; spaces, another
    // case, a dash, or a later position do not.
    const Row rows[] = {
        {{}, false},
        {{L"/acpreview"}, true},
        {{L"/acpreview", L"x"}, true},
        {{L"x", L"/acpreview"}, false},
        {{L"/ACPREVIEW"}, false},
        {{L"/acPreview"}, false},
        {{L" /acpreview"}, false},
        {{L"/acpreview "}, false},
        {{L"-acpreview"}, false},
    };
    for (const Row& row : rows) {
        std::wstring joined;
        // The parameters are joined with "|" only to name the failing row in the message.
        for (const std::wstring& p : row.params) joined += p + L"|";
        EXPECT_EQ(IsPreviewCommandLine(row.params), row.preview) << std::string(joined.begin(), joined.end());
    }
}

// A provider that can say it is being destroyed.
class TDyingProvider : public TsSkinProvider {
public:
    using TsSkinProvider::TsSkinProvider;
    // Sets or clears csDestroying through TComponent::SetState, so the lookup below sees the
    // provider as being destroyed.
    void SetDestroying(bool on) { TComponent::SetState(csDestroying, on); }
};

// The owners passed to the replacement forwarding hook, in call order.
std::vector<TObject*> forwardedTo;

// A message for the form's provider goes, through the skinned-windows table,
// to the first component that is a provider not being destroyed; nowhere
// without a form or such a provider. At run time its designer procedure
// leaves the message as it was.
TEST_F(ProviderTest, AMessageForTheFormsProviderReachesTheFirstLiveOne) {
    FormPtr form = MakeForm();
    TMessage message{};
    message.Msg = WM_USER + 5;
    message.Result = 11;
    // The real entry with no provider on the form: nothing to forward to.
    ForwardToFormProvider(form.get(), message);  // the real entry, no provider yet
    auto* dying = new TDyingProvider(form.get());
    // Through the real entry the provider's run-time procedure leaves the message untouched, so
    // Result stays 11.
    ForwardToFormProvider(form.get(), message);
    EXPECT_EQ(message.Result, 11);

    TSkinnedWindows& windows = SkinnedWindows();
    // The table's hook is saved and replaced with a recorder that also increments Result.
    const auto saved = windows.toProvider;
    windows.toProvider = [](TObject* owner, TMessage& m) {
        forwardedTo.push_back(owner);
        ++m.Result;
    };
    forwardedTo.clear();
    FormPtr bare = MakeForm();
    // A form whose only component is not a provider, so nothing is forwarded for it, nor for a
    // null form.
    new TComponent(bare.get());
    ForwardToFormProvider(nullptr, message);
    ForwardToFormProvider(bare.get(), message);
    EXPECT_TRUE(forwardedTo.empty());
    // Forwarded once to the provider, raising Result from 11 to 12.
    ForwardToFormProvider(form.get(), message);
    // While csDestroying is set the provider is passed over, so the recorder gets no second entry
    // and Result stays 12.
    dying->SetDestroying(true);
    ForwardToFormProvider(form.get(), message);
    dying->SetDestroying(false);
    // Restored before the assertions, so a failing ASSERT cannot leave the recorder in the table.
    windows.toProvider = saved;
    ASSERT_EQ(forwardedTo.size(), 1u);
    EXPECT_EQ(forwardedTo[0], static_cast<TObject*>(dying));
    EXPECT_EQ(message.Result, 12);
}

TEST_F(ProviderTest, ATestRunIsNoPreview) {
    // The global is set first; constructing a provider during a test run clears it.
    PreviewMode = true;
    FormPtr form = MakeForm();
    new TsSkinProvider(form.get());
    EXPECT_FALSE(PreviewMode);
}

}  // namespace
