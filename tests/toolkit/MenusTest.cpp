/*
 * Covers how a menu item tree becomes a native HMENU, and how owner-drawn items are measured and
 * drawn through item events. It also covers popups run by the real menu loop on keystrokes posted
 * in advance, links between menus and forms, change notifications and popup animation flags.
 * Owner-draw handling is reached by sending WM_MEASUREITEM and WM_DRAWITEM to PopupListWindow().
 * MenuRecorder collects clicks, popups and the values each event handler received.
 */
#include <gtest/gtest.h>

#include "WindowTestSupport.h"
#include "toolkit/windows/Forms.h"
#include "toolkit/windows/Menus.h"

namespace {

// A size of -1 means Measure was never called. Measure records the size it was offered and then
// overrides it to 150 x 33. Draw records the state and rectangle and fills the rectangle with
// RGB(200, 0, 0) so the drawing can be seen in pixels.
struct MenuRecorder {
    EventLog log;
    int seenWidth = -1, seenHeight = -1;
    TOwnerDrawState seenState;
    RECT seenRect{};
    void Click(TObject* s) { log.Add(L"click:" + static_cast<TMenuItem*>(s)->Caption()); }
    void Popped(TObject*) { log.Add(L"popup"); }
    void Measure(TObject*, TCanvas*, int& w, int& h) {
        seenWidth = w;
        seenHeight = h;
        w = 150;
        h = 33;
    }
    void Draw(TObject*, TCanvas* canvas, RECT r, TOwnerDrawState state) {
        seenState = state;
        seenRect = r;
        canvas->Brush()->SetColor(static_cast<TColor>(RGB(200, 0, 0)));
        canvas->FillRect(r);
    }
};

// The menu owns the item, but the item sits under parent in the tree. Passing rec hooks OnClick,
// and nullptr leaves it unset.
TMenuItem* AddItem(TMenu* menu, TMenuItem* parent, const wchar_t* caption, MenuRecorder* rec) {
    auto* item = new TMenuItem(menu);
    item->SetCaption(caption);
    if (rec) item->OnClick = TNotifyEvent::Of<&MenuRecorder::Click>(rec);
    parent->Add(item);
    return item;
}

// Measures text in the system menu font, so the test can predict the toolkit's default item width,
// which it expects to be this plus 16.
int MenuFontTextWidth(const std::wstring& text) {
    NONCLIENTMETRICSW ncm{};
    ncm.cbSize = sizeof(ncm);
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(ncm), &ncm, 0);
    HDC dc = CreateCompatibleDC(nullptr);
    HFONT font = CreateFontIndirectW(&ncm.lfMenuFont);
    HGDIOBJ old = SelectObject(dc, font);
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, old);
    DeleteObject(font);
    DeleteDC(dc);
    return size.cx;
}

