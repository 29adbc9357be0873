// Vantrelix.exe as the start-up test builds it: the program itself, linked
// the same way, with the start-up waits finding the desktop and the
// notification area at once (the test display has no shell). When it first
// looks for the desktop, the libraries' units have run: it then writes the
// sizes of the built-in shadow pictures to the file the test names in
// VX_SKIN_STARTUP_REPORT, one line each ("acSHDA 48 48").
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "imaging/acPNG.h"
#include "skin/data/sSkinManager.h"
#include "toolkit/core/SysUtils.h"
#include "ui/VantrelixMain.h"
#include "ui/app/UiPlatform.h"

namespace {

void ReportPictures() {
    static bool reported = false;
    if (reported) return;
    reported = true;
    wchar_t path[1024] = {};
    if (!GetEnvironmentVariableW(L"VX_SKIN_STARTUP_REPORT", path, 1024) || !path[0]) return;
    std::ofstream report{std::filesystem::path(path)};
    auto line = [&](const char* name, const TPNGGraphic* picture) {
        report << name << ' ' << (picture ? picture->Width() : -1) << ' ' << (picture ? picture->Height() : -1) << '\n';
    };
    line("acSHDA", ShadowActivePng.get());
    line("acSHDI", ShadowInactivePng.get());
}

HWND FindShellWindow(const wchar_t*, const wchar_t*) {
    ReportPictures();
    return GetDesktopWindow();
}

HWND FindShellChild(HWND, HWND, const wchar_t*, const wchar_t*) { return GetDesktopWindow(); }

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, wchar_t*, int) {
    UiPlatform().findWindow = &FindShellWindow;
    UiPlatform().findWindowEx = &FindShellChild;
    std::vector<std::wstring> args;
    for (int i = 1; i <= ParamCount(); ++i) args.push_back(ParamStr(i));
    return VantrelixMain(args);
}
