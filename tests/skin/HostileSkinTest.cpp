// Hostile skins, made here from their headers and a few kilobytes: each
// gives a clear error or loads, in bounded time, and a skin that cannot be
// read leaves the skin in use whole (its tables, values, name and windows).
#include <windows.h>

#include <psapi.h>
#include <winioctl.h>

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <new>
#include <random>
#include <stdexcept>
#include <thread>
#include <tuple>

#include "skin/data/SkinnedWindows.h"
#include "skin/data/acSkinPack.h"
#include "tests/skin/ManagerFixture.h"
#include "toolkit/core/IniFiles.h"
#include "toolkit/core/SysUtils.h"
#include "toolkit/graphics/Bitmap.h"
#include "toolkit/graphics/JPEGImage.h"

namespace {

using namespace skingen;
using mgrtest::Wide;
using Clock = std::chrono::steady_clock;

// Within the bound with room for a loaded machine; each case takes
// a small part of it.
constexpr auto kPromptly = std::chrono::seconds(2);

// One entry written as given: its name, the size it states and its stream.
struct RawEntry {
    std::string name;
    int32_t size;
    std::vector<uint8_t> stream;
};

void Put32(std::vector<uint8_t>& out, int32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
}

std::vector<uint8_t> RawPack(const std::vector<RawEntry>& entries) {
    std::vector<uint8_t> out = {'A', 'S', 'z', 'f'};
    Put32(out, static_cast<int32_t>(entries.size()));
    for (const RawEntry& e : entries) {
        Put32(out, static_cast<int32_t>(e.name.size()));
        out.insert(out.end(), e.name.begin(), e.name.end());
        Put32(out, e.size);
        out.insert(out.end(), e.stream.begin(), e.stream.end());
    }
    return out;
}

RawEntry Whole(const std::string& name, const std::vector<uint8_t>& content) {
    return {name, static_cast<int32_t>(content.size()), Deflate(content)};
}

std::unique_ptr<TacSkinConvertor> ConvertorOf(const std::vector<uint8_t>& bytes) {
    auto c = std::make_unique<TacSkinConvertor>();
    c->PackedData = std::make_unique<TMemoryStream>();
    if (!bytes.empty()) c->PackedData->WriteBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
    return c;
}

// The error UnpackSkinData raises for the bytes ("" when it reads them),
// and how long it took.
struct Outcome {
    std::wstring error;
    Clock::duration took;
};
Outcome Unpack(const std::vector<uint8_t>& bytes) {
    auto convertor = ConvertorOf(bytes);
    const auto start = Clock::now();
    Outcome o;
    try {
        UnpackSkinData(convertor);
    } catch (const Exception& e) {
        o.error = e.Message();
    }
    o.took = Clock::now() - start;
    return o;
}

std::vector<uint8_t> OptionsText() { return BytesOf("[GLOBALINFO]\r\nDESCRIPTION=hostile\r\n"); }

bool Has(const std::wstring& text, const std::wstring& part) { return text.find(part) != std::wstring::npos; }

void WriteBytes(const std::wstring& path, const void* data, size_t size) {
    TMemoryStream s;
    if (size > 0) s.WriteBuffer(data, static_cast<int32_t>(size));
    s.SaveToFile(path);
}

std::string Narrow(const std::wstring& text) {
    std::string out;
    for (wchar_t c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

void PutBig32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

// A zlib stream of count zero bytes, made in pieces: after a full flush
// deflate starts afresh, so every further megabyte of zeros compresses to
// the same bytes, written again. The check value of count zeros is
// (count mod 65521) << 16 | 1.
std::vector<uint8_t> ZerosStream(uint64_t count) {
    constexpr size_t kPiece = 1 << 20;
    const std::vector<uint8_t> zeros(kPiece);
    z_stream z{};
    deflateInit(&z, Z_BEST_COMPRESSION);
    auto run = [&](size_t n, int flush) {
        std::vector<uint8_t> out(deflateBound(&z, static_cast<uLong>(n)) + 64);
        z.next_in = const_cast<Bytef*>(zeros.data());
        z.avail_in = static_cast<uInt>(n);
        z.next_out = out.data();
        z.avail_out = static_cast<uInt>(out.size());
        deflate(&z, flush);
        out.resize(out.size() - z.avail_out);
        return out;
    };
    std::vector<uint8_t> stream;
    const uint64_t pieces = count / kPiece;
    if (pieces > 0) stream = run(kPiece, Z_FULL_FLUSH);
    if (pieces > 1) {
        const std::vector<uint8_t> again = run(kPiece, Z_FULL_FLUSH);
        for (uint64_t i = 1; i < pieces; ++i) stream.insert(stream.end(), again.begin(), again.end());
    }
    std::vector<uint8_t> last = run(static_cast<size_t>(count % kPiece), Z_FINISH);
    deflateEnd(&z);
    stream.insert(stream.end(), last.begin(), last.end() - 4);
    PutBig32(stream, static_cast<uint32_t>(count % 65521) << 16 | 1);
    return stream;
}

void PutPngChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    PutBig32(out, static_cast<uint32_t>(data.size()));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    PutBig32(out, static_cast<uint32_t>(crc32(0, out.data() + start, static_cast<uInt>(out.size() - start))));
}

// A PNG from its header: width x height pixels of 8-bit RGBA whose rows
// are all zero, a few hundred kilobytes however large (its data fills it
// at deflate's ratio, so a decoder cannot tell it by its size).
std::vector<uint8_t> ZeroRowsPng(uint32_t width, uint32_t height) {
    std::vector<uint8_t> ihdr;
    PutBig32(ihdr, width);
    PutBig32(ihdr, height);
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    PutPngChunk(png, "IHDR", ihdr);
    PutPngChunk(png, "IDAT", ZerosStream(uint64_t{height} * (1 + uint64_t{width} * 4)));
    PutPngChunk(png, "IEND", {});
    return png;
}

// A BMP from its header: width x height pixels of one bit, all zero.
std::vector<uint8_t> ZeroBitsBmp(int32_t width, int32_t height) {
    const uint32_t stride = (static_cast<uint32_t>(width) + 31) / 32 * 4;
    const uint32_t bits = stride * static_cast<uint32_t>(height), offset = 14 + 40 + 8;
    std::vector<uint8_t> bmp = {'B', 'M'};
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) bmp.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    put32(offset + bits);
    put32(0);
    put32(offset);
    put32(40);
    put32(static_cast<uint32_t>(width));
    put32(static_cast<uint32_t>(height));
    bmp.insert(bmp.end(), {1, 0, 1, 0});  // one plane, one bit
    for (int i = 0; i < 6; ++i) put32(0);
    put32(0);
    put32(0x00FFFFFF);  // black, white
    bmp.resize(offset + bits);
    return bmp;
}

// The commit charge of this process (Wine gives it as PagefileUsage).
size_t PrivateBytes() {
    PROCESS_MEMORY_COUNTERS_EX counters = {};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof counters);
    return counters.PrivateUsage ? counters.PrivateUsage : counters.PagefileUsage;
}

// What run costs: its time, and the most private memory the process held
// above what it held before, sampled every millisecond by a thread of its
// own while run runs (the system's peak counts the life of the process).
struct Cost {
    Clock::duration took;
    size_t peakAbove;
};
template <class Run>
Cost CostOf(Run run) {
    const size_t before = PrivateBytes();
    std::atomic<bool> done{false};
    std::atomic<size_t> peak{before};
    std::thread sampler([&]() noexcept {
        while (!done) {
            const size_t now = PrivateBytes();
            if (now > peak) peak = now;
            Sleep(1);
        }
    });
    const auto start = Clock::now();
    run();
    const Clock::duration took = Clock::now() - start;
    done = true;
    sampler.join();
    const size_t after = PrivateBytes();
    const size_t most = std::max<size_t>(peak, after);
    return {took, most > before ? most - before : 0};
}
// What a skin that is refused (or loaded) may take above the skin in use.
constexpr size_t kFewMegabytes = 64u << 20;

// ---- The packed reader ---------------------------------------------------------

