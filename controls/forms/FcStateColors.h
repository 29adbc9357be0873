// The colours a framed edit or combo box shows by state, and the one rule
// that picks among them, so that the face, the frame and the drop-down
// button of either control agree.
#pragma once

#include "toolkit/graphics/GraphicsTypes.h"

struct TFcStateColors {
    TColor Disabled = clBtnFace;
    TColor Focus = clWindow;
    TColor Normal = clWindow;
    TColor ReadOnly = clInfoBk;
    bool ReadOnlyOnFocus = false;

    // Disabled wins; a focused read-only control keeps its focus colour
    // unless ReadOnlyOnFocus asks for the read-only one.
    TColor For(bool enabled, bool focused, bool readOnly) const {
        if (!enabled) return Disabled;
        if (focused) return readOnly && ReadOnlyOnFocus ? ReadOnly : Focus;
        return readOnly ? ReadOnly : Normal;
    }

    // The control's colour was set from outside: it becomes the colour at
    // rest, and a focus colour that was the same goes on matching it.
    void Follow(TColor color) {
        if (Focus == Normal) Focus = color;
        Normal = color;
    }
};
