/*
 * Runs OnTimer through a Windows timer with id 1 on a hidden utility window, whose WndMethod turns
 * WM_TIMER into Timer calls. Every setter goes through UpdateTimer, which stops the timer and
 * starts it again only while all of its conditions hold.
 */
#include "toolkit/core/Timer.h"

#include "toolkit/core/Application.h"
#include "toolkit/core/UtilWindow.h"

TTimer::TTimer(TComponent* owner) : TComponent(owner) {
    window_ = AllocateHWnd(TWndMethod::Of<&TTimer::WndMethod>(this));
}

TTimer::~TTimer() {
    // Clearing enabled_ first makes UpdateTimer only kill the timer before the window goes away.
    enabled_ = false;
    UpdateTimer();
    DeallocateHWnd(window_);
}

void TTimer::UpdateTimer() {
    // Killing first and setting again makes any change restart the count from zero.
    KillTimer(window_, 1);
    if (interval_ != 0 && enabled_ && onTimer_ && !HasState(csDestroying))
        if (!SetTimer(window_, 1, interval_, nullptr)) throw EOutOfResources(L"Not enough timers available");
}

void TTimer::SetEnabled(bool value) {
    if (value == enabled_) return;
    enabled_ = value;
    UpdateTimer();
}

void TTimer::SetInterval(UINT value) {
    if (value == interval_) return;
    interval_ = value;
    UpdateTimer();
}

void TTimer::SetOnTimer(TNotifyEvent handler) {
    onTimer_ = handler;
    UpdateTimer();
}

void TTimer::Timer() {
    if (onTimer_) onTimer_(this);
}

void TTimer::WndMethod(TMessage& message) {
    if (message.Msg != WM_TIMER) {
        DefaultHandler(window_, message);
        return;
    }
    try {
        Timer();
    } catch (...) {
        // A failing handler is reported through the application instead of propagating out of the
        // message dispatch.
        ApplicationHandleException(this);
    }
}

static const TPropInfo timerProps[] = {
    OrdProp<&TTimer::Enabled, &TTimer::SetEnabled>(L"Enabled"),
    OrdProp<&TTimer::Interval, &TTimer::SetInterval>(L"Interval"),
};
// Chains to TComponent's table, so inherited properties stay visible.
const TPropTable TTimer::ClassProps = {&TComponent::ClassProps, timerProps};
