#include "imaging/WindowAnimation.h"

#include "toolkit/graphics/LayeredWindows.h"

bool AnimationInProgress = false;

bool LayeredWindowsAvailable() { return LayeredWindowEntries().UpdateLayeredWindow != nullptr; }

void InitializeWindowAnimation() { LayeredWindowEntries(); }

// user32 stays loaded with the process: nothing of it was loaded here.
void FinalizeWindowAnimation() { AnimationInProgress = false; }
