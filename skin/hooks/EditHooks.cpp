// The edit-like hooks: the common filter TacBaseWnd and the edit hook with
// its frame painting, printing and the control's colours.
#include "skin/hooks/EditHooks.h"

#include <optional>

#include "imaging/ParentBackground.h"
#include "imaging/SkinCommands.h"
#include "imaging/WindowAnimation.h"
#include "imaging/records/DesktopComposition.h"
#include "imaging/sMessages.h"
#include "skin/data/sCommonData.h"
#include "skin/data/sSkinManager.h"
#include "toolkit/core/Application.h"
#include "toolkit/core/Persistent.h"
#include "toolkit/core/SysUtils.h"
#include "toolkit/graphics/Bitmap.h"
#include "toolkit/graphics/GdiScopes.h"
#include "toolkit/graphics/GraphicsObjects.h"
#include "toolkit/windows/ControlMessages.h"
#include "toolkit/windows/WinControl.h"

namespace {

// The toolkit's notification of a changed font.
constexpr UINT kFontChanged = CM_FONTCHANGED;
// The key messages the toolkit reflects to a control (CN_KEYDOWN, CN_KEYUP).
constexpr UINT kReflectedKeyDown = CN_BASE + WM_KEYDOWN;
constexpr UINT kReflectedKeyUp = CN_BASE + WM_KEYUP;
// A message of the other library's controls that the base filter swallows.
constexpr UINT kSwallowed = 0x2100;

// True only when the command's LParam carries the address of this skin data's own manager; a
// refresh from any other manager is not handled as a refresh here and goes on through the general
// handling.
bool IsOwnManager(const TsCommonData* data, LPARAM lParam) {
    return data && lParam == reinterpret_cast<LPARAM>(data->SkinManager());
}

// GetClipBox answers NULLREGION when nothing of the DC can be drawn, and the paint handlers then
// skip their work; an ERROR answer counts as not empty.
bool ClipBoxEmpty(HDC dc) {
    RECT r{};
    return GetClipBox(dc, &r) == NULLREGION;
}

// A control's colour through its published "Color" when it has one (so
// that a control with its own colour logic sees the write), else directly.
void WriteColor(TControl* control, TColor value) {
    if (PropExists(control, L"Color"))
        WriteOrdProp(control, L"Color", value);
    else
        control->SetColor(value);
}

// Reads through the same route WriteColor writes, so the colour saved at creation and the one
// restored later pass through the control's published "Color" alike.
TColor ReadColor(const TControl* control) {
    return PropExists(control, L"Color") ? static_cast<TColor>(ReadOrdProp(control, L"Color")) : control->Color();
}

// While the toolkit control is in its destruction, RestoreStdParams leaves its colours and font
// alone.
bool OwnerDestroying(const TControl* control) { return control->HasState(csDestroying); }

}  // namespace

// Matches the exact class name only, so a list box class of any other name gets false, as does a
// null control.
bool IsToolkitListBox(const TControl* Control) {
    if (!Control) return false;
    const std::wstring name = Control->ClassName();
    return name == L"TCustomListBox" || name == L"TListBox" || name == L"TCheckListBox";
}

// ---- TacBaseWnd ---------------------------------------------------------------------

