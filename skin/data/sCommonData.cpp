// The per-control skin data: its properties, how its section resolves,
// the background colours and records it answers, its glow, and the two
// message fronts.
#include "skin/data/sCommonData.h"

#include <algorithm>
#include <cwctype>
#include <vector>

#include "imaging/AlphaComposition.h"
#include "imaging/ColorAdjustment.h"
#include "imaging/ParentBackground.h"
#include "imaging/SkinCommands.h"
#include "imaging/WindowAnimation.h"
#include "imaging/sConst.h"
#include "imaging/sMessages.h"
#include "skin/data/SkinQueries.h"
#include "skin/data/SkinnedWindows.h"
#include "skin/data/acGlow.h"
#include "skin/data/sSkinManager.h"
#include "skin/data/sStyleSimply.h"
#include "toolkit/core/Application.h"
#include "toolkit/graphics/Bitmap.h"
#include "toolkit/graphics/GdiScopes.h"
#include "toolkit/graphics/Themes.h"
#include "toolkit/windows/ControlMessages.h"
#include "toolkit/windows/Controls.h"
#include "toolkit/windows/ExtCtrls.h"
#include "toolkit/windows/Forms.h"
#include "toolkit/windows/Label.h"
#include "toolkit/windows/WinControl.h"

namespace {

using Ranges = std::vector<std::pair<int, int>>;

// True when coc lies in any of the inclusive [lo, hi] pairs. For example, 80 matches {76, 84}, and
// 41 matches the single-code pair {41, 41}.
bool InRanges(int coc, const Ranges& ranges) {
    for (auto [lo, hi] : ranges)
        if (coc >= lo && coc <= hi) return true;
    return false;
}

// Upper-cases character by character with towupper, so section names compare without regard to
// case.
std::wstring UpperCase(std::wstring s) {
    for (auto& c : s) c = static_cast<wchar_t>(std::towupper(c));
    return s;
}

// Shifts the hue first, then adjusts the saturation of the result.
TColor ChangedColor(TColor color, int hue, int saturation) {
    return ChangeColorSaturation(ChangeColorHue(hue, color), saturation);
}

bool IsPanel(TControl* c) { return dynamic_cast<TCustomPanel*>(c) != nullptr; }

}  // namespace

// Control kinds treated as edits. They take the section's colours in UpdateOwnerColors, reset to
// fixed colours in RemoveSkin, and get a frame repaint on focus and hover changes.
bool IsEditLikeKind(int coc) { return InRanges(coc, {{2, 18}, {41, 41}, {76, 84}, {96, 96}, {131, 140}}); }

// Kinds that never set FMouseAbove. Hovering them does not make IsActiveState true, and leaving
// does not clear the flag.
bool IsNoHoverKind(int coc) { return InRanges(coc, {{19, 19}, {51, 74}, {110, 110}, {141, 161}}); }

// Kinds that neither show a glow on mouse entry nor clear the glows when the mouse leaves.
bool IsNoGlowKind(int coc) {
    return InRanges(coc, {{51, 52},
                          {54, 54},
                          {56, 60},
                          {68, 68},
                          {73, 74},
                          {110, 110},
                          {141, 141},
                          {143, 143},
                          {151, 151},
                          {161, 161},
                          {226, 226},
                          {92, 94}});
}

// The section a control kind uses when none was set. The first entry whose ranges contain coc
// wins. For example, 12 gives "COMBOBOX" and 226 gives "GROUPBOX"; an unlisted kind gives an empty
// string.
std::wstring DefaultSectionOfKind(int coc) {
    struct Entry {
        Ranges codes;
        const wchar_t* section;
    };
    static const Entry table[] = {
        {{{2, 8}, {10, 10}, {41, 41}, {76, 76}, {78, 78}, {83, 85}, {96, 96}, {131, 131}, {140, 140}, {227, 227}},
         L"EDIT"},
        {{{11, 18}, {81, 82}}, L"COMBOBOX"},
        {{{19, 19}}, L"BAR"},
        {{{20, 20}}, L"BARTITLE"},
        {{{32, 32}, {152, 152}}, L"CHECKBOX"},
        {{{33, 33}}, L"RADIOBUTTON"},
        {{{51, 51}, {59, 59}, {68, 68}, {73, 73}}, L"PANEL"},
        {{{52, 52}, {58, 58}}, L"PANEL_LOW"},
        {{{53, 54}, {60, 60}}, L"TOOLBAR"},
        {{{56, 56}}, L"DRAGBAR"},
        {{{57, 57}}, L"TABSHEET"},
        {{{74, 74}, {226, 226}}, L"GROUPBOX"},
        {{{75, 75}}, L"SPLITTER"},
        {{{92, 92}, {95, 95}}, L"SPEEDBUTTON"},
        {{{93, 94}}, L"BUTTON"},
        {{{98, 98}}, L"TOOLBUTTON"},
        {{{141, 141}, {143, 143}}, L"PAGECONTROL"},
        {{{151, 151}}, L"STATUSBAR"},
        {{{161, 161}}, L"GAUGE"},
        {{{165, 165}}, L"TRACKBAR"},
    };
    for (const Entry& e : table)
        if (InRanges(coc, e.codes)) return e.section;
    return {};
}

namespace {

TCustomForm* ProviderForm(const TObject* owner) { return ProviderFormOf(owner); }

// True only for a component flagged csDestroying. Null and non-component objects count as not
// being destroyed.
bool Destroying(const TObject* object) {
    auto* component = dynamic_cast<const TComponent*>(object);
    return component && component->HasState(csDestroying);
}

// Sends synchronously through Perform. HandleSkinCommand below reads the command from the high
// word of wParam and the argument from the low word.
LRESULT PerformCommand(TControl* control, WORD command, LPARAM lParam, WORD argument = 0) {
    return control->Perform(SM_SKINCMD, SkinCommand(command, argument), lParam);
}

// Does nothing without a window handle, so no handle is created just to redraw.
void RedrawControl(TWinControl* control, UINT flags) {
    if (control && control->HandleAllocated()) RedrawWindow(control->Handle(), nullptr, nullptr, flags);
}

}  // namespace

