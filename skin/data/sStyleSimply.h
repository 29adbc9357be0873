// The global values of the loaded skin (TsSkinData), and the skin effects,
// animation options and the list of skinned forms.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "imaging/AnimationTypes.h"
#include "toolkit/core/Object.h"
#include "toolkit/core/Persistent.h"
#include "toolkit/graphics/GraphicsTypes.h"
#include "toolkit/graphics/Icon.h"
#include "toolkit/windows/ControlTypes.h"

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

// The forms that own a skin provider, in the order they were added.
extern std::vector<TCustomForm*> SkinnedForms;
// The skin section last updated (scmSectionUpdated compares with it).
extern std::wstring UpdatedSectionName;
// The program file's shell icons, the caption icon of a form without one;
// null when the file has none.
extern std::unique_ptr<TIcon> AppIconSmall;
extern std::unique_ptr<TIcon> AppIconLarge;

// A provider adds its form when it is made and removes it when it goes.
void AddSkinnedForm(TCustomForm* Form);
// Every slot holding the form takes the form of the last slot and the array
// shrinks by one, so the others keep their order unless the last moves.
void RemoveSkinnedForm(TCustomForm* Form);

// The skin change as it concerns all forms of a manager together: a form of
// the manager is a visible form of SkinnedForms, not an MDI child, without
// parent, whose provider uses that manager. Nothing happens while the
// application is minimized.
void PrepareSkinChangeAnimation(TsSkinManager* Manager);
void LockSkinnedForms(TsSkinManager* Manager);
void UnlockSkinnedForms(TsSkinManager* Manager, bool Animate);
// The forms of the manager in SkinnedForms' order (what the three above walk).
std::vector<TCustomForm*> FormsOfManager(TsSkinManager* Manager);

// The library-wide switch of skinned taskbar thumbnails and live previews;
// off.
extern bool TaskbarThumbnails;
// While TaskbarThumbnails is on: Wnd has (Enable) or has not an iconic
// bitmap of its own for the taskbar (DWM attributes 10, then 7), and its
// iconic bitmaps are made again. Called by the minimize and restore
// animations.
void UpdateIconicPreview(HWND Wnd, bool Enable);

// Sends Message to every form of the application that is not skinned (and
// its children, and an MDI main form's client window), then
// BroadcastToSkinnedForms.
void BroadcastToAppForms(TMessage& Message);
// Sends Message to every form of SkinnedForms not being destroyed (and its
// children, and an MDI client window), then to every visible window of a
// dialog provider.
void BroadcastToSkinnedForms(TMessage& Message);

// The unit's start-up and shut-down (counted: the work runs once).
void InitializeSStyleSimply();
void FinalizeSStyleSimply();
