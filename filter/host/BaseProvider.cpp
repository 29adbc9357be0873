// A base service provider for hosting the filter where the socket library
// will not (the demonstration host and the tests). Built under several names
// (distinct providers): its WSPStartup fills all 30 slots, the socket calls
// the filter replaces (and cleanup) going to the real ws2_32 calls and the
// rest to distinct stubs. Wine's ws2_32 never loads layered providers, so
// these calls do not come back into the filter.
#include <winsock2.h>
#include <ws2spi.h>
#include <windows.h>

#include <atomic>

#include "filter/host/BaseProviderControls.h"

namespace {

// Per-slot call counters indexed by Slot, read through TestBaseCallCount and zeroed by
// TestBaseReset.
std::atomic<long> g_calls[kTestBaseSlots];
// When nonzero, WSPStartup returns this code instead of starting.
std::atomic<int> g_failStartup{0};
// When set, data calls that carry an overlapped structure report WSA_IO_PENDING and transfer
// nothing.
std::atomic<bool> g_pending{false};
// This and the next two fields hold what the last WSPStartup call received, readable through
// TestBaseLastStartup.
std::atomic<int> g_lastVersion{0};
std::atomic<DWORD> g_lastCatalogEntry{0};
std::atomic<int> g_lastChainLen{0};
// Counts data calls that reached this base with a null byte-count pointer.
std::atomic<int> g_nullByteCounts{0};
// Wine reports every loopback datagram as coming from 127.0.0.1; tests that
// need another sender have the base report it.
std::atomic<ULONG> g_senderAddress{0};
// Written into sin_port unchanged, so it must already be in network byte order; an address of 0
// turns the override off.
std::atomic<USHORT> g_senderPort{0};

void Count(int slot) { g_calls[slot].fetch_add(1); }

// Slot numbers in WSPPROC_TABLE order.
enum Slot {
    // The order must match WSPPROC_TABLE, since these numbers index g_calls and give each stub its
    // identity: kAccept is 0 and kStringToAddress is 29, 30 slots in all.
    kAccept = 0, kAddressToString, kAsyncSelect, kBind, kCancelBlockingCall, kCleanup, kCloseSocket, kConnect,
    kDuplicateSocket, kEnumNetworkEvents, kEventSelect, kGetOverlappedResult, kGetPeerName, kGetSockName,
    kGetSockOpt, kGetQOSByName, kIoctl, kJoinLeaf, kListen, kRecv, kRecvDisconnect, kRecvFrom, kSelect, kSend,
    kSendDisconnect, kSendTo, kSetSockOpt, kShutdown, kSocket, kStringToAddress
};

// Turns the ws2_32 convention (error in WSAGetLastError) into the provider convention (error
// through lpErrno); other return codes pass through unchanged.
int Result(int rc, LPINT lpErrno) {
    if (rc == SOCKET_ERROR && lpErrno) *lpErrno = WSAGetLastError();
    return rc;
}

// The condition callback and its data are ignored; a plain accept runs.
SOCKET WSPAPI Accept(SOCKET s, sockaddr* addr, LPINT addrlen, LPCONDITIONPROC, DWORD_PTR, LPINT lpErrno) {
    Count(kAccept);
    SOCKET ns = accept(s, addr, addrlen);
    if (ns == INVALID_SOCKET && lpErrno) *lpErrno = WSAGetLastError();
    return ns;
}

int WSPAPI Bind(SOCKET s, const sockaddr* name, int namelen, LPINT lpErrno) {
    Count(kBind);
    return Result(bind(s, name, namelen), lpErrno);
}

int WSPAPI Cleanup(LPINT lpErrno) {
    Count(kCleanup);
    return Result(WSACleanup(), lpErrno);
}

int WSPAPI CloseSocket(SOCKET s, LPINT lpErrno) {
    Count(kCloseSocket);
    return Result(closesocket(s), lpErrno);
}

int WSPAPI Connect(SOCKET s, const sockaddr* name, int namelen, LPWSABUF, LPWSABUF, LPQOS, LPQOS, LPINT lpErrno) {
    Count(kConnect);
    return Result(connect(s, name, namelen), lpErrno);
}

int WSPAPI Listen(SOCKET s, int backlog, LPINT lpErrno) {
    Count(kListen);
    return Result(listen(s, backlog), lpErrno);
}

// A simulated pending overlapped call: nothing is transferred yet.
bool Pending(LPWSAOVERLAPPED ov, LPINT lpErrno) {
    // Only a call with an overlapped structure can pend. The caller then sees SOCKET_ERROR with
    // WSA_IO_PENDING, and the byte count is left untouched.
    if (!ov || !g_pending.load()) return false;
    if (lpErrno) *lpErrno = WSA_IO_PENDING;
    return true;
}

int WSPAPI Recv(SOCKET s, LPWSABUF bufs, DWORD count, LPDWORD bytes, LPDWORD flags, LPWSAOVERLAPPED ov,
                LPWSAOVERLAPPED_COMPLETION_ROUTINE done, LPWSATHREADID, LPINT lpErrno) {
    Count(kRecv);
    // The null-count check comes before the pending check, so every call is seen.
    if (!bytes) g_nullByteCounts.fetch_add(1);
    if (Pending(ov, lpErrno)) return SOCKET_ERROR;
    return Result(WSARecv(s, bufs, count, bytes, flags, ov, done), lpErrno);
}

int WSPAPI RecvFrom(SOCKET s, LPWSABUF bufs, DWORD count, LPDWORD bytes, LPDWORD flags, sockaddr* from,
                    LPINT fromlen, LPWSAOVERLAPPED ov, LPWSAOVERLAPPED_COMPLETION_ROUTINE done, LPWSATHREADID,
                    LPINT lpErrno) {
    Count(kRecvFrom);
    if (!bytes) g_nullByteCounts.fetch_add(1);
    if (Pending(ov, lpErrno)) return SOCKET_ERROR;
    int rc = WSARecvFrom(s, bufs, count, bytes, flags, from, fromlen, ov, done);
    // The sender is rewritten only after a success, with an override set and a buffer of at least
    // sizeof(sockaddr_in), for example a 16-byte buffer; family, address and port are replaced,
    // and fromlen is left as the call set it.
    if (rc == 0 && g_senderAddress.load() && from && fromlen && *fromlen >= static_cast<int>(sizeof(sockaddr_in))) {
        auto* in = reinterpret_cast<sockaddr_in*>(from);
        in->sin_family = AF_INET;
        in->sin_addr.s_addr = g_senderAddress.load();
        in->sin_port = g_senderPort.load();
    }
    return Result(rc, lpErrno);
}

int WSPAPI Select(int nfds, fd_set* r, fd_set* w, fd_set* e, const PTIMEVAL timeout, LPINT lpErrno) {
    Count(kSelect);
    return Result(select(nfds, r, w, e, timeout), lpErrno);
}

int WSPAPI Send(SOCKET s, LPWSABUF bufs, DWORD count, LPDWORD bytes, DWORD flags, LPWSAOVERLAPPED ov,
                LPWSAOVERLAPPED_COMPLETION_ROUTINE done, LPWSATHREADID, LPINT lpErrno) {
    Count(kSend);
    if (!bytes) g_nullByteCounts.fetch_add(1);
    if (Pending(ov, lpErrno)) return SOCKET_ERROR;
    return Result(WSASend(s, bufs, count, bytes, flags, ov, done), lpErrno);
}

int WSPAPI SendTo(SOCKET s, LPWSABUF bufs, DWORD count, LPDWORD bytes, DWORD flags, const sockaddr* to, int tolen,
                  LPWSAOVERLAPPED ov, LPWSAOVERLAPPED_COMPLETION_ROUTINE done, LPWSATHREADID, LPINT lpErrno) {
    Count(kSendTo);
    if (!bytes) g_nullByteCounts.fetch_add(1);
    if (Pending(ov, lpErrno)) return SOCKET_ERROR;
    return Result(WSASendTo(s, bufs, count, bytes, flags, to, tolen, ov, done), lpErrno);
}

int WSPAPI Shutdown(SOCKET s, int how, LPINT lpErrno) {
    Count(kShutdown);
    return Result(shutdown(s, how), lpErrno);
}

SOCKET WSPAPI Socket(int af, int type, int protocol, LPWSAPROTOCOL_INFOW, GROUP g, DWORD flags, LPINT lpErrno) {
    Count(kSocket);
    // The passed protocol info is ignored, so ws2_32 chooses its own provider for af, type and
    // protocol.
    SOCKET s = WSASocketW(af, type, protocol, nullptr, g, flags);
    if (s == INVALID_SOCKET && lpErrno) *lpErrno = WSAGetLastError();
    return s;
}

// The slots the filter leaves alone: each its own function, so a test can
// see that the filter handed back exactly these.
template <int N>
INT_PTR WSPAPI Stub() {
    // Counts its slot and fails with SOCKET_ERROR without touching any errno.
    Count(N);
    return SOCKET_ERROR;
}

template <class T, int N>
T StubAs() {
    // Each N is a distinct function address, cast through void* to the slot's pointer type, so a
    // table slot can be compared against StubAs of the same N.
    return reinterpret_cast<T>(reinterpret_cast<void*>(&Stub<N>));
}

}  // namespace

