// The provider's auxiliary windows around a shown form: the caption cover
// held over the caption while the system paints it, and the "acMDIIcons"
// window of an MDI main form with a maximized child while a menu is open;
// the scroll bars of a shown MDI main form's client over the form's
// background.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "imaging/WindowAnimation.h"
#include "skin/forms/FrameGeometry.h"
#include "skin/hooks/ScrollBarHook.h"
#include "tests/skin/HookFixture.h"
#include "tests/skin/ProviderFixture.h"
#include "toolkit/windows/Menus.h"

namespace {

using provtest::FormPtr;
using provtest::MakeForm;
using provtest::ProviderTest;

RECT WindowBox(HWND wnd) {
    RECT r{};
    GetWindowRect(wnd, &r);
    return r;
}

TEST_F(ProviderTest, TheCaptionCoverLiesOverTheHeaderWithoutActivationUntilHidden) {
    FormPtr form = MakeForm(bsSizeable, 300, 200);
    auto* p = new TsSkinProvider(form.get());
    form->Show();
    ASSERT_TRUE(IsWindowVisible(form->Handle()));
    const HWND active = GetActiveWindow();

    // Not while redrawing is locked.
    p->LockCount = 1;
    p->ShowCaptionCover(0);
    EXPECT_EQ(p->CaptForm, nullptr);
    p->LockCount = 0;

    p->ShowCaptionCover(0);
    ASSERT_NE(p->CaptForm, nullptr);
    const HWND cover = p->CaptForm->Handle();
    EXPECT_TRUE(IsWindowVisible(cover));
    EXPECT_EQ(GetActiveWindow(), active);
    EXPECT_NE(GetWindowLongPtrW(cover, GWL_EXSTYLE) & WS_EX_NOACTIVATE, 0);
    const RECT f = WindowBox(form->Handle()), c = WindowBox(cover);
    EXPECT_EQ(c.left, f.left);
    EXPECT_EQ(c.top, f.top);
    EXPECT_EQ(c.right, f.right);
    EXPECT_EQ(c.bottom - c.top, p->HeaderHeight());
    EXPECT_EQ(SendMessageW(cover, WM_ERASEBKGND, 0, 0), 1) << "the erase is swallowed";

    // A given height replaces the header's.
    p->HideCaptionCover();
    EXPECT_EQ(p->CaptForm, nullptr);
    EXPECT_FALSE(IsWindow(cover));
    p->ShowCaptionCover(7);
    ASSERT_NE(p->CaptForm, nullptr);
    const RECT seven = WindowBox(p->CaptForm->Handle());
    EXPECT_EQ(seven.bottom - seven.top, 7);
    p->HideCaptionCover();
    form->Hide();
}

TEST_F(ProviderTest, TheMDIIconsWindowLivesWhileTheMenuOfAFrameWithAMaximizedChildIsOpen) {
    FormPtr frame(TCustomForm::New<TForm>(nullptr));
    frame->SetFormStyle(fsMDIForm);
    frame->SetBounds(20, 20, 500, 380);
    auto* menu = new TMainMenu(frame.get());
    auto* file = new TMenuItem(menu);
    file->SetCaption(L"&File");
    menu->Items()->Add(file);
    frame->SetMenu(menu);
    frame->HandleNeeded();
    auto* p = new TsSkinProvider(frame.get());
    frame->Show();
    auto* child = TCustomForm::New<TForm>(frame.get());
    child->SetFormStyle(fsMDIChild);
    child->SetBounds(0, 0, 200, 150);
    child->Show();
    child->SetWindowState(wsMaximized);
    TsSkinProvider* savedChild = ChildProvider;
    ChildProvider = p;  // stands for the child's provider
    ASSERT_TRUE(p->MDIChildIsMaximized());

    p->ShowMDIIcons();
    EXPECT_TRUE(p->InMenu);
    auto* icons = dynamic_cast<TForm*>(p->FindComponent(L"acMDIIcons"));
    ASSERT_NE(icons, nullptr);
    EXPECT_TRUE(IsWindowVisible(icons->Handle()));
    const RECT r = WindowBox(icons->Handle()), f = WindowBox(frame->Handle());
    EXPECT_EQ(r.right - r.left, 60);
    EXPECT_EQ(r.bottom - r.top, p->MenuHeight() + 3);
    EXPECT_EQ(r.right, f.right - SysBorderWidth(frame->Handle(), nullptr));
    p->ShowMDIIcons();  // a second entry makes no second window
    int count = 0;
    for (int i = 0; i < p->ComponentCount(); ++i) count += p->Components(i)->Name() == L"acMDIIcons";
    EXPECT_EQ(count, 1);

    p->HideMDIIcons();
    EXPECT_FALSE(p->InMenu);
    EXPECT_EQ(p->FindComponent(L"acMDIIcons"), nullptr);
    ChildProvider = savedChild;
    frame->Hide();
}

// ---- The MDI client's scroll bars over a textured form -------------------------------

// A skin whose form has a texture per state, inactive and active (ramps:
// each place of a tile has its own colour), and whose scroll-bar tracks
// are see-through, so that the middle of a track shows what the bar is
// painted over.
class MDIBarsTest : public ProviderTest {
protected:
    static constexpr int kTextureWidth = 53, kTextureHeight = 41;
    static void SetUpTestSuite() {
        SetUpSkin([](skingen::SkinGenerator& skin) {
            auto ramp = [](int state) {
                constexpr int w = kTextureWidth, h = kTextureHeight;
                auto picture = std::make_shared<skingen::Image>(w, h);
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x)
                        picture->At(x, y) =
                            state == 0
                                ? skingen::MakeArgb(255, static_cast<uint8_t>(20 + 4 * x),
                                                    static_cast<uint8_t>(20 + 5 * y), static_cast<uint8_t>(90 + x + y))
                                : skingen::MakeArgb(255, static_cast<uint8_t>(230 - 2 * y),
                                                    static_cast<uint8_t>(40 + 3 * x), static_cast<uint8_t>(200 - x));
                return picture;
            };
            skingen::MaskRequest texture;
            texture.form = skingen::ImageForm::Tilde;
            texture.stateWidth = kTextureWidth;
            texture.stateHeight = kTextureHeight;
            texture.drawMode = 0;
            texture.picture = ramp(0);
            skin.AddImage("FORM", "PATTERN", texture);
            texture.picture = ramp(1);
            skin.AddImage("FORM", "HOTPATTERN", texture);
            skin.Set("FORM", "IMAGEPERCENT", 100);
            skin.Set("FORM", "HOTIMAGEPERCENT", 100);
            for (const char* track : {"SCROLLBAR1H", "SCROLLBAR2H", "SCROLLBAR1V", "SCROLLBAR2V"})
                skin.Set(track, "TRANSPARENCY", 100);
        });
    }
    void SetUp() override {
        ProviderTest::SetUp();
        // Shown at once: no show animation.
        savedShow = manager->AnimEffects()->FormShow()->Active();
        manager->AnimEffects()->FormShow()->SetActive(false);
    }
    void TearDown() override { manager->AnimEffects()->FormShow()->SetActive(savedShow); }

