// What the provider's window procedure asks of the parts built beside it
// (client painting, the mouse on the frame, the form animations and timers,
// the MDI object), gathered in one place: each entry is the procedure's
// name for the step and calls the member that does it.
#pragma once

#include <windows.h>

#include "skin/data/sCommonData.h"
#include "skin/data/sStyleSimply.h"
#include "skin/forms/ClientPainting.h"
#include "skin/forms/FormAnimations.h"
#include "skin/forms/FormTimers.h"
#include "skin/forms/sSkinProvider.h"
#include "toolkit/graphics/Canvas.h"
#include "toolkit/graphics/GdiScopes.h"

namespace provlinks {

// scmGetBgInfo: the TBackgroundInfo at LParam is filled.
inline void AnswerBgInfo(TsSkinProvider& sp, TMessage& m) { sp.HandleGetBgInfo(m); }
// WM_PRINT of the form.
inline void Print(TsSkinProvider& sp, TMessage& m) { sp.HandlePrint(m); }
// The auxiliary "acMDIIcons" window of a menu loop over a maximized MDI
// child: shown at WM_ENTERMENULOOP, freed at WM_EXITMENULOOP.
inline void ShowMDIIcons(TsSkinProvider& sp) { sp.ShowMDIIcons(); }
inline void FreeMDIIcons(TsSkinProvider& sp) { sp.HideMDIIcons(); }
// The form has an OnPaint handler; calls it with the form's canvas on the
// window's device context.
inline bool HasPaintHandler(TsSkinProvider& sp) { return sp.Form && sp.Form->OnPaint; }
inline void CallPaintHandler(TsSkinProvider& sp) {
    const HWND wnd = sp.FormWnd();
    if (!HasPaintHandler(sp) || !wnd) return;
    const WindowDc dc(wnd);
    const FormCanvasScope canvas(sp.Form, dc.get());
    sp.Form->OnPaint(sp.Form);
}

// The mouse on the frame and the system commands; a release ends a border
// drag first.
inline void NCLButtonDown(TsSkinProvider& sp, TMessage& m) { sp.HandleNCLButtonDown(m); }
inline POINT ScreenPointOf(TsSkinProvider& sp, const TMessage& m, bool client) {
    POINT p{static_cast<short>(LOWORD(m.LParam)), static_cast<short>(HIWORD(m.LParam))};
    if (client && sp.FormWnd()) ClientToScreen(sp.FormWnd(), &p);
    return p;
}
inline void ButtonUp(TsSkinProvider& sp, TMessage& m) {
    if (BorderDrag().Active) {
        const POINT p = ScreenPointOf(sp, m, m.Msg == WM_LBUTTONUP);
        sp.StopBorderDrag(p.x, p.y);
    }
    sp.HandleButtonUp(m);
}
inline void SysCommand(TsSkinProvider& sp, TMessage& m) { sp.HandleSysCommand(m); }

// Border dragging in rmBorder mode: the border code of a hit test is kept
// for a drag that may start; a double click ends a pending drag; the drag
// frame follows the mouse.
inline void RememberDragCode(TsSkinProvider&, int code) {
    if (!BorderDrag().Active) RememberBorderHitCode(code);
}
inline void EndPendingDrag(TsSkinProvider& sp, const TMessage& m) {
    if (!BorderDrag().Active) return;
    const POINT p = ScreenPointOf(sp, m, false);
    sp.StopBorderDrag(p.x, p.y);
}
inline void FollowDragFrame(TsSkinProvider& sp, TMessage& m) {
    if (BorderDrag().Kind == bdkNone) return;
    const POINT p = ScreenPointOf(sp, m, true);
    BorderDragMouseMove(&sp, p.x, p.y);
}
// Snapping of a showing form's new place to the work area's edges.
inline void Snap(TsSkinProvider& sp, WINDOWPOS& pos) { SnapFormPosition(&sp, pos); }
// The work area changed: a running minimize animation aims anew, from
// where it is now.
inline void WorkAreaChanged(TsSkinProvider& sp) {
    auto* timer = dynamic_cast<TacMinTimer*>(sp.FormTimer.get());
    if (!timer) return;
    if (sp.FCommonData) sp.FCommonData->BGChanged = true;
    timer->Retarget();
}
// A running minimize timer is freed.
inline void FreeMinimizeTimer(TsSkinProvider& sp) {
    if (dynamic_cast<TacMinTimer*>(sp.FormTimer.get())) sp.FormTimer.reset();
}
// The wait after a hide animation: serves messages, bounded.
inline void WaitForHideEnd(WORD Time) { WaitForAnimationEnd(Time); }
// Taskbar thumbnails: off library-wide.
inline bool TaskbarThumbnailsOn() { return TaskbarThumbnails; }
inline bool SetIconicThumbnail(TsSkinProvider& sp, TMessage& m) {
    return ::SetIconicThumbnail(sp.FormWnd(), &sp, HIWORD(m.LParam), LOWORD(m.LParam));
}
inline bool SetIconicLivePreview(TsSkinProvider& sp, TMessage&) { return ::SetIconicLivePreview(sp.FormWnd(), &sp); }
// The maximized MDI child's icon item of the main form's menu line.
inline void UpdateMDIIconItem(TsSkinProvider& main) { ::UpdateMDIIconItem(&main); }

}  // namespace provlinks
