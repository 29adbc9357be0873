// The whole form: its controls laid out in a grid of cells over the form's
// client area, the lists naming them, and the accessors.
#include "tests/skin/WholeForm.h"

#include <windows.h>

#include <commctrl.h>

#include <algorithm>

#include "controls/forms/FcCustomEdit.h"
#include "imaging/AlphaComposition.h"
#include "imaging/PixelRows.h"
#include "skin/data/sCommonData.h"
#include "tests/skin/BarTestSupport.h"
#include "tests/skin/ButtonTestControls.h"
#include "tests/skin/TabTestControls.h"
#include "toolkit/core/Lists.h"
#include "toolkit/graphics/DrawHelpers.h"
#include "toolkit/windows/ControlProps.h"
#include "toolkit/windows/VirtualTrees.h"

namespace wholeform {

// Starts from the base class's creation parameters, then puts in the system window class when one
// was given and adds the extra style bits. An empty class name keeps the toolkit's own window.
void TNamedControl::CreateParams(TCreateParams& p) {
    TWinControl::CreateParams(p);
    if (!windowClass_.empty()) p.SubClassName = windowClass_;
    p.Style |= style_;
}

// ---- The grid ----

TWholeGrid::TWholeGrid(TComponent* owner, std::wstring name) : TCustomControl(owner), name_(std::move(name)) {}

// Repaints only on a real change; setting the same colour again does nothing.
void TWholeGrid::SetFixedColor(TColor v) {
    if (v == fixedColor_) return;
    fixedColor_ = v;
    Invalidate();
}

// Works like SetFixedColor: only a changed value is stored and repainted.
void TWholeGrid::SetGridLineColor(TColor v) {
    if (v == gridLineColor_) return;
    gridLineColor_ = v;
    Invalidate();
}

// Right and bottom stop one pixel short of the next cell, which leaves that pixel in the line
// colour. With 48 x 22 cells, column 1 and row 2 give {48, 44, 95, 65}.
RECT TWholeGrid::CellRect(int column, int row) {
    return RECT{column * kColumnWidth, row * kRowHeight, (column + 1) * kColumnWidth - 1, (row + 1) * kRowHeight - 1};
}

// Adds the sunken client edge to whatever extended style the base class asks for.
void TWholeGrid::CreateParams(TCreateParams& p) {
    TCustomControl::CreateParams(p);
    p.ExStyle |= WS_EX_CLIENTEDGE;
}

// Paints in three passes: the line colour over the whole cell area, then each cell over it, then
// the client area past the cells. Together they cover the client area, so nothing is left for
// erasing.
void TWholeGrid::Paint() {
    TCanvas* canvas = Canvas();
    const RECT client = ClientRect();
    // Fixed by the class constants, not by the client size: 4 x 48 by 5 x 22 gives 192 x 110
    // pixels.
    const RECT cells{0, 0, kColumns * kColumnWidth, kRows * kRowHeight};
    // The lines: the cells' area in the line colour, each cell painted over
    // it one pixel short on the right and at the bottom.
    canvas->Brush()->SetColor(gridLineColor_);
    canvas->FillRect(cells);
    for (int row = 0; row < kRows; ++row)
        for (int column = 0; column < kColumns; ++column) {
            // Row 0 and column 0 form the fixed header. The corner cell (0, 0) is fixed too and
            // keeps empty text.
            const bool fixed = row == 0 || column == 0;
            std::wstring text;
            // Header columns 1 to 3 read A, B and C, and header rows 1 to 4 read their numbers. A
            // body cell reads row * 10 + column, so row 2, column 3 shows "23".
            if (row == 0 && column > 0)
                text.assign(1, static_cast<wchar_t>(L'A' + column - 1));
            else if (column == 0 && row > 0)
                text = std::to_wstring(row);
            else if (!fixed)
                text = std::to_wstring(row * 10 + column);
            // Font and brush are set again for every cell, because fixed and body cells alternate
            // along row 0 and column 0.
            canvas->SetFont(fixed ? titleFont_.get() : Font());
            canvas->Brush()->SetColor(fixed ? fixedColor_ : Color());
            const RECT r = CellRect(column, row);
            // The text starts 3 pixels in from the cell's top-left corner and stays within the
            // cell's rectangle.
            canvas->TextRect(r, r.left + 3, r.top + 3, text);
        }
    // Past the last column and the last row: the grid's colour.
    canvas->Brush()->SetColor(Color());
    // The right strip runs the full client height. The bottom strip stops at cells.right, so the
    // corner beyond both is filled only once. Each strip is drawn only when the client is bigger
    // than the cells in that direction.
    if (client.right > cells.right) canvas->FillRect(RECT{cells.right, 0, client.right, client.bottom});
    if (client.bottom > cells.bottom) canvas->FillRect(RECT{0, cells.bottom, cells.right, client.bottom});
}

// The grid's published properties. The two colours each bind a getter to a setter; TitleFont is an
// object property with a getter only.
const TPropInfo kWholeGridProps[] = {
    kColorProp,
    kFontProp,
    OrdProp<&TWholeGrid::FixedColor, &TWholeGrid::SetFixedColor>(L"FixedColor"),
    OrdProp<&TWholeGrid::GridLineColor, &TWholeGrid::SetGridLineColor>(L"GridLineColor"),
    ObjProp<&TWholeGrid::TitleFont>(L"TitleFont"),
};
// The grid's table names TComponent's table as its parent.
const TPropTable TWholeGrid::ClassProps{&TComponent::ClassProps, kWholeGridProps};

// ---- Printing ----

std::unique_ptr<TBitmap> PrintWindowImage(HWND wnd) {
    // GetWindowRect measures the whole window, borders and caption included, which matches what
    // PRF_NONCLIENT prints.
    RECT r{};
    GetWindowRect(wnd, &r);
    // Each side is at least 1 pixel, so a zero-sized window still gets a bitmap. The same holds
    // when r stays all zero after a failed GetWindowRect.
    auto bmp = CreateBmp32(std::max<int>(r.right - r.left, 1), std::max<int>(r.bottom - r.top, 1));
    // The bitmap is filled with kPrintGround first, so any pixel the window leaves unpainted keeps
    // that colour.
    FillRect32(bmp.get(), RECT{0, 0, bmp->Width(), bmp->Height()}, kPrintGround);
    SendMessageW(wnd, WM_PRINT, reinterpret_cast<WPARAM>(bmp->Canvas()->Handle()),
                 PRF_NONCLIENT | PRF_CLIENT | PRF_ERASEBKGND | PRF_CHILDREN);
    // Flushes batched GDI drawing before anyone reads the bitmap's pixels.
    GdiFlush();
    return bmp;
}

// Returns -1, and leaves first untouched, when either bitmap has no readable 32-bit rows or the
// sizes differ.
int DifferentPixels(TBitmap* a, TBitmap* b, POINT* first) {
    const Rows32 ra(a), rb(b);
    if (!ra.Valid() || !rb.Valid() || ra.Width() != rb.Width() || ra.Height() != rb.Height()) return -1;
    int count = 0;
    for (int y = 0; y < ra.Height(); ++y) {
        const uint32_t* pa = ra.Row(y);
        const uint32_t* pb = rb.Row(y);
        for (int x = 0; x < ra.Width(); ++x) {
            // Only the low 24 bits are compared, so pixels that differ only in alpha count as
            // equal.
            if (((pa[x] ^ pb[x]) & 0xFFFFFF) == 0) continue;
            // first is written only at the first difference and only when it is non-null. If no
            // pixel differs, 0 is returned and first is left as it was.
            if (count++ == 0 && first) *first = POINT{x, y};
        }
    }
    return count;
}

TColor ColorAt(TBitmap* bmp, int x, int y) {
    const Rows32 rows(bmp);
    // clNone also covers a bitmap without readable 32-bit rows.
    if (!rows.Valid() || !rows.Inside(x, y)) return clNone;
    // Read as a number, the pixel is 0xAARRGGBB. For example, 0xFF102030 (red 0x10, green 0x20,
    // blue 0x30) becomes the TColor 0x00302010.
    const uint32_t p = rows.Row(y)[x];
    // Rows hold BGRA; a TColor is 0x00BBGGRR.
    return static_cast<TColor>(((p & 0xFF) << 16) | (p & 0xFF00) | ((p >> 16) & 0xFF));
}

// ---- The lists ----

const std::array<std::vector<std::wstring>, kThirdKindCount>& ListedNames() {
    // The table is built once, on the first call, through the lambda, and every later call returns
    // the same array. Any kind not assigned here keeps an empty list.
    static const std::array<std::vector<std::wstring>, kThirdKindCount> names = [] {
        std::array<std::vector<std::wstring>, kThirdKindCount> n;
        n[tkEdits] = {L"TEdit", L"TFcEdit"};
        n[tkButtons] = {L"TButton"};
        n[tkBitBtns] = {L"TBitBtn"};
        n[tkCheckBoxes] = {L"TCheckBox", L"TRadioButton"};
        n[tkComboBoxes] = {L"TComboBox"};
        n[tkGrids] = {L"TStringGrid"};
        n[tkGroupBoxes] = {L"TGroupBox"};
        n[tkListViews] = {L"TListView"};
        n[tkPanels] = {L"TPanel"};
        n[tkTreeViews] = {L"TTreeView"};
        n[tkWWEdits] = {L"TwwDBComboBox"};
        n[tkGridEh] = {L"TDBGridEh"};
        n[tkVirtualTrees] = {L"TVirtualStringTree"};
        n[tkPageControl] = {L"TPageControl"};
        n[tkTabControl] = {L"TTabControl"};
        n[tkToolBar] = {L"TToolBar"};
        n[tkStatusBar] = {L"TStatusBar"};
        n[tkSpeedButton] = {L"TSpeedButton"};
        return n;
    }();
    return names;
}

bool ListsNameWholeForm(const TsSkinManager* manager) {
    // False without a manager or while srThirdParty is off in its rules.
    if (!manager || !(manager->SkinningRules() & srThirdParty)) return false;
    // Every name must map back to its own kind through ThirdKindOf, and the first mismatch returns
    // false. A kind with no names passes.
    for (int kind = 0; kind < kThirdKindCount; ++kind)
        for (const std::wstring& name : ListedNames()[static_cast<size_t>(kind)])
            if (ThirdKindOf(manager, name) != kind) return false;
    return true;
}

namespace {

// What the first scope found, given back by the last.
struct SavedLists {
    // The manager whose lists the outermost scope replaced; null when there was no default manager
    // then.
    TsSkinManager* manager = nullptr;
    TacSkinningRules rules = 0;
    std::array<std::wstring, kThirdKindCount> texts;
};
// The number of live scopes, shared by all of them; only the change from 0 to 1 and back does any
// work.
int scopeCount = 0;
SavedLists saved;

// Each name is followed by CRLF, so {"TEdit", "TFcEdit"} gives "TEdit\r\nTFcEdit\r\n", and an
// empty list gives empty text.
std::wstring ListText(const std::vector<std::wstring>& names) {
    std::wstring text;
    for (const std::wstring& name : names) text += name + L"\r\n";
    return text;
}

}  // namespace

WholeListsScope::WholeListsScope() {
    // The count goes up even when there is no default manager, which keeps it in step with the
    // destructor's decrement. Only the outermost scope saves and rewrites anything.
    if (scopeCount++ > 0 || !DefaultSkinManager) return;
    TsSkinManager* manager = DefaultSkinManager;
    saved.manager = manager;
    saved.rules = manager->SkinningRules();
    for (int kind = 0; kind < kThirdKindCount; ++kind) {
        TStringList* list = manager->ThirdLists[static_cast<size_t>(kind)].get();
        // The old text of each list is kept before that list is overwritten.
        saved.texts[static_cast<size_t>(kind)] = list->Text();
        // Replaces the whole list, so names that were in it before are gone for the scope's life.
        list->SetText(ListText(ListedNames()[static_cast<size_t>(kind)]));
    }
    // Adds srThirdParty while keeping every other rule that was set.
    manager->SetSkinningRules(saved.rules | srThirdParty);
}

WholeListsScope::~WholeListsScope() {
    // Inner scopes only count down. So does an outermost scope that found no default manager,
    // since saved.manager stayed null.
    if (--scopeCount > 0 || !saved.manager) return;
    // Given back only to the manager that is still the default one.
    if (saved.manager == DefaultSkinManager) {
        for (int kind = 0; kind < kThirdKindCount; ++kind)
            saved.manager->ThirdLists[static_cast<size_t>(kind)]->SetText(saved.texts[static_cast<size_t>(kind)]);
        saved.manager->SetSkinningRules(saved.rules);
    }
    // Cleared whether or not anything was given back, so the next outermost scope starts from
    // nothing.
    saved = SavedLists{};
}

namespace {

// Keeps a lists scope for the life of the form that owns it.
class TListsKeeper : public TComponent {
public:
    using TComponent::TComponent;

private:
    // The scope is built and destroyed with this component, so the lists stay set for as long as
    // the owning form keeps it.
    WholeListsScope scope_;
};

// The test-only speed button with the face a speed button paints of its own
// (the bar tests' button fills itself with a marker colour instead): a
// raised button face with its caption centred.
class TWholeSpeedButton : public bartest::TSpeedButton {
public:
    using bartest::TSpeedButton::TSpeedButton;

protected:
    // The face comes from DrawButtonFace, given the button's Down state. The caption is then
    // centred in the rectangle it returns, on a clear brush so the face stays visible under the
    // text.
    void Paint() override {
        TCanvas* canvas = Canvas();
        canvas->Brush()->SetColor(clBtnFace);
        const RECT face = DrawButtonFace(canvas, RECT{0, 0, Width(), Height()}, 1, bsNew, false, Down(), false);
        canvas->SetFont(Font());
        canvas->Brush()->SetStyle(bsClear);
        RECT text = face;
        const std::wstring caption = Caption();
        DrawTextW(canvas->Handle(), caption.c_str(), static_cast<int>(caption.size()), &text,
                  DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
};

// A child control of the form made in the next cell of the grid.
class Cells {
public:
    // Six columns, with rows found by rounding up: 24 cells give 4 rows. Each cell keeps an
    // 8-pixel margin, so a client of 868 x 600 gives cells of 143 x 148. The client is never taken
    // as smaller than 240 wide or rows * 30 high.
    Cells(TForm* form, int count) : form_(form) {
        const int columns = 6;
        const int rows = (count + columns - 1) / columns;
        const int clientW = std::max(form->ClientWidth(), 6 * 40);
        const int clientH = std::max(form->ClientHeight(), rows * 30);
        columns_ = columns;
        cellW_ = (clientW - 8) / columns;
        cellH_ = (clientH - 8) / rows;
    }
    // height 0: the cell's.
    void Put(TControl* control, int height = 0) {
        // Cell number place_ sits at column place_ % 6 and row place_ / 6, so the eighth control
        // (place 7) lands in column 1, row 1. The control is inset 8 pixels and is 8 pixels
        // narrower than the cell.
        control->SetParent(form_);
        control->SetBounds(8 + cellW_ * (place_ % columns_), 8 + cellH_ * (place_ / columns_), cellW_ - 8,
                           height > 0 ? height : cellH_ - 8);
        ++place_;
        // A window control gets its window at once, so messages sent to its handle right after Put
        // reach it. Other controls are only placed.
        if (auto* win = dynamic_cast<TWinControl*>(control)) win->HandleNeeded();
    }

private:
    TForm* form_;
    int columns_ = 6, cellW_ = 0, cellH_ = 0, place_ = 0;
};

// The number of cells Build fills.
constexpr int kCellCount = 24;
// Single-line controls take kLineHeight and buttons kButtonHeight; anything else fills its cell's
// height.
constexpr int kLineHeight = 24, kButtonHeight = 32;

// An edit at the height its font gives it (the height it takes again at
// any change of its font).
void FontHeight(TCustomEdit* edit) {
    // Only the height CanAutoSize reports is taken; left, top and width stay as they were. Nothing
    // changes when CanAutoSize returns false.
    int width = edit->Width(), height = edit->Height();
    if (edit->CanAutoSize(width, height)) edit->SetBounds(edit->Left(), edit->Top(), edit->Width(), height);
}

// A control's own window colour, not its parent's.
void OwnWindowColor(TControl* control) {
    // ParentColor is cleared before the colour is set, so the control keeps clWindow.
    control->SetParentColor(false);
    control->SetColor(clWindow);
}

// The menu owns the item, which is added under parent and returned so that items can be added
// beneath it.
TMenuItem* AddItem(TComponent* owner, TMenuItem* parent, const wchar_t* caption) {
    auto* item = new TMenuItem(owner);  // owned by the menu
    item->SetCaption(caption);
    parent->Add(item);
    return item;
}

// Every column is 60 pixels wide; index is where it goes among the columns.
void InsertColumn(HWND list, int index, const wchar_t* caption) {
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.cx = 60;
    column.pszText = const_cast<wchar_t*>(caption);
    SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&column));
}

// Index 0 reads "Row 1". Only the first column gets text, so the Value column stays empty. text
// outlives the message that reads pszText.
void InsertRow(HWND list, int index) {
    std::wstring text = L"Row " + std::to_wstring(index + 1);
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = index;
    item.pszText = text.data();
    SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
}

// Appended as the last child of parent. The returned handle lets children go under it; the tree
// view returns null when the insert fails.
HTREEITEM InsertNode(HWND tree, HTREEITEM parent, const wchar_t* caption) {
    TVINSERTSTRUCTW insert{};
    insert.hParent = parent;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT;
    insert.item.pszText = const_cast<wchar_t*>(caption);
    return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
}

// The caption is copied into a buffer that can be changed, because pszText takes a non-const
// pointer.
void InsertTab(HWND tabs, int index, const std::wstring& caption) {
    std::wstring text = caption;
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = text.data();
    SendMessageW(tabs, TCM_INSERTITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
}

}  // namespace

// ---- The form ----

WholeForm::WholeForm(const WholeFormOptions& options) { Build(options); }

// Resetting the form destroys it along with everything it owns (controls, menus, provider, lists
// keeper). After TakeForm, form_ is already empty here.
WholeForm::~WholeForm() { form_.reset(); }

void WholeForm::Build(const WholeFormOptions& options) {
    // Registers the common control window classes before the list view, tree view, tab, track bar
    // and up-down windows are made.
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_WIN95_CLASSES};
    InitCommonControlsEx(&icc);
    form_.reset(TCustomForm::New<TForm>(nullptr));
    TForm* form = form_.get();
    // Made first, so the lists name every class before any control gets its window.
    if (options.listClasses) new TListsKeeper(form);  // owned by the form
    form->SetBorderStyle(options.borderStyle);
    form->SetCaption(L"Whole form");
    form->SetBounds(options.left, options.top, options.width, options.height);

