// AES items through the archiver: written by ours and read back, archives of
// 7-Zip and bsdtar read, damage and wrong passwords told apart, and the AES
// archives the tool check (aes_exchange.py) hands to the real tools.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <random>
#include <sstream>

#include "TestZip.h"
#include "common/Text.h"
#include "zip/ZipAesTransform.h"
#include "zip/ZipArchiver.h"
#include "zip/ZipStreamIO.h"

using namespace zc;
using testzip::Bytes;
using testzip::Compressible;

namespace {

std::string Random(size_t n, unsigned seed = 3) {
    std::mt19937 r(seed);
    std::string s(n, '\0');
    for (auto& c : s) c = static_cast<char>(r());
    return s;
}

template <class T>
T Get(const std::string& s, size_t at) {
    T v{};
    std::memcpy(&v, s.data() + at, sizeof v);
    return v;
}

// One item's headers and stored bytes, read straight from the archive.
struct Stored {
    TZcZipLocalHeader local{};
    TZcZipCentralDir central{};
    std::string localExtra, centralExtra, data;
};

Stored ReadStored(const std::string& zip, const TDirItem& item) {
    Stored s;
    const size_t at = static_cast<size_t>(item.LocalHeaderOffset());
    std::memcpy(&s.local, zip.data() + at, sizeof s.local);
    s.localExtra = zip.substr(at + 30 + s.local.nameLength, s.local.extraLength);
    s.data = zip.substr(at + 30 + s.local.nameLength + s.local.extraLength, item.CompressedSize());
    s.central = item.CentralDir;
    for (const auto& b : item.ExtraFields) {
        testzip::Put<uint16_t>(s.centralExtra, b.headerID);
        testzip::Put<uint16_t>(s.centralExtra, b.dataSize());
        s.centralExtra.append(b.data.begin(), b.data.end());
    }
    return s;
}

struct Events {
    std::vector<std::wstring> asked;   // items the password event named
    std::vector<std::string> answers;  // given in turn; skip when used up
    std::vector<int> failures;         // native errors of failed items
    void OnPassword(TObject*, const std::wstring& name, std::string& password, bool& skip) {
        asked.push_back(name);
        if (asked.size() <= answers.size()) {
            password = answers[asked.size() - 1];
            skip = false;
        } else {
            skip = true;
        }
    }
    void OnFailure(TObject*, const std::wstring&, TZcProcessOperation, int native, int, const std::wstring&,
                   TZcAction& action) {
        failures.push_back(native);
        action = fxaIgnore;
    }
};

class ZipAesTest : public ::testing::Test {
protected:
    void SetUp() override {
        arc_.Dialogs = &dialogs_;
        arc_.OnPassword = TZcOnPasswordEvent::Of<&Events::OnPassword>(&events_);
        arc_.OnProcessFileFailure = TZcProcessFileFailureEvent::Of<&Events::OnFailure>(&events_);
    }
    void Open(const std::string& bytes) {
        StreamSetSize(ms_, 0);
        StreamSeek(ms_, 0);
        if (!bytes.empty()) StreamWriteBuffer(ms_, bytes.data(), bytes.size());
        arc_.OpenArchive(&ms_, bytes.empty());
    }
    // A new archive of the items, each written with the given method.
    std::string Write(TZcCryptoAlgorithm method, const std::string& password,
                      const std::vector<std::pair<std::wstring, std::string>>& items, int mode = 6) {
        Open("");
        arc_.SetCompressionMode(mode);
        arc_.SetEncryptionMethod(method);
        arc_.SetPassword(password);
        arc_.BeginUpdate();
        for (const auto& [name, data] : items) arc_.AddFromString(name, data);
        arc_.EndUpdate();
        EXPECT_TRUE(arc_.CloseArchive());
        return Bytes(ms_);
    }
    int ExtractError(const std::wstring& name, std::string* text = nullptr) {
        try {
            std::string s;
            arc_.ExtractToString(name, s);
            if (text) *text = s;
            return 0;
        } catch (const EZcException& e) {
            return e.NativeError;
        }
    }
    const TDirItem& Item(int i) { return *arc_.DirManager()->CDir->ItemPtr(i); }

