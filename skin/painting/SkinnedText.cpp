/*
 * Draws text in a skin section's font colours, each copy with a transparent background: first the
 * outline copies one pixel to each side in the section's outline colours, then the main colour on
 * top. WriteSectionText takes an explicit section index and state. WriteControlText takes them
 * from a control's skin data and clips to R. It falls back to the canvas font colour when the
 * control is unskinned, has a custom font or has no valid section, and it adds glow and the
 * control's hue and saturation changes. The Compat entry points forward their arguments unchanged.
 */
#include "skin/painting/SkinnedText.h"

#include <algorithm>
#include <memory>

#include "imaging/ColorAdjustment.h"
#include "imaging/TextGlow.h"
#include "imaging/TextPainting.h"
#include "skin/data/sCommonData.h"
#include "skin/data/sSkinManager.h"
#include "toolkit/core/SysUtils.h"
#include "toolkit/graphics/Bitmap.h"
#include "toolkit/graphics/Canvas.h"
#include "toolkit/graphics/GdiScopes.h"
#include "toolkit/windows/Controls.h"

namespace {

// Outline copies in the order they are drawn: left, up, right, down.
struct Outline {
    // Pointer to the member that picks which outline colour of a TsFontColor this copy uses; dx
    // and dy are the copy's one-pixel shift.
    TColor TsFontColor::*color;
    int dx, dy;
};
constexpr Outline kOutlines[] = {
    {&TsFontColor::Left, -1, 0},
    {&TsFontColor::Top, 0, -1},
    {&TsFontColor::Right, 1, 0},
    {&TsFontColor::Bottom, 0, 1},
};

// R is taken by value, so the shift moves only this copy; each call sets the DC's text colour
// itself, so no copy inherits the previous copy's colour.
void DrawIn(HDC dc, const std::wstring& text, TColor color, RECT r, int dx, int dy, UINT flags) {
    SetTextColor(dc, static_cast<COLORREF>(ColorToRGB(color)));
    OffsetRect(&r, dx, dy);
    DrawTextStr(dc, text, r, flags);
}

// The kinds that take their parent's font section when see-through: check
// box, radio button and the web-style label.
bool TakesParentFontSection(int coc) { return coc == 32 || coc == 33 || coc == 74; }

}  // namespace

void WriteSectionText(TCanvas* Canvas, const std::wstring& Text, bool Enabled, const RECT& R, UINT Flags, int SkinIndex,
                      int State, TsSkinManager* Manager) {
    if (Text.empty() || !Canvas) return;
    if (!Manager) Manager = DefaultSkinManager;
    if (!Manager || !Manager->IsValidSkinIndex(SkinIndex)) return;
    const TsGeneralData& section = Manager->gd[static_cast<size_t>(SkinIndex)];
    HDC dc = Canvas->Handle();
    SetBkMode(dc, TRANSPARENT);
    if (!Enabled) {
        // Disabled text mixes the normal state's font colour with the section colour at 0.4 and
        // draws no outline copies.
        const TColor color = MixColors(section.Props[0].FontColor.Color, section.Color, 0.4);
        Canvas->Font()->SetColor(color);
        dc = Canvas->Handle();
        DrawIn(dc, Text, color, R, 0, 0, Flags);
        return;
    }
    // Only states 0 and 1 have font colours: a State above 1 uses the hot props and one below 0
    // the normal props. An outline colour of -1 means that copy is not drawn.
    const TsFontColor& fc = section.Props[std::clamp(State, 0, 1)].FontColor;
    for (const Outline& o : kOutlines)
        if (fc.*o.color != -1) DrawIn(dc, Text, fc.*o.color, R, o.dx, o.dy, Flags);
    DrawIn(dc, Text, fc.Color, R, 0, 0, Flags);
}

