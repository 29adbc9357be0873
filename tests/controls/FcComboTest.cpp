/*
 * Exercises TFcComboBox on a real form: painting through PaintTo into a Dib, selection events, the
 * mouse wheel, drop-down sizing, item data on deletion, incremental search, the edit style without
 * editing, and item values. Boxes are built through NewCombo, which parents them on the fixture's
 * form and routes OnClick and OnChange into the shared Events counters. Tests clear those counters
 * with events = {} right before the step they measure. ProductCombo sets a box up the way the
 * program's language selector is set up, with bitmap faces. TearDown frees the form, which owns
 * every box, and then pumps messages.
 */
#include <gtest/gtest.h>

#include <set>

#include "ControlsTestSupport.h"
#include "controls/forms/FcCmboBx.h"

namespace {

// Pure colours used only by the button and bevel pictures, so each sampled pixel can be traced to
// one of the two bitmaps.
constexpr TColor kButton = 0xFF0000, kBevel = 0x0000FF;

// Counters for the box's notifications; deleted keeps the item data passed to the last
// OnDeleteItem.
struct Events {
    int clicks = 0, changes = 0, keys = 0;
    void* deleted = nullptr;
    void Clicked(TObject*) { ++clicks; }
    void Changed(TObject*) { ++changes; }
    void Deleted(TObject*, void* item) { deleted = item; }
};

class ComboTest : public ::testing::Test {
protected:
    void SetUp() override {
        form = TCustomForm::New<TForm>(nullptr);
        form->SetBounds(40, 40, 320, 240);
    }
    void TearDown() override {
        form->Free();
        // Messages left for the destroyed windows are handled before the next test creates new
        // ones.
        Pump(5);
    }
    // The form owns each box, so TearDown frees it; top lets several boxes sit on one form without
    // overlapping.
    TFcComboBox* NewCombo(TComboBoxStyle style, std::initializer_list<const wchar_t*> items, int top = 10) {
        auto* c = new TFcComboBox(form);
        c->SetParent(form);
        c->SetBounds(10, top, 150, 22);
        c->SetStyle(style);
        for (auto* s : items) c->Items()->Add(s);
        c->OnClick = TNotifyEvent::Of<&Events::Clicked>(&events);
        c->OnChange = TNotifyEvent::Of<&Events::Changed>(&events);
        return c;
    }
    // The program's language box.
    TFcComboBox* ProductCombo() {
        auto* c = NewCombo(csOwnerDrawFixed, {L"English", L"Russian"});
        c->SetAllowEdit(false);
        c->SetFrameVisible(true);
        c->SetCtl3D(false);
        c->SetParentCtl3D(false);
        c->SetDoubleBuffered(true);
        c->SetColor(clWhite);
        c->Font()->SetName(L"Tahoma");
        c->Font()->SetHeight(-11);
        c->SetItemIndex(0);
        // One solid 17 by 21 picture serves the up, hot and down states, so the button looks the
        // same whatever the mouse does during the test.
        auto button = PatternBitmap(17, 21, [](int, int) { return kButton; });
        c->Bitmaps()->SetUp(button.get());
        c->Bitmaps()->SetHot(button.get());
        c->Bitmaps()->SetDown(button.get());
        // A red frame around a white middle, which must stay transparent.
        auto bevel = PatternBitmap(
            30, 22, [](int x, int y) { return x == 0 || y == 0 || x == 29 || y == 21 ? kBevel : 0xFFFFFF; });
        c->Bitmaps()->SetBevelUp(bevel.get());
        // With smart drawing off, the checks below expect the bevel stretched over the whole
        // control, frame included.
        c->SetBtnSmartDraw(false);
        return c;
    }
    Events events;
    TForm* form = nullptr;
};

TEST_F(ComboTest, ProductFaceFromBitmaps) {
    const ThemeScope themes(false);
    auto* c = ProductCombo();
    // Creates the window so the box has settled its own height before it is read.
    c->Handle();
    const int h = c->Height();  // the box sets its own height from the item height
    // 0x123456 is used by neither bitmap nor the text, so a count of zero at the end shows the
    // paint covered every pixel.
    Dib dib(150, h, 0x123456);
    c->PaintTo(dib.dc, 0, 0);
    EXPECT_EQ(dib.At(60, h - 1), kBevel);
    // The button is 17 pixels wide at the right edge: x 141 is inside it, 133 is its first column
    // and 132 lies just outside.
    EXPECT_EQ(dib.At(149 - 8, 10), kButton);  // the button picture at its own size, top right
    EXPECT_EQ(dib.At(150 - 17, 1), kButton);
    EXPECT_NE(dib.At(150 - 18, 10), kButton);
    EXPECT_EQ(dib.At(0, 10), kBevel);  // the bevel's frame, stretched over the control
    EXPECT_EQ(dib.At(60, 0), kBevel);
    EXPECT_EQ(dib.At(1, 1), 0xFFFFFF);  // white ground through the bevel's white
    EXPECT_EQ(dib.Count(0x123456), 0);
    EXPECT_GT(dib.Count(0x000000), 0);  // the item text in the field
}

TEST_F(ComboTest, ProductSettingsPageFillsAndReadsTheBox) {
    auto* c = ProductCombo();
    c->Handle();
    c->Items()->Clear();
    c->Items()->Add(L"English");
    c->Items()->Add(L"Russian");
    c->SetItemIndex(0);
    // Clears what filling the list raised, so only the user's pick is counted.
    events = {};
    // The user picks the second item in the list.
    SendMessageW(c->Handle(), CB_SETCURSEL, 1, 0);
    c->Perform(CN_COMMAND, MAKEWPARAM(0, CBN_SELCHANGE), reinterpret_cast<LPARAM>(c->Handle()));
    EXPECT_EQ(c->ItemIndex(), 1);
    // One selection change raises OnChange and OnClick once each.
    EXPECT_EQ(events.changes, 1);
    EXPECT_EQ(events.clicks, 1);
    EXPECT_EQ(c->Value(), L"Russian");
    EXPECT_EQ(c->Text(), L"Russian");
}

TEST_F(ComboTest, ReadOnlyEditStylePaintsTheButtonAreaInItsColour) {
    const ThemeScope themes(false);
    auto* c = NewCombo(csDropDown, {L"One"});
    c->SetReadOnlyColor(0x00FFFF);
    c->SetReadOnly(true);
    c->Handle();
    Dib dib(150, c->Height());
    c->PaintTo(dib.dc, 0, 0);
    // The drop button is as wide as a vertical scroll bar; the sample is its middle, 2 pixels in
    // from the right border.
    const int sb = GetSystemMetrics(SM_CXVSCROLL);
    EXPECT_EQ(dib.At(150 - 2 - sb / 2, c->Height() / 2), 0x00FFFF);
}

// The flat drop button's arrow: black while the box is enabled, in the
// disabled colour while it is not.
TEST_F(ComboTest, FlatButtonArrowFollowsTheEnabledState) {
    const ThemeScope themes(false);
    for (bool enabled : {true, false}) {
        auto* c = NewCombo(csDropDown, {L"One"});
        c->SetFlatButtons(true);
        c->SetEnabled(enabled);
        c->Handle();
        Dib dib(150, c->Height());
        c->PaintTo(dib.dc, 0, 0);
        const int sb = GetSystemMetrics(SM_CXVSCROLL);
        // The button area inset by 4 pixels at the top, bottom and right, away from the border.
        const RECT button{150 - sb, 4, 150 - 4, c->Height() - 4};
        // The area's top-left pixel is taken as the face; every other colour found inside belongs
        // to the arrow.
        const TColor face = dib.At(button.left, button.top);
        std::set<TColor> arrow;
        for (int y = button.top; y < button.bottom; ++y)
            for (int x = button.left; x < button.right; ++x)
                if (dib.At(x, y) != face) arrow.insert(dib.At(x, y));
        // Exactly one colour besides the face must appear: black when enabled, the RGB value of
        // clBtnShadow when disabled.
        EXPECT_EQ(arrow, std::set<TColor>{enabled ? TColor(0) : Rgb(clBtnShadow)}) << "enabled " << enabled;
        // Freed so the next pass gets a new box at the same place.
        c->Free();
    }
}

TEST_F(ComboTest, NoBitmapsNoThemesNoButton) {
    const ThemeScope themes(false);
    auto* c = NewCombo(csDropDownList, {L"One"});
    c->SetItemIndex(0);
    c->Handle();
    Dib dib(150, 22);
    c->PaintTo(dib.dc, 0, 0);
    const int sb = GetSystemMetrics(SM_CXVSCROLL);
    int dark = 0;
    // Rows 3 to 18, from sb + 2 pixels in from the right edge to 2 pixels in, cover where a button
    // would be drawn; any pixel there that is not white counts.
    for (int y = 3; y < 19; ++y)
        for (int x = 150 - sb - 2; x < 148; ++x) dark += dib.At(x, y) != 0xFFFFFF;
    EXPECT_EQ(dark, 0);
    // Focused, closed: the field in highlight colours.
    c->Perform(CM_ENTER);
    c->PaintTo(dib.dc, 0, 0);
    EXPECT_EQ(dib.At(6, 10), Rgb(clHighlight));
    // With focused drawing off, the same paint leaves the field out of the highlight colour.
    c->SetIsDrawFocusedEdit(false);
    c->PaintTo(dib.dc, 0, 0);
    EXPECT_NE(dib.At(6, 10), Rgb(clHighlight));
}

struct WheelCase {
    const char* what;
    int start;
    bool down;
    int index, events;
};

TEST_F(ComboTest, MouseWheel) {
    // One step down moves one item and raises OnClick and OnChange once each, hence 2 events; at
    // either end nothing moves or fires, and with no selection a step up selects the first item
    // without events.
    const WheelCase cases[] = {
        {"down from the first", 0, true, 1, 2},
        {"down on the last: nothing", 2, true, 2, 0},
        {"up from the last", 2, false, 1, 2},
        {"up on the first: nothing new", 0, false, 0, 0},
        {"up with no selection: first, silently", -1, false, 0, 0},
    };
    for (const auto& w : cases) {
        auto* c = NewCombo(csDropDownList, {L"A", L"B", L"C"});
        c->Handle();
        c->SetItemIndex(w.start);
        events = {};
        // The wheel delta goes in the high word of wParam; a negative delta is the step down.
        c->Perform(WM_MOUSEWHEEL, MAKEWPARAM(0, w.down ? -WHEEL_DELTA : WHEEL_DELTA), 0);
        EXPECT_EQ(c->ItemIndex(), w.index) << w.what;
        EXPECT_EQ(events.clicks + events.changes, w.events) << w.what;
        // Read-only: a step up must leave the index where the first step put it.
        c->SetReadOnly(true);
        c->Perform(WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
        EXPECT_EQ(c->ItemIndex(), w.index) << w.what << " read-only";
        c->Free();
    }
}

TEST_F(ComboTest, DropDownWidthItemHeightAndDeletedData) {
    auto* c = NewCombo(csDropDownList, {L"a", L"b", L"c"});
    c->Handle();
    // With no width set, the open list is as wide as the control, both as the window reports it
    // and as ActualDropDownWidth gives it.
    c->DropDown();
    EXPECT_EQ(SendMessageW(c->Handle(), CB_GETDROPPEDWIDTH, 0, 0), c->Width());
    EXPECT_EQ(c->ActualDropDownWidth(), c->Width());

    auto* edit = NewCombo(csDropDown, {L"x"}, 50);
    const int height = edit->ItemHeight();
    // For the edit style SetItemHeight has no effect: the height read back is the one from before.
    edit->SetItemHeight(height + 10);
    EXPECT_EQ(edit->ItemHeight(), height);

    auto* drawn = NewCombo(csOwnerDrawFixed, {L"p", L"q"}, 90);
    drawn->OnDeleteItem = TFcDeleteComboItemEvent::Of<&Events::Deleted>(&events);
    // Item data put straight into the window reaches OnDeleteItem when the item is removed through
    // Items.
    SendMessageW(drawn->Handle(), CB_SETITEMDATA, 0, 0x1234);
    drawn->Items()->Delete(0);
    EXPECT_EQ(events.deleted, reinterpret_cast<void*>(0x1234));
}

TEST_F(ComboTest, IncrementalSearch) {
    // Typed characters build a prefix that selects the first item starting with it; a character
    // with no match beeps and is not added, the prefix lasts until the search timer fires, and
    // backspace removes the last character.
    BeepCounter beeps;
    auto* c = NewCombo(csOwnerDrawFixed, {L"Apple", L"Banana", L"Berry"});
    c->Handle();
    auto type = [&](wchar_t ch) { c->Perform(WM_CHAR, ch, 0); };
    type(L'b');
    EXPECT_EQ(c->ItemIndex(), 1);
    type(L'e');
    EXPECT_EQ(c->ItemIndex(), 2);
    EXPECT_EQ(c->SearchString(), L"be");
    type(L'z');  // no item: a beep, nothing else
    EXPECT_EQ(BeepCounter::beeps, 1);
    EXPECT_EQ(c->ItemIndex(), 2);
    EXPECT_EQ(c->SearchString(), L"be");
    EXPECT_TRUE(c->SearchTimer()->Enabled());
    // Calling OnTimer directly ends the pause without waiting; it clears the prefix and stops the
    // timer.
    c->SearchTimer()->OnTimer()(c->SearchTimer());  // the 1.5 s pause
    EXPECT_EQ(c->SearchString(), L"");
    EXPECT_FALSE(c->SearchTimer()->Enabled());
    type(L'a');
    EXPECT_EQ(c->ItemIndex(), 0);
    type(L'b');  // "ab": no item
    EXPECT_EQ(c->ItemIndex(), 0);
    c->SearchTimer()->OnTimer()(c->SearchTimer());
    // After the timer, 'b' alone selects Banana; backspace then empties the prefix, which returns
    // the selection to the first item.
    type(L'b');
    type(VK_BACK);  // back to empty: the first item
    EXPECT_EQ(c->ItemIndex(), 0);
    EXPECT_EQ(c->SearchString(), L"");

    // Read-only swallows keys, characters, clicks and the wheel.
    c->SetReadOnly(true);
    c->Perform(WM_KEYDOWN, VK_DOWN, 0);
    type(L'b');
    c->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    EXPECT_EQ(c->ItemIndex(), 0);
    // The left click on a read-only box must not open the list.
    EXPECT_FALSE(c->DroppedDown());
}

TEST_F(ComboTest, EditStyleWithoutEditingCompletesOrBeeps) {
    BeepCounter beeps;
    auto* c = NewCombo(csDropDown, {L"Apple", L"Banana", L"Berry"});
    c->SetAllowEdit(false);
    form->Show();
    Pump(20);
    HWND edit = c->EditHandle();
    ASSERT_NE(edit, nullptr);
    // With editing off, a typed character completes to the first item it begins.
    SendMessageW(edit, WM_CHAR, L'b', 0);
    EXPECT_EQ(c->Text(), L"Banana");
    // After 'b': the caret follows the 1 typed character and the 5 completed ones stay selected,
    // so the next key continues the search.
    EXPECT_EQ(c->SelStart(), 1);
    EXPECT_EQ(c->SelLength(), 5);
    // "bx" starts no item, so the box beeps and keeps Banana.
    SendMessageW(edit, WM_CHAR, L'x', 0);
    EXPECT_EQ(BeepCounter::beeps, 1);
    EXPECT_EQ(c->Text(), L"Banana");
    // Delete only with the whole text selected.
    c->SetSelStart(2);
    c->SetSelLength(1);
    SendMessageW(edit, WM_KEYDOWN, VK_DELETE, 0);
    EXPECT_EQ(c->Text(), L"Banana");
    c->SelectAll();
    SendMessageW(edit, WM_KEYDOWN, VK_DELETE, 0);
    EXPECT_EQ(c->Text(), L"");
    // A surrogate pair typed as two characters is taken together.
    auto* emoji = NewCombo(csDropDown, {L"\xD83D\xDE00 smile", L"other"}, 60);
    emoji->SetAllowEdit(false);
    emoji->Handle();
    Pump(5);
    HWND edit2 = emoji->EditHandle();
    // The low surrogate is posted and the high one sent, so the box gets the high half while the
    // low half still waits in the queue; the final PeekMessage shows the box took that second half
    // out of the queue itself.
    PostMessageW(edit2, WM_CHAR, 0xDE00, 0);
    SendMessageW(edit2, WM_CHAR, 0xD83D, 0);
    EXPECT_EQ(emoji->Text(), L"\xD83D\xDE00 smile");
    MSG m;
    EXPECT_FALSE(PeekMessageW(&m, edit2, WM_CHAR, WM_CHAR, PM_NOREMOVE));
}

TEST_F(ComboTest, ForceTextAndValues) {
    auto* c = NewCombo(csDropDown, {});
    c->SetAutoComplete(false);
    // ForceText sets text that matches no item; AutoComplete then reads back true although it was
    // turned off first.
    c->ForceText(L"free text");
    EXPECT_EQ(c->Text(), L"free text");
    EXPECT_TRUE(c->AutoComplete());  // as the control always did

    auto* v = NewCombo(csDropDownList, {}, 60);
    v->AddItemValue(L"A", L"1");
    // An item with an empty value: Value and ValueOfItem give its text instead.
    v->AddItemValue(L"B", L"");
    v->Handle();
    v->SetItemIndex(1);
    EXPECT_EQ(v->Value(), L"B");
    v->SetValue(L"1");
    EXPECT_EQ(v->ItemIndex(), 0);
    EXPECT_EQ(v->Value(), L"1");
    // A value that matches no item clears the selection to -1.
    v->SetValue(L"nothing");
    EXPECT_EQ(v->ItemIndex(), -1);
    EXPECT_EQ(v->ValueOfItem(0), L"1");
    EXPECT_EQ(v->ValueOfItem(1), L"B");
    // An index past the end gives an empty string.
    EXPECT_EQ(v->ValueOfItem(5), L"");
}

}  // namespace
