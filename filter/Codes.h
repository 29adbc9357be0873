// The filter's codes with names. Each is stored as the number or text the
// user interface reads, so the values behind the names never change.
#pragma once

#include <cstdint>
#include <string>

#include "common/StoreContract.h"  // RuleState, the rule code both sides share

// conType of a connection value or a block event.
enum class ConType : int32_t {
    DataCall = -1,  // block event of a send or receive on a TCP socket
    Outgoing = 0,   // connect, send, sendto
    Incoming = 1,   // accept, recv, recvfrom
    Listening = 2,
};

// conKind: how the last data call was made.
enum class ConKind : int32_t { Plain = 0, CompletionRoutine = 4, Overlapped = 5 };

// The direction of a data call, and the conType it records.
enum class Direction { Send, Receive };
inline ConType ConTypeOf(Direction d) { return d == Direction::Send ? ConType::Outgoing : ConType::Incoming; }

// The decimal forms of the connection text.
inline std::wstring CodeText(ConType t) { return std::to_wstring(static_cast<int32_t>(t)); }
inline std::wstring CodeText(ConKind k) { return std::to_wstring(static_cast<int32_t>(k)); }
