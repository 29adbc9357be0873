/*
 * Draws a panel framed by outer and inner styles on chosen sides, filled solid or with a gradient,
 * with an optional grid and a vertically aligned caption. Border setters also realign children,
 * because GetClientRect, or AdjustClientRect on a dock site, shrinks by the widths StyleWidth
 * gives. Paint draws the frame with DrawPanelBorders, fills the inner rectangle it returns, then
 * draws grid, caption and OnPaint. A frame controller can push style, sides and colours in through
 * FrameControllerChanged. Docking installs TFcPanelDockManager, which hooks the window procedure
 * and draws caption grabbers.
 */
#include "controls/forms/FcPanel.h"

#include <algorithm>

#include "controls/forms/FcGrafx.h"
#include "controls/forms/FcProperty.h"
#include "toolkit/core/SysUtils.h"
#include "toolkit/graphics/GdiScopes.h"

namespace {

// Color and ParentColor are listed here with TControl's accessors; BorderSides and the
// notification set stream as name sets.
const TPropInfo kPanelProps[] = {
    OrdProp<&TFcCustomPanel::Transparent, &TFcCustomPanel::SetTransparent>(L"Transparent"),
    OrdProp<&TControl::Color, &TControl::SetColor>(L"Color"),
    OrdProp<&TControl::ParentColor, &TControl::SetParentColor>(L"ParentColor"),
    OrdProp<&TFcCustomPanel::BorderInner, &TFcCustomPanel::SetBorderInner>(L"BorderInner"),
    OrdProp<&TFcCustomPanel::BorderOuter, &TFcCustomPanel::SetBorderOuter>(L"BorderOuter"),
    SetProp<&TFcCustomPanel::BorderSidesBits, &TFcCustomPanel::SetBorderSidesBits>(L"BorderSides", kSideNames),
    OrdProp<&TFcCustomPanel::BorderColor, &TFcCustomPanel::SetBorderColor>(L"BorderColor"),
    OrdProp<&TFcCustomPanel::BorderHighlight, &TFcCustomPanel::SetBorderHighlight>(L"BorderHighlight"),
    OrdProp<&TFcCustomPanel::BorderShadow, &TFcCustomPanel::SetBorderShadow>(L"BorderShadow"),
    OrdProp<&TFcCustomPanel::FlatColor, &TFcCustomPanel::SetFlatColor>(L"FlatColor"),
    OrdProp<&TFcCustomPanel::FlatColorAdjustment, &TFcCustomPanel::SetFlatColorAdjustment>(L"FlatColorAdjustment"),
    SetProp<&TFcCustomPanel::NotificationBits, &TFcCustomPanel::SetNotificationBits>(L"FrameControllerNotifications",
                                                                                     kFrameNotificationNames),
};

}  // namespace

const TPropTable TFcCustomPanel::ClassProps{&TCustomPanel::ClassProps, kPanelProps};

// Opaque and without bevel by default; SetTransparent later clears csOpaque.
TFcCustomPanel::TFcCustomPanel(TComponent* owner) : TCustomPanel(owner), enabledList_(std::make_unique<TStringList>()) {
    bevelOuter_ = bvNone;
    controlStyle_.Exclude(csSetCaption);
    controlStyle_.Exclude(csParentBackground);
    controlStyle_.Include(csOpaque);
}

TFcCustomPanel::~TFcCustomPanel() {
    if (frameController_) frameController_->RemoveControl(this);
}

void TFcCustomPanel::SetAlignmentVertical(TAlignmentVertical v) {
    // Appearance-only setters repaint; the border setters below also realign, since borders change
    // the client rectangle.
    SetAndNotify(alignmentVertical_, v, [this] { Invalidate(); });
}

void TFcCustomPanel::SetBorderColor(TColor v) {
    SetAndNotify(borderColor_, v, [this] { Invalidate(); });
}

void TFcCustomPanel::SetBorderHighlight(TColor v) {
    SetAndNotify(borderHighlight_, v, [this] { Invalidate(); });
}

