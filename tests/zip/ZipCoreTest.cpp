// Records, error texts, CRC and the traditional cipher, masks, name encodings,
// the Unicode name block, the hashed name list, options and the zlib binding.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "common/Handles.h"
#include "toolkit/core/SysUtils.h"

#include "zip/ZipCrypto.h"
#include "zip/ZipErrorTexts.h"
#include "zip/ZipException.h"
#include "zip/ZipHashedList.h"
#include "zip/ZipNames.h"
#include "zip/ZipOptions.h"
#include "zip/ZipRecords.h"
#include "zip/ZipUnicodeName.h"
#include "zip/ZipZlib.h"

using namespace zc;

// A message is the owner's name and ": " (left out when there is no owner), then the text, then "
// - Native error: " and the native code padded to five digits. Parameters are filled into the text
// in order.
TEST(ZipErrors, MessagesJoinComponentTextAndFiveDigitCode) {
    TComponent owner;
    owner.SetName(L"ZipArchiver1");
    EXPECT_EQ(EZcException(13, &owner).Message(), L"ZipArchiver1: Archive is not open - Native error: 00013");
    EXPECT_EQ(EZcException(13, nullptr).Message(), L"Archive is not open - Native error: 00013");
    EZcException damaged(57, nullptr), damaged48(48, nullptr);
    // Different native codes can share one ErrorCode: 57 and 48 both give 27.
    EXPECT_EQ(damaged.ErrorCode, damaged48.ErrorCode);
    EXPECT_EQ(damaged.ErrorCode, 27);
    EXPECT_EQ(EZcException(36, nullptr, {std::wstring(L"C:\\x.zip")}).Message(),
              L"Cannot create output file. Probably file is locked by another process. FileName = 'C:\\x.zip'. - "
              L"Native error: 00036");
    EXPECT_EQ(EZcException(61, nullptr, {std::wstring(L"a")}).Message(),
              L"File name is too long: \r\n\"a\" - Native error: 00061");
    EXPECT_EQ(EZcException(34, nullptr, {int64_t{10}, int64_t{7}}).Message(),
              L"Invalid compressed size, rfs.size = 10, count = 7 - Native error: 00034");
    // A native code with no mapping gives ErrorCode 0.
    EXPECT_EQ(EZcException(99, nullptr).ErrorCode, 0);
    EXPECT_EQ(EZcException(8, nullptr).ErrorCode, 4);
    EXPECT_EQ(EZcException(19, nullptr, {std::wstring(L"x")}).Message(),
              L"Cannot create file \"x\" - Native error: 00019");
}

// The CRC register starts at 0xFFFFFFFF and is inverted at the end. Updating with "a" and then
// "bc" must give the same value as one pass over "abc".
TEST(ZipCrypto, Crc32AndTraditionalCipher) {
    EXPECT_EQ(~CRC32Update(0xFFFFFFFF, "abc", 3), 0x352441C2u);
    uint32_t running = 0xFFFFFFFF;
    CRC32UpdateInPlace("a", 1, running);
    CRC32UpdateInPlace("bc", 2, running);
    EXPECT_EQ(~running, 0x352441C2u);
    EXPECT_EQ(Crc32Table()[1], 0x77073096u);
    ZipKeys keys;
    // With an empty password the three keys keep their starting values.
    ZipKeysInit("", keys);
    EXPECT_EQ(keys.key0, 0x12345678u);
    EXPECT_EQ(keys.key1, 0x23456789u);
    EXPECT_EQ(keys.key2, 0x34567890u);

    // A header written as the writer does, checked as the reader does.
    uint32_t crc = 0xA1B2C3D4;
    // The last two header bytes are the top two bytes of the CRC, so the final byte is the one the
    // reader checks.
    uint8_t header[12] = {
        1, 2, 3, 4, 5, 6, 7, 8, 9, 10, static_cast<uint8_t>(crc >> 16), static_cast<uint8_t>(crc >> 24)};
    uint8_t plain[12];
    std::memcpy(plain, header, 12);
    ZipKeys enc;
    ZipKeysInit("secret", enc);
    // The 12 header bytes are encrypted in place with the keys set up from the password.
    ZipEncryptRange(12, 0, header, enc);
    uint8_t copy[12];
    std::memcpy(copy, header, 12);
    ZipKeys dec;
    // Setting up the keys from the same password and decrypting must restore the plain header.
    // With flags 0 its last byte must equal the check byte computed from the CRC.
    ZipKeysInitAndDecryptHeader("secret", dec, copy);
    EXPECT_EQ(0, std::memcmp(copy, plain, 12));
    EXPECT_EQ(copy[11], ZipCheckByte(0, 0, crc));
    std::memcpy(copy, header, 12);
    // A wrong password must not reproduce the plain header.
    ZipKeysInitAndDecryptHeader("wrong", dec, copy);
    EXPECT_NE(0, std::memcmp(copy, plain, 12));
    // With a data descriptor the check byte is the time's high byte.
    EXPECT_EQ(ZipCheckByte(0x0008, 0x9C00, crc), 0x9C);
}

