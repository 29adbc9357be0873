#include <gtest/gtest.h>

#include "tests/toolkit/GraphicsTestSupport.h"
#include "toolkit/graphics/Icon.h"
#include "toolkit/graphics/ImageList.h"

namespace {

// 16 x 16, 32-bit with straight alpha: columns 0-5 opaque red, 6-10 red at
// half alpha, 11-15 fully transparent.
std::unique_ptr<TBitmap> AlphaImage() {
    auto bmp = std::make_unique<TBitmap>();
    bmp->SetPixelFormat(pf32bit);
    bmp->SetSize(16, 16);
    for (int y = 0; y < 16; ++y) {
        auto* row = static_cast<uint8_t*>(bmp->ScanLine(y));
        for (int x = 0; x < 16; ++x) {
            uint8_t* p = row + 4 * x;
            const uint8_t alpha = x < 6 ? 255 : x < 11 ? 128 : 0;
            p[0] = 0;
            p[1] = 0;
            p[2] = alpha ? 255 : 0;
            p[3] = alpha;
        }
    }
    return bmp;
}

class TRecordingImageList : public TImageList {
public:
    using TImageList::TImageList;
    int draws = 0;
    int changes = 0;

protected:
    void DoDraw(int index, TCanvas* canvas, int x, int y, UINT style, bool enabled) override {
        ++draws;
        TImageList::DoDraw(index, canvas, x, y, style, enabled);
    }
    void Change() override {
        ++changes;
        TImageList::Change();
    }
};

}  // namespace

TEST(ImageList, PerPixelAlphaIsBlended) {
    TImageList list(16, 16);
    EXPECT_FALSE(list.HandleAllocated());
    EXPECT_EQ(list.Count(), 0);
    auto image = AlphaImage();
    EXPECT_EQ(list.Add(image.get(), nullptr), 0);
    EXPECT_TRUE(list.HandleAllocated());
    EXPECT_EQ(list.Count(), 1);
    IMAGEINFO info{};
    ASSERT_TRUE(ImageList_GetImageInfo(list.Handle(), 0, &info));

    auto target = FilledBitmap(20, 16, clWhite);
    list.Draw(target->Canvas(), 2, 0, 0);
    EXPECT_EQ(PixelAt(*target, 0, 5), clWhite);
    EXPECT_TRUE(Near(PixelAt(*target, 2 + 3, 5), clRed)) << std::hex << PixelAt(*target, 5, 5);
    EXPECT_TRUE(Near(PixelAt(*target, 2 + 8, 5), RGB(255, 127, 127), 3)) << std::hex << PixelAt(*target, 10, 5);
    EXPECT_EQ(PixelAt(*target, 2 + 13, 5), clWhite);
}

TEST(ImageList, MaskedImagesAndListOperations) {
    TRecordingImageList list(2, 1);
    auto a = MakeBitmap({{clRed, clOlive}});
    auto b = MakeBitmap({{clBlue, clOlive}});
    auto c = MakeBitmap({{clLime, clLime}});
    EXPECT_EQ(list.AddMasked(a.get(), clOlive), 0);
    EXPECT_EQ(Colors(*a), (std::vector<TColor>{clRed, clOlive}));  // the caller's bitmap is untouched
    EXPECT_EQ(list.AddMasked(b.get(), clOlive), 1);

    auto target = FilledBitmap(2, 1, clYellow);
    list.Draw(target->Canvas(), 0, 0, 1);
    EXPECT_EQ(Colors(*target), (std::vector<TColor>{clBlue, clYellow}));
    EXPECT_EQ(list.draws, 1);

    auto firstColour = [&](int index) {
        TBitmap out;
        list.GetBitmap(index, &out);
        return PixelAt(out, 0, 0);
    };
    list.Insert(1, c.get(), nullptr);
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(firstColour(0), clRed);
    EXPECT_EQ(firstColour(1), clLime);
    EXPECT_EQ(firstColour(2), clBlue);
    list.Replace(0, c.get(), nullptr);
    EXPECT_EQ(firstColour(0), clLime);
    list.Delete(1);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(firstColour(1), clBlue);
    EXPECT_THROW(list.Delete(5), EInvalidOperation);

    TIcon icon;
    list.GetIcon(1, &icon);
    EXPECT_NE(icon.Handle(), nullptr);
    EXPECT_EQ(list.AddIcon(&icon), 2);

    list.changes = 0;
    list.BeginUpdate();
    list.Clear();
    list.Add(a.get(), nullptr);
    EXPECT_EQ(list.changes, 2);  // recorded, not yet passed on
    list.EndUpdate();
    EXPECT_EQ(list.Count(), 1);
}

