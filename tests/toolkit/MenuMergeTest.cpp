// Merging an MDI child's main menu into the MDI main form's by GroupIndex,
// on hidden forms.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "toolkit/windows/Forms.h"
#include "toolkit/windows/Menus.h"

namespace {

// A main menu with top-level items "caption:group" owned by owner.
TMainMenu* MakeMenu(TComponent* owner, const std::vector<std::pair<std::wstring, int>>& items) {
    // Everything is owned by owner, through the menu, so it all goes when the owner goes. Each top
    // item gets one child item, captioned with " sub" added, so it carries a submenu.
    auto* menu = new TMainMenu(owner);  // owned by owner
    for (const auto& [caption, group] : items) {
        auto* item = new TMenuItem(menu);  // owned by the menu
        item->SetCaption(caption);
        item->SetGroupIndex(group);
        menu->Items()->Add(item);
        auto* sub = new TMenuItem(menu);
        sub->SetCaption(caption + L" sub");
        item->Add(sub);
    }
    return menu;
}

// Joins captions with single spaces. An empty list gives an empty string.
std::wstring Captions(const std::vector<TMenuItem*>& items) {
    std::wstring text;
    for (const TMenuItem* item : items) text += (text.empty() ? L"" : L" ") + item->Caption();
    return text;
}

// Reads the native bar's text by position. Comparing it with Captions checks that the HMENU
// matches BarItems. Captions longer than 63 characters are cut.
std::wstring NativeCaptions(HMENU menu) {
    std::wstring text;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        wchar_t buffer[64]{};
        GetMenuStringW(menu, static_cast<UINT>(i), buffer, 64, MF_BYPOSITION);
        text += (text.empty() ? L"" : L" ") + std::wstring(buffer);
    }
    return text;
}

// The main bar has groups 0, 5 and 9. A child group equal to one of these replaces those items, so
// 5 replaces Window. A new group is inserted in group order, so 1 lands between 0 and 5, 20 after
// 9, and -1 before 0. In the last case, 0 replaces File, 1 is inserted, 9 replaces Help and Window
// stays, giving "Doc Edit Window Assist".
TEST(MenuMerge, GroupsReplaceOrJoinInGroupOrder) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::wstring, int>> child;
        const wchar_t* bar;
    };
    const Case cases[] = {
        {"nothing merged", {}, L"File Window Help"},
        {"a new group goes between", {{L"Edit", 1}}, L"File Edit Window Help"},
        {"a group replaces the main form's", {{L"Sheet", 5}}, L"File Sheet Help"},
        {"several items of one group", {{L"Edit", 1}, {L"View", 1}}, L"File Edit View Window Help"},
        {"a group above all goes last", {{L"Tools", 20}}, L"File Window Help Tools"},
        {"a group below all goes first", {{L"Start", -1}}, L"Start File Window Help"},
        {"replacing and joining at once", {{L"Doc", 0}, {L"Edit", 1}, {L"Assist", 9}}, L"Doc Edit Window Assist"},
    };
    for (const Case& c : cases) {
        // A fresh owner for each case frees both menus at the end of the iteration.
        TComponent owner(nullptr);
        TMainMenu* main = MakeMenu(&owner, {{L"File", 0}, {L"Window", 5}, {L"Help", 9}});
        TMainMenu* child = MakeMenu(&owner, c.child);
        main->Merge(child);
        EXPECT_EQ(Captions(main->BarItems()), c.bar) << c.name;
        // Both the item list and the native bar are checked, and both must return to the main
        // menu's own items after Unmerge.
        EXPECT_EQ(NativeCaptions(main->Handle()), c.bar) << c.name;
        main->Unmerge(child);
        EXPECT_EQ(Captions(main->BarItems()), L"File Window Help") << c.name;
        EXPECT_EQ(NativeCaptions(main->Handle()), L"File Window Help") << c.name;
    }
}

