// The statistics page: its layout, the chart set-up and the legends.
#include "ui/main/uFrmStats.h"

#include <windows.h>

#include "toolkit/core/SysUtils.h"
#include "toolkit/graphics/Bitmap.h"
#include "toolkit/graphics/GdiScopes.h"
#include "toolkit/windows/ExtCtrls.h"
#include "toolkit/windows/Label.h"
#include "ui/app/uLang.h"
#include "ui/main/uFrmMain.h"
#include "ui/widgets/uFrChart.h"
#include "ui/widgets/uGrafUtils.h"

// Builds and runs the statistics page. The constructor lays out four TFrChart frames, the six time
// labels and the back button. AfterConstruction then loads the page's pictures and badges, sets
// the fonts, fills every chart with 180 zero points and starts the main window's polling timer.
// After each chart paint, ChartAfterDraw draws a legend over the chart's top band and stores that
// band's rectangle in legendRects_. The click and mouse handlers test the cursor against that
// rectangle to show a hand cursor or open the connections page. Frame and ChartIndexOf link the
// index order (connections in, out, traffic in, out) to the frames.
TfrmStats* frmStats = nullptr;

namespace {

// Wraps the Windows RGB macro so the colour constants below can be built at compile time as TColor
// values.
constexpr TColor Rgb(int r, int g, int b) { return static_cast<TColor>(RGB(r, g, b)); }

constexpr TColor kRed = Rgb(255, 0, 48);
// Bounds for the time labels: the first starts at x 21 and the sixth at x 644.
constexpr int kFirstTimeLeft = 21, kLastTimeLeft = 644;
constexpr TColor kDarkRed = Rgb(170, 0, 0);
constexpr TColor kIncomingValue = Rgb(61, 215, 0);
constexpr TColor kOutgoingValue = Rgb(217, 0, 0);
constexpr int kPoints = 180;
constexpr int kBackRightGap = 30;
// The legend band: 32 pixels from y 5 of the chart.
constexpr int kLegendTop = 5;
constexpr int kLegendHeight = 32;

enum { kConIn, kConOut, kTraffIn, kTraffOut };

// The default target of StatsOpenConnectionsPage. It does nothing while there is no main window.
void OpenConnectionsPageOfMainWindow() {
    if (frmMain) frmMain->SetActiveTab(3, -1);
}

// Fixed boxes rather than sized to the text: the texts change with the
// language and every tick, and a substituted font may draw wider than it
// measures.
TLabel* MakeLabel(TfrmStats* form, int left, int top, int width, int height, const wchar_t* caption) {
    auto* label = new TLabel(form);
    label->SetParent(form);
    label->SetAutoSize(false);
    // The box is 4 pixels taller than the font so the text is not clipped. A negative font height
    // sets the character height in pixels, not the cell height.
    label->SetBounds(left, top, width, height + 4);
    label->Font()->SetName(L"Roboto Condensed");
    label->Font()->SetHeight(-height);
    label->SetCaption(caption);
    return label;
}

TImage* MakeImage(TfrmStats* form, int left, int top, int width, int height) {
    auto* image = new TImage(form);
    image->SetParent(form);
    image->SetBounds(left, top, width, height);
    return image;
}

// Every chart frame is 710 by 56 with its axis behind the series. When red is set (the outgoing
// charts), the first series' line, mid-gradient and sub-gradient turn red and the second series'
// gradient runs from bottom to top.
TFrChart* MakeChart(TfrmStats* form, int left, int top, bool red) {
    auto* frame = new TFrChart(form);
    frame->SetParent(form);
    frame->SetBounds(left, top, 710, 56);
    frame->ChMainChart->SetAxisBehind(true);
    TChartGradient& g = frame->srFirst->Gradient();
    g.SubGradient.Visible = false;
    frame->srFirst->SetTransparency(30);
    if (red) {
        frame->srSecond->Gradient().Direction = gdBottomTop;
        g.MidColor = kRed;
        frame->srFirst->LinePen().Color = kRed;
        frame->srFirst->SetSeriesColor(kDarkRed);
        g.SubGradient.StartColor = kRed;
        g.SubGradient.Transparency = 24;
    }
    return frame;
}

std::wstring LegendCaption(const TLangText& text) { return AnsiUpperCase(text[CurrentLanguage]); }

// The band under a legend, darkened to 40 % of its brightness, as a work
// bitmap of width w.
std::unique_ptr<TBitmap> DarkenedBand(TCanvas* chart, int w) {
    auto work = std::make_unique<TBitmap>();
    work->SetPixelFormat(pf24bit);
    // The band is exactly as wide as the legend needs, so only that part of the chart is darkened.
    work->SetSize(w, kLegendHeight);
    // It is filled black before the chart's band is copied over it, so the bitmap starts from a
    // known colour.
    work->Canvas()->Brush()->SetColor(clBlack);
    work->Canvas()->FillRect({0, 0, w, kLegendHeight});
    BitBlt(work->Canvas()->Handle(), 0, 0, w, kLegendHeight, chart->Handle(), 0, kLegendTop, SRCCOPY);
    BlendBitmapColor(work.get(), 153, clBlack);
    return work;
}

void LegendFont(TCanvas* canvas) {
    canvas->Font()->SetName(GrafFontName);
    canvas->Font()->SetHeight(-13);
    SetFontClearType(canvas->Font());
}

void PutBand(TCanvas* chart, TBitmap* work, RECT& rect) {
    // Copies the finished legend back to the same spot, (0, 5), and records that rectangle for the
    // hit tests.
    BitBlt(chart->Handle(), 0, kLegendTop, work->Width(), kLegendHeight, work->Canvas()->Handle(), 0, 0, SRCCOPY);
    rect = {0, kLegendTop, work->Width(), kLegendTop + kLegendHeight};
}

void TextAt(TCanvas* canvas, int x, int y, const std::wstring& text, TColor color) {
    canvas->Brush()->SetStyle(bsClear);
    canvas->Font()->SetColor(color);
    canvas->TextOut(x, y, text);
}

}  // namespace

