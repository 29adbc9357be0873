// The dialog window as it is built: the form-level buttons, the pages that
// wait in a hidden holder until one is moved onto the form, their looks and
// the shadow. Dragging by a page's top band lives here too.
#include "ui/dialogs/ufrmDialogs.h"

#include <algorithm>

#include "controls/forms/FcBmpBtn.h"
#include "controls/forms/FcCmboBx.h"
#include "toolkit/graphics/Bitmap.h"
#include "toolkit/graphics/GdiScopes.h"
#include "toolkit/windows/ExtCtrls.h"
#include "toolkit/windows/Label.h"
#include "toolkit/windows/Notebook.h"
#include "ui/dialogs/DialogBridge.h"
#include "ui/widgets/FwBmpEdit.h"
#include "ui/widgets/FwBmpEditIP.h"
#include "ui/widgets/uFrmShaddow.h"
#include "ui/widgets/uGrafUtils.h"

// The one dialog window the rest of the program reaches through this pointer; the destructor sets
// it back to null only while it still points at the instance being destroyed.
TfrmDialogs* frmDialogs = nullptr;

namespace {

// Wraps RGB in a constexpr function so that the colour constants below are fixed when the program
// is compiled.
constexpr TColor Rgb(int r, int g, int b) { return static_cast<TColor>(RGB(r, g, b)); }

// The top band's fill. The help and close buttons are drawn on this same colour so that they blend
// into the band they sit on.
constexpr TColor kBandColor = Rgb(245, 245, 245);
constexpr TColor kCaptionColor = Rgb(64, 64, 64);
constexpr TColor kCloseHotColor = Rgb(220, 56, 51);
constexpr TColor kTextColor = Rgb(32, 32, 32);
// The strip starts where the band ends, so the two together fill the first 66 pixels of each page;
// page content begins at 76 or below.
constexpr int kBandHeight = 45;
constexpr int kStripHeight = 21;
constexpr int kButtonWidth = 128;
constexpr int kButtonHeight = 31;
// Every page is this wide except the attention page, which uses its own width of 593.
constexpr int kPageWidth = 481;
// The two buttons of a page, centred with 12 pixels between them.
constexpr int kLeftButton = (kPageWidth - 2 * kButtonWidth - 12) / 2;
// Worked example: kLeftButton is (481 - 256 - 12) / 2 = 106 after integer division, and the right
// button starts at 106 + 128 + 12 = 246. That leaves 106 pixels of margin on the left and 107 on
// the right.
constexpr int kRightButton = kLeftButton + kButtonWidth + 12;
// A lone button's left edge: (481 - 128) / 2 = 176 after integer division.
constexpr int kSingleButton = (kPageWidth - kButtonWidth) / 2;
const wchar_t kFontName[] = L"Roboto Condensed";

// Puts a button's bottom edge 20 pixels above the page's bottom. For the 353-high access page, the
// button's top is 353 - 31 - 20 = 302.
int ButtonTop(int pageHeight) { return pageHeight - kButtonHeight - 20; }

// Only the name is lowered, so `part` must already be in lower case. StyleControls passes "radio",
// "check" and "imgstrip".
bool NameHas(const std::wstring& name, const wchar_t* part) {
    std::wstring lower = name;
    for (wchar_t& c : lower) c = static_cast<wchar_t>(towlower(c));
    return lower.find(part) != std::wstring::npos;
}

// The check box's two pictures: an empty box, and the box with its tick.
void DrawCheckBox(TBitmap* bitmap, bool checked) {
    // A 16 by 16 white square with a grey frame from 1 to 15. The unticked picture returns right
    // after the frame, and the ticked one adds a two-stroke green tick.
    bitmap->SetPixelFormat(pf24bit);
    bitmap->SetSize(16, 16);
    TCanvas* c = bitmap->Canvas();
    c->Brush()->SetColor(clWhite);
    c->FillRect({0, 0, 16, 16});
    c->Pen()->SetColor(Rgb(150, 150, 150));
    c->Rectangle(1, 1, 15, 15);
    if (!checked) return;
    c->Pen()->SetColor(Rgb(90, 143, 9));
    c->Pen()->SetWidth(2);
    c->MoveTo(4, 8);
    c->LineTo(7, 11);
    c->LineTo(12, 4);
}

// The close button's picture centred on a square of the button's size.
void CentredPicture(TBitmap* target, const wchar_t* resource, int size, TColor background) {
    // The offset is half the difference in size. A picture larger than `size` gets a negative
    // offset and is clipped on all sides.
    TBitmap picture;
    PngResToBitmap(resource, &picture, background);
    target->SetPixelFormat(pf24bit);
    target->SetSize(size, size);
    target->Canvas()->Brush()->SetColor(background);
    target->Canvas()->FillRect({0, 0, size, size});
    target->Canvas()->Draw((size - picture.Width()) / 2, (size - picture.Height()) / 2, &picture);
}

// A picture for one of a button's slots, handed over as a copy so that the
// button hears of the change.
template <class Draw>
void SetSlot(TFcBmpButton* button, void (TFcButtonBitmaps::*slot)(TBitmap*), Draw draw) {
    // The picture exists only for this call, so the button keeps only what the slot setter takes
    // from it.
    TBitmap picture;
    draw(&picture);
    picture.FreeContext();
    (button->Bitmaps()->*slot)(&picture);
}

}  // namespace

