// The list-like hooks: descendants of the edit hook that skin list views
// (with the painting of their header control), grids (through the grids'
// published colour properties) and tree views, and the hook of another
// library's grids. They keep the edit hook's frame, scroll bars and colours.
//
// The toolkit has no list view, tree view or grid of its own: such controls
// are recognised by class name and read through the names they publish.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include <string>

#include "skin/hooks/EditHooks.h"

// The view of a list view.
enum TViewStyle { vsIcon, vsSmallIcon, vsList, vsReport };
// The drawing style of a toolkit grid.
enum TGridDrawingStyle { gdsClassic, gdsThemed, gdsGradient };

class TacListViewWnd : public TacEditWnd {
public:
    TacListViewWnd() = default;
    ~TacListViewWnd() override;

    // Fields in their fixed order.
    // The header window (class "SysHeader32") whose procedure the hook
    // replaced; null when none.
    HWND FhWndHeader = nullptr;
    // The procedure bound to this hook that calls HeaderWndProc; made by
    // Create, released by RestoreStdParams.
    WNDPROC FhHeaderProc = nullptr;
    // The header's previous procedure.
    WNDPROC FhDefHeaderProc = nullptr;
    // The header item pressed with the left button, -1 none.
    int FPressedColumn = -1;
    // The header item under the mouse, -1 none.
    int HoverColIndex = -1;
    // Height of the header items, noted while painting.
    int ListLineHeight = 0;
    // Set when the header gets a left-button press; nothing reads it.
    bool FFlag = false;

    void Create(HWND AHandle, TsCommonData* ASkinData, TsSkinManager* ASkinManager, const std::wstring& SkinSection,
                bool Repaint) override;
    void SaveStdParams() override;
    void RestoreStdParams() override;
    void SetSkinParams() override;
    void acWndProc(TMessage& Message) override;

    // The header's window procedure while hooked.
    void HeaderWndProc(TMessage& Message);
    // The header's items in display order, the rest as an empty button
    // (report view only). DC 0: the header's own paint DC.
    void PaintHeader(HDC DC);
    // One column (cIndex: the header item; -2 an empty button) into
    // ControlRect of DC (0: a DC of the header window).
    void ColumnSkinPaint(const RECT& ControlRect, int cIndex, HDC DC);
    // The rectangle of the item at display position Index.
    RECT GetHeaderColumnRect(int Index) const;
    // The display position whose rectangle holds the screen point P, -2
    // when none.
    int HeaderColumnAtPoint(POINT P) const;

    int AllColWidth() const;
    bool HotTrack() const { return true; }
    TViewStyle ViewStyle() const;

private:
    void HookHeader(HWND Header);
    void UnhookHeader();
    void ThumbScroll(TMessage& Message, bool Vertical);
    // The bound header procedure exists (from Create to RestoreStdParams).
    bool headerProcMade_ = false;
    // The list view window's own colours, saved beside the owner control's
    // (StdColor, StdFontColor, which the edit hook gives back to the
    // control).
    COLORREF stdBkColor_ = CLR_NONE;
    COLORREF stdTextBkColor_ = CLR_NONE;
    bool stdSaved_ = false;
};

class TacGridWnd : public TacEditWnd {
public:
    TacGridWnd() = default;

    // The grid's own values saved by SaveStdParams (colours as RGB; 0 when
    // the grid has no such property), in their fixed order.
    TColor FixedColor = 0;
    TColor FooterColor = 0;
    TColor FooterCellColor = 0;
    TColor TitleFontColor = 0;
    TColor TitleColor = 0;
    TColor IndColor = 0;
    TColor SelectionColor = 0;
    TColor SelectionTextColor = 0;
    TColor GridLineColor = 0;
    TColor GridFixedLineColor = 0;
    TColor FixedGradientFrom = 0;
    TColor FixedGradientTo = 0;
    TColor FixedGradientMirrorFrom = 0;
    TColor FixedGradientMirrorTo = 0;
    TGridDrawingStyle DrawingStyle = gdsClassic;

    void SaveStdParams() override;
    void RestoreStdParams() override;
    void SetSkinParams() override;
    void acWndProc(TMessage& Message) override;

protected:
    bool KeepsVisualStyles(bool Repaint) const override {
        (void)Repaint;
        return true;
    }
    bool MakesOwnerOpaque() const override { return false; }
};

class TacTreeViewWnd : public TacEditWnd {
public:
    TacTreeViewWnd() = default;

    void RestoreStdParams() override;
    void SetSkinParams() override;
    void acWndProc(TMessage& Message) override;
};

// The hook of another library's grids: the grid hook's procedure unchanged.
class TacGridEhWnd : public TacGridWnd {
public:
    TacGridEhWnd() = default;
};

// Whether a toolkit control is a list view, a tree view or a grid, by its
// class name (the toolkit has none of its own).
bool IsToolkitListView(const TControl* Control);
bool IsToolkitTreeView(const TControl* Control);
bool IsToolkitGrid(const TControl* Control);
