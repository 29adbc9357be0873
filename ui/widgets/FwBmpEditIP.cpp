/*
 * Builds an IPv4 address entry from a borderless panel that holds four numeric edits, each limited
 * to three characters and the range 0 to 255, with three dot labels between them. The panel is
 * centred in the control, and the control paints a bevel bitmap around it, using the focused
 * bitmap while an octet is active. The constructor creates the children and hooks each octet's
 * window procedure through a per-index template. The destructor puts those procedures back. The
 * shared key handlers move the focus between octets, and they clamp a value above the range. The
 * control's font is copied to every octet and dot by TakeFont, which runs from the constructor,
 * from Loaded and on CM_FONTCHANGED when not loading.
 */
#include "ui/widgets/FwBmpEditIP.h"

#include "toolkit/windows/ControlProps.h"
#include "toolkit/windows/Forms.h"
#include "ui/widgets/FwBmpEdit.h"

namespace {

// Pixel width of each octet; together with the dot widths it makes up the row width that
// ArrangeEdits centres.
constexpr int kOctetWidth = 28;
// Vertical offset of the dots inside the panel; Loaded applies it again after streaming.
constexpr int kDotTop = 3;

bool IsDigit(wchar_t key) { return key >= L'0' && key <= L'9'; }

// The text as an integer; 0 when it is not a number.
int OctetValue(const std::wstring& text) {
    // Ten digits can exceed the int range, so text of that length counts as 0, as do empty text
    // and any non-digit: "192" gives 192, "1a" gives 0.
    if (text.empty() || text.size() > 9) return 0;
    int value = 0;
    for (wchar_t c : text) {
        if (!IsDigit(c)) return 0;
        value = value * 10 + (c - L'0');
    }
    return value;
}

}  // namespace