// The size is set before BuildForm because the close and help buttons are placed from Width(): the
// close button at 788 - 32 = 756, and the help button at 788 - 61 = 727.
TfrmDialogs::TfrmDialogs(TComponent* owner) : TForm(owner) {
    SetName(L"frmDialogs");
    SetBorderStyle(bsNone);
    SetFormStyle(fsStayOnTop);
    SetColor(clWhite);
    SetDoubleBuffered(true);
    SetBounds(0, 0, 788, 658);
    BuildForm();
}

// Only the registered instance detaches the bridge and clears the global, so destroying any other
// instance leaves the live one reachable.
TfrmDialogs::~TfrmDialogs() {
    if (frmDialogs == this) {
        RemoveDialogBridge();
        frmDialogs = nullptr;
    }
}

// No taskbar button and no owner: the dialog stands on its own above the
// hidden main window.
void TfrmDialogs::CreateParams(TCreateParams& params) {
    // The base parameters come first, so these style changes override whatever the base class
    // sets.
    TForm::CreateParams(params);
    params.ExStyle |= WS_EX_TOOLWINDOW;
    params.ExStyle &= ~WS_EX_APPWINDOW;
    params.WndParent = nullptr;
}

// This must run after the constructor's BuildForm, because StyleControls and the change handler
// need every control to exist. The combo box handler runs once so that what depends on its
// selection matches before the first show.
void TfrmDialogs::AfterConstruction() {
    TForm::AfterConstruction();
    Moving = false;
    ActiveDlg = dlgNone;
    DlgDataType = 0;
    StyleControls();
    CBRule4Change(CBRule4);
    loading_ = false;
    frmShad = TCustomForm::New<TFrmShaddow>(this, L"shadow", false, true, false);
    ChangeLanguage();
    // Made now, so that the first question shows as fast as the later ones.
    HandleNeeded();
}

void TfrmDialogs::BuildForm() {
    // A single hidden page that every panel is parented to. It must exist before the Build calls,
    // because NewPage parents each panel to Pages(0).
    PageHolder = new TNotebook(this);
    PageHolder->SetName(L"PageHolder");
    PageHolder->SetParent(this);
    PageHolder->SetVisible(false);
    PageHolder->AddPage(L"page1");

    BuildAccessPage();
    BuildUpdatePage();
    BuildOkPage();
    BuildRuleAddPage();
    BuildRuleEditAppPage();
    BuildRuleEditIpPage();
    BuildRuleDeletePage();
    BuildYesNoPage();
    BuildAttentionPage();

    // These are placed on the form itself rather than on a page, so they stay in place whichever
    // page is shown.
    FcBtnClose = NewButton(this, L"FcBtnClose", Width() - 32, 0, 32, 32);
    FcBtnClose->OnClick = TNotifyEvent::Of<&TfrmDialogs::FcBtnCloseClick>(this);
    FcBtnHelp = NewButton(this, L"FcBtnHelp", Width() - 32 - 10 - 19, 10, 19, 19);
    FcBtnHelp->OnClick = TNotifyEvent::Of<&TfrmDialogs::FcBtnHelpClick>(this);
    FcBtnHelp->SetTabStop(false);
    FcBtnClose->SetTabStop(false);
    // The cancel button: never seen, Esc comes to it.
    BtnCancel = NewButton(this, L"BtnCancel", 0, 0, 10, 10);
    BtnCancel->SetVisible(false);
    // When the window is shown modally, a click closes it with mrCancel. It shares
    // FcBtnCancel4Click with the cancel buttons of the rule pages.
    BtnCancel->SetModalResult(mrCancel);
    BtnCancel->OnClick = TNotifyEvent::Of<&TfrmDialogs::FcBtnCancel4Click>(this);
}

