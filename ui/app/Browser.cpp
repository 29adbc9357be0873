/*
 * Finds the console user's token and SID, reads the browser that user registered for the http
 * class, and starts it on a checked web address. OpenUrl drives the path: CleanWebAddress filters
 * the address, and GetDefaultBrowser calls GetConsoleUserToken and reads the registry. The browser
 * is then started as that user when a token was had, else as this process. Failures fall back
 * quietly, to the machine's browser, to iexplore.exe, or to starting nothing.
 */
#include "ui/app/Browser.h"

#include <sddl.h>
#include <shellapi.h>
#include <userenv.h>

#include <cwctype>
#include <vector>

#include "common/RegistryStore.h"
#include "toolkit/core/SysUtils.h"
#include "ui/app/UiPlatform.h"

namespace {

// Both null and INVALID_HANDLE_VALUE count as no token.
bool IsRealToken(HANDLE token) { return token != nullptr && token != INVALID_HANDLE_VALUE; }

// The default value of a key, "" when the key or the value is missing.
std::wstring ReadDefaultValue(HKEY root, const std::wstring& path) {
    // The key closes when this returns. A failed open gives the empty string, and
    // GetDefaultBrowser reads that as no registered browser.
    UniqueHKey key;
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, key.put()) != ERROR_SUCCESS) {
        key.release();
        return {};
    }
    return StoreReadKeyString(key.get(), nullptr);
}

// Owns the environment block built from a user token and destroys it on scope exit. A failed build
// leaves get() null.
class TEnvironmentBlock {
public:
    explicit TEnvironmentBlock(HANDLE token) {
        if (!CreateEnvironmentBlock(&block_, token, FALSE)) block_ = nullptr;
    }
    ~TEnvironmentBlock() {
        if (block_) DestroyEnvironmentBlock(block_);
    }
    TEnvironmentBlock(const TEnvironmentBlock&) = delete;
    TEnvironmentBlock& operator=(const TEnvironmentBlock&) = delete;
    void* get() const { return block_; }

private:
    void* block_ = nullptr;
};

}  // namespace

// Each failing step returns what was gathered so far, so no session or no token gives an empty
// token and an empty SID.
TConsoleUser GetConsoleUserToken() {
    TConsoleUser user;
    try {
        TUiPlatform& platform = UiPlatform();
        DWORD session = 0;
        // The session is the one this process runs in, so the token belongs to the user of that
        // session.
        if (!platform.processIdToSessionId(GetCurrentProcessId(), &session)) return user;
        HANDLE token = nullptr;
        if (!platform.queryUserToken(session, &token) || !IsRealToken(token)) return user;
        // From here the result owns the token and closes it.
        user.token.reset(token);
        DWORD size = 0;
        // The first call only asks for the size and is expected to fail with
        // ERROR_INSUFFICIENT_BUFFER. Any other failure, or a size of zero, drops the token and
        // returns nothing.
        if ((!GetTokenInformation(token, TokenUser, nullptr, 0, &size) &&
             GetLastError() != ERROR_INSUFFICIENT_BUFFER) ||
            size == 0) {
            user.token.reset();
            return user;
        }
        std::vector<BYTE> buffer(size);
        // A failed read here keeps the token but leaves the SID empty. The machine's browser is
        // then read, and the user's token is still used to start it.
        if (!GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) return user;
        wchar_t* text = nullptr;
        // The SID text is allocated by the call, copied into the result and then freed with
        // LocalFree, as ConvertSidToStringSidW requires.
        if (ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text)) {
            user.sid = text;
            LocalFree(text);
        }
    } catch (...) {
        // Without a SID the machine's browser is used.
    }
    return user;
}

