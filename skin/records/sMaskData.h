// One entry of the skin's mask table: where a state image lies in its
// bitmap, how many states it has and how its borders are cut.
#pragma once

#include <windows.h>

class TBitmap;
class TObject;

struct TsMaskData {
    TBitmap* Bmp = nullptr;  // the entry's own bitmap; nil: the manager's master bitmap
    RECT R{};                // the area of all state images (and the mask below them)
    int ImageCount = 0;      // states side by side
    int MaskType = 0;        // -1 none, 0 no mask, n: the height holds n + 1 parts
    int DrawMode = 0;
    TObject* Manager = nullptr;          // the skin manager the entry belongs to
    int WL = 0, WT = 0, WR = 0, WB = 0;  // border widths
};
