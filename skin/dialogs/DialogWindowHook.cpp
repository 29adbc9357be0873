// The dialog window hook: construction, the window procedure, the metrics and
// button rules, the region and the border window, moving with blending.
#include "skin/dialogs/DialogWindowHook.h"

#include <windowsx.h>

#include "imaging/SkinCommands.h"
#include "imaging/WindowAnimation.h"
#include "imaging/records/DesktopComposition.h"
#include "imaging/sMessages.h"
#include "skin/data/acGlow.h"
#include "skin/data/sCommonData.h"
#include "skin/data/sSkinManager.h"
#include "skin/data/sStyleSimply.h"
#include "skin/dialogs/DialogSkinning.h"
#include "skin/forms/ControlAdapter.h"
#include "skin/forms/FormRegion.h"
#include "skin/forms/FormTimers.h"
#include "skin/forms/FrameGeometry.h"
#include "skin/forms/HideAnimation.h"
#include "skin/forms/ShowAnimations.h"
#include "skin/forms/WindowSnapshots.h"
#include "skin/hooks/sSkinMenus.h"
#include "skin/painting/ItemPainting.h"
#include "skin/painting/LayeredImages.h"
#include "toolkit/core/Boundary.h"
#include "toolkit/core/SysUtils.h"
#include "toolkit/graphics/GdiScopes.h"
#include "toolkit/graphics/LayeredWindows.h"

// Skins a dialog window: the hook draws the skin's caption and frame in place of the system's,
// answers the skin commands that the manager and child controls send, and can keep a separate
// border window (BorderForm) placed around the dialog. acWndProc is the hub. It handles skin
// commands first, then standard messages, most of which call the previous window procedure and
// then repaint or reposition the border window; anything not consumed goes on to TacScrollWnd. The
// window region is built from corner cut rectangles (MakeRegionRects, then SetFrameRegion) during
// a frame paint whenever RgnChanged is set. Moving with blending runs the system move loop inside
// StartDialogMoveBlending with a move timer, then EndDialogMoveBlending or EndMoveWithoutSkin puts
// back the position and the layered state; SettingDialogRegion is shared by every hook and stays
// raised while a region is being set.
bool SettingDialogRegion = false;

