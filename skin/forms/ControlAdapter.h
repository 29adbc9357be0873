// The control adapter of a form skin provider: it walks the form's
// components and child controls, and skins those whose class the program
// names in the manager's lists of foreign control classes (ThirdLists) with
// the hook of that list's kind, keeping one item (the control with its hook
// and skin data) per skinned control. Labels only take the skin's font
// colour; frames get a frame adapter; listed speed buttons get a
// speed-button handler.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "skin/hooks/ControlHooks.h"
#include "toolkit/core/Messages.h"
#include "toolkit/core/Persistent.h"

class TComponent;
class TControl;
class TWinControl;
class TGraphicControl;
class TCustomFrame;
class TsCommonData;
class TsSkinManager;
class TsSkinProvider;
class TacSpeedButtonHandler;

// Raised while AddAllItems runs (AdapterRemovingItems, in ControlHooks.h, is
// raised while RemoveAllItems runs).
extern bool AdapterAddingItems;

// The kinds of the manager's ThirdLists, in the lists' order.
enum TacThirdKind : int {
    tkEdits,
    tkButtons,
    tkBitBtns,
    tkCheckBoxes,
    tkComboBoxes,
    tkGrids,
    tkGroupBoxes,
    tkListViews,
    tkPanels,
    tkTreeViews,
    tkWWEdits,
    tkGridEh,
    tkVirtualTrees,
    tkPageControl,
    tkTabControl,
    tkToolBar,
    tkStatusBar,
    tkSpeedButton,
    kThirdKindCount
};

// The hook class a kind gets; empty for tkWWEdits (its hook is made on the
// control, not on its window) and tkSpeedButton (a handler, not a hook).
TacMainWndClass ThirdHookClass(int Kind);
// The first kind, in the lists' order, whose list holds ClassName exactly;
// -1 when none does (or without manager).
int ThirdKindOf(const TsSkinManager* Manager, const std::wstring& ClassName);

// Makes the frame adapter of a frame (a component the frame owns) with the
// given section: MakeTsFrameAdapter (sFrameAdapter.h). Null leaves frames as
// they are.
using TFrameAdapterMaker = TComponent* (*)(TCustomFrame* Frame, const std::wstring& SkinSection);
extern TFrameAdapterMaker MakeFrameAdapter;

// A skinned window control: the control, its hook and the hook's skin data.
class TacAdapterItem : public TPersistent {
public:
    TacAdapterItem();
    ~TacAdapterItem() override;
    TacAdapterItem(const TacAdapterItem&) = delete;
    TacAdapterItem& operator=(const TacAdapterItem&) = delete;

    TWinControl* WinCtrl = nullptr;
    // Made with a cache bitmap, COC 227.
    std::unique_ptr<TsCommonData> SkinData;
    int OldFontColor = -1;
    // The owning adapter (a TacCtrlAdapter).
    TObject* Adapter = nullptr;
    // The control's hook; none when its class is in no list.
    THookOwner<> ScrollWnd;

    // Hooks Control with the hook of the first list holding its class name.
    virtual void DoHook(TWinControl* Control);
};

// A skinned speed button (a graphic control) with its handler.
class TacGraphItem : public TPersistent {
public:
    TacGraphItem();
    ~TacGraphItem() override;
    TacGraphItem(const TacGraphItem&) = delete;
    TacGraphItem& operator=(const TacGraphItem&) = delete;

    TControl* Ctrl = nullptr;
    std::unique_ptr<TsCommonData> SkinData;
    TObject* Adapter = nullptr;
    std::unique_ptr<TacSpeedButtonHandler> Handler;

    virtual void DoHook(TControl* Control);
};

using TacAdapterItems = std::vector<std::unique_ptr<TacAdapterItem>>;
using TacGraphItems = std::vector<std::unique_ptr<TacGraphItem>>;

class TacCtrlAdapter : public TPersistent {
public:
    explicit TacCtrlAdapter(TsSkinProvider* AProvider);
    // CleanItems, then RemoveAllItems.
    ~TacCtrlAdapter() override;
    TacCtrlAdapter(const TacCtrlAdapter&) = delete;
    TacCtrlAdapter& operator=(const TacCtrlAdapter&) = delete;

    // Fields in their fixed order.
    TObject* CtrlClass = nullptr;
    // The section AddNewItem(Ctrl) gives.
    std::wstring DefaultSection;
    TacAdapterItems Items;
    TacGraphItems GraphItems;
    TsSkinProvider* Provider = nullptr;

    virtual bool IsControlSupported(TComponent* Control);
    // The item at Index; null outside 0..Count-1.
    virtual TacAdapterItem* GetItem(int Index);
    // Always null.
    virtual TsCommonData* GetCommonData(int Index);
    // A speed button (a listed graphic control).
    virtual void AddNewItem(TGraphicControl* Ctrl);
    virtual void AddNewItem(TWinControl* Ctrl);
    virtual void AddNewItem(TWinControl* Ctrl, const std::wstring& SkinSection);
    // Frees the item at Index; the last item takes its place.
    virtual void RemoveItem(int Index);
    // Sends the message to the window of every live hooked control with a
    // parent.
    virtual void WndProc(TMessage& Message);

    int Count() const { return static_cast<int>(Items.size()); }
    int IndexOf(const TWinControl* Ctrl) const;
    // Attaches the components and child controls of OwnerCtrl (null: the
    // provider's form), recursively.
    void AddAllItems(TWinControl* OwnerCtrl = nullptr);
    void RemoveAllItems();
    // Drops the items whose hook or handler is gone or destroyed, keeping
    // the order of the others.
    void CleanItems();

private:
    friend class TacAdapterWatch;
    // A control of an item is being freed: its window is already gone, so
    // its hook has nothing to give back and its item goes now.
    void ControlFreed(TComponent* Control);
    // The provider's manager.
    TsSkinManager* Manager() const;
    // OnSkinItem of the provider; CanBeAdded as it answered.
    bool AskProvider(TComponent* Item, std::wstring& Section) const;
    // A label child: transparent, in the skin's font colour.
    void PaintLabel(TControl* Label) const;
    // Asks each item's control to say when it is freed.
    std::unique_ptr<TComponent> watch_;
};