// The published properties, built once during static initialisation.
const TPropTable TsCommonData::ClassProps = [] {
    static const TPropInfo props[] = {
        StrProp<&TsCommonData::SkinSection, &TsCommonData::SetSkinSection>(L"SkinSection"),
        OrdProp<&TsCommonData::CustomColor, &TsCommonData::SetCustomColor>(L"CustomColor"),
        OrdProp<&TsCommonData::CustomFont, &TsCommonData::SetCustomFont>(L"CustomFont"),
        OrdProp<&TsCommonData::HUEOffset, &TsCommonData::SetHUEOffset>(L"HUEOffset"),
        OrdProp<&TsCommonData::Saturation, &TsCommonData::SetSaturation>(L"Saturation"),
        ObjProp<&TsCommonData::SkinManager>(L"SkinManager"),
    };
    return TPropTable{nullptr, props};
}();

// The owner is kept twice: as a control when it is one (otherwise null), and as the plain object.
// A provider that is not a control therefore works through FOwnerObject. The cache bitmap starts
// at 0x0 and is sized later by SizeCacheBmp.
TsCommonData::TsCommonData(TObject* AOwner, bool CreateCacheBmp)
    : FOwnerControl(dynamic_cast<TControl*>(AOwner)), FOwnerObject(AOwner) {
    if (CreateCacheBmp) FCacheBmp = CreateBmp32(0, 0);
}

// Indexes are reset and pointers dropped. A glow still shown is hidden, so its slot in the global
// glow list is freed.
TsCommonData::~TsCommonData() {
    SkinIndex = BorderIndex = Texture = HotTexture = -1;
    FOwnerControl = nullptr;
    FOwnerObject = nullptr;
    FSkinManager = nullptr;
    if (GlowID != -1) HideGlowEffect(GlowID);
}

// A null FSkinManager stands for the default manager. This is why SetSkinManager stores null when
// it is given the default.
TsSkinManager* TsCommonData::SkinManager() const { return FSkinManager ? FSkinManager : DefaultSkinManager; }

TWinControl* TsCommonData::OwnerWinControl() const { return dynamic_cast<TWinControl*>(FOwnerControl); }

bool TsCommonData::OwnerDestroying() const { return Destroying(FOwnerObject); }

bool TsCommonData::OwnerLoading() const { return FOwnerControl && FOwnerControl->HasState(csLoading); }

// A skin provider gets the command through the skinned-windows dispatch. A control gets it only
// when it has a parent and is not being destroyed; otherwise nothing is sent.
void TsCommonData::TellOwner(WORD command, TsSkinManager* manager) {
    const LPARAM lParam = reinterpret_cast<LPARAM>(manager);
    if (IsSkinProvider(FOwnerObject)) {
        TMessage m = BuildMessage(SM_SKINCMD, SkinCommand(command), lParam, 0);
        SkinnedWindows().toProvider(FOwnerObject, m);
    } else if (FOwnerControl && FOwnerControl->Parent() && !OwnerDestroying()) {
        PerformCommand(FOwnerControl, command, lParam);
    }
}

// Storing null for the default keeps this data following whatever the default manager later is.
// While loading, only the pointer is kept. Afterwards the owner is told scmRefresh when the
// section resolves to a valid index, else scmRemoveSkin.
void TsCommonData::SetSkinManager(TsSkinManager* value) {
    FSkinManager = value == DefaultSkinManager ? nullptr : value;
    if (OwnerLoading()) return;
    TsSkinManager* manager = SkinManager();
    if (manager && !manager->gd.empty())
        UpdateIndexes();
    else
        SkinIndex = -1;
    TellOwner(manager && manager->IsValidSkinIndex(SkinIndex) ? scmRefresh : scmRemoveSkin, manager);
}

// The early return compares the raw value with the stored one. So "edit" set twice re-resolves
// both times, because the stored value is "EDIT". An empty value becomes "UNKNOWN".
void TsCommonData::SetSkinSection(const std::wstring& value) {
    if (value == FSkinSection) return;
    FSkinSection = value.empty() ? L"UNKNOWN" : UpperCase(value);
    TsSkinManager* manager = SkinManager();
    const bool sections = manager && !manager->gd.empty();
    if (sections)
        UpdateIndexes();
    else
        SkinIndex = -1;
    // The owner control is told, and its glow dropped, only once it is fully placed: not loading,
    // reading or being destroyed, and parented. A provider without a control only marks its
    // background stale.
    if (FOwnerControl) {
        if (OwnerLoading() || FOwnerControl->ControlState().Contains(csReadingState) || OwnerDestroying() ||
            !FOwnerControl->Parent())
            return;
        PerformCommand(FOwnerControl, sections && manager->IsValidSkinIndex(SkinIndex) ? scmRefresh : scmRemoveSkin,
                       reinterpret_cast<LPARAM>(manager));
        HideGlowEffect(GlowID);
        GlowID = -1;
    } else if (IsSkinProvider(FOwnerObject)) {
        BGChanged = true;
    }
}

// Reapplies the skin colours and repaints at once, except while the owner loads. Loaded applies
// them later in that case.
void TsCommonData::SetCustomColor(bool value) {
    if (value == FCustomColor) return;
    FCustomColor = value;
    if (!OwnerLoading()) UpdateOwnerColors(true);
}

void TsCommonData::SetCustomFont(bool value) {
    if (value == FCustomFont) return;
    FCustomFont = value;
    if (!OwnerLoading()) UpdateOwnerColors(true);
}

// Loaded re-resolves the section and reapplies colours shifted by the new hue, then the owner
// repaints.
void TsCommonData::SetHUEOffset(int value) {
    if (value == FHUEOffset) return;
    FHUEOffset = value;
    Loaded();
    Invalidate();
}

void TsCommonData::SetSaturation(int value) {
    if (value == FSaturation) return;
    FSaturation = value;
    Loaded();
    Invalidate();
}

// Whether painting should wait. With no manager, or while designing, it never waits. When the
// control does not paint over its parent, only its own flag counts. Otherwise it also follows the
// parent's answer to scmGetUpdating, which includes the parent's stale-background flag.
bool TsCommonData::Updating() const {
    TsSkinManager* manager = SkinManager();
    if (!manager || manager->HasState(csDesigning)) return false;
    if (!PaintsOverParent()) return FUpdating;
    if (FOwnerControl) {
        // The own flag decides alone once it is set, or while the owner is being destroyed.
        if (OwnerDestroying() || FUpdating) return FUpdating;
        TWinControl* parent = FOwnerControl->Parent();
        return parent && PerformCommand(parent, scmGetUpdating, 0) != 0;
    }
    if (TCustomForm* form = ProviderForm(FOwnerObject)) {
        TWinControl* parent = form->Parent();
        return parent && PerformCommand(parent, scmGetUpdating, 0) != 0;
    }
    return FUpdating;
}