namespace {

using UniqueRgn = UniqueGdiObject<HRGN>;

// After a move or a focus change this invalidates and erases the client, the frame and every
// child, then paints at once, so the finished image is on screen before the caller goes on.
constexpr UINT kRedrawAll = RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_FRAME;  // 0x585
// Sent as WM_SYSCOMMAND, this starts the system's move loop as if the caption had been dragged;
// SendMessageW returns only when the drag ends.
constexpr UINT kMoveWithCaption = SC_MOVE | HTCAPTION;                                                 // 0xF012
// Moving with blending places its windows without telling them (they would
// take the placing for a move of their own) and without drawing: each
// placing is followed by a redraw, or is hidden by the layered image.
constexpr UINT kBlendBehind = SWP_NOSIZE | SWP_NOMOVE | SWP_NOREDRAW | SWP_NOOWNERZORDER | SWP_NOSENDCHANGING;  // 0x60B
// Moves a window to a given point without resizing it and without changing its place in the z
// order.
constexpr UINT kBlendPlace =
    SWP_NOSIZE | SWP_NOZORDER | SWP_NOREDRAW | SWP_NOOWNERZORDER | SWP_NOSENDCHANGING;  // 0x60D
// Changes only the z order, as kBlendBehind does, and also keeps the border window from being
// activated when it is put behind the dialog.
constexpr UINT kBorderBehind = kBlendBehind | SWP_NOACTIVATE;                           // 0x61B
// The message after which a dialog's children are hooked again.
constexpr UINT kRehookChildren = 0x52E;
// The toolkit's message that stops a control's animations (WParam 0).
constexpr UINT kStopAnimations = 0xB00B;

// Returns null when the hook has no skin data, so every caller checks the result before using it.
TsSkinManager* ManagerOf(const TacDialogWnd* hook) { return hook->SkinData ? hook->SkinData->SkinManager() : nullptr; }

// True only when LParam carries this hook's own manager, so a skin change from another manager
// updates the border window but leaves the indexes alone.
bool OwnManager(const TacDialogWnd* hook, LPARAM lParam) {
    return hook->SkinData && lParam == reinterpret_cast<LPARAM>(hook->SkinData->SkinManager());
}

bool Iconic(HWND wnd) { return IsIconic(wnd) != FALSE; }
bool Zoomed(HWND wnd) { return IsZoomed(wnd) != FALSE; }

// The manager's animation when it is active with a time.
TacFormAnimation* TimedAnimation(TacFormAnimation* animation) {
    // An inactive animation or one with zero time gives null, so callers can use the result both
    // as the test and as the source of Time and Mode.
    return animation && animation->Active() && animation->Time() > 0 ? animation : nullptr;
}
// Reads the default manager's effects, not the hook's own manager, and gives null when either the
// manager or its effects are missing.
TacFormAnimation* DialogShowAnimation() {
    return DefaultSkinManager && DefaultSkinManager->AnimEffects()
               ? TimedAnimation(DefaultSkinManager->AnimEffects()->DialogShow())
               : nullptr;
}
TacFormAnimation* DialogHideAnimation() {
    return DefaultSkinManager && DefaultSkinManager->AnimEffects()
               ? TimedAnimation(DefaultSkinManager->AnimEffects()->DialogHide())
               : nullptr;
}

// False as soon as any link is missing (no border form, no form, no handle), so callers need no
// null checks of their own.
bool BorderWindowVisible(const TacBorderForm* border) {
    return border && border->AForm && border->AForm->HandleAllocated() && IsWindowVisible(border->AForm->Handle());
}

// Whether the window's present region has the shape of Rgn.
bool SameAsWindowRegion(HWND wnd, HRGN rgn) {
    // The region starts empty and GetWindowRgn copies into it; a window with no region gives
    // ERROR, so it counts as different and a region gets set.
    const UniqueRgn current(CreateRectRgn(0, 0, 0, 0));
    if (GetWindowRgn(wnd, current.get()) == ERROR) return false;
    return EqualRgn(current.get(), rgn) != FALSE;
}

// Raises a flag for its lifetime and puts the old value back.
class FlagScope {
public:
    // The old value is saved before the flag is raised, so nested scopes put back the outer value
    // rather than false.
    explicit FlagScope(bool& flag) : flag_(flag), old_(flag) { flag = true; }
    ~FlagScope() { flag_ = old_; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& flag_;
    bool old_;
};

// Excludes the dialog's visible direct children from DC's clip region (in
// client coordinates), except statics that take the focus and windows of
// the group-box type, which the dialog's background shows through.
void ExcludeChildWindows(HWND dlg, HDC dc) {
    // GetTopWindow gives the topmost child, and GW_HWNDNEXT then walks its siblings in z order.
    for (HWND child = GetTopWindow(dlg); child; child = GetWindow(child, GW_HWNDNEXT)) {
        const LONG style = GetWindowLongW(child, GWL_STYLE);
        if (!(style & WS_VISIBLE) || GetParent(child) != dlg) continue;
        wchar_t name[16]{};
        // A class name longer than 15 characters is cut off and so never matches "static".
        GetClassNameW(child, name, 16);
        if ((_wcsicmp(name, L"static") == 0 && (style & WS_TABSTOP)) || (style & 7) == 7) continue;
        RECT r{};
        GetWindowRect(child, &r);
        // With a null source, MapWindowPoints turns the screen rectangle's two corners into dialog
        // client coordinates, as ExcludeClipRect needs.
        MapWindowPoints(nullptr, dlg, reinterpret_cast<POINT*>(&r), 2);
        ExcludeClipRect(dc, r.left, r.top, r.right, r.bottom);
    }
}

}  // namespace

// Gives null when the window has no hook or when its hook is of another type.
TacDialogWnd* GetDialogHook(HWND Wnd) { return dynamic_cast<TacDialogWnd*>(FindHook(Wnd)); }

// ---- Life cycle ----------------------------------------------------------------------

void TacDialogWnd::Create(HWND AHandle, TsCommonData* ASkinData, TsSkinManager* ASkinManager,
                          const std::wstring& SkinSection, bool Repaint) {
    // The base class sets up the handle and the skin data first; the fields below are reset
    // afterwards so they do not keep earlier values.
    TacScrollWnd::Create(AHandle, ASkinData, ASkinManager, SkinSection, Repaint);
    Initialized = false;
    RgnChanged = true;
    BorderStyle = acbsSingle;
    TempBmp = std::make_unique<TBitmap>();
    FFormActive = true;
    // On major versions above 5, WM_PAINT only validates, and the dialog is painted during
    // background erasing (Ac_WMPaint).
    FWMPaintForbidden = Win32MajorVersion > 5;
    // -1 stands for no caption section until a skin change looks up "CAPTION".
    FCaptionSkinIndex = -1;
    MoveTimer.reset();
    CoverForm.reset();
    // FOwner links the menu to this hook; UpdateItems is called again after each style, activation
    // or maximize change.
    SystemMenu.reset(new TacSystemMenu(nullptr));  // owned by the hook
    SystemMenu->FOwner = this;
    SystemMenu->UpdateItems();
    // The dialog is not painted before its provider is done with it.
    SkinData->SetUpdating(true);
    DisableDwmTransitions(AHandle, true);
    // The system menu's popup is skinned only when the default manager skins popups and has a menu
    // hook.
    if (DefaultSkinManager && DefaultSkinManager->SkinnedPopups() && DefaultSkinManager->SkinableMenus())
        DefaultSkinManager->SkinableMenus()->HookPopupMenu(SystemMenu.get(), true);
}

// The border window is dropped last, after the animations and glow effects have been cleared.
TacDialogWnd::~TacDialogWnd() {
    Adapter.reset();
    MoveTimer.reset();
    SystemMenu.reset();
    TitleFont.reset();
    KillAnimations();
    ClearGlowEffects(true);
    UpdateDialogBorderForm(false);
}

// Undoes InitParams: WS_SYSMENU comes back only if the saved style had it, and the region is
// removed only when this hook set one; the redraw happens only for a visible window.
void TacDialogWnd::RestoreStdParams() {
    if (!CtrlHandle || !IsWindow(CtrlHandle)) return;
    if (dwStyle & WS_SYSMENU) SetWindowLongW(CtrlHandle, GWL_STYLE, GetWindowLongW(CtrlHandle, GWL_STYLE) | WS_SYSMENU);
    if (regionSet_) {
        regionSet_ = false;
        SetWindowRgn(CtrlHandle, nullptr, IsWindowVisible(CtrlHandle));
    }
}

// The hook takes ownership of the provider; a second call deletes the one held before.
void TacDialogWnd::KeepGoneProvider(TacProvider* Gone) { goneProvider_.reset(Gone); }

// Called on the first background erase, each frame paint, a show animation, DM_SETDEFID,
// scmRehookControls and kRehookChildren.
void TacDialogWnd::HookChildWindows() {
    // A hook that left its window asks for no more hooks (its provider may
    // be one that waits to go with it).
    if (Provider && CtrlHandle && !Destroyed) Provider->InitHwndControls(CtrlHandle);
}

// ---- Parameters ----------------------------------------------------------------------

TacBorderStyle DialogBorderStyle(LONG Style) {
    // WS_CAPTION is WS_BORDER plus WS_DLGFRAME, so a popup missing either bit has no skinned
    // frame; for example WS_POPUP | WS_BORDER gives acbsNone. This function never returns the
    // tool-window styles.
    if ((Style & WS_POPUP) && (Style & WS_CAPTION) != WS_CAPTION) return acbsNone;
    if (Style & WS_THICKFRAME) return acbsSizeable;
    if (Style & DS_MODALFRAME) return acbsDialog;
    // Neither sizing frame nor modal frame: a fixed single frame that cannot
    // be sized.
    return acbsSingle;
}

void TacDialogWnd::InitParams() {
    // The style is saved before WS_SYSMENU is stripped below, so VisibleClose and RestoreStdParams
    // still see the original bit.
    dwStyle = static_cast<LONG>(GetWindowLongW(CtrlHandle, GWL_STYLE));
    dwExStyle = static_cast<LONG>(GetWindowLongW(CtrlHandle, GWL_EXSTYLE));
    BorderStyle = DialogBorderStyle(dwStyle);
    PrepareTitleGlyph();
    UpdateIconsIndexes();
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    // If the system metrics cannot be read, TitleFont keeps whatever font it had.
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
        auto font = std::make_unique<TFont>();
        font->SetHandle(CreateFontIndirectW(&metrics.lfCaptionFont));
        TitleFont = std::move(font);
    }
    // The system draws neither icon nor buttons; the saved style keeps it.
    SetWindowLongW(CtrlHandle, GWL_STYLE, GetWindowLongW(CtrlHandle, GWL_STYLE) & ~WS_SYSMENU);
    // Refreshed after the style change because the menu items follow the button rules, which read
    // the saved style.
    if (SystemMenu) SystemMenu->UpdateItems();
}

// ---- Metrics -------------------------------------------------------------------------

int TacDialogWnd::CaptionHeight(bool CheckSkin) {
    // Zero without a full caption, except that a minimized window always gets a caption height.
    if (!CtrlHandle) return 0;
    const LONG style = GetWindowLongW(CtrlHandle, GWL_STYLE);
    if ((style & WS_CAPTION) != WS_CAPTION && !Iconic(CtrlHandle)) return 0;
    // The border window's title height is used only when asked for and when it is nonzero;
    // otherwise the system caption metric applies.
    if (CheckSkin && BorderForm) {
        const int height = ExTitleHeightOf(BorderForm.get());
        if (height != 0) return height;
    }
    // Tool-window styles use the small caption metric (SM_CYSMCAPTION).
    const bool tool = BorderStyle == acbsToolWindow || BorderStyle == acbsSizeToolWin;
    return GetSystemMetrics(tool ? SM_CYSMCAPTION : SM_CYCAPTION);
}

int TacDialogWnd::HeaderHeight() { return CaptionHeight(true) + SysBorderHeight(CtrlHandle, BorderForm.get(), false); }

int TacDialogWnd::BorderHeight() { return SysBorderHeight(CtrlHandle, BorderForm.get(), true); }

