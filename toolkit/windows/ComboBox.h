// The combo box: superclasses the system COMBOBOX class and hooks its
// edit and list children.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "toolkit/core/Lists.h"
#include "toolkit/windows/Controls.h"
#include "toolkit/windows/Edit.h"
#include "toolkit/windows/MenuTypes.h"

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

    // Incremental search for the list styles: the characters typed within
    // kSearchTimeout milliseconds of each other form a prefix, and the first
    // item that starts with it is selected. The time is SearchClock's, which
    // tests replace so that they need not wait.
    static constexpr DWORD kSearchTimeout = 1500;
    using TTickClock = DWORD (*)();
    TTickClock SearchClock() const { return searchClock_; }
    // Null restores the system's tick count.
    void SetSearchClock(TTickClock clock);
    const std::wstring& SearchString() const { return searchString_; }
    void ClearSearchString() { searchString_.clear(); }
    // The first item that starts with s, ignoring case; -1 when none.
    int FindPrefix(const std::wstring& s);
    // One typed character: after a pause of kSearchTimeout or more the
    // search starts anew. The first item with the grown prefix is selected
    // and returned (no events fire: the caller fires what it wants); with
    // none, -1, and the search string stays as it was.
    int SearchKey(wchar_t ch);

    static const TPropTable ClassProps;
    const TPropTable* PropTable() const override { return &ClassProps; }

    TDrawItemEvent OnDrawItem;
    TMeasureItemEvent OnMeasureItem;
    TNotifyEvent OnDropDown;
    TNotifyEvent OnCloseUp;
    TNotifyEvent OnChange;
    TNotifyEvent OnSelect;

    void Dispatch(TMessage& msg) override;

    // Messages of the edit and list child windows, which are subclassed.
    // A message of the edit or list child; CallPrevious(childHandle, msg)
    // hands it to the child's own procedure.
    virtual void ComboWndProc(TMessage& msg, HWND childHandle);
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
    std::unique_ptr<TCanvas> canvas_;
    bool filling_ = false;
    std::wstring searchString_;
    DWORD lastSearchKey_ = 0;
    TTickClock searchClock_ = &SystemTickCount;

private:
    static DWORD SystemTickCount() { return GetTickCount(); }

    void FillWindow();
    void HookChildren();
    void UnhookChildren();
};

class TComboBox : public TCustomComboBox {
public:
    using TCustomComboBox::TCustomComboBox;
};