// Needs a section, a manager that is not being destroyed, a valid skin index and a living owner.
// With CheckSkinActive, the manager's skin data must also be active.
bool TsCommonData::Skinned(bool CheckSkinActive) const {
    TsSkinManager* manager = SkinManager();
    if (FSkinSection.empty() || !manager || manager->HasState(csDestroying)) return false;
    if (!manager->IsValidSkinIndex(SkinIndex) || OwnerDestroying()) return false;
    return !CheckSkinActive || manager->SkinData->Active;
}

// Re-resolves every index from the current section and marks the background stale. CtrlSkinState
// is rebuilt from zero, so a locked bit set by BeginUpdate is dropped here. Without an active
// manager, SkinIndex becomes -1 and the textures follow it.
void TsCommonData::UpdateIndexes() {
    // The designer's frame case is left out: the toolkit has no design state.
    BGChanged = true;
    TsSkinManager* manager = SkinManager();
    SkinIndex = manager && manager->Active() ? manager->GetSkinIndex(FSkinSection) : -1;
    UpdateBGType();
    CtrlSkinState = 0;
    if (SkinIndex >= 0) {
        BorderIndex = manager->gd[SkinIndex].BorderIndex;
        Texture = manager->GetTextureIndex(SkinIndex, FSkinSection, L"PATTERN");
        HotTexture = manager->GetTextureIndex(SkinIndex, FSkinSection, L"HOTPATTERN");
        UpdateCtrlSkinState(false);
    } else {
        Texture = HotTexture = -1;
    }
}

// Gradient bits come from the first gradient's Mode1 (0 vertical, 1 horizontal, 2 both), and only
// when the section has a gradient weight and entries. For example, GradientPercent 50, Mode1 2 and
// ImagePercent 0 give horizontal and vertical, without the texture bit.
void TsCommonData::UpdateBGType() {
    BGType = 0;
    TsSkinManager* manager = SkinManager();
    if (!manager || !manager->IsValidSkinIndex(SkinIndex)) return;
    const TsGeneralData& section = manager->gd[SkinIndex];
    if (section.GradientPercent != 0 && section.GradientArray && !section.GradientArray->empty()) {
        switch ((*section.GradientArray)[0].Mode1) {
            case 0: BGType |= kBgGradientVert; break;
            case 1: BGType |= kBgGradientHorz; break;
            case 2: BGType |= kBgGradientHorz | kBgGradientVert; break;
            default: break;
        }
    }
    if (section.ImagePercent != 0) BGType |= kBgTexture;
}

// The section is always initialised. Colours are applied and the form notified only for a skinned,
// parented control that has finished loading.
void TsCommonData::Loaded() {
    InitSkinSection();
    if (Skinned(false) && FOwnerControl && FOwnerControl->Parent() && !OwnerLoading()) {
        if (OwnerWinControl()) NotifyFormOfControl(FOwnerControl);
        UpdateOwnerColors(false);
    }
}

// An existing section is only re-resolved. Otherwise the kind's default is used, falling back to
// the owner's class name. It is set through SetSkinSection, so it is upper-cased and the owner is
// told. With neither a default nor an owner, it becomes "UNKNOWN".
void TsCommonData::InitSkinSection() {
    if (!FSkinSection.empty()) {
        UpdateIndexes();
        return;
    }
    std::wstring section = DefaultSectionOfKind(COC);
    if (section.empty() && FOwnerObject) section = FOwnerObject->ClassName();
    SetSkinSection(section);
}

// Begins nest by count. Every begin sets the flag and the locked bit, and sends scmBeginUpdate to
// the owner control, or to the provider's form when it has a handle.
void TsCommonData::BeginUpdate() {
    ++FUpdateCount;
    FUpdating = true;
    CtrlSkinState |= kStateLocked;
    if (FOwnerControl)
        PerformCommand(FOwnerControl, scmBeginUpdate, 0);
    else if (TCustomForm* form = ProviderForm(FOwnerObject); form && form->HandleAllocated())
        SendMessageW(form->Handle(), SM_SKINCMD, SkinCommand(scmBeginUpdate), 0);
}

// The flag and the locked bit are cleared on every call, even while the count stays above zero.
// Only the end that reaches zero sends scmEndUpdate and repaints. For example, after two begins,
// the first end leaves the count at 1 and returns early.
void TsCommonData::EndUpdate(bool Repaint) {
    // An end without its begin leaves the count at 0, so that it cannot end a
    // later update early.
    if (FUpdateCount > 0) --FUpdateCount;
    FUpdating = false;
    CtrlSkinState &= static_cast<WORD>(~kStateLocked);
    if (FUpdateCount > 0) return;
    if (FOwnerControl)
        PerformCommand(FOwnerControl, scmEndUpdate, 0);
    else if (TCustomForm* form = ProviderForm(FOwnerObject); form && form->HandleAllocated())
        SendMessageW(form->Handle(), SM_SKINCMD, SkinCommand(scmEndUpdate), 0);
    if (Repaint) Invalidate();
}

// For a control, nothing happens while it is being destroyed or loading. The background is marked
// stale even when the control is not yet ready to draw. Windowed controls redraw their frame and
// all children; graphic ones repaint. A provider redraws its form.
void TsCommonData::Invalidate() {
    constexpr UINT flags = RDW_FRAME | RDW_ALLCHILDREN | RDW_ERASE | RDW_INVALIDATE;
    if (FOwnerControl) {
        if (OwnerDestroying() || OwnerLoading()) return;
        BGChanged = true;
        if (!ControlIsReady(FOwnerControl)) return;
        if (TWinControl* control = OwnerWinControl())
            RedrawControl(control, flags);
        else
            FOwnerControl->Repaint();
    } else if (TCustomForm* form = ProviderForm(FOwnerObject)) {
        BGChanged = true;
        RedrawControl(form, flags);
    }
}

