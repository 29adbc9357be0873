// Prints the application key of each path given on the command line (or of
// a few sample paths), the address-rule key of an address, and where the data
// folder lies: the names the deliverables use for their registry subkeys.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "common/Constants.h"
#include "common/Folders.h"
#include "common/Md5.h"

int wmain(int argc, wchar_t** argv) {
    std::vector<std::wstring> paths(argv + 1, argv + argc);
    if (paths.empty())
        paths = {L"C:\\Program Files\\Example\\browser.exe",
                 L"c:\\program files\\example\\BROWSER.EXE", L"C:\\Windows\\system32\\svchost.exe"};

    wprintf(L"Registry tree: HKLM\\%ls (32-bit view)\n", kRegistryRoot);
    wprintf(L"Data folder:   %ls\n\n", GetDataFolder(false).c_str());
    for (const auto& p : paths) wprintf(L"%ls  %ls\n", GetPathHash(p).c_str(), p.c_str());
    wprintf(L"%ls  address rule 192.0.2.7:443\n", GetAddressKey(L"192.0.2.7", 443).c_str());
    return 0;
}
