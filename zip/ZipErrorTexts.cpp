/*
 * Turns a native error code into the message a failure handler sees. ZcErrorIndex maps the code to
 * one of the 41 texts, so several codes share a text. ZcErrorText fetches that text, and ZcFormat
 * fills its placeholders from the arguments in order. ZcErrorMessage chains these, puts the
 * component name in front and the padded code at the end.
 */
#include "zip/ZipErrorTexts.h"

#include <cstdio>

namespace zc {

namespace {

// The order of these texts is the message index; kIndexOfCode refers to them by position, so
// inserting or reordering one shifts every later code's message.
const wchar_t* const kTexts[41] = {
    L"Unknown error",
    L"Index out of bounds",
    L"Invalid compression mode. Mode must be in [0-9] range",
    L"Unexpected nil pointer",
    L"Invalid size or check sum of file or unsupported compression format",
    L"File name is blank. Specify appropriate file name",
    L"File \"%s\" not found",
    L"Archive is not open",
    L"SFXStub property is not specified",
    L"Cannot create file \"%s\"",
    L"Cannot create directory \"%s\"",
    L"Internal error. Update is not started",
    L"Cannot open file \"%s\"",
    L"Cannot proceed when update is not ended. Preceding EndUpdate call is required.",
    L"Cannot delete file \"%s\"",
    L"In-memory archive can be created only",
    L"File is open in read-only mode",
    L"Invalid compressed size, rfs.size = %d, count = %d",
    L"Invalid archive file.",
    L"Cannot create output file. Probably file is locked by another process. FileName = '%s'.",
    L"Archive is open. You should close it beore performing this operation.",
    L"Unable to create directory",
    L"Cannot find 64-bit directory end record",
    L"Cannot compress file '%s'. Zip64 mode is not enabled",
    L"Cannot open archive file. Opening aborted or invalid file",
    L"Write to stream error",
    L"Cannot place SFX stub on volume. Volume size limit is too small",
    L"Archive is damaged. Open failed",
    L"MakeSFX is not allowed for splitted or spanned archives. Set SFXStub before archive creation instead of MakeSFX",
    L"Archive already has SFX stub",
    L"Multi-volume archive is not allowed for custom stream",
    L"Multi-spanned archive is not allowed for modification. Use BeginUpdate/EndUpdate methods to add files several times",
    L"Deflate64 compression method is not supported",
    L"MakeSFX error",
    L"Hashed list of file names is invalid",
    L"Cannot delete folder \"%s\"",
    L"File name is too long: \r\n\"%s\"",
    L"Multiple transactions are not supported for multi-volume archives",
    L"Invalid InitVector index = %d. Index should be >= 0 and < %d",
    L"Disk is full. There is not enough free space on disk.",
    L"Invalid password. Cannot decompress encrypted file.",
};

// Message index of each native code 0..67, in code order.
const uint8_t kIndexOfCode[68] = {
    0,  1,  1,  1,  1,  2,  3,  1,  4,  5,   // 0-9
    5,  6,  6,  7,  7,  6,  1,  8,  6,  9,   // 10-19
    10, 1,  11, 9,  1,  11, 13, 14, 15, 5,   // 20-29
    6,  6,  16, 12, 17, 18, 19, 20, 6,  21,  // 30-39
    22, 23, 6,  23, 24, 24, 25, 26, 27, 28,  // 40-49
    29, 30, 31, 6,  6,  32, 33, 27, 34, 34,  // 50-59
    35, 36, 37, 38, 38, 39, 39, 40,          // 60-67
};

}  // namespace

// Any code outside the table, negative or above 67, reports the unknown-error message at index 0
// rather than reading past the table.
int ZcErrorIndex(int nativeError) {
    if (nativeError < 0 || nativeError > 67) return 0;
    return kIndexOfCode[nativeError];
}

// An out-of-range index falls back to the first text as well.
const wchar_t* ZcErrorText(int index) { return (index >= 0 && index < 41) ? kTexts[index] : kTexts[0]; }

// Only "%s" and "%d" count as placeholders; any other '%' sequence, and a '%' at the very end, is
// copied unchanged.
std::wstring ZcFormat(const std::wstring& text, const ZcErrorArgs& args) {
    std::wstring out;
    size_t next = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'%' && i + 1 < text.size() && (text[i + 1] == L's' || text[i + 1] == L'd')) {
            // A placeholder with no argument left is dropped, and surplus arguments are ignored.
            // For example, "size = %d, count = %d" with the arguments 10 and 3 gives "size = 10,
            // count = 3".
            if (next < args.size()) {
                const ZcErrorArg& a = args[next++];
                if (const auto* s = std::get_if<std::wstring>(&a))
                    out += *s;
                else
                    out += std::to_wstring(std::get<int64_t>(a));
            }
            // Skips the 's' or 'd' of the placeholder just handled.
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::wstring ZcErrorMessage(int nativeError, const std::wstring& componentName, const ZcErrorArgs& args) {
    std::wstring text = ZcErrorText(ZcErrorIndex(nativeError));
    // With no arguments the text is returned raw, so its placeholders stay visible in the message.
    if (!args.empty()) text = ZcFormat(text, args);
    if (!componentName.empty()) text = componentName + L": " + text;
    wchar_t code[16];
    // Non-negative codes come out zero-padded to five digits: 8 gives "00008".
    swprintf(code, 16, L"%05d", nativeError);  // five characters, blanks as "0"
    // A negative code is reformatted right-aligned; the loop below turns the leading blanks into
    // zeros, so -1 gives "000-1".
    if (nativeError < 0) swprintf(code, 16, L"%5d", nativeError);
    std::wstring c = code;
    for (auto& ch : c)
        if (ch == L' ') ch = L'0';
    return text + L" - Native error: " + c;
}

}  // namespace zc
