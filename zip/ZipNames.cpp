/*
 * Handles names and paths for the archiver. It matches names against wildcard masks with
 * ASCII-only case folding, and picks and converts the byte encoding of stored names. It turns a
 * stored item name into a relative path that names no root, parent, stream or device, and builds
 * the name stored for a file from its path. It also wraps the Windows file calls the engine uses.
 * Delete and rename consult the fault plan before touching the disk, so a test can make them fail
 * with nothing changed.
 */
#include "zip/ZipNames.h"

#include <windows.h>

#include <algorithm>

#include "common/Handles.h"
#include "common/Text.h"
#include "toolkit/core/SysUtils.h"
#include "zip/ZipFaultInjection.h"
#include "zip/ZipPlatform.h"
#include "zip/ZipRecords.h"

namespace zc {

namespace {

// Only A-Z fold; other letters, accented ones among them, are compared as they are.
wchar_t LowerAscii(wchar_t c) { return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c + 32) : c; }

bool MatchFrom(const std::wstring& name, size_t i, const std::wstring& mask, size_t j, bool ignoreCase) {
    for (;;) {
        // A trailing '*' matches whatever is left, including nothing.
        if (mask.size() - j == 1 && mask[j] == L'*') return true;
        // Once the name is used up the mask must be too, so "ab" does not match "ab?".
        if (i == name.size()) return j == mask.size();
        if (j < mask.size() && mask[j] == L'*') {
            // The rest of the mask is tried at every position but the very end.
            for (size_t k = i; k < name.size(); ++k)
                if (MatchFrom(name, k, mask, j + 1, ignoreCase)) return true;
            return false;
        }
        if (j == mask.size()) return false;
        if (mask[j] != L'?') {
            wchar_t a = name[i], b = mask[j];
            if (ignoreCase) {
                a = LowerAscii(a);
                b = LowerAscii(b);
            }
            if (a != b) return false;
        }
        ++i;
        ++j;
    }
}

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// Characters of the root that no folder can be made for: "C:\\",
// "\\\\server\\share\\", "\\\\?\\C:\\", a leading separator.
size_t RootLength(const std::wstring& p) {
    // "C:\x" gives 3 and "C:x" gives 2.
    if (p.size() >= 2 && p[1] == L':') return p.size() >= 3 && IsSeparator(p[2]) ? 3 : 2;
    if (p.size() >= 2 && IsSeparator(p[0]) && IsSeparator(p[1])) {
        size_t pos = 2;
        if (p.size() >= 4 && (p[2] == L'?' || p[2] == L'.') && IsSeparator(p[3])) {
            pos = 4;
            if (p.size() >= pos + 2 && p[pos + 1] == L':') return std::min(p.size(), pos + 3);
            if (p.compare(pos, 4, L"UNC\\") != 0) {
                size_t sep = p.find_first_of(L"\\/", pos);  // a device name
                return sep == std::wstring::npos ? p.size() : sep + 1;
            }
            pos += 4;
        }
        // "\\server\share\x" gives the length of "\\server\share\"; a path that ends before the
        // share's separator is all root.
        for (int part = 0; part < 2; ++part) {  // server and share
            size_t sep = p.find_first_of(L"\\/", pos);
            if (sep == std::wstring::npos) return p.size();
            pos = sep + 1;
        }
        return pos;
    }
    return !p.empty() && IsSeparator(p[0]) ? 1 : 0;
}

// A name that Windows opens as a device in any folder ("CON", "nul.txt",
// "COM1 "): an item under it would be written to a port, not a file.
bool IsDeviceName(const std::wstring& part) {
    // Tests the part before the first dot, with trailing blanks dropped and ASCII case folded.
    // "nul.txt" and "COM1 " count; "com0" and "com10" do not.
    std::wstring base = part.substr(0, part.find(L'.'));
    while (!base.empty() && base.back() == L' ') base.pop_back();
    for (auto& c : base) c = LowerAscii(c);
    static const wchar_t* const kDevices[] = {L"con", L"prn", L"aux", L"nul", L"conin$", L"conout$", L"clock$"};
    for (const wchar_t* d : kDevices)
        if (base == d) return true;
    return base.size() == 4 && (base.compare(0, 3, L"com") == 0 || base.compare(0, 3, L"lpt") == 0) &&
           base[3] >= L'1' && base[3] <= L'9';
}

std::wstring FullPath(const std::wstring& path) {
    // The first call asks for the size including the terminator. The second returns the length
    // without it, which the resize keeps. If the first call fails, the path is returned as given.
    DWORD n = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (n == 0) return path;
    std::wstring out(n, L'\0');
    n = GetFullPathNameW(path.c_str(), n, out.data(), nullptr);
    out.resize(n);
    return out;
}

}  // namespace

