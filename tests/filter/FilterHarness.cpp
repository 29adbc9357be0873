/*
 * Fakes the platform hooks the filter calls and the Winsock side around it. The fake catalog has
 * seven entries: three chains over a layer entry, and base providers A and B. Provider paths point
 * at the test base DLLs, and the clock, process id and folders come from the shared HarnessKnobs
 * singleton. HarnessPlatform wires these hooks into a FilterPlatform. FilterTest::SetUp resets the
 * knobs, makes a scratch folder and registry key, attaches the process state and waits for the
 * watcher. Tests then drive a chain's procedure table against a LoopbackServer, which counts
 * accepts and bytes on its own select thread.
 */
#include "tests/filter/FilterHarness.h"

#include <ws2tcpip.h>

#include <stdexcept>

#include "filter/Decision.h"
#include "filter/ProviderEntry.h"
#include "filter/Recording.h"
#include "filter/host/HostCatalog.h"

namespace {

// The layer entry and all three chain entries carry this GUID. The two base GUIDs differ only in
// their last byte, and that is how HarnessProviderPath tells A from B.
const GUID kLayerGuid = {0xF8AA7D43, 0x7EE8, 0x4505, {0xA6, 0xBC, 0xA5, 0x86, 0x93, 0x43, 0x0A, 0x79}};
const GUID kBaseAGuid = {0x11111111, 0x2222, 0x3333, {0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0xA0}};
const GUID kBaseBGuid = {0x11111111, 0x2222, 0x3333, {0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0xB0}};

WSAPROTOCOL_INFOW Entry(DWORD id, const GUID& provider, int type, int protocol, std::initializer_list<DWORD> chain,
                        const wchar_t* name) {
    return HostCatalogEntry(id, provider, type, protocol, chain, name);
}

// In catalog order, chains first as the tool places them.
std::vector<WSAPROTOCOL_INFOW> Catalog() {
    // A new vector is built on every call, so CatalogEntry and HarnessEnumProtocols each see an
    // unshared copy. The layer entry has type and protocol 0 and an empty chain; each base entry's
    // chain lists only itself.
    return {
        Entry(kChainATcp, kLayerGuid, SOCK_STREAM, IPPROTO_TCP, {kLayerEntry, kBaseATcp}, L"chain A tcp"),
        Entry(kChainAUdp, kLayerGuid, SOCK_DGRAM, IPPROTO_UDP, {kLayerEntry, kBaseAUdp}, L"chain A udp"),
        Entry(kChainBTcp, kLayerGuid, SOCK_STREAM, IPPROTO_TCP, {kLayerEntry, kBaseBTcp}, L"chain B tcp"),
        Entry(kLayerEntry, kLayerGuid, 0, 0, {}, L"=firewall layer="),
        Entry(kBaseATcp, kBaseAGuid, SOCK_STREAM, IPPROTO_TCP, {kBaseATcp}, L"base A tcp"),
        Entry(kBaseAUdp, kBaseAGuid, SOCK_DGRAM, IPPROTO_UDP, {kBaseAUdp}, L"base A udp"),
        Entry(kBaseBTcp, kBaseBGuid, SOCK_STREAM, IPPROTO_TCP, {kBaseBTcp}, L"base B tcp"),
    };
}

// catalogThrows is checked before catalogFails, so when both are set the call throws instead of
// returning SOCKET_ERROR.
int HarnessEnumProtocols(WSAPROTOCOL_INFOW* buffer, DWORD* length, int* error) {
    if (Knobs().catalogThrows) throw std::runtime_error("catalog failure");
    if (Knobs().catalogFails) {
        *error = WSAENOBUFS;
        return SOCKET_ERROR;
    }
    return HostEnumProtocols(Catalog(), buffer, length, error);
}

// pathOverride wins over the GUID match. For any other GUID, such as the layer's, p stays empty
// and that empty path is passed on. The %VX_TESTBASE_DIR% placeholder is left unexpanded here;
// SetUp sets that variable.
int HarnessProviderPath(GUID* id, wchar_t* path, int* length, int* error) {
    std::wstring p;
    if (!Knobs().pathOverride.empty())
        p = Knobs().pathOverride;
    else if (IsEqualGUID(*id, kBaseAGuid))
        p = L"%VX_TESTBASE_DIR%\\TestBaseA.dll";
    else if (IsEqualGUID(*id, kBaseBGuid))
        p = L"%VX_TESTBASE_DIR%\\TestBaseB.dll";
    return HostProviderPath(p, path, length, error);
}

std::wstring FakeHostPath() { return Knobs().hostExePath; }
DWORD FakePid() { return Knobs().processId; }
std::wstring FakeSystemFolder() { return Knobs().systemFolder; }
// The value stays fixed until a test changes tickOffset. While throwInTick is set, every read
// throws.
DWORD FakeTick() {
    if (Knobs().throwInTick.load()) throw std::runtime_error("clock failure");
    return Knobs().tickBase.load() + Knobs().tickOffset.load();
}
void RealSleep(DWORD ms) { Sleep(ms); }
int64_t FakeSeconds() { return Knobs().unixSeconds.load(); }
// Each stored line starts with "T " for trace or "E " otherwise, and the middle argument is
// dropped. logLock is the same lock SetUp holds when it clears lines.
void CaptureLog(bool trace, const std::wstring&, const std::wstring& text) {
    std::lock_guard<std::mutex> g(Knobs().logLock);
    Knobs().lines.push_back((trace ? L"T " : L"E ") + text);
}

// SetUp assigns this before AttachProcess, so ScratchDocuments returns the current test's scratch
// folder whatever int it is given.
std::wstring g_dataFolder;
std::wstring ScratchDocuments(int) { return g_dataFolder; }

// Throws if the DLL cannot be loaded. A missing export only leaves that pointer null, because
// GetProcAddress returns null for it.
TestBase LoadBase(const wchar_t* file) {
    TestBase b;
    b.module = LoadLibraryW((TestFolder() + file).c_str());
    if (!b.module) throw std::runtime_error("test base provider not found");
    auto get = [&](const char* name) { return reinterpret_cast<void*>(GetProcAddress(b.module, name)); };
    b.calls = reinterpret_cast<TestBaseCallCountFn>(get("TestBaseCallCount"));
    b.reset = reinterpret_cast<TestBaseResetFn>(get("TestBaseReset"));
    b.failStartup = reinterpret_cast<TestBaseFailStartupFn>(get("TestBaseFailStartup"));
    b.simulatePending = reinterpret_cast<TestBaseSimulatePendingFn>(get("TestBaseSimulatePending"));
    b.lastStartup = reinterpret_cast<TestBaseLastStartupFn>(get("TestBaseLastStartup"));
    b.setSender = reinterpret_cast<TestBaseSetSenderFn>(get("TestBaseSetSender"));
    return b;
}

}  // namespace

