// The user interface's layer over the shared registry tree: rules, one-time
// answers, settings, values of the product key, its own event records, the
// application key and the connection records. Every routine opens and closes
// its own key (always in the 32-bit view, so a 64-bit build sees the tree
// the provider and the tool see) and never lets a failure escape, except
// where said.
#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "common/Md5.h"  // GetPathHash: the application key, "" on any failure

// A connection as the user interface keeps it.
struct TMyConInfo {
    uint32_t socket = 0;
    std::wstring ip;
    int32_t port = 0;
    int32_t conType = 0;  // 0 outgoing, 1 incoming, 2 listening
    int32_t conKind = 0;
    int32_t sokType = 0;
    int32_t sokProtocol = 0;
    bool conFlag = false;
    int32_t protWithCon = 0;  // 1 for a connection-oriented protocol
    uint32_t tickcount = 0;
    bool updateflag = false;
    int64_t dtunix = 0;
    std::wstring debug;
};

// The connections of one process.
struct TNetTableInfo {
    std::wstring procname;  // file name of the program
    std::wstring folder;    // its folder, no trailing delimiter
    std::wstring fullpath;
    std::vector<TMyConInfo> cons;
};

// One entry per `Connections` subkey, rebuilt every second by the polling.
extern std::vector<TNetTableInfo> NetTableInfo;

// Seconds since 1970 on the local clock: round((t - 25569) * 86400).
int64_t DateTimeToUnixSeconds(double localDateTime);
// The same for the platform's current local time.
int64_t LocalUnixSeconds();

bool DeleteRegistryRules(std::wstring key, bool hash);

// Set only by tests: a write under a folder ("Rules", "Rules_once") for
// which it answers true fails as a refused registry write does.
extern bool (*RegistryWriteFailureHook)(const std::wstring& folder);

// Writes a rule under Rules\<key> (created): path, text, ip, port, ptype,
// datetime, enable ("1" allowed, "2" blocked). Then removes the program's
// start marker (Apps\<key> "start") and its one-time answer (Rules_once\<key>).
bool SetRegistryRules(std::wstring key, bool hash, DWORD ptype, const std::wstring& ip, DWORD port,
                      const std::wstring& path, const std::wstring& text, int64_t datetime, bool enable);
// The same under Rules_once\<key>; removes only the start marker.
bool SetRegistryRulesOnce(std::wstring key, bool hash, DWORD ptype, const std::wstring& ip, DWORD port,
                          const std::wstring& path, const std::wstring& text, int64_t datetime, bool enable);

// Reads Rules\<key> (not hashed). False for a missing key, a missing DWORD
// value or a datetime that is not a number. enabled is "enable" == "1".
bool GetRegistryRules(const std::wstring& key, std::wstring& path, std::wstring& text, std::wstring& ip, DWORD& port,
                      DWORD& ptype, int64_t& datetime, bool& enabled);

// Settings (or Settings\<subkey>) string values; "" when missing.
std::wstring GetSetingsRegistry(const std::wstring& name, const std::wstring& subkey = L"");
// True when the value was written.
bool SetSetingsRegistry(const std::wstring& name, const std::wstring& value, const std::wstring& subkey = L"");

// The product key's (or its subkey's) string values; "" when missing.
std::wstring GetRegistryRoot(const std::wstring& name, const std::wstring& subkey = L"");
void SetRegistryRoot(const std::wstring& name, const std::wstring& value, const std::wstring& subkey = L"");

// Writes the event record Events\<recordName> with "path" and the value
// named kind holding the connection text form. Nothing when Events is
// missing. Failures raise.
void SetRegistryEvent(const std::wstring& recordName, const std::wstring& kind, const std::wstring& path, int protocol,
                      int port, const std::wstring& ip);

// "ICMP", "IGMP", "TCP", "UDP", "RAW" or "-".
std::wstring ProtocolName(int protocol);

// The parts before the first three dots and the remainder; missing parts
// are empty.
std::array<std::wstring, 4> SplitIpOctets(const std::wstring& text);
