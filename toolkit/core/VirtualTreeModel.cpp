// Node storage, walks, selection, focus and sorting of the virtual tree.
#include "toolkit/core/VirtualTreeModel.h"

#include <algorithm>

namespace {

// The default factory: nodes without a record.
std::unique_ptr<TVirtualNode> MakePlainNode() { return std::make_unique<TVirtualNode>(); }

}  // namespace

// Until SetNodeDataType runs, dataType_ is null, so GetNodeData of any type throws, because a
// tag's address is never null.
TBaseVirtualTree::TBaseVirtualTree() : factory_(&MakePlainNode), dataType_(nullptr) {}

TBaseVirtualTree::~TBaseVirtualTree() = default;

void TBaseVirtualTree::SetNodeFactory(NodeFactory factory, const void* dataType) {
    // An empty top level means the tree has no nodes at all, so no node of the old type can
    // survive the change.
    if (!root_.children_.empty())
        throw EInvalidOperation(L"The node data type can only change while the tree is empty");
    factory_ = factory;
    dataType_ = dataType;
}

void TBaseVirtualTree::CheckDataType(const void* dataType) const {
    if (dataType != dataType_) throw EInvalidOperation(L"The tree's nodes carry another data type");
}

// ---- building and removing ---------------------------------------------------

PVirtualNode TBaseVirtualTree::AddChild(PVirtualNode parent) {
    TVirtualNode* p = ParentOrRoot(parent);
    std::unique_ptr<TVirtualNode> node = factory_();
    node->parent_ = p;
    // The new node goes to the end, so its index equals the old child count.
    node->index_ = p->ChildCount();
    PVirtualNode result = node.get();
    p->children_.push_back(std::move(node));
    // The stamp moves before Changed, so a view that reacts to TreeChanged already sees the new
    // structure.
    StructureChanged();
    Changed();
    return result;
}

namespace {

// Walks up through Parent(), which is null for a top-level node, so the root itself is never
// reached; a null node gives false.
bool IsInSubtree(const TVirtualNode* node, const TVirtualNode* top) {
    for (const TVirtualNode* n = node; n; n = n->Parent())
        if (n == top) return true;
    return false;
}

}  // namespace

void TBaseVirtualTree::FreeSubtree(PVirtualNode node) {
    // Children first and in reverse, so OnFreeNode runs bottom-up, last child first, before the
    // parent's own call.
    for (auto it = node->children_.rbegin(); it != node->children_.rend(); ++it) FreeSubtree(it->get());
    OnFreeNode(this, node);
}

void TBaseVirtualTree::DeleteNode(PVirtualNode node) {
    // The root and a node without a parent are ignored.
    if (!node || node == &root_ || !node->parent_) return;
    TVirtualNode* parent = node->parent_;
    // Focus and selection are cleared when they sit anywhere in the removed subtree, before any
    // handler runs.
    const bool lostFocus = IsInSubtree(focused_, node);
    if (lostFocus) focused_ = nullptr;
    if (IsInSubtree(selected_, node)) selected_ = nullptr;
    // Unlinked first, so the tree is whole while the handlers run and the
    // records go even when one of them throws.
    const auto at = parent->children_.begin() + node->index_;
    std::unique_ptr<TVirtualNode> owned = std::move(*at);
    parent->children_.erase(at);
    // Later siblings move up: deleting index 1 of four children leaves indexes 0, 1 and 2.
    for (int i = node->index_; i < parent->ChildCount(); ++i) parent->children_[i]->index_ = i;
    StructureChanged();
    FreeSubtree(owned.get());
    // Records are destroyed only after every OnFreeNode call has run.
    owned.reset();
    // The focus event fires only once the subtree is gone, and only when focus was inside it.
    if (lostFocus) OnFocusChanged(this, nullptr);
    Changed();
}

void TBaseVirtualTree::Clear() {
    const bool lostFocus = focused_ != nullptr;
    focused_ = nullptr;
    selected_ = nullptr;
    // The whole top level is taken out at once; clear() leaves the root's list empty whatever
    // state the move left it in.
    std::vector<std::unique_ptr<TVirtualNode>> nodes = std::move(root_.children_);
    root_.children_.clear();
    StructureChanged();
    // Same order as DeleteNode: last top-level node first, each subtree bottom-up.
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) FreeSubtree(it->get());
    nodes.clear();
    if (lostFocus) OnFocusChanged(this, nullptr);
    Changed();
}

void TBaseVirtualTree::SetRootNodeCount(int count) {
    // Zero or a negative count empties the tree in one Clear; on an empty tree the loops below do
    // nothing.
    if (count <= 0 && RootNodeCount() > 0) {
        Clear();
        return;
    }
    while (RootNodeCount() > count) DeleteNode(root_.children_.back().get());
    while (RootNodeCount() < count) AddChild(nullptr);
}

