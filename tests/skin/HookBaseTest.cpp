// The control hook base on hidden windows: binding a hook to a foreign
// window (standard controls and a spy class of our own) and to a toolkit
// control, what happens to the window when the hook goes, the routing rows
// before the common path, the command table code by code and the shared
// routines, over the generated skin.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "imaging/AlphaComposition.h"
#include "imaging/CacheInfo.h"
#include "imaging/SkinCommands.h"
#include "imaging/sMessages.h"
#include "skin/data/SkinnedWindows.h"
#include "skin/data/sCommonData.h"
#include "skin/data/sSkinManager.h"
#include "skin/data/sStyleSimply.h"
#include "skin/forms/sSkinProvider.h"
#include "skin/hooks/ControlHooks.h"
#include "skin/hooks/EditHooks.h"
#include "tests/skin/HookFixture.h"
#include "tests/skin/SkinnedFormsSupport.h"
#include "toolkit/core/Application.h"
#include "toolkit/graphics/Bitmap.h"
#include "toolkit/graphics/GdiScopes.h"
#include "toolkit/windows/Edit.h"
#include "toolkit/windows/Forms.h"
#include "toolkit/windows/Menus.h"

namespace {

using namespace hooktest;

// ---- Binding ---------------------------------------------------------------------------

TEST_F(HookTest, ForeignWindowsGetTheHookInFrontOfTheirProcedure) {
    // Each pass makes its own child of one class, hooks it and destroys it at the end, so no hook
    // or window is carried into the next class.
    for (const wchar_t* cls : {L"EDIT", L"BUTTON", kSpyClass}) {
        SCOPED_TRACE(testing::Message() << std::string(cls, cls + wcslen(cls)));
        HWND wnd = Child(cls, L"first");
        // The procedure before hooking; after the unhook it must be the window's procedure again.
        const WNDPROC own = ProcOf(wnd);
        // No section is given here, and the checks below expect the EDIT section for every class,
        // the button and the spy included.
        auto hook = Hook(wnd);
        // The hook is found from the window through the "ACSBSC" property, and FindHook is
        // expected to give back the same object.
        EXPECT_EQ(GetPropW(wnd, L"ACSBSC"), hook.get());
        EXPECT_NE(ProcOf(wnd), own);
        EXPECT_TRUE(hook->HookInstalled());
        EXPECT_EQ(hook->OldProc, own);
        EXPECT_EQ(FindHook(wnd), hook.get());
        // No skin data was passed in, so the hook made and owns its own; a toolkit control's hook
        // below borrows the control's instead.
        EXPECT_TRUE(hook->OwnSkinData);
        EXPECT_EQ(hook->SkinData->SkinSection(), L"EDIT");
        EXPECT_EQ(hook->SkinData->SkinIndex, manager->GetSkinIndex(L"EDIT"));
        EXPECT_EQ(hook->SkinManager, manager);
        EXPECT_EQ(hook->Caption, L"first");
        // DlgMode is read from HookingDialogControls when the hook is made, and that is off here.
        EXPECT_FALSE(hook->DlgMode);

        // The window's text runs through the hook and refreshes Caption.
        SetWindowTextW(wnd, L"second");
        EXPECT_EQ(hook->Caption, L"second");

        // The hook object outlives the unhook because the test's owner still holds it, so its
        // fields can be read after it has left the window.
        UnhookWindow(wnd, false, hook.get());
        EXPECT_EQ(GetPropW(wnd, L"ACSBSC"), nullptr);
        EXPECT_EQ(ProcOf(wnd), own);
        EXPECT_TRUE(hook->Destroyed);
        EXPECT_FALSE(hook->HookInstalled());
        // Once unhooked, the window's text changes no longer reach the hook: Caption keeps the
        // last text it saw.
        SetWindowTextW(wnd, L"third");
        EXPECT_EQ(hook->Caption, L"second");
        DestroyWindow(wnd);
    }
}

TEST_F(HookTest, AToolkitControlKeepsItsProcedureAndGetsItsHandlerSwapped) {
    ToolkitEdit t;
    HWND wnd = t.edit->Handle();
    const WNDPROC own = ProcOf(wnd);
    const TWndMethod handler = t.edit->WindowProc;
    // Cleared so that the check further down shows the hook turning csOpaque back on for the
    // control.
    t.edit->ControlStyle().Exclude(csOpaque);
    // The control's own skin data is handed over, so the hook must not own it.
    auto hook = Hook(wnd, L"EDIT", t.data.get());
    // For a toolkit control the hook goes in by swapping the WindowProc method, so the window
    // procedure is unchanged and OldProc stays null; the replaced method is kept in OldWndProc.
    EXPECT_EQ(ProcOf(wnd), own);
    EXPECT_FALSE(t.edit->WindowProc == handler);
    EXPECT_TRUE(hook->OldWndProc == handler);
    EXPECT_EQ(hook->OldProc, nullptr);
    EXPECT_TRUE(hook->HookInstalled());
    EXPECT_EQ(hook->HandlerOwner(), t.edit);
    EXPECT_EQ(GetPropW(wnd, L"ACSBSC"), hook.get());
    EXPECT_FALSE(hook->OwnSkinData);
    EXPECT_TRUE(t.edit->ControlStyle().Contains(csOpaque));

    // Messages reach the hook and, behind it, the toolkit's own dispatch.
    SetWindowTextW(wnd, L"typed");
    EXPECT_EQ(hook->Caption, L"typed");
    // The text reaches the toolkit control too, so the hook calls on to the saved handler after
    // handling the message.
    EXPECT_EQ(t.edit->Text(), L"typed");

    // Unhooking puts back the exact handler that was swapped out.
    UnhookWindow(wnd, false, hook.get());
    EXPECT_TRUE(t.edit->WindowProc == handler);
    EXPECT_EQ(GetPropW(wnd, L"ACSBSC"), nullptr);
    EXPECT_TRUE(hook->Destroyed);
}

// A skin provider's form: its handler is swapped (the provider's form, not
// a control of the skin data), its procedure left alone.
TEST_F(HookTest, AProvidersFormGetsItsHandlerSwapped) {
    TOwnedComponent<TForm> form(TCustomForm::New<TForm>(nullptr));
    form->SetBounds(0, 0, 160, 90);
    // The skin data below has the provider as its owner and no control of its own, so the hook has
    // to reach the form through the provider's Form.
    auto* provider = new skintest::TestProvider(form.get());  // the form owns it
    provider->Form = form.get();
    auto data = std::make_unique<TsCommonData>(provider, true);
    ASSERT_EQ(data->FOwnerControl, nullptr);
    HWND wnd = form->Handle();
    const WNDPROC own = ProcOf(wnd);
    const TWndMethod handler = form->WindowProc;
    auto hook = Hook(wnd, L"FORM", data.get());
    EXPECT_EQ(ProcOf(wnd), own);
    EXPECT_FALSE(form->WindowProc == handler);
    EXPECT_EQ(hook->HandlerOwner(), form.get());
    EXPECT_TRUE(hook->HookInstalled());
    SetWindowTextW(wnd, L"titled");
    EXPECT_EQ(hook->Caption, L"titled");
    // Freeing the hook alone, with no UnhookWindow call first, is enough to put the form's handler
    // back and drop the property.
    hook.reset();
    EXPECT_TRUE(form->WindowProc == handler);
    EXPECT_EQ(GetPropW(wnd, L"ACSBSC"), nullptr);
}

// A hook kind whose owner lets it go while the hook handles one of its own
// messages, as a tab control remakes its up-down's hook while the up-down's
// message runs.
class TSelfFreeingHook : public TacMainWnd {
public:
    // A private message, sent only by the test below, that runs during().
    static constexpr UINT kFreeMessage = WM_APP + 41;
    std::function<void()> during;    // run while kFreeMessage is handled
    bool* deleted = nullptr;         // set by the destructor
    bool* aliveAfterFree = nullptr;  // whether the hook outlived during()
    // Records through the outside flag that the object has gone, so the test can tell when
    // deletion happened.
    ~TSelfFreeingHook() override {
        if (deleted) *deleted = true;
    }
    // The callback and both flag pointers are copied into locals before run(), because run() may
    // free this object; after run() only those copies are used.
    void acWndProc(TMessage& Message) override {
        if (Message.Msg == kFreeMessage && during) {
            const std::function<void()> run = during;
            bool* const gone = deleted;
            bool* const alive = aliveAfterFree;
            // Afterwards alive says whether the destructor had already run by the time during()
            // returned; the base handler that follows is still called on this object.
            run();
            *alive = !*gone;
        }
        TacMainWnd::acWndProc(Message);
    }
};

// Such a hook leaves its window at once but lives until its message
// returns, on a foreign window and on a toolkit control alike.
TEST_F(HookTest, AHookFreedInsideItsOwnMessageGoesWhenTheMessageReturns) {
    // The same check runs on a foreign spy window and on a toolkit control, since the two are
    // hooked in different ways.
    for (bool toolkit : {false, true}) {
        SCOPED_TRACE(toolkit);
        ToolkitEdit t;
        HWND wnd = toolkit ? t.edit->Handle() : Child(kSpyClass);
        bool deleted = false, alive = false, leftAtOnce = false;
        // Foreign windows get no skin data, so the hook makes its own; the toolkit control passes
        // its own.
        THookOwner<TSelfFreeingHook> hook =
            MakeHook<TSelfFreeingHook>(wnd, toolkit ? t.data.get() : nullptr, manager, L"EDIT", false);
        hook->deleted = &deleted;
        hook->aliveAfterFree = &alive;
        // Frees the hook through its owning pointer while the hook's own message is running, and
        // notes at once whether the window has already let the hook go.
        hook->during = [&] {
            hook.reset();
            leftAtOnce = FindHook(wnd) == nullptr;
        };
        SendMessageW(wnd, TSelfFreeingHook::kFreeMessage, 0, 0);
        EXPECT_TRUE(leftAtOnce);
        EXPECT_TRUE(alive) << "not deleted while its message ran";
        EXPECT_TRUE(deleted) << "deleted once it returned";
        // A second send no longer goes through the hook, so during() does not run again and the
        // window's own handling answers 0.
        EXPECT_EQ(SendMessageW(wnd, TSelfFreeingHook::kFreeMessage, 0, 0), 0) << "the window goes on alone";
    }
}

// A background request without a record to fill is answered with nothing.
TEST_F(HookTest, ABackgroundRequestWithoutARecordIsLeftUnanswered) {
    HWND wnd = Child(kSpyClass);
    auto hook = Hook(wnd);
    // scmGetBgInfo is sent with lParam 0, so there is no record to fill, and the answer is 0 with
    // nothing written.
    EXPECT_EQ(SendSkinCommand(wnd, scmGetBgInfo, 0), 0);
}

// A hook freed while the adapter removes its items still takes itself out
// of the window (the window lives on); only the control's colours stay.
TEST_F(HookTest, AFreedHookAlwaysLeavesTheWindow) {
    // Each row sets the two removal flags while the hook is freed and gives how many times
    // RestoreStdParams is expected to run.
    struct Row {
        bool adapterRemoving, skinRemoving;
        int restores;  // RestoreStdParams calls by the destruction
    } rows[] = {{false, false, 1}, {true, false, 0}, {true, true, 1}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.adapterRemoving << row.skinRemoving);
        HookCalls calls;
        TCountingHook::calls = &calls;
        HWND wnd = Child(L"EDIT");
        const WNDPROC own = ProcOf(wnd);
        auto hook = MakeHook<TCountingHook>(wnd, nullptr, manager, L"EDIT", false);
        // The flags are set only around the reset and cleared right after it, so no later hook in
        // the row sees them.
        AdapterRemovingItems = row.adapterRemoving;
        manager->SkinRemoving = row.skinRemoving;
        hook.reset();
        AdapterRemovingItems = false;
        manager->SkinRemoving = false;
        // Whatever the flags, the window gets back its own procedure and loses the property.
        EXPECT_EQ(ProcOf(wnd), own);
        EXPECT_EQ(GetPropW(wnd, L"ACSBSC"), nullptr);
        EXPECT_EQ(calls.restores, row.restores);
        // Had the freed hook stayed in the window, this text change would run its procedure; the
        // length check proves the window handled it alone.
        SetWindowTextW(wnd, L"alive");  // would call the freed hook
        EXPECT_EQ(SendMessageW(wnd, WM_GETTEXTLENGTH, 0, 0), 5);

        ToolkitEdit t;
        const TWndMethod handler = t.edit->WindowProc;
        auto toolkitHook = MakeHook<TCountingHook>(t.edit->Handle(), t.data.get(), manager, L"EDIT", false);
        // Only the adapter flag is used for the toolkit control; the handler must come back under
        // it as well.
        AdapterRemovingItems = row.adapterRemoving;
        toolkitHook.reset();
        AdapterRemovingItems = false;
        EXPECT_TRUE(t.edit->WindowProc == handler);
        t.edit->SetText(L"still");
        EXPECT_EQ(t.edit->Text(), L"still");
        DestroyWindow(wnd);
    }
}

