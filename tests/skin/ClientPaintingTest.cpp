// The skinned form's client painting and its auxiliary windows on hidden
// toolkit forms: the client background and the printed form read back
// against the provider's own frame cache, the background answer, the
// maximized size with extended borders, the MDI window list and the notice
// to the skin editor.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "imaging/AlphaComposition.h"
#include "imaging/CacheInfo.h"
#include "imaging/sMessages.h"
#include "skin/forms/FrameGeometry.h"
#include "tests/skin/ProviderFixture.h"
#include "tests/skin/SnapshotSupport.h"
#include "toolkit/graphics/Bitmap.h"
#include "toolkit/graphics/Canvas.h"
#include "toolkit/graphics/Icon.h"
#include "toolkit/windows/ExtCtrls.h"
#include "toolkit/windows/Menus.h"

namespace {

using provtest::BareBorderForm;
using provtest::FormPtr;
using provtest::MakeForm;
using provtest::ProviderTest;
using provtest::SkinValuesScope;
using snaptest::FilledBmp;
using snaptest::PixelAt;

// Drops the top byte of the pixel so that colours are compared by their red, green and blue
// channels only, whatever alpha the bitmap holds.
uint32_t Px(TBitmap* bmp, int x, int y) { return PixelAt(bmp, x, y) & 0xFFFFFF; }

// A provider on a hidden form whose frame cache is painted.
TsSkinProvider* Skinned(TForm* form) {
    auto* p = new TsSkinProvider(form);
    // Setting BGChanged before PaintFrameCache is done before every cache paint in these tests, so
    // the frame cache is built afresh instead of being left as it was.
    p->FCommonData->BGChanged = true;
    p->PaintFrameCache();
    return p;
}

// The points of a rectangle's inside checked against the cache.
std::vector<POINT> Probes(int w, int h) { return {{2, 2}, {w / 2, h / 2}, {w - 3, h - 3}, {w / 3, h - 5}, {w - 7, 4}}; }

// ---- The client background ----

TEST_F(ProviderTest, TheClientBackgroundIsTheCachesClientPartOrTheFormColourWhenOpaque) {
    // The client is compared against the cache at the client's offset in it, so the test needs a
    // sizeable form whose caption pushes the client down.
    FormPtr form = MakeForm(bsSizeable, 300, 200);
    TsSkinProvider* p = Skinned(form.get());
    TBitmap* cache = p->FCommonData->FCacheBmp.get();
    ASSERT_NE(cache, nullptr);
    const int w = form->ClientWidth(), h = form->ClientHeight();
    // A zero vertical offset would let a painter that ignores the offset still match the cache, so
    // the test stops here.
    ASSERT_GT(p->OffsetY(), 0);

    struct Case {
        const char* name;
        bool opaque;
    };
    // The same provider serves both cases: first the client is copied from the textured cache,
    // then it is filled with the form colour once the plain-background bit is set.
    for (const Case& c : {Case{"from the cache", false}, Case{"opaque", true}}) {
        SCOPED_TRACE(c.name);
        // The skin state is saved here and put back at the end of each pass, so the second case
        // starts from the state the provider computed itself.
        const WORD before = p->FCommonData->CtrlSkinState;
        if (c.opaque)
            p->FCommonData->CtrlSkinState |= kStatePlainBg;
        else
            p->FCommonData->CtrlSkinState &= static_cast<WORD>(~kStatePlainBg);
        // Set true so that the check after painting proves PaintClientBackground clears the flag.
        p->ControlsChanged = true;
        // The fill colour is one that neither the cache nor the form colour is expected to have,
        // so any pixel left unpainted shows up.
        auto target = FilledBmp(w, h, 0x00123456);
        p->PaintClientBackground(target->Canvas()->Handle(), false);
        for (POINT at : Probes(w, h)) {
            // In the opaque case every probe expects the same colour, the form colour without
            // alpha; otherwise each probe expects the cache pixel shifted by the client offset,
            // e.g. probe (2,2) reads cache (OffsetX+2, OffsetY+2).
            const uint32_t want = c.opaque ? skingen::ArgbOfColor(p->FormColor()) & 0xFFFFFF
                                           : Px(cache, p->OffsetX() + at.x, p->OffsetY() + at.y);
            EXPECT_EQ(Px(target.get(), at.x, at.y), want) << at.x << "," << at.y;
        }
        EXPECT_FALSE(p->ControlsChanged);
        p->FCommonData->CtrlSkinState = before;
    }
}

// An opaque child control paints its own area, so the client background must skip the rectangle
// under it and still paint the rest.
TEST_F(ProviderTest, TheClientBackgroundLeavesOpaqueChildControlsAlone) {
    FormPtr form = MakeForm(bsSizeable, 300, 200);
    auto* panel = new TPanel(form.get());
    panel->SetParent(form.get());
    panel->SetBounds(20, 30, 60, 40);
    // Only the csOpaque style marks the panel as one the background painter leaves alone; without
    // it the pixel under the panel would be taken from the cache.
    panel->ControlStyle().Include(csOpaque);
    TsSkinProvider* p = Skinned(form.get());
    p->FCommonData->CtrlSkinState &= static_cast<WORD>(~kStatePlainBg);
    auto target = FilledBmp(form->ClientWidth(), form->ClientHeight(), 0x00123456);
    p->PaintClientBackground(target->Canvas()->Handle(), false);
    // (40,50) lies inside the panel, which spans x 20 to 80 and y 30 to 70, so it must keep the
    // fill; (10,10) lies outside and must match the cache.
    EXPECT_EQ(Px(target.get(), 40, 50), 0x123456u) << "under the panel";
    EXPECT_EQ(Px(target.get(), 10, 10), Px(p->FCommonData->FCacheBmp.get(), p->OffsetX() + 10, p->OffsetY() + 10));
}

TEST_F(ProviderTest, PaintingBindsTheFormCanvasOnlyForThePaint) {
    FormPtr form = MakeForm(bsSizeable, 300, 200);
    TsSkinProvider* p = Skinned(form.get());
    p->FCommonData->CtrlSkinState &= static_cast<WORD>(~kStatePlainBg);
    auto target = FilledBmp(form->ClientWidth(), form->ClientHeight(), 0x00123456);
    // The target DC goes in wParam, so HandlePaint draws into the bitmap instead of into a DC it
    // begins on the window itself.
    TMessage paint{WM_PAINT, reinterpret_cast<WPARAM>(target->Canvas()->Handle()), 0, 0};
    p->HandlePaint(paint);
    EXPECT_EQ(Px(target.get(), 5, 5), Px(p->FCommonData->FCacheBmp.get(), p->OffsetX() + 5, p->OffsetY() + 5));
    // After the paint the form's canvas must have no handle and no lock left, which shows it was
    // bound to the DC only while painting.
    EXPECT_FALSE(form->Canvas()->HandleAllocated());
    EXPECT_EQ(form->Canvas()->LockCount(), 0);

    // While a show animation prepares the form nothing is painted.
    auto untouched = FilledBmp(form->ClientWidth(), form->ClientHeight(), 0x00123456);
    // The flag is cleared again right after the call, before the check, so the provider is not
    // left animating if the expectation fails.
    p->fAnimating = true;
    TMessage during{WM_PAINT, reinterpret_cast<WPARAM>(untouched->Canvas()->Handle()), 0, 0};
    p->HandlePaint(during);
    p->fAnimating = false;
    EXPECT_EQ(Px(untouched.get(), 5, 5), 0x123456u);
}

// The erase path paints into PrintDC while FUpdating is set; in both cases the call must clear
// FUpdating again.
TEST_F(ProviderTest, TheEraseBodyPaintsIntoThePrintDCAndNothingWhileAShowAnimationPrepares) {
    FormPtr form = MakeForm(bsSizeable, 300, 200);
    TsSkinProvider* p = Skinned(form.get());
    p->FCommonData->CtrlSkinState &= static_cast<WORD>(~kStatePlainBg);
    struct Case {
        const char* name;
        bool animating;
    };
    for (const Case& c : {Case{"painting", false}, Case{"animating", true}}) {
        SCOPED_TRACE(c.name);
        auto target = FilledBmp(form->ClientWidth(), form->ClientHeight(), 0x00123456);
        // PrintDC and the DC passed to PaintClient are the same bitmap, and PrintDC is reset to
        // null after each pass so no handle to a freed bitmap stays behind.
        p->FCommonData->PrintDC = target->Canvas()->Handle();
        p->FCommonData->FUpdating = true;
        p->fAnimating = c.animating;
        p->PaintClient(target->Canvas()->Handle());
        p->fAnimating = false;
        p->FCommonData->PrintDC = nullptr;
        EXPECT_FALSE(p->FCommonData->FUpdating);
        const uint32_t want =
            c.animating ? 0x123456u : Px(p->FCommonData->FCacheBmp.get(), p->OffsetX() + 8, p->OffsetY() + 9);
        EXPECT_EQ(Px(target.get(), 8, 9), want);
    }
}

// ---- The form's own painting and icon in the frame cache ----

// An icon of one colour (an all-zero mask: every pixel drawn).
HICON SolidIcon(int size, COLORREF color) {
    // The colour bitmap is made compatible with the screen, so it has the display's colour format,
    // which CreateIconIndirect accepts.
    HDC screen = GetDC(nullptr);
    HBITMAP colour = CreateCompatibleBitmap(screen, size, size);
    HDC dc = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(dc, colour);
    HBRUSH brush = CreateSolidBrush(color);
    RECT all{0, 0, size, size};
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    // The bitmap is deselected before the memory DC is deleted, so that it can be handed to the
    // icon afterwards.
    SelectObject(dc, old);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    // A one-bit mask needs size*size/8 bytes; the 64 extra zero bytes cover rows padded to whole
    // words when the size is not a multiple of 16.
    std::vector<uint8_t> zeros(static_cast<size_t>(size) * size / 8 + 64, 0);
    HBITMAP mask = CreateBitmap(size, size, 1, 1, zeros.data());
    ICONINFO ii{};
    ii.fIcon = TRUE;
    ii.hbmColor = colour;
    ii.hbmMask = mask;
    // CreateIconIndirect makes its own copies of both bitmaps, so they are deleted right after it
    // returns.
    HICON icon = CreateIconIndirect(&ii);
    DeleteObject(colour);
    DeleteObject(mask);
    return icon;
}

// Records how often OnPaint runs and how many locks the canvas holds during it, and fills a 12 by
// 8 band at the client's origin in a red that can be searched for in the cache.
struct CacheBandPainter {
    int calls = 0;
    int locks = 0;
    void Paint(TObject* sender) {
        auto* form = static_cast<TForm*>(sender);
        ++calls;
        // The lock count is read inside the handler because afterwards the canvas must be unlocked
        // again, so only here can a missing lock be seen.
        locks = form->Canvas()->LockCount();
        form->Canvas()->Brush()->SetColor(RGB(250, 0, 5));
        form->Canvas()->FillRect(RECT{0, 0, 12, 8});
    }
};

TEST_F(ProviderTest, TheFormsOnPaintDrawsOverTheCacheInClientCoordinates) {
    FormPtr form = MakeForm(bsSizeable, 300, 200);
    CacheBandPainter painter;
    form->OnPaint = TNotifyEvent::Of<&CacheBandPainter::Paint>(&painter);
    auto* p = new TsSkinProvider(form.get());
    // A form drawn over a plain background is painted by the form itself;
    // over a textured one the form's painting goes into the cache.
    int& imagePercent = manager->gd[p->FCommonData->SkinIndex].ImagePercent;
    const int savedImagePercent = imagePercent;
    imagePercent = 50;
    // UpdateCtrlSkinState recomputes the state from the raised image percent, which makes the
    // background textured, so the form's OnPaint is sent into the cache.
    p->FCommonData->UpdateCtrlSkinState(false);
    p->FCommonData->BGChanged = true;
    p->PaintFrameCache();
    imagePercent = savedImagePercent;
    TBitmap* cache = p->FCommonData->FCacheBmp.get();
    ASSERT_NE(cache, nullptr);
    // One call and one lock show the handler ran once, on a canvas locked for the duration of the
    // paint.
    EXPECT_EQ(painter.calls, 1);
    EXPECT_EQ(painter.locks, 1);
    const uint32_t red = skingen::ArgbOfColor(RGB(250, 0, 5)) & 0xFFFFFF;
    // (5,4) lies in the 12 by 8 band; (20,4) lies past its right edge; (-1,-1) relative to the
    // client is the frame, which the band must not reach because the painting is done in client
    // coordinates.
    EXPECT_EQ(Px(cache, p->OffsetX() + 5, p->OffsetY() + 4), red);
    EXPECT_NE(Px(cache, p->OffsetX() + 20, p->OffsetY() + 4), red) << "only the band";
    EXPECT_NE(Px(cache, p->OffsetX() - 1, p->OffsetY() - 1), red) << "not the frame";
    EXPECT_FALSE(form->Canvas()->HandleAllocated());
    EXPECT_EQ(form->Canvas()->LockCount(), 0);
}

TEST_F(ProviderTest, TheCaptionShowsTheFormsOwnIcon) {
    FormPtr form = MakeForm(bsSizeable, 300, 200);
    // With only the system menu icon the caption shows an icon, which the assertion on the next
    // line requires.
    form->SetBorderIcons(TBorderIcons{biSystemMenu});
    auto* p = new TsSkinProvider(form.get());
    ASSERT_TRUE(p->IconShown());
    const RECT r = p->TitleIconRect();
    // The title icon rectangle is used without the client offset, so the cache is indexed in
    // window coordinates here.
    const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    const uint32_t green = skingen::ArgbOfColor(RGB(10, 220, 30)) & 0xFFFFFF;
    p->FCommonData->BGChanged = true;
    p->PaintFrameCache();
    // The first paint, before any icon is set, must not show green, so the later green pixel can
    // only come from the form's own icon.
    EXPECT_NE(Px(p->FCommonData->FCacheBmp.get(), cx, cy), green) << "not before the form has an icon";

    TIcon icon;
    // A 32 by 32 icon of one colour makes the centre pixel of the drawn icon green whatever
    // scaling the caption uses.
    icon.SetHandle(SolidIcon(32, RGB(10, 220, 30)));
    form->SetIcon(&icon);
    p->FCommonData->BGChanged = true;
    p->PaintFrameCache();
    EXPECT_EQ(Px(p->FCommonData->FCacheBmp.get(), cx, cy), green);
}

// ---- WM_PRINT ----

TEST_F(ProviderTest, PrintingGivesTheFrameAndTheClientPartOfTheCache) {
    FormPtr form = MakeForm(bsSizeable, 300, 200);
    TsSkinProvider* p = Skinned(form.get());
    p->FCommonData->CtrlSkinState &= static_cast<WORD>(~kStatePlainBg);
    const HWND wnd = form->Handle();
    // The image is as large as the whole window, frame included, because WM_PRINT with
    // PRF_NONCLIENT draws the frame as well.
    auto image = FilledBmp(WndWidth(wnd), WndHeight(wnd), 0x00123456);
    TMessage print{WM_PRINT, reinterpret_cast<WPARAM>(image->Canvas()->Handle()),
                   PRF_NONCLIENT | PRF_CLIENT | PRF_ERASEBKGND | PRF_CHILDREN, 0};
    p->HandlePrint(print);
    TBitmap* cache = p->FCommonData->FCacheBmp.get();
    ASSERT_NE(cache, nullptr);
    // The client part.
    for (POINT at : Probes(form->ClientWidth(), form->ClientHeight()))
        EXPECT_EQ(Px(image.get(), p->OffsetX() + at.x, p->OffsetY() + at.y),
                  Px(cache, p->OffsetX() + at.x, p->OffsetY() + at.y))
            << at.x << "," << at.y;
    // The frame: caption band and side border.
    EXPECT_EQ(Px(image.get(), image->Width() / 2, p->OffsetY() / 2), Px(cache, image->Width() / 2, p->OffsetY() / 2));
    // x = 1 lies in the left border at half height; the earlier check at half the offset height
    // lies in the caption band.
    EXPECT_EQ(Px(image.get(), 1, image->Height() / 2), Px(cache, 1, image->Height() / 2));
    // The handler must leave the message result at 0.
    EXPECT_EQ(print.Result, 0);
}

TEST_F(ProviderTest, PrintingPutsChildWindowsAtTheirPlaceAndRunsOnPaint) {
    FormPtr form = MakeForm(bsSizeable, 300, 200);
    auto* panel = new TPanel(form.get());
    panel->SetParent(form.get());
    // The panel spans x 20 to 80 and y 30 to 70 of the client, so client point (50,50) lies on it
    // and (10,10) does not.
    panel->SetBounds(20, 30, 60, 40);
    panel->SetColor(RGB(0x11, 0xEE, 0x22));
    // Without an outer bevel the panel is filled with its colour up to its centre, so one pixel
    // shows it was printed.
    panel->SetBevelOuter(bvNone);
    // The panel gets a window handle, so it is printed as a child window through PRF_CHILDREN.
    panel->HandleNeeded();
    struct Painter {
        int calls = 0;
        bool canvasOnDC = false;
        HDC dc = nullptr;
        void Paint(TObject* sender) {
            ++calls;
            auto* f = static_cast<TForm*>(sender);
            // Checks that during printing the form's canvas is bound to the print DC and to no
            // other DC.
            canvasOnDC = f->Canvas()->Handle() == dc;
        }
    } painter;
    form->OnPaint = TNotifyEvent::Of<&Painter::Paint>(&painter);
    TsSkinProvider* p = Skinned(form.get());
    p->FCommonData->CtrlSkinState &= static_cast<WORD>(~kStatePlainBg);
    const HWND wnd = form->Handle();
    auto image = FilledBmp(WndWidth(wnd), WndHeight(wnd), 0x00123456);
    painter.dc = image->Canvas()->Handle();
    // Skinned already painted the frame cache, which may call OnPaint; the count restarts so that
    // only the print's call is counted.
    painter.calls = 0;  // the cache had its own
    TMessage print{WM_PRINT, reinterpret_cast<WPARAM>(painter.dc), PRF_NONCLIENT | PRF_CLIENT | PRF_CHILDREN, 0};
    p->HandlePrint(print);
    EXPECT_EQ(Px(image.get(), p->OffsetX() + 50, p->OffsetY() + 50),
              skingen::ArgbOfColor(RGB(0x11, 0xEE, 0x22)) & 0xFFFFFF)
        << "the panel";
    EXPECT_EQ(Px(image.get(), p->OffsetX() + 10, p->OffsetY() + 10),
              Px(p->FCommonData->FCacheBmp.get(), p->OffsetX() + 10, p->OffsetY() + 10));
    EXPECT_EQ(painter.calls, 1);
    // A print that ran OnPaint on another DC would leave this false, though the call count would
    // still be one.
    EXPECT_TRUE(painter.canvasOnDC);
    EXPECT_FALSE(form->Canvas()->HandleAllocated());
}

// ---- The background answer ----

TEST_F(ProviderTest, TheBackgroundAnswerGivesTheClientsPlaceInTheCache) {
    FormPtr form = MakeForm(bsSizeable, 300, 200);
    TsSkinProvider* p = Skinned(form.get());
    p->FCommonData->CtrlSkinState &= static_cast<WORD>(~kStatePlainBg);
    TBitmap* cache = p->FCommonData->FCacheBmp.get();

    TBackgroundInfo info{};
    // Values are left in the offsets so that the test can tell the handler writes them instead of
    // keeping them.
    info.OffsetX = 99;  // whatever the asker left there
    info.OffsetY = 99;
    TMessage ask{SM_SKINCMD, MAKEWPARAM(0, scmGetBgInfo), reinterpret_cast<LPARAM>(&info), 0};
    p->HandleGetBgInfo(ask);
    // A zero kind means the provider gave no answer; the rest of the test reads the answer by
    // kind.
    ASSERT_NE(info.Kind, 0);
    // When the kind is 2 the answer must carry the frame cache itself and the client's offsets
    // into it.
    if (info.Kind == 2) {
        EXPECT_EQ(info.Bitmap, cache);
        EXPECT_EQ(info.OffsetX, p->OffsetX());
        EXPECT_EQ(info.OffsetY, p->OffsetY());
    }

    // A drawing request: the asker's place in the client, drawn from the
    // cache at that place.
    auto target = FilledBmp(10, 10, 0x00123456);
    TBackgroundInfo draw{};
    draw.DrawRequested = true;
    draw.TargetDC = target->Canvas()->Handle();
    draw.Rect = RECT{0, 0, 10, 10};
    // The asker's place in the client; with a kind 2 answer the target pixel (3,4) must come from
    // cache (OffsetX+18, OffsetY+29), otherwise it must be the answer's fill colour.
    draw.OffsetX = 15;
    draw.OffsetY = 25;
    TMessage askDraw{SM_SKINCMD, MAKEWPARAM(0, scmGetBgInfo), reinterpret_cast<LPARAM>(&draw), 0};
    p->HandleGetBgInfo(askDraw);
    if (draw.Kind == 2)
        EXPECT_EQ(Px(target.get(), 3, 4), Px(cache, p->OffsetX() + 15 + 3, p->OffsetY() + 25 + 4));
    else
        EXPECT_EQ(Px(target.get(), 3, 4), skingen::ArgbOfColor(draw.FillColor) & 0xFFFFFF);
}

// ---- WM_GETMINMAXINFO ----

TEST_F(ProviderTest, TheMaximizedSizeCoversTheFramesAndTheExtendedTitle) {
    // The scope holds the manager's skin values for this test; the extended drawing mode with a
    // taller title is what lets a border window move the title.
    SkinValuesScope values(manager);
    values.data().ExDrawMode = 1;
    values.data().ExTitleHeight = 40;
    values.data().ExMaxHeight = 30;
    values.data().BITopMargin = 2;
    struct Case {
        const char* name;
        TFormBorderStyle style;
        bool border;
        bool changed;
    };
    for (const Case& c :
         {Case{"sizeable", bsSizeable, false, true}, Case{"border window", bsSizeable, true, true},
          Case{"dialog with border window", bsDialog, true, true}, Case{"no border", bsNone, false, false}}) {
        SCOPED_TRACE(c.name);
        FormPtr form = MakeForm(c.style);
        auto* p = new TsSkinProvider(form.get());
        // A border window draws the frame outside the form, and only in that case must the title's
        // extra height be added.
        if (c.border) p->BorderForm = std::make_unique<BareBorderForm>(p);
        const HWND wnd = form->Handle();
        MONITORINFO mi{};
        mi.cbSize = sizeof(mi);
        GetMonitorInfoW(MonitorFromWindow(wnd, MONITOR_DEFAULTTONEAREST), &mi);
        const int workW = mi.rcWork.right - mi.rcWork.left, workH = mi.rcWork.bottom - mi.rcWork.top;
        MINMAXINFO info{};
        // Preset position and size that the handler is expected to overwrite in the changed cases.
        info.ptMaxPosition = POINT{7, 7};
        info.ptMaxSize = POINT{77, 77};
        TMessage msg{WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info), 0};
        p->HandleGetMinMaxInfo(msg);
        if (!c.changed) {
            EXPECT_EQ(info.ptMaxSize.x, 77);
            continue;
        }
        // The maximized window lies one system border width beyond the work area on each side; for
        // example with b = 8 and a 1920 wide work area the width is 1936 at x = -8.
        const int b = SysBorderWidth(wnd, nullptr);
        const int extra = c.border ? p->ExTitleExtra() : 0;
        if (c.border) {
            EXPECT_NE(extra, 0) << "the skin's values must move the title";
        }
        EXPECT_EQ(info.ptMaxPosition.x, -b);
        // The title extra is moved above the work area, so the top and the height grow by it while
        // the width does not.
        EXPECT_EQ(info.ptMaxPosition.y, -b - extra);
        EXPECT_EQ(info.ptMaxSize.x, workW + 2 * b);
        EXPECT_EQ(info.ptMaxSize.y, workH + 2 * b + extra);
        // The border window is dropped before the form goes out of scope at the end of the pass.
        p->BorderForm.reset();
    }
}

