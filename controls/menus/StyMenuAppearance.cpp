// Appearance settings of the menu styler: defaults, indexed accessors and
// what each copies from another.
#include "controls/menus/StyMenuAppearance.h"

#include <algorithm>

#include "controls/menus/StyMenuStyler.h"
#include "toolkit/graphics/Screen.h"

// Calls RefreshMenu on the menu's styled-menu interface with both flags false: the lightest
// refresh, used after colour and glyph changes.
void NotifyMenu(TMenu* menu) { RefreshMenu(MenuIntfOf(menu), false, false); }
// Sets the first RefreshMenu flag; used by the caption font and side-bar setters.
void RebuildMenu(TMenu* menu) { RefreshMenu(MenuIntfOf(menu), true, false); }
// Sets the second RefreshMenu flag instead; used by font and size setters, since these change how
// big items measure.
void RemeasureMenu(TMenu* menu) { RefreshMenu(MenuIntfOf(menu), false, true); }

namespace {

// Returns an owned copy of the screen's menu font, so later edits never touch the shared screen
// font.
std::unique_ptr<TFont> MenuFontCopy(int pointsSmaller = 0) {
    auto font = std::make_unique<TFont>();
    font->Assign(Screen->MenuFont());
    // Zero keeps the size unchanged. For the notes font, pointsSmaller is 2, so a menu font of
    // size 9 yields 7.
    if (pointsSmaller) font->SetSize(font->Size() - pointsSmaller);
    // The text colour is forced to clWindowText whatever colour the screen font has.
    font->SetColor(clWindowText);
    return font;
}

// The field an indexed colour property names: index 0 the first, and so on.
template <class T, class... More>
T& ColorAt(int index, T& first, More&... more) {
    // The fields are gathered in argument order, so an index picks a field by its position in the
    // call.
    T* fields[] = {&first, &more...};
    // sizeof...(More) is one less than the field count, so valid indexes run from 0 to that count
    // minus one. With four fields, indexes 0 to 3 are accepted and 4 goes to
    // RaiseInvalidPropertyIndex. With two fields, the limit is 1.
    if (index < 0 || index > static_cast<int>(sizeof...(More))) RaiseInvalidPropertyIndex(index);
    // A reference comes back, so the Set* methods assign through it and the Get* methods copy from
    // it.
    return *fields[index];
}

}  // namespace

// ---- TGradientBar ------------------------------------------------------------------

TGradientBar::TGradientBar(TMenu* menu) : menu_(menu) {}

// Index 0 reads color_ and index 1 reads colorTo_.
TColor TGradientBar::GetColor(int index) const { return ColorAt(index, color_, colorTo_); }

// Stores the colour without notifying the menu, unlike the check and radio setters below.
void TGradientBar::SetColor(int index, TColor value) { ColorAt(index, color_, colorTo_) = value; }

// Only a TGradientBar source is copied field by field: both colours and the direction. Any other
// source goes to TPersistent::Assign.
void TGradientBar::Assign(const TPersistent* source) {
    if (auto* s = dynamic_cast<const TGradientBar*>(source)) {
        color_ = s->color_;
        colorTo_ = s->colorTo_;
        gradientDirection_ = s->gradientDirection_;
        return;
    }
    TPersistent::Assign(source);
}

// ---- TCheckRadioBar -----------------------------------------------------------------

TCheckRadioBar::TCheckRadioBar(TMenu* menu, TColor markColor)
    : TGradientBar(menu), radioColor_(markColor), checkColor_(markColor) {}

// Index 0 is checkColor_ and index 1 is checkColorTo_.
TColor TCheckRadioBar::GetCheckColor(int index) const { return ColorAt(index, checkColor_, checkColorTo_); }

void TCheckRadioBar::SetCheckColor(int index, TColor v) {
    ColorAt(index, checkColor_, checkColorTo_) = v;
    // Check and radio colour changes are pushed to the menu immediately. The border and direction
    // setters in the header do not do this.
    NotifyMenu(Menu());
}

// Same indexing as the check colour: 0 for radioColor_, 1 for radioColorTo_.
TColor TCheckRadioBar::GetRadioColor(int index) const { return ColorAt(index, radioColor_, radioColorTo_); }

