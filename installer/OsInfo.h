// Snapshot of the operating system taken once at start-up: the version
// record, the product type and the native processor architecture. Nothing
// the tool does depends on it; it is kept for diagnostics.
#pragma once

#include <windows.h>

#include <string>

class TOSInfo {
public:
    // Takes the snapshot.
    TOSInfo();

    DWORD MajorVersion() const { return version_.dwMajorVersion; }
    DWORD MinorVersion() const { return version_.dwMinorVersion; }
    DWORD BuildNumber() const { return version_.dwBuildNumber; }
    DWORD Platform() const { return version_.dwPlatformId; }
    // PRODUCT_* from GetProductInfo, 0 when the system lacks it.
    DWORD Product() const { return product_; }
    bool IsServer() const { return version_.wProductType != VER_NT_WORKSTATION; }
    // PROCESSOR_ARCHITECTURE_* of the machine, not of this process.
    WORD NativeArchitecture() const { return architecture_; }
    std::wstring ServicePackString() const { return version_.szCSDVersion; }
    // The system's own name for itself ("ProductName" in the registry);
    // "Windows" and the version when it is missing.
    std::wstring ProductName() const;
    // The edition named by the product type ("Professional", ...); empty
    // when the type is unknown or the system has no GetProductInfo.
    std::wstring EditionString() const;
    // "Windows 10.0.19045 Service Pack 1 (x64)" style.
    std::wstring Description() const;
    // The version the system really is, whatever the version record was
    // told by compatibility shims: major * 100 + minor.
    DWORD GetTrueWindowsVersion() const;

private:
    OSVERSIONINFOEXW version_ = {};
    DWORD product_ = 0;
    WORD architecture_ = PROCESSOR_ARCHITECTURE_UNKNOWN;
};

// The process-wide snapshot, taken at the first call.
const TOSInfo& OSInfo();
