// The table of what the form room asks of skinned dialogs.
#include "skin/forms/SkinnedDialogs.h"

TSkinnedDialogs& SkinnedDialogs() {
    static TSkinnedDialogs table;
    return table;
}
