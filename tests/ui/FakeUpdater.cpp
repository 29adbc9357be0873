// Stands in for the downloaded updater: appends its command line to
// "updater.log" beside it, leaves a new service program in the folder given
// by /updatepath= when VX_FAKE_UPDATER_SERVICE names its contents (or
// VX_FAKE_UPDATER_SERVICE_FILE a program to copy there), sleeps
// VX_FAKE_UPDATER_SLEEP ms and ends with VX_FAKE_UPDATER_EXIT.
#include <windows.h>

#include <cstdlib>
#include <cwchar>
#include <string>

namespace {

std::wstring Env(const wchar_t* name) {
    const wchar_t* value = _wgetenv(name);
    return value ? value : L"";
}

void AppendUtf8(const std::wstring& path, const std::wstring& text, bool append) {
    HANDLE file = CreateFileW(path.c_str(), append ? FILE_APPEND_DATA : GENERIC_WRITE, 0, nullptr,
                              append ? OPEN_ALWAYS : CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                   nullptr);
    std::string bytes(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), bytes.data(), size, nullptr,
                        nullptr);
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
}

}  // namespace

int wmain(int, wchar_t**) {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring folder = self;
    folder.erase(folder.find_last_of(L'\\') + 1);
    std::wstring commandLine = GetCommandLineW();
    AppendUtf8(folder + L"updater.log", commandLine + L"\n", true);

    std::wstring service = Env(L"VX_FAKE_UPDATER_SERVICE");
    std::wstring serviceFile = Env(L"VX_FAKE_UPDATER_SERVICE_FILE");
    size_t at = commandLine.find(L"/updatepath=\"");
    if (at != std::wstring::npos) {
        std::wstring target = commandLine.substr(at + 13);
        target = target.substr(0, target.find(L'"')) + L"\\VantrelixFWSvc.exe";
        if (!service.empty()) AppendUtf8(target, service, false);
        if (!serviceFile.empty()) CopyFileW(serviceFile.c_str(), target.c_str(), FALSE);
    }
    if (!Env(L"VX_FAKE_UPDATER_SLEEP").empty()) Sleep(static_cast<DWORD>(_wtoi(Env(L"VX_FAKE_UPDATER_SLEEP").c_str())));
    return _wtoi(Env(L"VX_FAKE_UPDATER_EXIT").c_str());
}
