// The main window on the test display against a scratch registry root: its
// start-up data, pages and tabs, window behaviour, tray icon and menu, the
// mode menu, the language layout, and the protection state and block mode.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "common/Constants.h"
#include "common/Md5.h"
#include "common/RegistryStore.h"
#include "controls/forms/FcBmpBtn.h"
#include "controls/forms/FcCmboBx.h"
#include "controls/forms/FcCommon.h"
#include "controls/menus/StyMenus.h"
#include "tests/support/Pump.h"
#include "tests/support/Scratch.h"
#include "tests/toolkit/WindowTestSupport.h"
#include "tests/ui/PngWrite.h"
#include "tests/ui/UiTestSupport.h"
#include "toolkit/core/Application.h"
#include "toolkit/core/Threads.h"
#include "toolkit/graphics/Bitmap.h"
#include "toolkit/graphics/ImageList.h"
#include "toolkit/windows/AnimatedImage.h"
#include "toolkit/windows/ExtCtrls.h"
#include "toolkit/windows/Forms.h"
#include "toolkit/windows/Label.h"
#include "toolkit/windows/Menus.h"
#include "toolkit/windows/Notebook.h"
#include "toolkit/windows/TrayIcon.h"
#include "ui/VantrelixMain.h"
#include "ui/app/GlobalParams.h"
#include "ui/app/MakerSite.h"
#include "ui/app/SignalThreads.h"
#include "ui/app/uLang.h"
#include "ui/dialogs/DialogBridge.h"
#include "ui/dialogs/ufrmDialogs.h"
#include "ui/lists/RuleGrid.h"
#include "ui/lists/uFrmEvents.h"
#include "ui/lists/uFrmRulesBlock.h"
#include "ui/lists/uFrmRulesTrust.h"
#include "ui/main/uFrGuardBlock.h"
#include "ui/main/uFrmConnects.h"
#include "ui/main/uFrmMain.h"
#include "ui/main/uFrmMenu.h"
#include "ui/main/uFrmSettings.h"
#include "ui/main/uFrmStats.h"
#include "ui/network/uThreadUpdate.h"
#include "ui/store/FirewallUnit.h"
#include "ui/widgets/uGrafUtils.h"