    mainMenu_ = new TMainMenu(form);  // owned by the form
    for (const wchar_t* caption : {L"&File", L"&Edit", L"&View", L"&Help"}) {
        TMenuItem* top = AddItem(mainMenu_, mainMenu_->Items(), caption);
        AddItem(mainMenu_, top, L"&First");
        AddItem(mainMenu_, top, L"&Second");
    }
    form->SetMenu(mainMenu_);
    popupMenu_ = new TPopupMenu(form);  // owned by the form
    for (const wchar_t* caption : {L"&Open", L"&Copy", L"&Close"}) AddItem(popupMenu_, popupMenu_->Items(), caption);
    form->SetPopupMenu(popupMenu_);
    // The form's window has to exist before Put starts making each child's window.
    form->HandleNeeded();

    Cells cells(form, kCellCount);
    // Every control is owned by the form.
    // Single-line controls take their usual heights; the controls that
    // stand for other libraries' edits, lists and grids have their own
    // window colour, as those do.
    edit_ = new TEdit(form);
    cells.Put(edit_, kLineHeight);
    // Runs after Put, because Put sets the height to kLineHeight and this then switches to the
    // height from the font.
    FontHeight(edit_);
    edit_->SetText(L"Edit");
    fcEdit_ = new TFcEdit(form);
    cells.Put(fcEdit_, kLineHeight);
    FontHeight(fcEdit_);
    fcEdit_->SetText(L"Form controls' edit");
    comboBox_ = new TComboBox(form);
    cells.Put(comboBox_);
    panel_ = new TPanel(form);
    cells.Put(panel_);
    panel_->SetCaption(L"Panel");
    label_ = new TLabel(form);
    label_->SetCaption(L"Label");
    cells.Put(label_);

