// The dialog window hook on real hidden "#32770" dialogs: its making and
// freeing, the border styles and button rules, the region, the window
// procedure's rows, and the dialog's system menu.
#include <string>

#include "imaging/AlphaComposition.h"
#include "imaging/CacheInfo.h"
#include "imaging/PixelRows.h"
#include "imaging/SkinCommands.h"
#include "imaging/sMessages.h"
#include "skin/dialogs/DialogSystemMenu.h"
#include "skin/forms/FormRegion.h"
#include "skin/forms/FrameGeometry.h"
#include "tests/skin/DialogFixture.h"
#include "tests/skin/SkinImages.h"
#include "tests/support/Pump.h"
#include "toolkit/graphics/Bitmap.h"
#include "toolkit/graphics/Canvas.h"
#include "toolkit/graphics/GdiScopes.h"

namespace {

using namespace dlgtest;

using UniqueRgn = UniqueGdiObject<HRGN>;

// Each test makes its dialog through the fixture's Hooked and then reads the returned hook's
// fields or the window itself. The fixture's Log holds what reached the dialog's own procedure, so
// a count of zero there shows the hook kept that message to itself.
class DialogHookTest : public DialogTest {
protected:
    // The log is put back to a default-constructed one before the base fixture tears down, so the
    // recorded messages, commands and flags such as swallowSysCommands never carry into the next
    // test.
    void TearDown() override {
        Log() = DialogLog{};
        DialogTest::TearDown();
    }
    // Marks a hidden dialog minimized or maximized by its style alone (what
    // IsIconic and IsZoomed read), without showing it.
    static void SetStateBits(HWND wnd, LONG bits) {
        // Both state bits are cleared before the new ones are added, so moving from minimized to
        // maximized never leaves both set. Passing 0 puts the dialog back to its normal state,
        // which each loop does before its dialog goes.
        SetWindowLongW(wnd, GWL_STYLE, (GetWindowLongW(wnd, GWL_STYLE) & ~(WS_MINIMIZE | WS_MAXIMIZE)) | bits);
    }
};

// ---- Parameters -----------------------------------------------------------------------

TEST(DialogBorderStyleTest, StylesGiveTheBorderStyle) {
    // One row per style: the style bits given to DialogBorderStyle and the border style they must
    // give.
    struct Case {
        const char* name;
        DWORD style;
        TacBorderStyle expected;
    };
    // The rows show the order of the rules. Without a whole caption (WS_CAPTION is WS_BORDER
    // together with WS_DLGFRAME) the answer is acbsNone, even with a thick frame. Otherwise
    // WS_THICKFRAME gives acbsSizeable even when DS_MODALFRAME is also set, DS_MODALFRAME alone
    // gives acbsDialog, and anything else gives acbsSingle.
    const Case cases[] = {
        {"popup without caption", WS_POPUP | WS_BORDER, acbsNone},
        {"popup with only a dialog frame", WS_POPUP | WS_DLGFRAME | WS_THICKFRAME, acbsNone},
        {"sizing frame", WS_POPUP | WS_CAPTION | WS_THICKFRAME, acbsSizeable},
        {"sizing frame and modal frame", WS_POPUP | WS_CAPTION | WS_THICKFRAME | DS_MODALFRAME, acbsSizeable},
        {"modal frame", WS_POPUP | WS_CAPTION | DS_MODALFRAME, acbsDialog},
        // Neither sizing nor modal frame: a frame that cannot be sized.
        {"caption only", WS_POPUP | WS_CAPTION, acbsSingle},
        {"child with caption", WS_CHILD | WS_CAPTION, acbsSingle},
        {"overlapped", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, acbsSingle},
    };
    // The style goes in as a LONG, as the window long holds it; the row's name marks which row
    // failed.
    for (const Case& c : cases) EXPECT_EQ(DialogBorderStyle(static_cast<LONG>(c.style)), c.expected) << c.name;
}

// The hook is reachable from its window, and destroying the hook object takes its window property
// away while the window still lives.
TEST_F(DialogHookTest, HookGoesInAndLeavesTheDialog) {
    OwnedDialog d = Hooked(kModalStyle);
    ASSERT_TRUE(d.hook);
    EXPECT_EQ(GetDialogHook(d.get()), d.hook.get());
    EXPECT_TRUE(d.hook->HookInstalled());
    // Resetting the hook while the window stays is what lets the property's removal be seen.
    d.hook.reset();
    EXPECT_EQ(GetPropW(d.get(), kHookProp), nullptr);
}

// Destroying the window while the test still holds the hook object must make the hook report
// itself as no longer installed.
TEST_F(DialogHookTest, DestroyedDialogLeavesItsHook) {
    OwnedDialog d = Hooked(kModalStyle);
    ASSERT_TRUE(d.hook);
    DestroyWindow(d.get());
    EXPECT_FALSE(d.hook->HookInstalled());
    // The window is already destroyed, so its handle is let go rather than destroyed a second time
    // by the owner.
    d.wnd.release();
}

// The hook moves WS_SYSMENU out of the window's style and keeps it in its saved dwStyle, so the
// button rules still see it. Here kModalStyle carries WS_SYSMENU, as dwStyle shows. Close and
// minimize show from the saved bits, maximize does not because there is no WS_MAXIMIZEBOX, and
// help shows because of WS_EX_CONTEXTHELP.
TEST_F(DialogHookTest, InitParamsTakesTheSystemMenuStyleButKeepsItsRule) {
    OwnedDialog d = Hooked(kModalStyle | WS_MINIMIZEBOX, WS_EX_CONTEXTHELP);
    ASSERT_TRUE(d.hook);
    EXPECT_FALSE(GetWindowLongW(d.get(), GWL_STYLE) & WS_SYSMENU);
    EXPECT_TRUE(d.hook->dwStyle & WS_SYSMENU);
    EXPECT_TRUE(d.hook->VisibleClose());
    EXPECT_TRUE(d.hook->VisibleMin());
    EXPECT_FALSE(d.hook->VisibleMax());
    EXPECT_TRUE(d.hook->VisibleHelp());
    EXPECT_EQ(d.hook->BorderStyle, acbsDialog);
    ASSERT_TRUE(d.hook->TitleFont);
    // The title font must match the system's caption font in face and height, read from the
    // non-client metrics.
    LOGFONTW font{};
    ASSERT_TRUE(GetObjectW(d.hook->TitleFont->Handle(), sizeof font, &font));
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0));
    EXPECT_EQ(std::wstring(font.lfFaceName), std::wstring(metrics.lfCaptionFont.lfFaceName));
    EXPECT_EQ(font.lfHeight, metrics.lfCaptionFont.lfHeight);
}

