// The virtual tree's model without a window: walks, visibility, deletion
// with its free events, selection and focus, sorting and the header's
// three-state sort click.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "toolkit/core/UpdateScope.h"
#include "toolkit/core/VirtualTreeModel.h"

namespace {

struct Row {
    std::wstring name;
    int sortIndex = 0;
    int number = 0;
    int* destroyed = nullptr;
    ~Row() {
        if (destroyed) ++*destroyed;
    }
};

// A model that records its events. The test tree:
//   A (a1, a2), B, C (c1)
class Recorder {
public:
    explicit Recorder(TVirtualTreeModel<Row>& tree) : tree_(tree) {
        tree.OnFreeNode = TVTFreeNodeEvent::Of<&Recorder::Freed>(this);
        tree.OnFocusChanged = TVTFocusChangeEvent::Of<&Recorder::Focused>(this);
        tree.OnGetText = TVSTGetTextEvent::Of<&Recorder::GetText>(this);
    }
    void Freed(TBaseVirtualTree*, PVirtualNode node) {
        freed += (freed.empty() ? L"" : L",") + tree_.GetNodeData(node)->name;
        if (throwOnFree == tree_.GetNodeData(node)->name) throw EInvalidOperation(L"free failed");
    }
    void Focused(TBaseVirtualTree*, PVirtualNode node) {
        focus += (focus.empty() ? L"" : L",") + (node ? tree_.GetNodeData(node)->name : std::wstring(L"-"));
    }
    void GetText(TBaseVirtualTree*, PVirtualNode node, int column, std::wstring& text) {
        text = column == 0 ? tree_.GetNodeData(node)->name : std::to_wstring(tree_.GetNodeData(node)->number);
    }
    std::wstring freed, focus, throwOnFree;

private:
    TVirtualTreeModel<Row>& tree_;
};

class VirtualTreeModelTest : public ::testing::Test {
protected:
    PVirtualNode Add(PVirtualNode parent, const std::wstring& name, int number = 0) {
        PVirtualNode node = tree.AddChild(parent);
        Row* row = tree.GetNodeData(node);
        row->name = name;
        row->sortIndex = ++loaded;
        row->number = number;
        row->destroyed = &destroyed;
        return node;
    }
    void BuildSample() {
        A = Add(nullptr, L"A");
        a1 = Add(A, L"a1");
        a2 = Add(A, L"a2");
        B = Add(nullptr, L"B");
        C = Add(nullptr, L"C");
        c1 = Add(C, L"c1");
    }
    PVirtualNode Find(const std::wstring& name) {
        for (PVirtualNode n = tree.GetFirst(); n; n = tree.GetNext(n))
            if (tree.GetNodeData(n)->name == name) return n;
        return nullptr;
    }
    // Names in a walk, joined by commas.
    template <class First, class Next>
    std::wstring Walk(First first, Next next) {
        std::wstring s;
        for (PVirtualNode n = first(); n; n = next(n)) s += (s.empty() ? L"" : L",") + tree.GetNodeData(n)->name;
        return s;
    }
    std::wstring Forward() {
        return Walk([&] { return tree.GetFirst(); }, [&](PVirtualNode n) { return tree.GetNext(n); });
    }
    std::wstring Backward() {
        return Walk([&] { return tree.GetLast(); }, [&](PVirtualNode n) { return tree.GetPrevious(n); });
    }
    std::wstring Shown() {
        return Walk([&] { return tree.GetFirstVisible(); }, [&](PVirtualNode n) { return tree.GetNextVisible(n); });
    }
    std::wstring ShownBackward() {
        PVirtualNode last = nullptr;
        for (PVirtualNode n = tree.GetFirstVisible(); n; n = tree.GetNextVisible(n)) last = n;
        return Walk([&] { return last; }, [&](PVirtualNode n) { return tree.GetPreviousVisible(n); });
    }