// Without a border window, or without a manager, the shadow is all zeros.
void TacDialogWnd::ShadowSize(RECT& R) {
    TsSkinManager* manager = ManagerOf(this);
    R = BorderForm && manager ? manager->FormShadowSize : RECT{};
}

// Half of the width difference between window and client; for example 416 against 400 gives 8. A
// border window adds its border delta and the left shadow.
int TacDialogWnd::OffsetX() {
    int x = (WndWidth(CtrlHandle) - WndClientWidth(CtrlHandle)) / 2;
    if (BorderForm) {
        RECT shadow{};
        ShadowSize(shadow);
        x += ExBorderDelta(BorderForm.get()) + shadow.left;
    }
    return x;
}

// Example: window height 339 and client height 300 give a frame of 39; with a caption and a bottom
// border of 8 the result is 31, and without a caption it is 39 / 2 = 19.
int TacDialogWnd::OffsetY() {
    const int frame = WndHeight(CtrlHandle) - WndClientHeight(CtrlHandle);
    // With a caption the bottom border is what lies below the client; without,
    // the frame is the same at top and bottom.
    int y = CaptionHeight(false) != 0 ? frame - SysBorderWidth(CtrlHandle, BorderForm.get(), false) : frame / 2;
    if (BorderForm) {
        RECT shadow{};
        ShadowSize(shadow);
        y += shadow.top + ExTitleDelta(BorderForm.get());
    }
    return y;
}

// ---- Button rules --------------------------------------------------------------------

bool TacDialogWnd::VisibleClose() { return (dwStyle & WS_SYSMENU) != 0; }
// The button rules read the styles saved in InitParams, not the live window style from which
// WS_SYSMENU was removed.
bool TacDialogWnd::VisibleMax() { return (dwStyle & WS_MAXIMIZEBOX) != 0; }
bool TacDialogWnd::VisibleMin() { return (dwStyle & WS_MINIMIZEBOX) != 0; }
bool TacDialogWnd::VisibleHelp() { return (dwExStyle & WS_EX_CONTEXTHELP) != 0; }

// Restore needs the close button, and it is shown for no dialog frame, no borderless window and no
// tool window.
bool TacDialogWnd::VisibleRestore() {
    return VisibleClose() && BorderStyle != acbsDialog && BorderStyle != acbsNone && BorderStyle != acbsToolWindow &&
           BorderStyle != acbsSizeToolWin;
}

// The class style CS_NOCLOSE disables the close button even when it is shown.
bool TacDialogWnd::EnabledClose() { return VisibleClose() && !(GetClassLongPtrW(CtrlHandle, GCL_STYLE) & CS_NOCLOSE); }

// Maximize is enabled only when the window is not already maximized and the frame is single,
// sizeable or a sizeable tool window.
bool TacDialogWnd::EnabledMax() {
    return VisibleMax() && !Zoomed(CtrlHandle) &&
           (BorderStyle == acbsSingle || BorderStyle == acbsSizeable || BorderStyle == acbsSizeToolWin);
}

bool TacDialogWnd::EnabledMin() { return VisibleMin() && !Iconic(CtrlHandle); }

// Example: a window with WS_MAXIMIZEBOX that is minimized or maximized can be restored; one in its
// normal state cannot.
bool TacDialogWnd::EnabledRestore() { return VisibleMax() && (Iconic(CtrlHandle) || Zoomed(CtrlHandle)); }

// ---- Adapter and children ------------------------------------------------------------

void TacDialogWnd::SendToAdapter(const TMessage& Message) {
    // The adapter works on a copy, so any Result it sets never reaches the caller's message.
    if (!Adapter) return;
    TMessage copy = Message;
    Adapter->WndProc(copy);
}

// The adapter is told to remove its skin, with this hook's manager in LParam (null without skin
// data), before it is destroyed.
void TacDialogWnd::AdapterRemove() {
    if (!Adapter) return;
    TMessage m{};
    m.Msg = SM_SKINCMD;
    m.WParam = MAKEWPARAM(0, scmRemoveSkin);
    m.LParam = reinterpret_cast<LPARAM>(ManagerOf(this));
    SendToAdapter(m);
    Adapter.reset();
}

// Only direct children get the message, each one synchronously; their answers are dropped and
// Message.Result is not touched.
void TacDialogWnd::SendToChildWindows(HWND Wnd, TMessage& Message) {
    for (HWND child = GetTopWindow(Wnd); child; child = GetWindow(child, GW_HWNDNEXT))
        SendMessageW(child, Message.Msg, Message.WParam, Message.LParam);
}

// ---- Border window and region --------------------------------------------------------

void TacDialogWnd::UpdateDialogBorderForm(bool Use) {
    // A false Use, or a manager in design state, drops the border window; an existing one is kept
    // as it is rather than made again.
    TsSkinManager* manager = ManagerOf(this);
    if (!Use || (manager && manager->HasState(csDesigning))) {
        BorderForm.reset();
        return;
    }
    if (BorderForm) return;
    BorderForm = std::make_unique<TacBorderForm>(this);
    BorderForm->SkinData = SkinData;
    if (SkinData) SkinData->BGChanged = true;
    // A hidden dialog gets its border window placed later, on the frame paint that finds it not
    // yet visible.
    if (IsWindowVisible(CtrlHandle)) BorderForm->UpdateExBordersPos(true, 255);
}

void TacDialogWnd::MakeRegionRects() {
    // The list is cleared first, so without a manager or valid masks the region becomes a plain
    // rectangle.
    ArOR.clear();
    TsSkinManager* manager = ManagerOf(this);
    if (!manager) return;
    const int border = SkinData->BorderIndex;
    if (manager->IsValidImgIndex(border)) {
        const TsMaskData& mask = manager->ma[static_cast<size_t>(border)];
        // The border mask cuts the top corners at row 0 and the bottom corners at WndSize.cy minus
        // the mask's WB height; the title mask adds its own top-corner cuts.
        AddCornerRgnRects(ArOR, WndSize.cx, mask, 0, false);
        AddCornerRgnRects(ArOR, WndSize.cx, mask, WndSize.cy - mask.WB, true);
    }
    const int title = manager->GetSkinIndex(L"FORMTITLE");
    if (manager->IsValidSkinIndex(title)) {
        const int titleMask = manager->GetMaskIndex(title, L"FORMTITLE", L"BORDERSMASK");
        if (manager->IsValidImgIndex(titleMask))
            AddCornerRgnRects(ArOR, WndSize.cx, manager->ma[static_cast<size_t>(titleMask)], 0, false);
    }
}

// The caller owns the returned region. Each cut is moved by (X, Y); for example a cut (0,0,3,1)
// with X = Y = 0 removes the three top-left pixels of row 0.
HRGN TacDialogWnd::CreateFrameRegion(int X, int Y) {
    HRGN rgn = CreateRectRgn(X, Y, X + WndSize.cx, Y + WndSize.cy);
    for (const RECT& cut : ArOR) {
        const UniqueRgn piece(CreateRectRgn(cut.left + X, cut.top + Y, cut.right + X, cut.bottom + Y));
        CombineRgn(rgn, rgn, piece.get(), RGN_DIFF);
    }
    return rgn;
}

