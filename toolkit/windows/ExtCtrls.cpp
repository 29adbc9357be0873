/*
 * Paints panels and images. A panel draws, from the outside in, an outer bevel, a border in its
 * own colour and an inner bevel, each with Frame3D, which shrinks the rectangle past every ring.
 * It then fills the rest unless a themed parent background shows through, and centres its caption;
 * AdjustClientRect shrinks the child area by the same bevel amounts. An image draws its picture
 * into DestRect, which comes from Stretch, Proportional and Center, and sets csOpaque only when
 * that rectangle covers the whole control with a picture that is not transparent. The picture's
 * OnChange reaches PictureChanged, which resizes, refits opacity and repaints.
 */
#include "toolkit/windows/ExtCtrls.h"

#include <algorithm>

#include "toolkit/graphics/GdiScopes.h"
#include "toolkit/graphics/Graphic.h"
#include "toolkit/graphics/Themes.h"
#include "toolkit/windows/ControlProps.h"

// Each ring draws top and left in topColor and right and bottom in bottomColor, then steps one
// pixel in. Example: rect 0,0,100,50 with width 2 returns 2,2,98,48.
void Frame3D(HDC dc, RECT& rect, TColor topColor, TColor bottomColor, int width) {
    // Lines end one pixel short, so the last row and column are drawn by
    // the closing segments.
    const UniquePen top(CreatePen(PS_SOLID, 1, ColorToRGB(topColor)));
    const UniquePen bottom(CreatePen(PS_SOLID, 1, ColorToRGB(bottomColor)));
    // Declared after the pens, so it is destroyed before them.
    SelectionScope pen(dc, top.get());
    rect.bottom -= 1;
    rect.right -= 1;
    while (width-- > 0) {
        POINT tl[] = {{rect.left, rect.bottom}, {rect.left, rect.top}, {rect.right, rect.top}};
        pen.Select(top.get());
        Polyline(dc, tl, 3);
        // The bottom line ends at left - 1 because Polyline leaves out its last point, so the
        // bottom-left corner pixel is still drawn.
        POINT br[] = {{rect.right, rect.top}, {rect.right, rect.bottom}, {rect.left - 1, rect.bottom}};
        pen.Select(bottom.get());
        Polyline(dc, br, 3);
        InflateRect(&rect, -1, -1);
    }
    // Undoes the one-pixel trim, so the caller gets the true inner rectangle.
    rect.bottom += 1;
    rect.right += 1;
}

TCustomPanel::TCustomPanel(TComponent* owner) : TCustomControl(owner) {
    // csOpaque because the panel fills its own background; csParentBackground lets a themed parent
    // show through instead (see Paint).
    controlStyle_ = {csAcceptsControls, csCaptureMouse, csClickEvents,     csSetCaption,
                     csOpaque,          csDoubleClicks, csParentBackground};
    width_ = 185;
    height_ = 41;
    color_ = clBtnFace;
    parentColor_ = false;
    brush_->SetColor(color_);
}

void TCustomPanel::SetAlignment(TAlignment v) {
    if (v == alignment_) return;
    alignment_ = v;
    // Alignment only moves the caption, so a repaint is enough.
    Invalidate();
}

