// The form skin provider's client painting and its auxiliary windows: the
// client background from the frame cache (WM_PAINT, WM_ERASEBKGND), the
// whole form printed (WM_PRINT), the background answer to the controls, the
// maximized size with extended borders, the MDI window list, the caption
// cover, the "acMDIIcons" window and the skin editor's notice.
#include <windows.h>

#include <algorithm>
#include <memory>
#include <string>

#include "imaging/CacheInfo.h"
#include "imaging/ParentBackground.h"
#include "imaging/SkinCommands.h"
#include "imaging/WindowAnimation.h"
#include "imaging/sMessages.h"
#include "skin/data/sCommonData.h"
#include "skin/data/sSkinManager.h"
#include "skin/forms/ClientPainting.h"
#include "skin/forms/FrameGeometry.h"
#include "skin/forms/FramePainting.h"
#include "skin/forms/sSkinProvider.h"
#include "skin/hooks/sSkinMenus.h"
#include "skin/painting/LayeredImages.h"
#include "toolkit/core/Application.h"
#include "toolkit/graphics/Canvas.h"
#include "toolkit/graphics/GdiScopes.h"
#include "toolkit/windows/Menus.h"

namespace {

// The items the provider adds to an MDI main form's window menu carry this
// bit in their Tag beside the child's index.
constexpr intptr_t kWindowListTag = 0x200;
// The MDI client numbers its own window-list items from here.
constexpr UINT kFirstMDIChildId = 0xFF00;
// The "acMDIIcons" window's size beside the menu height.
constexpr int kMDIIconsWidth = 60;
// The message and its argument that tell the skin editor a form's handle.
constexpr UINT kSkinEditorMessage = 0xA400;
constexpr WPARAM kSkinEditorNewForm = 3;
constexpr int kSkinEditorAttempts = 101;
const wchar_t kMDIIconsName[] = L"acMDIIcons";

// An MDI child hidden behind a maximized sibling paints and prints nothing.
bool HiddenBehindMaximizedSibling(TCustomForm* Form) {
    // Returns false for a null form, a form that is not an MDI child, or when there is no MDI main
    // provider or form to ask.
    if (!Form || Form->FormStyle() != fsMDIChild || !MDISkinProvider || !MDISkinProvider->Form) return false;
    TCustomForm* active = MDISkinProvider->Form->ActiveMDIChild();
    // Only a maximized active sibling hides the form. A form that is itself the maximized active
    // child still paints.
    return active && active != Form && active->WindowState() == wsMaximized;
}

// A paint of the window: BeginPaint when no DC came with the message,
// EndPaint however the painting ends.
class PaintDC {
public:
    // A DC passed in is used as it is. BeginPaint runs only when no DC came and there is a window,
    // and only then is began_ set.
    PaintDC(HWND wnd, HDC given) : wnd_(wnd), dc_(given) {
        if (!dc_ && wnd_) {
            dc_ = BeginPaint(wnd_, &ps_);
            began_ = true;
        }
    }
    // EndPaint is paired only with this object's own BeginPaint. A DC that came in WParam is left
    // to whoever supplied it.
    ~PaintDC() {
        if (began_) EndPaint(wnd_, &ps_);
    }
    // Copying is deleted so that a single EndPaint matches the single BeginPaint.
    PaintDC(const PaintDC&) = delete;
    PaintDC& operator=(const PaintDC&) = delete;
    HDC get() const { return dc_; }

private:
    HWND wnd_;
    HDC dc_;
    PAINTSTRUCT ps_{};
    bool began_ = false;
};

// Moves the DC's origin by (X, Y) and clips it to Width x Height there.
void MoveOriginAndClip(HDC DC, int X, int Y, int Width, int Height) {
    // The shift is added to the current viewport origin, so nested calls accumulate. For example,
    // origin (0,0) moved by (8,30) becomes (8,30), and the clip then covers device pixels (8,30)
    // to (8+Width,30+Height) within any clip already set. Callers bracket it with
    // SaveDC/RestoreDC.
    POINT org{};
    GetViewportOrgEx(DC, &org);
    SetViewportOrgEx(DC, org.x + X, org.y + Y, nullptr);
    IntersectClipRect(DC, 0, 0, Width, Height);
}

bool HasTag(TMenuItem* Item) { return (Item->Tag() & kWindowListTag) != 0; }

}  // namespace

