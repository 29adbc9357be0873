/*
 * Sends SM_SKINCMD, with the command packed into WParam by SkinCommand, either to a window or to a
 * control. PerformSkinCommand sends it through Perform for a windowless control and through
 * SendSkinCommand for a window control that has its window. The notify and broadcast helpers walk
 * children, either the toolkit's Controls list or the Windows child chain, and use those senders.
 * The remaining functions are independent control, window and colour queries.
 * InitializeSkinCommands sets two pieces of module state, the uxtheme handle and
 * SetWindowThemeProc, and FinalizeSkinCommands clears them.
 */
#include "imaging/SkinCommands.h"

#include <windows.h>

#include <iterator>

#include "common/Handles.h"
#include "imaging/WindowAnimation.h"
#include "imaging/sMessages.h"
#include "toolkit/windows/Forms.h"

TSetWindowThemeProc SetWindowThemeProc = nullptr;

namespace {

UniqueModule themeLibrary;

bool IsWindowed(TControl* control, TWinControl*& win) {
    win = dynamic_cast<TWinControl*>(control);
    return win != nullptr;
}

// EnumChildWindows walks every descendant: only those whose parent is the
// window itself get the message.
struct DirectChildMessage {
    HWND parent;
    const TMessage* message;
};

// Returning TRUE keeps the enumeration running through all descendants.
BOOL CALLBACK SendToDirectChild(HWND child, LPARAM data) {
    const auto* walk = reinterpret_cast<const DirectChildMessage*>(data);
    if (GetAncestor(child, GA_PARENT) == walk->parent)
        SendMessageW(child, walk->message->Msg, walk->message->WParam, walk->message->LParam);
    return TRUE;
}

}  // namespace

LRESULT SendSkinCommand(HWND wnd, WORD command, LPARAM lParam) {
    return SendMessageW(wnd, SM_SKINCMD, SkinCommand(command), lParam);
}

LRESULT PerformSkinCommand(TControl* control, WORD command, LPARAM lParam) {
    if (!control) return 0;
    TWinControl* win;
    // A windowless control gets the command through Perform, its own window procedure, with no
    // window involved.
    if (!IsWindowed(control, win)) return control->Perform(SM_SKINCMD, SkinCommand(command), lParam);
    if (win->HasState(csDestroying) || !win->HandleAllocated()) return 0;
    return SendSkinCommand(win->Handle(), command, lParam);
}

LRESULT QuerySkinCommand(TControl* control, WORD command) { return PerformSkinCommand(control, command, 0); }

bool SkinCommandAnswered(HWND wnd, WORD command) { return SendSkinCommand(wnd, command, 0) == 1; }

void NotifyFormOfControl(TControl* control) {
    if (!control || control->HasState(csDesigning) || control->HasState(csLoading)) return;
    if (TCustomForm* form = GetParentForm(control, true))
        PerformSkinCommand(form, scmAttachControls, reinterpret_cast<LPARAM>(control));
}

void NotifyChildrenEndUpdate(TWinControl* control) {
    if (AnimationInProgress || !control) return;
    for (int i = 0; i < control->ControlCount(); ++i) {
        TControl* child = control->Controls(i);
        // A window child that is showing gets the command by SendMessage. All other children go
        // through PerformSkinCommand, which gives a windowless non-graphic child a Perform, still
        // sends to a hidden child that has its window, and gives a child without a window nothing.
        if (dynamic_cast<TGraphicControl*>(child) || child->HasState(csDestroying)) continue;
        TWinControl* win;
        if (IsWindowed(child, win) && win->HandleAllocated() && win->Showing())
            SendSkinCommand(win->Handle(), scmStopUpdating, 0);
        else
            PerformSkinCommand(child, scmStopUpdating, 0);
    }
}

