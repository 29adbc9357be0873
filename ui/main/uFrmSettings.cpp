/*
 * Builds and runs the settings page, which covers protection state, block mode, language, updates
 * and the counts of trusted and blocked rules. The constructor creates every control in code.
 * AfterConstruction then loads pictures and skins, sets fonts, applies protection state and mode,
 * zeroes the rule counters and sets the texts, so every control exists before any of these reads
 * it. CBLangChange passes a language change on to the other forms that exist. FillRuleGrid loads a
 * rule tree and keeps per-list counters in FTrustedInfo and FBlockedInfo, plus whether each is
 * known, and UpdateStatLabels shows these counts here and on the main window.
 */
#include "ui/main/uFrmSettings.h"

#include <algorithm>
#include <map>

#include "common/Constants.h"
#include "common/StoreContract.h"
#include "controls/forms/FcBmpBtn.h"
#include "controls/forms/FcCmboBx.h"
#include "toolkit/core/FileUtils.h"
#include "toolkit/core/SysUtils.h"
#include "toolkit/core/UpdateScope.h"
#include "toolkit/graphics/Bitmap.h"
#include "toolkit/graphics/ImageList.h"
#include "toolkit/windows/ExtCtrls.h"
#include "toolkit/windows/Label.h"
#include "toolkit/windows/VirtualTrees.h"
#include "ui/app/Browser.h"
#include "ui/app/GlobalParams.h"
#include "ui/app/MakerSite.h"
#include "ui/app/UiErrorLog.h"
#include "ui/app/UiPlatform.h"
#include "ui/app/uLang.h"
#include "ui/dialogs/DialogBridge.h"
#include "ui/lists/IconCache.h"
#include "ui/lists/JournalRows.h"
#include "ui/lists/ListLooks.h"
#include "ui/lists/uFrmEvents.h"
#include "ui/lists/uFrmRulesBlock.h"
#include "ui/lists/uFrmRulesTrust.h"
#include "ui/main/uFrmConnects.h"
#include "ui/main/uFrmMain.h"
#include "ui/main/uFrmMenu.h"
#include "ui/main/uFrmStats.h"
#include "ui/store/FirewallUnit.h"
#include "ui/widgets/uGrafUtils.h"

// Cleared by the destructor when it still points at the instance being destroyed.
TfrmSettings* frmSettings = nullptr;

namespace {

// Appended to kMakerSite to form the help button's address.
const wchar_t kHelpPath[] = L"/help-custom/17-rezhimy-raboty-setevogo-ekrana-vantrelix.html";
const TColor kGreen = static_cast<TColor>(RGB(90, 143, 9));
const TColor kRed = static_cast<TColor>(RGB(196, 74, 71));
const TColor kGrey = static_cast<TColor>(RGB(154, 154, 154));
const TColor kText = static_cast<TColor>(RGB(74, 74, 74));
// The update button's base width; ChangeLanguage only ever widens it beyond this.
constexpr int kUpdateButtonWidth = 106;
// Left edge of the three update lines while the update button keeps its base width; ChangeLanguage
// moves them right of a wider button.
constexpr int kUpdateLinesLeft = 389;
// Minimum width of the mode button, whatever the captions measure.
constexpr int kModeButtonWidth = 131;
// Room in the language box besides its text and drop button: the borders, the
// text's inner margins and the skin's drop button, wider than the system's.
constexpr int kLangBoxPadding = 26;
// The protection link: its row, its gap after the status word, and the right
// margin of the page's content (that of the back button).
constexpr int kGuardLinkTop = 92;
constexpr int kGuardLinkGap = 7;
constexpr int kPageRightMargin = 30;

// The last update as the main window's start stores it: seconds since 1970
// under Update "timeupdate", now when there is none.
double StoredLastUpdateTime() {
    // Example: 172800 stored seconds give 172800 / 86400 + 25569 = 25571.0; a value that does not
    // parse as an integer falls back to now.
    int64_t seconds = 0;
    if (TryStrToInt64(GetRegistryRoot(L"timeupdate", kKeyUpdate), seconds))
        return static_cast<double>(seconds) / 86400.0 + 25569.0;
    return UiPlatform().now();
}

// The settings mode button's look per mode code: its skin picture, the tag that
// DrawBlockModePicture receives, and the grave text colour.
struct TModeLook {
    const wchar_t* code;
    const wchar_t* picture;
    int tag;
    COLORREF grave;
};
// An empty code shares the ask mode's look, and the two listed modes share one picture and tag;
// BlockModeChanged takes the first matching entry.
const TModeLook kModeLooks[] = {
    {kBlockModeAsk, L"BtnBlockMode1", 1, RGB(82, 124, 192)},
    {L"", L"BtnBlockMode1", 1, RGB(82, 124, 192)},
    {kBlockModeAllowAll, L"BtnBlockMode2", 2, RGB(84, 152, 77)},
    {kBlockModeBlockAll, L"BtnBlockMode3", 3, RGB(172, 88, 88)},
    {kBlockModeAllowListed, L"BtnBlockMode4", 4, RGB(126, 126, 126)},
    {kBlockModeBlockListed, L"BtnBlockMode4", 4, RGB(126, 126, 126)},
};

// Sets or clears only the underline bit, keeping bold and any other style bits.
void SetUnderline(TLabel* label, bool on) {
    TFontStyles style = label->Font()->Style();
    style = on ? static_cast<TFontStyles>(style | fsUnderline) : static_cast<TFontStyles>(style & ~fsUnderline);
    label->Font()->SetStyle(style);
}

}  // namespace

