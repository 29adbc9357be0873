// The dialog providers' and dialog window hooks' answers to the skin's data
// and to the form room.
#include "skin/dialogs/DialogProviderAnswers.h"

#include <vector>

#include "skin/data/SkinnedWindows.h"
#include "skin/data/sSkinManager.h"
#include "skin/dialogs/DialogSkinning.h"
#include "skin/dialogs/DialogWindowHook.h"
#include "skin/forms/SkinnedDialogs.h"

// Each entry of the two tables gets a plain function or captureless lambda that reads or calls one
// member of the given provider or dialog hook, so the entries are only usable after this has run
// once.
void ConnectDialogProviders() {
    TSkinnedWindows& windows = SkinnedWindows();
    windows.installHook = &InstallCreationHook;
    windows.uninstallHook = &RemoveCreationHook;
    windows.freeDialogProviders = &FreeDialogProviders;
    // Redraws only the providers whose dialog is visible: the frame, every child window and the
    // background are invalidated, and RDW_UPDATENOW makes the paint happen before RedrawWindow
    // returns.
    windows.redrawDialogs = [] {
        // A copy: a redraw may make or free a provider.
        const std::vector<TacProvider*> providers = DialogProviderList;
        // Null entries are skipped; they are the slots that freeing a provider empties in
        // DialogProviderList.
        for (TacProvider* provider : providers)
            if (provider && IsWindowVisible(provider->CtrlHandle))
                RedrawWindow(provider->CtrlHandle, nullptr, nullptr,
                             RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    };

    TSkinnedDialogs& dialogs = SkinnedDialogs();
    dialogs.handle = [](const TacDialogWnd* dlg) { return dlg->CtrlHandle; };
    dialogs.skinData = [](const TacDialogWnd* dlg) { return dlg->SkinData; };
    // Returned by reference, so the caller can make, replace or reset the dialog's border form in
    // the hook itself.
    dialogs.borderForm = [](TacDialogWnd* dlg) -> std::unique_ptr<TacBorderForm>& { return dlg->BorderForm; };
    dialogs.coverForm = [](TacDialogWnd* dlg) -> TOwnedComponent<TForm>& { return dlg->CoverForm; };
    // The caller gets a pointer it does not own; the dialog hook keeps the timer.
    dialogs.moveTimer = [](TacDialogWnd* dlg) -> TComponent* { return dlg->MoveTimer.get(); };
    dialogs.paintAll = [](TacDialogWnd* dlg) { dlg->PaintAll(); };
    dialogs.offsetX = [](TacDialogWnd* dlg) { return dlg->OffsetX(); };
    dialogs.offsetY = [](TacDialogWnd* dlg) { return dlg->OffsetY(); };
    dialogs.shadowSize = [](TacDialogWnd* dlg, RECT& r) { dlg->ShadowSize(r); };
    dialogs.captionHeight = [](TacDialogWnd* dlg, bool checkSkin) { return dlg->CaptionHeight(checkSkin); };
    // Without a provider the same child printing runs directly through PrintChildWindows.
    dialogs.printControls = [](TacDialogWnd* dlg, HDC dc) {
        if (dlg->Provider)
            dlg->Provider->PrintHwndControls(dlg->CtrlHandle, dc);
        else
            PrintChildWindows(dlg->CtrlHandle, dc);
    };
    dialogs.formState = [](const TacDialogWnd* dlg) { return dlg->FormState; };
    dialogs.iconRect = [](TacDialogWnd* dlg) { return dlg->IconRect(); };
    // Hit test over the shown caption buttons in the order Close, Max, Min, Help: the answer is
    // the 1-based position among the shown ones, or 0 when none is hit. With Max hidden, a point
    // on Min gives 2 (Close is 1), so a number stands for a place, not for a fixed button.
    dialogs.buttonAt = [](TacDialogWnd* dlg, POINT p) {
        const TsCaptionButton* shown[4] = {};
        int n = 0;
        if (dlg->VisibleClose()) shown[n++] = &dlg->ButtonClose;
        if (dlg->VisibleMax()) shown[n++] = &dlg->ButtonMax;
        if (dlg->VisibleMin()) shown[n++] = &dlg->ButtonMin;
        if (dlg->VisibleHelp()) shown[n++] = &dlg->ButtonHelp;
        for (int i = 0; i < n; ++i)
            if (PtInRect(&shown[i]->Rect, p)) return i + 1;
        return 0;
    };
    // The six rules in the field order of TCaptionButtonRules: the three visibilities, then
    // enabled Max, Min and Restore.
    dialogs.buttonRules = [](TacDialogWnd* dlg) {
        return TCaptionButtonRules{dlg->VisibleClose(), dlg->VisibleMax(), dlg->VisibleMin(),
                                   dlg->EnabledMax(),   dlg->EnabledMin(), dlg->EnabledRestore()};
    };
    dialogs.setHotButton = [](TacDialogWnd* dlg, int code) { dlg->SetHotHT(code, true); };
    dialogs.killAnimations = [](TacDialogWnd* dlg) { dlg->KillAnimations(); };
    dialogs.skinNewWindow = [](HWND wnd) { return SkinNewWindow(wnd); };
    dialogs.providerWindow = [](const TacProvider* provider) { return provider->CtrlHandle; };
}
