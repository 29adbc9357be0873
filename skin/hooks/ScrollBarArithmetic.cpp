/*
 * Computes a scroll bar's geometry from its SCROLLINFO without touching a window: the thumb's size
 * and offset, whether the thumb shows, which part a point hits, and the position a dragged thumb
 * stands for. ThumbMetricsOf and ThumbTrackPosition scale the same travel by the same
 * TravelPositions in opposite directions, so a thumb dragged to the offset ThumbMetricsOf gave
 * maps back to about the same nPos. Products are taken in long long so large ranges do not
 * overflow int.
 */
#include "skin/hooks/ScrollBarArithmetic.h"

#include <algorithm>

// Unsigned subtraction keeps nMax - nMin exact where the signed difference would overflow int; an
// nMax below nMin wraps to a huge value above kLargestThumbRange, which then gets no thumb.
unsigned ScrollRangeOf(const SCROLLINFO& si) { return static_cast<unsigned>(si.nMax) - static_cast<unsigned>(si.nMin); }

namespace {

// Pages count at least one position.
long long PageOf(const SCROLLINFO& si) { return std::max<long long>(si.nPage, 1); }

// Positions the thumb can stand at beyond the first: Range - max(nPage, 1) + 1.
long long TravelPositions(const SCROLLINFO& si) { return static_cast<long long>(ScrollRangeOf(si)) - PageOf(si) + 1; }

// a * b / c rounded as MulDiv rounds, for c > 0.
long long ScaleRounded(long long a, long long b, long long c) {
    // Example: a 3, b 10, c 4 gives n 30 and (30 + 2) / 4 = 8, so 7.5 rounds up; a negative
    // product is rounded on its magnitude, so -7.5 gives -8.
    const long long n = a * b;
    return n >= 0 ? (n + c / 2) / c : -((-n + c / 2) / c);
}

}  // namespace

TThumbMetrics ThumbMetricsOf(const SCROLLINFO& si, int barStart, int barLength, int arrowLength, int minThumbSize) {
    // The track is the bar less both arrows; a bar of 100 with arrows of 17 leaves 66.
    const int track = barLength - 2 * arrowLength;
    const unsigned range = ScrollRangeOf(si);
    TThumbMetrics m;
    // nPage 0 gives an arrow-long thumb and an over-limit range none; otherwise the page's share
    // of range + 1 positions of the track, at least minThumbSize. Example: nPage 10, range 99,
    // track 66 gives MulDiv 7, raised to a minimum of 10.
    if (si.nPage == 0)
        m.Size = arrowLength;
    else if (range > kLargestThumbRange)
        m.Size = 0;
    else
        m.Size = std::max(MulDiv(static_cast<int>(si.nPage), track, static_cast<int>(range) + 1), minThumbSize);
    long long offset = 0;
    const long long travel = track - m.Size;
    const long long positions = TravelPositions(si);
    // Offset is nPos's share of the travel, clamped so the thumb stays on the track. Example:
    // travel 56, nMin 0, nMax 99, nPage 10 gives 90 positions, and nPos 45 gives 45 * 56 / 90 =
    // 28.
    if (range <= kLargestThumbRange && travel > 0 && positions > 0)
        offset = std::clamp<long long>(ScaleRounded(static_cast<long long>(si.nPos) - si.nMin, travel, positions), 0,
                                       travel);
    m.Pos = barStart + arrowLength + static_cast<int>(offset);
    return m;
}

bool ThumbShown(const SCROLLINFO& si, int trackLength, int thumbSize, int minThumbSize) {
    const unsigned range = ScrollRangeOf(si);
    int wanted = minThumbSize;
    if (range > 0 && range <= kLargestThumbRange)
        wanted = std::max(MulDiv(static_cast<int>(si.nPage), trackLength, static_cast<int>(range)), minThumbSize);
    return thumbSize > 0 && trackLength >= wanted;
}

int HitTestBarLine(int barStart, int barEnd, int p, int arrowLength, const TThumbMetrics& thumb) {
    const int length = barEnd - barStart;
    // Arrows that would overlap split the bar in half: a bar of 20 with arrows of 17 hits as two
    // arrows of 10.
    const int a = 2 * arrowLength >= length ? length / 2 : arrowLength;
    if (p >= barStart && p < barStart + a) return kPartFirstArrow;
    if (p >= barEnd - a && p < barEnd) return kPartSecondArrow;
    // Checked after the arrows, so a thumb filling the track leaves the arrows hittable and
    // nothing between them.
    if (thumb.Size >= length - 2 * arrowLength) return kPartNone;
    if (p >= thumb.Pos && p < thumb.Pos + thumb.Size) return kPartThumb;
    if (p >= barStart + a && p < thumb.Pos) return kPartTrackBefore;
    if (p >= thumb.Pos + thumb.Size && p < barEnd - a) return kPartTrackAfter;
    return kPartNone;
}

int ThumbTrackPosition(const SCROLLINFO& si, int offset, int trackLength, int thumbSize) {
    const long long travel = static_cast<long long>(trackLength) - thumbSize;
    const long long positions = TravelPositions(si);
    // Example: travel 56, 90 positions and offset 28 give 28 * 90 / 56 = 45, so nPos 45, the same
    // place ThumbMetricsOf put it.
    if (travel <= 0 || positions <= 0) return si.nMin;
    const long long clamped = std::clamp<long long>(offset, 0, travel);
    return static_cast<int>(si.nMin + ScaleRounded(clamped, positions, travel));
}

bool ScrollRangeUsable(const SCROLLINFO& si) {
    return si.nMax >= static_cast<int>(si.nPage) && si.nMin < si.nMax && si.nMax != 0;
}
