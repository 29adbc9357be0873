// Deleting, renaming, changing attributes and comments, and testing.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>

#include "TestZip.h"
#include "common/Text.h"
#include "zip/ZipArchiver.h"
#include "zip/ZipStreamIO.h"

using namespace zc;
using testzip::Bytes;
using testzip::Build;
using testzip::Entry;

namespace {

// Collects the native error code of every failure the archiver reports through
// OnProcessFileFailure. Setting the action to fxaIgnore lets the operation go on to the next item,
// so a single run can show every failing item and not only the first.
struct FailureLog {
    std::vector<int> codes;
    void OnFailure(TObject*, const std::wstring&, TZcProcessOperation, int native, int, const std::wstring&,
                   TZcAction& action) {
        codes.push_back(native);
        action = fxaIgnore;
    }
};

// The archive lives in the memory stream ms_. Open loads given bytes into it and opens it, and
// Reopen closes it, which saves the changes into ms_, then opens those saved bytes again. Each
// check therefore reads what was actually written, not the in-memory state.
class ZipChangeTest : public ::testing::Test {
protected:
    void SetUp() override {
        arc_.Dialogs = &dialogs_;
        arc_.OnProcessFileFailure = TZcProcessFileFailureEvent::Of<&FailureLog::OnFailure>(&log_);
    }
    void Open(const std::string& bytes) {
        // Truncating and rewinding first keeps bytes from a longer earlier archive from trailing
        // the new one.
        StreamSetSize(ms_, 0);
        StreamSeek(ms_, 0);
        StreamWriteBuffer(ms_, bytes.data(), bytes.size());
        arc_.OpenArchive(&ms_, false);
    }
    void Reopen() {
        ASSERT_TRUE(arc_.CloseArchive());
        Open(Bytes(ms_));
        // The saved archive must open without DirectoryRebuilt being set.
        ASSERT_FALSE(arc_.DirectoryRebuilt());
    }
    // The names come in central directory order, so the comparisons also check order.
    std::vector<std::wstring> Names() {
        std::vector<std::wstring> names;
        for (int i = 0; i < arc_.DirManager()->CDir->Count(); ++i)
            names.push_back(arc_.DirManager()->CDir->ItemPtr(i)->Name);
        return names;
    }
    // The return value of ExtractToString is not checked; comparing the text with the expected
    // content is the check.
    std::string Extract(const std::wstring& name) {
        std::string text;
        arc_.ExtractToString(name, text);
        return text;
    }