// Starts from iexplore.exe and overwrites it only when the registered command contains ".exe".
TDefaultBrowser GetDefaultBrowser() {
    TDefaultBrowser result;
    result.browser = L"iexplore.exe";
    try {
        TConsoleUser user = GetConsoleUserToken();
        // The token moves into the result even when no SID was read, so OpenUrl can still start
        // the browser as this user.
        result.token = std::move(user.token);
        // With a SID the user's own classes are read, as in
        // HKEY_USERS\<SID>_Classes\http\shell\open\command. With none, the same path under
        // HKEY_CLASSES_ROOT is read.
        std::wstring command = user.sid.empty()
                                   ? ReadDefaultValue(HKEY_CLASSES_ROOT, L"http\\shell\\open\\command")
                                   : ReadDefaultValue(HKEY_USERS, user.sid + L"_Classes\\http\\shell\\open\\command");
        // The search is case-blind through the lower-case copy, and its position is applied to the
        // original. Example: "C:\Apps\Web.EXE" -url "%1" finds ".exe" at 12. The substring of 16
        // characters is "C:\Apps\Web.EXE with its leading quote, so the arguments are dropped.
        size_t exe = LowerCase(command).find(L".exe");
        if (exe != std::wstring::npos) {
            std::wstring browser = command.substr(0, exe + 4);
            // Only a leading quote is removed. The closing quote was already cut off with the
            // arguments, and an unquoted path has no quote to drop.
            if (!browser.empty() && browser.front() == L'"') browser.erase(0, 1);
            result.browser = browser;
        }
    } catch (...) {
        // The default browser stays.
    }
    return result;
}

std::wstring CleanWebAddress(const std::wstring& address) {
    std::wstring trimmed = Trim(address);
    std::wstring lower = LowerCase(trimmed);
    size_t scheme = lower.rfind(L"https://", 0) == 0 ? 8 : lower.rfind(L"http://", 0) == 0 ? 7 : 0;
    if (scheme == 0 || trimmed.size() == scheme) return {};
    // Every character is checked, the scheme included. A quote would end the quoted argument that
    // OpenUrl builds, so quotes are refused along with blanks and control characters.
    for (wchar_t c : trimmed)
        if (c == L'"' || c <= L' ' || c == 0x7F || iswspace(c) || iswcntrl(c)) return {};
    return trimmed;
}

// A refused address returns before the registry or any token is touched.
void OpenUrl(const std::wstring& address) {
    try {
        std::wstring url = CleanWebAddress(address);
        if (url.empty()) return;
        TDefaultBrowser found = GetDefaultBrowser();
        TUiPlatform& platform = UiPlatform();
        // Only the bare name iexplore.exe, as set by the fallback, is handed to the shell. A
        // registered full path, even one ending in that name, takes the process route below.
        if (LowerCase(found.browser) == L"iexplore.exe") {
            platform.shellExecute(nullptr, L"open", found.browser.c_str(), url.c_str(), L"", SW_SHOWNORMAL);
            return;
        }
        std::wstring commandLine = L"\"" + found.browser + L"\" \"" + url + L"\"";
        STARTUPINFOW startup = {};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION info = {};
        BOOL started = FALSE;
        // commandLine.data() passes a writable buffer, because CreateProcessW may modify the
        // command-line text it is given.
        if (IsRealToken(found.token.get())) {
            // The user's own rights and environment, never the service's.
            TEnvironmentBlock environment(found.token.get());
            started = platform.createProcessAsUser(found.token.get(), nullptr, commandLine.data(), nullptr, nullptr,
                                                   FALSE, CREATE_UNICODE_ENVIRONMENT | NORMAL_PRIORITY_CLASS,
                                                   environment.get(), nullptr, &startup, &info);
        } else {
            started = platform.createProcess(nullptr, commandLine.data(), nullptr, nullptr, FALSE,
                                             NORMAL_PRIORITY_CLASS, nullptr, nullptr, &startup, &info);
        }
        // Both handles close at the end of this block. The browser keeps running and is not waited
        // for.
        if (started) {
            UniqueHandle process(info.hProcess);
            UniqueHandle thread(info.hThread);
        }
    } catch (...) {
        // Opening a page is never worth a failure.
    }
}
