// A string list with a hash index, so that finding an archive item by name
// costs one hash lookup instead of a scan. Case-insensitive by default, with
// only the ASCII letters folded.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/core/Lists.h"

namespace zc {

class TZcStringHash : public TObject {
public:
    explicit TZcStringHash(uint32_t size);
    ~TZcStringHash() override { Clear(); }

    virtual uint32_t KeyHash(const std::wstring& key) const;
    // Newest first: a key added twice is found at its later value.
    void Add(const std::wstring& key, int32_t value);
    int32_t ValueOf(const std::wstring& key) const;
    bool Modify(const std::wstring& key, int32_t value);
    void Remove(const std::wstring& key);
    // Removes the element holding this key with this value (duplicates may exist).
    void RemovePair(const std::wstring& key, int32_t value);
    void Clear();
    uint32_t Size() const { return static_cast<uint32_t>(buckets_.size()); }

private:
    struct Item {
        std::unique_ptr<Item> next;
        std::wstring key;
        int32_t value;
    };
    std::vector<std::unique_ptr<Item>> buckets_;
};

class TZcHashedStringList : public TStringList {
public:
    TZcHashedStringList() = default;

    int Add(const std::wstring& s) override;
    int IndexOf(const std::wstring& s) const override;
    int IndexOfName(const std::wstring& name) const override;
    void Delete(int index) override;
    void Clear() override;
    // Replaces the string at index and keeps the index in step.
    void Update(int index, const std::wstring& newValue);
    // Buckets of the value index; 0 while there is none (never built, or
    // dropped for being too full).
    uint32_t ValueIndexBuckets() const { return FValueHash ? FValueHash->Size() : 0; }

private:
    std::wstring Fold(const std::wstring& s) const;
    void RebuildValueIndex() const;
    void RebuildNameIndex() const;

    mutable std::unique_ptr<TZcStringHash> FValueHash;
    mutable std::unique_ptr<TZcStringHash> FNameHash;
    mutable bool FValueHashValid = false;
    mutable bool FNameHashValid = false;
};

}  // namespace zc