    TMemoryStream ms_;
    TZipArchiver arc_;
    TZcScriptedDialogs dialogs_;
    Events events_;
};

// Every strength: the headers say 99 with a 0x9901 block of that strength
// and the data's method, the stored bytes are salt, verifier, data and
// code, and the items come back with the password.
TEST_F(ZipAesTest, EachStrengthWritesItsLayoutAndReadsBack) {
    const std::string text = Compressible(300000), noise = Random(70000);
    struct Case {
        TZcCryptoAlgorithm method;
        uint8_t strength;
        size_t salt;
    } cases[] = {{caAES_128, 1, 8}, {caAES_192, 2, 12}, {caAES_256, 3, 16}};
    for (int mode : {0, 6}) {
        const std::string clear = Write(caPkzipClassic, "", {{L"text.txt", text}, {L"noise.bin", noise}}, mode);
        Open(clear);
        const uint64_t clearSize[] = {Item(0).CompressedSize(), Item(1).CompressedSize()};
        arc_.CloseArchive();
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "strength " << int(c.strength) << " mode " << mode);
            const std::string zip = Write(c.method, "pass word", {{L"text.txt", text}, {L"noise.bin", noise}}, mode);
            Open(zip);
            const uint16_t method = mode == 0 ? kMethodStored : kMethodDeflate;
            const std::string block = std::string(
                                          "\x01\x99\x07\x00\x02\x00"
                                          "AE",
                                          8) +
                                      char(c.strength) + std::string(1, char(method)) + std::string(1, '\0');
            for (int i = 0; i < 2; ++i) {
                const Stored s = ReadStored(zip, Item(i));
                EXPECT_EQ(s.local.compMethod, kMethodAes);
                EXPECT_EQ(s.central.compMethod, kMethodAes);
                EXPECT_TRUE(s.local.genPurposeFlag & kFlagEncrypted);
                EXPECT_EQ(s.localExtra, block);
                EXPECT_EQ(s.centralExtra, block);
                EXPECT_EQ(s.local.compSize, s.central.compSize);
                EXPECT_EQ(s.local.crc32, s.central.crc32);
                // The same deflate output as in the clear, plus salt, 2-byte
                // verifier and 10-byte code.
                EXPECT_EQ(Item(i).CompressedSize(), clearSize[i] + c.salt + 2 + 10);
                EXPECT_EQ(Item(i).ZcEncryptionAlgorithm, c.method);
                EXPECT_EQ(Item(i).CompressionMethod, method);
            }
            arc_.SetPassword("pass word");
            std::string got;
            EXPECT_EQ(ExtractError(L"text.txt", &got), 0);
            EXPECT_EQ(got, text);
            EXPECT_EQ(ExtractError(L"noise.bin", &got), 0);
            EXPECT_EQ(got, noise);
            arc_.CloseArchive();
        }
    }
    EXPECT_TRUE(events_.asked.empty());
}

// The 192-bit block of deflated data, as bytes; and an empty source keeps
// method 99 with the stored method in its block, so other readers do not
// take it for a traditionally encrypted item.
TEST_F(ZipAesTest, BlockBytesAndTheEmptyItem) {
    const std::string zip = Write(caAES_192, "pw", {{L"a.txt", Compressible(1000)}, {L"empty.txt", ""}});
    Open(zip);
    EXPECT_EQ(ReadStored(zip, Item(0)).localExtra.substr(4), std::string("\x02\x00\x41\x45\x02\x08\x00", 7));
    const Stored empty = ReadStored(zip, Item(1));
    EXPECT_EQ(empty.local.compMethod, kMethodAes);
    EXPECT_EQ(empty.central.compMethod, kMethodAes);
    EXPECT_TRUE(empty.central.genPurposeFlag & kFlagEncrypted);
    EXPECT_EQ(empty.localExtra.substr(4), std::string("\x02\x00\x41\x45\x02\x00\x00", 7));
    EXPECT_EQ(empty.data.size(), 12u + 2 + 10);
    EXPECT_EQ(empty.central.unCompSize, 0u);
    arc_.SetPassword("pw");
    std::string got = "x";
    EXPECT_EQ(ExtractError(L"empty.txt", &got), 0);
    EXPECT_EQ(got, "");
}

