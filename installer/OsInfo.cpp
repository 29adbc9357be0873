#include "installer/OsInfo.h"

namespace {

using GetProductInfoFn = BOOL(WINAPI*)(DWORD, DWORD, DWORD, DWORD, PDWORD);
using RtlGetVersionFn = LONG(WINAPI*)(OSVERSIONINFOEXW*);

template <class Fn>
Fn Lookup(const wchar_t* module, const char* name) {
    HMODULE h = GetModuleHandleW(module);
    return h ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(h, name))) : nullptr;
}

}  // namespace

TOSInfo::TOSInfo() {
    version_.dwOSVersionInfoSize = sizeof version_;
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#endif
    GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&version_));
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
    if (auto getProductInfo = Lookup<GetProductInfoFn>(L"kernel32.dll", "GetProductInfo")) {
        DWORD type = 0;
        if (getProductInfo(version_.dwMajorVersion, version_.dwMinorVersion, version_.wServicePackMajor,
                           version_.wServicePackMinor, &type))
            product_ = type;
    }
    SYSTEM_INFO info = {};
    GetNativeSystemInfo(&info);
    architecture_ = info.wProcessorArchitecture;
}

DWORD TOSInfo::GetTrueWindowsVersion() const {
    // GetVersionExW answers with the manifest's version; ntdll does not.
    if (auto rtlGetVersion = Lookup<RtlGetVersionFn>(L"ntdll.dll", "RtlGetVersion")) {
        OSVERSIONINFOEXW v = {};
        v.dwOSVersionInfoSize = sizeof v;
        if (rtlGetVersion(&v) == 0) return v.dwMajorVersion * 100 + v.dwMinorVersion;
    }
    return version_.dwMajorVersion * 100 + version_.dwMinorVersion;
}

std::wstring TOSInfo::Description() const {
    std::wstring text = L"Windows " + std::to_wstring(version_.dwMajorVersion) + L"." +
                        std::to_wstring(version_.dwMinorVersion) + L"." + std::to_wstring(version_.dwBuildNumber);
    if (version_.szCSDVersion[0]) text += L" " + ServicePackString();
    if (IsServer()) text += L" Server";
    switch (architecture_) {
    case PROCESSOR_ARCHITECTURE_AMD64: text += L" (x64)"; break;
    case PROCESSOR_ARCHITECTURE_INTEL: text += L" (x86)"; break;
    case PROCESSOR_ARCHITECTURE_ARM64: text += L" (ARM64)"; break;
    default: break;
    }
    return text;
}

const TOSInfo& OSInfo() {
    static const TOSInfo snapshot;
    return snapshot;
}
