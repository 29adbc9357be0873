// The text tables: language lookups, block-mode positions, the shape of
// every entry and the texts whose odd spelling is the product's own.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "ui/app/uLang.h"

namespace {

// GetLanguageIndex falls back to 0 for an unknown name, while FindLanguageIndex returns -1. Case
// is ignored, but a leading blank makes a name unknown.
TEST(Languages, NamesCompareWithoutCase) {
    struct {
        const wchar_t* name;
        int index;  // GetLanguageIndex
        int found;  // FindLanguageIndex
    } cases[] = {{L"english", 0, 0}, {L"Russian", 1, 1}, {L"RUSSIAN", 1, 1},  {L"russian", 1, 1},
                 {L"german", 0, -1}, {L"", 0, -1},       {L" russian", 0, -1}};
    for (auto& c : cases) {
        // The failure message shows the name's length, which also tells the empty case apart.
        EXPECT_EQ(GetLanguageIndex(c.name), c.index) << std::wstring(c.name).size();
        EXPECT_EQ(FindLanguageIndex(c.name), c.found) << std::wstring(c.name).size();
    }
    // Expects the global language index to be 1 when this test runs.
    EXPECT_EQ(CurrentLanguage, 1);
}

// Only the exact codes "1", "2", "0", "10" and "20" map to positions 1 to 5. Anything else,
// including "01", "11", an empty string or a leading blank, gives 0.
TEST(Languages, BlockModeCodesAreExactTexts) {
    struct {
        const wchar_t* code;
        int position;
    } cases[] = {{L"1", 1},  {L"2", 2}, {L"0", 3},  {L"10", 4}, {L"20", 5},
                 {L"01", 0}, {L"", 0},  {L"11", 0}, {L"21", 0}, {L" 1", 0}};
    for (auto& c : cases) EXPECT_EQ(BlockModeToIndex(c.code), c.position) << std::wstring(c.code).size();
}

TEST(TextTables, EveryEntryHasBothLanguagesInEveryRow) {
    const auto& entries = AllLangEntries();
    // The table holds exactly 118 entries; adding or removing one means changing this count.
    EXPECT_EQ(entries.size(), 118u);
    for (const TLangEntryInfo& entry : entries) {
        ASSERT_FALSE(entry.rows.empty()) << entry.name;
        for (const TLangText& row : entry.rows) {
            ASSERT_NE(row[0], nullptr) << entry.name;
            ASSERT_NE(row[1], nullptr) << entry.name;
            // Only the column headers leave some columns without a title, in
            // both languages alike.
            EXPECT_EQ(std::wstring(row[0]).empty(), std::wstring(row[1]).empty()) << entry.name;
        }
    }
    // The entries read by row; every other one has a single row.
    const std::map<std::string, size_t> rowCounts = {{"SizeUnits", 3},
                                                     {"SpeedUnits", 3},
                                                     {"MainTabLabels", 2},
                                                     {"ModeButtonTexts", 5},
                                                     {"ModeMenuTexts", 5},
                                                     {"AddRuleCaptions", 2},
                                                     {"RuleKinds", 2},
                                                     {"EditRuleCaptions", 2},
                                                     {"DeleteRuleCaptions", 2},
                                                     {"DeleteRuleQuestions", 4},
                                                     {"GuardTileOn", 3},
                                                     {"GuardTileOff", 3},
                                                     {"GuardTileFull", 2},
                                                     {"GuardTileDisabled", 2},
                                                     {"ConnectsColumns", 4},
                                                     {"TrustColumns", 4},
                                                     {"BlockColumns", 4},
                                                     {"SettingsAllowed", 2},
                                                     {"SettingsBlocked", 2},
                                                     {"SettingsUpdateStates", 2},
                                                     {"SettingsProtectionStates", 2},
                                                     {"SettingsProtectionButton", 2},
                                                     {"EventsColumns", 7},
                                                     {"EventKinds", 3}};
    for (const TLangEntryInfo& entry : entries) {
        auto declared = rowCounts.find(entry.name);
        EXPECT_EQ(entry.rows.size(), declared == rowCounts.end() ? 1u : declared->second) << entry.name;
    }
    // The two empty cells checked directly: the first events column in English and the fourth
    // trust column in Russian.
    EXPECT_EQ(std::wstring(EventsColumns[0][0]), L"");
    EXPECT_EQ(std::wstring(TrustColumns[3][1]), L"");
}

TEST(TextTables, TextsKeepTheirOwnSpelling) {
    EXPECT_STREQ(TrayStatistics[0], L"Statisticis");
    EXPECT_STREQ(TrayModeBlockBlocked[1], L"Запрещать только запрещеные");
    // The backslash in the unit names is a literal character of the text, not a path separator.
    EXPECT_STREQ(SpeedUnits[0][0], L"Bytes\\c");
    EXPECT_STREQ(SpeedUnits[2][1], L"Мб\\c");
    EXPECT_STREQ(LanguageTitles[0], L"English \\ Английский");
    EXPECT_STREQ(UpdateQuestion[0],
                 L"The new update is available for your program. \r\nDo you want to download and install it?");
    EXPECT_STREQ(
        UpdateDoneText[1],
        L"Обновления успешно загружены. Для завершения процесса обновления\r\n необходимо перезагрузить компьютер.");
    std::wstring attention = AttentionText[0];
    // The attention text is checked by one inner line and its closing ". ".
    EXPECT_NE(attention.find(L"The following files are missing - %1. \r\n"), std::wstring::npos);
    EXPECT_EQ(attention.substr(attention.size() - 2), L". ");
    EXPECT_NE(std::wstring(AttentionText[1]).find(L"добавте"), std::wstring::npos);
    EXPECT_STREQ(QuestionText[0],
                 L"Application running on the computer, trying to connect to\r\nthe internet. Allow the connection ?");
    EXPECT_STREQ(TrayMainWindow[1], L"Система защиты Vantrelix");
    // The tray's main-window item and the first mode-menu entry share the same English text.
    EXPECT_STREQ(TrayMainWindow[0], TrayModeMenu[0]);
}

}  // namespace
