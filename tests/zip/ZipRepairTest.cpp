// Telling a usable archive from a damaged file, rebuilding a damaged archive,
// and the error codes of deleting, renaming, changing and repairing with
// their texts.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>

#include "TestZip.h"
#include "common/Handles.h"
#include "common/Text.h"
#include "zip/ZipArchiver.h"

using namespace zc;
using testzip::Build;
using testzip::Entry;
using testzip::NativeErrorOf;

namespace {

std::wstring Scratch() {
    wchar_t buf[MAX_PATH];
    GetTempPathW(MAX_PATH, buf);
    std::wstring d = std::wstring(buf) + L"vx_zip_repair\\";
    CreateDirectoryW(d.c_str(), nullptr);
    return d;
}

// a.txt, b.txt whose data no longer matches its CRC, a folder, c.txt and an
// empty e.txt, with attributes and dates of their own.
testzip::Built DamagedItems() {
    Entry a("a.txt", "alpha alpha alpha");
    a.attr = 0x21;
    a.date = 0x4A21;  // 2017-01-01
    Entry b("b.txt", "bravo");
    b.badCrc = true;
    Entry d("d/", "", false);
    d.attr = 0x10;
    Entry c("d/c.txt", std::string(5000, 'c'));
    c.time = 0x1234;
    // An empty file: a directory rebuilt from local headers must not take it
    // for a folder.
    Entry e("e.txt", "", false);
    return Build({a, b, d, c, e}, "archive comment");
}

class ZipRepairTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = Scratch();
        testzip::EmptyFolder(dir_);
        arc_.Dialogs = &dialogs_;
        arc_.SetTempDir(dir_);
    }
    void TearDown() override { testzip::EmptyFolder(dir_); }
    std::wstring Put(const std::wstring& name, const std::string& bytes) {
        testzip::WriteFileBytes(dir_ + name, bytes);
        return dir_ + name;
    }
    // Name, data, external attributes and date-time of every item.
    struct Item {
        std::wstring name;
        std::string data;
        uint32_t attr;
        uint32_t stamp;
        bool operator==(const Item&) const = default;
        friend void PrintTo(const Item& i, std::ostream* os) {
            *os << WideToCodePage(i.name, CP_UTF8) << " (" << i.data.size() << " bytes, attr " << std::hex << i.attr
                << ", " << i.stamp << std::dec << ")";
        }
    };
    std::vector<Item> Items(const std::wstring& path) {
        TZipArchiver reader;
        TZcScriptedDialogs quiet;
        reader.Dialogs = &quiet;
        reader.SetFileName(path);
        reader.OpenArchive(kOpenReadOnly);
        std::vector<Item> items;
        for (int i = 0; i < reader.DirManager()->CDir->Count(); ++i) {
            const TDirItem& it = *reader.DirManager()->CDir->ItemPtr(i);
            std::string data;
            if (!it.IsFolder()) reader.ExtractToString(it.Name, data);
            items.push_back({it.Name, data, it.CentralDir.externalAttr,
                             static_cast<uint32_t>(it.CentralDir.lastModDate) << 16 | it.CentralDir.lastModTime});
        }
        return items;
    }

    std::wstring dir_;
    TZipArchiver arc_;
    TZcScriptedDialogs dialogs_;
};

// Counts the failures it is told of and lets the test go on.
struct FailureLog {
    std::vector<int> codes;
    void OnFailure(TObject*, const std::wstring&, TZcProcessOperation, int nativeError, int, const std::wstring&,
                   TZcAction& action) {
        codes.push_back(nativeError);
        action = fxaIgnore;
    }
};

