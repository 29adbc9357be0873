// The chart frame's layout, its window of points and its value scale, the
// time labels under the charts and the buffered adding.
#include "ui/widgets/uFrChart.h"

#include <algorithm>
#include <cmath>

#include "toolkit/core/SysUtils.h"

namespace {

// RGB yields a COLORREF, which is cast to the toolkit's colour type.
constexpr TColor Rgb(int r, int g, int b) { return static_cast<TColor>(RGB(r, g, b)); }

constexpr TColor kChartBack = Rgb(60, 60, 60);
constexpr TColor kGridColor = Rgb(100, 100, 100);
constexpr TColor kGreenLine = Rgb(0, 255, 48);
constexpr TColor kGreenArea = Rgb(0, 170, 0);
// The chart takes the left 660 of the 710 pixels; the scale labels sit in the strip to its right.
constexpr int kChartWidth = 660;
constexpr int kFrameWidth = 710;
constexpr int kFrameHeight = 56;
// A bottom grid line about every this many pixels.
constexpr int kGridSpacing = 11;

double MaxOf(const std::vector<double>& values) {
    // An empty vector counts as 0.
    return values.empty() ? 0.0 : *std::max_element(values.begin(), values.end());
}

void StyleSeries(TAreaSeries* s, TChart* chart, const wchar_t* title) {
    s->SetParentChart(chart);
    s->SetTitle(title);
    s->SetDrawArea(true);
    s->SetAreaLinesVisible(false);
    s->LinePen().Color = kGreenLine;
    s->SetSeriesColor(kGreenArea);
    s->SetAreaColor(clWhite);
    TChartGradient& g = s->Gradient();
    g.Visible = true;
    g.StartColor = clBlack;
    g.MidColor = kGreenLine;
    g.EndColor = clWhite;
    g.Balance = 30;
}

TLabel* ScaleLabel(TFrChart* frame, int top, const wchar_t* caption) {
    auto* label = new TLabel(frame);
    label->SetParent(frame);
    label->SetTransparent(true);
    label->Font()->SetName(L"Roboto Condensed");
    label->Font()->SetHeight(-11);
    label->Font()->SetColor(clWindowText);
    // Up to the frame's edge rather than sized to the text: the scale texts
    // change every tick and a substituted font may draw wider than it measures.
    label->SetAutoSize(false);
    // From x 673 to the frame's right edge at 710, a 37-pixel width.
    label->SetBounds(673, top, 710 - 673, 14);
    label->SetCaption(caption);
    return label;
}

// A scale text in its label: written smaller, down to 7 pixels, when it
// would be cut at the frame's edge ("28 Kb" in a substituted font, "750.5 Kb").
void SetScaleCaption(TLabel* label, const std::wstring& text) {
    label->SetCaption(text);
    // Starts again at 11 pixels on every call, so a shorter text gets the full size back. The
    // first height that fits is kept; when none does, 7 pixels stays.
    for (int height = -11; height <= -7; ++height) {
        label->Font()->SetHeight(height);
        int width = 0, textHeight = 0;
        label->CanAutoSize(width, textHeight);
        if (width <= label->Width()) return;
    }
}

}  // namespace

TFrChart::TFrChart(TComponent* owner) : TFrame(owner), FLinesList(std::make_unique<TList>()) { BuildLayout(); }

TFrChart::~TFrChart() = default;