// Each page is created as a panel inside the hidden holder; nothing on it is seen until the panel
// is moved onto the form.
TPanel* TfrmDialogs::NewPage(const wchar_t* name, int width, int height) {
    auto* page = new TPanel(this);
    page->SetName(name);
    page->SetCaption(L"");
    page->SetBevelOuter(bvNone);
    page->SetParentBackground(false);
    page->SetColor(clWhite);
    page->SetDoubleBuffered(true);
    page->SetParent(PageHolder->Pages(0));
    page->SetBounds(0, 0, width, height);

    // The top band and the strip under it; a press on the band drags the window.
    const std::wstring number = std::wstring(name).substr(5);
    TImage* band = NewImage(page, (L"ImgTop" + number).c_str(), 0, 0, width, kBandHeight);
    FillImage(band, kBandColor);
    band->OnMouseDown = TMouseEvent::Of<&TfrmDialogs::BandMouseDown>(this);
    band->OnMouseMove = TMouseMoveEvent::Of<&TfrmDialogs::BandMouseMove>(this);
    band->OnMouseUp = TMouseEvent::Of<&TfrmDialogs::BandMouseUp>(this);
    // The strip's name contains "ImgStrip", which is how StyleControls finds it and loads its
    // picture; renaming it would leave the strip blank.
    TImage* strip = NewImage(page, (L"ImgStrip" + number).c_str(), 0, kBandHeight, width, kStripHeight);
    strip->SetStretch(true);
    return page;
}

// The caption lies over the band, so it gets the same three handlers; a press on the caption text
// drags the window just as a press on the band does.
TLabel* TfrmDialogs::NewCaption(TPanel* page, const wchar_t* name) {
    TLabel* caption = NewLabel(page, name, 20, 12, 22);
    caption->Font()->SetHeight(-18);
    caption->Font()->SetColor(kCaptionColor);
    caption->OnMouseDown = TMouseEvent::Of<&TfrmDialogs::BandMouseDown>(this);
    caption->OnMouseMove = TMouseMoveEvent::Of<&TfrmDialogs::BandMouseMove>(this);
    caption->OnMouseUp = TMouseEvent::Of<&TfrmDialogs::BandMouseUp>(this);
    return caption;
}

TLabel* TfrmDialogs::NewLabel(TWinControl* parent, const wchar_t* name, int left, int top, int height, int width) {
    auto* label = new TLabel(this);
    label->SetName(name);
    label->SetParent(parent);
    label->SetTransparent(true);
    label->Font()->SetName(kFontName);
    label->Font()->SetHeight(-14);
    label->Font()->SetColor(kTextColor);
    // Up to the page's right margin rather than sized to the text: the texts
    // change with the language, and a substituted font may draw wider than
    // it measures.
    label->SetAutoSize(false);
    // A width of 0 or less stretches the label to the parent's width minus `left` and a 20-pixel
    // margin, never below 20. For example, lbApp1 at 220 on a 481-wide page gets 241. The parent's
    // bounds must already be set, which NewPage does before any label is added.
    label->SetBounds(left, top, width > 0 ? width : std::max(20, parent->Width() - left - 20), height);
    return label;
}

TFcBmpButton* TfrmDialogs::NewButton(TWinControl* parent, const wchar_t* name, int left, int top, int width,
                                     int height) {
    // Each control is created with the form as its owner, which puts it in the form's component
    // list that StyleControls walks.
    auto* button = new TFcBmpButton(this);
    button->SetName(name);
    button->SetParent(parent);
    button->SetCaption(L"");
    button->Font()->SetName(kFontName);
    button->Font()->SetHeight(-14);
    button->SetBounds(left, top, width, height);
    return button;
}

TFwBmpEdit* TfrmDialogs::NewEdit(TWinControl* parent, const wchar_t* name, int left, int top, int width) {
    auto* edit = new TFwBmpEdit(this);
    edit->SetName(name);
    edit->SetParent(parent);
    edit->Font()->SetName(kFontName);
    edit->Font()->SetHeight(-14);
    // Every single-line edit has a fixed height of 34 pixels; only the left edge, top and width
    // vary.
    edit->SetBounds(left, top, width, 34);
    return edit;
}

