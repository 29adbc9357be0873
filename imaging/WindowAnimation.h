// What the window animations share with the rest of the skin library: the
// flag that is set while an animation runs, and whether layered windows
// can be shown at all.
#pragma once

// Set while a hide, show or skin-change animation runs: the skin manager and
// the control hooks neither paint nor reshape windows meanwhile.
extern bool AnimationInProgress;

// True when the system has UpdateLayeredWindow (read from the toolkit's
// LayeredWindowEntries, which tests may replace).
bool LayeredWindowsAvailable();

// Start-up: looks the layered-window entry points up (once, in the toolkit).
void InitializeWindowAnimation();
void FinalizeWindowAnimation();
