// Hosts the connection filter the way the Windows socket library would (under
// Wine the socket library never loads a layered provider): a catalog with
// the product's chain over a base provider, WSPStartup of that chain, and
// the returned procedure table driven against loopback servers. Sets a few
// block modes and rules in the registry tree and prints what the filter
// decided and what it recorded for the user interface.
// With "traffic" it instead keeps one connection open and moves some bytes
// both ways every second, so a running user interface has something to show.
// With "ask" it connects once as a named program without a rule in block
// mode "1", with the product's timings, so that a running user interface
// shows the question and its answer decides the connection.
// Every run but "ask" puts back what it changed in the registry tree when it
// ends. "present" and "tidy" serve the scripts that start it: the words that
// describe the tree before a run, and the tree put back from them after a run
// that was interrupted.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "common/Constants.h"
#include "common/Handles.h"
#include "common/Md5.h"
#include "common/RegistryStore.h"
#include "demo/DemoTree.h"
#include "filter/FilterPlatform.h"
#include "filter/ProcessState.h"
#include "filter/ProviderEntry.h"
#include "filter/host/ChainStart.h"
#include "filter/host/HostCatalog.h"

namespace {

constexpr DWORD kLayerId = 2000, kBaseId = 1001, kChainId = 3001;
const GUID kBaseGuid = {0x5D1C0C8E, 0x2E43, 0x4B8A, {0x9D, 0x61, 0x0C, 0x4E, 0x77, 0x12, 0xA3, 0x01}};
const GUID kLayerGuid = {0xF8AA7D43, 0x7EE8, 0x4505, {0xA6, 0xBC, 0xA5, 0x86, 0x93, 0x43, 0x0A, 0x79}};

std::wstring ProgramFolder() {
    wchar_t buf[MAX_PATH];
    DWORD n = GetModuleFileNameW(nullptr, buf, MAX_PATH);
    std::wstring p(buf, n);
    return p.substr(0, p.find_last_of(L'\\') + 1);
}

WSAPROTOCOL_INFOW Entry(DWORD id, const GUID& provider, std::initializer_list<DWORD> chain, const wchar_t* name) {
    return HostCatalogEntry(id, provider, SOCK_STREAM, IPPROTO_TCP, chain, name);
}

// The catalog as the tool leaves it: the chain first, then the hidden layer
// entry and the base provider.
std::vector<WSAPROTOCOL_INFOW> Catalog() {
    return {Entry(kChainId, kLayerGuid, {kLayerId, kBaseId}, L"=firewall chain{7B018952-1977-4D14-8D3F-03AD2D7A0DF8}="),
            Entry(kLayerId, kLayerGuid, {}, L"=firewall layer{7B018952-1977-4D14-8D3F-03AD2D7A0DF8}="),
            Entry(kBaseId, kBaseGuid, {kBaseId}, L"demo base provider [TCP/IP]")};
}

int DemoEnumProtocols(WSAPROTOCOL_INFOW* buffer, DWORD* length, int* error) {
    return HostEnumProtocols(Catalog(), buffer, length, error);
}

int DemoProviderPath(GUID* id, wchar_t* path, int* length, int* error) {
    return HostProviderPath(IsEqualGUID(*id, kBaseGuid) ? ProgramFolder() + L"DemoBaseProvider.dll" : L"", path, length,
                            error);
}

sockaddr_in Address(const char* ip, uint16_t port) {
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    inet_pton(AF_INET, ip, &a.sin_addr);
    return a;
}

// Accepts connections on a loopback address and reads what they send;
// with echo it sends every block back.
class Server {
public:
    explicit Server(const char* ip, bool echo = false) : ip_(ip) {
        listener_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in a = Address(ip, 0);
        bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(listener_, SOMAXCONN);
        int len = sizeof a;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this, echo] {
            for (;;) {
                SOCKET c = accept(listener_, nullptr, nullptr);
                if (c == INVALID_SOCKET) return;
                char buf[4096];
                for (int n; (n = recv(c, buf, sizeof buf, 0)) > 0;)
                    if (echo) send(c, buf, n, 0);
                closesocket(c);
            }
        });
    }
    ~Server() {
        closesocket(listener_);
        thread_.join();
    }
    const char* ip() const { return ip_; }
    uint16_t port() const { return port_; }

