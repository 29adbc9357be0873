// The statistics page on the test display: its layout built in code, what
// the polling feeds into its charts, the legends drawn after each paint (read
// back from the screen), the legend click and cursor, and the language.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/Constants.h"
#include "common/RegistryStore.h"
#include "tests/support/Scratch.h"
#include "tests/toolkit/WindowTestSupport.h"
#include "tests/ui/PngWrite.h"
#include "toolkit/core/DateTime.h"
#include "toolkit/core/SysUtils.h"
#include "toolkit/graphics/Bitmap.h"
#include "toolkit/windows/ExtCtrls.h"
#include "toolkit/windows/Label.h"
#include "ui/app/GlobalParams.h"
#include "ui/app/uLang.h"
#include "ui/main/TrafficPolling.h"
#include "ui/main/uFrmConnects.h"
#include "ui/main/uFrmMain.h"
#include "ui/main/uFrmStats.h"
#include "ui/widgets/uFrChart.h"
#include "ui/widgets/uGrafUtils.h"

namespace {

// The cases pin the formats the page shows: 500 gives 0.50 while 5 gives a bare 0, 1500 keeps one
// decimal and so does 2000 as 2.0, 25000 drops the decimals, and a negative input also reads 0.
TEST(KbRateTextTest, RatesKeepTheirTrailingZeros) {
    TFormatSettings saved = FormatSettings;
    // Forcing the separator makes the expected texts independent of the machine's locale.
    // EXPECT_EQ never returns early, so the restore at the end always runs.
    FormatSettings.DecimalSeparator = L'.';
    struct Case {
        int64_t n;
        const wchar_t* text;
    } cases[] = {{5, L"0"}, {500, L"0.50"}, {1500, L"1.5"}, {2000, L"2.0"}, {25000, L"25"}, {-1, L"0"}};
    for (const Case& c : cases) EXPECT_EQ(KbRateText(c.n), c.text) << c.n;
    FormatSettings = saved;
}

// The feeders on bare chart frames: the second series carries the other
// direction, and the first traffic chart keeps one hint record per point.
TEST(FeederTest, PointsGoInBothOrdersAndHintsStayInStep) {
    // Each frame starts with ten zero points in both series. The assertions below then show that a
    // feed writes the newest value at index 9, keeps the count at ten and leaves index 8 at zero.
    TFrChart* frames[4];
    for (TFrChart*& f : frames) {
        f = new TFrChart(nullptr);
        f->SetArrayValues(std::vector<double>(10, 0.0), std::vector<double>(10, 0.0));
    }
    // Receives the time of the fed tick, checked below as hours, minutes and seconds.
    auto* now = new TLabel(nullptr);
    TStatsTargets t;
    t.Traff1 = frames[0];
    t.Traff2 = frames[1];
    t.Con1 = frames[2];
    t.Con2 = frames[3];
    t.TimeNow = now;

    // Only the time of day of this stamp reaches the label. The traffic pair gets received then
    // sent, the connection pair incoming then outgoing.
    FeedTrafficCharts(t, {1500, 300}, EncodeDate(2026, 12, 12) + EncodeTime(9, 8, 7, 0));
    FeedConnectionCharts(t, {4, 9});
    struct Case {
        TFrChart* frame;
        double first, second;
    } cases[] = {{frames[0], 1500, 300}, {frames[1], 300, 1500}, {frames[2], 4, 9}, {frames[3], 9, 4}};
    for (const Case& c : cases) {
        ASSERT_EQ(c.frame->srFirst->Count(), 10);
        EXPECT_EQ(c.frame->srFirst->YValue(9), c.first);
        EXPECT_EQ(c.frame->srSecond->YValue(9), c.second);
        EXPECT_EQ(c.frame->srFirst->YValue(8), 0.0);
    }
    ASSERT_EQ(frames[0]->FirstHintValues.size(), 10u);
    ASSERT_EQ(frames[0]->SecondHintValues.size(), 10u);
    // The newest hint carries the fed sums, while the oldest keeps ZeroFlag from the zero-filled
    // start.
    EXPECT_FALSE(frames[0]->FirstHintValues.back().ZeroFlag);
    EXPECT_EQ(frames[0]->FirstHintValues.back().SumValue, 1500);
    EXPECT_EQ(frames[0]->SecondHintValues.back().SumValue, 300);
    // No process information is fed, so the hint's process name reads "-".
    EXPECT_EQ(frames[0]->FirstHintValues.back().ProcValue1.ProcName, L"-");
    EXPECT_TRUE(frames[0]->FirstHintValues.front().ZeroFlag);
    EXPECT_EQ(frames[1]->FirstHintValues.size(), 10u);
    EXPECT_TRUE(frames[1]->FirstHintValues.back().ZeroFlag);  // only the first chart's hints are kept
    EXPECT_EQ(now->Caption(), L"09:08:07");

    // The frames and label were created without an owner, so nothing else frees them.
    now->Free();
    for (TFrChart* f : frames) f->Free();
}

// Each test gets a fresh page with English, a dot separator and zeroed traffic globals.
// StatsOpenConnectionsPage is replaced by a counter, so a legend click is counted instead of
// switching pages.
struct StatsPage : ::testing::Test {
    TfrmStats* page = nullptr;
    TFormatSettings saved = FormatSettings;
    // Static, because the hook below is a captureless lambda and can only reach a static member.
    // It is reset in each SetUp, since its value would otherwise carry over between tests.
    static inline int opened = 0;

