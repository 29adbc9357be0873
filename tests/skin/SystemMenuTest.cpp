// The skinned system menu of a form: its rules as a table over border
// style, border icons, window state and the system-menu flag; its items
// mirrored from the form's real system menu (captions, shortcuts, commands
// the application added); its clicks; the skin submenu; and the shortcut
// texts it parses. Hidden toolkit forms with a provider.
#include <windows.h>

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "imaging/sConst.h"
#include "skin/data/sCommonData.h"
#include "skin/data/sSkinManager.h"
#include "skin/forms/SystemMenu.h"
#include "skin/forms/sSkinProvider.h"
#include "tests/skin/ManagerFixture.h"
#include "tests/support/Scratch.h"
#include "toolkit/windows/Forms.h"
#include "toolkit/windows/MenuTypes.h"

namespace {

// A form that takes every WM_SYSCOMMAND without acting on it, noting its
// command and whether the provider skipped the animation meanwhile.
class CommandForm : public TForm {
public:
    using TForm::TForm;
    TsSkinProvider* provider = nullptr;
    std::vector<WPARAM> commands;
    std::vector<bool> skipping;

protected:
    void WndProc(TMessage& msg) override {
        if (msg.Msg == WM_SYSCOMMAND) {
            commands.push_back(msg.WParam);
            skipping.push_back(provider && provider->SkipAnimation);
            return;
        }
        TForm::WndProc(msg);
    }
};

// What GetMenuStringW gives for a command of the window's system menu,
// split at the tab.
struct SysText {
    std::wstring caption, shortCut;
    bool read = false;
};
SysText SystemText(HWND wnd, UINT command) {
    std::array<wchar_t, 256> buf{};
    const int n = GetMenuStringW(GetSystemMenu(wnd, FALSE), command, buf.data(), 255, MF_BYCOMMAND);
    SysText t;
    if (n <= 0) return t;
    t.read = true;
    const std::wstring s(buf.data(), static_cast<size_t>(n));
    const size_t tab = s.find(L'\t');
    t.caption = s.substr(0, tab);
    if (tab != std::wstring::npos) t.shortCut = s.substr(tab + 1);
    return t;
}

class SystemMenu : public testing::Test {
protected:
    void SetUp() override { Make(bsSizeable); }
    void TearDown() override { form.reset(); }

    // A fresh hidden form of that border style with a provider and its menu.
    void Make(TFormBorderStyle style, TBorderIcons icons = TBorderIcons{biSystemMenu, biMinimize, biMaximize}) {
        form.reset();
        form.reset(TCustomForm::New<CommandForm>(nullptr));
        form->SetBorderStyle(style);
        form->SetBorderIcons(icons);
        form->SetBounds(20, 20, 240, 160);
        form->Handle();
        provider = new TsSkinProvider(form.get());  // the form owns it
        provider->HaveSysMenu = icons.Contains(biSystemMenu);
        form->provider = provider;
        provider->CreateSystemMenu();
        menu = provider->SystemMenu;
        ASSERT_TRUE(menu);
    }
    HWND Wnd() const { return form->Handle(); }
    // The window made iconic by its style only (it stays hidden).
    void SetIconic(bool on) {
        const LONG style = GetWindowLongW(Wnd(), GWL_STYLE);
        SetWindowLongW(Wnd(), GWL_STYLE, on ? style | WS_MINIMIZE : style & ~WS_MINIMIZE);
        form->SetWindowState(on ? wsMinimized : wsNormal);
    }
    std::vector<std::wstring> Names() const {
        std::vector<std::wstring> names;
        for (int i = 0; i < menu->Items()->Count(); ++i) {
            TMenuItem* item = menu->Items()->Items(i);
            names.push_back(item->IsLine() ? L"-" : item->Name().empty() ? item->Caption() : item->Name());
        }
        return names;
    }

