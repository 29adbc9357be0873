// The form skin provider: the component dropped on a form that takes over
// its window procedure and paints its frame, caption, caption buttons, menu
// line and background from the loaded skin; beside it the caption-button
// record, the user caption buttons, the caption icon, the added title and
// the layered border window of extended borders and shadow.
//
// The members are declared here with the rest of the class; their bodies
// live in the files named after what they do (ProviderWndProc.cpp,
// ProviderPositions.cpp, FramePainting.cpp, CaptionButtons.cpp,
// ClientPainting.cpp, ProviderMouse.cpp, FormAnimations.cpp, ...).
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "skin/data/sSkinManager.h"
#include "skin/forms/SkinnedDialogs.h"
#include "skin/hooks/ControlHooks.h"
#include "toolkit/core/Collection.h"
#include "toolkit/core/Component.h"
#include "toolkit/core/Events.h"
#include "toolkit/core/Messages.h"
#include "toolkit/graphics/Bitmap.h"
#include "toolkit/graphics/GraphicsObjects.h"
#include "toolkit/windows/Control.h"
#include "toolkit/windows/ControlTypes.h"
#include "toolkit/windows/Forms.h"

class TsCommonData;
class TacBorderForm;
class TacDialogWnd;
class TacScrollWnd;
class TacThreadedTimer;
class TacSBAnimation;
class TacCtrlAdapter;
class TsSystemMenu;
class TsSkinProvider;
class THintWindow;
class TMenuItem;

// What a form animation just finished.
enum TacAnimEvent { aeShowing, aeHiding, aeSkinChanging };
using TacAfterAnimation = TEvent<TacAnimEvent>;
// A hit test the program may change: the WM_NCHITTEST message (screen
// point in LParam), its Result the hit code.
using TacNCHitTest = TEvent<TMessage&>;
// Asked for each control the adapter would skin: (Item, CanBeAdded,
// SkinSection).
using TAddItemEvent = TEvent<TComponent*, bool&, std::wstring&>;

enum TsGripMode { gmNone, gmRightBottom };
enum TsResizeMode { rmStandard, rmBorder };

// Rectangles cut out of a form's window region.
using TAOR = std::vector<RECT>;

// Bits of TsSkinProvider::FormState.
constexpr uint32_t kfsBorderSizing = 0x0001;  // border window resized together with the form
constexpr uint32_t kfsBlendMoving = 0x0080;   // moved with blending
constexpr uint32_t kfsMinimizing = 0x0100;    // the minimize animation runs
constexpr uint32_t kfsHideSnapshot = 0x0200;  // snapshot held for hiding, or hidden while minimized
constexpr uint32_t kfsRestoring = 0x0400;     // the restore animation runs
constexpr uint32_t kfsThumbnail = 0x0800;     // a taskbar thumbnail is being made
constexpr uint32_t kfsSkinChanging = 0x1000;  // the manager changes the skin of all forms
constexpr uint32_t kfsStretchedV = 0x2000;    // stretched vertically over the work area
constexpr uint32_t kfsStretchedH = 0x4000;    // stretched horizontally over the work area
constexpr uint32_t kfsInNCActivate = 0x8000;  // inside WM_NCACTIVATE

// Hit codes of the caption buttons beyond the system's.
constexpr int kHTMDIClose = 101;
constexpr int kHTMDIMax = 102;
constexpr int kHTMDIMin = 103;
constexpr int kHTUserButton = 1000;  // + the index of the user caption button

// One caption button: state 0 normal, 1 hot, 2 pressed (-1 is skipped by
// single repaints); its image's index in the manager's mask table (-1 none);
// its place in frame coordinates.
struct TsCaptionButton {
    int State = 0;
    int ImageIndex = -1;
    RECT Rect{};
    // The image belongs to the large set, placed by the skin's vertical
    // alignment.
    bool HaveAlignment = false;
    // The shown glow window of the button; -1 none.
    int GlowID = -1;
    // The running fade animation; none when null (not owned here: the
    // animation frees itself, FreeButtonAnimations stops it).
    TacSBAnimation* Timer = nullptr;
    UINT HitCode = 0;
};

