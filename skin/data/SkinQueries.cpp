/*
 * Asks a window for its background, falling back on a self-paint or the default manager's colour,
 * and hands a form's message to its first live skin provider.
 */
#include "skin/data/SkinQueries.h"

#include "imaging/ParentBackground.h"
#include "imaging/SkinCommands.h"
#include "imaging/sMessages.h"
#include "skin/data/SkinnedWindows.h"
#include "skin/data/sSkinManager.h"
#include "toolkit/windows/Forms.h"

bool GetBgInfoFromWindow(TBackgroundInfo& info, HWND wnd, bool drawRequested) {
    // Read before it is overwritten: the caller's flag, not drawRequested, picks the fallback when
    // Kind stays 0.
    const bool wanted = info.DrawRequested;
    info.Kind = 0;
    info.DrawRequested = drawRequested;
    SendSkinCommand(wnd, scmGetBgInfo, reinterpret_cast<LPARAM>(&info));
    if (info.Kind != 0) return true;
    if (wanted) {
        PaintBackgroundIntoTarget(info, wnd, nullptr);
        return false;
    }
    info.FillColor = DefaultSkinManager ? DefaultSkinManager->GetGlobalColor() : clBtnFace;
    info.Kind = 1;
    return false;
}

void ForwardToFormProvider(TForm* form, TMessage& message) {
    if (!form) return;
    for (int i = 0; i < form->ComponentCount(); ++i) {
        TComponent* provider = form->Components(i);
        // Skips providers being destroyed; only the first live one gets the message.
        if (IsSkinProvider(provider) && !provider->HasState(csDestroying)) {
            SkinnedWindows().toProvider(provider, message);
            return;
        }
    }
}
