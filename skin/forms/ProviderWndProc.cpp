// The form skin provider's window procedure: the skin commands answered
// whatever the skin's state, the messages of a form that is not skinned (or
// is being destroyed), and the skin commands and window messages of a
// skinned form. Position changes, frame paint, activation, sizing, showing
// and hiding are in ProviderPositions.cpp; the client painting, the mouse
// on the frame and the animations have their own files.
#include <windows.h>

#include "imaging/SkinCommands.h"
#include "imaging/WindowAnimation.h"
#include "imaging/records/DesktopComposition.h"
#include "imaging/sMessages.h"
#include "skin/data/sCommonData.h"
#include "skin/data/sSkinManager.h"
#include "skin/data/sStyleSimply.h"
#include "skin/forms/CaptionButtons.h"
#include "skin/forms/ControlAdapter.h"
#include "skin/forms/FormRegion.h"
#include "skin/forms/FrameGeometry.h"
#include "skin/forms/HideAnimation.h"
#include "skin/forms/ProviderLinks.h"
#include "skin/forms/SkinnedDialogs.h"
#include "skin/forms/SystemMenu.h"
#include "skin/forms/sSkinProvider.h"
#include "skin/hooks/ScrollBarHook.h"
#include "skin/hooks/sSkinMenus.h"
#include "toolkit/core/Application.h"
#include "toolkit/windows/ControlMessages.h"
#include "toolkit/windows/Label.h"
#include "toolkit/windows/Menus.h"

#ifndef WM_DPICHANGED
// Older SDK headers lack the per-monitor DPI message. Defining it lets the settings case in
// HandleSkinnedMessage also catch DPI changes.
#define WM_DPICHANGED 0x02E0
#endif

namespace {

// The toolkit's notifications the procedure knows by number only.
constexpr UINT kFloatNotification = 0xB03A;
// The skinned procedure answers this notification with 0 itself, as it does kNoRegionQuery, and
// never hands it to the old procedure.
constexpr UINT kSwallowedNotification = 0xB04C;
// The skin editor's command message.
constexpr UINT kSkinEditorCommand = 0xA400;
// The taskbar's request for the window's system menu.
constexpr UINT kTaskbarSysMenu = 0x313;
// A tab control's selection change.
constexpr int kTabSelChange = -551;

// Null common data gives a null manager, so every caller tests the result before using it.
TsSkinManager* ManagerOf(const TsCommonData* data) { return data ? data->SkinManager() : nullptr; }

// Only a visible change to shown (WParam 1) counts. A CM_VISIBLECHANGED with WParam 0, a hide,
// does not start the deferred initialization.
bool StartsDeferredInit(const TMessage& message) {
    return message.Msg == WM_NCHITTEST || message.Msg == WM_NCPAINT ||
           (message.Msg == CM_VISIBLECHANGED && message.WParam == 1);
}

// With no old procedure the message keeps whatever Result it already had, usually the caller's
// starting value.
void CallOld(TWndMethod& old, TMessage& message) {
    if (old) old(message);
}

// A zero handle is skipped, so callers may pass a handle that may not exist yet, such as a form's
// client handle.
void RedrawWnd(HWND wnd, UINT flags) {
    if (wnd) RedrawWindow(wnd, nullptr, nullptr, flags);
}

}  // namespace

// Routing runs in a fixed order. First come the skin commands answered whatever the state; a true
// answer ends the message there. Next comes the deferred run-time initialization. Then the message
// goes to the unskinned path or to the skinned path. Commands for which HandleFirstCommand returns
// false (skin changed, end update, unknown ones) continue down this chain.
void TsSkinProvider::NewWndProc(TMessage& Message) {
    if (Message.Msg == SM_SKINCMD && HandleFirstCommand(Message)) return;
    // A provider made at run time starts at the first hit test, frame paint
    // or visible change, whatever the skin's state.
    if (RTInit && StartsDeferredInit(Message)) {
        LoadInit();
        TsSkinManager* manager = ManagerOf(FCommonData);
        // The border form is updated only on the visible change, using the manager's
        // extended-borders setting; the other triggers just initialize.
        if (Message.Msg == CM_VISIBLECHANGED && manager) UpdateBorderForm(manager->ExtendedBorders());
    }
    // A missing common data or form, a form being destroyed, or a form not currently skinned all
    // take the unskinned path. This lets the skinned handlers use Form and FCommonData without
    // testing them.
    if (!FCommonData || !Form || Form->HasState(csDestroying) || !FCommonData->Skinned(true)) {
        HandleUnskinnedMessage(Message);
        return;
    }
    // Skin commands that reach here were not consumed by HandleFirstCommand.
    if (Message.Msg == SM_SKINCMD)
        HandleSkinnedCommand(Message);
    else
        HandleSkinnedMessage(Message);
}

// ---- Commands answered first ----