// The hidden group-2 item is left out of the merged bar. Making it visible while merged must show
// it at once, in group order.
TEST(MenuMerge, InvisibleItemsStayOutAndChangesOfTheMergedMenuReachTheBar) {
    TComponent owner(nullptr);
    TMainMenu* main = MakeMenu(&owner, {{L"File", 0}, {L"Help", 9}});
    TMainMenu* child = MakeMenu(&owner, {{L"Edit", 1}, {L"Hidden", 2}});
    child->Items()->Items(1)->SetVisible(false);
    main->Merge(child);
    EXPECT_EQ(main->Merged(), child);
    EXPECT_EQ(child->MergedInto(), main);
    EXPECT_EQ(NativeCaptions(main->Handle()), L"File Edit Help");
    child->Items()->Items(1)->SetVisible(true);
    EXPECT_EQ(NativeCaptions(main->Handle()), L"File Edit Hidden Help");
    // Another menu merged in its place; the first is free again.
    TMainMenu* other = MakeMenu(&owner, {{L"Other", 3}});
    // Merging a second menu replaces the first, and the first loses its link back.
    main->Merge(other);
    EXPECT_EQ(child->MergedInto(), nullptr);
    EXPECT_EQ(NativeCaptions(main->Handle()), L"File Other Help");
    // Unmerge with a menu that is not the merged one is ignored.
    main->Unmerge(child);  // not the merged one: nothing changes
    EXPECT_EQ(NativeCaptions(main->Handle()), L"File Other Help");
    // A merged menu that goes leaves the bar.
    other->Free();
    EXPECT_EQ(main->Merged(), nullptr);
    EXPECT_EQ(NativeCaptions(main->Handle()), L"File Help");
}

TEST(MenuMerge, TheActiveMDIChildsMenuJoinsTheMainFormsBar) {
    // Sending WM_MDIACTIVATE to the MDI client window makes that child active, and its menu is
    // then merged into the main form's bar. The bar handle is read once and reused throughout, so
    // the test also shows that merging changes the same HMENU rather than swapping in a new one.
    // Here the second child's group 5 replaces Window.
    TOwnedComponent<TForm> main(TCustomForm::New<TForm>(nullptr));
    main->SetFormStyle(fsMDIForm);
    main->SetMenu(MakeMenu(main.get(), {{L"File", 0}, {L"Window", 5}}));
    main->SetBounds(0, 0, 500, 400);
    main->HandleNeeded();
    // Child forms have no owner. Each one is destroyed by reset or when its TOwnedComponent leaves
    // scope.
    const auto makeChild = [&](const wchar_t* caption, int group) {
        TOwnedComponent<TForm> child(TCustomForm::New<TForm>(nullptr));
        child->SetFormStyle(fsMDIChild);
        child->SetMenu(MakeMenu(child.get(), {{caption, group}}));
        child->SetBounds(10, 10, 200, 120);
        child->HandleNeeded();
        return child;
    };
    TOwnedComponent<TForm> first = makeChild(L"Edit", 1);
    TOwnedComponent<TForm> second = makeChild(L"Sheet", 5);
    HMENU bar = GetMenu(main->Handle());
    ASSERT_EQ(bar, main->Menu()->Handle());
    SendMessageW(main->ClientHandle(), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(first->Handle()), 0);
    EXPECT_EQ(NativeCaptions(bar), L"File Edit Window");
    SendMessageW(main->ClientHandle(), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(second->Handle()), 0);
    EXPECT_EQ(NativeCaptions(bar), L"File Sheet");
    // Destroying the active child's form must undo the merge without any new activation.
    second.reset();
    EXPECT_EQ(main->Menu()->Merged(), nullptr) << "a child that goes takes its menu along";
    EXPECT_EQ(NativeCaptions(bar), L"File Window");
    SendMessageW(main->ClientHandle(), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(first->Handle()), 0);
    EXPECT_EQ(NativeCaptions(bar), L"File Edit Window");
    first.reset();
    EXPECT_EQ(main->Menu()->Merged(), nullptr);
    EXPECT_EQ(NativeCaptions(bar), L"File Window");
}

}  // namespace
