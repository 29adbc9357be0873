// The virtual tree's window: rows on screen, painting, scrolling, and
// selection by mouse and keyboard.
#include "toolkit/windows/VirtualTrees.h"

#include <commctrl.h>

#include <algorithm>

#include "toolkit/graphics/GdiScopes.h"

namespace {

// Space before a cell's image or text, and between image and text.
constexpr int kCellMargin = 4;
// Rows the wheel moves per notch.
constexpr int kWheelRows = 3;

void FillSolid(HDC dc, const RECT& rect, TColor color) {
    const UniqueBrush brush(CreateSolidBrush(static_cast<COLORREF>(ColorToRGB(color))));
    FillRect(dc, &rect, brush.get());
}

// The plus or minus box of a node with children, centred in its step.
void DrawExpandButton(HDC dc, int left, int top, int step, int height, bool expanded) {
    // A 9-pixel box centred in its step: with step 18 and height 20 it sits at left+4, top+5.
    const int size = 9;
    const int x = left + (step - size) / 2, y = top + (height - size) / 2;
    const COLORREF frame = RGB(128, 128, 128), sign = RGB(0, 0, 0);
    const UniqueBrush frameBrush(CreateSolidBrush(frame));
    const RECT box{x, y, x + size, y + size};
    FrameRect(dc, &box, frameBrush.get());
    const UniqueBrush signBrush(CreateSolidBrush(sign));
    // The minus is a one-pixel bar inset 2 pixels from the frame. A collapsed node also gets the
    // vertical bar, which turns it into a plus.
    const RECT minus{x + 2, y + size / 2, x + size - 2, y + size / 2 + 1};
    FillRect(dc, &minus, signBrush.get());
    if (!expanded) {
        const RECT plus{x + size / 2, y + 2, x + size / 2 + 1, y + size - 2};
        FillRect(dc, &plus, signBrush.get());
    }
}

}  // namespace

TVirtualStringTree::TVirtualStringTree(TComponent* owner)
    : TCustomControl(owner), header_(std::make_unique<TVTHeader>(this)) {
    width_ = 200;
    height_ = 100;
    // csOpaque and double buffering go with Paint filling every pixel of the client area.
    controlStyle_.Include(csOpaque);
    SetTabStop(true);
    SetParentColor(false);
    SetColor(clWindow);
    Font()->SetQuality(fqClearTypeNatural);
    SetDoubleBuffered(true);
}

// The window goes first, while the header and the rows it paints exist.
TVirtualStringTree::~TVirtualStringTree() {
    // The handle is destroyed here in the body, while header_ and the row list are still alive;
    // the members are destroyed only after the body ends.
    if (HandleAllocated()) DestroyHandle();
}

void TVirtualStringTree::CreateParams(TCreateParams& params) {
    TCustomControl::CreateParams(params);
    // WS_CLIPCHILDREN keeps the tree's painting off the header child window.
    params.Style |= WS_VSCROLL | WS_CLIPCHILDREN;
}

void TVirtualStringTree::CreateWnd() {
    TCustomControl::CreateWnd();
    header_->CreateWnd(handle_);
    header_->Layout(ClientWidth());
    // Marks the cached row list stale, so the next EnsureRows rebuilds it and sets the scroll bar
    // for the new window.
    rowsStamp_ = ~0u;
}

void TVirtualStringTree::DestroyWnd() {
    // The header window is a child, so it is destroyed along with the tree's window; the header
    // only drops its handle.
    header_->ForgetWnd();
    TCustomControl::DestroyWnd();
}

// ---- properties -----------------------------------------------------------------

void TVirtualStringTree::SetImages(TCustomImageList* list) {
    if (list == images_) return;
    // One list may serve as both the images and the selected images, so its free notification is
    // removed only when it no longer holds the other role.
    if (images_ && images_ != selectedImages_) images_->RemoveFreeNotification(this);
    images_ = list;
    if (list) list->FreeNotification(this);
    Invalidate();
}

void TVirtualStringTree::SetSelectedImages(TCustomImageList* list) {
    if (list == selectedImages_) return;
    if (selectedImages_ && selectedImages_ != images_) selectedImages_->RemoveFreeNotification(this);
    selectedImages_ = list;
    if (list) list->FreeNotification(this);
    Invalidate();
}

