/*
 * Builds and runs the borderless main window: a top band with logo, two tabs and window buttons, a
 * notebook whose first page is the overview of counters, protection tile and mode button, a bottom
 * band with adverts, a tray icon with its popup menu, and a set of timers. The constructor only
 * creates controls. AfterConstruction reads the stored settings, loads artwork, enables timers and
 * starts the threads, and the first DoShow embeds the other pages. Tabs, back buttons and menu
 * items all go through SetActiveTab, which keeps the active page in the tabs' Tag values. The
 * close button hides the window to the tray instead of ending the program.
 */
#include "ui/main/uFrmMain.h"

#include <windows.h>

#include <algorithm>

#include "common/Constants.h"
#include "common/StoreContract.h"
#include "controls/forms/FcBmpBtn.h"
#include "controls/menus/StyMenuStyler.h"
#include "controls/menus/StyPopupMenu.h"
#include "imaging/PngImage.h"
#include "toolkit/core/Application.h"
#include "toolkit/core/Lists.h"
#include "toolkit/core/SysUtils.h"
#include "toolkit/core/Threads.h"
#include "toolkit/graphics/ImageList.h"
#include "toolkit/windows/AnimatedImage.h"
#include "toolkit/windows/AppEvents.h"
#include "toolkit/windows/ExtCtrls.h"
#include "toolkit/windows/Label.h"
#include "toolkit/windows/Menus.h"
#include "toolkit/windows/Notebook.h"
#include "toolkit/windows/TrayIcon.h"
#include "ui/app/MakerSite.h"
#include "ui/app/SignalThreads.h"
#include "ui/app/StartupTimes.h"
#include "ui/app/uCommon.h"
#include "ui/app/uLang.h"
#include "ui/dialogs/DialogBridge.h"
#include "ui/lists/RuleGrid.h"
#include "ui/main/uFrGuardBlock.h"
#include "ui/main/uFrmMenu.h"
#include "ui/main/uFrmSettings.h"
#include "ui/network/uThreadUpdate.h"
#include "ui/store/FirewallUnit.h"
#include "ui/widgets/uFrmShaddow.h"
#include "ui/widgets/uGrafUtils.h"

TfrmMain* frmMain = nullptr;

namespace {

constexpr int kWidth = 731;
constexpr int kHeight = 532;
// The bands stack exactly: 81 top + 21 strip + 357 notebook + 73 bottom = 532, the window height.
constexpr int kTopBandHeight = 81;
constexpr int kStripHeight = 21;
constexpr int kBottomHeight = 73;
constexpr int kTabFont = 14;
constexpr int kOverviewFont = 14;
constexpr TColor kTabColor = RGB(230, 233, 237);
constexpr TColor kCaptionColor = RGB(52, 52, 52);
constexpr TColor kValueColor = RGB(48, 128, 224);
constexpr TColor kRedValueColor = RGB(214, 72, 72);
constexpr TColor kGreenValueColor = RGB(90, 143, 9);

// Where the overview's fixed layout puts things (page coordinates).
constexpr int kLeftCaptionsEnd = 174;
// The x where the overview's values and the two loader animations start; the values after the
// animations begin at 182 + 16 + 5 = 203.
constexpr int kAnimationLeft = 182;
// The mode button keeps its right edge at x 650 and grows leftwards from a 131 px minimum;
// ImgRange7 and ImgRange8 end at the same edge.
constexpr int kModeButtonRight = 650;
constexpr int kModeButtonMinWidth = 131;

// Help pages of the maker's site by the notebook page that shows.
struct THelpPage {
    const wchar_t* page;
    const wchar_t* path;
};
// Help pages per notebook page; HelpPathForPage appends the matching path to kMakerSite, and any
// page not listed gets kDefaultHelpPath.
constexpr THelpPage kHelpPages[] = {
    {L"page2", L"/help-stat"},
    {L"page3", L"/help-stat/16-aktivnye-podklyucheniya-prilozheniya-rabotayuschie-s-internetom.html"},
    {L"page4", L"/help-custom"},
    {L"page5", L"/help-custom/6-razrreshennye-prilozheniya-i-ip-adresa.html"},
    {L"page6", L"/help-custom/7-zapreschennye-prilozheniya-i-ip-adresa.html"},
};
constexpr wchar_t kDefaultHelpPath[] = L"/help.html";

// Creates a transparent label with its own font. fontHeight is passed negated, which in the
// Windows font convention asks for a character height in pixels rather than a cell height. The
// caption starts empty; callers or ChangeLanguage fill it.
TLabel* MakeLabel(TComponent* owner, TWinControl* parent, const wchar_t* name, int x, int y, int fontHeight,
                  TColor color, bool underline = false) {
    auto* label = new TLabel(owner);
    label->SetName(name);
    label->SetParent(parent);
    label->SetTransparent(true);
    label->SetParentFont(false);
    label->Font()->SetName(GrafFontName);
    label->Font()->SetHeight(-fontHeight);
    label->Font()->SetColor(color);
    if (underline) label->Font()->SetStyle(fsUnderline);
    label->SetLeft(x);
    label->SetTop(y);
    label->SetCaption(L"");
    return label;
}

TImage* MakeImage(TComponent* owner, TWinControl* parent, const wchar_t* name, int x, int y, int w, int h) {
    auto* image = new TImage(owner);
    image->SetName(name);
    image->SetParent(parent);
    image->SetBounds(x, y, w, h);
    return image;
}

// Window-style bitmap buttons with no focus rectangle and no tab stop, so keyboard focus never
// lands on them.
TFcBmpButton* MakeButton(TComponent* owner, TWinControl* parent, const wchar_t* name, int x, int y, int w, int h) {
    auto* button = new TFcBmpButton(owner);
    button->SetName(name);
    button->SetParent(parent);
    button->SetBounds(x, y, w, h);
    button->SetShowFocus(false);
    button->SetTabStop(false);
    return button;
}

// Tag carries data for the click handler (the mode code for mode items); the item is appended to
// parent, so call order sets menu order.
TMenuItem* MakeItem(TComponent* owner, TMenuItem* parent, const wchar_t* name, intptr_t tag, TNotifyEvent click) {
    auto* item = new TMenuItem(owner);
    item->SetName(name);
    item->SetTag(tag);
    item->OnClick = click;
    parent->Add(item);
    return item;
}

// A label's font changed: ClearType again, since a new handle is made.
void ClearTypeFont(TLabel* label) { SetFontClearType(label->Font()); }

// Style 0 drops every font style, not just underline; MakeLabel gives these labels no other style.
void SetUnderline(TLabel* label, bool on) {
    label->Font()->SetStyle(on ? fsUnderline : 0);
    ClearTypeFont(label);
}

// Puts the label so that its text ends at x.
void EndAt(TLabel* label, int x) { label->SetLeft(x - label->Width()); }

// Tests the cursor's screen position against the control's on-screen rectangle, so it works
// outside a mouse event; hidden or unparented controls never count as under the cursor. PtInRect
// excludes the right and bottom edges.
bool CursorOver(TControl* control) {
    if (!control || !control->Parent() || !control->Visible()) return false;
    POINT cursor{};
    GetCursorPos(&cursor);
    POINT origin = control->ClientToScreen({0, 0});
    RECT r{origin.x, origin.y, origin.x + control->Width(), origin.y + control->Height()};
    return PtInRect(&r, cursor) != FALSE;
}

// Handle of the running executable, from which the animations and menu pictures are loaded as
// resources.
HINSTANCE Module() { return GetModuleHandleW(nullptr); }

}  // namespace

// Only creates controls; settings, artwork, timers and threads start in AfterConstruction.
TfrmMain::TfrmMain(TComponent* owner) : TForm(owner) {
    SetName(L"frmMain");
    SetBorderStyle(bsNone);
    SetCaption(L"Vantrelix Firewall UI");
    SetPosition(poScreenCenter);
    SetBounds(0, 0, kWidth, kHeight);
    Constraints()->SetMinWidth(kWidth);
    Constraints()->SetMinHeight(kHeight);
    SetColor(clWhite);
    BuildTopBand();
    BuildOverview();
    BuildBottomBand();
    BuildTray();
    CreateTimers();
}