    // Window points of the client's bars where only the background shows:
    // along the middle of both tracks, clear of the arrows, the thumb and
    // the tracks' borders, and the middle of the corner between the bars.
    static std::vector<POINT> BackgroundPoints(TacScrollWnd* hook, HWND client) {
        RECT window{};
        GetWindowRect(client, &window);
        constexpr int kClear = 6;
        std::vector<POINT> points;
        RECT bars[2]{};
        for (const int type : {SB_HORZ, SB_VERT}) {
            TacScrollBar* bar = type == SB_HORZ ? hook->sBarHorz.get() : hook->sBarVert.get();
            RECT& r = bars[type];
            if (!GetScrollBarRect(hook, type, client, r)) return {};
            OffsetRect(&r, -window.left, -window.top);
            bar->ReadScrollInfo(client);
            const bool vertical = type == SB_VERT;
            const int a = ScrollBarMetric(bar, false, true);
            int thumbSize = 0, thumbPos = 0;
            GetThumbMetrics(bar, r, thumbSize, thumbPos);
            const int start = (vertical ? r.top : r.left) + a + kClear;
            const int end = (vertical ? r.bottom : r.right) - a - kClear;
            const int across = vertical ? (r.left + r.right) / 2 : (r.top + r.bottom) / 2;
            for (int at = start; at < end; at += 7) {
                if (at >= thumbPos - kClear && at < thumbPos + thumbSize + kClear) continue;
                points.push_back(vertical ? POINT{across, at} : POINT{at, across});
            }
        }
        points.push_back(
            POINT{(bars[SB_VERT].left + bars[SB_VERT].right) / 2, (bars[SB_HORZ].top + bars[SB_HORZ].bottom) / 2});
        return points;
    }