TFwBmpEditIP* TfrmDialogs::NewAddressEdit(TWinControl* parent, const wchar_t* name, int left, int top) {
    auto* edit = new TFwBmpEditIP(this);
    edit->SetName(name);
    edit->SetParent(parent);
    edit->Font()->SetName(kFontName);
    edit->Font()->SetHeight(-14);
    // The address edit always has a fixed size of 200 by 34, which leaves room for the port edit
    // at 240 on the same row.
    edit->SetBounds(left, top, 200, 34);
    return edit;
}

TImage* TfrmDialogs::NewImage(TWinControl* parent, const wchar_t* name, int left, int top, int width, int height) {
    auto* image = new TImage(this);
    image->SetName(name);
    image->SetParent(parent);
    image->SetBounds(left, top, width, height);
    return image;
}

void TfrmDialogs::BuildAccessPage() {
    // Four label rows sit 24 pixels apart, from 128 to 200, with their bold values at 220. The two
    // answer buttons share the top 302 computed from the page height of 353.
    PanelAccess = NewPage(L"PanelAccess", kPageWidth, 353);
    LbCap1 = NewCaption(PanelAccess, L"LbCap1");
    lbMsg1 = NewLabel(PanelAccess, L"lbMsg1", 20, 78, 36);
    lbMsg1->Font()->SetHeight(-13);  // the Russian question is the longer one
    LbText1_1 = NewLabel(PanelAccess, L"LbText1_1", 64, 128, 18, 152);
    LbText1_2 = NewLabel(PanelAccess, L"LbText1_2", 64, 152, 18, 152);
    LbText1_3 = NewLabel(PanelAccess, L"LbText1_3", 64, 176, 18, 152);
    LbText1_4 = NewLabel(PanelAccess, L"LbText1_4", 64, 200, 18, 152);
    lbApp1 = NewLabel(PanelAccess, L"lbApp1", 220, 128, 18);
    lbApp1->SetShowHint(true);
    lbIP1 = NewLabel(PanelAccess, L"lbIP1", 220, 152, 18);
    lbPort1 = NewLabel(PanelAccess, L"lbPort1", 220, 176, 18);
    LbProtocol1 = NewLabel(PanelAccess, L"LbProtocol1", 220, 200, 18);
    for (TLabel* value : {lbApp1, lbIP1, lbPort1, LbProtocol1}) value->Font()->SetStyle({fsBold});
    ImgApp1 = NewImage(PanelAccess, L"ImgApp1", 20, 128, 32, 32);
    ImgApp1->SetCenter(true);
    ImgApp1->SetShowHint(true);
    // The name contains "check", so StyleControls turns this button into a check box.
    // AnswerQuestion reads its Down state to choose between storing a lasting rule and a one-time
    // answer.
    FcBtnCheck1 = NewButton(PanelAccess, L"FcBtnCheck1", 20, 240, 340, 22);
    FcBtnAllow1 = NewButton(PanelAccess, L"FcBtnAllow1", kLeftButton, ButtonTop(353), kButtonWidth, kButtonHeight);
    FcBtnAllow1->OnClick = TNotifyEvent::Of<&TfrmDialogs::FcBtnAllow1Click>(this);
    FcBtnBlock1 = NewButton(PanelAccess, L"FcBtnBlock1", kRightButton, ButtonTop(353), kButtonWidth, kButtonHeight);
    FcBtnBlock1->OnClick = TNotifyEvent::Of<&TfrmDialogs::FcBtnBlock1Click>(this);
}

void TfrmDialogs::BuildUpdatePage() {
    PanelUpdate = NewPage(L"PanelUpdate", kPageWidth, 193);
    LbCap2 = NewCaption(PanelUpdate, L"LbCap2");
    LbMsg2 = NewLabel(PanelUpdate, L"LbMsg2", 20, 78, 36);
    FcBtnOk2 = NewButton(PanelUpdate, L"FcBtnOk2", kLeftButton, ButtonTop(193), kButtonWidth, kButtonHeight);
    FcBtnOk2->OnClick = TNotifyEvent::Of<&TfrmDialogs::FcBtnOk2Click>(this);
    FcBtnCancel2 = NewButton(PanelUpdate, L"FcBtnCancel2", kRightButton, ButtonTop(193), kButtonWidth, kButtonHeight);
    FcBtnCancel2->OnClick = TNotifyEvent::Of<&TfrmDialogs::FcBtnCancel2Click>(this);
}

