// The appearance settings a menu styler owns: gradient bars for the icon
// column, the selected item, the menu-bar items and the background, the
// separator, the side bar and its caption, the glyphs and the button look.
// Each keeps the menu it serves (not owned) so that a change reaches it.
#pragma once

#include <memory>
#include <string>

#include "controls/menus/StyMenuUtil.h"
#include "toolkit/core/Persistent.h"
#include "toolkit/graphics/Bitmap.h"
#include "toolkit/graphics/Picture.h"
#include "toolkit/windows/ControlTypes.h"

class TMenu;

enum TSideBarPosition { spLeft, spRight };
enum TSideBarVisibleIn { viFirstVisible, viFirstLevel, viAnyLevel };
enum TDirection { dDownToUp, dUpToDown };
// PaintBackground handles bpTiled, bpStretched and bpXY itself. The other seven values are placed
// by TBackground::CalcPicturePosition.
enum TBackgroundPosition {
    bpTopLeft,
    bpTopRight,
    bpBottomLeft,
    bpBottomRight,
    bpTopCenter,
    bpBottomCenter,
    bpTiled,
    bpStretched,
    bpCenter,
    bpXY
};
enum TGlyphPosition { gpLeft, gpRight };

// Ways a change reaches the served menu.
void NotifyMenu(TMenu* menu);
// Like NotifyMenu, but the refresh rebuilds the menu.
void RebuildMenu(TMenu* menu);
// Like NotifyMenu, but the refresh re-measures items.
void RemeasureMenu(TMenu* menu);

// A two-colour gradient with a direction, tied to the menu that refreshes when settings change.
// The menu pointer is not owned and may be repointed with SetMenu.
class TGradientBar : public TPersistent {
public:
    // Only stores the menu. Subclass constructors overwrite color_ and colorTo_ afterwards to set
    // their own defaults.
    explicit TGradientBar(TMenu* menu);

    // Index 0 is Color, index 1 ColorTo.
    TColor GetColor(int index) const;
    void SetColor(int index, TColor value);
    TColor Color() const { return color_; }
    // Routes through index 0 of the indexed setter, just as SetColorTo uses index 1.
    void SetColor(TColor v) { SetColor(0, v); }
    TColor ColorTo() const { return colorTo_; }
    void SetColorTo(TColor v) { SetColor(1, v); }
    StyMenuUtil::TGradientDirection GradientDirection() const { return gradientDirection_; }
    // Stores the direction without refreshing the menu.
    void SetGradientDirection(StyMenuUtil::TGradientDirection v) { gradientDirection_ = v; }
    TMenu* Menu() const { return menu_; }
    // Repoints the bar at another menu without notifying either menu.
    void SetMenu(TMenu* menu) { menu_ = menu; }

    void Assign(const TPersistent* source) override;

protected:
    // Protected so subclass constructors and Assign methods can set the colours directly.
    TColor color_ = 0x00D8BDAF;
    TColor colorTo_ = clNone;

private:
    // Private, so subclasses change the direction only through SetGradientDirection.
    StyMenuUtil::TGradientDirection gradientDirection_ = StyMenuUtil::gdVertical;
    // Not owned and never deleted here. It is used only to route refreshes.
    TMenu* menu_;
};

// A gradient bar that also colours the check and radio marks drawn on it:
// the icon bar's and the selected item's marks share one set of settings.
class TCheckRadioBar : public TGradientBar {
public:
    // markColor becomes both the initial check colour and the initial radio colour.
    TCheckRadioBar(TMenu* menu, TColor markColor);