void TFrChart::BuildLayout() {
    SetBounds(Left(), Top(), kFrameWidth, kFrameHeight);

    ChMainChart = new TChart(this);
    ChMainChart->SetBounds(0, 0, kChartWidth, kFrameHeight);
    ChMainChart->SetAlign(alLeft);
    ChMainChart->SetAnchors({akLeft, akTop, akRight, akBottom});
    ChMainChart->SetColor(kChartBack);
    ChMainChart->SetMargins({0, 0, 0, 0});
    ChMainChart->SetAxisBehind(false);
    for (TChartAxis* axis : {ChMainChart->BottomAxis(), ChMainChart->LeftAxis()}) {
        axis->SetAutomatic(false);
        axis->SetLabelsVisible(false);
        axis->SetTicksVisible(false);
        axis->SetMinorTicksVisible(false);
        axis->SetAxisVisible(false);
        axis->SetGridVisible(true);
        axis->SetGridStyle(psSolid);
        axis->SetGridColor(kGridColor);
    }
    // Starting ranges until SetArrayValues sets the real point count and scale.
    ChMainChart->BottomAxis()->SetMinMax(0, 24);
    ChMainChart->LeftAxis()->SetMinMax(0, 100);
    ChMainChart->LeftAxis()->SetIncrement(20);
    ChMainChart->RightAxis()->SetGridColor(clWhite);
    ChMainChart->RightAxis()->SetVisible(false);
    ChMainChart->TopAxis()->SetVisible(false);
    ChMainChart->SetParent(this);

    srFirst = new TAreaSeries(this);
    StyleSeries(srFirst, ChMainChart, L"srFirst");
    srFirst->Gradient().SubGradient = {true, kGreenLine, clWhite, 66};

    // Top, bottom and middle scale texts: the maximum, zero, and half the maximum.
    LbValY3 = ScaleLabel(this, -3, L"20");
    LbValY1 = ScaleLabel(this, 42, L"0");
    LbValY2 = ScaleLabel(this, 20, L"10");

    srSecond = new TAreaSeries(this);
    StyleSeries(srSecond, ChMainChart, L"srSecond");
    srSecond->SetActive(false);
}

void TFrChart::SetArrayValues(const std::vector<double>& first, const std::vector<double>& second) {
    // Arrays of different lengths are ignored and the chart stays as it was.
    if (first.size() != second.size()) return;
    srFirst->Clear();
    srFirst->AddArray(first);
    FirstHintValues.clear();
    AddHintZero(FirstHintValues, static_cast<int>(first.size()));
    srSecond->Clear();
    srSecond->AddArray(second);
    SecondHintValues.clear();
    AddHintZero(SecondHintValues, static_cast<int>(second.size()));

    // Points run from x 0 to Count − 1.
    const double maximum = srFirst->Count() - 1;
    ChMainChart->BottomAxis()->SetMaximum(maximum);
    // Without a width there is no pixel spacing to keep; the grid stays as it was.
    if (ChMainChart->Width() > 0)
        ChMainChart->BottomAxis()->SetIncrement(maximum / ChMainChart->Width() * kGridSpacing);
    UpdateValueAxis(true, std::max(MaxOf(first), MaxOf(second)));
}

void TFrChart::AddArrayValues(const std::vector<double>& first, const std::vector<double>& second) {
    if (first.size() != second.size()) return;
    const int k = static_cast<int>(first.size());
    // Removes as many oldest points as are added, so the window keeps its length. The known
    // maximum's index moves left by the same count and goes negative once it has slid out.
    srFirst->Delete(0, k, true);
    srFirst->AddArray(first);
    srSecond->Delete(0, k, true);
    srSecond->AddArray(second);
    LastMaxPos -= k;
    UpdateValueAxis(false, std::max(MaxOf(first), MaxOf(second)));
}

void TFrChart::UpdateValueAxis(bool reset, double v) {
    // The known maximum is still in the window and the new values stay below it.
    if (!reset && v < LastMaxValue && LastMaxPos >= 0) return;
    // A reset, or new values at least equal to a maximum still in view, records the value at the
    // last index. It then counts as present until that many points have left.
    if (reset || LastMaxPos >= 0) {
        LastMaxValue = v;
        LastMaxPos = srFirst->Count() - 1;
    } else {
        // The maximum slid out: find the largest value left, the last one at a tie.
        ++fullScans_;
        v = 0;
        for (int i = 0; i < srFirst->Count(); ++i) {
            for (TChartSeries* s : {static_cast<TChartSeries*>(srFirst), static_cast<TChartSeries*>(srSecond)}) {
                // Scanning from 0 with >= makes the last position win at a tie, which keeps the
                // maximum in view the longest.
                if (i < s->Count() && s->YValue(i) >= v) {
                    v = s->YValue(i);
                    LastMaxValue = v;
                    LastMaxPos = i;
                }
            }
        }
    }
    int64_t m;
    if (FTrafFlag)
        m = std::max<int64_t>((Round(v) / 1000 + 1) * 1000, 1000);
    else
        m = std::max<int64_t>(RoundHalfUp(v) + 1, 20);
    ChMainChart->LeftAxis()->SetMaximum(static_cast<double>(m));
    // Five grid bands on the value axis.
    ChMainChart->LeftAxis()->SetIncrement(m / 5.0);
    SetScaleCaption(LbValY3, ChartLabelText(m, FTrafFlag));
    SetScaleCaption(LbValY2, ChartLabelText(Round(m / 2.0), FTrafFlag));
}

