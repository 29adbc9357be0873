// An in-memory Winsock catalog that keeps the rules Windows keeps, so tests
// can see what the tool writes (Wine's catalog calls succeed and change
// nothing). One catalog is active at a time; Platform() activates it.
#pragma once

#include <winsock2.h>
#include <ws2spi.h>
#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "installer/MorvexPlatform.h"

enum class CatalogCall { Startup, Enumerate, Install, Deinstall, WriteOrder };

struct CatalogEntry {
    WSAPROTOCOL_INFOW info;
    std::wstring path;
};

struct InstallRecord {
    GUID id;
    std::wstring path;
    std::vector<WSAPROTOCOL_INFOW> infos;
};

class FakeCatalog {
public:
    FakeCatalog() = default;
    ~FakeCatalog();
    FakeCatalog(const FakeCatalog&) = delete;
    FakeCatalog& operator=(const FakeCatalog&) = delete;

    // Seeds
    void SeedFromWine();      // what Wine's WSCEnumProtocols reports
    void SeedWindowsLike();   // TCP/UDP/RAW over IPv4 and IPv6, RSVP, a foreign layer
    void SeedIpv6Only();
    // Appends a base entry (ChainLen 1) with a fresh catalog id.
    DWORD AddBase(const wchar_t* name, int family, int type, int protocol, const GUID& provider);
    // Appends an entry as WSCInstallProvider would, bypassing the checks.
    DWORD AddRaw(WSAPROTOCOL_INFOW info, const std::wstring& path);

    // The Nth call (1-based, counted from now) of the kind fails with error.
    void FailNth(CatalogCall call, int nth, int error);

    // Makes this the active catalog and returns a platform that uses it.
    MorvexPlatform Platform();

    // Current state, in catalog order.
    std::vector<CatalogEntry> entries;
    std::vector<InstallRecord> installs;
    std::vector<GUID> deinstalls;
    std::vector<std::vector<DWORD>> orders;
    int startups = 0;
    int cleanups = 0;
    // Like Wine: installs, removals and orders succeed and change nothing.
    bool ignoreWrites = false;

    // Helpers for checks
    std::vector<DWORD> Order() const;
    const CatalogEntry* Find(DWORD catalogId) const;
    std::vector<const CatalogEntry*> Named(const wchar_t* prefix) const;

    // Called through the platform.
    int Startup();
    int Cleanup();
    int Enumerate(LPINT protocols, LPWSAPROTOCOL_INFOW buffer, LPDWORD length, LPINT error);
    int Install(LPGUID id, const WCHAR* path, LPWSAPROTOCOL_INFOW infos, DWORD count, LPINT error);
    int Deinstall(LPGUID id, LPINT error);
    int WriteOrder(LPDWORD ids, DWORD count);

private:
    // True (with the error) when this call was scheduled to fail.
    bool Injected(CatalogCall call, int& error);

    DWORD nextId_ = 1001;
    std::map<CatalogCall, int> calls_;
    std::map<CatalogCall, std::map<int, int>> failures_;  // call number -> error
};

bool SameGuid(const GUID& a, const GUID& b);
std::wstring GuidText(const GUID& g);
