/*
 * Paints bitmap-framed edits and implements TFwBmpEdit, a wrapper control around an inner TFcEdit.
 * The frame picture is cut into nine slices, stretched onto an off-screen bitmap and copied to the
 * canvas in one blit. The focused picture is drawn while the inner edit is active, otherwise the
 * plain picture inside the margin. Entering the wrapper, clicking it or clicking the inner edit's
 * non-client area hands focus to the inner edit. Each focus change repaints so the frame follows
 * it. The geometry setters re-place the inner edit, and any picture change invalidates the
 * control.
 */
#include "ui/widgets/FwBmpEdit.h"

#include <algorithm>

#include "toolkit/windows/ControlProps.h"
#include "toolkit/windows/Forms.h"

namespace {

// A bitmap's device context, for the blits of the nine slices.
HDC BitmapDC(TBitmap* bitmap) { return bitmap->Canvas()->Handle(); }

void CopyBlock(HDC dst, int dx, int dy, int w, int h, HDC src, int sx, int sy) {
    // Sizes of zero or less are skipped; these occur when the target is narrower or lower than two
    // corners.
    if (w > 0 && h > 0) BitBlt(dst, dx, dy, w, h, src, sx, sy, SRCCOPY);
}

void StretchBlock(HDC dst, int dx, int dy, int dw, int dh, HDC src, int sx, int sy, int sw, int sh) {
    if (dw > 0 && dh > 0 && sw > 0 && sh > 0) StretchBlt(dst, dx, dy, dw, dh, src, sx, sy, sw, sh, SRCCOPY);
}

// Half of a side that is too small for the fixed corner, at least 1.
int CornerSize(int smaller, int fixed, int threshold) {
    // For example, with the width threshold 20 and fixed corner 10: a side of 30 gives 10, a side
    // of 14 gives 7, and a side of 1 gives max(1, 0) = 1.
    return std::max(1, smaller >= threshold ? fixed : smaller / 2);
}

void AssignOrClear(TBitmap* target, TBitmap* source) {
    // A null source leaves the bitmap at size 0 instead of keeping the previous picture.
    if (source)
        target->Assign(source);
    else
        target->SetSize(0, 0);
}

}  // namespace

void DrawBevelStretched(TCanvas* canvas, TBitmap* bitmap, const RECT& r) {
    const int sw = bitmap->Width(), sh = bitmap->Height();
    const int w = r.right - r.left, h = r.bottom - r.top;
    if (w <= 0 || h <= 0 || sw <= 0 || sh <= 0) return;
    TBitmap work(w, h, pf24bit);
    HDC dst = BitmapDC(&work);
    // HALFTONE gives smoother stretching, and the brush origin has to be set after choosing it.
    SetStretchBltMode(dst, HALFTONE);
    SetBrushOrgEx(dst, 0, 0, nullptr);
    HDC src = BitmapDC(bitmap);
    // When the target has the picture's exact size, the picture is copied straight to the canvas
    // and the work bitmap is never used.
    if (w == sw && h == sh) {
        CopyBlock(canvas->Handle(), r.left, r.top, w, h, src, 0, 0);
        bitmap->FreeContext();
        return;
    }
    // The corners are 10 wide and 6 high only when both picture and target are at least 20 wide
    // and 12 high; otherwise they are half the smaller side.
    const int cw = CornerSize(std::min(w, sw), 10, 20);
    const int ch = CornerSize(std::min(h, sh), 6, 12);
    if (h != sh) {
        // The corner copies take k rows from the top and bottom of the picture, where k is half
        // the smaller of the two heights. The side stretches then repaint the rows from ch to h -
        // ch over them.
        const int k = sh < h ? sh / 2 : h / 2;
        CopyBlock(dst, 0, 0, cw, k, src, 0, 0);
        CopyBlock(dst, 0, h - k, cw, k, src, 0, sh - k);
        CopyBlock(dst, w - cw, 0, cw, k, src, sw - cw, 0);
        CopyBlock(dst, w - cw, h - k, cw, k, src, sw - cw, sh - k);
        StretchBlock(dst, 0, ch, cw, h - 2 * ch, src, 0, ch, cw, sh - 2 * ch);
        StretchBlock(dst, w - cw, ch, cw, h - 2 * ch, src, sw - cw, ch, cw, sh - 2 * ch);
    } else {
        // With equal heights, the left and right edge columns are copied whole and need no
        // stretching.
        CopyBlock(dst, 0, 0, cw, h, src, 0, 0);
        CopyBlock(dst, w - cw, 0, cw, h, src, sw - cw, 0);
    }
    // Top and bottom bands: one column of the picture stretched across.
    StretchBlock(dst, cw, 0, w - 2 * cw, ch, src, cw, 0, 1, ch);
    StretchBlock(dst, cw, h - ch, w - 2 * cw, ch, src, cw, sh - ch, 1, ch);
    // The interior of the picture is stretched over the target's interior, between the corners.
    StretchBlock(dst, cw, ch, w - 2 * cw, h - 2 * ch, src, cw, ch, sw - 2 * cw, sh - 2 * ch);
    // The frame is built off-screen and reaches the canvas in a single copy.
    CopyBlock(canvas->Handle(), r.left, r.top, w, h, dst, 0, 0);
    // Releases the device contexts taken through Canvas()->Handle() for both bitmaps.
    bitmap->FreeContext();
    work.FreeContext();
}

