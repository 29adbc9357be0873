// The status bar hook on real status bars: simple mode as one panel with
// the window text over the whole bar, parts with their texts and dividers
// (SB_GETPARTS, SB_GETRECT), the panel mask instead of dividers, and the
// test-only toolkit-style status bar with its panels' texts and an
// owner-drawn panel drawn by its handler into the skinned background.
#include <windows.h>

#include <commctrl.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/skin/BarTestSupport.h"
#include "toolkit/graphics/GdiScopes.h"
#include "toolkit/windows/Forms.h"

namespace {

using namespace bartest;

class StatusBarTest : public BarTest {
protected:
    HWND Bar(DWORD style = 0) {
        return Child(STATUSCLASSNAMEW, L"", 0, 150, 360, 24, CCS_NORESIZE | CCS_NOPARENTALIGN | CCS_BOTTOM | style);
    }
    THookOwner<TacStatusBarWnd> HookBar(HWND bar, const std::wstring& section = L"") {
        return MakeHook<TacStatusBarWnd>(bar, nullptr, manager, section, false);
    }
    static RECT PartRect(HWND bar, int i) {
        RECT r{};
        SendMessageW(bar, SB_GETRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r));
        return r;
    }
    static void SetParts(HWND bar, std::vector<int> edges, const std::vector<const wchar_t*>& texts) {
        SendMessageW(bar, SB_SETPARTS, edges.size(), reinterpret_cast<LPARAM>(edges.data()));
        for (size_t i = 0; i < texts.size(); ++i) SendMessageW(bar, SB_SETTEXTW, i, reinterpret_cast<LPARAM>(texts[i]));
    }
    TColor DividerColor() const { return shared->divider->StateColor(0) & 0xFFFFFF; }
};

// A bar without its own section paints with "STATUSBAR".
TEST_F(StatusBarTest, ABarWithoutSectionPaintsWithStatusBar) {
    HWND bar = Bar();
    auto hook = HookBar(bar);
    EXPECT_EQ(hook->SkinData->SkinSection(), L"STATUSBAR");
    EXPECT_EQ(hook->StatusBar, nullptr);
    auto bmp = Print(bar);
    EXPECT_EQ(At(bmp.get(), 180, 12), SectionColor(L"STATUSBAR", 0));
}

// Simple mode: one panel over the whole bar, holding the window text,
// left-justified; no dividers anywhere.
TEST_F(StatusBarTest, SimpleModeShowsOnePanelWithTheWindowTextOverTheWholeBar) {
    HWND bar = Bar();
    // The window text: part 0's, or in simple mode the simple part's (as
    // this system's status bar answers it): both hold the same words.
    SetParts(bar, {80, 160, -1}, {L"Ready for all", L"two", L"three"});
    SendMessageW(bar, SB_SIMPLE, TRUE, 0);
    SendMessageW(bar, SB_SETTEXTW, SB_SIMPLEID, reinterpret_cast<LPARAM>(L"Ready for all"));
    auto hook = HookBar(bar);
    ASSERT_TRUE(hook->SimplePanel());
    EXPECT_EQ(hook->PartText(0), L"Ready for all");
    auto bmp = Print(bar);
    const TColor font = FontColor(L"STATUSBAR", 0);
    EXPECT_GT(CountColor(bmp.get(), RECT{0, 0, 70, 24}, font), 0);
    EXPECT_EQ(CountColor(bmp.get(), RECT{0, 0, 360, 24}, DividerColor()), 0);
    // The section's face at the far right.
    EXPECT_EQ(At(bmp.get(), 350, 12), SectionColor(L"STATUSBAR", 0));
}

// Parts: each drawn at its SB_GETRECT rectangle with its text; every part
// but the last ends in the divider.
TEST_F(StatusBarTest, PartsShowTheirTextsAndDividersAtTheirRectangles) {
    HWND bar = Bar();
    SetParts(bar, {100, 200, -1}, {L"alpha", L"beta", L"gamma"});
    auto hook = HookBar(bar);
    ASSERT_FALSE(hook->SimplePanel());
    ASSERT_EQ(hook->PartsCount(), 3);
    auto bmp = Print(bar);
    const TColor font = FontColor(L"STATUSBAR", 0);
    const int dividerWidth = shared->divider->StateWidth() - 1;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const RECT r = PartRect(bar, i);
        const RECT shrunk{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
        EXPECT_GT(
            CountColor(bmp.get(), RECT{shrunk.left, shrunk.top, shrunk.right - dividerWidth, shrunk.bottom}, font), 0);
        const int dividerPixels =
            CountColor(bmp.get(), RECT{shrunk.right - dividerWidth, 1, shrunk.right, 23}, DividerColor());
        const RECT strip{shrunk.right - dividerWidth, 1, shrunk.right, 23};
        if (i < 2) {
            // The divider item (its mask over its own colour) fills the
            // strip at the part's right edge.
            EXPECT_GE(dividerPixels, dividerWidth * 8);
            EXPECT_EQ(CountColor(bmp.get(), strip, SectionColor(L"STATUSBAR", 0)), 0);
            EXPECT_EQ(At(bmp.get(), strip.left - 1, 12), SectionColor(L"STATUSBAR", 0));
        } else
            EXPECT_EQ(dividerPixels, 0);
    }
}

