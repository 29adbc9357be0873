// The library's combo box: it paints its closed face itself (white ground,
// text field, border band, drop-down button, from bitmaps when given),
// colours itself by state, frames itself in the library's styles, has a
// read-only mode, an incremental search for the list styles and
// auto-completion for the edit styles. TFcComboBox adds item values.
#pragma once

#include <memory>
#include <string>

#include "controls/forms/FcBmpBtn.h"
#include "controls/forms/FcCommon.h"
#include "controls/forms/FcStateColors.h"
#include "toolkit/core/Lists.h"
#include "toolkit/core/Timer.h"
#include "toolkit/windows/StdCtrls.h"

using TFcDeleteComboItemEvent = TEvent<TObject*, void*>;

// TFcCustomComboBox wraps the toolkit combo box with the library's state colours, frame and frame
// controller, button bitmaps, read-only mode and typed search. It keeps the typing state that its
// window procedures and typing helpers read and write in turn: searchString_, the search timer,
// typing_, enterPressed_ and sysKeyDown_. Most setters are virtual so derived boxes can react to a
// change, while the inline ones only store the value. TFcComboBox builds on it with an owned
// string list beside the items and a current Value.
class TFcCustomComboBox : public TCustomComboBox {
public:
    explicit TFcCustomComboBox(TComponent* owner);
    ~TFcCustomComboBox() override;

    // The box owns the bitmaps through bitmaps_; the pointer handed out lives only as long as the
    // box.
    TFcButtonBitmaps* Bitmaps() const { return bitmaps_.get(); }
    bool BtnSmartDraw() const { return btnSmartDraw_; }
    void SetBtnSmartDraw(bool v);
    bool IsDrawFocusedEdit() const { return isDrawFocusedEdit_; }
    void SetIsDrawFocusedEdit(bool v);
    bool AutoComplete() const { return autoComplete_; }
    void SetAutoComplete(bool v) { autoComplete_ = v; }
    bool AllowEdit() const { return allowEdit_; }
    void SetAllowEdit(bool v) { allowEdit_ = v; }
    bool BeepOnInvalidKey() const { return beepOnInvalidKey_; }
    void SetBeepOnInvalidKey(bool v) { beepOnInvalidKey_ = v; }
    bool FlatButtons() const { return flatButtons_; }
    virtual void SetFlatButtons(bool v);
    TColor FlatButtonColor() const { return flatButtonColor_; }
    virtual void SetFlatButtonColor(TColor v);
    TColor DisabledColor() const { return colors_.Disabled; }
    virtual void SetDisabledColor(TColor v);
    TColor FocusColor() const { return colors_.Focus; }
    virtual void SetFocusColor(TColor v);
    TColor FrameColor() const { return frame_.color; }
    virtual void SetFrameColor(TColor v);
    TFcFrameController* FrameController() const { return frameController_; }
    virtual void SetFrameController(TFcFrameController* v);
    uint32_t NotificationBits() const { return notifications_.Bits; }
    // Only the low 16 bits are kept, so higher bits passed in are dropped and never read back.
    void SetNotificationBits(uint32_t v) { notifications_.Bits = v & 0xFFFF; }
    TColor FrameHotColor() const { return frame_.hotColor; }
    virtual void SetFrameHotColor(TColor v);
    bool FrameHotTrack() const { return frame_.hotTrack; }
    virtual void SetFrameHotTrack(bool v);
    TFrameStyle FrameHotStyle() const { return frame_.hotStyle; }
    virtual void SetFrameHotStyle(TFrameStyle v);
    TSides FrameSides() const { return frame_.sides; }
    virtual void SetFrameSides(TSides v);
    uint32_t FrameSidesBits() const { return frame_.sides.Bits; }
    // Goes through the virtual SetFrameSides, so an override also sees changes made by bits.
    void SetFrameSidesBits(uint32_t v) { SetFrameSides(SidesFromBits(v)); }
    TFrameStyle FrameStyle() const { return frame_.style; }
    virtual void SetFrameStyle(TFrameStyle v);
    bool FrameVisible() const { return frame_.visible; }
    virtual void SetFrameVisible(bool v);
    TFramingPreference FramingPreference() const { return frame_.preference; }
    virtual void SetFramingPreference(TFramingPreference v);
    bool ReadOnly() const { return readOnly_; }
    virtual void SetReadOnly(bool v);
    TColor ReadOnlyColor() const { return colors_.ReadOnly; }
    virtual void SetReadOnlyColor(TColor v);
    bool ReadOnlyColorOnFocus() const { return colors_.ReadOnlyOnFocus; }
    void SetReadOnlyColorOnFocus(bool v) { colors_.ReadOnlyOnFocus = v; }
    bool KeepSearchCase() const { return keepSearchCase_; }
    void SetKeepSearchCase(bool v) { keepSearchCase_ = v; }
    bool TabOnEnter() const { return tabOnEnter_; }
    void SetTabOnEnter(bool v) { tabOnEnter_ = v; }
    int DropDownWidth() const { return dropDownWidth_; }
    void SetDropDownWidth(int v) { dropDownWidth_ = v; }
    int ActualDropDownWidth() const { return actualDropDownWidth_; }
    const std::wstring& SearchString() const { return searchString_; }
    void ClearSearchString() { searchString_.clear(); }
    // The search timeout (1500 ms); tests fire it instead of waiting.
    TTimer* SearchTimer() const { return timer_; }