// Where items are found by their local headers they are tested: the damaged
// one goes to the failure handler or, without one, to the failure question.
TEST_F(ZipRepairTest, ValidArchiveFiles) {
    const testzip::Built damaged = DamagedItems();
    const std::string noDirectory = damaged.bytes.substr(0, damaged.dirStart);
    const std::wstring question =
        L"Invalid size or check sum of file or unsupported compression format - Native error: 00008. File "
        L"processing error, possibly disk is full";
    struct Case {
        const char* what;
        std::string bytes;
        bool valid;
        bool testsDamagedItem;
    } cases[] = {
        {"intact", Build({Entry("a.txt", "alpha")}).bytes, true, false},
        {"damaged items, intact end record", damaged.bytes, true, false},
        {"no directory, local headers", noDirectory, true, true},
        {"no directory, damaged item only",
         noDirectory.substr(damaged.offsets[1], damaged.offsets[2] - damaged.offsets[1]), true, true},
        {"no zip at all", std::string(3000, 'q'), false, false},
        {"empty file", "", false, false},
    };
    for (bool handled : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (handled ? ", handled" : ", no handler"));
            FailureLog log;
            arc_.OnProcessFileFailure =
                handled ? TZcProcessFileFailureEvent::Of<&FailureLog::OnFailure>(&log) : TZcProcessFileFailureEvent{};
            dialogs_.Asked.clear();
            arc_.SetFileName(Put(L"check.zip", c.bytes));
            EXPECT_EQ(arc_.IsValidArchiveFile(), c.valid);
            EXPECT_FALSE(arc_.Active());
            EXPECT_TRUE(arc_.OpenCorruptedArchives());
            EXPECT_EQ(log.codes,
                      handled && c.testsDamagedItem ? std::vector<int>{kZcBadSizeOrChecksum} : std::vector<int>{});
            EXPECT_EQ(dialogs_.Asked, !handled && c.testsDamagedItem ? std::vector<std::wstring>{question}
                                                                     : std::vector<std::wstring>{});
            EXPECT_EQ(testzip::ReadFileBytes(dir_ + L"check.zip"), c.bytes);
        }
    }
    arc_.OnProcessFileFailure = {};
    arc_.SetFileName(dir_ + L"missing.zip");
    EXPECT_FALSE(arc_.IsValidArchiveFile());
    // An open archive is valid whatever the file says.
    TMemoryStream ms;
    testzip::Fill(ms, Build({Entry("a.txt", "alpha")}).bytes);
    arc_.OpenArchive(&ms, false);
    EXPECT_TRUE(arc_.IsValidArchiveFile());
}

// Into a new file and in place (also when the output names the archive by
// another spelling): the item whose CRC is wrong is salvaged with the data it
// gives, and stored under that data's CRC; the others keep their data,
// attributes and dates, the folder gets a local header of its own, and no
// temporary file stays.
TEST_F(ZipRepairTest, RepairSalvagesDamagedItems) {
    const testzip::Built damaged = DamagedItems();
    const std::string noDirectory = damaged.bytes.substr(0, damaged.dirStart);
    for (const std::string& bytes : {damaged.bytes, noDirectory}) {
        // Attributes live in the directory only: a rebuilt one says archive.
        const uint32_t readOnly = bytes == noDirectory ? 0x20 : 0x21;
        const std::vector<Item> want = {{L"a.txt", "alpha alpha alpha", readOnly, 0x4A21u << 16 | 0x6000},
                                        {L"b.txt", "bravo", 0x20, 0x5221u << 16 | 0x6000},
                                        {L"d/", "", 0x10, 0x5221u << 16 | 0x6000},
                                        {L"d/c.txt", std::string(5000, 'c'), 0x20, 0x5221u << 16 | 0x1234},
                                        {L"e.txt", "", 0x20, 0x5221u << 16 | 0x6000}};
        const std::wstring source = Put(L"damaged.zip", bytes);
        arc_.SetFileName(source);
        arc_.RepairArchive(dir_ + L"out.zip");
        EXPECT_EQ(testzip::ReadFileBytes(source), bytes);
        EXPECT_EQ(Items(dir_ + L"out.zip"), want);
        EXPECT_FALSE(arc_.Active());
        {
            // Every entry, the folder's too, points at its own local header.
            const std::string out = testzip::ReadFileBytes(dir_ + L"out.zip");
            TMemoryStream ms;
            testzip::Fill(ms, out);
            TZipArchiver reader;
            reader.OpenArchive(&ms, false);
            for (int i = 0; i < reader.DirManager()->CDir->Count(); ++i) {
                const TDirItem& it = *reader.DirManager()->CDir->ItemPtr(i);
                const size_t at = static_cast<size_t>(it.LocalHeaderOffset());
                ASSERT_LT(at + 30 + it.StoredName.size(), out.size());
                EXPECT_EQ(out.substr(at, 4), "PK\x03\x04");
                EXPECT_EQ(out.substr(at + 30, it.StoredName.size()), it.StoredName);
            }
        }

        arc_.RepairArchive(L"");
        EXPECT_EQ(Items(source), want);
        EXPECT_EQ(testzip::ReadFileBytes(source), testzip::ReadFileBytes(dir_ + L"out.zip"));

        Put(L"damaged.zip", bytes);
        std::wstring otherSpelling = dir_ + L".\\DAMAGED.ZIP";
        arc_.RepairArchive(otherSpelling);
        EXPECT_EQ(Items(source), want);
        EXPECT_EQ(testzip::FilesStartingWith(dir_, L"FC"), 0);
    }
}

