// TTimer: OnTimer every Interval milliseconds through a window timer.
#pragma once

#include <windows.h>

#include "toolkit/core/Component.h"
#include "toolkit/core/Events.h"
#include "toolkit/core/Messages.h"

class TTimer : public TComponent {
public:
    explicit TTimer(TComponent* owner);
    ~TTimer() override;

    // The timer runs while Enabled, Interval is not 0 and OnTimer is assigned.
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool value);
    // Milliseconds (default 1000). Setting it restarts the count.
    UINT Interval() const { return interval_; }
    void SetInterval(UINT value);
    const TNotifyEvent& OnTimer() const { return onTimer_; }
    void SetOnTimer(TNotifyEvent handler);

    static const TPropTable ClassProps;
    const TPropTable* PropTable() const override { return &ClassProps; }

protected:
    // Calls OnTimer; descendants that animate override it.
    virtual void Timer();

private:
    void UpdateTimer();
    void WndMethod(TMessage& message);

    HWND window_ = nullptr;
    bool enabled_ = true;
    UINT interval_ = 1000;
    TNotifyEvent onTimer_;
};
