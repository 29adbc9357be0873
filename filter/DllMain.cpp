// The provider library as Windows loads it: attach with the real system
// calls, detach according to how the library goes away.
#include <windows.h>

#include "filter/FilterPlatform.h"
#include "filter/ProcessState.h"

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    try {
        if (reason == DLL_PROCESS_ATTACH) {
            FilterPlatform platform = DefaultFilterPlatform();
            platform.module = instance;
            AttachProcess(platform);
        } else if (reason == DLL_PROCESS_DETACH) {
            // A non-null reserved pointer means the process is ending.
            DetachProcess(reserved != nullptr);
        }
    } catch (...) {
        // Dropped: the state that writes the lines is what failed here, and
        // the loader must be answered either way.
    }
    return TRUE;
}