    TOwnedComponent<CommandForm> form;
    TsSkinProvider* provider = nullptr;
    TsSystemMenu* menu = nullptr;
};

// ---- Rules --------------------------------------------------------------------------

enum class State { Normal, Maximized, Iconic };

// Visible and enabled, per item, as "VE" letters ("-" for neither, "V-"
// visible only, "-E" enabled only).
struct RuleCase {
    const char* name;
    TFormBorderStyle style;
    TBorderIcons icons;
    State state;
    const char* restore;
    const char* move;
    const char* size;
    const char* min;
    const char* max;
    const char* close;
};

std::string Flags(TMenuItem* item) {
    if (!item) return "missing";
    return std::string(item->Visible() ? "V" : "-") + (item->Enabled() ? "E" : "-");
}

TEST_F(SystemMenu, RulesAsATable) {
    const TBorderIcons all{biSystemMenu, biMinimize, biMaximize};
    const TBorderIcons noMax{biSystemMenu, biMinimize};
    const RuleCase cases[] = {
        // name, style, icons, state: restore, move, size, min, max, close
        {"sizeable", bsSizeable, all, State::Normal, "V-", "VE", "VE", "VE", "VE", "VE"},
        {"sizeable maximized", bsSizeable, all, State::Maximized, "VE", "V-", "VE", "VE", "V-", "VE"},
        {"sizeable minimized", bsSizeable, all, State::Iconic, "VE", "VE", "V-", "V-", "VE", "VE"},
        {"single", bsSingle, all, State::Normal, "V-", "VE", "V-", "VE", "VE", "VE"},
        {"sizeable without maximize", bsSizeable, noMax, State::Normal, "V-", "VE", "VE", "VE", "--", "VE"},
        {"dialog: move and close", bsDialog, all, State::Normal, "--", "VE", "-E", "-E", "--", "VE"},
        {"tool window", bsToolWindow, all, State::Normal, "--", "VE", "-E", "-E", "--", "VE"},
        {"sizeable tool window", bsSizeToolWin, all, State::Normal, "--", "VE", "VE", "-E", "--", "VE"},
    };
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(c.name);
        Make(c.style, c.icons);
        if (c.state == State::Maximized) form->SetWindowState(wsMaximized);
        if (c.state == State::Iconic) SetIconic(true);
        menu->UpdateItems(false);
        EXPECT_EQ(c.restore, Flags(menu->ItemRestore));
        EXPECT_EQ(c.move, Flags(menu->ItemMove));
        EXPECT_EQ(c.size, Flags(menu->ItemSize));
        EXPECT_EQ(c.min, Flags(menu->ItemMinimize));
        EXPECT_EQ(c.max, Flags(menu->ItemMaximize));
        EXPECT_EQ(c.close, Flags(menu->ItemClose));
        if (c.state == State::Iconic) SetIconic(false);
    }
}

// Without the system-menu flag Close, Maximize, Minimize and Restore hide
// whatever the form allows; Move and Size do not depend on it.
TEST_F(SystemMenu, NoSystemMenuHidesTheWindowCommands) {
    for (State state : {State::Normal, State::Iconic}) {
        Make(bsSizeable);
        if (state == State::Iconic) SetIconic(true);
        provider->HaveSysMenu = false;
        menu->UpdateItems(false);
        EXPECT_FALSE(menu->VisibleClose());
        EXPECT_FALSE(menu->ItemClose->Visible());
        EXPECT_FALSE(menu->ItemMaximize->Visible());
        EXPECT_FALSE(menu->ItemMinimize->Visible());
        EXPECT_FALSE(menu->ItemRestore->Visible());
        EXPECT_TRUE(menu->ItemMove->Visible());
        EXPECT_TRUE(menu->ItemSize->Visible());
        if (state == State::Iconic) SetIconic(false);
    }
}

// ---- Items --------------------------------------------------------------------------