// Each global is cleared only while it still refers to this window's objects, so a hook someone
// else has set is left alone.
TfrmMain::~TfrmMain() {
    if (MyUpdater == updater_.get()) MyUpdater = nullptr;
    if (Application && Application->OnMinimize.Is<&TfrmMain::AppMinimize>()) Application->OnMinimize = {};
}

void TfrmMain::BuildTopBand() {
    ImgMainTop = MakeImage(this, this, L"ImgMainTop", 0, 0, kWidth, kTopBandHeight);
    ImgMainStrip = MakeImage(this, this, L"ImgMainStrip", 0, kTopBandHeight, kWidth, kStripHeight);
    ImgMainLogo = MakeImage(this, this, L"ImgMainLogo", 22, 8, 190, 65);
    ImgMainLogo->OnMouseEnter = TNotifyEvent::Of<&TfrmMain::ImgMainLogoMouseEnter>(this);
    ImgMainLogo->OnMouseLeave = TNotifyEvent::Of<&TfrmMain::ImgMainLogoMouseLeave>(this);
    ImgMainLogo->OnMouseDown = TMouseEvent::Of<&TfrmMain::ImgMainLogoMouseDown>(this);
    ImgMainLogo->OnMouseUp = TMouseEvent::Of<&TfrmMain::ImgMainLogoMouseUp>(this);
    ImgMainLogo->OnClick = TNotifyEvent::Of<&TfrmMain::ImgMainLogoClick>(this);

    LbTab1 = MakeLabel(this, this, L"LbTab1", 470, 46, kTabFont, kTabColor);
    LbTab2 = MakeLabel(this, this, L"LbTab2", 580, 46, kTabFont, kTabColor);
    for (TLabel* tab : {LbTab1, LbTab2}) {
        // IDC_HAND is a resource id carried in a pointer type; the casts give back the number that
        // SetCursor is handed.
        tab->SetCursor(static_cast<int>(reinterpret_cast<ULONG_PTR>(IDC_HAND)));
        tab->OnMouseEnter = TNotifyEvent::Of<&TfrmMain::LbTabMouseEnter>(this);
        tab->OnMouseLeave = TNotifyEvent::Of<&TfrmMain::LbTabMouseLeave>(this);
    }
    LbTab1->OnClick = TNotifyEvent::Of<&TfrmMain::LbTab1Click>(this);
    LbTab2->OnClick = TNotifyEvent::Of<&TfrmMain::LbTab2Click>(this);

    FcBtnClose = MakeButton(this, this, L"FcBtnClose", 704, 14, 16, 16);
    FcBtnClose->OnClick = TNotifyEvent::Of<&TfrmMain::FcBtnCloseClick>(this);
    FcBtnMin = MakeButton(this, this, L"FcBtnMin", 682, 14, 16, 16);
    FcBtnMin->OnClick = TNotifyEvent::Of<&TfrmMain::FcBtnMinClick>(this);
    FcBtnHelp = MakeButton(this, this, L"FcBtnHelp", 649, 11, 19, 19);
    FcBtnHelp->OnClick = TNotifyEvent::Of<&TfrmMain::FcBtnHelpClick>(this);

    // The back button of the main window itself never shows: the pages'
    // back buttons take over its handlers.
    auto* hidden = new TPanel(this);
    hidden->SetName(L"PanelHidden");
    hidden->SetParent(this);
    hidden->SetVisible(false);
    // ImgMainLogo_orig keeps the unaltered logo; DrawLogo composes the visible ImgMainLogo from
    // it, so it lives on the hidden panel.
    ImgMainLogo_orig = MakeImage(this, hidden, L"ImgMainLogo_orig", 0, 0, 190, 65);
    ImgBtnBack = MakeImage(this, hidden, L"ImgBtnBack", 0, 70, 100, 19);
    ImgBtnBack->OnClick = TNotifyEvent::Of<&TfrmMain::ImgBtnBackClick>(this);
    ImgBtnBack->OnMouseDown = TMouseEvent::Of<&TfrmMain::ImgBtnBackMouseDown>(this);
    ImgBtnBack->OnMouseEnter = TNotifyEvent::Of<&TfrmMain::ImgBtnBackMouseEnter>(this);
    ImgBtnBack->OnMouseLeave = TNotifyEvent::Of<&TfrmMain::ImgBtnBackMouseLeave>(this);
    ImgBtnBack->OnMouseUp = TMouseEvent::Of<&TfrmMain::ImgBtnBackMouseUp>(this);
    SetBackButtonOrigin(ImgBtnBack);
}