TfrmSettings::TfrmSettings(TComponent* owner) : TForm(owner) {
    SetBorderStyle(bsNone);
    SetColor(clWhite);
    SetDoubleBuffered(true);
    SetClientWidth(731);
    SetClientHeight(374);
    CreateControls();
}

// The page gets its width only once it is laid out in the main window,
// after its texts were set: the protection link is placed again for it.
void TfrmSettings::PanelBodyResize(TObject*) {
    PlaceBackButton(ImgBtnBack);
    if (LbSetGuard2) PlaceGuardLink();
}

TfrmSettings::~TfrmSettings() {
    // A global that points at another instance is left alone.
    if (frmSettings == this) frmSettings = nullptr;
}

// Labels autosize, so Width follows the caption; ChangeLanguage and PlaceGuardLink place labels by
// that Width.
TLabel* TfrmSettings::MakeLabel(TWinControl* parent, int left, int top, int height, TColor color) {
    TLabel* label = new TLabel(this);
    label->SetLeft(left);
    label->SetTop(top);
    label->SetTransparent(true);
    label->SetAutoSize(true);
    label->Font()->SetName(GrafFontName);
    label->Font()->SetHeight(-height);
    label->Font()->SetColor(color);
    label->SetParent(parent);
    return label;
}

TImage* TfrmSettings::MakeImage(TWinControl* parent, int left, int top, int width, int height) {
    TImage* image = new TImage(this);
    image->SetBounds(left, top, width, height);
    image->SetParent(parent);
    return image;
}

// Builds one 202x190 tile on PanelBody at the given left. It holds a stretched background, a bold
// title and a subtitle, a corner sign, three 18 px badge images, two text lines, an add link
// beside the third badge, and a list link lower right. Both links share the hover handlers that
// remove the underline.
void TfrmSettings::MakeTile(TPanel*& panel, TImage*& back, TLabel*& title, TLabel*& title2, TImage*& sign,
                            TLabel*& words1, TLabel*& words2, TLabel*& add, TLabel*& list, TImage*& badge1,
                            TImage*& badge2, TImage*& badge3, int left) {
    panel = new TPanel(this);
    panel->SetBounds(left, 40, 202, 190);
    panel->SetBevelOuter(bvNone);
    panel->SetColor(clWhite);
    panel->SetParent(PanelBody);
    back = MakeImage(panel, 0, 0, 202, 190);
    back->SetStretch(true);
    title = MakeLabel(panel, 26, 41, 15, kText);
    title->Font()->SetStyle(fsBold);
    title2 = MakeLabel(panel, 26, 58, 12, kText);
    sign = MakeImage(panel, 150, 12, 40, 40);
    sign->SetTransparent(true);
    badge1 = MakeImage(panel, 28, 99, 18, 18);
    badge2 = MakeImage(panel, 28, 121, 18, 18);
    badge3 = MakeImage(panel, 28, 144, 18, 18);
    words1 = MakeLabel(panel, 57, 100, 13, kText);
    words2 = MakeLabel(panel, 57, 122, 13, kText);
    add = MakeLabel(panel, 57, 145, 13, kGreen);
    list = MakeLabel(panel, 150, 159, 13, kGreen);
    for (TLabel* link : {add, list}) {
        SetUnderline(link, true);
        // IDC_HAND is a pointer-typed resource id, so it goes through ULONG_PTR to become the int
        // cursor value.
        link->SetCursor(static_cast<int>(reinterpret_cast<ULONG_PTR>(IDC_HAND)));
        link->OnMouseEnter = TNotifyEvent::Of<&TfrmSettings::LinkMouseEnter>(this);
        link->OnMouseLeave = TNotifyEvent::Of<&TfrmSettings::LinkMouseLeave>(this);
    }
}

