// The caption buttons a skinned form draws itself: the free routines beside
// the provider's members (sSkinProvider.h) - which button a hit code names,
// where a button's top lies, the hot state, whether a repaint fades, where
// a caption button's hint goes and whether it fades in.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

class TsSkinProvider;
class TacDialogWnd;
struct TsCaptionButton;

// The button that answers the hit code: 8, 9, 20 and 21 the system buttons,
// 101 to 103 the buttons of a maximized MDI child, 1000 + i the visible user
// caption button i; null for any other code.
TsCaptionButton* CaptionButtonOf(TsSkinProvider* Provider, int HitCode);

// The top of a button in frame coordinates, by the skin's vertical
// alignment, the border window and the form's state.
int CaptionButtonTop(TsSkinProvider* Provider, const TsCaptionButton& Button);

// Makes the button of HitCode hot (0: none), returning the old one to rest;
// each is repainted when Repaint. Only while the provider draws the frame.
// Returning to no hot button ends a press that has not been released over a
// button (CaptionButtonPressed falls).
void SetHotButton(TsSkinProvider* Provider, int HitCode, bool Repaint = true);

// A repaint of a button fades instead of painting at once: not for the MDI
// buttons, only with glowing allowed or a border window, with no form state
// bit set, and for a form that is neither a child window nor an MDI child.
bool CaptionButtonFades(int HitCode, bool AllowGlowing, bool HasBorderForm, uint32_t FormState, bool IsChild);

// Starts (or retargets) the fade of a provider's or a hooked dialog's button
// towards NewState (TacSBAnimation, FormTimers.h); false when no fade was
// started (neither provider nor dialog: the caller paints at once).
bool AnimateCaptionButton(TsCaptionButton& Button, int NewState, int Iterations, TacDialogWnd* DialogWnd,
                          TsSkinProvider* Provider, bool Up);

// Where a caption button's hint of that size goes: at the cursor + (8, 16),
// moved back inside the work area at its right and bottom, its bottom grown
// by 4.
RECT PlaceTitleButtonHint(SIZE Hint, POINT Cursor, const RECT& WorkArea);

// The hint fades in only when shorter than 100 characters, with
// AnimateWindow at hand and both tooltip animation and tooltip fade on.
bool TitleButtonHintFades(size_t TextLength, bool HaveAnimateWindow, bool ToolTipAnimation, bool ToolTipFade);
