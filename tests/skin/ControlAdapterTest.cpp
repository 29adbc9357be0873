// The control adapter on hidden toolkit forms with a provider: which hook
// each listed control gets, labels, frames and speed buttons, the items'
// bookkeeping, removal giving every window back, and children made later.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "imaging/sMessages.h"
#include "skin/data/sCommonData.h"
#include "skin/forms/ControlAdapter.h"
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
#include "tests/skin/BarTestSupport.h"
#include "tests/skin/ProviderFixture.h"
#include "toolkit/core/Lists.h"
#include "toolkit/windows/ComboBox.h"
#include "toolkit/windows/Edit.h"
#include "toolkit/windows/ExtCtrls.h"
#include "toolkit/windows/Forms.h"
#include "toolkit/windows/Label.h"
#include "toolkit/windows/VirtualTrees.h"

namespace {

// A window control under a class name of another library, made over a
// system window class (empty: the toolkit's own window).
class TNamedControl : public TWinControl {
public:
    TNamedControl(TComponent* owner, std::wstring name, std::wstring windowClass, DWORD style = 0, DWORD exStyle = 0)
        : TWinControl(owner),
          name_(std::move(name)),
          windowClass_(std::move(windowClass)),
          style_(style),
          exStyle_(exStyle) {}
    // Lists are matched by class name, so this lets a toolkit window pass for a class of another
    // library.
    std::wstring ClassName() const override { return name_; }

protected:
    void CreateParams(TCreateParams& p) override {
        TWinControl::CreateParams(p);
        // The base parameters come first; the system window class replaces them only when one is
        // named, and the style bits are ORed on.
        if (!windowClass_.empty()) p.SubClassName = windowClass_;
        p.Style |= style_;
        p.ExStyle |= exStyle_;
    }

private:
    std::wstring name_, windowClass_;
    DWORD style_, exStyle_;
};

// A frame adapter stand-in: a component the frame owns that answers
// scmIsSkinned for the frame, as a frame adapter does.
class TFrameAdapterStandIn : public TComponent {
public:
    TFrameAdapterStandIn(TCustomFrame* frame, std::wstring section)
        : TComponent(frame), frame_(frame), section_(std::move(section)) {
        // The frame's window procedure is saved and replaced with Proc; the destructor puts the
        // saved one back.
        old_ = frame->WindowProc;
        frame->WindowProc = TWndMethod::Of<&TFrameAdapterStandIn::Proc>(this);
    }
    ~TFrameAdapterStandIn() override { frame_->WindowProc = old_; }
    const std::wstring& Section() const { return section_; }

private:
    void Proc(TMessage& m) {
        // Only scmIsSkinned is answered, with 1; every other message goes on to the saved
        // procedure.
        if (m.Msg == SM_SKINCMD && HIWORD(m.WParam) == scmIsSkinned) {
            m.Result = 1;
            return;
        }
        old_(m);
    }
    TCustomFrame* frame_;
    std::wstring section_;
    TWndMethod old_;
};
std::vector<TFrameAdapterStandIn*> madeFrameAdapters;
// Installed as MakeFrameAdapter in SetUp; the adapter calls it with the frame and the section to
// use.
TComponent* MakeStandInFrameAdapter(TCustomFrame* frame, const std::wstring& section) {
    auto* adapter = new TFrameAdapterStandIn(frame, section);  // owned by the frame
    madeFrameAdapters.push_back(adapter);
    return adapter;
}

// The class name each kind is listed with in these tests.
constexpr std::array<const wchar_t*, kThirdKindCount> kListedNames = {
    L"TEdit",       L"TButton",  L"TBitBtn",    L"TCheckBox",     L"TComboBox", L"TStringGrid",        L"TGroupBox",
    L"TListView",   L"TPanel",   L"TTreeView",  L"TwwDBComboBox", L"TDBGridEh", L"TVirtualStringTree", L"TPageControl",
    L"TTabControl", L"TToolBar", L"TStatusBar", L"TSpeedButton",
};

// Lists the class names for the test's length and gives the lists and the
// rules back after.
class ListsScope {
public:
    // Saves each list's text and the skinning rules, then leaves exactly one listed class name per
    // kind.
    explicit ListsScope(TsSkinManager* manager) : manager_(manager), rules_(manager->SkinningRules()) {
        for (int kind = 0; kind < kThirdKindCount; ++kind) {
            TStringList* list = manager->ThirdLists[static_cast<size_t>(kind)].get();
            saved_[static_cast<size_t>(kind)] = list->Text();
            list->Clear();
            list->Add(kListedNames[static_cast<size_t>(kind)]);
        }
    }
    // Restores every list's text and the rules, so changes made in a test do not leak into the
    // next one.
    ~ListsScope() {
        for (int kind = 0; kind < kThirdKindCount; ++kind)
            manager_->ThirdLists[static_cast<size_t>(kind)]->SetText(saved_[static_cast<size_t>(kind)]);
        manager_->SetSkinningRules(rules_);
    }
    // Not copyable, so the lists are restored exactly once.
    ListsScope(const ListsScope&) = delete;
    ListsScope& operator=(const ListsScope&) = delete;

private:
    TsSkinManager* manager_;
    TacSkinningRules rules_;
    std::array<std::wstring, kThirdKindCount> saved_;
};

class ControlAdapterTest : public provtest::ProviderTest {
protected:
    void SetUp() override {
        provtest::ProviderTest::SetUp();
        // The lists are set up before the form and any control exist, so every control made later
        // is matched against them.
        lists = std::make_unique<ListsScope>(manager);
        form = provtest::MakeForm(bsSizeable, 640, 480);
        savedMaker = MakeFrameAdapter;
        MakeFrameAdapter = &MakeStandInFrameAdapter;
        madeFrameAdapters.clear();
    }
    void TearDown() override {
        form.reset();
        MakeFrameAdapter = savedMaker;
        lists.reset();
    }
    TFrameAdapterMaker savedMaker = nullptr;

