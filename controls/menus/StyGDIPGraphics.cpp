// The GDI+ drawing surface and its toolkit-font text routines.
#include <cmath>

#include "controls/menus/StyGDIP.h"

namespace G = Gdiplus::DllExports;
using Gdiplus::Ok;

namespace {
Gdiplus::GpPen* PenOf(const TGPPen* pen) { return pen ? pen->Native() : nullptr; }
Gdiplus::GpBrush* BrushOf(const TGPBrush* brush) { return brush ? brush->Native() : nullptr; }
Gdiplus::GpPath* PathOf(const TGPGraphicsPath* path) { return path ? path->Native() : nullptr; }
Gdiplus::GpFont* FontOf(const TGPFont* font) { return font ? font->Native() : nullptr; }
Gdiplus::GpStringFormat* FormatOf(const TGPStringFormat* format) { return format ? format->Native() : nullptr; }
Gdiplus::GpImage* ImageOf(TGPImage* image) { return image ? image->Native() : nullptr; }
}  // namespace

// Only failures overwrite lastResult, so the first error stays recorded across later successful
// calls until GetLastStatus reads and clears it.
Status TGPGraphics::Keep(Status s) {
    if (s != Ok) lastResult = s;
    return s;
}

// The creation status is stored directly rather than through Keep, so a successful creation also
// sets lastResult to Ok.
TGPGraphics::TGPGraphics(HDC hdc) { lastResult = G::GdipCreateFromHDC(hdc, &nativeGraphics); }
TGPGraphics::TGPGraphics(TGPImage* image) {
    // With a null image no context is requested and lastResult is left as it was.
    if (image) lastResult = G::GdipGetImageGraphicsContext(image->Native(), &nativeGraphics);
}
TGPGraphics::~TGPGraphics() { G::GdipDeleteGraphics(nativeGraphics); }
// Construction goes through GdipNew, so the caller should check GetLastStatus on the returned
// object to see whether the image context was obtained.
std::unique_ptr<TGPGraphics> TGPGraphics::FromImage(TGPImage* image) { return GdipNew<TGPGraphics>(image); }