namespace {

// What the tray icon asked of the shell.
struct ShellCalls {
    // One entry per Shell_NotifyIcon call made through the hook: the message and the tooltip.
    // Being static, it can be reached from the free function below.
    static inline std::vector<std::pair<DWORD, std::wstring>> calls;
    // Has the signature of Shell_NotifyIconW, so it can replace it through ShellNotifyIconHook. It
    // always reports success. A null data pointer is recorded with an empty tip.
    static BOOL WINAPI Record(DWORD message, PNOTIFYICONDATAW data) {
        calls.emplace_back(message, data ? data->szTip : L"");
        return TRUE;
    }
    // Counts only NIM_ADD calls; modify and delete calls are ignored.
    static int Adds() {
        return static_cast<int>(
            std::count_if(calls.begin(), calls.end(), [](const auto& c) { return c.first == NIM_ADD; }));
    }
};

// Every browser start asked for, none made.
struct Starts {
    // Each command line, or "file params" pair, that the program asked to start.
    static inline std::vector<std::wstring> lines;
    // Returning FALSE means no process is made and the caller sees a failed start.
    static BOOL Plain(const wchar_t*, wchar_t* cl, SECURITY_ATTRIBUTES*, SECURITY_ATTRIBUTES*, BOOL, DWORD, void*,
                      const wchar_t*, STARTUPINFOW*, PROCESS_INFORMATION*) {
        lines.push_back(cl ? cl : L"");
        return FALSE;
    }
    // Drops the token and records the same way as Plain.
    static BOOL AsUser(HANDLE, const wchar_t* app, wchar_t* cl, SECURITY_ATTRIBUTES* a, SECURITY_ATTRIBUTES* b, BOOL c,
                       DWORD d, void* e, const wchar_t* f, STARTUPINFOW* g, PROCESS_INFORMATION* h) {
        return Plain(app, cl, a, b, c, d, e, f, g, h);
    }
    // Records the file and its parameters. ShellExecute results above 32 mean success, so 42 makes
    // the caller see a successful open.
    static HINSTANCE Shell(HWND, const wchar_t*, const wchar_t* file, const wchar_t* params, const wchar_t*, int) {
        lines.push_back(std::wstring(file ? file : L"") + L" " + (params ? params : L""));
        return reinterpret_cast<HINSTANCE>(42);
    }
    static void Install(TUiPlatform& p) {
        // Clears earlier starts, then routes all three start paths to these recorders.
        lines.clear();
        p.createProcess = &Plain;
        p.createProcessAsUser = &AsUser;
        p.shellExecute = &Shell;
    }
    // The address stands whole in a start: followed by a quote, a blank or
    // nothing.
    static bool Opened(const std::wstring& address) {
        // An address counts only when followed by a quote, a blank or the end of the line. The
        // site's root then does not match a start of one of its help pages, since a slash follows.
        return std::any_of(lines.begin(), lines.end(), [&](const std::wstring& l) {
            for (size_t at = l.find(address); at != std::wstring::npos; at = l.find(address, at + 1)) {
                const size_t end = at + address.size();
                if (end == l.size() || l[end] == L'"' || l[end] == L' ') return true;
            }
            return false;
        });
    }
};

// The dialog window's answers, as the bridge hands them over.
struct Dialogs {
    // While true, the bridge reports a busy dialog and Guard refuses.
    static inline bool active = false;
    // The answer to the turn-off question.
    static inline int answer = mrNo;
    // Names of the questions asked, in order.
    static inline std::vector<std::wstring> shown;
    static inline HWND window = nullptr;
    static bool Active() { return active; }
    static HWND Window() { return window; }
    // While busy, it returns mrNone and records nothing. The turn-on message always returns mrOk,
    // and the turn-off question returns answer.
    static int Guard(bool off) {
        if (active) return mrNone;
        shown.push_back(off ? L"dlgGuardOff" : L"dlgGuardOn");
        return off ? answer : mrOk;
    }
    static void Install() {
        // The state is static and outlives a test, so it is reset before the bridge is wired.
        active = false;
        answer = mrNo;
        shown.clear();
        window = nullptr;
        DialogBridge().active = &Active;
        DialogBridge().window = &Window;
        DialogBridge().guardQuestion = &Guard;
    }
};

// The window as it is on the screen, children and all.
void SaveScreenshot(HWND window, const wchar_t* file) {
    RECT r{};
    GetWindowRect(window, &r);
    const int w = r.right - r.left, h = r.bottom - r.top;
    BITMAPINFO info{};
    // A negative height makes the DIB top-down, so rows are written to the PNG in screen order.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP dib = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(dc, dib);
    // Copies from the screen, so whatever covers the window is captured too.
    BitBlt(dc, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
    // GDI may batch drawing; flushing makes the copied pixels visible in bits before they are
    // read.
    GdiFlush();
    pngwrite::Write(file, static_cast<const uint32_t*>(bits), w, h);
    SelectObject(dc, old);
    DeleteObject(dib);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
}

// A bitmap's picture saved for a person to look at.
void SaveBitmap(TBitmap* bitmap, const wchar_t* file) {
    // Drawing into a 32-bit copy gives 4-byte rows whatever the source format, so ScanLine rows
    // can be copied into the packed pixel buffer.
    TBitmap copy;
    copy.SetPixelFormat(pf32bit);
    copy.SetSize(bitmap->Width(), bitmap->Height());
    copy.Canvas()->Draw(0, 0, bitmap);
    std::vector<uint32_t> pixels(static_cast<size_t>(copy.Width()) * copy.Height());
    for (int y = 0; y < copy.Height(); ++y)
        memcpy(&pixels[static_cast<size_t>(y) * copy.Width()], copy.ScanLine(y), copy.Width() * 4u);
    pngwrite::Write(file, pixels.data(), copy.Width(), copy.Height());
}

RECT ScreenBounds(TControl* c) {
    // The client origin in screen coordinates, combined with the control's outer size.
    POINT o = c->ClientToScreen({0, 0});
    return {o.x, o.y, o.x + c->Width(), o.y + c->Height()};
}

int Right(TControl* c) { return c->Left() + c->Width(); }

class MainWindowTest : public ::testing::Test {
protected:
    ScratchRegistry store{L"mainwindow"};
    // The journal and the logs go here, not into the user's data folder.
    ScratchDir data{L"uimaindata"};
    PlatformScope platform;

    void SetUp() override {
        // Static for the same reason as in the journal fixture: the dataFolder lambda has no
        // captures.
        static std::wstring folder;
        folder = data.path();
        platform->dataFolder = [] { return folder; };
        for (const wchar_t* key : {kKeySettings, kKeyUpdate, kKeyRules}) StoreCreateKey(key);
        ShellCalls::calls.clear();
        // Tray icon calls go to the recorder instead of the shell.
        ShellNotifyIconHook = &ShellCalls::Record;
        Starts::Install(*platform);
        Dialogs::Install();
        // Global parameters are reset, since an earlier test may have changed them.
        Globalparams = TGlobalparams{};
        CurrentLanguage = 0;
        AdvertTexts = DefaultAdvertTexts();
    }
    void TearDown() override {
        // The menu window is freed before the main window, and both globals are cleared so no
        // later test sees freed windows.
        if (frmMenu) frmMenu->Free();
        frmMenu = nullptr;
        if (frmMain) frmMain->Free();
        frmMain = nullptr;
        Application->SetMainForm(nullptr);
        // A test that minimised the application leaves it restored for the next one.
        if (Application->Minimized()) Application->Restore();
        ResetDialogBridge();
        // Puts the real shell call back.
        ShellNotifyIconHook = &Shell_NotifyIconW;
        CurrentLanguage = 0;
    }

    // The windows as the program makes them.
    TfrmMain* Start() {
        // Made in the program's order: main form first and made the application's main form, then
        // the menu form. Nothing is shown yet.
        frmMain = TCustomForm::New<TfrmMain>(Application);
        Application->SetMainForm(frmMain);
        frmMenu = TCustomForm::New<TfrmMenu>(Application);
        return frmMain;
    }
    TfrmMain* StartShown() {
        // Shows the window and pumps messages so it is fully on screen before the checks.
        Start()->ShowMainWindow();
        Pump(80);
        return frmMain;
    }
    static std::wstring Setting(const wchar_t* name) { return StoreReadString(kKeySettings, name); }
    // The rule counts as the settings page shows them once it has counted
    // the scratch tree's empty lists: this fixture makes no settings page,
    // and its pictures show the overview as a user sees it.
    static void ShowCountedRules() { frmMain->SetMain2Line(L"0", L"0"); }
};

// ---- Start-up data -------------------------------------------------------------

TEST_F(MainWindowTest, StartUpWritesVersionModeAndUpdateTimeWhenMissing) {
    // Fixes the clock at day value 45000.5. The store gets that time converted to Unix seconds,
    // while LastUpdateTime keeps the day value itself.
    platform->now = [] { return 45000.5; };
    Start();
    EXPECT_EQ(StoreReadString(L"", L"version"), L"1.2.10.0");
    EXPECT_EQ(Setting(L"TrafBlockMode"), L"1");
    EXPECT_EQ(StoreReadString(kKeyUpdate, L"timeupdate"), std::to_wstring(DateTimeToUnixSeconds(45000.5)));
    EXPECT_DOUBLE_EQ(MyUpdater->LastUpdateTime, 45000.5);
    EXPECT_TRUE(Globalparams.GuardState);
    // A missing mode starts as "1" and is written back.
    EXPECT_EQ(Globalparams.BlockMode, L"1");
    EXPECT_EQ(CurrentLanguage, 0);
}

TEST_F(MainWindowTest, StartUpReadsWhatIsStored) {
    struct Case {
        const wchar_t* timeupdate;
        bool rewritten;
    } cases[] = {{L"1700000000", false}, {L"abc", true}, {L"", true}, {L"12.5", true}};
    Start();
    for (const Case& c : cases) {
        StoreWriteString(kKeyUpdate, L"timeupdate", c.timeupdate);
        // InitData runs again on the same windows for each stored value.
        frmMain->InitData();
        const std::wstring now = StoreReadString(kKeyUpdate, L"timeupdate");
        EXPECT_EQ(now != c.timeupdate, c.rewritten) << c.timeupdate;
        if (!c.rewritten) {
            // A kept value is read as Unix seconds turned into days: 1700000000 / 86400, plus the
            // offset of 25569 days between the two counts.
            EXPECT_DOUBLE_EQ(MyUpdater->LastUpdateTime, 1700000000.0 / 86400 + 25569) << c.timeupdate;
        }
    }
}

// The program's own version is 1.2.10.0. Only a newer stored version is kept; equal, older,
// unreadable and empty ones are cleared in memory and in the store.
TEST_F(MainWindowTest, AvailableVersionIsKeptOnlyWhenNewer) {
    struct Case {
        const wchar_t* stored;
        const wchar_t* kept;
    } cases[] = {{L"1.2.11.0", L"1.2.11.0"},
                 {L"2.0.0.0", L"2.0.0.0"},
                 {L"1.2.10.0", L""},
                 {L"1.2.9.9", L""},
                 {L"abc", L""},
                 {L"", L""}};
    Start();
    for (const Case& c : cases) {
        StoreWriteString(kKeyUpdate, L"avalablever", c.stored);
        frmMain->InitData();
        EXPECT_EQ(MyUpdater->AvalableVer, c.kept) << c.stored;
        EXPECT_EQ(StoreReadString(kKeyUpdate, L"avalablever"), c.kept) << c.stored;
    }
}

TEST(CompareVerStr, NewerByTheFirstDifferingNumber) {
    struct Case {
        const wchar_t* a;
        const wchar_t* b;
        bool newer;
    } cases[] = {
        {L"1.2.11.0", L"1.2.10.0", true}, {L"1.2.10.0", L"1.2.10.0", false}, {L"1.2.9.0", L"1.2.10.0", false},
        {L"1.10.0.0", L"1.9.0.0", true},  {L"2.0.0.0", L"1.9.9.9", true},    {L"1.2.10.1", L"1.2.10.0", true},
        {L"1.2.10", L"1.2.10.0", false},  {L"1.x.3.4", L"1.2.3.4", false},   {L"", L"1.2.10.0", false},
    };
    for (const Case& c : cases) EXPECT_EQ(TMyUpdater::CompareVerStr(c.a, c.b), c.newer) << c.a << " " << c.b;
}

// Only the exact text "0" turns protection off. The tray item that turns it on shows exactly while
// it is off.
TEST_F(MainWindowTest, OnlyGuardStateZeroMeansOff) {
    struct Case {
        const wchar_t* stored;
        bool on;
    } cases[] = {{L"0", false}, {L"1", true}, {L"", true}, {L"false", true}, {L"00", true}};
    Start();
    for (const Case& c : cases) {
        Globalparams.GuardState = true;
        StoreWriteString(kKeySettings, L"GuardState", c.stored);
        frmMain->InitData();
        frmMain->UpdateGuardControls();
        EXPECT_EQ(Globalparams.GuardState, c.on) << c.stored;
        EXPECT_EQ(frmMain->PopupItem10->Visible(), !c.on) << c.stored;
    }
    // Read before the windows show it: the window starts with it.
    TearDown();
    StoreWriteString(kKeySettings, L"GuardState", L"0");
    Globalparams = TGlobalparams{};
    Start();
    EXPECT_FALSE(Globalparams.GuardState);
    EXPECT_TRUE(frmMain->PopupItem10->Visible());
}

// Every setting the program reads at start, each with values it must not
// take as they stand: the program starts with what it shows for the default,
// and the mode button and the tray's mode menu show that default.
TEST_F(MainWindowTest, BadValuesOfEverySettingReadAreTakenAsTheDefault) {
    struct Case {
        const wchar_t* key;  // below the tree's root
        const wchar_t* name;
        const wchar_t* value;
    };
    const Case cases[] = {
        {kKeySettings, L"TrafBlockMode", L"abc"},
        {kKeySettings, L"TrafBlockMode", L"3"},
        {kKeySettings, L"TrafBlockMode", L"01"},
        {kKeySettings, L"TrafBlockMode", L" 1"},
        {kKeySettings, L"TrafBlockMode", L"10 "},
        {kKeySettings, L"TrafBlockMode", L"11"},
        {kKeySettings, L"TrafBlockMode", L"-1"},
        {kKeySettings, L"TrafBlockMode", L""},
        {kKeySettings, L"GuardState", L"abc"},
        {kKeySettings, L"GuardState", L"2"},
        {kKeySettings, L"GuardState", L"00"},
        {kKeySettings, L"GuardState", L""},
        {kKeySettings, L"GuardState", L"-1"},
        {kKeySettings, L"lang", L"klingon"},
        {kKeySettings, L"lang", L"1"},
        {kKeySettings, L"lang", L""},
        {kKeyUpdate, L"timeupdate", L"abc"},
        {kKeyUpdate, L"timeupdate", L"-"},
        {kKeyUpdate, L"avalablever", L"x.y.z.w"},
        {kKeyUpdate, L"avalablever", L"1.2"},
        {L"", L"advt", L"[klingon]\r\nqapla\r\n"},
        {L"", L"advt", L"garbage"},
    };
    const TAdvertTexts defaults = DefaultAdvertTexts();
    for (const Case& c : cases) {
        const std::string what = Narrow(std::wstring(c.name) + L"=\"" + c.value + L"\"");
        // Each bad value starts from a fresh fixture, so no case sees another's store or windows.
        TearDown();
        SetUp();
        StoreWriteString(c.key, c.name, c.value);
        Start();
        frmMain->UpdateGuardControls();
        EXPECT_EQ(Globalparams.BlockMode, L"1") << what;
        EXPECT_EQ(Setting(L"TrafBlockMode"), L"1") << what;
        EXPECT_TRUE(frmMain->FcBtnBlockMode->Visible()) << what;
        // Tag 1 and the first caption are the training mode's.
        EXPECT_EQ(frmMain->FcBtnBlockMode->Tag(), 1) << what;
        EXPECT_EQ(frmMain->FcBtnBlockMode->Caption(), ModeButtonTexts[0][0]) << what;
        EXPECT_GT(frmMain->FcBtnBlockMode->Bitmaps()->Up()->Width(), 0) << what;
        TMenuItem* modes[] = {frmMain->PopupItem1_1, frmMain->PopupItem1_2, frmMain->PopupItem1_3,
                              frmMain->PopupItem1_4, frmMain->PopupItem1_5};
        // Only the first tray mode item, training, is checked.
        for (int i = 0; i < 5; ++i) EXPECT_EQ(modes[i]->Checked(), i == 0) << what << " mode item " << i;
        EXPECT_TRUE(Globalparams.GuardState) << what;
        EXPECT_FALSE(frmMain->PopupItem10->Visible()) << what;
        EXPECT_EQ(CurrentLanguage, 0) << what;
        EXPECT_EQ(MyUpdater->AvalableVer, L"") << what;
        EXPECT_GT(MyUpdater->LastUpdateTime, 0.0) << what;
        // Bad advert text leaves the default texts whole.
        EXPECT_EQ(AdvertTexts, defaults) << what;
    }
}

TEST_F(MainWindowTest, LanguageAndAdvertComeFromTheStore) {
    StoreWriteString(kKeySettings, L"lang", L"Russian");
    // The section named after the language fills that language's column: row 0 takes the title and
    // row 3 the link.
    StoreWriteString(L"", L"advt", L"[russian]\r\nЗаголовок\r\nТекст\r\nПодпись\r\nhttps://example.org/ru\r\n");
    Start();
    EXPECT_EQ(CurrentLanguage, 1);
    EXPECT_EQ(AdvertTexts[0][1], L"Заголовок");
    EXPECT_EQ(AdvertTexts[3][1], L"https://example.org/ru");
    // The tray captions follow the stored language from the start.
    EXPECT_EQ(frmMain->PopupItem3->Caption(), TrayConnections[1]);
}

// ---- Window behaviour --------------------------------------------------------------

// The pictures of the buttons on the dark top band are composed on the band
// itself: no light square shows around their round shapes.
TEST_F(MainWindowTest, TheTopBandsButtonsHaveNoSquareAroundThem) {
    Start();
    TBitmap* band = frmMain->ImgMainTop->Picture()->Bitmap();
    // Each corner of the button's up picture is compared with the band pixel under the button's
    // top-left. The summed channel difference may be at most 24.
    for (TFcBmpButton* button : {frmMain->FcBtnHelp, frmMain->FcBtnClose, frmMain->FcBtnMin}) {
        const std::string what = Narrow(button->Name());
        TBitmap* up = button->Bitmaps()->Up();
        ASSERT_GT(up->Width(), 0) << what;
        const TColor under = band->Canvas()->Pixel(button->Left(), button->Top());
        for (POINT corner : {POINT{0, 0}, POINT{up->Width() - 1, 0}, POINT{0, up->Height() - 1}}) {
            const COLORREF seen = ColorToRGB(up->Canvas()->Pixel(corner.x, corner.y));
            const COLORREF want = ColorToRGB(under);
            EXPECT_LE(std::abs(GetRValue(seen) - GetRValue(want)) + std::abs(GetGValue(seen) - GetGValue(want)) +
                          std::abs(GetBValue(seen) - GetBValue(want)),
                      24)
                << what << " at " << corner.x << "," << corner.y;
        }
    }
}

TEST_F(MainWindowTest, IsTheHiddenMainFormWithItsNameAndClass) {
    Start();
    HWND window = frmMain->Handle();
    wchar_t text[64] = {}, cls[64] = {};
    GetWindowTextW(window, text, 64);
    GetClassNameW(window, cls, 64);
    EXPECT_STREQ(text, L"Vantrelix Firewall UI");
    EXPECT_STREQ(cls, L"TfrmMain");
    // Made but not shown: the window stays hidden until asked.
    EXPECT_FALSE(IsWindowVisible(window));
    EXPECT_EQ(frmMain->Width(), 731);
    EXPECT_EQ(frmMain->Height(), 532);
    EXPECT_TRUE(frmMain->Pravilo->Enabled());
    EXPECT_TRUE(frmMain->TimerEvents->Enabled());
    EXPECT_TRUE(frmMain->TimerUpdate->Enabled());
    EXPECT_TRUE(frmMain->TimerAdvert->Enabled());
    EXPECT_FALSE(frmMain->Timer1->Enabled());
    // The update, advert and self-check timers run at 5, 15 and 3 minutes.
    EXPECT_EQ(frmMain->TimerUpdate->Interval(), 300000u);
    EXPECT_EQ(frmMain->TimerAdvert->Interval(), 900000u);
    EXPECT_EQ(frmMain->TimerSelfCheck->Interval(), 180000u);
}

TEST_F(MainWindowTest, TheRegisteredMessageShowsTheWindow) {
    Start();
    ASSERT_NE(UIMessage, 0u);
    // UIMessage is registered in main. Sending it shows the window on the first page and clears
    // the first-show flag.
    SendMessageW(frmMain->Handle(), UIMessage, 0, 0);
    Pump(50);
    EXPECT_TRUE(IsWindowVisible(frmMain->Handle()));
    EXPECT_EQ(frmMain->Notebook1->ActivePage(), L"page1");
    EXPECT_FALSE(frmMain->FInitFlag);
}

TEST_F(MainWindowTest, HitTestDragsOnlyByBareSpots) {
    StartShown();
    // WM_NCHITTEST takes screen coordinates. HTCAPTION lets the system drag the window, and
    // HTCLIENT keeps a spot clickable.
    auto hit = [](POINT p) { return SendMessageW(frmMain->Handle(), WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y)); };
    auto centre = [](TControl* c) {
        RECT r = ScreenBounds(c);
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    };
    EXPECT_EQ(hit(centre(frmMain->ImgMainLogo)), HTCLIENT);
    EXPECT_EQ(hit(centre(frmMain->LbTab1)), HTCLIENT);
    EXPECT_EQ(hit(centre(frmMain->LbTab2)), HTCLIENT);
    RECT band = ScreenBounds(frmMain->ImgMainTop);
    EXPECT_EQ(hit({band.left + 300, band.top + 20}), HTCAPTION);
}

TEST_F(MainWindowTest, SetActiveTabTable) {
    StartShown();
    struct Case {
        int tab;
        const wchar_t* page;
        intptr_t tag1, tag2;
    } cases[] = {{2, L"page2", 2, 0}, {0, L"page1", 0, 0}, {3, L"page3", 0, 0}, {4, L"page4", 0, 4},
                 {1, L"page1", 0, 0}, {5, L"page5", 0, 5}, {6, L"page6", 0, 6}, {7, L"page6", 0, 0}};
    for (const Case& c : cases) {
        frmMain->SetActiveTab(c.tab, 1);
        EXPECT_EQ(frmMain->Notebook1->ActivePage(), c.page) << c.tab;
        EXPECT_EQ(frmMain->LbTab1->Tag(), c.tag1) << c.tab;
        EXPECT_EQ(frmMain->LbTab2->Tag(), c.tag2) << c.tab;
        EXPECT_EQ((frmMain->LbTab1->Font()->Style() & fsUnderline) != 0, c.tag1 != 0) << c.tab;
        EXPECT_EQ((frmMain->LbTab2->Font()->Style() & fsUnderline) != 0, c.tag2 != 0) << c.tab;
    }
}

TEST_F(MainWindowTest, TabLabelsUnderlineByTagAndHover) {
    StartShown();
    auto underlined = [](TLabel* l) { return (l->Font()->Style() & fsUnderline) != 0; };
    TLabel* tab1 = frmMain->LbTab1;
    // Tab 1 shows the first page, so LbTab1 carries no tag here.
    frmMain->SetActiveTab(1, -1);
    // A tab whose page does not show gains the underline under the mouse.
    frmMain->LbTabMouseEnter(tab1);
    EXPECT_TRUE(underlined(tab1));
    frmMain->LbTabMouseLeave(tab1);
    EXPECT_FALSE(underlined(tab1));
    // The tab of the page that shows loses it under the mouse.
    frmMain->SetActiveTab(2, -1);
    frmMain->LbTabMouseEnter(tab1);
    EXPECT_FALSE(underlined(tab1));
    frmMain->LbTabMouseLeave(tab1);
    EXPECT_TRUE(underlined(tab1));
    EXPECT_EQ(tab1->Font()->Quality(), fqClearTypeNatural);
}

TEST_F(MainWindowTest, ClickingAShowingTabReturnsToTheOverview) {
    StartShown();
    // LbTab1 opens page2, and a second click while page2 shows returns to page1. LbTab2 on page4
    // does the same.
    frmMain->LbTab1->Click();
    EXPECT_EQ(frmMain->Notebook1->ActivePage(), L"page2");
    frmMain->LbTab1->Click();
    EXPECT_EQ(frmMain->Notebook1->ActivePage(), L"page1");
    frmMain->ImgBtnTools->Click();
    EXPECT_EQ(frmMain->Notebook1->ActivePage(), L"page4");
    frmMain->LbTab2->Click();
    EXPECT_EQ(frmMain->Notebook1->ActivePage(), L"page1");
    // A back button shows the page of its tag.
    frmMain->SetActiveTab(3, -1);
    // The back button's tag chooses the page it returns to.
    frmMain->ImgBtnBack->SetTag(1);
    frmMain->ImgBtnBackClick(frmMain->ImgBtnBack);
    EXPECT_EQ(frmMain->Notebook1->ActivePage(), L"page1");
    // The overview's count labels open their lists, and LbMain3 and LbMain4_v open their pages.
    frmMain->LbMain2_v->Click();
    EXPECT_EQ(frmMain->Notebook1->ActivePage(), L"page6");
    frmMain->LbMain2_v3->Click();
    EXPECT_EQ(frmMain->Notebook1->ActivePage(), L"page5");
    frmMain->LbMain3->Click();
    EXPECT_EQ(frmMain->Notebook1->ActivePage(), L"page3");
    frmMain->LbMain4_v->Click();
    EXPECT_EQ(frmMain->Notebook1->ActivePage(), L"page2");
}

TEST_F(MainWindowTest, CloseLeavesNoTaskbarWindowAndMinimiseLeavesOneIcon) {
    StartShown();
    // TaskbarWindows lists the windows that have taskbar buttons; a shown main window must be the
    // only one.
    ASSERT_EQ(TaskbarWindows(), std::vector<HWND>{frmMain->Handle()});

    frmMain->FcBtnClose->Click();
    Pump(80);
    EXPECT_TRUE(TaskbarWindows().empty());
    EXPECT_FALSE(IsWindowVisible(frmMain->Handle()));
    // The close and minimise buttons leave their tags at 0 after a click.
    EXPECT_EQ(frmMain->FcBtnClose->Tag(), 0);

    frmMain->TrayIcon1Click(nullptr);
    Pump(80);
    EXPECT_TRUE(IsWindowVisible(frmMain->Handle()));
    EXPECT_FALSE(IsIconic(frmMain->Handle()));

    frmMain->FcBtnMin->Click();
    Pump(80);
    std::vector<HWND> left = TaskbarWindows();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0], frmMain->Handle());
    EXPECT_TRUE(IsIconic(left[0]));
    // The minimised window has no owner, so it is its own taskbar entry.
    EXPECT_EQ(GetWindow(left[0], GW_OWNER), nullptr);
    EXPECT_EQ(frmMain->FcBtnMin->Tag(), 0);

    frmMain->TrayIcon1DblClick(nullptr);
    Pump(80);
    EXPECT_FALSE(IsIconic(frmMain->Handle()));
    EXPECT_TRUE(IsWindowVisible(frmMain->Handle()));
}

