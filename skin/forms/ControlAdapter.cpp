// The control adapter: which controls of a form are skinned, with which
// hook, and the items that keep them; the provider's adapter members.
#include "skin/forms/ControlAdapter.h"

#include <windows.h>

#include <algorithm>
#include <memory>

#include "imaging/sMessages.h"
#include "skin/data/sCommonData.h"
#include "skin/data/sSkinManager.h"
#include "skin/forms/sFrameAdapter.h"
#include "skin/forms/sSkinProvider.h"
#include "skin/hooks/ButtonHooks.h"
#include "skin/hooks/ComboBoxHooks.h"
#include "skin/hooks/EditHooks.h"
#include "skin/hooks/ListHooks.h"
#include "skin/hooks/PanelHooks.h"
#include "skin/hooks/SpeedButtonHandler.h"
#include "skin/hooks/TabHooks.h"
#include "skin/hooks/ToolBarHooks.h"
#include "skin/hooks/VirtualTreeHook.h"
#include "toolkit/core/Component.h"
#include "toolkit/core/Lists.h"
#include "toolkit/windows/Controls.h"
#include "toolkit/windows/Forms.h"
#include "toolkit/windows/Label.h"
#include "toolkit/windows/WinControl.h"

// One flag for the whole program, not one per adapter: while any AddAllItems walk runs, a second
// AddAllItems call returns at once, and only the walk's own descent lowers it around its nested
// calls.
bool AdapterAddingItems = false;
// AddNewItem calls this for each frame the provider accepts, and keeps no item of its own for that
// frame.
TFrameAdapterMaker MakeFrameAdapter = &MakeTsFrameAdapter;

namespace {

// Controls tagged so are never skinned by the adapter.
constexpr intptr_t kSkipTag = -98;
// Labels tagged so keep their colours.
constexpr intptr_t kKeepLabelTag = 98;

// What a window control answers scmIsSkinned; 0 without window.
LRESULT SkinnedAnswer(TWinControl* control) {
    // Callers treat any nonzero answer as already skinned and leave the control alone, so a
    // control without a window is never counted as skinned here.
    if (!control->HandleAllocated()) return 0;
    return SendMessageW(control->Handle(), SM_SKINCMD, SkinCommand(scmIsSkinned), 0);
}

// Any class derived from TCustomLabel counts, so custom labels are painted rather than hooked.
bool IsLabel(const TComponent* component) { return dynamic_cast<const TCustomLabel*>(component) != nullptr; }

// A graphic control that is no label: a speed button when its class is
// listed.
TGraphicControl* AsSpeedButton(TComponent* component) {
    // For example, a listed button class derived from TGraphicControl passes, while a label or any
    // window control gives null.
    auto* graphic = dynamic_cast<TGraphicControl*>(component);
    return graphic && !IsLabel(graphic) ? graphic : nullptr;
}

}  // namespace

// Kinds without a case here, such as tkWWEdits, tkSpeedButton, -1 or any value past the enum,
// yield an empty class. DoHook tests that class as false and makes no hook.
TacMainWndClass ThirdHookClass(int Kind) {
    switch (Kind) {
        case tkEdits: return HookClass<TacEditWnd>();
        case tkButtons: return HookClass<TacButtonWnd>();
        case tkBitBtns: return HookClass<TacBitBtnWnd>();
        case tkCheckBoxes: return HookClass<TacCheckBoxWnd>();
        case tkComboBoxes: return HookClass<TacComboBoxWnd>();
        case tkGrids: return HookClass<TacGridWnd>();
        case tkGroupBoxes: return HookClass<TacGroupBoxWnd>();
        case tkListViews: return HookClass<TacListViewWnd>();
        case tkPanels: return HookClass<TacPanelWnd>();
        case tkTreeViews: return HookClass<TacTreeViewWnd>();
        case tkGridEh: return HookClass<TacGridEhWnd>();
        case tkVirtualTrees: return HookClass<TacVirtualTreeViewWnd>();
        case tkPageControl: return HookClass<TacPageControlWnd>();
        case tkTabControl: return HookClass<TacTabControlWnd>();
        case tkToolBar: return HookClass<TacToolBarVCLWnd>();
        case tkStatusBar: return HookClass<TacStatusBarWnd>();
        default: return {};
    }
}

