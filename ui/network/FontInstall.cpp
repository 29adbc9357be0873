/*
 * Extracts the font files from a zip stream into the fonts folder. Each font that lands there is
 * registered under fontsKey by the display name from FontFiles and added to the session with
 * AddFontResourceW. If the archive does not open, nothing happens. If there is no key, nothing is
 * extracted. lastTarget is left holding the path of the last archive item examined.
 */
#include "ui/network/FontInstall.h"

#include "common/RegistryStore.h"
#include "toolkit/core/FileUtils.h"
#include "zip/ZipArchiver.h"

const std::array<TFontFile, 11> FontFiles = {{
    {L"RobotoCondensed-Bold.ttf", L"Roboto Condensed Bold (TrueType)"},
    {L"RobotoCondensed-BoldItalic.ttf", L"Roboto Condensed Bold Italic (TrueType)"},
    {L"RobotoCondensed-Italic.ttf", L"Roboto Condensed Italic (TrueType)"},
    {L"RobotoCondensed-Light.ttf", L"Roboto Condensed Light (TrueType)"},
    {L"RobotoCondensed-LightItalic.ttf", L"Roboto Condensed Light Italic (TrueType)"},
    {L"RobotoCondensed-Regular.ttf", L"Roboto Condensed Regular (TrueType)"},
    {L"NeoSansCyr-Regular.ttf", L"Neo Sans Cyr Regular (TrueType)"},
    {L"NeoSansCyr-Italic.ttf", L"Neo Sans Cyr Italic (TrueType)"},
    {L"NeoSansCyr-Light.ttf", L"Neo Sans Cyr Light (TrueType)"},
    {L"NeoSansCyr-LightItalic.ttf", L"Neo Sans Cyr Light Italic (TrueType)"},
    {L"NeoSansCyr-Medium.ttf", L"Neo Sans Cyr Medium (TrueType)"},
}};

namespace {

// True only for an existing file, not a directory. A missing path gives INVALID_FILE_ATTRIBUTES.
bool FilePresent(const std::wstring& path) {
    DWORD attr = GetFileAttributesW(path.c_str());
    return attr != INVALID_FILE_ATTRIBUTES && !(attr & FILE_ATTRIBUTE_DIRECTORY);
}

// Returns null for a file not listed in FontFiles. Such a font still gets AddFontResourceW but no
// registry value.
const wchar_t* DisplayNameOf(const std::wstring& file) {
    for (const TFontFile& font : FontFiles)
        if (file == font.file) return font.displayName;
    return nullptr;
}

}  // namespace

void InstallFonts(zc::TZipArchiver& zip, TStream& archive, const std::wstring& fontsFolder, HKEY fontsKey,
                  std::wstring& lastTarget) {
    zip.OpenArchive(&archive, false);
    if (!zip.Active()) return;
    zip.SetBaseDir(fontsFolder);
    if (!fontsKey) {
        zip.CloseArchive();
        return;
    }
    zc::TZcArchiveItem item;
    for (bool found = zip.FindFirst(L"*.*", item, faAnyFile); found; found = zip.FindNext(item)) {
        // The folder is joined to the name directly, so fontsFolder must end with a path
        // separator.
        const std::wstring target = fontsFolder + item.FileName;
        lastTarget = target;
        // A font already present is neither overwritten nor registered again.
        if (FilePresent(target)) continue;
        zip.ExtractFiles(item.StoredPath + item.FileName);
        // If extraction produced no file, this font is skipped and the next item is tried.
        if (!FilePresent(target)) continue;
        const wchar_t* display = DisplayNameOf(item.FileName);
        if (display) StoreWriteKeyString(fontsKey, display, item.FileName);
        AddFontResourceW(target.c_str());
    }
    zip.CloseArchive();
}
