// Menu windows of the styled menus: subclassed while shown, cut to the
// items' area, placed against their parent and framed; and the menu
// animation switch of the program's run.
#include "controls/menus/StyMenuEngine.h"
#include "toolkit/core/Subclass.h"
#include "toolkit/core/SysUtils.h"
#include "toolkit/graphics/GdiScopes.h"

namespace {

// The width the platform keeps right of the items, cut away and made up for.
constexpr int kRightCut = 17;

void Frame(TCanvas* canvas, const RECT& r, TColor color) {
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(color);
    canvas->FrameRect(r);
}

}  // namespace

int ItemLevel(TMenuItem* item) {
    int ancestors = 0;
    for (TMenuItem* p = item->Parent(); p; p = p->Parent()) ++ancestors;
    int level = ancestors - 1;
    if (dynamic_cast<TPopupMenu*>(item->GetParentMenu())) ++level;
    return level;
}

bool SubMenuOnRight(TMenuItem* item, HWND wnd) {
    if (IsPlainMenuTopItem(item)) return true;
    if (Win32Platform == VER_PLATFORM_WIN32_NT) wnd = nullptr;
    TMenuItem* parent = item->Parent();
    if (!parent) return true;
    RECT sub{};
    if (item->Visible()) {
        const int tries = item->MenuIndex() + 1;
        for (int i = 0; i < tries; ++i) {
            sub = RECT{};
            GetMenuItemRect(wnd, parent->Handle(), 0, &sub);
            if (RectWidth(sub) != 0 || RectHeight(sub) != 0) break;
        }
        // Not placed yet: the platform opens submenus on the right first.
        if (RectWidth(sub) == 0 && RectHeight(sub) == 0) return true;
    }
    if (!parent->Visible()) return false;
    TMenuItem* grandparent = parent->Parent();
    RECT parentRect{};
    if (grandparent) GetMenuItemRect(GetParent(wnd), grandparent->Handle(), VisibleIndexOf(parent), &parentRect);
    return sub.left > parentRect.left || (sub.left == parentRect.left && sub.right > parentRect.right);
}

namespace {

const wchar_t kMenuWindowSubclass[] = L"VxStyMenuWindow";

// A shown menu window: no background erase; when it hides, closes or goes,
// its shape and its own procedure come back.
void MenuWindowBody(HWND wnd, TMessage& msg) {
    if (msg.Msg == WM_ERASEBKGND) {
        msg.Result = 1;
        return;
    }
    if ((msg.Msg == WM_SHOWWINDOW && LOBYTE(msg.WParam) == 0) || msg.Msg == WM_CLOSE || msg.Msg == WM_DESTROY) {
        SetWindowRgn(wnd, nullptr, TRUE);
        DetachSubclass(wnd, kMenuWindowSubclass);
    }
    CallPrevious(wnd, msg);
}

}  // namespace

bool MenuWindowHooked(HWND wnd) { return IsSubclassed(wnd, kMenuWindowSubclass); }

void FramePopupMenuWindow(TMenuItem* item, TCanvas* canvas) {
    IStyledMenu* intf = ItemMenuIntf(item);
    TMenu* menu = item->GetParentMenu();
    if (!intf || !menu) return;
    HWND wnd = WindowFromDC(canvas->Handle());
    if (!wnd || !IsWindow(wnd) || wnd == menu->WindowHandle() || IsMenuBarItem(item)) return;
    TCustomStyMenuStyler* styler = intf->GetCurrentMenuStyler();
    RECT wr{};
    if (!GetWindowRect(wnd, &wr)) return;
    const int level = ItemLevel(item);
    const bool onRight = level >= 2 && SubMenuOnRight(item, wnd);
    if (!MenuWindowHooked(wnd) && AttachSubclass(wnd, kMenuWindowSubclass, nullptr, &MenuWindowBody)) {
        RECT region{0, 0, RectWidth(wr), RectHeight(wr)};
        InflateRect(&region, -1, -1);
        region.right -= kRightCut;
        SetWindowRgn(wnd, CreateRectRgnIndirect(&region), TRUE);
        if (level < 2) {
            MoveWindow(wnd, wr.left - 1, wr.top - 2, RectWidth(wr), RectHeight(wr), TRUE);
        } else {
            wr.left += onRight ? -kRightCut : kRightCut;
            MoveWindow(wnd, wr.left + 3, wr.top, RectWidth(wr), RectHeight(wr), TRUE);
        }
    }
    RECT frame{0, 0, RectWidth(wr), RectHeight(wr)};
    InflateRect(&frame, -1, -1);
    if (level < 2 || onRight) frame.right -= kRightCut;
    if (onRight) frame.right -= kRightCut;
    WindowFrameCanvas target(wnd);
    if (!target.valid()) return;
    TCanvas* c = target.get();
    Frame(c, frame, styler->MenuBorderColor());
    TMenuItem* parent = item->Parent();
    if (level == 1 && parent && IsMenuBarItem(parent)) {
        // A drop-down: open the frame where it meets its menu-bar item.
        RECT bar{};
        if (GetMenuItemRect(GetParent(wnd), menu->Handle(), static_cast<UINT>(VisibleIndexOf(parent)), &bar)) {
            OffsetRect(&bar, -wr.left, -wr.top);
            c->Pen()->SetStyle(psSolid);
            c->Pen()->SetColor(styler->Background()->Color());
            c->MoveTo(bar.left + 1, 1);
            c->LineTo(bar.right - 1, 1);
        }
    }
    InflateRect(&frame, -1, -1);
    Frame(c, frame, styler->Background()->Color());
}

// ---- menu animation -----------------------------------------------------------------

namespace {
BOOL savedMenuAnimation = FALSE;
bool animationSaved = false;
}  // namespace

void SaveAndDisableMenuAnimation() {
    if (animationSaved) return;
    if (!SystemParametersInfoW(SPI_GETMENUANIMATION, 0, &savedMenuAnimation, 0)) return;
    animationSaved = true;
    // Only for the logon: the user's profile keeps its own setting.
    SystemParametersInfoW(SPI_SETMENUANIMATION, 0, reinterpret_cast<PVOID>(static_cast<INT_PTR>(FALSE)),
                          SPIF_SENDCHANGE);
}

void RestoreMenuAnimation() {
    if (!animationSaved) return;
    animationSaved = false;
    SystemParametersInfoW(SPI_SETMENUANIMATION, 0, reinterpret_cast<PVOID>(static_cast<INT_PTR>(savedMenuAnimation)),
                          SPIF_SENDCHANGE);
}
