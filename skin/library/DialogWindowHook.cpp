// The dialog window hook: construction, the window procedure, the metrics and
// button rules, the region and the border window, moving with blending.
#include "skin/library/DialogWindowHook.h"

#include "skin/library/DialogSkinning.h"
#include "skin/library/FrameGeometry.h"
#include "skin/library/sCommonData.h"
#include "skin/library/sSkinManager.h"

bool SettingDialogRegion = false;

// Null when the window has no hook or its hook is not a dialog hook.
TacDialogWnd* GetDialogHook(HWND Wnd) { return dynamic_cast<TacDialogWnd*>(FindHook(Wnd)); }

TacDialogWnd::~TacDialogWnd() = default;

void TacDialogWnd::Create(HWND AHandle, TsCommonData* ASkinData, TsSkinManager* ASkinManager,
                          const std::wstring& SkinSection, bool Repaint) {
    TacScrollWnd::Create(AHandle, ASkinData, ASkinManager, SkinSection, Repaint);
}

void TacDialogWnd::acWndProc(TMessage& Message) { TacScrollWnd::acWndProc(Message); }

void TacDialogWnd::InitParams() {
    // Caches both styles; the Visible answers below read these copies, so they reflect the styles
    // as of the last InitParams call.
    dwStyle = static_cast<LONG>(GetWindowLongW(CtrlHandle, GWL_STYLE));
    dwExStyle = static_cast<LONG>(GetWindowLongW(CtrlHandle, GWL_EXSTYLE));
}

void TacDialogWnd::Ac_WMPaint(TMessage&) {}
void TacDialogWnd::Ac_WMNCPaint(TMessage&) {}
void TacDialogWnd::Ac_WMNCActivate(TMessage&) {}
void TacDialogWnd::Ac_WMActivate(TMessage&) {}
void TacDialogWnd::Ac_DrawStaticItem(TMessage&) {}

int TacDialogWnd::CaptionHeight(bool) { return 0; }
// Caption height plus the system border height, with false as the last argument; BorderHeight
// passes true.
int TacDialogWnd::HeaderHeight() { return CaptionHeight(true) + SysBorderHeight(CtrlHandle, BorderForm.get(), false); }
int TacDialogWnd::BorderHeight() { return SysBorderHeight(CtrlHandle, BorderForm.get(), true); }
void TacDialogWnd::ShadowSize(RECT& R) { R = RECT{}; }
int TacDialogWnd::OffsetX() { return 0; }
int TacDialogWnd::OffsetY() { return 0; }

// Each caption button is visible when its style bit is set; help uses the extended style.
bool TacDialogWnd::VisibleClose() { return (dwStyle & WS_SYSMENU) != 0; }
bool TacDialogWnd::VisibleMax() { return (dwStyle & WS_MAXIMIZEBOX) != 0; }
bool TacDialogWnd::VisibleMin() { return (dwStyle & WS_MINIMIZEBOX) != 0; }
bool TacDialogWnd::VisibleHelp() { return (dwExStyle & WS_EX_CONTEXTHELP) != 0; }
bool TacDialogWnd::VisibleRestore() { return false; }
// Close is enabled exactly when it is visible, and the other buttons are never enabled.
bool TacDialogWnd::EnabledClose() { return VisibleClose(); }
bool TacDialogWnd::EnabledMax() { return false; }
bool TacDialogWnd::EnabledMin() { return false; }
bool TacDialogWnd::EnabledRestore() { return false; }

void TacDialogWnd::SendToAdapter(const TMessage&) {}
void TacDialogWnd::AdapterRemove() {}
void TacDialogWnd::SendToChildWindows(HWND, TMessage&) {}

void TacDialogWnd::UpdateDialogBorderForm(bool) {}
// With the list empty, the frame region has no cut-outs.
void TacDialogWnd::MakeRegionRects() { ArOR.clear(); }
// A rectangle of WndSize placed at X,Y: for X=2, Y=3 and a 100x50 size it is (2,3)-(102,53). The
// caller owns the returned region.
HRGN TacDialogWnd::CreateFrameRegion(int X, int Y) { return CreateRectRgn(X, Y, X + WndSize.cx, Y + WndSize.cy); }
void TacDialogWnd::SetFrameRegion(bool) {}

void TacDialogWnd::StartDialogMoveBlending() {}
void TacDialogWnd::EndDialogMoveBlending() {}

// Resizing goes entirely to the previous window procedure.
void TacDialogWnd::SizeWithBorderForm(TMessage& Message) { CallPrevWndProc(Message); }
void TacDialogWnd::HookChildWindows() {}