void TfrmMain::BuildOverview() {
    Notebook1 = new TNotebook(this);
    Notebook1->SetName(L"Notebook1");
    Notebook1->SetParent(this);
    Notebook1->SetBounds(0, kTopBandHeight + kStripHeight, kWidth, 357);
    TPanel** panels[] = {&PanelPage1, &PanelPage2, &PanelPage3, &PanelPage4, &PanelPage5, &PanelPage6};
    // Seven pages but six panels: page7 is added to the notebook and left without a panel, hence
    // the continue.
    for (int i = 0; i < 7; ++i) {
        TPage* page = Notebook1->AddPage(L"page" + std::to_wstring(i + 1));
        if (i >= 6) continue;
        auto* panel = new TPanel(this);
        panel->SetName(L"PanelPage" + std::to_wstring(i + 1));
        panel->SetParent(page);
        panel->SetAlign(alClient);
        panel->SetBevelOuter(bvNone);
        panel->SetCaption(L"");
        panel->SetColor(clWhite);
        panel->SetParentBackground(false);
        *panels[i] = panel;
    }
    Notebook1->SetActivePage(L"page1");
    Notebook1->SetDoubleBuffered(true);

    TPanel* page = PanelPage1;
    // Common part of the link lambdas: hand cursor and click handler; the hover handlers differ.
    auto link = [this](TLabel* label, TNotifyEvent click) {
        label->SetCursor(static_cast<int>(reinterpret_cast<ULONG_PTR>(IDC_HAND)));
        label->OnClick = click;
    };
    // Values that are links: underlined, the underline goes under the mouse.
    auto valueLink = [&](TLabel* label, TNotifyEvent click) {
        link(label, click);
        label->OnMouseEnter = TNotifyEvent::Of<&TfrmMain::LbValueMouseEnter>(this);
        label->OnMouseLeave = TNotifyEvent::Of<&TfrmMain::LbValueMouseLeave>(this);
    };
    // Captions that are links: the underline comes under the mouse.
    auto captionLink = [&](TLabel* label, TNotifyEvent click) {
        link(label, click);
        label->OnMouseEnter = TNotifyEvent::Of<&TfrmMain::LbLinkMouseEnter>(this);
        label->OnMouseLeave = TNotifyEvent::Of<&TfrmMain::LbLinkMouseLeave>(this);
    };

    LbMain1 = MakeLabel(this, page, L"LbMain1", 60, 46, kOverviewFont, kCaptionColor);
    // Value labels are made underlined; LbValueMouseEnter removes the underline and
    // LbValueMouseLeave puts it back.
    LbMain1_v = MakeLabel(this, page, L"LbMain1_v", kAnimationLeft, 46, kOverviewFont, kValueColor, true);
    valueLink(LbMain1_v, TNotifyEvent::Of<&TfrmMain::LbMain1_vClick>(this));
    LbMain1_v->SetCaption(L"0");

    LbMain2 = MakeLabel(this, page, L"LbMain2", 60, 82, kOverviewFont, kCaptionColor);
    LbMain2_v = MakeLabel(this, page, L"LbMain2_v", kAnimationLeft, 82, kOverviewFont, kRedValueColor, true);
    valueLink(LbMain2_v, TNotifyEvent::Of<&TfrmMain::LbMain2_vClick>(this));
    // The slash and the green count are placed after the red count by AlignForMain2Line once the
    // captions are set.
    LbMain2_v2 = MakeLabel(this, page, L"LbMain2_v2", 200, 82, kOverviewFont, kCaptionColor);
    LbMain2_v2->SetCaption(L"/");
    LbMain2_v3 = MakeLabel(this, page, L"LbMain2_v3", 210, 82, kOverviewFont, kGreenValueColor, true);
    valueLink(LbMain2_v3, TNotifyEvent::Of<&TfrmMain::LbMain2_v3Click>(this));
    // The rule counts come with the first read of the tree.
    LbMain2_v->SetCaption(kRuleCountComing);
    LbMain2_v3->SetCaption(kRuleCountComing);

    ImgRange3 = MakeImage(this, page, L"ImgRange3", 40, 136, 18, 18);
    LbMain3 = MakeLabel(this, page, L"LbMain3", 60, 136, kOverviewFont, kCaptionColor);
    captionLink(LbMain3, TNotifyEvent::Of<&TfrmMain::LbMain3Click>(this));
    // Loader animation at the value column; its frames are loaded from resources in Init.
    JvGIF3 = new TAnimatedImage(this);
    JvGIF3->SetName(L"JvGIF3");
    JvGIF3->SetParent(page);
    JvGIF3->SetBounds(kAnimationLeft, 137, 16, 16);
    LbMain3_v = MakeLabel(this, page, L"LbMain3_v", 203, 136, kOverviewFont, kValueColor, true);
    valueLink(LbMain3_v, TNotifyEvent::Of<&TfrmMain::LbMain3_vClick>(this));
    LbMain3_t = MakeLabel(this, page, L"LbMain3_t", 230, 136, kOverviewFont, kCaptionColor);
    LbMain3_v->SetCaption(L"0");

    ImgRange4 = MakeImage(this, page, L"ImgRange4", 40, 172, 18, 18);
    LbMain4 = MakeLabel(this, page, L"LbMain4", 60, 172, kOverviewFont, kCaptionColor);
    // The outgoing line reuses the incoming line's handlers: its caption also opens tab 3 and its
    // value tab 2.
    captionLink(LbMain4, TNotifyEvent::Of<&TfrmMain::LbMain3Click>(this));
    JvGIF4 = new TAnimatedImage(this);
    JvGIF4->SetName(L"JvGIF4");
    JvGIF4->SetParent(page);
    JvGIF4->SetBounds(kAnimationLeft, 173, 16, 16);
    LbMain4_v = MakeLabel(this, page, L"LbMain4_v", 203, 172, kOverviewFont, kValueColor, true);
    valueLink(LbMain4_v, TNotifyEvent::Of<&TfrmMain::LbMain3_vClick>(this));
    LbMain4_t = MakeLabel(this, page, L"LbMain4_t", 230, 172, kOverviewFont, kCaptionColor);
    LbMain4_v->SetCaption(L"0");

    FrGuardBlock1 = new TFrGuardBlock(this);
    FrGuardBlock1->SetParent(page);
    FrGuardBlock1->SetBounds(356, 50, TFrGuardBlock::kWidth, TFrGuardBlock::kHeight);
    // The picture and the link both toggle protection; the hover handlers start the tile's fade,
    // and the link's also call its own enter and leave handlers.
    FrGuardBlock1->ImgFon->OnClick = TNotifyEvent::Of<&TfrmMain::GuardTileClick>(this);
    FrGuardBlock1->ImgFon->OnMouseEnter = TNotifyEvent::Of<&TfrmMain::GuardTileMouseEnter>(this);
    FrGuardBlock1->ImgFon->OnMouseLeave = TNotifyEvent::Of<&TfrmMain::GuardTileMouseLeave>(this);
    FrGuardBlock1->LbGuardLink->OnClick = TNotifyEvent::Of<&TfrmMain::GuardTileClick>(this);
    FrGuardBlock1->LbGuardLink->OnMouseEnter = TNotifyEvent::Of<&TfrmMain::GuardLinkMouseEnter>(this);
    FrGuardBlock1->LbGuardLink->OnMouseLeave = TNotifyEvent::Of<&TfrmMain::GuardLinkMouseLeave>(this);

    LbMain5 = MakeLabel(this, page, L"LbMain5", 380, 231, kOverviewFont, kCaptionColor);
    FcBtnBlockMode = MakeButton(this, page, L"FcBtnBlockMode", 519, 224, 131, 32);
    FcBtnBlockMode->OnMouseDown = TMouseEvent::Of<&TfrmMain::FcBtnBlockModeMouseDown>(this);
    ImgBtnTools = MakeImage(this, page, L"ImgBtnTools", 660, 228, 23, 23);
    ImgBtnTools->SetCursor(static_cast<int>(reinterpret_cast<ULONG_PTR>(IDC_HAND)));
    // The tools picture acts as the second tab: it opens the settings page, or returns to the
    // overview when that tab is active.
    ImgBtnTools->OnClick = TNotifyEvent::Of<&TfrmMain::LbTab2Click>(this);

    LbMain6 = MakeLabel(this, page, L"LbMain6", 380, 280, kOverviewFont, kCaptionColor);
    LbMain7 = MakeLabel(this, page, L"LbMain7", 540, 280, kOverviewFont, kCaptionColor);
    captionLink(LbMain7, TNotifyEvent::Of<&TfrmMain::LbMain7Click>(this));
    ImgRange7 = MakeImage(this, page, L"ImgRange7", kModeButtonRight - 18, 280, 18, 18);
    LbMain8 = MakeLabel(this, page, L"LbMain8", 540, 308, kOverviewFont, kCaptionColor);
    captionLink(LbMain8, TNotifyEvent::Of<&TfrmMain::LbMain8Click>(this));
    ImgRange8 = MakeImage(this, page, L"ImgRange8", kModeButtonRight - 18, 308, 18, 18);

    // The overview's own strip closes the page towards the bottom band.
    MakeImage(this, page, L"ImgPageStrip", 0, 357 - kStripHeight, kWidth, kStripHeight);
}

void TfrmMain::BuildBottomBand() {
    PanelBottom = new TPanel(this);
    PanelBottom->SetName(L"PanelBottom");
    PanelBottom->SetParent(this);
    // Pinned to the bottom: 532 - 73 = 459.
    PanelBottom->SetBounds(0, kHeight - kBottomHeight, kWidth, kBottomHeight);
    PanelBottom->SetBevelOuter(bvNone);
    PanelBottom->SetCaption(L"");
    PanelBottom->SetParentBackground(false);
    ImgMainNiz = MakeImage(this, PanelBottom, L"ImgMainNiz", 0, 0, kWidth, kBottomHeight);
    ImgAdvert1 = MakeImage(this, PanelBottom, L"ImgAdvert1", 22, 12, 48, 48);
    ImgAdvert2 = MakeImage(this, PanelBottom, L"ImgAdvert2", 661, 12, 48, 48);
    ImgAdvert3 = MakeImage(this, PanelBottom, L"ImgAdvert3", 540, 12, 113, 48);
    ImgAdvert3->SetCursor(static_cast<int>(reinterpret_cast<ULONG_PTR>(IDC_HAND)));
    ImgAdvert3->OnClick = TNotifyEvent::Of<&TfrmMain::ImgAdvert3Click>(this);
}

