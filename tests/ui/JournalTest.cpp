// The journal and the event drain without windows: the connection text
// parser, reading "events.log" with the pending records into a tree model,
// the quick search, the column order, the realignment, clearing a locked
// journal, the list of blocked programs and the drain's rounds.
#include <gtest/gtest.h>

#include <algorithm>

#include "common/Constants.h"
#include "common/RegistryStore.h"
#include "tests/support/Scratch.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/app/GlobalParams.h"
#include "ui/app/uLang.h"
#include "ui/lists/EventList.h"
#include "ui/lists/JournalDrain.h"
#include "ui/lists/JournalFile.h"
#include "ui/lists/JournalRows.h"

namespace {

// ---- the connection text ----

TMyConInfo Sentinel() {
    // Every field starts at a marked value (-7, "keep", 77, -77), so each expectation tells
    // whether the parse wrote that field or left it alone.
    TMyConInfo c;
    c.conType = c.conKind = c.sokType = c.sokProtocol = c.protWithCon = c.port = -7;
    c.ip = L"keep";
    c.tickcount = 77;
    c.dtunix = -77;
    c.socket = 5;
    c.debug = L"dbg";
    return c;
}

// ParseConInfo returns how many fields it stored and stops at the first that does not convert or
// has no "_" after it, leaving the rest untouched; only the ninth may end at the text's end. In
// "1_2_x_..." the third fails, so two are stored and sokType stays -7; "1_2" stores only conType,
// because "2" has no "_" after it.
TEST(ParseConInfo, FieldsAreStoredUntilTheFirstThatDoesNotConvert) {
    struct Case {
        const wchar_t* data;
        int conType, conKind, sokType, sokProtocol, protWithCon;
        const wchar_t* ip;
        int port;
        uint32_t tick;
        int64_t dtunix;
        int stored;
    };
    const Case cases[] = {
        // nine fields
        {L"1_2_3_6_1_10.0.0.1_80_4000000000_1700000000", 1, 2, 3, 6, 1, L"10.0.0.1", 80, 4000000000u, 1700000000, 9},
        // the last field runs to the next "_"
        {L"0_0_0_17_0_1.2.3.4_53_9_1700000001_tail", 0, 0, 0, 17, 0, L"1.2.3.4", 53, 9, 1700000001, 9},
        // a non-number ends the parse: later fields keep their values
        {L"1_2_x_6_1_10.0.0.1_80_1_2", 1, 2, -7, -7, -7, L"keep", -7, 77, -77, 2},
        {L"1_2_3_6_1_10.0.0.1_http_1_2", 1, 2, 3, 6, 1, L"10.0.0.1", -7, 77, -77, 6},
        {L"1_2_3_6_1_10.0.0.1_80_1_soon", 1, 2, 3, 6, 1, L"10.0.0.1", 80, 1, -77, 8},
        // a missing "_"
        {L"1_2", 1, -7, -7, -7, -7, L"keep", -7, 77, -77, 1},
        {L"1_2_3_6_1_10.0.0.1", 1, 2, 3, 6, 1, L"keep", -7, 77, -77, 5},
        {L"", -7, -7, -7, -7, -7, L"keep", -7, 77, -77, 0},
    };
    for (const Case& c : cases) {
        // A fresh sentinel for each case, so no case sees values an earlier one wrote.
        TMyConInfo conn = Sentinel();
        EXPECT_EQ(TEventList::ParseConInfo(c.data, conn), c.stored) << c.data;
        EXPECT_EQ(conn.conType, c.conType) << c.data;
        EXPECT_EQ(conn.conKind, c.conKind) << c.data;
        EXPECT_EQ(conn.sokType, c.sokType) << c.data;
        EXPECT_EQ(conn.sokProtocol, c.sokProtocol) << c.data;
        EXPECT_EQ(conn.protWithCon, c.protWithCon) << c.data;
        EXPECT_EQ(conn.ip, c.ip) << c.data;
        EXPECT_EQ(conn.port, c.port) << c.data;
        EXPECT_EQ(conn.tickcount, c.tick) << c.data;
        EXPECT_EQ(conn.dtunix, c.dtunix) << c.data;
        // never touched
        EXPECT_EQ(conn.socket, 5u);
        EXPECT_EQ(conn.debug, L"dbg");
    }
}

// ---- the list of blocked programs ----

TEST(EventList, ProgramsCountOnceAcrossLetterCaseAndOnlyBlocksRaiseTheCounter) {
    // AddEvent keeps one entry per program and kind, comparing paths without letter case;
    // BlEventCount is a process global, reset so this test counts from 0.
    Globalparams.BlEventCount = 0;
    TEventList list;
    list.AddEvent(L"block", L"0_0_0_6_1_10.0.0.1_80_1_2", L"C:\\Apps\\Mail.exe");
    list.AddEvent(L"block", L"0_0_0_6_1_10.0.0.2_81_1_2", L"c:\\apps\\MAIL.EXE");
    list.AddEvent(L"allow", L"", L"C:\\Apps\\Mail.exe");
    list.AddEvent(L"quest", L"", L"C:\\Apps\\Other.exe");
    list.AddEvent(L"BLOCK", L"", L"C:\\Apps\\Third.exe");
    // Five calls, four entries: the second block differs from the first only in the path's letter
    // case, while "allow" for the same path and "BLOCK" count as other kinds.
    EXPECT_EQ(list.Count(), 4);
    // Only the first call raises it: the duplicate adds nothing, and "BLOCK" is not the exact kind
    // "block".
    EXPECT_EQ(Globalparams.BlEventCount, 1);
    // The connection data is parsed when the entry is added.
    EXPECT_EQ(list.Items(0)->Conn.ip, L"10.0.0.1");
    // Paths match across letter case, kinds only exactly.
    EXPECT_TRUE(list.IsAppExists(L"C:\\APPS\\MAIL.EXE", L"block"));
    EXPECT_FALSE(list.IsAppExists(L"C:\\APPS\\MAIL.EXE", L"Block"));
}

// ---- loading ----

std::string Ansi(const std::wstring& text) {
    std::string out;
    for (wchar_t c : text) out.push_back(static_cast<char>(c));
    return out;
}

std::wstring Data(int protocol, const wchar_t* ip, int port, int64_t seconds) {
    return L"0_0_0_" + std::to_wstring(protocol) + L"_1_" + ip + L"_" + std::to_wstring(port) + L"_100_" +
           std::to_wstring(seconds);
}

// 2023-11-14 22:13:20 on the local clock.
constexpr int64_t kSeconds = 1700000000;

// Each test gets its own scratch registry and folder and a windowless tree model that the loader
// fills.
class JournalLoad : public ::testing::Test {
protected:
    ScratchRegistry store{L"journal"};
    ScratchDir dir{L"uijournal"};
    PlatformScope platform;
    std::wstring journal = dir / L"events.log";
    TVirtualTreeModel<TNodeDataEv> tree;