// ---- The MDI window list ----

class MDIWindowListTest : public ProviderTest {
protected:
    void SetUp() override {
        ProviderTest::SetUp();
        // The MDI frame, its menu and its three children are all made before the provider is
        // constructed on the frame.
        frame.reset(TCustomForm::New<TForm>(nullptr));
        frame->SetFormStyle(fsMDIForm);
        frame->SetBounds(10, 10, 500, 400);
        menu = new TMainMenu(frame.get());
        windowMenu = new TMenuItem(menu);
        windowMenu->SetCaption(L"&Window");
        auto* cascade = new TMenuItem(windowMenu);
        cascade->SetCaption(L"&Cascade");
        windowMenu->Add(cascade);
        menu->Items()->Add(windowMenu);
        frame->SetMenu(menu);
        // The Window item becomes the frame's window menu, the one whose list of children the
        // provider keeps.
        frame->SetWindowMenu(windowMenu);
        frame->HandleNeeded();
        for (const wchar_t* caption : {L"First", L"Second", L"Third"}) {
            auto* child = TCustomForm::New<TForm>(frame.get());
            child->SetFormStyle(fsMDIChild);
            child->SetCaption(caption);
            child->SetBounds(0, 0, 200, 150);
            // Each child gets its window handle here, so the MDI client holds three children when
            // the provider starts.
            child->HandleNeeded();
            children.push_back(child);
        }
        provider = new TsSkinProvider(frame.get());
    }