// ---- WM_PAINT and WM_ERASEBKGND ----

void TsSkinProvider::HandlePaint(TMessage& Message) {
    HWND wnd = FormWnd();
    // While an animation runs, when one is in progress and no DC was given, or while the form is
    // destroying, an empty BeginPaint/EndPaint still validates the update region. Without it,
    // WM_PAINT would keep being posted.
    if (fAnimating || (AnimationInProgress && Message.WParam == 0) || Form->HasState(csDestroying)) {
        if (wnd) {
            PAINTSTRUCT ps{};
            BeginPaint(wnd, &ps);
            EndPaint(wnd, &ps);
        }
        return;
    }
    const PaintDC paint(wnd, reinterpret_cast<HDC>(Message.WParam));
    if (!paint.get()) return;
    const FormCanvasScope canvas(Form, paint.get());
    // Only a parented form takes its updating state from Updating(); a top-level form always
    // paints as not updating.
    if (Form->Parent())
        FCommonData->FUpdating = FCommonData->Updating();
    else
        FCommonData->FUpdating = false;
    if (!HiddenBehindMaximizedSibling(Form)) PaintClientBackground(Form->Canvas()->Handle(), true);
}

void TsSkinProvider::PaintClient(HDC DC) {
    // Under Aero, a DC whose clip box is empty or degenerate is dropped, so the code below takes a
    // fresh window DC instead.
    if (InAero && DC) {
        RECT clip{};
        if (GetClipBox(DC, &clip) == NULLREGION || clip.right <= clip.left || clip.bottom <= clip.top) DC = nullptr;
    }
    std::unique_ptr<WindowDc> own;
    // Only the common data's PrintDC is drawn into directly; any other DC is replaced by a window
    // DC of the form, which own keeps alive for the rest of the call.
    if (!DC || DC != FCommonData->PrintDC) {
        const HWND wnd = FormWnd();
        if (wnd) own = std::make_unique<WindowDc>(wnd);
        DC = own ? own->get() : nullptr;
    }
    // FUpdating is cleared before the early return, so a refused paint still ends the updating
    // state.
    FCommonData->FUpdating = false;
    if (!DC || fAnimating || Form->HasState(csDestroying) || HiddenBehindMaximizedSibling(Form)) return;
    // The save/restore brackets both the clip exclusion and the grip's origin shift.
    // PaintGraphicControls then draws with the DC's original clip and origin, on top of the
    // background.
    const int saved = SaveDC(DC);
    ExcludeGraphicControlsClip(DC, Form, 0, 0, 0);
    PaintClientBackground(DC, true);
    if (GripShown(this)) {
        POINT org{};
        GetViewportOrgEx(DC, &org);
        // Moving the origin back by the client offsets makes PaintGrip's coordinates count from
        // the frame's corner rather than the client's.
        SetViewportOrgEx(DC, org.x - OffsetX(), org.y - OffsetY(), nullptr);
        PaintGrip(DC, this);
    }
    RestoreDC(DC, saved);
    PaintGraphicControls(DC, Form, 0, POINT{0, 0});
}