TEST(HostilePack, AStreamThatAsksForADictionaryIsDamagedAtOnce) {
    // The 94-byte case: the options' stream is a zlib stream with a preset
    // dictionary, which the reader cannot have.
    const std::vector<uint8_t> options = OptionsText();
    const std::string dictionary = "GLOBALINFO";
    z_stream z{};
    deflateInit(&z, Z_BEST_COMPRESSION);
    deflateSetDictionary(&z, reinterpret_cast<const Bytef*>(dictionary.data()), static_cast<uInt>(dictionary.size()));
    std::vector<uint8_t> stream(256);
    z.next_in = const_cast<Bytef*>(options.data());
    z.avail_in = static_cast<uInt>(options.size());
    z.next_out = stream.data();
    z.avail_out = static_cast<uInt>(stream.size());
    ASSERT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    stream.resize(z.total_out);
    deflateEnd(&z);
    const Outcome o = Unpack(RawPack({{"Options.dat", static_cast<int32_t>(options.size()), stream}}));
    EXPECT_EQ(o.error, L"Packed skin data is damaged (entry \"Options.dat\")");
    EXPECT_LT(o.took, kPromptly);
}

TEST(HostilePack, StatedSizesAreBoundedBeforeAnythingIsMade) {
    // Bombs by their headers: the stream is a few bytes, or a few kilobytes
    // of data follow it; no stated size is ever inflated or allocated.
    std::mt19937 random(43);
    std::vector<uint8_t> noise(70 * 1024);
    for (uint8_t& b : noise) b = static_cast<uint8_t>(random());
    const RawEntry options = Whole("Options.dat", OptionsText());
    const std::vector<uint8_t> someZeros = Deflate(std::vector<uint8_t>(4096));
    const std::vector<uint8_t> zeros40 = Deflate(std::vector<uint8_t>(40 << 20));
    const struct {
        const char* what;
        std::vector<RawEntry> entries;
        const wchar_t* error;
    } cases[] = {
        {"an image stating 1 GiB", {options, {"BIG.BMP", 1 << 30, someZeros}}, L"more than the"},
        {"an image stating 2^31 - 1", {options, {"BIG.BMP", 0x7FFFFFFF, someZeros}}, L"more than the"},
        {"options stating 1 GiB", {{"Options.dat", 1 << 30, someZeros}}, L"more than the"},
        // 65 MB is within what the 70 KB after it could give, but more
        // than a skin holds.
        {"an image stating 65 MB",
         {options, {"BIG.BMP", 65 << 20, someZeros}, Whole("NOISE.BIN", noise)},
         L"unpacks to more than 64 MB"},
        // Each of these is whole; together they are more than a skin holds.
        {"two images of 40 MB",
         {options, {"A.BMP", 40 << 20, zeros40}, {"B.BMP", 40 << 20, zeros40}},
         L"unpacks to more than 64 MB (entry \"B.BMP\")"},
    };
    for (const auto& c : cases) {
        const Outcome o = Unpack(RawPack(c.entries));
        EXPECT_TRUE(Has(o.error, c.error)) << c.what << ": " << Narrow(o.error);
        EXPECT_LT(o.took, kPromptly) << c.what;
    }
    // An entry that states what its stream truly gives, at a high ratio,
    // still reads.
    const std::vector<uint8_t> zeros(4 << 20);
    const Outcome o = Unpack(RawPack({options, Whole("ZEROS.BMP", zeros)}));
    EXPECT_EQ(o.error, L"");
}

TEST(HostilePack, ManyEmptyEntriesReadPromptly) {
    // 20 001 entries in about 500 KB.
    std::vector<RawEntry> entries = {Whole("Options.dat", OptionsText())};
    const std::vector<uint8_t> empty = Deflate({});
    for (int i = 0; i < 20000; ++i) {
        std::string name = "E";
        name += std::to_string(i);
        name += ".BMP";
        entries.push_back({name, 0, empty});
    }
    const std::vector<uint8_t> bytes = RawPack(entries);
    auto convertor = ConvertorOf(bytes);
    const auto start = Clock::now();
    UnpackSkinData(convertor);
    EXPECT_LT(Clock::now() - start, kPromptly);
    ASSERT_NE(convertor, nullptr);
    EXPECT_EQ(convertor->Files.size(), 20000u);
    EXPECT_EQ(convertor->FindFile(L"e19999.bmp"), &convertor->Files.back());
}

TEST(HostilePack, AnEntryIsWholeOnlyWhenItsStreamEndsAtItsSize) {
    const SkinGenerator skin;
    const std::vector<uint8_t> sound = BuildPack(skin.Layout());
    ASSERT_EQ(Unpack(sound).error, L"");
    // The sound pack cut by 1 to 6 bytes: the last stream loses its check
    // value, then its end.
    for (size_t cut = 1; cut <= 6; ++cut) {
        const Outcome o = Unpack(std::vector<uint8_t>(sound.begin(), sound.end() - static_cast<ptrdiff_t>(cut)));
        EXPECT_TRUE(Has(o.error, L"Packed skin data is damaged")) << cut << ": " << Narrow(o.error);
    }
    // A stream that gives the stated bytes but never ends (flushed, no
    // final block), and one whose check value is wrong.
    const std::vector<uint8_t> options = OptionsText();
    z_stream z{};
    deflateInit(&z, Z_DEFAULT_COMPRESSION);
    std::vector<uint8_t> open(256);
    z.next_in = const_cast<Bytef*>(options.data());
    z.avail_in = static_cast<uInt>(options.size());
    z.next_out = open.data();
    z.avail_out = static_cast<uInt>(open.size());
    ASSERT_EQ(deflate(&z, Z_SYNC_FLUSH), Z_OK);
    open.resize(z.total_out);
    deflateEnd(&z);
    const int32_t size = static_cast<int32_t>(options.size());
    EXPECT_TRUE(Has(Unpack(RawPack({{"Options.dat", size, open}})).error, L"damaged"));
    std::vector<uint8_t> wrongCheck = Deflate(options);
    wrongCheck.back() ^= 0x5A;
    EXPECT_TRUE(Has(Unpack(RawPack({{"Options.dat", size, wrongCheck}})).error, L"damaged"));
    EXPECT_EQ(Unpack(RawPack({{"Options.dat", size, Deflate(options)}})).error, L"");
}

// ---- Loading through the manager --------------------------------------------------

// A skin folder: "Options.dat" with the text, and the files.
void WriteSkinFolder(const std::wstring& folder, const std::string& options, const std::vector<SkinFile>& files) {
    CreateDirectoryW(folder.c_str(), nullptr);
    WriteBytes(folder + L"\\Options.dat", options.data(), options.size());
    for (const SkinFile& f : files) WriteBytes(folder + L"\\" + Wide(f.name), f.bytes.data(), f.bytes.size());
}

class HostileLoad : public mgrtest::ManagerTest {
protected:
    // The skin in use, as the tests compare it after a failed change.
    struct Snapshot {
        std::wstring name, description, path;
        bool active = false;
        size_t masks = 0, patterns = 0, sections = 0;
        std::vector<const TBitmap*> bitmaps;
        std::vector<const TJPEGImage*> pictures;
        const TBitmap* master = nullptr;
        int16_t globalInfo = 0, tabTop = 0;
        TColor button = 0;
        int skinChanged = 0;
    };
    Snapshot Take(const mgrtest::CommandSpyForm& spy) {
        Snapshot s;
        s.name = manager->SkinName();
        s.description = manager->SkinData->Description;
        s.path = manager->SkinData->SkinPath;
        s.active = manager->SkinData->Active;
        s.masks = manager->ma.size();
        s.patterns = manager->pa.size();
        s.sections = manager->gd.size();
        for (const TsMaskData& m : manager->ma) s.bitmaps.push_back(m.Bmp);
        for (const TsPatternData& p : manager->pa) s.pictures.push_back(p.Img);
        s.master = manager->MasterBitmap.get();
        s.globalInfo = manager->ConstData.IndexGLobalInfo;
        s.tabTop = manager->ConstData.IndexTabTop;
        s.button = Section("BUTTON").Color;
        s.skinChanged = spy.Count(scmSkinChanged);
        return s;
    }
    static void ExpectSame(const Snapshot& before, const Snapshot& after, const std::string& what) {
        EXPECT_EQ(after.name, before.name) << what;
        EXPECT_EQ(after.description, before.description) << what;
        EXPECT_EQ(after.path, before.path) << what;
        EXPECT_EQ(after.active, before.active) << what;
        EXPECT_EQ(after.masks, before.masks) << what;
        EXPECT_EQ(after.patterns, before.patterns) << what;
        EXPECT_EQ(after.sections, before.sections) << what;
        EXPECT_TRUE(after.bitmaps == before.bitmaps) << what << ": the mask table holds other bitmaps";
        EXPECT_TRUE(after.pictures == before.pictures) << what << ": the pattern table holds other pictures";
        EXPECT_EQ(after.master, before.master) << what;
        EXPECT_EQ(after.globalInfo, before.globalInfo) << what;
        EXPECT_EQ(after.tabTop, before.tabTop) << what;
        EXPECT_EQ(after.button, before.button) << what;
        EXPECT_EQ(after.skinChanged, before.skinChanged) << what << ": the windows were sent a skin";
    }

