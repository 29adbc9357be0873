// TControl: the base of everything that appears on a form. It holds
// position, text, colour and font and receives messages through a
// replaceable WindowProc. Controls.h is the umbrella that ported code includes.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "toolkit/core/Component.h"
#include "toolkit/core/Events.h"
#include "toolkit/graphics/Canvas.h"
#include "toolkit/graphics/GraphicsObjects.h"
#include "toolkit/graphics/GraphicsTypes.h"
#include "toolkit/windows/ControlMessages.h"
#include "toolkit/windows/ControlTypes.h"

class TWinControl;
class TDockTree;
class TPopupMenu;
class TCustomForm;

// Flags in controlStyle_ describing how a control behaves. The combo box constructor drops
// csCaptureMouse from the default set.
enum TControlStyleItem {
    csAcceptsControls,
    csCaptureMouse,
    csClickEvents,
    csSetCaption,
    csOpaque,
    csDoubleClicks,
    csNoStdEvents,
    csReflector,
    csParentBackground,
    csFixedWidth,
    csFixedHeight,
};
using TControlStyle = TSmallSet<TControlStyleItem>;

// Runtime flags kept in controlState_, held in a TSmallSet like the style flags.
enum TControlStateItem {
    csLButtonDown,
    csClicked,
    csCustomPaint,
    csAlignmentNeeded,
    csFocusing,
    csCreating,
    csPaintCopy,
    csDestroyingHandle,
    csAligning,
    csRecreating,
    csReadingState,  // never set: forms are built in code, not read
};
using TControlState = TSmallSet<TControlStateItem>;

using TWndMethod = TEvent<TMessage&>;
using TMouseEvent = TEvent<TObject*, TMouseButton, TShiftState, int, int>;
using TMouseMoveEvent = TEvent<TObject*, TShiftState, int, int>;
using TKeyEvent = TEvent<TObject*, WORD&, TShiftState>;
using TKeyPressEvent = TEvent<TObject*, wchar_t&>;

// Minimum and maximum size of a control; 0 means no limit.
class TSizeConstraints : public TPersistent {
public:
    int MinWidth() const { return minWidth_; }
    int MinHeight() const { return minHeight_; }
    int MaxWidth() const { return maxWidth_; }
    int MaxHeight() const { return maxHeight_; }
    void SetMinWidth(int v);
    void SetMinHeight(int v);
    void SetMaxWidth(int v);
    void SetMaxHeight(int v);
    void Assign(const TPersistent* source) override;

    TNotifyEvent OnChange;

private:
    void Changed();
    int minWidth_ = 0, minHeight_ = 0, maxWidth_ = 0, maxHeight_ = 0;
};

// Every geometry setter goes through SetBounds, and Caption goes through Text and SetText, so
// overriding those few virtuals covers all their aliases.
class TControl : public TComponent {
public:
    explicit TControl(TComponent* owner);
    ~TControl() override;

