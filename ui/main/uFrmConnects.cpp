// The connections page: layout, the refresh by mark and sweep, sorting and
// the header's looks.
#include "ui/main/uFrmConnects.h"

#include <windows.h>

#include <shellapi.h>

#include <exception>

#include "common/StoreContract.h"
#include "toolkit/core/SysUtils.h"
#include "toolkit/core/UpdateScope.h"
#include "toolkit/graphics/Icon.h"
#include "toolkit/graphics/ImageList.h"
#include "toolkit/windows/ExtCtrls.h"
#include "toolkit/windows/Label.h"
#include "ui/app/GlobalParams.h"
#include "ui/app/uLang.h"
#include "ui/widgets/uGrafUtils.h"

// Global pointer to the page; the destructor resets it only when it still names the page being
// destroyed, so one instance never clears another's entry.
TFrmConnects* FrmConnects = nullptr;

namespace {

// Packs the three channels with the Windows RGB macro and casts to the toolkit's colour type, so
// the result can be used in constexpr colour constants.
constexpr TColor Rgb(int r, int g, int b) { return static_cast<TColor>(RGB(r, g, b)); }

constexpr int kPageWidth = 599;
constexpr int kPageHeight = 398;
constexpr int kBackRightGap = 30;
// Refresh period of TimerCon in milliseconds.
constexpr UINT kRefreshMs = 5000;
// One day after the date-time origin: earlier than any connection's time.
constexpr TDateTime kNoTime = 1.0;

// Header column definition: starting width, whether the column shows, and the caption set before
// any language is applied.
struct TColumnDef {
    int width;
    bool visible;
    const wchar_t* caption;  // the stored caption; the language sets 0 to 3
};
// Five columns in the order the text, image and compare handlers number them: 0 program or
// protocol, 1 time, 2 address, 3 port, 4 the hidden debug text.
constexpr TColumnDef kColumns[] = {
    {200, true, L"Protocol"}, {100, true, L"Time"}, {140, true, L"IP"}, {80, true, L"Port"}, {400, false, L"Debug"},
};

// Converts Unix seconds to the toolkit's day-based date-time: seconds become days, then 25569
// shifts the count from the Unix epoch to the date-time origin. Example: 86400 s gives 1.0 +
// 25569.0 = 25570.0, one day past the epoch.
TDateTime UnixToDateTime(int64_t seconds) { return seconds / 86400.0 + 25569.0; }

// Three-way comparison for the sort handler: -1, 1, or 0 when equal.
int Compare(double a, double b) { return a < b ? -1 : (a > b ? 1 : 0); }

}  // namespace

// Builds the text from the protocol's name and conType: 0 adds " OUT", 1 adds " IN", any other
// value leaves the bare name. When ProtocolText gives nothing, the result is empty whatever
// conType is.
std::wstring ConnectionProtocolText(const TMyConInfo& c) {
    const std::wstring name = ProtocolText(c.sokProtocol);
    if (name.empty()) return L"";
    if (c.conType == 0) return name + L" OUT";
    if (c.conType == 1) return name + L" IN";
    return name;
}

TFrmConnects::TFrmConnects(TComponent* owner) : TForm(owner) { BuildLayout(); }

TFrmConnects::~TFrmConnects() {
    if (FrmConnects == this) FrmConnects = nullptr;
}

// Init and InitFonts run after the base class finishes construction, once BuildLayout has created
// every control they touch.
void TFrmConnects::AfterConstruction() {
    TForm::AfterConstruction();
    Init();
    InitFonts();
    // Runs whether or not the page is shown, so the rows are current when it is.
    TimerCon->SetEnabled(true);
}

