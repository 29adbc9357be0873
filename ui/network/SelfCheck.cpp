/*
 * Lists which of the firewall's files are absent from a folder and tells whether Windows is
 * 64-bit. The 64-bit-only entries are checked only when the caller passes true, so a 32-bit system
 * never reports them as missing.
 */
#include "ui/network/SelfCheck.h"

#include <windows.h>

#include "ui/app/InstanceMutex.h"

namespace {

bool FilePresent(const std::wstring& path) {
    DWORD attr = GetFileAttributesW(path.c_str());
    // A directory with the expected name counts as absent, like a missing file.
    return attr != INVALID_FILE_ATTRIBUTES && !(attr & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

std::wstring MissingFirewallFiles(const std::wstring& folder, bool windows64) {
    struct Expected {
        const wchar_t* file;
        const wchar_t* shown;
        bool only64;
    };
    // Each entry's file is the name appended to folder, and shown is what goes into the list. The
    // x64 entries show a leading backslash, so a 64-bit system missing only the 64-bit tool yields
    // "\x64\Morvex.exe".
    static const Expected expected[] = {
        {L"Quellmark.dll", L"Quellmark.dll", false},           {L"Morvex.exe", L"Morvex.exe", false},
        {L"VantrelixFWSvc.exe", L"VantrelixFWSvc.exe", false}, {L"x64\\Quellmark.dll", L"\\x64\\Quellmark.dll", true},
        {L"x64\\Morvex.exe", L"\\x64\\Morvex.exe", true},
    };
    std::wstring list;
    for (const Expected& e : expected) {
        if (e.only64 && !windows64) continue;
        if (FilePresent(folder + e.file)) continue;
        if (!list.empty()) list += L", ";
        list += e.shown;
    }
    return list;
}

bool WindowsIs64Bit() {
#ifdef _WIN64
    return true;
#else
    return IsRunningOnWow64();
#endif
}