TEST(MenuTest, ItemTreeAndNativeItems) {
    TOwnedComponent<TPopupMenu> menu(new TPopupMenu(nullptr));
    TMenuItem* open = AddItem(menu.get(), menu->Items(), L"&Open", nullptr);
    TMenuItem* line = AddItem(menu.get(), menu->Items(), L"-", nullptr);
    TMenuItem* sub = AddItem(menu.get(), menu->Items(), L"More", nullptr);
    TMenuItem* a = AddItem(menu.get(), sub, L"A", nullptr);
    TMenuItem* b = AddItem(menu.get(), sub, L"B", nullptr);
    a->SetRadioItem(true);
    b->SetRadioItem(true);
    a->SetChecked(true);
    // Radio items under the same parent form a group, so checking B unchecks A.
    b->SetChecked(true);  // radio group: A goes off
    EXPECT_FALSE(a->Checked());
    open->SetShortCut(ShortCut('O', TShiftState{ssCtrl}));
    open->SetDefault(true);
    EXPECT_TRUE(line->IsLine());
    // The lookup matches "open" against "&Open", so it ignores case and the ampersand.
    EXPECT_EQ(menu->Items()->Find(L"open"), open);
    EXPECT_EQ(sub->MenuIndex(), 2);
    EXPECT_EQ(b->Parent(), sub);
    EXPECT_EQ(b->GetParentMenu(), menu.get());

    // Handle builds the native menu. Each item is then read back by position: the shortcut text
    // follows a tab, the id is the item's Command, the item data is the item pointer, and the
    // default item carries MFS_DEFAULT.
    HMENU h = menu->Handle();
    ASSERT_EQ(GetMenuItemCount(h), 3);
    MENUITEMINFOW mii{};
    mii.cbSize = sizeof(mii);
    wchar_t text[64] = {};
    mii.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_DATA | MIIM_STRING | MIIM_SUBMENU;
    mii.dwTypeData = text;
    mii.cch = 64;
    GetMenuItemInfoW(h, 0, TRUE, &mii);
    EXPECT_STREQ(text, L"&Open\tCtrl+O");
    EXPECT_EQ(mii.wID, open->Command());
    EXPECT_EQ(mii.dwItemData, reinterpret_cast<ULONG_PTR>(open));
    EXPECT_NE(mii.fState & MFS_DEFAULT, 0u);
    mii.fMask = MIIM_FTYPE;
    GetMenuItemInfoW(h, 1, TRUE, &mii);
    EXPECT_NE(mii.fType & MFT_SEPARATOR, 0u);
    mii.fMask = MIIM_SUBMENU;
    GetMenuItemInfoW(h, 2, TRUE, &mii);
    ASSERT_EQ(mii.hSubMenu, sub->Handle());
    mii.fMask = MIIM_FTYPE | MIIM_STATE;
    GetMenuItemInfoW(sub->Handle(), 1, TRUE, &mii);
    EXPECT_NE(mii.fType & MFT_RADIOCHECK, 0u);
    EXPECT_NE(mii.fState & MFS_CHECKED, 0u);

    // Invisible items are left out; disabled ones are marked.
    line->SetVisible(false);
    sub->SetEnabled(false);
    // With the separator gone, the count drops to 2 and the disabled More shifts to position 1.
    EXPECT_EQ(GetMenuItemCount(menu->Handle()), 2);
    mii.fMask = MIIM_STATE;
    GetMenuItemInfoW(menu->Handle(), 1, TRUE, &mii);
    EXPECT_NE(mii.fState & MFS_DISABLED, 0u);

    // FindItem looks up the same tree by shortcut, by command id, or by a submenu handle passed as
    // the value.
    EXPECT_EQ(menu->FindItem(open->ShortCut(), fkShortCut), open);
    EXPECT_EQ(menu->FindItem(b->Command(), fkCommand), b);
    EXPECT_EQ(menu->FindItem(reinterpret_cast<UINT_PTR>(sub->Handle()), fkHandle), sub);

    // Deleting an item takes it out of its parent.
    delete b;
    EXPECT_EQ(sub->Count(), 1);
}