// A user caption button, painted with the skin's "TITLEBUTTON" image.
class TsTitleButton : public TCollectionItem {
public:
    explicit TsTitleButton(TCollection* collection);
    ~TsTitleButton() override;

    bool FUseSkinData = true;
    std::wstring FName;
    std::unique_ptr<TBitmap> FGlyph;
    TMouseEvent FOnMouseUp;
    TMouseEvent FOnMouseDown;
    bool FEnabled = true;
    std::wstring FHint;
    bool FVisible = true;
    // The hint window while shown; owned.
    TOwnedComponent<THintWindow> HintWnd;
    TsCaptionButton BtnData;

    bool UseSkinData() const { return FUseSkinData; }
    void SetUseSkinData(bool v) { FUseSkinData = v; }
    const std::wstring& Name() const { return FName; }
    void SetName(const std::wstring& v) { FName = v; }
    TBitmap* Glyph() const { return FGlyph.get(); }
    // Copies the picture.
    void SetGlyph(const TBitmap* v);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool v) { FEnabled = v; }
    const std::wstring& Hint() const { return FHint; }
    void SetHint(const std::wstring& v) { FHint = v; }
    bool Visible() const { return FVisible; }
    // On a change repaints the provider's frame at once.
    void SetVisible(bool v);
    std::wstring DisplayName() const override { return FName; }
    // Into another title button: Enabled, Glyph, Hint, Name, UseSkinData
    // and the mouse events; anything else raises the assignment error.
    void AssignTo(TPersistent* Dest) const override;
    // Fire OnMouseDown / OnMouseUp with the button as sender.
    void DoMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
    void DoMouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
    // The provider of the collection; null without one.
    TsSkinProvider* Provider() const;
    // The glyph changed: the running fade goes, so that the next state
    // change draws the new glyph.
    void GlyphChanged(TObject* Sender);
};

// The provider's user caption buttons.
class TsTitleButtons : public TCollection {
public:
    explicit TsTitleButtons(TsSkinProvider* AOwner);
    TsSkinProvider* FOwner = nullptr;
    TsTitleButton* Items(int index) const { return ItemAs<TsTitleButton>(index); }
};

// The caption icon: its picture and size (0: the icon's own).
class TsTitleIcon : public TPersistent {
public:
    TsTitleIcon();
    ~TsTitleIcon() override;
    std::unique_ptr<TBitmap> FGlyph;
    int FHeight = 0;
    int FWidth = 0;

    TBitmap* Glyph() const { return FGlyph.get(); }
    // Copies the picture.
    void SetGlyph(const TBitmap* v);
    int Height() const { return FHeight; }
    void SetHeight(int v) { FHeight = v; }
    int Width() const { return FWidth; }
    void SetWidth(int v) { FWidth = v; }
};

// Extra caption text written after the form's caption.
class TacAddedTitle : public TPersistent {
public:
    TacAddedTitle();
    ~TacAddedTitle() override;
    bool FShowMainCaption = true;
    std::wstring FText;
    // Its colour starts as 0x1FFFFFFF (no colour set: the skin's caption
    // colour is used).
    std::unique_ptr<TFont> FFont;
    TsSkinProvider* FOwner = nullptr;

    bool ShowMainCaption() const { return FShowMainCaption; }
    const std::wstring& Text() const { return FText; }
    TFont* Font() const { return FFont.get(); }
    // The setters repaint the owner's frame (Font always, the others only
    // on a change).
    void SetShowMainCaption(bool v);
    void SetText(const std::wstring& v);
    void SetFont(const TFont* v);
    // Repaints the owner's frame unless the owner is loading.
    void Repaint();
};

// Frees a control adapter (its class comes with the adapter).
struct TacAdapterDeleter {
    void operator()(TacCtrlAdapter* adapter) const;
};

