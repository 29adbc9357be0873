// Extraction benchmark: extracts a whole archive file with the zip archiver
// and prints the seconds it took (the archive opened, every item written).
//
//   zip_bench ARCHIVE OUTDIR [--floor]
//
// With --floor it writes the same files (same names, folders and sizes) from
// a zero buffer with plain file calls instead: what any program pays under
// Wine to create these files, without reading or inflating anything.
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <vector>

#include "common/Handles.h"
#include "zip/ZipArchiver.h"

using namespace zc;

namespace {

void WriteFloor(TZipArchiver& arc, const std::wstring& outDir) {
    std::vector<char> zeros(0x100000);
    TZcArchiveItem item;
    for (bool found = arc.FindFirst(L"*.*", item, 511, L""); found; found = arc.FindNext(item)) {
        std::wstring folder = AppendSlash(outDir) + item.StoredPath;
        ForceDirs(folder);
        if (item.ExternalFileAttributes & kAttrDirectory) continue;
        UniqueFile f(CreateFileW((folder + item.FileName).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                 CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
        for (int64_t left = item.UncompressedSize; left > 0;) {
            DWORD n = static_cast<DWORD>(left < static_cast<int64_t>(zeros.size()) ? left : zeros.size()), put = 0;
            if (!WriteFile(f.get(), zeros.data(), n, &put, nullptr) || put == 0) break;
            left -= put;
        }
        FILETIME t{0, 0x01D00000};
        SetFileTime(f.get(), nullptr, nullptr, &t);
    }
}

}  // namespace

int main() {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (argc != 3 && !(argc == 4 && std::wstring(argv[3]) == L"--floor")) {
        std::fprintf(stderr, "usage: zip_bench ARCHIVE OUTDIR [--floor]\n");
        return 2;
    }
    LARGE_INTEGER freq, start, stop;
    QueryPerformanceFrequency(&freq);
    QueryPerformanceCounter(&start);
    TZipArchiver arc;
    arc.SetFileName(argv[1]);
    arc.OpenArchive(kOpenReadOnly);
    if (argc == 4) {
        WriteFloor(arc, argv[2]);
    } else {
        arc.SetBaseDir(argv[2]);
        arc.Options()->CreateDirs = true;
        arc.Options()->OverwriteMode = omAlways;
        arc.Options()->FlushBuffers = false;
        arc.ExtractFiles(L"*.*", 511, L"");
    }
    arc.CloseArchive();
    QueryPerformanceCounter(&stop);
    std::printf("%.3f\n", static_cast<double>(stop.QuadPart - start.QuadPart) / static_cast<double>(freq.QuadPart));
    LocalFree(argv);
    return 0;
}
