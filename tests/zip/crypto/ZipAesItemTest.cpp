// AES items: archives made by 7-Zip (and bsdtar) decrypted from their bytes
// with the transform and checked by their authentication codes, and the
// transform's own items taken apart again.
#include <windows.h>

#include <gtest/gtest.h>

#include <zlib.h>

#include <cstring>
#include <sstream>

#include "tests/zip/crypto/CryptoTestUtil.h"
#include "zip/ZipAesTransform.h"
#include "zip/ZipCrypto.h"
#include "zip/crypto/ZipRandom.h"

using namespace zc;
using cryptotest::Hex;

namespace {

// Empty when the file cannot be opened, which makes later size and content checks fail rather than
// crash.
std::string ReadAll(const std::wstring& path) { return cryptotest::ReadFileBytes(path); }

// memcpy reads fields at any alignment; the value is in host byte order, which on Windows is
// little-endian, as zip fields are.
template <class T>
T Get(const std::string& s, size_t at) {
    T v{};
    std::memcpy(&v, s.data() + at, sizeof v);
    return v;
}

// One central directory entry, read straight from the archive's bytes.
struct RawEntry {
    // The fields come from the central directory record; stored comes from the item's data in the
    // local record.
    std::string name;
    uint16_t flags = 0, method = 0;
    uint32_t crc = 0, compSize = 0, size = 0, localOffset = 0;
    TZcExtraFieldDataBlock aes;
    std::string stored;  // salt, verifier, data and code as stored
};

// Finds the end-of-central-directory record by its signature, takes the entry count at +10 and the
// directory offset at +16, then walks the records one by one; returns an empty list when no
// signature is found.
std::vector<RawEntry> ReadEntries(const std::string& zip) {
    std::vector<RawEntry> entries;
    // rfind takes the last occurrence in the archive.
    size_t end = zip.rfind(std::string("PK\x05\x06", 4));
    if (end == std::string::npos) return entries;
    uint16_t count = Get<uint16_t>(zip, end + 10);
    size_t at = Get<uint32_t>(zip, end + 16);
    for (int i = 0; i < count; ++i) {
        RawEntry e;
        // Central record layout: flags at 8, method at 10, CRC at 16, sizes at 20 and 24, name,
        // extra and comment lengths at 28, 30 and 32, local header offset at 42, name at 46.
        e.flags = Get<uint16_t>(zip, at + 8);
        e.method = Get<uint16_t>(zip, at + 10);
        e.crc = Get<uint32_t>(zip, at + 16);
        e.compSize = Get<uint32_t>(zip, at + 20);
        e.size = Get<uint32_t>(zip, at + 24);
        uint16_t n = Get<uint16_t>(zip, at + 28), x = Get<uint16_t>(zip, at + 30), c = Get<uint16_t>(zip, at + 32);
        e.localOffset = Get<uint32_t>(zip, at + 42);
        e.name = zip.substr(at + 46, n);
        // Each extra block is a 2-byte ID and a 2-byte length followed by its data; the loop only
        // starts a block whose 4-byte head fits inside the extra field, and keeps only the AES
        // one.
        for (size_t p = at + 46 + n; p + 4 <= at + 46 + n + x;) {
            uint16_t id = Get<uint16_t>(zip, p), len = Get<uint16_t>(zip, p + 2);
            if (id == kExtraAes) {
                e.aes.headerID = id;
                e.aes.data.assign(zip.begin() + p + 4, zip.begin() + p + 4 + len);
            }
            p += 4 + len;
        }
        size_t local = e.localOffset;
        // The local header carries its own name and extra lengths at +26 and +28, which may differ
        // from the central ones, so the data start is taken from them.
        size_t data = local + 30 + Get<uint16_t>(zip, local + 26) + Get<uint16_t>(zip, local + 28);
        e.stored = zip.substr(data, e.compSize);
        entries.push_back(e);
        // Moves to the next record past the 46 fixed bytes and the three variable parts.
        at += 46 + n + x + c;
    }
    return entries;
}

// Negative window bits select raw deflate with no zlib wrapper; the output is sized to the known
// uncompressed size and filled in one Z_FINISH call.
std::string Inflate(const std::string& raw, size_t size) {
    std::string out(size, '\0');
    z_stream z{};
    inflateInit2(&z, -15);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.data()));
    z.avail_in = static_cast<uInt>(raw.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    int rc = inflate(&z, Z_FINISH);
    inflateEnd(&z);
    // An empty item is accepted whatever inflate returns; any other failure gives a marker that
    // never equals real content.
    if (rc != Z_STREAM_END && size != 0) return "<inflate failed>";
    return out;
}

