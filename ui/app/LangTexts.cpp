// The texts of both languages, as the product shows them: misspellings,
// trailing blanks and the "%1" placeholder are part of them.
#include "ui/app/uLang.h"

// Each text holds the English form first and the Russian form second, the same order in which
// these two language names are listed.
const TLangText LanguageNames = {L"english", L"russian"};
// The doubled backslash in the source is one backslash in the shown text, which separates the two
// words of each title.
const TLangText LanguageTitles = {L"English \\ Английский", L"Russian \\ Русский"};
// Three rows from the smallest unit to the largest: bytes, then kilo, then mega.
const TLangRows<3> SizeUnits = {
    TLangText{L"Bytes", L"Байт"},
    TLangText{L"Kb", L"Кб"},
    TLangText{L"Mb", L"Мб"},
};
// The same three units in the same row order as SizeUnits, each followed by a backslash and c, so
// a row index picks matching size and speed units.
const TLangRows<3> SpeedUnits = {
    TLangText{L"Bytes\\c", L"Байт\\c"},
    TLangText{L"Kb\\c", L"Кб\\c"},
    TLangText{L"Mb\\c", L"Мб\\c"},
};
// The Ok text is the same in both languages, unlike the other button texts that follow.
const TLangText BtnOk = {L"Ok", L"Ok"};
const TLangText BtnCancel = {L"Cancel", L"Отмена"};
const TLangText BtnYes = {L"Yes", L"Да"};
const TLangText BtnNo = {L"No", L"Нет"};
// Both forms are upper case and start with "< ".
const TLangText BtnBack = {L"< BACK", L"< ВЕРНУТЬСЯ НАЗАД"};
const TLangText BtnAddRule = {L"Add", L"Добавить"};
const TLangText BtnEditRule = {L"Edit", L"Изменить"};
const TLangText BtnDeleteRule = {L"Delete", L"Удалить"};
const TLangText BtnBrowse = {L"Browse", L"Обзор"};
// The English form equals TrayModeMenu's, while the Russian forms of the two differ.
const TLangText TrayMainWindow = {L"Firewall mode", L"Система защиты Vantrelix"};
// This caption and the five mode texts after it follow the order training, allow all, block all,
// allow only allowed, block only blocked, the same order as ModeButtonTexts and ModeMenuTexts.
const TLangText TrayModeMenu = {L"Firewall mode", L"Режим работы сетевого экрана"};
const TLangText TrayModeTraining = {L"Training mode", L"Режим обучения"};
const TLangText TrayModeAllowAll = {L"Allow all", L"Разрешать все"};
const TLangText TrayModeBlockAll = {L"Block all", L"Запрещать все"};
const TLangText TrayModeAllowAllowed = {L"Allow only allowed", L"Разрешать только разрешенным"};
const TLangText TrayModeBlockBlocked = {L"Block only blocked", L"Запрещать только запрещеные"};
// The tray entries from here to TrayJournal are single texts, each with its own entry in
// AllLangEntries.
const TLangText TrayConnections = {L"Network activity", L"Сетевая активность"};
const TLangText TrayStatistics = {L"Statisticis", L"Статистика"};
const TLangText TraySettings = {L"Settings", L"Настройки"};
const TLangText TrayWebsite = {L"Go to the website", L"Перейти на сайт"};
// The same single dash in both languages.
const TLangText TraySeparator = {L"-", L"-"};
const TLangText TrayExit = {L"Exit", L"Выход"};
const TLangText TrayProtectionOn = {L"On protection", L"Включить защиту"};
const TLangText TrayJournal = {L"Events log", L"Журнал"};
// Two rows: the statistics tab first, then the settings tab.
const TLangRows<2> MainTabLabels = {
    TLangText{L"STATISTICS", L"СТАТИСТИКА"},
    TLangText{L"SETTINGS", L"НАСТРОЙКА"},
};
// Five short forms of the modes, row for row as ModeMenuTexts. The count equals the five entries
// of BlockModeCodes.
const TLangRows<5> ModeButtonTexts = {
    TLangText{L"TRAINING", L"ОБУЧЕНИЕ"},
    TLangText{L"ALLOW", L"РАЗРЕШАТЬ"},
    TLangText{L"BLOCK", L"ЗАПРЕЩАТЬ"},
    TLangText{L"ALLOW ALLOWED", L"РАЗР. РАЗРЕШ."},
    TLangText{L"BLOCK BLOCKED", L"ЗАПР. ЗАПРЕЩ."},
};
// The long forms of the same five modes, in the same row order as ModeButtonTexts and the tray
// mode texts.
const TLangRows<5> ModeMenuTexts = {
    TLangText{L"TRAINING MODE", L"РЕЖИМ ОБУЧЕНИЯ"},
    TLangText{L"ALLOW ALL", L"РАЗРЕШАТЬ ВСЕ"},
    TLangText{L"BLOCK ALL", L"ЗАПРЕЩАТЬ ВСЕ"},
    TLangText{L"ALLOW ONLY ALLOWED", L"РАЗРЕШАТЬ ТОЛЬКО РАЗРЕШЕННЫЕ"},
    TLangText{L"BLOCK ONLY BLOCKED", L"ЗАПРЕЩАТЬ ТОЛЬКО ЗАПРЕЩЕННЫЕ"},
};
// The overview labels are upper case, and the ones that head a value end in a colon.
const TLangText OverviewJournal = {L"EVENTS LOG:", L"ЖУРНАЛ СОБЫТИЙ:"};
const TLangText OverviewRules = {L"RULES:", L"ПРАВИЛА РАБОТЫ:"};
const TLangText OverviewIncoming = {L"INCOMING", L"ВХОДЯЩИЕ"};
const TLangText OverviewOutgoing = {L"OUTGOING", L"ИСХОДЯЩИЕ"};
const TLangText OverviewMode = {L"WORKING MODE:", L"РЕЖИМ РАБОТЫ:"};
const TLangText OverviewProtection = {L"WORK OF PROTECTION:", L"РАБОТА ЗАЩИТЫ:"};
const TLangText OverviewBlocked = {L"BLOCKED", L"ЗАПРЕЩЕНО"};
const TLangText OverviewAllowed = {L"ALLOWED", L"РАЗРЕШЕНО"};
// The same texts as ProtectionMessageCaption, kept as a separate entry.
const TLangText DlgMessageCaption = {L"Message", L"Сообщение"};
const TLangText QuestionCaption = {L"Request rule", L"Запрос правила"};
// The \r\n splits the question into two lines. Both languages break at the same place, before the
// word for the internet.
const TLangText QuestionText = {
    L"Application running on the computer, trying to connect to\r\nthe internet. Allow the connection ?",
    L"Приложение, запущенное на этом компьютере, пытается подключиться к\r\nинтернету. Разрешить подключение ?"};