// A freshly made hook reports updating (1) until something clears it, is marked active, and has a
// region still to build. Its caption section index stays -1 until a skin change sets it, as the
// skin-command test shows. The system menu it makes points back to the hook as its owner.
TEST_F(DialogHookTest, MadeHookWaitsForItsProvider) {
    OwnedDialog d = Hooked(kModalStyle);
    ASSERT_TRUE(d.hook);
    EXPECT_EQ(SendSkinCommand(d.get(), scmGetUpdating), 1);
    EXPECT_TRUE(d.hook->FFormActive);
    EXPECT_TRUE(d.hook->RgnChanged);
    EXPECT_EQ(d.hook->FCaptionSkinIndex, -1);
    ASSERT_TRUE(d.hook->SystemMenu);
    EXPECT_EQ(d.hook->SystemMenu->FOwner, d.hook.get());
}

// ---- Metrics ----------------------------------------------------------------------------

TEST_F(DialogHookTest, CaptionHeightNeedsTheWholeCaptionOrAMinimizedDialog) {
    // One row per style and state, and whether a caption height is expected.
    struct Case {
        const char* name;
        DWORD style;
        LONG state;
        bool caption;
    };
    // A caption is counted only for a whole WS_CAPTION. A dialog frame alone gives 0, while a
    // minimized window gets the system caption height even with a plain border.
    const Case cases[] = {
        {"caption", kModalStyle, 0, true},
        {"dialog frame only", WS_POPUP | WS_DLGFRAME, 0, false},
        {"border only", WS_POPUP | WS_BORDER, 0, false},
        {"border only, minimized", WS_POPUP | WS_BORDER, WS_MINIMIZE, true},
    };
    for (const Case& c : cases) {
        OwnedDialog d = Hooked(c.style);
        ASSERT_TRUE(d.hook) << c.name;
        // The state is set after hooking, so the hook reads it live from the window's style.
        SetStateBits(d.get(), c.state);
        EXPECT_EQ(d.hook->CaptionHeight(true), c.caption ? GetSystemMetrics(SM_CYCAPTION) : 0) << c.name;
        // For these styles the argument does not change the answer.
        EXPECT_EQ(d.hook->CaptionHeight(false), d.hook->CaptionHeight(true)) << c.name;
        SetStateBits(d.get(), 0);
    }
}

// The client offsets without border window are where the system puts the
// client area in the window; the skin command answers them packed.
TEST_F(DialogHookTest, ClientOffsetsMatchTheWindowsClientArea) {
    // One row per frame style; each row's client offsets are checked against the system's.
    struct Case {
        const char* name;
        DWORD style;
    };
    const Case cases[] = {
        {"modal frame", kModalStyle},
        {"sizing frame", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME},
        {"caption only", WS_POPUP | WS_CAPTION},
        {"popup with border", WS_POPUP | WS_BORDER},
        {"popup with dialog frame", WS_POPUP | WS_DLGFRAME},
    };
    for (const Case& c : cases) {
        OwnedDialog d = Hooked(c.style);
        ASSERT_TRUE(d.hook) << c.name;
        RECT client{};
        GetClientRectInWindow(d.get(), client);
        EXPECT_EQ(d.hook->OffsetX(), client.left) << c.name;
        EXPECT_EQ(d.hook->OffsetY(), client.top) << c.name;
        // The packed answer holds x in the low word and y in the high word. For example, offsets
        // of 3 and 26 would come back as 0x001A0003.
        const LRESULT packed = SendSkinCommand(d.get(), scmGetClientOffset);
        EXPECT_EQ(LOWORD(packed), client.left) << c.name;
        EXPECT_EQ(HIWORD(packed), client.top) << c.name;
        // The rectangle starts non-empty, so an empty result shows that ShadowSize wrote it:
        // dialogs get no shadow.
        RECT shadow{1, 1, 1, 1};
        d.hook->ShadowSize(shadow);
        EXPECT_TRUE(IsRectEmpty(&shadow)) << c.name;
    }
}

// ---- Button rules ---------------------------------------------------------------------

const wchar_t kNoCloseClass[] = L"VxNoCloseDialog";

// The class is registered once per process through the static's initializer. It uses DefDlgProcW
// and DLGWINDOWEXTRA so it can stand in for a dialog class, and CS_NOCLOSE is the bit whose effect
// is checked.
void RegisterNoCloseClass() {
    static const bool registered = [] {
        WNDCLASSW wc{};
        wc.style = CS_NOCLOSE;
        wc.lpfnWndProc = DefDlgProcW;
        wc.cbWndExtra = DLGWINDOWEXTRA;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = kNoCloseClass;
        return RegisterClassW(&wc) != 0;
    }();
    ASSERT_TRUE(registered);
}

