// A skinned form's hit-testing: the caption buttons, the sizing edges, the
// caption and its icon, the size grip and the menu line with a maximized MDI
// child's buttons; the button under the point becomes hot.
#include <windows.h>

#include <vector>

#include "skin/data/sCommonData.h"
#include "skin/data/sSkinManager.h"
#include "skin/forms/CaptionButtons.h"
#include "skin/forms/FormTimers.h"
#include "skin/forms/FrameGeometry.h"
#include "skin/forms/FramePainting.h"
#include "skin/forms/MouseRules.h"
#include "skin/forms/SystemMenu.h"
#include "skin/forms/sSkinProvider.h"

namespace {

// LOWORD and HIWORD are cast to short so that screen points left of or above the primary monitor
// come out negative instead of as values near 65535.
int PointX(LPARAM lParam) { return static_cast<short>(LOWORD(lParam)); }
int PointY(LPARAM lParam) { return static_cast<short>(HIWORD(lParam)); }

// Null when the provider has no common data; each caller checks the result before using the
// manager.
TsSkinManager* ManagerOf(TsSkinProvider* Provider) {
    return Provider->FCommonData ? Provider->FCommonData->SkinManager() : nullptr;
}

// Calls a TsCustomSysMenu predicate through a member pointer and answers false without a provider
// or a system menu, so callers need no checks of their own.
bool MenuRule(TsSkinProvider* Provider, bool (TsCustomSysMenu::*Rule)()) {
    return Provider && Provider->SystemMenu && (Provider->SystemMenu->*Rule)();
}

// The form's system menu shows a close button (and with it the others).
bool SysButtonsShown(TsSkinProvider* Provider) {
    return Provider->HaveSysMenu && Provider->SystemMenu && Provider->SystemMenu->VisibleClose();
}

}  // namespace

// True only when the form's timer is a TacMinTimer with Minimized set; no timer, or a timer of
// another kind, gives false.
bool FormMinimizedByAnimation(TsSkinProvider* Provider) {
    const auto* timer = dynamic_cast<const TacMinTimer*>(Provider->FormTimer.get());
    return timer && timer->Minimized;
}

// ---- Pure rules -------------------------------------------------------------------------

int SystemButtonCount(const TsCaptionButtonSet& Set) {
    // Without the close button no system button counts at all. Example: close, max and help shown,
    // min hidden and not minimized gives 1 + 1 + 0 + 1 = 3.
    if (!Set.close) return 0;
    return 1 + (Set.max ? 1 : 0) + (Set.min || Set.minimized ? 1 : 0) + (Set.help ? 1 : 0);
}

// N is the 1-based position in the rectangle list HitTest builds: close, then max, min and help,
// each only if shown. Position 2 is therefore max if shown, else min, else help. A disabled button
// answers HTCAPTION, so the press drags the caption. Example: max hidden, min shown but disabled,
// N = 2 gives HTCAPTION.
int SystemButtonCode(const TsCaptionButtonSet& Set, int N) {
    const bool minShown = Set.min || Set.minimized;
    switch (N) {
        case 1: return Set.close ? HTCLOSE : HTCLIENT;
        case 2:
            if (Set.max) {
                if (Set.enabledMax) return HTMAXBUTTON;
                return !Set.enabledRestore || Set.minimized ? HTCAPTION : HTMAXBUTTON;
            }
            if (minShown) return Set.enabledMin ? HTMINBUTTON : HTCAPTION;
            return Set.help ? HTHELP : HTCLIENT;
        case 3:
            // Position 3 is min only when max took position 2. A minimized form's min button
            // restores it, so it answers HTMINBUTTON even when minimizing is disabled.
            if (minShown) return Set.minimized || Set.enabledMin ? HTMINBUTTON : HTCAPTION;
            return Set.help ? HTHELP : HTCLIENT;
        // A fourth position exists only when close, max, min and help are all shown, so it can
        // only be help.
        case 4: return Set.help && Set.max ? HTHELP : HTCLIENT;
        default: return HTCLIENT;
    }
}

