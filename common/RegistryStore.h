// The registry tree every deliverable meets in, opened per operation and
// closed again, always in the 32-bit view.
//
// Paths are relative to the store root (HKLM\SOFTWARE\VantrelixFirewall);
// an empty path is the root itself. Nothing here throws: a missing key or
// value reads as empty, a failed write returns false.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "common/Handles.h"

struct StoreRoot {
    HKEY hive = HKEY_LOCAL_MACHINE;
    std::wstring path;  // defaults to kRegistryRoot
};

// Tests point the store at a scratch key; ResetStoreRoot returns to HKLM.
void SetStoreRoot(HKEY hive, const std::wstring& path);
void ResetStoreRoot();
StoreRoot GetStoreRoot();

// Joins two relative paths with a backslash.
std::wstring StorePath(const std::wstring& a, const std::wstring& b);

// Opens an existing key (or creates it with every missing parent when
// create is set). Read access is KEY_READ; write adds KEY_WRITE.
UniqueHKey StoreOpen(const std::wstring& sub, bool write = false, bool create = false);

// Opens the existing key name right below an open parent. Many keys below
// one parent are cheaper this way: a path from the hive walks every component
// of the 32-bit view (under Wine one round trip each).
UniqueHKey StoreOpenBelow(HKEY parent, const std::wstring& name, bool write = false);

bool StoreKeyExists(const std::wstring& sub);
bool StoreCreateKey(const std::wstring& sub);
bool StoreValueExists(const std::wstring& sub, const std::wstring& name);
// REG_NONE when the key or value is missing.
DWORD StoreValueType(const std::wstring& sub, const std::wstring& name);

// "" when missing or not a string.
std::wstring StoreReadString(const std::wstring& sub, const std::wstring& name);
// def when missing or not a DWORD.
DWORD StoreReadDword(const std::wstring& sub, const std::wstring& name, DWORD def = 0);

// With create unset nothing is written under a missing key.
bool StoreWriteString(const std::wstring& sub, const std::wstring& name, const std::wstring& value, bool create = true);
bool StoreWriteDword(const std::wstring& sub, const std::wstring& name, DWORD value, bool create = true);

// Names in the order the registry enumerates them; empty when missing.
std::vector<std::wstring> StoreListSubkeys(const std::wstring& sub);
std::vector<std::wstring> StoreListValues(const std::wstring& sub);

bool StoreDeleteValue(const std::wstring& sub, const std::wstring& name);
// Deletes the key with everything below it; true when it is gone.
bool StoreDeleteTree(const std::wstring& sub);

// ---- Values of a key already open ----------------------------------------------------
// A list that loads many records, and the once-a-second polling, open each
// key once and read its values here. Any open key will do (the system's
// fonts key too). Nothing here throws either.
enum class StoreGet { Ok, Missing, WrongType, Failed };

// A string value (REG_SZ or REG_EXPAND_SZ), read in one call when it is short.
StoreGet StoreKeyString(HKEY key, const wchar_t* name, std::wstring& value);
// "" when missing or not a string.
std::wstring StoreReadKeyString(HKEY key, const wchar_t* name);
// A REG_DWORD value.
StoreGet StoreKeyDword(HKEY key, const wchar_t* name, DWORD& value);
bool StoreWriteKeyString(HKEY key, const wchar_t* name, const std::wstring& value);
bool StoreWriteKeyDword(HKEY key, const wchar_t* name, DWORD value);
bool StoreDeleteKeyValue(HKEY key, const wchar_t* name);

// Every value of an open key with its text ("" for values that are not
// text), in one pass: one registry call per value.
struct StoreNamedText {
    std::wstring name;
    std::wstring text;
};
std::vector<StoreNamedText> StoreKeyTexts(HKEY key);
// The names of the subkeys of an open key.
std::vector<std::wstring> StoreKeySubkeys(HKEY key);

// What RegQueryInfoKeyW tells of an open key in one call: its counts, the
// longest value name and data, and when it was last written (a value set or
// deleted, a subkey created or deleted).
struct StoreKeyInfo {
    DWORD subkeys = 0;
    DWORD values = 0;
    DWORD maxName = 0;  // characters
    DWORD maxData = 0;  // bytes
    FILETIME written{};
};
bool StoreQueryKeyInfo(HKEY key, StoreKeyInfo& info);

// Every value of an open key with its data, sized by info (as just asked of
// the same key): one registry call per value and none to find the end. Text
// values fill text, REG_DWORD values number; other types only name and type.
struct StoreNamedValue {
    std::wstring name;
    DWORD type = REG_NONE;
    std::wstring text;
    DWORD number = 0;
};
std::vector<StoreNamedValue> StoreKeyValues(HKEY key, const StoreKeyInfo& info);

// ---- Watching a key ------------------------------------------------------------------
// Whether anything below an open key changed (a value set or deleted, a
// subkey made or deleted, at any depth) since the watch was armed: one wait
// instead of a question to every subkey. The key must stay open while the
// watch is armed; closing it ends the watch.
class StoreChangeWatch {
public:
    // Arms (or re-arms) the watch on key; false when the system refuses.
    bool Arm(HKEY key);
    // True when something changed since Arm, and whenever the watch is not armed.
    bool Changed() const;
    void Disarm() { armed_ = false; }

private:
    UniqueHandle event_;
    bool armed_ = false;
};
