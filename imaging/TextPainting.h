// Text routines of the skinned controls' captions.
#pragma once

#include <windows.h>

#include <string>

// The system's DrawTextW of the whole string (its length passed, so embedded
// characters and the end are never guessed).
int DrawTextStr(HDC dc, const std::wstring& text, RECT& r, UINT flags);
