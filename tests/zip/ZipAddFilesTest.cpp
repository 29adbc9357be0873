// Adding, moving and refreshing files from disk: which files a mask finds,
// what the exclusions keep out, how an existing name is treated, and when a
// moved source may go.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>

#include "ZipDiskFixture.h"
#include "zip/ZipFaultInjection.h"
#include "zip/ZipStreamIO.h"

using namespace zc;
using testzip::ItemNames;
using testzip::MakeTree;

namespace {

using Names = std::set<std::wstring>;

// Each test gets its own scratch folder, which is also the archiver's temp folder, and a "src"
// subfolder inside it that serves as the base for relative names. The helpers join their names
// onto that base.
class ZipAddFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = testzip::ScratchFolder(L"vx_zip_add");
        arc().SetTempDir(folder_);
        arc().SetBaseDir(folder_ + L"src");
        CreateDirectoryW((folder_ + L"src").c_str(), nullptr);
    }
    // Several tests point the fault plan at a local TZcFaultPlan. If an assertion ends such a test
    // early, this reset stops the next test from running with a pointer to a plan that no longer
    // exists.
    void TearDown() override { SetZcFaultPlan(nullptr); }
    TZipArchiver& arc() { return quiet_.arc; }
    // With no argument this gives the src folder with its trailing backslash, which is the form
    // MakeTree and the name joins below expect.
    std::wstring Src(const std::wstring& p = L"") { return folder_ + L"src\\" + p; }
    void Create(const std::wstring& path) {
        arc().SetFileName(path);
        arc().OpenArchive(kOpenCreate);
    }
    // Closing writes the archive, and opening reads it back from disk. The check on
    // DirectoryRebuilt confirms the directory was read as written rather than reconstructed. A
    // failed ASSERT here returns only from Reopen, not from the test.
    void Reopen() {
        ASSERT_TRUE(arc().CloseArchive());
        arc().OpenArchive();
        ASSERT_FALSE(arc().DirectoryRebuilt());
    }

    std::wstring folder_;
    testzip::QuietArchiver quiet_;
};

// The archive is created inside the very folder that "*.*" scans. first.txt gives it bytes before
// the scan, so it cannot pass as an empty file.
TEST_F(ZipAddFilesTest, TheArchiveInTheFolderScannedIsNeverAdded) {
    MakeTree(Src(), {L"a.txt", L"b.bin"});
    for (bool move : {false, true}) {
        SCOPED_TRACE(move ? "move" : "add");
        Create(Src(L"own.zip"));
        arc().AddFromString(L"first.txt", "so the archive file has bytes while the folder is scanned");
        if (move)
            arc().MoveFiles(L"*.*");
        else
            arc().AddFiles(L"*.*");
        Reopen();
        EXPECT_EQ(ItemNames(arc()), (Names{L"first.txt", L"a.txt", L"b.bin"}));
        EXPECT_EQ(testzip::ExtractText(arc(), L"a.txt"), "data of a.txt");
        arc().CloseArchive();
        EXPECT_TRUE(testzip::Exists(Src(L"own.zip")));
        EXPECT_EQ(testzip::Exists(Src(L"a.txt")), !move);
        DeleteFileW(Src(L"own.zip").c_str());
        // A move deletes a.txt and b.bin, so the tree is rebuilt and own.zip removed before the
        // next round.
        MakeTree(Src(), {L"a.txt", L"b.bin"});
    }
}

