// The settings page (tab 4 of the main window): protection state and its
// link, the block-mode button, the tiles of trusted and blocked rules, the
// interface language (which re-texts every window) and the update box. It
// also holds the routines that fill and count the two rule lists.
#pragma once

#include <memory>
#include <string>

#include "toolkit/windows/Forms.h"
#include "ui/lists/RuleGrid.h"

class TCanvas;
class TFcBmpButton;
class TFcComboBox;
class TImage;
class TImageList;
class TCustomImageList;
class TLabel;
class TPanel;
class TRangeNumberObj;
class TVirtualStringTree;

// Opens the block-mode menu under the button, or closes it when it is open.
void ToggleSettingsModeMenu(TFcBmpButton* button);

class TfrmSettings : public TForm {
public:
    explicit TfrmSettings(TComponent* owner);
    ~TfrmSettings() override;
    void AfterConstruction() override;
    // The back button follows the page's width.
    void PanelBodyResize(TObject* Sender);

    void CBLangChange(TObject* Sender);
    void ChangeLanguage(int Idx);
    void UpdateGuardControls();
    void BlockModeChanged(const std::wstring& AMode);
    void UpdateUpdateLabels();
    void Init();
    void InitFonts();

    // The rule lists' routines (both pages, the main window and the
    // question answers call them).
    void FillRuleGrid(TVirtualStringTree* VST, const std::wstring& AllowType, const std::wstring& AFocusKey,
                      TCustomImageList* AImgListApp);
    void ClearRuleGrid(TVirtualStringTree* VST, TCustomImageList* AImgListApp);
    void ReindexNumColumn(TVirtualStringTree* VST);
    void CalcRuleNumbers();
    void UdateRuleNumbers(const std::wstring& AllowType, int PType, int IncType);
    void UpdateStatLabels();

    TPanel* PanelBody = nullptr;
    TPanel* PanelAllowed = nullptr;
    TImage* ImgAllowed = nullptr;
    TLabel* LbSetAlTitle = nullptr;
    TImage* ImgStrip = nullptr;
    TLabel* LbSetTitle = nullptr;
    TImage* ImgSignAllowed = nullptr;
    TLabel* LbSetAl1 = nullptr;
    TLabel* LbSetAl2 = nullptr;
    TLabel* LbSetAl3 = nullptr;
    TImage* ImgRAl1 = nullptr;
    TImage* ImgRAl2 = nullptr;
    TImage* ImgRAl3 = nullptr;
    TLabel* LbSetAl4 = nullptr;
    TPanel* PanelBlocked = nullptr;
    TImage* ImgBlocked = nullptr;
    TLabel* LbSetBlTitle = nullptr;
    TImage* ImgSignBlocked = nullptr;
    TLabel* LbSetBl1 = nullptr;
    TLabel* LbSetBl2 = nullptr;
    TLabel* LbSetBl3 = nullptr;
    TImage* ImgRBl1 = nullptr;
    TImage* ImgRBl2 = nullptr;
    TImage* ImgRBl3 = nullptr;
    TLabel* LbSetBl4 = nullptr;
    TLabel* LbSetLang = nullptr;
    TFcComboBox* CBLang = nullptr;
    TLabel* LbSetUpdate = nullptr;
    TFcBmpButton* FcBtnUpdate = nullptr;
    TLabel* LbSetUpdate1 = nullptr;
    TLabel* LbSetUpdate2 = nullptr;
    TLabel* LbSetUpdate3 = nullptr;
    TImage* ImgBtnBack = nullptr;
    TLabel* LbSetState = nullptr;
    TLabel* LbSetGuard1 = nullptr;
    TLabel* LbSetGuard2 = nullptr;
    TLabel* LbSetMode = nullptr;
    TFcBmpButton* FcBtnBlockMode = nullptr;
    TImage* ImgGuard = nullptr;
    TLabel* LbSetAlTitle2 = nullptr;
    TLabel* LbSetBlTitle2 = nullptr;
    TFcBmpButton* FcBtnHelpSet1 = nullptr;

    TMyRuleInfo FTrustedInfo;
    TMyRuleInfo FBlockedInfo;
    // Set once the page is built; from then on the main window's block-mode
    // setter shows each mode here too.
    bool FCreated = false;

private:
    // A list's counters hold what a read of the tree found: until then they
    // show that they are coming rather than a 0 that is not so.
    bool trustedCounted_ = false;
    bool blockedCounted_ = false;

    void CreateControls();
    TLabel* MakeLabel(TWinControl* parent, int left, int top, int height, TColor color);
    TImage* MakeImage(TWinControl* parent, int left, int top, int width, int height);
    void MakeTile(TPanel*& panel, TImage*& back, TLabel*& title, TLabel*& title2, TImage*& sign, TLabel*& words1,
                  TLabel*& words2, TLabel*& add, TLabel*& list, TImage*& badge1, TImage*& badge2, TImage*& badge3,
                  int left);
    void PlaceGuardLink();

    void LbSetGuard2Click(TObject* Sender);
    void LbSetGuard2MouseEnter(TObject* Sender);
    void LbSetGuard2MouseLeave(TObject* Sender);
    void LinkMouseEnter(TObject* Sender);
    void LinkMouseLeave(TObject* Sender);
    void LbSetAl3Click(TObject* Sender);
    void LbSetBl3Click(TObject* Sender);
    void LbSetAl4Click(TObject* Sender);
    void LbSetBl4Click(TObject* Sender);
    void FcBtnBlockModeMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void FcBtnBlockModeAfterDraw(TObject* Sender, TCanvas* Canvas, RECT& PaintRect, RECT& TextRect);
    void FcBtnUpdateClick(TObject* Sender);
    void FcBtnHelpSet1Click(TObject* Sender);

    std::unique_ptr<TRangeNumberObj> FRangeNumGreen;
    std::unique_ptr<TRangeNumberObj> FRangeNumRed;
};

extern TfrmSettings* frmSettings;