void TVirtualStringTree::Notification(TComponent* component, TOperation operation) {
    TCustomControl::Notification(component, operation);
    if (operation != opRemove) return;
    // A list being freed clears each of the two fields it fills.
    if (component == images_) images_ = nullptr;
    if (component == selectedImages_) selectedImages_ = nullptr;
}

void TVirtualStringTree::SetSelectionColor(TColor color) {
    if (color == selectionColor_) return;
    selectionColor_ = color;
    Invalidate();
}

void TVirtualStringTree::SetDefaultNodeHeight(int height) {
    // At least 1 pixel, because PageRows and HitTest divide by nodeHeight_.
    height = std::max(height, 1);
    if (height == nodeHeight_) return;
    nodeHeight_ = height;
    rowsStamp_ = ~0u;
    Invalidate();
}

void TVirtualStringTree::SetShowRoot(bool show) {
    if (show == showRoot_) return;
    showRoot_ = show;
    Invalidate();
}

void TVirtualStringTree::ColumnsChanged() {
    // Without a window there is nothing to lay out; CreateWnd lays out the header itself.
    if (!HandleAllocated()) return;
    header_->Layout(ClientWidth());
    rowsStamp_ = ~0u;
    Invalidate();
}

void TVirtualStringTree::TreeChanged() {
    if (!HandleAllocated()) return;
    Invalidate();
    header_->Invalidate();
}

// ---- rows on screen ----------------------------------------------------------------

void TVirtualStringTree::EnsureRows() {
    // rows_ caches the visible nodes in display order and is rebuilt only when StructureStamp has
    // moved. topRow_ is then clamped so the last page stays full: 50 rows with a 10-row page allow
    // a top row of at most 40, and fewer rows than a page give 0.
    if (rowsStamp_ == StructureStamp()) return;
    rows_.clear();
    for (PVirtualNode n = GetFirstVisible(); n; n = GetNextVisible(n)) rows_.push_back(n);
    rowsStamp_ = StructureStamp();
    topRow_ = std::clamp(topRow_, 0, std::max(0, static_cast<int>(rows_.size()) - PageRows()));
    UpdateScrollBar();
}

int TVirtualStringTree::RowsTop() const { return header_->Height(); }

// Counts only whole rows below the header, never fewer than 1: a client height of 224, a header of
// 24 and rows of 20 give 10.
int TVirtualStringTree::PageRows() { return std::max(1, (ClientHeight() - RowsTop()) / nodeHeight_); }

void TVirtualStringTree::UpdateScrollBar() {
    // Showing or hiding the bar resizes the client area, which comes back here.
    if (!HandleAllocated() || updatingScrollBar_) return;
    updatingScrollBar_ = true;
    SCROLLINFO si{};
    si.cbSize = sizeof(si);
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.nMin = 0;
    si.nMax = std::max(0, static_cast<int>(rows_.size()) - 1);
    // With nMax set to rows-1 and nPage to the page size, the bar's highest position is rows minus
    // page, which matches the clamp on topRow_.
    si.nPage = static_cast<UINT>(PageRows());
    si.nPos = topRow_;
    SetScrollInfo(handle_, SB_VERT, &si, TRUE);
    updatingScrollBar_ = false;
}

void TVirtualStringTree::SetTopRow(int row) {
    EnsureRows();
    // The same clamp as in EnsureRows; an unchanged row causes no scroll bar update and no
    // repaint.
    row = std::clamp(row, 0, std::max(0, static_cast<int>(rows_.size()) - PageRows()));
    if (row == topRow_) return;
    topRow_ = row;
    UpdateScrollBar();
    Invalidate();
}

void TVirtualStringTree::Scroll(WORD code) {
    EnsureRows();
    const int page = PageRows();
    switch (code) {
        case SB_LINEUP: SetTopRow(topRow_ - 1); break;
        case SB_LINEDOWN: SetTopRow(topRow_ + 1); break;
        case SB_PAGEUP: SetTopRow(topRow_ - page); break;
        case SB_PAGEDOWN: SetTopRow(topRow_ + page); break;
        case SB_TOP: SetTopRow(0); break;
        // Passing the row count lets the clamp settle on the last full page.
        case SB_BOTTOM: SetTopRow(static_cast<int>(rows_.size())); break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: {
            // The 32-bit track position; the message carries only 16 bits.
            SCROLLINFO si{};
            si.cbSize = sizeof(si);
            si.fMask = SIF_TRACKPOS;
            if (GetScrollInfo(handle_, SB_VERT, &si)) SetTopRow(si.nTrackPos);
            break;
        }
        default: break;
    }
}

