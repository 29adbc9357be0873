// PNG files made by netpbm and ImageMagick, and libpng's own pngtest.png,
// decoded by the picture class and compared with pngtopam's decode under the
// class's rules: 16-bit samples truncated to 8 bits, the gamma table when the
// file has gAMA, alpha kept only for RGBA, palette images compared by colour,
// a tRNS key compared with the bitmap's transparent colour.
#include <gtest/gtest.h>

#include "imaging/acPNG.h"
#include "tests/imaging/ImagingTestSupport.h"

using namespace imaging_test;

namespace {

// Header fields of a PAM file, and every sample in row order with depth samples per pixel.
struct Pam {
    int width = 0, height = 0, depth = 0, maxval = 0;
    std::vector<uint32_t> samples;
};

// Reads header lines by keyword until ENDHDR, then width*height*depth samples, each one byte or,
// when maxval is above 255, two bytes with the high byte first; stopping at the end of the data
// gives fewer samples, which the size ASSERT in the test catches.
Pam ReadPam(const std::string& path) {
    const std::string data = ReadText(path);
    Pam pam;
    size_t pos = 0;
    while (pos < data.size()) {
        const size_t end = data.find('\n', pos);
        const std::string line = data.substr(pos, end - pos);
        pos = end + 1;
        std::istringstream words(line);
        std::string key;
        words >> key;
        if (key == "WIDTH") words >> pam.width;
        if (key == "HEIGHT") words >> pam.height;
        if (key == "DEPTH") words >> pam.depth;
        if (key == "MAXVAL") words >> pam.maxval;
        if (key == "ENDHDR") break;
    }
    const size_t count = static_cast<size_t>(pam.width) * pam.height * pam.depth;
    const bool wide = pam.maxval > 255;
    // For two-byte samples, pos + 1 < size makes sure both bytes are there.
    for (size_t i = 0; i < count && pos + (wide ? 1 : 0) < data.size(); ++i) {
        uint32_t v = static_cast<uint8_t>(data[pos++]);
        if (wide) v = v << 8 | static_cast<uint8_t>(data[pos++]);
        pam.samples.push_back(v);
    }
    return pam;
}

// Empty when VX_PNG_REFS is unset, and the test then skips.
std::string RefsDir() {
    const char* v = std::getenv("VX_PNG_REFS");
    std::string dir = v ? v : "";
    return dir;
}

TEST(ToolReferences, EveryFileMatchesPngtopam) {
    const std::string dir = RefsDir();
    if (dir.empty()) GTEST_SKIP() << "VX_PNG_REFS not set";
    // index.txt holds one PNG name per line, blank lines skipped, and each name has a .pam file
    // beside it.
    std::istringstream index(ReadText(dir + "/index.txt"));
    std::string name;
    int files = 0;
    while (std::getline(index, name)) {
        if (name.empty()) continue;
        ++files;
        SCOPED_TRACE(name);
        TPNGGraphic png;
        png.LoadFromFile(std::wstring(dir.begin(), dir.end()) + L"/" + std::wstring(name.begin(), name.end()));
        const Pam pam = ReadPam(dir + "/" + name + ".pam");
        ASSERT_EQ(png.Width(), pam.width);
        ASSERT_EQ(png.Height(), pam.height);
        ASSERT_EQ(pam.samples.size(), static_cast<size_t>(pam.width) * pam.height * pam.depth);
        const bool gamma = (png.ImageProperties.Options & ioUseGamma) != 0;
        const TColorScheme scheme = png.ImageProperties.ColorScheme;
        // Only grey and RGB images that are transparent carry a tRNS colour key, as opposed to
        // palette or alpha images.
        const bool keyed = png.Transparent() && (scheme == csG || scheme == csRGB);
        // Scales a sample to 8 bits by truncating division, e.g. maxval 15 and v = 7 gives 1785 /
        // 15 = 119.
        auto to8 = [&](uint32_t v) -> uint32_t {
            if (pam.maxval == 65535) return v * 255 / 65535;
            if (pam.maxval == 255) return v;
            return v * 255 / static_cast<uint32_t>(pam.maxval);
        };
        // The gamma table is applied to the 8-bit value, and only when the picture set ioUseGamma.
        auto g = [&](uint32_t v) -> uint32_t { return gamma ? png.ColorManager()->Gamma(static_cast<int>(v)) : v; };
        const std::vector<Pixel32> pixels = png.ReadPixels();
        int mismatches = 0;
        for (int i = 0; i < pam.width * pam.height && mismatches < 5; ++i) {
            const uint32_t* s = &pam.samples[static_cast<size_t>(i) * pam.depth];
            const bool grey = pam.depth <= 2;
            // Depth 1 or 2 means grey or grey plus alpha, so s[0] gives all three channels; want
            // is packed as 0x00RRGGBB.
            const uint32_t r = g(to8(s[0])), gr = g(to8(grey ? s[0] : s[1])), b = g(to8(grey ? s[0] : s[2]));
            const uint32_t want = b | gr << 8 | r << 16;
            const Pixel32 got = pixels[static_cast<size_t>(i)];
            if ((got & 0xFFFFFF) != want) {
                ++mismatches;
                ADD_FAILURE() << "pixel " << i << " got " << std::hex << (got & 0xFFFFFF) << " want " << want;
            }
            // Alpha is compared only for 32-bit bitmaps, where it is the last sample of the pixel.
            if (png.PixelFormat() == pf32bit && (got >> 24) != to8(s[pam.depth - 1])) {
                ++mismatches;
                ADD_FAILURE() << "alpha of pixel " << i;
            }
            // pngtopam turns the key into alpha 0; the class keeps it as the
            // bitmap's transparent colour.
            if (keyed && s[pam.depth - 1] == 0) {
                EXPECT_EQ(static_cast<TColor>(ColorFromPixel(got)), png.TransparentColor());
            }
        }
    }
    // At least 31 reference files must have been listed and checked.
    EXPECT_GT(files, 30);
}

}  // namespace