// Published properties as getter and setter pairs; the table is chained to TComponent's table
// below, so inherited properties are found after these.
static const TPropInfo bmpEditIPProps[] = {
    OrdProp<&TFwBmpEditIP::UnFocusMargin, &TFwBmpEditIP::SetUnFocusMargin>(L"UnFocusMargin"),
    ObjProp<&TFwBmpEditIP::BmpBevel>(L"BmpBevel"),
    ObjProp<&TFwBmpEditIP::BmpBevelFocused>(L"BmpBevelFocused"),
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
const TPropTable TFwBmpEditIP::ClassProps = {&TComponent::ClassProps, bmpEditIPProps};

TFwBmpEditIP::TFwBmpEditIP(TComponent* owner)
    : TCustomControl(owner), bmpBevel_(std::make_unique<TBitmap>()), bmpBevelFocused_(std::make_unique<TBitmap>()) {
    // Paint fills the whole client rectangle itself, so the control is marked opaque.
    controlStyle_ = TControlStyle{csOpaque};
    SetColor(clWhite);
    SetDoubleBuffered(true);
    for (TBitmap* bmp : {bmpBevel_.get(), bmpBevelFocused_.get()})
        bmp->OnChange = TNotifyEvent::Of<&TFwBmpEditIP::BitmapChanged>(this);
    // The control itself is not a tab stop; only the octets inside it take the keyboard.
    SetTabStop(false);

    // Children are freed by the control they sit in.
    panelIP_ = new TPanel(nullptr);
    // The parent is set before any child is added, so the octets and dots can be parented to a
    // panel that already sits in the control.
    panelIP_->SetParent(this);
    panelIP_->SetParentColor(false);
    panelIP_->SetParentBackground(false);
    panelIP_->SetColor(clWhite);
    panelIP_->SetBorderWidth(0);
    panelIP_->SetBevelInner(bvNone);
    panelIP_->SetBevelOuter(bvNone);
    panelIP_->SetDoubleBuffered(true);
    // Placeholder bounds; ArrangeEdits at the end of the constructor resizes and centres the
    // panel.
    panelIP_->SetBounds(0, 0, 125, 21);
    panelIP_->SetTabStop(false);

    int left = 0;
    // Lays the row out from left to right: an octet at `left`, then a dot only for indexes 0 to 2,
    // so the fourth octet has none. With 4-pixel dots, the octets start at 0, 32, 64 and 96, and
    // the row is 124 pixels wide.
    for (size_t i = 0; i < editIP_.size(); ++i) {
        auto* octet = new TFcNumericEdit(nullptr);
        octet->SetParent(panelIP_);
        octet->SetColor(clWhite);
        // A blank octet is allowed; CheckRange with Min 0, Max 255 and MaxLength 3 bounds what can
        // be typed.
        octet->SetAllowBlank(true);
        octet->SetCheckRange(true);
        octet->SetMaxLength(3);
        octet->SetMin(0);
        octet->SetMax(255);
        octet->SetText(L"");
        octet->SetBounds(left, 0, kOctetWidth, octet->Height());
        // All four octets share one pair of handlers; IndexOf recovers which octet sent the event.
        octet->OnKeyDown = TKeyEvent::Of<&TFwBmpEditIP::OctetKeyDown>(this);
        octet->OnKeyPress = TKeyPressEvent::Of<&TFwBmpEditIP::OctetKeyPress>(this);
        editIP_[i] = octet;
        left += octet->Width();
        if (i < lb_.size()) {
            auto* dot = new TLabel(nullptr);
            dot->SetParent(panelIP_);
            dot->SetCaption(L".");
            dot->SetTransparent(true);
            dot->SetAutoSize(true);
            dot->SetBounds(left, kDotTop, dot->Width(), dot->Height());
            // A click on a dot focuses the first octet unless an octet is already active.
            dot->OnMouseDown = TMouseEvent::Of<&TFwBmpEditIP::DotMouseDown>(this);
            lb_[i] = dot;
            left += dot->Width();
        }
    }
    // Each octet gets its own template instance because the handler must know the index and the
    // method binding carries only the object. The old procedure is saved in the matching slot, so
    // OctetWndProc can call it and the destructor can restore it.
    oldWindowProcEdit_[0] = editIP_[0]->WindowProc;
    editIP_[0]->WindowProc = TWndMethod::Of<&TFwBmpEditIP::OctetWndProc<0>>(this);
    oldWindowProcEdit_[1] = editIP_[1]->WindowProc;
    editIP_[1]->WindowProc = TWndMethod::Of<&TFwBmpEditIP::OctetWndProc<1>>(this);
    oldWindowProcEdit_[2] = editIP_[2]->WindowProc;
    editIP_[2]->WindowProc = TWndMethod::Of<&TFwBmpEditIP::OctetWndProc<2>>(this);
    oldWindowProcEdit_[3] = editIP_[3]->WindowProc;
    editIP_[3]->WindowProc = TWndMethod::Of<&TFwBmpEditIP::OctetWndProc<3>>(this);
    // Fonts come first, so ArrangeEdits sizes the panel from the octet heights they have with the
    // control's font.
    TakeFont();
    ArrangeEdits();
}

TFwBmpEditIP::~TFwBmpEditIP() {
    // Restores every saved procedure so no octet calls back into this control after it is
    // destroyed.
    for (size_t i = 0; i < editIP_.size(); ++i) editIP_[i]->WindowProc = oldWindowProcEdit_[i];
}

template <int I>
void TFwBmpEditIP::OctetWndProc(TMessage& msg) {
    // The edit's own handling runs first, so it has already applied a new font and its margins
    // before they are overridden below.
    oldWindowProcEdit_[I](msg);
    // A click on the octet's frame area does not focus it by itself.
    if (msg.Msg == WM_NCLBUTTONDOWN) FocusQuietly(editIP_[I]);
    // The edit takes margins from every new font (three pixels a side for
    // the dialogs' font), which leaves too little of the 28 pixels for three
    // digits: one pixel a side leaves room for "255" and the caret.
    if (msg.Msg == WM_SETFONT && editIP_[I]->HandleAllocated())
        SendMessageW(editIP_[I]->Handle(), EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(1, 1));
}

void TFwBmpEditIP::SetUnFocusMargin(int v) {
    // Repaints only on a real change.
    if (unFocusMargin_ == v) return;
    unFocusMargin_ = v;
    Invalidate();
}

void TFwBmpEditIP::AssignBmpBevel(TBitmap* v) {
    // A null bitmap empties the stored bevel to 0×0 instead of keeping the old picture.
    if (v)
        bmpBevel_->Assign(v);
    else
        bmpBevel_->SetSize(0, 0);
}

void TFwBmpEditIP::AssignBmpBevelFocused(TBitmap* v) {
    if (v)
        bmpBevelFocused_->Assign(v);
    else
        bmpBevelFocused_->SetSize(0, 0);
}

void TFwBmpEditIP::BitmapChanged(TObject*) { Invalidate(); }

// Once the window exists, each octet is set to custom framing with no sides and no frame style.
// The bevel painted by this control is then the only frame drawn around the octets.
void TFwBmpEditIP::CreateWnd() {
    TCustomControl::CreateWnd();
    for (TFcNumericEdit* octet : editIP_) {
        octet->SetFrameVisible(true);
        octet->SetFrameSides(TSides{});
        octet->SetFrameStyle(fsNone);
        octet->SetFramingPreference(fpCustomFraming);
    }
}

void TFwBmpEditIP::ArrangeEdits() {
    // A resize can arrive before the constructor has made the panel; then there is nothing to
    // place.
    if (!panelIP_) return;
    const int height = editIP_[0]->Height();
    // The row runs from 0 to the right edge of the fourth octet.
    const int width = editIP_[3]->Left() + editIP_[3]->Width();
    // Centres the panel with integer halves: a 145×25 control and a 124×21 row put the panel at
    // (10, 2).
    panelIP_->SetBounds((Width() - width) / 2, (Height() - height) / 2, width, height);
}

void TFwBmpEditIP::Resize() {
    TCustomControl::Resize();
    ArrangeEdits();
}

void TFwBmpEditIP::Loaded() {
    TCustomControl::Loaded();
    // Font changes during loading are skipped in Dispatch, so the streamed font is applied once
    // here, and the dots return to kDotTop.
    TakeFont();
    for (TLabel* dot : lb_) dot->SetTop(kDotTop);
}

void TFwBmpEditIP::TakeFont() {
    for (TFcNumericEdit* octet : editIP_) octet->SetFont(Font());
    for (TLabel* dot : lb_) dot->SetFont(Font());
}

void TFwBmpEditIP::Paint() {
    firstPaint_ = false;
    TCanvas* canvas = Canvas();
    canvas->Brush()->SetColor(Color());
    canvas->FillRect(ClientRect());
    PaintBevel();
    // The octets are invalidated after the background is filled, so they draw again over the
    // freshly painted area.
    for (TFcNumericEdit* octet : editIP_) octet->Invalidate();
    HDC dc = canvas->Handle();
    IntersectClipRect(dc, 0, 0, Width(), Height());
}

void TFwBmpEditIP::PaintBevel() {
    // IsActive picks between the focused and the plain bevel bitmap; the margin is passed on as
    // set.
    PaintBitmapBevel(this, Canvas(), IsActive(), bmpBevel_.get(), bmpBevelFocused_.get(), unFocusMargin_);
}

bool TFwBmpEditIP::IsActive() {
    TCustomForm* form = GetParentForm(this);
    for (TFcNumericEdit* octet : editIP_) {
        // With a parent form, its ActiveControl decides; without one, each octet's own focus does.
        if (form ? form->ActiveControl() == octet : octet->Focused()) return true;
    }
    return false;
}

void TFwBmpEditIP::DoEnter() {
    TCustomControl::DoEnter();
    // Entering the control moves the focus to the first octet unless one is already active. This
    // happens only when that octet has a window and the window is visible. The repaint switches
    // the bevel to the focused bitmap.
    if (!IsActive() && editIP_[0]->HandleAllocated() && IsWindowVisible(editIP_[0]->Handle())) FocusQuietly(editIP_[0]);
    Invalidate();
}

void TFwBmpEditIP::DoExit() {
    TCustomControl::DoExit();
    // The repaint returns the bevel to the unfocused bitmap.
    Invalidate();
}

void TFwBmpEditIP::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TCustomControl::MouseDown(button, shift, x, y);
    // A left click on the control's own area, outside the panel, focuses the first octet when none
    // is active.
    if (button == mbLeft && !IsActive()) FocusQuietly(editIP_[0]);
}

