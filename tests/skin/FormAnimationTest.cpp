// The arithmetic of a skinned form's animations, thumbnails, snapping and
// drag frame as tables.
#include <gtest/gtest.h>
#include <windows.h>

#include "skin/library/FormAnimations.h"

namespace {

TEST(MoveBlendingArithmetic, StepFromBlendValueAndTime) {
    struct Row {
        int blendValue, time, step;
    } const rows[] = {
        {170, 0, 85},    // below 13 ms: straight to the target
        {170, 12, 85},   //
        {0, 60, 51},     // 255 / 5
        {170, 1000, 1},  // 85 / 83.33 = 1.02
        {155, 24, 50},   // 100 / 2
        {250, 24, 2},    // 5 / 2 = 2.5: halves to even
        {249, 24, 3},    // 6 / 2
        {248, 24, 4},    // 7 / 2 = 3.5: halves to even
        {255, 1000, 0},  // nothing to fade
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.blendValue << " over " << r.time << " ms");
        EXPECT_EQ(MoveBlendStep(r.blendValue, r.time), r.step);
    }
    EXPECT_EQ(MoveBlendTarget(false, 170), 255);
    EXPECT_EQ(MoveBlendTarget(true, 170), 170);
}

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
        int w = r.width, h = r.height;
        EXPECT_EQ(FitThumbnailSize(w, h, r.sourceWidth, r.sourceHeight), r.fits);
        if (r.fits) {
            EXPECT_EQ(w, r.fitWidth);
            EXPECT_EQ(h, r.fitHeight);
        }
    }
}

TEST(TaskbarArithmetic, EdgeAndEndPointPerEdge) {
    // A 1280 x 800 screen; the form's centre at (300, 200).
    struct Row {
        const char* name;
        RECT taskbar;
        uint32_t edge;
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
        EXPECT_EQ(TaskbarEdge(r.taskbar), r.edge);
        const RECT end = TaskbarEndRect(r.taskbar, 300, 200);
        EXPECT_EQ(end.left, r.end.x);
        EXPECT_EQ(end.top, r.end.y);
        EXPECT_TRUE(IsRectEmpty(&end));
    }
}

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
    // A form as wide as the work area, 5 pixels off both edges: the left
    // edge is applied last.
    int x = 5, y = 3;
    SnapPosition(x, y, 1280, 770, work, 0, 0, 10);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    // With a border window's margins: the shadow may stick out.
    x = 1280 - 400 - 12 + 4, y = -8 - 3;
    SnapPosition(x, y, 400, 300, work, 12, 20, 10);
    EXPECT_EQ(x, 1280 - 400 - 12);
    EXPECT_EQ(y, -20);
}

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
        // A code that names no top (left) edge moves the bottom (right)
        // one by the mouse's other delta too.
        {HTLEFT, -20, 7, {80, 100, 500, 407}},
        {HTTOP, 5, -30, {100, 70, 505, 400}},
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

}  // namespace