void NotifyChildWindowsEndUpdate(HWND wnd) {
    for (HWND child = GetWindow(wnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (GetWindowLongPtrW(child, GWL_STYLE) & WS_CHILD) SendSkinCommand(child, scmStopUpdating, 0);
}

void BroadcastToChildren(TWinControl* control, TMessage& message) {
    if (!control) return;
    for (int i = 0; i < control->ControlCount(); ++i) {
        TControl* child = control->Controls(i);
        if (child->HasState(csDestroying)) return;
        TWinControl* win;
        if (!IsWindowed(child, win) || !win->HandleAllocated())
            child->WindowProc(message);
        else if ((SendSkinCommand(win->Handle(), scmIsSkinned, 0) & 0xFF) != 0)
            message.Result = SendMessageW(win->Handle(), message.Msg, message.WParam, message.LParam);
        else
            BroadcastToChildren(win, message);
    }
}

void BroadcastToChildWindows(HWND wnd, const TMessage& message) {
    DirectChildMessage walk{wnd, &message};
    EnumChildWindows(wnd, &SendToDirectChild, reinterpret_cast<LPARAM>(&walk));
}

TColor GetControlBgColor(TControl* control) {
    if (!control) return clFuchsia;
    // The query goes through Perform even for window controls. Only an answer of exactly 1 asks
    // for the skin colour, passing clFuchsia as LParam, and ColorToRGB then resolves system colour
    // constants.
    const LRESULT skinned = control->Perform(SM_SKINCMD, SkinCommand(scmIsSkinned), 0);
    const TColor color = skinned == 1
                             ? static_cast<TColor>(control->Perform(SM_SKINCMD, SkinCommand(scmGetBgColor), clFuchsia))
                             : control->Color();
    return ColorToRGB(color);
}

TColor GetWindowBgColor(HWND wnd) {
    if (!wnd) return clFuchsia;
    return ColorToRGB(static_cast<TColor>(SendSkinCommand(wnd, scmGetBgColor, clFuchsia)));
}

bool ControlIsReady(TControl* control) {
    if (!control) return false;
    TWinControl* win;
    if (IsWindowed(control, win) && !win->HandleAllocated()) return false;
    if (control->ControlState().Contains(csCreating) || control->ControlState().Contains(csReadingState)) return false;
    if (control->HasState(csLoading) || control->HasState(csDestroying)) return false;
    return control->Parent() != nullptr;
}

TCustomForm* GetOwnerForm(TComponent* component) {
    for (TComponent* c = component; c; c = c->Owner())
        if (auto* form = dynamic_cast<TCustomForm*>(c)) return form;
    return nullptr;
}

TCustomFrame* GetOwnerFrame(TComponent* component) {
    for (TComponent* c = component; c; c = c->Owner())
        if (auto* frame = dynamic_cast<TCustomFrame*>(c)) return frame;
    return nullptr;
}

UINT AlignmentTextFlags(TControl* control, TAlignment alignment) {
    static constexpr UINT kAlignments[] = {DT_LEFT, DT_RIGHT, DT_CENTER};
    // A value read by name from another library's control may be any number.
    const auto index = static_cast<unsigned>(alignment);
    const UINT flags = (index < std::size(kAlignments) ? kAlignments[index] : DT_LEFT) | DT_EXPANDTABS | DT_VCENTER;
    return control ? control->DrawTextBiDiModeFlags(flags) : flags;
}

void GetClientRectInWindow(HWND wnd, RECT& r) {
    GetClientRect(wnd, &r);
    POINT origin{0, 0};
    ClientToScreen(wnd, &origin);
    RECT window{};
    GetWindowRect(wnd, &window);
    // Shifts the client rectangle by the distance between the client origin and the window corner:
    // a window at (100, 50) whose client origin is at (104, 80) on screen gives an offset of (4,
    // 30).
    OffsetRect(&r, origin.x - window.left, origin.y - window.top);
}

int SumAlignedChildSizes(TWinControl* control, TAlign align, bool includeGraphic) {
    if (!control) return 0;
    int sum = 0;
    for (int i = 0; i < control->ControlCount(); ++i) {
        TControl* child = control->Controls(i);
        if (!child->Visible() || child->Align() != align) continue;
        if (!includeGraphic && !dynamic_cast<TWinControl*>(child)) continue;
        switch (align) {
            case alTop:
            case alBottom: sum += child->Height(); break;
            case alLeft:
            case alRight: sum += child->Width(); break;
            default: break;
        }
    }
    return sum;
}

HWND GetTopParentWindow(HWND wnd) {
    HWND result = wnd;
    while (HWND parent = GetParent(result)) result = parent;
    return result;
}

void GetCursorPoint(POINT& p) { GetCursorPos(&p); }

void InitializeSkinCommands() {
    // SetWindowThemeProc is assigned only when the library is loaded; it stays null when the
    // library or the export is missing.
    themeLibrary.reset(LoadLibraryW(L"UXTHEME"));
    if (themeLibrary)
        SetWindowThemeProc = reinterpret_cast<TSetWindowThemeProc>(
            reinterpret_cast<void*>(GetProcAddress(themeLibrary.get(), "SetWindowTheme")));
}

void FinalizeSkinCommands() {
    // The pointer is cleared before the library is freed, so no pointer into an unloaded module is
    // left behind.
    SetWindowThemeProc = nullptr;
    themeLibrary.reset();
}
