/*
 * Wraps fonts, pens and brushes as property holders over a GDI handle that is created lazily. Each
 * setter ignores a value that changes nothing; otherwise it stores the value and calls Changed.
 * Changed makes every canvas holding the handle deselect it, deletes the handle when owned and
 * fires OnChange. The next Handle call rebuilds the object from the current properties through
 * CreateHandleObject. Font sizes convert through the screen's pixels per inch, which
 * ScreenLogPixels reads once.
 */
#include "toolkit/graphics/GraphicsObjects.h"

#include <cwchar>

#include "toolkit/graphics/Bitmap.h"
#include "toolkit/graphics/Canvas.h"
#include "toolkit/graphics/GdiScopes.h"

int ScreenLogPixels() {
    // Initialised once on first call; with no screen DC or a non-positive answer it falls back to
    // 96.
    static const int ppi = [] {
        const WindowDc dc;
        const int value = dc.get() ? GetDeviceCaps(dc.get(), LOGPIXELSY) : 96;
        return value > 0 ? value : 96;
    }();
    return ppi;
}

// ---- TGraphicsObject --------------------------------------------------------

TGraphicsObject::~TGraphicsObject() { DestroyHandle(); }

void TGraphicsObject::DestroyHandle() {
    // A handle still selected into a DC is never deleted: the canvases put
    // their original objects back first.
    const std::vector<TCanvas*> holders = selectedIn_;
    // Iterates over a copy, so the loop is not disturbed if DeselectObject edits selectedIn_.
    for (TCanvas* canvas : holders) canvas->DeselectObject(this);
    selectedIn_.clear();
    if (handle_ && ownsHandle_) DeleteObject(handle_);
    handle_ = nullptr;
    ownsHandle_ = true;
}

void TGraphicsObject::Changed() {
    // The handle is dropped before OnChange fires, so a handler that asks for Handle gets one
    // built from the new properties.
    DestroyHandle();
    if (OnChange) OnChange(this);
}

HGDIOBJ TGraphicsObject::GetHandleObject() {
    if (!handle_) {
        handle_ = CreateHandleObject();
        // The clear brush is a stock object: shared by the system, never deleted.
        ownsHandle_ = handle_ != GetStockObject(NULL_BRUSH);
    }
    return handle_;
}

void TGraphicsObject::AdoptHandle(HGDIOBJ handle, bool owned) {
    DestroyHandle();
    handle_ = handle;
    ownsHandle_ = owned;
}

// ---- TFont -------------------------------------------------------------------

TFont::TFont() : pixelsPerInch_(ScreenLogPixels()) {}

void TFont::SetName(const std::wstring& name) {
    if (name.empty() || name == name_) return;
    name_ = name;
    Changed();
}

void TFont::SetHeight(int height) {
    if (height == height_) return;
    height_ = height;
    Changed();
}

// MulDiv rounds to nearest: height -11 at 96 ppi gives -MulDiv(-11, 72, 96) = 8 points, and
// SetSize(8) gives -MulDiv(8, 96, 72) = -11 again.
int TFont::Size() const { return -MulDiv(height_, 72, pixelsPerInch_); }

void TFont::SetSize(int points) { SetHeight(-MulDiv(points, pixelsPerInch_, 72)); }

void TFont::SetStyle(TFontStyles style) {
    if (style == style_) return;
    style_ = style;
    Changed();
}

void TFont::SetColor(TColor color) {
    if (color == color_) return;
    color_ = color;
    Changed();
}

void TFont::SetCharset(TFontCharset charset) {
    if (charset == charset_) return;
    charset_ = charset;
    Changed();
}

void TFont::SetPitch(TFontPitch pitch) {
    if (pitch == pitch_) return;
    pitch_ = pitch;
    Changed();
}

void TFont::SetQuality(TFontQuality quality) {
    if (quality == quality_) return;
    quality_ = quality;
    Changed();
}