// For an unknown id it returns a zero-filled entry whose dwCatalogEntryId is 0.
WSAPROTOCOL_INFOW CatalogEntry(DWORD id) {
    for (const auto& e : Catalog())
        if (e.dwCatalogEntryId == id) return e;
    return {};
}

// Keeps the trailing backslash, so LoadBase can append a file name directly; for example,
// "C:\t\tests.exe" gives "C:\t\".
std::wstring TestFolder() {
    wchar_t buf[MAX_PATH];
    DWORD n = GetModuleFileNameW(nullptr, buf, MAX_PATH);
    std::wstring p(buf, n);
    return p.substr(0, p.find_last_of(L'\\') + 1);
}

// The function-local static loads the DLL once, on first use, for the whole test program; each
// test calls reset on it instead of reloading it.
TestBase& BaseA() {
    static TestBase b = LoadBase(L"TestBaseA.dll");
    return b;
}

TestBase& BaseB() {
    static TestBase b = LoadBase(L"TestBaseB.dll");
    return b;
}

HarnessKnobs& Knobs() {
    static HarnessKnobs k;
    return k;
}

// Starts from DefaultFilterPlatform and overrides only the hooks and timings below. Its store
// lives under HKEY_CURRENT_USER at the scratch path.
FilterPlatform HarnessPlatform(const std::wstring& registryPath) {
    FilterPlatform p = DefaultFilterPlatform();
    p.enumProtocols = HarnessEnumProtocols;
    p.getProviderPath = HarnessProviderPath;
    p.hostExePath = FakeHostPath;
    p.processId = FakePid;
    p.systemFolder = FakeSystemFolder;
    p.commonDocuments = ScratchDocuments;
    p.tickCount = FakeTick;
    p.sleep = RealSleep;
    p.localUnixSeconds = FakeSeconds;
    p.log = CaptureLog;
    p.registryHive = HKEY_CURRENT_USER;
    p.registryPath = registryPath;
    // Shrunk timings: the tests do not wait on the product's.
    p.watchIntervalMs = 50;
    // Tests write the connection values when they look (WriteConnections);
    // the watcher's own pass is tested apart.
    p.connectionWriteMs = 600000;
    p.pollIntervalMs = 10;
    p.pollLimit = 15;
    p.decisionIntervalMs = 3000;
    p.flushIntervalMs = 500;
    p.detachWaitMs = 1000;
    return p;
}

Chain StartChain(DWORD chainId) { return StartChainOf(CatalogEntry(chainId)); }

sockaddr_in Address(const char* ip, uint16_t port) {
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    inet_pton(AF_INET, ip, &a.sin_addr);
    return a;
}

