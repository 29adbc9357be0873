/*
 * Wraps the system combo box: TComboBoxStrings keeps the items in a string list and, once the
 * window exists, mirrors each edit into it with CB_ messages, while TCustomComboBox keeps every
 * property in fields so that it survives a window recreation. CreateWnd replays those fields into
 * the new window (items through FillWindow, then limit, visible count, item height, selection and
 * text) and subclasses the edit and list children. DestroyWnd reads the selection back and unhooks
 * the children first. Getters ask the window when there is a handle and fall back to the fields
 * otherwise. Reflected CN_COMMAND, CN_DRAWITEM and CN_MEASUREITEM messages become the Select,
 * Change, DropDown and CloseUp calls and owner drawing on the shared item canvas.
 */
#include "toolkit/windows/ComboBox.h"

#include <commctrl.h>

#include <algorithm>

#include "toolkit/core/Boundary.h"
#include "toolkit/core/Subclass.h"
#include "toolkit/graphics/GdiScopes.h"
#include "toolkit/windows/ControlProps.h"
#include "toolkit/windows/Forms.h"

// ---- TComboBoxStrings --------------------------------------------------------------

void TComboBoxStrings::InsertItem(int index, const std::wstring& s, TObject* object) {
    // The base list is updated first, so Count and Get already include the new item. The window
    // insert is skipped while FillWindow runs, because that pass adds every item itself with
    // CB_ADDSTRING.
    TStringList::InsertItem(index, s, object);
    if (HWND h = combo_->handle_; h && !combo_->filling_)
        SendMessageW(h, CB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(s.c_str()));
}

// A combo box has no message to replace a string, so the item is deleted and inserted again at the
// same index.
void TComboBoxStrings::Put(int index, const std::wstring& s) {
    TStringList::Put(index, s);
    if (HWND h = combo_->handle_) {
        // The selection is read before the delete and put back only when the replaced item was the
        // selected one. Other selections are left as the window keeps them.
        int sel = static_cast<int>(SendMessageW(h, CB_GETCURSEL, 0, 0));
        SendMessageW(h, CB_DELETESTRING, static_cast<WPARAM>(index), 0);
        SendMessageW(h, CB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(Get(index).c_str()));
        if (sel == index) SendMessageW(h, CB_SETCURSEL, static_cast<WPARAM>(sel), 0);
    }
}

// Window and list indexes agree because every change goes through these overrides, so the same
// index is removed from both.
void TComboBoxStrings::Delete(int index) {
    TStringList::Delete(index);
    if (HWND h = combo_->handle_) SendMessageW(h, CB_DELETESTRING, static_cast<WPARAM>(index), 0);
}

void TComboBoxStrings::Clear() {
    TStringList::Clear();
    if (HWND h = combo_->handle_) SendMessageW(h, CB_RESETCONTENT, 0, 0);
    // Resetting the stored index means a window created later selects nothing instead of a
    // position that no longer exists.
    combo_->itemIndex_ = -1;
}

// An exchange or sort moves many positions, so the whole window is refilled. FillWindow keeps the
// selected position number, not the item. For example, with item 0 selected and swapped with item
// 3, position 0 stays selected and now shows the old item 3.
void TComboBoxStrings::Exchange(int a, int b) {
    TStringList::Exchange(a, b);
    if (combo_->handle_) combo_->FillWindow();
}

void TComboBoxStrings::Sort() {
    TStringList::Sort();
    if (combo_->handle_) combo_->FillWindow();
}

// ---- TCustomComboBox -------------------------------------------------------------

TCustomComboBox::TCustomComboBox(TComponent* owner)
    : TWinControl(owner), items_(std::make_unique<TComboBoxStrings>(this)), canvas_(std::make_unique<TCanvas>()) {
    // The combo box handles the mouse capture of its list itself.
    controlStyle_ = {csClickEvents, csSetCaption, csDoubleClicks};
    // Default size is 145 by 21 pixels. The parent's colour is not used; the box gets a window
    // background, and the brush is set to match so that item drawing fills with it.
    width_ = 145;
    height_ = 21;
    tabStop_ = true;
    parentColor_ = false;
    color_ = clWindow;
    brush_->SetColor(color_);
}

TCustomComboBox::~TCustomComboBox() {
    // Only a control that has a window can have hooked children. The subclass callbacks capture
    // this, so they are removed before the object goes away.
    if (handle_) UnhookChildren();
}

