// The virtual tree's window on a shown form: painted rows and header read
// back from DIBs, header clicks, mouse and keyboard selection, scrolling and
// a second level.
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>

#include <string>
#include <vector>

#include "WindowTestSupport.h"
#include "toolkit/core/UpdateScope.h"
#include "toolkit/graphics/Bitmap.h"
#include "toolkit/graphics/GdiScopes.h"
#include "toolkit/graphics/ImageList.h"
#include "toolkit/graphics/Themes.h"
#include "toolkit/windows/Forms.h"
#include "toolkit/windows/VirtualTrees.h"

namespace {

// The payload stored in each node. loadOrder is unique and increasing for each fixture, so Compare
// can restore the insertion order when no column sorts.
struct Item {
    std::wstring name;
    int number = 0;
    int loadOrder = 0;
};

// kWhite is the row background the tests expect, both for unselected rows and below the last row.
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kSelection = RGB(150, 230, 150);  // light, like the pages' one
// The header colours are painted only by Handlers::PaintBackground, so finding them in a DIB shows
// that the owner-drawn background reached the header.
constexpr COLORREF kHeaderFill = RGB(237, 241, 244);
constexpr COLORREF kHeaderEdge = RGB(217, 217, 217);
constexpr COLORREF kHeaderBottom = RGB(233, 233, 233);
// RowTop and kPageRows are both built from these two sizes, so they must match what the tree lays
// out.
constexpr int kHeaderHeight = 24;
constexpr int kRowHeight = 18;
// (200 - 24) / 18 whole rows fit.
constexpr int kPageRows = 9;

// This counts text ink. Black glyphs sum to 0, while kSelection sums to 530, kHeaderEdge to 651
// and the light image colours to 575, so only glyphs and the sort mark count as dark.
bool Dark(COLORREF c) { return GetRValue(c) + GetGValue(c) + GetBValue(c) < 300; }

// The page's handlers: texts, images, sorting, header painting and clicks.
struct Handlers {
    // This must be set before any event fires, because Data dereferences it. SetUp assigns it
    // before hooking the events.
    TVirtualStringTree* tree = nullptr;
    // The paint test resets this count and then bounds it, to show that only the rows on screen
    // are asked for their text.
    int textCalls = 0;
    // GetImage hands out image 0 only for this column. Other columns keep the index they were
    // given, so they show no image.
    int imageColumn = 0;
    // This records every column the header asked to have painted. NoColumn stands for the strip to
    // the right of the last column.
    std::vector<int> backgroundColumns;
    std::vector<TVTHeaderHitInfo> clicks;
    // This is a comma-joined history of focus changes, with "-" where the focus went to no node.
    std::wstring focus;
    int dblClicks = 0;

