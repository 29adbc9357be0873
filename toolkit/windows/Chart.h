// TChart and TAreaSeries: a plain area chart with manual axes, a grid and
// gradient-filled series, drawn with GDI (GradientFill and AlphaBlend).
#pragma once

#include <windows.h>

#include <memory>
#include <vector>

#include "toolkit/windows/Controls.h"

class TChart;
class TChartSeries;

// One axis. Manual scaling only: the owner sets minimum, maximum and
// increment; the increment spaces the grid lines.
class TChartAxis {
public:
    explicit TChartAxis(TChart* chart, bool horizontal) : chart_(chart), horizontal_(horizontal) {}

    bool Automatic() const { return automatic_; }
    void SetAutomatic(bool v) { automatic_ = v; }
    double Minimum() const { return minimum_; }
    void SetMinimum(double v);
    double Maximum() const { return maximum_; }
    void SetMaximum(double v);
    double Increment() const { return increment_; }
    void SetIncrement(double v);
    void SetMinMax(double minimum, double maximum);
    bool Visible() const { return visible_; }
    void SetVisible(bool v);
    bool LabelsVisible() const { return labels_; }
    void SetLabelsVisible(bool v) { labels_ = v; }
    bool TicksVisible() const { return ticks_; }
    void SetTicksVisible(bool v) { ticks_ = v; }
    bool MinorTicksVisible() const { return minorTicks_; }
    void SetMinorTicksVisible(bool v) { minorTicks_ = v; }
    // The axis line itself.
    bool AxisVisible() const { return axisLine_; }
    void SetAxisVisible(bool v);
    bool GridVisible() const { return grid_; }
    void SetGridVisible(bool v);
    TColor GridColor() const { return gridColor_; }
    void SetGridColor(TColor v);
    TPenStyle GridStyle() const { return gridStyle_; }
    void SetGridStyle(TPenStyle v);
    bool Horizontal() const { return horizontal_; }

    // Pixel of a value inside the chart's plot area, and back.
    int CalcPosValue(double value) const;
    double CalcPosPoint(int pixel) const;

private:
    void Changed();
    TChart* chart_;
    bool horizontal_;
    bool automatic_ = false;
    double minimum_ = 0, maximum_ = 100, increment_ = 0;
    bool visible_ = true, labels_ = false, ticks_ = false, minorTicks_ = false, axisLine_ = false;
    bool grid_ = true;
    TColor gridColor_ = clGray;
    TPenStyle gridStyle_ = psSolid;
};

// The area's fill: a vertical gradient from StartColor at the bottom of the
// plot through MidColor (at Balance percent of the height from the top) to
// EndColor at the top, and over it a second two-colour gradient shown with
// Transparency percent of see-through. gdBottomTop turns both upside down:
// StartColor at the top, MidColor at Balance percent from the bottom, EndColor
// at the bottom.
enum TChartGradientDirection { gdTopBottom, gdBottomTop };

struct TChartSubGradient {
    bool Visible = false;
    TColor StartColor = clBlack;
    TColor EndColor = clWhite;
    int Transparency = 0;  // 0 opaque ... 100 invisible
};

struct TChartGradient {
    bool Visible = false;
    TColor StartColor = clBlack;
    TColor MidColor = clNone;  // clNone: two colours only
    TColor EndColor = clWhite;
    int Balance = 50;
    TChartGradientDirection Direction = gdTopBottom;
    TChartSubGradient SubGradient;
};

// The line on top of a series.
struct TChartPen {
    bool Visible = true;
    TColor Color = clBlack;
    int Width = 1;
};

// Points at x = 0, 1, ... in the order added; deleting from the front moves
// the rest down so that x stays the index.
class TChartSeries : public TComponent {
public:
    explicit TChartSeries(TComponent* owner);
    ~TChartSeries() override;