void TfrmDialogs::BuildOkPage() {
    PanelOk = NewPage(L"PanelOk", kPageWidth, 213);
    LbCap3 = NewCaption(PanelOk, L"LbCap3");
    LbMsg3 = NewLabel(PanelOk, L"LbMsg3", 20, 78, 60);
    // Wraps inside 441 by 60 pixels, room for several lines of the message.
    LbMsg3->SetAutoSize(false);
    LbMsg3->SetWordWrap(true);
    LbMsg3->SetBounds(20, 78, kPageWidth - 40, 60);
    FcBtnOk3 = NewButton(PanelOk, L"FcBtnOk3", kSingleButton, ButtonTop(213), kButtonWidth, kButtonHeight);
    FcBtnOk3->OnClick = TNotifyEvent::Of<&TfrmDialogs::FcBtnOk3Click>(this);
}

void TfrmDialogs::BuildRuleAddPage() {
    PanelRuleAdd = NewPage(L"PanelRuleAdd", kPageWidth, 265);
    LbCap4 = NewCaption(PanelRuleAdd, L"LbCap4");
    LbRule4 = NewLabel(PanelRuleAdd, L"LbRule4", 20, 82, 18, 125);
    // A drop-down list with no free text. Its change handler is attached here and also called once
    // in AfterConstruction.
    CBRule4 = new TFcComboBox(this);
    CBRule4->SetName(L"CBRule4");
    CBRule4->SetParent(PanelRuleAdd);
    CBRule4->SetStyle(csDropDownList);
    CBRule4->Font()->SetName(kFontName);
    CBRule4->Font()->SetHeight(-14);
    CBRule4->SetBounds(150, 78, 180, 22);
    CBRule4->OnChange = TNotifyEvent::Of<&TfrmDialogs::CBRule4Change>(this);

    // Two pages in one place: the program path with its browse button on the first, and the
    // address and port on the second.
    Notebook4 = new TNotebook(this);
    Notebook4->SetName(L"Notebook4");
    Notebook4->SetParent(PanelRuleAdd);
    Notebook4->SetBounds(0, 108, kPageWidth, 90);
    TPage* appPage = Notebook4->AddPage(L"page1");
    TPage* ipPage = Notebook4->AddPage(L"page2");
    for (TPage* page : {appPage, ipPage}) page->SetColor(clWhite);
    LbPath4 = NewLabel(appPage, L"LbPath4", 20, 6, 18, 340);
    FwEditApp4 = NewEdit(appPage, L"FwEditApp4", 20, 26, 340);
    FcBtnBrowse4 = NewButton(appPage, L"FcBtnBrowse4", 370, 30, 91, 26);
    FcBtnBrowse4->OnClick = TNotifyEvent::Of<&TfrmDialogs::FcBtnBrowse4Click>(this);
    LbIP4 = NewLabel(ipPage, L"LbIP4", 20, 6, 18, 210);
    FwEditIP4 = NewAddressEdit(ipPage, L"FwEditIP4", 20, 26);
    LbPort4 = NewLabel(ipPage, L"LbPort4", 240, 6, 18, 221);
    FwEditPort4 = NewEdit(ipPage, L"FwEditPort4", 240, 26, 120);
    // The port edit accepts digits only.
    FwEditPort4->SetOnlyDigits(true);

    FcBtnOk4 = NewButton(PanelRuleAdd, L"FcBtnOk4", kLeftButton, ButtonTop(265), kButtonWidth, kButtonHeight);
    FcBtnOk4->OnClick = TNotifyEvent::Of<&TfrmDialogs::FcBtnOk4Click>(this);
    FcBtnCancel4 = NewButton(PanelRuleAdd, L"FcBtnCancel4", kRightButton, ButtonTop(265), kButtonWidth, kButtonHeight);
    FcBtnCancel4->OnClick = TNotifyEvent::Of<&TfrmDialogs::FcBtnCancel4Click>(this);
}