void TfrmMain::BuildTray() {
    TrayIcon1 = new TTrayIcon(this);
    TrayIcon1->SetName(L"TrayIcon1");
    TrayIcon1->SetHint(L"Vantrelix Firewall");
    TrayIcon1->OnClick = TNotifyEvent::Of<&TfrmMain::TrayIcon1Click>(this);
    TrayIcon1->OnDblClick = TNotifyEvent::Of<&TfrmMain::TrayIcon1DblClick>(this);
    TrayIcon1->SetAnimateInterval(135);

    ImgsTrayIcon1 = new TImageList(16, 16, this);
    ImgsTrayIcon1->SetName(L"ImgsTrayIcon1");
    ImgsTrayIcon1->SetColorDepth(cd32Bit);
    ImgsTrayIcon2 = new TImageList(16, 16, this);
    ImgsTrayIcon2->SetName(L"ImgsTrayIcon2");
    ImgsTrayIcon2->SetColorDepth(cd32Bit);

    StyMenuStyler1 = new TStyMenuStyler(this);
    StyMenuStyler1->SetName(L"StyMenuStyler1");
    StyPopup1 = new TStyPopupMenu(this);
    StyPopup1->SetName(L"StyPopup1");
    StyPopup1->SetMenuStyler(StyMenuStyler1);
    TMenuItem* root = StyPopup1->Items();
    const TNotifyEvent item = TNotifyEvent::Of<&TfrmMain::PopupItemClick>(this);
    const TNotifyEvent mode = TNotifyEvent::Of<&TfrmMain::PopupModeItemClick>(this);
    // The mode items' Tags are mode codes (1, 2, 0, 10, 20) that PopupModeItemClick passes as text
    // to SetActiveBlockMode2. PopupItem1 and PopupItem8 get no handler, PopupItem1 being the
    // submenu's parent.
    PopupItem2 = MakeItem(this, root, L"PopupItem2", 0, item);
    PopupItem10 = MakeItem(this, root, L"PopupItem10", 0, item);
    PopupItem1 = MakeItem(this, root, L"PopupItem1", 0, {});
    PopupItem1_1 = MakeItem(this, PopupItem1, L"PopupItem1_1", 1, mode);
    PopupItem1_2 = MakeItem(this, PopupItem1, L"PopupItem1_2", 2, mode);
    PopupItem1_3 = MakeItem(this, PopupItem1, L"PopupItem1_3", 0, mode);
    PopupItem1_4 = MakeItem(this, PopupItem1, L"PopupItem1_4", 10, mode);
    PopupItem1_5 = MakeItem(this, PopupItem1, L"PopupItem1_5", 20, mode);
    PopupItem3 = MakeItem(this, root, L"PopupItem3", 0, item);
    PopupItem4 = MakeItem(this, root, L"PopupItem4", 0, item);
    PopupItem11 = MakeItem(this, root, L"PopupItem11", 0, item);
    PopupItem5 = MakeItem(this, root, L"PopupItem5", 0, item);
    PopupItem6 = MakeItem(this, root, L"PopupItem6", 0, item);
    PopupItem8 = MakeItem(this, root, L"PopupItem8", 0, {});
    PopupItem9 = MakeItem(this, root, L"PopupItem9", 0, item);
    // The menu offers no way to quit: the program lives as long as the session.
    PopupItem8->SetVisible(false);
    PopupItem9->SetVisible(false);
    TrayIcon1->SetPopupMenu(StyPopup1);

    // Each picture is loaded on its own, so one missing resource does not stop the rest; each load
    // is timed under "artwork" by TStartupPart.
    const wchar_t* pictures[] = {L"PopupArrow", L"PopupArrow_sel", L"PopupCheck", L"PopupCheck_sel"};
    for (int i = 0; i < 4; ++i) {
        popupPictures_[i] = std::make_unique<TPngImage>();
        try {
            const TStartupPart timed(L"artwork");
            popupPictures_[i]->LoadFromResourceName(Module(), pictures[i]);
        } catch (...) {
            // Not drawn by the styled menu anyway; a missing one stays empty.
        }
    }
    // Non-owning pointers to the images held by popupPictures_.
    FPopupArrow = popupPictures_[0].get();
    FPopupArrow_sel = popupPictures_[1].get();
    FPopupCheck = popupPictures_[2].get();
    FPopupCheck_sel = popupPictures_[3].get();

    // The message hook closes the mode menu on Escape or a press elsewhere; see
    // ApplicationEvents1Message.
    ApplicationEvents1 = new TApplicationEvents(this);
    ApplicationEvents1->OnMessage = TMessageEvent::Of<&TfrmMain::ApplicationEvents1Message>(this);
    ApplicationEvents1->OnException = TExceptionEvent::Of<&TfrmMain::ApplicationEvents1Exception>(this);
}

// Every timer exists from creation, disabled; creation and the views enable
// the ones they start.
void TfrmMain::CreateTimers() {
    auto make = [this](UINT interval, TNotifyEvent handler) {
        TTimer* timer = new TTimer(this);
        timer->SetEnabled(false);
        timer->SetInterval(interval);
        timer->SetOnTimer(handler);
        return timer;
    };
    // Intervals in ms: 1 s for Pravilo and Timer1, 10 s for TimerEvents and TimerDebug, 300000 = 5
    // min for TimerUpdate, 900000 = 15 min for TimerAdvert, 180000 = 3 min for TimerSelfCheck.
    Pravilo = make(1000, TNotifyEvent::Of<&TfrmMain::PraviloTimer>(this));
    TimerEvents = make(10000, TNotifyEvent::Of<&TfrmMain::TimerEventsTimer>(this));
    Timer1 = make(1000, TNotifyEvent::Of<&TfrmMain::Timer1Timer>(this));
    TimerUpdate = make(300000, TNotifyEvent::Of<&TfrmMain::TimerUpdateTimer>(this));
    TimerAdvert = make(900000, TNotifyEvent::Of<&TfrmMain::TimerAdvertTimer>(this));
    TimerSelfCheck = make(180000, TNotifyEvent::Of<&TfrmMain::TimerSelfCheckTimer>(this));
    TimerDebug = make(10000, TNotifyEvent::Of<&TfrmMain::TimerDebugTimer>(this));
}

// The main form starts hidden (ShowMainForm off) and lives in the tray; FInitFlag makes the first
// DoShow run FirstShow.
void TfrmMain::AfterConstruction() {
    TForm::AfterConstruction();
    if (Application) {
        Application->OnMinimize = TNotifyEvent::Of<&TfrmMain::AppMinimize>(this);
        Application->SetShowMainForm(false);
    }
    FInitFlag = true;
    SetDoubleBuffered(true);

    // A rounded outline; the region is the window's own from here on.
    HRGN region = CreateRoundRectRgn(0, 0, ClientWidth() + 1, ClientHeight() + 1, 5, 5);
    if (region && !SetWindowRgn(Handle(), region, FALSE)) DeleteObject(region);

    frmShad = TCustomForm::New<TFrmShaddow>(this, L"shadow", true, false, false);

    // InitData sets CurrentLanguage and the mode first, so Init, ChangeMenuLanguage and
    // UpdateGuardControls work from the stored values.
    InitData();
    Init();
    InitFonts();
    ChangeMenuLanguage();
    UpdateGuardControls();
    TrayIcon1->SetVisible(true);

    // Timer1 is not in this list; it stays off until something else enables it.
    for (TTimer* timer : {Pravilo, TimerUpdate, TimerAdvert, TimerEvents, TimerSelfCheck, TimerDebug})
        timer->SetEnabled(true);
    TThread::New<TThreadSynch>(this);
    TThread::New<TThreadKillUI>();
    // HandleNeeded creates the window handle now, while the form is hidden, so messages sent to
    // the window, such as UIMessage, can arrive before it is first shown.
    HandleNeeded();
}

void TfrmMain::Dispatch(TMessage& msg) {
    // UIMessage 0 means none is registered, so no message is taken for it then. The message goes
    // to the default handler first, then the window is brought up.
    if (UIMessage != 0 && msg.Msg == UIMessage) {
        DefaultHandler(msg);
        HandleShowMessage();
        return;
    }
    switch (msg.Msg) {
        case WM_NCHITTEST:
            TForm::Dispatch(msg);
            // The base class answers first; NcHitTest may then turn a client-area answer into a
            // caption one, which lets the borderless window be dragged by its body. LOWORD and
            // HIWORD are cast to short because screen coordinates are negative on monitors left of
            // or above the primary one.
            msg.Result =
                NcHitTest({static_cast<short>(LOWORD(msg.LParam)), static_cast<short>(HIWORD(msg.LParam))}, msg.Result);
            return;
        // Losing focus or activation closes the mode menu; the message still reaches the base
        // class.
        case WM_KILLFOCUS: HideModeMenu(); break;
        case WM_NCACTIVATE: HideModeMenu(); break;
        default: break;
    }
    TForm::Dispatch(msg);
}