extern "C" __declspec(dllexport) int WSPAPI WSPStartup(WORD version, LPWSPDATA data, LPWSAPROTOCOL_INFOW info,
                                                       WSPUPCALLTABLE, LPWSPPROC_TABLE t) {
    // Recorded before the failure check, so a startup that is made to fail is still visible; the
    // catalog entry stays 0 unless the chain is layered.
    g_lastVersion = version;
    g_lastChainLen = info ? info->ProtocolChain.ChainLen : 0;
    g_lastCatalogEntry = info && info->ProtocolChain.ChainLen > 1
                             ? info->ProtocolChain.ChainEntries[info->ProtocolChain.ChainLen - 1]
                             : 0;
    if (int code = g_failStartup.load()) return code;
    WSADATA wsa;
    // Each startup starts ws2_32 once, matched by the WSACleanup in Cleanup.
    if (WSAStartup(MAKEWORD(2, 2), &wsa) != 0) return WSASYSNOTREADY;
    if (data) {
        // Both the version and the high version report 2.2.
        data->wVersion = MAKEWORD(2, 2);
        data->wHighVersion = MAKEWORD(2, 2);
    }
    t->lpWSPAccept = Accept;
    t->lpWSPAddressToString = StubAs<LPWSPADDRESSTOSTRING, kAddressToString>();
    t->lpWSPAsyncSelect = StubAs<LPWSPASYNCSELECT, kAsyncSelect>();
    t->lpWSPBind = Bind;
    t->lpWSPCancelBlockingCall = StubAs<LPWSPCANCELBLOCKINGCALL, kCancelBlockingCall>();
    t->lpWSPCleanup = Cleanup;
    t->lpWSPCloseSocket = CloseSocket;
    t->lpWSPConnect = Connect;
    t->lpWSPDuplicateSocket = StubAs<LPWSPDUPLICATESOCKET, kDuplicateSocket>();
    t->lpWSPEnumNetworkEvents = StubAs<LPWSPENUMNETWORKEVENTS, kEnumNetworkEvents>();
    t->lpWSPEventSelect = StubAs<LPWSPEVENTSELECT, kEventSelect>();
    t->lpWSPGetOverlappedResult = StubAs<LPWSPGETOVERLAPPEDRESULT, kGetOverlappedResult>();
    t->lpWSPGetPeerName = StubAs<LPWSPGETPEERNAME, kGetPeerName>();
    t->lpWSPGetSockName = StubAs<LPWSPGETSOCKNAME, kGetSockName>();
    t->lpWSPGetSockOpt = StubAs<LPWSPGETSOCKOPT, kGetSockOpt>();
    t->lpWSPGetQOSByName = StubAs<LPWSPGETQOSBYNAME, kGetQOSByName>();
    t->lpWSPIoctl = StubAs<LPWSPIOCTL, kIoctl>();
    t->lpWSPJoinLeaf = StubAs<LPWSPJOINLEAF, kJoinLeaf>();
    t->lpWSPListen = Listen;
    t->lpWSPRecv = Recv;
    t->lpWSPRecvDisconnect = StubAs<LPWSPRECVDISCONNECT, kRecvDisconnect>();
    t->lpWSPRecvFrom = RecvFrom;
    t->lpWSPSelect = Select;
    t->lpWSPSend = Send;
    t->lpWSPSendDisconnect = StubAs<LPWSPSENDDISCONNECT, kSendDisconnect>();
    t->lpWSPSendTo = SendTo;
    t->lpWSPSetSockOpt = StubAs<LPWSPSETSOCKOPT, kSetSockOpt>();
    t->lpWSPShutdown = Shutdown;
    t->lpWSPSocket = Socket;
    t->lpWSPStringToAddress = StubAs<LPWSPSTRINGTOADDRESS, kStringToAddress>();
    return 0;
}

