// The control hook base: binding a hook to a window, its message routing and
// command table, and the routines every hook shares.
#include "skin/hooks/ControlHooks.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "imaging/AlphaComposition.h"
#include "imaging/SkinCommands.h"
#include "imaging/sMessages.h"
#include "skin/data/SkinnedWindows.h"
#include "skin/data/acGlow.h"
#include "skin/data/sCommonData.h"
#include "skin/data/sSkinManager.h"
#include "skin/hooks/sSkinMenus.h"
#include "skin/painting/ItemPainting.h"
#include "toolkit/core/Application.h"
#include "toolkit/core/Boundary.h"
#include "toolkit/core/Persistent.h"
#include "toolkit/core/Subclass.h"
#include "toolkit/graphics/Bitmap.h"
#include "toolkit/graphics/GdiScopes.h"
#include "toolkit/windows/Control.h"
#include "toolkit/windows/WinControl.h"

// Each hook's Create copies this into its DlgMode, so changing it later leaves hooks that already
// exist as they were.
bool HookingDialogControls = false;
// Create turns a hook's custom font on when this is true; it never turns off a custom font the
// data already has.
bool KeepCustomFonts = false;
// While this is true, Destroy still detaches the hook but leaves the standard params and the
// window theme alone, unless the manager is removing its skin.
bool AdapterRemovingItems = false;
LONG_PTR LastWindowStyle = 0;

// Stands between a toolkit control's WindowProc and its hook. The control
// owns it, so it lives as long as the control: when the hook goes while
// someone else has put a handler over it (and keeps calling the one it
// replaced), the relay passes every message on to the handler the hook
// replaced instead of calling into a freed hook.
class TacHandlerRelay : public TComponent {
public:
    // The control is the relay's owner component, so the relay is freed with the control, not with
    // the hook.
    TacHandlerRelay(TControl* control, TacMainWnd* hook) : TComponent(control), Hook(hook) {}
    // Unlinks itself from a hook that outlives it, so the hook's Detach never reaches a freed
    // relay.
    ~TacHandlerRelay() override {
        if (Hook) Hook->relay_ = nullptr;
    }
    // With a hook, messages go through HandleMessage, so the hook counts as busy while it handles
    // them; once Detach or ControlFreed has cleared Hook, every message goes straight to Old.
    void WndProc(TMessage& Message) {
        if (Hook)
            TacMainWnd::HandleMessage(Hook, Message);
        else
            Old(Message);
    }
    // Detach and HookInstalled compare this handler with the control's WindowProc to tell whether
    // the relay is still the top handler.
    TWndMethod Handler() { return TWndMethod::Of<&TacHandlerRelay::WndProc>(this); }

    // Null after Detach or ControlFreed, which turns the relay into a pass-through.
    TacMainWnd* Hook;
    // The WindowProc the relay replaced; Detach puts it back on the control only while the relay
    // is still on top.
    TWndMethod Old;
};

namespace {

// The section's skin item painted over the parent's background into the
// whole cache, at the control's place in its parent.
void PaintHookItem(TsCommonData* SkinData, TBitmap* Cache, const TCacheInfo& CI, POINT Pos, bool Hot) {
    // The border's keyed corners take the parent's background here too: the
    // edit hook's frame copies the cache without filling them again.
    PaintControlItem(SkinData, CI, Hot ? 1 : 0, RECT{0, 0, Cache->Width(), Cache->Height()}, Pos, Cache, true);
}

// The form of the skin provider that owns data, else null.
TCustomForm* ProviderFormOfData(const TsCommonData* data) {
    // Null data gives null, with no provider lookup.
    return data ? ProviderFormOf(data->FOwnerObject) : nullptr;
}

// Whether data's manager is the manager a command names in LParam.
bool IsOwnManager(const TsCommonData* data, LPARAM lParam) {
    // Skin commands carry their manager's pointer in LParam, so a command from another manager
    // leaves this hook's data alone; null data never matches.
    return data && lParam == reinterpret_cast<LPARAM>(data->SkinManager());
}

}  // namespace

// ---- TacMainWnd ---------------------------------------------------------------------

