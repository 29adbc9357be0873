// The area chart's point store, axis mapping and pixels; frames on forms;
// layered windows and a replaced window procedure on shown forms.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "WindowTestSupport.h"
#include "toolkit/core/DateTime.h"
#include "toolkit/core/Persistent.h"
#include "toolkit/core/SysUtils.h"
#include "toolkit/graphics/Bitmap.h"
#include "toolkit/graphics/LayeredWindows.h"
#include "toolkit/windows/Chart.h"
#include "toolkit/windows/ExtCtrls.h"
#include "toolkit/windows/Forms.h"
#include "toolkit/windows/StdCtrls.h"

namespace {

constexpr TColor kBack = static_cast<TColor>(RGB(60, 60, 60));
constexpr TColor kGrid = static_cast<TColor>(RGB(100, 100, 100));
constexpr TColor kLine = static_cast<TColor>(RGB(0, 255, 48));

// A chart laid out like the traffic frames: dark, no margins, manual axes
// with a solid grid, one drawn green series and one inactive.
struct ChartFixture : ::testing::Test {
    std::unique_ptr<TComponent> owner = std::make_unique<TComponent>(nullptr);
    TChart* chart = new TChart(owner.get());
    TAreaSeries* first = new TAreaSeries(owner.get());
    TAreaSeries* second = new TAreaSeries(owner.get());

