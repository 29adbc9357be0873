// The border window of extended borders around a skinned form, on hidden
// windows: its window (styles, owner, never activated), its region's hole
// over the form's client area, its hit codes (the 4-pixel top band, the
// edges, the caption buttons, a disabled owner), the shadow letting the
// mouse through, and the double click that stretches a form over the work
// area and back.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "imaging/WindowAnimation.h"
#include "skin/data/sCommonData.h"
#include "skin/data/sSkinManager.h"
#include "skin/forms/FormRegion.h"
#include "skin/forms/FrameGeometry.h"
#include "skin/forms/SystemMenu.h"
#include "skin/forms/sSkinProvider.h"
#include "skin/hooks/ScrollBarHook.h"
#include "skin/painting/LayeredImages.h"
#include "tests/skin/ManagerFixture.h"
#include "tests/skin/SkinGenerator.h"
#include "tests/support/Scratch.h"
#include "toolkit/graphics/GdiScopes.h"
#include "toolkit/windows/Forms.h"

namespace {

using UniqueRgn = UniqueGdiObject<HRGN>;

// Where the tests put the (hidden) border window, and its size.
constexpr POINT kAt{100, 100};
constexpr int kWidth = 300, kHeight = 200;
constexpr RECT kShadow{6, 5, 7, 8};

class BorderWindow : public testing::Test {
protected:
    static void SetUpTestSuite() {
        shared = std::make_unique<Shared>();
        ASSERT_TRUE(shared->skin.WriteFolder(shared->dir / L"Test"));
        shared->manager->SetSkinDirectory(shared->dir.path());
        shared->manager->SetSkinName(L"Test");
    }
    static void TearDownTestSuite() { shared.reset(); }

    void SetUp() override {
        manager = shared->manager.get();
        ASSERT_TRUE(manager->SkinData->Active);
        // Loading the skin locked the skinned forms for a skin-change
        // animation that never runs without a shown form.
        AnimationInProgress = false;
        savedShadow = manager->FormShadowSize;
        manager->FormShadowSize = kShadow;
        form.reset(TCustomForm::New<TForm>(nullptr));
        form->SetBounds(40, 30, 220, 160);
        form->Handle();
        provider = new TsSkinProvider(form.get());  // the form owns it
        provider->CreateSystemMenu();
        provider->HaveSysMenu = true;
        border = std::make_unique<TacBorderForm>(provider);
        border->SkinData = provider->FCommonData;
        border->AForm->SetBounds(kAt.x, kAt.y, kWidth, kHeight);
    }
    void TearDown() override {
        border.reset();
        form.reset();
        manager->FormShadowSize = savedShadow;
    }

    HWND Owner() const { return form->Handle(); }
    HWND BorderWnd() const { return border->AForm->Handle(); }
    // A message at a point of the border window given in its own coordinates.
    static TMessage At(UINT msg, int x, int y, WPARAM wParam = 0) {
        TMessage m{};
        m.Msg = msg;
        m.WParam = wParam;
        m.LParam = MAKELPARAM(kAt.x + x, kAt.y + y);
        return m;
    }
    int HitAt(int x, int y) {
        TMessage m = At(WM_NCHITTEST, x, y);
        return border->Ex_WMNCHitTest(m);
    }

