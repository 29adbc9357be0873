/*
 * A chained hash from string keys to int32 values backs a string list with two indexes, each built
 * on first use. One is keyed by each whole string, the other by the part before a string's first
 * '='. Keys are folded to lowercase ASCII unless the list is case-sensitive. Add and Update keep
 * the value index in step. Delete marks both indexes stale, and each change marks the name index
 * stale. The next lookup rebuilds a stale index from the whole list, and lookups give -1 when
 * nothing matches.
 */
#include "zip/ZipHashedList.h"

#include "zip/ZipNames.h"

namespace zc {

// A size of 0 gets one bucket, so the modulo in each lookup never divides by zero.
TZcStringHash::TZcStringHash(uint32_t size) : buckets_(size ? size : 1) {}

uint32_t TZcStringHash::KeyHash(const std::wstring& key) const {
    uint32_t h = 0;
    // Rotates left by 2 and mixes in each 16-bit character: "ab" gives 0x61, then 0x184 ^ 0x62 =
    // 0x1E6.
    for (wchar_t c : key) h = ((h << 2) | (h >> 30)) ^ static_cast<uint16_t>(c);
    return h;
}

void TZcStringHash::Add(const std::wstring& key, int32_t value) {
    auto& head = buckets_[KeyHash(key) % buckets_.size()];
    auto item = std::make_unique<Item>();
    item->key = key;
    item->value = value;
    item->next = std::move(head);
    head = std::move(item);
}

int32_t TZcStringHash::ValueOf(const std::wstring& key) const {
    for (const Item* p = buckets_[KeyHash(key) % buckets_.size()].get(); p; p = p->next.get())
        if (p->key == key) return p->value;
    return -1;
}

bool TZcStringHash::Modify(const std::wstring& key, int32_t value) {
    for (Item* p = buckets_[KeyHash(key) % buckets_.size()].get(); p; p = p->next.get())
        if (p->key == key) {
            p->value = value;
            return true;
        }
    return false;
}

void TZcStringHash::Remove(const std::wstring& key) {
    // link points at the owning pointer, so unlinking replaces it with the successor and frees the
    // removed item. Only the newest entry of the key goes.
    for (auto* link = &buckets_[KeyHash(key) % buckets_.size()]; *link; link = &(*link)->next)
        if ((*link)->key == key) {
            *link = std::move((*link)->next);
            return;
        }
}

void TZcStringHash::RemovePair(const std::wstring& key, int32_t value) {
    for (auto* link = &buckets_[KeyHash(key) % buckets_.size()]; *link; link = &(*link)->next)
        if ((*link)->key == key && (*link)->value == value) {
            *link = std::move((*link)->next);
            return;
        }
}

void TZcStringHash::Clear() {
    for (auto& head : buckets_) {
        // Unlink iteratively: a long chain must not recurse.
        while (head) head = std::move(head->next);
    }
}

std::wstring TZcHashedStringList::Fold(const std::wstring& s) const { return CaseSensitive() ? s : ZcLowerCase(s); }

int TZcHashedStringList::Add(const std::wstring& s) {
    int index = TStringList::Add(s);
    if (FValueHash && FValueHashValid) {
        FValueHash->Add(Fold(s), index);
        // When strings outnumber five per bucket the index is dropped, and the next lookup
        // rebuilds it with one bucket per string. With 1000 buckets that happens at the 5001st
        // string.
        if (5ull * FValueHash->Size() < static_cast<uint64_t>(Count())) {
            FValueHash.reset();
            FValueHashValid = false;
        }
    }
    // The name index is not extended here; the next IndexOfName rebuilds it.
    FNameHashValid = false;
    return index;
}

void TZcHashedStringList::RebuildValueIndex() const {
    if (FValueHash && FValueHashValid) return;
    // At least 1000 buckets, or one per string for a larger list.
    if (!FValueHash)
        FValueHash = std::make_unique<TZcStringHash>(static_cast<uint32_t>(Count() > 1000 ? Count() : 1000));
    else
        FValueHash->Clear();
    for (int i = 0; i < Count(); ++i) FValueHash->Add(Fold(Get(i)), i);
    FValueHashValid = true;
}

void TZcHashedStringList::RebuildNameIndex() const {
    if (FNameHash && FNameHashValid) return;
    if (!FNameHash)
        FNameHash = std::make_unique<TZcStringHash>(256);
    else
        FNameHash->Clear();
    for (int i = 0; i < Count(); ++i) {
        std::wstring s = Get(i);
        // Only strings holding '=' are indexed. In a case-insensitive list, "a=1" is found by
        // IndexOfName("A").
        size_t eq = s.find(L'=');
        if (eq != std::wstring::npos) FNameHash->Add(Fold(s.substr(0, eq)), i);
    }
    FNameHashValid = true;
}

int TZcHashedStringList::IndexOf(const std::wstring& s) const {
    RebuildValueIndex();
    return FValueHash->ValueOf(Fold(s));
}

int TZcHashedStringList::IndexOfName(const std::wstring& name) const {
    RebuildNameIndex();
    return FNameHash->ValueOf(Fold(name));
}

void TZcHashedStringList::Update(int index, const std::wstring& newValue) {
    RebuildValueIndex();
    // RemovePair takes out only this index's entry, so an equal string elsewhere in the list stays
    // indexed.
    FValueHash->RemovePair(Fold(Get(index)), index);
    TStringList::Put(index, newValue);
    FValueHash->Add(Fold(newValue), index);
    FNameHashValid = false;
}

void TZcHashedStringList::Delete(int index) {
    TStringList::Delete(index);
    // Deleting shifts the index of every later string, so both indexes are rebuilt on next use.
    FValueHashValid = false;
    FNameHashValid = false;
}

void TZcHashedStringList::Clear() {
    TStringList::Clear();
    if (FValueHash) FValueHash->Clear();
    // An existing value index is emptied and stays valid, since it matches the empty list; the
    // next Add adds to it.
    FValueHashValid = FValueHash != nullptr;
    FNameHashValid = false;
}

}  // namespace zc