void TsSkinProvider::PaintClientBackground(HDC DC, bool Notify) {
    if (!DC || !FCommonData) return;
    const bool mdiMain = Form->FormStyle() == fsMDIForm;
    if ((FCommonData->CtrlSkinState & kStatePlainBg) == 0) {
        // BGChanged is read before PaintFrameCache runs, so the choice to repaint graphic controls
        // uses the state from before the rebuild.
        const bool changed = FCommonData->BGChanged;
        // During urgent painting the cache is not rebuilt, and whatever it holds is copied.
        if (!FCommonData->UrgentPainting) PaintFrameCache();
        if (!mdiMain && FCommonData->FCacheBmp) {
            const int w = Form->ClientWidth(), h = Form->ClientHeight();
            // The source rectangle is the client's place in the frame cache. With offsets (8,31)
            // and a 400x300 client, the cache's (8,31)-(408,331) is copied to (0,0)-(400,300). An
            // MDI main form gets no copy here.
            const RECT src{OffsetX(), OffsetY(), OffsetX() + w, OffsetY() + h};
            PaintCacheExceptControls(Form, FCommonData, src, RECT{0, 0, w, h}, DC, false);
            if (changed || ControlsChanged) PaintGraphicControls(DC, Form, 0, POINT{0, 0});
        }
        // Only the skinned branch notifies the children and the adapter; a plain-colour fill sends
        // nothing.
        if (Notify) {
            NotifyChildrenEndUpdate(Form);
            TMessage stop{SM_SKINCMD, MAKEWPARAM(0, scmStopUpdating), 0, 0};
            SendToAdapter(stop);
        }
    } else if (!mdiMain) {
        const RECT client{0, 0, Form->ClientWidth(), Form->ClientHeight()};
        FillRectWithColor(DC, client, FormColor());
    }
    // ControlsChanged is reset on every call that gets past the first check, whichever branch ran.
    ControlsChanged = false;
}

// ---- WM_PRINT ----

