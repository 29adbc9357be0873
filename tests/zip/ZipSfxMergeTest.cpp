// Self-extracting archives and merging: the stub in front, offsets that count
// it, the entries of a merged archive pointing at their copied headers, and a
// cancel that leaves everything as it was.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>

#include "ZipDiskFixture.h"
#include "common/Text.h"
#include "zip/ZipStreamIO.h"

using namespace zc;
using testzip::Build;
using testzip::Entry;
using testzip::ItemNames;

namespace {

using Names = std::set<std::wstring>;

// Returns 3000 bytes, "MZ" followed by the letters A to Z over and over, because the loop adds one
// letter while the size is below 3000. Each call gives the same bytes, so tests compare the start
// of an output with a fresh Stub().
std::string Stub() {
    std::string s = "MZ";
    for (int i = 0; s.size() < 3000; ++i) s += static_cast<char>('A' + i % 26);
    return s;
}

// Cancels the file progress of one operation once it is under way.
struct Canceller {
    // The merge test sets this to poMerge; progress of any other operation is let through
    // untouched.
    TZcProcessOperation operation = poMakeSFX;
    int calls = 0;
    void OnFileProgress(TObject*, const std::wstring&, double, TZcProcessOperation op, TZcProgressPhase phase,
                        bool& cancel) {
        // Only the process phase of the chosen operation is cancelled, and calls counts how often;
        // the tests expect 1, so the operation must stop at the first cancel.
        if (op == operation && phase == ppProcess) {
            ++calls;
            cancel = true;
        }
    }
};

// Each test gets a scratch folder holding the stub file. arc() is the archiver inside quiet_, and
// its temp directory is set to that folder.
class ZipSfxMergeTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = testzip::ScratchFolder(L"vx_zip_sfx");
        stub_ = folder_ + L"stub.bin";
        testzip::WriteFileBytes(stub_, Stub());
        arc().SetTempDir(folder_);
    }
    // The same archiver serves every loop iteration in a test, so callers set its file name and
    // stub again each time.
    TZipArchiver& arc() { return quiet_.arc; }
    // An archive of ours with the given items (name, text), a folder entry
    // and, when asked, zip64 fields in every entry.
    void MakeArchive(const std::wstring& path, const std::vector<std::pair<std::wstring, std::string>>& items,
                     bool zip64 = false, const std::wstring& stub = L"", bool stored = false) {
        // A separate archiver is used so the fixture's archiver keeps no state from building
        // inputs. With stored set, compression mode 0 keeps item text readable in the raw bytes.
        TZipArchiver a;
        if (stored) a.SetCompressionMode(0);
        a.SetFileName(path);
        a.SetSFXStub(stub);
        a.SetZip64Mode(zip64 ? zmAlways : zmAuto);
        a.OpenArchive(kOpenCreate);
        a.BeginUpdate();
        // Every item gets the archive attribute and the same 2020-05-05 date, all within one
        // update.
        for (const auto& [name, text] : items) a.AddFromString(name, text, kAttrArchive, EncodeDate(2020, 5, 5));
        a.EndUpdate();
        // A fatal failure here returns only from this helper; the calling test goes on.
        ASSERT_TRUE(a.CloseArchive());
    }
    void ExpectItems(const std::wstring& path, const std::vector<std::pair<std::wstring, std::string>>& items) {
        TZipArchiver a;
        a.SetFileName(path);
        a.OpenArchive(kOpenReadOnly);
        // The directory must be found where the end record says, not rebuilt from local headers,
        // so wrong offsets in an output fail here.
        ASSERT_FALSE(a.DirectoryRebuilt());
        Names names;
        for (const auto& [name, text] : items) {
            names.insert(name);
            // Names ending in '/' are folder entries: only their presence is checked, not their
            // data.
            if (name.back() != L'/') {
                EXPECT_EQ(testzip::ExtractText(a, name), text) << name;
            }
        }
        // The set of names must match exactly, so a missing or extra entry fails.
        EXPECT_EQ(ItemNames(a), names);
        a.CloseArchive();
    }

    std::wstring folder_, stub_;
    testzip::QuietArchiver quiet_;
};

