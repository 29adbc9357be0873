// GDI+ for the whole process: started once, shut down at the end.
#pragma once

#include <windows.h>

// What the first start hands to GdiplusStartup.
struct TGdiPlusStartupInput {
    UINT32 Version = 1;
    void* DebugCallback = nullptr;
    BOOL SuppressBackgroundThread = FALSE;
    BOOL SuppressExternalCodecs = FALSE;
};

// Starts GDI+ when this is the first call; every call needs a matching
// GdiPlusShutdown. Returns false when gdiplus.dll could not be started.
bool GdiPlusStartup();
// The same with the input (and the output that receives the notification
// hook entries) that the first start uses; later calls only count a user.
bool GdiPlusStartup(const TGdiPlusStartupInput& input, void* output);
// Calls GdiplusStartup again with the first start's input and output and
// keeps the new token (for code that found GDI+ not running).
bool GdiPlusRestart();
// Stops GDI+ when the last user has gone.
void GdiPlusShutdown();
// Whether GDI+ is running.
bool GdiPlusActive();