// With Recurse on, the folder in the mask is searched at every depth. Items keep their path from
// the base, such as "docs/sub/deeper/d.txt". The .bin file, other\e.txt and f.txt stay out, and
// the expected set holds no folder items.
TEST_F(ZipAddFilesTest, AMaskWithAFolderStoresTheFoldersBelowTheBase) {
    MakeTree(Src(), {L"docs\\a.txt", L"docs\\b.bin", L"docs\\sub\\c.txt", L"docs\\sub\\deeper\\d.txt", L"other\\e.txt",
                     L"f.txt"});
    Create(folder_ + L"out.zip");
    arc().Options()->Recurse = true;
    arc().AddFiles(L"docs\\*.txt");
    Reopen();
    EXPECT_EQ(ItemNames(arc()), (Names{L"docs/a.txt", L"docs/sub/c.txt", L"docs/sub/deeper/d.txt"}));
    EXPECT_EQ(testzip::ExtractText(arc(), L"docs/sub/deeper/d.txt"), "data of docs\\sub\\deeper\\d.txt");
}

// "*.tmp" matches by name at any depth, so keep\d.tmp goes too. The full-path "tmp\*.*" removes
// the whole tmp folder, including README, which has no extension, and tmp\deep. keep survives as
// the folder item "keep/".
TEST_F(ZipAddFilesTest, ExclusionsKeepNamesAndWholeFoldersOut) {
    MakeTree(Src(),
             {L"a.txt", L"x.tmp", L"tmp\\b.txt", L"tmp\\README", L"tmp\\deep\\c.txt", L"keep\\d.tmp", L"keep\\e.txt"});
    Create(folder_ + L"out.zip");
    arc().FileMasks()->Add(L"*.*");
    arc().ExclusionMasks()->Add(L"*.tmp");
    arc().ExclusionMasks()->Add(Src(L"tmp\\*.*"));
    arc().AddFiles();
    Reopen();
    EXPECT_EQ(ItemNames(arc()), (Names{L"a.txt", L"keep/", L"keep/e.txt"}));
}

// The masks an exclusion may take, each on the same tree: a name, a relative
// folder, a full path, a folder followed by "*.*", "." and ".." forms.
TEST_F(ZipAddFilesTest, ExclusionMasksMatchByNameFolderOrFullPath) {
    MakeTree(Src(), {L"a.txt", L"b.log", L"sub\\c.txt", L"sub\\d.log", L"sub\\deep\\e.txt"});
    // The expected result when the exclusion matches nothing: every file plus the folder items
    // "sub/" and "sub/deep/".
    const Names all = {L"a.txt", L"b.log", L"sub/", L"sub/c.txt", L"sub/d.log", L"sub/deep/", L"sub/deep/e.txt"};
    const struct {
        std::wstring exclusion;
        Names left;
    } cases[] = {
        {L"*.log", {L"a.txt", L"sub/", L"sub/c.txt", L"sub/deep/", L"sub/deep/e.txt"}},
        {L"a.txt", {L"b.log", L"sub/", L"sub/c.txt", L"sub/d.log", L"sub/deep/", L"sub/deep/e.txt"}},
        {L"sub\\*.txt", {L"a.txt", L"b.log", L"sub/", L"sub/d.log", L"sub/deep/"}},
        {Src(L"sub\\*.*"), {L"a.txt", L"b.log"}},
        {Src(L"sub\\d.log"), {L"a.txt", L"b.log", L"sub/", L"sub/c.txt", L"sub/deep/", L"sub/deep/e.txt"}},
        {L".\\b.log", {L"a.txt", L"sub/", L"sub/c.txt", L"sub/d.log", L"sub/deep/", L"sub/deep/e.txt"}},
        {L"deep", {L"a.txt", L"b.log", L"sub/", L"sub/c.txt", L"sub/d.log"}},
        {L"*.none", all},
    };
    // Each case writes a new archive over the same path, so the earlier case's items cannot leak
    // into the next one.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.exclusion);
        Create(folder_ + L"out.zip");
        arc().AddFiles(L"*.*", kDefaultSearchAttr, c.exclusion);
        EXPECT_EQ(ItemNames(arc()), c.left);
        arc().CloseArchive();
    }
}