    struct Shared {
        ScratchDir dir{L"borderskins"};
        mgrtest::CaughtBoxes boxes;
        skingen::SkinGenerator skin;
        std::unique_ptr<TsSkinManager> manager = std::make_unique<TsSkinManager>();
    };
    static inline std::unique_ptr<Shared> shared;
    TsSkinManager* manager = nullptr;
    RECT savedShadow{};
    TOwnedComponent<TForm> form;
    TsSkinProvider* provider = nullptr;
    std::unique_ptr<TacBorderForm> border;
};

// A hidden tool window of the library (never skinned), layered and never
// activated, owned by the form; a click on it answers MA_NOACTIVATE.
TEST_F(BorderWindow, IsALayeredNonActivatingToolWindowOwnedByTheForm) {
    EXPECT_EQ(kAuxWindowTag, border->AForm->Tag());
    const LONG ex = GetWindowLongW(BorderWnd(), GWL_EXSTYLE);
    EXPECT_EQ(WS_EX_NOACTIVATE | WS_EX_LAYERED | WS_EX_TOOLWINDOW,
              ex & (WS_EX_NOACTIVATE | WS_EX_LAYERED | WS_EX_TOOLWINDOW));
    EXPECT_EQ(Owner(), GetWindow(BorderWnd(), GW_OWNER));
    EXPECT_FALSE(IsWindowVisible(BorderWnd()));
    EXPECT_EQ(MA_NOACTIVATE, SendMessageW(BorderWnd(), WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(Owner()),
                                          MAKELPARAM(HTCAPTION, WM_LBUTTONDOWN)));
}

// The provider makes one when asked; a hidden form gives its window up at
// the first placing (unless its skin data is updating) and asks for a
// repaint.
TEST_F(BorderWindow, TheProvidersBorderWindowWaitsForAShownForm) {
    provider->FCommonData->SetUpdating(true);
    provider->UpdateBorderForm(true);
    ASSERT_TRUE(provider->BorderForm);
    EXPECT_TRUE(provider->BorderForm->AForm);
    provider->UpdateBorderForm(false);

    provider->FCommonData->SetUpdating(false);
    provider->FCommonData->BGChanged = false;
    provider->UpdateBorderForm(true);
    ASSERT_TRUE(provider->BorderForm);
    EXPECT_EQ(provider, provider->BorderForm->sp);
    EXPECT_EQ(provider->FCommonData, provider->BorderForm->SkinData);
    EXPECT_FALSE(provider->BorderForm->AForm);
    EXPECT_TRUE(provider->FCommonData->BGChanged);
    provider->UpdateBorderForm(false);
    EXPECT_FALSE(provider->BorderForm);
}

// The top resize zone is 4 pixels high below the shadow; the side edges are
// the frame's width; the corners combine both.
TEST_F(BorderWindow, EdgesAndTheFourPixelTopBand) {
    const int b = SysBorderWidth(Owner(), border.get(), false);
    ASSERT_GT(b, 0);
    const struct {
        int x, y, code;
    } cases[] = {
        {150, kShadow.top, HTTOP},
        {150, kShadow.top + 4, HTTOP},
        {150, kShadow.top + 5, HTCAPTION},
        {kShadow.left, 100, HTLEFT},
        {kShadow.left + b, 100, HTLEFT},
        {kWidth - kShadow.right, 100, HTRIGHT},
        {kShadow.left, kShadow.top, HTTOPLEFT},
        {kWidth - kShadow.right, kShadow.top + 2, HTTOPRIGHT},
        {kShadow.left + 1, kHeight - kShadow.bottom, HTBOTTOMLEFT},
        {kWidth - kShadow.right, kHeight - kShadow.bottom - b, HTBOTTOMRIGHT},
        {150, kHeight - kShadow.bottom, HTBOTTOM},
        {150, 150, -1},
    };
    for (const auto& c : cases) EXPECT_EQ(c.code, HitAt(c.x, c.y)) << c.x << "," << c.y;
    // A maximized form has no sizing edges.
    SetWindowLongW(Owner(), GWL_STYLE, GetWindowLongW(Owner(), GWL_STYLE) | WS_MAXIMIZE);
    EXPECT_EQ(HTCAPTION, HitAt(150, kShadow.top + 1));
    SetWindowLongW(Owner(), GWL_STYLE, GetWindowLongW(Owner(), GWL_STYLE) & ~WS_MAXIMIZE);
}

// The close button answers HTCLOSE only while the form has a system menu;
// a disabled form makes every hit test -1.
TEST_F(BorderWindow, CaptionButtonsAndADisabledOwner) {
    provider->ButtonClose.Rect = RECT{kWidth - 40, kShadow.top + 6, kWidth - 20, kShadow.top + 20};
    EXPECT_EQ(HTCLOSE, HitAt(kWidth - 30, kShadow.top + 10));
    provider->HaveSysMenu = false;
    EXPECT_EQ(HTCAPTION, HitAt(kWidth - 30, kShadow.top + 10));
    provider->HaveSysMenu = true;

    EnableWindow(Owner(), FALSE);
    for (POINT p : {POINT{kWidth - 30, kShadow.top + 10}, POINT{150, kShadow.top}, POINT{kShadow.left, 100},
                    POINT{150, kShadow.top + 8}})
        EXPECT_EQ(-1, HitAt(p.x, p.y)) << p.x << "," << p.y;
    EnableWindow(Owner(), TRUE);
}

// Over the shadow the window answers as the system would (so that the
// mouse reaches what lies beneath); over the frame it is a border.
TEST_F(BorderWindow, TheShadowIsNotItsFrame) {
    const auto hit = [&](int x, int y) {
        return SendMessageW(BorderWnd(), WM_NCHITTEST, 0, MAKELPARAM(kAt.x + x, kAt.y + y));
    };
    EXPECT_EQ(HTBORDER, hit(150, 100));
    EXPECT_EQ(HTBORDER, hit(kShadow.left, kShadow.top));
    EXPECT_NE(HTBORDER, hit(kShadow.left - 1, 100));
    EXPECT_NE(HTBORDER, hit(150, kHeight - kShadow.bottom + 1));
    TMessage m = At(WM_NCLBUTTONDOWN, 2, 100);
    EXPECT_TRUE(border->MouseAboveTheShadow(m));
    // A maximized form has no shadow to pass through.
    SetWindowLongW(Owner(), GWL_STYLE, GetWindowLongW(Owner(), GWL_STYLE) | WS_MAXIMIZE);
    EXPECT_FALSE(border->MouseAboveTheShadow(m));
    SetWindowLongW(Owner(), GWL_STYLE, GetWindowLongW(Owner(), GWL_STYLE) & ~WS_MAXIMIZE);
}

// The region leaves a hole over the form's client area (and menu line); a
// maximized form's border window is a plain rectangle 4 pixels below the
// shadow top while it animates.
TEST_F(BorderWindow, RegionHasAHoleOverTheClientArea) {
    const UniqueRgn rgn(border->MakeRgn(0, 0));
    ASSERT_TRUE(rgn);
    const int x = provider->OffsetX(), y = provider->OffsetY();
    const int w = form->ClientWidth(), h = form->ClientHeight();
    ASSERT_GT(x, 0);
    EXPECT_FALSE(PtInRegion(rgn.get(), x, y));
    EXPECT_FALSE(PtInRegion(rgn.get(), x + w - 1, y + h - 1));
    EXPECT_TRUE(PtInRegion(rgn.get(), x - 1, y));
    EXPECT_TRUE(PtInRegion(rgn.get(), x + w, y + h - 1));
    EXPECT_TRUE(PtInRegion(rgn.get(), 0, 0));

    SetWindowLongW(Owner(), GWL_STYLE, GetWindowLongW(Owner(), GWL_STYLE) | WS_MAXIMIZE);
    provider->FormState |= kfsHideSnapshot;
    const UniqueRgn plain(border->MakeRgn(0, 0));
    ASSERT_TRUE(plain);
    RECT box{};
    EXPECT_EQ(SIMPLEREGION, GetRgnBox(plain.get(), &box));
    const int b = SysBorderWidth(Owner(), border.get(), false), d = ExBorderDelta(border.get());
    EXPECT_EQ((std::vector<int>{b + d + kShadow.left, kShadow.top + 4, kWidth - b - d - kShadow.right,
                                kHeight - b - d - kShadow.bottom}),
              (std::vector<int>{box.left, box.top, box.right, box.bottom}));
    provider->FormState &= ~kfsHideSnapshot;
    SetWindowLongW(Owner(), GWL_STYLE, GetWindowLongW(Owner(), GWL_STYLE) & ~WS_MAXIMIZE);
}

// While the form is resized together with its border window, the hole
// follows the size the form is about to get, or, without one, the last
// client rectangle when that is smaller than the client now.
TEST_F(BorderWindow, WhileResizedTogetherTheHoleFollowsTheComingClient) {
    const int x = provider->OffsetX(), y = provider->OffsetY();
    const int w = form->ClientWidth(), h = form->ClientHeight();
    provider->FormState |= kfsBorderSizing;
    provider->LastClientRect = RECT{0, 0, w - 30, h - 20};
    {
        SCOPED_TRACE("the last client rectangle");
        const UniqueRgn rgn(border->MakeRgn(0, 0));
        ASSERT_TRUE(rgn);
        EXPECT_FALSE(PtInRegion(rgn.get(), x + w - 31, y + h - 21));
        EXPECT_TRUE(PtInRegion(rgn.get(), x + w - 30, y + 1));
        EXPECT_TRUE(PtInRegion(rgn.get(), x + 1, y + h - 20));
    }
    {
        SCOPED_TRACE("a new size given");
        const UniqueRgn rgn(border->MakeRgn(form->Width() - 10, form->Height() - 5));
        ASSERT_TRUE(rgn);
        EXPECT_FALSE(PtInRegion(rgn.get(), x + w - 11, y + h - 6));
        EXPECT_TRUE(PtInRegion(rgn.get(), x + w - 10, y + 1));
        EXPECT_TRUE(PtInRegion(rgn.get(), x + 1, y + h - 5));
    }
    provider->FormState &= ~kfsBorderSizing;
    provider->LastClientRect = RECT{};
}

// The form's visible skinned scroll bars lie beside its client area: the
// hole takes a vertical bar's width and a horizontal bar's height in, and
// nothing of a hidden bar.
TEST_F(BorderWindow, TheHoleTakesTheFormsVisibleScrollBarsIn) {
    constexpr int kVertWidth = 17, kHorzHeight = 15;
    provider->ListSW.reset(new TacScrollWnd());  // bars made by hand, on no window
    TacScrollWnd& bars = *provider->ListSW;
    bars.sBarVert = std::make_unique<TacScrollBar>();
    bars.sBarVert->nBarType = SB_VERT;
    bars.sBarVert->nArrowWidth = kVertWidth;
    bars.sBarHorz = std::make_unique<TacScrollBar>();
    bars.sBarHorz->nBarType = SB_HORZ;
    bars.sBarHorz->nArrowWidth = kHorzHeight;
    const int x = provider->OffsetX(), y = provider->OffsetY();
    const int w = form->ClientWidth(), h = form->ClientHeight();
    const struct { bool vert, horz; } cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "vertical " << c.vert << ", horizontal " << c.horz);
        bars.sBarVert->fScrollVisible = c.vert;
        bars.sBarHorz->fScrollVisible = c.horz;
        const int right = x + w + (c.vert ? kVertWidth : 0), bottom = y + h + (c.horz ? kHorzHeight : 0);
        const UniqueRgn rgn(border->MakeRgn(0, 0));
        ASSERT_TRUE(rgn);
        EXPECT_FALSE(PtInRegion(rgn.get(), right - 1, bottom - 1));
        EXPECT_TRUE(PtInRegion(rgn.get(), right, y + 1));
        EXPECT_TRUE(PtInRegion(rgn.get(), x + 1, bottom));
    }
    provider->ListSW.reset();
}