// Controls named in DragExemptControls keep the original answer so they still get their clicks;
// anywhere else HTCLIENT becomes HTCAPTION, and non-client answers pass through unchanged.
// Example: a press on empty overview space returns HTCAPTION and starts a window drag.
LRESULT TfrmMain::NcHitTest(POINT screen, LRESULT answer) {
    for (const wchar_t* name : DragExemptControls) {
        auto* control = dynamic_cast<TControl*>(FindComponent(name));
        if (!control || !control->Visible()) continue;
        POINT origin = control->ClientToScreen({0, 0});
        RECT r{origin.x, origin.y, origin.x + control->Width(), origin.y + control->Height()};
        if (PtInRect(&r, screen)) return answer;
    }
    return answer == HTCLIENT ? HTCAPTION : answer;
}

// ---- Start-up data -----------------------------------------------------------------

void TfrmMain::InitData() {
    // One try covers every step: a throw skips the rest, and values set before it stay.
    try {
        // Only a stored value that GuardFromText rejects turns protection off; otherwise
        // GuardState keeps its earlier value.
        if (!GuardFromText(GetSetingsRegistry(kValueGuardState))) Globalparams.GuardState = false;

        // A value that is none of the five codes (or none at all) is the
        // default mode, shown and stored as such.
        std::wstring mode = GetSetingsRegistry(kValueTrafBlockMode);
        if (BlockModeToIndex(mode) == 0) {
            mode = kBlockModeAsk;
            SetSetingsRegistry(kValueTrafBlockMode, mode);
        }
        SetActiveBlockMode2(mode);

        CreateEventList();
        // The updater is owned by updater_; MyUpdater is the global that the lambdas below read
        // and the destructor clears.
        updater_ = std::make_unique<TMyUpdater>();
        MyUpdater = updater_.get();
        // The settings page's update box reads and starts through the updater.
        DialogBridge().availableVersion = [] { return MyUpdater ? MyUpdater->AvalableVer : std::wstring(); };
        DialogBridge().lastUpdateTime = [] { return MyUpdater ? MyUpdater->LastUpdateTime : 0.0; };
        DialogBridge().startCheck = [] {
            if (MyUpdater) MyUpdater->StartCheck(false);
        };
        DialogBridge().updateLabels = [] {
            if (frmSettings) frmSettings->UpdateUpdateLabels();
        };
        // LastUpdateTime defaults to now; a stored Unix time replaces it, converted to days: 86400
        // s gives 1 + 25569 = 25570. When nothing parses, the current local Unix time is stored
        // for the next start and LastUpdateTime stays now.
        MyUpdater->LastUpdateTime = UiPlatform().now();
        int64_t seconds = 0;
        if (TryStrToInt64(GetRegistryRoot(L"timeupdate", kKeyUpdate), seconds))
            MyUpdater->LastUpdateTime = static_cast<double>(seconds) / 86400.0 + 25569.0;
        else
            SetRegistryRoot(L"timeupdate", std::to_wstring(LocalUnixSeconds()), kKeyUpdate);

        MyUpdater->AvalableVer = GetRegistryRoot(L"avalablever", kKeyUpdate);
        // When CompareVerStr returns false for the stored version against the running one, the
        // stored available version is cleared through SetAvalableVer.
        if (!TMyUpdater::CompareVerStr(MyUpdater->AvalableVer, Globalparams.CurrentVersion))
            MyUpdater->SetAvalableVer(L"");

        CurrentLanguage = GetLanguageIndex(GetSetingsRegistry(kValueLang));
        // The running version is written on every start.
        SetRegistryRoot(L"version", Globalparams.CurrentVersion);
        ParseAdvertTexts(GetRegistryRoot(L"advt"));
    } catch (...) {
        // Start-up goes on with what was read.
    }
}

void TfrmMain::Init() {
    try {
        // Every panel owned by the form paints its own colour instead of the parent's background.
        for (int i = 0; i < ComponentCount(); ++i)
            if (auto* panel = dynamic_cast<TPanel*>(Components(i))) panel->SetParentBackground(false);
        ExtractFonts();
        SetColor(clWhite);
        FrGuardBlock1->Init();

        FcBtnBlockMode->SetAutoSize(false);
        FcBtnBlockMode->SetMargin(21);
        // The caption ends before the mode's picture; the button's width
        // (LayoutOverview) counts that room too.
        FcBtnBlockMode->SetMargin3(kBlockModePictureRoom);
        FcBtnBlockMode->SetGraveText(true);
        FcBtnBlockMode->SetButtonSize(bszSmartScale);
        FcBtnBlockMode->SetParentFont(false);
        FcBtnBlockMode->Font()->SetName(GrafFontName);
        FcBtnBlockMode->Font()->SetHeight(-14);
        FcBtnBlockMode->Font()->SetColor(clWhite);
        FcBtnBlockMode->OnAfterDraw = TOnAfterDraw::Of<&TfrmMain::BlockModeAfterDraw>(this);

        // The three badge painters are owned by rangeOwners_; the gray one serves both ImgRange3
        // and ImgRange4.
        RangeGray = new TRangeNumberObj(L"RoundGray", clWhite);
        RangeRed = new TRangeNumberObj(L"RoundRed", clWhite);
        RangeGreen = new TRangeNumberObj(L"RoundGreen", clWhite);
        rangeOwners_[0].reset(RangeGray);
        rangeOwners_[1].reset(RangeRed);
        rangeOwners_[2].reset(RangeGreen);
        const std::pair<TRangeNumberObj*, TImage*> badges[] = {
            {RangeGray, ImgRange3}, {RangeGray, ImgRange4}, {RangeRed, ImgRange7}, {RangeGreen, ImgRange8}};
        for (const auto& [badge, image] : badges) {
            // Each badge starts at "0"; the third argument is true only for ImgRange7 and
            // ImgRange8.
            badge->InitImage(image, L"0", image == ImgRange7 || image == ImgRange8, -13, clWhite, clWhite);
            badge->DrawImage(image);
        }

        // Artwork is drawn onto the images' bitmaps over a solid background: white, or grey
        // 246,246,246 for the two advert pictures.
        PngResToBitmap(L"maintop", ImgMainTop->Picture()->Bitmap(), clWhite);
        PngResToBitmap(L"mainlogo", ImgMainLogo_orig->Picture()->Bitmap(), clWhite);
        ImgMainLogo_orig->Picture()->Bitmap()->SetPixelFormat(pf24bit);
        DrawLogo(false, false);
        for (TAnimatedImage* gif : {JvGIF3, JvGIF4}) {
            const TStartupPart timed(L"artwork");
            gif->LoadFromResource(Module(), L"loadergif");
        }
        PngResToBitmap(L"advert1", ImgAdvert1->Picture()->Bitmap(), RGB(246, 246, 246));
        PngResToBitmap(L"advert2", ImgAdvert2->Picture()->Bitmap(), RGB(246, 246, 246));
        DrawAdvertBlock(ImgAdvert3, GrafFontName);
        PngResToBitmap(L"mainstrip", ImgMainStrip->Picture()->Bitmap(), clWhite);
        if (auto* strip = dynamic_cast<TImage*>(FindComponent(L"ImgPageStrip")))
            PngResToBitmap(L"pagestrip", strip->Picture()->Bitmap(), clWhite);
        PngResToBitmap(L"mainniz", ImgMainNiz->Picture()->Bitmap(), clWhite);

        // The window buttons sit on the dark top band: their pictures are
        // composed on the band's own colour there.
        TBitmap* band = ImgMainTop->Picture()->Bitmap();
        auto windowButton = [&](TFcBmpButton* button, const wchar_t* up, const wchar_t* hot) {
            // The colour is sampled from the band bitmap at the button's top centre, so the
            // pictures blend with whatever part of the band lies under each button. Disabled
            // reuses the normal picture and down reuses the hot one.
            const TColor under = band->Canvas()->Pixel(button->Left() + button->Width() / 2, button->Top());
            TBitmap normal, lit;
            PngResToBitmap(up, &normal, under);
            PngResToBitmap(hot, &lit, under);
            button->Bitmaps()->SetUp(&normal);
            button->Bitmaps()->SetDisabled(&normal);
            button->Bitmaps()->SetHot(&lit);
            button->Bitmaps()->SetDown(&lit);
        };
        windowButton(FcBtnClose, L"btnclose", L"btnclose_k");
        windowButton(FcBtnMin, L"btnmin", L"btnmin_k");
        // The help button's round picture lies on the same band.
        SkinBmpButton(FcBtnHelp, L"BtnHelp", band->Canvas()->Pixel(FcBtnHelp->Left(), FcBtnHelp->Top()), false);
    } catch (...) {
        LogUiError(L"Ruv err - [frmMain.Init #final]");
    }
}

