// Desktop composition, asked of DWMAPI.DLL, which is loaded by name on first
// use (systems without it count as composition off).
#pragma once

// Whether desktop composition is on: calls DwmCompositionQuery.
bool IsDwmCompositionOn();
// The query IsDwmCompositionOn makes; tests replace it.
extern bool (*DwmCompositionQuery)();
// The system's answer: false when the library or its function is missing.
bool SystemDwmCompositionQuery();
