// The common services that need no window: the journal and its size limit,
// the advert parser, starting programs, removing folders, free file names,
// resources and rebooting.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "tests/support/Scratch.h"
#include "tests/ui/ProcessSupport.h"
#include "tests/ui/UiTestSupport.h"
#include "toolkit/core/Streams.h"
#include "ui/app/MakerSite.h"
#include "ui/app/UiErrorLog.h"
#include "ui/app/uCommon.h"

namespace {

// ---- events.log size limit ----

// count lines of exactly width bytes (CR LF included), numbered so each is
// recognisable.
std::string Lines(int first, int count, size_t width) {
    std::string out;
    for (int i = first; i < first + count; ++i) {
        std::string line = "event " + std::to_string(i) + " ";
        // Each line is its number text padded with 'x' to width minus two, then CR LF: with width
        // 100, "event 5 " grows to 98 bytes plus the line end. Width must be at least 2, and a
        // number text longer than width minus two is cut short.
        line.resize(width - 2, 'x');
        out += line + "\r\n";
    }
    return out;
}

// Each test gets its own scratch folder and a platform scope whose hooks (data folder, file
// replacement) a test may replace; journal is the events.log inside that folder.
class TrimJournalTest : public ::testing::Test {
protected:
    ScratchDir dir{L"uitrim"};
    PlatformScope platform;
    std::wstring journal = dir / L"events.log";

    // Counts files only, not subfolders. The trim tests expect exactly one, so a temporary file
    // left beside the journal would show up here.
    int FilesInFolder() {
        int count = 0;
        WIN32_FIND_DATAW data;
        UniqueFind find(FindFirstFileW((dir / L"*").c_str(), &data));
        if (find) do {
                if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) ++count;
            } while (FindNextFileW(find.get(), &data));
        return count;
    }
};

TEST_F(TrimJournalTest, AtTheLimitTheJournalStaysUntouched) {
    // 2,097,151 bytes: a 51-byte line and 20,971 lines of 100.
    std::string content = Lines(0, 1, 51) + Lines(1, 20971, 100);
    // This size is expected to pass unchanged, while 2,097,152 is above kJournalLimit (see the
    // test with the 'y' filler), so trimming starts only above 2,097,151 bytes.
    ASSERT_EQ(content.size(), 2097151u);
    WriteFileBytes(journal, content);
    TrimJournalFile(journal);
    EXPECT_EQ(ReadFileBytes(journal), content);
}

TEST_F(TrimJournalTest, OneByteMoreDropsTheFirst300Lines) {
    std::string content = Lines(0, 1, 52) + Lines(1, 20971, 100);
    ASSERT_EQ(content.size(), 2097152u);
    WriteFileBytes(journal, content);
    TrimJournalFile(journal);
    EXPECT_EQ(ReadFileBytes(journal), Lines(300, 20672, 100));
    // The one file left is the journal itself, so the rewrite leaves no temporary file behind.
    EXPECT_EQ(FilesInFolder(), 1);
}

TEST_F(TrimJournalTest, ALargerJournalKeepsItsLast2MiBLessTheCutLine) {
    // 30,000 lines of 100: the last 2 MiB start 52 bytes before the end of
    // line 9,028; that piece and 299 whole lines go.
    WriteFileBytes(journal, Lines(0, 30000, 100));
    TrimJournalFile(journal);
    EXPECT_EQ(ReadFileBytes(journal), Lines(30000 - 20672, 20672, 100));
}

TEST_F(TrimJournalTest, FewerThan300LinesLeaveAnEmptyJournal) {
    // 200 lines of 10,485 bytes make 2,097,000, and 152 'y' bytes with no line end bring the file
    // to 2,097,152. There are not 300 lines to drop, so everything goes.
    WriteFileBytes(journal, Lines(0, 200, 10485) + std::string(2097152 - 200 * 10485, 'y'));
    ASSERT_GT(GetFileSizeBytes(journal), kJournalLimit);
    TrimJournalFile(journal);
    EXPECT_TRUE(FileExistsAt(journal));
    // The journal is emptied, not deleted.
    EXPECT_EQ(GetFileSizeBytes(journal), 0);
}

