// The form skin provider's window procedure on hidden toolkit forms, with a
// spy as the form's previous procedure: what reaches it, what the provider
// answers itself, what a message marks for the next paint, and the bounded
// wait after a hide animation.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "imaging/SkinCommands.h"
#include "imaging/WindowAnimation.h"
#include "imaging/sMessages.h"
#include "skin/forms/CaptionButtons.h"
#include "skin/forms/FormRegion.h"
#include "skin/forms/FormTimers.h"
#include "tests/skin/ProviderFixture.h"
#include "toolkit/core/Application.h"
#include "toolkit/windows/ControlMessages.h"

#ifndef WM_DPICHANGED
// Older SDK headers may not define WM_DPICHANGED. This guard supplies it so the settings-change
// test below can send it, and it leaves an SDK definition alone.
#define WM_DPICHANGED 0x02E0
#endif

namespace {

using provtest::FormPtr;
using provtest::MakeForm;

// The procedure skips painting and marking while an animation runs; these
// cases start with none running (a skin change may leave the flag behind).
class WndProcTest : public provtest::ProviderTest {
protected:
    // The base fixture's setup runs first, then the global animation flag is cleared. A flag left
    // true would make the procedure skip the very paints and cache marks these cases check.
    void SetUp() override {
        provtest::ProviderTest::SetUp();
        AnimationInProgress = false;
    }
};

// Stands between the provider and the form's previous procedure and writes
// down every message that gets there.
class OldProcSpy {
public:
    // Keeps the provider's current previous procedure and installs Handle in its place. Every
    // message the provider passes on then goes through the spy before reaching the real procedure.
    explicit OldProcSpy(TsSkinProvider* provider) : old_(provider->OldWndProc) {
        provider->OldWndProc = TWndMethod::Of<&OldProcSpy::Handle>(this);
    }
    // Records the message id and, for SM_SKINCMD, the command from WParam's high word, then
    // forwards the message so the form still behaves normally. An empty commands list therefore
    // means the provider answered each command itself.
    void Handle(TMessage& message) {
        messages.push_back(message.Msg);
        if (message.Msg == SM_SKINCMD) commands.push_back(HIWORD(message.WParam));
        old_(message);
    }
    // Linear count of how often msg arrived since the last Clear.
    int Count(UINT msg) const {
        int n = 0;
        for (UINT m : messages) n += m == msg ? 1 : 0;
        return n;
    }
    // Called before each case so counts reflect only the message just sent.
    void Clear() {
        messages.clear();
        commands.clear();
    }
    std::vector<UINT> messages;
    std::vector<WORD> commands;

private:
    // The procedure that was in place when the spy was built; every recorded message is forwarded
    // to it.
    TWndMethod old_;
};

// A provider whose client offset is set by the test.
class OffsetProvider : public TsSkinProvider {
public:
    using TsSkinProvider::TsSkinProvider;
    // Both offsets return the public fields, so the packing test chooses the values the command
    // reports.
    int OffsetX() override { return x; }
    int OffsetY() override { return y; }
    int x = 0, y = 0;
};

// SendMessageW is synchronous, so the returned value is the procedure's answer and all side
// effects are done when it returns.
LRESULT Send(TForm* form, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) {
    return SendMessageW(form->Handle(), msg, wParam, lParam);
}

// Wraps a command id into WParam through SkinCommand; lParam defaults to 0.
LRESULT Command(TForm* form, WORD command, LPARAM lParam = 0) {
    return Send(form, SM_SKINCMD, SkinCommand(command), lParam);
}

// Each row says whether the message reaches the old procedure; rows marked false are answered or
// dropped by the provider itself.
TEST_F(WndProcTest, MessagesTheProviderKeepsFromTheOldProcedure) {
    FormPtr form = MakeForm();
    auto* p = new TsSkinProvider(form.get());
    OldProcSpy spy(p);
    struct Row {
        const char* what;
        UINT msg;
        WPARAM wParam;
        bool reaches;
    };
    const Row rows[] = {
        {"WM_ENTERIDLE", WM_ENTERIDLE, 0, false},
        {"WM_PRINTCLIENT", WM_PRINTCLIENT, 0, false},
        {"0xB04C", 0xB04C, 0, false},
        {"the no-region query", kNoRegionQuery, kNoRegionAnswer, false},
        {"WM_NCRBUTTONDOWN on the caption", WM_NCRBUTTONDOWN, HTCAPTION, false},
        {"WM_NCRBUTTONDOWN on the system menu", WM_NCRBUTTONDOWN, HTSYSMENU, false},
        {"the skin editor's ping", 0xA400, 4, false},
        {"WM_NCRBUTTONDOWN on the client", WM_NCRBUTTONDOWN, HTCLIENT, true},
        {"the skin editor's pass", 0xA400, 3, true},
        {"WM_SYSCOLORCHANGE", WM_SYSCOLORCHANGE, 0, true},
        {"WM_MOUSEMOVE", WM_MOUSEMOVE, 0, true},
        {"WM_SIZING", WM_SIZING, 0, true},
        {"an unlisted message", WM_USER + 77, 0, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        spy.Clear();
        RECT r{0, 0, 10, 10};
        // lParam points to a local RECT for every row, so a message that reads lParam as a
        // rectangle, such as WM_SIZING, finds valid memory.
        const LRESULT result = Send(form.get(), row.msg, row.wParam, reinterpret_cast<LPARAM>(&r));
        EXPECT_EQ(spy.Count(row.msg), row.reaches ? 1 : 0);
        // Only these answers are checked: WM_ENTERIDLE and the no-region query return 0, and the
        // editor ping with wParam 4 returns 1.
        if (row.msg == WM_ENTERIDLE || row.msg == kNoRegionQuery) {
            EXPECT_EQ(result, 0);
        }
        if (row.msg == 0xA400 && row.wParam == 4) {
            EXPECT_EQ(result, 1);
        }
    }
}

TEST_F(WndProcTest, TheProvidersQuestionsAreAnsweredSkinnedOrNot) {
    // Two passes. On the second, the manager is switched off before the form exists, so the
    // provider starts unskinned; every answer must match the skinned pass.
    for (const bool skinned : {true, false}) {
        SCOPED_TRACE(skinned ? "skinned" : "manager off");
        if (!skinned) manager->SetActive(false);
        FormPtr form = MakeForm();
        auto* p = new TsSkinProvider(form.get());
        OldProcSpy spy(p);
        EXPECT_EQ(p->FCommonData->Skinned(true), skinned);
        EXPECT_EQ(Command(form.get(), scmGetProvider), reinterpret_cast<LRESULT>(p));
        EXPECT_EQ(Command(form.get(), scmIsSkinned), 1);
        EXPECT_EQ(Command(form.get(), scmGetApplication), reinterpret_cast<LRESULT>(Application));
        p->FCommonData->CtrlSkinState = 0x0005;
        EXPECT_EQ(Command(form.get(), scmCtrlState), 0x0005);
        // No command reached the old procedure: the provider answered all four itself.
        EXPECT_TRUE(spy.commands.empty());
        // The form is destroyed and the manager reactivated at the end of each pass, so the next
        // pass and later tests start from an active manager.
        form.reset();
        manager->SetActive(true);
    }
}

TEST_F(WndProcTest, ClientOffsetCommandPacksOffsetYHighAndOffsetXLow) {
    FormPtr form = MakeForm();
    auto* p = new OffsetProvider(form.get());
    struct Row {
        int x, y;
        DWORD packed;
    };
    // Y goes in the high word and X in the low word. For example, x=7, y=300 gives 0x012C0007. For
    // x=-2 only the low 16 bits 0xFFFE are kept, so with y=5 the result is 0x0005FFFE.
    const Row rows[] = {{7, 300, 0x012C0007}, {0, 0, 0}, {-2, 5, 0x0005FFFE}, {0x1234, 1, 0x00011234}};
    for (const Row& row : rows) {
        p->x = row.x;
        p->y = row.y;
        EXPECT_EQ(static_cast<DWORD>(Command(form.get(), scmGetClientOffset)), row.packed) << row.x << "," << row.y;
    }
}

TEST_F(WndProcTest, SkinCommandsOfASkinnedFormKeepItsUpdatingAndCacheMarks) {
    FormPtr form = MakeForm();
    auto* p = new TsSkinProvider(form.get());
    OldProcSpy spy(p);
    TsCommonData* data = p->FCommonData;

    data->BGChanged = false;
    // The second argument of SkinCommand carries the on/off value. Turning updating on also marks
    // the background changed.
    Send(form.get(), SM_SKINCMD, SkinCommand(scmSetUpdating, 1), 0);
    EXPECT_TRUE(data->FUpdating);
    EXPECT_TRUE(data->BGChanged);
    Send(form.get(), SM_SKINCMD, SkinCommand(scmSetUpdating, 0), 0);
    EXPECT_FALSE(data->FUpdating);

    data->FUpdating = true;
    Command(form.get(), scmStopUpdating);
    EXPECT_FALSE(data->FUpdating);

    data->BGChanged = false;
    Command(form.get(), scmBgChanged);
    EXPECT_TRUE(data->BGChanged);

    // Updating is reported only over a background that covers the parent.
    data->FUpdating = true;
    // The expected answer depends on PaintsOverParent: with FUpdating set, it is 1 only when the
    // background covers the parent.
    EXPECT_EQ(Command(form.get(), scmGetUpdating), data->PaintsOverParent() ? 1 : 0);
    data->FUpdating = false;
    EXPECT_EQ(Command(form.get(), scmGetUpdating), 0);

    // The color answer is StateBgColor for state 0 on this window, sent back as an LRESULT and
    // cast back to TColor.
    EXPECT_EQ(static_cast<TColor>(Command(form.get(), scmGetBgColor)), data->StateBgColor(0, form->Handle()));
    EXPECT_TRUE(spy.commands.empty());
}

TEST_F(WndProcTest, SettingAndThemeChangesMarkTheCacheAndTheMenuRows) {
    FormPtr form = MakeForm();
    auto* p = new TsSkinProvider(form.get());
    OldProcSpy spy(p);
    // Each of the three messages marks the cache, resets the menu row count to -1, and still
    // reaches the old procedure once.
    for (const UINT msg : {WM_SETTINGCHANGE, WM_THEMECHANGED, WM_DPICHANGED}) {
        SCOPED_TRACE(msg);
        spy.Clear();
        p->FCommonData->BGChanged = false;
        // Preset to 1 so the reset to -1 is visible.
        p->FLinesCount = 1;
        Send(form.get(), msg);
        EXPECT_TRUE(p->FCommonData->BGChanged);
        EXPECT_EQ(p->FLinesCount, -1);
        EXPECT_EQ(spy.Count(msg), 1);
    }
}

TEST_F(WndProcTest, SizingAHiddenFormMarksTheCacheWhichThenTakesTheNewSize) {
    FormPtr form = MakeForm();
    auto* p = new TsSkinProvider(form.get());
    OldProcSpy spy(p);
    // Paints a cache first so there is one to be marked stale; BGChanged is cleared afterwards so
    // only the resize can set it.
    p->PaintFrameCache();
    p->FCommonData->BGChanged = false;
    // Resizing the hidden form sends one WM_SIZE to the old procedure, and the provider records
    // the new client rectangle in LastClientRect.
    form->SetBounds(40, 30, 410, 260);
    EXPECT_EQ(spy.Count(WM_SIZE), 1);
    EXPECT_TRUE(p->FCommonData->BGChanged);
    RECT client{};
    GetClientRect(form->Handle(), &client);
    EXPECT_TRUE(EqualRect(&client, &p->LastClientRect));
    // After repainting, the cache bitmap is CaptionWidth wide and as tall as the form.
    p->PaintFrameCache();
    ASSERT_TRUE(p->FCommonData->FCacheBmp);
    EXPECT_EQ(p->FCommonData->FCacheBmp->Width(), p->CaptionWidth());
    EXPECT_EQ(p->FCommonData->FCacheBmp->Height(), form->Height());
}

TEST_F(WndProcTest, RepeatedFramePaintsSetTheRegionOnceAndPaintEachTime) {
    FormPtr form = MakeForm();
    auto* p = new TsSkinProvider(form.get());
    OldProcSpy spy(p);
    // The first paint with a changed frame sets the region (its own frame
    // paint follows). Each painting of the cache marks the region again;
    // the later paints find the same region, leave it, and paint.
    p->RgnChanged = true;
    // WM_WINDOWPOSCHANGED reaching the old procedure is counted here as a region set; later paints
    // must not add to that count.
    p->PaintNonClient();
    EXPECT_FALSE(p->RgnChanged);
    const int regionSets = spy.Count(WM_WINDOWPOSCHANGED);
    EXPECT_GE(regionSets, 1);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        p->FCommonData->BGChanged = true;
        p->PaintNonClient();
        EXPECT_FALSE(p->FCommonData->BGChanged) << "the frame was not painted";
        EXPECT_TRUE(p->RgnChanged) << "a new cache marks the region";
        EXPECT_EQ(spy.Count(WM_WINDOWPOSCHANGED), regionSets) << "the same region was set again";
    }
}

TEST_F(WndProcTest, HitTestsOverTheCaptionAreTheSystemsAndOverAButtonTheButtons) {
    FormPtr form = MakeForm();
    auto* p = new TsSkinProvider(form.get());
    OldProcSpy spy(p);
    // The cache is painted before the hit tests, and the close button's rectangle must then be
    // non-empty for the button row to mean anything.
    p->PaintFrameCache();
    RECT window{};
    GetWindowRect(form->Handle(), &window);
    const RECT close = p->ButtonClose.Rect;
    ASSERT_FALSE(IsRectEmpty(&close));
    struct Row {
        const char* what;
        POINT frame;
        LRESULT code;
        int hotAfter;
        bool reachesOld;
    };
    // Vertical middle of the caption, measured from the window's top edge below the border.
    const int captionY = p->BorderHeight() + p->CaptionHeight() / 2;
    const Row rows[] = {
        {"the caption text", {p->CaptionWidth() / 3, captionY}, HTCAPTION, 0, true},
        {"the close button", {(close.left + close.right) / 2, (close.top + close.bottom) / 2}, HTCLOSE, HTCLOSE, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // A button was hot before.
        SetHotButton(p, HTMAXBUTTON, false);
        spy.Clear();
        // The row points are window-relative; the window's origin is added because WM_NCHITTEST
        // takes screen coordinates.
        const LPARAM point = MAKELPARAM(window.left + row.frame.x, window.top + row.frame.y);
        EXPECT_EQ(Send(form.get(), WM_NCHITTEST, 0, point), row.code);
        EXPECT_EQ(p->CurrentHT, row.hotAfter);
        EXPECT_EQ(spy.Count(WM_NCHITTEST), row.reachesOld ? 1 : 0);
    }
}

TEST_F(WndProcTest, AFormMadeAgainAnnouncesItsNewWindowToTheSkinEditor) {
    FormPtr form = MakeForm();
    auto* p = new TsSkinProvider(form.get());
    OldProcSpy spy(p);
    const HWND before = form->Handle();
    // The window handed to the skin editor (no editor runs: nothing is sent).
    PreviewWindow = before;
    form->RecreateWnd();
    const HWND after = form->Handle();
    EXPECT_NE(after, before);
    EXPECT_EQ(PreviewWindow, after);
    EXPECT_EQ(spy.Count(CM_RECREATEWND), 1);
    PreviewWindow = nullptr;
    PreviewMode = false;
}

// ---- The wait after a hide animation ----

void CALLBACK EndAnimation(HWND, UINT, UINT_PTR id, DWORD) {
    // One-shot: the callback kills its own timer and then clears the flag, as the end of an
    // animation would.
    KillTimer(nullptr, id);
    AnimationInProgress = false;
}

// A form the border window stretched over the work area gets its normal
// height back when it is moved (its top too unless the move changed it),
// forgets a horizontal stretch, and keeps that move from the old procedure;
// an unmoved placing or one to (0, 0) passes on with the stretch kept.
TEST_F(WndProcTest, AMoveOfAStretchedFormTakesItsNormalHeightBack) {
    FormPtr form = MakeForm();
    auto* p = new TsSkinProvider(form.get());
    OldProcSpy spy(p);
    struct Row {
        const char* what;
        uint32_t stretched;
        int x, y;
        UINT flags;
        bool caught;
        int wantY, wantCy;
    };
    const int top = form->Top(), height = form->Height();
    const Row rows[] = {
        {"vertical, top kept", kfsStretchedV, 90, top, SWP_NOZORDER | SWP_NOSIZE, true, 70, 150},
        {"vertical, top moved", kfsStretchedV, 90, 120, SWP_NOZORDER | SWP_NOSIZE, true, 120, 150},
        {"horizontal", kfsStretchedH, 90, 120, SWP_NOZORDER | SWP_NOSIZE, true, 120, 600},
        {"not moved", kfsStretchedV, 90, 120, SWP_NOZORDER | SWP_NOSIZE | SWP_NOMOVE, false, 120, 600},
        {"to the origin", kfsStretchedV, 0, 0, SWP_NOZORDER | SWP_NOSIZE, false, 0, 600},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        spy.Clear();
        p->FormState = row.stretched;
        p->NormalBounds = RECT{10, 70, 200, 150};
        // WINDOWPOS fields in order: hwnd, insert-after, x, y, cx, cy, flags. The cy of 600 is the
        // stretched height the caught rows must replace.
        WINDOWPOS pos{form->Handle(), nullptr, row.x, row.y, form->Width(), 600, row.flags};
        TMessage m{WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos), 0};
        // Called directly with a hand-built message, so the window itself never moves.
        p->HandlePosChanging(m);
        EXPECT_EQ(spy.Count(WM_WINDOWPOSCHANGING), row.caught ? 0 : 1);
        // A caught move clears every FormState flag; a passed-on placing keeps the stretch.
        EXPECT_EQ(p->FormState, row.caught ? 0u : row.stretched);
        EXPECT_EQ(pos.y, row.wantY);
        EXPECT_EQ(pos.cy, row.wantCy);
        // SWP_NOSIZE is dropped only for a caught vertical stretch, where cy becomes 150 and y
        // becomes 70 (or the moved top). Those are NormalBounds' bottom and top fields.
        EXPECT_EQ((pos.flags & SWP_NOSIZE) == 0, row.caught && row.stretched == kfsStretchedV);
    }
    // Clears the stretch marks; the form's real height is unchanged because every placing was only
    // simulated.
    p->FormState = 0;
    EXPECT_EQ(form->Height(), height);
}

// WM_NCACTIVATE: the old procedure runs inside the provider's activation
// mark, the frame is drawn anew in the new state (cache and menu rows), and
// a deactivation right after a maximize only forgets that show action.
TEST_F(WndProcTest, ActivationDrawsTheFrameAnewInTheNewState) {
    FormPtr form = MakeForm();
    auto* p = new TsSkinProvider(form.get());
    struct MarkSpy {
        TsSkinProvider* provider;
        TWndMethod old;
        int calls = 0;
        bool marked = true;
        void Handle(TMessage& m) {
            if (m.Msg == WM_NCACTIVATE) {
                ++calls;
                marked = marked && (provider->FormState & kfsInNCActivate) != 0;
            }
            old(m);
        }
    } spy{p, p->OldWndProc};
    p->OldWndProc = TWndMethod::Of<&MarkSpy::Handle>(&spy);
    struct Step {
        bool active;
        bool newRows;
    };
    // Deactivate, activate, then activate again. The cache is marked every time, but the menu rows
    // are reset only when the active state changes, so the repeat leaves 3.
    for (const Step& step : {Step{false, true}, Step{true, true}, Step{true, false}}) {
        SCOPED_TRACE(step.active);
        p->FCommonData->BGChanged = false;
        p->FLinesCount = 3;
        Send(form.get(), WM_NCACTIVATE, step.active, 0);
        EXPECT_EQ(p->FormActive, step.active);
        EXPECT_TRUE(p->FCommonData->BGChanged);
        EXPECT_EQ(p->FLinesCount, step.newRows ? -1 : 3);
        EXPECT_EQ(p->FormState & kfsInNCActivate, 0u);
    }
    EXPECT_EQ(spy.calls, 3);
    EXPECT_TRUE(spy.marked);
    EXPECT_TRUE(p->Adapter);

    // After a maximize, a deactivation only turns ShowAction into saIgnore and leaves the cache
    // unmarked.
    p->ShowAction = saMaximize;
    p->FCommonData->BGChanged = false;
    Send(form.get(), WM_NCACTIVATE, FALSE, 0);
    EXPECT_EQ(p->ShowAction, saIgnore);
    EXPECT_FALSE(p->FCommonData->BGChanged);
    // The spy lives on the stack and is destroyed before the form, so the original procedure is
    // restored first.
    p->OldWndProc = spy.old;
}

TEST(HideAnimationWait, ServesMessagesUntilTheAnimationEnds) {
    AnimationInProgress = true;
    // The animation's steps run from timer messages on this thread.
    const UINT_PTR timer = SetTimer(nullptr, 0, 30, &EndAnimation);
    ASSERT_NE(timer, 0u);
    const DWORD start = GetTickCount();
    WaitForAnimationEnd(5000);
    const DWORD elapsed = GetTickCount() - start;
    EXPECT_FALSE(AnimationInProgress);
    // Returning well before the 5000 ms limit shows the wait ended on the cleared flag.
    EXPECT_LT(elapsed, 2000u);
    AnimationInProgress = false;
}

TEST(HideAnimationWait, GivesUpAfterTheAnimationsTimeAndAMargin) {
    AnimationInProgress = true;
    const DWORD start = GetTickCount();
    // With no timer the flag never clears, so the wait must give up by itself after at least the
    // 100 ms given.
    WaitForAnimationEnd(100);
    const DWORD elapsed = GetTickCount() - start;
    EXPECT_TRUE(AnimationInProgress);
    // The flag is cleared before the timing checks, so a failed check cannot leave it set for
    // later tests.
    AnimationInProgress = false;
    EXPECT_GE(elapsed, 100u);
    EXPECT_LT(elapsed, 3000u);
}

}  // namespace
