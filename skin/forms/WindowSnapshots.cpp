/*
 * Renders a control with its descendants into a 32-bit bitmap, and manages a plain popup window
 * that covers a form with a copy of the screen. PaintControlTree recurses through window children
 * and MDI children, moving the context's origin to each child and restoring it through
 * SavedDcState, so every control paints at its own (0, 0). PaintDialogToBitmap does the same for a
 * foreign dialog, either by copying its window image or by printing its controls. Both mark what
 * they drew as opaque with alpha 255. OutputWindow and SnapshotBmp are module state:
 * PrepareSnapshotWindow creates and fills them, FreeSnapshotWindow releases them, and
 * TOutputWindow's destructor clears the global if it points to itself.
 */
#include "skin/forms/WindowSnapshots.h"

#include <algorithm>

#include "imaging/AlphaComposition.h"
#include "imaging/CacheInfo.h"
#include "imaging/ParentBackground.h"
#include "imaging/SkinCommands.h"
#include "imaging/sMessages.h"
#include "skin/data/sCommonData.h"
#include "skin/forms/SkinnedDialogs.h"
#include "skin/forms/sSkinProvider.h"
#include "skin/painting/LayeredImages.h"
#include "toolkit/core/Application.h"
#include "toolkit/graphics/GdiScopes.h"

TWinControl* OutputWindow = nullptr;
std::unique_ptr<TBitmap> SnapshotBmp;

namespace {

// Moves the context's origin so that (x, y) becomes its (0, 0).
void MoveOrigin(HDC dc, int x, int y) { OffsetViewportOrgEx(dc, x, y, nullptr); }

// WM_PRINT between the two print-context commands: the skinned controls
// paint into the context they are told.
void PrintSkinned(TControl* control, HDC dc) {
    // The print context is set only for the length of this one WM_PRINT and is cleared again
    // afterwards.
    PerformSkinCommand(control, scmSetPrintDC, reinterpret_cast<LPARAM>(dc));
    auto* win = dynamic_cast<TWinControl*>(control);
    // A windowed control gets the message through its window handle; a graphic control has no
    // window and gets it through Perform.
    if (win)
        SendMessageW(win->Handle(), WM_PRINT, reinterpret_cast<WPARAM>(dc), 0);
    else
        control->Perform(WM_PRINT, reinterpret_cast<WPARAM>(dc), 0);
    PerformSkinCommand(control, scmSetPrintDC, 0);
}

bool AnswersSkinned(TWinControl* control) {
    // HandleAllocated is tested first, so Handle() is only read for a window that already exists.
    return control->HandleAllocated() && SkinCommandAnswered(control->Handle(), scmIsSkinned);
}

// The parent's background over the control's area at (x, y) of bmp.
void PaintParentBackground(TBitmap* bmp, TControl* control, int x, int y) {
    TBackgroundInfo info;
    info.Rect = control->BoundsRect();
    GetBgInfoFromControl(info, control->Parent(), false);
    HDC dc = bmp->Canvas()->Handle();
    const int w = control->Width(), h = control->Height();
    // With a parent image (kind 2) the control's area is copied from it, shifted by the parent's
    // offsets. For example, Left 10 with OffsetX 5 reads from source x 15. Otherwise the area is
    // filled with the parent's colour.
    if (info.Kind == 2 && info.Bitmap)
        BitBlt(dc, x, y, w, h, info.Bitmap->Canvas()->Handle(), control->Left() + info.OffsetX,
               control->Top() + info.OffsetY, SRCCOPY);
    else
        FillRectWithColor(dc, RECT{x, y, x + w, y + h}, info.FillColor);
}

}  // namespace