    TColor GetCheckColor(int index) const;
    // Index 0 or 1, as in GetCheckColor. Unlike the border and direction setters, this one
    // notifies the menu.
    void SetCheckColor(int index, TColor v);
    TColor CheckColor() const { return checkColor_; }
    TColor CheckColorTo() const { return checkColorTo_; }
    TColor GetRadioColor(int index) const;
    // Same indexing and notification as SetCheckColor, applied to the radio colours.
    void SetRadioColor(int index, TColor v);
    TColor RadioColor() const { return radioColor_; }
    TColor RadioColorTo() const { return radioColorTo_; }
    TColor CheckBorder() const { return checkBorder_; }
    void SetCheckBorder(TColor v) { checkBorder_ = v; }
    TColor RadioBorder() const { return radioBorder_; }
    void SetRadioBorder(TColor v) { radioBorder_ = v; }
    StyMenuUtil::TGradientDirection CheckGradientDirection() const { return checkGradientDirection_; }
    void SetCheckGradientDirection(StyMenuUtil::TGradientDirection v) { checkGradientDirection_ = v; }
    StyMenuUtil::TGradientDirection RadioGradientDirection() const { return radioGradientDirection_; }
    void SetRadioGradientDirection(StyMenuUtil::TGradientDirection v) { radioGradientDirection_ = v; }

protected:
    // The mark fields are protected so TIconBar::Assign and TSelectedItem::Assign can copy them
    // directly.
    TColor radioBorder_ = 0x006F4B4B;
    TColor checkBorder_ = 0x006F4B4B;
    TColor radioColor_;
    TColor radioColorTo_ = clNone;
    TColor checkColor_;
    TColor checkColorTo_ = clNone;
    StyMenuUtil::TGradientDirection checkGradientDirection_ = StyMenuUtil::gdVertical;
    StyMenuUtil::TGradientDirection radioGradientDirection_ = StyMenuUtil::gdVertical;
};

// The icon column's settings, with a horizontal gradient and default check and radio colours set
// by its constructor.
class TIconBar : public TCheckRadioBar {
public:
    explicit TIconBar(TMenu* menu);

    TColor SeparatorColor() const { return separatorColor_; }
    void SetSeparatorColor(TColor v) { separatorColor_ = v; }
    // At least 16 whenever it is set through SetSize; the default is 24.
    int Size() const { return size_; }
    // Never below 16; re-measures the menu.
    void SetSize(int v);

    // Copies mark settings, size and separator colour from another TIconBar. Other sources go to
    // TGradientBar::Assign.
    void Assign(const TPersistent* source) override;

private:
    bool drawn_ = false;
    int size_ = 24;
    TColor separatorColor_ = clNone;
};

// Settings for a highlighted item: gradient, mirror colours, border, marks and two owned fonts
// taken from the screen menu font.
class TSelectedItem : public TCheckRadioBar {
public:
    explicit TSelectedItem(TMenu* menu);
    ~TSelectedItem() override;

    TColor BorderColor() const { return borderColor_; }
    void SetBorderColor(TColor v) { borderColor_ = v; }
    TColor ColorMirror() const { return colorMirror_; }
    void SetColorMirror(TColor v) { colorMirror_ = v; }
    TColor ColorMirrorTo() const { return colorMirrorTo_; }
    void SetColorMirrorTo(TColor v) { colorMirrorTo_ = v; }
    TFont* Font() const { return font_.get(); }
    // Copies v into the owned font and re-measures the menu; v stays the caller's.
    void SetFont(TFont* v);
    TFont* NotesFont() const { return notesFont_.get(); }
    // Same copy and re-measure as SetFont, applied to the notes font.
    void SetNotesFont(TFont* v);
    bool UseSystemFont() const { return useSystemFont_; }
    // Re-measures the menu, whatever the value.
    void SetUseSystemFont(bool v);

    // Copies selected-item settings from another TSelectedItem. Other sources go to
    // TGradientBar::Assign.
    void Assign(const TPersistent* source) override;

private:
    TColor borderColor_ = 0x006F4B4B;
    // Owned, and created with the menu font's size.
    std::unique_ptr<TFont> font_;
    bool useSystemFont_ = true;
    TColor colorMirror_ = clNone;
    TColor colorMirrorTo_ = clNone;
    // Owned, and created two sizes smaller than the menu font.
    std::unique_ptr<TFont> notesFont_;
};

// Menu-bar item settings: its own gradient, plus four-colour sets for the selected and hover
// states, text and border colours, and an owned font.
class TRootItem : public TGradientBar {
public:
    explicit TRootItem(TMenu* menu);
    ~TRootItem() override;

