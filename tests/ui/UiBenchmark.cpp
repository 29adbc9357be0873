// Figures for the running user interface, out of process with the stand-in
// shell on the product's own tree (saved first and put back at the end): the start until the main window exists
// (less the service start's fixed wait), the private bytes and the processor
// time (the program's and the wine server's) after a minute idle, and how
// long a question written by the provider takes to reach the screen. Prints them beside their targets, with the start
// split into the parts the program times for it (VX_STARTUP_TIMES): the fonts' installation, the artwork's decoding
// and, at the window's first show, the embedding of its pages. Not a test (run it by hand under Wine on a display).
// "ui_bench 5" idles 5 s instead of 60. At the end, and alone with "ui_bench shows", the start and first show on
// the usual tree, on 20 000 rules and beside a 50 MB journal.
#include <windows.h>

#include <psapi.h>
#include <shellapi.h>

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

// Processor time a process has used, in milliseconds: user and kernel.
double ProcessCpuMs(HANDLE process) {
    FILETIME created{}, ended{}, kernel{}, user{};
    if (!GetProcessTimes(process, &created, &ended, &kernel, &user)) return -1;
    const auto ms = [](const FILETIME& t) {
        return (static_cast<double>(t.dwHighDateTime) * 4294967296.0 + t.dwLowDateTime) / 10000.0;
    };
    return ms(kernel) + ms(user);
}

// A whole small file (Linux's /proc through Wine's Z: drive); empty when it
// cannot be read.
std::string ReadSmallFile(const std::wstring& path) {
    UniqueFile file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                0, nullptr));
    if (!file) return {};
    std::string text;
    char buffer[4096];
    DWORD read = 0;
    while (ReadFile(file.get(), buffer, sizeof buffer, &read, nullptr) && read > 0) text.append(buffer, read);
    return text;
}

// A Unix process of this prefix seen through Linux's /proc (Wine's Z:
// drive): the wine server, which every Wine program's system call goes
// through and whose time counts for the program, or a Wine program, whose
// own time Wine 8 does not give to another process. Found by the start of
// its name and by its WINEPREFIX (eight builders may run theirs on one
// machine); its processor time comes from /proc/<pid>/stat in clock ticks of
// 10 ms. Absent on Windows.
class UnixProcessClock {
public:
    explicit UnixProcessClock(const std::string& name) {
        wchar_t prefix[MAX_PATH] = {};
        GetEnvironmentVariableW(L"WINEPREFIX", prefix, MAX_PATH);
        const std::string wanted = "WINEPREFIX=" + WideToCodePage(prefix, CP_UTF8);
        WIN32_FIND_DATAW found{};
        UniqueFind search(FindFirstFileW(L"Z:\\proc\\*", &found));
        if (!search) return;
        do {
            const std::wstring pid = found.cFileName;
            if (pid.find_first_not_of(L"0123456789") != std::wstring::npos) continue;
            const std::wstring dir = L"Z:\\proc\\" + pid + L"\\";
            if (ReadSmallFile(dir + L"comm").rfind(name, 0) != 0) continue;
            // Without a prefix of our own the first one is taken.
            bool same = !prefix[0];
            const std::string environment = ReadSmallFile(dir + L"environ");
            for (size_t at = 0; !same && at < environment.size();) {
                const size_t end = std::min(environment.find('\0', at), environment.size());
                same = environment.compare(at, end - at, wanted) == 0;
                at = end + 1;
            }
            if (same) {
                stat_ = dir + L"stat";
                break;
            }
        } while (FindNextFileW(search.get(), &found));
    }

    bool Found() const { return !stat_.empty(); }

    // User and kernel time so far; -1 when it cannot be read.
    double CpuMs() const {
        if (stat_.empty()) return -1;
        const std::string stat = ReadSmallFile(stat_);
        const size_t close = stat.rfind(')');
        if (close == std::string::npos) return -1;
        // After the name: state (field 3) ... utime (14), stime (15).
        std::vector<std::string> fields;
        size_t at = close + 2;
        while (at < stat.size() && fields.size() < 13) {
            const size_t end = stat.find(' ', at);
            fields.push_back(stat.substr(at, end - at));
            if (end == std::string::npos) break;
            at = end + 1;
        }
        if (fields.size() < 13) return -1;
        return (std::strtod(fields[11].c_str(), nullptr) + std::strtod(fields[12].c_str(), nullptr)) * 10.0;
    }

private:
    std::wstring stat_;
};