    button_ = new buttontest::TButton(form);
    cells.Put(button_, kButtonHeight);
    button_->SetText(L"Button");
    bitBtn_ = new buttontest::TBitBtn(form);
    cells.Put(bitBtn_, kButtonHeight);
    bitBtn_->SetText(L"Bit button");
    // The adapter sees the class name TCheckBox, while the window underneath is a system BUTTON
    // with the auto-check-box style.
    checkBox_ = new TNamedControl(form, L"TCheckBox", L"BUTTON", BS_AUTOCHECKBOX);
    cells.Put(checkBox_, kLineHeight);
    checkBox_->SetText(L"Check box");
    radioButton_ = new TNamedControl(form, L"TRadioButton", L"BUTTON", BS_AUTORADIOBUTTON);
    cells.Put(radioButton_, kLineHeight);
    radioButton_->SetText(L"Radio button");
    groupBox_ = new TNamedControl(form, L"TGroupBox", L"BUTTON", BS_GROUPBOX);
    cells.Put(groupBox_);
    groupBox_->SetText(L"Group box");

    listView_ = new TNamedControl(form, L"TListView", WC_LISTVIEWW, LVS_REPORT);
    OwnWindowColor(listView_);
    cells.Put(listView_);
    // Columns and rows go straight to the handle, which Put has already made.
    for (int i = 0; i < 2; ++i) InsertColumn(listView_->Handle(), i, i == 0 ? L"Name" : L"Value");
    // Forty rows are more than a cell shows, so the list view gets a vertical scroll bar.
    for (int i = 0; i < 40; ++i) InsertRow(listView_->Handle(), i);
    treeView_ = new TNamedControl(form, L"TTreeView", WC_TREEVIEWW, TVS_HASBUTTONS | TVS_HASLINES);
    OwnWindowColor(treeView_);
    cells.Put(treeView_);
    const HTREEITEM root = InsertNode(treeView_->Handle(), TVI_ROOT, L"Root");
    for (const wchar_t* caption : {L"One", L"Two", L"Three"}) InsertNode(treeView_->Handle(), root, caption);
    // The root is expanded so that its three children show.
    SendMessageW(treeView_->Handle(), TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(root));
    // The same grid class appears under two class names, each found in a different kind of list.
    grid_ = new TWholeGrid(form, L"TStringGrid");
    OwnWindowColor(grid_);
    cells.Put(grid_);
    gridEh_ = new TWholeGrid(form, L"TDBGridEh");
    OwnWindowColor(gridEh_);
    cells.Put(gridEh_);
    wwEdit_ = new TNamedControl(form, L"TwwDBComboBox", L"EDIT", ES_AUTOHSCROLL);
    OwnWindowColor(wwEdit_);
    cells.Put(wwEdit_, kLineHeight);
    virtualTree_ = new TVirtualStringTree(form);
    cells.Put(virtualTree_);

