// The start-up and shut-down of the image library's units, in the order the
// program's initialization table runs them: an explicit list, so that no
// work hides in static constructors.
#pragma once

#include <span>

struct TLibraryUnit {
    const wchar_t* Name;
    void (*Start)();  // null: nothing to do
    void (*Stop)();
};

// The units in start order.
std::span<const TLibraryUnit> ImagingUnits();
// Starts every unit in order; on a failure the units already started are
// stopped again and the failure goes on.
void StartImagingLibrary();
// Stops the started units in reverse order.
void StopImagingLibrary();