int TBaseVirtualTree::GetNodeLevel(PVirtualNode node) const {
    int level = -1;
    // Counts the node and its ancestors below the root: a top-level node gives 0, its child 1; a
    // null node gives -1, raised to 0.
    for (PVirtualNode n = node; n; n = n->Parent()) ++level;
    return std::max(level, 0);
}

// ---- walks --------------------------------------------------------------------

PVirtualNode TBaseVirtualTree::GetFirst() const { return GetFirstChild(nullptr); }

PVirtualNode TBaseVirtualTree::GetLast() const {
    const TVirtualNode* n = &root_;
    while (!n->children_.empty()) n = n->children_.back().get();
    // The deepest last descendant; null when the tree is empty.
    return n == &root_ ? nullptr : const_cast<PVirtualNode>(n);
}

PVirtualNode TBaseVirtualTree::GetNext(PVirtualNode node) const {
    if (!node) return nullptr;
    // Pre-order: the first child, else the next sibling of the node or of its nearest ancestor
    // that has one.
    if (!node->children_.empty()) return node->children_.front().get();
    for (TVirtualNode* n = node; n && n != &root_; n = n->parent_)
        if (PVirtualNode sibling = GetNextSibling(n)) return sibling;
    return nullptr;
}

PVirtualNode TBaseVirtualTree::GetPrevious(PVirtualNode node) const {
    if (!node || !node->parent_) return nullptr;
    TVirtualNode* parent = node->parent_;
    // A first child's predecessor is its parent, except at the top level, where there is none.
    if (node->index_ == 0) return parent == &root_ ? nullptr : parent;
    // Otherwise the deepest last descendant of the previous sibling.
    TVirtualNode* n = parent->children_[node->index_ - 1].get();
    while (!n->children_.empty()) n = n->children_.back().get();
    return n;
}

PVirtualNode TBaseVirtualTree::GetFirstChild(PVirtualNode parent) const {
    const TVirtualNode* p = parent ? parent : &root_;
    return p->children_.empty() ? nullptr : p->children_.front().get();
}

PVirtualNode TBaseVirtualTree::GetNextSibling(PVirtualNode node) const {
    if (!node || !node->parent_) return nullptr;
    const auto& siblings = node->parent_->children_;
    const size_t next = static_cast<size_t>(node->index_) + 1;
    return next < siblings.size() ? siblings[next].get() : nullptr;
}

bool TBaseVirtualTree::IsShown(PVirtualNode node) const {
    // A missing parent means the root or a detached node, neither of which is a row.
    if (!node || !node->visible_ || !node->parent_) return false;
    // Parent() stops below the root, so the root's own flags never matter.
    for (PVirtualNode p = node->Parent(); p; p = p->Parent())
        if (!p->visible_ || !p->expanded_) return false;
    return true;
}

PVirtualNode TBaseVirtualTree::GetFirstVisible() const {
    PVirtualNode n = GetFirst();
    while (n && !IsShown(n)) n = GetNextVisible(n);
    return n;
}

PVirtualNode TBaseVirtualTree::GetNextVisible(PVirtualNode node) const {
    if (!node) return nullptr;
    // Below a shown, expanded node comes its first child; everything else
    // continues after the node's own subtree, which is not shown.
    auto past = [this](PVirtualNode n) -> PVirtualNode {
        for (TVirtualNode* m = n; m && m != &root_; m = m->parent_)
            if (PVirtualNode sibling = GetNextSibling(m)) return sibling;
        return nullptr;
    };
    // Descends only into a node that is itself shown; under a hidden or collapsed node nothing is
    // shown.
    PVirtualNode n =
        (node->expanded_ && !node->children_.empty() && IsShown(node)) ? node->children_.front().get() : past(node);
    while (n && !IsShown(n)) n = past(n);
    return n;
}

PVirtualNode TBaseVirtualTree::GetPreviousVisible(PVirtualNode node) const {
    PVirtualNode n = GetPrevious(node);
    while (n && !IsShown(n)) n = GetPrevious(n);
    return n;
}

// ---- flags, selection and focus --------------------------------------------------

void TBaseVirtualTree::SetIsVisible(PVirtualNode node, bool visible) {
    if (!node || node->visible_ == visible) return;
    node->visible_ = visible;
    StructureChanged();
    Changed();
}

void TBaseVirtualTree::SetExpanded(PVirtualNode node, bool expanded) {
    if (!node || node->expanded_ == expanded) return;
    node->expanded_ = expanded;
    StructureChanged();
    Changed();
}

void TBaseVirtualTree::SetSelected(PVirtualNode node, bool selected) {
    if (!node || node->selected_ == selected) return;
    if (selected) {
        // Single selection: the old selected node loses its flag.
        if (selected_) selected_->selected_ = false;
        selected_ = node;
    } else if (selected_ == node) {
        selected_ = nullptr;
    }
    node->selected_ = selected;
    Changed();
}