bool TsSkinProvider::HandleFirstCommand(TMessage& Message) {
    // The result says whether the command is fully answered. LParam of these commands carries the
    // sending manager, which is compared with this provider's own so that another manager's
    // broadcasts are told apart.
    TsSkinManager* manager = ManagerOf(FCommonData);
    const auto managerParam = reinterpret_cast<TsSkinManager*>(Message.LParam);
    switch (HIWORD(Message.WParam)) {
        // The form is prepared only for its own manager's change and only while SystemMenu is not
        // yet made. Returning false lets the unskinned or skinned handler also react to the same
        // change.
        case scmSkinChanged:
            if (Form && !Form->HasState(csDestroying) && FCommonData && managerParam == manager && !SystemMenu)
                PrepareForm();
            return false;
        case scmRemoveSkin: {
            // Removal by another manager is only passed on to the child controls; this form's own
            // skin state stays untouched.
            if (managerParam != manager) {
                if (Form) BroadcastToChildren(Form, Message);
                return true;
            }
            // A drag frame the skin's border mode drew ends with the skin:
            // the unskinned form's releases would never end it.
            provlinks::CancelDrag(*this);
            // The scroll-bar hook is released before the skin state below is torn down.
            ListSW.reset();
            const HWND wnd = FormWnd();
            // The unskinned skin-changed path calls this with true; removal calls it with false.
            if (wnd) DisableDwmTransitions(wnd, false);
            HandleSkinCommand(Message, FCommonData);
            // The cached line count and section indexes return to -1, so they are computed afresh
            // if a skin is applied again.
            FLinesCount = FTitleSkinIndex = FCaptionSkinIndex = -1;
            // Children get the removal only after the form's own common data has handled it.
            if (Form) BroadcastToChildren(Form, Message);
            RemoveAdapter();
            ClearMenuInfos();
            // These steps restore the plain form and need both a live form and a manager.
            if (Form && !Form->HasState(csDestroying) && manager) {
                InitMenuItems(false);
                UpdateSysMenuStyle(false);
                if (Form->FormStyle() == fsMDIForm) HookMDI(false);
                // The skinned window region is removed so the system frame's shape returns. This
                // is skipped while a menu loop is active (InMenu, set in WM_ENTERMENULOOP).
                if (FormHasFrame() && !InMenu && wnd) SetWindowRgn(wnd, nullptr, TRUE);
                UpdateMenu();
                // An MDI main form also repaints its client area with frames and all children.
                if (Form->FormStyle() == fsMDIForm && Form->ClientHandle())
                    RedrawWnd(Form->ClientHandle(), RDW_FRAME | RDW_ALLCHILDREN | RDW_ERASE | RDW_INVALIDATE);
                UpdateBorderForm(false);
            }
            if (Form) {
                // Only the form's direct controls are walked; labels nested in other containers
                // are not reached here.
                for (int i = 0; i < Form->ControlCount(); ++i) {
                    auto* label = dynamic_cast<TLabel*>(Form->Controls(i));
                    if (!label) continue;
                    // An opaque label keeps csOpaque: its Transparent reads it.
                    label->Font()->SetColor(clWindowText);
                }
                // The form goes back to clBtnFace only if it took the skin's global color and no
                // custom color was set.
                if (FUseGlobalColor && !FCommonData->CustomColor()) Form->SetColor(clBtnFace);
            }
            FCommonData->FCacheBmp.reset();
            return true;
        }
        // A provider answers 1 even while its form is not skinned, because this runs before the
        // skinned check.
        case scmIsSkinned: Message.Result = 1; return true;
        case scmEndUpdate:
            // This delivers a menu change that CM_MENUCHANGED deferred by setting
            // kStateMenuPending while the state was locked. The flag is cleared before the
            // Perform, so that call is not deferred again.
            if (FCommonData && (FCommonData->CtrlSkinState & kStateMenuPending)) {
                FCommonData->CtrlSkinState &= static_cast<WORD>(~kStateMenuPending);
                if (Form) Form->Perform(CM_MENUCHANGED, 0, 0);
            }
            return false;
        case scmGetBgInfo: provlinks::AnswerBgInfo(*this, Message); return true;
        case scmCtrlState: Message.Result = FCommonData ? FCommonData->CtrlSkinState : 0; return true;
        case scmGetApplication: Message.Result = reinterpret_cast<LRESULT>(Application); return true;
        case scmGetClientOffset:
            // Y goes in the high word and X in the low word. For example, OffsetX 4 and OffsetY 30
            // give 0x001E0004, which the receiver splits with LOWORD and HIWORD.
            Message.Result = static_cast<LRESULT>((static_cast<DWORD>(OffsetY()) << 16) | static_cast<WORD>(OffsetX()));
            return true;
        default: return false;
    }
}

// ---- A form being destroyed or not skinned ----

