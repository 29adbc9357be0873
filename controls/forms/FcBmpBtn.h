// The bitmap button: a push button painted from a set of state bitmaps in
// one of six sizing modes, with an optional engraved caption, toggle groups
// and sizing to its caption. The bitmap set also serves the combo box.
#pragma once

#include <memory>
#include <string>

#include "controls/forms/FcCommon.h"
#include "toolkit/graphics/Bitmap.h"
#include "toolkit/graphics/DrawHelpers.h"
#include "toolkit/windows/Controls.h"

// Sent to the buttons of a parent when one of a group goes down.
constexpr UINT CM_BMPBUTTONPRESSED = 0x2420;

// The state bitmaps of a button (and the glyph and bevel bitmaps of the
// combo box button). Any change of any of them fires OnChange.
class TFcButtonBitmaps : public TPersistent {
public:
    TFcButtonBitmaps();
    ~TFcButtonBitmaps() override;

    TBitmap* Up() const { return up_.get(); }
    // The setters copy the given image into the set's own bitmap through Assign rather than
    // keeping the pointer, so the set keeps ownership of every bitmap it hands out.
    virtual void SetUp(TBitmap* v) { up_->Assign(v); }
    TBitmap* UpAndFocused() const { return upAndFocused_.get(); }
    virtual void SetUpAndFocused(TBitmap* v) { upAndFocused_->Assign(v); }
    TBitmap* Disabled() const { return disabled_.get(); }
    virtual void SetDisabled(TBitmap* v) { disabled_->Assign(v); }
    TBitmap* Down() const { return down_.get(); }
    virtual void SetDown(TBitmap* v) { down_->Assign(v); }
    TBitmap* DownAndFocused() const { return downAndFocused_.get(); }
    virtual void SetDownAndFocused(TBitmap* v) { downAndFocused_->Assign(v); }
    TBitmap* StayDown() const { return stayDown_.get(); }
    virtual void SetStayDown(TBitmap* v) { stayDown_->Assign(v); }
    TBitmap* Hot() const { return hot_.get(); }
    virtual void SetHot(TBitmap* v) { hot_->Assign(v); }
    TBitmap* HotAndFocused() const { return hotAndFocused_.get(); }
    virtual void SetHotAndFocused(TBitmap* v) { hotAndFocused_->Assign(v); }
    TColor TransparentColor() const { return transparentColor_; }
    // Unlike the bitmap setters, this one is defined out of line.
    virtual void SetTransparentColor(TColor v);
    TBitmap* GlyphUP() const { return glyphUp_.get(); }
    virtual void SetGlyphUP(TBitmap* v) { glyphUp_->Assign(v); }
    TBitmap* GlyphDisabled() const { return glyphDisabled_.get(); }
    // The three glyph setters that follow are not virtual, unlike the other setters in the set.
    void SetGlyphDisabled(TBitmap* v) { glyphDisabled_->Assign(v); }
    TBitmap* GlyphDown() const { return glyphDown_.get(); }
    void SetGlyphDown(TBitmap* v) { glyphDown_->Assign(v); }
    TBitmap* GlyphHot() const { return glyphHot_.get(); }
    void SetGlyphHot(TBitmap* v) { glyphHot_->Assign(v); }
    TBitmap* BevelUp() const { return bevelUp_.get(); }
    virtual void SetBevelUp(TBitmap* v) { bevelUp_->Assign(v); }

    TNotifyEvent OnChange;

private:
    // Has the TNotifyEvent shape (a sender argument), the same shape as OnChange.
    void BitmapChanged(TObject* sender);
    std::unique_ptr<TBitmap> NewBitmap();

    // Owned by the set, so the getters return raw pointers that stay valid only as long as the set
    // does.
    std::unique_ptr<TBitmap> up_, upAndFocused_, disabled_, down_, downAndFocused_, stayDown_, hot_, hotAndFocused_;
    // Starts as clOlive until SetTransparentColor is called.
    TColor transparentColor_ = clOlive;
    std::unique_ptr<TBitmap> glyphUp_, glyphDisabled_, glyphDown_, glyphHot_, bevelUp_;
};

// A bitmap of the set counts when it holds an image.
inline bool HasImage(const TBitmap* b) { return b && !b->Empty(); }

// Six sizing modes; bszButtonToBitmap is the default for a new button.
enum TBtnSize { bszNeither, bszSmartScale, bszButtonToBitmap, bszStretchToButton, bszTileToButton, bszCheckBox };
enum TButtonBorder { bbNone, bbSingle, bbButton };

using TOnDrawText = TEvent<TObject*, TCanvas*, RECT&, RECT&>;
using TOnAfterDraw = TEvent<TObject*, TCanvas*, RECT&, RECT&>;

// Live buttons, and the stay-down pattern they share (made on first need).
extern int BmpButtonCount;
TBitmap* DownPatternBitmap();

class TFcBmpButton : public TCustomControl {
public:
    explicit TFcBmpButton(TComponent* owner);
    ~TFcBmpButton() override;

    // Both take the caption text as an argument, so a width can be measured for text other than
    // the current caption.
    int CalcAutoSizeWidth(const std::wstring& text);
    RECT CalcAutoWidthRect(const std::wstring& text);
    // The always flag lets a caller request a resize even when the usual condition for resizing
    // does not hold.
    void AdjustBounds(bool always);

