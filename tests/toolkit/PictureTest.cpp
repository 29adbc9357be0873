/*
 * Tests the picture container and the icon graphic against files, streams and a registry of
 * graphic classes. The registry is process-wide: a file extension picks the class registered most
 * recently for it. The class registered here is unregistered again before the test ends, so later
 * loads get the built-in bitmap. TPicture holds its own copy of any graphic assigned to it and
 * relays that copy's changes through OnChange. Icons are built from in-memory bitmaps, so drawing
 * can be checked pixel by pixel.
 */
#include <gtest/gtest.h>

#include "tests/support/Scratch.h"
#include "tests/toolkit/GraphicsTestSupport.h"
#include "toolkit/graphics/Icon.h"
#include "toolkit/graphics/Picture.h"
#include "toolkit/core/Streams.h"

namespace {

// A picture class that records that it was chosen.
class TMarkedBitmap : public TBitmap {
public:
    // Counts constructions of this class, so a test can tell that a load went through its factory;
    // the test resets it just before the load it measures.
    static inline int created = 0;
    TMarkedBitmap() { ++created; }
    std::unique_ptr<TGraphic> NewGraphic() const override { return std::make_unique<TMarkedBitmap>(); }
    static std::unique_ptr<TGraphic> Create() { return std::make_unique<TMarkedBitmap>(); }
};

// Builds a size-by-size icon of one colour whose 1-bit mask is all black, so every pixel is
// opaque; the caller owns the returned handle.
HICON MakeIcon(int size, TColor color) {
    auto image = FilledBitmap(size, size, color);
    TBitmap mask;
    mask.SetPixelFormat(pf1bit);
    mask.SetSize(size, size);
    mask.Canvas()->Brush()->SetColor(clBlack);  // all opaque
    mask.Canvas()->FillRect(RECT{0, 0, size, size});
    image->FreeContext();
    mask.FreeContext();
    // CreateIconIndirect copies both bitmaps, so the local mask and image may be destroyed when
    // this function returns.
    ICONINFO info{TRUE, 0, 0, mask.Handle(), image->Handle()};
    return CreateIconIndirect(&info);
}

}  // namespace

TEST(PictureRegistry, ClassChosenByExtensionNewestFirst) {
    ScratchDir dir;
    auto bmp = MakeBitmap({{clRed, clBlue}});
    bmp->SaveToFile(dir / L"two.BMP");

    TPicture picture;
    // The upper-case extension still selects the bitmap class, so extensions are matched without
    // regard to letter case.
    picture.LoadFromFile(dir / L"two.BMP");
    ASSERT_NE(dynamic_cast<TBitmap*>(picture.Graphic()), nullptr);
    EXPECT_EQ(picture.Width(), 2);
    EXPECT_EQ(picture.Height(), 1);

    // Registering a second class for bmp makes it win over the built-in one; the class name looked
    // up below is matched ignoring case.
    TPicture::RegisterFileFormat(L"bmp", L"Marked bitmaps", &TMarkedBitmap::Create, L"TMarkedBitmap");
    TMarkedBitmap::created = 0;
    picture.LoadFromFile(dir / L"two.bmp");
    EXPECT_NE(dynamic_cast<TMarkedBitmap*>(picture.Graphic()), nullptr);
    EXPECT_EQ(TMarkedBitmap::created, 1);
    EXPECT_EQ(TPicture::FindGraphicClass(L"tmarkedbitmap"), &TMarkedBitmap::Create);
    EXPECT_NE(TPicture::FindGraphicClass(L"TBitmap"), nullptr);

    TPicture::UnregisterGraphicClass(L"TMarkedBitmap");
    EXPECT_EQ(TPicture::FindGraphicClass(L"TMarkedBitmap"), nullptr);
    picture.LoadFromFile(dir / L"two.bmp");
    EXPECT_EQ(dynamic_cast<TMarkedBitmap*>(picture.Graphic()), nullptr);

    EXPECT_THROW(picture.LoadFromFile(dir / L"two.xyz"), EInvalidGraphic);
    EXPECT_THROW(picture.LoadFromFile(dir / L"noextension"), EInvalidGraphic);
    // The last successful load was the plain bitmap, and both failed loads leave it in place.
    EXPECT_NE(picture.Graphic(), nullptr);  // a failed load keeps the old picture
}

TEST(Picture, AssignCopiesAndRelaysChanges) {
    struct Counter {
        int count = 0;
        void Changed(TObject*) { ++count; }
    } counter;
    TPicture picture;
    picture.OnChange = TNotifyEvent::Of<&Counter::Changed>(&counter);
    auto source = MakeBitmap({{clRed}});
    picture.Assign(source.get());
    EXPECT_EQ(counter.count, 1);
    ASSERT_NE(picture.Graphic(), nullptr);
    // Assign stores a copy, not the source object itself.
    EXPECT_NE(picture.Graphic(), source.get());
    picture.Bitmap()->SetSize(4, 4);  // a change of the held picture reaches OnChange
    EXPECT_EQ(counter.count, 2);
    EXPECT_EQ(picture.Width(), 4);

    TPicture other;
    other.Assign(&picture);
    EXPECT_EQ(other.Width(), 4);
    EXPECT_NE(other.Graphic(), picture.Graphic());

    TIcon* icon = other.Icon();  // replaces the bitmap
    EXPECT_TRUE(icon->Empty());
    EXPECT_EQ(other.Width(), icon->Width());
    other.Assign(nullptr);
    EXPECT_EQ(other.Graphic(), nullptr);
    TFont font;
    EXPECT_THROW(other.Assign(&font), EConvertError);
}

TEST(Icon, SaveLoadAndDraw) {
    TIcon icon;
    icon.SetHandle(MakeIcon(16, clRed));
    EXPECT_EQ(icon.Width(), 16);
    EXPECT_EQ(icon.Height(), 16);
    TMemoryStream stream;
    icon.SaveToStream(stream);
    stream.SetPosition(0);

    TIcon loaded;
    loaded.SetWidth(16);
    loaded.SetHeight(16);
    loaded.LoadFromStream(stream);
    ASSERT_NE(loaded.Handle(), nullptr);
    EXPECT_EQ(loaded.Width(), 16);
    auto target = FilledBitmap(20, 20, clWhite);
    // The 16-pixel icon drawn at (2,2) covers 2 to 17 on each axis, so (5,5) is red and (0,0)
    // keeps the white background.
    target->Canvas()->Draw(2, 2, &loaded);
    EXPECT_EQ(PixelAt(*target, 5, 5), clRed);
    EXPECT_EQ(PixelAt(*target, 0, 0), clWhite);

    // The loaded file is written back as it was.
    TMemoryStream again;
    loaded.SaveToStream(again);
    EXPECT_EQ(again.Size(), stream.Size());

    // ReleaseHandle hands the icon out of the object, which is then empty, so the test destroys
    // the handle itself.
    HICON h = loaded.ReleaseHandle();
    EXPECT_TRUE(loaded.Empty());
    DestroyIcon(h);

    TMemoryStream junk;
    junk.WriteBuffer("\0\0\2\0\1\0", 6);  // a cursor file
    junk.SetPosition(0);
    EXPECT_THROW(loaded.LoadFromStream(junk), EInvalidGraphic);
}