bool WildcardMatch(const std::wstring& name, const std::wstring& mask, bool ignoreCase) {
    // "*.*" matches every name, including one without a dot.
    if (mask == L"*.*") return true;
    return MatchFrom(name, 0, mask, 0, ignoreCase);
}

bool NameMatchesMask(const std::wstring& name, const std::wstring& mask, bool ignoreCase) {
    return WildcardMatch(name, mask, ignoreCase);
}

bool NameFitsMask(const std::wstring& name, const std::wstring& mask) {
    if (mask.empty()) return false;
    std::wstring m = mask, n = name;
    // Only the first "*.*" becomes "*". A trailing dot on the mask or the name is removed before
    // matching.
    size_t star = m.find(L"*.*");
    if (star != std::wstring::npos) m.replace(star, 3, L"*");
    if (!m.empty() && m.back() == L'.') m.pop_back();
    if (!n.empty() && n.back() == L'.') n.pop_back();
    bool ok = WildcardMatch(n, m, true);
    // A mask ending in '.' asks for no extension: "*." matches "readme" and "readme." but not
    // "a.txt".
    if (ok && mask.back() == L'.') {
        std::wstring ext = ZcExtractFileExt(name);
        ok = ext.empty() || ext == L".";
    }
    return ok;
}

std::wstring ZcLowerCase(std::wstring s) {
    for (auto& c : s) c = LowerAscii(c);
    return s;
}

std::wstring ZcUpperCase(std::wstring s) {
    for (auto& c : s)
        if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - 32);
    return s;
}