// Only labels and bitmap buttons in the form's Components list get ClearType fonts.
void TfrmMain::InitFonts() {
    for (int i = 0; i < ComponentCount(); ++i) {
        TComponent* c = Components(i);
        if (auto* label = dynamic_cast<TLabel*>(c)) SetFontClearType(label->Font());
        if (auto* button = dynamic_cast<TFcBmpButton*>(c)) SetFontClearType(button->Font());
    }
}

// The logo is lit whenever it is hot or pressed; ImgMainTop supplies the background under it.
void TfrmMain::DrawLogo(bool hot, bool pressed) {
    DrawLogoImage(ImgMainLogo, ImgMainLogo_orig->Picture()->Bitmap(), ImgMainTop->Picture()->Bitmap(),
                  ImgMainLogo->Left(), ImgMainLogo->Top(), false, pressed, hot || pressed);
}

// ---- Showing, hiding, pages --------------------------------------------------------

void TfrmMain::DoShow() {
    TForm::DoShow();
    // FInitFlag is cleared only at the end of a successful FirstShow, so a failed one runs again
    // on the next show.
    if (FInitFlag) FirstShow();
    RunActivityAnimations();
}

void TfrmMain::FirstShow() {
    const TStartupPart timed(L"first show");
    try {
        if (frmMenu) {
            // frmMenu becomes a hidden child of the main window; FcBtnBlockModeMouseDown shows it
            // there.
            frmMenu->SetParent(this);
            frmMenu->SetVisible(false);
        }
        EmbedTrafficPages();
        // The settings page's language switch re-captions every window.
        EmbedSettingsViews();
        if (!frmSettings) ChangeLanguage(CurrentLanguage);
        // Opens the overview (tab 1) on first show.
        SetActiveTab(1, -1);
        FInitFlag = false;
    } catch (...) {
        LogUiError(L"Ruv err - [frmMain.Show #final]");
    }
}

void TfrmMain::DoHide() {
    TForm::DoHide();
    // The shadow form is hidden along with the main window.
    if (frmShad) frmShad->Hide();
    RunActivityAnimations();
}

void TfrmMain::DoClose(TCloseAction& action) {
    TForm::DoClose(action);
    // Closing only hides the window; the program keeps running in the tray.
    action = caHide;
}

// Each tab's Tag holds the page it shows (0 when inactive) and the active tab is underlined. 0 and
// 1 open the overview with no tab active, 3 opens page3 with none, 4 to 6 mark the second tab and
// let PrepareSettingsTab set up the page with ABackTab. Example: SetActiveTab(5, 1) shows page5
// and sets LbTab2's Tag to 5. Any other value only clears both tabs.
void TfrmMain::SetActiveTab(int ATab, int ABackTab) {
    for (TLabel* tab : {LbTab1, LbTab2}) {
        tab->SetTag(0);
        SetUnderline(tab, false);
    }
    switch (ATab) {
        case 0:
        case 1: Notebook1->SetActivePage(L"page1"); break;
        case 2:
            Notebook1->SetActivePage(L"page2");
            LbTab1->SetTag(2);
            SetUnderline(LbTab1, true);
            break;
        case 3: Notebook1->SetActivePage(L"page3"); break;
        case 4:
        case 5:
        case 6:
            Notebook1->SetActivePage(L"page" + std::to_wstring(ATab));
            LbTab2->SetTag(ATab);
            SetUnderline(LbTab2, true);
            PrepareSettingsTab(ATab, ABackTab);
            break;
        default: break;
    }
    Repaint();
    // Clearing the underlines also cleared the hover look; a tab still under the cursor gets it
    // back.
    for (TLabel* tab : {LbTab1, LbTab2})
        if (CursorOver(tab)) LbTabMouseEnter(tab);
}

// A click on an active tab returns to the overview; otherwise tab 1 opens page 2 and tab 2 opens
// page 4.
void TfrmMain::LbTab1Click(TObject*) { SetActiveTab(LbTab1->Tag() != 0 ? 1 : 2, -1); }
void TfrmMain::LbTab2Click(TObject*) { SetActiveTab(LbTab2->Tag() != 0 ? 1 : 4, -1); }

// Hover inverts the tab's underline: an inactive tab gains it, the active one loses it, and
// leaving restores the look of its state.
void TfrmMain::LbTabMouseEnter(TObject* Sender) {
    if (auto* tab = dynamic_cast<TLabel*>(Sender)) SetUnderline(tab, tab->Tag() == 0);
}

void TfrmMain::LbTabMouseLeave(TObject* Sender) {
    if (auto* tab = dynamic_cast<TLabel*>(Sender)) SetUnderline(tab, tab->Tag() != 0);
}

void TfrmMain::LbValueMouseEnter(TObject* Sender) {
    if (auto* label = dynamic_cast<TLabel*>(Sender)) SetUnderline(label, false);
}
void TfrmMain::LbValueMouseLeave(TObject* Sender) {
    if (auto* label = dynamic_cast<TLabel*>(Sender)) SetUnderline(label, true);
}
void TfrmMain::LbLinkMouseEnter(TObject* Sender) {
    if (auto* label = dynamic_cast<TLabel*>(Sender)) SetUnderline(label, true);
}
void TfrmMain::LbLinkMouseLeave(TObject* Sender) {
    if (auto* label = dynamic_cast<TLabel*>(Sender)) SetUnderline(label, false);
}

// The journal window joins with its view: its link, the tray item and the
// two counters open it there.
void TfrmMain::LbMain1_vClick(TObject*) { ShowJournal(L""); }
// The journal opens filtered by the event kind's text in the current language; LbMain1_v passes an
// empty filter.
void TfrmMain::LbMain7Click(TObject*) { ShowJournal(EventKinds[0][CurrentLanguage]); }
void TfrmMain::LbMain8Click(TObject*) { ShowJournal(EventKinds[1][CurrentLanguage]); }
// The red count opens page 6 and the green count page 5, each with 1 as the back tab.
void TfrmMain::LbMain2_vClick(TObject*) { SetActiveTab(6, 1); }
void TfrmMain::LbMain2_v3Click(TObject*) { SetActiveTab(5, 1); }
void TfrmMain::LbMain3Click(TObject*) { SetActiveTab(3, -1); }
void TfrmMain::LbMain3_vClick(TObject*) { SetActiveTab(2, -1); }

void TfrmMain::SetMain1Line(const std::wstring& AVal1) { LbMain1_v->SetCaption(AVal1); }

// New counts change the label widths, so the slash and the green count move along, each 3 px after
// the previous label's right edge.
void TfrmMain::SetMain2Line(const std::wstring& AVal1, const std::wstring& AVal2) {
    LbMain2_v->SetCaption(AVal1);
    LbMain2_v3->SetCaption(AVal2);
    AlignForMain2Line();
}