    void SetUp() override {
        chart->SetBounds(0, 0, 660, 56);
        chart->SetColor(kBack);
        for (TChartAxis* axis : {chart->BottomAxis(), chart->LeftAxis()}) {
            axis->SetGridColor(kGrid);
            axis->SetGridStyle(psSolid);
        }
        chart->BottomAxis()->SetMinMax(0, 23);
        chart->BottomAxis()->SetIncrement(23.0 / 660 * 11);
        chart->LeftAxis()->SetMinMax(0, 100);
        chart->LeftAxis()->SetIncrement(20);
        chart->SetAxisBehind(true);
        for (TAreaSeries* s : {first, second}) {
            s->SetParentChart(chart);
            s->LinePen().Color = kLine;
            s->SetSeriesColor(static_cast<TColor>(RGB(0, 170, 0)));
            TChartGradient& g = s->Gradient();
            g.Visible = true;
            g.StartColor = clBlack;
            g.MidColor = kLine;
            g.EndColor = clWhite;
            g.Balance = 30;
        }
        first->Gradient().SubGradient = {true, kLine, clWhite, 66};
        second->SetActive(false);
    }
};

TEST_F(ChartFixture, PointStoreKeepsXAsTheIndexAcrossDeletesWithGapRemoval) {
    first->AddArray({1, 2, 3, 4, 5});
    EXPECT_EQ(5, first->Count());
    EXPECT_DOUBLE_EQ(4, first->XValue(4));
    first->Delete(0, 2, true);
    first->AddArray({6, 7});
    ASSERT_EQ(5, first->Count());
    for (int i = 0; i < 5; ++i) {
        EXPECT_DOUBLE_EQ(i, first->XValue(i)) << i;
        EXPECT_DOUBLE_EQ(i + 3, first->YValue(i)) << i;
    }
    // Without gap removal the later points keep their x.
    first->Delete(0, 1, false);
    EXPECT_DOUBLE_EQ(1, first->XValue(0));
    // Out of range deletes change nothing; an overlong one stops at the end.
    first->Delete(10, 1, true);
    first->Delete(0, 0, true);
    EXPECT_EQ(4, first->Count());
    first->Delete(2, 99, true);
    EXPECT_EQ(2, first->Count());
    first->Clear();
    EXPECT_EQ(0, first->Count());
    EXPECT_EQ(2, chart->SeriesCount());
}

TEST_F(ChartFixture, BottomAxisTurnsPixelColumnsIntoValuesAndBack) {
    struct Case {
        int pixel;
        double value;
    } cases[] = {{0, 0}, {659, 23}, {659 / 2, 23.0 * 329 / 659}};
    for (const Case& c : cases) {
        EXPECT_NEAR(c.value, chart->BottomAxis()->CalcPosPoint(c.pixel), 1e-9) << c.pixel;
        EXPECT_EQ(c.pixel, chart->BottomAxis()->CalcPosValue(c.value)) << c.pixel;
    }
    // The left axis grows upwards: its maximum is the top pixel row.
    EXPECT_EQ(0, chart->LeftAxis()->CalcPosValue(100));
    EXPECT_EQ(55, chart->LeftAxis()->CalcPosValue(0));
}

TEST_F(ChartFixture, SeriesGoesAwayFromItsChartWhenFreedAndChartFreedFirstLeavesSeriesAlone) {
    first->Free();
    EXPECT_EQ(1, chart->SeriesCount());
    chart->Free();
    EXPECT_EQ(nullptr, second->ParentChart());
}

// Drawn pixels: background above the line, the line's colour on it, the
// gradient below it getting darker downwards, the grid where nothing covers it.
TEST_F(ChartFixture, DrawsGradientAreaUnderItsLineOnTheBackground) {
    std::vector<double> values(24, 50.0);
    first->AddArray(values);
    second->AddArray(std::vector<double>(24, 90.0));
    TestDib dib(660, 56);
    chart->DrawTo(dib.dc, {0, 0, 660, 56});
    const int lineY = chart->LeftAxis()->CalcPosValue(50);
    EXPECT_EQ(RGB(60, 60, 60), dib.At(5, 3));  // between grid lines, above the area
    EXPECT_EQ(RGB(0, 255, 48), dib.At(5, lineY));
    const COLORREF high = dib.At(5, lineY + 3), low = dib.At(5, 54);
    EXPECT_GT(GetGValue(high), GetGValue(low));
    EXPECT_GT(GetGValue(high), 100);
    EXPECT_NE(RGB(60, 60, 60), low);
    // The inactive series at 90 left the rows above 50 alone.
    const int y90 = chart->LeftAxis()->CalcPosValue(90);
    EXPECT_EQ(RGB(60, 60, 60), dib.At(5, y90 + 1));
    // A horizontal grid line at 80 shows above the area.
    EXPECT_EQ(RGB(100, 100, 100), dib.At(5, chart->LeftAxis()->CalcPosValue(80)));
}

TEST_F(ChartFixture, GridInFrontCrossesTheAreaAndBehindDoesNot) {
    first->AddArray(std::vector<double>(24, 100.0));
    const int y40 = chart->LeftAxis()->CalcPosValue(40);
    struct Case {
        bool behind;
        bool gridShows;
    } cases[] = {{true, false}, {false, true}};
    for (const Case& c : cases) {
        chart->SetAxisBehind(c.behind);
        TestDib dib(660, 56);
        chart->DrawTo(dib.dc, {0, 0, 660, 56});
        EXPECT_EQ(c.gridShows, dib.At(5, y40) == RGB(100, 100, 100)) << c.behind;
    }
}

TEST_F(ChartFixture, AreaWithoutGradientIsFilledInItsAreaColour) {
    first->Gradient().Visible = false;
    first->SetAreaColor(static_cast<TColor>(RGB(200, 10, 10)));
    first->AddArray(std::vector<double>(24, 50.0));
    TestDib dib(660, 56);
    chart->DrawTo(dib.dc, {0, 0, 660, 56});
    EXPECT_EQ(RGB(200, 10, 10), dib.At(5, 50));
}

// A see-through area: every pixel under it is its fill blended with what lay
// there (the background, a grid line drawn behind) at the series' transparency.
TEST_F(ChartFixture, TransparentAreaBlendsItsFillWithWhatLiesUnder) {
    first->AddArray(std::vector<double>(24, 100.0));
    const int y40 = chart->LeftAxis()->CalcPosValue(40);
    struct Case {
        bool gradient;
        int transparency;
    } cases[] = {{false, 30}, {true, 30}, {true, 75}};
    for (const Case& c : cases) {
        first->Gradient().Visible = c.gradient;
        first->SetAreaColor(static_cast<TColor>(RGB(200, 10, 10)));
        first->SetTransparency(0);
        TestDib opaque(660, 56);
        chart->DrawTo(opaque.dc, {0, 0, 660, 56});
        first->SetTransparency(c.transparency);
        TestDib seen(660, 56);
        chart->DrawTo(seen.dc, {0, 0, 660, 56});
        // Rows between grid lines lie over the background, the row at 40 over
        // the grid line drawn behind.
        struct Row {
            int y;
            int under;
        } rows[] = {{5, 60}, {20, 60}, {30, 60}, {50, 60}, {y40, 100}};
        for (const Row& r : rows) {
            const COLORREF fill = opaque.At(5, r.y), got = seen.At(5, r.y);
            const double t = c.transparency / 100.0;
            EXPECT_NEAR(GetRValue(fill) * (1 - t) + r.under * t, GetRValue(got), 3) << c.gradient << " " << r.y;
            EXPECT_NEAR(GetGValue(fill) * (1 - t) + r.under * t, GetGValue(got), 3) << c.gradient << " " << r.y;
            EXPECT_NEAR(GetBValue(fill) * (1 - t) + r.under * t, GetBValue(got), 3) << c.gradient << " " << r.y;
        }
    }
    first->SetTransparency(100);
    TestDib none(660, 56);
    chart->DrawTo(none.dc, {0, 0, 660, 56});
    EXPECT_EQ(RGB(60, 60, 60), none.At(5, 30));
}

// The gradient's direction: top to bottom puts the end colour (white) at the
// top and the start colour (black) at the bottom; bottom to top the reverse.
TEST_F(ChartFixture, GradientDirectionPutsItsStartColourAtTheBottomOrTheTop) {
    first->AddArray(std::vector<double>(24, 100.0));
    auto brightness = [](COLORREF c) { return GetRValue(c) + GetGValue(c) + GetBValue(c); };
    struct Case {
        TChartGradientDirection direction;
        bool topBrighter;
    } cases[] = {{gdTopBottom, true}, {gdBottomTop, false}};
    for (const Case& c : cases) {
        first->Gradient().Direction = c.direction;
        TestDib dib(660, 56);
        chart->DrawTo(dib.dc, {0, 0, 660, 56});
        const int top = brightness(dib.At(5, 1)), bottom = brightness(dib.At(5, 54));
        EXPECT_EQ(c.topBrighter, top > bottom + 100) << c.direction << " top " << top << " bottom " << bottom;
        EXPECT_EQ(!c.topBrighter, bottom > top + 100) << c.direction << " top " << top << " bottom " << bottom;
    }
}

// A picture of a chart with sample data, for a person to look at.
TEST_F(ChartFixture, WritesSamplePicture) {
    std::vector<double> a, b;
    for (int i = 0; i < 24; ++i) {
        a.push_back(40 + 35 * ((i * 7) % 11) / 10.0);
        b.push_back(20 + 3 * i);
    }
    first->AddArray(a);
    second->AddArray(b);
    TBitmap bmp(660, 56, pf32bit);
    chart->DrawTo(bmp.Canvas()->Handle(), {0, 0, 660, 56});
    bmp.SaveToFile(L"chart_sample.bmp");
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES == GetFileAttributesW(L"chart_sample.bmp"), false);
}

