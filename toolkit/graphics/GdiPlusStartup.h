// GDI+ for the whole process: started once, shut down at the end.
#pragma once

// Starts GDI+ when this is the first call; every call needs a matching
// GdiPlusShutdown. Returns false when gdiplus.dll could not be started.
bool GdiPlusStartup();
// Stops GDI+ when the last user has gone.
void GdiPlusShutdown();
// Whether GDI+ is running.
bool GdiPlusActive();