// A section with a "STATUSPANELMASK" frames every part with it and draws
// no dividers.
TEST_F(StatusBarTest, APanelMaskFramesEachPartInsteadOfDividers) {
    HWND bar = Bar();
    SetParts(bar, {100, 200, -1}, {L"", L"", L""});
    auto hook = HookBar(bar, L"PANELSTATUS");
    auto bmp = Print(bar);
    const TColor mask = shared->panelMask->StateColor(0) & 0xFFFFFF;
    EXPECT_EQ(CountColor(bmp.get(), RECT{0, 0, 360, 24}, DividerColor()), 0);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const RECT r = PartRect(bar, i);
        // The mask's left band just inside the part, the section's face in
        // its middle.
        EXPECT_EQ(At(bmp.get(), r.left + 1, (r.top + r.bottom) / 2), mask);
        EXPECT_EQ(At(bmp.get(), (r.left + r.right) / 2, r.top + 1), mask);
    }
}

// ---- The toolkit-style status bar --------------------------------------------------------

struct DrawnPanel {
    TPersistent* panel = nullptr;
    RECT rect{};
    int calls = 0;
};
DrawnPanel drawn;
constexpr TColor kHandlerInk = 0x1E9E5A;

class ToolkitStatusBarTest : public BarTest {
protected:
    void SetUp() override {
        BarTest::SetUp();
        form.reset(TCustomForm::New<TForm>(nullptr));
        form->SetBounds(0, 0, 400, 120);
        bar = new TStatusBar(form.get());  // the form owns it
        bar->SetBounds(0, 80, 360, 24);
        bar->SetParent(form.get());
        bar->HandleNeeded();
        data = std::make_unique<TsCommonData>(bar, true);
        drawn = DrawnPanel{};
    }
    void TearDown() override {
        hook.reset();
        data.reset();
        form.reset();
        BarTest::TearDown();
    }
    void HookIt() { hook = MakeHook<TacStatusBarWnd>(bar->Handle(), data.get(), manager, L"", false); }

    // The application's panel painter: fills the panel's rectangle but two
    // pixels on the status bar's canvas.
    static void DrawPanel(TPersistent* sender, TPersistent* panel, const RECT& r) {
        ++drawn.calls;
        drawn.panel = panel;
        drawn.rect = r;
        TCanvas* canvas = static_cast<TStatusBar*>(sender)->Canvas();
        canvas->Brush()->SetColor(kHandlerInk);
        canvas->FillRect(RECT{r.left + 2, r.top + 2, r.right - 2, r.bottom - 2});
    }

    TOwnedComponent<TForm> form;
    TStatusBar* bar = nullptr;
    std::unique_ptr<TsCommonData> data;
    THookOwner<TacStatusBarWnd> hook;
};

// Panel texts come from the panels; without panels the bar's "SimpleText".
TEST_F(ToolkitStatusBarTest, PanelTextsComeFromThePanelsElseTheSimpleText) {
    bar->SetSimpleText(L"simple words");
    HookIt();
    EXPECT_EQ(hook->StatusBar, bar);
    EXPECT_EQ(hook->PartText(0), L"simple words");
    bar->AddPanel(L"first", 120);
    bar->AddPanel(L"second", 120);
    bar->ApplyPanels();
    EXPECT_EQ(hook->PartText(0), L"first");
    EXPECT_EQ(hook->PartText(1), L"second");
    EXPECT_EQ(hook->PartText(5), L"");
    auto bmp = Print(bar->Handle());
    const TColor font = FontColor(L"STATUSBAR", 0);
    EXPECT_GT(CountColor(bmp.get(), RECT{0, 0, 110, 24}, font), 0);
    EXPECT_GT(CountColor(bmp.get(), RECT{122, 0, 230, 24}, font), 0);
}

// An owner-drawn panel is drawn by the bar's "OnDrawPanel" handler on the
// bar's canvas bound to the hook's cache: the handler's ink over the
// skinned face, the face around it; the other panels keep their text.
TEST_F(ToolkitStatusBarTest, AnOwnerDrawnPanelIsDrawnByItsHandlerIntoTheSkinnedBackground) {
    bar->AddPanel(L"text", 100);
    TStatusPanel* owned = bar->AddPanel(L"never written", 120);
    owned->SetStyle(psOwnerDraw);
    bar->AddPanel(L"", 100);
    bar->ApplyPanels();
    bar->OnDrawPanel = TDrawPanelEvent::Fn<&ToolkitStatusBarTest::DrawPanel>();
    HookIt();
    auto bmp = Print(bar->Handle());
    ASSERT_GE(drawn.calls, 1);
    EXPECT_EQ(drawn.panel, owned);
    RECT part{};
    SendMessageW(bar->Handle(), SB_GETRECT, 1, reinterpret_cast<LPARAM>(&part));
    EXPECT_EQ(drawn.rect.left, part.left + 1);
    EXPECT_EQ(drawn.rect.right, part.right - 1);
    const RECT& r = drawn.rect;
    EXPECT_EQ(At(bmp.get(), (r.left + r.right) / 2, (r.top + r.bottom) / 2), kHandlerInk);
    EXPECT_EQ(At(bmp.get(), r.left + 3, r.top + 2), kHandlerInk);
    EXPECT_EQ(At(bmp.get(), r.left + 3, r.top), SectionColor(L"STATUSBAR", 0));
    // The panel's own text is not written; the handler's canvas is let go.
    EXPECT_EQ(CountColor(bmp.get(), part, FontColor(L"STATUSBAR", 0)), 0);
    EXPECT_GT(CountColor(bmp.get(), RECT{0, 0, 90, 24}, FontColor(L"STATUSBAR", 0)), 0);
}

}  // namespace
