/*
 * Holds the list classes. TList keeps raw pointers with bounds checks. TStrings builds every
 * general string operation (replacing, moving, name=value access, text and delimited conversion,
 * stream and file loading) on a few virtual primitives such as Get, Insert, Delete, GetObject and
 * PutObject. TStringList stores text with an optional object per item; it can keep itself sorted
 * under a duplicates policy and can own and delete its objects. Batches run between BeginUpdate
 * and EndUpdate, mostly through TUpdateScope, and while the update count is above zero TStringList
 * raises no change events.
 */
#include "toolkit/core/Lists.h"

#include <algorithm>

#include "toolkit/core/Streams.h"
#include "toolkit/core/SysUtils.h"
#include "toolkit/core/UpdateScope.h"

void ListIndexError(int index) { throw EListError(Format(L"List index out of bounds (%d)", index)); }

// ---- TList ----------------------------------------------------------------------

void TList::Check(int index, int limit) const {
    // limit is Count() for reads and writes, and Count() + 1 for Insert, which lets the index
    // equal the count and so append.
    if (index < 0 || index >= limit) ListIndexError(index);
}

void* TList::Items(int index) const {
    Check(index, Count());
    return items_[static_cast<size_t>(index)];
}

void TList::SetItem(int index, void* item) {
    Check(index, Count());
    items_[static_cast<size_t>(index)] = item;
}

int TList::Add(void* item) {
    items_.push_back(item);
    return Count() - 1;
}

void TList::Insert(int index, void* item) {
    Check(index, Count() + 1);
    items_.insert(items_.begin() + index, item);
}

void TList::Delete(int index) {
    Check(index, Count());
    items_.erase(items_.begin() + index);
}

int TList::Remove(void* item) {
    int index = IndexOf(item);
    if (index >= 0) Delete(index);
    return index;
}

