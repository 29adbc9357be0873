// The Gaussian blur of 8-bit masks and the text glow laid over 32-bit
// bitmaps: the blur against a reference computed here in double precision,
// the glow's per-pixel arithmetic on masks the tests write.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "imaging/TextGlow.h"
#include "tests/skin/TextTestSupport.h"

namespace {

using namespace texttest;

std::unique_ptr<TBitmap> GreyMask(int w, int h, uint8_t value) {
    auto mask = CreateGreyMask(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) Px8(mask.get(), x, y) = value;
    return mask;
}

std::vector<uint8_t> Bytes(TBitmap* mask) {
    std::vector<uint8_t> v;
    for (int y = 0; y < mask->Height(); ++y)
        for (int x = 0; x < mask->Width(); ++x) v.push_back(Px8(mask, x, y));
    return v;
}

// The blur's kernel as the painting code describes it, in doubles: the
// weights of -r ... r and the radius r where the cut tails reach 1/510.
std::vector<double> ReferenceKernel(double rho, int& r) {
    double k[201], sum = 0;
    for (int i = 0; i <= 200; ++i) sum += k[i] = std::exp(-std::pow((i - 100) / rho, 2) / 2);
    for (double& w : k) w /= sum;
    double tail = 0;
    for (r = 100;; --r) {
        tail += 2 * k[100 + r];
        if (tail >= 1.0 / 510 || r <= 1) break;
    }
    std::vector<double> kept(k + 100 - r, k + 100 + r + 1);
    double keptSum = 0;
    for (double w : kept) keptSum += w;
    for (double& w : kept) w /= keptSum;
    return kept;
}

// Rows, then columns, each value truncated after its pass.
std::vector<int> ReferenceBlur(std::vector<int> img, int w, int h, double rho) {
    int r = 0;
    const std::vector<double> k = ReferenceKernel(rho, r);
    auto pass = [&](int n, int lines, auto at) {
        std::vector<int> line(static_cast<size_t>(n));
        for (int l = 0; l < lines; ++l) {
            for (int i = 0; i < n; ++i) {
                double s = 0;
                for (int t = -r; t <= r; ++t) s += k[static_cast<size_t>(t + r)] * at(l, std::clamp(i - t, 0, n - 1));
                line[static_cast<size_t>(i)] = std::clamp(static_cast<int>(s + 1e-9), 0, 255);
            }
            for (int i = 0; i < n; ++i) at(l, i) = line[static_cast<size_t>(i)];
        }
    };
    pass(w, h, [&](int y, int x) -> int& { return img[static_cast<size_t>(y * w + x)]; });
    pass(h, w, [&](int x, int y) -> int& { return img[static_cast<size_t>(y * w + x)]; });
    return img;
}

// ------------------------------------------------------------------ blur

TEST(GaussianBlur8Test, UniformStaysUniform) {
    for (const uint8_t value : {uint8_t{255}, uint8_t{77}, uint8_t{0}})
        for (const double radius : {0.5, 2.5, 6.0, 30.0}) {
            auto mask = GreyMask(23, 17, value);
            GaussianBlur8(mask.get(), radius);
            for (uint8_t b : Bytes(mask.get())) ASSERT_EQ(b, value) << radius;
        }
}

// A black dot on white spreads as the reference kernel says, and not a
// pixel further than its radius.
TEST(GaussianBlur8Test, ImpulseResponseMatchesReference) {
    for (const double rho : {1.0, 3.0, 6.0}) {
        constexpr int n = 61, c = 30;
        auto mask = GreyMask(n, n, 255);
        Px8(mask.get(), c, c) = 0;
        std::vector<int> ref(static_cast<size_t>(n * n), 255);
        ref[static_cast<size_t>(c * n + c)] = 0;
        ref = ReferenceBlur(ref, n, n, rho);
        GaussianBlur8(mask.get(), rho);
        int r = 0;
        ReferenceKernel(rho, r);
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                const int got = Px8(mask.get(), x, y);
                ASSERT_LE(std::abs(got - ref[static_cast<size_t>(y * n + x)]), 1) << rho << " " << x << "," << y;
                if (std::abs(x - c) > r || std::abs(y - c) > r) {
                    ASSERT_EQ(got, 255) << rho << " " << x << "," << y;
                }
            }
        EXPECT_LT(Px8(mask.get(), c + r, c), 255) << rho;
        EXPECT_LT(Px8(mask.get(), c, c - r), 255) << rho;
        const auto bytes = Bytes(mask.get());
        EXPECT_EQ(*std::min_element(bytes.begin(), bytes.end()), Px8(mask.get(), c, c)) << rho;
    }
}

