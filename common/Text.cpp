/*
 * Converts text and looks up system text through Win32. Code-page conversions ask the system for
 * the output length with a first call and fill a string of that length with a second. Letter case
 * is mapped in place through LCMapStringEx, and error texts come from FormatMessageW with their
 * trailing blanks and period cut off.
 */
#include "common/Text.h"

#include <windows.h>

std::string WideToCodePage(const std::wstring& text, unsigned codePage) {
    if (text.empty()) return {};
    // With no output buffer the call returns only the needed length; zero or less means the
    // conversion failed, and the result is then empty.
    int n = WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                nullptr, nullptr);
    if (n <= 0) return {};
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), out.data(), n,
                        nullptr, nullptr);
    return out;
}

std::wstring CodePageToWide(const std::string& text, unsigned codePage) {
    if (text.empty()) return {};
    int n = MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    if (n <= 0) return {};
    std::wstring out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
    return out;
}

// Example: "C:\Apps\tool.exe" gives "tool.exe", "C:file" gives "file", and a path ending in a
// separator gives "".
std::wstring ExtractFileNamePart(const std::wstring& path) {
    size_t pos = path.find_last_of(L"\\/:");
    return pos == std::wstring::npos ? path : path.substr(pos + 1);
}

std::wstring SystemErrorText(DWORD code) {
    wchar_t* buffer = nullptr;
    DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                      FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    // FORMAT_MESSAGE_ALLOCATE_BUFFER makes the system allocate buffer, so it is released with
    // LocalFree whatever the length; an unknown code leaves length at zero and the text empty.
    std::wstring text = length && buffer ? std::wstring(buffer, length) : std::wstring();
    if (buffer) LocalFree(buffer);
    while (!text.empty() && (text.back() <= L' ' || text.back() == L'.')) text.pop_back();
    return text;
}

namespace {

std::wstring MapCase(std::wstring text, DWORD flags) {
    if (text.empty()) return text;
    int n = static_cast<int>(text.size());
    // Source and destination are the same buffer with the same count, so the result keeps the
    // input's length; the return value is not checked.
    LCMapStringEx(LOCALE_NAME_USER_DEFAULT, flags, text.data(), n, text.data(), n, nullptr, nullptr, 0);
    return text;
}

}  // namespace

std::wstring LowerCase(std::wstring text) { return MapCase(std::move(text), LCMAP_LOWERCASE); }
std::wstring UpperCase(std::wstring text) { return MapCase(std::move(text), LCMAP_UPPERCASE); }
