// The virtual tree's columns and header. The header is a WC_HEADER child
// window of the tree; the tree paints its items (the background through the
// owner's event, then caption and sort mark) and turns its clicks and width
// changes into column events.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "toolkit/core/Events.h"
#include "toolkit/core/VirtualTreeModel.h"
#include "toolkit/graphics/Canvas.h"
#include "toolkit/graphics/GraphicsObjects.h"
#include "toolkit/windows/ControlTypes.h"

class TVirtualStringTree;
class TVTHeader;

class TVirtualTreeColumn {
public:
    TVirtualTreeColumn(TVTHeader* header, int index) : header_(header), index_(index) {}
    int Index() const { return index_; }
    const std::wstring& Text() const { return text_; }
    void SetText(const std::wstring& text);
    int Width() const { return width_; }
    void SetWidth(int width);
    // A hidden column has no header item and no cells.
    bool Visible() const { return visible_; }
    void SetVisible(bool visible);

private:
    friend class TVTHeader;
    TVTHeader* header_;
    int index_;
    std::wstring text_;
    int width_ = 50;
    bool visible_ = true;
};

class TVirtualTreeColumns {
public:
    explicit TVirtualTreeColumns(TVTHeader* header) : header_(header) {}
    int Count() const { return static_cast<int>(items_.size()); }
    // Raises EListError for an index out of range.
    TVirtualTreeColumn* Items(int index) const;
    TVirtualTreeColumn* Add();

private:
    TVTHeader* header_;
    std::vector<std::unique_ptr<TVirtualTreeColumn>> items_;
};

struct TVTHeaderHitInfo {
    int Column = NoColumn;
    TMouseButton Button = mbLeft;
    TShiftState Shift;
};

using TVTHeaderClickEvent = TEvent<TVTHeader*, const TVTHeaderHitInfo&>;
// Paints the background of a column's header item, or with NoColumn the
// space right of the last column.
using TVTHeaderPaintEvent = TEvent<TVTHeader*, TCanvas*, const RECT&, int>;

class TVTHeader {
public:
    explicit TVTHeader(TVirtualStringTree* tree);
    ~TVTHeader();
    TVTHeader(const TVTHeader&) = delete;
    TVTHeader& operator=(const TVTHeader&) = delete;

    TVirtualStringTree* TreeView() const { return tree_; }
    TVirtualTreeColumns* Columns() { return &columns_; }
    int Height() const { return height_; }
    void SetHeight(int height);
    TFont* Font() const { return font_.get(); }
    // The header window; null while the tree has none.
    HWND Handle() const { return wnd_; }

    // The tree's side.
    void CreateWnd(HWND parent);
    void ForgetWnd() { wnd_ = nullptr; }
    void Layout(int width);
    bool HandleNotify(const NMHDR* hdr, LRESULT& result);
    void ColumnsChanged();
    void Invalidate();

private:
    void FontChanged(TObject* sender);
    void RebuildItems();
    int ItemColumn(int item) const;
    void PaintItem(HDC dc, const RECT& rect, int column);
    void PaintBackground(HDC dc, const RECT& rect, int column);
    void Click(int item, TMouseButton button);

    TVirtualStringTree* tree_;
    TVirtualTreeColumns columns_{this};
    std::unique_ptr<TFont> font_;
    int height_ = 24;
    HWND wnd_ = nullptr;
    bool rebuilding_ = false;
};
