/*
 * Checks TFcCustomPanel on a fresh form filled with green. Some tests paint panels into a Dib with
 * PaintTo and compare pixel colours: the default raised edge, flat rounded borders and the dot
 * grid. Others set properties and check the derived ones: child enabling, aligned resizing,
 * rereading the theme scheme, the frame controller link and the optional dock manager. The dock
 * manager replaces the panel's WindowProc while it is on and puts it back when turned off.
 */
#include <gtest/gtest.h>

#include "ControlsTestSupport.h"
#include "controls/forms/FcPanel.h"
#include "toolkit/windows/StdCtrls.h"

namespace {

constexpr TColor kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000;

class PanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        form = TCustomForm::New<TForm>(nullptr);
        form->SetBounds(50, 50, 300, 200);
        // Green background, so any pixel the panel leaves unpainted reads as kGreen.
        form->SetColor(kGreen);
    }
    void TearDown() override {
        form->Free();
        Pump(5);
    }
    TFcCustomPanel* NewPanel(int w = 40, int h = 30) {
        auto* p = new TFcCustomPanel(form);
        p->SetParent(form);
        p->SetBounds(10, 10, w, h);
        return p;
    }
    TForm* form = nullptr;
};

TEST_F(PanelTest, DefaultPanelRaisedEdgeFillAndClientRect) {
    auto* p = NewPanel();
    p->SetColor(kBlue);
    // The default raised border takes two pixels on each side, so a 40x30 panel has the client
    // rect (2,2)-(38,28).
    const RECT client = p->ClientRect();
    EXPECT_EQ(client.left, 2);
    EXPECT_EQ(client.top, 2);
    EXPECT_EQ(client.right, 38);
    EXPECT_EQ(client.bottom, 28);
    Dib dib(40, 30);
    p->PaintTo(dib.dc, 0, 0);
    // The outer ring uses the 3D light colour on the left and dark shadow on the right. The inner
    // ring uses highlight and shadow in the same way.
    EXPECT_EQ(dib.At(0, 10), Rgb(cl3DLight));
    EXPECT_EQ(dib.At(39, 10), Rgb(cl3DDkShadow));
    EXPECT_EQ(dib.At(1, 10), Rgb(clBtnHighlight));
    EXPECT_EQ(dib.At(38, 10), Rgb(clBtnShadow));
    EXPECT_EQ(dib.At(2, 2), kBlue);
    EXPECT_EQ(dib.At(20, 15), kBlue);
}

TEST_F(PanelTest, RoundedCornersShowTheParent) {
    auto* p = NewPanel();
    p->SetBorderOuter(fsFlatRounded);
    p->SetFlatColor(kRed);
    // Adjustment 0 keeps the flat border exactly kRed, so border pixels compare equal to it.
    p->SetFlatColorAdjustment(0);
    p->SetColor(kBlue);
    Dib dib(40, 30);
    p->PaintTo(dib.dc, 0, 0);
    // The corner pixel keeps the form's green because rounding leaves it unpainted; (1,1) already
    // lies on the red edge.
    EXPECT_EQ(dib.At(0, 0), kGreen);
    EXPECT_EQ(dib.At(0, 10), kRed);
    EXPECT_EQ(dib.At(1, 1), kRed);
    EXPECT_EQ(dib.At(2, 2), kBlue);
    EXPECT_EQ(dib.At(20, 15), kBlue);
}

TEST_F(PanelTest, GridDots) {
    auto* p = NewPanel(20, 20);
    p->SetBorderOuter(fsNone);
    p->SetColor(kBlue);
    p->SetGridColor(kRed);
    p->SetShowGrid(true);
    Dib dib(20, 20);
    p->PaintTo(dib.dc, 0, 0);
    // On a 20x20 panel without a border the grid draws four dots, at 7 and 15 on each axis.
    EXPECT_EQ(dib.Count(kRed), 4);
    for (POINT pt : {POINT{7, 7}, POINT{7, 15}, POINT{15, 7}, POINT{15, 15}}) EXPECT_EQ(dib.At(pt.x, pt.y), kRed);
    // A zero grid size draws no dots.
    p->SetGridSize(0, 0);
    p->PaintTo(dib.dc, 0, 0);
    EXPECT_EQ(dib.Count(kRed), 0);
    // Grid sizes outside the accepted range raise ERangeError; 70000 is one such value.
    EXPECT_THROW(p->SetGridXSize(70000), ERangeError);
}

TEST_F(PanelTest, DisableThenEnableRestoresTheChildren) {
    auto* p = NewPanel(200, 100);
    auto* a = new TEdit(form);
    auto* b = new TEdit(form);
    a->SetParent(p);
    b->SetParent(p);
    // b is disabled on its own first. After the panel is disabled and enabled again, a comes back
    // but b stays off, so each child's earlier state is restored.
    b->SetEnabled(false);
    p->SetEnabled(false);
    EXPECT_FALSE(a->Enabled());
    EXPECT_FALSE(b->Enabled());
    p->SetEnabled(true);
    EXPECT_TRUE(a->Enabled());
    EXPECT_FALSE(b->Enabled());
}

TEST_F(PanelTest, AlignedEdgeStaysWhenResized) {
    auto* bottom = NewPanel(300, 30);
    bottom->SetAlign(alBottom);
    // Resizing a bottom-aligned panel keeps its bottom edge and moves its top. The right-aligned
    // case keeps the right edge the same way.
    const int bottomEdge = bottom->Top() + bottom->Height();
    bottom->SetHeight(50);
    EXPECT_EQ(bottom->Top() + bottom->Height(), bottomEdge);
    EXPECT_EQ(bottom->Height(), 50);
    auto* right = NewPanel(30, 100);
    right->SetAlign(alRight);
    const int rightEdge = right->Left() + right->Width();
    right->SetWidth(60);
    EXPECT_EQ(right->Left() + right->Width(), rightEdge);
}

