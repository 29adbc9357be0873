// Text files in the system code page, UTF-8 or UTF-16LE.
#pragma once

#include <string>

enum class TTextEncoding { Ansi, Utf8, Utf16LE };

// Decodes file bytes; a byte-order mark wins over the given encoding and is
// dropped. `detected` receives the encoding used.
std::wstring DecodeText(const std::string& bytes, TTextEncoding encoding, TTextEncoding* detected = nullptr);
// Encodes text, with the byte-order mark of UTF-8 and UTF-16LE first.
std::string EncodeText(const std::wstring& text, TTextEncoding encoding);