    // The captions of the window menu's items after the last separator, a
    // star marking checked ones.
    std::vector<std::wstring> ListedAfterSeparator() {
        std::vector<std::wstring> out;
        for (int i = 0; i < windowMenu->Count(); ++i) {
            TMenuItem* item = windowMenu->Items(i);
            if (item->IsLine()) {
                // Clearing at each separator keeps only the items after the last one, where the
                // list of children is expected.
                out.clear();
                continue;
            }
            // A star is appended to checked items, so the comparison also checks which child is
            // marked active.
            out.push_back(item->Caption() + (item->Checked() ? L"*" : L""));
        }
        return out;
    }
    int Separators() {
        int n = 0;
        for (int i = 0; i < windowMenu->Count(); ++i) n += windowMenu->Items(i)->IsLine();
        return n;
    }
    void OpenWindowMenu() {
        // lParam 1 gives the menu's position 1 with a zero high word, so the popup is not treated
        // as a system menu.
        TMessage msg{WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(windowMenu->Handle()), 1, 0};
        provider->HandleInitMenuPopup(msg);
        EXPECT_EQ(msg.Result, 0);
    }

    FormPtr frame;
    TMainMenu* menu = nullptr;
    TMenuItem* windowMenu = nullptr;
    std::vector<TForm*> children;
    TsSkinProvider* provider = nullptr;
};