void TFcCustomPanel::SetBorderShadow(TColor v) {
    SetAndNotify(borderShadow_, v, [this] { Invalidate(); });
}

void TFcCustomPanel::SetFlatColor(TColor v) {
    SetAndNotify(flatColor_, v, [this] { Invalidate(); });
}

void TFcCustomPanel::SetFlatColorAdjustment(int v) {
    SetAndNotify(flatColorAdjustment_, v, [this] { Invalidate(); });
}

void TFcCustomPanel::SetGradientColorStyle(TFcGradientColorStyle v) {
    SetAndNotify(gradientColorStyle_, v, [this] { Invalidate(); });
}

void TFcCustomPanel::SetGridColor(TColor v) {
    SetAndNotify(gridColor_, v, [this] { Invalidate(); });
}

void TFcCustomPanel::SetGridStyle(TFcGridStyle v) {
    SetAndNotify(gridStyle_, v, [this] { Invalidate(); });
}

void TFcCustomPanel::SetPaintClientArea(bool v) {
    SetAndNotify(paintClientArea_, v, [this] { Invalidate(); });
}

void TFcCustomPanel::SetShowGrid(bool v) {
    SetAndNotify(showGrid_, v, [this] { Invalidate(); });
}

void TFcCustomPanel::SetTextMargin(int v) {
    SetAndNotify(textMargin_, v, [this] { Invalidate(); });
}

void TFcCustomPanel::SetTextMarginVertical(int v) {
    SetAndNotify(textMarginVertical_, v, [this] { Invalidate(); });
}

void TFcCustomPanel::SetWordWrap(bool v) {
    SetAndNotify(wordWrap_, v, [this] { Invalidate(); });
}

void TFcCustomPanel::SetVisualStyle(TFcVisualStyle v) {
    SetAndNotify(visualStyle_, v, [this] { Invalidate(); });
}

void TFcCustomPanel::SetBorderInner(TFrameStyleEx v) {
    SetAndNotify(borderInner_, v, [this] {
        // Realign comes first, so children are laid out in the client rectangle the new border
        // leaves.
        Realign();
        Invalidate();
    });
}

void TFcCustomPanel::SetBorderOuter(TFrameStyleEx v) {
    SetAndNotify(borderOuter_, v, [this] {
        Realign();
        Invalidate();
    });
}

void TFcCustomPanel::SetBorderSides(TSides v) {
    SetAndNotify(borderSides_, v, [this] {
        Realign();
        Invalidate();
    });
}

void TFcCustomPanel::SetGradientColorStart(TColor v) {
    SetAndNotify(gradientColorStart_, v, [this] {
        Invalidate();
        // Transparent children show this panel's gradient through themselves, so they are
        // repainted as well.
        InvalidateTransparentChildren(this);
    });
}

void TFcCustomPanel::SetGradientColorStop(TColor v) {
    SetAndNotify(gradientColorStop_, v, [this] {
        Invalidate();
        InvalidateTransparentChildren(this);
    });
}

void TFcCustomPanel::SetGradientDirection(TGradientDirection v) {
    SetAndNotify(gradientDirection_, v, [this] {
        Invalidate();
        InvalidateTransparentChildren(this);
    });
}

void TFcCustomPanel::SetGridXSize(int v) {
    // Each grid size must lie in 0..0xFFFF; 0 turns off lines in that direction, as DrawGrid then
    // counts no columns or rows.
    if (v < 0 || v > 0xFFFF) throw ERangeError(L"Range check error");
    if (v == gridXSize_) return;
    gridXSize_ = v;
    Invalidate();
}

void TFcCustomPanel::SetGridYSize(int v) {
    if (v < 0 || v > 0xFFFF) throw ERangeError(L"Range check error");
    if (v == gridYSize_) return;
    gridYSize_ = v;
    Invalidate();
}

void TFcCustomPanel::SetGridSize(int xSize, int ySize) {
    // X is applied first, so an out-of-range Y leaves the new X in place.
    SetGridXSize(xSize);
    SetGridYSize(ySize);
}

