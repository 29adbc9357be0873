// The PNG picture class against the committed fixtures: every colour type,
// depth and interlace with the decode the generator wrote beside each file,
// the crafted bad files, the resource path, registration and drawing.
#include <gtest/gtest.h>

#include "imaging/AlphaComposition.h"
#include "imaging/acPNG.h"
#include "tests/imaging/ImagingTestSupport.h"
#include "toolkit/graphics/Picture.h"

using namespace imaging_test;

namespace {

// One fixture's expected decode, read from its "<name>.expect" file: the pixel format name, the
// palette as packed 0xRRGGBB values, and the bytes of each scan line in order.
struct Expected {
    std::string format;
    std::vector<uint32_t> palette;  // 0xRRGGBB
    std::vector<std::vector<uint8_t>> rows;
};

// Turns each pair of hex digits into one byte, so "0aff" gives {0x0A, 0xFF}. An odd trailing digit
// is dropped because the loop needs two characters left.
std::vector<uint8_t> FromHex(const std::string& hex) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

// Each line is a key word followed by the rest of the line, and the single space after the key is
// removed before use. Keys other than format, palette and row are skipped, and each row line
// appends one more expected scan line.
Expected ReadExpected(const std::string& name) {
    std::istringstream in(ReadText(FixtureFile(name + ".expect")));
    Expected e;
    std::string key, value;
    while (in >> key) {
        std::getline(in, value);
        if (!value.empty() && value[0] == ' ') value.erase(0, 1);
        if (key == "format") e.format = value;
        // A palette line is a run of six-digit hex groups, one per entry, so "ff0000000080" gives
        // 0xFF0000 and 0x000080. A final group shorter than six digits is not read.
        if (key == "palette")
            for (size_t i = 0; i + 5 < value.size() + 0 && i + 6 <= value.size(); i += 6)
                e.palette.push_back(static_cast<uint32_t>(std::stoul(value.substr(i, 6), nullptr, 16)));
        if (key == "row") e.rows.push_back(FromHex(value));
    }
    return e;
}

// Gives the same names the .expect files use for the format key. A format without a name here
// compares as "other".
std::string FormatName(TPixelFormat f) {
    switch (f) {
        case pf1bit: return "pf1bit";
        case pf4bit: return "pf4bit";
        case pf8bit: return "pf8bit";
        case pf24bit: return "pf24bit";
        case pf32bit: return "pf32bit";
        default: return "other";
    }
}

// Checks a loaded picture against its fixture: format, height, every listed palette entry and
// every row byte. Width is not compared directly, but it sets how many bytes of each row are
// compared, and bits past the last pixel are ignored.
void ExpectDecode(TPNGGraphic& png, const std::string& name) {
    const Expected e = ReadExpected(name);
    // An empty row list would let every later check pass without testing anything, so a missing or
    // unread .expect file fails here.
    ASSERT_FALSE(e.rows.empty()) << name;
    ASSERT_EQ(FormatName(png.PixelFormat()), e.format) << name;
    ASSERT_EQ(png.Height(), static_cast<int>(e.rows.size())) << name;
    const auto& table = png.ColorTable();
    for (size_t i = 0; i < e.palette.size(); ++i) {
        ASSERT_LT(i, table.size()) << name;
        // Repacks the table's separate channels as 0xRRGGBB so they compare directly with the
        // .expect palette.
        const uint32_t rgb = static_cast<uint32_t>(table[i].rgbRed) << 16 | table[i].rgbGreen << 8 | table[i].rgbBlue;
        EXPECT_EQ(rgb, e.palette[i]) << name << " palette entry " << i;
    }
    // Pixel bits per row. For a 5-pixel, 1-bit row this is 5, so (5 + 7) / 8 gives one byte to
    // compare.
    const int bits = BitsPerPixelOf(png.PixelFormat()) * png.Width();
    for (int y = 0; y < png.Height(); ++y) {
        const auto* row = static_cast<const uint8_t*>(png.ScanLine(y));
        const auto& want = e.rows[static_cast<size_t>(y)];
        for (int i = 0; i < (bits + 7) / 8; ++i) {
            // A partial last byte holds pixels only in its high bits.
            const uint8_t mask = (i + 1) * 8 > bits ? static_cast<uint8_t>(0xFF << ((i + 1) * 8 - bits)) : 0xFF;
            ASSERT_EQ(row[i] & mask, want[static_cast<size_t>(i)] & mask) << name << " row " << y << " byte " << i;
        }
    }
}

// Builds the fixture names for every PNG colour type with its allowed bit depths (0 grey, 2 RGB, 3
// palette, 4 grey with alpha, 6 RGBA), each plain and interlaced. The 15 layouts times two give 30
// names, such as "m_c3_d4.png" and "m_c3_d4_i.png".
std::vector<std::string> MatrixNames() {
    const std::pair<int, std::vector<int>> layouts[] = {
        {0, {1, 2, 4, 8, 16}}, {2, {8, 16}}, {3, {1, 2, 4, 8}}, {4, {8, 16}}, {6, {8, 16}}};
    std::vector<std::string> names;
    for (const auto& [type, depths] : layouts)
        for (int depth : depths)
            for (const char* interlace : {"", "_i"})
                names.push_back("m_c" + std::to_string(type) + "_d" + std::to_string(depth) + interlace + ".png");
    return names;
}

class PngMatrix : public testing::TestWithParam<std::string> {};

// Each parameter is one matrix file, loaded by path and checked against its own .expect.
TEST_P(PngMatrix, DecodesAsWritten) {
    TPNGGraphic png;
    png.LoadFromFile(FixturePath(GetParam()));
    ExpectDecode(png, GetParam());
}

INSTANTIATE_TEST_SUITE_P(AllLayouts, PngMatrix, testing::ValuesIn(MatrixNames()),
                         [](const testing::TestParamInfo<std::string>& info) {
                             // Test names may hold only letters, digits and underscores. So the
                             // last four characters, ".png", are cut off and any remaining dot
                             // becomes an underscore; "m_c2_d16_i.png" is named "m_c2_d16_i".
                             std::string n = info.param.substr(0, info.param.size() - 4);
                             for (auto& c : n)
                                 if (c == '.') c = '_';
                             return n;
                         });

// Interlaced and plain files of the same layout must decode to identical pixels, which checks the
// interlace reassembly apart from the .expect data.
TEST(PngDecode, InterlacedImagesEqualTheirTwins) {
    for (const std::string& name : MatrixNames()) {
        // Only plain names drive the loop, and the twin's name swaps the trailing ".png" for
        // "_i.png".
        if (name.find("_i.png") != std::string::npos) continue;
        TPNGGraphic plain, interlaced;
        plain.LoadFromFile(FixturePath(name));
        interlaced.LoadFromFile(FixturePath(name.substr(0, name.size() - 4) + "_i.png"));
        EXPECT_EQ(plain.ReadPixels(), interlaced.ReadPixels()) << name;
    }
}

TEST(PngDecode, SpecialFiles) {
    // Paeth ties, gamma tables, a short palette, split and empty IDATs, lower-case names.
    for (const char* name : {"paeth_ties.png", "gamma_100000.png", "gamma_45455.png", "pal2_two_colours.png",
                             "idat_split.png", "lower_case_names.png"}) {
        TPNGGraphic png;
        png.LoadFromFile(FixturePath(name));
        ExpectDecode(png, name);
    }
}

// bad_files.txt holds one "name|message" line per crafted file, and each load must throw an
// Exception with exactly that text. A load that throws nothing leaves got empty, which fails
// unless the listed message is empty.
TEST(PngDecode, BadFilesGiveTheirTexts) {
    std::istringstream list(ReadText(FixtureFile("bad_files.txt")));
    std::string line;
    int cases = 0;
    while (std::getline(list, line)) {
        const size_t bar = line.find('|');
        const std::string name = line.substr(0, bar), message = line.substr(bar + 1);
        ++cases;
        TPNGGraphic png;
        std::string got;
        try {
            png.LoadFromFile(FixturePath(name));
        } catch (const Exception& e) {
            got = e.what();
        }
        EXPECT_EQ(got, message) << name;
    }
    // Catches an empty or unread list, with which the loop would check nothing.
    EXPECT_GT(cases, 10);
}

// The file ends inside its image data and the load does not throw. Decoded rows keep their pixels,
// and rows not reached are filled with the background colour. BackgroundColor holds 0x302010 with
// blue in the high byte, matching the blue, green, red byte order of a 24-bit scan line, so the
// last row starts 0x30, 0x20, 0x10.
TEST(PngDecode, StreamCutShortLeavesTheRestInTheBackground) {
    TPNGGraphic png;
    png.LoadFromFile(FixturePath("cut_short.png"));
    ASSERT_EQ(png.PixelFormat(), pf24bit);
    EXPECT_EQ(png.BackgroundColor(), 0x302010);
    const auto* last = static_cast<const uint8_t*>(png.ScanLine(png.Height() - 1));
    EXPECT_EQ(last[0], 0x30);
    EXPECT_EQ(last[1], 0x20);
    EXPECT_EQ(last[2], 0x10);
    const auto* first = static_cast<const uint8_t*>(png.ScanLine(0));
    EXPECT_EQ(first[0], 100);  // blue of the first pixel, decoded before the cut
}

// A good image is loaded first, so the failed load must also discard it, leaving the picture empty
// rather than keeping the old pixels.
TEST(PngDecode, FileWithoutImageDataIsRefused) {
    TPNGGraphic png;
    png.LoadFromFile(FixturePath("m_c2_d8.png"));
    try {
        png.LoadFromFile(FixturePath("no_idat.png"));
        ADD_FAILURE() << "a file without IDAT loaded";
    } catch (const EInvalidGraphic& e) {
        EXPECT_STREQ(e.what(), "Cannot load image. Invalid or unexpected PNG image format.");
    }
    EXPECT_TRUE(png.Empty());
}

TEST(PngDecode, ResourceOfTheProgram) {
    // Reads the RCDATA resource named TESTPNG from the test executable itself. It is checked
    // against m_c6_d8.png, so it must hold that same image.
    TResourceStream resource(GetModuleHandleW(nullptr), L"TESTPNG", RT_RCDATA);
    TPNGGraphic png;
    png.LoadFromStream(resource);
    ExpectDecode(png, "m_c6_d8.png");
}

// At two bits a grey sample scales by 0x55 to eight bits. The background sample 2 becomes 0xAA and
// the key sample 1 becomes 0x55, repeated in all three channels.
TEST(PngDecode, GreyKeyAndBackgroundAtTwoBitsAreScaled) {
    TPNGGraphic png;
    png.LoadFromFile(FixturePath("grey2_trns_bkgd.png"));
    EXPECT_EQ(png.BackgroundColor(), 0xAAAAAA);
    EXPECT_TRUE(png.Transparent());
    EXPECT_EQ(png.TransparentColor(), 0x555555);
    // The key matches the decoded grey of sample 1.
    const auto& table = png.ColorTable();
    // The mask reads the low nibble of the first byte. That nibble is the second pixel when each
    // byte holds two 4-bit indices with the first pixel in the high nibble.
    const uint8_t index = static_cast<const uint8_t*>(png.ScanLine(0))[0] & 0x0F;  // pixel 1
    EXPECT_EQ(table[index].rgbRed, 0x55);
}

// The transparency chunk here lists only three alphas. The table still has 256 entries, and every
// index past the listed ones reads as fully opaque, 255.
TEST(PngDecode, PaletteTransparencyOfThreeBytes) {
    TPNGGraphic png;
    png.LoadFromFile(FixturePath("pal_trns3.png"));
    const auto& t = png.Transparency();
    ASSERT_EQ(t.size(), 256u);
    EXPECT_EQ(t[0], 0x00);
    EXPECT_EQ(t[1], 0x40);
    EXPECT_EQ(t[2], 0x80);
    for (size_t i = 3; i < 256; ++i) EXPECT_EQ(t[i], 255) << i;
}

// A gamma-tagged file is loaded first. If its gamma or other state outlived the load, the later
// decodes would differ from their .expect files.
TEST(PngDecode, NothingOfAnEarlierImageCarriesOver) {
    TPNGGraphic png;
    png.LoadFromFile(FixturePath("gamma_100000.png"));
    png.LoadFromFile(FixturePath("m_c6_d8.png"));
    ExpectDecode(png, "m_c6_d8.png");
    png.LoadFromFile(FixturePath("m_c0_d2.png"));
    ExpectDecode(png, "m_c0_d2.png");
}

TEST(PngDecode, ALaterLoadKeepsNoTransparencyKey) {
    TPNGGraphic png;
    png.LoadFromFile(FixturePath("grey2_trns_bkgd.png"));
    ASSERT_TRUE(png.Transparent());
    // Half of this image's pixels have the earlier image's key colour.
    png.LoadFromFile(FixturePath("grey8_key_colour.png"));
    EXPECT_FALSE(png.Transparent());
    EXPECT_EQ(png.TransparentMode(), tmAuto);
    // Drawn over a colour the picture does not hold, every pixel is the picture's.
    const int w = png.Width(), h = png.Height();
    auto target = CreateBmp32(w, h);
    FillPixels(*target, 0x00123456);
    png.Draw(target->Canvas(), RECT{0, 0, w, h});
    target->FreeContext();
    const std::vector<Pixel32> want = png.ReadPixels();
    int different = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if ((PixelAt(*target, x, y) & 0xFFFFFF) != (want[static_cast<size_t>(y) * w + x] & 0xFFFFFF)) ++different;
    EXPECT_EQ(different, 0);
}

// One rule for an index past the palette: black, in the picture and in every copy.
class PngIndexPastPalette : public testing::TestWithParam<std::pair<int, int>> {};

// Each fixture is 16 by 4, and pixel (x, y) holds index (x + 16 * y) mod 2^depth, while its
// palette has only colours entries. Every index at or past that count must come out black; for
// depth 8 with 7 colours, indices 7 to 63 are past the palette.
TEST_P(PngIndexPastPalette, IsBlackEverywhere) {
    const auto [depth, colours] = GetParam();
    TPNGGraphic png;
    png.LoadFromFile(FixturePath("pal_past_d" + std::to_string(depth) + ".png"));
    ASSERT_EQ(png.Width(), 16);
    ASSERT_EQ(png.Height(), 4);
    // Index i of the fixture's palette is (i * 40, 255 - i * 40, 100 + i).
    auto want = [&, colours = colours](int index) -> Pixel32 {
        // Index 2 gives red 80, green 215, blue 102, packed as 0x50D766. Indices past the palette
        // give 0.
        if (index >= colours) return 0;
        return static_cast<Pixel32>(index * 40) << 16 | static_cast<Pixel32>(255 - index * 40) << 8 |
               static_cast<Pixel32>(100 + index);
    };
    // Runs the same count over any copy's pixels and names the copy, so one failing route does not
    // hide the others.
    auto check = [&](const std::vector<Pixel32>& pixels, const char* copy) {
        ASSERT_EQ(pixels.size(), 64u) << copy;
        int wrong = 0;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 16; ++x)
                if ((pixels[static_cast<size_t>(y) * 16 + x] & 0xFFFFFF) != want((x + 16 * y) % (1 << depth))) ++wrong;
        EXPECT_EQ(wrong, 0) << copy;
    };
    check(png.ReadPixels(), "the picture");