// Measure is first offered the toolkit's default size, and whatever it returns is written back to
// the request. The item without a handler keeps the default.
TEST(MenuTest, OwnerDrawnItemsAreMeasuredAndDrawnThroughTheItemEvents) {
    TOwnedComponent<TPopupMenu> menu(new TPopupMenu(nullptr));
    menu->SetOwnerDraw(true);
    MenuRecorder rec;
    TMenuItem* item = AddItem(menu.get(), menu->Items(), L"Measured", &rec);
    TMenuItem* plain = AddItem(menu.get(), menu->Items(), L"Plain", &rec);
    item->OnMeasureItem = TMenuMeasureItemEvent::Of<&MenuRecorder::Measure>(&rec);
    item->OnAdvancedDrawItem = TAdvancedMenuDrawItemEvent::Of<&MenuRecorder::Draw>(&rec);
    menu->Handle();

    MENUITEMINFOW mii{};
    mii.cbSize = sizeof(mii);
    mii.fMask = MIIM_FTYPE;
    GetMenuItemInfoW(menu->Handle(), 0, TRUE, &mii);
    EXPECT_NE(mii.fType & MFT_OWNERDRAW, 0u);

    // The measuring request by command id, as a styled menu sends it.
    MEASUREITEMSTRUCT mis{};
    mis.CtlType = ODT_MENU;
    mis.itemID = item->Command();
    mis.itemWidth = 10;
    mis.itemHeight = 10;
    SendMessageW(PopupListWindow(), WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&mis));
    EXPECT_EQ(rec.seenHeight, GetSystemMetrics(SM_CYMENU));  // the toolkit's default came first
    EXPECT_EQ(rec.seenWidth, MenuFontTextWidth(L"Measured") + 16);
    EXPECT_EQ(mis.itemWidth, 150u);
    EXPECT_EQ(mis.itemHeight, 33u);

    // Without a handler the default stands.
    MEASUREITEMSTRUCT mis2{};
    mis2.CtlType = ODT_MENU;
    mis2.itemData = reinterpret_cast<ULONG_PTR>(plain);
    SendMessageW(PopupListWindow(), WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&mis2));
    EXPECT_EQ(static_cast<int>(mis2.itemHeight), GetSystemMetrics(SM_CYMENU));

    // Draw fills only the 150 x 33 item rectangle, so pixel (10, 10) turns red. Pixel (160, 10)
    // lies outside it and must keep the DIB's RGB(1, 2, 3).
    TestDib dib(200, 40);
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_MENU;
    dis.itemID = item->Command();
    dis.itemData = reinterpret_cast<ULONG_PTR>(item);
    dis.itemState = ODS_SELECTED | ODS_CHECKED;
    dis.hDC = dib.dc;
    dis.rcItem = {0, 0, 150, 33};
    SendMessageW(PopupListWindow(), WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&dis));
    EXPECT_TRUE(rec.seenState.Contains(odSelected));
    EXPECT_TRUE(rec.seenState.Contains(odChecked));
    EXPECT_FALSE(rec.seenState.Contains(odDisabled));
    EXPECT_EQ(rec.seenRect.right, 150);
    EXPECT_EQ(dib.At(10, 10), RGB(200, 0, 0));
    EXPECT_EQ(dib.At(160, 10), RGB(1, 2, 3));
    // Is<> reports which member function the event is bound to.
    EXPECT_TRUE(item->OnAdvancedDrawItem.Is<&MenuRecorder::Draw>());
}

// The menu loop blocks inside Popup, so the keys are posted before it starts. In this loop the
// first Down selects First, the second selects Second, and Enter clicks it. Owner draw is on so
// that the real loop asks Measure for First's size. SetForegroundWindow gives the form the
// foreground so the popup receives the keys, and Pump then runs the messages left after the loop
// ends.
TEST(MenuTest, PopupShowsAndAClickReachesOnClick) {
    TOwnedComponent<TForm> form(TCustomForm::New<TForm>(nullptr));
    form->SetBorderStyle(bsNone);
    form->SetBounds(100, 100, 200, 100);
    form->Show();
    TOwnedComponent<TPopupMenu> menu(new TPopupMenu(nullptr));
    menu->SetOwnerDraw(true);  // the real loop measures and draws through the items
    MenuRecorder rec;
    menu->OnPopup = TNotifyEvent::Of<&MenuRecorder::Popped>(&rec);
    TMenuItem* first = AddItem(menu.get(), menu->Items(), L"First", &rec);
    AddItem(menu.get(), menu->Items(), L"Second", &rec);
    first->OnMeasureItem = TMenuMeasureItemEvent::Of<&MenuRecorder::Measure>(&rec);
    // The menu loop reads keys from the thread's queue.
    PostMessageW(PopupListWindow(), WM_KEYDOWN, VK_DOWN, 0);
    PostMessageW(PopupListWindow(), WM_KEYDOWN, VK_DOWN, 0);
    PostMessageW(PopupListWindow(), WM_KEYDOWN, VK_RETURN, 0);
    SetForegroundWindow(form->Handle());
    menu->Popup(150, 150);
    Pump(50);
    EXPECT_EQ(rec.log.Joined(), L"popup,click:Second");
    EXPECT_EQ(rec.seenHeight, GetSystemMetrics(SM_CYMENU));
}