// The skin provider of one form; the form owns it.
class TsSkinProvider : public TComponent {
public:
    // Create: the owner must be a form ("TsSkinProvider component may be
    // used with forms only!" is raised as EAbort otherwise). Takes over the
    // form's window procedure unless another provider serves the form, and
    // prepares the form when the skin data's manager is active.
    explicit TsSkinProvider(TComponent* AOwner);
    // A provider made by code at run time: like Create, but nothing is
    // prepared until the form's first WM_NCHITTEST, WM_NCPAINT or visible
    // change. InitRT is not consulted.
    static TsSkinProvider* CreateRT(TComponent* AOwner, bool InitRT = true);
    ~TsSkinProvider() override;
    // Gives the form back its procedure (and the MDI bookkeeping its state)
    // while the form is still whole.
    void Destroying() override;

    // ---- Fields (private, protected and public of the unit, in order) ----
    TAOR ArOR;
    bool RgnChanged = true;
    int CurrentHT = 0;
    std::unique_ptr<TBitmap> TempBmp;
    bool FMakeSkinMenu = false;
    bool FShowAppIcon = true;
    bool ControlsChanged = false;
    bool HaveSysMenu = false;
    TAlignment FCaptionAlignment = taLeftJustify;
    std::unique_ptr<TsTitleIcon> FTitleIcon;
    std::unique_ptr<TsTitleButtons> FTitleButtons;
    TsGripMode FGripMode = gmNone;
    // The provider's skin data (section "FORM"); owned by the provider when
    // it made it (stand-ins may point it elsewhere).
    TsCommonData* FCommonData = nullptr;
    TsResizeMode FResizeMode = rmStandard;
    bool FirstInitialized = false;
    bool FScreenSnap = false;
    int FSnapBuffer = 10;
    bool FUseGlobalColor = true;
    std::wstring FTitleSkin;
    // Section of the menu line; empty means "MENULINE".
    std::wstring FMenuLineSkin;
    int UserBtnIndex = -1;
    TAddItemEvent FOnSkinItem;
    bool FDrawNonClientArea = true;
    bool FAllowExtBorders = true;
    TacNCHitTest FOnExtHitTest;
    TacAfterAnimation FOnAfterAnimation;
    std::unique_ptr<TacAddedTitle> FAddedTitle;
    bool FAllowBlendOnMoving = true;
    // Depth of WM_SETREDRAW(False); never below 0.
    int LockCount = 0;
    bool ClearButtons = false;
    bool MenusInitialized = false;
    bool RegionChanged = false, CaptChanged = false, CaptRgnChanged = false;
    std::unique_ptr<TBitmap> FGlow1, FGlow2;
    // Opaque snapshot window shown while the form is hidden with an animation.
    TForm* CoverForm = nullptr;
    // The form's present image while the skin changes.
    std::unique_ptr<TBitmap> CoverBmp;
    RECT NormalBounds{};
    TsCaptionButton ButtonMin, ButtonMax, ButtonClose, ButtonHelp;
    TsCaptionButton MDIMin, MDIMax, MDIClose;
    RECT LastClientRect{};
    // A maximized form with a border window keeps the system caption + 4.
    bool FSysExHeight = false;
    int FTitleSkinIndex = -1;
    int FCaptionSkinIndex = -1;
    TOwnedComponent<TacThreadedTimer> FormTimer;
    bool RTInit = false;
    bool RTEmpty = false;
    bool InAero = false;
    bool InMenu = false;
    // A show animation of the form is running.
    bool FInAnimation = false;
    TShowAction ShowAction = saIgnore;
    bool SkipAnimation = false;
    bool fAnimating = false;
    THookOwner<TacScrollWnd> ListSW;
    // The control adapter.
    std::unique_ptr<TacCtrlAdapter, TacAdapterDeleter> Adapter;
    // Bit flags of the form's state (the kfs... constants).
    uint32_t FormState = 0;
    bool RgnChanging = false;
    // The menu line must be repainted.
    bool MenuChanged = true;
    TWndMethod OldWndProc;
    // The TsMDIForm of an MDI main form.
    std::unique_ptr<TObject> MDIForm;
    bool FormActive = false;
    // The menu line: a 32-bit copy of the frame cache's strip under the form's
    // main menu, the background of the line items.
    std::unique_ptr<TBitmap> MenuLineBmp;
    // The skinned form.
    TForm* Form = nullptr;
    // Rows of the menu line; -1 until measured.
    int FLinesCount = -1;
    // The skinned system menu; a component the provider owns.
    TsSystemMenu* SystemMenu = nullptr;
    TForm* CaptForm = nullptr;
    TWndMethod OldCaptFormProc;
    // The layered border window of extended borders and shadow; none without.
    std::unique_ptr<TacBorderForm> BorderForm;