void TFcCustomPanel::SetTransparent(bool v) {
    if (v == transparent_) return;
    transparent_ = v;
    // csOpaque tracks the opposite of Transparent, and every child is repainted too.
    controlStyle_.Set(csOpaque, !v);
    Invalidate();
    for (int i = 0; i < ControlCount(); ++i) Controls(i)->Invalidate();
}

void TFcCustomPanel::SetShowDockClientCaptions(bool v) {
    if (v == showDockClientCaptions_) return;
    showDockClientCaptions_ = v;
    Invalidate();
}

void TFcCustomPanel::SetFrameController(TFcFrameController* v) {
    // The previous controller forgets the panel first; FreeNotification lets Notification clear
    // the pointer when the new one is destroyed.
    if (frameController_) frameController_->RemoveControl(this);
    frameController_ = v;
    if (v) {
        v->AddControl(this);
        v->FreeNotification(this);
    }
}

void TFcCustomPanel::Notification(TComponent* component, TOperation operation) {
    TCustomPanel::Notification(component, operation);
    if (operation == opRemove && component == frameController_) frameController_ = nullptr;
}

void TFcCustomPanel::SetBounds(int left, int top, int width, int height) {
    // The aligned edge stays where it is when the panel grows or shrinks.
    if (align_ == alBottom && height != height_) top = top_ + height_ - height;
    if (align_ == alRight && width != width_) left = left_ + width_ - width;
    TCustomPanel::SetBounds(left, top, width, height);
}

POINT TFcCustomPanel::GetClientCursorPos() {
    POINT p;
    GetCursorPos(&p);
    return ScreenToClient(p);
}

// Pixel width of one frame style: 0 for none, 1 for flat, the bevel width for status and popup, 2
// for every other style.
int TFcCustomPanel::StyleWidth(TFrameStyleEx style) const {
    switch (style) {
        case fsNone: return 0;
        case fsFlat: return 1;
        case fsStatus:
        case fsPopup: return bevelWidth_;
        default: return 2;
    }
}

// Both frame styles are taken off each side in borderSides_; e.g. outer fsFlat, inner fsNone, all
// sides turns {0,0,100,50} into {1,1,99,49}. withBorderWidth first removes borderWidth_ on all
// four sides regardless of borderSides_.
void TFcCustomPanel::AdjustRectForBorders(RECT& r, bool withBorderWidth) {
    if (withBorderWidth) InflateRect(&r, -borderWidth_, -borderWidth_);
    for (TFrameStyleEx style : {borderOuter_, borderInner_}) {
        const int w = StyleWidth(style);
        if (borderSides_.Contains(sdLeft)) r.left += w;
        if (borderSides_.Contains(sdTop)) r.top += w;
        if (borderSides_.Contains(sdRight)) r.right -= w;
        if (borderSides_.Contains(sdBottom)) r.bottom -= w;
    }
}

RECT TFcCustomPanel::GetClientRect() {
    RECT r = TCustomPanel::GetClientRect();
    // A dock site keeps the inherited client rectangle here; its borders are taken off in
    // AdjustClientRect instead.
    if (!dockSite_) AdjustRectForBorders(r, false);
    return r;
}

void TFcCustomPanel::AdjustClientRect(RECT& rect) {
    TCustomPanel::AdjustClientRect(rect);
    if (dockSite_) AdjustRectForBorders(rect, false);
}

void TFcCustomPanel::AlignControls(TControl* control, RECT& rect) {
    // inAlignControls_ is true only while the inherited alignment runs.
    inAlignControls_ = true;
    TCustomPanel::AlignControls(control, rect);
    inAlignControls_ = false;
}

void TFcCustomPanel::GetGradientColors(TColor& start, TColor& stop) {
    if (gradientColorStyle_ == gcsCustom) {
        start = gradientColorStart_;
        stop = gradientColorStop_;
    } else {
        // Every style but gcsCustom takes its colours from GradientStyleColors rather than the
        // Start and Stop properties.
        GradientStyleColors(gradientColorStyle_, start, stop);
    }
}

