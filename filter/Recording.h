// What the provider tells the user interface: the connections it has, the
// block events, and the traffic counters.
#pragma once

#include <cstdint>
#include <string>

#include "filter/ConnectionTables.h"
#include "filter/ProcessState.h"

// After an allowed connect (Outgoing, conFlag true) or an accepted
// connection (Incoming, conFlag false).
void AddConInfo(ProcessState& st, SOCKET s, const PeerAddress& peer, ConType conType, bool conFlag);

// After an allowed data call (peer: the address it named, if any), or a
// successful listen (listening set).
void UpdateConnectionInfo(ProcessState& st, SOCKET s, ConType conType, ConKind conKind, const PeerAddress& peer,
                          bool listening);

// Removes the socket's entries (all when ip is empty) and their values;
// with a serial only the entries of the socket that had it.
void DeleteConInfo(ProcessState& st, SOCKET s, const std::wstring& ip, uint32_t serial = 0);

// One block event per blocked period, by a call decided in that period
// (the verdict's period).
void AddEventInfo(ProcessState& st, SOCKET s, const PeerAddress& peer, ConType conType, ConKind conKind,
                  bool connect, bool accept, uint32_t period);

// Writes the connection values that are new or changed since the last pass
// (the watcher's work, every connectionWriteMs). Under connectionLock, so a
// close either finds its value written or finds it never will be.
void WritePendingConnections(ProcessState& st);

// When the counted bytes are added to the store: at most once per flush
// interval (the data calls), now (a WSPCleanup, the watcher's last pass), or
// now without any wait (the detach, under the loader's lock: counts that
// another process of the program holds the counters against stay uncounted).
enum class FlushWhen { Due, Now, NowWithoutWaiting };
void FlushTraffic(ProcessState& st, FlushWhen when = FlushWhen::Due);