// Another subclasser over the hook: the hook leaves its place as a
// pass-through, so both the later procedure and the window's own work on.
TEST_F(HookTest, AHookUnderALaterSubclasserStaysSafeToCall) {
    for (bool unhookFirst : {false, true}) {
        SCOPED_TRACE(unhookFirst);
        HWND wnd = Child(L"EDIT");
        const WNDPROC own = ProcOf(wnd);
        auto hook = Hook(wnd);
        // A second subclasser goes on top of the hook; rawPrevious is the hook's procedure, which
        // RawProc calls on to.
        rawPrevious =
            reinterpret_cast<WNDPROC>(SetWindowLongPtrW(wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&RawProc)));
        // In one pass the hook is unhooked before it is freed, in the other it is only freed.
        if (unhookFirst) UnhookWindow(wnd, false, hook.get());
        hook.reset();
        // With RawProc on top, the hook cannot take its procedure back out, so RawProc stays the
        // window's procedure and the hook's procedure must keep working as a pass-through.
        EXPECT_EQ(ProcOf(wnd), &RawProc);
        EXPECT_EQ(GetPropW(wnd, L"ACSBSC"), nullptr);
        rawCalls = 0;
        SetWindowTextW(wnd, L"through");
        EXPECT_GT(rawCalls, 0);
        // The window's own procedure still sees the text through RawProc and the left-behind hook
        // procedure: "through" has 7 characters.
        EXPECT_EQ(SendMessageW(wnd, WM_GETTEXTLENGTH, 0, 0), 7);
        // The later subclasser leaves too: the window works as before.
        SetWindowLongPtrW(wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(rawPrevious));
        SetWindowTextW(wnd, L"again");
        EXPECT_EQ(SendMessageW(wnd, WM_GETTEXTLENGTH, 0, 0), 5);
        DestroyWindow(wnd);
        (void)own;
    }

    // A toolkit control whose handler someone replaced after the hook (and
    // calls on): the messages go on to the handler the hook replaced.
    ToolkitEdit t;
    auto hook = Hook(t.edit->Handle(), L"EDIT", t.data.get());
    const TWndMethod underneath = t.edit->WindowProc;
    // LaterHandler calls on through laterSaved, which is the handler the hook had installed.
    laterSaved = underneath;
    laterCalls = 0;
    t.edit->WindowProc = TWndMethod::Fn<&LaterHandler>();
    // Freeing the hook under LaterHandler must leave the handler it installed forwarding to the
    // control's original dispatch, or the text set below would be lost.
    hook.reset();
    t.edit->SetText(L"kept");
    EXPECT_GT(laterCalls, 0);
    EXPECT_EQ(t.edit->Text(), L"kept");
}

