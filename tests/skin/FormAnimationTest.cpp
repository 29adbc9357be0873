// A skinned form's animations, thumbnails, snapping and drag frame: the
// arithmetic as tables, the rest on hidden toolkit forms with providers and
// the desktop-composition entries replaced.
#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "imaging/records/DesktopComposition.h"
#include "skin/data/sCommonData.h"
#include "skin/forms/FormAnimations.h"
#include "skin/forms/FormTimers.h"
#include "skin/forms/sSkinProvider.h"
#include "tests/skin/ProviderFixture.h"
#include "toolkit/graphics/Bitmap.h"

namespace {

TEST(MoveBlendingArithmetic, TargetOnlyWhereBlendingIsAllowed) {
    EXPECT_EQ(MoveBlendTarget(false, 170), 255);
    EXPECT_EQ(MoveBlendTarget(true, 170), 170);
    // A target of 255 fades nothing whatever the time.
    EXPECT_EQ(MoveBlendStep(MoveBlendTarget(false, 170), 1000), 0);
    EXPECT_EQ(MoveBlendStep(MoveBlendTarget(false, 170), 5), 0);
}

// FitThumbnailSize rewrites w and h in place and returns whether a usable size exists. Trace for
// 300 x 100 of 400 x 200: scaling to the width gives 300 x 150, which is too high, so the height
// limits and the result is 200 x 100. A 300 x 300 source in 200 x 200 comes out at 200 x 200. The
// 200 x 1 limit on a 1 x 1000 source would need a width of 0, so it is refused.
TEST(ThumbnailArithmetic, FitsTheSourceAspectInsideTheLimit) {
    struct Row {
        int width, height, sourceWidth, sourceHeight;
        bool fits;
        int fitWidth, fitHeight;
    } const rows[] = {
        {200, 200, 400, 200, true, 200, 100},                                        // twice as wide as high
        {200, 200, 200, 400, true, 100, 200}, {300, 100, 400, 200, true, 200, 100},  // the height limits
        {200, 200, 300, 300, true, 200, 200}, {200, 1, 1, 1000, false, 0, 1},        // a side becomes 0
        {0, 200, 400, 200, false, 0, 200},                                           // a zero request
        {200, 200, 0, 0, false, 200, 200},                                           // an empty source
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.width << "x" << r.height << " of " << r.sourceWidth << "x"
                                        << r.sourceHeight);
        // These are copies, because the function overwrites its size arguments with the fitted
        // size.
        int w = r.width, h = r.height;
        EXPECT_EQ(FitThumbnailSize(w, h, r.sourceWidth, r.sourceHeight), r.fits);
        // Only rows that fit compare sizes, so fitWidth and fitHeight in refused rows are never
        // checked.
        if (r.fits) {
            EXPECT_EQ(w, r.fitWidth);
            EXPECT_EQ(h, r.fitHeight);
        }
    }
}

