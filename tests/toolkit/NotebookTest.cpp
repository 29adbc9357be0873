/*
 * Drives a real notebook control on a shown form and checks Win32 window state. Each test starts
 * from a fixture that builds a form, a three-page notebook and an event log. It then selects,
 * frees or reparents pages and checks both the notebook's own answers and which page windows are
 * visible. The page-changed event feeds the log with the active page name, so a test can read back
 * the order of selection changes. Visibility is judged with IsWindowVisible, which is true only
 * when a window and every ancestor are visible.
 */
#include <gtest/gtest.h>

#include "WindowTestSupport.h"
#include "toolkit/windows/ExtCtrls.h"
#include "toolkit/windows/Forms.h"
#include "toolkit/windows/Notebook.h"

namespace {

struct PageLog {
    EventLog log;
    // Casts the sender to TNotebook, so this handler only suits notebook events; each call appends
    // the page name that is active after the change.
    void Changed(TObject* s) { log.Add(static_cast<TNotebook*>(s)->ActivePage()); }
};

class NotebookTest : public ::testing::Test {
protected:
    void SetUp() override {
        form = TCustomForm::New<TForm>(nullptr);
        form->SetBounds(50, 50, 400, 300);
        notebook = new TNotebook(form);
        notebook->SetParent(form);
        notebook->SetBounds(0, 102, 380, 150);
        for (const wchar_t* name : {L"page1", L"page2", L"page3"}) notebook->AddPage(name);
        // Connected after the pages are added, so the log starts with the tests' own selections.
        notebook->OnPageChanged = TNotifyEvent::Of<&PageLog::Changed>(&log);
        form->Show();
        Pump(20);
    }
    // Freeing the form is the only cleanup; the notebook and any panels a test adds are created
    // with the form as owner.
    void TearDown() override { form->Free(); }
    bool PageShows(int i) { return IsWindowVisible(notebook->Pages(i)->Handle()) != FALSE; }

    TForm* form = nullptr;
    TNotebook* notebook = nullptr;
    PageLog log;
};

TEST_F(NotebookTest, FirstPageShowsAndPagesFillTheNotebook) {
    EXPECT_EQ(notebook->PageCount(), 3);
    EXPECT_EQ(notebook->ActivePage(), L"page1");
    EXPECT_EQ(notebook->PageIndex(), 0);
    EXPECT_TRUE(PageShows(0));
    EXPECT_FALSE(PageShows(1));
    RECT r{};
    GetClientRect(notebook->Pages(1)->Handle(), &r);
    EXPECT_EQ(notebook->Pages(0)->Width(), 380);
    EXPECT_EQ(notebook->Pages(0)->Height(), 150);
}

TEST_F(NotebookTest, SelectionByNameAndIndex) {
    struct Case {
        const wchar_t* select;
        const wchar_t* active;
        int shown;
    };
    // Cases run in order, and each starts from the state the one before left: after page3 and
    // PAGE2 the active page is page2, and the unknown and empty names must leave it there.
    const Case cases[] = {
        {L"page3", L"page3", 2}, {L"PAGE2", L"page2", 1},  // letter case ignored
        {L"page9", L"page2", 1},                           // unknown: nothing changes
        {L"", L"page2", 1},      {L"page1", L"page1", 0},
    };
    for (const Case& c : cases) {
        notebook->SetActivePage(c.select);
        EXPECT_EQ(notebook->ActivePage(), c.active) << c.select;
        for (int i = 0; i < 3; ++i) EXPECT_EQ(PageShows(i), i == c.shown) << c.select << " page " << i;
    }
    // Only the three selections that changed the page are logged; the unknown and empty names
    // raised no event.
    EXPECT_EQ(log.log.Joined(), L"page3,page2,page1");

    // Both indexes are outside the three pages and are ignored, so the index stays at 0 from the
    // last case.
    notebook->SetPageIndex(7);
    notebook->SetPageIndex(-1);
    EXPECT_EQ(notebook->PageIndex(), 0);
    EXPECT_EQ(notebook->PageByName(L"page2"), notebook->Pages(1));
    EXPECT_EQ(notebook->PageByName(L"nope"), nullptr);
}

TEST_F(NotebookTest, ControlsOnAPageShowOnlyWithIt) {
    auto* panel = new TPanel(form);
    panel->SetParent(notebook->PageByName(L"page2"));
    panel->SetBounds(5, 5, 50, 20);
    // The panel sits on page2 while page1 is active, so it does not count as showing until page2
    // is selected.
    EXPECT_FALSE(panel->Showing());
    notebook->SetActivePage(L"page2");
    EXPECT_TRUE(panel->Showing());
    EXPECT_TRUE(IsWindowVisible(panel->Handle()));
}

TEST_F(NotebookTest, PublishedActivePage) {
    // Writing the published ActivePage by name selects the page as SetActivePage does, and
    // PageIndex follows to 2.
    EXPECT_TRUE(WriteStrProp(notebook, L"ActivePage", L"page3"));
    EXPECT_EQ(ReadStrProp(notebook, L"ActivePage"), L"page3");
    EXPECT_EQ(ReadOrdProp(notebook, L"PageIndex"), 2);
}

TEST_F(NotebookTest, FreeingTheActivePageSelectsANeighbour) {
    notebook->SetActivePage(L"page3");
    // Freeing the active last page moves the selection to the page before it, and that page's
    // window is made visible.
    notebook->Pages(2)->Free();
    EXPECT_EQ(notebook->PageCount(), 2);
    EXPECT_EQ(notebook->ActivePage(), L"page2");
    EXPECT_TRUE(PageShows(1));
    // Freeing a page before the active one keeps page2 active but shifts its index from 1 to 0.
    notebook->Pages(0)->Free();
    EXPECT_EQ(notebook->PageIndex(), 0);
    EXPECT_EQ(notebook->ActivePage(), L"page2");
}

// The dialog window's way: panels wait on the pages of a hidden notebook
// and are moved onto the form one at a time, keeping their windows.
TEST_F(NotebookTest, HiddenHolderKeepsPanelsUntilOneMovesOntoTheForm) {
    auto* dialog = TCustomForm::New<TForm>(form);
    dialog->SetBounds(60, 60, 300, 200);
    auto* holder = new TNotebook(dialog);
    holder->SetParent(dialog);
    // With the holder hidden, nothing on its pages is visible, even after the dialog is shown.
    holder->SetVisible(false);
    auto* access = new TPanel(dialog);
    auto* other = new TPanel(dialog);
    access->SetParent(holder->AddPage(L"page1"));
    other->SetParent(holder->AddPage(L"page2"));
    dialog->Show();
    Pump(20);
    HWND accessWindow = access->Handle();
    EXPECT_FALSE(access->Showing());
    EXPECT_FALSE(other->Showing());

    access->SetParent(dialog);
    access->SetBounds(0, 0, 200, 100);
    // Reparenting keeps the panel's window: the handle from before the move is still its handle,
    // now a child of the dialog.
    EXPECT_EQ(access->Handle(), accessWindow);
    EXPECT_EQ(GetParent(accessWindow), dialog->Handle());
    EXPECT_TRUE(access->Showing());
    EXPECT_TRUE(IsWindowVisible(accessWindow));
    EXPECT_FALSE(other->Showing());

    // And back into the holder: hidden again, still the same window.
    access->SetParent(holder->Pages(0));
    EXPECT_EQ(access->Handle(), accessWindow);
    EXPECT_FALSE(IsWindowVisible(accessWindow));
}

}  // namespace
