// The border window of extended borders and shadow: its window, region,
// placing, hit-testing, cursor, the clicks it hands to its owner and the
// mouse input over the shadow that it lets through.
#include <windows.h>

#include <algorithm>

#include "imaging/WindowAnimation.h"
#include "imaging/records/DesktopComposition.h"
#include "skin/data/sCommonData.h"
#include "skin/data/sSkinManager.h"
#include "skin/data/sStyleSimply.h"
#include "skin/forms/CaptionButtons.h"
#include "skin/forms/FormAnimations.h"
#include "skin/forms/FormRegion.h"
#include "skin/forms/FormTimers.h"
#include "skin/forms/FrameGeometry.h"
#include "skin/forms/FramePainting.h"
#include "skin/forms/SkinnedDialogs.h"
#include "skin/forms/SystemMenu.h"
#include "skin/forms/sSkinProvider.h"
#include "skin/hooks/ScrollBarHook.h"
#include "skin/painting/LayeredImages.h"
#include "toolkit/core/Application.h"
#include "toolkit/graphics/Bitmap.h"
#include "toolkit/graphics/GdiScopes.h"
#include "toolkit/graphics/LayeredWindows.h"

namespace {

// The signed screen or window point of a mouse message.
int PointX(LPARAM lParam) { return static_cast<short>(LOWORD(lParam)); }
int PointY(LPARAM lParam) { return static_cast<short>(HIWORD(lParam)); }

using UniqueRgn = UniqueGdiObject<HRGN>;

// The extended styles of the border window: no activation, layered, tool window.
constexpr LONG kBorderExStyle = 0x08080080;
// The top resize zone's height, whatever the frame's width.
constexpr int kTopSizeZone = 4;
constexpr uint32_t kAnimatingStates = kfsBlendMoving | kfsMinimizing | kfsSkinChanging;

std::unique_ptr<TacBorderForm> MakeProviderBorder(TsSkinProvider* Provider) {
    return std::make_unique<TacBorderForm>(Provider);
}

// WM_MOUSEMOVE to WM_MBUTTONDBLCLK: points in client coordinates.
bool IsClientMouseMessage(UINT Msg) { return Msg >= WM_MOUSEFIRST && Msg <= WM_MBUTTONDBLCLK; }

RECT WindowBox(HWND wnd) {
    RECT r{};
    if (wnd) GetWindowRect(wnd, &r);
    return r;
}

// The work area of the monitor the window is on.
RECT WorkAreaOf(HWND wnd) {
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    if (GetMonitorInfoW(MonitorFromWindow(wnd, MONITOR_DEFAULTTONEAREST), &info)) return info.rcWork;
    RECT r{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &r, 0);
    return r;
}

}  // namespace

// A provider asked for a border window gets this one.
TBorderFormMaker MakeBorderForm = &MakeProviderBorder;

TacBorderForm::TacBorderForm(TsSkinProvider* AOwner) : sp(AOwner) { CreateNewForm(); }

TacBorderForm::TacBorderForm(TacDialogWnd* AOwner) : DialogOwner(AOwner) { CreateNewForm(); }

TacBorderForm::~TacBorderForm() {
    KillAnimations();
    // A minimize or move timer of the owner lets go of this window.
    if (sp)
        ForgetBorderWindow(sp->FormTimer.get(), this);
    else if (DialogOwner && SkinnedDialogs().moveTimer)
        ForgetBorderWindow(SkinnedDialogs().moveTimer(DialogOwner), this);
    // The window goes with the object: its messages no longer reach it.
    if (AForm && OldBorderProc) AForm->WindowProc = OldBorderProc;
}

// ---- The owner ----------------------------------------------------------------------

uint32_t TacBorderForm::OwnerFormState() const {
    if (sp) return sp->FormState;
    return DialogOwner ? SkinnedDialogs().formState(DialogOwner) : 0;
}

int TacBorderForm::MenuHeight() const { return sp ? sp->MenuHeight() : 0; }

RECT TacBorderForm::IconRect() const {
    if (sp) return sp->TitleIconRect();
    return DialogOwner ? SkinnedDialogs().iconRect(DialogOwner) : RECT{};
}

RECT TacBorderForm::ShadowSize() const {
    TsCommonData* data = SkinData      ? SkinData
                         : sp          ? sp->FCommonData
                         : DialogOwner ? DialogSkinData(DialogOwner)
                                       : nullptr;
    TsSkinManager* manager = data ? data->SkinManager() : nullptr;
    return manager ? manager->FormShadowSize : RECT{};
}