void TsSkinProvider::HandleUnskinnedMessage(TMessage& Message) {
    // This is also the path for a form being destroyed. Apart from the two commands answered here,
    // everything goes to the old procedure first, and hide animations and MDI cleanup follow.
    TsSkinManager* manager = ManagerOf(FCommonData);
    if (Message.Msg == SM_SKINCMD) {
        switch (HIWORD(Message.WParam)) {
            case scmSkinChanged:
                // The skin is applied to a live form only when its own manager sends the change; a
                // foreign change falls to the old procedure.
                if (reinterpret_cast<TsSkinManager*>(Message.LParam) == manager && Form &&
                    !Form->HasState(csDestroying)) {
                    FreeButtonAnimations();
                    ClearMenuInfos();
                    FCommonData->UpdateIndexes();
                    FTitleSkinIndex = -1;
                    TitleSkinIndex();
                    // The caption section is looked up by name; without a manager the index stays
                    // -1.
                    FCaptionSkinIndex = manager ? manager->GetSkinIndex(L"CAPTION") : -1;
                    if (manager) {
                        UpdateSysExHeight();
                        UpdateButtonIndexes();
                        UpdateSysMenuStyle(true);
                        // An MDI main form counts as active when its active child is the screen's
                        // active form.
                        if (Form->FormStyle() == fsMDIForm && Form->ActiveMDIChild() &&
                            Form->ActiveMDIChild() == ScreenForms().ActiveForm())
                            FormActive = true;
                        // Menu items are not initialized while the manager is still loading.
                        if (!manager->HasState(csLoading)) InitMenuItems(true);
                        FCommonData->BGChanged = true;
                        FLinesCount = -1;
                        if (Form->FormStyle() == fsMDIForm) HookMDI(true);
                        if (FUseGlobalColor && !FCommonData->CustomColor()) Form->SetColor(manager->GetGlobalColor());
                        if (const HWND wnd = FormWnd()) DisableDwmTransitions(wnd, true);
                    }
                    if (Adapter)
                        Adapter->AddAllItems(nullptr);
                    else
                        CreateAdapter();
                    // Returning keeps the applied skin-changed command from the old procedure.
                    // Every other message falls through to it below.
                    return;
                }
                break;
            case scmGetProvider: Message.Result = reinterpret_cast<LRESULT>(this); return;
            default: break;
        }
    }
    // The old procedure runs first, so the hide animation below starts only after the window has
    // really been hidden.
    CallOld(OldWndProc, Message);
    if (Message.Msg == WM_WINDOWPOSCHANGED) {
        const auto* pos = reinterpret_cast<const WINDOWPOS*>(Message.LParam);
        const HWND wnd = FormWnd();
        // The animation needs all of these: a hide flag in the position change, layered windows, a
        // visible, non-minimized window, an active manager, a skinned non-client area, and an
        // active form-hide effect.
        if (pos && (pos->flags & SWP_HIDEWINDOW) && manager && LayeredWindowsAvailable() && wnd && !IsIconic(wnd) &&
            !SkipAnimation && manager->Active() && FDrawNonClientArea && manager->AnimEffects()->FormHide()->Active()) {
            // Any earlier hide animation is freed before a new one starts.
            if (HideTimer) HideTimer->FreeAnimation();
            // SkipAnimation is set around the animation, so position changes the animation itself
            // causes cannot start another one.
            SkipAnimation = true;
            AnimHideForm(this);
            // This blocks for the effect's configured time before the window's state is reset.
            provlinks::WaitForHideEnd(manager->AnimEffects()->FormHide()->Time());
            SetWindowInvisible(wnd, false);
            SkipAnimation = false;
        }
    } else if (Message.Msg == WM_NCDESTROY && Form && Form->FormStyle() == fsMDIChild) {
        // When an MDI child's window is destroyed, the main form's provider repaints its menu. If
        // no child is active afterwards, it also repaints its client area.
        TsSkinProvider* main = MDISkinProvider;
        if (main && main != this && main->MDIForm && !main->HasState(csDestroying) && main->Form &&
            !main->Form->HasState(csDestroying) && main->FCommonData->Skinned()) {
            main->RepaintMenu();
            if (!main->Form->ActiveMDIChild())
                RedrawWnd(main->Form->ClientHandle(),
                          RDW_FRAME | RDW_UPDATENOW | RDW_ERASE | RDW_INTERNALPAINT | RDW_INVALIDATE);
        }
    }
}

// ---- Skin commands while skinned ----

