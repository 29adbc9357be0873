// The skin library end to end, as a program uses it: the default manager
// with skinned popups and every skinning rule, a form with a provider and a
// form the window-creation hook skins, a message box, a file dialog and a
// popup menu opened from them, the dialog show and hide animations on a real
// hooked dialog, a change from a folder skin to a packed one, and the
// removal of the skin, which gives every window back what it had.
//
// Wine's dialogs are not Windows': children are found by class and style,
// metrics are read at test time, and colours are compared at chosen points.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "imaging/AnimationSteps.h"
#include "imaging/SkinCommands.h"
#include "imaging/WindowAnimation.h"
#include "imaging/sMessages.h"
#include "skin/data/sCommonData.h"
#include "skin/data/sSkinManager.h"
#include "skin/dialogs/DialogSkinning.h"
#include "skin/dialogs/DialogWindowHook.h"
#include "skin/forms/HideAnimation.h"
#include "skin/forms/sSkinProvider.h"
#include "skin/hooks/ButtonHooks.h"
#include "skin/hooks/MenuWindowHook.h"
#include "skin/hooks/ToolBarHooks.h"
#include "skin/hooks/sSkinMenus.h"
#include "tests/skin/DialogFixture.h"
#include "tests/skin/HookFixture.h"
#include "tests/skin/ManagerFixture.h"
#include "tests/skin/SkinGenerator.h"
#include "tests/skin/SnapshotSupport.h"
#include "tests/skin/WholeForm.h"
#include "tests/support/Pump.h"
#include "tests/support/Scratch.h"
#include "toolkit/core/Subclass.h"
#include "toolkit/windows/Dialogs.h"
#include "toolkit/windows/Forms.h"
#include "toolkit/windows/Menus.h"
#include "toolkit/windows/StdCtrls.h"

