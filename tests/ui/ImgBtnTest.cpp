// The three-picture button's states and the turning picture: its step
// intervals, the turn itself pixel for pixel and the cycle of pictures.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "imaging/PngImage.h"
#include "tests/toolkit/WindowTestSupport.h"
#include "toolkit/windows/ControlMessages.h"
#include "toolkit/windows/Forms.h"
#include "ui/widgets/ImgBtn.h"
#include "ui/widgets/MyImgUpdate.h"

namespace {

// A picture whose width tells which one it is.
std::unique_ptr<TPicture> PictureOfWidth(int width) {
    auto picture = std::make_unique<TPicture>();
    // The height is the same for every picture; only the width is read back to tell which one is
    // shown.
    picture->Bitmap()->SetSize(width, 5);
    return picture;
}

struct Recorder : TObject {
    EventLog log;
    void Enter(TWMMouse&) { log.Add(L"enter"); }
    void Leave(TWMMouse&) { log.Add(L"leave"); }
    // The down event logs its coordinates, so the log proves the press position reaches the
    // handler.
    void Down(TWMMouse& m) { log.Add(L"down@" + std::to_wstring(m.XPos) + L"," + std::to_wstring(m.YPos)); }
    void Up(TWMMouse&) { log.Add(L"up"); }
};

struct Button : ::testing::Test {
    TForm* form = TCustomForm::New<TForm>(nullptr);
    TImgBtn* button = new TImgBtn(form);
    Recorder recorder;
    // The three pictures have distinct widths, so Shown() names the displayed one by its width
    // alone.
    static constexpr int kPic = 11, kDown = 12, kUp = 13;
    void SetUp() override {
        button->SetParent(form);
        button->SetBounds(5, 5, 13, 13);
        button->SetPicDown(PictureOfWidth(kDown).get());
        button->SetPicUp(PictureOfWidth(kUp).get());
        button->SetPic(PictureOfWidth(kPic).get());
        button->OnMouseEnter = TOnMouseEvent::Of<&Recorder::Enter>(&recorder);
        button->OnMouseLeave = TOnMouseEvent::Of<&Recorder::Leave>(&recorder);
        button->OnMouseDown = TOnMouseEvent::Of<&Recorder::Down>(&recorder);
        button->OnMouseUp = TOnMouseEvent::Of<&Recorder::Up>(&recorder);
    }
    void TearDown() override { form->Free(); }
    int Shown() { return button->Picture()->Width(); }
    // Press and release land at client point (3, 4). MAKELPARAM puts x in the low word, which the
    // log reads back as "3,4". An unknown step sends nothing.
    void Send(const std::wstring& step) {
        if (step == L"enter") button->Perform(CM_MOUSEENTER, 0, 0);
        if (step == L"leave") button->Perform(CM_MOUSELEAVE, 0, 0);
        if (step == L"press") button->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 4));
        if (step == L"release") button->Perform(WM_LBUTTONUP, 0, MAKELPARAM(3, 4));
    }
};

TEST_F(Button, WritingPicShowsItAtOnceAndTheOthersWait) {
    EXPECT_EQ(Shown(), kPic);
    button->SetPicUp(PictureOfWidth(20).get());
    EXPECT_EQ(Shown(), kPic);
    EXPECT_EQ(button->PicUp()->Width(), 20);
}

TEST_F(Button, PicturesFollowTheMouseAndTheButton) {
    struct Step {
        const wchar_t* action;
        int shown;
    } steps[] = {
        {L"enter", kUp},     // under the mouse
        {L"press", kDown},   // pressed inside
        {L"leave", kPic},    // moved out while held
        {L"enter", kDown},   // back in, still held
        {L"release", kUp},   // released inside
        {L"leave", kPic},    //
        {L"press", kPic},    // pressed outside: nothing to show
        {L"enter", kDown},   //
        {L"leave", kPic},    //
        {L"release", kPic},  // released outside
        {L"enter", kUp},     //
    };
    // A press outside shows nothing new, yet entering while it is still held shows the down
    // picture. A release outside returns to the plain picture, and a later entry shows the up
    // picture.
    for (const Step& s : steps) {
        Send(s.action);
        EXPECT_EQ(Shown(), s.shown) << s.action;
    }
    // Every mouse event reaches its handler, including the press and release made outside the
    // button.
    EXPECT_EQ(recorder.log.Joined(), L"enter,down@3,4,leave,enter,up,leave,down@3,4,enter,leave,up,enter");
}