    // Tree and geometry.
    TWinControl* Parent() const { return parent_; }
    virtual void SetParent(TWinControl* parent);
    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    // Each setter passes the three other current values unchanged to SetBounds, so an override of
    // SetBounds sees every move and resize.
    void SetLeft(int v) { SetBounds(v, top_, width_, height_); }
    void SetTop(int v) { SetBounds(left_, v, width_, height_); }
    void SetWidth(int v) { SetBounds(left_, top_, v, height_); }
    void SetHeight(int v) { SetBounds(left_, top_, width_, v); }
    virtual void SetBounds(int left, int top, int width, int height);
    // Right and bottom are exclusive. For example, left 10 with width 50 gives right 60.
    RECT BoundsRect() const { return {left_, top_, left_ + width_, top_ + height_}; }
    // Width and height are derived back from the rect: right 60 minus left 10 gives 50.
    void SetBoundsRect(const RECT& r) { SetBounds(r.left, r.top, r.right - r.left, r.bottom - r.top); }
    virtual RECT GetClientRect();
    RECT ClientRect() { return GetClientRect(); }
    // Recomputed from GetClientRect on each call, so an override of GetClientRect changes it too.
    int ClientWidth() {
        RECT r = GetClientRect();
        return r.right - r.left;
    }
    int ClientHeight() {
        RECT r = GetClientRect();
        return r.bottom - r.top;
    }
    void SetClientWidth(int v);
    void SetClientHeight(int v);
    virtual POINT ClientOrigin();
    POINT ClientToScreen(POINT p);
    POINT ScreenToClient(POINT p);
    TAlign Align() const { return align_; }
    void SetAlign(TAlign v);
    TAnchors Anchors() const { return anchors_; }
    void SetAnchors(TAnchors v);
    TSizeConstraints* Constraints() { return &constraints_; }
    TDragKind DragKind() const { return dragKind_; }
    void SetDragKind(TDragKind v) { dragKind_ = v; }
    bool AutoSize() const { return autoSize_; }
    virtual void SetAutoSize(bool v);

    // State.
    bool Visible() const { return visible_; }
    virtual void SetVisible(bool v);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    // Visible with every parent up to a shown window.
    virtual bool Showing() const;
    bool Enabled() const { return enabled_; }
    virtual void SetEnabled(bool v);
    // Aliases of Text and SetText. A control that overrides them, as the combo box does, changes
    // Caption as well.
    std::wstring Caption() const { return Text(); }
    void SetCaption(const std::wstring& v) { SetText(v); }
    // The base returns the stored field; subclasses with a window may read the window instead.
    virtual std::wstring Text() const { return text_; }
    virtual void SetText(const std::wstring& v);
    TFont* Font() const { return font_.get(); }
    // Copies the font's settings with Assign; the control keeps its own TFont, and the caller
    // keeps v.
    void SetFont(TFont* v) { font_->Assign(v); }
    bool ParentFont() const { return parentFont_; }
    void SetParentFont(bool v);
    TColor Color() const { return color_; }
    void SetColor(TColor v);
    bool ParentColor() const { return parentColor_; }
    void SetParentColor(bool v);
    bool Ctl3D() const { return ctl3D_; }
    void SetCtl3D(bool v);
    bool ParentCtl3D() const { return parentCtl3D_; }
    void SetParentCtl3D(bool v);
    // The non-const overload returns a reference, so flags can be added or removed in place.
    TControlStyle& ControlStyle() { return controlStyle_; }
    TControlStyle ControlStyle() const { return controlStyle_; }
    void SetControlStyle(TControlStyle v) { controlStyle_ = v; }
    TControlState& ControlState() { return controlState_; }
    TControlState ControlState() const { return controlState_; }
    const std::wstring& Hint() const { return hint_; }
    void SetHint(const std::wstring& v) { hint_ = v; }
    bool ShowHint() const { return showHint_; }
    void SetShowHint(bool v) { showHint_ = v; }
    TPopupMenu* PopupMenu() const { return popupMenu_; }
    void SetPopupMenu(TPopupMenu* v);
    TBiDiMode BiDiMode() const { return biDiMode_; }
    void SetBiDiMode(TBiDiMode v);
    // Alignment flips only for bdRightToLeft, while reading order is right to left for every mode
    // except bdLeftToRight.
    bool UseRightToLeftAlignment() const { return biDiMode_ == bdRightToLeft; }
    bool UseRightToLeftReading() const { return biDiMode_ != bdLeftToRight; }
    // DrawText flags for this control's text: with right-to-left alignment
    // DT_RIGHT becomes left and left becomes DT_RIGHT (centred text stays);
    // with right-to-left reading DT_RTLREADING is added. Left to right: the
    // flags unchanged.
    UINT DrawTextBiDiModeFlags(UINT flags) const;
    // DT_RTLREADING with right-to-left reading, else 0.
    UINT DrawTextBiDiModeFlagsReadingOnly() const { return UseRightToLeftReading() ? DT_RTLREADING : 0; }
    // The cursor over the control: 0 for the default, else a system cursor
    // id (IDC_HAND ...). The screen's cursor, when set, goes before it.
    int Cursor() const { return cursor_; }
    void SetCursor(int v);
    bool MouseCapture() const;
    void SetMouseCapture(bool v);

