// The global values of the loaded skin (TsSkinData), and the skin effects,
// animation options and the list of skinned forms.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

#include "toolkit/core/Object.h"
#include "toolkit/graphics/GraphicsTypes.h"

class TMemIniFile;

// The skin's global values, read from "GLOBALINFO" (SmallInt fields keep the
// low 16 bits of what the skin writes).
class TsSkinData : public TObject {
public:
    TsSkinData() = default;
    ~TsSkinData() override;
    TsSkinData(const TsSkinData&) = delete;
    TsSkinData& operator=(const TsSkinData&) = delete;

    std::wstring SkinPath;  // folder of the current skin with a trailing backslash; empty for a stored skin
    bool Active = false;    // a skin is loaded and applied
    double Version = 0;
    std::wstring Author;
    std::wstring Description;
    TColor Shadow1Color = 0;
    int16_t Shadow1Offset = 0, Shadow1Blur = 0, Shadow1Transparency = 0;
    int16_t ExBorderWidth = 0, ExTitleHeight = 0, ExMaxHeight = 0, ExContentOffs = 0, ExShadowOffs = 0,
            ExCenterOffs = 0, ExDrawMode = 0;
    TColor FXColor = 0;  // not read from the skin
    TColor BorderColor = 0;
    int16_t BISpacing = 0, BIVAlign = 0, BIRightMargin = 0, BILeftMargin = 0, BITopMargin = 0, BIKeepHUE = 0;
    int16_t BICloseGlow = 0, BICloseGlowMargin = 0, BIMaxGlow = 0, BIMaxGlowMargin = 0, BIMinGlow = 0,
            BIMinGlowMargin = 0;
};

// The ini object of the skin being loaded; exists only during a load (the
// skin data's destructor frees one that is left).
extern std::unique_ptr<TMemIniFile> SkinIniFile;

// ---------------------------------------------------------------------------
// The effect and animation option classes, SkinnedForms and the routines
// over it follow here.
// ---------------------------------------------------------------------------
