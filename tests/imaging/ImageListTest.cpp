// The alpha image list without a window: PNG and icon items, the system
// list built from them, drawing and the standard glyph list.
#include <gtest/gtest.h>

#include "imaging/AlphaComposition.h"
#include "imaging/AlphaImageList.h"
#include "imaging/LibMessageBox.h"
#include "imaging/acPNG.h"
#include "tests/imaging/ImagingTestSupport.h"
#include "toolkit/graphics/Icon.h"

using namespace imaging_test;

namespace {

// Adds one PNG item loaded from the fixture directory; the list's images are built from the items
// only when GenerateStdList runs.
void AddPng(TsAlphaImageList& list, const std::string& name) {
    TsImgListItem* item = list.Items()->Add();
    item->SetImageFormat(ifPNG);
    item->ImgData->LoadFromFile(FixturePath(name));
}

// The 13 x 11 fixture is scaled into the 8 x 8 list; GetBitmap32 fills a 32-bit bitmap for the one
// valid index and returns false for index 1, past the end, and for -1.
TEST(AlphaImageList, LargePngIsResampledToTheListSize) {
    TsAlphaImageList list(8, 8);
    AddPng(list, "m_c6_d8.png");  // 13 x 11
    list.GenerateStdList();
    ASSERT_EQ(list.Count(), 1);
    auto image = CreateBmp32(8, 8);
    ASSERT_TRUE(list.GetBitmap32(0, image.get()));
    EXPECT_EQ(image->Width(), 8);
    EXPECT_EQ(image->PixelFormat(), pf32bit);
    EXPECT_FALSE(list.GetBitmap32(1, image.get()));
    EXPECT_FALSE(list.GetBitmap32(-1, image.get()));
}

// With DoubleData off, GenerateStdList empties Items after building, yet the image stays reachable
// by index.
TEST(AlphaImageList, WithoutDoubleDataItemsGoAfterTheBuild) {
    TsAlphaImageList list(13, 11);
    list.DoubleData = false;
    AddPng(list, "m_c6_d8.png");
    list.GenerateStdList();
    EXPECT_EQ(list.Items()->Count(), 0);
    EXPECT_EQ(list.Count(), 1);
    auto image = CreateBmp32(13, 11);
    EXPECT_TRUE(list.GetBitmap32(0, image.get()));  // from the system list's icon
}

// Each colour channel of a drawn pixel must equal ChannelBlend of the background 0x00204060
// channel and the PNG channel at the PNG's own alpha; channel c is bits 8c to 8c + 7, blue first.
TEST(AlphaImageList, DrawingEqualsTheBlendArithmetic) {
    TsAlphaImageList list(13, 11);
    AddPng(list, "m_c6_d8.png");
    list.GenerateStdList();
    TPNGGraphic png;
    png.LoadFromFile(FixturePath("m_c6_d8.png"));
    auto target = CreateBmp32(13, 11);
    FillPixels(*target, 0x00204060);
    list.Draw(target->Canvas(), 0, 0, 0, true);
    // Pixels are read through ScanLine only after the canvas context has been freed.
    target->FreeContext();
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 13; ++x) {
            const uint32_t s = PixelAt(png, x, y), d = PixelAt(*target, x, y);
            const int a = static_cast<int>(s >> 24);
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ((d >> (8 * c)) & 0xFF,
                          ChannelBlend((0x00204060 >> (8 * c)) & 0xFF, (s >> (8 * c)) & 0xFF, a));
        }
}