TEST_F(MainWindowTest, ATrayItemWhileADialogIsActiveBringsTheDialogForward) {
    StartShown();
    TForm* dialog = TCustomForm::New<TForm>(nullptr);
    dialog->SetBorderStyle(bsNone);
    dialog->SetBounds(50, 50, 200, 100);
    dialog->Show();
    Pump(50);
    // The bridge now reports this window as a busy dialog.
    Dialogs::window = dialog->Handle();
    Dialogs::active = true;
    SetForegroundWindow(frmMain->Handle());
    Pump(30);

    frmMain->PopupItem3->Click();
    Pump(50);
    // The tray item brings the dialog forward, yet the main window still switches to page3.
    EXPECT_EQ(GetForegroundWindow(), dialog->Handle());
    EXPECT_EQ(frmMain->Notebook1->ActivePage(), L"page3");

    Dialogs::active = false;
    frmMain->PopupItem4->Click();
    Pump(50);
    // With no busy dialog, the main window itself comes forward.
    EXPECT_EQ(GetForegroundWindow(), frmMain->Handle());
    dialog->Free();
}

TEST_F(MainWindowTest, TrayIconIsAddedWithItsHintAndAgainAfterTaskbarCreated) {
    Start();
    ASSERT_EQ(ShellCalls::Adds(), 1);
    auto add = std::find_if(ShellCalls::calls.begin(), ShellCalls::calls.end(),
                            [](const auto& c) { return c.first == NIM_ADD; });
    EXPECT_EQ(add->second, L"Vantrelix Firewall");
    // The shell broadcasts this registered message when the taskbar is rebuilt. The tray icon must
    // add itself again with the same tip.
    SendMessageW(frmMain->TrayIcon1->Handle(), RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
    EXPECT_EQ(ShellCalls::Adds(), 2);
    EXPECT_EQ(ShellCalls::calls.back().second, L"Vantrelix Firewall");
}

TEST_F(MainWindowTest, TrayMenuItemsCaptionsAndHiddenExit) {
    Start();
    TfrmMain* m = frmMain;
    EXPECT_EQ(m->PopupItem2->Caption(), L"Firewall mode");
    EXPECT_EQ(m->PopupItem4->Caption(), L"Statisticis");
    EXPECT_EQ(m->PopupItem6->Caption(), L"Go to the website");
    // The two exit items stay hidden.
    EXPECT_FALSE(m->PopupItem8->Visible());
    EXPECT_FALSE(m->PopupItem9->Visible());
    EXPECT_EQ(m->PopupItem1->Count(), 5);
    std::vector<intptr_t> tags;
    for (int i = 0; i < m->PopupItem1->Count(); ++i) tags.push_back(m->PopupItem1->Items(i)->Tag());
    // The mode items carry the mode codes as numbers, in the mode menu's order.
    EXPECT_EQ(tags, (std::vector<intptr_t>{1, 2, 0, 10, 20}));
    // A mode item applies its tag and brings the window up.
    m->PopupItem1_4->Click();
    EXPECT_EQ(Setting(L"TrafBlockMode"), L"10");
    EXPECT_TRUE(m->PopupItem1_4->Checked());
    EXPECT_TRUE(IsWindowVisible(m->Handle()));
}

TEST_F(MainWindowTest, HelpPagesByPageAndTheWebsiteItem) {
    StartShown();
    struct Case {
        const wchar_t* page;
        const wchar_t* path;
    } cases[] = {
        {L"page1", L"/help.html"},
        {L"page2", L"/help-stat"},
        {L"page3", L"/help-stat/16-aktivnye-podklyucheniya-prilozheniya-rabotayuschie-s-internetom.html"},
        {L"page4", L"/help-custom"},
        {L"page5", L"/help-custom/6-razrreshennye-prilozheniya-i-ip-adresa.html"},
        {L"page6", L"/help-custom/7-zapreschennye-prilozheniya-i-ip-adresa.html"},
        {L"page7", L"/help.html"},
    };
    for (const Case& c : cases) {
        Starts::lines.clear();
        frmMain->Notebook1->SetActivePage(c.page);
        frmMain->FcBtnHelp->Click();
        EXPECT_TRUE(Starts::Opened(std::wstring(kMakerSite) + c.path)) << c.page;
        EXPECT_EQ(Starts::lines.size(), 1u) << c.page;
    }
    Starts::lines.clear();
    frmMain->PopupItem6->Click();
    EXPECT_TRUE(Starts::Opened(kMakerSite));

    // The advert row 3 opens only a plain web address.
    struct Advert {
        const wchar_t* address;
        bool opens;
    } adverts[] = {{L"https://example.org/offer", true},
                   {L"https://example.org/\" -evil", false},
                   {L"file:///C:/Windows/notepad.exe", false}};
    for (const Advert& a : adverts) {
        Starts::lines.clear();
        AdvertTexts[3][0] = a.address;
        frmMain->ImgAdvert3->Click();
        EXPECT_EQ(!Starts::lines.empty(), a.opens) << a.address;
    }
}

// ---- Mode menu ---------------------------------------------------------------------

TEST_F(MainWindowTest, ModeMenuOpensUnderTheButtonAndClosesOnPressEscAndFocusLoss) {
    StartShown();
    TFcBmpButton* button = frmMain->FcBtnBlockMode;
    auto open = [&] {
        // A left press on the mode button opens the menu. The pump lets it show before Visible is
        // read.
        frmMain->FcBtnBlockModeMouseDown(button, mbLeft, {}, 5, 5);
        Pump(30);
        return frmMenu->Visible();
    };
    ASSERT_TRUE(open());
    // The menu is a child of the main window, right-aligned to the button and directly under it.
    EXPECT_EQ(frmMenu->Parent(), frmMain);
    RECT b = ScreenBounds(button);
    RECT m = ScreenBounds(frmMenu);
    EXPECT_EQ(m.right, b.right);
    EXPECT_EQ(m.top, b.bottom);
    ShowCountedRules();
    Pump(30);
    SaveScreenshot(frmMain->Handle(), L"main_mode_menu.png");

    // A second press on the button closes it.
    frmMain->FcBtnBlockModeMouseDown(button, mbLeft, {}, 5, 5);
    // A second press closes it at once, without pumping.
    EXPECT_FALSE(frmMenu->Visible());

    // A press elsewhere in the program, through the message loop.
    ASSERT_TRUE(open());
    RECT band = ScreenBounds(frmMain->ImgMainTop);
    SetCursorPos(band.left + 300, band.top + 30);
    // Posted rather than sent, so the press goes through the program's message loop, where presses
    // outside the menu are seen.
    PostMessageW(frmMain->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(300, 30));
    PostMessageW(frmMain->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(300, 30));
    Pump(50);
    EXPECT_FALSE(frmMenu->Visible());

    // A press on the button itself is left to the button.
    ASSERT_TRUE(open());
    SetCursorPos((b.left + b.right) / 2, (b.top + b.bottom) / 2);
    // A press message with no point. The cursor placed over the button makes it count as a press
    // on the button, which is left alone.
    MSG press{frmMain->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, 0, 0, {}};
    bool handled = false;
    frmMain->ApplicationEvents1Message(press, handled);
    EXPECT_TRUE(frmMenu->Visible());

    // Esc anywhere.
    PostMessageW(frmMain->Handle(), WM_KEYDOWN, VK_ESCAPE, 0);
    Pump(50);
    EXPECT_FALSE(frmMenu->Visible());

    // The window losing the focus, or its frame's activation changing.
    ASSERT_TRUE(open());
    // Losing the focus, or the frame going inactive, closes the menu.
    SendMessageW(frmMain->Handle(), WM_KILLFOCUS, 0, 0);
    EXPECT_FALSE(frmMenu->Visible());
    ASSERT_TRUE(open());
    SendMessageW(frmMain->Handle(), WM_NCACTIVATE, FALSE, 0);
    EXPECT_FALSE(frmMenu->Visible());
}

// Bands are 28 pixels tall. y 0 to 27 gives "1", 28 gives "2", 56 gives "0", 111 (inside 84 to
// 111) gives "10", and 112 and 139 give "20". The cursor position, not a message point, picks the
// band.
TEST_F(MainWindowTest, ModeMenuBandClickByCursorRow) {
    StartShown();
    struct Case {
        int y;
        const wchar_t* code;
    } cases[] = {{139, L"20"}, {28, L"2"}, {0, L"1"}, {27, L"1"}, {56, L"0"}, {111, L"10"}, {112, L"20"}};
    for (const Case& c : cases) {
        frmMain->FcBtnBlockModeMouseDown(frmMain->FcBtnBlockMode, mbLeft, {}, 5, 5);
        ASSERT_TRUE(frmMenu->Visible());
        POINT p = frmMenu->ClientToScreen({10, c.y});
        SetCursorPos(p.x, p.y);
        frmMenu->ImgMenuClick(frmMenu->ImgMenu);
        EXPECT_FALSE(frmMenu->Visible()) << c.y;
        EXPECT_EQ(Globalparams.BlockMode, c.code) << c.y;
        EXPECT_EQ(Setting(L"TrafBlockMode"), c.code) << c.y;
    }
}

TEST_F(MainWindowTest, ModeMenuBandsFrameAndRightAlignedTexts) {
    Start();
    for (int lang : {0, 1}) {
        CurrentLanguage = lang;
        frmMenu->UpdateMenu();
        TBitmap* bitmap = frmMenu->ImgMenu->Picture()->Bitmap();
        const int width = bitmap->Width();
        // Five bands of 28 pixels make 140.
        ASSERT_EQ(bitmap->Height(), 140);
        // The width: the widest text of the language plus 38.
        TBitmap measure;
        measure.SetSize(1, 1);
        measure.Canvas()->Font()->SetName(TfrmMenu::BandFontName());
        // Measured with the band font at height -14, the same font the menu draws its texts with.
        measure.Canvas()->Font()->SetHeight(-14);
        int widest = 0;
        for (const auto& text : ModeMenuTexts) widest = std::max(widest, measure.Canvas()->TextWidth(text[lang]));
        EXPECT_EQ(width, widest + 38) << lang;
        EXPECT_EQ(frmMenu->Width(), width);

        TCanvas* c = bitmap->Canvas();
        // The frame pixels are grey 106: top-left, right edge and bottom row.
        EXPECT_EQ(c->Pixel(0, 0), RGB(106, 106, 106));
        EXPECT_EQ(c->Pixel(width - 1, 70), RGB(106, 106, 106));
        EXPECT_EQ(c->Pixel(40, 139), RGB(106, 106, 106));
        for (int row = 0; row < 5; ++row) {
            const int top = 28 * row;
            // Each band's colour is sampled 3 pixels inside its top-left corner.
            EXPECT_EQ(c->Pixel(3, top + 3), TfrmMenu::Bands[row].color) << row;
            // The white text ends at most 19 pixels from the right edge,
            // and nothing of it lies right of that.
            int rightmostWhite = -1;
            for (int y = top + 1; y < top + 27; ++y)
                for (int x = 1; x < width - 1; ++x)
                    if (c->Pixel(x, y) == clWhite) rightmostWhite = std::max(rightmostWhite, x);
            // The rightmost white pixel must lie between 23 and 20 pixels from the right edge, so
            // the texts are right-aligned with a 19-pixel margin.
            EXPECT_LE(rightmostWhite, width - 19 - 1) << row;
            EXPECT_GE(rightmostWhite, width - 19 - 4) << row;
        }
        SaveBitmap(bitmap, lang ? L"mode_menu_ru.png" : L"mode_menu_en.png");
    }
}

TEST_F(MainWindowTest, ModeMenuHidesWhenItLosesActivation) {
    Start();
    frmMenu->Show();
    ASSERT_TRUE(frmMenu->Visible());
    // The menu hides itself on deactivation; no message pump is needed.
    SendMessageW(frmMenu->Handle(), WM_ACTIVATE, WA_INACTIVE, 0);
    EXPECT_FALSE(frmMenu->Visible());
}

// ---- Language layout ---------------------------------------------------------------

class MainLayoutTest : public MainWindowTest, public ::testing::WithParamInterface<int> {};

TEST_P(MainLayoutTest, OverviewFollowsTheFixedLayoutRules) {
    // Parameter 0 stores English and 1 stores Russian. The layout rules must hold in both.
    StoreWriteString(kKeySettings, L"lang", GetParam() ? L"Russian" : L"English");
    StartShown();
    TfrmMain* m = frmMain;
    EXPECT_EQ(Right(m->LbTab1), m->LbTab2->Left() - 33);
    // The left captions end at x 174, and the animations start at x 182.
    EXPECT_EQ(Right(m->LbMain1), 174);
    EXPECT_EQ(Right(m->LbMain2), 174);
    EXPECT_EQ(m->JvGIF3->Left(), 182);
    EXPECT_EQ(m->JvGIF4->Left(), 182);
    EXPECT_GE(m->LbMain3_v->Left(), Right(m->JvGIF3) + 5);
    EXPECT_EQ(m->LbMain3_t->Left(), Right(m->LbMain3_v) + 3);
    EXPECT_EQ(std::max(Right(m->LbMain3), Right(m->LbMain4)), 174);
    EXPECT_EQ(m->LbMain3->Left(), m->LbMain4->Left());

    TFcBmpButton* button = m->FcBtnBlockMode;
    EXPECT_EQ(Right(button), 650);
    EXPECT_GE(button->Width(), 131);
    // The mode button is at least 131 pixels wide and wide enough for every mode text of the
    // language, so switching modes never resizes it.
    for (const auto& text : ModeButtonTexts) EXPECT_GE(button->Width(), button->CalcAutoSizeWidth(text[GetParam()]));
    EXPECT_EQ(button->Caption(), ModeButtonTexts[0][GetParam()]);
    EXPECT_EQ(Right(m->LbMain5), button->Left() - 11);
    EXPECT_EQ(Right(m->LbMain6), Right(m->LbMain5));
    EXPECT_EQ(Right(m->LbMain7), m->ImgRange7->Left() - 11);
    EXPECT_EQ(Right(m->LbMain8), m->ImgRange8->Left() - 11);
    EXPECT_EQ(m->LbMain3_t->Caption(), GetParam() ? L"КБ" : L"KB");
    ShowCountedRules();
    Pump(30);
    SaveScreenshot(m->Handle(), GetParam() ? L"main_overview_ru.png" : L"main_overview_en.png");

    // A wide badge pushes its caption left; once the protection caption
    // would come within 10 pixels, it moves left with the mode caption.
    const int gap5 = m->LbMain5->Left(), gap6 = m->LbMain6->Left();
    // Placing the badge 11 pixels right of LbMain6 forces the push. LbMain6 moves left until its
    // right edge is 10 pixels from LbMain7, and LbMain5 moves by the same amount.
    m->ImgRange7->SetLeft(Right(m->LbMain6) + 11);
    m->LayoutOverview();
    const int moved = gap6 - m->LbMain6->Left();
    EXPECT_GT(moved, 0);
    EXPECT_EQ(gap5 - m->LbMain5->Left(), moved);
    EXPECT_EQ(Right(m->LbMain6) + 10, m->LbMain7->Left());
}

INSTANTIATE_TEST_SUITE_P(Languages, MainLayoutTest, ::testing::Values(0, 1));

// Every window of the program, made in the program's order.
class AllWindowsTest : public MainWindowTest {
protected:
    void TearDown() override {
        // The program's windows are freed before the base cleanup frees the menu and main window.
        FreeProgramWindows();
        MainWindowTest::TearDown();
    }
    void StartAll() {
        CreateProgramWindows();
        frmMain->ShowMainWindow();
        Pump(80);
    }
    // The system's window text, which windowed buttons carry separately from their caption
    // property. At most 127 characters are read.
    static std::wstring WindowText(TWinControl* control) {
        wchar_t text[128] = {};
        GetWindowTextW(control->Handle(), text, 128);
        return text;
    }
};

// Every page with a back button shows it from the page's first show, in
// the program's order of making the windows: on the screen, inside its page,
// in the button's grey.
TEST_F(AllWindowsTest, EveryPageShowsItsBackButtonFromItsFirstShow) {
    StartAll();
    struct Page {
        int tab;
        const char* name;
        TImage* back;
    };
    const Page pages[] = {{2, "statistics", frmStats->ImgBtnBack},
                          {3, "connections", FrmConnects->ImgBtnBack},
                          {4, "settings", frmSettings->ImgBtnBack},
                          {5, "allowed list", frmRulesTrust->ImgBtnBack},
                          {6, "blocked list", frmRulesBlock->ImgBtnBack}};
    for (const Page& page : pages) {
        frmMain->SetActiveTab(page.tab, 1);
        frmMain->Repaint();
        Pump(60);
        TImage* back = page.back;
        ASSERT_NE(back, nullptr) << page.name;
        EXPECT_TRUE(back->Visible()) << page.name;
        // The back button must be wider than 40 pixels, lie inside its parent, and be more than
        // one third grey 152 where it shows on the screen.
        EXPECT_GT(back->Width(), 40) << page.name;
        EXPECT_GE(back->Left(), 0) << page.name;
        EXPECT_LE(back->Left() + back->Width(), back->Parent()->ClientWidth()) << page.name;
        // The button's grey on the screen where it lies.
        const RECT r = ScreenBounds(back);
        TestDib dib(r.right - r.left, r.bottom - r.top);
        HDC screen = GetDC(nullptr);
        BitBlt(dib.dc, 0, 0, dib.width, dib.height, screen, r.left, r.top, SRCCOPY);
        ReleaseDC(nullptr, screen);
        int grey = 0;
        for (int y = 0; y < dib.height; ++y)
            for (int x = 0; x < dib.width; ++x) grey += dib.At(x, y) == RGB(152, 152, 152);
        EXPECT_GT(grey, dib.width * dib.height / 3) << page.name;
    }
}

// The main window's grey band under its top band is the only one above a
// page: the page's first rows are the page's white, on every page. Each page
// is also saved as the main window shows it.
TEST_F(AllWindowsTest, OneGreyBandAboveEveryPage) {
    StartAll();
    const struct {
        int tab;
        const char* name;
        const wchar_t* picture;
    } pages[] = {{2, "statistics", L"main_stats.png"},
                 {3, "connections", L"main_connections.png"},
                 {4, "settings", L"main_settings.png"},
                 {5, "allowed list", L"main_rules_trusted.png"},
                 {6, "blocked list", L"main_rules_blocked.png"}};
    const RECT band = ScreenBounds(frmMain->ImgMainStrip);
    for (const auto& page : pages) {
        frmMain->SetActiveTab(page.tab, 1);
        frmMain->Repaint();
        Pump(60);
        SaveScreenshot(frmMain->Handle(), page.picture);
        // Two columns where no page draws anything in its first 20 rows.
        TestDib dib(frmMain->Width(), 20);
        HDC screen = GetDC(nullptr);
        // The 20 rows directly under the main window's strip are copied from the screen. Columns
        // 300 and 450 must be pure white there on every page.
        BitBlt(dib.dc, 0, 0, dib.width, dib.height, screen, band.left, band.bottom, SRCCOPY);
        ReleaseDC(nullptr, screen);
        for (int x : {300, 450})
            for (int y = 0; y < dib.height; ++y)
                EXPECT_EQ(dib.At(x, y), RGB(255, 255, 255)) << page.name << " at " << x << ", " << y;
        // The main band itself is there above it.
        EXPECT_NE(frmMain->ImgMainStrip->Picture()->Bitmap()->Canvas()->Pixel(300, 10), clWhite) << page.name;
    }
}

// Choosing a language in the settings page's list re-captions every window
// there is and stores the choice; windowed buttons carry it as their text.
TEST_F(AllWindowsTest, ChoosingALanguageReCaptionsEveryWindowAndStoresIt) {
    StartAll();
    EXPECT_EQ(frmMain->LbTab1->Caption(), MainTabLabels[0][0]);
    EXPECT_EQ(WindowText(frmSettings->FcBtnUpdate), L"UPDATE");

    frmSettings->CBLang->SetItemIndex(1);
    frmSettings->CBLangChange(frmSettings->CBLang);
    Pump(30);
    // The language list stores the name in lower case.
    EXPECT_EQ(Setting(L"lang"), L"russian");
    EXPECT_EQ(CurrentLanguage, 1);
    EXPECT_EQ(frmMain->LbTab1->Caption(), MainTabLabels[0][1]);
    EXPECT_EQ(frmMain->LbMain1->Caption(), OverviewJournal[1]);
    EXPECT_EQ(frmMain->PopupItem2->Caption(), TrayMainWindow[1]);
    EXPECT_EQ(frmMain->FcBtnBlockMode->Caption(), ModeButtonTexts[0][1]);
    EXPECT_EQ(WindowText(frmMain->FcBtnBlockMode), ModeButtonTexts[0][1]);
    EXPECT_EQ(frmSettings->LbSetTitle->Caption(), SettingsTitle[1]);
    EXPECT_EQ(WindowText(frmSettings->FcBtnUpdate), L"ОБНОВИТЬ");
    EXPECT_EQ(frmRulesTrust->LbTitle->Caption(), L"РАЗРЕШЕННЫЕ ПРИЛОЖЕНИЯ И IP АДРЕСА");
    EXPECT_EQ(frmRulesBlock->LbTitle->Caption(), L"ЗАПРЕЩЕННЫЕ ПРИЛОЖЕНИЯ И IP АДРЕСА");
    EXPECT_EQ(frmStats->LbStatsTitle->Caption(), StatsTitle[1]);
    EXPECT_EQ(FrmConnects->LbConnTitle->Caption(), ConnectsTitle[1]);
    EXPECT_EQ(frmEvents->LbEventsCap->Caption(), EventsTitle[1]);
    EXPECT_EQ(frmDialogs->FcBtnOk4->Caption(), RuleBtnAdd[1]);
    EXPECT_EQ(WindowText(frmDialogs->FcBtnOk4), RuleBtnAdd[1]);

    // Switches back to English and checks a few windows to show the change works both ways.
    frmSettings->CBLang->SetItemIndex(0);
    frmSettings->CBLangChange(frmSettings->CBLang);
    EXPECT_EQ(Setting(L"lang"), L"english");
    EXPECT_EQ(frmMain->LbTab1->Caption(), MainTabLabels[0][0]);
    EXPECT_EQ(frmDialogs->FcBtnOk4->Caption(), RuleBtnAdd[0]);
    EXPECT_EQ(frmStats->LbStatsTitle->Caption(), StatsTitle[0]);
}

// Rules written straight below the open list key, as the program writes
// them: trusted ones first, every fifth an address.
void WriteRules(int trusted, int blocked) {
    // Rules are written straight under the open list key, one subkey per rule, named by
    // GetPathHash of the path, or of "ip:0" for an address rule.
    const UniqueHKey rules = StoreOpen(kKeyRules, true, true);
    ASSERT_TRUE(rules);
    for (int i = 0; i < trusted + blocked; ++i) {
        // Every fifth rule is an address. Its address is built from the index, so rule 300 gets
        // 10.0.1.44. The vendor folder repeats every 300 rules.
        const bool address = i % 5 == 0;
        const std::wstring path =
            L"C:\\Program Files\\Vendor " + std::to_wstring(i % 300) + L"\\tool" + std::to_wstring(i) + L".exe";
        const std::wstring ip = L"10." + std::to_wstring(i / 65536) + L"." + std::to_wstring(i / 256 % 256) + L"." +
                                std::to_wstring(i % 256);
        UniqueHKey rule;
        ASSERT_EQ(RegCreateKeyExW(rules.get(), GetPathHash(address ? ip + L":0" : path).c_str(), 0, nullptr, 0,
                                  KEY_WRITE | kRegistryView, nullptr, rule.put(), nullptr),
                  ERROR_SUCCESS);
        StoreWriteKeyString(rule.get(), L"path", address ? L"" : path);
        StoreWriteKeyString(rule.get(), L"text", L"");
        StoreWriteKeyString(rule.get(), L"ip", address ? ip : L"");
        StoreWriteKeyDword(rule.get(), L"port", 0);
        StoreWriteKeyDword(rule.get(), L"ptype", address ? 1 : 0);
        StoreWriteKeyString(rule.get(), L"datetime", std::to_wstring(1700000000 + i * 60));
        // The first trusted rules get enable "1", and the rest get "2".
        StoreWriteKeyString(rule.get(), L"enable", i < trusted ? L"1" : L"2");
    }
}

// Asks a window something from a thread of its own all the while, and keeps
// the longest wait for an answer: how long the window's thread left it
// unanswered.
class AnswerWatch {
public:
    explicit AnswerWatch(HWND window) : window_(window) {
        // The thread starts right away and asks until Stop.
        thread_ = CreateThread(nullptr, 0, &AnswerWatch::Run, this, 0, nullptr);
    }
    ~AnswerWatch() { Stop(); }
    AnswerWatch(const AnswerWatch&) = delete;
    AnswerWatch& operator=(const AnswerWatch&) = delete;

    // The longest wait, in milliseconds, once the thread has ended; the
    // window's thread answers its last question meanwhile.
    DWORD Stop() {
        if (thread_) {
            // Sets the flag, then keeps pumping while it waits. The watched window is on this
            // thread, so the thread's last SendMessageTimeout can only be answered here; a plain
            // wait would hang for up to 60 seconds.
            InterlockedExchange(&stop_, 1);
            while (WaitForSingleObject(thread_, 10) == WAIT_TIMEOUT) ProcessMessages();
            CloseHandle(thread_);
            thread_ = nullptr;
        }
        // Read only after the thread has ended, so no write can still be in flight.
        return longest_;
    }

private:
    static DWORD WINAPI Run(void* self) {
        auto* watch = static_cast<AnswerWatch*>(self);
        while (InterlockedCompareExchange(&watch->stop_, 0, 0) == 0) {
            const DWORD asked = GetTickCount();
            DWORD_PTR result = 0;
            // A 60-second timeout, so even a long stall ends in a measured wait rather than a lost
            // one.
            SendMessageTimeoutW(watch->window_, WM_NULL, 0, 0, SMTO_NORMAL, 60000, &result);
            // Unsigned subtraction of tick counts stays right across a tick-count wrap.
            watch->longest_ = std::max(watch->longest_, GetTickCount() - asked);
            Sleep(20);
        }
        return 0;
    }

    HWND window_;
    HANDLE thread_ = nullptr;
    LONG stop_ = 0;
    DWORD longest_ = 0;
};

// A long tree read at start: a rule list opened 1-2 s after the main window
// shows does not read the tree again on the window's thread, which keeps
// answering while the worker reads; the list shows that it is being read and
// fills when the read ends, and the overview's counts say that they are
// coming until then, never a 0 that is not so.
TEST_F(AllWindowsTest, AListOpenedWhileALongTreeIsReadLeavesTheWindowAnswering) {
    // 20000 rule keys make the worker's read long enough to still be running when the list opens.
    constexpr int kTrusted = 12000, kBlocked = 8000;
    ASSERT_NO_FATAL_FAILURE(WriteRules(kTrusted, kBlocked));
    const std::wstring trusted = std::to_wstring(kTrusted), blocked = std::to_wstring(kBlocked);
    std::vector<std::wstring> shownCounts;
    // Records each distinct pair of overview count captions: blocked count, then trusted count.
    // Later checks can then see every state the labels passed through.
    const auto lookAtCounts = [&] {
        const std::wstring shown = frmMain->LbMain2_v->Caption() + L" / " + frmMain->LbMain2_v3->Caption();
        if (shownCounts.empty() || shownCounts.back() != shown) shownCounts.push_back(shown);
    };

    CreateProgramWindows();
    // Making the windows starts the read on a worker; it must still be going before the window
    // shows.
    ASSERT_TRUE(RuleRecordsBeingRead());
    lookAtCounts();
    frmMain->ShowMainWindow();
    AnswerWatch watch(frmMain->Handle());
    const DWORD shown = GetTickCount();
    while (GetTickCount() - shown < 1500) {
        Pump(20);
        lookAtCounts();
    }
    ASSERT_TRUE(RuleRecordsBeingRead()) << "the tree was read before the list could be opened";
    const DWORD opening = GetTickCount();
    frmMain->SetActiveTab(5, 1);
    // Opening the list is timed on this thread. More than 1.5 seconds would mean it read the tree
    // itself.
    const DWORD openMs = GetTickCount() - opening;
    Pump(50);
    lookAtCounts();
    EXPECT_TRUE(frmRulesTrust->PanelReading->Visible());
    EXPECT_EQ(frmRulesTrust->LbReading->Caption(), RulesBeingRead[0]);
    SaveScreenshot(frmMain->Handle(), L"main_rules_being_read.png");

    // Waits up to 300 seconds for the worker to end and the trusted list to fill.
    EXPECT_TRUE(PumpUntil(
        [&] {
            lookAtCounts();
            return !RuleRecordsBeingRead() && frmRulesTrust->VSTRules1->RootNodeCount() > 0;
        },
        300000));
    Pump(100);
    lookAtCounts();
    const DWORD longestWait = watch.Stop();

    EXPECT_LT(openMs, 1500u) << "opening the list read the tree";
    EXPECT_LT(longestWait, 3000u) << "the window's thread did not answer for that long";
    EXPECT_FALSE(frmRulesTrust->PanelReading->Visible());
    EXPECT_EQ(frmRulesTrust->VSTRules1->RootNodeCount(), static_cast<unsigned>(kTrusted));
    EXPECT_EQ(frmRulesBlock->VSTRules1->RootNodeCount(), static_cast<unsigned>(kBlocked));
    // Coming, then each list's count as its list fills; nothing else.
    ASSERT_FALSE(shownCounts.empty());
    // Allowed sequence: both counts still coming, then the trusted count alone, then both.
    EXPECT_EQ(shownCounts.front(), L"\u2026 / \u2026");
    EXPECT_EQ(shownCounts.back(), blocked + L" / " + trusted);
    for (const std::wstring& counts : shownCounts)
        EXPECT_TRUE(counts == L"\u2026 / \u2026" || counts == L"\u2026 / " + trusted ||
                    counts == blocked + L" / " + trusted)
            << Narrow(counts);
}

// The first and last columns where two pictures of one place differ (-1
// when they are alike): where words drawn in one of them lie.
std::pair<int, int> DifferingColumns(const TestDib& one, const TestDib& other) {
    // Scans column by column and stops a column at its first difference, so each column costs at
    // most one full pass.
    int first = -1, last = -1;
    for (int x = 0; x < one.width; ++x)
        for (int y = 0; y < one.height; ++y)
            if (one.At(x, y) != other.At(x, y)) {
                if (first < 0) first = x;
                last = x;
                break;
            }
    return {first, last};
}

// Every mode's caption on the overview's and the settings page's mode
// buttons, in both languages, lies whole left of the room of the mode's
// picture at the button's right. The captions are measured on the screen:
// the columns where the button with its caption differs from the button
// without one. Each button is also saved as it shows, mode by mode.
TEST_F(AllWindowsTest, EveryModeCaptionFitsBesideTheModePictureInBothLanguages) {
    StartAll();
    struct Button {
        const char* name;
        int tab;
        TFcBmpButton* button;
        TControl* caption;  // the line's caption left of the button
    };
    // Each button is paired with its line's caption label, which is included in the saved shot.
    const Button buttons[] = {{"overview", 1, frmMain->FcBtnBlockMode, frmMain->LbMain5},
                              {"settings page", 4, frmSettings->FcBtnBlockMode, frmSettings->LbSetMode}};
    const wchar_t* codes[] = {L"1", L"2", L"0", L"10", L"20"};
    const auto screen = [](RECT r) {
        auto dib = std::make_unique<TestDib>(r.right - r.left, r.bottom - r.top);
        HDC dc = GetDC(nullptr);
        BitBlt(dib->dc, 0, 0, dib->width, dib->height, dc, r.left, r.top, SRCCOPY);
        ReleaseDC(nullptr, dc);
        return dib;
    };
    // Each button as it shows in each mode and language, for a person: the
    // overview's in English and Russian, then the settings page's.
    std::vector<std::vector<std::unique_ptr<TestDib>>> sheet(4);
    for (int lang : {0, 1}) {
        frmSettings->CBLang->SetItemIndex(lang);
        frmSettings->CBLangChange(frmSettings->CBLang);
        for (const Button& b : buttons) {
            frmMain->SetActiveTab(b.tab, -1);
            for (const wchar_t* code : codes) {
                SCOPED_TRACE(std::string(b.name) + (lang ? ", Russian" : ", English") + ", mode " + Narrow(code));
                frmMain->SetActiveBlockMode2(code);
                TFcBmpButton* button = b.button;
                const std::wstring caption = button->Caption();
                // BlockModeToIndex counts from 1, so subtracting 1 indexes the caption table.
                ASSERT_EQ(caption, ModeButtonTexts[BlockModeToIndex(code) - 1][lang]);
                frmMain->Repaint();
                Pump(40);
                RECT line{};
                GetWindowRect(button->Handle(), &line);
                const RECT words = ScreenBounds(b.caption);
                // The saved area covers the caption label and the button, with 12 pixels to the
                // left, 8 above and below, and 6 to the right.
                const RECT shownLine{std::min(words.left, line.left) - 12, std::min(words.top, line.top) - 8,
                                     line.right + 6, line.bottom + 8};
                sheet[static_cast<size_t>((b.tab == 1 ? 0 : 2) + lang)].push_back(screen(shownLine));

                // Without the picture: the caption alone, against the bare face.
                const TOnAfterDraw afterDraw = button->OnAfterDraw;
                button->OnAfterDraw = {};
                button->Repaint();
                Pump(30);
                const auto withCaption = screen(line);
                button->SetCaption(L"");
                button->Repaint();
                Pump(30);
                const auto bare = screen(line);
                button->SetCaption(caption);
                button->OnAfterDraw = afterDraw;
                button->Repaint();

                const auto [first, last] = DifferingColumns(*withCaption, *bare);
                ASSERT_GE(first, 0) << "no caption drawn";
                TBitmap measure;
                measure.Canvas()->Font()->Assign(button->Font());
                // The drawn span must be at least the measured text width minus 2, so the caption
                // is not cut.
                EXPECT_GE(last - first + 1, measure.Canvas()->TextWidth(caption) - 2) << "the caption is cut";
                // The caption's last column must lie left of the space kept for the picture at the
                // button's right.
                EXPECT_LT(last, button->Width() - kBlockModePictureRoom) << "the caption runs under the picture";
            }
        }
    }
    // The language is set back to English for the rest of the run.
    frmSettings->CBLang->SetItemIndex(0);
    frmSettings->CBLangChange(frmSettings->CBLang);

    // One mode a row, one column each.
    std::vector<int> widths, heights(std::size(codes), 0);
    for (const auto& column : sheet) {
        int w = 0;
        for (size_t row = 0; row < column.size(); ++row) {
            w = std::max(w, column[row]->width);
            heights[row] = std::max(heights[row], column[row]->height);
        }
        widths.push_back(w);
    }
    TestDib picture(std::accumulate(widths.begin(), widths.end(), 0),
                    std::accumulate(heights.begin(), heights.end(), 0), RGB(255, 255, 255));
    int x = 0;
    for (size_t c = 0; c < sheet.size(); ++c) {
        int y = 0;
        for (size_t row = 0; row < sheet[c].size(); ++row) {
            const TestDib& shot = *sheet[c][row];
            BitBlt(picture.dc, x, y, shot.width, shot.height, shot.dc, 0, 0, SRCCOPY);
            y += heights[row];
        }
        x += widths[c];
    }
    GdiFlush();
    pngwrite::Write(L"main_mode_buttons.png", picture.bits, picture.width, picture.height);
}

// The settings page of a program that starts with protection off, in either
// language, as a person sees it when the page is opened: the link that turns
// protection on shows its words whole, inside the page's right margin (that
// of the back button). The words are found on the screen: the columns of the
// page's rows under the link that differ from the same rows with the link
// hidden. The page is saved as it shows, alone, as settings_en.png is.
TEST_F(AllWindowsTest, WithProtectionOffTheSettingsLinkShowsWholeInBothLanguages) {
    // Stored once; each language's StartAll reads it again.
    StoreWriteString(kKeySettings, L"GuardState", L"0");
    for (int lang : {0, 1}) {
        SCOPED_TRACE(lang ? "Russian" : "English");
        StoreWriteString(kKeySettings, L"lang", lang ? L"russian" : L"english");
        // Each language gets freshly made windows, and FreeProgramWindows at the end of the loop
        // frees them again.
        StartAll();
        frmMain->SetActiveTab(4, 1);
        // The rule counts as the page shows them once the empty lists are
        // read: the worker's end runs on this thread, when the program's
        // message loop is idle.
        EXPECT_TRUE(PumpUntil([] { return !CheckSynchronize() && !RuleRecordsBeingRead(); }, 10000));
        TLabel* link = frmSettings->LbSetGuard2;
        ASSERT_EQ(link->Caption(), SettingsProtectionButton[1][lang]);
        const auto rowsUnderTheLink = [&] {
            frmMain->Repaint();
            Pump(40);
            // A strip as wide as the page body, at the link's rows, copied from the screen.
            const RECT page = ScreenBounds(frmSettings->PanelBody);
            const RECT words = ScreenBounds(link);
            auto dib = std::make_unique<TestDib>(page.right - page.left, words.bottom - words.top);
            HDC screen = GetDC(nullptr);
            BitBlt(dib->dc, 0, 0, dib->width, dib->height, screen, page.left, words.top, SRCCOPY);
            ReleaseDC(nullptr, screen);
            return dib;
        };
        const auto shown = rowsUnderTheLink();
        SaveScreenshot(frmSettings->Handle(), lang ? L"settings_off_ru.png" : L"settings_off_en.png");
        link->SetVisible(false);
        const auto bare = rowsUnderTheLink();
        link->SetVisible(true);
        const auto [first, last] = DifferingColumns(*shown, *bare);
        ASSERT_GE(first, 0) << "the link is not drawn";
        TBitmap measure;
        measure.Canvas()->Font()->Assign(link->Font());
        EXPECT_GE(last - first + 1, measure.Canvas()->TextWidth(link->Caption()) - 2) << "the link is cut";
        // The link must end more than 30 pixels left of the page body's right edge.
        EXPECT_LT(last, frmSettings->PanelBody->ClientWidth() - 30) << "the link runs into the page's margin";
        FreeProgramWindows();
    }
}

// ---- Guard state and block mode -----------------------------------------------------

TEST_F(MainWindowTest, BlockModeCodesTable) {
    StartShown();
    TfrmMain* m = frmMain;
    TMenuItem* items[] = {m->PopupItem1_1, m->PopupItem1_2, m->PopupItem1_3, m->PopupItem1_4, m->PopupItem1_5};
    struct Case {
        const wchar_t* code;
        const wchar_t* stored;
        intptr_t tag;
        const wchar_t* caption;
        int item;
    } cases[] = {{L"10", L"10", 4, L"ALLOW ALLOWED", 3}, {L"20", L"20", 4, L"BLOCK BLOCKED", 4},
                 {L"2", L"2", 2, L"ALLOW", 1},           {L"0", L"0", 3, L"BLOCK", 2},
                 {L"", L"1", 1, L"TRAINING", 0},         {L"1", L"1", 1, L"TRAINING", 0}};
    for (const Case& c : cases) {
        m->SetActiveBlockMode2(c.code);
        EXPECT_EQ(Setting(L"TrafBlockMode"), c.stored) << c.code;
        EXPECT_EQ(Globalparams.BlockMode, c.stored) << c.code;
        EXPECT_EQ(m->FcBtnBlockMode->Tag(), c.tag) << c.code;
        EXPECT_EQ(m->FcBtnBlockMode->Caption(), c.caption) << c.code;
        EXPECT_TRUE(m->FcBtnBlockMode->GraveText()) << c.code;
        for (int i = 0; i < 5; ++i) EXPECT_EQ(items[i]->Checked(), i == c.item) << c.code << " item " << i;
    }

    // "10" and "20" share the pictures.
    m->SetActiveBlockMode2(L"10");
    // Copies are taken at "10", so the check after switching to "20" is not comparing an object
    // with itself.
    TBitmap up10;
    up10.Assign(m->FcBtnBlockMode->Bitmaps()->Up());
    TBitmap tools10;
    tools10.Assign(m->ImgBtnTools->Picture()->Bitmap());
    m->SetActiveBlockMode2(L"20");
    TBitmap* up20 = m->FcBtnBlockMode->Bitmaps()->Up();
    for (int x : {5, 40, 70, 120}) EXPECT_EQ(up10.Canvas()->Pixel(x, 16), up20->Canvas()->Pixel(x, 16)) << x;
    EXPECT_EQ(tools10.Canvas()->Pixel(11, 11), m->ImgBtnTools->Picture()->Bitmap()->Canvas()->Pixel(11, 11));

    // An unknown code writes nothing and unchecks every item.
    m->SetActiveBlockMode2(L"11");
    EXPECT_EQ(Setting(L"TrafBlockMode"), L"20");
    EXPECT_EQ(Globalparams.BlockMode, L"20");
    for (TMenuItem* item : items) EXPECT_FALSE(item->Checked());
}

TEST_F(MainWindowTest, GuardStateWithAndWithoutTheDialog) {
    StartShown();
    TfrmMain* m = frmMain;

    // No dialog asked: straight off.
    m->SetGuardState(false, false);
    EXPECT_EQ(Setting(L"GuardState"), L"0");
    EXPECT_FALSE(Globalparams.GuardState);
    EXPECT_TRUE(m->PopupItem10->Visible());
    EXPECT_TRUE(Dialogs::shown.empty());
    Pump(80);
    ShowCountedRules();
    Pump(30);
    SaveScreenshot(m->Handle(), L"main_protection_off.png");

    // On again with the dialog: written, and the message shows.
    m->SetGuardState(true, true);
    // Turning on with the question shows the turn-on message, whose answer is always OK.
    EXPECT_EQ(Setting(L"GuardState"), L"1");
    EXPECT_TRUE(Globalparams.GuardState);
    EXPECT_EQ(Dialogs::shown, std::vector<std::wstring>{L"dlgGuardOn"});
    EXPECT_FALSE(m->PopupItem10->Visible());
    Pump(80);
    SaveScreenshot(m->Handle(), L"main_protection_on.png");

    // Off through the tile: asked first; No leaves it on and writes nothing.
    Dialogs::shown.clear();
    // The stored value is deleted first, so its absence afterwards proves the refused turn-off
    // wrote nothing.
    StoreDeleteValue(kKeySettings, L"GuardState");
    m->FrGuardBlock1->ImgFon->Click();
    EXPECT_EQ(Dialogs::shown, std::vector<std::wstring>{L"dlgGuardOff"});
    EXPECT_TRUE(Globalparams.GuardState);
    EXPECT_FALSE(StoreValueExists(kKeySettings, L"GuardState"));

    // Yes switches it off.
    Dialogs::answer = mrYes;
    m->FrGuardBlock1->LbGuardLink->Click();
    EXPECT_FALSE(Globalparams.GuardState);
    EXPECT_EQ(Setting(L"GuardState"), L"0");

    // A busy dialog window refuses: nothing asked, nothing changes.
    Dialogs::shown.clear();
    Dialogs::active = true;
    // With a busy dialog the turn-on item asks nothing and changes nothing.
    m->PopupItem10->Click();
    EXPECT_TRUE(Dialogs::shown.empty());
    EXPECT_FALSE(Globalparams.GuardState);
    EXPECT_EQ(Setting(L"GuardState"), L"0");
}

TEST_F(MainWindowTest, UpdateGuardControlsShowsTheStateEverywhere) {
    Start();
    TfrmMain* m = frmMain;
    for (bool on : {false, true}) {
        Globalparams.GuardState = on;
        m->UpdateGuardControls();
        // Each state has its own four-frame image list, animated every 135 milliseconds.
        EXPECT_EQ(m->TrayIcon1->Icons(), on ? m->ImgsTrayIcon1 : m->ImgsTrayIcon2) << on;
        EXPECT_EQ(m->TrayIcon1->Icons()->Count(), 4) << on;
        EXPECT_TRUE(m->TrayIcon1->Animate()) << on;
        EXPECT_EQ(m->TrayIcon1->AnimateInterval(), 135u) << on;
        ASSERT_NE(m->TrayIcon1->Icon(), nullptr);
        EXPECT_EQ(m->PopupItem10->Visible(), !on) << on;
        // After an update, the guard tile's fade value is 100, full strength.
        EXPECT_EQ(m->FrGuardBlock1->FFadeValue, 100);
    }
    // The activity animations run while protection is on and the window
    // shows, and stand still while it is hidden in the tray.
    for (bool shown : {false, true, false}) {
        if (shown)
            m->ShowMainWindow();
        else
            m->Hide();
        for (bool on : {false, true}) {
            Globalparams.GuardState = on;
            m->UpdateGuardControls();
            EXPECT_EQ(m->JvGIF3->Animate(), on && shown) << on << shown;
            EXPECT_EQ(m->JvGIF4->Animate(), on && shown) << on << shown;
        }
    }
    // Hiding and showing alone stop and start them.
    m->ShowMainWindow();
    EXPECT_TRUE(m->JvGIF3->Animate());
    m->Hide();
    EXPECT_FALSE(m->JvGIF3->Animate());
    m->ShowMainWindow();
    EXPECT_TRUE(m->JvGIF4->Animate());
}

// A store whose settings cannot be written: the root is a volatile key, under
// which the registry refuses to create the lasting "Settings" key.
class UnwritableSettingsTest : public MainWindowTest {
protected:
    // A subkey of the scratch root, made volatile below.
    std::wstring volatilePath = store.path() + L"\\volatile";
    void SetUp() override {
        MainWindowTest::SetUp();
        HKEY key = nullptr;
        // The registry refuses lasting keys under a volatile one, so every later settings write
        // fails. The probe confirms it before the test starts.
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, volatilePath.c_str(), 0, nullptr, REG_OPTION_VOLATILE,
                                  KEY_ALL_ACCESS | KEY_WOW64_32KEY, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        RegCloseKey(key);
        SetStoreRoot(HKEY_CURRENT_USER, volatilePath);
        ASSERT_FALSE(SetSetingsRegistry(L"probe", L"1"));
    }
};

TEST_F(UnwritableSettingsTest, AFailedWriteByTheUserKeepsTheStateAndItsDisplay) {
    // Start-up shows the stored (here: missing, so training) mode whatever
    // the write-back does.
    StartShown();
    TfrmMain* m = frmMain;
    EXPECT_EQ(Globalparams.BlockMode, L"1");
    EXPECT_EQ(m->FcBtnBlockMode->Tag(), 1);
    EXPECT_TRUE(m->PopupItem1_1->Checked());

    // The mode menu and the tray item: nothing changes.
    m->SetActiveBlockMode2(L"0");
    m->PopupItem1_2->Click();
    EXPECT_EQ(Globalparams.BlockMode, L"1");
    EXPECT_EQ(m->FcBtnBlockMode->Tag(), 1);
    EXPECT_EQ(m->FcBtnBlockMode->Caption(), L"TRAINING");
    EXPECT_TRUE(m->PopupItem1_1->Checked());
    EXPECT_FALSE(m->PopupItem1_2->Checked());

    // The protection switch: still on, and shown so.
    Dialogs::answer = mrYes;
    // Even with a Yes answer, or with no question at all, protection stays on and is shown on.
    m->SetGuardState(false, true);
    EXPECT_TRUE(Globalparams.GuardState);
    EXPECT_FALSE(m->PopupItem10->Visible());
    EXPECT_TRUE(m->JvGIF3->Animate());
    m->SetGuardState(false, false);
    EXPECT_TRUE(Globalparams.GuardState);
}

// ---- Guard tile ------------------------------------------------------------------------

class GuardTileTest : public ::testing::Test {
protected:
    // Made when the fixture is constructed. TearDown frees it, and the tile made with it as owner
    // goes too.
    TForm* form = TCustomForm::New<TForm>(nullptr);
    TFrGuardBlock* tile = nullptr;
    void SetUp() override {
        Globalparams = TGlobalparams{};
        CurrentLanguage = 0;
        form->SetBorderStyle(bsNone);
        form->SetBounds(40, 40, 320, 160);
        form->SetColor(clWhite);
        tile = new TFrGuardBlock(form);
        tile->SetParent(form);
        // Placed at the tile's fixed size, so the pixel regions in the tests refer to known
        // coordinates.
        tile->SetBounds(16, 15, TFrGuardBlock::kWidth, TFrGuardBlock::kHeight);
        tile->Init();
    }
    void TearDown() override {
        form->Free();
        Globalparams = TGlobalparams{};
    }
    TCanvas* Picture() { return tile->ImgFon->Picture()->Bitmap()->Canvas(); }
    // True when any pixel of r passes test. Right and bottom are exclusive.
    bool AnyPixel(RECT r, auto test) {
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                if (test(Picture()->Pixel(x, y))) return true;
        return false;
    }
    // Value and whether the fade goes on after each step.
    std::vector<std::pair<int, bool>> Steps(int n) {
        std::vector<std::pair<int, bool>> seen;
        for (int i = 0; i < n; ++i) {
            // The tile's own timer is passed as the sender, as a timer event would pass it.
            tile->FadeStep(tile->FTimerDoc);
            seen.emplace_back(tile->FFadeValue, tile->FTimerDoc->Enabled());
        }
        return seen;
    }
};
using Seen = std::vector<std::pair<int, bool>>;

TEST_F(GuardTileTest, FadingFromFullDrawsNinetyDownToFiftyThenStops) {
    tile->StartFade(true);
    EXPECT_TRUE(tile->FTimerDoc->Enabled());
    // The fade runs every 200 milliseconds in steps of 10. The step that reaches 50 leaves the
    // timer on; the next step stops it.
    EXPECT_EQ(tile->FTimerDoc->Interval(), 200u);
    EXPECT_EQ(Steps(6), (Seen{{90, true}, {80, true}, {70, true}, {60, true}, {50, true}, {50, false}}));
}

TEST_F(GuardTileTest, InThenOutTurnsBackAtTheCurrentValue) {
    tile->StartFade(true);
    EXPECT_EQ(Steps(2), (Seen{{90, true}, {80, true}}));
    tile->StartFade(false);
    // Reversing at 80 counts back up: 90, then 100, then it stops.
    EXPECT_EQ(Steps(3), (Seen{{90, true}, {100, true}, {100, false}}));
}

TEST_F(GuardTileTest, StartFadeInTheRunningDirectionChangesNothing) {
    tile->StartFade(true);
    Steps(1);
    // A repeated fade in the running direction keeps the value and the direction.
    tile->StartFade(true);
    EXPECT_TRUE(tile->FFadeUp);
    EXPECT_EQ(tile->FFadeValue, 90);
    EXPECT_EQ(Steps(1), (Seen{{80, true}}));
    // Idle at half strength: a new fade in starts and ends at once.
    Steps(4);
    tile->StartFade(true);
    // At 50 and stopped, a new fade in takes one step and stops at once.
    EXPECT_EQ(Steps(1), (Seen{{50, false}}));
}

TEST_F(GuardTileTest, LinkColoursByStateAndHover) {
    struct Case {
        bool on;
        bool enter;
        TColor color;
    } cases[] = {{true, true, RGB(255, 39, 39)},
                 {true, false, RGB(154, 154, 154)},
                 {false, true, RGB(154, 154, 154)},
                 {false, false, RGB(90, 143, 9)}};
    for (const Case& c : cases) {
        Globalparams.GuardState = c.on;
        if (c.enter)
            tile->LbGuardLinkMouseEnter(tile->LbGuardLink);
        else
            tile->LbGuardLinkMouseLeave(tile->LbGuardLink);
        EXPECT_EQ(tile->LbGuardLink->Font()->Color(), c.color) << c.on << c.enter;
        // FInLabel records whether the mouse is over the link.
        EXPECT_EQ(tile->FInLabel, c.enter);
    }
    // Drawn while hovered, the link keeps its hover colour.
    Globalparams.GuardState = true;
    tile->LbGuardLinkMouseEnter(tile->LbGuardLink);
    tile->DrawImage();
    EXPECT_EQ(tile->LbGuardLink->Font()->Color(), RGB(255, 39, 39));
}

TEST_F(GuardTileTest, DrawingOnAndOff) {
    const int W = TFrGuardBlock::kWidth, S = 138;
    // Rough colour tests with channel margins, so small anti-aliasing differences still pass.
    auto green = [](TColor c) { return GetGValue(c) > GetRValue(c) + 40 && GetGValue(c) > GetBValue(c) + 40; };
    auto red = [](TColor c) { return GetRValue(c) > GetGValue(c) + 80; };
    auto dark = [](TColor c) { return GetRValue(c) < 120 && GetGValue(c) < 120 && GetBValue(c) < 120; };
    const RECT stamp{W - 22 - 20, 5, W - 20, 27};
    const RECT percent{W - S - 20, 13, W - 40, 70};
    const RECT third{0, 68, W - S - 48, 92};

    form->Show();
    Globalparams.GuardState = true;
    tile->DrawImage();
    Pump(50);
    EXPECT_TRUE(AnyPixel(stamp, green));
    EXPECT_TRUE(AnyPixel(percent, [](TColor c) { return c == RGB(90, 143, 9); }));
    EXPECT_TRUE(AnyPixel(third, dark));
    EXPECT_EQ(tile->LbGuardLink->Caption(), L"OFF");
    // The link ends 41 pixels left of the tile's right edge in both states.
    EXPECT_EQ(Right(tile->LbGuardLink), W - 41);
    SaveScreenshot(form->Handle(), L"guard_tile_on.png");

    Globalparams.GuardState = false;
    tile->LbGuardLinkMouseLeave(tile->LbGuardLink);
    tile->DrawImage();
    Pump(50);
    // With protection off, the top rows of the stamp area stay pure white.
    EXPECT_FALSE(AnyPixel({W - 22 - 20, 5, W - 20, 9}, [](TColor c) { return c != clWhite; }));
    EXPECT_FALSE(AnyPixel(percent, [](TColor c) { return c == RGB(90, 143, 9); }));
    EXPECT_TRUE(AnyPixel({W - S - 18, 36, W - 30, 80}, red));
    EXPECT_TRUE(AnyPixel(third, dark)) << "the state after \"PROTECTION STATUS:\"";
    EXPECT_EQ(tile->LbGuardLink->Caption(), L"ON");
    EXPECT_EQ(tile->LbGuardLink->Font()->Color(), RGB(90, 143, 9));
    EXPECT_EQ(Right(tile->LbGuardLink), W - 41);
    SaveScreenshot(form->Handle(), L"guard_tile_off.png");

    // Half faded: the document is paler than at full strength.
    Globalparams.GuardState = true;
    tile->DrawImage();
    // A rule line of the document, right of the square.
    const TColor full = Picture()->Pixel(W - 16, 13 + 31);
    tile->FFadeValue = 50;
    tile->DrawImage();
    Pump(50);
    const TColor half = Picture()->Pixel(W - 16, 13 + 31);
    EXPECT_GT(GetRValue(half), GetRValue(full));
    SaveScreenshot(form->Handle(), L"guard_tile_half.png");
}

// The status lines end at a fixed place; a font wider than the tile was made
// for writes them smaller rather than cutting them at the tile's left edge.
TEST_F(GuardTileTest, StatusLinesAreNeverCutAtTheLeftEdge) {
    const int W = TFrGuardBlock::kWidth, S = 138;
    auto dark = [](TColor c) { return GetRValue(c) < 160 && GetGValue(c) < 160 && GetBValue(c) < 160; };
    for (int lang : {0, 1}) {
        for (bool on : {true, false}) {
            SCOPED_TRACE(std::to_string(lang) + (on ? " on" : " off"));
            CurrentLanguage = lang;
            Globalparams.GuardState = on;
            tile->DrawImage();
            // The leftmost column, rows 20 to 94, must have no dark pixel, while the first line's
            // box must have one.
            EXPECT_FALSE(AnyPixel({0, 20, 1, 95}, dark)) << "a line runs into the edge";
            EXPECT_TRUE(AnyPixel({0, 20, W - S - 48, 45}, dark)) << "the first line is there";
        }
    }
}

// ---- The tray menu, painted through its styler -----------------------------------------

TEST_F(MainWindowTest, TrayMenuPaintedThroughItsStyler) {
    Start();
    Globalparams.GuardState = false;
    frmMain->UpdateGuardControls();
    std::vector<TMenuItem*> shown;
    TMenuItem* root = frmMain->StyPopup1->Items();
    for (int i = 0; i < root->Count(); ++i)
        if (root->Items(i)->Visible()) shown.push_back(root->Items(i));
    // With protection off, eight items show, and the turn-on item is second.
    ASSERT_EQ(shown.size(), 8u);
    EXPECT_EQ(shown[1], frmMain->PopupItem10);

    TBitmap sheet;
    sheet.SetPixelFormat(pf32bit);
    int width = 0, height = 0;
    std::vector<SIZE> sizes;
    for (TMenuItem* item : shown) {
        int w = 0, h = 0;
        // Each visible item is measured first. The sheet is as wide as the widest item and as tall
        // as all items together.
        frmMain->StyPopup1->ExpandItemWidth(item, sheet.Canvas(), w, h);
        sizes.push_back({w, h});
        width = std::max(width, w);
        height += h;
    }
    ASSERT_GT(width, 0);
    ASSERT_GT(height, 0);
    sheet.SetSize(width, height);
    int y = 0;
    for (size_t i = 0; i < shown.size(); ++i) {
        // Items are drawn one under another, the third one in its selected look.
        frmMain->StyPopup1->AdvancedDrawItem(shown[i], sheet.Canvas(), {0, y, width, y + sizes[i].cy},
                                             i == 2 ? TOwnerDrawState{odSelected} : TOwnerDrawState{});
        y += sizes[i].cy;
    }
    SaveBitmap(&sheet, L"tray_menu.png");
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // The controls and menu stylers are started before any window is made, and shut down in
    // reverse order after all tests.
    FcCommonStartup();
    StyMenusStartup();
    // A test-only name, so the message differs from any the program itself registers.
    UIMessage = RegisterWindowMessageW(L"VantrelixMainWindowTest");
    const int result = RUN_ALL_TESTS();
    StyMenusShutdown();
    FcCommonShutdown();
    return result;
}