TEST(ImageList, AnImageAddedWithoutAMaskIsOpaque) {
    // A slot that held a fully masked image is reused: the new image must
    // not inherit that mask.
    TImageList list(2, 1);
    auto hidden = MakeBitmap({{clOlive, clOlive}});
    auto lime = MakeBitmap({{clLime, clLime}});
    auto blue = MakeBitmap({{clBlue, clBlue}});
    ASSERT_EQ(list.AddMasked(hidden.get(), clOlive), 0);
    ASSERT_EQ(list.AddMasked(hidden.get(), clOlive), 1);
    list.Delete(1);
    EXPECT_EQ(list.Add(lime.get(), nullptr), 1);
    list.Replace(0, blue.get(), nullptr);
    for (int index : {0, 1}) {
        auto target = FilledBitmap(2, 1, clYellow);
        list.Draw(target->Canvas(), 0, 0, index);
        EXPECT_EQ(Colors(*target), (std::vector<TColor>(2, index == 0 ? clBlue : clLime))) << index;
    }
}

TEST(ImageList, ColoursHandlesAndCopies) {
    EXPECT_EQ(ImageListColor(clNone), CLR_NONE);
    EXPECT_EQ(ImageListColor(clDefault), CLR_DEFAULT);
    EXPECT_EQ(ColorFromImageList(CLR_NONE), clNone);
    EXPECT_EQ(ColorFromImageList(CLR_DEFAULT), clDefault);

    TImageList list(2, 1);
    list.SetBkColor(clRed);
    EXPECT_EQ(ImageList_GetBkColor(list.Handle()), RGB(255, 0, 0));
    list.SetBkColor(clNone);
    EXPECT_EQ(list.BkColor(), clNone);
    auto a = MakeBitmap({{clRed, clBlue}});
    list.Add(a.get(), nullptr);

    TImageList copy;
    copy.Assign(&list);
    EXPECT_EQ(copy.Width(), 2);
    EXPECT_EQ(copy.Count(), 1);
    EXPECT_NE(copy.Handle(), list.Handle());

    // A shared list outlives the component that used it.
    HIMAGELIST shared = ImageList_Create(4, 4, ILC_COLOR32 | ILC_MASK, 0, 4);
    {
        TImageList user;
        user.SetShareImages(true);
        user.SetHandle(shared);
        EXPECT_EQ(user.Width(), 4);
        EXPECT_EQ(user.Add(FilledBitmap(4, 4, clRed).get(), nullptr), 0);
    }
    EXPECT_EQ(ImageList_GetImageCount(shared), 1);
    ImageList_Destroy(shared);
}

TEST(ImageList, DisabledDrawEmbossesTheShape) {
    TImageList list(4, 4);
    auto image = MakeBitmap({{clOlive, clOlive, clOlive, clOlive},
                             {clOlive, clRed, clRed, clOlive},
                             {clOlive, clRed, clRed, clOlive},
                             {clOlive, clOlive, clOlive, clOlive}});
    list.AddMasked(image.get(), clOlive);
    auto target = FilledBitmap(6, 6, clWhite);
    list.Draw(target->Canvas(), 0, 0, 0, false);
    EXPECT_EQ(PixelAt(*target, 0, 0), clWhite);
    EXPECT_EQ(PixelAt(*target, 1, 1), ColorToRGB(clBtnShadow));
    EXPECT_EQ(PixelAt(*target, 3, 3), ColorToRGB(clBtnHighlight));
}
