// The product run out of process on its own registry tree: the tree as the
// tool's -ikeys leaves it, and the end of a started user interface.
#pragma once

#include <windows.h>

#include "common/Constants.h"
#include "common/Handles.h"
#include "common/RegistryStore.h"
#include "tests/ui/ProcessSupport.h"

// The tree as the tool's -ikeys leaves it, asking about unknown programs,
// with protection on.
inline void ResetProductTree() {
    StoreDeleteTree(L"");
    for (const wchar_t* key : {kKeyRulesOld, kKeyApps, kKeyTraffData, kKeyConnections, kKeyEvents, kKeySettings})
        StoreCreateKey(key);
    StoreWriteString(kKeySettings, L"TrafBlockMode", L"1");
    StoreWriteString(kKeySettings, L"GuardState", L"1");
}

// The kill request, as the tool's -killui sends it; a program that does not
// go in time is ended with the child.
inline void EndUserInterface(ChildProcess& ui) {
    UniqueHandle kill(CreateMutexW(nullptr, TRUE, kKillRequestMutexName));
    ui.WaitForExit(5000);
    ui.Stop();
}
