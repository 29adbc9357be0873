// An MDI main form and its children offered to the window-creation hook's
// SkinNewWindow: a child with a provider skins its unskinned main form when
// its window is made, a skinned main form shown skins its unskinned
// children, and with the creation hook installed the activation of an MDI
// main form gives it and its children run-time providers.
#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "imaging/SkinCommands.h"
#include "skin/data/sSkinManager.h"
#include "skin/data/sStyleSimply.h"
#include "skin/dialogs/DialogSkinning.h"
#include "skin/forms/sSkinProvider.h"
#include "tests/skin/ProviderFixture.h"
#include "tests/support/Pump.h"
#include "toolkit/core/Application.h"
#include "toolkit/graphics/GdiScopes.h"

namespace {

using provtest::FormPtr;
using UniqueRgn = UniqueGdiObject<HRGN>;

// The run-time providers DialogProviderList holds for that form.
int ListedProviders(const TCustomForm* form) {
    int n = 0;
    for (TacProvider* p : DialogProviderList) n += p && p->Owner() == form;
    return n;
}

// The skin providers a form owns (hand-made and run-time).
int OwnedSkinProviders(const TCustomForm* form) {
    int n = 0;
    for (int i = 0; i < form->ComponentCount(); ++i) n += dynamic_cast<TsSkinProvider*>(form->Components(i)) != nullptr;
    return n;
}

// GetWindowRgn's answer for the window's region.
int RegionKind(HWND wnd) {
    const UniqueRgn rgn(CreateRectRgn(0, 0, 0, 0));
    return GetWindowRgn(wnd, rgn.get());
}

bool Skinned(TCustomForm* form) { return form->HandleAllocated() && SkinCommandAnswered(form->Handle(), scmIsSkinned); }

class MDIOffer : public provtest::ProviderTest {
protected:
    void SetUp() override {
        ProviderTest::SetUp();
        TacAnimEffects* effects = manager->AnimEffects();
        savedShow = effects->FormShow()->Active();
        savedHide = effects->FormHide()->Active();
        // Shown and hidden at once: no show or hide animation.
        effects->FormShow()->SetActive(false);
        effects->FormHide()->SetActive(false);
        savedMain = Application->MainForm();
        frame.reset(TCustomForm::New<TForm>(nullptr));
        frame->SetFormStyle(fsMDIForm);
        frame->SetBounds(20, 20, 520, 400);
    }
    void TearDown() override {
        manager->UnInstallHook();
        Application->SetMainForm(savedMain);
        frame.reset();
        EXPECT_EQ(MDISkinProvider, nullptr);
        // A test that removed the skin applies it again with no form left.
        if (!manager->Active()) manager->SetActive(true);
        manager->AnimEffects()->FormShow()->SetActive(savedShow);
        manager->AnimEffects()->FormHide()->SetActive(savedHide);
    }
    // A child of the frame, with a provider of its own when asked, its
    // window made.
    TForm* AddChild(const wchar_t* caption, bool withProvider) {
        auto* child = TCustomForm::New<TForm>(frame.get());
        child->SetFormStyle(fsMDIChild);
        child->SetCaption(caption);
        child->SetBounds(0, 0, 200, 150);
        if (withProvider) new TsSkinProvider(child);  // the child owns it
        child->HandleNeeded();
        return child;
    }
    void ShowFrame(int command) {
        ShowWindow(frame->Handle(), command);
        ProcessMessages();
    }
    // The frame told it is shown again (hiding a shown window waits for the
    // display under Wine without a window manager).
    void ShowAgain() { SendMessageW(frame->Handle(), WM_SHOWWINDOW, TRUE, 0); }