// A plain function pointer, so tests can replace it. ChartClick checks it for null before calling
// it.
void (*StatsOpenConnectionsPage)() = &OpenConnectionsPageOfMainWindow;

std::wstring KbRateText(int64_t n) { return KbText(n); }

// The controls exist once the constructor returns. Resources and fonts follow in
// AfterConstruction.
TfrmStats::TfrmStats(TComponent* owner) : TForm(owner) { BuildLayout(); }

void TfrmStats::Resize() {
    TForm::Resize();
    ::PlaceBackButton(ImgBtnBack);
}

// Clears the global only if it still points at this page, so a newer page in its place is left
// alone.
TfrmStats::~TfrmStats() {
    if (frmStats == this) frmStats = nullptr;
}

// Order matters: init needs the controls from BuildLayout, and the charts get their zeroed data
// before the timer can feed them.
void TfrmStats::AfterConstruction() {
    TForm::AfterConstruction();
    init();
    InitFonts();
    for (int i = 0; i < 4; ++i) InitFrameFonts(Frame(i));
    GenereteNewArray();
    // The polling starts once there is a page to show it.
    if (frmMain && frmMain->Timer1) frmMain->Timer1->SetEnabled(true);
}

void TfrmStats::BuildLayout() {
    SetBorderStyle(bsNone);
    SetClientWidth(757);
    SetClientHeight(375);
    SetDoubleBuffered(true);
    Font()->SetName(L"Tahoma");
    Font()->SetHeight(-11);

    ImgStrip = MakeImage(this, 0, 0, 757, 21);
    ImgStrip->SetAlign(alTop);
    // Every page shows below the main window's own band (ImgMainStrip): the
    // page's band would double it, so it stays hidden.
    ImgStrip->SetVisible(false);
    LbStatsTitle = MakeLabel(this, 20, 21, 300, 13, L"СТАТИСТИКА");
    FrChartCon1 = MakeChart(this, 20, 53, false);
    FrChartCon2 = MakeChart(this, 21, 116, true);
    FrChartTraff1 = MakeChart(this, 21, 211, false);
    FrChartTraff2 = MakeChart(this, 20, 274, true);
    // Evenly spaced from the charts' left edge to the last label's place; the
    // times of the past show once there is history under them.
    TLabel** times[] = {&LbTime1, &LbTime2, &LbTime3, &LbTime4, &LbTime5, &LbTime6};
    // Worked example: label i sits at 21 + (i*623 + 2)/5. That gives 21 for i = 0, 146 for i = 1
    // and 644 for i = 5. Only LbTime6, the current time, starts visible.
    for (int i = 0; i < 6; ++i) {
        *times[i] =
            MakeLabel(this, kFirstTimeLeft + (i * (kLastTimeLeft - kFirstTimeLeft) + 2) / 5, 185, 70, 11, L"00:00:00");
        (*times[i])->SetTransparent(true);
        (*times[i])->SetVisible(i == 5);
    }
    ImgRangeConn = MakeImage(this, 120, 29, 18, 18);
    ImgRangeConn->SetVisible(false);
    ImgRangeConn->SetAnchors({akTop, akRight});
    ImgBtnBack = MakeImage(this, 503, 17, 131, 19);
    ImgBtnBack->SetAnchors({akTop, akRight});

    // All four charts share the same handlers. Each handler finds its chart again through
    // ChartIndexOf.
    for (int i = 0; i < 4; ++i) {
        TChart* chart = Frame(i)->ChMainChart;
        chart->OnAfterDraw = TNotifyEvent::Of<&TfrmStats::ChartAfterDraw>(this);
        chart->OnClick = TNotifyEvent::Of<&TfrmStats::ChartClick>(this);
        chart->OnMouseMove = TMouseMoveEvent::Of<&TfrmStats::ChartMouseMove>(this);
        chart->OnMouseLeave = TNotifyEvent::Of<&TfrmStats::ChartMouseLeave>(this);
    }
    FrChartTraff1->ChMainChart->OnBeforeDrawChart = TNotifyEvent::Of<&TfrmStats::ChartBeforeDraw>(this);
}