private:
    const char* ip_;
    SOCKET listener_;
    uint16_t port_ = 0;
    std::thread thread_;
};

// The program the filter believes it runs in when it asks the user; empty
// for this program itself.
std::wstring g_namedProgram;

std::wstring NamedProgramPath() { return g_namedProgram; }

// A question waits 40 s in the product; the demonstration gives up after 1 s
// unless a user interface is there to answer.
FilterPlatform DemoPlatform(bool productTimings) {
    FilterPlatform p = DefaultFilterPlatform();
    p.enumProtocols = DemoEnumProtocols;
    p.getProviderPath = DemoProviderPath;
    if (!g_namedProgram.empty()) p.hostExePath = NamedProgramPath;
    if (!productTimings) p.pollLimit = 10;
    return p;
}

struct Host {
    WSAPROTOCOL_INFOW info = Catalog()[0];
    WSPPROC_TABLE table = {};
    bool productTimings = false;

    // A program start: the filter is loaded and the chain started. Says why
    // when the chain does not start.
    bool Start() {
        DetachProcess(false);
        AttachProcess(DemoPlatform(productTimings));
        Chain chain = StartChainOf(info);
        table = chain.table;
        if (chain.startup != 0)
            std::printf("the filter's chain did not start: WSPStartup returned %d\n", chain.startup);
        return chain.startup == 0;
    }

    SOCKET Connect(const Server& server, const char* what) {
        int err = 0;
        SOCKET s = table.lpWSPSocket(AF_INET, SOCK_STREAM, IPPROTO_TCP, &info, 0, 0, &err);
        sockaddr_in a = Address(server.ip(), server.port());
        int rc =
            table.lpWSPConnect(s, reinterpret_cast<sockaddr*>(&a), sizeof a, nullptr, nullptr, nullptr, nullptr, &err);
        std::printf("  %-44s connect %s:%u -> %s\n", what, server.ip(), server.port(),
                    rc == 0 ? "allowed" : ("blocked, error " + std::to_string(err)).c_str());
        if (rc != 0) {
            Close(s);
            return INVALID_SOCKET;
        }
        return s;
    }

    void Send(SOCKET s, int bytes) {
        std::string data(bytes, 'd');
        WSABUF buf{static_cast<ULONG>(bytes), data.data()};
        DWORD sent = 0;
        int err = 0;
        table.lpWSPSend(s, &buf, 1, &sent, 0, nullptr, nullptr, nullptr, &err);
        std::printf("  %-44s sent %lu bytes\n", "", static_cast<unsigned long>(sent));
    }

    // Reads until bytes arrived or the connection fails; what was read.
    int Receive(SOCKET s, int bytes) {
        std::string data(4096, '\0');
        int total = 0;
        while (total < bytes) {
            WSABUF buf{static_cast<ULONG>(data.size()), data.data()};
            DWORD got = 0, flags = 0;
            int err = 0;
            if (table.lpWSPRecv(s, &buf, 1, &got, &flags, nullptr, nullptr, nullptr, &err) != 0 || got == 0) break;
            total += static_cast<int>(got);
        }
        return total;
    }

    void Close(SOCKET s) {
        int err = 0;
        if (s != INVALID_SOCKET) table.lpWSPCloseSocket(s, &err);
    }
};

std::wstring ValueText(const std::wstring& key, const std::wstring& name) {
    DWORD type = StoreValueType(key, name);
    if (type == REG_DWORD) return std::to_wstring(StoreReadDword(key, name)) + L" (DWORD)";
    return L"\"" + StoreReadString(key, name) + L"\"";
}

void PrintKey(const std::wstring& key) {
    std::wprintf(L"    %ls\n", key.c_str());
    for (const std::wstring& name : StoreListValues(key))
        std::wprintf(L"      %-22ls = %ls\n", name.c_str(), ValueText(key, name).c_str());
}