void TfrmMain::AlignForMain2Line() {
    LbMain2_v2->SetLeft(LbMain2_v->Left() + LbMain2_v->Width() + 3);
    LbMain2_v3->SetLeft(LbMain2_v2->Left() + LbMain2_v2->Width() + 3);
}

// The unit label follows its value 4 px after the value's right edge.
void TfrmMain::AlignForMain3Line() { LbMain3_t->SetLeft(LbMain3_v->Left() + LbMain3_v->Width() + 4); }
void TfrmMain::AlignForMain4Line() { LbMain4_t->SetLeft(LbMain4_v->Left() + LbMain4_v->Width() + 4); }

// ---- Back buttons of the pages -----------------------------------------------------

void TfrmMain::ImgBtnBackClick(TObject* Sender) {
    // The back button's Tag names the tab to return to.
    if (auto* c = dynamic_cast<TComponent*>(Sender)) SetActiveTab(static_cast<int>(c->Tag()), -1);
}
// Press draws hot and pressed, enter and release draw hot, leave draws normal.
void TfrmMain::ImgBtnBackMouseDown(TObject* Sender, TMouseButton, TShiftState, int, int) {
    if (auto* image = dynamic_cast<TImage*>(Sender)) DrawBackButton(image, true, true);
}
void TfrmMain::ImgBtnBackMouseEnter(TObject* Sender) {
    if (auto* image = dynamic_cast<TImage*>(Sender)) DrawBackButton(image, true, false);
}
void TfrmMain::ImgBtnBackMouseLeave(TObject* Sender) {
    if (auto* image = dynamic_cast<TImage*>(Sender)) DrawBackButton(image, false, false);
}
void TfrmMain::ImgBtnBackMouseUp(TObject* Sender, TMouseButton, TShiftState, int, int) {
    if (auto* image = dynamic_cast<TImage*>(Sender)) DrawBackButton(image, true, false);
}

// ---- Logo, advert, window buttons --------------------------------------------------

void TfrmMain::ImgMainLogoMouseEnter(TObject*) {
    // logoHot_ lets mouse-up redraw as hot only while the cursor is still over the logo.
    logoHot_ = true;
    DrawLogo(true, false);
}
void TfrmMain::ImgMainLogoMouseLeave(TObject*) {
    logoHot_ = false;
    DrawLogo(false, false);
}
void TfrmMain::ImgMainLogoMouseDown(TObject*, TMouseButton Button, TShiftState, int, int) {
    if (Button == mbLeft) DrawLogo(true, true);
}
void TfrmMain::ImgMainLogoMouseUp(TObject*, TMouseButton Button, TShiftState, int, int) {
    if (Button == mbLeft) DrawLogo(logoHot_, false);
}
void TfrmMain::ImgMainLogoClick(TObject*) { SetActiveTab(1, -1); }

// The advert link is the fourth advert text in the current language.
void TfrmMain::ImgAdvert3Click(TObject*) { OpenUrl(AdvertTexts[3][CurrentLanguage]); }

void TfrmMain::FcBtnCloseClick(TObject*) {
    // Tag 1 on the close button tells AppMinimize to hide the window instead of leaving it
    // minimized.
    FcBtnClose->SetTag(1);
    Application->Minimize();
}

void TfrmMain::FcBtnMinClick(TObject*) {
    FcBtnMin->SetTag(1);
    Application->Minimize();
}

// Both window buttons reach here through Minimize; the close button's Tag decides whether the
// window is also hidden, and both tags are reset so a later minimize from elsewhere does not hide
// it.
void TfrmMain::AppMinimize(TObject*) {
    if (FcBtnClose->Tag() == 1) Hide();
    FcBtnClose->SetTag(0);
    FcBtnMin->SetTag(0);
    RunActivityAnimations();
}

// Example: page3 yields its listed path; page1 is not listed and gets kDefaultHelpPath.
std::wstring TfrmMain::HelpPathForPage() const {
    const std::wstring page = Notebook1->ActivePage();
    for (const THelpPage& help : kHelpPages)
        if (page == help.page) return help.path;
    return kDefaultHelpPath;
}

void TfrmMain::FcBtnHelpClick(TObject*) { OpenUrl(std::wstring(kMakerSite) + HelpPathForPage()); }

// ---- Showing the window ------------------------------------------------------------

void TfrmMain::ShowMainWindow() {
    // Hidden may also mean hidden from outside, behind the form's back.
    if (Application->Minimized() || !Visible() || !IsWindowVisible(Handle())) {
        // The form started with ShowMainForm off, so it is turned on before showing. ShowWindow is
        // called directly when Show left the window invisible, and Restore undoes a minimize.
        Application->SetShowMainForm(true);
        Show();
        if (!IsWindowVisible(Handle())) ShowWindow(Handle(), SW_SHOW);
        Application->Restore();
    }
    BringToFront();
    SetForegroundWindow(Handle());
    // An open dialog is raised above the main window so it is not left behind it.
    if (AnyDialogActive() && DialogBridge().window) {
        HWND dialog = DialogBridge().window();
        if (dialog && IsWindowVisible(dialog)) SetForegroundWindow(dialog);
    }
    RunActivityAnimations();
}

void TfrmMain::HandleShowMessage() { ShowMainWindow(); }
void TfrmMain::TrayIcon1Click(TObject*) { ShowMainWindow(); }
void TfrmMain::TrayIcon1DblClick(TObject*) { ShowMainWindow(); }

// Every item shows the window first, then routes by sender; PopupItem10 toggles protection like
// the tile.
void TfrmMain::PopupItemClick(TObject* Sender) {
    ShowMainWindow();
    if (Sender == PopupItem2)
        SetActiveTab(1, -1);
    else if (Sender == PopupItem10)
        GuardTileClick(Sender);
    else if (Sender == PopupItem3)
        SetActiveTab(3, -1);
    else if (Sender == PopupItem4)
        SetActiveTab(2, -1);
    else if (Sender == PopupItem11)
        LbMain1_vClick(Sender);
    else if (Sender == PopupItem5)
        SetActiveTab(4, -1);
    else if (Sender == PopupItem6)
        OpenUrl(kMakerSite);
}

void TfrmMain::PopupModeItemClick(TObject* Sender) {
    ShowMainWindow();
    // The item's Tag becomes the mode code text. Example: PopupItem1_5 with Tag 20 passes "20".
    if (auto* item = dynamic_cast<TMenuItem*>(Sender)) SetActiveBlockMode2(std::to_wstring(item->Tag()));
}

// ---- Protection tile ---------------------------------------------------------------

void TfrmMain::GuardTileClick(TObject*) { SetGuardState(!Globalparams.GuardState, true); }
void TfrmMain::GuardTileMouseEnter(TObject*) { FrGuardBlock1->StartFade(true); }
void TfrmMain::GuardTileMouseLeave(TObject*) { FrGuardBlock1->StartFade(false); }
void TfrmMain::GuardLinkMouseEnter(TObject* Sender) {
    FrGuardBlock1->LbGuardLinkMouseEnter(Sender);
    FrGuardBlock1->StartFade(true);
}
void TfrmMain::GuardLinkMouseLeave(TObject* Sender) {
    FrGuardBlock1->LbGuardLinkMouseLeave(Sender);
    FrGuardBlock1->StartFade(false);
}

// ---- Mode menu ---------------------------------------------------------------------

TControl* TfrmMain::ModeMenuButton() const {
    // The settings view's own mode button takes over while its page shows.
    if (frmSettings && Notebook1->ActivePage() == L"page4") return frmSettings->FcBtnBlockMode;
    // ApplicationEvents1Message uses this to decide which button press must not close the menu.
    return FcBtnBlockMode;
}