void TsSkinProvider::HandlePrint(TMessage& Message) {
    HDC DC = reinterpret_cast<HDC>(Message.WParam);
    HWND wnd = FormWnd();
    // Until there is a DC and a window, and while the provider is loading or the form is
    // destroying or being created, the old window procedure answers WM_PRINT.
    if (!DC || !wnd || HasState(csLoading) || Form->HasState(csDestroying) || Form->FormState().Contains(fsCreating)) {
        if (OldWndProc) OldWndProc(Message);
        return;
    }
    DisableDwmTransitions(wnd, true);
    // A child hidden behind a maximized sibling leaves the DC untouched and does not pass the
    // message on.
    if (HiddenBehindMaximizedSibling(Form)) return;
    UpdateMenu();
    FCommonData->FUpdating = false;
    const int clientW = Form->ClientWidth(), clientH = Form->ClientHeight();
    const bool mdiMain = Form->FormStyle() == fsMDIForm;
    {
        // The outer save is restored before the child loop, which computes its offsets from the
        // DC's original origin.
        const int saved = SaveDC(DC);
        // With a border window, the whole cache (frame and client together) is copied at the
        // origin. The origin then moves to the client, and only the graphic controls are drawn
        // over it.
        if (BorderForm) {
            if (FCommonData->BGChanged) PaintFrameCache();
            if (TBitmap* cache = FCommonData->FCacheBmp.get())
                BitBlt(DC, 0, 0, cache->Width(), cache->Height(), cache->Canvas()->Handle(), 0, 0, SRCCOPY);
            MoveOriginAndClip(DC, OffsetX(), OffsetY(), clientW, clientH);
            if (!mdiMain) PaintGraphicControls(DC, Form, 0, POINT{0, 0});
        } else {
            if (!FDrawNonClientArea) {
                // The system's own frame.
                TMessage frame{WM_PRINT, Message.WParam, PRF_NONCLIENT, 0};
                // The old procedure prints only the non-client part; the client is painted below
                // like the other paths.
                if (OldWndProc) OldWndProc(frame);
            } else {
                if (FormHasFrame()) {
                    PaintFrameToDC(DC);
                } else if (HasSizingBorder(wnd)) {
                    if (FCommonData->BGChanged) PaintFrameCache();
                    // A frameless form with a sizing border gets only a border of width
                    // BorderWidth(true) + 3 copied from the cache.
                    if (TBitmap* cache = FCommonData->FCacheBmp.get())
                        BitBltBorder(DC, 0, 0, WndWidth(wnd), WndHeight(wnd), cache->Canvas()->Handle(), 0, 0,
                                     BorderWidth(true) + 3);
                } else {
                    PaintFrameToDC(DC);
                }
            }
            MoveOriginAndClip(DC, OffsetX(), OffsetY(), clientW, clientH);
            // With a plain background, graphic controls are clipped out and painted after the
            // fill. Otherwise PaintClientBackground paints them itself when the cache or the
            // controls changed.
            if ((FCommonData->CtrlSkinState & kStatePlainBg) != 0) {
                const int inner = SaveDC(DC);
                ExcludeGraphicControlsClip(DC, Form, 0, 0, 0);
                PaintClientBackground(DC, true);
                RestoreDC(DC, inner);
                PaintGraphicControls(DC, Form, 0, POINT{0, 0});
            } else {
                PaintClientBackground(DC, true);
            }
        }
        // The origin is already at the client here, so the MDI client's client-relative position
        // is added on top. For example, the client at screen (100,150) and the MDI client at
        // (120,200) give an extra shift of (20,50).
        if (mdiMain && Form->ClientHandle()) {
            // The MDI client lies in the form's client area at its own place.
            RECT r{};
            GetWindowRect(Form->ClientHandle(), &r);
            POINT at{r.left, r.top};
            ScreenToClient(wnd, &at);
            const int inner = SaveDC(DC);
            MoveOriginAndClip(DC, at.x, at.y, r.right - r.left, r.bottom - r.top);
            SendMessageW(Form->ClientHandle(), WM_PRINT, Message.WParam, Message.LParam | PRF_NONCLIENT);
            RestoreDC(DC, inner);
        }
        // OnPaint draws through the form canvas bound to this DC, still at the client origin.
        if (Form->OnPaint) {
            const FormCanvasScope canvas(Form, DC);
            Form->OnPaint(Form);
        }
        RestoreDC(DC, saved);
    }
    if (!(Message.LParam & PRF_CHILDREN)) return;
    // The child windows over the client, bottom of the z-order first, each
    // with its own frame.
    POINT origin{0, 0};
    // origin is the client's screen position. Each child is offset by OffsetX() plus its screen
    // left minus origin.x; for example, 8 + 250 − 200 = 58.
    ClientToScreen(wnd, &origin);
    // The walk goes from GW_HWNDLAST back through GW_HWNDPREV, from the bottom of the z-order
    // upward, so higher children are printed over lower ones.
    for (HWND child = GetWindow(GetWindow(wnd, GW_CHILD), GW_HWNDLAST); child; child = GetWindow(child, GW_HWNDPREV)) {
        // The MDI client was already printed above, and hidden children are skipped.
        if (child == Form->ClientHandle() || !(GetWindowLongPtrW(child, GWL_STYLE) & WS_VISIBLE)) continue;
        RECT r{};
        GetWindowRect(child, &r);
        const int saved = SaveDC(DC);
        MoveOriginAndClip(DC, OffsetX() + r.left - origin.x, OffsetY() + r.top - origin.y, r.right - r.left,
                          r.bottom - r.top);
        SendMessageW(child, WM_PRINT, Message.WParam, Message.LParam | PRF_NONCLIENT);
        RestoreDC(DC, saved);
    }
}

// ---- The background answer ----