void TacDialogWnd::SetFrameRegion(bool Redraw) {
    // A borderless dialog gets no region unless it is minimized.
    if (!Iconic(CtrlHandle) && BorderStyle == acbsNone) return;
    // A dialog that answers kNoRegionQuery with kNoRegionAnswer keeps its own region.
    if (SendMessageW(CtrlHandle, kNoRegionQuery, kNoRegionAnswer, 0) == static_cast<LRESULT>(kNoRegionAnswer)) return;
    UniqueRgn rgn;
    if (BorderForm) {
        // The system frame is cut off: the border window draws the frame.
        const int bw = SysBorderWidth(CtrlHandle, BorderForm.get(), false);
        const int bh = SysBorderHeight(CtrlHandle, BorderForm.get(), false);
        // Only the inner part is kept. Example: bw 8, bh 8, caption 23 and a size of 416x339 give
        // the rectangle (8, 39, 408, 331).
        rgn.reset(CreateRectRgn(bw, bh + CaptionHeight(false) + bw, WndSize.cx - bw, WndSize.cy - bw));
    } else {
        rgn.reset(CreateFrameRegion(0, 0));
    }
    // A region equal to the present one is not set again (setting it would
    // repaint the frame for nothing).
    if (SameAsWindowRegion(CtrlHandle, rgn.get())) return;
    // While the flag is raised, a frame paint reached during SetWindowRgn skips region building
    // and caption painting.
    const FlagScope setting(SettingDialogRegion);
    // Records that this hook set a region, so RestoreStdParams removes only a region it set.
    regionSet_ = true;
    SetWindowRgn(CtrlHandle, rgn.release(), Redraw ? TRUE : FALSE);  // the window owns the region now
}

// ---- Painting routines ---------------------------------------------------------------

void TacDialogWnd::Ac_WMPaint(TMessage& Msg) {
    std::unique_ptr<WindowDc> own;
    // For WM_ERASEBKGND, WParam is the device context to draw on; without one the hook opens a
    // window DC of its own.
    HDC dc = reinterpret_cast<HDC>(Msg.WParam);
    if (!dc) {
        own = std::make_unique<WindowDc>(CtrlHandle);
        dc = own->get();
    }
    // The saved state brings the clip region back after the children are excluded.
    const SavedDcState saved(dc);
    // The first paint ends the updating state that Create set.
    SkinData->SetUpdating(false);
    ExcludeChildWindows(CtrlHandle, dc);
    PaintForm(dc, true);
}

void TacDialogWnd::Ac_WMNCPaint(TMessage&) {
    HookChildWindows();
    // The region is rebuilt only when it was marked changed, there is a frame, and no region is
    // being set just now.
    if (!SettingDialogRegion && RgnChanged &&
        (BorderStyle != acbsNone || (GetWindowLongW(CtrlHandle, GWL_STYLE) & WS_THICKFRAME))) {
        MakeRegionRects();
        RgnChanged = false;
        SetFrameRegion(true);
    }
    if (!SettingDialogRegion) {
        const WindowFrameDc dc(CtrlHandle);
        const SavedDcState saved(dc.get());
        PaintCaption(dc.get());
    }
    SkinData->SetUpdating(false);
    // The flag is lowered here as well, so it never outlasts one frame paint.
    SettingDialogRegion = false;
}

void TacDialogWnd::Ac_WMNCActivate(TMessage&) {
    // BGChanged makes the cached background be painted again, since the caption's look depends on
    // the active state.
    SkinData->BGChanged = true;
    InvalidateRect(CtrlHandle, nullptr, FALSE);
    RedrawWindow(CtrlHandle, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_FRAME);
    if (BorderForm && IsWindowVisible(CtrlHandle)) BorderForm->UpdateExBordersPos(true, 255);
}

void TacDialogWnd::Ac_WMActivate(TMessage&) {
    SkinData->BGChanged = true;
    RedrawWindow(CtrlHandle, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME);
    // Activation can change which system menu items are enabled.
    if (SystemMenu) SystemMenu->UpdateItems();
}

void TacDialogWnd::Ac_DrawStaticItem(TMessage& Message) {
    // Owner-drawn statics draw their text with a transparent background, so the skin's background
    // shows through; the message then goes on to the base class.
    if (const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(Message.LParam)) SetBkMode(item->hDC, TRANSPARENT);
}

// ---- The window procedure ------------------------------------------------------------