    Item* Data(PVirtualNode n) { return tree->GetNodeData<Item>(n); }
    void GetText(TBaseVirtualTree*, PVirtualNode n, int column, std::wstring& text) {
        ++textCalls;
        // Column 0 shows the name and every other column shows the number in decimal. For example,
        // row 2 of AddRows(5) shows "row 2" and "3".
        text = column == 0 ? Data(n)->name : std::to_wstring(Data(n)->number);
    }
    void GetImage(TBaseVirtualTree*, PVirtualNode, int column, int& index) {
        if (column == imageColumn) index = 0;
    }
    void Compare(TBaseVirtualTree*, PVirtualNode n1, PVirtualNode n2, int column, int& result) {
        // NoColumn means unsorted, so nodes are ordered by their unique loadOrder and the result
        // is never 0. Number uses a -1/0/1 comparison rather than a subtraction.
        if (column == NoColumn)
            result = Data(n1)->loadOrder > Data(n2)->loadOrder ? 1 : -1;
        else if (column == 0)
            result = Data(n1)->name.compare(Data(n2)->name);
        else
            result = (Data(n1)->number > Data(n2)->number) - (Data(n1)->number < Data(n2)->number);
    }
    // Each call first fills the rectangle. Only real columns also get a right edge at r.right - 1
    // and a bottom line at r.bottom - 1, so the area past the last column stays plain fill.
    void PaintBackground(TVTHeader*, TCanvas* canvas, const RECT& r, int column) {
        backgroundColumns.push_back(column);
        canvas->Brush()->SetColor(static_cast<TColor>(kHeaderFill));
        canvas->FillRect(r);
        if (column == NoColumn) return;
        canvas->Pen()->SetColor(static_cast<TColor>(kHeaderEdge));
        // LineTo leaves out its end point. The edge therefore covers rows r.top to r.bottom - 1,
        // and the bottom line stops just before the edge column.
        canvas->MoveTo(r.right - 1, r.top);
        canvas->LineTo(r.right - 1, r.bottom);
        canvas->Pen()->SetColor(static_cast<TColor>(kHeaderBottom));
        canvas->MoveTo(r.left, r.bottom - 1);
        canvas->LineTo(r.right - 1, r.bottom - 1);
    }
    // Left clicks cycle the sort, as the list pages do.
    void HeaderClick(TVTHeader*, const TVTHeaderHitInfo& info) {
        // Every click is recorded first, whatever the button, so right clicks appear in clicks
        // even though they do not sort.
        clicks.push_back(info);
        if (info.Button == mbLeft) tree->CycleSortColumn(info.Column);
    }
    void FocusChanged(TBaseVirtualTree*, PVirtualNode n) {
        // A null node is logged as "-". For example, focusing row 3 and then row 5, then deleting
        // row 5, gives "row 3,row 5,-".
        focus += (focus.empty() ? L"" : L",") + (n ? Data(n)->name : std::wstring(L"-"));
    }
    void DblClick(TObject*) { ++dblClicks; }
};

// A 16 x 16 image list holding one image of one colour.
TImageList* SolidImageList(TComponent* owner, COLORREF color) {
    // The pixels are written through ScanLine in memory order B, G, R, A, so the COLORREF channels
    // are stored swapped. An alpha of 255 keeps the colour unblended, which lets the test compare
    // the painted pixel exactly.
    auto* list = new TImageList(16, 16, owner);
    TBitmap bmp;
    bmp.SetPixelFormat(pf32bit);
    bmp.SetSize(16, 16);
    for (int y = 0; y < 16; ++y) {
        auto* row = static_cast<uint8_t*>(bmp.ScanLine(y));
        for (int x = 0; x < 16; ++x) {
            uint8_t* p = row + 4 * x;
            p[0] = GetBValue(color);
            p[1] = GetGValue(color);
            p[2] = GetRValue(color);
            p[3] = 255;
        }
    }
    list->Add(&bmp, nullptr);
    return list;
}

class VirtualTreeViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Themes are switched off so the header and rows paint with the fixed colours the pixel
        // checks expect. TearDown clears the override again.
        ThemeServices().SetThemesEnabledOverride(false);
        form = TCustomForm::New<TForm>(nullptr);
        form->SetBorderStyle(bsNone);
        // The tree is 300 x 200. Below the 24-pixel header, 176 pixels fit 9 whole rows (162
        // pixels) and a partial tenth row.
        form->SetBounds(0, 0, 320, 240);
        tree = new TVirtualStringTree(form);
        tree->SetParent(form);
        tree->SetBounds(0, 0, 300, 200);
        // The node data type has to be set before any AddChild, because Add writes Item fields
        // into each node's data.
        tree->SetNodeDataType<Item>();
        // With a light selection colour and black text, Dark separates the text from every
        // background.
        tree->SetSelectionColor(static_cast<TColor>(kSelection));
        tree->Font()->SetColor(clBlack);
        handlers.tree = tree;
        tree->OnGetText = TVSTGetTextEvent::Of<&Handlers::GetText>(&handlers);
        tree->OnCompareNodes = TVTCompareEvent::Of<&Handlers::Compare>(&handlers);
        tree->OnHeaderDrawBackground = TVTHeaderPaintEvent::Of<&Handlers::PaintBackground>(&handlers);
        tree->OnHeaderClick = TVTHeaderClickEvent::Of<&Handlers::HeaderClick>(&handlers);
        tree->OnFocusChanged = TVTFocusChangeEvent::Of<&Handlers::FocusChanged>(&handlers);
        tree->OnDblClick = TNotifyEvent::Of<&Handlers::DblClick>(&handlers);
        // The shown columns are Name at x 0 to 99 and Number at 100 to 179. Debug is added hidden,
        // so the tests expect nothing at x 180 and beyond.
        TVirtualTreeColumns* columns = tree->Header()->Columns();
        columns->Add()->SetText(L"Name");
        columns->Items(0)->SetWidth(100);
        columns->Add()->SetText(L"Number");
        columns->Items(1)->SetWidth(80);
        TVirtualTreeColumn* hidden = columns->Add();
        hidden->SetText(L"Debug");
        hidden->SetVisible(false);
        // Showing the form and pumping creates the tree and header windows and lets the first
        // paint finish before any test runs.
        form->Show();
        Pump(30);
    }
    void TearDown() override {
        // The form is freed while themes are still overridden, then the pump runs so messages left
        // by the destroyed windows are handled.
        form->Free();
        Pump(10);
        ThemeServices().SetThemesEnabledOverride(std::nullopt);
    }
    PVirtualNode Add(PVirtualNode parent, const std::wstring& name, int number) {
        // A null parent adds a root node. loadOrder counts 1, 2, 3 and so on, and is never reused
        // within a test.
        PVirtualNode n = tree->AddChild(parent);
        Item* item = tree->GetNodeData<Item>(n);
        item->name = name;
        item->number = number;
        item->loadOrder = ++loaded;
        return n;
    }
    // Rows "row 0" ... with numbers counting down.
    void AddRows(int count) {
        // The rows are added inside an update scope on the tree that ends with the function. For
        // example, AddRows(4) gives "row 0" to "row 3" with the numbers 4, 3, 2, 1.
        TUpdateScope<TBaseVirtualTree> update(*tree);
        for (int i = 0; i < count; ++i) Add(nullptr, L"row " + std::to_wstring(i), count - i);
    }
    PVirtualNode Row(int i) {
        // This walks i siblings in the tree's current order, so after a sort Row(0) is the first
        // sorted row. It returns nullptr when there are fewer rows.
        PVirtualNode n = tree->GetFirst();
        while (n && i-- > 0) n = tree->GetNextSibling(n);
        return n;
    }
    std::wstring Name(PVirtualNode n) { return n ? tree->GetNodeData<Item>(n)->name : L"(none)"; }
    // This assumes the first row is at the top of the view. For example, screen row 2 starts at y
    // 24 + 36 = 60.
    int RowTop(int screenRow) const { return kHeaderHeight + screenRow * kRowHeight; }
    // Dark pixels in a rectangle of the painted tree.
    static int DarkPixels(const TestDib& dib, int left, int top, int right, int bottom) {
        // The rectangle is half-open, covering [left, right) by [top, bottom).
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) n += Dark(dib.At(x, y)) ? 1 : 0;
        return n;
    }
    // The first column, left to right, that holds a dark pixel in a row.
    static int FirstDarkColumn(const TestDib& dib, int top) {
        // The scan goes column by column over one row height, so it returns the leftmost x holding
        // ink anywhere in the row, or -1 if the row has none.
        for (int x = 0; x < dib.width; ++x)
            for (int y = top; y < top + kRowHeight; ++y)
                if (Dark(dib.At(x, y))) return x;
        return -1;
    }
    // The whole control, header included, is painted at the DIB origin, so DIB coordinates are the
    // tree's client coordinates.
    void PaintRows(TestDib& dib) { tree->PaintTo(dib.dc, 0, 0); }
    void Key(WORD key) { SendMessageW(tree->Handle(), WM_KEYDOWN, key, 0); }
    void Click(UINT message, int x, int y) {
        // Button-up messages carry no key flags, while down and double-click messages carry
        // MK_LBUTTON.
        SendMessageW(tree->Handle(), message, message == WM_LBUTTONUP ? 0 : MK_LBUTTON, MAKELPARAM(x, y));
    }
    // A left or right click on a header item, through the header window.
    void ClickHeader(int x, bool right = false) {
        // x is in header client coordinates and y is the header's middle, at 12.
        HWND header = tree->Header()->Handle();
        POINT screen{x, kHeaderHeight / 2};
        ClientToScreen(header, &screen);
        // The real cursor is also moved to the same spot, so any code that reads the cursor
        // position rather than the message's lParam sees the same point.
        SetCursorPos(screen.x, screen.y);
        const LPARAM at = MAKELPARAM(x, kHeaderHeight / 2);
        SendMessageW(header, right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN, right ? MK_RBUTTON : MK_LBUTTON, at);
        SendMessageW(header, right ? WM_RBUTTONUP : WM_LBUTTONUP, 0, at);
        // The pump lets any posted notifications reach the tree before the test checks the result.
        Pump(10);
    }

    TForm* form = nullptr;
    TVirtualStringTree* tree = nullptr;
    Handlers handlers;
    // This is the source of Item::loadOrder for the current test.
    int loaded = 0;
};

