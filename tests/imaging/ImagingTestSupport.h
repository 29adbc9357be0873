// Paths of the PNG fixtures and small helpers of the image tests.
#pragma once

#include <windows.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "toolkit/graphics/Bitmap.h"

namespace imaging_test {

inline std::wstring Env(const char* name) {
    const char* v = std::getenv(name);
    std::string s = v ? v : "";
    return std::wstring(s.begin(), s.end());
}

inline std::wstring FixturePath(const std::string& name) {
    return Env("VX_IMAGING_FIXTURES") + L"/" + std::wstring(name.begin(), name.end());
}

// The Unix path of a fixture for std::ifstream under Wine (Z: maps the root).
inline std::string FixtureFile(const std::string& name) {
    const char* v = std::getenv("VX_IMAGING_FIXTURES");
    std::string dir = v ? v : "";
    if (dir.rfind("Z:", 0) == 0) dir = dir.substr(2);
    return "Z:" + dir + "/" + name;
}

inline std::string ReadText(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

inline uint32_t PixelAt(TBitmap& bmp, int x, int y) { return static_cast<const uint32_t*>(bmp.ScanLine(y))[x]; }

inline void FillPixels(TBitmap& bmp, uint32_t value) {
    for (int y = 0; y < bmp.Height(); ++y)
        for (int x = 0; x < bmp.Width(); ++x) static_cast<uint32_t*>(bmp.ScanLine(y))[x] = value;
}

}  // namespace imaging_test
