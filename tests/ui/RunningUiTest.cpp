// Finding the running user interface of another process and asking it to
// show itself, against a stand-in window program.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "common/Constants.h"
#include "tests/ui/ProcessSupport.h"
#include "ui/app/RunningUi.h"
#include "ui/app/UiPlatform.h"

namespace {

std::wstring StandIn() { return BuiltProgram(UI_STAND_IN_EXE); }

// A fresh name for every stand-in: an event of an ended one may linger a moment.
std::wstring StopName() {
    // The counter is static, so each call in this process gets the next suffix; with the process
    // id in front (e.g. process 4200's second call yields ...-4200-2), no two children share a
    // stop name.
    static int count = 0;
    return L"vx-standin-stop-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++count);
}

long long MillisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

bool ShowRequestExists() {
    // Asking only for SYNCHRONIZE just tests whether the named show-request mutex can be opened,
    // which it can while some process still holds a handle to it.
    UniqueHandle m(OpenMutexW(SYNCHRONIZE, FALSE, kShowRequestMutexName));
    return static_cast<bool>(m);
}

TEST(RunningUi, AnotherProcessesWindowIsAskedToShowItself) {
    std::wstring stop = StopName();
    ChildProcess ui(StandIn(), stop, stop);
    HWND window = nullptr;
    // Polls up to 10000 ms for a TFrmMain window of the child; the assignment inside the lambda
    // keeps the handle that ended the wait, and it must start hidden so its later visibility
    // proves the request worked.
    ASSERT_TRUE(WaitUntil([&] { return (window = FindProcessWindow(ui.Pid(), L"TFrmMain")) != nullptr; }, 10000));
    ASSERT_FALSE(IsWindowVisible(window));

    auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(FindRunningUi());
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_LT(MillisecondsSince(start), 2500);
    EXPECT_FALSE(ShowRequestExists());  // released once the window showed
}

TEST(RunningUi, TheRequestIsHeldAtMostThreeSeconds) {
    std::wstring stop = StopName();
    // Only the first argument gets " noshow", so this child's window is expected to ignore the
    // show request.
    ChildProcess ui(StandIn(), stop + L" noshow", stop);
    HWND window = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (window = FindProcessWindow(ui.Pid(), L"TFrmMain")) != nullptr; }, 10000));

    auto start = std::chrono::steady_clock::now();
    bool heldMeanwhile = false;
    // Polls from a second thread while FindRunningUi blocks, so the mutex is seen while the call
    // still holds it.
    std::thread watch([&] { heldMeanwhile = WaitUntil(ShowRequestExists, 2000); });
    EXPECT_TRUE(FindRunningUi());
    watch.join();
    long long waited = MillisecondsSince(start);
    EXPECT_TRUE(heldMeanwhile);
    // The call waits at least 3000 ms for a window that never shows, yet still reports a running
    // interface.
    EXPECT_GE(waited, 3000);
    EXPECT_LT(waited, 4500);
    EXPECT_FALSE(IsWindowVisible(window));
    EXPECT_FALSE(ShowRequestExists());
}

TEST(RunningUi, TheCallersOwnWindowIsIgnored) {
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"TFrmMain";
    // A window of the same class in this very process; FindRunningUi must skip it, return false
    // quickly and leave it hidden.
    RegisterClassExW(&wc);
    HWND own = CreateWindowExW(0, L"TFrmMain", L"vantrelix firewall ui", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(own, nullptr);
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(FindRunningUi());
    EXPECT_LT(MillisecondsSince(start), 1000);
    EXPECT_FALSE(IsWindowVisible(own));
    DestroyWindow(own);
}

}  // namespace