// The four labels of the question, program, remote address, remote port and protocol, each ending
// in a colon.
const TLangText QuestionApplication = {L"Application:", L"Приложение:"};
const TLangText QuestionRemoteIp = {L"Remote IP:", L"Удаленный компьютер:"};
const TLangText QuestionRemotePort = {L"Remote port:", L"Удаленный порт:"};
const TLangText QuestionProtocol = {L"Protocol:", L"Протокол:"};
const TLangText QuestionRemember = {L"Remember action (create rule)", L"Запомнить действие (создать правило)"};
// The answer buttons of the question: row order does not apply, since each is its own text.
const TLangText QuestionAllow = {L"Allow", L"Разрешить"};
const TLangText QuestionBlock = {L"Block", L"Запретить"};
const TLangText UpdateAvailableCaption = {L"Update available", L"Доступно обновление"};
// Both forms keep a blank before the line break, as part of the text.
const TLangText UpdateQuestion = {
    L"The new update is available for your program. \r\nDo you want to download and install it?",
    L"Новое обновление доступно для вашей программы. \r\nХотите загрузить и установить его?"};
const TLangText UpdateCaption = {L"Update", L"Обновление"};
// The Russian second line starts with a blank after the break; the English second line does not.
const TLangText UpdateDoneText = {
    L"Updates successfully loaded. To complete update process\r\nyou need to restart your computer.",
    L"Обновления успешно загружены. Для завершения процесса обновления\r\n необходимо перезагрузить компьютер."};
// Two button texts that differ only in later versus now.
const TLangText BtnRestartLater = {L"Restart later", L"Перезагрузить позже"};
const TLangText BtnRestartNow = {L"Restart now", L"Перезагрузить сейчас"};
const TLangText NoUpdateText = {L"No updates. You are using the latest version of the program.",
                                L"Обновлений не обнаружено. Вы используете самую последнюю версию программы."};