void TfrmSettings::CreateControls() {
    PanelBody = new TPanel(this);
    PanelBody->SetAlign(alClient);
    PanelBody->OnResize = TNotifyEvent::Of<&TfrmSettings::PanelBodyResize>(this);
    PanelBody->SetBevelOuter(bvNone);
    PanelBody->SetColor(clWhite);
    PanelBody->SetParent(this);

    ImgStrip = MakeImage(PanelBody, 0, 0, 731, 21);
    ImgStrip->SetAnchors({akLeft, akTop, akRight});
    ImgStrip->SetStretch(true);
    // Every page shows below the main window's own band (ImgMainStrip): the
    // page's band would double it, so it stays hidden.
    ImgStrip->SetVisible(false);
    LbSetTitle = MakeLabel(PanelBody, 24, 17, 17, kText);
    LbSetTitle->Font()->SetName(L"Roboto Condensed");
    // The starting left is provisional; Init, ChangeLanguage and PanelBodyResize place the button
    // 30 px from the body's right edge.
    ImgBtnBack = MakeImage(PanelBody, 600, 17, 100, 19);

    // The allowed tile sits at left 21 and the blocked one at 257; each gets its own add and list
    // handlers below.
    MakeTile(PanelAllowed, ImgAllowed, LbSetAlTitle, LbSetAlTitle2, ImgSignAllowed, LbSetAl1, LbSetAl2, LbSetAl3,
             LbSetAl4, ImgRAl1, ImgRAl2, ImgRAl3, 21);
    MakeTile(PanelBlocked, ImgBlocked, LbSetBlTitle, LbSetBlTitle2, ImgSignBlocked, LbSetBl1, LbSetBl2, LbSetBl3,
             LbSetBl4, ImgRBl1, ImgRBl2, ImgRBl3, 257);
    LbSetAl3->OnClick = TNotifyEvent::Of<&TfrmSettings::LbSetAl3Click>(this);
    LbSetBl3->OnClick = TNotifyEvent::Of<&TfrmSettings::LbSetBl3Click>(this);
    LbSetAl4->OnClick = TNotifyEvent::Of<&TfrmSettings::LbSetAl4Click>(this);
    LbSetBl4->OnClick = TNotifyEvent::Of<&TfrmSettings::LbSetBl4Click>(this);

    LbSetState = MakeLabel(PanelBody, 500, 60, 15, kText);
    ImgGuard = MakeImage(PanelBody, 501, 91, 15, 15);
    LbSetGuard1 = MakeLabel(PanelBody, 524, 88, 17, kGreen);
    LbSetGuard1->Font()->SetStyle(fsBold);
    // The starting left is provisional; PlaceGuardLink puts the link after the status word once
    // caption widths are known.
    LbSetGuard2 = MakeLabel(PanelBody, 560, kGuardLinkTop, 12, kGrey);
    SetUnderline(LbSetGuard2, true);
    LbSetGuard2->SetCursor(static_cast<int>(reinterpret_cast<ULONG_PTR>(IDC_HAND)));
    LbSetGuard2->OnClick = TNotifyEvent::Of<&TfrmSettings::LbSetGuard2Click>(this);
    LbSetGuard2->OnMouseEnter = TNotifyEvent::Of<&TfrmSettings::LbSetGuard2MouseEnter>(this);
    LbSetGuard2->OnMouseLeave = TNotifyEvent::Of<&TfrmSettings::LbSetGuard2MouseLeave>(this);

    LbSetMode = MakeLabel(PanelBody, 500, 165, 15, kText);
    // The menu toggles on mouse down, not on click.
    FcBtnBlockMode = new TFcBmpButton(this);
    FcBtnBlockMode->SetName(L"FcBtnBlockMode");
    FcBtnBlockMode->SetBounds(500, 191, kModeButtonWidth, 32);
    FcBtnBlockMode->Font()->SetName(L"Roboto Condensed");
    FcBtnBlockMode->Font()->SetHeight(-14);
    FcBtnBlockMode->Font()->SetColor(clWhite);
    FcBtnBlockMode->OnMouseDown = TMouseEvent::Of<&TfrmSettings::FcBtnBlockModeMouseDown>(this);
    FcBtnBlockMode->SetParent(PanelBody);
    FcBtnHelpSet1 = new TFcBmpButton(this);
    FcBtnHelpSet1->SetName(L"FcBtnHelpSet1");
    // ChangeLanguage moves this button 10 px right of the mode button after that button's width is
    // set.
    FcBtnHelpSet1->SetBounds(641, 197, 19, 19);
    FcBtnHelpSet1->OnClick = TNotifyEvent::Of<&TfrmSettings::FcBtnHelpSet1Click>(this);
    FcBtnHelpSet1->SetParent(PanelBody);

    LbSetLang = MakeLabel(PanelBody, 45, 262, 15, kText);
    CBLang = new TFcComboBox(this);
    CBLang->SetName(L"CBLang");
    CBLang->SetBounds(45, 300, 149, 22);
    // Drop-down list style allows only the listed languages to be chosen.
    CBLang->SetStyle(csDropDownList);
    CBLang->SetParent(PanelBody);

    LbSetUpdate = MakeLabel(PanelBody, 270, 262, 15, kText);
    FcBtnUpdate = new TFcBmpButton(this);
    FcBtnUpdate->SetName(L"FcBtnUpdate");
    FcBtnUpdate->SetBounds(267, 291, kUpdateButtonWidth, 31);
    FcBtnUpdate->Font()->SetName(L"Roboto Condensed");
    FcBtnUpdate->Font()->SetHeight(-14);
    FcBtnUpdate->Font()->SetColor(clWhite);
    FcBtnUpdate->OnClick = TNotifyEvent::Of<&TfrmSettings::FcBtnUpdateClick>(this);
    FcBtnUpdate->SetParent(PanelBody);
    LbSetUpdate1 = MakeLabel(PanelBody, kUpdateLinesLeft, 293, 11, kText);
    LbSetUpdate2 = MakeLabel(PanelBody, kUpdateLinesLeft, 306, 11, kText);
    LbSetUpdate3 = MakeLabel(PanelBody, kUpdateLinesLeft, 319, 11, kText);
    for (TLabel* line : {LbSetUpdate1, LbSetUpdate2, LbSetUpdate3}) line->Font()->SetName(L"Tahoma");
}

