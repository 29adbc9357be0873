// What the control hook tests share: a generated skin loaded once per test
// program into a manager that is the default one, a hidden top-level window
// of a spy class that notes what reaches its procedure, standard controls
// made in it, and a hidden toolkit form with an edit and its skin data.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "imaging/AlphaComposition.h"
#include "imaging/sMessages.h"
#include "skin/data/sCommonData.h"
#include "skin/data/sSkinManager.h"
#include "skin/data/sStyleSimply.h"
#include "skin/hooks/ControlHooks.h"
#include "tests/skin/ManagerFixture.h"
#include "tests/skin/SkinGenerator.h"
#include "tests/support/Scratch.h"
#include "toolkit/graphics/Bitmap.h"
#include "toolkit/graphics/GdiScopes.h"
#include "toolkit/windows/Edit.h"
#include "toolkit/windows/Forms.h"
#include "toolkit/windows/WinControl.h"

namespace hooktest {

// ---- What a hook painted, read back ---------------------------------------------------

// The window printed (WM_PRINT with frame, client and background) into a new
// 32-bit bitmap over black.
inline std::unique_ptr<TBitmap> PrintOverBlack(HWND wnd) {
    RECT r{};
    GetWindowRect(wnd, &r);
    auto bmp = CreateBmp32(r.right - r.left, r.bottom - r.top);
    FillRect32(bmp.get(), RECT{0, 0, bmp->Width(), bmp->Height()}, clBlack);
    SendMessageW(wnd, WM_PRINT, reinterpret_cast<WPARAM>(bmp->Canvas()->Handle()),
                 PRF_NONCLIENT | PRF_CLIENT | PRF_ERASEBKGND);
    GdiFlush();
    return bmp;
}
// The colour (RGB as a TColor) at (x, y) of a bitmap.
inline TColor RgbAt(TBitmap* bmp, int x, int y) { return static_cast<TColor>(bmp->Canvas()->Pixel(x, y)) & 0xFFFFFF; }

// ---- A spy window class: notes what reaches its procedure -----------------------

constexpr wchar_t kSpyClass[] = L"VxHookSpy";
constexpr COLORREF kSpyPaint = RGB(0x31, 0x62, 0x93);

struct SpyLog {
    std::vector<UINT> messages;
    std::vector<WPARAM> commands;  // WParam of each SM_SKINCMD
    std::vector<HWND> commanded;   // the window of each
    LRESULT skinAnswer = 0;        // what the spy answers a skin command
    bool Got(UINT msg) const {
        for (UINT m : messages)
            if (m == msg) return true;
        return false;
    }
    void Clear() {
        messages.clear();
        commands.clear();
        commanded.clear();
    }
    int Count(HWND wnd, WPARAM command) const {
        int n = 0;
        for (size_t i = 0; i < commands.size(); ++i) n += commanded[i] == wnd && commands[i] == command;
        return n;
    }
};
inline SpyLog spy;

inline LRESULT CALLBACK SpyProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    spy.messages.push_back(msg);
    if (SM_SKINCMD != 0 && msg == SM_SKINCMD) {
        spy.commands.push_back(wParam);
        spy.commanded.push_back(wnd);
        return spy.skinAnswer;
    }
    if (msg == WM_PAINT && wParam) {
        // Asked to paint into a given DC: the spy's colour over the client.
        RECT r{};
        GetClientRect(wnd, &r);
        const UniqueBrush brush(CreateSolidBrush(kSpyPaint));
        FillRect(reinterpret_cast<HDC>(wParam), &r, brush.get());
        return 0;
    }
    return DefWindowProcW(wnd, msg, wParam, lParam);
}

inline void RegisterSpyClass() {
    static const bool registered = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = &SpyProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = kSpyClass;
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        return RegisterClassW(&wc) != 0;
    }();
    ASSERT_TRUE(registered);
}

// ---- A raw subclasser that comes after the hook ------------------------------------

inline WNDPROC rawPrevious = nullptr;
inline int rawCalls = 0;
inline LRESULT CALLBACK RawProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    ++rawCalls;
    return CallWindowProcW(rawPrevious, wnd, msg, wParam, lParam);
}

// A handler put over a toolkit control's after the hook: counts and calls
// the one it replaced.
inline TWndMethod laterSaved;
inline int laterCalls = 0;
inline void LaterHandler(TMessage& m) {
    ++laterCalls;
    laterSaved(m);
}

// ---- Hook kinds of the tests ---------------------------------------------------------

// Counts the virtual calls the base makes; the counters outlive the hook.
struct HookCalls {
    int saves = 0, restores = 0, attaches = 0;
};
class TCountingHook : public TacMainWnd {
public:
    static HookCalls* calls;
    void SaveStdParams() override { ++calls->saves; }
    void RestoreStdParams() override { ++calls->restores; }
    void AttachToWindow(HWND AHandle, bool Repaint) override {
        ++calls->attaches;
        TacMainWnd::AttachToWindow(AHandle, Repaint);
    }
};
inline HookCalls* TCountingHook::calls = nullptr;

// SetWindowTheme as the hooks call it.
struct ThemeCall {
    HWND wnd;
    bool nullNames;   // (nil, nil): back to normal
    bool spaceNames;  // (" ", " "): visual styles off
};
inline std::vector<ThemeCall> themeCalls;
inline HRESULT WINAPI RecordTheme(HWND wnd, LPCWSTR app, LPCWSTR ids) {
    const bool space = app && ids && std::wstring(app) == L" " && std::wstring(ids) == L" ";
    themeCalls.push_back({wnd, !app && !ids, space});
    return S_OK;
}

