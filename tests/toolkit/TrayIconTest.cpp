#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WindowTestSupport.h"
#include "toolkit/graphics/Bitmap.h"
#include "toolkit/graphics/Icon.h"
#include "toolkit/graphics/ImageList.h"
#include "toolkit/windows/Menus.h"
#include "toolkit/windows/TrayIcon.h"

namespace {

// What reached the shell, call by call, with the answer; the real call
// still runs.
struct ShellCall {
    DWORD message;
    UINT id;
    UINT flags;
    HICON icon;
    std::wstring tip;
    UINT callback;
    BOOL answer;
};
std::vector<ShellCall> shellCalls;
BOOL shellAnswer = TRUE;  // what the recorder answers in the shell's place
// Only one test reaches the real shell: each icon it deletes costs Wine's
// notification area about two seconds.
bool realShell = false;

BOOL WINAPI RecordShellCall(DWORD message, PNOTIFYICONDATAW data) {
    const BOOL answer = realShell ? Shell_NotifyIconW(message, data) : shellAnswer;
    shellCalls.push_back({message, data->uID, data->uFlags, data->hIcon, data->szTip, data->uCallbackMessage, answer});
    return answer;
}

// The session's notification area: the taskbar window of the desktop
// process, which takes icons only once it exists (a stand-in made by this
// process would not take them).
HWND ShellTaskbar() {
    HWND taskbar = FindWindowW(L"Shell_TrayWnd", nullptr);
    DWORD owner = 0;
    if (taskbar) GetWindowThreadProcessId(taskbar, &owner);
    return owner != 0 && owner != GetCurrentProcessId() ? taskbar : nullptr;
}

// A popup menu that notes how it was shown instead of running a menu loop.
class RecordingPopup : public TPopupMenu {
public:
    using TPopupMenu::TPopupMenu;
    void Popup(int x, int y) override {
        shownAt.push_back({x, y});
        foregroundAtPopup = GetForegroundWindow();
        nullWaitingAtPopup = HasWaitingNull();
    }
    static bool HasWaitingNull() {
        MSG m;
        return PeekMessageW(&m, PopupListWindow(), WM_NULL, WM_NULL, PM_NOREMOVE) != 0;
    }
    std::vector<POINT> shownAt;
    HWND foregroundAtPopup = nullptr;
    bool nullWaitingAtPopup = true;
};

struct ClickLog {
    EventLog log;
    void Click(TObject*) { log.Add(L"click"); }
    void DblClick(TObject*) { log.Add(L"dblclick"); }
    void Down(TObject*, TMouseButton b, TShiftState, int, int) { log.Add(L"down" + std::to_wstring(b)); }
    void Up(TObject*, TMouseButton b, TShiftState, int, int) { log.Add(L"up" + std::to_wstring(b)); }
};

class TrayIconTest : public ::testing::Test {
protected:
    void SetUp() override {
        shellCalls.clear();
        shellAnswer = TRUE;
        realShell = false;
        ShellNotifyIconHook = &RecordShellCall;
        tray = new TTrayIcon(nullptr);
        tray->SetHint(L"Vantrelix Firewall");
        ASSERT_TRUE(tray->LoadIconFromResource(GetModuleHandleW(nullptr), L"TRAYFRAME"));
    }
    void TearDown() override {
        tray->Free();
        ShellNotifyIconHook = &Shell_NotifyIconW;
    }
    void Callback(UINT mouseMessage) {
        SendMessageW(tray->Handle(), TTrayIcon::kCallbackMessage, tray->Id(), mouseMessage);
    }
    std::vector<DWORD> Messages() const {
        std::vector<DWORD> m;
        for (auto& c : shellCalls) m.push_back(c.message);
        return m;
    }
    TTrayIcon* tray = nullptr;
};

TEST_F(TrayIconTest, ShowAddsWithHintIconAndCallbackAndHideDeletes) {
    tray->SetVisible(true);
    ASSERT_EQ(shellCalls.size(), 1u);
    const ShellCall& add = shellCalls[0];
    EXPECT_EQ(add.message, static_cast<DWORD>(NIM_ADD));
    EXPECT_EQ(add.tip, L"Vantrelix Firewall");
    EXPECT_EQ(add.icon, tray->Icon()->Handle());
    EXPECT_NE(add.icon, nullptr);
    EXPECT_EQ(add.flags & (NIF_MESSAGE | NIF_ICON | NIF_TIP), static_cast<UINT>(NIF_MESSAGE | NIF_ICON | NIF_TIP));
    EXPECT_EQ(add.callback, TTrayIcon::kCallbackMessage);
    EXPECT_EQ(add.id, tray->Id());
    EXPECT_TRUE(tray->Added());

    tray->SetHint(L"other");
    tray->SetVisible(false);
    EXPECT_EQ(Messages(), (std::vector<DWORD>{NIM_ADD, NIM_MODIFY, NIM_DELETE}));
    EXPECT_EQ(shellCalls[1].tip, L"other");
    EXPECT_FALSE(tray->Added());
}

// On a loaded machine the desktop process may still be making its
// notification area, or be starting again after the previous one ended with
// the last program that had windows; until its taskbar window is there the
// shell refuses the icon. The test waits for that window, and a refused icon
// is taken again as the program takes it again when a shell starts: on
// "TaskbarCreated", which a real shell broadcasts and Wine's does not, so
// the test sends it while it waits.
TEST_F(TrayIconTest, TheRealShellTakesTheIcon) {
    realShell = true;
    ASSERT_TRUE(PumpUntil([] { return ShellTaskbar() != nullptr; }, 60000)) << "no notification area in the session";
    tray->SetVisible(true);
    const UINT taskbarCreated = RegisterWindowMessageW(L"TaskbarCreated");
    DWORD lastTry = GetTickCount();
    EXPECT_TRUE(PumpUntil(
        [&] {
            if (tray->Added()) return true;
            if (GetTickCount() - lastTry >= 500 && ShellTaskbar()) {
                SendMessageW(tray->Handle(), taskbarCreated, 0, 0);
                lastTry = GetTickCount();
            }
            return tray->Added();
        },
        60000));
    tray->SetVisible(false);
    // The shell answered the last add and had the icon to delete.
    ASSERT_GE(shellCalls.size(), 2u);
    const ShellCall& taken = shellCalls[shellCalls.size() - 2];
    EXPECT_TRUE(taken.message == NIM_ADD || taken.message == NIM_MODIFY);
    EXPECT_TRUE(taken.answer);
    EXPECT_EQ(shellCalls.back().message, static_cast<DWORD>(NIM_DELETE));
    EXPECT_TRUE(shellCalls.back().answer);
}

TEST_F(TrayIconTest, HintLongerThanTheShellTakesIsCutNotOverrun) {
    tray->SetHint(std::wstring(300, L'x'));
    tray->SetVisible(true);
    ASSERT_EQ(shellCalls.size(), 1u);
    EXPECT_EQ(shellCalls[0].tip, std::wstring(127, L'x'));
}

TEST_F(TrayIconTest, FreeingAShownIconDeletesIt) {
    auto* second = new TTrayIcon(nullptr);
    second->SetVisible(true);
    const UINT id = second->Id();
    second->Free();
    ASSERT_FALSE(shellCalls.empty());
    EXPECT_EQ(shellCalls.back().message, static_cast<DWORD>(NIM_DELETE));
    EXPECT_EQ(shellCalls.back().id, id);
    EXPECT_NE(id, tray->Id());
}

TEST_F(TrayIconTest, TaskbarCreatedAddsTheIconAgainOnlyWhenShown) {
    const UINT taskbarCreated = RegisterWindowMessageW(L"TaskbarCreated");
    SendMessageW(tray->Handle(), taskbarCreated, 0, 0);
    EXPECT_TRUE(shellCalls.empty());  // hidden: nothing to bring back

    tray->SetVisible(true);
    shellCalls.clear();
    SendMessageW(tray->Handle(), taskbarCreated, 0, 0);
    ASSERT_FALSE(shellCalls.empty());
    EXPECT_EQ(shellCalls[0].message, static_cast<DWORD>(NIM_ADD));
    EXPECT_EQ(shellCalls[0].tip, L"Vantrelix Firewall");
    EXPECT_TRUE(tray->Added());

    // A broadcast, as the shell sends it, reaches the icon's window too.
    shellCalls.clear();
    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(HWND_BROADCAST, taskbarCreated, 0, 0, SMTO_ABORTIFHUNG, 2000, &ignored);
    Pump(20);
    ASSERT_FALSE(shellCalls.empty());
    EXPECT_EQ(shellCalls[0].message, static_cast<DWORD>(NIM_ADD));
}

TEST_F(TrayIconTest, RefusedAddIsNotTakenForShown) {
    shellAnswer = FALSE;
    tray->SetVisible(true);
    EXPECT_FALSE(tray->Added());
    tray->SetHint(L"changed");  // no modify of an icon the shell does not have
    tray->SetVisible(false);    // nor a delete
    EXPECT_EQ(Messages(), (std::vector<DWORD>{NIM_ADD}));
}

TEST_F(TrayIconTest, CallbackMessagesGiveClicksAndDoubleClicks) {
    ClickLog log;
    tray->OnClick = TNotifyEvent::Of<&ClickLog::Click>(&log);
    tray->OnDblClick = TNotifyEvent::Of<&ClickLog::DblClick>(&log);
    tray->OnMouseDown = TMouseEvent::Of<&ClickLog::Down>(&log);
    tray->OnMouseUp = TMouseEvent::Of<&ClickLog::Up>(&log);
    tray->SetVisible(true);

    // The shell's order for a double click: down, up, double-click, up.
    for (UINT m : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}) Callback(m);
    EXPECT_EQ(log.log.Joined(), L"down0,up0,click,dblclick,up0");