TEST_F(Button, UnsupportedButtonIsAPlainImage) {
    // With support off, no step changes the picture or the entered and down states, and not one
    // handler is called.
    button->SetSupported(false);
    for (const wchar_t* action : {L"enter", L"press", L"leave", L"enter", L"release", L"leave"}) {
        Send(action);
        EXPECT_EQ(Shown(), kPic) << action;
        EXPECT_FALSE(button->Entered());
        EXPECT_FALSE(button->IsDown());
    }
    EXPECT_EQ(recorder.log.Joined(), L"");
}

// ---- Turning picture -------------------------------------------------------------

TEST(ImgUpdate, StepIntervalFollowsAngleAndTurnTime) {
    TForm* form = TCustomForm::New<TForm>(nullptr);
    struct Case {
        const char* what;
        int angle, rotate;  // 0: not written
        int interval, keptAngle, keptRotate;
    } cases[] = {
        {"stored", 30, 3000, 250, 30, 3000},
        {"slower turn", 0, 6000, 500, 30, 6000},
        {"quarter steps", 90, 0, 750, 90, 3000},
        {"one step a turn", 360, 0, 3000, 360, 3000},
        {"angle 0 ignored", -1000, 0, 250, 30, 3000},
        {"negative angle ignored", -5, 0, 250, 30, 3000},
        {"angle above 360 ignored", 361, 0, 250, 30, 3000},
        {"turn time 0 ignored", 0, -1000, 250, 30, 3000},
        {"negative turn time ignored", 0, -7, 250, 30, 3000},
    };
    for (const Case& c : cases) {
        auto* img = new TMyImgUpdate(form);
        EXPECT_FALSE(img->FTimer->Enabled());
        img->SetTimerInterval(250);
        // -1000 marks an explicit write of 0, because 0 in the table means "not written".
        if (c.angle == -1000)
            img->SetAngle(0);
        else if (c.angle)
            img->SetAngle(c.angle);
        if (c.rotate == -1000)
            img->SetRotateTime(0);
        else if (c.rotate)
            img->SetRotateTime(c.rotate);
        // The interval is turn time × angle / 360: 3000·30/360 = 250, 6000·30/360 = 500,
        // 3000·90/360 = 750, and 360 gives 3000. Writing the interval 250 at the angle of 30 keeps
        // the turn time at 250·360/30 = 3000. An angle of 0, one below 0 or one above 360, and a
        // turn time of 0 or below, all leave the stored values alone.
        EXPECT_EQ(img->TimerInterval(), c.interval) << c.what;
        EXPECT_EQ(img->Angle(), c.keptAngle) << c.what;
        EXPECT_EQ(img->RotateTime(), c.keptRotate) << c.what;
    }
    form->Free();
}

// A 14 x 14 picture whose every pixel has a colour of its own.
std::unique_ptr<TBitmap> Pattern(int size) {
    auto b = std::make_unique<TBitmap>(size, size, pf24bit);
    for (int y = 0; y < size; ++y) {
        auto* row = static_cast<uint8_t*>(b->ScanLine(y));
        for (int x = 0; x < size; ++x) {
            // Blue is x·10, green is y·10 and red a fixed 7. With no coordinate above 25, no two
            // pixels share a colour.
            row[3 * x] = static_cast<uint8_t>(x * 10);
            row[3 * x + 1] = static_cast<uint8_t>(y * 10);
            row[3 * x + 2] = 7;
        }
    }
    return b;
}

struct Rgb3 {
    // The fields follow the byte order of a 24-bit row, and the defaulted == compares all three.
    uint8_t b, g, r;
    bool operator==(const Rgb3&) const = default;
};

Rgb3 At(TBitmap* b, int x, int y) {
    // The raw row is read at 3 bytes a pixel, so the bitmap must be pf24bit.
    const auto* p = static_cast<const uint8_t*>(b->ScanLine(y)) + 3 * x;
    return {p[0], p[1], p[2]};
}

TEST(ImgUpdate, QuarterAndHalfTurnsMoveEveryPixelOfAnEvenPicture) {
    // An even picture turns about the corner between its four middle
    // pixels, so a quarter and a half turn keep every pixel inside.
    auto source = Pattern(14);
    struct Case {
        int angle;
        int (*sx)(int x, int y);
        int (*sy)(int x, int y);
    } cases[] = {
        {90, [](int, int y) { return y; }, [](int x, int) { return 13 - x; }},
        {180, [](int x, int) { return 13 - x; }, [](int, int y) { return 13 - y; }},
        {270, [](int, int y) { return 13 - y; }, [](int x, int) { return x; }},
        {360, [](int x, int) { return x; }, [](int, int y) { return y; }},
    };
    for (const Case& c : cases) {
        TBitmap turned;
        // For 90, turned(x, y) must equal source(y, 13 − x). turned(0, 0) is source(0, 13), and
        // 360 is the identity.
        RotateBitmap(source.get(), &turned, c.angle, 7, 7);
        ASSERT_EQ(turned.Width(), 14);
        ASSERT_EQ(turned.Height(), 14);
        EXPECT_EQ(turned.PixelFormat(), pf24bit);
        for (int y = 0; y < 14; ++y)
            for (int x = 0; x < 14; ++x)
                EXPECT_EQ(At(&turned, x, y), At(source.get(), c.sx(x, y), c.sy(x, y)))
                    << c.angle << " at " << x << "," << y;
    }
}

