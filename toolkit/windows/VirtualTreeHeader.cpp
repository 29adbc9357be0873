// Columns and the header window of the virtual tree.
#include "toolkit/windows/VirtualTreeHeader.h"

#include <commctrl.h>

#include <algorithm>

#include "toolkit/graphics/GdiScopes.h"
#include "toolkit/windows/VirtualTrees.h"

namespace {

// Binds a canvas to a DC it does not own for the length of a paint step.
class BorrowedCanvas {
public:
    // The canvas draws on a DC it does not own only while this object lives; the destructor
    // unbinds the handle, so the canvas has no handle once the paint step ends.
    explicit BorrowedCanvas(HDC dc) { canvas_.SetHandle(dc); }
    ~BorrowedCanvas() { canvas_.SetHandle(nullptr); }
    BorrowedCanvas(const BorrowedCanvas&) = delete;
    BorrowedCanvas& operator=(const BorrowedCanvas&) = delete;
    TCanvas* get() { return &canvas_; }

private:
    TCanvas canvas_;
};

// The brush exists only for this one fill and goes out of scope when the call returns.
void FillSolid(HDC dc, const RECT& rect, COLORREF color) {
    const UniqueBrush brush(CreateSolidBrush(color));
    FillRect(dc, &rect, brush.get());
}

}  // namespace

// ---- columns ---------------------------------------------------------------------

void TVirtualTreeColumn::SetText(const std::wstring& text) {
    // Each column setter returns early on an unchanged value, so ColumnsChanged, which rebuilds
    // every header item and relays out the tree, runs only on a real change.
    if (text == text_) return;
    text_ = text;
    header_->ColumnsChanged();
}

void TVirtualTreeColumn::SetWidth(int width) {
    // Negative widths are clamped to zero before the comparison, so SetWidth(-5) on a zero-width
    // column changes nothing.
    width = std::max(width, 0);
    if (width == width_) return;
    width_ = width;
    header_->ColumnsChanged();
}

void TVirtualTreeColumn::SetVisible(bool visible) {
    if (visible == visible_) return;
    visible_ = visible;
    header_->ColumnsChanged();
}

TVirtualTreeColumn* TVirtualTreeColumns::Items(int index) const {
    if (index < 0 || index >= Count()) throw EListError(L"List index out of bounds (" + std::to_wstring(index) + L")");
    return items_[static_cast<size_t>(index)].get();
}

TVirtualTreeColumn* TVirtualTreeColumns::Add() {
    // The new column's index is the count before the push, so indexes run 0, 1, 2 in the order
    // columns are added.
    items_.push_back(std::make_unique<TVirtualTreeColumn>(header_, Count()));
    header_->ColumnsChanged();
    return items_.back().get();
}

// ---- header ----------------------------------------------------------------------

TVTHeader::TVTHeader(TVirtualStringTree* tree) : tree_(tree), font_(std::make_unique<TFont>()) {
    font_->SetQuality(fqClearTypeNatural);
    // A font change resends the font to the header window and repaints it.
    font_->OnChange = TNotifyEvent::Of<&TVTHeader::FontChanged>(this);
}

// The window goes with the tree's window.
TVTHeader::~TVTHeader() = default;

void TVTHeader::SetHeight(int height) {
    height = std::max(height, 0);
    if (height == height_) return;
    height_ = height;
    tree_->ColumnsChanged();
}

void TVTHeader::CreateWnd(HWND parent) {
    // ICC_LISTVIEW_CLASSES also registers the header control class, which WC_HEADERW needs before
    // it can be created.
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&icc);
    // The window starts with zero width; Layout gives it the tree's client width. The child id is
    // 1.
    wnd_ = CreateWindowExW(0, WC_HEADERW, L"", WS_CHILD | WS_VISIBLE | HDS_HORZ | HDS_BUTTONS | HDS_FULLDRAG, 0, 0, 0,
                           height_, parent, reinterpret_cast<HMENU>(1), GetModuleHandleW(nullptr), nullptr);
    if (!wnd_) RaiseLastOSError();
    SendMessageW(wnd_, WM_SETFONT, reinterpret_cast<WPARAM>(font_->Handle()), 0);
    // The font goes to the window before the items are built, and RebuildItems needs wnd_ already
    // set.
    RebuildItems();
}

void TVTHeader::Layout(int width) {
    if (wnd_) SetWindowPos(wnd_, nullptr, 0, 0, std::max(width, 0), height_, SWP_NOZORDER | SWP_NOACTIVATE);
}

void TVTHeader::Invalidate() {
    if (wnd_) InvalidateRect(wnd_, nullptr, FALSE);
}