void TFcCustomPanel::GetFlatColors(TColor& color, int& adjustment) {
    // A preset gradient scheme also dictates the frame colour, with no lightness adjustment.
    if (visualStyle_ == vsGradient && gradientColorStyle_ != gcsCustom) {
        color = GradientStyleFrameColor(gradientColorStyle_);
        adjustment = 0;
    } else {
        color = flatColor_;
        adjustment = flatColorAdjustment_;
    }
}

void TFcCustomPanel::EnableChildControls(bool enable) {
    if (!enable) {
        // Disabling records each child's state as "1" or "0" with the child as the object, then
        // disables it.
        enabledList_->Clear();
        for (int i = 0; i < ControlCount(); ++i) {
            TControl* c = Controls(i);
            enabledList_->AddObject(c->Enabled() ? L"1" : L"0", c);
            c->SetEnabled(false);
        }
        return;
    }
    for (int i = 0; i < ControlCount(); ++i) {
        TControl* c = Controls(i);
        const int at = enabledList_->IndexOfObject(c);
        // Enabling turns on children recorded as enabled and those not recorded at all, such as
        // ones added since; children recorded as disabled stay so.
        if (at < 0 || enabledList_->Get(at) == L"1") c->SetEnabled(true);
    }
}

void TFcCustomPanel::FrameControllerChanged() {
    // Nothing is taken while the controller has no frame visible.
    if (!frameController_ || !frameController_->FrameVisible()) return;
    const TFcFrameControllerNotifications n = notifications_;
    // Fields are written directly rather than through setters, so the one Invalidate at the end
    // covers every change.
    if (n.Contains(fcpFrameStyle)) borderOuter_ = frameController_->FrameStyle();
    if (n.Contains(fcpFrameSides)) borderSides_ = frameController_->FrameSides();
    if (n.Contains(fcpFrameColor)) {
        flatColor_ = frameController_->FrameColor();
        flatColorAdjustment_ = 0;
    }
    if (n.Contains(fcpColor)) SetColor(frameController_->Color());
    if (n.Contains(fcpParentColor)) SetParentColor(frameController_->ParentColor());
    // Highlight and shadow are derived after ParentColor is applied, so they follow the final
    // color_.
    if (n.Contains(fcpColor)) {
        borderHighlight_ = LightenColor(color_, 100);
        borderShadow_ = DarkenColor(color_, 50);
    }
    Invalidate();
}