    TBitmap assigned;
    assigned.Assign(&png);
    check(assigned.ReadPixels(), "an assigned bitmap");

    TBitmap widened;
    widened.Assign(&png);
    // Widening after the assignment checks that conversion to 24 bits also maps out-of-range
    // indices to black.
    widened.SetPixelFormat(pf24bit);
    check(widened.ReadPixels(), "a 24-bit copy");

    // The target is white, so a past-palette pixel drawn as transparent or skipped would read
    // 0xFFFFFF instead of black.
    auto drawn = CreateBmp32(16, 4);
    FillPixels(*drawn, 0x00FFFFFF);
    drawn->Canvas()->Draw(0, 0, &png);
    drawn->FreeContext();
    check(drawn->ReadPixels(), "the picture drawn");

    // The saved stream is read back by a TBitmap, so the saved form must be one TBitmap can load,
    // and its pixels must follow the same rule.
    TMemoryStream stream;
    png.SaveToStream(stream);
    stream.SetPosition(0);
    TBitmap reread;
    reread.LoadFromStream(stream);
    check(reread.ReadPixels(), "a bitmap file written and read");
}

// Each pair is a depth and a palette size: depth 1 with 1 colour, depth 2 with 3, depth 4 with 5
// and depth 8 with 7. Each leaves at least one index past the palette.
INSTANTIATE_TEST_SUITE_P(EveryPaletteDepth, PngIndexPastPalette,
                         testing::Values(std::pair{1, 1}, std::pair{2, 3}, std::pair{4, 5}, std::pair{8, 7}),
                         [](const testing::TestParamInfo<std::pair<int, int>>& info) {
                             return "depth" + std::to_string(info.param.first);
                         });