    TChart* ParentChart() const { return chart_; }
    void SetParentChart(TChart* chart);
    // An inactive series still counts for the axes but is not drawn.
    bool Active() const { return active_; }
    void SetActive(bool v);
    const std::wstring& Title() const { return title_; }
    void SetTitle(const std::wstring& v) { title_ = v; }
    TColor SeriesColor() const { return color_; }
    void SetSeriesColor(TColor v);

    void Clear();
    int Add(double y);
    // Appends the values at x = Count(), Count() + 1, ...
    void AddArray(const std::vector<double>& values);
    // Deletes count points from start; with removeGap the later points move
    // down so that their x values follow on from start.
    void Delete(int start, int count, bool removeGap);
    int Count() const { return static_cast<int>(y_.size()); }
    double YValue(int index) const { return y_.at(index); }
    double XValue(int index) const { return x_.at(index); }
    double MaxYValue() const;

    virtual void Draw(HDC dc, const RECT& plot) = 0;

protected:
    friend class TChart;
    void Changed();
    TChart* chart_ = nullptr;
    bool active_ = true;
    std::wstring title_;
    TColor color_ = clGreen;
    std::vector<double> x_, y_;
};

class TAreaSeries : public TChartSeries {
public:
    using TChartSeries::TChartSeries;

    TChartPen& LinePen() { return linePen_; }
    TChartGradient& Gradient() { return gradient_; }
    // The solid fill used when the gradient is off.
    TColor AreaColor() const { return areaColor_; }
    void SetAreaColor(TColor v);
    bool AreaLinesVisible() const { return areaLines_; }
    void SetAreaLinesVisible(bool v);
    bool DrawArea() const { return drawArea_; }
    void SetDrawArea(bool v);
    // How much of what lies under the area shows through its fill, in percent
    // (0 opaque ... 100 invisible); the line on top stays opaque.
    int Transparency() const { return transparency_; }
    void SetTransparency(int v);

    void Draw(HDC dc, const RECT& plot) override;

private:
    void FillArea(HDC dc, const RECT& plot, const std::vector<POINT>& line);
    TChartPen linePen_;
    TChartGradient gradient_;
    TColor areaColor_ = clWhite;
    bool areaLines_ = false;
    bool drawArea_ = true;
    int transparency_ = 0;
};

class TChart : public TCustomControl {
public:
    explicit TChart(TComponent* owner);
    ~TChart() override;
    static const TPropTable ClassProps;
    const TPropTable* PropTable() const override { return &ClassProps; }

    TChartAxis* BottomAxis() { return &bottom_; }
    TChartAxis* LeftAxis() { return &left_; }
    TChartAxis* RightAxis() { return &right_; }
    TChartAxis* TopAxis() { return &top_; }
    // Grid and axes under the series (true) or over them.
    bool AxisBehind() const { return axisBehind_; }
    void SetAxisBehind(bool v);
    // Empty space around the plot, in pixels.
    RECT Margins() const { return margins_; }
    void SetMargins(const RECT& v);
    int SeriesCount() const { return static_cast<int>(series_.size()); }
    TChartSeries* Series(int index) const { return series_.at(index); }
    // The area the axes map onto, in client coordinates.
    RECT PlotRect();
    // The cursor to go back to after the owner showed another one.
    int OriginalCursor() const { return originalCursor_; }
    void SetOriginalCursor(int v) { originalCursor_ = v; }

    // Draws the whole chart into dc over rect (no events): painting and
    // pictures of the chart both come here.
    void DrawTo(HDC dc, const RECT& rect);

    TNotifyEvent OnBeforeDrawChart;
    TNotifyEvent OnAfterDraw;

    void Dispatch(TMessage& msg) override;

protected:
    void Paint() override;

private:
    friend class TChartSeries;
    void AddSeries(TChartSeries* series);
    void RemoveSeries(TChartSeries* series);
    void DrawGrid(HDC dc, const RECT& plot);
    TChartAxis bottom_{this, true}, left_{this, false}, right_{this, false}, top_{this, true};
    std::vector<TChartSeries*> series_;
    bool axisBehind_ = true;
    RECT margins_{};
    int originalCursor_ = 0;
};
