// The exported controls of the host base provider, as a host sees them.
#pragma once

#include <windows.h>

inline constexpr int kTestBaseSlots = 30;

// What the filter passed down to the base.
struct TestBaseStartupInfo {
    int version = 0;
    int chainLen = 0;
    DWORD lastCatalogEntry = 0;
    int nullByteCounts = 0;  // data calls that came with no byte-count pointer
};

using TestBaseCallCountFn = long (*)(int slot);
using TestBaseResetFn = void (*)();
using TestBaseFailStartupFn = void (*)(int code);
using TestBaseSimulatePendingFn = void (*)(int on);
// Network-order address and port reported as the sender of received datagrams.
using TestBaseSetSenderFn = void (*)(ULONG address, USHORT port);
using TestBaseLastStartupFn = void (*)(TestBaseStartupInfo* out);
