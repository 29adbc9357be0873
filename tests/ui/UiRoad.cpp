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
#include <windows.h>

#include <cstdio>
#include <string>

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