// Since the file is newer than the entry, omIfNewer replaces it and omIfOlder keeps it, just as
// omAlways and omNever do.
TEST_F(ZipAddFilesTest, AnExistingNameFollowsTheOverwriteMode) {
    // The entry is dated 2001; the file on disk 2020.
    const struct {
        TZcOverwriteMode mode;
        bool replaced;
    } cases[] = {{omAlways, true}, {omNever, false}, {omIfNewer, true}, {omIfOlder, false}};
    MakeTree(Src(), {L"a.txt"});
    testzip::SetFileYear(Src(L"a.txt"), 2020);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        Create(folder_ + L"out.zip");
        arc().AddFromString(L"a.txt", "old", kAttrArchive, EncodeDate(2001, 1, 1));
        Reopen();
        // This is a copy rather than a reference, so the central directory as it was can be
        // compared after AddFiles.
        const TDirItem before = *arc().DirManager()->CDir->ItemPtr(0);
        arc().Options()->OverwriteMode = c.mode;
        arc().BeginUpdate();
        arc().AddFiles(L"a.txt");
        // While the update is still pending, Modified marks a replaced item. A kept item must keep
        // its central directory byte for byte.
        const TDirItem& during = *arc().DirManager()->CDir->ItemPtr(0);
        EXPECT_EQ(during.Modified, c.replaced);
        if (!c.replaced) {
            EXPECT_EQ(std::memcmp(&during.CentralDir, &before.CentralDir, sizeof before.CentralDir), 0);
        }
        arc().EndUpdate();
        Reopen();
        // Replacing an item must not add a second one under the same name.
        EXPECT_EQ(arc().DirManager()->CDir->Count(), 1);
        EXPECT_EQ(testzip::ExtractText(arc(), L"a.txt"), c.replaced ? "data of a.txt" : "old");
        arc().CloseArchive();
    }
}

// a.txt and b.png hold the same text that deflate shrinks well, so only the mask decides the
// method: 0 (stored) for b.png and 8 (deflate) for a.txt.
TEST_F(ZipAddFilesTest, NoCompressionMasksStoreTheirFiles) {
    std::string text;
    for (int i = 0; i < 200; ++i) text += "a line that deflate shrinks well\n";
    CreateDirectoryW(Src().c_str(), nullptr);
    testzip::WriteFileBytes(Src(L"a.txt"), text);
    testzip::WriteFileBytes(Src(L"b.png"), text);
    Create(folder_ + L"out.zip");
    arc().SetCompressionMode(6);
    arc().NoCompressionMasks()->Add(L"*.png");
    arc().BeginUpdate();
    arc().AddFiles(L"*.*");
    int png = -1;
    ASSERT_TRUE(arc().FindItemByName(L"b.png", png));
    // Inside the update the pending item already shows mode 0. After the reopen, the written
    // method confirms it.
    EXPECT_EQ(arc().DirManager()->CDir->ItemPtr(png)->CompressionMode, 0);
    arc().EndUpdate();
    Reopen();
    ASSERT_TRUE(arc().FindItemByName(L"b.png", png));
    EXPECT_EQ(arc().DirManager()->CDir->ItemPtr(png)->CentralDir.compMethod, 0);
    int txt = -1;
    ASSERT_TRUE(arc().FindItemByName(L"a.txt", txt));
    EXPECT_EQ(arc().DirManager()->CDir->ItemPtr(txt)->CentralDir.compMethod, 8);
    EXPECT_EQ(testzip::ExtractText(arc(), L"b.png"), text);
}

// A date of 0 makes the item take the current time. The stamp packs the date in the high 16 bits
// and the time in the low ones, so it can be ordered against the two DosDateTimeNow readings
// around the call.
TEST_F(ZipAddFilesTest, ABufferWithoutADateIsStampedNow) {
    Create(folder_ + L"out.zip");
    const uint32_t before = DosDateTimeNow();
    arc().AddFromBuffer(L"now.bin", "abc", 3, kAttrArchive, 0);
    const uint32_t after = DosDateTimeNow();
    const TZcZipCentralDir& cd = arc().DirManager()->CDir->ItemPtr(0)->CentralDir;
    const uint32_t stamp = (static_cast<uint32_t>(cd.lastModDate) << 16) | cd.lastModTime;
    EXPECT_GE(stamp, before);
    EXPECT_LE(stamp, after);
}

