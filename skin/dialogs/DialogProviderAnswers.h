// The dialog providers' answers to what the rooms below them ask (the tables
// in skin/data/SkinnedWindows.h and skin/forms/SkinnedDialogs.h).
#pragma once

// Fills the dialog entries of SkinnedWindows() and SkinnedDialogs(); run
// when the library starts.
void ConnectDialogProviders();
