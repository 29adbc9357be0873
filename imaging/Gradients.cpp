#include "imaging/Gradients.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "imaging/PixelRows.h"
#include "imaging/acntUtils.h"
#include "toolkit/core/SysUtils.h"
#include "toolkit/core/TextEncoding.h"
#include "toolkit/graphics/Bitmap.h"
#include "toolkit/graphics/DrawHelpers.h"

namespace {

// One step's colour walk: each channel starts at Color1's byte and moves
// by (Color2's byte - Color1's byte) / n per row or column in single
// precision, rounded half to even when read.
class ColorWalk {
public:
    ColorWalk(TColor from, TColor to, int n) {
        for (int c = 0; c < 3; ++c) {
            const int a = static_cast<int>((static_cast<uint32_t>(from) >> (8 * c)) & 0xFF);
            const int b = static_cast<int>((static_cast<uint32_t>(to) >> (8 * c)) & 0xFF);
            value_[c] = static_cast<float>(a);
            step_[c] = static_cast<float>(b - a) / static_cast<float>(n);
        }
    }
    // The pixel (blue lowest, alpha 255) of the current row or column.
    uint32_t Pixel() const {
        const auto channel = [this](int c) { return static_cast<uint32_t>(std::lrintf(value_[c])) & 0xFF; };
        return 0xFF000000u | (channel(0) << 16) | (channel(1) << 8) | channel(2);
    }
    void Next() {
        for (int c = 0; c < 3; ++c) value_[c] += step_[c];
    }

private:
    float value_[3]{};  // red, green, blue
    float step_[3]{};
};

// R held to the bitmap; false when nothing is left to paint.
bool PrepareArea(TBitmap* bmp, RECT& r) {
    if (!bmp || r.right <= r.left || r.bottom <= r.top) return false;
    r.right = std::min<LONG>(r.right, bmp->Width());
    r.bottom = std::min<LONG>(r.bottom, bmp->Height());
    r.left = std::max<LONG>(r.left, 0);
    r.top = std::max<LONG>(r.top, 0);
    return r.right > r.left && r.bottom > r.top;
}

// The rows each step of the vertical kind paints (first to last, both
// included), the first step starting Offset rows below R.Top. A step ends
// where the next one starts; the last one on R's last row.
struct Band {
    int first, last;
    const TsGradPie* pie;
};
std::vector<Band> VerticalBands(const RECT& r, const TsGradArray& data, int offset) {
    std::vector<Band> bands;
    const int limit = r.bottom - 1;
    const int total = r.bottom - r.top + offset;
    int y = r.top + offset;
    for (size_t i = 0; i < data.size(); ++i) {
        const int start = y;
        int end = std::min(start + total * data[i].Percent / 100, limit);
        if (i + 1 == data.size()) end = limit;
        if (end > start) bands.push_back({start, end, &data[i]});
        y = end;
    }
    return bands;
}

// Whether the horizontal kind paints R: every step of a one-column R ends
// where it starts, so no column is computed and R keeps what it held.
bool HorizontalPaints(const RECT& r) { return r.right - r.left > 1; }

// The pixels of row R.Top of the horizontal kind, for columns R.Left ...
// R.Right - 1 (the last step always reaches the last column).
std::vector<uint32_t> HorizontalRow(const RECT& r, const TsGradArray& data) {
    std::vector<uint32_t> row(static_cast<size_t>(r.right - r.left), 0);
    const double unit = (r.right - r.left) / 100.0;
    const int limit = r.right - 1;
    int x = r.left;
    for (size_t i = 0; i < data.size(); ++i) {
        const int start = x;
        int end = std::min(static_cast<int>(std::nearbyint(data[i].Percent * unit + start)), limit);
        if (i + 1 == data.size()) end = limit;
        if (end > start) {
            ColorWalk walk(data[i].Color1, data[i].Color2, end - start);
            for (int c = start; c <= end; ++c, walk.Next()) row[static_cast<size_t>(c - r.left)] = walk.Pixel();
        }
        x = end;
    }
    return row;
}

void PaintVertical(const Rows32& rows, const RECT& r, const TsGradArray& data, int offset) {
    for (const Band& band : VerticalBands(r, data, offset)) {
        ColorWalk walk(band.pie->Color1, band.pie->Color2, band.last - band.first);
        for (int y = band.first; y <= band.last; ++y, walk.Next()) {
            if (y < r.top) continue;
            uint32_t* p = rows.Row(y);
            std::fill(p + r.left, p + r.right, walk.Pixel());
        }
    }
}

void PaintHorizontal(const Rows32& rows, const RECT& r, const TsGradArray& data) {
    if (!HorizontalPaints(r)) return;
    const std::vector<uint32_t> row = HorizontalRow(r, data);
    const size_t bytes = row.size() * sizeof(uint32_t);
    for (int y = r.top; y < r.bottom; ++y) std::memcpy(rows.Row(y) + r.left, row.data(), bytes);
}

void PaintTriangles(TBitmap* bmp, const RECT& r, const TsGradArray& data) {
    const TGradientFillProc fill = GradientFillEntry();
    if (!fill) return;
    const POINT corners[5] = {{r.left, r.top},
                              {r.left + (r.right - r.left) / 2, r.top + (r.bottom - r.top) / 2},
                              {r.right, r.top},
                              {r.right, r.bottom},
                              {r.left, r.bottom}};
    TRIVERTEX v[5] = {};
    TColor color = data[0].Color1;
    for (size_t k = 0; k < 5; ++k) {
        if (k < data.size()) color = data[k].Color1;
        const uint32_t c = static_cast<uint32_t>(color);
        v[k].x = corners[k].x;
        v[k].y = corners[k].y;
        v[k].Red = static_cast<COLOR16>((c & 0xFF) << 8);
        v[k].Green = static_cast<COLOR16>(((c >> 8) & 0xFF) << 8);
        v[k].Blue = static_cast<COLOR16>(((c >> 16) & 0xFF) << 8);
        v[k].Alpha = 0xFF00;
    }
    GRADIENT_TRIANGLE triangles[4] = {{0, 1, 2}, {1, 2, 3}, {0, 1, 4}, {4, 1, 3}};
    fill(bmp->Canvas()->Handle(), v, 5, triangles, 4, GRADIENT_FILL_TRIANGLE);
}

// The texture as the mix reads it: a 32-bit bitmap (a copy when the given
// one is not) with the period and origin of the tiles.
struct Texture {
    Rows32 rows{nullptr};
    std::unique_ptr<TBitmap> copy;
    int left = 0, top = 0, tw = 0, th = 0;
};

bool PrepareTexture(TBitmap* texBmp, const RECT& texRect, Texture& tex) {
    if (!texBmp || texBmp->Empty()) return false;
    RECT tr = texRect;
    if (tr.right <= tr.left || tr.bottom <= tr.top) tr = {0, 0, texBmp->Width(), texBmp->Height()};
    // The texture is used one pixel narrower and lower than it is.
    tex.tw = std::min<int>(tr.right - tr.left, texBmp->Width() - tr.left - 1);
    tex.th = std::min<int>(tr.bottom - tr.top, texBmp->Height() - tr.top - 1);
    // No pixel left (a one-pixel texture, a rectangle at the last column):
    // nothing to take the remainder by.
    if (tex.tw <= 0 || tex.th <= 0 || tr.left < 0 || tr.top < 0) return false;
    tex.left = tr.left;
    tex.top = tr.top;
    TBitmap* source = texBmp;
    if (texBmp->PixelFormat() != pf32bit) {
        tex.copy = std::make_unique<TBitmap>();
        tex.copy->Assign(texBmp);
        tex.copy->SetPixelFormat(pf32bit);
        source = tex.copy.get();
    }
    tex.rows = Rows32(source);
    return tex.rows.Valid();
}

// One channel: the gradient g with the texture t at weight f of 255.
inline uint32_t MixChannel(uint32_t g, uint32_t t, int f) {
    return static_cast<uint32_t>(static_cast<int>(g) * 256 + (static_cast<int>(t) - static_cast<int>(g)) * f) >> 8;
}
inline uint32_t MixPixel(uint32_t g, uint32_t t, int f) {
    return 0xFF000000u | (MixChannel((g >> 16) & 0xFF, (t >> 16) & 0xFF, f) << 16) |
           (MixChannel((g >> 8) & 0xFF, (t >> 8) & 0xFF, f) << 8) | MixChannel(g & 0xFF, t & 0xFF, f);
}

// Row y of R: the gradient pixels (one per column, or one for the row)
// mixed with the texture row that lands on y.
void MixRow(uint32_t* dst, const RECT& r, int y, const uint32_t* gradient, bool oneColor, const Texture& tex, int f) {
    const uint32_t* t = tex.rows.Row(y % tex.th + tex.top) + tex.left;
    int tx = r.left % tex.tw;
    for (int x = r.left; x < r.right; ++x) {
        dst[x] = MixPixel(oneColor ? gradient[0] : gradient[x - r.left], t[tx], f);
        if (++tx == tex.tw) tx = 0;
    }
}

}  // namespace

