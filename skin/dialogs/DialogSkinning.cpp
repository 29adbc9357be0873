/*
 * Prints a window's controls into one device context for the dialog providers. PrintChildWindows
 * walks the children from the top of the z-order down, shifts the DC's origin to each child's
 * place in its parent's client area and sends it WM_PRINT, then recurses into that child.
 */
#include "skin/dialogs/DialogSkinning.h"

#include "imaging/SkinCommands.h"
#include "imaging/sMessages.h"
#include "skin/forms/sSkinProvider.h"
#include "toolkit/graphics/GdiScopes.h"

TacProvider::TacProvider(TComponent* owner) : TComponent(owner) {}

bool TacProvider::PrintHwndControls(HWND Wnd, HDC DC) {
    PrintChildWindows(Wnd, DC);
    return false;
}

void PrintChildWindows(HWND Wnd, HDC DC) {
    for (HWND child = GetTopWindow(Wnd); child; child = GetWindow(child, GW_HWNDNEXT)) {
        // The saved state lasts through the recursive call, so a child's shift stays in effect for
        // its own children and is undone before the next sibling.
        SavedDcState saved(DC);
        RECT r{};
        GetWindowRect(child, &r);
        POINT topLeft{r.left, r.top};
        ScreenToClient(Wnd, &topLeft);
        OffsetWindowOrgEx(DC, -topLeft.x, -topLeft.y, nullptr);
        const LONG style = GetWindowLongW(child, GWL_STYLE);
        if ((style & WS_CHILD) && (style & WS_VISIBLE)) {
            SendSkinCommand(child, scmSetPrintDC, reinterpret_cast<LPARAM>(DC));
            SendMessageW(child, WM_PRINT, reinterpret_cast<WPARAM>(DC), 0);
            SendSkinCommand(child, scmSetPrintDC, 0);
        }
        PrintChildWindows(child, DC);
    }
}
