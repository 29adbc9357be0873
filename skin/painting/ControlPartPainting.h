// Painters the skinned controls and the control hooks share: a control's
// skinned border in its cache bitmap, a tool-bar button's image, raised and
// sunken tick frames, a dotted focus frame and the placement of a glyph and
// a caption in a button. The unit also owns the window classes the
// dialog-skinning hook leaves alone.
#pragma once

#include <windows.h>

#include <memory>

#include "skin/painting/CustomDrawState.h"
#include "toolkit/graphics/GraphicsTypes.h"

class TBitmap;
class TCanvas;
class TControl;
class TStringList;
class TsCommonData;
class TWinControl;

// Toolkit class names the window-creation hook never skins ("TApplication",
// "TfcPopup"), sorted; exists between the unit's start and stop.
extern std::unique_ptr<TStringList> SkipWindowClasses;
void InitializeControlPartPainting();
void FinalizeControlPartPainting();

// The skinned border of CommonData's control painted into R of its cache
// bitmap (the border mask over the parent background, the bands up to
// BorderWidth in the state's background colour) and copied to DC when DC
// is another context; without a border mask the BorderWidth strips are
// filled on DC. ClientRect receives what the border leaves.
void PaintControlBorder(HDC DC, const RECT& R, int BorderWidth, TsCommonData* CommonData, int State, RECT& ClientRect);

// The image of a tool button of a tool bar (toolkit classes known by their
// names "TToolBar" and "TToolButton" and read by their published
// properties) drawn into Bmp, the button's paint bitmap. The two int
// arguments have no effect.
void DrawToolButtonImage(TWinControl* Bar, TControl* Button, TCustomDrawState State, int Unused1, int Unused2,
                         TBitmap* Bmp);
// The tool-button state of a custom-draw state set: 0 normal (empty, or
// only cdsDisabled), 2 pressed (cdsSelected or cdsChecked), 1 otherwise.
int ToolButtonState(TCustomDrawState State);

// Count nested one-pixel frames: top and left in TopLeftColor, right and
// bottom in BottomRightColor; R shrinks by one on each side per frame and
// Count ends at 0.
void DrawTickFrames(HDC DC, RECT& R, TColor TopLeftColor, TColor BottomRightColor, int& Count);
// Dots on R's edges: every third pixel Color2, the one before it Color1.
void DrawDottedFrame(TCanvas* Canvas, const RECT& R, TColor Color1, TColor Color2);

// Button layouts and alignments of CalcGlyphAndTextLayout.
constexpr int kGlyphLeft = 0, kGlyphRight = 1, kGlyphTop = 2, kGlyphBottom = 3;
constexpr BYTE kAlignLeft = 0, kAlignRight = 1, kAlignCenter = 2;
// The glyph's top-left corner and the caption's bounds inside Client.
// Margin and Spacing -1 share the free space; BiDiFlags bit 2 reads right
// to left (the left and right layouts swap).
void CalcGlyphAndTextLayout(const RECT& Client, POINT GlyphSize, POINT TextSize, int Layout, BYTE Alignment, int Margin,
                            int Spacing, POINT& GlyphPos, RECT& TextBounds, BYTE BiDiFlags);
