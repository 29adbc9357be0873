// The form skin provider's life cycle: creation on a form (taking over its
// window procedure), the deferred run-time initialisation, preparation for
// a skin, destruction, and the property writers that only keep state or
// ask for a repaint.
#include "skin/forms/sSkinProvider.h"
#include "skin/forms/SkinnedForms.h"
#include "skin/hooks/sSkinMenus.h"

#include <utility>

#include "imaging/AlphaComposition.h"
#include "imaging/SkinCommands.h"
#include "imaging/ThreadedTimer.h"
#include "imaging/sMessages.h"
#include "skin/data/sCommonData.h"
#include "skin/data/sStyleSimply.h"
#include "skin/forms/FormAnimations.h"
#include "skin/forms/FormTimers.h"
#include "skin/forms/FrameGeometry.h"
#include "skin/forms/SkinnedDialogs.h"
#include "skin/hooks/ScrollBarHook.h"
#include "imaging/records/DesktopComposition.h"
#include "toolkit/core/Object.h"
#include "toolkit/core/SysUtils.h"
#include "toolkit/windows/HintWindow.h"
#include "toolkit/windows/Menus.h"

// Detach clears this only when the provider being detached is the one it names.
TsSkinProvider* MDISkinProvider = nullptr;
// The destructor clears it when it names the provider being destroyed, so a freed provider is not
// left named here by its own destruction.
TsSkinProvider* ChildProvider = nullptr;
// Rewritten by each owner check of a form not in design state; a designing form leaves it as it
// was.
bool PreviewMode = false;
HWND PreviewWindow = nullptr;
bool CaptionButtonPressed = false;
bool MaxChildCreating = false;

namespace {

constexpr wchar_t kFormsOnly[] = L"TsSkinProvider component may be used with forms only!";

// Guards UpdateMenu against nested calls (a menu change re-enters it).
bool updatingMenu = false;

// Steps 1, 2 and 4 of Create, run before the component joins its owner:
// only a form may own a provider; the command line decides preview mode;
// a provider made by CreateRT that already serves the form is freed, any
// other makes this one inert (the result).
bool CheckOwner(TComponent* AOwner) {
    // dynamic_cast also gives null for a null owner, so a missing owner raises the same EAbort as
    // a non-form owner.
    auto* form = dynamic_cast<TCustomForm*>(AOwner);
    if (!form) throw EAbort(kFormsOnly);
    // A designing form keeps a normal, non-empty provider, and the command line is not read.
    if (form->HasState(csDesigning)) return false;
    std::vector<std::wstring> params;
    // Parameters are taken from index 1 up to ParamCount; with none the list stays empty, which
    // IsPreviewCommandLine treats as not preview.
    for (int i = 1; i <= ParamCount(); ++i) params.push_back(ParamStr(i));
    PreviewMode = IsPreviewCommandLine(params);
    // The form's answer to this skin command is read as the provider already serving it; zero
    // means none.
    auto* existing = reinterpret_cast<TsSkinProvider*>(form->Perform(SM_SKINCMD, SkinCommand(scmGetProvider), 0));
    if (!existing) return false;
    // A deferred provider (made by CreateRT and not yet through LoadInit) gives way: it is freed
    // and the new one attaches normally.
    if (existing->RTInit) {
        existing->Free();
        return false;
    }
    // Any other serving provider stays, so this one becomes empty: it neither attaches nor
    // prepares the form.
    return true;
}

// Tolerates null: no skin data means no manager.
TsSkinManager* ManagerOf(const TsCommonData* data) { return data ? data->SkinManager() : nullptr; }

// True while the form loads, is being created or reads its state; PrepareForm then leaves the
// form's colour alone.
bool FormLoading(const TCustomForm* form) {
    return form->HasState(csLoading) || form->ControlState().Contains(csCreating) ||
           form->ControlState().Contains(csReadingState);
}

}  // namespace

bool IsPreviewCommandLine(const std::vector<std::wstring>& Params) {
    // Only the first parameter counts, and the match is exact and case-sensitive: "/ACPREVIEW", or
    // "/acpreview" given second, answers false.
    return !Params.empty() && Params.front() == L"/acpreview";
}

// ---- The caption-button classes' plain parts ----