void TVTHeader::FontChanged(TObject*) {
    if (!wnd_) return;
    SendMessageW(wnd_, WM_SETFONT, reinterpret_cast<WPARAM>(font_->Handle()), 0);
    Invalidate();
}

void TVTHeader::ColumnsChanged() {
    RebuildItems();
    tree_->ColumnsChanged();
}

// One item per shown column; the item's lParam is the column's index.
void TVTHeader::RebuildItems() {
    if (!wnd_) return;
    // While this flag is set, HandleNotify ignores the HDN_ITEMCHANGED notifications that deleting
    // and inserting items can raise, so the insert widths are not written back into the columns.
    rebuilding_ = true;
    // Items are deleted from last to first, so the indexes of the items still left stay valid.
    for (int i = static_cast<int>(SendMessageW(wnd_, HDM_GETITEMCOUNT, 0, 0)) - 1; i >= 0; --i)
        SendMessageW(wnd_, HDM_DELETEITEM, static_cast<WPARAM>(i), 0);
    int item = 0;
    for (int c = 0; c < columns_.Count(); ++c) {
        TVirtualTreeColumn* column = columns_.Items(c);
        if (!column->Visible()) continue;
        HDITEMW hdi{};
        hdi.mask = HDI_TEXT | HDI_WIDTH | HDI_LPARAM | HDI_FORMAT;
        hdi.cxy = column->Width();
        hdi.pszText = const_cast<wchar_t*>(column->Text().c_str());
        hdi.fmt = HDF_LEFT | HDF_STRING;
        // The header position and the column index differ once a column is hidden: with columns 0,
        // 1 and 2 and column 1 hidden, items 0 and 1 carry lParam 0 and 2.
        hdi.lParam = c;
        SendMessageW(wnd_, HDM_INSERTITEMW, static_cast<WPARAM>(item++), reinterpret_cast<LPARAM>(&hdi));
    }
    rebuilding_ = false;
    // Without a tree window the header is laid out at width zero.
    Layout(tree_->HandleAllocated() ? tree_->ClientWidth() : 0);
    Invalidate();
}

// Maps a header position back to a column index through the item's lParam. A negative position, or
// one the header rejects, gives NoColumn.
int TVTHeader::ItemColumn(int item) const {
    HDITEMW hdi{};
    hdi.mask = HDI_LPARAM;
    if (item < 0 || !SendMessageW(wnd_, HDM_GETITEMW, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&hdi)))
        return NoColumn;
    return static_cast<int>(hdi.lParam);
}

void TVTHeader::PaintBackground(HDC dc, const RECT& rect, int column) {
    // A tree handler paints the whole background with the DC state saved around it, and the
    // default fill and edges are skipped.
    if (tree_->OnHeaderDrawBackground) {
        const SavedDcState saved(dc);
        BorrowedCanvas canvas(dc);
        tree_->OnHeaderDrawBackground(this, canvas.get(), rect, column);
        return;
    }
    // By default the area gets the button face colour. A real column also gets a one-pixel shadow
    // line along its right and bottom edges, and the space past the last item gets only the fill.
    FillSolid(dc, rect, static_cast<COLORREF>(ColorToRGB(clBtnFace)));
    if (column == NoColumn) return;
    const COLORREF edge = static_cast<COLORREF>(ColorToRGB(clBtnShadow));
    FillSolid(dc, {rect.right - 1, rect.top, rect.right, rect.bottom}, edge);
    FillSolid(dc, {rect.left, rect.bottom - 1, rect.right, rect.bottom}, edge);
}

void TVTHeader::PaintItem(HDC dc, const RECT& rect, int column) {
    PaintBackground(dc, rect, column);
    // Any index outside the columns gets only its background painted.
    if (column < 0 || column >= columns_.Count()) return;
    const SavedDcState saved(dc);
    SelectObject(dc, font_->Handle());
    SetBkMode(dc, TRANSPARENT);
    const COLORREF textColor = static_cast<COLORREF>(ColorToRGB(font_->Color()));
    SetTextColor(dc, textColor);
    // Text is padded 4 pixels on each side, and the sorted column gives up 12 more on the right
    // for the mark. A rect from 0 to 100 gives text from 4 to 96, or from 4 to 84 when sorted.
    RECT text{rect.left + 4, rect.top, rect.right - 4, rect.bottom};
    const bool sorted = tree_->SortColumn() == column;
    if (sorted) text.right -= 12;
    const std::wstring& caption = columns_.Items(column)->Text();
    DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &text,
              DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
    // Items narrower than 20 pixels keep their text but get no mark.
    if (!sorted || rect.right - rect.left < 20) return;
    // The sort mark: a small triangle, point up for ascending.
    const int cx = rect.right - 10, cy = (rect.top + rect.bottom) / 2;
    const bool up = tree_->SortDirection() == sdAscending;
    POINT mark[3] = {{cx - 4, up ? cy + 2 : cy - 2}, {cx + 4, up ? cy + 2 : cy - 2}, {cx, up ? cy - 2 : cy + 2}};
    const UniqueBrush brush(CreateSolidBrush(textColor));
    const UniquePen pen(CreatePen(PS_SOLID, 1, textColor));
    // Deselected before they are deleted.
    const SelectionScope brushSelected(dc, brush.get());
    const SelectionScope penSelected(dc, pen.get());
    Polygon(dc, mark, 3);
}

