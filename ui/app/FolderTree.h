// Removing a folder with everything in it (the updater clears its folder).
#pragma once

#include <string>

// Deletes every entry below folder, descending into subfolders whatever
// their other attributes; read-only entries lose that attribute first and a
// reparse point (a link to a folder elsewhere) is removed itself, never
// followed. With remove set the folder itself goes too. The result is the
// outcome of the last entry handled, true when there was none.
bool DeleteFolderTree(const std::wstring& folder, bool remove);