// True means a move needs a repaint. Urgent painting, an unskinned or disabled owner, or no owner
// control always give true. Opaque sections give false. Partly transparent ones follow the
// parent's answer to scmNeedsRepaintOnMove.
bool TsCommonData::RepaintIfMoved() const {
    if (UrgentPainting || !Skinned() || !FOwnerControl || !FOwnerControl->Enabled()) return true;
    if (SkinManager()->gd[SkinIndex].Transparency <= 0) return false;
    TWinControl* parent = FOwnerControl->Parent();
    return parent && parent->HandleAllocated() && SendSkinCommand(parent->Handle(), scmNeedsRepaintOnMove, 0) != 0;
}

// The locked bit does not count here; only animation, a background that is not plain, or the
// active state do.
bool TsCommonData::PaintsOverParent() const {
    return AnimationInProgress || (CtrlSkinState & kStatePlainBg) == 0 || IsActiveState();
}

// Only skinned edit-like controls take skin colours: the section colour and state 0's font colour,
// each shifted by hue and saturation. Each is set only when it is not custom and actually differs,
// which avoids needless change notices.
void TsCommonData::UpdateOwnerColors(bool Repaint) {
    auto* control = FOwnerControl;
    if (control && IsEditLikeKind(COC) && Skinned()) {
        const TsGeneralData& section = SkinManager()->gd[SkinIndex];
        const TColor color = ChangedColor(section.Color, FHUEOffset, FSaturation);
        const TColor font = ChangedColor(section.Props[0].FontColor.Color, FHUEOffset, FSaturation);
        if (!FCustomColor && control->Color() != color) control->SetColor(color);
        if (!FCustomFont && control->Font()->Color() != font) control->Font()->SetColor(font);
    }
    if (Repaint) Invalidate();
}

// The background is complex when the border's opposite widths add to more than 20; for example, WL
// 12 and WR 10 give 22. Otherwise it depends on transparency. Fully see-through follows the
// parent's plain bit and is complex without a parent. Opaque is complex only with an image or
// gradient. Anything between is always complex.
bool TsCommonData::IsComplexBackground() const {
    TsSkinManager* manager = SkinManager();
    if (!manager || !manager->IsValidSkinIndex(SkinIndex)) return false;
    if (BorderIndex >= 0 && BorderIndex < static_cast<int>(manager->ma.size())) {
        const TsMaskData& md = manager->ma[BorderIndex];
        if (md.WL + md.WR > 20 || md.WT + md.WB > 20) return true;
    }
    const TsGeneralData& section = manager->gd[SkinIndex];
    switch (section.Transparency) {
        case 100: {
            TWinControl* parent = FOwnerControl ? FOwnerControl->Parent() : nullptr;
            if (!parent) return true;
            return (PerformCommand(parent, scmCtrlState, 0) & kStatePlainBg) == 0;
        }
        case 0: return section.ImagePercent != 0 || section.GradientPercent != 0;
        default: return true;
    }
}

// The plain-background bit is cleared, then set only for containers with a simple background.
// Containers are frames, panels, forms and the classes named TScrollBox or TPageControl. With
// Recursive, each child recomputes through scmCtrlState with lParam 1. Provider forms are plain
// unless complex or an MDI parent.
void TsCommonData::UpdateCtrlSkinState(bool Recursive) {
    CtrlSkinState &= static_cast<WORD>(~kStatePlainBg);
    if (FOwnerControl) {
        const std::wstring cls = FOwnerControl->ClassName();
        const bool container = dynamic_cast<TCustomFrame*>(FOwnerControl) || IsPanel(FOwnerControl) ||
                               dynamic_cast<TCustomForm*>(FOwnerControl) || cls == L"TScrollBox" ||
                               cls == L"TPageControl";
        if (container && !IsComplexBackground()) CtrlSkinState |= kStatePlainBg;
        if (TWinControl* control = OwnerWinControl(); Recursive && control)
            for (int i = 0; i < control->ControlCount(); ++i) PerformCommand(control->Controls(i), scmCtrlState, 1);
    } else if (TCustomForm* form = ProviderForm(FOwnerObject)) {
        if (!IsComplexBackground() && form->FormStyle() != fsMDIForm) CtrlSkinState |= kStatePlainBg;
    }
}

// Without a skin, the colour is the owner control's, else the provider form's, else the same value
// StateBgColor calls kBtnFace.
TColor TsCommonData::FallbackColor() const {
    if (FOwnerControl) return FOwnerControl->Color();
    if (TCustomForm* form = ProviderForm(FOwnerObject)) return form->Color();
    return static_cast<TColor>(0xFF00000F);
}

// Any state above 0 uses the second state, but only when the section has more than one state.
// Opaque gives the state colour, or the fallback when custom. Fully see-through gives the parent's
// background. A transparency of 40 passes 0.4 to MixColors.
TColor TsCommonData::StateBgColor(int State, HWND Wnd) const {
    constexpr TColor kBtnFace = static_cast<TColor>(0xFF00000F);
    if (!Skinned()) return FallbackColor();
    const TsGeneralData& section = SkinManager()->gd[SkinIndex];
    const TsGenState& props = section.Props[State > 0 && section.States > 1 ? 1 : 0];
    const TColor c = props.Color;
    const int t = props.Transparency;
    if (t == 0) return FCustomColor ? FallbackColor() : c;
    if (!FOwnerControl && !Wnd) return kBtnFace;
    const TColor parent = FOwnerControl ? GetControlBgColor(FOwnerControl->Parent()) : GetWindowBgColor(GetParent(Wnd));
    if (t == 100) return parent;
    // The parent shows through by the transparency.
    return MixColors(parent, c, t / 100.0);
}