    // 0 SelectedColor, 1 SelectedColorTo, 2 SelectedColorMirror, 3 SelectedColorMirrorTo.
    TColor GetSelectedColor(int index) const;
    // Writes through the same index map as the getter, then re-measures the menu.
    void SetSelectedColor(int index, TColor v);
    TColor SelectedColor() const { return selectedColor_; }
    TColor SelectedColorTo() const { return selectedColorTo_; }
    TColor SelectedColorMirror() const { return selectedColorMirror_; }
    TColor SelectedColorMirrorTo() const { return selectedColorMirrorTo_; }
    // The same indexes for the hover colours.
    TColor GetHoverColor(int index) const;
    // Writes a hover colour by index and re-measures the menu.
    void SetHoverColor(int index, TColor v);
    TColor HoverColor() const { return hoverColor_; }
    TColor HoverColorTo() const { return hoverColorTo_; }
    TColor HoverColorMirror() const { return hoverColorMirror_; }
    TColor HoverColorMirrorTo() const { return hoverColorMirrorTo_; }
    StyMenuUtil::TGradientDirection SelectedGradientDirection() const { return selectedGradientDirection_; }
    void SetSelectedGradientDirection(StyMenuUtil::TGradientDirection v) { selectedGradientDirection_ = v; }
    StyMenuUtil::TGradientDirection HoverGradientDirection() const { return hoverGradientDirection_; }
    void SetHoverGradientDirection(StyMenuUtil::TGradientDirection v) { hoverGradientDirection_ = v; }
    TColor SelectedBorderColor() const { return selectedBorderColor_; }
    void SetSelectedBorderColor(TColor v) { selectedBorderColor_ = v; }
    TColor SelectedTextColor() const { return selectedTextColor_; }
    void SetSelectedTextColor(TColor v) { selectedTextColor_ = v; }
    TColor HoverBorderColor() const { return hoverBorderColor_; }
    void SetHoverBorderColor(TColor v) { hoverBorderColor_ = v; }
    TColor HoverTextColor() const { return hoverTextColor_; }
    void SetHoverTextColor(TColor v) { hoverTextColor_ = v; }
    TFont* Font() const { return font_.get(); }
    // Copies v into the owned font and re-measures the menu.
    void SetFont(TFont* v);
    bool UseSystemFont() const { return useSystemFont_; }
    // Re-measures the menu, whatever the value.
    void SetUseSystemFont(bool v);

    // Copies font and state colours from another TRootItem. Other sources go to
    // TGradientBar::Assign.
    void Assign(const TPersistent* source) override;

private:
    // Owned copy of the screen menu font, made in the constructor.
    std::unique_ptr<TFont> font_;
    TColor selectedBorderColor_ = 0x00947C7C;
    TColor selectedTextColor_ = clWindowText;
    bool useSystemFont_ = true;
    TColor hoverTextColor_ = clWindowText;
    TColor hoverBorderColor_ = 0x006F4B4B;
    TColor selectedColor_ = 0x00F2E8E8;
    TColor selectedColorTo_ = 0x00CDB8B9;
    TColor selectedColorMirror_ = clNone;
    TColor selectedColorMirrorTo_ = clNone;
    TColor hoverColor_ = 0x00CFF6FF;
    TColor hoverColorTo_ = 0x009DD8FF;
    TColor hoverColorMirror_ = clNone;
    TColor hoverColorMirrorTo_ = clNone;
    StyMenuUtil::TGradientDirection hoverGradientDirection_ = StyMenuUtil::gdVertical;
    StyMenuUtil::TGradientDirection selectedGradientDirection_ = StyMenuUtil::gdVertical;
};

// Resource names of the default glyphs.
extern const wchar_t* const SAdvSubMenuItem;
extern const wchar_t* const SAdvCheckItem;
extern const wchar_t* const SAdvRadioItem;

// Three owned bitmaps for the submenu arrow, check mark and radio mark. Each is loaded from
// resources at construction, and each setter copies into it and notifies the menu.
class TMenuGlyphs : public TPersistent {
public:
    explicit TMenuGlyphs(TMenu* menu);
    ~TMenuGlyphs() override;

