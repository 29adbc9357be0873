/*
 * Puts an icon in the shell's notification area and answers the shell's callbacks through a hidden
 * utility window. Each instance has its own id, and Notify builds the NOTIFYICONDATAW for every
 * add, modify and delete from the hint and the current icon. The current icon is either the static
 * icon or, while animating, a frame copied out of the image list; the frames are built lazily and
 * rebuilt when the list's change stamp or count changes, and a timer steps through them. added_
 * records whether the shell accepted the icon, and shownIcon_ holds the handle it was last given,
 * so steps that leave the picture unchanged send nothing. Mouse callbacks become events and an
 * automatic popup, and the TaskbarCreated broadcast adds the icon again.
 */
#include "toolkit/windows/TrayIcon.h"

#include <algorithm>

#include "toolkit/core/Streams.h"
#include "toolkit/core/Timer.h"
#include "toolkit/core/UtilWindow.h"
#include "toolkit/graphics/Icon.h"
#include "toolkit/graphics/ImageList.h"
#include "toolkit/windows/Menus.h"

// Every shell call goes through this pointer, so assigning another function replaces
// Shell_NotifyIconW.
TShellNotifyIconProc ShellNotifyIconHook = &Shell_NotifyIconW;

namespace {

// Sent to every top-level window when the shell (and its notification
// area) starts again; icons added before are gone by then.
UINT TaskbarCreatedMessage() {
    static const UINT message = RegisterWindowMessageW(L"TaskbarCreated");
    return message;
}

// Ids start at 1; together with the window, the id names the icon to the shell.
UINT NextIconId() {
    static UINT last = 0;
    return ++last;
}

}  // namespace

TTrayIcon::TTrayIcon(TComponent* owner) : TComponent(owner), id_(NextIconId()), icon_(std::make_unique<TIcon>()) {
    window_ = AllocateHWnd(TWndMethod::Of<&TTrayIcon::WndMethod>(this));
    timer_ = new TTimer(this);
    timer_->SetEnabled(false);
    // The default frame time is 135 ms.
    timer_->SetInterval(135);
    timer_->SetOnTimer(TNotifyEvent::Of<&TTrayIcon::AnimationTimer>(this));
    // This registers the message now, so its value is fixed before WndMethod compares against it.
    TaskbarCreatedMessage();
}

TTrayIcon::~TTrayIcon() {
    // The icon leaves the shell before the window that receives its callbacks is freed.
    if (added_) Notify(NIM_DELETE);
    DeallocateHWnd(window_);
}

void TTrayIcon::Notification(TComponent* component, TOperation operation) {
    TComponent::Notification(component, operation);
    if (operation != opRemove) return;
    if (component == popupMenu_) popupMenu_ = nullptr;
    // Losing the image list stops the animation and falls back to the static icon.
    if (component == icons_) {
        icons_ = nullptr;
        iconIndex_ = -1;
        ForgetFrames();
        UpdateTimer();
    }
    if (component == timer_) timer_ = nullptr;
}

HICON TTrayIcon::CurrentIcon() const {
    // A frame is used only while the animation index is in range; otherwise the static icon is
    // used, and its handle may be null.
    if (iconIndex_ >= 0 && iconIndex_ < static_cast<int>(frames_.size())) return frames_[iconIndex_].get();
    return icon_->Handle();
}

void TTrayIcon::ForgetFrames() {
    // The shell holds its own copy of the picture; the handle it was given
    // may come back for another icon once freed.
    if (iconIndex_ >= 0) shownIcon_ = nullptr;
    frames_.clear();
    framesMade_ = false;
}

void TTrayIcon::MakeFrames() {
    if (!icons_) {
        ForgetFrames();
        return;
    }
    const unsigned stamp = icons_->ChangeStamp();
    // For example, with 4 frames made and the same stamp and count of 4, nothing is rebuilt.
    if (framesMade_ && stamp == framesStamp_ && static_cast<int>(frames_.size()) == icons_->Count()) return;
    ForgetFrames();
    const int count = icons_->Count();
    frames_.reserve(count);
    for (int i = 0; i < count; ++i) frames_.emplace_back(ImageList_GetIcon(icons_->Handle(), i, ILD_NORMAL));
    framesMade_ = true;
    framesStamp_ = stamp;
}

