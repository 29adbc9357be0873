// The bitmap-framed edit: an inner framed edit inside a frame picture
// stretched to the control's size (nine slices), with an optional glyph at
// the left and an optional digits-only filter.
#pragma once

#include <windows.h>

#include <memory>

#include "controls/FcEdit.h"
#include "toolkit/graphics/Bitmap.h"
#include "toolkit/windows/Controls.h"

// Stretches the whole of bitmap into r of the canvas: the corners and edges
// keep their size, the edges and the middle are stretched (HALFTONE).
void DrawBevelStretched(TCanvas* canvas, TBitmap* bitmap, const RECT& r);

// The frame painting shared by both bitmap edits: the focused picture while
// active, else the unfocused one inside the margin.
void PaintBitmapBevel(TControl* control, TCanvas* canvas, bool active, TBitmap* bevel, TBitmap* bevelFocused,
                      int unFocusMargin);

// Gives a control the focus when it does not have it; a control that cannot
// take it (hidden, disabled, no window) is left as it is.
void FocusQuietly(TWinControl* control);

class TFwBmpEdit : public TCustomControl {
public:
    explicit TFwBmpEdit(TComponent* owner);
    ~TFwBmpEdit() override;

    TFcEdit* Edit() const { return edit_.get(); }

    int UnFocusMargin() const { return unFocusMargin_; }
    void SetUnFocusMargin(int v);
    int InternalEditLeftOffset() const { return internalEditLeftOffset_; }
    void SetInternalEditLeftOffset(int v);
    int InternalLeftMargin() const { return internalLeftMargin_; }
    void SetInternalLeftMargin(int v);
    bool OnlyDigits() const { return onlyDigits_; }
    void SetOnlyDigits(bool v) { onlyDigits_ = v; }
    TBitmap* BmpBevel() const { return bmpBevel_.get(); }
    void SetBmpBevel(TBitmap* v) { AssignBmpBevel(v); }
    TBitmap* BmpBevelFocused() const { return bmpBevelFocused_.get(); }
    void SetBmpBevelFocused(TBitmap* v) { AssignBmpBevelFocused(v); }
    TBitmap* LeftGlyph() const { return leftGlyph_.get(); }
    void SetLeftGlyph(TBitmap* v) { AssignLeftGlyph(v); }

    // With a parent form: the form's active control is the inner edit;
    // without one: the inner edit has the focus.
    bool IsActive();

    virtual void PaintBevel();
    virtual void ArrangeEdit();
    virtual void AssignBmpBevel(TBitmap* v);
    virtual void AssignBmpBevelFocused(TBitmap* v);
    virtual void AssignLeftGlyph(TBitmap* v);

    static const TPropTable ClassProps;
    const TPropTable* PropTable() const override { return &ClassProps; }

    void Dispatch(TMessage& msg) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;

protected:
    void Paint() override;
    void CreateWnd() override;
    void Loaded() override;
    void Resize() override;
    void DoEnter() override;
    void DoExit() override;

private:
    void BitmapChanged(TObject* sender);
    void EditKeyPress(TObject* sender, wchar_t& key);
    void EditWndProc(TMessage& msg);

    std::unique_ptr<TBitmap> bmpBevel_;
    std::unique_ptr<TBitmap> bmpBevelFocused_;
    std::unique_ptr<TBitmap> leftGlyph_;
    TOwnedComponent<TFcEdit> edit_;
    int unFocusMargin_ = 0;
    int internalEditLeftOffset_ = 5;
    int internalLeftMargin_ = 0;
    bool firstPaint_ = true;
    bool onlyDigits_ = false;
    TWndMethod oldWindowProcEdit_;
};