    log.log.entries.clear();
    Callback(WM_LBUTTONDOWN);
    Callback(WM_LBUTTONUP);
    EXPECT_EQ(log.log.Joined(), L"down0,up0,click");

    // Another icon's id is not ours.
    log.log.entries.clear();
    SendMessageW(tray->Handle(), TTrayIcon::kCallbackMessage, tray->Id() + 1000, WM_LBUTTONUP);
    EXPECT_EQ(log.log.Joined(), L"");
}

TEST_F(TrayIconTest, RightClickShowsThePopupWithTheTrayIdiom) {
    auto* menu = new RecordingPopup(nullptr);
    tray->SetPopupMenu(menu);
    tray->SetVisible(true);
    SetCursorPos(40, 50);
    Callback(WM_RBUTTONDOWN);
    EXPECT_TRUE(menu->shownAt.empty());
    Callback(WM_RBUTTONUP);
    ASSERT_EQ(menu->shownAt.size(), 1u);
    POINT cursor{};
    GetCursorPos(&cursor);
    EXPECT_EQ(menu->shownAt[0].x, cursor.x);
    EXPECT_EQ(menu->shownAt[0].y, cursor.y);
    // The menu's window comes forward before the menu, WM_NULL follows it.
    EXPECT_EQ(menu->foregroundAtPopup, PopupListWindow());
    EXPECT_FALSE(menu->nullWaitingAtPopup);
    EXPECT_TRUE(RecordingPopup::HasWaitingNull());

    // A freed menu is forgotten, also when it named the icon as the
    // component it pops up for; a right click then shows nothing.
    menu->SetPopupComponent(tray);
    menu->Free();
    EXPECT_EQ(tray->PopupMenu(), nullptr);
    Callback(WM_RBUTTONUP);
}

