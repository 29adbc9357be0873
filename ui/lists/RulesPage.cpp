/*
 * Builds one rule list page and keeps its table in step with the stored rules. The constructor
 * makes every control in code. AfterConstruction then skins them, applies the language and fills
 * the table, unless FillLater is set. Each fill goes through the settings page's FillRuleGrid with
 * the kind's allowType, and the reading notice covers the table while a worker-thread read of the
 * tree is running. Add, Edit and Delete open pages of DialogBridge, write through the RuleGrid
 * helpers, and then reload the table. kind_ is held by reference, so the TRulesPageKind passed in
 * must outlive the page.
 */
#include "ui/lists/RulesPage.h"

#include "common/Constants.h"
#include "common/RegistryStore.h"
#include "controls/forms/FcBmpBtn.h"
#include "toolkit/core/FileUtils.h"
#include "toolkit/graphics/ImageList.h"
#include "toolkit/windows/AnimatedImage.h"
#include "toolkit/windows/ExtCtrls.h"
#include "toolkit/windows/Label.h"
#include "toolkit/windows/Notebook.h"
#include "toolkit/windows/VirtualTrees.h"
#include "ui/app/UiErrorLog.h"
#include "ui/app/uLang.h"
#include "ui/dialogs/DialogBridge.h"
#include "ui/lists/ListLooks.h"
#include "ui/lists/RuleGrid.h"
#include "ui/main/uFrmMain.h"
#include "ui/main/uFrmSettings.h"
#include "ui/store/FirewallUnit.h"
#include "ui/widgets/uGrafUtils.h"

namespace {

// Around the reading notice's picture and words.
constexpr int kReadingPadding = 10;

// Width and visibility of one column, given in column index order: 0 position, 1 object, 2 time, 3
// state.
struct TColumnDef {
    int width;
    bool visible;
};
// Column 3 is added hidden; its header text is set once in CreateControls and ChangeLanguage never
// translates it.
const TColumnDef kColumns[kRuleColumnCount] = {{30, true}, {400, true}, {100, true}, {120, false}};

}  // namespace

// Only the reference to kind is stored, not a copy. The controls are made here, so they all exist
// before AfterConstruction skins and fills them.
TFrmRulesPage::TFrmRulesPage(TComponent* owner, const TRulesPageKind& kind) : TForm(owner), kind_(kind) {
    SetBorderStyle(bsNone);
    SetColor(clWhite);
    SetDoubleBuffered(true);
    SetClientWidth(731);
    SetClientHeight(403);
    CreateControls();
}

void TFrmRulesPage::PanelBodyResize(TObject*) {
    // Keeps the back button placed as the body's width changes. The reading notice is laid out
    // again only while it shows, because ShowReading recentres it only when reading is true.
    PlaceBackButton(ImgBtnBack);
    if (LbReading) ShowReading(PanelReading->Visible());  // made after the body
}

TFrmRulesPage::~TFrmRulesPage() = default;

