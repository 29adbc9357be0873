// The global values of the loaded skin (TsSkinData), and the skin effects,
// animation and popup menu options and the list of skinned forms.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "imaging/AnimationTypes.h"
#include "toolkit/core/Events.h"
#include "toolkit/core/Object.h"
#include "toolkit/core/Persistent.h"
#include "toolkit/graphics/GraphicsObjects.h"
#include "toolkit/graphics/GraphicsTypes.h"
#include "toolkit/graphics/Icon.h"
#include "toolkit/windows/ControlTypes.h"

class TBitmap;
class TMemIniFile;
class TMenuItem;

// The manager's event that supplies a popup menu's extra line: its first
// item, then the section, caption, glyph and visibility it may change.
using TacGetExtraLineData = TEvent<TMenuItem*, std::wstring&, std::wstring&, TBitmap*&, bool&>;

// The options of the extra line down the left side of popup menus.
class TacMenuSupport : public TPersistent {
public:
    TacMenuSupport();
    ~TacMenuSupport() override;

    const std::wstring& IcoLineSkin() const { return FIcoLineSkin; }
    void SetIcoLineSkin(const std::wstring& value) { FIcoLineSkin = value; }
    bool UseExtraLine() const { return FUseExtraLine; }
    void SetUseExtraLine(bool value) { FUseExtraLine = value; }
    int ExtraLineWidth() const { return FExtraLineWidth; }
    void SetExtraLineWidth(int value) { FExtraLineWidth = value; }
    TFont* ExtraLineFont() const { return FExtraLineFont.get(); }
    // Copies the value.
    void SetExtraLineFont(const TFont* value) { FExtraLineFont->Assign(value); }

    static const TPropTable ClassProps;
    const TPropTable* PropTable() const override { return &ClassProps; }

    // Section of the glyph column ("ICOLINE" when empty after loading).
    std::wstring FIcoLineSkin;
    bool FUseExtraLine = false;
    int FExtraLineWidth = 32;
    std::unique_ptr<TFont> FExtraLineFont;
};

// The skin's global values, read from "GLOBALINFO" (SmallInt fields keep the
// low 16 bits of what the skin writes); plain, so that a whole set is copied
// and swapped at once.
struct TsSkinValues {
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

// The manager's skin values.
class TsSkinData : public TObject, public TsSkinValues {
public:
    TsSkinData() = default;
    ~TsSkinData() override;
    TsSkinData(const TsSkinData&) = delete;
    TsSkinData& operator=(const TsSkinData&) = delete;
};

// The ini object of the skin being loaded; exists only during a load (the
// skin data's destructor frees one that is left).
extern std::unique_ptr<TMemIniFile> SkinIniFile;

// ---------------------------------------------------------------------------
// The effect and animation option classes follow here (the skinned forms
// and the routines over them are skin/forms/SkinnedForms.h).
// ---------------------------------------------------------------------------
class TCustomForm;
class TsSkinManager;
struct TMessage;

// Glowing controls.
class TacSkinEffects : public TPersistent {
public:
    TacSkinEffects() = default;

    // Set, layered windows available, and glowing not switched off
    // library-wide (64-bit Windows without desktop composition).
    bool AllowGlowing() const;
    void SetAllowGlowing(bool value) { FAllowGlowing = value; }

    static const TPropTable ClassProps;
    const TPropTable* PropTable() const override { return &ClassProps; }

    bool FAllowGlowing = true;
    TsSkinManager* Manager = nullptr;
};

enum TacBtnEvent { beMouseEnter, beMouseLeave, beMouseDown, beMouseUp };
using TacBtnEvents = TSmallSet<TacBtnEvent>;

// The mouse events on which buttons animate.
class TacBtnEffects : public TPersistent {
public:
    TacBtnEffects() = default;

    TacBtnEvents Events() const { return FEvents; }
    void SetEvents(TacBtnEvents value) { FEvents = value; }

    static const TPropTable ClassProps;
    const TPropTable* PropTable() const override { return &ClassProps; }

