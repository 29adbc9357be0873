/*
 * Converts between file bytes and wide text. DecodeText lets a leading UTF-8 or UTF-16LE
 * byte-order mark override the requested encoding and strips that mark. EncodeText writes the same
 * mark before UTF-8 and UTF-16LE output, so text written by one is read back by the other without
 * naming the encoding.
 */
#include "toolkit/core/TextEncoding.h"

#include <windows.h>

#include "common/Text.h"

std::wstring DecodeText(const std::string& bytes, TTextEncoding encoding, TTextEncoding* detected) {
    size_t skip = 0;
    if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        encoding = TTextEncoding::Utf8;
        skip = 3;
    } else if (bytes.size() >= 2 && bytes.compare(0, 2, "\xFF\xFE") == 0) {
        encoding = TTextEncoding::Utf16LE;
        skip = 2;
    }
    if (detected) *detected = encoding;
    switch (encoding) {
        case TTextEncoding::Utf8:
            return CodePageToWide(bytes.substr(skip), CP_UTF8);
        case TTextEncoding::Utf16LE: {
            // Each unit is two bytes, low byte first, and the division drops an odd trailing byte:
            // 5 bytes after the mark give 2 units.
            std::wstring text((bytes.size() - skip) / 2, L'\0');
            for (size_t i = 0; i < text.size(); ++i)
                text[i] = static_cast<wchar_t>(static_cast<unsigned char>(bytes[skip + 2 * i]) |
                                               (static_cast<unsigned char>(bytes[skip + 2 * i + 1]) << 8));
            return text;
        }
        case TTextEncoding::Ansi:
            break;
    }
    // Ansi is only reached when no mark was found, so skip is 0 here and every byte is decoded.
    return CodePageToWide(bytes, CP_ACP);
}

std::string EncodeText(const std::wstring& text, TTextEncoding encoding) {
    switch (encoding) {
        case TTextEncoding::Utf8:
            return "\xEF\xBB\xBF" + WideToCodePage(text, CP_UTF8);
        case TTextEncoding::Utf16LE: {
            std::string bytes = "\xFF\xFE";
            for (wchar_t c : text) {
                // Low byte first, matching the FF FE mark written above.
                bytes.push_back(static_cast<char>(c & 0xFF));
                bytes.push_back(static_cast<char>((c >> 8) & 0xFF));
            }
            return bytes;
        }
        case TTextEncoding::Ansi:
            break;
    }
    return WideToCodePage(text, CP_ACP);
}