TEST_F(VirtualTreeViewTest, PaintsOnlyTheRowsOnScreenWithTheSelectionColourAndFontColour) {
    AddRows(5000);
    // Row 2 is selected so its background can be compared with the white rows on either side.
    tree->SetSelected(Row(2), true);
    TestDib dib(300, 200);
    handlers.textCalls = 0;
    PaintRows(dib);
    // Two shown columns for the rows on screen (a partly shown last row
    // included), not five thousand.
    EXPECT_LE(handlers.textCalls, 2 * (kPageRows + 1));
    // Ten rows meet the view: 9 whole rows and a partial one. With 2 shown columns, that allows
    // between 18 and 20 text requests.
    EXPECT_GE(handlers.textCalls, 2 * kPageRows);
    // Row backgrounds right of the texts: white, the selected one green.
    EXPECT_EQ(dib.At(90, RowTop(1) + 2), kWhite);
    // x 90 lies in Name to the right of the short text, and x 170 lies in Number, so these pixels
    // show the row background rather than glyphs.
    EXPECT_EQ(dib.At(90, RowTop(2) + 2), kSelection);
    EXPECT_EQ(dib.At(170, RowTop(2) + 2), kSelection);
    EXPECT_EQ(dib.At(90, RowTop(3) + 2), kWhite);
    // The selected row's text keeps the font colour: dark on green.
    EXPECT_GT(DarkPixels(dib, 0, RowTop(2), 100, RowTop(3)), 10);
    EXPECT_GT(DarkPixels(dib, 0, RowTop(1), 100, RowTop(2)), 10);
    // The second column shows its text; the hidden third takes no room.
    EXPECT_GT(DarkPixels(dib, 100, RowTop(0), 180, RowTop(1)), 5);
    // Nothing is painted from x 180 to the client edge below the header, because the hidden column
    // takes no width.
    EXPECT_EQ(DarkPixels(dib, 180, RowTop(0), tree->ClientWidth(), 200), 0);
}

