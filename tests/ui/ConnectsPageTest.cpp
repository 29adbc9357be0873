// The connections page on the test display, fed through the global table of
// connections as the polling leaves it: program rows and their connections,
// rows that persist, go and keep their selection, the texts of both
// languages, sorting, protection off and on, and a screenshot.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/toolkit/WindowTestSupport.h"
#include "tests/ui/PngWrite.h"
#include "toolkit/core/DateTime.h"
#include "toolkit/core/SysUtils.h"
#include "toolkit/windows/ExtCtrls.h"
#include "toolkit/windows/Label.h"
#include "ui/app/GlobalParams.h"
#include "ui/app/uLang.h"
#include "ui/main/uFrmConnects.h"

namespace {

// Builds one connection. protWithCon is 1 only for protocol 6, and the text "debug <socket>" lets
// a test tell rows apart through the hidden Debug column.
TMyConInfo Con(uint32_t socket, const std::wstring& ip, int port, int conType = 0, int protocol = 6,
               int64_t dtunix = 1700000000) {
    TMyConInfo c;
    c.socket = socket;
    c.ip = ip;
    c.port = port;
    c.conType = conType;
    c.sokProtocol = protocol;
    c.protWithCon = protocol == 6 ? 1 : 0;
    c.dtunix = dtunix;
    c.debug = L"debug " + std::to_wstring(socket);
    return c;
}

// One entry of the global table: program name, folder, a full path joined from both, and the
// program's connections.
TNetTableInfo Proc(const std::wstring& folder, const std::wstring& name, std::vector<TMyConInfo> cons) {
    return {name, folder, folder + L"\\" + name, std::move(cons)};
}

struct ConnectsPage : ::testing::Test {
    TFrmConnects* page = nullptr;

