// Programs a test starts and always stops again, and the fake shell and
// browser every test that reaches the shell needs.
#pragma once

#include <windows.h>

#include <sddl.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

#include "common/Handles.h"
#include "common/Text.h"
#include "toolkit/windows/WinControl.h"

// The build passes the Unix path of a program it made; Wine maps / to Z:.
inline std::wstring BuiltProgram(const char* unixPath) {
    std::wstring path = CodePageToWide(unixPath, CP_UTF8);
    std::replace(path.begin(), path.end(), L'/', L'\\');
    return path.rfind(L"\\", 0) == 0 ? L"Z:" + path : path;
}

// A started program; a program still running when the object goes is
// ended (first through its stop event when it has one).
class ChildProcess {
public:
    ChildProcess() = default;
    ChildProcess(const std::wstring& exe, const std::wstring& arguments, const std::wstring& stopEvent = L"") {
        Start(exe, arguments, stopEvent);
    }
    ~ChildProcess() { Stop(); }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Start(const std::wstring& exe, const std::wstring& arguments, const std::wstring& stopEvent = L"") {
        if (!stopEvent.empty()) stop_.reset(CreateEventW(nullptr, TRUE, FALSE, stopEvent.c_str()));
        std::wstring commandLine = L"\"" + exe + L"\"" + (arguments.empty() ? L"" : L" " + arguments);
        STARTUPINFOW startup = {};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION info = {};
        if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
            return false;
        process_.reset(info.hProcess);
        CloseHandle(info.hThread);
        pid_ = info.dwProcessId;
        started_ = std::chrono::steady_clock::now();
        return true;
    }

    // Waits for the end; true when it ended within the time.
    bool WaitForExit(DWORD ms) const { return process_ && WaitForSingleObject(process_.get(), ms) == WAIT_OBJECT_0; }
    bool Running() const { return process_ && WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT; }
    DWORD ExitCode() const {
        DWORD code = 0;
        GetExitCodeProcess(process_.get(), &code);
        return code;
    }
    DWORD Pid() const { return pid_; }
    HANDLE Handle() const { return process_.get(); }

    void Stop() {
        if (!process_) return;
        if (stop_) {
            SetEvent(stop_.get());
            if (!WaitForExit(3000)) TerminateProcess(process_.get(), 1);
        } else if (Running()) {
            TerminateProcess(process_.get(), 1);
        }
        WaitForExit(5000);
        process_.reset();
        stop_.reset();
    }

private:
    UniqueHandle process_;
    UniqueHandle stop_;
    DWORD pid_ = 0;
    std::chrono::steady_clock::time_point started_;
};

