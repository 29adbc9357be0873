// The error log and the provider's trace files in the data folder.
//
// Every caught failure becomes one line here, but only while the logging
// switch is on. It is off in every build of the deliverables; tests turn it
// on to check what would be written.
#pragma once

#include <string>

inline constexpr bool kLoggingSwitch = false;

bool LoggingEnabled();
void SetLoggingForTests(bool on);

// Data folder + "Error.log" (kept once built).
std::wstring GetErrorLogFile();

// Data folder + "lsp\" + the host program's file name + ".log", or
// "lsp\ALL.log" while the program path is still unknown.
std::wstring GetLspLogFile(const std::wstring& hostExePath);

// Appends one line, "[dd.mm hh:nn:ss] text" when stamped, in the ANSI code
// page. Creates the file's folder when missing. Opens and closes per line.
void WriteLogLine(const std::wstring& file, const std::wstring& text, bool stamp);

// The entry point for every other unit: writes a stamped line only when the
// switch is on and the line is not quiet. Never throws.
void WriteLog(const std::wstring& file, const std::wstring& text, bool quiet = false);

// WriteLog into the error log. The file name is only built (and the data
// folder only created) when the line will really be written.
void WriteErrorLog(const std::wstring& text, bool quiet = false);

// Forgets the kept file names (tests that move the data folder).
void ResetLogFileNames();
