// Colour values and the small enumerations shared by the graphics classes.
#pragma once

#include <windows.h>

#include <cstdint>

// A colour: 0x00BBGGRR is RGB (red in the low byte); 0xFF0000nn is system
// colour nn; clNone and clDefault are markers.
using TColor = int32_t;

// Bytes run blue, green, red from high to low, so clRed is 0x0000FF and clBlue 0xFF0000; the top
// byte stays 0 for plain RGB.
constexpr TColor clBlack   = 0x000000;
constexpr TColor clMaroon  = 0x000080;
constexpr TColor clGreen   = 0x008000;
constexpr TColor clOlive   = 0x008080;
constexpr TColor clNavy    = 0x800000;
constexpr TColor clPurple  = 0x800080;
constexpr TColor clTeal    = 0x808000;
constexpr TColor clGray    = 0x808080;
constexpr TColor clSilver  = 0xC0C0C0;
constexpr TColor clRed     = 0x0000FF;
constexpr TColor clLime    = 0x00FF00;
constexpr TColor clYellow  = 0x00FFFF;
constexpr TColor clBlue    = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua    = 0xFFFF00;
constexpr TColor clWhite   = 0xFFFFFF;
// Both markers are positive and wider than 24 bits, so ColorToRGB returns them unchanged; the pen
// and brush code masks colours to 24 bits, which turns clNone into 0xFFFFFF.
constexpr TColor clNone    = 0x1FFFFFFF;
// Only bit 29 is set, while clNone sets every bit below it, so the two markers differ from each
// other and from any 24-bit RGB value.
constexpr TColor clDefault = 0x20000000;

// System colours: the high byte 0xFF marks a GetSysColor index.
constexpr TColor SystemColor(int index) { return static_cast<TColor>(0xFF000000u | static_cast<uint32_t>(index)); }
// Each constant is 0xFF000000 plus the COLOR_ index, e.g. COLOR_BTNFACE (15) gives 0xFF00000F; as
// an int32_t this is negative, which is how ColorToRGB tells system colours apart.
constexpr TColor clScrollBar              = SystemColor(COLOR_SCROLLBAR);
constexpr TColor clBackground             = SystemColor(COLOR_BACKGROUND);
constexpr TColor clActiveCaption          = SystemColor(COLOR_ACTIVECAPTION);
constexpr TColor clInactiveCaption        = SystemColor(COLOR_INACTIVECAPTION);
constexpr TColor clMenu                   = SystemColor(COLOR_MENU);
constexpr TColor clWindow                 = SystemColor(COLOR_WINDOW);
constexpr TColor clWindowFrame            = SystemColor(COLOR_WINDOWFRAME);
constexpr TColor clMenuText               = SystemColor(COLOR_MENUTEXT);
// The default colour of a new TFont.
constexpr TColor clWindowText             = SystemColor(COLOR_WINDOWTEXT);
constexpr TColor clCaptionText            = SystemColor(COLOR_CAPTIONTEXT);
constexpr TColor clActiveBorder           = SystemColor(COLOR_ACTIVEBORDER);
constexpr TColor clInactiveBorder         = SystemColor(COLOR_INACTIVEBORDER);
constexpr TColor clAppWorkSpace           = SystemColor(COLOR_APPWORKSPACE);
constexpr TColor clHighlight              = SystemColor(COLOR_HIGHLIGHT);
constexpr TColor clHighlightText          = SystemColor(COLOR_HIGHLIGHTTEXT);
constexpr TColor clBtnFace                = SystemColor(COLOR_BTNFACE);
constexpr TColor clBtnShadow              = SystemColor(COLOR_BTNSHADOW);
constexpr TColor clGrayText               = SystemColor(COLOR_GRAYTEXT);
constexpr TColor clBtnText                = SystemColor(COLOR_BTNTEXT);
constexpr TColor clInactiveCaptionText    = SystemColor(COLOR_INACTIVECAPTIONTEXT);
constexpr TColor clBtnHighlight           = SystemColor(COLOR_BTNHIGHLIGHT);
constexpr TColor cl3DDkShadow             = SystemColor(COLOR_3DDKSHADOW);
constexpr TColor cl3DLight                = SystemColor(COLOR_3DLIGHT);
constexpr TColor clInfoText               = SystemColor(COLOR_INFOTEXT);
constexpr TColor clInfoBk                 = SystemColor(COLOR_INFOBK);
constexpr TColor clHotLight               = SystemColor(COLOR_HOTLIGHT);
constexpr TColor clGradientActiveCaption  = SystemColor(COLOR_GRADIENTACTIVECAPTION);
constexpr TColor clGradientInactiveCaption = SystemColor(COLOR_GRADIENTINACTIVECAPTION);
constexpr TColor clMenuHighlight          = SystemColor(COLOR_MENUHILIGHT);
constexpr TColor clMenuBar                = SystemColor(COLOR_MENUBAR);

// Negative values are system colours, resolved now; any other value is
// returned unchanged (clNone and clDefault included).
TColor ColorToRGB(TColor color);

// Font.
enum TFontStyle : uint8_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = uint8_t;  // a set of TFontStyle bits
// TFont maps these to VARIABLE_PITCH, FIXED_PITCH or DEFAULT_PITCH by name, not by numeric value.
enum TFontPitch { fpDefault, fpVariable, fpFixed };
// Values equal the LOGFONT quality codes (fqClearTypeNatural = 6).
enum TFontQuality { fqDefault, fqDraft, fqProof, fqNonAntialiased, fqAntialiased, fqClearType, fqClearTypeNatural };
using TFontCharset = uint8_t;

// Pen and brush.
enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
// The order must match the kRops table in PenModeToRop2, which indexes it directly: sixteen modes,
// one for each R2_ code.
enum TPenMode { pmBlack, pmWhite, pmNop, pmNot, pmCopy, pmNotCopy, pmMergePenNot, pmMaskPenNot,
                pmMergeNotPen, pmMaskNotPen, pmMerge, pmNotMerge, pmMask, pmNotMask, pmXor, pmNotXor };
// bsSolid is 0 and is TBrush's default. bsClear yields the stock null brush, and setting a colour
// switches it back to bsSolid.
enum TBrushStyle { bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross };

// Raster operations for TCanvas::CopyMode.
using TCopyMode = DWORD;
// The values are the GDI ternary raster-operation codes themselves, so cmSrcCopy equals SRCCOPY,
// which copies the source unchanged.
constexpr TCopyMode cmBlackness = BLACKNESS, cmDstInvert = DSTINVERT, cmMergeCopy = MERGECOPY,
                    cmMergePaint = MERGEPAINT, cmNotSrcCopy = NOTSRCCOPY, cmNotSrcErase = NOTSRCERASE,
                    cmPatCopy = PATCOPY, cmPatInvert = PATINVERT, cmPatPaint = PATPAINT, cmSrcAnd = SRCAND,
                    cmSrcCopy = SRCCOPY, cmSrcErase = SRCERASE, cmSrcInvert = SRCINVERT,
                    cmSrcPaint = SRCPAINT, cmWhiteness = WHITENESS;

// Bitmap.
enum TPixelFormat { pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom };
enum TBitmapHandleType { bmDIB, bmDDB };
enum TTransparentMode { tmAuto, tmFixed };

// Bits per pixel of a DIB format; 0 for pfDevice and pfCustom.
int BitsPerPixelOf(TPixelFormat format);