void TacBaseWnd::acWndProc(TMessage& Message) {
    // A destroyed hook, one without skin data, or an unskinned control gets the plain scroll-hook
    // handling and nothing of this filter.
    if (Destroyed || !SkinData || !SkinData->Skinned()) {
        TacScrollWnd::acWndProc(Message);
        return;
    }
    const UINT msg = Message.Msg;
    if (msg == SM_SKINCMD) {
        switch (HIWORD(Message.WParam)) {
            case scmRefresh:
                // Only a refresh from the own manager is finished here: the scroll hook handles
                // it, then a visible window's frame is repainted at once; any other refresh breaks
                // out and continues below.
                if (IsOwnManager(SkinData, Message.LParam)) {
                    TacScrollWnd::acWndProc(Message);
                    if (IsWindowVisible(CtrlHandle)) SendMessageW(CtrlHandle, WM_NCPAINT, 0, 0);
                    return;
                }
                break;
            // The cache is made in non-dialog mode, and the command then goes on to the scroll
            // hook as well.
            case scmPrepareCache: PrepareHookCache(SkinData, CtrlHandle, false); break;
            default: break;
        }
    }
    switch (msg) {
        case WM_SIZE:
        // The background is marked stale, so the next frame paint rebuilds the cache at the
        // window's new size.
        case WM_EXITSIZEMOVE: SkinData->BGChanged = true; break;
        // Returns before any further handler sees it, leaving Message.Result as it came.
        case kSwallowed: return;
        default: break;
    }
    // WM_SETCURSOR goes the scroll hook's way too: it has no cursor
    // handling of its own.
    TacScrollWnd::acWndProc(Message);
    // Follow-ups that run after the scroll hook's handling: scroll bars redrawn after a size or
    // scroll change, and the frame repainted when the enabled state changes.
    switch (msg) {
        case WM_SIZE:
        case WM_HSCROLL:
        case WM_VSCROLL:
            if (!DontRepaint && !Destroyed) RefreshScrollBars(this, true);
            break;
        case WM_ENABLE:
        case CM_ENABLEDCHANGED:
            if (IsWindowVisible(CtrlHandle)) SendMessageW(CtrlHandle, WM_NCPAINT, 0, 0);
            break;
        default: break;
    }
}

// ---- TacEditWnd ---------------------------------------------------------------------

void TacEditWnd::Create(HWND AHandle, TsCommonData* ASkinData, TsSkinManager* ASkinManager,
                        const std::wstring& SkinSection, bool Repaint) {
    if (!AHandle) return;
    // The window's visual theme is switched off unless the section is "DIALOG", KeepsVisualStyles
    // holds, or the skin data has COC 10 while desktop composition is on; nothing happens when
    // SetWindowThemeProc is null.
    if (SetWindowThemeProc && SkinSection != L"DIALOG" && !KeepsVisualStyles(Repaint) &&
        !(ASkinData && ASkinData->COC == 10 && IsDwmCompositionOn()))
        SetWindowThemeProc(AHandle, L" ", L" ");
    // The handle and manager are set before the skin data is bound and the colours are saved, and
    // AttachToWindow comes last, so every step that runs before the hook is in the message stream
    // has these fields set.
    CtrlHandle = AHandle;
    NewWndProcInstance = nullptr;
    SkinManager = ASkinManager;
    Destroyed = false;
    BindSkinData(ASkinData, ASkinManager);
    // The flag can only be switched on here: it is true when KeepCustomFonts is set or the skin
    // data already had it.
    SkinData->SetCustomFont(KeepCustomFonts || SkinData->CustomFont());
    SkinData->SetSkinSection(SkinSection.empty() ? std::wstring(L"EDIT") : SkinSection);
    // The control's own colours are saved before the hook attaches, so they are read before any
    // message can reach SetSkinParams and overwrite them with skin colours.
    SaveStdParams();
    ParamsChanged = false;
    // Dialog mode is fixed at creation from the global flag; hooks made later outside the dialog
    // hooking get false.
    DlgMode = HookingDialogControls;
    AttachToWindow(AHandle, Repaint);
    if (SkinData->FOwnerControl && MakesOwnerOpaque()) SkinData->FOwnerControl->ControlStyle().Include(csOpaque);
}

void TacEditWnd::SaveStdParams() {
    TControl* owner = SkinData ? SkinData->FOwnerControl : nullptr;
    if (!owner) return;
    // Without an owner control nothing is read, and StdColor and StdFontColor keep the values they
    // had.
    StdColor = ReadColor(owner);
    StdFontColor = owner->Font()->Color();
    if (PropExists(owner, L"FocusColor")) FocusColor = static_cast<TColor>(ReadOrdProp(owner, L"FocusColor"));
}