// Kind 1 means a plain FillColor; Kind 2 means the cache bitmap at the given offsets. With
// DrawRequested, the result is also painted into TargetDC at once. Any nonzero State uses the
// section's hot values.
void TsCommonData::FillBackgroundInfo(TBackgroundInfo& BgInfo, int State, HWND Wnd) {
    TsSkinManager* manager = SkinManager();
    if (!Skinned() || FCustomColor) {
        BgInfo.Kind = 1;
        BgInfo.FillColor = FallbackColor();
        return;
    }
    const TsGeneralData& section = manager->gd[SkinIndex];
    const int transparency = State == 0 ? section.Transparency : section.HotTransparency;
    const int gradient = State == 0 ? section.GradientPercent : section.HotGradientPercent;
    const int image = State == 0 ? section.ImagePercent : section.HotImagePercent;
    // A fully see-through control uses the parent's background when its own cache cannot be used:
    // plain background, no cache, or a stale one. The parent bitmap's offsets are shifted by the
    // control's position. For example, a control at (10, 20) adds 10 and 20.
    if (transparency == 100 && ((CtrlSkinState & kStatePlainBg) != 0 || !FCacheBmp || BGChanged)) {
        // See-through: what lies behind is the parent's.
        TControl* self = FOwnerControl ? FOwnerControl : ProviderForm(FOwnerObject);
        TWinControl* parent = self ? self->Parent() : nullptr;
        POINT pos{};
        if (parent) {
            pos = {self->Left(), self->Top()};
            GetBgInfoFromControl(BgInfo, parent, BgInfo.DrawRequested);
        } else if (Wnd) {
            HWND parentWnd = GetParent(Wnd);
            RECT r{};
            GetWindowRect(Wnd, &r);
            pos = {r.left, r.top};
            ScreenToClient(parentWnd, &pos);
            GetBgInfoFromWindow(BgInfo, parentWnd, false);
        } else {
            BgInfo.Kind = 1;
            BgInfo.FillColor = manager->GetGlobalColor();
            return;
        }
        if (BgInfo.Kind == 2) {
            BgInfo.OffsetX += pos.x;
            BgInfo.OffsetY += pos.y;
        }
        return;
    }
    // Opaque without a gradient or image gives a plain state colour, drawn at once when requested.
    // With either, FillColor becomes the global colour and the cache bitmap below is handed out.
    if (transparency == 0) {
        if (gradient <= 0 && image < 1) {
            BgInfo.Kind = 1;
            BgInfo.Bitmap = FCacheBmp.get();
            BgInfo.FillColor = StateBgColor(State, Wnd);
            if (BgInfo.DrawRequested) FillRectWithColor(BgInfo.TargetDC, BgInfo.Rect, BgInfo.FillColor);
            return;
        }
        BgInfo.FillColor = manager->GetGlobalColor();
    }
    // Without a cache bitmap, there is nothing to copy, so the fill colour is fuchsia.
    if (!FCacheBmp) {
        BgInfo.Kind = 1;
        BgInfo.FillColor = clFuchsia;
        return;
    }
    BgInfo.Kind = 2;
    // Drawing copies the cache from the caller's offsets. Otherwise the caller receives the bitmap
    // with the offsets reset to 0.
    if (BgInfo.DrawRequested) {
        const RECT& r = BgInfo.Rect;
        BitBlt(BgInfo.TargetDC, r.left, r.top, r.right - r.left, r.bottom - r.top, FCacheBmp->Canvas()->Handle(),
               BgInfo.OffsetX, BgInfo.OffsetY, SRCCOPY);
    } else {
        BgInfo.Bitmap = FCacheBmp.get();
        BgInfo.OffsetX = BgInfo.OffsetY = 0;
    }
}

// Walks up the parents, asking each window for its skin index. A parent more than 50% transparent
// that has its own parent passes the question upward. The first other parent gives its index only
// when its section gives its own font. A missing handle, manager or valid index returns
// DefaultIndex.
int FindFontSkinIndex(TControl* Control, int DefaultIndex, TsSkinManager* Manager) {
    while (Control) {
        TWinControl* parent = Control->Parent();
        if (!parent || !parent->HandleAllocated() || !Manager) return DefaultIndex;
        TacSectionInfo info;
        info.SkinIndex = -1;
        SendMessageW(parent->Handle(), SM_SKINCMD, SkinCommand(scmGetSkinIndex),
                     reinterpret_cast<LPARAM>(&info.SkinIndex));
        if (info.SkinIndex < 0 || !Manager->IsValidSkinIndex(info.SkinIndex)) return DefaultIndex;
        const TsGeneralData& section = Manager->gd[info.SkinIndex];
        if (section.Transparency > 50 && parent->Parent()) {
            Control = parent;
            continue;
        }
        return section.GiveOwnFont ? info.SkinIndex : DefaultIndex;
    }
    return DefaultIndex;
}

// The parent's answer to scmNeedsRepaintOnMove, or 0 without a parent handle.
LRESULT TsCommonData::ParentRepaintsOnMove() const {
    TWinControl* parent = FOwnerControl ? FOwnerControl->Parent() : nullptr;
    if (!parent || !parent->HandleAllocated()) return 0;
    return SendSkinCommand(parent->Handle(), scmNeedsRepaintOnMove, 0);
}

