// May this program use the network for this call now? The guard state, the
// block mode, the program's rule (asking the user when there is none) and
// the address rules, with the program decision cached per process.
#pragma once

#include <cstdint>
#include <string>

#include "filter/ConnectionTables.h"
#include "filter/ProcessState.h"

// What a replaced procedure asks the decision.
struct DecisionCall {
    SOCKET socket = INVALID_SOCKET;
    PeerAddress peer;  // the remote side, when the call names it
    int32_t protocol = 0;
    bool accept = false;  // an accepted connection; socket is the listener
    bool mayAsk = true;   // select never puts a question
};

struct Verdict {
    bool allowed = false;
    bool loopback = false;  // decided as a loopback call: its bytes are not counted
    uint32_t period = 0;    // the decision period it was decided in
};

// The gate every replaced procedure calls.
Verdict CheckUpdateRule(ProcessState& st, DecisionCall call);

// The sender a receive filled in, after the call itself was decided: the
// same gates as every call (loopback, protection off), then the address
// rules over the current program decision. No new evaluation, no question.
Verdict CheckSender(ProcessState& st, const PeerAddress& sender);

// One evaluation of the program decision; asked reports a question that
// went unanswered.
bool CheckAppRule(ProcessState& st, const DecisionCall& call, bool& asked);

bool GetGuardState(ProcessState& st, bool refresh);
void SetAppAllowed(ProcessState& st, bool allowed);
// The address rules applied to the current program decision.
bool CheckIPRule(ProcessState& st, const std::wstring& ip, int32_t port);
bool IsLocalHostSocket(ProcessState& st, SOCKET s, const PeerAddress& peer, bool accept);
bool IsSelectBlocked(const ProcessState& st);
// Reads the address rules (Rules subkeys with "ptype" 1) into the lists.
void LoadIPRules(ProcessState& st);
bool IsSystemProcess(const ProcessState& st, const std::wstring& path);
