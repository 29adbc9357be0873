/*
 * Reads, appends to and trims the ANSI journal with plain Win32 file calls. AppendLogLine writes
 * whole blocks at the end of the file, and ReadJournalLines reads at most the last kJournalKeep
 * bytes and splits them into lines. TrimJournalFile uses ReadFrom and DropFirstLines to copy the
 * kept tail into a temporary file, which then replaces the journal. The cached journal name is the
 * only shared state, and g_fileLock guards it.
 */
#include "ui/lists/JournalFile.h"

#include <windows.h>

#include <algorithm>
#include <mutex>
#include <string_view>

#include "common/Folders.h"
#include "common/Handles.h"
#include "common/Text.h"
#include "toolkit/core/FileUtils.h"
#include "ui/app/UiErrorLog.h"
#include "ui/app/UiPlatform.h"

namespace {

// Guards only the cached name below, not the file.
std::mutex g_fileLock;
std::wstring g_eventsLogFile;

bool WriteAll(HANDLE file, std::string_view bytes) {
    while (!bytes.empty()) {
        // At most 1 MiB goes into each call, so the count fits a DWORD; a write of zero bytes
        // returns false rather than looping forever.
        DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size(), 1 << 20));
        DWORD written = 0;
        if (!WriteFile(file, bytes.data(), chunk, &written, nullptr) || written == 0) return false;
        bytes.remove_prefix(written);
    }
    return true;
}

// The tail of the journal from offset on.
bool ReadFrom(const std::wstring& file, int64_t offset, std::string& out) {
    // Sharing write access lets the drain keep appending while the tail is read.
    UniqueFile in(CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!in) return false;
    LARGE_INTEGER at;
    at.QuadPart = offset;
    // An offset past the end reads nothing and returns true with an empty out.
    if (!SetFilePointerEx(in.get(), at, nullptr, FILE_BEGIN)) return false;
    out.clear();
    char block[1024];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(in.get(), block, sizeof block, &got, nullptr)) return false;
        if (got == 0) return true;
        out.append(block, got);
    }
}

// Drops the first lines (a line ends at CR, LF or CR LF) and ends every
// remaining one with CR LF, as loading and saving a string list does.
std::string DropFirstLines(const std::string& text, int count) {
    std::string out;
    size_t i = 0;
    int line = 0;
    // Example: 'x\r\ny\nz' with count 1 gives 'y\r\nz\r\n'. Empty lines count too, so '\r\n\r\n'
    // holds two lines.
    while (i < text.size()) {
        size_t start = i;
        while (i < text.size() && text[i] != '\r' && text[i] != '\n') ++i;
        if (line++ >= count) {
            out.append(text, start, i - start);
            out += "\r\n";
        }
        if (i < text.size() && text[i] == '\r') ++i;
        if (i < text.size() && text[i] == '\n') ++i;
    }
    return out;
}

}  // namespace

std::wstring GetJournalFile() {
    std::lock_guard<std::mutex> guard(g_fileLock);
    // Once the cached name's folder is gone, the name is built anew from the data folder.
    if (!g_eventsLogFile.empty() && DirectoryExistsW(ExtractFilePath(g_eventsLogFile))) return g_eventsLogFile;
    g_eventsLogFile = UiPlatform().dataFolder() + L"events.log";
    return g_eventsLogFile;
}

