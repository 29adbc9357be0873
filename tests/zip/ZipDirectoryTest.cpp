// Loading and saving the central directory: golden bytes, the end-record
// search, zip64 records, prefixes, damaged and crafted directories, and the
// archives that real tools made.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <random>
#include <set>

#include "common/Text.h"
#include "tests/support/Scratch.h"
#include "tests/zip/TestZip.h"
#include "zip/ZipArchiver.h"

using namespace zc;
using testzip::Bytes;
using testzip::Entry;
using testzip::Patch16;
using testzip::Patch32;

namespace {

// clang-format off
// A one-item archive of "hello" stored as a.txt, byte by byte.
const uint8_t kGolden[] = {
    // local header
    0x50, 0x4B, 0x03, 0x04, 0x14, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x60, 0x21, 0x52, 0x86, 0xA6, 0x10, 0x36,
    0x05, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 'a', '.', 't', 'x', 't',
    'h', 'e', 'l', 'l', 'o',
    // central directory entry at 40
    0x50, 0x4B, 0x01, 0x02, 0x14, 0x00, 0x14, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x60, 0x21, 0x52, 0x86, 0xA6,
    0x10, 0x36, 0x05, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x20, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 'a', '.', 't', 'x', 't',
    // end record: counts 1, directory 51 bytes at 40
    0x50, 0x4B, 0x05, 0x06, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x33, 0x00, 0x00, 0x00, 0x28, 0x00,
    0x00, 0x00, 0x00, 0x00,
};
// clang-format on

std::string Golden() { return std::string(reinterpret_cast<const char*>(kGolden), sizeof kGolden); }

struct Opened {
    TMemoryStream stream;
    TZipArchiver arc;
    TZcScriptedDialogs dialogs;
    explicit Opened(const std::string& bytes, bool openCorrupted = true) {
        arc.Dialogs = &dialogs;
        arc.SetOpenCorruptedArchives(openCorrupted);
        testzip::Fill(stream, bytes);
        arc.OpenArchive(&stream, false);
    }
    TZcDirManager& dm() { return *arc.DirManager(); }
    std::string Extract(const std::wstring& name) {
        std::string s;
        arc.ExtractToString(name, s);
        return s;
    }
};

int OpenError(const std::string& bytes, bool openCorrupted) {
    try {
        Opened o(bytes, openCorrupted);
        return 0;
    } catch (const EZcException& e) {
        return e.NativeError;
    }
}

}  // namespace

TEST(ZipDirectory, GoldenBytesOfAOneItemArchive) {
    testzip::Built built = testzip::Build({Entry{"a.txt", "hello", false}});
    ASSERT_EQ(built.bytes, Golden()) << "the test builder and the golden bytes disagree";
    Opened o(Golden());
    const TDirItem& item = *o.dm().CDir->ItemPtr(0);
    EXPECT_EQ(item.Name, L"a.txt");
    EXPECT_EQ(item.CentralDir.versionMadeBy, 0x14);
    EXPECT_EQ(item.CentralDir.crc32, 0x3610A686u);
    EXPECT_EQ(item.CentralDir.relOffsetLH, 0u);
    EXPECT_EQ(o.dm().CentralDirEnd.centralDirSize, 46u + 5);
    EXPECT_EQ(o.dm().CentralDirEnd.offsetStartDir, 40u);
    EXPECT_EQ(o.dm().CentralDirOffset, 40);
    EXPECT_EQ(o.dm().StubSize, 0);
    EXPECT_FALSE(o.dm().FZip64);
    EXPECT_TRUE(o.dm().FIsCustomStream);  // the caller's stream, not one of the archiver's
    EXPECT_EQ(o.Extract(L"a.txt"), "hello");
    // Written back, the directory and end record come out byte for byte.
    o.dm().SaveDir(false, nullptr);
    EXPECT_EQ(Bytes(o.stream), Golden());
    o.dm().SaveDir(true, nullptr);  // a new directory behind the old one
    EXPECT_EQ(Bytes(o.stream).substr(sizeof kGolden, 51), Golden().substr(40, 51));
}