TEST_F(HookTest, TheWindowsDestructionDetachesTheHook) {
    HWND wnd = Child(L"EDIT");
    auto hook = Hook(wnd);
    // Destroying the window while it is hooked marks the hook Destroyed and uninstalled; the reset
    // afterwards must do nothing more to the dead window.
    DestroyWindow(wnd);
    EXPECT_TRUE(hook->Destroyed);
    EXPECT_FALSE(hook->HookInstalled());
    hook.reset();
}

TEST_F(HookTest, AClassReferenceMakesItsKindThroughTheVirtualConstructor) {
    HookCalls calls;
    TCountingHook::calls = &calls;
    // A class reference to the hook kind; Create below builds that exact kind, as the dynamic_cast
    // proves.
    const TacMainWndClass kind = HookClass<TCountingHook>();
    HWND wnd = Child(L"EDIT", L"named");
    // The section is passed in lower case and is read back as "EDIT" below.
    THookOwner<> hook = kind.Create(wnd, nullptr, manager, L"edit", false);
    ASSERT_NE(dynamic_cast<TCountingHook*>(hook.get()), nullptr);
    // Making the hook saves the control's parameters once and attaches once; freeing it restores
    // them once.
    EXPECT_EQ(calls.saves, 1);
    EXPECT_EQ(calls.attaches, 1);
    EXPECT_FALSE(hook->ParamsChanged);
    EXPECT_EQ(hook->Caption, L"named");
    EXPECT_EQ(hook->SkinData->SkinSection(), L"EDIT");
    hook.reset();
    EXPECT_EQ(calls.restores, 1);

    // Dialog mode and kept fonts are read when the hook is made.
    HookingDialogControls = true;
    KeepCustomFonts = true;
    // Assigning over the old owner frees the earlier hook before the new one is checked.
    hook = kind.Create(wnd, nullptr, manager, L"EDIT", false);
    HookingDialogControls = false;
    KeepCustomFonts = false;
    EXPECT_TRUE(hook->DlgMode);
    EXPECT_TRUE(hook->SkinData->CustomFont());
}