TsTitleButton::TsTitleButton(TCollection* collection)
    : TCollectionItem(collection), FName(L"TsTitleButton"), FGlyph(std::make_unique<TBitmap>()) {
    // Wired at construction so every change of the owned bitmap reaches GlyphChanged with this
    // button as target.
    FGlyph->OnChange = TNotifyEvent::Of<&TsTitleButton::GlyphChanged>(this);
}

TsTitleButton::~TsTitleButton() {
    // A fade still running would point at this button.
    if (BtnData.Timer) BtnData.Timer->Free();
}

// Items are made through Make<TsTitleButton>, so every item is a TsTitleButton, which the cast in
// Items relies on; FOwner keeps the typed provider beside the base's owner.
TsTitleButtons::TsTitleButtons(TsSkinProvider* AOwner) : TCollection(&TCollection::Make<TsTitleButton>, AOwner) {
    FOwner = AOwner;
}

TsTitleIcon::TsTitleIcon() : FGlyph(std::make_unique<TBitmap>()) {}

TsTitleIcon::~TsTitleIcon() = default;

TacAddedTitle::TacAddedTitle() : FFont(std::make_unique<TFont>()) { FFont->SetColor(static_cast<TColor>(0x1FFFFFFF)); }

TacAddedTitle::~TacAddedTitle() = default;

// ---- The published properties ----

const TPropTable TsSkinProvider::ClassProps = [] {
    using P = TsSkinProvider;
    // Entries with a writer store through the setter, so its checks and repaints run; AddedTitle,
    // SkinData, TitleButtons and TitleIcon are listed without writers and reached through their
    // getters.
    static const TPropInfo props[] = {
        ObjProp<&P::AddedTitle>(L"AddedTitle"),
        OrdProp<&P::AllowExtBorders, &P::SetAllowExtBorders>(L"AllowExtBorders"),
        OrdProp<&P::AllowBlendOnMoving, &P::SetAllowBlendOnMoving>(L"AllowBlendOnMoving"),
        OrdProp<&P::CaptionAlignment, &P::SetCaptionAlignment>(L"CaptionAlignment"),
        OrdProp<&P::DrawNonClientArea, &P::SetDrawNonClientArea>(L"DrawNonClientArea"),
        ObjProp<&P::SkinData>(L"SkinData"),
        OrdProp<&P::GripMode, &P::SetGripMode>(L"GripMode"),
        OrdProp<&P::MakeSkinMenu, &P::SetMakeSkinMenu>(L"MakeSkinMenu"),
        StrProp<&P::MenuLineSkin, &P::SetMenuLineSkin>(L"MenuLineSkin"),
        OrdProp<&P::ResizeMode, &P::SetResizeMode>(L"ResizeMode"),
        OrdProp<&P::ScreenSnap, &P::SetScreenSnap>(L"ScreenSnap"),
        OrdProp<&P::SnapBuffer, &P::SetSnapBuffer>(L"SnapBuffer"),
        OrdProp<&P::ShowAppIcon, &P::SetShowAppIcon>(L"ShowAppIcon"),
        ObjProp<&P::TitleButtons>(L"TitleButtons"),
        ObjProp<&P::TitleIcon>(L"TitleIcon"),
        StrProp<&P::TitleSkin, &P::SetTitleSkin>(L"TitleSkin"),
        OrdProp<&P::UseGlobalColor, &P::SetUseGlobalColor>(L"UseGlobalColor"),
        EventProp<&P::FOnAfterAnimation>(L"OnAfterAnimation"),
        EventProp<&P::FOnExtHitTest>(L"OnExtHitTest"),
        EventProp<&P::FOnSkinItem>(L"OnSkinItem"),
    };
    // Chained to TComponent's table, so the base component's published properties come along.
    return TPropTable{&TComponent::ClassProps, props};
}();

// ---- Creation ----

TsSkinProvider::TsSkinProvider(TComponent* AOwner) : TsSkinProvider(AOwner, false, CheckOwner(AOwner)) {}

// InitRT is ignored: Deferring is always true here, so the new provider prepares nothing until
// LoadInit runs.
TsSkinProvider* TsSkinProvider::CreateRT(TComponent* AOwner, bool /*InitRT: not consulted*/) {
    return new TsSkinProvider(AOwner, true, CheckOwner(AOwner));
}

