// Controls: the base of everything that appears on a form.
//
// TControl holds position, text, colour and font and receives messages
// through a replaceable WindowProc. TWinControl owns a real window; its
// window procedure routes every message to the object and catches every
// exception before it could unwind through user32. TGraphicControl has no
// window and is painted and fed mouse input by its parent.
#pragma once

#include "toolkit/windows/Control.h"
#include "toolkit/windows/WinControl.h"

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
