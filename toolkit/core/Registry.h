// Registry access: TRegistry, and the ini interface over registry keys.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "common/Handles.h"
#include "toolkit/core/IniFiles.h"

enum TRegDataType { rdUnknown, rdString, rdExpandString, rdInteger, rdBinary };

// One open key under a root key. Paths starting with "\" are taken from the
// root, others from the open key. Access is used for every key opened (add
// KEY_WOW64_32KEY to it for the shared tree). Failures to read or write
// data raise ERegistryException.
class TRegistry : public TObject {
public:
    explicit TRegistry(REGSAM access = KEY_ALL_ACCESS);
    ~TRegistry() override;

    HKEY RootKey() const { return rootKey_; }
    // Closes the open key.
    void SetRootKey(HKEY root);
    REGSAM Access() const { return access_; }
    void SetAccess(REGSAM access) { access_ = access; }
    HKEY CurrentKey() const { return currentKey_.get(); }
    // The open key's path without a leading "\"; "" with no key open.
    const std::wstring& CurrentPath() const { return currentPath_; }

    bool OpenKey(const std::wstring& key, bool canCreate);
    bool OpenKeyReadOnly(const std::wstring& key);
    void CloseKey();
    bool CreateKey(const std::wstring& key);
    // Deletes the key and everything under it.
    bool DeleteKey(const std::wstring& key);
    bool KeyExists(const std::wstring& key);
    bool HasSubKeys();

    bool ValueExists(const std::wstring& name);
    void GetValueNames(TStrings& names);
    void GetKeyNames(TStrings& names);
    TRegDataType GetDataType(const std::wstring& name);
    // Bytes of the value's data; -1 when it does not exist.
    int GetDataSize(const std::wstring& name);
    bool DeleteValue(const std::wstring& name);

    // "" when the value does not exist.
    std::wstring ReadString(const std::wstring& name);
    int ReadInteger(const std::wstring& name);
    bool ReadBool(const std::wstring& name) { return ReadInteger(name) != 0; }
    // Bytes copied, 0 when the value does not exist; raises when the buffer
    // is too small or the value holds text or an integer.
    int ReadBinaryData(const std::wstring& name, void* buffer, int bufferSize);
    // Eight-byte binary values.
    double ReadFloat(const std::wstring& name);
    TDateTime ReadDateTime(const std::wstring& name) { return ReadFloat(name); }

    void WriteString(const std::wstring& name, const std::wstring& value);
    void WriteExpandString(const std::wstring& name, const std::wstring& value);
    void WriteInteger(const std::wstring& name, int value);
    void WriteBool(const std::wstring& name, bool value) { WriteInteger(name, value ? 1 : 0); }
    void WriteBinaryData(const std::wstring& name, const void* buffer, int size);
    void WriteFloat(const std::wstring& name, double value) { WriteBinaryData(name, &value, sizeof(value)); }
    void WriteDateTime(const std::wstring& name, TDateTime value) { WriteFloat(name, value); }

    // Opens a subkey of the open key (a path starting with "\" from the
    // root), creating it when asked; an empty path gives a second handle of
    // the open key. Empty when it cannot be opened.
    UniqueHKey GetKey(const std::wstring& key, bool create, REGSAM access = 0) const;

private:
    HKEY BaseKey(const std::wstring& key) const;
    std::wstring FullPath(const std::wstring& key) const;

    HKEY rootKey_ = HKEY_CURRENT_USER;
    REGSAM access_;
    UniqueHKey currentKey_;
    std::wstring currentPath_;
};

// The registry seen as an ini file: sections are subkeys of the open key,
// names are their values. Opens (creating) the key fileName under the
// current user (DefaultRoot) when constructed.
class TRegIniFile : public TRegistry {
public:
    explicit TRegIniFile(const std::wstring& fileName, REGSAM access = KEY_ALL_ACCESS);
    const std::wstring& FileName() const { return fileName_; }

    // The key that new objects open their file name under:
    // HKEY_CURRENT_USER, unless tests put a scratch key of their own there
    // (which stays theirs to close, after the objects that use it).
    static HKEY DefaultRoot();
    // Null restores HKEY_CURRENT_USER.
    static void SetDefaultRoot(HKEY root);

    using TRegistry::ReadBool;
    using TRegistry::ReadInteger;
    using TRegistry::ReadString;
    using TRegistry::WriteBool;
    using TRegistry::WriteInteger;
    using TRegistry::WriteString;
    // The value name of section; def when the section or value is missing.
    std::wstring ReadString(const std::wstring& section, const std::wstring& name, const std::wstring& def);
    // Integers are read from integer values and from text values.
    int ReadInteger(const std::wstring& section, const std::wstring& name, int def);
    bool ReadBool(const std::wstring& section, const std::wstring& name, bool def);
    void WriteString(const std::wstring& section, const std::wstring& name, const std::wstring& value);
    // Stored as text, as this class always has.
    void WriteInteger(const std::wstring& section, const std::wstring& name, int value);
    void WriteBool(const std::wstring& section, const std::wstring& name, bool value);
    void ReadSection(const std::wstring& section, TStrings& names);
    void ReadSections(TStrings& sections);
    void EraseSection(const std::wstring& section);
    void DeleteKey(const std::wstring& section, const std::wstring& name);

private:
    std::wstring fileName_;
};

// The ini interface over TRegIniFile. Integers are kept as integer values
// (text values stay text), floats and dates as eight-byte binary values,
// binary streams as binary values.
class TRegistryIniFile : public TCustomIniFile {
public:
    explicit TRegistryIniFile(const std::wstring& fileName, REGSAM access = KEY_ALL_ACCESS);
    TRegIniFile& RegIniFile() { return reg_; }

    std::wstring ReadString(const std::wstring& section, const std::wstring& name, const std::wstring& def) override;
    void WriteString(const std::wstring& section, const std::wstring& name, const std::wstring& value) override;
    int ReadInteger(const std::wstring& section, const std::wstring& name, int def) override;
    void WriteInteger(const std::wstring& section, const std::wstring& name, int value) override;
    bool ReadBool(const std::wstring& section, const std::wstring& name, bool def) override;
    void WriteBool(const std::wstring& section, const std::wstring& name, bool value) override;
    double ReadFloat(const std::wstring& section, const std::wstring& name, double def) override;
    void WriteFloat(const std::wstring& section, const std::wstring& name, double value) override;
    TDateTime ReadDate(const std::wstring& section, const std::wstring& name, TDateTime def) override;
    TDateTime ReadDateTime(const std::wstring& section, const std::wstring& name, TDateTime def) override;
    TDateTime ReadTime(const std::wstring& section, const std::wstring& name, TDateTime def) override;
    void WriteDate(const std::wstring& section, const std::wstring& name, TDateTime value) override;
    void WriteDateTime(const std::wstring& section, const std::wstring& name, TDateTime value) override;
    void WriteTime(const std::wstring& section, const std::wstring& name, TDateTime value) override;
    int ReadBinaryStream(const std::wstring& section, const std::wstring& name, TStream& value) override;
    void WriteBinaryStream(const std::wstring& section, const std::wstring& name, TStream& value) override;
    void ReadSection(const std::wstring& section, TStrings& names) override;
    void ReadSections(TStrings& sections) override;
    void EraseSection(const std::wstring& section) override;
    void DeleteKey(const std::wstring& section, const std::wstring& name) override;
    void UpdateFile() override;

private:
    double ReadBinaryDouble(const std::wstring& section, const std::wstring& name, double def);
    TRegIniFile reg_;
};