void TfrmSettings::AfterConstruction() {
    // Controls already exist here. Init must come before ChangeLanguage because it fills the
    // language box, and CalcRuleNumbers zeroes both counters before UpdateStatLabels draws them.
    TForm::AfterConstruction();
    Init();
    InitFonts();
    UpdateGuardControls();
    FCreated = true;
    BlockModeChanged(Globalparams.BlockMode);
    CalcRuleNumbers();
    ChangeLanguage(CurrentLanguage);
    UpdateStatLabels();
    UpdateUpdateLabels();
}

void TfrmSettings::Init() {
    // Each picture loads on its own, so one missing resource blanks only that image.
    const auto picture = [](TImage* image, const wchar_t* name) {
        try {
            PngResToBitmap(name, image->Picture()->Bitmap(), clWhite);
        } catch (const std::exception&) {
            // The page works without its pictures.
        }
    };
    picture(ImgStrip, L"pagestrip");
    picture(ImgAllowed, L"SetBlockAllowed2");
    picture(ImgBlocked, L"SetBlockAllowed2");
    picture(ImgSignAllowed, L"SetSignAllowed");
    picture(ImgSignBlocked, L"SetSignBlocked");
    picture(ImgGuard, L"SetGuardImg");
    for (TImage* sign : {ImgSignAllowed, ImgSignBlocked}) {
        sign->SetAutoSize(true);
        // AutoSize gives the sign its picture's width, then it sits 12 px in from the tile's right
        // edge: a 40 px picture in the 202 px tile gets left = 202 - 40 - 12 = 150.
        sign->SetLeft(sign->Parent()->Width() - sign->Width() - 12);
    }
    try {
        // If either constructor throws, any painter not yet made stays null, and UpdateStatLabels
        // skips null painters.
        FRangeNumRed = std::make_unique<TRangeNumberObj>(L"RoundRed", clWhite);
        FRangeNumGreen = std::make_unique<TRangeNumberObj>(L"RoundGreen3", clWhite);
    } catch (const std::exception&) {
        // The counters stay undrawn; the lists work without them.
    }

    CBLang->Items()->Clear();
    for (int i = 0; i < kLanguageCount; ++i) CBLang->Items()->Add(LanguageTitles[i]);
    // Titles are added in language order, so the item index equals the language index.
    CBLang->SetItemIndex(CurrentLanguage);
    CBLang->OnChange = TNotifyEvent::Of<&TfrmSettings::CBLangChange>(this);
    try {
        SkinComboBox(CBLang, L"");
    } catch (const std::exception&) {
        // A plain combo box then.
    }
    // Wide enough for the longest language title beside the drop button.
    {
        TBitmap measure;
        measure.Canvas()->Font()->Assign(CBLang->Font());
        int widest = 0;
        for (int i = 0; i < kLanguageCount; ++i)
            widest = std::max(widest, measure.Canvas()->TextWidth(LanguageTitles[i]));
        // The box only grows. Example: widest title 90, scroll bar width 17 and padding 26 need
        // 133, less than the 149 already set, so the box stays at 149.
        CBLang->SetWidth(std::max(CBLang->Width(), widest + GetSystemMetrics(SM_CXVSCROLL) + kLangBoxPadding));
    }

    for (TFcBmpButton* b : {FcBtnBlockMode, FcBtnUpdate, FcBtnHelpSet1}) {
        b->SetButtonSize(bszSmartScale);
        b->SetSmartBorderWidth(12);
    }
    // Leaves room on the button for the mode picture drawn in FcBtnBlockModeAfterDraw.
    FcBtnBlockMode->SetMargin3(kBlockModePictureRoom);
    FcBtnBlockMode->SetGraveText(true);
    FcBtnBlockMode->SetGraveTextColor(static_cast<TColor>(RGB(82, 124, 192)));
    FcBtnBlockMode->OnAfterDraw = TOnAfterDraw::Of<&TfrmSettings::FcBtnBlockModeAfterDraw>(this);
    SkinBmpButton(FcBtnUpdate, L"BtnUpdate", clWhite, true);
    SkinBmpButton(FcBtnHelpSet1, L"BtnHelp", clWhite, false);
    InitBackButton(ImgBtnBack);
    ImgBtnBack->SetLeft(PanelBody->Width() - ImgBtnBack->Width() - 30);
}