// The rules read the style bits saved at hooking (including the removed WS_SYSMENU), the window's
// current minimized or maximized bits, and the class's CS_NOCLOSE.
TEST_F(DialogHookTest, ButtonRulesFollowTheSavedStylesAndTheState) {
    RegisterNoCloseClass();
    struct Case {
        const char* name;
        DWORD style;
        LONG state;
        bool noClose;
        // VisibleRestore, EnabledClose, EnabledMax, EnabledMin, EnabledRestore
        bool restore, close, max, min, restoreEnabled;
    };
    constexpr DWORD kBoxes = WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
    constexpr DWORD kSizeable = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
    constexpr DWORD kSingle = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    // Reading the rows: a modal frame never shows restore or enables maximize. Maximized, a
    // sizeable dialog disables maximize and enables restore; minimized, it disables minimize
    // instead. Without WS_SYSMENU, or with a CS_NOCLOSE class, close is disabled. A popup without
    // a caption keeps close enabled but nothing else.
    const Case cases[] = {
        {"modal frame with boxes", kModalStyle | kBoxes, 0, false, false, true, false, true, false},
        {"modal frame without boxes", kModalStyle, 0, false, false, true, false, false, false},
        {"sizeable", kSizeable | kBoxes, 0, false, true, true, true, true, false},
        {"sizeable maximized", kSizeable | kBoxes, WS_MAXIMIZE, false, true, true, false, true, true},
        {"sizeable minimized", kSizeable | kBoxes, WS_MINIMIZE, false, true, true, true, false, true},
        {"single", kSingle | kBoxes, 0, false, true, true, true, true, false},
        {"single without system menu", (kSingle & ~WS_SYSMENU) | kBoxes, 0, false, false, false, true, true, false},
        {"no-close class", kModalStyle, 0, true, false, false, false, false, false},
        {"popup without caption", WS_POPUP | WS_BORDER | WS_SYSMENU, 0, false, false, true, false, false, false},
    };
    for (const Case& c : cases) {
        // An empty class name keeps the fixture's usual dialog class; only the no-close row asks
        // for the CS_NOCLOSE class.
        OwnedDialog d = Hooked(c.style, 0, L"Rules", {}, c.noClose ? kNoCloseClass : L"");
        ASSERT_TRUE(d.hook) << c.name;
        SetStateBits(d.get(), c.state);
        EXPECT_EQ(d.hook->VisibleRestore(), c.restore) << c.name;
        EXPECT_EQ(d.hook->EnabledClose(), c.close) << c.name;
        EXPECT_EQ(d.hook->EnabledMax(), c.max) << c.name;
        EXPECT_EQ(d.hook->EnabledMin(), c.min) << c.name;
        EXPECT_EQ(d.hook->EnabledRestore(), c.restoreEnabled) << c.name;
        SetStateBits(d.get(), 0);
    }
}

// ---- The system menu --------------------------------------------------------------------

TEST_F(DialogHookTest, SystemMenuItemsFollowBorderStyleAndState) {
    // Each menu item's expected visibility and enabled state.
    struct Item {
        bool visible, enabled;
    };
    struct Case {
        const char* name;
        DWORD style;
        LONG state;
        Item restore, move, size, minimize, maximize, close;
    };
    constexpr DWORD kBoxes = WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
    constexpr DWORD kSizeable = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
    constexpr DWORD kSingle = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    // Size stays visible but disabled for a single frame and for a minimized dialog. Move is
    // disabled only while maximized. Restore is enabled only when minimized or maximized.
    const Case cases[] = {
        // Only Move and Close for a modal frame without boxes.
        {"dialog without boxes",
         kModalStyle,
         0,
         {false, false},
         {true, true},
         {false, true},
         {false, false},
         {false, false},
         {true, true}},
        // Maximized: Move disabled, Restore enabled.
        {"sizeable maximized",
         kSizeable | kBoxes,
         WS_MAXIMIZE,
         {true, true},
         {true, false},
         {true, true},
         {true, true},
         {true, false},
         {true, true}},
        {"sizeable",
         kSizeable | kBoxes,
         0,
         {true, false},
         {true, true},
         {true, true},
         {true, true},
         {true, true},
         {true, true}},
        {"sizeable minimized",
         kSizeable | kBoxes,
         WS_MINIMIZE,
         {true, true},
         {true, true},
         {true, false},
         {true, false},
         {true, true},
         {true, true}},
        // A single frame shows Size disabled.
        {"single",
         kSingle | kBoxes,
         0,
         {true, false},
         {true, true},
         {true, false},
         {true, true},
         {true, true},
         {true, true}},
    };
    for (const Case& c : cases) {
        OwnedDialog d = Hooked(c.style);
        ASSERT_TRUE(d.hook) << c.name;
        SetStateBits(d.get(), c.state);
        TacSystemMenu* menu = d.hook->SystemMenu.get();
        ASSERT_TRUE(menu) << c.name;
        // The items are recomputed after the state bits change; without this call they would keep
        // the state from the menu's making.
        menu->UpdateItems();
        // Each item is paired with its expectations in the order the menu holds them.
        const std::pair<TMenuItem*, Item> items[] = {{menu->ItemRestore, c.restore},   {menu->ItemMove, c.move},
                                                     {menu->ItemSize, c.size},         {menu->ItemMinimize, c.minimize},
                                                     {menu->ItemMaximize, c.maximize}, {menu->ItemClose, c.close}};
        for (const auto& [item, expected] : items) {
            EXPECT_EQ(item->Visible(), expected.visible)
                << c.name << " " << std::string(item->Name().begin(), item->Name().end());
            EXPECT_EQ(item->Enabled(), expected.enabled)
                << c.name << " " << std::string(item->Name().begin(), item->Name().end());
        }
        SetStateBits(d.get(), 0);
    }
}