void TFwBmpEditIP::DotMouseDown(TObject*, TMouseButton, TShiftState, int, int) {
    if (!IsActive()) FocusQuietly(editIP_[0]);
}

void TFwBmpEditIP::Dispatch(TMessage& msg) {
    TCustomControl::Dispatch(msg);
    // The panel check skips font changes that arrive before the constructor has built the
    // children.
    if (msg.Msg == CM_FONTCHANGED && !(ComponentState() & csLoading) && panelIP_) TakeFont();
}

int TFwBmpEditIP::IndexOf(TObject* octet) const {
    for (size_t i = 0; i < editIP_.size(); ++i)
        if (editIP_[i] == octet) return static_cast<int>(i);
    // -1 for a sender that is not an octet; both key handlers then ignore the event.
    return -1;
}

void TFwBmpEditIP::OctetKeyDown(TObject* sender, WORD& key, TShiftState) {
    const int i = IndexOf(sender);
    if (i < 0) return;
    TFcNumericEdit* octet = editIP_[static_cast<size_t>(i)];
    const int caret = octet->SelStart();
    // Left at caret 0 goes to the previous octet, and Right at the end of the text goes to the
    // next one; neither wraps past the first or fourth octet.
    if (key == VK_LEFT && caret == 0) {
        if (i > 0) FocusQuietly(editIP_[static_cast<size_t>(i - 1)]);
    } else if (key == VK_RIGHT && caret == static_cast<int>(octet->Text().size())) {
        if (i < 3) FocusQuietly(editIP_[static_cast<size_t>(i + 1)]);
    } else if (key == VK_BACK && caret == 0) {
        // Backspace at the start of the first octet does nothing extra.
        if (i == 0) return;
        TFcNumericEdit* previous = editIP_[static_cast<size_t>(i - 1)];
        FocusQuietly(previous);
        // Deletes the previous octet's last character as if the backspace had crossed the dot:
        // "192" becomes "19", with the caret at its end.
        const int length = static_cast<int>(previous->Text().size());
        if (length > 0) {
            previous->SetSelStart(length - 1);
            previous->SetSelLength(1);
            previous->SetSelText(L"");
        }
    }
}