    // ---- Properties ----
    TacAddedTitle* AddedTitle() const { return FAddedTitle.get(); }
    bool AllowExtBorders() const { return FAllowExtBorders; }
    void SetAllowExtBorders(bool Value);
    bool AllowBlendOnMoving() const { return FAllowBlendOnMoving; }
    void SetAllowBlendOnMoving(bool Value) { FAllowBlendOnMoving = Value; }
    TAlignment CaptionAlignment() const { return FCaptionAlignment; }
    void SetCaptionAlignment(TAlignment Value);
    bool DrawNonClientArea() const { return FDrawNonClientArea; }
    void SetDrawNonClientArea(bool Value);
    TsCommonData* SkinData() const { return FCommonData; }
    TsGripMode GripMode() const { return FGripMode; }
    void SetGripMode(TsGripMode Value) { FGripMode = Value; }
    bool MakeSkinMenu() const { return FMakeSkinMenu; }
    void SetMakeSkinMenu(bool Value) { FMakeSkinMenu = Value; }
    const std::wstring& MenuLineSkin() const { return FMenuLineSkin; }
    void SetMenuLineSkin(const std::wstring& Value);
    TsResizeMode ResizeMode() const { return FResizeMode; }
    void SetResizeMode(TsResizeMode Value) { FResizeMode = Value; }
    bool ScreenSnap() const { return FScreenSnap; }
    void SetScreenSnap(bool Value) { FScreenSnap = Value; }
    int SnapBuffer() const { return FSnapBuffer; }
    void SetSnapBuffer(int Value) { FSnapBuffer = Value; }
    bool ShowAppIcon() const { return FShowAppIcon; }
    void SetShowAppIcon(bool Value);
    TsTitleButtons* TitleButtons() const { return FTitleButtons.get(); }
    void SetTitleButtons(const TsTitleButtons* Value);
    TsTitleIcon* TitleIcon() const { return FTitleIcon.get(); }
    const std::wstring& TitleSkin() const { return FTitleSkin; }
    void SetTitleSkin(const std::wstring& Value);
    bool UseGlobalColor() const { return FUseGlobalColor; }
    void SetUseGlobalColor(bool Value);
    TacAfterAnimation& OnAfterAnimation() { return FOnAfterAnimation; }
    TacNCHitTest& OnExtHitTest() { return FOnExtHitTest; }
    TAddItemEvent& OnSkinItem() { return FOnSkinItem; }
    // Rows of the menu line (measured once, kept in FLinesCount).
    int LinesCount();

    // The published properties.
    static const TPropTable ClassProps;
    const TPropTable* PropTable() const override { return &ClassProps; }

    // ---- Life cycle ----
    // First full initialisation with a skin.
    void LoadInit();
    // Makes the form ready for the current skin; safe to call again.
    void PrepareForm();
    virtual void CreateAdapter();
    void HookMDI(bool Active);
    void InitMenuItems(bool A);
    bool UpdateMenu();
    void RepaintMenu();
    // The designer's message handler: there is no designer, so it does nothing.
    void DsgnWndProc(TMessage& Message);