// B is the thickness of the side and bottom borders and TopB that of the top. The vertical band is
// chosen first and then merged with the horizontal one into a corner. Example: Width 800, Height
// 600, B 8, P (3, 595): 595 > 592 gives HTBOTTOM, then 3 < 8 makes it HTBOTTOMLEFT.
int SizingEdgeCode(POINT P, int Width, int Height, int B, int TopB) {
    int code = HTCLIENT;
    if (P.y > Height - B)
        code = HTBOTTOM;
    else if (P.y < TopB)
        code = HTTOP;
    if (P.x < B)
        code = code == HTBOTTOM ? HTBOTTOMLEFT : code == HTTOP ? HTTOPLEFT : HTLEFT;
    else if (P.x > Width - B)
        code = code == HTBOTTOM ? HTBOTTOMRIGHT : code == HTTOP ? HTTOPRIGHT : HTRIGHT;
    return code;
}

// ---- Hit-testing ----------------------------------------------------------------------

int TsSkinProvider::HitTest(TMessage& Message) {
    HWND wnd = FormWnd();
    if (!wnd || !Form) return HTCLIENT;
    POINT p{};
    // From here on p is relative to the frame's top-left corner, which is the space the button
    // rectangles are in.
    ScreenToFrame(PointX(Message.LParam), PointY(Message.LParam), p);
    // With a border form, the border window tests its own caption buttons and sizing edges, so
    // steps 1 and 3 are skipped.
    TacBorderForm* border = BorderForm.get();
    const bool minimized = FormMinimized();

    // 1, 2: the caption buttons (the border window tests its own).
    if (!border) {
        TsCaptionButtonSet set{};
        set.close = SysButtonsShown(this);
        set.max = set.close && MenuRule(this, &TsCustomSysMenu::VisibleMax);
        set.min = set.close && MenuRule(this, &TsCustomSysMenu::VisibleMin);
        set.help = set.close && Form->BorderIcons().Contains(biHelp);
        set.minimized = minimized;
        set.enabledMax = MenuRule(this, &TsCustomSysMenu::EnabledMax);
        set.enabledMin = MenuRule(this, &TsCustomSysMenu::EnabledMin);
        set.enabledRestore = MenuRule(this, &TsCustomSysMenu::EnabledRestore);
        // The order of pushes must match SystemButtonCode's positions: close, max, min, help.
        std::vector<const RECT*> rects;
        if (set.close) rects.push_back(&ButtonClose.Rect);
        if (set.max) rects.push_back(&ButtonMax.Rect);
        // set.min already implies close, but set.minimized does not, so close is checked here as
        // SystemButtonCount does.
        if (set.close && (set.min || set.minimized)) rects.push_back(&ButtonMin.Rect);
        if (set.help) rects.push_back(&ButtonHelp.Rect);
        // System buttons take positions 1 to systemCount and visible user title buttons follow.
        // userIndex maps each of those positions back to the button's index among all items,
        // hidden ones included.
        const int systemCount = SystemButtonCount(set);
        std::vector<int> userIndex;
        TsTitleButtons* user = TitleButtons();
        for (int i = 0; user && i < user->Count(); ++i) {
            if (!user->Items(i)->Visible()) continue;
            rects.push_back(&user->Items(i)->BtnData.Rect);
            userIndex.push_back(i);
        }
        int n = 0;
        // The first rectangle that contains the point wins, so a system button takes precedence
        // over a user button that overlaps it.
        for (size_t i = 0; i < rects.size() && n == 0; ++i)
            if (PtInRect(rects[i], p)) n = static_cast<int>(i) + 1;
        if (n > 0) {
            int code = HTCLIENT;
            if (n > systemCount) {
                // Example: systemCount 3 and n 5 is the second visible user button, userIndex[1].
                const int index = userIndex[static_cast<size_t>(n - systemCount - 1)];
                // A disabled user button leaves HTCLIENT, so the point is tested further as edge
                // or caption.
                if (user->Items(index)->Enabled()) code = kHTUserButton + index;
            } else {
                code = SystemButtonCode(set, n);
            }
            if (code != HTCLIENT) {
                SetHotButton(this, code, true);
                return code;
            }
        }
    }

    // 3: the sizing edges.
    const RECT box = [&] {
        RECT r{};
        GetWindowRect(wnd, &r);
        return r;
    }();
    const int width = box.right - box.left, height = box.bottom - box.top;
    // A maximized form, or one without a sizing border, has no sizing edges.
    if (!IsZoomed(wnd) && HasSizingBorder(wnd) && !border) {
        const int code =
            SizingEdgeCode(p, width, height, SysBorderWidth(wnd, nullptr, true), SysBorderHeight(wnd, nullptr, false));
        if (code != HTCLIENT) {
            SetHotButton(this, -1, true);
            return code;
        }
    }

    // 4: the caption.
    const int sysCaption = SysCaptionHeight(Form);
    const int top = SysBorderHeight(wnd, border, false);
    if (p.y >= 0 && p.y <= sysCaption + SysBorderHeight(wnd, border, true)) {
        // Inside the caption band, a point below the system caption but within the caption and
        // menu heights counts as the menu line.
        if (p.y >= top + sysCaption && p.y <= top + CaptionHeight(false) + MenuHeight()) return HTMENU;
        const RECT icon = TitleIconRect();
        if (PtInRect(&icon, p)) {
            // The icon is no button: one that was hot goes back to rest.
            SetHotButton(this, 0, true);
            return HTSYSMENU;
        }
        return HTCAPTION;
    }

    RECT shadow{};
    ShadowSize(shadow);
    const int exDelta = border ? ExBorderDelta(border) : 0, exTitle = border ? ExTitleDelta(border) : 0;

    // 5: below the menu line: the size grip, else the client.
    if (p.y > sysCaption + SysBorderHeight(wnd, border, true) + LinesCount() * MenuHeight()) {
        int code = HTCLIENT;
        TsSkinManager* manager = ManagerOf(this);
        // -1 stands for no grip when there is no manager; IsValidImgIndex then decides whether the
        // skin has a grip image.
        const int grip = manager ? manager->GetMaskIndex(L"GLOBALINFO", L"GRIPIMAGE") : -1;
        // Forms never scroll, so no corner between two scroll bars holds a grip.
        if (GripShown(this) && manager && manager->IsValidImgIndex(grip)) {
            POINT at{};
            GripPosition(this, grip, at);
            POINT q = p;
            // With a border form, the point is shifted by the extended border and shadow offsets,
            // the same shift the MDI buttons get below.
            if (border) q = POINT{p.x + exDelta + shadow.left, p.y + exTitle + shadow.top};
            // Only the area right of and below the grip's top-left corner is the grip.
            if (q.x > at.x && q.y > at.y) code = HTBOTTOMRIGHT;
        }
        SetHotButton(this, code == HTCLIENT ? 0 : code, true);
        return code;
    }

    // 6: the menu line, with the buttons of a maximized MDI child.
    int code = HTMENU;
    if (MDIChildIsMaximized()) {
        // The MDI buttons' rectangles lie in the space shifted by the shadow and the extended
        // border.
        const POINT q{p.x + shadow.left + exDelta, p.y + shadow.top + exTitle};
        if (PtInRect(&MDIClose.Rect, q))
            code = kHTMDIClose;
        else if (PtInRect(&MDIMax.Rect, q))
            code = kHTMDIMax;
        else if (PtInRect(&MDIMin.Rect, q))
            code = kHTMDIMin;
    }
    SetHotButton(this, code, true);
    return code;
}
