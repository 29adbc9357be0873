/*
 * Reads and writes Windows registry values in three layers. File-local helpers act on any HKEY.
 * TRegistry holds a root key, one open key and that key's root-relative path. Two ini-style
 * classes sit on top. TRegistry methods pass currentKey_ to the helpers, while the ini classes
 * first call GetKey to open a section subkey as a temporary handle and pass that instead.
 * TRegIniFile stores integers as text; TRegistryIniFile keeps them as DWORDs and stores floats,
 * dates and streams as REG_BINARY. Typed reads throw ERegistryException on a type mismatch, and
 * writes throw when the key is null or the write fails.
 */
#include "toolkit/core/Registry.h"

#include <cstring>

#include "toolkit/core/SysUtils.h"
#include "toolkit/core/UpdateScope.h"

namespace {

// Thrown when a value exists but its registry type or size differs from what the caller asked for.
[[noreturn]] void ReadError(const std::wstring& name) {
    throw ERegistryException(L"Invalid data type for '" + name + L"'");
}

[[noreturn]] void GetDataError(const std::wstring& name) {
    throw ERegistryException(L"Failed to get data for '" + name + L"'");
}

// Every type other than these four, REG_QWORD and REG_MULTI_SZ among them, maps to rdUnknown.
TRegDataType DataTypeOf(DWORD type) {
    switch (type) {
        case REG_SZ: return rdString;
        case REG_EXPAND_SZ: return rdExpandString;
        case REG_DWORD: return rdInteger;
        case REG_BINARY: return rdBinary;
        default: return rdUnknown;
    }
}

// The value's type and bytes; false when it does not exist.
bool QueryValue(HKEY key, const std::wstring& name, DWORD& type, std::vector<uint8_t>& data) {
    // The first call passes no buffer and only fetches the type and byte size; a null key or
    // missing value ends here with false.
    DWORD size = 0;
    if (!key || RegQueryValueExW(key, name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return false;
    // The value can grow between the size query and the read; ERROR_MORE_DATA updates size, so the
    // loop resizes and retries until the data fits or another error occurs.
    while (true) {
        data.resize(size);
        LONG r = RegQueryValueExW(key, name.c_str(), nullptr, &type, data.data(), &size);
        if (r == ERROR_SUCCESS) {
            // Shrinks to the bytes actually written, which can be fewer than the earlier size.
            data.resize(size);
            return true;
        }
        if (r != ERROR_MORE_DATA) return false;
    }
}

bool ValueExistsIn(HKEY key, const std::wstring& name) {
    return key && RegQueryValueExW(key, name.c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

TRegDataType DataTypeIn(HKEY key, const std::wstring& name) {
    DWORD type = 0;
    if (!key || RegQueryValueExW(key, name.c_str(), nullptr, &type, nullptr, nullptr) != ERROR_SUCCESS)
        return rdUnknown;
    return DataTypeOf(type);
}

std::wstring BytesToString(const std::vector<uint8_t>& data) {
    // Registry text is UTF-16 bytes, so the length is halved: a 7-byte buffer yields 3 characters
    // and the odd byte is dropped.
    std::wstring s(data.size() / sizeof(wchar_t), L'\0');
    if (!s.empty()) std::memcpy(s.data(), data.data(), s.size() * sizeof(wchar_t));
    // Cuts at the first terminator, so a stored "ab\0" of 6 bytes becomes "ab"; data without a
    // terminator is kept whole.
    size_t end = s.find(L'\0');
    if (end != std::wstring::npos) s.resize(end);
    return s;
}

// "" when missing; ERegistryException for a value that is not text.
std::wstring ReadStringIn(HKEY key, const std::wstring& name) {
    DWORD type;
    std::vector<uint8_t> data;
    if (!QueryValue(key, name, type, data)) return {};
    // Plain and expandable text are both accepted, and REG_EXPAND_SZ text is returned unexpanded.
    if (type != REG_SZ && type != REG_EXPAND_SZ) ReadError(name);
    return BytesToString(data);
}

int ReadIntegerIn(HKEY key, const std::wstring& name) {
    DWORD type;
    std::vector<uint8_t> data;
    // Unlike ReadStringIn, a missing integer raises instead of yielding a default.
    if (!QueryValue(key, name, type, data)) GetDataError(name);
    // A REG_DWORD of any size other than four bytes is treated as the wrong type.
    if (type != REG_DWORD || data.size() != sizeof(DWORD)) ReadError(name);
    int32_t v;
    // The DWORD bits are reinterpreted as signed, so 0xFFFFFFFF reads back as -1.
    std::memcpy(&v, data.data(), sizeof(v));
    return v;
}

// An eight-byte binary value as a double; ERegistryException for other data.
double DoubleFromValue(const std::wstring& name, DWORD type, const std::vector<uint8_t>& data) {
    if (type != REG_BINARY || data.size() != sizeof(double)) ReadError(name);
    double v;
    std::memcpy(&v, data.data(), sizeof(v));
    return v;
}

// A null key, as when no key is open or a section could not be created, raises the same error as a
// failed write.
void PutValue(HKEY key, const std::wstring& name, DWORD type, const void* data, DWORD size) {
    if (!key || RegSetValueExW(key, name.c_str(), 0, type, static_cast<const BYTE*>(data), size) != ERROR_SUCCESS)
        throw ERegistryException(L"Failed to set data for '" + name + L"'");
}

void PutString(HKEY key, const std::wstring& name, const std::wstring& value, DWORD type = REG_SZ) {
    // The size counts the terminator: "ab" is written as (2 + 1) * 2 = 6 bytes.
    PutValue(key, name, type, value.c_str(), static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
}

void PutInteger(HKEY key, const std::wstring& name, int value) {
    DWORD v = static_cast<DWORD>(value);
    PutValue(key, name, REG_DWORD, &v, sizeof(v));
}

// The names of a key's values or of its subkeys, into the caller's list.
void NamesIn(HKEY key, TStrings& names, bool subkeys) {
    TUpdateScope update(names);
    // Emptied first, so a null key or failed query leaves the caller with an empty list.
    names.Clear();
    DWORD keyCount = 0, keyLength = 0, valueCount = 0, valueLength = 0;
    if (key && RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &keyCount, &keyLength, nullptr, &valueCount,
                                &valueLength, nullptr, nullptr, nullptr) == ERROR_SUCCESS) {
        const DWORD count = subkeys ? keyCount : valueCount;
        const DWORD maxLength = subkeys ? keyLength : valueLength;
        // The reported maximum length excludes the terminator, hence the extra character; one
        // buffer serves every entry.
        std::wstring name(maxLength + 1, L'\0');
        for (DWORD i = 0; i < count; ++i) {
            // Each enumeration call overwrites length with the characters copied, so it is reset
            // to the full buffer size before every call.
            DWORD length = maxLength + 1;
            LONG rc = subkeys ? RegEnumKeyExW(key, i, name.data(), &length, nullptr, nullptr, nullptr, nullptr)
                              : RegEnumValueW(key, i, name.data(), &length, nullptr, nullptr, nullptr, nullptr);
            // Stops at the first failure, including ERROR_NO_MORE_ITEMS when entries vanished
            // after the count was taken; names read so far are kept.
            if (rc != ERROR_SUCCESS) break;
            names.Add(name.substr(0, length));
        }
    }
    update.End();
}

void ValueNamesIn(HKEY key, TStrings& names) { NamesIn(key, names, false); }

void KeyNamesIn(HKEY key, TStrings& names) { NamesIn(key, names, true); }

bool IsRelative(const std::wstring& key) { return key.empty() || key[0] != L'\\'; }

// "\Software\App" becomes "Software\App"; relative paths come back unchanged.
std::wstring StripLeading(const std::wstring& key) { return IsRelative(key) ? key : key.substr(1); }

}  // namespace

// ---- TRegistry -----------------------------------------------------------------------

TRegistry::TRegistry(REGSAM access) : access_(access) {}

TRegistry::~TRegistry() = default;

// Setting a different root closes the open key, because its path was relative to the old root.
// Setting the same root keeps the key open.
void TRegistry::SetRootKey(HKEY root) {
    if (root == rootKey_) return;
    CloseKey();
    rootKey_ = root;
}

// Relative paths resolve against the open key. Absolute paths, and any path when no key is open,
// resolve against rootKey_.
HKEY TRegistry::BaseKey(const std::wstring& key) const {
    return currentKey_ && IsRelative(key) ? currentKey_.get() : rootKey_;
}

// With "Software\App" open, "Sub\" gives "Software\App\Sub", "" gives "Software\App" and "\Other"
// gives "Other".
std::wstring TRegistry::FullPath(const std::wstring& key) const {
    std::wstring s = StripLeading(key);
    if (currentKey_ && IsRelative(key)) s = s.empty() ? currentPath_ : currentPath_ + L"\\" + s;
    while (!s.empty() && s.back() == L'\\') s.pop_back();
    return s;
}

UniqueHKey TRegistry::GetKey(const std::wstring& key, bool create, REGSAM access) const {
    if (!access) access = access_;
    UniqueHKey result;
    std::wstring path = StripLeading(key);
    // An empty path takes the open branch and gets a fresh handle to the base key itself. Errors
    // from either call only leave result empty.
    if (create && !path.empty())
        RegCreateKeyExW(BaseKey(key), path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr, result.put(),
                        nullptr);
    else
        RegOpenKeyExW(BaseKey(key), path.c_str(), 0, access, result.put());
    return result;
}

bool TRegistry::OpenKey(const std::wstring& key, bool canCreate) {
    UniqueHKey opened = GetKey(key, canCreate);
    if (!opened) return false;
    // FullPath must run before currentKey_ is replaced, because relative paths join onto the old
    // key's path. On failure the previous key stays open.
    currentPath_ = FullPath(key);
    currentKey_ = std::move(opened);
    return true;
}

bool TRegistry::OpenKeyReadOnly(const std::wstring& key) {
    // Only the WOW64 view bits of the configured access are kept, so the same 32- or 64-bit view
    // is read.
    REGSAM access = KEY_READ | (access_ & KEY_WOW64_RES);
    UniqueHKey opened = GetKey(key, false, access);
    if (!opened) return false;
    // Only a successful open makes access_ read-only. Later opens, GetKey calls and writes then
    // use KEY_READ until SetAccess changes it.
    access_ = access;
    currentPath_ = FullPath(key);
    currentKey_ = std::move(opened);
    return true;
}

void TRegistry::CloseKey() {
    currentKey_.reset();
    currentPath_.clear();
}

bool TRegistry::CreateKey(const std::wstring& key) {
    UniqueHKey created = GetKey(key, true);
    if (!created) throw ERegistryException(L"Failed to create key " + key);
    return true;
}

bool TRegistry::DeleteKey(const std::wstring& key) {
    std::wstring path = StripLeading(key);
    while (!path.empty() && path.back() == L'\\') path.pop_back();
    // After trimming, an empty path would name the base key itself, so it is refused.
    if (path.empty()) return false;
    REGSAM view = access_ & KEY_WOW64_RES;
    {
        UniqueHKey target = GetKey(key, false, KEY_ALL_ACCESS | view);
        if (!target) return false;
        RegDeleteTreeW(target.get(), nullptr);  // what lies under it
    }
    // The block above closed the target handle. The key is then removed relative to the same base
    // key and in the same view used to open it.
    return RegDeleteKeyExW(BaseKey(key), path.c_str(), view, 0) == ERROR_SUCCESS;
}

bool TRegistry::KeyExists(const std::wstring& key) {
    // Requests only query and enumerate rights, so a key that is readable but not writable still
    // counts as existing.
    REGSAM access = STANDARD_RIGHTS_READ | KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS | (access_ & KEY_WOW64_RES);
    return static_cast<bool>(GetKey(key, false, access));
}

bool TRegistry::HasSubKeys() {
    DWORD count = 0;
    return currentKey_ &&
           RegQueryInfoKeyW(currentKey_.get(), nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr, nullptr,
                            nullptr, nullptr, nullptr) == ERROR_SUCCESS &&
           count > 0;
}

bool TRegistry::ValueExists(const std::wstring& name) { return ValueExistsIn(currentKey_.get(), name); }

void TRegistry::GetValueNames(TStrings& names) { ValueNamesIn(currentKey_.get(), names); }

void TRegistry::GetKeyNames(TStrings& names) { KeyNamesIn(currentKey_.get(), names); }

TRegDataType TRegistry::GetDataType(const std::wstring& name) { return DataTypeIn(currentKey_.get(), name); }

int TRegistry::GetDataSize(const std::wstring& name) {
    DWORD size = 0;
    if (!currentKey_ ||
        RegQueryValueExW(currentKey_.get(), name.c_str(), nullptr, nullptr, nullptr, &size) != ERROR_SUCCESS)
        return -1;
    return static_cast<int>(size);
}

bool TRegistry::DeleteValue(const std::wstring& name) {
    return currentKey_ && RegDeleteValueW(currentKey_.get(), name.c_str()) == ERROR_SUCCESS;
}

std::wstring TRegistry::ReadString(const std::wstring& name) { return ReadStringIn(currentKey_.get(), name); }

int TRegistry::ReadInteger(const std::wstring& name) { return ReadIntegerIn(currentKey_.get(), name); }

int TRegistry::ReadBinaryData(const std::wstring& name, void* buffer, int bufferSize) {
    DWORD type;
    std::vector<uint8_t> data;
    if (!QueryValue(currentKey_.get(), name, type, data)) return 0;
    // Raises for text and REG_DWORD values and for data larger than bufferSize; types DataTypeOf
    // does not know are copied as raw bytes.
    if ((type != REG_BINARY && DataTypeOf(type) != rdUnknown) || static_cast<int>(data.size()) > bufferSize)
        ReadError(name);
    if (!data.empty()) std::memcpy(buffer, data.data(), data.size());
    return static_cast<int>(data.size());
}

double TRegistry::ReadFloat(const std::wstring& name) {
    DWORD type;
    std::vector<uint8_t> data;
    if (!QueryValue(currentKey_.get(), name, type, data)) GetDataError(name);
    return DoubleFromValue(name, type, data);
}

void TRegistry::WriteString(const std::wstring& name, const std::wstring& value) {
    PutString(currentKey_.get(), name, value);
}

void TRegistry::WriteExpandString(const std::wstring& name, const std::wstring& value) {
    PutString(currentKey_.get(), name, value, REG_EXPAND_SZ);
}

void TRegistry::WriteInteger(const std::wstring& name, int value) { PutInteger(currentKey_.get(), name, value); }

void TRegistry::WriteBinaryData(const std::wstring& name, const void* buffer, int size) {
    PutValue(currentKey_.get(), name, REG_BINARY, buffer, static_cast<DWORD>(size));
}

// ---- TRegIniFile -------------------------------------------------------------------------

namespace {
// Shared by every TRegIniFile. The constructor reads it, so a change affects only objects built
// afterwards.
HKEY& RegIniRoot() {
    static HKEY root = HKEY_CURRENT_USER;
    return root;
}
}  // namespace

HKEY TRegIniFile::DefaultRoot() { return RegIniRoot(); }

void TRegIniFile::SetDefaultRoot(HKEY root) { RegIniRoot() = root ? root : HKEY_CURRENT_USER; }

TRegIniFile::TRegIniFile(const std::wstring& fileName, REGSAM access) : TRegistry(access), fileName_(fileName) {
    SetRootKey(DefaultRoot());
    // The result is not checked; if the key cannot be opened, no key is open and section paths
    // resolve against the root.
    OpenKey(fileName, true);
}

std::wstring TRegIniFile::ReadString(const std::wstring& section, const std::wstring& name, const std::wstring& def) {
    // The section opens as a temporary subkey handle that closes on return, leaving currentKey_
    // untouched.
    UniqueHKey key = GetKey(section, false);
    // A missing section or value gives def, but a value of a non-text type still raises in
    // ReadStringIn.
    if (!key || !ValueExistsIn(key.get(), name)) return def;
    return ReadStringIn(key.get(), name);
}

int TRegIniFile::ReadInteger(const std::wstring& section, const std::wstring& name, int def) {
    UniqueHKey key = GetKey(section, false);
    if (!key || !ValueExistsIn(key.get(), name)) return def;
    // Text values are parsed, with def for non-numeric text; any other value must be a four-byte
    // REG_DWORD or ReadIntegerIn raises.
    if (DataTypeIn(key.get(), name) == rdString) return StrToIntDef(ReadStringIn(key.get(), name), def);
    return ReadIntegerIn(key.get(), name);
}

bool TRegIniFile::ReadBool(const std::wstring& section, const std::wstring& name, bool def) {
    return ReadInteger(section, name, def ? 1 : 0) != 0;
}

void TRegIniFile::WriteString(const std::wstring& section, const std::wstring& name, const std::wstring& value) {
    // Creates the section when missing; if creation fails, the null key makes PutString raise.
    UniqueHKey key = GetKey(section, true);
    PutString(key.get(), name, value);
}

void TRegIniFile::WriteInteger(const std::wstring& section, const std::wstring& name, int value) {
    // 42 is stored as the string "42", which ReadInteger parses back.
    WriteString(section, name, IntToStr(value));
}

void TRegIniFile::WriteBool(const std::wstring& section, const std::wstring& name, bool value) {
    WriteInteger(section, name, value ? 1 : 0);
}

void TRegIniFile::ReadSection(const std::wstring& section, TStrings& names) {
    // A missing section gives a null key and so an empty list.
    UniqueHKey key = GetKey(section, false, KEY_READ | (Access() & KEY_WOW64_RES));
    ValueNamesIn(key.get(), names);
}

void TRegIniFile::ReadSections(TStrings& sections) { GetKeyNames(sections); }

// Qualified because this class's two-argument DeleteKey hides TRegistry::DeleteKey. This removes
// the section subkey and everything under it.
void TRegIniFile::EraseSection(const std::wstring& section) { TRegistry::DeleteKey(section); }

void TRegIniFile::DeleteKey(const std::wstring& section, const std::wstring& name) {
    UniqueHKey key = GetKey(section, false);
    if (key) RegDeleteValueW(key.get(), name.c_str());
}

// ---- TRegistryIniFile ----------------------------------------------------------------------

TRegistryIniFile::TRegistryIniFile(const std::wstring& fileName, REGSAM access)
    : TCustomIniFile(fileName), reg_(fileName, access) {}

std::wstring TRegistryIniFile::ReadString(const std::wstring& section, const std::wstring& name,
                                          const std::wstring& def) {
    UniqueHKey key = reg_.GetKey(section, false);
    DWORD type;
    std::vector<uint8_t> data;
    if (!key || !QueryValue(key.get(), name, type, data)) return def;
    // Values of other types read as their ini text.
    switch (DataTypeOf(type)) {
        case rdString:
        case rdExpandString: return BytesToString(data);
        // A four-byte REG_DWORD is rendered as decimal text, so 255 reads as "255"; other sizes
        // give def.
        case rdInteger: return data.size() == 4 ? IntToStr(ReadIntegerIn(key.get(), name)) : def;
        case rdBinary:
        case rdUnknown: {
            std::wstring hex;
            // Each byte becomes two hex digits, so a three-byte value gives six characters and an
            // empty value gives "".
            for (uint8_t b : data) hex += IntToHex(b, 2);
            return hex;
        }
    }
    return def;
}

void TRegistryIniFile::WriteString(const std::wstring& section, const std::wstring& name, const std::wstring& value) {
    reg_.WriteString(section, name, value);
}

int TRegistryIniFile::ReadInteger(const std::wstring& section, const std::wstring& name, int def) {
    UniqueHKey key = reg_.GetKey(section, false);
    if (!key || !ValueExistsIn(key.get(), name)) return def;
    switch (DataTypeIn(key.get(), name)) {
        case rdString:
        case rdExpandString: return StrToIntDef(ReadStringIn(key.get(), name), def);
        case rdInteger: return ReadIntegerIn(key.get(), name);
        // Binary and unknown types give def instead of raising, unlike TRegIniFile::ReadInteger.
        default: return def;
    }
}

void TRegistryIniFile::WriteInteger(const std::wstring& section, const std::wstring& name, int value) {
    UniqueHKey key = reg_.GetKey(section, true);
    // An existing text value keeps its type and gets decimal text; a missing value, or one of
    // another type, is written as REG_DWORD.
    if (ValueExistsIn(key.get(), name) && DataTypeIn(key.get(), name) == rdString)
        PutString(key.get(), name, IntToStr(value));
    else
        PutInteger(key.get(), name, value);
}

bool TRegistryIniFile::ReadBool(const std::wstring& section, const std::wstring& name, bool def) {
    return ReadInteger(section, name, def ? 1 : 0) != 0;
}

void TRegistryIniFile::WriteBool(const std::wstring& section, const std::wstring& name, bool value) {
    WriteInteger(section, name, value ? 1 : 0);
}

// A missing section or value gives def, but an existing value that is not an eight-byte REG_BINARY
// raises.
double TRegistryIniFile::ReadBinaryDouble(const std::wstring& section, const std::wstring& name, double def) {
    UniqueHKey key = reg_.GetKey(section, false);
    DWORD type;
    std::vector<uint8_t> data;
    if (!key || !QueryValue(key.get(), name, type, data)) return def;
    return DoubleFromValue(name, type, data);
}

double TRegistryIniFile::ReadFloat(const std::wstring& section, const std::wstring& name, double def) {
    return ReadBinaryDouble(section, name, def);
}

void TRegistryIniFile::WriteFloat(const std::wstring& section, const std::wstring& name, double value) {
    UniqueHKey key = reg_.GetKey(section, true);
    PutValue(key.get(), name, REG_BINARY, &value, sizeof(value));
}

TDateTime TRegistryIniFile::ReadDate(const std::wstring& section, const std::wstring& name, TDateTime def) {
    // ReadDate, ReadDateTime and ReadTime all read the eight-byte binary form that WriteFloat
    // stores.
    return ReadBinaryDouble(section, name, def);
}

TDateTime TRegistryIniFile::ReadDateTime(const std::wstring& section, const std::wstring& name, TDateTime def) {
    return ReadBinaryDouble(section, name, def);
}

TDateTime TRegistryIniFile::ReadTime(const std::wstring& section, const std::wstring& name, TDateTime def) {
    return ReadBinaryDouble(section, name, def);
}

void TRegistryIniFile::WriteDate(const std::wstring& section, const std::wstring& name, TDateTime value) {
    WriteFloat(section, name, value);
}

void TRegistryIniFile::WriteDateTime(const std::wstring& section, const std::wstring& name, TDateTime value) {
    WriteFloat(section, name, value);
}

void TRegistryIniFile::WriteTime(const std::wstring& section, const std::wstring& name, TDateTime value) {
    WriteFloat(section, name, value);
}

int TRegistryIniFile::ReadBinaryStream(const std::wstring& section, const std::wstring& name, TStream& value) {
    UniqueHKey key = reg_.GetKey(section, false);
    DWORD type;
    std::vector<uint8_t> data;
    // Non-binary, empty or missing values give 0 and leave the stream untouched.
    if (!key || !QueryValue(key.get(), name, type, data) || type != REG_BINARY || data.empty()) return 0;
    int64_t position = value.Position();
    value.WriteBuffer(data.data(), static_cast<int32_t>(data.size()));
    // Only memory streams have their position moved back to where the write began; other streams
    // stay after the written bytes.
    if (dynamic_cast<TMemoryStream*>(&value)) value.SetPosition(position);
    return static_cast<int>(data.size());
}

void TRegistryIniFile::WriteBinaryStream(const std::wstring& section, const std::wstring& name, TStream& value) {
    std::vector<uint8_t> data;
    uint8_t buffer[4096];
    int32_t n;
    while ((n = value.Read(buffer, sizeof(buffer))) > 0) data.insert(data.end(), buffer, buffer + n);
    UniqueHKey key = reg_.GetKey(section, true);
    PutValue(key.get(), name, REG_BINARY, data.data(), static_cast<DWORD>(data.size()));
}

void TRegistryIniFile::ReadSection(const std::wstring& section, TStrings& names) { reg_.ReadSection(section, names); }

void TRegistryIniFile::ReadSections(TStrings& sections) { reg_.ReadSections(sections); }

void TRegistryIniFile::EraseSection(const std::wstring& section) { reg_.EraseSection(section); }

void TRegistryIniFile::DeleteKey(const std::wstring& section, const std::wstring& name) {
    reg_.DeleteKey(section, name);
}

void TRegistryIniFile::UpdateFile() {
    // Registry writes take effect at once.
}
