// The start of the provider's chain as the socket library makes it: the
// chain's catalog entry handed to the provider's WSPStartup, which fills the
// procedure table the host then calls.
#pragma once

#include <winsock2.h>
#include <ws2spi.h>

// One started chain: its protocol info and the procedure table it returned.
struct Chain {
    WSAPROTOCOL_INFOW info = {};
    WSPPROC_TABLE table = {};
    int startup = -1;  // what WSPStartup returned
};

// Starts the chain of the given catalog entry through the provider.
Chain StartChainOf(const WSAPROTOCOL_INFOW& entry);
