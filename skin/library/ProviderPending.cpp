// The simplest bodies of the provider's members whose full behaviour comes
// with the frame painting, the caption buttons, the region and border
// window, the system menu and the MDI object. Each
// goes from here when its real body is written.
#include <windows.h>

#include "skin/library/sCommonData.h"
#include "skin/library/sSkinManager.h"
#include "skin/library/sSkinProvider.h"

// Frame painting: nothing is painted yet.
void TsSkinProvider::PaintFrameCache() {}

void RepaintFormFrame(TsSkinProvider* Provider) {
    if (Provider && Provider->Form && Provider->Form->HandleAllocated())
        RedrawWindow(Provider->Form->Handle(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
}

// Caption buttons: no images are looked up and no button animates yet.
void TsSkinProvider::UpdateButtonIndexes() {}
void TsSkinProvider::FreeButtonAnimations() {}

// Region and border window: the form keeps a rectangular window and gets
// no border window.
void TsSkinProvider::CollectRegionCuts() { ArOR.clear(); }

HRGN TsSkinProvider::RegionFromCuts(int X, int Y) {
    const int width = Form ? Form->Width() : 0, height = Form ? Form->Height() : 0;
    HRGN region = CreateRectRgn(X, Y, X + width, Y + height);
    for (const RECT& cut : ArOR) {
        HRGN hole = CreateRectRgn(cut.left + X, cut.top + Y, cut.right + X, cut.bottom + Y);
        CombineRgn(region, region, hole, RGN_DIFF);
        DeleteObject(hole);
    }
    return region;
}

void TsSkinProvider::ShadowSize(RECT& R) {
    TsSkinManager* manager = FCommonData ? FCommonData->SkinManager() : nullptr;
    R = BorderForm && manager ? manager->FormShadowSize : RECT{};
}

void TsSkinProvider::UpdateRegion(bool) {}

void TsSkinProvider::UpdateBorderForm(bool Active) {
    if (!Active) BorderForm.reset();
}

// The system menu: none is made yet.
void TsSkinProvider::CreateSystemMenu() {}
void TsSkinProvider::UpdateSystemMenuItems(bool) {}
void TsSkinProvider::UpdateSystemMenuGlyphs() {}

// The MDI object: the main form's provider is remembered; the object that
// hooks the MDI client comes later.
void TsSkinProvider::HookMDI(bool Active) {
    if (Active) {
        if (!MDIForm) MDISkinProvider = this;
    } else {
        MDIForm.reset();
    }
}

void TsSkinProvider::ConnectMDIForm() {}
