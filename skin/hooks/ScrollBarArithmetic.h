// The arithmetic of a skinned scroll bar, apart from any window: where the
// thumb lies and how long it is, which part of the bar a point hits, when
// the thumb is drawn at all, and which position a dragged thumb stands for.
// Coordinates run along the bar (X for a horizontal bar, Y for a vertical).
#pragma once

#include <windows.h>

// Part codes of a bar; they equal the SB_ codes the parts send.
constexpr int kPartNone = -1;
constexpr int kPartFirstArrow = 0;   // SB_LINELEFT / SB_LINEUP
constexpr int kPartSecondArrow = 1;  // SB_LINERIGHT / SB_LINEDOWN
constexpr int kPartTrackBefore = 2;  // SB_PAGELEFT / SB_PAGEUP
constexpr int kPartTrackAfter = 3;   // SB_PAGERIGHT / SB_PAGEDOWN
constexpr int kPartThumb = 5;        // SB_THUMBTRACK

constexpr int DefaultMinThumbSize = 10;
// Ranges above this have no thumb: size 0 at the track's start.
constexpr unsigned kLargestThumbRange = 0x7FFFFFFE;

// nMax - nMin taken as unsigned.
unsigned ScrollRangeOf(const SCROLLINFO& si);

struct TThumbMetrics {
    int Size = 0;
    int Pos = 0;  // in the bar's coordinates: barStart + arrow + offset into the track
};

// The thumb of a bar that starts at barStart and is barLength long with
// arrows of arrowLength at both ends. nPage 0: as long as an arrow.
TThumbMetrics ThumbMetricsOf(const SCROLLINFO& si, int barStart, int barLength, int arrowLength, int minThumbSize);

// Whether a thumb of thumbSize is drawn on a track of trackLength: the track
// must hold the thumb the page asks for (at least minThumbSize). The same
// rule for both bars.
bool ThumbShown(const SCROLLINFO& si, int trackLength, int thumbSize, int minThumbSize);

// The part under p on a bar from barStart to barEnd (p outside: none). A bar
// shorter than two arrows is two half arrows and nothing else; a thumb that
// fills the track leaves only the arrows.
int HitTestBarLine(int barStart, int barEnd, int p, int arrowLength, const TThumbMetrics& thumb);

// The scroll position a thumb offset (from the track's start) stands for, on
// a track of trackLength with a thumb of thumbSize: nMin plus the offset
// scaled to the scrollable range, nMin when there is no travel.
int ThumbTrackPosition(const SCROLLINFO& si, int offset, int trackLength, int thumbSize);

// nMax >= nPage, nMin < nMax and nMax != 0.
bool ScrollRangeUsable(const SCROLLINFO& si);