void TfrmDialogs::BuildRuleEditAppPage() {
    PanelRuleEditApp = NewPage(L"PanelRuleEditApp", kPageWidth, 265);
    LbCap5 = NewCaption(PanelRuleEditApp, L"LbCap5");
    ImgApp5 = NewImage(PanelRuleEditApp, L"ImgApp5", 20, 76, 32, 32);
    ImgApp5->SetCenter(true);
    LbApp5 = NewLabel(PanelRuleEditApp, L"LbApp5", 62, 84);
    LbApp5->Font()->SetStyle({fsBold});
    LbPath5 = NewLabel(PanelRuleEditApp, L"LbPath5", 20, 114);
    FwEditApp5 = NewEdit(PanelRuleEditApp, L"FwEditApp5", 20, 134, 340);
    FcBtnBrowse5 = NewButton(PanelRuleEditApp, L"FcBtnBrowse5", 370, 138, 91, 26);
    FcBtnBrowse5->OnClick = TNotifyEvent::Of<&TfrmDialogs::FcBtnBrowse5Click>(this);
    FcBtnOk5 = NewButton(PanelRuleEditApp, L"FcBtnOk5", kLeftButton, ButtonTop(265), kButtonWidth, kButtonHeight);
    FcBtnOk5->OnClick = TNotifyEvent::Of<&TfrmDialogs::FcBtnOk5Click>(this);
    FcBtnCancel5 =
        NewButton(PanelRuleEditApp, L"FcBtnCancel5", kRightButton, ButtonTop(265), kButtonWidth, kButtonHeight);
    // All three rule pages, and the hidden cancel button, share one cancel handler.
    FcBtnCancel5->OnClick = TNotifyEvent::Of<&TfrmDialogs::FcBtnCancel4Click>(this);
}

void TfrmDialogs::BuildRuleEditIpPage() {
    PanelRuleEditIp = NewPage(L"PanelRuleEditIp", kPageWidth, 209);
    LbCap6 = NewCaption(PanelRuleEditIp, L"LbCap6");
    LbIP6 = NewLabel(PanelRuleEditIp, L"LbIP6", 20, 78, 18, 210);
    FwEditIP6 = NewAddressEdit(PanelRuleEditIp, L"FwEditIP6", 20, 98);
    LbPort6 = NewLabel(PanelRuleEditIp, L"LbPort6", 240, 78);
    FwEditPort6 = NewEdit(PanelRuleEditIp, L"FwEditPort6", 240, 98, 120);
    FwEditPort6->SetOnlyDigits(true);
    FcBtnOk6 = NewButton(PanelRuleEditIp, L"FcBtnOk6", kLeftButton, ButtonTop(209), kButtonWidth, kButtonHeight);
    FcBtnOk6->OnClick = TNotifyEvent::Of<&TfrmDialogs::FcBtnOk6Click>(this);
    FcBtnCancel6 =
        NewButton(PanelRuleEditIp, L"FcBtnCancel6", kRightButton, ButtonTop(209), kButtonWidth, kButtonHeight);
    FcBtnCancel6->OnClick = TNotifyEvent::Of<&TfrmDialogs::FcBtnCancel4Click>(this);
}

void TfrmDialogs::BuildRuleDeletePage() {
    PanelRuleDelete = NewPage(L"PanelRuleDelete", kPageWidth, 257);
    LbCap7 = NewCaption(PanelRuleDelete, L"LbCap7");
    LbMsg7 = NewLabel(PanelRuleDelete, L"LbMsg7", 20, 78, 36);
    ImgApp7 = NewImage(PanelRuleDelete, L"ImgApp7", 20, 132, 32, 32);
    ImgApp7->SetCenter(true);
    LbApp7 = NewLabel(PanelRuleDelete, L"LbApp7", 62, 140);
    LbApp7->Font()->SetStyle({fsBold});
    FcBtnOk7 = NewButton(PanelRuleDelete, L"FcBtnOk7", kLeftButton, ButtonTop(257), kButtonWidth, kButtonHeight);
    // The delete page's OK runs the same handler as the update page's OK.
    FcBtnOk7->OnClick = TNotifyEvent::Of<&TfrmDialogs::FcBtnOk2Click>(this);
    FcBtnCancel7 =
        NewButton(PanelRuleDelete, L"FcBtnCancel7", kRightButton, ButtonTop(257), kButtonWidth, kButtonHeight);
    FcBtnCancel7->OnClick = TNotifyEvent::Of<&TfrmDialogs::FcBtnCancel4Click>(this);
}

void TfrmDialogs::BuildYesNoPage() {
    PanelYesNo = NewPage(L"PanelYesNo", kPageWidth, 197);
    LbCap9 = NewCaption(PanelYesNo, L"LbCap9");
    LbMsg9 = NewLabel(PanelYesNo, L"LbMsg9", 20, 80, 36);
    FcBtnYes9 = NewButton(PanelYesNo, L"FcBtnYes9", kLeftButton, ButtonTop(197), kButtonWidth, kButtonHeight);
    FcBtnYes9->OnClick = TNotifyEvent::Of<&TfrmDialogs::FcBtnYes9Click>(this);
    FcBtnNo9 = NewButton(PanelYesNo, L"FcBtnNo9", kRightButton, ButtonTop(197), kButtonWidth, kButtonHeight);
    FcBtnNo9->OnClick = TNotifyEvent::Of<&TfrmDialogs::FcBtnNo9Click>(this);
}

