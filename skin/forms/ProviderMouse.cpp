// A skinned form's mouse actions on its frame and its system commands: the
// caption buttons' pressed and released states, the system menu, moving and
// sizing, and the commands of MDI children and main forms.
#include <windows.h>

#include "imaging/WindowAnimation.h"
#include "imaging/acntUtils.h"
#include "imaging/records/DesktopComposition.h"
#include "skin/data/sCommonData.h"
#include "skin/data/sSkinManager.h"
#include "skin/data/sStyleSimply.h"
#include "skin/forms/CaptionButtons.h"
#include "skin/forms/FormAnimations.h"
#include "skin/forms/FormTimers.h"
#include "skin/forms/FrameGeometry.h"
#include "skin/forms/MouseRules.h"
#include "skin/forms/ProviderAlive.h"
#include "skin/forms/SystemMenu.h"
#include "skin/forms/sSkinProvider.h"
#include "toolkit/core/Application.h"
#include "toolkit/core/Component.h"

namespace {

// Same signed split of LParam as in the hit-test code, so negative screen coordinates survive.
int PointX(LPARAM lParam) { return static_cast<short>(LOWORD(lParam)); }
int PointY(LPARAM lParam) { return static_cast<short>(HIWORD(lParam)); }

constexpr WPARAM kMoveByCaption = SC_MOVE | HTCAPTION;  // 0xF012
constexpr int kSysMenuWait = 200;                       // ms a caption-icon click waits for a double click

TsSkinManager* ManagerOf(TsSkinProvider* Provider) {
    return Provider->FCommonData ? Provider->FCommonData->SkinManager() : nullptr;
}

bool IsMDIChild(TsSkinProvider* Provider) { return Provider->Form && Provider->Form->FormStyle() == fsMDIChild; }

// False when the form has no window yet.
bool Zoomed(TsSkinProvider* Provider) {
    HWND wnd = Provider->FormWnd();
    return wnd && IsZoomed(wnd);
}

bool MenuRule(TsSkinProvider* Provider, bool (TsCustomSysMenu::*Rule)()) {
    return Provider && Provider->SystemMenu && (Provider->SystemMenu->*Rule)();
}

// Sends synchronously and returns the window's answer; with a null window nothing is sent and 0 is
// returned.
LRESULT SysCommand(HWND Wnd, WPARAM Command, LPARAM LParam = 0) {
    return Wnd ? SendMessageW(Wnd, WM_SYSCOMMAND, Command, LParam) : 0;
}

// The skin data of the MDI main form's provider; null without one.
TsCommonData* MDIMainData() { return MDISkinProvider ? MDISkinProvider->FCommonData : nullptr; }

// Both do nothing without an MDI main provider or its data. Each begin is meant to be matched by
// an end, since they adjust the main form's update state.
void MDIBeginUpdate() {
    if (TsCommonData* data = MDIMainData()) data->BeginUpdate();
}
void MDIEndUpdate() {
    if (TsCommonData* data = MDIMainData()) data->EndUpdate();
}

bool BorderDragRunning() { return BorderDrag().Active; }

// Set while a press on the frame sends the form its SC_MOVE or SC_SIZE (or
// the form's own handling of a caption press asks for the move): only those
// start the drag frame, which follows the mouse alone; the system menu's and
// the keyboard's Move and Size reach the system's own loop.
bool borderPressCommand = false;

// Sets borderPressCommand for a scope.
class BorderPressScope {
public:
    // The destructor clears the flag on every way out of the scope, early returns included.
    BorderPressScope() { borderPressCommand = true; }
    ~BorderPressScope() { borderPressCommand = false; }
    BorderPressScope(const BorderPressScope&) = delete;
    BorderPressScope& operator=(const BorderPressScope&) = delete;
};

}  // namespace

// ---- WM_NCLBUTTONDOWN -------------------------------------------------------------------

