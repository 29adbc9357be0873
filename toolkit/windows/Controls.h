// Controls: the base of everything that appears on a form.
//
// TControl holds position, text, colour and font and receives messages
// through a replaceable WindowProc. TWinControl owns a real window; its
// window procedure routes every message to the object and catches every
// exception before it could unwind through user32. TGraphicControl has no
// window and is painted and fed mouse input by its parent.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "toolkit/core/Component.h"
#include "toolkit/windows/ControlTypes.h"
#include "toolkit/core/Events.h"
#include "toolkit/graphics/Canvas.h"
#include "toolkit/graphics/GraphicsObjects.h"
#include "toolkit/graphics/GraphicsTypes.h"
#include "toolkit/windows/ControlMessages.h"

class TWinControl;
class TDockTree;
class TPopupMenu;
class TCustomForm;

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
    void SetLeft(int v) { SetBounds(v, top_, width_, height_); }
    void SetTop(int v) { SetBounds(left_, v, width_, height_); }
    void SetWidth(int v) { SetBounds(left_, top_, v, height_); }
    void SetHeight(int v) { SetBounds(left_, top_, width_, v); }
    virtual void SetBounds(int left, int top, int width, int height);
    RECT BoundsRect() const { return {left_, top_, left_ + width_, top_ + height_}; }
    void SetBoundsRect(const RECT& r) { SetBounds(r.left, r.top, r.right - r.left, r.bottom - r.top); }
    virtual RECT GetClientRect();
    RECT ClientRect() { return GetClientRect(); }
    int ClientWidth() { RECT r = GetClientRect(); return r.right - r.left; }
    int ClientHeight() { RECT r = GetClientRect(); return r.bottom - r.top; }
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
    std::wstring Caption() const { return Text(); }
    void SetCaption(const std::wstring& v) { SetText(v); }
    virtual std::wstring Text() const { return text_; }
    virtual void SetText(const std::wstring& v);
    TFont* Font() const { return font_.get(); }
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
    bool UseRightToLeftAlignment() const { return biDiMode_ == bdRightToLeft; }
    bool UseRightToLeftReading() const { return biDiMode_ != bdLeftToRight; }
    // The cursor over the control: 0 for the default, else a system cursor
    // id (IDC_HAND ...). The screen's cursor, when set, goes before it.
    int Cursor() const { return cursor_; }
    void SetCursor(int v);
    bool MouseCapture() const;
    void SetMouseCapture(bool v);

    // Messages.
    TWndMethod WindowProc;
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
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    TAlign align_ = alNone;
    TAnchors anchors_{akLeft, akTop};
    // Distances kept by anchors, taken when the control was placed.
    RECT anchorRules_{};
    SIZE anchorParentSize_{};
    bool visible_ = true;
    bool enabled_ = true;
    std::wstring text_;
    std::unique_ptr<TFont> font_;
    bool parentFont_ = true;
    TColor color_ = clWindow;
    bool parentColor_ = true;
    bool ctl3D_ = true;
    bool parentCtl3D_ = true;
    TControlStyle controlStyle_{csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
    TControlState controlState_;
    std::wstring hint_;
    bool showHint_ = false;
    TPopupMenu* popupMenu_ = nullptr;
    TSizeConstraints constraints_;
    bool autoSize_ = false;
    TBiDiMode biDiMode_ = bdLeftToRight;
    int cursor_ = 0;
    bool adoptingParentFont_ = false;

private:
    void HandleMouseButton(TMessage& msg, TMouseButton button, bool down, bool dbl);
    void ApplyConstraints(int& width, int& height);
};

// A control with a window. The window is created when first needed.
struct TCreateParams {
    std::wstring Caption;
    DWORD Style = 0;
    DWORD ExStyle = 0;
    int X = 0, Y = 0, Width = 0, Height = 0;
    HWND WndParent = nullptr;
    HMENU Menu = nullptr;     // the child id for WS_CHILD windows
    void* Param = nullptr;
    UINT WindowClassStyle = 0;
    HBRUSH Background = nullptr;
    HCURSOR Cursor = nullptr;
    std::wstring WinClassName;
    // The system class this one superclasses ("EDIT"); empty for own classes.
    std::wstring SubClassName;
};

class TWinControl : public TControl {
public:
    explicit TWinControl(TComponent* owner);
    ~TWinControl() override;

    HWND Handle();
    bool HandleAllocated() const { return handle_ != nullptr; }
    void SetParent(TWinControl* parent) override;
    void HandleNeeded();
    // The window of a control without parent control: the parent of a child
    // window, the owner of a top-level one (a hint, a popup, a form).
    HWND ParentWindow() const { return parentWindow_; }
    void SetParentWindow(HWND v);
    // A window created for a given parent window, with no parent control.
    static TWinControl* CreateParented(HWND parent);