struct WindowDeleter {
    void operator()(HWND wnd) const {
        if (wnd && IsWindow(wnd)) DestroyWindow(wnd);
    }
};
using OwnedWindow = std::unique_ptr<std::remove_pointer_t<HWND>, WindowDeleter>;

// The edit's border: solid states of 18 pixels without a mask half, bands of
// the given width and keyed corners, so that its pixels are plain colours.
inline skingen::MaskRequest EditBorderRequest(int width) {
    skingen::MaskRequest border;
    border.imageCount = 3;
    border.maskType = 0;
    border.stateWidth = 18;
    border.stateHeight = 18;
    border.giveWidths = true;
    border.wl = border.wt = border.wr = border.wb = width;
    border.corner = skingen::CornerShape{2, skingen::kKeyPixel};
    return border;
}

// The generated skin (with a border colour for dialog mode) loaded once for
// the program; the manager is the default one while it lives.
class HookTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        shared = std::make_unique<Shared>();
        shared->skin.Set("GLOBALINFO", "BORDERCOLOR", static_cast<long long>(kBorder));
        shared->editBorder = &shared->skin.AddImage("EDIT", "BORDERSMASK", EditBorderRequest(3));
        ASSERT_TRUE(shared->skin.WriteFolder(shared->dir / L"Test"));
        shared->manager->SetSkinDirectory(shared->dir.path());
        shared->manager->SetSkinName(L"Test");
    }
    static void TearDownTestSuite() { shared.reset(); }
    void SetUp() override {
        manager = shared->manager.get();
        ASSERT_TRUE(manager->SkinData->Active);
        ASSERT_EQ(DefaultSkinManager, manager);
        // These tests hook their windows by hand: the window-creation hook
        // the applied skin installed would give their forms providers.
        manager->UnInstallHook();
        RegisterSpyClass();
        host.reset(CreateWindowExW(0, kSpyClass, L"host", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 40, 30, 300, 200,
                                   nullptr, nullptr, GetModuleHandleW(nullptr), nullptr));
        ASSERT_TRUE(host);
        spy.Clear();
        spy.skinAnswer = 0;
        HookingDialogControls = false;
        AdapterRemovingItems = false;
    }
    void TearDown() override {
        HookingDialogControls = false;
        AdapterRemovingItems = false;
        manager->SkinRemoving = false;
        if (!manager->Active()) manager->SetActive(true);
        for (HWND wnd : children_)
            if (IsWindow(wnd)) DestroyWindow(wnd);
        children_.clear();
        host.reset();
    }
    // Where Child makes its windows.
    virtual HWND ChildParent() { return host.get(); }

    HWND Child(const wchar_t* cls, const wchar_t* text = L"", int x = 12, int y = 7, int w = 60, int h = 24,
               DWORD style = 0) {
        HWND wnd = CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, ChildParent(), nullptr,
                                   GetModuleHandleW(nullptr), nullptr);
        EXPECT_TRUE(wnd) << cls;
        children_.push_back(wnd);
        return wnd;
    }
    THookOwner<> Hook(HWND wnd, const std::wstring& section = L"EDIT", TsCommonData* data = nullptr) {
        return MakeHook<TacMainWnd>(wnd, data, manager, section, false);
    }
    static WNDPROC ProcOf(HWND wnd) { return reinterpret_cast<WNDPROC>(GetWindowLongPtrW(wnd, GWLP_WNDPROC)); }

    static constexpr TColor kBorder = 0x2468AC;
    struct Shared {
        ScratchDir dir{L"hookskins"};
        mgrtest::CaughtBoxes boxes;
        skingen::SkinGenerator skin;
        const skingen::MaskExpect* editBorder = nullptr;
        std::unique_ptr<TsSkinManager> manager = std::make_unique<TsSkinManager>();
    };
    static inline std::unique_ptr<Shared> shared;
    TsSkinManager* manager = nullptr;
    OwnedWindow host;
    std::vector<HWND> children_;
};

// A hidden toolkit form with an edit on it, and the edit's skin data.
struct ToolkitEdit {
    ToolkitEdit() {
        form.reset(TCustomForm::New<TForm>(nullptr));
        form->SetBounds(0, 0, 200, 120);
        edit = new TEdit(form.get());  // the form owns it
        edit->SetBounds(8, 8, 80, 22);
        edit->SetParent(form.get());
        edit->HandleNeeded();
        data = std::make_unique<TsCommonData>(edit, true);
    }
    ~ToolkitEdit() { data.reset(); }
    TOwnedComponent<TForm> form;
    TEdit* edit = nullptr;
    std::unique_ptr<TsCommonData> data;
};

// A toolkit-style list box as other libraries make one: the standard list
// box under the toolkit class name the hook knows.
class TTestListBox : public TWinControl {
public:
    using TWinControl::TWinControl;
    std::wstring ClassName() const override { return L"TListBox"; }

protected:
    void CreateParams(TCreateParams& p) override {
        TWinControl::CreateParams(p);
        p.SubClassName = L"LISTBOX";
        p.Style |= LBS_NOTIFY | WS_VSCROLL;
    }
};

}  // namespace hooktest