// CheckOwner has already run in the delegating constructor's argument list, so the owner check,
// and the freeing of a deferred provider, happen before the TComponent base joins the owner.
TsSkinProvider::TsSkinProvider(TComponent* AOwner, bool Deferring, bool Empty) : TComponent(AOwner) {
    RTEmpty = Empty;
    // Form is null when the owner form is not a TForm; nothing then attaches, and PrepareForm
    // returns early.
    Form = dynamic_cast<TForm*>(GetOwnerForm(this));
    InitFields();
    // An empty provider, a designing one or one without a TForm leaves the form's procedure alone;
    // attached_ stays false, so Detach gives nothing back.
    if (!Designing() && Form && !RTEmpty) Attach();
    // CreateRT: set before AfterConstruction, so nothing is prepared now.
    RTInit = Deferring;
    // Prepares at once only a normal provider whose manager is active; otherwise Loaded or
    // LoadInit does it later.
    AfterConstruction();
}

// Form stays null and attached_ false, so Detach has nothing to undo.
TsSkinProvider::TsSkinProvider(TComponent* AOwner, Detached) : TComponent(AOwner) { InitFields(); }

void TsSkinProvider::InitFields() {
    // ownCommonData_ holds ownership while FCommonData is the pointer the rest of the code reads;
    // the destructor frees the first and nulls the second.
    ownCommonData_ = std::make_unique<TsCommonData>(this, false);
    FCommonData = ownCommonData_.get();
    FCommonData->SetSkinSection(L"FORM");
    FCommonData->COC = kCocProvider;
    if (Form && !Form->ControlState().Empty()) FCommonData->SetUpdating(true);
    FAddedTitle = std::make_unique<TacAddedTitle>();
    FAddedTitle->FOwner = this;
    // Composition state is sampled once, at creation.
    InAero = IsDwmCompositionOn();
    FTitleIcon = std::make_unique<TsTitleIcon>();
    FTitleButtons = std::make_unique<TsTitleButtons>(this);
}

// Step 9 of Create: the form's window procedure becomes the provider's.
void TsSkinProvider::Attach() {
    Form->SetDoubleBuffered(false);
    TempBmp = std::make_unique<TBitmap>();
    TempBmp->Canvas()->Lock();
    MenuLineBmp = CreateBmp32(0, 0);
    // Lets PrepareForm hook an MDI main form's client once, on its first call that finds an active
    // skin.
    ClearButtons = true;
    ArOR.clear();
    FLinesCount = -1;
    // Saved before the new procedure is set; Detach restores exactly this one.
    OldWndProc = Form->WindowProc;
    Form->WindowProc = TWndMethod::Of<&TsSkinProvider::NewWndProc>(this);
    attached_ = true;
    AddSkinnedForm(Form);
    FormActive = true;
}

void TsSkinProvider::AfterConstruction() {
    // Deferred (CreateRT) and empty providers skip preparing here.
    if (RTEmpty || RTInit || Designing()) return;
    TsSkinManager* manager = ManagerOf(FCommonData);
    if (manager && manager->Active()) PrepareForm();
}

void TsSkinProvider::Loaded() {
    TComponent::Loaded();
    // After streaming, LoadInit runs only for a normal provider whose skin data has a manager and
    // is skinned; a deferred provider waits for its first trigger.
    if (RTEmpty || RTInit || Designing() || !ManagerOf(FCommonData) || !FCommonData->Skinned(true)) return;
    LoadInit();
}

void TsSkinProvider::LoadInit() {
    // Cleared first: PrepareForm returns early while RTInit is set, so without this it would do
    // nothing.
    RTInit = false;
    if (Form && Form->HandleAllocated()) DisableDwmTransitions(Form->Handle(), true);
    PrepareForm();
    // The adapter is made once; a later LoadInit keeps the existing one.
    if (!Adapter) CreateAdapter();
    UpdateSystemMenuItems(false);
    TsSkinManager* manager = ManagerOf(FCommonData);
    // Without a manager this is -1, and buttons using skin data then carry -1 like buttons that
    // draw their own glyph.
    UserBtnIndex = manager ? manager->GetMaskIndex(L"GLOBALINFO", L"TITLEBUTTON") : -1;
    for (int i = 0; i < FTitleButtons->Count(); ++i) {
        TsTitleButton* button = FTitleButtons->Items(i);
        button->BtnData.ImageIndex = button->UseSkinData() ? UserBtnIndex : -1;
    }
    ConnectMDIForm();
    // A sizeable tool window never moves with blending and takes the global colour;
    // SetUseGlobalColor acts only when the value actually changes.
    if (Form && Form->BorderStyle() == bsSizeToolWin) {
        FAllowBlendOnMoving = false;
        SetUseGlobalColor(true);
    }
}

