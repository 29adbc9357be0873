// Rebuild benchmark: opens an archive of minimal entries that has no central
// directory (every entry streamed: descriptor flag set, no descriptor), so
// the directory is rebuilt from the local headers, and prints the seconds the
// open took from a file and from memory. The target is under 1 s for 80 000.
//
//   zip_rebuild_bench [ENTRIES]
#include <windows.h>
// after windows.h, which it needs
#include <shellapi.h>

#include <cstdio>
#include <string>

#include "common/Handles.h"
#include "zip/ZipArchiver.h"

using namespace zc;

namespace {

template <class T>
void Put(std::string& s, T v) {
    s.append(reinterpret_cast<const char*>(&v), sizeof(T));
}

std::string StreamedArchive(int entries) {
    std::string out;
    char name[16];
    for (int i = 0; i < entries; ++i) {
        int n = std::snprintf(name, sizeof name, "f%06d", i);
        Put<uint32_t>(out, 0x04034B50);
        Put<uint16_t>(out, 20);
        Put<uint16_t>(out, 0x0008);
        Put<uint16_t>(out, 0);
        Put<uint16_t>(out, 0x6000);
        Put<uint16_t>(out, 0x5221);
        for (int k = 0; k < 3; ++k) Put<uint32_t>(out, 0);
        Put<uint16_t>(out, static_cast<uint16_t>(n));
        Put<uint16_t>(out, 0);
        out.append(name, static_cast<size_t>(n));
    }
    return out;
}

double Seconds(const LARGE_INTEGER& a, const LARGE_INTEGER& b, const LARGE_INTEGER& freq) {
    return static_cast<double>(b.QuadPart - a.QuadPart) / static_cast<double>(freq.QuadPart);
}

}  // namespace

int main() {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    const int entries = argc > 1 ? _wtoi(argv[1]) : 80000;
    LocalFree(argv);
    const std::string bytes = StreamedArchive(entries);

    wchar_t temp[MAX_PATH], file[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    GetTempFileNameW(temp, L"zrb", 0, file);
    {
        UniqueFile f(CreateFileW(file, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
        DWORD put = 0;
        WriteFile(f.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr);
    }

    LARGE_INTEGER freq, a, b, c, d;
    QueryPerformanceFrequency(&freq);
    int fromFile = 0, fromMemory = 0;
    QueryPerformanceCounter(&a);
    {
        TZipArchiver arc;
        arc.SetFileName(file);
        arc.OpenArchive(kOpenReadOnly);
        fromFile = arc.DirManager()->CDir->Count();
        arc.CloseArchive();
    }
    QueryPerformanceCounter(&b);
    TMemoryStream ms;
    ms.Write(bytes.data(), static_cast<int32_t>(bytes.size()));
    QueryPerformanceCounter(&c);
    {
        TZipArchiver arc;
        arc.OpenArchive(&ms, false);
        fromMemory = arc.DirManager()->CDir->Count();
        arc.CloseArchive();
    }
    QueryPerformanceCounter(&d);
    DeleteFileW(file);
    std::printf("rebuild of %d entries without a directory: file %.3f s (%d items), memory %.3f s (%d items)\n",
                entries, Seconds(a, b, freq), fromFile, Seconds(c, d, freq), fromMemory);
    return fromFile == entries && fromMemory == entries ? 0 : 1;
}