    FormPtr frame;
    TComponent* savedMain = nullptr;
    bool savedShow = false, savedHide = false;
};

// A child made with a provider of its own asks SkinNewWindow for the
// application's MDI main form in its WM_CREATE: the main form gets one
// run-time provider, the child none beside its own. The main form's
// provider takes the MDI part at its deferred start.
TEST_F(MDIOffer, ChildCreationOffersTheUnskinnedMainForm) {
    Application->SetMainForm(frame.get());
    frame->HandleNeeded();
    ASSERT_FALSE(Skinned(frame.get()));
    ASSERT_EQ(MDISkinProvider, nullptr);

    TForm* first = AddChild(L"First", true);
    EXPECT_TRUE(Skinned(frame.get()));
    EXPECT_EQ(ListedProviders(frame.get()), 1);
    EXPECT_EQ(OwnedSkinProviders(frame.get()), 1);
    EXPECT_EQ(ListedProviders(first), 0);
    EXPECT_EQ(OwnedSkinProviders(first), 1);

    // The run-time provider waits for the first hit test, then connects
    // the MDI client.
    SendMessageW(frame->Handle(), WM_NCHITTEST, 0, MAKELPARAM(30, 30));
    ASSERT_NE(MDISkinProvider, nullptr);
    EXPECT_EQ(MDISkinProvider->Owner(), frame.get());
    EXPECT_TRUE(SkinCommandAnswered(frame->ClientHandle(), scmIsSkinned));

    // A second child finds the main form skinned: nothing more is made.
    TsSkinProvider* mainProvider = MDISkinProvider;
    TForm* second = AddChild(L"Second", true);
    EXPECT_EQ(MDISkinProvider, mainProvider);
    EXPECT_EQ(ListedProviders(frame.get()), 1);
    EXPECT_EQ(OwnedSkinProviders(frame.get()), 1);
    EXPECT_EQ(ListedProviders(second), 0);
    EXPECT_EQ(OwnedSkinProviders(second), 1);
}

// What the offer of the main form leaves, by the main form's state and the
// skinning rules.
TEST_F(MDIOffer, ChildCreationOffersTheMainFormByTheRules) {
    struct Row {
        const char* name;
        bool isMainForm;
        intptr_t tag;
        TacSkinningRules rules;
        bool skinned;
    } const rows[] = {
        {"main form", true, 0, kAllSkinningRules, true},
        {"not the application's main form", false, 0, kAllSkinningRules, false},
        {"tag -98", true, -98, kAllSkinningRules, false},
        {"forms not skinned", true, 0, srStdDialogs, false},
    };
    const TacSkinningRules saved = manager->SkinningRules();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        frame.reset(TCustomForm::New<TForm>(nullptr));
        frame->SetFormStyle(fsMDIForm);
        frame->SetBounds(20, 20, 520, 400);
        frame->SetTag(row.tag);
        manager->SetSkinningRules(row.rules);
        Application->SetMainForm(row.isMainForm ? frame.get() : nullptr);
        frame->HandleNeeded();
        TForm* child = AddChild(L"Child", true);
        EXPECT_EQ(Skinned(frame.get()), row.skinned);
        EXPECT_EQ(ListedProviders(frame.get()), row.skinned ? 1 : 0);
        EXPECT_EQ(OwnedSkinProviders(child), 1);
        Application->SetMainForm(nullptr);
    }
    manager->SetSkinningRules(saved);
}

// A skinned MDI main form shown offers each child that is not skinned; a
// child with a provider of its own keeps it alone.
TEST_F(MDIOffer, ShownMainFormOffersItsUnskinnedChildren) {
    frame->HandleNeeded();
    auto* mainProvider = new TsSkinProvider(frame.get());  // the frame owns it
    std::vector<TForm*> plain = {AddChild(L"First", false), AddChild(L"Second", false)};
    TForm* own = AddChild(L"Own", true);
    for (TForm* child : plain) ASSERT_FALSE(Skinned(child));

    ShowFrame(SW_SHOWNOACTIVATE);
    EXPECT_EQ(MDISkinProvider, mainProvider);
    for (TForm* child : plain) {
        SCOPED_TRACE(testing::Message() << "child " << (child == plain[0] ? 1 : 2));
        EXPECT_TRUE(Skinned(child));
        EXPECT_EQ(ListedProviders(child), 1);
        EXPECT_EQ(OwnedSkinProviders(child), 1);
    }
    EXPECT_EQ(ListedProviders(own), 0);
    EXPECT_EQ(OwnedSkinProviders(own), 1);
    EXPECT_EQ(ListedProviders(frame.get()), 0);

    // Shown again: every child is skinned, nothing more is made.
    ShowAgain();
    for (TForm* child : plain) EXPECT_EQ(OwnedSkinProviders(child), 1);
    EXPECT_EQ(OwnedSkinProviders(own), 1);
}

// Shown with its show animation, a skinned main form freezes the drawing of
// its children for the animation and lets every one of them draw again: the
// MDI client and a plain child are visible afterwards.
TEST_F(MDIOffer, AMainFormShownWithItsAnimationLeavesItsChildrenVisible) {
    manager->AnimEffects()->FormShow()->SetActive(true);
    frame->HandleNeeded();
    new TsSkinProvider(frame.get());  // the frame owns it
    const HWND plain = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, 40, 20, frame->Handle(), nullptr,
                                       nullptr, nullptr);
    ASSERT_TRUE(plain);
    ASSERT_TRUE(GetWindowLongW(frame->ClientHandle(), GWL_STYLE) & WS_VISIBLE);

    frame->Show();
    ProcessMessages();
    ASSERT_TRUE(IsWindowVisible(frame->Handle()));
    EXPECT_TRUE(IsWindowVisible(frame->ClientHandle()));
    EXPECT_TRUE(IsWindowVisible(plain));
}

