// The table of what the lower rooms ask of skinned forms, dialogs and menus.
#include "skin/data/SkinnedWindows.h"

TSkinnedWindows& SkinnedWindows() {
    static TSkinnedWindows table;
    return table;
}

TCustomForm* ProviderFormOf(const TObject* Owner) {
    return Owner && SkinnedWindows().providerForm ? SkinnedWindows().providerForm(Owner) : nullptr;
}

bool IsSkinProvider(const TObject* Owner) {
    return Owner && SkinnedWindows().isProvider && SkinnedWindows().isProvider(Owner);
}

TCustomForm* MDIMainForm() {
    TObject* provider = SkinnedWindows().mdiProvider ? SkinnedWindows().mdiProvider() : nullptr;
    return ProviderFormOf(provider);
}