// Every control is created with the form as owner, so the form frees them. PanelBody gets its
// OnResize handler before its children are made, which is why PanelBodyResize checks LbReading.
void TFrmRulesPage::CreateControls() {
    ImgFon = new TImage(this);
    ImgFon->SetVisible(false);
    ImgFon->SetParent(this);
    PanelBody = new TPanel(this);
    PanelBody->SetAlign(alClient);
    PanelBody->OnResize = TNotifyEvent::Of<&TFrmRulesPage::PanelBodyResize>(this);
    PanelBody->SetBevelOuter(bvNone);
    PanelBody->SetColor(clWhite);
    PanelBody->SetParent(this);

    ImgStrip = new TImage(this);
    ImgStrip->SetBounds(0, 0, 731, 21);
    ImgStrip->SetAnchors({akLeft, akTop, akRight});
    ImgStrip->SetStretch(true);
    ImgStrip->SetParent(PanelBody);
    // Every page shows below the main window's own band (ImgMainStrip): the
    // page's band would double it, so it stays hidden.
    ImgStrip->SetVisible(false);
    LbTitle = new TLabel(this);
    LbTitle->SetLeft(20);
    LbTitle->SetTop(21);
    LbTitle->SetTransparent(true);
    LbTitle->SetAutoSize(true);
    LbTitle->Font()->SetName(L"Roboto Condensed");
    LbTitle->Font()->SetHeight(-17);
    LbTitle->Font()->SetColor(static_cast<TColor>(RGB(74, 74, 74)));
    LbTitle->SetParent(PanelBody);
    ImgBtnBack = new TImage(this);
    ImgBtnBack->SetBounds(600, 17, 100, 19);
    ImgBtnBack->SetAnchors({akTop, akRight});
    ImgBtnBack->SetParent(PanelBody);

    PanelGrid = new TPanel(this);
    PanelGrid->SetBounds(20, 54, 580, 338);
    PanelGrid->SetAnchors({akLeft, akTop, akRight, akBottom});
    PanelGrid->SetBevelOuter(bvNone);
    PanelGrid->SetColor(static_cast<TColor>(RGB(233, 233, 233)));
    PanelGrid->SetParent(PanelBody);

    ImgListApp = new TImageList(this);
    ImgListApp->SetColorDepth(cd32Bit);
    ImgListApp->SetBkColor(clWhite);

    VSTRules1 = new TVirtualStringTree(this);
    VSTRules1->SetBounds(1, 1, 578, 336);
    VSTRules1->SetAnchors({akLeft, akTop, akRight, akBottom});
    VSTRules1->SetNodeDataType<TNodeData1>();
    SetUpListTree(VSTRules1);
    VSTRules1->Font()->SetName(L"Roboto Condensed");
    VSTRules1->Font()->SetHeight(-13);
    VSTRules1->Header()->Font()->SetName(L"Roboto Condensed");
    VSTRules1->Header()->Font()->SetHeight(-13);
    // Columns are added in kColumns order, so their indices match the column numbers that
    // RuleCellText and CompareRuleRows receive.
    for (const TColumnDef& def : kColumns) {
        TVirtualTreeColumn* column = VSTRules1->Header()->Columns()->Add();
        column->SetWidth(def.width);
        column->SetVisible(def.visible);
    }
    VSTRules1->Header()->Columns()->Items(3)->SetText(L"Состояние");
    VSTRules1->SetImages(ImgListApp);
    VSTRules1->OnGetText = TVSTGetTextEvent::Of<&TFrmRulesPage::VSTRules1GetText>(this);
    VSTRules1->OnGetImageIndex = TVTGetImageEvent::Of<&TFrmRulesPage::VSTRules1GetImageIndex>(this);
    VSTRules1->OnCompareNodes = TVTCompareEvent::Fn<&CompareRuleNodes>();
    VSTRules1->OnHeaderClick = TVTHeaderClickEvent::Of<&TFrmRulesPage::VSTRules1HeaderClick>(this);
    VSTRules1->OnFocusChanged = TVTFocusChangeEvent::Of<&TFrmRulesPage::VSTRules1FocusChanged>(this);
    VSTRules1->OnDblClick = TNotifyEvent::Of<&TFrmRulesPage::VSTRules1DblClick>(this);
    VSTRules1->SetParent(PanelGrid);

    // The notice is a child of PanelGrid, next to the tree, and ShowReading brings it to the front
    // over the rows.
    PanelReading = new TPanel(this);
    PanelReading->SetBevelOuter(bvNone);
    PanelReading->SetColor(clWhite);
    PanelReading->SetVisible(false);
    PanelReading->SetParent(PanelGrid);
    GifReading = new TAnimatedImage(this);
    GifReading->SetBounds(kReadingPadding, kReadingPadding, 16, 16);
    GifReading->SetParent(PanelReading);
    LbReading = new TLabel(this);
    LbReading->SetAutoSize(true);
    LbReading->SetTransparent(true);
    LbReading->Font()->SetName(L"Roboto Condensed");
    LbReading->Font()->SetHeight(-14);
    LbReading->Font()->SetColor(static_cast<TColor>(RGB(74, 74, 74)));
    LbReading->SetParent(PanelReading);

    // Stacks the buttons at x 616, each 105 by 25 and anchored right. The tops passed in are 54,
    // 85 and 116, which puts them 31 pixels apart.
    auto button = [this](int top, TNotifyEvent click) {
        TFcBmpButton* b = new TFcBmpButton(this);
        b->SetBounds(616, top, 105, 25);
        b->SetAnchors({akTop, akRight});
        b->Font()->SetName(L"Roboto Condensed");
        b->Font()->SetHeight(-14);
        b->Font()->SetColor(clWhite);
        b->OnClick = click;
        b->SetParent(PanelBody);
        return b;
    };
    FcBtnRuleAdd1 = button(54, TNotifyEvent::Of<&TFrmRulesPage::FcBtnRuleAdd1Click>(this));
    FcBtnRuleEdit1 = button(85, TNotifyEvent::Of<&TFrmRulesPage::FcBtnRuleEdit1Click>(this));
    FcBtnRuleDelete1 = button(116, TNotifyEvent::Of<&TFrmRulesPage::FcBtnRuleDelete1Click>(this));
    // Edit and Delete stay disabled until a row is focused (VSTRules1FocusChanged).
    FcBtnRuleEdit1->SetEnabled(false);
    FcBtnRuleDelete1->SetEnabled(false);
}