    // The bitmap stays owned here, so callers must not free it.
    TBitmap* SubMenu() const { return subMenu_.get(); }
    void SetSubMenu(TBitmap* v);
    TBitmap* Check() const { return check_.get(); }
    void SetCheck(TBitmap* v);
    TBitmap* Radio() const { return radio_.get(); }
    void SetRadio(TBitmap* v);
    TMenu* Menu() const { return menu_; }
    // Repoints the glyphs at another menu without notifying either one.
    void SetMenu(TMenu* menu) { menu_ = menu; }

    void Assign(const TPersistent* source) override;

private:
    // The shared step for the three setters: copy into glyph, mark it transparent, notify the
    // menu.
    void SetGlyph(TBitmap& glyph, TBitmap* v);

    std::unique_ptr<TBitmap> subMenu_;
    std::unique_ptr<TBitmap> check_;
    std::unique_ptr<TBitmap> radio_;
    // Not owned. It is used only for NotifyMenu.
    TMenu* menu_;
};

// Caption text and its 3-D look for a bar. Only a font change refreshes the menu; the plain
// setters just store their value.
class TBarCaption : public TPersistent {
public:
    explicit TBarCaption(TMenu* menu);
    ~TBarCaption() override;

    const std::wstring& Caption() const { return caption_; }
    // Stores the text without refreshing the menu.
    void SetCaption(const std::wstring& v) { caption_ = v; }
    TFont* Font() const { return font_.get(); }
    // Copies v into the owned font and rebuilds the menu.
    void SetFont(TFont* v);
    // Has no setter here. It is changed only by Assign, and its default is 6.
    int OffsetY() const { return offsetY_; }
    TDirection Direction() const { return direction_; }
    void SetDirection(TDirection v) { direction_ = v; }
    TColor ShadowColor() const { return shadowColor_; }
    void SetShadowColor(TColor v) { shadowColor_ = v; }
    TColor HighlightColor() const { return highlightColor_; }
    void SetHighlightColor(TColor v) { highlightColor_ = v; }
    int Depth() const { return depth_; }
    void SetDepth(int v) { depth_ = v; }
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment v) { alignment_ = v; }
    TMenu* Menu() const { return menu_; }
    // Virtual so that TSideBar can pass the new menu on to its two backgrounds as well.
    virtual void SetMenu(TMenu* menu) { menu_ = menu; }

    // Copies caption, font, offset, alignment and 3-D settings from another TBarCaption. Other
    // sources go to TPersistent::Assign.
    void Assign(const TPersistent* source) override;

private:
    std::wstring caption_;
    // Owned, and never null after construction.
    std::unique_ptr<TFont> font_;
    int offsetY_ = 6;
    TDirection direction_ = dDownToUp;
    TColor shadowColor_ = clNone;
    TColor highlightColor_ = clNone;
    int depth_ = 1;
    TAlignment alignment_ = taLeftJustify;
    // Not owned. It is used only to rebuild the menu after a font change.
    TMenu* menu_;
};

// A gradient plus an optional picture placed by position and offsets, painted through an owned
// cache bitmap by PaintBackground.
class TBackground : public TGradientBar {
public:
    explicit TBackground(TMenu* menu);
    ~TBackground() override;

    // Created on first read; a bitmap picture is marked transparent.
    TPicture* Image();
    // Null clears and frees the picture.
    void SetImage(TPicture* v);
    // The picture without creating it (null when there is none).
    TPicture* ImageIfAny() const { return image_.get(); }
    // True only when a picture exists and holds a non-empty graphic.
    bool HasPicture() const;
    int OffsetX() const { return offsetX_; }
    void SetOffsetX(int v) { offsetX_ = v; }
    int OffsetY() const { return offsetY_; }
    void SetOffsetY(int v) { offsetY_ = v; }
    TBackgroundPosition Position() const { return position_; }
    void SetPosition(TBackgroundPosition v) { position_ = v; }
    // PaintBackground shrinks the area by MarginX on the left and right, and by MarginY on the top
    // and bottom.
    int MarginX() const { return marginX_; }
    void SetMarginX(int v) { marginX_ = v; }
    int MarginY() const { return marginY_; }
    void SetMarginY(int v) { marginY_ = v; }
    // The render cache, created on first use.
    TBitmap* Bitmap();

    // Top-left position of the picture in r.
    void CalcPicturePosition(const RECT& r, int& x, int& y) const;