// Standard CRC-32: start at 0xFFFFFFFF and invert the result, so the empty string gives 0.
uint32_t Crc(const std::string& s) { return ~CRC32Update(0xFFFFFFFF, s.data(), s.size()); }

// Starts as corrupted with no password match, so an item whose AES field cannot be read reports
// both.
struct Opened {
    bool passwordFits = false;
    bool corrupted = true;
    std::string plain;
};

// The reader's way with an AES item: the transform for the entry's strength,
// the start block, the password check, the data in uneven chunks, the end
// block and the code check.
Opened OpenItem(const RawEntry& e, const std::string& password) {
    Opened r;
    TZcAesExtraInfo info;
    if (!ReadAesExtraField(e.aes, info)) return r;
    // Strength, version and actual method all come from the item's own AES extra field.
    TAESCryptoTransform t(AesStrengthBits(info.strength), info.version, info.actualMethod);
    TDirItem item;
    // The CRC goes into the item for the transform's final check; version 1 items are judged on it
    // too.
    item.CentralDir.crc32 = e.crc;
    t.Initialize(Decryption, item);
    t.GenerateKey(password);
    TMemoryStream ms;
    ms.WriteBuffer(e.stored.data(), static_cast<int32_t>(e.stored.size()));
    ms.SetPosition(0);
    // Reads the start block from the front of the stream and leaves the position at the data,
    // which ReadBuffer takes next.
    t.LoadFileStorageStartBlock(ms, 0);
    r.passwordFits = t.CheckPassword(password, item);
    const int start = t.GetFileStorageStartBlockSize();
    // The data lies between the two blocks: for AES-256 the start block is 18 bytes and the end
    // block 10, so a 5028-byte stored item holds 5000 bytes of data.
    const int dataSize = static_cast<int>(e.stored.size()) - start - t.GetFileStorageEndBlockSize();
    std::string stored(static_cast<size_t>(dataSize), '\0');
    ms.ReadBuffer(stored.data(), dataSize);
    std::string decrypted(stored.size(), '\0');
    for (int at = 0; at < dataSize;) {
        // 777 is 48 blocks of 16 plus 9, so chunk edges fall inside cipher blocks and the
        // transform must carry its place across calls.
        int n = std::min(777, dataSize - at);
        t.DecryptBuffer(reinterpret_cast<const uint8_t*>(stored.data()), at, n,
                        reinterpret_cast<uint8_t*>(decrypted.data()), at);
        at += n;
    }
    // The stream now stands at the end block, right after the data read above.
    t.LoadFileStorageEndBlock(ms, 0);
    // Method 8 data is inflated to the entry's uncompressed size before the check.
    r.plain = info.actualMethod == 8 ? Inflate(decrypted, e.size) : decrypted;
    // The item is judged against the CRC of the recovered plain text.
    r.corrupted = t.IsDirItemCorrupted(item, Crc(r.plain));
    return r;
}

struct FixtureArchive {
    std::string file, password, tool;
};

