// Extraction benchmark: extracts a whole archive file with the zip archiver
// and prints the seconds it took (the archive opened, every item written).
//
//   zip_bench ARCHIVE OUTDIR
#include <windows.h>
#include <shellapi.h>

#include <cstdio>

#include "zip/ZipArchiver.h"

using namespace zc;

int main() {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (argc != 3) {
        std::fprintf(stderr, "usage: zip_bench ARCHIVE OUTDIR\n");
        return 2;
    }
    LARGE_INTEGER freq, start, stop;
    QueryPerformanceFrequency(&freq);
    QueryPerformanceCounter(&start);
    TZipArchiver arc;
    arc.SetFileName(argv[1]);
    arc.OpenArchive(kOpenReadOnly);
    arc.SetBaseDir(argv[2]);
    arc.Options()->CreateDirs = true;
    arc.Options()->OverwriteMode = omAlways;
    arc.Options()->FlushBuffers = false;
    arc.ExtractFiles(L"*.*", 511, L"");
    arc.CloseArchive();
    QueryPerformanceCounter(&stop);
    std::printf("%.3f\n", static_cast<double>(stop.QuadPart - start.QuadPart) / static_cast<double>(freq.QuadPart));
    LocalFree(argv);
    return 0;
}