// TaskbarEdgeOf classifies a taskbar rectangle, and TaskbarEndPoint gives a point on that edge for
// the form's centre. For a bottom bar y is the bar's top (770) and x is the centre's 300. For a
// left bar x is the bar's right (60) and y is 200. For a right bar x is the bar's left and y is
// 200, which also holds for the auto-hidden bottom row classified as right, giving (-5, 200).
TEST(TaskbarArithmetic, EdgeAndEndPointPerEdge) {
    // A 1280 x 800 screen; the form's centre at (300, 200).
    struct Row {
        const char* name;
        RECT taskbar;
        unsigned edge;
        POINT end;
    } const rows[] = {
        {"bottom", {0, 770, 1280, 800}, kTaskbarBottom, {300, 770}},
        {"bottom, hanging out", {-2, 770, 1282, 802}, kTaskbarBottom, {300, 770}},
        {"bottom, auto-hidden far left", {-5, 798, 1275, 828}, kTaskbarRight, {-5, 200}},
        {"top", {0, 0, 1280, 30}, kTaskbarTop, {300, 30}},
        {"left", {0, 0, 60, 800}, kTaskbarLeft, {60, 200}},
        {"right", {1220, 0, 1280, 800}, kTaskbarRight, {1220, 200}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(TaskbarEdgeOf(r.taskbar), r.edge);
        // The end point uses the edge found by TaskbarEdgeOf, so a wrongly classified edge also
        // shows up as a wrong point.
        const POINT end = TaskbarEndPoint(TaskbarEdgeOf(r.taskbar), r.taskbar, 300, 200);
        EXPECT_EQ(end.x, r.end.x);
        EXPECT_EQ(end.y, r.end.y);
    }
}

// SnapCoordinate compares pos + size with the edge and pulls flush only when they are strictly
// less than the buffer (10) apart, on either side. 691 + 300 = 991 is 9 short of 1000, so it
// becomes 700. 690 + 300 = 990 is exactly 10 away and stays. 709 + 300 = 1009 is 9 over and
// becomes 700. With size 0, -9 against edge 0 becomes 0.
TEST(SnapArithmetic, PullsWithinTheBufferOnly) {
    struct Row {
        int pos, edge, size, snapped;
    } const rows[] = {
        {691, 1000, 300, 700},  // right edge 9 pixels away: pulled flush
        {690, 1000, 300, 690},  // 10 pixels away: stays
        {709, 1000, 300, 700},  // 9 pixels beyond
        {-9, 0, 0, 0},          // left edge
        {10, 0, 0, 10},
    };
    for (const Row& r : rows) {
        int pos = r.pos;
        SnapCoordinate(pos, r.edge, 10, r.size);
        EXPECT_EQ(pos, r.snapped) << r.pos << " to " << r.edge;
    }
}

TEST(SnapArithmetic, LeftAndTopWinOverRightAndBottom) {
    const RECT work{0, 0, 1280, 770};
    // A form 5 pixels narrower and lower than the work area, 3 pixels off
    // its left and top: pulled to the right and bottom first, then to the
    // left and top, which are applied last.
    int x = 3, y = 3;
    // x + 1275 = 1278 is 2 short of 1280, which pulls x to 5. Then x = 5 is within 10 of the left
    // edge, so x ends at 0. The same happens for y with 765 against 770.
    SnapPosition(x, y, 1275, 765, work, 0, 0, 10);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    // With a border window the form sits inside its margins: the border
    // window's outer edges meet the work area's.
    x = 1280 - 400 - 12 + 4, y = 20 - 7;
    SnapPosition(x, y, 400, 300, work, 12, 20, 10);
    EXPECT_EQ(x, 1280 - 400 - 12);
    EXPECT_EQ(y, 20);
    // In this case x = 21 puts the border's left at 9, which pulls x to 12. y = 449 puts the
    // border's bottom at 449 + 300 + 12 = 761, 9 short of 770, so y is pulled to 458. The bottom
    // therefore uses the same margin (12) as the sides.
    x = 12 + 9, y = 770 - 300 - 12 - 9;
    SnapPosition(x, y, 400, 300, work, 12, 20, 10);
    EXPECT_EQ(x, 12);
    EXPECT_EQ(y, 770 - 300 - 12);
}

// SizedDragFrame moves only the rectangle edges named by the hit code, then clamps to the minimum
// (200 x 150) by keeping the opposite edge fixed. For example, HTTOP by 290 would leave a height
// of 10, so top becomes 400 - 150 = 250. HTLEFT by 390 would leave a width of 10, so left becomes
// 500 - 200 = 300.
TEST(DragFrameArithmetic, EdgesOfEachBorderCode) {
    const RECT form{100, 100, 500, 400};  // 400 x 300
    struct Row {
        int code, dx, dy;
        RECT frame;
    } const rows[] = {
        {HTLEFT, -20, 0, {80, 100, 500, 400}},
        {HTRIGHT, 20, 0, {100, 100, 520, 400}},
        {HTTOP, 0, -30, {100, 70, 500, 400}},
        {HTTOPLEFT, -10, -10, {90, 90, 500, 400}},
        {HTTOPRIGHT, 10, -10, {100, 90, 510, 400}},
        {HTBOTTOM, 0, 30, {100, 100, 500, 430}},
        {HTBOTTOMLEFT, -10, 10, {90, 100, 500, 410}},
        {HTBOTTOMRIGHT, 10, 10, {100, 100, 510, 410}},
        // A side keeps the other dimension whatever the mouse's other
        // delta.
        {HTLEFT, -20, 7, {80, 100, 500, 400}},
        {HTRIGHT, 20, -7, {100, 100, 520, 400}},
        {HTTOP, 5, -30, {100, 70, 500, 400}},
        {HTBOTTOM, -5, 30, {100, 100, 500, 430}},
        // Without a border code the bottom right corner follows the mouse.
        {0, 5, 7, {100, 100, 505, 407}},
        // Kept at the minimum size (200 x 150).
        {HTTOP, 0, 290, {100, 250, 500, 400}},
        {HTLEFT, 390, 0, {300, 100, 500, 400}},
        {HTBOTTOM, 0, -290, {100, 100, 500, 250}},
        {HTRIGHT, -390, 0, {100, 100, 300, 400}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "code " << r.code << " by " << r.dx << ", " << r.dy);
        const RECT got = SizedDragFrame(r.code, form, r.dx, r.dy, 200, 150);
        EXPECT_TRUE(EqualRect(&got, &r.frame)) << got.left << "," << got.top << "," << got.right << "," << got.bottom;
    }
}

// ---- On hidden forms ----

// Replaces the dwmapi entries for a test and records what is handed over.
class DwmEntriesScope {
public:
    struct Call {
        HWND wnd;
        int width, height;
        POINT offset;
        DWORD flags;
        bool thumbnailBit;  // kfsThumbnail was set during the call
    };
    // The whole entry table is saved before the three hooks are installed. The static current
    // pointer lets the WINAPI callbacks reach this instance, so only one scope can be live at a
    // time.
    explicit DwmEntriesScope(TsSkinProvider* provider) : saved_(DwmEntries()) {
        current = this;
        provider_ = provider;
        DwmEntries().SetIconicThumbnail = &Thumbnail;
        DwmEntries().SetIconicLivePreviewBitmap = &Preview;
        DwmEntries().InvalidateIconicBitmaps = &Invalidate;
    }
    ~DwmEntriesScope() {
        // Restoring the saved table also brings back entries that a test set to null while the
        // scope lived.
        DwmEntries() = saved_;
        current = nullptr;
    }
    DwmEntriesScope(const DwmEntriesScope&) = delete;
    DwmEntriesScope& operator=(const DwmEntriesScope&) = delete;

    std::vector<Call> calls;
    std::vector<HWND> invalidated;
    // Both hand-over hooks return this value, while Invalidate always answers S_OK.
    HRESULT answer = S_OK;

private:
    // The size is read from the bitmap handle with GetObjectW. A missing offset, as with the
    // thumbnail entry, is recorded as (-1, -1). The thumbnail bit is sampled from the provider's
    // FormState at the moment of the call.
    static Call Record(HWND wnd, HBITMAP bmp, const POINT* offset, DWORD flags) {
        BITMAP info{};
        GetObjectW(bmp, sizeof info, &info);
        return Call{wnd,           info.bmWidth,
                    info.bmHeight, offset ? *offset : POINT{-1, -1},
                    flags,         (current->provider_->FormState & kfsThumbnail) != 0};
    }
    static HRESULT WINAPI Thumbnail(HWND wnd, HBITMAP bmp, DWORD flags) {
        current->calls.push_back(Record(wnd, bmp, nullptr, flags));
        return current->answer;
    }
    static HRESULT WINAPI Preview(HWND wnd, HBITMAP bmp, POINT* offset, DWORD flags) {
        current->calls.push_back(Record(wnd, bmp, offset, flags));
        return current->answer;
    }
    static HRESULT WINAPI Invalidate(HWND wnd) {
        current->invalidated.push_back(wnd);
        return S_OK;
    }
    static inline DwmEntriesScope* current = nullptr;
    TDwmEntries saved_;
    TsSkinProvider* provider_ = nullptr;
};

class FormAnimationTest : public provtest::ProviderTest {
protected:
    // BGChanged is set before PaintFrameCache, and the thumbnail test then expects FCacheBmp to
    // match the form's size. The provider is built on the form held in form.
    TsSkinProvider* MakeSkinned(int width = 320, int height = 200) {
        form = provtest::MakeForm(bsSizeable, width, height);
        provider = new TsSkinProvider(form.get());
        provider->FCommonData->BGChanged = true;
        provider->PaintFrameCache();
        return provider;
    }
    HWND Wnd() { return form->Handle(); }
    RECT WindowRect() {
        RECT r{};
        GetWindowRect(Wnd(), &r);
        return r;
    }

    provtest::FormPtr form;
    TsSkinProvider* provider = nullptr;
};

// The 320 x 200 cache fitted into 200 x 200 keeps the 1.6 aspect, which gives 200 x 125.
// kfsThumbnail is set during both hand-overs and cleared once SetIconicThumbnail returns.
TEST_F(FormAnimationTest, ThumbnailFitsTheCacheAndHandsItOverTwice) {
    MakeSkinned(320, 200);
    TBitmap* cache = provider->FCommonData->FCacheBmp.get();
    ASSERT_EQ(cache->Width(), 320);
    ASSERT_EQ(cache->Height(), 200);
    DwmEntriesScope dwm(provider);

    ASSERT_TRUE(SetIconicThumbnail(Wnd(), provider, 200, 200));
    // The cache, then the cache with the controls painted in: both at
    // 200 x 125, while the thumbnail bit is set, with flags 0.
    ASSERT_EQ(dwm.calls.size(), 2u);
    for (const auto& call : dwm.calls) {
        EXPECT_EQ(call.wnd, Wnd());
        EXPECT_EQ(call.width, 200);
        EXPECT_EQ(call.height, 125);
        EXPECT_EQ(call.flags, 0u);
        EXPECT_TRUE(call.thumbnailBit);
    }
    EXPECT_EQ(provider->FormState & kfsThumbnail, 0u);
}

// Each row builds a new scope, so the entries and the call count start fresh and nulled entries
// are restored afterwards. When both entries are present there are three hand-overs: two for the
// thumbnail and one for the preview. A refusal (E_FAIL) makes both answer false but still leaves 2
// calls. A zero-width request refuses the thumbnail with no hand-over, while the preview still
// succeeds with its single call.
TEST_F(FormAnimationTest, ThumbnailAndPreviewAnswerFalseWithoutTheSystemOrItsConsent) {
    MakeSkinned(320, 200);
    struct Row {
        const char* name;
        bool thumbnailEntry, previewEntry;
        HRESULT answer;
        int width, height;
        bool thumbnail, preview;
        size_t calls;  // hand-overs made by both
    } const rows[] = {
        {"both present", true, true, S_OK, 200, 200, true, true, 3},
        {"no functions", false, false, S_OK, 200, 200, false, false, 0},
        {"refused", true, true, E_FAIL, 200, 200, false, false, 2},
        {"zero width", true, true, S_OK, 0, 200, false, true, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        DwmEntriesScope dwm(provider);
        dwm.answer = r.answer;
        if (!r.thumbnailEntry) DwmEntries().SetIconicThumbnail = nullptr;
        if (!r.previewEntry) DwmEntries().SetIconicLivePreviewBitmap = nullptr;
        EXPECT_EQ(SetIconicThumbnail(Wnd(), provider, r.width, r.height), r.thumbnail);
        EXPECT_EQ(SetIconicLivePreview(Wnd(), provider), r.preview);
        EXPECT_EQ(dwm.calls.size(), r.calls);
        EXPECT_EQ(provider->FormState & kfsThumbnail, 0u);
    }
}

// The preview hands over the whole form size at offset (0, 0) with flag 1. Invalidation passes the
// window through, and with the entry nulled InvalidateIconicBitmaps records nothing.
TEST_F(FormAnimationTest, LivePreviewHandsTheWholeFormAtTheOriginWithTheFrameFlag) {
    MakeSkinned(300, 180);
    DwmEntriesScope dwm(provider);
    ASSERT_TRUE(SetIconicLivePreview(Wnd(), provider));
    ASSERT_EQ(dwm.calls.size(), 1u);
    EXPECT_EQ(dwm.calls[0].width, 300);
    EXPECT_EQ(dwm.calls[0].height, 180);
    EXPECT_EQ(dwm.calls[0].offset.x, 0);
    EXPECT_EQ(dwm.calls[0].offset.y, 0);
    EXPECT_EQ(dwm.calls[0].flags, 1u);  // DWM_SIT_DISPLAYFRAME
    EXPECT_TRUE(dwm.calls[0].thumbnailBit);

    InvalidateIconicBitmaps(Wnd());
    EXPECT_EQ(dwm.invalidated, std::vector<HWND>{Wnd()});
    DwmEntries().InvalidateIconicBitmaps = nullptr;
    InvalidateIconicBitmaps(Wnd());  // nothing to call: no failure
    EXPECT_EQ(dwm.invalidated.size(), 1u);
}

// The work area must be wider than 400 so that a 300-wide form near the right edge is not also
// within the buffer of the left. The rows are 9 pixels from an edge (pulled), 10 pixels (kept),
// and a corner 9 and 4 pixels out, which is pulled on both axes.
TEST_F(FormAnimationTest, SnapsToTheFormsWorkAreaWithinTheBuffer) {
    MakeSkinned(300, 200);
    const RECT work = FormWorkArea(form.get());
    ASSERT_GT(work.right - work.left, 400);
    struct Row {
        int x, y;  // the place asked for
        int snappedX, snappedY;
    } const rows[] = {
        {static_cast<int>(work.right) - 300 - 9, 100, static_cast<int>(work.right) - 300, 100},
        {static_cast<int>(work.right) - 300 - 10, 100, static_cast<int>(work.right) - 300 - 10, 100},
        {static_cast<int>(work.left) + 9, static_cast<int>(work.top) - 4, static_cast<int>(work.left),
         static_cast<int>(work.top)},
        {100, static_cast<int>(work.bottom) - 200 + 9, 100, static_cast<int>(work.bottom) - 200},
    };
    for (const Row& r : rows) {
        WINDOWPOS pos{Wnd(), nullptr, r.x, r.y, 300, 200, 0};
        SnapFormPosition(provider, pos);
        EXPECT_EQ(pos.x, r.snappedX) << r.x << ", " << r.y;
        EXPECT_EQ(pos.y, r.snappedY) << r.x << ", " << r.y;
    }
}

// The window is reset to the start rectangle before each row. The expected values trace as
// follows. A move to 530, 520 from the start point 500, 500 grows the right and bottom by 30 and
// 20. Dragging the top down by 400 stops where the height reaches the minimum of 120, that is 80
// down. Code 0 shifts all four edges by the mouse delta.
TEST_F(FormAnimationTest, BorderDragSizesMovesAndKeepsTheMinimumHeight) {
    MakeSkinned(300, 200);
    provider->SetResizeMode(rmBorder);
    form->Constraints()->SetMinHeight(120);
    const RECT start = WindowRect();
    struct Row {
        const char* name;
        int code;  // remembered border code; 0 moves
        std::vector<POINT> moves;
        RECT expected;  // relative to the start: left, top, right, bottom deltas
    } const rows[] = {
        {"no movement", HTTOP, {}, {0, 0, 0, 0}},
        {"first move only", HTBOTTOMRIGHT, {{500, 500}}, {0, 0, 0, 0}},
        {"bottom right", HTBOTTOMRIGHT, {{500, 500}, {530, 520}}, {0, 0, 30, 20}},
        {"top below the minimum", HTTOP, {{500, 500}, {500, 900}}, {0, 80, 0, 0}},
        {"moving", 0, {{500, 500}, {520, 490}}, {20, -10, 20, -10}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        MoveWindow(Wnd(), start.left, start.top, start.right - start.left, start.bottom - start.top, FALSE);
        RememberBorderHitCode(r.code);
        // The second argument is true for a sizing drag and false for a move, following whether a
        // hit code was remembered.
        BeginBorderDragKind(Wnd(), r.code != 0);
        provider->StartBorderDrag(500, 500);
        EXPECT_TRUE(BorderDrag().Active);
        for (POINT p : r.moves) BorderDragMouseMove(provider, p.x, p.y);
        // StopBorderDrag applies the result in rmBorder mode and clears Active and HitCode, which
        // the next row relies on.
        provider->StopBorderDrag(0, 0);
        EXPECT_FALSE(BorderDrag().Active);
        EXPECT_EQ(BorderDrag().HitCode, 0);
        const RECT got = WindowRect();
        EXPECT_EQ(got.left - start.left, r.expected.left);
        EXPECT_EQ(got.top - start.top, r.expected.top);
        EXPECT_EQ(got.right - start.right, r.expected.right);
        EXPECT_EQ(got.bottom - start.bottom, r.expected.bottom);
    }
}

// A border drag that loses the mouse (another window takes the capture, the
// system cancels the mode, or the form goes) ends at once: the frame leaves
// the desktop, the desktop's DC is given back and the form stays where it was.
TEST_F(FormAnimationTest, BorderDragEndsWhenTheMouseIsLostOrTheFormGoes) {
    enum How { kCaptureTaken, kModeCancelled, kFormFreed };
    const struct {
        const char* name;
        How how;
    } rows[] = {{"capture taken", kCaptureTaken}, {"mode cancelled", kModeCancelled}, {"form freed", kFormFreed}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        // Each row builds a new form because the freed-form row destroys the current one.
        MakeSkinned(300, 200);
        provider->SetResizeMode(rmBorder);
        const RECT start = WindowRect();
        RememberBorderHitCode(HTBOTTOMRIGHT);
        BeginBorderDragKind(Wnd(), true);
        provider->StartBorderDrag(500, 500);
        BorderDragMouseMove(provider, 500, 500);
        BorderDragMouseMove(provider, 540, 530);
        ASSERT_TRUE(BorderDrag().Active);
        // After the two moves the drag holds the desktop (Desktop) and the form holds the mouse
        // capture. The three ways of losing the drag below must release all of this.
        ASSERT_TRUE(BorderDrag().Desktop);
        ASSERT_EQ(GetCapture(), Wnd());
        HWND other = nullptr;
        switch (r.how) {
            case kCaptureTaken:
                other = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                        GetModuleHandleW(nullptr), nullptr);
                SetCapture(other);
                break;
            case kModeCancelled: SendMessageW(Wnd(), WM_CANCELMODE, 0, 0); break;
            case kFormFreed:
                form.reset();
                // The provider pointer is cleared together with the form, so nothing later touches
                // it.
                provider = nullptr;
                break;
        }
        EXPECT_FALSE(BorderDrag().Active);
        EXPECT_EQ(BorderDrag().Kind, bdkNone);
        EXPECT_FALSE(BorderDrag().Desktop);
        EXPECT_FALSE(BorderDrag().FrameShown);
        EXPECT_EQ(BorderDrag().HitCode, 0);
        EXPECT_EQ(BorderDrag().Owner, nullptr);
        // Position and capture are checked only where the form still exists.
        if (form) {
            const RECT now = WindowRect();
            EXPECT_TRUE(EqualRect(&now, &start));
            EXPECT_NE(GetCapture(), Wnd());
        }
        if (other) {
            ReleaseCapture();
            DestroyWindow(other);
        }
    }
}

TEST_F(FormAnimationTest, BorderDragEndsOnlyInBorderMode) {
    MakeSkinned();
    // Only the first remembered code is kept until a drag ends, so HTLEFT is ignored.
    RememberBorderHitCode(HTRIGHT);
    RememberBorderHitCode(HTLEFT);  // the first code stays
    EXPECT_EQ(BorderDrag().HitCode, HTRIGHT);
    BeginBorderDragKind(Wnd(), true);
    provider->StartBorderDrag(10, 10);
    provider->StopBorderDrag(10, 10);  // rmStandard: not ended
    EXPECT_TRUE(BorderDrag().Active);
    provider->SetResizeMode(rmBorder);
    provider->StopBorderDrag(10, 10);
    EXPECT_FALSE(BorderDrag().Active);
}

// LockRedraw raises both LockCount and FUpdateCount by one, and UnlockRedraw(true) brings both
// back to 0.
TEST_F(FormAnimationTest, RedrawLocksNestAndRefreshingTheMdiParentMarksItsFrame) {
    MakeSkinned();
    provider->LockRedraw(true);
    EXPECT_EQ(provider->LockCount, 1);
    EXPECT_EQ(provider->FCommonData->FUpdateCount, 1);
    provider->UnlockRedraw(true);
    EXPECT_EQ(provider->LockCount, 0);
    // WM_SETREDRAW(True) marks the window visible: it was hidden.
    provtest::ChangeStyle(Wnd(), 0, WS_VISIBLE);
    EXPECT_EQ(provider->FCommonData->FUpdateCount, 0);

    // Without an MDI main form nothing happens.
    provider->MenuChanged = false;
    provider->RefreshMDIParent(true);
    EXPECT_FALSE(provider->MenuChanged);

    // The global MDISkinProvider is restored before any expectation runs, so a failing check
    // cannot leave it pointing at this provider.
    TsSkinProvider* const savedMain = MDISkinProvider;
    MDISkinProvider = provider;
    // FLinesCount and BGChanged are given other values first, so the reset to -1 and true made by
    // RefreshMDIParent can be seen.
    provider->FLinesCount = 2;
    provider->FCommonData->BGChanged = false;
    provider->RefreshMDIParent(false);
    MDISkinProvider = savedMain;
    EXPECT_TRUE(provider->MenuChanged);
    EXPECT_EQ(provider->FLinesCount, -1);
    EXPECT_TRUE(provider->FCommonData->BGChanged);
    EXPECT_EQ(provider->FCommonData->FUpdateCount, 0);
}

}  // namespace