void TacEditWnd::RestoreStdParams() {
    // SWP_FRAMECHANGED makes the system recompute and redraw the non-client area of a visible
    // window, so the standard frame replaces the skinned one.
    if (IsWindowVisible(CtrlHandle))
        SetWindowPos(CtrlHandle, nullptr, 0, 0, 0, 0,
                     SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_FRAMECHANGED | SWP_NOOWNERZORDER);
    TControl* owner = SkinData ? SkinData->FOwnerControl : nullptr;
    if (!owner || OwnerDestroying(owner)) return;
    WriteColor(owner, StdColor);
    owner->Font()->SetColor(StdFontColor);
    if (PropExists(owner, L"FocusColor")) WriteOrdProp(owner, L"FocusColor", FocusColor);
}

void TacEditWnd::SetSkinParams() {
    // bPreventStyleChange also makes WM_PAINT, WM_ERASEBKGND and WM_NCPAINT skip their skin
    // handling, so the messages caused by the colour writes below do not paint or re-enter this
    // method.
    if (bPreventStyleChange || !SkinData) return;
    // The skin data of a control (not the hook's own) outlives a hook that
    // its owner frees while the colours change.
    TsCommonData* const data = SkinData;
    const bool dataOutlivesHook = !OwnSkinData;
    SkinData->SetUpdating(true);
    bPreventStyleChange = true;
    TacBaseWnd::SetSkinParams();
    TsSkinManager* manager = SkinData->SkinManager();
    const bool validIndex = manager && manager->IsValidSkinIndex(SkinData->SkinIndex);
    if (TControl* owner = SkinData->FOwnerControl) {
        if (validIndex) {
            const TsGeneralData& section = manager->gd[static_cast<size_t>(SkinData->SkinIndex)];
            // The hot state (index 1) is used only when the control is active and the section has
            // more than one state; with States == 1 it is always state 0.
            const bool hot = SkinData->IsActiveState() && section.States > 1;
            if (!SkinData->CustomColor()) {
                const TColor v = SkinData->StateBgColor(hot ? 1 : 0, CtrlHandle);
                if (PropExists(owner, L"FocusColor")) {
                    // A control publishing FocusColor gets the same skin colour as both Color and
                    // FocusColor, so focusing it shows no other background.
                    if (ReadColor(owner) != v) WriteColor(owner, v);
                    WriteOrdProp(owner, L"FocusColor", v);
                } else if (owner->Color() != v) {
                    owner->SetColor(v);
                }
            }
            if (!SkinData->CustomFont()) {
                const TColor f = hot ? section.HotFontColor.Color : section.FontColor.Color;
                if (f != owner->Font()->Color()) {
                    owner->Font()->SetColor(f);
                    // Changing the font may have taken the hook off its window
                    // or freed it (its destruction waits for its message's
                    // end, but it has let its skin data go): the skin data is
                    // left as a successor hook can paint it.
                    if (Destroyed) {
                        bPreventStyleChange = false;
                        if (dataOutlivesHook) data->SetUpdating(false);
                        return;
                    }
                }
            }
        }
    } else {
        // A hook without an owner control keeps its colours in its own fields: the section's
        // colour, or clWindow in dialog mode or with an invalid skin index.
        Color = !DlgMode && validIndex ? manager->gd[static_cast<size_t>(SkinData->SkinIndex)].Color : clWindow;
        FrameColor = 0;
    }
    // Marked stale so the next frame paint rebuilds the cache with the colours just set.
    SkinData->BGChanged = true;
    bPreventStyleChange = false;
    SkinData->SetUpdating(false);
}