TEST_F(PanelTest, ThemeChangeRereadsTheScheme) {
    SchemeRoot root;
    root.SetName(L"Homestead");
    auto* p = NewPanel();
    // ThemeColorScheme is global, so it is saved and restored around the check. WM_THEMECHANGED
    // makes the panel reread it, moving it from tcsSilver to tcsOlive with this scheme root.
    const TThemeColorScheme saved = ThemeColorScheme;
    ThemeColorScheme = tcsSilver;
    p->Perform(WM_THEMECHANGED);
    EXPECT_EQ(ThemeColorScheme, tcsOlive);
    ThemeColorScheme = saved;
}

TEST_F(PanelTest, FrameControllerReachesThePanelThroughItsInterface) {
    // The controller is owned by the test, not the form; the panel is unlinked before the
    // controller goes.
    TOwnedComponent<TFcFrameController> controller(new TFcFrameController(nullptr));
    controller->SetFrameVisible(true);
    controller->SetFrameStyle(fsGroove);
    controller->SetFrameColor(kRed);
    controller->SetColor(0x808080);
    auto* p = NewPanel();
    // Linking copies the controller's style, frame colour and background to the panel. Border
    // highlight and shadow are derived from the background through LightenColor(…, 100) and
    // DarkenColor(…, 50).
    p->SetFrameController(controller.get());
    EXPECT_EQ(p->BorderOuter(), fsGroove);
    EXPECT_EQ(p->FlatColor(), kRed);
    EXPECT_EQ(p->FlatColorAdjustment(), 0);
    EXPECT_EQ(p->Color(), 0x808080);
    EXPECT_EQ(p->BorderHighlight(), LightenColor(0x808080, 100));
    EXPECT_EQ(p->BorderShadow(), DarkenColor(0x808080, 50));
    // Later controller changes reach the linked panel directly.
    controller->SetFrameStyle(fsBump);
    EXPECT_EQ(p->BorderOuter(), fsBump);
    // Unlinking also removes the panel from the controller's list.
    p->SetFrameController(nullptr);
    EXPECT_EQ(controller->ControlCount(), 0);
    // ApplyOldPanelProperty maps an old property name and value onto current ones: UseGradients
    // True becomes VisualStyle vsGradient.
    EXPECT_TRUE(ApplyOldPanelProperty(p, L"UseGradients", L"True"));
    EXPECT_EQ(p->VisualStyle(), vsGradient);
    // Reading 0 and then 1 shows that Transparent is readable by name and follows SetTransparent.
    EXPECT_EQ(ReadOrdProp(p, L"Transparent", -1), 0);
    p->SetTransparent(true);
    EXPECT_EQ(ReadOrdProp(p, L"Transparent", -1), 1);
}

TEST_F(PanelTest, DockManager) {
    auto* p = NewPanel(200, 100);
    // The original WindowProc is kept so the test can see the dock manager replace it and then put
    // it back.
    const TWndMethod original = p->WindowProc;
    p->SetDockSite(true);
    // DockSite alone creates no manager. UseDockManager creates one and also turns on double
    // buffering.
    EXPECT_EQ(p->DockManager(), nullptr);
    p->SetUseDockManager(true);
    auto* manager = dynamic_cast<TFcPanelDockManager*>(p->DockManager());
    ASSERT_NE(manager, nullptr);
    EXPECT_TRUE(p->DoubleBuffered());
    EXPECT_FALSE(p->WindowProc == original);
    EXPECT_EQ(manager->Font()->Name(), L"Verdana");
    EXPECT_EQ(manager->CloseFont()->Name(), L"Marlett");

    auto* label = new TLabel(form);
    label->SetCaption(L"Tools");
    RECT zone{0, 0, 100, 60};
    // With the panel unaligned, the caption band runs across the top: a 100x60 zone loses its top
    // 14 pixels.
    manager->AdjustDockRect(label, zone);
    EXPECT_EQ(zone.top, 14);
    EXPECT_EQ(zone.left, 0);
    {
        Dib dib(100, 60, 0x123456);
        manager->PaintDockFrame(&dib.canvas, label, {0, 0, 100, 60});
        EXPECT_EQ(dib.At(50, 12), Rgb(clActiveCaption));  // the caption band
        EXPECT_EQ(dib.At(50, 20), 0x123456);
        int glyph = 0;
        for (int y = 1; y < 12; ++y)
            for (int x = 85; x < 98; ++x) glyph += dib.At(x, y) == Rgb(clCaptionText);
        EXPECT_GT(glyph, 0);  // the close glyph at the right end
    }
    // Aligned to the top, the caption runs down the left side, so the zone loses its left 14
    // pixels instead.
    p->SetAlign(alTop);
    zone = {0, 0, 100, 60};
    manager->AdjustDockRect(label, zone);
    EXPECT_EQ(zone.left, 14);
    EXPECT_EQ(zone.top, 0);
    {
        Dib dib(100, 60, 0x123456);
        manager->PaintDockFrame(&dib.canvas, label, {0, 0, 100, 60});
        EXPECT_EQ(dib.At(5, 59), Rgb(clActiveCaption));
        EXPECT_EQ(dib.At(20, 30), 0x123456);
        int text = 0;
        for (int y = 14; y < 60; ++y)
            for (int x = 0; x < 14; ++x) text += dib.At(x, y) == Rgb(clCaptionText);
        EXPECT_GT(text, 0);  // the vertical caption (and the glyph at the top)
    }
    p->SetUseDockManager(false);
    EXPECT_TRUE(p->WindowProc == original);
    label->Free();
}

}  // namespace