// An item of a method this component cannot decompress gives nothing to
// salvage: it is left out, not stored empty.
TEST_F(ZipRepairTest, AnItemOfAnUnknownMethodIsLeftOut) {
    Entry other("other.bin", "bytes of another method", false);
    other.method = 12;
    const std::wstring source = Put(L"methods.zip", Build({Entry("a.txt", "alpha"), other}).bytes);
    arc_.SetFileName(source);
    arc_.RepairArchive(dir_ + L"out.zip");
    const std::vector<Item> want = {{L"a.txt", "alpha", 0x20, 0x5221u << 16 | 0x6000}};
    EXPECT_EQ(Items(dir_ + L"out.zip"), want);
}

// A stored archive that holds zip archives (made by zip -0), without its
// directory: the rebuilt directory lists the outer items only, the inner
// archives' headers being data of their items; the empty file stays a file.
TEST_F(ZipRepairTest, AStoredArchiveInsideAddsNoEntries) {
    const std::wstring fixtures = testzip::FixturesDirFrom(L"VX_ZIP_CRYPTO_FIXTURES");
    if (fixtures.empty()) GTEST_SKIP() << "VX_ZIP_CRYPTO_FIXTURES not set";
    const std::string cut = testzip::ReadFileBytes(fixtures + L"stored_inner_cut.zip");
    ASSERT_FALSE(cut.empty());
    std::vector<Item> want;
    for (const wchar_t* name : {L"inner.zip", L"empty.txt", L"inner.jar", L"text.txt", L"tiny.txt"})
        want.push_back({name, testzip::ReadFileBytes(fixtures + L"inner\\" + name), 0x20, 0});
    auto withoutStamps = [](std::vector<Item> items) {
        for (Item& i : items) i.stamp = 0;
        return items;
    };
    const std::wstring source = Put(L"stored.zip", cut);
    arc_.SetFileName(source);
    EXPECT_TRUE(arc_.IsValidArchiveFile());
    {
        TZipArchiver reader;
        reader.Dialogs = &dialogs_;
        reader.SetFileName(source);
        reader.OpenArchive(kOpenReadOnly);
        EXPECT_TRUE(reader.DirectoryRebuilt());
    }
    EXPECT_EQ(withoutStamps(Items(source)), want);
    arc_.RepairArchive(L"");
    EXPECT_EQ(withoutStamps(Items(source)), want);
}

// Encrypted items come out with the password and go back encrypted with it;
// an item whose password nobody gives is left out, not stored empty.
TEST_F(ZipRepairTest, EncryptedItemsStayEncrypted) {
    const std::wstring source = dir_ + L"secret.zip";
    arc_.SetFileName(source);
    arc_.OpenArchive(kOpenCreate);
    arc_.SetPassword("pw");
    arc_.AddFromString(L"secret.txt", "hidden text");
    arc_.SetPassword("");
    arc_.AddFromString(L"plain.txt", "open text");
    ASSERT_TRUE(arc_.CloseArchive());

    arc_.RepairArchive(dir_ + L"nopassword.zip");  // the dialog is cancelled
    std::vector<Item> items = Items(dir_ + L"nopassword.zip");
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].name, L"plain.txt");

    arc_.SetPassword("pw");
    arc_.RepairArchive(dir_ + L"withpassword.zip");
    TZipArchiver reader;
    reader.Dialogs = &dialogs_;
    reader.SetFileName(dir_ + L"withpassword.zip");
    reader.OpenArchive(kOpenReadOnly);
    int index = -1;
    ASSERT_TRUE(reader.FindItemByName(L"secret.txt", index));
    EXPECT_TRUE(reader.DirManager()->CDir->ItemPtr(index)->CentralDir.genPurposeFlag & kFlagEncrypted);
    EXPECT_TRUE(reader.IsFilePasswordValid(L"secret.txt", "pw"));
    EXPECT_FALSE(reader.IsFilePasswordValid(L"secret.txt", "px"));
}

