// The skinned form's frame painting beside the provider's own members: the
// size grip, the caption-bar mask's width, the caption text's placement
// and the copies of the frame cache with the form's controls painted in.
#pragma once

#include <windows.h>

#include <cstdint>

#include "toolkit/windows/ControlTypes.h"

class TBitmap;
class TsSkinManager;
class TsSkinProvider;

// The grip is shown: grip mode gmRightBottom on a form with a sizing border
// (WS_THICKFRAME) that is not maximized.
bool GripShown(TsSkinProvider* Provider);
// The grip's place in the frame cache for the grip image MaskIndex: at the
// right bottom corner inside the frame and the shadow, one pixel in.
void GripPosition(TsSkinProvider* Provider, int MaskIndex, POINT& Point);
// Paints the size grip ("GRIPIMAGE" of "GLOBALINFO") over the form's
// background and copies it to DC at its place; nothing without the image.
void PaintGrip(HDC DC, TsSkinProvider* Provider);
// The width of the caption-bar mask behind the caption buttons: twice the
// mask's state width plus the buttons' area.
int TitleBarMaskWidth(TsSkinProvider* Provider, int MaskIndex);
// True for a negative index or a mask with exactly one state image.
bool MaskIsSingleState(int MaskIndex, TsSkinManager* Manager);
// A copy of the frame cache with the form and its visible child windows
// painted in, onto Bmp (its size kept); without border window every pixel's
// alpha is 255.
void PaintFormControls(TBitmap* Bmp, TsSkinProvider* Provider);

// The caption text's room R aligned for texts of the given widths
// (CaptionWidth the form's caption, AddedWidth the added title, 0 without):
// right alignment moves the left edge so that the texts end at the right
// edge when they fit; centring starts them at the centre of the room, never
// left of its left edge, the right edge then the caption's end. The
// right-to-left form swaps left and right alignment.
RECT AlignCaptionRect(const RECT& R, TAlignment Alignment, bool RightToLeft, int CaptionWidth, int AddedWidth);
// A caption text pixel made readable without desktop composition (32-bit
// process on 64-bit Windows): a pixel below full alpha whose channels differ
// (spread s, the largest difference between blue, green and red) loses a
// sixteenth of each channel and its alpha grows to A + (510 - 2A) /
// sqrt(255 / s), rounded to the nearest (halves to even), at most 255.
// Other pixels stay as they are.
uint32_t CorrectCaptionPixel(uint32_t Pixel);
// The caption's drawing flags: single line, centred vertically, no prefix,
// ellipsis at the end, and right-to-left reading when asked.
UINT CaptionTextFlags(bool RightToLeftReading);