// A file, a folder entry and a 5000-byte file in the folder.
const std::vector<std::pair<std::wstring, std::string>> kItems = {
    {L"a.txt", "first item"}, {L"docs/", ""}, {L"docs/b.txt", std::string(5000, 'b')}};

// The self-extractor holds the stub, then the archive with offsets that count
// the stub: folder entries and zip64 entries too.
TEST_F(ZipSfxMergeTest, MakeSfxPutsTheStubInFrontOfTheSameItems) {
    // Four runs cover zip64 fields always or automatic, with the archive open or closed when
    // MakeSFX is called.
    for (bool zip64 : {false, true}) {
        for (bool open : {false, true}) {
            SCOPED_TRACE(std::string(zip64 ? "zip64 " : "") + (open ? "open" : "closed"));
            const std::wstring zip = folder_ + L"plain.zip", exe = folder_ + L"plain.exe";
            MakeArchive(zip, kItems, zip64);
            const std::string original = testzip::ReadFileBytes(zip);
            arc().SetFileName(zip);
            arc().SetSFXStub(stub_);
            if (open) arc().OpenArchive();
            arc().MakeSFX(exe);
            arc().CloseArchive();
            // MakeSFX writes a new file and leaves the source archive byte for byte as it was.
            EXPECT_EQ(testzip::ReadFileBytes(zip), original);
            const std::string sfx = testzip::ReadFileBytes(exe);
            ASSERT_EQ(sfx.substr(0, Stub().size()), Stub());
            ExpectItems(exe, kItems);
            TZipArchiver check;
            check.SetFileName(exe);
            check.OpenArchive(kOpenReadOnly);
            // With the 3000-byte stub in front, StubSize is 3000 and the first entry's local
            // header offset is 3000 as well.
            EXPECT_EQ(check.DirManager()->StubSize, static_cast<int64_t>(Stub().size()));
            EXPECT_EQ(check.DirManager()->CDir->ItemPtr(0)->LocalHeaderOffset(), Stub().size());
            check.CloseArchive();
            // The output is deleted so the next iteration starts with no exe present.
            DeleteFileW(exe.c_str());
        }
    }
}

// The directory of the self-extractor is written where it was read from,
// also behind zip64 end records, whose 32-bit fields say nothing of it.
TEST_F(ZipSfxMergeTest, MakeSfxOfAnArchiveWithZip64EndRecordsAndAComment) {
    const std::string comment = "the archive's comment";
    auto built = Build({Entry("a.txt", std::string(3000, 'a')), Entry("b.txt", "bee")}, comment);
    const std::wstring zip = folder_ + L"z64.zip", exe = folder_ + L"z64.exe";
    // The built archive gets zip64 end records before it is written; the comment size is passed
    // along, and the comment must still be read back from the self-extractor.
    testzip::WriteFileBytes(zip, testzip::WithZip64EndRecords(built.bytes, comment.size()));
    arc().SetFileName(zip);
    arc().SetSFXStub(stub_);
    arc().MakeSFX(exe);
    ExpectItems(exe, {{L"a.txt", std::string(3000, 'a')}, {L"b.txt", "bee"}});
    TZipArchiver check;
    check.SetFileName(exe);
    check.OpenArchive(kOpenReadOnly);
    EXPECT_EQ(check.Comment(), comment);
    check.CloseArchive();
}

