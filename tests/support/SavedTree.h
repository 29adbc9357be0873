// The product's registry tree as a test found it, and putting it back
// exactly: keys and values made since are deleted, values changed or deleted
// are written back with their types, keys deleted are made again, and no
// tree is left where there was none. What the test left alone is not
// touched, so those keys keep their security (an installed tree's open keys
// stay open to every program).
#pragma once

#include <windows.h>

#include <algorithm>
#include <exception>
#include <string>
#include <vector>

#include "common/Handles.h"
#include "common/StoreContract.h"

// A key below its parent with its values and everything below it.
struct SavedKey {
    struct Value {
        std::wstring name;
        DWORD type = REG_NONE;
        std::vector<BYTE> data;
    };
    std::wstring name;  // below the parent; a path for the tree's root
    std::vector<Value> values;
    std::vector<SavedKey> subkeys;
};

namespace saved_tree_detail {

inline bool SameName(const std::wstring& a, const std::wstring& b) {
    return CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_EQUAL;
}

template <class T>
const T* Find(const std::vector<T>& items, const std::wstring& name) {
    for (const T& item : items)
        if (SameName(item.name, name)) return &item;
    return nullptr;
}

// The values of an open key and the names of its subkeys.
inline void ReadLevel(HKEY key, std::vector<SavedKey::Value>& values, std::vector<std::wstring>& subkeys) {
    DWORD subkeyCount = 0, maxSubkey = 0, valueCount = 0, maxName = 0, maxData = 0;
    if (RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subkeyCount, &maxSubkey, nullptr, &valueCount, &maxName,
                         &maxData, nullptr, nullptr) != ERROR_SUCCESS)
        return;
    std::vector<wchar_t> name(std::max(maxName, maxSubkey) + 2);
    for (DWORD i = 0; i < valueCount; ++i) {
        SavedKey::Value value;
        value.data.resize(maxData + 2);
        DWORD nameLength = static_cast<DWORD>(name.size()), size = static_cast<DWORD>(value.data.size());
        if (RegEnumValueW(key, i, name.data(), &nameLength, nullptr, &value.type, value.data.data(), &size) !=
            ERROR_SUCCESS)
            continue;
        value.name.assign(name.data(), nameLength);
        value.data.resize(size);
        values.push_back(std::move(value));
    }
    for (DWORD i = 0; i < subkeyCount; ++i) {
        DWORD length = static_cast<DWORD>(name.size());
        if (RegEnumKeyExW(key, i, name.data(), &length, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS)
            subkeys.emplace_back(name.data(), length);
    }
}

}  // namespace saved_tree_detail

// An open key (named name below its parent) and everything below it.
inline SavedKey ReadSavedKey(HKEY key, const std::wstring& name) {
    SavedKey saved;
    saved.name = name;
    std::vector<std::wstring> subkeys;
    saved_tree_detail::ReadLevel(key, saved.values, subkeys);
    for (const std::wstring& sub : subkeys) {
        UniqueHKey child;
        if (RegOpenKeyExW(key, sub.c_str(), 0, KEY_READ | kRegistryView, child.put()) == ERROR_SUCCESS)
            saved.subkeys.push_back(ReadSavedKey(child.get(), sub));
        else
            child.release();  // nothing was opened
    }
    return saved;
}

// Makes the key below parent hold exactly what saved holds, changing only
// what differs.
inline void PutSavedKeyBack(HKEY parent, const SavedKey& saved) {
    using saved_tree_detail::Find;
    UniqueHKey key;
    if (RegCreateKeyExW(parent, saved.name.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | kRegistryView, nullptr, key.put(),
                        nullptr) != ERROR_SUCCESS) {
        key.release();  // nothing was opened
        return;
    }
    std::vector<SavedKey::Value> values;
    std::vector<std::wstring> subkeys;
    saved_tree_detail::ReadLevel(key.get(), values, subkeys);
    for (const SavedKey::Value& now : values)
        if (!Find(saved.values, now.name)) RegDeleteValueW(key.get(), now.name.c_str());
    for (const SavedKey::Value& was : saved.values) {
        const SavedKey::Value* now = Find(values, was.name);
        if (!now || now->type != was.type || now->data != was.data)
            RegSetValueExW(key.get(), was.name.c_str(), 0, was.type, was.data.data(),
                           static_cast<DWORD>(was.data.size()));
    }
    for (const std::wstring& now : subkeys)
        if (!Find(saved.subkeys, now)) RegDeleteTreeW(key.get(), now.c_str());
    for (const SavedKey& sub : saved.subkeys) PutSavedKeyBack(key.get(), sub);
}

// Held by a test that runs the product's own programs on the product's
// tree, whatever root the store is pointed at meanwhile: the provider marks
// every program it is loaded into under Apps, the tool's -ikeys makes the
// keys the provider writes below. The tree is read when this is made and
// put back when it goes.
class SavedProductTree {
public:
    SavedProductTree() {
        UniqueHKey tree;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kRegistryRoot, 0, KEY_READ | kRegistryView, tree.put()) !=
            ERROR_SUCCESS) {
            tree.release();  // nothing was opened: no tree
            return;
        }
        existed_ = true;
        tree_ = ReadSavedKey(tree.get(), kRegistryRoot);
    }
    ~SavedProductTree() {
        try {
            if (existed_) {
                PutSavedKeyBack(HKEY_LOCAL_MACHINE, tree_);
                return;
            }
            const std::wstring root = kRegistryRoot;
            const size_t cut = root.find_last_of(L'\\');
            UniqueHKey parent;
            if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, root.substr(0, cut).c_str(), 0, KEY_ALL_ACCESS | kRegistryView,
                              parent.put()) == ERROR_SUCCESS)
                RegDeleteTreeW(parent.get(), root.substr(cut + 1).c_str());
            else
                parent.release();  // nothing was opened
        } catch (const std::exception&) {
            // The fixture that lists the tree after the tests shows what stayed.
        }
    }
    SavedProductTree(const SavedProductTree&) = delete;
    SavedProductTree& operator=(const SavedProductTree&) = delete;

private:
    bool existed_ = false;
    SavedKey tree_;
};