void TTrayIcon::UpdateTimer() {
    // The timer runs only while animating, visible and with an image list.
    if (timer_) timer_->SetEnabled(animate_ && visible_ && icons_);
}

bool TTrayIcon::Notify(DWORD message) {
    NOTIFYICONDATAW data = {};
    data.cbSize = sizeof(data);
    data.hWnd = window_;
    data.uID = id_;
    data.uFlags = NIF_MESSAGE | NIF_TIP;
    data.uCallbackMessage = kCallbackMessage;
    // NIF_ICON is set only for a non-null handle, so an empty icon leaves the shell's picture
    // alone.
    if (HICON icon = CurrentIcon()) {
        data.uFlags |= NIF_ICON;
        data.hIcon = icon;
    }
    // The hint is cut to the tip buffer less one place for the terminator.
    const size_t room = sizeof(data.szTip) / sizeof(data.szTip[0]) - 1;
    const size_t length = std::min(hint_.size(), room);
    std::copy_n(hint_.begin(), length, data.szTip);
    data.szTip[length] = L'\0';
    const bool done = ShellNotifyIconHook(message, &data) != FALSE;
    // A delete forgets the shown icon whether or not it succeeded; other messages record the
    // handle only when the shell took it.
    if (message == NIM_DELETE)
        shownIcon_ = nullptr;
    else if (done)
        shownIcon_ = data.hIcon;
    return done;
}

void TTrayIcon::SetVisible(bool v) {
    if (v == visible_) return;
    visible_ = v;
    if (v) {
        // If the add fails, added_ stays false, and later hint or icon changes send no modify.
        added_ = Notify(NIM_ADD);
    } else if (added_) {
        Notify(NIM_DELETE);
        added_ = false;
    }
    UpdateTimer();
}

void TTrayIcon::Refresh() {
    if (!visible_) return;
    // The shell may still know the icon (a repeated broadcast): a failed
    // add is then answered by a modify.
    added_ = Notify(NIM_ADD) || Notify(NIM_MODIFY);
}

void TTrayIcon::SetHint(const std::wstring& v) {
    if (v == hint_) return;
    hint_ = v;
    if (added_) Notify(NIM_MODIFY);
}

void TTrayIcon::SetIcon(TIcon* v) {
    if (v)
        icon_->Assign(v);
    else
        icon_ = std::make_unique<TIcon>();
    // While a frame is showing, the static icon is not on screen, so no modify is sent.
    if (added_ && iconIndex_ < 0) Notify(NIM_MODIFY);
}

bool TTrayIcon::LoadIconFromResource(HINSTANCE instance, const std::wstring& name) {
    // The icon comes from an RCDATA resource at small-icon size; on a missing resource or a load
    // exception the old icon stays and the result is false.
    if (!FindResourceW(instance, name.c_str(), RT_RCDATA)) return false;
    auto icon = std::make_unique<TIcon>();
    icon->SetWidth(GetSystemMetrics(SM_CXSMICON));
    icon->SetHeight(GetSystemMetrics(SM_CYSMICON));
    try {
        TResourceStream stream(instance, name.c_str(), RT_RCDATA);
        icon->LoadFromStream(stream);
    } catch (const Exception&) {
        return false;
    }
    icon_ = std::move(icon);
    if (added_ && iconIndex_ < 0) Notify(NIM_MODIFY);
    return true;
}

void TTrayIcon::SetIcons(TCustomImageList* v) {
    if (v == icons_) return;
    if (icons_) icons_->RemoveFreeNotification(this);
    icons_ = v;
    if (v) v->FreeNotification(this);
    // The animation counts as running while a frame index is set.
    const bool running = iconIndex_ >= 0;
    ForgetFrames();
    UpdateTimer();
    if (running) {
        // The running animation starts over on the new frames.
        iconIndex_ = -1;
        StepAnimation();
    }
}

void TTrayIcon::SetAnimate(bool v) {
    if (v == animate_) return;
    animate_ = v;
    UpdateTimer();
    if (!v) {
        // Stopping goes back to the static icon at once.
        iconIndex_ = -1;
        if (added_) Notify(NIM_MODIFY);
    }
}

// Without a timer this is 0, and setting the interval does nothing.
UINT TTrayIcon::AnimateInterval() const { return timer_ ? timer_->Interval() : 0; }

void TTrayIcon::SetAnimateInterval(UINT v) {
    if (timer_) timer_->SetInterval(v);
}

