// The settings store of the library: one read/write interface over an ini
// file (kept in memory, written back after every change) or a registry key.
// The underlying object is made on the first operation after any property
// change.
#pragma once

#include <memory>
#include <string>

#include "toolkit/core/Component.h"
#include "toolkit/core/DateTime.h"
#include "toolkit/core/IniFiles.h"
#include "toolkit/core/Registry.h"
#include "toolkit/windows/ControlTypes.h"

// ptIniFile selects the in-memory ini file and ptRegistry a registry key; PrepareStorage, Storage
// and SaveIniFile branch on it.
enum TFcPathType { ptIniFile, ptRegistry };
// RootKey turns each enumerator's position into a predefined root handle, so the order here fixes
// which key each value means.
enum TFcRegKey {
    hkeyClassesRoot,
    hkeyCurrentUser,
    hkeyLocalMachine,
    hkeyUsers,
    hkeyPerformanceData,
    hkeyCurrentConfig,
    hkeyDynData,
};
// The position of each item indexes the mask table in Access(), so adding or reordering items
// shifts every mask after it.
enum TFcRegAccessItem {
    keyQueryValue,
    keySetValue,
    keyCreateSubKey,
    keyEnumerateSubKeys,
    keyNotify,
    keyCreateLink,
    keyRead,
    keyWrite,
    keyExecute,
    keyAllAccess,
};
using TFcRegAccess = TSmallSet<TFcRegAccessItem>;
// The position of each folder indexes the folder-id table in SpecialFolderDir; sfNone means the
// path is used without a special folder.
enum TFcSpecialFolder { sfNone, sfUserAppDataRoaming, sfUserAppDataLocal, sfUserDocuments, sfProgramData };
// feDefault writes ANSI, feUTF8 UTF-8 and feUnicode UTF-16LE, as EncodingOf maps them.
enum TFcIniFileEncoding { feDefault, feUTF8, feUnicode };

// A component that holds at most one backend at a time and rebuilds it lazily. Each public read or
// write first goes through Storage(), so a property change takes effect on the next call.
class TFcRegIniFile : public TComponent {
public:
    explicit TFcRegIniFile(TComponent* owner);
    ~TFcRegIniFile() override;

    // The path as given, and after the first operation as resolved.
    const std::wstring& Path() const { return path_; }
    // Like the other setters, it is virtual and acts only when the value changes; it marks the
    // backend stale instead of reopening it.
    virtual void SetPath(const std::wstring& v);
    TFcPathType PathType() const { return pathType_; }
    virtual void SetPathType(TFcPathType v);
    TFcRegKey RegKey() const { return regKey_; }
    virtual void SetRegKey(TFcRegKey v);
    TFcRegAccess RegAccess() const { return regAccess_; }
    virtual void SetRegAccess(TFcRegAccess v);
    TFcSpecialFolder SpecialFolder() const { return specialFolder_; }
    virtual void SetSpecialFolder(TFcSpecialFolder v);
    TFcIniFileEncoding FileEncoding() const { return fileEncoding_; }
    virtual void SetFileEncoding(TFcIniFileEncoding v);

    bool SectionExists(const std::wstring& section);
    bool ValueExists(const std::wstring& section, const std::wstring& name);
    bool ReadBool(const std::wstring& section, const std::wstring& name, bool def);
    void WriteBool(const std::wstring& section, const std::wstring& name, bool value);
    TDateTime ReadDate(const std::wstring& section, const std::wstring& name, TDateTime def);
    void WriteDate(const std::wstring& section, const std::wstring& name, TDateTime value);
    TDateTime ReadDateTime(const std::wstring& section, const std::wstring& name, TDateTime def);
    void WriteDateTime(const std::wstring& section, const std::wstring& name, TDateTime value);
    TDateTime ReadTime(const std::wstring& section, const std::wstring& name, TDateTime def);
    void WriteTime(const std::wstring& section, const std::wstring& name, TDateTime value);
    double ReadFloat(const std::wstring& section, const std::wstring& name, double def);
    void WriteFloat(const std::wstring& section, const std::wstring& name, double value);
    int ReadInteger(const std::wstring& section, const std::wstring& name, int def);
    void WriteInteger(const std::wstring& section, const std::wstring& name, int value);
    std::wstring ReadString(const std::wstring& section, const std::wstring& name, const std::wstring& def);
    void WriteString(const std::wstring& section, const std::wstring& name, const std::wstring& value);
    int ReadBinaryStream(const std::wstring& section, const std::wstring& name, TStream& value);
    void WriteBinaryStream(const std::wstring& section, const std::wstring& name, TStream& value);
    void ReadSection(const std::wstring& section, TStrings& strings);
    void ReadSections(TStrings& strings);
    // In registry mode, each line is name=value, with binary data as hex bytes and the unnamed
    // value shown as Default.
    void ReadSectionValues(const std::wstring& section, TStrings& strings);
    void EraseSection(const std::wstring& section);
    void DeleteKey(const std::wstring& section, const std::wstring& name);

    // The directory of a special folder plus rel, created, with a trailing
    // delimiter; "" for sfNone or when the shell has no such folder.
    static std::wstring SpecialFolderDir(TFcSpecialFolder folder, const std::wstring& rel);
    // The program's path (tests give another folder).
    static std::wstring (*ProgramPath)();

private:
    // Rebuilds ini_ or reg_ when refreshStorage_ is set and resolves path_; it throws when the
    // registry key cannot be opened or created.
    void PrepareStorage();
    TCustomIniFile& Storage();
    void SaveIniFile();
    HKEY RootKey() const;
    REGSAM Access() const;

    // Holds the path as set until the first operation replaces it with the resolved file or key
    // path.
    std::wstring path_;
    TFcPathType pathType_ = ptIniFile;
    TFcRegKey regKey_ = hkeyCurrentUser;
    // By default, every access right is requested.
    TFcRegAccess regAccess_{keyAllAccess};
    TFcSpecialFolder specialFolder_ = sfNone;
    TFcIniFileEncoding fileEncoding_ = feDefault;
    // Starts true, so the first read or write creates the backend.
    bool refreshStorage_ = true;
    // After PrepareStorage, only the backend for the current pathType_ is non-null; the other one
    // is reset.
    std::unique_ptr<TMemIniFile> ini_;
    std::unique_ptr<TRegistryIniFile> reg_;
};