// Superclasses COMBOBOX. style_ picks one base style; the two owner-draw styles are drop-down
// lists with an owner-draw flag added.
void TCustomComboBox::CreateParams(TCreateParams& p) {
    TWinControl::CreateParams(p);
    p.SubClassName = L"COMBOBOX";
    // CBS_HASSTRINGS makes the window store the strings even in owner-draw styles, so
    // CB_FINDSTRING and the edit text keep working.
    p.Style |= WS_VSCROLL | CBS_AUTOHSCROLL | CBS_HASSTRINGS;
    switch (style_) {
        case csDropDown: p.Style |= CBS_DROPDOWN; break;
        case csSimple: p.Style |= CBS_SIMPLE; break;
        case csDropDownList: p.Style |= CBS_DROPDOWNLIST; break;
        case csOwnerDrawFixed: p.Style |= CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED; break;
        case csOwnerDrawVariable: p.Style |= CBS_DROPDOWNLIST | CBS_OWNERDRAWVARIABLE; break;
    }
    // The list is sorted by the items themselves, so indexes always agree.
    if (charCase_ == ecUpperCase) p.Style |= CBS_UPPERCASE;
    // With ecNormal neither case flag is added.
    if (charCase_ == ecLowerCase) p.Style |= CBS_LOWERCASE;
}

// Order matters: the items are filled before CB_SETCURSEL so that the stored index exists in the
// window, and the children are hooked last, once the window and its children exist.
void TCustomComboBox::CreateWnd() {
    TWinControl::CreateWnd();
    FillWindow();
    if (maxLength_) SendMessageW(handle_, CB_LIMITTEXT, static_cast<WPARAM>(maxLength_), 0);
    SendMessageW(handle_, CB_SETMINVISIBLE, static_cast<WPARAM>(dropDownCount_), 0);
    if (style_ == csOwnerDrawFixed || style_ == csOwnerDrawVariable)
        SendMessageW(handle_, CB_SETITEMHEIGHT, 0, itemHeight_);
    if (itemIndex_ >= 0) SendMessageW(handle_, CB_SETCURSEL, static_cast<WPARAM>(itemIndex_), 0);
    if (style_ == csSimple || style_ == csDropDown) {
        // Text is restored only for the two editable styles and only when no item is selected, so
        // it never overwrites a selected item's text.
        if (!text_.empty() && itemIndex_ < 0) SetWindowTextW(handle_, text_.c_str());
    }
    HookChildren();
}

void TCustomComboBox::DestroyWnd() {
    // ItemIndex still asks the live window here, so the user's pick survives a recreation. The
    // children are unhooked before the base destroys the window.
    itemIndex_ = ItemIndex();
    UnhookChildren();
    TWinControl::DestroyWnd();
}

void TCustomComboBox::FillWindow() {
    if (!handle_) return;
    // filling_ makes InsertItem skip its own window insert while this loop adds the items.
    filling_ = true;
    int sel = static_cast<int>(SendMessageW(handle_, CB_GETCURSEL, 0, 0));
    SendMessageW(handle_, CB_RESETCONTENT, 0, 0);
    for (int i = 0; i < items_->Count(); ++i)
        SendMessageW(handle_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(items_->Get(i).c_str()));
    // The old selection position is restored only if it is still in range. For example, with
    // position 5 selected and 3 items left, nothing is selected.
    if (sel >= 0 && sel < items_->Count()) SendMessageW(handle_, CB_SETCURSEL, static_cast<WPARAM>(sel), 0);
    filling_ = false;
}

namespace {

// The one key given to AttachSubclass and DetachSubclass for both the edit and the list child.
const wchar_t kComboChildProp[] = L"VxComboChild";

// Binds the item canvas to the DC of one WM_DRAWITEM and lets it go again,
// also when the drawing throws: the DC is the system's, not the canvas's.
class TItemCanvasScope {
public:
    // Locks before taking the DC, and the destructor releases in the reverse order: handle cleared
    // first, then unlocked.
    TItemCanvasScope(TCanvas& canvas, HDC dc) : canvas_(canvas) {
        canvas_.Lock();
        canvas_.SetHandle(dc);
    }
    ~TItemCanvasScope() {
        canvas_.SetHandle(nullptr);
        canvas_.Unlock();
    }
    // Copying is deleted so that only one scope releases the canvas.
    TItemCanvasScope(const TItemCanvasScope&) = delete;
    TItemCanvasScope& operator=(const TItemCanvasScope&) = delete;

private:
    TCanvas& canvas_;
};

}  // namespace