bool IsUtf8WithHighBytes(const std::string& bytes) {
    // True only for valid UTF-8 that holds at least one byte of 0x80 or above, so plain ASCII
    // returns false.
    bool high = false;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    size_t n = bytes.size(), i = 0;
    while (i < n) {
        unsigned c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        high = true;
        size_t len;
        uint32_t cp;
        // The lead bytes 0xC0, 0xC1 and those above 0xF4 fail here; they only start overlong or
        // out-of-range sequences.
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            cp = c & 0x07;
        } else {
            return false;
        }
        // A sequence cut off by the end of the bytes fails the whole test.
        if (i + len > n) return false;
        for (size_t k = 1; k < len; ++k) {
            if ((p[i + k] & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        // Rejects overlong three- and four-byte forms, surrogates, and code points above 0x10FFFF.
        // C3 A9 passes as 0xE9; E0 80 80 fails as 0.
        if ((len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
            (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)))
            return false;
        i += len;
    }
    return high;
}

std::wstring DecodeStoredName(const std::string& bytes, bool fromOem, bool* usedUtf8) {
    // A name that is valid UTF-8 with non-ASCII bytes is read as UTF-8, whatever fromOem says.
    bool utf8 = IsUtf8WithHighBytes(bytes);
    if (usedUtf8) *usedUtf8 = utf8;
    if (utf8) return CodePageToWide(bytes, CP_UTF8);
    return CodePageToWide(bytes, fromOem ? CP_OEMCP : CP_ACP);
}

std::string EncodeStoredName(const std::wstring& name, bool toOem, bool& utf8) {
    unsigned cp = toOem ? CP_OEMCP : CP_ACP;
    std::string bytes = WideToCodePage(name, cp);
    // The code page is kept only when the name converts back unchanged. Any lost or replaced
    // character switches the whole name to UTF-8 and sets utf8.
    utf8 = CodePageToWide(bytes, cp) != name;
    // Never cut: a shortened name would differ between the headers and
    // could end inside a character. Writers refuse what 16 bits cannot hold.
    if (utf8) bytes = WideToCodePage(name, CP_UTF8);
    return bytes;
}

bool MakeSafeRelativeName(const std::wstring& itemName, std::wstring& relative) {
    std::wstring s = itemName;
    for (auto& c : s)
        if (c == L'/') c = L'\\';
    size_t pos = 0;
    // "\\server\share\dir\a" keeps "dir\a". A drive letter and colon lose their two characters,
    // and any separators left in front are skipped.
    if (s.size() >= 2 && s[0] == L'\\' && s[1] == L'\\') {
        // \\server\share\rest (also \\?\ and \\.\ device forms): drop server and share.
        pos = 2;
        for (int part = 0; part < 2 && pos < s.size(); ++part) {
            size_t sep = s.find(L'\\', pos);
            pos = sep == std::wstring::npos ? s.size() : sep + 1;
        }
    } else if (s.size() >= 2 && s[1] == L':' && ((s[0] | 0x20) >= L'a' && (s[0] | 0x20) <= L'z')) {
        pos = 2;
    }
    while (pos < s.size() && s[pos] == L'\\') ++pos;
    relative.clear();
    bool dotParts = false;
    size_t start = pos;
    // The loop runs once more with start at the end, giving an empty part, which is what keeps a
    // trailing separator. "dir/" gives "dir\", "/a/./b" gives "a\b", and "a/../b" is refused.
    while (start <= s.size()) {
        size_t sep = s.find(L'\\', start);
        if (sep == std::wstring::npos) sep = s.size();
        std::wstring part = s.substr(start, sep - start);
        if (part == L".") {
            // "./name" as common archivers write it: the part names the folder
            // it stands in and is dropped.
            dotParts = true;
        } else if (!part.empty()) {
            // A colon would name a drive or an alternate data stream.
            if (part.find(L':') != std::wstring::npos) return false;
            // Windows drops trailing dots and blanks, so ". ." or "..." could
            // still mean the parent.
            if (part.find_first_not_of(L". ") == std::wstring::npos) return false;
            if (IsDeviceName(part)) return false;
            if (!relative.empty()) relative += L'\\';
            relative += part;
        } else if (sep == s.size() && !relative.empty()) {
            relative += L'\\';  // keep a folder entry's trailing separator
        }
        start = sep + 1;
    }
    // A name of "." parts only names the target folder itself.
    return !relative.empty() || dotParts;
}

bool IsPathInside(const std::wstring& path, const std::wstring& folder) {
    // The folder gets a trailing separator so that "C:\outside" is not taken as inside "C:\out".
    // The folder itself is not inside it, because its full path is no longer than base.
    std::wstring base = AppendSlash(FullPath(folder));
    std::wstring full = FullPath(path);
    if (full.size() <= base.size()) return false;
    // The prefix is compared ordinally, ignoring case.
    return CompareStringOrdinal(full.c_str(), static_cast<int>(base.size()), base.c_str(),
                                static_cast<int>(base.size()), TRUE) == CSTR_EQUAL;
}

std::wstring AppendSlash(const std::wstring& path) {
    if (!path.empty() && path.back() == L'\\') return path;
    return path + L'\\';
}

std::wstring RemoveTrailingSlash(const std::wstring& path) {
    if (!path.empty() && path.back() == L'\\') return path.substr(0, path.size() - 1);
    return path;
}

std::wstring ZcExtractFileName(const std::wstring& path) {
    // A colon counts as a separator, so "C:x" gives "x".
    size_t p = path.find_last_of(L"\\/:");
    return p == std::wstring::npos ? path : path.substr(p + 1);
}

std::wstring ZcExtractFilePath(const std::wstring& path) {
    size_t p = path.find_last_of(L"\\/:");
    return p == std::wstring::npos ? std::wstring() : path.substr(0, p + 1);
}

std::wstring ZcExtractFileExt(const std::wstring& path) {
    // The last dot counts only when no separator follows it: "a.b\c" has no extension, and "c.txt"
    // gives ".txt".
    size_t p = path.find_last_of(L".\\/:");
    if (p == std::wstring::npos || path[p] != L'.') return {};
    return path.substr(p);
}

std::wstring ZcExpandFileName(const std::wstring& path) { return path.empty() ? path : FullPath(path); }

std::wstring ZcGetCurrentDir() {
    // Same two-call sizing as FullPath.
    DWORD n = GetCurrentDirectoryW(0, nullptr);
    std::wstring out(n, L'\0');
    n = GetCurrentDirectoryW(n, out.data());
    out.resize(n);
    return out;
}

std::wstring ChooseBaseDir(const std::wstring& dir, const std::wstring& rootDir) {
    return AppendSlash(dir.empty() ? rootDir : dir);
}

std::wstring BuildFullPath(const std::wstring& dir, const std::wstring& name, const std::wstring& rootDirIn) {
    std::wstring rootDir = rootDirIn.empty() ? ZcGetCurrentDir() : rootDirIn;
    std::wstring base = ChooseBaseDir(dir, rootDir);
    // A name with a colon, or starting with "\\", is returned unchanged. One starting with a
    // single separator is expanded against the current drive's root, not against base.
    if (name.find(L':') != std::wstring::npos || name.rfind(L"\\\\", 0) == 0) return name;
    if (!name.empty()) return name[0] == L'\\' ? ZcExpandFileName(name) : ZcExpandFileName(base + name);
    // With no name the result is a folder. It is dir as given when dir holds a colon, or when base
    // does not exist and dir is not empty. It is the current folder when base is just "\", and
    // base expanded otherwise.
    if (dir.find(L':') != std::wstring::npos) return dir;
    if (!ZcDirectoryExists(base) && !dir.empty()) return dir;
    if (base == L"\\") return AppendSlash(ZcGetCurrentDir());
    return ZcExpandFileName(base);
}

std::wstring MakeStoredName(const std::wstring& fileName, const std::wstring& baseDir, TZcStorePathMode mode,
                            const std::wstring& rootDir) {
    // Both are made full paths first: a relative fileName is taken against baseDir, and baseDir
    // against rootDir or the current folder.
    std::wstring base = BuildFullPath(baseDir, L"", rootDir);
    std::wstring full = BuildFullPath(base, fileName, rootDir);
    // A trailing separator and then a trailing dot are removed, so "C:\data\sub\" is stored as
    // "data/sub" under spFullPath.
    if (!full.empty() && IsSeparator(full.back())) full.pop_back();
    if (!full.empty() && full.back() == L'.') full.pop_back();
    switch (mode) {
        case spNoPath: full = ZcExtractFileName(full); break;
        case spRelativePath: {
            // The base is cut off only when full starts with it, ignoring case. A file outside it
            // keeps its full path, which the steps below strip of its drive.
            std::wstring from = ChooseBaseDir(base, rootDir);
            if (full.size() >= from.size() &&
                CompareStringOrdinal(full.c_str(), static_cast<int>(from.size()), from.c_str(),
                                     static_cast<int>(from.size()), TRUE) == CSTR_EQUAL)
                full = full.substr(from.size());
            break;
        }
        case spFullPath: break;
        case spFullPathWithDrive: full = ZcExpandFileName(full); break;
    }
    size_t start = 0;
    if (mode != spFullPathWithDrive) {
        // Unless the drive is kept, everything up to a colon goes: "C:\a\b" becomes "a/b", and
        // "C:" alone gives an empty name. A UNC path loses only its server: "\\srv\share\x"
        // becomes "share/x".
        size_t colon = full.find(L':');
        if (colon != std::wstring::npos) {
            start = colon + 1;
            if (start >= full.size()) return {};
        } else if (full.size() >= 2 && IsSeparator(full[0]) && IsSeparator(full[1])) {
            size_t sep = full.find_first_of(L"\\/", 2);
            start = sep == std::wstring::npos ? full.size() : sep;
        }
        if (start < full.size() && IsSeparator(full[start])) ++start;
    }
    std::wstring out = full.substr(start);
    // Stored names use '/' between their parts.
    for (auto& c : out)
        if (c == L'\\') c = L'/';
    return out;
}

bool ZcFileExists(const std::wstring& path) {
    DWORD a = GetFileAttributesW(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool ZcDirectoryExists(const std::wstring& path) {
    DWORD a = GetFileAttributesW(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool ForceDirs(const std::wstring& pathIn) {
    std::wstring path = RemoveTrailingSlash(pathIn);
    // An empty path or an existing folder succeeds at once.
    if (path.empty() || ZcDirectoryExists(path)) return true;
    // One level after the other from the root, in place: names from an
    // archive can hold thousands of levels, so neither recursion nor a copy
    // of the path per level. Something that is not a folder in the way (a
    // file of that name) is a failure.
    size_t pos = RootLength(path);
    while (pos < path.size()) {
        size_t sep = path.find_first_of(L"\\/", pos);
        if (sep == std::wstring::npos) sep = path.size();
        // Empty parts from doubled separators are skipped.
        if (sep > pos) {
            const wchar_t kept = sep < path.size() ? path[sep] : L'\0';
            // The separator is replaced by a terminator so the prefix up to this level can be
            // passed as a C string, and it is put back afterwards.
            if (sep < path.size()) path[sep] = L'\0';
            const wchar_t* level = path.c_str();
            DWORD a = GetFileAttributesW(level);
            bool ok = a != INVALID_FILE_ATTRIBUTES ? (a & FILE_ATTRIBUTE_DIRECTORY) != 0
                                                   : CreateDirectoryW(level, nullptr) || ZcDirectoryExists(level);
            if (sep < path.size()) path[sep] = kept;
            if (!ok) return false;
        }
        pos = sep + 1;
    }
    return true;
}

int32_t ZcFileGetAttr(const std::wstring& path) {
    DWORD a = GetFileAttributesW(path.c_str());
    if (a != INVALID_FILE_ATTRIBUTES) return static_cast<int32_t>(a);
    WIN32_FIND_DATAW fd;
    UniqueFind found(FindFirstFileW(path.c_str(), &fd));
    return found ? 4 : -1;
}

bool ZcFileSetAttr(const std::wstring& path, uint32_t attr) {
    // Attributes of 0 are passed as FILE_ATTRIBUTE_NORMAL.
    return SetFileAttributesW(path.c_str(), attr ? attr : FILE_ATTRIBUTE_NORMAL) != 0;
}

int32_t ZcFileAge(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA d;
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &d)) return -1;
    // Joins the two halves of the last-write FILETIME into one 64-bit count; -1 when the
    // attributes cannot be read.
    uint64_t ft = (static_cast<uint64_t>(d.ftLastWriteTime.dwHighDateTime) << 32) | d.ftLastWriteTime.dwLowDateTime;
    return static_cast<int32_t>(FileTimeToDosDateTime(ft));
}

// The fault plan is asked first, so a planned failure leaves the file alone.
bool ZcDeleteFile(const std::wstring& path) { return !ZcFaultDelete() && DeleteFileW(path.c_str()) != 0; }

bool ZcRenameFile(const std::wstring& oldName, const std::wstring& newName) {
    return !ZcFaultRename() && MoveFileW(oldName.c_str(), newName.c_str()) != 0;
}

bool ZcReplaceFile(const std::wstring& from, const std::wstring& to) {
    // Replaces an existing target, and with MOVEFILE_WRITE_THROUGH returns only after the move has
    // been flushed to disk.
    return !ZcFaultRename() &&
           MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

bool ZcCopyFile(const std::wstring& from, const std::wstring& to, bool failIfExists) {
    return CopyFileW(from.c_str(), to.c_str(), failIfExists) != 0;
}

int ZcFindFirst(const std::wstring& pattern, int attr, TSearchRec& rec) { return ::FindFirst(pattern, attr, rec); }
int ZcFindNext(TSearchRec& rec) { return ::FindNext(rec); }
void ZcFindClose(TSearchRec& rec) { ::FindClose(rec); }

std::wstring ZcExtractRelativePath(const std::wstring& baseName, const std::wstring& destName) {
    return ::ExtractRelativePath(baseName, destName);
}

std::wstring ZcStringReplace(const std::wstring& s, const std::wstring& oldPart, const std::wstring& newPart,
                             unsigned flags) {
    return ::StringReplace(s, oldPart, newPart, flags);
}

// Two bytes per UTF-16 code unit.
int64_t UnicodeByteLength(const std::wstring& s) { return static_cast<int64_t>(s.size()) * 2; }

bool IsFloppyDrive(const std::wstring& path) {
    if (path.size() < 2 || path[1] != L':') return false;
    // Clearing bit 0x20 makes 'a' and 'b' compare as 'A' and 'B'.
    wchar_t d = static_cast<wchar_t>(path[0] & ~0x20);
    return d == L'A' || d == L'B';
}

bool IsRemovableDrive(const std::wstring& path) {
    if (IsFloppyDrive(path)) return true;
    if (path.size() < 2 || path[1] != L':') return false;
    // Any other drive letter is asked of the platform for its type.
    return ZcPlatform().DriveType(DriveRoot(path)) == DRIVE_REMOVABLE;
}

// path must end with a separator, since "*" and each subfolder name are appended to it directly.
// Only subfolders are visited, each removed depth first, and the first failure ends the search.
bool RemoveFolderTree(const std::wstring& path) {
    if (ZcFaultDelete()) return false;
    WIN32_FIND_DATAW fd;
    UniqueFind h(FindFirstFileW((path + L"*").c_str(), &fd));
    if (h) {
        bool ok = true;
        do {
            std::wstring n = fd.cFileName;
            if ((fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && n != L"." && n != L"..")
                ok = RemoveFolderTree(path + n + L"\\");
        } while (ok && FindNextFileW(h.get(), &fd));
        // The search handle is closed before the folder is removed.
        h.reset();
        if (!ok) return false;
    }
    // A folder that is already gone counts as removed.
    return RemoveDirectoryW(path.c_str()) || !ZcDirectoryExists(path);
}

}  // namespace zc