    // Children.
    int ControlCount() const { return static_cast<int>(controls_.size()); }
    TControl* Controls(int i) const { return controls_[i]; }
    void InsertControl(TControl* control);
    void RemoveControl(TControl* control);
    bool ContainsControl(TControl* control) const;
    // A child at a client point; graphic children only unless allowWinControls.
    TControl* ControlAtPos(POINT pos, bool allowDisabled, bool allowWinControls = false);
    // Sends a message to every child without needing a window; stops at
    // the first child that answers it (Result != 0).
    void Broadcast(TMessage& msg);
    void NotifyControls(UINT msg);

    // Keyboard focus.
    int TabOrder() const;
    void SetTabOrder(int v);
    bool TabStop() const { return tabStop_; }
    void SetTabStop(bool v);
    virtual void SetFocus();
    virtual bool Focused();
    virtual bool CanFocus();
    void GetTabOrderList(std::vector<TWinControl*>& list);
    TWinControl* FindNextControl(TWinControl* current, bool goForward, bool checkTabStop, bool checkParent);
    void SelectNext(TWinControl* current, bool goForward, bool checkTabStop);

    // Layout.
    virtual void AlignControls(TControl* control, RECT& rect);
    virtual void AdjustClientRect(RECT& rect);
    void Realign();
    void DisableAlign();
    void EnableAlign();
    bool AlignDisabled() const { return alignLevel_ > 0; }
    int BorderWidth() const { return borderWidth_; }
    void SetBorderWidth(int v);
    RECT GetClientRect() override;
    POINT ClientOrigin() override;
    void SetBounds(int left, int top, int width, int height) override;

    // Painting.
    bool DoubleBuffered() const { return doubleBuffered_; }
    void SetDoubleBuffered(bool v);
    bool ParentDoubleBuffered() const { return parentDoubleBuffered_; }
    void SetParentDoubleBuffered(bool v);
    void PaintTo(HDC dc, int x, int y);
    void Invalidate() override;
    void Update() override;
    void Repaint() override;
    TBrush* Brush() const { return brush_.get(); }

    // Docking: only the dock manager hooks; controls are not dragged.
    bool DockSite() const { return dockSite_; }
    void SetDockSite(bool v);
    bool UseDockManager() const { return useDockManager_; }
    void SetUseDockManager(bool v);
    TDockTree* DockManager() const { return dockManager_.get(); }

    bool Showing() const override;
    std::wstring Text() const override;

    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;
    TKeyEvent OnKeyDown;
    TKeyPressEvent OnKeyPress;
    TKeyEvent OnKeyUp;

    void WndProc(TMessage& msg) override;
    void Dispatch(TMessage& msg) override;
    void DefaultHandler(TMessage& msg) override;
    // The superclass's window procedure (or DefWindowProcW).
    LRESULT DefWndProc(UINT msg, WPARAM wParam, LPARAM lParam);
    // Destroys the window and makes a new one (through CM_RECREATEWND).
    void RecreateWnd();
    void DestroyHandle();
    // Deletes the control once the message being handled has returned: a
    // CM_RELEASE is posted to its window. A control can release itself from
    // one of its own handlers.
    void Release();

    virtual void KeyDown(WORD& key, TShiftState shift);
    virtual void KeyUp(WORD& key, TShiftState shift);
    virtual void KeyPress(wchar_t& key);
    virtual void DoEnter();
    virtual void DoExit();

protected:
    virtual void CreateParams(TCreateParams& params);
    virtual void CreateWnd();
    virtual void CreateHandle();
    virtual void DestroyWnd();
    virtual void CreateWindowHandle(const TCreateParams& params);
    virtual void PaintWindow(HDC dc);
    // The dock manager for this dock site; the default is a TDockTree. It is
    // made when the control is a dock site and uses a dock manager.
    virtual TDockTree* CreateDockManager();
    void UpdateDockManager();
    virtual void PaintControls(HDC dc, TControl* first = nullptr);
    void PaintHandler(HDC dc);
    // Fills the background on WM_ERASEBKGND.
    virtual void EraseBackground(HDC dc);
    void UpdateBounds();
    void UpdateShowing();
    void ApplyDoubleBuffered(bool v);
    void AlignControl(TControl* control);
    friend class TControl;
    friend LRESULT CALLBACK ToolkitWindowProc(HWND, UINT, WPARAM, LPARAM);