void PrintTree(const wchar_t* parent) {
    for (const std::wstring& sub : StoreListSubkeys(parent)) PrintKey(StorePath(parent, sub));
}

void Section(const char* title) { std::printf("\n%s\n", title); }

// One connection held open for the given seconds, a few kilobytes sent and
// echoed back each second (the amount varies, so the charts have a shape).
int RunTraffic(int seconds) {
    StoreWriteString(kKeySettings, L"TrafBlockMode", L"2");
    Server remote("127.0.0.2", true);
    Host host;
    if (!host.Start()) return 1;
    SOCKET s = host.Connect(remote, "one connection, held open");
    if (s == INVALID_SOCKET) return 1;
    std::printf(
        "Sending and receiving once a second for %d s; the user interface shows it under\n"
        "statistics and active connections.\n",
        seconds);
    for (int i = 0; i < seconds; ++i) {
        const int bytes = 2000 + (i * 7919) % 28000;
        std::string data(bytes, 't');
        WSABUF buf{static_cast<ULONG>(bytes), data.data()};
        DWORD sent = 0;
        int err = 0;
        host.table.lpWSPSend(s, &buf, 1, &sent, 0, nullptr, nullptr, nullptr, &err);
        const int got = host.Receive(s, static_cast<int>(sent));
        std::printf("\r  %3d s: sent %5lu, received %5d bytes", i + 1, static_cast<unsigned long>(sent), got);
        std::fflush(stdout);
        Sleep(1000);
    }
    std::printf("\n");
    host.Close(s);
    return 0;
}

// One connection as the named program, which is made to have no rule first,
// so that the filter writes a question and waits for the user's answer.
int RunAsk(const std::wstring& program) {
    g_namedProgram = program;
    const std::wstring appKey = GetPathHash(program);
    for (const wchar_t* parent : {kKeyRules, kKeyRulesOnce, kKeyRulesOld}) StoreDeleteTree(StorePath(parent, appKey));
    StoreWriteString(kKeySettings, L"TrafBlockMode", L"1");
    Server remote("127.0.0.2");
    Host host;
    host.productTimings = true;
    if (!host.Start()) return 1;
    std::wprintf(
        L"Connecting as %ls, which has no rule (key %ls).\n"
        L"The filter asks the user interface and waits up to 40 s for the answer...\n",
        program.c_str(), appKey.c_str());
    std::fflush(stdout);
    const DWORD start = GetTickCount();
    SOCKET s = host.Connect(remote, "no rule, the user is asked");
    std::printf("  answered after %.1f s; the filter %s the connection\n", (GetTickCount() - start) / 1000.0,
                s == INVALID_SOCKET ? "blocked" : "allowed");
    const std::wstring rule = StorePath(kKeyRules, appKey), once = StorePath(kKeyRulesOnce, appKey);
    if (StoreKeyExists(rule)) {
        std::printf("  the answer is kept as a rule:\n");
        PrintKey(rule);
    } else if (StoreKeyExists(once)) {
        std::printf("  the answer holds for this run only:\n");
        PrintKey(once);
    }
    host.Close(s);
    return 0;
}