void TFcCustomPanel::Paint() {
    TCanvas* c = Canvas();
    const RECT r = GetControlRect();
    TColor flat;
    int adjustment;
    GetFlatColors(flat, adjustment);
    TPanelBorders borders;
    borders.outer = borderOuter_;
    borders.inner = borderInner_;
    borders.borderWidth = borderWidth_;
    borders.sides = borderSides_;
    borders.bevelWidth = bevelWidth_;
    borders.borderColor = borderColor_;
    borders.borderHighlight = borderHighlight_;
    borders.borderShadow = borderShadow_;
    borders.flatColor = flat;
    borders.flatAdjustment = adjustment;
    borders.controlColor = color_;
    // Without a parent the border painter is given clBtnFace as the colour around the panel.
    borders.parentColor = parent_ ? parent_->Color() : clBtnFace;
    borders.transparent = transparent_;
    RECT inner = DrawPanelBorders(c, r, borders);
    if (!transparent_ && paintClientArea_) {
        // A rounded flat frame (the outer one alone, or an inner one) leaves its corners to the
        // fill: the fill grows one pixel into each framed side, and the corner pixels are then set
        // to the frame colour with its adjustment.
        const bool rounded = (borderOuter_ == fsFlatRounded && borderInner_ == fsNone && borderWidth_ == 0) ||
                             borderInner_ == fsFlatRounded;
        const RECT saved = inner;
        if (rounded) {
            if (borderSides_.Contains(sdLeft)) --inner.left;
            if (borderSides_.Contains(sdTop)) --inner.top;
            if (borderSides_.Contains(sdRight)) ++inner.right;
            if (borderSides_.Contains(sdBottom)) ++inner.bottom;
        }
        if (visualStyle_ == vsGradient) {
            TColor start, stop;
            GetGradientColors(start, stop);
            FillGradient(c, inner, gradientDirection_, start, stop, 1);
        } else {
            c->Brush()->SetStyle(bsSolid);
            c->Brush()->SetColor(color_);
            c->FillRect(inner);
        }
        if (rounded) {
            const TColor corner = ShiftColorLightness(flat, adjustment);
            const bool l = borderSides_.Contains(sdLeft), t = borderSides_.Contains(sdTop),
                       rr = borderSides_.Contains(sdRight), b = borderSides_.Contains(sdBottom);
            if (l && t) c->SetPixel(inner.left, inner.top, corner);
            if (t && rr) c->SetPixel(inner.right - 1, inner.top, corner);
            if (rr && b) c->SetPixel(inner.right - 1, inner.bottom - 1, corner);
            if (l && b) c->SetPixel(inner.left, inner.bottom - 1, corner);
            // Grid and caption use the rectangle from before the one-pixel growth.
            inner = saved;
        }
    }
    if (showGrid_) DrawGrid(inner);
    // A clear brush keeps the caption from painting a background box.
    c->Brush()->SetStyle(bsClear);
    DrawCaption(inner);
    c->Brush()->SetStyle(bsSolid);
    OnPaint(this);
}

void TFcCustomPanel::DrawCaption(RECT r) {
    const std::wstring caption = Caption();
    if (caption.empty()) return;
    TCanvas* c = Canvas();
    c->SetFont(Font());
    InflateRect(&r, -textMargin_, -textMarginVertical_);
    static const UINT kAlign[] = {DT_LEFT, DT_RIGHT, DT_CENTER};
    // kAlign is indexed by alignment_; the DT_CALCRECT pass only measures the wrapped height h.
    const UINT format = kAlign[alignment_] | (wordWrap_ ? DT_WORDBREAK : 0) | DT_EXPANDTABS | DT_VCENTER;
    RECT calc = r;
    const int h = CanvasDrawText(c, caption, calc, format | DT_CALCRECT);
    switch (alignmentVertical_) {
        case avTop: r.bottom = std::min<LONG>(r.bottom, r.top + h); break;
        case avCenter:
            // Example: r.top 0, r.bottom 100, h 20 centres to 40..60; avBottom leaves one pixel
            // below, with top = bottom - h - 1.
            r.top = (r.bottom + r.top - h) / 2;
            r.bottom = std::min<LONG>(r.bottom, r.top + h);
            break;
        case avBottom: r.top = std::max<LONG>(r.top, r.bottom - h - 1); break;
    }
    c->Brush()->SetStyle(bsClear);
    if (!enabled_) c->Font()->SetColor(clGrayText);
    CanvasDrawText(c, caption, r, format);
}

void TFcCustomPanel::DrawGrid(RECT r) {
    TCanvas* c = Canvas();
    // Each line sits on the last pixel of its cell: width 50 with size 10 gives 5 columns at
    // left+9, left+19, up to left+49.
    const int columns = gridXSize_ ? (r.right - r.left) / gridXSize_ : 0;
    const int rows = gridYSize_ ? (r.bottom - r.top) / gridYSize_ : 0;
    c->Pen()->SetColor(gridColor_);
    // gsDots marks only the crossings; any style other than gsSolidLines draws every second pixel
    // from top+1 or left+1.
    if (gridStyle_ == gsDots) {
        for (int i = 1; i <= columns; ++i)
            for (int j = 1; j <= rows; ++j)
                c->SetPixel(r.left + i * gridXSize_ - 1, r.top + j * gridYSize_ - 1, gridColor_);
        return;
    }
    for (int i = 1; i <= columns; ++i) {
        const int x = r.left + i * gridXSize_ - 1;
        if (gridStyle_ == gsSolidLines) {
            c->MoveTo(x, r.top);
            c->LineTo(x, r.bottom);
        } else {
            for (int y = r.top + 1; y < r.bottom; y += 2) c->SetPixel(x, y, gridColor_);
        }
    }
    for (int j = 1; j <= rows; ++j) {
        const int y = r.top + j * gridYSize_ - 1;
        if (gridStyle_ == gsSolidLines) {
            c->MoveTo(r.left, y);
            c->LineTo(r.right, y);
        } else {
            for (int x = r.left + 1; x < r.right; x += 2) c->SetPixel(x, y, gridColor_);
        }
    }
}