TEST(ChartFormatDateTime, PatternsOfTimeLabelsAndJournals) {
    const TDateTime t = EncodeDate(2024, 3, 7) + EncodeTime(9, 5, 4, 0);
    struct Case {
        const wchar_t* format;
        const wchar_t* text;
    } cases[] = {{L"hh:nn:ss", L"09:05:04"},
                 {L"dd.mm.yyyy hh:nn", L"07.03.2024 09:05"},
                 {L"dd.mm.yyyy hh:nn:ss", L"07.03.2024 09:05:04"}};
    TFormatSettings saved = FormatSettings;
    FormatSettings.TimeSeparator = L':';
    for (const Case& c : cases) EXPECT_EQ(c.text, FormatDateTime(c.format, t)) << c.format;
    FormatSettings = saved;
}

// Labels and images publish what the pages set by name.
TEST(ChartPublished, LabelImageAndChartPublishTheirLooksAndMouseEvents) {
    TComponent owner(nullptr);
    auto* label = new TLabel(&owner);
    auto* image = new TImage(&owner);
    auto* chart = new TChart(&owner);
    struct Case {
        TPersistent* obj;
        const wchar_t* name;
    } cases[] = {{label, L"Alignment"},    {label, L"AutoSize"},     {label, L"Cursor"},      {label, L"Tag"},
                 {label, L"OnMouseEnter"}, {label, L"OnMouseLeave"}, {label, L"OnMouseDown"}, {label, L"OnMouseUp"},
                 {image, L"AutoSize"},     {image, L"Stretch"},      {image, L"Tag"},         {image, L"OnMouseDown"},
                 {chart, L"AxisBehind"},   {chart, L"OnAfterDraw"},  {chart, L"OnMouseMove"}, {chart, L"OnMouseLeave"}};
    for (const Case& c : cases) EXPECT_TRUE(PropExists(c.obj, c.name)) << c.name;
    EXPECT_TRUE(WriteOrdProp(label, L"Alignment", taRightJustify));
    EXPECT_EQ(taRightJustify, label->Alignment());
    EXPECT_TRUE(WriteOrdProp(label, L"Cursor", reinterpret_cast<intptr_t>(IDC_HAND)));
    EXPECT_EQ(reinterpret_cast<intptr_t>(IDC_HAND), label->Cursor());
}

