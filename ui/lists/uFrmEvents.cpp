/*
 * Shows the event journal in a borderless, stay-on-top tool window. AfterConstruction creates the
 * icon cache over both image lists, skins the controls and sizes the grid. It then trims the
 * journal file and fills the grid. FillGridEvents starts by clearing the rows, the icons and the
 * search, then loads the journal's lines, with its pending entries, into rows. The search edit
 * filters rows through FilterEventRows; a prompt panel lies over the edit while no filter is
 * applied, and a timer restores the edit to the applied filter after focus leaves it. The window
 * is sized from its edges and moved by dragging its top band, and its rounded region and shadow
 * form follow each resize.
 */
#include "ui/lists/uFrmEvents.h"

#include <algorithm>

#include "controls/forms/FcBmpBtn.h"
#include "toolkit/core/UpdateScope.h"
#include "toolkit/graphics/ImageList.h"
#include "toolkit/windows/ExtCtrls.h"
#include "toolkit/windows/Label.h"
#include "toolkit/windows/VirtualTrees.h"
#include "ui/app/Browser.h"
#include "ui/app/GlobalParams.h"
#include "ui/app/MakerSite.h"
#include "ui/app/uLang.h"
#include "ui/dialogs/DialogBridge.h"
#include "ui/lists/IconCache.h"
#include "ui/lists/JournalFile.h"
#include "ui/lists/JournalRows.h"
#include "ui/lists/ListLooks.h"
#include "ui/main/uFrmMain.h"
#include "ui/widgets/FwBmpEdit.h"
#include "ui/widgets/uFrmShaddow.h"
#include "ui/widgets/uGrafUtils.h"

// The journal window, if one exists. The destructor resets it to null only when it points at that
// window.
TfrmEvents* frmEvents = nullptr;

namespace {

// kEdge is the band along each edge where a press starts a resize; kCorner is how far along an
// edge from a corner still counts as the corner.
constexpr int kEdge = 3;
constexpr int kCorner = 10;
// Appended to kMakerSite for the Help button.
const wchar_t kHelpPath[] = L"/help-stat/15-zhurnal-raboty-setevogo-ekrana.html";

struct TColumnDef {
    int width;
    bool visible;
};
// Column 0 and column 7 ("DebugData") are hidden. ChangeLanguage translates only columns 0 to 6.
const TColumnDef kColumns[kEventColumnCount] = {{20, false}, {300, true}, {120, true}, {80, true},
                                                {100, true}, {60, true},  {120, true}, {500, false}};

// The IDC_ cursor constants are integer resource ids carried in pointers; this returns the
// integer.
int CursorId(const wchar_t* id) { return static_cast<int>(reinterpret_cast<ULONG_PTR>(id)); }

}  // namespace

// The corner tests run first, so a point on an edge within kCorner of a corner picks the diagonal.
// In a 932 by 568 window, (1, 5) is left and near the top, giving WMSZ_TOPLEFT; (500, 1) gives
// WMSZ_TOP; and (20, 20) lies in no zone, giving 0.
int JournalResizeZoneAt(int x, int y, int width, int height) {
    const bool left = x < kEdge, right = x >= width - kEdge, top = y < kEdge, bottom = y >= height - kEdge;
    const bool nearLeft = x < kCorner, nearRight = x >= width - kCorner;
    const bool nearTop = y < kCorner, nearBottom = y >= height - kCorner;
    if ((top && nearLeft) || (left && nearTop)) return WMSZ_TOPLEFT;
    if ((top && nearRight) || (right && nearTop)) return WMSZ_TOPRIGHT;
    if ((bottom && nearLeft) || (left && nearBottom)) return WMSZ_BOTTOMLEFT;
    if ((bottom && nearRight) || (right && nearBottom)) return WMSZ_BOTTOMRIGHT;
    if (left) return WMSZ_LEFT;
    if (right) return WMSZ_RIGHT;
    if (top) return WMSZ_TOP;
    if (bottom) return WMSZ_BOTTOM;
    return 0;
}