namespace {

using FormPtr = TOwnedComponent<TForm>;
using hooktest::OwnedWindow;
using hooktest::RgbAt;

// ---- The two skins -----------------------------------------------------------------------

// The folder skin and the packed one differ in the colours of the dialog
// and menu sections, so that a dialog's cache and a menu's background tell
// which one they were painted with.
constexpr TColor kFolderDialog = 0x336699;
constexpr TColor kPackedDialog = 0x996633;
constexpr TColor kFolderMenu = 0x58B0D0;
constexpr TColor kPackedMenu = 0xA04878;

skingen::SkinGenerator MakeSkin(TColor dialogColor, TColor menuColor) {
    skingen::SkinGenerator skin;
    skin.Set("MAINMENU", "COLOR", static_cast<long long>(menuColor));
    skin.Set("DIALOG", "PARENTCLASS", "FORM");
    skin.Set("DIALOG", "STATES", 2);
    skin.Set("DIALOG", "COLOR", static_cast<long long>(dialogColor));
    skin.Set("DIALOG", "HOTCOLOR", static_cast<long long>(dialogColor));
    return skin;
}

// ---- Finding what a modal loop shows -------------------------------------------------------

std::wstring ClassOf(HWND wnd) {
    wchar_t name[64]{};
    GetClassNameW(wnd, name, 64);
    return name;
}

// The children of a window, depth first.
std::vector<HWND> Descendants(HWND wnd) {
    std::vector<HWND> all;
    for (HWND c = GetTopWindow(wnd); c; c = GetWindow(c, GW_HWNDNEXT)) {
        all.push_back(c);
        const std::vector<HWND> below = Descendants(c);
        all.insert(all.end(), below.begin(), below.end());
    }
    return all;
}

struct ShownSearch {
    const wchar_t* cls;
    HWND found = nullptr;
};

BOOL CALLBACK FindShown(HWND wnd, LPARAM param) {
    auto* search = reinterpret_cast<ShownSearch*>(param);
    if (!IsWindowVisible(wnd) || _wcsicmp(ClassOf(wnd).c_str(), search->cls) != 0) return TRUE;
    search->found = wnd;
    return FALSE;
}

// The first shown window of the class among the thread's top-level windows
// (menu windows are the system's, found among the desktop's children).
HWND ShownWindowOfClass(const wchar_t* cls) {
    ShownSearch search{cls};
    EnumThreadWindows(GetCurrentThreadId(), &FindShown, reinterpret_cast<LPARAM>(&search));
    if (!search.found) EnumWindows(&FindShown, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// While a modal loop runs (a message box, a file dialog, a popup menu), a
// timer of the thread waits for the loop's window of the class, hands it to
// the check once and leaves the closing to the check.
struct ModalCheck {
    const wchar_t* cls = L"";
    std::function<void(HWND)> check;
    bool done = false;
};
ModalCheck* modalCheck = nullptr;

void CALLBACK ModalTick(HWND, UINT, UINT_PTR id, DWORD) {
    ModalCheck* c = modalCheck;
    if (!c || c->done) return;
    const HWND wnd = ShownWindowOfClass(c->cls);
    if (!wnd) return;  // not shown yet: the next tick
    KillTimer(nullptr, id);
    c->done = true;
    c->check(wnd);
}

// Runs open (which enters a modal loop) with the check of the loop's window
// of cls; true when the check ran.
bool WhileShown(const wchar_t* cls, const std::function<void()>& open, std::function<void(HWND)> check) {
    ModalCheck c{cls, std::move(check)};
    ModalCheck* const outer = modalCheck;
    modalCheck = &c;
    const UINT_PTR timer = SetTimer(nullptr, 0, 20, &ModalTick);
    open();
    KillTimer(nullptr, timer);
    modalCheck = outer;
    return c.done;
}

void CloseDialog(HWND dlg, WPARAM command) { PostMessageW(dlg, WM_COMMAND, command, 0); }

// The background the skinned menus cached for the menu of an item, right of
// the middle (away from the glyph column and the border).
TColor MenuBackground(TsSkinManager* manager, TMenuItem* item) {
    TacMenuInfo* info = manager->SkinableMenus()->GetMenuInfo(item, 0, 0);
    if (!info || !info->Bmp || info->Bmp->Empty()) return clNone;
    return RgbAt(info->Bmp.get(), info->Bmp->Width() * 3 / 4, info->Bmp->Height() / 2);
}

// ---- Counting skin commands ----------------------------------------------------------------

constexpr wchar_t kSpyProp[] = L"VxEndToEndSpy";

// The skin commands each spied window got, by command.
class CommandSpy {
public:
    ~CommandSpy() { DetachAll(); }
    void Attach(HWND wnd) {
        if (!wnd || counts_.count(wnd)) return;
        std::map<WORD, int>* counts = &counts_[wnd];
        EXPECT_TRUE(AttachSubclass(wnd, kSpyProp, counts, [counts](HWND w, TMessage& msg) {
            if (SM_SKINCMD != 0 && msg.Msg == SM_SKINCMD) ++(*counts)[HIWORD(msg.WParam)];
            CallPrevious(w, msg);
        }));
    }
    int Count(HWND wnd, WORD command) const {
        const auto found = counts_.find(wnd);
        if (found == counts_.end()) return -1;
        const auto n = found->second.find(command);
        return n == found->second.end() ? 0 : n->second;
    }
    void DetachAll() {
        for (auto& [wnd, counts] : counts_)
            if (IsWindow(wnd)) DetachSubclass(wnd, kSpyProp);
        counts_.clear();
    }

private:
    std::map<HWND, std::map<WORD, int>> counts_;
};

// ---- What removing the skin must give back ---------------------------------------------------

// A window's procedure, styles and region, and its children's.
struct WindowState {
    HWND wnd = nullptr;
    LONG_PTR proc = 0;
    LONG_PTR style = 0;
    LONG_PTR exStyle = 0;
    bool hasRegion = false;
};

std::vector<WindowState> StateOf(HWND top) {
    std::vector<HWND> all{top};
    const std::vector<HWND> below = Descendants(top);
    all.insert(all.end(), below.begin(), below.end());
    std::vector<WindowState> states;
    for (HWND wnd : all) {
        WindowState s;
        s.wnd = wnd;
        s.proc = GetWindowLongPtrW(wnd, GWLP_WNDPROC);
        s.style = GetWindowLongPtrW(wnd, GWL_STYLE);
        s.exStyle = GetWindowLongPtrW(wnd, GWL_EXSTYLE);
        const HRGN rgn = CreateRectRgn(0, 0, 0, 0);
        s.hasRegion = GetWindowRgn(wnd, rgn) != ERROR;
        DeleteObject(rgn);
        states.push_back(s);
    }
    return states;
}

void ExpectSameState(const std::vector<WindowState>& before, const std::vector<WindowState>& after) {
    ASSERT_EQ(before.size(), after.size());
    for (size_t i = 0; i < before.size(); ++i) {
        const WindowState &b = before[i], &a = after[i];
        SCOPED_TRACE(testing::Message() << ClassOf(b.wnd).c_str() << " #" << i);
        EXPECT_EQ(a.wnd, b.wnd);
        EXPECT_EQ(a.proc, b.proc);
        // WS_VISIBLE follows what the test showed; the rest must be back.
        EXPECT_EQ(a.style & ~WS_VISIBLE, b.style & ~WS_VISIBLE);
        EXPECT_EQ(a.exStyle, b.exStyle);
        EXPECT_EQ(a.hasRegion, b.hasRegion);
        EXPECT_EQ(GetPropW(a.wnd, kHookProp), nullptr);
    }
}

// The number of pixels in which two prints differ.
int DifferentPixels(TBitmap* a, TBitmap* b) {
    if (a->Width() != b->Width() || a->Height() != b->Height()) return -1;
    int n = 0;
    for (int y = 0; y < a->Height(); ++y)
        for (int x = 0; x < a->Width(); ++x) n += RgbAt(a, x, y) != RgbAt(b, x, y);
    return n;
}

// ---- The forms ---------------------------------------------------------------------------

// A toolkit form without a provider.
FormPtr MakePlainForm() {
    FormPtr form(TCustomForm::New<TForm>(nullptr));
    form->SetBorderStyle(bsSizeable);
    form->SetBounds(520, 60, 300, 200);
    form->SetCaption(L"Plain");
    auto* edit = new TEdit(form.get());
    edit->SetParent(form.get());
    edit->SetBounds(10, 10, 120, 24);
    return form;
}

// The form with a provider: a main menu, a popup menu, a frame and one
// control of every kind the hooks know.
std::unique_ptr<wholeform::WholeForm> MakeProvidedForm() {
    wholeform::WholeFormOptions options;
    options.width = 640;
    options.height = 480;
    options.left = 40;
    options.top = 30;
    options.provider = true;
    return std::make_unique<wholeform::WholeForm>(options);
}

void ShowForm(TForm* form) {
    SetWindowPos(form->Handle(), nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW);
    UpdateWindow(form->Handle());
}

TsSkinProvider* ProviderOfForm(TForm* form) {
    for (int i = 0; i < form->ComponentCount(); ++i)
        if (auto* p = dynamic_cast<TsSkinProvider*>(form->Components(i))) return p;
    return nullptr;
}

// The run-time provider the creation hook gave a toolkit form, or null.
TacProvider* RunTimeProvider(TForm* form) {
    for (TacProvider* p : DialogProviderList)
        if (p && p->Owner() == form) return p;
    return nullptr;
}

int LiveProviders() {
    int n = 0;
    for (TacProvider* p : DialogProviderList) n += p != nullptr;
    return n;
}

// What a control of the whole form looks like: its colours and its place
// in the form's window.
struct ControlLook {
    TWinControl* control = nullptr;
    TColor color = clNone;
    TColor fontColor = clNone;
    RECT place{};
};

std::vector<ControlLook> LooksOf(const wholeform::WholeForm& whole) {
    RECT form{};
    GetWindowRect(whole.Form()->Handle(), &form);
    std::vector<ControlLook> looks;
    for (TWinControl* c : whole.WindowControls()) {
        ControlLook look{c, c->Color(), c->Font()->Color(), {}};
        GetWindowRect(c->Handle(), &look.place);
        OffsetRect(&look.place, -form.left, -form.top);
        looks.push_back(look);
    }
    return looks;
}

// ---- The fixture -----------------------------------------------------------------------------

class EndToEndTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        INITCOMMONCONTROLSEX icc{sizeof icc, ICC_BAR_CLASSES | ICC_TAB_CLASSES | ICC_UPDOWN_CLASS |
                                                 ICC_LISTVIEW_CLASSES | ICC_TREEVIEW_CLASSES};
        InitCommonControlsEx(&icc);
        shared = std::make_unique<Shared>();
        ASSERT_TRUE(shared->folderSkin.WriteFolder(shared->dir / L"Folder"));
        ASSERT_TRUE(shared->packedSkin.WritePacked(shared->dir / L"Packed.asz"));
        TsSkinManager* m = shared->manager.get();
        ASSERT_EQ(DefaultSkinManager, m);
        m->SetActive(false);
        m->SetSkinDirectory(shared->dir.path());
        m->SetSkinnedPopups(true);
        m->SetSkinningRules(kAllSkinningRules);
        m->SetSkinName(L"Folder");  // not applied while inactive
    }
    static void TearDownTestSuite() { shared.reset(); }
    void SetUp() override {
        manager = shared->manager.get();
        ASSERT_FALSE(manager->Active());
        ASSERT_EQ(CBTHookHandle, nullptr);
        AnimationInProgress = false;
    }
    void TearDown() override {
        if (manager->Active()) RemoveSkin();
        manager->SetSkinName(L"Folder");
        EXPECT_EQ(CBTHookHandle, nullptr);
        EXPECT_TRUE(DialogProviderList.empty());
        EXPECT_TRUE(MenuWndHooks.empty());
    }
    void ApplySkin(const wchar_t* name) {
        manager->SetSkinName(name);
        manager->SetActive(true);
        ASSERT_TRUE(manager->SkinData->Active);
        ASSERT_TRUE(manager->GlobalHookInstalled);
        ASSERT_NE(CBTHookHandle, nullptr);
    }
    void RemoveSkin() { manager->SetActive(false); }

    struct Shared {
        ScratchDir dir{L"endtoendskins"};
        mgrtest::CaughtBoxes boxes;
        skingen::SkinGenerator folderSkin = MakeSkin(kFolderDialog, kFolderMenu);
        skingen::SkinGenerator packedSkin = MakeSkin(kPackedDialog, kPackedMenu);
        std::unique_ptr<TsSkinManager> manager = std::make_unique<TsSkinManager>();
    };
    static inline std::unique_ptr<Shared> shared;
    TsSkinManager* manager = nullptr;
};

// ---- Dialogs and a menu opened from skinned forms ---------------------------------------------

template <class T>
bool HookIs(HWND wnd) {
    return dynamic_cast<T*>(FindHook(wnd)) != nullptr;
}

TEST_F(EndToEndTest, DialogsAndAPopupMenuOpenedFromSkinnedForms) {
    // The form with its provider is made as a program makes it, before the
    // skin; the plain one after, while the creation hook is installed.
    std::unique_ptr<wholeform::WholeForm> whole = MakeProvidedForm();
    TForm* const provided = whole->Form();
    ApplySkin(L"Folder");
    FormPtr plain = MakePlainForm();
    plain->HandleNeeded();
    ShowForm(provided);
    ShowForm(plain.get());
    // The provided form answers as skinned through its own provider; the
    // plain one got a run-time provider from the creation hook.
    ASSERT_TRUE(SkinCommandAnswered(provided->Handle(), scmIsSkinned));
    EXPECT_EQ(RunTimeProvider(provided), nullptr);
    TacProvider* runTime = RunTimeProvider(plain.get());
    ASSERT_NE(runTime, nullptr);
    ASSERT_NE(runTime->sp, nullptr);
    EXPECT_TRUE(SkinCommandAnswered(plain->Handle(), scmIsSkinned));

    // A message box owned by the provided form.
    bool boxChecked = WhileShown(
        L"#32770", [&] { MessageBoxW(provided->Handle(), L"From the provided form", L"Box", MB_OKCANCEL); },
        [](HWND box) {
            EXPECT_TRUE(HookIs<TacDialogWnd>(box));
            EXPECT_NE(GetPropW(box, kHookProp), nullptr);
            EXPECT_FALSE(GetWindowLongW(box, GWL_STYLE) & WS_SYSMENU);
            EXPECT_NE(FindDialogProvider(box), nullptr);
            int statics = 0, buttons = 0;
            for (HWND c : Descendants(box)) {
                const std::wstring cls = ClassOf(c);
                if (_wcsicmp(cls.c_str(), L"static") == 0 && FindHook(c)) ++statics;
                if (_wcsicmp(cls.c_str(), L"button") == 0 && HookIs<TacBtnWnd>(c)) ++buttons;
            }
            EXPECT_GE(statics, 1);
            EXPECT_EQ(buttons, 2);  // OK and Cancel
            CloseDialog(box, IDOK);
        });
    EXPECT_TRUE(boxChecked);

    // A file dialog from the plain form.
    bool fileChecked = WhileShown(
        L"#32770",
        [&] {
            TFileDialogOptions options;
            options.Title = L"Open from the plain form";
            options.Filter = L"All|*.*";
            ExecuteOpenDialog(plain->Handle(), options);
        },
        [](HWND dlg) {
            EXPECT_TRUE(HookIs<TacDialogWnd>(dlg));
            EXPECT_FALSE(GetWindowLongW(dlg, GWL_STYLE) & WS_SYSMENU);
            EXPECT_NE(FindDialogProvider(dlg), nullptr);
            // Wine's file dialog is laid out from its own template: its
            // children are told by class, not by place or number. The shown
            // ones of the classes the hook table knows carry their hooks; the
            // shell view, which it does not know, none.
            EXPECT_TRUE(HasChildOfClass(dlg, L"toolbarwindow32"));
            std::map<std::wstring, std::pair<int, int>> seen;  // lower-case class: shown, hooked
            for (HWND c : Descendants(dlg)) {
                if (!IsWindowVisible(c)) continue;
                std::wstring cls = ClassOf(c);
                std::transform(cls.begin(), cls.end(), cls.begin(), ::towlower);
                ++seen[cls].first;
                if (FindHook(c)) ++seen[cls].second;
            }
            for (const wchar_t* cls : {L"toolbarwindow32", L"edit", L"combobox", L"button"}) {
                SCOPED_TRACE(testing::Message() << std::wstring(cls).c_str());
                EXPECT_GT(seen[cls].first, 0);
                EXPECT_EQ(seen[cls].second, seen[cls].first);
            }
            if (seen.count(L"shelldll_defview")) {
                EXPECT_EQ(seen[L"shelldll_defview"].second, 0);
            }
            HWND bar = nullptr;
            for (HWND c : Descendants(dlg))
                if (!bar && _wcsicmp(ClassOf(c).c_str(), L"toolbarwindow32") == 0 && IsWindowVisible(c)) bar = c;
            EXPECT_TRUE(HookIs<TacToolBarWnd>(bar));
            CloseDialog(dlg, IDCANCEL);
        });
    EXPECT_TRUE(fileChecked);

    // The provided form's popup menu.
    const size_t hooksBefore = MenuWndHooks.size();
    bool menuChecked = WhileShown(
        L"#32768", [&] { provided->PopupMenu()->Popup(100, 100); },
        [&](HWND menuWnd) {
            EXPECT_TRUE(HookIs<TacMnuWnd>(menuWnd));
            int hooks = 0;
            for (const auto& h : MenuWndHooks) hooks += h && h->CtrlHandle == menuWnd;
            EXPECT_EQ(hooks, 1);
            EndMenu();
        });
    EXPECT_TRUE(menuChecked);
    EXPECT_GE(MenuWndHooks.size(), hooksBefore);

    plain.reset();
    whole.reset();
}

// ---- The dialog animations on a real hooked dialog ------------------------------------------

// The alphas of a dialog show of timeMs as the image support steps them:
// the window put up at 0, one frame per step and one more, and the whole
// image once more at the end.
std::vector<int> DialogShowAlphas(int timeMs) {
    const int steps = AnimStepCount(timeMs);
    TacShowSteps state;
    state.Init(255, TacShowSteps::DialogIncrement(255, steps), steps, atFading, 8, 8);
    std::vector<int> alphas{0};
    for (int i = 0; i <= steps; ++i) {
        state.DoNext();
        alphas.push_back(state.BlendAlpha());
        state.GoToNext();
    }
    alphas.push_back(255);
    return alphas;
}

// The alphas of a hide of timeMs: the image put up whole, then one frame
// per step and one more.
std::vector<int> HideAlphas(int timeMs) {
    const int steps = AnimStepCount(timeMs);
    TacHideSteps state;
    state.Init(255, steps, atFading, 8, 8);
    std::vector<int> alphas{255};
    for (int i = 0; i <= steps; ++i) {
        state.DoNext();
        alphas.push_back(state.BlendAlpha());
        state.GoToNext();
    }
    return alphas;
}

// The alphas handed for the window of the first call, and whether every one
// of them came while AnimationInProgress was set.
std::vector<int> AlphasOfFirstWindow(const std::vector<snaptest::LayeredCall>& calls, bool* allAnimating) {
    std::vector<int> alphas;
    *allAnimating = true;
    if (calls.empty()) return alphas;
    for (const snaptest::LayeredCall& call : calls) {
        if (call.wnd != calls.front().wnd) continue;
        alphas.push_back(call.blend.SourceConstantAlpha);
        *allAnimating = *allAnimating && call.animating;
    }
    return alphas;
}

// A 32-bit pixel (blue in the low byte) as a colour.
TColor PixelColour(uint32_t pixel) {
    return static_cast<TColor>(RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF));
}