    // ---- The window procedure ----
    void NewWndProc(TMessage& Message);
    // Its parts (ProviderWndProc.cpp, ProviderPositions.cpp). The skin
    // commands answered whatever the skin's state; true when answered.
    bool HandleFirstCommand(TMessage& Message);
    // A form being destroyed or not skinned.
    void HandleUnskinnedMessage(TMessage& Message);
    // The skin commands and window messages of a skinned form.
    void HandleSkinnedCommand(TMessage& Message);
    void HandleSkinnedMessage(TMessage& Message);
    void HandleSize(TMessage& Message);
    // WM_SIZE of a shown form: the region, cache, border window and
    // children follow the new size.
    void SizeWhileShowing(TMessage& Message, const RECT& OldClient, const RECT& NewClient);
    void HandlePosChanging(TMessage& Message);
    void HandlePosChanged(TMessage& Message);
    void HandleNCPaint(TMessage& Message);
    void HandleNCActivate(TMessage& Message);
    void HandleShowingChanged(TMessage& Message);
    void HandleEraseBkgnd(TMessage& Message);
    void HandleClose(TMessage& Message);
    void HandleShowWindow(TMessage& Message);
    void HandleSetText(TMessage& Message);
    void HandleNCHitTest(TMessage& Message);
    void HandleNCDblClick(TMessage& Message);
    void HandleWmPaint(TMessage& Message);
    // The border window shows the form's cache (its controls painted in)
    // while the form goes away with the hide animation.
    void HoldImageForHiding();
    // Re-entry guard of the skin editor's WM_COPYDATA.
    static inline bool CopyDataHandling = false;

    // ---- Frame geometry ----
    // The form's window; null without one.
    HWND FormWnd();
    // The form is minimized (its window iconic, or its state before it has one).
    bool FormMinimized();
    bool FormHasFrame();
    // The form shows, or shows but for its drawing being off while the
    // manager changes the skin (WM_SETREDRAW FALSE takes WS_VISIBLE away).
    bool FormShownOrFrozen() const;
    bool IsStandardBorder();
    bool MainMenuShown();
    bool MenuPresent();
    int MenuHeight();
    int BorderWidth(bool CheckSkin = true);
    int BorderHeight(bool CheckSkin = true);
    virtual int CaptionHeight(bool CheckSkin = true);
    int HeaderHeight();
    int ExTitleExtra();
    int CaptionWidth();
    virtual int OffsetX();
    virtual int OffsetY();
    void FrameOrigin(POINT& Point);
    void ScreenToFrame(int X, int Y, POINT& Point);
    bool CacheSizeChanged();
    std::wstring TitleSection();
    int TitleSkinIndex();
    bool MDIChildIsMaximized();
    bool IconShown();
    int TitleIconWidth();
    int TitleIconHeight();
    RECT TitleIconRect();
    // FSysExHeight for the form's present state: a border window, a zoomed
    // form and a maximized title (ExMaxHeight, else ExTitleHeight) lower
    // than SysCaptionHeight + 4.
    void UpdateSysExHeight();
    // Where MenuLineBmp was taken from the frame cache: the menu line's
    // top-left corner in frame coordinates (from the caption height, the
    // shadow size and the border widths). The line items are painted at
    // their places in frame coordinates.
    virtual POINT MenuLineOrigin();

