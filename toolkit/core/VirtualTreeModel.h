// The model half of the virtual tree: nodes that carry one row record each,
// walks in tree order, a visible flag, the selected and the focused node,
// sorting through a comparison event, and the header's sort state with its
// three-state click. It needs no window, so list logic can be tested alone;
// the view (toolkit/windows/VirtualTrees.h) derives from it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "toolkit/core/Events.h"
#include "toolkit/core/Object.h"

constexpr int NoColumn = -1;
enum TSortDirection { sdAscending, sdDescending };

class TBaseVirtualTree;

// One row. Only the tree creates and destroys nodes; callers hold plain
// pointers that stay valid until the node is deleted.
class TVirtualNode {
public:
    TVirtualNode() = default;
    virtual ~TVirtualNode() = default;
    TVirtualNode(const TVirtualNode&) = delete;
    TVirtualNode& operator=(const TVirtualNode&) = delete;

    // The parent row; null for a top-level row.
    TVirtualNode* Parent() const { return parent_ && parent_->parent_ ? parent_ : nullptr; }
    // Position among the siblings, from 0, in the current order.
    int Index() const { return index_; }
    int ChildCount() const { return static_cast<int>(children_.size()); }

protected:
    virtual void* Data() { return nullptr; }

private:
    friend class TBaseVirtualTree;
    TVirtualNode* parent_ = nullptr;
    std::vector<std::unique_ptr<TVirtualNode>> children_;
    int index_ = 0;
    bool visible_ = true;
    bool expanded_ = false;
    bool selected_ = false;
};
using PVirtualNode = TVirtualNode*;

namespace detail {
template <class T>
struct NodeDataTag {
    static constexpr char id = 0;
};

template <class T>
class TVirtualNodeOf : public TVirtualNode {
public:
    T data{};

protected:
    void* Data() override { return &data; }
};

template <class T>
std::unique_ptr<TVirtualNode> MakeNodeOf() {
    return std::make_unique<TVirtualNodeOf<T>>();
}
}  // namespace detail

// Result < 0 when node1 comes first in ascending order, > 0 when node2 does.
using TVTCompareEvent = TEvent<TBaseVirtualTree*, PVirtualNode, PVirtualNode, int, int&>;
// A node is about to be destroyed; its record is still intact.
using TVTFreeNodeEvent = TEvent<TBaseVirtualTree*, PVirtualNode>;
// The focused node changed (null: no node is focused any more).
using TVTFocusChangeEvent = TEvent<TBaseVirtualTree*, PVirtualNode>;
using TVSTGetTextEvent = TEvent<TBaseVirtualTree*, PVirtualNode, int, std::wstring&>;

class TBaseVirtualTree {
public:
    TBaseVirtualTree();
    // Destroys the nodes and their records without firing OnFreeNode: the
    // handlers' owners may already be gone.
    virtual ~TBaseVirtualTree();
    TBaseVirtualTree(const TBaseVirtualTree&) = delete;
    TBaseVirtualTree& operator=(const TBaseVirtualTree&) = delete;

    // The record type every node carries; only while the tree is empty.
    template <class T>
    void SetNodeDataType() {
        SetNodeFactory(&detail::MakeNodeOf<T>, &detail::NodeDataTag<T>::id);
    }
    // The node's record; null for a null node. Asking for another type than
    // the tree carries raises EInvalidOperation.
    template <class T>
    T* GetNodeData(PVirtualNode node) const {
        if (!node) return nullptr;
        CheckDataType(&detail::NodeDataTag<T>::id);
        return static_cast<T*>(NodeData(node));
    }

    // Building and removing. A null parent means the top level.
    PVirtualNode AddChild(PVirtualNode parent);
    // Removes the node with its children: OnFreeNode for each (children
    // first, last child first), then the records are destroyed.
    void DeleteNode(PVirtualNode node);
    void Clear();
    int RootNodeCount() const { return root_.ChildCount(); }
    // Adds empty top-level nodes or deletes them from the end.
    void SetRootNodeCount(int count);
    int GetNodeLevel(PVirtualNode node) const;