TEST_F(MDIWindowListTest, TheWindowMenuListsEveryChildOnceAfterASeparatorWithTheActiveOneChecked) {
    ASSERT_EQ(frame->MDIChildCount(), 3);
    TCustomForm* active = frame->ActiveMDIChild();
    ASSERT_NE(active, nullptr);
    // Opening the menu twice checks that a second opening rebuilds the list instead of adding a
    // second copy.
    for (int opening = 0; opening < 2; ++opening) {
        SCOPED_TRACE(opening);
        OpenWindowMenu();
        std::vector<std::wstring> want;
        for (int i = 0; i < frame->MDIChildCount(); ++i) {
            TCustomForm* child = frame->MDIChildren(i);
            // The expected list follows MDIChildren order, with only the active child starred.
            want.push_back(child->Caption() + (child == active ? L"*" : L""));
        }
        EXPECT_EQ(ListedAfterSeparator(), want);
        EXPECT_EQ(Separators(), 1);
        EXPECT_EQ(windowMenu->Items(0)->Caption(), L"&Cascade");
        // The native menu holds the toolkit's items only: the MDI client's
        // own list is gone.
        EXPECT_EQ(GetMenuItemCount(windowMenu->Handle()), windowMenu->Count());
    }
}

// A child hidden behind a maximized active sibling prints nothing; the
// maximized child itself prints, and so does the hidden one once its
// sibling is restored.
TEST_F(MDIWindowListTest, AChildBehindAMaximizedSiblingPrintsNothing) {
    // The frame's provider must be the one in the MDI global, since whether a child prints depends
    // on the frame's view of its maximized child.
    ASSERT_EQ(MDISkinProvider, provider);
    TCustomForm* active = frame->ActiveMDIChild();
    ASSERT_NE(active, nullptr);
    // Whichever of the first two children is not active is the one hidden behind the active child.
    TForm* behind = children[0] == active ? children[1] : children[0];
    TsSkinProvider* behindProvider = Skinned(behind);
    TsSkinProvider* activeProvider = Skinned(static_cast<TForm*>(active));
    // A fill colour that printing is not expected to produce, so any changed pixel counts as
    // printed.
    constexpr uint32_t kFill = 0x00123456;
    // Whether printing the form through its provider changed any pixel.
    const auto prints = [&](TsSkinProvider* p) {
        const HWND wnd = p->Form->Handle();
        auto image = FilledBmp(WndWidth(wnd), WndHeight(wnd), kFill);
        TMessage print{WM_PRINT, reinterpret_cast<WPARAM>(image->Canvas()->Handle()),
                       PRF_NONCLIENT | PRF_CLIENT | PRF_CHILDREN, 0};
        p->HandlePrint(print);
        // Every second pixel in each direction is sampled, which still finds any printed area
        // larger than a pixel.
        for (int y = 0; y < image->Height(); y += 2)
            for (int x = 0; x < image->Width(); x += 2)
                if (Px(image.get(), x, y) != kFill) return true;
        return false;
    };
    active->SetWindowState(wsMaximized);
    EXPECT_FALSE(prints(behindProvider));
    EXPECT_TRUE(prints(activeProvider));
    // After the active child is restored, the child that was behind must print again.
    active->SetWindowState(wsNormal);
    EXPECT_TRUE(prints(behindProvider));
}

