// The dialog provider and the thread's window-creation hook: which new
// windows get skinned, the provider of a foreign dialog hooking the dialog
// and each child by its class, and the run-time skin provider of a toolkit
// form that has none.
#include <windows.h>

#include <algorithm>
#include <cwctype>
#include <exception>

#include "imaging/LibMessageBox.h"
#include "imaging/SkinCommands.h"
#include "imaging/records/DesktopComposition.h"
#include "imaging/sMessages.h"
#include "skin/data/sSkinManager.h"
#include "skin/dialogs/DialogSkinning.h"
#include "skin/forms/sSkinProvider.h"
#include "skin/hooks/ButtonHooks.h"
#include "skin/hooks/ComboBoxHooks.h"
#include "skin/hooks/EditHooks.h"
#include "skin/hooks/ListHooks.h"
#include "skin/hooks/MenuWindowHook.h"
#include "skin/hooks/PanelHooks.h"
#include "skin/hooks/ScrollBarHook.h"
#include "skin/hooks/SpinTrackHooks.h"
#include "skin/hooks/StaticHooks.h"
#include "skin/hooks/TabHooks.h"
#include "skin/hooks/ToolBarHooks.h"
#include "skin/painting/ControlPartPainting.h"
#include "toolkit/core/Application.h"
#include "toolkit/windows/Controls.h"
#include "toolkit/windows/Label.h"