// With the default manager's creation hook: the application's main form is
// made unskinned (the hook leaves windows made before the main form has
// one), its MDI children are child windows the hook leaves too; the main
// form's activation skins it and gives each child a run-time provider.
TEST_F(MDIOffer, CreationHookGivesAnMDIParentsChildrenProviders) {
    manager->InstallHook();
    ASSERT_TRUE(manager->GlobalHookInstalled);
    Application->SetMainForm(frame.get());
    frame->HandleNeeded();
    ASSERT_FALSE(Skinned(frame.get()));
    std::vector<TForm*> children = {AddChild(L"First", false), AddChild(L"Second", false)};
    for (TForm* child : children) ASSERT_FALSE(Skinned(child));

    ShowFrame(SW_SHOW);
    ASSERT_TRUE(PumpUntil([&] { return Skinned(frame.get()); }, 2000)) << "the activation skins the main form";
    EXPECT_EQ(ListedProviders(frame.get()), 1);
    for (TForm* child : children) {
        EXPECT_TRUE(Skinned(child));
        EXPECT_EQ(ListedProviders(child), 1);
        EXPECT_EQ(OwnedSkinProviders(child), 1);
    }
    // A child made now is a child window the hook leaves; the skinned main
    // form offers it when shown again.
    TForm* late = AddChild(L"Late", false);
    EXPECT_FALSE(Skinned(late));
    ShowAgain();
    EXPECT_TRUE(Skinned(late));
    EXPECT_EQ(OwnedSkinProviders(late), 1);

    // Taking the hook out frees the run-time providers' entries; each
    // form keeps the skin provider made for it, which goes with the form.
    manager->UnInstallHook();
    EXPECT_EQ(CBTHookHandle, nullptr);
    EXPECT_TRUE(DialogProviderList.empty());
    for (TForm* child : children) EXPECT_EQ(OwnedSkinProviders(child), 1);
    EXPECT_EQ(OwnedSkinProviders(frame.get()), 1);
}

// Removing the skin from forms the hook skinned: the hook goes with its
// list, the MDI client loses its hook, and the main form and its children
// get back WS_SYSMENU and lose their regions.
TEST_F(MDIOffer, RemovingTheSkinGivesTheMDIFormsBack) {
    manager->InstallHook();
    Application->SetMainForm(frame.get());
    frame->HandleNeeded();
    std::vector<TForm*> children = {AddChild(L"First", false), AddChild(L"Second", false)};
    std::vector<HWND> windows = {frame->Handle()};
    for (TForm* child : children) {
        child->Show();
        windows.push_back(child->Handle());
    }
    for (HWND wnd : windows) ASSERT_TRUE(GetWindowLongW(wnd, GWL_STYLE) & WS_SYSMENU);
    frame->Show();
    ProcessMessages();
    ASSERT_TRUE(PumpUntil([&] { return Skinned(frame.get()); }, 2000));
    // The run-time providers start at their first hit test.
    for (HWND wnd : windows) {
        SendMessageW(wnd, WM_NCHITTEST, 0, 0);
        RedrawWindow(wnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
    }
    ProcessMessages();
    ASSERT_NE(MDISkinProvider, nullptr);
    ASSERT_TRUE(SkinCommandAnswered(frame->ClientHandle(), scmIsSkinned));
    for (HWND wnd : windows) {
        SCOPED_TRACE(wnd == frame->Handle() ? "main form" : "child");
        EXPECT_FALSE(GetWindowLongW(wnd, GWL_STYLE) & WS_SYSMENU);
    }
    EXPECT_NE(RegionKind(frame->Handle()), ERROR);

    manager->SetActive(false);
    EXPECT_FALSE(manager->GlobalHookInstalled);
    EXPECT_EQ(CBTHookHandle, nullptr);
    EXPECT_TRUE(DialogProviderList.empty());
    EXPECT_FALSE(SkinCommandAnswered(frame->ClientHandle(), scmIsSkinned));
    for (HWND wnd : windows) {
        SCOPED_TRACE(wnd == frame->Handle() ? "main form" : "child");
        EXPECT_TRUE(GetWindowLongW(wnd, GWL_STYLE) & WS_SYSMENU);
        EXPECT_EQ(RegionKind(wnd), ERROR);
    }
}

}  // namespace