// A glow of size 0 asks for radius 0: the kernel would be 0/0 everywhere.
TEST(GaussianBlur8Test, NoRadiusNoOtherFormat) {
    for (const double radius : {0.0, -2.0, std::nan("")}) {
        auto mask = GreyMask(9, 9, 255);
        Px8(mask.get(), 4, 4) = 0;
        const auto before = Bytes(mask.get());
        GaussianBlur8(mask.get(), radius);
        EXPECT_EQ(Bytes(mask.get()), before) << radius;
    }
    TBitmap rgb(9, 9, pf24bit);
    for (int y = 0; y < 9; ++y) std::memset(rgb.ScanLine(y), 255, 27);
    static_cast<uint8_t*>(rgb.ScanLine(4))[12] = 0;
    GaussianBlur8(&rgb, 2);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 27; ++x)
            EXPECT_EQ(static_cast<uint8_t*>(rgb.ScanLine(y))[x], y == 4 && x == 12 ? 0 : 255) << x << "," << y;
    GaussianBlur8(nullptr, 2);
}

// ------------------------------------------------------------------ glow

constexpr uint32_t kGround = 0x64C8320Au;  // alpha 100, red 200, green 50, blue 10
constexpr TColor kGlow = RGB(20, 100, 250);

// A glow of size 1 around R = (6, 6, 10, 10): the 14 x 14 mask lies at (1, 1).
TEST(PaintTextGlowTest, MaskBytesBlendTowardsTheGlow) {
    auto bmp = Filled(20, 20, kGround);
    auto mask = GreyMask(14, 14, 255);
    Px8(mask.get(), 0, 0) = 0;
    Px8(mask.get(), 1, 0) = 128;
    Px8(mask.get(), 13, 13) = 200;
    TBitmap* kept = mask.get();
    PaintTextGlow(bmp.get(), L"x", {6, 6, 10, 10}, 0, 15, 1, kGlow, mask);
    EXPECT_EQ(mask.get(), kept);                    // the size fits: used as it is
    EXPECT_EQ(Px(bmp.get(), 1, 1), 0xFF1464FAu);    // m 0: the glow colour, opaque
    EXPECT_EQ(Px(bmp.get(), 2, 1), 0xB16E4B82u);    // m 128, channels truncated toward zero
    EXPECT_EQ(Px(bmp.get(), 14, 14), 0x85A13D3Eu);  // m 200
    int changed = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) changed += Px(bmp.get(), x, y) != kGround;
    EXPECT_EQ(changed, 3);
}

TEST(PaintTextGlowTest, MaskOverTheEdgesIsCut) {
    auto bmp = Filled(20, 20, kGround);
    auto mask = GreyMask(14, 14, 0);
    // R = (-2, 15, 2, 19), glow 1: the mask's origin is (-7, 10).
    PaintTextGlow(bmp.get(), L"x", {-2, 15, 2, 19}, 0, 15, 1, kGlow, mask);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(Px(bmp.get(), x, y), x < 7 && y >= 10 ? 0xFF1464FAu : kGround) << x << "," << y;
}