void PaintControlTree(TBitmap* Bmp, TControl* Control, int X, int Y, TsSkinProvider* Provider) {
    if (!Bmp || !Control) return;
    // Only a call without a provider takes this path. The recursion below passes nullptr, but it
    // skips invisible window children, so this mainly serves invisible MDI children and graphic
    // controls handed in directly.
    if (!Provider && !Control->Visible() && Control->Parent()) {
        PaintParentBackground(Bmp, Control, X, Y);
        return;
    }
    HDC dc = Bmp->Canvas()->Handle();
    // The clip is expressed in the current origin, so it bounds painting to the control's own
    // rectangle. Clips accumulate, and each caller's SavedDcState undoes them. A provider with a
    // border window skips the clip.
    if (!Provider || !Provider->BorderForm) IntersectClipRect(dc, 0, 0, Control->Width(), Control->Height());
    auto* win = dynamic_cast<TWinControl*>(Control);
    if (!win) {
        PrintSkinned(Control, dc);
        return;
    }
    auto* form = dynamic_cast<TCustomForm*>(win);
    if (form && form->FormStyle() == fsMDIForm) {
        for (int i = 0; i < form->MDIChildCount(); ++i) {
            TCustomForm* child = form->MDIChildren(i);
            const SavedDcState saved(dc);
            MoveOrigin(dc, child->Left(), child->Top());
            // X and Y pass through unchanged; only the background fallback above uses them.
            PaintControlTree(Bmp, child, X, Y, nullptr);
        }
    }
    // A tab sheet's pages start inside its border.
    const int sheetBorder = win->ClassName() == L"TTabSheet" ? win->BorderWidth() : 0;
    if (sheetBorder) MoveOrigin(dc, sheetBorder, sheetBorder);
    const bool skinned = AnswersSkinned(win);
    if (skinned)
        PrintSkinned(win, dc);
    else
        win->PaintTo(dc, 0, 0);
    // A provider prints its form's frame from (0, 0) with the client area at
    // its frame offsets: the children lie there too.
    const POINT client =
        skinned && Provider && win == Provider->Form ? POINT{Provider->OffsetX(), Provider->OffsetY()} : POINT{};
    MoveOrigin(dc, client.x, client.y);
    for (int i = 0; i < win->ControlCount(); ++i) {
        auto* child = dynamic_cast<TWinControl*>(win->Controls(i));
        if (!child || !child->Visible()) continue;
        const SavedDcState saved(dc);
        auto* childForm = dynamic_cast<TCustomForm*>(child);
        // A child form with no parent is painted at the current origin without being shifted.
        if (!childForm || childForm->Parent()) MoveOrigin(dc, child->Left(), child->Top());
        PaintControlTree(Bmp, child, X, Y, nullptr);
    }
    // The two origin moves are undone in reverse order, so the caller's origin is the same as
    // before.
    MoveOrigin(dc, -client.x, -client.y);
    if (sheetBorder) MoveOrigin(dc, -sheetBorder, -sheetBorder);
    // For example, a client rect of (0, 0, 200, 150) with offsets (8, 30) becomes (8, 30, 208,
    // 180). If the bitmap is 170 high, the bottom is clamped to 170 before the rect is made
    // opaque.
    if (Provider && Provider->BorderForm) {
        RECT r = win->ClientRect();
        OffsetRect(&r, Provider->OffsetX(), Provider->OffsetY());
        r.bottom = std::min<LONG>(r.bottom, Bmp->Height());
        FillAlphaRect(Bmp, r, 255);
    }
}

void PaintDialogToBitmap(TacDialogWnd* Dlg, TBitmap* Bmp, bool WholeWindow) {
    const HWND dlgWnd = Dlg ? DialogHandle(Dlg) : nullptr;
    if (!Bmp || !dlgWnd) return;
    const int offsetX = SkinnedDialogs().offsetX(Dlg), offsetY = SkinnedDialogs().offsetY(Dlg);
    HDC dc = Bmp->Canvas()->Handle();
    // The whole-window path copies the client part of the window's own image. For example, a
    // client area at (4, 23) of size 300x200 lands at the dialog's frame offset.
    if (WholeWindow) {
        RECT client{};
        GetClientRectInWindow(dlgWnd, client);
        const int w = client.right - client.left, h = client.bottom - client.top;
        {
            WindowFrameDc source(dlgWnd);
            BitBlt(dc, offsetX, offsetY, w, h, source.get(), client.left, client.top, SRCCOPY);
        }
        FillAlphaRect(Bmp, RECT{offsetX, offsetY, offsetX + w, offsetY + h}, 255);
        return;
    }
    RECT client{};
    GetClientRect(dlgWnd, &client);
    {
        TCanvas* canvas = Bmp->Canvas();
        // The canvas stays locked while its DC is used directly. The inner scope restores the DC
        // state before the unlock.
        canvas->Lock();
        {
            const SavedDcState saved(dc);
            MoveOrigin(dc, offsetX, offsetY);
            IntersectClipRect(dc, 0, 0, client.right, client.bottom);
            SkinnedDialogs().printControls(Dlg, dc);
        }
        canvas->Unlock();
    }
    // With a border window only the client area becomes opaque; otherwise the entire bitmap does.
    if (DialogBorderForm(Dlg))
        FillAlphaRect(Bmp, RECT{offsetX, offsetY, offsetX + client.right, offsetY + client.bottom}, 255);
    else
        FillAlphaRect(Bmp, RECT{0, 0, Bmp->Width(), Bmp->Height()}, 255);
}