int TacBorderForm::OffsetX() {
    return ExBorderWidthOf(this) + ShadowSize().left - SysBorderWidth(OwnerHandle(), this, false);
}

int TacBorderForm::OffsetY() {
    const int caption = CaptionHeight(false);
    return ShadowSize().top + (caption != 0 ? ExTitleHeightOf(this) : 0) - SysBorderWidth(OwnerHandle(), this, false) -
           caption;
}

void TacBorderForm::KillAnimations() {
    if (sp)
        sp->FreeButtonAnimations();
    else if (DialogOwner)
        SkinnedDialogs().killAnimations(DialogOwner);
}

void TacBorderForm::PaintAll() {
    if (sp)
        sp->PaintFrameCache();
    else if (DialogOwner)
        SkinnedDialogs().paintAll(DialogOwner);
}

// ---- The window ---------------------------------------------------------------------

void TacBorderForm::CreateNewForm() {
    AForm.reset(TCustomForm::New<TForm>(nullptr));
    AForm->SetTag(kAuxWindowTag);  // never skinned
    AForm->SetBorderStyle(bsNone);
    const HWND wnd = AForm->Handle();
    SetWindowLongW(wnd, GWL_EXSTYLE, kBorderExStyle);
    ParentHandle = reinterpret_cast<HWND>(GetWindowLongPtrW(wnd, GWLP_HWNDPARENT));
    SetWindowLongPtrW(wnd, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(OwnerHandle()));
    OldBorderProc = AForm->WindowProc;
    AForm->WindowProc = TWndMethod::Of<&TacBorderForm::BorderProc>(this);
}

HRGN TacBorderForm::MakeRgn(int NewWidth, int NewHeight) {
    if (!AForm) return nullptr;
    const HWND owner = OwnerHandle();
    const RECT box = WindowBox(AForm->Handle());
    const int width = box.right - box.left, height = box.bottom - box.top;
    const RECT sh = ShadowSize();
    const bool zoomed = owner && IsZoomed(owner);
    const int b = SysBorderWidth(owner, this, false), d = ExBorderDelta(this);
    const RECT inner{b + d + sh.left, sh.top + kTopSizeZone, width - b - d - sh.right, height - b - d - sh.bottom};
    if (OwnerFormState() & (kAnimatingStates | kfsHideSnapshot))
        return zoomed ? CreateRectRgnIndirect(&inner) : nullptr;

    HRGN rgn = zoomed ? CreateRectRgnIndirect(&inner) : CreateRectRgn(0, 0, width, height);
    RECT hole{};
    if (sp && sp->Form) {
        int clientWidth = sp->Form->ClientWidth(), clientHeight = sp->Form->ClientHeight();
        if ((OwnerFormState() & kfsBorderSizing) && !sp->Form->FormState().Contains(fsShowing)) {
            // Resized together with the form: the client it is about to get
            // when a new size is given, else the last client rectangle when
            // that is smaller (the form's client has not followed yet). A
            // form in the middle of being shown has its client already.
            const RECT& last = sp->LastClientRect;
            if (NewWidth > sp->Form->Constraints()->MinWidth() && NewWidth > 0)
                clientWidth += NewWidth - sp->Form->Width();
            else if (!IsRectEmpty(&last))
                clientWidth = std::min<int>(clientWidth, last.right - last.left);
            if (NewHeight > sp->Form->Constraints()->MinHeight() && NewHeight > 0)
                clientHeight += NewHeight - sp->Form->Height();
            else if (!IsRectEmpty(&last))
                clientHeight = std::min<int>(clientHeight, last.bottom - last.top);
        }
        // The form's skinned scroll bars lie beside its client area, in the
        // frame the hole leaves to the form.
        if (const TacScrollWnd* bars = sp->ListSW.get(); bars && !bars->Destroyed) {
            if (bars->sBarVert && bars->sBarVert->fScrollVisible)
                clientWidth += ScrollBarMetric(bars->sBarVert.get(), true, false);
            if (bars->sBarHorz && bars->sBarHorz->fScrollVisible)
                clientHeight += ScrollBarMetric(bars->sBarHorz.get(), true, false);
        }
        const int menu = sp->LinesCount() * sp->MenuHeight();
        const int x = sp->OffsetX(), y = sp->OffsetY() - menu;
        hole = RECT{x, y, x + clientWidth, y + clientHeight + menu};
    } else if (DialogOwner && owner) {
        RECT client{};
        GetClientRect(owner, &client);
        const int x = sh.left + ExBorderWidthOf(this), y = SkinnedDialogs().offsetY(DialogOwner);
        const int cacheHeight = SkinData && SkinData->FCacheBmp ? SkinData->FCacheBmp->Height() : height;
        hole = RECT{x, y, x + client.right, cacheHeight - ExBorderWidthOf(this) - sh.bottom};
    }
    if (hole.right > hole.left && hole.bottom > hole.top) {
        const UniqueRgn cut(CreateRectRgnIndirect(&hole));
        CombineRgn(rgn, rgn, cut.get(), RGN_XOR);
    }
    return rgn;
}

