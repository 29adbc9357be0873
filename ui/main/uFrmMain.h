// The main window: tray icon, overview page, the notebook that holds the
// embedded views, and the timers that poll the registry tree. Hidden at
// start; the user opens it from the tray, closing hides it again.
//
// The handlers of each concern live in their own file:
//   uFrmMain.cpp           the window, its pages, tabs, tray and language
//   ui/main/GuardMode.cpp      protection state and block mode
//   ui/main/QuestionPoll.cpp  the question poll
//   ui/main/JournalPoll.cpp     the event drain and the overview counters
//   ui/main/TrafficView.cpp    traffic and connection polling
//   ui/main/SlowTimers.cpp   self-check, update and advert timers, fonts
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <string>

#include "toolkit/core/Timer.h"
#include "toolkit/windows/Control.h"
#include "toolkit/windows/Forms.h"
#include "zip/ZipTypes.h"

namespace zc {
class TZipArchiver;
}
class TAnimatedImage;
class TEventList;
class TApplicationEvents;
class TFcBmpButton;
class TFrGuardBlock;
class TFrmShaddow;
class TImage;
class TImageList;
class TLabel;
class TMenuItem;
class TNotebook;
class TPanel;
class TPngImage;
class TRangeNumberObj;
class TStyMenuStyler;
class TStyPopupMenu;
class TTrayIcon;
class TStringList;
class TMyUpdater;

class TfrmMain : public TForm {
public:
    explicit TfrmMain(TComponent* owner);
    ~TfrmMain() override;
    void AfterConstruction() override;
    void Dispatch(TMessage& msg) override;

    // --- The window (uFrmMain.cpp) ---
    void InitData();
    void Init();
    void InitFonts();
    // Shows page ATab (0 and 1: the overview) and hands ABackTab (-1: none)
    // to the target view's back button.
    void SetActiveTab(int ATab, int ABackTab);
    void ChangeLanguage(int Idx);
    void ChangeMenuLanguage();
    void SetMain1Line(const std::wstring& AVal1);
    void SetMain2Line(const std::wstring& AVal1, const std::wstring& AVal2);
    void AlignForMain2Line();
    void AlignForMain3Line();
    void AlignForMain4Line();
    // Shared by the embedded views' back buttons (InitBackButton).
    void ImgBtnBackClick(TObject* Sender);
    void ImgBtnBackMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void ImgBtnBackMouseEnter(TObject* Sender);
    void ImgBtnBackMouseLeave(TObject* Sender);
    void ImgBtnBackMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void TrayIcon1Click(TObject* Sender);
    void TrayIcon1DblClick(TObject* Sender);
    // A show request: the window comes up and to the front (or the dialog
    // that is open does).
    void HandleShowMessage();

    // Shows the window as a tray click does: restored, visible and in front,
    // or the active dialog in front instead.
    void ShowMainWindow();
    // The application's minimise handler: after the close button the
    // window leaves the taskbar too.
    void AppMinimize(TObject* Sender);
    void ApplicationEvents1Message(MSG& Msg, bool& Handled);
    void ApplicationEvents1Exception(TObject* Sender, const std::exception& E);
    // The mode menu under the main window's mode button, and away again.
    void FcBtnBlockModeMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void HideModeMenu();
    // The mode button whose press does not dismiss the menu: the settings
    // view's while its page shows, else this window's.
    TControl* ModeMenuButton() const;
    // The default hit-test answer turned into a drag answer on bare spots.
    LRESULT NcHitTest(POINT screen, LRESULT answer);
    // The help page of the page that shows, as a path on the maker's site.
    std::wstring HelpPathForPage() const;
    // The fixed pixel layout of the overview, after its captions changed.
    void LayoutOverview();
    // The tray menu's items by tag: the five mode items.
    void PopupModeItemClick(TObject* Sender);
    void PopupItemClick(TObject* Sender);