void TFrmRulesPage::AfterConstruction() {
    TForm::AfterConstruction();
    PanelGrid->SetDoubleBuffered(true);
    for (TFcBmpButton* b : {FcBtnRuleAdd1, FcBtnRuleEdit1, FcBtnRuleDelete1}) {
        b->SetButtonSize(bszSmartScale);
        b->SetSmartBorderWidth(12);
    }
    try {
        PngResToBitmap(L"pagestrip", ImgStrip->Picture()->Bitmap(), clWhite);
    } catch (const std::exception&) {
        // A page without its band.
    }
    SkinBmpButton(FcBtnRuleAdd1, L"BtnDlgGreen", clWhite, true);
    SkinBmpButton(FcBtnRuleEdit1, L"BtnDlgBlue", clWhite, true);
    SkinBmpButton(FcBtnRuleDelete1, L"BtnDlgRed", clWhite, true);
    // ClearType goes to the font of every control the form owns; the header's font is not a
    // component's, so it is set on its own.
    for (int i = 0; i < ComponentCount(); ++i)
        if (auto* control = dynamic_cast<TControl*>(Components(i))) SetFontClearType(control->Font());
    SetFontClearType(VSTRules1->Header()->Font());
    GifReading->LoadFromResource(GetModuleHandleW(nullptr), L"loadergif");
    InitBackButton(ImgBtnBack);
    // Right-aligns the back button 30 pixels from the body's edge: a 731-wide body and a 100-wide
    // button give a left of 601.
    ImgBtnBack->SetLeft(PanelBody->Width() - ImgBtnBack->Width() - 30);
    // The language is applied before the first fill, so the headers and the reading notice already
    // have their texts.
    ChangeLanguage(CurrentLanguage);
    if (!FillLater) FillRules();
}

void TFrmRulesPage::ChangeLanguage(int) {
    // The argument is ignored; the current language is read instead. The back button is redrawn,
    // then right-aligned again, because its new width shifts its left edge.
    const int lang = CurrentLanguage;
    DrawBackButton(ImgBtnBack, false, false);
    ImgBtnBack->SetLeft(PanelBody->Width() - ImgBtnBack->Width() - 30);
    LbTitle->SetCaption((*kind_.title)[lang]);
    VSTRules1->Header()->Columns()->Items(1)->SetText((*kind_.objectHeader)[lang]);
    VSTRules1->Header()->Columns()->Items(2)->SetText(TrustColumns[2][lang]);
    FcBtnRuleAdd1->SetCaption(BtnAddRule[lang]);
    FcBtnRuleEdit1->SetCaption(BtnEditRule[lang]);
    FcBtnRuleDelete1->SetCaption(BtnDeleteRule[lang]);
    LbReading->SetCaption(RulesBeingRead[lang]);
    // The label's new caption changes its width, so the notice is laid out again.
    ShowReading(PanelReading->Visible());
}

void TFrmRulesPage::FillRules(const std::wstring& focusKey) {
    // Recorded before the fill, so FocusKey can return this key even when the row appears only
    // after a later read.
    askedFocus_ = focusKey;
    // Without the settings page the table is left as it is, but the reading notice is still
    // updated below.
    if (frmSettings) frmSettings->FillRuleGrid(VSTRules1, kind_.allowType, focusKey, ImgListApp);
    // The read on its way fills the table again (RuleRecordsRefreshed).
    ShowReading(RuleRecordsBeingRead());
}

void TFrmRulesPage::ShowReading(bool reading) {
    if (reading) {
        // The notice sits in the middle of the table's rows, below its header.
        LbReading->SetLeft(GifReading->Left() + GifReading->Width() + 8);
        LbReading->SetTop(GifReading->Top() + (GifReading->Height() - LbReading->Height()) / 2);
        const int width = LbReading->Left() + LbReading->Width() + kReadingPadding;
        const int height = GifReading->Height() + 2 * kReadingPadding;
        PanelReading->SetBounds((PanelGrid->Width() - width) / 2, (PanelGrid->Height() - height) / 2, width, height);
        PanelReading->BringToFront();
    }
    if (PanelReading->Visible() != reading) PanelReading->SetVisible(reading);
    // The animation runs only while the notice is meant to show.
    GifReading->SetAnimate(reading);
}

std::wstring TFrmRulesPage::FocusKey() const {
    // A focused row wins over the key the last fill asked for.
    if (const PVirtualNode node = VSTRules1->FocusedNode()) return VSTRules1->GetNodeData<TNodeData1>(node)->keyname;
    return askedFocus_;
}

// ---- the table ------------------------------------------------------------------------

void TFrmRulesPage::VSTRules1GetText(TBaseVirtualTree* Sender, TVirtualNode* Node, int Column, std::wstring& CellText) {
    CellText = RuleCellText(*Sender->GetNodeData<TNodeData1>(Node), Column, RuleShownPosition(Node));
}

