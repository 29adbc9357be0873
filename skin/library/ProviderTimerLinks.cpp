// The window procedure's steps that reach the form timers (kept apart from
// the animations' header, which names the taskbar's edges too).
#include "skin/library/FormTimers.h"
#include "skin/library/sCommonData.h"
#include "skin/library/sSkinProvider.h"

// Declared for the window procedure in ProviderLinks.h, which is not
// included here: it names the taskbar's edges as FormTimers.h does.
namespace provlinks {

void WorkAreaChanged(TsSkinProvider& sp);
void FreeMinimizeTimer(TsSkinProvider& sp);
void WaitForHideEnd(WORD Time);

void WorkAreaChanged(TsSkinProvider& sp) {
    auto* timer = dynamic_cast<TacMinTimer*>(sp.FormTimer.get());
    if (!timer) return;
    if (sp.FCommonData) sp.FCommonData->BGChanged = true;
    timer->RectTo = timer->GetRectTo();
    timer->CurLeft = timer->RectTo.left;
    timer->CurTop = timer->RectTo.top;
    timer->CurRight = timer->RectTo.right;
    timer->CurBottom = timer->RectTo.bottom;
}

void FreeMinimizeTimer(TsSkinProvider& sp) {
    if (dynamic_cast<TacMinTimer*>(sp.FormTimer.get())) sp.FormTimer.reset();
}

void WaitForHideEnd(WORD Time) { WaitForAnimationEnd(Time); }

}  // namespace provlinks
