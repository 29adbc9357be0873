/*
 * Shapes a skinned form's window region and keeps its border window. CollectRegionCuts fills ArOR
 * with the corner rectangles the skin's border and title masks cut away, and RegionFromCuts, which
 * needs that list filled first, subtracts them from the form's bounding rectangle. UpdateRegion
 * chooses one of three shapes and sets it only when it differs from the window's present region,
 * while UpdateBorderForm makes or frees the border window as its conditions change.
 */
#include "skin/forms/FormRegion.h"

#include "imaging/WindowAnimation.h"
#include "skin/data/sCommonData.h"
#include "skin/data/sSkinManager.h"
#include "skin/forms/FrameGeometry.h"
#include "skin/forms/sSkinProvider.h"
#include "skin/painting/ItemPainting.h"
#include "toolkit/graphics/GdiScopes.h"
#include "toolkit/graphics/LayeredWindows.h"

namespace {

using UniqueRgn = UniqueGdiObject<HRGN>;

TsSkinManager* ManagerOf(const TsSkinProvider& provider) {
    return provider.FCommonData ? provider.FCommonData->SkinManager() : nullptr;
}

// Whether the window's present region has the same shape as Rgn.
bool SameAsWindowRegion(HWND wnd, HRGN rgn) {
    const UniqueRgn current(CreateRectRgn(0, 0, 0, 0));
    // A window without a region makes GetWindowRgn report ERROR, which counts as different, so a
    // first region is always set.
    if (GetWindowRgn(wnd, current.get()) == ERROR) return false;
    return EqualRgn(current.get(), rgn) != FALSE;
}

}  // namespace

void TsSkinProvider::CollectRegionCuts() {
    // Cleared first so no cut of an earlier skin remains; with no manager or form the list stays
    // empty and RegionFromCuts gives a plain rectangle.
    ArOR.clear();
    TsSkinManager* manager = ManagerOf(*this);
    if (!manager || !Form) return;
    const int width = CaptionWidth();
    const int border = FCommonData->BorderIndex;
    if (manager->IsValidImgIndex(border)) {
        const TsMaskData& mask = manager->ma[static_cast<size_t>(border)];
        AddCornerRgnRects(ArOR, width, mask, 0, false);
        // The bottom corners start mask.WB above the form's height; the title mask below adds top
        // cuts only.
        AddCornerRgnRects(ArOR, width, mask, Form->Height() - mask.WB, true);
    }
    const int title = TitleSkinIndex();
    if (manager->IsValidSkinIndex(title)) {
        const std::wstring& section = manager->gd[static_cast<size_t>(title)].ClassName;
        const int titleMask = manager->GetMaskIndex(title, section, L"BORDERSMASK");
        if (manager->IsValidImgIndex(titleMask))
            AddCornerRgnRects(ArOR, width, manager->ma[static_cast<size_t>(titleMask)], 0, false);
    }
}

HRGN TsSkinProvider::RegionFromCuts(int X, int Y) {
    // The caller owns the returned region. Cuts are shifted by X and Y: with X 10 a cut {0,0,3,1}
    // removes {10,0,13,1}.
    const int height = Form ? Form->Height() : 0;
    HRGN rgn = CreateRectRgn(X, Y, X + CaptionWidth(), Y + height);
    for (const RECT& cut : ArOR) {
        const UniqueRgn piece(CreateRectRgn(cut.left + X, cut.top + Y, cut.right + X, cut.bottom + Y));
        CombineRgn(rgn, rgn, piece.get(), RGN_DIFF);
    }
    return rgn;
}

void TsSkinProvider::ShadowSize(RECT& R) {
    TsSkinManager* manager = ManagerOf(*this);
    R = BorderForm && manager ? manager->FormShadowSize : RECT{};
}