void TFrmRulesPage::VSTRules1GetImageIndex(TBaseVirtualTree* Sender, TVirtualNode* Node, int Column, int& Index) {
    // Only the object column has an icon; other columns leave Index unchanged.
    if (Column == 1) Index = Sender->GetNodeData<TNodeData1>(Node)->ImgAppIndex;
}

void TFrmRulesPage::VSTRules1HeaderClick(TVTHeader*, const TVTHeaderHitInfo& HitInfo) {
    // Only left clicks on the object and time columns change the sort; the position column and the
    // hidden state column are left out.
    if (HitInfo.Button != mbLeft || (HitInfo.Column != 1 && HitInfo.Column != 2)) return;
    VSTRules1->CycleSortColumn(HitInfo.Column);
}

void TFrmRulesPage::VSTRules1FocusChanged(TBaseVirtualTree*, TVirtualNode* Node) {
    FcBtnRuleEdit1->SetEnabled(Node != nullptr);
    FcBtnRuleDelete1->SetEnabled(Node != nullptr);
}

// A double click runs Edit, with all of its checks.
void TFrmRulesPage::VSTRules1DblClick(TObject* Sender) { FcBtnRuleEdit1Click(Sender); }

// ---- add, edit, delete ------------------------------------------------------------------

void TFrmRulesPage::FcBtnRuleAdd1Click(TObject*) {
    if (DialogBridge().busy()) return;
    TRuleAddInput input;
    if (!DialogBridge().add(kind_.trusted, input)) return;
    // The main window is switched to this page's tab before anything is written, if its notebook
    // shows another page.
    if (frmMain && frmMain->Notebook1 && frmMain->Notebook1->ActivePage() != kind_.notebookPage)
        frmMain->SetActiveTab(kind_.tab, -1);
    int ptype = 0;
    const bool written = AddRuleFromInput(input, kind_.trusted, ptype);
    // The table reloads whether or not the write succeeded. On failure the logged line is
    // addFailedLine, then the ptype, then "]"; for example ptype 1 ends in "1]".
    FillRules();
    if (!written) LogUiError(std::wstring(kind_.addFailedLine) + std::to_wstring(ptype) + L"]");
}

void TFrmRulesPage::FcBtnRuleEdit1Click(TObject*) {
    PVirtualNode node = VSTRules1->FocusedNode();
    if (DialogBridge().busy() || !node) return;
    // The row is copied out of the tree before any dialog opens, and only this copy is used
    // afterwards.
    const TNodeData1 row = *VSTRules1->GetNodeData<TNodeData1>(node);
    TStoredRule rule;
    // The rule is read back from the store, so the edit starts from the stored values rather than
    // the row's; if it cannot be read, nothing happens.
    if (!ReadStoredRule(row.keyname, rule)) return;
    std::wstring newPath;
    std::array<std::wstring, 4> octets;
    std::wstring port;
    // An address (ptype 1) is edited as four octets and a port, and a port of 0 shows as an empty
    // field. An application (ptype 0) gets a new path. Any other ptype, such as a text entry, has
    // no edit page, so the method returns.
    if (rule.ptype == 1) {
        octets = SplitIpOctets(rule.ip);
        if (rule.port > 0) port = std::to_wstring(rule.port);
        if (!DialogBridge().editIp(kind_.trusted, octets, port)) return;
    } else if (rule.ptype == 0) {
        if (!DialogBridge().editApp(kind_.trusted, rule.path, newPath)) return;
    } else {
        return;
    }
    std::wstring newKey;
    // The table reloads only after a successful edit, and it focuses the key that now holds the
    // rule.
    if (EditStoredRule(rule, newPath, octets, port, newKey)) FillRules(newKey);
}

void TFrmRulesPage::FcBtnRuleDelete1Click(TObject*) {
    PVirtualNode node = VSTRules1->FocusedNode();
    if (DialogBridge().busy() || !node) return;
    const TNodeData1 row = *VSTRules1->GetNodeData<TNodeData1>(node);
    // An address shows as its row does (with its port as stored); a text
    // entry (which has no page of its own in the dialog) shows its text the
    // way an address does, without icon.
    const std::wstring shown = row.type_ == 0 ? ExtractFileName(row.app) : row.app;
    if (!DialogBridge().confirmDelete(kind_.trusted, row.type_, shown, row.app)) return;
    // The row is removed only when the Rules key exists and its subkey was deleted.
    if (StoreKeyExists(kKeyRules) && StoreDeleteTree(StorePath(kKeyRules, row.keyname))) {
        try {
            VSTRules1->DeleteNode(node);
        } catch (const std::exception&) {
            // The reload below shows the list as it is.
        }
    }
    // The table always reloads, so a failed delete shows the list as it is stored.
    FillRules();
}