void TfrmSettings::InitFonts() {
    // Only components that are controls get the ClearType font; the dynamic_cast skips all others.
    for (int i = 0; i < ComponentCount(); ++i)
        if (auto* control = dynamic_cast<TControl*>(Components(i))) SetFontClearType(control->Font());
}

// ---- language ------------------------------------------------------------------------

void TfrmSettings::CBLangChange(TObject*) {
    try {
        const int index = CBLang->ItemIndex();
        // No language is selected while the list is refilled.
        if (index < 0 || index >= kLanguageCount) return;
        // This form's ChangeLanguage reads CurrentLanguage, not its argument, so the global must
        // change first.
        CurrentLanguage = index;
        ChangeLanguage(index);
        if (frmMain) {
            frmMain->ChangeLanguage(index);
            frmMain->ChangeMenuLanguage();
        }
        if (frmStats) frmStats->ChangeLanguage();
        if (FrmConnects) FrmConnects->ChangeLanguage();
        if (frmRulesTrust) frmRulesTrust->ChangeLanguage(index);
        if (frmRulesBlock) frmRulesBlock->ChangeLanguage(index);
        if (frmEvents) frmEvents->ChangeLanguage(index);
        DialogBridge().changeLanguage();
        // Saved last, so a throw in any earlier step skips the save, and the catch stops the
        // remaining steps.
        SetSetingsRegistry(kValueLang, LanguageNames[index]);
    } catch (const std::exception&) {
        // The language stays as far as it was switched.
    }
}

// Sets every caption for CurrentLanguage, then re-places everything whose position depends on
// caption widths: list links, update button and lines, guard link, mode and help buttons, and back
// button.
void TfrmSettings::ChangeLanguage(int) {
    const int lang = CurrentLanguage;
    LbSetTitle->SetCaption(SettingsTitle[lang]);
    LbSetAlTitle->SetCaption(SettingsAllowed[0][lang]);
    LbSetAlTitle2->SetCaption(SettingsAllowed[1][lang]);
    LbSetBlTitle->SetCaption(SettingsBlocked[0][lang]);
    LbSetBlTitle2->SetCaption(SettingsBlocked[1][lang]);
    for (TLabel* l : {LbSetAl1, LbSetBl1}) l->SetCaption(SettingsApplications[lang]);
    for (TLabel* l : {LbSetAl2, LbSetBl2}) l->SetCaption(SettingsAddresses[lang]);
    for (TLabel* l : {LbSetAl3, LbSetBl3}) l->SetCaption(SettingsAdd[lang]);
    for (TLabel* l : {LbSetAl4, LbSetBl4}) {
        l->SetCaption(SettingsList[lang]);
        // The list link is right-aligned 17 px from its tile's edge, using the new caption's
        // autosized width.
        l->SetLeft(l->Parent()->Width() - l->Width() - 17);
    }
    LbSetLang->SetCaption(SettingsLanguage[lang]);
    LbSetUpdate->SetCaption(SettingsUpdates[lang]);

    FcBtnUpdate->SetCaption(SettingsUpdate[lang]);
    // Reset to the base width before measuring, so a shorter caption shrinks a button that an
    // earlier language widened. Example: a caption needing 130 px widens the button to 130 and
    // moves the lines to 267 + 130 + 17 = 414; one needing 90 keeps 106, with the lines at 389.
    FcBtnUpdate->SetWidth(kUpdateButtonWidth);
    const int needed = FcBtnUpdate->CalcAutoSizeWidth(FcBtnUpdate->Caption());
    if (needed > kUpdateButtonWidth) FcBtnUpdate->SetWidth(needed);
    const int linesLeft =
        FcBtnUpdate->Width() > kUpdateButtonWidth ? FcBtnUpdate->Left() + FcBtnUpdate->Width() + 17 : kUpdateLinesLeft;
    for (TLabel* line : {LbSetUpdate1, LbSetUpdate2, LbSetUpdate3}) line->SetLeft(linesLeft);
    UpdateUpdateLabels();

    LbSetState->SetCaption(SettingsProtectionStatus[lang]);
    // Protection on selects index 0 in the protection text tables, off selects index 1.
    const int state = Globalparams.GuardState ? 0 : 1;
    LbSetGuard1->SetCaption(SettingsProtectionStates[state][lang]);
    LbSetGuard2->SetCaption(SettingsProtectionButton[state][lang]);
    PlaceGuardLink();

    LbSetMode->SetCaption(SettingsWorkingMode[lang]);
    const int mode = BlockModeToIndex(Globalparams.BlockMode);
    // BlockModeToIndex is 1-based here; a result of 0 or below leaves the caption as it was.
    if (mode > 0) FcBtnBlockMode->SetCaption(ModeButtonTexts[static_cast<size_t>(mode - 1)][lang]);
    FcBtnBlockMode->SetAutoSize(false);
    // The width is the widest caption over all modes, at least kModeButtonWidth, so a mode switch
    // never resizes the button or moves the help button.
    int width = kModeButtonWidth;
    for (const TLangText& caption : ModeButtonTexts)
        width = std::max(width, FcBtnBlockMode->CalcAutoSizeWidth(caption[lang]));
    FcBtnBlockMode->SetWidth(width);
    FcBtnHelpSet1->SetLeft(FcBtnBlockMode->Left() + FcBtnBlockMode->Width() + 10);

    DrawBackButton(ImgBtnBack, false, false);
    ImgBtnBack->SetLeft(PanelBody->Width() - ImgBtnBack->Width() - 30);
}

