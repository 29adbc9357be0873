// The base of the control hooks: one object per window that the skin library
// paints without owning its code, bound to the window's message stream, and
// the plain routines all hooks share (attaching, detaching, measuring,
// preparing the cache bitmap, filling the border's transparent corners).
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "toolkit/core/Messages.h"
#include "toolkit/graphics/GraphicsTypes.h"
#include "toolkit/windows/Control.h"

class TControl;
class TPersistent;
class TsCommonData;
class TsSkinManager;
class TacMainWnd;

// The window property that holds a hooked window's hook object.
inline constexpr wchar_t kHookProp[] = L"ACSBSC";

// Raised by the dialog provider while it hooks a dialog's children and by a
// combo hook around the making of its list hook; hooks made meanwhile work
// in dialog mode.
extern bool HookingDialogControls;
// Every new hook sets CustomFont of its skin data (nothing changes it).
extern bool KeepCustomFonts;
// True while the control adapter removes all its items.
extern bool AdapterRemovingItems;
// The style of the window the window-creation hook saw last.
extern LONG_PTR LastWindowStyle;

// Frees a hook: its Destroy (the detachment, with the kind's own virtual
// RestoreStdParams) runs before any destructor.
struct TacHookDeleter {
    void operator()(TacMainWnd* hook) const noexcept;
};
// Owns a hook.
template <class T = TacMainWnd>
using THookOwner = std::unique_ptr<T, TacHookDeleter>;

// A class reference of the hooks: makes a hook of one kind through its
// virtual constructor with the five arguments every kind takes.
struct TacMainWndClass {
    THookOwner<> (*New)(HWND AHandle, TsCommonData* ASkinData, TsSkinManager* ASkinManager,
                        const std::wstring& SkinSection, bool Repaint) = nullptr;
    explicit operator bool() const { return New != nullptr; }
    THookOwner<> Create(HWND AHandle, TsCommonData* ASkinData, TsSkinManager* ASkinManager,
                        const std::wstring& SkinSection, bool Repaint) const {
        return New(AHandle, ASkinData, ASkinManager, SkinSection, Repaint);
    }
};

// The object is made bare, then its virtual constructor (Create) runs, so
// that the constructor's virtual calls reach the kind made.
template <class T>
THookOwner<T> MakeHook(HWND AHandle, TsCommonData* ASkinData, TsSkinManager* ASkinManager,
                       const std::wstring& SkinSection, bool Repaint) {
    THookOwner<T> hook(new T());
    hook->Create(AHandle, ASkinData, ASkinManager, SkinSection, Repaint);
    return hook;
}
template <class T>
THookOwner<> NewHook(HWND AHandle, TsCommonData* ASkinData, TsSkinManager* ASkinManager,
                     const std::wstring& SkinSection, bool Repaint) {
    return MakeHook<T>(AHandle, ASkinData, ASkinManager, SkinSection, Repaint);
}
template <class T>
constexpr TacMainWndClass HookClass() {
    return TacMainWndClass{&NewHook<T>};
}

class TacHandlerRelay;

class TacMainWnd {
public:
    // A bare hook, bound to nothing; Create binds it.
    TacMainWnd() = default;
    virtual ~TacMainWnd();
    TacMainWnd(const TacMainWnd&) = delete;
    TacMainWnd& operator=(const TacMainWnd&) = delete;

    // Fields in their fixed order.
    bool DlgMode = false;
    std::wstring Caption;
    RECT WndRect{};
    SIZE WndSize{};
    POINT WndPos{};
    RECT ParentRect{};
    HWND ParentWnd = nullptr;
    // The handler the hook replaced on a toolkit control or a provider's form.
    TWndMethod OldWndProc;
    // The window procedure the window had when a foreign window was hooked;
    // the hook sits in front of it in the window's subclass chain.
    WNDPROC OldProc = nullptr;
    HWND CtrlHandle = nullptr;
    TsSkinManager* SkinManager = nullptr;
    TsCommonData* SkinData = nullptr;
    bool DontRepaint = false;
    bool ParamsChanged = false;
    TColor StdColor = clNone;
    TColor StdFontColor = clNone;
    bool Destroyed = false;
    bool OwnSkinData = false;
    // The window's procedure once the hook went in (the subclass chain's);
    // null when the hook works by handler.
    WNDPROC NewWndProcInstance = nullptr;
    int Tag = 0;

    // The destructor's work, run by TacHookDeleter before the object goes:
    // the hook leaves its window and gives the control its colours back.
    void Destroy();
    // The hook's toolkit control is being freed, past its own destructor:
    // the hook lets go of the control's relay without touching the control
    // (the relay goes with it later) and counts as destroyed.
    void ControlFreed();

    // The virtual constructor: binds the hook to AHandle.
    virtual void Create(HWND AHandle, TsCommonData* ASkinData, TsSkinManager* ASkinManager,
                        const std::wstring& SkinSection, bool Repaint);
    virtual void SaveStdParams() {}
    virtual void RestoreStdParams() {}
    virtual void SetSkinParams();
    virtual void acWndProc(TMessage& Message);
    // The last step of Create: attaches the hook to the window. The scroll
    // hooks run their own attachment here.
    virtual void AttachToWindow(HWND AHandle, bool Repaint);

