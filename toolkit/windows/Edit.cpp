/*
 * Implements the edit box on top of the system EDIT class. A setter either sends the matching EM_
 * message to a live window, or stores the value and recreates the window for styles the control
 * reads only at creation. CreateParams turns the stored fields into window styles. CreateWnd
 * replays the length limit, password char, modified flag and text hint onto each new window, and
 * DestroyWnd saves the modified flag first, so recreation keeps it. Dispatch turns EN_CHANGE into
 * OnChange, selects all on entry for single-line edits and refits the height when the font
 * changes.
 */
#include "toolkit/windows/Edit.h"

#include <commctrl.h>

#include <algorithm>

#include "toolkit/graphics/GdiScopes.h"
#include "toolkit/windows/ControlProps.h"
#include "toolkit/windows/Forms.h"

// ---- TCustomEdit -------------------------------------------------------------------

TCustomEdit::TCustomEdit(TComponent* owner) : TWinControl(owner) {
    // The edit captures the mouse itself while selecting.
    controlStyle_ = {csClickEvents, csSetCaption, csDoubleClicks};
    width_ = 121;
    height_ = 21;
    autoSize_ = true;
    tabStop_ = true;
    parentColor_ = false;
    color_ = clWindow;
    // The brush paints the background, so it must follow color_ set just above.
    brush_->SetColor(color_);
}

void TCustomEdit::CreateParams(TCreateParams& p) {
    TWinControl::CreateParams(p);
    p.SubClassName = L"EDIT";
    p.Style |= ES_AUTOHSCROLL | ES_AUTOVSCROLL;
    static const DWORD align[] = {ES_LEFT, ES_RIGHT, ES_CENTER};
    // Indexed by alignment_'s enum value, so this table's order must match TAlignment's.
    p.Style |= align[alignment_];
    // Only the style is set here; the actual character is sent in CreateWnd.
    if (passwordChar_) p.Style |= ES_PASSWORD;
    if (readOnly_) p.Style |= ES_READONLY;
    if (charCase_ == ecUpperCase) p.Style |= ES_UPPERCASE;
    if (charCase_ == ecLowerCase) p.Style |= ES_LOWERCASE;
    // ES_NOHIDESEL keeps the selection drawn after the edit loses focus, which is what
    // hideSelection_ false asks for.
    if (!hideSelection_) p.Style |= ES_NOHIDESEL;
    if (oemConvert_) p.Style |= ES_OEMCONVERT;
    // With ctl3D the border is the sunken client edge, otherwise a flat one-pixel border;
    // bsNoBorder adds neither.
    if (borderStyle_ == bsSingleBorder) {
        if (ctl3D_)
            p.ExStyle |= WS_EX_CLIENTEDGE;
        else
            p.Style |= WS_BORDER;
    }
}

void TCustomEdit::CreateWnd() {
    // creating_ makes Dispatch ignore any EN_CHANGE the window sends while the base creates it, so
    // OnChange does not fire for that.
    creating_ = true;
    TWinControl::CreateWnd();
    creating_ = false;
    // A limit of 0 leaves the control at its largest allowed length.
    SendMessageW(handle_, EM_LIMITTEXT, static_cast<WPARAM>(maxLength_), 0);
    if (passwordChar_) SendMessageW(handle_, EM_SETPASSWORDCHAR, passwordChar_, 0);
    // Restores the flag that DestroyWnd saved, so a recreation caused by a style setter keeps
    // Modified.
    SendMessageW(handle_, EM_SETMODIFY, modified_, 0);
    if (!textHint_.empty()) DoSetTextHint(textHint_);
}

void TCustomEdit::DestroyWnd() {
    // Modified() reads the live window's flag while the window still exists.
    modified_ = Modified();
    TWinControl::DestroyWnd();
}

void TCustomEdit::SetMaxLength(int v) {
    // Negative values become 0, meaning no limit of this class's own.
    maxLength_ = std::max(v, 0);
    if (handle_) SendMessageW(handle_, EM_LIMITTEXT, static_cast<WPARAM>(maxLength_), 0);
}

void TCustomEdit::SetReadOnly(bool v) {
    readOnly_ = v;
    if (handle_) SendMessageW(handle_, EM_SETREADONLY, v, 0);
}