void TsSkinProvider::PrepareForm() {
    TsSkinManager* manager = ManagerOf(FCommonData);
    // Needs a manager, a TForm and its window handle; a deferred or empty provider does nothing,
    // so callers may repeat the call until these exist.
    if (RTInit || RTEmpty || !manager || !Form || !Form->HandleAllocated()) return;
    FCommonData->Loaded();
    // The system menu is made once and reused by later calls.
    if (!SystemMenu) CreateSystemMenu();
    UpdateSysMenuStyle(true);
    // ClearButtons drops on the first call with an active skin, so the MDI client of an MDI main
    // form is hooked at most once per Attach.
    if (ClearButtons && manager->SkinData && manager->SkinData->Active) {
        ClearButtons = false;
        if (Form->FormStyle() == fsMDIForm && !Designing()) HookMDI(true);
    }
    FCommonData->UpdateIndexes();
    FCaptionSkinIndex = manager->GetSkinIndex(L"CAPTION");
    UpdateButtonIndexes();
    RegionChanged = CaptChanged = CaptRgnChanged = true;
    // An MDI child prepared while its main form's provider is alive makes that main form drop its
    // background and remeasure its menu line.
    if (Form->FormStyle() == fsMDIChild && MDISkinProvider && !MDISkinProvider->HasState(csDestroying) &&
        MDISkinProvider->Form && !MDISkinProvider->Form->HasState(csDestroying) && FCommonData->Skinned()) {
        MDISkinProvider->FCommonData->BGChanged = true;
        MDISkinProvider->FLinesCount = -1;
    }
    // The colour is set only outside loading and only when the skin data has no custom colour.
    if (!FormLoading(Form) && !HasState(csLoading) && FUseGlobalColor && !FCommonData->CustomColor())
        Form->SetColor(manager->GetGlobalColor());
    InitMenuItems(FCommonData->Skinned());
    // UpdateMenu answers false when re-entered or without menu items, so MenusInitialized stays
    // false and the next PrepareForm tries again.
    if (!MenusInitialized && UpdateMenu()) MenusInitialized = true;
    UpdateSystemMenuGlyphs();
    // The border window follows the manager's setting only for a form on screen, or one frozen
    // while it animates.
    if (!Form->HasState(csLoading) && FormShownOrFrozen()) UpdateBorderForm(manager->ExtendedBorders());
}

bool TsSkinProvider::FormShownOrFrozen() const {
    if (!Form || !Form->HandleAllocated()) return false;
    // Only a parentless form can count as frozen: a visible top-level form inside a show animation
    // that is not Showing.
    return Form->Showing() || (FInAnimation && Form->Visible() && !Form->Parent());
}

// ---- Destruction ----

// The form's part of destruction runs while the form is still whole: when
// the form is freed, before any destructor (its owned components are
// deleted only after the form's own parts are gone).
void TsSkinProvider::Destroying() {
    // Detach runs here while the form is still whole; the destructor's later call then does
    // nothing.
    TComponent::Destroying();
    Detach();
}

void TsSkinProvider::Detach() {
    // detached_ makes this run once; FAddedTitle is null only before InitFields or after the
    // destructor reset it.
    if (detached_ || !FAddedTitle) return;
    detached_ = true;
    // A drag frame of the form ends with it.
    CancelBorderDrag(this);
    // The border window is dropped only by a provider that attached.
    if (attached_) UpdateBorderForm(false);
    if (!Designing()) FreeButtonAnimations();
    if (attached_ && Form) {
        RemoveSkinnedForm(Form);
        Form->WindowProc = OldWndProc;
        // Only an MDI child with a main menu makes the main form drop its background and line
        // count and repaint its frame at once.
        const bool mdiChild = Form->FormStyle() == fsMDIChild && Form->Menu();
        if (mdiChild && MDISkinProvider && MDISkinProvider != this && !MDISkinProvider->HasState(csDestroying) &&
            MDISkinProvider->Form && !MDISkinProvider->Form->HasState(csDestroying)) {
            MDISkinProvider->FCommonData->BGChanged = true;
            MDISkinProvider->FLinesCount = -1;
            if (MDISkinProvider->Form->HandleAllocated())
                SendMessageW(MDISkinProvider->Form->Handle(), WM_NCPAINT, 0, 0);
        }
    }
    // The MDI main form's provider unhooks the MDI client and clears the global, so later children
    // find no main provider.
    if (MDISkinProvider == this) {
        if (MDIForm) HookMDI(false);
        MDISkinProvider = nullptr;
    }
}