    bool savedShow = true;
};

// The bars of the MDI client are painted over what the MDI area shows, the
// form's frame cache, at the client's place in it, also after the form's
// background changed with its activation; a disabled bar fades toward the
// same background.
TEST_F(MDIBarsTest, TheClientsBarsShowTheFormsBackgroundAtTheirPlace) {
    AnimationInProgress = false;
    FormPtr frame = MakeForm(bsSizeable, 500, 400);
    frame->SetFormStyle(fsMDIForm);
    frame->HandleNeeded();
    auto* p = new TsSkinProvider(frame.get());  // owned by the form
    frame->Show();
    p->HookMDI(true);
    HWND client = frame->ClientHandle();
    auto* hook = dynamic_cast<TacScrollWnd*>(FindHook(client));
    ASSERT_NE(hook, nullptr);
    // A child beyond the client's right and bottom edges gives it both bars.
    auto* child = TCustomForm::New<TForm>(frame.get());
    child->SetFormStyle(fsMDIChild);
    child->SetBounds(900, 800, 200, 120);
    child->Show();
    // The message the client posts itself to fit its bars to its children.
    constexpr UINT kCalcChildScroll = 0x3F;
    SendMessageW(client, kCalcChildScroll, 0, 0);
    ASSERT_EQ(GetWindowLongPtrW(client, GWL_STYLE) & (WS_HSCROLL | WS_VSCROLL), WS_HSCROLL | WS_VSCROLL);
    ASSERT_TRUE(IsWindowVisible(client));
    RECT clientBox{}, frameBox{};
    GetWindowRect(client, &clientBox);
    GetWindowRect(frame->Handle(), &frameBox);
    const int dx = clientBox.left - frameBox.left, dy = clientBox.top - frameBox.top;

    struct Case {
        const char* name;
        bool active, enabled;
    };
    const Case cases[] = {
        {"active", true, true},
        {"inactive", false, true},
        {"inactive, disabled", false, false},
        {"active, disabled", true, false},
    };
    TColor firstWant[2] = {};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SendMessageW(frame->Handle(), WM_NCACTIVATE, c.active ? TRUE : FALSE, 0);
        ASSERT_EQ(p->FormActive, c.active);
        EnableScrollBar(client, SB_BOTH, c.enabled ? ESB_ENABLE_BOTH : ESB_DISABLE_BOTH);
        p->FCommonData->BGChanged = true;
        auto bmp = hooktest::PrintOverBlack(client);
        TBitmap* cache = p->FCommonData->FCacheBmp.get();
        ASSERT_NE(cache, nullptr);
        const std::vector<POINT> points = BackgroundPoints(hook, client);
        ASSERT_GE(points.size(), 6u);
        std::vector<TColor> seen;
        for (const POINT pt : points) {
            const TColor want = hooktest::RgbAt(cache, pt.x + dx, pt.y + dy);
            const TColor got = hooktest::RgbAt(bmp.get(), pt.x, pt.y);
            if (std::find(seen.begin(), seen.end(), want) == seen.end()) seen.push_back(want);
            // The disabled bar's blend of the background with itself may round.
            for (const int shift : {0, 8, 16})
                EXPECT_NEAR((got >> shift) & 0xFF, (want >> shift) & 0xFF, 1)
                    << pt.x << "," << pt.y << std::hex << " got " << got << " want " << want;
        }
        EXPECT_GE(seen.size(), 3u) << "the texture varies under the bars";
        firstWant[c.active ? 1 : 0] = hooktest::RgbAt(cache, points[0].x + dx, points[0].y + dy);
    }
    EXPECT_NE(firstWant[0], firstWant[1]) << "the form's background differs by activation";
    frame->Hide();
}

}  // namespace