TEST(ZipDirectory, UnknownExtraBlocksSurviveLoadAndSave) {
    Entry e{"x.txt", "data"};
    e.extra = std::string(
        "\xFE\xCA\x05\x00"
        "ABCDE"
        "\x55\x54\x01\x00"
        "Z",
        14);
    e.comment = "entry comment";
    Opened o(testzip::Build({e}, "archive comment").bytes);
    const TDirItem& item = *o.dm().CDir->ItemPtr(0);
    ASSERT_EQ(item.ExtraFields.size(), 2u);
    EXPECT_EQ(item.ExtraFields[0].headerID, 0xCAFE);
    EXPECT_EQ(std::string(item.ExtraFields[0].data.begin(), item.ExtraFields[0].data.end()), "ABCDE");
    EXPECT_EQ(item.Comment, "entry comment");
    EXPECT_EQ(o.arc.Comment(), "archive comment");
    o.dm().SaveDir(false, nullptr);
    std::string saved = Bytes(o.stream);
    EXPECT_NE(saved.find(e.extra), std::string::npos);
    Opened again(saved);
    EXPECT_EQ(again.dm().CDir->ItemPtr(0)->ExtraFields.size(), 2u);
    EXPECT_EQ(again.arc.Comment(), "archive comment");
    EXPECT_EQ(again.Extract(L"x.txt"), "data");
}

TEST(ZipDirectory, EndRecordSearchSkipsFakesAndGivesUpFarFromTheEnd) {
    // A record inside the comment that fails validation (its directory would
    // start behind itself): the true one is found.
    std::string fake("PK\x05\x06\0\0\0\0\x01\0\x01\0\x10\0\0\0\xFF\xFF\xFF\x7F\0\0", 22);
    Opened o(testzip::Build({Entry{"in.txt", "inside"}}, "c " + fake + " end").bytes);
    EXPECT_EQ(o.dm().CDir->Count(), 1);
    EXPECT_EQ(o.Extract(L"in.txt"), "inside");
    // Data after the archive within reach is fine; beyond 65600 bytes the
    // record is not seen and the directory is rebuilt from local headers.
    std::string base = testzip::Build({Entry{"in.txt", "inside"}, Entry{"two.txt", "2"}}).bytes;
    Opened nearEnd(base + std::string(1000, 'T'));
    EXPECT_EQ(nearEnd.dm().CentralDirOffset, static_cast<int64_t>(base.size()) - 22 - 2 * 46 - 13);
    Opened farEnd(base + std::string(70000, 'T'));
    EXPECT_EQ(farEnd.dm().CDir->Count(), 2);
    EXPECT_EQ(farEnd.Extract(L"two.txt"), "2");
    EXPECT_EQ(OpenError(base + std::string(70000, 'T'), false), 0);  // the rebuild does not depend on the option
}

TEST(ZipDirectory, EmptyArchiveAndEmptyStream) {
    std::string empty = testzip::Build({}).bytes;
    Opened o(empty);
    EXPECT_EQ(o.dm().CDir->Count(), 0);
    Opened prefixed(std::string(100, 'P') + empty);
    EXPECT_EQ(prefixed.dm().StubSize, 100);
    EXPECT_EQ(OpenError("", true), 35);
    EXPECT_EQ(OpenError(std::string(5000, '\0'), true), 35);
}

TEST(ZipDirectory, PrefixSizeComesFromTheFirstLocalHeaderInTheFile) {
    std::string stub = "MZ" + std::string(998, 'S');
    Entry folder{"dir/", "", false};
    folder.attr = 0x10;
    std::vector<Entry> entries = {Entry{"first.txt", "first in file"}, Entry{"second.txt", "second"},
                                  Entry{"third.txt", "third"}, folder};
    for (bool adjust : {false, true}) {
        testzip::Built b = testzip::Build(entries, {}, stub, adjust);
        Opened o(b.bytes);
        EXPECT_EQ(o.dm().StubSize, 1000) << adjust;
        // Every offset ends up counting the prefix, a folder's too: its local
        // header moved with the rest.
        for (int i = 0; i < 4; ++i) EXPECT_EQ(o.dm().CDir->ItemPtr(i)->CentralDir.relOffsetLH, b.offsets[i]);
        EXPECT_EQ(o.Extract(L"second.txt"), "second");
    }
    // The directory lists the last local header first: the prefix still ends
    // at the first local header in the file, whether the offsets count it or not.
    for (bool adjust : {false, true}) {
        testzip::Built b = testzip::Build(entries, {}, stub, adjust);
        size_t dir = b.dirStart;
        size_t len0 = 46 + 9, len1 = 46 + 10, len2 = 46 + 9;
        std::string e0 = b.bytes.substr(dir, len0), e1 = b.bytes.substr(dir + len0, len1),
                    e2 = b.bytes.substr(dir + len0 + len1, len2);
        std::string reordered = b.bytes.substr(0, dir) + e2 + e1 + e0 + b.bytes.substr(dir + len0 + len1 + len2);
        Opened o(reordered);
        EXPECT_EQ(o.dm().StubSize, 1000) << adjust;
        EXPECT_EQ(o.dm().CDir->ItemPtr(0)->CentralDir.relOffsetLH, b.offsets[2]) << adjust;
        EXPECT_EQ(o.Extract(L"first.txt"), "first in file");
        EXPECT_EQ(o.Extract(L"third.txt"), "third");
    }
}