// CanLoad needs a ninth byte after the eight signature bytes. With exactly eight available from
// the current position it answers false, and with one more it answers true. Both answers must
// leave the stream where it started, here position 2, after two leading bytes that are not part of
// the signature.
TEST(PngDecode, CanLoadNeedsMoreThanEightBytes) {
    const uint8_t signature[9] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0};
    TMemoryStream stream;
    stream.WriteBuffer("xx", 2);
    stream.WriteBuffer(signature, 8);
    stream.SetPosition(2);
    EXPECT_FALSE(TPNGGraphic::CanLoad(stream));
    EXPECT_EQ(stream.Position(), 2);
    stream.SetPosition(stream.Size());
    stream.WriteBuffer(signature + 8, 1);
    stream.SetPosition(2);
    EXPECT_TRUE(TPNGGraphic::CanLoad(stream));
    EXPECT_EQ(stream.Position(), 2);
    EXPECT_TRUE(TPNGGraphic::CanLoad(FixturePath("m_c2_d8.png")));
}

// The class must be found both by its class name and through the factory registered for the "png"
// extension. TPicture loading a PNG file must create an object of this class.
TEST(PngRegistration, PictureFindsTheClassByExtensionAndName) {
    ASSERT_NE(TPicture::FindGraphicClass(L"TPNGGraphic"), nullptr);
    auto made = TPicture::FindExtension(L"png")();
    EXPECT_NE(dynamic_cast<TPNGGraphic*>(made.get()), nullptr);
    TPicture picture;
    picture.LoadFromFile(FixturePath("m_c6_d16.png"));
    auto* png = dynamic_cast<TPNGGraphic*>(picture.Graphic());
    ASSERT_NE(png, nullptr);
    // Assigning to a plain bitmap keeps 32 bits and the alpha.
    TBitmap bitmap;
    bitmap.Assign(png);
    EXPECT_EQ(bitmap.PixelFormat(), pf32bit);
    EXPECT_EQ(bitmap.ReadPixels(), png->ReadPixels());
}