// The standard items in order, named, their commands in Tag, captions from
// the window's own system menu, only Close with its shortcut.
TEST_F(SystemMenu, MirrorsTheStandardCommands) {
    EXPECT_EQ((std::vector<std::wstring>{L"acIR", L"acIM", L"acIS", L"acIN", L"acIX", L"-", L"acIC"}), Names());
    EXPECT_EQ(0, menu->ExtItemsCount);
    EXPECT_EQ(L"SysMenu", menu->Name());
    EXPECT_EQ(provider, menu->Owner());
    const struct {
        TMenuItem* item;
        UINT command;
        const wchar_t* fallback;
    } items[] = {
        {menu->ItemRestore, SC_RESTORE, L"Restore"},
        {menu->ItemMove, SC_MOVE, L"Move"},
        {menu->ItemSize, SC_SIZE, L"Size"},
        {menu->ItemMinimize, SC_MINIMIZE, L"Minimize"},
        {menu->ItemMaximize, SC_MAXIMIZE, L"Maximize"},
        {menu->ItemClose, SC_CLOSE, L"Close"},
    };
    for (const auto& e : items) {
        SCOPED_TRACE(e.command);
        ASSERT_TRUE(e.item);
        EXPECT_EQ(static_cast<intptr_t>(e.command), e.item->Tag());
        const SysText text = SystemText(Wnd(), e.command);
        EXPECT_EQ(text.read ? text.caption : std::wstring(e.fallback), e.item->Caption());
        if (e.command != SC_CLOSE) {
            EXPECT_EQ(scNone, e.item->ShortCut());
        }
    }
    const SysText close = SystemText(Wnd(), SC_CLOSE);
    EXPECT_EQ(close.shortCut.empty() ? scNone : TextToShortCut(close.shortCut), menu->ItemClose->ShortCut());
}

// A command the application added sits after the maximize separator and
// before Close, behind a separator of its own; separators and submenus of
// the system menu are not copied; its click posts the command.
TEST_F(SystemMenu, AddedCommandsSitBeforeCloseAndPostTheirId) {
    const HMENU sys = GetSystemMenu(Wnd(), FALSE);
    ASSERT_TRUE(sys);
    ASSERT_TRUE(AppendMenuW(sys, MF_SEPARATOR, 0, nullptr));
    ASSERT_TRUE(AppendMenuW(sys, MF_STRING, 0x0123, L"&Extra\tCtrl+E"));
    HMENU sub = CreatePopupMenu();
    AppendMenuW(sub, MF_STRING, 0x0124, L"Inner");
    ASSERT_TRUE(AppendMenuW(sys, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), L"Sub"));
    ASSERT_TRUE(AppendMenuW(sys, MF_STRING, 0x0125, L"Plain"));
    menu->UpdateItems(true);
    EXPECT_EQ(2, menu->ExtItemsCount);
    EXPECT_EQ((std::vector<std::wstring>{L"acIR", L"acIM", L"acIS", L"acIN", L"acIX", L"-", L"&Extra", L"Plain", L"-",
                                         L"acIC"}),
              Names());
    TMenuItem* extra = menu->Items()->Items(6);
    EXPECT_EQ(0x0123, extra->Tag());
    EXPECT_EQ(static_cast<TShortCut>(scCtrl | 'E'), extra->ShortCut());
    EXPECT_EQ(scNone, menu->Items()->Items(7)->ShortCut());

    MSG stale;
    while (PeekMessageW(&stale, Wnd(), WM_SYSCOMMAND, WM_SYSCOMMAND, PM_REMOVE)) {}
    extra->Click();
    EXPECT_TRUE(form->commands.empty()) << "posted, not sent";
    MSG posted{};
    ASSERT_TRUE(PeekMessageW(&posted, Wnd(), WM_SYSCOMMAND, WM_SYSCOMMAND, PM_REMOVE));
    EXPECT_EQ(0x0123u, posted.wParam);
    // UpdateItems without Full keeps the items.
    TMenuItem* close = menu->ItemClose;
    menu->UpdateItems(false);
    EXPECT_EQ(close, menu->ItemClose);
    GetSystemMenu(Wnd(), TRUE);  // back to the standard menu
}