// Detach first, so the form's procedure is back before any owned part goes; the skin data is freed
// last and FCommonData nulled after it.
TsSkinProvider::~TsSkinProvider() {
    Detach();
    FAddedTitle.reset();
    TempBmp.reset();
    MenuLineBmp.reset();
    if (ChildProvider == this) ChildProvider = nullptr;
    FGlow1.reset();
    FGlow2.reset();
    FTitleIcon.reset();
    FTitleButtons.reset();
    Adapter.reset();
    ListSW.reset();
    BorderForm.reset();
    FormTimer.reset();
    ownCommonData_.reset();
    FCommonData = nullptr;
}

// ---- Notifications and the adapter ----

void TsSkinProvider::WholeNotification(TComponent* AComponent, TOperation Operation) {
    TComponent::WholeNotification(AComponent, Operation);
    // Nothing is examined once destruction has begun or the own skin data is gone.
    if (!FCommonData || !ownCommonData_ || HasState(csDestroying)) return;
    // A manager is taken only when the skin data has none, and dropped only when it is the one in
    // use; managers never reach the adapter.
    if (auto* manager = dynamic_cast<TsSkinManager*>(AComponent)) {
        if (Operation == opInsert && !FCommonData->SkinManager())
            FCommonData->SetSkinManager(manager);
        else if (Operation == opRemove && FCommonData->FSkinManager == manager)
            FCommonData->SetSkinManager(nullptr);
        return;
    }
    // Other inserted windowed controls go to the adapter only while it exists; removals are not
    // passed on here.
    if (Operation == opInsert && Adapter)
        if (auto* control = dynamic_cast<TWinControl*>(AComponent)) AdapterAddNewItem(control);
}

void TsSkinProvider::RemoveAdapter() {
    if (Designing() || !Adapter) return;
    // Sent before the reset, while the adapter still exists, with the manager in LParam.
    TMessage message = BuildMessage(SM_SKINCMD, 0x00020000, reinterpret_cast<LPARAM>(ManagerOf(FCommonData)), 0);
    SendToAdapter(message);
    Adapter.reset();
}

void TsSkinProvider::SendToAdapter(const TMessage& Message) {
    if (Designing() || !Adapter) return;
    // AdapterWndProc takes a mutable message, so it gets a copy and the caller's message stays
    // unchanged.
    TMessage copy = Message;
    AdapterWndProc(copy);
}

// ---- State keepers ----

void TsSkinProvider::UpdateFormScrollHook() {
    // Forms never scroll in the toolkit (no AutoScroll), so the form's own
    // scroll hook is never made.
}

// With Active and a window: WS_SYSMENU is cleared when the provider draws the non-client area and
// set otherwise. Example: a style with WS_SYSMENU and FDrawNonClientArea true is written back
// without it, and HaveSysMenu becomes true.
void TsSkinProvider::UpdateSysMenuStyle(bool Active) {
    HWND wnd = Form && Form->HandleAllocated() ? Form->Handle() : nullptr;
    if (Active && wnd) {
        const LONG_PTR style = GetWindowLongPtrW(wnd, GWL_STYLE);
        // A form that never had a system menu is left untouched, and HaveSysMenu stays false.
        if ((style & WS_SYSMENU) || HaveSysMenu) {
            const LONG_PTR wanted = FDrawNonClientArea ? (style & ~WS_SYSMENU) : (style | WS_SYSMENU);
            if (wanted != style) SetWindowLongPtrW(wnd, GWL_STYLE, wanted);
            HaveSysMenu = true;
        }
        return;
    }
    // Deactivating gives WS_SYSMENU back only when it was taken; every call that reaches the end,
    // even one without a window, clears HaveSysMenu.
    if (HaveSysMenu && !Active && wnd) {
        const LONG_PTR style = GetWindowLongPtrW(wnd, GWL_STYLE);
        if (!(style & WS_SYSMENU)) SetWindowLongPtrW(wnd, GWL_STYLE, style | WS_SYSMENU);
    }
    HaveSysMenu = false;
}

