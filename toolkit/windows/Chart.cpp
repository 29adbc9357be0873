// The area chart: point store, axis mapping and drawing.
#include "toolkit/windows/Chart.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "toolkit/graphics/GdiScopes.h"
#include "toolkit/windows/ControlProps.h"

namespace {

using UniqueRegion = UniqueGdiObject<HRGN>;

// TRIVERTEX channels are 16-bit, so each 8-bit channel goes into the high byte: 0xFF becomes
// 0xFF00. Alpha stays 0.
TRIVERTEX Vertex(int x, int y, TColor color) {
    const COLORREF rgb = ColorToRGB(color);
    TRIVERTEX v{};
    v.x = x;
    v.y = y;
    v.Red = static_cast<COLOR16>(GetRValue(rgb) << 8);
    v.Green = static_cast<COLOR16>(GetGValue(rgb) << 8);
    v.Blue = static_cast<COLOR16>(GetBValue(rgb) << 8);
    return v;
}

// A vertical gradient from top colour to bottom colour over [top, bottom).
void VerticalGradient(HDC dc, int left, int right, int top, int bottom, TColor topColor, TColor bottomColor) {
    // Empty or inverted ranges draw nothing, which also skips a zero-height half of a balanced
    // gradient.
    if (bottom <= top || right <= left) return;
    TRIVERTEX v[2] = {Vertex(left, top, topColor), Vertex(right, bottom, bottomColor)};
    // Vertex 0 is the upper-left corner and vertex 1 the lower-right; GRADIENT_FILL_RECT_V runs
    // the colour from top to bottom.
    GRADIENT_RECT r{0, 1};
    GradientFill(dc, v, 2, &r, 1, GRADIENT_FILL_RECT_V);
}

// A 32-bit top-down DIB section selected into its own memory DC.
class TDibCanvas {
public:
    TDibCanvas(int width, int height) : dc_(nullptr) {
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
        bi.bmiHeader.biWidth = width;
        // A negative height gives top-down rows, so row 0 is the top of the plot, as in the target
        // DC.
        bi.bmiHeader.biHeight = -height;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        // If CreateDIBSection fails, the bitmap is null and valid() reports false; callers check
        // it before drawing.
        bitmap_.reset(CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
        selection_.emplace(dc_.get(), bitmap_.get());
    }
    HDC dc() const { return dc_.get(); }
    bool valid() const { return dc_.get() && bitmap_; }

private:
    // Members are destroyed in reverse order: the selection is undone first, then the bitmap is
    // freed, then the DC.
    MemoryDc dc_;
    UniqueBitmap bitmap_;
    std::optional<SelectionScope> selection_;
};

// Values from Minimum in steps of Increment up to Maximum. For example, 0 to 100 by 25 gives 0,
// 25, 50, 75 and 100. An increment of zero or less, or an empty range, gives none.
std::vector<double> GridValues(const TChartAxis& axis) {
    std::vector<double> values;
    const double inc = axis.Increment();
    if (inc <= 0 || axis.Maximum() <= axis.Minimum()) return values;
    // Enough for any sane scale; a tiny increment on a wide axis would
    // otherwise draw one line per pixel for ever.
    for (int i = 0; i < 4096; ++i) {
        const double v = axis.Minimum() + i * inc;
        // The small tolerance keeps the last line when floating-point steps land just past the
        // maximum, such as 0.1 summed ten times against 1.0.
        if (v > axis.Maximum() + inc * 1e-9) break;
        values.push_back(v);
    }
    return values;
}

}  // namespace

// ---- TChartAxis ----------------------------------------------------------------------

void TChartAxis::Changed() {
    // Every axis setter ends here, so any change repaints the owning chart.
    if (chart_) chart_->Invalidate();
}

void TChartAxis::SetMinimum(double v) {
    minimum_ = v;
    Changed();
}

void TChartAxis::SetMaximum(double v) {
    maximum_ = v;
    Changed();
}

void TChartAxis::SetIncrement(double v) {
    increment_ = v;
    Changed();
}

void TChartAxis::SetMinMax(double minimum, double maximum) {
    minimum_ = minimum;
    maximum_ = maximum;
    Changed();
}

void TChartAxis::SetVisible(bool v) {
    visible_ = v;
    Changed();
}

void TChartAxis::SetAxisVisible(bool v) {
    axisLine_ = v;
    Changed();
}

void TChartAxis::SetGridVisible(bool v) {
    grid_ = v;
    Changed();
}

void TChartAxis::SetGridColor(TColor v) {
    gridColor_ = v;
    Changed();
}

void TChartAxis::SetGridStyle(TPenStyle v) {
    gridStyle_ = v;
    Changed();
}

namespace {

// Pixel of value on an axis spanning plot (the first and last pixel of the
// plot hold the minimum and the maximum).
int ValueToPixel(const TChartAxis& axis, double value, const RECT& plot) {
    // For example, a horizontal axis of 0 to 100 on a plot with left 10 and right 211 has an
    // extent of 200. The value 25 gives a share of 0.25, an offset of 50 and pixel 60. With a
    // range of zero or less, every value maps to the minimum's pixel.
    const double range = axis.Maximum() - axis.Minimum();
    const int extent = axis.Horizontal() ? plot.right - plot.left - 1 : plot.bottom - plot.top - 1;
    const double share = range > 0 ? (value - axis.Minimum()) / range : 0;
    // The clamp keeps far-off values within what the rounding and the int conversion can hold.
    const double offset = std::clamp(share * extent, -1e6, 1e6);
    const int px = static_cast<int>(std::lround(offset));
    // Vertical axes count up from the last row, so on a plot with top 0 and bottom 101 the value
    // 25 of 0 to 100 lands at row 75.
    return axis.Horizontal() ? plot.left + px : plot.bottom - 1 - px;
}

}  // namespace

int TChartAxis::CalcPosValue(double value) const { return ValueToPixel(*this, value, chart_->PlotRect()); }

// The inverse of ValueToPixel, without rounding. On the horizontal example above, pixel 60 gives
// back 25.
double TChartAxis::CalcPosPoint(int pixel) const {
    const RECT plot = chart_->PlotRect();
    const int extent = horizontal_ ? plot.right - plot.left - 1 : plot.bottom - plot.top - 1;
    // A plot one pixel wide or less has no scale, so every pixel reads as the minimum.
    if (extent <= 0) return minimum_;
    const double offset = horizontal_ ? pixel - plot.left : plot.bottom - 1 - pixel;
    return minimum_ + offset * (maximum_ - minimum_) / extent;
}

// ---- TChartSeries --------------------------------------------------------------------

TChartSeries::TChartSeries(TComponent* owner) : TComponent(owner) {}

// Unregisters from the chart so it keeps no pointer to a dead series. The chart's destructor nulls
// chart_ first, so a series outliving its chart skips this.
TChartSeries::~TChartSeries() {
    if (chart_) chart_->RemoveSeries(this);
}

// Moving to another chart removes the series from the old one before adding it to the new one.
// Setting the same chart again does nothing, so no duplicates are added.
void TChartSeries::SetParentChart(TChart* chart) {
    if (chart == chart_) return;
    if (chart_) chart_->RemoveSeries(this);
    chart_ = chart;
    if (chart_) chart_->AddSeries(this);
}

void TChartSeries::Changed() {
    if (chart_) chart_->Invalidate();
}

void TChartSeries::SetActive(bool v) {
    active_ = v;
    Changed();
}

void TChartSeries::SetSeriesColor(TColor v) {
    color_ = v;
    Changed();
}

void TChartSeries::Clear() {
    x_.clear();
    y_.clear();
    Changed();
}

int TChartSeries::Add(double y) {
    // The new point's x is the old count, so x stays equal to the index while only Add and
    // AddArray are used.
    x_.push_back(static_cast<double>(x_.size()));
    y_.push_back(y);
    Changed();
    return Count() - 1;
}

void TChartSeries::AddArray(const std::vector<double>& values) {
    for (double v : values) {
        x_.push_back(static_cast<double>(x_.size()));
        y_.push_back(v);
    }
    Changed();
}

// Out-of-range starts and non-positive counts are ignored; a count past the end is cut down. For
// example, x values 0 to 5 with start 1, count 2 and removeGap leave 0, 3, 4, 5, which shift down
// by 2 to 0, 1, 2, 3.
void TChartSeries::Delete(int start, int count, bool removeGap) {
    if (start < 0 || count <= 0 || start >= Count()) return;
    count = std::min(count, Count() - start);
    x_.erase(x_.begin() + start, x_.begin() + start + count);
    y_.erase(y_.begin() + start, y_.begin() + start + count);
    if (removeGap)
        for (size_t i = start; i < x_.size(); ++i) x_[i] -= count;
    Changed();
}

// An empty series reports 0, not the lowest double.
double TChartSeries::MaxYValue() const { return y_.empty() ? 0 : *std::max_element(y_.begin(), y_.end()); }

// ---- TAreaSeries ---------------------------------------------------------------------

void TAreaSeries::SetAreaColor(TColor v) {
    areaColor_ = v;
    Changed();
}

void TAreaSeries::SetAreaLinesVisible(bool v) {
    areaLines_ = v;
    Changed();
}

void TAreaSeries::SetDrawArea(bool v) {
    drawArea_ = v;
    Changed();
}

void TAreaSeries::SetTransparency(int v) {
    transparency_ = std::clamp(v, 0, 100);
    Changed();
}

// Draw calls this only with at least one point. The polygon runs along the line and then closes
// down the plot's bottom edge.
void TAreaSeries::FillArea(HDC dc, const RECT& plot, const std::vector<POINT>& line) {
    const int see = std::clamp(transparency_, 0, 100);
    // At 100 percent nothing of the fill would show, so no work is done.
    if (see == 100) return;
    std::vector<POINT> polygon = line;
    polygon.push_back({line.back().x, plot.bottom});
    polygon.push_back({line.front().x, plot.bottom});
    // An opaque solid fill is drawn straight onto the DC. The null pen keeps the polygon's edge
    // from being outlined.
    if (!gradient_.Visible && see == 0) {
        UniqueBrush brush(CreateSolidBrush(ColorToRGB(areaColor_)));
        UniquePen none(CreatePen(PS_NULL, 0, 0));
        SelectionScope b(dc, brush.get());
        SelectionScope p(dc, none.get());
        Polygon(dc, polygon.data(), static_cast<int>(polygon.size()));
        return;
    }
    // Otherwise the fill is rendered into an offscreen canvas the size of the plot, then copied or
    // blended through a clip shaped like the area.
    const int w = plot.right - plot.left, h = plot.bottom - plot.top;
    TDibCanvas fill(w, h);
    if (!fill.valid()) return;
    const bool up = gradient_.Direction == gdBottomTop;
    if (!gradient_.Visible) {
        UniqueBrush brush(CreateSolidBrush(ColorToRGB(areaColor_)));
        const RECT all{0, 0, w, h};
        ::FillRect(fill.dc(), &all, brush.get());
    } else if (gradient_.MidColor == clNone) {
        if (up)
            VerticalGradient(fill.dc(), 0, w, 0, h, gradient_.StartColor, gradient_.EndColor);
        else
            VerticalGradient(fill.dc(), 0, w, 0, h, gradient_.EndColor, gradient_.StartColor);
    } else {
        // The balance is measured from the top for gdTopBottom and from the bottom for
        // gdBottomTop. For example, a height of 200 and a Balance of 50 put MidColor at row 100.
        const int balance = h * std::clamp(gradient_.Balance, 0, 100) / 100;
        if (up) {
            VerticalGradient(fill.dc(), 0, w, 0, h - balance, gradient_.StartColor, gradient_.MidColor);
            VerticalGradient(fill.dc(), 0, w, h - balance, h, gradient_.MidColor, gradient_.EndColor);
        } else {
            VerticalGradient(fill.dc(), 0, w, 0, balance, gradient_.EndColor, gradient_.MidColor);
            VerticalGradient(fill.dc(), 0, w, balance, h, gradient_.MidColor, gradient_.StartColor);
        }
    }
    const TChartSubGradient& sub = gradient_.SubGradient;
    // The sub-gradient is only laid over a visible main gradient; a solid AreaColor fill never
    // gets one.
    if (gradient_.Visible && sub.Visible && sub.Transparency < 100) {
        TDibCanvas over(w, h);
        if (over.valid()) {
            if (up)
                VerticalGradient(over.dc(), 0, w, 0, h, sub.StartColor, sub.EndColor);
            else
                VerticalGradient(over.dc(), 0, w, 0, h, sub.EndColor, sub.StartColor);
            // A Transparency of 30 gives alpha 255 * 70 / 100 = 178. Constant alpha only:
            // AlphaFormat 0 ignores the per-pixel alpha of the overlay.
            const int alpha = 255 * (100 - std::clamp(sub.Transparency, 0, 100)) / 100;
            BLENDFUNCTION blend{AC_SRC_OVER, 0, static_cast<BYTE>(alpha), 0};
            AlphaBlend(fill.dc(), 0, 0, w, h, over.dc(), 0, 0, w, h, blend);
        }
    }
    // The polygon in device units: clip regions ignore the DC's origin.
    std::vector<POINT> device = polygon;
    LPtoDP(dc, device.data(), static_cast<int>(device.size()));
    UniqueRegion area(CreatePolygonRgn(device.data(), static_cast<int>(device.size()), WINDING));
    // The narrowed clip is restored together with the saved state, so later drawing is not clipped
    // to this area.
    SavedDcState state(dc);
    // RGN_AND intersects with the plot clip already set by DrawTo instead of replacing it.
    ExtSelectClipRgn(dc, area.get(), RGN_AND);
    if (see == 0) {
        BitBlt(dc, plot.left, plot.top, w, h, fill.dc(), 0, 0, SRCCOPY);
    } else {
        // The whole fill is blended with one constant alpha. For example, 40 percent see-through
        // gives 255 * 60 / 100 = 153.
        BLENDFUNCTION blend{AC_SRC_OVER, 0, static_cast<BYTE>(255 * (100 - see) / 100), 0};
        AlphaBlend(dc, plot.left, plot.top, w, h, fill.dc(), 0, 0, w, h, blend);
    }
}

// x values map through the bottom axis and y values through the left axis; the top and right axes
// place nothing.
void TAreaSeries::Draw(HDC dc, const RECT& plot) {
    if (y_.empty() || !chart_) return;
    std::vector<POINT> line;
    line.reserve(y_.size());
    for (size_t i = 0; i < y_.size(); ++i)
        line.push_back(
            {ValueToPixel(*chart_->BottomAxis(), x_[i], plot), ValueToPixel(*chart_->LeftAxis(), y_[i], plot)});
    // Order matters: fill first, then drop lines, then the line on top, so the line is never
    // covered by a translucent fill.
    if (drawArea_) FillArea(dc, plot, line);
    if (areaLines_) {
        UniquePen pen(CreatePen(PS_SOLID, 1, ColorToRGB(color_)));
        SelectionScope p(dc, pen.get());
        for (const POINT& pt : line) {
            MoveToEx(dc, pt.x, pt.y, nullptr);
            // Each drop line runs from its point straight down to the plot's bottom edge.
            LineTo(dc, pt.x, plot.bottom);
        }
    }
    if (linePen_.Visible) {
        UniquePen pen(CreatePen(PS_SOLID, std::max(1, linePen_.Width), ColorToRGB(linePen_.Color)));
        SelectionScope p(dc, pen.get());
        // Polyline needs two points, so a single point is drawn as one pixel, whatever the pen
        // width.
        if (line.size() == 1)
            SetPixel(dc, line[0].x, line[0].y, ColorToRGB(linePen_.Color));
        else
            Polyline(dc, line.data(), static_cast<int>(line.size()));
    }
}

// ---- TChart --------------------------------------------------------------------------

TChart::TChart(TComponent* owner) : TCustomControl(owner) {
    // Opaque together with the swallowed WM_ERASEBKGND: DrawTo fills the whole client area itself.
    controlStyle_.Include(csOpaque);
    width_ = 400;
    height_ = 250;
    color_ = clBtnFace;
    parentColor_ = false;
}

TChart::~TChart() {
    // Series may outlive the chart; clearing their back pointer stops their destructors and
    // setters from calling into a dead chart.
    for (TChartSeries* s : series_) s->chart_ = nullptr;
}

void TChart::AddSeries(TChartSeries* series) {
    series_.push_back(series);
    Invalidate();
}

void TChart::RemoveSeries(TChartSeries* series) {
    // Removes every occurrence, though SetParentChart adds each series only once.
    series_.erase(std::remove(series_.begin(), series_.end(), series), series_.end());
    Invalidate();
}

void TChart::SetAxisBehind(bool v) {
    axisBehind_ = v;
    Invalidate();
}

void TChart::SetMargins(const RECT& v) {
    margins_ = v;
    Invalidate();
}

// The max keeps the right and bottom edges from falling before the left and top when the margins
// exceed the size, giving an empty rectangle instead of an inverted one. For example, a width of
// 400 with left 40 and right 10 gives 40 to 390.
RECT TChart::PlotRect() {
    return {margins_.left, margins_.top, std::max<int>(margins_.left, width_ - margins_.right),
            std::max<int>(margins_.top, height_ - margins_.bottom)};
}

void TChart::DrawGrid(HDC dc, const RECT& plot) {
    // Each axis draws its grid lines before its own axis line, in the order bottom, top, left,
    // right.
    for (TChartAxis* axis : {&bottom_, &top_, &left_, &right_}) {
        if (!axis->Visible()) continue;
        if (axis->GridVisible()) {
            // Only dotted and dashed styles are mapped; any other style draws solid.
            const int style = axis->GridStyle() == psDot ? PS_DOT : axis->GridStyle() == psDash ? PS_DASH : PS_SOLID;
            UniquePen pen(CreatePen(style, 1, ColorToRGB(axis->GridColor())));
            SelectionScope p(dc, pen.get());
            for (double v : GridValues(*axis)) {
                const int px = ValueToPixel(*axis, v, plot);
                if (axis->Horizontal()) {
                    MoveToEx(dc, px, plot.top, nullptr);
                    LineTo(dc, px, plot.bottom);
                } else {
                    MoveToEx(dc, plot.left, px, nullptr);
                    LineTo(dc, plot.right, px);
                }
            }
        }
        if (axis->AxisVisible()) {
            UniquePen pen(CreatePen(PS_SOLID, 1, ColorToRGB(clBlack)));
            SelectionScope p(dc, pen.get());
            // Right and bottom edges are exclusive, so those axis lines sit on the last pixel
            // inside the plot, at bottom - 1 and right - 1.
            if (axis == &bottom_) {
                MoveToEx(dc, plot.left, plot.bottom - 1, nullptr);
                LineTo(dc, plot.right, plot.bottom - 1);
            } else if (axis == &top_) {
                MoveToEx(dc, plot.left, plot.top, nullptr);
                LineTo(dc, plot.right, plot.top);
            } else if (axis == &left_) {
                MoveToEx(dc, plot.left, plot.top, nullptr);
                LineTo(dc, plot.left, plot.bottom);
            } else {
                MoveToEx(dc, plot.right - 1, plot.top, nullptr);
                LineTo(dc, plot.right - 1, plot.bottom);
            }
        }
    }
}

// The plot is placed from the margins relative to rect, so drawing into another DC at an offset
// works the same as painting.
void TChart::DrawTo(HDC dc, const RECT& rect) {
    SavedDcState state(dc);
    UniqueBrush back(CreateSolidBrush(ColorToRGB(color_)));
    ::FillRect(dc, &rect, back.get());
    const RECT plot{rect.left + margins_.left, rect.top + margins_.top,
                    std::max<int>(rect.left + margins_.left, rect.right - margins_.right),
                    std::max<int>(rect.top + margins_.top, rect.bottom - margins_.bottom)};
    // When the margins leave no plot, only the background is drawn.
    if (plot.right <= plot.left || plot.bottom <= plot.top) return;
    // The clip keeps series and grid out of the margins; the saved state undoes it at the end.
    IntersectClipRect(dc, plot.left, plot.top, plot.right, plot.bottom);
    // AxisBehind picks whether the grid is drawn before the series or after them; it is never
    // drawn both times.
    if (axisBehind_) DrawGrid(dc, plot);
    for (TChartSeries* s : series_)
        if (s->Active()) s->Draw(dc, plot);
    if (!axisBehind_) DrawGrid(dc, plot);
}

void TChart::Paint() {
    // The events fire around DrawTo, so pictures made with DrawTo alone raise neither event.
    OnBeforeDrawChart(this);
    DrawTo(Canvas()->Handle(), ClientRect());
    OnAfterDraw(this);
}

void TChart::Dispatch(TMessage& msg) {
    // The whole client area is painted: erasing first would only flicker.
    if (msg.Msg == WM_ERASEBKGND) {
        // A non-zero result tells Windows the background is already erased.
        msg.Result = 1;
        return;
    }
    TCustomControl::Dispatch(msg);
}

// The chart's published properties, chained at the end to TComponent's table.
static const TPropInfo chartProps[] = {
    kColorProp,
    OrdProp<&TChart::AxisBehind, &TChart::SetAxisBehind>(L"AxisBehind"),
    kVisibleProp,
    kHintProp,
    kShowHintProp,
    kCursorProp,
    kOnClickProp,
    kOnMouseDownProp,
    kOnMouseMoveProp,
    kOnMouseUpProp,
    kOnMouseLeaveProp,
    EventProp<&TChart::OnBeforeDrawChart>(L"OnBeforeDrawChart"),
    EventProp<&TChart::OnAfterDraw>(L"OnAfterDraw"),
};
const TPropTable TChart::ClassProps = {&TComponent::ClassProps, chartProps};