void TfrmStats::init() {
    SetDoubleBuffered(true);
    SetColor(clWhite);
    PngResToBitmap(L"pagestrip", ImgStrip->Picture()->Bitmap(), clWhite);
    FRangeNumGreen = std::make_unique<TRangeNumberObj>(L"RoundGreen2", clWhite);
    FRangeNumRed = std::make_unique<TRangeNumberObj>(L"RoundRed2", clWhite);
    // Places the back button 30 pixels from the right edge. For example, a width of 757 and a
    // button 131 wide give a left of 596.
    ImgBtnBack->SetLeft(Width() - ImgBtnBack->Width() - kBackRightGap);
    InitBackButton(ImgBtnBack);
}

void TfrmStats::InitFonts() {
    for (int i = 0; i < ComponentCount(); ++i)
        if (auto* label = dynamic_cast<TLabel*>(Components(i))) SetFontClearType(label->Font());
}

void TfrmStats::InitFrameFonts(TFrChart* AFrame) {
    if (!AFrame) return;
    for (int i = 0; i < AFrame->ComponentCount(); ++i)
        if (auto* label = dynamic_cast<TLabel*>(AFrame->Components(i))) SetFontClearType(label->Font());
}

// Every frame gets 180 zero points for both series. FTrafFlag is cleared only on the two
// connection charts.
void TfrmStats::GenereteNewArray() {
    for (int i = 0; i < 4; ++i) Frame(i)->FXValCount = kPoints;
    FrChartCon1->FTrafFlag = false;
    FrChartCon2->FTrafFlag = false;
    const std::vector<double> zeros(kPoints, 0.0);
    for (int i = 0; i < 4; ++i) Frame(i)->SetArrayValues(zeros, zeros);
}

void TfrmStats::ChangeLanguage() {
    // The button is redrawn first because its width may change with the new text. It is then
    // placed again from the right edge.
    DrawBackButton(ImgBtnBack, false, false);
    ImgBtnBack->SetLeft(Width() - ImgBtnBack->Width() - kBackRightGap);
    LbStatsTitle->SetCaption(StatsTitle[CurrentLanguage]);
}

TStatsTargets TfrmStats::PollingTargets() const {
    TStatsTargets t;
    t.Traff1 = FrChartTraff1;
    t.Traff2 = FrChartTraff2;
    t.Con1 = FrChartCon1;
    t.Con2 = FrChartCon2;
    t.TimeNow = LbTime6;
    // LbTime6 shows the current time. The other five show past times.
    t.AgoLabels = {LbTime1, LbTime2, LbTime3, LbTime4, LbTime5};
    return t;
}

TFrChart* TfrmStats::Frame(int index) const {
    switch (index) {
        case kConIn: return FrChartCon1;
        case kConOut: return FrChartCon2;
        case kTraffIn: return FrChartTraff1;
        case kTraffOut: return FrChartTraff2;
        default: return nullptr;
    }
}

// Returns -1 for a sender that is none of the four charts. Every handler then stops.
int TfrmStats::ChartIndexOf(TObject* sender) const {
    for (int i = 0; i < 4; ++i)
        if (Frame(i) && sender == Frame(i)->ChMainChart) return i;
    return -1;
}

void TfrmStats::DrawRateLegend(const std::wstring& ACaption, const std::wstring& AValue, TColor ACaptionColor,
                               TColor AValueColor, RECT& ARect, TFrChart* AChart) {
    try {
        TCanvas* chart = AChart->ChMainChart->Canvas();
        TBitmap measure;
        LegendFont(measure.Canvas());
        // Text is measured on a separate bitmap because the work bitmap's width depends on these
        // measurements.
        const int captionWidth = measure.Canvas()->TextWidth(ACaption);
        // The 40 covers the 14-pixel left margin, a 16-pixel gap and a 10-pixel right margin.
        // Example: a caption 60 wide and a value 40 wide give w = 140, with the value drawn from x
        // 90 to 130.
        const int w = captionWidth + measure.Canvas()->TextWidth(AValue) + 40;
        std::unique_ptr<TBitmap> work = DarkenedBand(chart, w);
        LegendFont(work->Canvas());
        TextAt(work->Canvas(), 14, 7, ACaption, ACaptionColor);
        TextAt(work->Canvas(), captionWidth + 30, 7, AValue, AValueColor);
        PutBand(chart, work.get(), ARect);
    } catch (const std::exception&) {
        // A legend that cannot be drawn is left out; the chart stays as painted.
    }
}