// Maps each WMSZ_ direction to the system's matching sizing cursor, and anything else, including
// 0, to 0.
int JournalResizeCursor(int direction) {
    switch (direction) {
        case WMSZ_LEFT:
        case WMSZ_RIGHT: return CursorId(IDC_SIZEWE);
        case WMSZ_TOP:
        case WMSZ_BOTTOM: return CursorId(IDC_SIZENS);
        case WMSZ_TOPLEFT:
        case WMSZ_BOTTOMRIGHT: return CursorId(IDC_SIZENWSE);
        case WMSZ_TOPRIGHT:
        case WMSZ_BOTTOMLEFT: return CursorId(IDC_SIZENESW);
        default: return 0;
    }
}

namespace {

// The grid's top and the margin below it.
constexpr int kGridTop = 100;
constexpr int kGridBottomMargin = 8;

}  // namespace

// The grid holds whole rows only, and always at least one. A row height of 0 counts as 1. With a
// client height of 568, a header of 24 and rows of 18, the space is (568 - 100 - 8 - 24) / 18 = 24
// rows, so the height is 24 + 24 * 18 = 456.
int JournalGridHeight(int clientHeight, int headerHeight, int rowHeight) {
    const int rows = std::max(1, (clientHeight - kGridTop - kGridBottomMargin - headerHeight) / std::max(1, rowHeight));
    return headerHeight + rows * rowHeight;
}

TfrmEvents::TfrmEvents(TComponent* owner) : TForm(owner) {
    SetBorderStyle(bsNone);
    SetFormStyle(fsStayOnTop);
    SetColor(clWhite);
    SetDoubleBuffered(true);
    SetPosition(poScreenCenter);
    SetClientWidth(932);
    SetClientHeight(568);
    Constraints()->SetMinWidth(600);
    Constraints()->SetMinHeight(350);
    CreateControls();
}

// Clears the global pointer only if it still names this window.
TfrmEvents::~TfrmEvents() {
    if (frmEvents == this) frmEvents = nullptr;
}

void TfrmEvents::CreateParams(TCreateParams& params) {
    TForm::CreateParams(params);
    // A tool window is left off the taskbar.
    params.ExStyle |= WS_EX_TOOLWINDOW;
}

