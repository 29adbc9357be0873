// The packed-skin reader. A packed file is read as untrusted data: every
// count is checked against what is left, each entry is inflated into
// storage that grows with what the stream yields and must give exactly the
// size the entry states, and a file without "Options.dat" is not a skin.
#include "skin/data/acSkinPack.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <cwctype>

#include "imaging/ZDecompression.h"
#include "toolkit/core/Object.h"

const wchar_t* const kNotPackedSkinText = L"Loaded data is not a packed AlphaSkin file";

namespace {

const wchar_t* const kDamagedPackText = L"Packed skin data is damaged";
const wchar_t* const kNoOptionsText = L"Packed skin data has no Options.dat";

// Every entry needs its two counts and at least the smallest zlib stream.
constexpr int64_t kSmallestEntry = 4 + 4 + 8;
constexpr int32_t kInflatePiece = 64 * 1024;

std::wstring Upper(std::wstring s) {
    std::transform(s.begin(), s.end(), s.begin(), [](wchar_t c) { return static_cast<wchar_t>(towupper(c)); });
    return s;
}

std::wstring AnsiToWide(const std::string& s) {
    if (s.empty()) return {};
    const int n = MultiByteToWideChar(CP_ACP, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
    std::wstring w(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_ACP, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
    return w;
}

// Reads one 32-bit count; false at the end of the data.
bool ReadCount(TStream& data, int32_t& value) { return data.Read(&value, 4) == 4; }

// Inflates one entry's zlib stream into exactly size bytes; false when the
// stream ends early, yields more, or is not zlib data. The source is left
// just after the stream.
bool InflateEntry(TStream& data, int32_t size, TMemoryStream& out) {
    try {
        TZDecompressionStream z(data);
        std::vector<uint8_t> piece;
        int64_t left = size;
        while (left > 0) {
            const int32_t want = static_cast<int32_t>(std::min<int64_t>(left, kInflatePiece));
            piece.resize(static_cast<size_t>(want));
            const int32_t got = z.Read(piece.data(), want);
            if (got <= 0) return false;
            out.WriteBuffer(piece.data(), got);
            left -= got;
        }
        // The stream must end here: this read also moves the source to just
        // after the stream's end.
        uint8_t extra = 0;
        if (z.Read(&extra, 1) != 0) return false;
    } catch (const EZLibError&) {
        return false;
    }
    out.SetPosition(0);
    return true;
}

}  // namespace

TacSkinConvertor::~TacSkinConvertor() { Clear(); }

void TacSkinConvertor::Clear() {
    while (!Files.empty()) Files.pop_back();
    Options.reset();
    PackedData.reset();
}

void UnpackSkinData(std::unique_ptr<TacSkinConvertor>& convertor) {
    auto fail = [&](const wchar_t* text) {
        if (convertor) convertor->Clear();
        convertor.reset();
        throw Exception(text);
    };
    TMemoryStream* data = convertor ? convertor->Source() : nullptr;
    if (!data) fail(kNotPackedSkinText);
    data->SetPosition(0);
    char magic[4] = {};
    if (data->Read(magic, 4) != 4 || memcmp(magic, "ASzf", 4) != 0) fail(kNotPackedSkinText);

    int32_t n = 0;
    if (!ReadCount(*data, n) || n < 0) fail(kDamagedPackText);
    if (n > (data->Size() - data->Position()) / kSmallestEntry) fail(kDamagedPackText);
    convertor->ImageCount = n - 1;
    for (int32_t i = 0; i < n; ++i) {
        int32_t nameLength = 0;
        if (!ReadCount(*data, nameLength) || nameLength < 0 || nameLength > data->Size() - data->Position())
            fail(kDamagedPackText);
        std::string name(static_cast<size_t>(nameLength), '\0');
        if (nameLength > 0 && data->Read(name.data(), nameLength) != nameLength) fail(kDamagedPackText);
        int32_t size = 0;
        if (!ReadCount(*data, size) || size < 0) fail(kDamagedPackText);
        auto content = std::make_unique<TMemoryStream>();
        if (!InflateEntry(*data, size, *content)) fail(kDamagedPackText);

        TacImageItem item;
        item.FileName = AnsiToWide(name);
        const std::wstring upper = Upper(item.FileName);
        if (upper == L"OPTIONS.DAT") {
            convertor->Options = std::move(content);  // a later one replaces an earlier one
            continue;
        }
        item.IsBitmap = upper.size() >= 4 && upper.compare(upper.size() - 4, 4, L".BMP") == 0;
        item.FileStream = std::move(content);
        convertor->Files.push_back(std::move(item));
    }
    if (!convertor->Options) fail(kNoOptionsText);
}

void LoadPackedSkinFile(const std::wstring& fileName, std::unique_ptr<TacSkinConvertor>& convertor,
                        bool freePackedData) {
    const DWORD attributes = GetFileAttributesW(fileName.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return;
    if (convertor)
        convertor->Clear();
    else
        convertor = std::make_unique<TacSkinConvertor>();
    convertor->BorrowedData = nullptr;
    convertor->PackedData = std::make_unique<TMemoryStream>();
    convertor->PackedData->LoadFromFile(fileName);
    UnpackSkinData(convertor);
    if (freePackedData && convertor) convertor->PackedData.reset();
}