void TsSkinProvider::HandleSkinnedCommand(TMessage& Message) {
    TsSkinManager* manager = ManagerOf(FCommonData);
    // The sender is compared once. Only skin changed and refresh ignore other managers'
    // broadcasts; the other commands here do not check the sender.
    const bool fromManager = reinterpret_cast<TsSkinManager*>(Message.LParam) == manager;
    const HWND wnd = FormWnd();
    switch (HIWORD(Message.WParam)) {
        case scmSkinChanged:
            if (!fromManager) return;
            ClearMenuInfos();
            FCommonData->UpdateIndexes();
            FTitleSkinIndex = -1;
            TitleSkinIndex();
            FCaptionSkinIndex = manager ? manager->GetSkinIndex(L"CAPTION") : -1;
            if (manager) {
                UpdateButtonIndexes();
                ClearMenuInfos();
                UpdateSysMenuStyle(FDrawNonClientArea);
                if (manager->SkinableMenus()) manager->SkinableMenus()->UpdateMenus();
                FCommonData->BGChanged = true;
                FLinesCount = -1;
                // Sending WM_NCPAINT with WParam 0 repaints the frame at once with the new section
                // indexes.
                if (wnd) SendMessageW(wnd, WM_NCPAINT, 0, 0);
                if (Form->FormStyle() == fsMDIForm) HookMDI(true);
            }
            return;
        case scmRefresh:
            if (!fromManager) return;
            if (Adapter)
                Adapter->AddAllItems(nullptr);
            else
                CreateAdapter();
            if (FDrawNonClientArea) UpdateFormScrollHook();
            // A form placed inside another control, other than an MDI child, loses the
            // plain-background flag.
            if (Form->Parent() && Form->FormStyle() != fsMDIChild)
                FCommonData->CtrlSkinState &= static_cast<WORD>(~kStatePlainBg);
            FLinesCount = -1;
            if (manager && !manager->HasState(csLoading)) {
                UpdateMenu();
                InitMenuItems(FCommonData->Skinned());
            }
            // RgnChanged makes the framed form's region be built again.
            if (FormHasFrame()) RgnChanged = true;
            // Only a window that is shown or frozen is repainted; otherwise the refresh just
            // updates state.
            if (wnd && FormShownOrFrozen()) {
                FCommonData->BGChanged = true;
                if (manager) UpdateBorderForm(manager->ExtendedBorders());
                // No repaint happens while an animation runs.
                if (!AnimationInProgress) {
                    TCustomForm* child = Form->FormStyle() == fsMDIForm ? Form->ActiveMDIChild() : nullptr;
                    // With a maximized MDI child, the main frame is painted first, then the child
                    // and all its children.
                    if (child && child->WindowState() == wsMaximized && child->HandleAllocated()) {
                        SendMessageW(wnd, WM_NCPAINT, 0, 0);
                        RedrawWnd(child->Handle(),
                                  RDW_FRAME | RDW_ALLCHILDREN | RDW_ERASE | RDW_INVALIDATE | RDW_UPDATENOW);
                    } else {
                        RedrawWnd(wnd, RDW_FRAME | RDW_UPDATENOW | RDW_NOCHILDREN | RDW_ERASE | RDW_INVALIDATE);
                        if (Form->FormStyle() == fsMDIForm)
                            RedrawWnd(Form->ClientHandle(),
                                      RDW_FRAME | RDW_UPDATENOW | RDW_NOCHILDREN | RDW_ERASE | RDW_INVALIDATE);
                    }
                }
            }
            if (manager && FUseGlobalColor && !FCommonData->CustomColor()) Form->SetColor(manager->GetGlobalColor());
            ConnectMDIForm();
            // Refresh always ends any update state the common data was in.
            FCommonData->SetUpdating(false);
            UpdateSystemMenuGlyphs();
            // The adapter gets the same refresh command after the form itself is done.
            SendToAdapter(Message);
            if (BorderForm) BorderForm->UpdateExBordersPos(true, 255);
            return;
        case scmGetProvider: Message.Result = reinterpret_cast<LRESULT>(this); return;
        case scmStopUpdating:
            // FUpdating is cleared directly rather than through SetUpdating. The frame is only
            // invalidated, not painted at once.
            if (FCommonData->FUpdating) {
                FCommonData->FUpdating = false;
                RedrawWnd(wnd, RDW_FRAME | RDW_INVALIDATE);
            }
            return;
        case scmSetUpdating:
            // Only a low word of 1 starts updating; any other value stops it. Starting also marks
            // the background as changed.
            FCommonData->SetUpdating(LOWORD(Message.WParam) == 1);
            if (FCommonData->FUpdating) FCommonData->BGChanged = true;
            return;
        case scmBgChanged: FCommonData->BGChanged = true; return;
        case scmSetUrgentPainting:
            // The common handler stores the urgent-painting state; when it is on, the frame cache
            // is painted straight away.
            HandleCommonMessage(Message, FCommonData);
            if (FCommonData->UrgentPainting) PaintFrameCache();
            return;
        case scmGetUpdating:
            // Result is 1 only when no animation runs, the control paints over its parent, and an
            // update is in progress.
            Message.Result = !AnimationInProgress && FCommonData->PaintsOverParent() && FCommonData->FUpdating ? 1 : 0;
            return;
        case scmNeedsRepaintOnMove: {
            const int index = FCommonData->SkinIndex;
            // The answer is yes when the first property's gradient and image percentages sum above
            // zero. For example, gradient 0 and image 30 give 30, so the answer is 1; 0 and 0 give
            // 0. An invalid index or no manager also gives 0.
            const bool varies = manager && manager->IsValidSkinIndex(index) &&
                                manager->gd[static_cast<size_t>(index)].Props[0].GradientPercent +
                                        manager->gd[static_cast<size_t>(index)].Props[0].ImagePercent >
                                    0;
            // The answer is written to both Result and LParam.
            Message.Result = Message.LParam = varies ? 1 : 0;
            return;
        }
        case scmGetBgColor: Message.Result = static_cast<LRESULT>(FCommonData->StateBgColor(0, wnd)); return;
        case scmAttachControls:
            // LParam carries the control whose children are attached. Nothing happens while the
            // form loads or when there is no adapter.
            if (!Form->HasState(csLoading) && Adapter)
                Adapter->AddAllItems(reinterpret_cast<TWinControl*>(Message.LParam));
            return;
        case scmSuspendRedraw:
            // Suspend and resume act only when the common data repaints on move. A resume
            // therefore always matches a suspend made under the same setting.
            if (FCommonData->RepaintIfMoved() && wnd) SendMessageW(wnd, WM_SETREDRAW, FALSE, 0);
            return;
        case scmResumeRedraw:
            if (FCommonData->RepaintIfMoved() && wnd) {
                SendMessageW(wnd, WM_SETREDRAW, TRUE, 0);
                RedrawWnd(wnd, RDW_FRAME | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_ERASE | RDW_INVALIDATE);
                // Only the MDI main form's provider also redraws the MDI client window.
                if (MDISkinProvider == this)
                    RedrawWnd(Form->ClientHandle(),
                              RDW_FRAME | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_ERASE | RDW_INVALIDATE);
            }
            return;
        default: return;
    }
}