// ---- Routing before the common path ---------------------------------------------

TEST_F(HookTest, UpdateUiStateNeverReachesThePreviousProcedure) {
    HWND wnd = Child(kSpyClass);
    auto hook = Hook(wnd);
    spy.Clear();
    // WM_UPDATEUISTATE is kept from the spy, while the ordinary user message that follows passes
    // through, so the spy is still being reached.
    SendMessageW(wnd, WM_UPDATEUISTATE, MAKEWPARAM(UIS_SET, UISF_HIDEFOCUS), 0);
    SendMessageW(wnd, WM_USER + 7, 0, 0);
    EXPECT_FALSE(spy.Got(WM_UPDATEUISTATE));
    EXPECT_TRUE(spy.Got(WM_USER + 7));
}

TEST_F(HookTest, IsSkinnedIsAnsweredOnlyWhileTheManagerIsActive) {
    HWND wnd = Child(kSpyClass);
    auto hook = Hook(wnd);
    spy.Clear();
    // While the manager is active the hook answers 1 itself and the spy sees no command.
    EXPECT_EQ(SendSkinCommand(wnd, scmIsSkinned), 1);
    EXPECT_TRUE(spy.commands.empty());
    manager->SetActive(false);
    spy.Clear();
    spy.skinAnswer = 0;
    // While inactive the command goes on to the spy, whose answer of 0 comes back; the high word
    // of the recorded wParam holds the code.
    EXPECT_EQ(SendSkinCommand(wnd, scmIsSkinned), 0);
    ASSERT_EQ(spy.commands.size(), 1u);
    EXPECT_EQ(HIWORD(spy.commands[0]), scmIsSkinned);
    manager->SetActive(true);
    EXPECT_EQ(SendSkinCommand(wnd, scmIsSkinned), 1);
}

TEST_F(HookTest, VisualStylesGoOffExceptForDialogs) {
    const auto saved = SetWindowThemeProc;
    // SetWindowTheme calls are recorded instead of made; the saved entry is put back at the end of
    // the test.
    SetWindowThemeProc = &RecordTheme;
    for (const wchar_t* section : {L"DIALOG", L"EDIT", L"BUTTON"}) {
        SCOPED_TRACE(testing::Message() << std::string(section, section + wcslen(section)));
        const bool dialog = std::wstring(section) == L"DIALOG";
        HWND wnd = Child(L"EDIT");
        themeCalls.clear();
        auto hook = Hook(wnd, section);
        // A DIALOG section keeps its visual style, while every other section gets exactly one
        // theme call on the window.
        ASSERT_EQ(themeCalls.size(), dialog ? 0u : 1u);
        if (!dialog) {
            EXPECT_EQ(themeCalls[0].wnd, wnd);
            EXPECT_TRUE(themeCalls[0].spaceNames);
        }
        themeCalls.clear();
        hook.reset();
        // Back to normal when the hook goes, whatever the section.
        ASSERT_EQ(themeCalls.size(), 1u);
        EXPECT_TRUE(themeCalls[0].nullNames);
        DestroyWindow(wnd);
    }
    SetWindowThemeProc = saved;
}

TEST_F(HookTest, PrintPaintsIntoTheGivenDc) {
    HWND wnd = Child(kSpyClass, L"", 10, 10, 20, 16);
    auto target = CreateBmp32(20, 16);
    FillRect32(target.get(), RECT{0, 0, 20, 16}, clBlack);
    SendMessageW(wnd, WM_PRINT, reinterpret_cast<WPARAM>(target->Canvas()->Handle()), PRF_CLIENT);
    // GDI may batch drawing, so it is flushed before pixels are read back through the canvas.
    GdiFlush();
    // Unhooked, the spy leaves a print to DefWindowProc: nothing painted.
    EXPECT_NE(static_cast<COLORREF>(target->Canvas()->Pixel(5, 5)), kSpyPaint);
    // Hooked, WM_PRINT paints into the DC in wParam, so the spy's paint colour shows up in the
    // target bitmap.
    auto hook = Hook(wnd);
    SendMessageW(wnd, WM_PRINT, reinterpret_cast<WPARAM>(target->Canvas()->Handle()), PRF_CLIENT);
    GdiFlush();
    EXPECT_EQ(static_cast<COLORREF>(target->Canvas()->Pixel(5, 5)), kSpyPaint);
}

