// The small topmost window that shows a hint near the cursor.
#pragma once

#include <string>

#include "toolkit/windows/Controls.h"

class THintWindow : public TCustomControl {
public:
    explicit THintWindow(TComponent* owner);

    // The size the hint needs, words wrapped at maxWidth.
    virtual RECT CalcHintRect(int maxWidth, const std::wstring& hint);
    // Shows the hint at rect (screen coordinates) without taking the focus.
    virtual void ActivateHint(const RECT& rect, const std::wstring& hint);
    // Hides the hint and lets its window go.
    void ReleaseHandle();

    void Dispatch(TMessage& msg) override;

protected:
    void CreateParams(TCreateParams& params) override;
    void Paint() override;
};

// Control hints: when the mouse rests on a control whose ShowHint is set and
// whose Hint is not empty, the hint window shows that text under the cursor
// after HintPause, and goes after HintHidePause, when the mouse leaves the
// control or when the control goes. The controls call these from their
// mouse-enter and mouse-leave messages.
void ControlHintMouseEnter(TControl* control);
void ControlHintMouseLeave(TControl* control);
// Hides a showing hint and forgets the control.
void CancelControlHint();
// The hint window while it shows a hint, else null.
THintWindow* ActiveHintWindow();
// The control whose hint is pending or showing.
TControl* HintControl();
UINT HintPause();
void SetHintPause(UINT milliseconds);
UINT HintHidePause();
void SetHintHidePause(UINT milliseconds);