void TfrmEvents::CreateControls() {
    PanelBody = new TPanel(this);
    PanelBody->SetVisible(false);
    PanelBody->SetParent(this);

    ImgTop = new TImage(this);
    ImgTop->SetBounds(0, 0, 932, 50);
    ImgTop->SetAnchors({akLeft, akTop, akRight});
    ImgTop->SetParent(this);
    // The band and the caption on it share the drag handlers, so either one moves the window.
    ImgTop->OnMouseDown = TMouseEvent::Of<&TfrmEvents::BandMouseDown>(this);
    ImgTop->OnMouseMove = TMouseMoveEvent::Of<&TfrmEvents::BandMouseMove>(this);
    ImgTop->OnMouseUp = TMouseEvent::Of<&TfrmEvents::BandMouseUp>(this);

    LbEventsCap = new TLabel(this);
    LbEventsCap->SetBounds(22, 13, 200, 24);
    LbEventsCap->SetTransparent(true);
    LbEventsCap->SetAutoSize(true);
    LbEventsCap->Font()->SetName(L"Roboto Condensed");
    LbEventsCap->Font()->SetHeight(-17);
    LbEventsCap->SetParent(this);
    LbEventsCap->OnMouseDown = TMouseEvent::Of<&TfrmEvents::BandMouseDown>(this);
    LbEventsCap->OnMouseMove = TMouseMoveEvent::Of<&TfrmEvents::BandMouseMove>(this);
    LbEventsCap->OnMouseUp = TMouseEvent::Of<&TfrmEvents::BandMouseUp>(this);

    FwEditFind = new TFwBmpEdit(this);
    FwEditFind->SetBounds(8, 60, 800, 34);
    FwEditFind->SetAnchors({akLeft, akTop, akRight});
    FwEditFind->SetParent(this);
    FwEditFind->OnMouseDown = TMouseEvent::Of<&TfrmEvents::FindEditMouseDown>(this);
    FwEditFind->Edit()->OnChange = TNotifyEvent::Of<&TfrmEvents::FindEditChange>(this);
    FwEditFind->Edit()->OnExit = TNotifyEvent::Of<&TfrmEvents::FindEditExit>(this);
    FwEditFind->Edit()->OnKeyDown = TKeyEvent::Of<&TfrmEvents::FindEditKeyDown>(this);
    FwEditFind->Edit()->OnMouseDown = TMouseEvent::Of<&TfrmEvents::FindEditMouseDown>(this);

    // The prompt that lies over the search edit; clicking it hides it and puts the focus in the
    // edit.
    PanelFind = new TPanel(this);
    PanelFind->SetBounds(39, 64, 763, 24);
    PanelFind->SetAnchors({akLeft, akTop, akRight});
    PanelFind->SetBevelOuter(bvNone);
    PanelFind->SetColor(clWhite);
    PanelFind->SetParent(this);
    PanelFind->OnMouseDown = TMouseEvent::Of<&TfrmEvents::PanelFindMouseDown>(this);
    StFind = new TLabel(this);
    StFind->SetBounds(2, 4, 740, 16);
    StFind->SetAnchors({akLeft, akTop, akRight});
    StFind->Font()->SetName(L"Tahoma");
    StFind->Font()->SetHeight(-12);
    StFind->Font()->SetColor(static_cast<TColor>(RGB(154, 154, 154)));
    StFind->SetParent(PanelFind);
    StFind->OnMouseDown = TMouseEvent::Of<&TfrmEvents::PanelFindMouseDown>(this);

    ImgListApp = new TImageList(this);
    ImgListApp->SetColorDepth(cd32Bit);
    ImgListApp->SetBkColor(clWhite);
    // The second list has the selection colour as its background and serves as the tree's selected
    // images, so a selected row's icon sits on the selection colour.
    ImgListAppSel = new TImageList(this);
    ImgListAppSel->SetColorDepth(cd32Bit);
    ImgListAppSel->SetBkColor(kListSelectionColor);

    VSTEvents = new TVirtualStringTree(this);
    VSTEvents->SetBounds(8, kGridTop, 800, 460);
    // Its height follows the window's in whole rows (Resize).
    VSTEvents->SetAnchors({akLeft, akTop, akRight});
    VSTEvents->SetNodeDataType<TNodeDataEv>();
    SetUpListTree(VSTEvents);
    VSTEvents->Font()->SetName(L"Roboto Condensed");
    VSTEvents->Font()->SetHeight(-12);
    VSTEvents->Header()->Font()->SetName(L"Roboto Condensed");
    VSTEvents->Header()->Font()->SetHeight(-13);
    for (const TColumnDef& def : kColumns) {
        TVirtualTreeColumn* column = VSTEvents->Header()->Columns()->Add();
        column->SetWidth(def.width);
        column->SetVisible(def.visible);
    }
    VSTEvents->Header()->Columns()->Items(7)->SetText(L"DebugData");
    VSTEvents->SetImages(ImgListApp);
    VSTEvents->SetSelectedImages(ImgListAppSel);
    VSTEvents->OnGetText = TVSTGetTextEvent::Of<&TfrmEvents::VSTEventsGetText>(this);
    VSTEvents->OnGetImageIndex = TVTGetImageEvent::Of<&TfrmEvents::VSTEventsGetImageIndex>(this);
    VSTEvents->OnCompareNodes = TVTCompareEvent::Fn<&CompareEventNodes>();
    VSTEvents->OnHeaderClick = TVTHeaderClickEvent::Of<&TfrmEvents::VSTEventsHeaderClick>(this);
    VSTEvents->OnResize = TNotifyEvent::Of<&TfrmEvents::VSTEventsResize>(this);
    VSTEvents->SetParent(this);

    auto button = [this](int left, int top, int width, int height, TNotifyEvent click) {
        TFcBmpButton* b = new TFcBmpButton(this);
        b->SetBounds(left, top, width, height);
        b->SetAnchors({akTop, akRight});
        b->OnClick = click;
        b->SetParent(this);
        return b;
    };
    FcBtnFind = button(819, 64, 105, 25, TNotifyEvent::Of<&TfrmEvents::FcBtnFindClick>(this));
    FcBtnRefresh = button(819, 100, 105, 25, TNotifyEvent::Of<&TfrmEvents::FcBtnRefreshClick>(this));
    FcBtnClear = button(819, 131, 105, 25, TNotifyEvent::Of<&TfrmEvents::FcBtnClearClick>(this));
    FcBtnHelp = button(870, 8, 19, 19, TNotifyEvent::Of<&TfrmEvents::FcBtnHelpClick>(this));
    FcBtnClose = button(900, 0, 32, 32, TNotifyEvent::Of<&TfrmEvents::FcBtnCloseClick>(this));

    // A one-shot check, started 200 ms after the edit loses focus (FindEditExit).
    TimerFindCheck = new TTimer(this);
    TimerFindCheck->SetEnabled(false);
    TimerFindCheck->SetInterval(200);
    TimerFindCheck->SetOnTimer(TNotifyEvent::Of<&TfrmEvents::TimerFindCheckTimer>(this));
}

