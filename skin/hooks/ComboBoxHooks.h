// The combo box hooks: TacComboBoxWnd paints a standard combo box's frame,
// drop-down button and (when printed) its text from the skin, and hooks the
// list window the first time the combo box asks for its colours;
// TacComboListWnd is that list's hook (the drop-down, or the always visible
// list of a simple combo box); TacWWComboBoxWnd is the hook of another
// library's combo-like control whose drop-down is a list-box child control.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "skin/hooks/EditHooks.h"
#include "toolkit/graphics/GdiScopes.h"

class TWinControl;
class TsCommonData;

// True after a CBN_DROPDOWN of any hooked combo box, False after CBN_CLOSEUP.
extern bool ComboDroppedDown;

class TacComboListWnd : public TacEditWnd {
public:
    TacComboListWnd() = default;
    ~TacComboListWnd() override;

    // The list is being shown: between the list messages 0x1AE and 0x1AF.
    bool Showed = false;
    // The list of a CBS_SIMPLE combo box.
    bool SimplyBox = false;

    void Create(HWND AHandle, TsCommonData* ASkinData, TsSkinManager* ASkinManager, const std::wstring& SkinSection,
                bool Repaint) override;
    // The constructor a combo hook uses: Simply first, then Create; a
    // drop-down list is made one pixel wider and its frame recomputed.
    void CreateEx(HWND AHandle, TsCommonData* ASkinData, TsSkinManager* ASkinManager, const std::wstring& SkinSection,
                  bool Repaint, bool Simply);
    void acWndProc(TMessage& Message) override;
    bool KeepsCaptureOnRelease() const override { return !SimplyBox; }

protected:
    bool KeepsVisualStyles(bool Repaint) const override { return !Repaint; }

private:
    // The list's cache: the hook's colour framed by its frame colour (a
    // simple combo box's list asks the window for its cache instead).
    void PrepareListCache();
    void PaintSimpleStrip();
};

class TacComboBoxWnd : public TacEditWnd {
public:
    TacComboBoxWnd() = default;
    ~TacComboBoxWnd() override;

    // Fields in their fixed order.
    HWND FListHandle = nullptr;
    void* FDefListProc = nullptr;  // reserved
    std::unique_ptr<TsCommonData> LBSkinData;
    THookOwner<TacComboListWnd> ListSW;
    bool LBoxOpening = false;

    void Create(HWND AHandle, TsCommonData* ASkinData, TsSkinManager* ASkinManager, const std::wstring& SkinSection,
                bool Repaint) override;
    void acWndProc(TMessage& Message) override;

    // The drop-down button in window coordinates.
    virtual RECT ButtonRect();
    // The height of one arrow image (16 without an arrow).
    int ButtonHeight();
    bool DroppedDown() const { return ComboDroppedDown; }
    // A toolkit control's window redrawn at once; nothing for a foreign one.
    void Invalidate();
    void PaintButton(HDC DC);
    void RepaintButton();
    void PaintText();
    void PrepareSimple();
    // The brush the list is painted with: one per hook, made again when the
    // colour changes, deleted with the hook.
    HBRUSH ListBrush() const { return listBrush_.get(); }

protected:
    // The button of width W (right, or left with right-to-left reading).
    RECT ButtonRectOfWidth(int W) const;

private:
    HBRUSH ListBrushOf(TColor Color);
    void PaintWindow(TMessage& Message);
    void PrintWindow(TMessage& Message);
    void ListColors(TMessage& Message);
    UniqueBrush listBrush_;
    COLORREF listBrushColor_ = 0;
};

class TacWWComboBoxWnd : public TacComboBoxWnd {
public:
    TacWWComboBoxWnd() = default;
    ~TacWWComboBoxWnd() override;

    TWinControl* ListBox = nullptr;
    THookOwner<TacEditWnd> ListBoxSW;
    std::unique_ptr<TsCommonData> ListBoxSkinData;
    bool FShowButton = true;

    using TacComboBoxWnd::Create;
    // Made on a toolkit control (its window).
    void Create(TWinControl* aCtrl, TsCommonData* ASkinData, TsSkinManager* ASkinManager,
                const std::wstring& SkinSection, bool Repaint);
    RECT ButtonRect() override;
    void acWndProc(TMessage& Message) override;
};

// A hook of another library's combo-like control, made on the control.
THookOwner<TacWWComboBoxWnd> MakeWWComboHook(TWinControl* aCtrl, TsCommonData* ASkinData, TsSkinManager* ASkinManager,
                                             const std::wstring& SkinSection, bool Repaint);
