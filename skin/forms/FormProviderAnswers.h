// The form providers' answers to what the rooms below them ask (the table in
// skin/data/SkinnedWindows.h), with the cases of the manager's main-window
// hook that act on the main form's provider.
#pragma once

// Fills the form entries of SkinnedWindows(); run when the library starts.
void ConnectFormProviders();