void TsSkinProvider::HandleNCLButtonDown(TMessage& Message) {
    // Each path that does not handle the press itself passes it on to the previous window
    // procedure, if there is one.
    auto old = [&] {
        if (OldWndProc) OldWndProc(Message);
    };
    HWND wnd = FormWnd();
    // Without skinned non-client drawing, the form's own handling runs unchanged.
    if (!FDrawNonClientArea || !wnd) return old();
    // WParam carries the hit-test code.
    int code = static_cast<int>(static_cast<INT_PTR>(Message.WParam));
    if (BorderForm) {
        // HTBORDER on a border form is left to the old procedure; -1 means the code must be asked
        // of the border window again.
        if (code == HTBORDER) return old();
        if (code == -1) code = BorderForm->Ex_WMNCHitTest(Message);
    }
    const int x = PointX(Message.LParam), y = PointY(Message.LParam);
    switch (code) {
        case HTSYSMENU: {
            // Result is cleared before the old procedure runs, so a nonzero result afterwards
            // shows that it handled the click itself, and then no skinned menu drops.
            Message.Result = 0;
            old();
            if (Message.Result != 0) return;
            SetHotButton(this, 0, true);
            TsSkinManager* manager = ManagerOf(this);
            // Only without skinned popups does the click wait kSysMenuWait ms for a possible
            // double click.
            if (!manager || !manager->SkinnedPopups()) {
                // A double click in this time closes the form, which may free
                // it and this provider with it.
                ProviderAlive self(this);
                WaitWithMessages(kSysMenuWait);
                // If the provider was freed during the wait, none of its members may be touched.
                if (!self.Whole()) return;
                // An update that began during the wait also keeps the menu from dropping.
                if (FCommonData && FCommonData->FUpdating) return;
            }
            POINT origin{};
            FrameOrigin(origin);
            if (!IsMDIChild(this)) {
                // The menu drops below the icon: inset by the left border, and below the top
                // border, the icon height and the border again.
                DropSysMenu(
                    origin.x + SysBorderWidth(wnd, BorderForm.get(), false),
                    origin.y + BorderHeight(true) + TitleIconHeight() + SysBorderHeight(wnd, BorderForm.get(), false));
            } else if (MDISkinProvider) {
                // An MDI child's menu drops below its caption; a minimized child drops it 16
                // pixels higher.
                DropSysMenu(origin.x, origin.y + SysCaptionHeight(Form) + 4 - (FormMinimized() ? 16 : 0));
            }
            return;
        }
        case HTMENU: return old();
        case HTMINBUTTON:
        case HTMAXBUTTON:
        case HTCLOSE:
        case HTHELP:
        case kHTMDIClose:
        case kHTMDIMax:
        case kHTMDIMin:
            // A press on a button only marks it pressed and answers 0; the action happens on
            // release, in HandleButtonUp.
            Message.Result = 0;
            if (ChildProvider) {
                // With a maximized child, a disabled minimize or restore ignores the press
                // entirely.
                if (code == kHTMDIMin && !MenuRule(ChildProvider, &TsCustomSysMenu::EnabledMin)) return;
                if (code == kHTMDIMax && !MenuRule(ChildProvider, &TsCustomSysMenu::EnabledRestore)) return;
            }
            SetPressedButton(code);
            return;
        default: break;
    }
    // User title buttons' codes start at kHTUserButton; the index is checked against Count so that
    // a stale code is ignored.
    if (code >= kHTUserButton) {
        Message.Result = 0;
        SetPressedButton(code);
        TsTitleButtons* user = TitleButtons();
        const int index = code - kHTUserButton;
        if (user && index < user->Count()) user->Items(index)->DoMouseDown(mbLeft, TShiftState(), x, y);
        return;
    }
    // A minimized form is moved from any point pressed.
    if (FormMinimized()) {
        Form->Perform(WM_SYSCOMMAND, kMoveByCaption, 0);
        return;
    }
    SetHotButton(this, 0, true);
    if (IsZoomed(wnd)) {
        POINT p{};
        ScreenToFrame(x, y, p);
        // A press on the caption or top border of a maximized form only activates it and is not
        // passed on.
        if (p.y <= SysBorderHeight(wnd, BorderForm.get(), true) + CaptionHeight(true)) {
            // A maximized form is not dragged from its caption.
            if (GetActiveWindow() != wnd) Form->SetFocus();
            Message.Result = 0;
            return;
        }
    }
    // When full-window dragging is off, the system's outline drag in the old procedure is used.
    BOOL fullDrag = FALSE;
    SystemParametersInfoW(SPI_GETDRAGFULLWINDOWS, 0, &fullDrag, 0);
    if (!fullDrag) return old();
    if (FResizeMode == rmBorder && IsWindowEnabled(wnd) && code != HTMENU) {
        // HTLEFT to HTBOTTOMRIGHT are the eight sizing codes, so any other code here means a move.
        const bool sizing = code >= HTLEFT && code <= HTBOTTOMRIGHT;
        // The edge pressed is sized, not the first one the mouse crossed.
        BorderDrag().HitCode = sizing ? code : 0;
        {
            // While the scope lives, HandleSysCommand sees the SC_MOVE or SC_SIZE as coming from a
            // frame press and begins the drag frame instead of the system's loop.
            const BorderPressScope press;
            // The old procedure activates the form from its caption; the
            // move it asks the system for is the drag frame's, so the
            // system's own loop never runs before it.
            if (code == HTCAPTION) old();
            // If the old procedure's caption handling already began a drag kind, no second command
            // is sent.
            if (BorderDrag().Kind == bdkNone) SysCommand(wnd, sizing ? SC_SIZE : SC_MOVE);
        }
        // The drag starts at the press point once the scope has ended and the flag is clear again.
        StartBorderDrag(x, y);
        return;
    }
    TsSkinManager* manager = ManagerOf(this);
    const TacBlendOnMoving* blend = manager ? manager->AnimEffects()->BlendOnMoving() : nullptr;
    // Blending while moving applies only to caption presses on non-MDI forms, with the effect
    // active, a blend value below fully opaque 255, and the provider allowing it.
    if (code == HTCAPTION && !IsMDIChild(this) && blend && blend->Active() && blend->BlendValue() != 255 &&
        FAllowBlendOnMoving) {
        if (GetActiveWindow() != wnd) {
            // Drawn active before it moves.
            FormActive = true;
            if (FCommonData) FCommonData->BGChanged = true;
            RepaintFormFrame(this);
        }
        SetFocus(wnd);
        StartMoveBlending();
        // StartMoveBlending carries out the move, so the old procedure never sees this press.
        Message.Result = 0;
        return;
    }
    old();
}

