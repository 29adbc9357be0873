// What the archiver asks of the system about the disks its volumes go to:
// the drive type, the free space, the volume label and flushing a volume
// file. One struct of function pointers, so a test can make a folder behave
// as a removable disk of a given size and see the labels that were set.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

namespace zc {

struct TZcPlatform {
    // GetDriveTypeW of a root such as "C:\".
    UINT (*DriveType)(const std::wstring& root) = nullptr;
    // Bytes available to the caller on the drive that holds path; -1 when the
    // system cannot tell (no GetDiskFreeSpaceExW, or the call failed).
    int64_t (*FreeSpace)(const std::wstring& path) = nullptr;
    // SetVolumeLabelW; false when the label could not be set.
    bool (*SetVolumeLabel)(const std::wstring& root, const std::wstring& label) = nullptr;
    // FlushFileBuffers of an open volume file.
    bool (*FlushFile)(HANDLE file) = nullptr;
};

// The system's calls.
TZcPlatform DefaultZcPlatform();
// The calls in use; tests assign to it and put the default back.
TZcPlatform& ZcPlatform();

// "C:\" for "C:\folder\name.zip"; empty when the name has no drive letter.
std::wstring DriveRoot(const std::wstring& path);

}  // namespace zc