    // A skin of an "Options.dat" text alone, as a folder or pack.
    void WriteTextSkin(const std::wstring& name, const std::string& options, bool packed) {
        if (!packed) {
            WriteSkinFolder(dir / name, options, {});
            return;
        }
        PackLayout layout;
        layout.entries.resize(1);
        layout.entries[0].name = "Options.dat";
        layout.entries[0].content = BytesOf(options);
        const std::vector<uint8_t> pack = BuildPack(layout);
        WriteBytes(dir / (name + L".asz"), pack.data(), pack.size());
    }

    // The skin written as a folder or pack named name with one file's bytes
    // replaced.
    void WriteWithFile(const SkinGenerator& skin, const std::wstring& name, bool packed, const std::string& file,
                       const std::vector<uint8_t>& bytes) {
        if (packed) {
            PackLayout layout = skin.Layout();
            bool found = false;
            for (PackEntry& e : layout.entries)
                if (e.name == file) {
                    e.content = bytes;
                    found = true;
                }
            ASSERT_TRUE(found) << file;
            const std::vector<uint8_t> pack = BuildPack(layout);
            WriteBytes(dir / (name + L".asz"), pack.data(), pack.size());
            return;
        }
        WriteFolder(skin, name);
        WriteBytes(dir / (name + L"\\" + Wide(file)), bytes.data(), bytes.size());
    }
};

TEST_F(HostileLoad, AnErrorWhileReadingKeepsTheSkinInUseWhole) {
    auto spy = mgrtest::MakeSpyForm();
    SkinGenerator good;
    good.Set("GLOBALINFO", "DESCRIPTION", "good");
    Load(good, false, L"Good");
    ASSERT_TRUE(boxes.Texts().empty()) << Narrow(boxes.Texts()[0]);
    const Snapshot before = Take(*spy);
    ASSERT_GT(before.masks, 0u);

    SkinGenerator bad;
    bad.Set("GLOBALINFO", "DESCRIPTION", "bad");
    bad.Set("BUTTON", "COLOR", 0x010203);
    const MaskExpect* image = nullptr;
    for (const MaskExpect& m : bad.Images())
        if (!m.inMaster && m.form == ImageForm::Bang && m.file != FileKind::Png) image = &m;
    ASSERT_NE(image, nullptr);
    const MaskExpect* png = nullptr;
    for (const MaskExpect& m : bad.Images())
        if (m.file == FileKind::Png) png = &m;

    int n = 0;
    for (const bool packed : {false, true}) {
        const struct {
            const char* what;
            std::string file;
            std::vector<uint8_t> bytes;
        } files[] = {
            {"a zero-byte bitmap", image->fileName, {}},
            {"a bitmap of a header only", image->fileName, std::vector<uint8_t>{'B', 'M', 1, 2, 3}},
            {"a damaged PNG", png ? png->fileName : image->fileName, std::vector<uint8_t>(40, 0x89)},
        };
        for (const auto& f : files) {
            const std::string what = std::string(f.what) + (packed ? " in a pack" : " in a folder");
            const std::wstring name = L"Bad" + std::to_wstring(++n);
            WriteWithFile(bad, name, packed, f.file, f.bytes);
            boxes.Clear();
            manager->SetSkinName(name);
            EXPECT_EQ(boxes.Texts().size(), 1u) << what;
            ExpectSame(before, Take(*spy), what);
        }
        // Values that stop the read half-way through the tables.
        for (const auto& [section, key, value] :
             {std::tuple<std::string, std::string, std::string>{"GLOBALINFO", "SHADOW1BLUR", "blur"},
              {"BUTTON", "GLYPHMASK", "^12ab,0000,0012,0012,1,0"}}) {
            SkinGenerator odd = bad;
            odd.Set(section, key, value);
            const std::wstring name = L"Bad" + std::to_wstring(++n);
            if (packed)
                WritePacked(odd, name);
            else
                WriteFolder(odd, name);
            boxes.Clear();
            manager->SetSkinName(name);
            EXPECT_EQ(boxes.Texts().size(), 1u) << key;
            ExpectSame(before, Take(*spy), key + (packed ? " in a pack" : " in a folder"));
        }
    }
    // A whole skin still takes the place of the one in use.
    Load(bad, true, L"Whole");
    EXPECT_EQ(manager->SkinName(), L"Whole");
    EXPECT_EQ(manager->SkinData->Description, L"bad");
    EXPECT_EQ(spy->Count(scmSkinChanged), before.skinChanged + 1);
}

TEST_F(HostileLoad, AFirstSkinThatCannotBeReadLeavesNoSkin) {
    SkinGenerator bad;
    bad.Set("GLOBALINFO", "SHADOW1BLUR", "blur");
    auto spy = mgrtest::MakeSpyForm();
    Load(bad, false, L"Bad");
    EXPECT_EQ(boxes.Texts().size(), 1u);
    EXPECT_FALSE(manager->SkinData->Active);
    EXPECT_TRUE(manager->ma.empty());
    EXPECT_TRUE(manager->gd.empty());
    EXPECT_EQ(spy->Count(scmSkinChanged), 0);
}

TEST_F(HostileLoad, ALowerCaseMasterBitmapIsFoundInAPackAsInAFolder) {
    SkinGenerator skin;
    std::string lower = skin.MasterFileName();
    for (char& c : lower) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    skin.Set("GLOBALINFO", "MASTERBITMAP", lower);
    ASSERT_NE(skin.Value("GLOBALINFO", "MASTERBITMAP"), skin.MasterFileName());
    const Image& master = skin.Master();
    for (const bool packed : {false, true}) {
        Load(skin, packed, packed ? L"Packed" : L"Folder");
        ASSERT_TRUE(boxes.Texts().empty()) << Narrow(boxes.Texts()[0]);
        ASSERT_NE(manager->MasterBitmap, nullptr);
        EXPECT_EQ(manager->MasterBitmap->Width(), master.width) << packed;
        EXPECT_EQ(manager->MasterBitmap->Height(), master.height) << packed;
    }
}

