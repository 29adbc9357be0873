/*
 * Measures a form's frame: the side-border width, the caption heights and how much taller the
 * extended title is. It works from a window handle and its border window, and reads the skin's
 * values through the border window's skin data. The caption heights come from system metrics kept
 * in file-level variables after their first read.
 */
#include "skin/library/FrameGeometry.h"

#include "skin/library/sCommonData.h"
#include "skin/library/sSkinManager.h"
#include "skin/library/sSkinProvider.h"
#include "skin/library/sStyleSimply.h"
#include "toolkit/windows/Forms.h"

namespace {

// Read from the system the first time each is needed, never again.
int captionHeight = -1;
int smallCaptionHeight = -1;

// The skin data of the manager behind a border window; null without one.
const TsSkinData* BorderSkinData(TacBorderForm* borderForm) {
    if (!borderForm) return nullptr;
    // A border window without its own skin data uses DefaultSkinManager.
    TsSkinManager* manager = borderForm->SkinData ? borderForm->SkinData->SkinManager() : DefaultSkinManager;
    return manager ? manager->SkinData.get() : nullptr;
}

}  // namespace

int SysBorderWidth(HWND Wnd, TacBorderForm* BorderForm, bool CheckSkin) {
    if (CheckSkin && BorderForm) {
        const int skinWidth = ExBorderWidthOf(BorderForm);
        // A skin width of 0 falls through to the window's style; a null Wnd has no style and
        // yields 0.
        if (skinWidth != 0) return skinWidth;
    }
    const LONG style = Wnd ? GetWindowLongW(Wnd, GWL_STYLE) : 0;
    if (style & WS_THICKFRAME) return GetSystemMetrics(SM_CXFRAME);
    if (style & WS_BORDER) return GetSystemMetrics(SM_CXDLGFRAME);
    return 0;
}

int SysCaptionHeight(TCustomForm* Form) {
    const bool minimized =
        Form && (Form->WindowState() == wsMinimized || (Form->HandleAllocated() && IsIconic(Form->Handle())));
    // Tool-window styles use the small caption only while the form is not minimized. A minimized
    // form, or a null one, gets the standard caption height.
    if (Form && !minimized && (Form->BorderStyle() == bsToolWindow || Form->BorderStyle() == bsSizeToolWin)) {
        if (smallCaptionHeight < 0) smallCaptionHeight = GetSystemMetrics(SM_CYSMCAPTION);
        return smallCaptionHeight;
    }
    if (captionHeight < 0) captionHeight = GetSystemMetrics(SM_CYCAPTION);
    return captionHeight;
}

int ExTitleHeightOf(TacBorderForm* BorderForm) {
    const TsSkinData* data = BorderSkinData(BorderForm);
    return data ? data->ExTitleHeight : 0;
}

int ExBorderWidthOf(TacBorderForm* BorderForm) {
    const TsSkinData* data = BorderSkinData(BorderForm);
    return data ? data->ExBorderWidth : 0;
}

int ExTitleDelta(TacBorderForm* BorderForm) {
    if (!BorderForm) return 0;
    // Example: CaptionHeight(true) 40, CaptionHeight(false) 25 and a style-based border width of 4
    // give 11.
    return BorderForm->CaptionHeight(true) - BorderForm->CaptionHeight(false) -
           SysBorderWidth(BorderForm->OwnerHandle(), BorderForm, false);
}