// One password, one instant: every item still gets its own salt, so no two
// items share keys or key stream.
TEST_F(ZipAesTest, ItemsWrittenTogetherNeverShareASalt) {
    const std::string same = Compressible(5000);
    Open("");
    arc_.SetEncryptionMethod(caAES_256);
    arc_.SetPassword("pw");
    arc_.BeginUpdate();
    for (const wchar_t* name : {L"a.txt", L"b.txt", L"c.txt"}) arc_.AddFromString(name, same, kAttrArchive, 45000.5);
    arc_.EndUpdate();
    ASSERT_TRUE(arc_.CloseArchive());
    const std::string zip = Bytes(ms_);
    Open(zip);
    std::vector<std::string> salts, data;
    for (int i = 0; i < 3; ++i) {
        const Stored s = ReadStored(zip, Item(i));
        EXPECT_EQ(s.local.lastModTime, ReadStored(zip, Item(0)).local.lastModTime);
        EXPECT_EQ(s.local.lastModDate, ReadStored(zip, Item(0)).local.lastModDate);
        salts.push_back(s.data.substr(0, 16));
        data.push_back(s.data.substr(18));
    }
    for (int i = 0; i < 3; ++i) {
        for (int j = i + 1; j < 3; ++j) {
            EXPECT_NE(salts[i], salts[j]);
            EXPECT_NE(data[i], data[j]);
        }
    }
}

// One changed byte anywhere in the stored item (salt, data or code) fails
// the item with code 8 although the password is right; a wrong password
// raises the password event, and without it fails once.
TEST_F(ZipAesTest, DamageAndWrongPasswordsAreToldApart) {
    const std::string text = Compressible(20000);
    const std::string zip = Write(caAES_256, "right", {{L"a.txt", text}, {L"b.txt", "second"}});
    Open(zip);
    const size_t dataAt = static_cast<size_t>(Item(0).LocalHeaderOffset()) + 30 + 5 + 11;
    const size_t size = static_cast<size_t>(Item(0).CompressedSize());
    arc_.CloseArchive();
    struct Flip {
        const char* what;
        size_t at;
    } flips[] = {{"data", dataAt + 18 + 100}, {"last data byte", dataAt + size - 11}, {"code", dataAt + size - 1}};
    for (const Flip& f : flips) {
        std::string damaged = zip;
        damaged[f.at] = static_cast<char>(damaged[f.at] ^ 0x01);
        Open(damaged);
        arc_.SetPassword("right");
        EXPECT_EQ(ExtractError(L"a.txt"), kZcBadSizeOrChecksum) << f.what;
        EXPECT_EQ(ExtractError(L"b.txt"), 0) << f.what;
        // Through the item loop the handler hears of it; no file is left.
        events_.failures.clear();
        arc_.TestFiles(L"*.*");
        EXPECT_EQ(events_.failures, std::vector<int>{kZcBadSizeOrChecksum}) << f.what;
        EXPECT_FALSE(arc_.IsFilePasswordValid(L"a.txt", "right")) << f.what;
        EXPECT_TRUE(arc_.IsFilePasswordValid(L"b.txt", "right")) << f.what;
        arc_.CloseArchive();
    }
    EXPECT_TRUE(events_.asked.empty());

    Open(zip);
    arc_.SetPassword("wrong");
    events_.answers = {"still wrong", "right"};
    std::string got;
    EXPECT_EQ(ExtractError(L"a.txt", &got), 0);
    EXPECT_EQ(got, text);
    EXPECT_EQ(events_.asked, (std::vector<std::wstring>{L"a.txt", L"a.txt"}));
    EXPECT_EQ(arc_.Password(), "right");

    // Given up: the item is skipped without a failure.
    events_.asked.clear();
    events_.answers.clear();
    arc_.SetPassword("wrong");
    EXPECT_EQ(ExtractError(L"a.txt"), 0);
    EXPECT_EQ(events_.asked.size(), 1u);
    arc_.SetSuppressPasswordEvent(true);
    EXPECT_EQ(ExtractError(L"a.txt"), kZcBadSizeOrChecksum);
    arc_.SetPassword("");
    EXPECT_EQ(ExtractError(L"a.txt"), kZcBadSizeOrChecksum);
    EXPECT_EQ(events_.asked.size(), 1u);
}