// Each case must throw its code, and none may create x.exe or change the archive or the stub.
TEST_F(ZipSfxMergeTest, MakeSfxRefusals) {
    const std::wstring zip = folder_ + L"a.zip", withStub = folder_ + L"b.zip";
    MakeArchive(zip, kItems);
    MakeArchive(withStub, kItems, false, stub_);
    const struct {
        const char* what;
        std::wstring archive, stub, output;
        int code;
    } cases[] = {
        {"no stub", zip, L"", folder_ + L"x.exe", kZcNoSfxStub},
        {"missing stub", zip, folder_ + L"none.bin", folder_ + L"x.exe", kZcSfxStubNotFound},
        {"already has one", withStub, stub_, folder_ + L"x.exe", kZcHasSfxStub},
        {"onto the archive", zip, stub_, zip, kZcOutputLocked},
        {"onto the stub", zip, stub_, stub_, kZcOutputLocked},
    };
    // Both originals are read once before the loop, so a case that changed either file fails that
    // case and every later one.
    const std::string original = testzip::ReadFileBytes(zip), stubBytes = testzip::ReadFileBytes(stub_);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        arc().SetFileName(c.archive);
        arc().SetSFXStub(c.stub);
        try {
            arc().MakeSFX(c.output);
            ADD_FAILURE() << "no error";
        } catch (const EZcException& e) {
            EXPECT_EQ(e.NativeError, c.code);
        }
        // The two locked-output cases name existing files, so for them the content checks below
        // are what show nothing was written.
        EXPECT_FALSE(testzip::Exists(folder_ + L"x.exe"));
        EXPECT_EQ(testzip::ReadFileBytes(zip), original);
        EXPECT_EQ(testzip::ReadFileBytes(stub_), stubBytes);
    }
}

// A cancel during the copy is a failure: no shortened self-extractor stays.
TEST_F(ZipSfxMergeTest, ACancelledMakeSfxLeavesNoOutput) {
    const std::wstring zip = folder_ + L"a.zip", exe = folder_ + L"a.exe";
    MakeArchive(zip, kItems);
    Canceller canceller;
    arc().OnFileProgress = TZcFileProgressEvent::Of<&Canceller::OnFileProgress>(&canceller);
    arc().SetFileName(zip);
    arc().SetSFXStub(stub_);
    try {
        arc().MakeSFX(exe);
        ADD_FAILURE() << "no error";
    } catch (const EZcException& e) {
        // A cancelled copy surfaces as kZcMakeSfx, not as a quiet return.
        EXPECT_EQ(e.NativeError, kZcMakeSfx);
    }
    EXPECT_EQ(canceller.calls, 1);
    EXPECT_FALSE(testzip::Exists(exe));
}

// An archive made with SFXStub set starts with the stub and opens.
TEST_F(ZipSfxMergeTest, AStubSetAtCreationGoesInFront) {
    const std::wstring exe = folder_ + L"made.exe";
    MakeArchive(exe, kItems, false, stub_);
    EXPECT_EQ(testzip::ReadFileBytes(exe).substr(0, Stub().size()), Stub());
    ExpectItems(exe, kItems);
}

// With omNever their b.txt is skipped because mine already has one, and only c.txt is added.
TEST_F(ZipSfxMergeTest, MergeWithNeverAddsOnlyTheNewName) {
    const std::wstring mine = folder_ + L"mine.zip", theirs = folder_ + L"theirs.zip";
    MakeArchive(mine, {{L"a.txt", "mine a"}, {L"b.txt", "mine b"}});
    // Theirs is built stored, which keeps "their b, skipped" as plain text for the search below.
    MakeArchive(theirs, {{L"b.txt", "their b, skipped"}, {L"c.txt", "their c"}}, false, L"", true);
    arc().SetFileName(mine);
    arc().OpenArchive();
    arc().Options()->OverwriteMode = omNever;
    arc().MergeWith(theirs);
    arc().CloseArchive();
    ExpectItems(mine, {{L"a.txt", "mine a"}, {L"b.txt", "mine b"}, {L"c.txt", "their c"}});
    // The skipped item's data was copied with the rest and stays unused.
    const std::string bytes = testzip::ReadFileBytes(mine);
    // Found in the file, the skipped item's bytes show that merging copies their data whole and
    // only the directory leaves the item out.
    EXPECT_NE(bytes.find("their b, skipped"), std::string::npos);
}

