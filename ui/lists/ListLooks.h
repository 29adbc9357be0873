// What the list views share in their looks: the header background, the
// light selection colour, and an hourglass while a list loads.
#pragma once

#include <windows.h>

#include "toolkit/graphics/GraphicsTypes.h"

class TCanvas;
class TVTHeader;
class TVirtualStringTree;

// Selected rows keep the font colour; the selection is this light grey.
inline constexpr TColor kListSelectionColor = static_cast<TColor>(RGB(245, 244, 244));

// A column's header item: a light fill, a separator down its last pixel
// column and a line along its last row; the space right of the last column
// (NoColumn) gets the fill only.
void PaintListHeaderBackground(TVTHeader* Sender, TCanvas* TargetCanvas, const RECT& R, int Column);

// The list's header and columns as the views share them: 24 pixels high,
// the header drawn by PaintListHeaderBackground, the light selection.
void SetUpListTree(TVirtualStringTree* tree);

// Shows the hourglass for its lifetime.
class THourglassScope {
public:
    THourglassScope();
    ~THourglassScope();
    THourglassScope(const THourglassScope&) = delete;
    THourglassScope& operator=(const THourglassScope&) = delete;

private:
    int saved_;
};
