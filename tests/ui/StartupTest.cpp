// Start-up logic without windows: the instance mutex and its name, the
// bitness check and the two start-up waits on a clock the test moves.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "common/Constants.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/app/InstanceMutex.h"
#include "ui/app/StartupWaits.h"

namespace {

// An empty argument leaves the base name; an argument of digits only adds "_" and its number as
// read, so "01" gives "_1"; one with any other character, such as "x" or "3a", gives "_0".
TEST(InstanceMutexName, SessionSuffix) {
    const std::wstring base = kInstanceMutexName;
    struct {
        const wchar_t* argument;
        const wchar_t* suffix;
    } cases[] = {{L"", L""}, {L"1", L"_1"}, {L"01", L"_1"}, {L"x", L"_0"}, {L"12", L"_12"}, {L"3a", L"_0"}};
    for (auto& c : cases) EXPECT_EQ(InstanceMutexNameFor(c.argument), base + c.suffix) << c.suffix;
}

// Only the 64-bit build checks anything; in a 32-bit build the test has no assertion and passes.
TEST(Bitness, NotWow64InThe64BitBuild) {
#ifdef _WIN64
    EXPECT_FALSE(IsRunningOnWow64());
#endif
}

// Each of the twenty rounds uses its own name, built from the process id and the round, so a mutex
// taken in one round cannot decide the next.
TEST(InstanceMutex, OfTwoSimultaneousStartsExactlyOneRuns) {
    for (int round = 0; round < 20; ++round) {
        std::wstring name =
            L"vantrelix-test-instance-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(round);
        std::atomic<int> ready{0};
        bool running[2] = {};
        // Each thread counts itself in and spins until both have, so the two acquire calls start
        // as nearly together as the threads allow.
        auto start = [&](int i) {
            ++ready;
            while (ready < 2) {}
            running[i] = AcquireInstanceMutex(name);
        };
        std::thread a(start, 0), b(start, 1);
        a.join();
        b.join();
        EXPECT_NE(running[0], running[1]) << round;
        EXPECT_TRUE(AcquireInstanceMutex(name));  // held for the life of the process
    }
}

// ---- the waits ----

struct WindowsSeen {
    static inline bool progman = false;
    static inline bool tray = false;
    static inline bool notify = false;
    static inline DWORD trayFromTick = 0;  // the tray appears at this tick
    static HWND Find(const wchar_t* cls, const wchar_t*) {
        std::wstring c = cls;
        if (c == L"Progman" && progman) return reinterpret_cast<HWND>(1);
        // The taskbar is found only once the fake clock reaches trayFromTick, and the notification
        // area only under the taskbar's token 2.
        if (c == L"Shell_TrayWnd" && tray && FakeClock::ticks >= trayFromTick) return reinterpret_cast<HWND>(2);
        return nullptr;
    }
    static HWND FindEx(HWND parent, HWND, const wchar_t* cls, const wchar_t*) {
        return parent == reinterpret_cast<HWND>(2) && std::wstring(cls) == L"TrayNotifyWnd" && notify
                   ? reinterpret_cast<HWND>(3)
                   : nullptr;
    }
    static void Install(TUiPlatform& p, bool progmanExists, bool trayExists, bool notifyExists, DWORD from = 0) {
        progman = progmanExists;
        tray = trayExists;
        notify = notifyExists;
        trayFromTick = from;
        p.findWindow = &Find;
        p.findWindowEx = &FindEx;
    }
};

TEST(StartupWaits, NoDesktopWindowEndsTheWaitAtItsLimit) {
    PlatformScope platform;
    // Starting just below the 32-bit wrap, the limit is crossed after the tick count wraps; the
    // unsigned subtraction below still gives the time spent, more than the limit but at most one
    // poll more.
    FakeClock::Install(*platform, 0xFFFF0000u);  // across the tick count's wrap
    WindowsSeen::Install(*platform, false, false, false);
    EXPECT_FALSE(WaitForDesktop());
    EXPECT_GT(FakeClock::ticks - 0xFFFF0000u, kDesktopWaitMs);
    EXPECT_LE(FakeClock::ticks - 0xFFFF0000u, kDesktopWaitMs + kStartupPollMs);
    EXPECT_EQ(kDesktopWaitMs, 180000u);
}

TEST(StartupWaits, TrayWaitEndsAt180Seconds) {
    PlatformScope platform;
    FakeClock::Install(*platform, 5000);
    WindowsSeen::Install(*platform, true, true, false);  // a taskbar without notification area
    EXPECT_FALSE(WaitForNotificationArea());
    EXPECT_GT(FakeClock::ticks - 5000, 180000u);
    EXPECT_LE(FakeClock::ticks - 5000, 181000u);
    // 181 sleeps carry the clock past 180000 ms from its start but no further than 181000.
    EXPECT_EQ(FakeClock::sleeps, 181u);
}

TEST(StartupWaits, PresentWindowsEndTheWaitsAtOnce) {
    PlatformScope platform;
    FakeClock::Install(*platform);
    WindowsSeen::Install(*platform, true, true, true);
    EXPECT_TRUE(WaitForDesktop());
    EXPECT_TRUE(WaitForNotificationArea());
    // Both waits find their windows on the first look, without sleeping.
    EXPECT_EQ(FakeClock::sleeps, 0u);
}

TEST(StartupWaits, ANotificationAreaThatAppearsLaterIsSeenOnTheNextPoll) {
    PlatformScope platform;
    FakeClock::Install(*platform);
    // The taskbar appears at tick 4500, between polls; the wait sees it on the poll at 5000.
    WindowsSeen::Install(*platform, true, true, true, 4500);
    EXPECT_TRUE(WaitForNotificationArea());
    EXPECT_EQ(FakeClock::ticks, 5000u);
}

}  // namespace
