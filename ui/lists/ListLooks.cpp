/*
 * Shares the list views' looks: paints header items, sets the header height, handler and selection
 * colour on a tree, and swaps the screen cursor for the hourglass while a THourglassScope lives.
 */
#include "ui/lists/ListLooks.h"

#include "toolkit/core/VirtualTreeModel.h"
#include "toolkit/graphics/Canvas.h"
#include "toolkit/graphics/Screen.h"
#include "toolkit/windows/VirtualTrees.h"

void PaintListHeaderBackground(TVTHeader*, TCanvas* TargetCanvas, const RECT& R, int Column) {
    TargetCanvas->Brush()->SetStyle(bsSolid);
    TargetCanvas->Brush()->SetColor(static_cast<TColor>(RGB(237, 241, 244)));
    TargetCanvas->FillRect(R);
    if (Column == NoColumn) return;
    TargetCanvas->Brush()->SetColor(static_cast<TColor>(RGB(217, 217, 217)));
    TargetCanvas->FillRect({R.right - 1, R.top, R.right, R.bottom});
    TargetCanvas->Brush()->SetColor(static_cast<TColor>(RGB(233, 233, 233)));
    // The bottom line stops one pixel short so it leaves the separator just drawn intact.
    TargetCanvas->FillRect({R.left, R.bottom - 1, R.right - 1, R.bottom});
}

void SetUpListTree(TVirtualStringTree* tree) {
    tree->Header()->SetHeight(24);
    tree->OnHeaderDrawBackground = TVTHeaderPaintEvent::Fn<&PaintListHeaderBackground>();
    tree->SetSelectionColor(kListSelectionColor);
}

THourglassScope::THourglassScope() : saved_(Screen->Cursor()) {
    // The stock wait cursor id is passed as an int; the destructor restores the saved cursor, so
    // nested scopes unwind in order.
    Screen->SetCursor(static_cast<int>(reinterpret_cast<ULONG_PTR>(IDC_WAIT)));
}

THourglassScope::~THourglassScope() { Screen->SetCursor(saved_); }