// Creates every control of the page with fixed coordinates for the 599 x 398 client area; only the
// grid panel and the back button carry anchors, so a resize stretches the grid and keeps the
// button at the right.
void TFrmConnects::BuildLayout() {
    SetBorderStyle(bsNone);
    SetClientWidth(kPageWidth);
    SetClientHeight(kPageHeight);

    ImgFon = new TImage(this);
    ImgFon->SetParent(this);
    ImgFon->SetAlign(alClient);
    ImgFon->SetVisible(false);

    PanelBody = new TPanel(this);
    PanelBody->SetParent(this);
    PanelBody->SetAlign(alClient);
    PanelBody->OnResize = TNotifyEvent::Of<&TFrmConnects::PanelBodyResize>(this);
    PanelBody->SetBevelOuter(bvNone);
    PanelBody->SetCaption(L"");

    TimerCon = new TTimer(this);
    TimerCon->SetEnabled(false);
    TimerCon->SetInterval(kRefreshMs);
    TimerCon->SetOnTimer(TNotifyEvent::Of<&TFrmConnects::TimerConTimer>(this));

    ImgStrip = new TImage(PanelBody);
    ImgStrip->SetParent(PanelBody);
    ImgStrip->SetBounds(0, 0, kPageWidth, 21);
    ImgStrip->SetAlign(alTop);
    // Every page shows below the main window's own band (ImgMainStrip): the
    // page's band would double it, so it stays hidden.
    ImgStrip->SetVisible(false);

    LbConnTitle = new TLabel(PanelBody);
    LbConnTitle->SetParent(PanelBody);
    // A fixed box: the title changes with the language, and a substituted
    // font may draw wider than it measures.
    LbConnTitle->SetAutoSize(false);
    LbConnTitle->SetBounds(20, 21, 400, 17);
    LbConnTitle->Font()->SetName(L"Roboto Condensed");
    LbConnTitle->Font()->SetHeight(-13);

    PanelGrid = new TPanel(PanelBody);
    PanelGrid->SetParent(PanelBody);
    // Anchored on all four sides, so the grid grows and shrinks with the page.
    PanelGrid->SetBounds(20, 54, 562, 331);
    PanelGrid->SetAnchors({akLeft, akTop, akRight, akBottom});
    PanelGrid->SetBevelOuter(bvNone);
    PanelGrid->SetColor(Rgb(233, 233, 233));
    PanelGrid->SetCaption(L"");

    // Program icons at 16x16 and 32-bit depth; IconIndex adds to this list and the tree draws from
    // it, so the list and the FSLIcons cache must always be cleared together.
    ImgListApp = new TImageList(16, 16, this);
    ImgListApp->SetColorDepth(cd32Bit);
    ImgListApp->SetBkColor(clWhite);
    ImgListAppSel = new TImageList(16, 16, this);
    ImgListAppSel->SetColorDepth(cd32Bit);

    VST3 = new TVirtualStringTree(PanelGrid);
    VST3->SetParent(PanelGrid);
    VST3->SetAlign(alClient);
    VST3->SetNodeDataType<TNodeData3>();
    VST3->SetImages(ImgListApp);
    VST3->SetSelectionColor(Rgb(245, 244, 244));
    VST3->SetShowRoot(true);
    VST3->Font()->SetName(L"Roboto Condensed");
    VST3->Font()->SetHeight(-12);
    VST3->Header()->SetHeight(24);
    VST3->Header()->Font()->SetName(L"Roboto Condensed");
    VST3->Header()->Font()->SetHeight(-13);
    // Columns are added in kColumns order, which fixes the indices the handlers switch on.
    for (const TColumnDef& def : kColumns) {
        TVirtualTreeColumn* column = VST3->Header()->Columns()->Add();
        column->SetWidth(def.width);
        column->SetText(def.caption);
        column->SetVisible(def.visible);
    }
    VST3->OnGetText = TVSTGetTextEvent::Of<&TFrmConnects::VST3GetText>(this);
    VST3->OnGetImageIndex = TVTGetImageEvent::Of<&TFrmConnects::VST3GetImageIndex>(this);
    VST3->OnCompareNodes = TVTCompareEvent::Of<&TFrmConnects::VST3CompareNodes>(this);
    VST3->OnHeaderClick = TVTHeaderClickEvent::Of<&TFrmConnects::VST3HeaderClick>(this);
    VST3->OnHeaderDrawBackground = TVTHeaderPaintEvent::Of<&TFrmConnects::VST3HeaderDrawBackground>(this);

    ImgBtnBack = new TImage(PanelBody);
    ImgBtnBack->SetParent(PanelBody);
    // Left edge is the page width minus the 131 px button width minus the 30 px gap: 599 - 131 -
    // 30 = 438. PlaceBackButton recomputes the same sum from the panel's actual width.
    ImgBtnBack->SetBounds(kPageWidth - 131 - kBackRightGap, 17, 131, 19);
    ImgBtnBack->SetAnchors({akTop, akRight});
}