TEST_F(VirtualTreeViewTest, AnEmptyTreePaintsItsColourBelowTheHeader) {
    TestDib dib(300, 200);
    PaintRows(dib);
    EXPECT_EQ(dib.At(150, 100), kWhite);
    EXPECT_EQ(dib.At(5, kHeaderHeight + 1), kWhite);
}

TEST_F(VirtualTreeViewTest, HeaderHasItemsForShownColumnsAndTheOwnerPaintsTheBackground) {
    HWND header = tree->Header()->Handle();
    ASSERT_NE(header, nullptr);
    // The count is 2, because the hidden Debug column gets no header item.
    EXPECT_EQ(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0), 2);
    RECT r;
    GetWindowRect(header, &r);
    EXPECT_EQ(r.bottom - r.top, kHeaderHeight);
    TestDib dib(300, kHeaderHeight);
    // WM_PRINTCLIENT renders the header into the DIB, and its background goes through
    // PaintBackground.
    SendMessageW(header, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dib.dc), PRF_CLIENT);
    EXPECT_EQ(dib.At(50, 3), kHeaderFill);
    // x 99 is Name's right edge (width 100), drawn at r.right - 1. Likewise 179 is Number's edge
    // (100 + 80 - 1).
    EXPECT_EQ(dib.At(99, 3), kHeaderEdge);                    // last pixel column of "Name"
    EXPECT_EQ(dib.At(50, kHeaderHeight - 1), kHeaderBottom);  // its last pixel row
    EXPECT_EQ(dib.At(179, 3), kHeaderEdge);
    EXPECT_EQ(dib.At(250, 3), kHeaderFill);  // right of the last column: fill only
    EXPECT_EQ(dib.At(250, kHeaderHeight - 1), kHeaderFill);
    EXPECT_GT(DarkPixels(dib, 0, 0, 99, kHeaderHeight - 1), 5);  // the caption
    // NoColumn among the painted columns shows that the strip to the right of the last column went
    // through the owner handler too.
    EXPECT_NE(std::find(handlers.backgroundColumns.begin(), handlers.backgroundColumns.end(), NoColumn),
              handlers.backgroundColumns.end());
    // A hidden column shown again gets its item.
    tree->Header()->Columns()->Items(2)->SetVisible(true);
    // Showing the hidden column again adds a header item for it.
    EXPECT_EQ(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0), 3);
}

