// Packed skin files (".asz"): the magic "ASzf", a signed 32-bit entry
// count N, then per entry a signed 32-bit name length L, L bytes of ANSI
// name, a signed 32-bit content size S and a zlib stream of the content;
// all integers little-endian. Besides the sound layout, every field can be
// given a wrong value so that readers can be tried on broken files.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace skingen {

constexpr char kPackMagic[] = "ASzf";

struct PackEntry {
    std::string name;  // ANSI bytes as written
    std::vector<uint8_t> content;
    // Written instead of the true length or size when set.
    std::optional<int32_t> nameLength;
    std::optional<int32_t> size;
};

struct PackLayout {
    std::string magic = kPackMagic;  // the first 4 bytes (cut or padded with zeros to 4)
    std::optional<int32_t> count;    // N written instead of the number of entries
    std::vector<PackEntry> entries;
    // The file is cut to this many bytes when set.
    std::optional<size_t> truncateTo;
};

// The bytes of the file.
std::vector<uint8_t> BuildPack(const PackLayout& layout);
// One zlib stream (RFC 1950) of the bytes.
std::vector<uint8_t> Deflate(const std::vector<uint8_t>& bytes);
std::vector<uint8_t> BytesOf(const std::string& text);

// Where each part of a sound pack lies, as BuildPack wrote it.
struct PackEntryPlace {
    size_t nameLengthOffset = 0;  // L
    size_t nameOffset = 0;
    size_t sizeOffset = 0;    // S
    size_t streamOffset = 0;  // first byte of the zlib stream
    size_t streamEnd = 0;     // first byte after it
};
std::vector<PackEntryPlace> PackPlaces(const PackLayout& layout);

// The broken and odd packs a reader must survive (made from a sound
// layout by MakeVariant).
enum class PackVariant {
    Sound,
    OptionsOnly,         // N = 1, only "Options.dat"
    WrongMagic,          // "ASzg" instead of "ASzf"
    OptionsMixedCase,    // the options entry named "options.DAT"
    LowerCaseImageName,  // image entries named in lower case ("button.bmp")
    TruncatedStream,     // cut in the middle of the last entry's zlib stream
    SizeAboveInflated,   // S of the last image entry one more than its content
    SizeBelowInflated,   // S of the last image entry one less than its content
    NegativeCount,       // N = -1
    HugeCount,           // N = 0x7FFFFFFF
    NegativeNameLength,  // L of the first entry -1
    HugeNameLength,      // L of the first entry 0x7FFFFFFF
    NegativeSize,        // S of the first entry -1
    HugeSize,            // S of the first entry 0x7FFFFFFF
    NoOptions,           // every entry but "Options.dat"
};
// Every variant, in the order above.
std::vector<PackVariant> AllPackVariants();
const char* PackVariantName(PackVariant variant);
// The layout of the variant; the sound layout's first entry must be the
// options and at least one image must follow.
PackLayout MakeVariant(const PackLayout& sound, PackVariant variant);

}  // namespace skingen
