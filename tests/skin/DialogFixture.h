// What the dialog hook's tests share: real "#32770" dialogs made from an
// in-memory template with CreateDialogIndirect on the test thread, hooked
// directly with a TacDialogWnd (section "DIALOG", the default manager), and
// the generated skin loaded once per program.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "skin/data/sSkinManager.h"
#include "skin/dialogs/DialogSkinning.h"
#include "skin/dialogs/DialogWindowHook.h"
#include "tests/skin/HookFixture.h"
#include "tests/skin/ManagerFixture.h"
#include "tests/skin/SkinGenerator.h"
#include "tests/support/Scratch.h"

namespace dlgtest {

using hooktest::OwnedWindow;

// One child control of a dialog template (dialog units).
struct DialogItem {
    const wchar_t* cls;  // "STATIC", "BUTTON", "EDIT" ...
    const wchar_t* text;
    DWORD style;
    short x, y, cx, cy;
    WORD id;
};

// A DLGTEMPLATE in memory with its items (class and text by name).
class DialogTemplate {
public:
    DialogTemplate(DWORD style, DWORD exStyle, const std::wstring& title, short cx = 160, short cy = 80,
                   const std::vector<DialogItem>& items = {}, const std::wstring& className = L"") {
        Align(4);
        DLGTEMPLATE t{};
        t.style = style;
        t.dwExtendedStyle = exStyle;
        t.cdit = static_cast<WORD>(items.size());
        t.x = 10;
        t.y = 10;
        t.cx = cx;
        t.cy = cy;
        Put(&t, sizeof t);
        Word(0);  // no menu
        if (className.empty())
            Word(0);  // the dialog class
        else
            Text(className);
        Text(title);
        if (style & DS_SETFONT) {
            Word(8);
            Text(L"MS Shell Dlg");
        }
        for (const DialogItem& item : items) {
            Align(4);
            DLGITEMTEMPLATE it{};
            it.style = item.style | WS_CHILD;
            it.x = item.x;
            it.y = item.y;
            it.cx = item.cx;
            it.cy = item.cy;
            it.id = item.id;
            Put(&it, sizeof it);
            Text(item.cls);
            Text(item.text);
            Word(0);  // no creation data
        }
    }
    const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(data_.data()); }

private:
    void Put(const void* p, size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        data_.insert(data_.end(), b, b + n);
    }
    void Word(WORD w) { Put(&w, sizeof w); }
    void Text(const std::wstring& s) { Put(s.c_str(), (s.size() + 1) * sizeof(wchar_t)); }
    void Align(size_t a) {
        while (data_.size() % a) data_.push_back(0);
    }
    std::vector<uint8_t> data_;
};

// The dialog procedure of the test dialogs: notes the messages, commands
// and system commands it gets and ends nothing by itself (the test destroys
// the window).
struct DialogLog {
    std::vector<UINT> messages;
    std::vector<WPARAM> commands;
    std::vector<WPARAM> sysCommands;
    // System menus the system opened (WM_INITMENUPOPUP for a window menu).
    int systemMenus = 0;
    // System commands are noted and not carried out (no move or size loop,
    // no minimizing of a hidden dialog).
    bool swallowSysCommands = false;
    // Runs at each WM_COMMAND, before anything else sees it.
    std::function<void(WPARAM)> onCommand;
    int Count(UINT msg) const { return static_cast<int>(std::count(messages.begin(), messages.end(), msg)); }
};
inline DialogLog& Log() {
    static DialogLog log;
    return log;
}
inline INT_PTR CALLBACK TestDialogProc(HWND, UINT msg, WPARAM wParam, LPARAM lParam) {
    DialogLog& log = Log();
    log.messages.push_back(msg);
    switch (msg) {
        case WM_INITDIALOG: return TRUE;
        case WM_COMMAND:
            log.commands.push_back(wParam);
            if (log.onCommand) log.onCommand(wParam);
            return TRUE;
        case WM_SYSCOMMAND: log.sysCommands.push_back(wParam & 0xFFF0); return log.swallowSysCommands ? TRUE : FALSE;
        case WM_INITMENUPOPUP:
            if (HIWORD(lParam)) ++log.systemMenus;
            return FALSE;
        default: return FALSE;
    }
}

