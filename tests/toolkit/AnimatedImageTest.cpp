/*
 * Tests TAnimatedImage on a small form: loading a three-frame GIF from the test program's
 * resources, reading its frames and delays, stepping by hand and on a timer, and rejecting
 * unreadable input. Each test gets a fresh form with the image at (182, 10), 16 by 16, and its
 * OnFrameChanged wired to a FrameLog. The log records the frame index after each change, so a test
 * can check the order of the steps. Colours are checked by copying a frame's bitmap, or the form's
 * painting, into a TestDib and reading the centre pixel.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "WindowTestSupport.h"
#include "toolkit/windows/AnimatedImage.h"
#include "toolkit/windows/Forms.h"

namespace {

// The colour in the middle of a frame, read from its own pixels.
COLORREF FrameColour(TAnimatedImage* image, int index) {
    // Copies the 16-by-16 frame into a white DIB and reads pixel (8, 8). The old object is
    // selected back before DeleteDC, so the frame bitmap is not left selected in a deleted DC.
    TestDib dib(16, 16, RGB(255, 255, 255));
    HDC source = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(source, image->FrameBitmap(index));
    BitBlt(dib.dc, 0, 0, 16, 16, source, 0, 0, SRCCOPY);
    SelectObject(source, old);
    DeleteDC(source);
    return dib.At(8, 8);
}

struct FrameLog {
    std::vector<int> frames;
    // Reads FrameIndex after the change, so the log holds the frame stepped to, not the one left.
    void Changed(TObject* s) { frames.push_back(static_cast<TAnimatedImage*>(s)->FrameIndex()); }
};

class AnimatedImageTest : public ::testing::Test {
protected:
    void SetUp() override {
        form = TCustomForm::New<TForm>(nullptr);
        form->SetBounds(80, 80, 260, 100);
        image = new TAnimatedImage(form);
        image->SetParent(form);
        image->SetBounds(182, 10, 16, 16);
        image->OnFrameChanged = TNotifyEvent::Of<&FrameLog::Changed>(&log);
    }
    void TearDown() override { form->Free(); }
    TForm* form = nullptr;
    TAnimatedImage* image = nullptr;
    FrameLog log;
};

TEST_F(AnimatedImageTest, FramesAndDelaysComeFromTheGif) {
    ASSERT_TRUE(image->LoadFromResource(GetModuleHandleW(nullptr), L"THREEFRAMES"));
    EXPECT_EQ(image->FrameCount(), 3);
    EXPECT_EQ(image->PictureWidth(), 16);
    EXPECT_EQ(image->PictureHeight(), 16);
    // Hundredths of a second in the file: 10, 20, 30.
    EXPECT_EQ(image->FrameDelay(0), 100);
    EXPECT_EQ(image->FrameDelay(1), 200);
    EXPECT_EQ(image->FrameDelay(2), 300);
    // An index past the last frame gives a delay of 0.
    EXPECT_EQ(image->FrameDelay(3), 0);
    EXPECT_EQ(FrameColour(image, 0), RGB(255, 0, 0));
    EXPECT_EQ(FrameColour(image, 1), RGB(0, 255, 0));
    EXPECT_EQ(FrameColour(image, 2), RGB(0, 0, 255));
}

TEST_F(AnimatedImageTest, StepsWrapAroundAndThePaintShowsTheCurrentFrame) {
    ASSERT_TRUE(image->LoadFromResource(GetModuleHandleW(nullptr), L"THREEFRAMES"));
    // From frame 0, four steps go 1, 2, wrap to 0, then 1. So the paint below should show frame
    // 1's green at the image's centre, (182+8, 10+8).
    for (int i = 0; i < 4; ++i) image->NextFrame();
    EXPECT_EQ(log.frames, (std::vector<int>{1, 2, 0, 1}));

    form->Show();
    Pump(30);
    TestDib dib(form->ClientWidth(), form->ClientHeight());
    form->PaintTo(dib.dc, 0, 0);
    EXPECT_EQ(dib.At(182 + 8, 10 + 8), RGB(0, 255, 0));
}

TEST_F(AnimatedImageTest, AnimateRunsOnATimerAndStopsWhereItIs) {
    ASSERT_TRUE(image->LoadFromResource(GetModuleHandleW(nullptr), L"THREEFRAMES"));
    image->SetAnimate(true);
    // 100 ms on frame 0, then 200 ms on frame 1.
    ASSERT_TRUE(PumpUntil([&] { return log.frames.size() >= 2; }));
    EXPECT_EQ(log.frames[0], 1);
    EXPECT_EQ(log.frames[1], 2);
    image->SetAnimate(false);
    // Steps and frame are taken after animation is turned off. The 350 ms pump is longer than the
    // longest delay (300 ms), so a timer still running would log another step.
    const size_t steps = log.frames.size();
    const int frame = image->FrameIndex();
    Pump(350);
    EXPECT_EQ(log.frames.size(), steps);
    EXPECT_EQ(image->FrameIndex(), frame);
}

TEST_F(AnimatedImageTest, UnreadablePicturesLeaveTheControlEmpty) {
    ASSERT_TRUE(image->LoadFromResource(GetModuleHandleW(nullptr), L"THREEFRAMES"));
    // A failed load clears the frames THREEFRAMES had loaded instead of keeping them.
    EXPECT_FALSE(image->LoadFromResource(GetModuleHandleW(nullptr), L"NOTAPICTURE"));
    EXPECT_TRUE(image->Empty());
    EXPECT_FALSE(image->LoadFromResource(GetModuleHandleW(nullptr), L"NOSUCHPICTURE"));
    EXPECT_FALSE(image->LoadFromBytes({}));
    EXPECT_FALSE(image->LoadFromFile(L"Z:\\no\\such\\file.gif"));
    image->NextFrame();  // nothing to step
    image->SetAnimate(true);
    Pump(30);
    // With no frames, neither NextFrame nor the timer raises OnFrameChanged.
    EXPECT_TRUE(log.frames.empty());
    form->Show();
    Pump(20);  // painting nothing is fine
}

TEST_F(AnimatedImageTest, StillPictureIsOneFrameThatNeverSteps) {
    // The GIF's first frame alone: cut after the first image block.
    HRSRC found = FindResourceW(GetModuleHandleW(nullptr), L"THREEFRAMES", RT_RCDATA);
    ASSERT_NE(found, nullptr);
    auto* bytes = static_cast<const uint8_t*>(LockResource(LoadResource(GetModuleHandleW(nullptr), found)));
    std::vector<uint8_t> gif(bytes, bytes + SizeofResource(GetModuleHandleW(nullptr), found));
    size_t second = 0;
    int seen = 0;
    // Each frame starts with a GIF graphic control extension (0x21 0xF9 0x04). The second one
    // found marks where frame 2 begins, so the file is cut there.
    for (size_t i = 0; i + 2 < gif.size(); ++i)
        if (gif[i] == 0x21 && gif[i + 1] == 0xF9 && gif[i + 2] == 0x04 && ++seen == 2) second = i;
    ASSERT_GT(second, 0u);
    gif.resize(second);
    // 0x3B is the GIF trailer, so the cut file ends properly after its single frame.
    gif.push_back(0x3B);
    ASSERT_TRUE(image->LoadFromBytes(gif));
    EXPECT_EQ(image->FrameCount(), 1);
    image->SetAnimate(true);
    Pump(150);
    EXPECT_TRUE(log.frames.empty());
    EXPECT_EQ(FrameColour(image, 0), RGB(255, 0, 0));
}

TEST_F(AnimatedImageTest, PublishedAnimate) {
    // Writing 1 to the published Animate property by name must turn animation on, just as
    // SetAnimate(true) does.
    EXPECT_TRUE(WriteOrdProp(image, L"Animate", 1));
    EXPECT_TRUE(image->Animate());
}

}  // namespace