void TFrChart::SetColorsFirstSeries(TColor aPenColor, TColor aAreaColor) {
    srFirst->LinePen().Color = aPenColor;
    srFirst->SetSeriesColor(aAreaColor);
    ChMainChart->Invalidate();
}

void TFrChart::SetColorsSecondSeries(TColor aPenColor, TColor aAreaColor) {
    srSecond->LinePen().Color = aPenColor;
    srSecond->SetSeriesColor(aAreaColor);
    ChMainChart->Invalidate();
}

int TFrChart::GetHintIdx(int X) {
    // Converts the pixel column to an axis value and returns the first point within half a unit of
    // it, or -1.
    const double value = ChMainChart->BottomAxis()->CalcPosPoint(X);
    for (int i = 0; i < srFirst->Count(); ++i)
        if (std::abs(srFirst->XValue(i) - value) <= 0.5) return i;
    return -1;
}

void TFrChart::UpdateAgoLabel(TLabel* LbTime, bool AByLeftSide) {
    if (!LbTime) return;
    // The label's top-left corner in chart coordinates, passed through screen coordinates.
    const POINT p = ChMainChart->ScreenToClient(LbTime->ClientToScreen({0, 0}));
    const int column = AByLeftSide ? p.x : p.x + LbTime->Width() / 2;
    const int idx = GetHintIdx(column);
    // An owner that fell behind with its records gets no time rather than a wrong one.
    if (idx < 0 || idx >= static_cast<int>(FirstHintValues.size())) return;
    const THintValueRec& rec = FirstHintValues[idx];
    // No history under the label yet: no time to show.
    if (rec.ZeroFlag) {
        LbTime->SetVisible(false);
        return;
    }
    LbTime->SetCaption(FormatDateTime(L"hh:nn:ss", rec.Dt));
    LbTime->SetVisible(true);
}

void TFrChart::AddBufValue(double aFirstValue, double aSecondValue) {
    if (FXValCount <= 0) return;
    for (std::vector<double>* buf : {&FBufFirstValues, &FBufSecondValues}) {
        // Keeps at most FXValCount values: when full, it trims to the newest FXValCount − 1 before
        // appending. With 5 held and a limit of 5, the oldest one goes.
        if (static_cast<int>(buf->size()) >= FXValCount) buf->erase(buf->begin(), buf->end() - (FXValCount - 1));
    }
    FBufFirstValues.push_back(aFirstValue);
    FBufSecondValues.push_back(aSecondValue);
}

void TFrChart::AddBufHintProcesses(std::vector<TProcValue> first, std::vector<TProcValue> second, int64_t firstTotal,
                                   int64_t secondTotal, bool traffic) {
    // A full hint buffer drops its oldest record before the new ones are sorted in.
    if (static_cast<int>(FirstHintValues_Buf.size()) == FXValCount) {
        DeleteHintValues(FirstHintValues_Buf, 0, 1);
        DeleteHintValues(SecondHintValues_Buf, 0, 1);
    }
    SortAndAddHints(FirstHintValues_Buf, SecondHintValues_Buf, first, second, firstTotal, secondTotal, traffic);
}

void TFrChart::FlushBuf() {
    // With no buffered values, the hint buffers are kept for the next flush.
    if (FBufFirstValues.empty()) return;
    AddArrayValues(FBufFirstValues, FBufSecondValues);
    FBufFirstValues.clear();
    FBufSecondValues.clear();
    struct Pair {
        THintValues& chart;
        THintValues& buf;
    } pairs[] = {{FirstHintValues, FirstHintValues_Buf}, {SecondHintValues, SecondHintValues_Buf}};
    for (Pair& p : pairs) {
        // Each chart hint list loses as many front records as the buffer holds and takes the
        // buffered records at its end, in step with the points slid in above.
        DeleteHintValues(p.chart, 0, static_cast<int>(p.buf.size()));
        p.chart.insert(p.chart.end(), p.buf.begin(), p.buf.end());
        p.buf.clear();
    }
}
