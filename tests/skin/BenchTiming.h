// The painting benchmarks' clock: the best of several runs of one painting,
// in milliseconds, with GDI's batch flushed inside the timing.
#pragma once

#include <windows.h>

#include <algorithm>

template <class F>
double BestOfRuns(int runs, F&& paint) {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    double best = 1e30;
    for (int run = 0; run < runs; ++run) {
        LARGE_INTEGER a, b;
        QueryPerformanceCounter(&a);
        paint();
        GdiFlush();
        QueryPerformanceCounter(&b);
        best = std::min(best, 1000.0 * static_cast<double>(b.QuadPart - a.QuadPart) / static_cast<double>(f.QuadPart));
    }
    return best;
}
