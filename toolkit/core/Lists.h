// TList (pointers) and the string lists.
#pragma once

#include <string>
#include <vector>

#include "toolkit/core/Events.h"
#include "toolkit/core/Persistent.h"
#include "toolkit/core/TextEncoding.h"

class TStream;

// A list of untyped pointers.
class TList : public TObject {
public:
    int Count() const { return static_cast<int>(items_.size()); }
    void* Items(int index) const;
    void SetItem(int index, void* item);
    int Add(void* item);
    void Insert(int index, void* item);
    void Delete(int index);
    // Index of the removed item, -1 when absent.
    int Remove(void* item);
    int IndexOf(void* item) const;
    void Clear() { items_.clear(); }
    void Exchange(int a, int b);
    void Move(int from, int to);
    void* First() const { return Items(0); }
    void* Last() const { return Items(Count() - 1); }

private:
    void Check(int index, int limit) const;
    std::vector<void*> items_;
};

[[noreturn]] void ListIndexError(int index);

// An abstract list of strings, each with an object. Descendants store them.
class TStrings : public TPersistent {
public:
    virtual int Count() const = 0;
    virtual std::wstring Get(int index) const = 0;
    virtual void Put(int index, const std::wstring& s);
    virtual TObject* GetObject(int index) const;
    virtual void PutObject(int index, TObject* object);
    virtual void Insert(int index, const std::wstring& s) = 0;
    virtual void InsertObject(int index, const std::wstring& s, TObject* object);
    virtual void Delete(int index) = 0;
    virtual void Clear() = 0;
    virtual int Add(const std::wstring& s);
    virtual int AddObject(const std::wstring& s, TObject* object);
    virtual int IndexOf(const std::wstring& s) const;
    virtual int IndexOfName(const std::wstring& name) const;
    int IndexOfObject(const TObject* object) const;
    void AddStrings(const TStrings& strings);
    void Move(int from, int to);
    virtual void Exchange(int a, int b);

    std::wstring Strings(int index) const { return Get(index); }
    std::wstring operator[](int index) const { return Get(index); }
    TObject* Objects(int index) const { return GetObject(index); }

    // Lines of the form name=value.
    std::wstring Names(int index) const;
    std::wstring ValueFromIndex(int index) const;
    std::wstring Values(const std::wstring& name) const;
    // An empty value deletes the line.
    void SetValue(const std::wstring& name, const std::wstring& value);
    wchar_t NameValueSeparator = L'=';

    // Every line followed by CR LF; setting splits at CR LF, CR or LF.
    std::wstring Text() const;
    virtual void SetText(const std::wstring& text);
    // Quoted, separator-delimited lines ("a b","c").
    std::wstring DelimitedText() const;
    void SetDelimitedText(const std::wstring& text);
    std::wstring CommaText() const;
    void SetCommaText(const std::wstring& text);
    wchar_t Delimiter = L',';
    wchar_t QuoteChar = L'"';
    bool StrictDelimiter = false;

    void LoadFromStream(TStream& stream, TTextEncoding encoding = TTextEncoding::Ansi);
    void SaveToStream(TStream& stream, TTextEncoding encoding = TTextEncoding::Ansi) const;
    void LoadFromFile(const std::wstring& fileName, TTextEncoding encoding = TTextEncoding::Ansi);
    void SaveToFile(const std::wstring& fileName, TTextEncoding encoding = TTextEncoding::Ansi) const;

    void BeginUpdate();
    void EndUpdate();
    int UpdateCount() const { return updateCount_; }

    void Assign(const TPersistent* source) override;
    bool Equals(const TStrings& other) const;

protected:
    // Called when the first BeginUpdate starts and the last EndUpdate ends.
    virtual void SetUpdateState(bool updating);
    virtual int CompareStrings(const std::wstring& a, const std::wstring& b) const;

private:
    int updateCount_ = 0;
};

enum TDuplicates { dupIgnore, dupAccept, dupError };

class TStringList;
using TStringListSortCompare = int (*)(TStringList* list, int a, int b);

// Strings kept in a vector; sorted and case rules on request.
class TStringList : public TStrings {
public:
    TStringList() = default;
    ~TStringList() override;

    int Count() const override { return static_cast<int>(items_.size()); }
    std::wstring Get(int index) const override;
    void Put(int index, const std::wstring& s) override;
    TObject* GetObject(int index) const override;
    void PutObject(int index, TObject* object) override;
    int Add(const std::wstring& s) override;
    int AddObject(const std::wstring& s, TObject* object) override;
    void Insert(int index, const std::wstring& s) override;
    void InsertObject(int index, const std::wstring& s, TObject* object) override;
    void Delete(int index) override;
    void Clear() override;
    int IndexOf(const std::wstring& s) const override;
    void Exchange(int a, int b) override;

    // Binary search of a sorted list: true when found; index is the match or
    // the place to insert.
    virtual bool Find(const std::wstring& s, int& index) const;
    virtual void Sort();
    void CustomSort(TStringListSortCompare compare);

    bool Sorted() const { return sorted_; }
    void SetSorted(bool value);
    TDuplicates Duplicates() const { return duplicates_; }
    void SetDuplicates(TDuplicates value) { duplicates_ = value; }
    // Off by default: comparisons ignore case (by the locale).
    bool CaseSensitive() const { return caseSensitive_; }
    void SetCaseSensitive(bool value);
    // When set, the list deletes its objects (on Delete, Clear, destruction).
    bool OwnsObjects() const { return ownsObjects_; }
    void SetOwnsObjects(bool value) { ownsObjects_ = value; }

    TNotifyEvent OnChange;
    TNotifyEvent OnChanging;

protected:
    void SetUpdateState(bool updating) override;
    int CompareStrings(const std::wstring& a, const std::wstring& b) const override;
    virtual void Changed();
    virtual void Changing();
    // Stores without the sorted checks.
    virtual void InsertItem(int index, const std::wstring& s, TObject* object);

private:
    struct Item {
        std::wstring text;
        TObject* object = nullptr;
    };
    void Check(int index) const;

    std::vector<Item> items_;
    bool sorted_ = false;
    TDuplicates duplicates_ = dupIgnore;
    bool caseSensitive_ = false;
    bool ownsObjects_ = false;
};
