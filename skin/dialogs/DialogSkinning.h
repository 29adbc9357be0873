// The skinning of foreign dialog windows: the provider that skins one
// dialog window (or a toolkit form without a provider of its own) and the
// dialog window hook it makes (DialogWindowHook.h).
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "skin/dialogs/DialogWindowHook.h"
#include "skin/hooks/ControlHooks.h"
#include "toolkit/core/Component.h"
#include "toolkit/windows/Forms.h"

// Prints every visible child window of Wnd into DC, recursively, each at
// its offset in its parent's client area (TacProvider::PrintHwndControls
// without a provider).
void PrintChildWindows(HWND Wnd, HDC DC);

// What skins one foreign dialog window (or a toolkit form without a
// provider of its own).
class TsSkinManager;

class TacProvider : public TComponent {
public:
    explicit TacProvider(TComponent* owner);
    // Takes the provider out of DialogProviderList; a provider of a foreign
    // dialog frees its children's hooks and its dialog hook. A dialog
    // provider goes through FreeDialogProvider.
    ~TacProvider() override;

    // ---- Fields in their fixed order ----
    // Reserved: nothing sets or reads it.
    TForm* FForm = nullptr;
    // The dialog has WS_EX_LEFTSCROLLBAR (right-to-left layout).
    bool BiDiLeft = false;
    // The dialog window (what a broadcast to the providers reaches).
    HWND CtrlHandle = nullptr;
    // The skin provider made for a toolkit form (owned by the form); null
    // for a foreign dialog.
    TsSkinProvider* sp = nullptr;
    // The hook on the dialog window.
    THookOwner<TacDialogWnd> ListSW;
    // The hooks made on the dialog's child windows.
    std::vector<THookOwner<>> acSkinnedCtrls;

    // Gives a toolkit form a skin provider made at run time.
    void InitForm(TCustomForm* Form);
    // Skins a foreign dialog: its dialog hook, its children's hooks, its
    // requested position; false (and out of DialogProviderList) when its
    // children could not be hooked.
    bool InitSkin(HWND aHandle);
    // Hooks one child window of the dialog by its class (DialogControlHook);
    // false only for a zero handle.
    bool AddControl(HWND aHwnd);
    // Moves the dialog to RequestedDialogPos when one is requested: when it
    // is skinned and again when it is shown (a message box places itself
    // while it initialises, after its creation).
    void MoveToRequestedPos();
    // Frees the hooks on the dialog's children, then the dialog hook: the
    // destructor's work, run early for a provider that must stay whole a
    // little longer than its hooks.
    void FreeHooks();
    // The hook in acSkinnedCtrls on hwnd, else null.
    TacMainWnd* FindCtrlInList(HWND hwnd) const;

    // Prints every visible child window of Wnd into DC, recursively, each at
    // its offset in its parent's client area: the child is told the print
    // context (scmSetPrintDC) around a WM_PRINT. Returns False.
    bool PrintHwndControls(HWND Wnd, HDC DC);
    // Hooks the child windows of hWnd that are not hooked yet (each
    // window's descendants before it); false when one could not be hooked.
    // The dialog hook calls it at its first background paint, at its frame
    // paints and when asked to hook its children again.
    virtual bool InitHwndControls(HWND hWnd);
};

// The hook kind and skin section a dialog's child window gets, by its
// lower-cased class name and styles; a null class when it gets none.
struct TacDialogControlHook {
    TacMainWndClass HookClass;
    const wchar_t* Section = L"";
};
TacDialogControlHook DialogControlHook(const std::wstring& LowerClassName, LONG Style, LONG ExStyle, bool Visible);

// The thread's window-creation hook (WH_CBT): skins new dialogs and forms,
// hooks menu windows, frees the providers of destroyed dialogs.
LRESULT CALLBACK SkinHookProc(int Code, WPARAM WParam, LPARAM LParam);
// Gives Wnd a provider when the skinning rules allow it; true when one was
// made (or tried for a foreign dialog). A given CreateStruct's class name is
// used instead of asking the window.
bool SkinNewWindow(HWND Wnd, const CREATESTRUCTW* CreateStruct = nullptr);
// The default manager's window-creation hook (SkinHookProc) goes in and out
// (the manager's InstallHook and UnInstallHook).
void InstallCreationHook(TsSkinManager* Manager);
void RemoveCreationHook(TsSkinManager* Manager);
// Frees a dialog provider and empties its entries in DialogProviderList.
// While its dialog hook handles a message (the hook's window procedure, and
// maybe a call of the provider's made from it, still on the stack) only its
// hooks go at once; the provider itself goes with its dialog hook when the
// hook's outermost message returns.
void FreeDialogProvider(TacProvider* Provider);
// Frees the providers whose dialog hook saw its window go (their entries
// become null).
void ClearDestroyedProviders();
// Frees every provider in DialogProviderList and empties it.
void FreeDialogProviders();

void GetWndClassName(HWND Wnd, std::wstring& Name);
// The provider in DialogProviderList whose dialog is Wnd, else null.
TacProvider* FindDialogProvider(HWND Wnd);
// The toolkit form (not being destroyed) whose window is Wnd, else null.
TCustomForm* FindFormByHandle(HWND Wnd);
// Providers whose dialog hook exists and whose dialog is visible.
int VisibleDialogCount();
// Some descendant of Wnd has the (lower-case) class Name.
bool HasChildOfClass(HWND Wnd, const std::wstring& Name);
// Makes, keeps or frees the dialog hook of Wnd as the default manager is
// active or not.
void UpdateDialogHook(HWND Wnd, THookOwner<TacDialogWnd>& DialogWnd);
