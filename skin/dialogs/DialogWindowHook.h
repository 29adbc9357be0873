// The hook of a foreign dialog window ("#32770"): it takes the dialog's
// non-client area over, paints a skinned frame and caption buttons from its
// cache bitmap, gives the dialog a region that follows the skin's corners,
// optionally puts a layered border window around it, and drops a skinned
// system menu. Its window procedure and region are in DialogWindowHook.cpp,
// the frame painting, hit-testing and caption buttons in DialogFrame.cpp.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "imaging/ThreadedTimer.h"
#include "skin/dialogs/DialogSystemMenu.h"
#include "skin/forms/sSkinProvider.h"
#include "skin/hooks/ScrollBarHook.h"
#include "toolkit/graphics/Bitmap.h"
#include "toolkit/graphics/GdiScopes.h"
#include "toolkit/graphics/GraphicsObjects.h"
#include "toolkit/windows/Forms.h"

class TacProvider;

// The frame kinds a dialog's styles give.
enum TacBorderStyle { acbsDialog, acbsSingle, acbsNone, acbsSizeable, acbsToolWindow, acbsSizeToolWin };

// Bits of TacDialogWnd::FormState.
constexpr uint32_t kdsBorderSizing = 0x0001;  // border window placed without scroll bars during WM_SIZE
constexpr uint32_t kdsBlendMoving = 0x0080;   // moved with blending

// Set while a dialog hook sets its window's region (its WM_NCPAINT then
// paints no frame and computes no region).
extern bool SettingDialogRegion;
// A dialog caption button was pressed and not yet released; set by
// SetPressedHT, cleared by SetHotHT. Shared by all dialogs of the thread.
extern bool DialogButtonPressed;

// The border style of a dialog's styles: acbsNone for a popup without the
// full caption, acbsSizeable with a sizing frame, acbsDialog with a modal
// frame, acbsSingle otherwise.
TacBorderStyle DialogBorderStyle(LONG Style);

class TacDialogWnd : public TacScrollWnd {
public:
    // A bare hook; Create binds it (MakeHook<TacDialogWnd>).
    TacDialogWnd() = default;
    ~TacDialogWnd() override;

    // ---- Fields in their fixed order ----
    // One-pixel-high rectangles of the frame corners' transparent pixels.
    std::vector<RECT> ArOR;
    // Hit code of the hot or pressed caption button (0 none; 8, 9, 20, 21),
    // or 2 caption, 3 system icon.
    int CurrentHT = 0;
    bool FFormActive = true;
    // WM_PAINT is only validated, not passed on (cleared when the provider
    // hooks an edit, list box or combo box of the dialog).
    bool FWMPaintForbidden = false;
    // Index of the skin's "CAPTION" section; -1 none.
    int FCaptionSkinIndex = -1;
    // The timer of the translucent move, only while moving (a TacMoveTimer).
    TOwnedComponent<TacThreadedTimer> MoveTimer;
    // The child windows were hooked at the first WM_ERASEBKGND.
    bool Initialized = false;
    // Snapshot window shown over the dialog during its hide animation.
    TOwnedComponent<TForm> CoverForm;
    // The layered border window when the skin uses extended borders.
    std::unique_ptr<TacBorderForm> BorderForm;
    TsCaptionButton ButtonMin, ButtonMax, ButtonClose, ButtonHelp;
    // The client rectangle at the last WM_SIZE.
    RECT LastClientRect{};
    // The dialog's small icon on clFuchsia; the dialog's icon (not owned:
    // the dialog's WM_GETICON answer).
    std::unique_ptr<TBitmap> TitleGlyph;
    HICON TitleIcon = nullptr;
    // The system caption font.
    std::unique_ptr<TFont> TitleFont;
    // kdsBlendMoving, kdsBorderSizing.
    uint32_t FormState = 0;
    // The dialog's styles as InitParams read them (WS_SYSMENU kept here).
    LONG dwStyle = 0;
    LONG dwExStyle = 0;
    // The region is recomputed at the next frame paint.
    bool RgnChanged = true;
    TacBorderStyle BorderStyle = acbsSingle;
    // 32-bit copy of the cache's caption band before the buttons were
    // painted; the background a single button repaint puts back.
    std::unique_ptr<TBitmap> TitleBG;
    std::unique_ptr<TBitmap> TempBmp;
    // Nothing makes an adapter for a dialog: stays null.
    std::unique_ptr<TacCtrlAdapter, TacAdapterDeleter> Adapter;
    TOwnedComponent<TacSystemMenu> SystemMenu;
    // The provider that made the hook.
    TacProvider* Provider = nullptr;
    // The brush answered to WM_CTLCOLORDLG: one per hook, made again when the
    // skin changes.
    UniqueBrush DialogBrush;

    // ---- Life cycle and window procedure (DialogWindowHook.cpp) ----
    void Create(HWND AHandle, TsCommonData* ASkinData, TsSkinManager* ASkinManager, const std::wstring& SkinSection,
                bool Repaint) override;
    void acWndProc(TMessage& Message) override;
    // The dialog leaving the hook gets its WS_SYSMENU back and loses the
    // region the hook gave it.
    void RestoreStdParams() override;
    // Takes over the provider that made the hook, freed while the hook
    // handles a message: it is freed when the hook is deleted.
    void KeepGoneProvider(TacProvider* Gone);
    // Reads the styles, decides the border style, prepares the icon, the
    // buttons and the caption font, and takes WS_SYSMENU off the dialog.
    void InitParams();

