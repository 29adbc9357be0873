// A program for RunAndWait: "exit N" ends with code N, "sleep N" sleeps N ms
// and ends with 0.
#include <windows.h>

#include <cstdlib>
#include <cwchar>

int wmain(int argc, wchar_t** argv) {
    if (argc >= 3 && std::wcscmp(argv[1], L"exit") == 0) return _wtoi(argv[2]);
    if (argc >= 3 && std::wcscmp(argv[1], L"sleep") == 0) Sleep(static_cast<DWORD>(_wtoi(argv[2])));
    return 0;
}