// The glow is hidden when the mouse has left, the left button is down, or a click comes while a
// glow shows. Otherwise it is re-shown around the screen rectangle and its visible part. The owner
// window is the control's form; an MDI child is replaced by the MDI provider's form, and an
// embedded form by its outer form.
void TsCommonData::RefreshGlow(bool Clicked, HWND Wnd) {
    TsSkinManager* manager = SkinManager();
    if (!manager || !manager->AllowGlowing() || !manager->IsValidSkinIndex(SkinIndex)) return;
    const TsGeneralData& section = manager->gd[SkinIndex];
    if (section.GlowCount < 1) return;
    RECT rect{}, visible{};
    HWND ownerWnd = nullptr;
    if (FOwnerControl) {
        const bool pressed = FOwnerControl->ControlState().Contains(csLButtonDown);
        if (!FMouseAbove || pressed || (Clicked && GlowID != -1)) {
            HideGlowEffect(GlowID);
            GlowID = -1;
            return;
        }
        TCustomForm* form = GetParentForm(FOwnerControl, false);
        if (form && form->FormStyle() == fsMDIChild) {
            if (TObject* mdi = SkinnedWindows().mdiProvider ? SkinnedWindows().mdiProvider() : nullptr)
                form = ProviderFormOf(mdi);
        }
        if (form && form->Parent()) {
            if (TCustomForm* outer = GetParentForm(form->Parent(), false)) form = outer;
        }
        if (!form || !form->HandleAllocated()) return;
        ownerWnd = form->Handle();
        if (TWinControl* control = OwnerWinControl()) {
            if (!control->HandleAllocated()) return;
            HWND measured = control->Handle();
            GetWindowRect(measured, &rect);
            WindowFrameDc dc(measured);
            GetClipBox(dc.get(), &visible);
        } else {
            // A graphic control is measured through its parent. The visible part is the parent's
            // clip box intersected with the bounds, made relative to the control. For example,
            // bounds (10,10,60,30) and clip (0,0,40,100) give (10,10,40,30), then (0,0,30,20).
            TWinControl* parent = FOwnerControl->Parent();
            if (!parent || !parent->HandleAllocated()) return;
            HWND measured = parent->Handle();
            const RECT bounds = FOwnerControl->BoundsRect();
            POINT origin{bounds.left, bounds.top};
            ClientToScreen(measured, &origin);
            rect = {origin.x, origin.y, origin.x + bounds.right - bounds.left, origin.y + bounds.bottom - bounds.top};
            WindowDc dc(measured);
            RECT clip{};
            GetClipBox(dc.get(), &clip);
            IntersectRect(&visible, &clip, &bounds);
            OffsetRect(&visible, -bounds.left, -bounds.top);
        }
    } else if (Wnd) {
        ownerWnd = GetTopParentWindow(Wnd);
        GetWindowRect(Wnd, &rect);
        WindowFrameDc dc(Wnd);
        GetClipBox(dc.get(), &visible);
    } else {
        return;
    }
    // The previous glow is hidden first, so at most one glow per data is listed. GlowID becomes -1
    // when ShowGlowEffect fails.
    HideGlowEffect(GlowID);
    GlowID = ShowGlowEffect(rect, visible, FSkinSection, L"GLOW", section.GlowMargin, 255, ownerWnd, manager);
}

// Creates the cache when missing, and turns a device-dependent one into a 32-bit DIB. It is
// resized only when its size differs from the owner's, with negative sizes taken as 0. Without an
// owner control, it is left at its size.
void TsCommonData::SizeCacheBmp() {
    if (!FCacheBmp) FCacheBmp = CreateBmp32(0, 0);
    if (FCacheBmp->HandleType() == bmDDB) {
        FCacheBmp->SetPixelFormat(pf32bit);
        FCacheBmp->SetHandleType(bmDIB);
    }
    if (!FOwnerControl) return;
    const int w = std::max(FOwnerControl->Width(), 0), h = std::max(FOwnerControl->Height(), 0);
    if (FCacheBmp->Width() != w || FCacheBmp->Height() != h) FCacheBmp->SetSize(w, h);
}

// The widest side of the border mask. It is 0 without a valid mask, or when DrawMode has bit 0x2
// set.
int TsCommonData::MaxBorderWidth() const {
    TsSkinManager* manager = SkinManager();
    if (!manager || BorderIndex < 0 || BorderIndex >= static_cast<int>(manager->ma.size())) return 0;
    const TsMaskData& md = manager->ma[BorderIndex];
    if ((md.DrawMode & 0x2) != 0) return 0;
    return std::max({md.WT, md.WL, md.WR, md.WB});
}

// Takes the parent control's background, else the native parent window's. Failing both, or when
// unskinned, an empty record carries the state-0 colour.
void TsCommonData::ParentCacheInfo(TCacheInfo& CI) const {
    if (Skinned() && FOwnerControl) {
        TBackgroundInfo info;
        if (TWinControl* parent = FOwnerControl->Parent()) {
            GetBgInfoFromControl(info, parent, false);
            BgInfoToCacheInfo(info, CI);
            return;
        }
        if (TWinControl* control = OwnerWinControl(); control && control->HandleAllocated()) {
            GetBgInfoFromWindow(info, GetParent(control->Handle()), false);
            BgInfoToCacheInfo(info, CI);
            return;
        }
    }
    CI = TCacheInfo{};
    CI.FillColor = StateBgColor(0, nullptr);
}

// A null window, or one without a parent, gives EmptyCacheInfo.
void ParentCacheInfoOfWnd(HWND Wnd, TCacheInfo& CI) {
    HWND parent = Wnd ? GetParent(Wnd) : nullptr;
    if (!parent) {
        CI = EmptyCacheInfo;
        return;
    }
    TBackgroundInfo info;
    GetBgInfoFromWindow(info, parent, false);
    BgInfoToCacheInfo(info, CI);
}

// A disabled, destroying, designing or ownerless control is never active. Otherwise it is active
// with the focus flag, or when it holds the focus window (panels excepted), or when the mouse is
// above a hover kind.
bool TsCommonData::IsActiveState() const {
    if (!FOwnerControl || OwnerDestroying() || !FOwnerControl->Enabled() || FOwnerControl->HasState(csDesigning))
        return false;
    if (FFocused) return true;
    if (TWinControl* control = OwnerWinControl();
        control && control->HandleAllocated() && control->Handle() == GetFocus())
        return !IsPanel(control);
    return FMouseAbove && !IsNoHoverKind(COC);
}

namespace {

// The colour children see behind a skinned control (scmGetBgColor). The
// transparency counts in 256ths here.
TColor ChildBgColor(TsCommonData* sd) {
    // Per channel, (t*(p-c)+256*c)>>8, clamped to 0 to 255. For example, t 64, parent 200 and own
    // 100 give (6400+25600)>>8 = 125. The high byte comes from the parent's colour.
    TControl* owner = sd->FOwnerControl;
    const TColor own = ColorToRGB(owner->Color());
    if (!sd->Skinned()) return own;
    const TsGeneralData& section = sd->SkinManager()->gd[sd->SkinIndex];
    const int t = section.Transparency;
    if (t == 0) return section.Color;
    TWinControl* parent = owner->Parent();
    TColor p = own;
    if (parent && parent->HandleAllocated())
        p = static_cast<TColor>(SendSkinCommand(parent->Handle(), scmGetBgColor, 0));
    // A parent answer of fuchsia with a zero high byte is replaced by the parent's own Color.
    if (t == 100) return parent && (p & 0xFFFFFF) == clFuchsia && (p >> 24) == 0 ? parent->Color() : p;
    const uint32_t pu = static_cast<uint32_t>(p), cu = static_cast<uint32_t>(section.Color);
    uint32_t result = pu & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const int pc = (pu >> shift) & 0xFF, cc = (cu >> shift) & 0xFF;
        result |= static_cast<uint32_t>(std::clamp((t * (pc - cc) + 256 * cc) >> 8, 0, 255)) << shift;
    }
    return static_cast<TColor>(result);
}

