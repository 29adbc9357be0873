// The per-process socket and connection tables and the address routines
// that turn Winsock socket addresses into dotted text.
#pragma once

#include <cstdint>
#include <string>

#include "filter/ProcessState.h"

inline constexpr uint32_t kInvalidSocket32 = 0xFFFFFFFFu;

// The table key of a socket: its low 32 bits.
inline uint32_t SocketKey(SOCKET s) { return static_cast<uint32_t>(s); }

// Socket table (each takes socketLock).
// A new socket's record, with a serial of its own.
void AddSocketInfo(ProcessState& st, SOCKET s, int32_t type, int32_t protocol);
bool GetSocketInfo(ProcessState& st, TMySocketInfo& info);  // looks up info.socket
// The same without the binding (bindIP and bindPort stay as they are): what
// the data calls need, with no string copied.
bool GetSocketKind(ProcessState& st, TMySocketInfo& info);
bool SetSocketBinding(ProcessState& st, const TMySocketInfo& info);
void DeleteSocketInfo(ProcessState& st, SOCKET s);
// Removes the socket's record and gives it (false when there is none).
bool TakeSocketInfo(ProcessState& st, SOCKET s, TMySocketInfo& taken);
// Puts a taken record back (a close that left the socket open).
void PutSocketInfo(ProcessState& st, const TMySocketInfo& info);
// The base provider of a socket (0 when unknown); forgotten at close.
void SetSocketBase(ProcessState& st, SOCKET s, int baseIndex);
int GetSocketBase(ProcessState& st, SOCKET s);
void ForgetSocketBase(ProcessState& st, SOCKET s);

// Connection table.
int FindConInfo(const ProcessState& st, uint32_t socket);  // caller holds connectionLock
bool GetConInfo(ProcessState& st, SOCKET s, TMyConInfo& info);
void GetConAddress(ProcessState& st, SOCKET s, std::wstring& ip, int32_t& port);

// An IPv4 address as a call gave it, parsed once per call: the decision,
// the recording and the loopback test all read this one.
struct PeerAddress {
    bool named = false;  // the call passed an address, valid or not
    bool valid = false;
    uint32_t address = 0;  // network order
    int32_t port = 0;
    std::wstring ip;  // dotted text, "" when not valid
    bool IsLoopback() const { return valid && address == htonl(INADDR_LOOPBACK); }
    // No address or 0.0.0.0: the call names nobody yet.
    bool IsUnspecified() const { return !valid || address == 0; }
};
PeerAddress ParsePeerAddress(const sockaddr* addr, int length);
// The same tests on a stored dotted text (table entries, bound addresses).
inline bool IsLoopbackText(const std::wstring& ip) { return ip == L"127.0.0.1"; }
inline bool IsUnspecifiedText(const std::wstring& ip) { return ip.empty() || ip == L"0.0.0.0"; }

// Address routines.
std::wstring IPToStr(uint32_t address);
// An IPv4 socket address only: a null pointer, a length below sockaddr_in
// or another family gives "no address" (false, ip "" and port 0).
bool GetAddressInfo(const sockaddr* addr, int length, std::wstring& ip, int32_t& port);
// Fill an empty or "0.0.0.0" address from getpeername / getsockname.
void GetPeerAddress(SOCKET s, std::wstring& ip, int32_t& port);
void GetLocalAddress(SOCKET s, std::wstring& ip, int32_t& port);
