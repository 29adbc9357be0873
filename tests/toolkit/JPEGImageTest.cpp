#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "tests/support/Scratch.h"
#include "tests/toolkit/GraphicsTestSupport.h"
#include "tests/toolkit/JpegTestFiles.h"
#include "toolkit/core/Streams.h"
#include "toolkit/graphics/JPEGImage.h"
#include "toolkit/graphics/Picture.h"

namespace {

// Four flat quarters: far enough from their edges, JPEG keeps their colours.
constexpr int kWidth = 50, kHeight = 30;
constexpr TColor kQuarters[] = {RGB(220, 30, 30), RGB(30, 200, 40), RGB(20, 40, 210), RGB(240, 240, 240)};
TColor Quarter(int x, int y, int width, int height) {
    return kQuarters[(x < width / 2 ? 0 : 1) + (y < height / 2 ? 0 : 2)];
}
// JPEG's rounding of flat areas stays within this per channel.
constexpr int kTolerance = 12;

class JPEGImageTest : public ::testing::Test {
protected:
    void SetUp() override {
        bytes_ = EncodeJpeg(kWidth, kHeight, [](int x, int y) { return Quarter(x, y, kWidth, kHeight); });
        if (bytes_.empty()) GTEST_SKIP() << "no GDI+ JPEG encoder on this system";
    }
    std::wstring WriteFile(const std::wstring& name) {
        TStringStream s(bytes_);
        s.SaveToFile(dir_ / name);
        return dir_ / name;
    }
    // Checks the middle of each quarter of the area r of bmp.
    static void ExpectQuarters(TBitmap& bmp, const RECT& r, const char* what) {
        const int w = r.right - r.left, h = r.bottom - r.top;
        for (int q = 0; q < 4; ++q) {
            const int x = r.left + (q % 2 ? 3 * w / 4 : w / 4), y = r.top + (q / 2 ? 3 * h / 4 : h / 4);
            const TColor got = PixelAt(bmp, x, y);
            EXPECT_TRUE(Near(got, kQuarters[q], kTolerance))
                << what << ": quarter " << q << " at (" << x << "," << y << ") is " << std::hex << got;
        }
    }