void TfrmEvents::AfterConstruction() {
    TForm::AfterConstruction();
    FFilterText.clear();
    Moving = false;
    // The cache fills both image lists, so one icon index is valid in both.
    FSLIcons = std::make_unique<TIconCache>(ImgListApp, ImgListAppSel);
    Init();
    InitFonts();
    // The grid gets its whole-row height before the first fill.
    VSTEvents->SetHeight(
        JournalGridHeight(ClientHeight(), VSTEvents->Header()->Height(), VSTEvents->DefaultNodeHeight()));
    ChangeLanguage(CurrentLanguage);
    // The journal's limit holds from the start, not only from the drain's
    // first write: a journal left far over it is cut before it is shown.
    TrimJournal();
    FillGridEvents();
    // The shadow form is created once the rows are loaded, and the rounded region is applied after
    // it.
    frmShad = TCustomForm::New<TFrmShaddow>(this, L"shadow", false, false, true);
    SetRoundRegion();
}

void TfrmEvents::Init() {
    FillImage(ImgTop, static_cast<TColor>(RGB(245, 245, 245)));
    // The close button is right-aligned first; if its pictures load, the bounds are set again from
    // their size.
    FcBtnClose->SetLeft(ClientWidth() - FcBtnClose->Width());
    for (TFcBmpButton* b : {FcBtnRefresh, FcBtnClear, FcBtnFind, FcBtnHelp}) {
        b->SetButtonSize(bszSmartScale);
        b->SetSmartBorderWidth(12);
    }
    SkinBmpButton(FcBtnHelp, L"BtnHelp", static_cast<TColor>(RGB(245, 245, 245)), false);
    SkinBmpButton(FcBtnRefresh, L"BtnDlgSilver", clWhite, true);
    SkinBmpButton(FcBtnClear, L"BtnDlgSilver", clWhite, true);
    SkinBmpButton(FcBtnFind, L"BtnDlgGreen", clWhite, true);
    // The close button shows the main window's close pictures on the band.
    try {
        TBitmap up, hot;
        PngResToBitmap(L"btnclose", &up, static_cast<TColor>(RGB(245, 245, 245)));
        PngResToBitmap(L"btnclose_k", &hot, static_cast<TColor>(RGB(245, 245, 245)));
        FcBtnClose->Bitmaps()->SetUp(&up);
        FcBtnClose->Bitmaps()->SetDisabled(&up);
        FcBtnClose->Bitmaps()->SetHot(&hot);
        FcBtnClose->Bitmaps()->SetDown(&hot);
        FcBtnClose->SetBounds(ClientWidth() - up.Width() - 8, 17, up.Width(), up.Height());
    } catch (const std::exception&) {
        // A plain button then.
    }
    PanelFind->SetDoubleBuffered(true);
    SkinBmpEdit(FwEditFind, L"Edit2", clWhite);
    FwEditFind->SetInternalEditLeftOffset(9);
    try {
        TBitmap glyph;
        PngResToBitmap(L"ImgFind", &glyph, clWhite);
        FwEditFind->SetLeftGlyph(&glyph);
    } catch (const std::exception&) {
        // The edit without its magnifier.
    }
    // The prompt lies exactly over the inner edit.
    const TFcEdit* inner = FwEditFind->Edit();
    // The prompt panel reaches one pixel past the inner edit on each side, so it covers the edit
    // exactly.
    PanelFind->SetBounds(FwEditFind->Left() + inner->Left() - 1, PanelFind->Top(), inner->Width() + 2,
                         PanelFind->Height());
}