// The menu holds seven entries: the six commands and an unnamed separator at index 5, between
// Maximize and Close.
TEST_F(DialogHookTest, SystemMenuHasTheSixCommandsInOrder) {
    OwnedDialog d = Hooked(kModalStyle);
    ASSERT_TRUE(d.hook);
    TMenuItem* items = d.hook->SystemMenu->Items();
    const wchar_t* names[] = {L"miRestore", L"miMove", L"miSize", L"miMinimize", L"miMaximize", L"", L"miClose"};
    ASSERT_EQ(items->Count(), 7);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(items->Items(i)->Name(), names[i]) << i;
    EXPECT_TRUE(items->Items(5)->IsLine());
    EXPECT_EQ(d.hook->SystemMenu->ItemClose->ShortCut(), 0x8073);
    // The menu's own visibility answers follow the hook's rules: a modal frame without a maximize
    // box shows no maximize but shows close.
    EXPECT_FALSE(d.hook->SystemMenu->VisibleMax());
    EXPECT_TRUE(d.hook->SystemMenu->VisibleClose());
}

// A sizeable dialog with both boxes is used, so every item applies. With swallowSysCommands set,
// the log collects the WM_SYSCOMMAND each click sends.
TEST_F(DialogHookTest, SystemMenuCommandsGoToTheDialog) {
    OwnedDialog d = Hooked(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX);
    ASSERT_TRUE(d.hook);
    Log().swallowSysCommands = true;
    TacSystemMenu* menu = d.hook->SystemMenu.get();
    const std::pair<TMenuItem*, WPARAM> commands[] = {
        {menu->ItemRestore, SC_RESTORE},   {menu->ItemMove, SC_MOVE},         {menu->ItemSize, SC_SIZE},
        {menu->ItemMinimize, SC_MINIMIZE}, {menu->ItemMaximize, SC_MAXIMIZE}, {menu->ItemClose, SC_CLOSE}};
    for (const auto& [item, command] : commands) {
        // The log is cleared per item, so a size of one shows that a single click sends exactly
        // one command.
        Log().sysCommands.clear();
        item->SetEnabled(true);  // a disabled item does not click
        item->Click();
        ASSERT_EQ(Log().sysCommands.size(), 1u) << command;
        EXPECT_EQ(Log().sysCommands[0], command);
    }
}

// ---- Region -----------------------------------------------------------------------------

TEST_F(DialogHookTest, RegionIsTheRectangleLessTheMagentaCorners) {
    OwnedDialog d = Hooked(kModalStyle);
    ASSERT_TRUE(d.hook);
    // The corners are cut from the border image, so the skin must have one for the dialog.
    ASSERT_GE(d.hook->SkinData->BorderIndex, 0);
    // The geometry fills the hook's window rectangle and size, MakeRegionRects builds from them,
    // and SetFrameRegion applies the result. The three must run in this order.
    GetWindowGeometry(d.get(), d.hook->ParentWnd, d.hook->WndRect, d.hook->WndPos, d.hook->WndSize, d.hook->ParentRect);
    d.hook->MakeRegionRects();
    d.hook->SetFrameRegion(false);
    // An empty region receives the window's region; GetWindowRgn answers ERROR when the window has
    // none.
    const UniqueRgn rgn(CreateRectRgn(0, 0, 0, 0));
    ASSERT_NE(GetWindowRgn(d.get(), rgn.get()), ERROR);
    const int w = d.hook->WndSize.cx, h = d.hook->WndSize.cy;
    const skingen::CornerShape corner{kCorner, skingen::kKeyPixel};
    // The border image's pixel at a window pixel of the corner bands.
    auto imageX = [&](int x) { return x < kBorderBand ? x : x - (w - kBorderImage); };
    auto imageY = [&](int y) { return y < kBorderBand ? y : y - (h - kBorderImage); };
    int cut = 0;
    // Only the 6 by 6 squares at the four corners are sampled. Each keyed image pixel must be
    // outside the region and every other pixel inside it, and ten keyed pixels per corner give the
    // total of 40.
    for (int y : {0, 1, 2, 3, 4, 5, h - 6, h - 5, h - 4, h - 3, h - 2, h - 1})
        for (int x : {0, 1, 2, 3, 4, 5, w - 6, w - 5, w - 4, w - 3, w - 2, w - 1}) {
            const bool keyed = corner.Keyed(imageX(x), imageY(y), kBorderImage, kBorderImage);
            cut += keyed;
            EXPECT_EQ(PtInRegion(rgn.get(), x, y) != FALSE, !keyed) << x << "," << y;
        }
    EXPECT_EQ(cut, 4 * 10);
    // The middle stays, and the region's box reaches the full width and height, so only the
    // corners are cut.
    EXPECT_TRUE(PtInRegion(rgn.get(), w / 2, h / 2));
    RECT box{};
    GetRgnBox(rgn.get(), &box);
    EXPECT_EQ(box.right, w);
    EXPECT_EQ(box.bottom, h);
}

// With border style acbsNone the same steps leave the window without any region.
TEST_F(DialogHookTest, PopupWithoutCaptionGetsNoRegion) {
    OwnedDialog d = Hooked(WS_POPUP | WS_BORDER);
    ASSERT_TRUE(d.hook);
    EXPECT_EQ(d.hook->BorderStyle, acbsNone);
    GetWindowGeometry(d.get(), d.hook->ParentWnd, d.hook->WndRect, d.hook->WndPos, d.hook->WndSize, d.hook->ParentRect);
    d.hook->MakeRegionRects();
    d.hook->SetFrameRegion(false);
    const UniqueRgn rgn(CreateRectRgn(0, 0, 0, 0));
    EXPECT_EQ(GetWindowRgn(d.get(), rgn.get()), ERROR);
}

