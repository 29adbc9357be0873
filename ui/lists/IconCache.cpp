/*
 * Adds a program's shell icon to the view's image lists and remembers its index by lower-cased
 * path, so the shell is asked only on a miss.
 */
#include "ui/lists/IconCache.h"

#include <windows.h>

#include <shellapi.h>

#include "toolkit/core/SysUtils.h"
#include "toolkit/graphics/GdiScopes.h"
#include "toolkit/graphics/ImageList.h"

int AddShellSmallIcon(const std::wstring& path, TCustomImageList* list, TCustomImageList* selList) {
    if (!list) return -1;
    SHFILEINFOW info{};
    const UINT flags = SHGFI_ICON | SHGFI_SMALLICON | SHGFI_USEFILEATTRIBUTES | SHGFI_TYPENAME | SHGFI_SYSICONINDEX;
    if (!SHGetFileInfoW(path.c_str(), 0, &info, sizeof info, flags) || !info.hIcon) return -1;
    // The image lists keep their own copies of the icon, so the shell's handle is left to
    // UniqueIcon.
    const UniqueIcon icon(info.hIcon);
    const int index = ImageList_ReplaceIcon(list->Handle(), -1, icon.get());
    // The selected-row list gets the icon only when the main list took it.
    if (index >= 0 && selList) ImageList_ReplaceIcon(selList->Handle(), -1, icon.get());
    return index;
}

int TIconCache::IndexOf(const std::wstring& path) {
    const std::wstring key = AnsiLowerCase(path);
    const auto found = cache_.find(key);
    if (found != cache_.end()) return found->second;
    const int index = AddShellSmallIcon(path, list_, selList_);
    // A failed lookup is not stored, so it is tried again next time.
    if (index >= 0) cache_.emplace(key, index);
    return index;
}