    pageControl_ = new tabtest::TPageControl(form);
    cells.Put(pageControl_);
    InsertTab(pageControl_->Handle(), 0, L"First");
    InsertTab(pageControl_->Handle(), 1, L"Second");
    // The form owns the sheet, but its parent is the page control. TCM_ADJUSTRECT with FALSE turns
    // the control's rectangle into the display area under the tabs, and the sheet is given that
    // area.
    auto* sheet = new tabtest::TTabSheet(form);
    sheet->SetParent(pageControl_);
    RECT page{0, 0, pageControl_->Width(), pageControl_->Height()};
    SendMessageW(pageControl_->Handle(), TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&page));
    sheet->SetBounds(page.left, page.top, page.right - page.left, page.bottom - page.top);
    sheet->HandleNeeded();
    // Only WindowControls reports the sheet; it is in no list.
    pageSheet_ = sheet;
    tabControl_ = new TNamedControl(form, L"TTabControl", WC_TABCONTROLW);
    cells.Put(tabControl_);
    // Twelve tabs are more than the cell is wide enough to show.
    for (int i = 0; i < 12; ++i) InsertTab(tabControl_->Handle(), i, L"Tab " + std::to_wstring(i + 1));

    toolBar_ = new bartest::TToolBar(form);
    cells.Put(toolBar_);
    for (int i = 0; i < 3; ++i) toolBar_->AddButton(0);
    statusBar_ = new bartest::TStatusBar(form);
    cells.Put(statusBar_);
    statusBar_->AddPanel(L"Ready", 60);
    statusBar_->AddPanel(L"Second", 60);
    statusBar_->ApplyPanels();
    speedButton_ = new TWholeSpeedButton(form);
    cells.Put(speedButton_, kButtonHeight);
    speedButton_->SetCaption(L"Speed button");

