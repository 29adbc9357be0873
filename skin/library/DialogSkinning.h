// The skinning of foreign dialog windows: the provider that skins one
// dialog window (or a toolkit form without a provider of its own) and the
// dialog window hook it makes (DialogWindowHook.h).
#pragma once

#include <windows.h>

#include <memory>

#include "skin/library/DialogWindowHook.h"
#include "toolkit/core/Component.h"
#include "toolkit/windows/Forms.h"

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
    // Hooks the child windows of hWnd that are not hooked yet (each
    // window's descendants before it); false when one could not be hooked.
    // The dialog hook calls it at its first background paint, at its frame
    // paints and when asked to hook its children again.
    virtual bool InitHwndControls(HWND hWnd);
};
