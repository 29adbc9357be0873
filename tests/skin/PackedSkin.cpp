/*
 * Writes packed skin files byte by byte and derives broken ones from a sound layout. Build writes
 * the magic, the count, and then each entry's length, name, size and deflated content. It can also
 * record where each field starts. BuildPack and PackPlaces both call it on the same layout, so the
 * offsets PackPlaces reports always match the bytes BuildPack writes. MakeVariant copies a sound
 * layout and changes one thing per variant, and it uses PackPlaces to find where to cut a
 * truncated file.
 */
#include "tests/skin/PackedSkin.h"

#include <zlib.h>

#include <algorithm>
#include <cctype>

namespace skingen {

namespace {

// The value is written low byte first, so 0x01020304 becomes 04 03 02 01. A negative value keeps
// its two's-complement bits through the unsigned cast, so -1 becomes FF FF FF FF.
void Le32(std::vector<uint8_t>& out, int32_t value) {
    const auto v = static_cast<uint32_t>(value);
    for (int s = 0; s < 32; s += 8) out.push_back(static_cast<uint8_t>(v >> s));
}

// The match ignores case, so "options.DAT" still counts as the options entry and is never treated
// as an image.
bool IsOptionsName(const std::string& name) {
    std::string upper = name;
    for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper == "OPTIONS.DAT";
}

std::vector<uint8_t> Build(const PackLayout& layout, std::vector<PackEntryPlace>* places) {
    std::vector<uint8_t> out;
    // The magic is forced to exactly 4 bytes: "ASz" gets one zero byte added, and "ASzfX" is cut
    // to "ASzf".
    std::string magic = layout.magic;
    magic.resize(4, '\0');
    out.insert(out.end(), magic.begin(), magic.end());
    // An override of the count is written as given, even when it does not match the number of
    // entries that follow.
    Le32(out, layout.count.value_or(static_cast<int32_t>(layout.entries.size())));
    for (const auto& e : layout.entries) {
        PackEntryPlace place;
        // Each offset is taken before its field is appended, so it points at that field's first
        // byte.
        place.nameLengthOffset = out.size();
        Le32(out, e.nameLength.value_or(static_cast<int32_t>(e.name.size())));
        place.nameOffset = out.size();
        out.insert(out.end(), e.name.begin(), e.name.end());
        place.sizeOffset = out.size();
        // S is the content's inflated size, not the stream's length. The format stores no
        // compressed length, so a stream's end is known only by inflating it.
        Le32(out, e.size.value_or(static_cast<int32_t>(e.content.size())));
        place.streamOffset = out.size();
        // Each entry's content becomes its own zlib stream, written right after S.
        const auto z = Deflate(e.content);
        out.insert(out.end(), z.begin(), z.end());
        place.streamEnd = out.size();
        if (places) places->push_back(place);
    }
    // Cutting only shortens the file; a limit at or past the end leaves it whole.
    if (layout.truncateTo && *layout.truncateTo < out.size()) out.resize(*layout.truncateTo);
    return out;
}

}  // namespace

// The buffer is sized by compressBound, so one compress2 call fits the result. On failure the
// result is an empty vector, which Build would write as an entry with no stream.
std::vector<uint8_t> Deflate(const std::vector<uint8_t>& bytes) {
    uLongf size = compressBound(static_cast<uLong>(bytes.size()));
    std::vector<uint8_t> z(size);
    if (compress2(z.data(), &size, bytes.data(), static_cast<uLong>(bytes.size()), Z_DEFAULT_COMPRESSION) != Z_OK)
        return {};
    z.resize(size);
    return z;
}

std::vector<uint8_t> BytesOf(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

std::vector<uint8_t> BuildPack(const PackLayout& layout) { return Build(layout, nullptr); }

// The bytes are built and thrown away; only the recorded offsets are kept.
std::vector<PackEntryPlace> PackPlaces(const PackLayout& layout) {
    std::vector<PackEntryPlace> places;
    Build(layout, &places);
    return places;
}

// The loop assumes the enum runs without gaps from Sound to NoOptions. A value added after
// NoOptions is left out until the bound changes.
std::vector<PackVariant> AllPackVariants() {
    std::vector<PackVariant> all;
    for (int v = static_cast<int>(PackVariant::Sound); v <= static_cast<int>(PackVariant::NoOptions); ++v)
        all.push_back(static_cast<PackVariant>(v));
    return all;
}

const char* PackVariantName(PackVariant variant) {
    switch (variant) {
        case PackVariant::Sound: return "Sound";
        case PackVariant::OptionsOnly: return "OptionsOnly";
        case PackVariant::WrongMagic: return "WrongMagic";
        case PackVariant::OptionsMixedCase: return "OptionsMixedCase";
        case PackVariant::LowerCaseImageName: return "LowerCaseImageName";
        case PackVariant::TruncatedStream: return "TruncatedStream";
        case PackVariant::SizeAboveInflated: return "SizeAboveInflated";
        case PackVariant::SizeBelowInflated: return "SizeBelowInflated";
        case PackVariant::NegativeCount: return "NegativeCount";
        case PackVariant::HugeCount: return "HugeCount";
        case PackVariant::NegativeNameLength: return "NegativeNameLength";
        case PackVariant::HugeNameLength: return "HugeNameLength";
        case PackVariant::NegativeSize: return "NegativeSize";
        case PackVariant::HugeSize: return "HugeSize";
        case PackVariant::NoOptions: return "NoOptions";
    }
    // This is reached only for a value outside the enum.
    return "?";
}

PackLayout MakeVariant(const PackLayout& sound, PackVariant variant) {
    PackLayout out = sound;
    // Both iterators point into the copy. lastImage is searched from the end, so it is the last
    // entry that is not the options.
    auto options =
        std::find_if(out.entries.begin(), out.entries.end(), [](const PackEntry& e) { return IsOptionsName(e.name); });
    auto lastImage = std::find_if(out.entries.rbegin(), out.entries.rend(),
                                  [](const PackEntry& e) { return !IsOptionsName(e.name); });
    switch (variant) {
        case PackVariant::Sound: break;
        case PackVariant::OptionsOnly:
            out.entries.erase(std::remove_if(out.entries.begin(), out.entries.end(),
                                             [](const PackEntry& e) { return !IsOptionsName(e.name); }),
                              out.entries.end());
            break;
        case PackVariant::WrongMagic: out.magic = "ASzg"; break;
        case PackVariant::OptionsMixedCase:
            // Only the options entry is renamed; image names are left as they are.
            if (options != out.entries.end()) options->name = "options.DAT";
            break;
        case PackVariant::LowerCaseImageName:
            for (auto& e : out.entries)
                if (!IsOptionsName(e.name))
                    for (auto& c : e.name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            break;
        case PackVariant::TruncatedStream: {
            // places.back() needs at least one entry. The cut falls halfway into the last stream:
            // a stream from byte 100 to byte 140 gives truncateTo = 120.
            const auto places = PackPlaces(out);
            const auto& last = places.back();
            out.truncateTo = last.streamOffset + (last.streamEnd - last.streamOffset) / 2;
            break;
        }
        case PackVariant::SizeAboveInflated:
            // The one-byte mismatch goes only into S; the content and its stream stay true.
            if (lastImage != out.entries.rend()) lastImage->size = static_cast<int32_t>(lastImage->content.size()) + 1;
            break;
        case PackVariant::SizeBelowInflated:
            if (lastImage != out.entries.rend()) lastImage->size = static_cast<int32_t>(lastImage->content.size()) - 1;
            break;
        case PackVariant::NegativeCount: out.count = -1; break;
        case PackVariant::HugeCount: out.count = 0x7FFFFFFF; break;
        // Per the header's precondition, the front entry is the options entry, so these four cases
        // break the options entry's fields.
        case PackVariant::NegativeNameLength: out.entries.front().nameLength = -1; break;
        case PackVariant::HugeNameLength: out.entries.front().nameLength = 0x7FFFFFFF; break;
        case PackVariant::NegativeSize: out.entries.front().size = -1; break;
        case PackVariant::HugeSize: out.entries.front().size = 0x7FFFFFFF; break;
        case PackVariant::NoOptions:
            out.entries.erase(std::remove_if(out.entries.begin(), out.entries.end(),
                                             [](const PackEntry& e) { return IsOptionsName(e.name); }),
                              out.entries.end());
            break;
    }
    return out;
}

}  // namespace skingen