    void Ac_WMPaint(TMessage& Msg);
    void Ac_WMNCPaint(TMessage& Message);
    void Ac_WMNCActivate(TMessage& Message);
    void Ac_WMActivate(TMessage& Message);
    void Ac_DrawStaticItem(TMessage& Message);

    // ---- Metrics (DialogWindowHook.cpp) ----
    // 0 unless the style has the full WS_CAPTION or the dialog is minimized.
    virtual int CaptionHeight(bool CheckSkin);
    int HeaderHeight();
    int BorderHeight();
    // The shadow's width on each side (empty without border window).
    virtual void ShadowSize(RECT& R);
    // Distance from the window's edge to its client area, extended border
    // and shadow included.
    virtual int OffsetX();
    virtual int OffsetY();
    bool FormActive() const { return FFormActive; }

    // ---- Button rules (also the system menu's) ----
    bool VisibleClose();
    bool VisibleMax();
    bool VisibleMin();
    bool VisibleHelp();
    bool VisibleRestore();
    bool EnabledClose();
    bool EnabledMax();
    bool EnabledMin();
    bool EnabledRestore();

    // ---- Adapter and children ----
    void SendToAdapter(const TMessage& Message);
    void AdapterRemove();
    static void SendToChildWindows(HWND Wnd, TMessage& Message);

    // ---- Border window and region (DialogWindowHook.cpp) ----
    void UpdateDialogBorderForm(bool Use);
    void MakeRegionRects();
    HRGN CreateFrameRegion(int X, int Y);
    virtual void SetFrameRegion(bool Redraw);

    // ---- Moving with blending (DialogWindowHook.cpp) ----
    // Runs the whole move (the system's move loop) and ends it. The loop
    // serves the dialog's messages: a dialog destroyed meanwhile is left
    // alone, one whose hook was taken off (the skin went) is given back as
    // it was before the move, where the move took it.
    void StartDialogMoveBlending();
    void EndDialogMoveBlending();
    // The move's timer stops and the move's state ends (the dialog went, or
    // its skin did).
    void StopDialogMoveBlending();

    // ---- Frame painting and caption buttons (DialogFrame.cpp) ----
    // Repaints the cache when BGChanged; creates or resizes it.
    virtual void PaintAll();
    void MakeTitleBG();
    // Copies the frame strips of the cache onto a window DC (no border window).
    void PaintCaption(HDC DC);
    // Copies the client part of the cache onto DC.
    void PaintForm(HDC& DC, bool SendUpdated);
    void PrepareTitleGlyph();
    void UpdateIconsIndexes();
    int SysButtonWidth(const TsCaptionButton& Btn);
    int ButtonHeight(int Index);
    int TitleBtnsWidth();
    int BarWidth(int i);
    RECT IconRect();
    void PaintBorderIcons();
    // Places and paints one button; Image < 0 places without painting.
    void PlaceCaptionButton(TsCaptionButton& Button, int Image, bool Enabled);
    // The title band, icon and caption text into the cache (part of PaintAll).
    void PaintTitle();
    void DrawTitleIcon();

    // ---- Hit-testing and button states (DialogFrame.cpp) ----
    void Ac_WMNCHitTest(TMessage& Message);
    int HTProcess(TMessage& Message);
    // 1 the close button, then counting the visible maximize, minimize and
    // help buttons; 0 none.
    int ButtonAtPos(int X);
    bool AboveBorder(TMessage& Message);
    POINT CursorToPoint(int x, int y);
    void SetHotHT(int i, bool Repaint = true);
    void SetPressedHT(int i);
    void RepaintButton(int i);
    void Ac_WMNCLButtonDown(TMessage& Message);
    void Ac_WMLButtonUp(TMessage& Message);
    // Drops the system menu at a screen point.
    void DropSysMenu(int x, int y);
    void KillAnimations();
    // The button of a hit code (8, 9, 20, 21); null for any other.
    TsCaptionButton* ButtonOfHT(int HitCode);

private:
    // WM_SIZE with a border window.
    void SizeWithBorderForm(TMessage& Message);
    // The end of a blended move whose skin went during the move (the hook
    // left the dialog, which lives).
    void EndMoveWithoutSkin();
    // What a blended move's start found: how the dialog was layered, and
    // its place against its border window.
    struct TMoveStart {
        bool layered = false;
        COLORREF key = 0;
        BYTE alpha = 255;
        DWORD flags = 0;
        POINT offset{};
    };
    TMoveStart moveStart_;
    // The children are hooked (again) by the provider.
    void HookChildWindows();
    // The hook gave the dialog its region.
    bool regionSet_ = false;
    // The provider freed while the hook handled a message (KeepGoneProvider).
    TOwnedComponent<TComponent> goneProvider_;
};

// The dialog hook of a hooked window; null when it has none.
TacDialogWnd* GetDialogHook(HWND Wnd);

// The hook's skin manager: its own, else its skin data's (DialogFrame.cpp).
TsSkinManager* DialogManagerOf(TacDialogWnd* hook);
// A mask of "GLOBALINFO", else of the dialog's own section; -1 without a
// manager.
int DialogGlobalOrOwnMask(TacDialogWnd* hook, const wchar_t* name);
