// The updater object: what the program knows about its updates (the time of
// the last completed one and a newer version known to exist), kept in step
// with the product key's "Update" values.
#pragma once

#include <string>

#include "toolkit/core/Object.h"

class TMyUpdater : public TObject {
public:
    TMyUpdater();

    // True when As1 names a newer version than As2: up to four dotted
    // numbers compared from the left; equal versions, and any part that is
    // no number, give False.
    static bool CompareVerStr(std::wstring As1, std::wstring As2);

    // AvalableVer := AVer, and the same into "Update" "avalablever".
    void SetAvalableVer(const std::wstring& AVer);

    // Local date and time (day count) of the last completed update.
    double LastUpdateTime = 0;
    // The newer version known to exist; empty when none.
    std::wstring AvalableVer;
};

extern TMyUpdater* MyUpdater;
