// A whole skinned form (WholeForm.h) shown under the test display: every
// listed control carries its hook, the form's WM_PRINT shows the skin at
// known points, a change from the folder skin to the same skin packed
// reaches every form once and paints the same pixels, and removing the skin
// gives back every procedure, style, region and colour, the system menu
// bit, and the picture the form printed before it was skinned. The forms
// get their providers by hand: the window-creation hook is taken out.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "imaging/WindowAnimation.h"
#include "imaging/sMessages.h"
#include "skin/data/sCommonData.h"
#include "skin/data/sSkinManager.h"
#include "skin/data/sStyleSimply.h"
#include "skin/forms/ControlAdapter.h"
#include "skin/forms/sSkinProvider.h"
#include "skin/hooks/ControlHooks.h"
#include "skin/hooks/ScrollBarHook.h"
#include "tests/skin/BarTestSupport.h"
#include "tests/skin/ProviderFixture.h"
#include "tests/skin/TabTestControls.h"
#include "tests/skin/WholeForm.h"
#include "toolkit/graphics/Bitmap.h"

namespace {

using wholeform::ListedControl;
using wholeform::WholeForm;
using wholeform::WholeFormOptions;

// Plain colours of the sections the printed points read.
constexpr TColor kTitle = RGB(0x10, 0x40, 0xA0);
constexpr TColor kLine = RGB(0x44, 0x88, 0x22);
constexpr TColor kPanel = RGB(0xC8, 0x30, 0x28);

// Each channel within 2 (blending rounds).
bool Near(TColor a, TColor b) {
    for (int shift : {0, 8, 16})
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 2) return false;
    return true;
}

std::wstring ClassOf(HWND wnd) {
    wchar_t name[64] = {};
    GetClassNameW(wnd, name, 64);
    return name;
}

// The first child window of a class.
HWND ChildOfClass(HWND parent, const wchar_t* cls) {
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (_wcsicmp(ClassOf(child).c_str(), cls) == 0) return child;
    return nullptr;
}

LRESULT SkinnedAnswer(HWND wnd) { return SendMessageW(wnd, SM_SKINCMD, SkinCommand(scmIsSkinned), 0); }

class WholeFormTest : public provtest::ProviderTest {
protected:
    // The provider fixture's skin with plain title, menu line and panel
    // colours, as a folder ("Test") and packed ("Packed.asz").
    static void SetUpTestSuite() {
        shared = std::make_unique<Shared>();
        skingen::SkinGenerator& skin = shared->skin;
        for (const char* key :
             {"PARENTCLASS", "GRADIENTDATA", "GRADIENTPERCENT", "HOTGRADIENTDATA", "HOTGRADIENTPERCENT"})
            skin.Drop("FORMTITLE", key);
        skin.Set("FORMTITLE", "COLOR", kTitle);
        skin.Set("FORMTITLE", "HOTCOLOR", kTitle);
        skin.Set("MENULINE", "COLOR", kLine);
        skin.Set("MENULINE", "HOTCOLOR", kLine);
        // One client colour, active or not: children that paint over the
        // form's background keep the one they saw until the skin changes.
        skin.Set("FORM", "HOTCOLOR", skin.Color("FORM", "COLOR"));
        skin.Drop("PANEL", "GRADIENTPERCENT");
        skin.Set("PANEL", "COLOR", kPanel);
        skingen::MaskRequest titleButton;
        titleButton.imageCount = 3;
        titleButton.stateWidth = 16;
        titleButton.stateHeight = 14;
        skin.AddImage("GLOBALINFO", "TITLEBUTTON", titleButton);
        ASSERT_TRUE(skin.WriteFolder(shared->dir / L"Test"));
        ASSERT_TRUE(skin.WritePacked(shared->dir / L"Packed.asz"));
        shared->manager->SetSkinDirectory(shared->dir.path());
        shared->manager->SetSkinName(L"Test");
    }
    void SetUp() override {
        provtest::ProviderTest::SetUp();
        if (manager->SkinName() != L"Test") {
            manager->SetSkinName(L"Test");
            manager->UnInstallHook();
        }
        // The skin change's own animation is pinned by the animation tests.
        changeAnimated = manager->AnimEffects()->SkinChanging()->Active();
        manager->AnimEffects()->SkinChanging()->SetActive(false);
        AnimationInProgress = false;
    }
    void TearDown() override {
        manager->AnimEffects()->SkinChanging()->SetActive(changeAnimated);
        AnimationInProgress = false;
    }

