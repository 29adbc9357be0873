// The program icons of the list views: the shell's small icon of a path,
// added to an image list for normal rows and to one for selected rows, and
// remembered by the lower-cased path so each program is asked for once.
#pragma once

#include <map>
#include <string>

class TCustomImageList;

// The shell's small icon of the path's file (the file need not exist: its
// type decides) added to list and, when given, to selList. -1 when the
// shell gives none.
int AddShellSmallIcon(const std::wstring& path, TCustomImageList* list, TCustomImageList* selList = nullptr);

class TIconCache {
public:
    TIconCache(TCustomImageList* list, TCustomImageList* selList) : list_(list), selList_(selList) {}
    // The image of the path; an icon the shell does not give is asked for
    // again next time.
    int IndexOf(const std::wstring& path);
    // Forgets every path (the lists are cleared by their owner).
    void Clear() { cache_.clear(); }
    int Count() const { return static_cast<int>(cache_.size()); }

private:
    TCustomImageList* list_;
    TCustomImageList* selList_;
    std::map<std::wstring, int> cache_;
};