    int UnFocusMargin() const { return unFocusMargin_; }
    void SetUnFocusMargin(int v) { unFocusMargin_ = v; }
    int SmartBorderWidth() const { return smartBorderWidth_; }
    // Unlike SetUnFocusMargin, which only stores the value, this setter is defined out of line.
    void SetSmartBorderWidth(int v);
    void SetAutoSize(bool v) override;
    TColor GraveTextColor() const { return graveTextColor_; }
    void SetGraveTextColor(TColor v);
    bool GraveText() const { return graveText_; }
    void SetGraveText(bool v);
    bool GraveOffsetDown() const { return graveOffsetDown_; }
    void SetGraveOffsetDown(bool v);
    int Margin2() const { return margin2_; }
    virtual void SetMargin2(int v);
    int Margin3() const { return margin3_; }
    virtual void SetMargin3(int v);
    int MarginV() const { return marginV_; }
    virtual void SetMarginV(int v);
    int GroupIndex() const { return groupIndex_; }
    virtual void SetGroupIndex(int v);
    TFcButtonBitmaps* Bitmaps() const { return bitmaps_.get(); }
    // Takes a raw pointer, but the button keeps its own TFcButtonBitmaps in bitmaps_.
    void SetBitmaps(TFcButtonBitmaps* v);
    bool Down() const { return down_; }
    virtual void SetDown(bool v);
    int CaptionDownOffset() const { return captionDownOffset_; }
    virtual void SetCaptionDownOffset(int v);
    bool AllowAllUp() const { return allowAllUp_; }
    virtual void SetAllowAllUp(bool v);
    TButtonLayout Layout() const { return layout_; }
    virtual void SetLayout(TButtonLayout v);
    int Spacing() const { return spacing_; }
    virtual void SetSpacing(int v);
    int Margin() const { return margin_; }
    virtual void SetMargin(int v);
    TButtonStyle ButtonStyle() const { return buttonStyle_; }
    virtual void SetButtonStyle(TButtonStyle v);
    TButtonBorder ButtonBorder() const { return buttonBorder_; }
    virtual void SetButtonBorder(TButtonBorder v);
    TBtnSize ButtonSize() const { return buttonSize_; }
    virtual void SetButtonSize(TBtnSize v);
    bool ShowFocus() const { return showFocus_; }
    virtual void SetShowFocus(bool v);
    bool ShowDownPattern() const { return showDownPattern_; }
    virtual void SetShowDownPattern(bool v);
    bool WordWrap() const { return wordWrap_; }
    virtual void SetWordWrap(bool v);
    TModalResult ModalResult() const { return modalResult_; }
    // Only stores the value; it does not repaint, unlike the setters defined out of line.
    void SetModalResult(TModalResult v) { modalResult_ = v; }
    // Read-only; there is no public setter, and state_ starts at bsUp.
    TButtonState State() const { return state_; }
    HPALETTE GetPalette();

    TOnDrawText OnDrawText;
    TOnAfterDraw OnAfterDraw;

    void Click() override;
    void Dispatch(TMessage& msg) override;

    // One static table shared by every instance; PropTable returns its address.
    static const TPropTable ClassProps;
    const TPropTable* PropTable() const override { return &ClassProps; }

protected:
    void Loaded() override;
    void Paint() override;
    void KeyDown(WORD& key, TShiftState shift) override;
    void KeyUp(WORD& key, TShiftState shift) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

    // The caption's rectangle; narrows paintRect to the glyph in the modes
    // that place a glyph beside the text.
    void CalcCaptionLayout(RECT& textRect, RECT& paintRect, TBitmap* bitmap);

private:
    void BitmapsChanged(TObject* sender);
    void ApplySizeRule();
    void NotifyGroup();
    void FinishPress(bool clicked);
    void StartPress();
    // Takes no arguments and is const, so the choice depends only on the button's current fields.
    bool NewStyle() const;
    bool Inside(int x, int y);
    // The caller owns the embossed slot, so any bitmap placed there outlives this call while the
    // returned pointer is in use.
    TBitmap* ChooseBitmap(std::unique_ptr<TBitmap>& embossed);

    TFcAboutInfo aboutInfo_;
    int unFocusMargin_ = 0;
    // Starts at -1, as do margin2_, marginV_ and margin_; the other margin and spacing fields
    // start at zero or above.
    int smartBorderWidth_ = -1;
    TColor graveTextColor_ = 0x808080;
    bool graveText_ = false;
    bool graveOffsetDown_ = false;
    int margin2_ = -1;
    int margin3_ = 0;
    int marginV_ = -1;
    int groupIndex_ = 0;
    std::unique_ptr<TFcButtonBitmaps> bitmaps_;
    bool down_ = false;
    // By default the caption shifts by one unit while the button is down.
    int captionDownOffset_ = 1;
    // Separate from down_ and state_.
    bool dragging_ = false;
    bool allowAllUp_ = false;
    TButtonLayout layout_ = blGlyphLeft;
    int spacing_ = 4;
    int margin_ = -1;
    TButtonStyle buttonStyle_ = bsAutoDetect;
    TButtonBorder buttonBorder_ = bbNone;
    TBtnSize buttonSize_ = bszButtonToBitmap;
    bool showFocus_ = true;
    bool showDownPattern_ = true;
    bool wordWrap_ = false;
    // Kept apart from the control's own focus state.
    bool isFocused_ = false;
    TModalResult modalResult_ = mrNone;
    TButtonState state_ = bsUp;
    // Separate from state_.
    bool mouseOverButton_ = false;
};