void TFrmConnects::PanelBodyResize(TObject*) {
    // PanelBody's OnResize is connected before ImgBtnBack is created, so a resize during
    // BuildLayout finds no button to place.
    if (ImgBtnBack) PlaceBackButton();
}

// Keeps the button's right edge kBackRightGap pixels from PanelBody's right edge, using the
// button's current width.
void TFrmConnects::PlaceBackButton() { ImgBtnBack->SetLeft(PanelBody->Width() - ImgBtnBack->Width() - kBackRightGap); }

void TFrmConnects::Init() {
    SetDoubleBuffered(true);
    SetColor(clWhite);
    // ParentBackground off lets both panels paint their own colour instead of the parent's.
    for (TPanel* panel : {PanelBody, PanelGrid}) {
        panel->SetDoubleBuffered(true);
        panel->SetParentBackground(false);
    }
    PanelBody->SetColor(clWhite);
    PngResToBitmap(L"pagestrip", ImgStrip->Picture()->Bitmap(), clWhite);
    PlaceBackButton();
    InitBackButton(ImgBtnBack);
}

void TFrmConnects::InitFonts() {
    SetFontClearType(LbConnTitle->Font());
    SetFontClearType(VST3->Font());
    SetFontClearType(VST3->Header()->Font());
}

// DrawBackButton comes first because PlaceBackButton reads the width the redraw leaves. Only the
// first four header captions come from the language tables; the hidden debug column keeps its
// stored caption.
void TFrmConnects::ChangeLanguage() {
    DrawBackButton(ImgBtnBack, false, false);
    PlaceBackButton();
    LbConnTitle->SetCaption(ConnectsTitle[CurrentLanguage]);
    for (int i = 0; i < 4; ++i) VST3->Header()->Columns()->Items(i)->SetText(ConnectsColumns[i][CurrentLanguage]);
}

// With protection on, each tick does a full mark-and-sweep refresh; with it off, the tree and the
// icon caches are emptied, so the page stays blank until protection returns.
void TFrmConnects::TimerConTimer(TObject*) {
    if (Globalparams.GuardState)
        FillNetworkGrid();
    else
        ClearNetworkGrid();
}

// FSLIcons holds indices into ImgListApp; once the list restarts, a cached index would point at a
// wrong or missing image, so map and lists go together.
void TFrmConnects::ClearNetworkGrid() {
    VST3->Clear();
    FSLIcons.clear();
    ImgListApp->Clear();
    ImgListAppSel->Clear();
}

// The lower-cased path is the cache key, so paths differing only in case share one icon.
// SHGFI_USEFILEATTRIBUTES lets the shell answer from the path alone without opening the file. A
// failed lookup is not cached, so the next refresh asks the shell again.
int TFrmConnects::IconIndex(const std::wstring& path) {
    const std::wstring key = AnsiLowerCase(path);
    if (auto it = FSLIcons.find(key); it != FSLIcons.end()) return it->second;
    SHFILEINFOW info{};
    SHGetFileInfoW(path.c_str(), 0, &info, sizeof info,
                   SHGFI_ICON | SHGFI_SMALLICON | SHGFI_USEFILEATTRIBUTES | SHGFI_TYPENAME | SHGFI_SYSICONINDEX);
    if (!info.hIcon) return -1;
    TIcon icon;
    icon.SetHandle(info.hIcon);  // the icon object destroys the handle
    const int index = ImgListApp->AddIcon(&icon);
    if (index >= 0) FSLIcons[key] = index;
    return index;
}

// Searches only top-level rows and matches name and folder together, so two programs with the same
// name in different folders get separate rows.
PVirtualNode TFrmConnects::FindProgramRow(const TNetTableInfo& entry) const {
    for (PVirtualNode node = VST3->GetFirst(); node; node = VST3->GetNextSibling(node)) {
        const TNodeData3* row = VST3->GetNodeData<TNodeData3>(node);
        if (row->app == entry.procname && row->Folder == entry.folder) return node;
    }
    return nullptr;
}

// Connection rows are told apart among one program's children by socket and remote address; port
// and time are not part of the key and are rewritten each refresh.
PVirtualNode TFrmConnects::FindConnectionRow(PVirtualNode program, const TMyConInfo& c) const {
    for (PVirtualNode node = VST3->GetFirstChild(program); node; node = VST3->GetNextSibling(node)) {
        const TNodeData3* row = VST3->GetNodeData<TNodeData3>(node);
        if (row->coninfo.socket == c.socket && row->coninfo.ip == c.ip) return node;
    }
    return nullptr;
}

