// Decodes PNG files with the picture class and prints the best in-process
// time of a few loads in milliseconds, one line per file: "NAME MS".
#include <windows.h>

#include <cstdio>
#include <string>

#include "imaging/acPNG.h"

int wmain(int argc, wchar_t** argv) {
    for (int i = 1; i < argc; ++i) {
        double best = 1e30;
        for (int run = 0; run < 3; ++run) {
            LARGE_INTEGER f, a, b;
            QueryPerformanceFrequency(&f);
            QueryPerformanceCounter(&a);
            TPNGGraphic png;
            png.LoadFromFile(argv[i]);
            QueryPerformanceCounter(&b);
            const double ms = 1000.0 * static_cast<double>(b.QuadPart - a.QuadPart) / static_cast<double>(f.QuadPart);
            if (ms < best) best = ms;
        }
        std::wprintf(L"%ls %.1f\n", argv[i], best);
    }
    return 0;
}
