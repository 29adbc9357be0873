// A small host program for the process-exit checks: loads the provider the
// way the socket library would and ends.
//   ExitProbe none [- event]     ends at once
//   ExitProbe ws2 [- event]      loads the socket library (what every program
//                                the provider is loaded into has) and ends
//   ExitProbe load <dll> [event] loads the provider and ends with it loaded
//   ExitProbe free <dll>         loads it, unloads it with FreeLibrary, and
//                                exits with the milliseconds the unload took
//   ExitProbe quickfree <dll>    the same, unloading at once after the load
//                                (the attach alone, no chain started)
//   ExitProbe cycle <dll> <n> <busy> <ms> [<base> <report>]
//                                loads and unloads the provider n times (or
//                                for ms milliseconds, whichever ends first)
//                                while <busy> threads keep every core busy;
//                                exits with the number of cycles done, 99999
//                                when a thread faulted. With a base provider
//                                each cycle also starts a chain over it and
//                                cleans it up, as the socket library does,
//                                and the report file gets "<cycles>
//                                <chains started> <committed memory growth
//                                in bytes> <threads left behind>".
//   ExitProbe startcost <dll> <empty dll> <base> <report>
//                                what a program that uses sockets pays at
//                                its start: the report file gets the
//                                microseconds of loading an empty library,
//                                of loading the provider (its attach
//                                included) and of its first WSPStartup
// With an event name, the named event is set just before the program ends,
// so the caller can time the exit alone.
#include <windows.h>
#include <winsock2.h>
#include <ws2spi.h>

#include <tlhelp32.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "common/Handles.h"

namespace {

int Ending(int argc, wchar_t** argv, int code) {
    if (argc > 3) {
        HANDLE e = OpenEventW(EVENT_MODIFY_STATE, FALSE, argv[3]);
        if (e) SetEvent(e);
    }
    return code;
}

}  // namespace

// Load and unload under contention: the unload must never leave a thread
// running inside the unmapped library.
// Any thread that faults ends the probe with this code, so the caller sees
// a crash in the exit code and no debugger is started.
constexpr UINT kCrashed = 99999;

LONG WINAPI EndOnFault(EXCEPTION_POINTERS*) {
    TerminateProcess(GetCurrentProcess(), kCrashed);
    return EXCEPTION_EXECUTE_HANDLER;
}

// The base provider the provider is pointed at: Wine's catalog names no
// library for its entries.
std::wstring g_basePath;

int WSPAPI BaseProviderPath(GUID*, wchar_t* path, int* length, int* error) {
    if (static_cast<int>(g_basePath.size()) >= *length) {
        *error = WSAEINVAL;
        return SOCKET_ERROR;
    }
    wcscpy(path, g_basePath.c_str());
    *length = static_cast<int>(g_basePath.size());
    return 0;
}

// Points the loaded provider's import of WSCGetProviderPath at the function
// above, as a catalog that names the base would.
bool RedirectProviderPath(HMODULE m) {
    auto* base = reinterpret_cast<BYTE*>(m);
    auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + reinterpret_cast<IMAGE_DOS_HEADER*>(base)->e_lfanew);
    const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    for (auto* d = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress); d->Name; ++d) {
        auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->OriginalFirstThunk);
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->FirstThunk);
        for (; names->u1.AddressOfData; ++names, ++slots) {
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
            auto* byName = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            if (strcmp(reinterpret_cast<const char*>(byName->Name), "WSCGetProviderPath") != 0) continue;
            DWORD old = 0;
            if (!VirtualProtect(&slots->u1.Function, sizeof(void*), PAGE_READWRITE, &old)) return false;
            slots->u1.Function = reinterpret_cast<ULONG_PTR>(&BaseProviderPath);
            VirtualProtect(&slots->u1.Function, sizeof(void*), old, &old);
            return true;
        }
    }
    return false;
}

