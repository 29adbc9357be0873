// The files the firewall needs beside the program, and which are missing.
#pragma once

#include <string>

// The missing names joined by ", " in the fixed order: "Quellmark.dll",
// "Morvex.exe", "VantrelixFWSvc.exe", then, on 64-bit Windows, "\x64\..."
// for the 64-bit provider and tool. folder ends with a backslash.
std::wstring MissingFirewallFiles(const std::wstring& folder, bool windows64);

// Whether Windows is 64-bit: always for the x64 build, through WOW64 for
// the 32-bit one.
bool WindowsIs64Bit();