TEST_F(HookTest, MouseMoveMakesTheWindowTheActiveControl) {
    HWND wnd = Child(L"EDIT");
    auto hook = Hook(wnd);
    manager->SetActiveControl(nullptr);
    // Moving the mouse over an enabled hooked window makes it the manager's active control; over a
    // disabled one the active control stays unset.
    SendMessageW(wnd, WM_MOUSEMOVE, 0, MAKELPARAM(3, 3));
    EXPECT_EQ(manager->ActiveControl(), wnd);
    manager->SetActiveControl(nullptr);
    EnableWindow(wnd, FALSE);
    SendMessageW(wnd, WM_MOUSEMOVE, 0, MAKELPARAM(3, 3));
    EXPECT_EQ(manager->ActiveControl(), nullptr);
}

// ---- The command table ------------------------------------------------------------

TEST_F(HookTest, CommandTableCodeByCode) {
    // A 40 x 20 window; the prepare-cache row expects a cache of that size.
    HWND wnd = Child(kSpyClass, L"", 12, 7, 40, 20);
    // A spy child of the hooked window, which shows that a skin change is passed down to children.
    HWND grandChild =
        CreateWindowExW(0, kSpyClass, L"", WS_CHILD, 1, 1, 5, 5, wnd, nullptr, GetModuleHandleW(nullptr), nullptr);
    HookCalls calls;
    TCountingHook::calls = &calls;
    auto hook = MakeHook<TCountingHook>(wnd, nullptr, manager, L"EDIT", false);
    TsCommonData* sd = hook->SkinData;
    // The hook's own manager as lParam, and any other pointer, here the call counters, standing in
    // for a different manager.
    const LPARAM own = reinterpret_cast<LPARAM>(manager);
    const LPARAM other = reinterpret_cast<LPARAM>(&calls);
    TacSectionInfo section;
    section.Name = L"BUTTON";
    TBackgroundInfo info;
    // Fuchsia marks the record as unwritten, so the background info row can see the hook fill it.
    info.FillColor = clFuchsia;
    // Only stored and compared, never drawn into.
    const HDC printDc = reinterpret_cast<HDC>(0x1234);

    struct Row {
        const char* name;
        WORD code;
        LPARAM lParam;
        std::function<void()> before;
        // passedOn is compared with whether the spy itself received the command after the hook.
        bool passedOn;                    // the spy behind got it
        std::function<LRESULT()> result;  // expected answer, when checked
        std::function<void()> after;
    };
    // The rows share one hook and run in order, so a row that changes the section or a flag puts
    // it back in its own after step.
    const Row rows[] = {
        {"skin changed, own manager", scmSkinChanged, own, [&] { sd->BGChanged = false; }, true, nullptr,
         [&] {
             // A skin change from the hook's own manager marks the background as changed; from
             // another manager it is left alone.
             EXPECT_TRUE(sd->BGChanged);
             // Broadcast to the children too.
             EXPECT_EQ(spy.Count(grandChild, SkinCommand(scmSkinChanged)), 1);
         }},
        {"skin changed, another manager", scmSkinChanged, other, [&] { sd->BGChanged = false; }, true, nullptr,
         [&] { EXPECT_FALSE(sd->BGChanged); }},
        {"remove skin, own manager", scmRemoveSkin, own, [&] { calls.restores = 0; }, true, nullptr,
         [&] { EXPECT_EQ(calls.restores, 1); }},
        {"remove skin, another manager", scmRemoveSkin, other, [&] { calls.restores = 0; }, true, nullptr,
         [&] { EXPECT_EQ(calls.restores, 0); }},
        {"refresh, own manager", scmRefresh, own,
         [&] {
             // Both flags are set so the row can show that a refresh from the own manager marks
             // the background and ends updating, and is not passed on.
             sd->BGChanged = false;
             sd->FUpdating = true;
         },
         false, nullptr,
         [&] {
             EXPECT_TRUE(sd->BGChanged);
             EXPECT_FALSE(sd->FUpdating);
         }},
        {"refresh, another manager", scmRefresh, other, [&] { sd->BGChanged = false; }, true, nullptr,
         [&] { EXPECT_FALSE(sd->BGChanged); }},
        {"stop updating while updating", scmStopUpdating, 0, [&] { sd->FUpdating = true; }, false, nullptr,
         [&] { EXPECT_FALSE(sd->FUpdating); }},
        {"stop updating, not updating", scmStopUpdating, 0, [&] { sd->FUpdating = false; }, true, nullptr, nullptr},
        {"is skinned", scmIsSkinned, 0, nullptr, false, [] { return LRESULT{1}; }, nullptr},
        {"get updating", scmGetUpdating, 0, [&] { sd->FUpdating = true; }, false, [] { return LRESULT{1}; },
         [&] { sd->FUpdating = false; }},
        {"set section", scmSetSection, reinterpret_cast<LPARAM>(&section), nullptr, true, nullptr,
         [&] {
             // The record's name and that name's skin index are taken; the section is then set
             // back to EDIT for the rows after.
             EXPECT_EQ(sd->SkinSection(), L"BUTTON");
             EXPECT_EQ(sd->SkinIndex, manager->GetSkinIndex(L"BUTTON"));
             sd->SetSkinSection(L"EDIT");
         }},
        {"set section without a record", scmSetSection, 0, nullptr, true, nullptr,
         [&] { EXPECT_EQ(sd->SkinSection(), L"EDIT"); }},
        {"repaint on move without owner control", scmNeedsRepaintOnMove, 0, nullptr, true, nullptr, nullptr},
        {"background colour from the previous handler", scmGetBgColor, 0, [&] { spy.skinAnswer = 0x123456; }, true,
         [] { return LRESULT{0x123456}; }, [&] { spy.skinAnswer = 0; }},
        {"background colour of the section", scmGetBgColor, 0, nullptr, true,
         [&] { return static_cast<LRESULT>(sd->StateBgColor(0, wnd)); }, nullptr},
        {"prepare cache", scmPrepareCache, 0, [&] { sd->BGChanged = true; }, true, nullptr,
         [&] {
             // Preparing the cache clears BGChanged and sizes the cache to the 40 x 20 window.
             EXPECT_FALSE(sd->BGChanged);
             EXPECT_EQ(sd->FCacheBmp->Width(), 40);
             EXPECT_EQ(sd->FCacheBmp->Height(), 20);
         }},
        {"background info", scmGetBgInfo, reinterpret_cast<LPARAM>(&info), nullptr, false, nullptr,
         [&] { EXPECT_NE(info.FillColor, clFuchsia); }},
        {"print DC set", scmSetPrintDC, reinterpret_cast<LPARAM>(printDc), nullptr, true, nullptr,
         [&] {
             // A non-null DC is stored and the printing bit is set; 0 clears both.
             EXPECT_EQ(sd->PrintDC, printDc);
             EXPECT_NE(sd->CtrlSkinState & kStatePrinting, 0);
         }},
        {"print DC cleared", scmSetPrintDC, 0, nullptr, true, nullptr,
         [&] {
             EXPECT_EQ(sd->PrintDC, nullptr);
             EXPECT_EQ(sd->CtrlSkinState & kStatePrinting, 0);
         }},
        {"application", scmGetApplication, 0, nullptr, false, [] { return reinterpret_cast<LRESULT>(Application); },
         nullptr},
        {"a command not in the table", scmMouseEnter, 0, nullptr, true, nullptr, nullptr},
    };
    // before runs ahead of spy.Clear, so only this row's command is counted on the spy.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.before) row.before();
        spy.Clear();
        const LRESULT answer = SendMessageW(wnd, SM_SKINCMD, SkinCommand(row.code), row.lParam);
        const bool reached = spy.Count(wnd, SkinCommand(row.code)) > 0;
        EXPECT_EQ(reached, row.passedOn);
        // Answers are compared only for rows that give an expected result.
        if (row.result) {
            EXPECT_EQ(answer, row.result());
        }
        if (row.after) row.after();
    }
}