void TacHookDeleter::operator()(TacMainWnd* hook) const noexcept {
    // A second call after the hook is gone is not expected; a null hook is ignored.
    if (!hook) return;
    GuardedCall(nullptr, [&] { hook->Destroy(); });
    // A hook still inside HandleMessage is only marked here; the last TBusyScope to end deletes
    // it, so acWndProc never returns into freed memory.
    if (hook->busy_ > 0) {
        hook->freeWhenIdle_ = true;
        return;
    }
    delete hook;
}

// Counts nested messages down: with two nested HandleMessage calls and a deferred free, busy_ goes
// 2 to 1 (kept), then 1 to 0 (deleted).
TacMainWnd::TBusyScope::~TBusyScope() {
    if (--hook_->busy_ == 0 && hook_->freeWhenIdle_) delete hook_;
}

// The single entry used by both the relay and the subclass procedure, so every message the hook
// handles is counted in busy_.
void TacMainWnd::HandleMessage(TacMainWnd* Hook, TMessage& Message) {
    const TBusyScope busy(Hook);
    Hook->acWndProc(Message);
}

// The property is removed only while it still names this hook, so another hook's property on the
// same window stays.
TacMainWnd::~TacMainWnd() {
    // A hook freed without its deleter still leaves its window.
    if (!Destroyed) Detach();
    if (CtrlHandle && GetPropW(CtrlHandle, kHookProp) == this) RemovePropW(CtrlHandle, kHookProp);
}

// With data and a manager, the property is removed unconditionally and, outside an adapter's
// removal, params and theme are restored. Otherwise the hook is only detached. Once Destroyed is
// set, both branches are skipped, so a second call only clears the pointers.
void TacMainWnd::Destroy() {
    if (SkinData && !Destroyed && SkinManager) {
        // The hook's procedure or handler always leaves the window's stream
        // (under another one it becomes a pass-through to what it replaced),
        // also while the adapter removes its items: the window may live on.
        Detach();
        RemovePropW(CtrlHandle, kHookProp);
        if (!AdapterRemovingItems || SkinManager->SkinRemoving) {
            RestoreStdParams();
            if (SetWindowThemeProc && CtrlHandle) SetWindowThemeProc(CtrlHandle, nullptr, nullptr);
        }
    } else if (!Destroyed) {
        Detach();
        if (CtrlHandle && GetPropW(CtrlHandle, kHookProp) == this) RemovePropW(CtrlHandle, kHookProp);
    }
    Destroyed = true;
    // A hook freed while it handles a message is deleted later, with what
    // it owns: until then they may read its skin data.
    if (busy_ == 0) ownSkinData_.reset();
    SkinData = nullptr;
    SkinManager = nullptr;
}

// Order matters: handles and procedures are cleared, data is bound before its font and section are
// read, and standard params are saved before the hook is attached.
void TacMainWnd::Create(HWND AHandle, TsCommonData* ASkinData, TsSkinManager* ASkinManager,
                        const std::wstring& SkinSection, bool Repaint) {
    CtrlHandle = AHandle;
    OldWndProc = nullptr;
    OldProc = nullptr;
    // Every section but DIALOG gets blank theme names from the theme procedure, when one exists;
    // Destroy later passes nulls.
    if (SetWindowThemeProc && SkinSection != L"DIALOG") SetWindowThemeProc(AHandle, L" ", L" ");
    NewWndProcInstance = nullptr;
    SkinManager = ASkinManager;
    Destroyed = false;
    BindSkinData(ASkinData, ASkinManager);
    SkinData->SetCustomFont(KeepCustomFonts || SkinData->CustomFont());
    // The argument is only a default: a section the data already has is kept.
    if (SkinData->SkinSection().empty()) SkinData->SetSkinSection(SkinSection);
    DlgMode = HookingDialogControls;
    // Saves what RestoreStdParams puts back in Destroy, UnhookWindow and on scmRemoveSkin.
    SaveStdParams();
    ParamsChanged = false;
    Caption = GetWndText(AHandle);
    AttachToWindow(AHandle, Repaint);
    // Marks the toolkit control as filling its whole area itself.
    if (SkinData->FOwnerControl) SkinData->FOwnerControl->ControlStyle().Include(csOpaque);
}

