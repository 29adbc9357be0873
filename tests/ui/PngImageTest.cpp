// The user interface's PNG picture: resources by name, its colour and alpha
// rows, drawing with alpha and the 32-bit bitmap it gives; and the pictures
// the tests write of what they show, read back by it.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "imaging/PngImage.h"
#include "tests/support/Scratch.h"
#include "tests/toolkit/WindowTestSupport.h"
#include "tests/ui/PngWrite.h"
#include "toolkit/graphics/Canvas.h"

namespace {

std::unique_ptr<TPngImage> Load(const wchar_t* name) {
    auto png = std::make_unique<TPngImage>();
    png->LoadFromResourceName(GetModuleHandleW(nullptr), name);
    return png;
}

// The pictures' pixels as make_png_fixtures.py writes them: r, g, b, a.
constexpr uint8_t kRgba[2][3][4] = {{{200, 10, 20, 255}, {30, 180, 40, 128}, {50, 60, 220, 0}},
                                    {{1, 2, 3, 4}, {250, 251, 252, 253}, {90, 100, 110, 64}}};

TEST(PngImageTest, ColourAndAlphaRowsHoldThePicturesPixels) {
    auto png = Load(L"PNGRGBA");
    ASSERT_EQ(png->Width(), 3);
    ASSERT_EQ(png->Height(), 2);
    EXPECT_TRUE(png->HasAlpha());
    for (int y = 0; y < 2; ++y) {
        const uint8_t* colours = png->Scanline(y);
        const uint8_t* alpha = png->AlphaScanline(y);
        ASSERT_NE(alpha, nullptr);
        for (int x = 0; x < 3; ++x) {
            SCOPED_TRACE(testing::Message() << x << "," << y);
            EXPECT_EQ(colours[3 * x], kRgba[y][x][2]);
            EXPECT_EQ(colours[3 * x + 1], kRgba[y][x][1]);
            EXPECT_EQ(colours[3 * x + 2], kRgba[y][x][0]);
            EXPECT_EQ(alpha[x], kRgba[y][x][3]);
        }
    }
}

TEST(PngImageTest, PicturesWithoutAlphaHaveNoAlphaRows) {
    struct Case {
        const wchar_t* name;
        int width, height;
        uint8_t b, g, r;  // of the last pixel
    };
    for (const Case& c : {Case{L"PNGRGB", 2, 2, 51, 34, 17}, Case{L"PNGPAL", 2, 1, 60, 50, 40}}) {
        SCOPED_TRACE(testing::Message() << c.name);
        auto png = Load(c.name);
        ASSERT_EQ(png->Width(), c.width);
        ASSERT_EQ(png->Height(), c.height);
        EXPECT_FALSE(png->HasAlpha());
        EXPECT_EQ(png->AlphaScanline(0), nullptr);
        EXPECT_EQ(png->Alpha(0, 0), 255);
        const uint8_t* last = png->Scanline(c.height - 1) + 3 * (c.width - 1);
        EXPECT_EQ(last[0], c.b);
        EXPECT_EQ(last[1], c.g);
        EXPECT_EQ(last[2], c.r);
    }
}

TEST(PngImageTest, MissingResourceRaisesAndKeepsThePicture) {
    auto png = Load(L"PNGRGB");
    EXPECT_THROW(png->LoadFromResourceName(GetModuleHandleW(nullptr), L"NOSUCHPICTURE"), EResNotFound);
    EXPECT_EQ(png->Width(), 2);
    EXPECT_THROW(png->Scanline(2), ERangeError);
}

TEST(PngImageTest, AssignsAThirtyTwoBitBitmapWithStraightAlpha) {
    auto png = Load(L"PNGRGBA");
    TBitmap bmp;
    png->AssignTo(&bmp);
    ASSERT_EQ(bmp.PixelFormat(), pf32bit);
    ASSERT_EQ(bmp.Width(), 3);
    ASSERT_EQ(bmp.Height(), 2);
    for (int y = 0; y < 2; ++y) {
        const auto* row = static_cast<const uint8_t*>(bmp.ScanLine(y));
        for (int x = 0; x < 3; ++x) {
            EXPECT_EQ(row[4 * x], kRgba[y][x][2]);
            EXPECT_EQ(row[4 * x + 2], kRgba[y][x][0]);
            EXPECT_EQ(row[4 * x + 3], kRgba[y][x][3]);
        }
    }
    // Without alpha every pixel is opaque.
    Load(L"PNGRGB")->AssignTo(&bmp);
    EXPECT_EQ(static_cast<const uint8_t*>(bmp.ScanLine(1))[4 + 3], 255);
}

TEST(PngImageTest, DrawsWithPerPixelAlpha) {
    auto png = Load(L"PNGRGBA");
    TestDib dib(8, 6, RGB(255, 255, 255));
    TCanvas canvas;
    canvas.SetHandle(dib.dc);
    png->Draw(&canvas, RECT{2, 1, 5, 3});
    canvas.SetHandle(nullptr);
    EXPECT_EQ(dib.At(2, 1), RGB(200, 10, 20));    // opaque
    EXPECT_EQ(dib.At(4, 1), RGB(255, 255, 255));  // transparent
    const COLORREF half = dib.At(3, 1);           // alpha 128 over white
    EXPECT_NEAR(GetRValue(half), (30 * 128 + 255 * 127) / 255, 2);
    EXPECT_NEAR(GetGValue(half), (180 * 128 + 255 * 127) / 255, 2);
    EXPECT_EQ(dib.At(1, 1), RGB(255, 255, 255));  // outside the rectangle
}

// What the tests write of a window (and the run command of its screen) is
// kept in docs/screenshots as it is: compressed, as the rest there are, and
// read back pixel for pixel.
TEST(PngImageTest, PicturesTheTestsWriteAreCompressedAndReadBackAsWritten) {
    struct Case {
        const char* name;
        int colours;      // in horizontal bands, as a window's flat areas
        int mostPerCent;  // of the pixels' own bytes that the file may take
    };
    ScratchDir dir(L"pngwrite");
    for (const Case& c : {Case{"a few colours, as a dialog", 5, 2}, Case{"more than a palette holds", 600, 5}}) {
        SCOPED_TRACE(c.name);
        const int width = 640, height = 480;
        std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const uint32_t band = static_cast<uint32_t>((y * c.colours / height + x / 160) % c.colours);
                pixels[static_cast<size_t>(y) * width + x] = 0x204060u + band * 0x000107u;
            }
        const std::wstring file = dir.path() + L"picture.png";
        ASSERT_TRUE(pngwrite::Write(file, pixels.data(), width, height));

        TFileStream stream(file, fmOpenRead | fmShareDenyNone);
        EXPECT_LE(stream.Size() * 100, static_cast<int64_t>(width) * height * 3 * c.mostPerCent);
        TPngImage png;
        png.LoadFromStream(stream);
        ASSERT_EQ(png.Width(), width);
        ASSERT_EQ(png.Height(), height);
        int different = 0;
        for (int y = 0; y < height; ++y) {
            const uint8_t* row = png.Scanline(y);
            for (int x = 0; x < width; ++x) {
                const uint32_t v = pixels[static_cast<size_t>(y) * width + x];
                if (row[3 * x] != (v & 0xFF) || row[3 * x + 1] != ((v >> 8) & 0xFF) || row[3 * x + 2] != (v >> 16))
                    ++different;
            }
        }
        EXPECT_EQ(different, 0);
    }
}

}  // namespace
