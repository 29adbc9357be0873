// The hooks of windows whose children must show through: group boxes
// (TacGroupBoxWnd: the parent's background under the caption band, the
// section's frame from half the caption height down, the caption), panels
// (TacPanelWnd: the section over the whole panel, painted on erase, the
// border band in the non-client area), plain transparent backgrounds
// (TacTransPanelWnd) and a dialog's size grip (TacSizerWnd). Each copies
// its cache to the window except where child windows or opaque child
// controls lie.
#pragma once

#include <windows.h>

#include <string>

#include "skin/hooks/ControlHooks.h"

class TCanvas;
class TCustomPanel;

class TacGroupBoxWnd : public TacMainWnd {
public:
    TacGroupBoxWnd() = default;

    void Create(HWND AHandle, TsCommonData* ASkinData, TsSkinManager* ASkinManager, const std::wstring& SkinSection,
                bool Repaint) override;
    void acWndProc(TMessage& Message) override;

    // The caption band in window coordinates (measured in the window font).
    RECT CaptionRect();
    void PrepareCache();
    void WriteText(RECT R);
    // WM_PAINT, WM_NCPAINT or (LParam 1) the print path with the DC in
    // WParam.
    void AC_WMPaint(TMessage& Message);

private:
    // The font the caption is measured and written in.
    HFONT CaptionFont() const;
    // The parent's background under R of the cache.
    void PutParentBackground(const RECT& R);
};

class TacPanelWnd : public TacMainWnd {
public:
    TacPanelWnd() = default;

    // Fields in their fixed order.
    // The owner control when it is a toolkit panel; null for a foreign window.
    TCustomPanel* Panel = nullptr;

    void Create(HWND AHandle, TsCommonData* ASkinData, TsSkinManager* ASkinManager, const std::wstring& SkinSection,
                bool Repaint) override;
    void acWndProc(TMessage& Message) override;
    virtual void PrepareCache();
    // Paints the client part of the cache into aDC (a window DC when null).
    virtual void AC_WMPaint(HDC& aDC);
    void AC_WMNCPaint(HDC aDC);
    void WriteText(RECT R, TCanvas* aCanvas, HDC aDC);

private:
    // Whether the panel gets the skinned handling (a toolkit panel that
    // accepts controls).
    bool HandlesPanel() const;
    // The width of the border band: (window width - client width) div 2.
    int BorderBand() const;
};

class TacTransPanelWnd : public TacMainWnd {
public:
    TacTransPanelWnd() = default;

    void acWndProc(TMessage& Message) override;
    // The prepared cache copied to the window except over child windows.
    virtual void AC_WMPaint(TMessage& Message);
};

class TacSizerWnd : public TacMainWnd {
public:
    TacSizerWnd() = default;

    void acWndProc(TMessage& Message) override;
    void AC_WMPaint(const TMessage& Message);
};

// The section a toolkit panel takes from its bevels when none is given:
// "GROUPBOX" for a lowered outer bevel with a raised inner one or the
// reverse, "PANEL_LOW" for another lowered outer bevel, "PANEL" for another
// raised one, else "PANEL_LOW" with a border style and "CHECKBOX" without.
std::wstring PanelSectionOfBevels(int BevelOuter, int BevelInner, bool HasBorderStyle);