// Rewrites every displayed field from the table record. A listening connection (conType 2) shows
// the "Listen" text instead of an address. The four address parts are kept as numbers for sorting,
// each 0 when it does not parse. ImageIndex -1 leaves connection rows without an icon.
void TFrmConnects::FillConnectionRow(TNodeData3& row, const TMyConInfo& c) {
    row.coninfo = c;
    row.ImageIndex = -1;
    row.date = UnixToDateTime(c.dtunix);
    row.datestr = FormatDateTime(L"hh:nn:ss", row.date);
    row.Folder.clear();
    row.IP = c.conType == 2 ? std::wstring(ConnectsListen[CurrentLanguage]) : c.ip;
    row.Port = c.port;
    const auto parts = SplitIpOctets(row.IP);
    int* octets[] = {&row.ipint1, &row.ipint2, &row.ipint3, &row.ipint4};
    for (int i = 0; i < 4; ++i) *octets[i] = StrToIntDef(parts[i], 0);
    row.exists = true;
    row.app = ConnectionProtocolText(c);
}

// Mark and sweep: every row is marked absent, rows matching the table are found or created and
// marked present, and absent rows are deleted at the end. Existing rows are reused, so their
// place, expansion and selection survive a refresh.
void TFrmConnects::FillNetworkGrid() {
    TUpdateScope<TBaseVirtualTree> update(*VST3);
    try {
        int counter = 0;
        // Marking pass; Id records the walk order, and counter ends at the number of rows, from
        // which new connection rows take their SortIndex.
        for (PVirtualNode node = VST3->GetFirst(); node; node = VST3->GetNext(node)) {
            TNodeData3* row = VST3->GetNodeData<TNodeData3>(node);
            row->exists = false;
            row->Id = ++counter;
        }

        for (const TNetTableInfo& entry : NetTableInfo) {
            // A program without connections gets no row; an existing row for it stays unmarked and
            // is swept.
            if (entry.cons.empty()) continue;
            PVirtualNode program = FindProgramRow(entry);
            TNodeData3* prog = nullptr;
            if (!program) {
                program = VST3->AddChild(nullptr);
                prog = VST3->GetNodeData<TNodeData3>(program);
                prog->level = 0;
                // FSortIdx only grows, so a program row's SortIndex is its creation order over the
                // page's life, and the unsorted order puts newer programs after older ones.
                prog->SortIndex = ++FSortIdx;
                prog->date = Now();
                prog->datestr = FormatDateTime(L"hh:nn:ss", prog->date);
                prog->app = entry.procname;
                prog->Folder = entry.folder;
                prog->fullpath = entry.fullpath;
                prog->ImageIndex = IconIndex(entry.fullpath);
                VST3->SetExpanded(program, true);
            } else {
                prog = VST3->GetNodeData<TNodeData3>(program);
            }
            prog->exists = true;
            // The selection is recorded here and re-applied in the sweep pass.
            prog->focused = VST3->Selected(program);

            // The program row's time becomes the newest of its connections' times. Example:
            // connections at 12:00:05 and 12:03:10 give the program row 12:03:10. Entries without
            // connections were skipped, so at least one connection sets it.
            TDateTime latest = kNoTime;
            for (const TMyConInfo& c : entry.cons) {
                PVirtualNode node = FindConnectionRow(program, c);
                if (!node) {
                    node = VST3->AddChild(program);
                    TNodeData3* fresh = VST3->GetNodeData<TNodeData3>(node);
                    fresh->level = 1;
                    fresh->SortIndex = ++counter;
                }
                TNodeData3* row = VST3->GetNodeData<TNodeData3>(node);
                FillConnectionRow(*row, c);
                if (row->date > latest) latest = row->date;
                row->focused = VST3->Selected(node);
            }
            prog->date = latest;
            prog->datestr = FormatDateTime(L"hh:nn:ss", latest);
        }

        // Backwards, so a row's predecessor is taken before the row (and a
        // program row's connections) can go.
        for (PVirtualNode node = VST3->GetLast(); node;) {
            PVirtualNode previous = VST3->GetPrevious(node);
            TNodeData3* row = VST3->GetNodeData<TNodeData3>(node);
            // A program row missing from the table has children that were never re-marked; walking
            // backwards deletes them before their parent.
            if (!row->exists) {
                VST3->DeleteNode(node);
            } else if (row->focused) {
                VST3->SetSelected(node, true);
                VST3->SetFocusedNode(node);
            }
            node = previous;
        }
    } catch (const std::exception&) {
        // The rows stay as far as the refresh got; they are sorted all the same.
    }
    // update.End comes after the sort, so the tree repaints once with the final order.
    VST3->SortTree(VST3->SortColumn(), VST3->SortDirection());
    update.End();
}