// WM_CONTEXTMENU at screen point (120, 120) shows the form's PopupMenu, and the posted Escape
// closes it without a click. PopupComponent records the form that asked for it.
TEST(MenuTest, ControlPopupMenuOnContextMenu) {
    TOwnedComponent<TForm> form(TCustomForm::New<TForm>(nullptr));
    form->SetBorderStyle(bsNone);
    form->SetBounds(100, 100, 200, 100);
    form->Show();
    auto* menu = new TPopupMenu(form.get());
    MenuRecorder rec;
    menu->OnPopup = TNotifyEvent::Of<&MenuRecorder::Popped>(&rec);
    AddItem(menu, menu->Items(), L"Only", &rec);
    form->SetPopupMenu(menu);
    PostMessageW(PopupListWindow(), WM_KEYDOWN, VK_ESCAPE, 0);
    SendMessageW(form->Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(form->Handle()), MAKELPARAM(120, 120));
    Pump(20);
    EXPECT_EQ(rec.log.Joined(), L"popup");
    EXPECT_EQ(menu->PopupComponent(), form.get());
    // Freeing the menu clears the control's link.
    menu->Free();
    EXPECT_EQ(form->PopupMenu(), nullptr);
}

// The form owns the menu. WM_COMMAND with an item's Command id reaches that item's OnClick, and a
// top item added later shows up on the attached bar right away.
TEST(MenuTest, MainMenuOnAFormDispatchesCommands) {
    TOwnedComponent<TForm> form(TCustomForm::New<TForm>(nullptr));
    auto* menu = new TMainMenu(form.get());
    MenuRecorder rec;
    TMenuItem* file = AddItem(menu, menu->Items(), L"&File", nullptr);
    TMenuItem* exit = AddItem(menu, file, L"E&xit", &rec);
    form->SetMenu(menu);
    HWND wnd = form->Handle();
    EXPECT_EQ(GetMenu(wnd), menu->Handle());
    EXPECT_EQ(menu->WindowHandle(), wnd);
    EXPECT_EQ(GetMenuItemCount(GetMenu(wnd)), 1);
    SendMessageW(wnd, WM_COMMAND, MAKEWPARAM(exit->Command(), 0), 0);
    EXPECT_EQ(rec.log.Joined(), L"click:E&xit");
    AddItem(menu, menu->Items(), L"&Help", nullptr);
    EXPECT_EQ(GetMenuItemCount(GetMenu(wnd)), 2);
    // Once File is set as the window menu, freeing the whole menu must also clear WindowMenu.
    // RecreateWnd must not bring the menu back.
    form->SetWindowMenu(file);
    // Freeing the menu takes it off the form; the form keeps working.
    menu->Free();
    EXPECT_EQ(form->Menu(), nullptr);
    EXPECT_EQ(form->WindowMenu(), nullptr);
    EXPECT_EQ(GetMenu(wnd), nullptr);
    form->RecreateWnd();
    EXPECT_EQ(GetMenu(form->Handle()), nullptr);
}

// Windows destroys a window's menu along with the window, so the form must detach its bar before
// its window goes. Otherwise the IsMenu checks below would fail.
TEST(MenuTest, AFormLetsGoOfItsMenuBarWhenItsWindowGoes) {
    TOwnedComponent<TMainMenu> menu(new TMainMenu(nullptr));
    TMenuItem* file = AddItem(menu.get(), menu->Items(), L"&File", nullptr);
    AddItem(menu.get(), file, L"Open", nullptr);
    HMENU bar = nullptr;
    {
        TOwnedComponent<TForm> form(TCustomForm::New<TForm>(nullptr));
        form->SetMenu(menu.get());
        bar = GetMenu(form->Handle());
        ASSERT_EQ(bar, menu->Handle());
    }
    // The bar and its submenu outlived the window.
    EXPECT_TRUE(IsMenu(bar));
    EXPECT_TRUE(IsMenu(file->Handle()));
    EXPECT_EQ(GetMenuItemCount(file->Handle()), 1);
}

}  // namespace

