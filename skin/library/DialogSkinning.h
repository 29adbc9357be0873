// The skinning of foreign dialog windows as the snapshots and animations
// below it see it: the hook object of a dialog window and the provider that
// made it, with the fields they read and the operations they call. The
// dialog hooks themselves come later; until then these are bases that the
// hooks and tests derive from.
#pragma once

#include <windows.h>

#include <memory>

#include "toolkit/core/Component.h"
#include "toolkit/windows/Forms.h"

class TsCommonData;
class TacBorderForm;
class TacProvider;

// The skinning object of one foreign dialog window.
class TacDialogWnd {
public:
    TacDialogWnd() = default;
    virtual ~TacDialogWnd();
    TacDialogWnd(const TacDialogWnd&) = delete;
    TacDialogWnd& operator=(const TacDialogWnd&) = delete;

    // The dialog window.
    HWND CtrlHandle = nullptr;
    // The dialog's skin data.
    TsCommonData* SkinData = nullptr;
    // The layered border window when the skin uses extended borders; owned.
    std::unique_ptr<TacBorderForm> BorderForm;
    // Snapshot window shown over the dialog during its hide animation.
    TForm* CoverForm = nullptr;
    // The provider that made the hook.
    TacProvider* Provider = nullptr;

    // Paints the dialog's whole skinned frame into its cache bitmap.
    virtual void PaintAll() = 0;
    // Distance from the window's edge to its client area, extended border
    // and shadow included.
    virtual int OffsetX() = 0;
    virtual int OffsetY() = 0;
    virtual int CaptionHeight(bool CheckSkin) = 0;
    // The shadow's width on each side.
    virtual void ShadowSize(RECT& R) = 0;
    // Sets the dialog's window region.
    virtual void SetFrameRegion(bool Redraw) = 0;
};

// Prints every visible child window of Wnd into DC, recursively, each at
// its offset in its parent's client area (TacProvider::PrintHwndControls
// without a provider).
void PrintChildWindows(HWND Wnd, HDC DC);

// What skins one foreign dialog window (or a toolkit form without a
// provider of its own).
class TacProvider : public TComponent {
public:
    explicit TacProvider(TComponent* owner);
    ~TacProvider() override;

    // The dialog window (what a broadcast to the providers reaches).
    HWND CtrlHandle = nullptr;

    // Prints every visible child window of Wnd into DC, recursively, each at
    // its offset in its parent's client area: the child is told the print
    // context (scmSetPrintDC) around a WM_PRINT. Returns False.
    bool PrintHwndControls(HWND Wnd, HDC DC);
};
