// What the dialog hook's tests share: real "#32770" dialogs made from an
// in-memory template with CreateDialogIndirect on the test thread, hooked
// directly with a TacDialogWnd (section "DIALOG", the default manager), and
// the generated skin loaded once per program.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "skin/library/DialogSkinning.h"
#include "skin/library/DialogWindowHook.h"
#include "skin/library/sSkinManager.h"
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
                   const std::vector<DialogItem>& items = {}) {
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
        Word(0);  // the dialog class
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

// The dialog procedure of the test dialogs: notes the commands it gets and
// ends nothing by itself (the test destroys the window).
struct DialogLog {
    std::vector<WPARAM> commands;
    std::vector<WPARAM> sysCommands;
    int ctlColorDlg = 0;
};
inline DialogLog& Log() {
    static DialogLog log;
    return log;
}
inline INT_PTR CALLBACK TestDialogProc(HWND, UINT msg, WPARAM wParam, LPARAM) {
    switch (msg) {
        case WM_INITDIALOG: return TRUE;
        case WM_COMMAND: Log().commands.push_back(wParam); return TRUE;
        case WM_SYSCOMMAND: Log().sysCommands.push_back(wParam & 0xFFF0); return FALSE;
        default: return FALSE;
    }
}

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
    }
    static void TearDownTestSuite() { shared.reset(); }
    // The dialog section and what the dialog tests read.
    static void ExtendSkin(skingen::SkinGenerator& skin) {
        skin.Set("DIALOG", "PARENTCLASS", "FORM");
        skin.Set("DIALOG", "COLOR", 0x336699LL);
    }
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
                       const std::vector<DialogItem>& items = {}) {
        OwnedDialog d;
        d.wnd = MakeDialog(DialogTemplate(style, exStyle, title, 160, 80, items));
        if (!d.wnd) return d;
        d.hook = MakeHook<TacDialogWnd>(d.get(), nullptr, manager, L"DIALOG", false);
        d.hook->InitParams();
        return d;
    }

    struct Shared {
        ScratchDir dir{L"dialogskins"};
        mgrtest::CaughtBoxes boxes;
        skingen::SkinGenerator skin;
        std::unique_ptr<TsSkinManager> manager = std::make_unique<TsSkinManager>();
    };
    static inline std::unique_ptr<Shared> shared;
    TsSkinManager* manager = nullptr;
};

// Common styles of the test dialogs.
constexpr DWORD kModalStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;

}  // namespace dlgtest