TEST_F(VirtualTreeViewTest, HeaderClicksCycleTheSortAndOnlyTheLeftButtonSorts) {
    // Load order "row 0" .. "row 3"; numbers 4, 3, 2, 1.
    AddRows(4);
    // x 150 lies in Number. Sorting ascending by number puts "row 3" (number 1) first, and the
    // second left click turns it descending, putting "row 0" (4) first.
    ClickHeader(150);  // "Number"
    EXPECT_EQ(tree->SortColumn(), 1);
    EXPECT_EQ(Name(tree->GetFirst()), L"row 3");
    ClickHeader(150);
    EXPECT_EQ(tree->SortDirection(), sdDescending);
    EXPECT_EQ(Name(tree->GetFirst()), L"row 0");
    // The right click is recorded as clicks[2] but leaves the sort unchanged.
    ClickHeader(150, true);
    EXPECT_EQ(tree->SortDirection(), sdDescending);
    // The third left click ends the cycle at NoColumn. Compare then uses loadOrder, which brings
    // back "row 0" to "row 3".
    ClickHeader(150);
    EXPECT_EQ(tree->SortColumn(), NoColumn);
    EXPECT_EQ(Name(tree->GetFirst()), L"row 0");
    EXPECT_EQ(Name(tree->GetLast()), L"row 3");
    ASSERT_EQ(handlers.clicks.size(), 4u);
    EXPECT_EQ(handlers.clicks[0].Column, 1);
    EXPECT_EQ(handlers.clicks[0].Button, mbLeft);
    EXPECT_EQ(handlers.clicks[2].Button, mbRight);
    EXPECT_EQ(handlers.clicks[2].Column, 1);
    // x 20 lies in Name, so sorting starts again on column 0.
    ClickHeader(20);
    EXPECT_EQ(tree->SortColumn(), 0);
}

TEST_F(VirtualTreeViewTest, TheSortColumnShowsItsMarkAndADraggedDividerSetsTheWidth) {
    HWND header = tree->Header()->Handle();
    auto markPixels = [&] {
        TestDib dib(300, kHeaderHeight);
        SendMessageW(header, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dib.dc), PRF_CLIENT);
        // x 165 to 177 is the right end of the Number header, past the caption. It has no ink
        // until Number becomes the sort column.
        return DarkPixels(dib, 165, 0, 178, kHeaderHeight - 1);
    };
    EXPECT_EQ(markPixels(), 0);
    tree->CycleSortColumn(1);
    EXPECT_GT(markPixels(), 5);
    // The user's drag ends in the same notification as this.
    HDITEMW item{};
    item.mask = HDI_WIDTH;
    item.cxy = 150;
    // The new Name width moves Number's start to x 150. Row 0's number text must then lie in x 150
    // to 229, leaving x 100 to 149 blank.
    SendMessageW(header, HDM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    EXPECT_EQ(tree->Header()->Columns()->Items(0)->Width(), 150);
    AddRows(1);
    TestDib dib(300, 200);
    PaintRows(dib);
    EXPECT_GT(DarkPixels(dib, 150, RowTop(0), 230, RowTop(1)), 5);  // "Number" moved right
    EXPECT_EQ(DarkPixels(dib, 100, RowTop(0), 150, RowTop(1)), 0);
}

TEST_F(VirtualTreeViewTest, MouseSelectsAndFocusesAndADoubleClickIsReported) {
    AddRows(20);
    // A click at x 50 on screen row 3 focuses and selects that row and gives the tree keyboard
    // focus.
    Click(WM_LBUTTONDOWN, 50, RowTop(3) + 5);
    Click(WM_LBUTTONUP, 50, RowTop(3) + 5);
    EXPECT_EQ(tree->FocusedNode(), Row(3));
    EXPECT_TRUE(tree->Selected(Row(3)));
    EXPECT_EQ(GetFocus(), tree->Handle());
    // A click in the Number column still selects the whole row, and it drops the selection of row
    // 3.
    Click(WM_LBUTTONDOWN, 150, RowTop(5) + 5);
    Click(WM_LBUTTONUP, 150, RowTop(5) + 5);
    EXPECT_FALSE(tree->Selected(Row(3)));
    EXPECT_EQ(handlers.focus, L"row 3,row 5");
    // The double-click message and its button-up must raise OnDblClick exactly once.
    Click(WM_LBUTTONDBLCLK, 150, RowTop(5) + 5);
    Click(WM_LBUTTONUP, 150, RowTop(5) + 5);
    EXPECT_EQ(handlers.dblClicks, 1);
    // Below the last row nothing changes.
    tree->SetRootNodeCount(3);
    // RowTop(8) now lies below the last row, so the click must leave the focus empty.
    Click(WM_LBUTTONDOWN, 50, RowTop(8));
    EXPECT_EQ(tree->FocusedNode(), nullptr);  // row 5 went with the other rows
    EXPECT_EQ(handlers.focus, L"row 3,row 5,-");
}