// ---- drawing --------------------------------------------------------------------------

std::unique_ptr<TPNGGraphic> SolidPicture(int w, int h, uint32_t pixel) {
    // Builds a 32-bit picture of the given size with every pixel set to one value, so the drawing
    // tests need no file.
    auto png = std::make_unique<TPNGGraphic>();
    png->SetPixelFormat(pf32bit);
    png->SetSize(w, h);
    FillPixels(*png, pixel);
    return png;
}

// Over a black target, each colour channel must equal ChannelBlend(0, source, alpha), and the
// target's alpha stays 0. An opaque white picture lands as 0xFE per channel, which pins the
// blend's result at full weight.
TEST(PngDraw, SameSizeBlendsEveryPixel) {
    TPNGGraphic png;
    png.LoadFromFile(FixturePath("m_c6_d8.png"));
    auto target = CreateBmp32(png.Width(), png.Height());
    FillPixels(*target, 0);
    png.Draw(target->Canvas(), RECT{0, 0, png.Width(), png.Height()});
    target->FreeContext();
    for (int y = 0; y < png.Height(); ++y)
        for (int x = 0; x < png.Width(); ++x) {
            const uint32_t s = PixelAt(png, x, y), d = PixelAt(*target, x, y);
            const int a = static_cast<int>(s >> 24);
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ((d >> (8 * c)) & 0xFF, ChannelBlend(0, (s >> (8 * c)) & 0xFF, a)) << x << "," << y;
            ASSERT_EQ(d >> 24, 0u);
        }
    auto opaque = SolidPicture(2, 2, 0xFFFFFFFF);
    FillPixels(*target, 0);
    opaque->Draw(target->Canvas(), RECT{0, 0, 2, 2});
    target->FreeContext();
    EXPECT_EQ(PixelAt(*target, 0, 0), 0x00FEFEFEu);
}