TDockTree* TFcCustomPanel::CreateDockManager() {
    auto* manager = new TFcPanelDockManager(this);
    SetDoubleBuffered(true);
    return manager;
}

void TFcCustomPanel::Dispatch(TMessage& msg) {
    switch (msg.Msg) {
        case WM_ERASEBKGND:
            // A transparent panel erases with the parent's background; Result 1 tells Windows the
            // background was erased.
            if (transparent_ && paintClientArea_) {
                PaintParentBackground(this, reinterpret_cast<HDC>(msg.WParam), true);
                msg.Result = 1;
                return;
            }
            TCustomPanel::Dispatch(msg);
            return;
        case WM_WINDOWPOSCHANGED: {
            auto* pos = reinterpret_cast<WINDOWPOS*>(msg.LParam);
            // With full repaint on or a caption shown, the whole panel is repainted, since the
            // caption's placement depends on the size.
            if (fullRepaint_ || !Caption().empty()) {
                Invalidate();
            } else if (handle_ && pos && !(pos->flags & SWP_NOSIZE)) {
                const RECT old{0, 0, width_, height_};
                RECT inner = old;
                AdjustRectForBorders(inner, true);
                const POINT p = GetBorderRepaintOffset();
                if (pos->cx != width_) {
                    RECT strip{inner.right - p.x, 0, old.right, old.bottom};
                    InvalidateRect(handle_, &strip, TRUE);
                }
                if (pos->cy != height_) {
                    RECT strip{0, inner.bottom - p.y, old.right, old.bottom};
                    InvalidateRect(handle_, &strip, TRUE);
                }
            }
            TCustomControl::Dispatch(msg);
            return;
        }
        case WM_THEMECHANGED:
            TCustomPanel::Dispatch(msg);
            // ThemeColorScheme is read again after the inherited handler has processed the theme
            // change.
            ThemeColorScheme = ReadThemeColorScheme();
            return;
        case CM_ENABLEDCHANGED:
            TCustomPanel::Dispatch(msg);
            Repaint();
            // Children follow the panel's enabled state, with their own recorded states restored
            // on enable.
            EnableChildControls(enabled_);
            return;
        default: TCustomPanel::Dispatch(msg);
    }
}

// ---- dock manager ------------------------------------------------------------------------

TFcPanelDockManager::TFcPanelDockManager(TWinControl* dockSite)
    : TDockTree(dockSite),
      panel_(dynamic_cast<TFcCustomPanel*>(dockSite)),
      font_(std::make_unique<TFont>()),
      closeFont_(std::make_unique<TFont>()) {
    // Captions are drawn in an 8-point Verdana and the close glyph in an 8-point Marlett; the
    // grabber strip is 14 pixels.
    font_->SetName(L"Verdana");
    font_->SetSize(8);
    closeFont_->SetName(L"Marlett");
    closeFont_->SetSize(8);
    grabberSize_ = 14;
    // The site's window procedure is chained through WndProc until the destructor puts the old one
    // back.
    oldWndProc_ = dockSite->WindowProc;
    dockSite->WindowProc = TWndMethod::Of<&TFcPanelDockManager::WndProc>(this);
}

TFcPanelDockManager::~TFcPanelDockManager() { dockSite_->WindowProc = oldWndProc_; }