TEST_F(MDIWindowListTest, ClickingAListedChildActivatesIt) {
    OpenWindowMenu();
    TCustomForm* active = frame->ActiveMDIChild();
    TMenuItem* other = nullptr;
    TCustomForm* otherChild = nullptr;
    for (int i = 0; i < windowMenu->Count(); ++i) {
        TMenuItem* item = windowMenu->Items(i);
        // The test reads items with bit 0x200 in their tag as listed children, the remaining bits
        // being the child's index in MDIChildren.
        if (item->Tag() & 0x200) {
            TCustomForm* child = frame->MDIChildren(static_cast<int>(item->Tag() & ~intptr_t{0x200}));
            if (child != active) {
                other = item;
                otherChild = child;
                break;
            }
        }
    }
    ASSERT_NE(other, nullptr);
    // Clicking the menu item must activate the child, which is read back from the frame.
    other->Click();
    EXPECT_EQ(frame->ActiveMDIChild(), otherChild);
}

TEST_F(ProviderTest, TheSystemMenuOfASkinnedFormHasSizeGreyed) {
    FormPtr form = MakeForm();
    auto* p = new TsSkinProvider(form.get());
    HMENU sys = GetSystemMenu(form->Handle(), FALSE);
    ASSERT_NE(sys, nullptr);
    // SC_SIZE is enabled first, so a greyed state afterwards can only have come from the handler.
    EnableMenuItem(sys, SC_SIZE, MF_BYCOMMAND | MF_ENABLED);
    // A nonzero high word in lParam marks the popup as the window's system menu.
    TMessage msg{WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(sys), MAKELPARAM(0, 1), 0};
    p->HandleInitMenuPopup(msg);
    EXPECT_NE(GetMenuState(sys, SC_SIZE, MF_BYCOMMAND) & MF_GRAYED, 0u);
}