// Row 0 is the allowing side and row 1 the blocking side. EditRuleCaptions and DeleteRuleCaptions
// keep the same order.
const TLangRows<2> AddRuleCaptions = {
    TLangText{L"Add allow rule", L"Добавить разрешающее правило"},
    TLangText{L"Add blocking rule", L"Добавить запрещающее правило"},
};
// The label ends in a colon and is followed by the two RuleKinds rows.
const TLangText RuleForLabel = {L"The rule for:", L"Правило для:"};
// Row 0 is a rule for an application, row 1 a rule for an IP address.
const TLangRows<2> RuleKinds = {
    TLangText{L"Application", L"Приложения"},
    TLangText{L"IP address", L"IP адреса"},
};
const TLangText RulePathLabel = {L"The path to the application:", L"Путь к приложению:"};
const TLangText RuleIpLabel = {L"IP address:", L"IP адрес:"};
// The label itself tells the user that the port field may be left empty.
const TLangText RulePortLabel = {L"Port (may be empty):", L"Порт (может быть пустым):"};
const TLangText RuleBtnAdd = {L"Add", L"Добавить"};
const TLangText RuleBtnCancel = {L"Cancel", L"Отмена"};
// The same row order as AddRuleCaptions: allowing first, blocking second.
const TLangRows<2> EditRuleCaptions = {
    TLangText{L"Edit allow rule", L"Изменить разрешающее правило"},
    TLangText{L"Edit blocking rule", L"Изменить запрещающее правило"},
};
// The same texts as RulePathLabel, kept as a separate entry.
const TLangText EditRulePathLabel = {L"The path to the application:", L"Путь к приложению:"};
const TLangRows<2> DeleteRuleCaptions = {
    TLangText{L"Delete allow rule", L"Удалить разрешающее правило"},
    TLangText{L"Delete blocking rule", L"Удалить запрещающее правило"},
};
// Four rows with the application rules first: allow then block for an application, then allow then
// block for an IP address. Each row equals the RuleKinds row times two plus the caption row. A
// blocking rule for an IP address is 1 times 2 plus 1, which is row 3.
const TLangRows<4> DeleteRuleQuestions = {
    TLangText{L"Are you sure you want to delete an allow rule\r\nfor this application?",
              L"Вы действительно хотите удалить разрешающее правило\r\nдля этого приложения?"},
    TLangText{L"Are you sure you want to delete a blocking rule\r\nfor this application?",
              L"Вы действительно хотите удалить запрещающее правило\r\nдля этого приложения?"},
    TLangText{L"Are you sure you want to delete an allow rule\r\nfor this IP address?",
              L"Вы действительно хотите удалить разрешающее правило\r\nдля этого IP адреса?"},
    TLangText{L"Are you sure you want to delete a blocking rule\r\nfor this IP address?",
              L"Вы действительно хотите удалить запрещающее правило\r\nдля этого IP адреса?"},
};
const TLangText DeleteRuleButton = {L"Delete", L"Удалить"};
const TLangText AttentionCaption = {L"Attention", L"Внимание"};
// In both languages %1 stands where the list of missing files goes. The text is joined from
// several literals; each line ends in a blank before \r\n, and the whole text ends with a blank.
const TLangText AttentionText = {
    L"Attention!!! The firewall detected a missing of one or more files necessary for it work. \r\nThe following files "
    L"are missing - %1. \r\nPerhaps the reason is that your antivirus is considered dangerous these files and delete "
    L"them. \r\nTo restore the work you need to completely remove and reinstall the firewall. \r\nAt the time of "
    L"installation completely disable antivirus. \r\nAfter installation in the settings of your antivirus add the path "
    L"to the firewall folder \r\nto exclude from scanning, or specify that the folder and files of the firewall are "
    L"reliable \r\n(in various antivirus settings may look different). ",
    L"Внимание!!! Фаервол обнаружил отсутствие одного или нескольких файлов \r\nнеобходимых для его работы. Не найдены "
    L"следующие файлы - %1. \r\nВозможно причина в том что ваш антивирус посчитал эти файлы опасными и удалил их. "
    L"\r\nДля восстановления работы необходимо полностью удалить и вновь установить фаервол. \r\nНа время установки "
    L"программы полностью отключите антивирус. \r\nПосле установки в настройках вашего антивируса добавте путь к папке "
    L"с фаерволом \r\nв исключения от сканирования или укажите что папка и файлы фаервола являются надежными \r\n(в "
    L"разных антивирусах настройка может выглядеть по разному). "};