void TBaseVirtualTree::SetFocusedNode(PVirtualNode node) {
    if (node == focused_) return;
    // The field is set before Changed and the event, so handlers read the new FocusedNode.
    focused_ = node;
    Changed();
    OnFocusChanged(this, node);
}

std::wstring TBaseVirtualTree::Text(PVirtualNode node, int column) {
    std::wstring text;
    if (node) OnGetText(this, node, column, text);
    return text;
}

// ---- sorting -----------------------------------------------------------------------

void TBaseVirtualTree::SortChildren(TVirtualNode* parent, int column, TSortDirection direction) {
    auto& kids = parent->children_;
    const size_t n = kids.size();
    // a and b are the two buffers the passes copy between.
    std::vector<TVirtualNode*> a(n), b(n);
    for (size_t i = 0; i < n; ++i) a[i] = kids[i].get();
    // True when `right` must come before `left`.
    auto before = [&](TVirtualNode* left, TVirtualNode* right) {
        int result = 0;
        OnCompareNodes(this, left, right, column, result);
        // Ascending puts right first on a positive result, descending on a negative one; zero
        // keeps left first, which makes the sort stable.
        return direction == sdDescending ? result < 0 : result > 0;
    };
    // A bottom-up merge sort: stable, and it never compares a node with
    // itself nor reads outside the runs, whatever the handler answers.
    for (size_t width = 1; width < n; width *= 2) {
        // Merges neighbouring runs of length width; with five nodes the passes use widths 1, 2 and
        // 4, and a short final run is clamped by std::min.
        for (size_t lo = 0; lo < n; lo += 2 * width) {
            const size_t mid = std::min(lo + width, n), hi = std::min(lo + 2 * width, n);
            size_t i = lo, j = mid, k = lo;
            while (i < mid && j < hi) b[k++] = before(a[i], a[j]) ? a[j++] : a[i++];
            while (i < mid) b[k++] = a[i++];
            while (j < hi) b[k++] = a[j++];
        }
        // After each pass a holds the merged runs.
        a.swap(b);
    }
    // Only now, with every comparison done, does the tree change.
    std::vector<std::unique_ptr<TVirtualNode>> sorted(n);
    // index_ still holds each node's old position, which finds its owner in kids; the indexes are
    // renumbered after the swap.
    for (size_t k = 0; k < n; ++k) sorted[k] = std::move(kids[static_cast<size_t>(a[k]->index_)]);
    kids.swap(sorted);
    for (size_t k = 0; k < n; ++k) kids[k]->index_ = static_cast<int>(k);
}

void TBaseVirtualTree::SortTree(int column, TSortDirection direction) {
    // Without a comparison handler nothing changes and nothing is reported.
    if (!OnCompareNodes) return;
    std::vector<TVirtualNode*> parents;
    // Parents are collected before any reordering; the walk includes hidden and collapsed nodes,
    // and a node with fewer than two children needs no sort.
    if (root_.ChildCount() > 1) parents.push_back(&root_);
    for (PVirtualNode n = GetFirst(); n; n = GetNext(n))
        if (n->ChildCount() > 1) parents.push_back(n);
    for (TVirtualNode* p : parents) SortChildren(p, column, direction);
    StructureChanged();
    Changed();
}

void TBaseVirtualTree::SetSortColumn(int column) {
    if (column == sortColumn_) return;
    sortColumn_ = column;
    Changed();
}

void TBaseVirtualTree::SetSortDirection(TSortDirection direction) {
    if (direction == sortDirection_) return;
    sortDirection_ = direction;
    Changed();
}

void TBaseVirtualTree::CycleSortColumn(int column) {
    if (column != sortColumn_) {
        sortColumn_ = column;
        sortDirection_ = sdAscending;
    } else if (sortDirection_ == sdAscending) {
        sortDirection_ = sdDescending;
    } else {
        // The third click on the same column ends sorting; SortTree still runs with NoColumn as
        // its column.
        sortColumn_ = NoColumn;
        sortDirection_ = sdAscending;
    }
    // SortTree does nothing without OnCompareNodes, and Changed reports the new sort state either
    // way.
    SortTree(sortColumn_, sortDirection_);
    Changed();
}

// ---- updates -------------------------------------------------------------------------

void TBaseVirtualTree::EndUpdate() {
    // An EndUpdate without a BeginUpdate is ignored.
    if (updateCount_ == 0) return;
    // Only the outermost EndUpdate fires, and then only one TreeChanged for all changes made
    // inside the update.
    if (--updateCount_ == 0 && changedInUpdate_) {
        changedInUpdate_ = false;
        TreeChanged();
    }
}

// Moves inside updates as well; being unsigned, it wraps instead of overflowing.
void TBaseVirtualTree::StructureChanged() { ++structureStamp_; }

void TBaseVirtualTree::Changed() {
    if (updateCount_ > 0)
        changedInUpdate_ = true;
    else
        TreeChanged();
}
