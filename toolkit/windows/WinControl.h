// TWinControl: a control that owns a real window. Its window procedure
// routes every message to the object and stops every exception before it
// could unwind through user32.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "toolkit/windows/Control.h"

class TDockTree;

// The window property of every control window that holds its Name as a
// global atom, so that another process (a test driver) can find a control
// by name: GetPropW, then GlobalGetAtomNameW.
inline constexpr wchar_t kControlNameProp[] = L"VxControlName";

// A control with a window. The window is created when first needed.
struct TCreateParams {
    std::wstring Caption;
    DWORD Style = 0;
    DWORD ExStyle = 0;
    int X = 0, Y = 0, Width = 0, Height = 0;
    HWND WndParent = nullptr;
    HMENU Menu = nullptr;  // the child id for WS_CHILD windows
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
    // A new name reaches the window's name property at once.
    void SetName(const std::wstring& name) override;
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
    std::vector<TControl*> controls_;    // all children, z-order bottom to top
    std::vector<TWinControl*> tabList_;  // window children in tab order
    bool tabStop_ = false;
    int alignLevel_ = 0;
    int borderWidth_ = 0;
    bool doubleBuffered_ = false;
    bool parentDoubleBuffered_ = true;
    std::unique_ptr<TBrush> brush_;
    bool mouseInClient_ = false;
    TControl* mouseControl_ = nullptr;  // graphic child under the mouse
    bool showing_ = false;
    bool dockSite_ = false;
    bool useDockManager_ = false;
    std::unique_ptr<TDockTree> dockManager_;

private:
    void AttachHandle(HWND wnd);
    void DetachHandle();
    void PublishName();
    void WithdrawName();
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
    // DoKeyMessage for the six key messages (IsKeyMessage); false for others.
    bool RouteKeyMessage(TMessage& msg);
};