void TfrmSettings::UpdateUpdateLabels() {
    const int lang = CurrentLanguage;
    LbSetUpdate1->SetCaption(std::wstring(SettingsCurrentVersion[lang]) + L" " + Globalparams.CurrentVersion);
    const TDialogBridge& bridge = DialogBridge();
    // With no bridge callback, or an empty version, state text 0 is shown; otherwise state text 1
    // is followed by the version.
    const std::wstring available = bridge.availableVersion ? bridge.availableVersion() : std::wstring();
    LbSetUpdate2->SetCaption(std::wstring(SettingsAvailableUpdates[lang]) + L" " +
                             (available.empty() ? std::wstring(SettingsUpdateStates[0][lang])
                                                : std::wstring(SettingsUpdateStates[1][lang]) + L" " + available));
    std::wstring when;
    try {
        // The bridge's time is preferred, then the stored value; a formatting failure leaves the
        // date blank.
        when = DateTimeDots(bridge.lastUpdateTime ? bridge.lastUpdateTime() : StoredLastUpdateTime(), true);
    } catch (const std::exception&) {
        when.clear();
    }
    LbSetUpdate3->SetCaption(std::wstring(SettingsLastUpdate[lang]) + L" " + when);
}

// ---- protection ------------------------------------------------------------------------

// The link follows the status word with a clear gap; when it would run into
// the page's right margin (the back button's right edge) it goes under the word.
void TfrmSettings::PlaceGuardLink() {
    // Example: status word at 524 with width 60 gives left 591; a 731 px client width sets the
    // limit at 701, so a link up to 110 px wide stays on the row, while a wider one goes 2 px
    // below the word at the word's left. A client width of zero or less always keeps the row.
    const int left = LbSetGuard1->Left() + LbSetGuard1->Width() + kGuardLinkGap;
    const int limit = PanelBody->ClientWidth() - kPageRightMargin;
    if (PanelBody->ClientWidth() <= 0 || left + LbSetGuard2->Width() <= limit)
        LbSetGuard2->SetBounds(left, kGuardLinkTop, LbSetGuard2->Width(), LbSetGuard2->Height());
    else
        LbSetGuard2->SetBounds(LbSetGuard1->Left(), LbSetGuard1->Top() + LbSetGuard1->Height() + 2,
                               LbSetGuard2->Width(), LbSetGuard2->Height());
}

void TfrmSettings::UpdateGuardControls() {
    const bool on = Globalparams.GuardState;
    try {
        // The picture loads in its own try, so a missing resource still lets the colours and words
        // update.
        PngResToBitmap(on ? L"SetGuardImg" : L"SetGuardImgOff", ImgGuard->Picture()->Bitmap(), clWhite);
        ImgGuard->Invalidate();
    } catch (const std::exception&) {
        // The state words still tell it.
    }
    const int lang = CurrentLanguage;
    // On shows a green status with a grey link, off a red status with a green link; the hover
    // handlers below swap from these same pairs.
    LbSetGuard1->Font()->SetColor(on ? kGreen : kRed);
    LbSetGuard2->Font()->SetColor(on ? kGrey : kGreen);
    LbSetGuard1->SetCaption(SettingsProtectionStates[on ? 0 : 1][lang]);
    LbSetGuard2->SetCaption(SettingsProtectionButton[on ? 0 : 1][lang]);
    PlaceGuardLink();
}

void TfrmSettings::LbSetGuard2MouseEnter(TObject*) {
    LbSetGuard2->Font()->SetColor(Globalparams.GuardState ? kRed : kGrey);
}

void TfrmSettings::LbSetGuard2MouseLeave(TObject*) {
    LbSetGuard2->Font()->SetColor(Globalparams.GuardState ? kGrey : kGreen);
}

void TfrmSettings::LbSetGuard2Click(TObject*) {
    // Only the main window switches protection; without it the click does nothing.
    if (frmMain) frmMain->SetGuardState(!Globalparams.GuardState, true);
}

