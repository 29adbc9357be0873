/*
 * Exercises TFcNumericEdit on a fresh form that NumericTest builds for each test. Each test drives
 * edits through property setters, window messages (WM_CHAR, WM_KEYDOWN, CM_ENTER, CM_EXIT) and
 * focus changes, then checks Text, Value and the helper results. Table-driven tests create and
 * free one edit per row, so text and selection never carry from one row to the next. The fixture's
 * FormatScope fixes number formatting for every test, and one test nests a second scope with other
 * separators.
 */
#include <gtest/gtest.h>

#include "ControlsTestSupport.h"
#include "controls/forms/FcEdit.h"
#include "controls/forms/FcPopups.h"

namespace {

// Range-error handler that counts its calls and clears autoCorrect, so the edit keeps the
// out-of-range text instead of replacing it.
struct Refuser {
    int calls = 0;
    void Refuse(TObject*, double, double, bool& autoCorrect) {
        ++calls;
        autoCorrect = false;
    }
};

class NumericTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test gets its own form, which owns the edits created on it and is freed in
        // TearDown.
        form = TCustomForm::New<TForm>(nullptr);
        form->SetBounds(30, 30, 320, 240);
    }
    void TearDown() override {
        form->Free();
        Pump(5);
    }
    TFcNumericEdit* NewEdit(int top = 10) {
        auto* e = new TFcNumericEdit(form);
        e->SetParent(form);
        e->SetTop(top);
        // The result is discarded; the call is there for its side effect, so the window exists
        // before the test sends messages or reads window-dependent state.
        e->Handle();
        return e;
    }
    // The program's octet field.
    TFcNumericEdit* NewOctet(int top = 10) {
        // SetText(L"") comes after the setters so the field starts blank rather than showing the
        // default 0.
        auto* e = NewEdit(top);
        e->SetAllowBlank(true);
        e->SetCheckRange(true);
        e->SetMaxLength(3);
        e->SetMin(0);
        e->SetMax(255);
        e->SetText(L"");
        return e;
    }
    FormatScope format;
    TForm* form = nullptr;
};

TEST_F(NumericTest, NewControlShowsZeroWithItsDefaults) {
    auto* e = NewEdit();
    EXPECT_EQ(e->Text(), L"0");
    EXPECT_EQ(e->Width(), 65);
    EXPECT_EQ(e->Height(), 21);
    EXPECT_TRUE(e->IntegersOnly());
    EXPECT_FALSE(e->AllowBlank());
    // The second section of the default format puts negatives in parentheses, which ParseText
    // reads back as a minus (see TextToValue).
    EXPECT_EQ(e->DisplayFormat(), L",0;(,0)");
    EXPECT_EQ(e->Alignment(), taRightJustify);
    EXPECT_FALSE(e->CalculatorVisible());
}

// One keystroke check: the text and selection before the key, the key code, the IntegersOnly
// setting and whether AcceptsChar should take it.
struct CharCase {
    const wchar_t* text;
    int selStart, selLength;
    wchar_t key;
    bool integersOnly;
    bool accepted;
};