    HWND handle_ = nullptr;
    HWND parentWindow_ = nullptr;
    WNDPROC defWndProc_ = nullptr;
    std::vector<TControl*> controls_;      // all children, z-order bottom to top
    std::vector<TWinControl*> tabList_;    // window children in tab order
    bool tabStop_ = false;
    int alignLevel_ = 0;
    int borderWidth_ = 0;
    bool doubleBuffered_ = false;
    bool parentDoubleBuffered_ = true;
    std::unique_ptr<TBrush> brush_;
    bool mouseInClient_ = false;
    TControl* mouseControl_ = nullptr;     // graphic child under the mouse
    bool showing_ = false;
    bool dockSite_ = false;
    bool useDockManager_ = false;
    std::unique_ptr<TDockTree> dockManager_;

private:
    void AttachHandle(HWND wnd);
    void DetachHandle();
    bool HandleMouseForChild(TMessage& msg);
    void TrackMouse(TMessage& msg);
    bool SetCursorFor(TMessage& msg);
    bool IsDialogKeyMessage(TMessage& msg);
    void ReflectToChild(TMessage& msg);
    void PrintClient(HDC dc, LPARAM flags);
    void PrintWindowTree(TMessage& msg);

protected:
    // Key preview, KeyDown/KeyPress/KeyUp and dialog keys for a key message
    // of this control (or of a child window it subclasses); true when the
    // message was swallowed.
    bool HandleKeyMessage(TMessage& msg);
    // Offers a key message to the control as CN_KEYDOWN, CN_CHAR ...
    // (which runs HandleKeyMessage unless a hook answers it first).
    bool DoKeyMessage(TMessage& msg);
};

// The layout and frame painting of the controls docked in a dock site.
// Docking by dragging is not supported; a dock site treats its visible
// children as its docked controls. Each aligned child gets a zone of the
// site's client area; AdjustDockRect takes the grabber off the zone and the
// child gets the rest. Its frame is painted over the zone after the site.
class TDockTree : public TObject {
public:
    explicit TDockTree(TWinControl* dockSite);
    ~TDockTree() override;
    TWinControl* DockSite() const { return dockSite_; }
    // Shrinks rect (a docked control's zone) to what the control gets. The
    // default puts the grabber on top.
    virtual void AdjustDockRect(TControl* control, RECT& rect);
    // Paints the frame (grabber) of a docked control in its zone.
    virtual void PaintDockFrame(TCanvas* canvas, TControl* control, const RECT& rect);
    // Paints the frames of every docked control into the site's DC.
    virtual void PaintSite(HDC dc);
    // What AdjustDockRect takes off each side of a control's zone.
    RECT DockInsets(TControl* control);
    // The zone of a docked control: its bounds grown by DockInsets.
    RECT ZoneRect(TControl* control);
    int GrabberSize() const { return grabberSize_; }

protected:
    TWinControl* dockSite_;
    int grabberSize_ = 12;
};

// Wnd's toolkit control, or null.
TWinControl* FindControl(HWND wnd);
// The control for a window, a graphic child included (for WindowFromPoint).
TControl* FindDragTarget(POINT screenPos, bool allowDisabled);
TCustomForm* GetParentForm(TControl* control, bool topForm = true);

// Reports the exception being handled (call it in a catch block) through
// the application object. Window procedures and callbacks of the toolkit
// stop every exception with it.
void HandleToolkitException(TObject* sender = nullptr);

// The beep of rejected keys; tests replace it to count.
using TBeepFunc = BOOL(WINAPI*)(UINT);
extern TBeepFunc MessageBeepHook;

// The control that holds the mouse capture, a graphic control included.
TControl* GetCaptureControl();
void SetCaptureControl(TControl* control);

// A control without window, painted into its parent's DC.
class TGraphicControl : public TControl {
public:
    explicit TGraphicControl(TComponent* owner);
    ~TGraphicControl() override;
    TCanvas* Canvas() const { return canvas_.get(); }

    void Dispatch(TMessage& msg) override;

protected:
    virtual void Paint() {}

private:
    std::unique_ptr<TCanvas> canvas_;
};

// A window control with its own canvas bound to the paint DC.
class TCustomControl : public TWinControl {
public:
    explicit TCustomControl(TComponent* owner);
    ~TCustomControl() override;
    TCanvas* Canvas() const { return canvas_.get(); }
    void Dispatch(TMessage& msg) override;

protected:
    virtual void Paint() {}
    void PaintWindow(HDC dc) override;

private:
    std::unique_ptr<TCanvas> canvas_;
};