TEST(ImgUpdate, CornersTurnedInFromOutsideAreWhite) {
    auto source = Pattern(14);
    TBitmap turned;
    // A 30-degree turn about (7, 7) must bring white into all four corners.
    RotateBitmap(source.get(), &turned, 30, 7, 7);
    const Rgb3 white{255, 255, 255};
    for (auto [x, y] : {std::pair{0, 0}, std::pair{13, 0}, std::pair{0, 13}, std::pair{13, 13}})
        EXPECT_EQ(At(&turned, x, y), white) << x << "," << y;
    // The middle stays where it was, and most of the picture is inside.
    EXPECT_EQ(At(&turned, 7, 7), At(source.get(), 7, 7));
    int white_count = 0;
    for (int y = 0; y < 14; ++y)
        for (int x = 0; x < 14; ++x) white_count += At(&turned, x, y) == white;
    // Fewer than a quarter of the 196 pixels, that is fewer than 49, may be white.
    EXPECT_LT(white_count, 14 * 14 / 4);
}

TEST(ImgUpdate, NoTurnCopiesThePicture) {
    auto source = Pattern(14);
    TBitmap turned;
    RotateBitmap(source.get(), &turned, 0, 7, 7);
    for (int y = 0; y < 14; ++y)
        for (int x = 0; x < 14; ++x) EXPECT_EQ(At(&turned, x, y), At(source.get(), x, y)) << x << "," << y;
}

TEST(ImgUpdate, ThirtyDegreeStepsShowSevenPicturesACycle) {
    TForm* form = TCustomForm::New<TForm>(nullptr);
    auto* img = new TMyImgUpdate(form);
    img->SetParent(form);
    auto source = Pattern(14);
    img->Init(source.get());
    // Init alone shows nothing for a bitmap; the first step shows the first turned picture.
    EXPECT_TRUE(img->Picture()->Bitmap()->Empty()) << "a bitmap is not shown before the first step";
    // Tacts 1..6 give 30..180 degrees and then return to 0. The cycle is the seven pictures 0, 30,
    // …, 180. Each expected picture is turned or copied and set to pf24bit before the pixels are
    // compared.
    const int expected[] = {30, 60, 90, 120, 150, 180, 0, 30, 60};
    for (int angle : expected) {
        img->TimerStep(img);
        EXPECT_EQ(img->Tact() * 30, angle);
        TBitmap want;
        if (angle)
            RotateBitmap(source.get(), &want, angle, 7, 7);
        else
            want.Assign(source.get());
        want.SetPixelFormat(pf24bit);
        EXPECT_EQ(img->Picture()->Bitmap()->ReadPixels(), want.ReadPixels()) << angle;
    }
    form->Free();
}

TEST(ImgUpdate, QuarterStepsCycleThroughThreePictures) {
    TForm* form = TCustomForm::New<TForm>(nullptr);
    auto* img = new TMyImgUpdate(form);
    img->SetAngle(90);
    auto source = Pattern(14);
    img->Init(source.get());
    std::vector<int> tacts;
    for (int i = 0; i < 6; ++i) {
        img->TimerStep(img);
        tacts.push_back(img->Tact());
    }
    // At 90 degrees the tact runs 1, 2, 0, giving three pictures: 0, 90 and 180 degrees.
    EXPECT_EQ(tacts, (std::vector<int>{1, 2, 0, 1, 2, 0}));
    form->Free();
}

TEST(ImgUpdate, PngIsShownAtOnceComposedOnWhite) {
    TForm* form = TCustomForm::New<TForm>(nullptr);
    auto* img = new TMyImgUpdate(form);
    TPngImage png;
    png.LoadFromResourceName(GetModuleHandleW(nullptr), L"RoundGreen");
    // Unlike a bitmap, a PNG is shown at once. It is kept as a 24-bit original, and its
    // transparent corner comes out white.
    img->Init(&png);
    EXPECT_EQ(img->Picture()->Bitmap()->Width(), 18);
    EXPECT_EQ(img->Original()->PixelFormat(), pf24bit);
    EXPECT_EQ(img->Picture()->Bitmap()->Canvas()->Pixel(0, 0), clWhite);
    form->Free();
}

}  // namespace
