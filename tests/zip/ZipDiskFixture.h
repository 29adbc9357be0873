// A scratch folder of real files for the tests that add, move, merge and make
// self-extractors, and the archiver wired to answer without dialogs.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "TestZip.h"
#include "zip/ZipArchiver.h"

namespace testzip {

inline std::wstring ScratchFolder(const std::wstring& name) {
    wchar_t buf[MAX_PATH];
    GetTempPathW(MAX_PATH, buf);
    std::wstring d = std::wstring(buf) + name + L"\\";
    CreateDirectoryW(d.c_str(), nullptr);
    EmptyFolder(d);
    return d;
}

// Writes each file (a path relative to folder, "\" separators), making its
// folders; a path ending with "\" is a folder.
inline void MakeTree(const std::wstring& folder, const std::vector<std::wstring>& paths) {
    CreateDirectoryW(folder.c_str(), nullptr);
    for (const auto& p : paths) {
        std::wstring full = folder + p;
        for (size_t at = full.find(L'\\', folder.size()); at != std::wstring::npos; at = full.find(L'\\', at + 1))
            CreateDirectoryW(full.substr(0, at).c_str(), nullptr);
        if (p.back() != L'\\') {
            std::string text = "data of ";
            for (wchar_t c : p) text += static_cast<char>(c);
            WriteFileBytes(full, text);
        }
    }
}

// The last-write time of a file, set to a day of the given year.
inline void SetFileYear(const std::wstring& path, WORD year) {
    SYSTEMTIME st{};
    st.wYear = year;
    st.wMonth = 6;
    st.wDay = 15;
    st.wHour = 12;
    FILETIME ft;
    SystemTimeToFileTime(&st, &ft);
    HANDLE h = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    SetFileTime(h, nullptr, nullptr, &ft);
    CloseHandle(h);
}

template <class T>
inline void PutLE(std::string& s, T v) {
    s.append(reinterpret_cast<const char*>(&v), sizeof v);
}

// The same archive with its end record saturated and the sizes in zip64 end
// records in front of it, as writers of very large archives leave them.
inline std::string WithZip64EndRecords(const std::string& bytes, size_t commentLength) {
    const size_t eocd = bytes.size() - 22 - commentLength;
    uint16_t count;
    uint32_t dirSize, dirOffset;
    std::memcpy(&count, bytes.data() + eocd + 10, 2);
    std::memcpy(&dirSize, bytes.data() + eocd + 12, 4);
    std::memcpy(&dirOffset, bytes.data() + eocd + 16, 4);
    std::string out = bytes.substr(0, eocd);
    const uint64_t record = out.size();
    PutLE<uint32_t>(out, 0x06064B50);
    PutLE<uint64_t>(out, 44);
    PutLE<uint16_t>(out, 45);
    PutLE<uint16_t>(out, 45);
    PutLE<uint32_t>(out, 0);
    PutLE<uint32_t>(out, 0);
    PutLE<uint64_t>(out, count);
    PutLE<uint64_t>(out, count);
    PutLE<uint64_t>(out, dirSize);
    PutLE<uint64_t>(out, dirOffset);
    PutLE<uint32_t>(out, 0x07064B50);
    PutLE<uint32_t>(out, 0);
    PutLE<uint64_t>(out, record);
    PutLE<uint32_t>(out, 1);
    PutLE<uint32_t>(out, 0x06054B50);
    PutLE<uint16_t>(out, 0);
    PutLE<uint16_t>(out, 0);
    PutLE<uint16_t>(out, 0xFFFF);
    PutLE<uint16_t>(out, 0xFFFF);
    PutLE<uint32_t>(out, 0xFFFFFFFF);
    PutLE<uint32_t>(out, 0xFFFFFFFF);
    PutLE<uint16_t>(out, static_cast<uint16_t>(commentLength));
    out += bytes.substr(bytes.size() - commentLength);
    return out;
}

inline std::set<std::wstring> ItemNames(zc::TZcBaseArchiver& arc) {
    std::set<std::wstring> names;
    for (int i = 0; i < arc.DirManager()->CDir->Count(); ++i) names.insert(arc.DirManager()->CDir->ItemPtr(i)->Name);
    return names;
}

inline std::string ExtractText(zc::TZcBaseArchiver& arc, const std::wstring& name) {
    std::string text;
    arc.ExtractToString(name, text);
    return text;
}

struct FailureLog {
    std::vector<int> codes;
    std::vector<std::wstring> names;
    zc::TZcAction answer = zc::fxaIgnore;
    void OnFailure(TObject*, const std::wstring& name, zc::TZcProcessOperation, int native, int, const std::wstring&,
                   zc::TZcAction& action) {
        codes.push_back(native);
        names.push_back(name);
        action = answer;
    }
    void OnDiskFull(TObject*, int, const std::wstring&, bool& cancel) { cancel = true; }
};

// An archiver whose questions are answered by the test: failures by the log,
// a full disk by cancelling, anything else by the scripted dialogs.
struct QuietArchiver {
    QuietArchiver() {
        arc.Dialogs = &dialogs;
        arc.OnProcessFileFailure = zc::TZcProcessFileFailureEvent::Of<&FailureLog::OnFailure>(&log);
        arc.OnDiskFull = zc::TZcOnDiskFullEvent::Of<&FailureLog::OnDiskFull>(&log);
    }
    zc::TZcScriptedDialogs dialogs;
    FailureLog log;
    zc::TZipArchiver arc;
};

}  // namespace testzip