void TsSkinProvider::HandleGetBgInfo(TMessage& Message) {
    auto* info = reinterpret_cast<TBackgroundInfo*>(Message.LParam);
    if (!info || !FCommonData) return;
    if (FCommonData->Skinned()) {
        // The cache is rebuilt only when it changed and the data paints over its parent, and only
        // while not updating unless an animation is running.
        if (FCommonData->BGChanged && (!FCommonData->FUpdating || FInAnimation || AnimationInProgress) &&
            FCommonData->PaintsOverParent())
            PaintFrameCache();
    }
    if (info->DrawRequested) {
        info->OffsetX += OffsetX();
        info->OffsetY += OffsetY();
    } else {
        // Offsets are zeroed so that the addition at the end gives the client's place in the
        // cached bitmap.
        info->OffsetX = info->OffsetY = 0;
    }
    int state = 0;
    if (TsSkinManager* manager = FCommonData->SkinManager();
        manager && manager->IsValidSkinIndex(FCommonData->SkinIndex))
        state = std::max(0, std::min<int>(FormActive ? 1 : 0, manager->gd[FCommonData->SkinIndex].States - 1));
    FCommonData->FillBackgroundInfo(*info, state, FormWnd());
    // A Kind 2 answer that came without a bitmap gets the rebuilt frame cache. The bitmap stays
    // owned by the common data.
    if (info->Kind == 2 && !info->Bitmap && !info->DrawRequested) {
        PaintFrameCache();
        info->Bitmap = FCommonData->FCacheBmp.get();
    }
    // A bitmap answer gives where the client area starts in it.
    if (!info->DrawRequested) {
        info->OffsetX += OffsetX();
        info->OffsetY += OffsetY();
    }
}

// ---- WM_GETMINMAXINFO ----

void TsSkinProvider::HandleGetMinMaxInfo(TMessage& Message) {
    HWND wnd = FormWnd();
    auto* info = reinterpret_cast<MINMAXINFO*>(Message.LParam);
    // Maximized geometry is set only for a top-level, bordered, non-MDI-child form whose frame the
    // provider draws.
    if (info && wnd && FDrawNonClientArea && Form->BorderStyle() != bsNone && Form->FormStyle() != fsMDIChild &&
        !Form->Parent()) {
        MONITORINFO mi{};
        mi.cbSize = sizeof(mi);
        GetMonitorInfoW(MonitorFromWindow(wnd, MONITOR_DEFAULTTONEAREST), &mi);
        const int workW = mi.rcWork.right - mi.rcWork.left, workH = mi.rcWork.bottom - mi.rcWork.top;
        const int b = SysBorderWidth(wnd, nullptr);
        int extra = 0;
        if (BorderForm && (GetWindowLongPtrW(wnd, GWL_STYLE) & WS_CAPTION) == WS_CAPTION) {
            UpdateSysExHeight();
            extra = ExTitleExtra();
        }
        // The border is pushed off-screen on each side. For example, a work area of 1920x1040 with
        // b = 8 and extra = 10 gives position (−8,−18) and size 1936x1066.
        info->ptMaxPosition = POINT{-b, -b - extra};
        info->ptMaxSize = POINT{workW + 2 * b, workH + 2 * b + extra};
        Message.Result = 0;
    }
    // The old procedure still receives the message, with the adjusted MINMAXINFO.
    if (OldWndProc) OldWndProc(Message);
}

// ---- WM_INITMENUPOPUP and the MDI window list ----