// A window that answers the region query keeps its own region.
const wchar_t kOwnRegionClass[] = L"VxOwnRegionDialog";
// Only the query carrying the agreed answer value is answered, with that same value; every other
// message goes to the default dialog procedure.
LRESULT CALLBACK OwnRegionProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == kNoRegionQuery && wParam == kNoRegionAnswer) return static_cast<LRESULT>(kNoRegionAnswer);
    return DefDlgProcW(wnd, msg, wParam, lParam);
}

// The region rectangles are still made, as ArOR shows, yet the window that answers the query is
// given no region.
TEST_F(DialogHookTest, DialogAnsweringTheRegionQueryKeepsItsRegion) {
    static const bool registered = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = OwnRegionProc;
        wc.cbWndExtra = DLGWINDOWEXTRA;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = kOwnRegionClass;
        return RegisterClassW(&wc) != 0;
    }();
    ASSERT_TRUE(registered);
    OwnedDialog d = Hooked(kModalStyle, 0, L"Own", {}, kOwnRegionClass);
    ASSERT_TRUE(d.hook);
    GetWindowGeometry(d.get(), d.hook->ParentWnd, d.hook->WndRect, d.hook->WndPos, d.hook->WndSize, d.hook->ParentRect);
    d.hook->MakeRegionRects();
    EXPECT_FALSE(d.hook->ArOR.empty());
    d.hook->SetFrameRegion(false);
    const UniqueRgn rgn(CreateRectRgn(0, 0, 0, 0));
    EXPECT_EQ(GetWindowRgn(d.get(), rgn.get()), ERROR);
}

// ---- The window procedure -----------------------------------------------------------------

TEST_F(DialogHookTest, CaptionHitTestIsTheDialogsOwn) {
    // The point is at mid-width, below the top border by half a caption height, so the hook's own
    // hit test must call it caption.
    OwnedDialog d = Hooked(kModalStyle);
    ASSERT_TRUE(d.hook);
    RECT r{};
    GetWindowRect(d.get(), &r);
    const int y = r.top + SysBorderWidth(d.get(), nullptr, false) + GetSystemMetrics(SM_CYCAPTION) / 2;
    const LRESULT hit = SendMessageW(d.get(), WM_NCHITTEST, 0, MAKELPARAM((r.left + r.right) / 2, y));
    EXPECT_EQ(hit, HTCAPTION);
}

// The double click on the icon ends in a WM_COMMAND with IDCANCEL reaching the dialog, while the
// double click itself never reaches it.
TEST_F(DialogHookTest, DoubleClickOnTheIconClosesTheDialog) {
    OwnedDialog d = Hooked(kModalStyle);
    ASSERT_TRUE(d.hook);
    SendMessageW(d.get(), WM_NCLBUTTONDBLCLK, HTSYSMENU, 0);
    // The command arrives only after a message pump runs, so it is waited for, up to five seconds.
    ASSERT_TRUE(PumpUntil([] { return !Log().commands.empty(); }, 5000));
    EXPECT_EQ(Log().commands[0], static_cast<WPARAM>(IDCANCEL));
    EXPECT_EQ(Log().Count(WM_NCLBUTTONDBLCLK), 0);
}

// Only a sizeable dialog with a maximize box reacts: normal, it asks to maximize; maximized, it
// asks to restore. A modal frame ignores its maximize box.
TEST_F(DialogHookTest, DoubleClickOnTheCaptionMaximizesOnlyWhatMayBe) {
    struct Case {
        const char* name;
        DWORD style;
        LONG state;
        WPARAM command;  // 0: none
    };
    constexpr DWORD kSizeable = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MAXIMIZEBOX;
    const Case cases[] = {
        {"sizeable", kSizeable, 0, SC_MAXIMIZE},
        {"sizeable maximized", kSizeable, WS_MAXIMIZE, SC_RESTORE},
        {"modal frame with maximize box", kModalStyle | WS_MAXIMIZEBOX, 0, 0},
        {"without maximize box", kModalStyle, 0, 0},
    };
    // Set once for all rows; the log is reset only at tear-down.
    Log().swallowSysCommands = true;
    for (const Case& c : cases) {
        OwnedDialog d = Hooked(c.style);
        ASSERT_TRUE(d.hook) << c.name;
        SetStateBits(d.get(), c.state);
        Log().sysCommands.clear();
        SendMessageW(d.get(), WM_NCLBUTTONDBLCLK, HTCAPTION, 0);
        // A command of 0 means no system command may be sent at all.
        if (c.command) {
            ASSERT_EQ(Log().sysCommands.size(), 1u) << c.name;
            EXPECT_EQ(Log().sysCommands[0], c.command) << c.name;
        } else {
            EXPECT_TRUE(Log().sysCommands.empty()) << c.name;
        }
        SetStateBits(d.get(), 0);
    }
}

// Ends any menu loop that a right click opened, from inside it.
void CALLBACK EndMenuTimer(HWND, UINT, UINT_PTR, DWORD) { EndMenu(); }