int ThirdKindOf(const TsSkinManager* Manager, const std::wstring& ClassName) {
    if (!Manager) return -1;
    // Only as many lists are read as both the manager holds and the enum names, so a manager with
    // fewer lists can never yield the later kinds.
    const int lists = std::min(static_cast<int>(Manager->ThirdLists.size()), static_cast<int>(kThirdKindCount));
    for (int kind = 0; kind < lists; ++kind) {
        // A missing list is skipped and the search goes on with the next kind. Example: a class
        // listed under both tkEdits (0) and tkPanels (8) comes out as tkEdits.
        const TStringList* list = Manager->ThirdLists[static_cast<size_t>(kind)].get();
        if (list && list->IndexOf(ClassName) >= 0) return kind;
    }
    return -1;
}

// ---- Items ----

TacAdapterItem::TacAdapterItem() : SkinData(std::make_unique<TsCommonData>(this, true)) {
    SkinData->COC = kCocAdapterItem;
}

TacAdapterItem::~TacAdapterItem() {
    // The hook leaves its control before the skin data it paints from goes.
    ScrollWnd.reset();
    SkinData.reset();
}

void TacAdapterItem::DoHook(TWinControl* Control) {
    // A control without window or parent, one tagged kSkipTag, or one already answering that it is
    // skinned gets no hook. ScrollWnd then stays empty and AddNewItem drops the new item.
    if (!Control || Control->Tag() == kSkipTag || !Control->HandleAllocated() || !Control->Parent() ||
        SkinnedAnswer(Control) != 0)
        return;
    WinCtrl = Control;
    SkinData->FOwnerControl = Control;
    SkinData->FOwnerObject = Control;
    TsSkinManager* manager = SkinData->SkinManager();
    const int kind = ThirdKindOf(manager, Control->ClassName());
    const std::wstring section = SkinData->SkinSection();
    // tkWWEdits is built through its own maker because ThirdHookClass has no class for it.
    if (kind == tkWWEdits) {
        ScrollWnd = MakeWWComboHook(Control, SkinData.get(), manager, section, true);
    } else if (const TacMainWndClass hookClass = ThirdHookClass(kind)) {
        // The hook gets the item's own skin data; the destructor resets the hook before that data,
        // so the data lasts as long as the hook.
        ScrollWnd = hookClass.Create(Control->Handle(), SkinData.get(), manager, section, true);
    }
}

TacGraphItem::TacGraphItem() : SkinData(std::make_unique<TsCommonData>(this, true)) { SkinData->COC = kCocAdapterItem; }

TacGraphItem::~TacGraphItem() {
    Handler.reset();
    SkinData.reset();
}

// Unlike the window item, no window or parent is checked here: a graphic control has no window,
// and AddNewItem checks the parent itself.
void TacGraphItem::DoHook(TControl* Control) {
    if (!Control || Control->Tag() == kSkipTag) return;
    Ctrl = Control;
    SkinData->FOwnerControl = Control;
    Handler = MakeSpeedButtonHandler(Control, SkinData.get(), SkinData->SkinManager(), SkinData->SkinSection(), true);
}

// ---- The adapter ----

// Hears of the items' controls being freed (the toolkit takes a window from
// its control before destroying it, so the hooks never see it go).
class TacAdapterWatch : public TComponent {
public:
    // Made without an owner, so the adapter's unique_ptr alone decides how long it lives.
    explicit TacAdapterWatch(TacCtrlAdapter* adapter) : TComponent(nullptr), adapter_(adapter) {}

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override {
        // Every removal notice arrives here, including those for components that are not items;
        // ControlFreed then finds no match.
        TComponent::Notification(AComponent, Operation);
        if (Operation == opRemove) adapter_->ControlFreed(AComponent);
    }

private:
    TacCtrlAdapter* adapter_;
};

TacCtrlAdapter::TacCtrlAdapter(TsSkinProvider* AProvider)
    : Provider(AProvider), watch_(std::make_unique<TacAdapterWatch>(this)) {}

void TacCtrlAdapter::ControlFreed(TComponent* Control) {
    // Only window-control items are searched, since AddNewItem registers free notices only for
    // those.
    std::erase_if(Items, [Control](auto& item) {
        if (item->WinCtrl != Control) return false;
        // The hook is told first; erase_if then destroys the item together with its hook.
        if (item->ScrollWnd) item->ScrollWnd->ControlFreed();
        return true;
    });
}