    // Copies the picture (or clears it), offsets, position and both colours from another
    // TBackground. Other sources go to TGradientBar::Assign.
    void Assign(const TPersistent* source) override;

private:
    // Stays null until Image() is read or an assigned source has a picture.
    std::unique_ptr<TPicture> image_;
    int offsetX_ = 0;
    int offsetY_ = 0;
    TBackgroundPosition position_ = bpCenter;
    int marginX_ = 0;
    int marginY_ = 0;
    // Resized to the painted area on every PaintBackground call.
    std::unique_ptr<TBitmap> bitmap_;
};

// A caption bar beside the menu, with two owned backgrounds (Background and Image) sharing the
// caption's menu.
class TSideBar : public TBarCaption {
public:
    explicit TSideBar(TMenu* menu);
    ~TSideBar() override;

    bool Visible() const { return visible_; }
    void SetVisible(bool v) { visible_ = v; }
    TSideBarVisibleIn VisibleIn() const { return visibleIn_; }
    void SetVisibleIn(TSideBarVisibleIn v) { visibleIn_ = v; }
    TBackground* Background() const { return background_.get(); }
    // Copies v's settings into the owned background and rebuilds the menu; v stays the caller's.
    void SetBackground(TBackground* v);
    // Returns a second TBackground, not a TPicture. Its own picture is reached through ImageIfAny
    // or Image.
    TBackground* Image() const { return image_.get(); }
    // Copies v into the owned image background and rebuilds the menu.
    void SetImage(TBackground* v);
    // Has no setter here. It is changed only by Assign.
    TSideBarPosition Position() const { return position_; }
    int Size() const { return size_; }
    void SetSize(int v) { size_ = v; }
    int SplitterWidth() const { return splitterWidth_; }
    void SetSplitterWidth(int v) { splitterWidth_ = v; }
    int SplitterMargin() const { return splitterMargin_; }
    void SetSplitterMargin(int v) { splitterMargin_ = v; }
    int SplitterGradientWidth() const { return splitterGradientWidth_; }
    void SetSplitterGradientWidth(int v) { splitterGradientWidth_ = v; }
    TGradientType SplitterGradientType() const { return splitterGradientType_; }
    void SetSplitterGradientType(TGradientType v) { splitterGradientType_ = v; }
    TColor BorderColor() const { return borderColor_; }
    void SetBorderColor(TColor v) { borderColor_ = v; }
    TColor SplitterColor() const { return splitterColor_; }
    void SetSplitterColor(TColor v) { splitterColor_ = v; }
    TColor SplitterColorTo() const { return splitterColorTo_; }
    void SetSplitterColorTo(TColor v) { splitterColorTo_ = v; }
    int PopupHeight() const { return popupHeight_; }
    void SetPopupHeight(int v) { popupHeight_ = v; }
    // Also repoints both owned backgrounds, so refreshes they trigger reach the same menu.
    void SetMenu(TMenu* menu) override;

    // Copies side-bar fields when the source is a TSideBar, then always applies
    // TBarCaption::Assign.
    void Assign(const TPersistent* source) override;

private:
    bool visible_ = false;
    // Owned and created in the constructor, so never null.
    std::unique_ptr<TBackground> background_;
    std::unique_ptr<TBackground> image_;
    int splitterWidth_ = 1;
    TSideBarPosition position_ = spLeft;
    int size_ = 24;
    int splitterMargin_ = 0;
    int splitterGradientWidth_ = 0;
    TGradientType splitterGradientType_ = gtBoth;
    TColor borderColor_ = 0x00A19D9D;
    TColor splitterColor_ = 0x00808080;
    // Declared default clNone, but it starts at 0: stored forms say clBlack.
    TColor splitterColorTo_ = 0;
    TSideBarVisibleIn visibleIn_ = viFirstVisible;
    int popupHeight_ = 0;
};

// Settings for the separator line: gradient colours and direction from the base, plus width,
// gradient type and width, and margin.
class TSeparator : public TGradientBar {
public:
    explicit TSeparator(TMenu* menu);

