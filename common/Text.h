// Conversions between the wide strings we work in and the 8-bit forms that
// files and digests use.
#pragma once

#include <string>

// Converts with the given code page (CP_ACP, CP_OEMCP, CP_UTF8 ...).
// Characters the code page lacks become whatever the conversion gives.
std::string WideToCodePage(const std::wstring& text, unsigned codePage);
std::wstring CodePageToWide(const std::string& text, unsigned codePage);

// The file name part of a path: what follows the last '\', '/' or ':'.
std::wstring ExtractFileNamePart(const std::wstring& path);