// Given data is used but not owned; the manager is taken from the data only when none was passed.
// Without data, the hook makes and owns its own.
void TacMainWnd::BindSkinData(TsCommonData* ASkinData, TsSkinManager* ASkinManager) {
    if (ASkinData) {
        SkinData = ASkinData;
        if (!ASkinManager) SkinManager = ASkinData->SkinManager();
    } else {
        OwnSkinData = true;
        ownSkinData_ = std::make_unique<TsCommonData>(nullptr, true);
        // The hook's own data reads the skin of the hook's manager (without
        // owner it would read the default manager's).
        if (ASkinManager) ownSkinData_->SetSkinManager(ASkinManager);
        SkinData = ownSkinData_.get();
    }
}

// The base hook ignores Repaint.
void TacMainWnd::AttachToWindow(HWND AHandle, bool) { HookWindow(this, AHandle); }

// Only marks the params as changed.
void TacMainWnd::SetSkinParams() { ParamsChanged = true; }

// The same owner HookWindow chooses: the provider's form for a skin provider, else the owner
// control.
TControl* TacMainWnd::HandlerOwner() const {
    if (!SkinData) return nullptr;
    if (IsSkinProvider(SkinData->FOwnerObject)) return ProviderFormOfData(SkinData);
    return SkinData->FOwnerControl;
}

// For a relay, this is true only while the relay is still the control's WindowProc and points to
// this hook; a handler put over it makes it false.
bool TacMainWnd::HookInstalled() const {
    if (subclassed_) return IsSubclassed(CtrlHandle, kHookProp);
    if (relay_) {
        TControl* owner = static_cast<TControl*>(relay_->Owner());
        return owner && owner->WindowProc == relay_->Handler() && relay_->Hook == this;
    }
    return false;
}

// Always returns true. The relay is freed only when it is still the top handler; otherwise it
// stays behind as a pass-through to Old.
bool TacMainWnd::Detach() {
    if (relay_) {
        TacHandlerRelay* relay = std::exchange(relay_, nullptr);
        TControl* owner = static_cast<TControl*>(relay->Owner());
        // Cleared before Free, so the relay's destructor doesn't reach back into this hook.
        relay->Hook = nullptr;
        if (owner && owner->WindowProc == relay->Handler()) {
            owner->WindowProc = relay->Old;
            relay->Free();
        }
        // Otherwise the relay stays with its control as a pass-through.
    }
    if (subclassed_) {
        subclassed_ = false;
        DetachSubclass(CtrlHandle, kHookProp);
    }
    OldProc = nullptr;
    NewWndProcInstance = nullptr;
    return true;
}

// The control is going and frees the relay itself, so only the links are cut; WindowProc is left
// as it is.
void TacMainWnd::ControlFreed() {
    if (relay_) std::exchange(relay_, nullptr)->Hook = nullptr;
    Destroyed = true;
}

// Called from the subclass chain when the subclass goes without Detach, so the hook won't detach
// it again.
void TacMainWnd::SubclassGone() {
    subclassed_ = false;
    NewWndProcInstance = nullptr;
}

// The toolkit handler gets a copy of the message, and its LParam is written back because the
// callee may change it. The subclass's previous procedure is used only without a handler; with
// neither, the result is 0.
LRESULT TacMainWnd::CallPrevWndProc(HWND Handle, UINT Msg, WPARAM WParam, LPARAM& LParam) {
    if (OldWndProc) {
        TMessage m{Msg, WParam, LParam, 0};
        OldWndProc(m);
        LParam = m.LParam;
        return m.Result;
    }
    if (subclassed_ && OldProc) return CallPreviousProc(Handle, Msg, WParam, LParam);
    return 0;
}