// Binding port 0 lets the system choose a free port, which getsockname then reads back into port_.
// The thread starts last because Run uses listener_.
LoopbackServer::LoopbackServer(const char* ip) : ip_(ip) {
    listener_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in a = Address(ip, 0);
    bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(listener_, SOMAXCONN);
    int len = sizeof a;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { Run(); });
}

// stop_ is set first so Run leaves its loop within one 5 ms select timeout. The join comes before
// the closes, so Run no longer touches the sockets when they are closed.
LoopbackServer::~LoopbackServer() {
    stop_ = true;
    thread_.join();
    closesocket(listener_);
    for (SOCKET c : clients_) closesocket(c);
}

// Rebuilds the read set on every pass from the listener plus as many clients as FD_SETSIZE allows.
// Client sockets are added under lock_ because SendToAll reads clients_ from the test thread.
void LoopbackServer::Run() {
    char buf[65536];
    while (!stop_) {
        fd_set r;
        FD_ZERO(&r);
        FD_SET(listener_, &r);
        {
            std::lock_guard<std::mutex> g(lock_);
            for (SOCKET c : clients_)
                if (r.fd_count < FD_SETSIZE) FD_SET(c, &r);
        }
        timeval tv = {0, 5000};
        // A timeout or a select error skips the rest of the pass, so stop_ is checked again.
        if (select(0, &r, nullptr, nullptr, &tv) <= 0) continue;
        if (FD_ISSET(listener_, &r)) {
            SOCKET c = accept(listener_, nullptr, nullptr);
            if (c != INVALID_SOCKET) {
                std::lock_guard<std::mutex> g(lock_);
                clients_.push_back(c);
                accepted_++;
            }
        }
        std::lock_guard<std::mutex> g(lock_);
        for (auto it = clients_.begin(); it != clients_.end();) {
            if (!FD_ISSET(*it, &r)) {
                ++it;
                continue;
            }
            int n = recv(*it, buf, sizeof buf, 0);
            // A recv result of 0 (peer closed) or an error closes the client and drops it from the
            // list; erase returns the next iterator to continue from.
            if (n <= 0) {
                closesocket(*it);
                it = clients_.erase(it);
            } else {
                bytes_ += n;
                ++it;
            }
        }
    }
}

// Polls every 2 ms. The unsigned tick subtraction stays correct across a GetTickCount wrap. For
// example, WaitFor(1, 5) becomes true once one connection has been accepted and at least 5 bytes
// have been read.
bool LoopbackServer::WaitFor(long accepted, long long bytes, DWORD ms) const {
    DWORD start = GetTickCount();
    while (GetTickCount() - start < ms) {
        if (accepted_ >= accepted && bytes_ >= bytes) return true;
        Sleep(2);
    }
    return accepted_ >= accepted && bytes_ >= bytes;
}

// Holds lock_ so Run cannot close and erase a client while it is being sent to.
void LoopbackServer::SendToAll(const std::string& data) {
    std::lock_guard<std::mutex> g(lock_);
    for (SOCKET c : clients_) send(c, data.data(), static_cast<int>(data.size()), 0);
}

void FilterTest::SetUp() {
    // Runs once per program: WSAStartup, and VX_TESTBASE_DIR set to the test folder without its
    // trailing backslash (for example "C:\t"), so "%VX_TESTBASE_DIR%\TestBaseA.dll" names a file
    // next to the test program.
    static bool once = [] {
        WSADATA wsa;
        WSAStartup(MAKEWORD(2, 2), &wsa);
        SetEnvironmentVariableW(L"VX_TESTBASE_DIR", TestFolder().substr(0, TestFolder().size() - 1).c_str());
        return true;
    }();
    (void)once;
    BaseA().reset();
    BaseB().reset();
    {
        std::lock_guard<std::mutex> g(Knobs().logLock);
        Knobs().lines.clear();
    }
    // Seeding from the real clock starts the fake clock near real time, where it then stays.
    // hostExePath, processId and systemFolder are not reset here; TearDown restores only
    // hostExePath.
    Knobs().tickBase = GetTickCount();
    Knobs().tickOffset = 0;
    Knobs().unixSeconds = 1700000000;
    Knobs().throwInTick = false;
    Knobs().catalogFails = false;
    Knobs().catalogThrows = false;
    Knobs().pathOverride.clear();
    dataDir_ = std::make_unique<ScratchDir>(L"vxfilter");
    g_dataFolder = dataDir_->path();
    registry_ = std::make_unique<ScratchRegistry>(L"filter");
    // The parent keys must exist before AttachProcess runs against the store.
    for (const wchar_t* key : {kKeyRules, kKeyRulesOnce, kKeyRulesOld, kKeyApps, kKeyConnections, kKeyEvents,
                               kKeyTraffData, kKeySettings})
        StoreCreateKey(key);
    AttachProcess(HarnessPlatform(registry_->path()));
    WaitForWatcher();
}