void TCheckRadioBar::SetRadioColor(int index, TColor v) {
    ColorAt(index, radioColor_, radioColorTo_) = v;
    NotifyMenu(Menu());
}

// ---- TIconBar -----------------------------------------------------------------------

TIconBar::TIconBar(TMenu* menu) : TCheckRadioBar(menu, 0x006FC0FF) {
    // The base constructor has already run, so these assignments replace TGradientBar's default
    // colours for the icon bar.
    color_ = 0x00FFF9F9;
    colorTo_ = 0x00BBA0A1;
    // The icon bar runs its gradient horizontally, while the base default is vertical.
    SetGradientDirection(StyMenuUtil::gdHorizontal);
}

void TIconBar::SetSize(int v) {
    // For example, 10 is stored as 16 and 30 as 30. The menu is then re-measured because the icon
    // column's width changes.
    size_ = std::max(v, 16);
    RemeasureMenu(Menu());
}

// Copies the check and radio mark settings, the size and the separator colour. It returns without
// calling TGradientBar::Assign.
void TIconBar::Assign(const TPersistent* source) {
    if (auto* s = dynamic_cast<const TIconBar*>(source)) {
        checkColor_ = s->checkColor_;
        checkColorTo_ = s->checkColorTo_;
        checkBorder_ = s->checkBorder_;
        checkGradientDirection_ = s->checkGradientDirection_;
        radioColor_ = s->radioColor_;
        radioColorTo_ = s->radioColorTo_;
        radioBorder_ = s->radioBorder_;
        radioGradientDirection_ = s->radioGradientDirection_;
        size_ = s->size_;
        separatorColor_ = s->separatorColor_;
        return;
    }
    TGradientBar::Assign(source);
}

// ---- TSelectedItem ------------------------------------------------------------------

TSelectedItem::TSelectedItem(TMenu* menu)
    : TCheckRadioBar(menu, 0x003E80FE), font_(MenuFontCopy()), notesFont_(MenuFontCopy(2)) {
    color_ = 0x00C2EEFF;
    colorTo_ = clNone;
}

TSelectedItem::~TSelectedItem() = default;

// The font is copied into the owned TFont, never adopted, so the caller keeps ownership of v.
void TSelectedItem::SetFont(TFont* v) {
    font_->Assign(v);
    RemeasureMenu(Menu());
}

void TSelectedItem::SetNotesFont(TFont* v) {
    notesFont_->Assign(v);
    RemeasureMenu(Menu());
}

void TSelectedItem::SetUseSystemFont(bool v) {
    useSystemFont_ = v;
    RemeasureMenu(Menu());
}

// Copies the mirror colours, border, item font, system-font flag and mark settings, then returns
// without calling the base Assign.
void TSelectedItem::Assign(const TPersistent* source) {
    if (auto* s = dynamic_cast<const TSelectedItem*>(source)) {
        colorMirror_ = s->colorMirror_;
        colorMirrorTo_ = s->colorMirrorTo_;
        borderColor_ = s->borderColor_;
        font_->Assign(s->font_.get());
        useSystemFont_ = s->useSystemFont_;
        checkColor_ = s->checkColor_;
        checkColorTo_ = s->checkColorTo_;
        checkGradientDirection_ = s->checkGradientDirection_;
        radioColor_ = s->radioColor_;
        radioColorTo_ = s->radioColorTo_;
        radioBorder_ = s->radioBorder_;
        radioGradientDirection_ = s->radioGradientDirection_;
        return;
    }
    TGradientBar::Assign(source);
}

// ---- TRootItem ----------------------------------------------------------------------

TRootItem::TRootItem(TMenu* menu) : TGradientBar(menu), font_(MenuFontCopy()) {
    color_ = 0x00E5D7D7;
    colorTo_ = 0x00F7F2F2;
    SetGradientDirection(StyMenuUtil::gdHorizontal);
}

TRootItem::~TRootItem() = default;

// Indexes 0 to 3 map to selected colour, to, mirror and mirror-to. The header documents this
// mapping.
TColor TRootItem::GetSelectedColor(int index) const {
    return ColorAt(index, selectedColor_, selectedColorTo_, selectedColorMirror_, selectedColorMirrorTo_);
}

