// TTrayIcon: the program's icon in the notification area, with its hint,
// clicks, popup menu and a frame animation from an image list.
#pragma once

#include <windows.h>

#include <shellapi.h>

#include <memory>
#include <string>
#include <vector>

#include "toolkit/core/Component.h"
#include "toolkit/core/Events.h"
#include "toolkit/core/Messages.h"
#include "toolkit/graphics/GdiScopes.h"
#include "toolkit/windows/Control.h"

class TCustomImageList;
class TIcon;
class TPopupMenu;
class TTimer;

// The shell call the tray icon makes. Tests put a recorder in front of it;
// it is never left null.
using TShellNotifyIconProc = BOOL(WINAPI*)(DWORD message, PNOTIFYICONDATAW data);
extern TShellNotifyIconProc ShellNotifyIconHook;

class TTrayIcon : public TComponent {
public:
    // The message the shell sends to Handle() for the icon's mouse events
    // (lParam is the mouse message, wParam the icon's id).
    static constexpr UINT kCallbackMessage = WM_APP + 0x3E1;

    explicit TTrayIcon(TComponent* owner);
    ~TTrayIcon() override;

    // The window that receives the shell's callbacks and "TaskbarCreated".
    HWND Handle() const { return window_; }
    UINT Id() const { return id_; }

    // Shown: the icon is in the notification area (NIM_ADD); hidden:
    // deleted (NIM_DELETE).
    bool Visible() const { return visible_; }
    void SetVisible(bool v);
    // Whether the shell took the last add.
    bool Added() const { return added_; }
    // The tip over the icon (at most 127 characters reach the shell).
    const std::wstring& Hint() const { return hint_; }
    void SetHint(const std::wstring& v);
    // The still picture; a change reaches a shown icon at once.
    TIcon* Icon() const { return icon_.get(); }
    void SetIcon(TIcon* v);
    // The still picture from an RCDATA resource that holds an .ico file, at
    // the small icon size. False when the resource is missing or unreadable.
    bool LoadIconFromResource(HINSTANCE instance, const std::wstring& name);

    // Frames of the animation: every AnimateInterval milliseconds the next
    // image of Icons is shown. Stopping shows the still picture again. The
    // frames' icons are made once, at the first step after Icons or its
    // images changed; a step then only hands the ready icon to the shell
    // (and nothing when it is the one shown). The timer runs only while the
    // icon is shown with frames to step through.
    TCustomImageList* Icons() const { return icons_; }
    void SetIcons(TCustomImageList* v);
    bool Animate() const { return animate_; }
    void SetAnimate(bool v);
    UINT AnimateInterval() const;
    void SetAnimateInterval(UINT v);
    // The frame on show while animating (-1: the still picture).
    int IconIndex() const { return iconIndex_; }
    // Shows the next frame (the timer's step).
    void StepAnimation();
    // The icon the shell was last given (null before the first add).
    HICON ShownIcon() const { return shownIcon_; }

    // Shown at a right click at the cursor, with the foreground and WM_NULL
    // steps that make a tray menu close when the user clicks elsewhere.
    TPopupMenu* PopupMenu() const { return popupMenu_; }
    void SetPopupMenu(TPopupMenu* v);
    // Shows PopupMenu at the screen point.
    void PopupAt(int x, int y);

    // Adds the icon again (the shell restarted).
    void Refresh();

    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    TNotifyEvent OnAnimate;

    void Notification(TComponent* component, TOperation operation) override;

    static const TPropTable ClassProps;
    const TPropTable* PropTable() const override { return &ClassProps; }

private:
    void WndMethod(TMessage& message);
    void MouseMessage(UINT mouseMessage);
    void AnimationTimer(TObject* sender);
    bool Notify(DWORD message);
    HICON CurrentIcon() const;
    void MakeFrames();
    void ForgetFrames();
    void UpdateTimer();

    HWND window_ = nullptr;
    UINT id_ = 0;
    bool visible_ = false;
    bool added_ = false;
    std::wstring hint_;
    std::unique_ptr<TIcon> icon_;
    TCustomImageList* icons_ = nullptr;
    bool animate_ = false;
    int iconIndex_ = -1;
    // The icons of Icons' images, made at the change stamp below.
    std::vector<UniqueIcon> frames_;
    bool framesMade_ = false;
    unsigned framesStamp_ = 0;
    HICON shownIcon_ = nullptr;
    TTimer* timer_ = nullptr;  // owned as a component
    TPopupMenu* popupMenu_ = nullptr;
    bool doubleClicked_ = false;  // the button-up after a double click is no click
};