void TCustomPanel::SetBevelInner(TBevelCut v) {
    if (v == bevelInner_) return;
    bevelInner_ = v;
    // The bevels change the client area computed by AdjustClientRect, so children are realigned
    // before the repaint.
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

void TCustomPanel::AdjustClientRect(RECT& rect) {
    TCustomControl::AdjustClientRect(rect);  // the border width
    // Each bevel other than bvNone takes bevelWidth_ from every side. Example: raised outer,
    // lowered inner and width 2 take 4 from each side, so a 185x41 panel with no border gets a
    // 177x33 client area.
    int bevel = 0;
    if (bevelOuter_ != bvNone) bevel += bevelWidth_;
    if (bevelInner_ != bvNone) bevel += bevelWidth_;
    InflateRect(&rect, -bevel, -bevel);
}

void TCustomPanel::Paint() {
    HDC dc = Canvas()->Handle();
    RECT r = GetClientRect();
    // Any cut other than bvLowered, bvSpace included, gets the raised colours: highlight on top
    // and left.
    auto colors = [](TBevelCut cut, TColor& top, TColor& bottom) {
        top = cut == bvLowered ? clBtnShadow : clBtnHighlight;
        bottom = cut == bvLowered ? clBtnHighlight : clBtnShadow;
    };
    TColor top, bottom;
    if (bevelOuter_ != bvNone) {
        colors(bevelOuter_, top, bottom);
        Frame3D(dc, r, top, bottom, bevelWidth_);
    }
    // The border ring is drawn in the panel colour between the two bevels; with borderWidth_ 0 it
    // draws nothing and leaves r unchanged.
    Frame3D(dc, r, color_, color_, borderWidth_);
    if (bevelInner_ != bvNone) {
        colors(bevelInner_, top, bottom);
        Frame3D(dc, r, top, bottom, bevelWidth_);
    }
    TCanvas* c = Canvas();
    // With themes on and ParentBackground set, the area inside the bevels is left unpainted so the
    // parent's background shows.
    if (!ThemeServices().ThemesEnabled() || !ParentBackground()) {
        c->Brush()->SetColor(color_);
        c->FillRect(r);
    }
    std::wstring text = Caption();
    if (text.empty()) return;
    c->Brush()->SetStyle(bsClear);
    c->SetFont(font_.get());
    int h = c->TextHeight(L"W");
    // Cuts r to a band one line high around its vertical middle. Example: r from 2 to 39 with h 13
    // becomes 14 to 27.
    r.top = (r.top + r.bottom - h) / 2;
    r.bottom = r.top + h;
    static const UINT align[] = {DT_LEFT, DT_RIGHT, DT_CENTER};
    // Indexed by alignment_'s enum value, like the edit's style table.
    DrawTextW(c->Handle(), text.c_str(), -1, &r, DT_EXPANDTABS | DT_VCENTER | DT_SINGLELINE | align[alignment_]);
}

void TCustomPanel::Dispatch(TMessage& msg) {
    switch (msg.Msg) {
        case WM_WINDOWPOSCHANGED:
            // After a move or resize the whole panel is repainted when FullRepaint is set or when
            // a caption must be re-centred.
            if (fullRepaint_ || !Caption().empty()) Invalidate();
            TCustomControl::Dispatch(msg);
            return;
        // Paint draws the caption, so a text change only needs a repaint; the base does not see
        // this message.
        case CM_TEXTCHANGED: Invalidate(); return;
        default: TCustomControl::Dispatch(msg);
    }
}

// ---- TImage -----------------------------------------------------------------------

TImage::TImage(TComponent* owner) : TGraphicControl(owner), picture_(std::make_unique<TPicture>()) {
    // The picture calls PictureChanged on every change; the destructor clears this link.
    picture_->OnChange = TNotifyEvent::Of<&TImage::PictureChanged>(this);
    width_ = 105;
    height_ = 105;
}

// Clears the callback before picture_, which is destroyed after this body, can call back into a
// half-destroyed image.
TImage::~TImage() { picture_->OnChange = nullptr; }

void TImage::SetStretch(bool v) {
    if (v == stretch_) return;
    stretch_ = v;
    // Layout options move DestRect, which can change whether the image covers its whole area.
    UpdateOpacity();
    Invalidate();
}

void TImage::SetCenter(bool v) {
    if (v == center_) return;
    center_ = v;
    UpdateOpacity();
    Invalidate();
}

void TImage::SetProportional(bool v) {
    if (v == proportional_) return;
    proportional_ = v;
    UpdateOpacity();
    Invalidate();
}

void TImage::SetTransparent(bool v) {
    if (v == transparent_) return;
    transparent_ = v;
    // The graphic itself does the transparent drawing, so it gets the setting too.
    if (TGraphic* g = picture_->Graphic()) g->SetTransparent(v);
    UpdateOpacity();
    Invalidate();
}

void TImage::UpdateOpacity() {
    // Only a picture that covers the whole client area hides the parent;
    // elsewhere the parent must paint under the image.
    TGraphic* g = picture_->Graphic();
    RECT d = DestRect();
    // Example: a 105x105 image with an opaque 50x50 picture is not opaque; with Stretch the
    // picture covers 0,0,105,105 and the image is.
    controlStyle_.Set(csOpaque, g && !g->Empty() && !g->Transparent() && d.left <= 0 && d.top <= 0 &&
                                    d.right >= width_ && d.bottom >= height_);
}

void TImage::Resize() {
    // Opacity is recomputed for the new size before the base's handling runs.
    UpdateOpacity();
    TGraphicControl::Resize();
}

void TImage::PictureChanged(TObject*) {
    TGraphic* g = picture_->Graphic();
    // A newly loaded graphic takes on the image's Transparent setting.
    if (g && transparent_ != g->Transparent()) g->SetTransparent(transparent_);
    // Only a non-empty graphic resizes the image, through CanAutoSize and the graphic's own size.
    if (autoSize_ && g && !g->Empty()) AdjustSize();
    UpdateOpacity();
    Invalidate();
}

bool TImage::CanAutoSize(int& newWidth, int& newHeight) {
    TGraphic* g = picture_->Graphic();
    if (!g || g->Empty()) return false;
    newWidth = g->Width();
    newHeight = g->Height();
    return true;
}

RECT TImage::DestRect() {
    TGraphic* g = picture_->Graphic();
    int w = g ? g->Width() : 0, h = g ? g->Height() : 0;
    int cw = width_, ch = height_;
    // Scaling applies with Stretch, or with Proportional when the picture is larger than the
    // control. Proportional takes the smaller ratio so the whole picture fits. Example: 200x100 in
    // 105x105 gives scale 0.525 and 105x52, and Center moves it down by 26.
    if (stretch_ || (proportional_ && (w > cw || h > ch))) {
        if (proportional_ && w > 0 && h > 0) {
            double scale = std::min(static_cast<double>(cw) / w, static_cast<double>(ch) / h);
            w = static_cast<int>(w * scale);
            h = static_cast<int>(h * scale);
        } else {
            // Stretch without Proportional, or a picture with a zero side, fills the whole
            // control.
            w = cw;
            h = ch;
        }
    }
    RECT r{0, 0, w, h};
    // Integer halving puts an odd leftover pixel on the right or bottom.
    if (center_) OffsetRect(&r, (cw - w) / 2, (ch - h) / 2);
    return r;
}

void TImage::Paint() {
    TGraphic* g = picture_->Graphic();
    if (!g || g->Empty()) return;
    RECT r = DestRect();
    // StretchDraw scales to r; an unscaled picture gets r the size of the picture itself.
    Canvas()->StretchDraw(r, g);
}

static const TPropInfo panelProps[] = {
    kColorProp,   kCtl3DProp,   kParentColorProp, kParentCtl3DProp, kFontProp,     kParentFontProp,
    kCaptionProp, kEnabledProp, kVisibleProp,     kHintProp,        kShowHintProp, kOnClickProp,
};
const TPropTable TPanel::ClassProps = {&TComponent::ClassProps, panelProps};

// Each OrdProp pairs a getter with its setter, so assignments by name go through the setters and
// their repaints.
static const TPropInfo imageProps[] = {
    OrdProp<&TImage::Transparent, &TImage::SetTransparent>(L"Transparent"),
    OrdProp<&TImage::Stretch, &TImage::SetStretch>(L"Stretch"),
    OrdProp<&TImage::Center, &TImage::SetCenter>(L"Center"),
    OrdProp<&TImage::Proportional, &TImage::SetProportional>(L"Proportional"),
    ObjProp<&TImage::Picture>(L"Picture"),
    kAutoSizeProp,
    kEnabledProp,
    kVisibleProp,
    kHintProp,
    kShowHintProp,
    kCursorProp,
    kOnClickProp,
    kOnMouseDownProp,
    kOnMouseMoveProp,
    kOnMouseUpProp,
    kOnMouseEnterProp,
    kOnMouseLeaveProp,
};
const TPropTable TImage::ClassProps = {&TComponent::ClassProps, imageProps};