void ParseGradientData(const std::wstring& text, TsGradArray& data) {
    data.clear();
    if (text.empty()) return;
    const std::string narrow = EncodeText(text, TTextEncoding::Ansi);
    // The words are found in one pass (a run of separators counts as one)
    // and plain decimal ones read in place: a long text costs time in
    // proportion to its length.
    std::vector<std::pair<size_t, size_t>> words;  // start and length
    for (size_t at = 0; at < narrow.size();) {
        while (at < narrow.size() && narrow[at] == ';') ++at;
        const size_t start = at;
        while (at < narrow.size() && narrow[at] != ';') ++at;
        if (at > start) words.emplace_back(start, at - start);
    }
    auto word = [&](size_t n) {
        const auto [start, length] = words[n];
        const char* p = narrow.data() + start;
        const bool negative = p[0] == '-';
        const size_t digits = length - (negative ? 1 : 0);
        if (digits > 0 && digits <= 9 &&
            std::all_of(p + (negative ? 1 : 0), p + length, [](char c) { return c >= '0' && c <= '9'; })) {
            int value = 0;
            for (size_t i = negative ? 1 : 0; i < length; ++i) value = value * 10 + (p[i] - '0');
            return negative ? -value : value;
        }
        // Anything else as the conversion reads it (hexadecimal, or its error).
        return StrToInt(std::wstring(p, p + length));
    };
    const size_t count = words.size() / 5;
    data.resize(count);
    for (size_t i = 0; i < count; ++i) {
        TsGradPie& pie = data[i];
        pie.Color1 = std::max(0, word(5 * i));
        pie.Color2 = std::max(0, word(5 * i + 1));
        pie.Percent = static_cast<uint8_t>(std::clamp(word(5 * i + 2), 0, 100));
        pie.Mode1 = word(5 * i + 3);
    }
}

