/*
 * Exercises the GDI+ wrapper classes made through GdipNew. It covers drawing into a DIB, matrix
 * maths and the stored-status rule, images read from a resource stream, font fallback and text
 * measuring, start-up hooks, failed allocation and failed queries. GdipPlatform is a shared table
 * of replaceable functions: hook, unhook, major version and allocator. Tests that swap an entry
 * put it back before they end, because later tests still need GDI+. The first test expects GDI+ to
 * be running already for the whole test program.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "StyMenuTestSupport.h"
#include "toolkit/core/StreamAdapter.h"
#include "toolkit/core/Streams.h"
#include "toolkit/graphics/GdiPlusStartup.h"

namespace {

TEST(StyGDIP, StartedForTheProgram) { EXPECT_TRUE(GdiPlusActive()); }

TEST(StyGDIP, SolidBrushRectangleAndFilledPath) {
    TestDib dib(40, 40, RGB(255, 255, 255));
    {
        auto g = GdipNew<TGPGraphics>(dib.dc);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->GetLastStatus(), Gdiplus::Ok);
        auto red = GdipNew<TGPSolidBrush>(ColorToARGB(clRed));
        EXPECT_EQ(red->LastResult(), Gdiplus::Ok);
        EXPECT_EQ(g->FillRectangle(red.get(), MakeRectF(0, 0, 10, 10)), Gdiplus::Ok);
        auto path = GdipNew<TGPGraphicsPath>();
        path->AddRectangle(TGPRect(20, 20, 10, 10));
        path->CloseFigure();
        auto blue = GdipNew<TGPSolidBrush>(ColorToARGB(clBlue));
        EXPECT_EQ(g->FillPath(blue.get(), path.get()), Gdiplus::Ok);
        g->Flush();
    }
    // The red square covers 0 to 9 and the blue path covers 20 to 29, so (15, 15) keeps the white
    // fill.
    EXPECT_EQ(dib.At(5, 5), RGB(255, 0, 0));
    EXPECT_EQ(dib.At(25, 25), RGB(0, 0, 255));
    EXPECT_EQ(dib.At(15, 15), RGB(255, 255, 255));
    // COLORREF 0x00BBGGRR becomes ARGB 0xAARRGGBB with full alpha, so 0x00332211 turns into
    // 0xFF112233.
    EXPECT_EQ(ColorToARGB(0x00332211), 0xFF112233u);
}

TEST(StyGDIP, MatrixPointsAndLastStatus) {
    auto m = GdipNew<TGPMatrix>();
    EXPECT_TRUE(m->IsIdentity());
    // Under the prepended order the scale acts first: (1, 1) scales to (2, 3) and then moves to
    // (12, 23), while (0, 0) lands on (10, 20). The offsets stay 10 and 20.
    m->Translate(10, 20);
    m->Scale(2, 3);
    TGPPoint pts[2] = {TGPPoint(1, 1), TGPPoint(0, 0)};
    EXPECT_EQ(m->TransformPoints(pts, 2), Gdiplus::Ok);
    EXPECT_EQ(pts[0].X, 12);
    EXPECT_EQ(pts[0].Y, 23);
    EXPECT_EQ(pts[1].X, 10);
    EXPECT_FLOAT_EQ(m->OffsetX(), 10.0f);
    EXPECT_FLOAT_EQ(m->OffsetY(), 20.0f);
    auto clone = m->Clone();
    ASSERT_NE(clone, nullptr);
    EXPECT_FALSE(clone->IsIdentity());
    // A singular matrix cannot be inverted: the failure is kept once.
    auto singular = GdipNew<TGPMatrix>(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_FALSE(singular->IsInvertible());
    EXPECT_NE(singular->Invert(), Gdiplus::Ok);
    EXPECT_NE(singular->GetLastStatus(), Gdiplus::Ok);
    // The first read returned the stored failure and cleared it, so the second read gives Ok.
    EXPECT_EQ(singular->GetLastStatus(), Gdiplus::Ok);
    // A successful call leaves a stored failure in place.
    singular->Invert();
    singular->Reset();
    EXPECT_NE(singular->GetLastStatus(), Gdiplus::Ok);
}

TEST(StyGDIP, ImageFromAStreamHoldingAPng) {
    // The PNG is a raw-data resource linked into the test program, and it is read through a stream
    // adapter.
    TResourceStream resource(GetModuleHandleW(nullptr), L"PIXELS_PNG", RT_RCDATA);
    TStreamAdapter adapter(resource);
    auto image = GdipNew<TGPImage>(adapter);
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->LastResult(), Gdiplus::Ok);
    EXPECT_EQ(image->GetWidth(), 3u);
    EXPECT_EQ(image->GetHeight(), 2u);
    EXPECT_EQ(image->GetFormat(), ifPNG);
    EXPECT_FALSE(image->HasPalette());
    TestDib dib(10, 10, RGB(9, 9, 9));
    {
        auto g = GdipNew<TGPGraphics>(dib.dc);
        EXPECT_EQ(g->DrawImage(image.get(), 4, 5), Gdiplus::Ok);
    }
    // Drawn at (4, 5), the image's first pixels land at (4, 5) and (5, 5), and (6, 6) lies in its
    // second row. Column 3 is left of the image and keeps the 9, 9, 9 fill.
    EXPECT_EQ(dib.At(4, 5), RGB(255, 0, 0));
    EXPECT_EQ(dib.At(5, 5), RGB(0, 255, 0));
    EXPECT_EQ(dib.At(6, 6), RGB(128, 128, 128));
    EXPECT_EQ(dib.At(3, 5), RGB(9, 9, 9));
}

TEST(StyGDIP, MakeFontForAnUnknownFamilyTakesArial) {
    TFont font;
    font.SetName(L"No Such Family Here");
    font.SetSize(14);
    // MakeFont still returns an object for an unknown family. Whether that object is usable
    // follows the fallback family's own status.
    auto gpFont = TGPGraphics::MakeFont(&font);
    ASSERT_NE(gpFont, nullptr);
    auto arial = GdipNew<TGPFontFamily>(L"Arial", nullptr);
    // Whether Arial exists depends on the prefix's fonts.
    if (arial->GetStatus() == Gdiplus::Ok)
        EXPECT_EQ(gpFont->GetStatus(), Gdiplus::Ok);
    else
        EXPECT_NE(gpFont->GetStatus(), Gdiplus::Ok);
}

TEST(StyGDIP, DrawTextMeasuresTrailingSpacesAndSubtractsTheCorrection) {
    const std::wstring family = FamilyKnownToGdiPlus();
    if (family.empty()) GTEST_SKIP() << "GDI+ knows none of the fonts";
    TFont font;
    font.SetName(family);
    font.SetSize(14);
    TestDib dib(300, 60, RGB(255, 255, 255));
    auto g = GdipNew<TGPGraphics>(dib.dc);
    auto gpFont = TGPGraphics::MakeFont(&font);
    // Measures in a 1100 by 30 layout box, wide enough that the test strings never wrap.
    auto measure = [&](const std::wstring& s) {
        TGPRectF box;
        g->MeasureString(s, static_cast<int>(s.size()), gpFont.get(), TGPRectF(0, 0, 1100, 30), &box);
        return box;
    };
    // The correction for 14 points: 2 + (14 - 8) / 1.5 = 6.
    RECT r{0, 0, 100, 30};
    // The expected width for "ab " comes from measuring "abi", while a lone space below is
    // compared with the width of a space.
    g->DrawText(L"ab ", 3, r, &font, DT_CALCRECT);
    EXPECT_EQ(r.right, std::lrint(measure(L"abi").Width - 6));
    EXPECT_EQ(r.bottom, std::lrint(measure(L"abi").Height));
    RECT space{0, 0, 100, 30};
    g->DrawText(L" ", 1, space, &font, DT_CALCRECT);
    EXPECT_EQ(space.right, std::lrint(measure(L" ").Width - 6));
    // Measuring draws nothing; drawing does.
    bool ink = false;
    // Scans the 100 by 30 area and stops at the first inked column. After measuring alone it must
    // stay clean.
    for (int x = 0; x < 100 && !ink; ++x)
        for (int y = 0; y < 30; ++y) ink = ink || dib.At(x, y) != RGB(255, 255, 255);
    EXPECT_FALSE(ink);
    RECT at{0, 0, 100, 30};
    // Flag 0 draws for real, and the Flush makes the ink readable before the second scan.
    EXPECT_GT(g->DrawText(L"ab", 2, at, &font, 0), 0);
    g->Flush();
    for (int x = 0; x < 100 && !ink; ++x)
        for (int y = 0; y < 30; ++y) ink = ink || dib.At(x, y) != RGB(255, 255, 255);
    EXPECT_TRUE(ink);
    EXPECT_GT(g->TextWidth(L"abc", &font), g->TextWidth(L"a", &font));
    EXPECT_GT(g->TextHeight(L"abc", &font), 0);
}

// ---- start-up, hook and allocation --------------------------------------------------

int hooks = 0, unhooks = 0;
// The hook hands out the token 77. The unhook counts only when it gets that same token back, so
// the test also proves the token is passed through.
Gdiplus::Status WINAPI CountingHook(ULONG_PTR* token) {
    ++hooks;
    *token = 77;
    return Gdiplus::Ok;
}
void WINAPI CountingUnhook(ULONG_PTR token) {
    if (token == 77) ++unhooks;
}
int majorVersion = 5;

TEST(StyGDIP, NotificationHookOnlyBelowWindowsSix) {
    // GDI+ is already running for the program, so it is stopped first and the hook entries can
    // take effect on the next start-up.
    StyGDIPShutdown();
    GdipPlatform.NotificationHook = &CountingHook;
    GdipPlatform.NotificationUnhook = &CountingUnhook;
    // The lambda reads the global, so each pass of the loop changes the version that start-up
    // sees: 5 hooks once and unhooks once, while 6 and 10 do neither.
    GdipPlatform.MajorVersion = [] { return majorVersion; };
    for (int version : {5, 6, 10}) {
        majorVersion = version;
        hooks = unhooks = 0;
        ASSERT_TRUE(StyGDIPStartup());
        EXPECT_TRUE(GdiPlusActive());
        EXPECT_EQ(StyGDIPHooked(), version < 6);
        StyGDIPShutdown();
        EXPECT_EQ(hooks, version < 6 ? 1 : 0) << version;
        EXPECT_EQ(unhooks, version < 6 ? 1 : 0) << version;
    }
    // Puts back the default platform table and starts again, so later tests have GDI+.
    GdipPlatform = TGdipPlatform{};
    ASSERT_TRUE(StyGDIPStartup());
}

void* NoMemory(size_t) { return nullptr; }

TEST(StyGDIP, AFailedAllocationGivesNoObject) {
    // With an allocator that always fails, GdipNew yields null and the allocation status reads
    // GdiplusNotInitialized. MakeFont also yields null.
    GdipPlatform.Alloc = &NoMemory;
    auto matrix = GdipNew<TGPMatrix>();
    EXPECT_EQ(matrix, nullptr);
    EXPECT_EQ(TGdiplusBase::AllocationStatus(), Gdiplus::GdiplusNotInitialized);
    TFont font;
    EXPECT_EQ(TGPGraphics::MakeFont(&font), nullptr);
    // A null allocator brings back the default allocation. GDI+ itself stayed active through the
    // failure.
    GdipPlatform.Alloc = nullptr;
    auto again = GdipNew<TGPMatrix>();
    EXPECT_NE(again, nullptr);
    EXPECT_EQ(TGdiplusBase::AllocationStatus(), Gdiplus::Ok);
    EXPECT_TRUE(GdiPlusActive());
}

TEST(StyGDIP, QueriesReportTheirValueOnFailure) {
    // A null DC still gives an object, but its status records the failure. A failed query then
    // returns -1 instead of a mode.
    auto g = GdipNew<TGPGraphics>(static_cast<HDC>(nullptr));
    ASSERT_NE(g, nullptr);
    EXPECT_NE(g->GetLastStatus(), Gdiplus::Ok);
    EXPECT_EQ(g->GetSmoothingMode(), -1);
    auto attributes = GdipNew<TGPImageAttributes>();
    EXPECT_EQ(attributes->SetGamma(1.5f), Gdiplus::Ok);
    EXPECT_EQ(attributes->ClearGamma(), Gdiplus::Ok);
    EXPECT_EQ(attributes->GetLastStatus(), Gdiplus::Ok);
    auto format = GdipNew<TGPStringFormat>(0x1000, LANG_NEUTRAL);
    format->SetAlignment(Gdiplus::StringAlignmentFar);
    EXPECT_EQ(format->GetAlignment(), Gdiplus::StringAlignmentFar);
    EXPECT_EQ(format->GetFormatFlags(), 0x1000);
    auto pen = GdipNew<TGPPen>(ColorToARGB(clRed), 2.0f);
    // The brush of a pen made from a single colour comes back as a solid brush.
    auto brush = pen->GetBrush();
    ASSERT_NE(brush, nullptr);
    EXPECT_NE(dynamic_cast<TGPSolidBrush*>(brush.get()), nullptr);
}

}  // namespace