    // True only when a frame controller is attached and its notification bit for p is set; with no
    // controller every property is the box's own.
    bool ControllerSupplies(TFcFrameControllerProperty p) const {
        return frameController_ && notifications_.Contains(p);
    }
    // The colour is stored only while the box is enabled and no controller supplies it.
    bool IsColorStored() const { return !ControllerSupplies(fcpColor) && enabled_; }

    virtual bool UseThemes();
    virtual void ForceText(const std::wstring& value);
    virtual int IndexOf(const std::wstring& s) { return items_->IndexOf(s); }
    int Add(const std::wstring& s) { return items_->Add(s); }
    int AddObject(const std::wstring& s, TObject* object) { return items_->AddObject(s, object); }
    void Delete(int index) { items_->Delete(index); }
    void ClearItems() { items_->Clear(); }
    void Insert(int index, const std::wstring& s) { items_->Insert(index, s); }
    void InsertObject(int index, const std::wstring& s, TObject* object) { items_->InsertObject(index, s, object); }
    int Count() const { return items_->Count(); }
    bool FindItem(const std::wstring& s);
    bool FindClosestItem(const std::wstring& s);
    virtual int FindPrefix(const std::wstring& s);
    // Reports the isFocused_ flag rather than asking the window.
    bool Focused() override { return isFocused_; }

    // Fired through TriggerDeleteItem with the box as sender and the item pointer.
    TFcDeleteComboItemEvent OnDeleteItem;
    // Raised by CompleteFromItems only when the completion moved the item index.
    TNotifyEvent OnMatch;
    TNotifyEvent OnNotInList;
    TNotifyEvent OnSelEndCancel;
    // Raised by EditChar when Enter is typed while the list is dropped down.
    TNotifyEvent OnSelEndOk;

    void Dispatch(TMessage& msg) override;
    void WndProc(TMessage& msg) override;
    void ComboWndProc(TMessage& msg, HWND childHandle) override;
    void EditWndProc(TMessage& msg) override;
    void DrawItem(int index, RECT rect, TOwnerDrawState state) override;
    void DropDown() override;
    void CloseUp() override;
    void KeyPress(wchar_t& key) override;
    bool DoMouseWheelDown(TShiftState shift, POINT mousePos) override;
    bool DoMouseWheelUp(TShiftState shift, POINT mousePos) override;

    // One table shared by every instance; PropTable returns its address.
    static const TPropTable ClassProps;
    const TPropTable* PropTable() const override { return &ClassProps; }

protected:
    virtual void PaintFace();
    virtual void ApplyStateColor();
    virtual void SetHotState(bool viaMouse, bool value);
    virtual void InvalidKeyBeep();
    virtual void SelectMatch(const std::wstring& s, const TMessage& message);
    virtual bool CompleteFromItems(const std::wstring& s, const TMessage& message);
    virtual void TriggerDeleteItem(void* item) { OnDeleteItem(this, item); }

