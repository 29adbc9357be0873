// The label: text painted by its parent, with no window of its own.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "toolkit/windows/Controls.h"

enum TTextLayout { tlTop, tlCenter, tlBottom };

// Text painted by its parent: no window, no focus.
class TCustomLabel : public TGraphicControl {
public:
    explicit TCustomLabel(TComponent* owner);

    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment v);
    TTextLayout Layout() const { return layout_; }
    void SetLayout(TTextLayout v);
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool v);
    // A transparent label leaves its parent's background showing.
    bool Transparent() const { return !controlStyle_.Contains(csOpaque); }
    void SetTransparent(bool v);
    bool ShowAccelChar() const { return showAccelChar_; }
    void SetShowAccelChar(bool v);
    TWinControl* FocusControl() const { return focusControl_; }
    void SetFocusControl(TWinControl* v);
    bool CanAutoSize(int& newWidth, int& newHeight) override;

    void Dispatch(TMessage& msg) override;

protected:
    void Paint() override;
    void Notification(TComponent* component, TOperation operation) override;
    UINT TextFlags() const;

    TAlignment alignment_ = taLeftJustify;
    TTextLayout layout_ = tlTop;
    bool wordWrap_ = false;
    bool showAccelChar_ = true;
    TWinControl* focusControl_ = nullptr;
};

class TLabel : public TCustomLabel {
public:
    using TCustomLabel::TCustomLabel;
    static const TPropTable ClassProps;
    const TPropTable* PropTable() const override { return &ClassProps; }
};