// A chain of one layer over the first IPv4 TCP base entry of the catalog.
bool ChainOverTcpBase(WSAPROTOCOL_INFOW& chain) {
    DWORD bytes = 0;
    int error = 0;
    WSCEnumProtocols(nullptr, nullptr, &bytes, &error);
    std::string buffer(bytes, '\0');
    auto* entries = reinterpret_cast<WSAPROTOCOL_INFOW*>(buffer.data());
    int count = WSCEnumProtocols(nullptr, entries, &bytes, &error);
    for (int i = 0; i < count; ++i) {
        const WSAPROTOCOL_INFOW& e = entries[i];
        if (e.ProtocolChain.ChainLen != 1 || e.iAddressFamily != AF_INET || e.iSocketType != SOCK_STREAM) continue;
        chain = e;
        chain.ProtocolChain.ChainLen = 2;
        chain.ProtocolChain.ChainEntries[0] = 0x7FFF;  // the layer
        chain.ProtocolChain.ChainEntries[1] = e.dwCatalogEntryId;
        return true;
    }
    return false;
}

// One load and unload; with a base, a chain started and cleaned up between.
// True when a chain was started.
bool LoadAndUnload(const wchar_t* dll, int cycle, const WSAPROTOCOL_INFOW* chain, bool& loaded) {
    HMODULE m = LoadLibraryW(dll);
    loaded = m != nullptr;
    if (!m) return false;
    bool started = false;
    if (chain && RedirectProviderPath(m)) {
        auto startup = reinterpret_cast<LPWSPSTARTUP>(reinterpret_cast<void*>(GetProcAddress(m, "WSPStartup")));
        WSAPROTOCOL_INFOW info = *chain;
        WSPDATA data = {};
        WSPPROC_TABLE table = {};
        if (startup && startup(MAKEWORD(2, 2), &data, &info, WSPUPCALLTABLE{}, &table) == 0) {
            started = true;
            int error = 0;
            // The first socket starts the watcher.
            SOCKET s = table.lpWSPSocket(AF_INET, SOCK_STREAM, IPPROTO_TCP, &info, 0, 0, &error);
            Sleep(cycle % 3);  // let the watcher start (or not) before the cleanup
            if (s != INVALID_SOCKET) table.lpWSPCloseSocket(s, &error);
            table.lpWSPCleanup(&error);
        }
    }
    Sleep(cycle % 3);
    FreeLibrary(m);
    return started;
}

// The bytes of committed memory: a thread's stack is committed, while a
// heap may reserve large regions ahead of need whenever it likes.
SIZE_T CommittedMemory() {
    SIZE_T used = 0;
    MEMORY_BASIC_INFORMATION info;
    for (BYTE* at = nullptr; VirtualQuery(at, &info, sizeof info) == sizeof info;
         at = static_cast<BYTE*>(info.BaseAddress) + info.RegionSize) {
        if (info.State == MEM_COMMIT) used += info.RegionSize;
        if (static_cast<BYTE*>(info.BaseAddress) + info.RegionSize < at) break;
    }
    return used;
}