Status TGPGraphics::Flush(FlushIntention intention) { return Keep(G::GdipFlush(nativeGraphics, intention)); }
Status TGPGraphics::Clear(ARGB color) { return Keep(G::GdipGraphicsClear(nativeGraphics, color)); }
// The returned DC may be null if the call failed; a DC that was obtained must be handed back
// through ReleaseHDC before further GDI+ drawing on this surface.
HDC TGPGraphics::GetHDC() {
    HDC dc = nullptr;
    Keep(G::GdipGetDC(nativeGraphics, &dc));
    return dc;
}
Status TGPGraphics::ReleaseHDC(HDC hdc) { return Keep(G::GdipReleaseDC(nativeGraphics, hdc)); }
Status TGPGraphics::SetTransform(const TGPMatrix* matrix) {
    return Keep(G::GdipSetWorldTransform(nativeGraphics, matrix ? matrix->Native() : nullptr));
}
Status TGPGraphics::ResetTransform() { return Keep(G::GdipResetWorldTransform(nativeGraphics)); }
Status TGPGraphics::SetTextRenderingHint(TextRenderingHint mode) {
    return Keep(G::GdipSetTextRenderingHint(nativeGraphics, mode));
}
TextRenderingHint TGPGraphics::GetTextRenderingHint() {
    TextRenderingHint h = Gdiplus::TextRenderingHintSystemDefault;
    Keep(G::GdipGetTextRenderingHint(nativeGraphics, &h));
    return h;
}
Status TGPGraphics::SetSmoothingMode(Gdiplus::SmoothingMode mode) {
    return Keep(G::GdipSetSmoothingMode(nativeGraphics, mode));
}
// Unlike the other getters, this one returns -1 on failure instead of a default mode, so callers
// can tell a failed query from a real mode value.
int TGPGraphics::GetSmoothingMode() {
    Gdiplus::SmoothingMode m = Gdiplus::SmoothingModeDefault;
    if (Keep(G::GdipGetSmoothingMode(nativeGraphics, &m)) != Ok) return -1;
    return static_cast<int>(m);
}
Status TGPGraphics::SetCompositingQuality(Gdiplus::CompositingQuality quality) {
    return Keep(G::GdipSetCompositingQuality(nativeGraphics, quality));
}
Gdiplus::CompositingQuality TGPGraphics::GetCompositingQuality() {
    Gdiplus::CompositingQuality q = Gdiplus::CompositingQualityDefault;
    Keep(G::GdipGetCompositingQuality(nativeGraphics, &q));
    return q;
}
Status TGPGraphics::DrawPath(const TGPPen* pen, const TGPGraphicsPath* path) {
    return Keep(G::GdipDrawPath(nativeGraphics, PenOf(pen), PathOf(path)));
}
Status TGPGraphics::FillPath(const TGPBrush* brush, const TGPGraphicsPath* path) {
    return Keep(G::GdipFillPath(nativeGraphics, BrushOf(brush), PathOf(path)));
}
Status TGPGraphics::FillRectangle(const TGPBrush* brush, float x, float y, float w, float h) {
    return Keep(G::GdipFillRectangle(nativeGraphics, BrushOf(brush), x, y, w, h));
}
// Unpacks the rectangle into the float overload, so both overloads record failures the same way.
Status TGPGraphics::FillRectangle(const TGPBrush* brush, const TGPRectF& r) {
    return FillRectangle(brush, r.X, r.Y, r.Width, r.Height);
}
Status TGPGraphics::DrawRectangle(const TGPPen* pen, float x, float y, float w, float h) {
    return Keep(G::GdipDrawRectangle(nativeGraphics, PenOf(pen), x, y, w, h));
}
Status TGPGraphics::DrawLine(const TGPPen* pen, float x1, float y1, float x2, float y2) {
    return Keep(G::GdipDrawLine(nativeGraphics, PenOf(pen), x1, y1, x2, y2));
}
Status TGPGraphics::DrawArc(const TGPPen* pen, float x, float y, float w, float h, float start, float sweep) {
    return Keep(G::GdipDrawArc(nativeGraphics, PenOf(pen), x, y, w, h, start, sweep));
}
Status TGPGraphics::DrawEllipse(const TGPPen* pen, float x, float y, float w, float h) {
    return Keep(G::GdipDrawEllipse(nativeGraphics, PenOf(pen), x, y, w, h));
}
Status TGPGraphics::DrawEllipse(const TGPPen* pen, int x, int y, int w, int h) {
    return Keep(G::GdipDrawEllipseI(nativeGraphics, PenOf(pen), x, y, w, h));
}
Status TGPGraphics::FillEllipse(const TGPBrush* brush, float x, float y, float w, float h) {
    return Keep(G::GdipFillEllipse(nativeGraphics, BrushOf(brush), x, y, w, h));
}
Status TGPGraphics::FillEllipse(const TGPBrush* brush, int x, int y, int w, int h) {
    return Keep(G::GdipFillEllipseI(nativeGraphics, BrushOf(brush), x, y, w, h));
}
Status TGPGraphics::FillPolygon(const TGPBrush* brush, const TGPPointF* points, int count, FillMode fillMode) {
    return Keep(G::GdipFillPolygon(nativeGraphics, BrushOf(brush), points, count, fillMode));
}
Status TGPGraphics::FillPolygon(const TGPBrush* brush, const TGPPoint* points, int count, FillMode fillMode) {
    return Keep(G::GdipFillPolygonI(nativeGraphics, BrushOf(brush), points, count, fillMode));
}
Status TGPGraphics::DrawImage(TGPImage* image, int x, int y) {
    return Keep(G::GdipDrawImageI(nativeGraphics, ImageOf(image), x, y));
}
Status TGPGraphics::DrawImage(TGPImage* image, int x, int y, int w, int h) {
    // The integer destination is widened to floats so the rectangle overload of the GDI+ call can
    // scale the image to w by h.
    return Keep(G::GdipDrawImageRect(nativeGraphics, ImageOf(image), static_cast<float>(x), static_cast<float>(y),
                                     static_cast<float>(w), static_cast<float>(h)));
}
// Alias for the scaling DrawImage overload.
Status TGPGraphics::DrawImageRect(TGPImage* image, int x, int y, int w, int h) { return DrawImage(image, x, y, w, h); }
Status TGPGraphics::DrawImage(TGPImage* image, const TGPRectF& d, float sx, float sy, float sw, float sh, Unit_ unit,
                              const TGPImageAttributes* attributes, Gdiplus::DrawImageAbort callback, void* data) {
    // Draws the source rectangle sx, sy, sw, sh, given in unit, into the destination rectangle d;
    // a null attributes object is passed through as no attributes.
    return Keep(G::GdipDrawImageRectRect(nativeGraphics, ImageOf(image), d.X, d.Y, d.Width, d.Height, sx, sy, sw, sh,
                                         unit, attributes ? attributes->Native() : nullptr, callback, data));
}
Status TGPGraphics::MeasureString(const std::wstring& text, int length, const TGPFont* font, const TGPRectF& layout,
                                  const TGPStringFormat* format, TGPRectF* box, int* fitted, int* lines) {
    return Keep(G::GdipMeasureString(nativeGraphics, text.c_str(), length, FontOf(font), &layout, FormatOf(format), box,
                                     fitted, lines));
}
Status TGPGraphics::MeasureString(const std::wstring& text, int length, const TGPFont* font, const TGPPointF& origin,
                                  const TGPStringFormat* format, TGPRectF* box) {
    // A layout of zero width and height tells GDI+ not to wrap or clip, so the text is measured as
    // if on one unbounded line starting at origin.
    const TGPRectF layout(origin.X, origin.Y, 0.0f, 0.0f);
    return MeasureString(text, length, font, layout, format, box);
}
Status TGPGraphics::MeasureString(const std::wstring& text, int length, const TGPFont* font, const TGPRectF& layout,
                                  TGPRectF* box) {
    // Measures with the default string format and ignores the fitted-character and line counts.
    return MeasureString(text, length, font, layout, nullptr, box);
}
Status TGPGraphics::DrawString(const std::wstring& text, int length, const TGPFont* font, const TGPPointF& origin,
                               const TGPBrush* brush) {
    return DrawString(text, length, font, origin, nullptr, brush);
}
Status TGPGraphics::DrawString(const std::wstring& text, int length, const TGPFont* font, const TGPPointF& origin,
                               const TGPStringFormat* format, const TGPBrush* brush) {
    // Like the point overload of MeasureString, a zero-size layout lets the text run unwrapped
    // from origin.
    const TGPRectF layout(origin.X, origin.Y, 0.0f, 0.0f);
    return DrawString(text, length, font, layout, format, brush);
}
Status TGPGraphics::DrawString(const std::wstring& text, int length, const TGPFont* font, const TGPRectF& layout,
                               const TGPStringFormat* format, const TGPBrush* brush) {
    return Keep(G::GdipDrawString(nativeGraphics, text.c_str(), length, FontOf(font), &layout, FormatOf(format),
                                  BrushOf(brush)));
}
Status TGPGraphics::SetClip(const TGPRegion* region, CombineMode mode) {
    // A null region is passed through to GDI+ unchanged.
    return Keep(G::GdipSetClipRegion(nativeGraphics, region ? region->Native() : nullptr, mode));
}
Status TGPGraphics::SetClip(const TGPGraphicsPath* path, CombineMode mode) {
    return Keep(G::GdipSetClipPath(nativeGraphics, PathOf(path), mode));
}
Status TGPGraphics::ExcludeClip(const TGPRectF& r) {
    // Removes the rectangle from the current clip rather than replacing the clip with it.
    return Keep(G::GdipSetClipRect(nativeGraphics, r.X, r.Y, r.Width, r.Height, Gdiplus::CombineModeExclude));
}
Status TGPGraphics::ExcludeClip(const TGPRegion* region) {
    return Keep(G::GdipSetClipRegion(nativeGraphics, region ? region->Native() : nullptr, Gdiplus::CombineModeExclude));
}
Status TGPGraphics::ResetClip() { return Keep(G::GdipResetClip(nativeGraphics)); }
Status TGPGraphics::GetLastStatus() {
    // Reading the status resets it to Ok, so two calls in a row return the error only once.
    const Status s = lastResult;
    lastResult = Ok;
    return s;
}

