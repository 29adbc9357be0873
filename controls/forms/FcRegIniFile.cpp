/*
 * Gives one settings component two backends, an in-memory ini file and a registry key, chosen by
 * PathType. Each property setter only flags the backend as stale, and PrepareStorage rebuilds it
 * on the next read or write. While rebuilding, it resolves an empty or relative Path against the
 * program file, a special folder or the application title, and stores the resolved value back in
 * path_. Reads go straight to the current backend through Storage(); writes also call SaveIniFile,
 * so the ini file on disk follows every change. ReadSectionValues has its own registry listing
 * that formats each value as text.
 */
#include "controls/forms/FcRegIniFile.h"

#include <shlobj.h>

#include <algorithm>

#include "common/Handles.h"
#include "controls/forms/FcProperty.h"
#include "controls/forms/FcSystem.h"
#include "toolkit/core/Application.h"
#include "toolkit/core/FileUtils.h"
#include "toolkit/core/SysUtils.h"
#include "toolkit/core/UpdateScope.h"

namespace {

// Default target of ProgramPath: command-line parameter zero, the running program's path.
std::wstring DefaultProgramPath() { return ParamStr(0); }

// feUTF8 and feUnicode map to UTF-8 and UTF-16LE; feDefault and any other value fall back to ANSI.
TTextEncoding EncodingOf(TFcIniFileEncoding e) {
    switch (e) {
        case feUTF8: return TTextEncoding::Utf8;
        case feUnicode: return TTextEncoding::Utf16LE;
        default: return TTextEncoding::Ansi;
    }
}

// Resolves a shell folder id to a directory with a trailing delimiter. Shell32 is loaded and
// SHGetSpecialFolderPathW is looked up at run time. The result is "" before Windows 2000, when the
// library or the function is missing, or when the call fails. The FALSE argument asks the shell
// not to create the folder; SpecialFolderDir creates it itself.
std::wstring ShellFolderPath(int id) {
    if (!IsWindowsVersionOrLater(wv2000)) return L"";
    const UniqueModule shell(LoadLibraryW(L"Shell32"));
    if (!shell) return L"";
    using Fn = BOOL(WINAPI*)(HWND, LPWSTR, int, BOOL);
    auto fn = reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(shell.get(), "SHGetSpecialFolderPathW")));
    wchar_t buffer[MAX_PATH + 1] = {};
    if (fn && fn(nullptr, buffer, id, FALSE)) return IncludeTrailingPathDelimiter(buffer);
    return L"";
}

// "name=value" of one registry value, as the registry listing shows it.
std::wstring FormatRegistryValue(TRegistry& reg, const std::wstring& name) {
    // The unnamed default value is listed under the name "Default".
    const std::wstring shown = name.empty() ? L"Default" : name;
    switch (reg.GetDataType(name)) {
        case rdString:
        case rdExpandString: return Format(L"%s=%s", shown, reg.ReadString(name));
        case rdInteger: return Format(L"%s=%d", shown, reg.ReadInteger(name));
        case rdBinary: {
            // A negative size reported for the value is clamped to 0, giving an empty byte list.
            // Each byte then becomes two hex digits and a space, so bytes 1 and 171 read "01 AB ".
            const int size = std::max(reg.GetDataSize(name), 0);
            std::vector<uint8_t> data(static_cast<size_t>(size));
            if (size > 0) reg.ReadBinaryData(name, data.data(), size);
            std::wstring hex;
            for (uint8_t b : data) hex += IntToHex(b, 2) + L" ";
            return Format(L"%s=%s", shown, hex);
        }
        // Data types other than string, expandable string, integer and binary are shown with a
        // fixed text instead of their content.
        default: return Format(L"%s=%s", shown, std::wstring(L"Unknown Data Type"));
    }
}

}  // namespace

std::wstring (*TFcRegIniFile::ProgramPath)() = DefaultProgramPath;

TFcRegIniFile::TFcRegIniFile(TComponent* owner) : TComponent(owner) {}

TFcRegIniFile::~TFcRegIniFile() = default;

// Every setter goes through SetAndNotify, so only a real change marks the backend for rebuilding;
// setting the same path twice keeps the open storage.
void TFcRegIniFile::SetPath(const std::wstring& v) {
    SetAndNotify(path_, v, [this] { refreshStorage_ = true; });
}

void TFcRegIniFile::SetPathType(TFcPathType v) {
    SetAndNotify(pathType_, v, [this] { refreshStorage_ = true; });
}

void TFcRegIniFile::SetRegKey(TFcRegKey v) {
    SetAndNotify(regKey_, v, [this] { refreshStorage_ = true; });
}

void TFcRegIniFile::SetRegAccess(TFcRegAccess v) {
    SetAndNotify(regAccess_, v, [this] { refreshStorage_ = true; });
}

void TFcRegIniFile::SetSpecialFolder(TFcSpecialFolder v) {
    SetAndNotify(specialFolder_, v, [this] { refreshStorage_ = true; });
}