TEST_F(TrayIconTest, AnimationCyclesTheImageListFramesAndStopsOnTheStillIcon) {
    TImageList frames(16, 16);
    TIcon icon;
    icon.SetHandle(CopyIcon(tray->Icon()->Handle()));
    for (int i = 0; i < 3; ++i) frames.AddIcon(&icon);
    tray->SetIcons(&frames);
    tray->SetVisible(true);
    EXPECT_EQ(tray->AnimateInterval(), 135u);
    tray->SetAnimateInterval(20);
    tray->SetAnimate(true);
    shellCalls.clear();

    std::vector<int> seen;
    for (int i = 0; i < 4; ++i) {
        tray->StepAnimation();
        seen.push_back(tray->IconIndex());
    }
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 0}));
    ASSERT_EQ(shellCalls.size(), 4u);
    for (auto& c : shellCalls) {
        EXPECT_EQ(c.message, static_cast<DWORD>(NIM_MODIFY));
        EXPECT_NE(c.icon, nullptr);
        EXPECT_NE(c.icon, tray->Icon()->Handle());  // a frame, not the still picture
    }

    // The timer steps on its own.
    shellCalls.clear();
    EXPECT_TRUE(PumpUntil([&] { return shellCalls.size() >= 2; }));

    shellCalls.clear();
    tray->SetAnimate(false);
    EXPECT_EQ(tray->IconIndex(), -1);
    ASSERT_EQ(shellCalls.size(), 1u);
    EXPECT_EQ(shellCalls[0].icon, tray->Icon()->Handle());
    Pump(60);
    EXPECT_EQ(shellCalls.size(), 1u);
    tray->SetIcons(nullptr);
}

