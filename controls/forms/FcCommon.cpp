/*
 * Counts start-up calls so the shared tables load on the first call and are released on the last.
 */
#include "controls/forms/FcCommon.h"

namespace {
int startCount = 0;
}

void FcCommonStartup() {
    // Only the first call, when the count goes from 0 to 1, reads the scheme and loads the tables;
    // later calls only raise the count.
    if (startCount++ > 0) return;
    ThemeColorScheme = ReadThemeColorScheme();
    LoadSharedTables();
}

void FcCommonShutdown() {
    // A call while the count is already zero does nothing, so surplus shutdowns cannot release
    // twice; the tables are released only when the count drops back to zero.
    if (startCount == 0 || --startCount > 0) return;
    ReleaseSharedTables();
}
