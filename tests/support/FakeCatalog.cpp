/*
 * Stands in for the Winsock catalog calls in tests. Platform() hands out function pointers whose
 * free-function shims forward to the one active FakeCatalog. That catalog keeps an ordered list of
 * entries with ids it assigns itself. Seeding fills the list, FailNth plans failures by call
 * number, and Install, Deinstall and WriteOrder change the list and record each request. Platform
 * must run before any shim is called, and the active catalog must outlive those calls.
 */
#include "tests/support/FakeCatalog.h"

#include <algorithm>
#include <cstring>
#include <tuple>

namespace {

// Set by Platform and cleared only by the destructor of the catalog it points at; every shim
// dereferences it without a check.
FakeCatalog* g_active = nullptr;

// The requested version is ignored and the caller's WSADATA is zeroed; the result is 0, or an
// error planned with FailNth.
int WSAAPI FakeStartup(WORD, LPWSADATA data) {
    if (data) std::memset(data, 0, sizeof *data);
    return g_active->Startup();
}
int WSAAPI FakeCleanup() { return g_active->Cleanup(); }
int WSPAPI FakeEnum(LPINT protocols, LPWSAPROTOCOL_INFOW buffer, LPDWORD length, LPINT error) {
    return g_active->Enumerate(protocols, buffer, length, error);
}
int WSPAPI FakeInstall(LPGUID id, const WCHAR* path, const LPWSAPROTOCOL_INFOW infos, DWORD count, LPINT error) {
    return g_active->Install(id, path, infos, count, error);
}
int WSPAPI FakeDeinstall(LPGUID id, LPINT error) { return g_active->Deinstall(id, error); }
int WSPAPI FakeWriteOrder(LPDWORD ids, DWORD count) { return g_active->WriteOrder(ids, count); }

// Provider ids of the seeded base providers.
constexpr GUID kTcpipProvider = {0xE70F1AA0, 0xAB8B, 0x11CF, {0x8C, 0xA3, 0x00, 0x80, 0x5F, 0x48, 0xA1, 0x92}};
constexpr GUID kTcpip6Provider = {0xF9EAB0C0, 0x26D4, 0x11D0, {0xBB, 0xBF, 0x00, 0xAA, 0x00, 0x6C, 0x34, 0xE4}};
constexpr GUID kRsvpProvider = {0x9D60A9E0, 0x337A, 0x11D0, {0xBD, 0x88, 0x00, 0x00, 0xC0, 0x82, 0xE6, 0x9A}};
constexpr GUID kForeignLayer = {0x1C2B3A4D, 0x5E6F, 0x4711, {0x90, 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE}};
constexpr GUID kForeignChainTcp = {0x1C2B3A4D, 0x5E6F, 0x4711, {0x90, 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0x01}};
constexpr GUID kForeignChainUdp = {0x1C2B3A4D, 0x5E6F, 0x4711, {0x90, 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0x02}};

// Stream types get the connection-oriented flags and every other type the connectionless ones; raw
// types also match protocol zero. Sockaddr sizes are 28 for AF_INET6 and 16 otherwise, and the
// message size is 0 for streams and 65467 otherwise.
WSAPROTOCOL_INFOW MakeInfo(const wchar_t* name, int family, int type, int protocol, const GUID& provider) {
    WSAPROTOCOL_INFOW e = {};
    e.dwServiceFlags1 = XP1_IFS_HANDLES | XP1_GRACEFUL_CLOSE | XP1_EXPEDITED_DATA | XP1_GUARANTEED_DELIVERY |
                        XP1_GUARANTEED_ORDER;
    if (type != SOCK_STREAM)
        e.dwServiceFlags1 = XP1_IFS_HANDLES | XP1_CONNECTIONLESS | XP1_MESSAGE_ORIENTED | XP1_SUPPORT_BROADCAST;
    e.dwProviderFlags = type == SOCK_RAW ? PFL_MATCHES_PROTOCOL_ZERO : 0;
    e.ProviderId = provider;
    e.ProtocolChain.ChainLen = BASE_PROTOCOL;
    e.iVersion = 2;
    e.iAddressFamily = family;
    e.iMaxSockAddr = family == AF_INET6 ? 28 : 16;
    e.iMinSockAddr = family == AF_INET6 ? 28 : 16;
    e.iSocketType = type;
    e.iProtocol = protocol;
    e.dwMessageSize = type == SOCK_STREAM ? 0 : 65467;
    // szProtocol holds WSAPROTOCOL_LEN + 1 characters and the struct starts zeroed, so the last
    // character stays a terminator even for a long name.
    wcsncpy(e.szProtocol, name, WSAPROTOCOL_LEN);
    return e;
}

}  // namespace