// A provider that counts the times a dialog hook asks it to hook children.
class CountingProvider : public TacProvider {
public:
    CountingProvider() : TacProvider(nullptr) {}
    int hookings = 0;
    bool InitHwndControls(HWND) override {
        ++hookings;
        return true;
    }
};

// Frees a dialog hook and then destroys its window.
struct OwnedDialog {
    OwnedWindow wnd;
    THookOwner<TacDialogWnd> hook;
    OwnedDialog() = default;
    OwnedDialog(OwnedDialog&&) = default;
    OwnedDialog& operator=(OwnedDialog&&) = default;
    ~OwnedDialog() {
        hook.reset();
        wnd.reset();
    }
    HWND get() const { return wnd.get(); }
};

// The generated skin with a "DIALOG" section, loaded once for the program;
// its manager is the default one while it lives.
class DialogTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        shared = std::make_unique<Shared>();
        ExtendSkin(shared->skin);
        ASSERT_TRUE(shared->skin.WriteFolder(shared->dir / L"Test"));
        shared->manager->SetSkinDirectory(shared->dir.path());
        shared->manager->SetSkinName(L"Test");
        // These tests hook their dialogs by hand: the window-creation hook
        // the applied skin installed would hook them first.
        shared->manager->UnInstallHook();
    }
    static void TearDownTestSuite() { shared.reset(); }
    // The dialog section and what the dialog tests read.
    static void ExtendSkin(skingen::SkinGenerator& skin) {
        skin.Set("DIALOG", "PARENTCLASS", "FORM");
        skin.Set("DIALOG", "STATES", 2);
        skin.Set("DIALOG", "COLOR", static_cast<long long>(kDialogColor));
        skin.Set("DIALOG", "HOTCOLOR", static_cast<long long>(kDialogColor));
        // A 24-bit border with magenta corners of kCorner pixels.
        skingen::MaskRequest border;
        border.form = skingen::ImageForm::Bang;
        border.file = skingen::FileKind::Bmp24;
        border.imageCount = 2;
        border.maskType = 1;
        border.stateWidth = kBorderImage;
        border.stateHeight = kBorderImage;
        border.giveWidths = true;
        border.wl = border.wt = border.wr = border.wb = kBorderBand;
        border.corner = skingen::CornerShape{kCorner, skingen::kKeyPixel};
        shared->dialogBorder = &skin.AddImage("DIALOG", "BORDERSMASK", border);
    }
    static constexpr TColor kDialogColor = 0x336699;
    static constexpr int kBorderImage = 30;
    static constexpr int kBorderBand = 6;
    static constexpr int kCorner = 4;
    void SetUp() override {
        manager = shared->manager.get();
        ASSERT_TRUE(manager->SkinData->Active);
        ASSERT_EQ(DefaultSkinManager, manager);
        Log() = DialogLog{};
    }

    // A dialog made from the template (hidden unless the style says
    // WS_VISIBLE), not hooked.
    static OwnedWindow MakeDialog(const DialogTemplate& t, HWND owner = nullptr) {
        OwnedWindow wnd(CreateDialogIndirectParamW(GetModuleHandleW(nullptr), t.Get(), owner, &TestDialogProc, 0));
        EXPECT_TRUE(wnd);
        return wnd;
    }
    // A dialog hooked as the provider hooks it, InitParams run.
    OwnedDialog Hooked(DWORD style, DWORD exStyle = 0, const std::wstring& title = L"Dialog",
                       const std::vector<DialogItem>& items = {}, const std::wstring& className = L"") {
        OwnedDialog d;
        d.wnd = MakeDialog(DialogTemplate(style, exStyle, title, 160, 80, items, className));
        if (!d.wnd) return d;
        d.hook = MakeHook<TacDialogWnd>(d.get(), nullptr, manager, L"DIALOG", false);
        d.hook->InitParams();
        return d;
    }

    struct Shared {
        ScratchDir dir{L"dialogskins"};
        mgrtest::CaughtBoxes boxes;
        skingen::SkinGenerator skin;
        const skingen::MaskExpect* dialogBorder = nullptr;
        std::unique_ptr<TsSkinManager> manager = std::make_unique<TsSkinManager>();
    };
    static inline std::unique_ptr<Shared> shared;
    TsSkinManager* manager = nullptr;
};

// Common styles of the test dialogs.
constexpr DWORD kModalStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;

}  // namespace dlgtest