void TRootItem::SetSelectedColor(int index, TColor v) {
    ColorAt(index, selectedColor_, selectedColorTo_, selectedColorMirror_, selectedColorMirrorTo_) = v;
    // A changed root colour re-measures the menu rather than only repainting it.
    RemeasureMenu(Menu());
}

TColor TRootItem::GetHoverColor(int index) const {
    return ColorAt(index, hoverColor_, hoverColorTo_, hoverColorMirror_, hoverColorMirrorTo_);
}

// Hover colours use the same four-index layout and the same re-measure as the selected colours.
void TRootItem::SetHoverColor(int index, TColor v) {
    ColorAt(index, hoverColor_, hoverColorTo_, hoverColorMirror_, hoverColorMirrorTo_) = v;
    RemeasureMenu(Menu());
}

void TRootItem::SetFont(TFont* v) {
    font_->Assign(v);
    RemeasureMenu(Menu());
}

void TRootItem::SetUseSystemFont(bool v) {
    useSystemFont_ = v;
    RemeasureMenu(Menu());
}

// Copies the font, the system-font flag and the selected and hover settings from another
// TRootItem, then returns.
void TRootItem::Assign(const TPersistent* source) {
    if (auto* s = dynamic_cast<const TRootItem*>(source)) {
        font_->Assign(s->font_.get());
        useSystemFont_ = s->useSystemFont_;
        selectedColor_ = s->selectedColor_;
        selectedColorTo_ = s->selectedColorTo_;
        selectedGradientDirection_ = s->selectedGradientDirection_;
        selectedBorderColor_ = s->selectedBorderColor_;
        selectedTextColor_ = s->selectedTextColor_;
        hoverColor_ = s->hoverColor_;
        hoverColorTo_ = s->hoverColorTo_;
        hoverGradientDirection_ = s->hoverGradientDirection_;
        hoverBorderColor_ = s->hoverBorderColor_;
        hoverTextColor_ = s->hoverTextColor_;
        selectedColorMirror_ = s->selectedColorMirror_;
        selectedColorMirrorTo_ = s->selectedColorMirrorTo_;
        return;
    }
    TGradientBar::Assign(source);
}

// ---- TMenuGlyphs --------------------------------------------------------------------

const wchar_t* const SAdvSubMenuItem = L"ADVSUBMENUITEM";
// These names, like SAdvSubMenuItem above, are looked up as bitmap resources by LoadGlyph.
const wchar_t* const SAdvCheckItem = L"ADVCHECKITEM";
const wchar_t* const SAdvRadioItem = L"ADVRADIOITEM";

namespace {

// GetModuleHandleW(nullptr) gives the running executable's handle, so glyphs are loaded from the
// program's own resources.
std::unique_ptr<TBitmap> LoadGlyph(const wchar_t* name) {
    auto bmp = std::make_unique<TBitmap>();
    bmp->LoadFromResourceName(GetModuleHandleW(nullptr), name);
    // Glyphs are made transparent so their background does not cover the item they are drawn on.
    bmp->SetTransparent(true);
    return bmp;
}

}  // namespace

// All three glyphs are loaded while the object is constructed, before any menu refresh can read
// them.
TMenuGlyphs::TMenuGlyphs(TMenu* menu)
    : subMenu_(LoadGlyph(SAdvSubMenuItem)),
      check_(LoadGlyph(SAdvCheckItem)),
      radio_(LoadGlyph(SAdvRadioItem)),
      menu_(menu) {}

TMenuGlyphs::~TMenuGlyphs() = default;

void TMenuGlyphs::SetGlyph(TBitmap& glyph, TBitmap* v) {
    // The bitmap is copied into the owned glyph, so v stays the caller's.
    glyph.Assign(v);
    // Transparency is set again after Assign, so every glyph set from outside ends up transparent.
    glyph.SetTransparent(true);
    NotifyMenu(menu_);
}

void TMenuGlyphs::SetSubMenu(TBitmap* v) { SetGlyph(*subMenu_, v); }
void TMenuGlyphs::SetCheck(TBitmap* v) { SetGlyph(*check_, v); }
void TMenuGlyphs::SetRadio(TBitmap* v) { SetGlyph(*radio_, v); }