void TFwBmpEditIP::OctetKeyPress(TObject* sender, wchar_t& key) {
    const int i = IndexOf(sender);
    if (i < 0) return;
    TFcNumericEdit* octet = editIP_[static_cast<size_t>(i)];
    const std::wstring text = octet->Text();
    const int start = octet->SelStart(), selected = octet->SelLength();
    const int length = static_cast<int>(text.size());
    // Acts only when a digit would complete the text at its end: at least two characters present,
    // at most one selected, and the selection reaching the end. For example, "25" with the caret
    // at 2.
    if (length < 2 || !IsDigit(key) || selected > 1 || start + selected != length) return;
    const std::wstring typed =
        text.substr(0, static_cast<size_t>(start)) + key + text.substr(static_cast<size_t>(start + selected));
    const int value = OctetValue(typed);
    // Writes the bound in the edit's own format and puts the caret at the start with no selection.
    const auto clampTo = [octet](double bound) {
        octet->SetText(octet->FormatValueText(bound));
        octet->SetSelStart(0);
        octet->SetSelLength(0);
    };
    // "256" exceeds Max 255 and becomes "255"; "255" is in range and three long, so the focus
    // moves on unless this is the fourth octet.
    if (value < octet->Min())
        clampTo(octet->Min());
    else if (value > octet->Max())
        clampTo(octet->Max());
    else if (typed.size() == 3 && i < 3)
        FocusQuietly(editIP_[static_cast<size_t>(i + 1)]);
}