void TsSkinProvider::InitMenuItems(bool A) {
    TsSkinManager* manager = ManagerOf(FCommonData);
    // Menus are hooked only by the default manager with skinable menus, and never on a designing
    // form.
    if (!Form || Form->HasState(csDesigning) || !manager || !manager->SkinableMenus() || !manager->IsDefault()) return;
    InitMenusOf(Form, A);
}

void TsSkinProvider::InitMenusOf(TComponent* Owner, bool A) {
    TsSkinManager* manager = ManagerOf(FCommonData);
    // No null check: the path through InitMenuItems has already ensured a manager with skinable
    // menus.
    TsSkinableMenus* menus = manager->SkinableMenus();
    const bool popups = manager->SkinnedPopups();
    for (int i = 0; i < Owner->ComponentCount(); ++i) {
        TComponent* component = Owner->Components(i);
        if (dynamic_cast<TFrame*>(component)) {
            InitMenusOf(component, A);
        } else if (auto* mainMenu = dynamic_cast<TMainMenu*>(component)) {
            // The line is drawn skinned only while skinning is on and the provider draws the
            // non-client area; popups are hooked only when the manager skins them.
            menus->InitMenuLine(mainMenu, A && FDrawNonClientArea);
            for (int j = 0; j < mainMenu->Items()->Count(); ++j)
                menus->HookItem(mainMenu->Items()->Items(j), A && popups);
        } else if (auto* popup = dynamic_cast<TPopupMenu*>(component)) {
            menus->HookPopupMenu(popup, A && popups);
        } else if (auto* item = dynamic_cast<TMenuItem*>(component)) {
            // Items belonging to a main menu are walked for their own components; any other loose
            // item is hooked like a popup item.
            if (dynamic_cast<TMainMenu*>(item->GetParentMenu()))
                InitMenusOf(item, A);
            else
                menus->HookItem(item, A && popups);
        }
    }
}

bool TsSkinProvider::UpdateMenu() {
    // The flag is module-wide, so a call for another form during the change also answers false.
    if (updatingMenu) return false;
    updatingMenu = true;
    bool result = false;
    if (Form && Form->Menu() && Form->Menu()->Items()->Count() > 0) {
        TMainMenu* menu = Form->Menu();
        menu->MenuChanged(menu, menu->Items()->Items(0), true);
        // True only when the form has a main menu with at least one item and the change notice for
        // its first item went out.
        result = true;
    }
    updatingMenu = false;
    return result;
}

// Marks background and menu line dirty and the row count unmeasured, then repaints the frame at
// once; without a window only the flags change.
void TsSkinProvider::RepaintMenu() {
    FCommonData->BGChanged = true;
    MenuChanged = true;
    FLinesCount = -1;
    if (Form && Form->HandleAllocated()) SendMessageW(Form->Handle(), WM_NCPAINT, 0, 0);
}

void TsSkinProvider::DsgnWndProc(TMessage&) {}

// ---- Property writers ----

bool TsSkinProvider::FormVisible() const { return Form && Form->HandleAllocated() && IsWindowVisible(Form->Handle()); }

void TsSkinProvider::SetCaptionAlignment(TAlignment Value) {
    if (FCaptionAlignment == Value) return;
    FCaptionAlignment = Value;
    // The background is always marked dirty; the frame repaints at once only for a visible,
    // skinned form outside design.
    FCommonData->BGChanged = true;
    if (FormVisible() && !Designing() && FCommonData->Skinned()) RepaintFormFrame(this);
}

void TsSkinProvider::SetShowAppIcon(bool Value) {
    if (FShowAppIcon == Value) return;
    FShowAppIcon = Value;
    FCommonData->BGChanged = true;
    // A hidden form only keeps the dirty background for its next frame paint.
    if (FormVisible()) SendMessageW(Form->Handle(), WM_NCPAINT, 0, 0);
}

// Copies the buttons from Value into the owned collection; the pointer itself is not kept.
void TsSkinProvider::SetTitleButtons(const TsTitleButtons* Value) { FTitleButtons->Assign(Value); }