// Each line of the list reads file|password|tool; lines without a file name are skipped and a
// missing list gives no archives.
std::vector<FixtureArchive> FixtureArchives() {
    std::vector<FixtureArchive> list;
    std::stringstream in(ReadAll(cryptotest::CryptoFixturesDir() + L"archives.txt"));
    std::string line;
    while (std::getline(in, line)) {
        std::stringstream ss(line);
        FixtureArchive a;
        std::getline(ss, a.file, '|');
        std::getline(ss, a.password, '|');
        std::getline(ss, a.tool, '|');
        if (!a.file.empty()) list.push_back(a);
    }
    return list;
}

// Widens byte by byte, which keeps plain ASCII names intact.
std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

TEST(AesToolArchiveTest, ItemsOfToolArchivesDecryptWithTheRightPasswordOnly) {
    std::wstring dir = cryptotest::CryptoFixturesDir();
    if (dir.empty()) GTEST_SKIP() << "VX_ZIP_CRYPTO_FIXTURES not set";
    std::vector<FixtureArchive> archives = FixtureArchives();
    // At least four tool archives are expected in the fixtures list.
    ASSERT_GE(archives.size(), 4u);
    for (const FixtureArchive& a : archives) {
        SCOPED_TRACE(a.file);
        std::vector<RawEntry> entries = ReadEntries(ReadAll(dir + Wide(a.file)));
        // Each tool archive holds four items.
        ASSERT_EQ(entries.size(), 4u);
        for (const RawEntry& e : entries) {
            SCOPED_TRACE(e.name);
            // bsdtar stores an empty file in the clear.
            if (a.tool == "bsdtar" && e.size == 0 && !(e.flags & kFlagEncrypted)) continue;
            EXPECT_EQ(e.method, kMethodAes);
            EXPECT_EQ(e.flags & kFlagEncrypted, kFlagEncrypted);
            TZcAesExtraInfo info;
            ASSERT_TRUE(ReadAesExtraField(e.aes, info));
            EXPECT_EQ(info.vendor, kAesVendorId);
            // bits/16 is the salt length, 8, 12 or 16 bytes for 128, 192 or 256 bits, so an
            // AES-256 item stores at least 16 + 2 + 10 = 28 bytes.
            const int bits = AesStrengthBits(info.strength);
            ASSERT_NE(bits, 0);
            // Salt, verifier and code around the data.
            EXPECT_GE(e.compSize, static_cast<uint32_t>(bits / 16 + 2 + 10));

            Opened right = OpenItem(e, a.password);
            EXPECT_TRUE(right.passwordFits);
            EXPECT_FALSE(right.corrupted);
            EXPECT_EQ(right.plain, ReadAll(dir + L"src\\" + Wide(e.name)));

            // One extra character makes the password wrong, and the wrong key must also fail the
            // code check.
            Opened wrong = OpenItem(e, a.password + "x");
            EXPECT_FALSE(wrong.passwordFits);
            EXPECT_TRUE(wrong.corrupted);

            // One flipped byte of the encrypted data: the password is right,
            // the code is not.
            if (e.size == 0) continue;
            RawEntry flipped = e;
            // bits/16 + 2 skips salt and verifier, so the first data byte is flipped; the verifier
            // still matches but the code does not.
            flipped.stored[bits / 16 + 2] ^= 0x01;
            Opened damaged = OpenItem(flipped, a.password);
            EXPECT_TRUE(damaged.passwordFits);
            EXPECT_TRUE(damaged.corrupted);
        }
    }
}

TEST(AesToolArchiveTest, ExtraFieldMatchesTheToolsBlocks) {
    std::wstring dir = cryptotest::CryptoFixturesDir();
    if (dir.empty()) GTEST_SKIP() << "VX_ZIP_CRYPTO_FIXTURES not set";
    // Every item of the 192-bit archive must get the same extra block from a transform made with
    // its version and method.
    for (const RawEntry& e : ReadEntries(ReadAll(dir + L"7z_aes192.zip"))) {
        TZcAesExtraInfo info;
        ASSERT_TRUE(ReadAesExtraField(e.aes, info));
        TAESCryptoTransform t(192, info.version, info.actualMethod);
        TZcExtraFieldDataBlock mine = t.GetExtraFieldData();
        EXPECT_EQ(mine.headerID, 0x9901);
        EXPECT_EQ(Hex(mine.data), Hex(e.aes.data)) << e.name;
    }
}