    // Neither the track bar nor the up-down is in ListedControls; only WindowControls returns
    // them.
    trackBar_ = new TNamedControl(form, L"TTrackBar", TRACKBAR_CLASSW, TBS_AUTOTICKS);
    cells.Put(trackBar_);
    upDown_ = new TNamedControl(form, L"TUpDown", UPDOWN_CLASSW, UDS_ARROWKEYS);
    cells.Put(upDown_);

    frame_ = new TFrame(form);
    cells.Put(frame_);
    frameEdit_ = new TEdit(frame_);  // owned by the frame, as a frame's controls are
    frameEdit_->SetParent(frame_);
    // In the frame's own coordinates, 8 pixels in, and never narrower than 20. The frame's width
    // is already set, because Put ran first.
    frameEdit_->SetBounds(8, 8, std::max(frame_->Width() - 16, 20), 22);
    frameEdit_->HandleNeeded();
    FontHeight(frameEdit_);
    frameEdit_->SetText(L"In the frame");

    // The provider comes last, once every control exists, and runs LoadInit only when its common
    // data is skinned.
    if (options.provider) {
        provider_ = new TsSkinProvider(form);  // owned by the form
        if (provider_->FCommonData->Skinned()) provider_->LoadInit();
    }
}

// Does nothing once the form has been taken. UpdateWindow paints at once, so a Print right
// afterwards sees a painted form.
void WholeForm::Show() const {
    if (!form_) return;
    form_->Show();
    UpdateWindow(form_->Handle());
}

