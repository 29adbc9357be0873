// A small host program for the process-exit checks: loads the provider the
// way the socket library would and ends.
//   ExitProbe none [- event]     ends at once
//   ExitProbe load <dll> [event] loads the provider and ends with it loaded
//   ExitProbe free <dll>         loads it, unloads it with FreeLibrary, and
//                                exits with the milliseconds the unload took
//   ExitProbe quickfree <dll>    the same, unloading at once after the load
//                                (before the watcher thread could start)
// With an event name, the named event is set just before the program ends,
// so the caller can time the exit alone.
#include <windows.h>

#include <cwchar>

namespace {

int Ending(int argc, wchar_t** argv, int code) {
    if (argc > 3) {
        HANDLE e = OpenEventW(EVENT_MODIFY_STATE, FALSE, argv[3]);
        if (e) SetEvent(e);
    }
    return code;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2 || wcscmp(argv[1], L"none") == 0) return Ending(argc, argv, 0);
    if (argc < 3) return 2;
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
