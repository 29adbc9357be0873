// A library that does nothing, built as the provider is: what loading any
// library costs a program, beside which the provider's load is measured.
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
