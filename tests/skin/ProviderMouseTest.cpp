// A skinned form's hit-testing, the mouse actions on its frame and its
// system commands, on hidden toolkit forms with a provider: the rules as
// tables, the hit codes of real forms at chosen points, and the border
// window's own hit codes.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "imaging/WindowAnimation.h"
#include "imaging/records/DesktopComposition.h"
#include "imaging/sMessages.h"
#include "skin/data/sCommonData.h"
#include "skin/data/sSkinManager.h"
#include "skin/data/sStyleSimply.h"
#include "skin/forms/CaptionButtons.h"
#include "skin/forms/FormAnimations.h"
#include "skin/forms/FrameGeometry.h"
#include "skin/forms/FramePainting.h"
#include "skin/forms/MouseRules.h"
#include "skin/forms/SystemMenu.h"
#include "skin/forms/sSkinProvider.h"
#include "tests/skin/FreedMemory.h"
#include "tests/skin/ManagerFixture.h"
#include "tests/skin/ProviderFixture.h"
#include "tests/skin/SkinGenerator.h"
#include "tests/support/Scratch.h"
#include "toolkit/core/Application.h"
#include "toolkit/graphics/Bitmap.h"

namespace {

using provtest::ChangeStyle;
using provtest::FormPtr;

// ---- The rules ----------------------------------------------------------------------

struct ButtonCase {
    // Each row names its case for the failure message, gives the button set, a 1-based position in
    // the caption's button row and the hit code expected there.
    const char* what;
    TsCaptionButtonSet set;
    int n;
    int code;
};

// SystemButtonCode turns a position in the row into a hit code from the set alone. For example,
// with noMaxNoRestore at position 2 the Maximize button is shown but neither maximize nor restore
// is enabled, so the code is HTCAPTION and the spot drags the form.
TEST(MouseRules, SystemButtonCodes) {
    // close, max, min, help, minimized, enabledMax, enabledMin, enabledRestore
    const TsCaptionButtonSet all{true, true, true, false, false, true, true, true};
    // Maximize is shown, but enabledMax and enabledRestore are both off; only Minimize stays
    // enabled.
    const TsCaptionButtonSet noMaxNoRestore{true, true, true, false, false, false, true, false};
    const TsCaptionButtonSet maxOffRestoreOn{true, true, true, false, false, false, true, true};
    // The form is minimized, with enabledMax, enabledMin and enabledRestore all off.
    const TsCaptionButtonSet minimizedNoRestore{true, true, true, false, true, false, false, false};
    const TsCaptionButtonSet noMax{true, false, true, false, false, false, true, false};
    const TsCaptionButtonSet noMaxMinOff{true, false, true, false, false, false, false, false};
    const TsCaptionButtonSet closeHelp{true, false, false, true, false, false, false, false};
    const TsCaptionButtonSet allHelp{true, true, true, true, false, true, true, true};
    const TsCaptionButtonSet minOff{true, true, true, false, false, true, false, true};
    const TsCaptionButtonSet noClose{false, true, true, true, false, true, true, true};
    // Position 1 is Close wherever Close is shown. A position past the last shown button, or any
    // position in a set without Close, answers HTCLIENT.
    const std::vector<ButtonCase> cases{
        {"close", all, 1, HTCLOSE},
        {"max", all, 2, HTMAXBUTTON},
        {"min", all, 3, HTMINBUTTON},
        {"no fourth", all, 4, HTCLIENT},
        {"max and restore off: the caption drags", noMaxNoRestore, 2, HTCAPTION},
        {"max off, restore on", maxOffRestoreOn, 2, HTMAXBUTTON},
        {"minimized, restore on paper but minimized", minimizedNoRestore, 2, HTCAPTION},
        {"minimized: min answers", minimizedNoRestore, 3, HTMINBUTTON},
        {"min second without max", noMax, 2, HTMINBUTTON},
        {"min not allowed", noMaxMinOff, 2, HTCAPTION},
        {"help second", closeHelp, 2, HTHELP},
        {"help fourth", allHelp, 4, HTHELP},
        {"min off third", minOff, 3, HTCAPTION},
        {"no close", noClose, 1, HTCLIENT},
    };
    // The row's label is streamed after the check, so a failing row says which case it was.
    for (const ButtonCase& c : cases) EXPECT_EQ(SystemButtonCode(c.set, c.n), c.code) << c.what;
    // SystemButtonCount counts the shown buttons: three without Help, four with it. With Close
    // hidden the count is 0, even though Maximize, Minimize and Help are set.
    EXPECT_EQ(SystemButtonCount(all), 3);
    EXPECT_EQ(SystemButtonCount(allHelp), 4);
    EXPECT_EQ(SystemButtonCount(noClose), 0);
    EXPECT_EQ(SystemButtonCount(minimizedNoRestore), 3);
    // The aggregate sets only the first five fields, and the rest start false. Close plus
    // minimized counts 2, as the trailing comment says.
    EXPECT_EQ(SystemButtonCount(TsCaptionButtonSet{true, false, false, false, true}), 2);  // a minimized form's min
}

// SizingEdgeCode takes the point, the width and height, the side border and the top edge. The rows
// pin the bands exactly: left x 0..3, right x 197..199, top y 0..2 and bottom y 97..99. Where two
// bands meet, a corner code answers.
TEST(MouseRules, SizingEdges) {
    struct Case {
        POINT p;
        int code;
    };
    // 200 x 100, side borders 4, top edge 3.
    const std::vector<Case> cases{
        {{100, 50}, HTCLIENT},  {{100, 0}, HTTOP},       {{100, 2}, HTTOP},          {{100, 3}, HTCLIENT},
        {{100, 96}, HTCLIENT},  {{100, 97}, HTBOTTOM},   {{0, 50}, HTLEFT},          {{3, 50}, HTLEFT},
        {{4, 50}, HTCLIENT},    {{196, 50}, HTCLIENT},   {{197, 50}, HTRIGHT},       {{1, 1}, HTTOPLEFT},
        {{198, 1}, HTTOPRIGHT}, {{1, 98}, HTBOTTOMLEFT}, {{199, 99}, HTBOTTOMRIGHT},
    };
    // A failing row reports its point as x,y.
    for (const Case& c : cases) EXPECT_EQ(SizingEdgeCode(c.p, 200, 100, 4, 3), c.code) << c.p.x << "," << c.p.y;
}

// ---- Hit tests of real forms ------------------------------------------------------

// The form's system menu with maximize and restore answered by the test.
class RuleMenu : public TsSystemMenu {
public:
    using TsSystemMenu::TsSystemMenu;
    // Both start allowed, so a fresh RuleMenu answers as a menu that allows everything.
    bool maxAllowed = true, restoreAllowed = true;
    // These overrides replace the menu's own answers, so the hit test reads whatever the test
    // sets.
    bool EnabledMax() override { return maxAllowed; }
    bool EnabledRestore() override { return restoreAllowed; }
};

// Builds real toolkit forms with a provider and asks the provider's HitTest for codes at points
// given relative to the frame's top-left corner.
class ProviderHitTest : public provtest::ProviderTest {
protected:
    // Freeing the form also frees the provider it owns. The global CaptionButtonPressed is cleared
    // so that a press left by one test does not carry into the next.
    void TearDown() override {
        form.reset();
        CaptionButtonPressed = false;
    }
    // Style and icons are set before HandleNeeded, so the window is created with them. The
    // provider is attached only once the handle exists.
    void Make(TFormBorderStyle style = bsSizeable,
              TBorderIcons icons = TBorderIcons{biSystemMenu, biMinimize, biMaximize}) {
        // The previous form, and with it its provider, goes first, so two forms never coexist.
        form.reset();
        form.reset(TCustomForm::New<TForm>(nullptr));
        form->SetBorderStyle(style);
        form->SetBorderIcons(icons);
        form->SetBounds(30, 30, 360, 220);
        form->HandleNeeded();
        provider = new TsSkinProvider(form.get());  // the form owns it
        // An ASSERT in a void helper returns only from Make, so a missing system menu fails the
        // test, but the caller's body still runs.
        ASSERT_TRUE(provider->SystemMenu);
        PlaceButtons();
    }
    // The frame cache and the caption buttons' places in it.
    void PlaceButtons() {
        // The cache bitmaps must exist, sized to the caption width and the form height, before
        // UpdateButtonIndexes and PaintCaptionButtons. Those two calls set the button Rects that
        // every test aims at.
        provider->FCommonData->FCacheBmp = std::make_unique<TBitmap>(provider->CaptionWidth(), form->Height(), pf32bit);
        provider->TempBmp = std::make_unique<TBitmap>(provider->CaptionWidth(), form->Height(), pf32bit);
        provider->UpdateButtonIndexes();
        provider->PaintCaptionButtons();
    }
    // The hit code at a frame point, through HitTest.
    int At(POINT frame) {
        // FrameOrigin gives the frame's screen origin, and adding it turns a frame point into the
        // screen point that WM_NCHITTEST carries. HitTest also updates CurrentHT and the buttons'
        // states, which the tests then read.
        POINT origin{};
        provider->FrameOrigin(origin);
        TMessage m{};
        m.Msg = WM_NCHITTEST;
        m.LParam = MAKELPARAM(origin.x + frame.x, origin.y + frame.y);
        return provider->HitTest(m);
    }
    // Integer middle of a rectangle. For example, {10, 20, 30, 40} gives {20, 30}.
    static POINT Centre(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
    HWND Wnd() const { return form->Handle(); }
    int Width() const { return provider->Form->Width(); }
    int Height() const { return provider->Form->Height(); }
    // A point in the middle of the client area, in frame coordinates.
    POINT ClientMiddle() {
        RECT client{};
        GetClientRect(Wnd(), &client);
        POINT p{client.right / 2, client.bottom / 2};
        ClientToScreen(Wnd(), &p);
        POINT origin{};
        provider->FrameOrigin(origin);
        return POINT{p.x - origin.x, p.y - origin.y};
    }

    FormPtr form;
    TsSkinProvider* provider = nullptr;
};

// Button rectangles come from PlaceButtons inside Make.
TEST_F(ProviderHitTest, CaptionButtonsAnswerTheirCodesAndBecomeHot) {
    Make();
    // An empty Close rectangle would mean the layout did not run, and every centre below would be
    // meaningless.
    ASSERT_GT(provider->ButtonClose.Rect.right, provider->ButtonClose.Rect.left);
    struct Case {
        const char* what;
        const TsCaptionButton* button;
        int code;
    };
    // Each button must answer its code, become CurrentHT and be drawn hot, which is State 1.
    for (const Case& c :
         {Case{"close", &provider->ButtonClose, HTCLOSE}, Case{"max", &provider->ButtonMax, HTMAXBUTTON},
          Case{"min", &provider->ButtonMin, HTMINBUTTON}}) {
        EXPECT_EQ(At(Centre(c.button->Rect)), c.code) << c.what;
        EXPECT_EQ(provider->CurrentHT, c.code) << c.what;
        EXPECT_EQ(c.button->State, 1) << c.what;
    }
    // Back over the client: nothing is hot, a press that was not released is over.
    CaptionButtonPressed = true;
    // Min was the last button made hot in the loop, so its state shows whether the client hit
    // cleared the hot button.
    EXPECT_EQ(At(ClientMiddle()), HTCLIENT);
    EXPECT_EQ(provider->CurrentHT, 0);
    EXPECT_EQ(provider->ButtonMin.State, 0);
    EXPECT_FALSE(CaptionButtonPressed);
}

// Swaps in a menu whose maximize and restore answers the test sets, and checks the Max button's
// code for each pair.
TEST_F(ProviderHitTest, MaxButtonWithMaximizeAndRestoreDisabledDragsTheCaption) {
    Make();
    TsSystemMenu* own = provider->SystemMenu;
    // The own menu is renamed while the rule menu is in place, and its name is given back at the
    // end.
    own->SetName(L"OwnSysMenu");
    auto* rules = new RuleMenu(provider);  // the provider owns it
    provider->SystemMenu = rules;
    const POINT max = Centre(provider->ButtonMax.Rect);
    struct Case {
        bool maxAllowed, restoreAllowed;
        int code;
    };
    // Only the pair with both off turns the Max button into caption, matching noMaxNoRestore in
    // the rule table.
    for (const Case& c :
         {Case{false, false, HTCAPTION}, Case{false, true, HTMAXBUTTON}, Case{true, false, HTMAXBUTTON}}) {
        rules->maxAllowed = c.maxAllowed;
        rules->restoreAllowed = c.restoreAllowed;
        EXPECT_EQ(At(max), c.code) << c.maxAllowed << c.restoreAllowed;
    }
    // The provider gets its own menu back before the rule menu is freed, so it never points at a
    // freed menu.
    provider->SystemMenu = own;
    rules->Free();
    own->SetName(L"SysMenu");
}

// User title buttons answer kHTUserButton plus their index in the collection.
TEST_F(ProviderHitTest, UserButtonsAnswerOnlyWhenEnabled) {
    Make();
    auto* first = static_cast<TsTitleButton*>(provider->TitleButtons()->Add());
    auto* hidden = static_cast<TsTitleButton*>(provider->TitleButtons()->Add());
    auto* third = static_cast<TsTitleButton*>(provider->TitleButtons()->Add());
    // The hidden second button takes no place in the caption, yet it keeps its index in the
    // collection.
    hidden->SetVisible(false);
    // Buttons added after Make need the layout run again to get rectangles.
    PlaceButtons();
    ASSERT_GT(third->BtnData.Rect.right, third->BtnData.Rect.left);
    EXPECT_EQ(At(Centre(first->BtnData.Rect)), kHTUserButton + 0);
    // The code names the button in the collection, whatever is hidden before it.
    EXPECT_EQ(At(Centre(third->BtnData.Rect)), kHTUserButton + 2);
    EXPECT_EQ(provider->CurrentHT, kHTUserButton + 2);
    // A disabled one is no button: the caption answers there.
    third->SetEnabled(false);
    EXPECT_EQ(At(Centre(third->BtnData.Rect)), HTCAPTION);
}

// Each row rebuilds the form with Make, so one row's style cannot leak into the next.
TEST_F(ProviderHitTest, SizingEdgesOnlyForASizeableNormalFormWithoutBorderWindow) {
    struct Case {
        const char* what;
        TFormBorderStyle style;
        bool zoomed;
        bool border;
        bool edges;
    };
    const std::vector<Case> cases{
        {"sizeable", bsSizeable, false, false, true},
        {"single border", bsSingle, false, false, false},
        {"maximized", bsSizeable, true, false, false},
        {"border window", bsSizeable, false, true, false},
    };
    for (const Case& c : cases) {
        Make(c.style);
        // ChangeStyle's second argument adds style bits and its third removes them, as the undo at
        // the end of the loop shows.
        if (c.zoomed) ChangeStyle(Wnd(), WS_MAXIMIZE, 0);
        if (c.border) provider->BorderForm = std::make_unique<provtest::BareBorderForm>(provider);
        // b is the side border's width, and x == b is the first pixel past the left band, which
        // must be client.
        const int b = SysBorderWidth(Wnd(), nullptr, true);
        const int mid = Height() / 2;
        // CurrentHT is preset to HTCLOSE so the check below can see an edge hit replace it with
        // -1.
        provider->CurrentHT = HTCLOSE;
        const int left = At(POINT{0, mid});
        EXPECT_EQ(left == HTLEFT, c.edges) << c.what << " " << left;
        if (c.edges) {
            EXPECT_EQ(provider->CurrentHT, -1) << c.what;
            EXPECT_EQ(At(POINT{Width() - 1, mid}), HTRIGHT) << c.what;
            EXPECT_EQ(At(POINT{Width() / 2, Height() - 1}), HTBOTTOM) << c.what;
            EXPECT_EQ(At(POINT{Width() - 1, Height() - 1}), HTBOTTOMRIGHT) << c.what;
            EXPECT_EQ(At(POINT{0, 0}), HTTOPLEFT) << c.what;
            EXPECT_EQ(At(POINT{b, mid}), HTCLIENT) << c.what;
        } else {
            // Without edges, only the right and bottom points are checked not to size.
            EXPECT_NE(At(POINT{Width() - 1, mid}), HTRIGHT) << c.what;
            EXPECT_NE(At(POINT{Width() / 2, Height() - 1}), HTBOTTOM) << c.what;
        }
        // The state is undone in the reverse order it was set up.
        if (c.border) provider->BorderForm.reset();
        if (c.zoomed) ChangeStyle(Wnd(), 0, WS_MAXIMIZE);
    }
}

// The caption icon answers HTSYSMENU, the caption's middle HTCAPTION and the client HTCLIENT.
TEST_F(ProviderHitTest, CaptionIconAndClient) {
    Make();
    const RECT icon = provider->TitleIconRect();
    ASSERT_GT(icon.right, icon.left);
    // Close is preset hot to show that a hit on the icon clears it.
    provider->CurrentHT = HTCLOSE;
    provider->ButtonClose.State = 1;
    EXPECT_EQ(At(Centre(icon)), HTSYSMENU);
    EXPECT_EQ(provider->CurrentHT, 0);  // the icon is no button
    EXPECT_EQ(provider->ButtonClose.State, 0);
    // Halfway between the top border's height and the caption height, a y that lies inside the
    // caption band.
    const int captionMiddle = (SysBorderHeight(Wnd(), nullptr, true) + SysCaptionHeight(form.get())) / 2;
    EXPECT_EQ(At(POINT{Width() / 2, captionMiddle}), HTCAPTION);
    EXPECT_EQ(At(ClientMiddle()), HTCLIENT);
}

// ---- Mouse actions and system commands -----------------------------------------------

// The form's previous window procedure: notes every message and answers
// nothing, so that no system loop starts.
struct OldProcSpy {
    // Keeps a copy of each message the provider passes on, so tests can ask afterwards what
    // reached the old procedure.
    std::vector<TMessage> seen;
    void Proc(TMessage& m) {
        seen.push_back(m);
        // Answering 0 and calling nothing further means a passed-on SC_CLOSE or SC_MINIMIZE does
        // not really close or minimize the form.
        m.Result = 0;
    }
    bool Saw(UINT msg) const {
        for (const TMessage& m : seen)
            if (m.Msg == msg) return true;
        return false;
    }
    // The low four bits of an SC_ command's wParam are masked off before comparing, because the
    // system uses them.
    bool SawCommand(WPARAM command) const {
        for (const TMessage& m : seen)
            if (m.Msg == WM_SYSCOMMAND && (m.WParam & 0xFFF0) == command) return true;
        return false;
    }
};

// Drives the provider's mouse and system-command handlers directly, with the spy standing in for
// the form's old procedure.
class ProviderMouseActions : public ProviderHitTest {
protected:
    void Make(TFormBorderStyle style = bsSizeable,
              TBorderIcons icons = TBorderIcons{biSystemMenu, biMinimize, biMaximize}) {
        ProviderHitTest::Make(style, icons);
        spy.seen.clear();
        // The spy is emptied and hooked in after each new form, so every case starts with no
        // messages seen.
        provider->OldWndProc = TWndMethod::Of<&OldProcSpy::Proc>(&spy);
    }
    // A frame point as the screen point of a message.
    LPARAM Screen(POINT frame) {
        POINT origin{};
        provider->FrameOrigin(origin);
        return MAKELPARAM(origin.x + frame.x, origin.y + frame.y);
    }
    void Down(int code, POINT frame) {
        // The TMessage fields are Msg, WParam, LParam and Result. The hit code goes in WParam, as
        // it does in real non-client mouse messages.
        TMessage m{WM_NCLBUTTONDOWN, static_cast<WPARAM>(code), Screen(frame), 0};
        provider->HandleNCLButtonDown(m);
    }
    void Up(int code, POINT frame) {
        TMessage m{WM_NCLBUTTONUP, static_cast<WPARAM>(code), Screen(frame), 0};
        // HandleButtonUp serves both the non-client and the client release.
        provider->HandleButtonUp(m);
    }
    void Command(WPARAM command, LPARAM lParam = 0) {
        TMessage m{WM_SYSCOMMAND, command, lParam, 0};
        provider->HandleSysCommand(m);
    }