namespace {

// The system's class atoms of the menu class (#32768) and the dialog class (#32770), which
// SkinHookProc compares with a class given as an atom.
constexpr ATOM kMenuClassAtom = 0x8000;
constexpr ATOM kDialogClassAtom = 0x8002;

// Per-character towlower on a copy; DialogControlHook and HasChildOfClass compare with lowercase
// names, so class names pass through this first.
std::wstring Lower(std::wstring s) {
    std::transform(s.begin(), s.end(), s.begin(), [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
    return s;
}

// False without an application object.
bool ApplicationDestroying() { return Application && Application->HasState(csDestroying); }

// Raises HookingDialogControls for a scope and puts the old value back.
class DialogControlsScope {
public:
    // Nested scopes, as AddControl's recursion into panel children makes, put back the outer value
    // as each ends.
    DialogControlsScope() : saved_(HookingDialogControls) { HookingDialogControls = true; }
    ~DialogControlsScope() { HookingDialogControls = saved_; }
    DialogControlsScope(const DialogControlsScope&) = delete;
    DialogControlsScope& operator=(const DialogControlsScope&) = delete;

private:
    bool saved_;
};

// Matching entries are nulled, not erased, so the list keeps its length and loops running over it
// by index stay valid.
void ClearProviderEntries(const TacProvider* provider) {
    for (TacProvider*& entry : DialogProviderList)
        if (entry == provider) entry = nullptr;
}

// The low five bits are the static's type; icon and bitmap statics get the edge hook when they
// have a static edge, and the listed types get none.
TacDialogControlHook StaticHook(LONG Style, LONG ExStyle) {
    switch (Style & 0x1F) {
        case SS_ICON:
        case SS_BITMAP:
            if (ExStyle & WS_EX_STATICEDGE) return {HookClass<TacEdgeWnd>(), L"EDIT"};
            return {HookClass<TacIconWnd>(), L"CHECKBOX"};
        case SS_OWNERDRAW:
        case SS_ENHMETAFILE:
        case SS_GRAYRECT:
        case SS_WHITERECT:
        case SS_SIMPLE: return {};
        default: return {HookClass<TacStaticWnd>(), L"CHECKBOX"};
    }
}

// The low four bits are the button's type; types not listed get no hook.
TacDialogControlHook ButtonHook(LONG Style) {
    switch (Style & 0xF) {
        case BS_GROUPBOX: return {HookClass<TacGroupBoxWnd>(), L"GROUPBOX"};
        case BS_CHECKBOX:
        case BS_AUTOCHECKBOX:
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON:
        case BS_3STATE:
        case BS_AUTO3STATE:
        case BS_OWNERDRAW: return {HookClass<TacCheckBoxWnd>(), L"CHECKBOX"};
        case BS_PUSHBUTTON:
        case BS_DEFPUSHBUTTON:
        case BS_USERBUTTON:
            // A push button showing a picture needs the hook that draws it.
            if (Style & (BS_BITMAP | BS_ICON)) return {HookClass<TacBitBtnWnd>(), L"BUTTON"};
            return {HookClass<TacBtnWnd>(), L"BUTTON"};
        default: return {};
    }
}

}  // namespace

// ---- Hook choice -----------------------------------------------------------------------

TacDialogControlHook DialogControlHook(const std::wstring& Name, LONG Style, LONG ExStyle, bool Visible) {
    // Name must be lowercase; an empty result means the window keeps its own painting, as for a
    // hidden edit or a scroll bar that is not a size grip.
    if (Name == L"static") return StaticHook(Style, ExStyle);
    if (Name == L"#32770" || Name == L"shbrowseforfolder") return {HookClass<TacTransPanelWnd>(), L"CHECKBOX"};
    if (Name == L"tpanel") return {HookClass<TacPanelWnd>(), L"CHECKBOX"};
    if (Name == L"tsilentpaintpanel") return {HookClass<TacPanelWnd>(), L"GROUPBOX"};
    if (Name == L"edit")
        return Visible ? TacDialogControlHook{HookClass<TacEditWnd>(), L"EDIT"} : TacDialogControlHook{};
    if (Name == L"button") return ButtonHook(Style);
    if (Name == L"combobox" || Name == L"comboboxex32") return {HookClass<TacComboBoxWnd>(), L"COMBOBOX"};
    if (Name == L"combolbox") return {HookClass<TacEditWnd>(), L"COMBOBOX"};
    if (Name == L"scrollbar")
        return (Style & SBS_SIZEGRIP) ? TacDialogControlHook{HookClass<TacSizerWnd>(), L"CHECKBOX"}
                                      : TacDialogControlHook{};
    // Tabs their owner draws are left to it; button tabs are painted by the hook.
    if (Name == L"systabcontrol32")
        return (Style & TCS_OWNERDRAWFIXED) ? TacDialogControlHook{}
                                            : TacDialogControlHook{HookClass<TacTabControlWnd>(), L"PAGECONTROL"};
    if (Name == L"syslistview32") return {HookClass<TacListViewWnd>(), L"EDIT"};
    if (Name == L"msctls_updown32") return {HookClass<TacSpinWnd>(), L"SPEEDBUTTON_SMALL"};
    if (Name == L"msctls_trackbar32") return {HookClass<TacTrackWnd>(), L"TRACKBAR"};
    if (Name == L"listbox") return {HookClass<TacEditWnd>(), L"EDIT"};
    if (Name == L"link window" || Name == L"syslink") return {HookClass<TacLinkWnd>(), L"CHECKBOX"};
    // A wrapping bar (a file dialog's places bar) has a bar of its own under
    // its buttons; any other lies on the dialog's background.
    if (Name == L"toolbarwindow32")
        return {HookClass<TacToolBarWnd>(), (Style & TBSTYLE_WRAPABLE) ? L"BAR" : L"CHECKBOX"};
    if (Name == L"systreeview32") return {HookClass<TacTreeViewWnd>(), L"EDIT"};
    return {};
}

// ---- Helpers ---------------------------------------------------------------------------

void GetWndClassName(HWND Wnd, std::wstring& Name) {
    wchar_t buffer[128] = {};
    // Names longer than the buffer come back cut short; a failed call gives an empty name.
    const int n = GetClassNameW(Wnd, buffer, 128);
    Name.assign(buffer, n > 0 ? static_cast<size_t>(n) : 0);
}

TacProvider* FindDialogProvider(HWND Wnd) {
    // Null entries left by freed providers are skipped.
    for (TacProvider* provider : DialogProviderList)
        if (provider && provider->CtrlHandle == Wnd) return provider;
    return nullptr;
}

TCustomForm* FindFormByHandle(HWND Wnd) {
    TScreenForms& forms = ScreenForms();
    // Forms being destroyed or without a handle are passed over, so asking for Handle never makes
    // one.
    for (int i = forms.FormCount() - 1; i >= 0; --i) {
        TCustomForm* form = forms.Forms(i);
        if (form && !form->HasState(csDestroying) && form->HandleAllocated() && form->Handle() == Wnd) return form;
    }
    return nullptr;
}

int VisibleDialogCount() {
    int count = 0;
    // Counts providers whose dialog hook exists and whose window is visible.
    for (TacProvider* provider : DialogProviderList)
        if (provider && provider->ListSW && IsWindowVisible(provider->CtrlHandle)) ++count;
    return count;
}

bool HasChildOfClass(HWND Wnd, const std::wstring& Name) {
    std::wstring cls;
    for (HWND child = GetTopWindow(Wnd); child; child = GetWindow(child, GW_HWNDNEXT)) {
        GetWndClassName(child, cls);
        // Depth first through all descendants; Name must be lowercase, as only the child's name is
        // lowered.
        if (Lower(cls) == Name || HasChildOfClass(child, Name)) return true;
    }
    return false;
}

void UpdateDialogHook(HWND Wnd, THookOwner<TacDialogWnd>& DialogWnd) {
    // With an active default manager the flat scroll bars are undone and a destroyed hook is
    // replaced; otherwise the hook goes and the flat scroll bars are set up again.
    if (DefaultSkinManager && DefaultSkinManager->Active()) {
        if (UninitializeFlatSBProc) UninitializeFlatSBProc(Wnd);
        if (DialogWnd && DialogWnd->Destroyed) DialogWnd.reset();
        if (!DialogWnd) {
            DialogWnd = MakeHook<TacDialogWnd>(Wnd, nullptr, DefaultSkinManager, L"DIALOG", false);
            DialogWnd->CtrlHandle = Wnd;
        }
    } else {
        DialogWnd.reset();
        if (InitializeFlatSBProc) InitializeFlatSBProc(Wnd);
    }
}

void ClearDestroyedProviders() {
    // By index: a provider's going may reach the creation hook again (an
    // activation meanwhile), which adds to the list and may move it.
    for (size_t i = 0; i < DialogProviderList.size(); ++i) {
        TacProvider* provider = DialogProviderList[i];
        // Only providers whose hook has been destroyed go; the entry is nulled before freeing so a
        // walk started meanwhile does not reach it.
        if (provider && provider->ListSW && provider->ListSW->Destroyed) {
            DialogProviderList[i] = nullptr;
            FreeDialogProvider(provider);
        }
    }
}

void FreeDialogProviders() {
    std::vector<TacProvider*> providers;
    // The list is emptied before any provider is freed, so their cleanup and any reentry find no
    // entries.
    providers.swap(DialogProviderList);
    for (TacProvider* provider : providers)
        if (provider) FreeDialogProvider(provider);
}

void FreeDialogProvider(TacProvider* Provider) {
    if (!Provider) return;
    ClearProviderEntries(Provider);
    TacDialogWnd* hook = Provider->ListSW.get();
    // With no hook, or a hook not inside a message, the provider is freed at once.
    if (!hook || !hook->HandlingMessage()) {
        Provider->Free();
        return;
    }
    // The hook is deleted when its outermost message returns, and the
    // provider with it: what the hook still does meanwhile may read it.
    hook->KeepGoneProvider(Provider);
    // Only the provider's hooks are released here; the provider object is handed to the hook.
    Provider->FreeHooks();
}

// ---- The provider ----------------------------------------------------------------------

TacProvider::~TacProvider() {
    ClearProviderEntries(this);
    // A provider made for a toolkit form keeps its hooks here.
    if (sp) return;
    FreeHooks();
}

void TacProvider::FreeHooks() {
    while (!acSkinnedCtrls.empty()) acSkinnedCtrls.pop_back();
    ListSW.reset();
}

void TacProvider::MoveToRequestedPos() {
    // -1 in both coordinates means no position was asked for; only the place changes, not the
    // size, the redraw or the owner's order.
    if (CtrlHandle && (RequestedDialogPos.x != -1 || RequestedDialogPos.y != -1))
        SetWindowPos(CtrlHandle, nullptr, RequestedDialogPos.x, RequestedDialogPos.y, 0, 0,
                     SWP_NOSIZE | SWP_NOREDRAW | SWP_NOOWNERZORDER);
}

TacMainWnd* TacProvider::FindCtrlInList(HWND hwnd) const {
    for (const THookOwner<>& hook : acSkinnedCtrls)
        if (hook && hook->CtrlHandle == hwnd) return hook.get();
    return nullptr;
}

void TacProvider::InitForm(TCustomForm* Form) {
    // The form gets a run-time skin provider that does not take the global colour; Form stays null
    // unless the form is a TForm.
    sp = TsSkinProvider::CreateRT(Form, true);
    sp->SetUseGlobalColor(false);
    sp->Form = dynamic_cast<TForm*>(Form);
    const HWND wnd = Form->Handle();
    if (IsDwmCompositionOn()) {
        // Loaded does nothing for a provider made at run time (it waits for
        // its deferred start, the form's first hit test or frame paint).
        RedrawWindow(wnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_FRAME);
    } else {
        // Without composition the window is updated first, then invalidated with its frame and
        // children without forcing an immediate repaint.
        UpdateWindow(wnd);
        RedrawWindow(wnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME);
    }
    sp->SetMakeSkinMenu(false);
}

bool TacProvider::InitSkin(HWND aHandle) {
    CtrlHandle = aHandle;
    acSkinnedCtrls.clear();
    // Returns true without doing anything when a hook already exists or no active default manager
    // is set; false comes only from a failed walk of the controls, after which the caller frees
    // the provider.
    if (ListSW || !DefaultSkinManager || !DefaultSkinManager->Active()) return true;
    LastWindowStyle = GetWindowLongPtrW(CtrlHandle, GWL_STYLE);
    // The style and whether the scroll bar is on the left are recorded before the hook is made.
    BiDiLeft = (GetWindowLongW(CtrlHandle, GWL_EXSTYLE) & WS_EX_LEFTSCROLLBAR) != 0;
    UpdateDialogHook(CtrlHandle, ListSW);
    if (!ListSW) return true;
    ListSW->Provider = this;
    // The order is: link the hook, move the dialog, hook the children, then set the hook's
    // parameters and send it the skin-change command.
    MoveToRequestedPos();
    if (!InitHwndControls(CtrlHandle)) {
        ClearProviderEntries(this);
        return false;
    }
    ListSW->InitParams();
    SendSkinCommand(CtrlHandle, scmSkinChanged, reinterpret_cast<LPARAM>(DefaultSkinManager));
    return true;
}

bool TacProvider::InitHwndControls(HWND hWnd) {
    for (HWND child = GetTopWindow(hWnd); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (!InitHwndControls(child)) return false;
        // Descendants are added before their parent, and only windows with WS_CHILD are; the walk
        // stops at the first failure.
        if ((GetWindowLongW(child, GWL_STYLE) & WS_CHILD) && !AddControl(child)) return false;
    }
    return true;
}

bool TacProvider::AddControl(HWND aHwnd) {
    if (!aHwnd) return false;
    // A window already answering the is-skinned command is left as it is, counted as success.
    if (SkinCommandAnswered(aHwnd, scmIsSkinned)) return true;
    DialogControlsScope dialogMode;
    std::wstring name;
    GetWndClassName(aHwnd, name);
    name = Lower(name);
    const LONG style = GetWindowLongW(aHwnd, GWL_STYLE);
    const TacDialogControlHook kind =
        DialogControlHook(name, style, GetWindowLongW(aHwnd, GWL_EXSTYLE), (style & WS_VISIBLE) != 0);
    // A dialog with an edit-like child paints in its own WM_PAINT, also when
    // the child (a hidden edit) gets no hook.
    if (ListSW && (name == L"edit" || name == L"combobox" || name == L"combolbox" || name == L"comboboxex32" ||
                   name == L"listbox"))
        ListSW->FWMPaintForbidden = false;
    if (!kind.HookClass) return true;
    // The dialog hook's manager is preferred to the default one.
    TsSkinManager* manager = ListSW && ListSW->SkinData ? ListSW->SkinData->SkinManager() : DefaultSkinManager;
    // A flat tool bar takes the plain section when the skin has no bar one:
    // unskinned under a skinned dialog it would show the dialog's unerased
    // (black) background.
    const std::wstring section = name == L"toolbarwindow32" && manager && manager->GetSkinIndex(kind.Section) < 0
                                     ? std::wstring(L"CHECKBOX")
                                     : std::wstring(kind.Section);
    THookOwner<> hook = kind.HookClass.Create(aHwnd, nullptr, manager, section, true);
    // A hook that could not be made is not a failure.
    if (!hook) return true;
    if (name == L"msctls_updown32") static_cast<TacSpinWnd*>(hook.get())->lOffset = 2;
    if (name == L"tpanel" || name == L"tsilentpaintpanel") {
        TWinControl* control = FindControl(aHwnd);
        if (hook->SkinData) hook->SkinData->FOwnerControl = control;
        // A panel's labels take the global font colour and become transparent, and its windowed
        // children get hooks of their own (AddControl skips ones already skinned); the panel takes
        // the global colour.
        if (control && name == L"tpanel") {
            for (int i = 0; i < control->ControlCount(); ++i) {
                TControl* child = control->Controls(i);
                if (auto* label = dynamic_cast<TCustomLabel*>(child)) {
                    label->Font()->SetColor(manager ? manager->GetGlobalFontColor() : clWindowText);
                    label->SetTransparent(true);
                } else if (auto* windowed = dynamic_cast<TWinControl*>(child)) {
                    if (windowed->HandleAllocated()) AddControl(windowed->Handle());
                }
            }
            if (manager) control->SetColor(manager->GetGlobalColor());
        } else if (control && name == L"tsilentpaintpanel") {
            // The silent panel loses its text and its background is marked for repaint.
            control->SetText(L"");
            if (hook->SkinData) hook->SkinData->BGChanged = true;
        }
    }
    // Geometry is taken relative to the dialog's window before the hook joins the list.
    GetWindowGeometry(CtrlHandle, hook->ParentWnd, hook->WndRect, hook->WndPos, hook->WndSize, hook->ParentRect);
    acSkinnedCtrls.push_back(std::move(hook));
    return true;
}

// ---- Which windows get skinned ---------------------------------------------------------

bool SkinNewWindow(HWND Wnd, const CREATESTRUCTW* CreateStruct) {
    // True means a provider was made (even one freed again after a failed start), false that the
    // window was left alone.
    if (!DefaultSkinManager || ApplicationDestroying() || SkinCommandAnswered(Wnd, scmIsSkinned)) return false;
    std::wstring name;
    // An atom or empty class name in the create data is replaced by the name the window reports.
    if (CreateStruct && CreateStruct->lpszClass && !IS_INTRESOURCE(CreateStruct->lpszClass) && *CreateStruct->lpszClass)
        name = CreateStruct->lpszClass;
    else
        GetWndClassName(Wnd, name);
    const LONG style = GetWindowLongW(Wnd, GWL_STYLE);
    // Borderless popups are not skinned.
    if ((style & WS_POPUP) && !(style & WS_BORDER)) return false;
    if (FindDialogProvider(Wnd)) return false;
    const TacSkinningRules rules = DefaultSkinManager->SkinningRules();
    TCustomForm* form = FindFormByHandle(Wnd);
    // Without a toolkit form, or with one still loading, only top-level system dialogs are
    // skinned, and only when the rules include standard dialogs.
    if (!form || form->HasState(csLoading)) {
        // A popup's parent is its owner: a window without WS_CHILD has no
        // parent of its own.
        if (name != L"#32770" || (style & WS_CHILD) || !(rules & srStdDialogs)) return false;
        // With more than one other hooked dialog visible a new one is skipped unless it holds a
        // tool bar anywhere among its descendants.
        if (VisibleDialogCount() > 1 && !HasChildOfClass(Wnd, L"toolbarwindow32")) return false;
        auto* provider = new TacProvider(nullptr);
        DialogProviderList.push_back(provider);
        if (!provider->InitSkin(Wnd)) FreeDialogProvider(provider);
        return true;
    }
    if ((form->Tag() & -98) == -98) return false;
    if (SkipWindowClasses && SkipWindowClasses->IndexOf(name) >= 0) return false;
    // Message forms fall under the standard-dialog rule, other forms under the standard-form rule;
    // names are compared as given, case included.
    const bool allowed = name == L"TMessageForm" ? (rules & srStdDialogs) != 0 : (rules & srStdForms) != 0;
    if (!allowed) return false;
    auto giveProvider = [](TCustomForm* f) {
        auto* provider = new TacProvider(f);
        DialogProviderList.push_back(provider);
        provider->InitForm(f);
    };
    giveProvider(form);
    // An MDI parent's children that are not yet skinned get providers too.
    if (form->FormStyle() == fsMDIForm) {
        for (int i = 0; i < form->MDIChildCount(); ++i) {
            TCustomForm* child = form->MDIChildren(i);
            if (child && !(child->HandleAllocated() && SkinCommandAnswered(child->Handle(), scmIsSkinned)))
                giveProvider(child);
        }
    }
    return true;
}

LRESULT CALLBACK SkinHookProc(int Code, WPARAM WParam, LPARAM LParam) {
    // The next hook runs first and its result is returned unchanged, whatever happens below.
    const LRESULT result = CallNextHookEx(CBTHookHandle, Code, WParam, LParam);
    try {
        if (ApplicationDestroying()) return result;
        const HWND wnd = reinterpret_cast<HWND>(WParam);
        switch (Code) {
            case HCBT_CREATEWND: {
                if (!wnd || !LParam) break;
                const CREATESTRUCTW* cs = reinterpret_cast<const CBT_CREATEWNDW*>(LParam)->lpcs;
                if (!cs) break;
                const LPCWSTR cls = cs->lpszClass;
                // A class given as an atom is checked only against the dialog and menu atoms; any
                // other atom class is left alone.
                if (IS_INTRESOURCE(cls)) {
                    const auto atom = static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(cls));
                    if (atom == kDialogClassAtom)
                        SkinNewWindow(wnd, nullptr);
                    else if (atom == kMenuClassAtom)
                        HookMenuWindow(wnd);
                    break;
                }
                std::wstring name;
                GetWndClassName(wnd, name);
                // Utility windows, windows created with no style or no extended style and the main
                // form's own window are skipped, and so is every window while a main form exists
                // that is not a windowed control or has no handle.
                if (name == L"TPUtilWindow" || cs->dwExStyle == 0 || cs->style == 0) break;
                if (Application && Application->MainForm()) {
                    auto* main = dynamic_cast<TWinControl*>(Application->MainForm());
                    if (!main || !main->HandleAllocated() || main->Handle() == wnd) break;
                }
                // A popup's hwndParent is its owner: only a child window has a parent.
                if (cs->style & WS_CHILD) break;
                SkinNewWindow(wnd, nullptr);
                break;
            }
            // Destroying any window sweeps out providers whose hooks are marked destroyed.
            case HCBT_DESTROYWND: ClearDestroyedProviders(); break;
            // Activation tries again for windows passed over at creation; SkinNewWindow turns away
            // ones already skinned or provided for.
            case HCBT_ACTIVATE: SkinNewWindow(wnd, nullptr); break;
            default: break;
        }
    } catch (const std::exception&) {
        // Nothing crosses the hook: the window stays as it is.
    }
    return result;
}

// ---- The default manager's hook ----------------------------------------------------------

void InstallCreationHook(TsSkinManager* Manager) {
    // Installs once, for the default manager only and not at design time; the hook covers windows
    // of the calling thread only.
    if (Manager->HasState(csDesigning) || DefaultSkinManager != Manager || Manager->GlobalHookInstalled) return;
    Manager->GlobalHookInstalled = true;
    CBTHookHandle = SetWindowsHookExW(WH_CBT, &SkinHookProc, nullptr, GetCurrentThreadId());
}

void RemoveCreationHook(TsSkinManager* Manager) {
    if (Manager->HasState(csDesigning) || DefaultSkinManager != Manager || !Manager->GlobalHookInstalled) return;
    // Menu hooks go first, then the hook itself, then every provider; the list's memory is
    // released and the flag and handle reset so the hook can be installed again.
    FreeMenuHooks();
    if (CBTHookHandle) UnhookWindowsHookEx(CBTHookHandle);
    FreeDialogProviders();
    DialogProviderList.shrink_to_fit();
    Manager->GlobalHookInstalled = false;
    CBTHookHandle = nullptr;
}