// A focus handler that empties the tree (a page reloading its list) must
// not leave the click working on a deleted row.
TEST_F(VirtualTreeViewTest, AFocusHandlerMayClearTheTree) {
    AddRows(30);
    // The handler empties the tree from inside a focus change caused by the click or a key. The
    // test then checks that the tree stays empty and consistent afterwards.
    struct Clearer {
        TVirtualStringTree* tree;
        void FocusChanged(TBaseVirtualTree*, PVirtualNode node) {
            if (node) tree->Clear();
        }
    } clearer{tree};
    tree->OnFocusChanged = TVTFocusChangeEvent::Of<&Clearer::FocusChanged>(&clearer);
    Click(WM_LBUTTONDOWN, 50, RowTop(8) + 5);
    Click(WM_LBUTTONUP, 50, RowTop(8) + 5);
    EXPECT_EQ(tree->RootNodeCount(), 0);
    EXPECT_EQ(tree->FocusedNode(), nullptr);
    AddRows(30);
    tree->SetFocus();
    // End focuses the last of the new rows, and the handler clears the tree again, so no rows are
    // left.
    Key(VK_END);
    EXPECT_EQ(tree->RootNodeCount(), 0);
    TestDib dib(300, 200);
    PaintRows(dib);
    // Painting after the clear shows the plain background, with no row left behind.
    EXPECT_EQ(dib.At(90, RowTop(0) + 2), kWhite);
}

TEST_F(VirtualTreeViewTest, KeysMoveTheFocusedSelectedRowAndKeepItOnScreen) {
    AddRows(100);
    tree->SetFocus();
    struct Step {
        WORD key;
        int focused;
        int top;
    };
    // With 9 whole rows on screen, Page Down from row 1 focuses row 10 with row 2 at the top, and
    // End focuses row 99 with row 91 at the top. Page Up from row 99 focuses row 90 at the top,
    // and Down at the end and Up at the start change nothing.
    const Step steps[] = {
        {VK_DOWN, 0, 0},  // no focused row yet: the first one
        {VK_DOWN, 1, 0},
        {VK_NEXT, 1 + kPageRows, 2},
        {VK_END, 99, 100 - kPageRows},
        {VK_DOWN, 99, 100 - kPageRows},
        {VK_PRIOR, 99 - kPageRows, 99 - kPageRows},
        {VK_UP, 98 - kPageRows, 98 - kPageRows},
        {VK_HOME, 0, 0},
        {VK_UP, 0, 0},
    };
    for (const Step& s : steps) {
        Key(s.key);
        EXPECT_EQ(tree->FocusedNode(), Row(s.focused)) << "key " << s.key;
        EXPECT_TRUE(tree->Selected(Row(s.focused)));
        EXPECT_EQ(tree->TopNode(), Row(s.top)) << "key " << s.key;
    }
    // After Home the vertical scroll bar is back at 0.
    EXPECT_EQ(GetScrollPos(tree->Handle(), SB_VERT), 0);
}

