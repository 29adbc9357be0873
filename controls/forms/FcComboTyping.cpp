// The combo box's keyboard: the incremental search of the list styles, the
// auto-completion in the edit of the edit styles, the read-only and
// AllowEdit rules, and the item helpers.
#include "controls/forms/FcCmboBx.h"

#include "toolkit/core/SysUtils.h"

namespace {

// Any UTF-16 surrogate half; EditChar uses it to take both halves of a pair together.
bool IsSurrogate(wchar_t c) { return c >= 0xD800 && c <= 0xDFFF; }
bool IsTrailSurrogate(wchar_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace

// Without a window, returns the first item whose leading s.size() characters equal s ignoring
// case, e.g. "ap" finds "Apple"; with a window, CB_FINDSTRING searches the whole list. A result of
// -1 means no match.
int TFcCustomComboBox::FindPrefix(const std::wstring& s) {
    if (!handle_) {
        for (int i = 0; i < items_->Count(); ++i)
            if (AnsiSameText(items_->Get(i).substr(0, s.size()), s)) return i;
        return -1;
    }
    return static_cast<int>(
        SendMessageW(handle_, CB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(s.c_str())));
}

bool TFcCustomComboBox::FindItem(const std::wstring& s) {
    const int i = items_->IndexOf(s);
    if (i >= 0) SetItemIndex(i);
    return i >= 0;
}

bool TFcCustomComboBox::FindClosestItem(const std::wstring& s) {
    const int i = FindPrefix(s);
    if (i >= 0) SetItemIndex(i);
    return i >= 0;
}

// Completion is off during SetText so the new text is not extended to a longer item.
void TFcCustomComboBox::ForceText(const std::wstring& value) {
    if (Text() == value) return;
    autoComplete_ = false;
    SetText(value);
    // On afterwards whatever it was before, as the control always did.
    autoComplete_ = true;
}

void TFcCustomComboBox::FireKeyPress(const TMessage& message) {
    wchar_t key = static_cast<wchar_t>(message.WParam);
    OnKeyPress(this, key);
}

void TFcCustomComboBox::RestartSearchTimer() {
    timer_->SetEnabled(false);
    timer_->SetInterval(1500);
    timer_->SetEnabled(true);
}

// A tick while a key is handled is ignored and the timer stays on, so it fires again.
void TFcCustomComboBox::SearchTimerTimer(TObject*) {
    if (keyCount_ != 0) return;
    timer_->SetEnabled(false);
    searchString_.clear();
}

// With no match the search string stays as it was, so the next key still extends the last good
// prefix.
void TFcCustomComboBox::SelectMatch(const std::wstring& s, const TMessage& message) {
    const int i = FindPrefix(s);
    if (i == -1) {
        InvalidKeyBeep();
        return;
    }
    SetItemIndex(i);
    searchString_ = s;
    Click();
    Change();
    FireKeyPress(message);
}

bool TFcCustomComboBox::CompleteFromItems(const std::wstring& s, const TMessage& message) {
    const int i = FindPrefix(s);
    if (i == -1) return false;
    const int before = ItemIndex();
    if (keepSearchCase_) {
        const bool saved = typing_;
        typing_ = true;
        // Keeps the typed characters and appends the rest of the item, e.g. "ap" on "Apple" shows
        // "apple"; typing_ stops TextChanged from completing it again.
        SetText(s + items_->Get(i).substr(std::min(s.size(), items_->Get(i).size())));
        typing_ = saved;
    } else {
        // Clearing first makes the second call a change even when i is already selected, so the
        // item's own text replaces the typed one.
        SetItemIndex(-1);
        SetItemIndex(i);
    }
    Click();
    Change();
    FireKeyPress(message);
    // Selects the completed tail, e.g. "Ap" on "Apple" selects 2..5, so the next key overwrites
    // it.
    if (handle_)
        SendMessageW(handle_, CB_SETEDITSEL, 0,
                     MAKELPARAM(static_cast<int>(s.size()), static_cast<int>(Text().size())));
    if (ItemIndex() != before) OnMatch(this);
    return true;
}

// WM_CHAR of the combo window itself (the list styles): true when handled.
bool TFcCustomComboBox::ComboCharMessage(TMessage& msg) {
    if (readOnly_) return true;
    if (!ListStyle()) return false;
    const wchar_t ch = static_cast<wchar_t>(msg.WParam);
    std::wstring s = searchString_;
    if (ch == VK_BACK) {
        if (s.empty()) {
            InvalidKeyBeep();
            SelectMatch(s, msg);
            return true;
        }
        while (!s.empty() && IsTrailSurrogate(s.back())) s.pop_back();
        if (!s.empty()) s.pop_back();
        if (!s.empty()) {
            SelectMatch(s, msg);
        } else {
            SetItemIndex(0);
            Click();
            Change();
            searchString_.clear();
            FireKeyPress(msg);
        }
        return true;
    }
    // Only characters 32..255 feed the search; keyCount_ holds off the timer meanwhile.
    if (ch >= 32 && ch <= 255) {
        keyCount_ = 1;
        SelectMatch(s + ch, msg);
        RestartSearchTimer();
        keyCount_ = 0;
        return true;
    }
    return false;
}

void TFcCustomComboBox::KeyPress(wchar_t& key) {
    if (tabOnEnter_ && key == VK_RETURN && !DroppedDown()) {
        key = 0;
        PostMessageW(Handle(), WM_KEYDOWN, VK_TAB, 0);
        return;
    }
    // A drop-down edit already at MaxLength with nothing selected to overwrite beeps and drops the
    // key before the base sees it.
    if (style_ == csDropDown && key >= 32 && maxLength_ >= 1 && static_cast<int>(Text().size()) >= maxLength_ &&
        SelLength() == 0) {
        InvalidKeyBeep();
        key = 0;
    }
    TCustomComboBox::KeyPress(key);
    // Tab closes an auto-dropped list; other keys except Backspace and Escape open it.
    if (key == VK_BACK || key == VK_ESCAPE) return;
    if (key == VK_TAB) {
        if (autoDropDown_ && DroppedDown()) SetDroppedDown(false);
    } else if (autoDropDown_ && !DroppedDown()) {
        SetDroppedDown(true);
    }
}

bool TFcCustomComboBox::EditKeyDown(TMessage& msg, bool& shiftInsert) {
    sysKeyDown_ = false;
    switch (msg.WParam) {
        case VK_PRIOR:
        case VK_NEXT:
        case VK_UP:
        case VK_DOWN:
            // Moving through the list changes the text; typing_ keeps TextChanged from completing
            // that change, and read-only swallows the key.
            typing_ = true;
            searchString_.clear();
            return readOnly_;
        case VK_END:
        case VK_HOME:
        case VK_LEFT:
        case VK_RIGHT: searchString_ = Text(); return false;
        case VK_INSERT:
            // Shift+Insert is flagged so ComboWndProc completes the pasted text; without AllowEdit
            // the key reaches the base as 0.
            if (GetKeyState(VK_SHIFT) < 0) shiftInsert = true;
            if (!allowEdit_) msg.WParam = 0;
            return false;
        case VK_DELETE: {
            // Predicts the text after the delete, e.g. "Apple" with the caret at 1 and no
            // selection gives "Aple".
            std::wstring t = Text();
            const int start = SelStart(), len = SelLength();
            if (len > 0)
                t.erase(static_cast<size_t>(start), static_cast<size_t>(len));
            else if (start < static_cast<int>(t.size()))
                t.erase(static_cast<size_t>(start), 1);
            searchString_ = t;
            // Without AllowEdit the delete is cancelled unless the selection covers the whole
            // text.
            if (!allowEdit_ && len != static_cast<int>(Text().size())) msg.WParam = 0;
            return false;
        }
        case VK_F4: return readOnly_;
        default: return false;
    }
}

// WM_CHAR of the edit child: true when the character is swallowed.
bool TFcCustomComboBox::EditChar(TMessage& msg) {
    const wchar_t ch = static_cast<wchar_t>(msg.WParam);
    if (sysKeyDown_) {
        sysKeyDown_ = false;
        return false;
    }
    if (readOnly_) {
        if (tabOnEnter_ && ch == VK_RETURN && !DroppedDown()) PostMessageW(Handle(), WM_KEYDOWN, VK_TAB, 0);
        // Read-only passes only character 3 to the edit, after honouring TabOnEnter.
        return ch != 3;
    }
    switch (ch) {
        case VK_BACK: {
            std::wstring s = searchString_;
            if (s.empty()) {
                InvalidKeyBeep();
            } else {
                // With AllowEdit the search loses what the edit would delete: the selection, or
                // else the character before the caret. A caret at or past the search's end drops
                // its last character.
                const int start = SelStart(), len = SelLength();
                if (start < static_cast<int>(s.size())) {
                    if (len > 0 && allowEdit_) {
                        DWORD a = 0, b = 0;
                        SendMessageW(handle_, CB_GETEDITSEL, reinterpret_cast<WPARAM>(&a),
                                     reinterpret_cast<LPARAM>(&b));
                        if (a < s.size()) s.erase(a, std::min<size_t>(b, s.size()) - a);
                        SendMessageW(handle_, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
                        SendMessageW(handle_, CB_SETEDITSEL, 0, MAKELPARAM(a, a));
                    } else if (len == 0 && allowEdit_ && start > 0) {
                        s.erase(static_cast<size_t>(start - 1), 1);
                    }
                } else {
                    s.pop_back();
                }
                Change();
                if (s.empty()) {
                    SetItemIndex(-1);
                    if (keepSearchCase_) SetText(L"");
                    searchString_.clear();
                    Click();
                    Change();
                    FireKeyPress(msg);
                }
            }
            searchString_ = s;
            // Swallowed when a match was completed; otherwise the edit does its own backspace.
            return CompleteFromItems(s, msg);
        }
        case VK_RETURN:
            if (DroppedDown()) OnSelEndOk(this);
            // The next TextChanged then keeps searchString_ instead of copying the chosen text.
            enterPressed_ = true;
            return false;
        case 22:
        case 24:
            if (!allowEdit_) msg.WParam = 0;
            return false;
        // Swallowed unless the list is open, so the base can close it.
        case VK_ESCAPE: searchString_.clear(); return !DroppedDown();
        default: break;
    }
    if (ch < 32) return false;
    wchar_t key = ch;
    OnKeyPress(this, key);
    // A control character the handler returns goes to the edit in place of the typed one.
    if (key < 32) {
        msg.WParam = key;
        return false;
    }
    std::wstring s = searchString_;
    const int start = SelStart(), len = SelLength();
    // Selected characters inside the search are replaced, and past its end the key is appended,
    // e.g. search "Ap" with "ple" selected from 2 becomes "App".
    if (len > 0 && start < static_cast<int>(s.size())) s.erase(static_cast<size_t>(start), static_cast<size_t>(len));
    const std::wstring previous = s;
    const size_t at = std::min(static_cast<size_t>(start), s.size());
    s.insert(at, 1, key);
    MSG next{};
    bool pair = false;
    // The second half is only peeked, and removed from the queue only when completion swallows the
    // first.
    if (IsSurrogate(key) && PeekMessageW(&next, editHandle_, WM_CHAR, WM_CHAR, PM_NOREMOVE)) {
        s.insert(at + 1, 1, static_cast<wchar_t>(next.wParam));
        pair = true;
    }
    if (CompleteFromItems(s, msg)) {
        searchString_ = s;
        if (pair) PeekMessageW(&next, editHandle_, WM_CHAR, WM_CHAR, PM_REMOVE);
        return true;
    }
    // With no match but AllowEdit, the text is set back to the search without the key and the
    // caret restored, so the edit inserts the key itself, e.g. "Ap" plus "x" gives "Apx".
    if (allowEdit_) {
        typing_ = true;
        SetText(previous);
        SendMessageW(handle_, CB_SETEDITSEL, 0, MAKELPARAM(start, start));
        typing_ = false;
        searchString_ = s;
        return false;
    }
    InvalidKeyBeep();
    searchString_ = previous;
    msg.WParam = 0;
    return true;
}

void TFcCustomComboBox::ComboWndProc(TMessage& msg, HWND childHandle) {
    // Typing rules apply only to messages of the edit child and only while AutoComplete is on.
    if (!autoComplete_ || childHandle != editHandle_ || !editHandle_) {
        TCustomComboBox::ComboWndProc(msg, childHandle);
        return;
    }
    bool shiftInsert = false;
    bool swallow = false;
    switch (msg.Msg) {
        case WM_KEYDOWN: swallow = EditKeyDown(msg, shiftInsert); break;
        case WM_SYSKEYDOWN:
            sysKeyDown_ = true;
            swallow = readOnly_ && msg.WParam != VK_F4;
            break;
        case WM_LBUTTONDOWN:
            if (style_ == csDropDown) searchString_ = Text();
            break;
        case WM_CHAR: {
            // The key-press event and the TabOnEnter rule come first.
            if (!readOnly_ && msg.WParam == VK_RETURN && tabOnEnter_ && !DroppedDown()) {
                PostMessageW(Handle(), WM_KEYDOWN, VK_TAB, 0);
                msg.Result = 0;
                return;
            }
            swallow = EditChar(msg);
            break;
        }
        default: break;
    }
    if (swallow) {
        msg.Result = 0;
        return;
    }
    const bool pasteChar = msg.Msg == WM_CHAR && (msg.WParam == 22 || msg.WParam == 24);
    TCustomComboBox::ComboWndProc(msg, childHandle);
    // After Shift+Insert or a paste character, the resulting text is completed like typed text.
    if (allowEdit_ && (shiftInsert || pasteChar)) {
        searchString_ = Text();
        CompleteFromItems(searchString_, msg);
    }
}

void TFcCustomComboBox::TextChanged() {
    // Completes only text changes not made by typing, in the drop-down edit style with the list
    // closed.
    if (autoComplete_ && !typing_ && !DroppedDown() && style_ == csDropDown) {
        if (enterPressed_)
            enterPressed_ = false;
        else
            searchString_ = Text();
        const int i = FindPrefix(searchString_);
        if (i >= 0) {
            SendMessageW(handle_, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
            SendMessageW(handle_, CB_SETEDITSEL, 0,
                         MAKELPARAM(static_cast<int>(searchString_.size()), static_cast<int>(Text().size())));
        }
    }
    // Cleared on every change, so a typing_ set before one SetText covers just that change.
    typing_ = false;
}
