// Chain start-up: what WSPStartup returns and what it leaves in the table,
// and the export table of the built provider.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <regex>

#include "common/Folders.h"
#include "common/LogWriter.h"
#include "common/Md5.h"
#include "filter/ProviderEntry.h"
#include "tests/filter/FilterHarness.h"

namespace {

// Reads the i-th function pointer by viewing the table as an array of pointers; the static_assert
// in the test below holds it to that size.
void* Slot(const WSPPROC_TABLE& t, int i) { return reinterpret_cast<void* const*>(&t)[i]; }

// Linear search of kReplacedSlots for the given slot index.
bool Replaced(int slot) {
    for (int r : kReplacedSlots)
        if (r == slot) return true;
    return false;
}

// Starts base A directly for the chain, as if no filter were there; the
// start-up code of the base.
int StartBaseADirectly(WSPPROC_TABLE& table) {
    WSPDATA data = {};
    WSAPROTOCOL_INFOW info = CatalogEntry(kChainATcp);
    // Looks up the base's own WSPStartup and calls it with the chain's catalog entry and an empty
    // upcall table. This gives the table the base fills when no filter is in between.
    auto startup = reinterpret_cast<LPWSPSTARTUP>(reinterpret_cast<void*>(GetProcAddress(BaseA().module, "WSPStartup")));
    return startup(MAKEWORD(2, 2), &data, &info, WSPUPCALLTABLE{}, &table);
}

class StartupTest : public FilterTest {};

TEST_F(StartupTest, ReplacesThirteenSlotsAndKeepsTheOtherSeventeen) {
    Chain c = StartChain(kChainATcp);
    ASSERT_EQ(c.startup, 0);

    // What the base provider filled, started directly.
    WSPPROC_TABLE base = {};
    ASSERT_EQ(StartBaseADirectly(base), 0);

    // The table must be exactly kTestBaseSlots pointers for Slot() to cover every entry.
    static_assert(sizeof(WSPPROC_TABLE) == kTestBaseSlots * sizeof(void*));
    for (int i = 0; i < kTestBaseSlots; ++i) {
        // Replaced slots must differ from the base's pointers, and every other slot must hold the
        // very same pointer.
        if (Replaced(i))
            EXPECT_NE(Slot(c.table, i), Slot(base, i)) << "slot " << i;
        else
            EXPECT_EQ(Slot(c.table, i), Slot(base, i)) << "slot " << i;
    }
    // The base was started with version 2.2 and saw kBaseATcp as the last catalog entry it
    // received.
    EXPECT_EQ(BaseA().Last().version, MAKEWORD(2, 2));
    EXPECT_EQ(BaseA().Last().lastCatalogEntry, static_cast<DWORD>(kBaseATcp));
}

TEST_F(StartupTest, RefusesWhatIsNotAChainThroughTheLayer) {
    WSPDATA data = {};
    WSPPROC_TABLE table = {};
    // Null protocol info gives WSAEFAULT, and so does a base entry that is not a layered chain.
    EXPECT_EQ(WSPStartup(MAKEWORD(2, 2), &data, nullptr, WSPUPCALLTABLE{}, &table), WSAEFAULT);
    WSAPROTOCOL_INFOW base = CatalogEntry(kBaseATcp);
    EXPECT_EQ(WSPStartup(MAKEWORD(2, 2), &data, &base, WSPUPCALLTABLE{}, &table), WSAEFAULT);
    // A chain length beyond the entries the record holds is not read past.
    WSAPROTOCOL_INFOW broken = CatalogEntry(kChainATcp);
    // MAX_PROTOCOL_CHAIN + 1 is one past the ChainEntries array, so the length check must fail
    // before any entry is read.
    broken.ProtocolChain.ChainLen = MAX_PROTOCOL_CHAIN + 1;
    EXPECT_EQ(WSPStartup(MAKEWORD(2, 2), &data, &broken, WSPUPCALLTABLE{}, &table), WSAEFAULT);
    // A version of 0 shows that none of the three calls reached the base's WSPStartup.
    EXPECT_EQ(BaseA().Last().version, 0) << "the base must not be started";
}

TEST_F(StartupTest, BaseStartupFailurePassesItsCodeThroughUntouched) {
    // The base's start-up fails with WSASYSNOTREADY. The filter must return that same code and
    // leave every slot null.
    BaseA().failStartup(WSASYSNOTREADY);
    Chain c = StartChain(kChainATcp);
    EXPECT_EQ(c.startup, WSASYSNOTREADY);
    for (int i = 0; i < kTestBaseSlots; ++i) EXPECT_EQ(Slot(c.table, i), nullptr) << "slot " << i;
}

TEST_F(StartupTest, CatalogAndLibraryFailuresGiveFaultWithTheirLines) {
    // A catalog failure first, then a library path that does not exist; each one gives WSAEFAULT.
    Knobs().catalogFails = true;
    EXPECT_EQ(StartChain(kChainATcp).startup, WSAEFAULT);
    Knobs().catalogFails = false;
    Knobs().pathOverride = L"C:\\nowhere\\missing.dll";
    EXPECT_EQ(StartChain(kChainATcp).startup, WSAEFAULT);
    Knobs().pathOverride.clear();

    std::lock_guard<std::mutex> g(Knobs().logLock);
    // A prefix match: rfind from position 0 can only find the text at the very start of the line.
    auto has = [&](const std::wstring& start) {
        for (const auto& l : Knobs().lines)
            if (l.rfind(start, 0) == 0) return true;
        return false;
    };
    // One line with code 141 and one with code 147 are expected; only their starts are compared.
    EXPECT_TRUE(has(L"E lsp error (141) - [WSPStartup] [Proccess:client.exe]"));
    EXPECT_TRUE(has(L"E lsp error (147) - [WSPStartup] [0 "));
}

TEST_F(StartupTest, NoBaseForTheChainAndAFailureInsideGiveTheirCodesAndLines) {
    Chain c;
    c.info = CatalogEntry(kChainATcp);
    // The second chain entry is set to 9999, which matches no catalog entry.
    c.info.ProtocolChain.ChainEntries[1] = 9999;  // no such catalog entry
    WSPDATA data = {};
    EXPECT_EQ(WSPStartup(MAKEWORD(2, 2), &data, &c.info, WSPUPCALLTABLE{}, &c.table), WSAEFAULT);
    // An exception from the catalog becomes WSAEPROVIDERFAILEDINIT rather than WSAEFAULT.
    Knobs().catalogThrows = true;
    EXPECT_EQ(StartChain(kChainATcp).startup, WSAEPROVIDERFAILEDINIT);
    Knobs().catalogThrows = false;

    std::lock_guard<std::mutex> g(Knobs().logLock);
    // An exact match here, trailing space included.
    auto has = [&](const std::wstring& line) {
        return std::find(Knobs().lines.begin(), Knobs().lines.end(), line) != Knobs().lines.end();
    };
    EXPECT_TRUE(has(L"E lsp error (147) - [WSPStartup] [no provider found] [Proccess:client.exe]"));
    EXPECT_TRUE(has(L"E LSP ERROR - [WSPStartUp] - [Proccess:client.exe] "));
}

// With logging on, the provider's own lines reach the files of the shared
// log writer: trace lines the program's file under lsp\, errors Error.log,
// and lines before the program path is known lsp\ALL.log.
TEST_F(StartupTest, WithLoggingOnTheLinesReachTheirFiles) {
    // Logging is switched on and the file names reset before the first line. The line written
    // before any program path is known therefore goes to lsp\ALL.log.
    SetLoggingForTests(true);
    ResetLogFileNames();
    DefaultFilterPlatform().log(true, L"", L"before the path");
    // Restart() gives the provider the real log function, so its lines go to files.
    tweak_ = [](FilterPlatform& p) { p.log = DefaultFilterPlatform().log; };
    Restart();
    Knobs().catalogFails = true;
    StartChain(kChainATcp);
    Knobs().catalogFails = false;
    SetLoggingForTests(false);
    ResetLogFileNames();

    // Reads a whole file as bytes. A missing file gives an empty string, which the checks below
    // then fail on.
    auto read = [](const std::wstring& file) {
        std::string text;
        if (FILE* f = _wfopen(file.c_str(), L"rb")) {
            char buf[4096];
            size_t n;
            while ((n = fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
            fclose(f);
        }
        return text;
    };
    std::wstring data = GetDataFolder(false);
    // The data folder must lie under the test's scratch folder, so the files read are this test's
    // own.
    ASSERT_EQ(data.rfind(dataDir_->path(), 0), 0u) << "under the scratch folder";
    std::string trace = read(data + L"lsp\\client.exe.log");
    std::string errors = read(data + L"Error.log");
    std::string all = read(data + L"lsp\\ALL.log");
    // "[dd.mm hh:nn:ss] text", one line each.
    const std::regex stamped(R"(^\[\d\d\.\d\d \d\d:\d\d:\d\d\] )");
    // At least one line starts with a time stamp in that form.
    EXPECT_TRUE(std::regex_search(trace, stamped)) << trace;
    EXPECT_NE(trace.find("] Enter start #2\r\n"), std::string::npos) << trace;
    EXPECT_NE(trace.find("] Start ok (x64)\r\n"), std::string::npos) << trace;
    EXPECT_NE(errors.find("] lsp error (141) - [WSPStartup] [Proccess:client.exe]"), std::string::npos) << errors;
    // The error line goes only to Error.log and never into the program's trace file.
    EXPECT_EQ(trace.find("lsp error"), std::string::npos) << "errors go to the error log only";
    EXPECT_NE(all.find("] before the path\r\n"), std::string::npos) << all;
}

TEST_F(StartupTest, TheUserInterfaceGetsTheBaseTableUntouched) {
    // The stored folder and the host path differ only in letter case, yet the host counts as that
    // folder's program and safeProcess is set.
    StoreWriteString(L"", L"path", L"c:\\program files\\vantrelix");
    Knobs().hostExePath = L"C:\\Program Files\\VANTRELIX\\vantrelix.EXE";
    Restart();
    ASSERT_TRUE(State().safeProcess);
    Chain c = StartChain(kChainATcp);
    ASSERT_EQ(c.startup, 0);
    WSPPROC_TABLE base = {};
    StartBaseADirectly(base);
    // For that program the filter hands back the base's table byte for byte, with no slot
    // replaced.
    EXPECT_EQ(memcmp(&c.table, &base, sizeof base), 0);
}

TEST_F(StartupTest, AProgramWithoutAPathIsNeverAttached) {
    // An empty host path leaves the program unattached, and start-up then fails with WSAEFAULT.
    Knobs().hostExePath.clear();
    Restart();
    EXPECT_FALSE(State().attached);
    EXPECT_EQ(StartChain(kChainATcp).startup, WSAEFAULT);
}

TEST_F(StartupTest, AttachMarksTheProgramStartedAndWritesItsTraceLines) {
    // The Apps subkey is named by the hash of the host path, and the connections key name is that
    // hash plus "_4242".
    EXPECT_EQ(StoreReadString(StorePath(kKeyApps, GetPathHash(Knobs().hostExePath)), L"start"), L"1");
    EXPECT_EQ(State().connKeyName, GetPathHash(Knobs().hostExePath) + L"_4242");
    ASSERT_EQ(StartChain(kChainATcp).startup, 0);
    std::lock_guard<std::mutex> g(Knobs().logLock);
    // Exactly these four lines, in this order; "Hook ok! " keeps its trailing space.
    std::vector<std::wstring> expected = {
        L"T Enter start #2", L"T Start ok (x64)",
        L"T WSPStartup... PName=\"chain A tcp\", ChainLen=2, FirstLayerEntryID=2000, LastLayerEntryID=1001",
        L"T Hook ok! "};
    EXPECT_EQ(Knobs().lines, expected);
}

TEST_F(StartupTest, ProductTimingsAreTheDefaults) {
    // These are the product defaults. The tests above shorten them through tweak_ or step past
    // them with tickOffset.
    FilterPlatform p = DefaultFilterPlatform();
    EXPECT_EQ(p.watchIntervalMs, 3000u);
    EXPECT_EQ(p.pollIntervalMs, 100u);
    EXPECT_EQ(p.pollLimit, 400u);
    EXPECT_EQ(p.decisionIntervalMs, 3000u);
    EXPECT_EQ(p.flushIntervalMs, 500u);
    EXPECT_EQ(p.detachWaitMs, 3000u);
    EXPECT_EQ(p.connectionRefreshMs, 1000u);
    EXPECT_EQ(p.registryHive, HKEY_LOCAL_MACHINE);
    EXPECT_EQ(p.registryPath, L"SOFTWARE\\VantrelixFirewall");
}

TEST_F(StartupTest, OneConnectPassesAndOneIsBlocked) {
    Chain c = StartChain(kChainATcp);
    ASSERT_EQ(c.startup, 0);
    LoopbackServer server;

    // Mode "2" lets the connect and the send through to the base and on to the server.
    SetMode(L"2");
    SOCKET s = Socket(c);
    ASSERT_NE(s, INVALID_SOCKET);
    ASSERT_EQ(Connect(c, s, server.ip(), server.port()), 0);
    DWORD sent = 0;
    ASSERT_EQ(Send(c, s, "hello", &sent), 0);
    EXPECT_EQ(sent, 5u);
    EXPECT_TRUE(server.WaitFor(1, 5));
    Close(c, s);

    // A new program start in block-all mode.
    SetMode(L"0");
    Restart();
    c = StartChain(kChainATcp);
    s = Socket(c);
    long connects = BaseA().Calls(kSlotConnect);
    int err = 0;
    EXPECT_EQ(Connect(c, s, server.ip(), server.port(), &err), SOCKET_ERROR);
    EXPECT_EQ(err, WSAENETDOWN);
    // The connect is refused before it reaches the base, so the base's connect count is unchanged.
    // After a 50 ms pause the server still has only the first connection.
    EXPECT_EQ(BaseA().Calls(kSlotConnect), connects);
    Sleep(50);
    EXPECT_EQ(server.Accepted(), 1);
    Close(c, s);
}

// The export table of the built provider names exactly WSPStartup.
TEST(ProviderLibrary, ExportsOnlyWSPStartup) {
    std::wstring dll = TestFolder() + L"..\\..\\filter\\Quellmark.dll";
    // DONT_RESOLVE_DLL_REFERENCES maps the image without running its entry point or loading its
    // imports, which is enough to read its headers.
    HMODULE m = LoadLibraryExW(dll.c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES);
    ASSERT_NE(m, nullptr);
    auto* base = reinterpret_cast<const BYTE*>(m);
    auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    // e_lfanew gives the offset of the NT headers. Each RVA is added to the module base, which
    // works because the image is mapped section by section.
    auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    auto* exports = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + dir.VirtualAddress);
    // One name and one function: WSPStartup is the only export, with no exports by ordinal alone.
    ASSERT_EQ(exports->NumberOfNames, 1u);
    EXPECT_EQ(exports->NumberOfFunctions, 1u);
    auto* names = reinterpret_cast<const DWORD*>(base + exports->AddressOfNames);
    EXPECT_STREQ(reinterpret_cast<const char*>(base + names[0]), "WSPStartup");
    FreeLibrary(m);
}

}  // namespace