int TCustomEdit::SelStart() {
    if (!handle_) return 0;
    DWORD start = 0, end = 0;
    // EM_GETSEL fills start and end in characters, with end one past the last selected character.
    SendMessageW(handle_, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return static_cast<int>(start);
}

void TCustomEdit::SetSelStart(int v) {
    // The same value for start and end collapses the selection to a caret at v.
    if (handle_) SendMessageW(handle_, EM_SETSEL, static_cast<WPARAM>(v), v);
}

int TCustomEdit::SelLength() {
    if (!handle_) return 0;
    DWORD start = 0, end = 0;
    SendMessageW(handle_, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    // Example: with characters 2 to 4 selected, start 2 and end 5 give 3.
    return static_cast<int>(end - start);
}

void TCustomEdit::SetSelLength(int v) {
    if (!handle_) return;
    int start = SelStart();
    // The selection is rebuilt from the current start, so SelStart should be set first; the caret
    // is then scrolled into view.
    SendMessageW(handle_, EM_SETSEL, static_cast<WPARAM>(start), start + v);
    SendMessageW(handle_, EM_SCROLLCARET, 0, 0);
}

std::wstring TCustomEdit::SelText() {
    std::wstring t = Text();
    // Clamping keeps substr inside the text; without a window both positions are 0 and the result
    // is empty.
    int start = std::clamp(SelStart(), 0, static_cast<int>(t.size()));
    int len = std::clamp(SelLength(), 0, static_cast<int>(t.size()) - start);
    return t.substr(static_cast<size_t>(start), static_cast<size_t>(len));
}

void TCustomEdit::SetSelText(const std::wstring& v) {
    if (!handle_) {
        // Without a window there is no selection, so the text is appended.
        SetText(Text() + v);
        return;
    }
    // TRUE makes the replacement undoable.
    SendMessageW(handle_, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(v.c_str()));
}

void TCustomEdit::SetCharCase(TEditCharCase v) {
    if (v == charCase_) return;
    charCase_ = v;
    // The EDIT class reads this style only at creation, so the window is rebuilt and CreateParams
    // picks up the new value; the same holds for the setters below that call RecreateWnd.
    RecreateWnd();
}

void TCustomEdit::SetPasswordChar(wchar_t v) {
    if (v == passwordChar_) return;
    passwordChar_ = v;
    if (handle_) {
        // The password char can change on a live window without recreation; Invalidate redraws the
        // text, and 0 shows it plainly.
        SendMessageW(handle_, EM_SETPASSWORDCHAR, v, 0);
        Invalidate();
    }
}

void TCustomEdit::SetHideSelection(bool v) {
    if (v == hideSelection_) return;
    hideSelection_ = v;
    RecreateWnd();
}

void TCustomEdit::SetOEMConvert(bool v) {
    if (v == oemConvert_) return;
    oemConvert_ = v;
    RecreateWnd();
}

void TCustomEdit::SetBorderStyle(TBorderStyle v) {
    if (v == borderStyle_) return;
    borderStyle_ = v;
    RecreateWnd();
}

void TCustomEdit::SetAlignment(TAlignment v) {
    if (v == alignment_) return;
    alignment_ = v;
    RecreateWnd();
}

void TCustomEdit::SetTextHint(const std::wstring& v) {
    if (v == textHint_) return;
    textHint_ = v;
    // Without a window the hint is only stored, and CreateWnd applies it later.
    if (handle_) DoSetTextHint(v);
}

void TCustomEdit::DoSetTextHint(const std::wstring& hint) {
    // FALSE hides the cue banner while the edit has the focus.
    if (handle_) SendMessageW(handle_, EM_SETCUEBANNER, FALSE, reinterpret_cast<LPARAM>(hint.c_str()));
}

bool TCustomEdit::Modified() {
    // With a window, the control's own flag wins and is cached; without one, the cached value is
    // returned.
    if (handle_) modified_ = SendMessageW(handle_, EM_GETMODIFY, 0, 0) != 0;
    return modified_;
}

void TCustomEdit::SetModified(bool v) {
    modified_ = v;
    if (handle_) SendMessageW(handle_, EM_SETMODIFY, v, 0);
}

void TCustomEdit::SelectAll() {
    // Start 0 and end -1 select the whole text.
    if (handle_) SendMessageW(handle_, EM_SETSEL, 0, -1);
}

void TCustomEdit::ClearSelection() {
    // WM_CLEAR deletes the selection without touching the clipboard.
    if (handle_) SendMessageW(handle_, WM_CLEAR, 0, 0);
}

// Only the height is set; the width stays as passed. Example: a 16-pixel-high font, a 1-pixel
// SM_CYBORDER and ctl3D give 16 + 8 = 24.
bool TCustomEdit::CanAutoSize(int&, int& newHeight) {
    // The height of the font plus the edges and margins of the edit: eight
    // border widths with the sunken edge, six with the flat one.
    TEXTMETRICW tm{};
    {
        // GetTextMetricsW measures the font selected into the DC; the inner block ends both scopes
        // before the height is computed.
        const WindowDc dc;
        const SelectionScope font(dc.get(), font_->Handle());
        GetTextMetricsW(dc.get(), &tm);
    }
    int extra = borderStyle_ == bsSingleBorder ? GetSystemMetrics(SM_CYBORDER) * (ctl3D_ ? 8 : 6) : 0;
    newHeight = tm.tmHeight + extra;
    return true;
}

void TCustomEdit::Change() { OnChange(this); }

void TCustomEdit::Dispatch(TMessage& msg) {
    switch (msg.Msg) {
        case CN_COMMAND:
            // EN_CHANGE comes back to the edit as a reflected notification; during CreateWnd it is
            // dropped.
            if (HIWORD(msg.WParam) == EN_CHANGE && !creating_) Change();
            return;
        case CN_CTLCOLORSTATIC:
        case CN_CTLCOLOREDIT: TWinControl::DefaultHandler(msg); return;
        case CM_ENTER:
            // Select all on entry only when the edit is entered without a left click
            // (csLButtonDown) and is single-line: a click places the caret itself, and multi-line
            // edits keep their caret.
            if (autoSelect_ && !controlState_.Contains(csLButtonDown) && handle_ &&
                !(GetWindowLongPtrW(handle_, GWL_STYLE) & ES_MULTILINE))
                SelectAll();
            TWinControl::Dispatch(msg);
            return;
        case CM_FONTCHANGED:
            TWinControl::Dispatch(msg);
            // The base applies the new font first, so CanAutoSize measures with it.
            if (autoSize_) AdjustSize();
            return;
        default: TWinControl::Dispatch(msg);
    }
}

void TCustomMaskEdit::ValidateError() { MessageBeepHook(0); }

// The properties TEdit exposes by name; ClassProps chains them after TComponent's table.
static const TPropInfo editProps[] = {
    kColorProp,   kCtl3DProp,      kParentColorProp, kParentCtl3DProp,
    kFontProp,    kParentFontProp, kTextProp,        kEnabledProp,
    kVisibleProp, kHintProp,       kShowHintProp,    EventProp<&TEdit::OnChange>(L"OnChange"),
};
const TPropTable TEdit::ClassProps = {&TComponent::ClassProps, editProps};
