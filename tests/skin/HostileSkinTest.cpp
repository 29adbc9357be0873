// Hostile skins, made here from their headers and a few kilobytes: each
// gives a clear error or loads, in bounded time, and a skin that cannot be
// read leaves the skin in use whole (its tables, values, name and windows).
#include <gtest/gtest.h>

#include <zlib.h>

#include <chrono>
#include <functional>
#include <new>
#include <random>
#include <stdexcept>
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

}  // namespace