TEST(ZipDirectory, CraftedCountsAndSignaturesAreCaught) {
    std::string base = testzip::Build({Entry{"a.txt", "alpha"}, Entry{"b.txt", "beta"}}).bytes;
    size_t end = base.size() - 22;
    // A count far beyond what the directory's size can hold.
    std::string crafted = base;
    Patch16(crafted, end + 8, 0xFFFE);
    Patch16(crafted, end + 10, 0xFFFE);
    EXPECT_EQ(OpenError(crafted, false), 48);
    Opened rebuilt(crafted);
    EXPECT_EQ(rebuilt.dm().CDir->Count(), 2);
    EXPECT_EQ(rebuilt.Extract(L"b.txt"), "beta");
    // The same through zip64 records claiming 2^32 - 1 entries.
    std::string z64 = base.substr(0, end);
    uint64_t dirStart = end - (2 * 46 + 10);
    std::string rec;
    testzip::Put<uint32_t>(rec, 0x06064B50);
    testzip::Put<uint64_t>(rec, 44);
    testzip::Put<uint16_t>(rec, 45);
    testzip::Put<uint16_t>(rec, 45);
    testzip::Put<uint32_t>(rec, 0);
    testzip::Put<uint32_t>(rec, 0);
    testzip::Put<uint64_t>(rec, 0xFFFFFFFFull);
    testzip::Put<uint64_t>(rec, 0xFFFFFFFFull);
    testzip::Put<uint64_t>(rec, 2 * 46 + 10);
    testzip::Put<uint64_t>(rec, dirStart);
    testzip::Put<uint32_t>(rec, 0x07064B50);
    testzip::Put<uint32_t>(rec, 0);
    testzip::Put<uint64_t>(rec, end);
    testzip::Put<uint32_t>(rec, 1);
    z64 += rec + base.substr(end);
    Patch16(z64, z64.size() - 22 + 8, 0xFFFF);
    Patch16(z64, z64.size() - 22 + 10, 0xFFFF);
    EXPECT_EQ(OpenError(z64, false), 48);
    EXPECT_EQ(OpenError(z64, true), 0);
    // A count beyond 32 bits is not cut to its low half: 2^32 + 2 is no 2.
    std::string wide = z64;
    for (size_t at : {end + 24, end + 32}) {
        Patch32(wide, at, 2);
        Patch32(wide, at + 4, 1);
    }
    EXPECT_EQ(OpenError(wide, false), 48);
    // A zip64 locator whose record is missing.
    std::string noRecord = z64;
    Patch32(noRecord, end, 0x12345678);
    EXPECT_EQ(OpenError(noRecord, true), 40);
    // A directory entry without its signature.
    std::string badEntry = base;
    Patch32(badEntry, dirStart + 46 + 5, 0x02014B51);
    EXPECT_EQ(OpenError(badEntry, false), 48);
    Opened fromLocal(badEntry);
    EXPECT_EQ(fromLocal.Extract(L"a.txt"), "alpha");
    // A directory entry pointing at something that is not a local header.
    std::string badLocal = base;
    Patch32(badLocal, 0, 0x11111111);
    Opened o(badLocal, false);
    ScratchDir dir(L"badlocal");
    o.arc.SetBaseDir(dir.path());
    struct Sink {
        std::vector<int> codes;
        void OnFailure(TObject*, const std::wstring&, TZcProcessOperation, int native, int, const std::wstring&,
                       TZcAction& a) {
            codes.push_back(native);
            a = fxaIgnore;
        }
    } sink;
    o.arc.OnProcessFileFailure = TZcProcessFileFailureEvent::Of<&Sink::OnFailure>(&sink);
    o.arc.ExtractFiles(L"*.*", 511, L"");
    EXPECT_EQ(sink.codes, std::vector<int>{8});
    EXPECT_EQ(testzip::ReadFileBytes(dir / L"b.txt"), "beta");
    EXPECT_FALSE(testzip::Exists(dir / L"a.txt"));
}

