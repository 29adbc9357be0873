// A small host program for the process-exit checks: loads the provider the
// way the socket library would and ends.
//   ExitProbe none [- event]     ends at once
//   ExitProbe ws2 [- event]      loads the socket library (what every program
//                                the provider is loaded into has) and ends
//   ExitProbe load <dll> [event] loads the provider and ends with it loaded
//   ExitProbe free <dll>         loads it, unloads it with FreeLibrary, and
//                                exits with the milliseconds the unload took
//   ExitProbe quickfree <dll>    the same, unloading at once after the load
//                                (before the watcher thread could start)
//   ExitProbe cycle <dll> <n> <busy> <ms>  loads and unloads the provider
//                                n times (or for ms milliseconds, whichever
//                                ends first) while <busy> threads keep every
//                                core busy; exits with the number of cycles
//                                done, 99999 when a thread faulted
// With an event name, the named event is set just before the program ends,
// so the caller can time the exit alone.
#include <windows.h>

#include <atomic>
#include <cwchar>
#include <thread>
#include <vector>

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

int Cycle(const wchar_t* dll, int count, int busy, DWORD limitMs) {
    SetUnhandledExceptionFilter(EndOnFault);
    std::atomic<bool> stop{false};
    std::vector<std::thread> spinners;
    for (int i = 0; i < busy; ++i)
        spinners.emplace_back([&] {
            volatile unsigned sink = 0;
            while (!stop.load(std::memory_order_relaxed)) sink = sink + 1;
        });
    int done = 0;
    for (DWORD start = GetTickCount(); done < count && GetTickCount() - start < limitMs; ++done) {
        HMODULE m = LoadLibraryW(dll);
        if (!m) break;
        Sleep(done % 3);  // let the watcher start (or not) before the unload
        FreeLibrary(m);
    }
    stop = true;
    for (auto& t : spinners) t.join();
    return done;
}

int wmain(int argc, wchar_t** argv) {
    if (argc < 2 || wcscmp(argv[1], L"none") == 0) return Ending(argc, argv, 0);
    if (wcscmp(argv[1], L"ws2") == 0) return Ending(argc, argv, LoadLibraryW(L"ws2_32.dll") ? 0 : 3);
    if (argc < 3) return 2;
    if (wcscmp(argv[1], L"cycle") == 0)
        return argc < 6 ? -1 : Cycle(argv[2], _wtoi(argv[3]), _wtoi(argv[4]), static_cast<DWORD>(_wtoi(argv[5])));
    HMODULE m = LoadLibraryW(argv[2]);
    if (!m) return 3;
    bool quick = wcscmp(argv[1], L"quickfree") == 0;
    if (quick || wcscmp(argv[1], L"free") == 0) {
        if (!quick) Sleep(200);  // the watcher thread is running by now
        DWORD start = GetTickCount();
        FreeLibrary(m);
        return static_cast<int>(GetTickCount() - start);
    }
    return Ending(argc, argv, 0);
}