// An item of the transform's own, laid out as the writer lays it out.
struct OwnItem {
    std::string stored;  // start block, data, end block
    std::vector<uint8_t> salt;
};

// Encrypts in 1000-byte chunks with method 0 and version 2 unless given, laying out start block,
// data and end block as the writer stores them.
OwnItem Encrypt(int bits, const std::string& password, const std::string& data, uint16_t version = 2) {
    TAESCryptoTransform t(bits, version, 0);
    TDirItem item;
    t.Initialize(Encryption, item);
    t.GenerateKey(password);
    OwnItem r;
    r.salt = t.SaltValue();
    // The start block, salt then verifier, is only ready after GenerateKey.
    r.stored.assign(reinterpret_cast<const char*>(t.GetFileStorageStartBlock()), t.GetFileStorageStartBlockSize());
    std::string coded(data.size(), '\0');
    for (size_t at = 0; at < data.size(); at += 1000) {
        int n = static_cast<int>(std::min<size_t>(1000, data.size() - at));
        t.EncryptBuffer(reinterpret_cast<const uint8_t*>(data.data()), static_cast<int>(at), n,
                        reinterpret_cast<uint8_t*>(coded.data()), static_cast<int>(at));
    }
    r.stored += coded;
    // The end block is taken after the last chunk, since its code covers all the data encrypted
    // before it.
    r.stored.append(reinterpret_cast<const char*>(t.GetFileStorageEndBlock()), t.GetFileStorageEndBlockSize());
    return r;
}

// Version 1 entries carry the data's CRC, which the final check also compares; version 2 entries
// carry 0.
RawEntry AsEntry(const OwnItem& own, int bits, const std::string& data, uint16_t version = 2) {
    RawEntry e;
    e.stored = own.stored;
    e.size = static_cast<uint32_t>(data.size());
    e.crc = version == 1 ? Crc(data) : 0;
    TAESCryptoTransform t(bits, version, 0);
    // The extra field comes from a fresh transform of the same strength and version, so OpenItem
    // rebuilds a matching one.
    e.aes = t.GetExtraFieldData();
    return e;
}

TEST(AesItemTest, OwnItemsHaveTheLayoutAndOpenAgain) {
    const std::string data(5000, 'v');
    for (int bits : {128, 192, 256}) {
        SCOPED_TRACE(bits);
        OwnItem own = Encrypt(bits, "pw", data);
        // Salt length is bits/16: 8, 12 or 16 bytes, plus 2 verifier bytes and 10 code bytes
        // around the data.
        const size_t salt = static_cast<size_t>(bits / 16);
        EXPECT_EQ(own.salt.size(), salt);
        EXPECT_EQ(own.stored.size(), salt + 2 + data.size() + 10);
        Opened back = OpenItem(AsEntry(own, bits, data), "pw");
        EXPECT_TRUE(back.passwordFits);
        EXPECT_FALSE(back.corrupted);
        EXPECT_EQ(back.plain, data);
    }
    // For 256 bits the start block is 16 salt + 2 verifier = 18 bytes, and the end block 10 bytes
    // at any strength.
    TAESCryptoTransform t256(256, 2, 8);
    EXPECT_EQ(t256.GetFileStorageStartBlockSize(), 18);
    EXPECT_EQ(t256.GetFileStorageEndBlockSize(), 10);
    TAESCryptoTransform t192(192, 2, 8);
    EXPECT_EQ(Hex(t192.GetExtraFieldData().data), "02004145020800");
}