    int destroyed = 0;
    int loaded = 0;
    TVirtualTreeModel<Row> tree;
    Recorder recorder{tree};
    PVirtualNode A = nullptr, a1 = nullptr, a2 = nullptr, B = nullptr, C = nullptr, c1 = nullptr;
};

TEST_F(VirtualTreeModelTest, WalksGoDepthFirstBothWaysWithLinksAndLevels) {
    BuildSample();
    EXPECT_EQ(Forward(), L"A,a1,a2,B,C,c1");
    EXPECT_EQ(Backward(), L"c1,C,B,a2,a1,A");
    EXPECT_EQ(tree.RootNodeCount(), 3);
    EXPECT_EQ(tree.GetFirstChild(nullptr), A);
    EXPECT_EQ(tree.GetNextSibling(A), B);
    EXPECT_EQ(tree.GetNextSibling(C), nullptr);
    EXPECT_EQ(tree.GetFirstChild(A), a1);
    EXPECT_EQ(tree.GetNextSibling(a1), a2);
    EXPECT_EQ(tree.GetFirstChild(B), nullptr);
    EXPECT_EQ(a2->Parent(), A);
    EXPECT_EQ(A->Parent(), nullptr);
    EXPECT_EQ(a2->Index(), 1);
    EXPECT_EQ(C->Index(), 2);
    EXPECT_EQ(A->ChildCount(), 2);
    EXPECT_EQ(tree.GetNodeLevel(A), 0);
    EXPECT_EQ(tree.GetNodeLevel(c1), 1);
    // The ends and a null node.
    EXPECT_EQ(tree.GetPrevious(A), nullptr);
    EXPECT_EQ(tree.GetNext(c1), nullptr);
    EXPECT_EQ(tree.GetNext(nullptr), nullptr);
    EXPECT_EQ(tree.GetNodeData(nullptr), nullptr);
}

TEST_F(VirtualTreeModelTest, AnEmptyTreeHasNoNodesToWalk) {
    EXPECT_EQ(tree.GetFirst(), nullptr);
    EXPECT_EQ(tree.GetLast(), nullptr);
    EXPECT_EQ(tree.GetFirstVisible(), nullptr);
    EXPECT_EQ(tree.FocusedNode(), nullptr);
}

struct ShownCase {
    const wchar_t* expanded;  // names of expanded nodes
    const wchar_t* hidden;    // names of nodes with the visible flag off
    const wchar_t* shown;
};

class ShownRowsTest : public VirtualTreeModelTest, public ::testing::WithParamInterface<ShownCase> {};

std::vector<std::wstring> Names(const std::wstring& list) {
    std::vector<std::wstring> names;
    size_t start = 0;
    while (start < list.size()) {
        size_t end = list.find(L',', start);
        if (end == std::wstring::npos) end = list.size();
        names.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    return names;
}

TEST_P(ShownRowsTest, VisibleWalkFollowsFlagsAndExpansion) {
    BuildSample();
    for (auto& n : Names(GetParam().expanded)) tree.SetExpanded(Find(n), true);
    for (auto& n : Names(GetParam().hidden)) tree.SetIsVisible(Find(n), false);
    EXPECT_EQ(Shown(), GetParam().shown);
    std::wstring reversed;
    auto names = Names(GetParam().shown);
    for (auto it = names.rbegin(); it != names.rend(); ++it) reversed += (reversed.empty() ? L"" : L",") + *it;
    EXPECT_EQ(ShownBackward(), reversed);
    // The plain walk ignores both.
    EXPECT_EQ(Forward(), L"A,a1,a2,B,C,c1");
}

const ShownCase kShownCases[] = {
    {L"", L"", L"A,B,C"},
    {L"A", L"", L"A,a1,a2,B,C"},
    {L"A,C", L"", L"A,a1,a2,B,C,c1"},
    {L"A,C", L"a1", L"A,a2,B,C,c1"},
    {L"A,C", L"A", L"B,C,c1"},  // a hidden parent takes its children along
    {L"A,C", L"B,c1", L"A,a1,a2,C"},
    {L"C", L"A,B,C", L""},
};

INSTANTIATE_TEST_SUITE_P(Cases, ShownRowsTest, ::testing::ValuesIn(kShownCases));

struct DeleteCase {
    const wchar_t* action;
    const wchar_t* freed;  // OnFreeNode order
    const wchar_t* remaining;
};

class DeleteTest : public VirtualTreeModelTest, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(DeleteTest, FreesEachRecordChildrenFirstAndKeepsTheRestLinked) {
    BuildSample();
    const std::wstring action = GetParam().action;
    if (action == L"clear")
        tree.Clear();
    else if (action == L"root count 1")
        tree.SetRootNodeCount(1);
    else if (action == L"root count 0")
        tree.SetRootNodeCount(0);
    else
        tree.DeleteNode(Find(action));
    EXPECT_EQ(recorder.freed, GetParam().freed);
    EXPECT_EQ(Forward(), GetParam().remaining);
    EXPECT_EQ(destroyed, static_cast<int>(Names(GetParam().freed).size()));
    // Indexes follow the new positions.
    for (PVirtualNode n = tree.GetFirst(); n; n = tree.GetNext(n)) {
        PVirtualNode first = tree.GetFirstChild(n->Parent());
        int index = 0;
        for (PVirtualNode s = first; s && s != n; s = tree.GetNextSibling(s)) ++index;
        EXPECT_EQ(n->Index(), index);
    }
}

const DeleteCase kDeleteCases[] = {
    {L"a1", L"a1", L"A,a2,B,C,c1"},
    {L"A", L"a2,a1,A", L"B,C,c1"},
    {L"B", L"B", L"A,a1,a2,C,c1"},
    {L"c1", L"c1", L"A,a1,a2,B,C"},
    {L"clear", L"c1,C,B,a2,a1,A", L""},
    {L"root count 1", L"c1,C,B", L"A,a1,a2"},
    {L"root count 0", L"c1,C,B,a2,a1,A", L""},
};

INSTANTIATE_TEST_SUITE_P(Cases, DeleteTest, ::testing::ValuesIn(kDeleteCases));

TEST_F(VirtualTreeModelTest, RootNodeCountAddsEmptyRecords) {
    tree.SetRootNodeCount(3);
    EXPECT_EQ(tree.RootNodeCount(), 3);
    EXPECT_EQ(tree.GetNodeData(tree.GetLast())->name, L"");
}

TEST_F(VirtualTreeModelTest, DeletingTheFocusedSubtreeDropsFocusAndSelectionAfterTheFrees) {
    BuildSample();
    tree.SetSelected(a1, true);
    tree.SetFocusedNode(a1);
    tree.DeleteNode(B);
    EXPECT_EQ(tree.FocusedNode(), a1);
    tree.DeleteNode(A);
    EXPECT_EQ(tree.FocusedNode(), nullptr);
    EXPECT_EQ(recorder.focus, L"a1,-");
    EXPECT_EQ(recorder.freed, L"B,a2,a1,A");
    // Clearing a tree without focus tells nobody.
    tree.Clear();
    EXPECT_EQ(recorder.focus, L"a1,-");
}

TEST_F(VirtualTreeModelTest, AFreeHandlerThatThrowsStillLeavesTheNodeGone) {
    BuildSample();
    recorder.throwOnFree = L"a1";
    EXPECT_THROW(tree.DeleteNode(A), EInvalidOperation);
    EXPECT_EQ(Forward(), L"B,C,c1");
    EXPECT_EQ(destroyed, 3);
}

TEST_F(VirtualTreeModelTest, DestroyingTheTreeReleasesRecordsWithoutEvents) {
    int count = 0;
    bool fired = false;
    struct Flag {
        bool* fired;
        void Freed(TBaseVirtualTree*, PVirtualNode) { *fired = true; }
    } flag{&fired};
    {
        TVirtualTreeModel<Row> other;
        other.OnFreeNode = TVTFreeNodeEvent::Of<&Flag::Freed>(&flag);
        other.GetNodeData(other.AddChild(other.AddChild(nullptr)))->destroyed = &count;
        other.GetNodeData(other.GetFirst())->destroyed = &count;
    }
    EXPECT_FALSE(fired);
    EXPECT_EQ(count, 2);
}

TEST_F(VirtualTreeModelTest, NodeDataTypeIsCheckedAndFixedOnceNodesExist) {
    BuildSample();
    EXPECT_THROW(tree.TBaseVirtualTree::GetNodeData<int>(A), EInvalidOperation);
    EXPECT_THROW(tree.SetNodeDataType<int>(), EInvalidOperation);
    tree.Clear();
    tree.SetNodeDataType<int>();
    *tree.TBaseVirtualTree::GetNodeData<int>(tree.AddChild(nullptr)) = 7;
    EXPECT_EQ(*tree.TBaseVirtualTree::GetNodeData<int>(tree.GetFirst()), 7);
}

TEST_F(VirtualTreeModelTest, OneNodeIsSelectedAndFocusChangesAreReportedOnce) {
    BuildSample();
    tree.SetSelected(A, true);
    tree.SetSelected(c1, true);
    EXPECT_FALSE(tree.Selected(A));
    EXPECT_TRUE(tree.Selected(c1));
    tree.SetSelected(c1, false);
    EXPECT_FALSE(tree.Selected(c1));
    tree.SetFocusedNode(B);
    tree.SetFocusedNode(B);
    tree.SetFocusedNode(nullptr);
    EXPECT_EQ(recorder.focus, L"B,-");
}

TEST_F(VirtualTreeModelTest, TextComesFromTheGetTextEvent) {
    BuildSample();
    tree.GetNodeData(B)->number = 42;
    EXPECT_EQ(tree.Text(B, 0), L"B");
    EXPECT_EQ(tree.Text(B, 1), L"42");
    EXPECT_EQ(tree.Text(nullptr, 0), L"");
}

// ---- sorting ------------------------------------------------------------------------

// Like the journal: no column is load order (never equal), column 0 the
// text, column 1 a number that repeats.
struct Sorter {
    TVirtualTreeModel<Row>* tree;
    int calls = 0;
    int throwAfter = -1;
    void Compare(TBaseVirtualTree*, PVirtualNode n1, PVirtualNode n2, int column, int& result) {
        if (++calls == throwAfter) throw EInvalidOperation(L"compare failed");
        const Row* r1 = tree->GetNodeData(n1);
        const Row* r2 = tree->GetNodeData(n2);
        switch (column) {
            case NoColumn: result = r1->sortIndex > r2->sortIndex ? 1 : -1; break;
            case 0: result = r1->name.compare(r2->name); break;
            case 1: result = (r1->number > r2->number) - (r1->number < r2->number); break;
            default: result = 0;
        }
    }
};

class SortingTest : public VirtualTreeModelTest {
protected:
    void SetUp() override {
        sorter.tree = &tree;
        tree.OnCompareNodes = TVTCompareEvent::Of<&Sorter::Compare>(&sorter);
        // Load order d, b, e, a, c; numbers 2, 1, 2, 1, 3.
        Add(nullptr, L"d", 2);
        PVirtualNode b = Add(nullptr, L"b", 1);
        Add(nullptr, L"e", 2);
        Add(nullptr, L"a", 1);
        Add(nullptr, L"c", 3);
        Add(b, L"b2");
        Add(b, L"b1");
    }
    std::wstring Top() {
        std::wstring s;
        for (PVirtualNode n = tree.GetFirstChild(nullptr); n; n = tree.GetNextSibling(n))
            s += (s.empty() ? L"" : L",") + tree.GetNodeData(n)->name;
        return s;
    }
    Sorter sorter;
};

struct SortCase {
    int column;
    TSortDirection direction;
    const wchar_t* order;
};

class SortCasesTest : public SortingTest, public ::testing::WithParamInterface<SortCase> {};

TEST_P(SortCasesTest, SortsEveryLevelAndKeepsEqualRowsInOrder) {
    tree.SortTree(GetParam().column, GetParam().direction);
    EXPECT_EQ(Top(), GetParam().order);
    for (PVirtualNode n = tree.GetFirstChild(nullptr); n; n = tree.GetNextSibling(n))
        EXPECT_EQ(tree.GetNodeData(n)->name, Names(GetParam().order)[static_cast<size_t>(n->Index())]);
}

const SortCase kSortCases[] = {
    {0, sdAscending, L"a,b,c,d,e"},         {0, sdDescending, L"e,d,c,b,a"},
    {1, sdAscending, L"b,a,d,e,c"},  // equal numbers keep load order
    {1, sdDescending, L"c,d,e,b,a"},        {NoColumn, sdAscending, L"d,b,e,a,c"},
    {NoColumn, sdDescending, L"c,a,e,b,d"},
};

INSTANTIATE_TEST_SUITE_P(Cases, SortCasesTest, ::testing::ValuesIn(kSortCases));

TEST_F(SortingTest, ChildrenAreSortedToo) {
    tree.SortTree(0, sdAscending);
    PVirtualNode b = Find(L"b");
    EXPECT_EQ(tree.GetNodeData(tree.GetFirstChild(b))->name, L"b1");
    tree.SortTree(NoColumn, sdAscending);
    EXPECT_EQ(tree.GetNodeData(tree.GetFirstChild(b))->name, L"b2");
}

TEST_F(SortingTest, AComparisonThatThrowsLeavesTheOrderAlone) {
    sorter.throwAfter = 3;
    EXPECT_THROW(tree.SortTree(0, sdAscending), EInvalidOperation);
    EXPECT_EQ(Top(), L"d,b,e,a,c");
    EXPECT_EQ(Forward(), L"d,b,b2,b1,e,a,c");
}

// A handler that answers "less" for every pair (itself included) is no
// ordering at all; the sort must still end with every node in place.
TEST_F(SortingTest, AnInconsistentComparisonNeverBreaksTheTree) {
    struct Liar {
        void Compare(TBaseVirtualTree*, PVirtualNode, PVirtualNode, int, int& result) { result = 1; }
    } liar;
    tree.OnCompareNodes = TVTCompareEvent::Of<&Liar::Compare>(&liar);
    for (int i = 0; i < 200; ++i) Add(nullptr, L"x" + std::to_wstring(i));
    tree.SortTree(0, sdAscending);
    tree.SortTree(0, sdDescending);
    EXPECT_EQ(tree.RootNodeCount(), 205);
    int count = 0;
    for (PVirtualNode n = tree.GetFirstChild(nullptr); n; n = tree.GetNextSibling(n)) EXPECT_EQ(n->Index(), count++);
    EXPECT_EQ(count, 205);
}

TEST_F(SortingTest, WithoutAComparisonNothingMoves) {
    tree.OnCompareNodes = nullptr;
    tree.SortTree(0, sdAscending);
    EXPECT_EQ(Top(), L"d,b,e,a,c");
}

TEST_F(SortingTest, HeaderClicksCycleAscendingDescendingAndNone) {
    struct Step {
        int click;
        int column;
        TSortDirection direction;
        const wchar_t* order;
    };
    const Step steps[] = {
        {0, 0, sdAscending, L"a,b,c,d,e"},        {0, 0, sdDescending, L"e,d,c,b,a"},
        {0, NoColumn, sdAscending, L"d,b,e,a,c"},  // the third click: load order again
        {1, 1, sdAscending, L"b,a,d,e,c"},        {0, 0, sdAscending, L"a,b,c,d,e"},  // another column starts ascending
        {0, 0, sdDescending, L"e,d,c,b,a"},       {1, 1, sdAscending, L"b,a,e,d,c"},  // ties keep the current order
    };
    for (const Step& s : steps) {
        tree.CycleSortColumn(s.click);
        EXPECT_EQ(tree.SortColumn(), s.column);
        EXPECT_EQ(tree.SortDirection(), s.direction);
        EXPECT_EQ(Top(), s.order);
    }
}

// ---- updates ------------------------------------------------------------------------

class CountingTree : public TVirtualTreeModel<Row> {
public:
    int changes = 0;

protected:
    void TreeChanged() override { ++changes; }
};

TEST(VirtualTreeUpdateTest, ChangesInsideAnUpdateAreReportedOnceAtItsEnd) {
    CountingTree tree;
    tree.AddChild(nullptr);
    EXPECT_EQ(tree.changes, 1);
    {
        TUpdateScope<TBaseVirtualTree> outer(tree);
        {
            TUpdateScope<TBaseVirtualTree> inner(tree);
            for (int i = 0; i < 100; ++i) tree.AddChild(tree.GetFirst());
            tree.SortTree(0, sdAscending);
            tree.Clear();
        }
        EXPECT_EQ(tree.changes, 1);
    }
    EXPECT_EQ(tree.changes, 2);
    // An update without a change reports nothing; a stray EndUpdate is harmless.
    tree.BeginUpdate();
    tree.EndUpdate();
    tree.EndUpdate();
    EXPECT_EQ(tree.changes, 2);
    EXPECT_EQ(tree.UpdateCount(), 0);
}

}  // namespace