TEST_F(NumericTest, KeyFilter) {
    // Worked rows: '-' before "12" is taken, but a digit typed before an existing '-' is refused
    // and one typed after it is taken. '+' is taken when the selection covers the sign. With
    // IntegersOnly, '.', 'E' and letters are refused. Without it, a second '.' is refused unless
    // it replaces the selected first one. Code 0x0660 is refused even with decimals allowed.
    const CharCase cases[] = {
        {L"12", 0, 0, L'-', true, true},   {L"-12", 0, 0, L'5', true, false},  {L"-12", 1, 0, L'5', true, true},
        {L"12", 2, 0, L'-', true, false},  {L"-12", 0, 3, L'+', true, true},   {L"-12", 0, 1, L'+', true, true},
        {L"12", 0, 0, L'.', true, false},  {L"12", 0, 0, L'E', true, false},   {L"12", 0, 0, L'a', true, false},
        {L"12", 2, 0, 8, true, true},      {L"-12", 0, 0, 8, true, false},     {L"12", 0, 0, 13, true, false},
        {L"12", 0, 0, 22, true, true},     {L"1.5", 3, 0, L'.', false, false}, {L"1.5", 1, 1, L'.', false, true},
        {L"1.5", 0, 0, L'E', false, true}, {L"1.5", 3, 0, L'-', false, true},  {L"1", 1, 0, 0x0660, false, false},
    };
    // The row's text and key code go into the failure message to identify the failing row.
    for (const auto& c : cases) {
        auto* e = NewEdit();
        e->SetIntegersOnly(c.integersOnly);
        e->SetText(c.text);
        e->SetSelStart(c.selStart);
        e->SetSelLength(c.selLength);
        EXPECT_EQ(e->AcceptsChar(c.key), c.accepted) << c.text << " key " << static_cast<int>(c.key);
        e->Free();
    }
    // A rejected key beeps through the control's key handling.
    BeepCounter beeps;
    auto* e = NewEdit();
    e->SetText(L"12");
    // Perform sends the key through the window procedure, so a refused character reaches the beep
    // path and BeepCounter::beeps goes to 1.
    e->Perform(WM_CHAR, L'x', 0);
    EXPECT_EQ(BeepCounter::beeps, 1);
    // With BeepOnInvalidKey off, the same refused key leaves the count at 1.
    e->SetBeepOnInvalidKey(false);
    e->Perform(WM_CHAR, L'x', 0);
    EXPECT_EQ(BeepCounter::beeps, 1);
}

struct ParseCase {
    const wchar_t* text;
    bool scientific;
    double value;
};

TEST_F(NumericTest, TextToValue) {
    // ParseText takes thousands separators, a leading plus and parentheses as a minus. It reads an
    // exponent only with scientific notation on, so "12-3" without it gives 0. Blank or letters
    // give 0.
    const ParseCase cases[] = {
        {L"(1,234)", true, -1234}, {L"1,234.5", true, 1234.5}, {L"+12", true, 12},
        {L"1E-3", true, 0.001},    {L"-1E+3", true, -1000},    {L"12-3", false, 0},
        {L"  ", true, 0},          {L"abc", true, 0},          {L"-7", false, -7},
    };
    for (const auto& c : cases) {
        auto* e = NewEdit();
        e->SetIntegersOnly(false);
        e->SetAllowScientificNotation(c.scientific);
        e->SetText(c.text);
        EXPECT_DOUBLE_EQ(e->ParseText(), c.value) << c.text;
        e->Free();
    }
}

TEST_F(NumericTest, OctetFieldRange) {
    struct Case {
        const wchar_t* typed;
        const wchar_t* shown;
    };
    // On exit, out-of-range text is clamped to the nearer bound (300 → 255, -5 → 0). Blank stays
    // blank because AllowBlank is on, and 17 is left alone.
    const Case cases[] = {{L"300", L"255"}, {L"-5", L"0"}, {L"", L""}, {L"17", L"17"}};
    for (const auto& c : cases) {
        auto* e = NewOctet();
        // CM_ENTER before the edit and CM_EXIT after it mirror a focus round trip, which is when
        // the range check runs.
        e->Perform(CM_ENTER);
        e->SetText(c.typed);
        e->Perform(CM_EXIT);
        EXPECT_EQ(e->Text(), c.shown) << c.typed;
        e->Free();
    }
    // Min = Max = 0 without CheckRange: no range at all.
    auto* free = NewEdit();
    // A plain edit has Min = Max = 0 and CheckRange off, so 999 survives the exit unchanged.
    free->SetText(L"999");
    free->Perform(CM_EXIT);
    EXPECT_EQ(free->Text(), L"999");
}

