// The drop shadow on real windows of the test display: it follows its
// target, never takes the activation, resizes the target from its band,
// hands a premultiplied picture to the layered window and gives the target
// its window procedure back.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "imaging/acPNG.h"
#include "tests/toolkit/WindowTestSupport.h"
#include "toolkit/core/Streams.h"
#include "toolkit/graphics/Bitmap.h"
#include "toolkit/graphics/LayeredWindows.h"
#include "ui/app/ResourceLoad.h"
#include "ui/widgets/uFrmShaddow.h"

namespace {

// IDC_* cursor ids are resource-id pointers, so the pointer value turned into an int is what a
// zone's Cursor field is compared against.
int Cur(const wchar_t* id) { return static_cast<int>(reinterpret_cast<ULONG_PTR>(id)); }

// Left, top, width, height of a window on the screen.
std::vector<int> Bounds(HWND wnd) {
    // Zero-initialised, so a failed GetWindowRect gives all zeros rather than garbage.
    RECT r{};
    GetWindowRect(wnd, &r);
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}
using B = std::vector<int>;

// A shown borderless target at (100, 100), 600 x 400.
struct Target : ::testing::Test {
    // A fresh form for each test. TearDown frees it, and a shadow built on this form is not freed
    // separately in most tests.
    TForm* form = TCustomForm::New<TForm>(nullptr);
    void SetUp() override {
        form->SetBorderStyle(bsNone);
        form->SetBounds(100, 100, 600, 400);
        form->Show();
        Pump(30);
    }
    void TearDown() override { form->Free(); }
    // paintFirst true makes the first show wait for the target's paint instead of its activation.
    // resizable true lets clicks on the band send size commands to the target.
    TFrmShaddow* MakeShadow(bool paintFirst, bool resizable, const wchar_t* png = L"shadow") {
        return new TFrmShaddow(form, png, paintFirst, false, resizable);
    }
    // Pumping after SetBounds lets the shadow handle the resulting window messages before the test
    // reads its state.
    void MoveTarget(int l, int t, int w, int h) {
        form->SetBounds(l, t, w, h);
        Pump(20);
    }
};

TEST_F(Target, ShadowWaitsForFirstActivationThenFollowsMovesAndSizes) {
    TFrmShaddow* shadow = MakeShadow(false, false);
    // Already active before the shadow existed: a move places the band but
    // does not show it.
    MoveTarget(100, 100, 600, 401);
    // These bounds match SetUp's, so the shadow is still hidden because it is waiting for the
    // activation, not because nothing moved.
    MoveTarget(100, 100, 600, 400);
    EXPECT_TRUE(shadow->FirstShowPending());
    EXPECT_FALSE(IsWindowVisible(shadow->Handle()));

    SendMessageW(form->Handle(), WM_ACTIVATE, WA_ACTIVE, 0);
    EXPECT_FALSE(shadow->FirstShowPending());
    // The first call changes nothing. The step to 401 and back forces two real size changes for
    // the now-active shadow to follow.
    MoveTarget(100, 100, 600, 400);
    MoveTarget(100, 100, 600, 401);
    MoveTarget(100, 100, 600, 400);
    ASSERT_TRUE(IsWindowVisible(shadow->Handle()));
    // The band is 9 pixels outside the target on every side: 100 - 9 = 91, and 600 + 2 * 9 = 618,
    // 400 + 2 * 9 = 418.
    EXPECT_EQ((B{91, 91, 618, 418}), Bounds(shadow->Handle()));

    // Same 9-pixel margin: 200 - 9 = 191, 150 - 9 = 141, 500 + 18 = 518, 300 + 18 = 318.
    MoveTarget(200, 150, 500, 300);
    EXPECT_EQ((B{191, 141, 518, 318}), Bounds(shadow->Handle()));
    // Directly below the target, and the target keeps the activation.
    EXPECT_EQ(shadow->Handle(), GetWindow(form->Handle(), GW_HWNDNEXT));
    EXPECT_EQ(form->Handle(), GetActiveWindow());
    // Layered, so the picture's per-pixel alpha is used. As a tool window it stays off the
    // taskbar.
    EXPECT_TRUE(GetWindowLongW(shadow->Handle(), GWL_EXSTYLE) & WS_EX_LAYERED);
    EXPECT_TRUE(GetWindowLongW(shadow->Handle(), GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
}

TEST_F(Target, MainWindowShadowWaitsForThePaintNotTheActivation) {
    TFrmShaddow* shadow = MakeShadow(true, false);
    SendMessageW(form->Handle(), WM_ACTIVATE, WA_ACTIVE, 0);
    EXPECT_TRUE(shadow->FirstShowPending());
    EXPECT_FALSE(IsWindowVisible(shadow->Handle()));
    // UpdateWindow sends WM_PAINT at once for the invalidated window, so the checks below see the
    // paint's effect without pumping.
    InvalidateRect(form->Handle(), nullptr, TRUE);
    ::UpdateWindow(form->Handle());
    EXPECT_FALSE(shadow->FirstShowPending());
    EXPECT_TRUE(IsWindowVisible(shadow->Handle()));
    EXPECT_EQ((B{91, 91, 618, 418}), Bounds(shadow->Handle()));
}

TEST_F(Target, ShadowNeverTakesActivationOrFocus) {
    TFrmShaddow* shadow = MakeShadow(false, true);
    SendMessageW(form->Handle(), WM_ACTIVATE, WA_ACTIVE, 0);
    MoveTarget(100, 100, 600, 401);
    ASSERT_TRUE(IsWindowVisible(shadow->Handle()));
    // The shadow answers WM_MOUSEACTIVATE itself, so clicks on the band leave the target active.
    EXPECT_EQ(MA_NOACTIVATE,
              SendMessageW(shadow->Handle(), WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(shadow->Handle()),
                           MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN)));
    // Even an explicit focus request must end with the focus back on the target.
    SetFocus(shadow->Handle());
    Pump(20);
    EXPECT_EQ(form->Handle(), GetFocus());
    EXPECT_EQ(form->Handle(), GetActiveWindow());
}

// ---- resize band ------------------------------------------------------------------------

TEST(ShadowZones, FirstMatchingZoneOfA618By418Band) {
    struct Case {
        int x, y, direction;
        const wchar_t* cursor;
    };
    // Each case is a band point with the expected direction and cursor. Several sit where two
    // zones overlap to pin the order in which zones are tried. The last four lie just inside the
    // band's inner edge, where no zone applies and both values are zero.
    const Case cases[] = {
        {100, 5, WMSZ_TOP, IDC_SIZENS},
        {25, 10, WMSZ_TOP, IDC_SIZENS},  // x > 19: the top band wins over the corner
        {20, 30, WMSZ_TOP, IDC_SIZENS},
        {5, 5, WMSZ_TOPLEFT, IDC_SIZENWSE},
        {19, 25, WMSZ_TOPLEFT, IDC_SIZENWSE},
        {25, 19, WMSZ_TOP, IDC_SIZENS},
        {5, 200, WMSZ_LEFT, IDC_SIZEWE},
        {30, 20, WMSZ_TOP, IDC_SIZENS},
        {5, 412, WMSZ_BOTTOMLEFT, IDC_SIZENESW},
        {19, 390, WMSZ_LEFT, IDC_SIZEWE},  // y < H - G: the left band comes first
        {19, 400, WMSZ_BOTTOMLEFT, IDC_SIZENESW},
        {300, 415, WMSZ_BOTTOM, IDC_SIZENS},
        {300, 388, WMSZ_BOTTOM, IDC_SIZENS},
        {612, 412, WMSZ_BOTTOMRIGHT, IDC_SIZENWSE},
        {595, 412, WMSZ_BOTTOM, IDC_SIZENS},  // x < W - G: still the bottom band
        {600, 412, WMSZ_BOTTOMRIGHT, IDC_SIZENWSE},
        {612, 200, WMSZ_RIGHT, IDC_SIZEWE},
        {588, 200, WMSZ_RIGHT, IDC_SIZEWE},
        {612, 5, WMSZ_TOPRIGHT, IDC_SIZENESW},
        {600, 15, WMSZ_TOPRIGHT, IDC_SIZENESW},
        {599, 25, WMSZ_RIGHT, IDC_SIZEWE},  // the right band is tried before the top-right corner
        {300, 200, 0, nullptr},
        {31, 200, 0, nullptr},
        {300, 31, 0, nullptr},
        {586, 387, 0, nullptr},
    };
    for (const Case& c : cases) {
        // A zone with Direction 0 and Cursor 0 means the point is in no resize zone.
        const TShadowZone zone = ShadowZoneAt(c.x, c.y, 618, 418);
        EXPECT_EQ(c.direction, zone.Direction) << c.x << "," << c.y;
        EXPECT_EQ(c.cursor ? Cur(c.cursor) : 0, zone.Cursor) << c.x << "," << c.y;
    }
}

// Records the size commands the target receives instead of entering the
// system's size loop.
struct SizeRecorder {
    // The target's previous window procedure. Every message other than a size command is forwarded
    // to it, so the form keeps working.
    TWndMethod saved;
    std::vector<WPARAM> commands;
    void Proc(TMessage& msg) {
        // The low four bits of a WM_SYSCOMMAND wParam carry extra data; here the shadow puts the
        // WMSZ_* direction there (SC_SIZE + WMSZ_TOP and so on). The command is recorded and
        // swallowed so no modal size loop starts.
        if (msg.Msg == WM_SYSCOMMAND && (msg.WParam & 0xFFF0) == SC_SIZE) {
            commands.push_back(msg.WParam);
            return;
        }
        saved(msg);
    }
};

TEST_F(Target, MouseDownOnTheBandResizesTheTargetFromThatSide) {
    TFrmShaddow* shadow = MakeShadow(false, true);
    SendMessageW(form->Handle(), WM_ACTIVATE, WA_ACTIVE, 0);
    MoveTarget(100, 100, 600, 401);
    MoveTarget(100, 100, 600, 400);
    ASSERT_EQ(618, shadow->Width());
    SizeRecorder rec;
    rec.saved = form->WindowProc;
    // rec lives on this stack frame, so the form's original procedure must be put back before the
    // test returns and TearDown frees the form.
    form->WindowProc = TWndMethod::Of<&SizeRecorder::Proc>(&rec);
    auto click = [&](int x, int y) {
        SendMessageW(shadow->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        SendMessageW(shadow->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    };
    click(100, 5);
    click(5, 5);
    click(5, 200);
    click(612, 412);
    click(300, 200);  // outside every zone
    // The click at (300, 200) adds nothing; only clicks inside a zone send a command, and each
    // sends exactly one.
    EXPECT_EQ((std::vector<WPARAM>{SC_SIZE + WMSZ_TOP, SC_SIZE + WMSZ_TOPLEFT, SC_SIZE + WMSZ_LEFT,
                                   SC_SIZE + WMSZ_BOTTOMRIGHT}),
              rec.commands);
    // A click must not leave the mouse captured by the shadow.
    EXPECT_EQ(nullptr, GetCapture());

    SendMessageW(shadow->Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(5, 200));
    EXPECT_EQ(Cur(IDC_SIZEWE), shadow->Cursor());
    SendMessageW(shadow->Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(300, 200));
    // Outside every zone the shadow sets no sizing cursor.
    EXPECT_EQ(0, shadow->Cursor());

    // A maximized target is not resized.
    rec.commands.clear();
    // A maximized target gets no size command even from a point inside a zone.
    form->SetWindowState(wsMaximized);
    Pump(20);
    click(100, 5);
    EXPECT_TRUE(rec.commands.empty());
    // Restored first so TearDown frees a normal window, then the procedure goes back as in the
    // resize test.
    form->SetWindowState(wsNormal);
    form->WindowProc = rec.saved;
}

TEST_F(Target, BandOfAFixedTargetDoesNotResize) {
    // resizable is false; the shadow is not even activated here, yet direct mouse messages still
    // must neither resize nor change the cursor.
    TFrmShaddow* shadow = MakeShadow(false, false);
    SizeRecorder rec;
    rec.saved = form->WindowProc;
    form->WindowProc = TWndMethod::Of<&SizeRecorder::Proc>(&rec);
    SendMessageW(shadow->Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(5, 200));
    SendMessageW(shadow->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 200));
    SendMessageW(shadow->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(5, 200));
    EXPECT_TRUE(rec.commands.empty());
    EXPECT_EQ(0, shadow->Cursor());
    form->WindowProc = rec.saved;
}

// ---- hook lifetime ----------------------------------------------------------------------

TEST_F(Target, DestroyingTheShadowGivesTheTargetItsWindowProcedureBack) {
    const TWndMethod before = form->WindowProc;
    TFrmShaddow* shadow = MakeShadow(false, false);
    // Making the shadow replaces the target's WindowProc with its hook.
    EXPECT_FALSE(form->WindowProc == before);
    shadow->Free();
    // Free puts back exactly the method that was there before the hook.
    EXPECT_TRUE(form->WindowProc == before);
    // The target runs alone again: moves and activations reach no shadow.
    SendMessageW(form->Handle(), WM_ACTIVATE, WA_ACTIVE, 0);
    MoveTarget(120, 110, 500, 300);
    EXPECT_EQ((B{120, 110, 500, 300}), Bounds(form->Handle()));
}

TEST(ShadowOwner, FreeingTheTargetUnhooksBeforeItsPartsGo) {
    struct Watch {
        TWndMethod saved;
        TWndMethod seenAtDestroy;
        TForm* form = nullptr;
        void Destroyed(TObject*) { seenAtDestroy = form->WindowProc; }
    } watch;
    // The fourth constructor argument is true here and false in every MakeShadow call.
    TForm* form = TCustomForm::New<TForm>(nullptr);
    watch.form = form;
    watch.saved = form->WindowProc;
    // The shadow is not kept anywhere in the test; freeing the form is what ends it.
    new TFrmShaddow(form, L"shadow", false, true, false);
    // The target's own destroy event runs after its owned shadow began to
    // go: by then the hook is gone.
    form->OnDestroy = TNotifyEvent::Of<&Watch::Destroyed>(&watch);
    form->Free();
    // Equal to the procedure from before the shadow existed, so the hook was gone before OnDestroy
    // ran.
    EXPECT_TRUE(watch.seenAtDestroy == watch.saved);
}

// ---- the layered picture ----------------------------------------------------------------

struct Capture {
    // Update is installed as a plain function pointer with no context, so it finds its record
    // through this static.
    static inline Capture* current = nullptr;
    POINT pos{};
    SIZE size{};
    BLENDFUNCTION blend{};
    DWORD flags = 0;
    int calls = 0;
    std::vector<uint32_t> pixels;  // top row first, as handed over

    static BOOL WINAPI Update(HWND, HDC, POINT* pt, SIZE* sz, HDC src, POINT* srcPt, COLORREF, BLENDFUNCTION* bf,
                              DWORD fl) {
        // Records the arguments instead of drawing, then reads back the bitmap selected into the
        // source DC.
        Capture& c = *current;
        ++c.calls;
        c.pos = *pt;
        c.size = *sz;
        c.blend = *bf;
        c.flags = fl;
        EXPECT_EQ(0, srcPt->x);
        EXPECT_EQ(0, srcPt->y);
        auto bmp = static_cast<HBITMAP>(GetCurrentObject(src, OBJ_BITMAP));
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
        bi.bmiHeader.biWidth = sz->cx;
        // A negative height asks GetDIBits for top-down rows, so pixels[0] is the top row.
        bi.bmiHeader.biHeight = -sz->cy;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        // Prefilled with a nonzero filler so pixels that GetDIBits fails to write cannot pass as
        // transparent zeros.
        c.pixels.assign(static_cast<size_t>(sz->cx) * sz->cy, 0xDEADBEEF);
        GetDIBits(src, bmp, 0, sz->cy, c.pixels.data(), &bi, DIB_RGB_COLORS);
        return TRUE;
    }
    // Row-major: pixel (x, y) is at y * width + x.
    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * size.cx + x]; }
};

// The named PNG of the test program as straight-alpha pixels.
std::vector<uint32_t> PngPixels(const wchar_t* name, int& width) {
    TMemoryStream stream;
    EXPECT_TRUE(LoadResourceToStream(stream, name));
    TPNGGraphic png;
    png.LoadFromStream(stream);
    // Callers get the height as pixel count divided by width.
    width = png.Width();
    return png.ReadPixels();
}

uint32_t Premultiply(uint32_t p) {
    const uint32_t a = p >> 24;
    // Scales one colour channel by alpha with rounding. Example: channel 200, alpha 128 gives
    // (25600 + 127) / 255 = 100. Alpha itself is kept.
    auto ch = [&](int shift) { return (((p >> shift) & 0xFF) * a + 127) / 255 << shift; };
    return (a << 24) | ch(16) | ch(8) | ch(0);
}

struct LayeredPicture : Target {
    Capture capture;
    TLayeredWindowEntries kept;
    // The real entry table is copied before Update replaces its UpdateLayeredWindow. TearDown
    // restores it, so later tests draw for real.
    void SetUp() override {
        Target::SetUp();
        kept = LayeredWindowEntries();
        Capture::current = &capture;
        LayeredWindowEntries().UpdateLayeredWindow = &Capture::Update;
    }
    void TearDown() override {
        LayeredWindowEntries() = kept;
        Target::TearDown();
    }
};

TEST_F(LayeredPicture, BandIsBuiltFromThePngCornersAndEdgesWithATransparentInside) {
    TFrmShaddow* shadow = MakeShadow(false, false);
    SendMessageW(form->Handle(), WM_ACTIVATE, WA_ACTIVE, 0);
    MoveTarget(100, 100, 600, 401);
    // Exactly one picture on the first show, sized for the 401-high target: 401 + 18 = 419.
    ASSERT_EQ(1, capture.calls);  // shown with a picture for its size
    EXPECT_EQ(419, capture.size.cy);
    // Later resizes only move the band; the owner rebuilds the picture.
    MoveTarget(100, 100, 600, 400);
    EXPECT_EQ(1, capture.calls);
    // A resize only moves the band; UpdateSize_ is what builds a new picture, at the band's place
    // and size.
    shadow->UpdateSize_();
    EXPECT_EQ(91, capture.pos.x);
    EXPECT_EQ(91, capture.pos.y);
    ASSERT_EQ(618, capture.size.cx);
    ASSERT_EQ(418, capture.size.cy);
    EXPECT_EQ(AC_SRC_OVER, capture.blend.BlendOp);
    EXPECT_EQ(255, capture.blend.SourceConstantAlpha);
    EXPECT_EQ(AC_SRC_ALPHA, capture.blend.AlphaFormat);
    EXPECT_EQ(static_cast<DWORD>(ULW_ALPHA), capture.flags);

    int pw = 0;
    const std::vector<uint32_t> png = PngPixels(L"shadow", pw);
    const int ph = static_cast<int>(png.size()) / pw;
    auto pngAt = [&](int x, int y) { return Premultiply(png[static_cast<size_t>(y) * pw + x]); };
    // C is the corner size taken from the PNG. Each corner of the band must equal the matching PNG
    // corner after premultiplying.
    const int W = 618, H = 418, C = 15;
    for (int y = 0; y < C; ++y)
        for (int x = 0; x < C; ++x) {
            ASSERT_EQ(pngAt(x, y), capture.At(x, y)) << x << "," << y;
            ASSERT_EQ(pngAt(x, ph - C + y), capture.At(x, H - C + y)) << x << "," << y;
            ASSERT_EQ(pngAt(pw - C + x, y), capture.At(W - C + x, y)) << x << "," << y;
            ASSERT_EQ(pngAt(pw - C + x, ph - C + y), capture.At(W - C + x, H - C + y)) << x << "," << y;
        }
    // The side edges repeat the corner's last row (C - 1) down the whole height. Rows are sampled
    // every 37 pixels across the 9 outer columns.
    for (int y = C; y < H - C; y += 37)
        for (int x = 0; x < 9; ++x) {
            ASSERT_EQ(capture.At(x, C - 1), capture.At(x, y)) << x << "," << y;
            ASSERT_EQ(capture.At(W - 1 - x, C - 1), capture.At(W - 1 - x, y)) << x << "," << y;
        }
    // The same for the top and bottom edges, repeating the corner's last column and sampling every
    // 41 columns.
    for (int x = C; x < W - C; x += 41)
        for (int y = 0; y < 9; ++y) {
            ASSERT_EQ(capture.At(C - 1, y), capture.At(x, y)) << x << "," << y;
            ASSERT_EQ(capture.At(C - 1, H - 1 - y), capture.At(x, H - 1 - y)) << x << "," << y;
        }
    // The band falls off outwards; everything inside it is fully transparent.
    EXPECT_EQ(73u, capture.At(8, 200) >> 24);
    EXPECT_EQ(1u, capture.At(0, 200) >> 24);
    EXPECT_EQ(73u, capture.At(300, 409) >> 24);
    // (9, 200) is the first pixel under the target, so the band is exactly 9 pixels wide.
    for (POINT p : {POINT{9, 200}, POINT{300, 9}, POINT{300, 200}, POINT{20, 20}, POINT{608, 408}})
        EXPECT_EQ(0u, capture.At(p.x, p.y)) << p.x << "," << p.y;
    // The grey image carries the alpha values.
    const std::vector<Pixel32> grey = shadow->AlphaBitmap()->ReadPixels();
    // The grey bitmap stores alpha in all three channels: 73 is 0x49, and index 200 * 618 + 8 is
    // pixel (8, 200).
    EXPECT_EQ(0x494949u, grey[200 * 618 + 8] & 0xFFFFFF);
}

TEST_F(LayeredPicture, ColoursAreMultipliedByTheirAlpha) {
    TFrmShaddow* shadow = MakeShadow(false, false, L"RoundGreen");
    // UpdateSize_ alone produces a picture, without activation or a move.
    shadow->UpdateSize_();
    ASSERT_EQ(1, capture.calls);
    int pw = 0;
    const std::vector<uint32_t> png = PngPixels(L"RoundGreen", pw);
    int partial = 0;
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 15; ++x) {
            const uint32_t p = png[static_cast<size_t>(y) * pw + x];
            const uint32_t a = p >> 24;
            // Counts pixels where premultiplying actually changes the colour, so the test fails if
            // the picture cannot show a difference.
            if (a > 0 && a < 255 && (p & 0xFFFFFF) != 0) ++partial;
            ASSERT_EQ(Premultiply(p), capture.At(x, y)) << x << "," << y;
        }
    EXPECT_GT(partial, 0) << "the picture needs half-transparent coloured pixels";
}

TEST_F(LayeredPicture, MissingPictureLeavesTheBandTransparent) {
    TFrmShaddow* shadow = MakeShadow(false, false, L"NOSUCHPICTURE");
    shadow->UpdateSize_();
    ASSERT_EQ(1, capture.calls);
    // With no picture, every pixel is zero, and the filler proves that GetDIBits really wrote
    // them.
    for (uint32_t p : capture.pixels) ASSERT_EQ(0u, p);
}

}  // namespace