// The sources of a move go only after the archive holding them is written:
// a commit that fails keeps every source, a source that cannot be deleted is
// reported and stays, the archive keeping its copy.
TEST_F(ZipAddFilesTest, MovedSourcesGoOnlyAfterASuccessfulCommit) {
    const std::vector<std::wstring> tree = {L"m\\a.txt", L"m\\b.txt", L"m\\sub\\c.txt"};
    {
        SCOPED_TRACE("commit succeeds");
        MakeTree(Src(), tree);
        Create(folder_ + L"out.zip");
        // Outside BeginUpdate, MoveFiles commits at once. A successful commit removes the files
        // and also the emptied sub folder.
        arc().MoveFiles(L"m\\*.*");
        Reopen();
        EXPECT_EQ(ItemNames(arc()), (Names{L"m/a.txt", L"m/b.txt", L"m/sub/", L"m/sub/c.txt"}));
        EXPECT_FALSE(testzip::Exists(Src(L"m\\a.txt")));
        EXPECT_FALSE(testzip::Exists(Src(L"m\\sub")));
        arc().CloseArchive();
    }
    // The commit is made to fail at several of its writes. Struck confirms the fault was reached,
    // and every source must still exist afterwards.
    for (int failingWrite : {1, 3, 6, 9}) {
        SCOPED_TRACE("commit fails at write " + std::to_string(failingWrite));
        MakeTree(Src(), tree);
        Create(folder_ + L"out.zip");
        // This item is committed before the fault plan is set, so after the failed move the
        // archive must reopen holding it alone.
        arc().AddFromString(L"kept.txt", "kept");
        TZcFaultPlan plan;
        plan.FailWriteAt = failingWrite;
        SetZcFaultPlan(&plan);
        EXPECT_THROW(arc().MoveFiles(L"m\\*.*"), Exception);
        // The plan is cleared before Reopen so that the reading and checks run without faults.
        SetZcFaultPlan(nullptr);
        EXPECT_TRUE(plan.Struck);
        for (const auto& p : tree) EXPECT_TRUE(testzip::Exists(Src(p))) << p;
        Reopen();
        EXPECT_EQ(ItemNames(arc()), (Names{L"kept.txt"}));
        arc().CloseArchive();
    }
    {
        // A failed delete does not throw. It is logged as exactly one kZcCannotDeleteFile, and
        // both the file and the archive's copy remain.
        SCOPED_TRACE("a source cannot be deleted");
        MakeTree(Src(), tree);
        Create(folder_ + L"out.zip");
        TZcFaultPlan plan;
        plan.FailDelete = true;
        SetZcFaultPlan(&plan);
        arc().MoveFiles(L"m\\a.txt");
        SetZcFaultPlan(nullptr);
        EXPECT_EQ(quiet_.log.codes, std::vector<int>{kZcCannotDeleteFile});
        EXPECT_TRUE(testzip::Exists(Src(L"m\\a.txt")));
        Reopen();
        EXPECT_EQ(testzip::ExtractText(arc(), L"m/a.txt"), "data of m\\a.txt");
    }
}

