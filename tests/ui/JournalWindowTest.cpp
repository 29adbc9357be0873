// The journal window on the test display: its edges and band, the minimum
// size, the region and shadow after a resize, the rows of a real journal
// with pending records (newest first, filtered by the word for "blocked"),
// the search edit's undo and clearing after the question.
#include <gtest/gtest.h>

#include <windows.h>

#include <psapi.h>

#include <string>
#include <vector>

#include "common/Constants.h"
#include "common/RegistryStore.h"
#include "controls/forms/FcBmpBtn.h"
#include "tests/support/Pump.h"
#include "tests/support/Scratch.h"
#include "tests/ui/UiTestSupport.h"
#include "tests/ui/WindowShot.h"
#include "toolkit/graphics/GdiScopes.h"
#include "toolkit/windows/ExtCtrls.h"
#include "toolkit/windows/VirtualTrees.h"
#include "ui/app/GlobalParams.h"
#include "ui/app/uLang.h"
#include "ui/dialogs/DialogBridge.h"
#include "ui/lists/JournalFile.h"
#include "ui/lists/JournalRows.h"
#include "ui/lists/uFrmEvents.h"
#include "ui/widgets/FwBmpEdit.h"
#include "ui/widgets/uFrmShaddow.h"

namespace {

// Records the presses on the edges instead of starting the size loop, which
// would wait for a real mouse.
class TRecordingEvents : public TfrmEvents {
public:
    using TfrmEvents::TfrmEvents;
    // Directions passed to StartSizeMove, in press order. Tests compare the whole sequence, so it
    // is cleared before each new phase.
    std::vector<int> sizes;

protected:
    // Only appends the direction. A press on an edge can then be checked without the size loop
    // ever running.
    void StartSizeMove(int direction) override { sizes.push_back(direction); }
};

// Base seconds for every record's time. Each record adds an offset to it, so a larger offset means
// a newer record.
constexpr int64_t kSeconds = 1700000000;

std::wstring Data(int protocol, const wchar_t* ip, int port, int64_t seconds) {
    return L"0_0_0_" + std::to_wstring(protocol) + L"_1_" + ip + L"_" + std::to_wstring(port) + L"_100_" +
           std::to_wstring(seconds);
}

// Screen left, top, width and height, so a whole window placement can be compared as one vector.
std::vector<int> Bounds(HWND wnd) {
    RECT r{};
    GetWindowRect(wnd, &r);
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

class JournalWindow : public ::testing::Test {
protected:
    // Each test gets its own registry key and folder, so journals and pending records never leak
    // between tests.
    ScratchRegistry store{L"journalwin"};
    ScratchDir dir{L"uijwin"};
    PlatformScope platform;
    // Set only by Make. TearDown frees it when set.
    TRecordingEvents* form = nullptr;

    void SetUp() override {
        // English texts, so the expected words "blocked", "asked" and "allowed" match.
        CurrentLanguage = 0;
        // The lambda stored in dataFolder has no captures, so it can only reach static storage.
        // Reassigning the string in each SetUp points it at this test's scratch folder.
        static std::wstring folder;
        folder = dir.path();
        platform->dataFolder = [] { return folder; };
        // The events key must exist so Pending can write below it and StoreListSubkeys has a key
        // to list.
        StoreCreateKey(kKeyEvents);
    }
    void TearDown() override {
        if (form) form->Free();
        // The global would otherwise still point at the freed form.
        frmEvents = nullptr;
        ResetDialogBridge();
        // Every test of this fixture ends with the language index at 1.
        CurrentLanguage = 1;
    }
    // Creates the form through New, publishes it as the global frmEvents, shows it, and pumps
    // messages so the shown window's pending work runs before any check.
    void Make() {
        form = TCustomForm::New<TRecordingEvents>(nullptr);
        frmEvents = form;
        form->Show();
        Pump(60);
    }
    // Each wide character is cut to its low byte, so only ASCII text survives. Every line gets
    // CRLF, and the whole file replaces events.log in the scratch folder.
    void WriteJournal(const std::vector<std::wstring>& lines) {
        std::string bytes;
        for (const auto& l : lines) {
            for (wchar_t c : l) bytes.push_back(static_cast<char>(c));
            bytes += "\r\n";
        }
        WriteFileBytes(dir / L"events.log", bytes);
    }
    // A pending record is a subkey named name below the events key. It holds the program path, an
    // empty debug value, and a value named by the kind that holds the data string.
    void Pending(const std::wstring& name, const std::wstring& kind, const std::wstring& data,
                 const std::wstring& path) {
        StoreWriteString(StorePath(kKeyEvents, name), L"path", path);
        StoreWriteString(StorePath(kKeyEvents, name), L"debug", L"");
        StoreWriteString(StorePath(kKeyEvents, name), kind, data);
    }
    // Walks only visible nodes, so rows hidden by a filter are left out. The texts come in display
    // order, top to bottom.
    std::vector<std::wstring> Shown(int column) {
        std::vector<std::wstring> out;
        TVirtualStringTree* tree = form->VSTEvents;
        for (PVirtualNode n = tree->GetFirstVisible(); n; n = tree->GetNextVisible(n))
            out.push_back(tree->Text(n, column));
        return out;
    }
    // Perform delivers down and up synchronously, at client coordinates, without the message
    // queue.
    void Press(TControl* target, int x, int y) {
        target->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        target->Perform(WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    }
};

// For a 932 by 568 client area, each edge band is 3 pixels thick: x 0 to 2 is left and 929 to 931
// is right. Corners take the first 10 pixels along each edge. So (9,1) is top-left but (10,1) is
// top, and (922,566) is bottom-right but (921,566) is bottom.
TEST(JournalZones, EdgesAndCornersMapToTheSizeDirections) {
    struct Case {
        int x, y, direction;
    };
    const Case cases[] = {
        {0, 200, WMSZ_LEFT},
        {2, 200, WMSZ_LEFT},
        {3, 200, 0},
        {931, 200, WMSZ_RIGHT},
        {929, 200, WMSZ_RIGHT},
        {928, 200, 0},
        {400, 0, WMSZ_TOP},
        {400, 567, WMSZ_BOTTOM},
        {400, 565, WMSZ_BOTTOM},
        {400, 564, 0},
        {0, 0, WMSZ_TOPLEFT},
        {9, 1, WMSZ_TOPLEFT},
        {10, 1, WMSZ_TOP},
        {1, 9, WMSZ_TOPLEFT},
        {1, 10, WMSZ_LEFT},
        {925, 2, WMSZ_TOPRIGHT},
        {930, 9, WMSZ_TOPRIGHT},
        {1, 560, WMSZ_BOTTOMLEFT},
        {9, 566, WMSZ_BOTTOMLEFT},
        {931, 567, WMSZ_BOTTOMRIGHT},
        {922, 566, WMSZ_BOTTOMRIGHT},
        {921, 566, WMSZ_BOTTOM},
        {400, 300, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(JournalResizeZoneAt(c.x, c.y, 932, 568), c.direction) << c.x << "," << c.y;
    EXPECT_EQ(JournalResizeCursor(WMSZ_LEFT), 32644);        // IDC_SIZEWE
    EXPECT_EQ(JournalResizeCursor(WMSZ_BOTTOM), 32645);      // IDC_SIZENS
    EXPECT_EQ(JournalResizeCursor(WMSZ_TOPLEFT), 32642);     // IDC_SIZENWSE
    EXPECT_EQ(JournalResizeCursor(WMSZ_BOTTOMLEFT), 32643);  // IDC_SIZENESW
    // A point in no zone gives direction 0, and direction 0 gives cursor 0.
    EXPECT_EQ(JournalResizeCursor(0), 0);
}

// With a 1920-pixel screen and a 932-pixel window, the expected left is (1920 - 932) / 2 = 494.
// The tolerance of 1 covers the rounding of the integer division.
TEST_F(JournalWindow, IsABorderlessTopmostToolWindowOfItsSizeCentred) {
    Make();
    EXPECT_EQ(form->ClientWidth(), 932);
    EXPECT_EQ(form->ClientHeight(), 568);
    const LONG ex = GetWindowLongW(form->Handle(), GWL_EXSTYLE);
    EXPECT_TRUE(ex & WS_EX_TOOLWINDOW);
    EXPECT_TRUE(ex & WS_EX_TOPMOST);
    EXPECT_FALSE(GetWindowLongW(form->Handle(), GWL_STYLE) & WS_CAPTION);
    const int screenW = GetSystemMetrics(SM_CXSCREEN), screenH = GetSystemMetrics(SM_CYSCREEN);
    EXPECT_NEAR(form->Left(), (screenW - form->Width()) / 2, 1);
    EXPECT_NEAR(form->Top(), (screenH - form->Height()) / 2, 1);
}

TEST_F(JournalWindow, EdgesStartTheSizeLoopAndTheBandDragsUnlessMaximised) {
    Make();
    // A known starting place, so the drag below has exact expected coordinates.
    form->SetBounds(50, 40, 932, 568);
    Pump(20);
    // By the zone table these presses are the left edge, the bottom-right corner and the bottom
    // edge.
    Press(form, 1, 300);
    Press(form, 931, 567);
    Press(form, 400, 566);
    Press(form, 400, 300);  // on the tree: its own press
    // The press on the tree never reaches StartSizeMove, so only three directions are recorded.
    EXPECT_EQ(form->sizes, (std::vector<int>{WMSZ_LEFT, WMSZ_BOTTOMRIGHT, WMSZ_BOTTOM}));

    // Dragging by the band moves the window by the mouse's way.
    SetCursorPos(300, 60);
    // The cursor and the message point both move by (40, 30), so the window goes from (50, 40) to
    // (90, 70).
    form->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(250, 20));
    SetCursorPos(340, 90);
    form->Perform(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(290, 50));
    form->Perform(WM_LBUTTONUP, 0, MAKELPARAM(290, 50));
    Pump(20);
    EXPECT_EQ(form->Left(), 90);
    EXPECT_EQ(form->Top(), 70);

    // While maximised, neither edge presses nor a band drag may change anything. The bounds taken
    // here must still hold at the end.
    form->SetWindowState(wsMaximized);
    Pump(40);
    const std::vector<int> maxBounds = Bounds(form->Handle());
    form->sizes.clear();
    Press(form, 1, 300);
    // The bottom-right corner of the maximised client area, which would be a corner zone if the
    // window were not maximised.
    Press(form, form->ClientWidth() - 1, form->ClientHeight() - 1);
    EXPECT_TRUE(form->sizes.empty());
    SetCursorPos(300, 60);
    form->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(250, 20));
    SetCursorPos(360, 100);
    form->Perform(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(310, 60));
    form->Perform(WM_LBUTTONUP, 0, MAKELPARAM(310, 60));
    Pump(20);
    EXPECT_EQ(Bounds(form->Handle()), maxBounds);
}

TEST_F(JournalWindow, TheMinimumSizeHoldsTheRegionAndShadowFollowAResize) {
    Make();
    // The window is told it is active before the resizes are checked.
    SendMessageW(form->Handle(), WM_ACTIVATE, WA_ACTIVE, 0);
    // A 300 by 200 request is below the minimum; it comes back as 600 by 350.
    form->SetBounds(100, 80, 300, 200);
    Pump(20);
    EXPECT_EQ(form->Width(), 600);
    EXPECT_EQ(form->Height(), 350);

    form->SetBounds(120, 90, 700, 420);
    Pump(30);
    RECT box{};
    UniqueGdiObject<HRGN> rgn(CreateRectRgn(0, 0, 0, 0));
    // GetWindowRgn returns ERROR when the window has no region, so this assert also proves that a
    // region was set.
    ASSERT_NE(GetWindowRgn(form->Handle(), rgn.get()), ERROR);
    GetRgnBox(rgn.get(), &box);
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.top, 0);
    EXPECT_GE(box.right, 700);
    EXPECT_GE(box.bottom, 420);
    // The region may be up to one pixel wider than the window, and its bottom is only bounded from
    // below.
    EXPECT_LE(box.right, 701);
    ASSERT_NE(form->frmShad, nullptr);
    EXPECT_TRUE(form->frmShad->Resizable);
    // The shadow lies 9 pixels out on every side: 120 - 9 = 111, 90 - 9 = 81, 700 + 18 = 718, 420
    // + 18 = 438.
    EXPECT_EQ(Bounds(form->frmShad->Handle()), (std::vector<int>{111, 81, 718, 438}));
    // Its picture is made again for the new size, not kept from the first show.
    ASSERT_TRUE(IsWindowVisible(form->frmShad->Handle()));
    ASSERT_NE(form->frmShad->WorkBitmap(), nullptr);
    // The working bitmap has the shadow window's new size, not the size from the first show.
    EXPECT_EQ(form->frmShad->WorkBitmap()->Width(), 718);
    EXPECT_EQ(form->frmShad->WorkBitmap()->Height(), 438);
    // The columns keep the tree filled: the shown ones end at its right edge.
    int shownWidth = 0;
    // Hidden columns are skipped. The sum of the visible widths must be within 6 pixels of the
    // tree's width.
    for (int c = 0; c < kEventColumnCount; ++c) {
        TVirtualTreeColumn* column = form->VSTEvents->Header()->Columns()->Items(c);
        if (column->Visible()) shownWidth += column->Width();
    }
    EXPECT_LE(std::abs(shownWidth - form->VSTEvents->Width()), 6);

    form->Hide();
    Pump(20);
    // Hiding the journal window hides its shadow too.
    EXPECT_FALSE(IsWindowVisible(form->frmShad->Handle()));
}

// The commit charge of this process (Wine gives it as PagefileUsage).
double PrivateMegabytes() {
    // The extended struct is passed through the base pointer type with its own size, so the call
    // also fills PrivateUsage. Dividing by 1048576 turns bytes into megabytes.
    PROCESS_MEMORY_COUNTERS_EX counters = {};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof counters);
    const SIZE_T bytes = counters.PrivateUsage ? counters.PrivateUsage : counters.PagefileUsage;
    return bytes / (1024.0 * 1024.0);
}

// A journal left to grow far over its limit (an older build, another writer)
// is cut to the limit when the window is made, keeping its newest lines, and
// the window never reads more than that: its memory stays bounded and it
// answers at once.
TEST_F(JournalWindow, AJournalFarOverItsLimitIsCutAtStartWithTheNewestLinesKept) {
    // Lines alternate between two kinds and two programs. Each line is one second newer than the
    // one before, so the last line written is the newest.
    constexpr int kLines = 300000;  // about 30 MB
    std::string bytes;
    // About 130 bytes reserved per line, so the buffer does not regrow during the loop.
    bytes.reserve(static_cast<size_t>(kLines) * 130);
    std::string oldest, newest;
    for (int i = 0; i < kLines; ++i) {
        const std::wstring line = EventLineText(i % 2 ? L"block" : L"allow", Data(6, L"10.0.0.1", 80, kSeconds + i),
                                                i % 3 ? L"C:\\Apps\\mail.exe" : L"C:\\Apps\\web.exe", L"");
        newest = Narrow(line);
        if (i == 0) oldest = newest;
        bytes += newest + "\r\n";
    }
    // Makes sure the file really is large before the window reads it, so the test cannot pass on a
    // small journal.
    ASSERT_GT(bytes.size(), size_t{24} << 20);
    WriteFileBytes(dir / L"events.log", bytes);
    // Frees the buffer before the baseline is taken, so its tens of megabytes are not counted as
    // the window's growth.
    bytes = std::string();

    const double before = PrivateMegabytes();
    Make();
    const double grown = PrivateMegabytes() - before;

    const std::string journal = ReadFileBytes(dir / L"events.log");
    // The journal is rewritten to at most kJournalKeep bytes, and to more than half of that.
    EXPECT_LE(static_cast<int64_t>(journal.size()), kJournalKeep);
    EXPECT_GT(static_cast<int64_t>(journal.size()), kJournalKeep / 2);
    ASSERT_GE(journal.size(), newest.size() + 2);
    // The file still ends with the newest line and its CRLF.
    EXPECT_EQ(journal.substr(journal.size() - newest.size() - 2), newest + "\r\n");
    EXPECT_EQ(journal.find(oldest), std::string::npos);
    // The row count must stay between 1000 and 40000, and the global event count must agree with
    // the rows shown.
    const int rows = form->VSTEvents->RootNodeCount();
    EXPECT_GT(rows, 1000);
    EXPECT_LT(rows, 40000);
    EXPECT_EQ(Globalparams.EventCount, rows);
    EXPECT_LT(grown, 48.0) << "private memory grew by " << grown << " MB";
    // The window answers.
    DWORD_PTR result = 0;
    // A nonzero return means the window's thread handled WM_NULL within one second.
    // SMTO_ABORTIFHUNG gives up at once on a hung thread.
    EXPECT_NE(SendMessageTimeoutW(form->Handle(), WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 1000, &result), 0);
}

// A journal with more entries than the grid shows: the grid holds whole
// rows, at the window's size and at any size it is given, so the last row
// shown is never cut at its edge.
TEST_F(JournalWindow, AJournalWithManyEntriesShowsWholeRowsAtAnySize) {
    std::vector<std::wstring> lines;
    // The 80 entries vary kind, protocol, address, port and program, so the rows are not alike.
    for (int i = 0; i < 80; ++i) {
        const std::wstring ip = L"10.0." + std::to_wstring(i % 4) + L"." + std::to_wstring(i);
        lines.push_back(EventLineText(i % 3 ? L"block" : L"allow",
                                      Data(i % 2 ? 6 : 17, ip.c_str(), 1000 + i, kSeconds + i * 30),
                                      L"C:\\Apps\\tool" + std::to_wstring(i % 7) + L".exe", L""));
    }
    WriteJournal(lines);
    Make();
    TVirtualStringTree* grid = form->VSTEvents;
    // The row area is the client height minus the header. It must be positive and an exact
    // multiple of the row height, and the grid must end inside the form's client area.
    const auto wholeRows = [&] {
        const int rowsArea = grid->ClientHeight() - grid->Header()->Height();
        return rowsArea > 0 && rowsArea % grid->DefaultNodeHeight() == 0 &&
               grid->Top() + grid->Height() <= form->ClientHeight();
    };
    EXPECT_EQ(grid->RootNodeCount(), 80);
    EXPECT_TRUE(wholeRows()) << grid->ClientHeight();
    SaveWindowShot(form->Handle(), L"journal_many.png");
    // Several client heights are tried, including the odd 401. After each, the gap under the grid
    // must be at least 8 pixels and less than 8 plus one row, so the grid shrank by whole rows
    // only.
    for (const int height : {350, 401, 555, 700}) {
        form->SetClientHeight(height);
        Pump(10);
        EXPECT_TRUE(wholeRows()) << height << ": " << grid->ClientHeight();
        EXPECT_GE(form->ClientHeight() - (grid->Top() + grid->Height()), 8) << height;
        EXPECT_LT(form->ClientHeight() - (grid->Top() + grid->Height()), 8 + grid->DefaultNodeHeight()) << height;
    }
}

// Newest first: pending quest (+110), pending block (+100), then the journal's block (+40), allow
// (+21), quest (+20) and block (+0). Column 1 shows the paths in lower case; column 2 shows quest
// as "asked", block as "blocked" and allow as "allowed".
TEST_F(JournalWindow, BlockEventsListNewestFirstAndTheWordForBlockedKeepsExactlyThem) {
    WriteJournal({
        EventLineText(L"block", Data(6, L"10.0.0.1", 80, kSeconds), L"C:\\Windows\\notepad.exe", L""),
        EventLineText(L"quest", Data(17, L"192.168.1.5", 53, kSeconds + 20), L"C:\\Tools\\resolver.exe", L""),
        EventLineText(L"allow", Data(17, L"192.168.1.5", 53, kSeconds + 21), L"C:\\Tools\\resolver.exe", L""),
        EventLineText(L"block", Data(6, L"93.184.216.34", 443, kSeconds + 40), L"C:\\Games\\launcher.exe", L""),
    });
    // The record name starts with the seconds; its data holds the same time in its last field.
    Pending(L"1700000100_ABC_1_1", L"block", Data(6, L"10.1.1.1", 8080, kSeconds + 100), L"C:\\Mail\\Mail.exe");
    Pending(L"1700000110_q", L"quest", Data(6, L"172.16.0.9", 25, kSeconds + 110), L"C:\\Mail\\Sender.exe");
    Make();
    EXPECT_EQ(Shown(1), (std::vector<std::wstring>{L"c:\\mail\\sender.exe", L"c:\\mail\\mail.exe",
                                                   L"c:\\games\\launcher.exe", L"c:\\tools\\resolver.exe",
                                                   L"c:\\tools\\resolver.exe", L"c:\\windows\\notepad.exe"}));
    EXPECT_EQ(Shown(2),
              (std::vector<std::wstring>{L"asked", L"blocked", L"blocked", L"allowed", L"asked", L"blocked"}));
    // The count covers both sources: 4 journal lines plus 2 pending records.
    EXPECT_EQ(Globalparams.EventCount, 6);
    // One icon per program (the shell gives every .exe one).
    EXPECT_GE(form->CachedIconCount(), 1);
    // There are five distinct programs, so at most five icons are cached.
    EXPECT_LE(form->CachedIconCount(), 5);
    SaveWindowShot(form->Handle(), L"journal.png");

    // With English current, the first event-kind word is "blocked". Filtering by it keeps exactly
    // the three block rows, from the journal and from the pending records alike.
    form->FilterGrid(form->VSTEvents, EventKinds[0][CurrentLanguage], true);
    Pump(30);
    EXPECT_EQ(Shown(1), (std::vector<std::wstring>{L"c:\\mail\\mail.exe", L"c:\\games\\launcher.exe",
                                                   L"c:\\windows\\notepad.exe"}));
    // An applied filter writes its word into the search edit and hides the find panel.
    EXPECT_EQ(form->FwEditFind->Edit()->Text(), L"blocked");
    EXPECT_FALSE(form->PanelFind->Visible());
    SaveWindowShot(form->Handle(), L"journal_filtered.png");

    // Refresh drops the filter.
    form->FillGridEvents();
    // All 6 rows are back, and the find panel shows again.
    EXPECT_EQ(Shown(1).size(), 6u);
    EXPECT_TRUE(form->PanelFind->Visible());
}

TEST_F(JournalWindow, ASearchTypedButNotAppliedIsUndoneWhenTheEditIsLeft) {
    WriteJournal({EventLineText(L"block", Data(6, L"10.0.0.1", 80, kSeconds), L"C:\\a.exe", L"")});
    Make();
    // "10." is applied; "zzz" is only typed. The timer callback then restores the applied text and
    // stops its timer.
    form->FilterGrid(form->VSTEvents, L"10.", true);
    form->FwEditFind->Edit()->SetText(L"zzz");
    form->TimerFindCheckTimer(nullptr);
    EXPECT_EQ(form->FwEditFind->Edit()->Text(), L"10.");
    EXPECT_FALSE(form->TimerFindCheck->Enabled());
    EXPECT_FALSE(form->PanelFind->Visible());

    // With an empty filter applied, typing hides the find panel. The timer callback clears the
    // unapplied text and shows the panel again.
    form->FilterGrid(form->VSTEvents, L"", true);
    form->FwEditFind->Edit()->SetText(L"abc");
    EXPECT_FALSE(form->PanelFind->Visible());
    form->TimerFindCheckTimer(nullptr);
    EXPECT_EQ(form->FwEditFind->Edit()->Text(), L"");
    EXPECT_TRUE(form->PanelFind->Visible());

    // Search applies what the edit holds.
    form->FwEditFind->Edit()->SetText(L"c:\\a");
    // The find button applies the edit's text. "c:\a" matches the one lower-cased path.
    form->FcBtnFindClick(nullptr);
    EXPECT_EQ(form->FilterText(), L"c:\\a");
    EXPECT_EQ(Shown(1).size(), 1u);
}

// Plain functions, so they can be stored in the bridge's confirmation hook.
bool Refuse() { return false; }
bool Agree() { return true; }

TEST_F(JournalWindow, ClearAsksFirstThenEmptiesTheJournalAndTheRecords) {
    WriteJournal({EventLineText(L"block", Data(6, L"10.0.0.1", 80, kSeconds), L"C:\\a.exe", L"")});
    Pending(L"1_b", L"block", Data(6, L"10.0.0.1", 80, kSeconds), L"C:\\b.exe");
    Make();
    // One journal line plus one pending record.
    ASSERT_EQ(Shown(1).size(), 2u);
    DialogBridge().confirmClearJournal = &Refuse;
    form->FcBtnClear->Click();
    // A refused question leaves both rows.
    EXPECT_EQ(Shown(1).size(), 2u);
    DialogBridge().confirmClearJournal = &Agree;
    form->FcBtnClear->Click();
    EXPECT_TRUE(Shown(1).empty());
    // Agreeing deletes events.log outright rather than emptying it, and removes every pending
    // subkey.
    EXPECT_FALSE(FileExistsAt(dir / L"events.log"));
    EXPECT_TRUE(StoreListSubkeys(kKeyEvents).empty());
}

}  // namespace
