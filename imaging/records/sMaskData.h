// The records of a loaded skin: the mask table's entries (where a state
// image lies in its bitmap, how many states it has and how its borders are
// cut), the pattern and section tables, the named indexes, the gradient
// steps of a section, and the geometry of one state image.
#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "imaging/records/GradientSteps.h"
#include "toolkit/graphics/GraphicsTypes.h"

class TBitmap;
class TObject;
class TJPEGImage;

// The kinds of skin image.
enum TacImgType : uint8_t { itisaBorder = 0, itisaTexture = 1, itisaGlyph = 2, itisaGlow = 3, itisaPngGlyph = 4 };

struct TsMaskData {
    TBitmap* Bmp = nullptr;     // the entry's own bitmap (owned by the manager's table); nil: the master bitmap
    std::wstring ClassName;     // the section that owns the image
    std::wstring PropertyName;  // the key under which the image was given
    RECT R{};                   // the area of all state images (and the mask below them)
    int ImageCount = 0;         // states side by side
    int MaskType = 0;           // -1 none, 0 no mask, n: the height holds n + 1 parts
    int BorderWidth = 0;        // one width for all four bands; 0 none
    int DrawMode = 0;
    TacImgType ImgType = itisaBorder;
    TObject* Manager = nullptr;          // the skin manager the entry belongs to
    int WL = 0, WT = 0, WR = 0, WB = 0;  // border widths
};
using TsMaskArray = std::vector<TsMaskData>;

// A large background kept compressed (the manager's table owns Img).
struct TsPatternData {
    TJPEGImage* Img = nullptr;
    std::wstring ClassName;
    std::wstring PropertyName;
};
using TsPatternArray = std::vector<TsPatternData>;

// A section's steps are one array that the normal (or hot) look and the
// section share: a change of the steps in place shows in both. Never null
// in a loaded section (an empty array when there is no gradient).
using TsGradSteps = std::shared_ptr<TsGradArray>;

struct TsFontColor {
    TColor Color = 0;
    TColor Left = -1, Top = -1, Right = -1, Bottom = -1;  // outline copies, -1 none
};

// The look of one state of a section.
struct TsGenState {
    TColor Color = 0;
    TsFontColor FontColor;
    int GradientPercent = 0;
    std::wstring GradientData;
    TsGradSteps GradientArray = std::make_shared<TsGradArray>();
    int ImagePercent = 0;
    TColor GlowColor = 0;
    uint8_t GlowSize = 0;
    int Transparency = 0;
};
using TsProps = std::array<TsGenState, 2>;  // [0] normal, [1] hot

// One section of the skin.
struct TsGeneralData {
    std::wstring ParentClass;
    std::wstring ClassName;
    int States = 0;
    TsProps Props;
    bool GiveOwnFont = false, ReservedBoolean = false, ShowFocus = false;
    int GlowCount = 0, GlowMargin = 0;
    int BorderIndex = -1;
    int ImgTL = -1, ImgTR = -1, ImgBL = -1, ImgBR = -1;
    TColor Color = 0;
    int Transparency = 0, GradientPercent = 0;
    std::wstring GradientData;
    TsGradSteps GradientArray = std::make_shared<TsGradArray>();
    int ImagePercent = 0;
    TsFontColor FontColor;
    TColor HotColor = 0;
    int HotTransparency = 0, HotGradientPercent = 0;
    std::wstring HotGradientData;
    TsGradSteps HotGradientArray = std::make_shared<TsGradArray>();
    int HotImagePercent = 0;
    TsFontColor HotFontColor;
    bool FadingEnabled = false;
    int FadingIterations = 0;
    TColor HotGlowColor = 0, GlowColor = 0;
    uint8_t HotGlowSize = 0, GlowSize = 0;
};
using TsGeneralDataArray = std::vector<TsGeneralData>;