TOutputWindow::TOutputWindow(TComponent* AOwner) : TCustomControl(AOwner) {
    SetCaption(L"acOutputWindow");
    SetVisible(false);
    SetColor(clFuchsia);
    SetTag(kAuxWindowTag);
}

TOutputWindow::~TOutputWindow() {
    if (OutputWindow == this) OutputWindow = nullptr;
}

void TOutputWindow::Dispatch(TMessage& msg) {
    switch (msg.Msg) {
        // Answering 1 reports the erase as done, so no background fill happens.
        case WM_ERASEBKGND: msg.Result = 1; return;
        case WM_NCPAINT: msg.Result = 0; return;
        default: TCustomControl::Dispatch(msg);
    }
}

void TOutputWindow::CreateParams(TCreateParams& params) {
    TCustomControl::CreateParams(params);
    // A window with a parent keeps the inherited parameters. Only a parentless one becomes a popup
    // owned by the application window, and it is topmost when its owner window is.
    if (Parent() || ParentWindow()) return;
    params.Style = WS_POPUP;
    auto* owner = dynamic_cast<TWinControl*>(Owner());
    if (owner && owner->HandleAllocated() && (GetWindowLongW(owner->Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST))
        params.ExStyle |= WS_EX_TOPMOST;
    params.WndParent = Application->Handle();
}

void PrepareSnapshotWindow(TCustomForm* Form) {
    if (!Form) return;
    const HWND formWnd = Form->Handle();
    RECT r{};
    GetWindowRect(formWnd, &r);
    // The bitmap is created only when missing, so a later call keeps the size of the form it was
    // first made for.
    if (!SnapshotBmp) SnapshotBmp = CreateBmp32(Form->Width(), Form->Height());
    {
        WindowDc screen;
        BitBlt(SnapshotBmp->Canvas()->Handle(), 0, 0, SnapshotBmp->Width(), SnapshotBmp->Height(), screen.get(), r.left,
               r.top, SRCCOPY);
    }
    if (!OutputWindow) OutputWindow = new TOutputWindow(Form);  // the form owns it
    // hWndInsertAfter places a window just below the given one. Using the window above the form
    // therefore puts OutputWindow directly over the form; with none, it goes to the top.
    HWND above = GetWindow(formWnd, GW_HWNDPREV);
    if (!above) above = HWND_TOP;
    if (Form->Parent()) {
        OutputWindow->SetParent(Form->Parent());
        // With a parent, the bounds are set in the parent's coordinates, so SetWindowPos only
        // needs to change the Z order and show the window.
        OutputWindow->SetBoundsRect(Form->BoundsRect());
        SetWindowPos(OutputWindow->Handle(), above, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOOWNERZORDER | SWP_SHOWWINDOW);
        return;
    }
    OutputWindow->SetBoundsRect(r);
    SetWindowPos(OutputWindow->Handle(), above, r.left, r.top, r.right - r.left, r.bottom - r.top,
                 SWP_NOACTIVATE | SWP_NOOWNERZORDER | SWP_SHOWWINDOW);
}

void FreeSnapshotWindow() {
    if (OutputWindow) OutputWindow->Free();
    // The global is cleared here as well, even though the destructor already clears it when it
    // matches.
    OutputWindow = nullptr;
    SnapshotBmp.reset();
}

void FinalizeWindowSnapshots() { FreeSnapshotWindow(); }