int TVirtualStringTree::RowOf(PVirtualNode node) {
    EnsureRows();
    // A linear search that gives -1 for a node that is not among the visible rows.
    const auto it = std::find(rows_.begin(), rows_.end(), node);
    return it == rows_.end() ? -1 : static_cast<int>(it - rows_.begin());
}

bool TVirtualStringTree::ScrollIntoView(PVirtualNode node, bool center) {
    // A hidden node, or one with a hidden ancestor, is refused before any ancestor is expanded.
    // Otherwise every ancestor is expanded so the node gets a row.
    if (!node || !IsVisible(node)) return false;
    for (PVirtualNode p = node->Parent(); p; p = p->Parent())
        if (!IsVisible(p)) return false;
    for (PVirtualNode p = node->Parent(); p; p = p->Parent()) SetExpanded(p, true);
    const int row = RowOf(node);
    if (row < 0) return false;
    const int page = PageRows();
    // Centring puts the row (page-1)/2 rows below the top: page 10 and row 30 give top row 26.
    // Without centring, the view scrolls just enough to place the row on the first or the last
    // line.
    if (center)
        SetTopRow(row - (page - 1) / 2);
    else if (row < topRow_)
        SetTopRow(row);
    else if (row >= topRow_ + page)
        SetTopRow(row - page + 1);
    return true;
}

PVirtualNode TVirtualStringTree::TopNode() {
    EnsureRows();
    // The clamp in EnsureRows keeps topRow_ below the row count unless the list is empty, which
    // gives null.
    return topRow_ < static_cast<int>(rows_.size()) ? rows_[static_cast<size_t>(topRow_)] : nullptr;
}

int TVirtualStringTree::MainColumnLeft() const {
    // The first column carries the tree's levels; it may be hidden.
    TVirtualTreeColumns* columns = header_->Columns();
    // Returns -1 when the first column is hidden, and HitTest then finds no expand button.
    return columns->Count() == 0 || columns->Items(0)->Visible() ? 0 : -1;
}

TVirtualStringTree::Hit TVirtualStringTree::HitTest(int x, int y) {
    Hit hit;
    EnsureRows();
    if (y < RowsTop()) return hit;
    // Rows are counted from the header's bottom edge. Points above it, or below the last row,
    // leave hit.row at -1.
    const int row = topRow_ + (y - RowsTop()) / nodeHeight_;
    if (row >= static_cast<int>(rows_.size())) return hit;
    hit.row = row;
    const PVirtualNode node = rows_[static_cast<size_t>(row)];
    // The button sits in the last indent step: with indent 18, level 2 and showRoot set, steps is
    // 3 and the button covers x from 36 to 53.
    const int steps = GetNodeLevel(node) + (showRoot_ ? 1 : 0);
    const int left = MainColumnLeft();
    if (left >= 0 && steps > 0 && node->ChildCount() > 0) {
        const int buttonLeft = left + (steps - 1) * indent_;
        hit.onButton = x >= buttonLeft && x < buttonLeft + indent_;
    }
    return hit;
}

PVirtualNode TVirtualStringTree::GetNodeAt(int x, int y) {
    const Hit hit = HitTest(x, y);
    // HitTest has already run EnsureRows, so rows_ is current for the index.
    return hit.row < 0 ? nullptr : rows_[static_cast<size_t>(hit.row)];
}

// ---- painting ----------------------------------------------------------------------

void TVirtualStringTree::Paint() {
    EnsureRows();
    const HDC dc = Canvas()->Handle();
    const RECT client = ClientRect();
    const SavedDcState saved(dc);
    SelectObject(dc, Font()->Handle());
    SetBkMode(dc, TRANSPARENT);
    int y = RowsTop();
    // Only the rows inside the window are painted, however many there are.
    for (size_t r = static_cast<size_t>(topRow_); r < rows_.size() && y < client.bottom; ++r, y += nodeHeight_)
        PaintRow(dc, rows_[r], y, client.right);
    // The area below the last row is filled here, since WM_ERASEBKGND does no erasing.
    if (y < client.bottom) FillSolid(dc, {0, y, client.right, client.bottom}, Color());
}