bool HideRunning() { return HideTimer && HideTimer->Form; }

// The manager's dialog animations set for the test's lifetime.
class DialogAnimationsScope {
public:
    DialogAnimationsScope(TsSkinManager* manager, int showMs, int hideMs)
        : show_(manager->AnimEffects()->DialogShow()), hide_(manager->AnimEffects()->DialogHide()) {
        saved_ = {show_->Active(), show_->Time(), show_->Mode(), hide_->Active(), hide_->Time(), hide_->Mode()};
        Set(show_, true, showMs);
        Set(hide_, true, hideMs);
    }
    ~DialogAnimationsScope() {
        show_->SetActive(saved_.showActive);
        show_->SetTime(saved_.showTime);
        show_->SetMode(saved_.showMode);
        hide_->SetActive(saved_.hideActive);
        hide_->SetTime(saved_.hideTime);
        hide_->SetMode(saved_.hideMode);
    }
    DialogAnimationsScope(const DialogAnimationsScope&) = delete;
    DialogAnimationsScope& operator=(const DialogAnimationsScope&) = delete;

private:
    static void Set(TacFormAnimation* a, bool active, int ms) {
        a->SetActive(active);
        a->SetTime(static_cast<WORD>(ms));
        a->SetMode(atFading);
    }
    struct Saved {
        bool showActive;
        WORD showTime;
        TacAnimType showMode;
        bool hideActive;
        WORD hideTime;
        TacAnimType hideMode;
    };
    TacFormAnimation* show_;
    TacFormAnimation* hide_;
    Saved saved_{};
};