// A caption and its question for switching protection off; the answer buttons are the shared yes
// and no texts.
const TLangText DisableProtectionCaption = {L"Disabling protection", L"Отключение защиты"};
const TLangText DisableProtectionQuestion = {L"Are you sure you want to disable protection?",
                                             L"Вы действительно хотите отключить защиту?"};
const TLangText ProtectionMessageCaption = {L"Message", L"Сообщение"};
// The confirmation after protection is switched on, shown under ProtectionMessageCaption.
const TLangText ProtectionEnabledText = {L"Firewall protection is enabled", L"Защита фаервола включена"};
// The Russian question ends with a question mark like the English one; neither has a line break.
const TLangText ClearJournalQuestion = {L"Do you really want to clear the event log?",
                                        L"Вы действительно хотите очистить журнал событий?"};
// Three rows: two heading lines and then the state. GuardTileOff differs from this only in its
// third row.
const TLangRows<3> GuardTileOn = {
    TLangText{L"PROTECTION", L"СОСТОЯНИЕ"},
    TLangText{L"STATUS:", L"ЗАЩИТЫ:"},
    TLangText{L"ON", L"ВКЛЮЧЕНО"},
};
const TLangRows<3> GuardTileOff = {
    TLangText{L"PROTECTION", L"СОСТОЯНИЕ"},
    TLangText{L"STATUS:", L"ЗАЩИТЫ:"},
    TLangText{L"OFF", L"ВЫКЛЮЧЕНО"},
};
// Two rows: the percentage line, which is the same in both languages, then the word.
const TLangRows<2> GuardTileFull = {
    TLangText{L"100%", L"100%"},
    TLangText{L"PROTECTION", L"ЗАЩИТА"},
};
// Two rows, heading then state, unlike the three rows of GuardTileOff.
const TLangRows<2> GuardTileDisabled = {
    TLangText{L"PROTECTION", L"ЗАЩИТА"},
    TLangText{L"OFF", L"ВЫКЛЮЧЕНА"},
};
// Two button texts; the English forms match the last rows of the tile states, while the Russian
// forms are different words.
const TLangText GuardTileOffButton = {L"OFF", L"ОТКЛ."};
const TLangText GuardTileOnButton = {L"ON", L"ВКЛЮЧИТЬ"};
// The chart legends are in mixed case, unlike the upper-case overview labels of the same
// directions.
const TLangText ChartIncoming = {L"Incoming", L"Входящие"};
const TLangText ChartOutgoing = {L"Outgoing", L"Исходящие"};
const TLangText StatsTitle = {L"STATISTICS", L"СТАТИСТИКА"};
const TLangText ConnectsTitle = {L"ACTIVE CONNECTIONS", L"АКТИВНЫЕ ПОДКЛЮЧЕНИЯ"};
// Four column headings in the order protocol, time, IP, port.
const TLangRows<4> ConnectsColumns = {
    TLangText{L"Protocol", L"Протокол"},
    TLangText{L"Time", L"Время"},
    TLangText{L"IP", L"IP адрес"},
    TLangText{L"Port", L"Порт"},
};
const TLangText ConnectsListen = {L"Listen", L"Слушает"};
const TLangText TrustTitle = {L"ALLOWED APPLICATIONS AND IPs", L"РАЗРЕШЕННЫЕ ПРИЛОЖЕНИЯ И IP АДРЕСА"};
// Four column headings whose first and last are empty in both languages, so only the middle two
// carry text.
const TLangRows<4> TrustColumns = {
    TLangText{L"", L""},
    TLangText{L"Allowed object", L"Разрешенный объект"},
    TLangText{L"Time", L"Время"},
    TLangText{L"", L""},
};
const TLangText BlockTitle = {L"BLOCKED APPLICATIONS AND IPs", L"ЗАПРЕЩЕННЫЕ ПРИЛОЖЕНИЯ И IP АДРЕСА"};
// The same layout as TrustColumns; only the second heading differs.
const TLangRows<4> BlockColumns = {
    TLangText{L"", L""},
    TLangText{L"Blocked object", L"Запрещенный объект"},
    TLangText{L"Time", L"Время"},
    TLangText{L"", L""},
};
const TLangText RulesBeingRead = {L"Reading the rules\u2026", L"Чтение правил\u2026"};
const TLangText SettingsTitle = {L"SETTINGS", L"НАСТРОЙКИ"};
// Two rows that form one heading split over two lines: the first word, then the rest.
// SettingsBlocked repeats the second row.
const TLangRows<2> SettingsAllowed = {
    TLangText{L"Allowed", L"Разрешенные"},
    TLangText{L"applications and IPs", L"приложения и IP адреса"},
};
const TLangRows<2> SettingsBlocked = {
    TLangText{L"Blocked", L"Запрещенные"},
    TLangText{L"applications and IPs", L"приложения и IP адреса"},
};
// The two counters' words are upper case, in the form that follows a number in Russian.
const TLangText SettingsApplications = {L"APPLICATIONS", L"ПРИЛОЖЕНИЙ"};
const TLangText SettingsAddresses = {L"IP ADDRESSES", L"IP АДРЕСОВ"};
const TLangText SettingsAdd = {L"ADD", L"ДОБАВИТЬ"};
const TLangText SettingsList = {L"LIST", L"СПИСОК"};
const TLangText SettingsLanguage = {L"INTERFACE LANGUAGE", L"ЯЗЫК ИНТЕРФЕЙСА"};
const TLangText SettingsUpdates = {L"UPDATES", L"ОБНОВЛЕНИЯ"};
const TLangText SettingsUpdate = {L"UPDATE", L"ОБНОВИТЬ"};
const TLangText SettingsCurrentVersion = {L"Current version:", L"Текущая версия:"};
const TLangText SettingsAvailableUpdates = {L"Available updates:", L"Доступные обновления:"};
// Row 0 is the text for no update, row 1 the text for an available version.
const TLangRows<2> SettingsUpdateStates = {
    TLangText{L"no updates", L"обновлений нет"},
    TLangText{L"available version", L"доступна версия"},
};
const TLangText SettingsLastUpdate = {L"Last update was performed:", L"Последнее обновление:"};
const TLangText SettingsProtectionStatus = {L"PROTECTION STATUS:", L"СОСТОЯНИЕ ЗАЩИТЫ:"};
// Row 0 is the on state, row 1 the off state.
const TLangRows<2> SettingsProtectionStates = {
    TLangText{L"ON", L"РАБОТАЕТ"},
    TLangText{L"OFF", L"ВЫКЛЮЧЕНА"},
};
// Row 0 is the off action and row 1 the on action, so each row is the opposite of the state in the
// same row of SettingsProtectionStates.
const TLangRows<2> SettingsProtectionButton = {
    TLangText{L"OFF PROTECTION", L"ОТКЛЮЧИТЬ ЗАЩИТУ"},
    TLangText{L"ON PROTECTION", L"ВКЛЮЧИТЬ ЗАЩИТУ"},
};
// The same texts as OverviewMode, kept as a separate entry.
const TLangText SettingsWorkingMode = {L"WORKING MODE:", L"РЕЖИМ РАБОТЫ:"};
// The prompt ends in three dots, not the ellipsis character that RulesBeingRead uses.
const TLangText EventsSearchPrompt = {
    L"For a quick search, type the application name, address or other value, and press Enter...",
    L"Для быстрого поиска введите имя приложения, адрес или другое значение и нажмите кнопку Enter..."};