// A timer ends any menu loop that might open, so the test cannot hang. None of the right-button
// messages, WM_CONTEXTMENU or a system menu may reach the dialog, and no frame button is left hot.
TEST_F(DialogHookTest, RightClickOnTheCaptionNeverOpensTheSystemsMenu) {
    OwnedDialog d = Hooked(kModalStyle);
    ASSERT_TRUE(d.hook);
    // A thread timer without a window still ticks inside a modal menu loop, since that loop
    // dispatches the thread's messages.
    const UINT_PTR timer = SetTimer(nullptr, 0, 100, &EndMenuTimer);
    for (WPARAM hit : {static_cast<WPARAM>(HTCAPTION), static_cast<WPARAM>(HTSYSMENU)}) {
        SendMessageW(d.get(), WM_NCRBUTTONDOWN, hit, MAKELPARAM(50, 40));
        SendMessageW(d.get(), WM_NCRBUTTONUP, hit, MAKELPARAM(50, 40));
    }
    // Pending messages are handled before the counts are read.
    Pump(50);
    KillTimer(nullptr, timer);
    EXPECT_EQ(Log().Count(WM_NCRBUTTONDOWN), 0);
    EXPECT_EQ(Log().Count(WM_NCRBUTTONUP), 0);
    EXPECT_EQ(Log().Count(WM_CONTEXTMENU), 0);
    EXPECT_EQ(Log().systemMenus, 0);
    EXPECT_EQ(d.hook->CurrentHT, 0);
}

// WM_CTLCOLORDLG returns one brush per hook in the manager's global colour. Repeated asks give the
// same handle and make no GDI objects. A skin change makes a new brush and deletes the old one,
// and destroying the hook deletes the last.
TEST_F(DialogHookTest, DialogBrushIsOnePerHookAndRemadeWithTheSkin) {
    OwnedDialog d = Hooked(kModalStyle);
    ASSERT_TRUE(d.hook);
    const UniqueDc dc(CreateCompatibleDC(nullptr));
    auto brush = [&] {
        return reinterpret_cast<HBRUSH>(SendMessageW(d.get(), WM_CTLCOLORDLG, reinterpret_cast<WPARAM>(dc.get()),
                                                     reinterpret_cast<LPARAM>(d.get())));
    };
    const HBRUSH first = brush();
    ASSERT_TRUE(first);
    LOGBRUSH lb{};
    ASSERT_TRUE(GetObjectW(first, sizeof lb, &lb));
    EXPECT_EQ(lb.lbColor, static_cast<COLORREF>(ColorToRGB(manager->GetGlobalColor())));
    // Counting GDI objects around 200 asks shows that no brush is made per ask.
    const DWORD objects = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    for (int i = 0; i < 200; ++i) EXPECT_EQ(brush(), first);
    EXPECT_EQ(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS), objects);

    // The low word of wParam carries the value and the high word the command; the skin change
    // passes the manager in lParam.
    SendMessageW(d.get(), SM_SKINCMD, MAKEWPARAM(0, scmSkinChanged), reinterpret_cast<LPARAM>(manager));
    const HBRUSH second = brush();
    ASSERT_TRUE(second);
    EXPECT_EQ(brush(), second);
    // The old brush is gone (a new one may take its handle's place).
    if (second != first) {
        EXPECT_EQ(GetObjectType(first), 0u);
    }
    // Destroying the hook must delete the brush it still holds.
    d.hook.reset();
    EXPECT_EQ(GetObjectType(second), 0u);
}

// A counting provider replaces the real one, so each hooking of the children is counted. The first
// erase hooks them once, marks the hook initialized and answers 1; later erases do not hook them
// again.
TEST_F(DialogHookTest, ChildrenAreHookedAtFirstEraseAndWhenAskedAgain) {
    OwnedDialog d = Hooked(kModalStyle);
    ASSERT_TRUE(d.hook);
    CountingProvider provider;
    d.hook->Provider = &provider;
    const UniqueDc dc(CreateCompatibleDC(nullptr));
    const WPARAM dcArg = reinterpret_cast<WPARAM>(dc.get());
    EXPECT_EQ(SendMessageW(d.get(), WM_ERASEBKGND, dcArg, 0), 1);
    EXPECT_TRUE(d.hook->Initialized);
    EXPECT_EQ(provider.hookings, 1);
    SendMessageW(d.get(), WM_ERASEBKGND, dcArg, 0);
    EXPECT_EQ(provider.hookings, 1);
    // The dialog's own procedure sees none of its background erasing.
    EXPECT_EQ(Log().Count(WM_ERASEBKGND), 0);

    struct Ask {
        const char* name;
        UINT msg;
        WPARAM wParam;
    };
    // Each of these three messages makes the hook hook the children once more.
    const Ask asks[] = {
        {"0x52E", 0x52E, 0},
        {"DM_SETDEFID", DM_SETDEFID, IDOK},
        {"scmRehookControls", SM_SKINCMD, MAKEWPARAM(0, scmRehookControls)},
    };
    for (const Ask& a : asks) {
        const int before = provider.hookings;
        SendMessageW(d.get(), a.msg, a.wParam, 0);
        EXPECT_EQ(provider.hookings, before + 1) << a.name;
    }
    // 0x52E and DM_SETDEFID reach the dialog itself too.
    EXPECT_EQ(Log().Count(0x52E), 1);
    EXPECT_EQ(Log().Count(DM_SETDEFID), 1);
    // Cleared before the local provider goes out of scope, so the hook keeps no pointer to it.
    d.hook->Provider = nullptr;
}

