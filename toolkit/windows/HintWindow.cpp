#include "toolkit/windows/HintWindow.h"

#include "toolkit/graphics/GdiScopes.h"
#include "toolkit/graphics/Screen.h"

THintWindow::THintWindow(TComponent* owner) : TCustomControl(owner) {
    visible_ = false;
    color_ = clInfoBk;
    brush_->SetColor(color_);
    parentFont_ = false;
    font_->Assign(Screen->HintFont());
    font_->SetColor(clInfoText);
}

void THintWindow::CreateParams(TCreateParams& p) {
    TCustomControl::CreateParams(p);
    p.Style = WS_POPUP | WS_BORDER;
    p.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
    p.WindowClassStyle |= CS_SAVEBITS | CS_DROPSHADOW;
    p.WndParent = parentWindow_;
}

RECT THintWindow::CalcHintRect(int maxWidth, const std::wstring& hint) {
    RECT r{0, 0, maxWidth, 0};
    const MemoryDc dc;
    const SelectionScope font(dc.get(), font_->Handle());
    DrawTextW(dc.get(), hint.c_str(), -1, &r, DT_CALCRECT | DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
    // Room for the border and the text margin.
    r.right += 6;
    r.bottom += 2;
    return r;
}

void THintWindow::ActivateHint(const RECT& rect, const std::wstring& hint) {
    SetCaption(hint);
    HandleNeeded();
    SetBounds(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    SetWindowPos(handle_, HWND_TOPMOST, rect.left, rect.top, width_, height_, SWP_SHOWWINDOW | SWP_NOACTIVATE);
    visible_ = true;
    Invalidate();
}

void THintWindow::ReleaseHandle() {
    visible_ = false;
    DestroyHandle();
}

void THintWindow::Paint() {
    RECT r = GetClientRect();
    Canvas()->Brush()->SetColor(color_);
    Canvas()->FillRect(r);
    InflateRect(&r, -2, -2);
    Canvas()->Brush()->SetStyle(bsClear);
    Canvas()->SetFont(font_.get());
    std::wstring text = Caption();
    DrawTextW(Canvas()->Handle(), text.c_str(), -1, &r, DT_LEFT | DT_NOPREFIX | DT_WORDBREAK);
}

void THintWindow::Dispatch(TMessage& msg) {
    if (msg.Msg == WM_NCHITTEST) {
        msg.Result = HTTRANSPARENT;
        return;
    }
    TCustomControl::Dispatch(msg);
}