// Program rows (level 0) fill only column 0; their other cells stay empty.
void TFrmConnects::VST3GetText(TBaseVirtualTree*, PVirtualNode Node, int Column, std::wstring& CellText) {
    const TNodeData3* row = VST3->GetNodeData<TNodeData3>(Node);
    CellText.clear();
    if (!row) return;
    if (Column == 0) {
        CellText = row->app;
        return;
    }
    if (row->level == 0) return;
    switch (Column) {
        case 1: CellText = row->datestr; break;
        case 2: CellText = row->coninfo.conType == 2 ? std::wstring(ConnectsListen[CurrentLanguage]) : row->IP; break;
        case 3: CellText = IntToStr(row->Port); break;
        case 4: CellText = row->coninfo.debug; break;
        default: break;
    }
}

// Only column 0 shows an icon; connection rows carry -1 and show none.
void TFrmConnects::VST3GetImageIndex(TBaseVirtualTree*, PVirtualNode Node, int Column, int& Index) {
    const TNodeData3* row = VST3->GetNodeData<TNodeData3>(Node);
    Index = (row && Column == 0) ? row->ImageIndex : -1;
}

// NoColumn means no sort column is chosen, and rows keep SortIndex order. Column 0 compares the
// displayed text, so program names and protocol texts sort by what the user sees.
void TFrmConnects::VST3CompareNodes(TBaseVirtualTree*, PVirtualNode Node1, PVirtualNode Node2, int Column,
                                    int& Result) {
    const TNodeData3* r1 = VST3->GetNodeData<TNodeData3>(Node1);
    const TNodeData3* r2 = VST3->GetNodeData<TNodeData3>(Node2);
    switch (Column) {
        case NoColumn: Result = r1->SortIndex > r2->SortIndex ? 1 : -1; break;
        case 0: Result = AnsiCompareStr(VST3->Text(Node1, 0), VST3->Text(Node2, 0)); break;
        case 1: Result = Compare(r1->date, r2->date); break;
        case 2:
            Result = 0;
            if (r1->level == 0 || r2->level == 0) break;
            for (auto part : {&TNodeData3::ipint1, &TNodeData3::ipint2, &TNodeData3::ipint3, &TNodeData3::ipint4}) {
                Result = Compare(r1->*part, r2->*part);
                if (Result != 0) break;
            }
            break;
        case 3: Result = Compare(r1->Port, r2->Port); break;
        default: Result = 0; break;
    }
}

// Only left clicks change the sort.
void TFrmConnects::VST3HeaderClick(TVTHeader*, const TVTHeaderHitInfo& HitInfo) {
    if (HitInfo.Button == mbLeft) VST3->CycleSortColumn(HitInfo.Column);
}

// Every header section, and the empty area past the last column (NoColumn), gets the flat
// background; only real columns add a separator on the right edge and a line along the bottom.
void TFrmConnects::VST3HeaderDrawBackground(TVTHeader*, TCanvas* Canvas, const RECT& R, int Column) {
    Canvas->Brush()->SetStyle(bsSolid);
    Canvas->Brush()->SetColor(Rgb(237, 241, 244));
    Canvas->FillRect(R);
    if (Column == NoColumn) return;
    Canvas->Pen()->SetStyle(psSolid);
    Canvas->Pen()->SetWidth(1);
    Canvas->Pen()->SetColor(Rgb(217, 217, 217));
    Canvas->MoveTo(R.right - 1, R.top);
    Canvas->LineTo(R.right - 1, R.bottom);
    Canvas->Pen()->SetColor(Rgb(233, 233, 233));
    Canvas->MoveTo(R.left, R.bottom - 1);
    Canvas->LineTo(R.right, R.bottom - 1);
}
