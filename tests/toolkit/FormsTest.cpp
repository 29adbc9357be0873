/*
 * Drives real forms and controls through Win32 messages and the message pump to check focus, keys,
 * modality, lifetime, painting and window styles. FocusTest builds a form holding a panel with
 * edit1 and edit2, plus edit3 on the form itself, and attaches one FocusLog to all of them. Its
 * tests compare the joined enter/exit log with the expected chain. Helper structs hook events or
 * WindowProc through TNotifyEvent::Of or TWndMethod::Of, so they must stay alive while hooked or
 * be detached again. Posted messages and queued work such as Release only take effect once Pump
 * runs the queue.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "WindowTestSupport.h"
#include "toolkit/graphics/Screen.h"
#include "toolkit/windows/ExtCtrls.h"
#include "toolkit/windows/Forms.h"
#include "toolkit/windows/HintWindow.h"
#include "toolkit/windows/Menus.h"
#include "toolkit/windows/StdCtrls.h"

namespace {

// Logs enter and exit of every control it is attached to, by name.
struct FocusLog {
    EventLog log;
    void Enter(TObject* s) { log.Add(L"enter:" + static_cast<TComponent*>(s)->Name()); }
    void Exit(TObject* s) { log.Add(L"exit:" + static_cast<TComponent*>(s)->Name()); }
    // Overwrites any OnEnter/OnExit already set. Every control writes into the same log, so the
    // entries keep the order in which the events fired across controls.
    void Attach(TWinControl* c) {
        c->OnEnter = TNotifyEvent::Of<&FocusLog::Enter>(this);
        c->OnExit = TNotifyEvent::Of<&FocusLog::Exit>(this);
    }
};

class FocusTest : public ::testing::Test {
protected:
    // The two edits inside the panel give a nested chain (form, panel, edit), and edit3 a direct
    // one. Moving between them shows which containers get enter and exit. Each edit is owned by
    // the form even when its parent is the panel.
    void SetUp() override {
        form = TCustomForm::New<TForm>(nullptr);
        form->SetBounds(100, 100, 300, 200);
        panel = new TPanel(form);
        panel->SetName(L"panel");
        panel->SetParent(form);
        panel->SetBounds(0, 0, 300, 100);
        edit1 = MakeEdit(L"edit1", panel, 10);
        edit2 = MakeEdit(L"edit2", panel, 40);
        edit3 = MakeEdit(L"edit3", form, 130);
        for (TWinControl* c : {static_cast<TWinControl*>(panel), static_cast<TWinControl*>(edit1),
                               static_cast<TWinControl*>(edit2), static_cast<TWinControl*>(edit3)})
            log.Attach(c);
        form->Show();
        Pump(50);
    }
    void TearDown() override {
        // Free also destroys the owned controls; Pump then runs what the destruction left in the
        // queue before the next test.
        form->Free();
        Pump(10);
    }
    TEdit* MakeEdit(const wchar_t* name, TWinControl* parent, int top) {
        auto* e = new TEdit(form);
        e->SetName(name);
        e->SetParent(parent);
        e->SetBounds(10, top, 100, 21);
        return e;
    }
    // Sets or clears the Shift byte (0x80 is the key-down bit of a keyboard state entry) for the
    // duration of the sent Tab. The saved byte is then restored so later tests see the real Shift
    // state.
    void PressTab(TWinControl* from, bool shift) {
        BYTE keys[256];
        GetKeyboardState(keys);
        BYTE saved = keys[VK_SHIFT];
        keys[VK_SHIFT] = shift ? 0x80 : 0;
        SetKeyboardState(keys);
        // An lParam of 1 is a repeat count of one. The key is sent straight to the control's
        // window, so it goes through the toolkit's own key handling.
        SendMessageW(from->Handle(), WM_KEYDOWN, VK_TAB, 1);
        keys[VK_SHIFT] = saved;
        SetKeyboardState(keys);
        Pump(10);
    }

    TForm* form = nullptr;
    TPanel* panel = nullptr;
    TEdit *edit1 = nullptr, *edit2 = nullptr, *edit3 = nullptr;
    FocusLog log;
};

// The first focus enters the panel before edit1, outer before inner. A move inside the panel
// touches only the edits. Leaving the panel exits the edit and then the panel before edit3 is
// entered.
TEST_F(FocusTest, ExitThenEnterAlongTheChains) {
    edit1->SetFocus();
    Pump(10);
    EXPECT_TRUE(edit1->Focused());
    EXPECT_EQ(log.log.Joined(), L"enter:panel,enter:edit1");
    EXPECT_EQ(form->ActiveControl(), edit1);

    log.log.entries.clear();
    edit2->SetFocus();  // same panel: only the edits change
    Pump(10);
    EXPECT_EQ(log.log.Joined(), L"exit:edit1,enter:edit2");

    log.log.entries.clear();
    edit3->SetFocus();  // out of the panel
    Pump(10);
    EXPECT_EQ(log.log.Joined(), L"exit:edit2,exit:panel,enter:edit3");
    // The screen's record of the active control must follow the same change as the form's.
    EXPECT_EQ(ScreenForms().ActiveControl(), edit3);
}

// Tab and Shift+Tab follow the creation order edit1, edit2, edit3 and wrap at both ends. A KeyDown
// handler that clears the key stops the move.
TEST_F(FocusTest, TabAndShiftTabGoThroughTheDialogKey) {
    edit1->SetFocus();
    Pump(10);
    PressTab(edit1, false);
    EXPECT_TRUE(edit2->Focused());
    PressTab(edit2, false);
    EXPECT_TRUE(edit3->Focused());
    PressTab(edit3, false);  // wraps round
    EXPECT_TRUE(edit1->Focused());
    // Shift+Tab from the first edit wraps back to the last one.
    PressTab(edit1, true);
    EXPECT_TRUE(edit3->Focused());
    // A posted Tab (the Enter-as-Tab idiom) takes the same way.
    PostMessageW(edit3->Handle(), WM_KEYDOWN, VK_TAB, 1);
    // Pump is needed here because the Tab was posted rather than sent.
    Pump(30);
    EXPECT_TRUE(edit1->Focused());
    // A key handler that swallows Tab keeps the focus.
    struct Swallow {
        // Setting key to 0 is how a handler consumes the key.
        void Key(TObject*, WORD& key, TShiftState) {
            if (key == VK_TAB) key = 0;
        }
    } swallow;
    edit1->OnKeyDown = TKeyEvent::Of<&Swallow::Key>(&swallow);
    PressTab(edit1, false);
    EXPECT_TRUE(edit1->Focused());
}

// Takes the focus back when it is asked to let it go, as an edit does that
// refuses the value typed into it.
struct FocusKeeper {
    TWinControl* control = nullptr;
    EventLog* log = nullptr;
    bool keep = true;
    // Puts the focus back on its own control from inside its exit handler, unless keep has been
    // turned off.
    void Exit(TObject*) {
        log->Add(L"exit:" + control->Name());
        if (keep) control->SetFocus();
    }
};

// Counts a toolkit notification that passes a control's WindowProc.
struct NotificationCounter {
    TWinControl* control = nullptr;
    TWndMethod old;
    UINT msg = 0;
    int count = 0;
    // Counts the watched message, then always forwards to the saved WindowProc so the control
    // behaves as before.
    void Proc(TMessage& m) {
        if (m.Msg == msg) ++count;
        old(m);
    }
    // Saves the current WindowProc, both to chain to and to restore in the destructor.
    void Attach(TWinControl* c, UINT m) {
        control = c;
        msg = m;
        old = c->WindowProc;
        c->WindowProc = TWndMethod::Of<&NotificationCounter::Proc>(this);
    }
    // Puts the saved WindowProc back, so the control stops calling into this counter once it is
    // gone.
    ~NotificationCounter() {
        if (control) control->WindowProc = old;
    }
};

// The keeper replaces edit1's OnExit, so edit1's exit entries now come from the keeper, which
// writes to the same log. While it holds the focus, edit2 is never entered and ActiveControl stays
// edit1.
TEST_F(FocusTest, AnExitHandlerThatTakesTheFocusBackStopsTheChain) {
    edit1->SetFocus();
    Pump(10);
    FocusKeeper keeper{edit1, &log.log};
    edit1->OnExit = TNotifyEvent::Of<&FocusKeeper::Exit>(&keeper);
    log.log.entries.clear();
    edit2->SetFocus();
    Pump(10);
    EXPECT_TRUE(edit1->Focused());
    EXPECT_EQ(log.log.Joined(), L"exit:edit1");  // edit2 was never entered
    EXPECT_EQ(form->ActiveControl(), edit1);

    // Once it lets go, the chains are right: it leaves, and so does the panel.
    keeper.keep = false;
    log.log.entries.clear();
    edit3->SetFocus();
    Pump(10);
    EXPECT_TRUE(edit3->Focused());
    // Once edit1 lets go, the full chain runs: edit1 exits, the panel exits, and edit3 is entered.
    EXPECT_EQ(log.log.Joined(), L"exit:edit1,exit:panel,enter:edit3");
}

// Sends the focus to another window and back to the control that was to
// get it, as a message box shown by an exit handler does.
struct FocusDetour {
    // away and back are raw window handles: the other form's window and the window of the control
    // that was about to get the focus.
    TWinControl* control = nullptr;
    HWND away = nullptr;
    HWND back = nullptr;
    EventLog* log = nullptr;
    bool once = true;
    // Only the first exit detours through the other window; later exits are only logged.
    void Exit(TObject*) {
        log->Add(L"exit:" + control->Name());
        if (!once) return;
        once = false;
        ::SetFocus(away);
        ::SetFocus(back);
    }
};

// The exit handler bounces the focus to another form and then to edit2. The log must still show a
// single exit of edit1 and a single enter of edit2. The later move to edit3 shows the chain was
// left consistent.
TEST_F(FocusTest, AFocusDetourInAnExitHandlerLeavesAndEntersEachControlOnce) {
    TOwnedComponent<TForm> box(TCustomForm::New<TForm>(nullptr));
    box->SetBounds(150, 150, 100, 60);
    box->Show();
    Pump(10);
    edit1->SetFocus();
    Pump(10);
    FocusDetour detour{edit1, box->Handle(), edit2->Handle(), &log.log};
    edit1->OnExit = TNotifyEvent::Of<&FocusDetour::Exit>(&detour);
    log.log.entries.clear();
    edit2->SetFocus();
    Pump(10);
    EXPECT_TRUE(edit2->Focused());
    EXPECT_EQ(log.log.Joined(), L"exit:edit1,enter:edit2");
    EXPECT_EQ(form->ActiveControl(), edit2);
    log.log.entries.clear();
    edit3->SetFocus();
    Pump(10);
    EXPECT_EQ(log.log.Joined(), L"exit:edit2,exit:panel,enter:edit3");
}

// The counter sits on edit3, which takes no part in the two focus moves, yet CM_FOCUSCHANGED must
// reach it both times. The second half checks the screen's form list: a new form is appended at
// the end, and destroying it shortens the list by one.
TEST_F(FocusTest, FocusChangesReachEveryControlAndTheScreenKnowsTheForms) {
    NotificationCounter counter;
    counter.Attach(edit3, CM_FOCUSCHANGED);
    edit1->SetFocus();
    Pump(10);
    edit2->SetFocus();
    Pump(10);
    EXPECT_EQ(counter.count, 2);  // also a control that is not involved

    bool listed = false;
    for (int i = 0; i < Screen->FormCount(); ++i) listed = listed || Screen->Forms(i) == form;
    EXPECT_TRUE(listed);
    EXPECT_EQ(Screen->ActiveForm(), form);
    EXPECT_EQ(Screen->ActiveControl(), edit2);
    TOwnedComponent<TForm> other(TCustomForm::New<TForm>(nullptr));
    EXPECT_EQ(Screen->Forms(Screen->FormCount() - 1), other.get());
    int count = Screen->FormCount();
    other.reset();
    EXPECT_EQ(Screen->FormCount(), count - 1);
}

// A control that acts as the dialog's OK button.
class OkButton : public TCustomControl {
public:
    using TCustomControl::TCustomControl;
    TModalResult result = mrOk;
    // Sets the modal result on the parent form, then runs the inherited Click. When GetParentForm
    // finds no form, only the inherited Click runs.
    void Click() override {
        if (TCustomForm* f = GetParentForm(this)) f->SetModalResult(result);
        TCustomControl::Click();
    }
};

// The mouse down and up are posted before ShowModal, so they are handled inside ShowModal's loop,
// and the click ends it with mrOk. OnShow records that the owner window is disabled while the
// dialog is up. Afterwards the owner is enabled again and the dialog is hidden.
TEST(FormTest, ShowModalReturnsTheModalResultSetByAButton) {
    TOwnedComponent<TForm> owner(TCustomForm::New<TForm>(nullptr));
    owner->Show();
    TOwnedComponent<TForm> dialog(TCustomForm::New<TForm>(nullptr));
    dialog->SetBorderStyle(bsDialog);
    dialog->SetPosition(poScreenCenter);
    auto* button = new OkButton(dialog.get());
    button->SetParent(dialog.get());
    button->SetBounds(10, 10, 60, 24);
    HWND b = button->Handle();
    PostMessageW(b, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    PostMessageW(b, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    // Holds the owner's window handle because the check runs inside the dialog's OnShow.
    struct Seen {
        bool ownerDisabled = false;
        HWND owner;
        void Show(TObject*) { ownerDisabled = !IsWindowEnabled(owner); }
    } seen{false, owner->Handle()};
    dialog->OnShow = TNotifyEvent::Of<&Seen::Show>(&seen);
    EXPECT_EQ(dialog->ShowModal(), mrOk);
    EXPECT_TRUE(seen.ownerDisabled);
    EXPECT_TRUE(IsWindowEnabled(owner->Handle()));
    EXPECT_FALSE(IsWindowVisible(dialog->Handle()));

    // Close while modal answers mrCancel; CloseQuery can refuse.
    struct Refuse {
        int asked = 0;
        // Refuses the first query and allows the second: ++asked gives 1, then 2, so can is false,
        // then true. That is why two WM_CLOSE are posted, and why ShowModal then answers mrCancel.
        void Query(TObject*, bool& can) { can = ++asked > 1; }
    } refuse;
    dialog->OnCloseQuery = TCloseQueryEvent::Of<&Refuse::Query>(&refuse);
    PostMessageW(dialog->Handle(), WM_CLOSE, 0, 0);
    PostMessageW(dialog->Handle(), WM_CLOSE, 0, 0);
    EXPECT_EQ(dialog->ShowModal(), mrCancel);
    EXPECT_EQ(refuse.asked, 2);
    // ShowModal on a form that is already showing must throw EInvalidOperation.
    EXPECT_THROW(
        {
            dialog->Show();
            dialog->ShowModal();
        },
        EInvalidOperation);
    // Show left the dialog visible after the throw, so it is hidden here.
    dialog->Hide();
}

// Notices its own destruction.
class WatchedForm : public TForm {
public:
    // gone points at a flag the destructor sets, so the test can see the deletion without touching
    // the deleted form.
    WatchedForm(bool* gone) : TForm(nullptr), gone_(gone) {}
    ~WatchedForm() override { *gone_ = true; }

private:
    bool* gone_;
};

// gone stays false through the two sent clicks and only turns true after Pump, so the deletion
// requested by Release waits for the queue.
TEST(FormTest, ReleaseDeletesTheFormAfterTheHandlerReturned) {
    bool gone = false;
    auto* form = TCustomForm::New<WatchedForm>(&gone);
    auto* button = new OkButton(form);
    button->SetParent(form);
    button->SetBounds(0, 0, 20, 20);
    struct Handler {
        TForm* form;
        bool* gone;
        // Starts true so the check fails if the handler never ran.
        bool goneInHandler = true;
        void Click(TObject*) {
            form->Release();
            form->SetCaption(L"still here");  // the form must survive this handler
            goneInHandler = *gone;
        }
    } handler{form, &gone};
    button->OnClick = TNotifyEvent::Of<&Handler::Click>(&handler);
    form->Show();
    SendMessageW(button->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    SendMessageW(button->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
    EXPECT_FALSE(handler.goneInHandler);
    EXPECT_FALSE(gone);
    Pump(50);
    EXPECT_TRUE(gone);
}

// Sets its create handler in its constructor, as a form built in code does.
class CreatedForm : public TForm {
public:
    // Sets OnCreate and OnDestroy and creates an edit, all in the constructor. The log must show
    // OnCreate running only after construction, when the edit exists.
    CreatedForm(TComponent* owner, EventLog* log) : TForm(owner), log_(log) {
        OnCreate = TNotifyEvent::Of<&CreatedForm::Created>(this);
        OnDestroy = TNotifyEvent::Of<&CreatedForm::Destroyed>(this);
        edit = new TEdit(this);
        edit->SetParent(this);
        alive_ = true;
    }
    // Cleared here so Destroyed can tell whether it ran before this destructor.
    ~CreatedForm() override { alive_ = false; }
    TEdit* edit = nullptr;

private:
    void Created(TObject*) { log_->Add(edit ? L"create with edit" : L"create"); }
    // The handler may use everything of the form.
    void Destroyed(TObject*) { log_->Add(alive_ && edit->Owner() == this ? L"destroy whole" : L"destroy too late"); }
    EventLog* log_;
    bool alive_ = false;
};

// OnDestroy must run while the form is whole, both on Free and when the owner's destruction takes
// the form with it.
TEST(FormTest, CreateRunsOnceTheFormIsBuiltAndDestroyWhileItIsWhole) {
    EventLog log;
    auto* form = TCustomForm::New<CreatedForm>(nullptr, &log);
    EXPECT_EQ(log.Joined(), L"create with edit");
    form->Free();
    EXPECT_EQ(log.Joined(), L"create with edit,destroy whole");
    // Also when the owner goes.
    log.entries.clear();
    TOwnedComponent<TComponent> owner(new TComponent(nullptr));
    // The test keeps no pointer to this form; the owner destroys it.
    TCustomForm::New<CreatedForm>(owner.get(), &log);
    owner.reset();
    EXPECT_EQ(log.Joined(), L"create with edit,destroy whole");
}

// bsNone gives WS_POPUP without a caption, so the window and client sizes are the same, 100x80.
// The elliptic region makes GetWindowRgn answer COMPLEXREGION, with the corner (1, 1) outside and
// the centre (50, 40) inside.
TEST(FormTest, BorderlessFormWithARegion) {
    TOwnedComponent<TForm> form(TCustomForm::New<TForm>(nullptr));
    form->SetBorderStyle(bsNone);
    form->SetBounds(50, 50, 100, 80);
    HWND wnd = form->Handle();
    EXPECT_EQ(GetWindowLongPtrW(wnd, GWL_STYLE) & WS_CAPTION, 0);
    EXPECT_NE(GetWindowLongPtrW(wnd, GWL_STYLE) & WS_POPUP, 0);
    // The system takes over the region passed to SetWindowRgn, so it is not deleted here.
    // GetWindowRgn copies into a separate region, which is deleted.
    SetWindowRgn(wnd, CreateEllipticRgn(0, 0, 100, 80), FALSE);
    form->Show();
    Pump(20);
    HRGN rgn = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(GetWindowRgn(wnd, rgn), COMPLEXREGION);
    EXPECT_FALSE(PtInRegion(rgn, 1, 1));
    EXPECT_TRUE(PtInRegion(rgn, 50, 40));
    DeleteObject(rgn);
    RECT r;
    GetWindowRect(wnd, &r);
    EXPECT_EQ(r.right - r.left, 100);
    EXPECT_EQ(r.bottom - r.top, 80);
    // The client area is the whole window.
    EXPECT_EQ(form->ClientWidth(), 100);
    EXPECT_TRUE(ScreenForms().FormCount() >= 1);
}

// fsStayOnTop maps to WS_EX_TOPMOST and bsToolWindow to WS_EX_TOOLWINDOW. Changing to bsSizeable
// recreates the window, so Handle is read again, and FindControl must map the new handle back to
// the form.
TEST(FormTest, FormStylesMapToWindowStyles) {
    TOwnedComponent<TForm> form(TCustomForm::New<TForm>(nullptr));
    form->SetFormStyle(fsStayOnTop);
    form->SetBorderStyle(bsToolWindow);
    HWND wnd = form->Handle();
    EXPECT_NE(GetWindowLongPtrW(wnd, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    EXPECT_NE(GetWindowLongPtrW(wnd, GWL_EXSTYLE) & WS_EX_TOOLWINDOW, 0);
    form->SetBorderStyle(bsSizeable);  // recreates the window
    EXPECT_NE(GetWindowLongPtrW(form->Handle(), GWL_STYLE) & WS_THICKFRAME, 0);
    EXPECT_EQ(FindControl(form->Handle()), form.get());
}

}  // namespace

namespace {

// fsMDIForm gives the frame an MDICLIENT window, whose class name is compared ignoring case. A
// child form created afterwards must be parented to that client window, counted by the frame,
// active once shown, and gone from the count when destroyed.
TEST(FormTest, MinimalMdiFrameWithAChild) {
    TOwnedComponent<TForm> frame(TCustomForm::New<TForm>(nullptr));
    frame->SetFormStyle(fsMDIForm);
    frame->SetBounds(0, 0, 400, 300);
    frame->HandleNeeded();
    ASSERT_NE(frame->ClientHandle(), nullptr);
    wchar_t cls[32];
    GetClassNameW(frame->ClientHandle(), cls, 32);
    EXPECT_EQ(_wcsicmp(cls, L"MDICLIENT"), 0);
    TOwnedComponent<TForm> child(TCustomForm::New<TForm>(nullptr));
    child->SetFormStyle(fsMDIChild);
    child->SetBounds(10, 10, 200, 100);
    child->HandleNeeded();
    EXPECT_EQ(GetParent(child->Handle()), frame->ClientHandle());
    EXPECT_EQ(frame->MDIChildCount(), 1);
    EXPECT_EQ(frame->MDIChildren(0), child.get());
    child->Show();
    EXPECT_EQ(frame->ActiveMDIChild(), child.get());
    child.reset();
    EXPECT_EQ(frame->MDIChildCount(), 0);
}

// CalcHintRect sizes the text within a width of 800. The rect is then moved to (20, 30) and shown;
// the hint must be visible and topmost and must leave the active window unchanged.
TEST(FormTest, HintWindowSizesAndShowsWithoutActivation) {
    TOwnedComponent<TForm> form(TCustomForm::New<TForm>(nullptr));
    form->SetBorderStyle(bsNone);
    form->Show();
    HWND active = GetActiveWindow();
    TOwnedComponent<THintWindow> hint(new THintWindow(nullptr));
    RECT r = hint->CalcHintRect(800, L"A hint");
    EXPECT_GT(r.right, 6);
    EXPECT_GT(r.bottom, 2);
    OffsetRect(&r, 20, 30);
    hint->ActivateHint(r, L"A hint");
    EXPECT_TRUE(IsWindowVisible(hint->Handle()));
    EXPECT_NE(GetWindowLongPtrW(hint->Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    EXPECT_EQ(GetActiveWindow(), active);
    EXPECT_EQ(hint->Color(), clInfoBk);
    // Given a parent window (the application's), the hint is owned by it
    // and stays a top-level window that can be seen.
    hint->SetParentWindow(form->Handle());
    hint->ActivateHint(r, L"A hint");
    EXPECT_EQ(GetWindow(hint->Handle(), GW_OWNER), form->Handle());
    // GA_PARENT of a top-level window is the desktop, so the owner form did not become the hint's
    // parent.
    EXPECT_EQ(GetAncestor(hint->Handle(), GA_PARENT), GetDesktopWindow());
    EXPECT_TRUE(IsWindowVisible(hint->Handle()));
    // After ReleaseHandle the hint holds no window handle.
    hint->ReleaseHandle();
    EXPECT_FALSE(hint->HandleAllocated());
}

}  // namespace

namespace {

// A graphic control that paints itself and counts clicks.
class ClickTarget : public TGraphicControl {
public:
    using TGraphicControl::TGraphicControl;
    int clicks = 0;
    void Click() override {
        ++clicks;
        TGraphicControl::Click();
    }

protected:
    // Fills its client rect with RGB(250, 10, 10), the colour the test later reads inside the
    // target's bounds 200..230 by 10..40.
    void Paint() override {
        Canvas()->Brush()->SetColor(static_cast<TColor>(RGB(250, 10, 10)));
        RECT r = ClientRect();
        Canvas()->FillRect(r);
    }
};

struct PopupClicks {
    EventLog log;
    // Logs the caption of the clicked item; the sender is the TMenuItem.
    void Click(TObject* s) { log.Add(static_cast<TMenuItem*>(s)->Caption()); }
};

// Builds one form with a top-aligned panel holding a graphic control, plus an edit, a combo and a
// popup menu on the panel. It then checks painting on screen and off screen, Tab focus movement,
// and clicks reaching both the graphic control and a menu item.
TEST(FormTest, AShownFormWithEditComboPanelGraphicAndPopupMenu) {
    TOwnedComponent<TForm> form(TCustomForm::New<TForm>(nullptr));
    form->SetBorderStyle(bsNone);
    form->SetBounds(50, 50, 320, 200);
    auto* panel = new TPanel(form.get());
    panel->SetParent(form.get());
    panel->SetAlign(alTop);
    panel->SetHeight(60);
    panel->SetColor(static_cast<TColor>(RGB(0, 90, 0)));
    auto* target = new ClickTarget(form.get());
    target->SetParent(panel);
    target->SetBounds(200, 10, 30, 30);
    auto* edit = new TEdit(form.get());
    edit->SetParent(form.get());
    edit->SetBounds(10, 80, 120, 21);
    auto* combo = new TComboBox(form.get());
    combo->SetParent(form.get());
    combo->SetBounds(10, 120, 120, 21);
    combo->Items()->Add(L"alpha");
    combo->Items()->Add(L"beta");
    auto* menu = new TPopupMenu(form.get());
    PopupClicks clicks;
    for (const wchar_t* caption : {L"Copy", L"Paste"}) {
        auto* item = new TMenuItem(menu);
        item->SetCaption(caption);
        item->OnClick = TNotifyEvent::Of<&PopupClicks::Click>(&clicks);
        menu->Items()->Add(item);
    }
    panel->SetPopupMenu(menu);
    form->SetActiveControl(edit);
    form->Show();
    Pump(30);

    // Painted: the panel and its graphic child are on screen.
    form->Update();
    // GetPixel reads the panel's window DC, so it sees what is on screen. PaintTo then checks the
    // same pixel off screen.
    HDC dc = GetDC(panel->Handle());
    EXPECT_EQ(GetPixel(dc, 100, 30), RGB(0, 90, 0));
    EXPECT_EQ(GetPixel(dc, 210, 20), RGB(250, 10, 10));
    ReleaseDC(panel->Handle(), dc);
    TestDib dib(320, 200);
    form->PaintTo(dib.dc, 0, 0);
    // The panel is aligned to the top of a borderless form, so panel and form coordinates
    // coincide, and (210, 20) lands in the target again.
    EXPECT_EQ(dib.At(210, 20), RGB(250, 10, 10));

    // Focused: the active control has the focus; Tab moves to the combo.
    EXPECT_TRUE(edit->Focused());
    // The sent Tab moves the focus synchronously to the combo, the next control in creation order.
    SendMessageW(edit->Handle(), WM_KEYDOWN, VK_TAB, 1);
    EXPECT_TRUE(combo->Focused());
    EXPECT_EQ(form->ActiveControl(), combo);

    // Clicked: the graphic control through its parent, the menu item
    // through the popup loop.
    SendMessageW(panel->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(205, 15));
    // The panel window receives the mouse at (205, 15), which falls inside the graphic control,
    // and passes the click on to it.
    SendMessageW(panel->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(205, 15));
    EXPECT_EQ(target->clicks, 1);
    // The keys are posted before WM_CONTEXTMENU because the popup runs its own loop inside that
    // send. The loop takes Down, then Return, which picks the first item, Copy.
    PostMessageW(PopupListWindow(), WM_KEYDOWN, VK_DOWN, 0);
    PostMessageW(PopupListWindow(), WM_KEYDOWN, VK_RETURN, 0);
    POINT p = panel->ClientToScreen({20, 20});
    SendMessageW(panel->Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(panel->Handle()), MAKELPARAM(p.x, p.y));
    Pump(30);
    EXPECT_EQ(clicks.log.Joined(), L"Copy");
}

}  // namespace

namespace {

// Freeing the panel destroys its child e1. e1 must drop out of ActiveControl, the form's controls,
// the tab order and the form's component list, leaving only e2. SelectNext from null then lands on
// e2.
TEST(FormTest, DeletingControlsLeavesNoDanglingLinks) {
    TOwnedComponent<TForm> form(TCustomForm::New<TForm>(nullptr));
    form->SetBorderStyle(bsNone);
    auto* panel = new TPanel(form.get());
    panel->SetParent(form.get());
    auto* e1 = new TEdit(form.get());
    e1->SetParent(panel);
    auto* e2 = new TEdit(form.get());
    e2->SetParent(form.get());
    e2->SetTop(50);
    form->SetActiveControl(e1);
    form->Show();
    Pump(10);
    EXPECT_TRUE(e1->Focused());
    panel->Free();  // takes e1 with it
    EXPECT_EQ(form->ActiveControl(), nullptr);
    EXPECT_EQ(form->ControlCount(), 1);
    std::vector<TWinControl*> order;
    form->GetTabOrderList(order);
    EXPECT_EQ(order, std::vector<TWinControl*>{e2});
    EXPECT_EQ(form->ComponentCount(), 1);  // e1 left its owner too
    form->SelectNext(nullptr, true, true);
    Pump(10);
    EXPECT_TRUE(e2->Focused());
}

}  // namespace

namespace {

// A button-like control with an accelerator in its caption.
class AccelButton : public TCustomControl {
public:
    using TCustomControl::TCustomControl;
    int clicks = 0;
    int wheelDowns = 0;
    // Answers CM_DIALOGCHAR itself when the character after '&' in the caption matches WParam
    // ignoring case; for "&Open" that is 'O' or 'o'. It counts a click, sets Result to 1 and skips
    // the inherited Dispatch. The amp + 1 < size test covers a trailing '&'.
    void Dispatch(TMessage& msg) override {
        if (msg.Msg == CM_DIALOGCHAR) {
            std::wstring c = Caption();
            size_t amp = c.find(L'&');
            if (amp != std::wstring::npos && amp + 1 < c.size() &&
                towupper(c[amp + 1]) == towupper(static_cast<wchar_t>(msg.WParam))) {
                ++clicks;
                msg.Result = 1;
                return;
            }
        }
        TCustomControl::Dispatch(msg);
    }
    // Counts the notch and returns true, marking the wheel as handled.
    bool DoMouseWheelDown(TShiftState, POINT) override {
        ++wheelDowns;
        return true;
    }
};

struct KeyHook {
    TWndMethod old;
    int swallowed = 0;
    // Swallows CN_KEYDOWN for Tab with Result 1 and passes every other message to the saved
    // WindowProc.
    void Proc(TMessage& msg) {
        if (msg.Msg == CN_KEYDOWN && msg.WParam == VK_TAB) {
            ++swallowed;
            msg.Result = 1;
            return;
        }
        old(msg);
    }
};

TEST_F(FocusTest, AcceleratorsKeyHooksAndTheMouseWheel) {
    auto* button = new AccelButton(form);
    button->SetParent(form);
    button->SetBounds(200, 130, 60, 24);
    button->SetCaption(L"&Open");
    // A character that the focused control does not take is an accelerator.
    panel->SetFocus();
    Pump(10);
    // The panel does not take the character, so WM_CHAR 'o' reaches the button as a dialog
    // character.
    SendMessageW(panel->Handle(), WM_CHAR, L'o', 1);
    EXPECT_EQ(button->clicks, 1);
    // Alt+key reaches it from anywhere.
    edit1->SetFocus();
    // Bit 29 of lParam is the context code, set when Alt is held.
    SendMessageW(edit1->Handle(), WM_SYSCHAR, L'O', 1 | (1 << 29));
    EXPECT_EQ(button->clicks, 2);
    // Plain characters go into an edit.
    SendMessageW(edit1->Handle(), WM_CHAR, L'o', 1);
    EXPECT_EQ(button->clicks, 2);
    // The edit keeps the character, and the click count stays at 2.
    EXPECT_EQ(edit1->Text(), L"o");

    // A WindowProc hook sees the key as CN_KEYDOWN and can swallow it.
    KeyHook hook;
    // The hook chains to the saved WindowProc and is put back before the test goes on.
    hook.old = edit1->WindowProc;
    edit1->WindowProc = TWndMethod::Of<&KeyHook::Proc>(&hook);
    PressTab(edit1, false);
    EXPECT_EQ(hook.swallowed, 1);
    EXPECT_TRUE(edit1->Focused());
    edit1->WindowProc = hook.old;

    // The wheel: a child that does not take it passes it to its parent.
    auto* inner = new TPanel(form);
    inner->SetParent(button);
    // The high word of WParam is the wheel delta; -WHEEL_DELTA is one notch down. The inner
    // panel's parent is the button, so the panel passes the wheel up to it.
    inner->Perform(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), 0);
    EXPECT_EQ(button->wheelDowns, 1);
}

}  // namespace

namespace {

TEST(FormTest, CursorsOfControlsAndOfTheScreen) {
    TOwnedComponent<TForm> form(TCustomForm::New<TForm>(nullptr));
    form->SetBorderStyle(bsNone);
    form->SetBounds(100, 100, 200, 100);
    auto* label = new TLabel(form.get());
    label->SetParent(form.get());
    label->SetAutoSize(false);
    label->SetBounds(10, 10, 50, 30);
    auto* edit = new TEdit(form.get());
    edit->SetParent(form.get());
    edit->SetBounds(100, 10, 80, 21);
    form->Show();
    Pump(10);
    HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW), hand = LoadCursorW(nullptr, IDC_HAND),
            wait = LoadCursorW(nullptr, IDC_WAIT), cross = LoadCursorW(nullptr, IDC_CROSS);
    // Moves the real cursor to a form-relative point, using the form's origin at (100, 100),
    // borderless so the client and window origins match. The cursor is reset to the arrow before
    // WM_SETCURSOR, so the returned cursor is the one the handling chose.
    auto cursorAt = [&](int x, int y, HWND wnd) {
        SetCursorPos(100 + x, 100 + y);
        ::SetCursor(arrow);
        SendMessageW(wnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(wnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        return GetCursor();
    };
    // SetCursor takes the resource id as an int, so the IDC_ pointer value is narrowed.
    label->SetCursor(static_cast<int>(reinterpret_cast<ULONG_PTR>(IDC_HAND)));
    form->SetCursor(static_cast<int>(reinterpret_cast<ULONG_PTR>(IDC_CROSS)));
    EXPECT_EQ(cursorAt(20, 20, form->Handle()), hand);   // over the label
    EXPECT_EQ(cursorAt(20, 70, form->Handle()), cross);  // over the form itself
    EXPECT_NE(cursorAt(110, 15, edit->Handle()), hand);  // the edit keeps its own
    // The screen's cursor goes before everything, child windows included.
    Screen->SetCursor(static_cast<int>(reinterpret_cast<ULONG_PTR>(IDC_WAIT)));
    EXPECT_EQ(cursorAt(20, 20, form->Handle()), wait);
    EXPECT_EQ(cursorAt(110, 15, edit->Handle()), wait);
    // 0 clears the screen cursor, and the label's own cursor shows again.
    Screen->SetCursor(0);
    EXPECT_EQ(cursorAt(20, 20, form->Handle()), hand);
}

}  // namespace

namespace {

// One set of handlers shared by several forms; each entry is prefixed with the sender's name.
// action is the value OnClose hands back, and swallow is a key code that Key clears.
struct FormEvents {
    EventLog log;
    TCloseAction action = caHide;
    WORD swallow = 0;
    void Show(TObject* s) { log.Add(L"show:" + static_cast<TComponent*>(s)->Name()); }
    void Hide(TObject* s) { log.Add(L"hide:" + static_cast<TComponent*>(s)->Name()); }
    void Activate(TObject* s) { log.Add(L"activate:" + static_cast<TComponent*>(s)->Name()); }
    void Deactivate(TObject* s) { log.Add(L"deactivate:" + static_cast<TComponent*>(s)->Name()); }
    void Close(TObject*, TCloseAction& a) { a = action; }
    void Key(TObject* s, WORD& key, TShiftState) {
        log.Add(L"key:" + static_cast<TComponent*>(s)->Name());
        if (key == swallow) key = 0;
    }
    void Attach(TForm* f) {
        f->OnShow = TNotifyEvent::Of<&FormEvents::Show>(this);
        f->OnHide = TNotifyEvent::Of<&FormEvents::Hide>(this);
        f->OnActivate = TNotifyEvent::Of<&FormEvents::Activate>(this);
        f->OnDeactivate = TNotifyEvent::Of<&FormEvents::Deactivate>(this);
        f->OnClose = TCloseEvent::Of<&FormEvents::Close>(this);
    }
};

// A form is marked fsShowing while it is on its way to the screen (its
// OnShow and the showing of its window), and only then, however that ends.
TEST(FormTest, ShowingIsMarkedOnlyWhileTheFormIsBeingShown) {
    struct Watch {
        TForm* form = nullptr;
        bool showingInOnShow = false;
        bool fail = false;
        void Show(TObject*) {
            // Records whether fsShowing was set while OnShow ran, before any throw.
            showingInOnShow = form->FormState().Contains(fsShowing);
            if (fail) throw std::runtime_error("show refused");
        }
    } watch;
    TOwnedComponent<TForm> form(TCustomForm::New<TForm>(nullptr));
    form->SetBounds(20, 20, 120, 80);
    watch.form = form.get();
    form->OnShow = TNotifyEvent::Of<&Watch::Show>(&watch);
    EXPECT_FALSE(form->FormState().Contains(fsShowing));
    form->Show();
    EXPECT_TRUE(watch.showingInOnShow);
    EXPECT_FALSE(form->FormState().Contains(fsShowing));
    EXPECT_TRUE(form->FormState().Contains(fsVisible));
    form->Hide();
    watch.fail = true;
    watch.showingInOnShow = false;
    // Even when OnShow throws, it must have seen fsShowing, and fsShowing must be cleared after
    // the exception leaves Show.
    EXPECT_THROW(form->Show(), std::runtime_error);
    EXPECT_TRUE(watch.showingInOnShow);
    EXPECT_FALSE(form->FormState().Contains(fsShowing));
    form->OnShow = nullptr;
}

// Showing b after a must log a deactivate of a before b's activate. Closing b then depends on the
// action the close handler returns.
TEST(FormTest, ShowHideActivationAndClosing) {
    FormEvents ev;
    TOwnedComponent<TForm> a(TCustomForm::New<TForm>(nullptr));
    a->SetName(L"a");
    a->SetBounds(20, 20, 120, 80);
    TOwnedComponent<TForm> b(TCustomForm::New<TForm>(nullptr));
    b->SetName(L"b");
    b->SetBounds(200, 20, 120, 80);
    ev.Attach(a.get());
    ev.Attach(b.get());
    a->Show();
    Pump(10);
    b->Show();
    Pump(10);
    EXPECT_TRUE(b->Active());
    EXPECT_FALSE(a->Active());
    EXPECT_EQ(ev.log.Joined(), L"show:a,activate:a,show:b,deactivate:a,activate:b");

    // Close hides by default; the close handler can keep the form or free it.
    ev.log.entries.clear();
    ev.action = caNone;
    // caNone keeps the form on screen.
    b->Close();
    EXPECT_TRUE(IsWindowVisible(b->Handle()));
    ev.action = caHide;
    b->Close();
    EXPECT_FALSE(IsWindowVisible(b->Handle()));
    EXPECT_EQ(ev.log.entries.front(), L"hide:b");
    ev.action = caFree;
    ev.log.entries.clear();
    a->Close();
    // caFree deletes the form later, so the pointer is taken out of its holder to avoid a second
    // delete. Until Pump runs, the form stays in the screen's list.
    TForm* freed = a.release();
    EXPECT_TRUE(ev.log.entries.empty());  // not hidden: it goes
    bool listed = false;
    for (int i = 0; i < Screen->FormCount(); ++i) listed = listed || Screen->Forms(i) == freed;
    EXPECT_TRUE(listed);  // still there while the close runs
    Pump(20);
    listed = false;
    for (int i = 0; i < Screen->FormCount(); ++i) listed = listed || Screen->Forms(i) == freed;
    EXPECT_FALSE(listed);  // deleted from the queue afterwards
}

// Both centre coordinates of the window must match those of the work area after the same integer
// halving. Keeping only biSystemMenu leaves WS_SYSMENU without the minimize and maximize boxes.
// The alpha blend makes a layered window with alpha 128 and LWA_ALPHA.
TEST(FormTest, PositionStateIconsAndAlphaBlend) {
    TOwnedComponent<TForm> form(TCustomForm::New<TForm>(nullptr));
    form->SetBounds(0, 0, 200, 100);
    form->SetPosition(poScreenCenter);
    form->SetBorderIcons({biSystemMenu});
    form->SetAlphaBlend(true);
    form->SetAlphaBlendValue(128);
    form->Show();
    Pump(10);
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    RECT r;
    GetWindowRect(form->Handle(), &r);
    EXPECT_EQ((r.left + r.right) / 2, (work.left + work.right) / 2);
    EXPECT_EQ((r.top + r.bottom) / 2, (work.top + work.bottom) / 2);
    LONG_PTR style = GetWindowLongPtrW(form->Handle(), GWL_STYLE);
    EXPECT_NE(style & WS_SYSMENU, 0);
    EXPECT_EQ(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX), 0);
    BYTE alpha = 0;
    DWORD flags = 0;
    ASSERT_TRUE(GetLayeredWindowAttributes(form->Handle(), nullptr, &alpha, &flags));
    EXPECT_EQ(alpha, 128);
    EXPECT_NE(flags & LWA_ALPHA, 0u);

    // A maximize and a return to normal each need a pump before the window state is read.
    form->SetWindowState(wsMaximized);
    Pump(10);
    EXPECT_TRUE(IsZoomed(form->Handle()));
    form->SetWindowState(wsNormal);
    Pump(10);
    EXPECT_FALSE(IsZoomed(form->Handle()));
    EXPECT_EQ(form->WindowState(), wsNormal);
    form->Hide();
}

// Without KeyPreview only the edit's OnKeyDown runs. With it, the form's handler runs first for
// each key, and clearing VK_F5 there keeps the key from the edit. That gives form then edit for
// F6, and the form alone for F5.
TEST_F(FocusTest, KeyPreviewLetsTheFormSeeKeysFirst) {
    FormEvents ev;
    ev.swallow = VK_F5;
    form->SetName(L"form");
    form->OnKeyDown = TKeyEvent::Of<&FormEvents::Key>(&ev);
    edit1->OnKeyDown = TKeyEvent::Of<&FormEvents::Key>(&ev);
    edit1->SetFocus();
    Pump(10);
    SendMessageW(edit1->Handle(), WM_KEYDOWN, VK_F6, 1);
    EXPECT_EQ(ev.log.Joined(), L"key:edit1");  // without preview only the edit
    form->SetKeyPreview(true);
    ev.log.entries.clear();
    SendMessageW(edit1->Handle(), WM_KEYDOWN, VK_F6, 1);
    SendMessageW(edit1->Handle(), WM_KEYDOWN, VK_F5, 1);  // swallowed by the form
    EXPECT_EQ(ev.log.Joined(), L"key:form,key:edit1,key:form");
}

}  // namespace
