// Panels (a container with bevels, a border and a caption), images, and
// Frame3D, which draws the panels' bevels.
#pragma once

#include "toolkit/graphics/Picture.h"
#include "toolkit/windows/Controls.h"

enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };

class TCustomPanel : public TCustomControl {
public:
    explicit TCustomPanel(TComponent* owner);

    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment v);
    TBevelCut BevelInner() const { return bevelInner_; }
    void SetBevelInner(TBevelCut v);
    TBevelCut BevelOuter() const { return bevelOuter_; }
    void SetBevelOuter(TBevelCut v);
    int BevelWidth() const { return bevelWidth_; }
    void SetBevelWidth(int v);
    bool FullRepaint() const { return fullRepaint_; }
    void SetFullRepaint(bool v) { fullRepaint_ = v; }
    bool ParentBackground() const { return controlStyle_.Contains(csParentBackground); }
    void SetParentBackground(bool v);

    // Shrinks by the border width and the bevels.
    void AdjustClientRect(RECT& rect) override;
    void Dispatch(TMessage& msg) override;

protected:
    void Paint() override;

    TAlignment alignment_ = taCenter;
    TBevelCut bevelInner_ = bvNone;
    TBevelCut bevelOuter_ = bvRaised;
    int bevelWidth_ = 1;
    bool fullRepaint_ = true;
};

class TPanel : public TCustomPanel {
public:
    using TCustomPanel::TCustomPanel;
    static const TPropTable ClassProps;
    const TPropTable* PropTable() const override { return &ClassProps; }
};

// A picture painted by its parent.
class TImage : public TGraphicControl {
public:
    explicit TImage(TComponent* owner);
    ~TImage() override;
    static const TPropTable ClassProps;
    const TPropTable* PropTable() const override { return &ClassProps; }

    TPicture* Picture() const { return picture_.get(); }
    void SetPicture(TPicture* v) { picture_->Assign(v); }
    bool Stretch() const { return stretch_; }
    void SetStretch(bool v);
    bool Center() const { return center_; }
    void SetCenter(bool v);
    bool Proportional() const { return proportional_; }
    void SetProportional(bool v);
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool v);
    bool CanAutoSize(int& newWidth, int& newHeight) override;
    // Where the picture goes in the client area.
    RECT DestRect();

protected:
    void Paint() override;
    void Resize() override;

private:
    void PictureChanged(TObject* sender);
    void UpdateOpacity();
    std::unique_ptr<TPicture> picture_;
    bool stretch_ = false;
    bool center_ = false;
    bool proportional_ = false;
    bool transparent_ = false;
};

// Draws width rings of a 3D frame inside rect and shrinks rect past them.
void Frame3D(HDC dc, RECT& rect, TColor topColor, TColor bottomColor, int width);