// A frame of one colour, and the colour at the middle of an icon the shell
// was given.
void AddFrame(TImageList& list, TColor color) {
    TBitmap frame;
    frame.SetPixelFormat(pf24bit);
    frame.SetSize(16, 16);
    frame.Canvas()->Brush()->SetColor(color);
    frame.Canvas()->FillRect(RECT{0, 0, 16, 16});
    list.Add(&frame, nullptr);
}

COLORREF MiddleColor(HICON icon) {
    ICONINFO info = {};
    if (!GetIconInfo(icon, &info)) return CLR_INVALID;
    UniqueBitmap color(info.hbmColor), mask(info.hbmMask);
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = 16;
    bi.bmiHeader.biHeight = -16;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    std::vector<DWORD> bits(16 * 16);
    UniqueDc dc(CreateCompatibleDC(nullptr));
    if (!color || GetDIBits(dc.get(), color.get(), 0, 16, bits.data(), &bi, DIB_RGB_COLORS) != 16) return CLR_INVALID;
    const DWORD p = bits[8 * 16 + 8];
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

struct StepCounter {
    int steps = 0;
    void Step(TObject*) { ++steps; }
};

DWORD GuiObjects(DWORD kind) { return GetGuiResources(GetCurrentProcess(), kind); }

// Each frame's icon is made once: stepping through the frames many times
// makes no GDI or user object, and the shell gets the frames' pictures in
// order.
TEST_F(TrayIconTest, FramesAreMadeOnceAndShownInOrder) {
    const std::vector<COLORREF> colors = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 255, 0)};
    TImageList frames(16, 16);
    for (COLORREF c : colors) AddFrame(frames, static_cast<TColor>(c));
    tray->SetIcons(&frames);
    tray->SetVisible(true);
    tray->SetAnimate(true);
    tray->StepAnimation();  // the frames' icons are made here
    shellCalls.clear();

    const DWORD gdiBefore = GuiObjects(GR_GDIOBJECTS), userBefore = GuiObjects(GR_USEROBJECTS);
    constexpr int kSteps = 400;
    for (int i = 0; i < kSteps; ++i) tray->StepAnimation();
    EXPECT_EQ(GuiObjects(GR_GDIOBJECTS), gdiBefore);
    EXPECT_EQ(GuiObjects(GR_USEROBJECTS), userBefore);

    ASSERT_EQ(shellCalls.size(), static_cast<size_t>(kSteps));
    for (int i = 0; i < kSteps; ++i) {
        const size_t frame = (i + 1) % colors.size();
        EXPECT_EQ(shellCalls[i].message, static_cast<DWORD>(NIM_MODIFY));
        // The same icon each time round, a different one for each frame.
        if (i >= static_cast<int>(colors.size())) {
            EXPECT_EQ(shellCalls[i].icon, shellCalls[i - colors.size()].icon);
        } else {
            EXPECT_EQ(MiddleColor(shellCalls[i].icon), colors[frame]) << i;
        }
    }
    EXPECT_EQ(tray->ShownIcon(), shellCalls.back().icon);

    // A changed image is picked up at the next step.
    TBitmap white;
    white.SetPixelFormat(pf24bit);
    white.SetSize(16, 16);
    white.Canvas()->Brush()->SetColor(static_cast<TColor>(RGB(255, 255, 255)));
    white.Canvas()->FillRect(RECT{0, 0, 16, 16});
    const int next = (tray->IconIndex() + 1) % static_cast<int>(colors.size());
    frames.Replace(next, &white, nullptr);
    shellCalls.clear();
    tray->StepAnimation();
    ASSERT_EQ(shellCalls.size(), 1u);
    EXPECT_EQ(MiddleColor(shellCalls[0].icon), RGB(255, 255, 255));
    tray->SetIcons(nullptr);
}