bool SameGuid(const GUID& a, const GUID& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

std::wstring GuidText(const GUID& g) {
    wchar_t text[40];
    // The braced text form takes 38 characters plus the null, which fits in 40.
    StringFromGUID2(g, text, 40);
    return text;
}

FakeCatalog::~FakeCatalog() {
    if (g_active == this) g_active = nullptr;
}

// Makes this catalog the target of every shim; the catalog that called Platform last receives all
// calls.
MorvexPlatform FakeCatalog::Platform() {
    g_active = this;
    MorvexPlatform p;
    p.wsaStartup = FakeStartup;
    p.wsaCleanup = FakeCleanup;
    p.enumProtocols = FakeEnum;
    p.installProvider = FakeInstall;
    p.deinstallProvider = FakeDeinstall;
    p.writeProviderOrder = FakeWriteOrder;
    return p;
}

// Ids come from nextId_ in increasing order, and the entry goes at the end of the list, so catalog
// order is insertion order until WriteOrder or a rotation changes it. A layered entry's chain
// names its own new id first.
DWORD FakeCatalog::AddRaw(WSAPROTOCOL_INFOW info, const std::wstring& path) {
    info.dwCatalogEntryId = nextId_++;
    if (info.ProtocolChain.ChainLen == LAYERED_PROTOCOL) info.ProtocolChain.ChainEntries[0] = info.dwCatalogEntryId;
    entries.push_back({info, path});
    return info.dwCatalogEntryId;
}

DWORD FakeCatalog::AddBase(const wchar_t* name, int family, int type, int protocol, const GUID& provider) {
    return AddRaw(MakeInfo(name, family, type, protocol, provider), L"%SystemRoot%\\system32\\mswsock.dll");
}

// The first call only learns the byte count. The one spare element keeps the buffer non-empty when
// that count is 0. If the second call fails it returns SOCKET_ERROR, which is negative, so nothing
// is added.
void FakeCatalog::SeedFromWine() {
    // Wine's own answer, read through the real call.
    DWORD bytes = 0;
    int error = 0;
    WSCEnumProtocols(nullptr, nullptr, &bytes, &error);
    std::vector<WSAPROTOCOL_INFOW> infos(bytes / sizeof(WSAPROTOCOL_INFOW) + 1);
    bytes = static_cast<DWORD>(infos.size() * sizeof(WSAPROTOCOL_INFOW));
    int count = WSCEnumProtocols(nullptr, infos.data(), &bytes, &error);
    for (int i = 0; i < count; ++i) {
        WSAPROTOCOL_INFOW e = infos[i];
        // Keep Wine's entries but give them ids this catalog hands out.
        AddRaw(e, L"%SystemRoot%\\system32\\mswsock.dll");
    }
}

// Ten base entries come first, then the layer, then two chains. Each new chain is rotated to the
// first position that is not a chain. The TCP chain moves to index 0 and the UDP chain to index 1,
// ahead of the bases and the layer.
void FakeCatalog::SeedWindowsLike() {
    DWORD tcp4 = AddBase(L"MSAFD Tcpip [TCP/IP]", AF_INET, SOCK_STREAM, IPPROTO_TCP, kTcpipProvider);
    DWORD udp4 = AddBase(L"MSAFD Tcpip [UDP/IP]", AF_INET, SOCK_DGRAM, IPPROTO_UDP, kTcpipProvider);
    AddBase(L"MSAFD Tcpip [RAW/IP]", AF_INET, SOCK_RAW, 0, kTcpipProvider);
    AddBase(L"MSAFD Tcpip [TCP/IPv6]", AF_INET6, SOCK_STREAM, IPPROTO_TCP, kTcpip6Provider);
    AddBase(L"MSAFD Tcpip [UDP/IPv6]", AF_INET6, SOCK_DGRAM, IPPROTO_UDP, kTcpip6Provider);
    AddBase(L"MSAFD Tcpip [RAW/IPv6]", AF_INET6, SOCK_RAW, 0, kTcpip6Provider);
    AddBase(L"RSVP TCP Service Provider", AF_INET, SOCK_STREAM, IPPROTO_TCP, kRsvpProvider);
    AddBase(L"RSVP UDP Service Provider", AF_INET, SOCK_DGRAM, IPPROTO_UDP, kRsvpProvider);
    AddBase(L"RSVP TCPv6 Service Provider", AF_INET6, SOCK_STREAM, IPPROTO_TCP, kRsvpProvider);
    AddBase(L"RSVP UDPv6 Service Provider", AF_INET6, SOCK_DGRAM, IPPROTO_UDP, kRsvpProvider);

    // A foreign layered provider with chains over TCP and UDP, placed first
    // in the order the way its installer left them.
    WSAPROTOCOL_INFOW layer = MakeInfo(L"Foreign Layer", AF_INET, SOCK_STREAM, IPPROTO_TCP, kForeignLayer);
    layer.ProtocolChain.ChainLen = LAYERED_PROTOCOL;
    layer.dwProviderFlags = PFL_HIDDEN;
    DWORD layerId = AddRaw(layer, L"C:\\Program Files\\Foreign\\layer.dll");
    for (auto [base, guid, name] : {std::tuple{tcp4, kForeignChainTcp, L"Foreign over [TCP/IP]"},
                                    std::tuple{udp4, kForeignChainUdp, L"Foreign over [UDP/IP]"}}) {
        // The chain copies its base entry and then swaps in its own provider id, a length of 2
        // (layer, then base) and its own name.
        WSAPROTOCOL_INFOW chain = Find(base)->info;
        chain.ProviderId = guid;
        chain.ProtocolChain.ChainLen = 2;
        chain.ProtocolChain.ChainEntries[0] = layerId;
        chain.ProtocolChain.ChainEntries[1] = base;
        std::memset(chain.szProtocol, 0, sizeof chain.szProtocol);
        wcsncpy(chain.szProtocol, name, WSAPROTOCOL_LEN);
        DWORD id = AddRaw(chain, L"C:\\Program Files\\Foreign\\layer.dll");
        // Chains to the front: rotate the new entry to the front block.
        auto it = std::find_if(entries.begin(), entries.end(),
                               [&](const CatalogEntry& e) { return e.info.dwCatalogEntryId == id; });
        auto front = std::find_if(entries.begin(), entries.end(),
                                  [](const CatalogEntry& e) { return e.info.ProtocolChain.ChainLen != 2; });
        // Rotating [front, it, it + 1) puts the new entry at front and shifts everything between
        // them back by one.
        std::rotate(front, it, it + 1);
    }
}

void FakeCatalog::SeedIpv6Only() {
    AddBase(L"MSAFD Tcpip [TCP/IPv6]", AF_INET6, SOCK_STREAM, IPPROTO_TCP, kTcpip6Provider);
    AddBase(L"MSAFD Tcpip [UDP/IPv6]", AF_INET6, SOCK_DGRAM, IPPROTO_UDP, kTcpip6Provider);
}

// Keys the failure by absolute call number. If calls_ is 3 and nth is 2, the fifth call fails. nth
// 1 fails the next call. A second plan for the same number replaces the first.
void FakeCatalog::FailNth(CatalogCall call, int nth, int error) { failures_[call][calls_[call] + nth] = error; }

bool FakeCatalog::Injected(CatalogCall call, int& error) {
    // Every call is counted, including the ones that fail, so plans made later are counted from
    // the true total.
    int n = ++calls_[call];
    auto plan = failures_[call].find(n);
    if (plan == failures_[call].end()) return false;
    error = plan->second;
    return true;
}

std::vector<DWORD> FakeCatalog::Order() const {
    std::vector<DWORD> ids;
    for (const CatalogEntry& e : entries) ids.push_back(e.info.dwCatalogEntryId);
    return ids;
}

const CatalogEntry* FakeCatalog::Find(DWORD id) const {
    for (const CatalogEntry& e : entries)
        if (e.info.dwCatalogEntryId == id) return &e;
    return nullptr;
}

std::vector<const CatalogEntry*> FakeCatalog::Named(const wchar_t* prefix) const {
    std::vector<const CatalogEntry*> found;
    for (const CatalogEntry& e : entries)
        if (wcsncmp(e.info.szProtocol, prefix, wcslen(prefix)) == 0) found.push_back(&e);
    return found;
}

int FakeCatalog::Startup() {
    int error = 0;
    // A failed startup leaves startups unchanged. Cleanup has no planned failure and always
    // succeeds.
    if (Injected(CatalogCall::Startup, error)) return error;
    ++startups;
    return 0;
}

int FakeCatalog::Cleanup() {
    ++cleanups;
    return 0;
}

int FakeCatalog::Enumerate(LPINT protocols, LPWSAPROTOCOL_INFOW buffer, LPDWORD length, LPINT error) {
    int injected = 0;
    if (Injected(CatalogCall::Enumerate, injected)) {
        *error = injected;
        return SOCKET_ERROR;
    }
    std::vector<WSAPROTOCOL_INFOW> list;
    // A null protocols pointer selects every entry. Otherwise the array ends at 0 and is matched
    // against iProtocol alone. For example, {IPPROTO_TCP, 0} on the Windows-like seed returns the
    // TCP bases, the layer and the TCP chain.
    for (const CatalogEntry& e : entries) {
        bool wanted = !protocols;
        for (LPINT p = protocols; p && *p; ++p) wanted = wanted || *p == e.info.iProtocol;
        if (wanted) list.push_back(e.info);
    }
    DWORD needed = static_cast<DWORD>(list.size() * sizeof(WSAPROTOCOL_INFOW));
    if (!length) {
        *error = WSAEFAULT;
        return SOCKET_ERROR;
    }
    // The size query reports the bytes needed with WSAENOBUFS. On an empty catalog a null buffer
    // still gets WSAENOBUFS with 0 bytes, while a real buffer gets a count of 0.
    if (!buffer || *length < needed) {
        *length = needed;
        *error = WSAENOBUFS;
        return SOCKET_ERROR;
    }
    std::copy(list.begin(), list.end(), buffer);
    return static_cast<int>(list.size());
}

int FakeCatalog::Install(LPGUID id, const WCHAR* path, LPWSAPROTOCOL_INFOW infos, DWORD count, LPINT error) {
    // A planned failure is checked before the arguments, so it wins even on a malformed request.
    if (Injected(CatalogCall::Install, *error)) return SOCKET_ERROR;
    if (!id || !path || !infos || count == 0) {
        *error = WSAEINVAL;
        return SOCKET_ERROR;
    }
    for (const CatalogEntry& e : entries)
        if (SameGuid(e.info.ProviderId, *id)) {
            *error = WSANO_RECOVERY;  // that provider id is already installed
            return SOCKET_ERROR;
        }
    // Every info is checked before anything is added, so a rejected request leaves the catalog and
    // installs unchanged.
    for (DWORD i = 0; i < count; ++i) {
        const WSAPROTOCOLCHAIN& chain = infos[i].ProtocolChain;
        if (chain.ChainLen < 0 || chain.ChainLen > MAX_PROTOCOL_CHAIN) {
            *error = WSAEINVAL;
            return SOCKET_ERROR;
        }
        if (chain.ChainLen >= 2)
            for (int link = 0; link < chain.ChainLen; ++link)
                if (!Find(chain.ChainEntries[link])) {
                    *error = WSAEINVAL;  // a chain must name existing entries
                    return SOCKET_ERROR;
                }
    }
    // The request is recorded before the ignoreWrites check, so installs lists it even when the
    // entries stay as they were.
    installs.push_back({*id, path, std::vector<WSAPROTOCOL_INFOW>(infos, infos + count)});
    if (ignoreWrites) return 0;
    for (DWORD i = 0; i < count; ++i) {
        WSAPROTOCOL_INFOW info = infos[i];
        // Each added entry takes the installed provider id. A layered info (chain length 1) gets
        // its own id written into its chain by AddRaw.
        info.ProviderId = *id;
        AddRaw(info, path);
    }
    return 0;
}

int FakeCatalog::Deinstall(LPGUID id, LPINT error) {
    if (Injected(CatalogCall::Deinstall, *error)) return SOCKET_ERROR;
    // With writes ignored, even an unknown id is recorded and succeeds.
    if (ignoreWrites) {
        deinstalls.push_back(*id);
        return 0;
    }
    // Removes every entry with that provider id, chains and layer alike; no match gives WSAEINVAL.
    auto gone = std::remove_if(entries.begin(), entries.end(),
                               [&](const CatalogEntry& e) { return SameGuid(e.info.ProviderId, *id); });
    if (gone == entries.end()) {
        *error = WSAEINVAL;
        return SOCKET_ERROR;
    }
    entries.erase(gone, entries.end());
    deinstalls.push_back(*id);
    return 0;
}

int FakeCatalog::WriteOrder(LPDWORD ids, DWORD count) {
    int error = 0;
    // Errors are returned directly here, not through an error pointer.
    if (Injected(CatalogCall::WriteOrder, error)) return error;
    std::vector<DWORD> wanted(ids, ids + count);
    std::vector<DWORD> sortedWanted = wanted, current = Order();
    std::sort(sortedWanted.begin(), sortedWanted.end());
    std::sort(current.begin(), current.end());
    // Sorting both lists catches duplicates and missing ids. For current {1,2,3}, wanted {3,3,1}
    // sorts to {1,3,3} and is refused without being recorded in orders.
    if (sortedWanted != current) return WSAEINVAL;  // must be a permutation of the current ids
    orders.push_back(wanted);
    if (ignoreWrites) return 0;
    std::vector<CatalogEntry> reordered;
    // Find cannot fail here, because the permutation check above has proved that every id exists.
    for (DWORD id : wanted) reordered.push_back(*Find(id));
    entries = reordered;
    return 0;
}
