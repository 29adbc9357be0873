// The statistics page: four traffic chart frames (incoming and outgoing
// connections and bytes over the last 180 ticks), each with a legend drawn
// into the chart that names the direction and shows the latest count or
// rate, and a row of time labels. The main window's polling feeds it; a click
// on a legend opens the connections page.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "toolkit/windows/Forms.h"
#include "ui/main/TrafficPolling.h"

class TBitmap;
class TFrChart;
class TImage;
class TLabel;
class TRangeNumberObj;

class TfrmStats : public TForm {
public:
    explicit TfrmStats(TComponent* owner);
    ~TfrmStats() override;
    void AfterConstruction() override;
    // The back button follows the page's width.
    void Resize() override;

    TImage* ImgStrip = nullptr;
    TLabel* LbStatsTitle = nullptr;
    TFrChart* FrChartTraff1 = nullptr;
    TFrChart* FrChartTraff2 = nullptr;
    TLabel* LbTime1 = nullptr;
    TLabel* LbTime2 = nullptr;
    TLabel* LbTime3 = nullptr;
    TLabel* LbTime4 = nullptr;
    TLabel* LbTime5 = nullptr;
    TLabel* LbTime6 = nullptr;
    TFrChart* FrChartCon1 = nullptr;
    TFrChart* FrChartCon2 = nullptr;
    TImage* ImgRangeConn = nullptr;
    TImage* ImgBtnBack = nullptr;
    std::unique_ptr<TRangeNumberObj> FRangeNumGreen;
    std::unique_ptr<TRangeNumberObj> FRangeNumRed;

    void init();
    void InitFonts();
    void InitFrameFonts(TFrChart* AFrame);
    void GenereteNewArray();
    void ChangeLanguage();

    // Legends: the chart's band from (0, 5) darkened, the caption at (14, 7)
    // and the value (or the badge) after it; rect receives where it went.
    void DrawRateLegend(const std::wstring& ACaption, const std::wstring& AValue, TColor ACaptionColor,
                        TColor AValueColor, RECT& ARect, TFrChart* AChart);
    void DrawCountLegend(const std::wstring& ACaption, TColor ACaptionColor, RECT& ARect, TFrChart* AChart,
                         TBitmap* ABadge);

    // Where each chart's legend was last drawn (empty before the first
    // paint): connections in, out, traffic in, out.
    const RECT& LegendRect(int chart) const { return legendRects_.at(chart); }

    // The parts the main window's polling writes into.
    TStatsTargets PollingTargets() const;

    // Event handlers of the four charts.
    void ChartAfterDraw(TObject* Sender);
    void ChartBeforeDraw(TObject*) {}
    void ChartClick(TObject* Sender);
    void ChartMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void ChartMouseLeave(TObject* Sender);

private:
    void BuildLayout();
    // The frame whose chart sent the event: 0 connections in ... 3 traffic out; -1 none.
    int ChartIndexOf(TObject* sender) const;
    TFrChart* Frame(int index) const;
    bool InLegend(int index, POINT frameClient) const;

    std::array<RECT, 4> legendRects_{};
};

extern TfrmStats* frmStats;

// A rate in kilobytes per second as the legends show it: "0" below 10
// bytes, trailing zeros kept (2000 gives "2.0").
std::wstring KbRateText(int64_t n);

// What a click on a legend does: the main window shows the connections page.
// Tests put their own here.
extern void (*StatsOpenConnectionsPage)();
