// The start-up and shut-down of the skin library's units, an explicit list
// as the image library's is (imaging/LibraryStartup.h), run after it: no
// work hides in static constructors. The program starts the image library
// first and this one second, and stops them in reverse.
#pragma once

#include <span>

#include "imaging/LibraryStartup.h"

// The units in start order.
std::span<const TLibraryUnit> SkinLibraryUnits();
// Starts every unit in order; on a failure the units already started are
// stopped again and the failure goes on. Skin managers made before the
// start get their skinned menus then, and the default manager with a skin
// applied its window-creation hook.
void StartSkinLibrary();
// Takes the default manager's window-creation hook out, then stops the
// started units in reverse order. A manager that outlives the stop keeps
// its skin but no hook until the library starts again.
void StopSkinLibrary();
