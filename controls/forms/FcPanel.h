// The library's container: a panel with a composite border, a solid,
// styled or gradient background, an optional grid, an aligned caption,
// transparency over its parent and captioned dock grabbers. It also keeps
// the theme colour scheme current.
#pragma once

#include <memory>
#include <string>

#include "controls/forms/FcCommon.h"
#include "toolkit/core/Lists.h"
#include "toolkit/windows/ExtCtrls.h"

// Vertical placement of the caption; the panel defaults to avCenter.
enum TAlignmentVertical { avTop, avCenter, avBottom };
// Selects how the background is drawn; a new panel starts with vsWinXP.
enum TFcVisualStyle { vsClassic, vsWinXP, vsGradient };
enum TFcGridStyle { gsDots, gsDottedLines, gsSolidLines };

// Besides being a panel, it implements IFrameControllerNotify, so an attached frame controller can
// call FrameControllerChanged on it.
class TFcCustomPanel : public TCustomPanel, public IFrameControllerNotify {
public:
    explicit TFcCustomPanel(TComponent* owner);
    ~TFcCustomPanel() override;

    TAlignmentVertical AlignmentVertical() const { return alignmentVertical_; }
    virtual void SetAlignmentVertical(TAlignmentVertical v);
    TColor BorderColor() const { return borderColor_; }
    virtual void SetBorderColor(TColor v);
    TFrameStyleEx BorderInner() const { return borderInner_; }
    virtual void SetBorderInner(TFrameStyleEx v);
    TFrameStyleEx BorderOuter() const { return borderOuter_; }
    virtual void SetBorderOuter(TFrameStyleEx v);
    TSides BorderSides() const { return borderSides_; }
    virtual void SetBorderSides(TSides v);
    // Exposes the sides as a plain bitmask. Setting it converts with SidesFromBits and goes
    // through the virtual SetBorderSides, so a subclass override still runs.
    uint32_t BorderSidesBits() const { return borderSides_.Bits; }
    void SetBorderSidesBits(uint32_t v) { SetBorderSides(SidesFromBits(v)); }
    TColor BorderHighlight() const { return borderHighlight_; }
    virtual void SetBorderHighlight(TColor v);
    TColor BorderShadow() const { return borderShadow_; }
    virtual void SetBorderShadow(TColor v);
    TColor FlatColor() const { return flatColor_; }
    virtual void SetFlatColor(TColor v);
    int FlatColorAdjustment() const { return flatColorAdjustment_; }
    virtual void SetFlatColorAdjustment(int v);
    TFcFrameController* FrameController() const { return frameController_; }
    virtual void SetFrameController(TFcFrameController* v);
    uint32_t NotificationBits() const { return notifications_.Bits; }
    // Stores the mask directly, with no virtual setter, and keeps only the low 16 bits: 0x1FFFF is
    // stored as 0xFFFF.
    void SetNotificationBits(uint32_t v) { notifications_.Bits = v & 0xFFFF; }
    TFcGradientColorStyle GradientColorStyle() const { return gradientColorStyle_; }
    virtual void SetGradientColorStyle(TFcGradientColorStyle v);
    TColor GradientColorStart() const { return gradientColorStart_; }
    virtual void SetGradientColorStart(TColor v);
    TColor GradientColorStop() const { return gradientColorStop_; }
    virtual void SetGradientColorStop(TColor v);
    TGradientDirection GradientDirection() const { return gradientDirection_; }
    virtual void SetGradientDirection(TGradientDirection v);
    TColor GridColor() const { return gridColor_; }
    virtual void SetGridColor(TColor v);
    TFcGridStyle GridStyle() const { return gridStyle_; }
    virtual void SetGridStyle(TFcGridStyle v);
    int GridXSize() const { return gridXSize_; }
    virtual void SetGridXSize(int v);
    int GridYSize() const { return gridYSize_; }
    virtual void SetGridYSize(int v);
    void SetGridSize(int xSize, int ySize);
    bool PaintClientArea() const { return paintClientArea_; }
    virtual void SetPaintClientArea(bool v);
    bool ShowGrid() const { return showGrid_; }
    virtual void SetShowGrid(bool v);
    bool Transparent() const { return transparent_; }
    virtual void SetTransparent(bool v);
    int TextMargin() const { return textMargin_; }
    virtual void SetTextMargin(int v);
    int TextMarginVertical() const { return textMarginVertical_; }
    virtual void SetTextMarginVertical(int v);
    bool WordWrap() const { return wordWrap_; }
    virtual void SetWordWrap(bool v);
    TFcVisualStyle VisualStyle() const { return visualStyle_; }
    virtual void SetVisualStyle(TFcVisualStyle v);
    bool ShowDockClientCaptions() const { return showDockClientCaptions_; }
    void SetShowDockClientCaptions(bool v);