void TVirtualStringTree::PaintRow(HDC dc, PVirtualNode node, int y, int right) {
    const bool selected = Selected(node);
    const RECT row{0, y, right, y + nodeHeight_};
    FillSolid(dc, row, selected ? selectionColor_ : Color());
    SetTextColor(dc, static_cast<COLORREF>(ColorToRGB(Font()->Color())));
    // A selected row uses selectedImages_ when one is set, and falls back to images_ otherwise.
    TCustomImageList* images = selected && selectedImages_ ? selectedImages_ : images_;
    TVirtualTreeColumns* columns = header_->Columns();
    if (columns->Count() == 0) {
        // Without columns the row is one cell, asked for as NoColumn.
        PaintCell(dc, node, NoColumn, row, images);
    } else {
        int x = 0;
        // Cells are laid out from x = 0 in column order, hidden columns take no space, and the
        // loop stops once a cell reaches the right edge.
        for (int c = 0; c < columns->Count() && x < right; ++c) {
            TVirtualTreeColumn* column = columns->Items(c);
            if (!column->Visible()) continue;
            const RECT cell{x, y, x + column->Width(), y + nodeHeight_};
            x = cell.right;
            PaintCell(dc, node, c, cell, images);
        }
    }
    // The focus rectangle is drawn only while the window has focus; WM_SETFOCUS and WM_KILLFOCUS
    // repaint the tree so it appears and disappears.
    if (node == FocusedNode() && Focused()) DrawFocusRect(dc, &row);
}

void TVirtualStringTree::PaintCell(HDC dc, PVirtualNode node, int column, const RECT& cell, TCustomImageList* images) {
    int left = cell.left;
    // The first column (or the only cell) carries the levels.
    if (column <= 0) {
        const int steps = GetNodeLevel(node) + (showRoot_ ? 1 : 0);
        if (steps > 0 && node->ChildCount() > 0)
            DrawExpandButton(dc, left + (steps - 1) * indent_, cell.top, indent_, nodeHeight_, Expanded(node));
        // The image and the text start after all the indent steps of the node's level.
        left += steps * indent_;
    }
    left += kCellMargin;
    int image = -1;
    // The handler starts from -1. An image is drawn only when its index is inside the list and it
    // fits within the cell.
    OnGetImageIndex(this, node, column, image);
    if (image >= 0 && images && image < images->Count() && left + images->Width() <= cell.right) {
        ImageList_Draw(images->Handle(), image, dc, left, cell.top + (nodeHeight_ - images->Height()) / 2, ILD_NORMAL);
        left += images->Width() + kCellMargin;
    }
    const std::wstring text = Text(node, column);
    // The text is kept kCellMargin pixels from the cell's right edge and cut with an ellipsis.
    RECT box{left, cell.top, cell.right - kCellMargin, cell.bottom};
    if (!text.empty() && box.left < box.right)
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &box,
                  DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
}

// ---- messages --------------------------------------------------------------------

void TVirtualStringTree::Dispatch(TMessage& msg) {
    switch (msg.Msg) {
        case WM_NOTIFY: {
            const auto* hdr = reinterpret_cast<const NMHDR*>(msg.LParam);
            LRESULT result = 0;
            // Only notifications from the header window go to the header; all others reach the
            // base class.
            if (hdr && header_->Handle() && hdr->hwndFrom == header_->Handle() && header_->HandleNotify(hdr, result)) {
                msg.Result = result;
                return;
            }
            break;
        }
        case WM_VSCROLL:
            // An LParam of 0 marks the window's own scroll bar rather than a scroll bar control.
            if (msg.LParam == 0) {
                Scroll(LOWORD(msg.WParam));
                msg.Result = 0;
                return;
            }
            break;
        case WM_SIZE:
            TCustomControl::Dispatch(msg);
            // The base class handles the size first. The header then takes the new client width
            // from LOWORD, and the row cache is marked stale so the top row is reclamped and the
            // scroll bar reset for the new page size.
            header_->Layout(LOWORD(msg.LParam));
            rowsStamp_ = ~0u;
            Invalidate();
            return;
        case WM_LBUTTONDBLCLK:
            // DblClick itself is told no position.
            doubleClickAt_ = {MessageXPos(msg), MessageYPos(msg)};
            break;
        case WM_ERASEBKGND:
            // Paint covers every pixel.
            msg.Result = 1;
            return;
        // Asks the dialog manager to pass arrow keys through to KeyDown instead of using them for
        // dialog navigation.
        case WM_GETDLGCODE: msg.Result = DLGC_WANTARROWS; return;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            TCustomControl::Dispatch(msg);
            Invalidate();
            return;
        default: break;
    }
    TCustomControl::Dispatch(msg);
}

