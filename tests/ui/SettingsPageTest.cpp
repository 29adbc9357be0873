// The settings page and the two rule list pages on the test display: the
// language switch across the windows, the update box, the protection words
// and link colours, the mode button, and adding, editing and deleting rules
// through the dialog answers and through the dialog window itself, with the
// counters following.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <numeric>
#include <vector>

#include "common/Constants.h"
#include "common/Md5.h"
#include "common/RegistryStore.h"
#include "controls/forms/FcBmpBtn.h"
#include "controls/forms/FcCmboBx.h"
#include "tests/support/Pump.h"
#include "tests/support/Scratch.h"
#include "tests/ui/UiTestSupport.h"
#include "tests/ui/WindowShot.h"
#include "toolkit/graphics/Bitmap.h"
#include "toolkit/windows/ExtCtrls.h"
#include "toolkit/windows/Label.h"
#include "toolkit/windows/VirtualTrees.h"
#include "ui/app/GlobalParams.h"
#include "ui/app/uLang.h"
#include "ui/dialogs/DialogBridge.h"
#include "ui/dialogs/ufrmDialogs.h"
#include "ui/lists/uFrmEvents.h"
#include "ui/lists/uFrmRulesBlock.h"
#include "ui/lists/uFrmRulesTrust.h"
#include "ui/main/uFrmSettings.h"
#include "ui/store/FirewallUnit.h"
#include "ui/widgets/FwBmpEdit.h"
#include "ui/widgets/FwBmpEditIP.h"

namespace {

// Fixed seconds count used as stored rule and update times; the expected time texts below are
// derived from it.
constexpr int64_t kSeconds = 1700000000;
// A clock a second further at each look, so rules made one after the other
// keep their order.
int g_ticks = 0;
// Converts kSeconds + 3600 + ticks seconds to days (86400 per day) on top of a fixed day offset;
// the first call uses ticks 0 and the second ticks 1, so two rules made in a row differ by one
// second.
double SteppingNow() { return 25569.0 + (kSeconds + 3600 + g_ticks++) / 86400.0; }

TColor Rgb(int r, int g, int b) { return static_cast<TColor>(RGB(r, g, b)); }

class SettingsPage : public ::testing::Test {
protected:
    // Members are built before SetUp and torn down after TearDown, so every test gets its own
    // registry branch, folder and platform hooks.
    ScratchRegistry store{L"settingspage"};
    ScratchDir dir{L"uisettings"};
    PlatformScope platform;

