/*
 * RunMorvex maps the first argument to one action and turns its outcome into the exit code. The
 * actions install or remove the Winsock provider, register or remove the service, signal the UI to
 * quit, or open the registry keys. Paths given by the user lose their quote characters and are
 * made absolute before they reach the catalog or the service manager. -i resolves the provider
 * path before it removes the old provider and installs the new one. Exceptions are caught at the
 * top and mapped to exit codes.
 */
#include "installer/MorvexMain.h"

#include <algorithm>

#include "common/LogWriter.h"
#include "installer/CatalogInstaller.h"
#include "installer/KeySecurity.h"
#include "installer/OsInfo.h"
#include "installer/QuitSignal.h"
#include "service/ServiceControl.h"

namespace {

std::wstring WithoutQuotes(std::wstring text) {
    // Removes every quote character anywhere in the text, not only at the ends: a"b becomes ab.
    text.erase(std::remove(text.begin(), text.end(), L'"'), text.end());
    return text;
}

std::wstring FullPathOf(const std::wstring& path) {
    // The first call returns the buffer size including the terminator; the second returns the
    // length without it.
    DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (size == 0) return {};
    std::wstring full(size, L'\0');
    DWORD len = GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
    // A result that is zero or not smaller than the buffer means the call failed or the name grew
    // between the calls; both give an empty path.
    if (len == 0 || len >= size) return {};
    full.resize(len);
    return full;
}

int InstallAction(const std::wstring& given, const MorvexPlatform& p) {
    std::wstring path;
    if (!ResolveProviderPath(given, path)) {
        // Checked before anything is removed: a mistyped path leaves a
        // working installation alone.
        WriteErrorLog(L"err inst 99 - provider library not found: " + (path.empty() ? given : path));
        return 1;
    }
    // Its result is not checked: installing goes ahead whether or not a provider was there to
    // remove.
    RemoveProvider(p);
    return InstallProvider(path, p) ? 0 : 1;
}

}  // namespace

bool ResolveProviderPath(const std::wstring& given, std::wstring& fullPath) {
    fullPath = FullPathOf(WithoutQuotes(given));
    if (fullPath.empty()) return false;
    DWORD attributes = GetFileAttributesW(fullPath.c_str());
    // False for an empty path, a name that does not exist or a directory.
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::wstring ServiceCommandLine(const std::wstring& programPath) {
    std::wstring path = WithoutQuotes(programPath);
    std::wstring full = FullPathOf(path);
    // Uses the stripped path when it cannot be made absolute; C:\Program Files\f.exe gives
    // "C:\Program Files\f.exe" -srv with the quotes.
    return L"\"" + (full.empty() ? path : full) + L"\" -srv";
}

int RunMorvex(const std::vector<std::wstring>& args, const MorvexPlatform& p) {
    try {
        OSInfo();  // the snapshot is taken at start-up
        // No arguments, or an empty first one, is a successful run that does nothing.
        if (args.empty() || args[0].empty()) return 0;
        const std::wstring& command = args[0];
        const std::wstring second = args.size() > 1 ? args[1] : std::wstring();

        if (command == L"-i") {
            // A missing path counts as success, not failure.
            if (WithoutQuotes(second).empty()) return 0;
            return InstallAction(second, p);
        }
        if (command == L"-u") return RemoveProvider(p) ? 0 : 1;
        if (command == L"-isrv") {
            if (WithoutQuotes(second).empty()) return 0;
            return InstallService(ServiceCommandLine(second), p.serviceName) ? 0 : 1;
        }
        if (command == L"-usrv") {
            // The stop result is ignored, so removal is attempted even for a service that is not
            // running.
            StopService(p.serviceName);
            return UninstallService(p.serviceName) ? 0 : 1;
        }
        if (command == L"-killui") {
            SignalKillUI(p);
            return 0;
        }
        if (command == L"-ikeys") {
            SetRegistryKeysSecurity(p);
            return 0;
        }
        // "-ixml" is accepted and does nothing, like any unknown switch.
        return 0;
    } catch (...) {
        // Whatever broke, a switch whose failure counts must not report
        // success.
        const std::wstring command = args.empty() ? std::wstring() : args[0];
        return command == L"-i" || command == L"-u" || command == L"-isrv" || command == L"-usrv" ? 1 : 0;
    }
}