void TVTHeader::Click(int item, TMouseButton button) {
    // The handler gets the column index rather than the header position, with the button and the
    // current shift state.
    const int column = ItemColumn(item);
    if (column == NoColumn) return;
    TVTHeaderHitInfo info;
    info.Column = column;
    info.Button = button;
    info.Shift = KeyboardShiftState();
    tree_->OnHeaderClick(this, info);
}

bool TVTHeader::HandleNotify(const NMHDR* hdr, LRESULT& result) {
    result = 0;
    switch (hdr->code) {
        case NM_CUSTOMDRAW: {
            const auto* cd = reinterpret_cast<const NMCUSTOMDRAW*>(hdr);
            switch (cd->dwDrawStage) {
                // Asks the header for a notification for each item and another after the whole
                // paint.
                case CDDS_PREPAINT: result = CDRF_NOTIFYITEMDRAW | CDRF_NOTIFYPOSTPAINT; return true;
                case CDDS_ITEMPREPAINT:
                    // lItemlParam is the column index stored in RebuildItems. CDRF_SKIPDEFAULT
                    // leaves all of the item's drawing to PaintItem.
                    PaintItem(cd->hdc, cd->rc, static_cast<int>(cd->lItemlParam));
                    result = CDRF_SKIPDEFAULT;
                    return true;
                // After painting, the strip from the last item's right edge to the client's right
                // is filled. With no items, or when the rect query fails, the whole client area is
                // filled.
                case CDDS_POSTPAINT: {
                    RECT rest;
                    GetClientRect(wnd_, &rest);
                    const int count = static_cast<int>(SendMessageW(wnd_, HDM_GETITEMCOUNT, 0, 0));
                    RECT last{};
                    if (count > 0 && SendMessageW(wnd_, HDM_GETITEMRECT, static_cast<WPARAM>(count - 1),
                                                  reinterpret_cast<LPARAM>(&last)))
                        rest.left = last.right;
                    if (rest.left < rest.right) PaintBackground(cd->hdc, rest, NoColumn);
                    return true;
                }
                default: return true;
            }
        }
        case HDN_ITEMCLICKW:
        case HDN_ITEMCLICKA: {
            const auto* nm = reinterpret_cast<const NMHEADERW*>(hdr);
            // A button value of 1 means the right button; any other value is reported as the left.
            Click(nm->iItem, nm->iButton == 1 ? mbRight : mbLeft);
            return true;
        }
        case NM_RCLICK: {
            // NM_RCLICK names no item, so the item is found by hit-testing the cursor position.
            HDHITTESTINFO hit{};
            GetCursorPos(&hit.pt);
            ScreenToClient(wnd_, &hit.pt);
            const int item = static_cast<int>(SendMessageW(wnd_, HDM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
            if (item >= 0 && (hit.flags & HHT_ONHEADER)) Click(item, mbRight);
            result = 1;
            return true;
        }
        case HDN_ITEMCHANGEDW:
        case HDN_ITEMCHANGEDA: {
            // A divider dragged by the user: the column takes the new width.
            const auto* nm = reinterpret_cast<const NMHEADERW*>(hdr);
            // Notifications raised during a rebuild, or ones without a width, change no column.
            if (rebuilding_ || !nm->pitem || !(nm->pitem->mask & HDI_WIDTH)) return true;
            const int column = ItemColumn(nm->iItem);
            if (column < 0 || column >= columns_.Count()) return true;
            // The width is written to width_ directly rather than through SetWidth, so the header
            // items are not rebuilt while the user drags one of them; only the tree is told.
            columns_.Items(column)->width_ = std::max(nm->pitem->cxy, 0);
            tree_->ColumnsChanged();
            return true;
        }
        default: return false;
    }
}
