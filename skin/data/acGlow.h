// Glows: a soft halo around a control or caption button while the mouse is
// over it, shown as a borderless, click-through layered window just above
// the control's window, and the global list through which the skin data and
// the form skin provider show and hide glows by index.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "toolkit/windows/Forms.h"

class TBitmap;
class TsSkinManager;

class TacGlowEffect : public TObject {
public:
    TacGlowEffect();
    // Gives the window its own procedure back; frees it at once while the
    // manager is being destroyed, else releases it (freed after the pending
    // messages).
    ~TacGlowEffect() override;

    // A new black 32-bit AlphaBmp with the glow mask (state 0) drawn over it.
    virtual void CreateAlphaBmp(int width, int height);
    int IntBorderWidth() const { return 2; }
    // The window's procedure: HTTRANSPARENT for WM_NCHITTEST, the rest to the
    // old procedure.
    void NewWndProc(TMessage& message);
    // Makes and shows the halo window (nothing when it exists). R: the
    // control in screen coordinates; RealRect: its visible part, relative to
    // the control. Alpha has no effect: the image's own alpha shows.
    void Show(const RECT& r, const RECT& realRect, int alpha, HWND wndHandle);

    TsSkinManager* SkinManager = nullptr;
    int MaskIndex = -1;
    int Margin = 0;
    TForm* Wnd = nullptr;  // owned
    std::unique_ptr<TBitmap> AlphaBmp;
    TWndMethod OldWndProc;
};

// A glow's index in the list is its identifier; freed glows leave empty
// slots until the list is cleared.
using TacGlowEffects = std::vector<std::unique_ptr<TacGlowEffect>>;
extern TacGlowEffects GlowEffects;

// How glow windows are shown: source over, constant alpha 255, per-pixel alpha.
extern BLENDFUNCTION GlowBlend;

// The new glow's index, or -1 without layered windows or without a mask
// named maskName + "0" in the section. Manager nil: the default manager.
int ShowGlowEffect(const RECT& r, const RECT& realRect, const std::wstring& skinSection, const std::wstring& maskName,
                   int margin, int alpha, HWND wndHandle, TsSkinManager* manager);
// Frees the glow at index; -1, an index beyond the list or an empty slot
// are ignored.
void HideGlowEffect(int index);
// Frees every glow; with restoreWindows each window first gets its own
// procedure back. The list becomes empty.
void ClearGlowEffects(bool restoreWindows);

// Start-up sets the blend description; the end clears and releases the list.
void InitializeAcGlow();
void FinalizeAcGlow();
