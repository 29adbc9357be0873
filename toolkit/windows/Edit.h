// The edit box: superclasses the system EDIT class.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "toolkit/windows/Controls.h"

enum TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };
enum TBorderStyle { bsNoBorder, bsSingleBorder };

// Every edit property is mirrored in a field so that it survives window recreation. Selection and
// Modified query the live window, which is why those getters are not const.
class TCustomEdit : public TWinControl {
public:
    explicit TCustomEdit(TComponent* owner);

    int MaxLength() const { return maxLength_; }
    void SetMaxLength(int v);
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool v);
    // Positions are in characters; without a window the getters return 0 and SetSelStart does
    // nothing.
    int SelStart();
    void SetSelStart(int v);
    int SelLength();
    void SetSelLength(int v);
    // The selected part of Text(); SetSelText replaces the selection, or appends to the text when
    // there is no window.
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
    // Reads the window's flag, caches it in modified_ and returns it.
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

    // 0 means this class sets no limit, so the control's own maximum applies.
    int maxLength_ = 0;
    bool readOnly_ = false;
    bool autoSelect_ = true;
    TEditCharCase charCase_ = ecNormal;
    // 0 means the text is shown unmasked.
    wchar_t passwordChar_ = 0;
    bool hideSelection_ = true;
    bool oemConvert_ = false;
    TBorderStyle borderStyle_ = bsSingleBorder;
    TAlignment alignment_ = taLeftJustify;
    std::wstring textHint_;
    // Cached copy of the EDIT control's modified flag, carried across window recreation by
    // DestroyWnd and CreateWnd.
    bool modified_ = false;
    // True only while CreateWnd runs the base creation, so that Dispatch can ignore EN_CHANGE.
    bool creating_ = false;
};

// The masked edit base: this toolkit has no masks, so only the validation
// hook remains.
class TCustomMaskEdit : public TCustomEdit {
public:
    using TCustomEdit::TCustomEdit;
    // There are no masks, so this is false in every case.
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
    static const TPropTable ClassProps;
    const TPropTable* PropTable() const override { return &ClassProps; }
};
