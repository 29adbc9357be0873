// Does for the filter what the Windows socket library does: a catalog with
// the hidden layer entry, two test base providers and chains over them,
// WSPStartup of a chain, and the returned procedure table driven against
// real loopback servers. Every test gets a fresh process state over a
// scratch registry key.
#pragma once

#include <winsock2.h>
#include <ws2spi.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/Constants.h"
#include "common/RegistryStore.h"
#include "filter/FilterPlatform.h"
#include "filter/ProcessState.h"
#include "filter/host/BaseProviderControls.h"
#include "filter/host/ChainStart.h"
#include "tests/support/Scratch.h"

// Catalog entry ids of the fake catalog.
enum CatalogId : DWORD {
    kLayerEntry = 2000,
    kBaseATcp = 1001,
    kBaseAUdp = 1002,
    kBaseBTcp = 1003,
    kChainATcp = 3001,
    kChainAUdp = 3002,
    kChainBTcp = 3003,
};

// Slot numbers of WSPPROC_TABLE that the tests look at.
enum TableSlot {
    kSlotAccept = 0, kSlotBind = 3, kSlotCleanup = 5, kSlotCloseSocket = 6, kSlotConnect = 7, kSlotListen = 18,
    kSlotRecv = 19, kSlotRecvFrom = 21, kSlotSelect = 22, kSlotSend = 23, kSlotSendTo = 25, kSlotShutdown = 27,
    kSlotSocket = 28
};
// The thirteen the filter puts its own procedures into.
inline constexpr int kReplacedSlots[] = {kSlotAccept, kSlotBind,     kSlotCleanup,  kSlotCloseSocket, kSlotConnect,
                                         kSlotListen, kSlotRecv,     kSlotRecvFrom, kSlotSelect,      kSlotSend,
                                         kSlotSendTo, kSlotShutdown, kSlotSocket};

// The catalog entry with this id (chains included).
WSAPROTOCOL_INFOW CatalogEntry(DWORD id);

// Controls of one loaded test base provider ("A" or "B").
struct TestBase {
    HMODULE module = nullptr;
    TestBaseCallCountFn calls = nullptr;
    TestBaseResetFn reset = nullptr;
    TestBaseFailStartupFn failStartup = nullptr;
    TestBaseSimulatePendingFn simulatePending = nullptr;
    TestBaseLastStartupFn lastStartup = nullptr;
    TestBaseSetSenderFn setSender = nullptr;
    long Calls(int slot) const { return calls(slot); }
    TestBaseStartupInfo Last() const {
        TestBaseStartupInfo i;
        lastStartup(&i);
        return i;
    }
};
TestBase& BaseA();
TestBase& BaseB();
std::wstring TestFolder();  // the folder of the test program and the bases

// What the harness fakes and what tests switch.
struct HarnessKnobs {
    std::wstring hostExePath = L"C:\\Program Files\\Tools\\client.exe";
    DWORD processId = 4242;
    std::wstring systemFolder = L"C:\\windows\\system32\\";
    // The harness clock stands still unless a test moves it, so the
    // intervals the tests look at do not depend on the machine's speed.
    std::atomic<DWORD> tickBase{0};
    std::atomic<DWORD> tickOffset{0};
    std::atomic<int64_t> unixSeconds{1700000000};
    bool catalogFails = false;
    bool catalogThrows = false;  // the catalog call fails with an exception
    std::wstring pathOverride;  // replaces every provider path when set
    std::atomic<bool> throwInTick{false};
    std::mutex logLock;
    std::vector<std::wstring> lines;
};
HarnessKnobs& Knobs();

// The platform over the fake catalog with the test timings.
FilterPlatform HarnessPlatform(const std::wstring& registryPath);

// The chain of a catalog entry of the fake catalog, started.
Chain StartChain(DWORD chainId);

sockaddr_in Address(const char* ip, uint16_t port);

// A TCP server on a loopback address, outside the filter: counts the
// connections it accepted and the bytes it read; echoes nothing.
class LoopbackServer {
public:
    explicit LoopbackServer(const char* ip = "127.0.0.2");
    ~LoopbackServer();
    uint16_t port() const { return port_; }
    const char* ip() const { return ip_; }
    long Accepted() const { return accepted_.load(); }
    long long Bytes() const { return bytes_.load(); }
    // Waits until the counts reach at least the given values (or times out).
    bool WaitFor(long accepted, long long bytes, DWORD ms = 10000) const;
    // Sends bytes to every open connection (for receive tests).
    void SendToAll(const std::string& data);

private:
    void Run();
    const char* ip_;
    SOCKET listener_ = INVALID_SOCKET;
    uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<long> accepted_{0};
    std::atomic<long long> bytes_{0};
    std::mutex lock_;
    std::vector<SOCKET> clients_;
    std::thread thread_;
};

// A fresh process state over a scratch store with the parent keys the
// tool's key set-up creates.
class FilterTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Restarts the process state (a new program start), with tweak applied
    // to the platform when set.
    void Restart();
    void WaitForWatcher();
    std::function<void(FilterPlatform&)> tweak_;
    void SetMode(const std::wstring& mode) { StoreWriteString(kKeySettings, L"TrafBlockMode", mode); }
    void SetGuard(const std::wstring& on) { StoreWriteString(kKeySettings, L"GuardState", on); }
    void SetRule(const std::wstring& enable, const wchar_t* sub = kKeyRules);
    void AddAddressRule(const std::wstring& name, const std::wstring& ip, DWORD port, const std::wstring& enable);
    ProcessState& State() { return *CurrentState(); }
    // The watcher's pass over the connection values, done now.
    void WriteConnections();
    std::wstring AppKey() { return State().appKey; }

    // Calls through a chain's table.
    SOCKET Socket(const Chain& c, DWORD flags = 0);
    int Connect(const Chain& c, SOCKET s, const char* ip, uint16_t port, int* err = nullptr);
    int Send(const Chain& c, SOCKET s, const std::string& data, DWORD* sent, int* err = nullptr);
    int Recv(const Chain& c, SOCKET s, char* buf, DWORD size, DWORD* got, int* err = nullptr);
    int Close(const Chain& c, SOCKET s);

    std::unique_ptr<ScratchRegistry> registry_;
    std::unique_ptr<ScratchDir> dataDir_;
};

// The preamble most filter tests share: a block mode, a loopback server at
// 127.0.0.2, the TCP chain over base A and one socket connected through it.
class ConnectedTest : public FilterTest {
protected:
    // Sets the mode, starts the chain, makes the socket and connects it;
    // gives the connect's result (err: its error code).
    int Open(const std::wstring& mode, int* err = nullptr);
    void TearDown() override;
    void CloseSocket();
    // The socket's value name under Connections: "<socket>_127.0.0.2".
    std::wstring ValueName() const { return std::to_wstring(static_cast<uint32_t>(socket_)) + L"_127.0.0.2"; }

    std::unique_ptr<LoopbackServer> server_;
    Chain chain_;
    SOCKET socket_ = INVALID_SOCKET;
};