    // English, protection on and an empty table are set before the page is made, so ChangeLanguage
    // applies the English texts. TearDown restores the same globals for the next test.
    void SetUp() override {
        CurrentLanguage = 0;
        Globalparams.GuardState = true;
        NetTableInfo.clear();
        page = TCustomForm::New<TFrmConnects>(nullptr);
        page->ChangeLanguage();
    }
    void TearDown() override {
        page->Free();
        NetTableInfo.clear();
        Globalparams.GuardState = true;
        CurrentLanguage = 0;
    }
    TVirtualStringTree* tree() const { return page->VST3; }
    TNodeData3* Data(PVirtualNode n) const { return tree()->GetNodeData<TNodeData3>(n); }
    std::vector<PVirtualNode> Programs() const {
        std::vector<PVirtualNode> rows;
        // Program rows are the top-level siblings.
        for (PVirtualNode n = tree()->GetFirst(); n; n = tree()->GetNextSibling(n)) rows.push_back(n);
        return rows;
    }
    std::vector<PVirtualNode> Children(PVirtualNode program) const {
        std::vector<PVirtualNode> rows;
        for (PVirtualNode n = tree()->GetFirstChild(program); n; n = tree()->GetNextSibling(n)) rows.push_back(n);
        return rows;
    }
    // Every row as "cell0|cell1|cell2|cell3", indented by level.
    std::vector<std::wstring> Rows() const {
        std::vector<std::wstring> rows;
        for (PVirtualNode n = tree()->GetFirst(); n; n = tree()->GetNext(n)) {
            // Child rows (level above 0) get two spaces of indent, and the hidden Debug column 4
            // is left out.
            std::wstring line = Data(n)->level ? L"  " : L"";
            for (int c = 0; c < 4; ++c) line += (c ? L"|" : L"") + tree()->Text(n, c);
            rows.push_back(line);
        }
        return rows;
    }
    // Returns the first row whose column 2, the IP column, shows the given text.
    PVirtualNode FindRow(const std::wstring& cell2) const {
        for (PVirtualNode n = tree()->GetFirst(); n; n = tree()->GetNext(n))
            if (tree()->Text(n, 2) == cell2) return n;
        return nullptr;
    }
};

TEST_F(ConnectsPage, LayoutColumnsAndTimer) {
    EXPECT_EQ(599, page->ClientWidth());
    EXPECT_EQ(398, page->ClientHeight());
    EXPECT_EQ(alClient, page->PanelBody->Align());
    EXPECT_EQ(20, page->PanelGrid->Left());
    EXPECT_EQ(54, page->PanelGrid->Top());
    EXPECT_EQ(20, page->LbConnTitle->Left());
    EXPECT_EQ(21, page->LbConnTitle->Top());
    EXPECT_EQ(L"ACTIVE CONNECTIONS", page->LbConnTitle->Caption());
    EXPECT_EQ(17, page->ImgBtnBack->Top());
    // The back button sits 30 pixels in from the right edge of the body panel.
    EXPECT_EQ(page->PanelBody->Width() - page->ImgBtnBack->Width() - 30, page->ImgBtnBack->Left());
    EXPECT_EQ(24, tree()->Header()->Height());
    struct Column {
        const wchar_t* text;
        int width;
        bool visible;
    } columns[] = {{L"Protocol", 200, true},
                   {L"Time", 100, true},
                   {L"IP", 140, true},
                   {L"Port", 80, true},
                   {L"Debug", 400, false}};
    // Debug is the only hidden column.
    ASSERT_EQ(5, tree()->Header()->Columns()->Count());
    for (int i = 0; i < 5; ++i) {
        TVirtualTreeColumn* c = tree()->Header()->Columns()->Items(i);
        EXPECT_EQ(columns[i].text, c->Text()) << i;
        EXPECT_EQ(columns[i].width, c->Width()) << i;
        EXPECT_EQ(columns[i].visible, c->Visible()) << i;
    }
    // The refresh timer runs from the start, every 5 seconds.
    EXPECT_TRUE(page->TimerCon->Enabled());
    EXPECT_EQ(5000u, page->TimerCon->Interval());

    CurrentLanguage = 1;
    page->ChangeLanguage();
    EXPECT_EQ(L"АКТИВНЫЕ ПОДКЛЮЧЕНИЯ", page->LbConnTitle->Caption());
    EXPECT_EQ(L"IP адрес", tree()->Header()->Columns()->Items(2)->Text());
    // The Debug header keeps its English text in Russian.
    EXPECT_EQ(L"Debug", tree()->Header()->Columns()->Items(4)->Text());
}

TEST_F(ConnectsPage, ProgramRowsByNameAndFolder) {
    NetTableInfo = {
        Proc(L"C:\\A", L"web.exe", {Con(1, L"10.0.0.1", 80)}), Proc(L"C:\\B", L"web.exe", {Con(2, L"10.0.0.2", 80)}),
        Proc(L"C:\\A", L"web.exe", {Con(3, L"10.0.0.3", 443)}),  // a second process of the first program
        Proc(L"C:\\C", L"idle.exe", {}),                         // no connections: no row
    };
    // Rows are grouped by both name and folder. The two web.exe entries in C:\A merge, web.exe in
    // C:\B gets its own row, and idle.exe, having no connections, gets none.
    page->FillNetworkGrid();
    std::vector<PVirtualNode> programs = Programs();
    ASSERT_EQ(programs.size(), 2u);
    EXPECT_EQ(Data(programs[0])->Folder, L"C:\\A");
    EXPECT_EQ(Data(programs[1])->Folder, L"C:\\B");
    EXPECT_EQ(Children(programs[0]).size(), 2u);
    EXPECT_EQ(Children(programs[1]).size(), 1u);
    EXPECT_EQ(Data(programs[0])->level, 0);
    EXPECT_EQ(Data(programs[0])->fullpath, L"C:\\A\\web.exe");
    // Column 2 (IP) is the sort column after the first fill.
    EXPECT_EQ(page->SortIdx(), 2);
    // The merged row keeps the table's order, so socket 3 is its second child.
    EXPECT_EQ(tree()->Text(Children(programs[0])[1], 4), L"debug 3");
}

TEST_F(ConnectsPage, RowsPersistAndGoWithTheirConnections) {
    NetTableInfo = {Proc(L"C:\\A", L"web.exe", {Con(1, L"10.0.0.1", 80), Con(2, L"10.0.0.2", 80)}),
                    Proc(L"C:\\B", L"mail.exe", {Con(5, L"10.0.0.5", 25)})};
    page->FillNetworkGrid();
    PVirtualNode kept = FindRow(L"10.0.0.1");
    ASSERT_NE(kept, nullptr);

    // mail.exe is gone from the table, and connection 1 now shows port 8080.
    NetTableInfo = {Proc(L"C:\\A", L"web.exe", {Con(1, L"10.0.0.1", 8080)})};
    page->FillNetworkGrid();
    EXPECT_EQ(Rows(),
              (std::vector<std::wstring>{L"web.exe|||", L"  TCP OUT|" + Data(kept)->datestr + L"|10.0.0.1|8080"}));
    EXPECT_EQ(FindRow(L"10.0.0.1"), kept);  // the same row, refreshed

    // The socket number is part of a connection's identity.
    NetTableInfo = {Proc(L"C:\\A", L"web.exe", {Con(9, L"10.0.0.1", 8080)})};
    page->FillNetworkGrid();
    // A new socket number with the same address and port makes a new row rather than refreshing
    // the old one.
    EXPECT_NE(FindRow(L"10.0.0.1"), kept);

    NetTableInfo = {Proc(L"C:\\A", L"web.exe", {})};
    page->FillNetworkGrid();
    // A program whose connections are all gone loses its row as well, while the sort column stays
    // 2.
    EXPECT_TRUE(Rows().empty());
    EXPECT_EQ(page->SortIdx(), 2);
}

TEST_F(ConnectsPage, ProtocolDirectionAndListeningTexts) {
    NetTableInfo = {
        Proc(L"C:\\A", L"srv.exe",
             {Con(1, L"0.0.0.0", 8080, 2), Con(2, L"10.0.0.2", 53, 1, 17), Con(3, L"10.0.0.3", 0, 0, 50),
              Con(4, L"10.0.0.4", 0, 0, 58), Con(5, L"10.0.0.5", 0, 1, 2), Con(6, L"10.0.0.6", 0, 0, 255)})};
    // conType 2 means listening and shows plain TCP. conType 1 and 0 add IN and OUT after UDP,
    // ICMP, IGMP and RAW, and protocol 50 shows no text.
    page->FillNetworkGrid();
    std::vector<std::wstring> protocols;
    for (PVirtualNode n : Children(Programs()[0])) protocols.push_back(tree()->Text(n, 0));
    EXPECT_EQ(protocols, (std::vector<std::wstring>{L"TCP", L"UDP IN", L"", L"ICMP OUT", L"IGMP IN", L"RAW OUT"}));
    PVirtualNode listen = Children(Programs()[0])[0];
    EXPECT_EQ(tree()->Text(listen, 2), L"Listen");
    EXPECT_EQ(tree()->Text(listen, 3), L"8080");
    EXPECT_EQ(Data(listen)->ipint1, 0);

    CurrentLanguage = 1;
    // Column 2 follows the current language at once, while the stored IP changes only with the
    // next fill.
    EXPECT_EQ(tree()->Text(listen, 2), L"Слушает");
    page->FillNetworkGrid();
    EXPECT_EQ(Data(listen)->IP, L"Слушает");
}

TEST_F(ConnectsPage, TimesOfConnectionsAndOfTheirProgram) {
    const int64_t early = 1700000000, late = 1700003723;
    NetTableInfo = {
        Proc(L"C:\\A", L"web.exe", {Con(1, L"10.0.0.1", 80, 0, 6, early), Con(2, L"10.0.0.2", 80, 0, 6, late)})};
    page->FillNetworkGrid();
    PVirtualNode program = Programs()[0];
    // Unix seconds become a TDateTime as days (seconds / 86400) plus 25569, the TDateTime day
    // number of the Unix epoch.
    const TDateTime lateTime = late / 86400.0 + 25569.0;
    // The program row takes the latest time of its connections, here late, which is 3,723 s after
    // early.
    EXPECT_DOUBLE_EQ(Data(program)->date, lateTime);
    EXPECT_EQ(Data(program)->datestr, FormatDateTime(L"hh:nn:ss", lateTime));
    EXPECT_EQ(tree()->Text(Children(program)[1], 1), FormatDateTime(L"hh:nn:ss", lateTime));
    // The program row keeps a datestr but shows nothing in the Time column.
    EXPECT_EQ(tree()->Text(program, 1), L"");
}

TEST_F(ConnectsPage, SortingByAddressPortAndTime) {
    NetTableInfo = {
        Proc(L"C:\\A", L"web.exe",
             {Con(1, L"10.0.0.10", 80, 0, 6, 3), Con(2, L"10.0.0.9", 443, 0, 6, 1), Con(3, L"9.255.0.1", 22, 0, 6, 2)}),
        Proc(L"C:\\B", L"mail.exe", {Con(4, L"10.0.0.1", 25)})};
    page->FillNetworkGrid();
    auto addresses = [&](PVirtualNode program) {
        std::vector<std::wstring> r;
        for (PVirtualNode n : Children(program)) r.push_back(tree()->Text(n, 2));
        return r;
    };
    tree()->CycleSortColumn(2);
    EXPECT_EQ(addresses(Programs()[0]), (std::vector<std::wstring>{L"9.255.0.1", L"10.0.0.9", L"10.0.0.10"}));
    // Program rows compare equal by address and keep their order.
    EXPECT_EQ(Data(Programs()[0])->app, L"web.exe");
    // The result is preset to 5 so the test can see the compare write 0.
    int result = 5;
    page->VST3CompareNodes(tree(), Programs()[0], Programs()[1], 2, result);
    EXPECT_EQ(result, 0);

    // A refresh keeps the header's sort.
    NetTableInfo[0].cons.push_back(Con(7, L"10.0.0.2", 80));
    page->FillNetworkGrid();
    EXPECT_EQ(addresses(Programs()[0]),
              (std::vector<std::wstring>{L"9.255.0.1", L"10.0.0.2", L"10.0.0.9", L"10.0.0.10"}));

    tree()->CycleSortColumn(2);  // descending
    EXPECT_EQ(addresses(Programs()[0]).front(), L"10.0.0.10");
    tree()->CycleSortColumn(2);  // unsorted: creation order
    EXPECT_EQ(addresses(Programs()[0]),
              (std::vector<std::wstring>{L"10.0.0.10", L"10.0.0.9", L"9.255.0.1", L"10.0.0.2"}));

    tree()->CycleSortColumn(3);
    // Sorting by port puts 22 first.
    EXPECT_EQ(tree()->Text(Children(Programs()[0])[0], 3), L"22");
    tree()->CycleSortColumn(1);
    EXPECT_EQ(tree()->Text(Children(Programs()[0])[0], 2), L"10.0.0.9");
    tree()->CycleSortColumn(0);
    // Sorting by column 0 orders the program rows by the name they show there, so mail.exe comes
    // before web.exe.
    EXPECT_EQ(Data(Programs()[0])->app, L"mail.exe");
}

TEST_F(ConnectsPage, ASelectedConnectionStaysSelectedAndFocused) {
    NetTableInfo = {Proc(L"C:\\A", L"web.exe", {Con(1, L"10.0.0.1", 80), Con(2, L"10.0.0.2", 80)})};
    page->FillNetworkGrid();
    PVirtualNode row = FindRow(L"10.0.0.2");
    tree()->SetSelected(row, true);
    // Focus is cleared on purpose, so the refresh itself must put the focus on the selected row.
    tree()->SetFocusedNode(nullptr);
    // Inserting a connection before the selected one shifts positions, so the row must be kept by
    // identity, not by place.
    NetTableInfo[0].cons.insert(NetTableInfo[0].cons.begin(), Con(3, L"10.0.0.3", 80));
    page->FillNetworkGrid();
    EXPECT_TRUE(tree()->Selected(row));
    EXPECT_EQ(tree()->FocusedNode(), row);
    EXPECT_TRUE(Data(row)->focused);
}

TEST_F(ConnectsPage, EmptyWhileGuardIsOffFilledAgainWhenItReturns) {
    NetTableInfo = {Proc(L"C:\\A", L"web.exe", {Con(1, L"10.0.0.1", 80)})};
    // The timer handler fills the grid: one program row, one connection row and one program icon.
    page->TimerConTimer(nullptr);
    EXPECT_EQ(Rows().size(), 2u);
    EXPECT_EQ(page->ImgListApp->Count(), 1);

    Globalparams.GuardState = false;
    // With protection off, the grid and its icon list are emptied, and they stay empty on later
    // ticks.
    page->TimerConTimer(nullptr);
    EXPECT_TRUE(Rows().empty());
    EXPECT_EQ(page->ImgListApp->Count(), 0);
    page->TimerConTimer(nullptr);
    EXPECT_TRUE(Rows().empty());

    Globalparams.GuardState = true;
    page->TimerConTimer(nullptr);
    EXPECT_EQ(Rows().size(), 2u);
    EXPECT_EQ(page->SortIdx(), 2);  // never reset
    // The icon list starts over, so the program's icon is index 0 again.
    EXPECT_EQ(Data(Programs()[0])->ImageIndex, 0);
}

// Two programs, one listening, sorted by address.
TEST_F(ConnectsPage, Screenshot) {
    const int64_t now = 1765530000;
    NetTableInfo = {
        Proc(L"C:\\Program Files\\Mail", L"mail.exe",
             {Con(812, L"10.0.0.10", 993, 0, 6, now), Con(820, L"10.0.0.9", 587, 0, 6, now + 4),
              Con(901, L"192.168.1.20", 53, 0, 17, now + 9)}),
        Proc(L"C:\\Tools", L"server.exe",
             {Con(300, L"0.0.0.0", 8080, 2, 6, now - 60), Con(301, L"10.0.0.44", 51234, 1, 6, now + 2)}),
    };
    page->FillNetworkGrid();
    // The rows are sorted by IP.
    tree()->CycleSortColumn(2);
    page->SetBounds(0, 0, 599, 398);
    page->Show();
    tree()->SetSelected(FindRow(L"10.0.0.9"), true);
    // Pumping messages lets the window paint before the screen area under it is copied.
    Pump(150);
    page->Repaint();
    Pump(100);
    RECT place{};
    GetWindowRect(page->Handle(), &place);
    TestDib dib(place.right - place.left, place.bottom - place.top);
    HDC screen = GetDC(nullptr);
    // Copying from the screen captures whatever is shown there, so another window over the page
    // would appear in the picture.
    BitBlt(dib.dc, 0, 0, dib.width, dib.height, screen, place.left, place.top, SRCCOPY);
    ReleaseDC(nullptr, screen);
    EXPECT_TRUE(pngwrite::Write(L"connections_page.png", dib.bits, dib.width, dib.height));
    // Two program rows plus five connection rows.
    EXPECT_EQ(Rows().size(), 7u);
}

}  // namespace