void TfrmEvents::InitFonts() {
    for (int i = 0; i < ComponentCount(); ++i) {
        if (auto* control = dynamic_cast<TControl*>(Components(i))) SetFontClearType(control->Font());
    }
    SetFontClearType(VSTEvents->Header()->Font());
}

void TfrmEvents::ChangeLanguage(int) {
    const int lang = CurrentLanguage;
    LbEventsCap->SetCaption(EventsTitle[lang]);
    FcBtnRefresh->SetCaption(EventsRefresh[lang]);
    FcBtnClear->SetCaption(EventsClear[lang]);
    FcBtnFind->SetCaption(EventsSearch[lang]);
    StFind->SetCaption(EventsSearchPrompt[lang]);
    // Only columns 0 to 6 get translated texts; column 7 keeps "DebugData". The tree is then
    // redrawn.
    for (int c = 0; c < 7; ++c) VSTEvents->Header()->Columns()->Items(c)->SetText(EventsColumns[c][lang]);
    VSTEvents->Invalidate();
}

int TfrmEvents::CachedIconCount() const { return FSLIcons ? FSLIcons->Count() : 0; }

// ---- rows ---------------------------------------------------------------------------

void TfrmEvents::ClearGridEvents() {
    // The rows, both image lists and the icon cache are cleared together, so no cached index is
    // left pointing into an emptied list. The applied filter and the edit are cleared too, and the
    // prompt shows again.
    VSTEvents->Clear();
    ImgListApp->Clear();
    ImgListAppSel->Clear();
    if (FSLIcons) FSLIcons->Clear();
    FFilterText.clear();
    FwEditFind->Edit()->SetText(L"");
    PanelFind->Show();
}

void TfrmEvents::GetRegistryEvents(std::vector<std::wstring>& SLEvents) { GetRegistryEventLines(SLEvents); }

void TfrmEvents::FillGridEvents() {
    THourglassScope hourglass;
    ClearGridEvents();
    TUpdateScope<TBaseVirtualTree> update(*VSTEvents);
    int rows = 0;
    try {
        // With no sort column the rows keep the journal's order while they load; the user's sort
        // column and direction are applied again after the load.
        VSTEvents->SortTree(NoColumn, sdAscending);
        VSTEvents->SetRootNodeCount(0);
        std::vector<std::wstring> lines;
        if (ReadJournalWithPending(GetJournalFile(), lines))
            rows = LoadJournalRows(*VSTEvents, lines,
                                   [this](const std::wstring& path) { return FSLIcons->IndexOf(path); });
        // When the journal cannot be read, rows stays 0 and that count is published. If loading
        // throws, the count and the main window's line are not updated.
        Globalparams.EventCount = rows;
        if (frmMain) frmMain->SetMain1Line(std::to_wstring(rows));
    } catch (const std::exception&) {
        // The rows read so far are shown.
    }
    try {
        VSTEvents->SortTree(VSTEvents->SortColumn(), VSTEvents->SortDirection());
    } catch (const std::exception&) {
        // Load order stays.
    }
    update.End();
}