// A 4 by 4 opaque white picture is drawn with Reflected set into a 4 by 10 target. Row 3 is the
// last image row, row 4 stays black, row 5 carries a faded copy with channel 0x54, and row 6 is
// black again.
TEST(PngDraw, ReflectionFadesBelowTheImage) {
    auto png = SolidPicture(4, 4, 0xFFFFFFFF);
    png->Reflected = true;
    auto target = CreateBmp32(4, 10);
    FillPixels(*target, 0);
    png->Draw(target->Canvas(), RECT{0, 0, 4, 4});
    target->FreeContext();
    EXPECT_EQ(PixelAt(*target, 0, 3), 0x00FEFEFEu);
    EXPECT_EQ(PixelAt(*target, 0, 4), 0u);
    EXPECT_EQ(PixelAt(*target, 0, 5), 0x00545454u);  // weight 255 div 3 = 85
    EXPECT_EQ(PixelAt(*target, 0, 6), 0u);
}

// A 24-bit picture draws as a plain bitmap, so Reflected has no effect and nothing appears below
// the image.
TEST(PngDraw, TwentyFourBitPictureDrawsAsABitmap) {
    TPNGGraphic png;
    png.SetPixelFormat(pf24bit);
    png.SetSize(2, 2);
    png.Canvas()->Brush()->SetColor(clRed);
    png.Canvas()->FillRect(RECT{0, 0, 2, 2});
    png.Reflected = true;
    auto target = CreateBmp32(2, 6);
    FillPixels(*target, 0);
    png.Draw(target->Canvas(), RECT{0, 0, 2, 2});
    target->FreeContext();
    EXPECT_EQ(PixelAt(*target, 1, 1) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(PixelAt(*target, 1, 3), 0u);  // no reflection
}

// A 2 by 2 picture is stretched to 8 by 8. The left column is transparent white and leaves the
// black target black at x = 1. The right column's opaque colour must reach x = 6 within 2 per
// channel, which allows for the scaling filter. Channels are read low byte blue, then green, then
// red, matching 0xFF2040C0.
TEST(PngDraw, ScaledPathKeepsColoursAndAlpha) {
    TPNGGraphic png;
    png.SetPixelFormat(pf32bit);
    png.SetSize(2, 2);
    for (int y = 0; y < 2; ++y) {
        static_cast<uint32_t*>(png.ScanLine(y))[0] = 0x00FFFFFF;  // transparent white
        static_cast<uint32_t*>(png.ScanLine(y))[1] = 0xFF2040C0;  // opaque colour
    }
    auto target = CreateBmp32(8, 8);
    FillPixels(*target, 0);
    png.Draw(target->Canvas(), RECT{0, 0, 8, 8});
    target->FreeContext();
    for (int y = 0; y < 8; ++y) {
        EXPECT_EQ(PixelAt(*target, 1, y), 0u);
        const uint32_t p = PixelAt(*target, 6, y);
        EXPECT_NEAR(static_cast<int>(p & 0xFF), 0xC0, 2);
        EXPECT_NEAR(static_cast<int>((p >> 8) & 0xFF), 0x40, 2);
        EXPECT_NEAR(static_cast<int>((p >> 16) & 0xFF), 0x20, 2);
    }
    // An empty rectangle draws nothing.
    png.Draw(target->Canvas(), RECT{3, 3, 3, 9});
}

// A white pixel with alpha 0 becomes 0 entirely, while white with alpha 1 is kept unchanged.
TEST(PngUtilities, ZeroTransparentWhite) {
    auto bmp = SolidPicture(2, 2, 0x00FFFFFF);
    static_cast<uint32_t*>(bmp->ScanLine(1))[1] = 0x01FFFFFF;
    ZeroTransparentWhite(bmp.get());
    EXPECT_EQ(PixelAt(*bmp, 0, 0), 0u);
    EXPECT_EQ(PixelAt(*bmp, 1, 1), 0x01FFFFFFu);
}

}  // namespace

