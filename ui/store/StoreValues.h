// Reading the values of one open key of the store: a list loads many records
// and opens each of them once.
#pragma once

#include <windows.h>

#include <string>

// A string value; "" when it is missing or not a string.
std::wstring ReadKeyString(HKEY key, const wchar_t* name);
// A DWORD value; false when it is missing or of another type.
bool ReadKeyDword(HKEY key, const wchar_t* name, DWORD& value);