TEST_F(NumericTest, RefusedCorrectionKeepsTheFocusAndTheText) {
    auto* e = NewOctet();
    auto* other = NewEdit(60);
    Refuser refuser;
    e->OnRangeError = TFcRangeErrorEvent::Of<&Refuser::Refuse>(&refuser);
    // The form is shown and messages pumped so SetFocus and GetFocus work with real window focus.
    form->Show();
    Pump(20);
    e->SetFocus();
    Pump(10);
    e->SetText(L"300");
    // Moving focus away triggers the exit check. The handler refuses the correction, so the edit
    // keeps "300" and holds the focus.
    other->SetFocus();
    Pump(20);
    EXPECT_EQ(refuser.calls, 1);
    EXPECT_EQ(e->Text(), L"300");
    EXPECT_EQ(GetFocus(), e->Handle());
}

TEST_F(NumericTest, MinMaxIntValueAndKeypadDecimal) {
    auto* e = NewEdit();
    // Min above Max raises Max (Max 10, then Min 20 → Max 20), and Max below Min lowers Min (Max 5
    // → Min 5).
    e->SetMax(10);
    e->SetMin(20);
    EXPECT_EQ(e->Max(), 20);
    e->SetMax(5);
    EXPECT_EQ(e->Min(), 5);
    e->SetIntegersOnly(false);
    e->SetDisplayFormat(L"0.0");
    // IntValue rounds half to even: 2.5 gives 2 and 3.5 gives 4.
    e->SetValue(2.5);
    EXPECT_EQ(e->IntValue(), 2);
    e->SetValue(3.5);
    EXPECT_EQ(e->IntValue(), 4);
    // A value outside int range makes IntValue throw ERangeError rather than wrap.
    e->SetText(L"1E30");
    EXPECT_THROW(e->IntValue(), ERangeError);

    // With this scope, the keypad decimal key, seen as WM_KEYDOWN and then its WM_CHAR '.', is
    // typed as the current separator, giving "1,".
    const FormatScope comma(L',', L'.');
    auto* d = NewEdit(60);
    d->SetIntegersOnly(false);
    d->SetText(L"1");
    d->SetSelStart(1);
    d->Perform(WM_KEYDOWN, VK_DECIMAL, 0);
    d->Perform(WM_CHAR, L'.', 0);
    EXPECT_EQ(d->Text(), L"1,");
}

TEST_F(NumericTest, OverlongPastedTextCountsAsMin) {
    auto* e = NewEdit();
    e->SetMin(3);
    e->SetMax(9);
    // Three hundred digits count as Min, so Value reads 3 and the exit rewrites the text to "3".
    const std::wstring longText(300, L'7');
    e->SetText(longText);
    EXPECT_EQ(e->Value(), 3);
    e->Perform(CM_ENTER);  // no exception leaves the handler
    e->Perform(CM_EXIT);
    EXPECT_EQ(e->Text(), L"3");
    e->SetText(longText);
    e->SetValue(3);  // compared as different, so written
    EXPECT_EQ(e->Text(), L"3");
}

TEST_F(NumericTest, CalculatorDropDownHandsBackItsResult) {
    auto* e = NewEdit();
    e->SetCalculatorVisible(true);
    form->Show();
    Pump(20);
    e->SetFocus();
    Pump(10);
    // Typed into the drop-down while it runs: 2 + 3 and Enter.
    for (WPARAM key : {WPARAM('2'), WPARAM(VK_ADD), WPARAM('3'), WPARAM(VK_RETURN)})
        PostMessageW(e->Handle(), WM_KEYDOWN, key, 0);
    // F4 opens the drop-down and runs it until the queued Enter closes it, so the posted keys are
    // handled inside this call. The result 5 goes into the edit and the button is up again.
    e->Perform(WM_KEYDOWN, VK_F4, 0);
    EXPECT_EQ(e->Text(), L"5");
    EXPECT_EQ(e->ButtonState(), bsUp);
    // Escape dismisses it and the value stays.
    PostMessageW(e->Handle(), WM_KEYDOWN, '9', 0);
    PostMessageW(e->Handle(), WM_KEYDOWN, VK_ESCAPE, 0);
    e->Perform(WM_KEYDOWN, VK_F4, 0);
    EXPECT_EQ(e->Text(), L"5");
}

}  // namespace