void TfrmEvents::FilterGrid(TVirtualStringTree* VST, const std::wstring& ATxt, bool ASetEdit) {
    THourglassScope hourglass;
    TUpdateScope<TBaseVirtualTree> update(*VST);
    // When FilterEventRows returns false, the applied filter and the edit stay as they were, and
    // the update scope ends when the method returns.
    if (!FilterEventRows(*VST, ATxt)) return;
    update.End();
    VST->ScrollIntoView(VST->GetFirstVisible(), false);
    VST->Invalidate();
    FFilterText = ATxt;
    // ASetEdit also puts the text into the edit, and hides the prompt if the text is not empty.
    if (ASetEdit) {
        FwEditFind->Edit()->SetText(ATxt);
        if (!ATxt.empty()) HidePrompt();
    }
}

void TfrmEvents::ClearEvents() {
    THourglassScope hourglass;
    ClearJournalAndRecords(GetJournalFile());
}

void TfrmEvents::RealignGridColumns() {
    // Collects each column's width and visibility, lets RealignColumnWidths fit them to the tree's
    // width, then writes the widths back. This runs at every grid resize.
    TVirtualTreeColumns* columns = VSTEvents->Header()->Columns();
    std::vector<TColumnFit> fits;
    for (int c = 0; c < columns->Count(); ++c)
        fits.push_back({columns->Items(c)->Width(), columns->Items(c)->Visible()});
    RealignColumnWidths(fits, VSTEvents->Width());
    for (int c = 0; c < columns->Count(); ++c) columns->Items(c)->SetWidth(fits[static_cast<size_t>(c)].width);
}

// ---- the tree's events ----------------------------------------------------------------

void TfrmEvents::VSTEventsGetText(TBaseVirtualTree* Sender, TVirtualNode* Node, int Column, std::wstring& CellText) {
    CellText = EventCellText(*Sender->GetNodeData<TNodeDataEv>(Node), Column);
}

void TfrmEvents::VSTEventsGetImageIndex(TBaseVirtualTree* Sender, TVirtualNode* Node, int Column, int& Index) {
    if (Column == 1) Index = Sender->GetNodeData<TNodeDataEv>(Node)->ImgAppIndex;
}

void TfrmEvents::VSTEventsHeaderClick(TVTHeader*, const TVTHeaderHitInfo& HitInfo) {
    // Here any column clicked with the left button cycles the sort.
    if (HitInfo.Button != mbLeft) return;
    VSTEvents->CycleSortColumn(HitInfo.Column);
}

void TfrmEvents::VSTEventsResize(TObject*) { RealignGridColumns(); }

// ---- buttons and the search edit ------------------------------------------------------------

void TfrmEvents::FcBtnRefreshClick(TObject*) { FillGridEvents(); }

void TfrmEvents::FcBtnClearClick(TObject*) {
    // The journal is cleared only after confirmation, then reloaded so the grid shows it empty.
    if (!DialogBridge().confirmClearJournal()) return;
    ClearEvents();
    FillGridEvents();
}

void TfrmEvents::FcBtnCloseClick(TObject*) { Close(); }

void TfrmEvents::FcBtnHelpClick(TObject*) { OpenUrl(std::wstring(kMakerSite) + kHelpPath); }

void TfrmEvents::FcBtnFindClick(TObject*) {
    // The edit's text becomes the applied filter before filtering, so the timer keeps it even if
    // FilterGrid returns early.
    FFilterText = FwEditFind->Edit()->Text();
    FilterGrid(VSTEvents, FFilterText, false);
}

void TfrmEvents::HidePrompt() { PanelFind->Hide(); }

void TfrmEvents::ShowPromptIfEmpty() {
    // The prompt comes back only while no filter is applied.
    if (FFilterText.empty()) PanelFind->Show();
}

void TfrmEvents::PanelFindMouseDown(TObject*, TMouseButton, TShiftState, int, int) {
    HidePrompt();
    FocusQuietly(FwEditFind->Edit());
}

void TfrmEvents::FindEditMouseDown(TObject*, TMouseButton, TShiftState, int, int) { HidePrompt(); }

void TfrmEvents::FindEditChange(TObject*) {
    if (!FwEditFind->Edit()->Text().empty()) HidePrompt();
}

