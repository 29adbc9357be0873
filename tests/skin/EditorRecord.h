// The record the skin editor sends with WM_COPYDATA (WParam 7): a 32-bit
// little-endian tag 0xA400, then three fixed fields of 8-bit ANSI text,
// each zero-terminated within its field: the skin name, the skin directory
// and the whole "Options.dat" text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace skingen {

constexpr size_t kEditorRecordSize = 30646;
constexpr uint32_t kEditorRecordTag = 0xA400;
constexpr size_t kEditorNameOffset = 4, kEditorNameSize = 128;
constexpr size_t kEditorDirOffset = 132, kEditorDirSize = 513;
constexpr size_t kEditorTextOffset = 645, kEditorTextSize = 30001;
constexpr uintptr_t kEditorCopyDataCode = 7;  // the message's WParam

// A sound record: each text cut to its field less one byte for the zero.
std::vector<uint8_t> EditorRecord(const std::string& name, const std::string& directory, const std::string& options,
                                  uint32_t tag = kEditorRecordTag);
// A sound record's first size bytes (a record under the full size).
std::vector<uint8_t> ShortEditorRecord(const std::string& name, const std::string& directory,
                                       const std::string& options, size_t size = kEditorRecordSize - 1);
// A full-size record whose three fields are filled to their last byte with
// no terminator: the name with fillName repeated, the directory with
// fillDirectory, the text with fillText (each filler a character that
// shows where a reader ran past its field).
std::vector<uint8_t> UnterminatedEditorRecord(char fillName = 'N', char fillDirectory = 'D', char fillText = 'T');

// A field read back as text: up to its first zero or its end.
std::string EditorField(const std::vector<uint8_t>& record, size_t offset, size_t size);

}  // namespace skingen