// The first switch acts whatever the skin's state; with no active manager everything is passed on;
// WM_PRINT and skin commands are handled only under an active skin.
void TacMainWnd::acWndProc(TMessage& Message) {
    const UINT msg = Message.Msg;
    switch (msg) {
        case WM_DESTROY:
        case WM_NCDESTROY:
            if (SkinData && SkinData->GlowID >= 0) HideGlowEffect(SkinData->GlowID);
            // The previous procedure runs first; a zero result unhooks the window.
            if (OldProc || OldWndProc) {
                CallPrevWndProc(Message);
                if (Message.Result == 0) {
                    // The window goes on being destroyed whatever the detachment
                    // meets.
                    GuardedCall(nullptr, [&] { UnhookWindow(CtrlHandle, false, this); });
                }
            } else {
                Message.Result = SendMessageW(CtrlHandle, msg, Message.WParam, Message.LParam);
            }
            return;
        // Swallowed: the window's own procedure never sees it.
        case WM_UPDATEUISTATE: return;
        case WM_SIZE:
            // PrepareHookCache repaints only when BGChanged is set, so a resize forces a new
            // cache.
            if (SkinData) SkinData->BGChanged = true;
            break;
        case WM_SETTEXT:
            // The previous procedure stores the text first; Caption is then read back from the
            // window.
            CallPrevWndProc(Message);
            Caption = GetWndText(CtrlHandle);
            return;
        case WM_CONTEXTMENU:
            // The owner's popup menu is hooked for the skin before the message goes on.
            if (TControl* owner = SkinData ? SkinData->FOwnerControl : nullptr) {
                TsSkinManager* manager = SkinData->SkinManager();
                if (owner->PopupMenu() && manager && manager->SkinableMenus())
                    manager->SkinableMenus()->HookPopupMenu(owner->PopupMenu(), manager->Active());
            }
            break;
        case WM_MOUSEMOVE:
            // Tells the default manager only when the window is enabled, the manager isn't
            // designing, and the window isn't already its active control.
            if (DefaultSkinManager && !DefaultSkinManager->HasState(csDesigning) && IsWindowEnabled(CtrlHandle) &&
                DefaultSkinManager->ActiveControl() != CtrlHandle)
                DefaultSkinManager->SetActiveControl(CtrlHandle);
            break;
        default: break;
    }
    TsSkinManager* manager = SkinData ? SkinData->SkinManager() : nullptr;
    if (!manager || !manager->Active()) {
        // A hook that stays on its window while the skin is off (a page's)
        // lets the window print itself.
        CallPrevWndProc(Message);
        return;
    }
    // WM_PRINT carries its DC in WParam; sending WM_PAINT with the same WParam routes printing
    // through the paint path.
    if (msg == WM_PRINT) {
        Message.Result = SendMessageW(CtrlHandle, WM_PAINT, Message.WParam, Message.LParam);
        return;
    }
    if (msg == SM_SKINCMD) {
        // The command sits in the high word of WParam.
        switch (HIWORD(Message.WParam)) {
            case scmSkinChanged:
                // Own manager only: indexes are recomputed, the cache is marked stale, the command
                // goes to the children, and it then passes on.
                if (IsOwnManager(SkinData, Message.LParam)) {
                    SkinData->UpdateIndexes();
                    SkinData->BGChanged = true;
                    BroadcastCommand(SkinData->FOwnerControl, CtrlHandle, Message);
                }
                break;
            case scmRemoveSkin:
                if (IsOwnManager(SkinData, Message.LParam)) RestoreStdParams();
                break;
            case scmRefresh:
                // The window is painted at once if visible, and the command stops here.
                if (IsOwnManager(SkinData, Message.LParam)) {
                    SkinData->UpdateIndexes();
                    SkinData->BGChanged = true;
                    SkinData->SetUpdating(false);
                    if (IsWindowVisible(CtrlHandle)) SendMessageW(CtrlHandle, WM_PAINT, 0, 0);
                    return;
                }
                break;
            case scmStopUpdating:
                // The hook's own flag is cleared before Updating() is read, so the result doesn't
                // count it; the full redraw happens only when that result is false.
                if (SkinData->FUpdating) {
                    SkinData->FUpdating = false;
                    SkinData->FUpdating = SkinData->Updating();
                    if (!SkinData->FUpdating)
                        RedrawWindow(CtrlHandle, nullptr, nullptr,
                                     RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_FRAME);
                    return;
                }
                break;
            case scmIsSkinned: Message.Result = 1; return;
            case scmGetUpdating: Message.Result = SkinData->FUpdating ? 1 : 0; return;
            case scmSetSection:
                // A null LParam changes nothing.
                if (Message.LParam)
                    SkinData->SetSkinSection(reinterpret_cast<const TacSectionInfo*>(Message.LParam)->Name);
                break;
            case scmNeedsRepaintOnMove:
                if (SkinData->FOwnerControl) {
                    HandleSkinCommand(Message, SkinData);
                    return;
                }
                break;
            // The previous procedure's nonzero answer wins; a zero answer falls back to the data's
            // colour for state 0.
            case scmGetBgColor:
                Message.Result = 0;
                CallPrevWndProc(Message);
                if (Message.Result == 0) Message.Result = SkinData->StateBgColor(0, CtrlHandle);
                return;
            // The cache is rebuilt here (never in dialog mode), and the command passes on.
            case scmPrepareCache: PrepareHookCache(SkinData, CtrlHandle, false); break;
            case scmGetBgInfo:
                if (Message.LParam)
                    SkinData->FillBackgroundInfo(*reinterpret_cast<TBackgroundInfo*>(Message.LParam), 0, CtrlHandle);
                return;
            case scmSetPrintDC:
                // A non-null DC sets the printing bit and a null one clears it; PrintDC is stored
                // either way.
                if (Message.LParam)
                    SkinData->CtrlSkinState |= kStatePrinting;
                else
                    SkinData->CtrlSkinState &= static_cast<WORD>(~kStatePrinting);
                SkinData->PrintDC = reinterpret_cast<HDC>(Message.LParam);
                break;
            case scmGetApplication: Message.Result = reinterpret_cast<LRESULT>(Application); return;
            default: break;
        }
    }
    CallPrevWndProc(Message);
}