// The list reports 5 images, 48 x 16; drawn with three cells the size is 16 x 16, one third of the
// width, and states 2 and 5 give identical pixels, while a negative state with no cells yields the
// full 48 width.
TEST(AlphaImageList, GlyphStateIsLimitedToTheStrip) {
    TsAlphaImageList* glyphs = StandardGlyphList();
    ASSERT_NE(glyphs, nullptr);
    EXPECT_EQ(glyphs->Count(), 5);
    EXPECT_EQ(glyphs->Width(), 48);
    EXPECT_EQ(glyphs->Height(), 16);
    auto state2 = CreateBmp32(16, 16), state5 = CreateBmp32(16, 16), bad = CreateBmp32(16, 16);
    for (auto* b : {state2.get(), state5.get(), bad.get()}) FillPixels(*b, 0);
    SIZE size{};
    DrawImageListGlyph(glyphs, state2.get(), 0, 0, 1, 0, clNone, 2, 3, false, size);
    DrawImageListGlyph(glyphs, state5.get(), 0, 0, 1, 0, clNone, 5, 3, false, size);
    EXPECT_EQ(size.cx, 16);
    EXPECT_EQ(size.cy, 16);
    EXPECT_EQ(state2->ReadPixels(), state5->ReadPixels());
    EXPECT_NE(PixelAt(*state2, 8, 8), 0u);
    // No cells or a negative state: the first cell, no division by zero.
    DrawImageListGlyph(glyphs, bad.get(), 0, 0, 1, 0, clNone, -2, 0, false, size);
    EXPECT_EQ(size.cx, 48);
}

TEST(AlphaImageList, AssigningNilKeepsTheItems) {
    TsAlphaImageList list(13, 11);
    AddPng(list, "m_c6_d8.png");
    list.GenerateStdList();
    // Assign(nullptr) releases the built handle but leaves the one item in Items.
    list.Assign(nullptr);
    EXPECT_FALSE(list.HandleAllocated());
    EXPECT_EQ(list.Items()->Count(), 1);
}

TEST(AlphaImageList, IconWithoutAlphaGetsItFromTheCorner) {
    auto bmp = CreateBmp32(4, 4);
    FillPixels(*bmp, 0x00FF00FF);
    static_cast<uint32_t*>(bmp->ScanLine(1))[1] = 0x00123456;
    // Pixels equal to the fill 0x00FF00FF keep alpha 0, while the one different pixel becomes
    // opaque with its colour unchanged.
    RestoreMissingAlpha(bmp.get());
    EXPECT_EQ(PixelAt(*bmp, 1, 1), 0xFF123456u);
    EXPECT_EQ(PixelAt(*bmp, 0, 3), 0x00FF00FFu);
}

std::wstring boxText;
// Replaces the message box during the load: it records the text and answers IDOK, so no window is
// shown.
int CaptureBox(const MSGBOXPARAMSW* p) {
    boxText = p->lpszText;
    return IDOK;
}

TEST(AlphaImageList, BadFileShowsTheMessage) {
    auto* old = LibMessageBoxIndirect;
    // The hook is put back straight after the load, so later tests use the original function.
    LibMessageBoxIndirect = &CaptureBox;
    TsAlphaImageList list(16, 16);
    const std::wstring name = FixturePath("bad_files.txt");
    list.LoadFromFile(name);
    LibMessageBoxIndirect = old;
    // The text is "Cannot load ", the full path, CRLF and the reason, and the bad file adds no
    // image.
    EXPECT_EQ(boxText, L"Cannot load " + name + L"\r\nInvalid or unexpected image format.");
    EXPECT_EQ(list.Count(), 0);
}

TEST(AlphaImageList, LoadsAPngFile) {
    TsAlphaImageList list(13, 11);
    list.LoadFromFile(FixturePath("m_c6_d8.png"));
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Items()->Count(), 1);
}

}  // namespace

namespace {

// Assign takes the source's size (13 wide, not 16) and copies both items and built images; a
// target with DoubleData off keeps the two images but no items.
TEST(AlphaImageList, AssignCopiesItemsAndImages) {
    TsAlphaImageList source(13, 11);
    AddPng(source, "m_c6_d8.png");
    AddPng(source, "m_c6_d16.png");
    source.GenerateStdList();
    TsAlphaImageList copy(16, 16);
    copy.Assign(&source);
    EXPECT_EQ(copy.Width(), 13);
    EXPECT_EQ(copy.Items()->Count(), 2);
    EXPECT_EQ(copy.Count(), 2);
    TsAlphaImageList plain(16, 16);
    plain.DoubleData = false;
    plain.Assign(&source);
    EXPECT_EQ(plain.Items()->Count(), 0);
    EXPECT_EQ(plain.Count(), 2);
}

}  // namespace
