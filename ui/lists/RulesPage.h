// The one design of the trusted and the blocked rule list pages (tabs 5 and
// 6 of the main window): a table of rules with Add, Edit and Delete through
// the dialog window. The two pages differ only in the values of
// TRulesPageKind.
#pragma once

#include <string>

#include "toolkit/windows/Forms.h"
#include "ui/app/uLang.h"

class TAnimatedImage;
class TCanvas;
class TFcBmpButton;
class TImage;
class TImageList;
class TLabel;
class TPanel;
class TVTHeader;
class TVirtualStringTree;
class TBaseVirtualTree;
class TVirtualNode;
struct TVTHeaderHitInfo;

struct TRulesPageKind {
    const wchar_t* allowType;  // "1" trusted, "2" blocked: listed and written
    int tab;                   // the page's tab of the main window
    const wchar_t* notebookPage;
    bool trusted;
    const TLangText* title;
    const TLangText* objectHeader;
    const wchar_t* addFailedLine;  // followed by the ptype and "]"
};

class TFrmRulesPage : public TForm {
public:
    TFrmRulesPage(TComponent* owner, const TRulesPageKind& kind);
    ~TFrmRulesPage() override;
    void AfterConstruction() override;
    // The back button follows the page's width.
    void PanelBodyResize(TObject* Sender);

    void FcBtnRuleAdd1Click(TObject* Sender);
    void FcBtnRuleEdit1Click(TObject* Sender);
    void FcBtnRuleDelete1Click(TObject* Sender);
    void ChangeLanguage(int Idx);
    // Reloads the table (through the settings page's list routine).
    void FillRules(const std::wstring& focusKey = L"");
    // While set, a page being made leaves its table empty: the program reads
    // the rules on a worker thread at start and fills both pages when the
    // read is done, so that a long list never holds up the start or the
    // first show.
    static inline bool FillLater = false;
    // The rule to focus when the table fills again: the focused row's, or
    // the one the last fill asked for (a long tree's new rule shows once the
    // tree is read anew).
    std::wstring FocusKey() const;

    const TRulesPageKind& Kind() const { return kind_; }

    TImage* ImgFon = nullptr;
    TPanel* PanelBody = nullptr;
    TFcBmpButton* FcBtnRuleAdd1 = nullptr;
    TFcBmpButton* FcBtnRuleEdit1 = nullptr;
    TFcBmpButton* FcBtnRuleDelete1 = nullptr;
    TImageList* ImgListApp = nullptr;
    TPanel* PanelGrid = nullptr;
    TVirtualStringTree* VSTRules1 = nullptr;
    TImage* ImgStrip = nullptr;
    TLabel* LbTitle = nullptr;  // LbRTrustTitle on the trusted page, LbSetTitle on the blocked one
    TImage* ImgBtnBack = nullptr;
    // Over the table while the tree is being read: what the table shows is
    // behind the tree (or empty before the first read ends), and it fills
    // again when the read ends.
    TPanel* PanelReading = nullptr;
    TAnimatedImage* GifReading = nullptr;
    TLabel* LbReading = nullptr;

private:
    std::wstring askedFocus_;
    void CreateControls();
    void ShowReading(bool reading);
    void VSTRules1GetText(TBaseVirtualTree* Sender, TVirtualNode* Node, int Column, std::wstring& CellText);
    void VSTRules1GetImageIndex(TBaseVirtualTree* Sender, TVirtualNode* Node, int Column, int& Index);
    void VSTRules1HeaderClick(TVTHeader* Sender, const TVTHeaderHitInfo& HitInfo);
    void VSTRules1FocusChanged(TBaseVirtualTree* Sender, TVirtualNode* Node);
    void VSTRules1DblClick(TObject* Sender);

    const TRulesPageKind& kind_;
};
