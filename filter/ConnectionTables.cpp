/*
 * Keeps a process's socket table, socket-to-base map and connection table in ProcessState, and
 * turns IPv4 socket addresses into the text and port they are recorded with. The socket table and
 * base map share socketLock, the connection table uses connectionLock, and every function here
 * takes the lock it needs except FindConInfo, whose callers hold connectionLock. Entries are found
 * by SocketKey of the socket, and lookups act on the first match. TakeSocketInfo and PutSocketInfo
 * pair up so a caller can change an entry outside the lock and put it back.
 */
#include "filter/ConnectionTables.h"

#include <ws2tcpip.h>

void AddSocketInfo(ProcessState& st, SOCKET s, int32_t type, int32_t protocol) {
    if (s == INVALID_SOCKET || SocketKey(s) == kInvalidSocket32) return;
    TMySocketInfo info;
    info.socket = SocketKey(s);
    info.type_ = type;
    // A protocol of 0 is taken from the type: stream gives TCP, datagram gives UDP, any other type
    // stays 0.
    if (protocol == 0) protocol = type == SOCK_STREAM ? IPPROTO_TCP : type == SOCK_DGRAM ? IPPROTO_UDP : 0;
    info.protocol = protocol;
    info.protWithCon = protocol == IPPROTO_TCP ? 1 : 0;
    Guard g(st.socketLock);
    // The serial is drawn under the same lock as the push, so serials grow in the order entries
    // are added.
    info.serial = ++st.lastSocketSerial;
    st.socketTable.push_back(std::move(info));
}

bool TakeSocketInfo(ProcessState& st, SOCKET s, TMySocketInfo& taken) {
    Guard g(st.socketLock);
    uint32_t key = SocketKey(s);
    for (auto it = st.socketTable.begin(); it != st.socketTable.end(); ++it)
        if (it->socket == key) {
            // The entry leaves the table; until PutSocketInfo adds it back, lookups for this
            // socket find nothing.
            taken = std::move(*it);
            st.socketTable.erase(it);
            return true;
        }
    return false;
}

void PutSocketInfo(ProcessState& st, const TMySocketInfo& info) {
    Guard g(st.socketLock);
    st.socketTable.push_back(info);
}

bool GetSocketInfo(ProcessState& st, TMySocketInfo& info) {
    Guard g(st.socketLock);
    for (const TMySocketInfo& e : st.socketTable)
        if (e.socket == info.socket) {
            info = e;
            return true;
        }
    return false;
}

bool GetSocketKind(ProcessState& st, TMySocketInfo& info) {
    Guard g(st.socketLock);
    for (const TMySocketInfo& e : st.socketTable)
        if (e.socket == info.socket) {
            // Only the kind fields are copied; the caller's address and other fields stay as they
            // were.
            info.serial = e.serial;
            info.type_ = e.type_;
            info.protocol = e.protocol;
            info.protWithCon = e.protWithCon;
            return true;
        }
    return false;
}

bool SetSocketBinding(ProcessState& st, const TMySocketInfo& info) {
    Guard g(st.socketLock);
    for (TMySocketInfo& e : st.socketTable)
        if (e.socket == info.socket) {
            e = info;
            return true;
        }
    return false;
}

void DeleteSocketInfo(ProcessState& st, SOCKET s) {
    TStepLog log = st.StepLog(L"DeleteSocketInfo", L" - " + st.ProcessTag() + L" ");
    // An exception while erasing marks the step log failed instead of escaping.
    try {
        Guard g(st.socketLock);
        uint32_t key = SocketKey(s);
        for (auto it = st.socketTable.begin(); it != st.socketTable.end(); ++it)
            if (it->socket == key) {
                st.socketTable.erase(it);
                return;
            }
    } catch (...) {
        log.Fail();
    }
}

void SetSocketBase(ProcessState& st, SOCKET s, int baseIndex) {
    if (s == INVALID_SOCKET) return;
    Guard g(st.socketLock);
    st.socketBase[SocketKey(s)] = baseIndex;
}

