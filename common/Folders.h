// The folder lookups shared by the provider and the tool.
#pragma once

#include <string>

// SHGetFolderPathW for the CSIDL with a trailing backslash; a failed lookup
// gives a lone backslash, which matches no program path.
std::wstring GetSpecialFolder(int csidl);

// SHGetSpecialFolderPathW without creating the folder; "" on failure.
std::wstring GetShellFolder(int csidl);

// Common Documents + "VantrelixFirewall\", created with its missing parents
// when create is set. Kept while the folder exists, looked up again after it
// was deleted. Returns what was built so far on failure.
std::wstring GetDataFolder(bool create = true);

// Where GetDataFolder finds Common Documents. Tests point it at a scratch
// folder; nullptr restores the shell lookup.
using ShellFolderSource = std::wstring (*)(int csidl);
void SetShellFolderSource(ShellFolderSource source);

// True when the path names an existing directory.
bool DirectoryExistsW(const std::wstring& path);

// Creates the folder and every missing parent; true when it exists afterwards.
bool ForceDirectoriesW(const std::wstring& path);