TEST_F(EndToEndTest, DialogShowAndHideAnimationsOnAHookedDialog) {
    if (!LayeredWindowsAvailable()) GTEST_SKIP() << "no layered windows";
    ApplySkin(L"Folder");
    constexpr int kShowMs = 120, kHideMs = 48;
    DialogAnimationsScope animations(manager, kShowMs, kHideMs);

    // Made while the creation hook is installed, the dialog is hooked by it.
    const std::vector<dlgtest::DialogItem> items = {
        {L"STATIC", L"Animated", SS_LEFT | WS_VISIBLE, 4, 4, 80, 10, 100},
        {L"BUTTON", L"OK", BS_DEFPUSHBUTTON | WS_VISIBLE, 4, 30, 40, 14, IDOK},
    };
    dlgtest::Log() = dlgtest::DialogLog{};
    OwnedWindow dlg(CreateDialogIndirectParamW(
        GetModuleHandleW(nullptr), dlgtest::DialogTemplate(dlgtest::kModalStyle, 0, L"Animated", 160, 80, items).Get(),
        nullptr, &dlgtest::TestDialogProc, 0));
    ASSERT_TRUE(dlg);
    ASSERT_NE(FindDialogProvider(dlg.get()), nullptr);
    auto* hook = dynamic_cast<TacDialogWnd*>(FindHook(dlg.get()));
    ASSERT_NE(hook, nullptr);

    {
        SCOPED_TRACE("show");
        snaptest::LayeredSpy spy;
        ShowWindow(dlg.get(), SW_SHOWNA);
        bool animating = false;
        const std::vector<int> alphas = AlphasOfFirstWindow(spy.Calls(), &animating);
        EXPECT_EQ(alphas, DialogShowAlphas(kShowMs));
        EXPECT_TRUE(animating);
        EXPECT_FALSE(AnimationInProgress);
        EXPECT_TRUE(IsWindowVisible(dlg.get()));
        // The dialog itself did not stay layered.
        EXPECT_FALSE(GetWindowLongW(dlg.get(), GWL_EXSTYLE) & WS_EX_LAYERED);
        // What was shown is the dialog's cache, with the skin's dialog colour
        // in its client area (right and below of the children).
        ASSERT_FALSE(spy.Calls().empty());
        const snaptest::LayeredCall& last = spy.Calls().back();
        ASSERT_FALSE(last.pixels.empty());
        EXPECT_EQ(PixelColour(last.Pixel(last.size.cx * 3 / 4, last.size.cy * 3 / 4)), kFolderDialog);
    }
    {
        SCOPED_TRACE("hide");
        snaptest::LayeredSpy spy;
        ShowWindow(dlg.get(), SW_HIDE);
        EXPECT_FALSE(AnimationInProgress);
        ASSERT_TRUE(PumpUntil([] { return !HideRunning(); }));
        bool animating = false;
        // The cover window is put up with what the screen showed, whole;
        // then the hide steps run on it.
        std::vector<int> expected{255};
        const std::vector<int> steps = HideAlphas(kHideMs);
        expected.insert(expected.end(), steps.begin(), steps.end());
        EXPECT_EQ(AlphasOfFirstWindow(spy.Calls(), &animating), expected);
        EXPECT_FALSE(AnimationInProgress);
        EXPECT_FALSE(IsWindowVisible(dlg.get()));
        // The image's window went with the last step.
        ASSERT_FALSE(spy.Calls().empty());
        EXPECT_FALSE(IsWindow(spy.Calls().front().wnd));
    }
    dlg.reset();
}

