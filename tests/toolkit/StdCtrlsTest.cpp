/*
 * Tests the edit, combo box and mask edit wrappers against real Win32 windows. Most tests create a
 * control on the fixture's form and set properties both before and after its handle exists. They
 * then compare the wrapper's state with what the window reports through messages such as
 * CB_GETCOUNT or EM_GETLIMITTEXT. Notifications that reach the parent form are expected to come
 * back to the control as CN_ messages, which counters and recorders observe through event
 * delegates. Subclasses override Dispatch or EditWndProc to show that a message can be seen or
 * stopped before the base class handles it.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include "WindowTestSupport.h"
#include "toolkit/windows/Forms.h"
#include "toolkit/windows/StdCtrls.h"

namespace {

// Each test gets a fresh 300x200 form to own and parent its controls. TearDown frees the form and
// then pumps messages before the next test starts.
class StdCtrlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        form = TCustomForm::New<TForm>(nullptr);
        form->SetBounds(0, 0, 300, 200);
    }
    void TearDown() override {
        form->Free();
        Pump(10);
    }
    TForm* form = nullptr;
};

// A shared event sink. Tests bind its methods with TNotifyEvent::Of and then read the two counts.
struct ChangeCounter {
    int changes = 0;
    int selects = 0;
    void Changed(TObject*) { ++changes; }
    void Selected(TObject*) { ++selects; }
};

TEST_F(StdCtrlsTest, EditTextSelectionAndMaxLength) {
    auto* e = new TEdit(form);
    e->SetParent(form);
    ChangeCounter counter;
    e->OnChange = TNotifyEvent::Of<&ChangeCounter::Changed>(&counter);
    // Text set before the window exists is stored by the wrapper and must survive window creation
    // unchanged.
    e->SetText(L"before the window");  // kept until the window exists
    EXPECT_EQ(e->Text(), L"before the window");
    HWND wnd = e->Handle();
    wchar_t cls[64];
    GetClassNameW(wnd, cls, 64);
    // The window is registered under the wrapper's class name, not under the system edit class
    // name.
    EXPECT_STREQ(cls, L"TEdit");
    EXPECT_EQ(e->Text(), L"before the window");

    e->SetText(L"hello world");
    // A single SetText on the live window must raise OnChange exactly once.
    EXPECT_EQ(counter.changes, 1);  // EN_CHANGE reflected as CN_COMMAND
    e->SetSelStart(6);
    e->SetSelLength(5);
    EXPECT_EQ(e->SelStart(), 6);
    EXPECT_EQ(e->SelLength(), 5);
    EXPECT_EQ(e->SelText(), L"world");
    e->SetSelText(L"there");
    EXPECT_EQ(e->Text(), L"hello there");
    e->SelectAll();
    EXPECT_EQ(e->SelLength(), 11);

    e->SetMaxLength(4);
    EXPECT_EQ(SendMessageW(wnd, EM_GETLIMITTEXT, 0, 0), 4);
    e->Clear();
    // The window was given a limit of 4, so pasting 8 characters through the window itself keeps
    // only "abcd".
    SendMessageW(wnd, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L"abcdefgh"));
    EXPECT_EQ(e->Text(), L"abcd");

    e->SetReadOnly(true);
    EXPECT_NE(GetWindowLongPtrW(wnd, GWL_STYLE) & ES_READONLY, 0);
    e->SetModified(false);
    EXPECT_FALSE(e->Modified());

    e->SetTextHint(L"Search");
    wchar_t cue[32] = {};
    // The cue banner is checked only when the window answers EM_GETCUEBANNER, so a system that
    // does not support it does not fail the test.
    if (SendMessageW(wnd, EM_GETCUEBANNER, reinterpret_cast<WPARAM>(cue), 32)) {
        EXPECT_STREQ(cue, L"Search");
    }

    // Style changes recreate the window and keep the text.
    e->SetCharCase(ecUpperCase);
    // The handle is fetched again because the style change makes a new window. Read-only and the
    // length limit must carry over to it. The text is compared without regard to case, because the
    // uppercase style may or may not convert text that was already there.
    EXPECT_NE(GetWindowLongPtrW(e->Handle(), GWL_STYLE) & ES_UPPERCASE, 0);
    EXPECT_EQ(_wcsicmp(e->Text().c_str(), L"abcd"), 0);
    EXPECT_NE(GetWindowLongPtrW(e->Handle(), GWL_STYLE) & ES_READONLY, 0);
    EXPECT_EQ(SendMessageW(e->Handle(), EM_GETLIMITTEXT, 0, 0), 4);
    e->SetReadOnly(false);
    // A limit of 0 removes the 4-character cap, so all of "MixEd" fits; the uppercase style then
    // stores it as "MIXED".
    e->SetMaxLength(0);
    e->SetText(L"MixEd");
    EXPECT_EQ(e->Text(), L"MIXED");
}

// An edit that refuses pasting, as a subclass can.
class NoPasteEdit : public TEdit {
public:
    using TEdit::TEdit;
    int pastes = 0;
    // Returns before TEdit::Dispatch sees WM_PASTE, so the paste never reaches the window and the
    // text stays as it was.
    void Dispatch(TMessage& msg) override {
        if (msg.Msg == WM_PASTE) {
            ++pastes;
            return;
        }
        TEdit::Dispatch(msg);
    }
};

TEST_F(StdCtrlsTest, PasteCanBeIntercepted) {
    auto* e = new NoPasteEdit(form);
    e->SetParent(form);
    e->SetText(L"x");
    SendMessageW(e->Handle(), WM_PASTE, 0, 0);
    EXPECT_EQ(e->pastes, 1);
    EXPECT_EQ(e->Text(), L"x");
}

// Reads the items straight from the combo window into a 128-character buffer; every item used here
// is much shorter than that.
std::vector<std::wstring> WindowItems(HWND combo) {
    std::vector<std::wstring> r;
    int n = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
        wchar_t buf[128] = {};
        SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buf));
        r.push_back(buf);
    }
    return r;
}

std::vector<std::wstring> ListItems(TStrings* s) {
    std::vector<std::wstring> r;
    for (int i = 0; i < s->Count(); ++i) r.push_back(s->Get(i));
    return r;
}

TEST_F(StdCtrlsTest, ComboItemsStayInStepWithTheWindow) {
    auto* c = new TComboBox(form);
    c->SetParent(form);
    // Items and the item index set before the window exists must be copied into the window when it
    // is created.
    c->Items()->Add(L"one");  // before the window exists
    c->Items()->Add(L"two");
    c->SetItemIndex(1);
    HWND wnd = c->Handle();
    EXPECT_EQ(WindowItems(wnd), ListItems(c->Items()));
    EXPECT_EQ(c->ItemIndex(), 1);
    // Trace: [one, two] becomes [zero, one, two], then [zero, one, two, three], then Delete(2)
    // gives [zero, one, three], then Put gives [zero, ONE, three].
    c->Items()->Insert(0, L"zero");
    c->Items()->Add(L"three");
    c->Items()->Delete(2);
    c->Items()->Put(1, L"ONE");
    EXPECT_EQ(WindowItems(wnd), (std::vector<std::wstring>{L"zero", L"ONE", L"three"}));
    EXPECT_EQ(WindowItems(wnd), ListItems(c->Items()));

    // Sorting ignores case, so the order is ONE, three, zero; the later "five" then goes in at the
    // front.
    c->SetSorted(true);
    EXPECT_EQ(WindowItems(wnd), (std::vector<std::wstring>{L"ONE", L"three", L"zero"}));
    c->Items()->Add(L"five");
    EXPECT_EQ(WindowItems(wnd), (std::vector<std::wstring>{L"five", L"ONE", L"three", L"zero"}));
    EXPECT_EQ(WindowItems(wnd), ListItems(c->Items()));

    // In the sorted list [five, ONE, three, zero], index 2 is "three".
    c->SetItemIndex(2);
    EXPECT_EQ(c->Text(), L"three");
    c->SetText(L"free text");
    EXPECT_EQ(c->Text(), L"free text");
    c->SetSelStart(1);
    c->SetSelLength(3);
    EXPECT_EQ(c->SelStart(), 1);
    EXPECT_EQ(c->SelLength(), 3);
    c->SetMaxLength(5);
    EXPECT_NE(c->EditHandle(), nullptr);
    EXPECT_NE(c->ListHandle(), nullptr);

    // A style change recreates the window with the same items.
    c->SetStyle(csDropDownList);
    // A drop-down list has no edit child, so EditHandle becomes null. Setting its text to an
    // item's text selects that item: "zero" is at index 3. Clearing the items resets the index to
    // -1.
    EXPECT_EQ(WindowItems(c->Handle()), ListItems(c->Items()));
    EXPECT_EQ(c->EditHandle(), nullptr);
    c->SetText(L"zero");
    EXPECT_EQ(c->ItemIndex(), 3);
    c->Items()->Clear();
    EXPECT_EQ(SendMessageW(c->Handle(), CB_GETCOUNT, 0, 0), 0);
    EXPECT_EQ(c->ItemIndex(), -1);
}

TEST_F(StdCtrlsTest, ComboSelectionChangeFiresClickAndSelect) {
    auto* c = new TComboBox(form);
    c->SetParent(form);
    c->SetStyle(csDropDownList);
    c->Items()->Add(L"a");
    c->Items()->Add(L"b");
    ChangeCounter counter;
    c->OnSelect = TNotifyEvent::Of<&ChangeCounter::Selected>(&counter);
    c->OnClick = TNotifyEvent::Of<&ChangeCounter::Changed>(&counter);
    HWND wnd = c->Handle();
    SendMessageW(wnd, CB_SETCURSEL, 1, 0);
    // Sends the CBN_SELCHANGE notification to the form, as a real selection would. The form's
    // reflection must raise both OnSelect and OnClick once, and Text must follow the selection
    // already made in the window.
    SendMessageW(form->Handle(), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(wnd), CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(wnd));
    EXPECT_EQ(counter.selects, 1);
    EXPECT_EQ(counter.changes, 1);
    EXPECT_EQ(c->Text(), L"b");
}

// Owner-drawn combo box recording its measure and draw calls.
struct OwnerDrawRecorder {
    std::vector<int> measured;
    std::vector<std::pair<int, TOwnerDrawState>> drawn;
    TCustomComboBox* combo = nullptr;
    void Measure(TWinControl*, int index, int& height) {
        measured.push_back(index);
        // Item heights are 20 plus the index, so item 1 must report 21 through CB_GETITEMHEIGHT.
        height = 20 + index;
    }
    void Draw(TWinControl*, int index, RECT rect, TOwnerDrawState state) {
        drawn.emplace_back(index, state);
        // Paints on the combo's canvas. The pixel checks then show that the canvas drew into the
        // DC handed over in the DRAWITEMSTRUCT.
        combo->Canvas()->Brush()->SetColor(static_cast<TColor>(RGB(0, 200, 0)));
        combo->Canvas()->FillRect(rect);
    }
};

TEST_F(StdCtrlsTest, OwnerDrawComboMeasuresAndDrawsThroughReflectedMessages) {
    auto* c = new TComboBox(form);
    c->SetParent(form);
    c->SetStyle(csOwnerDrawVariable);
    OwnerDrawRecorder rec;
    rec.combo = c;
    c->OnMeasureItem = TMeasureItemEvent::Of<&OwnerDrawRecorder::Measure>(&rec);
    c->OnDrawItem = TDrawItemEvent::Of<&OwnerDrawRecorder::Draw>(&rec);
    c->Items()->Add(L"first");
    c->Items()->Add(L"second");
    HWND wnd = c->Handle();
    // The list asks the parent for each item's height when it is filled.
    EXPECT_NE(std::find(rec.measured.begin(), rec.measured.end(), 1), rec.measured.end());
    EXPECT_EQ(SendMessageW(wnd, CB_GETITEMHEIGHT, 1, 0), 21);

    // The 40x20 bitmap is larger than the 30x15 item rectangle. Pixel (5, 5) lies inside the
    // rectangle and must be green. Pixel (35, 5) lies outside it and must keep RGB(1, 2, 3), which
    // shows the drawing did not spill past rcItem.
    TestDib dib(40, 20);
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_COMBOBOX;
    dis.CtlID = static_cast<UINT>(GetDlgCtrlID(wnd));
    dis.itemID = 1;
    dis.itemAction = ODA_DRAWENTIRE;
    dis.itemState = ODS_SELECTED | ODS_COMBOBOXEDIT;
    dis.hwndItem = wnd;
    dis.hDC = dib.dc;
    dis.rcItem = {0, 0, 30, 15};
    // WM_DRAWITEM goes to the parent form, as Windows would send it. The form must reflect it to
    // the combo, which turns ODS_SELECTED and ODS_COMBOBOXEDIT into odSelected and odComboBoxEdit.
    SendMessageW(form->Handle(), WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
    ASSERT_FALSE(rec.drawn.empty());
    EXPECT_EQ(rec.drawn.back().first, 1);
    EXPECT_TRUE(rec.drawn.back().second.Contains(odSelected));
    EXPECT_TRUE(rec.drawn.back().second.Contains(odComboBoxEdit));
    EXPECT_EQ(dib.At(5, 5), RGB(0, 200, 0));
    EXPECT_EQ(dib.At(35, 5), RGB(1, 2, 3));
}

TEST_F(StdCtrlsTest, TheComboSubclassesItsEditChild) {
    struct EditSpy : TComboBox {
        using TComboBox::TComboBox;
        int editMessages = 0;
        // Counts a private message on its way through the combo's edit-child procedure, then
        // passes every message on to the base handler.
        void EditWndProc(TMessage& msg) override {
            if (msg.Msg == WM_USER + 3) ++editMessages;
            TComboBox::EditWndProc(msg);
        }
    };
    auto* c = new EditSpy(form);
    c->SetParent(form);
    HWND edit = c->EditHandle();
    // The edit child exists only once the combo window has been created by HandleNeeded.
    EXPECT_EQ(edit, nullptr);  // no window yet
    c->HandleNeeded();
    edit = c->EditHandle();
    ASSERT_NE(edit, nullptr);
    SendMessageW(edit, WM_USER + 3, 0, 0);
    EXPECT_EQ(c->editMessages, 1);
    // Text typed into the edit arrives as the combo's text.
    SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"typed"));
    // Text written into the edit child must come back as the combo's Text.
    EXPECT_EQ(c->Text(), L"typed");
}

}  // namespace

namespace {

TEST(EditAutoSizeTest, HeightFollowsTheFont) {
    // The edit has no parent here, so CM_FONTCHANGED is sent directly with Perform to make it
    // recompute its size.
    TOwnedComponent<TEdit> e(new TEdit(nullptr));
    e->Font()->SetSize(14);
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, e->Font()->Handle());
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    e->Perform(CM_FONTCHANGED);
    // With AutoSize on, the height is the font's tmHeight plus eight border heights; for example,
    // tmHeight 16 and SM_CYBORDER 1 give 24.
    EXPECT_EQ(e->Height(), tm.tmHeight + 8 * GetSystemMetrics(SM_CYBORDER));
    e->SetAutoSize(false);
    e->SetHeight(40);
    // With AutoSize off, a font change must leave the height of 40 that was set by hand.
    e->Perform(CM_FONTCHANGED);
    EXPECT_EQ(e->Height(), 40);
}

}  // namespace

namespace {

// Records how deleted items with data come back to the combo box.
class DeleteSpy : public TComboBox {
public:
    using TComboBox::TComboBox;
    // Records both the WM_DELETEITEM sent to the combo and the CN_DELETEITEM reflected from its
    // parent, each with the itemData it carried.
    std::vector<UINT> seen;
    std::vector<ULONG_PTR> data;
    bool clearData = false;  // takes the data over, as an item-owning combo box does
    void Dispatch(TMessage& msg) override {
        if (msg.Msg == WM_DELETEITEM || msg.Msg == CN_DELETEITEM) {
            seen.push_back(msg.Msg);
            auto* dis = reinterpret_cast<DELETEITEMSTRUCT*>(msg.LParam);
            data.push_back(dis->itemData);
            // Zeroing the data during WM_DELETEITEM changes what the later CN_DELETEITEM sees.
            if (msg.Msg == WM_DELETEITEM && clearData) dis->itemData = 0;
        }
        TComboBox::Dispatch(msg);
    }
};

TEST_F(StdCtrlsTest, DeletedItemsWithDataReachTheComboBox) {
    auto* c = new DeleteSpy(form);
    c->SetParent(form);
    // The owner-drawn style is used so that each deleted item produces delete-item notifications
    // carrying its data.
    c->SetStyle(csOwnerDrawFixed);
    c->Items()->Add(L"a");
    c->Items()->Add(L"b");
    HWND wnd = c->Handle();
    SendMessageW(wnd, CB_SETITEMDATA, 1, 0x5A5A);
    c->Items()->Delete(1);
    ASSERT_FALSE(c->seen.empty());
    EXPECT_EQ(c->data.back(), 0x5A5Au);
    // The parent reflects what the combo box passes on.
    EXPECT_NE(std::find(c->seen.begin(), c->seen.end(), CN_DELETEITEM), c->seen.end());

    // The combo box sees the item's deletion first and can take the data
    // over: the reflection then carries none.
    c->seen.clear();
    c->data.clear();
    c->clearData = true;
    SendMessageW(wnd, CB_SETITEMDATA, 0, 0x7B7B);
    c->Items()->Delete(0);
    // The combo's own WM_DELETEITEM comes first, so data it clears shows up as 0 in the reflection
    // that follows.
    EXPECT_EQ(c->seen, (std::vector<UINT>{WM_DELETEITEM, CN_DELETEITEM}));
    EXPECT_EQ(c->data, (std::vector<ULONG_PTR>{0x7B7B, 0}));
}

}  // namespace

namespace {

TEST(EditMouseTest, DraggingSelectsTextAndClickEventsStillFire) {
    TOwnedComponent<TForm> form(TCustomForm::New<TForm>(nullptr));
    form->SetBorderStyle(bsNone);
    form->SetBounds(10, 10, 200, 60);
    auto* e = new TEdit(form.get());
    e->SetParent(form.get());
    e->SetBounds(0, 0, 180, 24);
    e->SetText(L"some words to select");
    ChangeCounter clicks;
    e->OnClick = TNotifyEvent::Of<&ChangeCounter::Changed>(&clicks);
    // The form is shown and messages are pumped so the edit is visible and laid out before the
    // mouse messages arrive.
    form->Show();
    Pump(10);
    HWND wnd = e->Handle();
    // Pressing the button must capture the mouse. Dragging from x = 3 to x = 60 selects from the
    // first character. Releasing the button must end capture and raise exactly one OnClick.
    SendMessageW(wnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 8));
    EXPECT_EQ(GetCapture(), wnd);
    SendMessageW(wnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(60, 8));
    SendMessageW(wnd, WM_LBUTTONUP, 0, MAKELPARAM(60, 8));
    EXPECT_GT(e->SelLength(), 0);
    EXPECT_EQ(e->SelStart(), 0);
    EXPECT_EQ(clicks.changes, 1);
    EXPECT_EQ(GetCapture(), nullptr);
}

}  // namespace

namespace {

int beeps = 0;
// Starts at 0xFFFF so that a call with type 0 can be told apart from no call at all.
UINT lastBeep = 0xFFFF;
BOOL WINAPI CountBeep(UINT type) {
    ++beeps;
    lastBeep = type;
    return TRUE;
}

TEST(MaskEditTest, ValidateErrorBeepsThroughTheReplaceableBeep) {
    // The beep hook is swapped for the counter and put back at the end. An unmasked edit's
    // ValidateError must beep once, with type 0.
    TBeepFunc saved = MessageBeepHook;
    MessageBeepHook = CountBeep;
    TOwnedComponent<TCustomMaskEdit> e(new TCustomMaskEdit(nullptr));
    EXPECT_FALSE(e->IsMasked());
    e->ValidateError();
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(lastBeep, 0u);
    MessageBeepHook = saved;
}

}  // namespace