TEST(ZipDirectory, UnicodeNameBlockRenamesOnlyWhenValid) {
    std::wstring uname = L"docs/\u00DCn\u00EFc\u00F6d\u00E9.txt";
    std::string block("\x4E\x55", 2);
    testzip::Put<uint16_t>(block, static_cast<uint16_t>(8 + 2 * uname.size()));
    block += "NUCX";
    testzip::Put<uint32_t>(block, static_cast<uint32_t>(uname.size()));
    block.append(reinterpret_cast<const char*>(uname.data()), 2 * uname.size());
    Entry named{"docs/_n_c_d_.txt", "unicode"};
    named.extra = block;
    std::string badBlock = block;
    Patch32(badBlock, 8, 0x7FFFFFFF);  // count beyond the block
    Entry bad{"bytes.txt", "bytes"};
    bad.extra = badBlock;
    Opened o(testzip::Build({named, bad}).bytes);
    EXPECT_EQ(o.dm().CDir->ItemPtr(0)->Name, uname);
    EXPECT_EQ(o.dm().CDir->ItemPtr(1)->Name, L"bytes.txt");
    EXPECT_EQ(o.Extract(L"docs/\u00DCN\u00EFC\u00F6D\u00E9.TXT"), "unicode");  // ASCII case folds
}

TEST(ZipDirectory, TruncatedOrGarbageArchivesGiveDocumentedCodes) {
    testzip::Built b = testzip::Build({Entry{"a.txt", std::string(3000, 'a')},
                                       Entry{"b.bin", "bbbbbbbbbbbbbbbb", false}, Entry{"c.txt", "the third entry"}},
                                      "comment");
    const std::string& base = b.bytes;
    const size_t end = base.size() - 22 - 7;
    std::mt19937 rnd(5);
    std::string garbage(4000, '\0');
    for (auto& c : garbage) c = static_cast<char>(rnd() % 0x4F);  // never "P": no signature by chance
    auto patched16 = [&](size_t at, uint16_t v) {
        std::string s = base;
        Patch16(s, at, v);
        return s;
    };
    auto patched32 = [&](size_t at, uint32_t v) {
        std::string s = base;
        Patch32(s, at, v);
        return s;
    };
    std::string count200 = patched16(end + 8, 200);
    Patch16(count200, end + 10, 200);
    std::string locator;
    testzip::Put<uint32_t>(locator, 0x07064B50);
    testzip::Put<uint32_t>(locator, 0);
    testzip::Put<uint64_t>(locator, 0);  // names the first local header, not a zip64 record
    testzip::Put<uint32_t>(locator, 1);
    std::string badData = base;
    for (int i = 0; i < 4; ++i) badData[b.offsets[0] + 30 + 5 + i] = '\xFF';

    struct Case {
        const char* what;
        std::string bytes;
        int openCorrupted;                                // native error of the open, 0 when it opens
        int openStrict;                                   // the same without OpenCorruptedArchives
        int count;                                        // items listed when it opens
        std::vector<std::pair<std::wstring, int>> items;  // item, native error of its extraction
    } cases[] = {
        {"empty stream", "", 35, 35, 0, {}},
        {"garbage", garbage, 35, 35, 0, {}},
        {"cut inside the second local header", base.substr(0, b.offsets[1] + 10), 0, 0, 1, {{L"a.txt", 0}}},
        {"cut at the directory", base.substr(0, b.dirStart), 0, 0, 3, {{L"a.txt", 0}, {L"b.bin", 0}, {L"c.txt", 0}}},
        {"cut inside the directory",
         base.substr(0, b.dirStart + 60),
         0,
         0,
         3,
         {{L"a.txt", 0}, {L"b.bin", 0}, {L"c.txt", 0}}},
        {"count beyond the directory", count200, 0, 48, 3, {{L"a.txt", 0}, {L"b.bin", 0}, {L"c.txt", 0}}},
        {"directory entry without signature",
         patched32(b.central[1], 0x02014B51),
         0,
         48,
         3,
         {{L"a.txt", 0}, {L"b.bin", 0}, {L"c.txt", 0}}},
        {"zip64 locator without record", base.substr(0, end) + locator + base.substr(end), 40, 40, 0, {}},
        {"sizes beyond the stream",
         patched32(b.central[0] + 20, 0x00FFFFFF),
         0,
         57,
         3,
         {{L"a.txt", 0}, {L"b.bin", 0}, {L"c.txt", 0}}},
        {"local header without signature",
         patched32(b.offsets[1], 0x11111111),
         0,
         0,
         3,
         {{L"a.txt", 0}, {L"b.bin", 8}, {L"c.txt", 0}}},
        {"deflate data damaged", badData, 0, 0, 3, {{L"a.txt", 8}, {L"b.bin", 0}, {L"c.txt", 0}}},
        {"Deflate64 method", patched16(b.central[2] + 10, 9), 0, 0, 3, {{L"c.txt", 55}}},
        {"unknown method", patched16(b.central[2] + 10, 12), 0, 0, 3, {{L"c.txt", 8}}},
        {"garbage, then a cut local header", garbage.substr(0, 100) + base.substr(0, 40), 0, 0, 1, {{L"a.txt", 8}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(OpenError(c.bytes, false), c.openStrict) << c.what;
        EXPECT_EQ(OpenError(c.bytes, true), c.openCorrupted) << c.what;
        if (c.openCorrupted != 0) continue;
        Opened o(c.bytes);
        EXPECT_EQ(o.dm().CDir->Count(), c.count) << c.what;
        for (const auto& [name, code] : c.items) {
            int got = 0;
            try {
                TMemoryStream out;
                o.arc.ExtractToStream(name, &out);
            } catch (const EZcException& e) {
                got = e.NativeError;
            }
            EXPECT_EQ(got, code) << c.what << " " << std::string(name.begin(), name.end());
        }
    }
}

// ---- archives from the real tools ----------------------------------------------------------

class ZipFixtures : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = testzip::FixturesDir();
        if (dir_.empty()) GTEST_SKIP() << "VX_ZIP_FIXTURES is not set";
    }
    std::unique_ptr<TZipArchiver> Open(const std::wstring& name) {
        auto arc = std::make_unique<TZipArchiver>();
        arc->SetFileName(dir_ + name);
        arc->OpenArchive();
        return arc;
    }
    std::wstring dir_;
};

