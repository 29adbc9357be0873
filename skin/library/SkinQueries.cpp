/*
 * Fills a background description for a window by asking the window first, then falling back to
 * painting or a flat colour.
 */
#include "skin/library/SkinQueries.h"

#include "imaging/ParentBackground.h"
#include "imaging/SkinCommands.h"
#include "imaging/sMessages.h"
#include "skin/library/sSkinManager.h"

bool GetBgInfoFromWindow(TBackgroundInfo& info, HWND wnd, bool drawRequested) {
    // Read before DrawRequested is overwritten, so the caller's own request, not the argument,
    // decides the fallback.
    const bool wanted = info.DrawRequested;
    info.Kind = 0;
    info.DrawRequested = drawRequested;
    SendSkinCommand(wnd, scmGetBgInfo, reinterpret_cast<LPARAM>(&info));
    // A nonzero Kind means the window answered the command.
    if (info.Kind != 0) return true;
    if (wanted) {
        PaintBackgroundIntoTarget(info, wnd, nullptr);
        return false;
    }
    // Without a default manager, the system button-face colour is used.
    info.FillColor = DefaultSkinManager ? DefaultSkinManager->GetGlobalColor() : clBtnFace;
    info.Kind = 1;
    return false;
}

// Filled in with the skin provider (its designer handler is empty today).
void ForwardToFormProvider(TForm*, TMessage&) {}