// ---- Shared routines ----------------------------------------------------------------

TEST_F(HookTest, SharedRoutinesMeasureAndName) {
    HWND wnd = Child(L"EDIT", L"some text", 12, 7, 60, 24);
    // GetWndText reads the window's current text; the host created by the fixture has "host".
    EXPECT_EQ(GetWndText(wnd), L"some text");
    EXPECT_EQ(GetWndText(host.get()), L"host");
    HWND parent = nullptr;
    RECT wr{}, pr{};
    POINT pos{};
    SIZE size{};
    // Fills the parent, the window's screen rect, its place in the parent (12, 7 as created), its
    // size and the parent's screen rect.
    GetWindowGeometry(wnd, parent, wr, pos, size, pr);
    RECT expectParent{};
    GetWindowRect(host.get(), &expectParent);
    EXPECT_EQ(parent, host.get());
    EXPECT_EQ(pos.x, 12);
    EXPECT_EQ(pos.y, 7);
    EXPECT_EQ(size.cx, 60);
    EXPECT_EQ(size.cy, 24);
    EXPECT_EQ(wr.right - wr.left, 60);
    EXPECT_TRUE(EqualRect(&pr, &expectParent));

    // The top parent is told to attach its controls.
    HWND inner =
        CreateWindowExW(0, kSpyClass, L"", WS_CHILD, 0, 0, 4, 4, wnd, nullptr, GetModuleHandleW(nullptr), nullptr);
    spy.Clear();
    // A grandchild of the host asks the top parent to attach its controls; exactly one skin
    // command, with the wParam given below, reaches a spy.
    AttachToTopParent(inner);
    ASSERT_EQ(spy.commands.size(), 1u);
    EXPECT_EQ(spy.commands[0], WPARAM{0x190000});
}

TEST_F(HookTest, HotStateNeedsAHotBorderOrSection) {
    TsCommonData sd(nullptr, false);
    sd.SetSkinManager(manager);
    // A section of one state, which the generated skin does not have.
    int& panelStates = manager->gd[static_cast<size_t>(manager->GetSkinIndex(L"PANEL"))].States;
    // The generated skin has no section of one state, so PANEL is made one for this test and set
    // back at the end.
    const int savedStates = std::exchange(panelStates, 1);
    int multiMask = -1, singleMask = -1, multiSection = -1, singleSection = -1;
    // Picks the first mask with many images and the first with one, then the first section with
    // many states and the first with at most one.
    for (size_t i = 0; i < manager->ma.size(); ++i) {
        if (manager->ma[i].ImageCount > 1 && multiMask < 0) multiMask = static_cast<int>(i);
        if (manager->ma[i].ImageCount == 1 && singleMask < 0) singleMask = static_cast<int>(i);
    }
    for (size_t i = 0; i < manager->gd.size(); ++i) {
        if (manager->gd[i].States > 1 && multiSection < 0) multiSection = static_cast<int>(i);
        if (manager->gd[i].States <= 1 && singleSection < 0) singleSection = static_cast<int>(i);
    }
    ASSERT_GE(multiMask, 0);
    ASSERT_GE(singleMask, 0);
    ASSERT_GE(multiSection, 0);
    ASSERT_GE(singleSection, 0);
    struct Row {
        int skin, border;
        bool hot;
    } rows[] = {
        {-1, multiMask, false},           {singleSection, -1, false},       {singleSection, singleMask, false},
        {singleSection, multiMask, true}, {multiSection, singleMask, true},
    };
    for (const Row& r : rows) {
        sd.SkinIndex = r.skin;
        sd.BorderIndex = r.border;
        EXPECT_EQ(HasHotState(&sd), r.hot) << r.skin << " " << r.border;
    }
    // No skin data is never hot.
    EXPECT_FALSE(HasHotState(nullptr));
    panelStates = savedStates;
}