// The ids of this process's threads.
std::set<DWORD> ThreadsOfThisProcess() {
    std::set<DWORD> ids;
    UniqueFile snap(CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
    if (!snap) return ids;
    THREADENTRY32 entry = {};
    entry.dwSize = sizeof entry;
    for (BOOL ok = Thread32First(snap.get(), &entry); ok; ok = Thread32Next(snap.get(), &entry))
        if (entry.th32OwnerProcessID == GetCurrentProcessId()) ids.insert(entry.th32ThreadID);
    return ids;
}

// The threads that exist now and did not before.
int NewThreads(const std::set<DWORD>& before) {
    int count = 0;
    for (DWORD id : ThreadsOfThisProcess()) count += before.count(id) ? 0 : 1;
    return count;
}

int Cycle(const wchar_t* dll, int count, int busy, DWORD limitMs, const wchar_t* basePath, const wchar_t* report) {
    SetUnhandledExceptionFilter(EndOnFault);
    std::atomic<bool> stop{false};
    std::vector<std::thread> spinners;
    for (int i = 0; i < busy; ++i)
        spinners.emplace_back([&] {
            volatile unsigned sink = 0;
            while (!stop.load(std::memory_order_relaxed)) sink = sink + 1;
        });
    WSAPROTOCOL_INFOW chain = {};
    bool withChain = false;
    if (basePath) {
        g_basePath = basePath;
        withChain = ChainOverTcpBase(chain);
    }
    // One cycle first, so that what stays loaded for the process anyway is
    // not counted as growth.
    bool loaded = false;
    LoadAndUnload(dll, 0, withChain ? &chain : nullptr, loaded);
    SIZE_T before = CommittedMemory();
    std::set<DWORD> threadsBefore = ThreadsOfThisProcess();
    int done = 0, started = 0;
    for (DWORD start = GetTickCount(); done < count && GetTickCount() - start < limitMs; ++done) {
        started += LoadAndUnload(dll, done, withChain ? &chain : nullptr, loaded) ? 1 : 0;
        if (!loaded) break;
    }
    // Watchers that were told to stop may not have had a turn yet while the
    // spinners held every core: the spinners end first, then the leaving
    // threads get a bounded while. A thread that never leaves stays counted.
    stop = true;
    for (auto& t : spinners) t.join();
    int threadsLeft = NewThreads(threadsBefore);
    for (DWORD start = GetTickCount(); threadsLeft > 0 && GetTickCount() - start < 10000;
         threadsLeft = NewThreads(threadsBefore))
        Sleep(100);
    SIZE_T after = CommittedMemory();
    if (report) {
        if (FILE* f = _wfopen(report, L"w")) {
            std::fprintf(f, "%d %d %lld %d\n", done, started,
                         static_cast<long long>(after) - static_cast<long long>(before), threadsLeft);
            std::fclose(f);
        }
    }
    return done;
}

double Microseconds(LARGE_INTEGER a, LARGE_INTEGER b) {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return double(b.QuadPart - a.QuadPart) * 1e6 / double(f.QuadPart);
}

int StartCost(const wchar_t* dll, const wchar_t* empty, const wchar_t* basePath, const wchar_t* report) {
    if (!LoadLibraryW(L"ws2_32.dll")) return 3;  // every program the provider is loaded into has it
    // The socket library has loaded the base provider by the time it starts
    // a chain: its load is not the provider's.
    if (!LoadLibraryW(basePath)) return 3;
    g_basePath = basePath;
    WSAPROTOCOL_INFOW chain = {};
    if (!ChainOverTcpBase(chain)) return 4;
    LARGE_INTEGER t0, t1, t2, t3, t4;
    QueryPerformanceCounter(&t0);
    HMODULE e = LoadLibraryW(empty);
    QueryPerformanceCounter(&t1);
    HMODULE m = LoadLibraryW(dll);
    QueryPerformanceCounter(&t2);
    if (!e || !m || !RedirectProviderPath(m)) return 5;
    auto startup = reinterpret_cast<LPWSPSTARTUP>(reinterpret_cast<void*>(GetProcAddress(m, "WSPStartup")));
    WSPDATA data = {};
    WSPPROC_TABLE table = {};
    QueryPerformanceCounter(&t3);
    int rc = startup ? startup(MAKEWORD(2, 2), &data, &chain, WSPUPCALLTABLE{}, &table) : -1;
    QueryPerformanceCounter(&t4);
    if (rc != 0) return 6;
    if (FILE* f = _wfopen(report, L"w")) {
        std::fprintf(f, "%.0f %.0f %.0f\n", Microseconds(t0, t1), Microseconds(t1, t2), Microseconds(t3, t4));
        std::fclose(f);
    }
    int error = 0;
    table.lpWSPCleanup(&error);
    return 0;
}

int wmain(int argc, wchar_t** argv) {
    if (argc < 2 || wcscmp(argv[1], L"none") == 0) return Ending(argc, argv, 0);
    if (wcscmp(argv[1], L"ws2") == 0) return Ending(argc, argv, LoadLibraryW(L"ws2_32.dll") ? 0 : 3);
    if (argc < 3) return 2;
    if (wcscmp(argv[1], L"startcost") == 0) return argc < 6 ? -1 : StartCost(argv[2], argv[3], argv[4], argv[5]);
    if (wcscmp(argv[1], L"cycle") == 0)
        return argc < 6 ? -1
                        : Cycle(argv[2], _wtoi(argv[3]), _wtoi(argv[4]), static_cast<DWORD>(_wtoi(argv[5])),
                                argc > 7 ? argv[6] : nullptr, argc > 7 ? argv[7] : nullptr);
    HMODULE m = LoadLibraryW(argv[2]);
    if (!m) return 3;
    bool quick = wcscmp(argv[1], L"quickfree") == 0;
    if (quick || wcscmp(argv[1], L"free") == 0) {
        if (!quick) Sleep(200);  // a while after the load, as a program runs
        DWORD start = GetTickCount();
        FreeLibrary(m);
        return static_cast<int>(GetTickCount() - start);
    }
    return Ending(argc, argv, 0);
}
