#include "skin/startup/SkinLibraryStartup.h"

#include <cstddef>

#include "imaging/Gradients.h"
#include "imaging/SkinCommands.h"
#include "imaging/WindowAnimation.h"
#include "imaging/records/sMaskData.h"
#include "skin/data/acGlow.h"
#include "skin/data/sSkinManager.h"
#include "skin/data/sStyleSimply.h"
#include "skin/dialogs/DialogProviderAnswers.h"
#include "skin/forms/FormProviderAnswers.h"
#include "skin/forms/HideAnimation.h"
#include "skin/forms/SkinnedForms.h"
#include "skin/forms/WindowSnapshots.h"
#include "skin/hooks/ScrollBarHook.h"
#include "skin/hooks/TabHooks.h"
#include "skin/hooks/sSkinMenus.h"
#include "skin/painting/ControlPartPainting.h"
#include "skin/painting/ItemPainting.h"

namespace {

// The units that look system functions up or set globals (the skin command
// senders, the animation flag with the layered-window check, the glow
// windows, the gradient painters' GradientFill), then the data and manager units in the order they link. The
// glow unit stood third in the image library's order; nothing depends on
// its place. sMaskData's tables and the texture painters keep nothing:
// nothing to prepare or free. The item painter's stop frees the work
// bitmaps it keeps. The tab hooks' stop frees the page hooks, the menu
// window hooks and the dialog provider list (the libraries the hooks use
// are loaded and freed by the scroll-bar hook's start and stop).
constexpr TLibraryUnit kUnits[] = {
    {L"SkinCommands", &InitializeSkinCommands, &FinalizeSkinCommands},
    {L"WindowAnimation", &InitializeWindowAnimation, &FinalizeWindowAnimation},
    {L"acGlow", &InitializeAcGlow, &FinalizeAcGlow},
    {L"WindowSnapshots", nullptr, &FinalizeWindowSnapshots},
    {L"HideAnimation", nullptr, &FinalizeHideAnimation},
    {L"Gradients", &InitializeGradients, nullptr},
    {L"TexturePainting", nullptr, nullptr},
    {L"sMaskData", nullptr, nullptr},
    {L"sSkinMenus", &InitializeSSkinMenus, &FinalizeSSkinMenus},
    {L"sStyleSimply", &InitializeSStyleSimply, &FinalizeSStyleSimply},
    {L"sSkinManager", &InitializeSSkinManager, &FinalizeSSkinManager},
    {L"ControlPartPainting", &InitializeControlPartPainting, &FinalizeControlPartPainting},
    {L"ScrollBarHook", &InitializeScrollBarHook, &FinalizeScrollBarHook},
    {L"ItemPainting", nullptr, &FinalizeItemPainting},
    {L"TabHooks", &InitializeTabHooks, &FinalizeTabHooks},
};

size_t startedUnits = 0;

// Stops what was started if a start fails half-way.
class StartScope {
public:
    ~StartScope() {
        if (!done) StopSkinLibrary();
    }
    bool done = false;
};

}  // namespace

std::span<const TLibraryUnit> SkinLibraryUnits() { return kUnits; }

void StartSkinLibrary() {
    // The rooms above answer what the rooms below ask of skinned forms,
    // dialogs and menus before any unit or manager asks.
    ConnectSkinnedMenus();
    ConnectFormProviders();
    ConnectDialogProviders();
    StartScope scope;
    for (; startedUnits < std::size(kUnits); ++startedUnits)
        if (kUnits[startedUnits].Start) kUnits[startedUnits].Start();
    scope.done = true;
    // Managers made before the start get what the rooms above give them.
    TsSkinManager::LibraryStarted();
}

void StopSkinLibrary() {
    // The creation hook goes before any unit stops: nothing made or freed
    // from here on (the program's exit with a manager alive) reaches it.
    if (startedUnits > 0) TsSkinManager::LibraryStopping();
    while (startedUnits > 0) {
        --startedUnits;
        if (kUnits[startedUnits].Stop) kUnits[startedUnits].Stop();
    }
}
