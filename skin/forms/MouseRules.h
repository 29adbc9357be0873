// The rules of a skinned form's hit-testing that read nothing but their
// arguments: which system button code a caption-button position answers,
// and which sizing edge a frame point lies on.
#pragma once

#include <windows.h>

// The system caption buttons a form shows and what its system menu allows.
struct TsCaptionButtonSet {
    bool close = false, max = false, min = false, help = false;
    bool minimized = false;
    bool enabledMax = false, enabledMin = false, enabledRestore = false;
};

// The number of system buttons counted before the user buttons: close,
// maximize, minimize (or a minimized form) and help; none without close.
int SystemButtonCount(const TsCaptionButtonSet& Set);

// The hit code of the system button at 1-based position N in the order
// close, maximize, minimize, help (N up to SystemButtonCount): HTCLOSE,
// HTMAXBUTTON, HTMINBUTTON or HTHELP, HTCAPTION for a maximize or minimize
// button the menu does not allow (so that the caption is dragged there), and
// HTCLIENT where no button answers.
int SystemButtonCode(const TsCaptionButtonSet& Set, int N);

// The sizing edge at frame point P of a window Width x Height with side
// borders B wide and a top edge TopB high: HTLEFT ... HTBOTTOMRIGHT, else
// HTCLIENT.
int SizingEdgeCode(POINT P, int Width, int Height, int B, int TopB);

class TsSkinProvider;
// The provider's form was minimized by its minimize animation (its form
// timer is a minimize timer that has minimized it).
bool FormMinimizedByAnimation(TsSkinProvider* Provider);