    // ---- Frame painting ----
    // Paints the skinned frame of the form into its cache bitmap.
    virtual void PaintFrameCache();
    void PaintFrameToDC(HDC DC);
    void PaintNonClient();
    void PaintTitleIcon();
    // The steps of PaintFrameCache, in frame coordinates: W the cache's
    // width, H its height, CB the caption's bottom (where the menu line
    // starts); the title band reaches down to Bottom.
    void PaintTitle(int W, int Bottom);
    // Answers the caption text's room (empty when nothing was drawn).
    RECT PaintCaptionText(int W, int CB);
    void PaintMenuLine(int W, int CB);
    void PaintMDIArea(int W, int H, int CB);
    void PaintShadowFrame(int W, int H);
    void SaveButtonsBackground(bool Full);
    void RestoreButtonsBackground();
    // Repaints one item of the form's main menu: R is its place on the
    // form's window; it is drawn with State into the frame cache (where a
    // border window's frame and shadow move it) and copied onto the window.
    void RepaintMenuItem(TMenuItem* Item, const RECT& R, int State);
    // The skinned menus drew a top item of the menu line on the form's
    // window at R: the hot one is kept, an item drawn normal again is
    // forgotten.
    void MenuLineItemDrawn(TMenuItem* Item, const RECT& R, bool Hot);
    // The kept hot item of the menu line is drawn normal and forgotten (a
    // caption button has taken the mouse over). It is kept by address only:
    // it is drawn while it is still an item of the form's menu line.
    void RestoreHotLineItem();
    TColor FormColor();

    // ---- Caption buttons and the system menu popup ----
    void UpdateButtonIndexes();
    // Paints the caption buttons into the frame cache.
    void PaintCaptionButtons();
    int CaptionButtonWidth(const TsCaptionButton& Button);
    int CaptionButtonHeight();
    int TitleButtonWidth(TsTitleButton* TitleButton);
    int ButtonsAreaWidth();
    int VisibleSysButtonCount();
    int MDIButtonWidth();
    int MDIButtonHeight();
    void RepaintButton(int HitCode);
    void SetPressedButton(int HitCode);
    void FreeButtonAnimations();
    void ShowTitleButtonHint(TsTitleButton* TitleButton);
    void HideTitleButtonHint(TsTitleButton* TitleButton);
    void DropSysMenu(int X, int Y);

    // ---- Window region and border window ----
    // The transparent cuts of the skin's border masks, for RegionFromCuts.
    virtual void CollectRegionCuts();
    // The form's window region: its rectangle at (X, Y) less the cuts.
    virtual HRGN RegionFromCuts(int X, int Y);
    // The shadow's width on each side.
    virtual void ShadowSize(RECT& R);
    // True when it set a new region (an equal one is not set again).
    bool UpdateRegion(bool Repaint);
    void UpdateBorderForm(bool Active);

    // ---- Animations, thumbnails and border dragging ----
    bool StartRestoreAnimation();
    void StartMoveBlending();
    void RefreshMDIParent(bool Repaint);
    void LockRedraw(bool WithParent);
    void UnlockRedraw(bool WithParent);
    void StartBorderDrag(int X, int Y);
    void StopBorderDrag(int X, int Y);
    void DrawDragFrame(int X, int Y);

    // ---- Client painting and auxiliary windows ----
    void HandlePaint(TMessage& Message);
    void PaintClient(HDC DC);
    void PaintClientBackground(HDC DC, bool Notify);
    void HandleGetMinMaxInfo(TMessage& Message);
    void HandleInitMenuPopup(TMessage& Message);
    void MDIChildItemClick(TObject* Sender);
    void ShowCaptionCover(int Height);
    void HideCaptionCover();
    void NewCaptFormProc(TMessage& Message);
    void CaptFormPaint(TObject* Sender);
    void MdiIcoFormPaint(TObject* Sender);
    void NotifySkinEditor(HWND Handle);
    // WM_PRINT: the whole skinned form (frame from the cache, client
    // background, graphic controls, the MDI client, OnPaint) into the DC in
    // WParam. Result stays 0; the old procedure is not called.
    void HandlePrint(TMessage& Message);
    // The answer to SM_SKINCMD scmGetBgInfo (the record at LParam).
    void HandleGetBgInfo(TMessage& Message);
    // "acMDIIcons": shown from WM_ENTERMENULOOP (ShowMDIIcons) to
    // WM_EXITMENULOOP (HideMDIIcons) of an MDI main form with a maximized
    // child; nothing otherwise.
    void ShowMDIIcons();
    void HideMDIIcons();