// The filter's own demonstration: a few connections under several block
// modes and rules, with what the filter decided and recorded.
int RunDemonstration() {
    wchar_t exe[MAX_PATH];
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    std::wstring appKey = GetPathHash(exe);
    std::wstring rule = StorePath(kKeyRules, appKey);
    StoreDeleteTree(rule);
    std::wprintf(L"Registry tree HKLM\\%ls (32-bit view); this program's key is %ls\n", kRegistryRoot, appKey.c_str());
    std::printf(
        "The filter is hosted here as the socket library would host it: Wine never loads\n"
        "a layered provider itself.\n");

    Server remote("127.0.0.2"), local("127.0.0.1");
    Host host;

    Section("Block mode \"2\" (allow all):");
    StoreWriteString(kKeySettings, L"TrafBlockMode", L"2");
    if (!host.Start()) return 1;
    SOCKET s = host.Connect(remote, "any program");
    host.Send(s, 1500);
    Sleep(300);  // the filter's watcher writes the connection values every 250 ms
    std::printf("  recorded under Connections and TraffData:\n");
    PrintTree(kKeyConnections);
    PrintTree(kKeyTraffData);
    host.Close(s);

    Section("Block mode \"10\" (allow only programs with an allow rule):");
    StoreWriteString(kKeySettings, L"TrafBlockMode", L"10");
    host.Start();
    host.Close(host.Connect(remote, "no rule"));
    host.Close(host.Connect(local, "no rule, to 127.0.0.1 (never filtered)"));
    std::printf("  recorded under Events:\n");
    PrintTree(kKeyEvents);
    StoreWriteString(rule, L"enable", L"1");
    host.Start();
    host.Close(host.Connect(remote, "after Rules\\<key> \"enable\" = \"1\""));

    Section("Block mode \"20\" (allow all but programs with a block rule) and an address rule:");
    StoreWriteString(kKeySettings, L"TrafBlockMode", L"20");
    std::wstring address = StorePath(kKeyRules, GetAddressKey(kDemoRemoteAddress, 0));
    StoreWriteDword(address, L"ptype", 1);
    StoreWriteString(address, L"ip", kDemoRemoteAddress);
    StoreWriteDword(address, L"port", 0);
    StoreWriteString(address, L"enable", L"2");
    host.Start();
    RefreshGuardAndRules(*CurrentState());  // the watcher does this every 3 s
    host.Close(host.Connect(remote, "allow rule, address 127.0.0.2 blocked"));
    StoreDeleteTree(address);

    Section("Block mode \"1\" (ask the user):");
    StoreWriteString(kKeySettings, L"TrafBlockMode", L"1");
    StoreDeleteTree(rule);
    host.Start();
    host.Close(host.Connect(remote, "no rule, nobody answers"));
    std::printf("  the question left under Rules_old:\n");
    PrintTree(kKeyRulesOld);
    StoreDeleteTree(StorePath(kKeyRulesOld, appKey));  // the interface took it
    std::thread user([&] {
        while (!StoreKeyExists(StorePath(kKeyRulesOld, appKey))) Sleep(10);
        Sleep(300);
        StoreWriteString(rule, L"enable", L"1");  // the interface writes the answer
        StoreDeleteTree(StorePath(kKeyRulesOld, appKey));
    });
    host.Close(host.Connect(remote, "asked again, the user allows after 0.3 s"));
    user.join();
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    // Written as it comes: a run that ends early shows how far it came.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    const std::wstring mode = argc > 1 ? argv[1] : L"";
    if (mode == L"present") {
        std::wprintf(L"%ls\n", DescribeDemoTree().c_str());
        return 0;
    }
    if (mode == L"tidy") {
        const std::wstring failed = PutBackDemoTree(argc > 2 ? argv[2] : L"");
        if (failed.empty()) return 0;
        std::wprintf(L"tidy: %ls\n", failed.c_str());
        return 1;
    }
    WSADATA wsa;
    if (const int error = WSAStartup(MAKEWORD(2, 2), &wsa)) {
        std::printf("the socket library did not start: WSAStartup returned %d\n", error);
        return 1;
    }
    if (mode == L"ask") {
        MakeDemoKeys();
        StoreWriteString(kKeySettings, L"GuardState", L"1");
        const int rc = RunAsk(argc > 2 ? argv[2] : L"C:\\Program Files\\Mail Reader\\mailreader.exe");
        DetachProcess(false);
        return rc;
    }

    // What the run changes is put back as it was when it ends; when it is
    // interrupted the script that started it does the same from its own words.
    const std::wstring before = DescribeDemoTree();
    MakeDemoKeys();
    StoreWriteString(kKeySettings, L"GuardState", L"1");
    int rc = mode == L"traffic" ? RunTraffic(argc > 2 ? std::max(1, _wtoi(argv[2])) : 120) : RunDemonstration();
    DetachProcess(false);
    const std::wstring failed = PutBackDemoTree(before);
    if (!failed.empty()) {
        std::wprintf(L"The registry tree: %ls\n", failed.c_str());
        rc = 1;
    }
    return rc;
}
