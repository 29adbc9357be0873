// A small host program for the process-exit checks: loads the provider the
// way the socket library would and ends.
//   ExitProbe none          ends at once
//   ExitProbe load <dll>    loads the provider and ends with it loaded
//   ExitProbe free <dll>    loads it, unloads it with FreeLibrary, and exits
//                           with the milliseconds the unload took
#include <windows.h>

#include <cwchar>

int wmain(int argc, wchar_t** argv) {
    if (argc < 2 || wcscmp(argv[1], L"none") == 0) return 0;
    if (argc < 3) return 2;
    HMODULE m = LoadLibraryW(argv[2]);
    if (!m) return 3;
    if (wcscmp(argv[1], L"free") == 0) {
        Sleep(200);  // the watcher thread is running by now
        DWORD start = GetTickCount();
        FreeLibrary(m);
        return static_cast<int>(GetTickCount() - start);
    }
    return 0;
}