// Every code of this group, raised where it belongs, with its text (24 and
// 25 belong to updating an item from its file; their texts are shown here).
TEST_F(ZipRepairTest, ErrorCodesAndTexts) {
    const std::wstring path = Put(L"codes.zip", Build({Entry("a.txt", "alpha")}).bytes);
    arc_.SetFileName(path);
    arc_.OpenArchive(kOpenReadWrite);
    // Held open without sharing, the output cannot be made.
    UniqueFile locked(CreateFileW((dir_ + L"locked.zip").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    TZipArchiver closed;
    closed.Dialogs = &dialogs_;
    closed.SetFileName(path);
    const std::wstring outOfBounds = L"Index out of bounds";
    const std::wstring notStarted = L"Internal error. Update is not started";
    struct Case {
        int code;
        std::function<void()> call;
        std::wstring text;
    } cases[] = {
        {21,
         [&] {
             struct Update {
                 TZipArchiver& arc;
                 explicit Update(TZipArchiver& a) : arc(a) { arc.BeginUpdate(); }
                 ~Update() { arc.CancelUpdate(); }
             } update(arc_);
             arc_.DeleteItemAt(5);
         },
         outOfBounds},
        {22, [&] { arc_.DeleteItemAt(0); }, notStarted},
        {24, [] { throw EZcException(kZcUpdateIndex, nullptr); }, outOfBounds},
        {25, [] { throw EZcException(kZcUpdateOutsideUpdate, nullptr); }, notStarted},
        {30, [&] { arc_.RenameFile(L"none.txt", L"b.txt"); }, L"File \"none.txt\" not found"},
        {31, [&] { arc_.ChangeFilesAttr(L"*.bin", 1); }, L"File \"*.bin\" not found"},
        {31, [&] { arc_.ChangeFilesComment(L"x*", "note"); }, L"File \"x*\" not found"},
        {36, [&] { closed.RepairArchive(dir_ + L"locked.zip"); },
         L"Cannot create output file. Probably file is locked by another process. FileName = '" + dir_ +
             L"locked.zip'."},
        {37, [&] { arc_.RepairArchive(dir_ + L"out.zip"); },
         L"Archive is open. You should close it beore performing this operation."},
        {38, [&] { arc_.ChangeFilesIntAttr(L"*.bin", 1); }, L"File \"*.bin\" not found"},
        {42, [&] { arc_.IsFilePasswordValid(L"none.txt", "pw"); }, L"File \"none.txt\" not found"},
    };
    for (const Case& c : cases) {
        std::wstring message;
        EXPECT_EQ(NativeErrorOf(c.call, &message), c.code);
        wchar_t suffix[32];
        swprintf(suffix, 32, L" - Native error: %05d", c.code);
        EXPECT_EQ(message, c.text + suffix) << c.code;
    }
    // A missing archive: nothing is made at the output.
    TZipArchiver missing;
    missing.SetFileName(dir_ + L"missing.zip");
    EXPECT_EQ(NativeErrorOf([&] { missing.RepairArchive(dir_ + L"fromnothing.zip"); }), kZcArchiveNotFound);
    EXPECT_FALSE(testzip::Exists(dir_ + L"fromnothing.zip"));
    // Nothing of it changed the archive.
    arc_.CloseArchive();
    EXPECT_EQ(testzip::ReadFileBytes(path), Build({Entry("a.txt", "alpha")}).bytes);
    // The archive itself held by another, its repair in place is refused too.
    UniqueFile held(CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    EXPECT_EQ(NativeErrorOf([&] { closed.RepairArchive(L""); }), kZcOutputLocked);
    EXPECT_EQ(testzip::FilesStartingWith(dir_, L"FC"), 0);
}

}  // namespace