// ---- Shared routines ----------------------------------------------------------------

void HookWindow(TacMainWnd* Hook, HWND Wnd) {
    // A foreign window gets a subclass; a toolkit control gets a relay in front of its WindowProc
    // and the hook property.
    Hook->DontRepaint = false;
    Hook->CtrlHandle = Wnd;
    TsCommonData* data = Hook->SkinData;
    TControl* owner =
        data && IsSkinProvider(data->FOwnerObject) ? ProviderFormOfData(data) : (data ? data->FOwnerControl : nullptr);
    if (!owner) {
        // A foreign window: the hook goes in front of its procedure in the
        // window's subclass chain, found again through its property.
        Hook->OldProc = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(Wnd, GWLP_WNDPROC));
        const bool attached = AttachSubclass(
            Wnd, kHookProp, Hook,
            [](HWND wnd, TMessage& msg) {
                // The hook is looked up through the property for each message, so once the
                // property is removed, messages go straight on.
                if (auto* hook = static_cast<TacMainWnd*>(GetPropW(wnd, kHookProp)))
                    TacMainWnd::HandleMessage(hook, msg);
                else
                    CallPrevious(wnd, msg);
            },
            [Hook](void*) { Hook->SubclassGone(); });
        if (attached) {
            Hook->subclassed_ = true;
            // The procedure now in the window, which the subclass put there.
            Hook->NewWndProcInstance = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(Wnd, GWLP_WNDPROC));
        } else {
            Hook->OldProc = nullptr;
        }
        return;
    }
    // Lets FindHook find a toolkit control's hook too.
    SetPropW(Wnd, kHookProp, Hook);
    auto* relay = new TacHandlerRelay(owner, Hook);  // owned by the control
    relay->Old = owner->WindowProc;
    Hook->relay_ = relay;
    // The same handler the relay holds, so CallPrevWndProc calls it directly.
    Hook->OldWndProc = relay->Old;
    // From here the relay is the top handler; a later handler put over it makes HookInstalled
    // false.
    owner->WindowProc = relay->Handler();
}

// Does nothing for a null or already destroyed hook; Destroyed takes Detach's answer.
void UnhookWindow(HWND Wnd, bool FrameChanged, TacMainWnd* Hook) {
    if (!Hook || Hook->Destroyed) return;
    const bool done = Hook->Detach();
    Hook->OldWndProc = nullptr;
    RemovePropW(Wnd, kHookProp);
    Hook->RestoreStdParams();
    if (IsWindowVisible(Wnd)) RedrawWindowFrame(Wnd, FrameChanged);
    Hook->Destroyed = done;
}