    // ---- Hit-testing ----
    int HitTest(TMessage& Message);
    // The window procedure's mouse actions and system commands (bodies in
    // ProviderMouse.cpp). Each decides itself whether the old procedure runs.
    // WM_NCLBUTTONDOWN: the hit code in WParam (-1: ask the border window).
    void HandleNCLButtonDown(TMessage& Message);
    // WM_NCLBUTTONUP and WM_LBUTTONUP: a press of a caption button acts here.
    void HandleButtonUp(TMessage& Message);
    // WM_SYSCOMMAND.
    void HandleSysCommand(TMessage& Message);

    // ---- The system menu (its class comes with the system menu) ----
    // Makes SystemMenu for the form when there is none.
    void CreateSystemMenu();
    void UpdateSystemMenuItems(bool Full);
    void UpdateSystemMenuGlyphs();

protected:
    // For stand-ins that take a provider's place over a form without
    // skinning it: only the fields' defaults are set; no owner check, no
    // window procedure is taken over, no skin data is made.
    struct Detached {};
    TsSkinProvider(TComponent* AOwner, Detached);

    void Loaded() override;
    // What a component inserted into or removed from the form's tree is
    // (a skin manager, a windowed control) is asked here, where it is
    // whole; Notification only drops links.
    void WholeNotification(TComponent* AComponent, TOperation Operation) override;

private:
    // Create past the owner checks: Empty when another provider serves the
    // form; Deferring for CreateRT.
    TsSkinProvider(TComponent* AOwner, bool Deferring, bool Empty);
    // Steps 6 to 8 of Create: the fields' defaults and the owned parts.
    void InitFields();
    // Step 9: takes the form's window procedure over.
    void Attach();
    void AfterConstruction();
    // The form's part of destruction (once).
    void Detach();
    void InitMenusOf(TComponent* Owner, bool A);
    bool FormVisible() const;
    // The adapter's and the MDI object's operations (they come with their
    // classes).
    void AdapterAddNewItem(TWinControl* Control);
    void AdapterWndProc(TMessage& Message);
    void ConnectMDIForm();
    void RemoveAdapter();
    void SendToAdapter(const TMessage& Message);
    void UpdateFormScrollHook();
    void UpdateSysMenuStyle(bool Active);
    bool Designing() const { return HasState(csDesigning); }

    std::unique_ptr<TsCommonData> ownCommonData_;
    // The menu line's item the skinned menus left hot, and its place on
    // the form's window.
    TMenuItem* hotLineItem_ = nullptr;
    RECT hotLineRect_{};
    // The form's window procedure was taken over (and must be given back).
    bool attached_ = false;
    bool detached_ = false;
};

// The layered window of a skinned form's (or dialog's) extended borders and
// shadow: a non-activating tool window around the owner that shows the
// owner's frame cache (frame, title, shadow) with per-pixel alpha, with a
// hole over the owner's client area. Its behaviour is in BorderWindow.cpp.
class TacBorderForm : public TPersistent {
public:
    // For stand-ins: no owner and no window.
    TacBorderForm() = default;
    // Create: the owner is a provider (sp) or a dialog hook; makes the
    // window (CreateNewForm). The owner sets SkinData afterwards.
    explicit TacBorderForm(TsSkinProvider* AOwner);
    explicit TacBorderForm(TacDialogWnd* AOwner);
    ~TacBorderForm() override;

    // The border window itself, owned.
    TOwnedComponent<TForm> AForm;
    // The border window's owner window before it was set to the owner.
    HWND ParentHandle = nullptr;
    // The border window's window procedure before the border's own took over.
    TWndMethod OldBorderProc;
    // Re-entry guard of UpdateExBordersPos; also set while a hide animation
    // holds the window.
    bool ExBorderShowing = false;
    // A mouse message over the shadow is being passed to the window beneath.
    bool acInMouseMsg = false;
    // Kept for the owner's painter.
    std::unique_ptr<TBitmap> ShadowTemplate;
    // The owner: a provider, or else a dialog hook.
    TsSkinProvider* sp = nullptr;
    TacDialogWnd* DialogOwner = nullptr;
    // The skin data whose cache bitmap the window shows (the owner's).
    TsCommonData* SkinData = nullptr;