// A form whose window has no system menu gets an empty menu.
TEST_F(SystemMenu, NoWindowSystemMenuGivesAnEmptyMenu) {
    Make(bsSizeable, TBorderIcons{});
    const bool hasMenu = GetSystemMenu(Wnd(), FALSE) != nullptr;
    menu->UpdateItems(true);
    if (hasMenu)
        EXPECT_EQ(7, menu->Items()->Count());
    else {
        EXPECT_EQ(0, menu->Items()->Count());
        EXPECT_EQ(nullptr, menu->ItemClose);
    }
}

// ---- Clicks -------------------------------------------------------------------------

TEST_F(SystemMenu, ClicksSendTheirCommands) {
    const struct {
        TMenuItem* item;
        WPARAM command;
    } clicks[] = {
        {menu->ItemRestore, SC_RESTORE},   {menu->ItemMove, SC_MOVE},         {menu->ItemSize, SC_SIZE},
        {menu->ItemMinimize, SC_MINIMIZE}, {menu->ItemMaximize, SC_MAXIMIZE}, {menu->ItemClose, SC_CLOSE},
    };
    std::vector<WPARAM> expected;
    for (const auto& c : clicks) {
        c.item->OnClick(c.item);  // whatever the item's enabling
        expected.push_back(c.command);
    }
    EXPECT_EQ(expected, form->commands);
    // Only the minimize is sent with the hide animation skipped, and the
    // flag falls afterwards.
    EXPECT_EQ((std::vector<bool>{false, false, false, true, false, false}), form->skipping);
    EXPECT_FALSE(provider->SkipAnimation);
}

// ---- The skin submenu -----------------------------------------------------------------

class SkinSubmenu : public SystemMenu {
protected:
    void SetUp() override {
        SystemMenu::SetUp();
        own = std::make_unique<TsSkinManager>();
        own->SetSkinDirectory(dir.path());
        own->SetActive(false);  // names only: choosing one loads nothing
        provider->FCommonData->SetSkinManager(own.get());
    }
    void TearDown() override {
        SystemMenu::TearDown();
        own.reset();
    }
    void AddSkins(int n) {
        for (int i = 0; i < n; ++i) {
            wchar_t name[16];
            swprintf(name, 16, L"Skin%02d", i);
            own->InternalSkins()->Add()->SetName(name);
        }
    }
    ScratchDir dir{L"sysmenuskins"};
    mgrtest::CaughtBoxes boxes;
    std::unique_ptr<TsSkinManager> own;
};

// 45 skins: three columns (0-19, 20-39, 40-44) of radio items under
// "Available skins" at the top, the current skin checked.
TEST_F(SkinSubmenu, FortyFiveSkinsMakeThreeColumns) {
    AddSkins(45);
    own->SetSkinName(L"Skin07");
    menu->MakeSkinItems();
    TMenuItem* root = menu->Items()->Items(0);
    EXPECT_EQ(L"SkinSelectItem", root->Name());
    EXPECT_EQ(TextAvailableSkins.empty() ? std::wstring(L"Available skins") : TextAvailableSkins, root->Caption());
    EXPECT_TRUE(menu->Items()->Items(1)->IsLine());
    EXPECT_EQ(L"acIR", menu->Items()->Items(2)->Name());
    ASSERT_EQ(45, root->Count());
    for (int i = 0; i < root->Count(); ++i) {
        SCOPED_TRACE(i);
        TMenuItem* item = root->Items(i);
        EXPECT_EQ(L"SkinSelectItem" + std::to_wstring(i), item->Name());
        EXPECT_TRUE(item->RadioItem());
        EXPECT_EQ(i == 7, item->Checked());
        EXPECT_EQ(i == 20 || i == 40, item->Break());
    }
    // The native submenu breaks its columns at the same places.
    const HMENU sub = root->Handle();
    ASSERT_EQ(45, GetMenuItemCount(sub));
    std::vector<int> breaks;
    for (int i = 0; i < 45; ++i) {
        MENUITEMINFOW info{};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_FTYPE;
        ASSERT_TRUE(GetMenuItemInfoW(sub, static_cast<UINT>(i), TRUE, &info));
        if (info.fType & MFT_MENUBREAK) breaks.push_back(i);
    }
    EXPECT_EQ((std::vector<int>{20, 40}), breaks);
}