TacMainWnd* FindHook(HWND Wnd) { return Wnd ? static_cast<TacMainWnd*>(GetPropW(Wnd, kHookProp)) : nullptr; }

// SWP_FRAMECHANGED makes the window recompute and redraw its non-client area; otherwise WM_NCPAINT
// with 1 only repaints the whole frame.
void RedrawWindowFrame(HWND Wnd, bool FrameChanged) {
    if (FrameChanged)
        SetWindowPos(Wnd, nullptr, 0, 0, 0, 0,
                     SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    else
        SendMessageW(Wnd, WM_NCPAINT, 1, 0);
}

void GetWndText(HWND Wnd, std::wstring& Text) {
    const int length = GetWindowTextLengthW(Wnd);
    // One extra slot for the terminator; the copied count is used, not the length, since the
    // length may be larger. "Abc" gives length 3, a buffer of 4 and 3 copied; empty text gives a
    // buffer of 1 and an empty string.
    std::vector<wchar_t> buffer(static_cast<size_t>(std::max(length, 0)) + 1);
    const int copied = GetWindowTextW(Wnd, buffer.data(), static_cast<int>(buffer.size()));
    Text.assign(buffer.data(), static_cast<size_t>(std::max(copied, 0)));
}

std::wstring GetWndText(HWND Wnd) {
    std::wstring text;
    GetWndText(Wnd, text);
    return text;
}

// Both rectangles stay in screen coordinates. WndPos is in the parent's client coordinates: a
// window at screen (300,200) under a client origin at (250,150) gives (50,50). Without a parent,
// WndPos stays on screen and ParentRect is empty.
void GetWindowGeometry(HWND Wnd, HWND& ParentWnd, RECT& WndRect, POINT& WndPos, SIZE& WndSize, RECT& ParentRect) {
    GetWindowRect(Wnd, &WndRect);
    ParentWnd = GetParent(Wnd);
    ParentRect = RECT{};
    if (ParentWnd) GetWindowRect(ParentWnd, &ParentRect);
    WndSize = SIZE{WndRect.right - WndRect.left, WndRect.bottom - WndRect.top};
    WndPos = POINT{WndRect.left, WndRect.top};
    if (ParentWnd) ScreenToClient(ParentWnd, &WndPos);
}

// A toolkit control sends to its children only when it is a TWinControl; without a control, the
// window's child windows get it.
void BroadcastCommand(TControl* Control, HWND Wnd, TMessage& Message) {
    if (Control) {
        if (auto* win = dynamic_cast<TWinControl*>(Control)) BroadcastToChildren(win, Message);
    } else {
        BroadcastToChildWindows(Wnd, Message);
    }
}

// Hot when the border has more than one image or the section more than one state; negative or
// out-of-range indexes give false.
bool HasHotState(const TsCommonData* SkinData) {
    TsSkinManager* manager = SkinData ? SkinData->SkinManager() : nullptr;
    if (!manager || SkinData->SkinIndex < 0 || SkinData->BorderIndex < 0) return false;
    const auto border = static_cast<size_t>(SkinData->BorderIndex);
    const auto index = static_cast<size_t>(SkinData->SkinIndex);
    if (border < manager->ma.size() && manager->ma[border].ImageCount > 1) return true;
    return index < manager->gd.size() && manager->gd[index].States > 1;
}

// Without the property, nothing is written.
void SetPropIfExists(TPersistent* Control, const std::wstring& PropName, int Value) {
    if (Control && PropExists(Control, PropName)) WriteOrdProp(Control, PropName, Value);
}

// ColorToRGB turns system colours into plain RGB; a missing property gives 0.
int GetColorPropRGB(const TPersistent* Control, const std::wstring& PropName) {
    if (!Control || !PropExists(Control, PropName)) return 0;
    return ColorToRGB(static_cast<TColor>(ReadOrdProp(Control, PropName)));
}

// Works only on a stale cache. It sizes the cache to the window rectangle, paints it, blends it
// toward the background for a disabled owner, then clears BGChanged. The early returns at a
// missing parent leave the cache stale, so the next call tries again.
void PrepareHookCache(TsCommonData* SkinData, HWND Wnd, bool DlgMode) {
    if (!SkinData || !SkinData->BGChanged || !Wnd) return;
    RECT r{};
    GetWindowRect(Wnd, &r);
    TCacheInfo ci;
    ParentCacheInfoOfWnd(Wnd, ci);
    SkinData->SizeCacheBmp();
    TBitmap* cache = SkinData->FCacheBmp.get();
    const int w = std::max<int>(r.right - r.left, 0), h = std::max<int>(r.bottom - r.top, 0);
    if (cache->Width() != w || cache->Height() != h) cache->SetSize(w, h);
    const TColor border =
        DefaultSkinManager && DefaultSkinManager->SkinData ? DefaultSkinManager->SkinData->BorderColor : clFuchsia;
    // Fuchsia means no border colour; only the low 24 bits are compared. In dialog mode the cache
    // is the window colour framed one pixel wide.
    if (DlgMode && (border & 0xFFFFFF) != clFuchsia) {
        const RECT all{0, 0, w, h};
        FillRect32(cache, all, ColorToRGB(clWindow));
        HDC dc = cache->Canvas()->Handle();
        const UniqueBrush brush(CreateSolidBrush(static_cast<COLORREF>(ColorToRGB(border))));
        FrameRect(dc, &all, brush.get());
    } else {
        HWND parent = GetParent(Wnd);
        if (!parent) return;
        POINT p{r.left, r.top};
        if (!ScreenToClient(parent, &p)) return;
        TsSkinManager* manager = SkinData->SkinManager();
        // With an invalid index the sized cache stays unpainted but is still marked fresh.
        if (manager && manager->IsValidSkinIndex(SkinData->SkinIndex)) {
            const bool hot = (SkinData->FFocused || SkinData->FMouseAbove) && HasHotState(SkinData);
            PaintHookItem(SkinData, cache, ci, p, hot);
        }
    }
    if (TControl* owner = SkinData->FOwnerControl; owner && !owner->Enabled()) {
        uint8_t kind = 1;
        // The kind stays 1 when the window doesn't answer.
        SendSkinCommand(Wnd, scmGetDisabledKind, reinterpret_cast<LPARAM>(&kind));
        TCacheInfo parentCi;
        SkinData->ParentCacheInfo(parentCi);
        BlendToBackground(cache, kind, owner->Parent(), parentCi, POINT{owner->Left(), owner->Top()});
    }
    SkinData->BGChanged = false;
}

// Where the border mask's four corner pieces hold the key colour, the cache gets the parent's
// cache pixels (the window's place added to ci's offset) or a plain fill colour. Dialog mode, a
// missing cache or border, or a window 1 pixel or less in either size changes nothing.
void FillTransparentCorners(TsCommonData* SkinData, int State, TacMainWnd* Hook) {
    TsSkinManager* manager = SkinData ? SkinData->SkinManager() : nullptr;
    if (!manager || !Hook || Hook->DlgMode || SkinData->BorderIndex < 0 ||
        !manager->IsValidImgIndex(SkinData->BorderIndex) || !SkinData->FCacheBmp)
        return;
    const int cx = Hook->WndSize.cx, cy = Hook->WndSize.cy;
    if (cx <= 1 || cy <= 1) return;
    TCacheInfo ci;
    ParentCacheInfoOfWnd(Hook->CtrlHandle, ci);
    TsMaskData m = manager->ma[static_cast<size_t>(SkinData->BorderIndex)];
    // A mask without an image count is read as three images of type 1 over its whole bitmap.
    if (m.Bmp && m.ImageCount == 0) {
        m.ImageCount = 3;
        m.MaskType = 1;
        m.R = RECT{0, 0, m.Bmp->Width(), m.Bmp->Height()};
    }
    const int w = MaskStateWidth(m), h = MaskStateHeight(m);
    if (w == 0 || h == 0 || m.ImageCount < 1) return;
    uint32_t fill = 0;
    if (ci.Ready && ci.Bmp) {
        ci.X += Hook->WndPos.x;
        ci.Y += Hook->WndPos.y;
    } else {
        const TColor color = ColorToRGB(ci.FillColor);
        // A fuchsia parent colour means there is nothing to fill with.
        if ((color & 0xFFFFFF) == clFuchsia) return;
        // Red and blue are swapped into the scan-line byte order, with the alpha byte 0.
        fill = SwapRedBlue(color) & 0xFFFFFFu;
    }
    State = std::clamp(State, 0, m.ImageCount - 1);
    TBitmap* src = m.Bmp ? m.Bmp : manager->MasterBitmap.get();
    TBitmap* dst = SkinData->FCacheBmp.get();
    if (!src || src->PixelFormat() != pf32bit || dst->PixelFormat() != pf32bit) return;
    TBitmap* parent = ci.Ready ? ci.Bmp : nullptr;
    if (parent && parent->PixelFormat() != pf32bit) parent = nullptr;
    // A nonzero mask type compares the whole 32-bit pixel with the key; otherwise only the colour
    // bits are compared.
    const bool wholePixel = m.MaskType != 0;
    // In 64 bits: the margins are the skin's, whatever they say.
    const int64_t x0 = m.R.left + int64_t{w} * State;
    const int64_t bottom = int64_t{m.R.top} + h;
    // The right margin starts WR before the end of this state's share of R: with R 90 wide, three
    // images and WR 4, it starts 26 pixels right of x0.
    const int64_t right = x0 + (int64_t{m.R.right} - m.R.left) / m.ImageCount - m.WR;
    struct Corner {
        int64_t sx, sy, w, h, dx, dy;
    };
    const Corner corners[] = {
        {x0, m.R.top, m.WL, m.WT, 0, 0},
        {x0, bottom - m.WB, m.WL, m.WB, 0, int64_t{cy} - m.WB},
        {right, bottom - m.WB, m.WR, m.WB, int64_t{cx} - m.WR, int64_t{cy} - m.WB},
        {right, m.R.top, m.WR, m.WT, int64_t{cx} - m.WR, 0},
    };
    const auto pixelAt = [](TBitmap* b, int64_t x, int64_t y) -> uint32_t* {
        if (x < 0 || y < 0 || x >= b->Width() || y >= b->Height()) return nullptr;
        return static_cast<uint32_t*>(b->ScanLine(static_cast<int>(y))) + x;
    };
    for (const Corner& c : corners) {
        // Only what lies in both the picture and the cache: a margin wider
        // than either is walked no further than they reach.
        const int64_t xFrom = std::max({int64_t{0}, -c.sx, -c.dx});
        const int64_t xTo = std::min({c.w, src->Width() - c.sx, dst->Width() - c.dx});
        const int64_t yFrom = std::max({int64_t{0}, -c.sy, -c.dy});
        const int64_t yTo = std::min({c.h, src->Height() - c.sy, dst->Height() - c.dy});
        for (int64_t y = yFrom; y < yTo; ++y) {
            for (int64_t x = xFrom; x < xTo; ++x) {
                const uint32_t* sp = pixelAt(src, c.sx + x, c.sy + y);
                uint32_t* dp = pixelAt(dst, c.dx + x, c.dy + y);
                if (!sp || !dp) continue;
                const bool transparent = wholePixel ? *sp == kKeyPixel : (*sp & 0xFFFFFFu) == kKeyPixel;
                if (!transparent) continue;
                if (parent) {
                    // The parent pixel under the same spot; a spot outside the parent's cache
                    // leaves the cache pixel as it was.
                    if (const uint32_t* pp = pixelAt(parent, c.dx + x + ci.X, c.dy + y + ci.Y)) *dp = *pp;
                } else {
                    *dp = fill;
                }
            }
        }
    }
}

void AttachToTopParent(HWND Wnd) {
    HWND top = Wnd;
    while (HWND parent = GetParent(top)) top = parent;
    SendMessageW(top, SM_SKINCMD, SkinCommand(scmAttachControls), 0);
}