// The first top-level window of that class that belongs to the process.
inline HWND FindProcessWindow(DWORD pid, const std::wstring& className) {
    for (HWND w = GetWindow(GetDesktopWindow(), GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
        DWORD owner = 0;
        GetWindowThreadProcessId(w, &owner);
        wchar_t cls[260] = {};
        GetClassNameW(w, cls, 260);
        if (owner == pid && className == cls) return w;
    }
    return nullptr;
}

// The control of another process's window by the name it carries (control
// names are window properties holding a global atom).
inline HWND FindNamedChild(HWND top, const std::wstring& name) {
    struct Search {
        const std::wstring* name;
        HWND found;
    } search{&name, nullptr};
    EnumChildWindows(
        top,
        [](HWND w, LPARAM lp) -> BOOL {
            auto* s = reinterpret_cast<Search*>(lp);
            auto atom = static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(GetPropW(w, kControlNameProp)));
            wchar_t text[128] = {};
            if (atom && GlobalGetAtomNameW(atom, text, 128) && *s->name == text) {
                s->found = w;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// A click posted to a window of another process, at a point of its client.
inline void ClickAt(HWND w, int x = 10, int y = 10) {
    PostMessageW(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    PostMessageW(w, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}

// Polls every 20 ms until ready() or the time is up; true when ready.
template <class F>
bool WaitUntil(F ready, DWORD ms) {
    DWORD start = GetTickCount();
    while (!ready()) {
        if (GetTickCount() - start > ms) return false;
        Sleep(20);
    }
    return true;
}

// The "http" handlers the browser lookup reads: the machine's
// (HKCR\http\shell\open\command) and the console user's own
// (HKU\<SID>_Classes\http\shell\open\command; Wine gives the program the
// user's token, so that one is read first). The test points both at the fake
// browser or removes them; both are put back when it ends.
class HttpHandlerScope {
public:
    HttpHandlerScope() {
        userClasses_ = CurrentUserSid() + L"_Classes";
        UniqueHKey existing;
        hadUserClasses_ = RegOpenKeyExW(HKEY_USERS, userClasses_.c_str(), 0, KEY_READ, existing.put()) == ERROR_SUCCESS;
        if (!hadUserClasses_) existing.release();
        hadMachine_ = Read(HKEY_CLASSES_ROOT, kCommand, machine_, machineType_);
        hadUser_ = Read(HKEY_USERS, UserCommand(), user_, userType_);
    }
    ~HttpHandlerScope() {
        Put(HKEY_CLASSES_ROOT, kCommand, hadMachine_, machine_, machineType_);
        Put(HKEY_USERS, UserCommand(), hadUser_, user_, userType_);
        if (!hadUser_) RegDeleteTreeW(HKEY_USERS, (userClasses_ + L"\\http").c_str());
        if (!hadUserClasses_) RegDeleteTreeW(HKEY_USERS, userClasses_.c_str());
    }
    HttpHandlerScope(const HttpHandlerScope&) = delete;
    HttpHandlerScope& operator=(const HttpHandlerScope&) = delete;

    void Set(const std::wstring& command) {
        Write(HKEY_CLASSES_ROOT, kCommand, command, REG_SZ);
        Write(HKEY_USERS, UserCommand(), command, REG_SZ);
    }
    void SetMachineOnly(const std::wstring& command) {
        Write(HKEY_CLASSES_ROOT, kCommand, command, REG_SZ);
        RegDeleteTreeW(HKEY_USERS, UserCommand().c_str());
    }
    void SetUser(const std::wstring& command) { Write(HKEY_USERS, UserCommand(), command, REG_SZ); }
    void Remove() {
        RegDeleteTreeW(HKEY_CLASSES_ROOT, kCommand);
        RegDeleteTreeW(HKEY_USERS, UserCommand().c_str());
    }

    static std::wstring CurrentUserSid() {
        UniqueHandle token;
        if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.put())) return {};
        BYTE buffer[256];
        DWORD size = 0;
        if (!GetTokenInformation(token.get(), TokenUser, buffer, sizeof buffer, &size)) return {};
        wchar_t* text = nullptr;
        if (!ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid, &text)) return {};
        std::wstring sid = text;
        LocalFree(text);
        return sid;
    }

private:
    static constexpr const wchar_t* kCommand = L"http\\shell\\open\\command";
    std::wstring UserCommand() const { return userClasses_ + L"\\" + kCommand; }

    static void Write(HKEY root, const std::wstring& path, const std::wstring& value, DWORD type) {
        RegSetKeyValueW(root, path.c_str(), nullptr, type, value.c_str(),
                        static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    }
    static void Put(HKEY root, const std::wstring& path, bool had, const std::wstring& value, DWORD type) {
        if (had)
            Write(root, path, value, type);
        else
            RegDeleteTreeW(root, path.c_str());
    }
    static bool Read(HKEY root, const std::wstring& path, std::wstring& value, DWORD& type) {
        wchar_t buf[2048] = {};
        DWORD bytes = sizeof buf;
        if (RegGetValueW(root, path.c_str(), nullptr, RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND, &type, buf,
                         &bytes) != ERROR_SUCCESS)
            return false;
        value = buf;
        return true;
    }

    std::wstring userClasses_;
    bool hadUserClasses_ = false;
    bool hadMachine_ = false, hadUser_ = false;
    std::wstring machine_, user_;
    DWORD machineType_ = REG_SZ, userType_ = REG_SZ;
};

// The stand-in Windows shell for an out-of-process suite, with the program's
// windows left unmanaged by Wine's window manager; both undone at the end.
class FakeShellSession {
public:
    explicit FakeShellSession(const std::wstring& shell) {
        RegSetKeyValueW(HKEY_CURRENT_USER, (std::wstring(kAppDefaults) + L"\\X11 Driver").c_str(), L"Managed", REG_SZ,
                        L"N", 4);
        std::wstring stop = L"vx-fakeshell-stop-" + std::to_wstring(GetCurrentProcessId());
        shell_ = std::make_unique<ChildProcess>(shell, stop, stop);
        WaitUntil([] { return FindWindowW(L"Progman", nullptr) != nullptr; }, 15000);
    }
    ~FakeShellSession() {
        shell_.reset();
        RegDeleteTreeW(HKEY_CURRENT_USER, kAppDefaults);
    }
    FakeShellSession(const FakeShellSession&) = delete;
    FakeShellSession& operator=(const FakeShellSession&) = delete;

private:
    static constexpr wchar_t kAppDefaults[] = L"Software\\Wine\\AppDefaults\\Vantrelix.exe";
    std::unique_ptr<ChildProcess> shell_;
};

// The fake browser's log: every command line it was started with.
inline std::wstring BrowserLogPath(const std::wstring& browser) { return browser + L".log"; }