void TacBorderForm::UpdateExBordersPos(bool Redraw, BYTE Blend) {
    const HWND owner = OwnerHandle();
    if ((Application && Application->Terminated()) || ExBorderShowing || !owner || !SkinData || SkinData->PrintDC ||
        AnimationInProgress)
        return;
    RECT ownerBox{};
    if (!GetWindowRect(owner, &ownerBox)) return;
    if (!AForm) CreateNewForm();

    HWND target = nullptr;
    const bool topmost = (GetWindowLongW(owner, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
    constexpr UINT kZOnly = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOOWNERZORDER | SWP_NOSENDCHANGING;
    if (sp) {
        if ((SkinData->CtrlSkinState & kStateLocked) || sp->FInAnimation || SkinData->Updating() ||
            !sp->FDrawNonClientArea)
            return;
        if (sp->HasState(csDestroying) || !sp->Form || sp->Form->HasState(csDestroying)) {
            sp->UpdateBorderForm(false);  // frees this object: nothing may follow
            return;
        }
        if (!IsWindowVisible(owner) && (sp->FormState == 0 || sp->FormState == kfsInNCActivate)) {
            AForm.reset();
            SkinData->BGChanged = true;
            return;
        }
        ExBorderShowing = true;
        if (sp->Form->FormStyle() == fsStayOnTop && GetActiveWindow() == owner) {
            SetWindowPos(owner, HWND_TOP, 0, 0, 0, 0, kZOnly);
        } else if (topmost) {
            SetWindowPos(owner, HWND_TOPMOST, 0, 0, 0, 0, kZOnly);
            target = HWND_TOPMOST;
        } else {
            target = owner;
        }
    } else {
        if (!IsWindowVisible(owner)) return;
        ExBorderShowing = true;
        if (topmost && GetActiveWindow() == owner) {
            SetWindowPos(owner, HWND_TOPMOST, 0, 0, 0, 0, kZOnly);
            target = HWND_TOPMOST;
        }
    }

    const bool animating = (OwnerFormState() & kAnimatingStates) || SkinLoadInProgress;
    if (animating || SkinData->BGChanged) {
        if (SkinData->BGChanged) PaintAll();
        Redraw = true;
    }
    TBitmap* cache = SkinData->FCacheBmp.get();
    // While the owner animates, what the window shows is the whole owner:
    // its controls go into the image too. A form's cache is also its client
    // background, so it is painted afresh once the animation lets it: a
    // control hidden or moved later must not leave its picture there.
    if (animating && cache && !cache->Empty()) {
        PaintOwnerClient(cache);
        if (sp) SkinData->BGChanged = true;
    }
    if (!cache || cache->Width() <= 0 || cache->Height() <= 0) {
        ExBorderShowing = false;
        return;
    }
    POINT pos{ownerBox.left - OffsetX(), ownerBox.top - OffsetY()};
    if (sp && sp->FSysExHeight) pos.y = ownerBox.top - (ShadowSize().top + ExTitleDelta(this) + 4);
    const SIZE size{cache->Width(), cache->Height()};
    if (!target)
        target = (IsIconic(owner) || (OwnerFormState() & kfsBorderSizing)) ? GetWindow(owner, GW_HWNDPREV) : owner;

    const HWND wnd = AForm->Handle();
    const RECT box = WindowBox(wnd);
    const bool sizeDiffers = box.right - box.left != size.cx || box.bottom - box.top != size.cy;
    if (LayeredWindowsAvailable() && !acInMouseMsg && (Redraw || sizeDiffers)) {
        const BYTE alpha = sp && sp->Form->AlphaBlend() ? sp->Form->AlphaBlendValue() : Blend;
        if (sizeDiffers)
            SetWindowPos(wnd, nullptr, pos.x, pos.y, size.cx, size.cy,
                         SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER | SWP_NOSENDCHANGING | SWP_NOREDRAW);
        SetWindowRgn(wnd, MakeRgn(0, 0), FALSE);  // the window owns the region now
        ApplyLayeredBitmap(wnd, cache, alpha, &pos);
        if (IsWindowVisible(wnd)) {
            SetWindowPos(wnd, target, 0, 0, 0, 0, kZOnly | (Redraw ? 0 : SWP_NOREDRAW));
        } else {
            const LONG style = GetWindowLongW(owner, GWL_STYLE);
            if (Blend == 0) SetWindowLongW(owner, GWL_STYLE, style & ~WS_VISIBLE);
            SetWindowPos(wnd, target, 0, 0, 0, 0,
                         SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
            if (Blend == 0) SetWindowLongW(owner, GWL_STYLE, style);
        }
    } else {
        SetWindowPos(wnd, target, pos.x, pos.y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | (Redraw ? 0 : SWP_NOREDRAW));
    }
    ExBorderShowing = false;
}

void TacBorderForm::PaintOwnerClient(TBitmap* Cache) {
    if (sp) {
        PaintFormControls(Cache, sp);
        return;
    }
    const HWND owner = OwnerHandle();
    if (!owner) return;
    // A dialog's client area as its window shows it, at its place in the
    // image, opaque.
    RECT client{};
    GetClientRect(owner, &client);
    POINT origin{0, 0};
    ClientToScreen(owner, &origin);
    const RECT box = WindowBox(owner);
    const int x = OffsetX() + origin.x - box.left, y = OffsetY() + origin.y - box.top;
    {
        const WindowDc dc(owner);
        BitBlt(Cache->Canvas()->Handle(), x, y, client.right, client.bottom, dc.get(), 0, 0, SRCCOPY);
    }
    FillAlphaRect(Cache, RECT{x, y, x + client.right, y + client.bottom}, 255);
}

// ---- Hit-testing --------------------------------------------------------------------

bool TacBorderForm::MouseAboveTheShadow(const TMessage& Message) {
    if (!Application || Application->HasState(csDestroying) || !SkinData || !AForm) return false;
    TsSkinManager* manager = SkinData->SkinManager();
    const HWND owner = OwnerHandle();
    if (!manager || !manager->Active() || (owner && IsZoomed(owner))) return false;
    const HWND wnd = AForm->Handle();
    POINT p{PointX(Message.LParam), PointY(Message.LParam)};
    const RECT box = WindowBox(wnd);
    // The client mouse messages carry client points, which are the border
    // window's own (it has no frame); the others carry screen points.
    if (!IsClientMouseMessage(Message.Msg)) p = POINT{p.x - box.left, p.y - box.top};
    const RECT sh = ShadowSize();
    const int width = box.right - box.left, height = box.bottom - box.top;
    const bool over = p.x < sh.left || p.x > width - sh.right || p.y < sh.top || p.y > height - sh.bottom;
    // Over the shadow no caption button stays hot.
    if (over) SetHotHT(0);
    return over;
}

// The number of the caption button under P (frame coordinates) as the
// owner counts them (close, maximize, minimize, help, then a form's user
// buttons, each when shown); 0 for none.
int TacBorderForm::FindButton(POINT P) {
    if (DialogOwner) return SkinnedDialogs().buttonAt(DialogOwner, P);
    if (sp) {
        TsSystemMenu* menu = sp->SystemMenu;
        std::vector<const TsCaptionButton*> buttons;
        if (menu && menu->VisibleClose()) buttons.push_back(&sp->ButtonClose);
        if (menu && menu->VisibleMax()) buttons.push_back(&sp->ButtonMax);
        if (menu && menu->VisibleMin()) buttons.push_back(&sp->ButtonMin);
        if (sp->Form && sp->Form->BorderIcons().Contains(biHelp)) buttons.push_back(&sp->ButtonHelp);
        for (size_t i = 0; i < buttons.size(); ++i)
            if (PtInRect(&buttons[i]->Rect, P)) return static_cast<int>(i) + 1;
        TsTitleButtons* user = sp->TitleButtons();
        int n = static_cast<int>(buttons.size());
        for (int i = 0; user && i < user->Count(); ++i) {
            if (!user->Items(i)->Visible()) continue;
            ++n;
            if (PtInRect(&user->Items(i)->BtnData.Rect, P)) return n;
        }
    }
    return 0;
}

// The owner's hot caption button (always repainted).
void TacBorderForm::SetHotHT(int HitCode) {
    if (sp)
        SetHotButton(sp, HitCode, true);
    else if (DialogOwner)
        SkinnedDialogs().setHotButton(DialogOwner, HitCode);
}

// The owner's caption-button rules: the provider's system menu, or the
// dialog's own.
TCaptionButtonRules TacBorderForm::OwnerButtonRules() {
    if (DialogOwner) return SkinnedDialogs().buttonRules(DialogOwner);
    TCaptionButtonRules rules;
    if (TsSystemMenu* menu = sp ? sp->SystemMenu : nullptr)
        rules = {menu->VisibleClose(), menu->VisibleMax(), menu->VisibleMin(),
                 menu->EnabledMax(),   menu->EnabledMin(), menu->EnabledRestore()};
    return rules;
}

int TacBorderForm::Ex_WMNCHitTest(TMessage& Message) {
    if (sp && sp->FOnExtHitTest) {
        Message.Result = 0;
        sp->FOnExtHitTest(Message);
        if (Message.Result != 0) return static_cast<int>(Message.Result);
    }
    const HWND owner = OwnerHandle();
    if (!owner || !IsWindowEnabled(owner) || !AForm) return -1;
    const RECT box = WindowBox(AForm->Handle());
    const POINT p{PointX(Message.LParam) - box.left, PointY(Message.LParam) - box.top};
    const int width = box.right - box.left, height = box.bottom - box.top;
    const RECT sh = ShadowSize();
    const bool iconic = IsIconic(owner) != FALSE;
    const bool help = (GetWindowLongW(owner, GWL_EXSTYLE) & WS_EX_CONTEXTHELP) != 0;

    // Caption buttons.
    if (const int n = FindButton(p)) {
        const TCaptionButtonRules rules = OwnerButtonRules();
        const bool close = rules.close, max = rules.max, min = rules.min;
        const int count = !close ? 0 : 1 + (max ? 1 : 0) + (min || iconic ? 1 : 0) + (help ? 1 : 0);
        int code = -1;
        if (n > count) {
            const int index = n - count - 1;
            TsTitleButtons* user = sp ? sp->TitleButtons() : nullptr;
            if (user && index < user->Count() && user->Items(index)->Visible()) code = kHTUserButton + index;
        } else if (n == 1) {
            code = close ? HTCLOSE : -1;
        } else if (n == 2) {
            if (max)
                code = rules.enabledMax || (rules.enabledRestore && !iconic) ? HTMAXBUTTON : HTCAPTION;
            else if (min || iconic)
                code = rules.enabledMin ? HTMINBUTTON : HTCAPTION;
            else
                code = help ? HTHELP : -1;
        } else if (n == 3) {
            if (min || iconic)
                code = iconic || rules.enabledMin ? HTMINBUTTON : HTCAPTION;
            else
                code = help ? HTHELP : -1;
        } else if (n == 4) {
            code = help && max ? HTHELP : -1;
        }
        if (code != -1) {
            SetHotHT(code);
            return code;
        }
    }

    // Sizing edges.
    const bool sizing = (GetWindowLongW(owner, GWL_STYLE) & WS_THICKFRAME) != 0;
    if (!IsZoomed(owner) && sizing) {
        const int b = SysBorderWidth(owner, this, false);
        int code = 0;
        if (p.y >= sh.top && p.y <= sh.top + kTopSizeZone)
            code = HTTOP;
        else if (p.y >= height - b - sh.bottom && p.y <= height - sh.bottom)
            code = HTBOTTOM;
        if (p.x >= sh.left && p.x <= b + sh.left)
            code = code == HTTOP ? HTTOPLEFT : code == HTBOTTOM ? HTBOTTOMLEFT : HTLEFT;
        else if (p.x >= width - b - sh.right && p.x <= width - sh.right)
            code = code == HTTOP ? HTTOPRIGHT : code == HTBOTTOM ? HTBOTTOMRIGHT : HTRIGHT;
        if (code) {
            SetHotHT(0);
            return code;
        }
    }

    // Caption, icon and menu line.
    SetHotHT(0);
    const int caption = CaptionHeight(true);
    if (p.y >= 0 && p.y <= caption + sh.top) {
        const RECT icon = IconRect();
        return PtInRect(&icon, p) ? HTSYSMENU : HTCAPTION;
    }
    if (p.y <= caption + MenuHeight()) return HTMENU;

    // The size grip (forms never scroll, so no corner between two scroll
    // bars holds one).
    int code = -1;
    if (sp && GripShown(sp)) {
        TsSkinManager* manager = SkinData ? SkinData->SkinManager() : nullptr;
        const int grip = manager ? manager->GetMaskIndex(L"GLOBALINFO", L"GRIPIMAGE") : -1;
        if (manager && manager->IsValidImgIndex(grip)) {
            POINT at{};
            GripPosition(sp, grip, at);
            if (p.x > at.x && p.y > at.y) code = HTBOTTOMRIGHT;
        }
    }
    SetHotHT(code == -1 ? 0 : code);
    return code;
}

bool TacBorderForm::Ex_WMSetCursor(TMessage& Message) {
    POINT cursor{};
    GetCursorPos(&cursor);
    TMessage hit{};
    hit.Msg = WM_NCHITTEST;
    hit.LParam = MAKELPARAM(cursor.x, cursor.y);
    if (MouseAboveTheShadow(hit)) return false;
    const int code = Ex_WMNCHitTest(hit);
    Message.LParam = MAKELPARAM(static_cast<WORD>(code), HIWORD(Message.LParam));
    LPCWSTR cursorName = nullptr;
    switch (code) {
        case HTCAPTION:
        case HTMENU: cursorName = IDC_ARROW; break;
        case HTLEFT:
        case HTRIGHT: cursorName = IDC_SIZEWE; break;
        case HTTOP:
        case HTBOTTOM: cursorName = IDC_SIZENS; break;
        case HTTOPLEFT:
        case HTBOTTOMRIGHT: cursorName = IDC_SIZENWSE; break;
        case HTTOPRIGHT:
        case HTBOTTOMLEFT: cursorName = IDC_SIZENESW; break;
        default: return false;
    }
    SetCursor(LoadCursorW(nullptr, cursorName));
    return true;
}

// ---- Messages -----------------------------------------------------------------------

// A mouse message over the shadow goes to the window under that point (not
// the border window, not its owner); the pixel under the cursor is cut out
// of the border window's region meanwhile.
void TacBorderForm::PassToWindowBeneath(TMessage& Message) {
    const HWND wnd = AForm->Handle();
    acInMouseMsg = true;
    POINT screen{PointX(Message.LParam), PointY(Message.LParam)};
    if (IsClientMouseMessage(Message.Msg)) ClientToScreen(wnd, &screen);
    const bool modal = sp && sp->Form && sp->Form->FormState().Contains(fsModal);
    if (!modal) {
        const RECT box = WindowBox(wnd);
        HRGN rgn = MakeRgn(0, 0);
        if (!rgn) rgn = CreateRectRgn(0, 0, box.right - box.left, box.bottom - box.top);
        const UniqueRgn pixel(
            CreateRectRgn(screen.x - box.left, screen.y - box.top, screen.x - box.left + 1, screen.y - box.top + 1));
        CombineRgn(rgn, rgn, pixel.get(), RGN_DIFF);
        SetWindowRgn(wnd, rgn, FALSE);
    }
    const HWND beneath = WindowFromPoint(screen);
    if (beneath && beneath != wnd && beneath != OwnerHandle()) {
        // A client mouse message takes the point in the client coordinates
        // of the window it goes to.
        LPARAM lParam = Message.LParam;
        if (IsClientMouseMessage(Message.Msg)) {
            POINT local = screen;
            ScreenToClient(beneath, &local);
            lParam = MAKELPARAM(local.x, local.y);
        }
        // The window beneath may belong to another program, which may hang:
        // it is only posted to; a window of this thread is sent to.
        if (GetWindowThreadProcessId(beneath, nullptr) == GetCurrentThreadId())
            SendMessageW(beneath, Message.Msg, Message.WParam, lParam);
        else
            PostMessageW(beneath, Message.Msg, Message.WParam, lParam);
    }
    acInMouseMsg = false;
}

// A press on the caption moves the form translucently: the manager's
// moving effect is on, the owner neither maximized nor minimized, and the
// form can show it (no desktop composition, or a blend value below 255 it
// allows).
bool TacBorderForm::MovesWithBlending() {
    if (!sp || !sp->Form) return false;
    TsSkinManager* manager = SkinData ? SkinData->SkinManager() : nullptr;
    const TacBlendOnMoving* blend = manager ? manager->AnimEffects()->BlendOnMoving() : nullptr;
    const HWND owner = OwnerHandle();
    if (!blend || !blend->Active() || !owner || IsZoomed(owner) || IsIconic(owner)) return false;
    return !DwmCompositionQuery() || (blend->BlendValue() < 255 && sp->FAllowBlendOnMoving);
}

// While the form moves with blending, the border window (which is what
// moves) snaps to the work area's edges with its shadow outside them.
void TacBorderForm::SnapWhileBlending(WINDOWPOS& Pos) {
    if (!sp || !sp->Form || !(sp->FormState & kfsBlendMoving) || !sp->FScreenSnap || (Pos.flags & SWP_NOMOVE)) return;
    const HWND owner = OwnerHandle();
    if (!owner || IsZoomed(owner) || !AForm) return;
    const RECT work = FormWorkArea(sp->Form);
    const RECT box = WindowBox(AForm->Handle());
    const int width = (Pos.flags & SWP_NOSIZE) ? box.right - box.left : Pos.cx;
    const int height = (Pos.flags & SWP_NOSIZE) ? box.bottom - box.top : Pos.cy;
    TsSkinManager* manager = SkinData ? SkinData->SkinManager() : nullptr;
    const int offs = manager && manager->SkinData ? manager->SkinData->ExShadowOffs : 0;
    const RECT sh = ShadowSize();
    const int buffer = sp->FSnapBuffer;
    SnapCoordinate(Pos.x, work.right, buffer, width + offs - sh.right);
    SnapCoordinate(Pos.y, work.bottom, buffer, height + offs - sh.bottom);
    SnapCoordinate(Pos.x, work.left, buffer, sh.left - offs);
    SnapCoordinate(Pos.y, work.top, buffer, sh.top - offs);
}

// Behind a stay-on-top form (or topmost, under desktop composition, for the
// active main form) after any change of the window's place.
void TacBorderForm::KeepBesideStayOnTopForm() {
    if (!sp || !sp->Form || !AForm || sp->HasState(csDestroying) || sp->Form->HasState(csDestroying)) return;
    if (sp->Form->FormStyle() != fsStayOnTop) return;
    const HWND owner = OwnerHandle();
    if (!owner) return;
    constexpr UINT kZOnly = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOOWNERZORDER | SWP_NOSENDCHANGING;
    const bool mainActive =
        Application && Application->MainForm() == sp->Form && GetActiveWindow() == owner && DwmCompositionQuery();
    const HWND wnd = AForm->Handle();
    if (!mainActive && GetWindow(owner, GW_HWNDNEXT) == wnd) return;
    // The placing sends this window another change of place.
    static bool placing = false;
    if (placing) return;
    placing = true;
    SetWindowPos(wnd, mainActive ? HWND_TOPMOST : owner, 0, 0, 0, 0, kZOnly);
    placing = false;
}

void TacBorderForm::StretchOnDoubleClick(int HitCode) {
    TForm* form = sp->Form;
    const HWND owner = OwnerHandle();
    if (!(GetWindowLongW(owner, GWL_STYLE) & WS_THICKFRAME)) return;
    const RECT work = WorkAreaOf(owner);
    const int d = ExBorderDelta(this);
    if (HitCode == HTLEFT || HitCode == HTRIGHT) {
        if (sp->FormState & kfsStretchedH) {
            form->SetBounds(sp->NormalBounds.left, form->Top(), sp->NormalBounds.right, form->Height());
            sp->FormState &= ~kfsStretchedH;
        } else {
            sp->NormalBounds.left = form->Left();
            sp->NormalBounds.right = form->Width();
            form->SetBounds(work.left + d, form->Top(), work.right - work.left - 2 * d, form->Height());
            sp->FormState |= kfsStretchedH;
        }
    } else if (HitCode == HTTOP || HitCode == HTBOTTOM) {
        if (sp->FormState & kfsStretchedV) {
            form->SetBounds(form->Left(), sp->NormalBounds.top, form->Width(), sp->NormalBounds.bottom);
            sp->FormState &= ~kfsStretchedV;
        } else {
            sp->NormalBounds.top = form->Top();
            sp->NormalBounds.bottom = form->Height();
            const int delta = ExTitleDelta(this);
            form->SetBounds(form->Left(), work.top + delta, form->Width(), work.bottom - work.top - delta - d);
            sp->FormState |= kfsStretchedV;
        }
    }
}

// A hide of the window while its owner hides: kept while the owner's
// minimize animation runs or its snapshot is held; when forms hide with an
// animation, the window takes the owner's frame image and stays shown for
// the owner's hide animation (which then holds the snapshot).
bool TacBorderForm::HoldForHiding(const TMessage& Message) {
    if (!sp || !sp->Form || !LayeredWindowsAvailable() || AnimationInProgress || !sp->FDrawNonClientArea) return false;
    if (Message.WParam != 0 || Message.LParam >= 2) return false;
    if (sp->FormState & (kfsMinimizing | kfsHideSnapshot)) return true;
    TsSkinManager* manager = SkinData ? SkinData->SkinManager() : nullptr;
    TBitmap* cache = SkinData ? SkinData->FCacheBmp.get() : nullptr;
    if (!manager || !cache) return false;
    const TacFormHide* hide = manager->AnimEffects()->FormHide();
    if (!hide->Active() || hide->Time() == 0 || manager->ShowState == saMinimize) return false;
    sp->FormState |= kfsHideSnapshot;
    // What the hide animation shows is the whole form: its controls too.
    PaintOwnerClient(cache);
    ExBorderShowing = true;
    const HWND wnd = AForm->Handle();
    ApplyLayeredBitmap(wnd, cache, sp->Form->AlphaBlend() ? sp->Form->AlphaBlendValue() : 255, nullptr);
    SetWindowRgn(wnd, MakeRgn(0, 0), FALSE);
    SetWindowPos(wnd, nullptr, 0, 0, 0, 0,
                 SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE |
                     SWP_NOOWNERZORDER | SWP_NOSENDCHANGING);
    return true;
}

void TacBorderForm::BorderProc(TMessage& Message) {
    const HWND owner = OwnerHandle();
    auto toOwner = [&](WPARAM wParam) {
        if (owner) Message.Result = SendMessageW(owner, Message.Msg, wParam, Message.LParam);
    };
    switch (Message.Msg) {
        case WM_ERASEBKGND:
        case WM_NCPAINT: Message.Result = 0; return;
        case WM_SHOWWINDOW:
            if (HoldForHiding(Message)) {
                Message.Result = 0;
                return;
            }
            break;
        case WM_SETCURSOR:
            if (Ex_WMSetCursor(Message)) {
                Message.Result = TRUE;
                return;
            }
            break;
        case WM_MOUSEACTIVATE:
            Message.Result = MA_NOACTIVATE;
            if (owner && IsWindowEnabled(owner)) SetForegroundWindow(owner);
            return;
        case WM_WINDOWPOSCHANGING:
            if (Message.LParam) SnapWhileBlending(*reinterpret_cast<WINDOWPOS*>(Message.LParam));
            break;
        case WM_WINDOWPOSCHANGED:
            KillAnimations();
            if (OldBorderProc) OldBorderProc(Message);
            KeepBesideStayOnTopForm();
            return;
        case WM_NCHITTEST:
            if (MouseAboveTheShadow(Message)) break;
            Message.Result = HTBORDER;
            return;
        case WM_NCLBUTTONDOWN: {
            if (MouseAboveTheShadow(Message)) return;
            ExBorderShowing = false;
            const int code = Ex_WMNCHitTest(Message);
            if (code == HTCAPTION && MovesWithBlending()) {
                sp->StartMoveBlending();
                return;
            }
            toOwner(code == HTSYSMENU ? HTSYSMENU : static_cast<WPARAM>(-1));
            return;
        }
        case WM_NCLBUTTONUP:
        case WM_NCRBUTTONUP:
            if (MouseAboveTheShadow(Message)) return;
            toOwner(static_cast<WPARAM>(-1));
            return;
        case WM_NCRBUTTONDOWN:
            if (MouseAboveTheShadow(Message)) return;
            toOwner(static_cast<WPARAM>(Ex_WMNCHitTest(Message)));
            return;
        case WM_NCLBUTTONDBLCLK: {
            if (sp && sp->FResizeMode == rmBorder && BorderDrag().Active) {
                sp->StopBorderDrag(PointX(Message.LParam), PointY(Message.LParam));
                ReleaseCapture();
            }
            const int code = Ex_WMNCHitTest(Message);
            Message.WParam = static_cast<WPARAM>(code);
            if (!sp || !sp->Form || !owner) return;
            TsSystemMenu* menu = sp->SystemMenu;
            const bool iconic = IsIconic(owner) != FALSE;
            if (code == HTCAPTION) {
                const bool canResize = menu && menu->VisibleClose() && (menu->EnabledMax() || menu->EnabledRestore());
                if (canResize || (!sp->FormHasFrame() && iconic)) {
                    SendMessageW(owner, WM_SYSCOMMAND, IsZoomed(owner) || iconic ? SC_RESTORE : SC_MAXIMIZE, 0);
                    sp->UpdateSystemMenuItems(false);
                } else if (iconic) {
                    SendMessageW(owner, WM_SYSCOMMAND, SC_RESTORE, 0);
                    sp->UpdateSystemMenuItems(false);
                }
                Message.WParam = 0;
            } else if (code == HTSYSMENU) {
                SendMessageW(owner, WM_SYSCOMMAND, SC_CLOSE, 0);
            } else {
                StretchOnDoubleClick(code);
            }
            return;
        }
        default:
            if (Message.Msg >= WM_MOUSEFIRST && Message.Msg <= WM_MBUTTONDBLCLK && MouseAboveTheShadow(Message)) {
                PassToWindowBeneath(Message);
                return;
            }
            break;
    }
    if (OldBorderProc) OldBorderProc(Message);
}
