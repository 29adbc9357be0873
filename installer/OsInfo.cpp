/*
 * TOSInfo's constructor records three things: the version record from GetVersionExW, the product
 * type from GetProductInfo when kernel32 exports it, and the native processor architecture. Most
 * accessors read those fields. ProductName reads the registry on each call, and
 * GetTrueWindowsVersion asks ntdll's RtlGetVersion on each call. OSInfo holds one function-local
 * static, so the snapshot is taken at the first call, and C++11 makes that initialization
 * thread-safe.
 */
#include "installer/OsInfo.h"

namespace {

using GetProductInfoFn = BOOL(WINAPI*)(DWORD, DWORD, DWORD, DWORD, PDWORD);
using RtlGetVersionFn = LONG(WINAPI*)(OSVERSIONINFOEXW*);

template <class Fn>
Fn Lookup(const wchar_t* module, const char* name) {
    // Only looks at modules already loaded and never loads one; kernel32 and ntdll are present in
    // every Win32 process.
    HMODULE h = GetModuleHandleW(module);
    return h ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(h, name))) : nullptr;
}

}  // namespace

TOSInfo::TOSInfo() {
    // The size of the extended record, so the call also fills the service pack and product-type
    // fields.
    version_.dwOSVersionInfoSize = sizeof version_;
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#endif
    // The API is declared with the base record, so the extended one is passed through a cast; the
    // deprecation warning is silenced around the call.
    GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&version_));
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
    if (auto getProductInfo = Lookup<GetProductInfoFn>(L"kernel32.dll", "GetProductInfo")) {
        DWORD type = 0;
        // product_ keeps 0 when the call fails or the export is missing.
        if (getProductInfo(version_.dwMajorVersion, version_.dwMinorVersion, version_.wServicePackMajor,
                           version_.wServicePackMinor, &type))
            product_ = type;
    }
    SYSTEM_INFO info = {};
    GetNativeSystemInfo(&info);
    // GetNativeSystemInfo reports the machine's architecture even for a 32-bit process under
    // WOW64.
    architecture_ = info.wProcessorArchitecture;
}

DWORD TOSInfo::GetTrueWindowsVersion() const {
    // GetVersionExW answers with the manifest's version; ntdll does not.
    if (auto rtlGetVersion = Lookup<RtlGetVersionFn>(L"ntdll.dll", "RtlGetVersion")) {
        OSVERSIONINFOEXW v = {};
        v.dwOSVersionInfoSize = sizeof v;
        // Zero is STATUS_SUCCESS; version 10.0 gives 1000 and 6.1 gives 601.
        if (rtlGetVersion(&v) == 0) return v.dwMajorVersion * 100 + v.dwMinorVersion;
    }
    return version_.dwMajorVersion * 100 + version_.dwMinorVersion;
}

std::wstring TOSInfo::ProductName() const {
    wchar_t name[256] = {};
    // One character less than the buffer, so the zeroed last character always ends the text.
    DWORD bytes = sizeof name - sizeof(wchar_t);
    if (RegGetValueW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", L"ProductName",
                     RRF_RT_REG_SZ, nullptr, name, &bytes) == ERROR_SUCCESS &&
        name[0])
        return name;
    // Also used when the value exists but is empty.
    return L"Windows " + std::to_wstring(version_.dwMajorVersion) + L"." + std::to_wstring(version_.dwMinorVersion);
}

std::wstring TOSInfo::EditionString() const {
    switch (product_) {
    case PRODUCT_ULTIMATE: return L"Ultimate";
    case PRODUCT_HOME_BASIC: return L"Home Basic";
    case PRODUCT_HOME_PREMIUM: return L"Home Premium";
    case PRODUCT_ENTERPRISE: return L"Enterprise";
    case PRODUCT_BUSINESS: return L"Business";
    case PRODUCT_STARTER: return L"Starter";
    case PRODUCT_PROFESSIONAL: return L"Professional";
    case PRODUCT_CORE: return L"Home";
    case PRODUCT_EDUCATION: return L"Education";
    case PRODUCT_STANDARD_SERVER: return L"Standard Server";
    case PRODUCT_DATACENTER_SERVER: return L"Datacenter Server";
    case PRODUCT_ENTERPRISE_SERVER: return L"Enterprise Server";
    case PRODUCT_WEB_SERVER: return L"Web Server";
    case PRODUCT_ULTIMATE_N: return L"Ultimate N";
    case PRODUCT_HOME_BASIC_N: return L"Home Basic N";
    case PRODUCT_HOME_PREMIUM_N: return L"Home Premium N";
    case PRODUCT_ENTERPRISE_N: return L"Enterprise N";
    case PRODUCT_BUSINESS_N: return L"Business N";
    case PRODUCT_STARTER_N: return L"Starter N";
    case PRODUCT_PROFESSIONAL_N: return L"Professional N";
    case PRODUCT_CORE_N: return L"Home N";
    case PRODUCT_EDUCATION_N: return L"Education N";
    // Covers product 0 and any type not listed.
    default: return L"";
    }
}

std::wstring TOSInfo::Description() const {
    std::wstring text = L"Windows " + std::to_wstring(version_.dwMajorVersion) + L"." +
                        std::to_wstring(version_.dwMinorVersion) + L"." + std::to_wstring(version_.dwBuildNumber);
    // A service pack is added only when the system reports one.
    if (version_.szCSDVersion[0]) text += L" " + ServicePackString();
    if (IsServer()) text += L" Server";
    switch (architecture_) {
    case PROCESSOR_ARCHITECTURE_AMD64: text += L" (x64)"; break;
    case PROCESSOR_ARCHITECTURE_INTEL: text += L" (x86)"; break;
    case PROCESSOR_ARCHITECTURE_ARM64: text += L" (ARM64)"; break;
    // Other architectures add nothing; a typical result is "Windows 10.0.19045 (x64)".
    default: break;
    }
    return text;
}

const TOSInfo& OSInfo() {
    static const TOSInfo snapshot;
    return snapshot;
}