void TsSkinProvider::HandleInitMenuPopup(TMessage& Message) {
    const auto popup = reinterpret_cast<HMENU>(Message.WParam);
    // A nonzero high word marks the window's system menu, where Size is greyed; any other popup
    // clears SkinnedMenuShowing.
    if (HIWORD(Message.LParam) != 0)
        EnableMenuItem(popup, SC_SIZE, MF_BYCOMMAND | MF_GRAYED);
    else
        SkinnedMenuShowing = false;
    TMenuItem* windowMenu = Form->WindowMenu();
    // Only the window menu of an MDI main form that has children is rebuilt here.
    if (Form->FormStyle() != fsMDIForm || Form->MDIChildCount() == 0 || !windowMenu || popup != windowMenu->Handle()) {
        // Every other popup keeps its own preparation.
        if (OldWndProc) OldWndProc(Message);
        return;
    }
    // Last opening's list goes.
    for (int i = windowMenu->Count() - 1; i >= 0; --i) {
        TMenuItem* item = windowMenu->Items(i);
        if (!HasTag(item)) continue;
        windowMenu->Delete(i);
        item->Free();
    }
    // The MDI client's own list (its separator and numbered child entries,
    // none of them a toolkit item) and empty entries go; the list below
    // takes their place.
    for (int i = GetMenuItemCount(popup) - 1; i >= 0; --i) {
        wchar_t text[2]{};
        MENUITEMINFOW mii{};
        mii.cbSize = sizeof(mii);
        mii.fMask = MIIM_STATE | MIIM_ID | MIIM_DATA | MIIM_FTYPE | MIIM_STRING;
        mii.dwTypeData = text;
        // A two-character buffer is enough: only whether the text is empty (cch == 0) matters.
        mii.cch = 2;
        if (!GetMenuItemInfoW(popup, static_cast<UINT>(i), TRUE, &mii)) continue;
        const bool separator = (mii.fType & MFT_SEPARATOR) != 0;
        const bool foreign = mii.dwItemData == 0;
        // An entry is removed when it has no item data and is a separator, has empty text, or has
        // an id at or above the MDI client's range.
        if ((separator && foreign) || (!separator && mii.cch == 0 && foreign) ||
            (foreign && mii.wID >= kFirstMDIChildId))
            RemoveMenu(popup, static_cast<UINT>(i), MF_BYPOSITION);
    }
    // A separator is appended only when the menu is empty or does not already end in one, because
    // the untagged separator from an earlier opening stays.
    if (windowMenu->Count() == 0 || !windowMenu->Items(windowMenu->Count() - 1)->IsLine()) {
        auto* line = new TMenuItem(windowMenu);  // the window menu owns it
        line->SetCaption(L"-");
        windowMenu->Add(line);
    }
    TCustomForm* active = Form->ActiveMDIChild();
    for (int i = 0; i < Form->MDIChildCount(); ++i) {
        TCustomForm* child = Form->MDIChildren(i);
        auto* item = new TMenuItem(windowMenu);  // the window menu owns it
        item->SetCaption(child->Caption());
        // The tag packs the child index with the list bit; for example, child 3 gets 0x203, and
        // MDIChildItemClick masks the bit off to recover 3.
        item->SetTag(i | kWindowListTag);
        item->SetChecked(child == active);
        item->OnClick = TNotifyEvent::Of<&TsSkinProvider::MDIChildItemClick>(this);
        windowMenu->Add(item);
    }
    // The old procedure is not called for this popup.
    Message.Result = 0;
}

void TsSkinProvider::MDIChildItemClick(TObject* Sender) {
    auto* item = dynamic_cast<TMenuItem*>(Sender);
    if (!item || !Form) return;
    const int index = static_cast<int>(item->Tag() & ~kWindowListTag);
    // The index is range-checked because children can close after the menu was built.
    if (index < 0 || index >= Form->MDIChildCount()) return;
    TCustomForm* child = Form->MDIChildren(index);
    // WM_MDIACTIVATE is sent only when both windows exist; BringToFront runs in any case.
    if (Form->ClientHandle() && child->HandleAllocated())
        SendMessageW(Form->ClientHandle(), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(child->Handle()), 0);
    child->BringToFront();
}

// ---- The caption cover ----