TEST_F(HookTest, PropertyHelpersWriteAndReadOnlyWhatExists) {
    ToolkitEdit t;
    t.edit->SetColor(clBtnFace);
    // Unknown property names and a null object read as 0 instead of failing.
    EXPECT_EQ(GetColorPropRGB(t.edit, L"Color"), ColorToRGB(clBtnFace));
    EXPECT_EQ(GetColorPropRGB(t.edit, L"NoSuchColor"), 0);
    EXPECT_EQ(GetColorPropRGB(nullptr, L"Color"), 0);
    // Writes only properties the object has; an unknown name or a null object changes nothing.
    SetPropIfExists(t.edit, L"Color", 0x102030);
    EXPECT_EQ(t.edit->Color(), 0x102030);
    SetPropIfExists(t.edit, L"NoSuchColor", 5);
    SetPropIfExists(nullptr, L"Color", 5);
}

// In dialog mode with a skin border colour the cache is a clWindow box in a
// one-pixel frame of that colour, and its corners are left alone.
TEST_F(HookTest, DialogModeCacheIsAWindowBoxInAFrame) {
    HWND wnd = Child(L"EDIT", L"", 12, 7, 30, 18);
    // The global is read only while the hook is made, so it is turned on just around Hook.
    HookingDialogControls = true;
    auto hook = Hook(wnd);
    HookingDialogControls = false;
    ASSERT_TRUE(hook->DlgMode);
    ASSERT_EQ(manager->SkinData->BorderColor, kBorder);
    // Without a pending change PrepareHookCache draws nothing, as the end of this test shows.
    hook->SkinData->BGChanged = true;
    PrepareHookCache(hook->SkinData, wnd, true);
    TBitmap* cache = hook->SkinData->FCacheBmp.get();
    ASSERT_EQ(cache->Width(), 30);
    ASSERT_EQ(cache->Height(), 18);
    const auto rgb = [&](int x, int y) { return static_cast<TColor>(cache->Canvas()->Pixel(x, y)) & 0xFFFFFF; };
    // Corners and edge midpoints are the border colour, the middle is clWindow: a one-pixel frame
    // around a window-coloured box.
    for (POINT p : {POINT{0, 0}, POINT{29, 17}, POINT{15, 0}, POINT{0, 9}}) EXPECT_EQ(rgb(p.x, p.y), kBorder);
    EXPECT_EQ(rgb(15, 9), ColorToRGB(clWindow));
    EXPECT_FALSE(hook->SkinData->BGChanged);

    // FillTransparentCorners works from the hook's stored geometry, so it is filled in first.
    GetWindowGeometry(wnd, hook->ParentWnd, hook->WndRect, hook->WndPos, hook->WndSize, hook->ParentRect);
    FillTransparentCorners(hook->SkinData, 0, hook.get());
    // In dialog mode the corners are not keyed, so the frame colour stays.
    EXPECT_EQ(rgb(0, 0), kBorder);

    // Nothing without a change or a window.
    FillRect32(cache, RECT{0, 0, 30, 18}, clRed);
    // BGChanged was cleared by the first preparation, so this call redraws nothing.
    PrepareHookCache(hook->SkinData, wnd, true);
    hook->SkinData->BGChanged = true;
    // With a change pending but no window there is no redraw either, and the flag stays set.
    PrepareHookCache(hook->SkinData, nullptr, true);
    EXPECT_EQ(rgb(15, 9), ColorToRGB(clRed));
    EXPECT_TRUE(hook->SkinData->BGChanged);
}

