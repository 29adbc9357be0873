/*
 * Copies the catalog entry and runs the provider's WSPStartup on it for version 2.2 with empty
 * upcalls.
 */
#include "filter/host/ChainStart.h"

#include "filter/ProviderEntry.h"

Chain StartChainOf(const WSAPROTOCOL_INFOW& entry) {
    Chain c;
    c.info = entry;
    WSPDATA data = {};
    WSPUPCALLTABLE upcalls = {};
    c.startup = WSPStartup(MAKEWORD(2, 2), &data, &c.info, upcalls, &c.table);
    return c;
}