void TacDialogWnd::acWndProc(TMessage& Message) {
    const UINT msg = Message.Msg;
    const HWND wnd = CtrlHandle;
    TsSkinManager* manager = ManagerOf(this);

    // The skin command message is compared only when its id is nonzero and the hook has skin data.
    if (SM_SKINCMD != 0 && msg == SM_SKINCMD && SkinData) {
        switch (HIWORD(Message.WParam)) {
            // The border window follows every skin change; indexes, brush and children are updated
            // only for this hook's own manager, and the base class is not called.
            case scmSkinChanged:
                UpdateDialogBorderForm(manager && manager->ExtendedBorders());
                if (OwnManager(this, Message.LParam)) {
                    SkinData->UpdateIndexes();
                    FCaptionSkinIndex = manager->GetSkinIndex(L"CAPTION");
                    UpdateIconsIndexes();
                    DialogBrush.reset();
                    SendToChildWindows(wnd, Message);
                }
                return;
            case scmRefresh:
                SkinData->UpdateIndexes();
                DialogBrush.reset();
                UpdateDialogBorderForm(manager && manager->ExtendedBorders());
                SkinData->Invalidate();
                if (BorderWindowVisible(BorderForm.get())) BorderForm->UpdateExBordersPos(true, 255);
                return;
            // A low word of 1 means updating; the command then goes on to the base class.
            case scmSetUpdating:
                SkinData->SetUpdating(LOWORD(Message.WParam) == 1);
                if (SkinData->FUpdating) SkinData->BGChanged = true;
                break;
            case scmGetUpdating: Message.Result = SkinData->FUpdating ? 1 : 0; return;
            case scmUpdateExBorders:
                if (BorderForm) BorderForm->UpdateExBordersPos(false, 255);
                break;
            case scmNeedsRepaintOnMove: {
                Message.Result = 0;
                if (manager && manager->IsValidSkinIndex(SkinData->SkinIndex)) {
                    const auto& section = manager->gd[static_cast<size_t>(SkinData->SkinIndex)];
                    // Example: GradientPercent 0 and ImagePercent 30 give 1, and both at zero give
                    // 0.
                    Message.Result = section.GradientPercent + section.ImagePercent > 0 ? 1 : 0;
                }
                return;
            }
            case scmGetBgColor: Message.Result = static_cast<LRESULT>(SkinData->StateBgColor(0, nullptr)); return;
            case scmRehookControls: HookChildWindows(); break;
            case scmGetBgInfo: {
                if (!Message.LParam) return;
                auto& info = *reinterpret_cast<TBackgroundInfo*>(Message.LParam);
                // A child may ask before the dialog was first painted: without
                // the cache the answer would be the colour that means none.
                if (!SkinData->FCacheBmp) PaintAll();
                // With a draw request, the dialog's client offsets are added to those the caller
                // already gave.
                if (info.DrawRequested) {
                    info.OffsetX += OffsetX();
                    info.OffsetY += OffsetY();
                }
                SkinData->FillBackgroundInfo(info, 0, nullptr);
                // For Kind 2 without a draw request, the answer carries the cache bitmap (painted
                // if it is missing) and replaces the caller's offsets with the dialog's own.
                if (info.Kind == 2 && !info.DrawRequested) {
                    if (!info.Bitmap) {
                        PaintAll();
                        info.Bitmap = SkinData->FCacheBmp.get();
                    }
                    info.OffsetX = OffsetX();
                    info.OffsetY = OffsetY();
                }
                return;
            }
            case scmGetClientOffset:
                // Y goes in the high 16 bits and X in the low 16 bits; for example X 8 and Y 31
                // give 0x001F0008.
                Message.Result =
                    static_cast<LRESULT>((static_cast<uint32_t>(OffsetY()) << 16) | static_cast<uint16_t>(OffsetX()));
                return;
            default: break;
        }
        TacScrollWnd::acWndProc(Message);
        return;
    }

    switch (msg) {
        case WM_DESTROY:
        case WM_NCDESTROY:
            // A move of the dialog ends with it (its border window goes with
            // it: no tick may show it again).
            StopDialogMoveBlending();
            if (OldProc || OldWndProc)
                CallPrevWndProc(Message);
            else
                Message.Result = SendMessageW(wnd, msg, Message.WParam, Message.LParam);
            // The window goes on being destroyed whatever the detachment meets.
            GuardedCall(nullptr, [&] { UnhookWindow(wnd, false, this); });
            return;
        // With a border window all of the sizing work is in SizeWithBorderForm; without one the
        // region and background are marked stale and the window is redrawn unless an animation
        // runs.
        case WM_SIZE:
            if (BorderForm) {
                SizeWithBorderForm(Message);
                return;
            }
            SkinData->BGChanged = true;
            RgnChanged = true;
            CallPrevWndProc(Message);
            if (!AnimationInProgress)
                RedrawWindow(wnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_FRAME);
            return;
        case WM_SETFOCUS:
            CallPrevWndProc(Message);
            // The active window, which may not be this dialog, is repainted fully along with its
            // children.
            if (const HWND active = GetActiveWindow()) RedrawWindow(active, nullptr, nullptr, kRedrawAll);
            return;
        case WM_ENABLE:
            // A hidden dialog leaves this message to the base class; a visible one gets its frame
            // painted again in the new enabled state.
            if (!IsWindowVisible(wnd)) break;
            CallPrevWndProc(Message);
            SkinData->BGChanged = true;
            SendMessageW(wnd, WM_NCPAINT, 0, 0);
            return;
        case WM_SETTEXT:
            if (!IsWindowVisible(wnd)) {
                TacScrollWnd::acWndProc(Message);
                // Caption is read back from the window after the text has been set, so it matches
                // what the window holds.
                Caption = GetWndText(wnd);
                return;
            }
            CallPrevWndProc(Message);
            Caption = GetWndText(wnd);
            SkinData->BGChanged = true;
            // The new title is drawn by the border window when it is visible, otherwise by a frame
            // paint.
            if (BorderWindowVisible(BorderForm.get()))
                BorderForm->UpdateExBordersPos(false, 255);
            else
                SendMessageW(wnd, WM_NCPAINT, 0, 0);
            return;
        case WM_PAINT:
            if (FWMPaintForbidden) {
                PAINTSTRUCT ps{};
                // BeginPaint and EndPaint validate the update region, so WM_PAINT does not come
                // back; the client is drawn during background erasing.
                BeginPaint(wnd, &ps);
                EndPaint(wnd, &ps);
                Message.Result = 0;
            } else {
                CallPrevWndProc(Message);
            }
            return;
        case WM_ERASEBKGND:
            GetWindowGeometry(wnd, ParentWnd, WndRect, WndPos, WndSize, ParentRect);
            // Children are hooked only once, on the first erase, after the geometry has been read.
            if (!Initialized) {
                Initialized = true;
                HookChildWindows();
            }
            Ac_WMPaint(Message);
            // A result of 1 tells the system the background has been erased.
            Message.Result = 1;
            return;
        case WM_SHOWWINDOW: {
            if (Message.WParam == 1 && Provider) Provider->MoveToRequestedPos();
            const bool composition = IsDwmCompositionOn();
            // Under composition, the default handling runs with WS_EX_LAYERED set, and the style
            // is taken off afterwards only when it was added here.
            const bool addLayered = composition && !(GetWindowLongW(wnd, GWL_EXSTYLE) & WS_EX_LAYERED);
            if (addLayered) SetWindowLongW(wnd, GWL_EXSTYLE, GetWindowLongW(wnd, GWL_EXSTYLE) | WS_EX_LAYERED);
            CallPrevWndProc(Message);
            if (addLayered) SetWindowLongW(wnd, GWL_EXSTYLE, GetWindowLongW(wnd, GWL_EXSTYLE) & ~WS_EX_LAYERED);
            DisableDwmTransitions(wnd, true);
            if (Message.WParam == 1) {
                // WParam 1 means shown; a timed show animation needs the caption and hooked
                // children before it captures the dialog.
                if (TacFormAnimation* show = DialogShowAnimation()) {
                    Caption = GetWndText(wnd);
                    HookChildWindows();
                    AnimShowDialog(this, show->Time(), 255, show->Mode());
                }
            }
            return;
        }
        case WM_DRAWITEM:
            if (Message.LParam && reinterpret_cast<const DRAWITEMSTRUCT*>(Message.LParam)->CtlType == ODT_STATIC)
                Ac_DrawStaticItem(Message);
            break;
        case WM_WINDOWPOSCHANGED: {
            const auto* pos = reinterpret_cast<const WINDOWPOS*>(Message.LParam);
            // Only a hide that happens while layered windows are available is handled here;
            // RgnChanged makes the next frame paint build the region again.
            if (pos && (pos->flags & SWP_HIDEWINDOW) && LayeredWindowsAvailable()) {
                RgnChanged = true;
                CallPrevWndProc(Message);
                // The hide animation needs a cached image of the dialog; without one only the
                // border window's form is dropped.
                if (DialogHideAnimation() && SkinData->FCacheBmp) {
                    AnimHideDialog(this);
                    SetWindowInvisible(wnd, false);
                    BorderForm.reset();
                } else if (BorderForm) {
                    // The border window goes with the dialog; the dialog's next
                    // frame paint makes it again.
                    BorderForm->AForm.reset();
                }
                return;
            }
            CallPrevWndProc(Message);
            // During a blended move the border window is placed by the move code, so it is not
            // placed here.
            if (BorderWindowVisible(BorderForm.get()) && !(FormState & kdsBlendMoving))
                BorderForm->UpdateExBordersPos(false, 255);
            return;
        }
        case WM_NCHITTEST: Ac_WMNCHitTest(Message); return;
        case WM_NCPAINT:
            if (!IsWindowVisible(wnd)) break;
            GetWindowGeometry(wnd, ParentWnd, WndRect, WndPos, WndSize, ParentRect);
            Caption = GetWndText(wnd);
            // A border window that is not yet shown is placed here, unless an animation is drawing
            // the dialog; under composition the region is set first without a redraw.
            if (BorderForm && !BorderWindowVisible(BorderForm.get()) && !AnimationInProgress) {
                if (IsDwmCompositionOn()) {
                    SetFrameRegion(false);
                    BorderForm->UpdateExBordersPos(true, 255);
                    SetFocus(wnd);
                } else {
                    BorderForm->UpdateExBordersPos(false, 255);
                }
            }
            Ac_WMNCPaint(Message);
            // The frame paint covers the scroll bars' place: they go on top.
            if (sBarHorz && sBarVert && (sBarHorz->fScrollVisible || sBarVert->fScrollVisible))
                PaintScrollBars(this, wnd, nullptr);
            // The result 1 marks the frame as painted, and the base class is not called.
            Message.Result = 1;
            return;
        case WM_NCACTIVATE:
            if (!IsWindowVisible(wnd)) break;
            // Redrawing is turned off while the default handling runs, so nothing it draws reaches
            // the screen; the skin repaints afterwards.
            SendMessageW(wnd, WM_SETREDRAW, 0, 0);
            CallPrevWndProc(Message);
            FFormActive = LOWORD(Message.WParam) != 0;
            SendMessageW(wnd, WM_SETREDRAW, 1, 0);
            Ac_WMNCActivate(Message);
            return;
        // Returns without calling the base class, so Result stays as it came in.
        case WM_GETDLGCODE: return;
        case WM_NCLBUTTONDOWN:
            // HTOBJECT goes to the previous procedure untouched when there is a border window.
            if (BorderForm && Message.WParam == HTOBJECT) {
                CallPrevWndProc(Message);
                return;
            }
            // A code of -1 is asked of the border window's hit test; HTBOTTOMRIGHT is kept as it
            // is, and every other code goes through HTProcess.
            if (BorderForm && static_cast<int>(Message.WParam) == -1) {
                Message.WParam = static_cast<WPARAM>(BorderForm->Ex_WMNCHitTest(Message));
            } else if (Message.WParam != HTBOTTOMRIGHT) {
                // HTProcess answers the incoming code where no button lies.
                Message.Result = static_cast<LRESULT>(Message.WParam);
                Message.WParam = static_cast<WPARAM>(HTProcess(Message));
                Message.Result = 0;
            }
            Ac_WMNCLButtonDown(Message);
            return;
        case WM_NCLBUTTONUP:
            if (BorderForm && static_cast<int>(Message.WParam) == -1)
                Message.WParam = static_cast<WPARAM>(BorderForm->Ex_WMNCHitTest(Message));
            Ac_WMLButtonUp(Message);
            return;
        case WM_LBUTTONUP: {
            // WParam holds key flags here, not a hit code: only a release that
            // ends a caption-button press is the button's, with the code at
            // its point; any other is the scroll hook's and the dialog's.
            if (!DialogButtonPressed) break;
            POINT p{GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)};
            ClientToScreen(wnd, &p);
            TMessage hit{};
            hit.Msg = WM_NCHITTEST;
            hit.LParam = MAKELPARAM(p.x, p.y);
            hit.Result = HTCLIENT;
            const bool pressed = DialogButtonPressed;
            // If HTProcess gives -1 and there is a border window, the border window's hit test
            // decides the code.
            int code = HTProcess(hit);
            if (BorderForm && code == -1) code = BorderForm->Ex_WMNCHitTest(hit);
            DialogButtonPressed = pressed;  // the hit test's hot mark clears it
            Message.WParam = static_cast<WPARAM>(code);
            Ac_WMLButtonUp(Message);
            return;
        }
        case WM_NCLBUTTONDBLCLK:
            // A double click on the caption toggles between maximized and restored when either is
            // enabled; WParam is then cleared and the base class is not called.
            if (Message.WParam == HTCAPTION) {
                if (EnabledMax() || EnabledRestore()) {
                    const WPARAM command = Zoomed(wnd) || Iconic(wnd) ? SC_RESTORE : SC_MAXIMIZE;
                    SendMessageW(wnd, WM_SYSCOMMAND, command, 0);
                    if (SystemMenu) SystemMenu->UpdateItems();
                }
                Message.WParam = 0;
            } else if (Message.WParam == HTSYSMENU) {
                SendMessageW(wnd, WM_SYSCOMMAND, SC_CLOSE, 0);
            }
            return;
        case WM_NCRBUTTONDOWN:
            // A right press on the caption or the icon is swallowed; the release below opens the
            // skinned system menu at the pointer.
            if (Message.WParam == HTCAPTION || Message.WParam == HTSYSMENU) return;
            break;
        case WM_NCRBUTTONUP:
            if (BorderForm && static_cast<int>(Message.WParam) == -1)
                Message.WParam = static_cast<WPARAM>(BorderForm->Ex_WMNCHitTest(Message));
            if (Message.WParam == HTCAPTION || Message.WParam == HTSYSMENU) {
                SetHotHT(0, true);
                DropSysMenu(GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam));
            }
            return;
        case WM_COMMAND:
            // For IDCANCEL or IDYES with a hide animation, the dialog is captured into the cache
            // before it closes; the capture is shown either on the border window or under a cover
            // form held in CoverForm.
            if ((Message.WParam == IDCANCEL || Message.WParam == IDYES) && DialogHideAnimation() &&
                SkinData->FCacheBmp) {
                PaintDialogToBitmap(this, SkinData->FCacheBmp.get(), false);
                if (BorderForm && BorderForm->AForm && BorderForm->AForm->HandleAllocated()) {
                    const HWND border = BorderForm->AForm->Handle();
                    SetWindowRgn(border, nullptr, FALSE);
                    ApplyLayeredBitmap(border, SkinData->FCacheBmp.get(), 255, nullptr);
                    // With the border window showing the capture, the command is handled at once
                    // and the base class is skipped.
                    BorderForm->ExBorderShowing = true;
                    CallPrevWndProc(Message);
                    return;
                }
                CoverForm = MakeCoverForm(wnd);
            }
            break;
        case WM_CTLCOLORDLG:
            // One brush per hook, made again after a skin change.
            if (!DialogBrush && DefaultSkinManager)
                DialogBrush.reset(
                    CreateSolidBrush(static_cast<COLORREF>(ColorToRGB(DefaultSkinManager->GetGlobalColor()))));
            Message.Result = reinterpret_cast<LRESULT>(DialogBrush.get());
            return;
        case WM_MOUSEMOVE:
            // Any move over an enabled dialog clears the manager's active control.
            if (IsWindowEnabled(wnd) && DefaultSkinManager) DefaultSkinManager->SetActiveControl(nullptr);
            break;
        // Leaving the frame clears the hot caption button.
        case WM_NCMOUSELEAVE: SetHotHT(0, true); break;
        // Setting the default button can make new child windows, so children are hooked again
        // after the base handling.
        case DM_SETDEFID:
            TacScrollWnd::acWndProc(Message);
            HookChildWindows();
            return;
        case kRehookChildren:
            // After the previous procedure has run, children are hooked again and the window and
            // its frame are redrawn.
            CallPrevWndProc(Message);
            HookChildWindows();
            RedrawWindow(wnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_FRAME);
            return;
        default: break;
    }

    // The base class may destroy the hook, so nothing below runs once Destroyed is set.
    TacScrollWnd::acWndProc(Message);
    if (Destroyed) return;
    switch (msg) {
        case WM_SYSCOMMAND:
            // The base handling returns when the move loop ends, so the dialog is painted and the
            // border window follows it to its new place.
            if (Message.WParam == kMoveWithCaption) {
                UpdateWindow(wnd);
                if (BorderWindowVisible(BorderForm.get())) BorderForm->UpdateExBordersPos(false, 255);
            } else if ((Message.WParam & 0xFFF0) == SC_MAXIMIZE || (Message.WParam & 0xFFF0) == SC_RESTORE) {
                if (VisibleMax()) CurrentHT = HTMAXBUTTON;
                SetHotHT(0, true);
            }
            break;
        case WM_SIZING:
            if (BorderWindowVisible(BorderForm.get()) && !(FormState & kdsBlendMoving))
                BorderForm->UpdateExBordersPos(false, 255);
            break;
        case kStopAnimations:
            // Only WParam 0 stops the animations.
            if (Message.WParam == 0) KillAnimations();
            break;
        default: break;
    }
}