// ---- on shown windows ------------------------------------------------------------

struct ShownForm : ::testing::Test {
    TForm* form = TCustomForm::New<TForm>(nullptr);
    void SetUp() override {
        form->SetBorderStyle(bsNone);
        form->SetBounds(100, 100, 600, 400);
        form->Show();
        Pump(30);
    }
    void TearDown() override { form->Free(); }
};

TEST_F(ShownForm, ChartPaintsThroughItsCanvasWithBeforeAndAfterDraw) {
    struct Recorder {
        EventLog log;
        TChart* chart = nullptr;
        COLORREF seen = 0;
        void Before(TObject*) { log.Add(L"before"); }
        void After(TObject*) {
            log.Add(L"after");
            // What the owner draws after the chart lands on its canvas.
            seen = GetPixel(chart->Canvas()->Handle(), 2, 2);
        }
    } rec;
    auto* chart = new TChart(form);
    rec.chart = chart;
    chart->SetColor(kBack);
    chart->SetBounds(0, 0, 200, 50);
    chart->OnBeforeDrawChart = TNotifyEvent::Of<&Recorder::Before>(&rec);
    chart->OnAfterDraw = TNotifyEvent::Of<&Recorder::After>(&rec);
    chart->SetParent(form);
    chart->Repaint();
    Pump(30);
    ASSERT_GE(rec.log.entries.size(), 2u);
    EXPECT_EQ(L"before", rec.log.entries[0]);
    EXPECT_EQ(L"after", rec.log.entries[1]);
    EXPECT_EQ(RGB(60, 60, 60), rec.seen);
    EXPECT_EQ(200, chart->Width());
}

TEST_F(ShownForm, FrameIsAWindowOnTheFormHoldingControls) {
    auto* frame = new TFrame(form);
    frame->SetBounds(10, 20, 710, 56);
    frame->SetParent(form);
    auto* label = new TLabel(frame);
    label->SetParent(frame);
    label->SetCaption(L"20");
    label->SetTransparent(true);
    Pump(20);
    ASSERT_TRUE(frame->HandleAllocated());
    EXPECT_EQ(form->Handle(), GetParent(frame->Handle()));
    RECT r{};
    GetWindowRect(frame->Handle(), &r);
    POINT origin{0, 0};
    ClientToScreen(form->Handle(), &origin);
    EXPECT_EQ(origin.x + 10, r.left);
    EXPECT_EQ(origin.y + 20, r.top);
    EXPECT_EQ(710, r.right - r.left);
    EXPECT_EQ(frame, label->Parent());
}

