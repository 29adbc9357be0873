// The scroll bar's arithmetic without a window: thumb size and place, the
// part a point hits, whether the thumb is drawn, and the position a dragged
// thumb stands for (ranges that do not start at 0, tracks with no travel).
#include <gtest/gtest.h>

#include <windows.h>

#include "skin/hooks/ScrollBarArithmetic.h"

namespace {

SCROLLINFO Info(int nMin, int nMax, UINT nPage, int nPos) {
    SCROLLINFO si{};
    si.cbSize = sizeof(si);
    si.fMask = SIF_ALL;
    si.nMin = nMin;
    si.nMax = nMax;
    si.nPage = nPage;
    si.nPos = nPos;
    return si;
}

TEST(ScrollBarArithmetic, ThumbMetrics) {
    struct Case {
        const char* what;
        SCROLLINFO si;
        int start, length, arrow;
        int size, pos;
    };
    // Bar of 200 with arrows of 20: a track of 160.
    const Case cases[] = {
        {"page a quarter of the range, at the start", Info(0, 99, 25, 0), 0, 200, 20, 40, 20},
        {"page a quarter, at the end", Info(0, 99, 25, 75), 0, 200, 20, 40, 140},
        {"halfway", Info(0, 99, 25, 38), 0, 200, 20, 40, 81},
        {"range not starting at 0", Info(100, 199, 25, 175), 0, 200, 20, 40, 140},
        {"bar start counts", Info(0, 99, 25, 0), 30, 200, 20, 40, 50},
        {"nPage 0: as long as an arrow", Info(0, 99, 0, 0), 0, 200, 20, 20, 20},
        {"small page: at least the minimum", Info(0, 9999, 1, 0), 0, 200, 20, DefaultMinThumbSize, 20},
        {"range above 0x7FFFFFFE: size 0 at the start", Info(-2, 0x7FFFFFFF, 10, 5000), 0, 200, 20, 0, 20},
        {"page as large as the range: no travel", Info(0, 9, 10, 0), 0, 200, 20, 160, 20},
        {"position past the end is held in the track", Info(0, 99, 25, 500), 0, 200, 20, 40, 140},
    };
    for (const Case& c : cases) {
        const TThumbMetrics m = ThumbMetricsOf(c.si, c.start, c.length, c.arrow, DefaultMinThumbSize);
        EXPECT_EQ(m.Size, c.size) << c.what;
        EXPECT_EQ(m.Pos, c.pos) << c.what;
    }
}

TEST(ScrollBarArithmetic, HitTestAlongTheBar) {
    // Bar from 10 to 210, arrows 20, thumb 40 at 80.
    const TThumbMetrics thumb{40, 80};
    struct Case {
        int p, part;
    } const cases[] = {
        {9, kPartNone},         {10, kPartFirstArrow},   {29, kPartFirstArrow},   {30, kPartTrackBefore},
        {79, kPartTrackBefore}, {80, kPartThumb},        {119, kPartThumb},       {120, kPartTrackAfter},
        {189, kPartTrackAfter}, {190, kPartSecondArrow}, {209, kPartSecondArrow}, {210, kPartNone},
    };
    for (const auto& c : cases) EXPECT_EQ(HitTestBarLine(10, 210, c.p, 20, thumb), c.part) << c.p;
}

TEST(ScrollBarArithmetic, HitTestWithoutRoomOrThumb) {
    // A bar of 30 with arrows of 20: two half arrows of 15 and nothing else.
    const TThumbMetrics tiny = ThumbMetricsOf(Info(0, 99, 25, 0), 0, 30, 20, DefaultMinThumbSize);
    for (int p = 0; p < 15; ++p) EXPECT_EQ(HitTestBarLine(0, 30, p, 20, tiny), kPartFirstArrow) << p;
    for (int p = 15; p < 30; ++p) EXPECT_EQ(HitTestBarLine(0, 30, p, 20, tiny), kPartSecondArrow) << p;
    // A thumb filling the track: only the arrows answer.
    const TThumbMetrics full = ThumbMetricsOf(Info(0, 9, 10, 0), 0, 200, 20, DefaultMinThumbSize);
    EXPECT_EQ(HitTestBarLine(0, 200, 100, 20, full), kPartNone);
    EXPECT_EQ(HitTestBarLine(0, 200, 5, 20, full), kPartFirstArrow);
    // A huge range: no thumb part, the whole track pages down.
    const TThumbMetrics huge = ThumbMetricsOf(Info(-2, 0x7FFFFFFF, 10, 0), 0, 200, 20, DefaultMinThumbSize);
    EXPECT_EQ(HitTestBarLine(0, 200, 20, 20, huge), kPartTrackAfter);
    EXPECT_EQ(HitTestBarLine(0, 200, 100, 20, huge), kPartTrackAfter);
}

TEST(ScrollBarArithmetic, DraggedThumbPosition) {
    struct Case {
        const char* what;
        SCROLLINFO si;
        int offset, track, thumb;
        int position;
    };
    const Case cases[] = {
        {"start of the track", Info(0, 99, 25, 0), 0, 160, 40, 0},
        {"end of the track: the last page", Info(0, 99, 25, 0), 120, 160, 40, 75},
        {"halfway", Info(0, 99, 25, 0), 60, 160, 40, 38},
        // A range starting at 100 scrolls from 100, not from 0.
        {"range from 100, start", Info(100, 199, 25, 100), 0, 160, 40, 100},
        {"range from 100, end", Info(100, 199, 25, 100), 120, 160, 40, 175},
        {"negative range start", Info(-50, 49, 25, 0), 120, 160, 40, 25},
        // No travel: the thumb fills the track, or the page the range.
        {"thumb fills the track", Info(5, 99, 25, 5), 10, 40, 40, 5},
        {"thumb longer than the track", Info(5, 99, 25, 5), 10, 30, 40, 5},
        {"page larger than the range", Info(5, 14, 20, 5), 10, 160, 40, 5},
        {"empty range", Info(7, 7, 0, 7), 10, 160, 40, 7},
        {"offset beyond the travel is held", Info(0, 99, 25, 0), 500, 160, 40, 75},
    };
    for (const Case& c : cases) EXPECT_EQ(ThumbTrackPosition(c.si, c.offset, c.track, c.thumb), c.position) << c.what;
}

TEST(ScrollBarArithmetic, ThumbShownByOneRule) {
    struct Case {
        const char* what;
        SCROLLINFO si;
        int track, thumb;
        bool shown;
    } const cases[] = {
        {"room for the page", Info(0, 99, 25, 0), 160, 40, true},
        {"track shorter than the minimum thumb", Info(0, 99, 25, 0), 8, 10, false},
        {"page larger than the range", Info(0, 99, 150, 0), 30, 15, false},
        {"no thumb", Info(0, 99, 25, 0), 160, 0, false},
        {"empty range: the minimum decides", Info(0, 0, 0, 0), 12, 12, true},
    };
    for (const auto& c : cases) EXPECT_EQ(ThumbShown(c.si, c.track, c.thumb, DefaultMinThumbSize), c.shown) << c.what;
}

TEST(ScrollBarArithmetic, RangeUsable) {
    EXPECT_TRUE(ScrollRangeUsable(Info(0, 99, 25, 0)));
    EXPECT_FALSE(ScrollRangeUsable(Info(0, 0, 0, 0)));
    EXPECT_FALSE(ScrollRangeUsable(Info(0, 10, 25, 0)));
    EXPECT_FALSE(ScrollRangeUsable(Info(5, 5, 0, 0)));
    EXPECT_FALSE(ScrollRangeUsable(Info(-10, 0, 0, 0)));
}

}  // namespace