// ---- WM_NCLBUTTONUP, WM_LBUTTONUP ----------------------------------------------------------

void TsSkinProvider::HandleButtonUp(TMessage& Message) {
    // Whatever happens, a press ends with its release (a release over a
    // button acts only after a press on a button).
    struct ReleaseEnds {
        // The destructor runs on every return path below, so a later release never acts without a
        // new press.
        ~ReleaseEnds() { CaptionButtonPressed = false; }
    } releaseEnds;
    auto old = [&] {
        if (OldWndProc) OldWndProc(Message);
    };
    HWND wnd = FormWnd();
    if (!FDrawNonClientArea || !wnd) return old();
    // A client release carries key flags, not a hit code.
    int code = Message.Msg == WM_NCLBUTTONUP ? static_cast<int>(static_cast<INT_PTR>(Message.WParam)) : HTCLIENT;
    if (BorderForm && code == -1) code = BorderForm->Ex_WMNCHitTest(Message);
    // Read once here: a release over a button acts only if a press on a button set this.
    const bool pressed = CaptionButtonPressed;
    const int x = PointX(Message.LParam), y = PointY(Message.LParam);
    switch (code) {
        case HTMINBUTTON: {
            // A release without a press only clears the hot button.
            if (!pressed) {
                SetHotButton(this, 0, true);
                return old();
            }
            POINT p{};
            // With a border form, the point is made relative to the border window's rectangle,
            // which holds ButtonMin.Rect; otherwise it is relative to the frame.
            if (BorderForm && BorderForm->AForm) {
                RECT box{};
                GetWindowRect(BorderForm->AForm->Handle(), &box);
                p = POINT{x - box.left, y - box.top};
            } else {
                ScreenToFrame(x, y, p);
            }
            // A release that has left the button does not minimize.
            if (!PtInRect(&ButtonMin.Rect, p)) return old();
            SetHotButton(this, 0, true);
            // The main form minimizes with SkipAnimation set only for the command's duration; any
            // other form toggles, restoring when it is iconic.
            if (Application && Application->MainForm() == Form) {
                SkipAnimation = true;
                SysCommand(wnd, SC_MINIMIZE);
                SkipAnimation = false;
            } else {
                SysCommand(wnd, IsIconic(wnd) ? SC_RESTORE : SC_MINIMIZE);
            }
            // After the state change, the background and the window region are marked for
            // rebuilding.
            if (FCommonData) FCommonData->BGChanged = true;
            RegionChanged = true;
            Message.Result = 0;
            return;
        }
        case HTMAXBUTTON: {
            Message.Result = 0;
            const bool zoomed = IsZoomed(wnd) != FALSE;
            // When maximizing is disabled, and the form is not a maximized one that may restore,
            // the release is swallowed with result 0 and nothing is passed on.
            if (!MenuRule(this, &TsCustomSysMenu::EnabledMax) &&
                !(zoomed && MenuRule(this, &TsCustomSysMenu::EnabledRestore)))
                return;
            if (!pressed) {
                SetHotButton(this, 0, true);
                return old();
            }
            const bool child = IsMDIChild(this);
            // For an MDI child the change is bracketed by an update of the main form, and
            // ChildProvider is cleared before the command in both directions.
            if (child) MDIBeginUpdate();
            SetHotButton(this, 0, true);
            if (zoomed) {
                if (child)
                    ChildProvider = nullptr;
                else
                    Form->SetWindowState(wsNormal);
                SysCommand(wnd, SC_RESTORE);
                // The frame is repainted at once after a restore.
                RedrawWindow(wnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
            } else {
                if (child) ChildProvider = nullptr;
                SysCommand(wnd, SC_MAXIMIZE);
            }
            if (child) MDIEndUpdate();
            // The system menu's items follow the new state.
            if (SystemMenu) SystemMenu->UpdateItems(false);
            return;
        }
        case HTCLOSE: {
            Message.Result = 0;
            if (!pressed) {
                SetHotButton(this, 0, true);
                return;
            }
            // The close button goes back to rest before the command, because afterwards the
            // provider may be gone.
            ButtonClose.State = 0;
            // The command may free the form and this provider with it.
            ProviderAlive self(this);
            SysCommand(wnd, SC_CLOSE);
            if (!self.Whole()) return;
            // Reached when the form survived the close, for instance when the close was refused;
            // the hot button is cleared only if the window is still shown.
            FreeButtonAnimations();
            if (IsWindowVisible(wnd)) SetHotButton(this, 0, true);
            return;
        }
        case HTHELP:
            Message.Result = 0;
            if (pressed) {
                // After SC_CONTEXTHELP, the menu items are updated and the frame is repainted.
                SysCommand(wnd, SC_CONTEXTHELP);
                SetHotButton(this, 0, true);
                if (SystemMenu) SystemMenu->UpdateItems(false);
                Form->Perform(WM_NCPAINT, 0, 0);
            } else {
                SetHotButton(this, 0, true);
            }
            return;
        case kHTMDIClose:
        case kHTMDIMax:
        case kHTMDIMin: {
            Message.Result = 0;
            // The MDI buttons act on the main form's active child; with no child or no handle,
            // SysCommand gets a null window and sends nothing.
            TCustomForm* active = Form->ActiveMDIChild();
            HWND childWnd = active && active->HandleAllocated() ? active->Handle() : nullptr;
            if (code == kHTMDIClose) {
                if (pressed) SysCommand(childWnd, SC_CLOSE);
                SetHotButton(this, 0, false);
            } else if (code == kHTMDIMax) {
                if (pressed) SysCommand(childWnd, SC_RESTORE);
                SetHotButton(this, 0, false);
            } else {
                if (pressed) {
                    MDIBeginUpdate();
                    SysCommand(childWnd, SC_MINIMIZE);
                }
                SetHotButton(this, 0, true);
            }
            return;
        }
        default: break;
    }
    if (code >= kHTUserButton) {
        Message.Result = 0;
        TsTitleButtons* user = TitleButtons();
        const int index = code - kHTUserButton;
        // The user button's mouse-up runs only after a press and while its index is still valid;
        // the hot button is cleared either way.
        if (pressed && user && index < user->Count()) user->Items(index)->DoMouseUp(mbLeft, TShiftState(), x, y);
        SetHotButton(this, 0, true);
        return;
    }
    if (FormMinimized()) {
        // With an MDI main provider, a release on a minimized form drops the skinned system menu;
        // otherwise the old procedure handles it.
        if (MDISkinProvider) {
            // The menu drops where the cursor is.
            POINT cursor{};
            GetCursorPos(&cursor);
            DropSysMenu(cursor.x, cursor.y);
            Message.Result = 0;
            return;
        }
        return old();
    }
    // In rmBorder mode a running border drag ends at the release point, converted to screen
    // coordinates for a client release, and the mouse capture is released.
    if (FResizeMode == rmBorder && IsWindowEnabled(wnd) && !IsZoomed(wnd) && BorderDragRunning()) {
        POINT screen{x, y};
        if (Message.Msg == WM_LBUTTONUP) ClientToScreen(wnd, &screen);
        StopBorderDrag(screen.x, screen.y);
        ReleaseCapture();
        Message.Result = 0;
        return;
    }
    old();
}

// ---- WM_SYSCOMMAND ---------------------------------------------------------------------------

void TsSkinProvider::HandleSysCommand(TMessage& Message) {
    auto old = [&] {
        if (OldWndProc) OldWndProc(Message);
    };
    HWND wnd = FormWnd();
    if (!wnd || !Form) return old();
    // The system uses the low four bits of a command, so they are masked before comparing;
    // kMoveByCaption is compared against the full WParam instead.
    const WPARAM command = Message.WParam & 0xFFF0;
    // Taken before any step; after each call of the old procedure, gone() tells whether the
    // command freed the provider, after which no member may be touched.
    ProviderAlive self(this);
    auto gone = [&] { return !self.Whole(); };
    const bool mdiChild = IsMDIChild(this);

    // 1: forms that are not MDI children.
    if (!mdiChild) {
        // A move from the caption repaints the frame first.
        if (Message.WParam == kMoveByCaption) RepaintFormFrame(this);
        // Maximizing a top-level form that the minimize animation hid plays the restore animation
        // with system animations off, then lets the old procedure maximize.
        if (command == SC_MAXIMIZE && !Form->Parent() && FormMinimizedByAnimation(this)) {
            SystemAnimationOff off;
            StartRestoreAnimation();
            old();
            return;
        }
        if (command == SC_RESTORE) {
            // A restore from the hide snapshot clears that flag and the border form's showing
            // flag, then restores with system animations off.
            if (FormState & kfsHideSnapshot) {
                FormState &= ~kfsHideSnapshot;
                if (BorderForm) BorderForm->ExBorderShowing = false;
                SystemAnimationOff off;
                old();
                return;
            }
            // A form that is not the application's main form restores with system animations off.
            if (!Application || Application->MainForm() != Form) {
                SystemAnimationOff off;
                old();
                return;
            }
            if (IsIconic(wnd) && !Form->Parent()) {
                // An iconic main form with a running timer has its restore sent to the application
                // window, and that answer becomes this message's result.
                if (FormTimer && Application) {
                    Message.Result = SendMessageW(Application->Handle(), WM_SYSCOMMAND, Message.WParam, Message.LParam);
                    return;
                }
                // Without a border form and with desktop composition on, the restore is passed on
                // and the frame, the child windows and the client area are repainted.
                if (!BorderForm && DwmCompositionQuery()) {
                    old();
                    RedrawWindow(wnd, nullptr, nullptr, RDW_FRAME | RDW_ALLCHILDREN | RDW_INVALIDATE);
                    InvalidateRect(wnd, nullptr, TRUE);
                    return;
                }
            }
        }
    }

    // 2: the border drag of rmBorder mode, for a press on the frame: the
    // mouse is captured and the drag frame moves or sizes the form; the
    // system's own move or size loop (live moving) does not run beside it.
    if (borderPressCommand && FResizeMode == rmBorder && IsWindowEnabled(wnd) && !BorderDragRunning() &&
        (command == SC_MOVE || command == SC_SIZE)) {
        BeginBorderDragKind(wnd, command == SC_SIZE);
        Message.Result = 0;
        return;
    }

    TsSkinManager* manager = ManagerOf(this);
    if (mdiChild) {
        // 3: MDI children.
        bool q = Zoomed(this) && command != SC_MAXIMIZE;
        switch (command) {
            case SC_MINIMIZE:
                if (q) MDIBeginUpdate();
                old();
                if (gone()) return;
                if (q) RefreshMDIParent(true);
                if (SystemMenu) SystemMenu->UpdateItems(true);
                if (FCommonData) FCommonData->BGChanged = true;
                RefreshMDIParent(true);
                break;
            case SC_MAXIMIZE: {
                // ChildProvider is set before the maximize, and WS_VISIBLE is taken off during it;
                // afterwards only the visible bit the style had before is put back.
                ChildProvider = this;
                const LONG style = GetWindowLongW(wnd, GWL_STYLE);
                SetWindowLongW(wnd, GWL_STYLE, style & ~WS_VISIBLE);
                old();
                if (gone()) return;
                SetWindowLongW(wnd, GWL_STYLE, GetWindowLongW(wnd, GWL_STYLE) | (style & WS_VISIBLE));
                RedrawWindow(wnd, nullptr, nullptr, RDW_FRAME | RDW_UPDATENOW | RDW_ERASE | RDW_INTERNALPAINT);
                if (MDISkinProvider && MDISkinProvider->MDIForm) RefreshMDIParent(true);
                if (SystemMenu) SystemMenu->UpdateItems(true);
                break;
            }
            case SC_CLOSE:
                if (q) MDIBeginUpdate();
                if (q && MDISkinProvider && MDISkinProvider->MDIForm) RefreshMDIParent(true);
                // InMenu on the main provider stays set only while the child's close runs.
                if (MDISkinProvider) MDISkinProvider->InMenu = true;
                old();
                if (MDISkinProvider) MDISkinProvider->InMenu = false;
                if (gone()) return;
                SetHotButton(this, 0, false);
                if (q && MDISkinProvider && MDISkinProvider->MDIForm) RefreshMDIParent(true);
                return;
            case SC_RESTORE: {
                // Restoring a minimized child also counts as q; while a maximized child is being
                // created, the restore is dropped entirely and nothing is passed on.
                if (FormMinimized()) q = true;
                if (MaxChildCreating) return;
                if (q) MDIBeginUpdate();
                // Redrawing stays locked from before the restore until WS_SYSMENU has been taken
                // off the child's style.
                LockRedraw(true);
                old();
                if (gone()) return;
                if (FCommonData) FCommonData->BGChanged = true;
                SetWindowLongW(wnd, GWL_STYLE, GetWindowLongW(wnd, GWL_STYLE) & ~WS_SYSMENU);
                UnlockRedraw(true);
                RedrawWindow(wnd, nullptr, nullptr, RDW_FRAME | RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
                if (MDISkinProvider && MDISkinProvider->Form) {
                    TForm* main = MDISkinProvider->Form;
                    // After the restore, every other maximized child of the main form is set to
                    // normal and its frame repainted.
                    for (int i = 0; i < main->MDIChildCount(); ++i) {
                        TCustomForm* other = main->MDIChildren(i);
                        if (other == Form || other->WindowState() != wsMaximized) continue;
                        other->SetWindowState(wsNormal);
                        if (other->HandleAllocated())
                            RedrawWindow(other->Handle(), nullptr, nullptr,
                                         RDW_FRAME | RDW_UPDATENOW | RDW_ERASE | RDW_INTERNALPAINT);
                    }
                }
                if (q) RefreshMDIParent(true);
                if (SystemMenu) SystemMenu->UpdateItems(true);
                break;
            }
            case SC_KEYMENU:
                // The main form's menu takes the key; the child passes nothing
                // on. A maximized child's command is wrapped like the others,
                // so the main form's update count ends where it was.
                if (q) MDIBeginUpdate();
                MDIEndUpdate();
                Message.Result = 0;
                return;
            default:
                if (q) MDIBeginUpdate();
                old();
                MDIEndUpdate();
                return;
        }
    } else if (Form->FormStyle() == fsMDIForm) {
        // 4: the MDI main form.
        old();
        if (gone()) return;
        // These compare the full WParam, not the masked command.
        if (Message.WParam == SC_MINIMIZE || Message.WParam == SC_MAXIMIZE || Message.WParam == SC_RESTORE) {
            if (MDISkinProvider && MDISkinProvider->FCommonData) {
                MDISkinProvider->FCommonData->BGChanged = true;
                MDISkinProvider->FLinesCount = -1;
                if (HWND main = MDISkinProvider->FormWnd()) SendMessageW(main, WM_NCPAINT, 0, 0);
            }
            if (Message.WParam == SC_MAXIMIZE && BorderForm) BorderForm->UpdateExBordersPos(true, 255);
        }
    } else {
        // 5: other forms.
        old();
        if (gone()) return;
        switch (command) {
            case SC_MINIMIZE:
                // A minimized form's cached bitmap is shrunk to nothing.
                if (FCommonData && FCommonData->FCacheBmp) FCommonData->FCacheBmp->SetSize(0, 0);
                break;
            case SC_MAXIMIZE:
            case SC_RESTORE:
                // When the max button is shown, CurrentHT is set to HTMAXBUTTON before the hot
                // button is cleared.
                if (MenuRule(this, &TsCustomSysMenu::VisibleMax)) CurrentHT = HTMAXBUTTON;
                SetHotButton(this, 0, true);
                if (command == SC_RESTORE) {
                    if (FCommonData) FCommonData->BGChanged = true;
                    RegionChanged = true;
                    // After a restore, a form with a frame is repainted and its extended borders
                    // repositioned; a form without one loses its window region.
                    if (FormHasFrame()) {
                        RedrawWindow(wnd, nullptr, nullptr, RDW_FRAME | RDW_ALLCHILDREN | RDW_INVALIDATE);
                        if (BorderForm) BorderForm->UpdateExBordersPos(true, 255);
                    } else {
                        SetWindowRgn(wnd, nullptr, TRUE);
                    }
                }
                break;
            case SC_KEYMENU:
                // Alt+Space (SC_KEYMENU with VK_SPACE) drops the skinned system menu below the
                // icon, but only with a visible close button and a frame.
                if (Message.LParam == VK_SPACE && MenuRule(this, &TsCustomSysMenu::VisibleClose) && FormHasFrame()) {
                    POINT origin{};
                    FrameOrigin(origin);
                    DropSysMenu(origin.x + SysBorderWidth(wnd, BorderForm.get(), true),
                                origin.y + BorderHeight(true) + TitleIconHeight() - (FormMinimized() ? 16 : 0));
                }
                break;
            default: break;
        }
    }

    // 6: after a minimize.
    if (command == SC_MINIMIZE) {
        // After any minimize, fAnimating is cleared while the minimizing effect is active.
        if (manager && manager->AnimEffects()->Minimizing()->Active()) fAnimating = false;
        // Unless the form is still minimizing, the border form's window is freed, with
        // ExBorderShowing set only while the reset runs.
        if (BorderForm && BorderForm->AForm && !(FormState & kfsMinimizing)) {
            BorderForm->ExBorderShowing = true;
            BorderForm->AForm.reset();
            BorderForm->ExBorderShowing = false;
        }
    }
}