void TfrmStats::DrawCountLegend(const std::wstring& ACaption, TColor ACaptionColor, RECT& ARect, TFrChart* AChart,
                                TBitmap* ABadge) {
    try {
        TCanvas* chart = AChart->ChMainChart->Canvas();
        TBitmap measure;
        LegendFont(measure.Canvas());
        // Here the badge takes the value's place. Its width plus 34 leaves a 15-pixel margin, a
        // 9-pixel gap and a 10-pixel right margin.
        const int badgeWidth = ABadge->Width();
        const int w = badgeWidth + measure.Canvas()->TextWidth(ACaption) + 34;
        std::unique_ptr<TBitmap> work = DarkenedBand(chart, w);
        // Pure black pixels of the badge are not copied, so the darkened band shows through them.
        TransparentBlt(work->Canvas()->Handle(), 15, 7, badgeWidth, ABadge->Height(), ABadge->Canvas()->Handle(), 0, 0,
                       badgeWidth, ABadge->Height(), RGB(0, 0, 0));
        LegendFont(work->Canvas());
        TextAt(work->Canvas(), badgeWidth + 24, 7, ACaption, ACaptionColor);
        PutBand(chart, work.get(), ARect);
    } catch (const std::exception&) {
        // As above.
    }
}

void TfrmStats::ChartAfterDraw(TObject* Sender) {
    const int index = ChartIndexOf(Sender);
    if (index < 0) return;
    // Charts 0 and 2 are labelled incoming, and charts 1 and 3 outgoing.
    const TLangText& caption = (index == kConIn || index == kTraffIn) ? ChartIncoming : ChartOutgoing;
    if (index == kConIn || index == kConOut) {
        TRangeNumberObj* badge = index == kConIn ? FRangeNumGreen.get() : FRangeNumRed.get();
        const int64_t count = index == kConIn ? TrafficGlobals.InCount : TrafficGlobals.OutCount;
        if (!badge) return;
        // ImgRangeConn is hidden and serves only as a drawing surface. The badge is rendered into
        // it with the current count, and its bitmap is then passed to DrawCountLegend.
        badge->InitImage(ImgRangeConn, IntToStr(count), false, -13, clWhite, clWhite);
        badge->DrawImage(ImgRangeConn);
        DrawCountLegend(LegendCaption(caption), clWhite, legendRects_[index], Frame(index),
                        ImgRangeConn->Picture()->Bitmap());
    } else {
        const int64_t rate = index == kTraffIn ? TrafficGlobals.RecvRate : TrafficGlobals.SendRate;
        // The rate text uses the second unit of SpeedUnits in the current language.
        const std::wstring value = KbRateText(rate) + L" " + SpeedUnits[1][CurrentLanguage];
        DrawRateLegend(LegendCaption(caption), value, clWhite, index == kTraffIn ? kIncomingValue : kOutgoingValue,
                       legendRects_[index], Frame(index));
    }
}

bool TfrmStats::InLegend(int index, POINT frameClient) const {
    // Before a legend has been drawn its rectangle is empty, so no point falls inside it.
    return index >= 0 && PtInRect(&legendRects_[index], frameClient);
}

void TfrmStats::ChartClick(TObject* Sender) {
    const int index = ChartIndexOf(Sender);
    if (index < 0) return;
    POINT cursor{};
    // OnClick carries no coordinates, so the cursor's screen position is read and converted into
    // the frame's client space.
    GetCursorPos(&cursor);
    if (InLegend(index, Frame(index)->ScreenToClient(cursor)) && StatsOpenConnectionsPage) StatsOpenConnectionsPage();
}

void TfrmStats::ChartMouseMove(TObject* Sender, TShiftState, int X, int Y) {
    const int index = ChartIndexOf(Sender);
    if (index < 0) return;
    TChart* chart = Frame(index)->ChMainChart;
    // The chart lies at the frame's origin, so its points are the frame's.
    const int cursor = InLegend(index, {X, Y}) ? static_cast<int>(reinterpret_cast<ULONG_PTR>(IDC_HAND)) : 0;
    // Sets both the original and the current cursor: the hand inside the legend, 0 elsewhere.
    chart->SetOriginalCursor(cursor);
    chart->SetCursor(cursor);
}

void TfrmStats::ChartMouseLeave(TObject* Sender) {
    const int index = ChartIndexOf(Sender);
    if (index < 0) return;
    // Resets the cursor so the hand does not stay once the mouse leaves the chart.
    Frame(index)->ChMainChart->SetOriginalCursor(0);
    Frame(index)->ChMainChart->SetCursor(0);
}
