/*
 * Tests TFcPopupPanel and TFcCalculator. PopupTest replaces the screen platform's work-area
 * lookups with a rectangle each test can set, then shows a form holding an anchor edit, a popup
 * panel with an inner edit, and a button. Popup runs its own loop until the popup closes, so each
 * test arranges the close beforehand: a timer, or a posted key, click or deactivation message. The
 * timer callback reaches the fixture through a static pointer, records where and as what class the
 * popup appeared, tries a nested Popup and then closes. CalculatorTest drives a calculator through
 * KeyDown and mouse messages and checks its display, results and cell layout.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ControlsTestSupport.h"
#include "controls/forms/FcBmpBtn.h"
#include "controls/forms/FcPopups.h"
#include "toolkit/core/Application.h"
#include "toolkit/core/Timer.h"
#include "toolkit/graphics/GdiScopes.h"
#include "toolkit/graphics/Screen.h"
#include "toolkit/windows/StdCtrls.h"

namespace {

// The work area the popups are fitted into.
RECT workArea{0, 0, 800, 600};
// Every monitor lookup answers with workArea, so placement can be tested against whatever
// rectangle a case sets.
bool FakeWorkArea(POINT, RECT* area) {
    *area = workArea;
    return true;
}
// Lets a test make Popup throw partway through and then check that the panel recovers.
bool ThrowingWorkArea(POINT, RECT*) { throw EInvalidOperation(L"no monitor"); }

class PopupTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform.WorkAreaNear = &FakeWorkArea;
        platform.PrimaryWorkArea = [](RECT* r) {
            *r = workArea;
            return true;
        };
        platform.SystemMetric = &GetSystemMetrics;
        // Screen uses this platform until TearDown resets it to null after freeing the form.
        Screen->SetPlatform(&platform);
        form = TCustomForm::New<TForm>(nullptr);
        form->SetBounds(0, 0, 400, 300);
        anchor = new TEdit(form);
        anchor->SetParent(form);
        anchor->SetBounds(200, 150, 120, 22);
        panel = new TFcPopupPanel(form);
        panel->SetParent(form);
        panel->SetBounds(0, 0, 150, 150);
        inner = new TEdit(panel);
        inner->SetParent(panel);
        inner->SetBounds(10, 10, 80, 22);
        clicked = new TFcBmpButton(form);
        clicked->SetParent(form);
        clicked->SetBounds(20, 20, 80, 25);
        form->Show();
        Pump(30);
        // Lets the static timer callback reach this fixture; TearDown clears it before freeing the
        // form.
        self = this;
    }
    void TearDown() override {
        self = nullptr;
        form->Free();
        Screen->SetPlatform(nullptr);
        Pump(5);
    }
    // Run from a timer while the popup's loop runs.
    static void Accept(TObject* timer) {
        // Disabled first so the callback runs only once, however long the popup loop keeps going.
        static_cast<TTimer*>(timer)->SetEnabled(false);
        // A null popup window means nothing is open; then only Close is called.
        TFcPopup* popup = self->panel->PopupWindow();
        if (popup) {
            GetWindowRect(popup->Handle(), &self->shownAt);
            wchar_t name[64] = {};
            GetClassNameW(popup->Handle(), name, 64);
            self->className = name;
            self->innerParent = self->inner->Parent();
            // The result of a Popup started while one runs is stored in nested; the test expects
            // false.
            self->nested = self->panel->Popup(self->anchor);
        }
        // Close(nullptr) ends the running popup, and the outer Popup then returns true.
        self->panel->Close(nullptr);
    }
    TTimer* AcceptAfter(int ms) {
        // The timer is owned by the form, so it is freed with it.
        auto* t = new TTimer(form);
        t->SetInterval(static_cast<UINT>(ms));
        t->SetOnTimer(TNotifyEvent::Fn<&PopupTest::Accept>());
        return t;
    }
    struct ButtonProbe {
        int downs = 0;
        void Down(TObject*, TMouseButton, TShiftState, int, int) { ++downs; }
    };
    static inline PopupTest* self = nullptr;
    TScreenPlatform platform;
    TForm* form = nullptr;
    TEdit* anchor = nullptr;
    TFcPopupPanel* panel = nullptr;
    TEdit* inner = nullptr;
    TFcBmpButton* clicked = nullptr;
    RECT shownAt{};
    TWinControl* innerParent = nullptr;
    // Starts true, so reading false proves the nested call ran and was refused.
    bool nested = true;
    std::wstring className;
};

TEST_F(PopupTest, CloseAcceptsAndTheControlsComeBack) {
    // The timer is set up before Popup because Popup does not return until something closes it.
    AcceptAfter(20);
    EXPECT_TRUE(panel->Popup(anchor));
    EXPECT_FALSE(nested);               // Popup while one runs answers False at once
    EXPECT_EQ(className, L"TFcPopup");  // the skin hook skips this class by name
    // While the popup was open the inner edit sat in the popup window; once Popup returns it is
    // back in the panel.
    EXPECT_NE(innerParent, panel);
    EXPECT_EQ(inner->Parent(), panel);
    EXPECT_FALSE(panel->Active());
    RECT a;
    GetWindowRect(anchor->Handle(), &a);
    EXPECT_EQ(shownAt.top, a.bottom);  // under the control, right-aligned
    EXPECT_EQ(shownAt.right, a.right);
    EXPECT_EQ(shownAt.right - shownAt.left, 150);
    Pump(20);  // the close message frees the window
    for (int i = 0; i < panel->ComponentCount(); ++i) EXPECT_EQ(dynamic_cast<TFcPopup*>(panel->Components(i)), nullptr);
}

TEST_F(PopupTest, EscapeCancels) {
    // Posted before Popup so its loop picks up the Escape, cancels and returns false with the
    // inner edit back in place.
    PostMessageW(form->Handle(), WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_FALSE(panel->Popup(anchor));
    EXPECT_EQ(inner->Parent(), panel);
}

TEST_F(PopupTest, ClickElsewhereClosesAndIsEaten) {
    ButtonProbe probe;
    clicked->OnMouseDown = TMouseEvent::Of<&ButtonProbe::Down>(&probe);
    // The click on another control closes the popup and is not passed on, so the button's
    // OnMouseDown never runs.
    PostMessageW(clicked->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    EXPECT_FALSE(panel->Popup(anchor));
    Pump(20);
    EXPECT_EQ(probe.downs, 0);
}

TEST_F(PopupTest, DeactivationCloses) {
    // Application deactivation also closes the popup with a false result.
    PostMessageW(Application->Handle(), CM_DEACTIVATE, 0, 0);
    EXPECT_FALSE(panel->Popup(anchor));
}

struct PlaceCase {
    const char* what;
    RECT area;
    int x, y;  // PopupX, PopupY (-1, -1: under the control)
    bool above, shifted;
};

TEST_F(PopupTest, PlacementInTheWorkArea) {
    RECT a;
    GetWindowRect(anchor->Handle(), &a);
    // With room below, the top equals the anchor's bottom. A work area ending 100 pixels under the
    // anchor cannot fit the 150-pixel panel, so it opens above at anchor top - 150. With an
    // explicit position (5, 7) the top is anchor top + 7. An area ending 10 pixels short of the
    // anchor's right side shifts the popup left until its right edge meets the area's edge.
    const PlaceCase cases[] = {
        {"room below", {0, 0, 800, 600}, -1, -1, false, false},
        {"bottom edge: opens above", {0, 0, 800, a.bottom + 100}, -1, -1, true, false},
        {"right edge: shifted left", {0, 0, a.right - 10, 600}, 5, 7, false, true},
    };
    for (const auto& c : cases) {
        workArea = c.area;
        AcceptAfter(20);
        panel->Popup(anchor, c.x, c.y);
        const int expectedTop = c.above ? a.top - 150 : c.x == -1 ? a.bottom : a.top + c.y;
        EXPECT_EQ(shownAt.top, expectedTop) << c.what;
        if (c.shifted) {
            EXPECT_EQ(shownAt.right, c.area.right) << c.what;
        }
        Pump(10);
    }
    // Restores the shared work area for later tests.
    workArea = {0, 0, 800, 600};
}

TEST_F(PopupTest, ControlsComeBackAfterAnException) {
    // The lookup throws inside Popup and the exception reaches the caller. The inner edit is still
    // back in the panel and the panel is no longer active.
    platform.WorkAreaNear = &ThrowingWorkArea;
    EXPECT_THROW(panel->Popup(anchor), EInvalidOperation);
    EXPECT_EQ(inner->Parent(), panel);
    EXPECT_FALSE(panel->Active());
    platform.WorkAreaNear = &FakeWorkArea;
}

// ---- calculator ----------------------------------------------------------------------

class CalculatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        form = TCustomForm::New<TForm>(nullptr);
        form->SetBounds(0, 0, 300, 300);
        calc = new TFcCalculator(form);
        calc->SetParent(form);
    }
    void TearDown() override {
        form->Free();
        Pump(5);
    }
    void Keys(std::initializer_list<WORD> keys, TShiftState shift = {}) {
        for (WORD k : keys) {
            WORD key = k;
            // KeyDown takes the key by reference, so each key is copied into a local first.
            calc->KeyDown(key, shift);
        }
    }
    TForm* form = nullptr;
    TFcCalculator* calc = nullptr;
    FormatScope format;
};

TEST_F(CalculatorTest, Sequences) {
    Keys({'2', VK_ADD, '3'});
    calc->Evaluate();
    // Whole numbers show with a trailing point: 2 + 3 evaluated shows "5.".
    EXPECT_EQ(calc->DisplayText(), L"5.");
    // An operator after a result continues from it: 5 * 4 then Enter shows "20.".
    Keys({VK_MULTIPLY, '4', VK_RETURN});
    EXPECT_EQ(calc->DisplayText(), L"20.");
    EXPECT_EQ(calc->IntResult(), 20);
    Keys({'C'});
    // Division by zero shows "E", and digits are ignored until C clears it to "0.".
    Keys({'7', VK_DIVIDE, '0', VK_RETURN});
    EXPECT_EQ(calc->DisplayText(), L"E");
    Keys({'5'});
    EXPECT_EQ(calc->DisplayText(), L"E");
    Keys({'C'});
    EXPECT_EQ(calc->DisplayText(), L"0.");
    // Nines are entered until the error flag sets; the cap of 400 ends the loop even if it never
    // does.
    for (int i = 0; i < 400 && !calc->ErrorOccurred(); ++i) calc->EnterDigit(9);
    EXPECT_EQ(calc->DisplayText(), L"E");
    calc->Clear();
    // The decimal key leaves "1." unchanged; the fraction shows once digits follow it.
    const wchar_t* shown[] = {L"1.", L"1.", L"1.0", L"1.05"};
    int i = 0;
    for (WORD k : {WORD('1'), WORD(VK_DECIMAL), WORD('0'), WORD('5')}) {
        Keys({k});
        EXPECT_EQ(calc->DisplayText(), shown[i++]);
    }
    // A result outside int range makes IntResult throw.
    calc->SetResult(3e10);
    EXPECT_THROW(calc->IntResult(), ERangeError);
}

TEST_F(CalculatorTest, KeyboardMap) {
    Keys({'6'});
    Keys({'8'}, TShiftState{ssShift});  // Shift+8 multiplies
    Keys({'7', VK_RETURN});
    EXPECT_EQ(calc->DisplayText(), L"42.");
    Keys({'C', '1'});
    Keys({VK_OEM_PLUS}, TShiftState{ssShift});  // Shift+= adds
    // Unshifted '=' evaluates: 1 + 2 shows "3.".
    Keys({'2', VK_OEM_PLUS});
    EXPECT_EQ(calc->DisplayText(), L"3.");
    Keys({'C'});  // the C key (VK 'C'; 'c' itself is the keypad 3)
    EXPECT_EQ(calc->DisplayText(), L"0.");
}

TEST_F(CalculatorTest, SizeAndLayout) {
    // CharSize height matches the height of "0" in the calculator's font, measured on a screen DC.
    const SIZE zero = calc->CharSize();
    {
        const WindowDc screen;
        const SelectionScope sel(screen.get(), calc->Font()->Handle());
        SIZE s{};
        GetTextExtentPoint32W(screen.get(), L"0", 1, &s);
        EXPECT_EQ(zero.cy, s.cy);
    }
    // With AutoSize the calculator is square: 5 character heights plus 84 pixels each way.
    EXPECT_EQ(calc->Width(), 5 * zero.cy + 84);
    EXPECT_EQ(calc->Height(), 5 * zero.cy + 84);
    calc->SetAutoSize(false);
    calc->SetBounds(0, 0, 149, 149);
    struct Cell {
        TFcCalculatorArea area;
        RECT r;
    };
    // At 149x149, cells are 24 pixels with 4-pixel gaps inside a 6-pixel margin. Clear and Equal
    // span two rows (34-86, 90-142) and 0 spans two columns (6-58). The Set cell is empty when the
    // calculator is not a popup.
    const Cell cells[] = {
        {ccValue, {6, 6, 142, 30}},      {ccBtn7, {6, 34, 30, 58}},      {ccDivide, {90, 34, 114, 58}},
        {ccClear, {118, 34, 142, 86}},   {ccEqual, {118, 90, 142, 142}}, {ccBtn0, {6, 118, 58, 142}},
        {ccDecimal, {62, 118, 86, 142}}, {ccAdd, {90, 118, 114, 142}},   {ccSet, {0, 0, 0, 0}},
    };
    for (const auto& c : cells) {
        const RECT r = calc->AreaRect(c.area);
        EXPECT_EQ(r.left, c.r.left) << c.area;
        EXPECT_EQ(r.top, c.r.top) << c.area;
        EXPECT_EQ(r.right, c.r.right) << c.area;
        EXPECT_EQ(r.bottom, c.r.bottom) << c.area;
    }
    // As a popup, the Set cell appears at x 118 and the value field narrows to end at 114.
    calc->SetIsPopup(true);
    EXPECT_EQ(calc->AreaRect(ccValue).right, 114);
    EXPECT_EQ(calc->AreaRect(ccSet).left, 118);
    EXPECT_EQ(calc->HitTest(10, 40), ccBtn7);
    // Even (2,2), in the margin outside the value rectangle, counts as the value area.
    EXPECT_EQ(calc->HitTest(2, 2), ccValue);
}

struct SetCounter {
    int sets = 0;
    void Set(TObject*) { ++sets; }
};

TEST_F(CalculatorTest, EnterAsDropDownAndMouse) {
    SetCounter counter;
    calc->OnSetBtnClick = TNotifyEvent::Of<&SetCounter::Set>(&counter);
    Keys({'2', VK_ADD, '3', VK_RETURN});
    EXPECT_EQ(counter.sets, 0);  // not a drop-down: Enter evaluates
    EXPECT_EQ(calc->Result(), 5);
    calc->Clear();
    calc->SetIsPopup(true);
    Keys({'2', VK_ADD, '3', VK_RETURN});
    // As a popup, Enter both evaluates and fires OnSetBtnClick once.
    EXPECT_EQ(counter.sets, 1);
    EXPECT_EQ(calc->Result(), 5);
    calc->SetIsPopup(false);
    calc->Clear();

    calc->SetAutoSize(false);
    calc->SetBounds(0, 0, 149, 149);
    form->Show();
    Pump(20);
    // Sends WM_NCHITTEST at the point in screen coordinates before the mouse message, as the
    // system would during real pointer movement.
    auto hit = [&](POINT p) {
        POINT s = p;
        ClientToScreen(calc->Handle(), &s);
        SendMessageW(calc->Handle(), WM_NCHITTEST, 0, MAKELPARAM(s.x, s.y));
    };
    const POINT seven{15, 45}, eight{45, 45};
    // Press on 7, move off to 8, release: nothing.
    hit(seven);
    SendMessageW(calc->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(seven.x, seven.y));
    hit(eight);
    SendMessageW(calc->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(eight.x, eight.y));
    EXPECT_EQ(calc->DisplayText(), L"0.");
    // A real click on 7.
    hit(seven);
    SendMessageW(calc->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(seven.x, seven.y));
    SendMessageW(calc->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(seven.x, seven.y));
    EXPECT_EQ(calc->DisplayText(), L"7.");
}

}  // namespace