// Two items made in a row with the same password and data must get different salts, and so
// different data bytes after the 18-byte AES-256 start block.
TEST(AesItemTest, ItemsMadeTogetherGetTheirOwnSaltsAndBytes) {
    const std::string data(300, 's');
    OwnItem a = Encrypt(256, "same", data), b = Encrypt(256, "same", data);
    EXPECT_NE(a.salt, b.salt);
    EXPECT_NE(a.stored.substr(18, 300), b.stored.substr(18, 300));
    for (uint8_t byte : a.salt) EXPECT_NE(byte, 0xFF);
}

// Random source for the transform that fills every requested byte with 0x42 and reports success.
bool FixedBytes(void* buffer, size_t count) {
    std::memset(buffer, 0x42, count);
    return true;
}

TEST(AesItemTest, AFixedRandomSourceGivesRepeatableItems) {
    // The fixed source is set back to nullptr as soon as both items are made, so the checks and
    // later tests do not run with it.
    SetZcRandomSource(FixedBytes);
    OwnItem a = Encrypt(128, "pw", "data"), b = Encrypt(128, "pw", "data");
    SetZcRandomSource(nullptr);
    EXPECT_EQ(a.stored, b.stored);
    // A 128-bit salt is 8 bytes, all taken from the fixed source.
    EXPECT_EQ(Hex(a.salt), "4242424242424242");
}

TEST(AesItemTest, AnotherPasswordAfterTheStartBlockIsCheckedAgainstTheStoredVerifier) {
    const std::string data = "payload";
    OwnItem own = Encrypt(128, "right", data);
    TAESCryptoTransform t(128, 2, 0);
    TDirItem item;
    t.Initialize(Decryption, item);
    t.GenerateKey("wrong");
    TMemoryStream ms;
    ms.WriteBuffer(own.stored.data(), static_cast<int32_t>(own.stored.size()));
    ms.SetPosition(0);
    t.LoadFileStorageStartBlock(ms, 0);
    // With a wrong key the check against the stored verifier fails.
    EXPECT_FALSE(t.CheckPassword("wrong", item));
    // The password event gives another one: the keys follow it, the stored
    // verifier stays the judge.
    t.GenerateKey("still wrong");
    EXPECT_FALSE(t.CheckPassword("still wrong", item));
    t.GenerateKey("right");
    EXPECT_TRUE(t.CheckPassword("right", item));
    std::string plain(data.size(), '\0');
    // 10 is the 128-bit start block, 8 salt plus 2 verifier bytes, so decryption starts at the
    // first data byte of the stored string.
    t.DecryptBuffer(reinterpret_cast<const uint8_t*>(own.stored.data()), 10, static_cast<int>(data.size()),
                    reinterpret_cast<uint8_t*>(plain.data()), 0);
    EXPECT_EQ(plain, data);
    // DecryptBuffer read from the string, not the stream, so the stream is moved by hand past
    // start block and data to the end block.
    ms.SetPosition(10 + static_cast<int64_t>(data.size()));
    t.LoadFileStorageEndBlock(ms, 0);
    EXPECT_FALSE(t.IsDirItemCorrupted(item, Crc(data)));
}

TEST(AesItemTest, VersionOneChecksTheCodeAndTheCrc) {
    const std::string data = "first version data";
    OwnItem own = Encrypt(256, "pw", data, 1);
    // A version 1 AES-256 item has the same layout: 18-byte start block, data, 10-byte end block.
    EXPECT_EQ(own.stored.size(), 18 + data.size() + 10);
    RawEntry e = AsEntry(own, 256, data, 1);
    Opened fine = OpenItem(e, "pw");
    EXPECT_FALSE(fine.corrupted);
    EXPECT_EQ(fine.plain, data);
    RawEntry badCrc = e;
    badCrc.crc ^= 1;
    EXPECT_TRUE(OpenItem(badCrc, "pw").corrupted);
    RawEntry badData = e;
    // Byte 20 is the third data byte after the 18-byte start block.
    badData.stored[20] ^= 4;
    EXPECT_TRUE(OpenItem(badData, "pw").corrupted);
}