    // Walks in tree order, depth first, hidden and collapsed nodes included.
    PVirtualNode GetFirst() const;
    PVirtualNode GetLast() const;
    PVirtualNode GetNext(PVirtualNode node) const;
    PVirtualNode GetPrevious(PVirtualNode node) const;
    PVirtualNode GetFirstChild(PVirtualNode parent) const;
    PVirtualNode GetNextSibling(PVirtualNode node) const;
    // The same over the rows that are shown: visible, under visible and
    // expanded parents.
    PVirtualNode GetFirstVisible() const;
    PVirtualNode GetNextVisible(PVirtualNode node) const;
    PVirtualNode GetPreviousVisible(PVirtualNode node) const;
    bool IsShown(PVirtualNode node) const;

    bool IsVisible(PVirtualNode node) const { return node && node->visible_; }
    void SetIsVisible(PVirtualNode node, bool visible);
    bool Expanded(PVirtualNode node) const { return node && node->expanded_; }
    void SetExpanded(PVirtualNode node, bool expanded);

    // One node at most is selected; selecting a node unselects the other.
    bool Selected(PVirtualNode node) const { return node && node->selected_; }
    void SetSelected(PVirtualNode node, bool selected);
    PVirtualNode FocusedNode() const { return focused_; }
    void SetFocusedNode(PVirtualNode node);

    // The cell text from OnGetText; empty without a handler.
    std::wstring Text(PVirtualNode node, int column);

    // Sorts the children of every node by OnCompareNodes (ascending order;
    // descending reverses it). Equal nodes keep their order, and a handler
    // that contradicts itself gives some order, never a broken tree.
    void SortTree(int column, TSortDirection direction);
    int SortColumn() const { return sortColumn_; }
    void SetSortColumn(int column);
    TSortDirection SortDirection() const { return sortDirection_; }
    void SetSortDirection(TSortDirection direction);
    // A header click on a column: another column becomes the sort column,
    // ascending; the ascending sort column turns descending; the descending
    // one leaves sorting (no column, ascending). Then the tree is re-sorted.
    void CycleSortColumn(int column);

    void BeginUpdate() { ++updateCount_; }
    void EndUpdate();
    int UpdateCount() const { return updateCount_; }

    TVTCompareEvent OnCompareNodes;
    TVTFreeNodeEvent OnFreeNode;
    TVTFocusChangeEvent OnFocusChanged;
    TVSTGetTextEvent OnGetText;

protected:
    // Something shown changed; called at once, or at the last EndUpdate.
    virtual void TreeChanged() {}
    // Counts every change of the shown rows (nodes, order, visibility,
    // expansion), also inside an update, so a view's row cache never
    // outlives a node.
    unsigned StructureStamp() const { return structureStamp_; }

private:
    using NodeFactory = std::unique_ptr<TVirtualNode> (*)();
    void SetNodeFactory(NodeFactory factory, const void* dataType);
    void CheckDataType(const void* dataType) const;
    static void* NodeData(PVirtualNode node) { return node->Data(); }
    TVirtualNode* ParentOrRoot(PVirtualNode parent) { return parent ? parent : &root_; }
    void FreeSubtree(PVirtualNode node);
    void SortChildren(TVirtualNode* parent, int column, TSortDirection direction);
    void StructureChanged();
    void Changed();

    TVirtualNode root_;
    NodeFactory factory_;
    const void* dataType_;
    PVirtualNode focused_ = nullptr;
    PVirtualNode selected_ = nullptr;
    int sortColumn_ = NoColumn;
    TSortDirection sortDirection_ = sdAscending;
    int updateCount_ = 0;
    bool changedInUpdate_ = false;
    unsigned structureStamp_ = 0;
};

// A headless tree over row records of type T.
template <class T>
class TVirtualTreeModel : public TBaseVirtualTree {
public:
    TVirtualTreeModel() { SetNodeDataType<T>(); }
    T* GetNodeData(PVirtualNode node) const { return TBaseVirtualTree::GetNodeData<T>(node); }
};