void TsSkinProvider::SetTitleSkin(const std::wstring& Value) {
    if (FTitleSkin == Value) return;
    FTitleSkin = Value;
    FCommonData->BGChanged = true;
    if (!FormVisible()) return;
    // With a border window the change shows through its full-alpha update; otherwise the form's
    // own frame is repainted.
    if (BorderForm)
        BorderForm->UpdateExBordersPos(true, 255);
    else
        SendMessageW(Form->Handle(), WM_NCPAINT, 0, 0);
}

void TsSkinProvider::SetMenuLineSkin(const std::wstring& Value) {
    if (FMenuLineSkin == Value) return;
    FMenuLineSkin = Value;
    // At run time the name is only stored; in design state the skin data is invalidated.
    if (Designing()) FCommonData->Invalidate();
}

void TsSkinProvider::SetUseGlobalColor(bool Value) {
    if (FUseGlobalColor == Value) return;
    FUseGlobalColor = Value;
    if (!Form) return;
    TsSkinManager* manager = ManagerOf(FCommonData);
    // Example: turning it on for a skinned form with a manager and no custom colour gives the
    // manager's global colour; turning it off, or any case missing those, sets clBtnFace, even on
    // an unskinned form.
    if (FCommonData->Skinned() && manager && Value && !FCommonData->CustomColor())
        Form->SetColor(manager->GetGlobalColor());
    else
        Form->SetColor(clBtnFace);
}

void TsSkinProvider::SetDrawNonClientArea(bool Value) {
    if (FDrawNonClientArea == Value) return;
    FDrawNonClientArea = Value;
    if (Designing()) return;
    TsSkinManager* manager = ManagerOf(FCommonData);
    TMainMenu* menu = Form ? Form->Menu() : nullptr;
    TsSkinableMenus* menus = manager ? manager->SkinableMenus() : nullptr;
    // Turning on takes the system menu style over and, for a shown skinned form, rebuilds the menu
    // line, the border window and the whole frame.
    if (Value) {
        UpdateSysMenuStyle(true);
        if (Form && Form->Showing() && FCommonData->Skinned()) {
            FCommonData->BGChanged = true;
            if (menus) menus->InitMenuLine(menu, true);
            UpdateBorderForm(manager->ExtendedBorders());
            RedrawWindow(Form->Handle(), nullptr, nullptr, RDW_FRAME | RDW_UPDATENOW | RDW_INVALIDATE);
            UpdateFormScrollHook();
        }
        return;
    }
    // Turning off drops the border window and the scroll hook, gives the menu line back plain and
    // restores WS_SYSMENU.
    BorderForm.reset();
    if (menus) menus->InitMenuLine(menu, false);
    if (Form && Form->HandleAllocated() && SetWindowThemeProc) SetWindowThemeProc(Form->Handle(), nullptr, nullptr);
    ListSW.reset();
    if (HaveSysMenu) UpdateSysMenuStyle(false);
    // A null region makes the window a plain rectangle again.
    if (Form && Form->Showing()) SetWindowRgn(Form->Handle(), nullptr, TRUE);
}

void TsSkinProvider::SetAllowExtBorders(bool Value) {
    if (FAllowExtBorders == Value) return;
    FAllowExtBorders = Value;
    // While loading only the value is stored; afterwards the border window is asked for again and
    // the frame is invalidated.
    if (HasState(csLoading)) return;
    UpdateBorderForm(true);
    FCommonData->BGChanged = true;
    if (Form && Form->HandleAllocated()) RedrawWindow(Form->Handle(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
}

// ---- The border window's owner queries ----

HWND TacBorderForm::OwnerHandle() const {
    // A provider owner comes first: a provider whose form has no handle answers null even when
    // DialogOwner is set.
    if (sp) return sp->Form && sp->Form->HandleAllocated() ? sp->Form->Handle() : nullptr;
    return DialogOwner ? DialogHandle(DialogOwner) : nullptr;
}

int TacBorderForm::CaptionHeight(bool CheckSkin) const {
    // Same priority: the provider, else the dialog, else 0.
    if (sp) return sp->CaptionHeight(CheckSkin);
    return DialogOwner ? SkinnedDialogs().captionHeight(DialogOwner, CheckSkin) : 0;
}