void TsSkinProvider::ShowCaptionCover(int Height) {
    HWND wnd = FormWnd();
    // No cover is shown while animating, locked (its own lock or the MDI main's for a child),
    // blend-moving or invisible. With a border window, none is shown unless the main menu is
    // shown.
    if (!wnd || !FDrawNonClientArea || FInAnimation || LockCount > 0 || (BorderForm && !MainMenuShown()) ||
        (Form->FormStyle() == fsMDIChild && MDISkinProvider && MDISkinProvider->LockCount > 0) ||
        (FormState & kfsBlendMoving) != 0 || !IsWindowVisible(wnd))
        return;
    // The cover is made once and kept until HideCaptionCover; its window procedure is swapped so
    // it erases no background.
    if (!CaptForm) {
        CaptForm = TCustomForm::New<TForm>(this);  // the provider owns it
        CaptForm->SetTag(kAuxWindowTag);
        CaptForm->SetBorderStyle(bsNone);
        CaptForm->OnPaint = TNotifyEvent::Of<&TsSkinProvider::CaptFormPaint>(this);
        const HWND cover = CaptForm->Handle();
        // The tool-window and no-activate styles keep the cover off the taskbar and stop it taking
        // activation.
        SetWindowLongPtrW(cover, GWL_EXSTYLE,
                          GetWindowLongPtrW(cover, GWL_EXSTYLE) | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE);
        OldCaptFormProc = CaptForm->WindowProc;
        CaptForm->WindowProc = TWndMethod::Of<&TsSkinProvider::NewCaptFormProc>(this);
    }
    RECT form{};
    GetWindowRect(wnd, &form);
    // A Height of 0 means the header height; an MDI child always uses the header height.
    RECT r{form.left, form.top, form.right, form.top + (Height != 0 ? Height : HeaderHeight())};
    if (Form->FormStyle() == fsMDIChild) {
        r.bottom = r.top + HeaderHeight();
    } else if (BorderForm) {
        RECT shadow{};
        ShadowSize(shadow);
        const int frame = SysBorderWidth(wnd, BorderForm.get());
        const int rows = std::max(LinesCount(), 1), menu = MenuHeight();
        // With a border window, the cover spans the menu rows above the client. For example, top
        // 100, OffsetY 60, one 20-pixel row, shadow.top 10 and delta 0 give rows 129 to 151.
        r.top = form.top + OffsetY() - rows * menu - shadow.top - ExTitleDelta(BorderForm.get()) - 1;
        r.bottom = r.top + rows * menu + 2;
        r.left = form.left + frame;
        r.right = form.right - frame;
    }
    HWND after = HWND_TOPMOST;
    if (!(GetWindowLongPtrW(wnd, GWL_EXSTYLE) & WS_EX_TOPMOST)) {
        // A non-topmost form's cover goes just above the form, under the window that was above it,
        // or to the top when there is none.
        after = GetWindow(wnd, GW_HWNDPREV);
        if (!after) after = HWND_TOP;
    }
    SetWindowPos(CaptForm->Handle(), after, r.left, r.top, r.right - r.left, r.bottom - r.top,
                 SWP_NOACTIVATE | SWP_NOREDRAW | SWP_SHOWWINDOW | SWP_NOOWNERZORDER | SWP_NOSENDCHANGING);
}

void TsSkinProvider::HideCaptionCover() {
    if (!CaptForm) return;
    TForm* cover = CaptForm;
    // The pointer is cleared and the old procedure restored before Free, so nothing reaches
    // NewCaptFormProc during destruction.
    CaptForm = nullptr;
    cover->WindowProc = OldCaptFormProc;
    OldCaptFormProc = nullptr;
    cover->Free();
}

void TsSkinProvider::NewCaptFormProc(TMessage& Message) {
    if (Message.Msg == WM_ERASEBKGND) {
        // Claiming the erase leaves the screen contents under the cover as they were.
        Message.Result = 1;
        return;
    }
    if (OldCaptFormProc) OldCaptFormProc(Message);
}

// The cover shows what was on the screen before it: it paints nothing.
void TsSkinProvider::CaptFormPaint(TObject*) {}

// ---- "acMDIIcons" ----