namespace {

// Records each non-empty progress text in order and counts how many times the ending stage was
// reported.
struct ProgressLog {
    std::vector<std::wstring> texts;
    int ends = 0;
    void Step(TObject*, TProgressStage stage, uint8_t, bool, const RECT&, const std::wstring& text) {
        if (!text.empty()) texts.push_back(text);
        if (stage == psEnding) ++ends;
    }
};

TEST(PngProgress, StagesThroughThePictureEvent) {
    ProgressLog log;
    TPNGGraphic png;
    // Binds the member function to this log, so the picture's progress calls land in log for the
    // rest of the test.
    png.OnProgress = TProgressEvent::Of<&ProgressLog::Step>(&log);
    png.LoadFromFile(FixturePath("m_c2_d8.png"));
    // A successful load reports these two texts in this order and ends at least once.
    EXPECT_EQ(log.texts, (std::vector<std::wstring>{L"Preparing...", L"Transfering..."}));
    EXPECT_GE(log.ends, 1);
    // A failed load announces its end as well.
    const int before = log.ends;
    // A CRC error in the image data throws EInvalidGraphic, and the ending stage is still reported
    // for that load.
    EXPECT_THROW(png.LoadFromFile(FixturePath("bad_crc_idat.png")), EInvalidGraphic);
    EXPECT_GT(log.ends, before);
}

}  // namespace