void TFcRegIniFile::SetFileEncoding(TFcIniFileEncoding v) {
    SetAndNotify(fileEncoding_, v, [this] { refreshStorage_ = true; });
}

// The TFcRegKey position is added to 0x80000000, the first predefined root-key handle, so
// hkeyClassesRoot gives 0x80000000 and hkeyCurrentUser 0x80000001. The enumerators must therefore
// stay in that order.
HKEY TFcRegIniFile::RootKey() const {
    return reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000000u + static_cast<unsigned>(regKey_)));
}

// Each item in regAccess_ ORs in the mask at its enum position, so the ten masks must stay in
// TFcRegAccessItem order; an empty set gives access 0.
REGSAM TFcRegIniFile::Access() const {
    static const REGSAM kMasks[] = {0x1, 0x2, 0x4, 0x8, 0x10, 0x20, 0x20019, 0x20006, 0x20019, 0xF003F};
    REGSAM access = 0;
    for (int i = 0; i < 10; ++i)
        if (regAccess_.Contains(static_cast<TFcRegAccessItem>(i))) access |= kMasks[i];
    return access;
}

std::wstring TFcRegIniFile::SpecialFolderDir(TFcSpecialFolder folder, const std::wstring& rel) {
    // Indexed by TFcSpecialFolder position; slot 0 belongs to sfNone and is never read because of
    // the early return.
    static const int kIds[] = {0, CSIDL_APPDATA, CSIDL_LOCAL_APPDATA, CSIDL_PERSONAL, CSIDL_COMMON_APPDATA};
    if (folder == sfNone) return L"";
    std::wstring f = ShellFolderPath(kIds[folder]);
    if (f.empty()) return L"";
    // rel is appended before the delimiter is added, so a rel of "Sub\" under a folder of
    // "C:\Roaming\" yields "C:\Roaming\Sub\". ForceDirectories then creates that directory with
    // any missing parents.
    f = IncludeTrailingPathDelimiter(f + rel);
    ForceDirectories(f);
    return f;
}

void TFcRegIniFile::PrepareStorage() {
    // Nothing is rebuilt until a setter has set refreshStorage_, which starts true, so the first
    // operation always builds the backend.
    if (!refreshStorage_) return;
    refreshStorage_ = false;
    // Both backends are dropped first, so that only the one matching pathType_ is set afterwards.
    ini_.reset();
    reg_.reset();
    std::wstring p = path_;
    if (pathType_ == ptIniFile) {
        if (specialFolder_ != sfNone) {
            // Only the directory part of the path is kept under the special folder, and the file
            // name is forced to .ini. "Cfg\app.txt" becomes <folder>\Cfg\app.ini, while an empty
            // path takes the program's name, as in <folder>\prog.ini.
            const std::wstring d = SpecialFolderDir(specialFolder_, ExtractFilePath(p));
            if (!d.empty())
                p = p.empty() ? d + ChangeFileExt(ExtractFileName(ProgramPath()), L".ini")
                              : d + ChangeFileExt(ExtractFileName(p), L".ini");
        }
        // An empty path becomes the program path with .ini, and a bare file name "cfg" is placed
        // beside the program as "cfg.ini"; a path with a directory is used as given.
        if (p.empty())
            p = ChangeFileExt(ProgramPath(), L".ini");
        else if (ExtractFilePath(p).empty())
            p = ExtractFilePath(ProgramPath()) + ChangeFileExt(p, L".ini");
        ini_ = std::make_unique<TMemIniFile>(p, EncodingOf(fileEncoding_));
    } else {
        if (p.empty()) {
            // With no path, the key is built under \Software\Temp from the application title. When
            // there is no application or its title is empty, the program file name without
            // extension is used instead.
            std::wstring title = Application ? Application->Title() : L"";
            if (title.empty()) title = ChangeFileExt(ExtractFileName(ProgramPath()), L"");
            p = L"\\Software\\Temp\\" + title;
        }
        auto reg = std::make_unique<TRegistryIniFile>(L"", Access());
        reg->RegIniFile().SetRootKey(RootKey());
        // The key is opened with creation allowed, and failure throws ERegistryException naming
        // the key; reg_ is set only after the key is open.
        if (!reg->RegIniFile().OpenKey(p, true)) throw ERegistryException(L"Failed to create key " + p);
        reg_ = std::move(reg);
    }
    // The resolved path replaces the given one without going through SetPath, so Path() shows it
    // and no new rebuild is flagged.
    path_ = p;
}

TCustomIniFile& TFcRegIniFile::Storage() {
    PrepareStorage();
    // PrepareStorage has just left the backend for the current pathType_, so the pointer chosen
    // here is the one it built.
    if (pathType_ == ptRegistry) return *reg_;
    return *ini_;
}

void TFcRegIniFile::SaveIniFile() {
    // The registry needs no save step. For the ini file, the current encoding is applied again
    // before the whole file is written out.
    if (pathType_ == ptRegistry || !ini_) return;
    ini_->SetEncoding(EncodingOf(fileEncoding_));
    ini_->UpdateFile();
}