int TList::IndexOf(void* item) const {
    auto it = std::find(items_.begin(), items_.end(), item);
    return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

void TList::Exchange(int a, int b) {
    Check(a, Count());
    Check(b, Count());
    std::swap(items_[static_cast<size_t>(a)], items_[static_cast<size_t>(b)]);
}

void TList::Move(int from, int to) {
    if (from == to) return;
    void* item = Items(from);
    // to must name an existing place; after the erase the item is inserted there, so Move(0, 2) on
    // [a,b,c] gives [b,c,a].
    Check(to, Count());
    items_.erase(items_.begin() + from);
    items_.insert(items_.begin() + to, item);
}

// ---- TStrings ---------------------------------------------------------------------

void TStrings::Put(int index, const std::wstring& s) {
    // The object is read before Delete drops the item and is given back to the new string, so the
    // replacement keeps it; the update scope makes the pair count as one change.
    TObject* object = GetObject(index);
    TUpdateScope update(*this);
    Delete(index);
    InsertObject(index, s, object);
    update.End();
}

// The base stores no objects: reads give null and writes are ignored unless a descendant overrides
// both.
TObject* TStrings::GetObject(int) const { return nullptr; }

void TStrings::PutObject(int, TObject*) {}

void TStrings::InsertObject(int index, const std::wstring& s, TObject* object) {
    Insert(index, s);
    PutObject(index, object);
}

int TStrings::Add(const std::wstring& s) {
    int index = Count();
    Insert(index, s);
    return index;
}

int TStrings::AddObject(const std::wstring& s, TObject* object) {
    int index = Add(s);
    PutObject(index, object);
    return index;
}

int TStrings::CompareStrings(const std::wstring& a, const std::wstring& b) const { return AnsiCompareText(a, b); }

int TStrings::IndexOf(const std::wstring& s) const {
    for (int i = 0; i < Count(); ++i)
        if (CompareStrings(Get(i), s) == 0) return i;
    return -1;
}

int TStrings::IndexOfName(const std::wstring& name) const {
    for (int i = 0; i < Count(); ++i) {
        std::wstring line = Get(i);
        size_t p = line.find(NameValueSeparator);
        // Only the text before the first separator is compared, so a line without a separator
        // never matches.
        if (p != std::wstring::npos && CompareStrings(line.substr(0, p), name) == 0) return i;
    }
    return -1;
}

int TStrings::IndexOfObject(const TObject* object) const {
    for (int i = 0; i < Count(); ++i)
        if (GetObject(i) == object) return i;
    return -1;
}

void TStrings::AddStrings(const TStrings& strings) {
    TUpdateScope update(*this);
    for (int i = 0; i < strings.Count(); ++i) AddObject(strings.Get(i), strings.GetObject(i));
    update.End();
}

void TStrings::Move(int from, int to) {
    if (from == to) return;
    TUpdateScope update(*this);
    std::wstring s = Get(from);
    TObject* object = GetObject(from);
    Delete(from);
    InsertObject(to, s, object);
    update.End();
}

void TStrings::Exchange(int a, int b) {
    TUpdateScope update(*this);
    std::wstring sa = Get(a);
    TObject* oa = GetObject(a);
    // Put keeps the object already at its index, so the explicit PutObject calls are what swap the
    // objects.
    Put(a, Get(b));
    PutObject(a, GetObject(b));
    Put(b, sa);
    PutObject(b, oa);
    update.End();
}

std::wstring TStrings::Names(int index) const {
    std::wstring line = Get(index);
    size_t p = line.find(NameValueSeparator);
    // Both split at the first separator: "a=b=c" has name "a" and value "b=c", and a line without
    // a separator has an empty name and an empty value.
    return p == std::wstring::npos ? std::wstring() : line.substr(0, p);
}

std::wstring TStrings::ValueFromIndex(int index) const {
    std::wstring line = Get(index);
    size_t p = line.find(NameValueSeparator);
    return p == std::wstring::npos ? std::wstring() : line.substr(p + 1);
}

std::wstring TStrings::Values(const std::wstring& name) const {
    int i = IndexOfName(name);
    return i < 0 ? std::wstring() : ValueFromIndex(i);
}

void TStrings::SetValue(const std::wstring& name, const std::wstring& value) {
    int i = IndexOfName(name);
    // An empty value removes the name's line instead of storing "name=".
    if (!value.empty()) {
        std::wstring line = name + NameValueSeparator + value;
        if (i < 0)
            Add(line);
        else
            Put(i, line);
    } else if (i >= 0) {
        Delete(i);
    }
}

std::wstring TStrings::Text() const {
    std::wstring text;
    // Every line gets CR LF, the last one too, so ["a"] gives "a\r\n" and an empty list gives
    // empty text.
    for (int i = 0; i < Count(); ++i) text += Get(i) + L"\r\n";
    return text;
}

void TStrings::SetText(const std::wstring& text) {
    TUpdateScope update(*this);
    Clear();
    size_t i = 0;
    while (i < text.size()) {
        size_t start = i;
        while (i < text.size() && text[i] != L'\r' && text[i] != L'\n') ++i;
        Add(text.substr(start, i - start));
        // CR, LF and CR LF each end a line, and a line end at the very end adds no empty line, so
        // "a\r\n\r\nb" gives "a", "", "b".
        if (i < text.size() && text[i] == L'\r') ++i;
        if (i < text.size() && text[i] == L'\n') ++i;
    }
    update.End();
}

std::wstring TStrings::DelimitedText() const {
    std::wstring out;
    for (int i = 0; i < Count(); ++i) {
        std::wstring s = Get(i);
        // A lone empty item is quoted so that it reads back as one item rather than none.
        bool quote = s.empty() && Count() == 1;
        for (wchar_t c : s)
            if (c == QuoteChar || c == Delimiter || (!StrictDelimiter && c <= L' ')) quote = true;
        if (quote) {
            std::wstring q(1, QuoteChar);
            for (wchar_t c : s) {
                q.push_back(c);
                // Quote characters inside an item are doubled: with comma and double quote, c"d is
                // written as "c""d".
                if (c == QuoteChar) q.push_back(c);
            }
            q.push_back(QuoteChar);
            s = q;
        }
        if (i > 0) out.push_back(Delimiter);
        out += s;
    }
    return out;
}

void TStrings::SetDelimitedText(const std::wstring& text) {
    TUpdateScope update(*this);
    Clear();
    size_t i = 0;
    auto skipBlanks = [&] {
        if (!StrictDelimiter)
            while (i < text.size() && text[i] > 0 && text[i] <= L' ') ++i;
    };
    skipBlanks();
    while (i < text.size()) {
        std::wstring item;
        if (text[i] == QuoteChar) {
            ++i;
            while (i < text.size()) {
                if (text[i] == QuoteChar) {
                    // A doubled quote stands for one quote; a single quote closes the item, and
                    // any text after it starts the next item.
                    if (i + 1 < text.size() && text[i + 1] == QuoteChar) {
                        item.push_back(QuoteChar);
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item.push_back(text[i++]);
            }
        } else {
            // An unquoted item runs to the delimiter or, outside strict mode, to the first blank,
            // so "a b" splits into two items.
            while (i < text.size() && text[i] != Delimiter && (StrictDelimiter || text[i] > L' '))
                item.push_back(text[i++]);
        }
        Add(item);
        skipBlanks();
        if (i < text.size() && text[i] == Delimiter) {
            ++i;
            skipBlanks();
            // A delimiter at the end adds an empty item, so "a," gives "a" and ""; "a,,b" gives
            // "a", "", "b" through the loop.
            if (i >= text.size()) Add(L"");
        }
    }
    update.End();
}

std::wstring TStrings::CommaText() const {
    // The settings are switched for the call and then put back, which needs a const_cast because
    // this method is const.
    TStrings* self = const_cast<TStrings*>(this);
    wchar_t d = Delimiter, q = QuoteChar;
    bool strict = StrictDelimiter;
    self->Delimiter = L',';
    self->QuoteChar = L'"';
    self->StrictDelimiter = false;
    std::wstring text = DelimitedText();
    self->Delimiter = d;
    self->QuoteChar = q;
    self->StrictDelimiter = strict;
    return text;
}

void TStrings::SetCommaText(const std::wstring& text) {
    wchar_t d = Delimiter, q = QuoteChar;
    bool strict = StrictDelimiter;
    Delimiter = L',';
    QuoteChar = L'"';
    StrictDelimiter = false;
    SetDelimitedText(text);
    Delimiter = d;
    QuoteChar = q;
    StrictDelimiter = strict;
}

void TStrings::LoadFromStream(TStream& stream, TTextEncoding encoding) {
    int64_t size = stream.Size() - stream.Position();
    // Reads from the current position to the end; a position past the end reads nothing.
    std::string bytes(static_cast<size_t>(std::max<int64_t>(size, 0)), '\0');
    if (!bytes.empty()) stream.ReadBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
    SetText(DecodeText(bytes, encoding));
}

void TStrings::SaveToStream(TStream& stream, TTextEncoding encoding) const {
    std::string bytes = EncodeText(Text(), encoding);
    if (!bytes.empty()) stream.WriteBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
}

void TStrings::LoadFromFile(const std::wstring& fileName, TTextEncoding encoding) {
    TFileStream stream(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(stream, encoding);
}

void TStrings::SaveToFile(const std::wstring& fileName, TTextEncoding encoding) const {
    TFileStream stream(fileName, fmCreate);
    SaveToStream(stream, encoding);
}

void TStrings::BeginUpdate() {
    // Only the outermost BeginUpdate and EndUpdate reach SetUpdateState, and extra EndUpdate calls
    // at zero are ignored.
    if (updateCount_++ == 0) SetUpdateState(true);
}

void TStrings::EndUpdate() {
    if (updateCount_ > 0 && --updateCount_ == 0) SetUpdateState(false);
}

void TStrings::SetUpdateState(bool) {}

void TStrings::Assign(const TPersistent* source) {
    if (auto* strings = dynamic_cast<const TStrings*>(source)) {
        // Assigning a list to itself must return here, or the Clear would empty the source too.
        if (strings == this) return;
        TUpdateScope update(*this);
        Clear();
        NameValueSeparator = strings->NameValueSeparator;
        Delimiter = strings->Delimiter;
        QuoteChar = strings->QuoteChar;
        StrictDelimiter = strings->StrictDelimiter;
        AddStrings(*strings);
        update.End();
        return;
    }
    TPersistent::Assign(source);
}

bool TStrings::Equals(const TStrings& other) const {
    if (Count() != other.Count()) return false;
    // Texts compare exactly, case included, and objects are not compared.
    for (int i = 0; i < Count(); ++i)
        if (Get(i) != other.Get(i)) return false;
    return true;
}

// ---- TStringList -------------------------------------------------------------------

TStringList::~TStringList() {
    OnChange = nullptr;
    OnChanging = nullptr;
    // With ownsObjects_ set, every item's object is deleted along with the list.
    if (ownsObjects_)
        for (Item& item : items_) delete item.object;
}

void TStringList::Check(int index) const {
    if (index < 0 || index >= Count()) ListIndexError(index);
}

std::wstring TStringList::Get(int index) const {
    Check(index);
    return items_[static_cast<size_t>(index)].text;
}

void TStringList::Put(int index, const std::wstring& s) {
    // A sorted list refuses in-place replacement, since the new text could break the order; an
    // unsorted item keeps its object.
    if (sorted_) throw EListError(L"Operation not allowed on sorted list");
    Check(index);
    Changing();
    items_[static_cast<size_t>(index)].text = s;
    Changed();
}

TObject* TStringList::GetObject(int index) const {
    Check(index);
    return items_[static_cast<size_t>(index)].object;
}

void TStringList::PutObject(int index, TObject* object) {
    Check(index);
    Changing();
    items_[static_cast<size_t>(index)].object = object;
    Changed();
}

int TStringList::Add(const std::wstring& s) {
    int index;
    if (!sorted_) {
        index = Count();
    } else if (Find(s, index)) {
        switch (duplicates_) {
            case dupIgnore: return index;
            case dupError: throw EListError(L"String list does not allow duplicates");
            case dupAccept: break;
        }
    }
    InsertItem(index, s, nullptr);
    return index;
}

// The object variants go through the virtual Add and Insert, so that a
// derived list sees every string that enters it.
int TStringList::AddObject(const std::wstring& s, TObject* object) {
    TUpdateScope update(*this);
    int index;
    int before = Count();
    index = Add(s);
    // Comparing the counts shows whether Add really added; when dupIgnore returned an existing
    // item, that item's object is left alone, and a null object is never written.
    if (Count() > before && object) PutObject(index, object);
    update.End();
    return index;
}

void TStringList::Insert(int index, const std::wstring& s) {
    if (sorted_) throw EListError(L"Operation not allowed on sorted list");
    if (index < 0 || index > Count()) ListIndexError(index);
    InsertItem(index, s, nullptr);
}

void TStringList::InsertObject(int index, const std::wstring& s, TObject* object) {
    TUpdateScope update(*this);
    Insert(index, s);
    if (object) PutObject(index, object);
    update.End();
}

void TStringList::InsertItem(int index, const std::wstring& s, TObject* object) {
    Changing();
    items_.insert(items_.begin() + index, Item{s, object});
    Changed();
}

void TStringList::Delete(int index) {
    Check(index);
    Changing();
    TObject* object = items_[static_cast<size_t>(index)].object;
    items_.erase(items_.begin() + index);
    // The object is deleted only after the item has left the list, so the list never holds a
    // deleted pointer.
    if (ownsObjects_) delete object;
    Changed();
}

void TStringList::Clear() {
    if (items_.empty()) return;
    Changing();
    std::vector<Item> old;
    // The items are swapped out first, so the list is already empty when owned objects are
    // deleted; an empty list returns without raising any events.
    old.swap(items_);
    if (ownsObjects_)
        for (Item& item : old) delete item.object;
    Changed();
}

int TStringList::IndexOf(const std::wstring& s) const {
    if (!sorted_) return TStrings::IndexOf(s);
    int index;
    return Find(s, index) ? index : -1;
}

void TStringList::Exchange(int a, int b) {
    Check(a);
    Check(b);
    Changing();
    std::swap(items_[static_cast<size_t>(a)], items_[static_cast<size_t>(b)]);
    Changed();
}

int TStringList::CompareStrings(const std::wstring& a, const std::wstring& b) const {
    return caseSensitive_ ? AnsiCompareStr(a, b) : AnsiCompareText(a, b);
}

bool TStringList::Find(const std::wstring& s, int& index) const {
    // Binary search over the sorted items; on a miss, index is where s would go. Looking for "c"
    // in ["a","b","d"]: mid 1 is smaller, so lo becomes 2; mid 2 is larger, so hi becomes 1; index
    // is 2.
    int lo = 0, hi = Count() - 1;
    bool found = false;
    while (lo <= hi) {
        int mid = (lo + hi) / 2;
        int c = CompareStrings(items_[static_cast<size_t>(mid)].text, s);
        if (c < 0) {
            lo = mid + 1;
        } else {
            hi = mid - 1;
            if (c == 0) {
                found = true;
                // With duplicates accepted, the search keeps going left to the first equal item;
                // otherwise it stops at the equal item it hit.
                if (duplicates_ != dupAccept) lo = mid;
            }
        }
    }
    index = lo;
    return found;
}

void TStringList::CustomSort(TStringListSortCompare compare) {
    if (Count() < 2) return;
    Changing();
    // Sort positions first: the compare function reads the list by index.
    std::vector<int> order(items_.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    // Positions are sorted while the items are still in place, and equal items keep their old
    // order.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return compare(this, a, b) < 0; });
    std::vector<Item> sorted;
    sorted.reserve(items_.size());
    for (int i : order) sorted.push_back(std::move(items_[static_cast<size_t>(i)]));
    items_.swap(sorted);
    Changed();
}

void TStringList::Sort() {
    if (Count() < 2) return;
    Changing();
    std::stable_sort(items_.begin(), items_.end(),
                     [this](const Item& a, const Item& b) { return CompareStrings(a.text, b.text) < 0; });
    Changed();
}

void TStringList::SetSorted(bool value) {
    if (sorted_ == value) return;
    // Turning sorting on sorts first; turning it off keeps the current order.
    if (value) Sort();
    sorted_ = value;
}

void TStringList::SetCaseSensitive(bool value) {
    if (caseSensitive_ == value) return;
    caseSensitive_ = value;
    // The order depends on the comparison, so a sorted list is sorted again.
    if (sorted_) Sort();
}

void TStringList::SetUpdateState(bool updating) {
    // Reached only through the outermost BeginUpdate and EndUpdate; edits in between raise no
    // events because Changing and Changed check the update count.
    if (updating)
        Changing();
    else
        Changed();
}

void TStringList::Changed() {
    // Events are raised only outside an update, and only when a handler is set.
    if (UpdateCount() == 0 && OnChange) OnChange(this);
}

void TStringList::Changing() {
    if (UpdateCount() == 0 && OnChanging) OnChanging(this);
}