    void SetUp() override {
        FormatSettings.DecimalSeparator = L'.';
        CurrentLanguage = 0;
        TrafficGlobals = {};
        opened = 0;
        StatsOpenConnectionsPage = [] { ++opened; };
        page = TCustomForm::New<TfrmStats>(nullptr);
        page->SetLeft(0);
        page->SetTop(0);
        // Applies CurrentLanguage 0 to the captions after creation. The layout test relies on this
        // when it expects the English title.
        page->ChangeLanguage();
    }
    void TearDown() override {
        page->Free();
        FormatSettings = saved;
        CurrentLanguage = 0;
        TrafficGlobals = {};
    }
    // The legend rectangles are only filled in when a chart paints. Pumping messages for 150 ms
    // lets the queued paints run before a test reads them.
    void ShowAndPaint() {
        page->Show();
        page->Repaint();
        Pump(150);
    }
    // The page as the screen shows it.
    void Capture(TestDib& dib) {
        // Copies from the screen DC rather than the window, so the legends drawn after each paint
        // are included. This needs the page to be uncovered on the display.
        RECT place{};
        GetWindowRect(page->Handle(), &place);
        HDC screen = GetDC(nullptr);
        BitBlt(dib.dc, 0, 0, dib.width, dib.height, screen, place.left, place.top, SRCCOPY);
        ReleaseDC(nullptr, screen);
    }
    // Clicks the chart with the cursor at a point of its frame.
    void ClickAt(TFrChart* frame, int x, int y) {
        // ChartClick takes no coordinates, so the helper first moves the real cursor to the frame
        // point converted to screen coordinates.
        POINT p = frame->ClientToScreen({x, y});
        SetCursorPos(p.x, p.y);
        page->ChartClick(frame->ChMainChart);
    }
};

TEST_F(StatsPage, LayoutChartsAndTheirStartingPoints) {
    // The client size the page's code-built layout must produce.
    EXPECT_EQ(757, page->ClientWidth());
    EXPECT_EQ(375, page->ClientHeight());
    struct Case {
        TFrChart* frame;
        int left, top;
        bool traffic;
        COLORREF line;
    } cases[] = {
        {page->FrChartCon1, 20, 53, false, RGB(0, 255, 48)},
        {page->FrChartCon2, 21, 116, false, RGB(255, 0, 48)},
        {page->FrChartTraff1, 21, 211, true, RGB(0, 255, 48)},
        {page->FrChartTraff2, 20, 274, true, RGB(255, 0, 48)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.left, c.frame->Left());
        EXPECT_EQ(c.top, c.frame->Top());
        EXPECT_EQ(710, c.frame->Width());
        // 180 points, which the screenshot test fills one second apart to cover three minutes.
        EXPECT_EQ(180, c.frame->FXValCount);
        EXPECT_EQ(c.traffic, c.frame->FTrafFlag);
        EXPECT_EQ(180, c.frame->srFirst->Count());
        EXPECT_EQ(180u, c.frame->FirstHintValues.size());
        EXPECT_TRUE(c.frame->ChMainChart->AxisBehind());
        EXPECT_FALSE(c.frame->srFirst->Gradient().SubGradient.Visible);
        EXPECT_EQ(static_cast<TColor>(c.line), c.frame->srFirst->LinePen().Color);
        // With no data yet, the third Y label shows the starting scale: "1 Kb" on traffic charts,
        // "20" on connection charts.
        EXPECT_EQ(c.traffic ? L"1 Kb" : L"20", c.frame->LbValY3->Caption());
    }
    // The time labels: evenly spaced (one pixel of rounding), only the
    // present's shown before there is history.
    TLabel* times[] = {page->LbTime1, page->LbTime2, page->LbTime3, page->LbTime4, page->LbTime5, page->LbTime6};
    // The first label sits at 21 and the last at 644, so 623 pixels span five gaps of about 124.6
    // each, with one pixel allowed for rounding.
    EXPECT_EQ(21, times[0]->Left());
    EXPECT_EQ(644, times[5]->Left());
    for (int i = 0; i < 6; ++i) {
        if (i > 0) {
            EXPECT_NEAR(623.0 / 5, times[i]->Left() - times[i - 1]->Left(), 1) << i;
        }
        EXPECT_EQ(185, times[i]->Top());
        // Only the sixth label, the present, is visible before any history exists.
        EXPECT_EQ(i == 5, times[i]->Visible()) << i;
    }
    // The back button's left edge is 30 pixels plus its own width in from the form's right edge.
    EXPECT_EQ(page->Width() - page->ImgBtnBack->Width() - 30, page->ImgBtnBack->Left());
    EXPECT_FALSE(page->ImgRangeConn->Visible());
    EXPECT_EQ(L"STATISTICS", page->LbStatsTitle->Caption());
}

// The charts' looks in pixels: the first series lets 30 % of what lies under
// it show through, and the red charts' second series runs its gradient from
// the bottom (black) to the top (white), the green ones' the other way.
TEST_F(StatsPage, FirstSeriesIsSeeThroughAndRedSecondSeriesGradientRunsUpwards) {
    struct Case {
        TFrChart* frame;
        bool red;
    } cases[] = {{page->FrChartCon1, false},
                 {page->FrChartCon2, true},
                 {page->FrChartTraff1, false},
                 {page->FrChartTraff2, true}};
    // With the axis maximum fixed at 1000, the full series reaches the top of the chart and the
    // empty one leaves it bare.
    const std::vector<double> full(180, 1000.0), none(180, 0.0);
    for (const Case& c : cases) {
        TChart* chart = c.frame->ChMainChart;
        const int w = chart->Width(), h = chart->Height();
        auto draw = [&](TestDib& dib) {
            // The maximum is set on every draw so that all renders share one scale whatever
            // autoscaling the data would cause.
            chart->LeftAxis()->SetMaximum(1000);
            chart->DrawTo(dib.dc, {0, 0, w, h});
        };
        // Three renders: the background with no series, the see-through series, and the same
        // series made opaque.
        c.frame->SetArrayValues(none, none);
        TestDib under(w, h);
        draw(under);
        c.frame->SetArrayValues(full, none);
        TestDib seen(w, h);
        draw(seen);
        const int transparency = c.frame->srFirst->Transparency();
        // Transparency is zeroed for the opaque render only and restored at once, leaving the
        // page's styling for the later steps.
        c.frame->srFirst->SetTransparency(0);
        TestDib opaque(w, h);
        draw(opaque);
        c.frame->srFirst->SetTransparency(transparency);
        for (int y : {8, 20, 30, 45}) {
            const COLORREF b = under.At(w / 2, y), f = opaque.At(w / 2, y), got = seen.At(w / 2, y);
            // Each channel must match 70 % of the opaque pixel plus 30 % of the background within
            // 3. For example, 255 over 0 gives about 178.
            EXPECT_NEAR(GetRValue(f) * 0.7 + GetRValue(b) * 0.3, GetRValue(got), 3) << c.red << " " << y;
            EXPECT_NEAR(GetGValue(f) * 0.7 + GetGValue(b) * 0.3, GetGValue(got), 3) << c.red << " " << y;
            EXPECT_NEAR(GetBValue(f) * 0.7 + GetBValue(b) * 0.3, GetBValue(got), 3) << c.red << " " << y;
        }

        // The second series alone, drawn as the page styled it.
        c.frame->SetArrayValues(none, full);
        // The second series is switched on just for this render and off again afterwards.
        c.frame->srSecond->SetActive(true);
        TestDib second(w, h);
        draw(second);
        c.frame->srSecond->SetActive(false);
        // Sums the three channels, so one number compares light against dark.
        auto brightness = [&](int y) {
            const COLORREF p = second.At(w / 2 + 3, y);
            return GetRValue(p) + GetGValue(p) + GetBValue(p);
        };
        // A red chart's bottom row must be more than 100 brighter than its top row. The next check
        // demands the reverse for green charts.
        EXPECT_EQ(c.red, brightness(h - 3) > brightness(2) + 100)
            << c.red << " bottom " << brightness(h - 3) << " top " << brightness(2);
        EXPECT_EQ(!c.red, brightness(2) > brightness(h - 3) + 100)
            << c.red << " bottom " << brightness(h - 3) << " top " << brightness(2);
    }
}

// The page's creation starts the main window's polling.
TEST(StatsPageCreation, EnablesThePollingTimer) {
    // The page's creation acts on the global frmMain, so the main window must exist first and is
    // checked to start with its timer stopped.
    frmMain = new TfrmMain(nullptr);
    ASSERT_FALSE(frmMain->Timer1->Enabled());
    TfrmStats* page = TCustomForm::New<TfrmStats>(nullptr);
    EXPECT_TRUE(frmMain->Timer1->Enabled());
    // A 1000 ms interval, the one-second poll.
    EXPECT_EQ(1000u, frmMain->Timer1->Interval());
    page->Free();
    frmMain->Free();
    // Cleared so that later tests don't see a freed window through the global.
    frmMain = nullptr;
}

// The main window's one-second handler from the registry to the overview's
// badges and the page's charts.
TEST(PollingHandler, FeedsTheBadgesAndTheChartsFromTheRegistry) {
    ScratchRegistry store{L"statshandler"};
    const std::wstring counters = StorePath(kKeyTraffData, L"AAAA");
    // The key name carries this process's id, which ties the connection records to a running
    // process.
    const std::wstring process = StorePath(kKeyConnections, L"AAAA_" + std::to_wstring(GetCurrentProcessId()));
    // The current tick count goes into each record's time field, so the records read as recent.
    const std::wstring now = std::to_wstring(GetTickCount());
    auto fill = [&] {
        StoreWriteDword(counters, L"recvbytes", 5000);
        StoreWriteDword(counters, L"sendbytes", 700);
        StoreWriteString(process, L"path", L"C:\\Apps\\web.exe");
        for (const wchar_t* record : {L"1_10.0.0.1|1", L"2_10.0.0.2|1", L"3_10.0.0.3|0"}) {
            const std::wstring text = record, name = text.substr(0, text.find(L'|'));
            StoreWriteString(
                process, name,
                text.substr(text.find(L'|') + 1) + L"_0_1_6_1_" + name.substr(2) + L"_80_" + now + L"_1700000000");
        }
    };
    fill();
    TrafficGlobals = {};
    Globalparams.GuardState = true;
    frmMain = new TfrmMain(nullptr);
    // The handler draws its badges with these. ImgRange3 at x 100 with width 18 puts the badge's
    // right edge at 118.
    auto gray = std::make_unique<TRangeNumberObj>(L"RoundGray", clWhite);
    frmMain->RangeGray = gray.get();
    frmMain->ImgRange3 = new TImage(frmMain);
    frmMain->ImgRange3->SetBounds(100, 10, 18, 18);
    frmMain->ImgRange4 = new TImage(frmMain);
    // Assigned to the global so that the handler feeds this page's charts.
    frmStats = TCustomForm::New<TfrmStats>(nullptr);

    frmMain->Timer1Timer(nullptr);
    // A missing value would read as the default 1, so 0 shows the handler wrote the counter back
    // as zero rather than deleting it.
    EXPECT_EQ(StoreReadDword(counters, L"recvbytes", 1), 0u);
    EXPECT_EQ(TrafficGlobals.RecvTotal, 5000);
    EXPECT_EQ(TrafficGlobals.InCount, 2);
    EXPECT_EQ(TrafficGlobals.OutCount, 1);
    struct Case {
        TFrChart* frame;
        double first, second;
    } fed[] = {{frmStats->FrChartTraff1, 5000, 700},
               {frmStats->FrChartTraff2, 700, 5000},
               {frmStats->FrChartCon1, 2, 1},
               {frmStats->FrChartCon2, 1, 2}};
    for (const Case& c : fed) {
        EXPECT_EQ(c.frame->srFirst->YValue(179), c.first);
        EXPECT_EQ(c.frame->srSecond->YValue(179), c.second);
    }
    EXPECT_EQ(frmStats->FrChartTraff1->FirstHintValues.size(), 180u);
    // A one-digit count keeps the badge at its 18-pixel width.
    EXPECT_EQ(frmMain->ImgRange3->Width(), 18);

    // Ten incoming: the badge widens to the left, its right edge stays.
    for (int i = 10; i < 18; ++i)
        StoreWriteString(process, std::to_wstring(i) + L"_10.1.0." + std::to_wstring(i),
                         L"1_0_1_6_1_10.1.0." + std::to_wstring(i) + L"_80_" + now + L"_1700000000");
    frmMain->Timer1Timer(nullptr);
    EXPECT_EQ(TrafficGlobals.InCount, 10);
    EXPECT_GT(frmMain->ImgRange3->Width(), 18);
    // The badge grows leftwards: its left plus its width stays at 118.
    EXPECT_EQ(frmMain->ImgRange3->Left() + frmMain->ImgRange3->Width(), 118);

    // Protection off: the registry is still reset, the charts get zeros.
    Globalparams.GuardState = false;
    // Refills the counters and records so that the run with protection off has data to ignore.
    fill();
    frmMain->Timer1Timer(nullptr);
    EXPECT_EQ(StoreReadDword(counters, L"recvbytes", 1), 0u);
    // The total keeps the earlier 5000, so counters read while protection is off are not added.
    EXPECT_EQ(TrafficGlobals.RecvTotal, 5000);
    EXPECT_EQ(TrafficGlobals.InCount, 0);
    for (const Case& c : fed) EXPECT_EQ(c.frame->srFirst->YValue(179), 0.0);
    // Restores the global state the other tests expect.
    Globalparams.GuardState = true;

    frmStats->Free();
    // The badge object belongs to gray, which frees it at the end of scope. Clearing the pointer
    // leaves the window with no pointer to it.
    frmMain->RangeGray = nullptr;
    frmMain->Free();
    frmMain = nullptr;
    TrafficGlobals = {};
}

// The first show puts the statistics page into page 2 and the connections
// page's body into page 3, both filling them.
TEST(FirstShow, EmbedsBothPagesClientAligned) {
    frmMain = new TfrmMain(nullptr);
    frmMain->PanelPage2 = new TPanel(frmMain);
    frmMain->PanelPage2->SetParent(frmMain);
    frmMain->PanelPage3 = new TPanel(frmMain);
    frmMain->PanelPage3->SetParent(frmMain);
    frmStats = TCustomForm::New<TfrmStats>(nullptr);
    FrmConnects = TCustomForm::New<TFrmConnects>(nullptr);
    // Puts the statistics page into PanelPage2 and the connections body into PanelPage3.
    frmMain->EmbedTrafficPages();
    EXPECT_EQ(frmStats->Parent(), frmMain->PanelPage2);
    EXPECT_EQ(frmStats->Align(), alClient);
    EXPECT_TRUE(frmStats->Visible());
    EXPECT_EQ(FrmConnects->PanelBody->Parent(), frmMain->PanelPage3);
    EXPECT_EQ(FrmConnects->PanelBody->Align(), alClient);
    // The tree keeps its own container between itself and the body.
    EXPECT_EQ(FrmConnects->VST3->Parent()->Parent(), FrmConnects->PanelBody);
    EXPECT_TRUE(FrmConnects->TimerCon->Enabled());
    // The program frees the main window first: the embedded page and body go
    // with it, and the connections form, freed later, no longer has its body.
    frmMain->Free();
    frmMain = nullptr;
    // Freeing the main window also freed the embedded page, and the global was set back to null
    // with it.
    EXPECT_EQ(frmStats, nullptr);
    ASSERT_NE(FrmConnects, nullptr);
    FrmConnects->Free();
    // Freeing the connections form clears its global as well.
    EXPECT_EQ(FrmConnects, nullptr);
}

TEST_F(StatsPage, ALegendClickOpensTheConnectionsPageOnlyAfterAPaint) {
    TFrChart* charts[] = {page->FrChartCon1, page->FrChartCon2, page->FrChartTraff1, page->FrChartTraff2};
    page->Show();
    for (int i = 0; i < 4; ++i) {
        // Before the first paint every legend rectangle is empty, so these clicks must not open
        // anything.
        EXPECT_TRUE(IsRectEmpty(&page->LegendRect(i))) << i;
        ClickAt(charts[i], 20, 20);
    }
    EXPECT_EQ(opened, 0);

    ShowAndPaint();
    for (int i = 0; i < 4; ++i) {
        const RECT& r = page->LegendRect(i);
        EXPECT_EQ(0, r.left) << i;
        // After a paint each band starts at x 0 and runs from y 5 to y 37, a 32-pixel strip wider
        // than 60 pixels.
        EXPECT_EQ(5, r.top) << i;
        EXPECT_EQ(37, r.bottom) << i;
        EXPECT_GT(r.right, 60) << i;
        // Reset for each chart, so each count covers one chart's clicks.
        opened = 0;
        ClickAt(charts[i], 20, 20);
        EXPECT_EQ(opened, 1) << i;
        // Neither a point far inside the chart nor one pixel past the band's right edge opens the
        // page.
        ClickAt(charts[i], 600, 45);
        ClickAt(charts[i], r.right + 1, 20);
        EXPECT_EQ(opened, 1) << i;
    }
}

TEST_F(StatsPage, TheCursorIsAHandOverTheLegendOnly) {
    ShowAndPaint();
    TChart* chart = page->FrChartTraff2->ChMainChart;
    // IDC_HAND is a resource pointer made from a number. It is turned back into that int to
    // compare with OriginalCursor.
    const int hand = static_cast<int>(reinterpret_cast<ULONG_PTR>(IDC_HAND));
    page->ChartMouseMove(chart, {}, 10, 20);
    EXPECT_EQ(hand, chart->OriginalCursor());
    page->ChartMouseMove(chart, {}, 500, 20);
    // Moving off the legend puts the chart back to cursor 0.
    EXPECT_EQ(0, chart->OriginalCursor());
    page->ChartMouseMove(chart, {}, 10, 20);
    // Leaving the chart while over the legend also resets the cursor.
    page->ChartMouseLeave(chart);
    EXPECT_EQ(0, chart->OriginalCursor());
}

// The legend band is the chart darkened to 40 %, with the caption and the
// value (or the badge) drawn on it.
TEST_F(StatsPage, LegendsDarkenTheChartAndShowTheirValues) {
    // 1500 and 25000 give the rate texts 1.5 and 25 seen in the first test. The counts give a
    // one-digit and a two-digit badge.
    TrafficGlobals.RecvRate = 1500;
    TrafficGlobals.SendRate = 25000;
    TrafficGlobals.InCount = 3;
    TrafficGlobals.OutCount = 12;
    ShowAndPaint();
    TestDib screen(page->Width(), page->Height());
    Capture(screen);

    struct Case {
        TFrChart* frame;
        int index;
        COLORREF value;  // a colour that must appear in the value's area
    } cases[] = {
        {page->FrChartTraff1, 2, RGB(61, 215, 0)},
        {page->FrChartTraff2, 3, RGB(217, 0, 0)},
        {page->FrChartCon1, 0, 0},
        {page->FrChartCon2, 1, 0},
    };
    for (const Case& c : cases) {
        TChart* chart = c.frame->ChMainChart;
        // The chart as it draws itself, without the legend.
        TestDib bare(chart->Width(), chart->Height());
        // DrawTo renders the chart without the legend, which the page draws on top only after a
        // paint.
        chart->DrawTo(bare.dc, {0, 0, chart->Width(), chart->Height()});
        const RECT r = page->LegendRect(c.index);
        const int ox = c.frame->Left(), oy = c.frame->Top();
        // Left of the caption, under the text line: only the darkened chart.
        for (int y : {r.top + 1, r.bottom - 2}) {
            for (int x : {1, 5, 9}) {
                const COLORREF before = bare.At(x, y), shown = screen.At(ox + x, oy + y);
                // Shifts 0, 8 and 16 pick out the red, green and blue bytes of a COLORREF.
                for (int shift : {0, 8, 16}) {
                    // Darkening to 40 % multiplies by 102/255 with rounding. For example, 200
                    // gives (20400 + 127) / 255, which is 80.
                    const int expected = static_cast<int>((((before >> shift) & 0xFF) * 102 + 127) / 255);
                    EXPECT_NEAR(expected, static_cast<int>((shown >> shift) & 0xFF), 1)
                        << c.index << " at " << x << "," << y;
                }
            }
        }
        // Right of the band: the chart untouched.
        EXPECT_EQ(bare.At(r.right + 2, 20), screen.At(ox + r.right + 2, oy + 20)) << c.index;

        // The caption: white text starting at x 14.
        int white = 0;
        // Counts near-white pixels in the caption box, rows 7 to 21 below the band's top and
        // columns 14 to 39.
        for (int y = r.top + 7; y < r.top + 22; ++y)
            for (int x = 14; x < 40; ++x) {
                const COLORREF p = screen.At(ox + x, oy + y);
                if (GetRValue(p) > 200 && GetGValue(p) > 200 && GetBValue(p) > 200) ++white;
            }
        EXPECT_GT(white, 5) << c.index;
        if (c.value) {
            int coloured = 0;
            for (int y = r.top + 7; y < r.top + 22; ++y)
                for (int x = r.right - 40; x < r.right - 8; ++x) {
                    const COLORREF p = screen.At(ox + x, oy + y);
                    const bool green = GetGValue(p) > 120 && GetRValue(p) < GetGValue(p) / 2 && GetBValue(p) < 60;
                    const bool red = GetRValue(p) > 120 && GetGValue(p) < 60 && GetBValue(p) < 60;
                    // The expected colour picks the test: green when its green byte exceeds its
                    // red byte, otherwise red.
                    if (GetGValue(c.value) > GetRValue(c.value) ? green : red) ++coloured;
                }
            EXPECT_GT(coloured, 3) << c.index;
        }
    }
}

TEST_F(StatsPage, ATwoDigitCountWidensTheBadgeAndTheLegend) {
    TrafficGlobals.InCount = 0;
    ShowAndPaint();
    const int narrow = page->LegendRect(0).right;
    // Repainting only this chart recomputes its badge and legend, which the widening test relies
    // on.
    page->FrChartCon1->ChMainChart->Repaint();
    Pump(50);
    // A count of 0 draws the badge at its one-digit width of 18.
    EXPECT_EQ(18, page->FRangeNumGreen->FWidth);

    TrafficGlobals.InCount = 12;
    page->FrChartCon1->ChMainChart->Repaint();
    Pump(50);
    EXPECT_GT(page->FRangeNumGreen->FWidth, 18);
    EXPECT_EQ(page->FRangeNumGreen->FWidth, page->ImgRangeConn->Width());
    // The legend's right edge moves by exactly the width the badge gained over 18.
    EXPECT_EQ(narrow + page->FRangeNumGreen->FWidth - 18, page->LegendRect(0).right);
}

TEST_F(StatsPage, ALanguageSwitchChangesTheTitleAtOnceAndTheLegendsAtTheNextPaint) {
    ShowAndPaint();
    const RECT english = page->LegendRect(2);
    CurrentLanguage = 1;
    page->ChangeLanguage();
    EXPECT_EQ(L"СТАТИСТИКА", page->LbStatsTitle->Caption());
    // The legend rectangle keeps its English size until the chart paints again.
    EXPECT_EQ(english.right, page->LegendRect(2).right);
    page->FrChartTraff1->ChMainChart->Repaint();
    Pump(50);
    EXPECT_NE(english.right, page->LegendRect(2).right);
}

// Traffic both ways, connections in both directions and time labels that
// moved: what a person sees after some seconds of the demonstration.
TEST_F(StatsPage, Screenshot) {
    // The same targets the polling feeds, taken from the page.
    TStatsTargets t = page->PollingTargets();
    page->Show();
    Pump(50);
    // TDateTime counts days, so 180/86400 is 180 seconds before now.
    const double start = Now() - 180 / 86400.0;
    for (int i = 0; i < 180; ++i) {
        // The modulo keeps received bytes between 2000 and 27999 and sent bytes between 800 and
        // 9799.
        const int64_t recv = 2000 + (i * 7919) % 26000, send = 800 + (i * 104729) % 9000;
        FeedTrafficCharts(t, {recv, send}, start + i / 86400.0);
        // Incoming runs 1 to 3, changing every 30 ticks. Outgoing runs 2 to 5, changing every 45
        // ticks.
        FeedConnectionCharts(t, {1 + (i / 30) % 3, 2 + (i / 45) % 4});
        // The hint times: one second apart, as the real ticks are.
        page->FrChartTraff1->FirstHintValues.back().Dt = start + i / 86400.0;
    }
    // Relabels every time label from the hint times now in place.
    for (TLabel* label : t.AgoLabels) page->FrChartTraff1->UpdateAgoLabel(label, true);
    TrafficGlobals.RecvRate = 14200;
    TrafficGlobals.SendRate = 5300;
    TrafficGlobals.InCount = 3;
    TrafficGlobals.OutCount = 12;
    ShowAndPaint();
    // With history present, the oldest label is shown and differs from a later one.
    EXPECT_TRUE(page->LbTime1->Visible());
    EXPECT_NE(L"00:00:00", page->LbTime1->Caption());
    EXPECT_NE(page->LbTime1->Caption(), page->LbTime5->Caption());
    TestDib dib(page->Width(), page->Height());
    Capture(dib);
    // Saves the captured page as an image file.
    EXPECT_TRUE(pngwrite::Write(L"stats_page.png", dib.bits, dib.width, dib.height));
}

}  // namespace
