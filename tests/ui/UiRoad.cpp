// The steps of the run command that a person would otherwise do on the
// screen, for a run without a display (and its test): wait for a window of
// the running user interface, photograph the user interface's windows, click
// a dialog's button found by its control name, and set the stand-in shell's
// stop event. Each command prints nothing on success and ends with 1 when it
// could not do its step in time.
//   vx_ui_road wait-window <class> <ms>      a top-level window of that class exists
//   vx_ui_road wait-visible <class> <ms>     ... and is visible
//   vx_ui_road click <class> <control> <ms>  clicks the control once the window is
//                                            visible, then waits for it to hide
//   vx_ui_road shot <file.png>               the user interface's visible windows
//   vx_ui_road set-event <name>
//   vx_ui_road missing-files <folder\>        prints what the self-check would miss there
//   vx_ui_road save-product                  copies the product's tree and data folder aside
//   vx_ui_road restore-product               ... and puts them back as they were
//   vx_ui_road print-product                 prints the product's tree (keys and values
//                                            sorted), its data folder (files with their
//                                            sizes and a digest of their bytes) and the
//                                            tests' scratch keys
//   vx_ui_road delete-test-key <path>        deletes HKCU\<path> (below a scratch key) and
//                                            the keys above it that it leaves empty
//   vx_ui_road linger <ms>                   prints its process id, then waits: a program
//                                            running beside the ones a test looks at
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/Scratch.h"
#include "tests/ui/ProcessSupport.h"
#include "tests/ui/ProductRun.h"
#include "tests/ui/WindowShot.h"
#include "ui/network/SelfCheck.h"

