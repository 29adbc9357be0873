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