// Outside the loader nothing keeps the watcher from starting; the tests let
// it start before they go on, as it has in any program that got to a socket.
void FilterTest::WaitForWatcher() {
    ProcessState* st = CurrentState();
    if (!st || !st->watchThread) return;
    for (DWORD start = GetTickCount(); !st->watchStarted.load() && GetTickCount() - start < 5000;) Sleep(1);
}

// Detaches before the scratch registry and folder are dropped, and restores hostExePath because a
// test may have changed it and SetUp does not reset it.
void FilterTest::TearDown() {
    DetachProcess(false);
    registry_.reset();
    dataDir_.reset();
    Knobs().hostExePath = L"C:\\Program Files\\Tools\\client.exe";
}

// Only Restart applies tweak_; SetUp's first attach uses the untweaked platform.
void FilterTest::Restart() {
    DetachProcess(false);
    FilterPlatform p = HarnessPlatform(registry_->path());
    if (tweak_) tweak_(p);
    AttachProcess(p);
    WaitForWatcher();
}

void FilterTest::WriteConnections() { WritePendingConnections(State()); }

void FilterTest::SetRule(const std::wstring& enable, const wchar_t* sub) {
    StoreWriteString(StorePath(sub, AppKey()), L"enable", enable);
}

// Writes all four values, then calls RefreshGuardAndRules on the current state so the test does
// not wait for the watcher to pick up the rule.
void FilterTest::AddAddressRule(const std::wstring& name, const std::wstring& ip, DWORD port,
                                const std::wstring& enable) {
    std::wstring key = StorePath(kKeyRules, name);
    StoreWriteDword(key, L"ptype", 1);
    StoreWriteString(key, L"ip", ip);
    StoreWriteDword(key, L"port", port);
    StoreWriteString(key, L"enable", enable);
    RefreshGuardAndRules(State());
}

// The copy is needed because lpWSPSocket takes a non-const protocol info pointer.
SOCKET FilterTest::Socket(const Chain& c, DWORD flags) {
    int err = 0;
    WSAPROTOCOL_INFOW info = c.info;
    return c.table.lpWSPSocket(AF_INET, info.iSocketType, info.iProtocol, &info, 0, flags, &err);
}

// err is optional and receives the procedure's error code whatever rc is.
int FilterTest::Connect(const Chain& c, SOCKET s, const char* ip, uint16_t port, int* err) {
    sockaddr_in a = Address(ip, port);
    int e = 0;
    int rc = c.table.lpWSPConnect(s, reinterpret_cast<sockaddr*>(&a), sizeof a, nullptr, nullptr, nullptr, nullptr,
                                  &e);
    if (err) *err = e;
    return rc;
}

int FilterTest::Send(const Chain& c, SOCKET s, const std::string& data, DWORD* sent, int* err) {
    // The const_cast only satisfies WSABUF's non-const pointer; a send reads from the buffer.
    WSABUF buf{static_cast<ULONG>(data.size()), const_cast<char*>(data.data())};
    int e = 0;
    int rc = c.table.lpWSPSend(s, &buf, 1, sent, 0, nullptr, nullptr, nullptr, &e);
    if (err) *err = e;
    return rc;
}

int FilterTest::Recv(const Chain& c, SOCKET s, char* data, DWORD size, DWORD* got, int* err) {
    WSABUF buf{size, data};
    DWORD flags = 0;
    int e = 0;
    int rc = c.table.lpWSPRecv(s, &buf, 1, got, &flags, nullptr, nullptr, nullptr, &e);
    if (err) *err = e;
    return rc;
}

int FilterTest::Close(const Chain& c, SOCKET s) {
    int e = 0;
    return c.table.lpWSPCloseSocket(s, &e);
}

// The mode is written before the chain starts, and the server exists before the connect targets
// its port.
int ConnectedTest::Open(const std::wstring& mode, int* err) {
    SetMode(mode);
    server_ = std::make_unique<LoopbackServer>();
    chain_ = StartChain(kChainATcp);
    socket_ = Socket(chain_);
    return Connect(chain_, socket_, server_->ip(), server_->port(), err);
}

void ConnectedTest::CloseSocket() {
    // Skips the close when no process state is current, but always clears socket_, so calling this
    // twice is harmless.
    if (socket_ != INVALID_SOCKET && CurrentState()) Close(chain_, socket_);
    socket_ = INVALID_SOCKET;
}

void ConnectedTest::TearDown() {
    // The socket is closed while the state is still attached and the server still running;
    // FilterTest::TearDown then detaches.
    CloseSocket();
    server_.reset();
    FilterTest::TearDown();
}
