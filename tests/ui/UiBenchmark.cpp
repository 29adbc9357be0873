// Figures for the running user interface, out of process with the stand-in
// shell on the product's own tree (saved first and put back at the end): the start until the main window exists
// (less the service start's fixed wait), the private bytes after a minute
// idle, and how long a question written by the provider takes to reach the
// screen. Prints them beside their targets, with the start split into the
// parts the program times for it (VX_STARTUP_TIMES): the fonts' installation,
// the artwork's decoding and, at the window's first show, the embedding of
// its pages. Not a test (run it by hand under Wine on a display).
// "ui_bench 5" idles 5 s instead of 60.
#include <windows.h>

#include <psapi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "common/Constants.h"
#include "common/Md5.h"
#include "common/RegistryStore.h"
#include "tests/ui/ProcessSupport.h"
#include "tests/ui/ProductRun.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kServiceStartWaitMs = 3000;
constexpr int kQuestions = 20;

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Polls finer than the tests' helper: the figures are in milliseconds.
template <class F>
bool WaitFor(F ready, DWORD ms) {
    const Clock::time_point start = Clock::now();
    while (!ready()) {
        if (MsSince(start) > ms) return false;
        Sleep(2);
    }
    return true;
}

const char* Verdict(bool met) { return met ? "met" : "MISSED"; }

// The commit charge: Windows gives it as PrivateUsage and, the same figure,
// as PagefileUsage; Wine 8 leaves the first at 0 and gives the second as the
// process's anonymous memory.
double PrivateMegabytes(HANDLE process) {
    PROCESS_MEMORY_COUNTERS_EX counters = {};
    counters.cb = sizeof counters;
    if (!GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof counters))
        return -1;
    const SIZE_T bytes = counters.PrivateUsage ? counters.PrivateUsage : counters.PagefileUsage;
    return bytes / (1024.0 * 1024.0);
}

// The parts' times the program wrote: total milliseconds and runs by part.
struct PartTimes {
    std::map<std::string, std::pair<double, int>> parts;
    double Ms(const std::string& part) const {
        const auto it = parts.find(part);
        return it == parts.end() ? 0 : it->second.first;
    }
    int Runs(const std::string& part) const {
        const auto it = parts.find(part);
        return it == parts.end() ? 0 : it->second.second;
    }
};

PartTimes ReadPartTimes(const std::wstring& file) {
    PartTimes times;
    FILE* in = _wfopen(file.c_str(), L"r");
    if (!in) return times;
    char buffer[160];
    while (std::fgets(buffer, sizeof buffer, in)) {
        std::string line = buffer;
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        const size_t cut = line.find_last_of(' ');
        if (cut == std::string::npos) continue;
        auto& [ms, runs] = times.parts[line.substr(0, cut)];
        ms += std::strtod(line.c_str() + cut + 1, nullptr);
        ++runs;
    }
    std::fclose(in);
    return times;
}