void PaintBitmapBevel(TControl* control, TCanvas* canvas, bool active, TBitmap* bevel, TBitmap* bevelFocused,
                      int unFocusMargin) {
    RECT r = control->ClientRect();
    // The focused picture covers the full client rectangle, with no margin.
    if (active && !bevelFocused->Empty()) {
        DrawBevelStretched(canvas, bevelFocused, r);
        return;
    }
    if (bevel->Empty()) return;  // no designer here, so no outline either
    // The plain picture is drawn inside the margin. For example, a client area of 100×24 with
    // margin 2 is drawn as 96×20 at (2,2).
    InflateRect(&r, -unFocusMargin, -unFocusMargin);
    DrawBevelStretched(canvas, bevel, r);
}

void FocusQuietly(TWinControl* control) {
    if (control->Focused()) return;
    try {
        control->SetFocus();
    } catch (const Exception&) {
        // A field that cannot take the focus now keeps the focus where it is.
    }
}

// ---- TFwBmpEdit ---------------------------------------------------------------------

static const TPropInfo bmpEditProps[] = {
    OrdProp<&TFwBmpEdit::UnFocusMargin, &TFwBmpEdit::SetUnFocusMargin>(L"UnFocusMargin"),
    OrdProp<&TFwBmpEdit::InternalEditLeftOffset, &TFwBmpEdit::SetInternalEditLeftOffset>(L"InternalEditLeftOffset"),
    OrdProp<&TFwBmpEdit::InternalLeftMargin, &TFwBmpEdit::SetInternalLeftMargin>(L"InternalLeftMargin"),
    OrdProp<&TFwBmpEdit::OnlyDigits, &TFwBmpEdit::SetOnlyDigits>(L"OnlyDigits"),
    ObjProp<&TFwBmpEdit::BmpBevel>(L"BmpBevel"),
    ObjProp<&TFwBmpEdit::BmpBevelFocused>(L"BmpBevelFocused"),
    ObjProp<&TFwBmpEdit::LeftGlyph>(L"LeftGlyph"),
    OrdProp<&TWinControl::TabOrder, &TWinControl::SetTabOrder>(L"TabOrder"),
    OrdProp<&TWinControl::TabStop, &TWinControl::SetTabStop>(L"TabStop"),
    kEnabledProp,
    kFontProp,
    kColorProp,
    kOnClickProp,
    kOnMouseDownProp,
    EventProp<&TWinControl::OnEnter>(L"OnEnter"),
    EventProp<&TWinControl::OnExit>(L"OnExit"),
};
const TPropTable TFwBmpEdit::ClassProps = {&TComponent::ClassProps, bmpEditProps};

TFwBmpEdit::TFwBmpEdit(TComponent* owner)
    : TCustomControl(owner),
      bmpBevel_(std::make_unique<TBitmap>()),
      bmpBevelFocused_(std::make_unique<TBitmap>()),
      leftGlyph_(std::make_unique<TBitmap>()) {
    // Paint fills the whole client area itself, so the control is marked opaque.
    controlStyle_ = TControlStyle{csOpaque};
    SetParentColor(true);
    SetDoubleBuffered(true);
    // Any change to one of the three pictures repaints the control.
    for (TBitmap* bmp : {bmpBevel_.get(), bmpBevelFocused_.get(), leftGlyph_.get()})
        bmp->OnChange = TNotifyEvent::Of<&TFwBmpEdit::BitmapChanged>(this);
    // The inner edit has no owner component; edit_ holds it, and the destructor frees it.
    edit_.reset(new TFcEdit(nullptr));
    edit_->SetParent(this);
    edit_->OnKeyPress = TKeyPressEvent::Of<&TFwBmpEdit::EditKeyPress>(this);
    edit_->SetParentColor(true);
    edit_->SetFont(Font());
    // The wrapper takes no tab stop, so keyboard focus lands on the inner edit.
    SetTabStop(false);
    ArrangeEdit();
    // The edit's own window procedure is saved before it is replaced, because EditWndProc forwards
    // every message to it.
    oldWindowProcEdit_ = edit_->WindowProc;
    edit_->WindowProc = TWndMethod::Of<&TFwBmpEdit::EditWndProc>(this);
}

TFwBmpEdit::~TFwBmpEdit() {
    // The inner edit gets its own window procedure back before it is freed, so it no longer calls
    // into this object.
    edit_->WindowProc = oldWindowProcEdit_;
    edit_.reset();
}

