// The traffic chart frame: one quantity as a sliding area chart over a fixed
// number of ticks with a value scale on the right, plus one hint record per
// point (time and the leading processes of that moment). The statistics page
// holds four of them; the second series carries the opposite direction so that
// the two charts of a pair share one scale.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/core/DateTime.h"
#include "toolkit/core/Lists.h"
#include "toolkit/windows/Chart.h"
#include "toolkit/windows/Forms.h"
#include "toolkit/windows/Label.h"

struct TProcValue {
    std::wstring ProcName;  // file name of the program
    std::wstring FullPath;
    double Value = 0;
    std::wstring ValueS;  // Value as hint text
    double rate = 0;      // share in percent
};

struct THintValueRec {
    TProcValue ProcValue1, ProcValue2, ProcValue3, ProcValue4;
    double RestValue = 0;  // what the four do not cover
    std::wstring RestValueS;
    double SumValue = 0;  // total of the point
    double RestRate = 0;
    TDateTime Dt = 0;
    bool ZeroFlag = false;  // placeholder of a point that was set, not measured
};
using THintValues = std::vector<THintValueRec>;

// Trunc(x) + Trunc(Frac(x) + 0.5): halves go up for the non-negative values
// the charts hold.
int64_t RoundHalfUp(double x);
// The scale label of n: the number for a count chart; for a byte chart
// thousands " Kb" or millions " Mb", empty from a thousand million on.
std::wstring ChartLabelText(int64_t n, bool traffic);
// A value in a hint: the rounded number, or with the traffic flag thousands
// without a unit.
std::wstring ChartHintText(double x, bool traffic);

class TFrChart : public TFrame {
public:
    explicit TFrChart(TComponent* owner);
    ~TFrChart() override;

    TChart* ChMainChart = nullptr;
    TAreaSeries* srFirst = nullptr;
    TLabel* LbValY3 = nullptr;  // top of the scale
    TLabel* LbValY1 = nullptr;  // bottom, always "0"
    TLabel* LbValY2 = nullptr;  // middle
    TAreaSeries* srSecond = nullptr;

    int HintIdx = -1;
    THintValues FirstHintValues, SecondHintValues;
    double LastMaxValue = 0;
    int LastMaxPos = -1;
    int FXValCount = 60;
    bool FTrafFlag = true;
    bool FPaintFlag = false;

    void SetArrayValues(const std::vector<double>& first, const std::vector<double>& second);
    void AddArrayValues(const std::vector<double>& first, const std::vector<double>& second);
    void SetColorsFirstSeries(TColor aPenColor, TColor aAreaColor);
    void SetColorsSecondSeries(TColor aPenColor, TColor aAreaColor);
    void UpdateAgoLabel(TLabel* LbTime, bool AByLeftSide);
    int GetHintIdx(int X);

    static void DeleteHintValues(THintValues& values, int AStart, int ALength);
    static void AddHintZero(THintValues& values, int Acount);
    static void AddHint(THintValues& values, const std::vector<TProcValue>& procs, int64_t total, bool traffic);
    void AddHintProcesses(std::vector<TProcValue> first, std::vector<TProcValue> second, int64_t firstTotal,
                          int64_t secondTotal, bool traffic);

    void AddBufValue(double aFirstValue, double aSecondValue);
    void AddBufHintProcesses(std::vector<TProcValue> first, std::vector<TProcValue> second, int64_t firstTotal,
                             int64_t secondTotal, bool traffic);
    void FlushBuf();

    // Handlers the stored layout binds; the frame itself does nothing in them.
    void FormShow_(TObject*) {}
    void CalcHintValues() {}
    void HintPosChanged() {}
    void chMainChartMouseDown(TObject*, TMouseButton, TShiftState, int, int) {}
    void Image1MouseDown(TObject*, TMouseButton, TShiftState, int, int) {}
    void FrameExit(TObject*) {}

    // Buffered state, read by the tests and the owner's diagnostics.
    const std::vector<double>& BufFirstValues() const { return FBufFirstValues; }
    const std::vector<double>& BufSecondValues() const { return FBufSecondValues; }
    const THintValues& BufFirstHints() const { return FirstHintValues_Buf; }
    const THintValues& BufSecondHints() const { return SecondHintValues_Buf; }
    // How often the whole window was scanned for its maximum.
    int FullScanCount() const { return fullScans_; }

private:
    void BuildLayout();
    void UpdateValueAxis(bool reset, double v);
    static void SortAndAddHints(THintValues& firstHints, THintValues& secondHints, std::vector<TProcValue>& first,
                                std::vector<TProcValue>& second, int64_t firstTotal, int64_t secondTotal, bool traffic);

    std::unique_ptr<TList> FLinesList;
    std::vector<double> FBufFirstValues, FBufSecondValues;
    THintValues FirstHintValues_Buf, SecondHintValues_Buf;
    int fullScans_ = 0;
};