LOGFONTW TFont::LogFont() const {
    LOGFONTW lf{};
    lf.lfHeight = height_;
    lf.lfWeight = (style_ & fsBold) ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = (style_ & fsItalic) ? 1 : 0;
    lf.lfUnderline = (style_ & fsUnderline) ? 1 : 0;
    lf.lfStrikeOut = (style_ & fsStrikeOut) ? 1 : 0;
    lf.lfCharSet = charset_;
    lf.lfOutPrecision = OUT_DEFAULT_PRECIS;
    lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    lf.lfQuality = static_cast<BYTE>(quality_);
    lf.lfPitchAndFamily = pitch_ == fpVariable ? VARIABLE_PITCH : pitch_ == fpFixed ? FIXED_PITCH : DEFAULT_PITCH;
    // lf starts zeroed and at most LF_FACESIZE - 1 characters are copied, so the face name stays
    // terminated; longer names are cut to 31 characters.
    wcsncpy(lf.lfFaceName, name_.c_str(), LF_FACESIZE - 1);
    return lf;
}

void TFont::SetLogFont(const LOGFONTW& lf) {
    name_ = lf.lfFaceName;
    height_ = lf.lfHeight;
    style_ = 0;
    // Only weights of FW_BOLD (700) and above count as bold, so a weight of 600 reads back as
    // normal.
    if (lf.lfWeight >= FW_BOLD) style_ |= fsBold;
    if (lf.lfItalic) style_ |= fsItalic;
    if (lf.lfUnderline) style_ |= fsUnderline;
    if (lf.lfStrikeOut) style_ |= fsStrikeOut;
    charset_ = lf.lfCharSet;
    // The low two bits of lfPitchAndFamily carry the pitch; the family bits are dropped.
    const int pitch = lf.lfPitchAndFamily & 3;
    pitch_ = pitch == VARIABLE_PITCH ? fpVariable : pitch == FIXED_PITCH ? fpFixed : fpDefault;
    // Qualities beyond fqClearTypeNatural (6) fall back to fqDefault.
    quality_ = lf.lfQuality <= fqClearTypeNatural ? static_cast<TFontQuality>(lf.lfQuality) : fqDefault;
    Changed();
}

void TFont::SetHandle(HFONT font) {
    LOGFONTW lf{};
    // A null or unreadable font leaves the object unchanged, and the handle is not taken over.
    if (!font || !GetObjectW(font, sizeof(lf), &lf)) return;
    SetLogFont(lf);
    // SetLogFont has already dropped the old handle through Changed, so the adopted font becomes
    // the only handle, and it is owned.
    AdoptHandle(font, true);
}

HGDIOBJ TFont::CreateHandleObject() {
    const LOGFONTW lf = LogFont();
    return CreateFontIndirectW(&lf);
}

void TFont::Assign(const TPersistent* source) {
    if (auto* font = dynamic_cast<const TFont*>(source)) {
        if (font == this) return;
        name_ = font->name_;
        height_ = font->height_;
        // pixelsPerInch_ is copied too, so Size reads the same on both fonts.
        pixelsPerInch_ = font->pixelsPerInch_;
        style_ = font->style_;
        color_ = font->color_;
        charset_ = font->charset_;
        pitch_ = font->pitch_;
        quality_ = font->quality_;
        Changed();
        return;
    }
    TPersistent::Assign(source);
}

// ---- TPen --------------------------------------------------------------------

void TPen::SetColor(TColor color) {
    if (color == color_) return;
    color_ = color;
    Changed();
}

void TPen::SetWidth(int width) {
    if (width < 0 || width == width_) return;
    width_ = width;
    Changed();
}

void TPen::SetStyle(TPenStyle style) {
    if (style == style_) return;
    style_ = style;
    Changed();
}

void TPen::SetMode(TPenMode mode) {
    if (mode == mode_) return;
    mode_ = mode;
    Changed();
}

HGDIOBJ TPen::CreateHandleObject() {
    // kStyles follows TPenStyle order, so psClear (5) picks PS_NULL. The colour is masked to 24
    // bits after system colours are resolved. The mode is not part of the GDI pen; PenModeToRop2
    // maps it to a SetROP2 code.
    static const int kStyles[] = {PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT, PS_NULL, PS_INSIDEFRAME};
    return CreatePen(kStyles[style_], width_, static_cast<COLORREF>(ColorToRGB(color_)) & 0xFFFFFF);
}