TEST_F(VirtualTreeViewTest, ScrollIntoViewScrollsOnlyWhenNeededOrCentres) {
    AddRows(100);
    struct Case {
        int row;
        bool center;
        int top;
    };
    // With a top of 0, bringing row 50 in at the bottom gives a top of 50 - 9 + 1 = 42. Centring
    // row 50 gives 50 - 4 = 46. Centring row 98 would give 94, but the top is capped at 91, and
    // centring row 1 stops at 0.
    const Case cases[] = {
        {5, false, 0},                    // on screen already
        {50, false, 50 - kPageRows + 1},  // brought in at the bottom
        {30, false, 30},                  // brought in at the top
        {50, true, 50 - (kPageRows - 1) / 2},
        {98, true, 100 - kPageRows},  // the end cannot be centred
        {1, true, 0},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(tree->ScrollIntoView(Row(c.row), c.center));
        EXPECT_EQ(tree->TopNode(), Row(c.top)) << "row " << c.row;
        // The scroll position equals the top row's index, so the scroll bar counts in rows.
        EXPECT_EQ(GetScrollPos(tree->Handle(), SB_VERT), c.top);
    }
    // A filtered-out row cannot be shown.
    tree->SetIsVisible(Row(70), false);
    // A row set invisible cannot be scrolled into view, so the call reports false.
    EXPECT_FALSE(tree->ScrollIntoView(Row(70), true));
    // The scroll bar drives the rows too.
    SendMessageW(tree->Handle(), WM_VSCROLL, SB_PAGEDOWN, 0);
    EXPECT_EQ(tree->TopNode(), Row(kPageRows));
    SendMessageW(tree->Handle(), WM_VSCROLL, SB_LINEUP, 0);
    EXPECT_EQ(tree->TopNode(), Row(kPageRows - 1));
}

TEST_F(VirtualTreeViewTest, ASecondLevelIsIndentedAndOpensByButtonKeysAndDoubleClick) {
    // ShowRoot gives the root nodes buttons. program starts collapsed, so other appears on screen
    // row 1.
    tree->SetShowRoot(true);
    PVirtualNode program = Add(nullptr, L"program", 1);
    Add(program, L"tcp", 2);
    Add(program, L"udp", 3);
    PVirtualNode other = Add(nullptr, L"other", 4);
    EXPECT_EQ(tree->GetNodeAt(50, RowTop(1) + 5), other);
    // The button sits in the first indent step.
    Click(WM_LBUTTONDOWN, 9, RowTop(0) + 9);
    Click(WM_LBUTTONUP, 9, RowTop(0) + 9);
    EXPECT_TRUE(tree->Expanded(program));
    EXPECT_EQ(tree->FocusedNode(), nullptr);  // the button does not select
    EXPECT_EQ(Name(tree->GetNodeAt(50, RowTop(1) + 5)), L"tcp");
    // Once expanded, the rows read program, tcp, udp, other, so other is on screen row 3.
    EXPECT_EQ(tree->GetNodeAt(50, RowTop(3) + 5), other);
    TestDib dib(300, 200);
    PaintRows(dib);
    const int parentText = FirstDarkColumn(dib, RowTop(0));
    const int childText = FirstDarkColumn(dib, RowTop(1));
    // The parent's first ink is the button's minus sign, inside the first indent. The child's text
    // starts after two indent steps.
    EXPECT_LT(parentText, tree->Indent());  // the minus sign of the button
    EXPECT_GE(childText, 2 * tree->Indent());
    EXPECT_GT(DarkPixels(dib, tree->Indent(), RowTop(0), 100, RowTop(1)), 5);
    // Left on a child goes to its parent, Left again closes it, Right opens it.
    tree->SetFocus();
    tree->SetFocusedNode(tree->GetFirstChild(program));
    Key(VK_LEFT);
    EXPECT_EQ(tree->FocusedNode(), program);
    Key(VK_LEFT);
    EXPECT_FALSE(tree->Expanded(program));
    EXPECT_EQ(tree->GetNodeAt(50, RowTop(1) + 5), other);
    // Right opens program again, and a second Right moves the focus to its first child, tcp.
    Key(VK_RIGHT);
    EXPECT_TRUE(tree->Expanded(program));
    Key(VK_RIGHT);
    EXPECT_EQ(Name(tree->FocusedNode()), L"tcp");
    // A double click on the row (not the button) toggles it and is reported.
    Click(WM_LBUTTONDBLCLK, 60, RowTop(0) + 5);
    Click(WM_LBUTTONUP, 60, RowTop(0) + 5);
    EXPECT_FALSE(tree->Expanded(program));
    EXPECT_EQ(handlers.dblClicks, 1);
    // Scrolling a child into view opens its parent.
    EXPECT_TRUE(tree->ScrollIntoView(tree->GetNextSibling(tree->GetFirstChild(program)), false));
    EXPECT_TRUE(tree->Expanded(program));
}

