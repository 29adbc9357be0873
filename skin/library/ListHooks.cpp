// The list view, grid and tree view hooks.
#include "skin/library/ListHooks.h"

TacListViewWnd::~TacListViewWnd() = default;

// Hands the whole setup to TacEditWnd, so a list view is hooked as an edit window is.
void TacListViewWnd::Create(HWND AHandle, TsCommonData* ASkinData, TsSkinManager* ASkinManager,
                            const std::wstring& SkinSection, bool Repaint) {
    TacEditWnd::Create(AHandle, ASkinData, ASkinManager, SkinSection, Repaint);
}
// Saving, restoring and applying the skin parameters, and the window procedure, all pass straight
// to TacEditWnd.
void TacListViewWnd::SaveStdParams() { TacEditWnd::SaveStdParams(); }
void TacListViewWnd::RestoreStdParams() { TacEditWnd::RestoreStdParams(); }
void TacListViewWnd::SetSkinParams() { TacEditWnd::SetSkinParams(); }
void TacListViewWnd::acWndProc(TMessage& Message) { TacEditWnd::acWndProc(Message); }
// Header messages are ignored and no header or column is painted.
void TacListViewWnd::HeaderWndProc(TMessage& Message) { (void)Message; }
void TacListViewWnd::PaintHeader(HDC DC) { (void)DC; }
void TacListViewWnd::ColumnSkinPaint(const RECT& ControlRect, int cIndex, HDC DC) {
    (void)ControlRect;
    (void)cIndex;
    (void)DC;
}
RECT TacListViewWnd::GetHeaderColumnRect(int Index) const {
    (void)Index;
    return RECT{};
}
// Answers -2 for every point, and the column rectangle above is always empty.
int TacListViewWnd::HeaderColumnAtPoint(POINT P) const {
    (void)P;
    return -2;
}
// Reports a total column width of 0 and the report view style whatever the control holds.
int TacListViewWnd::AllColWidth() const { return 0; }
TViewStyle TacListViewWnd::ViewStyle() const { return vsReport; }
void TacListViewWnd::HookHeader(HWND Header) { (void)Header; }
void TacListViewWnd::UnhookHeader() {}
void TacListViewWnd::ThumbScroll(TMessage& Message, bool Vertical) {
    (void)Message;
    (void)Vertical;
}

// The grid hook forwards each of its steps to TacEditWnd unchanged.
void TacGridWnd::SaveStdParams() { TacEditWnd::SaveStdParams(); }
void TacGridWnd::RestoreStdParams() { TacEditWnd::RestoreStdParams(); }
void TacGridWnd::SetSkinParams() { TacEditWnd::SetSkinParams(); }
void TacGridWnd::acWndProc(TMessage& Message) { TacEditWnd::acWndProc(Message); }

// The tree view hook forwards restoring, skin parameters and messages to TacEditWnd.
void TacTreeViewWnd::RestoreStdParams() { TacEditWnd::RestoreStdParams(); }
void TacTreeViewWnd::SetSkinParams() { TacEditWnd::SetSkinParams(); }
void TacTreeViewWnd::acWndProc(TMessage& Message) { TacEditWnd::acWndProc(Message); }

// Each of the three recognizers answers false for every control, null included, so no control is
// taken as a toolkit list view, tree view or grid.
bool IsToolkitListView(const TControl* Control) {
    (void)Control;
    return false;
}
bool IsToolkitTreeView(const TControl* Control) {
    (void)Control;
    return false;
}
bool IsToolkitGrid(const TControl* Control) {
    (void)Control;
    return false;
}