void TFcPanelDockManager::WndProc(TMessage& msg) {
    // Command and mouse-activate messages repaint the site, since caption colours depend on which
    // docked control has focus.
    if (msg.Msg == WM_COMMAND || msg.Msg == WM_MOUSEACTIVATE) dockSite_->Invalidate();
    oldWndProc_(msg);
}

void TFcPanelDockManager::AdjustDockRect(TControl*, RECT& rect) {
    const TAlign a = dockSite_->Align();
    // The grabber takes the left of a top- or bottom-aligned site and the top of any other.
    if (a == alTop || a == alBottom)
        rect.left += grabberSize_;
    else
        rect.top += grabberSize_;
}

void TFcPanelDockManager::PaintDockFrame(TCanvas* canvas, TControl* control, const RECT& r) {
    if (!panel_ || !panel_->ShowDockClientCaptions()) {
        TDockTree::PaintDockFrame(canvas, control, r);
        return;
    }
    auto* windowed = dynamic_cast<TWinControl*>(control);
    // A control without a window counts as active.
    const bool active = !windowed || windowed->Focused();
    canvas->SetFont(font_.get());
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(active ? clActiveCaption : clInactiveCaption);
    canvas->Font()->SetColor(active ? clCaptionText : clInactiveCaptionText);
    const TAlign a = dockSite_->Align();
    const std::wstring caption = control->Caption();
    HDC dc = canvas->Handle();
    // Sites not aligned top or bottom get a horizontal caption band along the top with the close
    // glyph at its right.
    if (!(a == alTop || a == alBottom)) {
        const RECT band{r.left, r.top, r.right, r.top + grabberSize_};
        canvas->TextRect(band, r.left + 2, r.top, caption);
        canvas->SetFont(closeFont_.get());
        canvas->Font()->SetColor(active ? clCaptionText : clInactiveCaptionText);
        canvas->Brush()->SetStyle(bsClear);
        RECT glyph{r.right - 15, r.top + 1, r.right - 2, r.top + 12};
        DrawTextW(dc, L"r", 1, &glyph, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
        return;
    }
    const RECT band{r.left, r.top, r.left + grabberSize_, r.bottom};
    canvas->FillRect(band);
    // Top- or bottom-aligned sites get a vertical band on the left: baseline alignment with a
    // 90-degree font writes the caption upward from near the band's bottom, clipped to the band. A
    // GDI_ERROR from SetTextAlign throws before anything else is changed.
    const UINT oldAlign = SetTextAlign(dc, TA_BASELINE);
    if (oldAlign == GDI_ERROR) throw ERangeError(L"Range check error");
    {
        const UniqueGdiObject<HFONT> rotated(CreateAngledFont(font_.get(), 90));
        const SelectionScope sel(dc, rotated.get());
        SetTextColor(dc, static_cast<COLORREF>(ColorToRGB(clCaptionText)));
        SetBkMode(dc, TRANSPARENT);
        ExtTextOutW(dc, band.right - 2, band.bottom - 3, ETO_CLIPPED, &band, caption.c_str(),
                    static_cast<UINT>(caption.size()), nullptr);
    }
    SetTextAlign(dc, oldAlign);
    canvas->Refresh();
    canvas->SetFont(closeFont_.get());
    canvas->Font()->SetColor(clCaptionText);
    canvas->Brush()->SetStyle(bsClear);
    RECT glyph{r.left + 1, r.top + 1, r.left + 12, r.top + 12};
    DrawTextW(canvas->Handle(), L"r", 1, &glyph, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
}

// Handles three property names absent from the table: UseGradients=True switches to the gradient
// style, while FrameSides and ThemeAware are accepted and ignored; the return says whether the
// name was handled.
bool ApplyOldPanelProperty(TFcCustomPanel* panel, const std::wstring& name, const std::wstring& value) {
    if (SameText(name, L"UseGradients")) {
        if (SameText(value, L"True")) panel->SetVisualStyle(vsGradient);
        return true;
    }
    return SameText(name, L"FrameSides") || SameText(name, L"ThemeAware");
}