void TFwBmpEdit::SetUnFocusMargin(int v) {
    // Only this setter skips unchanged values; the offset and margin setters always re-place the
    // inner edit.
    if (unFocusMargin_ == v) return;
    unFocusMargin_ = v;
    Invalidate();
}

void TFwBmpEdit::SetInternalEditLeftOffset(int v) {
    internalEditLeftOffset_ = v;
    ArrangeEdit();
    Invalidate();
}

void TFwBmpEdit::SetInternalLeftMargin(int v) {
    internalLeftMargin_ = v;
    ArrangeEdit();
}

void TFwBmpEdit::AssignBmpBevel(TBitmap* v) { AssignOrClear(bmpBevel_.get(), v); }
void TFwBmpEdit::AssignBmpBevelFocused(TBitmap* v) { AssignOrClear(bmpBevelFocused_.get(), v); }
void TFwBmpEdit::AssignLeftGlyph(TBitmap* v) { AssignOrClear(leftGlyph_.get(), v); }

void TFwBmpEdit::BitmapChanged(TObject*) { Invalidate(); }

void TFwBmpEdit::CreateWnd() {
    TCustomControl::CreateWnd();
    // The picture is the frame: the inner edit paints none of its own.
    edit_->SetFrameVisible(true);
    edit_->SetFrameSides(TSides{});
    edit_->SetFrameStyle(fsNone);
    edit_->SetFramingPreference(fpCustomFraming);
}

void TFwBmpEdit::ArrangeEdit() {
    if (!edit_) return;
    // A nonzero InternalLeftMargin replaces the offset as the left position, while the right gap
    // is always the offset. Horizontally, a width of 200 with offset 5 gives x = 5 and width 190;
    // margin 30 gives x = 30 and width 165. Vertically, the edit is centred and moved down 1
    // pixel: height 24 with an edit of 21 gives y = 1 + 1 = 2.
    const int x = internalLeftMargin_ != 0 ? internalLeftMargin_ : internalEditLeftOffset_;
    edit_->SetBounds(x, (Height() - edit_->Height()) / 2 + 1, Width() - x - internalEditLeftOffset_, edit_->Height());
}

void TFwBmpEdit::Resize() {
    TCustomControl::Resize();
    ArrangeEdit();
}

void TFwBmpEdit::Loaded() {
    TCustomControl::Loaded();
    // The font is copied again after loading because Dispatch skips font changes while csLoading
    // is set.
    edit_->SetFont(Font());
    ArrangeEdit();
}

void TFwBmpEdit::Paint() {
    TCanvas* canvas = Canvas();
    // Filling with the control's own colour, taken from the parent, lets any part the frame
    // picture leaves uncovered match the background.
    canvas->Brush()->SetColor(Color());
    canvas->FillRect(ClientRect());
    PaintBevel();
    if (!leftGlyph_->Empty())
        canvas->Draw(internalEditLeftOffset_, (Height() - leftGlyph_->Height()) / 2, leftGlyph_.get());
}

void TFwBmpEdit::PaintBevel() {
    PaintBitmapBevel(this, Canvas(), IsActive(), bmpBevel_.get(), bmpBevelFocused_.get(), unFocusMargin_);
}

bool TFwBmpEdit::IsActive() {
    // When the edit sits on a form, the form's ActiveControl decides whether it is active, rather
    // than the platform focus.
    if (TCustomForm* form = GetParentForm(this)) return form->ActiveControl() == edit_.get();
    return edit_->Focused();
}

void TFwBmpEdit::DoEnter() {
    TCustomControl::DoEnter();
    // Entering the wrapper passes the focus straight on to the inner edit.
    FocusQuietly(edit_.get());
    Invalidate();
}

void TFwBmpEdit::DoExit() {
    TCustomControl::DoExit();
    Invalidate();
}

void TFwBmpEdit::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TCustomControl::MouseDown(button, shift, x, y);
    // A left click on the margin or the glyph focuses the inner edit. When the edit is already
    // active, nothing changes.
    if (button == mbLeft && !IsActive()) FocusQuietly(edit_.get());
}

void TFwBmpEdit::Dispatch(TMessage& msg) {
    TCustomControl::Dispatch(msg);
    // Font changes are passed on to the inner edit except while loading; Loaded copies the font
    // once afterwards.
    if (msg.Msg == CM_FONTCHANGED && !(ComponentState() & csLoading) && edit_) edit_->SetFont(Font());
}

void TFwBmpEdit::EditKeyPress(TObject*, wchar_t& key) {
    // Setting the key to 0 discards the character, so any key press outside '0' to '9' inserts
    // nothing.
    if (onlyDigits_ && (key < L'0' || key > L'9')) key = 0;
}

void TFwBmpEdit::EditWndProc(TMessage& msg) {
    // The saved procedure handles the message first, and the focus is given only after that.
    oldWindowProcEdit_(msg);
    // A click on the inner edit's frame area does not focus it by itself.
    if (msg.Msg == WM_NCLBUTTONDOWN) FocusQuietly(edit_.get());
}