    void SetUp() override {
        // Language 0 and default global params give every test the same start; the first test
        // shows index 0 is stored as "english".
        CurrentLanguage = 0;
        Globalparams = TGlobalparams();
        // Static so the captureless lambda below can return it; it is reassigned to this test's
        // folder on each SetUp.
        static std::wstring folder;
        folder = dir.path();
        platform->dataFolder = [] { return folder; };
        // Restarting the tick count makes each test's clock read the same sequence of seconds.
        g_ticks = 0;
        platform->now = &SteppingNow;
        StoreCreateKey(kKeyRules);
        StoreCreateKey(kKeyEvents);
        StoreCreateKey(kKeySettings);
    }
    void TearDown() override {
        // Frees whichever forms the test made, then nulls each global so a later test's Make or
        // checks never reach a freed form.
        for (TCustomForm* form : {static_cast<TCustomForm*>(frmDialogs), static_cast<TCustomForm*>(frmEvents),
                                  static_cast<TCustomForm*>(frmRulesBlock), static_cast<TCustomForm*>(frmRulesTrust),
                                  static_cast<TCustomForm*>(frmSettings)})
            if (form) form->Free();
        frmDialogs = nullptr;
        frmEvents = nullptr;
        frmRulesBlock = nullptr;
        frmRulesTrust = nullptr;
        frmSettings = nullptr;
        // Drops the dialog hooks a test installed, such as those set by FakeDialogs::Install, so
        // they do not reach the next test.
        ResetDialogBridge();
        CurrentLanguage = 1;
    }
    // The windows in the program's order.
    void Make() {
        // The rule pages' changes are checked against frmSettings's counters, so all four forms
        // are made together.
        frmSettings = TCustomForm::New<TfrmSettings>(nullptr);
        frmRulesTrust = TCustomForm::New<TFrmRulesTrust>(nullptr);
        frmRulesBlock = TCustomForm::New<TFrmRulesBlock>(nullptr);
        frmEvents = TCustomForm::New<TfrmEvents>(nullptr);
    }
    void ShowOnly(TCustomForm* form) {
        // Keeps the size but puts the window at a fixed screen spot, then pumps messages so it
        // paints before any shot or pixel read.
        form->SetBounds(40, 40, form->Width(), form->Height());
        form->Show();
        Pump(80);
    }
    void SelectLanguage(int index) {
        // The change handler is called right after setting the index, as a pick in the box would
        // trigger it, so the language switch actually runs.
        frmSettings->CBLang->SetItemIndex(index);
        frmSettings->CBLangChange(frmSettings->CBLang);
        Pump(30);
    }
    // Walks the tree from its first node in display order, so comparing the result checks row
    // order as well as each row's text in the given column.
    static std::vector<std::wstring> Rows(TFrmRulesPage* page, int column) {
        std::vector<std::wstring> out;
        TVirtualStringTree* tree = page->VSTRules1;
        for (PVirtualNode n = tree->GetFirst(); n; n = tree->GetNext(n)) out.push_back(tree->Text(n, column));
        return out;
    }
};

TEST_F(SettingsPage, RussianReTextsEveryWindowStoresTheChoiceAndWidensTheUpdateButtonWhenNeeded) {
    Make();
    ShowOnly(frmSettings);
    SaveWindowShot(frmSettings->Handle(), L"settings_en.png");
    EXPECT_EQ(frmSettings->LbSetUpdate2->Caption(), L"Available updates: no updates");
    EXPECT_EQ(frmSettings->FcBtnUpdate->Caption(), L"UPDATE");

    SelectLanguage(1);
    // The choice is written to the settings store as a word, and the other three windows are
    // re-texted as well.
    EXPECT_EQ(GetSetingsRegistry(L"lang"), L"russian");
    EXPECT_EQ(CurrentLanguage, 1);
    EXPECT_EQ(frmSettings->LbSetTitle->Caption(), L"НАСТРОЙКИ");
    EXPECT_EQ(frmSettings->FcBtnUpdate->Caption(), L"ОБНОВИТЬ");
    // A windowed button's window text follows its caption.
    wchar_t text[64] = {};
    GetWindowTextW(frmSettings->FcBtnUpdate->Handle(), text, 64);
    EXPECT_STREQ(text, L"ОБНОВИТЬ");
    EXPECT_EQ(frmSettings->LbSetUpdate2->Caption(), L"Доступные обновления: обновлений нет");
    EXPECT_EQ(frmRulesTrust->LbTitle->Caption(), L"РАЗРЕШЕННЫЕ ПРИЛОЖЕНИЯ И IP АДРЕСА");
    EXPECT_EQ(frmRulesBlock->LbTitle->Caption(), L"ЗАПРЕЩЕННЫЕ ПРИЛОЖЕНИЯ И IP АДРЕСА");
    EXPECT_EQ(frmRulesBlock->FcBtnRuleDelete1->Caption(), L"Удалить");
    EXPECT_EQ(frmEvents->LbEventsCap->Caption(), L"ЖУРНАЛ СОБЫТИЙ");
    EXPECT_EQ(frmEvents->VSTEvents->Header()->Columns()->Items(1)->Text(), L"Приложение");
    SaveWindowShot(frmSettings->Handle(), L"settings_ru.png");

    // The button keeps 106 pixels while its caption fits and widens past it
    // when it does not, taking the update lines along.
    for (int fontHeight : {-14, -26}) {
        // Each pass sets a font height, then re-applies language 1 so the layout is redone; needed
        // is the width the caption takes at that font.
        frmSettings->FcBtnUpdate->Font()->SetHeight(fontHeight);
        frmSettings->ChangeLanguage(1);
        const int needed = frmSettings->FcBtnUpdate->CalcAutoSizeWidth(L"ОБНОВИТЬ");
        TFcBmpButton* button = frmSettings->FcBtnUpdate;
        // With room, the first update line sits at 389; when the button is wider, the line starts
        // 17 pixels after its right edge, e.g. a 130-pixel button at left 250 puts the line at
        // 397.
        if (needed > 106) {
            EXPECT_EQ(button->Width(), needed);
            EXPECT_EQ(frmSettings->LbSetUpdate1->Left(), button->Left() + button->Width() + 17);
        } else {
            EXPECT_EQ(button->Width(), 106);
            EXPECT_EQ(frmSettings->LbSetUpdate1->Left(), 389);
        }
        EXPECT_EQ(frmSettings->LbSetUpdate3->Left(), frmSettings->LbSetUpdate1->Left());
    }
    // After the larger font the button must have grown, so the widening branch was taken at least
    // once.
    EXPECT_GT(frmSettings->FcBtnUpdate->Width(), 106);

    SelectLanguage(0);
    EXPECT_EQ(GetSetingsRegistry(L"lang"), L"english");
    EXPECT_EQ(frmEvents->LbEventsCap->Caption(), L"EVENTS LOG");
}

// The language box holds its longest title beside the drop button, with the
// text's margins, and still ends before the updates column.
TEST_F(SettingsPage, TheLanguageBoxHoldsEveryLanguageTitleUncut) {
    Make();
    TBitmap measure;
    measure.Canvas()->Font()->Assign(frmSettings->CBLang->Font());
    // Each title must fit together with a scroll-bar-wide drop button and 24 pixels of margins,
    // e.g. an 80-pixel title with a 17-pixel scroll bar needs a box of at least 121.
    for (int i = 0; i < kLanguageCount; ++i) {
        const int text = measure.Canvas()->TextWidth(LanguageTitles[i]);
        EXPECT_GE(frmSettings->CBLang->Width(), text + GetSystemMetrics(SM_CXVSCROLL) + 24) << i;
    }
    // The box's right end stays left of the update button's left edge.
    EXPECT_LT(frmSettings->CBLang->Left() + frmSettings->CBLang->Width(), frmSettings->FcBtnUpdate->Left());
}

TEST_F(SettingsPage, TheModeButtonFitsTheWidestModeNameAndShowsEachMode) {
    Make();
    for (int lang : {0, 1}) {
        CurrentLanguage = lang;
        frmSettings->ChangeLanguage(lang);
        // 131 is the floor: the button takes the widest mode caption in this language but never
        // less than 131, and the help button follows 10 pixels after it.
        int widest = 131;
        for (const TLangText& caption : ModeButtonTexts)
            widest = std::max(widest, frmSettings->FcBtnBlockMode->CalcAutoSizeWidth(caption[lang]));
        EXPECT_EQ(frmSettings->FcBtnBlockMode->Width(), widest) << lang;
        EXPECT_EQ(frmSettings->FcBtnHelpSet1->Left(),
                  frmSettings->FcBtnBlockMode->Left() + frmSettings->FcBtnBlockMode->Width() + 10);
    }
    CurrentLanguage = 0;
    struct Case {
        const wchar_t* code;
        int tag;
        TColor grave;
        const wchar_t* caption;
    };
    // The cases run in order, so the last one expects training only because the one before set it:
    // an unknown code leaves the button as it was, and an empty code gives training.
    const Case cases[] = {
        {L"2", 2, Rgb(84, 152, 77), L"ALLOW"},
        {L"0", 3, Rgb(172, 88, 88), L"BLOCK"},
        {L"10", 4, Rgb(126, 126, 126), L"ALLOW ALLOWED"},
        {L"20", 4, Rgb(126, 126, 126), L"BLOCK BLOCKED"},
        {L"1", 1, Rgb(82, 124, 192), L"TRAINING"},
        {L"", 1, Rgb(82, 124, 192), L"TRAINING"},
        {L"7", 1, Rgb(82, 124, 192), L"TRAINING"},  // unknown: unchanged
    };
    for (const Case& c : cases) {
        frmSettings->BlockModeChanged(c.code);
        EXPECT_EQ(frmSettings->FcBtnBlockMode->Tag(), c.tag) << c.code;
        EXPECT_EQ(frmSettings->FcBtnBlockMode->GraveTextColor(), c.grave) << c.code;
        EXPECT_EQ(frmSettings->FcBtnBlockMode->Caption(), c.caption) << c.code;
    }
}

// The screen under a shown control.
std::vector<COLORREF> ScreenOf(TWinControl* control) {
    // Copies the screen area under the control's window rectangle, so the control must be shown
    // and uncovered; pixels come out row by row.
    RECT r{};
    GetWindowRect(control->Handle(), &r);
    TestDib dib(r.right - r.left, r.bottom - r.top);
    HDC screen = GetDC(nullptr);
    BitBlt(dib.dc, 0, 0, dib.width, dib.height, screen, r.left, r.top, SRCCOPY);
    ReleaseDC(nullptr, screen);
    std::vector<COLORREF> pixels;
    for (int y = 0; y < dib.height; ++y)
        for (int x = 0; x < dib.width; ++x) pixels.push_back(dib.At(x, y));
    return pixels;
}

// The page's mode button carries the mode's picture after its face, as the
// main window's does: without its after-draw handler the button looks
// different in every mode.
TEST_F(SettingsPage, TheModeButtonDrawsItsModePicture) {
    Make();
    ShowOnly(frmSettings);
    TFcBmpButton* button = frmSettings->FcBtnBlockMode;
    // Kept so it can be put back before each drawn pass and at the end, since each pass clears it.
    const TOnAfterDraw afterDraw = button->OnAfterDraw;
    for (const wchar_t* code : {L"1", L"2", L"0", L"10", L"20"}) {
        // For each mode the button is painted twice, with and without its after-draw handler, and
        // the two screen captures are compared.
        frmSettings->BlockModeChanged(code);
        button->OnAfterDraw = afterDraw;
        button->Repaint();
        Pump(30);
        const std::vector<COLORREF> drawn = ScreenOf(button);
        button->OnAfterDraw = {};
        button->Repaint();
        Pump(30);
        const std::vector<COLORREF> bare = ScreenOf(button);
        // Counts pixel positions that differ between the two captures; more than 20 means the
        // handler drew something visible.
        const size_t changed = std::inner_product(drawn.begin(), drawn.end(), bare.begin(), size_t{0}, std::plus<>(),
                                                  [](COLORREF a, COLORREF b) { return a != b ? 1u : 0u; });
        EXPECT_GT(changed, 20u) << "mode " << Narrow(code);
    }
    button->OnAfterDraw = afterDraw;
}

// Hook answer for the available version, read when UpdateUpdateLabels runs again.
std::wstring NewerVersion() { return L"1.3.0.0"; }

TEST_F(SettingsPage, TheUpdateLinesShowTheVersionsAndTheLastUpdate) {
    // Written before Make so the page reads the last update time as it is made; the expected text
    // is kSeconds formatted with seconds.
    StoreWriteString(kKeyUpdate, L"timeupdate", std::to_wstring(kSeconds));
    Make();
    EXPECT_EQ(frmSettings->LbSetUpdate1->Caption(), L"Current version: 1.2.10.0");
    EXPECT_EQ(frmSettings->LbSetUpdate2->Caption(), L"Available updates: no updates");
    EXPECT_EQ(frmSettings->LbSetUpdate3->Caption(), L"Last update was performed: 14.11.2023 22:13:20");
    // Until this hook is set the page reports no updates; once set, re-running the label update
    // shows its version.
    DialogBridge().availableVersion = &NewerVersion;
    frmSettings->UpdateUpdateLabels();
    EXPECT_EQ(frmSettings->LbSetUpdate2->Caption(), L"Available updates: available version 1.3.0.0");
}

TEST_F(SettingsPage, GuardWordsAndLinkColoursFollowTheStateAndTheMouse) {
    Make();
    TLabel* word = frmSettings->LbSetGuard1;
    TLabel* link = frmSettings->LbSetGuard2;
    EXPECT_EQ(word->Caption(), L"ON");
    EXPECT_EQ(word->Font()->Color(), Rgb(90, 143, 9));
    EXPECT_EQ(link->Caption(), L"OFF PROTECTION");
    EXPECT_EQ(link->Font()->Color(), Rgb(154, 154, 154));
    // The mouse handlers are called directly in place of real mouse moves; hovering turns the link
    // red and leaving restores the grey.
    link->OnMouseEnter(link);
    EXPECT_EQ(link->Font()->Color(), Rgb(196, 74, 71));
    link->OnMouseLeave(link);
    EXPECT_EQ(link->Font()->Color(), Rgb(154, 154, 154));

    // Turned off, the word and the link swap texts and colours: the link's resting colour becomes
    // the former word colour and its hover colour becomes grey.
    Globalparams.GuardState = false;
    frmSettings->UpdateGuardControls();
    EXPECT_EQ(word->Caption(), L"OFF");
    EXPECT_EQ(word->Font()->Color(), Rgb(196, 74, 71));
    EXPECT_EQ(link->Caption(), L"ON PROTECTION");
    EXPECT_EQ(link->Font()->Color(), Rgb(90, 143, 9));
    // The link is placed after the changed word, keeping at least 6 pixels clear of it.
    EXPECT_GE(link->Left(), word->Left() + word->Width() + 6);
    link->OnMouseEnter(link);
    EXPECT_EQ(link->Font()->Color(), Rgb(154, 154, 154));
    link->OnMouseLeave(link);
    EXPECT_EQ(link->Font()->Color(), Rgb(90, 143, 9));
}

// In both languages and both states the link keeps clear of the status word
// (a gap on its row, or the row under it) and ends at the page's right margin
// (that of the back button) or before it.
TEST_F(SettingsPage, ProtectionLinkKeepsClearOfTheWordAndThePageEdge) {
    Make();
    frmSettings->SetBounds(40, 40, frmSettings->Width(), frmSettings->Height());
    TLabel* word = frmSettings->LbSetGuard1;
    TLabel* link = frmSettings->LbSetGuard2;
    // The right margin: the link must end at least 30 pixels before the body's client width.
    const int edge = frmSettings->PanelBody->ClientWidth();
    for (int lang : {0, 1}) {
        SelectLanguage(lang);
        for (bool on : {true, false}) {
            Globalparams.GuardState = on;
            frmSettings->UpdateGuardControls();
            // The link counts as on the word's row when its top is above the word's bottom;
            // otherwise it has wrapped below and must start at the word's left.
            const bool sameRow = link->Top() < word->Top() + word->Height();
            if (sameRow) {
                EXPECT_GE(link->Left() - (word->Left() + word->Width()), 6) << lang << on;
            } else {
                EXPECT_EQ(word->Left(), link->Left()) << lang << on;
            }
            EXPECT_LE(link->Left() + link->Width(), edge - 30) << lang << on << " " << link->Caption();
        }
    }
    Globalparams.GuardState = true;
}

// ---- rules through the dialog answers ----

struct FakeDialogs {
    // Canned answers shared by all hooks: each hook copies its canned value into its out-parameter
    // and returns answer, while asked logs every call as text so tests can see which dialog opened
    // and with what.
    static inline TRuleAddInput addInput;
    static inline std::wstring editPath;
    static inline std::array<std::wstring, 4> editOctets;
    static inline std::wstring editPort;
    static inline bool answer = true;
    static inline std::vector<std::wstring> asked;