    // A control of type C made on the form (or parent) with its window.
    template <class C, class... A>
    C* Add(TWinControl* parent, A&&... args) {
        auto* control = new C(form.get(), std::forward<A>(args)...);  // owned by the form
        control->SetParent(parent ? parent : form.get());
        // Controls are laid out on a grid of 12 per row, 30 pixels apart. For example, the 13th
        // control (made.size() = 12) lands at (4, 34).
        control->SetBounds(4 + 30 * static_cast<int>(made.size() % 12), 4 + 30 * static_cast<int>(made.size() / 12), 28,
                           24);
        // C may be a graphic control, so the cast goes through TControl; only window controls get
        // their window made at once, so hooks can be put on them.
        if (auto* win = dynamic_cast<TWinControl*>(static_cast<TControl*>(control))) win->HandleNeeded();
        made.push_back(control);
        return control;
    }
    TWinControl* AddNamed(const wchar_t* name, const wchar_t* windowClass, DWORD style = 0) {
        return Add<TNamedControl>(nullptr, name, windowClass, style);
    }

    TsSkinProvider* MakeProvider() {
        // The form owns the provider. No adapter exists until LoadInit or a skin change makes one.
        provider = new TsSkinProvider(form.get());  // owned by the form
        return provider;
    }

    static bool Hooked(TWinControl* control) {
        // The handle is checked first, so asking never creates a window.
        return control->HandleAllocated() && FindHook(control->Handle()) != nullptr;
    }
    static LRESULT SkinnedAnswer(TWinControl* control) {
        // Gives 1 when something on the window answers scmIsSkinned, and 0 otherwise.
        return SendMessageW(control->Handle(), SM_SKINCMD, SkinCommand(scmIsSkinned), 0);
    }