// A manager being destroyed is forgotten, indexes are reset, updating is set and the cache
// emptied. Edit-like windows take fixed colours unless custom, then their frame is redrawn. Other
// windowed controls reset the font colour of their child labels.
void RemoveSkin(TsCommonData* sd) {
    if (sd->FSkinManager && sd->FSkinManager->HasState(csDestroying)) sd->FSkinManager = nullptr;
    sd->BorderIndex = sd->SkinIndex = sd->Texture = sd->HotTexture = -1;
    sd->FUpdating = true;
    if (sd->FCacheBmp) sd->FCacheBmp->SetSize(0, 0);
    auto* control = dynamic_cast<TWinControl*>(sd->FOwnerControl);
    if (!control) return;
    if (IsEditLikeKind(sd->COC)) {
        if (!sd->FCustomColor) control->SetColor(static_cast<TColor>(0xFF000005));
        if (!sd->FCustomFont) control->Font()->SetColor(static_cast<TColor>(0xFF000008));
        RedrawControl(control, RDW_FRAME | RDW_INVALIDATE);
        return;
    }
    for (int i = 0; i < control->ControlCount(); ++i)
        if (auto* label = dynamic_cast<TCustomLabel*>(control->Controls(i)))
            label->Font()->SetColor(static_cast<TColor>(0xFF000008));
}

// The background is marked stale only when the move needs a repaint. The window is redrawn when
// asked. Children are told scmMoved with argument 0, and only when a repaint is needed.
void Moved(TsCommonData* sd, bool redraw) {
    const bool repaint = sd->RepaintIfMoved();
    sd->BGChanged = sd->BGChanged || repaint;
    auto* control = dynamic_cast<TWinControl*>(sd->FOwnerControl);
    if (!control) return;
    if (redraw) RedrawControl(control, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_NOERASE | RDW_NOINTERNALPAINT);
    if (!repaint) return;
    for (int i = 0; i < control->ControlCount(); ++i)
        if (TControl* child = control->Controls(i); !child->HasState(csDestroying))
            PerformCommand(child, scmMoved, 0, 0);
}

void HideGlow(TsCommonData* sd) {
    HideGlowEffect(sd->GlowID);
    sd->GlowID = -1;
}

}  // namespace

// Returns true only for the cases answered here. Skin changed, remove and refresh act only when
// lParam is this data's manager, so a broadcast from another manager is ignored.
bool HandleSkinCommand(TMessage& Message, TsCommonData* SkinData) {
    if (!SkinData || Message.Msg != SM_SKINCMD) return false;
    TsCommonData* sd = SkinData;
    const WORD command = HIWORD(Message.WParam), argument = LOWORD(Message.WParam);
    const bool fromManager = Message.LParam == reinterpret_cast<LPARAM>(sd->SkinManager());
    switch (command) {
        case scmSkinChanged:
            if (fromManager) {
                sd->UpdateIndexes();
                sd->UpdateCtrlSkinState(false);
            }
            return false;
        case scmRemoveSkin:
            if (fromManager) RemoveSkin(sd);
            return false;
        case scmRefresh:
            if (fromManager) {
                sd->BGChanged = true;
                sd->SetUpdating(false);
                sd->UpdateOwnerColors(true);
                sd->UpdateCtrlSkinState(false);
            }
            return false;
        case scmIsSkinned: Message.Result = 1; return true;
        // The argument is the low word of wParam: 1 sets the flag, any other value clears it.
        case scmSetUpdating: sd->FUpdating = argument == 1; return false;
        case scmSetUrgentPainting: sd->UrgentPainting = argument == 1; return false;
        // Answers true while either the background is stale or the data is updating.
        case scmGetUpdating: Message.Result = sd->BGChanged || sd->FUpdating; return true;
        case scmGetHalfVisible: Message.Result = sd->HalfVisible; return true;
        case scmSectionUpdated:
            if (UpperCase(sd->FSkinSection) == UpdatedSectionName) sd->Invalidate();
            return false;
        case scmSetSection:
            if (Message.LParam) sd->SetSkinSection(reinterpret_cast<TacSectionInfo*>(Message.LParam)->Name);
            return false;
        case scmBgChanged: sd->BGChanged = true; return false;
        // A fully see-through, parented control passes on its parent's answer. Other controls
        // answer 1 with any gradient or image, or when RepaintIfMoved says so. The answer is
        // written to both LParam and Result.
        case scmNeedsRepaintOnMove: {
            if (sd->SkinIndex < 0) return false;
            TsSkinManager* manager = sd->SkinManager();
            if (!manager || !manager->IsValidSkinIndex(sd->SkinIndex)) return false;
            const TsGeneralData& section = manager->gd[sd->SkinIndex];
            LRESULT r;
            if (section.Transparency == 100 && sd->FOwnerControl && sd->FOwnerControl->Parent())
                r = sd->ParentRepaintsOnMove();
            else
                r = (section.GradientPercent + section.ImagePercent > 0 || sd->RepaintIfMoved()) ? 1 : 0;
            Message.LParam = r;
            Message.Result = r;
            return true;
        }
        case scmMoved: Moved(sd, argument == 1); return false;
        case scmGetBgColor:
            if (!sd->FOwnerControl) return false;
            Message.Result = static_cast<LRESULT>(static_cast<uint32_t>(ChildBgColor(sd)));
            return true;
        case scmSetHalfVisible: sd->HalfVisible = true; return false;
        case scmGetSkinIndex:
            if (Message.LParam) *reinterpret_cast<int*>(Message.LParam) = sd->SkinIndex;
            return true;
        case scmGetBgInfo:
            if (Message.LParam) sd->FillBackgroundInfo(*reinterpret_cast<TBackgroundInfo*>(Message.LParam), 0, nullptr);
            return true;
        // An lParam of 1 recomputes the state recursively; any other value asks for the current
        // state bits.
        case scmCtrlState:
            if (Message.LParam == 1)
                sd->UpdateCtrlSkinState(true);
            else
                Message.Result = sd->CtrlSkinState;
            return true;
        // A nonzero DC sets the printing bit; null clears it. Either way the DC is stored.
        case scmSetPrintDC:
            if (Message.LParam != 0)
                sd->CtrlSkinState |= kStatePrinting;
            else
                sd->CtrlSkinState &= static_cast<WORD>(~kStatePrinting);
            sd->PrintDC = reinterpret_cast<HDC>(Message.LParam);
            return true;
        case scmGetApplication: Message.Result = reinterpret_cast<LRESULT>(Application); return false;
        default: return false;
    }
}

