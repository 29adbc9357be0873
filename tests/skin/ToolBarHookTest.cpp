// The tool bar hooks: the two-line caption rule of dialog tool-bar buttons
// as a table; a real common tool bar with an image list printed through its
// hook (every image from index 0 up, separators with and without the
// divider, the whole drop-down arrow, pressed and disabled buttons,
// captions); and the test-only toolkit-style tool bar, whose custom-draw
// events the hook takes and whose hover it tracks only when not flat.
#include <windows.h>

#include <commctrl.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "imaging/SkinCommands.h"
#include "imaging/sMessages.h"
#include "tests/skin/BarTestSupport.h"
#include "toolkit/graphics/GdiScopes.h"
#include "toolkit/windows/Forms.h"

namespace {

using namespace bartest;

// ---- The caption rule ----------------------------------------------------------------

struct CaptionCase {
    const wchar_t* caption;
    int width;
    const wchar_t* line1;  // empty: one text with word-break and ellipsis
    const wchar_t* line2;
};

// Every letter and space 6 pixels wide.
int FixedWidth(const std::wstring& s) { return static_cast<int>(s.size()) * 6; }

TEST(ToolBarCaptionRule, SplitsOnlyCaptionsOfThreeWordsWhoseFirstWordFits) {
    const CaptionCase cases[] = {
        // Three words that all fit: all but the last two on line 1.
        {L"Open the file", 200, L"Open", L"the file"},
        {L"a b c", 30, L"a", L"b c"},
        // The longest prefix that fits, at most all but the last two words.
        {L"a bb ccc dddd eeeee", 30, L"a bb", L"ccc dddd eeeee"},
        {L"a bb ccc dddd eeeee", 200, L"a bb ccc", L"dddd eeeee"},
        {L"Save as new copy", 45, L"Save as", L"new copy"},
        // One or two words: one text.
        {L"Print", 10, L"", L""},
        {L"Print all", 200, L"", L""},
        {L"Print all", 20, L"", L""},
        // A first word too wide alone: one text.
        {L"Configuration of things", 30, L"", L""},
        {L"", 30, L"", L""},
    };
    for (const CaptionCase& c : cases) {
        SCOPED_TRACE(testing::Message() << std::string(c.caption, c.caption + wcslen(c.caption)) << " in " << c.width);
        const TToolBarCaptionLines lines = SplitToolBarCaption(c.caption, c.width, &FixedWidth);
        EXPECT_EQ(lines.Line1, c.line1);
        EXPECT_EQ(lines.Line2, c.line2);
        EXPECT_EQ(lines.TwoLines(), *c.line1 != 0);
    }
}

// ---- Dialog tool bars ------------------------------------------------------------------

constexpr TColor kImageColors[] = {0x2040C0, 0x30A050, 0xB06020};
constexpr int kImage = 16;

class DialogToolBarTest : public BarTest {
protected:
    void SetUp() override {
        BarTest::SetUp();
        // Far from any cursor: no button counts as hot.
        SetWindowPos(host.get(), nullptr, -3000, -3000, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        images.reset(ImageList_Create(kImage, kImage, ILC_COLOR24, 4, 0));
        for (TColor c : kImageColors) {
            auto bmp = CreateBmp32(kImage, kImage);
            FillRect32(bmp.get(), RECT{0, 0, kImage, kImage}, c);
            TBitmap plain(kImage, kImage, pf24bit);
            BitBlt(plain.Canvas()->Handle(), 0, 0, kImage, kImage, bmp->Canvas()->Handle(), 0, 0, SRCCOPY);
            ImageList_Add(images.get(), plain.ReleaseHandle(), nullptr);
        }
        saved = manager->ConstData;
    }
    void TearDown() override {
        manager->ConstData = saved;
        BarTest::TearDown();
    }
    struct Button {
        int image = 0;
        BYTE style = BTNS_BUTTON;
        BYTE state = TBSTATE_ENABLED;
        const wchar_t* text = nullptr;
    };
    HWND Bar(const std::vector<Button>& buttons, int buttonWidth = 40, int buttonHeight = 34) {
        HWND bar = Child(TOOLBARCLASSNAMEW, L"", 0, 0, 360, 44, CCS_NORESIZE | CCS_NODIVIDER | CCS_NOPARENTALIGN);
        SendMessageW(bar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
        SendMessageW(bar, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images.get()));
        SendMessageW(bar, TB_SETBUTTONSIZE, 0, MAKELPARAM(buttonWidth, buttonHeight));
        std::vector<TBBUTTON> list;
        for (size_t i = 0; i < buttons.size(); ++i) {
            TBBUTTON b{};
            b.iBitmap = buttons[i].image;
            b.idCommand = static_cast<int>(200 + i);
            b.fsState = buttons[i].state;
            b.fsStyle = buttons[i].style;
            b.iString = buttons[i].text ? reinterpret_cast<INT_PTR>(buttons[i].text) : -1;
            list.push_back(b);
        }
        SendMessageW(bar, TB_ADDBUTTONSW, list.size(), reinterpret_cast<LPARAM>(list.data()));
        SendMessageW(bar, TB_SETBUTTONSIZE, 0, MAKELPARAM(buttonWidth, buttonHeight));
        return bar;
    }
    THookOwner<TacToolBarWnd> HookBar(HWND bar) {
        return MakeHook<TacToolBarWnd>(bar, nullptr, manager, L"TOOLBAR", false);
    }
    static RECT ItemRect(HWND bar, int index) {
        RECT r{};
        SendMessageW(bar, TB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
        return r;
    }
    // Where the image of a button without the arrow sits.
    static POINT ImageAt(const RECT& r, int p = 0) {
        return POINT{r.left + p + (r.right - r.left - kImage) / 2, r.top + p + 4};
    }
    // The first column of row y inside r that has colour c; -1 when none.
    static int FirstColumn(TBitmap* bmp, const RECT& r, int y, TColor c) {
        for (int x = r.left; x < r.right; ++x)
            if (At(bmp, x, y) == c) return x;
        return -1;
    }

    UniqueImageList images;
    TConstantSkinData saved;
};

// Index 0 is the list's first image like any other: the first button of
// every bar shows it; only negative indexes mean no image.
TEST_F(DialogToolBarTest, EveryImageFromIndexZeroUpShowsAndNegativeIndexesShowNone) {
    HWND bar = Bar({{0}, {1}, {2}, {I_IMAGENONE}});
    auto hook = HookBar(bar);
    auto bmp = Print(bar);
    const TColor face = SectionColor(L"TOOLBUTTON", 0);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const RECT r = ItemRect(bar, i);
        const POINT p = ImageAt(r);
        EXPECT_EQ(At(bmp.get(), p.x + kImage / 2, p.y + kImage / 2), kImageColors[i] & 0xFFFFFF);
        EXPECT_EQ(At(bmp.get(), p.x, p.y), kImageColors[i] & 0xFFFFFF);
        EXPECT_EQ(At(bmp.get(), p.x + kImage - 1, p.y + kImage - 1), kImageColors[i] & 0xFFFFFF);
        // Around the image: the skinned face.
        EXPECT_EQ(At(bmp.get(), p.x - 2, p.y + kImage / 2), face);
    }
    const RECT none = ItemRect(bar, 3);
    const POINT p = ImageAt(none);
    EXPECT_EQ(At(bmp.get(), p.x + kImage / 2, p.y + kImage / 2), face);
    EXPECT_EQ(CountColor(bmp.get(), none, face), (none.right - none.left) * (none.bottom - none.top));
}

// A separator keeps the bar's cached background in a skin without the
// divider; with it, the divider strip sits in its middle.
TEST_F(DialogToolBarTest, ASeparatorShowsTheDividerOnlyWhenTheSkinHasOne) {
    HWND bar = Bar({{0}, {0, BTNS_SEP}, {1}});
    const RECT sep = ItemRect(bar, 1);
    const TColor background = SectionColor(L"TOOLBAR", 0);
    const int divider = manager->GetSkinIndex(L"DIVIDER");
    ASSERT_GE(divider, 0);
    const TColor dividerColor = shared->divider->StateColor(0) & 0xFFFFFF;
    const int w = sep.right - sep.left, mid = (sep.top + sep.bottom) / 2;
    {
        auto hook = HookBar(bar);
        auto bmp = Print(bar);
        EXPECT_EQ(At(bmp.get(), sep.left + w / 2 + 1, mid), dividerColor);
        EXPECT_EQ(At(bmp.get(), sep.left + w / 2 - 2, mid), background);
        EXPECT_EQ(At(bmp.get(), sep.left + w / 2 + 3, mid), background);
        EXPECT_EQ(At(bmp.get(), sep.left + w / 2 + 1, sep.top + 1), background);
    }
    auto& gd = manager->gd[static_cast<size_t>(divider)];
    const int border = gd.BorderIndex;
    gd.BorderIndex = -1;
    auto hook = HookBar(bar);
    auto bmp = Print(bar);
    gd.BorderIndex = border;
    EXPECT_EQ(CountColor(bmp.get(), sep, background), w * (sep.bottom - sep.top));
}

// BTNS_WHOLEDROPDOWN draws the bottom scroll button's arrow at the right
// and moves the image left by half the arrow's width.
TEST_F(DialogToolBarTest, AWholeDropDownButtonDrawsTheArrowBesideItsImage) {
    HWND bar = Bar({{0}, {0, BTNS_WHOLEDROPDOWN}}, 44, 34);
    auto hook = HookBar(bar);
    auto bmp = Print(bar);
    const TsMaskData& arrow = manager->ma[static_cast<size_t>(
        manager->GetMaskIndex(manager->ConstData.IndexScrollBottom, L"SCROLLBTNBOTTOM", L"GLYPHMASK"))];
    const int gw = MaskStateWidth(arrow), gh = MaskStateHeight(arrow);
    ASSERT_GT(gw, 0);
    const TColor image = kImageColors[0] & 0xFFFFFF, face = SectionColor(L"TOOLBUTTON", 0);
    const RECT plain = ItemRect(bar, 0), drop = ItemRect(bar, 1);
    const int y = ImageAt(plain).y + kImage / 2;
    EXPECT_EQ(FirstColumn(bmp.get(), plain, y, image), ImageAt(plain).x);
    const int w = drop.right - drop.left, h = drop.bottom - drop.top;
    EXPECT_EQ(FirstColumn(bmp.get(), drop, y, image), drop.left + (w - (kImage + gw)) / 2);
    // The arrow's box: something other than the face; the plain button has
    // only its face there.
    const RECT box{drop.left + w - gw - 2, drop.top + (h - gh) / 2, drop.left + w - 2, drop.top + (h - gh) / 2 + gh};
    EXPECT_LT(CountColor(bmp.get(), box, face), gw * gh);
    const RECT plainBox{plain.left + w - gw - 2, box.top, plain.left + w - 2, box.bottom};
    EXPECT_EQ(CountColor(bmp.get(), plainBox, face), gw * gh);
}

// A pressed button is painted in the pressed state with its content one
// pixel right and down; a disabled one is blended 40 % toward the bar's
// background.
TEST_F(DialogToolBarTest, PressedButtonsShiftTheirContentAndDisabledOnesAreBlended) {
    HWND bar = Bar({{0}, {1, BTNS_BUTTON, TBSTATE_ENABLED | TBSTATE_PRESSED}, {2, BTNS_BUTTON, 0}});
    auto hook = HookBar(bar);
    auto bmp = Print(bar);
    const RECT up = ItemRect(bar, 0), pressed = ItemRect(bar, 1), disabled = ItemRect(bar, 2);
    const int y = ImageAt(up).y + kImage / 2;
    EXPECT_EQ(FirstColumn(bmp.get(), up, y, kImageColors[0] & 0xFFFFFF), ImageAt(up).x);
    EXPECT_EQ(FirstColumn(bmp.get(), pressed, y + 1, kImageColors[1] & 0xFFFFFF), ImageAt(pressed, 1).x);
    EXPECT_EQ(At(bmp.get(), ImageAt(pressed, 1).x + 3, ImageAt(pressed).y), SectionColor(L"TOOLBUTTON", 2));
    EXPECT_EQ(At(bmp.get(), pressed.left + 1, pressed.top + 1), SectionColor(L"TOOLBUTTON", 2));

    // Disabled: Round(bg - (bg - face) * 0.4) per channel, the image likewise.
    const auto blend = [](TColor bg, TColor fg) {
        TColor out = 0;
        for (int shift = 0; shift < 24; shift += 8) {
            const int b = (bg >> shift) & 0xFF, f = (fg >> shift) & 0xFF;
            out |= static_cast<TColor>(std::lround(b - (b - f) * 0.4)) << shift;
        }
        return out;
    };
    const TColor bg = SectionColor(L"TOOLBAR", 0);
    const auto closeTo = [](TColor a, TColor b) {
        for (int shift = 0; shift < 24; shift += 8)
            if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 1)
                return false;
        return true;
    };
    const TColor face = At(bmp.get(), disabled.left + 1, disabled.top + 1);
    EXPECT_TRUE(closeTo(face, blend(bg, SectionColor(L"TOOLBUTTON", 0)))) << std::hex << face;
    const POINT p = ImageAt(disabled);
    const TColor image = At(bmp.get(), p.x + 4, p.y + 4);
    EXPECT_TRUE(closeTo(image, blend(bg, kImageColors[2] & 0xFFFFFF))) << std::hex << image;
}

// Captions are written below the image in the tool button's font colour;
// a caption of three words whose first word fits goes on two lines.
TEST_F(DialogToolBarTest, CaptionsAreWrittenBelowTheImageInTheButtonsFontColour) {
    HWND bar = Bar({{0, BTNS_BUTTON, TBSTATE_ENABLED, L"Go"},
                    {1, BTNS_BUTTON, TBSTATE_ENABLED, L"Go on now"},
                    {I_IMAGENONE, BTNS_BUTTON, TBSTATE_ENABLED, L"Go"}},
                   72, 60);
    auto hook = HookBar(bar);
    auto bmp = Print(bar);
    const TColor font = FontColor(L"TOOLBUTTON", 0);
    const RECT one = ItemRect(bar, 0), two = ItemRect(bar, 1), plain = ItemRect(bar, 2);
    const int textTop = one.top + kImage + 2 + 2;
    EXPECT_EQ(CountColor(bmp.get(), RECT{one.left, one.top, one.right, textTop}, font), 0);
    EXPECT_GT(CountColor(bmp.get(), RECT{one.left, textTop, one.right, one.bottom}, font), 0);
    // Two lines: ink in the first line's band and below it.
    TBitmap probe(8, 8, pf32bit);
    auto font_ = reinterpret_cast<HFONT>(SendMessageW(bar, WM_GETFONT, 0, 0));
    if (!font_) font_ = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    const SelectionScope selected(probe.Canvas()->Handle(), font_);
    TEXTMETRICW tm{};
    GetTextMetricsW(probe.Canvas()->Handle(), &tm);
    SIZE wy{};
    GetTextExtentPoint32W(probe.Canvas()->Handle(), L"Wy", 2, &wy);
    const int line = wy.cy;
    EXPECT_GT(CountColor(bmp.get(), RECT{two.left, textTop, two.right, textTop + line}, font), 0);
    EXPECT_GT(CountColor(bmp.get(), RECT{two.left, textTop + line, two.right, two.bottom}, font), 0);
    // Without an image the caption starts at the top.
    EXPECT_GT(CountColor(bmp.get(), RECT{plain.left, plain.top, plain.right, textTop}, font), 0);
}

// ---- Toolkit-style tool bars ------------------------------------------------------------

// An application's own handler of the bar's custom draw.
void AppDraw(TPersistent*, const RECT&, TCustomDrawStage, bool&) {}

class ToolkitToolBarTest : public BarTest {
protected:
    void SetUp() override {
        BarTest::SetUp();
        form.reset(TCustomForm::New<TForm>(nullptr));
        form->SetBounds(0, 0, 300, 120);
        bar = new TToolBar(form.get());  // the form owns it
        bar->SetBounds(0, 0, 260, 30);
        bar->SetParent(form.get());
        bar->HandleNeeded();
        SendMessageW(bar->Handle(), TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
        SendMessageW(bar->Handle(), TB_SETBUTTONSIZE, 0, MAKELPARAM(40, 24));
        first = bar->AddButton(40);
        second = bar->AddButton(40);
        data = std::make_unique<TsCommonData>(bar, true);
    }
    void TearDown() override {
        hook.reset();
        data.reset();
        form.reset();
        BarTest::TearDown();
    }
    void HookIt() { hook = MakeHook<TacToolBarVCLWnd>(bar->Handle(), data.get(), manager, L"", false); }
    void MoveTo(TControl* button) {
        const RECT r = button->BoundsRect();
        SendMessageW(bar->Handle(), WM_MOUSEMOVE, 0, MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    }

    TOwnedComponent<TForm> form;
    TToolBar* bar = nullptr;
    TToolButton* first = nullptr;
    TToolButton* second = nullptr;
    std::unique_ptr<TsCommonData> data;
    THookOwner<TacToolBarVCLWnd> hook;
};

// The hook takes both custom-draw events (over any handler) and the
// section "TOOLBAR"; they are cleared when the skin goes and again the
// hook's when a skin comes.
TEST_F(ToolkitToolBarTest, TheHookTakesTheCustomDrawEventsWhileTheSkinIsOn) {
    bar->OnAdvancedCustomDraw = TTBAdvancedCustomDrawEvent::Fn<&AppDraw>();
    HookIt();
    EXPECT_EQ(hook->ToolBar, bar);
    EXPECT_EQ(data->SkinSection(), L"TOOLBAR");
    EXPECT_TRUE(bar->OnAdvancedCustomDraw.Is<&TacToolBarVCLWnd::OurAdvancedCustomDraw>());
    EXPECT_TRUE(bar->OnAdvancedCustomDrawButton.Is<&TacToolBarVCLWnd::OurAdvancedCustomDrawButton>());
    SendMessageW(bar->Handle(), SM_SKINCMD, SkinCommand(scmRemoveSkin), reinterpret_cast<LPARAM>(manager));
    EXPECT_FALSE(bar->OnAdvancedCustomDraw.Assigned());
    EXPECT_FALSE(bar->OnAdvancedCustomDrawButton.Assigned());
    SendMessageW(bar->Handle(), SM_SKINCMD, SkinCommand(scmSkinChanged), reinterpret_cast<LPARAM>(manager));
    EXPECT_TRUE(bar->OnAdvancedCustomDrawButton.Is<&TacToolBarVCLWnd::OurAdvancedCustomDrawButton>());
    hook.reset();
    EXPECT_FALSE(bar->OnAdvancedCustomDrawButton.Assigned());
}

// A flat bar leaves hover to its own painting: the hook tracks no hot
// button; a bar that is not flat gets the button under the mouse as hot.
TEST_F(ToolkitToolBarTest, OnlyABarThatIsNotFlatTracksTheHotButton) {
    for (bool flat : {true, false}) {
        SCOPED_TRACE(flat);
        bar->SetFlat(flat);
        HookIt();
        MoveTo(second);
        EXPECT_EQ(hook->HotButtonIndex, flat ? -1 : 1);
        MoveTo(first);
        EXPECT_EQ(hook->HotButtonIndex, flat ? -1 : 0);
        SendMessageW(bar->Handle(), CM_MOUSELEAVE, 0, 0);
        EXPECT_EQ(hook->HotButtonIndex, -1);
        hook.reset();
    }
}

// The hot button of a bar that is not flat may leave the bar, or the index
// be one the bar never had: the next move leaves it alone.
TEST_F(ToolkitToolBarTest, AHotButtonTheBarNoLongerHasIsLeftAlone) {
    bar->SetFlat(false);
    HookIt();
    MoveTo(second);
    ASSERT_EQ(hook->HotButtonIndex, 1);
    second->Free();
    second = nullptr;
    ASSERT_EQ(bar->ControlCount(), 1);
    MoveTo(first);
    EXPECT_EQ(hook->HotButtonIndex, 0);
    SendMessageW(bar->Handle(), CM_MOUSELEAVE, 0, 0);
    hook->HotButtonIndex = 1 << 28;
    MoveTo(first);
    EXPECT_EQ(hook->HotButtonIndex, 0);
}

// The bar's custom draw of a button (as the bar calls it) paints the
// skinned tool button on the bar's canvas, flat or not, in the state the
// draw state gives; the bar is told not to draw edges or the button.
TEST_F(ToolkitToolBarTest, ButtonsPaintSkinnedThroughTheCustomDrawEvent) {
    for (bool flat : {true, false}) {
        SCOPED_TRACE(flat);
        bar->SetFlat(flat);
        HookIt();
        auto target = CreateBmp32(bar->Width(), bar->Height());
        FillRect32(target.get(), RECT{0, 0, target->Width(), target->Height()}, clBlack);
        bar->Canvas()->SetHandle(target->Canvas()->Handle());
        struct Draw {
            TToolButton* button;
            TCustomDrawState state;
            int skinState;
        };
        for (const Draw& d : {Draw{first, 0, 0}, Draw{second, cdsSelected, 2}}) {
            TTBCustomDrawFlags flags = 0;
            bool defaultDraw = true;
            bar->OnAdvancedCustomDrawButton(bar, d.button, d.state, cdPrePaint, flags, defaultDraw);
            EXPECT_FALSE(defaultDraw);
            EXPECT_EQ(flags & (tbNoEdges | tbNoEtchedEffect), tbNoEdges | tbNoEtchedEffect);
            GdiFlush();
            const RECT r = d.button->BoundsRect();
            EXPECT_EQ(At(target.get(), (r.left + r.right) / 2, (r.top + r.bottom) / 2),
                      SectionColor(L"TOOLBUTTON", d.skinState));
        }
        // Other stages draw nothing and keep the bar from drawing.
        TTBCustomDrawFlags flags = 0;
        bool defaultDraw = true;
        bar->OnAdvancedCustomDrawButton(bar, first, 0, cdPostPaint, flags, defaultDraw);
        EXPECT_FALSE(defaultDraw);
        bar->Canvas()->SetHandle(nullptr);
        hook.reset();
    }
}

// A button's drop-down notification marks it dropped until the bar's
// notice that the menu closed; a deleted button takes the hot index with it
// when the index is past the end.
TEST_F(ToolkitToolBarTest, DropDownNotificationsFollowTheDroppedButton) {
    HookIt();
    NMTOOLBARW notice{};
    notice.hdr.hwndFrom = bar->Handle();
    notice.hdr.code = static_cast<UINT>(TBN_DROPDOWN);
    TBBUTTON b{};
    SendMessageW(bar->Handle(), TB_GETBUTTON, 1, reinterpret_cast<LPARAM>(&b));
    notice.iItem = b.idCommand;
    bar->Perform(CN_NOTIFY, 0, reinterpret_cast<LPARAM>(&notice));
    EXPECT_EQ(hook->DroppedButton, second);
    hook->HotButtonIndex = 1;
    bar->Perform(0x1400, 0, 0);
    EXPECT_EQ(hook->DroppedButton, nullptr);
    EXPECT_EQ(hook->HotButtonIndex, -1);

    NMHDR deleting{bar->Handle(), 0, static_cast<UINT>(TBN_DELETINGBUTTON)};
    hook->HotButtonIndex = 1;
    bar->Perform(CN_NOTIFY, 0, reinterpret_cast<LPARAM>(&deleting));
    EXPECT_EQ(hook->HotButtonIndex, 1);
    hook->HotButtonIndex = 2;
    bar->Perform(CN_NOTIFY, 0, reinterpret_cast<LPARAM>(&deleting));
    EXPECT_EQ(hook->HotButtonIndex, -1);
}

// The bar's own custom draw (pre-paint) copies the hook's skinned cache to
// the bar's canvas around the buttons and keeps the bar from drawing.
TEST_F(ToolkitToolBarTest, TheBarsCustomDrawCopiesTheSkinnedBackground) {
    HookIt();
    auto target = CreateBmp32(bar->Width(), bar->Height());
    FillRect32(target.get(), RECT{0, 0, target->Width(), target->Height()}, clBlack);
    bar->Canvas()->SetHandle(target->Canvas()->Handle());
    bool defaultDraw = true;
    const RECT all{0, 0, bar->Width(), bar->Height()};
    bar->OnAdvancedCustomDraw(bar, all, cdPrePaint, defaultDraw);
    GdiFlush();
    EXPECT_FALSE(defaultDraw);
    EXPECT_EQ(At(target.get(), bar->Width() - 10, bar->Height() / 2), SectionColor(L"TOOLBAR", 0));
    // The buttons' places are left to the buttons' own custom draw.
    const RECT b = first->BoundsRect();
    EXPECT_EQ(At(target.get(), (b.left + b.right) / 2, (b.top + b.bottom) / 2), clBlack);
    bar->Canvas()->SetHandle(nullptr);
}

// Printed whole (the hook sends the bar WM_PAINT with the print's DC), the
// bar raises its custom draw through its parent: the skinned background
// shows, not the unerased window.
TEST_F(ToolkitToolBarTest, APrintedBarShowsTheSkinnedBackground) {
    HookIt();
    auto bmp = Print(bar->Handle());
    EXPECT_EQ(At(bmp.get(), bar->Width() - 10, bar->Height() / 2), SectionColor(L"TOOLBAR", 0));
    EXPECT_EQ(At(bmp.get(), bar->Width() - 10, 1), SectionColor(L"TOOLBAR", 0));
}

}  // namespace

namespace {

// The bar hooks are made through the hook base's class reference, as the
// control adapter and the dialog provider make them.
TEST_F(BarTest, TheBarHooksAreMadeThroughTheirClassReferences) {
    struct Kind {
        const wchar_t* windowClass;
        TacMainWndClass reference;
        bool (*isKind)(TacMainWnd*);
    };
    const Kind kinds[] = {
        {TOOLBARCLASSNAMEW, HookClass<TacToolBarWnd>(),
         [](TacMainWnd* h) { return dynamic_cast<TacToolBarWnd*>(h) != nullptr; }},
        {TOOLBARCLASSNAMEW, HookClass<TacToolBarVCLWnd>(),
         [](TacMainWnd* h) { return dynamic_cast<TacToolBarVCLWnd*>(h) != nullptr; }},
        {STATUSCLASSNAMEW, HookClass<TacStatusBarWnd>(),
         [](TacMainWnd* h) { return dynamic_cast<TacStatusBarWnd*>(h) != nullptr; }},
    };
    for (const Kind& k : kinds) {
        HWND wnd = Child(k.windowClass, L"", 0, 0, 200, 30, CCS_NORESIZE | CCS_NOPARENTALIGN);
        THookOwner<> hook = k.reference.Create(wnd, nullptr, manager, L"TOOLBAR", false);
        ASSERT_TRUE(hook);
        EXPECT_TRUE(k.isKind(hook.get()));
        EXPECT_EQ(FindHook(wnd), hook.get());
        EXPECT_TRUE(hook->HookInstalled());
        hook.reset();
        EXPECT_EQ(FindHook(wnd), nullptr);
    }
}

}  // namespace