// ---- WM_SIZE with a border window ----------------------------------------------------

void TacDialogWnd::SizeWithBorderForm(TMessage& Message) {
    const HWND wnd = CtrlHandle;
    // While updating, the resize goes straight to the previous procedure with no repainting.
    if (SkinData->FUpdating) {
        CallPrevWndProc(Message);
        return;
    }
    TsSkinManager* manager = ManagerOf(this);
    RECT client{};
    GetClientRect(wnd, &client);
    // Grown means larger in both width and height; any other change, or a first size with an empty
    // old rectangle, repaints the old right-hand images.
    const bool grew = client.right > LastClientRect.right && client.bottom > LastClientRect.bottom;
    const bool opaque = manager && manager->IsValidSkinIndex(SkinData->SkinIndex) &&
                        manager->gd[static_cast<size_t>(SkinData->SkinIndex)].Transparency == 0;
    if ((!grew || IsRectEmpty(&LastClientRect)) && manager && manager->IsValidSkinIndex(SkinData->SkinIndex)) {
        // The right-hand images hang on the old client's right edge.
        for (const wchar_t* name : {L"IMGTOPRIGHT", L"IMGBTMRIGHT"}) {
            const int index = manager->GetMaskIndex(SkinData->SkinIndex, SkinData->SkinSection(), name);
            if (!manager->IsValidImgIndex(index)) continue;
            const TsMaskData& mask = manager->ma[static_cast<size_t>(index)];
            const int w = mask.Bmp ? mask.Bmp->Width() : mask.R.right - mask.R.left;
            const int h = mask.Bmp ? mask.Bmp->Height() : mask.R.bottom - mask.R.top;
            // Index 3 is 'T' in "IMGTOPRIGHT" and 'B' in "IMGBTMRIGHT". Example: old right 400,
            // image 20x10 and a top image give the rectangle (380, 0, 400, 10).
            const bool top = name[3] == L'T';
            RECT r{LastClientRect.right - w, top ? 0 : LastClientRect.bottom - h, LastClientRect.right,
                   top ? h : LastClientRect.bottom};
            // The background is erased only for a section whose transparency is not zero.
            InvalidateRect(wnd, &r, opaque ? FALSE : TRUE);
        }
    }
    const RECT oldClient = LastClientRect;
    // FUpdating is raised around the default handling, so anything that reads it sees the dialog
    // as updating meanwhile.
    SkinData->FUpdating = true;
    CallPrevWndProc(Message);
    SkinData->FUpdating = false;
    if (!AnimationInProgress && IsWindowVisible(wnd)) {
        GetWindowGeometry(wnd, ParentWnd, WndRect, WndPos, WndSize, ParentRect);
        TBitmap* cache = SkinData->FCacheBmp.get();
        const bool minimizedComposed = Iconic(wnd) && IsDwmCompositionOn();
        // The frame is rebuilt when there is no cache or its size differs from the window, except
        // for a minimized window under composition.
        if (!cache || ((cache->Width() != WndSize.cx || cache->Height() != WndSize.cy) && !minimizedComposed)) {
            RgnChanged = true;
            SkinData->BGChanged = true;
            const bool bars = sBarHorz && sBarVert && (sBarHorz->fScrollVisible || sBarVert->fScrollVisible);
            // kdsBorderSizing is raised only while the border window is placed, and only when no
            // scroll bar is visible.
            if (!bars) FormState |= kdsBorderSizing;
            BorderForm->UpdateExBordersPos(true, 255);
            FormState &= ~kdsBorderSizing;
            SendMessageW(wnd, WM_NCPAINT, 0, 0);
            // Children that draw a gradient background are told of a move only when the gradient's
            // direction runs along a size that changed.
            const bool heightMatters = (SkinData->BGType & kBgGradientVert) != 0;
            const bool widthMatters = (SkinData->BGType & kBgGradientHorz) != 0;
            if ((heightMatters && client.bottom != oldClient.bottom) ||
                (widthMatters && client.right != oldClient.right)) {
                TMessage moved{};
                moved.Msg = SM_SKINCMD;
                moved.WParam = MAKEWPARAM(1, scmMoved);
                BroadcastToChildWindows(wnd, moved);
            }
            if (bars) {
                RedrawWindow(wnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_NOERASE | RDW_NOFRAME);
            } else {
                RedrawWindow(wnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE | RDW_NOFRAME);
                // The border window is put back just behind the dialog in the z order, without
                // being moved or activated.
                if (BorderForm && BorderForm->AForm && BorderForm->AForm->HandleAllocated())
                    SetWindowPos(BorderForm->AForm->Handle(), wnd, 0, 0, 0, 0,
                                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
            }
            // An opaque skin without composition gets the whole client invalidated, without
            // erasing, when the client shrank in either direction.
            if (opaque && !IsDwmCompositionOn() && (client.right < oldClient.right || client.bottom < oldClient.bottom))
                InvalidateRect(wnd, nullptr, FALSE);
        }
    } else if (!IsWindowVisible(wnd)) {
        SkinData->BGChanged = true;
    }
    // The client rectangle is kept for the next size, and the base class then sees the message.
    LastClientRect = client;
    TacScrollWnd::acWndProc(Message);
}

// ---- Moving with blending ------------------------------------------------------------

void TacDialogWnd::StartDialogMoveBlending() {
    // A move already running is not started again.
    if (FormState & kdsBlendMoving) return;
    // The hook stays (freed meanwhile, it is deleted when this returns): the
    // move loop below serves the dialog's messages.
    const TBusyScope busy(this);
    FormState |= kdsBlendMoving;
    const HWND wnd = CtrlHandle;
    TsSkinManager* manager = ManagerOf(this);
    TacBlendOnMoving* blending = manager && manager->AnimEffects() ? manager->AnimEffects()->BlendOnMoving() : nullptr;
    // The layered attributes from before the move are kept, so EndMoveWithoutSkin can put them
    // back.
    moveStart_ = TMoveStart{};
    if (GetWindowLongW(wnd, GWL_EXSTYLE) & WS_EX_LAYERED)
        moveStart_.layered =
            GetLayeredWindowAttributes(wnd, &moveStart_.key, &moveStart_.alpha, &moveStart_.flags) != FALSE;
    MoveTimer.reset();
    auto* timer = new TacMoveTimer(Application);  // held by the hook while moving
    MoveTimer.reset(timer);
    timer->CurrentBlendValue = 255;
    timer->BorderForm = BorderForm.get();
    timer->FormHandle = wnd;
    timer->BlendValue = blending ? blending->BlendValue() : 255;
    // Example: a blend value of 150 gives a step of (255 - 150) / 30 = 3, and 255 gives 0.
    timer->BlendStep = static_cast<BYTE>((255 - timer->BlendValue) / 30);
    timer->SetInterval(12);
    if (BorderForm && BorderForm->AForm) {
        BorderForm->UpdateExBordersPos(true, 255);
        BorderForm->ExBorderShowing = true;
        const HWND border = BorderForm->AForm->Handle();
        RECT dialogBox{}, borderBox{};
        GetWindowRect(wnd, &dialogBox);
        GetWindowRect(border, &borderBox);
        // The dialog's offset from the border window's corner is kept, so the dialog can be placed
        // at the border window's new place later.
        moveStart_.offset = POINT{dialogBox.left - borderBox.left, dialogBox.top - borderBox.top};
        SetWindowPos(wnd, border, 0, 0, 0, 0, kBlendBehind);
        ApplyLayeredBitmap(wnd, nullptr, 0, nullptr);
        timer->SetEnabled(true);
        // With a border window, the move loop runs on the border window, which is dragged while
        // the dialog waits behind it.
        SendMessageW(border, WM_SYSCOMMAND, kMoveWithCaption, 0);
    } else {
        // The cover form hides the repaint while the dialog becomes layered at full alpha; it is
        // dropped before the move loop starts.
        TOwnedComponent<TForm> cover = MakeCoverForm(wnd);
        if (!(GetWindowLongW(wnd, GWL_EXSTYLE) & WS_EX_LAYERED))
            SetWindowLongW(wnd, GWL_EXSTYLE, GetWindowLongW(wnd, GWL_EXSTYLE) | WS_EX_LAYERED);
        if (auto attributes = LayeredWindowEntries().SetLayeredWindowAttributes) attributes(wnd, 0, 255, LWA_ALPHA);
        RedrawWindow(wnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        cover.reset();
        timer->SetEnabled(true);
        SendMessageW(wnd, WM_SYSCOMMAND, kMoveWithCaption, 0);
    }
    // A dialog destroyed meanwhile stopped the move as it went.
    if (!IsWindow(wnd)) return;
    // A hook that was destroyed or replaced during the loop only puts the window back, without
    // skin painting.
    if (Destroyed || FindHook(wnd) != this) {
        EndMoveWithoutSkin();
        return;
    }
    EndDialogMoveBlending();
}

void TacDialogWnd::StopDialogMoveBlending() {
    // Deleting the timer stops its ticks, and clearing the flag lets size and position messages
    // place the border window again.
    MoveTimer.reset();
    FormState &= ~kdsBlendMoving;
}

void TacDialogWnd::EndMoveWithoutSkin() {
    const HWND wnd = CtrlHandle;
    StopDialogMoveBlending();
    if (BorderForm && BorderForm->AForm && BorderForm->AForm->HandleAllocated()) {
        // The border window is what moved; it goes with the hook.
        const HWND border = BorderForm->AForm->Handle();
        RECT box{};
        GetWindowRect(border, &box);
        // The dialog goes to the border window's final corner plus the offset saved at the start,
        // keeping its z order and activation.
        SetWindowPos(wnd, nullptr, box.left + moveStart_.offset.x, box.top + moveStart_.offset.y, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        ShowWindow(border, SW_HIDE);
    }
    // Layered afresh when it was before: a window given a picture takes its
    // alpha again only after it lost the style.
    SetWindowLongW(wnd, GWL_EXSTYLE, GetWindowLongW(wnd, GWL_EXSTYLE) & ~WS_EX_LAYERED);
    // The saved key, alpha and flags go back only when the dialog was layered before the move.
    if (moveStart_.layered) {
        SetWindowLongW(wnd, GWL_EXSTYLE, GetWindowLongW(wnd, GWL_EXSTYLE) | WS_EX_LAYERED);
        if (auto attributes = LayeredWindowEntries().SetLayeredWindowAttributes)
            attributes(wnd, moveStart_.key, moveStart_.alpha, moveStart_.flags);
    }
    RedrawWindow(wnd, nullptr, nullptr, kRedrawAll);
}

void TacDialogWnd::EndDialogMoveBlending() {
    const HWND wnd = CtrlHandle;
    if (BorderForm && BorderForm->AForm) {
        const HWND border = BorderForm->AForm->Handle();
        // The cached image is put on the border window first, so it shows the dialog while the
        // dialog is placed.
        ApplyLayeredBitmap(border, SkinData->FCacheBmp.get(), 255, nullptr);
        RECT box{};
        GetWindowRect(border, &box);
        RECT shadow{};
        ShadowSize(shadow);
        // Example: border left 100, extended border 4, left shadow 10 and system border 8 give x =
        // 106; y comes from the border window's own offset.
        const int x =
            box.left + ExBorderWidthOf(BorderForm.get()) + shadow.left - SysBorderWidth(wnd, BorderForm.get(), false);
        const int y = box.top + BorderForm->OffsetY();
        SetWindowPos(wnd, nullptr, x, y, 0, 0, kBlendPlace);
        // The border window is put behind the dialog here and again after the focus change and the
        // redraw.
        SetWindowPos(border, wnd, 0, 0, 0, 0, kBorderBehind);
        FormState &= ~kdsBlendMoving;
        // The dialog stops being layered only once it sits in its final place.
        SetWindowLongW(wnd, GWL_EXSTYLE, GetWindowLongW(wnd, GWL_EXSTYLE) & ~WS_EX_LAYERED);
        SetFocus(wnd);
        RedrawWindow(wnd, nullptr, nullptr, kRedrawAll);
        SetWindowPos(border, wnd, 0, 0, 0, 0, kBorderBehind);
    } else {
        TOwnedComponent<TForm> cover = MakeCoverForm(wnd);
        SetWindowLongW(wnd, GWL_EXSTYLE, GetWindowLongW(wnd, GWL_EXSTYLE) & ~WS_EX_LAYERED);
        UpdateWindow(wnd);
        // Without a border window the timer is stopped before the redraw, while the cover form
        // hides the change.
        if (MoveTimer) MoveTimer->SetEnabled(false);
        SetFocus(wnd);
        RedrawWindow(wnd, nullptr, nullptr, kRedrawAll);
        cover.reset();
        FormState &= ~kdsBlendMoving;
    }
    if (auto* timer = dynamic_cast<TacMoveTimer*>(MoveTimer.get())) timer->CurrentBlendValue = 255;
    MoveTimer.reset();
    // The border window stops showing the move image and is placed and drawn normally around the
    // dialog again.
    if (BorderForm) {
        BorderForm->ExBorderShowing = false;
        BorderForm->UpdateExBordersPos(true, 255);
    }
}
