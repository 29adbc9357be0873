/*
 * Builds and writes the error log: the switch or a test flag gates every write, the file name is
 * cached under a lock and rebuilt when its folder is gone, and each line is appended in the ANSI
 * code page.
 */
#include "ui/app/UiErrorLog.h"

#include <atomic>
#include <mutex>

#include "common/Folders.h"
#include "common/Handles.h"
#include "common/StepLog.h"
#include "common/Text.h"
#include "toolkit/core/DateTime.h"
#include "toolkit/core/FileUtils.h"
#include "toolkit/core/SysUtils.h"
#include "ui/app/UiPlatform.h"

namespace {

// Atomic because any thread that logs reads it.
std::atomic<bool> g_loggingForTests{false};
std::mutex g_fileLock;
std::wstring g_errorLogFile;

}  // namespace

bool UiLoggingEnabled() { return kUiLoggingSwitch || g_loggingForTests; }

void SetUiLoggingForTests(bool on) { g_loggingForTests = on; }

std::wstring GetUiErrorLogFile() {
    std::lock_guard<std::mutex> guard(g_fileLock);
    // A cached name is kept only while its folder exists; otherwise the data folder is asked
    // again, which creates it on demand.
    if (!g_errorLogFile.empty() && DirectoryExistsW(ExtractFilePath(g_errorLogFile))) return g_errorLogFile;
    g_errorLogFile = UiPlatform().dataFolder() + L"ErrorRuv.log";
    return g_errorLogFile;
}

void WriteUiErrorLog(const std::wstring& text, const std::wstring& file, bool suppress, bool rewrite) {
    if (!UiLoggingEnabled() || suppress || file.empty()) return;
    try {
        std::wstring folder = ExtractFilePath(file);
        if (!folder.empty() && !DirectoryExistsW(folder)) ForceDirectoriesW(folder);
        std::string line = WideToCodePage(L"[" + TimeToStr(UiPlatform().now()) + L"] " + text + L"\r\n", CP_ACP);
        DWORD disposition = rewrite ? CREATE_ALWAYS : OPEN_ALWAYS;
        UniqueFile out(CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, disposition,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!out) return;
        // OPEN_ALWAYS keeps old content, so the pointer moves to the end to append; after
        // CREATE_ALWAYS the file is empty and the end is the start.
        SetFilePointer(out.get(), 0, nullptr, FILE_END);
        DWORD written = 0;
        WriteFile(out.get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    } catch (...) {
        // A log line is never worth a failure of its own.
    }
}

std::wstring RuvErrorText(int step, const std::wstring& where, const std::wstring& detail,
                          const std::wstring& message) {
    // The provider's error lines have the same shape; one helper builds both.
    TStepLog log(L"Ruv err (en:", where, detail, nullptr);
    log.Step(step);
    return log.Line(L" [Message=" + message + L"]");
}

void LogUiError(const std::wstring& text, bool suppress) {
    // Checked before the file name is built, so a disabled log never touches the data folder.
    if (!UiLoggingEnabled() || suppress) return;
    WriteUiErrorLog(text, GetUiErrorLogFile(), suppress, false);
}