    TMemoryStream ms_;
    TZcScriptedDialogs dialogs_;
    FailureLog log_;
    TZipArchiver arc_;
};

// Offsets counting a 500-byte program in front, as zip -A leaves them.
TEST_F(ZipChangeTest, DeletingLeavesTheRestRightAfterThePrefix) {
    const std::string stub(500, 'S');
    // A 500-byte stub sits before the first local header. After both .txt items are deleted, b.bin
    // must start right at offset 500 and record 500 as its local header offset.
    Open(Build({Entry("a.txt", "aaa"), Entry("b.bin", "bbbb", false), Entry("c.txt", "ccc")}, "", stub, true).bytes);
    arc_.DeleteFiles(L"*.txt", kDefaultSearchAttr, L"");
    Reopen();
    EXPECT_EQ(Names(), std::vector<std::wstring>{L"b.bin"});
    EXPECT_EQ(Bytes(ms_).substr(0, 500), stub);
    // These are the local file header signature bytes, expected directly after the stub.
    EXPECT_EQ(Bytes(ms_).substr(500, 4), std::string("PK\x03\x04", 4));
    EXPECT_EQ(arc_.DirManager()->CDir->ItemPtr(0)->LocalHeaderOffset(), 500u);
    EXPECT_EQ(Extract(L"b.bin"), "bbbb");
}

// Only whole path parts equal to the old name are renamed. "docs/docs/b.txt" becomes
// "papers/papers/b.txt", while "olddocs" and "banana" stay. The old name may use a backslash where
// stored names use '/'.
TEST_F(ZipChangeTest, RenamingReplacesWholeNamePartsOnly) {
    struct Case {
        const char* what;
        std::vector<std::string> names;
        std::wstring from, to;
        std::vector<std::wstring> expected;
    } cases[] = {
        {"a folder and what is below it",
         {"docs/", "docs/a.txt", "docs/docs/b.txt", "olddocs/x.txt"},
         L"docs",
         L"papers",
         {L"papers/", L"papers/a.txt", L"papers/papers/b.txt", L"olddocs/x.txt"}},
        {"a folder whose name starts other parts",
         {"a/", "a/banana/x", "a/b"},
         L"a",
         L"b",
         {L"b/", L"b/banana/x", L"b/b"}},
        {"the middle of three items",
         {"one.txt", "two.txt", "three.txt"},
         L"two.txt",
         L"2.txt",
         {L"one.txt", L"2.txt", L"three.txt"}},
        {"a file in a folder by its full name",
         {"x/one.txt", "y/one.txt"},
         L"y\\one.txt",
         L"y/uno.txt",
         {L"x/one.txt", L"y/uno.txt"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Entry> entries;
        for (const auto& n : c.names) {
            // Each file's content names the file it was built from, so extracting it under its new
            // name shows the data followed the rename.
            entries.emplace_back(n, n.back() == '/' ? "" : "data of " + n);
            // Names ending in '/' are marked with the directory attribute.
            if (n.back() == '/') entries.back().attr = 0x10;
        }
        Open(Build(entries).bytes);
        arc_.RenameFile(c.from, c.to);
        Reopen();
        EXPECT_EQ(Names(), c.expected);
        // expected[i] is the new name of names[i], so each file's content is looked up under its
        // renamed entry.
        for (size_t i = 0; i < c.names.size(); ++i)
            if (c.names[i].back() != '/') {
                EXPECT_EQ(Extract(c.expected[i]), "data of " + c.names[i]);
            }
        // The archive is closed so the next case's Open starts on a fresh stream.
        arc_.CloseArchive();
    }
}

// Renaming "a/" to "b" would give "a/x.txt" the name "b/x.txt", which already exists. The call
// must throw kZcDuplicateName, and after close the bytes must be identical to the original
// archive.
TEST_F(ZipChangeTest, ARenameOntoAnExistingNameChangesNothing) {
    const auto old = Build({Entry("a/", ""), Entry("a/x.txt", "x"), Entry("b/x.txt", "other")});
    Open(old.bytes);
    try {
        arc_.RenameFile(L"a/", L"b");
        FAIL() << "no error";
    } catch (const EZcException& e) {
        EXPECT_EQ(e.NativeError, kZcDuplicateName);
    }
    EXPECT_EQ(Names(), (std::vector<std::wstring>{L"a/", L"a/x.txt", L"b/x.txt"}));
    ASSERT_TRUE(arc_.CloseArchive());
    EXPECT_EQ(Bytes(ms_), old.bytes);
}

// Both renames happen inside one update, so the second one acts on the already renamed item.
TEST_F(ZipChangeTest, TwoRenamesInOneUpdateStillFindTheData) {
    Open(Build({Entry("a.txt", "first"), Entry("b.txt", "second")}).bytes);
    arc_.BeginUpdate();
    arc_.RenameFile(L"a.txt", L"c.txt");
    arc_.RenameFile(L"c.txt", L"d.txt");
    // OldName still holds the name from the opened archive after two renames. The extraction after
    // EndUpdate checks that the data still comes with it.
    EXPECT_EQ(arc_.DirManager()->CDir->ItemPtr(0)->OldName, L"a.txt");
    arc_.EndUpdate();
    Reopen();
    EXPECT_EQ(Extract(L"d.txt"), "first");
    EXPECT_EQ(Extract(L"b.txt"), "second");
}

TEST_F(ZipChangeTest, AttributesAndCommentsAreWrittenBack) {
    Open(Build({Entry("dir/", ""), Entry("dir/a.txt", "a")}).bytes);
    // The directory bit is set straight on the in-memory record. The expected 0x11 shows it
    // survives the attribute change to 0x01, while the file ends up with only 0x01.
    arc_.DirManager()->CDir->ItemPtr(0)->CentralDir.externalAttr = 0x10;
    arc_.ChangeFilesAttr(L"*.*", 0x01);
    arc_.ChangeFilesIntAttr(L"*.txt", 0x01);
    arc_.ChangeFilesComment(L"*.txt", "about a");
    Reopen();
    EXPECT_EQ(arc_.DirManager()->CDir->ItemPtr(0)->CentralDir.externalAttr, 0x11u);
    EXPECT_EQ(arc_.DirManager()->CDir->ItemPtr(1)->CentralDir.externalAttr, 0x01u);
    EXPECT_EQ(arc_.DirManager()->CDir->ItemPtr(1)->CentralDir.internalAttr, 0x01u);
    EXPECT_EQ(arc_.DirManager()->CDir->ItemPtr(1)->Comment, "about a");
    EXPECT_EQ(Extract(L"dir/a.txt"), "a");
}

// All cases run one after another on the same open archive. Each must throw the given native code,
// with the given text somewhere in the message.
TEST_F(ZipChangeTest, ErrorsOfTheChangingCalls) {
    Open(Build({Entry("a.txt", "a")}).bytes);
    const struct {
        const char* what;
        std::function<void()> call;
        int code;
        const wchar_t* text;
    } cases[] = {
        {"delete outside an update", [this] { arc_.DeleteItemAt(0); }, kZcDeleteOutsideUpdate,
         L"Internal error. Update is not started"},
        {"delete past the end",
         [this] {
             arc_.BeginUpdate();
             // The archive holds one item, so index 5 is out of range. The update is begun first
             // so the bounds error is the one raised.
             arc_.DeleteItemAt(5);
         },
         kZcDeleteIndex, L"Index out of bounds"},
        {"rename of nothing", [this] { arc_.RenameFile(L"nope.txt", L"x.txt"); }, kZcRenameNotFound,
         L"File \"nope.txt\" not found"},
        {"attributes of nothing", [this] { arc_.ChangeFilesAttr(L"*.bin", 1); }, kZcChangeNotFound,
         L"File \"*.bin\" not found"},
        {"internal attributes of nothing", [this] { arc_.ChangeFilesIntAttr(L"*.bin", 1); }, kZcChangeIntAttrNotFound,
         L"File \"*.bin\" not found"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.call();
            ADD_FAILURE() << "no error";
        } catch (const EZcException& e) {
            EXPECT_EQ(e.NativeError, c.code);
            // The message is converted to UTF-8 so a failing check can print it.
            EXPECT_NE(e.Message().find(c.text), std::wstring::npos) << WideToCodePage(e.Message(), CP_UTF8);
        }
        // CancelUpdate runs after every case, so the update begun by the second case does not
        // carry into the next one.
        arc_.CancelUpdate();
    }
}

// Of a good file, a file with a bad CRC and a folder, testing must report exactly one failure, for
// the bad file.
TEST_F(ZipChangeTest, TestingReportsOnlyTheDamagedItem) {
    Entry bad("bad.txt", std::string(300000, 'b'));
    bad.badCrc = true;
    Open(Build({Entry("good.txt", std::string(300000, 'g')), bad, Entry("dir/", "")}).bytes);
    arc_.TestFiles(L"*.*", kDefaultSearchAttr, L"");
    EXPECT_EQ(log_.codes, std::vector<int>{kZcBadSizeOrChecksum});
}

}  // namespace