// Options.dat texts that a walk over every chain and line made cost
// minutes: each loads or is refused promptly.
TEST_F(HostileLoad, LongChainsManySectionsAndLongLinesLoadOrAreRefusedPromptly) {
    auto timed = [&](const std::string& text, const std::wstring& name) {
        const std::wstring folder = dir / name;
        CreateDirectoryW(folder.c_str(), nullptr);
        WriteBytes(folder + L"\\Options.dat", text.data(), text.size());
        boxes.Clear();
        const auto start = Clock::now();
        manager->SetSkinName(name);
        return Clock::now() - start;
    };
    // A chain of 2000 sections, the root holding the values: every section
    // inherits them.
    std::string chain = "[GLOBALINFO]\r\nDESCRIPTION=chain\r\n[S0]\r\nCOLOR=123456\r\nGRADIENTDATA=1;2;3;4;5\r\n";
    for (int i = 1; i < 2000; ++i) {
        chain += "[S";
        chain += std::to_string(i);
        chain += "]\r\nPARENTCLASS=S";
        chain += std::to_string(i - 1);
        chain += "\r\n";
    }
    EXPECT_LT(timed(chain, L"Chain"), kPromptly);
    EXPECT_TRUE(boxes.Texts().empty());
    EXPECT_EQ(manager->SkinName(), L"Chain");
    EXPECT_EQ(Section("S1999").Color, 123456);
    EXPECT_EQ(Section("S1999").GradientData, L"1;2;3;4;5");

    // The same chain closed into a loop: nothing is found.
    std::string loop = chain;
    const size_t at = loop.find("[S0]\r\nCOLOR=123456\r\nGRADIENTDATA=1;2;3;4;5\r\n");
    loop.replace(at, std::string("[S0]\r\nCOLOR=123456\r\nGRADIENTDATA=1;2;3;4;5\r\n").size(),
                 "[S0]\r\nPARENTCLASS=S1999\r\n");
    EXPECT_LT(timed(loop, L"Loop"), kPromptly);
    EXPECT_EQ(manager->SkinName(), L"Loop");
    EXPECT_EQ(Section("S1000").Color, 0xFFFFFF);

    // 60 000 keys in one section load.
    std::string keys = "[GLOBALINFO]\r\nDESCRIPTION=keys\r\n[MANY]\r\n";
    for (int i = 0; i < 60000; ++i) {
        const std::string n = std::to_string(i);
        keys += "K";
        keys += n;
        keys += "=";
        keys += n;
        keys += "\r\n";
    }
    EXPECT_LT(timed(keys, L"Keys"), kPromptly);
    EXPECT_TRUE(boxes.Texts().empty());
    EXPECT_EQ(manager->SkinName(), L"Keys");

    // Beyond the limits: refused with the reason, the skin in use kept.
    std::string manyKeys = "[GLOBALINFO]\r\n[MANY]\r\n";
    for (int i = 0; i < 200000; ++i) {
        const std::string n = std::to_string(i);
        manyKeys += "K";
        manyKeys += n;
        manyKeys += "=1\r\n";
    }
    std::string sections = "[GLOBALINFO]\r\n";
    for (int i = 0; i < 50000; ++i) {
        sections += "[S";
        sections += std::to_string(i);
        sections += "]\r\n";
    }
    // A gradient of 200 000 characters that a hundred sections inherit.
    std::string inherited = "[GLOBALINFO]\r\n[G0]\r\nGRADIENTDATA=";
    for (int i = 0; i < 20000; ++i) inherited += "1;2;3;4;5;";
    inherited += "\r\n";
    for (int i = 1; i <= 100; ++i) {
        inherited += "[G";
        inherited += std::to_string(i);
        inherited += "]\r\nPARENTCLASS=G0\r\n";
    }
    std::string hugeLine = "[GLOBALINFO]\r\nDESCRIPTION=" + std::string(20 << 20, 'x') + "\r\n";
    const struct {
        const std::string* text;
        const wchar_t* name;
        const wchar_t* reason;
    } refused[] = {
        {&manyKeys, L"ManyKeys", L"more than 65536 lines"},
        {&sections, L"Sections", L"more than 2048 sections"},
        {&inherited, L"Inherited", L"characters of gradient data"},
        {&hugeLine, L"Huge", L"larger than 4 MB"},
    };
    for (const auto& r : refused) {
        EXPECT_LT(timed(*r.text, r.name), kPromptly) << Narrow(r.name);
        ASSERT_EQ(boxes.Texts().size(), 1u) << Narrow(r.name);
        EXPECT_TRUE(Has(boxes.Texts()[0], r.reason)) << Narrow(boxes.Texts()[0]);
        EXPECT_EQ(manager->SkinName(), L"Keys");
    }
}

// ---- What a skin's pictures cost -----------------------------------------------------

// A picture of 2000 x 2000 zero rows (15 KB) named by many keys of one
// section: decoded once and shared by every key, however many there are.
TEST_F(HostileLoad, AFileNamedByManyKeysIsDecodedOnce) {
    auto spy = mgrtest::MakeSpyForm();
    Load(SkinGenerator(), false, L"Good");
    ASSERT_TRUE(boxes.Texts().empty()) << Narrow(boxes.Texts()[0]);
    const std::vector<uint8_t> png = ZeroRowsPng(2000, 2000);
    ASSERT_LT(png.size(), 64u << 10);
    for (const int keys : {50, 400, 4000}) {
        SCOPED_TRACE(keys);
        std::string options = "[GLOBALINFO]\r\nDESCRIPTION=shared\r\n[MANY]\r\n";
        for (int i = 0; i < keys; ++i) {
            options += "K";
            options += std::to_string(i);
            options += "=!A.PNG!1!0!0\r\n";
        }
        const std::wstring name = L"Keys" + std::to_wstring(keys);
        WriteSkinFolder(dir / name, options, {{"A.PNG", png}});
        boxes.Clear();
        const Cost cost = CostOf([&] { manager->SetSkinName(name); });
        ASSERT_LT(cost.took, kPromptly);
        ASSERT_LT(cost.peakAbove, kFewMegabytes);
        ASSERT_TRUE(boxes.Texts().empty()) << Narrow(boxes.Texts()[0]);
        EXPECT_EQ(manager->SkinName(), name);
        EXPECT_TRUE(manager->SkinData->Active);
        ASSERT_EQ(manager->ma.size(), static_cast<size_t>(keys));
        const TBitmap* picture = manager->ma[0].Bmp;
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->Width(), 2000);
        EXPECT_EQ(std::count_if(manager->ma.begin(), manager->ma.end(),
                                [&](const TsMaskData& m) { return m.Bmp == picture; }),
                  keys);
    }
}

// Pictures beyond what a skin may cost, each from its header and at most a
// few megabytes: refused with the reason before they are decoded, in a
// folder or a pack, the skin in use kept whole and applied.
TEST_F(HostileLoad, PicturesBeyondTheLimitsAreRefusedBeforeTheyAreDecoded) {
    auto spy = mgrtest::MakeSpyForm();
    Load(SkinGenerator(), false, L"Good");
    ASSERT_TRUE(boxes.Texts().empty()) << Narrow(boxes.Texts()[0]);
    const Snapshot before = Take(*spy);
    const std::vector<uint8_t> huge = ZeroRowsPng(12000, 12000);
    ASSERT_LT(huge.size(), 1u << 20);
    const std::vector<uint8_t> big = ZeroRowsPng(2000, 2000);
    const std::vector<uint8_t> bits = ZeroBitsBmp(5000, 5000);
    const std::string head = "[GLOBALINFO]\r\nDESCRIPTION=costly\r\n";
    // Three pictures of 25 MB each: two are what a skin may hold, and the
    // third is refused before it is decoded, so that at no time does the
    // read take more than the limit.
    const std::vector<uint8_t> quarter = ZeroRowsPng(2500, 2500);
    const std::string three = head + "[THREE]\r\nA=!A.PNG!1!0!0\r\nB=!B.PNG!1!0!0\r\nC=!C.PNG!1!0!0\r\n";
    const struct {
        const char* what;
        std::string options;
        std::vector<SkinFile> files;
        const wchar_t* reason;
        size_t allowed;  // memory above the skin in use
    } cases[] = {
        {"a PNG of 12000 x 12000 zero rows",
         head + "[ONE]\r\nK=!A.PNG!1!0!0\r\n",
         {{"A.PNG", huge}},
         L"\"A.PNG\" is 12000 x 12000 pixels",
         kFewMegabytes},
        {"a bitmap of 5000 x 5000 bits",
         head + "[ONE]\r\nK=B.BMP\r\n",
         {{"B.BMP", bits}},
         L"\"B.BMP\" is 5000 x 5000 pixels",
         kFewMegabytes},
        {"a master bitmap of 5000 x 5000 bits",
         "[GLOBALINFO]\r\nMASTERBITMAP=M.BMP\r\n",
         {{"M.BMP", bits}},
         L"\"M.BMP\" is 5000 x 5000 pixels",
         kFewMegabytes},
        {"three pictures of 2500 x 2500",
         three,
         {{"A.PNG", quarter}, {"B.PNG", quarter}, {"C.PNG", quarter}},
         L"hold more than 64 MB (image \"C.PNG\")",
         static_cast<size_t>(kMaxSkinImageBytes)},
    };
    int n = 0;
    for (const auto& c : cases)
        for (const bool packed : {false, true}) {
            const std::string what = std::string(c.what) + (packed ? " in a pack" : " in a folder");
            const std::wstring name = L"Costly" + std::to_wstring(++n);
            if (packed) {
                PackLayout layout;
                layout.entries.resize(c.files.size() + 1);
                layout.entries[0].name = "Options.dat";
                layout.entries[0].content = BytesOf(c.options);
                for (size_t i = 0; i < c.files.size(); ++i) {
                    layout.entries[i + 1].name = c.files[i].name;
                    layout.entries[i + 1].content = c.files[i].bytes;
                }
                const std::vector<uint8_t> pack = BuildPack(layout);
                WriteBytes(dir / (name + L".asz"), pack.data(), pack.size());
            } else {
                WriteSkinFolder(dir / name, c.options, c.files);
            }
            boxes.Clear();
            const Cost cost = CostOf([&] { manager->SetSkinName(name); });
            EXPECT_LT(cost.took, kPromptly) << what;
            EXPECT_LT(cost.peakAbove, c.allowed) << what;
            ASSERT_EQ(boxes.Texts().size(), 1u) << what;
            EXPECT_TRUE(Has(boxes.Texts()[0], c.reason)) << what << ": " << Narrow(boxes.Texts()[0]);
            ExpectSame(before, Take(*spy), what);
        }
}

