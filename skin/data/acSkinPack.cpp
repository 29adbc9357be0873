// The packed-skin reader. A packed file is read as untrusted data: every
// count is checked against what is left, each entry's stated size against
// what its compressed bytes can give and the limit of a whole skin before
// anything is made for it, each entry must give exactly the size it states
// with its stream ended and checked there, and a file without
// "Options.dat" is not a skin.
#include "skin/data/acSkinPack.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <cwctype>
#include <string>

#include "imaging/ZDecompression.h"
#include "toolkit/core/Object.h"

const wchar_t* const kNotPackedSkinText = L"Loaded data is not a packed skin file";

namespace {

const wchar_t* const kDamagedPackText = L"Packed skin data is damaged";
const wchar_t* const kNoOptionsText = L"Packed skin data has no Options.dat";

// Every entry needs its two counts and at least the smallest zlib stream.
constexpr int64_t kSmallestEntry = 4 + 4 + 8;
// Deflate gives at most about 1032 bytes for one (a run of 258-byte copies,
// two bits each), plus a few bytes of a block that ends at once.
constexpr int64_t kDeflateGreatestRatio = 1032;
constexpr int64_t kDeflateSlack = 1024;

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

// Inflates one entry's zlib stream into exactly size bytes (the storage is
// made at once: the size was bounded before). The entry is whole only when
// its stream ends, its check value matched, exactly at that size. The
// source is left just after the stream.
bool InflateEntry(TStream& data, int32_t size, TMemoryStream& out) {
    try {
        out.SetSize(size);
        TZDecompressionStream z(data);
        auto* bytes = static_cast<uint8_t*>(out.Memory());
        int64_t done = 0;
        while (done < size) {
            const int32_t got = z.Read(bytes + done, static_cast<int32_t>(size - done));
            if (got <= 0) return false;
            done += got;
        }
        // This read also moves the source to just after the stream's end.
        uint8_t extra = 0;
        if (z.Read(&extra, 1) != 0 || !z.Ended()) return false;
    } catch (const EZLibError&) {
        return false;
    }
    out.SetPosition(0);
    return true;
}

std::wstring TooLargeText(int64_t size) {
    return L"Packed skin file is larger than " + std::to_wstring(kMaxPackedSkinBytes / (1024 * 1024)) + L" MB (" +
           std::to_wstring(size) + L" bytes), more than a skin holds";
}

}  // namespace

TacSkinConvertor::~TacSkinConvertor() { Clear(); }

void TacSkinConvertor::Clear() {
    while (!Files.empty()) Files.pop_back();
    Options.reset();
    PackedData.reset();
    indexed_ = false;
}

const TacImageItem* TacSkinConvertor::FindFile(const std::wstring& name) const {
    const size_t count = std::min(Files.size(), static_cast<size_t>(std::max(ImageCount, 0)));
    if (!indexed_ || indexedFiles_ != count) {
        fileIndex_.clear();
        for (size_t i = 0; i < count; ++i) fileIndex_.emplace(Upper(Files[i].FileName), i);  // the first one wins
        indexedFiles_ = count;
        indexed_ = true;
    }
    const auto it = fileIndex_.find(Upper(name));
    return it == fileIndex_.end() ? nullptr : &Files[it->second];
}

void UnpackSkinData(std::unique_ptr<TacSkinConvertor>& convertor) {
    auto fail = [&](const wchar_t* text) {
        if (convertor) convertor->Clear();
        convertor.reset();
        throw Exception(text);
    };
    TMemoryStream* data = convertor ? convertor->Source() : nullptr;
    if (!data) fail(kNotPackedSkinText);
    if (data->Size() > kMaxPackedSkinBytes) fail(TooLargeText(data->Size()).c_str());
    data->SetPosition(0);
    char magic[4] = {};
    if (data->Read(magic, 4) != 4 || memcmp(magic, "ASzf", 4) != 0) fail(kNotPackedSkinText);

    int32_t n = 0;
    if (!ReadCount(*data, n) || n < 0) fail(kDamagedPackText);
    if (n > (data->Size() - data->Position()) / kSmallestEntry) fail(kDamagedPackText);
    convertor->ImageCount = n - 1;
    int64_t unpacked = 0;
    for (int32_t i = 0; i < n; ++i) {
        int32_t nameLength = 0;
        if (!ReadCount(*data, nameLength) || nameLength < 0 || nameLength > data->Size() - data->Position())
            fail(kDamagedPackText);
        std::string name(static_cast<size_t>(nameLength), '\0');
        if (nameLength > 0 && data->Read(name.data(), nameLength) != nameLength) fail(kDamagedPackText);
        int32_t size = 0;
        if (!ReadCount(*data, size) || size < 0) fail(kDamagedPackText);
        const std::wstring fileName = AnsiToWide(name);
        // A stated size is bounded before anything is made for it: by what
        // the compressed bytes left can give, and by the limit of a skin.
        const int64_t left = data->Size() - data->Position();
        if (size > left * kDeflateGreatestRatio + kDeflateSlack)
            fail((L"Packed skin entry \"" + fileName + L"\" states " + std::to_wstring(size) +
                  L" bytes, more than the " + std::to_wstring(left) + L" compressed bytes after it can give")
                     .c_str());
        if (size > kMaxUnpackedSkinBytes - unpacked)
            fail((L"Packed skin data unpacks to more than " + std::to_wstring(kMaxUnpackedSkinBytes / (1024 * 1024)) +
                  L" MB (entry \"" + fileName + L"\"), more than a skin holds")
                     .c_str());
        unpacked += size;
        auto content = std::make_unique<TMemoryStream>();
        if (!InflateEntry(*data, size, *content))
            fail((std::wstring(kDamagedPackText) + L" (entry \"" + fileName + L"\")").c_str());

        TacImageItem item;
        item.FileName = fileName;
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
    TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
    // The size is known before a byte is read: a file larger than a pack
    // can be is not read at all.
    const int64_t size = file.Size();
    if (size > kMaxPackedSkinBytes) {
        if (convertor) convertor->Clear();
        convertor.reset();
        throw Exception(TooLargeText(size));
    }
    if (convertor)
        convertor->Clear();
    else
        convertor = std::make_unique<TacSkinConvertor>();
    convertor->BorrowedData = nullptr;
    convertor->PackedData = std::make_unique<TMemoryStream>();
    convertor->PackedData->LoadFromStream(file);
    UnpackSkinData(convertor);
    if (freePackedData && convertor) convertor->PackedData.reset();
}