// Processor time over a span of wall time, in percent of one core.
struct CpuSpan {
    double startMs = -1, endMs = -1;
    Clock::time_point from, to;
    double Percent() const {
        const double wall = std::chrono::duration<double, std::milli>(to - from).count();
        return startMs < 0 || endMs < 0 || wall <= 0 ? -1 : 100.0 * (endMs - startMs) / wall;
    }
};

// What one frame of the tray icon's animation costs on this system: the
// frame is a Shell_NotifyIcon(NIM_MODIFY) with the next picture and the given
// flags (the program's tray icon gives the message and the tip with every
// frame), here from a hidden window of this process beside the same shell
// and desktop: the processor time of this process and of the wine server per
// frame (-1 where unknown).
struct FrameCost {
    bool added = false;
    double ownMs = -1, serverMs = -1, wallMs = -1;
};
// Owners of the window and pictures the frame cost is measured with.
struct WindowTraits {
    using Type = HWND;
    static HWND Invalid() { return nullptr; }
    static void Close(HWND h) { DestroyWindow(h); }
};
struct IconTraits {
    using Type = HICON;
    static HICON Invalid() { return nullptr; }
    static void Close(HICON h) { DestroyIcon(h); }
};
struct BitmapTraits {
    using Type = HBITMAP;
    static HBITMAP Invalid() { return nullptr; }
    static void Close(HBITMAP h) { DeleteObject(h); }
};

