// Edit, label and combo box: the edit and the combo box superclass the
// system EDIT and COMBOBOX classes; the label has no window.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "toolkit/windows/Controls.h"
#include "toolkit/core/Lists.h"
#include "toolkit/windows/MenuTypes.h"

enum TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };
enum TBorderStyle { bsNoBorder, bsSingleBorder };

class TCustomEdit : public TWinControl {
public:
    explicit TCustomEdit(TComponent* owner);

    int MaxLength() const { return maxLength_; }
    void SetMaxLength(int v);
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool v);
    int SelStart();
    void SetSelStart(int v);
    int SelLength();
    void SetSelLength(int v);
    std::wstring SelText();
    void SetSelText(const std::wstring& v);
    bool AutoSelect() const { return autoSelect_; }
    void SetAutoSelect(bool v) { autoSelect_ = v; }
    TEditCharCase CharCase() const { return charCase_; }
    void SetCharCase(TEditCharCase v);
    wchar_t PasswordChar() const { return passwordChar_; }
    void SetPasswordChar(wchar_t v);
    bool HideSelection() const { return hideSelection_; }
    void SetHideSelection(bool v);
    bool OEMConvert() const { return oemConvert_; }
    void SetOEMConvert(bool v);
    TBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TBorderStyle v);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment v);
    const std::wstring& TextHint() const { return textHint_; }
    void SetTextHint(const std::wstring& v);
    bool Modified();
    void SetModified(bool v);
    virtual TAlignment GetControlsAlignment() const { return alignment_; }

    void SelectAll();
    void ClearSelection();
    void Clear() { SetText(L""); }
    bool CanAutoSize(int& newWidth, int& newHeight) override;

    TNotifyEvent OnChange;

    void Dispatch(TMessage& msg) override;

protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    void DestroyWnd() override;
    virtual void Change();
    virtual void DoSetTextHint(const std::wstring& hint);

    int maxLength_ = 0;
    bool readOnly_ = false;
    bool autoSelect_ = true;
    TEditCharCase charCase_ = ecNormal;
    wchar_t passwordChar_ = 0;
    bool hideSelection_ = true;
    bool oemConvert_ = false;
    TBorderStyle borderStyle_ = bsSingleBorder;
    TAlignment alignment_ = taLeftJustify;
    std::wstring textHint_;
    bool modified_ = false;
    bool creating_ = false;
};

// The masked edit base: this toolkit has no masks, so only the validation
// hook remains.
class TCustomMaskEdit : public TCustomEdit {
public:
    using TCustomEdit::TCustomEdit;
    bool IsMasked() const { return false; }
    const std::wstring& EditMask() const { return editMask_; }

    // Called when the text breaks the mask; beeps.
    virtual void ValidateError();

private:
    std::wstring editMask_;
};

class TEdit : public TCustomEdit {
public:
    using TCustomEdit::TCustomEdit;
};

enum TTextLayout { tlTop, tlCenter, tlBottom };

// Text painted by its parent: no window, no focus.
class TCustomLabel : public TGraphicControl {
public:
    explicit TCustomLabel(TComponent* owner);

    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment v);
    TTextLayout Layout() const { return layout_; }
    void SetLayout(TTextLayout v);
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool v);
    // A transparent label leaves its parent's background showing.
    bool Transparent() const { return !controlStyle_.Contains(csOpaque); }
    void SetTransparent(bool v);
    bool ShowAccelChar() const { return showAccelChar_; }
    void SetShowAccelChar(bool v);
    TWinControl* FocusControl() const { return focusControl_; }
    void SetFocusControl(TWinControl* v);
    bool CanAutoSize(int& newWidth, int& newHeight) override;

    void Dispatch(TMessage& msg) override;

protected:
    void Paint() override;
    void Notification(TComponent* component, TOperation operation) override;
    UINT TextFlags() const;

    TAlignment alignment_ = taLeftJustify;
    TTextLayout layout_ = tlTop;
    bool wordWrap_ = false;
    bool showAccelChar_ = true;
    TWinControl* focusControl_ = nullptr;
};

class TLabel : public TCustomLabel {
public:
    using TCustomLabel::TCustomLabel;
};

enum TComboBoxStyle { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable };

using TDrawItemEvent = TEvent<TWinControl*, int, RECT, TOwnerDrawState>;
using TMeasureItemEvent = TEvent<TWinControl*, int, int&>;

