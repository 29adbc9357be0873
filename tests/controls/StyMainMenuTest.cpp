/*
 * Tests a styled main menu on an MDI frame. It covers the window list built from the MDI children
 * on refresh, clicking its entries, hooking the MDI client's window procedure, the child icon
 * beside the first bar item, and owner-drawing of bar items. The fixture builds the frame, menu
 * and items in SetUp. Refresh updates the menu and then sends WM_MDIREFRESHMENU to the frame's
 * client, whose hooked reply is the menu handle. Children are freed before their frame.
 */
#include <gtest/gtest.h>

#include <set>

#include "StyMenuTestSupport.h"
#include "toolkit/graphics/GdiScopes.h"

namespace {

// A window standing in for an MDI client that the menu hooked before.
struct StandInClient {
    // A bare 10 by 10 popup of the STATIC class with no parent. It is destroyed with the struct.
    HWND wnd = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ~StandInClient() { DestroyWindow(wnd); }
};

// An MDI frame with a styled main menu ("File", "Window") whose window menu
// is "Window".
class StyledMdiTest : public ::testing::Test {
protected:
    void SetUp() override {
        frame.reset(TCustomForm::New<TForm>(nullptr));
        frame->SetFormStyle(fsMDIForm);
        frame->SetBorderStyle(bsNone);
        frame->SetBounds(50, 50, 400, 300);
        // The menu is created with the frame as owner and is never freed by the fixture itself.
        menu = new TStyMainMenu(frame.get());
        file = AddMenuItem(menu, menu->Items(), L"File");
        AddMenuItem(menu, file, L"Open");
        window = AddMenuItem(menu, menu->Items(), L"Window");
        AddMenuItem(menu, window, L"Cascade");
        frame->SetMenu(menu);
        frame->SetWindowMenu(window);
        frame->Show();
    }
    void TearDown() override {
        // Children go first, then the frame that holds them.
        children.clear();
        frame.reset();
    }
    TForm* AddChild(const std::wstring& caption) {
        children.emplace_back(TCustomForm::New<TForm>(nullptr));
        TForm* child = children.back().get();
        child->SetFormStyle(fsMDIChild);
        child->SetBounds(10, 10, 150, 100);
        child->SetCaption(caption);
        child->Show();
        return child;
    }
    // Keeps only the items in the window-list group, so "Cascade" and the marker are left out.
    std::vector<TMenuItem*> Entries() {
        std::vector<TMenuItem*> entries;
        for (int i = 0; i < window->Count(); ++i)
            if (window->Items(i)->GroupIndex() == kWindowListGroup) entries.push_back(window->Items(i));
        return entries;
    }
    // The marker is found by its special shortcut value, not by its caption.
    TMenuItem* Marker() { return menu->FindItem(kWindowListMarker, fkShortCut); }
    LRESULT Refresh() {
        RefreshMenu(MenuIntfOf(menu), false, false);
        // The test checks the message's result: once the client is hooked, it is the menu handle.
        return SendMessageW(frame->ClientHandle(), WM_MDIREFRESHMENU, 0, 0);
    }

    TOwnedComponent<TForm> frame;
    std::vector<TOwnedComponent<TForm>> children;
    TStyMainMenu* menu = nullptr;
    TMenuItem* file = nullptr;
    TMenuItem* window = nullptr;
};

TEST_F(StyledMdiTest, WindowListNumbersSortedChildrenAndReplacesOldEntries) {
    TForm* a = AddChild(L"Report");
    TForm* b = AddChild(L"Report");
    AddChild(L"Notes");
    EXPECT_EQ(Refresh(), reinterpret_cast<LRESULT>(menu->Handle()));
    EXPECT_TRUE(MDIClientHooked(frame->ClientHandle()));
    ASSERT_NE(Marker(), nullptr);
    EXPECT_EQ(Marker()->Caption(), L"-");
    EXPECT_TRUE(Marker()->Visible());
    auto entries = Entries();
    ASSERT_EQ(entries.size(), 3u);
    // Entries are sorted by caption and numbered from 1, so "Notes" comes before both "Report"
    // children.
    EXPECT_EQ(entries[0]->Caption(), L"1 Notes");
    EXPECT_EQ(entries[1]->Caption(), L"2 Report");
    EXPECT_EQ(entries[2]->Caption(), L"3 Report");
    // The tags hold the child window handles. They are compared as a set because the test does not
    // fix the order of the two equal captions.
    std::set<intptr_t> reports{entries[1]->Tag(), entries[2]->Tag()};
    EXPECT_EQ(reports,
              (std::set<intptr_t>{reinterpret_cast<intptr_t>(a->Handle()), reinterpret_cast<intptr_t>(b->Handle())}));
    HWND active = frame->ActiveMDIChild()->Handle();
    for (TMenuItem* e : entries) {
        EXPECT_TRUE(e->RadioItem());
        // All entries are radio items, and only the one tagged with the active child's handle is
        // checked.
        EXPECT_EQ(e->Checked(), reinterpret_cast<HWND>(e->Tag()) == active) << e->Caption();
    }
    // Again: the earlier entries go first.
    Refresh();
    // A second refresh removes the old entries before adding new ones, so the count stays 3.
    EXPECT_EQ(Entries().size(), 3u);
    EXPECT_EQ(window->Count(), 1 + 1 + 3);  // "Cascade", the marker, the entries
}

TEST_F(StyledMdiTest, TheMarkerIsHiddenWithoutChildren) {
    // With no children the marker still exists but is hidden, and there are no entries.
    Refresh();
    ASSERT_NE(Marker(), nullptr);
    EXPECT_FALSE(Marker()->Visible());
    EXPECT_TRUE(Entries().empty());
}

TEST_F(StyledMdiTest, ClickingAnEntryActivatesThatChild) {
    TForm* first = AddChild(L"Alpha");
    AddChild(L"Beta");
    Refresh();
    auto entries = Entries();
    ASSERT_EQ(entries.size(), 2u);
    // The child added last is active, so "Alpha", which is sorted first, starts inactive.
    ASSERT_NE(frame->ActiveMDIChild(), first);
    entries[0]->Click();
    EXPECT_EQ(frame->ActiveMDIChild(), first);
}

TEST_F(StyledMdiTest, HookingAnotherClientGivesTheFirstItsProcedureBack) {
    StandInClient stand;
    const auto own = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(stand.wnd, GWLP_WNDPROC));
    menu->HookClient(stand.wnd);
    EXPECT_TRUE(MDIClientHooked(stand.wnd));
    RefreshMenu(MenuIntfOf(menu), false, false);
    EXPECT_FALSE(MDIClientHooked(stand.wnd));
    EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrW(stand.wnd, GWLP_WNDPROC)), own);
    EXPECT_EQ(menu->HookedClient(), frame->ClientHandle());
    EXPECT_TRUE(MDIClientHooked(frame->ClientHandle()));
}

