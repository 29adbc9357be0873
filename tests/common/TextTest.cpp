// The system's error texts and the step-and-log helper of the procedural units.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "common/StepLog.h"
#include "common/Text.h"

namespace {

// For each code the text must be non-empty and end in neither '.' nor any character up to space,
// so the trailing period and line break have been removed.
TEST(SystemErrorText, GivesTheSystemsSentenceWithoutItsEnding) {
    for (DWORD code : {DWORD(ERROR_ACCESS_DENIED), DWORD(ERROR_FILE_NOT_FOUND), DWORD(ERROR_INVALID_PARAMETER)}) {
        std::wstring text = SystemErrorText(code);
        ASSERT_FALSE(text.empty()) << code;
        EXPECT_NE(text.back(), L'.') << code;
        EXPECT_GT(text.back(), L' ') << code;
    }
    EXPECT_EQ(SystemErrorText(0x2FFFFFFF), L"") << "a code the system has no text for";
}

TEST(StepLog, TheLineSaysTheStepReachedAndWritingNeverThrows) {
    std::vector<std::wstring> lines;
    TStepLog log(L"LSP ERROR (EN:", L"SetTraffRegistry", L" - [Proccess:a.exe] ",
                 [&](const std::wstring& line) { lines.push_back(line); });
    // Before any Step the step shows as 0; Line joins the prefix, the step, " - [", the unit name,
    // "]" and the suffix.
    EXPECT_EQ(log.Line(), L"LSP ERROR (EN:0) - [SetTraffRegistry] - [Proccess:a.exe] ");
    log.Step(3);
    // Fail without a message writes the current line through the writer and returns false.
    EXPECT_FALSE(log.Fail());
    log.Step(L"try4");
    // A message given to Fail is appended after the suffix.
    log.Fail(L"[Message=x]");
    EXPECT_EQ(lines, (std::vector<std::wstring>{L"LSP ERROR (EN:3) - [SetTraffRegistry] - [Proccess:a.exe] ",
                                                L"LSP ERROR (EN:try4) - [SetTraffRegistry] - [Proccess:a.exe] [Message=x]"}));

    TStepLog throwing(L"Ruv err (en:", L"Firewallunit.GetRegistryRules", L"",
                      [](const std::wstring&) { throw std::runtime_error("disk full"); });
    // Even when the writer throws, Fail returns false without letting the exception out.
    EXPECT_FALSE(throwing.Fail());
}

}  // namespace