    std::string bytes_;
    ScratchDir dir_{L"jpeg"};
};

TEST_F(JPEGImageTest, LoadsFromAFileAndGivesItsSizeAndPixelsToABitmap) {
    TJPEGImage jpeg;
    EXPECT_TRUE(jpeg.Empty());
    int changes = 0;
    struct Counter {
        int* n;
        void Changed(TObject*) { ++*n; }
    } counter{&changes};
    jpeg.OnChange = TNotifyEvent::Of<&Counter::Changed>(&counter);
    jpeg.LoadFromFile(WriteFile(L"quarters.jpg"));
    EXPECT_EQ(1, changes);
    EXPECT_FALSE(jpeg.Empty());
    EXPECT_EQ(kWidth, jpeg.Width());
    EXPECT_EQ(kHeight, jpeg.Height());

    TBitmap bmp(3, 3, pf32bit);
    bmp.Assign(&jpeg);
    EXPECT_EQ(pf24bit, bmp.PixelFormat());
    ASSERT_EQ(kWidth, bmp.Width());
    ASSERT_EQ(kHeight, bmp.Height());
    ExpectQuarters(bmp, RECT{0, 0, kWidth, kHeight}, "assigned");

    // An empty picture empties the bitmap.
    TJPEGImage empty;
    bmp.Assign(&empty);
    EXPECT_TRUE(bmp.Empty());
}

TEST_F(JPEGImageTest, ReadsAStreamFromItsPositionToItsEndAndSavesTheSameBytes) {
    TMemoryStream stream;
    stream.WriteBuffer("head", 4);
    stream.WriteBuffer(bytes_.data(), static_cast<int32_t>(bytes_.size()));
    stream.SetPosition(4);
    TJPEGImage jpeg;
    jpeg.LoadFromStream(stream);
    EXPECT_EQ(stream.Size(), stream.Position());
    EXPECT_EQ(kWidth, jpeg.Width());

    TStringStream saved("");
    jpeg.SaveToStream(saved);
    EXPECT_EQ(bytes_, saved.DataString());

    // A copy carries the bytes and the picture.
    TJPEGImage copy;
    copy.Assign(&jpeg);
    EXPECT_EQ(kHeight, copy.Height());
    TStringStream copied("");
    copy.SaveToStream(copied);
    EXPECT_EQ(bytes_, copied.DataString());
    copy.Assign(nullptr);
    EXPECT_TRUE(copy.Empty());
    EXPECT_EQ(0, copy.Width());
}

TEST_F(JPEGImageTest, DrawsStretchedIntoTheRectangleOnly) {
    TJPEGImage jpeg;
    jpeg.LoadFromFile(WriteFile(L"quarters.jpg"));
    auto target = FilledBitmap(140, 80, RGB(255, 0, 255), pf24bit);
    const RECT r{20, 10, 120, 70};  // twice the picture's size
    target->Canvas()->StretchDraw(r, &jpeg);
    ExpectQuarters(*target, r, "drawn");
    EXPECT_EQ(RGB(255, 0, 255), PixelAt(*target, 19, 40));
    EXPECT_EQ(RGB(255, 0, 255), PixelAt(*target, 120, 40));
    EXPECT_EQ(RGB(255, 0, 255), PixelAt(*target, 60, 9));
    EXPECT_EQ(RGB(255, 0, 255), PixelAt(*target, 60, 70));

    TJPEGImage empty;
    target->Canvas()->StretchDraw(RECT{0, 0, 140, 80}, &empty);  // draws nothing
    EXPECT_EQ(RGB(255, 0, 255), PixelAt(*target, 5, 5));
}

TEST_F(JPEGImageTest, BadDataRaisesAndKeepsThePicture) {
    TJPEGImage jpeg;
    jpeg.LoadFromFile(WriteFile(L"quarters.jpg"));
    const struct {
        const char* what;
        std::string data;
    } cases[] = {
        {"not a picture", "this is no JPEG at all"},
        {"cut short", bytes_.substr(0, 20)},
        {"nothing", ""},
    };
    for (const auto& c : cases) {
        TStringStream s(c.data);
        EXPECT_THROW(jpeg.LoadFromStream(s), EInvalidGraphic) << c.what;
        EXPECT_EQ(kWidth, jpeg.Width()) << c.what;
    }
    EXPECT_THROW(jpeg.SetWidth(10), EInvalidGraphic);
    EXPECT_THROW(jpeg.SetHeight(10), EInvalidGraphic);
    EXPECT_EQ(kHeight, jpeg.Height());
}

TEST_F(JPEGImageTest, PicturesTakeJpegFilesByTheirExtension) {
    for (const wchar_t* name : {L"a.jpg", L"b.JPEG"}) {
        TPicture picture;
        picture.LoadFromFile(WriteFile(name));
        EXPECT_NE(nullptr, dynamic_cast<TJPEGImage*>(picture.Graphic()));
        EXPECT_EQ(kWidth, picture.Width());
    }
}

TEST_F(JPEGImageTest, WiderThanAnAnimationFrameMayBe) {
    // Animated pictures stop at 4096 pixels a side; a photograph does not.
    const int width = 5000, height = 16;
    const std::string wide = EncodeJpeg(width, height, [](int x, int y) { return Quarter(x, y, width, height); });
    ASSERT_FALSE(wide.empty());
    TStringStream s(wide);
    TJPEGImage jpeg;
    jpeg.LoadFromStream(s);
    EXPECT_EQ(width, jpeg.Width());
    EXPECT_EQ(height, jpeg.Height());
    TBitmap bmp;
    bmp.Assign(&jpeg);
    EXPECT_TRUE(Near(PixelAt(bmp, width - 100, 12), kQuarters[3], kTolerance));
}

// The encoded picture with its frame header changed to claim another size.
std::string ClaimingSize(std::string bytes, int width, int height) {
    for (size_t i = 2; i + 9 <= bytes.size(); ++i) {
        const auto marker = static_cast<uint8_t>(bytes[i + 1]);
        if (static_cast<uint8_t>(bytes[i]) != 0xFF || (marker != 0xC0 && marker != 0xC1 && marker != 0xC2)) continue;
        bytes[i + 5] = static_cast<char>(height >> 8);
        bytes[i + 6] = static_cast<char>(height);
        bytes[i + 7] = static_cast<char>(width >> 8);
        bytes[i + 8] = static_cast<char>(width);
        return bytes;
    }
    ADD_FAILURE() << "no frame header in the encoded picture";
    return bytes;
}

TEST_F(JPEGImageTest, ASizeBeyondTheLimitOrItsDataIsRefusedBeforeDecoding) {
    const struct {
        int width, height;
        const char* error;
    } cases[] = {
        {60000, 60000, "JPEG image is too large (60000 x 60000 pixels)"},
        {30000, 30000, "JPEG image is too large (30000 x 30000 pixels)"},
        {16000, 16000, "JPEG image is too large (16000 x 16000 pixels)"},
        {65535, 300, "JPEG image is too large (65535 x 300 pixels)"},
        // Within the area limit, but more than a few hundred bytes can give.
        {4000, 4000, "JPEG image data is too short for the image size"},
        {1000, 1000, "JPEG image data is too short for the image size"},
        {0, 100, "JPEG image is not valid"},
    };
    for (const auto& c : cases) {
        TStringStream s(ClaimingSize(bytes_, c.width, c.height));
        TJPEGImage jpeg;
        std::string error = "nothing thrown";
        const auto start = std::chrono::steady_clock::now();
        try {
            jpeg.LoadFromStream(s);
        } catch (const EInvalidGraphic& e) {
            error = e.what();
        }
        EXPECT_EQ(error, c.error) << c.width << " x " << c.height;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500)) << c.width;
        EXPECT_EQ(jpeg.Width(), 0);
    }
    // A flat picture compresses far but within what its data can give: it
    // loads.
    const int side = 2048;
    const std::string flat = EncodeJpeg(side, side, [](int, int) { return RGB(90, 120, 150); });
    ASSERT_FALSE(flat.empty());
    TStringStream s(flat);
    TJPEGImage jpeg;
    jpeg.LoadFromStream(s);
    EXPECT_EQ(jpeg.Width(), side);
}

}  // namespace