// An out-of-range slot gives -1 instead of a count.
extern "C" __declspec(dllexport) long TestBaseCallCount(int slot) {
    return slot >= 0 && slot < kTestBaseSlots ? g_calls[slot].load() : -1;
}

// Returns every control and record to its initial state: no forced failure, no pending, no sender
// override.
extern "C" __declspec(dllexport) void TestBaseReset() {
    for (auto& c : g_calls) c = 0;
    g_failStartup = 0;
    g_pending = false;
    g_lastVersion = 0;
    g_lastCatalogEntry = 0;
    g_lastChainLen = 0;
    g_nullByteCounts = 0;
    g_senderAddress = 0;
    g_senderPort = 0;
}

extern "C" __declspec(dllexport) void TestBaseSetSender(ULONG address, USHORT port) {
    g_senderAddress = address;
    g_senderPort = port;
}

extern "C" __declspec(dllexport) void TestBaseFailStartup(int code) { g_failStartup = code; }

// Any nonzero value turns pending on.
extern "C" __declspec(dllexport) void TestBaseSimulatePending(int on) { g_pending = on != 0; }

extern "C" __declspec(dllexport) void TestBaseLastStartup(TestBaseStartupInfo* out) {
    // out must not be null; the four values are copied from the last startup's records.
    out->version = g_lastVersion;
    out->chainLen = g_lastChainLen;
    out->lastCatalogEntry = g_lastCatalogEntry;
    out->nullByteCounts = g_nullByteCounts;
}
