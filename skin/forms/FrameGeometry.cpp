/*
 * Measures a window's frame for the skin. Border widths come from the skin's extended border width
 * or from the window's style bits. Caption heights come from system metrics kept in two file-level
 * caches. The differences between the skinned and the standard frame are read through a border
 * window's skin data. The caches hold -1 until first read, and RefreshCaptionHeights sets them
 * back to -1. DWM attributes go through a replaceable function pointer, so a missing entry answers
 * E_NOTIMPL instead of failing.
 */
#include "skin/forms/FrameGeometry.h"

#include "skin/data/sCommonData.h"
#include "skin/data/sSkinManager.h"
#include "skin/data/sStyleSimply.h"
#include "skin/forms/sSkinProvider.h"
#include "imaging/records/DesktopComposition.h"
#include "toolkit/windows/Forms.h"

namespace {

// Read from the system the first time each is needed, never again.
int captionHeight = -1;
// Like captionHeight, -1 means not yet read; SysCaptionHeight fills it on first use.
int smallCaptionHeight = -1;

// The skin data of the manager behind a border window; null without one.
const TsSkinData* BorderSkinData(TacBorderForm* borderForm) {
    if (!borderForm) return nullptr;
    // A border window without its own skin data falls back to the default manager, so the answer
    // is null only when neither exists.
    TsSkinManager* manager = borderForm->SkinData ? borderForm->SkinData->SkinManager() : DefaultSkinManager;
    return manager ? manager->SkinData.get() : nullptr;
}

}  // namespace

int SysBorderWidth(HWND Wnd, TacBorderForm* BorderForm, bool CheckSkin) {
    // A skin width of 0 does not count as an answer and falls through to the style test.
    if (CheckSkin && BorderForm) {
        const int skinWidth = ExBorderWidthOf(BorderForm);
        if (skinWidth != 0) return skinWidth;
    }
    // A null window reads as style 0 and gives width 0. WS_THICKFRAME is tested before WS_BORDER,
    // so a sizable window that also has WS_BORDER gets SM_CXFRAME.
    const LONG style = Wnd ? GetWindowLongW(Wnd, GWL_STYLE) : 0;
    if (style & WS_THICKFRAME) return GetSystemMetrics(SM_CXFRAME);
    if (style & WS_BORDER) return GetSystemMetrics(SM_CXDLGFRAME);
    return 0;
}

int SysCaptionHeight(TCustomForm* Form) {
    const bool minimized =
        Form && (Form->WindowState() == wsMinimized || (Form->HandleAllocated() && IsIconic(Form->Handle())));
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
    // Both caption heights come from the border window itself; the third term uses CheckSkin
    // false, so it is the style-based width only.
    return BorderForm->CaptionHeight(true) - BorderForm->CaptionHeight(false) -
           SysBorderWidth(BorderForm->OwnerHandle(), BorderForm, false);
}

int SysBorderHeight(HWND Wnd, TacBorderForm* BorderForm, bool CheckSkin) {
    // With no border window this call receives a null border window, so CheckSkin can never select
    // the skin width here.
    return BorderForm ? 0 : SysBorderWidth(Wnd, BorderForm, CheckSkin);
}

int ExBorderDelta(TacBorderForm* BorderForm) {
    if (!BorderForm) return 0;
    HWND owner = BorderForm->OwnerHandle();
    // When the skin's extended width is 0, both calls go by style and the delta is 0.
    return SysBorderWidth(owner, BorderForm, true) - SysBorderWidth(owner, BorderForm, false);
}

int WndWidth(HWND Wnd) {
    RECT r{};
    // If GetWindowRect fails, r stays zeroed and the width is 0; the same holds for the three
    // helpers below.
    GetWindowRect(Wnd, &r);
    return r.right - r.left;
}

int WndHeight(HWND Wnd) {
    RECT r{};
    GetWindowRect(Wnd, &r);
    return r.bottom - r.top;
}

int WndClientWidth(HWND Wnd) {
    RECT r{};
    GetClientRect(Wnd, &r);
    return r.right - r.left;
}

int WndClientHeight(HWND Wnd) {
    RECT r{};
    GetClientRect(Wnd, &r);
    return r.bottom - r.top;
}

bool HasSizingBorder(HWND Wnd) { return (GetWindowLongW(Wnd, GWL_STYLE) & WS_THICKFRAME) != 0; }

void RefreshCaptionHeights() {
    captionHeight = -1;
    smallCaptionHeight = -1;
}

void DisableDwmTransitions(HWND Wnd, bool Disable) {
    if (!IsDwmCompositionOn()) return;
    // DWMWA_TRANSITIONS_FORCEDISABLED takes a BOOL, so the value is passed as a 4-byte BOOL and
    // not as bool.
    const BOOL value = Disable ? TRUE : FALSE;
    SetDwmWindowAttribute(Wnd, 3 /* DWMWA_TRANSITIONS_FORCEDISABLED */, &value, sizeof(value));
}

HRESULT SetDwmWindowAttribute(HWND Wnd, DWORD Attribute, const void* Value, DWORD Size) {
    TDwmSetWindowAttribute function = DwmEntries().SetWindowAttribute;
    // A null entry means dwmapi or the export was not found; E_NOTIMPL lets callers treat that
    // like any failed HRESULT.
    return function ? function(Wnd, Attribute, Value, Size) : E_NOTIMPL;
}