TEST(PaintTextGlowTest, WhiteMaskOrNoGlowChangesNothing) {
    auto bmp = Filled(40, 30, kGround);
    PlainFont(bmp->Canvas());
    auto white = GreyMask(4 + 18, 4 + 18, 255);
    PaintTextGlow(bmp.get(), L"W", {10, 10, 14, 14}, 0, 15, 5, kGlow, white);
    std::unique_ptr<TBitmap> none;
    for (const int size : {0, -3}) PaintTextGlow(bmp.get(), L"W", {5, 5, 35, 25}, 0, 15, size, kGlow, none);
    EXPECT_EQ(none, nullptr);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) ASSERT_EQ(Px(bmp.get(), x, y), kGround) << x << "," << y;
}

class TextGlowDrawn : public testing::Test {
protected:
    // The glow of "Hi" at (30, 10, 90, 40), size 4, red, over transparent grey.
    std::unique_ptr<TBitmap> Paint(uint8_t directions, std::unique_ptr<TBitmap>& mask, RECT r = {30, 10, 90, 40}) {
        auto bmp = Filled(120, 60, kBack);
        PlainFont(bmp->Canvas());
        PaintTextGlow(bmp.get(), L"Hi", r, DT_CENTER | DT_VCENTER | DT_SINGLELINE, directions, 4, clRed, mask);
        return bmp;
    }
    static constexpr uint32_t kBack = 0x00808080u;
};

TEST_F(TextGlowDrawn, GlowsAroundTheText) {
    std::unique_ptr<TBitmap> mask;
    auto bmp = Paint(15, mask);
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(mask->PixelFormat(), pf8bit);
    EXPECT_EQ(mask->Width(), 60 + 16);
    EXPECT_EQ(mask->Height(), 30 + 16);
    // Far from the text nothing moves; at the text's middle the glow is
    // strong: red above green and blue, alpha raised.
    EXPECT_EQ(Px(bmp.get(), 2, 2), kBack);
    EXPECT_EQ(Px(bmp.get(), 119, 59), kBack);
    const uint32_t mid = Px(bmp.get(), 60, 25);
    EXPECT_GT((mid >> 16) & 0xFF, 0x80u);
    EXPECT_LT(mid & 0xFF, 0x80u);
    EXPECT_GT(mid >> 24, 0u);
    // Every changed pixel lies within the mask's area and got redder.
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 120; ++x) {
            const uint32_t p = Px(bmp.get(), x, y);
            if (p == kBack) continue;
            EXPECT_TRUE(x >= 22 && x < 98 && y >= 2 && y < 48) << x << "," << y;
            EXPECT_GE((p >> 16) & 0xFF, 0x80u);
            EXPECT_LE(p & 0xFF, 0x80u);
        }
}

TEST_F(TextGlowDrawn, MaskKeptWhileTheSizeFits) {
    std::unique_ptr<TBitmap> mask;
    auto first = Paint(15, mask);
    TBitmap* made = mask.get();
    // Written over: kept as it is, so the glow follows the written bytes.
    for (int y = 0; y < mask->Height(); ++y)
        for (int x = 0; x < mask->Width(); ++x) Px8(mask.get(), x, y) = 255;
    auto second = Paint(15, mask, {40, 20, 100, 50});
    EXPECT_EQ(mask.get(), made);
    EXPECT_TRUE(Covered(second.get(), kBack).empty());
    // Another size: made afresh.
    auto third = Paint(15, mask, {30, 10, 80, 40});
    EXPECT_EQ(mask->Width(), 50 + 16);
    EXPECT_FALSE(Covered(third.get(), kBack).empty());
}

// The shifted copies only add ink: the mask with all four directions is
// nowhere lighter than the one without, and darker somewhere.
TEST_F(TextGlowDrawn, DirectionsWidenTheMask) {
    std::unique_ptr<TBitmap> plain, widened;
    Paint(0, plain);
    Paint(kGlowLeft | kGlowUp | kGlowRight | kGlowDown, widened);
    const auto a = Bytes(plain.get()), b = Bytes(widened.get());
    ASSERT_EQ(a.size(), b.size());
    int darker = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        ASSERT_LE(b[i], a[i]) << i;
        darker += b[i] < a[i];
    }
    EXPECT_GT(darker, 0);
}

}  // namespace