void WriteControlText(TCanvas* Canvas, const std::wstring& Text, bool Enabled, const RECT& R, UINT Flags,
                      TsCommonData* CommonData, bool Hot) {
    if (Text.empty() || !Canvas || !CommonData) return;
    const bool skinned = CommonData->Skinned();
    if (Hot && SameText(CommonData->SkinSection(), L"WEBBUTTON"))
        Canvas->Font()->SetStyle(Canvas->Font()->Style() | fsUnderline);
    // The canvas's objects are set before the DC's state is saved, so that
    // restoring it leaves the canvas's own objects selected.
    Canvas->Brush()->SetStyle(bsClear);
    HDC dc = Canvas->Handle();
    // The saved state is restored when this object goes out of scope, which undoes the clip and
    // background mode set next.
    const SavedDcState saved(dc);
    IntersectClipRect(dc, R.left, R.top, R.right, R.bottom);
    SetBkMode(dc, TRANSPARENT);

    if (!skinned || CommonData->FCustomFont) {
        if (Enabled) {
            DrawIn(dc, Text, Canvas->Font()->Color(), R, 0, 0, Flags);
        } else {
            // Disabled unskinned text is a highlight copy one pixel down and right, with the
            // shadow copy drawn over it at R.
            DrawIn(dc, Text, clBtnHighlight, R, 1, 1, Flags);
            DrawIn(dc, Text, clBtnShadow, R, 0, 0, Flags);
        }
        return;
    }

    TsSkinManager* manager = CommonData->SkinManager();
    const int s = Hot ? 1 : 0;
    int index = CommonData->SkinIndex;
    TControl* owner = CommonData->FOwnerControl;
    // A see-through graphic control, or one of the listed kinds, that keeps its parent's font
    // takes the index FindFontSkinIndex returns; the transparency tested is that of the control's
    // own section.
    if (owner && owner->ParentFont() && owner->Parent() &&
        (dynamic_cast<TGraphicControl*>(owner) || TakesParentFontSection(CommonData->COC)) &&
        manager->gd[static_cast<size_t>(index)].Props[s].Transparency > 0)
        index = FindFontSkinIndex(owner, index, manager);
    if (!manager->IsValidSkinIndex(index)) {
        DrawIn(dc, Text, Canvas->Font()->Color(), R, 0, 0, Flags);
        return;
    }
    // Hot picks props 1, otherwise props 0. Every colour drawn from here on goes through the hue
    // offset, then the saturation change; a zero for either skips that step.
    const TsGenState& state = manager->gd[static_cast<size_t>(index)].Props[s];
    const int hue = CommonData->FHUEOffset, saturation = CommonData->FSaturation;
    auto adjusted = [&](TColor color) {
        if (hue != 0) color = ChangeColorHue(hue, color);
        if (saturation != 0) color = ChangeColorSaturation(color, saturation);
        return color;
    };

    // The glow goes into the control's cache bitmap, not into dc, and is painted for disabled text
    // too; the mask is dropped afterwards.
    if (CommonData->FCacheBmp && state.GlowSize > 0) {
        std::unique_ptr<TBitmap> mask;
        PaintTextGlow(CommonData->FCacheBmp.get(), Text, R, Flags, kGlowLeft | kGlowUp | kGlowRight | kGlowDown,
                      state.GlowSize, adjusted(state.GlowColor), mask);
    }
    if (!Enabled) {
        const TsGenState& normal = manager->gd[static_cast<size_t>(index)].Props[0];
        // Disabled skinned text mixes the normal font colour with the manager's global colour, not
        // with the section colour.
        DrawIn(dc, Text, adjusted(MixColors(normal.FontColor.Color, manager->GetGlobalColor(), 0.4)), R, 0, 0, Flags);
        return;
    }
    const TsFontColor& fc = state.FontColor;
    for (const Outline& o : kOutlines)
        if (fc.*o.color != -1) DrawIn(dc, Text, adjusted(fc.*o.color), R, o.dx, o.dy, Flags);
    // DT_NOCLIP lifts only DrawText's own clipping; the clip rectangle set above still keeps the
    // text inside R.
    DrawIn(dc, Text, adjusted(fc.Color), R, 0, 0, Flags | DT_NOCLIP);
}

void WriteSectionTextCompat(TCanvas* Canvas, const std::wstring& Text, bool Enabled, const RECT& R, UINT Flags,
                            int SkinIndex, int State, TsSkinManager* Manager) {
    WriteSectionText(Canvas, Text, Enabled, R, Flags, SkinIndex, State, Manager);
}

// The trailing int is ignored.
void WriteControlTextCompat(TCanvas* Canvas, const std::wstring& Text, bool Enabled, const RECT& R, UINT Flags,
                            TsCommonData* CommonData, bool Hot, int) {
    WriteControlText(Canvas, Text, Enabled, R, Flags, CommonData, Hot);
}
