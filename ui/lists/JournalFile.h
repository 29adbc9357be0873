// The event journal "events.log" in the data folder: ANSI text, one event per
// line ended by CR LF, kept at most 2 MiB by dropping its oldest part.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A journal above this many bytes is cut to its last kJournalKeep bytes.
inline constexpr int64_t kJournalLimit = 0x1FFFFF;
inline constexpr int64_t kJournalKeep = 0x200000;
// Lines dropped after the cut: the first one starts mid-line.
inline constexpr int kJournalDropLines = 300;

// Data folder + "events.log", kept while its folder exists.
std::wstring GetJournalFile();

// Appends text and CR LF in the ANSI code page, creating the folder and the
// file when missing, in one write. False when the text did not reach the
// file (the caller keeps what it would lose).
bool AppendLogLine(const std::wstring& text, const std::wstring& file);

// Size in bytes, 0 when the file cannot be opened.
int64_t GetFileSizeBytes(const std::wstring& file);

// base + N + extension for the first N = 1, 2, ... naming no file.
std::wstring GetFreeFileName(const std::wstring& base, const std::wstring& extension);

// The journal's lines (a line ends at CR, LF or CR LF) from at most its last
// kJournalKeep bytes: a journal that grew far past its limit (an older
// build, another writer) is never read whole. When the start was cut off,
// the first, partial line is left out. False when the file cannot be read.
bool ReadJournalLines(const std::wstring& file, std::vector<std::wstring>& lines);

// Keeps the journal within its limit (the event drain calls it before it
// appends): the last 2 MiB, then up to 300 lines shorter, written to a
// temporary file that replaces the journal in one step. Only the last 2 MiB
// are read, however large the journal grew. A cut writes one line into the
// error log with the bytes dropped and kept. Any failure leaves the journal
// as it was.
void TrimJournal();
// The same on a given file (tests).
void TrimJournalFile(const std::wstring& file);
