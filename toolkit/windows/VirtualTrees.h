// TVirtualStringTree: the view half of the virtual tree, a window of its own
// class over the model (toolkit/core/VirtualTreeModel.h). It shows the rows
// that are visible under expanded parents, one line each, in the header's
// columns, and paints only the rows inside the window.
//
// A list page sets it up once and then works on the tree directly:
//   VST->SetNodeDataType<TRowData>();
//   VST->OnGetText = TVSTGetTextEvent::Of<&TPage::TreeGetText>(this);
//   TRowData* row = VST->GetNodeData<TRowData>(VST->AddChild(nullptr));
//   VST->SortTree(VST->SortColumn(), VST->SortDirection());
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "toolkit/core/VirtualTreeModel.h"
#include "toolkit/graphics/ImageList.h"
#include "toolkit/windows/Controls.h"
#include "toolkit/windows/VirtualTreeHeader.h"

// The image of a cell: set index to an image of the tree's lists, or leave
// it at -1 for none.
using TVTGetImageEvent = TEvent<TBaseVirtualTree*, PVirtualNode, int, int&>;

class TVirtualStringTree : public TCustomControl, public TBaseVirtualTree {
public:
    explicit TVirtualStringTree(TComponent* owner);
    ~TVirtualStringTree() override;

    using TBaseVirtualTree::Text;
    using TWinControl::Text;

    TVTHeader* Header() { return header_.get(); }

    // Cell images: from Images, or for a selected row from SelectedImages
    // when it is set (a list made for the selection colour).
    TCustomImageList* Images() const { return images_; }
    void SetImages(TCustomImageList* list);
    TCustomImageList* SelectedImages() const { return selectedImages_; }
    void SetSelectedImages(TCustomImageList* list);

    // The background of the selected row; its text keeps the font colour.
    TColor SelectionColor() const { return selectionColor_; }
    void SetSelectionColor(TColor color);
    int DefaultNodeHeight() const { return nodeHeight_; }
    void SetDefaultNodeHeight(int height);
    // Each level moves the first column's content right by Indent; with
    // ShowRoot the top level gets a step too, which holds its expand button.
    int Indent() const { return indent_; }
    bool ShowRoot() const { return showRoot_; }
    void SetShowRoot(bool show);

    // Brings the node on screen (opening collapsed parents), at the middle
    // with center. False when the node cannot be shown (hidden).
    bool ScrollIntoView(PVirtualNode node, bool center);
    // The first row on screen.
    PVirtualNode TopNode();
    // The row at a client point, or null.
    PVirtualNode GetNodeAt(int x, int y);

    TVTGetImageEvent OnGetImageIndex;
    TVTHeaderClickEvent OnHeaderClick;
    TVTHeaderPaintEvent OnHeaderDrawBackground;

    void Dispatch(TMessage& msg) override;
    void Notification(TComponent* component, TOperation operation) override;
    void KeyDown(WORD& key, TShiftState shift) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void DblClick() override;
    bool DoMouseWheelDown(TShiftState shift, POINT mousePos) override;
    bool DoMouseWheelUp(TShiftState shift, POINT mousePos) override;

    // The header's side.
    void ColumnsChanged();

protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    void DestroyWnd() override;
    void Paint() override;
    void TreeChanged() override;

private:
    struct Hit {
        int row = -1;
        bool onButton = false;
    };
    void EnsureRows();
    int PageRows();
    int RowsTop() const;
    void SetTopRow(int row);
    void UpdateScrollBar();
    void Scroll(WORD code);
    int RowOf(PVirtualNode node);
    Hit HitTest(int x, int y);
    int MainColumnLeft() const;
    void FocusRow(PVirtualNode node);
    void PaintRow(HDC dc, PVirtualNode node, int y, int right);
    void PaintCell(HDC dc, PVirtualNode node, int column, const RECT& cell, TCustomImageList* images);

    std::unique_ptr<TVTHeader> header_;
    TCustomImageList* images_ = nullptr;
    TCustomImageList* selectedImages_ = nullptr;
    TColor selectionColor_ = clHighlight;
    int nodeHeight_ = 18;
    int indent_ = 18;
    bool showRoot_ = false;
    // The rows on screen order; rebuilt when the model's structure changed.
    std::vector<PVirtualNode> rows_;
    unsigned rowsStamp_ = ~0u;
    int topRow_ = 0;
    bool updatingScrollBar_ = false;
    POINT doubleClickAt_{-1, -1};
};