int GetSocketBase(ProcessState& st, SOCKET s) {
    Guard g(st.socketLock);
    auto it = st.socketBase.find(SocketKey(s));
    // A socket without a recorded base gives index 0.
    return it == st.socketBase.end() ? 0 : it->second;
}

void ForgetSocketBase(ProcessState& st, SOCKET s) {
    Guard g(st.socketLock);
    st.socketBase.erase(SocketKey(s));
}

// Takes no lock; callers must hold connectionLock. Key 0 never matches.
int FindConInfo(const ProcessState& st, uint32_t socket) {
    if (socket == 0) return -1;
    for (size_t i = 0; i < st.connectionTable.size(); ++i)
        if (st.connectionTable[i].socket == socket) return static_cast<int>(i);
    return -1;
}

bool GetConInfo(ProcessState& st, SOCKET s, TMyConInfo& info) {
    if (s == INVALID_SOCKET) return false;
    Guard g(st.connectionLock);
    int i = FindConInfo(st, SocketKey(s));
    if (i < 0) return false;
    info = st.connectionTable[i];
    return true;
}

void GetConAddress(ProcessState& st, SOCKET s, std::wstring& ip, int32_t& port) {
    Guard g(st.connectionLock);
    int i = FindConInfo(st, SocketKey(s));
    // When the socket has no connection entry, ip and port keep what the caller passed.
    if (i < 0) return;
    ip = st.connectionTable[i].ip;
    port = st.connectionTable[i].port;
}

std::wstring IPToStr(uint32_t address) {
    const auto* b = reinterpret_cast<const unsigned char*>(&address);
    return std::to_wstring(b[0]) + L"." + std::to_wstring(b[1]) + L"." + std::to_wstring(b[2]) + L"." +
           std::to_wstring(b[3]);
}

bool GetAddressInfo(const sockaddr* addr, int length, std::wstring& ip, int32_t& port) {
    // Outputs are cleared first, so on false they hold an empty address and port 0.
    ip.clear();
    port = 0;
    if (!addr || length < static_cast<int>(sizeof(sockaddr_in)) || addr->sa_family != AF_INET) return false;
    const auto* in = reinterpret_cast<const sockaddr_in*>(addr);
    ip = IPToStr(in->sin_addr.s_addr);
    port = ntohs(in->sin_port);
    return true;
}

PeerAddress ParsePeerAddress(const sockaddr* addr, int length) {
    PeerAddress p;
    // named records only that an address was passed; valid can still be false for a short or
    // non-IPv4 one.
    p.named = addr != nullptr;
    p.valid = GetAddressInfo(addr, length, p.ip, p.port);
    if (p.valid) p.address = reinterpret_cast<const sockaddr_in*>(addr)->sin_addr.s_addr;
    return p;
}

namespace {

void FillAddress(SOCKET s, std::wstring& ip, int32_t& port, bool peer) {
    // Asks the socket only while ip is unspecified text; otherwise the known address stays.
    if (s == INVALID_SOCKET || !IsUnspecifiedText(ip)) return;
    sockaddr_in sa = {};
    int len = sizeof sa;
    int rc = peer ? getpeername(s, reinterpret_cast<sockaddr*>(&sa), &len)
                  : getsockname(s, reinterpret_cast<sockaddr*>(&sa), &len);
    if (rc != 0) return;
    std::wstring newIp;
    int32_t newPort = 0;
    // Results go through temporaries, so a failed call leaves ip and port untouched.
    if (!GetAddressInfo(reinterpret_cast<sockaddr*>(&sa), len, newIp, newPort)) return;
    ip = newIp;
    port = newPort;
}

}  // namespace

void GetPeerAddress(SOCKET s, std::wstring& ip, int32_t& port) { FillAddress(s, ip, port, true); }
void GetLocalAddress(SOCKET s, std::wstring& ip, int32_t& port) { FillAddress(s, ip, port, false); }
