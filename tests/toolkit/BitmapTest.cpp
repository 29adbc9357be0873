/*
 * Tests the bitmap class across its pixel formats, conversions, drawing, file and resource
 * loading, change events, copying, resizing, palettes and handle adoption. Each test builds small
 * bitmaps through MakeBitmap or FilledBitmap from the shared support header. It then reads pixels
 * back through Colors, PixelAt or raw ScanLine bytes. Expected colours are listed row by row, top
 * row first. Several tests append a four-byte tail after a saved image, so the stream position
 * shows how many bytes the reader consumed.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>

#include "tests/toolkit/GraphicsTestSupport.h"
#include "toolkit/core/Streams.h"

namespace {

// Two rows of three colours, used wherever a test only needs some varied pixels. Its black and
// white entries matter for the 1-bit rules in Expected.
const std::vector<std::vector<TColor>> kSample = {
    {clBlack, clWhite, clRed},
    {clLime, clBlue, clYellow},
};

// The eight formats a bitmap can be converted between; pfCustom is left out. The conversion test
// therefore runs 8 x 8 = 64 pairs.
const TPixelFormat kFormats[] = {pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfDevice};

// Looks the name up by the format's numeric value, so the array must keep the same order as
// TPixelFormat, with pfDevice first.
const char* FormatName(TPixelFormat f) {
    static const char* names[] = {"pfDevice", "pf1bit",  "pf4bit",  "pf8bit",  "pf15bit",
                                  "pf16bit",  "pf24bit", "pf32bit", "pfCustom"};
    return names[f];
}

// What the sample looks like after passing through the given formats: a
// 1-bit step keeps white (the default brush colour) and turns all else black.
std::vector<TColor> Expected(std::initializer_list<TPixelFormat> path) {
    // Colours are produced row by row in kSample's order, which is the order Colors returns.
    std::vector<TColor> out;
    bool mono = false;
    // Once any step is 1-bit, colour is lost for good: for {pf8bit, pf1bit}, red becomes black and
    // white stays white.
    for (TPixelFormat f : path) mono = mono || f == pf1bit;
    for (const auto& row : kSample)
        for (TColor c : row) out.push_back(mono ? (c == clWhite ? clWhite : clBlack) : c);
    return out;
}

}  // namespace

// Each pair starts from a fresh bitmap, so one conversion never feeds into the next.
TEST(BitmapFormats, EveryConversionKeepsThePixels) {
    for (TPixelFormat from : kFormats) {
        for (TPixelFormat to : kFormats) {
            auto bmp = MakeBitmap(kSample, from);
            ASSERT_EQ(bmp->PixelFormat(), from);
            bmp->SetPixelFormat(to);
            EXPECT_EQ(bmp->PixelFormat(), to);
            EXPECT_EQ(bmp->Width(), 3);
            EXPECT_EQ(bmp->Height(), 2);
            // Only a 1-bit source or target loses colours; all other pairs must reproduce kSample
            // exactly.
            EXPECT_EQ(Colors(*bmp), Expected({from, to})) << FormatName(from) << " -> " << FormatName(to);
        }
    }
}

// 32-bit pixels are four bytes, and byte 3 of each is alpha. A widened 24-bit image must start
// with alpha 0 everywhere.
TEST(BitmapFormats, TwentyFourToThirtyTwoGivesAlphaZero) {
    auto bmp = MakeBitmap(kSample, pf24bit);
    bmp->SetPixelFormat(pf32bit);
    for (int y = 0; y < 2; ++y) {
        auto* row = static_cast<uint8_t*>(bmp->ScanLine(y));
        for (int x = 0; x < 3; ++x) EXPECT_EQ(row[4 * x + 3], 0) << x << "," << y;
    }
    // And 32 -> 32 through other operations keeps alpha.
    static_cast<uint8_t*>(bmp->ScanLine(0))[3] = 0x80;
    // Assign between two 32-bit bitmaps must copy the alpha byte rather than rebuild it.
    TBitmap copy;
    copy.Assign(bmp.get());
    EXPECT_EQ(static_cast<uint8_t*>(copy.ScanLine(0))[3], 0x80);
}

// In 32-bit pixels byte 0 is blue, 1 green and 2 red, so red reads 0xFF at offset 2 and 0 at
// offset 0.
TEST(BitmapFormats, ScanLineZeroIsTheTopRow) {
    auto bmp = MakeBitmap({{clRed, clRed}, {clBlue, clBlue}, {clLime, clLime}}, pf32bit);
    auto* top = static_cast<uint8_t*>(bmp->ScanLine(0));
    EXPECT_EQ(top[2], 0xFF);  // red
    EXPECT_EQ(top[0], 0x00);
    auto* bottom = static_cast<uint8_t*>(bmp->ScanLine(2));
    EXPECT_EQ(bottom[1], 0xFF);  // lime
    // Bottom-up memory: each row lies below the next one.
    EXPECT_EQ(static_cast<uint8_t*>(bmp->ScanLine(1)) - top, -bmp->Stride());
    // Stride is positive while row 1's address is Stride bytes below row 0, so addresses fall as y
    // grows.
    EXPECT_GT(bmp->Stride(), 0);
    // Canvas drawing is visible through ScanLine (GDI flushed first).
    bmp->Canvas()->SetPixel(1, 0, clLime);
    // Offset 4 + 1 is the green byte of pixel 1, which SetPixel just made lime.
    EXPECT_EQ(static_cast<uint8_t*>(bmp->ScanLine(0))[4 + 1], 0xFF);
    // Only rows 0 to Height() - 1 are valid; row 3 of a three-row image and row -1 both throw.
    EXPECT_THROW(bmp->ScanLine(3), EInvalidGraphic);
    EXPECT_THROW(bmp->ScanLine(-1), EInvalidGraphic);
}

// A device-dependent bitmap has no directly addressable memory, so asking for a scan line converts
// it to a DIB. Its colours then match a 24-bit image.
TEST(BitmapFormats, DeviceBitmapTurnsIntoDibForScanLine) {
    auto bmp = MakeBitmap(kSample, pfDevice);
    EXPECT_EQ(bmp->HandleType(), bmDDB);
    bmp->ScanLine(0);
    EXPECT_EQ(bmp->HandleType(), bmDIB);
    EXPECT_EQ(Colors(*bmp), Expected({pf24bit}));
}

// Only pixels equal to the brush colour (red here) turn white; everything else turns black,
// including the white pixel. With {red, lime, white / red, black, red}, that gives {white, black,
// black / white, black, white}. The result stays a device bitmap.
TEST(BitmapMonochrome, BrushColourBecomesWhite) {
    auto bmp = MakeBitmap({{clRed, clLime, clWhite}, {clRed, clBlack, clRed}}, pf24bit);
    bmp->Canvas()->Brush()->SetColor(clRed);
    bmp->SetMonochrome(true);
    EXPECT_TRUE(bmp->Monochrome());
    EXPECT_EQ(bmp->PixelFormat(), pf1bit);
    EXPECT_EQ(bmp->HandleType(), bmDDB);
    EXPECT_EQ(Colors(*bmp), (std::vector<TColor>{clWhite, clBlack, clBlack, clWhite, clBlack, clWhite}));
}

// Going from 1-bit to colour, 0 bits (black) take the font colour and 1 bits (white) take the
// brush colour. So {black, white} becomes {red, blue}.
TEST(BitmapMonochrome, TurnedToColourWithFontAndBrushColours) {
    auto bmp = MakeBitmap({{clBlack, clWhite}}, pf1bit);
    bmp->Canvas()->Font()->SetColor(clRed);
    bmp->Canvas()->Brush()->SetColor(clBlue);
    bmp->SetPixelFormat(pf24bit);
    EXPECT_EQ(Colors(*bmp), (std::vector<TColor>{clRed, clBlue}));
}

// Drawing a 1-bit bitmap colours it from the target canvas: black bits take its font colour and
// white bits its brush colour. Here that gives red, lime, red over the grey.
TEST(BitmapDraw, MonochromeUsesFontAndBrushColoursOfTheTarget) {
    auto glyph = MakeBitmap({{clBlack, clWhite, clBlack}}, pf1bit);
    auto target = FilledBitmap(3, 1, clGray);
    TCanvas* canvas = target->Canvas();
    canvas->Font()->SetColor(clRed);
    canvas->Brush()->SetColor(clLime);
    canvas->Draw(0, 0, glyph.get());
    EXPECT_EQ(Colors(*target), (std::vector<TColor>{clRed, clLime, clRed}));

    // Transparent: the white (1) bits leave the target alone.
    auto second = FilledBitmap(3, 1, clGray);
    // No brush colour is set here, since the white bits are skipped and never painted.
    second->Canvas()->Font()->SetColor(clBlue);
    glyph->SetTransparent(true);
    second->Canvas()->Draw(0, 0, glyph.get());
    EXPECT_EQ(Colors(*second), (std::vector<TColor>{clBlue, clGray, clBlue}));
    // The glyph's own table is left as it was.
    EXPECT_TRUE(glyph->Monochrome());
}

// In automatic mode the transparent colour is the bottom-left pixel, clOlive here. Both olive
// pixels are left out and the white target shows through.
TEST(BitmapDraw, TransparentLeavesOutTheBottomLeftColour) {
    auto picture = MakeBitmap({{clRed, clOlive}, {clOlive, clBlue}}, pf24bit);
    EXPECT_EQ(picture->TransparentColor(), clOlive);  // automatic: bottom-left
    picture->SetTransparent(true);
    auto target = FilledBitmap(2, 2, clWhite);
    target->Canvas()->Draw(0, 0, picture.get());
    EXPECT_EQ(Colors(*target), (std::vector<TColor>{clRed, clWhite, clWhite, clBlue}));

    // A fixed colour.
    picture->SetTransparentColor(clRed);
    // Setting a colour switches the mode to tmFixed. Now only the red pixel is skipped and the
    // olives are drawn.
    EXPECT_EQ(picture->TransparentMode(), tmFixed);
    auto second = FilledBitmap(2, 2, clWhite);
    second->Canvas()->StretchDraw(RECT{0, 0, 2, 2}, picture.get());
    EXPECT_EQ(Colors(*second), (std::vector<TColor>{clWhite, clOlive, clOlive, clBlue}));
    // Returning to tmAuto makes TransparentColor read the bottom-left pixel again.
    picture->SetTransparentMode(tmAuto);
    EXPECT_EQ(picture->TransparentColor(), clOlive);
}

// cmSrcPaint ORs source into target: red OR lime gives yellow, and white OR anything stays white.
TEST(BitmapDraw, OpaqueUsesTheCanvasCopyMode) {
    auto picture = MakeBitmap({{clRed, clWhite}}, pf24bit);
    auto target = FilledBitmap(2, 1, clLime);
    target->Canvas()->SetCopyMode(cmSrcPaint);
    target->Canvas()->Draw(0, 0, picture.get());
    EXPECT_EQ(Colors(*target), (std::vector<TColor>{clYellow, clWhite}));
    // Stretched to twice the size.
    auto big = FilledBitmap(4, 2, clBlack);
    // A 2 x 1 picture stretched into 4 x 2 repeats each pixel twice across and twice down.
    big->Canvas()->StretchDraw(RECT{0, 0, 4, 2}, picture.get());
    EXPECT_EQ(Colors(*big), (std::vector<TColor>{clRed, clRed, clWhite, clWhite, clRed, clRed, clWhite, clWhite}));
}

// The sample's ten colours must survive a save and load at every fixed format; pfDevice is not a
// file format. The reader must report the same format and stop exactly before the appended tail.
// In 32-bit files, a non-zero alpha byte at the start of row 1 must come back unchanged.
TEST(BitmapFile, SaveAndLoadEveryFormat) {
    const std::vector<std::vector<TColor>> sample = {{clBlack, clWhite, clRed, clLime, clBlue},
                                                     {clYellow, clAqua, clFuchsia, clWhite, clBlack}};
    for (TPixelFormat f : {pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit}) {
        auto bmp = MakeBitmap(sample, f);
        if (f == pf32bit) static_cast<uint8_t*>(bmp->ScanLine(1))[3] = 0x42;
        TMemoryStream stream;
        bmp->SaveToStream(stream);
        stream.WriteBuffer("tail", 4);
        stream.SetPosition(0);
        TBitmap loaded;
        loaded.LoadFromStream(stream);
        EXPECT_EQ(stream.Position(), stream.Size() - 4) << FormatName(f);  // the reader stops after the image
        EXPECT_EQ(loaded.PixelFormat(), f) << FormatName(f);
        EXPECT_EQ(Colors(loaded), Colors(*bmp)) << FormatName(f);
        if (f == pf32bit) {
            EXPECT_EQ(static_cast<uint8_t*>(loaded.ScanLine(1))[3], 0x42);
        }
    }
}

// An empty bitmap saves as a header the reader recognises. Loading it drops the existing 8-bit
// image, leaves no handle and still consumes only the empty image's bytes.
TEST(BitmapFile, AnEmptyBitmapReadsBackEmpty) {
    TBitmap empty;
    TMemoryStream stream;
    empty.SaveToStream(stream);
    stream.WriteBuffer("tail", 4);
    stream.SetPosition(0);
    auto loaded = MakeBitmap(kSample, pf8bit);  // something to be replaced
    loaded->LoadFromStream(stream);
    EXPECT_TRUE(loaded->Empty());
    EXPECT_EQ(nullptr, loaded->Handle());
    EXPECT_EQ(stream.Position(), stream.Size() - 4);
}

TEST(BitmapFile, ReadsTopDownRunLengthAndCoreFiles) {
    // A 2x2 top-down 24-bit file: red, lime on top; blue, white below.
    std::vector<uint8_t> file(14 + 40 + 16);
    // The pixels start after the 14-byte file header and the 40-byte info header, so the offset is
    // 54.
    BITMAPFILEHEADER fh{0x4D42, static_cast<DWORD>(file.size()), 0, 0, 54};
    // The negative height marks the rows as stored top row first.
    BITMAPINFOHEADER ih{40, 2, -2, 1, 24, BI_RGB, 16, 0, 0, 0, 0};
    std::memcpy(file.data(), &fh, 14);
    std::memcpy(file.data() + 14, &ih, 40);
    // Each row holds two 3-byte pixels in blue, green, red order, padded from 6 to 8 bytes.
    const uint8_t pixels[16] = {0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 255, 255, 255, 0, 0};
    std::memcpy(file.data() + 54, pixels, 16);
    TMemoryStream stream;
    stream.WriteBuffer(file.data(), static_cast<int32_t>(file.size()));
    stream.SetPosition(0);
    TBitmap bmp;
    bmp.LoadFromStream(stream);
    EXPECT_EQ(Colors(bmp), (std::vector<TColor>{clRed, clLime, clBlue, clWhite}));

    // Run-length coded 8-bit, 2x2, bottom row first: [blue blue], [red blue].
    const uint8_t rle[] = {2, 1, 0, 0, 1, 0, 1, 1, 0, 0, 0, 1};
    // Colour table entries are blue, green, red, reserved: index 0 is red and index 1 is blue.
    const RGBQUAD table[2] = {{0, 0, 255, 0}, {255, 0, 0, 0}};
    // The colours-used field of 2 tells the reader the table has two entries rather than 256.
    BITMAPINFOHEADER rih{40, 2, 2, 1, 8, BI_RLE8, sizeof(rle), 0, 0, 2, 0};
    // The pixel offset skips both headers and the two 4-byte table entries.
    BITMAPFILEHEADER rfh{0x4D42, 0, 0, 0, 14 + 40 + 8};
    TMemoryStream rleStream;
    rleStream.WriteBuffer(&rfh, 14);
    rleStream.WriteBuffer(&rih, 40);
    rleStream.WriteBuffer(table, 8);
    rleStream.WriteBuffer(rle, sizeof(rle));
    rleStream.SetPosition(0);
    bmp.LoadFromStream(rleStream);
    EXPECT_EQ(bmp.PixelFormat(), pf8bit);
    EXPECT_EQ(Colors(bmp), (std::vector<TColor>{clRed, clBlue, clBlue, clBlue}));

    // The old 12-byte header with a three-byte colour table, 1 bit per pixel.
    const uint8_t core[] = {12,   0,   0, 0,   2, 0, 1, 0, 1, 0, 1, 0,  // BITMAPCOREHEADER 2x1
                            0,    255, 0, 255, 0, 0,                    // lime, blue
                            0x40, 0,   0, 0};                           // pixels 0, 1
    // Core colour tables use three bytes per entry, so two entries end at 14 + 12 + 6.
    BITMAPFILEHEADER cfh{0x4D42, 0, 0, 0, 14 + 12 + 6};
    TMemoryStream coreStream;
    coreStream.WriteBuffer(&cfh, 14);
    coreStream.WriteBuffer(core, sizeof(core));
    coreStream.SetPosition(0);
    bmp.LoadFromStream(coreStream);
    EXPECT_EQ(bmp.PixelFormat(), pf1bit);
    EXPECT_EQ(Colors(bmp), (std::vector<TColor>{clLime, clBlue}));
}

TEST(BitmapFile, MalformedFilesAreRejected) {
    // Every malformed case gets a fresh stream and bitmap, so one failure cannot affect the next.
    auto load = [](std::vector<uint8_t> bytes) {
        TMemoryStream stream;
        stream.WriteBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
        stream.SetPosition(0);
        TBitmap bmp;
        bmp.LoadFromStream(stream);
    };
    TMemoryStream good;
    MakeBitmap(kSample, pf8bit)->SaveToStream(good);
    std::vector<uint8_t> bytes(static_cast<size_t>(good.Size()));
    std::memcpy(bytes.data(), good.Memory(), bytes.size());

    // Returns a copy of a valid saved 8-bit file with one field overwritten, so each case differs
    // from a good file in only that field.
    auto with = [&](size_t offset, const void* value, size_t size) {
        std::vector<uint8_t> copy = bytes;
        std::memcpy(copy.data() + offset, value, size);
        return copy;
    };
    const uint16_t bad16 = 7;
    const int32_t hugeWidth = 0x7FFFFFFF, negative = -2;
    const uint32_t manyColors = 100000;
    EXPECT_THROW(load(with(0, "XX", 2)), EInvalidGraphic);             // signature
    // Offset 14 inside the info header is the bit count; 7 is not a supported depth.
    EXPECT_THROW(load(with(14 + 14, &bad16, 2)), EInvalidGraphic);     // bit count
    EXPECT_THROW(load(with(14 + 4, &hugeWidth, 4)), EInvalidGraphic);  // size overflow
    EXPECT_THROW(load(with(14 + 4, &negative, 4)), EInvalidGraphic);   // negative width
    // Offset 32 inside the info header is the colours-used count, far above the 256 entries an
    // 8-bit image can index.
    EXPECT_THROW(load(with(14 + 32, &manyColors, 4)), EInvalidGraphic);
    bytes.resize(bytes.size() - 3);  // truncated pixel data: found before it is read
    EXPECT_THROW(load(bytes), EInvalidGraphic);
}

// A header, its colour table and a few bytes of pixel data, as a stream.
struct SmallBmp {
    // Written into the info header as given, including negative or huge values.
    int32_t width, height;
    uint16_t bits;
    DWORD compression;
    // Written as the header's image size field.
    DWORD sizeImage;  // the run-length data's size
    // Zero means the pixels follow the colour table directly, at 14 + 40 + 4 × colours.
    DWORD pixelOffset;
    // How many pixel bytes follow the table, independent of what the header claims.
    size_t dataBytes;
};

std::vector<uint8_t> BmpBytes(const SmallBmp& b) {
    // Only formats up to 8 bits carry a table, with 2^bits entries; 1 bit gives 2 and 8 bits give
    // 256.
    const DWORD colours = b.bits <= 8 ? 1u << b.bits : 0;
    BITMAPFILEHEADER fh{0x4D42, 0, 0, 0, b.pixelOffset ? b.pixelOffset : 14 + 40 + colours * 4};
    BITMAPINFOHEADER ih{40, b.width, b.height, 1, b.bits, b.compression, b.sizeImage, 0, 0, 0, 0};
    std::vector<uint8_t> out(14 + 40);
    std::memcpy(out.data(), &fh, 14);
    std::memcpy(out.data() + 14, &ih, 40);
    for (DWORD i = 0; i < colours; ++i) {
        // Entries form an even grey ramp from 0 to 255: for 8 bits entry i is grey i, and for 1
        // bit the entries are 0 and 255.
        const uint8_t grey = static_cast<uint8_t>(i * 255 / (colours - 1));
        out.insert(out.end(), {grey, grey, grey, 0});
    }
    // Pixel data: end-of-line runs for run-length data, zeros otherwise.
    for (size_t i = 0; i < b.dataBytes; ++i) out.push_back(b.compression == BI_RLE8 && i % 2 ? 1 : 0);
    return out;
}

// Each header claims more pixels than its few data bytes can provide. The loader must reject each
// one with its own error type and message, in well under half a second. That time limit fails a
// loader that allocates or fills the claimed buffer before checking. A rejected load must also
// leave the bitmap empty.
TEST(BitmapFile, HeadersTheirDataCannotFillAreRefusedBeforeAnyBuffer) {
    // clang-format off
    const SmallBmp cases[] = {
        {16000, 16000, 24, BI_RGB,  0,          0,          8},  // 768 MB of pixels claimed by 62 bytes
        {16000, 16000, 8,  BI_RGB,  0,          0,          8},
        {16000, 16000, 1,  BI_RGB,  0,          0,          8},
        {16000, 16000, 8,  BI_RLE8, 8,          0,          8},  // runs cannot give 256 million pixels
        {16000, 16000, 8,  BI_RLE8, 100000000,  0,          8},  // run-length data the file does not hold
        {2,     2,     8,  BI_RGB,  0,          0x80000000, 8},  // pixels 2 GB past the end
    };
    // clang-format on
    for (const SmallBmp& b : cases) {
        const std::vector<uint8_t> bytes = BmpBytes(b);
        TMemoryStream stream;
        stream.WriteBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
        stream.SetPosition(0);
        TBitmap bmp;
        // Any other exception type is turned into a message, so the expectation below reports it
        // rather than the test crashing.
        std::string error = "nothing thrown";
        const auto start = std::chrono::steady_clock::now();
        try {
            bmp.LoadFromStream(stream);
        } catch (const EInvalidGraphic& e) {
            error = e.what();
        } catch (const std::exception& e) {
            error = std::string("not the picture class's error: ") + e.what();
        }
        const auto took = std::chrono::steady_clock::now() - start;
        const std::string what = std::to_string(b.width) + " x " + std::to_string(b.height) + " at " +
                                 std::to_string(b.bits) + " bits, compression " + std::to_string(b.compression);
        EXPECT_EQ(error, "Bitmap image is not valid") << what;
        EXPECT_LT(took, std::chrono::milliseconds(500)) << what;
        EXPECT_TRUE(bmp.Empty()) << what;
    }
    // The same 2 x 2 file with its pixels where its offset says (after a
    // gap) loads them from there.
    std::vector<uint8_t> gapped = BmpBytes({2, 2, 8, BI_RGB, 0, 14 + 40 + 1024 + 100, 0});
    gapped.resize(gapped.size() + 100, 0xFF);
    gapped.insert(gapped.end(), {255, 0, 0, 0, 0, 255, 0, 0});
    TMemoryStream stream;
    stream.WriteBuffer(gapped.data(), static_cast<int32_t>(gapped.size()));
    stream.SetPosition(0);
    TBitmap bmp;
    bmp.LoadFromStream(stream);
    EXPECT_EQ(Colors(bmp), (std::vector<TColor>{clBlack, clWhite, clWhite, clBlack}));
}

// Needs a 16 x 16 1-bit bitmap resource named CHECKGLYPH in the test executable. An unknown name
// raises EResNotFound.
TEST(BitmapResource, OneBitGlyphFromResource) {
    TBitmap glyph;
    glyph.LoadFromResourceName(GetModuleHandleW(nullptr), L"CHECKGLYPH");
    EXPECT_EQ(glyph.Width(), 16);
    EXPECT_EQ(glyph.Height(), 16);
    EXPECT_EQ(glyph.PixelFormat(), pf1bit);
    EXPECT_TRUE(glyph.Monochrome());
    EXPECT_EQ(PixelAt(glyph, 0, 0), clWhite);
    EXPECT_EQ(PixelAt(glyph, 3, 8), clBlack);
    EXPECT_THROW(glyph.LoadFromResourceName(GetModuleHandleW(nullptr), L"NOSUCHGLYPH"), EResNotFound);
}

// Each kind of change fires OnChange exactly once: a resize, a format change, drawing on the
// canvas, Assign and a load. The count therefore steps from 1 to 5.
TEST(BitmapEvents, OnChangeForEveryKindOfChange) {
    struct Counter {
        int count = 0;
        void Changed(TObject*) { ++count; }
    } counter;
    TBitmap bmp;
    bmp.OnChange = TNotifyEvent::Of<&Counter::Changed>(&counter);
    bmp.SetSize(4, 4);
    EXPECT_EQ(counter.count, 1);
    bmp.SetPixelFormat(pf8bit);
    EXPECT_EQ(counter.count, 2);
    bmp.Canvas()->FillRect(RECT{0, 0, 2, 2});
    EXPECT_EQ(counter.count, 3);
    auto other = MakeBitmap(kSample);
    bmp.Assign(other.get());
    EXPECT_EQ(counter.count, 4);
    TMemoryStream stream;
    other->SaveToStream(stream);
    stream.SetPosition(0);
    bmp.LoadFromStream(stream);
    EXPECT_EQ(counter.count, 5);
    EXPECT_TRUE(bmp.Modified());
}

// The copy keeps the format and the Transparent flag but gets its own handle. Filling the source
// with navy afterwards leaves the copy's pixels as they were.
TEST(BitmapCopy, AssignIsDeepAndRefusesOtherClasses) {
    auto source = MakeBitmap(kSample, pf8bit);
    source->SetTransparent(true);
    TBitmap copy;
    copy.Assign(source.get());
    EXPECT_EQ(copy.PixelFormat(), pf8bit);
    EXPECT_TRUE(copy.Transparent());
    EXPECT_NE(copy.Handle(), source->Handle());
    source->Canvas()->Brush()->SetColor(clNavy);
    source->Canvas()->FillRect(RECT{0, 0, 3, 2});
    EXPECT_EQ(Colors(copy), Expected({pf8bit}));

    // Assign accepts only bitmaps or nullptr: a font raises EConvertError, and nullptr empties the
    // bitmap.
    TFont font;
    EXPECT_THROW(copy.Assign(&font), EConvertError);
    copy.Assign(nullptr);
    EXPECT_TRUE(copy.Empty());
}

TEST(BitmapSize, ResizeKeepsTheOverlapAndFillsWithTheBrush) {
    // 32-bit DIBs are resized by copying their rows, the others through
    // their pixels: the same result, the alpha of 32-bit pixels kept.
    for (const TPixelFormat format : {pf24bit, pf32bit}) {
        SCOPED_TRACE(FormatName(format));
        // In 32-bit the alpha of pixel (1,1) is set to 0x80 so the resize can be checked for
        // keeping it.
        auto bmp = MakeBitmap({{clRed, clBlue}, {clYellow, clAqua}}, format);
        if (format == pf32bit) static_cast<uint8_t*>(bmp->ScanLine(1))[4 + 3] = 0x80;
        bmp->Canvas()->Brush()->SetColor(clLime);
        // Growing 2 x 2 to 3 x 3 keeps the old pixels at the top left and fills the new column and
        // row with the brush colour. New 32-bit pixels get alpha 0.
        bmp->SetSize(3, 3);
        EXPECT_EQ(Colors(*bmp),
                  (std::vector<TColor>{clRed, clBlue, clLime, clYellow, clAqua, clLime, clLime, clLime, clLime}));
        if (format == pf32bit) {
            EXPECT_EQ(static_cast<uint8_t*>(bmp->ScanLine(1))[4 + 3], 0x80);
            EXPECT_EQ(static_cast<uint8_t*>(bmp->ScanLine(2))[3], 0);
        }
        // Shrinking keeps only the left column, and later the top row.
        bmp->SetWidth(1);
        EXPECT_EQ(Colors(*bmp), (std::vector<TColor>{clRed, clYellow, clLime}));
        bmp->SetHeight(1);
        EXPECT_EQ(Colors(*bmp), (std::vector<TColor>{clRed}));
    }
}

// A 4-bit image's palette has 16 entries.
TEST(BitmapPalette, PalettedFormatsExposeTheirColourTable) {
    auto bmp = MakeBitmap(kSample, pf4bit);
    HPALETTE palette = bmp->Palette();
    ASSERT_NE(palette, nullptr);
    PALETTEENTRY entries[16];
    EXPECT_EQ(GetPaletteEntries(palette, 0, 16, entries), 16u);

    // A palette set on an empty bitmap becomes the colour table of the image.
    LOGPALETTE* log = static_cast<LOGPALETTE*>(alloca(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY)));
    log->palVersion = 0x300;
    log->palNumEntries = 2;
    log->palPalEntry[0] = {10, 20, 30, 0};
    log->palPalEntry[1] = {200, 100, 50, 0};
    TBitmap fresh;
    fresh.SetPixelFormat(pf1bit);
    fresh.SetPalette(CreatePalette(log));
    fresh.SetSize(2, 1);
    // The two-entry palette becomes the table once SetSize creates the image. Its colours are not
    // black and white, so the bitmap does not count as monochrome.
    ASSERT_EQ(fresh.ColorTable().size(), 2u);
    EXPECT_EQ(ColorOfQuad(fresh.ColorTable()[1]), RGB(200, 100, 50));
    EXPECT_FALSE(fresh.Monochrome());
    // ReleasePalette hands back the same handle, and the test then deletes it itself.
    EXPECT_EQ(bmp->ReleasePalette(), palette);
    DeleteObject(palette);
}

TEST(BitmapHandle, ReleaseAndAdoptHandles) {
    auto bmp = MakeBitmap(kSample, pf24bit);
    // ReleaseHandle leaves the bitmap empty, and the handle passes to another bitmap that reads
    // its format and pixels back.
    HBITMAP h = bmp->ReleaseHandle();
    EXPECT_TRUE(bmp->Empty());
    TBitmap other;
    other.SetHandle(h);
    EXPECT_EQ(other.PixelFormat(), pf24bit);
    EXPECT_EQ(Colors(other), Expected({pf24bit}));

    // A monochrome device bitmap becomes a black-and-white DIB.
    const uint8_t rows[4] = {0x40, 0, 0x80, 0};  // word-aligned rows of 2 pixels, 1 = white
    TBitmap mono;
    // Each row of a device bitmap is padded to two bytes, which is why four bytes hold a 2 x 2
    // image.
    mono.SetHandle(CreateBitmap(2, 2, 1, 1, rows));
    EXPECT_TRUE(mono.Monochrome());
    EXPECT_EQ(Colors(mono), (std::vector<TColor>{clBlack, clWhite, clWhite, clBlack}));
    HBITMAP mask = other.MaskHandle();
    EXPECT_NE(mask, nullptr);
}

// GDI's own colour-to-mono rule applies: pixels equal to the source DC's background colour (red)
// become white and all others black. The white source pixel therefore ends up black.
TEST(BitmapMonochrome, BlitsFollowTheMonochromeRules) {
    // A mask made the usual way: source pixels of the source DC's background
    // colour become white in a monochrome bitmap ...
    auto source = MakeBitmap({{clRed, clBlue, clWhite}}, pf24bit);
    TBitmap mask;
    mask.SetMonochrome(true);
    mask.SetSize(3, 1);
    EXPECT_TRUE(mask.Monochrome());
    EXPECT_EQ(mask.HandleType(), bmDDB);
    HDC src = source->Canvas()->Handle();
    SetBkColor(src, RGB(255, 0, 0));
    BitBlt(mask.Canvas()->Handle(), 0, 0, 3, 1, src, 0, 0, SRCCOPY);
    EXPECT_EQ(Colors(mask), (std::vector<TColor>{clWhite, clBlack, clBlack}));

    // ... and a blit back to colour takes the target's text colour for 0 and
    // its background colour for 1.
    auto target = FilledBitmap(3, 1, clGray);
    HDC dst = target->Canvas()->Handle();
    SetTextColor(dst, RGB(0, 255, 0));
    SetBkColor(dst, RGB(0, 0, 255));
    // Mono to colour: 0 bits take the target's text colour (lime) and 1 bits its background colour
    // (blue). So {1, 0, 0} becomes blue, lime, lime.
    BitBlt(dst, 0, 0, 3, 1, mask.Canvas()->Handle(), 0, 0, SRCCOPY);
    EXPECT_EQ(Colors(*target), (std::vector<TColor>{clBlue, clLime, clLime}));

    // Direct pixel access turns it into a black-and-white DIB with the same bits.
    mask.ScanLine(0);
    EXPECT_EQ(mask.HandleType(), bmDIB);
    EXPECT_TRUE(mask.Monochrome());
    EXPECT_EQ(Colors(mask), (std::vector<TColor>{clWhite, clBlack, clBlack}));
    TMemoryStream stream;
    // Saving from a device bitmap must still write a 1-bit file with the same pixels.
    mask.SetHandleType(bmDDB);
    mask.SaveToStream(stream);
    stream.SetPosition(0);
    TBitmap loaded;
    loaded.LoadFromStream(stream);
    EXPECT_EQ(loaded.PixelFormat(), pf1bit);
    EXPECT_EQ(Colors(loaded), Colors(mask));
}

TEST(BitmapHandle, IconColourBitmapKeepsItsAlpha) {
    TBitmap image;
    image.SetPixelFormat(pf32bit);
    image.SetSize(4, 4);
    for (int y = 0; y < 4; ++y) {
        auto* row = static_cast<uint32_t*>(image.ScanLine(y));
        // As a 32-bit value the low byte is blue and the high byte alpha, so each pixel is full
        // blue with alpha 0x80.
        for (int x = 0; x < 4; ++x) row[x] = 0x800000FF;  // blue, alpha 0x80
    }
    HBITMAP mask = CreateBitmap(4, 4, 1, 1, nullptr);
    // Releases the canvas's device context before the handle is passed to CreateIconIndirect.
    image.FreeContext();
    ICONINFO info{TRUE, 0, 0, mask, image.Handle()};
    HICON icon = CreateIconIndirect(&info);
    DeleteObject(mask);
    ASSERT_NE(icon, nullptr);
    ICONINFO back{};
    ASSERT_TRUE(GetIconInfo(icon, &back));
    DestroyIcon(icon);
    // Only the mask copy is deleted here; the colour copy is handed to a TBitmap below.
    DeleteObject(back.hbmMask);

    TBitmap colour;
    colour.SetHandle(back.hbmColor);
    // The icon's colour bitmap comes back as a 32-bit handle, and pixel (1,2) must keep both its
    // blue and its 0x80 alpha.
    colour.SetPixelFormat(pf32bit);
    EXPECT_EQ(static_cast<uint32_t*>(colour.ScanLine(2))[1], 0x800000FFu);
}