void PaintGradient(TBitmap* Bmp, const RECT& R, const TsGradArray& Data, int Offset) {
    RECT r = R;
    if (!PrepareArea(Bmp, r) || Data.empty()) return;
    if (Data[0].Mode1 == 2) {
        PaintTriangles(Bmp, r, Data);
        return;
    }
    const Rows32 rows(Bmp);
    if (!rows.Valid()) return;
    if (Data[0].Mode1 == 0)
        PaintVertical(rows, r, Data, Offset);
    else if (Data[0].Mode1 == 1)
        PaintHorizontal(rows, r, Data);
}

void PaintGradientOnTexture(TBitmap* Bmp, const RECT& R, const TsGradArray& Data, TBitmap* TexBmp, const RECT& TexRect,
                            int Factor) {
    RECT r = R;
    if (!PrepareArea(Bmp, r) || Data.empty()) return;
    const int kind = Data[0].Mode1;
    if (kind != 0 && kind != 1) return;
    if (kind == 1 && !HorizontalPaints(r)) return;
    Texture tex;
    if (!PrepareTexture(TexBmp, TexRect, tex)) return;
    const Rows32 rows(Bmp);
    if (!rows.Valid()) return;
    const int f = Factor & 0xFF;
    if (kind == 0) {
        for (const Band& band : VerticalBands(r, Data, 0)) {
            ColorWalk walk(band.pie->Color1, band.pie->Color2, band.last - band.first);
            for (int y = band.first; y <= band.last; ++y, walk.Next()) {
                const uint32_t g = walk.Pixel();
                MixRow(rows.Row(y), r, y, &g, true, tex, f);
            }
        }
        return;
    }
    // Horizontal: one texture period of rows is mixed, the rows below are
    // copies of the row one period up (the texture repeats exactly).
    const std::vector<uint32_t> gradient = HorizontalRow(r, Data);
    const size_t bytes = gradient.size() * sizeof(uint32_t);
    for (int y = r.top; y < r.bottom; ++y) {
        if (y - r.top < tex.th)
            MixRow(rows.Row(y), r, y, gradient.data(), false, tex, f);
        else
            std::memcpy(rows.Row(y) + r.left, rows.Row(y - tex.th) + r.left, bytes);
    }
}

void InitializeGradients() { GradientFillEntry(); }