    // CurrentLanguage is global: the cell texts expected below are language 0's, and TearDown sets
    // 1 back for whatever runs next.
    void SetUp() override {
        CurrentLanguage = 0;
        StoreCreateKey(kKeyEvents);
    }
    void TearDown() override { CurrentLanguage = 1; }

    // Replaces the file, ending each line with CRLF; an empty list writes an empty file.
    void WriteJournal(const std::vector<std::wstring>& lines) {
        std::string bytes;
        for (const auto& l : lines) bytes += Ansi(l) + "\r\n";
        WriteFileBytes(journal, bytes);
    }
    // A pending record: a subkey holding the program path and one value named by its kind.
    void Pending(const std::wstring& name, const std::wstring& value, const std::wstring& data,
                 const std::wstring& path) {
        const std::wstring sub = StorePath(kKeyEvents, name);
        StoreWriteString(sub, L"path", path);
        StoreWriteString(sub, value, data);
    }
    // Reads the journal together with the pending records into lines and loads them, with a
    // callback that answers -1 for every path; returns the number of rows.
    int Load() {
        std::vector<std::wstring> lines;
        ReadJournalWithPending(journal, lines);
        return LoadJournalRows(tree, lines, [](const std::wstring&) { return -1; });
    }
    // Only visible rows, in tree order, so filter and sort results read straight off.
    std::vector<std::wstring> Column(int column) {
        std::vector<std::wstring> out;
        for (PVirtualNode n = tree.GetFirst(); n; n = tree.GetNext(n))
            if (tree.IsVisible(n)) out.push_back(EventCellText(*tree.GetNodeData(n), column));
        return out;
    }
};

TEST_F(JournalLoad, TheLastLineShowsFirstLowerCasedWithItsConnection) {
    WriteJournal({
        EventLineText(L"quest", Data(17, L"192.168.1.1", 53, kSeconds - 60), L"C:\\Old.exe", L""),
        L"eventtype=\"block\" eventdata=\"" + Data(6, L"10.0.0.1", 80, kSeconds) +
            L"\" path=\"C:\\PROGRAM FILES\\Mail\\MAIL.EXE\" debug=\"Socket 12\"",
    });
    ASSERT_EQ(Load(), 2);
    const TNodeDataEv& row = *tree.GetNodeData(tree.GetFirst());
    EXPECT_EQ(row.apppath, L"c:\\program files\\mail\\mail.exe");
    EXPECT_EQ(EventCellText(row, 2), L"blocked");
    EXPECT_EQ(EventCellText(row, 3), L"TCP");
    EXPECT_EQ(EventCellText(row, 4), L"10.0.0.1");
    EXPECT_EQ(EventCellText(row, 5), L"80");
    EXPECT_EQ(row.debug, L"socket 12");
    EXPECT_EQ(row.SortIndex, 1);
    EXPECT_EQ(row.ipint1, 10);
    EXPECT_EQ(row.ipint4, 1);
    EXPECT_DOUBLE_EQ(row.date, kSeconds / 86400.0 + 25569.0);
    EXPECT_EQ(row.datestr, L"14.11.2023 22:13:20");
    EXPECT_EQ(Column(2), (std::vector<std::wstring>{L"blocked", L"asked"}));
    EXPECT_EQ(Column(3), (std::vector<std::wstring>{L"TCP", L"UDP"}));
}

TEST_F(JournalLoad, LinesOutOfTheFormatAreSkippedOthersRead) {
    const std::wstring d = Data(6, L"10.0.0.9", 443, kSeconds);
    struct Case {
        std::wstring line;
        bool shown;
        const wchar_t* action;
    };
    // A line is read only with its keys in the order eventtype, eventdata, path, each value closed
    // by a quote; debug may be missing, key case and spaces around the line don't matter, a space
    // before "=" ends the match, and an unknown kind shows with an empty action.
    const Case cases[] = {
        {EventLineText(L"block", d, L"C:\\a.exe", L"x"), true, L"blocked"},
        {L"eventdata=\"" + d + L"\" eventtype=\"block\" path=\"C:\\b.exe\" debug=\"\"", false, L""},
        {L"eventtype=\"block\" path=\"C:\\c.exe\" eventdata=\"" + d + L"\"", false, L""},
        {L"eventtype=\"block\" eventdata=\"" + d + L"\" path=\"C:\\d.exe", false, L""},
        {L"eventtype=\"block", false, L""},
        {L"eventtype=\"allow\" eventdata=\"" + d + L"\" path=\"C:\\e.exe\"", true, L"allowed"},
        {L"  EVENTTYPE=\"QUEST\" EVENTDATA=\"" + d + L"\" PATH=\"C:\\F.EXE\" DEBUG=\"\"  ", true, L"asked"},
        {EventLineText(L"zap", d, L"C:\\g.exe", L""), true, L""},
        {L"", false, L""},
        {L" eventtype =\"block\" eventdata=\"" + d + L"\" path=\"C:\\h.exe\"", false, L""},
    };
    for (const Case& c : cases) {
        tree.Clear();
        WriteJournal({c.line});
        EXPECT_EQ(Load(), c.shown ? 1 : 0) << std::string(c.line.begin(), c.line.end());
        // Checks the action only when a row was both expected and loaded.
        if (c.shown && tree.GetFirst()) {
            EXPECT_EQ(EventCellText(*tree.GetNodeData(tree.GetFirst()), 2), c.action);
        }
    }
}

TEST_F(JournalLoad, ABrokenLineDoesNotShowThePreviousLinesConnection) {
    // The newest line is read first; the older one breaks off after its
    // protocol and must not inherit the newer one's address, port and time.
    WriteJournal({
        EventLineText(L"block", L"0_0_0_6_bad", L"C:\\broken.exe", L""),
        EventLineText(L"block", Data(17, L"10.0.0.1", 80, kSeconds), L"C:\\good.exe", L""),
    });
    ASSERT_EQ(Load(), 2);
    // The older line, second in tree order.
    const TNodeDataEv& broken = *tree.GetNodeData(tree.GetNext(tree.GetFirst()));
    EXPECT_EQ(broken.apppath, L"c:\\broken.exe");
    // Protocol 6 was read before "bad" stopped the parse, so only the fields after it stay empty.
    EXPECT_EQ(broken.sokProtokol, L"TCP");
    EXPECT_EQ(broken.IP, L"");
    EXPECT_EQ(EventCellText(broken, 5), L"");
    EXPECT_EQ(broken.datestr, L"");
}

// A line's data as the provider would not write it: each cell shows what its
// own field gave, whatever the fields before it held, and stays empty where
// the field gave nothing, rather than a port 0 or the first second of 1970.
// A port written as a word shows as written, as the rule lists show it.
TEST_F(JournalLoad, EachCellShowsWhatTheLineGaveAndStaysEmptyOtherwise) {
    struct Case {
        std::wstring data;
        const wchar_t *protocol, *ip, *port, *time;
    };
    // "0_0_x_17_y_..." still shows UDP though two earlier fields are not numbers, "tcp" in the
    // protocol field leaves only that cell empty, and times -99999999999 and 253402300800 lie
    // outside what the date cell shows, so it stays empty.
    const Case cases[] = {
        {Data(6, L"10.0.0.1", 80, kSeconds), L"TCP", L"10.0.0.1", L"80", L"14.11.2023 22:13:20"},
        {L"nothing to read", L"", L"", L"", L""},
        {L"0_0_0_6_1_10.0.0.4_http_100_1700000100", L"TCP", L"10.0.0.4", L"http", L"14.11.2023 22:15:00"},
        {L"0_0_0_6_1_10.0.0.4_http_soon_1700000100", L"TCP", L"10.0.0.4", L"http", L"14.11.2023 22:15:00"},
        {L"0_0_0_6_1_10.0.0.1_80_100_soon", L"TCP", L"10.0.0.1", L"80", L""},
        {L"0_0_0_6_1_10.0.0.1_80_100_1700000100_more", L"TCP", L"10.0.0.1", L"80", L"14.11.2023 22:15:00"},
        {L"0_0_x_17_y_10.0.0.1_53_100_1700000100", L"UDP", L"10.0.0.1", L"53", L"14.11.2023 22:15:00"},
        {L"0_0_0_tcp_1_10.0.0.1_80_100_1700000100", L"", L"10.0.0.1", L"80", L"14.11.2023 22:15:00"},
        {L"0_0_0_6_1_10.0.0.1", L"TCP", L"10.0.0.1", L"", L""},
        {L"0_0_0_6_1_10.0.0.1_80", L"TCP", L"10.0.0.1", L"80", L""},
        {Data(17, L"10.0.0.1", 53, -1), L"UDP", L"10.0.0.1", L"53", L"31.12.1969 23:59:59"},
        {Data(17, L"10.0.0.1", 53, -2209165200), L"UDP", L"10.0.0.1", L"53", L"29.12.1899 23:00:00"},
        {Data(17, L"10.0.0.1", 53, -99999999999), L"UDP", L"10.0.0.1", L"53", L""},
        {Data(17, L"10.0.0.1", 53, 253402300800), L"UDP", L"10.0.0.1", L"53", L""},
    };
    for (const Case& c : cases) {
        tree.Clear();
        WriteJournal({EventLineText(L"block", c.data, L"C:\\a.exe", L"")});
        ASSERT_EQ(Load(), 1) << Narrow(c.data);
        const TNodeDataEv& row = *tree.GetNodeData(tree.GetFirst());
        EXPECT_EQ(EventCellText(row, 3), c.protocol) << Narrow(c.data);
        EXPECT_EQ(EventCellText(row, 4), c.ip) << Narrow(c.data);
        EXPECT_EQ(EventCellText(row, 5), c.port) << Narrow(c.data);
        EXPECT_EQ(EventCellText(row, 6), c.time) << Narrow(c.data);
    }
}

TEST_F(JournalLoad, PendingRecordsComeAboveTheFileLastListedFirstAndOnlyWithAFile) {
    Pending(L"1700000001_AAA_1_1", L"block", Data(6, L"10.0.0.2", 80, kSeconds + 1), L"C:\\one.exe");
    Pending(L"1700000002_q", L"quest", Data(6, L"10.0.0.3", 80, kSeconds + 2), L"C:\\two.exe");
    Pending(L"1700000003_a", L"allow", Data(6, L"10.0.0.3", 80, kSeconds + 3), L"C:\\two.exe");
    // The record of kind "other" gives no row, as the count of four below shows.
    Pending(L"1700000004_x", L"other", Data(6, L"10.0.0.4", 80, kSeconds + 4), L"C:\\none.exe");

    // No journal file: nothing, pending records neither.
    EXPECT_EQ(Load(), 0);

    WriteJournal({EventLineText(L"block", Data(6, L"10.0.0.1", 80, kSeconds), L"C:\\file.exe", L"")});
    // Three records above the one file line, ordered 1700000003, 1700000002, 1700000001: the
    // last-named record first.
    ASSERT_EQ(Load(), 4);
    EXPECT_EQ(Column(1), (std::vector<std::wstring>{L"c:\\two.exe", L"c:\\two.exe", L"c:\\one.exe", L"c:\\file.exe"}));
    EXPECT_EQ(Column(2), (std::vector<std::wstring>{L"allowed", L"asked", L"blocked", L"blocked"}));
}

TEST_F(JournalLoad, QuickSearchMatchesPrefixesOfAnyColumnAndTheFileName) {
    WriteJournal({
        EventLineText(L"block", Data(6, L"10.0.0.1", 80, kSeconds), L"C:\\Apps\\Mail.exe", L"trace-one"),
        EventLineText(L"allow", Data(17, L"192.168.0.10", 53, kSeconds + 1), L"D:\\Tools\\dns.exe", L""),
        EventLineText(L"quest", Data(6, L"110.0.0.1", 8080, kSeconds + 2), L"C:\\Games\\Game.exe", L""),
    });
    ASSERT_EQ(Load(), 3);
    struct Case {
        const wchar_t* filter;
        std::vector<std::wstring> apps;
    };
    const Case cases[] = {
        {L"10.", {L"c:\\apps\\mail.exe"}},
        {L"MAI", {L"c:\\apps\\mail.exe"}},
        {L"d:\\to", {L"d:\\tools\\dns.exe"}},
        {L"trace", {L"c:\\apps\\mail.exe"}},  // the hidden debug column
        {L"blocked", {L"c:\\apps\\mail.exe"}},
        {L"80", {L"c:\\games\\game.exe", L"c:\\apps\\mail.exe"}},
        {L"ail", {}},
        {L"", {L"c:\\games\\game.exe", L"d:\\tools\\dns.exe", L"c:\\apps\\mail.exe"}},
    };
    for (const Case& c : cases) {
        // Returns true for a tree with rows whatever ends up hidden; the empty model below gives
        // false.
        EXPECT_TRUE(FilterEventRows(tree, c.filter));
        // Shown order is newest first: game, dns, mail, the reverse of the file.
        EXPECT_EQ(Column(1), c.apps) << c.filter;
    }
    TVirtualTreeModel<TNodeDataEv> empty;
    EXPECT_FALSE(FilterEventRows(empty, L"x"));
}

// CycleSortColumn goes ascending, then descending, then back to no sort column, where the rows
// return to load order.
TEST_F(JournalLoad, EachColumnSortsAndTheThirdClickRestoresNewestFirst) {
    WriteJournal({
        EventLineText(L"block", Data(17, L"10.0.0.20", 443, kSeconds + 50), L"C:\\b.exe", L"2"),
        EventLineText(L"quest", Data(6, L"9.1.1.1", 80, kSeconds + 10), L"C:\\c.exe", L"3"),
        EventLineText(L"allow", Data(1, L"10.0.0.3", 8080, kSeconds + 30), L"C:\\a.exe", L"1"),
    });
    ASSERT_EQ(Load(), 3);
    tree.OnCompareNodes = TVTCompareEvent::Fn<&CompareEventNodes>();
    struct Case {
        int column;
        std::vector<std::wstring> apps;  // ascending
    };
    // Column 4 compares octet by octet, column 5 ports as numbers (80, 443, 8080), column 6 the
    // times, column 7 the debug texts "1" to "3".
    const Case cases[] = {
        {1, {L"c:\\a.exe", L"c:\\b.exe", L"c:\\c.exe"}},
        {2, {L"c:\\a.exe", L"c:\\c.exe", L"c:\\b.exe"}},  // allowed, asked, blocked
        {3, {L"c:\\a.exe", L"c:\\c.exe", L"c:\\b.exe"}},  // ICMP, TCP, UDP
        {4, {L"c:\\c.exe", L"c:\\a.exe", L"c:\\b.exe"}},  // 9.1.1.1 < 10.0.0.3 < 10.0.0.20
        {5, {L"c:\\c.exe", L"c:\\b.exe", L"c:\\a.exe"}},
        {6, {L"c:\\c.exe", L"c:\\a.exe", L"c:\\b.exe"}},
        {7, {L"c:\\a.exe", L"c:\\b.exe", L"c:\\c.exe"}},
    };
    // Newest line first: a.exe was written last.
    const std::vector<std::wstring> loadOrder = {L"c:\\a.exe", L"c:\\c.exe", L"c:\\b.exe"};
    EXPECT_EQ(Column(1), loadOrder);
    for (const Case& c : cases) {
        tree.CycleSortColumn(c.column);
        EXPECT_EQ(Column(1), c.apps) << c.column;
        tree.CycleSortColumn(c.column);
        std::vector<std::wstring> down = c.apps;
        std::reverse(down.begin(), down.end());
        EXPECT_EQ(Column(1), down) << c.column;
        tree.CycleSortColumn(c.column);
        EXPECT_EQ(tree.SortColumn(), NoColumn);
        EXPECT_EQ(Column(1), loadOrder) << c.column;
    }
}

// RealignColumnWidths takes the tree width minus the shown columns' widths, divides it by the
// shown count truncating toward zero, and adds the share to every column, hidden or shown, except
// where the result would be 10 or less.
TEST(RealignColumns, TheFreeWidthIsSharedAmongShownColumnsHiddenOnesTakeItToo) {
    struct Case {
        std::vector<TColumnFit> columns;
        int treeWidth;
        std::vector<int> widths;
    };
    const Case cases[] = {
        // 800 - 780 = 20 over 6 shown: 3 each, the hidden ones too
        {{{20, false}, {300, true}, {120, true}, {80, true}, {100, true}, {60, true}, {120, true}, {500, false}},
         800,
         {23, 303, 123, 83, 103, 63, 123, 503}},
        // narrower: -32 / 6 = -5 (toward zero); a column that would fall to
        // 10 or below keeps its width
        {{{20, false}, {300, true}, {120, true}, {80, true}, {100, true}, {15, true}, {120, true}, {500, false}},
         703,
         {15, 295, 115, 75, 95, 15, 115, 495}},
        {{{10, true}, {11, true}}, 21, {10, 11}},
        {{{50, false}}, 400, {50}},
    };
    // With 10 and 11 filling a tree of 21 the share is 0, and with no shown column every width
    // stays as it was.
    for (const Case& c : cases) {
        std::vector<TColumnFit> columns = c.columns;
        RealignColumnWidths(columns, c.treeWidth);
        std::vector<int> widths;
        for (const auto& col : columns) widths.push_back(col.width);
        EXPECT_EQ(widths, c.widths) << c.treeWidth;
    }
}

// ---- clearing ----

FILETIME CpuTime() {
    // Kernel plus user time of the process in 100-nanosecond units; each FILETIME is copied into
    // ULARGE_INTEGER halves so the 64-bit add carries between them.
    FILETIME create, exit, kernel, user;
    GetProcessTimes(GetCurrentProcess(), &create, &exit, &kernel, &user);
    ULARGE_INTEGER k{{kernel.dwLowDateTime, kernel.dwHighDateTime}}, u{{user.dwLowDateTime, user.dwHighDateTime}};
    ULARGE_INTEGER sum;
    sum.QuadPart = k.QuadPart + u.QuadPart;
    return {sum.LowPart, sum.HighPart};
}

// Turns the difference of two such totals into seconds, at 10^7 units per second.
double Seconds(FILETIME a, FILETIME b) {
    ULARGE_INTEGER x{{a.dwLowDateTime, a.dwHighDateTime}}, y{{b.dwLowDateTime, b.dwHighDateTime}};
    return static_cast<double>(y.QuadPart - x.QuadPart) / 1e7;
}

// ClearJournalAndRecords deletes the pending records even when the file stays; with the file held
// it returns false after the wait it was given, and once no other handle is open the call without
// a wait deletes the file.
TEST_F(JournalLoad, ALockedJournalStaysWithoutBusyWaitingAndTheRecordsGoAllTheSame) {
    WriteJournal({EventLineText(L"block", Data(6, L"10.0.0.1", 80, kSeconds), L"C:\\a.exe", L"")});
    Pending(L"1_a", L"allow", Data(6, L"10.0.0.1", 80, kSeconds), L"C:\\a.exe");
    Pending(L"2_b", L"block", Data(6, L"10.0.0.1", 80, kSeconds), L"C:\\b.exe");
    {
        // Held without delete sharing for the whole call.
        UniqueFile held(CreateFileW(journal.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(held);
        const DWORD start = GetTickCount();
        const FILETIME before = CpuTime();
        // 1500 is the wait passed in; the tick difference must reach it while the CPU used stays
        // under a third of it.
        EXPECT_FALSE(ClearJournalAndRecords(journal, 1500));
        const FILETIME after = CpuTime();
        // Unsigned subtraction stays correct if the tick count wraps during the wait.
        EXPECT_GE(GetTickCount() - start, 1500u);
        // A tight loop would burn the whole wait.
        EXPECT_LT(Seconds(before, after), 0.5);
        EXPECT_TRUE(FileExistsAt(journal));
        // The records go even though the file could not.
        EXPECT_TRUE(StoreListSubkeys(kKeyEvents).empty());
    }
    EXPECT_TRUE(ClearJournalAndRecords(journal));
    EXPECT_FALSE(FileExistsAt(journal));
}

// ---- the drain ----

class Drain : public JournalLoad {
protected:
    TEventList list;
    // Both event counters are process globals, reset so each test counts from 0.
    void SetUp() override {
        JournalLoad::SetUp();
        Globalparams.EventCount = Globalparams.BlEventCount = 0;
    }
    std::string Journal() { return ReadFileBytes(journal); }
};

// Each record of a known kind becomes one line in subkey name order, eventtype, eventdata, path
// and debug, an absent debug written empty and the path as stored; EventCount rises per line,
// BlEventCount per program newly blocked in the list.
TEST_F(Drain, RecordsBecomeExactLinesAndGo) {
    const std::wstring block = Data(6, L"10.0.0.1", 80, kSeconds);
    StoreWriteString(StorePath(kKeyEvents, L"1700000000_ABC_12_3"), L"path", L"C:\\Apps\\Mail.exe");
    StoreWriteString(StorePath(kKeyEvents, L"1700000000_ABC_12_3"), L"debug", L"sock 3");
    StoreWriteString(StorePath(kKeyEvents, L"1700000000_ABC_12_3"), L"block", block);
    StoreWriteString(StorePath(kKeyEvents, L"1700000005_q"), L"path", L"C:\\New.exe");
    StoreWriteString(StorePath(kKeyEvents, L"1700000005_q"), L"quest", Data(17, L"8.8.8.8", 53, kSeconds + 5));
    StoreWriteString(StorePath(kKeyEvents, L"1700000006_a"), L"path", L"C:\\New.exe");
    StoreWriteString(StorePath(kKeyEvents, L"1700000006_a"), L"allow", Data(17, L"8.8.8.8", 53, kSeconds + 5));
    // Kind "zzz" gives no line yet still goes, which is why three of four records are written.
    StoreWriteString(StorePath(kKeyEvents, L"1700000007_z"), L"path", L"C:\\Odd.exe");
    StoreWriteString(StorePath(kKeyEvents, L"1700000007_z"), L"zzz", L"whatever");

    const TDrainResult r = DrainEventRecords(list, journal);
    EXPECT_TRUE(r.eventsKey);
    EXPECT_EQ(r.written, 3);
    EXPECT_EQ(Globalparams.EventCount, 3);
    EXPECT_EQ(Globalparams.BlEventCount, 1);
    EXPECT_EQ(Journal(),
              "eventtype=\"block\" eventdata=\"0_0_0_6_1_10.0.0.1_80_100_1700000000\" path=\"C:\\Apps\\Mail.exe\" "
              "debug=\"sock 3\"\r\n"
              "eventtype=\"quest\" eventdata=\"0_0_0_17_1_8.8.8.8_53_100_1700000005\" path=\"C:\\New.exe\" "
              "debug=\"\"\r\n"
              "eventtype=\"allow\" eventdata=\"0_0_0_17_1_8.8.8.8_53_100_1700000005\" path=\"C:\\New.exe\" "
              "debug=\"\"\r\n");
    // Every record is gone, the one without a known kind too.
    EXPECT_TRUE(StoreListSubkeys(kKeyEvents).empty());

    // The same program blocked again: its line, but no second count.
    StoreWriteString(StorePath(kKeyEvents, L"1700000100_ABC_12_4"), L"path", L"c:\\apps\\MAIL.exe");
    StoreWriteString(StorePath(kKeyEvents, L"1700000100_ABC_12_4"), L"block", block);
    EXPECT_EQ(DrainEventRecords(list, journal).written, 1);
    EXPECT_EQ(Globalparams.EventCount, 4);
    // BlEventCount stays 1 because the fixture's list kept the first drain's entry for that path.
    EXPECT_EQ(Globalparams.BlEventCount, 1);
}

// Without the events key the drain says so and changes neither the counter nor the file.
TEST_F(Drain, NoEventsKeyTouchesNothing) {
    StoreDeleteTree(kKeyEvents);
    Globalparams.EventCount = 9;
    const TDrainResult r = DrainEventRecords(list, journal);
    EXPECT_FALSE(r.eventsKey);
    EXPECT_EQ(Globalparams.EventCount, 9);
    EXPECT_FALSE(FileExistsAt(journal));
}

TEST_F(Drain, AJournalThatCannotBeWrittenKeepsTheRecordsAndTheCount) {
    StoreWriteString(StorePath(kKeyEvents, L"1_q"), L"path", L"C:\\New.exe");
    StoreWriteString(StorePath(kKeyEvents, L"1_q"), L"quest", Data(6, L"1.1.1.1", 80, kSeconds));
    StoreWriteString(StorePath(kKeyEvents, L"2_a"), L"path", L"C:\\New.exe");
    StoreWriteString(StorePath(kKeyEvents, L"2_a"), L"allow", Data(6, L"1.1.1.1", 80, kSeconds));
    // An empty file, so there is a journal to hold open.
    WriteJournal({});
    {
        UniqueFile held(CreateFileW(journal.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(held);
        // With the journal not writable, nothing is written, counted or deleted.
        EXPECT_EQ(DrainEventRecords(list, journal).written, 0);
        EXPECT_EQ(Globalparams.EventCount, 0);
        EXPECT_EQ(StoreListSubkeys(kKeyEvents).size(), 2u);
    }
    EXPECT_EQ(DrainEventRecords(list, journal).written, 2);
    EXPECT_EQ(Globalparams.EventCount, 2);
    EXPECT_TRUE(StoreListSubkeys(kKeyEvents).empty());
    const std::string bytes = Journal();
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), 2);
    // A third drain finds no records and leaves the journal byte for byte.
    EXPECT_EQ(DrainEventRecords(list, journal).written, 0);
    EXPECT_EQ(Journal(), bytes);
}

TEST_F(Drain, AJournalAboveTheLimitIsCutBeforeTheNewLines) {
    std::string big;
    // 98 x's plus CRLF make 100-byte lines; the loop stops on the first size above kJournalLimit.
    const std::string line = std::string(98, 'x') + "\r\n";
    while (big.size() <= static_cast<size_t>(kJournalLimit)) big += line;
    WriteFileBytes(journal, big);
    StoreWriteString(StorePath(kKeyEvents, L"1_b"), L"path", L"C:\\b.exe");
    StoreWriteString(StorePath(kKeyEvents, L"1_b"), L"block", Data(6, L"1.1.1.1", 80, kSeconds));
    EXPECT_EQ(DrainEventRecords(list, journal).written, 1);
    const std::string bytes = Journal();
    // After the drain the file is below kJournalKeep, old lines still lead it and the new block
    // line ends it.
    EXPECT_LT(bytes.size(), static_cast<size_t>(kJournalKeep));
    EXPECT_NE(bytes.find("eventtype=\"block\""), std::string::npos);
    EXPECT_EQ(bytes.substr(0, 3), "xxx");
    EXPECT_EQ(bytes.substr(bytes.size() - 10), "debug=\"\"\r\n");
}

}  // namespace