// ---- Window messages while skinned ----

void TsSkinProvider::HandleSkinnedMessage(TMessage& Message) {
    // Cases that return have already called the old procedure, or chose not to. Cases that break
    // reach the single call at the end. The showing flag is read once, before any handling.
    TsSkinManager* manager = ManagerOf(FCommonData);
    const HWND wnd = FormWnd();
    const bool showing = Form->Showing();
    switch (Message.Msg) {
        case WM_CREATE:
            if (Form->FormStyle() == fsMDIChild) {
                // A child made before its main form was skinned gets the main
                // form skinned first.
                auto* mainForm = Application ? dynamic_cast<TCustomForm*>(Application->MainForm()) : nullptr;
                // An MDI child created before its main form had a provider offers the main form's
                // window for skinning.
                if (!MDISkinProvider && mainForm && mainForm->HandleAllocated()) OfferNewWindow(mainForm->Handle());
                TCustomForm* active =
                    MDISkinProvider && MDISkinProvider->Form ? MDISkinProvider->Form->ActiveMDIChild() : nullptr;
                // This is recorded before the old procedure creates the child, while the active
                // child is still the previous one.
                MaxChildCreating = active && active->WindowState() == wsMaximized;
            }
            // PrepareForm runs after the old procedure, so the window exists. MDI children skip
            // it.
            CallOld(OldWndProc, Message);
            if (Form->FormStyle() != fsMDIChild) PrepareForm();
            return;
        case WM_NCCREATE:
            CallOld(OldWndProc, Message);
            if (Form->FormStyle() != fsMDIChild) PrepareForm();
            return;
        // Button animations are freed on a move, and the message still reaches the old procedure.
        case WM_MOVE: FreeButtonAnimations(); break;
        case WM_SIZE: HandleSize(Message); return;
        case WM_ACTIVATE:
            CallOld(OldWndProc, Message);
            // Everything after activation needs a showing form; the showing state is the one read
            // on entry.
            if (!showing) return;
            if (!ListSW && FDrawNonClientArea) UpdateFormScrollHook();
            if (!Form->ControlState().Contains(csCreating)) {
                FLinesCount = -1;
                // Only WA_ACTIVE counts here; a click activation (WA_CLICKACTIVE) does not re-init
                // the menus.
                if (LOWORD(Message.WParam) == WA_ACTIVE) {
                    if (manager && !manager->HasState(csDesigning)) InitMenuItems(FCommonData->Skinned());
                    UpdateSystemMenuItems(false);
                    if (Form->BorderStyle() == bsNone) NotifyChildrenEndUpdate(Form);
                }
            }
            return;
        case WM_SETREDRAW:
            // LockCount nests. WParam 1 lowers it but never below zero; any other value raises it.
            // For example, two FALSE messages and one TRUE leave 1. The message still reaches the
            // old procedure.
            if (Message.WParam == 1)
                LockCount = LockCount > 0 ? LockCount - 1 : 0;
            else
                ++LockCount;
            break;
        case WM_SETTEXT: HandleSetText(Message); return;
        case WM_PAINT: HandleWmPaint(Message); return;
        case WM_CLOSE: HandleClose(Message); return;
        case WM_ERASEBKGND: HandleEraseBkgnd(Message); return;
        case WM_SYSCOLORCHANGE:
            CallOld(OldWndProc, Message);
            UpdateMenu();
            return;
        case WM_SHOWWINDOW: HandleShowWindow(Message); return;
        case WM_SETTINGCHANGE:
        case WM_THEMECHANGED:
        case WM_DPICHANGED:
            // The caption heights follow the system's metrics.
            RefreshCaptionHeights();
            FLinesCount = -1;
            FCommonData->BGChanged = true;
            // Only a work-area change gets the extra handling.
            if (Message.Msg == WM_SETTINGCHANGE && Message.WParam == SPI_SETWORKAREA) provlinks::WorkAreaChanged(*this);
            break;
        case WM_ACTIVATEAPP:
            CallOld(OldWndProc, Message);
            // The extended borders are not moved while the form is minimizing.
            if (BorderForm && !(FormState & kfsMinimizing)) BorderForm->UpdateExBordersPos(false, 255);
            return;
        case WM_CHILDACTIVATE:
            CallOld(OldWndProc, Message);
            UpdateMenu();
            if (MDISkinProvider && MDISkinProvider->Form) {
                TCustomForm* active = MDISkinProvider->Form->ActiveMDIChild();
                if (active) {
                    // A maximized active child puts its icon item in the main form's menu;
                    // otherwise the system menu style is updated.
                    if (active->WindowState() == wsMaximized)
                        provlinks::UpdateMDIIconItem(*MDISkinProvider);
                    else
                        UpdateSysMenuStyle(true);
                }
            }
            return;
        case WM_GETMINMAXINFO: HandleGetMinMaxInfo(Message); return;
        case WM_MEASUREITEM: {
            const auto* item = reinterpret_cast<const MEASUREITEMSTRUCT*>(Message.LParam);
            // The menu item is found by its command id and initialized before the old procedure
            // measures it, since the case breaks to the old procedure.
            if (MainMenuShown() && manager && item && item->CtlType == ODT_MENU && manager->SkinableMenus())
                if (TMenuItem* menuItem = Form->Menu()->FindItem(item->itemID, fkCommand))
                    manager->SkinableMenus()->InitItem(menuItem, true);
            break;
        }
        case WM_WINDOWPOSCHANGING: HandlePosChanging(Message); return;
        case WM_WINDOWPOSCHANGED: HandlePosChanged(Message); return;
        case WM_COPYDATA:
            CallOld(OldWndProc, Message);
            // Skin data from the editor is taken only if the old procedure left Result 0 and the
            // window is the preview window. CopyDataHandling blocks a nested WM_COPYDATA during
            // the receive.
            if (Message.Result == 0 && wnd && wnd == PreviewWindow && !CopyDataHandling) {
                CopyDataHandling = true;
                ReceiveSkinFromEditor(Message, manager);
                CopyDataHandling = false;
            }
            return;
        case WM_NOTIFY: {
            CallOld(OldWndProc, Message);
            const auto* header = reinterpret_cast<const NMHDR*>(Message.LParam);
            // On a tab selection change, after the old procedure, the adapter scans all items
            // again.
            if (header && static_cast<int>(header->code) == kTabSelChange && Adapter) Adapter->AddAllItems(nullptr);
            return;
        }
        case WM_CONTEXTMENU:
            // The form's popup menu is hooked before the message reaches the old procedure, which
            // may show it.
            if (manager && manager->SkinableMenus() && Form->PopupMenu())
                manager->SkinableMenus()->HookPopupMenu(Form->PopupMenu(), manager->SkinnedPopups());
            break;
        case WM_STYLECHANGED: {
            const auto* styles = reinterpret_cast<const STYLESTRUCT*>(Message.LParam);
            // The styles are copied before the old procedure runs.
            const DWORD before = styles ? styles->styleOld : 0, after = styles ? styles->styleNew : 0;
            CallOld(OldWndProc, Message);
            // The border form moves only when the layered extended style flipped, and not during a
            // blend move, minimize or restore. For example, an old style with WS_EX_LAYERED and a
            // new one without gives a nonzero XOR.
            if (static_cast<int>(Message.WParam) == GWL_EXSTYLE &&
                !(FormState & (kfsBlendMoving | kfsMinimizing | kfsRestoring)) && ((before ^ after) & WS_EX_LAYERED) &&
                BorderForm)
                BorderForm->UpdateExBordersPos(true, 255);
            return;
        }
        case WM_SETICON:
            if (!HasState(csLoading) && Message.LParam != 0 && !AnimationInProgress && showing) {
                const bool composition = IsDwmCompositionOn();
                // Without DWM composition, redraw is switched off around the old procedure, and
                // the skinned frame is repainted afterwards. With composition only the repaint is
                // done.
                if (!composition) SendMessageW(wnd, WM_SETREDRAW, FALSE, 0);
                CallOld(OldWndProc, Message);
                if (!composition) SendMessageW(wnd, WM_SETREDRAW, TRUE, 0);
                RepaintFormFrame(this);
                return;
            }
            break;
        case WM_NCHITTEST: HandleNCHitTest(Message); return;
        case WM_NCPAINT: HandleNCPaint(Message); return;
        case WM_NCACTIVATE: HandleNCActivate(Message); return;
        case WM_NCLBUTTONDOWN: provlinks::NCLButtonDown(*this, Message); return;
        case WM_NCLBUTTONUP:
        case WM_LBUTTONUP: provlinks::ButtonUp(*this, Message); return;
        case WM_NCLBUTTONDBLCLK: HandleNCDblClick(Message); return;
        case WM_NCRBUTTONDOWN:
            // A right-button down on the caption or system icon is swallowed. The system menu
            // opens on the button up instead.
            if (Message.WParam == HTCAPTION || Message.WParam == HTSYSMENU) return;
            break;
        case WM_NCRBUTTONUP: {
            if (!FormHasFrame()) break;
            // The extended border's hit test is tried first; -1 means it gave no answer, so the
            // form's own HitTest decides.
            int code = BorderForm ? BorderForm->Ex_WMNCHitTest(Message) : -1;
            if (code == -1) code = HitTest(Message);
            if (code == HTCAPTION || code == HTSYSMENU) {
                // The hot caption button is cleared before the system menu drops at the message's
                // coordinates.
                SetHotButton(this, 0);
                DropSysMenu(MessageXPos(Message), MessageYPos(Message));
            }
            return;
        }
        case WM_SYSCOMMAND: provlinks::SysCommand(*this, Message); return;
        case WM_INITMENUPOPUP: HandleInitMenuPopup(Message); return;
        // WM_ENTERIDLE is answered 0 and never reaches the old procedure.
        case WM_ENTERIDLE: Message.Result = 0; return;
        case WM_MOUSEMOVE:
            CallOld(OldWndProc, Message);
            if (DefaultSkinManager && !DefaultSkinManager->HasState(csDesigning))
                DefaultSkinManager->SetActiveControl(nullptr);
            // In border resize mode the drag frame follows the mouse after the old procedure.
            if (FResizeMode == rmBorder) provlinks::FollowDragFrame(*this, Message);
            return;
        case WM_CAPTURECHANGED:
        case WM_CANCELMODE:
            // A drag frame that lost the mouse ends where it was.
            if (Message.Msg == WM_CANCELMODE || reinterpret_cast<HWND>(Message.LParam) != FormWnd())
                provlinks::CancelDrag(*this);
            break;
        case WM_PARENTNOTIFY: {
            const WORD event = LOWORD(Message.WParam);
            // Only a child's creation or destruction is handled here, and only when neither the
            // provider nor the form is loading; other events go to the old procedure.
            if ((event == WM_CREATE || event == WM_DESTROY) && !HasState(csLoading) && !Form->HasState(csLoading)) {
                CallOld(OldWndProc, Message);
                if (event == WM_CREATE && Adapter) Adapter->AddAllItems(nullptr);
                TMessage state = BuildMessage(SM_SKINCMD, SkinCommand(scmCtrlState), 1, 0);
                BroadcastToChildren(Form, state);
                // Skinned scroll bars are refreshed, since the set of children changed.
                if (FDrawNonClientArea && ListSW) RefreshScrollBars(ListSW.get(), true);
                return;
            }
            break;
        }
        case WM_ENTERMENULOOP:
            // MDI icons are shown once per menu loop, and only with a maximized child. InMenu
            // prevents a second showing and holds off the region reset during skin removal.
            if (Form->FormStyle() == fsMDIForm && MDIChildIsMaximized() && !InMenu) {
                InMenu = true;
                provlinks::ShowMDIIcons(*this);
            }
            break;
        case WM_EXITMENULOOP:
            // Leaving any menu loop clears InMenu and frees the icons, whether or not they were
            // shown.
            InMenu = false;
            provlinks::FreeMDIIcons(*this);
            break;
        case WM_SIZING:
            CallOld(OldWndProc, Message);
            if (BorderForm) BorderForm->UpdateExBordersPos(false, 255);
            return;
        case WM_MDIACTIVATE:
        case WM_MDIRESTORE: {
            CallOld(OldWndProc, Message);
            TsSkinProvider* main = MDISkinProvider;
            if (Form->FormStyle() == fsMDIChild && main && !main->HasState(csDestroying)) {
                const HWND mainWnd = main->FormWnd();
                if (Form->WindowState() == wsMaximized) {
                    main->FCommonData->BGChanged = true;
                    if (mainWnd) SendMessageW(mainWnd, WM_NCPAINT, 0, 0);
                    RefreshMDIParent(true);
                } else {
                    // For a child that is not maximized, the main form's menus are marked for
                    // re-initialization and its frame is repainted with the line count reset.
                    main->MenusInitialized = false;
                    main->MenuChanged = true;
                    main->FCommonData->BGChanged = true;
                    main->FLinesCount = -1;
                    if (mainWnd) SendMessageW(mainWnd, WM_NCPAINT, 0, 0);
                }
                // ChildProvider follows the last MDI child activated or restored while the main
                // provider is live.
                ChildProvider = this;
            }
            return;
        }
        case WM_EXITSIZEMOVE:
            CallOld(OldWndProc, Message);
            // Closed dialogs leave empty entries, and a dialog told may open or
            // close another: by index, skipping the empty ones.
            if (BorderForm)
                for (size_t i = 0; i < DialogProviderList.size(); ++i)
                    if (HWND dialogWnd = DialogProviderWindow(DialogProviderList[i]))
                        SendSkinCommand(dialogWnd, scmUpdateExBorders, 0);
            return;
        case WM_MOUSELEAVE:
        case CM_MOUSELEAVE:
            // Leaving the form clears the hot caption button and the manager's active control,
            // then the message passes on.
            SetHotButton(this, 0);
            if (manager && manager->ActiveControl()) manager->SetActiveControl(nullptr);
            break;
        case kTaskbarSysMenu: {
            POINT p{};
            GetCursorPos(&p);
            // The taskbar's request carries no usable point, so the system menu opens at the
            // cursor.
            DropSysMenu(p.x, p.y);
            return;
        }
        case WM_PRINT: provlinks::Print(*this, Message); return;
        // WM_PRINTCLIENT is swallowed without reaching the old procedure.
        case WM_PRINTCLIENT: return;
        case WM_DWMSENDICONICTHUMBNAIL:
            // Both requested thumbnail dimensions packed in LParam must be nonzero, or Result
            // stays as it was.
            if (manager && provlinks::TaskbarThumbnailsOn() && HIWORD(Message.LParam) != 0 &&
                LOWORD(Message.LParam) != 0)
                Message.Result = provlinks::SetIconicThumbnail(*this, Message) ? 1 : 0;
            return;
        case WM_DWMSENDICONICLIVEPREVIEWBITMAP:
            if (manager && provlinks::TaskbarThumbnailsOn())
                Message.Result = provlinks::SetIconicLivePreview(*this, Message) ? 1 : 0;
            return;
        case kSkinEditorCommand:
            // Only codes 1, 3 and 4 act; any other code is swallowed without an answer.
            switch (Message.WParam) {
                case 1: Form->Close(); return;
                case 3: CallOld(OldWndProc, Message); return;
                case 4: Message.Result = 1; return;
                default: return;
            }
        case CM_VISIBLECHANGED:
            CallOld(OldWndProc, Message);
            // When the form is hidden, its cache bitmap shrinks to zero and button animations are
            // freed. When it is shown inside a parent, its children are told updating ended.
            if (Message.WParam == 0) {
                if (!Form->HasState(csDestroying) && FCommonData->FCacheBmp) FCommonData->FCacheBmp->SetSize(0, 0);
                FreeButtonAnimations();
            } else if (Form->Parent()) {
                NotifyChildrenEndUpdate(Form);
            }
            return;
        case CM_ENABLEDCHANGED:
            CallOld(OldWndProc, Message);
            if (FDrawNonClientArea) {
                FCommonData->BGChanged = true;
                if (wnd) SendMessageW(wnd, WM_NCPAINT, 0, 0);
            }
            return;
        case CM_MENUCHANGED:
            // During creation, while hidden, or during an animation, the change goes straight to
            // the old procedure without marking anything.
            if (Form->ControlState().Contains(csCreating) || !showing || FInAnimation) break;
            // While the state is locked, the change is only remembered; scmEndUpdate delivers it
            // later as a fresh CM_MENUCHANGED.
            if (FCommonData->CtrlSkinState & kStateLocked) {
                FCommonData->CtrlSkinState |= kStateMenuPending;
                return;
            }
            FLinesCount = -1;
            MenuChanged = true;
            FCommonData->BGChanged = true;
            break;
        case CM_SHOWINGCHANGED: HandleShowingChanged(Message); return;
        case CM_RECREATEWND: {
            // A form whose window the skin editor knows announces its new
            // window.
            CallOld(OldWndProc, Message);
            const HWND now = FormWnd();
            // The editor is told only if the old window was the preview window and recreation
            // produced a different handle.
            if (wnd && wnd == PreviewWindow && now && now != wnd) NotifySkinEditor(now);
            return;
        }
        case CM_CONTROLLISTCHANGE: {
            CallOld(OldWndProc, Message);
            auto* control = reinterpret_cast<TControl*>(Message.WParam);
            // LParam 0: the control leaves the list.
            auto* windowed = Message.LParam ? dynamic_cast<TWinControl*>(control) : nullptr;
            if (windowed) {
                if (Adapter) AdapterAddNewItem(windowed);
                TMessage state = BuildMessage(SM_SKINCMD, SkinCommand(scmCtrlState), 1, 0);
                BroadcastToChildren(windowed, state);
                if (windowed->HandleAllocated()) SendMessageW(windowed->Handle(), SM_SKINCMD, 0x00240000, 1);
            }
            return;
        }
        case kFloatNotification:
            CallOld(OldWndProc, Message);
            // The scroll hook is dropped, then a refresh is sent with this provider's own manager
            // as LParam. This makes HandleSkinnedCommand's sender check accept it.
            ListSW.reset();
            if (wnd) SendMessageW(wnd, SM_SKINCMD, SkinCommand(scmRefresh), reinterpret_cast<LPARAM>(manager));
            return;
        case kSwallowedNotification:
        // Both are answered 0 without the old procedure.
        case kNoRegionQuery: Message.Result = 0; return;
        default: break;
    }
    // Every case that breaks, and every message not listed, reaches the old procedure here.
    CallOld(OldWndProc, Message);
}
