// Every registry access of the provider: what it reads of the user
// interface's settings and rules, and the questions, connection values,
// block events and traffic counters it writes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "filter/ProcessState.h"

// Settings (or Settings\<sub>) string value; "" when missing.
std::wstring GetSetingsRegistry(const ProcessState& st, const std::wstring& name, const std::wstring& sub = L"");
// One string value below the store root; "" when missing.
std::wstring GetRegistryKeyVal(const std::wstring& keyPath, const std::wstring& name);
// Writes one string value, creating the key.
bool SetRegistryKeyVal(const std::wstring& keyPath, const std::wstring& name, const std::wstring& text);

// The program's rule (one-time answers count while Apps\<key> "start" is
// not "1").
RuleState GetRegistryRules(ProcessState& st);

// The question under Rules_old\<key>, only when Rules_old exists.
void SetRegistryRules(ProcessState& st, const std::wstring& ip, const std::wstring& path, int32_t port,
                      int32_t protocol, bool accept);

// conType_conKind_sokType_sokProtocol_protWithCon_ip_port_tickcount_dtunix
std::wstring ConnectionText(const TMyConInfo& c);

// Connections\<ConnKeyName>: "path" and the value "<socket>_<ip>".
bool SetConectionRegistry(ProcessState& st, const TMyConInfo& c);
// One value of the socket, or all of them when ip is empty.
void DeleteConectionRegistry(ProcessState& st, uint32_t socket, const std::wstring& ip);
// Values by name (those this process wrote for a socket's entries).
void DeleteConectionValues(ProcessState& st, const std::vector<std::wstring>& names);
// "<socket>_<ip>": the name of an entry's value.
std::wstring ConnectionValueName(const TMyConInfo& c);
// The whole Connections\<ConnKeyName> key.
bool DeleteConectionAllRegistry(ProcessState& st);

// Events\<dtunix>_<AppKey>_<pid>_<socket>: "path" and "block".
void SetEventRegistry(ProcessState& st, const TMyConInfo& c);

// Adds the counts to TraffData\<AppKey>. Counts that reached the store are
// set to 0; so are counts dropped because TraffData is missing. Counts that
// could not be written stay for the next flush. Without mayWait the other
// processes' lock on the counters is only taken when it is free.
bool SetTraffRegistry(ProcessState& st, int64_t& sent, int64_t& received, bool mayWait = true);