// IsFilePasswordValid over the three kinds of item, with the archiver's own
// password and event setting unchanged after it.
TEST_F(ZipAesTest, PasswordTestForEveryKindOfItem) {
    // Each item is its own update: the encryption method in force when the
    // update is written is the one its items get.
    Open("");
    arc_.AddFromString(L"plain.txt", "in the clear");
    arc_.SetPassword("classic");
    arc_.AddFromString(L"classic.txt", Compressible(3000));
    arc_.SetEncryptionMethod(caAES_128);
    arc_.SetPassword("aes");
    arc_.AddFromString(L"aes.txt", Compressible(3000));
    arc_.AddFromString(L"aes-empty.txt", "");
    arc_.SetPassword("mine");
    struct Case {
        const wchar_t* item;
        const char* password;
        bool fits;
    } cases[] = {
        {L"plain.txt", "anything", true}, {L"plain.txt", "", true},        {L"classic.txt", "classic", true},
        {L"classic.txt", "aes", false},   {L"aes.txt", "aes", true},       {L"aes.txt", "classic", false},
        {L"aes.txt", "", false},          {L"aes-empty.txt", "aes", true}, {L"aes-empty.txt", "Aes", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(arc_.IsFilePasswordValid(c.item, c.password), c.fits) << c.item << " " << c.password;
    EXPECT_EQ(arc_.Password(), "mine");
    EXPECT_FALSE(arc_.SuppressPasswordEvent());
    EXPECT_TRUE(events_.asked.empty());
}

// A retried AES item is written once, with one 0x9901 block.
TEST_F(ZipAesTest, RetryWritesOneBlock) {
    struct Retry {
        int calls = 0;
        void OnFailure(TObject*, const std::wstring&, TZcProcessOperation, int, int, const std::wstring&,
                       TZcAction& action) {
            action = ++calls == 1 ? fxaRetry : fxaAbort;
        }
    } retry;
    // A source whose first read comes back short fails the first attempt.
    class Flaky : public TStringStream {
    public:
        using TStringStream::TStringStream;
        int32_t Read(void* buffer, int32_t count) override {
            if (!failed_) {
                failed_ = true;
                return 0;
            }
            return TStringStream::Read(buffer, count);
        }

    private:
        bool failed_ = false;
    } source(Compressible(4000));
    arc_.OnProcessFileFailure = TZcProcessFileFailureEvent::Of<&Retry::OnFailure>(&retry);
    Open("");
    arc_.SetEncryptionMethod(caAES_256);
    arc_.SetPassword("pw");
    arc_.AddFromStream(L"a.txt", &source, false, 0, 4000);
    EXPECT_EQ(retry.calls, 1);
    ASSERT_TRUE(arc_.CloseArchive());
    const std::string zip = Bytes(ms_);
    Open(zip);
    const Stored s = ReadStored(zip, Item(0));
    EXPECT_EQ(s.localExtra.size(), 11u);
    EXPECT_EQ(s.centralExtra.size(), 11u);
    EXPECT_EQ(Item(0).LocalHeaderOffset(), 0u);
    std::string got;
    EXPECT_EQ(ExtractError(L"a.txt", &got), 0);
    EXPECT_EQ(got, Compressible(4000));
}

// The archives of 7-Zip (AE-2, no CRC) and bsdtar (AE-1 with CRC) at every
// strength they write, from make_crypto_fixtures.py: every item comes out
// byte for byte; a wrong password raises the event; a flipped byte of
// stored data fails with code 8; renaming and adding keep them readable.
TEST(ZipAesTools, TheirArchivesReadAndChange) {
    const std::wstring dir = testzip::FixturesDirFrom(L"VX_ZIP_CRYPTO_FIXTURES");
    if (dir.empty()) GTEST_SKIP() << "VX_ZIP_CRYPTO_FIXTURES is not set";
    std::ifstream list(WideToCodePage(dir, CP_ACP) + "archives.txt");
    std::string line;
    int archives = 0;
    while (std::getline(list, line)) {
        if (line.empty()) continue;
        std::stringstream parts(line);
        std::string file, password, tool;
        std::getline(parts, file, '|');
        std::getline(parts, password, '|');
        std::getline(parts, tool, '|');
        SCOPED_TRACE(file);
        ++archives;
        const std::string zip = testzip::ReadFileBytes(dir + CodePageToWide(file, CP_UTF8));
        TMemoryStream ms;
        testzip::Fill(ms, zip);
        TZipArchiver arc;
        TZcScriptedDialogs dialogs;
        Events events;
        arc.Dialogs = &dialogs;
        arc.OnPassword = TZcOnPasswordEvent::Of<&Events::OnPassword>(&events);
        arc.OpenArchive(&ms, false);
        arc.SetPassword(password);
        const char* names[] = {"empty.txt", "random.bin", "text.txt", "tiny.txt"};
        int aesItems = 0;
        for (const char* n : names) {
            const std::string want = testzip::ReadFileBytes(dir + L"src\\" + CodePageToWide(n, CP_UTF8));
            std::string got;
            arc.ExtractToString(CodePageToWide(n, CP_UTF8), got);
            EXPECT_EQ(got, want) << n;
            int index = -1;
            ASSERT_TRUE(arc.FindItemByName(CodePageToWide(n, CP_UTF8), index));
            const TDirItem& item = *arc.DirManager()->CDir->ItemPtr(index);
            if (item.ZcEncryptionAlgorithm == caPkzipClassic) continue;
            ++aesItems;
            EXPECT_TRUE(arc.IsFilePasswordValid(CodePageToWide(n, CP_UTF8), password)) << n;
            EXPECT_FALSE(arc.IsFilePasswordValid(CodePageToWide(n, CP_UTF8), password + "x")) << n;
        }
        EXPECT_GE(aesItems, 3);
        EXPECT_TRUE(events.asked.empty());

        arc.SetPassword(password + "x");
        std::string got;
        arc.ExtractToString(L"text.txt", got);  // skipped by the event
        EXPECT_EQ(events.asked, std::vector<std::wstring>{L"text.txt"});

        // Renamed and added to: the AES items are copied as they were.
        arc.SetPassword(password);
        arc.RenameFile(L"text.txt", L"renamed.txt");
        arc.SetEncryptionMethod(caAES_256);
        arc.AddFromString(L"added.txt", "added by ours");
        ASSERT_TRUE(arc.CloseArchive());
        const std::string changed(static_cast<const char*>(ms.Memory()), static_cast<size_t>(ms.Size()));
        {
            TMemoryStream again;
            testzip::Fill(again, changed);
            TZipArchiver reread;
            reread.Dialogs = &dialogs;
            reread.OpenArchive(&again, false);
            reread.SetPassword(password);
            std::string text;
            reread.ExtractToString(L"renamed.txt", text);
            EXPECT_EQ(text, testzip::ReadFileBytes(dir + L"src\\text.txt"));
            reread.ExtractToString(L"added.txt", text);
            EXPECT_EQ(text, "added by ours");
        }

        // One flipped byte in the middle of the text item's stored data.
        testzip::Fill(ms, zip);
        arc.OpenArchive(&ms, false);
        int index = -1;
        ASSERT_TRUE(arc.FindItemByName(L"text.txt", index));
        const TDirItem& item = *arc.DirManager()->CDir->ItemPtr(index);
        TZcZipLocalHeader lh;
        std::memcpy(&lh, zip.data() + item.LocalHeaderOffset(), sizeof lh);
        std::string damaged = zip;
        const size_t at = static_cast<size_t>(item.LocalHeaderOffset() + 30 + lh.nameLength + lh.extraLength +
                                              item.CompressedSize() / 2);
        damaged[at] = static_cast<char>(damaged[at] ^ 0x40);
        arc.CloseArchive();
        testzip::Fill(ms, damaged);
        arc.OpenArchive(&ms, false);
        arc.SetPassword(password);
        try {
            arc.ExtractToString(L"text.txt", got);
            ADD_FAILURE() << "damage not seen";
        } catch (const EZcException& e) {
            EXPECT_EQ(e.NativeError, kZcBadSizeOrChecksum);
        }
        arc.CloseArchive();
    }
    EXPECT_GE(archives, 4);
}

// Writes the archives aes_exchange.py gives the real tools: each strength,
// stored and deflated, with an empty item, into VX_ZIP_AES_OUT, and a list
// of them with their passwords; and two repaired archives.
// The fixture folder's four files and a folder, each through its own stream.
void AddExchangeItems(TZipArchiver& arc, const std::wstring& src) {
    arc.BeginUpdate();
    for (const wchar_t* n : {L"text.txt", L"random.bin", L"tiny.txt", L"empty.txt"}) {
        TFileStream file(src + L"src\\" + n, fmOpenRead | fmShareDenyNone);
        arc.AddFromStream(n, &file, true);
    }
    arc.AddFromString(L"folder/", "", kAttrDirectory);
    arc.EndUpdate();
}

TEST(AesToolsOut, WriteArchivesForTheTools) {
    const std::wstring out = testzip::FixturesDirFrom(L"VX_ZIP_AES_OUT");
    const std::wstring src = testzip::FixturesDirFrom(L"VX_ZIP_CRYPTO_FIXTURES");
    if (out.empty() || src.empty()) GTEST_SKIP() << "run by aes_exchange.py";
    std::string list;
    const struct {
        TZcCryptoAlgorithm method;
        const char* name;
    } strengths[] = {{caAES_128, "aes128"}, {caAES_192, "aes192"}, {caAES_256, "aes256"}};
    for (const auto& s : strengths) {
        // Mode 1 with zip64 fields on every item: the AES block follows the
        // local zip64 field.
        for (int mode : {0, 1, 6, 9}) {
            const std::string name = std::string("ours_") + s.name + "_m" + std::to_string(mode) + ".zip";
            const std::string password = std::string("Pw ") + s.name + "!";
            TZipArchiver arc;
            TZcScriptedDialogs dialogs;
            arc.Dialogs = &dialogs;
            arc.SetFileName(out + CodePageToWide(name, CP_UTF8));
            arc.OpenArchive(kOpenCreate);
            arc.SetCompressionMode(mode);
            if (mode == 1) arc.SetZip64Mode(zmAlways);
            arc.SetEncryptionMethod(s.method);
            arc.SetPassword(password);
            AddExchangeItems(arc, src);
            ASSERT_TRUE(arc.CloseArchive()) << name;
            list += name + "|" + password + "\n";
        }
    }
    std::ofstream(WideToCodePage(out, CP_ACP) + "written.txt", std::ios::binary) << list;

    // Repaired archives: random.bin damaged and the directory cut off, then
    // rebuilt into a new file and in place.
    TMemoryStream ms;
    {
        TZipArchiver arc;
        arc.OpenArchive(&ms, true);
        AddExchangeItems(arc, src);
        ASSERT_TRUE(arc.CloseArchive());
    }
    std::string zip = Bytes(ms);
    int64_t dirAt = 0;
    uint64_t randomAt = 0;
    {
        TZipArchiver arc;
        testzip::Fill(ms, zip);
        arc.OpenArchive(&ms, false);
        dirAt = arc.DirManager()->CentralDirOffset;
        int index = -1;
        ASSERT_TRUE(arc.FindItemByName(L"random.bin", index));
        randomAt = arc.DirManager()->CDir->ItemPtr(index)->LocalHeaderOffset() + 30 + 10 + 1000;
    }
    zip[randomAt] = static_cast<char>(zip[randomAt] ^ 0x10);
    zip.resize(static_cast<size_t>(dirAt));
    testzip::WriteFileBytes(out + L"damaged.zip", zip);
    testzip::WriteFileBytes(out + L"repaired_inplace.zip", zip);
    TZipArchiver arc;
    TZcScriptedDialogs dialogs;
    arc.Dialogs = &dialogs;
    arc.SetFileName(out + L"damaged.zip");
    arc.RepairArchive(out + L"repaired.zip");
    arc.SetFileName(out + L"repaired_inplace.zip");
    arc.RepairArchive(L"");
    // A stored archive of zip archives without its directory.
    arc.SetFileName(src + L"stored_inner_cut.zip");
    arc.RepairArchive(out + L"repaired_inner.zip");
}

}  // namespace