// The pointer crossing a label on a frame enters and leaves it.
TEST_F(ShownForm, LabelOnAFrameSeesTheMouseEnterAndLeave) {
    struct Recorder {
        EventLog log;
        void Enter(TObject*) { log.Add(L"enter"); }
        void Leave(TObject*) { log.Add(L"leave"); }
    } rec;
    auto* frame = new TFrame(form);
    frame->SetBounds(0, 0, 300, 100);
    frame->SetParent(form);
    auto* label = new TLabel(frame);
    label->SetBounds(10, 10, 80, 20);
    label->SetCaption(L"link");
    label->SetParent(frame);
    label->OnMouseEnter = TNotifyEvent::Of<&Recorder::Enter>(&rec);
    label->OnMouseLeave = TNotifyEvent::Of<&Recorder::Leave>(&rec);
    Pump(20);
    SendMessageW(frame->Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(20, 15));
    SendMessageW(frame->Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(200, 60));
    EXPECT_EQ(L"enter,leave", rec.log.Joined());
}

// A hook saves the form's window procedure, sees every message, and puts
// it back: afterwards the form answers alone again.
TEST_F(ShownForm, ReplacedWindowProcSeesMessagesAndIsRestored) {
    struct Hook {
        TControl* target = nullptr;
        TWndMethod saved;
        int seen = 0;
        void Proc(TMessage& msg) {
            if (msg.Msg == WM_USER + 7) ++seen;
            saved(msg);
        }
    } hook;
    hook.target = form;
    hook.saved = form->WindowProc;
    form->WindowProc = TWndMethod::Of<&Hook::Proc>(&hook);
    SendMessageW(form->Handle(), WM_USER + 7, 0, 0);
    form->WindowProc = hook.saved;
    SendMessageW(form->Handle(), WM_USER + 7, 0, 0);
    EXPECT_EQ(1, hook.seen);
    EXPECT_TRUE(form->WindowProc == hook.saved);
}

// A layered tool window takes a premultiplied picture and the bounds given.
TEST_F(ShownForm, LayeredPictureUpdateTakesPositionAndSize) {
    ASSERT_TRUE(LayeredUpdateAvailable());
    const DWORD ex = ChangeWindowExStyle(form->Handle(), WS_EX_LAYERED | WS_EX_TOOLWINDOW);
    EXPECT_EQ(static_cast<DWORD>(WS_EX_LAYERED | WS_EX_TOOLWINDOW), ex & (WS_EX_LAYERED | WS_EX_TOOLWINDOW));
    TestDib picture(618, 418, RGB(0, 0, 0));
    for (int x = 0; x < 618; ++x) picture.bits[x] = 0x80000000;  // half-transparent black top row
    ASSERT_TRUE(UpdateLayeredPicture(form->Handle(), picture.dc, {91, 91}, {618, 418}, {0, 0}, 255));
    Pump(20);
    RECT r{};
    GetWindowRect(form->Handle(), &r);
    EXPECT_EQ(91, r.left);
    EXPECT_EQ(91, r.top);
    EXPECT_EQ(618, r.right - r.left);
    EXPECT_EQ(418, r.bottom - r.top);
    // Without the entry point the update reports failure instead of crashing.
    const TLayeredWindowEntries saved = LayeredWindowEntries();
    LayeredWindowEntries().UpdateLayeredWindow = nullptr;
    EXPECT_FALSE(UpdateLayeredPicture(form->Handle(), picture.dc, {91, 91}, {618, 418}, {0, 0}, 255));
    LayeredWindowEntries() = saved;
    ChangeWindowExStyle(form->Handle(), 0, WS_EX_LAYERED);
    EXPECT_EQ(0u, GetWindowLongPtrW(form->Handle(), GWL_EXSTYLE) & WS_EX_LAYERED);
}

}  // namespace