    static TsSkinProvider* Skin(WholeForm& whole) {
        auto* provider = new TsSkinProvider(whole.Form());  // owned by the form
        provider->LoadInit();
        RedrawWindow(whole.Form()->Handle(), nullptr, nullptr,
                     RDW_FRAME | RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        return provider;
    }

    bool changeAnimated = false;
};

// ---- Every control carries its hook ----

TEST_F(WholeFormTest, EveryListedControlCarriesItsHook) {
    WholeForm whole;
    ASSERT_TRUE(wholeform::ListsNameWholeForm(manager));
    whole.Show();
    // What each control had before the provider came.
    std::map<TWinControl*, LONG_PTR> procs;
    std::map<TWinControl*, TWndMethod> handlers;
    for (TWinControl* control : whole.WindowControls()) {
        procs[control] = GetWindowLongPtrW(control->Handle(), GWLP_WNDPROC);
        handlers[control] = control->WindowProc;
    }
    const TWndMethod frameHandler = whole.Frame()->WindowProc;

    TsSkinProvider* provider = Skin(whole);
    TacCtrlAdapter* adapter = provider->Adapter.get();
    ASSERT_NE(adapter, nullptr);
    EXPECT_EQ(adapter->Count(), static_cast<int>(whole.ListedControls().size()));
    for (const ListedControl& listed : whole.ListedControls()) {
        TWinControl* control = listed.control;
        SCOPED_TRACE(control->ClassName());
        const HWND wnd = control->Handle();
        TacMainWnd* hook = FindHook(wnd);
        ASSERT_NE(hook, nullptr) << "no \"ACSBSC\"";
        EXPECT_EQ(GetPropW(wnd, kHookProp), hook);
        EXPECT_TRUE(hook->HookInstalled());
        // In the window's stream: the control's handler swapped, or the
        // window's procedure.
        if (hook->HandlerOwner()) {
            EXPECT_FALSE(control->WindowProc == handlers[control]);
        } else {
            EXPECT_NE(GetWindowLongPtrW(wnd, GWLP_WNDPROC), procs[control]);
        }
        const int index = adapter->IndexOf(control);
        ASSERT_GE(index, 0);
        EXPECT_EQ(adapter->GetItem(index)->ScrollWnd.get(), hook);
        EXPECT_EQ(ThirdKindOf(manager, control->ClassName()), listed.kind);
        EXPECT_EQ(SkinnedAnswer(wnd), 1);
    }

    // The frame: a frame adapter in its handler, no item of its own.
    EXPECT_EQ(adapter->IndexOf(whole.Frame()), -1);
    EXPECT_FALSE(whole.Frame()->WindowProc == frameHandler);
    EXPECT_EQ(SkinnedAnswer(whole.Frame()->Handle()), 1);
    // The label: see-through, in the skin's font colour.
    EXPECT_TRUE(whole.Label()->Transparent());
    EXPECT_EQ(whole.Label()->Font()->Color(), manager->GetGlobalFontColor());
    // The speed button: a handler.
    ASSERT_EQ(adapter->GraphItems.size(), 1u);
    EXPECT_EQ(adapter->GraphItems[0]->Ctrl, whole.SpeedButton());
    ASSERT_TRUE(adapter->GraphItems[0]->Handler);
    EXPECT_TRUE(adapter->GraphItems[0]->Handler->HandlerInstalled());
    // The list view's header and skinned scroll bar.
    const HWND header = ListView_GetHeader(whole.ListView()->Handle());
    ASSERT_NE(header, nullptr);
    EXPECT_NE(GetWindowLongPtrW(header, GWLP_WNDPROC), 0);
    EXPECT_NE(GetScrollBarOf(whole.ListView()->Handle(), SB_VERT), nullptr);
    // The tab control's scroll arrows: the spin hook.
    const HWND arrows = ChildOfClass(whole.TabControl()->Handle(), UPDOWN_CLASSW);
    ASSERT_NE(arrows, nullptr) << "twelve tabs should not fit";
    EXPECT_NE(FindHook(arrows), nullptr);
    // The page control's page.
    const HWND page = GetWindow(whole.PageControl()->Handle(), GW_CHILD);
    ASSERT_NE(page, nullptr);
    EXPECT_NE(FindHook(page), nullptr);
    // No list names a track bar or a stand-alone up-down: the form's
    // provider leaves them as they are.
    EXPECT_EQ(FindHook(whole.TrackBar()->Handle()), nullptr);
    EXPECT_EQ(FindHook(whole.UpDown()->Handle()), nullptr);
    EXPECT_EQ(SkinnedAnswer(whole.TrackBar()->Handle()), 0);
}

// ---- The printed form ----

TEST_F(WholeFormTest, PrintShowsTheSkinAtKnownPoints) {
    WholeForm whole;
    whole.Show();
    TsSkinProvider* provider = Skin(whole);
    ASSERT_TRUE(provider->MenuPresent());
    const std::unique_ptr<TBitmap> print = whole.Print();
    const int w = print->Width();
    const int ox = provider->OffsetX(), oy = provider->OffsetY();
    const int border = provider->BorderWidth();
    const int caption = provider->CaptionHeight();
    const int menu = provider->MenuHeight();
    ASSERT_GT(caption, 0);
    ASSERT_GT(menu, 0);
    const auto in = [&](TControl* c, int dx, int dy) { return POINT{ox + c->Left() + dx, oy + c->Top() + dy}; };

    struct Point {
        const char* what;
        POINT at;
        TColor expected;
    };
    const std::vector<Point> points = {
        // Beside the caption text, left of the caption buttons.
        {"title band", POINT{w * 3 / 5, border + caption / 2}, kTitle},
        {"menu line right of the items", POINT{w - border - 20, oy - menu / 2}, kLine},
        {"client between the controls", POINT{ox + 3, oy + 3},
         shared->skin.Color("FORM", provider->FormActive ? "HOTCOLOR" : "COLOR")},
        {"panel left of its caption", in(whole.Panel(), 10, whole.Panel()->Height() / 2), kPanel},
        {"edit right of its text", in(whole.Edit(), whole.Edit()->Width() - 12, whole.Edit()->Height() / 2),
         shared->skin.Color("EDIT", "COLOR")},
    };
    for (const Point& p : points) {
        SCOPED_TRACE(p.what);
        const TColor got = wholeform::ColorAt(print.get(), p.at.x, p.at.y);
        EXPECT_TRUE(Near(got, p.expected)) << std::hex << "at " << std::dec << p.at.x << "," << p.at.y << std::hex
                                           << ": 0x" << got << ", expected 0x" << p.expected;
    }
    // The graphic controls are printed too: nothing of the ground under the
    // print shows through them.
    for (TControl* graphic : {static_cast<TControl*>(whole.Label()), static_cast<TControl*>(whole.SpeedButton())}) {
        SCOPED_TRACE(graphic->ClassName());
        int ground = 0;
        for (int y = 0; y < graphic->Height(); ++y)
            for (int x = 0; x < graphic->Width(); ++x) {
                const POINT at = in(graphic, x, y);
                ground += wholeform::ColorAt(print.get(), at.x, at.y) == wholeform::kPrintGround;
            }
        EXPECT_EQ(ground, 0);
    }
}

// The grids paint their own cells (the grid hook swallows their erasing):
// in the skin's colours, on the screen as in the print, never what lay under
// the window.
TEST_F(WholeFormTest, GridsShowTheirCellsInTheSkinsColours) {
    WholeForm whole;
    whole.Show();
    TsSkinProvider* provider = Skin(whole);
    const std::unique_ptr<TBitmap> print = whole.Print();
    const TColor cell = shared->skin.Color("EDIT", "COLOR");
    const TColor fixed = shared->skin.Color("GLOBALINFO", "COLOR");
    ASSERT_FALSE(Near(cell, fixed)) << "the two looks are to be told apart";
    ASSERT_EQ(ColorToRGB(manager->GetGlobalColor()), fixed);

    using wholeform::TWholeGrid;
    const RECT data = TWholeGrid::CellRect(1, 2), header = TWholeGrid::CellRect(0, 3);
    struct Point {
        const char* what;
        POINT at;  // in the grid's client area
        TColor expected;
    };
    const Point points[] = {
        // Right of the cells' texts.
        {"cell", POINT{data.right - 5, (data.top + data.bottom) / 2}, cell},
        {"fixed column", POINT{header.right - 5, (header.top + header.bottom) / 2}, fixed},
        {"below the last row", POINT{20, TWholeGrid::kRows * TWholeGrid::kRowHeight + 8}, cell},
    };
    for (TWinControl* grid : {static_cast<TWinControl*>(whole.Grid()), static_cast<TWinControl*>(whole.GridEh())}) {
        const HWND wnd = grid->Handle();
        ASSERT_NE(FindHook(wnd), nullptr) << grid->ClassName();
        RECT client{};
        GetClientRect(wnd, &client);
        POINT origin{0, 0};
        MapWindowPoints(wnd, whole.Form()->Handle(), &origin, 1);
        for (const Point& p : points) {
            SCOPED_TRACE(testing::Message() << testing::PrintToString(grid->ClassName()) << ", " << p.what);
            ASSERT_TRUE(PtInRect(&client, p.at)) << "inside the grid's client area";
            const POINT printed{provider->OffsetX() + origin.x + p.at.x, provider->OffsetY() + origin.y + p.at.y};
            const TColor inPrint = wholeform::ColorAt(print.get(), printed.x, printed.y);
            EXPECT_TRUE(Near(inPrint, p.expected))
                << std::hex << "printed 0x" << inPrint << ", expected 0x" << p.expected;
            POINT onScreen = p.at;
            ClientToScreen(wnd, &onScreen);
            const HDC screen = GetDC(nullptr);
            const TColor shown = GetPixel(screen, onScreen.x, onScreen.y);
            ReleaseDC(nullptr, screen);
            EXPECT_TRUE(Near(shown, p.expected)) << std::hex << "shown 0x" << shown << ", expected 0x" << p.expected;
        }
    }
}

// ---- Folder to packed ----

// Counts the skin commands a form gets, in front of its handler.
class CommandCounter {
public:
    explicit CommandCounter(TWinControl* control) : control_(control), old_(control->WindowProc) {
        control->WindowProc = TWndMethod::Of<&CommandCounter::Proc>(this);
    }
    ~CommandCounter() { control_->WindowProc = old_; }
    CommandCounter(const CommandCounter&) = delete;
    CommandCounter& operator=(const CommandCounter&) = delete;
    int Count(int command) const {
        const auto found = counts_.find(command);
        return found == counts_.end() ? 0 : found->second;
    }

private:
    void Proc(TMessage& m) {
        if (m.Msg == SM_SKINCMD) ++counts_[HIWORD(m.WParam)];
        old_(m);
    }
    TWinControl* control_;
    TWndMethod old_;
    std::map<int, int> counts_;
};

TEST_F(WholeFormTest, FolderToPackedSkinReachesEveryFormOnceAndPaintsTheSame) {
    WholeForm whole;
    whole.Show();
    Skin(whole);
    WholeFormOptions second;
    second.left = 120;
    second.width = 600;
    second.height = 420;
    WholeForm other(second);
    other.Show();
    Skin(other);
    // Both painted anew once the second took the activation.
    for (WholeForm* form : {&whole, &other})
        RedrawWindow(form->Form()->Handle(), nullptr, nullptr,
                     RDW_FRAME | RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    const std::unique_ptr<TBitmap> folderPrint = whole.Print();
    const std::unique_ptr<TBitmap> otherFolderPrint = other.Print();

    std::vector<std::unique_ptr<CommandCounter>> forms;
    for (WholeForm* form : {&whole, &other}) forms.push_back(std::make_unique<CommandCounter>(form->Form()));
    manager->SetSkinName(L"Packed");
    manager->UnInstallHook();
    ASSERT_TRUE(manager->SkinIsPacked);
    ASSERT_TRUE(manager->SkinData->Active);
    for (size_t i = 0; i < forms.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(forms[i]->Count(scmSkinChanged), 1);
        EXPECT_EQ(forms[i]->Count(scmRefresh), 1);
        EXPECT_EQ(forms[i]->Count(scmRemoveSkin), 0);
    }
    forms.clear();

    // Still hooked, and the same skin gives the same picture.
    for (const ListedControl& listed : whole.ListedControls())
        EXPECT_NE(FindHook(listed.control->Handle()), nullptr) << listed.control->ClassName();
    POINT first{};
    const std::unique_ptr<TBitmap> packedPrint = whole.Print();
    EXPECT_EQ(wholeform::DifferentPixels(folderPrint.get(), packedPrint.get(), &first), 0)
        << "first at " << first.x << "," << first.y << std::hex << ": 0x"
        << wholeform::ColorAt(folderPrint.get(), first.x, first.y) << " then 0x"
        << wholeform::ColorAt(packedPrint.get(), first.x, first.y);
    const std::unique_ptr<TBitmap> otherPackedPrint = other.Print();
    EXPECT_EQ(wholeform::DifferentPixels(otherFolderPrint.get(), otherPackedPrint.get(), &first), 0)
        << "first at " << first.x << "," << first.y;
}

// ---- Removing the skin ----

// What a window control is before skinning.
struct ControlState {
    TWinControl* control;
    LONG_PTR proc, style, exStyle;
    TWndMethod handler;
    bool region;
    TColor color, fontColor;
};

ControlState StateOf(TWinControl* control) {
    const HWND wnd = control->Handle();
    HRGN probe = CreateRectRgn(0, 0, 0, 0);
    const bool region = GetWindowRgn(wnd, probe) != ERROR;
    DeleteObject(probe);
    return ControlState{control,
                        GetWindowLongPtrW(wnd, GWLP_WNDPROC),
                        GetWindowLongPtrW(wnd, GWL_STYLE),
                        GetWindowLongPtrW(wnd, GWL_EXSTYLE),
                        control->WindowProc,
                        region,
                        control->Color(),
                        control->Font()->Color()};
}

TEST_F(WholeFormTest, RemovingTheSkinGivesEverythingBack) {
    WholeForm whole;
    whole.Show();
    TForm* form = whole.Form();
    std::vector<TWinControl*> controls = whole.WindowControls();
    controls.push_back(form);
    std::vector<ControlState> before;
    for (TWinControl* control : controls) before.push_back(StateOf(control));
    const HWND header = ListView_GetHeader(whole.ListView()->Handle());
    const LONG_PTR headerProc = GetWindowLongPtrW(header, GWLP_WNDPROC);
    const bool labelTransparent = whole.Label()->Transparent();
    const TColor labelFont = whole.Label()->Font()->Color();
    ASSERT_TRUE(GetWindowLongPtrW(form->Handle(), GWL_STYLE) & WS_SYSMENU);
    const std::unique_ptr<TBitmap> plainPrint = whole.Print();

    TsSkinProvider* provider = Skin(whole);
    ASSERT_TRUE(provider->FCommonData->Skinned());
    ASSERT_FALSE(GetWindowLongPtrW(form->Handle(), GWL_STYLE) & WS_SYSMENU);
    ASSERT_NE(FindHook(whole.Edit()->Handle()), nullptr);
    ASSERT_NE(GetWindowLongPtrW(header, GWLP_WNDPROC), headerProc);
    const std::unique_ptr<TBitmap> skinnedPrint = whole.Print();
    ASSERT_GT(wholeform::DifferentPixels(plainPrint.get(), skinnedPrint.get()), 0);

    manager->SetActive(false);
    ASSERT_FALSE(manager->SkinData->Active);
    EXPECT_EQ(provider->Adapter, nullptr);
    // Left in place by design, passing every message on while the skin is
    // off: the form's provider (in the form's handler while it lives), the
    // frame's adapter (a component of the frame for the frame's life) and
    // the page's hook (page hooks live until the library ends).
    TWinControl* const frame = whole.Frame();
    const HWND page = GetWindow(whole.PageControl()->Handle(), GW_CHILD);
    for (const ControlState& b : before) {
        TWinControl* control = b.control;
        SCOPED_TRACE(control->ClassName());
        const HWND wnd = control->Handle();
        const bool keeps = control == form || control == frame || wnd == page;
        if (!keeps) {
            EXPECT_EQ(FindHook(wnd), nullptr);
            EXPECT_EQ(GetPropW(wnd, kHookProp), nullptr);
            EXPECT_EQ(SkinnedAnswer(wnd), 0);
        }
        const ControlState now = StateOf(control);
        if (wnd != page) {
            EXPECT_EQ(now.proc, b.proc);
        }
        if (control != form && control != frame) {
            EXPECT_TRUE(now.handler == b.handler);
        }
        EXPECT_EQ(now.style, b.style) << std::hex << (now.style ^ b.style);
        EXPECT_EQ(now.exStyle, b.exStyle) << std::hex << (now.exStyle ^ b.exStyle);
        EXPECT_EQ(now.region, b.region);
        // The same colours; the list view's come back as the RGB values its
        // window held (clWindow as white).
        EXPECT_EQ(ColorToRGB(now.color), ColorToRGB(b.color));
        EXPECT_EQ(ColorToRGB(now.fontColor), ColorToRGB(b.fontColor));
    }
    EXPECT_EQ(GetWindowLongPtrW(header, GWLP_WNDPROC), headerProc);
    EXPECT_EQ(whole.Label()->Font()->Color(), labelFont);
    // The label stays see-through (the adapter never gives that back); over
    // the form's own colour it paints the same.
    EXPECT_TRUE(whole.Label()->Transparent());
    EXPECT_FALSE(labelTransparent);
    EXPECT_TRUE(GetWindowLongPtrW(form->Handle(), GWL_STYLE) & WS_SYSMENU);
    EXPECT_EQ(provider->BorderForm, nullptr);

    RedrawWindow(form->Handle(), nullptr, nullptr,
                 RDW_FRAME | RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    const std::unique_ptr<TBitmap> unskinnedPrint = whole.Print();
    POINT first{};
    EXPECT_EQ(wholeform::DifferentPixels(plainPrint.get(), unskinnedPrint.get(), &first), 0)
        << "first at " << first.x << "," << first.y;
}

}  // namespace