    OldProcSpy spy;
};

// A press makes Close State 2 and sets the global press flag, and the press is not passed on. The
// release over the same button sends SC_CLOSE through the old procedure.
TEST_F(ProviderMouseActions, APressAndReleaseOnACaptionButtonActs) {
    Make();
    const POINT close = Centre(provider->ButtonClose.Rect);
    Down(HTCLOSE, close);
    EXPECT_TRUE(CaptionButtonPressed);
    EXPECT_EQ(provider->ButtonClose.State, 2);
    EXPECT_FALSE(spy.Saw(WM_NCLBUTTONDOWN));  // the system's own button is not pressed
    Up(HTCLOSE, close);
    EXPECT_TRUE(spy.SawCommand(SC_CLOSE));
    EXPECT_FALSE(CaptionButtonPressed);
}

// A release ends a press wherever it happens, so a later release over a
// button without a press of its own does nothing.
TEST_F(ProviderMouseActions, AReleaseElsewhereEndsThePress) {
    // Runs once for a release over the caption and once for a release in the client area.
    Make();
    struct Case {
        const char* what;
        UINT releaseMsg;
        int releaseCode;
    };
    for (const Case& c : {Case{"frame release", WM_NCLBUTTONUP, HTCAPTION}, Case{"client release", WM_LBUTTONUP, 0}}) {
        spy.seen.clear();
        Down(HTCLOSE, Centre(provider->ButtonClose.Rect));
        ASSERT_TRUE(CaptionButtonPressed) << c.what;
        // The release is at screen point 10,10, away from every caption button.
        TMessage release{c.releaseMsg, static_cast<WPARAM>(c.releaseCode), MAKELPARAM(10, 10), 0};
        provider->HandleButtonUp(release);
        EXPECT_FALSE(CaptionButtonPressed) << c.what;
        // The ending release itself is still passed to the old procedure.
        EXPECT_TRUE(spy.Saw(c.releaseMsg)) << c.what;
        // Pressed in the client, dragged to Close, released there.
        Up(HTCLOSE, Centre(provider->ButtonClose.Rect));
        EXPECT_FALSE(spy.SawCommand(SC_CLOSE)) << c.what;
        // CaptionButtonOf gives the button for a hit code, so each release lands on that button's
        // own centre.
        for (int code : {HTMINBUTTON, HTMAXBUTTON}) {
            const TsCaptionButton* button = CaptionButtonOf(provider, code);
            Up(code, Centre(button->Rect));
        }
        EXPECT_FALSE(spy.SawCommand(SC_MINIMIZE)) << c.what;
        EXPECT_FALSE(spy.SawCommand(SC_MAXIMIZE)) << c.what;
    }
}

// A release 30 pixels left of the Minimize button ends the press without minimizing. A second
// press and release on the button does minimize.
TEST_F(ProviderMouseActions, AReleaseOutsideTheMinimizeButtonDoesNotMinimize) {
    Make();
    Down(HTMINBUTTON, Centre(provider->ButtonMin.Rect));
    ASSERT_TRUE(CaptionButtonPressed);
    const POINT outside{provider->ButtonMin.Rect.left - 30, Centre(provider->ButtonMin.Rect).y};
    Up(HTMINBUTTON, outside);
    EXPECT_TRUE(spy.Saw(WM_NCLBUTTONUP));
    EXPECT_FALSE(spy.SawCommand(SC_MINIMIZE));
    // IsIconic reads the real window, which stays normal whatever the provider passed on.
    EXPECT_FALSE(IsIconic(Wnd()));
    EXPECT_FALSE(CaptionButtonPressed);
    // Inside it, the form is minimized.
    spy.seen.clear();
    Down(HTMINBUTTON, Centre(provider->ButtonMin.Rect));
    Up(HTMINBUTTON, Centre(provider->ButtonMin.Rect));
    EXPECT_TRUE(spy.SawCommand(SC_MINIMIZE));
    // After the action nothing is hot any more.
    EXPECT_EQ(provider->CurrentHT, 0);
}

TEST_F(ProviderMouseActions, MaximizeButtonActsOnlyWhenAllowed) {
    // Without biMaximize, a press and release coded HTMAXBUTTON at the frame corner sends no
    // SC_MAXIMIZE and leaves no press behind.
    Make(bsSizeable, TBorderIcons{biSystemMenu, biMinimize});
    Down(HTMAXBUTTON, POINT{1, 1});
    Up(HTMAXBUTTON, POINT{1, 1});
    EXPECT_FALSE(spy.SawCommand(SC_MAXIMIZE));
    EXPECT_FALSE(CaptionButtonPressed);
    // The default form has Maximize, so the same steps on the button's centre do maximize.
    Make();
    Down(HTMAXBUTTON, Centre(provider->ButtonMax.Rect));
    Up(HTMAXBUTTON, Centre(provider->ButtonMax.Rect));
    EXPECT_TRUE(spy.SawCommand(SC_MAXIMIZE));
}

// A caption double click maximizes or restores only a form whose system
// menu shows Close and allows Maximize or Restore.
TEST_F(ProviderMouseActions, ACaptionDoubleClickResizesOnlyWhatTheSystemMenuAllows) {
    // Each row makes its own form, double-clicks the caption and checks which command, if any,
    // reached the old procedure.
    const TBorderIcons all{biSystemMenu, biMinimize, biMaximize};
    struct Case {
        const char* what;
        TFormBorderStyle style;
        TBorderIcons icons;
        bool zoomed;
        // 0 means no command should be seen.
        WPARAM command;  // 0: none
    };
    const Case cases[] = {
        {"sizeable", bsSizeable, all, false, SC_MAXIMIZE},
        {"single", bsSingle, all, false, SC_MAXIMIZE},
        {"maximized", bsSizeable, all, true, SC_RESTORE},
        {"dialog", bsDialog, all, false, 0},
        {"tool window", bsToolWindow, all, false, 0},
        {"sizeable tool window", bsSizeToolWin, all, false, 0},
        {"without system menu", bsSizeable, TBorderIcons{biMinimize, biMaximize}, false, 0},
        {"without maximize", bsSizeable, TBorderIcons{biSystemMenu, biMinimize}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Make(c.style, c.icons);
        if (c.zoomed) ChangeStyle(Wnd(), WS_MAXIMIZE, 0);
        // y 8 is taken as a point in the caption band. The hit code in WParam is HTCAPTION.
        TMessage m{WM_NCLBUTTONDBLCLK, HTCAPTION, Screen(POINT{Width() / 2, 8}), 0};
        provider->HandleNCDblClick(m);
        // Both commands are checked each time, so a row that expects one must not also send the
        // other.
        EXPECT_EQ(spy.SawCommand(SC_MAXIMIZE), c.command == SC_MAXIMIZE);
        EXPECT_EQ(spy.SawCommand(SC_RESTORE), c.command == SC_RESTORE);
        if (c.zoomed) ChangeStyle(Wnd(), 0, WS_MAXIMIZE);
    }
}

// A user button's mouse-down and mouse-up handlers fire only for a press and release on it.
TEST_F(ProviderMouseActions, UserButtonsGetTheirMouseEvents) {
    Make();
    auto* button = static_cast<TsTitleButton*>(provider->TitleButtons()->Add());
    PlaceButtons();
    struct Events {
        int downs = 0, ups = 0;
        void Down(TObject*, TMouseButton, TShiftState, int, int) { ++downs; }
        void Up(TObject*, TMouseButton, TShiftState, int, int) { ++ups; }
    } events;
    // The handlers are bound to the local counters through the toolkit's method binding.
    button->FOnMouseDown = TMouseEvent::Of<&Events::Down>(&events);
    button->FOnMouseUp = TMouseEvent::Of<&Events::Up>(&events);
    const POINT p = Centre(button->BtnData.Rect);
    // A release with no press before it fires nothing.
    Up(kHTUserButton, p);  // no press: no event
    EXPECT_EQ(events.ups, 0);
    Down(kHTUserButton, p);
    Up(kHTUserButton, p);
    EXPECT_EQ(events.downs, 1);
    EXPECT_EQ(events.ups, 1);
    // After the release, nothing is hot.
    EXPECT_EQ(provider->CurrentHT, 0);
}

// A caption press on a maximized form is neither passed on nor turned into a system command. Once
// the form is back to normal, the press goes to the old procedure so the system can move it.
TEST_F(ProviderMouseActions, ACaptionClickOnAMaximizedFormOnlyFocusesIt) {
    Make();
    ChangeStyle(Wnd(), WS_MAXIMIZE, 0);
    // Halfway between the top border height and the provider's caption height.
    const int captionMiddle = (SysBorderHeight(Wnd(), nullptr, true) + provider->CaptionHeight(true)) / 2;
    Down(HTCAPTION, POINT{Width() / 2, captionMiddle});
    EXPECT_FALSE(spy.Saw(WM_NCLBUTTONDOWN));
    EXPECT_FALSE(spy.Saw(WM_SYSCOMMAND));
    ChangeStyle(Wnd(), 0, WS_MAXIMIZE);
    // Not maximized, the system moves it (the old procedure gets the press).
    Down(HTCAPTION, POINT{Width() / 2, captionMiddle});
    EXPECT_TRUE(spy.Saw(WM_NCLBUTTONDOWN));
}

// In border mode a press on the frame moves or sizes through the drag frame
// (the edge pressed, not the first one the mouse crossed); Move and Size of
// the system menu or the keyboard reach the system's own loop and capture
// nothing.
TEST_F(ProviderMouseActions, BorderModeDragsFromAPressAndLeavesMenuMoveAndSizeToTheSystemLoop) {
    // Each press in border mode must start a drag of the right kind, take the mouse capture and
    // keep the code it was pressed with.
    Make();
    provider->SetResizeMode(rmBorder);
    // The full-window-drag setting is read, forced on for the presses, and given back after the
    // loop. The setting is system-wide, so it must always be restored.
    BOOL fullDrag = FALSE;
    SystemParametersInfoW(SPI_GETDRAGFULLWINDOWS, 0, &fullDrag, 0);
    SystemParametersInfoW(SPI_SETDRAGFULLWINDOWS, TRUE, nullptr, 0);
    struct Press {
        int code;
        POINT at;
        TBorderDragKind kind;
    };
    for (const Press& p : {Press{HTBOTTOM, POINT{Width() / 2, Height() - 2}, bdkSizing},
                           Press{HTRIGHT, POINT{Width() - 2, Height() / 2}, bdkSizing},
                           Press{HTCAPTION, POINT{Width() / 2, 8}, bdkMoving}}) {
        SCOPED_TRACE(p.code);
        // The global drag state is reset before each press.
        BorderDrag() = TBorderDragState{};
        // Notes HTLEFT as if the mouse had crossed the left edge on its way. The drag must still
        // size by the pressed code.
        RememberBorderHitCode(HTLEFT);  // crossed on the way
        Down(p.code, p.at);
        EXPECT_EQ(BorderDrag().Kind, p.kind);
        // A moving drag keeps no hit code, which is 0.
        EXPECT_EQ(BorderDrag().HitCode, p.kind == bdkSizing ? p.code : 0);
        EXPECT_TRUE(BorderDrag().Active);
        EXPECT_EQ(GetCapture(), Wnd());
        // Stopping the drag must let the capture go.
        provider->StopBorderDrag(0, 0);
        EXPECT_NE(GetCapture(), Wnd());
    }
    SystemParametersInfoW(SPI_SETDRAGFULLWINDOWS, fullDrag, nullptr, 0);
    // Move and Size commands in border mode go to the old procedure and start no drag.
    for (WPARAM command : {WPARAM(SC_MOVE), WPARAM(SC_SIZE)}) {
        spy.seen.clear();
        BorderDrag() = TBorderDragState{};
        Command(command);
        EXPECT_TRUE(spy.SawCommand(command));
        EXPECT_EQ(BorderDrag().Kind, bdkNone);
        EXPECT_NE(GetCapture(), Wnd());
    }
    BorderDrag() = TBorderDragState{};
    // In the standard mode the system's loop runs.
    provider->SetResizeMode(rmStandard);
    Command(SC_MOVE);
    EXPECT_TRUE(spy.SawCommand(SC_MOVE));
    EXPECT_EQ(BorderDrag().Kind, bdkNone);
}

// Removing the skin ends a running border drag at once: the frame leaves
// the desktop, the desktop's DC goes back and the form lets the mouse go
// (the unskinned form's release would never end it).
TEST_F(ProviderMouseActions, RemovingTheSkinEndsARunningBorderDrag) {
    // Starts a sizing drag in border mode, then removes the skin through the form's own window
    // procedure.
    Make();
    provider->SetResizeMode(rmBorder);
    BOOL fullDrag = FALSE;
    SystemParametersInfoW(SPI_GETDRAGFULLWINDOWS, 0, &fullDrag, 0);
    SystemParametersInfoW(SPI_SETDRAGFULLWINDOWS, TRUE, nullptr, 0);
    BorderDrag() = TBorderDragState{};
    Down(HTBOTTOM, POINT{Width() / 2, Height() - 2});
    // The setting is given back once the drag has started, so a failed assert below cannot leave
    // it changed.
    SystemParametersInfoW(SPI_SETDRAGFULLWINDOWS, fullDrag, nullptr, 0);
    ASSERT_TRUE(BorderDrag().Active);
    // The running drag holds the desktop's DC, which removing the skin must give back.
    ASSERT_TRUE(BorderDrag().Desktop);
    ASSERT_EQ(GetCapture(), Wnd());
    // SM_SKINCMD carries scmRemoveSkin in the high word of wParam and the manager in lParam. It is
    // sent rather than called, so it travels the window's real message path.
    SendMessageW(Wnd(), SM_SKINCMD, MAKEWPARAM(0, scmRemoveSkin), reinterpret_cast<LPARAM>(manager));
    EXPECT_FALSE(BorderDrag().Active);
    EXPECT_FALSE(BorderDrag().FrameShown);
    EXPECT_EQ(BorderDrag().Kind, bdkNone);
    EXPECT_EQ(BorderDrag().Desktop, nullptr);
    EXPECT_EQ(BorderDrag().Owner, nullptr);
    EXPECT_NE(GetCapture(), Wnd());
}

// SC_MINIMIZE leaves the cache bitmap in place but sizes it 0 by 0. SC_MAXIMIZE clears a pressed
// Max button and CurrentHT.
TEST_F(ProviderMouseActions, MinimizeEmptiesTheCacheAndMaximizeRestsTheMaxButton) {
    Make();
    Command(SC_MINIMIZE);
    EXPECT_TRUE(spy.SawCommand(SC_MINIMIZE));
    ASSERT_TRUE(provider->FCommonData->FCacheBmp);
    EXPECT_EQ(provider->FCommonData->FCacheBmp->Width(), 0);
    EXPECT_EQ(provider->FCommonData->FCacheBmp->Height(), 0);
    // The minimize left an empty cache, so the buttons are laid out again before the Max button is
    // pressed.
    PlaceButtons();
    provider->CurrentHT = HTMAXBUTTON;
    provider->ButtonMax.State = 2;
    Command(SC_MAXIMIZE);
    EXPECT_TRUE(spy.SawCommand(SC_MAXIMIZE));
    EXPECT_EQ(provider->CurrentHT, 0);
    EXPECT_EQ(provider->ButtonMax.State, 0);
}

// Where the skinned system menu drops: read from the menu window while it is
// open, then the menu is ended.
POINT droppedAt{-1, -1};
// A thread timer, with no window, gets an id from the system, and it is killed first so it fires
// only once. It runs inside the menu's modal loop, finds the window of the system's popup menu
// class, notes its top-left corner, and ends the menu so the loop returns.
void CALLBACK ReadMenuAndEnd(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    if (HWND menu = FindWindowW(L"#32768", nullptr)) {
        RECT r{};
        GetWindowRect(menu, &r);
        droppedAt = POINT{r.left, r.top};
    }
    EndMenu();
}
// Counts each popup and arms the timer that reads and closes the open menu.
struct DropSpy {
    int drops = 0;
    void Popped(TObject*) {
        ++drops;
        SetTimer(nullptr, 0, 10, ReadMenuAndEnd);
    }
};

// Alt+Space must drop the skinned system menu below the icon, and a key other than space must not
// drop it. A press on the icon drops it too.
TEST_F(ProviderMouseActions, AltSpaceAndTheIconDropTheSkinnedSystemMenuBelowTheIcon) {
    Make();
    DropSpy drop;
    provider->SystemMenu->OnPopup = TNotifyEvent::Of<&DropSpy::Popped>(&drop);
    POINT origin{};
    provider->FrameOrigin(origin);
    // The expected keyboard drop point is the frame origin plus the side border, and below the top
    // border plus the icon's height.
    const int x = origin.x + SysBorderWidth(Wnd(), nullptr, true);
    const int y = origin.y + provider->BorderHeight(true) + provider->TitleIconHeight();
    droppedAt = POINT{-1, -1};
    // SC_KEYMENU with VK_SPACE in lParam is the Alt+Space form of the command.
    Command(SC_KEYMENU, VK_SPACE);
    EXPECT_EQ(drop.drops, 1);
    // An assert stops the test here, so the position checks never compare with the -1 start value.
    ASSERT_NE(droppedAt.x, -1) << "the menu window was not found";
    {
        EXPECT_EQ(droppedAt.x, x);
        EXPECT_EQ(droppedAt.y, y);
    }
    // Another key goes to the menu bar, not the system menu.
    Command(SC_KEYMENU, 'f');
    EXPECT_EQ(drop.drops, 1);
    // A press on the icon.
    droppedAt = POINT{-1, -1};
    // The drop point for an icon press uses the border sizes from the false form of the helpers,
    // adding the top border to y.
    Down(HTSYSMENU, Centre(provider->TitleIconRect()));
    EXPECT_EQ(drop.drops, 2);
    ASSERT_NE(droppedAt.x, -1) << "the menu window was not found";
    {
        EXPECT_EQ(droppedAt.x, origin.x + SysBorderWidth(Wnd(), nullptr, false));
        EXPECT_EQ(droppedAt.y, y + SysBorderHeight(Wnd(), nullptr, false));
    }
    // The handler is cleared so later menus arm no timers.
    provider->SystemMenu->OnPopup = TNotifyEvent();
}

// The form a thread timer frees, as a double click that closes it does.
FormPtr* formToFree = nullptr;
// Resetting the FormPtr frees the form and, with it, its provider.
void CALLBACK FreeTheForm(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    if (formToFree) formToFree->reset();
}

// A press on the caption icon waits for a double click serving messages; a
// double click that closes and frees the form in that wait leaves the
// provider untouched afterwards (the watch fills freed memory with a
// pattern that faults when read).
TEST_F(ProviderMouseActions, AFormFreedWhileTheIconPressWaitsIsLeftAlone) {
    // The timer frees the form while the icon press waits and serves messages. The watch then
    // checks that the provider's memory was not read after the free.
    Make();
    // The skinned-popups setting is saved, turned off for this test and given back at the end.
    const bool popups = manager->SkinnedPopups();
    manager->SetSkinnedPopups(false);
    // The press is built first, while the form and provider are alive, and copied into m because
    // the handler takes a non-const message.
    const TMessage press{WM_NCLBUTTONDOWN, HTSYSMENU, Screen(Centre(provider->TitleIconRect())), 0};
    formToFree = &form;
    SetTimer(nullptr, 0, 20, &FreeTheForm);
    {
        freedmem::FreedMemoryWatch watch;
        TMessage m = press;
        provider->HandleNCLButtonDown(m);
        // The form must be gone once the handler returns.
        EXPECT_FALSE(form);
        // The watch must have seen blocks freed, or the test proved nothing.
        EXPECT_GT(freedmem::FreedMemoryWatch::FreedBlocks(), 0u);
    }
    formToFree = nullptr;
    // The provider was freed with the form, so it is dropped from the fixture.
    provider = nullptr;
    manager->SetSkinnedPopups(popups);
}

// With FDrawNonClientArea off, no caption button is pressed. Both press and release go to the old
// procedure, and no close is sent.
TEST_F(ProviderMouseActions, WithoutDrawingTheFrameEverythingGoesToTheOldProcedure) {
    Make();
    provider->FDrawNonClientArea = false;
    Down(HTCLOSE, Centre(provider->ButtonClose.Rect));
    EXPECT_FALSE(CaptionButtonPressed);
    Up(HTCLOSE, Centre(provider->ButtonClose.Rect));
    EXPECT_TRUE(spy.Saw(WM_NCLBUTTONDOWN));
    EXPECT_TRUE(spy.Saw(WM_NCLBUTTONUP));
    EXPECT_FALSE(spy.SawCommand(SC_CLOSE));
    provider->FDrawNonClientArea = true;
}

// A release ends a running border drag there (the form takes the frame's
// place) instead of reaching the old procedure.
TEST_F(ProviderMouseActions, AReleaseEndsTheBorderDrag) {
    // Sets up a moving drag by hand, with its target 25 right and 15 down of the window's current
    // place.
    Make();
    provider->SetResizeMode(rmBorder);
    RECT before{};
    GetWindowRect(Wnd(), &before);
    BorderDrag() = TBorderDragState{};
    BorderDrag().Active = true;
    BorderDrag().Kind = bdkMoving;
    BorderDrag().Left = before.left + 25;
    BorderDrag().Top = before.top + 15;
    TMessage up{WM_LBUTTONUP, 0, MAKELPARAM(5, 5), 0};
    // The release ends the drag and moves the window to the drag's Left and Top. It is not passed
    // on.
    provider->HandleButtonUp(up);
    EXPECT_FALSE(BorderDrag().Active);
    EXPECT_FALSE(spy.Saw(WM_LBUTTONUP));
    RECT after{};
    GetWindowRect(Wnd(), &after);
    EXPECT_EQ(after.left, before.left + 25);
    EXPECT_EQ(after.top, before.top + 15);
    // Without a drag the release is the old procedure's.
    provider->HandleButtonUp(up);
    EXPECT_TRUE(spy.Saw(WM_LBUTTONUP));
    BorderDrag() = TBorderDragState{};
}

// An MDI child's SC_KEYMENU only ends the main form's update; the main
// form's own minimize, maximize and restore repaint its frame anew.
TEST_F(ProviderMouseActions, MDIChildAndMainFormCommands) {
    // Builds an MDI main form and a child inside its client window, each with its own provider and
    // spy.
    FormPtr main(TCustomForm::New<TForm>(nullptr));
    main->SetFormStyle(fsMDIForm);
    main->SetBounds(20, 20, 500, 400);
    main->HandleNeeded();
    FormPtr child(TCustomForm::New<TForm>(nullptr));
    child->SetFormStyle(fsMDIChild);
    child->SetBounds(10, 10, 200, 120);
    child->HandleNeeded();
    // An MDI child's parent is the main form's client window, not the main form itself.
    ASSERT_EQ(GetParent(child->Handle()), main->ClientHandle());
    auto* mainProvider = new TsSkinProvider(main.get());
    auto* childProvider = new TsSkinProvider(child.get());
    // The global MDISkinProvider is pointed at the main form's provider and given back at the end.
    TsSkinProvider* const savedMDI = MDISkinProvider;
    MDISkinProvider = mainProvider;
    OldProcSpy mainSpy, childSpy;
    mainProvider->OldWndProc = TWndMethod::Of<&OldProcSpy::Proc>(&mainSpy);
    childProvider->OldWndProc = TWndMethod::Of<&OldProcSpy::Proc>(&childSpy);

    // BeginUpdate sets the locked state bit, which the child's command must clear.
    mainProvider->FCommonData->BeginUpdate();
    ASSERT_NE(mainProvider->FCommonData->CtrlSkinState & kStateLocked, 0);
    // 'f' in lParam makes this a menu-bar key rather than Alt+Space.
    TMessage keyMenu{WM_SYSCOMMAND, SC_KEYMENU, 'f', 0};
    childProvider->HandleSysCommand(keyMenu);
    EXPECT_FALSE(childSpy.Saw(WM_SYSCOMMAND));
    EXPECT_FALSE(mainProvider->FCommonData->FUpdating);
    EXPECT_EQ(mainProvider->FCommonData->CtrlSkinState & kStateLocked, 0);

    // A maximized child wraps its own commands: the main form's update
    // count ends where it was, never below 0.
    ChangeStyle(child->Handle(), WS_MAXIMIZE, 0);
    for (WPARAM command : {WPARAM(SC_KEYMENU), WPARAM(SC_NEXTWINDOW), WPARAM(SC_KEYMENU)}) {
        TMessage m{WM_SYSCOMMAND, command, 0, 0};
        childProvider->HandleSysCommand(m);
        EXPECT_EQ(mainProvider->FCommonData->FUpdateCount, 0) << command;
    }
    // SC_NEXTWINDOW is passed on to the child's old procedure.
    EXPECT_TRUE(childSpy.SawCommand(SC_NEXTWINDOW));
    ChangeStyle(child->Handle(), 0, WS_MAXIMIZE);

    // (SC_RESTORE of a form that is not the application's main form is
    // only passed on with the system's animation off.)
    for (WPARAM command : {WPARAM(SC_MINIMIZE), WPARAM(SC_MAXIMIZE)}) {
        // BGChanged and FLinesCount are preset so each command can be seen to set BGChanged and
        // reset FLinesCount to -1.
        mainProvider->FCommonData->BGChanged = false;
        mainProvider->FLinesCount = 2;
        TMessage m{WM_SYSCOMMAND, command, 0, 0};
        mainProvider->HandleSysCommand(m);
        EXPECT_TRUE(mainSpy.SawCommand(command));
        EXPECT_TRUE(mainProvider->FCommonData->BGChanged) << command;
        EXPECT_EQ(mainProvider->FLinesCount, -1) << command;
    }
    MDISkinProvider = savedMDI;
    // The child is freed before its MDI main form.
    child.reset();
    main.reset();
}

// ---- The border window --------------------------------------------------------------

constexpr POINT kBorderAt{100, 100};
// The border window's screen place and size. Its hit tests use points relative to that corner.
constexpr int kBorderWidth = 300, kBorderHeight = 200;
// The shadow margins are left, top, right and bottom, in RECT field order.
constexpr RECT kShadow{6, 5, 7, 8};

class BorderMouse : public testing::Test {
protected:
    // One generated skin serves the whole suite: a GRIPIMAGE mask with one 12 by 10 state under
    // GLOBALINFO, written to the folder Test and loaded by the shared manager.
    static void SetUpTestSuite() {
        shared = std::make_unique<Shared>();
        skingen::MaskRequest grip;
        grip.imageCount = 1;
        grip.stateWidth = 12;
        grip.stateHeight = 10;
        shared->skin.AddImage("GLOBALINFO", "GRIPIMAGE", grip);
        ASSERT_TRUE(shared->skin.WriteFolder(shared->dir / L"Test"));
        shared->manager->SetSkinDirectory(shared->dir.path());
        shared->manager->SetSkinName(L"Test");
    }
    // Freeing the shared state destroys the manager before the scratch folder, because members are
    // destroyed in reverse order.
    static void TearDownTestSuite() { shared.reset(); }
    void SetUp() override {
        manager = shared->manager.get();
        ASSERT_TRUE(manager->SkinData->Active);
        // The global animation flag is cleared so that no earlier animation changes the border
        // window's behaviour.
        AnimationInProgress = false;
        savedShadow = manager->FormShadowSize;
        // The shadow size is forced to kShadow and given back in TearDown.
        manager->FormShadowSize = kShadow;
        form.reset(TCustomForm::New<TForm>(nullptr));
        form->SetBounds(40, 30, 220, 160);
        form->HandleNeeded();
        provider = new TsSkinProvider(form.get());  // the form owns it
        // The system menu is created and marked present by hand.
        provider->CreateSystemMenu();
        provider->HaveSysMenu = true;
        // The border window shares the provider's skin data, is placed at kBorderAt and gets a
        // cache bitmap of its own size.
        provider->BorderForm = std::make_unique<TacBorderForm>(provider);
        border = provider->BorderForm.get();
        border->SkinData = provider->FCommonData;
        border->AForm->SetBounds(kBorderAt.x, kBorderAt.y, kBorderWidth, kBorderHeight);
        provider->FCommonData->FCacheBmp = std::make_unique<TBitmap>(kBorderWidth, kBorderHeight, pf32bit);
    }
    void TearDown() override {
        // The border window goes before the form whose provider it points at.
        provider->BorderForm.reset();
        form.reset();
        manager->FormShadowSize = savedShadow;
        CaptionButtonPressed = false;
    }
    // The point is given relative to the border window's top-left corner.
    int HitAt(int x, int y) {
        TMessage m{WM_NCHITTEST, 0, MAKELPARAM(kBorderAt.x + x, kBorderAt.y + y), 0};
        return border->Ex_WMNCHitTest(m);
    }

    struct Shared {
        ScratchDir dir{L"bordermouseskins"};
        mgrtest::CaughtBoxes boxes;
        skingen::SkinGenerator skin;
        std::unique_ptr<TsSkinManager> manager = std::make_unique<TsSkinManager>();
    };
    // An inline static member, so the suite's shared state needs no out-of-class definition.
    static inline std::unique_ptr<Shared> shared;
    TsSkinManager* manager = nullptr;
    RECT savedShadow{};
    FormPtr form;
    TsSkinProvider* provider = nullptr;
    TacBorderForm* border = nullptr;
};

// The button under the point becomes hot; an edge, the caption or nothing
// leaves none hot.
TEST_F(BorderMouse, HitTestsMakeTheButtonUnderThePointHot) {
    // Close is placed in the border window's top-right, below the top shadow margin.
    provider->ButtonClose.Rect = RECT{kBorderWidth - 40, kShadow.top + 6, kBorderWidth - 20, kShadow.top + 20};
    EXPECT_EQ(HitAt(kBorderWidth - 30, kShadow.top + 10), HTCLOSE);
    EXPECT_EQ(provider->CurrentHT, HTCLOSE);
    EXPECT_EQ(provider->ButtonClose.State, 1);
    // The three points are in the caption, on the left edge and in the client area. None of them
    // lies on Close.
    for (POINT p : {POINT{150, kShadow.top + 8}, POINT{kShadow.left, 100}, POINT{150, 120}}) {
        // Before each point, Close is made hot again and the press flag set, so each hit must
        // clear both.
        SetHotButton(provider, HTCLOSE, false);
        CaptionButtonPressed = true;
        HitAt(p.x, p.y);
        EXPECT_EQ(provider->CurrentHT, 0) << p.x << "," << p.y;
        EXPECT_EQ(provider->ButtonClose.State, 0) << p.x << "," << p.y;
        EXPECT_FALSE(CaptionButtonPressed) << p.x << "," << p.y;
    }
}

// Right of and below the grip's corner: HTBOTTOMRIGHT, only while the grip is
// shown (gmRightBottom on a sizeable, normal form).
TEST_F(BorderMouse, TheSizeGripSizesTheForm) {
    // The grip image from the generated skin must load as a valid mask index.
    const int grip = manager->GetMaskIndex(L"GLOBALINFO", L"GRIPIMAGE");
    ASSERT_TRUE(manager->IsValidImgIndex(grip));
    POINT at{};
    // GripPosition gives the grip's corner in the border window's coordinates.
    GripPosition(provider, grip, at);
    ASSERT_GT(at.x, kShadow.left);
    // inside is 3 pixels right of and below the corner, and before is 3 pixels left of it.
    const POINT inside{at.x + 3, at.y + 3}, before{at.x - 3, at.y + 3};
    // Before gmRightBottom is set, the grip answers -1.
    EXPECT_EQ(HitAt(inside.x, inside.y), -1);
    provider->SetGripMode(gmRightBottom);
    EXPECT_EQ(HitAt(inside.x, inside.y), HTBOTTOMRIGHT);
    EXPECT_EQ(HitAt(before.x, before.y), -1);
    // A maximized form shows no grip, so the point no longer sizes.
    ChangeStyle(form->Handle(), WS_MAXIMIZE, 0);
    EXPECT_NE(HitAt(inside.x, inside.y), HTBOTTOMRIGHT);
    ChangeStyle(form->Handle(), 0, WS_MAXIMIZE);
    provider->SetGripMode(gmNone);
}

// While the form moves with blending, the border window snaps its shadow
// past the work area's edges within the snap buffer (9 pixels away snaps,
// 10 does not).
TEST_F(BorderMouse, SnapsWhileMovingWithBlending) {
    // left and top are where the window sits when its visible shadow edge meets the work area. For
    // example, with ExShadowOffs 2, left is work.left minus 4.
    const RECT work = FormWorkArea(form.get());
    const int offs = manager->SkinData->ExShadowOffs;
    const int left = work.left - (kShadow.left - offs), top = work.top - (kShadow.top - offs);
    provider->SetScreenSnap(true);
    provider->SetSnapBuffer(10);
    struct Case {
        uint32_t state;
        int dx;
        bool snaps;
    };
    // With a snap buffer of 10, a 9-pixel gap snaps and a 10-pixel gap does not. Without
    // kfsBlendMoving, nothing snaps.
    for (const Case& c : {Case{kfsBlendMoving, 9, true}, Case{kfsBlendMoving, 10, false}, Case{0, 9, false}}) {
        provider->FormState = c.state;
        WINDOWPOS pos{};
        pos.x = left + c.dx;
        pos.y = top + c.dx;
        // Only the position counts: size and Z order are flagged as unchanged.
        pos.flags = SWP_NOSIZE | SWP_NOZORDER;
        border->SnapWhileBlending(pos);
        // Both axes are offset by dx, so each axis must snap, or not, together.
        EXPECT_EQ(pos.x == left, c.snaps) << c.state << " " << c.dx;
        EXPECT_EQ(pos.y == top, c.snaps) << c.state << " " << c.dx;
    }
    provider->FormState = 0;
}

// A double click on the border window ends a running border drag.
TEST_F(BorderMouse, ADoubleClickEndsTheBorderDrag) {
    provider->SetResizeMode(rmBorder);
    BorderDrag() = TBorderDragState{};
    BorderDrag().Active = true;
    // Over the form's client area: no other action.
    TMessage m{WM_NCLBUTTONDBLCLK, 0, MAKELPARAM(kBorderAt.x + 150, kBorderAt.y + 120), 0};
    border->BorderProc(m);
    EXPECT_FALSE(BorderDrag().Active);
    BorderDrag() = TBorderDragState{};
    provider->SetResizeMode(rmStandard);
}

TEST_F(BorderMouse, ACaptionPressMovesWithBlendingOnlyWhenTheFormCanShowIt) {
    // The blend settings, the provider's allow flag and the composition query are all set per row
    // and given back afterwards.
    TacBlendOnMoving* blend = manager->AnimEffects()->BlendOnMoving();
    const bool wasActive = blend->Active();
    const BYTE wasValue = blend->BlendValue();
    auto* const savedQuery = DwmCompositionQuery;
    // The lambda must not capture to become a plain function pointer, so it reads a static flag.
    static bool composition = false;
    DwmCompositionQuery = [] { return composition; };
    struct Case {
        const char* what;
        bool active;
        BYTE value;
        bool composed, allow, zoomed, moves;
    };
    // Without composition, active blending moves even when opaque and not allowed. With
    // composition, it needs a value below 255 and the provider's allow flag. Maximized never
    // moves.
    const std::vector<Case> cases{
        {"off", false, 170, false, true, false, false},
        {"on, no composition", true, 255, false, false, false, true},
        {"composition, translucent", true, 170, true, true, false, true},
        {"composition, opaque", true, 255, true, true, false, false},
        {"composition, not allowed", true, 170, true, false, false, false},
        {"maximized", true, 170, false, true, true, false},
    };
    for (const Case& c : cases) {
        blend->SetActive(c.active);
        blend->SetBlendValue(c.value);
        composition = c.composed;
        provider->SetAllowBlendOnMoving(c.allow);
        if (c.zoomed) ChangeStyle(form->Handle(), WS_MAXIMIZE, 0);
        EXPECT_EQ(border->MovesWithBlending(), c.moves) << c.what;
        if (c.zoomed) ChangeStyle(form->Handle(), 0, WS_MAXIMIZE);
    }
    // The real composition query and the blend settings are given back.
    DwmCompositionQuery = savedQuery;
    blend->SetActive(wasActive);
    blend->SetBlendValue(wasValue);
    provider->SetAllowBlendOnMoving(true);
}

}  // namespace
