// The styled menus' small helpers: the index error, rectangle and colour
// arithmetic, the gradient primitives every menu surface is painted with,
// the rotated font of the side bar, and what the engine asks of the system.
#pragma once

#include <windows.h>

#include <string>

#include "toolkit/core/Object.h"
#include "toolkit/graphics/Bitmap.h"
#include "toolkit/graphics/Canvas.h"
#include "toolkit/graphics/GdiScopes.h"

// A read or write of an indexed property with an index it does not have.
class EInvalidPropertyIndex : public Exception {
public:
    using Exception::Exception;
};
[[noreturn]] void RaiseInvalidPropertyIndex(int index);

// The form controls' unit declares a gradient direction of the same name with
// other values; this one is qualified by its unit.
namespace StyMenuUtil {
enum TGradientDirection { gdVertical, gdHorizontal };
}
enum TGradientType { gtLeft, gtRight, gtBoth };

// What the engine reads of the system; tests replace entries. Null entries
// mean the system's own call.
struct TStyMenuSystem {
    int (*SystemMetric)(int index) = nullptr;  // GetSystemMetrics
    DWORD (*SysColor)(int index) = nullptr;    // GetSysColor
};
extern TStyMenuSystem StyMenuSystem;
int StyMenuSystemMetric(int index);
// A colour with system colours resolved through StyMenuSystem.
TColor StyMenuColorToRGB(TColor color);

struct TRGBParts {
    int R = 0, G = 0, B = 0;
};
// The red, green and blue bytes of a colour (system colours resolved).
TRGBParts ColorToRGBParts(TColor color);
// red + green * 256 + blue * 65536, top byte 0.
TColor PackColor(int r, int g, int b);

inline int RectWidth(const RECT& r) { return r.right - r.left; }
inline int RectHeight(const RECT& r) { return r.bottom - r.top; }
// R becomes a W by H rectangle centred where R was.
void CenterRect(RECT& r, int w, int h);
// (0, 0, width, height), empty for null.
RECT BitmapRect(TBitmap* bitmap);

// Fills r with a two-colour gradient (ToColor clNone: flat FromColor). With
// a bitmap its pixels are written directly (32 bits, fourth byte 0) and the
// canvas is ignored; the part of r outside the bitmap is left out.
void DrawGradient(TBitmap* bitmap, TCanvas* canvas, const RECT& r, TColor fromColor, TColor toColor,
                  StyMenuUtil::TGradientDirection direction);
// The part of fullRect's gradient that lies in clipRect, so that adjacent
// items continue one gradient.
void DrawGradientSlice(TBitmap* bitmap, TCanvas* canvas, const RECT& fullRect, const RECT& clipRect, TColor fromColor,
                       TColor toColor, StyMenuUtil::TGradientDirection direction);
// Gradient (when fill and color is not clNone), then a one-pixel frame in
// borderColor (when not clNone).
void DrawGradientRect(TBitmap* bitmap, TCanvas* canvas, const RECT& r, TColor color, TColor colorTo,
                      StyMenuUtil::TGradientDirection direction, TColor borderColor, bool fill);
// As DrawGradientRect; with a mirror colour the lower half takes
// mirrorColor to mirrorColorTo.
void DrawMirrorRect(TBitmap* bitmap, TCanvas* canvas, const RECT& r, TColor color, TColor colorTo, TColor mirrorColor,
                    TColor mirrorColorTo, StyMenuUtil::TGradientDirection direction, TColor borderColor, bool fill);
// A band with faded ends (separators and the side-bar splitter).
void DrawGradientLine(TBitmap* bitmap, TCanvas* canvas, RECT r, TColor color, TColor colorTo,
                      StyMenuUtil::TGradientDirection direction, TGradientType gradientType, int gradientWidth,
                      int margin);

// The font turned by angle degrees.
UniqueGdiObject<HFONT> CreateRotatedFont(TFont* font, int angle);