FrameCost TrayFrameCost(const UnixProcessClock& server, UINT flags) {
    constexpr int kFrames = 200;
    FrameCost cost;
    const UniqueHandleT<WindowTraits> window(
        CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr));
    if (!window) return cost;
    std::vector<UniqueHandleT<IconTraits>> icons;
    for (const DWORD colour : {0xC80000u, 0x00C800u, 0x0000C8u, 0xC8C800u}) {
        const std::vector<DWORD> pixels(16 * 16, colour);
        const UniqueHandleT<BitmapTraits> picture(CreateBitmap(16, 16, 1, 32, pixels.data()));
        const UniqueHandleT<BitmapTraits> mask(CreateBitmap(16, 16, 1, 1, nullptr));
        ICONINFO info{TRUE, 0, 0, mask.get(), picture.get()};
        icons.emplace_back(CreateIconIndirect(&info));
    }
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = window.get();
    data.uID = 1;
    data.uFlags = NIF_MESSAGE | NIF_TIP | NIF_ICON;
    data.uCallbackMessage = WM_APP + 1;
    wcscpy(data.szTip, L"tray frame cost");
    data.hIcon = icons[0].get();
    cost.added = Shell_NotifyIconW(NIM_ADD, &data) != FALSE;
    data.uFlags = flags;
    const double ownStart = ProcessCpuMs(GetCurrentProcess()), serverStart = server.CpuMs();
    const Clock::time_point start = Clock::now();
    for (int i = 1; i <= kFrames; ++i) {
        data.hIcon = icons[static_cast<size_t>(i) % icons.size()].get();
        Shell_NotifyIconW(NIM_MODIFY, &data);
    }
    cost.wallMs = MsSince(start) / kFrames;
    cost.ownMs = (ProcessCpuMs(GetCurrentProcess()) - ownStart) / kFrames;
    if (server.Found()) cost.serverMs = (server.CpuMs() - serverStart) / kFrames;
    Shell_NotifyIconW(NIM_DELETE, &data);
    return cost;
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
double ShowMainWindow(DWORD pid, DWORD limitMs = 10000) {
    HWND main = FindProcessWindow(pid, L"TfrmMain");
    if (!main) return -1;
    const Clock::time_point asked = Clock::now();
    PostMessageW(main, RegisterWindowMessageW(kWindowMessageName), 0, 0);
    if (!WaitFor([&] { return IsWindowVisible(main) != FALSE; }, limitMs)) return -1;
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

// A start of the program and, as soon as its main window exists, the first
// show: the milliseconds of both (the start less the service start's wait),
// or -1.
struct StartAndShow {
    double startMs = -1, showMs = -1;
};
StartAndShow StartThenShow() {
    StartAndShow figures;
    ChildProcess ui;
    const Clock::time_point started = Clock::now();
    if (!ui.Start(BuiltProgram(VANTRELIX_EXE), L"-srvstart 1")) return figures;
    if (WaitFor([&] { return FindProcessWindow(ui.Pid(), L"TfrmMain") != nullptr; }, 60000)) {
        figures.startMs = MsSince(started) - kServiceStartWaitMs;
        figures.showMs = ShowMainWindow(ui.Pid(), 60000);
    }
    EndUserInterface(ui);
    return figures;
}

// Rules as the program writes them: half of them allowed, every fifth an
// address.
void WriteRules(int count) {
    for (int i = 0; i < count; ++i) {
        const bool address = i % 5 == 0;
        const std::wstring path =
            L"C:\\Program Files\\Vendor " + std::to_wstring(i % 300) + L"\\tool" + std::to_wstring(i) + L".exe";
        const std::wstring ip = L"10." + std::to_wstring(i / 65536) + L"." + std::to_wstring(i / 256 % 256) + L"." +
                                std::to_wstring(i % 256);
        const std::wstring key = StorePath(kKeyRules, GetPathHash(address ? ip + L":0" : path));
        StoreWriteDword(key, L"ptype", address ? 1 : 0);
        StoreWriteString(key, L"ip", address ? ip : L"");
        StoreWriteDword(key, L"port", 0);
        StoreWriteString(key, L"path", address ? L"" : path);
        StoreWriteString(key, L"text", L"");
        StoreWriteString(key, L"datetime", std::to_wstring(1700000000 + i * 60));
        StoreWriteString(key, L"enable", i % 2 ? L"2" : L"1");
    }
}

// A journal of about the given megabytes in the data folder, in the
// program's line format.
void WriteJournal(int megabytes) {
    const std::wstring folder = GetDataFolder(true);
    std::string bytes;
    const char* kinds[] = {"block", "quest", "allow"};
    for (int i = 0; bytes.size() < static_cast<size_t>(megabytes) << 20; ++i) {
        char line[400];
        std::snprintf(line, sizeof line,
                      "eventtype=\"%s\" eventdata=\"0_0_0_6_1_10.%d.%d.%d_%d_123456_%d\" "
                      "path=\"C:\\Program Files\\Vendor %d\\app%d.exe\" debug=\"\"\r\n",
                      kinds[i % 3], i % 200, i % 7, i % 250, 1000 + i % 60000, 1700000000 + i, i % 50, i % 50);
        bytes += line;
    }
    HANDLE file = CreateFileW((folder + L"events.log").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
}

// The first show on the usual tree, on one of 20 000 rules and beside a
// 50 MB journal: each a start of its own, shown as soon as the main window
// exists. The tree and data folder are the saved ones' to put back.
void LargeDataShows() {
    std::printf("start and first show (shown as soon as the main window exists), by what the program finds:\n");
    struct Case {
        const char* what;
        void (*prepare)();
    } cases[] = {
        {"the usual tree", [] {}},
        {"20 000 rules", [] { WriteRules(20000); }},
        {"a 50 MB journal", [] { WriteJournal(50); }},
    };
    for (const Case& c : cases) {
        ResetProductTree();
        DeleteFileW((GetDataFolder(false) + L"events.log").c_str());
        c.prepare();
        const StartAndShow f = StartThenShow();
        std::printf("  %-18s start %6.0f ms, first show %6.0f ms\n", c.what, f.startMs, f.showMs);
    }
    DeleteFileW((GetDataFolder(false) + L"events.log").c_str());
}

int Run(int idleSeconds, bool showsOnly) {
    const SavedProductData saved;
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    const std::wstring timesFile = std::wstring(temp) + L"vx_startup_times.txt";
    DeleteFileW(timesFile.c_str());
    SetEnvironmentVariableW(L"VX_STARTUP_TIMES", timesFile.c_str());
    FakeShellSession shell(BuiltProgram(UI_FAKE_SHELL_EXE));
    if (showsOnly) {
        LargeDataShows();
        return 0;
    }
    ResetProductTree();
    // The wine server's own idle beside the stand-in shell and Wine's
    // desktop, before the program runs: what the program cannot take off.
    const UnixProcessClock server("wineserver");
    CpuSpan serverAlone{server.CpuMs(), -1, Clock::now(), {}};
    Sleep(static_cast<DWORD>(std::min(idleSeconds, 10)) * 1000);
    serverAlone.endMs = server.CpuMs();
    serverAlone.to = Clock::now();
    const FrameCost frame = TrayFrameCost(server, NIF_MESSAGE | NIF_TIP | NIF_ICON);
    const FrameCost iconOnly = TrayFrameCost(server, NIF_ICON);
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

    // The processor time is taken after the start has settled.
    const int settle = idleSeconds >= 20 ? 10 : 0;
    Sleep(static_cast<DWORD>(settle) * 1000);
    const UnixProcessClock uiClock("Vantrelix.exe");
    const auto uiCpuMs = [&] { return uiClock.Found() ? uiClock.CpuMs() : ProcessCpuMs(ui.Handle()); };
    CpuSpan programIdle{uiCpuMs(), -1, Clock::now(), {}};
    CpuSpan serverIdle{server.CpuMs(), -1, programIdle.from, {}};
    Sleep(static_cast<DWORD>(idleSeconds - settle) * 1000);
    programIdle.endMs = uiCpuMs();
    serverIdle.endMs = server.CpuMs();
    programIdle.to = serverIdle.to = Clock::now();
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
    const double libraries = start.Ms("libraries"), waits = start.Ms("shell waits"), main = start.Ms("main window"),
                 windows = start.Ms("windows");
    std::printf("  of which the libraries' start-up lists (imaging, skin): %7.0f ms\n", libraries);
    std::printf("  of which the waits for the shell's windows:           %7.0f ms\n", waits);
    std::printf("  of which making the main window:                      %7.0f ms\n", main);
    // The main window exists before its making ends (its creation handler
    // runs on): then the parts add up to more than the start.
    const double rest = startMs - libraries - waits - main;
    if (rest >= 0)
        std::printf("  the rest (process start, the instance mutex):         %7.0f ms\n", rest);
    else
        std::printf("  (the main window's making goes on %.0f ms after its window exists)\n", -rest);
    std::printf("then the pages and dialogs until the program runs:       %7.0f ms\n", windows - main);
    std::printf("font installation, in the above:                         %7.0f ms\n", fonts);
    std::printf("artwork decoding (%3d pictures), in the above:           %7.0f ms\n", start.Runs("artwork"), artwork);
    const double firstShow = shown.Ms("first show");
    std::printf("first show of the main window until visible:           %7.0f ms  (target <= 400 ms: %s)\n", showMs,
                Verdict(showMs >= 0 && showMs <= 400));
    std::printf("  of which the pages' embedding:                       %7.0f ms\n", firstShow);
    std::printf("  of which artwork decoded at the show (%3d pictures): %7.0f ms\n",
                shown.Runs("artwork") - start.Runs("artwork"), shown.Ms("artwork") - artwork);
    std::printf("private bytes after %d s idle:                        %7.1f MB  (target <= 32 MB: %s)\n", idleSeconds,
                idleMb, Verdict(idleMb >= 0 && idleMb <= 32));
    const double program = programIdle.Percent(), serverWith = serverIdle.Percent(), serverOwn = serverAlone.Percent();
    std::printf("processor time idle (seconds %d to %d after the start), in %% of one core:\n", settle, idleSeconds);
    std::printf("  the program:                                         %7.2f %%\n", program);
    if (server.Found()) {
        const double added = std::max(0.0, serverWith - serverOwn);
        std::printf(
            "  the wine server:                                     %7.2f %%  (%.2f %% before the program ran)\n",
            serverWith, serverOwn);
        std::printf("  the program and the server's time it added:         %7.2f %%  (target <= 1 %%: %s)\n",
                    program + added, Verdict(program >= 0 && program + added <= 1));
        std::printf("  the program and the whole server:                    %7.2f %%\n", program + serverWith);
    } else {
        std::printf("  the wine server: not found (/proc through Z:)\n");
    }
    constexpr double kTrayFrameMs = 135;
    std::printf("  of which one frame of the tray icon's animation (NIM_MODIFY with the next picture%s,\n",
                frame.added ? "" : "; the icon was not added");
    std::printf("    measured in this process): %.2f ms of the caller's time and %.2f ms of the server's,\n",
                frame.ownMs, frame.serverMs);
    std::printf("    at one frame every %.0f ms:                          %5.2f %% + %.2f %%\n", kTrayFrameMs,
                100 * frame.ownMs / kTrayFrameMs, 100 * frame.serverMs / kTrayFrameMs);
    std::printf("    the same frame with the picture alone (NIF_ICON):     %5.2f %% + %.2f %% (%.2f + %.2f ms)\n",
                100 * iconOnly.ownMs / kTrayFrameMs, 100 * iconOnly.serverMs / kTrayFrameMs, iconOnly.ownMs,
                iconOnly.serverMs);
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
    LargeDataShows();
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    try {
        const std::wstring first = argc > 1 ? argv[1] : L"";
        if (first == L"shows") return Run(0, true);
        return Run(argc > 1 ? std::max(1, _wtoi(argv[1])) : 60, false);
    } catch (...) {
        std::printf("the benchmark failed\n");
        return 1;
    }
}