bool TFcRegIniFile::SectionExists(const std::wstring& s) { return Storage().SectionExists(s); }
bool TFcRegIniFile::ValueExists(const std::wstring& s, const std::wstring& n) { return Storage().ValueExists(s, n); }
bool TFcRegIniFile::ReadBool(const std::wstring& s, const std::wstring& n, bool d) {
    return Storage().ReadBool(s, n, d);
}
TDateTime TFcRegIniFile::ReadDate(const std::wstring& s, const std::wstring& n, TDateTime d) {
    return Storage().ReadDate(s, n, d);
}
TDateTime TFcRegIniFile::ReadDateTime(const std::wstring& s, const std::wstring& n, TDateTime d) {
    return Storage().ReadDateTime(s, n, d);
}
TDateTime TFcRegIniFile::ReadTime(const std::wstring& s, const std::wstring& n, TDateTime d) {
    return Storage().ReadTime(s, n, d);
}
double TFcRegIniFile::ReadFloat(const std::wstring& s, const std::wstring& n, double d) {
    return Storage().ReadFloat(s, n, d);
}
int TFcRegIniFile::ReadInteger(const std::wstring& s, const std::wstring& n, int d) {
    return Storage().ReadInteger(s, n, d);
}
std::wstring TFcRegIniFile::ReadString(const std::wstring& s, const std::wstring& n, const std::wstring& d) {
    return Storage().ReadString(s, n, d);
}
int TFcRegIniFile::ReadBinaryStream(const std::wstring& s, const std::wstring& n, TStream& v) {
    return Storage().ReadBinaryStream(s, n, v);
}
void TFcRegIniFile::ReadSection(const std::wstring& s, TStrings& l) { Storage().ReadSection(s, l); }
void TFcRegIniFile::ReadSections(TStrings& l) { Storage().ReadSections(l); }

// Each generated writer forwards its arguments to the backend and then saves, so every ini write
// rewrites the file; EraseSection and DeleteKey take the same path.
#define VX_STORE_WRITER(Call, Args, Pass) \
    void TFcRegIniFile::Call Args {       \
        Storage().Call Pass;              \
        SaveIniFile();                    \
    }
VX_STORE_WRITER(WriteBool, (const std::wstring& s, const std::wstring& n, bool v), (s, n, v))
VX_STORE_WRITER(WriteDate, (const std::wstring& s, const std::wstring& n, TDateTime v), (s, n, v))
VX_STORE_WRITER(WriteDateTime, (const std::wstring& s, const std::wstring& n, TDateTime v), (s, n, v))
VX_STORE_WRITER(WriteTime, (const std::wstring& s, const std::wstring& n, TDateTime v), (s, n, v))
VX_STORE_WRITER(WriteFloat, (const std::wstring& s, const std::wstring& n, double v), (s, n, v))
VX_STORE_WRITER(WriteInteger, (const std::wstring& s, const std::wstring& n, int v), (s, n, v))
VX_STORE_WRITER(WriteString, (const std::wstring& s, const std::wstring& n, const std::wstring& v), (s, n, v))
VX_STORE_WRITER(WriteBinaryStream, (const std::wstring& s, const std::wstring& n, TStream& v), (s, n, v))
VX_STORE_WRITER(EraseSection, (const std::wstring& s), (s))
VX_STORE_WRITER(DeleteKey, (const std::wstring& s, const std::wstring& n), (s, n))
#undef VX_STORE_WRITER

void TFcRegIniFile::ReadSectionValues(const std::wstring& section, TStrings& strings) {
    PrepareStorage();
    // The ini backend lists its own section; only the registry needs the manual listing below.
    if (pathType_ != ptRegistry) {
        ini_->ReadSectionValues(section, strings);
        return;
    }
    // A separate TRegistry, with the same access and root key as the backend, is used for the
    // listing.
    TRegistry reg(Access());
    reg.SetRootKey(RootKey());
    const TUpdateScope<TStrings> update(strings);
    strings.Clear();
    // A separator is added only when path_ does not already end in one: path "\Software\Temp\App"
    // and section "Win" give "\Software\Temp\App\Win".
    const std::wstring key = path_ + (!path_.empty() && path_.back() == L'\\' ? L"" : L"\\") + section;
    // The first open, with creation off, only tests that the key exists, and leaves strings
    // cleared when it does not. The key is then reopened read-only for the listing.
    if (!reg.OpenKey(key, false)) return;
    reg.CloseKey();
    if (!reg.OpenKeyReadOnly(key)) return;
    TStringList names;
    // Value names are sorted before formatting, so lines come out in name order.
    names.SetSorted(true);
    reg.GetValueNames(names);
    for (int i = 0; i < names.Count(); ++i) strings.Add(FormatRegistryValue(reg, names[i]));
    reg.CloseKey();
}