// An archive with no items adds nothing, so after the merge and close mine must be byte for byte
// as before.
TEST_F(ZipSfxMergeTest, MergingAnEmptyArchiveRewritesTheDirectoryInPlace) {
    const std::wstring mine = folder_ + L"mine.zip", empty = folder_ + L"empty.zip";
    MakeArchive(mine, {{L"a.txt", "mine a"}});
    MakeArchive(empty, {});
    const std::string before = testzip::ReadFileBytes(mine);
    arc().SetFileName(mine);
    arc().OpenArchive();
    arc().MergeWith(empty);
    arc().CloseArchive();
    EXPECT_EQ(testzip::ReadFileBytes(mine), before);
}

// Only the zip data of a self-extractor is copied, and its entries are moved
// by where that data begins here less where it began there.
TEST_F(ZipSfxMergeTest, MergingASelfExtractorCopiesOnlyItsZipData) {
    const std::wstring mine = folder_ + L"mine.zip", sfx = folder_ + L"theirs.exe";
    MakeArchive(mine, {{L"a.txt", "mine a"}});
    // The self-extractor's zip data begins after the 3000-byte stub, so an entry that sat at 3000
    // there moves to wherever the copied data starts here.
    MakeArchive(sfx, {{L"s1.txt", "sfx one"}, {L"dir/", ""}, {L"dir/s2.txt", std::string(3000, 's')}}, false, stub_);
    arc().SetFileName(mine);
    arc().OpenArchive();
    arc().MergeWith(sfx);
    // Offsets and stored names are taken while the archive is open, before CloseArchive writes it
    // out.
    std::vector<std::pair<uint64_t, std::string>> headers;
    TZcDirArray& dir = *arc().DirManager()->CDir;
    for (int i = 0; i < dir.Count(); ++i)
        headers.emplace_back(dir.ItemPtr(i)->LocalHeaderOffset(), dir.ItemPtr(i)->StoredName);
    arc().CloseArchive();
    const std::string bytes = testzip::ReadFileBytes(mine);
    // No copy of the stub may appear in the merged file.
    EXPECT_EQ(bytes.find(Stub()), std::string::npos);
    for (const auto& [at, name] : headers) {
        SCOPED_TRACE(name);
        // The fixed part of a local header is 30 bytes, so the name must follow right after it,
        // past the signature checked first.
        ASSERT_LT(at + 30 + name.size(), bytes.size());
        uint32_t sig;
        std::memcpy(&sig, bytes.data() + at, 4);
        EXPECT_EQ(sig, kLocalHeaderSig);
        EXPECT_EQ(bytes.substr(at + 30, name.size()), name);
    }
    ExpectItems(mine,
                {{L"a.txt", "mine a"}, {L"s1.txt", "sfx one"}, {L"dir/", ""}, {L"dir/s2.txt", std::string(3000, 's')}});
}

TEST_F(ZipSfxMergeTest, MergingIntoAReadOnlyArchiveIsRefused) {
    const std::wstring mine = folder_ + L"mine.zip", theirs = folder_ + L"theirs.zip";
    MakeArchive(mine, {{L"a.txt", "mine a"}});
    MakeArchive(theirs, {{L"c.txt", "their c"}});
    const std::string before = testzip::ReadFileBytes(mine);
    arc().SetFileName(mine);
    arc().OpenArchive(kOpenReadOnly);
    // MergeWith must throw kZcReadOnly; the items and the file are then checked to be unchanged.
    try {
        arc().MergeWith(theirs);
        ADD_FAILURE() << "no error";
    } catch (const EZcException& e) {
        EXPECT_EQ(e.NativeError, kZcReadOnly);
    }
    EXPECT_EQ(ItemNames(arc()), (Names{L"a.txt"}));
    arc().CloseArchive();
    EXPECT_EQ(testzip::ReadFileBytes(mine), before);
}

