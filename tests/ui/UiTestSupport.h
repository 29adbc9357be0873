// What the user interface's tests share: a platform replaced for one test
// and restored after it, a clock the test moves, reading whole files, and
// wide text as bytes.
#pragma once

#include <windows.h>

#include <string>

#include "common/Handles.h"
#include "ui/app/UiPlatform.h"

// Wide text as bytes, for messages and ASCII comparisons.
inline std::string Narrow(const std::wstring& w) { return std::string(w.begin(), w.end()); }

// Restores the real platform when the test ends.
class PlatformScope {
public:
    PlatformScope() { ResetUiPlatform(); }
    ~PlatformScope() { ResetUiPlatform(); }
    PlatformScope(const PlatformScope&) = delete;
    PlatformScope& operator=(const PlatformScope&) = delete;
    TUiPlatform& operator*() const { return UiPlatform(); }
    TUiPlatform* operator->() const { return &UiPlatform(); }
};

// A tick count that only moves when the code under test sleeps.
struct FakeClock {
    static inline DWORD ticks = 0;
    static inline DWORD sleeps = 0;
    static DWORD Tick() { return ticks; }
    static void Sleep(DWORD ms) {
        ticks += ms;
        ++sleeps;
    }
    static void Install(TUiPlatform& p, DWORD start = 0) {
        ticks = start;
        sleeps = 0;
        p.tickCount = &Tick;
        p.sleep = &Sleep;
    }
};

inline std::string ReadFileBytes(const std::wstring& path) {
    UniqueFile in(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
    std::string bytes;
    if (!in) return bytes;
    char block[65536];
    DWORD got = 0;
    while (ReadFile(in.get(), block, sizeof block, &got, nullptr) && got) bytes.append(block, got);
    return bytes;
}

inline void WriteFileBytes(const std::wstring& path, const std::string& bytes) {
    UniqueFile out(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    if (out) WriteFile(out.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

inline bool FileExistsAt(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}