void TPen::Assign(const TPersistent* source) {
    if (auto* pen = dynamic_cast<const TPen*>(source)) {
        if (pen == this) return;
        color_ = pen->color_;
        width_ = pen->width_;
        style_ = pen->style_;
        mode_ = pen->mode_;
        Changed();
        return;
    }
    TPersistent::Assign(source);
}

int PenModeToRop2(TPenMode mode) {
    static const int kRops[] = {R2_BLACK,       R2_WHITE,      R2_NOP,         R2_NOT,
                                R2_COPYPEN,     R2_NOTCOPYPEN, R2_MERGEPENNOT, R2_MASKPENNOT,
                                R2_MERGENOTPEN, R2_MASKNOTPEN, R2_MERGEPEN,    R2_NOTMERGEPEN,
                                R2_MASKPEN,     R2_NOTMASKPEN, R2_XORPEN,      R2_NOTXORPEN};
    // Indexed in TPenMode order, e.g. pmCopy (4) gives R2_COPYPEN, so the two lists must stay in
    // step.
    return kRops[mode];
}

// ---- TBrush ------------------------------------------------------------------

void TBrush::SetColor(TColor color) {
    // On a clear brush even an unchanged colour goes through, so SetColor(clWhite) on a white
    // bsClear brush still switches it to bsSolid.
    if (color == color_ && style_ != bsClear) return;
    color_ = color;
    if (style_ == bsClear) style_ = bsSolid;  // a colour makes the brush visible again
    Changed();
}

void TBrush::SetStyle(TBrushStyle style) {
    if (style == style_) return;
    style_ = style;
    Changed();
}

void TBrush::SetBitmap(TBitmap* bitmap) {
    if (bitmap == bitmap_) return;
    bitmap_ = bitmap;
    Changed();
}

HGDIOBJ TBrush::CreateHandleObject() {
    // A non-empty pattern bitmap wins over the style, bsClear included.
    if (bitmap_ && !bitmap_->Empty()) return CreatePatternBrush(bitmap_->Handle());
    const COLORREF rgb = static_cast<COLORREF>(ColorToRGB(color_)) & 0xFFFFFF;
    switch (style_) {
        // A stock object: GetHandleObject marks it unowned, so DestroyHandle never deletes it.
        case bsClear: return GetStockObject(NULL_BRUSH);
        case bsSolid: return CreateSolidBrush(rgb);
        case bsHorizontal: return CreateHatchBrush(HS_HORIZONTAL, rgb);
        case bsVertical: return CreateHatchBrush(HS_VERTICAL, rgb);
        case bsFDiagonal: return CreateHatchBrush(HS_FDIAGONAL, rgb);
        case bsBDiagonal: return CreateHatchBrush(HS_BDIAGONAL, rgb);
        case bsCross: return CreateHatchBrush(HS_CROSS, rgb);
        case bsDiagCross: return CreateHatchBrush(HS_DIAGCROSS, rgb);
    }
    return CreateSolidBrush(rgb);
}

void TBrush::Assign(const TPersistent* source) {
    if (auto* brush = dynamic_cast<const TBrush*>(source)) {
        if (brush == this) return;
        color_ = brush->color_;
        style_ = brush->style_;
        // Only the pointer is copied, so both brushes share a pattern bitmap that neither owns.
        bitmap_ = brush->bitmap_;
        Changed();
        return;
    }
    TPersistent::Assign(source);
}

// Listed in TFontStyle bit order, fsBold first.
static const wchar_t* const fontStyleNames[] = {L"fsBold", L"fsItalic", L"fsUnderline", L"fsStrikeOut"};
// Height and Size both read and write height_; Size goes through the points conversion.
static const TPropInfo fontProps[] = {
    OrdProp<&TFont::Color, &TFont::SetColor>(L"Color"),
    OrdProp<&TFont::Height, &TFont::SetHeight>(L"Height"),
    OrdProp<&TFont::Size, &TFont::SetSize>(L"Size"),
    StrProp<&TFont::Name, &TFont::SetName>(L"Name"),
    SetProp<&TFont::Style, &TFont::SetStyle>(L"Style", fontStyleNames),
};
const TPropTable TFont::ClassProps = {nullptr, fontProps};
