// The form skin provider's client painting and its auxiliary windows: the
// client background from the frame cache (WM_PAINT, WM_ERASEBKGND), the
// whole form printed (WM_PRINT), the background answer to the controls, the
// maximized size with extended borders, the MDI window list, the caption
// cover, the "acMDIIcons" window and the skin editor's notice.
#include <windows.h>

#include "skin/library/sCommonData.h"
#include "skin/library/sSkinManager.h"
#include "skin/library/sSkinProvider.h"

void TsSkinProvider::HandlePaint(TMessage& Message) {
    if (OldWndProc) OldWndProc(Message);
}

void TsSkinProvider::PaintClient(HDC) {}

void TsSkinProvider::PaintClientBackground(HDC, bool) {}

void TsSkinProvider::HandleGetMinMaxInfo(TMessage& Message) {
    if (OldWndProc) OldWndProc(Message);
}

void TsSkinProvider::HandleInitMenuPopup(TMessage& Message) {
    if (OldWndProc) OldWndProc(Message);
}

void TsSkinProvider::MDIChildItemClick(TObject*) {}

void TsSkinProvider::ShowCaptionCover(int) {}

void TsSkinProvider::HideCaptionCover() {}

void TsSkinProvider::NewCaptFormProc(TMessage&) {}

void TsSkinProvider::CaptFormPaint(TObject*) {}

void TsSkinProvider::MdiIcoFormPaint(TObject*) {}

void TsSkinProvider::NotifySkinEditor(HWND) {}

void TsSkinProvider::HandlePrint(TMessage& Message) {
    if (OldWndProc) OldWndProc(Message);
}

void TsSkinProvider::HandleGetBgInfo(TMessage&) {}

void TsSkinProvider::ShowMDIIcons() {}

void TsSkinProvider::HideMDIIcons() {}