// The open archive named again, by any spelling that reaches the same file,
// is refused and the archive stays as it was.
TEST_F(ZipSfxMergeTest, MergingAnArchiveWithItselfIsRefused) {
    // The space in the name is kept in every spelling below.
    const std::wstring mine = folder_ + L"merged archive.zip";
    MakeArchive(mine, kItems);
    const std::string before = testzip::ReadFileBytes(mine);
    std::vector<std::pair<const char*, std::wstring>> spellings = {{"the same name", mine}};
    // Upper case reached through a ".\" folder is a second spelling that is always tried.
    std::wstring upper = folder_ + L".\\MERGED ARCHIVE.ZIP";
    spellings.push_back({"another case through a dot folder", upper});
    wchar_t shortName[MAX_PATH] = {};
    // The short name is added only when the file system gives one that differs from the long name.
    if (GetShortPathNameW(mine.c_str(), shortName, MAX_PATH) && mine != shortName)
        spellings.push_back({"the short name", shortName});
    // Under Wine the root drive reaches the same file through its host path.
    using UnixName = char*(CDECL*)(LPCWSTR);
    // The lookup returns null outside Wine, so this spelling is tried only there.
    if (auto unixName = reinterpret_cast<UnixName>(
            reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")))) {
        if (char* host = unixName(mine.c_str())) {
            // The host path gets a Z: prefix and backslashes in place of slashes.
            std::wstring path = L"Z:" + CodePageToWide(host, CP_UTF8);
            for (wchar_t& c : path)
                if (c == L'/') c = L'\\';
            // The returned name is released on the process heap once it has been copied.
            HeapFree(GetProcessHeap(), 0, host);
            spellings.push_back({"the root drive's path", path});
        }
    }
    for (const auto& [what, spelling] : spellings) {
        SCOPED_TRACE(what);
        // A spelling that does not reach the file stops the test here instead of letting the
        // refusal check pass for the wrong reason.
        ASSERT_EQ(testzip::ReadFileBytes(spelling), before);  // the spelling reaches the file
        arc().SetFileName(mine);
        // The archive is reopened each time, because the refusal is checked against an open
        // archive.
        arc().OpenArchive();
        EXPECT_EQ(testzip::NativeErrorOf([&] { arc().MergeWith(spelling); }), kZcArchiveIsOpen);
        EXPECT_EQ(ItemNames(arc()), (Names{L"a.txt", L"docs/", L"docs/b.txt"}));
        EXPECT_TRUE(arc().CloseArchive());
        EXPECT_EQ(testzip::ReadFileBytes(mine), before);
    }
    // The same name and the upper-case spelling are always present, so this needs the short name
    // or the Wine path too.
    EXPECT_GE(spellings.size(), 3u);
}

TEST_F(ZipSfxMergeTest, ACancelledMergeMergesNothing) {
    const std::wstring mine = folder_ + L"mine.zip", theirs = folder_ + L"theirs.zip";
    // Mine carries a stub, so an unchanged file also shows the stub was kept.
    MakeArchive(mine, {{L"a.txt", "mine a"}}, false, stub_);
    MakeArchive(theirs, {{L"c.txt", "their c"}});
    const std::string before = testzip::ReadFileBytes(mine);
    Canceller canceller;
    canceller.operation = poMerge;
    arc().OnFileProgress = TZcFileProgressEvent::Of<&Canceller::OnFileProgress>(&canceller);
    arc().SetFileName(mine);
    arc().OpenArchive();
    // A cancelled merge throws nothing here; it returns, with no items added and the file
    // unchanged.
    arc().MergeWith(theirs);
    EXPECT_EQ(canceller.calls, 1);
    EXPECT_EQ(ItemNames(arc()), (Names{L"a.txt"}));
    arc().CloseArchive();
    EXPECT_EQ(testzip::ReadFileBytes(mine), before);
}

}  // namespace