    void PaintWindow(HDC dc) override;
    void Loaded() override;
    void Notification(TComponent* component, TOperation operation) override;

    TFcAboutInfo aboutInfo_;
    TControlCanvas faceCanvas_;
    bool inControl_ = false;
    bool overControl_ = false;
    bool showFocus_ = true;
    bool isFocused_ = false;
    int actualDropDownWidth_ = 0;
    // True for any style that comes after csSimple in its enumeration; ComboCharMessage's
    // incremental search runs only then.
    bool ListStyle() const { return style_ > csSimple; }

private:
    void RepaintAfterChange(TObject* sender);
    void SearchTimerTimer(TObject* sender);
    void RestartSearchTimer();
    void FireKeyPress(const TMessage& message);
    void DrawItemMessage(TMessage& msg);
    bool ComboCharMessage(TMessage& msg);
    bool EditKeyDown(TMessage& msg, bool& shiftInsert);
    bool EditChar(TMessage& msg);
    void TextChanged();
    void ColorChanged();

    std::unique_ptr<TFcButtonBitmaps> bitmaps_;
    bool btnSmartDraw_ = true;
    bool isDrawFocusedEdit_ = true;
    bool autoComplete_ = true;
    bool allowEdit_ = true;
    bool beepOnInvalidKey_ = true;
    bool flatButtons_ = false;
    TColor flatButtonColor_ = clBtnFace;
    bool updatingColor_ = false;
    TFcStateColors colors_;
    TFcFrame frame_;
    TFcFrameController* frameController_ = nullptr;
    // Starts with every notification set, so an attached controller supplies all properties until
    // bits are cleared.
    TFcFrameControllerNotifications notifications_ = kAllFrameNotifications;
    bool keepSearchCase_ = false;
    // The prefix that search and auto-completion match against; it can differ in case and length
    // from the shown text, and the search timer empties it after 1500 ms without keys.
    std::wstring searchString_;
    int dropDownWidth_ = 0;
    // Set to 1 while ComboCharMessage handles a key, so a timer tick arriving meanwhile leaves
    // searchString_ alone.
    int keyCount_ = 0;
    TTimer* timer_ = nullptr;
    bool tabOnEnter_ = false;
    // While true, TextChanged skips completion; it is set around text changes the box makes
    // itself, and TextChanged clears it after each change.
    bool typing_ = false;
    // Set by Enter in the edit; the next TextChanged consumes it and keeps searchString_ instead
    // of copying the text.
    bool enterPressed_ = false;
    bool readOnly_ = false;
    // Set by WM_SYSKEYDOWN so the one WM_CHAR that follows passes to the edit untouched; any
    // WM_KEYDOWN clears it.
    bool sysKeyDown_ = false;
    bool mouseInClient_ = false;
    bool overEditArea_ = false;
};

class TFcComboBox : public TFcCustomComboBox {
public:
    explicit TFcComboBox(TComponent* owner);
    ~TFcComboBox() override;

    void SetItemHeight(int v) override;
    virtual std::wstring ValueOfItem(int index);
    virtual std::wstring Value();
    virtual void SetValue(const std::wstring& v);
    TStrings* Values() const { return values_.get(); }
    virtual void SetValues(TStrings* v) { values_->Assign(v); }
    void ClearItemsValues();
    void AddItemValue(const std::wstring& item, const std::wstring& value);
    void InsertItemValue(int index, const std::wstring& item, const std::wstring& value);
    void DeleteItemValue(int index);

    void Change() override;
    void Click() override;

private:
    void ValuesChanged(TObject* sender);

    std::wstring value_;
    // Owned by the box; Values() hands out a pointer to it and SetValues fills it from another
    // list through Assign.
    std::unique_ptr<TStringList> values_;
    bool inSetValue_ = false;
    bool forceSetValue_ = false;
};