// The background colour comes from the dialog's section. scmSetUpdating takes the flag from the
// low word, and setting it back to 1 marks the background for repainting. A skin change looks up
// the CAPTION section's index.
TEST_F(DialogHookTest, SkinCommandsAnswerFromTheDialogSection) {
    OwnedDialog d = Hooked(kModalStyle);
    ASSERT_TRUE(d.hook);
    EXPECT_EQ(static_cast<TColor>(SendSkinCommand(d.get(), scmGetBgColor)), kDialogColor);
    SendMessageW(d.get(), SM_SKINCMD, MAKEWPARAM(0, scmSetUpdating), 0);
    EXPECT_EQ(SendSkinCommand(d.get(), scmGetUpdating), 0);
    SendMessageW(d.get(), SM_SKINCMD, MAKEWPARAM(1, scmSetUpdating), 0);
    EXPECT_EQ(SendSkinCommand(d.get(), scmGetUpdating), 1);
    EXPECT_TRUE(d.hook->SkinData->BGChanged);
    SendMessageW(d.get(), SM_SKINCMD, MAKEWPARAM(0, scmSkinChanged), reinterpret_cast<LPARAM>(manager));
    EXPECT_EQ(d.hook->FCaptionSkinIndex, manager->GetSkinIndex(L"CAPTION"));
    EXPECT_GE(d.hook->FCaptionSkinIndex, 0);
}

// What a dialog's child is told lies behind it: the section's colour while
// the section is plain (painted into the child's DC when it asks for a
// drawing); once the section has a gradient, the dialog's frame cache
// (painted first when there is none yet) with the client's place in it,
// or, asked for a drawing, that cache copied from the client's place moved
// by the child's offset.
TEST_F(DialogHookTest, TheBackgroundAnswerIsTheColourOrTheCacheAtTheClientsPlace) {
    OwnedDialog d = Hooked(kModalStyle);
    ASSERT_TRUE(d.hook);
    // The test changes the manager's section data in place and restores its gradient at the end.
    const int index = d.hook->SkinData->SkinIndex;
    ASSERT_TRUE(manager->IsValidSkinIndex(index));
    TsGeneralData& section = manager->gd[static_cast<size_t>(index)];
    const int savedGradient = section.GradientPercent;
    auto target = CreateBmp32(8, 8);
    // The hook fills in the info it is sent; Kind and the other outputs are read from the returned
    // copy.
    const auto ask = [&](bool draw, int offsetX = 0, int offsetY = 0) {
        TBackgroundInfo info;
        info.DrawRequested = draw;
        info.OffsetX = offsetX;
        info.OffsetY = offsetY;
        info.Rect = RECT{0, 0, 8, 8};
        info.TargetDC = target->Canvas()->Handle();
        SendMessageW(d.get(), SM_SKINCMD, MAKEWPARAM(0, scmGetBgInfo), reinterpret_cast<LPARAM>(&info));
        return info;
    };
    // GdiFlush makes pending drawing land in the bitmap before the row is read. Pixel (3, 3) is
    // read with its top byte masked off.
    const auto targetPixel = [&] {
        GdiFlush();
        return Rows32(target.get()).Row(3)[3] & 0xFFFFFF;
    };
    // TColor keeps red in its low byte, while the 32-bit rows keep it in the third byte. Pure red,
    // 0x0000FF as a TColor, becomes 0xFF0000.
    const auto colourOf = [](TColor c) {
        return static_cast<uint32_t>(GetRValue(c)) << 16 | GetGValue(c) << 8 | GetBValue(c);
    };

    {
        SCOPED_TRACE("plain section");
        const TBackgroundInfo info = ask(false);
        EXPECT_EQ(info.Kind, 1);
        EXPECT_EQ(info.FillColor, kDialogColor);
        const TBackgroundInfo drawn = ask(true);
        EXPECT_EQ(drawn.Kind, 1);
        EXPECT_EQ(targetPixel(), colourOf(kDialogColor));
    }

    // A non-zero gradient makes the section no longer plain, so the answer moves to the cache.
    section.GradientPercent = 50;
    {
        SCOPED_TRACE("section with a gradient, no cache yet");
        // The cache is dropped first, so its presence afterwards shows that the question painted
        // it.
        d.hook->SkinData->FCacheBmp.reset();
        const TBackgroundInfo info = ask(false);
        ASSERT_EQ(info.Kind, 2);
        ASSERT_NE(d.hook->SkinData->FCacheBmp, nullptr) << "painted for the question";
        EXPECT_EQ(info.Bitmap, d.hook->SkinData->FCacheBmp.get());
        EXPECT_EQ(info.OffsetX, d.hook->OffsetX());
        EXPECT_EQ(info.OffsetY, d.hook->OffsetY());
    }
    {
        SCOPED_TRACE("section with a gradient, drawn");
        TBitmap* cache = d.hook->SkinData->FCacheBmp.get();
        ASSERT_NE(cache, nullptr);
        // The marker sits at the client's offset plus the child's offset (5, 4) plus the read
        // pixel (3, 3). With a client offset of (3, 26), for example, that is (11, 33).
        const int x = d.hook->OffsetX() + 5 + 3, y = d.hook->OffsetY() + 4 + 3;
        ASSERT_TRUE(Rows32(cache).Inside(x, y));
        const uint32_t marker = 0x00A1B2C3;
        Rows32(cache).Row(y)[x] = marker;
        const TBackgroundInfo drawn = ask(true, 5, 4);
        EXPECT_EQ(drawn.Kind, 2);
        EXPECT_EQ(targetPixel(), marker) << "the cache at the client's place, moved by the child's offset";
    }
    section.GradientPercent = savedGradient;
}

// The hook answers WM_GETDLGCODE with 0 and never passes it to the dialog.
TEST_F(DialogHookTest, GetDlgCodeIsSwallowed) {
    OwnedDialog d = Hooked(kModalStyle);
    ASSERT_TRUE(d.hook);
    EXPECT_EQ(SendMessageW(d.get(), WM_GETDLGCODE, 0, 0), 0);
    EXPECT_EQ(Log().Count(WM_GETDLGCODE), 0);
}

