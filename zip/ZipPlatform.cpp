/*
 * Supplies the system implementations of the archiver's disk calls and keeps the set in use in one
 * function-local static, built from the defaults on the first call to ZcPlatform. Each wrapper
 * passes a null root to the system when the root string is empty, which these calls take as the
 * current directory's drive.
 */
#include "zip/ZipPlatform.h"

namespace zc {

namespace {

UINT DriveTypeOf(const std::wstring& root) { return GetDriveTypeW(root.empty() ? nullptr : root.c_str()); }

// GetDiskFreeSpaceExW is taken from kernel32 when it is there: the old call
// cannot report more than 2 GiB.
int64_t FreeSpaceOf(const std::wstring& path) {
    using FreeSpaceFn = BOOL(WINAPI*)(LPCWSTR, PULARGE_INTEGER, PULARGE_INTEGER, PULARGE_INTEGER);
    // Looked up once on first use and kept, a null result included, for every later call.
    static const auto fn = [] {
        HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
        return kernel ? reinterpret_cast<FreeSpaceFn>(
                            reinterpret_cast<void*>(GetProcAddress(kernel, "GetDiskFreeSpaceExW")))
                      : nullptr;
    }();
    if (!fn) return -1;
    const std::wstring root = DriveRoot(path);
    ULARGE_INTEGER available{};
    if (!fn(root.empty() ? nullptr : root.c_str(), &available, nullptr, nullptr)) return -1;
    // The unsigned count is capped at INT64_MAX so that it never turns negative as int64_t.
    return available.QuadPart > static_cast<ULONGLONG>(INT64_MAX) ? INT64_MAX
                                                                  : static_cast<int64_t>(available.QuadPart);
}

bool SetLabel(const std::wstring& root, const std::wstring& label) {
    return SetVolumeLabelW(root.empty() ? nullptr : root.c_str(), label.c_str()) != 0;
}

bool Flush(HANDLE file) { return FlushFileBuffers(file) != 0; }

}  // namespace

TZcPlatform DefaultZcPlatform() {
    TZcPlatform p;
    p.DriveType = DriveTypeOf;
    p.FreeSpace = FreeSpaceOf;
    p.SetVolumeLabel = SetLabel;
    p.FlushFile = Flush;
    return p;
}

TZcPlatform& ZcPlatform() {
    static TZcPlatform platform = DefaultZcPlatform();
    return platform;
}

std::wstring DriveRoot(const std::wstring& path) {
    // Only a drive-letter form yields a root, e.g. "C:" gives "C:\"; a UNC path or a bare name
    // gives empty.
    if (path.size() < 2 || path[1] != L':') return std::wstring();
    return path.substr(0, 2) + L"\\";
}

}  // namespace zc