// Indexes of the sections and images the painting code needs by name; -1
// absent.
struct TConstantSkinData {
    int16_t IndexGLobalInfo = -1;
    int16_t ExBorder = -1;
    int16_t IndexTabTop = -1, IndexTabBottom = -1, IndexTabLeft = -1, IndexTabRight = -1;
    int16_t MaskTabTop = -1, MaskTabBottom = -1, MaskTabLeft = -1, MaskTabRight = -1;
    int16_t IndexScrollTop = -1, IndexScrollBottom = -1, IndexScrollLeft = -1, IndexScrollRight = -1;
    int16_t MaskScrollTop = -1, MaskScrollBottom = -1, MaskScrollLeft = -1, MaskScrollRight = -1;
    int16_t IndexBGScrollTop = -1, IndexBGScrollBottom = -1, IndexBGScrollLeft = -1, IndexBGScrollRight = -1;
    int16_t IndexBGHotScrollTop = -1, IndexBGHotScrollBottom = -1, IndexBGHotScrollLeft = -1,
            IndexBGHotScrollRight = -1;
    int16_t MaskArrowTop = -1, MaskArrowBottom = -1, MaskArrowLeft = -1, MaskArrowRight = -1;
    int16_t IndexSliderVert = -1, IndexSliderHorz = -1;
    int16_t MaskSliderVert = -1, MaskSliderHorz = -1;
    int16_t MaskSliderGlyphVert = -1, MaskSliderGlyphHorz = -1;
    int16_t ScrollSliderBGHorz = -1, ScrollSliderBGHotHorz = -1, ScrollSliderBGVert = -1, ScrollSliderBGHotVert = -1;
    int16_t IndexScrollBar1H = -1, IndexScrollBar1V = -1, IndexScrollBar2H = -1, IndexScrollBar2V = -1;
    int16_t MaskScrollBar1H = -1, MaskScrollBar1V = -1, MaskScrollBar2H = -1, MaskScrollBar2V = -1;
    int16_t BGScrollBar1H = -1, BGScrollBar1V = -1, BGScrollBar2H = -1, BGScrollBar2V = -1;
    int16_t BGHotScrollBar1H = -1, BGHotScrollBar1V = -1, BGHotScrollBar2H = -1, BGHotScrollBar2V = -1;
    int16_t CheckBoxChecked = -1, CheckBoxUnChecked = -1, CheckBoxGrayed = -1;
    int16_t RadioButtonChecked = -1, RadioButtonUnChecked = -1, RadioButtonGrayed = -1;
    int16_t SmallCheckBoxChecked = -1, SmallCheckBoxUnChecked = -1, SmallCheckBoxGrayed = -1;
    int ComboBtnIndex = -1, ComboBtnBorder = -1, ComboBtnBG = -1, ComboBtnBGHot = -1, ComboGlyph = -1;
};

// Width of one state image: 0 without states, else the width of R divided
// among them.
inline int MaskStateWidth(const TsMaskData& mask) {
    const int w = mask.R.right - mask.R.left;
    if (mask.ImageCount == 0) return 0;
    if (mask.ImageCount == 1) return w;
    return w / mask.ImageCount;
}

// Height of one row: 0 without a usable height, else the height of R
// divided among MaskType + 1 rows.
inline int MaskStateHeight(const TsMaskData& mask) {
    const int h = mask.R.bottom - mask.R.top;
    if (mask.MaskType == -1) return 0;
    if (mask.MaskType == 0) return h;
    if (mask.MaskType == 1) return h / 2;
    return h / (mask.MaskType + 1);
}

// The kinds of other libraries' controls that can be skinned like the
// standard ones, and each kind's default class list.
constexpr int kThirdPartyKinds = 18;
extern const std::array<const wchar_t*, kThirdPartyKinds> ThirdPartyDefaults;
// The kinds' names in the same order ("Edit", "Button", ... "SpeedButton").
extern const std::array<const wchar_t*, kThirdPartyKinds> ThirdPartyKindNames;