// Made again for each drop: the old submenu and its separator go first.
TEST_F(SkinSubmenu, MadeAgainReplacesTheOldOne) {
    AddSkins(3);
    menu->MakeSkinItems();
    own->InternalSkins()->Add()->SetName(L"Late");
    menu->MakeSkinItems();
    EXPECT_EQ((std::vector<std::wstring>{L"SkinSelectItem", L"-", L"acIR", L"acIM", L"acIS", L"acIN", L"acIX", L"-",
                                         L"acIC"}),
              Names());
    TMenuItem* root = menu->Items()->Items(0);
    ASSERT_EQ(4, root->Count());
    int late = 0;
    for (int i = 0; i < root->Count(); ++i) late += root->Items(i)->Caption() == L"Late";
    EXPECT_EQ(1, late);
}

TEST_F(SkinSubmenu, NothingWithoutSkinsOrManager) {
    menu->MakeSkinItems();
    EXPECT_EQ(L"acIR", menu->Items()->Items(0)->Name());
}

// A chosen item names the skin: '&' removed, text after "(internal)" dropped.
TEST_F(SkinSubmenu, ChoosingAnItemSetsTheSkinName) {
    own->InternalSkins()->Add()->SetName(L"Blue (internal) 2");
    own->InternalSkins()->Add()->SetName(L"R&ed");
    menu->MakeSkinItems();
    TMenuItem* root = menu->Items()->Items(0);
    ASSERT_EQ(2, root->Count());
    root->Items(0)->Click();
    EXPECT_EQ(L"Blue (internal)", own->SkinName());
    root->Items(1)->Click();
    EXPECT_EQ(L"Red", own->SkinName());
}

TEST(SkinNameOfCaption, DropsAmpersandsAndTextAfterTheMarker) {
    const std::wstring marker = TextInternal.empty() ? std::wstring(L"(internal)") : TextInternal;
    const struct {
        std::wstring caption, name;
    } cases[] = {
        {L"Plain", L"Plain"},
        {L"&Bold && Co", L"Bold  Co"},
        {L"Blue " + marker, L"Blue " + marker},
        {L"Blue " + marker + L" v2", L"Blue " + marker},
        {L"&Gr&een " + marker + L"x", L"Green " + marker},
        {L"", L""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.name, SkinNameOfCaption(c.caption)) << std::string(c.caption.begin(), c.caption.end());
}

// ---- Shortcut texts ------------------------------------------------------------------

TEST(TextToShortCut, ReadsWhatMenusWrite) {
    const struct {
        const wchar_t* text;
        TShortCut shortCut;
    } cases[] = {
        {L"Alt+F4", static_cast<TShortCut>(scAlt | VK_F4)},
        {L"Ctrl+E", static_cast<TShortCut>(scCtrl | 'E')},
        {L"ctrl+shift+del", static_cast<TShortCut>(scCtrl | scShift | VK_DELETE)},
        {L"Shift+Ctrl+Alt+Enter", static_cast<TShortCut>(scShift | scCtrl | scAlt | VK_RETURN)},
        {L"F12", VK_F12},
        {L"PgDn", VK_NEXT},
        {L"", scNone},
        {L"Alt+", scNone},
        {L"Ctrl+NoSuchKey", scNone},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.shortCut, TextToShortCut(c.text)) << std::string(c.text, c.text + wcslen(c.text));
    // Every named key comes back from its own text.
    for (WORD key = 0x08; key <= 0xFF; ++key)
        for (TShortCut shift : {TShortCut(0), scShift, TShortCut(scCtrl | scAlt)}) {
            const TShortCut sc = static_cast<TShortCut>(shift | key);
            const std::wstring text = ShortCutToText(sc);
            if (text.empty()) continue;
            const TShortCut back = TextToShortCut(text);
            EXPECT_EQ(text, ShortCutToText(back)) << key;
        }
}

}  // namespace