void TfrmEvents::FindEditKeyDown(TObject*, WORD& Key, TShiftState) {
    if (Key == VK_RETURN) FilterGrid(VSTEvents, FwEditFind->Edit()->Text(), false);
}

void TfrmEvents::FindEditExit(TObject*) { TimerFindCheck->SetEnabled(true); }

// A search typed but not applied is undone once the edit is left.
void TfrmEvents::TimerFindCheckTimer(TObject*) {
    // Stopped at once, so the check runs a single time per exit.
    TimerFindCheck->SetEnabled(false);
    if (FwEditFind->Edit()->Text() != FFilterText) FwEditFind->Edit()->SetText(FFilterText);
    ShowPromptIfEmpty();
}

// ---- the window ----------------------------------------------------------------------------

void TfrmEvents::SetRoundRegion() {
    // Without a window handle there is nothing to shape; Resize and AfterConstruction call this
    // again.
    if (!HandleAllocated()) return;
    // The region covers the whole window, one pixel larger each way, with corners rounded 5 by 5.
    // Once the call succeeds the system owns the region.
    SetWindowRgn(Handle(), CreateRoundRectRgn(0, 0, Width() + 1, Height() + 1, 5, 5), TRUE);
}

void TfrmEvents::Resize() {
    TForm::Resize();
    // VSTEvents is null until CreateControls has run.
    if (VSTEvents)
        VSTEvents->SetHeight(
            JournalGridHeight(ClientHeight(), VSTEvents->Header()->Height(), VSTEvents->DefaultNodeHeight()));
    SetRoundRegion();
    // The shadow's picture is made for one size: a shown shadow gets a new
    // one at each resize (a hidden one gets it when it shows).
    if (frmShad && frmShad->HandleAllocated() && IsWindowVisible(frmShad->Handle()))
        frmShad->UpdateSize_(Width(), Height());
}

void TfrmEvents::DoHide() {
    TForm::DoHide();
    // The shadow is hidden together with the window.
    if (frmShad) frmShad->Hide();
}

void TfrmEvents::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TForm::MouseDown(button, shift, x, y);
    // A maximized window is not resized from its edges; both the form's state and the system's
    // zoom state are checked.
    if (button != mbLeft || WindowState() == wsMaximized || IsZoomed(Handle())) return;
    const int direction = JournalResizeZoneAt(x, y, ClientWidth(), ClientHeight());
    if (direction != 0) StartSizeMove(direction);
}

void TfrmEvents::StartSizeMove(int direction) {
    // The capture taken by the press is released. SC_SIZE with the WMSZ_ direction added then
    // starts the system's sizing loop from that edge or corner.
    ReleaseCapture();
    SendMessageW(Handle(), WM_SYSCOMMAND, SC_SIZE + direction, 0);
}

void TfrmEvents::MouseMove(TShiftState shift, int x, int y) {
    TForm::MouseMove(shift, x, y);
    const bool fixed = WindowState() == wsMaximized || IsZoomed(Handle());
    // A maximized window, or a point in no zone, gets cursor 0.
    SetCursor(fixed ? 0 : JournalResizeCursor(JournalResizeZoneAt(x, y, ClientWidth(), ClientHeight())));
}

void TfrmEvents::BandMouseDown(TObject*, TMouseButton Button, TShiftState, int, int) {
    if (Button != mbLeft || WindowState() == wsMaximized || IsZoomed(Handle())) return;
    POINT p;
    GetCursorPos(&p);
    // Screen coordinates are used because the band moves with the window. Each move shifts the
    // window by the change since the last one: from (500, 300) to (510, 296) moves it 10 right and
    // 4 up.
    CurX = p.x;
    CurY = p.y;
    Moving = true;
}

void TfrmEvents::BandMouseMove(TObject*, TShiftState, int, int) {
    if (!Moving) return;
    POINT p;
    GetCursorPos(&p);
    SetBounds(Left() + p.x - CurX, Top() + p.y - CurY, Width(), Height());
    CurX = p.x;
    CurY = p.y;
}

void TfrmEvents::BandMouseUp(TObject*, TMouseButton, TShiftState, int, int) { Moving = false; }