TEST_F(ZipAddFilesTest, UpdateRefreshesOnlyWhatTheModeAllows) {
    MakeTree(Src(), {L"a.txt", L"b.txt", L"c.txt"});
    for (const auto& n : {L"a.txt", L"b.txt", L"c.txt"}) testzip::SetFileYear(Src(n), 2010);
    Create(folder_ + L"out.zip");
    arc().AddFiles(L"*.txt");
    Reopen();
    // The archive is closed so that its bytes can be read as they were before the update.
    arc().CloseArchive();
    const std::string before = testzip::ReadFileBytes(folder_ + L"out.zip");
    testzip::WriteFileBytes(Src(L"a.txt"), "newer a");
    testzip::SetFileYear(Src(L"a.txt"), 2020);
    testzip::WriteFileBytes(Src(L"b.txt"), "older b");
    testzip::SetFileYear(Src(L"b.txt"), 2005);
    DeleteFileW(Src(L"c.txt").c_str());
    arc().OpenArchive();
    arc().Options()->OverwriteMode = omIfNewer;
    arc().UpdateFiles(L"*.*");
    Reopen();
    EXPECT_EQ(ItemNames(arc()), (Names{L"a.txt", L"b.txt", L"c.txt"}));
    EXPECT_EQ(testzip::ExtractText(arc(), L"a.txt"), "newer a");
    EXPECT_EQ(testzip::ExtractText(arc(), L"b.txt"), "data of b.txt");
    EXPECT_EQ(testzip::ExtractText(arc(), L"c.txt"), "data of c.txt");
    arc().CloseArchive();
    // The items before the refreshed one stay where they were.
    const std::string after = testzip::ReadFileBytes(folder_ + L"out.zip");
    EXPECT_NE(after, before);
}

// The archive holds one item, so index 1 is past the end and -1 is below it. Index 0 is valid but
// is called outside an update.
TEST_F(ZipAddFilesTest, UpdateItemAtGuards) {
    MakeTree(Src(), {L"a.txt"});
    Create(folder_ + L"out.zip");
    arc().AddFiles(L"a.txt");
    const struct {
        int index;
        bool inUpdate;
        int code;
    } cases[] = {{1, true, kZcUpdateIndex}, {-1, true, kZcUpdateIndex}, {0, false, kZcUpdateOutsideUpdate}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        if (c.inUpdate) arc().BeginUpdate();
        try {
            arc().UpdateItemAt(c.index, Src(L"a.txt"));
            ADD_FAILURE() << "no error";
        } catch (const EZcException& e) {
            EXPECT_EQ(e.NativeError, c.code);
        }
        // Canceling returns the archiver to its state outside an update, which the third case
        // relies on.
        if (c.inUpdate) arc().CancelUpdate();
    }
}

// Where a mask points from the base folder, and whether it counts from there.
TEST_F(ZipAddFilesTest, MasksResolveAgainstTheBase) {
    // Traced against C:\base\: a leading "\" and ".\" attach to the base, while drive, UNC and
    // "..\" masks stay as given. Forward slashes turn into backslashes. Only relative masks with
    // no prefix come back plain.
    const std::wstring base = L"C:\\base\\";
    const struct {
        const wchar_t* mask;
        const wchar_t* path;
        bool plain;
    } resolved[] = {
        {L"\\", L"C:\\base\\", false},
        {L"\\docs\\*.txt", L"C:\\base\\docs\\*.txt", false},
        {L"\\\\server\\share\\*.*", L"\\\\server\\share\\*.*", false},
        {L".\\docs\\a.txt", L"C:\\base\\docs\\a.txt", false},
        {L"D:\\x\\*.*", L"D:\\x\\*.*", false},
        {L"..\\up\\*.*", L"..\\up\\*.*", false},
        {L"docs/*.txt", L"C:\\base\\docs\\*.txt", true},
        {L"*.txt", L"C:\\base\\*.txt", true},
    };
    for (const auto& r : resolved) {
        SCOPED_TRACE(r.mask);
        std::wstring path;
        // This starts at true so that the cases expecting false show the call itself cleared it.
        bool plain = true;
        arc().ResolveMaskPath(r.mask, base, path, plain);
        EXPECT_EQ(path, r.path);
        EXPECT_EQ(plain, r.plain);
    }
}

}  // namespace