// ---- text routines ------------------------------------------------------------------

std::unique_ptr<TGPFont> TGPGraphics::MakeFont(TFont* font) {
    // The toolkit font's face name is looked up first; any status other than the two not-found
    // codes keeps that family.
    auto family = GdipNew<TGPFontFamily>(font->Name(), nullptr);
    if (family &&
        (family->GetStatus() == Gdiplus::FontFamilyNotFound || family->GetStatus() == Gdiplus::FontStyleNotFound))
        family = GdipNew<TGPFontFamily>(L"Arial", nullptr);
    if (!family) return nullptr;
    // The toolkit style flags are mapped onto the GDI+ font style bits: bold 1, italic 2,
    // underline 4, which combine, e.g. bold italic gives 3; other toolkit flags are dropped.
    int style = 0;
    if (font->Style() & fsBold) style |= 1;
    if (font->Style() & fsItalic) style |= 2;
    if (font->Style() & fsUnderline) style |= 4;
    // The toolkit size is taken as points; the family object only has to live until the font is
    // created.
    return GdipNew<TGPFont>(family.get(), static_cast<float>(font->Size()), style, Gdiplus::UnitPoint);
}

TGPRectF TGPGraphics::MeasureWhole(const std::wstring& text, TFont* font) {
    TGPRectF box;
    auto gpFont = MakeFont(font);
    // If no font could be built, an empty rectangle is returned, so TextWidth and TextHeight give
    // 0.
    if (!gpFont) return box;
    // A 10000 by 10000 layout keeps ordinary strings on one line while still measuring the full
    // text length.
    MeasureString(text, static_cast<int>(text.size()), gpFont.get(), TGPRectF(0, 0, 10000, 10000), &box);
    return box;
}