class TCustomComboBox;

// The items of a combo box: a string list that mirrors every change into
// the control's window when it has one.
class TComboBoxStrings : public TStringList {
public:
    explicit TComboBoxStrings(TCustomComboBox* combo) : combo_(combo) {}
    void Put(int index, const std::wstring& s) override;
    void Delete(int index) override;
    void Clear() override;
    void Exchange(int a, int b) override;
    void Sort() override;

protected:
    void InsertItem(int index, const std::wstring& s, TObject* object) override;

private:
    TCustomComboBox* combo_;
};

class TCustomComboBox : public TWinControl {
public:
    explicit TCustomComboBox(TComponent* owner);
    ~TCustomComboBox() override;

    TComboBoxStyle Style() const { return style_; }
    virtual void SetStyle(TComboBoxStyle v);
    TStrings* Items() const { return items_.get(); }
    void SetItems(TStrings* v) { items_->Assign(v); }
    int ItemIndex();
    void SetItemIndex(int v);
    int ItemHeight();
    virtual void SetItemHeight(int v);
    int DropDownCount() const { return dropDownCount_; }
    void SetDropDownCount(int v);
    bool DroppedDown();
    void SetDroppedDown(bool v);
    bool Sorted() const { return sorted_; }
    void SetSorted(bool v);
    int MaxLength() const { return maxLength_; }
    void SetMaxLength(int v);
    int SelStart();
    void SetSelStart(int v);
    int SelLength();
    void SetSelLength(int v);
    bool AutoComplete() const { return autoComplete_; }
    void SetAutoComplete(bool v) { autoComplete_ = v; }
    bool AutoDropDown() const { return autoDropDown_; }
    void SetAutoDropDown(bool v) { autoDropDown_ = v; }
    bool AutoCloseUp() const { return autoCloseUp_; }
    void SetAutoCloseUp(bool v) { autoCloseUp_ = v; }
    TEditCharCase CharCase() const { return charCase_; }
    void SetCharCase(TEditCharCase v);
    HWND EditHandle() const { return editHandle_; }
    HWND ListHandle() const { return listHandle_; }
    // The canvas of the item being drawn.
    TCanvas* Canvas() const { return canvas_.get(); }
    std::wstring Text() const override;
    void SetText(const std::wstring& v) override;
    void SelectAll();
    void Clear();
    bool Focused() override;

    TDrawItemEvent OnDrawItem;
    TMeasureItemEvent OnMeasureItem;
    TNotifyEvent OnDropDown;
    TNotifyEvent OnCloseUp;
    TNotifyEvent OnChange;
    TNotifyEvent OnSelect;

    void Dispatch(TMessage& msg) override;

    // Messages of the edit and list child windows, which are subclassed.
    virtual void ComboWndProc(TMessage& msg, HWND childHandle, WNDPROC childProc);
    virtual void EditWndProc(TMessage& msg);
    virtual void ListWndProc(TMessage& msg);

    virtual void DrawItem(int index, RECT rect, TOwnerDrawState state);
    virtual void MeasureItem(int index, int& height);
    virtual void DropDown();
    virtual void CloseUp();
    virtual void Change();
    virtual void Select();

protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    void DestroyWnd() override;
    friend class TComboBoxStrings;
    friend LRESULT CALLBACK ComboChildProc(HWND, UINT, WPARAM, LPARAM);

    TComboBoxStyle style_ = csDropDown;
    std::unique_ptr<TComboBoxStrings> items_;
    int itemIndex_ = -1;
    int itemHeight_ = 16;
    int dropDownCount_ = 8;
    bool sorted_ = false;
    int maxLength_ = 0;
    bool autoComplete_ = true;
    bool autoDropDown_ = false;
    bool autoCloseUp_ = false;
    TEditCharCase charCase_ = ecNormal;
    HWND editHandle_ = nullptr;
    HWND listHandle_ = nullptr;
    WNDPROC editDefProc_ = nullptr;
    WNDPROC listDefProc_ = nullptr;
    std::unique_ptr<TCanvas> canvas_;
    bool filling_ = false;

private:
    void FillWindow();
    void HookChildren();
    void UnhookChildren();
};

class TComboBox : public TCustomComboBox {
public:
    using TCustomComboBox::TCustomComboBox;
};