// A journal far over its limit (another writer, an older build) is cut
// from its last 2 MiB alone, and the cut is told in the error log once.
TEST_F(TrimJournalTest, AJournalFarOverTheLimitIsCutWithOneErrorLine) {
    // The data folder hook is a lambda without captures, so it reaches the folder through this
    // static; the error log then lands in the scratch folder too.
    static std::wstring folder;
    folder = dir.path();
    platform->dataFolder = [] { return folder; };
    // Error logging is on only around the first trim, so the log holds what that trim wrote and
    // nothing else.
    SetUiLoggingForTests(true);
    WriteFileBytes(journal, Lines(0, 120000, 100));  // 12 MB
    const auto start = std::chrono::steady_clock::now();
    TrimJournalFile(journal);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    SetUiLoggingForTests(false);
    EXPECT_EQ(ReadFileBytes(journal), Lines(120000 - 20672, 20672, 100));
    const std::string log = ReadFileBytes(GetUiErrorLogFile());
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    EXPECT_NE(log.find("Ruv err - [TrimEventsLog] ["), std::string::npos) << log;
    EXPECT_NE(log.find("the oldest 9932800 of 12000000 bytes cut, the newest 2067200 kept]"), std::string::npos) << log;
    // Reading 12 MB whole takes longer on a loaded machine than this bound.
    EXPECT_LT(seconds, 2.0);

    // Within the limit: nothing is cut and nothing is said.
    TrimJournalFile(journal);
    // The second trim sees 2,067,200 bytes, under the limit, so the error log is byte for byte the
    // same.
    EXPECT_EQ(ReadFileBytes(GetUiErrorLogFile()), log);
}

TEST_F(TrimJournalTest, LoneLineEndsAreCountedAndWrittenAsCrLf) {
    // LF-only and CR-only lines count as lines and come back with CR LF; the
    // filler before them belongs to line 0.
    std::string body;
    // Even lines end with CR alone and odd lines with LF alone.
    for (int i = 0; i < 400; ++i) body += "line" + std::to_string(i) + (i % 2 ? "\n" : "\r");
    // The 'z' filler makes the file exactly 2,097,152 bytes; it has no line end of its own, so it
    // and "line0" form one line.
    std::string content = std::string(2097152 - body.size(), 'z') + body;
    WriteFileBytes(journal, content);
    TrimJournalFile(journal);
    std::string expected;
    for (int i = 300; i < 400; ++i) expected += "line" + std::to_string(i) + "\r\n";
    EXPECT_EQ(ReadFileBytes(journal), expected);
}

TEST_F(TrimJournalTest, AFailedReplacementKeepsTheWholeJournalAndNoTemporaryFile) {
    std::string content = Lines(0, 30000, 100);
    WriteFileBytes(journal, content);
    // The replacement fails with ERROR_ACCESS_DENIED, so the trimmed copy must be thrown away and
    // the original left as it was.
    platform->moveFileReplace = [](const wchar_t*, const wchar_t*) -> BOOL {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    };
    TrimJournalFile(journal);
    EXPECT_EQ(ReadFileBytes(journal), content);
    EXPECT_EQ(FilesInFolder(), 1);
}

TEST_F(TrimJournalTest, AMissingJournalIsNoFailure) {
    TrimJournalFile(journal);
    // Trimming a journal that is not there does not create one.
    EXPECT_FALSE(FileExistsAt(journal));
}

TEST(JournalFile, AppendLogLineWritesAnsiWithCrLf) {
    ScratchDir dir(L"uiappend");
    std::wstring file = dir / L"sub\\events.log";
    // The path holds ü. The test expects it written in ANSI as the single byte 0xFC, and expects
    // the missing sub folder to be made on the way.
    AppendLogLine(L"eventtype=\"block\" path=\"C:\\Büro\\a.exe\"", file);
    AppendLogLine(L"second", file);
    EXPECT_EQ(ReadFileBytes(file), "eventtype=\"block\" path=\"C:\\B\xFCro\\a.exe\"\r\nsecond\r\n");
    // An empty file name writes nothing and must not fail.
    AppendLogLine(L"nowhere", L"");  // no file: nothing, no failure
}