    std::unique_ptr<ListsScope> lists;
    provtest::FormPtr form;
    TsSkinProvider* provider = nullptr;
    // Every control made through Add, in order; its size drives the grid position.
    std::vector<TControl*> made;
};

// ---- Which hook each kind gets ----

struct KindCase {
    int kind;
    // Held by reference, since typeid results live for the whole program.
    const std::type_info& hook;
};

TEST_F(ControlAdapterTest, EveryListedKindGetsItsHookThroughItsClass) {
    const std::vector<KindCase> cases = {
        {tkEdits, typeid(TacEditWnd)},
        {tkButtons, typeid(TacButtonWnd)},
        {tkBitBtns, typeid(TacBitBtnWnd)},
        {tkCheckBoxes, typeid(TacCheckBoxWnd)},
        {tkComboBoxes, typeid(TacComboBoxWnd)},
        {tkGrids, typeid(TacGridWnd)},
        {tkGroupBoxes, typeid(TacGroupBoxWnd)},
        {tkListViews, typeid(TacListViewWnd)},
        {tkPanels, typeid(TacPanelWnd)},
        {tkTreeViews, typeid(TacTreeViewWnd)},
        {tkWWEdits, typeid(TacWWComboBoxWnd)},
        {tkGridEh, typeid(TacGridEhWnd)},
        {tkVirtualTrees, typeid(TacVirtualTreeViewWnd)},
        {tkPageControl, typeid(TacPageControlWnd)},
        {tkTabControl, typeid(TacTabControlWnd)},
        {tkToolBar, typeid(TacToolBarVCLWnd)},
        {tkStatusBar, typeid(TacStatusBarWnd)},
    };
    // The class references alone: every kind but the two made otherwise.
    for (int kind = 0; kind < kThirdKindCount; ++kind)
        EXPECT_EQ(static_cast<bool>(ThirdHookClass(kind)), kind != tkWWEdits && kind != tkSpeedButton) << kind;

    // Indexed by kind; the speed-button slot stays null because the speed button is a graphic
    // control made separately.
    std::vector<TWinControl*> controls(kThirdKindCount, nullptr);
    controls[tkEdits] = Add<TEdit>(nullptr);
    controls[tkButtons] = AddNamed(L"TButton", L"BUTTON", BS_PUSHBUTTON);
    controls[tkBitBtns] = AddNamed(L"TBitBtn", L"BUTTON", BS_PUSHBUTTON);
    controls[tkCheckBoxes] = AddNamed(L"TCheckBox", L"BUTTON", BS_AUTOCHECKBOX);
    controls[tkComboBoxes] = Add<TComboBox>(nullptr);
    // An empty window class keeps the toolkit's own window, for the grid kinds.
    controls[tkGrids] = AddNamed(L"TStringGrid", L"");
    controls[tkGroupBoxes] = AddNamed(L"TGroupBox", L"BUTTON", BS_GROUPBOX);
    controls[tkListViews] = AddNamed(L"TListView", WC_LISTVIEWW, LVS_REPORT);
    controls[tkPanels] = Add<TPanel>(nullptr);
    controls[tkTreeViews] = AddNamed(L"TTreeView", WC_TREEVIEWW);
    controls[tkWWEdits] = AddNamed(L"TwwDBComboBox", L"EDIT");
    controls[tkGridEh] = AddNamed(L"TDBGridEh", L"");
    controls[tkVirtualTrees] = Add<TVirtualStringTree>(nullptr);
    controls[tkPageControl] = AddNamed(L"TPageControl", WC_TABCONTROLW);
    controls[tkTabControl] = AddNamed(L"TTabControl", WC_TABCONTROLW);
    controls[tkToolBar] = Add<bartest::TToolBar>(nullptr);
    controls[tkStatusBar] = Add<bartest::TStatusBar>(nullptr);
    // The speed button has no window, so it must turn up in GraphItems rather than among the
    // counted items.
    auto* speed = new bartest::TSpeedButton(form.get());
    speed->SetParent(form.get());
    speed->SetBounds(300, 300, 40, 24);
    auto* unlisted = AddNamed(L"TMemo", L"EDIT");
    // This one is listed as TEdit, but the -98 tag keeps it out of the adapter.
    auto* skipped = AddNamed(L"TEdit", L"EDIT");
    skipped->SetTag(-98);
    // Guards the premise: each control's class name must be exactly the name listed for its kind.
    for (const KindCase& c : cases) ASSERT_EQ(controls[c.kind]->ClassName(), kListedNames[c.kind]) << c.kind;

    MakeProvider()->LoadInit();
    TacCtrlAdapter* adapter = provider->Adapter.get();
    ASSERT_NE(adapter, nullptr);

    // Count covers window items only: the 17 kinds. The unlisted memo, the tagged edit and the
    // speed button are not among them.
    EXPECT_EQ(adapter->Count(), static_cast<int>(cases.size()));
    for (const KindCase& c : cases) {
        SCOPED_TRACE(kListedNames[c.kind]);
        const int index = adapter->IndexOf(controls[c.kind]);
        ASSERT_GE(index, 0);
        TacAdapterItem* item = adapter->GetItem(index);
        ASSERT_TRUE(item->ScrollWnd);
        EXPECT_EQ(typeid(*item->ScrollWnd), c.hook);
        // The hook registered for the window is the very object the item holds, and it shares the
        // item's skin data.
        EXPECT_EQ(FindHook(controls[c.kind]->Handle()), item->ScrollWnd.get());
        EXPECT_EQ(item->ScrollWnd->SkinData, item->SkinData.get());
        EXPECT_EQ(item->SkinData->FOwnerControl, controls[c.kind]);
        EXPECT_EQ(item->Adapter, adapter);
        EXPECT_EQ(SkinnedAnswer(controls[c.kind]), 1);
    }
    // The hooks name their kinds' own sections when the adapter gives none.
    EXPECT_EQ(adapter->GetItem(adapter->IndexOf(controls[tkEdits]))->SkinData->SkinSection(), L"EDIT");
    EXPECT_EQ(adapter->GetItem(adapter->IndexOf(controls[tkCheckBoxes]))->SkinData->SkinSection(), L"CHECKBOX");

    ASSERT_EQ(adapter->GraphItems.size(), 1u);
    EXPECT_EQ(adapter->GraphItems[0]->Ctrl, speed);
    ASSERT_TRUE(adapter->GraphItems[0]->Handler);
    // The speed button's item has a handler, and that handler is installed.
    EXPECT_TRUE(adapter->GraphItems[0]->Handler->HandlerInstalled());
    EXPECT_EQ(adapter->GraphItems[0]->SkinData->SkinSection(), L"SPEEDBUTTON");

    EXPECT_EQ(adapter->IndexOf(unlisted), -1);
    EXPECT_FALSE(Hooked(unlisted));
    EXPECT_EQ(adapter->IndexOf(skipped), -1);
    EXPECT_FALSE(Hooked(skipped));
    // Indexes outside the item range give nullptr instead of failing.
    EXPECT_EQ(adapter->GetItem(-1), nullptr);
    EXPECT_EQ(adapter->GetItem(adapter->Count()), nullptr);
    EXPECT_EQ(adapter->GetCommonData(0), nullptr);
}

TEST_F(ControlAdapterTest, FirstListInOrderWins) {
    // Listed as an edit and as a panel: the edit hook.
    manager->ThirdLists[tkPanels]->Add(L"TEdit");
    auto* edit = Add<TEdit>(nullptr);
    EXPECT_EQ(ThirdKindOf(manager, L"TEdit"), tkEdits);
    // Names compare exactly.
    EXPECT_EQ(ThirdKindOf(manager, L"tedit"), -1);
    EXPECT_EQ(ThirdKindOf(nullptr, L"TEdit"), -1);
    MakeProvider()->LoadInit();
    const int index = provider->Adapter->IndexOf(edit);
    ASSERT_GE(index, 0);
    EXPECT_EQ(typeid(*provider->Adapter->GetItem(index)->ScrollWnd), typeid(TacEditWnd));
}

TEST_F(ControlAdapterTest, ControlSkinnedOtherwiseIsLeftToItsHook) {
    auto* edit = Add<TEdit>(nullptr);
    // The data is not owned by any adapter, and `own` keeps this separate hook alive until the
    // test ends.
    TsCommonData data(nullptr, true);
    data.FOwnerControl = edit;
    auto own = MakeHook<TacEditWnd>(edit->Handle(), &data, manager, L"", true);
    MakeProvider()->LoadInit();
    // A window that already has a hook is neither supported nor added, and its hook stays the
    // registered one.
    EXPECT_FALSE(provider->Adapter->IsControlSupported(edit));
    EXPECT_EQ(provider->Adapter->IndexOf(edit), -1);
    EXPECT_EQ(FindHook(edit->Handle()), own.get());
}

TEST_F(ControlAdapterTest, SkinChangeMakesTheMissingAdapter) {
    auto* edit = Add<TEdit>(nullptr);
    MakeProvider();
    // Without LoadInit the provider has no adapter yet.
    ASSERT_EQ(provider->Adapter, nullptr);
    // The manager's skin change: the new skin, then the refresh.
    SendMessageW(form->Handle(), SM_SKINCMD, SkinCommand(scmSkinChanged), reinterpret_cast<LPARAM>(manager));
    SendMessageW(form->Handle(), SM_SKINCMD, SkinCommand(scmRefresh), reinterpret_cast<LPARAM>(manager));
    ASSERT_NE(provider->Adapter, nullptr);
    EXPECT_TRUE(Hooked(edit));
}

// ---- Labels, rules and the provider's choice ----

TEST_F(ControlAdapterTest, WithoutThirdPartyRuleNothingIsAttachedNotEvenLabels) {
    // The rules lack the third-party flag, so even an adapter that exists attaches nothing.
    manager->SetSkinningRules(srStdForms | srStdDialogs);
    auto* edit = Add<TEdit>(nullptr);
    auto* label = Add<TLabel>(nullptr);
    // The label is made opaque with a set font colour, so any change made by the adapter would
    // show.
    label->SetTransparent(false);
    label->Font()->SetColor(clWindowText);
    MakeProvider()->LoadInit();
    ASSERT_NE(provider->Adapter, nullptr);
    EXPECT_EQ(provider->Adapter->Count(), 0);
    EXPECT_FALSE(Hooked(edit));
    EXPECT_FALSE(label->Transparent());
    EXPECT_EQ(label->Font()->Color(), clWindowText);

    // Once all rules are on, a new pass hooks the edit and turns the label transparent with the
    // manager's global font colour.
    manager->SetSkinningRules(kAllSkinningRules);
    provider->Adapter->AddAllItems();
    EXPECT_TRUE(Hooked(edit));
    EXPECT_TRUE(label->Transparent());
    EXPECT_EQ(label->Font()->Color(), manager->GetGlobalFontColor());
}

TEST_F(ControlAdapterTest, ProviderMayRefuseOrNameTheSection) {
    auto* edit = Add<TEdit>(nullptr);
    auto* refused = Add<TEdit>(nullptr);
    auto* label = Add<TLabel>(nullptr);
    label->Font()->SetColor(clWindowText);
    struct Asked {
        TComponent* refuse;
        TComponent* label;
        int labelAsked = 0;
        // Refuses the `refused` edit and the label, counts how often the label is asked, and names
        // PANEL for everything still accepted.
        void Ask(TComponent* item, bool& canBeAdded, std::wstring& section) {
            if (item == refuse || item == label) canBeAdded = false;
            if (item == label) ++labelAsked;
            if (canBeAdded) section = L"PANEL";
        }
    } asked{refused, label};
    // Of binds the member function to `asked`, which lives until the end of the test.
    MakeProvider()->OnSkinItem() = TAddItemEvent::Of<&Asked::Ask>(&asked);
    provider->LoadInit();
    TacCtrlAdapter* adapter = provider->Adapter.get();
    ASSERT_GE(adapter->IndexOf(edit), 0);
    EXPECT_EQ(adapter->GetItem(adapter->IndexOf(edit))->SkinData->SkinSection(), L"PANEL");
    EXPECT_EQ(adapter->IndexOf(refused), -1);
    EXPECT_FALSE(Hooked(refused));
    // The label may be asked more than once.
    EXPECT_GE(asked.labelAsked, 1);
    // A refused label keeps its font colour.
    EXPECT_EQ(label->Font()->Color(), clWindowText);
}

TEST_F(ControlAdapterTest, FlatSpeedButtonIsSmallWhateverTheProviderNames) {
    struct Case {
        bool flat;
        const wchar_t* section;
    };
    for (const Case c : {Case{true, L"SPEEDBUTTON_SMALL"}, Case{false, L"SPEEDBUTTON"}}) {
        auto* button = new bartest::TSpeedButton(form.get());
        button->SetParent(form.get());
        button->SetBounds(10, 10, 40, 24);
        button->SetFlat(c.flat);
        struct Namer {
            // Names every item BUTTON, to show that a flat speed button still ends up in the small
            // section.
            void Name(TComponent*, bool&, std::wstring& section) { section = L"BUTTON"; }
        } namer;
        // The first pass makes the provider and the second reuses it.
        TsSkinProvider* p = provider ? provider : MakeProvider();
        p->OnSkinItem() = TAddItemEvent::Of<&Namer::Name>(&namer);
        // A local adapter built from the provider, freed at the end of each pass.
        TacCtrlAdapter adapter(p);
        adapter.AddAllItems();
        ASSERT_EQ(adapter.GraphItems.size(), 1u);
        EXPECT_EQ(adapter.GraphItems[0]->SkinData->SkinSection(), c.section);
        // Asked again: the same item.
        adapter.AddNewItem(static_cast<TGraphicControl*>(button));
        EXPECT_EQ(adapter.GraphItems.size(), 1u);
        // The handler is cleared and the items are removed before the button is deleted, so
        // neither the adapter nor the provider points at a freed button.
        p->OnSkinItem() = TAddItemEvent();
        adapter.RemoveAllItems();
        delete button;
    }
}

// ---- Frames ----

TEST_F(ControlAdapterTest, FrameGetsFrameAdapterAndItsChildrenAreItems) {
    auto* frame = Add<TFrame>(nullptr);
    // Overrides Add's grid size, so the frame is large enough to hold its edit.
    frame->SetBounds(100, 100, 200, 150);
    auto* inner = Add<TEdit>(frame);
    MakeProvider()->LoadInit();
    TacCtrlAdapter* adapter = provider->Adapter.get();
    EXPECT_EQ(adapter->IndexOf(frame), -1);
    ASSERT_EQ(madeFrameAdapters.size(), 1u);
    EXPECT_EQ(madeFrameAdapters[0]->Section(), L"GROUPBOX");
    EXPECT_EQ(madeFrameAdapters[0]->Owner(), frame);
    EXPECT_GE(adapter->IndexOf(inner), 0);
    // Once the frame answers for itself it is left alone.
    adapter->AddAllItems();
    EXPECT_EQ(madeFrameAdapters.size(), 1u);
    EXPECT_EQ(adapter->Count(), 1);

    // Without a frame adapter to make, frames stay as they are.
    MakeFrameAdapter = nullptr;
    auto* bare = Add<TFrame>(nullptr);
    adapter->AddAllItems();
    EXPECT_EQ(adapter->IndexOf(bare), -1);
    EXPECT_EQ(SkinnedAnswer(bare), 0);
}

// ---- The items ----

TEST_F(ControlAdapterTest, AddingTwiceKeepsOneItemPerControl) {
    auto* edit = Add<TEdit>(nullptr);
    auto* panel = Add<TPanel>(nullptr);
    MakeProvider()->LoadInit();
    TacCtrlAdapter* adapter = provider->Adapter.get();
    ASSERT_EQ(adapter->Count(), 2);
    // The edit's hook is captured, so the re-adds below can be shown not to replace it.
    TacMainWnd* editHook = FindHook(edit->Handle());
    // Three more adds: every item, every item under the form, and the edit alone.
    adapter->AddAllItems();
    adapter->AddAllItems(form.get());
    adapter->AddNewItem(static_cast<TWinControl*>(edit));
    EXPECT_EQ(adapter->Count(), 2);
    EXPECT_EQ(FindHook(edit->Handle()), editHook);
    EXPECT_TRUE(Hooked(panel));
}

TEST_F(ControlAdapterTest, RemoveItemMovesTheLastIntoThePlace) {
    auto* first = Add<TEdit>(nullptr);
    auto* second = Add<TEdit>(nullptr);
    auto* third = Add<TEdit>(nullptr);
    MakeProvider()->LoadInit();
    TacCtrlAdapter* adapter = provider->Adapter.get();
    ASSERT_EQ(adapter->Count(), 3);
    ASSERT_EQ(adapter->IndexOf(first), 0);
    // Index 3 is one past the last and -1 is before the first, so nothing is removed.
    adapter->RemoveItem(3);
    adapter->RemoveItem(-1);
    EXPECT_EQ(adapter->Count(), 3);
    // Removing slot 0 moves the last item into its place: [first, second, third] becomes [third,
    // second].
    adapter->RemoveItem(0);
    ASSERT_EQ(adapter->Count(), 2);
    EXPECT_EQ(adapter->GetItem(0)->WinCtrl, third);
    EXPECT_EQ(adapter->GetItem(1)->WinCtrl, second);
    // The removed item's control is given back.
    EXPECT_FALSE(Hooked(first));
    // The removed item's window no longer answers as skinned.
    EXPECT_EQ(SkinnedAnswer(first), 0);
    EXPECT_TRUE(Hooked(third));
}

TEST_F(ControlAdapterTest, FreedControlLeavesAtOnceAndTheOrderIsKept) {
    // The toolkit takes a window from its control before destroying it, so
    // no hook sees it go; a hook freed later would reach into the freed
    // control (the tool bar hook's events).
    auto* first = Add<TEdit>(nullptr);
    auto* gone = Add<bartest::TToolBar>(nullptr);
    auto* last = Add<TEdit>(nullptr);
    MakeProvider()->LoadInit();
    TacCtrlAdapter* adapter = provider->Adapter.get();
    ASSERT_EQ(adapter->Count(), 3);
    // The item goes as soon as the control is freed, without waiting for CleanItems.
    delete gone;
    ASSERT_EQ(adapter->Count(), 2);
    EXPECT_EQ(adapter->GetItem(0)->WinCtrl, first);
    EXPECT_EQ(adapter->GetItem(1)->WinCtrl, last);
    // A later cleanup finds nothing more to remove.
    adapter->CleanItems();
    EXPECT_EQ(adapter->Count(), 2);
    // The form frees its controls before its provider.
    form.reset();
    // Reaching this point after the form is freed is the check itself.
    SUCCEED();
}

// ---- Messages to the items ----

TEST_F(ControlAdapterTest, WndProcReachesEveryHookedControl) {
    auto* one = Add<TEdit>(nullptr);
    auto* two = Add<TEdit>(nullptr);
    auto* unlisted = AddNamed(L"TMemo", L"EDIT");
    MakeProvider()->LoadInit();
    ASSERT_EQ(provider->Adapter->Count(), 2);
    TMessage message{};
    // LParam points at the text; the adapter passes the message to each item's hook, which reaches
    // the control.
    message.Msg = WM_SETTEXT;
    message.LParam = reinterpret_cast<LPARAM>(L"probe");
    provider->Adapter->WndProc(message);
    EXPECT_EQ(one->Text(), L"probe");
    EXPECT_EQ(two->Text(), L"probe");
    // The unlisted memo is not an item, so its window text is untouched.
    EXPECT_EQ(GetWndText(unlisted->Handle()), L"");
}

// ---- Giving back ----

// What a control's window is before skinning.
struct Before {
    TWinControl* control;
    // The window procedure pointer recorded before any skinning.
    LONG_PTR proc;
};

TEST_F(ControlAdapterTest, RemovingTheSkinGivesEveryWindowBack) {
    std::vector<Before> before;
    for (TWinControl* control :
         {static_cast<TWinControl*>(Add<TEdit>(nullptr)), AddNamed(L"TBitBtn", L"BUTTON", BS_PUSHBUTTON),
          AddNamed(L"TCheckBox", L"BUTTON", BS_AUTOCHECKBOX), static_cast<TWinControl*>(Add<TComboBox>(nullptr)),
          static_cast<TWinControl*>(Add<TPanel>(nullptr)), AddNamed(L"TListView", WC_LISTVIEWW),
          AddNamed(L"TTabControl", WC_TABCONTROLW), static_cast<TWinControl*>(Add<bartest::TStatusBar>(nullptr))})
        before.push_back({control, GetWindowLongPtrW(control->Handle(), GWLP_WNDPROC)});
    auto* speed = new bartest::TSpeedButton(form.get());
    speed->SetParent(form.get());
    MakeProvider()->LoadInit();
    ASSERT_EQ(provider->Adapter->Count(), static_cast<int>(before.size()));
    for (const Before& b : before) ASSERT_TRUE(Hooked(b.control)) << b.control->ClassName();

    // Removing the skin with the manager frees the adapter and gives each hooked window back.
    SendMessageW(form->Handle(), SM_SKINCMD, SkinCommand(scmRemoveSkin), reinterpret_cast<LPARAM>(manager));
    EXPECT_EQ(provider->Adapter, nullptr);
    for (const Before& b : before) {
        SCOPED_TRACE(b.control->ClassName());
        EXPECT_FALSE(Hooked(b.control));
        EXPECT_EQ(SkinnedAnswer(b.control), 0);
        // The window procedure is exactly what it was before skinning.
        EXPECT_EQ(GetWindowLongPtrW(b.control->Handle(), GWLP_WNDPROC), b.proc);
    }
    // The speed button gets a message first, then is asked: its handler no longer answers.
    speed->Perform(WM_NULL);
    EXPECT_EQ(speed->Perform(SM_SKINCMD, SkinCommand(scmIsSkinned), 0), 0);
}

TEST_F(ControlAdapterTest, FreeingTheProviderGivesEveryWindowBack) {
    auto* edit = Add<TEdit>(nullptr);
    auto* tabs = AddNamed(L"TTabControl", WC_TABCONTROLW);
    const LONG_PTR editProc = GetWindowLongPtrW(edit->Handle(), GWLP_WNDPROC);
    MakeProvider()->LoadInit();
    ASSERT_TRUE(Hooked(edit));
    ASSERT_TRUE(Hooked(tabs));
    // The provider is freed directly and the pointer cleared, so nothing in the test uses it
    // afterwards.
    delete provider;
    provider = nullptr;
    EXPECT_FALSE(Hooked(edit));
    EXPECT_FALSE(Hooked(tabs));
    EXPECT_EQ(GetWindowLongPtrW(edit->Handle(), GWLP_WNDPROC), editProc);
    // The removal flag is back to false once the items are gone.
    EXPECT_FALSE(AdapterRemovingItems);
}

// ---- Children made later ----

TEST_F(ControlAdapterTest, ChildrenMadeLaterAreAttached) {
    Add<TEdit>(nullptr);
    auto* panel = Add<TPanel>(nullptr);
    MakeProvider()->LoadInit();
    TacCtrlAdapter* adapter = provider->Adapter.get();
    ASSERT_EQ(adapter->Count(), 2);

    // A child window whose creation the form hears of.
    auto* notified = Add<TEdit>(nullptr);
    // Add makes the window at once, and the form's notification attaches it without another
    // LoadInit.
    EXPECT_TRUE(Hooked(notified));

    // Children that keep their creation to themselves are still inserted
    // into the form's control list, which the form hears of; an attach
    // request afterwards (naming the panel, then nothing: the whole form)
    // adds no second item.
    auto* silentOnForm = Add<TNamedControl>(nullptr, L"TEdit", L"EDIT", 0, WS_EX_NOPARENTNOTIFY);
    auto* silentInPanel = Add<TNamedControl>(panel, L"TEdit", L"EDIT", 0, WS_EX_NOPARENTNOTIFY);
    EXPECT_TRUE(Hooked(silentOnForm));
    EXPECT_TRUE(Hooked(silentInPanel));
    SendMessageW(form->Handle(), SM_SKINCMD, SkinCommand(scmAttachControls), reinterpret_cast<LPARAM>(panel));
    SendMessageW(form->Handle(), SM_SKINCMD, SkinCommand(scmAttachControls), 0);
    // Five items: the first edit, the panel, the notified edit and the two silent ones, with none
    // added twice.
    EXPECT_EQ(adapter->Count(), 5);
}

}  // namespace