void TTrayIcon::AnimationTimer(TObject*) { StepAnimation(); }

void TTrayIcon::StepAnimation() {
    MakeFrames();
    const int count = static_cast<int>(frames_.size());
    // The index moves from -1 to frame 0, and from the last frame (for example 2 of 3) back to 0;
    // with no frames it becomes -1, which means the static icon.
    iconIndex_ = count == 0 ? -1 : (iconIndex_ + 1) % count;
    // A modify is sent only when the handle differs from the one the shell last took.
    if (added_ && CurrentIcon() != shownIcon_) Notify(NIM_MODIFY);
    if (OnAnimate) OnAnimate(this);
}

void TTrayIcon::SetPopupMenu(TPopupMenu* v) {
    if (v == popupMenu_) return;
    if (popupMenu_) popupMenu_->RemoveFreeNotification(this);
    popupMenu_ = v;
    if (v) v->FreeNotification(this);
}

void TTrayIcon::PopupAt(int x, int y) {
    if (!popupMenu_) return;
    // A menu of a window that is not in the foreground stays open when the
    // user clicks elsewhere; the menu's own window comes forward first, and
    // a message after it lets the menu's loop see the dismissal.
    HWND menuWindow = PopupListWindow();
    SetForegroundWindow(menuWindow);
    popupMenu_->Popup(x, y);
    PostMessageW(menuWindow, WM_NULL, 0, 0);
}

void TTrayIcon::MouseMessage(UINT mouseMessage) {
    POINT at{};
    // The position comes from the cursor, since the callback's lParam carries only the mouse
    // message.
    GetCursorPos(&at);
    const TShiftState shift = KeyboardShiftState();
    switch (mouseMessage) {
        case WM_LBUTTONDOWN: OnMouseDown(this, mbLeft, shift, at.x, at.y); break;
        case WM_RBUTTONDOWN: OnMouseDown(this, mbRight, shift, at.x, at.y); break;
        case WM_MBUTTONDOWN: OnMouseDown(this, mbMiddle, shift, at.x, at.y); break;
        case WM_LBUTTONUP:
            OnMouseUp(this, mbLeft, shift, at.x, at.y);
            // The shell sends down, up, double click, up: the first up raises OnClick, and the
            // flag swallows the click of the second up, so a double click gives one OnClick and
            // one OnDblClick.
            if (doubleClicked_)
                doubleClicked_ = false;
            else
                OnClick(this);
            break;
        case WM_LBUTTONDBLCLK:
            doubleClicked_ = true;
            OnDblClick(this);
            break;
        case WM_RBUTTONUP:
            OnMouseUp(this, mbRight, shift, at.x, at.y);
            if (popupMenu_ && popupMenu_->AutoPopup()) PopupAt(at.x, at.y);
            break;
        case WM_MBUTTONUP: OnMouseUp(this, mbMiddle, shift, at.x, at.y); break;
        default: break;
    }
}

void TTrayIcon::WndMethod(TMessage& message) {
    if (message.Msg == kCallbackMessage) {
        // The callback's wParam is the icon id; callbacks for another id are dropped.
        if (static_cast<UINT>(message.WParam) == id_) MouseMessage(static_cast<UINT>(message.LParam));
        return;
    }
    // The non-zero test covers a failed registration, which yields 0, so 0 never counts as the
    // broadcast.
    if (message.Msg == TaskbarCreatedMessage() && message.Msg != 0) {
        Refresh();
        return;
    }
    // All other messages get the default handling.
    DefaultHandler(window_, message);
}

static const TPropInfo trayIconProps[] = {
    StrProp<&TTrayIcon::Hint, &TTrayIcon::SetHint>(L"Hint"),
    OrdProp<&TTrayIcon::Visible, &TTrayIcon::SetVisible>(L"Visible"),
    OrdProp<&TTrayIcon::Animate, &TTrayIcon::SetAnimate>(L"Animate"),
    OrdProp<&TTrayIcon::AnimateInterval, &TTrayIcon::SetAnimateInterval>(L"AnimateInterval"),
    EventProp<&TTrayIcon::OnClick>(L"OnClick"),
    EventProp<&TTrayIcon::OnDblClick>(L"OnDblClick"),
    EventProp<&TTrayIcon::OnAnimate>(L"OnAnimate"),
};
const TPropTable TTrayIcon::ClassProps = {&TComponent::ClassProps, trayIconProps};
