#include "toolkit/ExtCtrls.h"

#include "toolkit/Themes.h"

// Draws width rings from the outside in, each ring one pixel inside the last, and leaves rect
// shrunk by width on every side. Trace for rect {0,0,10,10} and width 1: right and bottom drop to
// 9, the top pen runs (0,9) to (0,0) to (9,0), the bottom pen runs (9,0) to (9,9) to (-1,9), then
// rect becomes {1,1,9,9} and is widened back to {1,1,10,10}.
void Frame3D(HDC dc, RECT& rect, TColor topColor, TColor bottomColor, int width) {
    // Lines end one pixel short, so the last row and column are drawn by
    // the closing segments.
    HPEN top = CreatePen(PS_SOLID, 1, ColorToRGB(topColor));
    HPEN bottom = CreatePen(PS_SOLID, 1, ColorToRGB(bottomColor));
    // The first pen is selected here so the DC's previous pen can be saved and put back before
    // both pens are deleted, because a pen still selected into a DC must not be deleted.
    HGDIOBJ old = SelectObject(dc, top);
    rect.bottom -= 1;
    rect.right -= 1;
    while (width-- > 0) {
        POINT tl[] = {{rect.left, rect.bottom}, {rect.left, rect.top}, {rect.right, rect.top}};
        SelectObject(dc, top);
        Polyline(dc, tl, 3);
        POINT br[] = {{rect.right, rect.top}, {rect.right, rect.bottom}, {rect.left - 1, rect.bottom}};
        SelectObject(dc, bottom);
        Polyline(dc, br, 3);
        // Each pass moves one pixel inward, so a width of 0 or less draws nothing and leaves rect
        // as it was.
        InflateRect(&rect, -1, -1);
    }
    // Undoes the earlier one-pixel cut on right and bottom, so callers get rect without the rings
    // and nothing more.
    rect.bottom += 1;
    rect.right += 1;
    SelectObject(dc, old);
    DeleteObject(top);
    DeleteObject(bottom);
}

// The brush is given the panel's colour so that background erasing matches the face painted in
// Paint.
TCustomPanel::TCustomPanel(TComponent* owner) : TCustomControl(owner) {
    controlStyle_ = {csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csOpaque, csDoubleClicks,
                     csParentBackground};
    width_ = 185;
    height_ = 41;
    color_ = clBtnFace;
    parentColor_ = false;
    brush_->SetColor(color_);
}

void TCustomPanel::SetAlignment(TAlignment v) {
    if (v == alignment_) return;
    alignment_ = v;
    Invalidate();
}

// Bevel setters realign as well as repaint because AdjustClientRect depends on the bevels, so
// child controls must be laid out again inside the new frame.
void TCustomPanel::SetBevelInner(TBevelCut v) {
    if (v == bevelInner_) return;
    bevelInner_ = v;
    Realign();
    Invalidate();
}

void TCustomPanel::SetBevelOuter(TBevelCut v) {
    if (v == bevelOuter_) return;
    bevelOuter_ = v;
    Realign();
    Invalidate();
}

void TCustomPanel::SetBevelWidth(int v) {
    if (v == bevelWidth_) return;
    bevelWidth_ = v;
    Realign();
    Invalidate();
}

void TCustomPanel::SetParentBackground(bool v) {
    controlStyle_.Set(csParentBackground, v);
    Invalidate();
}

// Trace: outer bevel raised, inner none and width 1 give a bevel of 1, so each side shrinks by one
// pixel beyond the border. Inner and outer each count only when they are not bvNone.
void TCustomPanel::AdjustClientRect(RECT& rect) {
    TCustomControl::AdjustClientRect(rect);  // the border width
    int bevel = 0;
    if (bevelOuter_ != bvNone) bevel += bevelWidth_;
    if (bevelInner_ != bvNone) bevel += bevelWidth_;
    InflateRect(&rect, -bevel, -bevel);
}

// Paints from the outside in, each Frame3D shrinking r: outer bevel, then a border in the panel
// colour, then inner bevel, then the face. For the default 185x41 panel with a raised outer bevel
// of 1 and no border, r ends as {1,1,184,40}.
void TCustomPanel::Paint() {
    HDC dc = Canvas()->Handle();
    RECT r = GetClientRect();
    // Lowered swaps the two colours, so the shadow is on top; raised and bvSpace keep the
    // highlight on top.
    auto colors = [](TBevelCut cut, TColor& top, TColor& bottom) {
        top = cut == bvLowered ? clBtnShadow : clBtnHighlight;
        bottom = cut == bvLowered ? clBtnHighlight : clBtnShadow;
    };
    TColor top, bottom;
    if (bevelOuter_ != bvNone) {
        colors(bevelOuter_, top, bottom);
        Frame3D(dc, r, top, bottom, bevelWidth_);
    }
    Frame3D(dc, r, color_, color_, borderWidth_);
    if (bevelInner_ != bvNone) {
        colors(bevelInner_, top, bottom);
        Frame3D(dc, r, top, bottom, bevelWidth_);
    }
    TCanvas* c = Canvas();
    // With themes on and a parent background, the face is left unfilled so the parent shows
    // through.
    if (!ThemeServices().ThemesEnabled() || !ParentBackground()) {
        c->Brush()->SetColor(color_);
        c->FillRect(r);
    }
    std::wstring text = Caption();
    if (text.empty()) return;
    c->Brush()->SetStyle(bsClear);
    c->SetFont(font_.get());
    int h = c->TextHeight(L"W");
    // Centres a box one text line high. Example: r.top 1, r.bottom 40 and h 16 give top (41 - 16)
    // / 2 = 12 and bottom 28.
    r.top = (r.top + r.bottom - h) / 2;
    r.bottom = r.top + h;
    static const UINT align[] = {DT_LEFT, DT_RIGHT, DT_CENTER};
    DrawTextW(c->Handle(), text.c_str(), -1, &r, DT_EXPANDTABS | DT_VCENTER | DT_SINGLELINE | align[alignment_]);
}

void TCustomPanel::Dispatch(TMessage& msg) {
    switch (msg.Msg) {
        case WM_WINDOWPOSCHANGED:
            // A caption is centred, so a size or position change must repaint it; without a
            // caption, fullRepaint_ decides.
            if (fullRepaint_ || !Caption().empty()) Invalidate();
            TCustomControl::Dispatch(msg);
            return;
        case CM_TEXTCHANGED:
            // A new caption only needs a repaint, and this message is not passed on to the base
            // class.
            Invalidate();
            return;
        default:
            TCustomControl::Dispatch(msg);
    }
}
