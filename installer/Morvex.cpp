// Morvex: the administrator's command-line tool. One switch per run.
#include <string>
#include <vector>

#include "installer/MorvexMain.h"

int wmain(int argc, wchar_t** argv) {
    std::vector<std::wstring> args(argv + 1, argv + argc);
    return RunMorvex(args);
}