TEST_F(StyledMdiTest, ChildIconBesideTheFirstBarItem) {
    TForm* child = AddChild(L"Doc");
    SendMessageW(child->Handle(), WM_SETICON, ICON_SMALL,
                 reinterpret_cast<LPARAM>(LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_ERROR))));
    // Fills a 40 by 24 corner of the frame's window DC with a marker colour, then draws the icon
    // for an item whose left edge is `left`. It counts every changed pixel. In rows 2 to 17 it
    // also finds the leftmost column that differs from column 4 of the same row.
    auto band = [&](int left) {
        {
            const WindowFrameDc before(frame->Handle());
            RECT r{0, 0, 40, 24};
            const UniqueBrush b(CreateSolidBrush(RGB(1, 2, 3)));
            FillRect(before.get(), &r, b.get());
        }
        DrawMDIChildIcon(menu, file, RECT{left, 0, left + 40, 20});
        const WindowFrameDc after(frame->Handle());
        HDC dc = after.get();
        // 100 lies beyond the 40-pixel band, so it stands for "no icon column found".
        int changed = 0, iconLeft = 100;
        for (int x = 0; x < 40; ++x)
            for (int y = 0; y < 24; ++y)
                if (GetPixel(dc, x, y) != RGB(1, 2, 3)) {
                    ++changed;
                    if (y >= 2 && y < 18 && GetPixel(dc, x, y) != GetPixel(dc, 4, y)) iconLeft = std::min(iconLeft, x);
                }
        return std::pair{changed, iconLeft};
    };
    auto [changed22, left22] = band(22);
    EXPECT_GT(changed22, 0);
    // An item starting at 22 leaves room, and the icon starts between columns 6 and 8.
    EXPECT_GE(left22, 6);
    EXPECT_LE(left22, 8);
    auto [changed10, left10] = band(10);
    EXPECT_EQ(changed10, 0);  // 10 is below a 16-pixel icon: nothing
    (void)left10;
}

TEST_F(StyledMdiTest, BarItemsTakeTheRootItemSliceAndNoGlyph) {
    // The item is checked on purpose, to show that bar items draw no check glyph.
    file->SetChecked(true);
    TestDib dib(120, 20);
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_MENU;
    dis.itemID = file->Command();
    dis.itemData = reinterpret_cast<ULONG_PTR>(file);
    dis.hDC = dib.dc;
    dis.rcItem = {0, 0, 40, 20};
    DispatchMenuDrawItem(&dis);
    // A slice of one gradient from RootItem.Color over the client width plus 100.
    TRootItem* root = menu->GetCurrentMenuStyler()->RootItem();
    // Column 0 takes the root item colour, where the gradient starts.
    EXPECT_EQ(dib.At(0, 10), static_cast<COLORREF>(root->Color()));
    EXPECT_EQ(dib.At(7, 10), dib.At(7, 1));  // no check glyph in the glyph box
    // Column 60 lies beyond the 40-pixel item and keeps the DIB's fill.
    EXPECT_EQ(dib.At(60, 10), RGB(1, 2, 3));
    // Window is the last top-level item and File is not.
    EXPECT_TRUE(IsLastBarItem(window));
    EXPECT_FALSE(IsLastBarItem(file));
    EXPECT_EQ(MenuOwnerWindow(menu), frame->Handle());
    EXPECT_EQ(MDIClientOf(MenuIntfOf(menu)), frame->ClientHandle());
    EXPECT_EQ(FormOfHandle(frame->Handle()), frame.get());
}

}  // namespace
