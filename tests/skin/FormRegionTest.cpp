// A skinned form's window region, its border window's making and freeing,
// the shadow size, and windows made invisible for animations, on hidden
// toolkit forms with a provider and generated skins whose frame masks have
// known keyed corners.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "imaging/WindowAnimation.h"
#include "skin/data/sCommonData.h"
#include "skin/data/sSkinManager.h"
#include "skin/forms/FormRegion.h"
#include "skin/forms/FrameGeometry.h"
#include "skin/forms/sSkinProvider.h"
#include "tests/skin/ManagerFixture.h"
#include "tests/skin/SkinGenerator.h"
#include "tests/skin/SnapshotSupport.h"
#include "tests/support/Scratch.h"
#include "toolkit/core/Subclass.h"
#include "toolkit/graphics/GdiScopes.h"
#include "toolkit/graphics/LayeredWindows.h"
#include "toolkit/windows/Forms.h"

namespace {

using UniqueRgn = UniqueGdiObject<HRGN>;

std::vector<int> Box(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

struct WindowDeleter {
    void operator()(HWND wnd) const {
        if (wnd && IsWindow(wnd)) DestroyWindow(wnd);
    }
};
using OwnedWindow = std::unique_ptr<std::remove_pointer_t<HWND>, WindowDeleter>;

// The keyed corners of the frame masks: the form's border, and the title's
// "BORDERSMASK" that cuts deeper at the top.
constexpr int kFormCorner = 4;
constexpr int kTitleCorner = 7;

skingen::MaskRequest FrameMask(int corner, int band) {
    skingen::MaskRequest r;
    r.form = skingen::ImageForm::Bang;
    r.file = skingen::FileKind::Bmp24;
    r.imageCount = 2;
    r.maskType = 1;
    r.stateWidth = 30;
    r.stateHeight = 30;
    r.giveWidths = true;
    r.wl = r.wt = r.wr = r.wb = band;
    r.corner = skingen::CornerShape{corner, skingen::kKeyPixel};
    return r;
}

// A form that answers the host's "no region yet" question when asked to,
// and counts the frame changes that setting a region makes.
class RegionForm : public TForm {
public:
    using TForm::TForm;
    int frameChanges = 0;

    // A host that asks for no region. It answers in front of the provider,
    // whose own window procedure answers the query with 0.
    void AnswerNoRegion() {
        AttachSubclass(Handle(), L"VxTestNoRegionHost", this, [](HWND wnd, TMessage& msg) {
            if (msg.Msg == kNoRegionQuery)
                msg.Result = static_cast<LRESULT>(msg.WParam);
            else
                CallPrevious(wnd, msg);
        });
    }

protected:
    void WndProc(TMessage& msg) override {
        if (msg.Msg == WM_NCCALCSIZE) ++frameChanges;
        TForm::WndProc(msg);
    }
};

// A border window that notes how it was placed.
class NotedBorderForm : public snaptest::TestBorderForm {
public:
    static inline int made = 0;
    std::vector<int> placings;  // the Blend of each UpdateExBordersPos with Redraw
    void UpdateExBordersPos(bool Redraw, BYTE Blend) override {
        if (Redraw) placings.push_back(Blend);
    }
};

std::unique_ptr<TacBorderForm> MakeNotedBorder(TsSkinProvider* provider) {
    auto border = std::make_unique<NotedBorderForm>();
    border->sp = provider;
    ++NotedBorderForm::made;
    return border;
}

// Sets the border window maker for the test's lifetime.
class BorderMakerScope {
public:
    explicit BorderMakerScope(TBorderFormMaker maker) : saved_(MakeBorderForm) { MakeBorderForm = maker; }
    ~BorderMakerScope() { MakeBorderForm = saved_; }
    BorderMakerScope(const BorderMakerScope&) = delete;
    BorderMakerScope& operator=(const BorderMakerScope&) = delete;

private:
    TBorderFormMaker saved_;
};

class FormRegion : public testing::Test {
protected:
    static void SetUpTestSuite() {
        shared = std::make_unique<Shared>();
        skingen::SkinGenerator keyed;
        keyed.AddImage("FORM", "BORDERSMASK", FrameMask(kFormCorner, 6));
        keyed.AddImage("FORMTITLE", "BORDERSMASK", FrameMask(kTitleCorner, 8));
        ASSERT_TRUE(keyed.WriteFolder(shared->dir / L"Keyed"));
        skingen::SkinGenerator plain;
        plain.AddImage("FORM", "BORDERSMASK", FrameMask(0, 6));
        ASSERT_TRUE(plain.WriteFolder(shared->dir / L"Plain"));
        shared->manager->SetSkinDirectory(shared->dir.path());
        shared->manager->SetSkinName(L"Keyed");
    }
    static void TearDownTestSuite() { shared.reset(); }

    void SetUp() override {
        manager = shared->manager.get();
        if (manager->SkinName() != L"Keyed") manager->SetSkinName(L"Keyed");
        ASSERT_TRUE(manager->SkinData->Active);
        // These tests give their forms providers by hand: the window-creation
        // hook the applied skin installed would give them run-time ones.
        manager->UnInstallHook();
        form.reset(TCustomForm::New<RegionForm>(nullptr));
        form->SetBounds(40, 30, 220, 160);
        form->Handle();
        provider = new TsSkinProvider(form.get());  // the form owns it
        provider->FCommonData->UpdateIndexes();
        provider->FirstInitialized = true;
    }
    void TearDown() override { form.reset(); }

    void UseSkin(const wchar_t* name) {
        manager->SetSkinName(name);
        ASSERT_TRUE(manager->SkinData->Active);
        provider->FCommonData->UpdateIndexes();
        provider->FTitleSkinIndex = -1;
    }

    // What a frame paint does when the region must be rebuilt.
    void Rebuild(bool Repaint) {
        provider->CollectRegionCuts();
        provider->UpdateRegion(Repaint);
    }
    HWND Wnd() const { return form->Handle(); }
    SIZE WindowSize() const {
        RECT r{};
        GetWindowRect(form->Handle(), &r);
        return SIZE{r.right - r.left, r.bottom - r.top};
    }
    // The window's region, or null when it has none.
    UniqueRgn WindowRegion() const {
        UniqueRgn rgn(CreateRectRgn(0, 0, 0, 0));
        if (GetWindowRgn(form->Handle(), rgn.get()) == ERROR) return UniqueRgn();
        return rgn;
    }
    // The pixels of a w x h area where region membership differs from the
    // expectation; at most a few are listed.
    template <class Inside>
    static std::string Mismatches(HRGN rgn, int w, int h, Inside inside) {
        std::string out;
        int count = 0;
        for (int y = -2; y < h + 2; ++y)
            for (int x = -2; x < w + 2; ++x)
                if ((PtInRegion(rgn, x, y) != FALSE) != inside(x, y) && ++count <= 5) {
                    char point[32];
                    snprintf(point, sizeof point, "(%d,%d) ", x, y);
                    out += point;
                }
        if (!count) return std::string();
        char total[32];
        snprintf(total, sizeof total, "%d pixels differ: ", count);
        return total + out;
    }
    static bool InCorner(int x, int y, int w, int h, int size) {
        return std::min(x, w - 1 - x) + std::min(y, h - 1 - y) < size;
    }
    static bool InTopCorner(int x, int y, int w, int size) { return y < size && std::min(x, w - 1 - x) + y < size; }

    struct Shared {
        ScratchDir dir{L"regionskins"};
        mgrtest::CaughtBoxes boxes;
        std::unique_ptr<TsSkinManager> manager = std::make_unique<TsSkinManager>();
    };
    static inline std::unique_ptr<Shared> shared;
    TsSkinManager* manager = nullptr;
    TOwnedComponent<RegionForm> form;
    TsSkinProvider* provider = nullptr;
};

// ---- The region -------------------------------------------------------------------------

// The form's rectangle less exactly the keyed runs: the border mask's four
// corners and, at the top, the title mask's deeper ones.
TEST_F(FormRegion, IsTheRectangleLessTheMasksKeyedRuns) {
    Rebuild(false);
    const UniqueRgn rgn = WindowRegion();
    ASSERT_TRUE(rgn);
    const SIZE s = WindowSize();
    EXPECT_EQ("", Mismatches(rgn.get(), s.cx, s.cy, [&](int x, int y) {
                  if (x < 0 || y < 0 || x >= s.cx || y >= s.cy) return false;
                  return !InCorner(x, y, s.cx, s.cy, kFormCorner) && !InTopCorner(x, y, s.cx, kTitleCorner);
              }));
    // The cuts are one-pixel rows of key runs, also offered moved.
    EXPECT_FALSE(provider->ArOR.empty());
    const UniqueRgn moved(provider->RegionFromCuts(5, 7));
    EXPECT_EQ("", Mismatches(moved.get(), s.cx + 5, s.cy + 7, [&](int x, int y) {
                  x -= 5, y -= 7;
                  if (x < 0 || y < 0 || x >= s.cx || y >= s.cy) return false;
                  return !InCorner(x, y, s.cx, s.cy, kFormCorner) && !InTopCorner(x, y, s.cx, kTitleCorner);
              }));
}

// Without key pixels in the masks the region is the plain rectangle.
TEST_F(FormRegion, WithoutKeyPixelsIsTheRectangle) {
    UseSkin(L"Plain");
    Rebuild(false);
    EXPECT_TRUE(provider->ArOR.empty());
    const UniqueRgn rgn = WindowRegion();
    ASSERT_TRUE(rgn);
    RECT box{};
    EXPECT_EQ(SIMPLEREGION, GetRgnBox(rgn.get(), &box));
    const SIZE s = WindowSize();
    EXPECT_EQ((std::vector<int>{0, 0, s.cx, s.cy}), Box(box));
    UseSkin(L"Keyed");
}

// Maximized without border window: the frame outside the monitor goes; a
// maximum-size constraint keeps the corner cuts instead.
TEST_F(FormRegion, MaximizedKeepsClientAndCaptionUnlessConstrained) {
    SetWindowLongW(Wnd(), GWL_STYLE, GetWindowLongW(Wnd(), GWL_STYLE) | WS_MAXIMIZE);
    ASSERT_TRUE(IsZoomed(Wnd()));
    const SIZE s = WindowSize();
    const int b = SysBorderWidth(Wnd(), nullptr, false);
    ASSERT_GT(b, 0);
    Rebuild(false);
    UniqueRgn rgn = WindowRegion();
    ASSERT_TRUE(rgn);
    RECT box{};
    EXPECT_EQ(SIMPLEREGION, GetRgnBox(rgn.get(), &box));
    EXPECT_EQ((std::vector<int>{b, b, s.cx - b, s.cy - b}), Box(box));

    form->Constraints()->SetMaxWidth(s.cx + 100);
    Rebuild(false);
    rgn = WindowRegion();
    ASSERT_TRUE(rgn);
    EXPECT_EQ("", Mismatches(rgn.get(), s.cx, s.cy, [&](int x, int y) {
                  if (x < 0 || y < 0 || x >= s.cx || y >= s.cy) return false;
                  return !InCorner(x, y, s.cx, s.cy, kFormCorner) && !InTopCorner(x, y, s.cx, kTitleCorner);
              }));
    SetWindowLongW(Wnd(), GWL_STYLE, GetWindowLongW(Wnd(), GWL_STYLE) & ~WS_MAXIMIZE);
}

// A docked child form loses its region and gets none; an undocked child
// keeps the skin's cuts.
TEST_F(FormRegion, ADockedChildFormHasNone) {
    TOwnedComponent<TForm> host(TCustomForm::New<TForm>(nullptr));
    host->SetBounds(0, 0, 400, 300);
    Rebuild(false);
    ASSERT_TRUE(WindowRegion());
    form->SetParent(host.get());
    form->SetDragKind(dkDock);
    Rebuild(false);
    EXPECT_FALSE(WindowRegion());
    form->SetDragKind(dkDrag);
    Rebuild(false);
    EXPECT_TRUE(WindowRegion());
    form->SetParent(nullptr);
}

// With a border window the form keeps only what lies inside its own frame
// and below its system caption.
TEST_F(FormRegion, UnderABorderWindowIsTheInnerRectangle) {
    BorderMakerScope maker(&MakeNotedBorder);
    provider->UpdateBorderForm(true);
    ASSERT_TRUE(provider->BorderForm);
    Rebuild(false);
    const UniqueRgn rgn = WindowRegion();
    ASSERT_TRUE(rgn);
    const SIZE s = WindowSize();
    const int a = SysBorderWidth(Wnd(), provider->BorderForm.get(), false);
    RECT box{};
    EXPECT_EQ(SIMPLEREGION, GetRgnBox(rgn.get(), &box));
    EXPECT_EQ((std::vector<int>{a, a + SysCaptionHeight(form.get()), s.cx - a, s.cy - a}), Box(box));
    provider->UpdateBorderForm(false);
}

// When nothing is set: the frame not drawn, a menu open, a host that asks
// to wait for the first painting, a frameless form without sizing border.
TEST_F(FormRegion, LeftAloneWhenNotAsked) {
    struct Case {
        const char* name;
        void (*arrange)(TsSkinProvider*, RegionForm*);
    };
    const Case cases[] = {
        {"frame not drawn", [](TsSkinProvider* p, RegionForm*) { p->FDrawNonClientArea = false; }},
        {"in a menu", [](TsSkinProvider* p, RegionForm*) { p->InMenu = true; }},
        {"host waits",
         [](TsSkinProvider* p, RegionForm* f) {
             f->AnswerNoRegion();
             p->FirstInitialized = false;
         }},
        {"frameless", [](TsSkinProvider*, RegionForm* f) { f->SetBorderStyle(bsNone); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        form.reset(TCustomForm::New<RegionForm>(nullptr));
        form->SetBounds(40, 30, 220, 160);
        form->Handle();
        provider = new TsSkinProvider(form.get());
        provider->FCommonData->UpdateIndexes();
        provider->FirstInitialized = true;
        // Making the provider may already have set a region through the
        // window procedure (and taking it away paints the frame again); what
        // is asked here is that rebuilding sets none.
        SetWindowRgn(Wnd(), nullptr, FALSE);
        c.arrange(provider, form.get());
        Rebuild(false);
        EXPECT_FALSE(WindowRegion());
    }
}

TEST_F(FormRegion, WaitingHostGetsItsRegionAfterTheFirstPainting) {
    SetWindowRgn(Wnd(), nullptr, FALSE);
    form->AnswerNoRegion();
    provider->FirstInitialized = false;
    Rebuild(false);
    EXPECT_FALSE(WindowRegion());
    provider->FirstInitialized = true;
    Rebuild(false);
    EXPECT_TRUE(WindowRegion());
}

// Setting the region clears the request, and the same region is not set
// again: a frame paint after it paints instead of setting it anew.
TEST_F(FormRegion, IsSetOnceAndClearsTheRequest) {
    provider->RgnChanged = true;
    const int before = form->frameChanges;
    Rebuild(true);
    EXPECT_FALSE(provider->RgnChanged);
    EXPECT_FALSE(provider->RgnChanging);
    const int afterFirst = form->frameChanges;
    EXPECT_GT(afterFirst, before);
    for (int i = 0; i < 3; ++i) {
        provider->RgnChanged = true;
        Rebuild(true);
        EXPECT_FALSE(provider->RgnChanged);
    }
    EXPECT_EQ(afterFirst, form->frameChanges);
    // A new size is a new region.
    form->SetBounds(40, 30, 260, 160);
    Rebuild(true);
    EXPECT_GT(form->frameChanges, afterFirst);
}

// ---- The border window --------------------------------------------------------------

// Made once when everything asks for it (with the provider's skin data, a
// repaint and a first placing at full alpha), freed otherwise.
TEST_F(FormRegion, BorderWindowMadeAndFreedUnderItsConditions) {
    BorderMakerScope maker(&MakeNotedBorder);
    NotedBorderForm::made = 0;
    provider->FCommonData->BGChanged = false;
    provider->UpdateBorderForm(true);
    ASSERT_TRUE(provider->BorderForm);
    auto* border = static_cast<NotedBorderForm*>(provider->BorderForm.get());
    EXPECT_EQ(provider->FCommonData, border->SkinData);
    EXPECT_TRUE(provider->FCommonData->BGChanged);
    EXPECT_EQ(std::vector<int>{255}, border->placings);
    provider->UpdateBorderForm(true);
    EXPECT_EQ(border, provider->BorderForm.get());
    EXPECT_EQ(1, NotedBorderForm::made);
    provider->UpdateBorderForm(false);
    EXPECT_FALSE(provider->BorderForm);

    struct Case {
        const char* name;
        void (*arrange)(TsSkinProvider*, TForm*, TForm* host);
    };
    const Case refusals[] = {
        {"frame not drawn", [](TsSkinProvider* p, TForm*, TForm*) { p->FDrawNonClientArea = false; }},
        {"extended borders not allowed", [](TsSkinProvider* p, TForm*, TForm*) { p->FAllowExtBorders = false; }},
        {"frameless", [](TsSkinProvider*, TForm* f, TForm*) { f->SetBorderStyle(bsNone); }},
        {"child form", [](TsSkinProvider*, TForm* f, TForm* host) { f->SetParent(host); }},
    };
    TOwnedComponent<TForm> host(TCustomForm::New<TForm>(nullptr));
    for (const Case& c : refusals) {
        SCOPED_TRACE(c.name);
        provider->UpdateBorderForm(true);
        ASSERT_TRUE(provider->BorderForm);
        c.arrange(provider, form.get(), host.get());
        provider->UpdateBorderForm(true);
        EXPECT_FALSE(provider->BorderForm);
        provider->FDrawNonClientArea = true;
        provider->FAllowExtBorders = true;
        form->SetParent(nullptr);
        form->SetBorderStyle(bsSizeable);
    }
}

// The shadow is the manager's only while a border window exists.
TEST_F(FormRegion, ShadowSizeOnlyWithABorderWindow) {
    BorderMakerScope maker(&MakeNotedBorder);
    const RECT saved = manager->FormShadowSize;
    manager->FormShadowSize = RECT{3, 4, 5, 6};
    RECT r{9, 9, 9, 9};
    provider->ShadowSize(r);
    EXPECT_EQ((std::vector<int>{0, 0, 0, 0}), Box(r));
    provider->UpdateBorderForm(true);
    provider->ShadowSize(r);
    EXPECT_EQ((std::vector<int>{3, 4, 5, 6}), Box(r));
    provider->UpdateBorderForm(false);
    manager->FormShadowSize = saved;
}

// ---- Invisible windows --------------------------------------------------------------

struct AttributeCall {
    HWND wnd;
    BYTE alpha;
    DWORD flags;
};
std::vector<AttributeCall> attributeCalls;
BOOL WINAPI NoteAttributes(HWND wnd, COLORREF, BYTE alpha, DWORD flags) {
    attributeCalls.push_back({wnd, alpha, flags});
    return TRUE;
}
BOOL WINAPI IgnoreUpdate(HWND, HDC, POINT*, SIZE*, HDC, POINT*, COLORREF, BLENDFUNCTION*, DWORD) { return TRUE; }

TEST(SetWindowInvisible, LayersOrClearsTheStyleBits) {
    const TLayeredWindowEntries saved = LayeredWindowEntries();
    struct Case {
        const char* name;
        bool layeredBefore;
        bool useLayered;
        bool available;
        bool result;
        bool layeredAfter;
        bool visibleAfter;
        int alphaCalls;
    };
    const Case cases[] = {
        {"layered", false, true, true, true, true, true, 1},
        {"already layered: left alone", true, true, true, false, true, true, 0},
        {"not asked to layer", true, false, true, false, false, false, 0},
        {"no layered windows", false, true, false, false, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LayeredWindowEntries().UpdateLayeredWindow = c.available ? &IgnoreUpdate : nullptr;
        LayeredWindowEntries().SetLayeredWindowAttributes = &NoteAttributes;
        attributeCalls.clear();
        // A shown child of a hidden form: visible by its style, never on screen.
        TOwnedComponent<TForm> f(TCustomForm::New<TForm>(nullptr));
        const OwnedWindow child(CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, 20, 20, f->Handle(),
                                                nullptr, GetModuleHandleW(nullptr), nullptr));
        const HWND wnd = child.get();
        ASSERT_TRUE(wnd);
        if (c.layeredBefore) ChangeWindowExStyle(wnd, WS_EX_LAYERED);
        EXPECT_EQ(c.result, SetWindowInvisible(wnd, c.useLayered));
        EXPECT_EQ(c.layeredAfter, (GetWindowLongW(wnd, GWL_EXSTYLE) & WS_EX_LAYERED) != 0);
        EXPECT_EQ(c.visibleAfter, (GetWindowLongW(wnd, GWL_STYLE) & WS_VISIBLE) != 0);
        ASSERT_EQ(static_cast<size_t>(c.alphaCalls), attributeCalls.size());
        if (c.alphaCalls) {
            EXPECT_EQ(wnd, attributeCalls[0].wnd);
            EXPECT_EQ(1, attributeCalls[0].alpha);
            EXPECT_EQ(static_cast<DWORD>(LWA_ALPHA), attributeCalls[0].flags);
        }
    }
    LayeredWindowEntries() = saved;
}

}  // namespace
