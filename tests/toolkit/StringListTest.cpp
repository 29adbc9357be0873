/*
 * Tests TStringList and TList. Lookups ignore case unless CaseSensitive is set. Sorted lists keep
 * their order under each duplicates rule. Comma, delimited and multi-line text are parsed and
 * rebuilt, and name=value lines are read and edited. Change events are held between BeginUpdate
 * and EndUpdate. A subclass logs its overrides to show that operations called through the TStrings
 * base reach them. Further cases cover owned objects being freed, round trips through file
 * encodings, and TList bounds checks.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/Scratch.h"
#include "toolkit/core/Lists.h"
#include "toolkit/core/Streams.h"

TEST(StringList, CaseInsensitiveByDefault) {
    TStringList list;
    list.Add(L"Alpha");
    list.Add(L"beta");
    EXPECT_FALSE(list.CaseSensitive());
    EXPECT_EQ(0, list.IndexOf(L"ALPHA"));
    EXPECT_EQ(1, list.IndexOf(L"Beta"));
    list.SetCaseSensitive(true);
    EXPECT_EQ(-1, list.IndexOf(L"ALPHA"));
    EXPECT_EQ(0, list.IndexOf(L"Alpha"));
}

TEST(StringList, SortedFindAndDuplicates) {
    TStringList list;
    list.SetSorted(true);
    // The default duplicates rule is dupIgnore, and comparison ignores case, so "apple" counts as
    // a copy of "Apple" and is not added.
    for (const wchar_t* s : {L"pear", L"Apple", L"fig", L"apple", L"banana"}) list.Add(s);
    // dupIgnore: "apple" was dropped as a duplicate of "Apple".
    ASSERT_EQ(4, list.Count());
    EXPECT_EQ(L"Apple", list[0]);
    EXPECT_EQ(L"banana", list[1]);
    EXPECT_EQ(L"pear", list[3]);
    int index = -1;
    EXPECT_TRUE(list.Find(L"FIG", index));
    EXPECT_EQ(2, index);
    EXPECT_FALSE(list.Find(L"cherry", index));
    // When Find misses, it reports where the string would go: "cherry" sorts between banana (1)
    // and fig (2), so the index is 2.
    EXPECT_EQ(2, index);  // where it would go
    // Inserting at a chosen position is refused on a sorted list, since it could break the order.
    EXPECT_THROW(list.Insert(0, L"x"), EListError);

    list.SetDuplicates(dupError);
    // Under dupError, a string equal to an entry apart from case throws.
    EXPECT_THROW(list.Add(L"PEAR"), EListError);

    // dupAccept keeps every entry; the window list of the styled menus relies on it.
    TStringList windows;
    windows.SetSorted(true);
    windows.SetDuplicates(dupAccept);
    windows.Add(L"b");
    windows.Add(L"a");
    windows.Add(L"b");
    windows.Add(L"B");
    EXPECT_EQ(4, windows.Count());
    EXPECT_EQ(L"a", windows[0]);
    EXPECT_TRUE(windows.Find(L"b", index));
    // The list is a, b, b, B; Find lands on the first of the three equal entries.
    EXPECT_EQ(1, index);  // the first of the equal entries
}

TEST(StringList, SortingAnUnsortedListAndCustomOrder) {
    TStringList list;
    list.SetCommaText(L"c,a,B");
    // Turning sorting on reorders the existing items, ignoring case, into a, B, c.
    list.SetSorted(true);
    EXPECT_EQ(L"a,B,c", list.CommaText());
    TStringList numbers;
    numbers.SetCommaText(L"10,9,100");
    // The comparator returns the numeric difference, so "10,9,100" becomes 9, 10, 100 instead of
    // the text order.
    numbers.CustomSort([](TStringList* l, int a, int b) {
        return static_cast<int>(std::stol(l->Get(a)) - std::stol(l->Get(b)));
    });
    EXPECT_EQ(L"9,10,100", numbers.CommaText());
}

TEST(StringList, NameValuePairs) {
    TStringList list;
    list.Add(L"Color=red");
    list.Add(L"size=10");
    list.Add(L"plain line");
    list.Add(L"empty=");
    EXPECT_EQ(1, list.IndexOfName(L"SIZE"));
    EXPECT_EQ(L"red", list.Values(L"color"));
    // A line without '=' has no name, so both Values and Names give an empty string for it.
    EXPECT_EQ(L"", list.Values(L"plain line"));
    EXPECT_EQ(L"Color", list.Names(0));
    EXPECT_EQ(L"", list.Names(2));
    EXPECT_EQ(L"10", list.ValueFromIndex(1));
    list.SetValue(L"size", L"12");
    EXPECT_EQ(L"size=12", list[1]);
    list.SetValue(L"new", L"v");
    EXPECT_EQ(L"new=v", list[4]);
    // Setting an empty value removes the whole line.
    list.SetValue(L"Color", L"");
    EXPECT_EQ(-1, list.IndexOfName(L"Color"));
}

TEST(StringList, TextSplitsEveryLineBreakKind) {
    TStringList list;
    // CR LF, LF and CR each count as one line break, and "\r\n\r\n" gives an empty line. Text
    // joins the lines with CR LF and adds one after the last line as well.
    list.SetText(L"a\r\nb\nc\rd\r\n\r\ne");
    EXPECT_EQ((std::vector<std::wstring>{L"a", L"b", L"c", L"d", L"", L"e"}),
              (std::vector<std::wstring>{list[0], list[1], list[2], list[3], list[4], list[5]}));
    EXPECT_EQ(L"a\r\nb\r\nc\r\nd\r\n\r\ne\r\n", list.Text());
    list.SetDelimitedText(L"\"x y\",z,\"q\"\"r\"");
    ASSERT_EQ(3, list.Count());
    EXPECT_EQ(L"x y", list[0]);
    EXPECT_EQ(L"q\"r", list[2]);
    // CommaText quotes the items that hold a space or a quote and doubles inner quotes, but leaves
    // "z" bare.
    EXPECT_EQ(L"\"x y\",z,\"q\"\"r\"", list.CommaText());
}

TEST(StringList, ChangeEventsAreHeldDuringUpdates) {
    struct Counter {
        int changes = 0;
        void Changed(TObject*) { ++changes; }
    } counter;
    TStringList list;
    list.OnChange = TNotifyEvent::Of<&Counter::Changed>(&counter);
    list.Add(L"a");
    EXPECT_EQ(1, counter.changes);
    list.BeginUpdate();
    list.Add(L"b");
    list.Add(L"c");
    list.Delete(0);
    EXPECT_EQ(1, counter.changes);
    // The three changes made during the update are reported as one event, so the count goes from 1
    // to 2.
    list.EndUpdate();
    EXPECT_EQ(2, counter.changes);
    TStringList copy;
    copy.Assign(&list);
    EXPECT_TRUE(copy.Equals(list));
}

namespace {
// A list that keeps its own index of the strings, the way a hashed list
// does: every change has to come through its overrides.
class TIndexedList : public TStringList {
public:
    // A log of every override call, in order, checked against the calls the TStrings base makes.
    std::vector<std::wstring> calls;
    int Add(const std::wstring& s) override {
        calls.push_back(L"Add " + s);
        return TStringList::Add(s);
    }
    void Insert(int index, const std::wstring& s) override {
        calls.push_back(L"Insert " + s);
        TStringList::Insert(index, s);
    }
    void Delete(int index) override {
        calls.push_back(L"Delete");
        TStringList::Delete(index);
    }
    void Clear() override {
        calls.push_back(L"Clear");
        TStringList::Clear();
    }
    int IndexOf(const std::wstring& s) const override {
        // IndexOf is const, so the log can only be written through a const_cast.
        const_cast<TIndexedList*>(this)->calls.push_back(L"IndexOf " + s);
        return TStringList::IndexOf(s);
    }
    void Put(int index, const std::wstring& s) override {
        calls.push_back(L"Put " + s);
        TStringList::Put(index, s);
    }
};
}  // namespace

TEST(StringList, DerivedListsSeeEveryChangeThroughTheVirtualHooks) {
    TIndexedList list;
    TStrings& base = list;
    base.SetText(L"a\nb");
    base.SetValue(L"a", L"1");  // not a name=value line: appended
    base.AddObject(L"c", nullptr);
    base.Move(0, 1);
    base.Assign(&list);  // assigning to itself does nothing
    TStringList other;
    other.Add(L"z");
    base.Assign(&other);
    // Trace: SetText clears the list and adds a and b. SetValue appends "a=1" because no line is
    // named "a". AddObject goes through Add. Move is a Delete followed by an Insert. Assigning the
    // list to itself makes no calls, and assigning the other list clears and then adds z.
    EXPECT_EQ((std::vector<std::wstring>{L"Clear", L"Add a", L"Add b", L"Add a=1", L"Add c", L"Delete",
                                         L"Insert a", L"Clear", L"Add z"}),
              list.calls);
    list.calls.clear();
    EXPECT_EQ(0, base.IndexOf(L"z"));
    EXPECT_EQ((std::vector<std::wstring>{L"IndexOf z"}), list.calls);
}

TEST(StringList, OwnedObjectsAreDeleted) {
    struct TTracked : TObject {
        int* deaths;
        explicit TTracked(int* d) : deaths(d) {}
        ~TTracked() override { ++*deaths; }
    };
    int deaths = 0;
    {
        TStringList list;
        list.SetOwnsObjects(true);
        // With OwnsObjects set, Delete frees the object at that index, and the list's destructor
        // frees the other two, for 3 in all.
        list.AddObject(L"a", new TTracked(&deaths));
        list.AddObject(L"b", new TTracked(&deaths));
        list.AddObject(L"c", new TTracked(&deaths));
        list.Delete(1);
        EXPECT_EQ(1, deaths);
    }
    EXPECT_EQ(3, deaths);
}

TEST(StringList, FilesInEachEncodingRoundTrip) {
    ScratchDir dir;
    TStringList list;
    list.Add(L"caf\u00e9");
    list.Add(L"\u043f\u0440\u0438\u0432\u0435\u0442");
    for (TTextEncoding e : {TTextEncoding::Utf8, TTextEncoding::Utf16LE}) {
        list.SaveToFile(dir / L"l.txt", e);
        TStringList back;
        // Each encoding is written with its byte-order mark, so loading needs no encoding
        // argument.
        back.LoadFromFile(dir / L"l.txt");  // the byte-order mark tells the encoding
        EXPECT_TRUE(back.Equals(list));
    }
    TStringList ansi;
    ansi.Add(L"caf\u00e9");
    ansi.SaveToFile(dir / L"a.txt");
    TMemoryStream raw;
    raw.LoadFromFile(dir / L"a.txt");
    // The default save writes code page 1252 with no mark. The 4 characters of "café" take one
    // byte each, plus CR LF, for 6 bytes, and the fourth byte holds the é.
    EXPECT_EQ(6, raw.Size());  // "café" in code page 1252 and CR LF
    EXPECT_EQ('\xE9', static_cast<char*>(raw.Memory())[3]);
}

TEST(List, PointersAndBounds) {
    int a = 1, b = 2, c = 3;
    TList list;
    list.Add(&a);
    list.Add(&c);
    list.Insert(1, &b);
    EXPECT_EQ(3, list.Count());
    EXPECT_EQ(&b, list.Items(1));
    EXPECT_EQ(2, list.IndexOf(&c));
    // Remove returns the index the pointer had, or -1 when it is no longer there. Items and Delete
    // throw EListError for an index out of range.
    EXPECT_EQ(0, list.Remove(&a));
    EXPECT_EQ(-1, list.Remove(&a));
    EXPECT_THROW(list.Items(2), EListError);
    EXPECT_THROW(list.Delete(-1), EListError);
    list.Delete(0);
    EXPECT_EQ(&c, list.Items(0));
}
