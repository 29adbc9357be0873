#include "imaging/Gradients.h"

#include <algorithm>

#include "imaging/acntUtils.h"
#include "toolkit/core/SysUtils.h"
#include "toolkit/core/TextEncoding.h"
#include "toolkit/graphics/DrawHelpers.h"

namespace {

int WordAsInt(int n, const std::string& text, const TCharSet& delims) {
    const std::string word = NthWordA(n, text, delims);
    return StrToInt(std::wstring(word.begin(), word.end()));
}

}  // namespace

void ParseGradientData(const std::wstring& text, TsGradArray& data) {
    data.clear();
    if (text.empty()) return;
    const std::string narrow = EncodeText(text, TTextEncoding::Ansi);
    const TCharSet delims = MakeCharSet(";");
    const int count = CountWordsA(narrow, delims) / 5;
    data.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        TsGradPie& pie = data[static_cast<size_t>(i)];
        pie.Color1 = std::max(0, WordAsInt(5 * i + 1, narrow, delims));
        pie.Color2 = std::max(0, WordAsInt(5 * i + 2, narrow, delims));
        pie.Percent = static_cast<uint8_t>(std::clamp(WordAsInt(5 * i + 3, narrow, delims), 0, 100));
        pie.Mode1 = WordAsInt(5 * i + 4, narrow, delims);
    }
}

void PaintGradient(TBitmap*, const RECT&, const TsGradArray&, int) {}

void PaintGradientOnTexture(TBitmap*, const RECT&, const TsGradArray&, TBitmap*, const RECT&, int) {}

void InitializeGradients() { GradientFillEntry(); }