void TfrmDialogs::BuildAttentionPage() {
    // A wider page than the others. Its buttons sit at ButtonTop(321) = 270, which leaves the
    // message 270 - 8 - 76 = 186 pixels of height. The message's width defaults to 593 - 40 = 553.
    constexpr int width = 593, height = 321;
    PanelAttention = NewPage(L"PanelAttention", width, height);
    LbCap12 = NewCaption(PanelAttention, L"LbCap12");
    LbMsg12 = NewLabel(PanelAttention, L"LbMsg12", 20, 76, ButtonTop(height) - 8 - 76);
    LbMsg12->Font()->SetHeight(-13);
    LbMsg12->SetWordWrap(true);
    // Centred on the wider page: (593 - 128) / 2 = 232 after integer division.
    FcBtnOk12 = NewButton(PanelAttention, L"FcBtnOk12", (width - kButtonWidth) / 2, ButtonTop(height), kButtonWidth,
                          kButtonHeight);
    // Closes the same way as the plain OK page, through FcBtnOk3Click.
    FcBtnOk12->OnClick = TNotifyEvent::Of<&TfrmDialogs::FcBtnOk3Click>(this);
}

// Tries font heights from -13 to -9 and keeps the first one whose word-wrapped layout fits the
// label. Each height is measured with DT_CALCRECT at the label's fixed width, in a memory context
// with that font selected. If even -9 overflows, the text stays at -9 and is cut off.
void TfrmDialogs::SetAttentionText(const std::wstring& text) {
    LbMsg12->SetCaption(text);
    for (int height = -13; height <= -9; ++height) {
        LbMsg12->Font()->SetHeight(height);
        RECT needed{0, 0, LbMsg12->Width(), 0};
        const MemoryDc dc;
        const SelectionScope font(dc.get(), LbMsg12->Font()->Handle());
        DrawTextW(dc.get(), text.c_str(), -1, &needed, DT_EXPANDTABS | DT_WORDBREAK | DT_NOPREFIX | DT_CALCRECT);
        // DT_CALCRECT may also widen `needed` when a single word is wider than the label, so both
        // the width and the height are checked.
        if (needed.bottom <= LbMsg12->Height() && needed.right <= LbMsg12->Width()) break;
    }
    LbMsg12->Invalidate();
}

// The style name is recorded so that ButtonStyle can return it later; a button that was never
// skinned gives an empty string.
void TfrmDialogs::SkinButton(TFcBmpButton* button, const std::wstring& style) {
    SkinBmpButton(button, style, clWhite, false);
    buttonStyles_[button] = style;
}

std::wstring TfrmDialogs::ButtonStyle(TFcBmpButton* button) const {
    auto found = buttonStyles_.find(button);
    return found == buttonStyles_.end() ? std::wstring() : found->second;
}