    LRESULT CallPrevWndProc(HWND Handle, UINT Msg, WPARAM WParam, LPARAM& LParam);
    LRESULT CallPrevWndProc(HWND Handle, UINT Msg, WPARAM WParam, LPARAM&& LParam) {
        return CallPrevWndProc(Handle, Msg, WParam, LParam);
    }
    // The message record's own previous handling: Message.Result := answer.
    void CallPrevWndProc(TMessage& Message) {
        Message.Result = CallPrevWndProc(CtrlHandle, Message.Msg, Message.WParam, Message.LParam);
    }

    // Runs Hook's handling of one message. A hook its owner frees meanwhile
    // leaves its window at once but is deleted only when its outermost
    // message returns, so that nothing the handling still reads is gone.
    static void HandleMessage(TacMainWnd* Hook, TMessage& Message);
    // One of the hook's messages is being handled now: its window procedure
    // is on the stack, and freeing the hook waits for the outermost one.
    bool HandlingMessage() const { return busy_ > 0; }
    // While it lives the hook counts as handling a message (as it does
    // around each of its messages): work of the hook that may serve the
    // window's messages (a modal loop) holds one, so that the hook is still
    // there when that work goes on.
    class TBusyScope {
    public:
        explicit TBusyScope(TacMainWnd* Hook) : hook_(Hook) { ++hook_->busy_; }
        ~TBusyScope();
        TBusyScope(const TBusyScope&) = delete;
        TBusyScope& operator=(const TBusyScope&) = delete;

    private:
        TacMainWnd* hook_;
    };

    // Whether the hook is in the window's message stream now (its subclass
    // on a foreign window, its handler on a toolkit control).
    bool HookInstalled() const;
    // The toolkit control or form whose handler the hook took; null for a
    // foreign window.
    TControl* HandlerOwner() const;

protected:
    // Steps of the virtual constructor that the kinds with their own Create
    // share: the given skin data (and its manager when none is given), else
    // skin data of the hook's own with a cache bitmap.
    void BindSkinData(TsCommonData* ASkinData, TsSkinManager* ASkinManager);

private:
    friend void HookWindow(TacMainWnd* Hook, HWND Wnd);
    friend void UnhookWindow(HWND Wnd, bool FrameChanged, TacMainWnd* Hook);
    friend class TacHandlerRelay;
    friend struct TacHookDeleter;
    // Takes the hook out of the window's stream; true when it is out.
    bool Detach();
    // Forgets the subclass once the window dropped it.
    void SubclassGone();
    // The handler relay of a toolkit control (owned by that control).
    TacHandlerRelay* relay_ = nullptr;
    bool subclassed_ = false;
    // The skin data the hook made (OwnSkinData). It lives as long as the
    // hook object: what the hook owns (a border window, its timers) reads
    // it until the hook is deleted, also after the hook left its window.
    std::unique_ptr<TsCommonData> ownSkinData_;
    // Messages of the hook being handled now, and whether it was freed
    // meanwhile (deleted when the count falls to 0).
    int busy_ = 0;
    bool freeWhenIdle_ = false;
};

// Attaches Hook to Wnd: the property "ACSBSC" and the hook in front of the
// window's messages.
void HookWindow(TacMainWnd* Hook, HWND Wnd);
// Detaches Hook (null: nothing) from Wnd; the hook object stays.
void UnhookWindow(HWND Wnd, bool FrameChanged, TacMainWnd* Hook);
// Detaches and, with FreeHook, frees the hook (Hook becomes null).
template <class T>
void UnhookWindow(HWND Wnd, bool FreeHook, bool FrameChanged, THookOwner<T>& Hook) {
    if (!Hook) return;
    UnhookWindow(Wnd, FrameChanged, Hook.get());
    if (FreeHook) {
        Hook->OldProc = nullptr;
        Hook->OldWndProc = nullptr;
        Hook.reset();
    }
}
// The hook of a hooked window ("ACSBSC"), null when none.
TacMainWnd* FindHook(HWND Wnd);

void RedrawWindowFrame(HWND Wnd, bool FrameChanged);
void GetWndText(HWND Wnd, std::wstring& Text);
std::wstring GetWndText(HWND Wnd);
void GetWindowGeometry(HWND Wnd, HWND& ParentWnd, RECT& WndRect, POINT& WndPos, SIZE& WndSize, RECT& ParentRect);
void BroadcastCommand(TControl* Control, HWND Wnd, TMessage& Message);
bool HasHotState(const TsCommonData* SkinData);
void SetPropIfExists(TPersistent* Control, const std::wstring& PropName, int Value);
int GetColorPropRGB(const TPersistent* Control, const std::wstring& PropName);
void PrepareHookCache(TsCommonData* SkinData, HWND Wnd, bool DlgMode);
void FillTransparentCorners(TsCommonData* SkinData, int State, TacMainWnd* Hook);
void AttachToTopParent(HWND Wnd);