TEST_F(VirtualTreeViewTest, ImagesComeFromTheSecondListOnSelectedRows) {
    // Light colours, so the images do not count as text.
    const COLORREF red = RGB(255, 160, 160), blue = RGB(160, 160, 255);
    TImageList* normal = SolidImageList(form, red);
    TImageList* selected = SolidImageList(form, blue);
    tree->SetImages(normal);
    tree->SetSelectedImages(selected);
    tree->OnGetImageIndex = TVTGetImageEvent::Of<&Handlers::GetImage>(&handlers);
    AddRows(3);
    tree->SetSelected(Row(1), true);
    TestDib dib(300, 200);
    PaintRows(dib);
    // Rows use images from the normal list, but the selected row 1 takes its image from the second
    // list.
    EXPECT_EQ(dib.At(10, RowTop(0) + 9), red);
    EXPECT_EQ(dib.At(10, RowTop(1) + 9), blue);
    // The text moves right of the image.
    EXPECT_GE(FirstDarkColumn(dib, RowTop(0)), 4 + 16);
    // Images in the second column instead.
    handlers.imageColumn = 1;
    TestDib second(300, 200);
    PaintRows(second);
    EXPECT_NE(second.At(10, RowTop(0) + 9), red);
    EXPECT_EQ(second.At(110, RowTop(0) + 9), red);
    // A list that goes away is dropped.
    normal->Free();
    EXPECT_EQ(tree->Images(), nullptr);
    TestDib third(300, 200);
    PaintRows(third);
}

TEST_F(VirtualTreeViewTest, TheShownWindowPaintsRowsAndHeaderOnScreen) {
    AddRows(50);
    tree->SetSelected(Row(1), true);
    // The tree is repainted and the header updated, then pumped, so the on-screen window holds
    // fresh pixels before they are copied from its window DC.
    tree->Repaint();
    UpdateWindow(tree->Header()->Handle());
    Pump(20);
    TestDib screen(300, 200);
    const WindowDc window(tree->Handle());
    BitBlt(screen.dc, 0, 0, 300, 200, window.get(), 0, 0, SRCCOPY);
    EXPECT_EQ(screen.At(50, 3), kHeaderFill);
    EXPECT_EQ(screen.At(99, 3), kHeaderEdge);
    EXPECT_EQ(screen.At(90, RowTop(0) + 2), kWhite);
    EXPECT_EQ(screen.At(90, RowTop(1) + 2), kSelection);
    EXPECT_GT(DarkPixels(screen, 0, RowTop(1), 100, RowTop(2)), 10);
    // The wheel scrolls three rows a notch.
    POINT at{50, 100};
    ClientToScreen(tree->Handle(), &at);
    // WM_MOUSEWHEEL takes screen coordinates. One notch down (-WHEEL_DELTA) scrolls three rows,
    // putting row 3 at the top.
    SendMessageW(tree->Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), MAKELPARAM(at.x, at.y));
    EXPECT_EQ(tree->TopNode(), Row(3));
}

TEST_F(VirtualTreeViewTest, WithoutColumnsARowIsOneCellAskedForAsNoColumn) {
    auto* plain = new TVirtualStringTree(form);
    plain->SetParent(form);
    plain->SetBounds(0, 0, 200, 100);
    plain->SetNodeDataType<Item>();
    struct Texts {
        std::vector<int> columns;
        void GetText(TBaseVirtualTree*, PVirtualNode, int column, std::wstring& text) {
            columns.push_back(column);
            text = L"cell";
        }
    } texts;
    plain->OnGetText = TVSTGetTextEvent::Of<&Texts::GetText>(&texts);
    plain->AddChild(nullptr);
    TestDib dib(200, 100);
    plain->PaintTo(dib.dc, 0, 0);
    // A tree without columns asks for its single node's text exactly once, with NoColumn.
    EXPECT_EQ(texts.columns, std::vector<int>{NoColumn});
    EXPECT_GT(DarkPixels(dib, 0, RowTop(0), 100, RowTop(1)), 5);
}

TEST_F(VirtualTreeViewTest, FontsUseClearTypeNaturalQuality) {
    EXPECT_EQ(tree->Font()->Quality(), fqClearTypeNatural);
    EXPECT_EQ(tree->Header()->Font()->Quality(), fqClearTypeNatural);
}

TEST_F(VirtualTreeViewTest, ARecreatedWindowGetsItsHeaderBack) {
    AddRows(3);
    // Recreating the window has to recreate the header as a child of the new handle, with its 2
    // shown items.
    tree->RecreateWnd();
    HWND header = tree->Header()->Handle();
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(GetParent(header), tree->Handle());
    EXPECT_EQ(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0), 2);
}

}  // namespace