// "*" matches the empty name but "**" does not. "*" also matches across '/'. The case flag folds
// ASCII letters but does not make the two accented letters match.
TEST(ZipNames, WildcardsAndArchiveMasks) {
    struct Case {
        const wchar_t* name;
        const wchar_t* mask;
        bool ignoreCase;
        bool match;
    } cases[] = {
        {L"README", L"*.*", false, true},
        {L"README", L"*.txt", false, false},
        {L"a.TXT", L"*.txt", true, true},
        {L"a.TXT", L"*.txt", false, false},
        {L"abc", L"a?c", false, true},
        {L"ac", L"a?c", false, false},
        {L"", L"*", false, true},
        {L"", L"**", false, false},
        {L"\u00C4.txt", L"\u00E4.txt", true, false},
        {L"fonts/a.ttf", L"*.ttf", true, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WildcardMatch(c.name, c.mask, c.ignoreCase), c.match) << c.name << L" " << c.mask;
    // The mask "*." matches only names without a dot, and an empty mask matches nothing.
    EXPECT_TRUE(NameFitsMask(L"Makefile", L"*."));
    EXPECT_FALSE(NameFitsMask(L"a.txt", L"*."));
    EXPECT_TRUE(NameFitsMask(L"docs\\a.txt", L"docs\\*.*"));
    EXPECT_FALSE(NameFitsMask(L"a.txt", L""));
    EXPECT_TRUE(IsFloppyDrive(L"a:\\x.zip"));
    // With relative paths the base folder is stripped, with full paths only the root, and with no
    // path only the file name is kept. A file outside the base keeps its path from the root.
    // Stored names use '/'.
    EXPECT_EQ(MakeStoredName(L"C:\\data\\fonts\\a.ttf", L"C:\\data", spRelativePath, L"C:\\"), L"fonts/a.ttf");
    EXPECT_EQ(MakeStoredName(L"C:\\data\\fonts\\a.ttf", L"C:\\data", spFullPath, L"C:\\"), L"data/fonts/a.ttf");
    EXPECT_EQ(MakeStoredName(L"C:\\data\\fonts\\a.ttf", L"C:\\data", spNoPath, L"C:\\"), L"a.ttf");
    EXPECT_EQ(MakeStoredName(L"C:\\other\\b.txt", L"C:\\data", spRelativePath, L"C:\\"), L"other/b.txt");
}

// The decoded and encoded names depend on these code pages, so the test stops if they differ.
TEST(ZipNames, StoredNameEncodings) {
    ASSERT_EQ(GetACP(), 1252u) << "the tests pin Wine's code pages through the locale (C.UTF-8)";
    ASSERT_EQ(GetOEMCP(), 437u);
    struct Case {
        const char* bytes;
        bool oem;
        const wchar_t* name;
        bool utf8;
    } cases[] = {
        {"plain.txt", true, L"plain.txt", false},
        {"caf\xC3\xA9.txt", true, L"caf\u00E9.txt", true},  // UTF-8 without the flag (Info-ZIP on Linux)
        {"caf\xC3\xA9.txt", false, L"caf\u00E9.txt", true},
        {"\x81"
         "ber.txt",
         true, L"\u00FCber.txt", false},                      // OEM 437
        {"caf\xE9.txt", false, L"caf\u00E9.txt", false},      // ANSI 1252
        {"\xC3(bad).txt", false, L"\u00C3(bad).txt", false},  // not UTF-8: the code page
        {"\xE6\x97\xA5.txt", true, L"\u65E5.txt", true},
    };
    // Non-ASCII bytes that are valid UTF-8 decode as UTF-8 and report utf8, whatever the oem flag
    // says. Other bytes decode through the OEM or ANSI code page chosen by the flag.
    for (const auto& c : cases) {
        bool utf8 = false;
        EXPECT_EQ(DecodeStoredName(c.bytes, c.oem, &utf8), c.name) << c.bytes;
        EXPECT_EQ(utf8, c.utf8) << c.bytes;
    }
    // utf8 starts as true to show that EncodeStoredName clears it.
    bool utf8 = true;
    // The name is encoded in the OEM code page when the flag is true, otherwise in the ANSI one.
    // It falls back to UTF-8 and sets utf8 only when a character does not fit.
    EXPECT_EQ(EncodeStoredName(L"\u00FCber.txt", true, utf8),
              "\x81"
              "ber.txt");
    EXPECT_FALSE(utf8);
    EXPECT_EQ(EncodeStoredName(L"\u00FCber.txt", false, utf8),
              "\xFC"
              "ber.txt");
    EXPECT_EQ(EncodeStoredName(L"\u65E5.txt", true, utf8), "\xE6\x97\xA5.txt");
    EXPECT_TRUE(utf8);
    // Not cut: 200 characters of 3 bytes each.
    EXPECT_EQ(EncodeStoredName(std::wstring(200, L'\u65E5'), false, utf8).size(), 600u);
    // ANSI characters the OEM code page lacks ("\u20AC", "\u0152", "\u0160") are
    // not lost through it: the name is stored in UTF-8.
    EXPECT_EQ(EncodeStoredName(L"\u20AC \u0152 \u0160.txt", true, utf8), "\xE2\x82\xAC \xC5\x92 \xC5\xA0.txt");
    EXPECT_TRUE(utf8);
    // The same character fits the ANSI code page, so it stays a single byte and utf8 stays false.
    EXPECT_EQ(EncodeStoredName(L"\u20AC.txt", false, utf8), "\x80.txt");
    EXPECT_FALSE(utf8);
}

// Drive letters, "\\?\" prefixes, server shares and leading slashes are stripped, and "." parts
// are dropped. ".." parts, a colon after the first part, and parts such as "..." or ". ." are
// refused. Device names are refused in any case, with an extension or a trailing space, while
// longer look-alikes such as "console", "com10" or "nul_" are kept. The result uses backslashes
// and keeps a trailing one.
TEST(ZipNames, HostileNamesBecomeRelativeOrAreRefused) {
    struct Case {
        const wchar_t* name;
        const wchar_t* relative;  // null: refused
    } cases[] = {
        {L"fonts/a.ttf", L"fonts\\a.ttf"},
        {L"C:\\x", L"x"},
        {L"c:/x/y", L"x\\y"},
        {L"\\\\srv\\s\\x", L"x"},
        {L"//srv/s/x", L"x"},
        {L"/abs.txt", L"abs.txt"},
        {L"a:b", L"b"},
        {L"\\\\?\\C:\\x", L"x"},
        {L"../x", nullptr},
        {L"a/../../x", nullptr},
        {L"a/./x", L"a\\x"},
        {L"a/x:y", nullptr},
        {L"a/. ./x", nullptr},
        {L"...", nullptr},
        {L"dir/", L"dir\\"},
        {L"./a.txt", L"a.txt"},
        {L"./../x", nullptr},
        {L".", L""},
        {L"./", L""},
        {L"a/./", L"a\\"},
        {L"CON", nullptr},
        {L"a/nul.txt", nullptr},
        {L"com1 .log", nullptr},
        {L"Lpt9/x", nullptr},
        {L"aux", nullptr},
        {L"conout$", nullptr},
        {L"console.txt", L"console.txt"},
        {L"com10", L"com10"},
        {L"lpt0", L"lpt0"},
        {L"nul_/a", L"nul_\\a"},
    };
    for (const auto& c : cases) {
        std::wstring rel;
        bool ok = MakeSafeRelativeName(c.name, rel);
        EXPECT_EQ(ok, c.relative != nullptr) << c.name;
        if (c.relative && ok) {
            EXPECT_EQ(rel, c.relative) << c.name;
        }
    }
    // Containment is by whole components: "C:\tx" is not inside "C:\t", and the '..' path must not
    // count as inside.
    EXPECT_TRUE(IsPathInside(L"C:\\t\\a\\b.txt", L"C:\\t"));
    EXPECT_FALSE(IsPathInside(L"C:\\t\\..\\b.txt", L"C:\\t\\"));
    EXPECT_FALSE(IsPathInside(L"C:\\tx\\b.txt", L"C:\\t"));
}

// The thin routines the writer calls, on real files.
TEST(ZipNames, FileRoutinesAndStringHelpers) {
    EXPECT_TRUE(NameMatchesMask(L"a.TXT", L"*.txt", true));
    EXPECT_FALSE(NameMatchesMask(L"a.TXT", L"*.txt", false));
    EXPECT_EQ(ZcStringReplace(L"a/b/c", L"/", L"\\", rfReplaceAll), L"a\\b\\c");
    EXPECT_EQ(ZcStringReplace(L"A/b/c", L"a", L"x", rfIgnoreCase), L"x/b/c");
    // The length is in UTF-16 bytes: 3 characters give 6.
    EXPECT_EQ(UnicodeByteLength(L"\u00E9t\u00E9"), 6);
    // The result is relative to the folder of the first path, so it climbs out of "a" with "..".
    EXPECT_EQ(ZcExtractRelativePath(L"C:\\data\\a\\x.zip", L"C:\\data\\b\\y.txt"), L"..\\b\\y.txt");

    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    // The process id in the folder name keeps runs in parallel from sharing files.
    std::wstring dir = std::wstring(temp) + L"zc_routines_" + std::to_wstring(GetCurrentProcessId()) + L"\\";
    ASSERT_TRUE(ForceDirs(dir));
    std::wstring a = dir + L"a.txt", b = dir + L"b.txt", c = dir + L"c.txt";
    {
        UniqueFile f(CreateFileW(a.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
        DWORD put = 0;
        WriteFile(f.get(), "abc", 3, &put, nullptr);
    }
    // When the third argument is true, the copy fails if the target exists.
    EXPECT_TRUE(ZcCopyFile(a, b, true));
    EXPECT_FALSE(ZcCopyFile(a, b, true));  // b exists now
    EXPECT_TRUE(ZcCopyFile(a, b, false));
    // A rename does not replace an existing file.
    EXPECT_FALSE(ZcRenameFile(a, b));  // no replacing
    EXPECT_TRUE(ZcRenameFile(a, c));
    TSearchRec rec;
    std::vector<std::wstring> names;
    // ZcFindFirst and ZcFindNext return 0 while they find a file. The names are sorted because the
    // order found is not fixed.
    for (int r = ZcFindFirst(dir + L"*.txt", faAnyFile, rec); r == 0; r = ZcFindNext(rec)) names.push_back(rec.Name);
    ZcFindClose(rec);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::wstring>{L"b.txt", L"c.txt"}));
    // When nothing matches the result is nonzero, and ZcFindClose is still called.
    EXPECT_NE(ZcFindFirst(dir + L"*.none", faAnyFile, rec), 0);
    ZcFindClose(rec);
    EXPECT_TRUE(ZcDeleteFile(b));
    EXPECT_TRUE(ZcDeleteFile(c));
    EXPECT_TRUE(RemoveFolderTree(dir));
}

// A saved block is 8 bytes, whose count field sits at offset 4, followed by 2 bytes per UTF-16
// character. The 16-character name gives 8 + 32.
TEST(ZipUnicodeName, CountMustFitTheBlock) {
    TUnicodeExtendedInfo u;
    u.SetName(L"docs/\u00DCn\u00EFc\u00F6d\u00E9.txt");
    std::vector<uint8_t> data = u.Save();
    EXPECT_EQ(data.size(), 8u + 2 * 16);
    TUnicodeExtendedInfo back;
    ASSERT_TRUE(back.Load(data.data(), data.size()));
    EXPECT_EQ(back.Name(), L"docs/\u00DCn\u00EFc\u00F6d\u00E9.txt");
    TMemoryStream ms;
    back.SaveToStream(ms);
    TUnicodeExtendedInfo fromStream;
    ASSERT_TRUE(fromStream.LoadFromStream(ms));
    EXPECT_EQ(fromStream.Name(), back.Name());
    // A count larger than the block: ignored, not read past the block.
    uint32_t big = 1000;
    // After the count is overwritten with 1000, more than the block holds, Load must fail and
    // leave the name empty.
    std::memcpy(&data[4], &big, 4);
    TUnicodeExtendedInfo bad;
    EXPECT_FALSE(bad.Load(data.data(), data.size()));
    EXPECT_TRUE(bad.Name().empty());
    data[0] = 'X';  // not "NUCX"
    EXPECT_FALSE(bad.Load(data.data(), data.size()));
    // A block shorter than its 8-byte start is refused.
    EXPECT_FALSE(bad.Load(data.data(), 7));
}

// With both 32-bit sizes saturated, the block holds the uncompressed size and then the compressed
// size. The return value is how many whole values were read.
TEST(ZipRecords, Zip64BlockTakesOnlyWholeValues) {
    TZcZipCentralDir cd;
    cd.compSize = kSaturated32;
    cd.unCompSize = kSaturated32;
    uint64_t values[2] = {0x100000000ull, 0x200000000ull};
    TZcZip64ExtendedInfo info;
    EXPECT_EQ(ReadZip64Block(cd, reinterpret_cast<uint8_t*>(values), 16, info), 2);
    EXPECT_EQ(info.uncompSize, 0x100000000ull);
    EXPECT_EQ(info.compSize, 0x200000000ull);
    TZcZip64ExtendedInfo cut;
    // A 12-byte block holds one whole value and four bytes of the next, so only one value is read.
    EXPECT_EQ(ReadZip64Block(cd, reinterpret_cast<uint8_t*>(values), 12, cut), 1);
    EXPECT_EQ(cut.compSize, 0u);  // the block ends before the compressed size
    // The rebuilt block is a 4-byte header followed by the two 8-byte values.
    std::vector<uint8_t> block = BuildZip64Block(cd, info);
    EXPECT_EQ(block.size(), 4u + 16);
    auto parsed = ParseExtraField(block.data(), block.size());
    ASSERT_EQ(parsed.size(), 1u);
    EXPECT_EQ(parsed[0].headerID, kExtraZip64);
    EXPECT_EQ(parsed[0].dataSize(), 16);
}

// Lookups ignore the case of ASCII letters only. Among equal names the newest wins. Indexes shift
// after a Delete, and Update replaces the lookup entry for its slot.
TEST(ZipHashedList, LookupsFollowTheList) {
    TZcHashedStringList list;
    list.Add(L"a.txt");
    list.Add(L"B.txt");
    list.Add(L"c.txt");
    EXPECT_EQ(list.IndexOf(L"b.TXT"), 1);
    list.Add(L"A.TXT");
    // "a.txt" and "A.TXT" are equal here, and IndexOf returns the one added last.
    EXPECT_EQ(list.IndexOf(L"a.txt"), 3);  // the newest of two equal names
    list.Delete(0);
    EXPECT_EQ(list.IndexOf(L"c.txt"), 1);
    EXPECT_EQ(list.IndexOf(L"\u00C4"), -1);
    list.Add(L"\u00E4");
    // The accented letters are not folded into each other, so the lookup still finds nothing.
    EXPECT_EQ(list.IndexOf(L"\u00C4"), -1);  // only ASCII letters fold
    list.Update(1, L"d.txt");
    EXPECT_EQ(list.IndexOf(L"d.txt"), 1);
    EXPECT_EQ(list.IndexOf(L"c.txt"), -1);

    // The index exists before the strings come, so each Add indexes its
    // string; at 5001 strings it averages more than five per bucket and is
    // dropped, and the next lookup builds it again at the list's size.
    TZcHashedStringList many;
    many.Add(L"n0");
    EXPECT_EQ(many.IndexOf(L"n0"), 0);
    EXPECT_EQ(many.ValueIndexBuckets(), 1000u);
    for (int i = 1; i < 5000; ++i) many.Add(L"n" + std::to_wstring(i));
    EXPECT_EQ(many.ValueIndexBuckets(), 1000u);
    EXPECT_EQ(many.IndexOf(L"N4999"), 4999);  // found through the index Add kept up
    many.Add(L"n5000");
    EXPECT_EQ(many.ValueIndexBuckets(), 0u);
    // The duplicate is added while there is no index, and the lookup below must still prefer it.
    many.Add(L"n5000");  // a duplicate while there is no index
    EXPECT_EQ(many.IndexOf(L"n0"), 0);
    // The rebuilt index has as many buckets as the list has strings: 5002.
    EXPECT_EQ(many.ValueIndexBuckets(), 5002u);
    for (int i = 0; i < 5000; i += 250) EXPECT_EQ(many.IndexOf(L"N" + std::to_wstring(i)), i);
    EXPECT_EQ(many.IndexOf(L"n5000"), 5001);  // the newer of the two
    // IndexOfName compares the part before '=', ignoring case.
    many.Add(L"k=v");
    EXPECT_EQ(many.IndexOfName(L"K"), 5002);
}

// Assign copies another options object's settings, and ReadOrdProp reads an enumerated property by
// name as an integer.
TEST(ZipOptions, DefaultsMappingsAndVolumes) {
    TZcOptions o;
    EXPECT_EQ(o.StorePath, spRelativePath);
    EXPECT_EQ(o.OverwriteMode, omAlways);
    EXPECT_EQ(o.SearchAttr, 10431);
    EXPECT_TRUE(o.OEMFileNames);
    TZcOptions other;
    other.ShareMode = smShareExclusive;
    o.Assign(&other);
    EXPECT_EQ(o.ShareMode, smShareExclusive);
    EXPECT_EQ(ReadOrdProp(&o, L"OverwriteMode"), static_cast<int64_t>(omAlways));
    TZcSpanningOptions s;
    // A custom volume size of 1000 is raised to 65536.
    s.SetCustomVolumeSize(1000);
    EXPECT_EQ(s.CustomVolumeSize(), 65536);
    s.SetVolumeSize(vs1_44MB);
    TZcVolumeNumberInfo v;
    v.SetFirstVolume(true);
    EXPECT_EQ(s.GetVolumeSize(v), 1457664);
    s.SetFirstVolumeSize(1000000);
    v.SetVolumeNumber(3);
    // With the floppy size chosen, volume 3 still gets 1457664 after a first-volume size of
    // 1000000 is set.
    EXPECT_EQ(s.GetVolumeSize(v), 1457664);
    TZcVolumeNumberInfo last;
    last.Init();
    last.SetLastVolume(true);
    EXPECT_TRUE(last.LastVolume());
    // Modes and levels convert both ways: mode 5 gives clNormal, and clMax gives mode 9.
    EXPECT_EQ(CompressionModeToLevel(5), clNormal);
    EXPECT_EQ(CompressionLevelToMode(clMax), 9);
    // Stored little-endian, 0x9C78 is the bytes 0x78 0x9C, the zlib stream header for the default
    // level.
    EXPECT_EQ(ZlibHeaderForMode(6), 0x9C78);
    EXPECT_EQ(CompressionModeBufferSize(2), 524288);
}

// CheckDecompressResult passes Z_STREAM_END through and throws EDecompressionError for a data
// error. A compress error throws ECompressionError whose message carries the zlib code, here -2.
TEST(ZipZlib, ResultChecksAndZeroFilledBlocks) {
    EXPECT_EQ(CheckDecompressResult(Z_STREAM_END), Z_STREAM_END);
    try {
        CheckDecompressResult(Z_DATA_ERROR);
        FAIL();
    } catch (const EDecompressionError& e) {
        EXPECT_EQ(e.Message(), L"error");
    }
    try {
        CheckCompressResult(Z_STREAM_ERROR);
        FAIL();
    } catch (const ECompressionError& e) {
        EXPECT_EQ(e.Message(), L"error -2");
    }
    // 64 items of 16 bytes gives 1024 bytes, and every one of them must be zero.
    auto* p = static_cast<uint8_t*>(ZlibAllocBlock(nullptr, 64, 16));
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 1024; ++i) ASSERT_EQ(p[i], 0);
    ZlibFreeBlock(nullptr, p);
}