    void LbTab1Click(TObject* Sender);
    void LbTab2Click(TObject* Sender);
    void LbTabMouseEnter(TObject* Sender);
    void LbTabMouseLeave(TObject* Sender);
    void LbValueMouseEnter(TObject* Sender);
    void LbValueMouseLeave(TObject* Sender);
    void LbLinkMouseEnter(TObject* Sender);
    void LbLinkMouseLeave(TObject* Sender);
    void LbMain1_vClick(TObject* Sender);
    void LbMain2_vClick(TObject* Sender);
    void LbMain2_v3Click(TObject* Sender);
    void LbMain3Click(TObject* Sender);
    void LbMain3_vClick(TObject* Sender);
    void LbMain7Click(TObject* Sender);
    void LbMain8Click(TObject* Sender);
    void ImgMainLogoMouseEnter(TObject* Sender);
    void ImgMainLogoMouseLeave(TObject* Sender);
    void ImgMainLogoMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void ImgMainLogoMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void ImgMainLogoClick(TObject* Sender);
    void ImgAdvert3Click(TObject* Sender);
    void FcBtnCloseClick(TObject* Sender);
    void FcBtnMinClick(TObject* Sender);
    void FcBtnHelpClick(TObject* Sender);
    void GuardTileClick(TObject* Sender);
    void GuardTileMouseEnter(TObject* Sender);
    void GuardTileMouseLeave(TObject* Sender);
    void GuardLinkMouseEnter(TObject* Sender);
    void GuardLinkMouseLeave(TObject* Sender);
    void DrawLogo(bool hot, bool pressed);
    // The mode icon right of the mode button's caption, by the button's tag.
    void BlockModeAfterDraw(TObject* Sender, TCanvas* ACanvas, RECT& ARect, RECT& ATextRect);

    TFrmShaddow* frmShad = nullptr;
    bool FInitFlag = true;
    TPngImage* FPopupArrow = nullptr;
    TPngImage* FPopupArrow_sel = nullptr;
    TPngImage* FPopupCheck = nullptr;
    TPngImage* FPopupCheck_sel = nullptr;

    TImage* ImgMainTop = nullptr;
    TImage* ImgMainStrip = nullptr;
    TImage* ImgMainLogo = nullptr;
    TImage* ImgMainLogo_orig = nullptr;
    TImage* ImgBtnBack = nullptr;
    TLabel* LbTab1 = nullptr;
    TLabel* LbTab2 = nullptr;
    TNotebook* Notebook1 = nullptr;
    TPanel* PanelPage1 = nullptr;
    TPanel* PanelPage2 = nullptr;
    TPanel* PanelPage3 = nullptr;
    TPanel* PanelPage4 = nullptr;
    TPanel* PanelPage5 = nullptr;
    TPanel* PanelPage6 = nullptr;
    TLabel* LbMain1 = nullptr;
    TLabel* LbMain1_v = nullptr;
    TLabel* LbMain2 = nullptr;
    TLabel* LbMain2_v = nullptr;
    TLabel* LbMain2_v2 = nullptr;  // the "/" between the two rule counts
    TLabel* LbMain2_v3 = nullptr;
    TLabel* LbMain3 = nullptr;
    TLabel* LbMain3_v = nullptr;
    TLabel* LbMain3_t = nullptr;
    TLabel* LbMain4 = nullptr;
    TLabel* LbMain4_v = nullptr;
    TLabel* LbMain4_t = nullptr;
    TLabel* LbMain5 = nullptr;
    TLabel* LbMain6 = nullptr;
    TLabel* LbMain7 = nullptr;
    TLabel* LbMain8 = nullptr;
    TImage* ImgRange3 = nullptr;
    TImage* ImgRange4 = nullptr;
    TImage* ImgRange7 = nullptr;
    TImage* ImgRange8 = nullptr;
    TAnimatedImage* JvGIF3 = nullptr;
    TAnimatedImage* JvGIF4 = nullptr;
    TFcBmpButton* FcBtnBlockMode = nullptr;
    TImage* ImgBtnTools = nullptr;
    TFrGuardBlock* FrGuardBlock1 = nullptr;
    TPanel* PanelBottom = nullptr;
    TImage* ImgMainNiz = nullptr;
    TImage* ImgAdvert1 = nullptr;
    TImage* ImgAdvert2 = nullptr;
    TImage* ImgAdvert3 = nullptr;
    TFcBmpButton* FcBtnClose = nullptr;
    TFcBmpButton* FcBtnMin = nullptr;
    TFcBmpButton* FcBtnHelp = nullptr;
    TTrayIcon* TrayIcon1 = nullptr;
    TStyPopupMenu* StyPopup1 = nullptr;
    TStyMenuStyler* StyMenuStyler1 = nullptr;
    TMenuItem* PopupItem1 = nullptr;
    TMenuItem* PopupItem1_1 = nullptr;
    TMenuItem* PopupItem1_2 = nullptr;
    TMenuItem* PopupItem1_3 = nullptr;
    TMenuItem* PopupItem1_4 = nullptr;
    TMenuItem* PopupItem1_5 = nullptr;
    TMenuItem* PopupItem2 = nullptr;
    TMenuItem* PopupItem3 = nullptr;
    TMenuItem* PopupItem4 = nullptr;
    TMenuItem* PopupItem5 = nullptr;
    TMenuItem* PopupItem6 = nullptr;
    TMenuItem* PopupItem8 = nullptr;
    TMenuItem* PopupItem9 = nullptr;
    TMenuItem* PopupItem10 = nullptr;
    TMenuItem* PopupItem11 = nullptr;
    TImageList* ImgsTrayIcon1 = nullptr;
    TImageList* ImgsTrayIcon2 = nullptr;
    zc::TZipArchiver* ZipArchiver1 = nullptr;
    TApplicationEvents* ApplicationEvents1 = nullptr;
    // The overview's number badges: grey, red and green.
    TRangeNumberObj* RangeGray = nullptr;
    TRangeNumberObj* RangeRed = nullptr;
    TRangeNumberObj* RangeGreen = nullptr;

