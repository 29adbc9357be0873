/*
 * Resolves system colours to RGB and gives the bit depth of each pixel format.
 */
#include "toolkit/graphics/GraphicsTypes.h"

TColor ColorToRGB(TColor color) {
    // A negative colour has the high byte set and its low byte is the index, e.g. clBtnFace
    // 0xFF00000F reads GetSysColor(15).
    if (color < 0) return static_cast<TColor>(GetSysColor(color & 0xFF));
    return color;
}

int BitsPerPixelOf(TPixelFormat format) {
    switch (format) {
        case pf1bit: return 1;
        case pf4bit: return 4;
        case pf8bit: return 8;
        case pf15bit:
        case pf16bit: return 16;
        case pf24bit: return 24;
        case pf32bit: return 32;
        default: return 0;
    }
}
