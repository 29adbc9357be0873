// The per-process socket table and the address routines.
#include "filter/ConnectionTables.h"
#include "tests/filter/FilterHarness.h"

namespace {

class ConnectionTablesTest : public FilterTest {};

// Protocol 0 takes its type's default; an explicit protocol is kept even when it does not match
// the type. protWithCon is 1 only when the resulting protocol is TCP.
TEST_F(ConnectionTablesTest, SocketEntriesTakeTheProtocolDefaultOfTheirType) {
    struct Case {
        int type, protocol, wantProtocol, wantWithCon;
    } cases[] = {
        {SOCK_STREAM, 0, IPPROTO_TCP, 1}, {SOCK_DGRAM, 0, IPPROTO_UDP, 0}, {SOCK_RAW, 0, 0, 0},
        {SOCK_DGRAM, IPPROTO_TCP, IPPROTO_TCP, 1}, {SOCK_STREAM, 99, 99, 0},
    };
    // Pre-increment gives each case its own key, 101 to 105.
    SOCKET s = 100;
    for (const Case& c : cases) {
        AddSocketInfo(State(), ++s, c.type, c.protocol);
        TMySocketInfo info;
        info.socket = SocketKey(s);
        ASSERT_TRUE(GetSocketInfo(State(), info)) << c.type << "/" << c.protocol;
        EXPECT_EQ(info.type_, c.type);
        EXPECT_EQ(info.protocol, c.wantProtocol) << c.type << "/" << c.protocol;
        EXPECT_EQ(info.protWithCon, c.wantWithCon) << c.type << "/" << c.protocol;
        EXPECT_EQ(info.bindIP, L"");
        EXPECT_EQ(info.bindPort, 0);
    }
    AddSocketInfo(State(), INVALID_SOCKET, SOCK_STREAM, 0);
    // The INVALID_SOCKET call adds nothing, so the table holds exactly one entry per case.
    EXPECT_EQ(State().socketTable.size(), std::size(cases)) << "the invalid socket is never added";
}

TEST_F(ConnectionTablesTest, RemovingTheMiddleEntryKeepsTheOrder) {
    for (SOCKET s : {11, 12, 13}) AddSocketInfo(State(), s, SOCK_STREAM, 0);
    // Removal closes the gap without reordering; deleting an absent socket changes nothing.
    DeleteSocketInfo(State(), 12);
    DeleteSocketInfo(State(), 99);  // not there: nothing happens
    ASSERT_EQ(State().socketTable.size(), 2u);
    EXPECT_EQ(State().socketTable[0].socket, 11u);
    EXPECT_EQ(State().socketTable[1].socket, 13u);
}

TEST_F(ConnectionTablesTest, PeerAddressFillsOnlyAnEmptyOrUnspecifiedAddress) {
    LoopbackServer server;
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in a = Address(server.ip(), server.port());
    ASSERT_EQ(connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    struct Case {
        const wchar_t* ip;
        const wchar_t* want;
    } cases[] = {{L"", L"127.0.0.2"}, {L"0.0.0.0", L"127.0.0.2"}, {L"10.0.0.5", L"10.0.0.5"}};
    for (const Case& c : cases) {
        std::wstring ip = c.ip;
        int32_t port = 7;
        GetPeerAddress(s, ip, port);
        EXPECT_EQ(ip, c.want);
        EXPECT_EQ(port, ip == L"10.0.0.5" ? 7 : server.port());
    }
    // An unconnected socket has no peer: both stay.
    SOCKET lone = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    std::wstring ip;
    int32_t port = 7;
    GetPeerAddress(lone, ip, port);
    EXPECT_EQ(ip, L"");
    EXPECT_EQ(port, 7);
    closesocket(lone);
    closesocket(s);
}

}  // namespace