// Null once the form has been taken.
std::unique_ptr<TBitmap> WholeForm::Print() const { return form_ ? PrintWindowImage(form_->Handle()) : nullptr; }

// Twenty entries: three edits share tkEdits, and the check box and radio button share
// tkCheckBoxes. The label, speed button, frame, page sheet, track bar and up-down are not
// included.
std::vector<ListedControl> WholeForm::ListedControls() const {
    return {
        {edit_, tkEdits},
        {fcEdit_, tkEdits},
        {frameEdit_, tkEdits},
        {button_, tkButtons},
        {bitBtn_, tkBitBtns},
        {checkBox_, tkCheckBoxes},
        {radioButton_, tkCheckBoxes},
        {comboBox_, tkComboBoxes},
        {grid_, tkGrids},
        {groupBox_, tkGroupBoxes},
        {listView_, tkListViews},
        {panel_, tkPanels},
        {treeView_, tkTreeViews},
        {wwEdit_, tkWWEdits},
        {gridEh_, tkGridEh},
        {virtualTree_, tkVirtualTrees},
        {pageControl_, tkPageControl},
        {tabControl_, tkTabControl},
        {toolBar_, tkToolBar},
        {statusBar_, tkStatusBar},
    };
}

// Holds the twenty listed controls, then the frame, page sheet, track bar and up-down, for 24 in
// all.
std::vector<TWinControl*> WholeForm::WindowControls() const {
    std::vector<TWinControl*> all;
    for (const ListedControl& listed : ListedControls()) all.push_back(listed.control);
    // The cast gives the braced list the element type TWinControl*, since frame_ is declared as
    // TFrame*.
    for (TWinControl* other : {static_cast<TWinControl*>(frame_), pageSheet_, trackBar_, upDown_}) all.push_back(other);
    return all;
}

}  // namespace wholeform