// Skin commands are passed on to HandleSkinCommand. Every other case returns false, except
// WM_UPDATEUISTATE for a skinned control.
bool HandleCommonMessage(TMessage& Message, TsCommonData* SkinData) {
    if (!SkinData) return false;
    if (Message.Msg == SM_SKINCMD) return HandleSkinCommand(Message, SkinData);
    TsCommonData* sd = SkinData;
    TControl* owner = sd->FOwnerControl;
    auto* control = dynamic_cast<TWinControl*>(owner);
    const bool designing = owner && owner->HasState(csDesigning);
    switch (Message.Msg) {
        // A move that needs a repaint tells the owner itself, with redraw argument 1, and drops
        // the glow.
        case WM_MOVE:
            if (sd->RepaintIfMoved()) {
                sd->BGChanged = true;
                if (owner) PerformCommand(owner, scmMoved, 0, 1);
                HideGlow(sd);
            }
            return false;
        // For sections with a gradient, children anchored to neither the right nor the bottom are
        // told scmMoved with redraw. The glow is hidden on any resize of a skinned control.
        case WM_SIZE:
            if (sd->Skinned()) {
                sd->BGChanged = true;
                TsSkinManager* manager = sd->SkinManager();
                if (control && sd->SkinIndex >= 0 && sd->SkinIndex < static_cast<int>(manager->gd.size()) &&
                    manager->gd[sd->SkinIndex].GradientPercent >= 1)
                    for (int i = 0; i < control->ControlCount(); ++i) {
                        TControl* child = control->Controls(i);
                        if (child->HasState(csDestroying) || child->Anchors().Contains(akRight) ||
                            child->Anchors().Contains(akBottom))
                            continue;
                        PerformCommand(child, scmMoved, 0, 1);
                    }
                HideGlow(sd);
            }
            return false;
        // Only focusable tab stops are handled. Gaining focus redraws an edit's frame only when
        // its section has more than one state; losing focus does so only when it is visible.
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            if (control && control->CanFocus() && control->TabStop()) {
                const bool focus = Message.Msg == WM_SETFOCUS;
                sd->BGChanged = true;
                sd->FFocused = focus;
                const bool repaintFrame =
                    focus ? sd->Skinned() && sd->SkinManager()->gd[sd->SkinIndex].States > 1 : control->Visible();
                if (IsEditLikeKind(sd->COC) && repaintFrame) RedrawControl(control, RDW_FRAME | RDW_INVALIDATE);
            }
            return false;
        // Hover and focus flags are cleared; the glow goes only when the owner is now disabled.
        case WM_FONTCHANGE:
        case CM_ENABLEDCHANGED:
            sd->FMouseAbove = sd->FFocused = false;
            if (owner && !owner->Enabled()) HideGlow(sd);
            return false;
        case WM_CONTEXTMENU:
            // The owner's popup menu is drawn by the skin while the manager is active.
            if (owner && owner->PopupMenu()) {
                if (TsSkinManager* manager = sd->SkinManager())
                    if (SkinnedWindows().hookPopupMenu && manager->SkinableMenus())
                        SkinnedWindows().hookPopupMenu(manager->SkinableMenus(), owner->PopupMenu(), manager->Active());
            }
            return false;
        // A skinned control answers true. An unskinned window with themes enabled has its theme
        // reset with null names.
        case WM_UPDATEUISTATE:
            if (sd->Skinned()) return true;
            if (control && control->HandleAllocated() && ThemeServices().ThemesEnabled() && SetWindowThemeProc)
                SetWindowThemeProc(control->Handle(), nullptr, nullptr);
            return false;
        case WM_PARENTNOTIFY:
            if (LOWORD(Message.WParam) == WM_CREATE && control) NotifyFormOfControl(control);
            return false;
        case CM_VISIBLECHANGED:
            if (sd->FCacheBmp) {
                if (Message.WParam != 0) {
                    sd->SetUpdating(false);
                    sd->BGChanged = true;
                } else {
                    sd->FCacheBmp->SetSize(0, 0);
                }
            }
            return false;
        // With a default manager, a windowed control becomes the active control, may glow, and
        // edits with several states repaint their frame. Otherwise only the hover flag is set.
        case CM_MOUSEENTER:
            if (designing || !sd->Skinned()) return false;
            if (control && DefaultSkinManager) {
                if (!IsNoHoverKind(sd->COC)) sd->FMouseAbove = true;
                if (control->HandleAllocated()) DefaultSkinManager->SetActiveControl(control->Handle());
                if (!IsNoGlowKind(sd->COC)) sd->RefreshGlow(false, nullptr);
                if (IsEditLikeKind(sd->COC) && sd->SkinManager()->gd[sd->SkinIndex].States > 1) {
                    sd->BGChanged = true;
                    if (control->HandleAllocated()) SendMessageW(control->Handle(), WM_NCPAINT, 0, 0);
                }
            } else if (!IsNoHoverKind(sd->COC)) {
                sd->FMouseAbove = true;
            }
            return false;
        case CM_MOUSELEAVE:
            if (designing || !sd->Skinned()) return false;
            if (!IsNoHoverKind(sd->COC)) sd->FMouseAbove = false;
            // Leaving clears every glow in the global list, not just this control's.
            if (!IsNoGlowKind(sd->COC)) ClearGlowEffects(false);
            if (IsEditLikeKind(sd->COC) && control && control->Visible()) {
                sd->BGChanged = true;
                if (control->HandleAllocated()) SendMessageW(control->Handle(), WM_NCPAINT, 0, 0);
            }
            return false;
        // A control becoming shown re-runs Loaded, so its section and colours are resolved again.
        case CM_SHOWINGCHANGED:
            if (owner && owner->Visible()) sd->Loaded();
            return false;
        default: return false;
    }
}
