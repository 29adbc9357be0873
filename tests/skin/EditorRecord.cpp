/*
 * Builds and reads, for tests, the byte records the header describes: a record starts zero-filled
 * at full size with the tag in its first four bytes, lowest byte first. Each text is copied into
 * its field, and the short and unterminated variants start from a sound record and cut or overfill
 * it.
 */
#include "tests/skin/EditorRecord.h"

#include <algorithm>

namespace skingen {

namespace {

void PutText(std::vector<uint8_t>& record, size_t offset, size_t size, const std::string& text) {
    // At most size - 1 bytes are copied, so the field's last byte keeps its zero; a 200-character
    // name keeps 127 characters.
    const size_t n = std::min(text.size(), size - 1);
    std::copy_n(text.begin(), n, record.begin() + static_cast<ptrdiff_t>(offset));
}

}  // namespace

std::vector<uint8_t> EditorRecord(const std::string& name, const std::string& directory, const std::string& options,
                                  uint32_t tag) {
    std::vector<uint8_t> record(kEditorRecordSize, 0);
    // Tag 0xA400 gives the bytes 00 A4 00 00.
    for (int i = 0; i < 4; ++i) record[i] = static_cast<uint8_t>(tag >> (8 * i));
    PutText(record, kEditorNameOffset, kEditorNameSize, name);
    PutText(record, kEditorDirOffset, kEditorDirSize, directory);
    PutText(record, kEditorTextOffset, kEditorTextSize, options);
    return record;
}

std::vector<uint8_t> ShortEditorRecord(const std::string& name, const std::string& directory,
                                       const std::string& options, size_t size) {
    auto record = EditorRecord(name, directory, options);
    // A size above the full one leaves the record whole.
    record.resize(std::min(size, record.size()));
    return record;
}

std::vector<uint8_t> UnterminatedEditorRecord(char fillName, char fillDirectory, char fillText) {
    auto record = EditorRecord("", "", "");
    std::fill_n(record.begin() + kEditorNameOffset, kEditorNameSize, static_cast<uint8_t>(fillName));
    std::fill_n(record.begin() + kEditorDirOffset, kEditorDirSize, static_cast<uint8_t>(fillDirectory));
    std::fill_n(record.begin() + kEditorTextOffset, kEditorTextSize, static_cast<uint8_t>(fillText));
    return record;
}

std::string EditorField(const std::vector<uint8_t>& record, size_t offset, size_t size) {
    std::string text;
    // A cut record yields only the bytes it has.
    for (size_t i = offset; i < offset + size && i < record.size() && record[i] != 0; ++i)
        text.push_back(static_cast<char>(record[i]));
    return text;
}

}  // namespace skingen
