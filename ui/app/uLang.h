// Every text the user interface shows in more than one language, and the
// current language. Entries are read as entry[CurrentLanguage]; an entry of
// several rows as entry[row][CurrentLanguage].
#pragma once

#include <array>
#include <string>
#include <vector>

// Indexed by language: 0 English, 1 Russian.
using TLangText = std::array<const wchar_t*, 2>;
template <size_t N>
using TLangRows = std::array<TLangText, N>;

inline constexpr int kLanguageCount = 2;

// 0 English, 1 Russian; Russian until the main window reads "lang".
extern int CurrentLanguage;

// Index of the name among LanguageNames, compared case-insensitively; 0
// (English) when it is none of them, an empty name included.
int GetLanguageIndex(const std::wstring& name);
// The same, -1 when it is none of them.
int FindLanguageIndex(const std::wstring& name);
// Block-mode code to its position: "1" 1, "2" 2, "0" 3, "10" 4, "20" 5, any
// other text 0. Position p selects row p - 1 of the mode texts.
int BlockModeToIndex(const std::wstring& code);

// The advert in the main window's bottom band: rows heading, text, caption
// and web address, by language. The advert parser overwrites rows.
using TAdvertTexts = std::array<std::array<std::wstring, kLanguageCount>, 4>;
extern TAdvertTexts AdvertTexts;
// The built-in rows, shown until an advert text was parsed.
TAdvertTexts DefaultAdvertTexts();
// Installs a new table; only the main thread, which paints the texts, may.
void SetAdvertTexts(const TAdvertTexts& texts);

// Every fixed entry by name with its rows (one for a plain entry), for
// checking the tables as a whole.
struct TLangEntryInfo {
    const char* name;
    std::vector<TLangText> rows;
};
const std::vector<TLangEntryInfo>& AllLangEntries();

extern const TLangText LanguageNames;
extern const TLangText LanguageTitles;
extern const TLangRows<3> SizeUnits;
extern const TLangRows<3> SpeedUnits;
extern const TLangText BtnOk;
extern const TLangText BtnCancel;
extern const TLangText BtnYes;
extern const TLangText BtnNo;
extern const TLangText BtnBack;
extern const TLangText BtnAddRule;
extern const TLangText BtnEditRule;
extern const TLangText BtnDeleteRule;
extern const TLangText BtnBrowse;
extern const TLangText TrayMainWindow;
extern const TLangText TrayModeMenu;
extern const TLangText TrayModeTraining;
extern const TLangText TrayModeAllowAll;
extern const TLangText TrayModeBlockAll;
extern const TLangText TrayModeAllowAllowed;
extern const TLangText TrayModeBlockBlocked;
extern const TLangText TrayConnections;
extern const TLangText TrayStatistics;
extern const TLangText TraySettings;
extern const TLangText TrayWebsite;
extern const TLangText TraySeparator;
extern const TLangText TrayExit;
extern const TLangText TrayProtectionOn;
extern const TLangText TrayJournal;
extern const TLangRows<2> MainTabLabels;
extern const TLangRows<5> ModeButtonTexts;
extern const TLangRows<5> ModeMenuTexts;
extern const TLangText OverviewJournal;
extern const TLangText OverviewRules;
extern const TLangText OverviewIncoming;
extern const TLangText OverviewOutgoing;
extern const TLangText OverviewMode;
extern const TLangText OverviewProtection;
extern const TLangText OverviewBlocked;
extern const TLangText OverviewAllowed;
extern const TLangText DlgMessageCaption;
extern const TLangText QuestionCaption;
extern const TLangText QuestionText;
extern const TLangText QuestionApplication;
extern const TLangText QuestionRemoteIp;
extern const TLangText QuestionRemotePort;
extern const TLangText QuestionProtocol;
extern const TLangText QuestionRemember;
extern const TLangText QuestionAllow;
extern const TLangText QuestionBlock;
extern const TLangText UpdateAvailableCaption;
extern const TLangText UpdateQuestion;
extern const TLangText UpdateCaption;
extern const TLangText UpdateDoneText;
extern const TLangText BtnRestartLater;
extern const TLangText BtnRestartNow;
extern const TLangText NoUpdateText;
extern const TLangRows<2> AddRuleCaptions;
extern const TLangText RuleForLabel;
extern const TLangRows<2> RuleKinds;
extern const TLangText RulePathLabel;
extern const TLangText RuleIpLabel;
extern const TLangText RulePortLabel;
extern const TLangText RuleBtnAdd;
extern const TLangText RuleBtnCancel;
extern const TLangRows<2> EditRuleCaptions;
extern const TLangText EditRulePathLabel;
extern const TLangRows<2> DeleteRuleCaptions;
extern const TLangRows<4> DeleteRuleQuestions;
extern const TLangText DeleteRuleButton;
extern const TLangText AttentionCaption;
extern const TLangText AttentionText;
extern const TLangText DisableProtectionCaption;
extern const TLangText DisableProtectionQuestion;
extern const TLangText ProtectionMessageCaption;
extern const TLangText ProtectionEnabledText;
extern const TLangText ClearJournalQuestion;
extern const TLangRows<3> GuardTileOn;
extern const TLangRows<3> GuardTileOff;
extern const TLangRows<2> GuardTileFull;
extern const TLangRows<2> GuardTileDisabled;
extern const TLangText GuardTileOffButton;
extern const TLangText GuardTileOnButton;
extern const TLangText ChartIncoming;
extern const TLangText ChartOutgoing;
extern const TLangText StatsTitle;
extern const TLangText ConnectsTitle;
extern const TLangRows<4> ConnectsColumns;
extern const TLangText ConnectsListen;
extern const TLangText TrustTitle;
extern const TLangRows<4> TrustColumns;
extern const TLangText BlockTitle;
extern const TLangRows<4> BlockColumns;
// Over a rule list while the tree is being read.
extern const TLangText RulesBeingRead;
extern const TLangText SettingsTitle;
extern const TLangRows<2> SettingsAllowed;
extern const TLangRows<2> SettingsBlocked;
extern const TLangText SettingsApplications;
extern const TLangText SettingsAddresses;
extern const TLangText SettingsAdd;
extern const TLangText SettingsList;
extern const TLangText SettingsLanguage;
extern const TLangText SettingsUpdates;
extern const TLangText SettingsUpdate;
extern const TLangText SettingsCurrentVersion;
extern const TLangText SettingsAvailableUpdates;
extern const TLangRows<2> SettingsUpdateStates;
extern const TLangText SettingsLastUpdate;
extern const TLangText SettingsProtectionStatus;
extern const TLangRows<2> SettingsProtectionStates;
extern const TLangRows<2> SettingsProtectionButton;
extern const TLangText SettingsWorkingMode;
extern const TLangText EventsSearchPrompt;
extern const TLangText EventsTitle;
extern const TLangText EventsRefresh;
extern const TLangText EventsClear;
extern const TLangText EventsSearch;
extern const TLangRows<7> EventsColumns;
extern const TLangRows<3> EventKinds;