TEST_F(ZipFixtures, ZipSixtyFourRecordsAndManyEntries) {
    auto many = Open(L"many.zip");
    EXPECT_TRUE(many->DirManager()->FZip64);
    EXPECT_FALSE(many->DirManager()->FIsCustomStream);  // the archiver's own file stream
    EXPECT_EQ(many->FileCount(), 70000);
    std::string text;
    many->ExtractToString(L"f/69999.txt", text);
    EXPECT_EQ(text, "69999");

    auto stdin64 = Open(L"stdin64.zip");
    EXPECT_TRUE(stdin64->DirManager()->FZip64);
    stdin64->ExtractToString(L"-", text);
    EXPECT_EQ(text.substr(0, 6), "1\n2\n3\n");
    auto forced = Open(L"force64.zip");
    forced->ExtractToString(L"two.txt", text);
    EXPECT_EQ(text.size(), 2100u);
}

TEST_F(ZipFixtures, NamesInEveryEncoding) {
    auto name0 = [&](const std::wstring& archive, int i) {
        return Open(archive)->DirManager()->CDir->ItemPtr(i)->Name;
    };
    EXPECT_EQ(name0(L"utf8flag.zip", 0), L"docs/\u00DCn\u00EFc\u00F6d\u00E9.txt");
    EXPECT_EQ(name0(L"utf8flag.zip", 1), L"\u65E5\u672C\u8A9E.txt");
    EXPECT_EQ(name0(L"utf8noflag.zip", 0), L"caf\u00E9.txt");
    EXPECT_EQ(name0(L"oem.zip", 0), L"\u00FCber.t\u00E8t");
    EXPECT_EQ(name0(L"ublock.zip", 0), L"\u03A9mega_\u540D\u524D.txt");
    EXPECT_EQ(name0(L"ublock_bad.zip", 0), L"bytes.txt");
    auto ublock = Open(L"ublock.zip");
    const TDirItem& plain = *ublock->DirManager()->CDir->ItemPtr(1);
    ASSERT_EQ(plain.ExtraFields.size(), 1u);
    EXPECT_EQ(plain.ExtraFields[0].headerID, 0xCAFE);
    EXPECT_EQ(plain.ExtraFields[0].data, (std::vector<uint8_t>{1, 2, 3, 4, 5}));
}

