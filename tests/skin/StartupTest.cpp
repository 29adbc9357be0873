// The skin library's start-up in the program, out of process: the program
// (linked as Vantrelix.exe is) started with "/acver" in any letter case
// shows the library's version once, before anything else of the program;
// without it no box shows; either way the built-in shadow pictures decode.
// And a program's exit after the library's stop with a skinned form and
// its manager still alive, under the watch over freed memory to the
// program's very end. The test program itself runs under the watch too
// (its own main, below: it starts no library).
#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>

#include "common/Handles.h"
#include "common/Text.h"
#include "tests/skin/FreedMemory.h"
#include "tests/support/Scratch.h"

namespace {

std::wstring StartupChild() {
    std::wstring path = CodePageToWide(SKIN_STARTUP_CHILD_EXE, CP_UTF8);
    for (wchar_t& c : path)
        if (c == L'/') c = L'\\';
    return path.rfind(L"\\", 0) == 0 ? L"Z:" + path : path;
}

std::wstring ClassOf(HWND w) {
    wchar_t name[64] = {};
    GetClassNameW(w, name, 64);
    return name;
}

std::wstring TextOf(HWND w) {
    wchar_t text[256] = {};
    DWORD_PTR copied = 0;
    SendMessageTimeoutW(w, WM_GETTEXT, 256, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 5000, &copied);
    return text;
}

// The texts of a dialog's static controls that have any.
std::wstring StaticTextOf(HWND dialog) {
    std::wstring found;
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        if (ClassOf(c) == L"Static" && !TextOf(c).empty()) found += TextOf(c);
    return found;
}

struct ChildRun {
    bool ended = false;
    DWORD exitCode = 0;
    std::set<HWND> dialogs;
    std::wstring text;
    // Whether the program had reached its start-up waits when the box showed.
    bool reportBeforeBox = false;
    std::string report;
};

// Runs the program with the arguments, closing every dialog of it that
// shows (as tests/support/ShownWindow.h does) until it ends.
ChildRun RunChild(const std::wstring& arguments, const std::wstring& reportPath) {
    ChildRun run;
    DeleteFileW(reportPath.c_str());
    SetEnvironmentVariableW(L"VX_SKIN_STARTUP_REPORT", reportPath.c_str());
    std::wstring commandLine = L"\"" + StartupChild() + L"\"" + (arguments.empty() ? L"" : L" " + arguments);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    const BOOL started =
        CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info);
    SetEnvironmentVariableW(L"VX_SKIN_STARTUP_REPORT", nullptr);
    if (!started) return run;
    UniqueHandle process(info.hProcess);
    UniqueHandle thread(info.hThread);

    struct Search {
        DWORD pid;
        std::set<HWND>* seen;
        std::set<HWND> fresh;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (std::chrono::steady_clock::now() < deadline) {
        const bool exited = WaitForSingleObject(process.get(), 25) == WAIT_OBJECT_0;
        Search search{info.dwProcessId, &run.dialogs, {}};
        EnumWindows(
            [](HWND w, LPARAM lp) -> BOOL {
                auto* s = reinterpret_cast<Search*>(lp);
                DWORD pid = 0;
                GetWindowThreadProcessId(w, &pid);
                if (pid == s->pid && IsWindowVisible(w) && ClassOf(w) == L"#32770" && !s->seen->count(w))
                    s->fresh.insert(w);
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&search));
        for (HWND dialog : search.fresh) {
            run.dialogs.insert(dialog);
            run.text = StaticTextOf(dialog);
            run.reportBeforeBox = GetFileAttributesW(reportPath.c_str()) != INVALID_FILE_ATTRIBUTES;
            PostMessageW(dialog, WM_CLOSE, 0, 0);
        }
        if (exited) {
            run.ended = true;
            break;
        }
    }
    if (!run.ended) TerminateProcess(process.get(), 1);
    WaitForSingleObject(process.get(), 5000);
    GetExitCodeProcess(process.get(), &run.exitCode);
    std::ifstream in{std::filesystem::path(reportPath)};
    run.report.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return run;
}

// The sizes that skin/data/res/make_shadows.py draws.
const char kPictureReport[] = "acSHDA 48 48\nacSHDI 48 48\n";

TEST(SkinStartupTest, TheVersionSwitchInAnyCaseShowsTheVersionOnceBeforeTheProgram) {
    ScratchDir scratch;
    ChildRun run = RunChild(L"/ACVER /acver", scratch / L"report.txt");
    EXPECT_TRUE(run.ended);
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_EQ(run.dialogs.size(), 1u);
    EXPECT_EQ(run.text, L"Skin library v7.33");
    EXPECT_FALSE(run.reportBeforeBox) << "the box showed after the program's own start";
    EXPECT_EQ(run.report, kPictureReport);
}

TEST(SkinStartupTest, WithoutTheSwitchTheRunEndsWithoutABox) {
    ScratchDir scratch;
    ChildRun run = RunChild(L"", scratch / L"report.txt");
    EXPECT_TRUE(run.ended);
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_TRUE(run.dialogs.empty());
    EXPECT_EQ(run.report, kPictureReport);
}

// The form and the default manager go with the application at the exit,
// after the libraries stopped: the windows freed then reach no hook of the
// stopped library, nothing freed is written meanwhile (the manager's
// removal of its skin runs through units already stopped), and the program
// ends as it should.
TEST(SkinStartupTest, AProgramEndingWithASkinnedFormAndItsManagerAliveExitsCleanly) {
    ScratchDir scratch;
    // No backslash before the closing quote.
    ChildRun run = RunChild(L"--skinned-exit \"" + scratch.path() + L".\"", scratch / L"report.txt");
    EXPECT_TRUE(run.ended);
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_TRUE(run.dialogs.empty());
    EXPECT_EQ(run.report, "");
}

// The child's watch reaches past the application's going: a write into a
// freed block made as the application's objects go is found at the end,
// reported, and ends the process with the watch's exit code.
TEST(SkinStartupTest, TheChildsWatchFindsAWriteIntoFreedMemoryAsTheApplicationGoes) {
    ScratchDir scratch;
    ChildRun run = RunChild(L"--freed-write-at-exit", scratch / L"report.txt");
    EXPECT_TRUE(run.ended);
    EXPECT_EQ(run.exitCode, static_cast<DWORD>(freedmem::kWrittenAfterFreeExitCode));
    EXPECT_NE(run.report.find("of 64 bytes was written after it was freed: byte 0 holds 0x01"), std::string::npos)
        << run.report;
}

}  // namespace

// The watch over every test, and the check after them all.
int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    freedmem::WatchEveryTest({});
    return freedmem::CheckAfterTheTests(RUN_ALL_TESTS());
}