// ---- block mode ------------------------------------------------------------------------

void TfrmSettings::BlockModeChanged(const std::wstring& AMode) {
    // A code matching no entry leaves the button unchanged; the empty code matches its own entry
    // and is captioned as the ask mode.
    for (const TModeLook& look : kModeLooks) {
        if (AMode != look.code) continue;
        SkinBmpButton(FcBtnBlockMode, look.picture, clWhite, true);
        FcBtnBlockMode->SetTag(look.tag);
        FcBtnBlockMode->SetGraveTextColor(static_cast<TColor>(look.grave));
        const int mode = BlockModeToIndex(AMode.empty() ? kBlockModeAsk : AMode);
        FcBtnBlockMode->SetCaption(ModeButtonTexts[static_cast<size_t>(mode - 1)][CurrentLanguage]);
        FcBtnBlockMode->Invalidate();
        return;
    }
}

void TfrmSettings::FcBtnBlockModeMouseDown(TObject*, TMouseButton, TShiftState, int, int) {
    // A second press while the menu is shown hides it.
    ToggleSettingsModeMenu(FcBtnBlockMode);
}

// The mode's picture, as on the main window's mode button.
void TfrmSettings::FcBtnBlockModeAfterDraw(TObject*, TCanvas* Canvas, RECT& PaintRect, RECT&) {
    // The tag set by BlockModeChanged selects which picture is drawn.
    DrawBlockModePicture(Canvas, PaintRect, FcBtnBlockMode->Tag());
}

void TfrmSettings::FcBtnUpdateClick(TObject*) {
    // Does nothing when the bridge has no startCheck callback.
    if (DialogBridge().startCheck) DialogBridge().startCheck();
}

void TfrmSettings::FcBtnHelpSet1Click(TObject*) { OpenUrl(std::wstring(kMakerSite) + kHelpPath); }

// ---- tiles ------------------------------------------------------------------------------

void TfrmSettings::LinkMouseEnter(TObject* Sender) { SetUnderline(static_cast<TLabel*>(Sender), false); }
void TfrmSettings::LinkMouseLeave(TObject* Sender) { SetUnderline(static_cast<TLabel*>(Sender), true); }

void TfrmSettings::LbSetAl3Click(TObject*) {
    if (!frmRulesTrust) return;
    // The tag is set on the rules page's back button before its add handler runs.
    frmRulesTrust->ImgBtnBack->SetTag(4);
    frmRulesTrust->FcBtnRuleAdd1Click(this);
}

void TfrmSettings::LbSetBl3Click(TObject*) {
    if (!frmRulesBlock) return;
    frmRulesBlock->ImgBtnBack->SetTag(4);
    frmRulesBlock->FcBtnRuleAdd1Click(this);
}

void TfrmSettings::LbSetAl4Click(TObject*) {
    // Same second argument, 4, as the tag the add links put on the rule pages' back buttons.
    if (frmMain) frmMain->SetActiveTab(5, 4);
}

void TfrmSettings::LbSetBl4Click(TObject*) {
    if (frmMain) frmMain->SetActiveTab(6, 4);
}

// ---- the rule lists ------------------------------------------------------------------------

void TfrmSettings::ClearRuleGrid(TVirtualStringTree* VST, TCustomImageList* AImgListApp) {
    {
        TUpdateScope<TBaseVirtualTree> update(*VST);
        // Always deletes the current last node until none is left, inside the update scope, which
        // is ended before the image list is cleared.
        for (PVirtualNode node = VST->GetLast(); node; node = VST->GetLast()) VST->DeleteNode(node);
        update.End();
    }
    // The icons go with the rows, since FillRuleGrid adds them again and stores their indexes.
    if (AImgListApp) AImgListApp->Clear();
}

void TfrmSettings::ReindexNumColumn(TVirtualStringTree* VST) { ReindexRuleRows(*VST); }

void TfrmSettings::CalcRuleNumbers() {
    // Both counters return to their empty state; FillRuleGrid counts again as it loads.
    FTrustedInfo = {};
    FBlockedInfo = {};
}

void TfrmSettings::UdateRuleNumbers(const std::wstring& AllowType, int PType, int IncType) {
    // Any other AllowType changes neither counter.
    if (AllowType == kRuleAllowedText) UpdateRuleInfo(FTrustedInfo, PType, IncType);
    if (AllowType == kRuleBlockedText) UpdateRuleInfo(FBlockedInfo, PType, IncType);
}