TEST_F(ZipFixtures, RefusedMethods) {
    for (auto [archive, code] :
         {std::pair{L"bzip2.zip", 8}, std::pair{L"lzma.zip", 8}, std::pair{L"deflate64.zip", 55}}) {
        auto arc = Open(archive);
        TMemoryStream out;
        try {
            arc->ExtractToStream(L"readme.txt", &out);
            ADD_FAILURE() << archive;
        } catch (const EZcException& e) {
            EXPECT_EQ(e.NativeError, code) << archive;
        }
    }
}

// zip made this archive; its first local header carries another time than its
// directory entry, and its third item has the first's name length, CRC, size
// and time. The offsets are right as they stand: read, and after an update
// that copies every other item, each entry names its own local header.
TEST_F(ZipFixtures, AFirstLocalHeaderThatDiffersIsNoPrefix) {
    auto repeat = [](const char* line, int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += line;
        return s;
    };
    const std::map<std::wstring, std::string> contents = {{L"one.txt", repeat("twin data\n", 40)},
                                                          {L"two.txt", repeat("second item\n", 30)},
                                                          {L"thr.txt", repeat("twin data\n", 40)},
                                                          {L"fou.txt", repeat("fourth item\n", 25)}};
    ScratchDir scratch(L"lh_time");
    const std::wstring path = scratch / L"lh_time.zip";
    ASSERT_TRUE(CopyFileW((dir_ + L"lh_time.zip").c_str(), path.c_str(), FALSE));
    // Every entry of the file at path points at a local header with its name,
    // and its data comes out whole.
    auto checkFile = [&](const std::vector<std::wstring>& names, const char* when) {
        const std::string bytes = testzip::ReadFileBytes(path);
        TZipArchiver arc;
        TZcScriptedDialogs dialogs;
        arc.Dialogs = &dialogs;
        arc.SetFileName(path);
        arc.OpenArchive(kOpenReadOnly);
        EXPECT_EQ(arc.DirManager()->StubSize, 0) << when;
        ASSERT_EQ(arc.FileCount(), static_cast<int>(names.size())) << when;
        for (int i = 0; i < arc.FileCount(); ++i) {
            const TDirItem& it = *arc.DirManager()->CDir->ItemPtr(i);
            EXPECT_EQ(it.Name, names[static_cast<size_t>(i)]) << when;
            const size_t at = static_cast<size_t>(it.LocalHeaderOffset());
            ASSERT_LT(at + 30 + it.StoredName.size(), bytes.size()) << when;
            EXPECT_EQ(bytes.substr(at, 4), "PK\x03\x04") << when;
            EXPECT_EQ(bytes.substr(at + 30, it.StoredName.size()), it.StoredName) << when;
            std::string data;
            EXPECT_EQ(testzip::NativeErrorOf([&] { arc.ExtractToString(it.Name, data); }), 0) << when;
            EXPECT_EQ(data, contents.at(it.Name)) << when;
        }
    };
    checkFile({L"one.txt", L"two.txt", L"thr.txt", L"fou.txt"}, "as zip made it");
    {
        TZipArchiver arc;
        TZcScriptedDialogs dialogs;
        arc.Dialogs = &dialogs;
        arc.SetFileName(path);
        arc.OpenArchive();
        arc.DeleteFiles(L"one.txt");
        ASSERT_TRUE(arc.CloseArchive()) << WideToCodePage(arc.LastCloseError(), CP_UTF8);
    }
    checkFile({L"two.txt", L"thr.txt", L"fou.txt"}, "after the update");
}

// An entry whose offset names another item's local header is not copied
// under that offset: the update is refused and the archive stays as it was.
TEST(ZipDirectory, AnUpdateChecksTheHeadersOfTheItemsItCopies) {
    testzip::Built b = testzip::Build({Entry{"a.txt", "alpha"}, Entry{"b.txt", "bravo"}, Entry{"c.txt", "charlie"}});
    Patch32(b.bytes, b.central[2] + 42, b.offsets[1]);  // c.txt's entry points at b.txt's header
    Opened o(b.bytes);
    EXPECT_EQ(o.dm().StubSize, 0);
    const std::string before = Bytes(o.stream);
    EXPECT_EQ(testzip::NativeErrorOf([&] { o.arc.DeleteFiles(L"a.txt"); }), kZcArchiveDamaged);
    EXPECT_EQ(Bytes(o.stream), before);
    EXPECT_EQ(o.arc.FileCount(), 3);
}