    static bool Add(bool trusted, TRuleAddInput& input) {
        asked.push_back(trusted ? L"add trusted" : L"add blocked");
        input = addInput;
        return answer;
    }
    static bool EditApp(bool, const std::wstring& path, std::wstring& newPath) {
        asked.push_back(L"edit " + path);
        newPath = editPath;
        return answer;
    }
    static bool EditIp(bool, std::array<std::wstring, 4>& octets, std::wstring& port) {
        asked.push_back(L"edit " + octets[0] + L"." + octets[1] + L"." + octets[2] + L"." + octets[3] + L":" + port);
        octets = editOctets;
        port = editPort;
        return answer;
    }
    // Logs the rule type and shown text; the tests see type 1 for an address and 2 for a text
    // entry.
    static bool Delete(bool, int ptype, const std::wstring& shown, const std::wstring&) {
        asked.push_back(L"delete " + std::to_wstring(ptype) + L" " + shown);
        return answer;
    }
    // Resets the log and the answer, then points the dialog bridge at these hooks until TearDown's
    // ResetDialogBridge.
    static void Install() {
        asked.clear();
        answer = true;
        DialogBridge().add = &Add;
        DialogBridge().editApp = &EditApp;
        DialogBridge().editIp = &EditIp;
        DialogBridge().confirmDelete = &Delete;
    }
};

TEST_F(SettingsPage, RulesAreAddedEditedAndDeletedThroughTheDialogsWithTheCountersFollowing) {
    Make();
    FakeDialogs::Install();
    TFrmRulesTrust* trust = frmRulesTrust;
    // No row is focused yet, so edit and delete start disabled.
    EXPECT_FALSE(trust->FcBtnRuleEdit1->Enabled());
    EXPECT_FALSE(trust->FcBtnRuleDelete1->Enabled());

    FakeDialogs::addInput = {};
    // Surrounding spaces are trimmed: the row below shows the bare path.
    FakeDialogs::addInput.path = L"  C:\\Program Files\\Mail\\mail.exe ";
    trust->FcBtnRuleAdd1Click(nullptr);
    FakeDialogs::addInput = {};
    // Kind 1 is an address; it is listed as the octets joined by dots plus ":port".
    FakeDialogs::addInput.kind = 1;
    FakeDialogs::addInput.octets = {L"10", L"0", L"0", L"7"};
    FakeDialogs::addInput.port = L"8080";
    trust->FcBtnRuleAdd1Click(nullptr);
    EXPECT_EQ(Rows(trust, 1), (std::vector<std::wstring>{L"C:\\Program Files\\Mail\\mail.exe", L"10.0.0.7:8080"}));
    EXPECT_EQ(frmSettings->FTrustedInfo.AppNum, 1);
    EXPECT_EQ(frmSettings->FTrustedInfo.IPNum, 1);
    // The application row gets an icon index of 0 or more.
    EXPECT_GE(trust->VSTRules1->GetNodeData<TNodeData1>(trust->VSTRules1->GetFirst())->ImgAppIndex, 0);

    // An empty path writes nothing.
    FakeDialogs::addInput = {};
    // Spaces only count as empty, so no third row appears.
    FakeDialogs::addInput.path = L"   ";
    trust->FcBtnRuleAdd1Click(nullptr);
    EXPECT_EQ(Rows(trust, 1).size(), 2u);

    // Edit the address's port: the rule moves to the digest of the new pair.
    PVirtualNode ipRow = trust->VSTRules1->GetLast();
    // Selecting and focusing the row enables edit and delete.
    trust->VSTRules1->SetSelected(ipRow, true);
    trust->VSTRules1->SetFocusedNode(ipRow);
    EXPECT_TRUE(trust->FcBtnRuleEdit1->Enabled());
    EXPECT_TRUE(trust->FcBtnRuleDelete1->Enabled());
    FakeDialogs::editOctets = {L"10", L"0", L"0", L"7"};
    FakeDialogs::editPort = L"9090";
    // The rule key is the digest of "address:port", so a new port deletes the old key and writes
    // the new one.
    trust->FcBtnRuleEdit1Click(nullptr);
    EXPECT_EQ(FakeDialogs::asked.back(), L"edit 10.0.0.7:8080");
    EXPECT_FALSE(StoreKeyExists(StorePath(kKeyRules, GetPathHash(L"10.0.0.7:8080"))));
    EXPECT_TRUE(StoreKeyExists(StorePath(kKeyRules, GetPathHash(L"10.0.0.7:9090"))));
    EXPECT_EQ(Rows(trust, 1), (std::vector<std::wstring>{L"C:\\Program Files\\Mail\\mail.exe", L"10.0.0.7:9090"}));
    // Focus follows the moved rule to its new key.
    ASSERT_NE(trust->VSTRules1->FocusedNode(), nullptr);
    EXPECT_EQ(trust->VSTRules1->GetNodeData<TNodeData1>(trust->VSTRules1->FocusedNode())->keyname,
              GetPathHash(L"10.0.0.7:9090"));

    // A blocked address alongside, for the list's picture and the counters.
    FakeDialogs::addInput = {};
    FakeDialogs::addInput.kind = 1;
    FakeDialogs::addInput.octets = {L"203", L"0", L"113", L"9"};
    frmRulesBlock->FcBtnRuleAdd1Click(nullptr);
    FakeDialogs::addInput = {};
    FakeDialogs::addInput.path = L"C:\\Windows\\System32\\telnet.exe";
    frmRulesBlock->FcBtnRuleAdd1Click(nullptr);
    // Rows keep the order they were made, since the stepping clock gives each a later time; an
    // address without a port is listed bare.
    EXPECT_EQ(Rows(frmRulesBlock, 1),
              (std::vector<std::wstring>{L"203.0.113.9", L"C:\\Windows\\System32\\telnet.exe"}));
    EXPECT_EQ(frmSettings->FBlockedInfo.AppNum, 1);
    EXPECT_EQ(frmSettings->FBlockedInfo.IPNum, 1);
    ShowOnly(trust);
    SaveWindowShot(trust->Handle(), L"rules_trusted.png");
    trust->Hide();
    ShowOnly(frmRulesBlock);
    SaveWindowShot(frmRulesBlock->Handle(), L"rules_blocked.png");
    frmRulesBlock->Hide();

    // Delete asks; a refusal keeps the rule.
    ipRow = trust->VSTRules1->GetLast();
    trust->VSTRules1->SetFocusedNode(ipRow);
    // A refusal leaves both rows, while the log shows the delete was still asked with type 1 and
    // the address.
    FakeDialogs::answer = false;
    trust->FcBtnRuleDelete1Click(nullptr);
    EXPECT_EQ(FakeDialogs::asked.back(), L"delete 1 10.0.0.7:9090");
    EXPECT_EQ(Rows(trust, 1).size(), 2u);
    FakeDialogs::answer = true;
    trust->VSTRules1->SetFocusedNode(trust->VSTRules1->GetLast());
    trust->FcBtnRuleDelete1Click(nullptr);
    EXPECT_FALSE(StoreKeyExists(StorePath(kKeyRules, GetPathHash(L"10.0.0.7:9090"))));
    EXPECT_EQ(Rows(trust, 1), (std::vector<std::wstring>{L"C:\\Program Files\\Mail\\mail.exe"}));
    EXPECT_EQ(frmSettings->FTrustedInfo.AppNum, 1);
    EXPECT_EQ(frmSettings->FTrustedInfo.IPNum, 0);
    // After a delete no row is focused, so edit is disabled again and the address counter drops to
    // 0.
    EXPECT_EQ(trust->VSTRules1->FocusedNode(), nullptr);
    EXPECT_FALSE(trust->FcBtnRuleEdit1->Enabled());

    // A text entry is listed and asks before it goes.
    StoreWriteString(StorePath(kKeyRules, L"TEXT1"), L"text", L"note for later");
    // A text rule is written straight to the store with type 2 and loaded by FillRules.
    StoreWriteDword(StorePath(kKeyRules, L"TEXT1"), L"ptype", 2);
    StoreWriteDword(StorePath(kKeyRules, L"TEXT1"), L"port", 0);
    StoreWriteString(StorePath(kKeyRules, L"TEXT1"), L"enable", L"1");
    StoreWriteString(StorePath(kKeyRules, L"TEXT1"), L"datetime", std::to_wstring(kSeconds));
    trust->FillRules();
    // Its stored time kSeconds is earlier than any clock value, which starts at kSeconds + 3600,
    // and the test expects it as the first row.
    trust->VSTRules1->SetFocusedNode(trust->VSTRules1->GetFirst());
    trust->FcBtnRuleDelete1Click(nullptr);
    EXPECT_EQ(FakeDialogs::asked.back(), L"delete 2 note for later");
    EXPECT_FALSE(StoreKeyExists(StorePath(kKeyRules, L"TEXT1")));
}

TEST_F(SettingsPage, EditingAnApplicationRuleKeepsItWhenThePathOnlyChangesCase) {
    // The rule is stored under the digest of the original path before any page is made.
    const std::wstring key = GetPathHash(L"C:\\Apps\\Tool.exe");
    ASSERT_TRUE(SetRegistryRules(key, false, 0, L"", 0, L"C:\\Apps\\Tool.exe", L"", kSeconds, true));
    Make();
    FakeDialogs::Install();
    TFrmRulesTrust* trust = frmRulesTrust;
    trust->VSTRules1->SetFocusedNode(trust->VSTRules1->GetFirst());
    // Only the case changes: the key stays, the row shows the new spelling, and the time column
    // keeps the stored time, shown to the minute, instead of a fresh clock value.
    FakeDialogs::editPath = L"c:\\apps\\TOOL.exe";
    trust->FcBtnRuleEdit1Click(nullptr);
    EXPECT_EQ(FakeDialogs::asked.back(), L"edit C:\\Apps\\Tool.exe");
    EXPECT_TRUE(StoreKeyExists(StorePath(kKeyRules, key)));
    EXPECT_EQ(Rows(trust, 1), (std::vector<std::wstring>{L"c:\\apps\\TOOL.exe"}));
    EXPECT_EQ(Rows(trust, 2), (std::vector<std::wstring>{L"14.11.2023 22:13"}));
}

// ---- rules through the dialog window ----

// What the test does on the dialog window once it is on screen, run from a
// timer inside the window's modal loop. A dialog left unanswered ends with
// mrAbort after a few seconds, so a fault fails the test instead of hanging it.
struct DialogScript {
    // step runs once, inside the modal loop; shownAt marks when the dialog was first seen visible
    // and is 0 while it is hidden.
    static inline std::function<void()> step;
    static inline DWORD shownAt = 0;
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
        // While no dialog is up, shownAt returns to 0 so the next dialog's delays count from its
        // own showing.
        if (!frmDialogs || !frmDialogs->Visible()) {
            shownAt = 0;
            return;
        }
        if (!shownAt) shownAt = GetTickCount();
        // After 100 ms the step is moved out and cleared before it runs, so a step that closes the
        // dialog cannot run twice; with no step left, a dialog up for over 5000 ms is aborted.
        if (step && GetTickCount() - shownAt >= 100) {
            const std::function<void()> now = std::move(step);
            step = nullptr;
            now();
        } else if (GetTickCount() - shownAt > 5000) {
            frmDialogs->SetModalResult(mrAbort);
        }
    }
};