namespace {

HWND Visible(const wchar_t* className) {
    HWND w = FindWindowW(className, nullptr);
    return w && IsWindowVisible(w) ? w : nullptr;
}

DWORD Milliseconds(const wchar_t* text) { return static_cast<DWORD>(_wtoi(text)); }

// The bounds of every visible top-level window of the process that owns the
// main window, with a margin, inside the screen.
bool ShootUserInterface(const wchar_t* file) {
    HWND main = FindWindowW(L"TfrmMain", nullptr);
    if (!main) return false;
    DWORD pid = 0;
    GetWindowThreadProcessId(main, &pid);
    RECT all{};
    for (HWND w = GetWindow(GetDesktopWindow(), GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
        DWORD owner = 0;
        GetWindowThreadProcessId(w, &owner);
        RECT r{};
        if (owner != pid || !IsWindowVisible(w) || !GetWindowRect(w, &r) || IsRectEmpty(&r)) continue;
        UnionRect(&all, &all, &r);
    }
    if (IsRectEmpty(&all)) return false;
    InflateRect(&all, 16, 16);
    RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    IntersectRect(&all, &all, &screen);
    return SaveScreenShot(all, file);
}

bool ClickAndWaitHidden(const wchar_t* className, const wchar_t* control, DWORD ms) {
    HWND top = nullptr;
    if (!WaitUntil([&] { return (top = Visible(className)) != nullptr; }, ms)) return false;
    HWND button = FindNamedChild(top, control);
    if (!button) {
        std::fwprintf(stderr, L"vx_ui_road: no control named %ls\n", control);
        return false;
    }
    PostClick(button);
    return WaitUntil([&] { return !IsWindowVisible(top); }, ms);
}

bool SetNamedEvent(const wchar_t* name) {
    UniqueHandle event(OpenEventW(EVENT_MODIFY_STATE, FALSE, name));
    return event && SetEvent(event.get());
}

// Bytes as hexadecimal digits.
std::wstring Hex(const BYTE* data, DWORD size) {
    static const wchar_t digits[] = L"0123456789abcdef";
    std::wstring text;
    for (DWORD i = 0; i < size; ++i) {
        text += digits[data[i] >> 4];
        text += digits[data[i] & 15];
    }
    return text;
}

// A key and everything below it, one line a key and one a value, in the
// order of their names, so that two listings of the same tree are the same
// text whatever order the writes came in.
void PrintKey(HKEY key, const std::wstring& path) {
    std::wprintf(L"[%ls]\n", path.c_str());
    DWORD subkeys = 0, values = 0, maxSub = 0, maxName = 0, maxData = 0;
    if (RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subkeys, &maxSub, nullptr, &values, &maxName, &maxData,
                         nullptr, nullptr) != ERROR_SUCCESS)
        return;
    std::vector<std::wstring> lines;
    std::vector<wchar_t> name(maxName + 2);
    std::vector<BYTE> data(maxData + 2);
    for (DWORD i = 0; i < values; ++i) {
        DWORD nameLength = static_cast<DWORD>(name.size()), size = static_cast<DWORD>(data.size()), type = 0;
        if (RegEnumValueW(key, i, name.data(), &nameLength, nullptr, &type, data.data(), &size) != ERROR_SUCCESS)
            continue;
        lines.push_back(L"  \"" + std::wstring(name.data(), nameLength) + L"\" " + std::to_wstring(type) + L" " +
                        Hex(data.data(), size));
    }
    std::sort(lines.begin(), lines.end());
    for (const std::wstring& line : lines) std::wprintf(L"%ls\n", line.c_str());
    std::vector<std::wstring> names;
    std::vector<wchar_t> sub(maxSub + 2);
    for (DWORD i = 0; i < subkeys; ++i) {
        DWORD length = static_cast<DWORD>(sub.size());
        if (RegEnumKeyExW(key, i, sub.data(), &length, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS)
            names.emplace_back(sub.data(), length);
    }
    std::sort(names.begin(), names.end());
    for (const std::wstring& n : names) {
        HKEY child = nullptr;
        if (RegOpenKeyExW(key, n.c_str(), 0, KEY_READ | kRegistryView, &child) != ERROR_SUCCESS) continue;
        UniqueHKey owner(child);
        PrintKey(child, path + L"\\" + n);
    }
}

// The files of a folder and its subfolders by name, with their sizes and an
// FNV-1a digest of their bytes.
void PrintFolder(const std::wstring& folder, const std::wstring& shown) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW((folder + L"*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return;
    {
        UniqueFind owner(find);
        do {
            const std::wstring name = found.cFileName;
            if (name != L"." && name != L"..")
                names.push_back(name + ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? L"\\" : L""));
        } while (FindNextFileW(find, &found));
    }
    std::sort(names.begin(), names.end());
    for (const std::wstring& name : names) {
        if (name.back() == L'\\') {
            std::wprintf(L"%ls%ls\n", shown.c_str(), name.c_str());
            PrintFolder(folder + name, shown + name);
            continue;
        }
        UniqueFile in(CreateFileW((folder + name).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        uint64_t digest = 14695981039346656037ull, size = 0;
        BYTE block[65536];
        DWORD got = 0;
        while (in && ReadFile(in.get(), block, sizeof block, &got, nullptr) && got > 0) {
            for (DWORD i = 0; i < got; ++i) digest = (digest ^ block[i]) * 1099511628211ull;
            size += got;
        }
        std::wprintf(L"%ls%ls %llu %016llx\n", shown.c_str(), name.c_str(), static_cast<unsigned long long>(size),
                     static_cast<unsigned long long>(digest));
    }
}

// Where the tests' scratch keys live (tests/support/Scratch.h and the tests
// that name their own).
const wchar_t* const kTestKeys[] = {L"Software\\VantrelixTest", L"Software\\VantrelixTests"};

void PrintProduct() {
    const StoreRoot root = GetStoreRoot();
    HKEY tree = nullptr;
    if (RegOpenKeyExW(root.hive, root.path.c_str(), 0, KEY_READ | kRegistryView, &tree) == ERROR_SUCCESS) {
        UniqueHKey owner(tree);
        PrintKey(tree, root.path);
    } else {
        std::wprintf(L"no registry tree %ls\n", root.path.c_str());
    }
    std::wstring folder = GetDataFolder(false);
    if (!folder.empty() && folder.back() != L'\\') folder += L'\\';
    if (DirectoryExistsW(folder)) {
        std::wprintf(L"data folder:\n");
        PrintFolder(folder, L"  ");
    } else {
        std::wprintf(L"no data folder\n");
    }
    // The keys the tests make for themselves under the current user: each
    // test removes its own, so they are as the tests found them too.
    for (const wchar_t* scratch : kTestKeys) {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, scratch, 0, KEY_READ | kRegistryView, &key) != ERROR_SUCCESS) continue;
        UniqueHKey owner(key);
        // An empty one (left by an earlier run) is not listed: the last test
        // to leave it takes it away.
        DWORD keys = 0, values = 0;
        if (RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &keys, nullptr, nullptr, &values, nullptr, nullptr,
                             nullptr, nullptr) == ERROR_SUCCESS &&
            keys == 0 && values == 0)
            continue;
        PrintKey(key, std::wstring(L"HKEY_CURRENT_USER\\") + scratch);
    }
}

bool Run(int argc, wchar_t** argv) {
    const std::wstring command = argc > 1 ? argv[1] : L"";
    if (command == L"wait-window" && argc == 4)
        return WaitUntil([&] { return FindWindowW(argv[2], nullptr) != nullptr; }, Milliseconds(argv[3]));
    if (command == L"wait-visible" && argc == 4)
        return WaitUntil([&] { return Visible(argv[2]) != nullptr; }, Milliseconds(argv[3]));
    if (command == L"click" && argc == 5) return ClickAndWaitHidden(argv[2], argv[3], Milliseconds(argv[4]));
    if (command == L"shot" && argc == 3) return ShootUserInterface(argv[2]);
    if (command == L"set-event" && argc == 3) return SetNamedEvent(argv[2]);
    if (command == L"missing-files" && argc == 3) {
        std::wprintf(L"%ls", MissingFirewallFiles(argv[2], WindowsIs64Bit()).c_str());
        return true;
    }
    if (command == L"save-product" && argc == 2) {
        SavedProductData::Save(GetDataFolder(false));
        return true;
    }
    if (command == L"print-product" && argc == 2) {
        PrintProduct();
        return true;
    }
    if (command == L"delete-test-key" && argc == 3) {
        // Only below the tests' own keys.
        const std::wstring path = argv[2];
        for (const wchar_t* scratch : kTestKeys)
            if (_wcsnicmp(path.c_str(), (std::wstring(scratch) + L"\\").c_str(), wcslen(scratch) + 1) == 0) {
                DeleteScratchKey(path);
                return true;
            }
        std::fwprintf(stderr, L"vx_ui_road: not a test key: %ls\n", path.c_str());
        return false;
    }
    if (command == L"linger" && argc == 3) {
        std::wprintf(L"%lu\n", GetCurrentProcessId());
        std::fflush(stdout);
        Sleep(Milliseconds(argv[2]));
        return true;
    }
    if (command == L"restore-product" && argc == 2) {
        SavedProductData::Restore(GetDataFolder(false));
        return true;
    }
    std::fwprintf(stderr, L"vx_ui_road: unknown command\n");
    return false;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    try {
        return Run(argc, argv) ? 0 : 1;
    } catch (...) {
        return 1;
    }
}