void TsSkinProvider::ShowMDIIcons() {
    HWND wnd = FormWnd();
    // InMenu stops repeated showing. Only an MDI main form with a maximized child gets the window.
    if (!wnd || InMenu || Form->FormStyle() != fsMDIForm || !MDIChildIsMaximized()) return;
    InMenu = true;
    // The window is found by its name, so it is created only when no component has that name.
    if (!FindComponent(kMDIIconsName)) {
        TForm* icons = TCustomForm::New<TForm>(this);  // the provider owns it
        icons->SetName(kMDIIconsName);
        icons->SetTag(kAuxWindowTag);
        icons->SetBorderStyle(bsNone);
        icons->OnPaint = TNotifyEvent::Of<&TsSkinProvider::MdiIcoFormPaint>(this);
        const HWND iconWnd = icons->Handle();
        SetWindowLongPtrW(iconWnd, GWL_EXSTYLE,
                          GetWindowLongPtrW(iconWnd, GWL_EXSTYLE) | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE);
    }
    auto* icons = static_cast<TForm*>(FindComponent(kMDIIconsName));
    RECT form{};
    GetWindowRect(wnd, &form);
    const int frame = SysBorderWidth(wnd, BorderForm.get());
    // The window sits at the frame's right edge, just under the system caption: 60 pixels wide and
    // MenuHeight() + 3 high.
    SetWindowPos(icons->Handle(), HWND_TOP, form.right - frame - kMDIIconsWidth,
                 form.top + frame + SysCaptionHeight(Form), kMDIIconsWidth, MenuHeight() + 3,
                 SWP_NOACTIVATE | SWP_NOREDRAW | SWP_SHOWWINDOW | SWP_NOOWNERZORDER);
}

void TsSkinProvider::HideMDIIcons() {
    InMenu = false;
    if (TComponent* icons = FindComponent(kMDIIconsName)) icons->Free();
}

void TsSkinProvider::MdiIcoFormPaint(TObject* Sender) {
    auto* icons = dynamic_cast<TCustomForm*>(Sender);
    TBitmap* cache = FCommonData ? FCommonData->FCacheBmp.get() : nullptr;
    HWND wnd = FormWnd();
    if (!icons || !cache || !wnd) return;
    RECT shadow{};
    ShadowSize(shadow);
    const int frame = SysBorderWidth(wnd, BorderForm.get());
    // The source is the same corner in the frame cache. For example, frame 8, width 800 and
    // shadow.right 10 give x = 738.
    const int x = frame + Form->Width() - shadow.right - kMDIIconsWidth;
    const int y = CaptionHeight(true) + shadow.top;
    BitBlt(icons->Canvas()->Handle(), 0, 0, kMDIIconsWidth, MenuHeight() + 3, cache->Canvas()->Handle(), x, y, SRCCOPY);
}

// ---- The skin editor ----

void TsSkinProvider::NotifySkinEditor(HWND Handle) {
    if (!Handle) return;
    // Once per run; a form made again announces its new window.
    const bool remade = PreviewWindow && PreviewWindow != Handle && !IsWindow(PreviewWindow);
    // Outside a remade form, only the first announcement in preview mode proceeds.
    if (!remade && (!PreviewMode || PreviewWindow)) return;
    TComponent* mainForm = Application ? Application->MainForm() : nullptr;
    // Only the application's main form, or any form before a main form exists, is announced.
    if (mainForm && mainForm != Form) return;
    // The handle is stored and preview mode cleared before sending, so later calls stop at the
    // check above.
    PreviewWindow = Handle;
    PreviewMode = false;
    // Sending repeats with no pause until the editor answers 1, can no longer be found, or a send
    // fails or times out after 2000 ms; there are at most kSkinEditorAttempts sends.
    for (int i = 0; i < kSkinEditorAttempts; ++i) {
        HWND editor = FindWindowW(nullptr, L"Skin Editor");
        if (!editor) return;
        DWORD_PTR answer = 0;
        if (!SendMessageTimeoutW(editor, kSkinEditorMessage, kSkinEditorNewForm, reinterpret_cast<LPARAM>(Handle),
                                 SMTO_NORMAL | SMTO_ABORTIFHUNG, 2000, &answer))
            return;
        if (answer == 1) return;
    }
}
