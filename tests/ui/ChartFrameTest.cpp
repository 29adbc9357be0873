// The traffic chart frame: its value scale and labels, the sliding maximum,
// hint records, buffered adding and time labels on the chart's point store;
// then the frame shown on a form, read back from the screen.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/toolkit/WindowTestSupport.h"
#include "tests/ui/PngWrite.h"
#include "tests/ui/UiTestSupport.h"
#include "toolkit/core/DateTime.h"
#include "toolkit/core/SysUtils.h"
#include "toolkit/windows/Label.h"
#include "ui/widgets/uFrChart.h"

namespace {

using Values = std::vector<double>;

// The frame is created without a parent. The decimal separator is forced to '.' so that captions
// compare exactly, and the saved settings are restored in TearDown.
struct FrameFixture : ::testing::Test {
    // The frame is created as a member initializer, before SetUp runs.
    TFrChart* frame = new TFrChart(nullptr);
    TFormatSettings saved = FormatSettings;
    void SetUp() override { FormatSettings.DecimalSeparator = L'.'; }
    void TearDown() override {
        frame->Free();
        FormatSettings = saved;
    }
    // N points of v, the largest one (if any) at index at.
    static Values Window(int n, double big = 0, int at = -1) {
        Values v(n, 0.0);
        // With the default at = -1, every point stays zero.
        if (at >= 0) v[at] = big;
        return v;
    }
};

TEST_F(FrameFixture, StoredLayoutIsBuiltInCode) {
    EXPECT_EQ(710, frame->Width());
    EXPECT_EQ(56, frame->Height());
    EXPECT_EQ(660, frame->ChMainChart->Width());
    EXPECT_EQ(56, frame->ChMainChart->Height());
    // FXValCount is the capacity of the add buffer (see the buffer tests); -1 in LastMaxPos and
    // HintIdx means no position is known yet.
    EXPECT_EQ(60, frame->FXValCount);
    EXPECT_EQ(-1, frame->LastMaxPos);
    EXPECT_EQ(-1, frame->HintIdx);
    EXPECT_TRUE(frame->FTrafFlag);
    EXPECT_TRUE(frame->srFirst->Active());
    EXPECT_FALSE(frame->srSecond->Active());
    EXPECT_TRUE(frame->srFirst->Gradient().SubGradient.Visible);
    EXPECT_FALSE(frame->srSecond->Gradient().SubGradient.Visible);
    EXPECT_FALSE(frame->ChMainChart->AxisBehind());
    EXPECT_FALSE(frame->ChMainChart->RightAxis()->Visible());
    struct Case {
        TLabel* label;
        int top;
        const wchar_t* caption;
    } cases[] = {{frame->LbValY3, -3, L"20"}, {frame->LbValY2, 20, L"10"}, {frame->LbValY1, 42, L"0"}};
    // All three scale labels sit at x 673: the top, middle and bottom of the 56-pixel frame.
    for (const Case& c : cases) {
        EXPECT_EQ(673, c.label->Left()) << c.caption;
        EXPECT_EQ(c.top, c.label->Top()) << c.caption;
        EXPECT_EQ(c.caption, c.label->Caption());
        EXPECT_EQ(L"Roboto Condensed", c.label->Font()->Name());
        EXPECT_EQ(-11, c.label->Font()->Height());
    }
}

// The scale after SetArrayValues: the larger maximum of both series decides.
TEST_F(FrameFixture, ScaleMaximumAndLabelsFollowTheLargestValue) {
    // With traffic, the maximum goes up to the next multiple of 1000: 999 gives 1000, 1000 and
    // 2000 give 2000 and 3000, and 1.5e6 gives 1501000. Otherwise it becomes the largest value + 1
    // (25 gives 26), but never less than 20.
    struct Case {
        bool traffic;
        Values first, second;
        wchar_t separator;
        double axisMax;
        const wchar_t* top;
        const wchar_t* middle;
    } cases[] = {
        {true, Window(180), Window(180), L'.', 1000, L"1 Kb", L"500"},
        {false, Window(180), Window(180), L'.', 20, L"20", L"10"},
        {true, Window(24, 2000, 5), Window(24), L'.', 3000, L"3 Kb", L"1.50 Kb"},
        {true, Window(24, 2000, 5), Window(24), L',', 3000, L"3 Kb", L"1,50 Kb"},
        {true, Window(24, 999, 0), Window(24), L'.', 1000, L"1 Kb", L"500"},
        {true, Window(24, 1000, 0), Window(24), L'.', 2000, L"2 Kb", L"1 Kb"},
        {false, Window(24, 25, 3), Window(24), L'.', 26, L"26", L"13"},
        // 21 / 2 = 10.5 goes to the even neighbour.
        {false, Window(24, 20, 3), Window(24), L'.', 21, L"21", L"10"},
        {false, Window(24, 0.5, 3), Window(24), L'.', 20, L"20", L"10"},
        // The second series is not drawn but counts for the scale.
        {false, Window(24, 5, 3), Window(24, 25, 7), L'.', 26, L"26", L"13"},
        {true, Window(24, 1.5e6, 1), Window(24), L'.', 1501000, L"1.50 Mb", L"750.5 Kb"},
    };
    for (const Case& c : cases) {
        // The separator changes between cases, to show that the captions follow FormatSettings.
        FormatSettings.DecimalSeparator = c.separator;
        frame->FTrafFlag = c.traffic;
        frame->SetArrayValues(c.first, c.second);
        const std::wstring what = c.top + std::wstring(L" ") + c.separator;
        EXPECT_DOUBLE_EQ(c.axisMax, frame->ChMainChart->LeftAxis()->Maximum()) << what;
        // The left axis always has five steps: the increment is the maximum / 5.
        EXPECT_DOUBLE_EQ(c.axisMax / 5, frame->ChMainChart->LeftAxis()->Increment()) << what;
        EXPECT_EQ(c.top, frame->LbValY3->Caption()) << what;
        EXPECT_EQ(c.middle, frame->LbValY2->Caption()) << what;
        EXPECT_EQ(L"0", frame->LbValY1->Caption());
        // No scale text is cut at the frame's edge.
        for (TLabel* label : {frame->LbValY3, frame->LbValY2}) {
            int width = 0, height = 0;
            // CanAutoSize reports the width the caption needs, which must fit the label, and the
            // label must end inside the frame.
            label->CanAutoSize(width, height);
            EXPECT_LE(width, label->Width()) << Narrow(label->Caption());
            EXPECT_LE(label->Left() + label->Width(), frame->Width());
        }
        EXPECT_EQ(static_cast<int>(c.first.size()), frame->srFirst->Count());
        EXPECT_DOUBLE_EQ(c.first.size() - 1.0, frame->ChMainChart->BottomAxis()->Maximum());
        // The bottom axis runs from 0 to n - 1, with one step per 11 pixels of the 660-pixel
        // chart: 180 points give 179 * 11 / 660, about 2.98.
        EXPECT_DOUBLE_EQ((c.first.size() - 1.0) / 660 * 11, frame->ChMainChart->BottomAxis()->Increment());
        ASSERT_EQ(c.first.size(), frame->FirstHintValues.size());
        // SetArrayValues gives every point a hint record, each one a zero-flagged placeholder
        // until real hints arrive.
        EXPECT_TRUE(frame->FirstHintValues.back().ZeroFlag);
        EXPECT_EQ(c.second.size(), frame->SecondHintValues.size());
    }
}

// With traffic: below 1000 a plain number, then Kb or Mb with two decimals below 10, one decimal
// if needed above. From 1e9 up the text is empty. Without traffic the number stays plain.
TEST(ChartTexts, ScaleLabelsAndHintValues) {
    TFormatSettings saved = FormatSettings;
    FormatSettings.DecimalSeparator = L'.';
    struct Label {
        int64_t n;
        bool traffic;
        const wchar_t* text;
    } labels[] = {{999, true, L"999"},         {1500, true, L"1.50 Kb"},   {9990, true, L"9.99 Kb"},
                  {12000, true, L"12 Kb"},     {12500, true, L"12.5 Kb"},  {1500000, true, L"1.50 Mb"},
                  {1200000, true, L"1.20 Mb"}, {25000000, true, L"25 Mb"}, {25500000, true, L"25.5 Mb"},
                  {2000000000, true, L""},     {1000000000, true, L""},    {1500, false, L"1500"}};
    for (const Label& c : labels) EXPECT_EQ(c.text, ChartLabelText(c.n, c.traffic)) << c.n;
    struct Hint {
        double x;
        bool traffic;
        const wchar_t* text;
    } hints[] = {{0, true, L"0"},      {9.9, true, L"0"},    {-5, true, L"0"},
                 {500, true, L"0.50"}, {1500, true, L"1.5"}, {2000, true, L"2"},
                 {25900, true, L"25"}, {2.5, false, L"3"},   {2.4, false, L"2"}};
    for (const Hint& c : hints) EXPECT_EQ(c.text, ChartHintText(c.x, c.traffic)) << c.x;
    EXPECT_EQ(3, RoundHalfUp(2.5));
    // Round rounds halves to the even neighbour, unlike RoundHalfUp: 2.5 gives 2.
    EXPECT_EQ(2, Round(2.5));
    FormatSettings = saved;
}

// A large value holds the scale for exactly N - 1 further ticks; a tick while
// it is in the window costs no scan.
TEST_F(FrameFixture, LargeValueHoldsTheScaleThenTheWindowIsRescanned) {
    frame->FTrafFlag = false;
    const int n = 180;
    frame->SetArrayValues(Window(n), Window(n));
    // Each AddArrayValues appends one point per series and drops the oldest, so the count stays n.
    // The 100 lands at n - 1 and the caption becomes 101.
    frame->AddArrayValues({100}, {0});
    EXPECT_EQ(L"101", frame->LbValY3->Caption());
    EXPECT_EQ(n - 1, frame->LastMaxPos);
    for (int tick = 1; tick <= n - 1; ++tick) {
        // Odd ticks add 30 and even ticks add 1. While the 100 is still in the window, its
        // position only counts down, ending at 0 after n - 1 ticks.
        frame->AddArrayValues({tick % 2 ? 30.0 : 1.0}, {0});
        ASSERT_EQ(L"101", frame->LbValY3->Caption()) << tick;
    }
    EXPECT_EQ(0, frame->LastMaxPos);
    // No scan has been needed yet; the next tick pushes the 100 out and causes the first one.
    EXPECT_EQ(0, frame->FullScanCount());
    frame->AddArrayValues({1}, {0});
    EXPECT_EQ(1, frame->FullScanCount());
    EXPECT_EQ(L"31", frame->LbValY3->Caption());
    EXPECT_DOUBLE_EQ(30, frame->LastMaxValue);
    // The last 30 in the window is the one before the newest point.
    EXPECT_EQ(n - 2, frame->LastMaxPos);
    EXPECT_EQ(n, frame->srFirst->Count());
}

TEST_F(FrameFixture, RescanTakesTheLastOccurrenceAcrossBothSeries) {
    frame->FTrafFlag = false;
    // Three-point window: after the three adds, the first series is [100, 0, 9] and the second [0,
    // 9, 0].
    frame->SetArrayValues(Window(3), Window(3));
    frame->AddArrayValues({100}, {0});
    frame->AddArrayValues({0}, {9});
    frame->AddArrayValues({9}, {0});
    EXPECT_EQ(L"101", frame->LbValY3->Caption());
    // The 100 slides out; the window holds 9 in the second series at index 0
    // and in the first at index 1.
    frame->AddArrayValues({1}, {0});
    // After the 100 drops out, the first series is [0, 9, 1] and the second [9, 0, 0]. The rescan
    // keeps index 1, the later of the two nines. 9 + 1 is below the minimum scale, so the caption
    // shows 20.
    EXPECT_EQ(1, frame->FullScanCount());
    EXPECT_DOUBLE_EQ(9, frame->LastMaxValue);
    EXPECT_EQ(1, frame->LastMaxPos);
    EXPECT_EQ(L"20", frame->LbValY3->Caption());
    // A new value equal to the maximum moves its position to the newest point.
    frame->AddArrayValues({9}, {0});
    EXPECT_EQ(2, frame->LastMaxPos);
    EXPECT_EQ(1, frame->FullScanCount());
}

TEST_F(FrameFixture, ArraysOfDifferentLengthsChangeNothing) {
    frame->FTrafFlag = false;
    frame->SetArrayValues({1, 25, 3}, {0, 0, 0});
    // Each call with mismatched lengths is ignored, so the three points from the first call stay,
    // along with their scale of 26.
    frame->SetArrayValues({1, 2}, {1});
    frame->AddArrayValues({500}, {});
    frame->AddArrayValues({}, {500});
    EXPECT_EQ(3, frame->srFirst->Count());
    EXPECT_EQ(3, frame->srSecond->Count());
    EXPECT_DOUBLE_EQ(25, frame->srFirst->YValue(1));
    EXPECT_EQ(L"26", frame->LbValY3->Caption());
    EXPECT_DOUBLE_EQ(26, frame->ChMainChart->LeftAxis()->Maximum());
    EXPECT_EQ(3u, frame->FirstHintValues.size());
}

std::vector<TProcValue> Procs(std::initializer_list<double> values) {
    std::vector<TProcValue> r;
    int i = 0;
    // Each record is named p0.exe, p1.exe, ..., with a fixed path and the given value.
    for (double v : values) r.push_back({L"p" + std::to_wstring(i++) + L".exe", L"C:\\x.exe", v, L"", 0});
    return r;
}

TEST(ChartHints, AddHintFillsFourEntriesAndTheRest) {
    THintValues hints;
    const TDateTime before = Now();
    // Without processes, all four slots are "-" placeholders and the whole total goes to the rest.
    // A total of 0 gives a rest rate of 0.
    TFrChart::AddHint(hints, {}, 1234, false);
    TFrChart::AddHint(hints, {}, 0, false);
    // Only the first four of six processes are kept, each with its path blanked. 10.5 is rounded
    // to 11 and used that way, so the rest is 300 - 101 = 199.
    TFrChart::AddHint(hints, Procs({10.5, 20, 30, 40, 50, 60}), 300, false);
    // With traffic, 1500 reads "1.5" and the rest of 2000 - 1500 = 500 reads "0.50".
    TFrChart::AddHint(hints, Procs({1500}), 2000, true);
    ASSERT_EQ(4u, hints.size());

    const THintValueRec& none = hints[0];
    for (const TProcValue* p : {&none.ProcValue1, &none.ProcValue2, &none.ProcValue3, &none.ProcValue4}) {
        EXPECT_EQ(L"-", p->ProcName);
        EXPECT_EQ(L"0", p->ValueS);
        EXPECT_DOUBLE_EQ(0, p->rate);
    }
    EXPECT_FALSE(none.ZeroFlag);
    EXPECT_DOUBLE_EQ(1234, none.RestValue);
    EXPECT_EQ(L"1234", none.RestValueS);
    EXPECT_DOUBLE_EQ(100, none.RestRate);
    // Dt is the time of the add; one second of slack is allowed before it.
    EXPECT_GE(none.Dt, before - 1.0 / 86400);
    EXPECT_DOUBLE_EQ(0, hints[1].RestValue);
    EXPECT_DOUBLE_EQ(0, hints[1].RestRate);

    const THintValueRec& six = hints[2];
    EXPECT_EQ(L"p0.exe", six.ProcValue1.ProcName);
    EXPECT_EQ(L"p3.exe", six.ProcValue4.ProcName);
    EXPECT_EQ(L"", six.ProcValue1.FullPath);
    EXPECT_EQ(L"11", six.ProcValue1.ValueS);
    EXPECT_DOUBLE_EQ(11.0 / 300 * 100, six.ProcValue1.rate);
    EXPECT_DOUBLE_EQ(300 - (11 + 20 + 30 + 40), six.RestValue);
    EXPECT_DOUBLE_EQ(199.0 / 300 * 100, six.RestRate);

    EXPECT_EQ(L"1.5", hints[3].ProcValue1.ValueS);
    EXPECT_EQ(L"0.50", hints[3].RestValueS);
}

TEST_F(FrameFixture, AddHintProcessesSortsBothListsAndSharesBothDirections) {
    // Sorting uses the sum of a process's two values, from largest to smallest: p2 = 110, p1 =
    // 100, p0 = 15.
    auto first = Procs({10, 100, 50});
    auto second = Procs({5, 0, 60});  // sums 15, 100, 110
    frame->AddHintProcesses(first, second, 200, 100, false);
    ASSERT_EQ(1u, frame->FirstHintValues.size());
    const THintValueRec& f = frame->FirstHintValues[0];
    const THintValueRec& s = frame->SecondHintValues[0];
    EXPECT_EQ(L"p2.exe", f.ProcValue1.ProcName);
    EXPECT_EQ(L"p1.exe", f.ProcValue2.ProcName);
    EXPECT_EQ(L"p0.exe", f.ProcValue3.ProcName);
    EXPECT_EQ(L"-", f.ProcValue4.ProcName);
    EXPECT_EQ(L"p2.exe", s.ProcValue1.ProcName);
    EXPECT_DOUBLE_EQ(60, s.ProcValue1.Value);
    // The first record's shares are of the combined total 200 + 100 = 300. The rest is 300 - 110 -
    // 100 - 15 = 75.
    EXPECT_DOUBLE_EQ(110.0 / 300 * 100, f.ProcValue1.rate);
    EXPECT_DOUBLE_EQ(15.0 / 300 * 100, f.ProcValue3.rate);
    EXPECT_DOUBLE_EQ(75.0 / 300 * 100, f.RestRate);
    // The second record keeps its own shares.
    EXPECT_DOUBLE_EQ(60, s.ProcValue1.rate);
    EXPECT_DOUBLE_EQ(f.Dt, s.Dt);

    // Equal sums keep their order; lists of different lengths use the shorter.
    frame->AddHintProcesses(Procs({1, 3, 2}), Procs({3, 1}), 10, 10, false);
    const THintValueRec& g = frame->FirstHintValues[1];
    EXPECT_EQ(L"p0.exe", g.ProcValue1.ProcName);
    EXPECT_EQ(L"p1.exe", g.ProcValue2.ProcName);
    EXPECT_EQ(L"-", g.ProcValue3.ProcName);
    EXPECT_EQ(L"-", frame->SecondHintValues[1].ProcValue3.ProcName);
}

TEST(ChartHints, DeleteHintValuesClosesTheGap) {
    auto make = [] {
        THintValues v(5);
        for (int i = 0; i < 5; ++i) v[i].SumValue = i;
        return v;
    };
    struct Case {
        int start, length;
        std::vector<double> left;
    } cases[] = {{1, 2, {0, 3, 4}}, {0, 1, {1, 2, 3, 4}}, {0, 10, {}}, {3, 5, {0, 1, 2}}, {0, 0, {0, 1, 2, 3, 4}}};
    for (const Case& c : cases) {
        THintValues v = make();
        TFrChart::DeleteHintValues(v, c.start, c.length);
        std::vector<double> left;
        for (auto& r : v) left.push_back(r.SumValue);
        EXPECT_EQ(c.left, left) << c.start << "," << c.length;
    }
    THintValues z;
    // AddHintZero appends the given number of zero-flagged records with empty names.
    TFrChart::AddHintZero(z, 3);
    ASSERT_EQ(3u, z.size());
    EXPECT_TRUE(z[2].ZeroFlag);
    EXPECT_EQ(L"", z[2].ProcValue1.ProcName);
}

TEST_F(FrameFixture, BufferKeepsTheNewestValuesAndFlushSlidesTheWindow) {
    frame->FXValCount = 180;
    // Of 200 values only the newest FXValCount = 180 stay, so the oldest kept value is 20.
    for (int i = 0; i < 200; ++i) frame->AddBufValue(i, -i);
    ASSERT_EQ(180u, frame->BufFirstValues().size());
    EXPECT_DOUBLE_EQ(20, frame->BufFirstValues().front());
    EXPECT_DOUBLE_EQ(199, frame->BufFirstValues().back());
    EXPECT_DOUBLE_EQ(-199, frame->BufSecondValues().back());

    TFrChart* other = new TFrChart(nullptr);
    // With a capacity of 0 the buffer keeps nothing at all.
    other->FXValCount = 0;
    other->AddBufValue(1, 1);
    EXPECT_TRUE(other->BufFirstValues().empty());
    other->Free();
}

TEST_F(FrameFixture, FlushMovesBufferedPointsAndHintsIntoTheChart) {
    frame->FXValCount = 4;
    frame->SetArrayValues(Window(10), Window(10));
    frame->FlushBuf();  // nothing buffered: nothing happens
    EXPECT_EQ(10u, frame->FirstHintValues.size());
    for (int i = 1; i <= 5; ++i) {
        // Five values are buffered into a capacity of 4, so the buffer keeps the values 2000..5000
        // and the hints with sums 2..5.
        frame->AddBufValue(1000.0 * i, 10);
        frame->AddBufHintProcesses(Procs({double(i)}), Procs({0}), i, 0, false);
    }
    EXPECT_EQ(4u, frame->BufFirstHints().size());
    EXPECT_DOUBLE_EQ(2, frame->BufFirstHints().front().SumValue);
    frame->FlushBuf();
    EXPECT_TRUE(frame->BufFirstValues().empty());
    EXPECT_TRUE(frame->BufSecondValues().empty());
    EXPECT_TRUE(frame->BufFirstHints().empty());
    EXPECT_TRUE(frame->BufSecondHints().empty());
    ASSERT_EQ(10, frame->srFirst->Count());
    // The four buffered points fill indices 6..9, the zero at 5 is left from before, and the x
    // values are numbered 0..9 again. 5000 gives a scale of 6 Kb.
    EXPECT_DOUBLE_EQ(5000, frame->srFirst->YValue(9));
    EXPECT_DOUBLE_EQ(2000, frame->srFirst->YValue(6));
    EXPECT_DOUBLE_EQ(0, frame->srFirst->YValue(5));
    EXPECT_DOUBLE_EQ(9, frame->srFirst->XValue(9));
    EXPECT_EQ(L"6 Kb", frame->LbValY3->Caption());
    ASSERT_EQ(10u, frame->FirstHintValues.size());
    ASSERT_EQ(10u, frame->SecondHintValues.size());
    // The hints follow the points: record 5 is still a placeholder, and records 6..9 are the real
    // hints.
    EXPECT_TRUE(frame->FirstHintValues[5].ZeroFlag);
    EXPECT_FALSE(frame->FirstHintValues[6].ZeroFlag);
    EXPECT_DOUBLE_EQ(5, frame->FirstHintValues[9].SumValue);
}

// Time labels under the chart: the frame and a label sit on one page.
struct TimeLabelFixture : FrameFixture {
    // The page holds the frame at x 21 and a label above it, so the label's left edge is 21 plus a
    // chart column. There are 61 points.
    TFrame* page = new TFrame(nullptr);
    TLabel* label = nullptr;
    void SetUp() override {
        FrameFixture::SetUp();
        frame->SetParent(page);
        frame->SetBounds(21, 211, 710, 56);
        label = new TLabel(page);
        label->SetParent(page);
        label->SetAutoSize(false);
        label->SetCaption(L"00:00:00");
        frame->SetArrayValues(Window(61), Window(61));
    }
    void TearDown() override {
        // The frame is detached first, so freeing the page leaves it to FrameFixture::TearDown,
        // which frees it itself.
        frame->SetParent(nullptr);
        page->Free();
        FrameFixture::TearDown();
    }
    // Places the label's left edge over pixel column x of the chart.
    void PlaceAt(int x, int width) { label->SetBounds(21 + x, 185, width, 14); }
    // The pixel column of point `index` on the chart.
    int Column(int index) { return frame->ChMainChart->BottomAxis()->CalcPosValue(index); }
};

TEST_F(TimeLabelFixture, GetHintIdxFindsThePointUnderAColumn) {
    struct Case {
        int x;
        int index;
    } cases[] = {{Column(0), 0}, {Column(30), 30}, {Column(60), 60}, {Column(30) + 3, 30}, {5000, -1}, {-500, -1}};
    for (const Case& c : cases) EXPECT_EQ(c.index, frame->GetHintIdx(c.x)) << c.x;
}

TEST_F(TimeLabelFixture, AgoLabelShowsTheTimeOfAMeasuredPointOnly) {
    // Only the time of day appears in the caption.
    const TDateTime t = EncodeDate(2024, 3, 7) + EncodeTime(9, 5, 4, 0);
    frame->FirstHintValues[10].ZeroFlag = false;
    frame->FirstHintValues[10].Dt = t;

    PlaceAt(Column(10), 40);
    // True measures at the label's left edge, false at its middle.
    frame->UpdateAgoLabel(label, true);
    EXPECT_EQ(L"09:05:04", label->Caption());

    // By the middle: the left edge is over a placeholder (no history: the
    // label goes away), the middle over 10 (it shows again).
    label->SetCaption(L"00:00:00");
    PlaceAt(Column(10) - 20, 40);
    frame->UpdateAgoLabel(label, true);
    EXPECT_FALSE(label->Visible());
    frame->UpdateAgoLabel(label, false);
    EXPECT_EQ(L"09:05:04", label->Caption());
    EXPECT_TRUE(label->Visible());

    // Fewer records than points leaves the label as it is.
    label->SetCaption(L"00:00:00");
    // With fewer hint records than points, the label is not changed at all.
    frame->FirstHintValues.resize(5);
    PlaceAt(Column(10), 40);
    frame->UpdateAgoLabel(label, true);
    EXPECT_EQ(L"00:00:00", label->Caption());
}

// ---- shown on a form ----------------------------------------------------------------

struct ShownFrame : ::testing::Test {
    // A borderless white form holds two frames, one above the other; the lower one is recoloured
    // red.
    TForm* form = TCustomForm::New<TForm>(nullptr);
    TFrChart* green = nullptr;
    TFrChart* red = nullptr;
    void SetUp() override {
        FormatSettings.DecimalSeparator = L'.';
        form->SetBorderStyle(bsNone);
        form->SetColor(clWhite);
        form->SetBounds(0, 0, 750, 140);
        green = new TFrChart(form);
        green->SetBounds(20, 10, 710, 56);
        green->SetParent(form);
        red = new TFrChart(form);
        red->SetBounds(20, 74, 710, 56);
        red->SetParent(form);
        red->SetColorsFirstSeries(static_cast<TColor>(RGB(255, 0, 48)), static_cast<TColor>(RGB(170, 0, 0)));
        TChartGradient& g = red->srFirst->Gradient();
        g.MidColor = static_cast<TColor>(RGB(255, 0, 48));
        g.SubGradient = {true, static_cast<TColor>(RGB(255, 0, 48)), clWhite, 24};
        Values a, b;
        for (int i = 0; i < 60; ++i) {
            // a steps between 1800 and 3300 in steps of 150 as (i * 7) % 11 cycles. b rises by 40
            // per point from 900.
            a.push_back(1800 + 1500 * ((i * 7) % 11) / 10.0);
            b.push_back(900 + 40.0 * i);
        }
        green->SetArrayValues(a, b);
        // The red frame gets the same two series, swapped.
        red->SetArrayValues(b, a);
        form->Show();
        // The pump lets the frames paint before the screen is read.
        Pump(100);
    }
    void TearDown() override { form->Free(); }
};

TEST_F(ShownFrame, FramesShowTheAreaTheLineAndTheScaleLabels) {
    ASSERT_TRUE(green->ChMainChart->HandleAllocated());
    // Read back from the screen, children and all.
    RECT place{};
    GetWindowRect(form->Handle(), &place);
    TestDib dib(750, 140, RGB(1, 2, 3));
    {
        HDC screen = GetDC(nullptr);
        // The pixels come from the screen, so they show what is really drawn, children included.
        BitBlt(dib.dc, 0, 0, 750, 140, screen, place.left, place.top, SRCCOPY);
        ReleaseDC(nullptr, screen);
    }
    // The capture is saved as a PNG so that it can be looked at.
    pngwrite::Write(L"chart_frames.png", dib.bits, 750, 140);

    // The scale: 1800 + 1500 = 3300 at most, so 4000 and 2000.
    EXPECT_EQ(L"4 Kb", green->LbValY3->Caption());
    EXPECT_EQ(L"2 Kb", green->LbValY2->Caption());

    struct Case {
        TFrChart* frame;
        COLORREF line;
    } cases[] = {{green, RGB(0, 255, 48)}, {red, RGB(255, 0, 48)}};
    for (const Case& c : cases) {
        const int top = c.frame->Top();
        // Above the line stays the chart's dark background.
        EXPECT_EQ(RGB(60, 60, 60), dib.At(20 + 3, top + 2));
        // The line at a point, the gradient below it.
        const int x = c.frame->ChMainChart->BottomAxis()->CalcPosValue(30);
        // The line's row at point 30, in the chart's own coordinates; the frame's top and the
        // 20-pixel left offset are added when reading.
        const int y = c.frame->ChMainChart->LeftAxis()->CalcPosValue(c.frame->srFirst->YValue(30));
        bool lineSeen = false;
        // The row is searched one pixel above and below the computed one, to allow for rounding.
        for (int dy = -1; dy <= 1; ++dy) lineSeen |= dib.At(20 + x, top + y + dy) == c.line;
        EXPECT_TRUE(lineSeen) << std::hex << dib.At(20 + x, top + y);
        // Row 52 of the 56-pixel chart lies below the line, in the filled area.
        const COLORREF below = dib.At(20 + x + 1, top + 52);
        EXPECT_NE(RGB(60, 60, 60), below);
        // Between the chart and the scale: the form's white; dark scale texts on it.
        EXPECT_EQ(RGB(255, 255, 255), dib.At(20 + 666, top + 28));
        int dark = 0;
        // Pixels with red below 128 in the label columns 673..709 count as text; more than 20 of
        // them means the scale is drawn.
        for (int yy = top; yy < top + 56; ++yy)
            for (int xx = 20 + 673; xx < 20 + 710; ++xx)
                if (GetRValue(dib.At(xx, yy)) < 128) ++dark;
        EXPECT_GT(dark, 20);
    }
    // Green area reads green, red area reads red.
    const int x = green->ChMainChart->BottomAxis()->CalcPosValue(30) + 1;
    const COLORREF g = dib.At(20 + x, green->Top() + 45), r = dib.At(20 + x, red->Top() + 45);
    EXPECT_GT(GetGValue(g), GetRValue(g));
    EXPECT_GT(GetRValue(r), GetGValue(r));
}

}  // namespace
