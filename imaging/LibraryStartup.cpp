#include "imaging/LibraryStartup.h"

#include <cstddef>

#include "imaging/AlphaImageList.h"
#include "imaging/acPNG.h"
#include "imaging/acShellCtrls.h"
#include "imaging/acntUtils.h"
#include "imaging/sConst.h"
#include "imaging/sMessages.h"

namespace {

// The glow unit reads the skin manager, so it starts in the skin library's
// list (skin/startup/SkinLibraryStartup.cpp), after this one; nothing here
// depends on its place.
constexpr TLibraryUnit kUnits[] = {
    {L"sConst", &InitializeSConst, nullptr},
    {L"sMessages", &InitializeSMessages, nullptr},
    {L"AlphaImageList", &InitializeStandardGlyphs, &FinalizeStandardGlyphs},
    {L"acShellCtrls", &InitializeAcShellCtrls, &FinalizeAcShellCtrls},
    {L"acntUtils", &InitializeAcntUtils, &FinalizeAcntUtils},
    {L"acPNG", &InitializeAcPNG, &FinalizeAcPNG},
};

size_t startedUnits = 0;

// Stops what was started if a start fails half-way.
class StartScope {
public:
    ~StartScope() {
        if (!done) StopImagingLibrary();
    }
    bool done = false;
};

}  // namespace

std::span<const TLibraryUnit> ImagingUnits() { return kUnits; }

void StartImagingLibrary() {
    StartScope scope;
    for (; startedUnits < std::size(kUnits); ++startedUnits)
        if (kUnits[startedUnits].Start) kUnits[startedUnits].Start();
    scope.done = true;
}

void StopImagingLibrary() {
    while (startedUnits > 0) {
        --startedUnits;
        if (kUnits[startedUnits].Stop) kUnits[startedUnits].Stop();
    }
}