void TCustomComboBox::HookChildren() {
    COMBOBOXINFO info{};
    info.cbSize = sizeof(info);
    // If the info can't be read, no child is hooked and both handles keep their previous values.
    if (!GetComboBoxInfo(handle_, &info)) return;
    // The edit handle is kept only for the two editable styles; for the list styles it stays null
    // and no edit hook is made.
    editHandle_ = (style_ == csDropDown || style_ == csSimple) ? info.hwndItem : nullptr;
    listHandle_ = info.hwndList;
    if (editHandle_) AttachSubclass(editHandle_, kComboChildProp, this, [this](HWND, TMessage& m) { EditWndProc(m); });
    if (listHandle_) AttachSubclass(listHandle_, kComboChildProp, this, [this](HWND, TMessage& m) { ListWndProc(m); });
}

void TCustomComboBox::UnhookChildren() {
    if (editHandle_) DetachSubclass(editHandle_, kComboChildProp);
    if (listHandle_) DetachSubclass(listHandle_, kComboChildProp);
    // Both handles are cleared, so a second call does nothing.
    editHandle_ = listHandle_ = nullptr;
}

void TCustomComboBox::ComboWndProc(TMessage& msg, HWND childHandle) {
    // Key messages that RouteKeyMessage takes never reach the child's own procedure.
    if (RouteKeyMessage(msg)) return;
    switch (msg.Msg) {
        case WM_SETFOCUS:
            // Focus landing on a child is reported to the form as focus on the combo box itself.
            if (TCustomForm* form = GetParentForm(this, false)) form->SetFocusedControl(this);
            break;
        case WM_MOUSEMOVE: {
            // The combo's own mouse tracking sees moves over its children too.
            POINT p{MessageXPos(msg), MessageYPos(msg)};
            // Converts child coordinates to the combo's client coordinates. For example, (5,3) in
            // an edit placed at (3,3) becomes (8,6).
            MapWindowPoints(childHandle, handle_, &p, 1);
            TMessage m{WM_MOUSEMOVE, msg.WParam, MAKELPARAM(p.x, p.y), 0};
            // Only moves over the edit are dispatched; moves over the list are still mapped but
            // then dropped.
            if (childHandle == editHandle_) Dispatch(m);
            break;
        }
        default: break;
    }
    // Every message not consumed by RouteKeyMessage, including WM_SETFOCUS and WM_MOUSEMOVE, still
    // goes on to the child's own procedure.
    CallPrevious(childHandle, msg);
}

void TCustomComboBox::EditWndProc(TMessage& msg) { ComboWndProc(msg, editHandle_); }

void TCustomComboBox::ListWndProc(TMessage& msg) { ComboWndProc(msg, listHandle_); }

void TCustomComboBox::SetStyle(TComboBoxStyle v) {
    if (v == style_) return;
    style_ = v;
    // The style is fixed when the window is created, so a change needs a new window.
    RecreateWnd();
}

int TCustomComboBox::ItemIndex() {
    // CB_GETCURSEL gives CB_ERR, which is -1, when nothing is selected, matching the field's -1.
    if (handle_) return static_cast<int>(SendMessageW(handle_, CB_GETCURSEL, 0, 0));
    return itemIndex_;
}

void TCustomComboBox::SetItemIndex(int v) {
    // Any out-of-range value selects nothing. For example, 7 with 3 items becomes -1.
    if (v < -1 || v >= items_->Count()) v = -1;
    itemIndex_ = v;
    if (handle_) {
        SendMessageW(handle_, CB_SETCURSEL, static_cast<WPARAM>(v), 0);
    } else {
        // Without a window, text_ follows the choice so that Text reports the selected item.
        text_ = v >= 0 ? items_->Get(v) : std::wstring();
    }
}

int TCustomComboBox::ItemHeight() {
    if (handle_) return static_cast<int>(SendMessageW(handle_, CB_GETITEMHEIGHT, 0, 0));
    return itemHeight_;
}

void TCustomComboBox::SetItemHeight(int v) {
    // Zero and negative heights are ignored.
    if (v <= 0) return;
    itemHeight_ = v;
    // Only owner-draw styles with a window apply the height at once; otherwise it waits for
    // CreateWnd.
    if (handle_ && (style_ == csOwnerDrawFixed || style_ == csOwnerDrawVariable)) {
        SendMessageW(handle_, CB_SETITEMHEIGHT, 0, v);
        RecreateWnd();
    }
}

void TCustomComboBox::SetDropDownCount(int v) {
    dropDownCount_ = v;
    // Without a window the count is only stored; CreateWnd applies it.
    if (handle_) SendMessageW(handle_, CB_SETMINVISIBLE, static_cast<WPARAM>(v), 0);
}

