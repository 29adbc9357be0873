/*
 * Tests the data-folder and log-writing functions against a scratch folder. The fixture points the
 * shell-folder lookup at a path under that folder through the global g_docs. It clears the cached
 * log file names before and after each test, so names built in one test do not reach the next.
 * TearDown puts back the built-in logging switch and the system shell lookup.
 */
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "common/Folders.h"
#include "common/LogWriter.h"
#include "common/Text.h"
#include "tests/support/Scratch.h"

namespace {

// GetDataFolder finds "Common Documents" under a scratch folder, three
// levels of which do not exist yet.
std::wstring g_docs;
// Ignores the folder id, so every shell-folder lookup in these tests gets the scratch Documents
// path.
std::wstring ScratchDocuments(int) { return g_docs; }

// Reads the file as raw bytes, so the CR LF endings and code-page bytes reach the test unchanged.
std::string ReadAll(const std::wstring& file) {
    std::ifstream in(WideToCodePage(file, CP_ACP), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool FileExists(const std::wstring& file) { return GetFileAttributesW(file.c_str()) != INVALID_FILE_ATTRIBUTES; }

class DataFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_docs = scratch_ / L"a\\b\\Documents";
        SetShellFolderSource(ScratchDocuments);
        // Without this reset, cached names could still hold paths in an earlier test's scratch
        // folder.
        ResetLogFileNames();
    }
    void TearDown() override {
        SetLoggingForTests(kLoggingSwitch);
        SetShellFolderSource(nullptr);
        ResetLogFileNames();
    }
    std::wstring DataFolder() const { return g_docs + L"\\VantrelixFirewall\\"; }

    ScratchDir scratch_{L"vxlog"};
};

TEST_F(DataFolderTest, CreatedWithMissingParentsAndAgainAfterDeletion) {
    EXPECT_EQ(GetDataFolder(true), DataFolder());
    EXPECT_TRUE(DirectoryExistsW(DataFolder()));

    // Removing the branch from its top level checks that a second call builds all the missing
    // levels again.
    ScratchDir::Remove(scratch_ / L"a");
    EXPECT_FALSE(DirectoryExistsW(DataFolder()));
    EXPECT_EQ(GetDataFolder(true), DataFolder());
    EXPECT_TRUE(DirectoryExistsW(DataFolder()));
}

TEST_F(DataFolderTest, SwitchOffCreatesNothing) {
    ASSERT_FALSE(kLoggingSwitch);
    ASSERT_FALSE(LoggingEnabled());
    WriteErrorLog(L"LSP ERROR (EN:1) - [Test] - nothing");
    WriteLog(L"C:\\nowhere\\x.log", L"nothing");
    EXPECT_FALSE(DirectoryExistsW(scratch_ / L"a"));
}

TEST_F(DataFolderTest, StampedLinesAndQuietLines) {
    SetLoggingForTests(true);
    // The regex below matches only two lines, so the quiet line must leave nothing in the file.
    WriteErrorLog(L"ERROR (EN:2) - [GetSetingsRegistry] caf\u00E9", false);
    WriteErrorLog(L"quiet line", true);
    WriteLog(GetErrorLogFile(), L"second");

    EXPECT_EQ(GetErrorLogFile(), DataFolder() + L"Error.log");
    std::string text = ReadAll(DataFolder() + L"Error.log");
    // "[dd.mm hh:nn:ss] text" CR LF, in the ANSI code page.
    std::regex line(
        "\\[\\d\\d\\.\\d\\d \\d\\d:\\d\\d:\\d\\d\\] ERROR \\(EN:2\\) - \\[GetSetingsRegistry\\] caf\xE9\r\n"
        "\\[\\d\\d\\.\\d\\d \\d\\d:\\d\\d:\\d\\d\\] second\r\n");
    EXPECT_TRUE(std::regex_match(text, line)) << text;
}

TEST_F(DataFolderTest, UnstampedLineIsTheTextAlone) {
    WriteLogLine(scratch_ / L"new\\dir\\plain.log", L"just text", false);
    EXPECT_EQ(ReadAll(scratch_ / L"new\\dir\\plain.log"), "just text\r\n");
    WriteLogLine(L"", L"nowhere", false);  // an empty name writes nothing and does not fail
}

TEST_F(DataFolderTest, TraceFileFollowsTheHostProgram) {
    SetLoggingForTests(true);
    // With an empty program path, the trace file is the shared ALL.log.
    EXPECT_EQ(GetLspLogFile(L""), DataFolder() + L"lsp\\ALL.log");
    // The name built before the program path was known gives way to the per-program one.
    EXPECT_EQ(GetLspLogFile(L"C:\\Program Files\\App\\app.exe"), DataFolder() + L"lsp\\app.exe.log");
    EXPECT_EQ(GetLspLogFile(L"C:\\other.exe"), DataFolder() + L"lsp\\app.exe.log") << "kept once built";
    WriteLog(GetLspLogFile(L"C:\\Program Files\\App\\app.exe"), L"lsp error first");
    EXPECT_TRUE(FileExists(DataFolder() + L"lsp\\app.exe.log"));
}

TEST(Folders, SpecialFolderEndsWithBackslash) {
    std::wstring sys = GetSpecialFolder(CSIDL_SYSTEM);
    ASSERT_FALSE(sys.empty());
    EXPECT_EQ(sys.back(), L'\\');
    EXPECT_TRUE(DirectoryExistsW(sys));
    // An unknown folder id gives a lone backslash from GetSpecialFolder but an empty string from
    // GetShellFolder.
    EXPECT_EQ(GetSpecialFolder(-12345), L"\\") << "a failed lookup matches no program path";
    EXPECT_EQ(GetShellFolder(-12345), L"");
}

}  // namespace