// Goes through the setters, so each of the three glyph copies triggers its own NotifyMenu.
void TMenuGlyphs::Assign(const TPersistent* source) {
    if (auto* s = dynamic_cast<const TMenuGlyphs*>(source)) {
        SetSubMenu(s->subMenu_.get());
        SetCheck(s->check_.get());
        SetRadio(s->radio_.get());
        return;
    }
    TPersistent::Assign(source);
}

// ---- TBarCaption --------------------------------------------------------------------

TBarCaption::TBarCaption(TMenu* menu) : font_(std::make_unique<TFont>()), menu_(menu) {
    // The default caption font is Tahoma 14, white, bold and italic, rather than a copy of the
    // menu font.
    font_->SetName(L"Tahoma");
    font_->SetSize(14);
    font_->SetColor(clWhite);
    font_->SetStyle(fsBold | fsItalic);
}

TBarCaption::~TBarCaption() = default;

void TBarCaption::SetFont(TFont* v) {
    font_->Assign(v);
    // A caption font change rebuilds the menu, which is a heavier refresh than the re-measure that
    // item fonts trigger.
    RebuildMenu(menu_);
}

void TBarCaption::Assign(const TPersistent* source) {
    if (auto* s = dynamic_cast<const TBarCaption*>(source)) {
        offsetY_ = s->offsetY_;
        alignment_ = s->alignment_;
        caption_ = s->caption_;
        font_->Assign(s->font_.get());
        shadowColor_ = s->shadowColor_;
        highlightColor_ = s->highlightColor_;
        depth_ = s->depth_;
        direction_ = s->direction_;
        return;
    }
    TPersistent::Assign(source);
}

// ---- TBackground --------------------------------------------------------------------

TBackground::TBackground(TMenu* menu) : TGradientBar(menu) {
    color_ = 0x00FFFAFD;
    colorTo_ = clNone;
}

TBackground::~TBackground() = default;

TPicture* TBackground::Image() {
    // The picture is created lazily on first read, so calling Image() can allocate one.
    if (!image_) image_ = std::make_unique<TPicture>();
    // Marking is redone on every read, because an Assign since the last read may have put a
    // different graphic in the picture.
    if (auto* bmp = dynamic_cast<TBitmap*>(image_->Graphic())) {
        bmp->SetTransparent(true);
        bmp->SetTransparentMode(tmAuto);
    }
    return image_.get();
}

void TBackground::SetImage(TPicture* v) {
    // A null argument frees the picture, so ImageIfAny returns null and HasPicture returns false
    // afterwards.
    if (v)
        Image()->Assign(v);
    else
        image_.reset();
    NotifyMenu(Menu());
}

// All three are needed: a picture object, a graphic inside it, and a graphic that is not empty.
bool TBackground::HasPicture() const { return image_ && image_->Graphic() && !image_->Graphic()->Empty(); }

TBitmap* TBackground::Bitmap() {
    if (!bitmap_) bitmap_ = std::make_unique<TBitmap>();
    return bitmap_.get();
}

// Returns the rect's top-left when there is no picture. Positions without a case here (tiled,
// stretched, XY) also keep the top-left.
void TBackground::CalcPicturePosition(const RECT& r, int& x, int& y) const {
    x = r.left;
    y = r.top;
    if (!HasPicture()) return;
    const int w = RectWidth(r), h = RectHeight(r);
    const int pw = image_->Graphic()->Width(), ph = image_->Graphic()->Height();
    switch (position_) {
        case bpTopLeft:
        case bpBottomLeft: x += offsetX_; break;
        case bpTopRight:
        // Right alignment: rect 100 wide at left 10 with picture width 40 and offset 0 gives x =
        // 10 + 100 - 40 = 70.
        case bpBottomRight: x += w + offsetX_ - pw; break;
        case bpTopCenter:
        case bpBottomCenter:
        // Centred: the same numbers give x = 10 + (100 - 40) / 2 = 40. The division truncates, so
        // odd leftovers shift the picture one pixel left.
        case bpCenter: x += (w - pw) / 2 + offsetX_; break;
        default: break;
    }
    switch (position_) {
        case bpTopLeft:
        case bpTopRight:
        case bpTopCenter: y += offsetY_; break;
        case bpBottomLeft:
        case bpBottomRight:
        // Bottom alignment: rect 50 high at top 20 with picture height 30 gives y = 20 + 50 - 30 =
        // 40.
        case bpBottomCenter: y += h + offsetY_ - ph; break;
        case bpCenter: y += (h - ph) / 2 + offsetY_; break;
        default: break;
    }
}

