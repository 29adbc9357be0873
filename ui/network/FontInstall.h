// Installing the program's own fonts from the archive stored in it.
#pragma once

#include <windows.h>

#include <array>
#include <string>

class TStream;
namespace zc {
class TZipArchiver;
}

struct TFontFile {
    const wchar_t* file;
    const wchar_t* displayName;
};
// The archive's fonts in its order. Files the archive lacks are never found.
extern const std::array<TFontFile, 11> FontFiles;

// The system's font list, in the process's own registry view.
inline constexpr wchar_t kSystemFontsKey[] = L"Software\\Microsoft\\Windows NT\\CurrentVersion\\Fonts";

// Extracts each font of the archive that fontsFolder (with a trailing
// backslash) lacks, registers it under its display name in fontsKey and
// adds it to the system. A file the archiver fails on is skipped. lastTarget
// holds the path handled last, for the error line. Raises on other failures.
void InstallFonts(zc::TZipArchiver& zip, TStream& archive, const std::wstring& fontsFolder, HKEY fontsKey,
                  std::wstring& lastTarget);
