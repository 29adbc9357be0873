// The skin item painting case of skin_paint_bench (ItemBench.cpp).
#pragma once

// Prints "NAME MS RATIO" lines for PaintItemToBitmap over a bitmap
// background against AlphaBlend of the same area; false when the test skin
// did not load.
bool RunItemBench(int width, int height, int runs);
