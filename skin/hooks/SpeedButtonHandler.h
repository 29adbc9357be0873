// The speed-button handler: a toolkit-style speed button ("TSpeedButton", a
// graphic control read through what it publishes) has no window, so the
// handler takes over the control's WindowProc and paints the button's face,
// caption and glyph from its skin data whenever the control is asked to
// paint; every other message goes on to the control's own handler.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "toolkit/core/Messages.h"
#include "toolkit/core/Object.h"
#include "toolkit/graphics/DrawHelpers.h"
#include "toolkit/windows/Control.h"

class TBitmap;
class TsCommonData;
class TsSkinManager;
class TacSpeedButtonRelay;

// A speed button's "Layout" and "State" are the toolkit's TButtonLayout and
// TButtonState.

class TacSpeedButtonHandler : public TObject {
public:
    // Fields in their fixed order (the first five are reserved).
    RECT WndRect{};
    SIZE WndSize{};
    POINT WndPos{};
    RECT ParentRect{};
    HWND ParentWnd = nullptr;
    TControl* Ctrl = nullptr;
    TWndMethod OldWndProc;
    void* OldProc = nullptr;
    TsSkinManager* SkinManager = nullptr;
    TsCommonData* SkinData = nullptr;
    bool Destroyed = false;
    void* NewWndProcInstance = nullptr;

    TacSpeedButtonHandler(TControl* Btn, TsCommonData* ASkinData, TsSkinManager* ASkinManager,
                          const std::wstring& SkinSection, bool Repaint);
    ~TacSpeedButtonHandler() override;
    TacSpeedButtonHandler(const TacSpeedButtonHandler&) = delete;
    TacSpeedButtonHandler& operator=(const TacSpeedButtonHandler&) = delete;

    virtual void acWndProc(TMessage& Message);

    LRESULT CallPrevWndProc(TControl* Ctrl, UINT Msg, WPARAM WParam, LPARAM& LParam);
    void AC_WMPaint(TMessage& Message);
    void PrepareCache();
    void DrawCaption();
    void DrawGlyph();
    std::wstring Caption() const;
    RECT ImgRect();
    int GlyphHeight() const;
    int GlyphWidth() const;
    RECT CaptionRect();
    SIZE TextRectSize();
    void DoDrawText(RECT& Rect, UINT Flags);
    int CurrentState() const;
    // The section the face is painted from: the skin data's, or "BUTTON"
    // when the skin has no such section (as a spin control's missing section
    // is painted); -1 and an empty name when the skin has neither.
    int FaceIndex(std::wstring& Section) const;
    // Whether the handler is the control's WindowProc now.
    bool HandlerInstalled() const;

private:
    friend class TacSpeedButtonRelay;
    void ControlGone();
    // scmRemoveSkin's last step: the control's own WindowProc back.
    void GiveBack();
    void CallPrevious(TMessage& Message);
    void RepaintVisible();
    TBitmap* Glyph() const;
    int IntProp(const wchar_t* Name, int Missing) const;
    // The relay in the control's WindowProc (owned by the control).
    TacSpeedButtonRelay* relay_ = nullptr;
};

// A handler over Btn, owned by the caller (the control adapter).
inline std::unique_ptr<TacSpeedButtonHandler> MakeSpeedButtonHandler(TControl* Btn, TsCommonData* ASkinData,
                                                                     TsSkinManager* ASkinManager,
                                                                     const std::wstring& SkinSection, bool Repaint) {
    return std::make_unique<TacSpeedButtonHandler>(Btn, ASkinData, ASkinManager, SkinSection, Repaint);
}