bool TsSkinProvider::UpdateRegion(bool Repaint) {
    if (!FDrawNonClientArea || InMenu || !Form) return false;
    const HWND wnd = Form->Handle();
    const bool iconic = IsIconic(wnd) != FALSE;
    const bool sizing = (GetWindowLongW(wnd, GWL_STYLE) & WS_THICKFRAME) != 0;
    // A form without a frame gets a region only while iconic or resizable.
    if (!FormHasFrame() && !iconic && !sizing) return false;
    if (!FirstInitialized &&
        SendMessageW(wnd, kNoRegionQuery, kNoRegionAnswer, 0) == static_cast<LRESULT>(kNoRegionAnswer))
        return false;
    // A docked child loses any region it had and gets none.
    if (Form->Parent() && Form->DragKind() == dkDock) {
        if (GetWindowRgn(wnd, UniqueRgn(CreateRectRgn(0, 0, 0, 0)).get()) != ERROR) SetWindowRgn(wnd, nullptr, TRUE);
        return false;
    }

    RgnChanging = true;
    RECT r{};
    GetWindowRect(wnd, &r);
    const int width = r.right - r.left, height = r.bottom - r.top;
    UniqueRgn rgn;
    if (BorderForm) {
        // The form's own caption and frame lie under the border window.
        const int a = SysBorderWidth(wnd, BorderForm.get(), false);
        // With a of 8, a caption of 31 and a 1000 by 700 window this is {8,39,992,692}.
        rgn.reset(CreateRectRgn(a, a + SysCaptionHeight(Form), width - a, height - a));
    } else if (!IsZoomed(wnd) || Form->Constraints()->MaxWidth() > 0 || Form->Constraints()->MaxHeight() > 0 ||
               Form->FormStyle() == fsMDIChild) {
        // Cut rectangles are used unless the window is maximized without a size limit and is not
        // an MDI child.
        rgn.reset(RegionFromCuts(0, 0));
    } else {
        // Maximized: the frame that lies outside the monitor is cut away.
        const int b = SysBorderWidth(wnd, nullptr, false);
        // With b of 8 on a 1000 by 700 window: {8,8,992,692}.
        rgn.reset(CreateRectRgn(b, b, width - b, height - b));
    }
    // The region is set once: a region equal to the present one is not set
    // again, and nothing asks for it again until the frame changes, so a
    // frame paint that follows the change paints instead of setting the
    // region anew.
    RgnChanged = false;
    const bool set = !SameAsWindowRegion(wnd, rgn.get());
    if (set) SetWindowRgn(wnd, rgn.release(), Repaint ? TRUE : FALSE);  // the window owns the region now
    RgnChanging = false;
    return set;
}

void TsSkinProvider::UpdateBorderForm(bool Active) {
    // A border window is wanted only for an active, top-level, non-MDI form with a frame the
    // provider draws and extended borders allowed; anything else frees it.
    const bool wanted = Active && Form && FormHasFrame() && FDrawNonClientArea && !Form->Parent() &&
                        Form->FormStyle() != fsMDIChild && FAllowExtBorders;
    if (!wanted) {
        BorderForm.reset();
        return;
    }
    // An existing border window is kept, and none is made without a maker or when the maker gives
    // null.
    if (BorderForm || !MakeBorderForm) return;
    BorderForm = MakeBorderForm(this);
    if (!BorderForm) return;
    BorderForm->SkinData = FCommonData;
    // The shared skin data is marked changed and the new window placed at full alpha.
    if (FCommonData) FCommonData->BGChanged = true;
    BorderForm->UpdateExBordersPos(true, 255);
}

bool SetWindowInvisible(HWND Wnd, bool UseLayered) {
    if (UseLayered && LayeredWindowsAvailable()) {
        if (GetWindowLongW(Wnd, GWL_EXSTYLE) & WS_EX_LAYERED) return false;
        ChangeWindowExStyle(Wnd, WS_EX_LAYERED);
        if (auto attributes = LayeredWindowEntries().SetLayeredWindowAttributes) attributes(Wnd, 0, 1, LWA_ALPHA);
        return true;
    }
    SetWindowLongW(Wnd, GWL_STYLE, GetWindowLongW(Wnd, GWL_STYLE) & ~WS_VISIBLE);
    ChangeWindowExStyle(Wnd, 0, WS_EX_LAYERED);
    return false;
}