// A file made larger by bytes of zeros that are not written (the file
// system keeps a hole where it can): its size is what a reader sees.
bool AddZerosWithoutWriting(const std::wstring& path, int64_t bytes) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD returned = 0;
    DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &returned, nullptr);  // where it can
    LARGE_INTEGER end{};
    end.QuadPart = bytes;
    const bool done = SetFilePointerEx(file, end, nullptr, FILE_END) && SetEndOfFile(file);
    CloseHandle(file);
    return done;
}

TEST_F(HostileLoad, APackLargerThanAPackCanBeIsRefusedBeforeItIsRead) {
    auto spy = mgrtest::MakeSpyForm();
    Load(SkinGenerator(), false, L"Good");
    ASSERT_TRUE(boxes.Texts().empty()) << Narrow(boxes.Texts()[0]);
    const Snapshot before = Take(*spy);
    // A whole packed skin followed by 300 MB of zeros.
    SkinGenerator padded;
    padded.Set("GLOBALINFO", "DESCRIPTION", "padded");
    const std::wstring file = dir / L"Padded.asz";
    ASSERT_TRUE(padded.WritePacked(file));
    ASSERT_TRUE(AddZerosWithoutWriting(file, int64_t{300} << 20));
    WIN32_FILE_ATTRIBUTE_DATA data{};
    ASSERT_TRUE(GetFileAttributesExW(file.c_str(), GetFileExInfoStandard, &data));
    ASSERT_GT((int64_t{data.nFileSizeHigh} << 32 | data.nFileSizeLow), int64_t{300} << 20);
    boxes.Clear();
    const Cost cost = CostOf([&] { manager->SetSkinName(L"Padded"); });
    EXPECT_LT(cost.took, kPromptly);
    EXPECT_LT(cost.peakAbove, kFewMegabytes);
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_TRUE(Has(boxes.Texts()[0], L"Packed skin file is larger than 80 MB")) << Narrow(boxes.Texts()[0]);
    ExpectSame(before, Take(*spy), "a pack followed by 300 MB of zeros");
    // The same pack without the zeros is a skin.
    ASSERT_TRUE(padded.WritePacked(file));
    manager->SetSkinName(L"Padded");
    EXPECT_EQ(manager->SkinData->Description, L"padded");
}

// A skin folder's 100 pictures each followed by 33 MB of zeros (holes on
// disk, under what one file may have; 3.3 GB together): the loader reads no
// more of a folder than a packed skin may unpack to, and refuses the skin
// with the reason at the file that would go beyond it, before reading that
// file (the second).
TEST_F(HostileLoad, AFolderIsReadNoFurtherThanAPackUnpacks) {
    auto spy = mgrtest::MakeSpyForm();
    constexpr int kFiles = 100;
    const std::vector<uint8_t> small = EncodeBmp(Image(8, 8, GreyPixel(90)), 24);
    std::string options = "[GLOBALINFO]\r\nDESCRIPTION=small\r\n[BUTTON]\r\nCOLOR=0\r\n[SMALL]\r\n";
    std::vector<SkinFile> files;
    for (int i = 0; i < kFiles; ++i) {
        const std::string file = "F" + std::to_string(i) + ".BMP";
        options += "K" + std::to_string(i) + "=" + file + "\r\n";
        files.push_back({file, small});
    }
    // Unpadded, the same pictures are a skin.
    WriteSkinFolder(dir / L"Small", options, files);
    manager->SetSkinName(L"Small");
    ASSERT_TRUE(boxes.Texts().empty()) << Narrow(boxes.Texts()[0]);
    ASSERT_EQ(manager->ma.size(), static_cast<size_t>(kFiles));
    const Snapshot before = Take(*spy);

    WriteSkinFolder(dir / L"Padded", options, files);
    for (const SkinFile& f : files)
        ASSERT_TRUE(AddZerosWithoutWriting(dir / (L"Padded\\" + Wide(f.name)), int64_t{33} << 20)) << f.name;
    boxes.Clear();
    const Cost cost = CostOf([&] { manager->SetSkinName(L"Padded"); });
    EXPECT_LT(cost.took, kPromptly);
    EXPECT_LT(cost.peakAbove, kFewMegabytes);
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_TRUE(Has(boxes.Texts()[0], L"Skin folder files come to more than 64 MB (file \"F1.BMP\")"))
        << Narrow(boxes.Texts()[0]);
    ExpectSame(before, Take(*spy), "a folder of pictures padded with zeros");
}

// JPEG patterns keep their file with their picture: two of 1000 x 900,
// each followed by 30 MB of zeros (within what a folder may be read for),
// hold more than a skin may and are refused at the one that goes beyond
// it, before it is decoded; the same pictures unpadded are the skin's
// patterns.
TEST_F(HostileLoad, APatternsFileCountsWithItsPicture) {
    if (!JpegEncoderAvailable()) GTEST_SKIP() << "no JPEG encoder";
    auto spy = mgrtest::MakeSpyForm();
    const std::vector<uint8_t> jpeg = EncodeJpeg(Image(1000, 900, GreyPixel(120)), 80);
    ASSERT_FALSE(jpeg.empty());
    const std::string options =
        "[GLOBALINFO]\r\nDESCRIPTION=patterns\r\n[BUTTON]\r\nCOLOR=0\r\n[FORM]\r\nPATTERN=A.JPG\r\n"
        "[PANEL]\r\nPATTERN=B.JPG\r\n";
    const std::vector<SkinFile> files = {{"A.JPG", jpeg}, {"B.JPG", jpeg}};
    WriteSkinFolder(dir / L"Patterns", options, files);
    manager->SetSkinName(L"Patterns");
    ASSERT_TRUE(boxes.Texts().empty()) << Narrow(boxes.Texts()[0]);
    ASSERT_EQ(manager->pa.size(), 2u);
    const Snapshot before = Take(*spy);

    WriteSkinFolder(dir / L"Padded", options, files);
    for (const SkinFile& f : files)
        ASSERT_TRUE(AddZerosWithoutWriting(dir / (L"Padded\\" + Wide(f.name)), int64_t{30} << 20)) << f.name;
    boxes.Clear();
    manager->SetSkinName(L"Padded");
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_TRUE(Has(boxes.Texts()[0], L"hold more than 64 MB (image \"B.JPG\")")) << Narrow(boxes.Texts()[0]);
    ExpectSame(before, Take(*spy), "patterns padded with zeros");
}

// Words 5 to 9 of a "!" value (the border widths and the drawing mode) and
// its counts are 16-bit values: what a skin writes beyond them keeps its
// low 16 bits, as the fixed columns of the master bitmap's forms do.
TEST_F(HostileLoad, BangWordsAreSixteenBitValues) {
    SkinGenerator skin;
    MaskRequest plain;
    plain.fileName = "WIDE.BMP";
    const MaskExpect& wide = skin.AddImage("WIDE", "BORDERSMASK", plain);
    const struct {
        const char* words;
        int imageCount, maskType, wl, wt, wr, wb, drawMode;
    } rows[] = {
        {"!1!0!0!65537!-65535!70000!-70000!65538", 1, 0, 1, 1, 4464, -4464, 2},
        {"!65537!65536!0!32767!32768!-32768!-32769!98304", 1, 0, 32767, -32768, -32768, 32767, -32768},
    };
    for (const auto& r : rows) {
        skin.Options().Set("WIDE", "BORDERSMASK", "!" + wide.fileName + r.words);
        Load(skin, false, L"Wide");
        ASSERT_TRUE(boxes.Texts().empty()) << Narrow(boxes.Texts()[0]);
        const TsMaskData* m = Mask("WIDE", "BORDERSMASK");
        ASSERT_NE(m, nullptr) << r.words;
        EXPECT_EQ(m->ImageCount, r.imageCount) << r.words;
        EXPECT_EQ(m->MaskType, r.maskType) << r.words;
        EXPECT_EQ(m->WL, r.wl) << r.words;
        EXPECT_EQ(m->WT, r.wt) << r.words;
        EXPECT_EQ(m->WR, r.wr) << r.words;
        EXPECT_EQ(m->WB, r.wb) << r.words;
        EXPECT_EQ(m->DrawMode, r.drawMode) << r.words;
    }
}