TacCtrlAdapter::~TacCtrlAdapter() {
    CleanItems();
    RemoveAllItems();
    // The controls left stop telling the watch.
    watch_.reset();
}

TsSkinManager* TacCtrlAdapter::Manager() const {
    // Null whenever the provider or its common data is absent; ThirdKindOf then answers -1, so no
    // class counts as listed.
    return Provider && Provider->FCommonData ? Provider->FCommonData->SkinManager() : nullptr;
}

bool TacCtrlAdapter::AskProvider(TComponent* Item, std::wstring& Section) const {
    // Starts true, so with no OnSkinItem handler every item is accepted. The handler may also
    // rewrite Section, which reaches the caller by reference.
    bool canBeAdded = true;
    if (Provider && Provider->OnSkinItem()) Provider->OnSkinItem()(Item, canBeAdded, Section);
    return canBeAdded;
}

void TacCtrlAdapter::PaintLabel(TControl* Label) const {
    // Clearing csOpaque lets the skinned parent show behind the text. The colour comes from the
    // global default manager; without one the font keeps its colour.
    Label->ControlStyle().Exclude(csOpaque);
    if (DefaultSkinManager) Label->Font()->SetColor(DefaultSkinManager->GetGlobalFontColor());
}

bool TacCtrlAdapter::IsControlSupported(TComponent* Control) {
    if (!Control || Control->Tag() == kSkipTag) return false;
    std::wstring section;
    // Window controls need a window and no earlier skinning. Frames then need only the provider's
    // consent. Other window controls need only a listed class, because the provider is asked
    // later, in AddNewItem.
    if (auto* win = dynamic_cast<TWinControl*>(Control)) {
        if (!win->HandleAllocated() || SkinnedAnswer(win) != 0) return false;
        // Here section is scratch, so any section the provider names at this point is dropped.
        if (dynamic_cast<TCustomFrame*>(win)) return AskProvider(Control, section);
        return ThirdKindOf(Manager(), win->ClassName()) >= 0;
    }
    if (IsLabel(Control)) return AskProvider(Control, section);
    // A non-label graphic control in any list, not only the speed-button list, is accepted once
    // the provider agrees.
    if (AsSpeedButton(Control) && ThirdKindOf(Manager(), Control->ClassName()) >= 0)
        return AskProvider(Control, section);
    return false;
}

TacAdapterItem* TacCtrlAdapter::GetItem(int Index) {
    return Index >= 0 && Index < Count() ? Items[static_cast<size_t>(Index)].get() : nullptr;
}

TsCommonData* TacCtrlAdapter::GetCommonData(int) { return nullptr; }

int TacCtrlAdapter::IndexOf(const TWinControl* Ctrl) const {
    // AddNewItem keeps one item per control, so the first match is the only one.
    for (int i = 0; i < Count(); ++i)
        if (Items[static_cast<size_t>(i)]->WinCtrl == Ctrl) return i;
    return -1;
}