TEST(JournalFile, FilesLiveInTheDataFolder) {
    ScratchDir dir(L"uidata");
    static std::wstring folder;
    folder = dir.path();
    PlatformScope platform;
    platform->dataFolder = [] { return folder; };
    // Both the journal and the error log are named inside whatever folder the data folder hook
    // returns.
    EXPECT_EQ(GetJournalFile(), dir / L"events.log");
    EXPECT_EQ(GetUiErrorLogFile(), dir / L"ErrorRuv.log");
}

TEST(FileNames, GetFreeFileNameTakesTheFirstFreeNumber) {
    ScratchDir dir(L"uifree");
    std::wstring base = dir / L"events";
    // Numbering starts at 1, and the number goes between the base name and the extension.
    EXPECT_EQ(GetFreeFileName(base, L".tmp"), base + L"1.tmp");
    WriteFileBytes(base + L"1.tmp", "a");
    WriteFileBytes(base + L"2.tmp", "b");
    WriteFileBytes(base + L"4.tmp", "d");
    // Gaps count: with 1, 2 and 4 taken, 3 is the first free number, not 5.
    EXPECT_EQ(GetFreeFileName(base, L".tmp"), base + L"3.tmp");
    EXPECT_EQ(GetFileSizeBytes(base + L"2.tmp"), 1);
    // A file that does not exist reports size 0.
    EXPECT_EQ(GetFileSizeBytes(base + L"9.tmp"), 0);
}

// ---- advert texts ----

struct AdvertCase {
    const char* name;
    const wchar_t* text;
    // What ParseAdvertTexts is expected to return for this text.
    bool result;
    // Expected rows of English and Russian after the parse; nullptr: the
    // built-in row.
    const wchar_t* english[4];
    const wchar_t* russian[4];
};

// The cases cover section names in any letter case and short sections that leave the later rows
// built-in. They also cover CR-only line ends and a header trimmed of spaces while row texts keep
// theirs, so an empty row stays empty. Inputs with no known section return false.
const AdvertCase kAdvertCases[] = {
    {"both_sections",
     L"[english]\r\nHead\r\nText\r\nCaption\r\nhttps://a.example/\r\n[russian]\r\nЗаг\r\nТекст\r\nПодп\r\nhttps://"
     L"b.example/\r\n",
     true,
     {L"Head", L"Text", L"Caption", L"https://a.example/"},
     {L"Заг", L"Текст", L"Подп", L"https://b.example/"}},
    {"capital_section_name", L"[ENGLISH]\nH\nT\nC\nU", true, {L"H", L"T", L"C", L"U"}, {}},
    {"two_lines_only", L"[english]\nH\nT", true, {L"H", L"T", nullptr, nullptr}, {}},
    {"unknown_language_skipped", L"[german]\nH\nT\nC\nU\n", false, {}, {}},
    {"cr_endings", L"[russian]\rA\rB\rC\rD", true, {}, {L"A", L"B", L"C", L"D"}},
    {"rows_untrimmed_section_trimmed",
     L"  [english]  \r\n  H \r\n\r\nC\r\nU\r\n",
     true,
     {L"  H ", L"", L"C", L"U"},
     {}},
    {"html_page", L"<!DOCTYPE html>\n<html><body>[english]</body></html>\n", false, {}, {}},
    {"empty", L"", false, {}, {}},
};

class AdvertTest : public ::testing::TestWithParam<AdvertCase> {};

TEST_P(AdvertTest, ParsesKnownSectionsIntoTheGivenTable) {
    const AdvertCase& c = GetParam();
    // The parse writes into this copy, so every row it does not touch must still match builtIn.
    TAdvertTexts table = DefaultAdvertTexts();
    const TAdvertTexts builtIn = DefaultAdvertTexts();
    EXPECT_EQ(ParseAdvertTexts(c.text, table), c.result);
    for (int row = 0; row < 4; ++row) {
        EXPECT_EQ(table[row][0], c.english[row] ? c.english[row] : builtIn[row][0]) << row;
        EXPECT_EQ(table[row][1], c.russian[row] ? c.russian[row] : builtIn[row][1]) << row;
    }
    EXPECT_EQ(AdvertTexts, builtIn);  // the global table is not the one given
}