// The border's keyed corner pixels take the parent's background in the
// cache, each corner of the state image at its corner of the window; the
// rest of the cache stays.
TEST_F(HookTest, TransparentCornersTakeTheParentsBackground) {
    const int cx = 40, cy = 22;
    HWND wnd = Child(L"EDIT", L"", 12, 7, cx, cy);
    auto hook = Hook(wnd);
    TsCommonData* sd = hook->SkinData;
    ASSERT_EQ(sd->BorderIndex, manager->GetMaskIndex(L"EDIT", L"BORDERSMASK"));
    GetWindowGeometry(wnd, hook->ParentWnd, hook->WndRect, hook->WndPos, hook->WndSize, hook->ParentRect);
    TCacheInfo ci;
    // The parent has no ready cache, so the corners must take the parent's fill colour.
    ParentCacheInfoOfWnd(wnd, ci);
    ASSERT_FALSE(ci.Ready);
    const TColor fill = ColorToRGB(ci.FillColor) & 0xFFFFFF;
    const skingen::MaskExpect& border = *shared->editBorder;
    // Width and height of one state image inside the mask's strip of states.
    const int w = border.StateWidth(), h = border.StateHeight();
    for (int state : {0, 2, 7}) {  // 7: past the last state, read as the last
        SCOPED_TRACE(state);
        // States past the last image are clamped, so state 7 draws the last image.
        const int shown = std::min(state, border.imageCount - 1);
        TBitmap* cache = sd->FCacheBmp.get();
        cache->SetSize(cx, cy);
        FillRect32(cache, RECT{0, 0, cx, cy}, clRed);
        FillTransparentCorners(sd, state, hook.get());
        int keyed = 0;
        for (int y = 0; y < cy; ++y) {
            for (int x = 0; x < cx; ++x) {
                // The state image's pixel over (x, y): corners only.
                const bool left = x < border.wl, right = x >= cx - border.wr;
                const bool top = y < border.wt, bottom = y >= cy - border.wb;
                const bool corner = (left || right) && (top || bottom);
                const int sx = left ? x : w - (cx - x), sy = top ? y : h - (cy - y);
                // The pixel is keyed only if it lies in a corner and the state image there holds
                // the key colour, looked up in the strip at shown * w + sx.
                const bool key = corner && border.PixelAt(shown * w + sx, sy) == skingen::kKeyPixel;
                keyed += key;
                const TColor got = static_cast<TColor>(cache->Canvas()->Pixel(x, y)) & 0xFFFFFF;
                EXPECT_EQ(got, key ? fill : ColorToRGB(clRed)) << x << "," << y;
            }
        }
        // Each state has at least one keyed pixel, so the check is not passed by a frame with
        // none.
        EXPECT_GT(keyed, 0);
    }
    // Nothing in dialog mode or without a border.
    TBitmap* cache = sd->FCacheBmp.get();
    FillRect32(cache, RECT{0, 0, cx, cy}, clRed);
    // Dialog mode, and then a border index of -1, each leave the cache untouched; the index is put
    // back afterwards.
    hook->DlgMode = true;
    FillTransparentCorners(sd, 0, hook.get());
    hook->DlgMode = false;
    const int borderIndex = std::exchange(sd->BorderIndex, -1);
    FillTransparentCorners(sd, 0, hook.get());
    sd->BorderIndex = borderIndex;
    EXPECT_EQ(static_cast<TColor>(cache->Canvas()->Pixel(0, 0)) & 0xFFFFFF, ColorToRGB(clRed));
}

// The control's context menu goes skinned or plain with the manager before
// the control sees the message.
TWndMethod editHandler;
// Stands in for the control's handler so no menu is really shown: WM_CONTEXTMENU stops here and
// every other message goes to the saved handler.
void SwallowContextMenu(TMessage& m) {
    // The test's control shows no menu: only the hook's switch is looked at.
    if (m.Msg == WM_CONTEXTMENU) return;
    editHandler(m);
}

TEST_F(HookTest, ContextMenuSwitchesTheControlsPopupMenu) {
    for (bool skinnedPopups : {true, false}) {
        SCOPED_TRACE(skinnedPopups);
        ToolkitEdit t;
        auto* popup = new TPopupMenu(t.form.get());  // the form owns it
        t.edit->SetPopupMenu(popup);
        editHandler = t.edit->WindowProc;
        // The handler is swapped before hooking, so the hook sits in front of the swallower and
        // handles the menu message first.
        t.edit->WindowProc = TWndMethod::Fn<&SwallowContextMenu>();
        manager->SetSkinnedPopups(skinnedPopups);
        auto hook = Hook(t.edit->Handle(), L"EDIT", t.data.get());
        ASSERT_FALSE(popup->OwnerDraw());
        // An lParam of -1, -1 is the Win32 form of a context menu asked for from the keyboard.
        SendMessageW(t.edit->Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(t.edit->Handle()), MAKELPARAM(-1, -1));
        // The popup becomes owner-drawn only when the manager skins popups; its animation is set
        // to none either way.
        EXPECT_EQ(popup->OwnerDraw(), skinnedPopups);
        EXPECT_TRUE(popup->MenuAnimation().Contains(maNone));
        hook.reset();
        // The hook is freed first, so the handler it had swapped back is replaced by the saved
        // one.
        t.edit->WindowProc = editHandler;
    }
    // Skinned popups are turned back on for the tests that follow.
    manager->SetSkinnedPopups(true);
}

// A manager made before the library started has no skinned menus until the
// start gives it them: a context menu reaching a control it skins leaves
// the control's popup menu as it is, whatever kind of hook the control has.
TEST_F(HookTest, ContextMenuWithAManagerWithoutMenusLeavesThePopupMenuAlone) {
    // makeMenus is emptied only while the early manager is made, so that manager alone is left
    // without skinnable menus.
    const TSkinnedWindows answered = SkinnedWindows();
    SkinnedWindows().makeMenus = nullptr;
    TsSkinManager early(nullptr);
    SkinnedWindows() = answered;
    ASSERT_EQ(early.SkinableMenus(), nullptr);
    // The same check runs with the base hook kind and the edit hook kind.
    const std::pair<const char*, TacMainWndClass> kinds[] = {{"base", HookClass<TacMainWnd>()},
                                                             {"scroll", HookClass<TacEditWnd>()}};
    for (const auto& [name, kind] : kinds) {
        SCOPED_TRACE(name);
        ToolkitEdit t;
        auto* popup = new TPopupMenu(t.form.get());  // the form owns it
        t.edit->SetPopupMenu(popup);
        // The control's skin data points at the early manager, so the hook works with a manager
        // that has no menus.
        t.data->SetSkinManager(&early);
        editHandler = t.edit->WindowProc;
        t.edit->WindowProc = TWndMethod::Fn<&SwallowContextMenu>();
        THookOwner<> hook = kind.Create(t.edit->Handle(), t.data.get(), &early, L"EDIT", false);
        SendMessageW(t.edit->Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(t.edit->Handle()), MAKELPARAM(-1, -1));
        // With no menus to hand, the popup is not switched to owner drawing.
        EXPECT_FALSE(popup->OwnerDraw());
        hook.reset();
        t.edit->WindowProc = editHandler;
    }
}

}  // namespace
