// May this program use the network for this call now? The guard state, the
// block mode, the program's rule (asking the user when there is none) and
// the address rules, with the program decision cached per process.
#pragma once

#include <cstdint>
#include <string>

#include "filter/ProcessState.h"

// The gate every replaced procedure calls; true allows. loopback reports a
// call decided as a loopback one (its bytes are not counted).
bool CheckUpdateRule(ProcessState& st, SOCKET s, std::wstring ip, int32_t port, int32_t protocol,
                     const sockaddr* addr, int addrLength, bool accept, bool mayAsk, bool& loopback);

// One evaluation of the program decision; asked reports a question that
// went unanswered.
bool CheckAppRule(ProcessState& st, bool& asked, std::wstring ip, int32_t port, int32_t protocol, bool accept,
                  SOCKET s, bool mayAsk);

bool GetGuardState(ProcessState& st, bool refresh);
void SetAppAllowed(ProcessState& st, bool allowed);
// The address rules applied to the current program decision.
bool CheckIPRule(ProcessState& st, const std::wstring& ip, int32_t port);
bool IsLocalHostSocket(ProcessState& st, SOCKET s, const std::wstring& ip, bool accept);
bool IsSelectBlocked(const ProcessState& st);
// Reads the address rules (Rules subkeys with "ptype" 1) into the lists.
void LoadIPRules(ProcessState& st);
bool IsSystemProcess(const ProcessState& st, const std::wstring& path);