void TBackground::Assign(const TPersistent* source) {
    if (auto* s = dynamic_cast<const TBackground*>(source)) {
        // A source without a picture clears this one, so copying never leaves a stale image
        // behind.
        if (s->image_)
            Image()->Assign(s->image_.get());
        else
            image_.reset();
        offsetX_ = s->offsetX_;
        offsetY_ = s->offsetY_;
        position_ = s->position_;
        color_ = s->color_;
        colorTo_ = s->colorTo_;
        return;
    }
    TGradientBar::Assign(source);
}

void PaintBackground(TCanvas* canvas, RECT r, TBackground* background, bool paintColour) {
    // The margins shrink the painted area on every side. For example, a margin of 2 turns a 100 by
    // 20 rect into 96 by 16.
    InflateRect(&r, -background->MarginX(), -background->MarginY());
    TBitmap* cache = background->Bitmap();
    // Widths and heights are clamped at 0, so margins larger than the rect produce an empty cache
    // instead of a negative size.
    cache->SetSize(std::max(0, RectWidth(r)), std::max(0, RectHeight(r)));
    // The cache is resized on every call and reused between calls. Nothing is drawn when it is
    // empty.
    if (cache->Empty()) return;
    const bool hasPicture = background->HasPicture();
    TGraphic* picture = hasPicture ? background->ImageIfAny()->Graphic() : nullptr;
    const RECT whole{0, 0, cache->Width(), cache->Height()};
    // The colour is painted when there is no picture, when the picture is placed rather than tiled
    // or stretched (so it may not fill the area), or when the picture is transparent and lets the
    // colour show through.
    if (paintColour && (!hasPicture || (background->Position() != bpTiled && background->Position() != bpStretched) ||
                        picture->Transparent()))
        DrawGradient(nullptr, cache->Canvas(), whole, background->Color(), background->ColorTo(),
                     background->GradientDirection());
    if (hasPicture) {
        TCanvas* c = cache->Canvas();
        switch (background->Position()) {
            case bpTiled:
                // The size check keeps the loops from stepping by zero, which would never end.
                if (picture->Width() >= 1 && picture->Height() >= 1)
                    for (int y = 0; y < cache->Height(); y += picture->Height())
                        for (int x = 0; x < cache->Width(); x += picture->Width()) c->Draw(x, y, picture);
                break;
            case bpStretched: c->StretchDraw(whole, picture); break;
            // XY uses the offsets as cache coordinates, relative to the margin-reduced area, not
            // to the original r.
            case bpXY: c->Draw(background->OffsetX(), background->OffsetY(), picture); break;
            default: {
                int x = 0, y = 0;
                // whole starts at 0,0, so the computed position is inside the cache and not in
                // canvas coordinates.
                background->CalcPicturePosition(whole, x, y);
                c->Draw(x, y, picture);
                break;
            }
        }
    }
    // One draw copies the finished cache onto the canvas at the shrunk rect's corner.
    canvas->Draw(r.left, r.top, cache);
}

// ---- TSideBar -----------------------------------------------------------------------

TSideBar::TSideBar(TMenu* menu)
    : TBarCaption(menu),
      background_(std::make_unique<TBackground>(menu)),
      image_(std::make_unique<TBackground>(menu)) {}

TSideBar::~TSideBar() = default;

void TSideBar::SetBackground(TBackground* v) {
    background_->Assign(v);
    // The cache bitmap is made transparent only when the new background's picture holds a bitmap
    // graphic.
    if (background_->ImageIfAny() && dynamic_cast<TBitmap*>(background_->ImageIfAny()->Graphic()))
        background_->Bitmap()->SetTransparent(true);
    RebuildMenu(Menu());
}

void TSideBar::SetImage(TBackground* v) {
    image_->Assign(v);
    RebuildMenu(Menu());
}

// Both owned backgrounds are repointed too, so their own refreshes reach the new menu.
void TSideBar::SetMenu(TMenu* menu) {
    TBarCaption::SetMenu(menu);
    background_->SetMenu(menu);
    image_->SetMenu(menu);
}