// The looks of every control, as creation gives them.
void TfrmDialogs::StyleControls() {
    // The first pass lays out every button on the form. Names containing "radio" or "check" become
    // check boxes in group 1 that may all be up at once. All others stretch their picture over a
    // 12-pixel border.
    for (int i = 0; i < ComponentCount(); ++i) {
        auto* button = dynamic_cast<TFcBmpButton*>(Components(i));
        if (!button) continue;
        if (NameHas(button->Name(), L"radio") || NameHas(button->Name(), L"check")) {
            button->SetButtonSize(bszCheckBox);
            button->SetGroupIndex(1);
            button->SetAllowAllUp(true);
        } else {
            button->SetButtonSize(bszStretchToButton);
            button->SetSmartBorderWidth(12);
        }
    }
    // The second pass is over panels and strip images.
    for (int i = 0; i < ComponentCount(); ++i) {
        if (auto* panel = dynamic_cast<TPanel*>(Components(i))) {
            panel->SetParentBackground(false);
            panel->SetDoubleBuffered(true);
        }
        if (auto* image = dynamic_cast<TImage*>(Components(i)); image && NameHas(image->Name(), L"imgstrip")) {
            PngResToBitmap(L"DlgBodyStrip", image->Picture()->Bitmap(), clWhite);
        }
    }

    // The check box: its box pictures, ticked as the stored layout has it.
    SetSlot(FcBtnCheck1, &TFcButtonBitmaps::SetUp, [](TBitmap* b) { DrawCheckBox(b, false); });
    SetSlot(FcBtnCheck1, &TFcButtonBitmaps::SetDown, [](TBitmap* b) { DrawCheckBox(b, true); });
    SetSlot(FcBtnCheck1, &TFcButtonBitmaps::SetStayDown, [](TBitmap* b) { DrawCheckBox(b, true); });
    FcBtnCheck1->SetSpacing(8);
    // Starts ticked, so an answer is stored as a lasting rule unless the user clears the box.
    FcBtnCheck1->SetDown(true);

    // The colours group buttons by role: green accepts, red refuses or deletes, blue confirms an
    // edit, grey cancels, and silver is for neutral buttons.
    for (TFcBmpButton* accept : {FcBtnAllow1, FcBtnOk2, FcBtnOk4}) SkinButton(accept, L"BtnDlgGreen");
    for (TFcBmpButton* refuse : {FcBtnBlock1, FcBtnOk7, FcBtnNo9}) SkinButton(refuse, L"BtnDlgRed");
    for (TFcBmpButton* edit : {FcBtnOk5, FcBtnOk6}) SkinButton(edit, L"BtnDlgBlue");
    for (TFcBmpButton* cancel : {FcBtnCancel2, FcBtnCancel4, FcBtnCancel5, FcBtnCancel6, FcBtnCancel7})
        SkinButton(cancel, L"BtnDlgGray");
    for (TFcBmpButton* plain : {FcBtnBrowse4, FcBtnBrowse5, FcBtnOk3, FcBtnOk12, FcBtnYes9})
        SkinButton(plain, L"BtnDlgSilver");
    // The help button is skinned on the band colour rather than white, so it is recorded here by
    // hand instead of through SkinButton.
    SkinBmpButton(FcBtnHelp, L"BtnHelp", kBandColor, false);
    buttonStyles_[FcBtnHelp] = L"BtnHelp";
    // The close button sits on the top band; pointed at, it turns red.
    SetSlot(FcBtnClose, &TFcButtonBitmaps::SetUp, [](TBitmap* b) { CentredPicture(b, L"btnclose", 32, kBandColor); });
    SetSlot(FcBtnClose, &TFcButtonBitmaps::SetHot,
            [](TBitmap* b) { CentredPicture(b, L"btnclose_k", 32, kCloseHotColor); });
    SetSlot(FcBtnClose, &TFcButtonBitmaps::SetDown,
            [](TBitmap* b) { CentredPicture(b, L"btnclose_k", 32, kCloseHotColor); });

    for (TFwBmpEdit* edit : {FwEditApp4, FwEditPort4, FwEditApp5, FwEditPort6}) SkinBmpEdit(edit, L"Edit2", clWhite);
    for (TFwBmpEditIP* edit : {FwEditIP4, FwEditIP6}) SkinBmpEditIP(edit, L"Edit2", clWhite);
    // Only the add page's path edit gets the inner left offset.
    FwEditApp4->SetInternalEditLeftOffset(10);
    SkinComboBox(CBRule4, L"");

    // This runs last, after every other font setting, so it applies to the final fonts.
    for (int i = 0; i < ComponentCount(); ++i)
        if (auto* control = dynamic_cast<TControl*>(Components(i))) SetFontClearType(control->Font());
}

// Dragging: a press on a top band or caption takes the point, moving shifts
// the window by the difference. The window itself answers no hit test with
// a caption, so only these handlers move it.
void TfrmDialogs::BandMouseDown(TObject*, TMouseButton Button, TShiftState, int X, int Y) {
    // Only the left button starts a drag. X and Y are in the pressed control's client coordinates,
    // which move along with the window.
    if (Button != mbLeft) return;
    Moving = true;
    CurX = X;
    CurY = Y;
}

void TfrmDialogs::BandMouseMove(TObject*, TShiftState, int X, int Y) {
    if (!Moving) return;
    // The shadow follows by itself: it watches the window's moves.
    SetBounds(Left() + X - CurX, Top() + Y - CurY, Width(), Height());
}

// Any button's release ends the drag.
void TfrmDialogs::BandMouseUp(TObject*, TMouseButton, TShiftState, int, int) { Moving = false; }
