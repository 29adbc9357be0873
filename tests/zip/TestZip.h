// Small archives built in memory for the tests that need exact bytes or a
// particular damage; archives from real tools come from make_fixtures.py.
#pragma once

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <zlib.h>

#include "common/Handles.h"
#include "toolkit/core/Streams.h"
#include "zip/ZipException.h"

namespace testzip {

// Overwrites a little-endian field of crafted archive bytes.
inline void Patch16(std::string& s, size_t at, uint16_t v) { std::memcpy(&s[at], &v, 2); }
inline void Patch32(std::string& s, size_t at, uint32_t v) { std::memcpy(&s[at], &v, 4); }

inline std::string Bytes(TMemoryStream& ms) {
    return std::string(static_cast<const char*>(ms.Memory()), static_cast<size_t>(ms.Size()));
}

// Text that deflate shrinks well, n bytes long.
inline std::string Compressible(size_t n) {
    std::string s;
    for (size_t i = 0; s.size() < n; ++i) s += "line " + std::to_string(i) + " of a compressible text\n";
    s.resize(n);
    return s;
}

// The native error code a call raises (with its message when asked), 0 when
// it raises nothing.
template <class F>
int NativeErrorOf(F&& call, std::wstring* message = nullptr) {
    try {
        call();
        return 0;
    } catch (const zc::EZcException& e) {
        if (message) *message = e.Message();
        return e.NativeError;
    }
}

struct Entry {
    Entry(std::string n, std::string d, bool deflated = true)
        : name(std::move(n)), data(std::move(d)), deflate(deflated) {}
    std::string name;
    std::string data;
    bool deflate = true;
    uint16_t flags = 0;
    std::string extra;    // central and local extra field
    std::string comment;  // entry comment
    uint32_t attr = 0x20;
    uint16_t time = 0x6000;  // 12:00:00
    uint16_t date = 0x5221;  // 2021-01-01
    uint16_t version = 20;
    // Damage: a CRC or an uncompressed size other than the data's.
    bool badCrc = false;
    int64_t declaredSize = -1;
    // Raw entries: data stored as given under this CRC and method (an
    // encrypted item's bytes, say).
    int64_t crc = -1;
    int method = -1;
    uint16_t diskNumberStart = 0;
};

inline std::string RawDeflate(const std::string& data) {
    z_stream z{};
    deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&z, static_cast<uLong>(data.size())) + 16, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

template <class T>
void Put(std::string& s, T v) {
    s.append(reinterpret_cast<const char*>(&v), sizeof(T));
}

struct Built {
    std::string bytes;
    std::vector<uint32_t> offsets;  // local header offsets in the bytes
    std::vector<uint32_t> central;  // central entry positions in the bytes
    uint32_t dirStart = 0;
};

// prefix goes in front; with adjust the offsets count it, as zip -A makes them.
inline Built Build(const std::vector<Entry>& entries, const std::string& archiveComment = {},
                   const std::string& prefix = {}, bool adjust = false) {
    Built b;
    b.bytes = prefix;
    std::string dir;
    for (const Entry& e : entries) {
        std::string data = e.deflate ? RawDeflate(e.data) : e.data;
        uint32_t crc = e.crc >= 0 ? static_cast<uint32_t>(e.crc)
                                  : static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(e.data.data()),
                                                                static_cast<uInt>(e.data.size())));
        const uint16_t method = e.method >= 0 ? static_cast<uint16_t>(e.method) : (e.deflate ? 8 : 0);
        if (e.badCrc) crc ^= 0x5A5A5A5A;
        uint32_t usize =
            e.declaredSize >= 0 ? static_cast<uint32_t>(e.declaredSize) : static_cast<uint32_t>(e.data.size());
        uint32_t offset = static_cast<uint32_t>(b.bytes.size() - (adjust ? 0 : prefix.size()));
        b.offsets.push_back(static_cast<uint32_t>(b.bytes.size()));
        std::string& s = b.bytes;
        Put<uint32_t>(s, 0x04034B50);
        Put<uint16_t>(s, e.version);
        Put<uint16_t>(s, e.flags);
        Put<uint16_t>(s, method);
        Put<uint16_t>(s, e.time);
        Put<uint16_t>(s, e.date);
        Put<uint32_t>(s, crc);
        Put<uint32_t>(s, static_cast<uint32_t>(data.size()));
        Put<uint32_t>(s, usize);
        Put<uint16_t>(s, static_cast<uint16_t>(e.name.size()));
        Put<uint16_t>(s, static_cast<uint16_t>(e.extra.size()));
        s += e.name + e.extra + data;
        b.central.push_back(static_cast<uint32_t>(dir.size()));
        Put<uint32_t>(dir, 0x02014B50);
        Put<uint16_t>(dir, e.version);
        Put<uint16_t>(dir, e.version);
        Put<uint16_t>(dir, e.flags);
        Put<uint16_t>(dir, method);
        Put<uint16_t>(dir, e.time);
        Put<uint16_t>(dir, e.date);
        Put<uint32_t>(dir, crc);
        Put<uint32_t>(dir, static_cast<uint32_t>(data.size()));
        Put<uint32_t>(dir, usize);
        Put<uint16_t>(dir, static_cast<uint16_t>(e.name.size()));
        Put<uint16_t>(dir, static_cast<uint16_t>(e.extra.size()));
        Put<uint16_t>(dir, static_cast<uint16_t>(e.comment.size()));
        Put<uint16_t>(dir, e.diskNumberStart);
        Put<uint16_t>(dir, 0);
        Put<uint32_t>(dir, e.attr);
        Put<uint32_t>(dir, offset);
        dir += e.name + e.extra + e.comment;
    }
    b.dirStart = static_cast<uint32_t>(b.bytes.size());
    for (auto& c : b.central) c += b.dirStart;
    uint32_t dirOffset = static_cast<uint32_t>(b.bytes.size() - (adjust ? 0 : prefix.size()));
    b.bytes += dir;
    Put<uint32_t>(b.bytes, 0x06054B50);
    Put<uint16_t>(b.bytes, 0);
    Put<uint16_t>(b.bytes, 0);
    Put<uint16_t>(b.bytes, static_cast<uint16_t>(entries.size()));
    Put<uint16_t>(b.bytes, static_cast<uint16_t>(entries.size()));
    Put<uint32_t>(b.bytes, static_cast<uint32_t>(dir.size()));
    Put<uint32_t>(b.bytes, dirOffset);
    Put<uint16_t>(b.bytes, static_cast<uint16_t>(archiveComment.size()));
    b.bytes += archiveComment;
    return b;
}