    // The owner's window: the provider's form window when it has one, else
    // the dialog window; null without owner.
    HWND OwnerHandle() const;
    // The owner's caption height (0 without owner).
    int CaptionHeight(bool CheckSkin) const;
    // The owner's FormState bits (a provider's or a dialog's).
    uint32_t OwnerFormState() const;
    // The owner's menu-line height (0 for a dialog).
    int MenuHeight() const;
    // The caption icon's rectangle in frame coordinates.
    RECT IconRect() const;
    // The manager's shadow widths per side.
    RECT ShadowSize() const;
    // Where the owner's window starts inside the border window.
    int OffsetX();

    // The owner's whole-frame painter.
    virtual void PaintAll();
    // Stops the owner's caption-button fades, which hold this window.
    void KillAnimations();
    // The border window's region for that size (0, 0: the present size).
    virtual HRGN MakeRgn(int NewWidth, int NewHeight);
    virtual void CreateNewForm();
    // Where the owner's window starts inside the border window, vertically.
    virtual int OffsetY();
    // Places and (with Redraw) repaints the border window at that alpha.
    virtual void UpdateExBordersPos(bool Redraw, BYTE Blend);

    // The border window's window procedure.
    void BorderProc(TMessage& Message);
    // The hit code at the message's screen point: a caption button, an edge,
    // the caption, the icon, the menu line, the size grip, or -1.
    int Ex_WMNCHitTest(TMessage& Message);
    // Sets the cursor of the edge under the mouse; false when not handled.
    bool Ex_WMSetCursor(TMessage& Message);
    // Whether the message's point lies over the shadow margins.
    bool MouseAboveTheShadow(const TMessage& Message);
    // A press on the caption moves a provider's form translucently.
    bool MovesWithBlending();
    // WM_WINDOWPOSCHANGING while the form moves with blending: the window
    // snaps to the work area's edges.
    void SnapWhileBlending(WINDOWPOS& Pos);

private:
    // The owner's caption-button rules: a provider's system menu, or the
    // dialog's own.
    TCaptionButtonRules OwnerButtonRules();
    // The owner's client area into the image while the owner animates: a
    // provider's controls, a dialog's window.
    void PaintOwnerClient(TBitmap* Cache);
    int FindButton(POINT P);
    void StretchOnDoubleClick(int HitCode);
    // The owner's hot caption button (0 none).
    void SetHotHT(int HitCode);
    void KeepBesideStayOnTopForm();
    bool HoldForHiding(const TMessage& Message);
    void PassToWindowBeneath(TMessage& Message);
};

// The provider of the MDI main form; null until a provider hooks an MDI
// main form.
extern TsSkinProvider* MDISkinProvider;
// The provider of the MDI child that is active or being maximized.
extern TsSkinProvider* ChildProvider;
// The program was started with "/acpreview" as its first parameter.
extern bool PreviewMode;
// The form handle handed to the skin editor once; null until then.
extern HWND PreviewWindow;
// A caption button was pressed with the mouse; a release acts only while set.
extern bool CaptionButtonPressed;
// An MDI child is being created while the active MDI child is maximized.
extern bool MaxChildCreating;

// Repaints the form's frame at once, outside WM_NCPAINT.
void RepaintFormFrame(TsSkinProvider* Provider);

// Preview mode: "/acpreview" exactly, as the first of the program's
// parameters.
bool IsPreviewCommandLine(const std::vector<std::wstring>& Params);

// The caption icon's size for a caption height: 1 up to 8, 8 up to 16,
// else 16.
int IconSizeFor(int H);
// The rows of a menu line whose first item's bottom (screen) is ItemBottom
// while the client area starts at ClientTop: 1 unless the client starts
// below the item; then one more row for each whole menu height between.
int MenuRowsFor(int ItemBottom, int ClientTop, int MenuRowHeight);