// A step that would show the icon already shown sends nothing; the timer
// runs only while the icon is in the notification area with frames.
TEST_F(TrayIconTest, UnchangedFrameSendsNothingAndHiddenIconDoesNotAnimate) {
    TImageList frames(16, 16);
    AddFrame(frames, static_cast<TColor>(RGB(0, 128, 255)));
    tray->SetIcons(&frames);
    tray->SetAnimateInterval(10);
    tray->SetAnimate(true);
    tray->SetVisible(true);
    shellCalls.clear();
    tray->StepAnimation();
    ASSERT_EQ(shellCalls.size(), 1u);
    for (int i = 0; i < 20; ++i) tray->StepAnimation();
    EXPECT_EQ(shellCalls.size(), 1u);

    StepCounter counter;
    tray->OnAnimate = TNotifyEvent::Of<&StepCounter::Step>(&counter);
    EXPECT_TRUE(PumpUntil([&] { return counter.steps >= 2; }));
    tray->SetVisible(false);
    counter.steps = 0;
    Pump(60);
    EXPECT_EQ(counter.steps, 0);
    tray->SetVisible(true);
    tray->SetIcons(nullptr);
    counter.steps = 0;
    Pump(60);
    EXPECT_EQ(counter.steps, 0);
    tray->OnAnimate = {};
}

TEST_F(TrayIconTest, FreedImageListIsForgotten) {
    auto* frames = new TImageList(16, 16, nullptr);
    TIcon icon;
    icon.SetHandle(CopyIcon(tray->Icon()->Handle()));
    frames->AddIcon(&icon);
    tray->SetIcons(frames);
    tray->StepAnimation();
    EXPECT_EQ(tray->IconIndex(), 0);
    frames->Free();
    EXPECT_EQ(tray->Icons(), nullptr);
    EXPECT_EQ(tray->IconIndex(), -1);
    tray->StepAnimation();  // nothing to step through
    EXPECT_EQ(tray->IconIndex(), -1);
}

TEST_F(TrayIconTest, IconResourceThatIsMissingOrNotAnIconIsRefusedAndTheOldStays) {
    HICON before = tray->Icon()->Handle();
    EXPECT_FALSE(tray->LoadIconFromResource(GetModuleHandleW(nullptr), L"NOSUCHICON"));
    EXPECT_FALSE(tray->LoadIconFromResource(GetModuleHandleW(nullptr), L"NOTAPICTURE"));
    EXPECT_EQ(tray->Icon()->Handle(), before);
    EXPECT_EQ(tray->Icon()->Width(), GetSystemMetrics(SM_CXSMICON));
}

TEST_F(TrayIconTest, PublishedProperties) {
    EXPECT_TRUE(WriteStrProp(tray, L"Hint", L"by name"));
    EXPECT_TRUE(WriteOrdProp(tray, L"AnimateInterval", 135));
    EXPECT_TRUE(WriteOrdProp(tray, L"Visible", 1));
    EXPECT_EQ(tray->Hint(), L"by name");
    EXPECT_EQ(ReadOrdProp(tray, L"AnimateInterval"), 135);
    ASSERT_EQ(shellCalls.size(), 1u);
    EXPECT_EQ(shellCalls[0].tip, L"by name");
    EXPECT_TRUE(IsMethodProp(tray, L"OnDblClick"));
}

}  // namespace