namespace {

// Records what the menu is told about changes.
class ChangeRecordingMenu : public TPopupMenu {
public:
    using TPopupMenu::TPopupMenu;
    // One entry per notification: the sender, and the item named as the source, where nullptr
    // means the whole menu.
    std::vector<std::pair<TObject*, TMenuItem*>> changes;
    // Records the call and then passes it on, so the menu still updates normally.
    void MenuChanged(TObject* sender, TMenuItem* source, bool rebuild) override {
        changes.emplace_back(sender, source);
        TPopupMenu::MenuChanged(sender, source, rebuild);
    }
};

// The cases run in order on the same tree: B moves to front, A is taken out, then A is put back at
// index 1. Afterwards the order is B, A.
TEST(MenuTest, ChangesNameTheirSource) {
    TOwnedComponent<ChangeRecordingMenu> menu(new ChangeRecordingMenu(nullptr));
    TMenuItem* sub = AddItem(menu.get(), menu->Items(), L"Sub", nullptr);
    TMenuItem* a = AddItem(menu.get(), sub, L"A", nullptr);
    TMenuItem* b = AddItem(menu.get(), sub, L"B", nullptr);
    // Items that come, go or move below an item: the source is the whole
    // menu, so that code that equips every item sees the new ones.
    enum Source { wholeMenu, itemA, itemB };
    struct Case {
        const char* what;
        void (*act)(TMenuItem* sub, TMenuItem* a, TMenuItem* b);
        Source source;
    } cases[] = {
        {"caption", [](TMenuItem*, TMenuItem* a, TMenuItem*) { a->SetCaption(L"A2"); }, itemA},
        {"checked", [](TMenuItem*, TMenuItem*, TMenuItem* b) { b->SetChecked(true); }, itemB},
        {"moved", [](TMenuItem*, TMenuItem*, TMenuItem* b) { b->SetMenuIndex(0); }, wholeMenu},
        {"taken out", [](TMenuItem* sub, TMenuItem* a, TMenuItem*) { sub->Remove(a); }, wholeMenu},
        {"put back", [](TMenuItem* sub, TMenuItem* a, TMenuItem*) { sub->Insert(1, a); }, wholeMenu},
    };
    for (const Case& cs : cases) {
        menu->changes.clear();
        cs.act(sub, a, b);
        ASSERT_FALSE(menu->changes.empty()) << cs.what;
        // The wholeMenu cases expect nullptr as the source.
        TMenuItem* expected = cs.source == itemA ? a : cs.source == itemB ? b : nullptr;
        EXPECT_EQ(menu->changes.back().second, expected) << cs.what;
    }
    EXPECT_EQ(sub->Items(0), b);
    EXPECT_EQ(sub->Items(1), a);
    EXPECT_EQ(a->GetParentComponent(), sub);
    EXPECT_EQ(sub->GetParentComponent(), menu.get());
    // The root item has no parent component, while a submenu's parent component is the menu
    // itself.
    EXPECT_EQ(menu->Items()->GetParentComponent(), nullptr);
}

// In the first case the command id belongs to a live item with a handler, yet the request is still
// ignored. This shows that item data which is not zero and not a live item is not followed, and
// the lookup does not fall back to the command. Both cases must leave the width at 10 and must
// never call Measure, so seenWidth stays -1.
TEST(MenuTest, ItemDataThatIsNotALiveItemIsNotFollowed) {
    TOwnedComponent<TPopupMenu> menu(new TPopupMenu(nullptr));
    menu->SetOwnerDraw(true);
    MenuRecorder rec;
    TMenuItem* item = AddItem(menu.get(), menu->Items(), L"Item", nullptr);
    item->OnMeasureItem = TMenuMeasureItemEvent::Of<&MenuRecorder::Measure>(&rec);
    TMenuItem* gone = AddItem(menu.get(), menu->Items(), L"Gone", nullptr);
    ULONG_PTR goneData = reinterpret_cast<ULONG_PTR>(gone);
    UINT goneCommand = gone->Command();
    gone->Free();
    int foreign = 0;
    struct Case {
        const char* what;
        ULONG_PTR data;
        UINT command;
    } cases[] = {
        {"someone else's data", reinterpret_cast<ULONG_PTR>(&foreign), item->Command()},
        {"a deleted item", goneData, goneCommand},
    };
    for (const Case& cs : cases) {
        MEASUREITEMSTRUCT mis{};
        mis.CtlType = ODT_MENU;
        mis.itemID = cs.command;
        mis.itemWidth = 10;
        mis.itemHeight = 10;
        mis.itemData = cs.data;
        SendMessageW(PopupListWindow(), WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&mis));
        EXPECT_EQ(mis.itemWidth, 10u) << cs.what;
        EXPECT_EQ(rec.seenWidth, -1) << cs.what;
    }
}