void TfrmSettings::FillRuleGrid(TVirtualStringTree* VST, const std::wstring& AllowType, const std::wstring& AFocusKey,
                                TCustomImageList* AImgListApp) {
    // Before loading, the tree is sorted with NoColumn; afterwards the number column is reindexed
    // and the tree is sorted by its own sort column. A throw while loading is logged, and the
    // reindex, sort and stat update still run on whatever rows were loaded, with no focus.
    ClearRuleGrid(VST, AImgListApp);
    {
        TUpdateScope<TBaseVirtualTree> update(*VST);
        PVirtualNode focus = nullptr;
        try {
            VST->SortTree(NoColumn, sdAscending);
            // An AllowType that is neither list counts into this local, which is then discarded.
            TMyRuleInfo other;
            TMyRuleInfo& counters = AllowType == kRuleAllowedText   ? FTrustedInfo
                                    : AllowType == kRuleBlockedText ? FBlockedInfo
                                                                    : other;
            // Asked without reading the file, the shell's icon depends on the
            // path's type alone: one icon per type serves the whole list.
            std::map<std::wstring, int> iconOfType;
            // Example: a.exe adds an icon and caches .exe with its index, and b.EXE lowercases to
            // .exe and reuses it. A failed add, with a negative index, is not cached, so the next
            // path of that type tries again.
            const auto iconIndex = [AImgListApp, &iconOfType](const std::wstring& path) {
                const std::wstring type = AnsiLowerCase(ExtractFileExt(path));
                const auto found = iconOfType.find(type);
                if (found != iconOfType.end()) return found->second;
                const int index = AddShellSmallIcon(path, AImgListApp);
                if (index >= 0) iconOfType.emplace(type, index);
                return index;
            };
            const TRuleRecords& records = RuleRecordsToShow();
            // Kept per list; while a list's records are not known, its counts show
            // kRuleCountComing instead of numbers.
            const bool counted = RuleRecordsKnown();
            if (AllowType == kRuleAllowedText) trustedCounted_ = counted;
            if (AllowType == kRuleBlockedText) blockedCounted_ = counted;
            focus = LoadRuleRows(*VST, records, AllowType, AFocusKey, iconIndex, counters);
        } catch (const std::exception& e) {
            TStepLog log = RuvStepLog(L"FillRuleGrid allowtype=" + AllowType);
            log.Step(L" finall");
            RuvFail(log, std::wstring(e.what(), e.what() + std::char_traits<char>::length(e.what())));
        }
        ReindexNumColumn(VST);
        VST->SortTree(VST->SortColumn(), VST->SortDirection());
        if (focus) {
            VST->SetSelected(focus, true);
            VST->SetFocusedNode(focus);
            VST->ScrollIntoView(focus, true);
        }
        update.End();
    }
    UpdateStatLabels();
}

void TfrmSettings::UpdateStatLabels() {
    // Numbers appear only for a list whose records are known.
    const auto count = [](bool counted, int n) { return counted ? std::to_wstring(n) : kRuleCountComing; };
    if (frmMain)
        frmMain->SetMain2Line(count(blockedCounted_, FBlockedInfo.AppNum + FBlockedInfo.IPNum),
                              count(trustedCounted_, FTrustedInfo.AppNum + FTrustedInfo.IPNum));
    const auto badge = [](TRangeNumberObj* painter, TImage* image, const std::wstring& text) {
        // A painter that Init failed to create leaves its badge undrawn.
        if (!painter) return;
        painter->InitImage(image, text, true, -13, clWhite, clWhite);
        painter->DrawImage(image);
    };
    badge(FRangeNumGreen.get(), ImgRAl1, count(trustedCounted_, FTrustedInfo.AppNum));
    badge(FRangeNumGreen.get(), ImgRAl2, count(trustedCounted_, FTrustedInfo.IPNum));
    // The third badge of each tile shows a plus beside the add link.
    badge(FRangeNumGreen.get(), ImgRAl3, L"+");
    badge(FRangeNumRed.get(), ImgRBl1, count(blockedCounted_, FBlockedInfo.AppNum));
    badge(FRangeNumRed.get(), ImgRBl2, count(blockedCounted_, FBlockedInfo.IPNum));
    badge(FRangeNumRed.get(), ImgRBl3, L"+");
}

// The block-mode menu lives in the main window: placed with its right edge
// at the button's and its top at the button's bottom, in the main window's
// client coordinates.
void ToggleSettingsModeMenu(TFcBmpButton* button) {
    if (!frmMenu || !frmMain || !button) return;
    // Reparented into the main window on first use, so the coordinates below are main-window
    // client ones.
    if (frmMenu->Parent() != frmMain) frmMenu->SetParent(frmMain);
    if (frmMenu->Visible()) {
        frmMenu->Hide();
        return;
    }
    // Example: the bottom-right corner of the button is mapped from screen to main-window client
    // coordinates; a 140 px wide menu then starts 140 px left of that x, at that y, so the two
    // right edges line up.
    const POINT corner = frmMain->ScreenToClient(button->ClientToScreen({button->Width(), button->Height()}));
    frmMenu->SetBounds(corner.x - frmMenu->Width(), corner.y, frmMenu->Width(), frmMenu->Height());
    frmMenu->Show();
    // Brought to front so it lies above the page's controls in the main window.
    frmMenu->BringToFront();
}