// Many masks and a long PARENTCLASS chain: a look-up at paint time walks
// the chain over hashed tables once per section and name, not the whole
// mask table at every step.
TEST_F(HostileLoad, LookUpsStayFastWithManyMasks) {
    constexpr int kSections = 2000, kKeys = 25;
    std::string options = "[GLOBALINFO]\r\nDESCRIPTION=masks\r\n";
    for (int i = 0; i < kSections; ++i) {
        const char* const border = "=^0000,0000,0010,0010,0001,0001,0001,0001,1,0,1,0\r\n";
        options += "[S";
        options += std::to_string(i);
        options += "]\r\n";
        if (i > 0) {
            options += "PARENTCLASS=S";
            options += std::to_string(i - 1);
            options += "\r\n";
        } else {
            options += "ROOTONLY";
            options += border;
        }
        for (int k = 0; k < kKeys; ++k) {
            options += "K";
            options += std::to_string(k);
            options += border;
        }
    }
    WriteSkinFolder(dir / L"Masks", options, {});
    manager->SetSkinName(L"Masks");
    ASSERT_TRUE(boxes.Texts().empty()) << Narrow(boxes.Texts()[0]);
    ASSERT_EQ(manager->ma.size(), static_cast<size_t>(kSections * kKeys + 1));

    // Every section asks for a mask of its own, one of the chain's root and
    // one nobody has, from the deepest up; the walk stops at the deadline.
    const auto start = Clock::now();
    int asked = 0;
    for (int i = kSections - 1; i >= 0 && Clock::now() - start < kPromptly; --i, ++asked) {
        const std::wstring section = L"S" + std::to_wstring(i);
        const int index = manager->GetSkinIndex(section);
        ASSERT_EQ(index, i + 1);  // after GLOBALINFO
        const int own = manager->GetMaskIndex(index, section, L"K7");
        ASSERT_GE(own, 0);
        EXPECT_EQ(manager->ma[static_cast<size_t>(own)].ClassName, section);
        const int root = manager->GetMaskIndex(index, section, L"ROOTONLY");
        ASSERT_EQ(root, 0);
        EXPECT_EQ(manager->GetMaskIndex(index, section, L"ABSENT"), -1);
        EXPECT_EQ(manager->GetTextureIndex(index, section, L"ABSENT"), -1);
    }
    EXPECT_LT(Clock::now() - start, kPromptly);
    EXPECT_EQ(asked, kSections);
}

// ---- Failures of any kind, skins that went, reads called directly -------------

// Makes every skin read raise, as the named table has been made, for its
// lifetime.
class RaisingTable {
public:
    RaisingTable(const wchar_t* table, void (*raise)()) {
        Table() = table;
        Raise() = raise;
        SkinTableReadHook = &Hook;
    }
    ~RaisingTable() { SkinTableReadHook = nullptr; }
    RaisingTable(const RaisingTable&) = delete;
    RaisingTable& operator=(const RaisingTable&) = delete;

private:
    static std::wstring& Table() {
        static std::wstring table;
        return table;
    }
    static void (*&Raise())() {
        static void (*raise)() = nullptr;
        return raise;
    }
    static void Hook(TsSkinManager&, const wchar_t* table) {
        if (Table() == table) Raise()();
    }
};

void OutOfMemory() { throw std::bad_alloc(); }
void StandardError() { throw std::runtime_error("no room for the skin"); }

// The skin's text that the table builders read, for the object's lifetime.
class SkinText {
public:
    explicit SkinText(std::unique_ptr<TMemIniFile> ini) { SkinIniFile = std::move(ini); }
    ~SkinText() { SkinIniFile.reset(); }
    SkinText(const SkinText&) = delete;
    SkinText& operator=(const SkinText&) = delete;
};

std::unique_ptr<TMemIniFile> TextOf(const std::string& text) {
    TStringList lines;
    lines.SetText(Wide(text));
    return SkinOptionsFromLines(L"", lines);
}

SkinGenerator Described(const std::string& description) {
    SkinGenerator skin;
    skin.Set("GLOBALINFO", "DESCRIPTION", description);
    return skin;
}

// Out of memory or an error of the standard library in the middle of a
// read, whether a skin change or an option change reads: the skin in use
// stays whole and applied under its name, the error is shown and no read
// is left in progress.
TEST_F(HostileLoad, OutOfMemoryOrAnyOtherFailureKeepsTheSkinInUseWhole) {
    auto spy = mgrtest::MakeSpyForm();
    Load(Described("good"), false, L"Good");
    ASSERT_TRUE(boxes.Texts().empty()) << Narrow(boxes.Texts()[0]);
    SkinGenerator other = Described("other");
    other.Set("BUTTON", "COLOR", 0x010203);
    WriteFolder(other, L"Other");
    WritePacked(other, L"Packed");
    const Snapshot before = Take(*spy);

    bool bordered = false;
    const std::function<void()> toFolder = [&] { manager->SetSkinName(L"Other"); };
    const std::function<void()> toPack = [&] { manager->SetSkinName(L"Packed"); };
    const std::function<void()> hue = [&] { manager->SetHueOffset(manager->HueOffset() + 40); };
    const std::function<void()> border = [&] { manager->SetExtendedBorders(bordered = !bordered); };
    // Out of memory as each table is made, for a skin change and an option
    // change; the other reads and an error of the standard library once.
    const struct {
        const char* what;
        const std::function<void()>* change;
        void (*raise)();
        const wchar_t* table;
        const wchar_t* text;
    } rows[] = {
        {"a change to a folder", &toFolder, &OutOfMemory, L"masks", L"Out of memory"},
        {"a change to a folder", &toFolder, &OutOfMemory, L"patterns", L"Out of memory"},
        {"a change to a folder", &toFolder, &OutOfMemory, L"sections", L"Out of memory"},
        {"a hue change", &hue, &OutOfMemory, L"masks", L"Out of memory"},
        {"a hue change", &hue, &OutOfMemory, L"patterns", L"Out of memory"},
        {"a hue change", &hue, &OutOfMemory, L"sections", L"Out of memory"},
        {"a change to a pack", &toPack, &OutOfMemory, L"patterns", L"Out of memory"},
        {"a border change", &border, &OutOfMemory, L"patterns", L"Out of memory"},
        {"a change to a folder", &toFolder, &StandardError, L"patterns", L"no room for the skin"},
        {"a hue change", &hue, &StandardError, L"patterns", L"no room for the skin"},
    };
    for (const auto& r : rows) {
        const std::string what = std::string(r.what) + ", " + Narrow(r.text) + " at the " + Narrow(r.table);
        RaisingTable raising(r.table, r.raise);
        boxes.Clear();
        EXPECT_NO_THROW((*r.change)()) << what;
        ASSERT_EQ(boxes.Texts().size(), 1u) << what;
        EXPECT_EQ(boxes.Texts()[0], r.text) << what;
        EXPECT_FALSE(SkinLoadInProgress) << what;
        EXPECT_TRUE(manager->Active()) << what;
        ExpectSame(before, Take(*spy), what);
    }
    manager->SetExtendedBorders(false);
    // Once the memory is there the skin changes.
    boxes.Clear();
    manager->SetSkinName(L"Other");
    EXPECT_TRUE(boxes.Texts().empty());
    EXPECT_EQ(manager->SkinData->Description, L"other");
    EXPECT_EQ(spy->Count(scmSkinChanged), before.skinChanged + 1);
}