int TGPGraphics::TextWidth(const std::wstring& text, TFont* font) {
    // The float width is rounded to the nearest integer, e.g. 37.6 becomes 38.
    return static_cast<int>(std::lrint(MeasureWhole(text, font).Width));
}

int TGPGraphics::TextHeight(const std::wstring& text, TFont* font) {
    return static_cast<int>(std::lrint(MeasureWhole(text, font).Height));
}

// Returns the height of rect; with DT_CALCRECT it only measures and stores the text extent in
// rect, otherwise it draws, and a bkColor other than clNone fills behind the text.
int TGPGraphics::DrawText(const std::wstring& text, int len, RECT& rect, TFont* font, UINT style, TColor bkColor) {
    auto gpFont = MakeFont(font);
    // Without a usable font nothing is measured or drawn and the caller's rect height is returned
    // unchanged.
    if (!gpFont) return rect.bottom - rect.top;
    const int size = font->Size();
    // Measurement runs both for DT_CALCRECT and when a background must be filled, since the fill
    // needs the text extent.
    if ((style & DT_CALCRECT) || bkColor != clNone) {
        // The measured width is reduced by a size-dependent amount: 2 for sizes up to 8, then 2
        // plus the rounded (size-8)/1.5, e.g. size 10 gives 2+1=3 and size 14 gives 2+4=6.
        const float correction = 2.0f + (size > 8 ? static_cast<float>(std::lrint((size - 8) / 1.5)) : 0.0f);
        std::wstring copy = text;
        // A trailing space would not be measured; an "i" stands in for it.
        if (copy.size() > 1 && copy.back() == L' ') copy.back() = L'i';
        // The layout is widened by 1000 beyond the rect so the text is measured without wrapping
        // inside the caller's width, while the height stays the rect's.
        const TGPRectF layout(static_cast<float>(rect.left), static_cast<float>(rect.top),
                              static_cast<float>(rect.right - rect.left + 1000),
                              static_cast<float>(rect.bottom - rect.top));
        TGPRectF box;
        MeasureString(copy, len, gpFont.get(), layout, &box);
        // rect is rewritten to the measured extent, so after this call rect.right and rect.bottom
        // describe the text rather than the caller's box.
        rect.right = rect.left + static_cast<LONG>(std::lrint(box.Width - correction));
        rect.bottom = rect.top + static_cast<LONG>(std::lrint(box.Height));
        if (bkColor != clNone) {
            auto brush = GdipNew<TGPSolidBrush>(ColorToARGB(bkColor));
            if (brush)
                FillRectangle(brush.get(), static_cast<float>(rect.left + 1), static_cast<float>(rect.top),
                              box.Width - correction + 1, box.Height);
        }
    }
    // Text is drawn from the rect's top-left point with an unbounded layout, so it is not clipped
    // to rect; when bkColor is set, rect has already been shrunk to the text.
    if (!(style & DT_CALCRECT)) {
        auto brush = GdipNew<TGPSolidBrush>(ColorToARGB(font->Color()));
        if (brush)
            DrawString(text, len, gpFont.get(), TGPPointF(static_cast<float>(rect.left), static_cast<float>(rect.top)),
                       brush.get());
    }
    // Height after any measurement above, or the caller's original height when only drawing
    // without background.
    return rect.bottom - rect.top;
}
