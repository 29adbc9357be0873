// The form skin provider's window procedure: the messages handled so far
// (the provider's own questions, the skin's arrival and removal, the
// deferred initialisation, redraw locking, the system's metric changes and
// the control adapter's attach requests);
// every other message reaches the form's previous procedure.
#include <windows.h>

#include "imaging/SkinCommands.h"
#include "imaging/sMessages.h"
#include "skin/library/ControlAdapter.h"
#include "skin/library/FrameGeometry.h"
#include "skin/library/ScrollBarHook.h"
#include "skin/library/sCommonData.h"
#include "skin/library/sSkinManager.h"
#include "skin/library/sSkinProvider.h"
#include "toolkit/core/Messages.h"

#ifndef WM_DPICHANGED
#define WM_DPICHANGED 0x02E0
#endif

namespace {

// The deferred initialisation of a provider made by CreateRT runs at the
// first of these.
bool StartsDeferredInit(const TMessage& message) {
    return message.Msg == WM_NCHITTEST || message.Msg == WM_NCPAINT ||
           (message.Msg == CM_VISIBLECHANGED && message.WParam == 1);
}

}  // namespace

void TsSkinProvider::NewWndProc(TMessage& Message) {
    if (Message.Msg == SM_SKINCMD) {
        TsSkinManager* manager = FCommonData ? FCommonData->SkinManager() : nullptr;
        const auto managerParam = reinterpret_cast<TsSkinManager*>(Message.LParam);
        switch (HIWORD(Message.WParam)) {
            case scmGetProvider: Message.Result = reinterpret_cast<LRESULT>(this); return;
            case scmIsSkinned: Message.Result = 1; return;
            case scmSkinChanged:
                if (managerParam == manager && !Form->HasState(csDestroying)) {
                    FTitleSkinIndex = -1;
                    PrepareForm();
                    FCommonData->BGChanged = true;
                    FLinesCount = -1;
                    if (Form->HandleAllocated()) SendMessageW(Form->Handle(), WM_NCPAINT, 0, 0);
                    if (Adapter)
                        Adapter->AddAllItems(nullptr);
                    else
                        CreateAdapter();
                    return;
                }
                break;
            case scmRemoveSkin:
                if (managerParam == manager) {
                    ListSW.reset();
                    if (Form->HandleAllocated()) DisableDwmTransitions(Form->Handle(), false);
                    HandleSkinCommand(Message, FCommonData);
                    FLinesCount = FTitleSkinIndex = FCaptionSkinIndex = -1;
                    RemoveAdapter();
                    if (!Form->HasState(csDestroying) && manager) {
                        InitMenuItems(false);
                        UpdateSysMenuStyle(false);
                        if (Form->FormStyle() == fsMDIForm) HookMDI(false);
                        if (FormHasFrame() && !InMenu && Form->HandleAllocated())
                            SetWindowRgn(Form->Handle(), nullptr, TRUE);
                        UpdateMenu();
                        UpdateBorderForm(false);
                    }
                    if (FUseGlobalColor && !FCommonData->CustomColor()) Form->SetColor(clBtnFace);
                    FCommonData->FCacheBmp.reset();
                    return;
                }
                break;
            case scmAttachControls:
                // A control (or the form, LParam nil) asks for its controls to
                // be attached.
                if (!Form->HasState(csLoading) && Adapter)
                    Adapter->AddAllItems(reinterpret_cast<TWinControl*>(Message.LParam));
                return;
            default: break;
        }
    }
    if (RTInit && StartsDeferredInit(Message)) LoadInit();
    switch (Message.Msg) {
        case WM_SETREDRAW:
            if (Message.WParam == 1)
                LockCount = LockCount > 0 ? LockCount - 1 : 0;
            else
                ++LockCount;
            break;
        case WM_SETTINGCHANGE:
        case WM_THEMECHANGED:
        case WM_DPICHANGED:
            // The caption heights follow the system's metrics.
            RefreshCaptionHeights();
            FLinesCount = -1;
            if (FCommonData) FCommonData->BGChanged = true;
            break;
        case WM_PARENTNOTIFY:
            // A child window made on the form is attached once it exists.
            if (LOWORD(Message.WParam) == WM_CREATE && !HasState(csLoading) && !Form->HasState(csLoading)) {
                if (OldWndProc) OldWndProc(Message);
                if (Adapter) Adapter->AddAllItems(nullptr);
                return;
            }
            break;
        default: break;
    }
    if (OldWndProc) OldWndProc(Message);
}
