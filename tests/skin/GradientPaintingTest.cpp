// The gradient painters on 32-bit bitmaps, with the steps the skin manager
// read from a generated skin's sections: the vertical, horizontal and
// triangle kinds, and the gradient mixed with a tiled texture.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "imaging/Gradients.h"
#include "tests/skin/TextureTestSupport.h"
#include "toolkit/graphics/DrawHelpers.h"

namespace {

using namespace texturetest;

// Each section holds one gradient (GRADIENTDATA: Color1; Color2; Percent;
// kind; unused, per step; colours with red in the lowest byte).
skingen::SkinGenerator GradientSkin() {
    skingen::SkinGenerator skin;
    const auto add = [&](const std::string& section, const std::string& data) {
        skin.Set(section, "GRADIENTPERCENT", 100);
        skin.Set(section, "GRADIENTDATA", data);
    };
    add("GRADSTEPS", "0;250;50;0;0;255;16711680;50;0;0");  // black to red 250, then red 255 to blue
    add("GRADONE", "0;90;30;0;0");                         // black to red 90 over 30 %
    add("GRADHALF", "0;773;100;0;0");                      // to red 5, green 3: halves on the way
    add("GRADOFFSET", "0;60;50;0;0;100;200;50;0;0");
    add("GRADH", "0;40;25;1;0;100;200;75;1;0");  // left to right: a quarter, then the rest
    add("GRADTRI", "3381759;0;100;2;0");         // one triangle step
    add("GRADTRI3", "255;0;30;2;0;65280;0;30;2;0;16711680;0;40;2;0");
    add("GRADBLACK", "0;0;100;0;0");
    add("GRADGREY", "6579300;6579300;100;0;0");  // grey 100 (0x646464)
    add("GRADHBLACK", "0;0;100;1;0");
    return skin;
}

class GradientPainting : public ::testing::Test {
protected:
    static void SetUpTestSuite() { loaded = std::make_unique<LoadedSkin>(GradientSkin()); }
    static void TearDownTestSuite() { loaded.reset(); }
    static const TsGradArray& Steps(const std::string& section) { return loaded->Steps(section); }
    static std::unique_ptr<LoadedSkin> loaded;
};
std::unique_ptr<LoadedSkin> GradientPainting::loaded;

// Rows (top to bottom) of a vertical gradient painted into a 4-pixel wide
// bitmap; each row's colour and the rows left alone.
struct VerticalCase {
    const char* name;
    const char* section;
    int height;
    RECT r;
    int offset;
    std::vector<Argb> rows;  // kUntouched for rows the gradient leaves
};

TEST_F(GradientPainting, VerticalStepsPaintTheirRowsEndToEnd) {
    const Argb u = kUntouched;
    const VerticalCase cases[] = {
        // Rows 0-5 for the first step (row 5 its Color2 at first), then rows
        // 5-9 for the second, which paints row 5 again with its Color1.
        {"two halves over ten rows",
         "GRADSTEPS",
         10,
         {0, 0, 4, 10},
         0,
         {Rgb(0, 0, 0), Rgb(50, 0, 0), Rgb(100, 0, 0), Rgb(150, 0, 0), Rgb(200, 0, 0), Rgb(255, 0, 0), Rgb(191, 0, 64),
          Rgb(128, 0, 128), Rgb(64, 0, 191), Rgb(0, 0, 255)}},
        // The last step runs to the bottom whatever its share.
        {"one step of 30 %",
         "GRADONE",
         10,
         {0, 0, 4, 10},
         0,
         {Rgb(0, 0, 0), Rgb(10, 0, 0), Rgb(20, 0, 0), Rgb(30, 0, 0), Rgb(40, 0, 0), Rgb(50, 0, 0), Rgb(60, 0, 0),
          Rgb(70, 0, 0), Rgb(80, 0, 0), Rgb(90, 0, 0)}},
        // 2.5 and 1.5 rounded half to even.
        {"halves rounded to even", "GRADHALF", 3, {0, 0, 4, 3}, 0, {Rgb(0, 0, 0), Rgb(2, 2, 0), Rgb(5, 3, 0)}},
        // The offset moves the start down; the first step's end counts it
        // in the height (2 + 12 * 50 / 100).
        {"offset 2",
         "GRADOFFSET",
         10,
         {0, 0, 4, 10},
         2,
         {u, u, Rgb(0, 0, 0), Rgb(10, 0, 0), Rgb(20, 0, 0), Rgb(30, 0, 0), Rgb(40, 0, 0), Rgb(50, 0, 0), Rgb(100, 0, 0),
          Rgb(200, 0, 0)}},
        // R beyond the bitmap is held to it.
        {"R beyond the bitmap",
         "GRADONE",
         6,
         {-5, -5, 100, 100},
         0,
         {Rgb(0, 0, 0), Rgb(18, 0, 0), Rgb(36, 0, 0), Rgb(54, 0, 0), Rgb(72, 0, 0), Rgb(90, 0, 0)}},
        // Inside a larger bitmap only R's rows and columns change.
        {"R inside",
         "GRADONE",
         8,
         {1, 2, 3, 6},
         0,
         {u, u, Rgb(0, 0, 0), Rgb(30, 0, 0), Rgb(60, 0, 0), Rgb(90, 0, 0), u, u}},
    };
    for (const VerticalCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto bmp = Bitmap32(4, c.height);
        PaintGradient(bmp.get(), c.r, Steps(c.section), c.offset);
        const RECT area{std::max<LONG>(c.r.left, 0), 0, std::min<LONG>(c.r.right, 4), c.height};
        EXPECT_TRUE(
            PixelsAre(*bmp, [&](int x, int y) { return Inside(area, x, y) ? c.rows[static_cast<size_t>(y)] : u; }));
    }
}

TEST_F(GradientPainting, HorizontalStepsRoundTheirEndsAndFillEveryRow) {
    const Argb u = kUntouched;
    struct Case {
        const char* name;
        RECT r;
        std::vector<int> reds;  // per column of R
    } cases[] = {
        // 25 % of 10 columns ends at 2.5 + 0, rounded to 2.
        {"from column 0", {0, 0, 10, 4}, {0, 20, 100, 114, 129, 143, 157, 171, 186, 200}},
        // The end is rounded where it lies: 2.5 + 3 gives column 6.
        {"from column 3", {3, 1, 13, 5}, {0, 13, 27, 100, 117, 133, 150, 167, 183, 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto bmp = Bitmap32(16, 6);
        PaintGradient(bmp.get(), c.r, Steps("GRADH"), 7);  // the offset counts only top to bottom
        EXPECT_TRUE(PixelsAre(*bmp, [&](int x, int y) {
            return Inside(c.r, x, y) ? Rgb(c.reds[static_cast<size_t>(x - c.r.left)], 0, 0) : u;
        }));
    }
}

TEST_F(GradientPainting, NothingIsPaintedForAnEmptyAreaOrNoSteps) {
    auto bmp = Bitmap32(6, 6);
    PaintGradient(bmp.get(), {3, 3, 3, 6}, Steps("GRADONE"));
    PaintGradient(bmp.get(), {4, 4, 2, 2}, Steps("GRADONE"));
    PaintGradient(bmp.get(), {10, 10, 20, 20}, Steps("GRADONE"));
    PaintGradient(bmp.get(), {0, 0, 6, 6}, TsGradArray{});
    PaintGradient(nullptr, {0, 0, 6, 6}, Steps("GRADONE"));
    EXPECT_TRUE(PixelsAre(*bmp, [](int, int) { return kUntouched; }));
}

// The system's GradientFill replaced for one test, put back afterwards.
class FillReplacement {
public:
    explicit FillReplacement(TGradientFillProc proc) : saved_(GradientFillEntry()) { GradientFillEntry() = proc; }
    ~FillReplacement() { GradientFillEntry() = saved_; }
    FillReplacement(const FillReplacement&) = delete;
    FillReplacement& operator=(const FillReplacement&) = delete;

private:
    TGradientFillProc saved_;
};

struct FillCall {
    std::vector<TRIVERTEX> vertices;
    std::vector<GRADIENT_TRIANGLE> triangles;
    ULONG mode = 0;
};
std::vector<FillCall> fillCalls;

BOOL WINAPI RecordFill(HDC, PTRIVERTEX v, ULONG nv, PVOID mesh, ULONG nm, ULONG mode) {
    FillCall call;
    call.vertices.assign(v, v + nv);
    const auto* t = static_cast<const GRADIENT_TRIANGLE*>(mesh);
    if (mode == GRADIENT_FILL_TRIANGLE) call.triangles.assign(t, t + nm);
    call.mode = mode;
    fillCalls.push_back(call);
    return TRUE;
}

TEST_F(GradientPainting, OneTriangleStepIsOneColour) {
    ASSERT_NE(GradientFillEntry(), nullptr) << "this system has a GradientFill";
    auto bmp = Bitmap32(20, 16);
    PaintGradient(bmp.get(), {0, 0, 20, 16}, Steps("GRADTRI"));
    // The colour channels only: GDI keeps or drops the alpha it is given.
    const Image img = Pixels(*bmp);
    int other = 0;
    for (Argb p : img.pixels) other += (p & 0xFFFFFF) != (Rgb(0xFF, 0x99, 0x33) & 0xFFFFFF);
    EXPECT_EQ(other, 0);
}

TEST_F(GradientPainting, TrianglesMeetInTheCentreWithTheFirstStepsColours) {
    fillCalls.clear();
    const FillReplacement recorder(&RecordFill);
    auto bmp = Bitmap32(20, 16);
    PaintGradient(bmp.get(), {2, 1, 12, 9}, Steps("GRADTRI3"));
    ASSERT_EQ(fillCalls.size(), 1u);
    const FillCall& call = fillCalls[0];
    EXPECT_EQ(call.mode, static_cast<ULONG>(GRADIENT_FILL_TRIANGLE));
    // Top-left, centre, top-right, bottom-right, bottom-left: the first three
    // take the three steps' Color1, the last two the third's.
    const struct {
        LONG x, y;
        COLOR16 red, green, blue;
    } want[] = {
        {2, 1, 0xFF00, 0, 0}, {7, 5, 0, 0xFF00, 0}, {12, 1, 0, 0, 0xFF00}, {12, 9, 0, 0, 0xFF00}, {2, 9, 0, 0, 0xFF00}};
    ASSERT_EQ(call.vertices.size(), 5u);
    for (size_t k = 0; k < 5; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(call.vertices[k].x, want[k].x);
        EXPECT_EQ(call.vertices[k].y, want[k].y);
        EXPECT_EQ(call.vertices[k].Red, want[k].red);
        EXPECT_EQ(call.vertices[k].Green, want[k].green);
        EXPECT_EQ(call.vertices[k].Blue, want[k].blue);
        EXPECT_EQ(call.vertices[k].Alpha, 0xFF00);
    }
    const ULONG triangles[4][3] = {{0, 1, 2}, {1, 2, 3}, {0, 1, 4}, {4, 1, 3}};
    ASSERT_EQ(call.triangles.size(), 4u);
    for (size_t t = 0; t < 4; ++t) {
        EXPECT_EQ(call.triangles[t].Vertex1, triangles[t][0]) << t;
        EXPECT_EQ(call.triangles[t].Vertex2, triangles[t][1]) << t;
        EXPECT_EQ(call.triangles[t].Vertex3, triangles[t][2]) << t;
    }
}

TEST_F(GradientPainting, TrianglesPaintNothingWithoutGradientFill) {
    const FillReplacement missing(nullptr);
    auto bmp = Bitmap32(20, 16);
    PaintGradient(bmp.get(), {0, 0, 20, 16}, Steps("GRADTRI"));
    EXPECT_TRUE(PixelsAre(*bmp, [](int, int) { return kUntouched; }));
}

// A 32 x 32 texture whose pixel (x, y) has red 2x, green 2y and blue 100:
// mixed into black at weight 128 it gives (x, y, 50).
std::unique_ptr<TBitmap> CodedTexture(int size = 32) {
    return Bitmap32(size, size, [](int x, int y) { return Rgb(2 * x, 2 * y, 100); });
}

TEST_F(GradientPainting, TextureIsAnchoredAtTheBitmapOriginOnePixelShortOfItsSize) {
    auto texture = CodedTexture();
    struct Case {
        const char* name;
        const char* section;
        RECT r;
        RECT texRect;
        int factor;
        // The texture pixel under (x, y) of R: period and origin.
        int period, left, top;
    } cases[] = {
        // The whole 32 x 32 texture repeats every 31 pixels: (10, 10) takes
        // texture pixel (10, 10), (41, 10) takes it again.
        {"whole texture, top to bottom", "GRADBLACK", {10, 10, 64, 64}, {0, 0, 0, 0}, 128, 31, 0, 0},
        {"only the low byte of the factor counts", "GRADBLACK", {10, 10, 64, 64}, {}, 256 + 128, 31, 0, 0},
        {"a part of the texture", "GRADBLACK", {0, 3, 50, 40}, {4, 6, 14, 16}, 128, 10, 4, 6},
        // Left to right: every row of R, the texture period exact.
        {"left to right", "GRADHBLACK", {0, 0, 40, 64}, {}, 128, 31, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto bmp = Bitmap32(64, 64);
        PaintGradientOnTexture(bmp.get(), c.r, Steps(c.section), texture.get(), c.texRect, c.factor);
        EXPECT_TRUE(PixelsAre(*bmp, [&](int x, int y) {
            if (!Inside(c.r, x, y)) return kUntouched;
            return Rgb(x % c.period + c.left, y % c.period + c.top, 50);
        }));
    }
}

TEST_F(GradientPainting, TextureMixDividesBy256) {
    auto texture = CodedTexture();
    auto bmp = Bitmap32(32, 32);
    PaintGradientOnTexture(bmp.get(), {0, 0, 32, 32}, Steps("GRADGREY"), texture.get(), {}, 64);
    const Image img = Pixels(*bmp);
    // grey 100 with (0, 0, 100), (20, 40, 100) and (10, 0, 100) at weight 64.
    EXPECT_EQ(img.At(0, 0), Rgb(75, 75, 100));
    EXPECT_EQ(img.At(10, 20), Rgb(80, 85, 100));
    EXPECT_EQ(img.At(5, 0), Rgb(77, 75, 100));
}

// A texture used one pixel short of its size that leaves no pixel would
// take a remainder by zero.
TEST_F(GradientPainting, TextureWithoutUsablePixelsPaintsNothing) {
    auto tiny = Bitmap32(1, 1, Rgb(1, 2, 3));
    auto texture = CodedTexture();
    for (const char* section : {"GRADBLACK", "GRADHBLACK"}) {
        SCOPED_TRACE(section);
        auto bmp = Bitmap32(16, 16);
        PaintGradientOnTexture(bmp.get(), {0, 0, 16, 16}, Steps(section), tiny.get(), {}, 128);
        PaintGradientOnTexture(bmp.get(), {0, 0, 16, 16}, Steps(section), texture.get(), {31, 0, 32, 32}, 128);
        PaintGradientOnTexture(bmp.get(), {0, 0, 16, 16}, Steps(section), texture.get(), {0, 31, 32, 32}, 128);
        PaintGradientOnTexture(bmp.get(), {0, 0, 16, 16}, Steps(section), nullptr, {}, 128);
        EXPECT_TRUE(PixelsAre(*bmp, [](int, int) { return kUntouched; }));
    }
}

}  // namespace