    // AdjustClientRect and AlignControls take the rectangle by reference; TFcCustomPopup, for one,
    // shrinks it for its borders before children are aligned.
    RECT GetClientRect() override;
    void SetBounds(int left, int top, int width, int height) override;
    void AdjustClientRect(RECT& rect) override;
    void AlignControls(TControl* control, RECT& rect) override;
    void FrameControllerChanged() override;
    virtual POINT GetClientCursorPos();
    // TFcCustomPopup calls this with false right after the base AdjustClientRect.
    virtual void AdjustRectForBorders(RECT& rect, bool withBorderWidth);
    // The whole control in its own coordinates, built from the stored width and height.
    virtual RECT GetControlRect() { return {0, 0, width_, height_}; }
    // Fixed at one pixel in each direction unless a subclass overrides it.
    virtual POINT GetBorderRepaintOffset() { return {1, 1}; }
    virtual void EnableChildControls(bool enable);
    // Both return their colours through the reference parameters, and being virtual, a subclass
    // can supply other values.
    virtual void GetGradientColors(TColor& start, TColor& stop);
    virtual void GetFlatColors(TColor& color, int& adjustment);

    TNotifyEvent OnPaint;

    void Dispatch(TMessage& msg) override;

    // One static property table per class. PropTable returns this class's table, so a subclass
    // that declares its own ClassProps and override is described by that table instead.
    static const TPropTable ClassProps;
    const TPropTable* PropTable() const override { return &ClassProps; }

protected:
    void Notification(TComponent* component, TOperation operation) override;
    void Paint() override;
    virtual void DrawCaption(RECT rect);
    virtual void DrawGrid(RECT rect);
    TDockTree* CreateDockManager() override;

    TFcAboutInfo aboutInfo_;

private:
    int StyleWidth(TFrameStyleEx style) const;

    bool inAlignControls_ = false;
    TAlignmentVertical alignmentVertical_ = avCenter;
    // By default the outer border is raised, there is no inner one, and all sides are drawn in
    // button-face colours.
    TFrameStyleEx borderInner_ = fsNone;
    TFrameStyleEx borderOuter_ = fsRaised;
    TSides borderSides_ = kAllSides;
    TColor borderColor_ = clBtnFace;
    TColor borderHighlight_ = clBtnHighlight;
    TColor borderShadow_ = clBtnShadow;
    TColor flatColor_ = clBtnShadow;
    // Default adjustment of 30 for the flat colour; TFcCustomPopup sets it to 0.
    int flatColorAdjustment_ = 30;
    bool paintClientArea_ = true;
    TFcVisualStyle visualStyle_ = vsWinXP;
    TFcGradientColorStyle gradientColorStyle_ = gcsSystem;
    TColor gradientColorStart_ = clWhite;
    TColor gradientColorStop_ = clBtnFace;
    TGradientDirection gradientDirection_ = gdHorizontalEnd;
    TColor gridColor_ = clBtnShadow;
    TFcGridStyle gridStyle_ = gsDots;
    // The grid cell is 8 by 8 by default, and the grid stays hidden until ShowGrid is set.
    int gridXSize_ = 8, gridYSize_ = 8;
    bool showGrid_ = false;
    bool transparent_ = false;
    int textMargin_ = 0, textMarginVertical_ = 0;
    bool wordWrap_ = true;
    bool showDockClientCaptions_ = true;
    // Owned through unique_ptr and freed with the panel.
    std::unique_ptr<TStringList> enabledList_;
    // Held as a plain pointer, unlike the unique_ptr of enabledList_.
    TFcFrameController* frameController_ = nullptr;
    // All frame notifications are on by default; NotificationBits reads and writes this mask.
    TFcFrameControllerNotifications notifications_ = kAllFrameNotifications;
};

// The grabbers of a panel that is a dock site: a caption band in
// "Verdana" with a close glyph from "Marlett", vertical for a grabber on
// the left.
class TFcPanelDockManager : public TDockTree {
public:
    // The dock site is taken as a TWinControl, while the manager keeps panel_ typed as a
    // TFcCustomPanel.
    explicit TFcPanelDockManager(TWinControl* dockSite);
    ~TFcPanelDockManager() override;
    void AdjustDockRect(TControl* control, RECT& rect) override;
    void PaintDockFrame(TCanvas* canvas, TControl* control, const RECT& rect) override;
    // Both fonts are owned through unique_ptr, so the returned pointers are valid only while the
    // manager lives.
    TFont* Font() const { return font_.get(); }
    TFont* CloseFont() const { return closeFont_.get(); }

private:
    void WndProc(TMessage& msg);

    TFcCustomPanel* panel_;
    TWndMethod oldWndProc_;
    std::unique_ptr<TFont> font_;
    std::unique_ptr<TFont> closeFont_;
};

// "UseGradients" of older stored forms (True: the gradient visual style),
// and the dropped "FrameSides" and "ThemeAware", for a form builder.
// Returns whether the name was one of them.
bool ApplyOldPanelProperty(TFcCustomPanel* panel, const std::wstring& name, const std::wstring& value);