// ---- The skin changed and removed ------------------------------------------------------------

TEST_F(EndToEndTest, SkinChangeReachesEachWindowOnceAndRemovalGivesEverythingBack) {
    // Before any skin: the forms as they are, printed.
    std::unique_ptr<wholeform::WholeForm> whole = MakeProvidedForm();
    TForm* const provided = whole->Form();
    FormPtr plain = MakePlainForm();
    plain->HandleNeeded();
    ShowForm(provided);
    ShowForm(plain.get());
    const HWND providedWnd = provided->Handle(), plainWnd = plain->Handle();
    const std::vector<WindowState> providedBefore = StateOf(providedWnd), plainBefore = StateOf(plainWnd);
    const std::vector<ControlLook> looksBefore = LooksOf(*whole);
    const std::unique_ptr<TBitmap> providedPrint = wholeform::PrintWindowImage(providedWnd);
    const std::unique_ptr<TBitmap> plainPrint = wholeform::PrintWindowImage(plainWnd);

    // The folder skin: the provided form skins itself; the plain one is
    // skinned by the creation hook when it is activated.
    ApplySkin(L"Folder");
    SetActiveWindow(providedWnd);
    EXPECT_EQ(RunTimeProvider(plain.get()), nullptr);
    SetActiveWindow(plainWnd);
    ASSERT_NE(RunTimeProvider(plain.get()), nullptr);
    for (HWND wnd : {providedWnd, plainWnd}) {
        RedrawWindow(wnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        EXPECT_TRUE(SkinCommandAnswered(wnd, scmIsSkinned));
    }
    EXPECT_GT(DifferentPixels(wholeform::PrintWindowImage(providedWnd).get(), providedPrint.get()), 0);
    EXPECT_GT(DifferentPixels(wholeform::PrintWindowImage(plainWnd).get(), plainPrint.get()), 0);

    // The popup menu under the folder skin.
    TMenuItem* const firstItem = provided->PopupMenu()->Items()->Items(0);
    TColor menuBefore = clNone;
    EXPECT_TRUE(WhileShown(
        L"#32768", [&] { provided->PopupMenu()->Popup(120, 120); },
        [&](HWND) {
            menuBefore = MenuBackground(manager, firstItem);
            EndMenu();
        }));
    EXPECT_EQ(menuBefore, kFolderMenu);

    // A message box from the provided form; while it is shown the skin
    // changes to the packed one.
    CommandSpy spy;
    spy.Attach(providedWnd);
    spy.Attach(plainWnd);
    HWND boxWnd = nullptr;
    TColor boxBefore = clNone, boxAfter = clNone;
    const bool boxChecked = WhileShown(
        L"#32770", [&] { MessageBoxW(providedWnd, L"Shown while the skin changes", L"Box", MB_OK); },
        [&](HWND box) {
            boxWnd = box;
            auto* hook = dynamic_cast<TacDialogWnd*>(FindHook(box));
            EXPECT_NE(hook, nullptr);
            if (!hook) {
                CloseDialog(box, IDOK);
                return;
            }
            const auto cacheColour = [&] {
                TBitmap* cache = hook->SkinData->FCacheBmp.get();
                return cache ? RgbAt(cache, cache->Width() * 3 / 4, cache->Height() * 3 / 4) : clNone;
            };
            RedrawWindow(box, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
            boxBefore = cacheColour();
            spy.Attach(box);
            // The skin change itself redraws the box: nothing here does.
            manager->SetSkinName(L"Packed");
            EXPECT_TRUE(manager->SkinData->Active);
            EXPECT_TRUE(manager->SkinIsPacked);
            boxAfter = cacheColour();
            CloseDialog(box, IDOK);
        });
    ASSERT_TRUE(boxChecked);
    EXPECT_EQ(boxBefore, ColorToRGB(kFolderDialog));
    EXPECT_EQ(boxAfter, ColorToRGB(kPackedDialog));
    EXPECT_EQ(spy.Count(providedWnd, scmSkinChanged), 1);
    EXPECT_EQ(spy.Count(plainWnd, scmSkinChanged), 1);
    EXPECT_EQ(spy.Count(boxWnd, scmSkinChanged), 1);
    spy.DetachAll();

    // The popup menu opened after the change: one menu hook on its window,
    // its background from the packed skin.
    TColor menuAfter = clNone;
    const bool menuChecked = WhileShown(
        L"#32768", [&] { provided->PopupMenu()->Popup(120, 120); },
        [&](HWND menuWnd) {
            int hooks = 0;
            for (const auto& h : MenuWndHooks) hooks += h && h->CtrlHandle == menuWnd;
            EXPECT_EQ(hooks, 1);
            EXPECT_TRUE(provided->PopupMenu()->OwnerDraw());
            menuAfter = MenuBackground(manager, firstItem);
            EndMenu();
        });
    EXPECT_TRUE(menuChecked);
    EXPECT_EQ(menuAfter, kPackedMenu);

    // The skin removed: no hook procedure, provider, property or region is
    // left, and each form prints as it did before any skin.
    RemoveSkin();
    EXPECT_EQ(CBTHookHandle, nullptr);
    EXPECT_FALSE(manager->GlobalHookInstalled);
    EXPECT_TRUE(DialogProviderList.empty());
    EXPECT_TRUE(MenuWndHooks.empty());
    EXPECT_EQ(LiveProviders(), 0);
    // The skin provider the plain form was given at run time belongs to the
    // form and stays with it, unskinned, as the provided form's own does.
    for (TForm* form : {provided, plain.get()}) {
        TsSkinProvider* sp = ProviderOfForm(form);
        ASSERT_NE(sp, nullptr);
        EXPECT_FALSE(sp->FCommonData->Skinned());
    }
    ExpectSameState(providedBefore, StateOf(providedWnd));
    ExpectSameState(plainBefore, StateOf(plainWnd));
    for (HWND wnd : {providedWnd, plainWnd})
        RedrawWindow(wnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    // Every control of the whole form has its colours and place back, and
    // each form prints as before any skin.
    const std::vector<ControlLook> looksAfter = LooksOf(*whole);
    ASSERT_EQ(looksAfter.size(), looksBefore.size());
    for (size_t i = 0; i < looksBefore.size(); ++i) {
        const ControlLook &b = looksBefore[i], &a = looksAfter[i];
        SCOPED_TRACE(testing::Message() << b.control->ClassName().c_str());
        EXPECT_EQ(a.color, b.color);
        EXPECT_EQ(a.fontColor, b.fontColor);
        EXPECT_TRUE(EqualRect(&a.place, &b.place));
    }
    EXPECT_EQ(DifferentPixels(wholeform::PrintWindowImage(providedWnd).get(), providedPrint.get()), 0);
    EXPECT_EQ(DifferentPixels(wholeform::PrintWindowImage(plainWnd).get(), plainPrint.get()), 0);

    plain.reset();
    whole.reset();
}

}  // namespace