// Over the shadow no caption button stays hot.
TEST_F(BorderWindow, TheMouseOnTheShadowLeavesNoButtonHot) {
    provider->ButtonClose.Rect = RECT{150, 10, 170, 26};
    ASSERT_EQ(HitAt(160, 18), HTCLOSE);
    ASSERT_EQ(provider->CurrentHT, HTCLOSE);
    TMessage move{};
    move.Msg = WM_MOUSEMOVE;
    move.LParam = MAKELPARAM(2, 100);  // a client point of the border window
    EXPECT_TRUE(border->MouseAboveTheShadow(move));
    EXPECT_EQ(provider->CurrentHT, 0);
    // A press is a client point too: one on the right shadow is over it.
    TMessage press{};
    press.Msg = WM_LBUTTONDOWN;
    press.LParam = MAKELPARAM(kWidth - 2, 100);
    EXPECT_TRUE(border->MouseAboveTheShadow(press));
    press.LParam = MAKELPARAM(kWidth / 2, kHeight / 2);
    EXPECT_FALSE(border->MouseAboveTheShadow(press));
}

// A double click on the top border stretches a sizeable form over the work
// area's height and a second gives its top and height back; the side
// borders do the same across.
TEST_F(BorderWindow, DoubleClickOnAnEdgeStretchesAndRestores) {
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    const int delta = ExTitleDelta(border.get()), d = ExBorderDelta(border.get());
    TMessage top = At(WM_NCLBUTTONDBLCLK, 150, kShadow.top + 1);
    border->BorderProc(top);
    EXPECT_EQ(static_cast<WPARAM>(HTTOP), top.WParam);
    EXPECT_EQ(work.top + delta, form->Top());
    EXPECT_EQ(work.bottom - work.top - delta - d, form->Height());
    EXPECT_TRUE(provider->FormState & kfsStretchedV);
    border->BorderProc(top);
    EXPECT_EQ(30, form->Top());
    EXPECT_EQ(160, form->Height());
    EXPECT_FALSE(provider->FormState & kfsStretchedV);

    TMessage left = At(WM_NCLBUTTONDBLCLK, kShadow.left + 1, 100);
    border->BorderProc(left);
    EXPECT_EQ(work.left + d, form->Left());
    EXPECT_EQ(work.right - work.left - 2 * d, form->Width());
    EXPECT_TRUE(provider->FormState & kfsStretchedH);
    border->BorderProc(left);
    EXPECT_EQ(40, form->Left());
    EXPECT_EQ(220, form->Width());
    EXPECT_FALSE(provider->FormState & kfsStretchedH);
}

}  // namespace
