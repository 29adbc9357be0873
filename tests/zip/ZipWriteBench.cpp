// Writing benchmark: adds every file below a folder to a new archive with the
// zip archiver's AddFiles, or one file to an existing archive, and prints the
// seconds it took and the bytes the archive grew by.
//
//   zip_write_bench create FOLDER ARCHIVE MODE [PASSWORD]   (a password: AES-256)
//   zip_write_bench append FILE ARCHIVE
#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "common/Handles.h"
#include "common/Text.h"
#include "tests/zip/TestZip.h"
#include "zip/ZipArchiver.h"

using namespace zc;

namespace {

int64_t FileSize(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA d;
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &d)) return 0;
    return static_cast<int64_t>(d.nFileSizeHigh) << 32 | d.nFileSizeLow;
}

// The sources stay open until the commit has read them.
std::vector<std::unique_ptr<TFileStream>> sources;

void AddFile(TZipArchiver& arc, const std::wstring& path, const std::wstring& name) {
    sources.push_back(std::make_unique<TFileStream>(path, fmOpenRead | fmShareDenyWrite));
    arc.AddFromStream(name, sources.back().get(), false);
}

}  // namespace

int main() {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    const std::wstring command = argc > 1 ? argv[1] : L"";
    if (!((command == L"create" && (argc == 5 || argc == 6)) || (command == L"append" && argc == 4))) {
        std::fprintf(stderr, "usage: zip_write_bench create FOLDER ARCHIVE MODE [PASSWORD]\n"
                             "       zip_write_bench append FILE ARCHIVE\n");
        return 2;
    }
    const std::wstring archive = argv[3];
    const int64_t before = FileSize(archive);
    LARGE_INTEGER freq, start, stop;
    QueryPerformanceFrequency(&freq);
    QueryPerformanceCounter(&start);
    TZipArchiver arc;
    TZcScriptedDialogs quiet;
    arc.Dialogs = &quiet;
    arc.SetFileName(archive);
    arc.Options()->FlushBuffers = false;
    if (command == L"create") {
        arc.OpenArchive(kOpenCreate);
        arc.SetCompressionMode(_wtoi(argv[4]));
        if (argc == 6) {
            arc.SetEncryptionMethod(caAES_256);
            arc.SetPassword(WideToCodePage(argv[5], CP_ACP));
        }
        // Every file below the folder, found by the archiver's own scan, in
        // one commit.
        arc.SetBaseDir(argv[2]);
        arc.Options()->Recurse = true;
        arc.AddFiles(L"*.*");
    } else {
        arc.OpenArchive(kOpenReadWrite);
        AddFile(arc, argv[2], ZcExtractFileName(argv[2]));
    }
    const bool ok = arc.CloseArchive();
    sources.clear();
    QueryPerformanceCounter(&stop);
    std::printf("%.3f %lld\n", static_cast<double>(stop.QuadPart - start.QuadPart) / static_cast<double>(freq.QuadPart),
                static_cast<long long>(FileSize(archive) - before));
    LocalFree(argv);
    return ok ? 0 : 1;
}
