// Once per process (attach, the watcher thread, detach) and once per chain
// start-up (WSPStartup): find the base provider that ends the caller's
// chain, start it and put the replacements into its procedure table.
#pragma once

#include <string>

#include "filter/ProcessState.h"

// The user interface's own process: the product folder from the root value
// "path" plus "Vantrelix.exe", in any letter case.
bool IsSafeProcess(const std::wstring& path);

// The guard state and address rules, as the watcher reloads them.
void RefreshGuardAndRules(ProcessState& st);

extern "C" int WSPAPI WSPStartup(WORD wVersionRequested, LPWSPDATA lpWSPData, LPWSAPROTOCOL_INFOW lpProtocolInfo,
                                 WSPUPCALLTABLE UpcallTable, LPWSPPROC_TABLE lpProcTable);