// After Reset the transform holds no key and no password, so every item counts as corrupted and
// both directions raise ECipherException.
TEST(AesItemTest, ResetDropsTheKeysAndNothingPassesWithoutACode) {
    TAESCryptoTransform t(256, 2, 8);
    TDirItem item;
    t.Initialize(Encryption, item);
    t.GenerateKey("pw");
    ASSERT_NE(t.GetKey(), nullptr);
    EXPECT_EQ(t.GetPassword(), "pw");
    t.Reset();
    EXPECT_EQ(t.GetKey(), nullptr);
    EXPECT_EQ(t.GetPassword(), "");
    EXPECT_TRUE(t.IsDirItemCorrupted(item, 0));
    uint8_t b[4] = {};
    EXPECT_THROW(t.EncryptBuffer(b, 0, 4, b, 0), ECipherException);
    EXPECT_THROW(t.DecryptBuffer(b, 0, 4, b, 0), ECipherException);
    // The abstract base still refuses what it cannot do.
    TZcCryptoTransform base;
    // The base transform raises EAbstractError rather than making a key.
    EXPECT_THROW(base.GenerateKey("x"), EAbstractError);
}

using testzip::Put;
using testzip::RawDeflate;

// A zip of AES items laid out by hand around the transform: what the tools
// accept here, the archiver's writer can rely on.
std::string BuildAesZip(int bits, const std::string& password,
                        const std::vector<std::pair<std::string, std::string>>& files) {
    std::string zip, dir;
    for (const auto& [name, data] : files) {
        // Text is deflated, the rest stored; an empty file is stored too but
        // stays an AES item (method 99).
        const uint16_t method = name.ends_with(".txt") && !data.empty() ? 8 : 0;
        const std::string packed = method == 8 ? RawDeflate(data) : data;
        // The real method goes into the transform and so into the AES extra field; the headers
        // themselves carry kMethodAes.
        TAESCryptoTransform t(bits, 2, method);
        TDirItem item;
        t.Initialize(Encryption, item);
        t.GenerateKey(password);
        std::string stored(reinterpret_cast<const char*>(t.GetFileStorageStartBlock()),
                           t.GetFileStorageStartBlockSize());
        std::string coded(packed.size(), '\0');
        // An empty file gives an empty data part, so only the two blocks are stored.
        if (!packed.empty())
            t.EncryptBuffer(reinterpret_cast<const uint8_t*>(packed.data()), 0, static_cast<int>(packed.size()),
                            reinterpret_cast<uint8_t*>(coded.data()), 0);
        stored += coded;
        stored.append(reinterpret_cast<const char*>(t.GetFileStorageEndBlock()), t.GetFileStorageEndBlockSize());
        // The extra block is written as ID, length and data, the same layout ReadEntries walks.
        TZcExtraFieldDataBlock aes = t.GetExtraFieldData();
        std::string extra;
        Put<uint16_t>(extra, aes.headerID);
        Put<uint16_t>(extra, aes.dataSize());
        extra.append(aes.data.begin(), aes.data.end());

        // The local header's offset is taken before the header is appended; the central record
        // points to it.
        const uint32_t offset = static_cast<uint32_t>(zip.size());
        // Fields shared by the local header and the central record, which has its version-made-by
        // field before them; the compressed size includes both blocks.
        auto common = [&](std::string& s) {
            Put<uint16_t>(s, 51);  // AES needs 5.1
            Put<uint16_t>(s, kFlagEncrypted);
            Put<uint16_t>(s, kMethodAes);
            Put<uint16_t>(s, 0x6000);
            Put<uint16_t>(s, 0x5A21);
            Put<uint32_t>(s, Crc(data));
            Put<uint32_t>(s, static_cast<uint32_t>(stored.size()));
            Put<uint32_t>(s, static_cast<uint32_t>(data.size()));
            Put<uint16_t>(s, static_cast<uint16_t>(name.size()));
            Put<uint16_t>(s, static_cast<uint16_t>(extra.size()));
        };
        Put<uint32_t>(zip, kLocalHeaderSig);
        common(zip);
        zip += name + extra + stored;
        Put<uint32_t>(dir, kCentralDirSig);
        Put<uint16_t>(dir, 51);
        common(dir);
        Put<uint16_t>(dir, 0);  // comment
        Put<uint16_t>(dir, 0);  // disk
        Put<uint16_t>(dir, 0);  // internal attributes
        Put<uint32_t>(dir, kAttrArchive);
        Put<uint32_t>(dir, offset);
        dir += name + extra;
    }
    // The directory follows the last item's data, and its offset is taken before the directory is
    // appended.
    const uint32_t dirOffset = static_cast<uint32_t>(zip.size());
    zip += dir;
    Put<uint32_t>(zip, kCentralDirEndSig);
    Put<uint16_t>(zip, 0);
    Put<uint16_t>(zip, 0);
    // Entry counts on this disk and in total are the same, written as 16-bit values.
    Put<uint16_t>(zip, static_cast<uint16_t>(files.size()));
    Put<uint16_t>(zip, static_cast<uint16_t>(files.size()));
    Put<uint32_t>(zip, static_cast<uint32_t>(dir.size()));
    Put<uint32_t>(zip, dirOffset);
    Put<uint16_t>(zip, 0);
    return zip;
}