const TLangText EventsTitle = {L"EVENTS LOG", L"ЖУРНАЛ СОБЫТИЙ"};
const TLangText EventsRefresh = {L"Refresh", L"Обновить"};
const TLangText EventsClear = {L"Clear", L"Очистить"};
const TLangText EventsSearch = {L"Search", L"Поиск"};
// Seven column headings. The first is empty in both languages, then come application, action,
// protocol, IP, port and time.
const TLangRows<7> EventsColumns = {
    TLangText{L"", L""},
    TLangText{L"Application", L"Приложение"},
    TLangText{L"Action", L"Действие"},
    TLangText{L"Protocol", L"Протокол"},
    TLangText{L"IP", L"IP адрес"},
    TLangText{L"Port", L"Порт"},
    TLangText{L"Time", L"Время"},
};
// Three action words in row order: blocked, allowed, asked.
const TLangRows<3> EventKinds = {
    TLangText{L"blocked", L"запрещено"},
    TLangText{L"allowed", L"разрешено"},
    TLangText{L"asked", L"задан вопрос"},
};

// Lists every text under the name of its constant, in definition order. A single text becomes a
// list of one, and a row table becomes its rows in row order, copied from begin to end. The table
// is a function-local static, so it is built once on the first call, and C++ makes that build
// thread-safe. Later calls return the same table. A new text appears here only if it is also added
// to this list.
const std::vector<TLangEntryInfo>& AllLangEntries() {
    static const std::vector<TLangEntryInfo> entries = {
        {"LanguageNames", {LanguageNames}},
        {"LanguageTitles", {LanguageTitles}},
        {"SizeUnits", {SizeUnits.begin(), SizeUnits.end()}},
        {"SpeedUnits", {SpeedUnits.begin(), SpeedUnits.end()}},
        {"BtnOk", {BtnOk}},
        {"BtnCancel", {BtnCancel}},
        {"BtnYes", {BtnYes}},
        {"BtnNo", {BtnNo}},
        {"BtnBack", {BtnBack}},
        {"BtnAddRule", {BtnAddRule}},
        {"BtnEditRule", {BtnEditRule}},
        {"BtnDeleteRule", {BtnDeleteRule}},
        {"BtnBrowse", {BtnBrowse}},
        {"TrayMainWindow", {TrayMainWindow}},
        {"TrayModeMenu", {TrayModeMenu}},
        {"TrayModeTraining", {TrayModeTraining}},
        {"TrayModeAllowAll", {TrayModeAllowAll}},
        {"TrayModeBlockAll", {TrayModeBlockAll}},
        {"TrayModeAllowAllowed", {TrayModeAllowAllowed}},
        {"TrayModeBlockBlocked", {TrayModeBlockBlocked}},
        {"TrayConnections", {TrayConnections}},
        {"TrayStatistics", {TrayStatistics}},
        {"TraySettings", {TraySettings}},
        {"TrayWebsite", {TrayWebsite}},
        {"TraySeparator", {TraySeparator}},
        {"TrayExit", {TrayExit}},
        {"TrayProtectionOn", {TrayProtectionOn}},
        {"TrayJournal", {TrayJournal}},
        {"MainTabLabels", {MainTabLabels.begin(), MainTabLabels.end()}},
        {"ModeButtonTexts", {ModeButtonTexts.begin(), ModeButtonTexts.end()}},
        {"ModeMenuTexts", {ModeMenuTexts.begin(), ModeMenuTexts.end()}},
        {"OverviewJournal", {OverviewJournal}},
        {"OverviewRules", {OverviewRules}},
        {"OverviewIncoming", {OverviewIncoming}},
        {"OverviewOutgoing", {OverviewOutgoing}},
        {"OverviewMode", {OverviewMode}},
        {"OverviewProtection", {OverviewProtection}},
        {"OverviewBlocked", {OverviewBlocked}},
        {"OverviewAllowed", {OverviewAllowed}},
        {"DlgMessageCaption", {DlgMessageCaption}},
        {"QuestionCaption", {QuestionCaption}},
        {"QuestionText", {QuestionText}},
        {"QuestionApplication", {QuestionApplication}},
        {"QuestionRemoteIp", {QuestionRemoteIp}},
        {"QuestionRemotePort", {QuestionRemotePort}},
        {"QuestionProtocol", {QuestionProtocol}},
        {"QuestionRemember", {QuestionRemember}},
        {"QuestionAllow", {QuestionAllow}},
        {"QuestionBlock", {QuestionBlock}},
        {"UpdateAvailableCaption", {UpdateAvailableCaption}},
        {"UpdateQuestion", {UpdateQuestion}},
        {"UpdateCaption", {UpdateCaption}},
        {"UpdateDoneText", {UpdateDoneText}},
        {"BtnRestartLater", {BtnRestartLater}},
        {"BtnRestartNow", {BtnRestartNow}},
        {"NoUpdateText", {NoUpdateText}},
        {"AddRuleCaptions", {AddRuleCaptions.begin(), AddRuleCaptions.end()}},
        {"RuleForLabel", {RuleForLabel}},
        {"RuleKinds", {RuleKinds.begin(), RuleKinds.end()}},
        {"RulePathLabel", {RulePathLabel}},
        {"RuleIpLabel", {RuleIpLabel}},
        {"RulePortLabel", {RulePortLabel}},
        {"RuleBtnAdd", {RuleBtnAdd}},
        {"RuleBtnCancel", {RuleBtnCancel}},
        {"EditRuleCaptions", {EditRuleCaptions.begin(), EditRuleCaptions.end()}},
        {"EditRulePathLabel", {EditRulePathLabel}},
        {"DeleteRuleCaptions", {DeleteRuleCaptions.begin(), DeleteRuleCaptions.end()}},
        {"DeleteRuleQuestions", {DeleteRuleQuestions.begin(), DeleteRuleQuestions.end()}},
        {"DeleteRuleButton", {DeleteRuleButton}},
        {"AttentionCaption", {AttentionCaption}},
        {"AttentionText", {AttentionText}},
        {"DisableProtectionCaption", {DisableProtectionCaption}},
        {"DisableProtectionQuestion", {DisableProtectionQuestion}},
        {"ProtectionMessageCaption", {ProtectionMessageCaption}},
        {"ProtectionEnabledText", {ProtectionEnabledText}},
        {"ClearJournalQuestion", {ClearJournalQuestion}},
        {"GuardTileOn", {GuardTileOn.begin(), GuardTileOn.end()}},
        {"GuardTileOff", {GuardTileOff.begin(), GuardTileOff.end()}},
        {"GuardTileFull", {GuardTileFull.begin(), GuardTileFull.end()}},
        {"GuardTileDisabled", {GuardTileDisabled.begin(), GuardTileDisabled.end()}},
        {"GuardTileOffButton", {GuardTileOffButton}},
        {"GuardTileOnButton", {GuardTileOnButton}},
        {"ChartIncoming", {ChartIncoming}},
        {"ChartOutgoing", {ChartOutgoing}},
        {"StatsTitle", {StatsTitle}},
        {"ConnectsTitle", {ConnectsTitle}},
        {"ConnectsColumns", {ConnectsColumns.begin(), ConnectsColumns.end()}},
        {"ConnectsListen", {ConnectsListen}},
        {"TrustTitle", {TrustTitle}},
        {"TrustColumns", {TrustColumns.begin(), TrustColumns.end()}},
        {"BlockTitle", {BlockTitle}},
        {"BlockColumns", {BlockColumns.begin(), BlockColumns.end()}},
        {"RulesBeingRead", {RulesBeingRead}},
        {"SettingsTitle", {SettingsTitle}},
        {"SettingsAllowed", {SettingsAllowed.begin(), SettingsAllowed.end()}},
        {"SettingsBlocked", {SettingsBlocked.begin(), SettingsBlocked.end()}},
        {"SettingsApplications", {SettingsApplications}},
        {"SettingsAddresses", {SettingsAddresses}},
        {"SettingsAdd", {SettingsAdd}},
        {"SettingsList", {SettingsList}},
        {"SettingsLanguage", {SettingsLanguage}},
        {"SettingsUpdates", {SettingsUpdates}},
        {"SettingsUpdate", {SettingsUpdate}},
        {"SettingsCurrentVersion", {SettingsCurrentVersion}},
        {"SettingsAvailableUpdates", {SettingsAvailableUpdates}},
        {"SettingsUpdateStates", {SettingsUpdateStates.begin(), SettingsUpdateStates.end()}},
        {"SettingsLastUpdate", {SettingsLastUpdate}},
        {"SettingsProtectionStatus", {SettingsProtectionStatus}},
        {"SettingsProtectionStates", {SettingsProtectionStates.begin(), SettingsProtectionStates.end()}},
        {"SettingsProtectionButton", {SettingsProtectionButton.begin(), SettingsProtectionButton.end()}},
        {"SettingsWorkingMode", {SettingsWorkingMode}},
        {"EventsSearchPrompt", {EventsSearchPrompt}},
        {"EventsTitle", {EventsTitle}},
        {"EventsRefresh", {EventsRefresh}},
        {"EventsClear", {EventsClear}},
        {"EventsSearch", {EventsSearch}},
        {"EventsColumns", {EventsColumns.begin(), EventsColumns.end()}},
        {"EventKinds", {EventKinds.begin(), EventKinds.end()}}};
    return entries;
}