// Counts the menu notifications of a form.
struct MenuChangeCounter {
    // The form's previous WindowProc is kept so that Proc can pass every message on and the test
    // can restore it afterwards.
    TWndMethod old;
    int count = 0;
    void Proc(TMessage& m) {
        if (m.Msg == CM_MENUCHANGED) ++count;
        old(m);
    }
};

// Adding an item below File and changing File's caption each send exactly one CM_MENUCHANGED to
// the form owning the main menu.
TEST(MenuTest, AFormHearsOfChangesToItsMainMenu) {
    TOwnedComponent<TForm> form(TCustomForm::New<TForm>(nullptr));
    auto* menu = new TMainMenu(form.get());
    TMenuItem* file = AddItem(menu, menu->Items(), L"&File", nullptr);
    form->SetMenu(menu);
    form->HandleNeeded();
    MenuChangeCounter counter;
    counter.old = form->WindowProc;
    form->WindowProc = TWndMethod::Of<&MenuChangeCounter::Proc>(&counter);
    AddItem(menu, file, L"Open", nullptr);
    EXPECT_EQ(counter.count, 1);
    file->SetCaption(L"&Datei");
    EXPECT_EQ(counter.count, 2);
    form->WindowProc = counter.old;
}

}  // namespace

// The default flags are left alignment and right button with no animation bits. maNone maps to
// TPM_NOANIMATION, each direction maps to its own TPM_ bit, and directions combine.
TEST(MenuTest, MenuAnimationChoosesTheTrackFlags) {
    TOwnedComponent<TPopupMenu> menu(new TPopupMenu(nullptr));
    const UINT animationBits =
        TPM_HORPOSANIMATION | TPM_HORNEGANIMATION | TPM_VERPOSANIMATION | TPM_VERNEGANIMATION | TPM_NOANIMATION;
    // No choice leaves the system's own animation.
    EXPECT_EQ(menu->PopupFlags() & animationBits, 0u);
    EXPECT_EQ(menu->PopupFlags(), static_cast<UINT>(TPM_LEFTALIGN | TPM_RIGHTBUTTON));
    struct Case {
        TMenuAnimation animation;
        UINT bits;
    };
    const Case cases[] = {
        {{maNone}, TPM_NOANIMATION},
        {{maLeftToRight}, TPM_HORPOSANIMATION},
        {{maRightToLeft}, TPM_HORNEGANIMATION},
        {{maTopToBottom}, TPM_VERPOSANIMATION},
        {{maBottomToTop}, TPM_VERNEGANIMATION},
        {{maLeftToRight, maTopToBottom}, TPM_HORPOSANIMATION | TPM_VERPOSANIMATION},
    };
    for (const Case& c : cases) {
        menu->SetMenuAnimation(c.animation);
        EXPECT_EQ(menu->PopupFlags() & animationBits, c.bits) << c.animation.Bits;
    }
    // Taking maNone out again gives the animation back to the system.
    TMenuAnimation a = menu->MenuAnimation();
    // Here a still holds the last case's two directions. Adding and then removing maNone leaves
    // those directions set, and TPM_NOANIMATION must be gone.
    menu->SetMenuAnimation(a.Include(maNone).Exclude(maNone));
    EXPECT_EQ(menu->PopupFlags() & TPM_NOANIMATION, 0u);
    // The other flags stay as they were.
    menu->SetAlignment(paRight);
    menu->SetMenuAnimation({maNone});
    // Alignment and animation are set separately: paRight becomes TPM_RIGHTALIGN, and
    // TPM_RIGHTBUTTON is kept.
    EXPECT_EQ(menu->PopupFlags(), static_cast<UINT>(TPM_RIGHTALIGN | TPM_RIGHTBUTTON | TPM_NOANIMATION));
}