// ---- mouse and keyboard --------------------------------------------------------------

void TVirtualStringTree::FocusRow(PVirtualNode node) {
    if (!node) return;
    // The node is selected before it is focused, and scrolled into view only if it is still the
    // focused node after the focus change.
    SetSelected(node, true);
    SetFocusedNode(node);
    // The focus handler may have deleted the node.
    if (FocusedNode() == node) ScrollIntoView(node, false);
}

void TVirtualStringTree::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    // Clicking gives the tree keyboard focus before any row handling.
    if (HandleAllocated() && GetFocus() != handle_) ::SetFocus(handle_);
    if (button == mbLeft) {
        const Hit hit = HitTest(x, y);
        if (hit.row >= 0) {
            const PVirtualNode node = rows_[static_cast<size_t>(hit.row)];
            if (hit.onButton) {
                // A double click on the button toggled it with its first click.
                if (!shift.Contains(ssDouble)) SetExpanded(node, !Expanded(node));
            } else {
                FocusRow(node);
            }
        }
    }
    TCustomControl::MouseDown(button, shift, x, y);
}

void TVirtualStringTree::DblClick() {
    // Uses the position stored at WM_LBUTTONDBLCLK. A double click on the row toggles a node with
    // children; a click on the button is left to MouseDown.
    const Hit hit = HitTest(doubleClickAt_.x, doubleClickAt_.y);
    if (hit.row >= 0 && !hit.onButton) {
        const PVirtualNode node = rows_[static_cast<size_t>(hit.row)];
        if (node->ChildCount() > 0) SetExpanded(node, !Expanded(node));
    }
    TCustomControl::DblClick();
}

bool TVirtualStringTree::DoMouseWheelDown(TShiftState shift, POINT mousePos) {
    // When the base class reports the wheel as handled, the tree does not scroll; otherwise it
    // moves kWheelRows rows per notch.
    if (TCustomControl::DoMouseWheelDown(shift, mousePos)) return true;
    SetTopRow(topRow_ + kWheelRows);
    return true;
}

bool TVirtualStringTree::DoMouseWheelUp(TShiftState shift, POINT mousePos) {
    if (TCustomControl::DoMouseWheelUp(shift, mousePos)) return true;
    SetTopRow(topRow_ - kWheelRows);
    return true;
}

void TVirtualStringTree::KeyDown(WORD& key, TShiftState shift) {
    TCustomControl::KeyDown(key, shift);
    // A key of zero means the base handler or its event has already used the key.
    if (key == 0) return;
    EnsureRows();
    if (rows_.empty()) return;
    const int last = static_cast<int>(rows_.size()) - 1;
    const PVirtualNode focused = FocusedNode();
    // current is -1 when nothing is focused or the focused node has no row; the moving keys then
    // go to the first row.
    const int current = focused ? RowOf(focused) : -1;
    // The target row is clamped to the list: Page Down on row 45 of 50 with a 10-row page lands on
    // row 49.
    auto moveTo = [&](int row) { FocusRow(rows_[static_cast<size_t>(std::clamp(row, 0, last))]); };
    switch (key) {
        case VK_UP: moveTo(current < 0 ? 0 : current - 1); break;
        case VK_DOWN: moveTo(current < 0 ? 0 : current + 1); break;
        case VK_PRIOR: moveTo(current < 0 ? 0 : current - PageRows()); break;
        case VK_NEXT: moveTo(current < 0 ? 0 : current + PageRows()); break;
        case VK_HOME: moveTo(0); break;
        case VK_END: moveTo(last); break;
        case VK_RIGHT:
        case VK_ADD:
            if (!focused || current < 0) {
                moveTo(0);
            } else if (focused->ChildCount() > 0 && !Expanded(focused)) {
                SetExpanded(focused, true);
            } else if (key == VK_RIGHT && focused->ChildCount() > 0) {
                if (PVirtualNode child = GetNextVisible(focused); child && child->Parent() == focused) FocusRow(child);
            }
            break;
        case VK_LEFT:
        case VK_SUBTRACT:
            if (!focused || current < 0) {
                moveTo(0);
            } else if (focused->ChildCount() > 0 && Expanded(focused)) {
                SetExpanded(focused, false);
            } else if (key == VK_LEFT && focused->Parent()) {
                FocusRow(focused->Parent());
            }
            break;
        default: return;
    }
    // Each handled key is cleared so it counts as used; unhandled keys keep their code and return
    // from the default case.
    key = 0;
}