    int Width() const { return width_; }
    void SetWidth(int v) { width_ = v; }
    TGradientType GradientType() const { return gradientType_; }
    void SetGradientType(TGradientType v) { gradientType_ = v; }
    int GradientWidth() const { return gradientWidth_; }
    void SetGradientWidth(int v) { gradientWidth_ = v; }
    int Margin() const { return margin_; }
    void SetMargin(int v) { margin_ = v; }

    // Copies its own fields from another TSeparator, then always applies TGradientBar::Assign for
    // the colours.
    void Assign(const TPersistent* source) override;

private:
    TGradientType gradientType_ = gtBoth;
    int gradientWidth_ = 0;
    int margin_ = 2;
    int width_ = 1;
};

// Whether kernel32 exports GetLocaleInfoEx; tests replace it.
extern bool (*HasLocaleInfoEx)();

// Button colours and caption font. It has no menu and reports changes only through OnChange.
class TButtonAppearance : public TPersistent {
public:
    TButtonAppearance();
    ~TButtonAppearance() override;

    TColor Color() const { return color_; }
    // Each colour setter goes through Store, so an unchanged value does not fire OnChange.
    void SetColor(TColor v) { Store(color_, v); }
    TColor ColorTo() const { return colorTo_; }
    void SetColorTo(TColor v) { Store(colorTo_, v); }
    TColor DownColor() const { return downColor_; }
    void SetDownColor(TColor v) { Store(downColor_, v); }
    TColor DownColorTo() const { return downColorTo_; }
    void SetDownColorTo(TColor v) { Store(downColorTo_, v); }
    TColor HoverColor() const { return hoverColor_; }
    void SetHoverColor(TColor v) { Store(hoverColor_, v); }
    TColor HoverColorTo() const { return hoverColorTo_; }
    void SetHoverColorTo(TColor v) { Store(hoverColorTo_, v); }
    TColor BorderColor() const { return borderColor_; }
    void SetBorderColor(TColor v) { Store(borderColor_, v); }
    TColor DownBorderColor() const { return downBorderColor_; }
    void SetDownBorderColor(TColor v) { Store(downBorderColor_, v); }
    TColor HoverBorderColor() const { return hoverBorderColor_; }
    void SetHoverBorderColor(TColor v) { Store(hoverBorderColor_, v); }
    StyMenuUtil::TGradientDirection GradientDirection() const { return gradientDirection_; }
    // Fires OnChange only when the direction actually changes.
    void SetGradientDirection(StyMenuUtil::TGradientDirection v);
    TFont* CaptionFont() const { return captionFont_.get(); }
    // Copies v into the owned caption font and always fires OnChange.
    void SetCaptionFont(TFont* v);
    bool UseSystemFont() const { return useSystemFont_; }
    // Turning the flag on resets the font name via ApplyCaptionFontName. It never fires OnChange.
    void SetUseSystemFont(bool v);

    void Assign(const TPersistent* source) override;

    // Called with this appearance as the sender.
    TNotifyEvent OnChange;

private:
    // Writes v into field and fires OnChange, unless the value is already equal.
    void Store(TColor& field, TColor v);
    // Sets the caption font's name from HasLocaleInfoEx. It is called by the constructor and when
    // UseSystemFont is turned on.
    void ApplyCaptionFontName();

    TColor hoverColor_ = 0x00D2BDB6;
    TColor colorTo_ = clNone;
    TColor color_ = clNone;
    TColor hoverColorTo_ = clNone;
    TColor downColorTo_ = clNone;
    TColor downColor_ = 0x00B59285;
    TColor downBorderColor_ = 0x006A240A;
    TColor borderColor_ = clNone;
    TColor hoverBorderColor_ = 0x006A240A;
    StyMenuUtil::TGradientDirection gradientDirection_ = StyMenuUtil::gdVertical;
    // Owned copy of the screen menu font, renamed by ApplyCaptionFontName in the constructor.
    std::unique_ptr<TFont> captionFont_;
    TGlyphPosition glyphPosition_ = gpLeft;
    bool useSystemFont_ = true;
};

// Draws the background's colour and picture into r, composed first in the
// background's cache bitmap so that the menu shows it in one piece.
void PaintBackground(TCanvas* canvas, RECT r, TBackground* background, bool paintColour);
