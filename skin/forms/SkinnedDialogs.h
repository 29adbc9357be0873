// What the form room (the border window, the snapshots, the show and hide
// animations, the caption-button fades and the form providers) asks of a
// skinned foreign dialog and of the dialog providers, which live in the room
// above it: one table, filled by ConnectDialogProviders
// (skin/dialogs/DialogProviderAnswers.cpp) when the library starts. The
// helpers below call it; a dialog exists only once that room has answered.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>

#include "toolkit/core/Component.h"

class TForm;
class TacBorderForm;
class TacDialogWnd;
class TacProvider;
class TsCommonData;

// Which caption buttons a window shows and which of their commands it
// allows.
struct TCaptionButtonRules {
    bool close = false, max = false, min = false;
    bool enabledMax = false, enabledMin = false, enabledRestore = false;
};

struct TSkinnedDialogs {
    // --- One skinned dialog (its dialog window hook).
    HWND (*handle)(const TacDialogWnd* Dlg) = nullptr;
    TsCommonData* (*skinData)(const TacDialogWnd* Dlg) = nullptr;
    std::unique_ptr<TacBorderForm>& (*borderForm)(TacDialogWnd* Dlg) = nullptr;
    TOwnedComponent<TForm>& (*coverForm)(TacDialogWnd* Dlg) = nullptr;
    // The timer of the dialog's blended move; null while none runs.
    TComponent* (*moveTimer)(TacDialogWnd* Dlg) = nullptr;
    // Repaints the dialog's cache when it changed.
    void (*paintAll)(TacDialogWnd* Dlg) = nullptr;
    // Distance from the window's edge to the client area, extended border
    // and shadow included.
    int (*offsetX)(TacDialogWnd* Dlg) = nullptr;
    int (*offsetY)(TacDialogWnd* Dlg) = nullptr;
    void (*shadowSize)(TacDialogWnd* Dlg, RECT& R) = nullptr;
    int (*captionHeight)(TacDialogWnd* Dlg, bool CheckSkin) = nullptr;
    // Prints the dialog's visible child windows into DC, each at its offset
    // in the client area.
    void (*printControls)(TacDialogWnd* Dlg, HDC DC) = nullptr;
    // What the border window asks of its dialog: the dialog's FormState
    // bits, its caption icon's place in the frame, the number of its
    // caption button under a frame point (close, maximize, minimize, help,
    // each counted when shown; 0 none), its button rules, its hot button
    // (repainted) and stopping its caption-button fades.
    uint32_t (*formState)(const TacDialogWnd* Dlg) = nullptr;
    RECT (*iconRect)(TacDialogWnd* Dlg) = nullptr;
    int (*buttonAt)(TacDialogWnd* Dlg, POINT P) = nullptr;
    TCaptionButtonRules (*buttonRules)(TacDialogWnd* Dlg) = nullptr;
    void (*setHotButton)(TacDialogWnd* Dlg, int HitCode) = nullptr;
    void (*killAnimations)(TacDialogWnd* Dlg) = nullptr;

    // --- The dialog providers.
    // Gives Wnd a provider when the skinning rules allow it.
    bool (*skinNewWindow)(HWND Wnd) = nullptr;
    // The window of an entry of DialogProviderList; null for a freed entry.
    HWND (*providerWindow)(const TacProvider* Provider) = nullptr;
};

TSkinnedDialogs& SkinnedDialogs();

inline HWND DialogHandle(const TacDialogWnd* Dlg) { return SkinnedDialogs().handle(Dlg); }
inline TsCommonData* DialogSkinData(const TacDialogWnd* Dlg) { return SkinnedDialogs().skinData(Dlg); }
inline std::unique_ptr<TacBorderForm>& DialogBorderForm(TacDialogWnd* Dlg) { return SkinnedDialogs().borderForm(Dlg); }
// Null for a freed entry of DialogProviderList, or before the dialogs'
// room has answered.
inline HWND DialogProviderWindow(const TacProvider* Provider) {
    return Provider && SkinnedDialogs().providerWindow ? SkinnedDialogs().providerWindow(Provider) : nullptr;
}
// Offers a new window to the creation hook's skinning rules (an MDI main
// form or child that has no provider yet).
inline bool OfferNewWindow(HWND Wnd) { return SkinnedDialogs().skinNewWindow && SkinnedDialogs().skinNewWindow(Wnd); }
