// Vantrelix.exe: the tray program of the firewall.
#include <windows.h>

#include <string>
#include <vector>

#include "toolkit/core/SysUtils.h"
#include "ui/VantrelixMain.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, wchar_t*, int) {
    std::vector<std::wstring> args;
    for (int i = 1; i <= ParamCount(); ++i) args.push_back(ParamStr(i));
    return VantrelixMain(args);
}
