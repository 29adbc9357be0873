// What the provider tells the user interface: the connections it has, the
// block events, and the traffic counters.
#pragma once

#include <cstdint>
#include <string>

#include "filter/ProcessState.h"

// After an allowed connect (conType 0, conFlag true) or an accepted
// connection (conType 1, conFlag false).
void AddConInfo(ProcessState& st, SOCKET s, const std::wstring& ip, int32_t port, int32_t conType, bool conFlag);

// After an allowed data call, or a successful listen (listening set).
void UpdateConnectionInfo(ProcessState& st, SOCKET s, int32_t conType, int32_t conKind, const sockaddr* addr,
                          int addrLength, bool listening);

// Removes the socket's entries (all when ip is empty) and their values.
void DeleteConInfo(ProcessState& st, SOCKET s, const std::wstring& ip);

// One block event per blocked period.
void AddEventInfo(ProcessState& st, SOCKET s, const sockaddr* addr, int addrLength, int32_t conType,
                  int32_t conKind, bool connect, bool accept);

// Adds the counted bytes to the store, at most once per flush interval.
void FlushTraffic(ProcessState& st);
