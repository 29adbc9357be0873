// The show and skin-change animations: a skinned form's or dialog's image
// fades in (atAero: also grows from three quarters to its whole size) in a
// layered window over the place where the real window will be, and a form's
// new skin fades in over its old image; without layered windows the new
// image is blended over the screen's image in a plain covering window. They
// run on the main thread, 12 ms a step, with AnimationInProgress set.
#pragma once

#include <windows.h>

#include <functional>

#include "imaging/AnimationSteps.h"
#include "imaging/AnimationTypes.h"

class TBitmap;
class TCustomForm;
class TacBorderForm;
class TacDialogWnd;
class TsSkinProvider;

// Shows the provider's form with an animation of Time ms ending at Alpha.
void AnimShowForm(TsSkinProvider* Provider, WORD Time, BYTE Alpha, TacAnimType Mode);
// The same for a skinned foreign dialog.
void AnimShowDialog(TacDialogWnd* Dlg, int Time, BYTE Alpha, TacAnimType Mode);
// Animates the change of Form to its newly skinned image.
void AnimSkinChange(TCustomForm* Form, WORD Time, BYTE Alpha, TacAnimType Mode);

// What a loop hands on for each frame: the frame bitmap and its constant
// alpha (the fallback skin change hands 255).
using TacFrameSink = std::function<void(TBitmap* Frame, BYTE Alpha)>;

// The show loop: steps 0 ... StepCount (StepCount + 1 frames), each painting
// Image into Frame as the step says (Frame starts cleared), handing the
// frame to Sink and then waiting one step. Steps must be initialised.
void RunShowFrames(TacShowSteps& Steps, int StepCount, TBitmap* Image, TBitmap* Frame, const TacFrameSink& Sink);

// The skin change without layered windows: with StepCount > 0, StepCount
// frames blending Snapshot into NewImage (the snapshot's weight from 255
// down by 255 div StepCount), each followed by one step's wait; then
// NewImage itself as the last frame. Both are 32-bit and of one size.
void RunBlendFrames(TBitmap* Snapshot, TBitmap* NewImage, int StepCount, const TacFrameSink& Sink);

// Where a form's animation window goes with a border window: the form's
// window rectangle less the frame offsets (left: the skin's extended
// border + the shadow's left - the form's system border; top: the border
// window's OffsetY, or for a zoomed form whose skin title (maximised height,
// else title height) is lower than the system caption + 4 the system border
// + the shadow's top + ExTitleDelta, which the provider then remembers in
// FSysExHeight). Without a border window, the window rectangle's top left.
POINT ShowFormPlace(TsSkinProvider* Provider);
// The same for a dialog: with a border window, left as for a form and top
// less the shadow's top + the skin's extended title height - the dialog's
// caption height - its system border.
POINT ShowDialogPlace(TacDialogWnd* Dlg);