void TacCtrlAdapter::AddAllItems(TWinControl* OwnerCtrl) {
    TsSkinManager* manager = Manager();
    // Does nothing while another walk is running, without a manager, or when the skinning rules
    // lack srThirdParty.
    if (AdapterAddingItems || !manager || !(manager->SkinningRules() & srThirdParty)) return;
    if (!OwnerCtrl) OwnerCtrl = Provider ? Provider->Form : nullptr;
    if (!OwnerCtrl) return;
    AdapterAddingItems = true;
    // Dead items go first, so a control whose hook was destroyed gets a new item and hook in the
    // loops below.
    CleanItems();
    // Walks into a window control with its window and parent; the guard
    // stays up for the rest of this level.
    const auto descend = [this](TComponent* component) {
        auto* win = dynamic_cast<TWinControl*>(component);
        // Only a window control that has a window and a parent is walked into.
        if (!win || !win->HandleAllocated() || !win->Parent()) return;
        // The nested call lowers the flag when it ends, so the flag is raised again right after it
        // returns.
        AdapterAddingItems = false;
        AddAllItems(win);
        AdapterAddingItems = true;
    };
    // Owned components come first, then child controls. A control both owned and parented by
    // OwnerCtrl is met twice, and AddNewItem finds its existing item through IndexOf instead of
    // adding a second one.
    for (int i = 0; i < OwnerCtrl->ComponentCount(); ++i) {
        TComponent* component = OwnerCtrl->Components(i);
        // In this loop labels tagged kKeepLabelTag keep their colours, and speed buttons are
        // passed over; they are added only among the child controls below.
        if (IsControlSupported(component)) {
            if (auto* win = dynamic_cast<TWinControl*>(component))
                AddNewItem(win, L"");
            else if (IsLabel(component) && component->Tag() != kKeepLabelTag)
                PaintLabel(static_cast<TControl*>(component));
        }
        // Every component is walked into, supported or not, so controls inside an unlisted
        // container are still reached.
        descend(component);
    }
    for (int i = 0; i < OwnerCtrl->ControlCount(); ++i) {
        TControl* control = OwnerCtrl->Controls(i);
        if (IsControlSupported(control)) {
            if (auto* win = dynamic_cast<TWinControl*>(control))
                AddNewItem(win, L"");
            else if (IsLabel(control))
                PaintLabel(control);
            else if (TGraphicControl* button = AsSpeedButton(control))
                AddNewItem(button);
        }
        descend(control);
    }
    AdapterAddingItems = false;
}

// DefaultSection starts empty, so unless it is set, the hook picks its own kind's section.
void TacCtrlAdapter::AddNewItem(TWinControl* Ctrl) { AddNewItem(Ctrl, DefaultSection); }

void TacCtrlAdapter::AddNewItem(TWinControl* Ctrl, const std::wstring& SkinSection) {
    // A control without a window passes this check, but DoHook then makes no hook, so its new item
    // is dropped again below.
    if (!Ctrl || Ctrl->Tag() == kSkipTag || !Ctrl->Parent() || SkinnedAnswer(Ctrl) != 0) return;
    std::wstring section = SkinSection;
    if (!AskProvider(Ctrl, section)) return;
    // A frame gets a frame adapter instead of an item, and nothing about it is recorded in Items.
    if (auto* frame = dynamic_cast<TCustomFrame*>(Ctrl)) {
        if (MakeFrameAdapter) MakeFrameAdapter(frame, L"GROUPBOX");
        return;
    }
    const int index = IndexOf(Ctrl);
    TacAdapterItem* item = nullptr;
    if (index >= 0) {
        item = Items[static_cast<size_t>(index)].get();
    } else {
        Items.push_back(std::make_unique<TacAdapterItem>());
        item = Items.back().get();
        item->Adapter = this;
        item->WinCtrl = Ctrl;
        // Registered once per new item, so ControlFreed can drop the item when the control is
        // freed.
        Ctrl->FreeNotification(watch_.get());
    }
    // An empty section is left to the hook, which names its kind's own.
    if (!section.empty()) item->SkinData->SetSkinSection(section);
    // For an existing item, only a destroyed hook is replaced; a living hook is kept, with just
    // its section changed above.
    if (index >= 0) {
        if (item->ScrollWnd && item->ScrollWnd->Destroyed) {
            item->ScrollWnd.reset();
            if (Ctrl->Parent()) item->DoHook(Ctrl);
        }
        return;
    }
    if (Ctrl->Parent()) item->DoHook(Ctrl);
    // A new item that got no hook is removed at once, so no fresh item without a hook stays in
    // Items. Its free notice stays registered and later matches nothing in ControlFreed.
    if (!item->ScrollWnd) std::erase_if(Items, [item](const auto& p) { return p.get() == item; });
}