void TfrmMain::FcBtnBlockModeMouseDown(TObject*, TMouseButton, TShiftState, int, int) {
    // frmMenu may have been given another parent; it is reattached before being placed in this
    // window's coordinates.
    if (!frmMenu) return;
    if (frmMenu->Parent() != this) frmMenu->SetParent(this);
    if (frmMenu->Visible()) {
        frmMenu->Hide();
        return;
    }
    // The menu's top-right corner goes to the button's bottom-right, in the main window's client
    // coordinates. Example: bottom-right at (650, 358) with a 200 px menu puts it at left 450, top
    // 358. A press while it is open hides it instead.
    POINT bottomRight =
        ScreenToClient(FcBtnBlockMode->ClientToScreen({FcBtnBlockMode->Width(), FcBtnBlockMode->Height()}));
    frmMenu->SetBounds(bottomRight.x - frmMenu->Width(), bottomRight.y, frmMenu->Width(), frmMenu->Height());
    frmMenu->Show();
    frmMenu->BringToFront();
}

void TfrmMain::HideModeMenu() {
    if (frmMenu && frmMenu->Visible()) frmMenu->Hide();
}

void TfrmMain::ApplicationEvents1Message(MSG& Msg, bool&) {
    if (!frmMenu || !frmMenu->Visible()) return;
    if (Msg.message == WM_KEYDOWN && Msg.wParam == VK_ESCAPE) {
        HideModeMenu();
        return;
    }
    if (Msg.message != WM_LBUTTONDOWN && Msg.message != WM_NCLBUTTONDOWN) return;
    // A press on the menu itself is its band click, not a dismissal.
    if (CursorOver(ModeMenuButton()) || CursorOver(frmMenu)) return;
    HideModeMenu();
}

void TfrmMain::ApplicationEvents1Exception(TObject*, const std::exception&) {}

void TfrmMain::BlockModeAfterDraw(TObject*, TCanvas* ACanvas, RECT& ARect, RECT&) {
    // The picture for the current mode is chosen by the button's Tag.
    DrawBlockModePicture(ACanvas, ARect, FcBtnBlockMode->Tag());
}

// ---- Language ----------------------------------------------------------------------

void TfrmMain::ChangeMenuLanguage() {
    // The hidden items are captioned too.
    const int lang = CurrentLanguage;
    PopupItem2->SetCaption(TrayMainWindow[lang]);
    PopupItem10->SetCaption(TrayProtectionOn[lang]);
    PopupItem1->SetCaption(TrayModeMenu[lang]);
    PopupItem1_1->SetCaption(TrayModeTraining[lang]);
    PopupItem1_2->SetCaption(TrayModeAllowAll[lang]);
    PopupItem1_3->SetCaption(TrayModeBlockAll[lang]);
    PopupItem1_4->SetCaption(TrayModeAllowAllowed[lang]);
    PopupItem1_5->SetCaption(TrayModeBlockBlocked[lang]);
    PopupItem3->SetCaption(TrayConnections[lang]);
    PopupItem4->SetCaption(TrayStatistics[lang]);
    PopupItem11->SetCaption(TrayJournal[lang]);
    PopupItem5->SetCaption(TraySettings[lang]);
    PopupItem6->SetCaption(TrayWebsite[lang]);
    PopupItem8->SetCaption(TraySeparator[lang]);
    PopupItem9->SetCaption(TrayExit[lang]);
}

// The argument is ignored; the language comes from CurrentLanguage. LayoutOverview runs last
// because its positions depend on the new caption widths.
void TfrmMain::ChangeLanguage(int) {
    const int lang = CurrentLanguage;
    if (frmMenu) frmMenu->UpdateMenu();
    FrGuardBlock1->DrawImage(false);
    DrawAdvertBlock(ImgAdvert3, GrafFontName);
    ChangeMenuLanguage();

    LbTab1->SetCaption(MainTabLabels[0][lang]);
    LbTab2->SetCaption(MainTabLabels[1][lang]);
    LbMain1->SetCaption(OverviewJournal[lang]);
    LbMain2->SetCaption(OverviewRules[lang]);
    LbMain3->SetCaption(OverviewIncoming[lang]);
    LbMain4->SetCaption(OverviewOutgoing[lang]);
    LbMain3_t->SetCaption(AnsiUpperCase(SizeUnits[1][lang]));
    LbMain4_t->SetCaption(AnsiUpperCase(SizeUnits[1][lang]));
    LbMain5->SetCaption(OverviewMode[lang]);
    LbMain6->SetCaption(OverviewProtection[lang]);
    LbMain7->SetCaption(OverviewBlocked[lang]);
    LbMain8->SetCaption(OverviewAllowed[lang]);
    const int mode = BlockModeToIndex(Globalparams.BlockMode);
    // BlockModeToIndex is 1-based with 0 for an unknown code, so mode - 1 picks the caption and an
    // unknown mode keeps the old one.
    if (mode > 0) FcBtnBlockMode->SetCaption(ModeButtonTexts[mode - 1][lang]);
    LayoutOverview();
}

// Right-aligns the overview's captions to fixed ends and places the values after them, all from
// the current caption widths.
void TfrmMain::LayoutOverview() {
    const int lang = CurrentLanguage;
    // The first tab ends 33 px before the second.
    EndAt(LbTab1, LbTab2->Left() - 33);
    EndAt(LbMain1, kLeftCaptionsEnd);
    EndAt(LbMain2, kLeftCaptionsEnd);
    LbMain1_v->SetLeft(kAnimationLeft);
    LbMain2_v->SetLeft(kAnimationLeft);
    AlignForMain2Line();

    JvGIF3->SetLeft(kAnimationLeft);
    JvGIF4->SetLeft(kAnimationLeft);
    // Incoming and outgoing captions share one left edge set by the wider of the two, so both end
    // at or before 174; each badge sits 6 px left of its caption.
    const int wide = std::max(LbMain3->Width(), LbMain4->Width());
    for (auto [caption, badge] : {std::pair{LbMain3, ImgRange3}, std::pair{LbMain4, ImgRange4}}) {
        caption->SetLeft(kLeftCaptionsEnd - wide);
        badge->SetLeft(caption->Left() - badge->Width() - 6);
    }
    // 182 + 16 + 5 = 203, the same x the constructor used.
    const int valueLeft = kAnimationLeft + JvGIF3->Width() + 5;
    LbMain3_v->SetLeft(valueLeft);
    LbMain4_v->SetLeft(valueLeft);
    LbMain3_t->SetLeft(LbMain3_v->Left() + LbMain3_v->Width() + 3);
    LbMain4_t->SetLeft(LbMain4_v->Left() + LbMain4_v->Width() + 3);

    // The mode button fits the widest of the five captions of the language.
    int width = kModeButtonMinWidth;
    for (const auto& text : ModeButtonTexts) width = std::max(width, FcBtnBlockMode->CalcAutoSizeWidth(text[lang]));
    // Example: a widest caption of 160 px puts the button at 650 - 160 = 490; captions all under
    // 131 px keep it at 519.
    FcBtnBlockMode->SetBounds(kModeButtonRight - width, FcBtnBlockMode->Top(), width, FcBtnBlockMode->Height());
    EndAt(LbMain5, FcBtnBlockMode->Left() - 11);
    // LbMain6 is right-aligned with LbMain5.
    LbMain6->SetLeft(LbMain5->Left() + LbMain5->Width() - LbMain6->Width());
    EndAt(LbMain7, ImgRange7->Left() - 11);
    EndAt(LbMain8, ImgRange8->Left() - 11);
    // When LbMain6 plus a 10 px gap reaches LbMain7, both left captions move left by the overlap.
    // Example: LbMain6 ending at 545 with LbMain7 at 540 gives 545 + 10 - 540 = 15 px.
    const int tooClose = LbMain6->Left() + LbMain6->Width() + 10 - LbMain7->Left();
    if (tooClose > 0) {
        LbMain6->SetLeft(LbMain6->Left() - tooClose);
        LbMain5->SetLeft(LbMain5->Left() - tooClose);
    }
}