// A skin whose folder or pack was taken away while in use, with no stored
// skin to fall back to: a hue, saturation or border change leaves it whole
// and applied, and setting Active off still takes it off.
TEST_F(HostileLoad, AnOptionChangeAfterTheSkinWentKeepsItApplied) {
    auto spy = mgrtest::MakeSpyForm();
    const struct {
        const char* what;
        void (*set)(TsSkinManager&);
    } rows[] = {
        {"hue", [](TsSkinManager& m) { m.SetHueOffset(m.HueOffset() + 40); }},
        {"saturation", [](TsSkinManager& m) { m.SetSaturation(m.Saturation() + 30); }},
        {"extended borders", [](TsSkinManager& m) { m.SetExtendedBorders(true); }},
    };
    // Each option with the folder gone, one with the pack gone.
    const struct {
        size_t row;
        bool packed;
    } cases[] = {{0, false}, {1, false}, {2, false}, {0, true}};
    int n = 0;
    for (const auto& [row, packed] : cases) {
        const auto& r = rows[row];
        const std::string what = std::string(r.what) + (packed ? ", pack gone" : ", folder gone");
        const std::wstring name = L"Gone" + std::to_wstring(++n);
        manager->SetExtendedBorders(false);
        if (packed)
            WritePacked(Described("gone"), name);
        else
            WriteFolder(Described("gone"), name);
        manager->SetSkinName(name);  // read here when active,
        manager->SetActive(true);    // else here
        ASSERT_TRUE(manager->SkinData->Active) << what;
        const Snapshot before = Take(*spy);
        const int removed = spy->Count(scmRemoveSkin);
        if (packed)
            ASSERT_TRUE(DeleteFileW((dir / (name + L".asz")).c_str())) << what;
        else
            ScratchDir::Remove(dir / name);
        boxes.Clear();
        EXPECT_NO_THROW(r.set(*manager)) << what;
        EXPECT_TRUE(boxes.Texts().empty()) << what;
        EXPECT_FALSE(SkinLoadInProgress) << what;
        EXPECT_TRUE(manager->Active()) << what;
        ExpectSame(before, Take(*spy), what);
        EXPECT_EQ(spy->Count(scmRemoveSkin), removed) << what;

        manager->SetActive(false);
        EXPECT_EQ(spy->Count(scmRemoveSkin), removed + 1) << what;
        EXPECT_FALSE(manager->SkinData->Active) << what;
        EXPECT_TRUE(manager->gd.empty()) << what;
    }
    manager->SetExtendedBorders(false);
}

// The same with stored skins: the first one is tried in the gone skin's
// place. One that cannot be read leaves the skin in use whole under its own
// name; one that reads takes its place and is given to the windows.
TEST_F(HostileLoad, AnOptionChangeAfterTheSkinWentTriesTheStoredSkins) {
    auto spy = mgrtest::MakeSpyForm();
    Load(Described("good"), false, L"Good");
    const Snapshot before = Take(*spy);
    manager->InternalSkins()->Add()->SetName(L"Hollow");
    ScratchDir::Remove(dir / L"Good");
    EXPECT_NO_THROW(manager->SetHueOffset(40));
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_TRUE(Has(boxes.Texts()[0], L"Hollow")) << Narrow(boxes.Texts()[0]);
    EXPECT_FALSE(SkinLoadInProgress);
    ExpectSame(before, Take(*spy), "a stored skin without data");

    manager->InternalSkins()->Clear();
    TsStoredSkin* stored = manager->InternalSkins()->Add();
    stored->SetName(L"Blue");
    const std::vector<uint8_t> bytes = Described("blue").Pack();
    stored->PackedData->WriteBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
    boxes.Clear();
    manager->SetHueOffset(80);
    EXPECT_TRUE(boxes.Texts().empty());
    EXPECT_EQ(manager->SkinName(), L"Blue");
    EXPECT_EQ(manager->SkinData->Description, L"blue");
    EXPECT_TRUE(manager->SkinData->Active);
    EXPECT_EQ(spy->Count(scmSkinChanged), before.skinChanged + 1);
}

// A hue or saturation that the skin could not be read again with (its
// folder gone, or damaged since) is not kept: the option keeps the value
// the skin shows, and setting the new value again, once the skin is back,
// applies it.
TEST_F(HostileLoad, AnOptionTheSkinCouldNotTakeKeepsTheValueItShows) {
    auto spy = mgrtest::MakeSpyForm();
    const std::string skin = "[GLOBALINFO]\r\nDESCRIPTION=shown\r\n[BUTTON]\r\nCOLOR=$2060A0\r\n";
    const std::string damaged = "[GLOBALINFO]\r\nSHADOW1BLUR=blur\r\n[BUTTON]\r\nCOLOR=$2060A0\r\n";
    const struct {
        const char* what;
        int (TsSkinManager::*get)() const;
        void (TsSkinManager::*set)(int);
        int value;
    } options[] = {
        {"hue", &TsSkinManager::HueOffset, &TsSkinManager::SetHueOffset, 120},
        {"saturation", &TsSkinManager::Saturation, &TsSkinManager::SetSaturation, -60},
    };
    for (const auto& o : options)
        for (const bool gone : {true, false}) {
            const std::string what = std::string(o.what) + (gone ? ", folder gone" : ", folder damaged");
            WriteTextSkin(L"Shown", skin, false);
            manager->SetSkinName(L"Shown");
            ASSERT_TRUE(boxes.Texts().empty()) << Narrow(boxes.Texts()[0]);
            const TColor shown = Section("BUTTON").Color;
            if (gone)
                ScratchDir::Remove(dir / L"Shown");
            else
                WriteTextSkin(L"Shown", damaged, false);
            boxes.Clear();
            (manager.get()->*o.set)(o.value);
            EXPECT_EQ(boxes.Texts().size(), gone ? 0u : 1u) << what;
            EXPECT_EQ((manager.get()->*o.get)(), 0) << what;
            EXPECT_EQ(Section("BUTTON").Color, shown) << what;

            // The skin is back: the same value is applied.
            WriteTextSkin(L"Shown", skin, false);
            boxes.Clear();
            (manager.get()->*o.set)(o.value);
            EXPECT_TRUE(boxes.Texts().empty()) << what;
            EXPECT_EQ((manager.get()->*o.get)(), o.value) << what;
            EXPECT_NE(Section("BUTTON").Color, shown) << what;
            (manager.get()->*o.set)(0);
            EXPECT_EQ(Section("BUTTON").Color, shown) << what;
        }
}

// A title button's picture that keeps its hue, shared by another key that
// changes: the changed copy counts with the skin's other pictures. A
// 3000 x 3000 picture is within what a skin holds once, not twice: a hue
// change of the skin, or a change to the skin with a hue, is refused with
// the reason and the skin in use stays.
TEST_F(HostileLoad, AHueChangesCopyOfAKeptPictureCountsWithTheSkin) {
    auto spy = mgrtest::MakeSpyForm();
    const std::string options =
        "[GLOBALINFO]\r\nDESCRIPTION=kept\r\nBIKEEPHUE=2\r\nBICONCLOSE=!BIG.PNG!1!0!0\r\n[BUTTON]\r\nCOLOR=0\r\n"
        "[OTHER]\r\nK=!BIG.PNG!1!0!0\r\n";
    WriteSkinFolder(dir / L"Kept", options, {{"BIG.PNG", ZeroRowsPng(3000, 3000)}});
    manager->SetSkinName(L"Kept");
    ASSERT_TRUE(boxes.Texts().empty()) << Narrow(boxes.Texts()[0]);
    ASSERT_EQ(manager->ma.size(), 2u);
    ASSERT_EQ(manager->ma[0].Bmp, manager->ma[1].Bmp);
    const std::function<void()> hue = [&] { manager->SetHueOffset(40); };
    const std::function<void()> toKept = [&] { manager->SetSkinName(L"Kept"); };
    const struct {
        const char* what;
        const std::function<void()>* change;
    } rows[] = {{"a hue change", &hue}, {"a change to the skin with a hue", &toKept}};
    for (const auto& r : rows) {
        boxes.Clear();
        if (r.change == &toKept) {
            WriteTextSkin(L"Plain", "[GLOBALINFO]\r\nDESCRIPTION=plain\r\n[BUTTON]\r\nCOLOR=0\r\n", false);
            manager->SetSkinName(L"Plain");
            manager->SetHueOffset(40);
            ASSERT_TRUE(boxes.Texts().empty()) << Narrow(boxes.Texts()[0]);
        }
        const Snapshot before = Take(*spy);
        boxes.Clear();
        (*r.change)();
        ASSERT_EQ(boxes.Texts().size(), 1u) << r.what;
        EXPECT_TRUE(Has(boxes.Texts()[0], L"more than 64 MB") && Has(boxes.Texts()[0], L"BICONCLOSE"))
            << r.what << ": " << Narrow(boxes.Texts()[0]);
        ExpectSame(before, Take(*spy), r.what);
    }
    manager->SetHueOffset(0);
}