// With a border window the dialog keeps only its client area: the border
// window draws the frame.
TEST_F(DialogHookTest, RegionWithBorderWindowIsTheClientArea) {
    OwnedDialog d = Hooked(kModalStyle);
    ASSERT_TRUE(d.hook);
    // Making the border window changes what SetFrameRegion gives the dialog; it is taken away
    // again at the end.
    d.hook->UpdateDialogBorderForm(true);
    ASSERT_TRUE(d.hook->BorderForm);
    GetWindowGeometry(d.get(), d.hook->ParentWnd, d.hook->WndRect, d.hook->WndPos, d.hook->WndSize, d.hook->ParentRect);
    d.hook->MakeRegionRects();
    d.hook->SetFrameRegion(false);
    const UniqueRgn rgn(CreateRectRgn(0, 0, 0, 0));
    ASSERT_NE(GetWindowRgn(d.get(), rgn.get()), ERROR);
    RECT client{};
    GetClientRectInWindow(d.get(), client);
    const UniqueRgn expected(CreateRectRgnIndirect(&client));
    // The dialog's region must be exactly its client rectangle in window coordinates.
    EXPECT_TRUE(EqualRgn(rgn.get(), expected.get()));
    d.hook->UpdateDialogBorderForm(false);
    EXPECT_FALSE(d.hook->BorderForm);
}

// Both flags are cleared first, so setting them again can only come from the resize. The dialog's
// own procedure still gets one WM_SIZE.
TEST_F(DialogHookTest, SizeAsksForNewFrameAndRegion) {
    OwnedDialog d = Hooked(kModalStyle);
    ASSERT_TRUE(d.hook);
    d.hook->SkinData->BGChanged = false;
    d.hook->RgnChanged = false;
    RECT r{};
    GetWindowRect(d.get(), &r);
    // The window grows by 20 by 10 pixels in place, without moving or activating.
    SetWindowPos(d.get(), nullptr, 0, 0, r.right - r.left + 20, r.bottom - r.top + 10,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_TRUE(d.hook->SkinData->BGChanged);
    EXPECT_TRUE(d.hook->RgnChanged);
    EXPECT_EQ(Log().Count(WM_SIZE), 1);
}

// The hook's caption text follows SetWindowTextW on the window.
TEST_F(DialogHookTest, CaptionFollowsTheText) {
    OwnedDialog d = Hooked(kModalStyle, 0, L"First");
    ASSERT_TRUE(d.hook);
    EXPECT_EQ(d.hook->Caption, L"First");
    SetWindowTextW(d.get(), L"Second");
    EXPECT_EQ(d.hook->Caption, L"Second");
}

// WM_PAINT answers 0 either way, but it reaches the dialog's procedure only while
// FWMPaintForbidden is false.
TEST_F(DialogHookTest, PaintReachesTheDialogOnlyWhenAllowed) {
    OwnedDialog d = Hooked(kModalStyle);
    ASSERT_TRUE(d.hook);
    for (bool forbidden : {true, false}) {
        d.hook->FWMPaintForbidden = forbidden;
        // The log is cleared on each pass, so each count covers only that pass.
        Log().messages.clear();
        EXPECT_EQ(SendMessageW(d.get(), WM_PAINT, 0, 0), 0);
        EXPECT_EQ(Log().Count(WM_PAINT), forbidden ? 0 : 1) << forbidden;
    }
}

// Leaving the non-client area clears the hot hit-test code and puts the close button's state back
// to 0.
TEST_F(DialogHookTest, LeavingTheFrameClearsTheHotButton) {
    OwnedDialog d = Hooked(kModalStyle);
    ASSERT_TRUE(d.hook);
    d.hook->SetHotHT(HTCLOSE, false);
    ASSERT_EQ(d.hook->CurrentHT, HTCLOSE);
    SendMessageW(d.get(), WM_NCMOUSELEAVE, 0, 0);
    EXPECT_EQ(d.hook->CurrentHT, 0);
    EXPECT_EQ(d.hook->ButtonClose.State, 0);
}

// A dialog that leaves its hook has its own style and no region again.
TEST_F(DialogHookTest, LeavingDialogGetsItsStyleBackAndNoRegion) {
    // A region is set and WS_SYSMENU taken out first, so that their restoring on the hook's
    // destruction can be seen.
    OwnedDialog d = Hooked(kModalStyle | WS_MINIMIZEBOX);
    ASSERT_TRUE(d.hook);
    GetWindowGeometry(d.get(), d.hook->ParentWnd, d.hook->WndRect, d.hook->WndPos, d.hook->WndSize, d.hook->ParentRect);
    d.hook->MakeRegionRects();
    d.hook->SetFrameRegion(false);
    const UniqueRgn rgn(CreateRectRgn(0, 0, 0, 0));
    ASSERT_NE(GetWindowRgn(d.get(), rgn.get()), ERROR);
    ASSERT_FALSE(GetWindowLongW(d.get(), GWL_STYLE) & WS_SYSMENU);
    d.hook.reset();
    EXPECT_TRUE(GetWindowLongW(d.get(), GWL_STYLE) & WS_SYSMENU);
    EXPECT_EQ(GetWindowRgn(d.get(), rgn.get()), ERROR);

    // A dialog without system menu does not get one.
    OwnedDialog plain = Hooked(WS_POPUP | WS_CAPTION | DS_MODALFRAME);
    // The saved style gives the system menu back only to a dialog that had it.
    ASSERT_TRUE(plain.hook);
    plain.hook.reset();
    EXPECT_FALSE(GetWindowLongW(plain.get(), GWL_STYLE) & WS_SYSMENU);
}

}  // namespace