void TacEditWnd::PaintFrame(TMessage& Message) {
    // The DC covers the whole window, frame included; without one nothing is painted.
    WindowFrameDc dc(CtrlHandle);
    if (!dc.get()) return;
    // A print DC is painted even when its clip box is empty.
    if (dc.get() != SkinData->PrintDC && ClipBoxEmpty(dc.get())) return;
    if (SkinData->BGChanged) {
        if (!ParamsChanged) SetSkinParams();
        if (!SkinData) return;  // freed meanwhile: nothing of it to paint
        PrepareHookCache(SkinData, CtrlHandle, DlgMode);
    }
    const SavedDcState saved(dc.get());
    // Scroll bars are drawn first, then the border from the cache; BitBltBorder copies from the
    // cache with edge width cxLeftEdge.
    PaintScrollBars(this, CtrlHandle, dc.get());
    Message.Result = 0;
    if (TBitmap* cache = SkinData->FCacheBmp.get())
        BitBltBorder(dc.get(), 0, 0, cache->Width(), cache->Height(), cache->Canvas()->Handle(), 0, 0, cxLeftEdge);
}

void TacEditWnd::PrintWindow(TMessage& Message) {
    const HDC dc = reinterpret_cast<HDC>(Message.WParam);
    {
        // The system's printing may leave the DC's origin moved.
        std::optional<SavedDcState> saved;
        if (dc) saved.emplace(dc);
        // The previous procedure prints the control first, with the DC's state saved and put back
        // around that call.
        CallPrevWndProc(Message);
    }
    // When the previous handling answers 2, the hook adds nothing to the print.
    if (Message.Result == 2) return;
    GetWindowGeometry(CtrlHandle, ParentWnd, WndRect, WndPos, WndSize, ParentRect);
    SkinData->FUpdating = false;
    SkinData->BGChanged = true;
    if (!ParamsChanged) SetSkinParams();
    if (!SkinData) return;  // freed meanwhile: the control printed itself
    PrepareHookCache(SkinData, CtrlHandle, DlgMode);
    // Unlike scmPrepareCache, printing fills the transparent corners only outside dialog mode.
    if (!DlgMode) FillTransparentCorners(SkinData, 0, this);
    TBitmap* cache = SkinData->FCacheBmp.get();
    if (!cache || !dc) return;
    BitBltBorder(dc, 0, 0, cache->Width(), cache->Height(), cache->Canvas()->Handle(), 0, 0, cxLeftEdge);
    PaintScrollBars(this, CtrlHandle, dc);
    Message.Result = 0;
    const SavedDcState saved(dc);
    POINT org{};
    GetWindowOrgEx(dc, &org);
    // The origin is moved so that the client's (0,0) lands inside the border. With a 100x30 cache,
    // cxLeftEdge 2 and a visible 17-wide vertical bar, the clip below is 0..79 by 0..26 (100-4-17,
    // 30-4-0).
    SetWindowOrgEx(dc, org.x - cxLeftEdge, org.y - cxLeftEdge, nullptr);
    const int vbar = sBarVert && sBarVert->fScrollVisible ? ScrollBarMetric(sBarVert.get(), true, true) : 0;
    const int hbar = sBarHorz && sBarHorz->fScrollVisible ? ScrollBarMetric(sBarHorz.get(), true, true) : 0;
    IntersectClipRect(dc, 0, 0, cache->Width() - 2 * cxLeftEdge - vbar, cache->Height() - 2 * cxLeftEdge - hbar);
    // The client is drawn into the same DC by whichever of erase, paint and WM_PRINTCLIENT the
    // control answers; the clip keeps it out of the border and bars.
    SendMessageW(CtrlHandle, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    SendMessageW(CtrlHandle, WM_PAINT, reinterpret_cast<WPARAM>(dc), 0);
    SendMessageW(CtrlHandle, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT | PRF_OWNED);
}

void TacEditWnd::acWndProc(TMessage& Message) {
    // An unskinned control goes straight to the base filter, which passes it on to the scroll
    // hook.
    if (!SkinData || !SkinData->Skinned()) {
        TacBaseWnd::acWndProc(Message);
        return;
    }
    const UINT msg = Message.Msg;
    TControl* owner = SkinData->FOwnerControl;
    if (msg == SM_SKINCMD) {
        switch (HIWORD(Message.WParam)) {
            case scmRefresh:
                if (IsOwnManager(SkinData, Message.LParam)) {
                    TacBaseWnd::acWndProc(Message);
                    // After the base filter has handled the refresh and repainted the frame, the
                    // skin colours are applied again.
                    SetSkinParams();
                    return;
                }
                break;
            case scmStopUpdating:
                // The stored flag is recomputed from Updating(); only when it ends false is the
                // window, frame and children included, redrawn at once.
                if (SkinData->FUpdating) {
                    SkinData->FUpdating = false;
                    SkinData->FUpdating = SkinData->Updating();
                    if (!SkinData->FUpdating)
                        RedrawWindow(CtrlHandle, nullptr, nullptr,
                                     RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_FRAME);
                }
                break;
            case scmIsSkinned: Message.Result = 1; return;
            case scmPrepareCache:
                // Geometry is read first because the cache's size comes from it; the corners are
                // filled whatever DlgMode is, and the command goes no further.
                GetWindowGeometry(CtrlHandle, ParentWnd, WndRect, WndPos, WndSize, ParentRect);
                PrepareHookCache(SkinData, CtrlHandle, DlgMode);
                FillTransparentCorners(SkinData, 0, this);
                return;
            case scmGetSkinIndex:
                // LParam points at the int that receives the index; a null LParam is ignored.
                if (Message.LParam) *reinterpret_cast<int*>(Message.LParam) = SkinData->SkinIndex;
                return;
            case scmGetApplication: Message.Result = reinterpret_cast<LRESULT>(Application); return;
            default: break;
        }
        // Skin commands not finished above go to the base filter.
        TacBaseWnd::acWndProc(Message);
        return;
    }
    const bool visible = IsWindowVisible(CtrlHandle) != FALSE;
    switch (msg) {
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            TacBaseWnd::acWndProc(Message);
            // After the base handling, a focusable tab stop with a hot state gets its focused flag
            // set and its frame repainted in the new state.
            if (HasHotState(SkinData)) {
                auto* win = dynamic_cast<TWinControl*>(owner);
                if (win && win->CanFocus() && win->TabStop()) {
                    SkinData->BGChanged = true;
                    SkinData->FFocused = msg == WM_SETFOCUS;
                    SendMessageW(win->Handle(), WM_NCPAINT, 0, 0);
                }
            }
            return;
        case WM_PAINT:
            if (visible && !bPreventStyleChange) {
                const HDC dc = reinterpret_cast<HDC>(Message.WParam);
                // A null WParam is an ordinary paint; a given DC whose clip box is empty is
                // skipped unless it is the print DC.
                if (dc && dc != SkinData->PrintDC && ClipBoxEmpty(dc)) return;
                SkinData->FUpdating = SkinData->Updating();
                // BeginPaint with EndPaint validates the update region, so nothing is drawn and no
                // further WM_PAINT comes for it while updating or during an animation not being
                // printed.
                if (SkinData->FUpdating || (AnimationInProgress && !SkinData->PrintDC)) {
                    PAINTSTRUCT ps{};
                    BeginPaint(CtrlHandle, &ps);
                    EndPaint(CtrlHandle, &ps);
                    return;
                }
                PaintScrollBars(this, CtrlHandle, dc);
                Message.Result = 0;
                if (!ParamsChanged) SetSkinParams();
            }
            break;
        case WM_ERASEBKGND:
            if (visible && !bPreventStyleChange) {
                const HDC dc = reinterpret_cast<HDC>(Message.WParam);
                // Here the DC is always tested: with an empty clip, or while updating, the message
                // returns unhandled and the background is not erased.
                if (dc != SkinData->PrintDC && ClipBoxEmpty(dc)) return;
                if (SkinData->Updating()) return;
                if (!ParamsChanged) SetSkinParams();
                if (!SkinData) break;  // freed meanwhile: the control erases as it would
                // On system major versions above 5, during an animation, the hook answers 1 as if
                // erased, and the control does not erase its background.
                if (Win32MajorVersion > 5 && AnimationInProgress && dc != SkinData->PrintDC) {
                    Message.Result = 1;
                    return;
                }
            }
            break;
        case WM_NCPAINT:
            if (visible && !bPreventStyleChange) {
                // A visible window's frame is always painted by the hook and never by the system;
                // during an animation or while updating nothing is drawn. An invisible window
                // falls through to the base handling.
                if (AnimationInProgress) return;
                SkinData->FUpdating = SkinData->Updating();
                if (SkinData->FUpdating) return;
                PaintFrame(Message);
                return;
            }
            break;
        case WM_PRINT: PrintWindow(Message); return;
        case kFontChanged:
            // A font change redraws the whole window, frame included, unless the skin data is
            // updating.
            if (!SkinData->Updating())
                RedrawWindow(CtrlHandle, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME);
            break;
        default: break;
    }
    TacBaseWnd::acWndProc(Message);
    // The base handling may have taken the hook off its window or freed it, so none of the
    // follow-ups below run then.
    if (Destroyed) return;
    switch (msg) {
        case WM_SIZE:
            if (IsWindowVisible(CtrlHandle)) SendMessageW(CtrlHandle, WM_NCPAINT, 0, 0);
            break;
        case WM_SETFONT:
        case WM_KEYDOWN:
        case WM_KEYUP:
        case WM_LBUTTONDOWN:
        case kReflectedKeyDown:
        case kReflectedKeyUp:
            if (!DontRepaint) RefreshScrollBars(this, true);
            break;
        case EM_REPLACESEL:
        case LB_ADDSTRING:
        case LB_INSERTSTRING:
        case LB_SETCURSEL:
        case LB_SETTOPINDEX: RefreshScrollBars(this, true); break;
        case LB_GETTOPINDEX:
            // A toolkit list box with no items gets -1 instead of 0 as its top index.
            if (Message.Result == 0 && IsToolkitListBox(owner) && SendMessageW(CtrlHandle, LB_GETCOUNT, 0, 0) == 0)
                Message.Result = -1;
            break;
        case WM_MOUSEMOVE:
            // A mouse move makes this window the default manager's active control; while the mouse
            // is captured and nothing is updating, the scroll bars are refreshed as well.
            if (DefaultSkinManager && !DefaultSkinManager->HasState(csDesigning) && IsWindowEnabled(CtrlHandle)) {
                if (DefaultSkinManager->ActiveControl() != CtrlHandle) DefaultSkinManager->SetActiveControl(CtrlHandle);
                if (!SkinData->FUpdating && GetCapture()) RefreshScrollBars(this, true);
            }
            break;
        default: break;
    }
}

void UpdateEditHook(TsCommonData* SkinData, THookOwner<TacEditWnd>& EditWnd) {
    TControl* owner = SkinData ? SkinData->FOwnerControl : nullptr;
    auto* win = dynamic_cast<TWinControl*>(owner);
    // Only windowed toolkit controls get an edit hook; anything else is left alone.
    if (!win) return;
    if (SkinData->Skinned()) {
        // A destroyed hook is freed and replaced; a live one is kept, so calling this again while
        // skinned makes no second hook.
        if (EditWnd && EditWnd->Destroyed) EditWnd.reset();
        if (!EditWnd)
            EditWnd =
                MakeHook<TacEditWnd>(win->Handle(), SkinData, SkinData->SkinManager(), SkinData->SkinSection(), true);
    } else {
        // Freeing goes through TacHookDeleter, so the hook detaches and restores the control's
        // saved colours before its destructor runs.
        EditWnd.reset();
    }
}