bool AppendLogLine(const std::wstring& text, const std::wstring& file) {
    if (file.empty()) return false;
    try {
        std::wstring folder = ExtractFilePath(file);
        // Only the folder is made here; OPEN_ALWAYS creates the file itself.
        if (!folder.empty() && !DirectoryExistsW(folder)) ForceDirectoriesW(folder);
        // FILE_APPEND_DATA puts every write at the current end of the file, and other handles may
        // only read while this one is open.
        UniqueFile out(CreateFileW(file.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!out) return false;
        // Text and its CR LF are converted as one string, so a multi-line block from the drain
        // goes out through a single WriteAll.
        return WriteAll(out.get(), WideToCodePage(text + L"\r\n", CP_ACP));
    } catch (...) {
        return false;
    }
}

int64_t GetFileSizeBytes(const std::wstring& file) {
    // Access 0 only queries, and the three share flags let the size be read while others hold the
    // file open in any mode.
    UniqueFile in(CreateFileW(file.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER size{};
    if (!in || !GetFileSizeEx(in.get(), &size)) return 0;
    return size.QuadPart;
}

std::wstring GetFreeFileName(const std::wstring& base, const std::wstring& extension) {
    // For example, base 'c:\d\events' with '.tmp' gives 'c:\d\events1.tmp' when no file has that
    // name.
    for (unsigned n = 1;; ++n) {
        std::wstring name = base + std::to_wstring(n) + extension;
        if (GetFileAttributesW(name.c_str()) == INVALID_FILE_ATTRIBUTES) return name;
    }
}

bool ReadJournalLines(const std::wstring& file, std::vector<std::wstring>& lines) {
    lines.clear();
    if (GetFileAttributesW(file.c_str()) == INVALID_FILE_ATTRIBUTES) return false;
    const int64_t size = GetFileSizeBytes(file);
    // A 3 MiB journal is read from its 1 MiB offset and loses the line cut there; a journal of 2
    // MiB or less is read whole and keeps every line.
    const bool cut = size > kJournalKeep;
    std::string text;
    if (!ReadFrom(file, cut ? size - kJournalKeep : 0, text)) return false;
    text = DropFirstLines(text, cut ? 1 : 0);
    // DropFirstLines ended every line with CR LF, so each find succeeds and the loop stops right
    // after the last line.
    for (size_t at = 0; at < text.size();) {
        const size_t end = text.find("\r\n", at);
        lines.push_back(CodePageToWide(text.substr(at, end - at), CP_ACP));
        at = end + 2;
    }
    return true;
}

void TrimJournalFile(const std::wstring& file) {
    try {
        if (GetFileAttributesW(file.c_str()) == INVALID_FILE_ATTRIBUTES) return;
        int64_t size = GetFileSizeBytes(file);
        // A size above kJournalLimit is at least kJournalKeep, so the read offset below is never
        // negative; a file of exactly 2 MiB is read from 0 and still loses its first 300 lines.
        if (size <= kJournalLimit) return;
        std::string tail;
        if (!ReadFrom(file, size - kJournalKeep, tail)) return;
        tail = DropFirstLines(tail, kJournalDropLines);

        // The kept tail goes to a file beside the journal, which then takes
        // the journal's place in one step: a failure at any point leaves the
        // whole journal, never half of it.
        std::wstring temp = GetFreeFileName(ChangeFileExt(file, L""), L".tmp");
        {
            // CREATE_NEW with no sharing fails rather than overwrite a file that appeared under
            // the chosen name in the meantime.
            UniqueFile out(
                CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
            if (!out) return;
            if (!WriteAll(out.get(), tail)) {
                // The handle is closed first so that the half-written file can be deleted.
                out.reset();
                DeleteFileW(temp.c_str());
                return;
            }
        }
        // The write handle was closed at the end of the block above, so the finished temporary
        // file can take the journal's place.
        if (!UiPlatform().moveFileReplace(temp.c_str(), file.c_str())) {
            DeleteFileW(temp.c_str());
            return;
        }
        // The oldest entries are gone for good: the error log says how many
        // bytes of them, so that a journal that shrank is explained.
        LogUiError(L"Ruv err - [TrimEventsLog] [" + file + L": the oldest " +
                   std::to_wstring(size - static_cast<int64_t>(tail.size())) + L" of " + std::to_wstring(size) +
                   L" bytes cut, the newest " + std::to_wstring(tail.size()) + L" kept]");
    } catch (...) {
        // The journal stays as it was.
    }
}

void TrimJournal() { TrimJournalFile(GetJournalFile()); }