void TacCtrlAdapter::AddNewItem(TGraphicControl* Ctrl) {
    // Here only an answer of exactly 1 counts as already skinned.
    if (!Ctrl || Ctrl->Tag() == kSkipTag || !Ctrl->Parent() ||
        Ctrl->Perform(SM_SKINCMD, SkinCommand(scmIsSkinned), 0) == 1)
        return;
    std::wstring section = L"SPEEDBUTTON";
    if (!AskProvider(Ctrl, section)) return;
    const auto found =
        std::find_if(GraphItems.begin(), GraphItems.end(), [Ctrl](const auto& p) { return p->Ctrl == Ctrl; });
    TacGraphItem* item = nullptr;
    const bool existed = found != GraphItems.end();
    if (existed) {
        item = found->get();
    } else {
        GraphItems.push_back(std::make_unique<TacGraphItem>());
        item = GraphItems.back().get();
        item->Adapter = this;
        item->Ctrl = Ctrl;
    }
    // The section follows the button's flatness, whatever the provider named.
    item->SkinData->SetSkinSection(ReadOrdProp(Ctrl, L"Flat", 0) != 0 ? L"SPEEDBUTTON_SMALL" : L"SPEEDBUTTON");
    if (existed) {
        // As with window items, an existing handler is replaced only once it is destroyed.
        if (item->Handler && item->Handler->Destroyed) {
            item->Handler.reset();
            item->DoHook(Ctrl);
        }
        return;
    }
    if (Ctrl->Parent()) item->DoHook(Ctrl);
    // An item left without a handler is dropped at once.
    if (!item->Handler) std::erase_if(GraphItems, [item](const auto& p) { return p.get() == item; });
}

void TacCtrlAdapter::RemoveItem(int Index) {
    // Out-of-range indices are ignored.
    if (Index < 0 || Index >= Count()) return;
    // Freeing the item first lets its hook leave its control before the last item moves in.
    // Example: with items A, B, C, RemoveItem(0) leaves C, B, so indices taken from IndexOf before
    // the call no longer hold.
    Items[static_cast<size_t>(Index)].reset();
    Items[static_cast<size_t>(Index)] = std::move(Items.back());
    Items.pop_back();
}

void TacCtrlAdapter::RemoveAllItems() {
    // A second call while one is running, from this or any adapter, returns at once.
    if (AdapterRemovingItems) return;
    AdapterRemovingItems = true;
    // Items are freed last to first before the vectors are cleared.
    for (size_t i = Items.size(); i-- > 0;) Items[i].reset();
    Items.clear();
    for (size_t i = GraphItems.size(); i-- > 0;) GraphItems[i].reset();
    GraphItems.clear();
    AdapterRemovingItems = false;
}

void TacCtrlAdapter::CleanItems() {
    // An item is dropped when its hook is missing or flagged destroyed, and erase_if frees it.
    std::erase_if(Items, [](const auto& item) { return !item->ScrollWnd || item->ScrollWnd->Destroyed; });
    std::erase_if(GraphItems, [](const auto& item) { return !item->Handler || item->Handler->Destroyed; });
}

void TacCtrlAdapter::WndProc(TMessage& Message) {
    // A message may free items on the way, so each index is checked again.
    for (size_t i = 0; i < Items.size(); ++i) {
        TacAdapterItem* item = Items[i].get();
        // Items whose hook is gone or destroyed, or whose control lacks a window or parent, are
        // passed over.
        if (!item || !item->ScrollWnd || item->ScrollWnd->Destroyed || !item->WinCtrl ||
            !item->WinCtrl->HandleAllocated() || !item->WinCtrl->Parent())
            continue;
        // SendMessageW waits for the control's window to handle the message before the next item
        // is looked at.
        SendMessageW(item->WinCtrl->Handle(), Message.Msg, Message.WParam, Message.LParam);
    }
}

// ---- The provider's adapter members ----

void TacAdapterDeleter::operator()(TacCtrlAdapter* adapter) const { std::default_delete<TacCtrlAdapter>()(adapter); }

void TsSkinProvider::CreateAdapter() {
    // Nothing happens at design time or while the provider's common data is missing or unskinned.
    if (Designing() || !FCommonData || !FCommonData->Skinned()) return;
    // reset deletes any previous adapter, with its items and hooks, only after the new one is
    // built and before the new walk starts.
    Adapter.reset(std::make_unique<TacCtrlAdapter>(this).release());
    // Null starts the walk at the provider's form.
    Adapter->AddAllItems(nullptr);
}

void TsSkinProvider::AdapterAddNewItem(TWinControl* Control) {
    // Without an adapter nothing happens. An unsupported control is skipped, and a supported one
    // is added with DefaultSection.
    if (Adapter && Adapter->IsControlSupported(Control)) Adapter->AddNewItem(Control);
}

void TsSkinProvider::AdapterWndProc(TMessage& Message) {
    // Messages are dropped when no adapter exists.
    if (Adapter) Adapter->WndProc(Message);
}
