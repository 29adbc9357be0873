// The bar hooks: TacToolBarWnd repaints a dialog's common-control tool bar
// button by button from the skin; TacToolBarVCLWnd skins a toolkit-style
// tool bar ("TToolBar", read through what it publishes) by taking over its
// two advanced custom-draw events; TacStatusBarWnd repaints a status bar
// (toolkit-style "TStatusBar" or a foreign one) with a panel mask, dividers
// and the panel texts. Also the event types those toolkit-style bars
// publish, and the two-line caption rule of dialog tool-bar buttons.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "skin/hooks/ControlHooks.h"
#include "skin/painting/CustomDrawState.h"
#include "toolkit/core/Events.h"

class TBitmap;
class TCanvas;
class TControl;
class TPersistent;
class TWinControl;

// ---- Events of the toolkit-style bars ---------------------------------------------

// The stage of a custom-draw notification.
enum TCustomDrawStage { cdPrePaint, cdPostPaint, cdPreErase, cdPostErase };

// What a tool button's custom draw may switch off (the bits of a set).
enum TTBCustomDrawFlag : unsigned {
    tbNoEdges = 1u << 0,
    tbHiliteHotTrack = 1u << 1,
    tbNoOffset = 1u << 2,
    tbNoMark = 1u << 3,
    tbNoEtchedEffect = 1u << 4,
};
using TTBCustomDrawFlags = unsigned;

// "OnAdvancedCustomDraw" of a tool bar: Sender, the area, the stage and
// whether the bar paints itself as well.
using TTBAdvancedCustomDrawEvent = TEvent<TPersistent*, const RECT&, TCustomDrawStage, bool&>;
// "OnAdvancedCustomDrawButton": Sender, the tool button, its draw state,
// the stage, the flags and whether the bar paints the button itself.
using TTBAdvancedCustomDrawBtnEvent =
    TEvent<TPersistent*, TControl*, TCustomDrawState, TCustomDrawStage, TTBCustomDrawFlags&, bool&>;
// "OnDrawPanel" of a status bar: Sender, the panel, its rectangle.
using TDrawPanelEvent = TEvent<TPersistent*, TPersistent*, const RECT&>;

// Tool button styles as a toolkit-style tool button publishes them ("Style").
enum TToolButtonStyle { tbsButton, tbsCheck, tbsDropDown, tbsSeparator, tbsDivider };
// Status panel styles ("Style" of a panel).
enum TStatusPanelStyle { psText, psOwnerDraw };

// ---- The two-line caption rule of dialog tool-bar buttons --------------------------

// A caption split into the two lines of a button of Width pixels; both
// empty when the caption is written as one text with word-break and end
// ellipsis. TextWidth measures a piece of text.
struct TToolBarCaptionLines {
    std::wstring Line1, Line2;
    bool TwoLines() const { return !Line1.empty() && !Line2.empty(); }
};
TToolBarCaptionLines SplitToolBarCaption(const std::wstring& Caption, int Width,
                                         const std::function<int(const std::wstring&)>& TextWidth);

// ---- Dialog tool bars ---------------------------------------------------------------

class TacToolBarWnd : public TacMainWnd {
public:
    TacToolBarWnd() = default;

    // Fields in their fixed order.
    RECT ClientRect{};
    int BorderWidth = 0;
    int HotBtn = -1;  // reserved

    void acWndProc(TMessage& Message) override;
    int Count();
    RECT ButtonRect(int Index);
    RECT GetButtonRect(int Index);
    void PrepareCache();
    void DrawButtons(TBitmap* Bmp);
    void DrawBtn(int Index, const RECT& R, HDC DC);
    void AC_WMPaint(TMessage& Message);
    void AC_WMPrint(TMessage& Message);
    void AC_WMNCPaint(TMessage& Message);

private:
    // The updating test of the paint paths; true while updating.
    bool CheckUpdating();
};

// ---- Toolkit-style tool bars ----------------------------------------------------------

class TacToolBarVCLWnd : public TacMainWnd {
public:
    TacToolBarVCLWnd() = default;
    ~TacToolBarVCLWnd() override;

    // Fields in their fixed order.
    TWinControl* ToolBar = nullptr;     // the "TToolBar", nil for other controls
    TControl* DroppedButton = nullptr;  // the "TToolButton" whose drop-down menu is open
    int HotButtonIndex = -1;

    void Create(HWND AHandle, TsCommonData* ASkinData, TsSkinManager* ASkinManager, const std::wstring& SkinSection,
                bool Repaint) override;
    void acWndProc(TMessage& Message) override;
    RECT DisplayRect();
    RECT GetButtonRect(int Index);
    int IndexByMouse(POINT MousePos);
    void PrepareCache();
    void RepaintButton(int Index);
    void WMNCPaint(HDC aDC);
    void OurAdvancedCustomDraw(TPersistent* Sender, const RECT& ARect, TCustomDrawStage Stage, bool& DefaultDraw);
    void OurAdvancedCustomDrawButton(TPersistent* Sender, TControl* Button, TCustomDrawState State,
                                     TCustomDrawStage Stage, TTBCustomDrawFlags& Flags, bool& DefaultDraw);

private:
    void SetEvents(bool Own);
    bool Flat() const;
    // The bar's "BorderWidth".
    int BarBorderWidth() const;
};

// ---- Status bars ------------------------------------------------------------------------

class TacStatusBarWnd : public TacMainWnd {
public:
    TacStatusBarWnd() = default;

    TWinControl* StatusBar = nullptr;  // the "TStatusBar", nil for a foreign bar

    void Create(HWND AHandle, TsCommonData* ASkinData, TsSkinManager* ASkinManager, const std::wstring& SkinSection,
                bool Repaint) override;
    void acWndProc(TMessage& Message) override;
    bool SimplePanel();
    int PartsCount();
    std::wstring PartText(int Index);
    RECT PartRect(int Index);
    void PaintPanels();
    void DrawPanel(int Index, const RECT& Rect);
    void InternalDrawPanel(int Index, const std::wstring& Text, const RECT& Rect);
    void DoDrawText(const std::wstring& Text, RECT& Rect, UINT Flags);
    void PrepareCache();
    void WMPaint(HDC aDC);
    void WMNCPaint(HDC aDC);

private:
    // The toolkit bar's panel Index ("Panels"), null when none.
    TPersistent* Panel(int Index);
};