// ---- The skin editor ----

// A window titled "Skin Editor" that counts the handles it is told.
class SkinEditorWindow {
public:
    SkinEditorWindow() {
        WNDCLASSW wc{};
        wc.lpfnWndProc = &Proc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"VxTestSkinEditor";
        RegisterClassW(&wc);
        // The class may already be registered from an earlier instance, in which case
        // RegisterClassW fails and the window is made from the existing class.
        wnd_ = CreateWindowExW(0, wc.lpszClassName, L"Skin Editor", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                               wc.hInstance, nullptr);
        // The object pointer is stored with the window only after it is created, so messages sent
        // during creation find no object and are not recorded.
        SetWindowLongPtrW(wnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    ~SkinEditorWindow() { DestroyWindow(wnd_); }
    SkinEditorWindow(const SkinEditorWindow&) = delete;
    SkinEditorWindow& operator=(const SkinEditorWindow&) = delete;
    std::vector<std::pair<WPARAM, HWND>> told;

private:
    static LRESULT CALLBACK Proc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
        // Only this message is recorded, with its wParam and with lParam read as a window handle;
        // it returns 1 and every other message goes to DefWindowProcW.
        if (msg == 0xA400) {
            auto* self = reinterpret_cast<SkinEditorWindow*>(GetWindowLongPtrW(wnd, GWLP_USERDATA));
            if (self) self->told.emplace_back(wp, reinterpret_cast<HWND>(lp));
            return 1;
        }
        return DefWindowProcW(wnd, msg, wp, lp);
    }
    HWND wnd_ = nullptr;
};

// Puts the preview globals back.
class PreviewScope {
public:
    // The current mode and window are saved, then the mode is set and the window cleared, so each
    // block starts with no form told yet.
    PreviewScope(bool mode) : mode_(PreviewMode), window_(PreviewWindow) {
        PreviewMode = mode;
        PreviewWindow = nullptr;
    }
    // Both globals are put back when the block ends, even if an assertion left the test early.
    ~PreviewScope() {
        PreviewMode = mode_;
        PreviewWindow = window_;
    }
    PreviewScope(const PreviewScope&) = delete;
    PreviewScope& operator=(const PreviewScope&) = delete;

private:
    bool mode_;
    HWND window_;
};

TEST_F(ProviderTest, TheSkinEditorHearsOfTheFormOnceAndOnlyInPreviewMode) {
    FormPtr form = MakeForm();
    auto* p = new TsSkinProvider(form.get());
    {
        SkinEditorWindow editor;
        // Outside preview mode the editor must get nothing and PreviewWindow must stay null.
        PreviewScope preview(false);
        p->NotifySkinEditor(form->Handle());
        EXPECT_TRUE(editor.told.empty()) << "not in preview mode";
        EXPECT_EQ(PreviewWindow, nullptr);
    }
    {
        SkinEditorWindow editor;
        PreviewScope preview(true);
        p->NotifySkinEditor(form->Handle());
        // The second call must send nothing: after the first one PreviewWindow holds the form and
        // PreviewMode is off.
        p->NotifySkinEditor(form->Handle());
        ASSERT_EQ(editor.told.size(), 1u);
        // The editor must receive 3 in wParam and the form's handle in lParam.
        EXPECT_EQ(editor.told[0].first, 3u);
        EXPECT_EQ(editor.told[0].second, form->Handle());
        EXPECT_EQ(PreviewWindow, form->Handle());
        EXPECT_FALSE(PreviewMode);
    }
    {
        // Without an editor nothing is sent and the form counts as told.
        PreviewScope preview(true);
        // The editor windows of the earlier blocks are destroyed, so no window titled "Skin
        // Editor" may be found here.
        ASSERT_EQ(FindWindowW(nullptr, L"Skin Editor"), nullptr);
        p->NotifySkinEditor(form->Handle());
        EXPECT_EQ(PreviewWindow, form->Handle());
    }
}

TEST_F(ProviderTest, AFormMadeAgainAnnouncesItsNewWindow) {
    FormPtr form = MakeForm();
    auto* p = new TsSkinProvider(form.get());
    SkinEditorWindow editor;
    PreviewScope preview(true);
    // The window told before is gone.
    HWND gone = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    // The handle of a window destroyed right away stands for a form window that no longer exists.
    DestroyWindow(gone);
    PreviewMode = false;
    // Preview mode is off and the recorded window is dead, so the notice must still be sent for
    // the form's new window.
    PreviewWindow = gone;
    p->NotifySkinEditor(form->Handle());
    ASSERT_EQ(editor.told.size(), 1u);
    EXPECT_EQ(editor.told[0].second, form->Handle());
    // Once the new handle is recorded, a repeated call must send nothing more.
    p->NotifySkinEditor(form->Handle());
    EXPECT_EQ(editor.told.size(), 1u);
}

}  // namespace
