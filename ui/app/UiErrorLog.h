// The user interface's error log "ErrorRuv.log" in the data folder. Every
// caught failure builds one "Ruv err" line naming its operation; the line
// reaches the file only while the logging switch is on, and it is off in the
// product. Tests turn it on to check what would be written.
#pragma once

#include <string>

inline constexpr bool kUiLoggingSwitch = false;

bool UiLoggingEnabled();
void SetUiLoggingForTests(bool on);

// Data folder + "ErrorRuv.log", kept while its folder exists.
std::wstring GetUiErrorLogFile();

// Writes "[" + long time + "] " + text when the switch is on, suppress is
// unset and file is not empty. The file starts afresh when missing or when
// rewrite is set. Failures drop the line.
void WriteUiErrorLog(const std::wstring& text, const std::wstring& file, bool suppress = false, bool rewrite = false);

// "Ruv err (en:" + step + ") - [" + where + "]" + detail + " [Message=" + message + "]".
// where is the unit and routine ("Firewallunit.SetRegistryRules"); detail is
// what the routine adds between the brackets and the message.
std::wstring RuvErrorText(int step, const std::wstring& where, const std::wstring& detail, const std::wstring& message);

// The usual road of a caught failure: the line into the error log (the file
// name is only built when the line will be written).
void LogUiError(const std::wstring& text, bool suppress = false);