class DialogTimer {
public:
    // With no window, the 40 ms timer's message goes to this thread's queue, so the dialog's modal
    // loop delivers it.
    DialogTimer() : timer_(SetTimer(nullptr, 0, 40, &DialogScript::Tick)) {}
    // Clears any unused step so it cannot fire in a later test.
    ~DialogTimer() {
        KillTimer(nullptr, timer_);
        DialogScript::step = nullptr;
    }
    DialogTimer(const DialogTimer&) = delete;
    DialogTimer& operator=(const DialogTimer&) = delete;

private:
    UINT_PTR timer_;
};

void Shoot(const wchar_t* file) {
    // Repaints the dialog and all its children now, with backgrounds erased, so the shot shows the
    // filled-in values.
    RedrawWindow(frmDialogs->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    SaveWindowShot(frmDialogs->Handle(), file, 12);
}

void Press(TFcBmpButton* button) {
    // A press and release at client point (8, 8), sent synchronously, acting as a click inside the
    // button.
    SendMessageW(button->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(8, 8));
    SendMessageW(button->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(8, 8));
}

void ChooseKind(int kind) {
    // Calling the change handler after setting the index switches the page's controls to that
    // kind.
    frmDialogs->CBRule4->SetItemIndex(kind);
    frmDialogs->CBRule4Change(frmDialogs->CBRule4);
}

// On the program's own dialog window: the pages are filled in as a
// person fills them, photographed, and confirmed with their buttons.
TEST_F(SettingsPage, RulesAreAddedEditedAndDeletedOnTheDialogWindow) {
    // The test makes the dialogs form; its controls ending in 4 belong to the add page, 5 and 6 to
    // the application and address edit pages, and 7 to the delete page.
    Make();
    frmDialogs = TCustomForm::New<TfrmDialogs>(nullptr);
    DialogTimer timer;
    TFrmRulesTrust* trust = frmRulesTrust;
    const std::wstring app = L"C:\\Windows\\notepad.exe";

    // An application rule through the path edit.
    DialogScript::step = [&] {
        ChooseKind(0);
        frmDialogs->FwEditApp4->Edit()->SetText(app);
        Shoot(L"dialog_add_app_filled.png");
        Press(frmDialogs->FcBtnOk4);
    };
    // The click opens the dialog modally and returns only after the step's button press or the
    // abort closes it, which is why each step is set beforehand.
    trust->FcBtnRuleAdd1Click(nullptr);
    // An address rule through the octets and the port.
    DialogScript::step = [] {
        ChooseKind(1);
        const wchar_t* octets[] = {L"192", L"168", L"1", L"20"};
        for (int i = 0; i < 4; ++i) frmDialogs->FwEditIP4->EditIP(i)->SetText(octets[i]);
        frmDialogs->FwEditPort4->Edit()->SetText(L"8080");
        Shoot(L"dialog_add_ip_filled.png");
        Press(frmDialogs->FcBtnOk4);
    };
    trust->FcBtnRuleAdd1Click(nullptr);
    EXPECT_EQ(Rows(trust, 1), (std::vector<std::wstring>{app, L"192.168.1.20:8080"}));
    EXPECT_TRUE(StoreKeyExists(StorePath(kKeyRules, GetPathHash(app))));
    EXPECT_TRUE(StoreKeyExists(StorePath(kKeyRules, GetPathHash(L"192.168.1.20:8080"))));
    EXPECT_EQ(frmSettings->FTrustedInfo.AppNum, 1);
    EXPECT_EQ(frmSettings->FTrustedInfo.IPNum, 1);
    // Puts the add page's kind box back to application after the two adds.
    ChooseKind(0);

    // The address's port: the page shows the rule, and the rule moves to
    // the digest of the new pair.
    trust->VSTRules1->SetFocusedNode(trust->VSTRules1->GetLast());
    std::vector<std::wstring> shown;
    DialogScript::step = [&] {
        // Reads the edit page's prefilled octets and port before changing the port.
        for (int i = 0; i < 4; ++i) shown.push_back(frmDialogs->FwEditIP6->EditIP(i)->Text());
        shown.push_back(frmDialogs->FwEditPort6->Edit()->Text());
        frmDialogs->FwEditPort6->Edit()->SetText(L"8443");
        Shoot(L"dialog_edit_ip_filled.png");
        Press(frmDialogs->FcBtnOk6);
    };
    trust->FcBtnRuleEdit1Click(nullptr);
    EXPECT_EQ(shown, (std::vector<std::wstring>{L"192", L"168", L"1", L"20", L"8080"}));
    EXPECT_FALSE(StoreKeyExists(StorePath(kKeyRules, GetPathHash(L"192.168.1.20:8080"))));
    EXPECT_TRUE(StoreKeyExists(StorePath(kKeyRules, GetPathHash(L"192.168.1.20:8443"))));
    EXPECT_EQ(Rows(trust, 1), (std::vector<std::wstring>{app, L"192.168.1.20:8443"}));

    // The application's path, shown in the edit and changed there.
    trust->VSTRules1->SetFocusedNode(trust->VSTRules1->GetFirst());
    const std::wstring moved = L"C:\\Windows\\System32\\notepad.exe";
    std::wstring shownPath;
    DialogScript::step = [&] {
        shownPath = frmDialogs->FwEditApp5->Edit()->Text();
        frmDialogs->FwEditApp5->Edit()->SetText(moved);
        Shoot(L"dialog_edit_app_filled.png");
        Press(frmDialogs->FcBtnOk5);
    };
    trust->FcBtnRuleEdit1Click(nullptr);
    // The edit page showed the old path, and the rule now lives only under the new path's digest.
    EXPECT_EQ(shownPath, app);
    EXPECT_FALSE(StoreKeyExists(StorePath(kKeyRules, GetPathHash(app))));
    EXPECT_EQ(StoreReadString(StorePath(kKeyRules, GetPathHash(moved)), L"path"), moved);

    // Delete asks first: a cancel keeps the rule, the confirmation removes it.
    trust->VSTRules1->SetFocusedNode(trust->VSTRules1->GetLast());
    std::wstring asked;
    DialogScript::step = [&] {
        asked = frmDialogs->LbApp7->Caption();
        Shoot(L"dialog_delete_ip.png");
        // Cancel keeps the address rule, and the page showed its text.
        Press(frmDialogs->FcBtnCancel7);
    };
    trust->FcBtnRuleDelete1Click(nullptr);
    EXPECT_EQ(asked, L"192.168.1.20:8443");
    EXPECT_EQ(Rows(trust, 1).size(), 2u);
    trust->VSTRules1->SetFocusedNode(trust->VSTRules1->GetFirst());
    DialogScript::step = [] {
        Shoot(L"dialog_delete_app.png");
        Press(frmDialogs->FcBtnOk7);
    };
    trust->FcBtnRuleDelete1Click(nullptr);
    EXPECT_EQ(Rows(trust, 1), (std::vector<std::wstring>{L"192.168.1.20:8443"}));
    trust->VSTRules1->SetFocusedNode(trust->VSTRules1->GetFirst());
    // The last rule goes without a shot; afterwards the store holds no rule keys and both counters
    // are 0.
    DialogScript::step = [] { Press(frmDialogs->FcBtnOk7); };
    trust->FcBtnRuleDelete1Click(nullptr);
    EXPECT_TRUE(Rows(trust, 1).empty());
    EXPECT_TRUE(StoreListSubkeys(kKeyRules).empty());
    EXPECT_EQ(frmSettings->FTrustedInfo.AppNum, 0);
    EXPECT_EQ(frmSettings->FTrustedInfo.IPNum, 0);
    EXPECT_FALSE(trust->FcBtnRuleEdit1->Enabled());
}

}  // namespace
