/*
 * Times start-up parts with the performance counter and appends one line per part to the file
 * named by an environment variable; when it is unset, constructors keep a null name and
 * destructors do nothing.
 */
#include "ui/app/StartupTimes.h"

#include <cstdio>
#include <string>

#include "common/Handles.h"

namespace {

// The file named by VX_STARTUP_TIMES, read once; empty when unset.
const std::wstring& TimesFile() {
    static const std::wstring file = [] {
        wchar_t path[MAX_PATH] = {};
        const DWORD length = GetEnvironmentVariableW(L"VX_STARTUP_TIMES", path, MAX_PATH);
        // A result of MAX_PATH or more means the value did not fit, and it is treated as unset.
        return length > 0 && length < MAX_PATH ? std::wstring(path, length) : std::wstring();
    }();
    return file;
}

void Append(const wchar_t* name, double ms) {
    // Opened for each line with append access and sharing, so several parts or processes can add
    // lines.
    UniqueFile file(CreateFileW(TimesFile().c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return;
    char line[96];
    const int length = std::snprintf(line, sizeof line, "%ls %.3f\r\n", name, ms);
    DWORD written = 0;
    if (length > 0) WriteFile(file.get(), line, static_cast<DWORD>(length), &written, nullptr);
}

}  // namespace

TStartupPart::TStartupPart(const wchar_t* name) : name_(TimesFile().empty() ? nullptr : name) {
    if (name_) QueryPerformanceCounter(&start_);
}

TStartupPart::~TStartupPart() {
    if (!name_) return;
    LARGE_INTEGER end{}, frequency{};
    QueryPerformanceCounter(&end);
    // A difference of 2,500,000 counts at 10,000,000 per second gives 250.000 ms.
    QueryPerformanceFrequency(&frequency);
    // A failed write only loses a figure of the benchmark.
    Append(name_,
           1000.0 * static_cast<double>(end.QuadPart - start_.QuadPart) / static_cast<double>(frequency.QuadPart));
}