// Copies the side-bar fields first. Unlike most Assign methods here, it then always continues to
// TBarCaption::Assign, which copies the caption settings from a TSideBar source.
void TSideBar::Assign(const TPersistent* source) {
    if (auto* s = dynamic_cast<const TSideBar*>(source)) {
        visible_ = s->visible_;
        image_->Assign(s->image_.get());
        background_->Assign(s->background_.get());
        position_ = s->position_;
        size_ = s->size_;
        splitterWidth_ = s->splitterWidth_;
        splitterMargin_ = s->splitterMargin_;
        splitterGradientWidth_ = s->splitterGradientWidth_;
        splitterGradientType_ = s->splitterGradientType_;
        borderColor_ = s->borderColor_;
    }
    TBarCaption::Assign(source);
}

// ---- TSeparator ---------------------------------------------------------------------

TSeparator::TSeparator(TMenu* menu) : TGradientBar(menu) {
    color_ = 0x008F6D6E;
    colorTo_ = clNone;
    SetGradientDirection(StyMenuUtil::gdHorizontal);
}

// Copies the separator's own fields, then always continues to TGradientBar::Assign for the colours
// and direction.
void TSeparator::Assign(const TPersistent* source) {
    if (auto* s = dynamic_cast<const TSeparator*>(source)) {
        width_ = s->width_;
        gradientType_ = s->gradientType_;
        gradientWidth_ = s->gradientWidth_;
        margin_ = s->margin_;
    }
    TGradientBar::Assign(source);
}

// ---- TButtonAppearance --------------------------------------------------------------

namespace {

bool KernelHasLocaleInfoEx() {
    HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    // GetModuleHandleW only finds kernel32 if it is already loaded and never loads it. A missing
    // module or a missing export both give false.
    return kernel && GetProcAddress(kernel, "GetLocaleInfoEx") != nullptr;
}

}  // namespace

// This is a function pointer rather than a direct call, so the check can be replaced; by default
// it points at the real kernel32 lookup.
bool (*HasLocaleInfoEx)() = &KernelHasLocaleInfoEx;

TButtonAppearance::TButtonAppearance() : captionFont_(MenuFontCopy()) { ApplyCaptionFontName(); }

TButtonAppearance::~TButtonAppearance() = default;

// Segoe UI is chosen when GetLocaleInfoEx is exported, otherwise Tahoma.
void TButtonAppearance::ApplyCaptionFontName() { captionFont_->SetName(HasLocaleInfoEx() ? L"Segoe UI" : L"Tahoma"); }

void TButtonAppearance::Store(TColor& field, TColor v) {
    // Storing an equal colour returns early, so OnChange fires only on real changes.
    if (field == v) return;
    field = v;
    OnChange(this);
}

void TButtonAppearance::SetGradientDirection(StyMenuUtil::TGradientDirection v) {
    if (gradientDirection_ == v) return;
    gradientDirection_ = v;
    OnChange(this);
}

void TButtonAppearance::SetCaptionFont(TFont* v) {
    // Unlike the colour setters, this fires OnChange even when the font is unchanged.
    captionFont_->Assign(v);
    OnChange(this);
}

void TButtonAppearance::SetUseSystemFont(bool v) {
    if (useSystemFont_ == v) return;
    useSystemFont_ = v;
    // Turning the flag on resets the caption font's name. Turning it off keeps whatever name the
    // font has, and neither case fires OnChange.
    if (v) ApplyCaptionFontName();
}

// Copies the nine colours and the gradient direction from another TButtonAppearance, without going
// through Store, so OnChange does not fire.
void TButtonAppearance::Assign(const TPersistent* source) {
    if (auto* s = dynamic_cast<const TButtonAppearance*>(source)) {
        color_ = s->color_;
        colorTo_ = s->colorTo_;
        downColor_ = s->downColor_;
        downColorTo_ = s->downColorTo_;
        hoverColor_ = s->hoverColor_;
        hoverColorTo_ = s->hoverColorTo_;
        borderColor_ = s->borderColor_;
        downBorderColor_ = s->downBorderColor_;
        hoverBorderColor_ = s->hoverBorderColor_;
        gradientDirection_ = s->gradientDirection_;
        return;
    }
    TPersistent::Assign(source);
}