    // Messages.
    TWndMethod WindowProc;
    // Both parameters default to 0, so a notification can be sent with just its number, as with
    // Perform(CM_TEXTCHANGED).
    LRESULT Perform(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
    virtual void WndProc(TMessage& msg);
    // The message handlers of the class; the base passes what it does not
    // handle to DefaultHandler.
    virtual void Dispatch(TMessage& msg);
    virtual void DefaultHandler(TMessage& msg);

    // Painting.
    virtual void Invalidate();
    virtual void Update();
    virtual void Repaint();
    void Refresh() { Repaint(); }
    void BringToFront();
    void SendToBack();

    // Auto-sizing.
    virtual bool CanAutoSize(int& newWidth, int& newHeight);
    virtual void AdjustSize();
    virtual void ConstrainedResize(int& minWidth, int& minHeight, int& maxWidth, int& maxHeight);

    // Input triggers (virtual, as the libraries override them).
    virtual void Click();
    virtual void DblClick();
    virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
    virtual void MouseMove(TShiftState shift, int x, int y);
    virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
    virtual bool DoMouseWheelDown(TShiftState shift, POINT mousePos);
    virtual bool DoMouseWheelUp(TShiftState shift, POINT mousePos);

    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TMouseEvent OnMouseDown;
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseUp;
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;
    TNotifyEvent OnResize;

    // True whenever a parent is set, whether or not that parent has a window.
    bool HasParent() const { return parent_ != nullptr; }
    void Notification(TComponent* component, TOperation operation) override;

protected:
    virtual void Resize();
    // Called just before Visible changes.
    virtual void VisibleChanging() {}
    virtual void RequestAlign();
    virtual void DoConstrainedResize(int& width, int& height);
    void ParentFontChanged();
    void ParentColorChanged();
    void ParentCtl3DChanged();
    void FontChanged(TObject* sender);
    void ConstraintsChanged(TObject* sender);
    virtual void UpdateAnchorRules();
    friend class TWinControl;

    TWinControl* parent_ = nullptr;
    // Position in parent coordinates and outer size; BoundsRect and SetBounds read and write
    // these.
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    TAlign align_ = alNone;
    // By default a control keeps its distance to the parent's left and top edges.
    TAnchors anchors_{akLeft, akTop};
    // Distances kept by anchors, taken when the control was placed.
    RECT anchorRules_{};
    SIZE anchorParentSize_{};
    bool visible_ = true;
    bool enabled_ = true;
    std::wstring text_;
    std::unique_ptr<TFont> font_;
    bool parentFont_ = true;
    // Controls follow the parent's colour by default; the combo box turns this off and keeps
    // clWindow.
    TColor color_ = clWindow;
    bool parentColor_ = true;
    bool ctl3D_ = true;
    bool parentCtl3D_ = true;
    // The default style includes csCaptureMouse; subclasses such as the combo box replace the
    // whole set in their constructors.
    TControlStyle controlStyle_{csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
    TControlState controlState_;
    std::wstring hint_;
    bool showHint_ = false;
    TPopupMenu* popupMenu_ = nullptr;
    TSizeConstraints constraints_;
    TDragKind dragKind_ = dkDrag;
    bool autoSize_ = false;
    TBiDiMode biDiMode_ = bdLeftToRight;
    int cursor_ = 0;
    bool adoptingParentFont_ = false;

private:
    void HandleMouseButton(TMessage& msg, TMouseButton button, bool down, bool dbl);
    void ApplyConstraints(int& width, int& height);
};
