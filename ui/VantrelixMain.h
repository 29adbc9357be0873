// The program's main block: the start-up waits, the single instance, the
// hand-over to a running instance, the windows and the message loop.
#pragma once

#include <string>
#include <vector>

// Started by the service with "-srvstart" and the session number.
inline constexpr wchar_t kServiceStartSwitch[] = L"-srvstart";

// The second argument as given, and read as a number (0 when it is none).
extern std::wstring SessionArgument;
extern int SessionNumber;

// The windows in the order the program creates them, the main window first
// (the dialog window's bridges installed, the question poll on), and freed in
// reverse order, each global cleared.
void CreateProgramWindows();
void FreeProgramWindows();

// Frees one window and clears its global.
template <class T>
void FreeWindow(T*& form) {
    if (!form) return;
    form->Free();
    form = nullptr;
}

// args are the command-line arguments without the program name. Returns
// the exit code.
int VantrelixMain(const std::vector<std::wstring>& args);