// The first show of the main window, asked for with the program's own
// window message (as a second start of the program sends it); the
// milliseconds until the window is visible, or -1.
double ShowMainWindow(DWORD pid) {
    HWND main = FindProcessWindow(pid, L"TfrmMain");
    if (!main) return -1;
    const Clock::time_point asked = Clock::now();
    PostMessageW(main, RegisterWindowMessageW(kWindowMessageName), 0, 0);
    if (!WaitFor([&] { return IsWindowVisible(main) != FALSE; }, 10000)) return -1;
    const double ms = MsSince(asked);
    // Back to the tray, as the user would close it.
    PostMessageW(main, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    return ms;
}

void Ask(const std::wstring& path) {
    const std::wstring q = StorePath(kKeyRulesOld, GetPathHash(path));
    StoreWriteString(q, L"path", path);
    StoreWriteString(q, L"ip", L"93.184.216.34");
    StoreWriteDword(q, L"port", 443);
    StoreWriteDword(q, L"protocol", 6);
}

// Each question is written at another point of the poll's second, answered
// Allow, and the next one follows once the dialog is gone. Empty when the
// dialog never came.
std::vector<double> QuestionLatencies(DWORD pid) {
    std::vector<double> ms;
    for (int i = 0; i < kQuestions; ++i) {
        const std::wstring path = L"C:\\Bench\\program" + std::to_wstring(i) + L".exe";
        const Clock::time_point asked = Clock::now();
        Ask(path);
        HWND dialog = nullptr;
        if (!WaitFor(
                [&] {
                    dialog = FindProcessWindow(pid, L"TfrmDialogs");
                    return dialog && IsWindowVisible(dialog);
                },
                10000)) {
            std::printf("question %d did not reach the screen within 10 s\n", i + 1);
            return {};
        }
        ms.push_back(MsSince(asked));
        PostClick(FindNamedChild(dialog, L"FcBtnAllow1"));
        if (!WaitFor(
                [&] { return !IsWindowVisible(dialog) && !StoreKeyExists(StorePath(kKeyRulesOld, GetPathHash(path))); },
                10000)) {
            std::printf("question %d was not answered within 10 s\n", i + 1);
            return {};
        }
        Sleep(150 + (i * 397) % 1000);
    }
    return ms;
}

int Run(int idleSeconds) {
    const SavedProductData saved;
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    const std::wstring timesFile = std::wstring(temp) + L"vx_startup_times.txt";
    DeleteFileW(timesFile.c_str());
    SetEnvironmentVariableW(L"VX_STARTUP_TIMES", timesFile.c_str());
    FakeShellSession shell(BuiltProgram(UI_FAKE_SHELL_EXE));
    ResetProductTree();
    ChildProcess ui;
    const Clock::time_point started = Clock::now();
    if (!ui.Start(BuiltProgram(VANTRELIX_EXE), L"-srvstart 1")) {
        std::printf("the user interface did not start\n");
        return 1;
    }
    if (!WaitFor([&] { return FindProcessWindow(ui.Pid(), L"TfrmMain") != nullptr; }, 30000)) {
        std::printf("no main window within 30 s\n");
        EndUserInterface(ui);
        return 1;
    }
    const double startMs = MsSince(started) - kServiceStartWaitMs;

    Sleep(static_cast<DWORD>(idleSeconds) * 1000);
    const double idleMb = PrivateMegabytes(ui.Handle());
    const PartTimes start = ReadPartTimes(timesFile);
    const double showMs = ShowMainWindow(ui.Pid());
    Sleep(500);
    const PartTimes shown = ReadPartTimes(timesFile);

    const std::vector<double> latencies = QuestionLatencies(ui.Pid());
    const double busyMb = PrivateMegabytes(ui.Handle());
    EndUserInterface(ui);

    std::printf("start-up until the main window exists, less the %.0f ms wait: %7.0f ms  (target <= 400 ms: %s)\n",
                kServiceStartWaitMs, startMs, Verdict(startMs <= 400));
    const double fonts = start.Ms("fonts"), artwork = start.Ms("artwork");
    std::printf("  of which font installation:                          %7.0f ms\n", fonts);
    std::printf("  of which artwork decoding (%3d pictures):            %7.0f ms\n", start.Runs("artwork"), artwork);
    std::printf("  the rest (process start, waits, windows, tray icon): %7.0f ms\n", startMs - fonts - artwork);
    const double firstShow = shown.Ms("first show");
    std::printf("first show of the main window until visible:           %7.0f ms  (target <= 400 ms: %s)\n", showMs,
                Verdict(showMs >= 0 && showMs <= 400));
    std::printf("  of which the pages' embedding:                       %7.0f ms\n", firstShow);
    std::printf("  of which artwork decoded at the show (%3d pictures): %7.0f ms\n",
                shown.Runs("artwork") - start.Runs("artwork"), shown.Ms("artwork") - artwork);
    std::printf("private bytes after %d s idle:                        %7.1f MB  (target <= 32 MB: %s)\n", idleSeconds,
                idleMb, Verdict(idleMb >= 0 && idleMb <= 32));
    std::printf("private bytes after the questions:                      %7.1f MB\n", busyMb);
    if (latencies.empty()) return 1;
    std::vector<double> sorted = latencies;
    std::sort(sorted.begin(), sorted.end());
    std::printf(
        "question latency, %d questions (poll every 1000 ms):    median %.0f ms, worst %.0f ms  "
        "(target worst <= 1200 ms: %s)\n",
        kQuestions, sorted[sorted.size() / 2], sorted.back(), Verdict(sorted.back() <= 1200));
    std::printf("  each:");
    for (double v : latencies) std::printf(" %.0f", v);
    std::printf("\n");
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    try {
        return Run(argc > 1 ? std::max(1, _wtoi(argv[1])) : 60);
    } catch (...) {
        std::printf("the benchmark failed\n");
        return 1;
    }
}