// The first phase of aes_tools_check.py: writes our own AES archives for
// 7-Zip to test. Skipped unless the driver names the output folder.
TEST(AesToolsExchange, WriteOwnAesArchives) {
    wchar_t buf[MAX_PATH];
    // GetEnvironmentVariableW returns 0 when the variable is unset and a size of MAX_PATH or more
    // when it does not fit; the test skips in both cases.
    DWORD n = GetEnvironmentVariableW(L"VX_ZIP_CRYPTO_OUT", buf, MAX_PATH);
    std::wstring src = cryptotest::CryptoFixturesDir();
    if (n == 0 || n >= MAX_PATH || src.empty()) GTEST_SKIP() << "run by aes_tools_check.py";
    std::wstring out(buf, n);
    // File names are appended directly, so the folder must end in a backslash.
    if (out.back() != L'\\') out += L'\\';
    std::vector<std::pair<std::string, std::string>> files;
    for (const char* name : {"text.txt", "random.bin", "tiny.txt", "empty.txt"})
        files.emplace_back(name, ReadAll(src + L"src\\" + Wide(name)));
    std::string list;
    for (int bits : {128, 192, 256}) {
        const std::string file = "own_aes" + std::to_string(bits) + ".zip";
        const std::string password = "own " + std::to_string(bits) + "!";
        std::string zip = BuildAesZip(bits, password, files);
        // Our reader's way gets every item back as well.
        for (const RawEntry& e : ReadEntries(zip)) {
            Opened back = OpenItem(e, password);
            EXPECT_FALSE(back.corrupted) << e.name;
        }
        HANDLE h = CreateFileW((out + Wide(file)).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        DWORD put = 0;
        WriteFile(h, zip.data(), static_cast<DWORD>(zip.size()), &put, nullptr);
        CloseHandle(h);
        // Each line gives file|password, the fixtures list's layout without the tool field.
        list += file + "|" + password + "\n";
    }
    // The list of written archives and their passwords goes into written.txt in the same output
    // folder.
    HANDLE h = CreateFileW((out + L"written.txt").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD put = 0;
    WriteFile(h, list.data(), static_cast<DWORD>(list.size()), &put, nullptr);
    CloseHandle(h);
}

}  // namespace
