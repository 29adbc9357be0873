// Paths, files and directory searches.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "toolkit/core/DateTime.h"

constexpr wchar_t PathDelim = L'\\';

// "C:\dir\" of "C:\dir\name.ext" (with the delimiter); "" without one.
std::wstring ExtractFilePath(const std::wstring& path);
// "C:\dir" of "C:\dir\name.ext".
std::wstring ExtractFileDir(const std::wstring& path);
std::wstring ExtractFileName(const std::wstring& path);
// ".ext", or "" when the name has no dot.
std::wstring ExtractFileExt(const std::wstring& path);
// "C:" or "\\server\share".
std::wstring ExtractFileDrive(const std::wstring& path);
std::wstring ChangeFileExt(const std::wstring& path, const std::wstring& ext);
std::wstring IncludeTrailingPathDelimiter(const std::wstring& path);
std::wstring ExcludeTrailingPathDelimiter(const std::wstring& path);
bool IsPathDelimiter(const std::wstring& s, size_t index);
// The absolute form of a path, relative to the current directory.
std::wstring ExpandFileName(const std::wstring& path);
// destName as seen from the directory of baseName ("..\b\x.txt"); destName
// unchanged when the drives differ.
std::wstring ExtractRelativePath(const std::wstring& baseName, const std::wstring& destName);

std::wstring GetCurrentDir();
bool SetCurrentDir(const std::wstring& dir);
// Creates the directory and its missing parents; true when it exists afterwards.
bool ForceDirectories(const std::wstring& dir);
bool CreateDir(const std::wstring& dir);
bool RemoveDir(const std::wstring& dir);

bool FileExists(const std::wstring& path);
bool DirectoryExists(const std::wstring& path);
// DeleteFile is the name the windows headers turn into DeleteFileW; this
// overload takes our string type.
bool DeleteFile(const std::wstring& path);
bool RenameFile(const std::wstring& oldName, const std::wstring& newName);

// Windows attributes; -1 when they cannot be read.
int FileGetAttr(const std::wstring& path);
// 0 on success, else the Windows error code.
int FileSetAttr(const std::wstring& path, int attr);
// Last write time as a local DOS date-time; -1 when it cannot be read.
int32_t FileAge(const std::wstring& path);
// Last write time as local TDateTime; false when it cannot be read.
bool FileAge(const std::wstring& path, TDateTime& dateTime);
// Sets the last write time from a local DOS date-time; 0 or the error code.
int FileSetDate(const std::wstring& path, int32_t age);
int FileSetDate(HANDLE file, int32_t age);
// The size of a file, -1 when it cannot be read.
int64_t FileSizeOf(const std::wstring& path);

// ---- Searching ------------------------------------------------------------------

constexpr int faReadOnly = 0x01;
constexpr int faHidden = 0x02;
constexpr int faSysFile = 0x04;
constexpr int faVolumeID = 0x08;
constexpr int faDirectory = 0x10;
constexpr int faArchive = 0x20;
constexpr int faNormal = 0x80;
constexpr int faTemporary = 0x100;
constexpr int faSymLink = 0x400;
constexpr int faCompressed = 0x800;
constexpr int faAnyFile = 0x1FF;

struct TSearchRec {
    int32_t Time = 0;  // local DOS date-time of the last write
    int64_t Size = 0;
    int Attr = 0;
    std::wstring Name;
    int ExcludeAttr = 0;
    HANDLE FindHandle = INVALID_HANDLE_VALUE;
    WIN32_FIND_DATAW FindData = {};
    TDateTime TimeStamp() const;
};

// Entries whose hidden, system, directory or volume attributes are not asked
// for in attr are skipped. 0 when an entry was found, else the error code.
int FindFirst(const std::wstring& path, int attr, TSearchRec& rec);
int FindNext(TSearchRec& rec);
void FindClose(TSearchRec& rec);