    // The set as its bits, for the published property.
    uint32_t EventBits() const { return FEvents.Bits; }
    void SetEventBits(uint32_t bits) { FEvents.Bits = bits; }

    TacBtnEvents FEvents{beMouseEnter, beMouseLeave, beMouseDown, beMouseUp};
    TsSkinManager* Manager = nullptr;
};

// One kind of animation: whether it runs, how long (ms) and how.
class TacFormAnimation : public TPersistent {
public:
    TacFormAnimation() = default;

    WORD Time() const { return FTime; }
    void SetTime(WORD value) { FTime = value; }
    bool Active() const { return FActive; }
    void SetActive(bool value) { FActive = value; }
    TacAnimType Mode() const { return FMode; }
    void SetMode(TacAnimType value) { FMode = value; }

    static const TPropTable ClassProps;
    const TPropTable* PropTable() const override { return &ClassProps; }

    WORD FTime = 0;
    bool FActive = true;
    TacAnimType FMode = atAero;

protected:
    TacFormAnimation(bool active, WORD time, TacAnimType mode) : FTime(time), FActive(active), FMode(mode) {}
};

// Showing a form.
class TacFormShow : public TacFormAnimation {};
// Hiding a form, and hiding a dialog.
class TacFormHide : public TacFormAnimation {};
// Showing a dialog.
class TacDialogShow : public TacFormAnimation {};
// Changing a page.
class TacPageChange : public TacFormAnimation {};
// Changing the skin.
class TacSkinChanging : public TacFormAnimation {
public:
    TacSkinChanging() : TacFormAnimation(true, 100, atFading) {}
};
// Minimizing and restoring the main form.
class TacMinimizing : public TacFormAnimation {
public:
    TacMinimizing() : TacFormAnimation(true, 200, atAero) {}
};
// Translucent moving.
class TacBlendOnMoving : public TacFormAnimation {
public:
    TacBlendOnMoving() : TacFormAnimation(false, 1000, atAero) {}

    BYTE BlendValue() const { return FBlendValue; }
    void SetBlendValue(BYTE value) { FBlendValue = value; }

    static const TPropTable ClassProps;
    const TPropTable* PropTable() const override { return &ClassProps; }

    BYTE FBlendValue = 170;
};

// The animations of forms, dialogs, pages, buttons and skin changes.
class TacAnimEffects : public TPersistent {
public:
    TacAnimEffects();
    ~TacAnimEffects() override;

    TacBtnEffects* Buttons() const { return FButtons.get(); }
    TacDialogShow* DialogShow() const { return FDialogShow.get(); }
    TacFormShow* FormShow() const { return FFormShow.get(); }
    TacFormHide* FormHide() const { return FFormHide.get(); }
    TacFormHide* DialogHide() const { return FDialogHide.get(); }
    TacMinimizing* Minimizing() const { return FMinimizing.get(); }
    TacPageChange* PageChange() const { return FPageChange.get(); }
    TacSkinChanging* SkinChanging() const { return FSkinChanging.get(); }
    TacBlendOnMoving* BlendOnMoving() const { return FBlendOnMoving.get(); }

    static const TPropTable ClassProps;
    const TPropTable* PropTable() const override { return &ClassProps; }

    std::unique_ptr<TacBtnEffects> FButtons;
    std::unique_ptr<TacDialogShow> FDialogShow;
    std::unique_ptr<TacFormShow> FFormShow;
    std::unique_ptr<TacFormHide> FFormHide;
    std::unique_ptr<TacSkinChanging> FSkinChanging;
    std::unique_ptr<TacPageChange> FPageChange;
    std::unique_ptr<TacFormHide> FDialogHide;
    std::unique_ptr<TacMinimizing> FMinimizing;
    std::unique_ptr<TacBlendOnMoving> FBlendOnMoving;
    TsSkinManager* Manager = nullptr;
};

// The skin section last updated (scmSectionUpdated compares with it).
extern std::wstring UpdatedSectionName;
// The library-wide switch of skinned taskbar thumbnails and live previews;
// off.
extern bool TaskbarThumbnails;