    // The timers are made with the window; each concern's file enables its own.
    TTimer* Pravilo = nullptr;
    TTimer* TimerEvents = nullptr;
    TTimer* Timer1 = nullptr;
    TTimer* TimerUpdate = nullptr;
    TTimer* TimerAdvert = nullptr;
    TTimer* TimerSelfCheck = nullptr;
    TTimer* TimerDebug = nullptr;

    // --- Protection state and block mode (ui/main/GuardMode.cpp) ---
    void SetGuardState(bool AState, bool AShowDialog);
    void UpdateGuardControls();
    // The activity animations beside incoming and outgoing run while
    // protection is on and the window can be seen; hidden or minimised they
    // stand still, so the idle program does not wake for frames nobody sees.
    void RunActivityAnimations();
    void SetActiveBlockMode2(const std::wstring& AMode);
    // --- The question poll (ui/main/QuestionPoll.cpp) ---
    void PraviloTimer(TObject* Sender);

    // --- The event drain (ui/main/JournalPoll.cpp) ---
    void TimerEventsTimer(TObject* Sender);
    void UpdateEventsControls();
    // The blocked programs seen since start; InitData creates it.
    void CreateEventList();
    std::shared_ptr<TEventList> eventList_;

    // --- Settings, rule lists and journal (ui/main/EmbeddedPages.cpp) ---
    // The first show: the settings page and both rule lists into pages 4 to
    // 6, and the stored language applied to every window.
    void EmbedSettingsViews();
    // SetActiveTab's part for tabs 4 to 6: the back tag and, for the lists,
    // a fresh load.
    void PrepareSettingsTab(int ATab, int ABackTab);
    // Loads the journal and shows it, with a ready filter when one is given
    // (the blocked and allowed counters).
    void ShowJournal(const std::wstring& AFilter);

    // --- Traffic and connection polling (ui/main/TrafficView.cpp) ---
    void Timer1Timer(TObject* Sender);
    void TrafficUpdate();
    void ConnectionsUpdate();
    // The overview's grey badges: ImgRange3 incoming, ImgRange4 outgoing.
    // Draws the two connection badges when their numbers changed since they
    // were last drawn; the same numbers cost nothing.
    void DrawConnectionBadges(int64_t in, int64_t out);
    // Part of the first show: the statistics page into PanelPage2 and the
    // connections page's body into PanelPage3.
    void EmbedTrafficPages();

    // --- Slow timers and fonts (ui/main/SlowTimers.cpp) ---
    void TimerSelfCheckTimer(TObject* Sender);
    void TimerUpdateTimer(TObject* Sender);
    void TimerAdvertTimer(TObject* Sender);
    void TimerDebugTimer(TObject* Sender);
    void ExtractFonts();
    void FontFileFailure(TObject* Sender, const std::wstring& FileName, zc::TZcProcessOperation Operation,
                         int NativeError, int ErrorCode, const std::wstring& ErrorMessage, zc::TZcAction& Action);
    // The advert texts were replaced: the band is drawn again.
    void AdvertTextsChanged();

protected:
    void DoClose(TCloseAction& action) override;
    void DoShow() override;
    void DoHide() override;

private:
    // The numbers the connection badges show (-1: not drawn by the polling yet).
    int64_t badgeIn_ = -1;
    int64_t badgeOut_ = -1;
    void CreateTimers();
    void BuildTopBand();
    void BuildOverview();
    void BuildBottomBand();
    void BuildTray();
    void FirstShow();
    std::unique_ptr<TPngImage> popupPictures_[4];
    std::unique_ptr<TMyUpdater> updater_;
    std::unique_ptr<TRangeNumberObj> rangeOwners_[3];
    bool logoHot_ = false;
};

extern TfrmMain* frmMain;