inline void Fill(TMemoryStream& ms, const std::string& bytes) {
    ms.SetSize(0);
    ms.Write(bytes.data(), static_cast<int32_t>(bytes.size()));
    ms.Seek(0, soBeginning);
}

// A file that cannot be opened reads as whenMissing.
inline std::string ReadFileBytes(const std::wstring& path, const std::string& whenMissing = "<missing>") {
    UniqueFile h(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!h) return whenMissing;
    std::string out;
    char buf[65536];
    DWORD got = 0;
    while (ReadFile(h.get(), buf, sizeof buf, &got, nullptr) && got) out.append(buf, got);
    return out;
}

inline void WriteFileBytes(const std::wstring& path, const std::string& bytes) {
    UniqueFile h(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    DWORD put = 0;
    WriteFile(h.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr);
}

inline bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Files in a folder (no subfolders), by name.
inline std::vector<std::wstring> Listing(const std::wstring& folder) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW fd;
    UniqueFind h(FindFirstFileW((folder + L"*").c_str(), &fd));
    if (!h) return names;
    do {
        std::wstring n = fd.cFileName;
        if (n != L"." && n != L"..") names.push_back(n);
    } while (FindNextFileW(h.get(), &fd));
    return names;
}

// Files in folder whose names start with prefix ("FC": the archiver's
// temporary files).
inline int FilesStartingWith(const std::wstring& folder, const std::wstring& prefix) {
    int n = 0;
    for (const auto& name : Listing(folder))
        if (name.rfind(prefix, 0) == 0) ++n;
    return n;
}

// Removes everything below folder (not folder itself). The shell's removal
// gives up on paths longer than the short path limit, which deep item names
// make; left behind, they would slow every later listing.
inline void EmptyFolder(const std::wstring& folder) {
    WIN32_FIND_DATAW fd;
    std::vector<std::pair<std::wstring, bool>> entries;
    {
        UniqueFind h(FindFirstFileW((folder + L"*").c_str(), &fd));
        if (!h) return;
        do {
            std::wstring n = fd.cFileName;
            if (n != L"." && n != L"..") entries.emplace_back(n, (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0);
        } while (FindNextFileW(h.get(), &fd));
    }
    for (const auto& [name, isFolder] : entries) {
        const std::wstring path = folder + name;
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        if (isFolder) {
            EmptyFolder(path + L"\\");
            RemoveDirectoryW(path.c_str());
        } else {
            DeleteFileW(path.c_str());
        }
    }
}

// The folder an environment variable names, with a trailing backslash;
// empty when unset.
inline std::wstring FixturesDirFrom(const wchar_t* variable) {
    wchar_t buf[MAX_PATH];
    DWORD n = GetEnvironmentVariableW(variable, buf, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return {};
    std::wstring d(buf, n);
    for (auto& c : d)
        if (c == L'/') c = L'\\';
    if (d.back() != L'\\') d += L'\\';
    return d;
}

// The fixtures folder that make_fixtures.py filled (set by CTest).
inline std::wstring FixturesDir() { return FixturesDirFrom(L"VX_ZIP_FIXTURES"); }

}  // namespace testzip