// Reports false when there is no window.
bool TCustomComboBox::DroppedDown() { return handle_ && SendMessageW(handle_, CB_GETDROPPEDSTATE, 0, 0) != 0; }

void TCustomComboBox::SetDroppedDown(bool v) {
    if (handle_) SendMessageW(handle_, CB_SHOWDROPDOWN, v, 0);
}

void TCustomComboBox::SetSorted(bool v) {
    if (v == sorted_) return;
    sorted_ = v;
    // Sorting is done by the string list and the window is refilled; the window itself is never
    // created with CBS_SORT.
    items_->SetSorted(v);
    if (handle_) FillWindow();
}

void TCustomComboBox::SetMaxLength(int v) {
    // Negative values become 0, and CreateWnd sends no limit for 0.
    maxLength_ = std::max(v, 0);
    if (handle_) SendMessageW(handle_, CB_LIMITTEXT, static_cast<WPARAM>(maxLength_), 0);
}

int TCustomComboBox::SelStart() {
    // Without a window there is no edit selection, so 0 is returned.
    if (!handle_) return 0;
    DWORD start = 0, end = 0;
    SendMessageW(handle_, CB_GETEDITSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return static_cast<int>(start);
}

void TCustomComboBox::SetSelStart(int v) {
    if (handle_) SendMessageW(handle_, CB_SETEDITSEL, 0, MAKELPARAM(v, v));
}

int TCustomComboBox::SelLength() {
    if (!handle_) return 0;
    DWORD start = 0, end = 0;
    SendMessageW(handle_, CB_GETEDITSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    // The length is end minus start from the same CB_GETEDITSEL call.
    return static_cast<int>(end - start);
}

void TCustomComboBox::SetSelLength(int v) {
    if (!handle_) return;
    int start = SelStart();
    // Keeps the current start and moves the end. For example, start 4 and length 3 select 4 to 7.
    SendMessageW(handle_, CB_SETEDITSEL, 0, MAKELPARAM(start, start + v));
}

void TCustomComboBox::SetCharCase(TEditCharCase v) {
    if (v == charCase_) return;
    charCase_ = v;
    // Case conversion is a creation style, so the window is recreated.
    RecreateWnd();
}

std::wstring TCustomComboBox::Text() const {
    // Without a window the stored text is the value; with one, the window text is.
    if (!handle_) return text_;
    return TWinControl::Text();
}

void TCustomComboBox::SetText(const std::wstring& v) {
    if (style_ == csDropDownList || style_ == csOwnerDrawFixed || style_ == csOwnerDrawVariable) {
        // A list-only box shows an item or nothing.
        int i = items_->IndexOf(v);
        SetItemIndex(i);
        Perform(CM_TEXTCHANGED);
        return;
    }
    TWinControl::SetText(v);
}

// Null falls back to GetTickCount, so searchClock_ is never null.
void TCustomComboBox::SetSearchClock(TTickClock clock) { searchClock_ = clock ? clock : &SystemTickCount; }

int TCustomComboBox::FindPrefix(const std::wstring& s) {
    if (handle_) {
        const LRESULT i =
            SendMessageW(handle_, CB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(s.c_str()));
        return i == CB_ERR ? -1 : static_cast<int>(i);
    }
    for (int i = 0; i < items_->Count(); ++i) {
        const std::wstring& item = items_->Get(i);
        // Without a window, the same case-insensitive prefix test runs over the list. An empty s
        // matches item 0 whenever there are items.
        if (item.size() >= s.size() && _wcsnicmp(item.c_str(), s.c_str(), s.size()) == 0) return i;
    }
    return -1;
}

int TCustomComboBox::SearchKey(wchar_t ch) {
    const DWORD now = searchClock_();
    // Unsigned difference: right across the tick count's wrap.
    if (!searchString_.empty() && now - lastSearchKey_ >= kSearchTimeout) searchString_.clear();
    // The time is recorded even when the key finds nothing, so a miss also extends the pause
    // window.
    lastSearchKey_ = now;
    const std::wstring s = searchString_ + ch;
    const int i = FindPrefix(s);
    // On a miss the selection and the search string stay unchanged.
    if (i < 0) return -1;
    SetItemIndex(i);
    searchString_ = s;
    return i;
}

void TCustomComboBox::SelectAll() {
    // An end of 0xFFFF runs past any text that fits the 16-bit selection word.
    if (handle_) SendMessageW(handle_, CB_SETEDITSEL, 0, MAKELPARAM(0, 0xFFFF));
}

void TCustomComboBox::Clear() {
    items_->Clear();
    // For list styles, SetText with "" matches no item, so the selection clears and CM_TEXTCHANGED
    // is performed.
    SetText(L"");
}

bool TCustomComboBox::Focused() {
    HWND f = GetFocus();
    // Also true when focus is on a child, such as the edit.
    return handle_ && f && (f == handle_ || IsChild(handle_, f));
}

void TCustomComboBox::DrawItem(int index, RECT rect, TOwnerDrawState state) {
    // An OnDrawItem handler replaces the default drawing completely.
    if (OnDrawItem) {
        OnDrawItem(this, index, rect, state);
        return;
    }
    // The brush and font were set by CN_DRAWITEM, including the highlight colours for a selected
    // item. The text starts 2 pixels in from the left.
    canvas_->FillRect(rect);
    if (index >= 0 && index < items_->Count()) canvas_->TextOut(rect.left + 2, rect.top, items_->Get(index));
}

// Called only for csOwnerDrawVariable; height arrives holding itemHeight_.
void TCustomComboBox::MeasureItem(int index, int& height) { OnMeasureItem(this, index, height); }

void TCustomComboBox::DropDown() { OnDropDown(this); }
void TCustomComboBox::CloseUp() { OnCloseUp(this); }
void TCustomComboBox::Change() { OnChange(this); }
void TCustomComboBox::Select() {
    // Without OnSelect, OnChange fires instead, so a pick from the list is still reported as a
    // change.
    if (OnSelect)
        OnSelect(this);
    else
        Change();
}

void TCustomComboBox::Dispatch(TMessage& msg) {
    switch (msg.Msg) {
        case CN_COMMAND:
            switch (HIWORD(msg.WParam)) {
                case CBN_SELCHANGE: {
                    int i = ItemIndex();
                    // text_ is kept in step with the picked item before Click and Select run.
                    if (i >= 0 && i < items_->Count()) text_ = items_->Get(i);
                    Click();
                    Select();
                    break;
                }
                case CBN_EDITCHANGE: Change(); break;
                case CBN_DROPDOWN: DropDown(); break;
                case CBN_CLOSEUP: CloseUp(); break;
                default: break;
            }
            // Every CN_COMMAND stops here; none reaches the base Dispatch.
            return;
        case CN_DRAWITEM: {
            auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(msg.LParam);
            TOwnerDrawState state = OwnerDrawStateFromODS(dis->itemState);
            // Binds the canvas to the item's DC for the rest of this case and releases it on
            // return or throw.
            const TItemCanvasScope bound(*canvas_, dis->hDC);
            canvas_->SetFont(font_.get());
            canvas_->SetBrush(brush_.get());
            int index = static_cast<int>(dis->itemID);
            // An itemID of -1 (no item, for example an empty list) gets a plain fill with no text
            // and no highlight.
            if (index >= 0 && state.Contains(odSelected)) {
                canvas_->Brush()->SetColor(clHighlight);
                canvas_->Font()->SetColor(clHighlightText);
            }
            if (index >= 0)
                DrawItem(index, dis->rcItem, state);
            else
                canvas_->FillRect(dis->rcItem);
            // The focus rectangle is drawn after the item so that it lies on top.
            if (state.Contains(odFocused)) DrawFocusRect(dis->hDC, &dis->rcItem);
            msg.Result = TRUE;
            return;
        }
        case CN_MEASUREITEM: {
            auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(msg.LParam);
            int h = itemHeight_;
            // Fixed styles always answer itemHeight_; the variable style lets MeasureItem change
            // it.
            if (style_ == csOwnerDrawVariable) MeasureItem(static_cast<int>(mis->itemID), h);
            mis->itemHeight = static_cast<UINT>(h);
            msg.Result = TRUE;
            return;
        }
        default: TWinControl::Dispatch(msg);
    }
}

// The properties listed for combo boxes; ClassProps chains to TComponent's table for the rest.
static const TPropInfo comboBoxProps[] = {
    kColorProp,
    kCtl3DProp,
    kParentColorProp,
    kParentCtl3DProp,
    kFontProp,
    kParentFontProp,
    kTextProp,
    kEnabledProp,
    kVisibleProp,
    kHintProp,
    kShowHintProp,
    EventProp<&TCustomComboBox::OnChange>(L"OnChange"),
    EventProp<&TCustomComboBox::OnSelect>(L"OnSelect"),
    EventProp<&TCustomComboBox::OnDrawItem>(L"OnDrawItem"),
};
const TPropTable TCustomComboBox::ClassProps = {&TComponent::ClassProps, comboBoxProps};