// Each case is named by its name field, which uses only letters and underscores, as test names
// require.
INSTANTIATE_TEST_SUITE_P(Texts, AdvertTest, ::testing::ValuesIn(kAdvertCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Advert, BuiltInRowsNameTheMakersSite) {
    TAdvertTexts texts = DefaultAdvertTexts();
    EXPECT_EQ(texts[1][0], L"Traffic for websites");
    EXPECT_EQ(texts[1][1], L"Трафик для сайтов");
    EXPECT_EQ(texts[2][0], L"advertising");
    EXPECT_EQ(texts[2][1], L"реклама");
    for (int lang = 0; lang < 2; ++lang) {
        EXPECT_FALSE(texts[0][lang].empty());
        EXPECT_EQ(texts[3][lang].rfind(std::wstring(kMakerSite) + L"/", 0), 0u);
        EXPECT_EQ(texts[3][lang].rfind(L"https://", 0), 0u);
    }
}

// ---- starting programs ----

std::wstring Child() { return BuiltProgram(UI_CHILD_EXE); }

TEST(RunAndWait, ExitCodeDecides) {
    // The default wait limit is 10 seconds.
    EXPECT_EQ(kRunAndWaitLimitMs, 10000u);
    EXPECT_TRUE(RunAndWait(Child(), L"exit 0"));
    EXPECT_FALSE(RunAndWait(Child(), L"exit 3"));
    // A program that cannot be started counts as a failure.
    EXPECT_FALSE(RunAndWait(Child() + L".missing", L"exit 0"));
}

TEST(RunAndWait, AProgramOutlivingTheLimitIsAFailureAtTheLimit) {
    auto start = std::chrono::steady_clock::now();
    // The child is told to sleep 8 s, but the limit is 700 ms. RunAndWait must give up near 700
    // ms, which the bounds 650 and 4000 check loosely.
    EXPECT_FALSE(RunAndWait(Child(), L"sleep 8000", 700));
    auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    EXPECT_GE(waited.count(), 650);
    EXPECT_LT(waited.count(), 4000);
}

TEST(RunAndWait, TheCommandLineQuotesTheProgram) {
    PlatformScope platform;
    static std::wstring seen;
    platform->createProcess = [](const wchar_t*, wchar_t* commandLine, SECURITY_ATTRIBUTES*, SECURITY_ATTRIBUTES*,
                                 BOOL inherit, DWORD flags, void*, const wchar_t*, STARTUPINFOW*,
                                 PROCESS_INFORMATION*) -> BOOL {
        // Appending " !" when handles are inherited or any creation flag is set lets the equality
        // below also prove that both are off.
        seen = commandLine + std::wstring(inherit || flags ? L" !" : L"");
        // Failing the start makes RunAndWait return false without running anything.
        return FALSE;
    };
    EXPECT_FALSE(RunAndWait(L"C:\\Program Files\\upd\\updater.exe", L"-x 1"));
    // The program path contains a space, so it is wrapped in quotes, and the arguments follow
    // after one space.
    EXPECT_EQ(seen, L"\"C:\\Program Files\\upd\\updater.exe\" -x 1");
}

TEST(Reboot, ExitWindowsGetsTheFlags) {
    PlatformScope platform;
    static UINT flags = 0;
    static int calls = 0;
    platform->exitWindowsEx = [](UINT f, DWORD) -> BOOL {
        flags = f;
        ++calls;
        return TRUE;
    };
    // The flags reach ExitWindowsEx unchanged, and it is called exactly once.
    EXPECT_TRUE(ExitWindowsWithPrivilege(6));
    EXPECT_EQ(flags, 6u);
    EXPECT_EQ(calls, 1);
    platform->exitWindowsEx = [](UINT, DWORD) -> BOOL { return FALSE; };
    // When ExitWindowsEx fails, the whole call fails.
    EXPECT_FALSE(ExitWindowsWithPrivilege(EWX_REBOOT));
}

// ---- folders and resources ----

TEST(FolderTree, ReadOnlyFilesAndFoldersGoToo) {
    ScratchDir dir(L"uitree");
    std::wstring root = dir / L"update";
    CreateDirectoryW(root.c_str(), nullptr);
    CreateDirectoryW((root + L"\\plain").c_str(), nullptr);
    CreateDirectoryW((root + L"\\locked").c_str(), nullptr);
    CreateDirectoryW((root + L"\\locked\\deeper").c_str(), nullptr);
    WriteFileBytes(root + L"\\a.txt", "a");
    WriteFileBytes(root + L"\\plain\\b.txt", "b");
    WriteFileBytes(root + L"\\locked\\deeper\\c.txt", "c");
    WriteFileBytes(root + L"\\locked\\ro.txt", "r");
    // A read-only file inside a read-only folder, one level above a deeper folder, must still go.
    SetFileAttributesW((root + L"\\locked\\ro.txt").c_str(), FILE_ATTRIBUTE_READONLY);
    SetFileAttributesW((root + L"\\locked").c_str(), FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY);
    SetFileAttributesW((root + L"\\plain").c_str(), FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_ARCHIVE);

    // With false, the contents go but the root folder stays; the loop below checks that nothing
    // but . and .. is left in it.
    EXPECT_TRUE(DeleteFolderTree(root, false));
    EXPECT_TRUE(FileExistsAt(root));
    WIN32_FIND_DATAW data;
    UniqueFind find(FindFirstFileW((root + L"\\*").c_str(), &data));
    int left = 0;
    if (find) do {
            if (std::wstring(data.cFileName) != L"." && std::wstring(data.cFileName) != L"..") ++left;
        } while (FindNextFileW(find.get(), &data));
    EXPECT_EQ(left, 0);

    WriteFileBytes(root + L"\\again.txt", "x");
    // With true, the root goes too, and a trailing backslash on the path is accepted.
    EXPECT_TRUE(DeleteFolderTree(root + L"\\", true));
    EXPECT_FALSE(FileExistsAt(root));
    EXPECT_TRUE(DeleteFolderTree(root, true));  // nothing there: no entry handled
}

TEST(FolderTree, ALinkedFolderIsRemovedNotFollowed) {
    ScratchDir dir(L"uilink");
    std::wstring outside = dir / L"outside";
    std::wstring root = dir / L"update";
    CreateDirectoryW(outside.c_str(), nullptr);
    CreateDirectoryW(root.c_str(), nullptr);
    WriteFileBytes(outside + L"\\keep.txt", "k");
    std::wstring link = root + L"\\link";
    // Creating directory symbolic links needs a privilege or developer mode on Windows, so without
    // them the test is skipped.
    if (!CreateSymbolicLinkW(link.c_str(), outside.c_str(), SYMBOLIC_LINK_FLAG_DIRECTORY))
        GTEST_SKIP() << "no directory links here (error " << GetLastError() << ")";
    // Confirms the link is a reparse point, so the delete below really meets a link and not a
    // plain folder.
    ASSERT_NE(GetFileAttributesW(link.c_str()) & FILE_ATTRIBUTE_REPARSE_POINT, 0u);
    EXPECT_TRUE(DeleteFolderTree(root, true));
    EXPECT_FALSE(FileExistsAt(root));
    // The link is removed without descending into it, so the file in its target survives.
    EXPECT_TRUE(FileExistsAt(outside + L"\\keep.txt"));
}

TEST(Resources, LoadResourceToStreamCopiesRcData) {
    TMemoryStream stream;
    // Content already in the stream must be replaced, not added to.
    stream.WriteBuffer("old", 3);
    ASSERT_TRUE(LoadResourceToStream(stream, L"UITESTBLOB"));
    // After loading, the stream is rewound to the start and holds exactly the 11 bytes of the
    // UITESTBLOB resource.
    EXPECT_EQ(stream.Position(), 0);
    ASSERT_EQ(stream.Size(), 11);
    char bytes[11];
    stream.ReadBuffer(bytes, 11);
    EXPECT_EQ(std::string(bytes, 11), "vantrelix\r\n");
    // A resource that does not exist gives false.
    EXPECT_FALSE(LoadResourceToStream(stream, L"NOSUCHBLOB"));
}

}  // namespace
