// Conversions between the wide strings we work in and the 8-bit forms that
// files and digests use, and the system's text for an error code.
#pragma once

#include <string>

#include <windows.h>

// Converts with the given code page (CP_ACP, CP_OEMCP, CP_UTF8 ...).
// Characters the code page lacks become whatever the conversion gives.
std::string WideToCodePage(const std::wstring& text, unsigned codePage);
std::wstring CodePageToWide(const std::string& text, unsigned codePage);

// Letter case as the user's locale maps it (what CharLowerBuffW and
// CharUpperBuffW give), without loading the window library: the provider
// is loaded into every program that uses sockets, console ones included.
std::wstring LowerCase(std::wstring text);
std::wstring UpperCase(std::wstring text);

// The file name part of a path: what follows the last '\', '/' or ':'.
std::wstring ExtractFileNamePart(const std::wstring& path);

// The system's message for an error code in the user's language, without the
// line break, blanks and final period it ends with; "" when the system has
// none. The one FormatMessageW wrapper of the tree.
std::wstring SystemErrorText(DWORD code);