// The skin-change animation takes the forms' pictures with the skin in use
// before the new one is applied; when that fails the change still ends
// with the new skin, under its name, applied and given to the windows.
TEST_F(HostileLoad, AChangeWhosePicturesCannotBeTakenStillChangesTheSkin) {
    auto spy = mgrtest::MakeSpyForm();
    Load(Described("good"), false, L"Good");
    manager->SetExtendedBorders(true);
    ASSERT_TRUE(manager->ExtendedBorders());
    ASSERT_TRUE(manager->AnimEffects()->SkinChanging()->Active());
    const int changed = spy->Count(scmSkinChanged);
    WriteFolder(Described("next"), L"Next");
    struct FailingPictures {
        void (*saved)(TsSkinManager*) = SkinnedWindows().prepareSkinChange;
        FailingPictures() {
            SkinnedWindows().prepareSkinChange = [](TsSkinManager*) { throw std::bad_alloc(); };
        }
        ~FailingPictures() { SkinnedWindows().prepareSkinChange = saved; }
    } failing;
    boxes.Clear();
    EXPECT_NO_THROW(manager->SetSkinName(L"Next"));
    EXPECT_EQ(boxes.Texts(), std::vector<std::wstring>{L"Out of memory"});
    EXPECT_EQ(manager->SkinName(), L"Next");
    EXPECT_EQ(manager->SkinData->Description, L"next");
    EXPECT_TRUE(manager->SkinData->Active);
    EXPECT_FALSE(SkinLoadInProgress);
    EXPECT_EQ(spy->Count(scmSkinChanged), changed + 1);
    manager->SetExtendedBorders(false);
}

// ReloadSkin, ReloadPackedSkin and the table builders called on their own
// read aside too: when they raise, the skin in use is as it was and no
// read is left in progress.
TEST_F(HostileLoad, ReadsCalledDirectlyThatFailKeepTheSkinInUse) {
    auto spy = mgrtest::MakeSpyForm();
    const SkinGenerator good = Described("good");
    SkinGenerator other = Described("other");
    other.Set("BUTTON", "COLOR", 0x010203);
    SkinGenerator blurred = other;
    blurred.Set("GLOBALINFO", "SHADOW1BLUR", "blur");

    // The whole reads, over a skin damaged on disk since it was loaded.
    for (const bool packed : {false, true}) {
        const std::string where = packed ? " in a pack" : " in a folder";
        const std::wstring name = packed ? L"Packed" : L"Folder";
        Load(good, packed, name);
        const Snapshot before = Take(*spy);
        const std::function<void()> reload = [&] {
            if (packed)
                manager->ReloadPackedSkin();
            else
                manager->ReloadSkin();
        };
        if (packed)
            WritePacked(blurred, name);
        else
            WriteFolder(blurred, name);
        EXPECT_THROW(reload(), EConvertError) << where;
        EXPECT_FALSE(SkinLoadInProgress) << where;
        ExpectSame(before, Take(*spy), "a damaged skin" + where);
        if (packed)
            WritePacked(other, name);
        else
            WriteFolder(other, name);
        {
            RaisingTable raising(L"patterns", &OutOfMemory);
            EXPECT_THROW(reload(), std::bad_alloc) << where;
            EXPECT_FALSE(SkinLoadInProgress) << where;
            ExpectSame(before, Take(*spy), "out of memory" + where);
        }
        reload();
        EXPECT_EQ(manager->SkinData->Description, L"other") << where;
    }

    // The table builders over another skin's text, each stopped once its
    // table is made.
    Load(good, false, L"Good");
    WriteFolder(other, L"Other");
    const Snapshot before = Take(*spy);
    const struct {
        const wchar_t* table;
        void (TsSkinManager::*build)();
    } builders[] = {
        {L"masks", &TsSkinManager::LoadAllMasks},
        {L"patterns", &TsSkinManager::LoadAllPatterns},
        {L"sections", &TsSkinManager::LoadAllGeneralData},
    };
    for (const auto& b : builders) {
        SkinText text(SkinOptionsFromFile(dir / L"Other\\Options.dat"));
        RaisingTable raising(b.table, &OutOfMemory);
        EXPECT_THROW((manager.get()->*b.build)(), std::bad_alloc) << Narrow(b.table);
        ExpectSame(before, Take(*spy), "out of memory at the " + Narrow(b.table));
    }
    // Texts that stop a builder half-way: values after the description, a
    // mask after another one.
    {
        SkinText text(TextOf("[GLOBALINFO]\r\nDESCRIPTION=half\r\nSHADOW1BLUR=blur\r\n"));
        EXPECT_THROW(manager->LoadAllGeneralData(), EConvertError);
        ExpectSame(before, Take(*spy), "values that stop half-way");
    }
    {
        SkinText text(TextOf("[BUTTON]\r\nBORDERSMASK=#(0,0,30,30)(3,1)\r\nGLYPHMASK=^12ab,0000,0012,0012,1,0\r\n"));
        EXPECT_THROW(manager->LoadAllMasks(), EConvertError);
        ExpectSame(before, Take(*spy), "masks that stop half-way");
    }

    // A skin that went, with no stored skin: ReloadSkin takes skinning off,
    // from the windows too.
    const int removed = spy->Count(scmRemoveSkin);
    ScratchDir::Remove(dir / L"Good");
    EXPECT_NO_THROW(manager->ReloadSkin());
    EXPECT_FALSE(manager->Active());
    EXPECT_FALSE(manager->SkinData->Active);
    EXPECT_TRUE(manager->gd.empty());
    EXPECT_EQ(spy->Count(scmRemoveSkin), removed + 1);
}

// ReloadSkin and ReloadPackedSkin called directly read as a skin change
// reads: while the new skin's tables are made (at each table and at the
// version box the read shows, where windows paint) no skin counts as
// applied, so that no window paints from half-read tables; afterwards the
// new skin is applied (a read that fails leaves the skin in use applied as
// it was: ReadsCalledDirectlyThatFailKeepTheSkinInUse).
TEST_F(HostileLoad, ReloadsCalledDirectlyPaintFromNoHalfReadSkin) {
    auto spy = mgrtest::MakeSpyForm();
    static TsSkinManager* reading = nullptr;
    static std::vector<std::string> seen;
    struct Watch {
        int (*savedBox)(const MSGBOXPARAMSW*) = LibMessageBoxIndirect;
        Watch() {
            reading = nullptr;
            seen.clear();
            LibMessageBoxIndirect = [](const MSGBOXPARAMSW* params) {
                mgrtest::BoxLog::Catch(params);
                if (reading) seen.push_back(reading->SkinData->Active ? "box applied" : "box");
                return IDOK;
            };
            SkinTableReadHook = [](TsSkinManager& m, const wchar_t* table) {
                seen.push_back(Narrow(table) + (m.SkinData->Active ? " applied" : ""));
            };
        }
        ~Watch() {
            SkinTableReadHook = nullptr;
            LibMessageBoxIndirect = savedBox;
            reading = nullptr;
        }
    };
    const std::string good = "[GLOBALINFO]\r\nDESCRIPTION=good\r\n[BUTTON]\r\nCOLOR=0\r\n";
    // A newer version than the library knows: the read shows a box.
    const std::string next =
        "[GLOBALINFO]\r\nDESCRIPTION=next\r\nVERSION=8.5\r\n[BUTTON]\r\nBORDERSMASK=#(0,0,30,30)(3,1)\r\n"
        "[EDIT]\r\nCOLOR=0\r\n";
    for (const bool packed : {false, true}) {
        const std::string where = packed ? " in a pack" : " in a folder";
        const std::wstring name = packed ? L"Packed" : L"Folder";
        WriteTextSkin(name, good, packed);
        manager->SetSkinName(name);
        ASSERT_TRUE(manager->SkinData->Active) << where;
        WriteTextSkin(name, next, packed);
        {
            Watch watch;
            reading = manager.get();
            boxes.Clear();
            if (packed)
                manager->ReloadPackedSkin();
            else
                manager->ReloadSkin();
            EXPECT_EQ(seen, (std::vector<std::string>{"masks", "patterns", "box", "sections"})) << where;
        }
        EXPECT_EQ(boxes.Texts().size(), 1u) << where;
        EXPECT_TRUE(manager->SkinData->Active) << where;
        EXPECT_FALSE(SkinLoadInProgress) << where;
        EXPECT_EQ(manager->SkinData->Description, L"next") << where;
    }
}

}  // namespace
