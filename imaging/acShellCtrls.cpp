/*
 * Wraps shell items as TacShellFolder objects that keep a relative and an absolute identifier list
 * and ask the parent's IShellFolder for attributes, display names, renames and detail interfaces.
 * Free functions allocate, measure, copy and join identifier lists with the COM task allocator.
 * InitializeAcShellCtrls builds the shared desktop item that parentless items take as their
 * parent, and wraps the system's small image list; FinalizeAcShellCtrls releases both. Running a
 * shell item goes through a replaceable function pointer.
 */
#include "imaging/acShellCtrls.h"

#include <shellapi.h>
#include <shlwapi.h>

#include <cstring>

#include "imaging/AlphaImageList.h"
#include "toolkit/core/Application.h"
#include "toolkit/core/FileUtils.h"
#include "toolkit/core/SysUtils.h"

namespace {

// The shared root item: items built without a parent take it as FParent, and PathName and
// LookUpDetails ask its IShellFolder.
std::unique_ptr<TacShellFolder> desktopFolder;
std::unique_ptr<TsAlphaImageList> systemSmallImages;

// Turns a failed HRESULT into an EOleError that carries the system's message text for that code.
[[noreturn]] void OleFailure(HRESULT hr) { throw EOleError(SysErrorMessage(static_cast<DWORD>(hr))); }

// The extension is lowercased so that the ".zip" tests in IsFolder and IsFile ignore case.
std::wstring LowerExt(const std::wstring& name) {
    std::wstring ext = ExtractFileExt(name);
    for (auto& c : ext) c = static_cast<wchar_t>(towlower(c));
    return ext;
}

// A failed attribute query counts as "not a file", and so does a directory.
bool IsExistingFile(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

BOOL SystemShellExecute(SHELLEXECUTEINFOW* info) { return ShellExecuteExW(info); }

// ExecuteDefault calls through this pointer, so another function can be put in its place; by
// default it calls ShellExecuteExW.
BOOL (*ShellExecuteDefaultCall)(SHELLEXECUTEINFOW* info) = &SystemShellExecute;

// ---- identifier lists ----------------------------------------------------------------------

LPITEMIDLIST CreatePIDL(UINT size) {
    auto* pidl = static_cast<LPITEMIDLIST>(CoTaskMemAlloc(size));
    // Zero filling matters: ConcatPIDLs relies on the last two bytes already being the zero
    // terminator when the second list is null.
    if (pidl) std::memset(pidl, 0, size);
    return pidl;
}

void DisposePIDL(LPITEMIDLIST pidl) { CoTaskMemFree(pidl); }

LPITEMIDLIST NextPIDL(LPCITEMIDLIST pidl) {
    // Steps forward by the current item's cb; on the terminator (cb 0) it returns the same
    // pointer.
    return reinterpret_cast<LPITEMIDLIST>(const_cast<BYTE*>(reinterpret_cast<const BYTE*>(pidl)) + pidl->mkid.cb);
}

// The size is the sum of each item's cb plus 2 for the terminator. For example, items of 20 and 14
// bytes give 36, and null gives 0.
UINT GetPIDLSize(LPCITEMIDLIST pidl) {
    if (!pidl) return 0;
    UINT size = 2;
    for (auto p = pidl; p->mkid.cb; p = NextPIDL(p)) size += p->mkid.cb;
    return size;
}

LPITEMIDLIST CopyPIDL(LPCITEMIDLIST pidl) {
    const UINT size = GetPIDLSize(pidl);
    LPITEMIDLIST copy = CreatePIDL(size);
    if (copy && size) std::memcpy(copy, pidl, size);
    return copy;
}

LPITEMIDLIST ConcatPIDLs(LPCITEMIDLIST first, LPCITEMIDLIST second) {
    // The first list's terminator is left out so the second list's items follow straight on. For
    // example, a 36-byte first and a 16-byte second give 34 + 16 = 50 bytes.
    const UINT firstSize = first ? GetPIDLSize(first) - 2 : 0;
    const UINT secondSize = GetPIDLSize(second);
    LPITEMIDLIST result = CreatePIDL(firstSize + (secondSize ? secondSize : 2));
    if (!result) return nullptr;
    if (firstSize) std::memcpy(result, first, firstSize);
    if (secondSize) std::memcpy(reinterpret_cast<BYTE*>(result) + firstSize, second, secondSize);
    return result;
}

// The caller receives the reference the shell hands out; a failure throws instead of returning
// null.
IShellFolder* DesktopShellFolder() {
    IShellFolder* folder = nullptr;
    const HRESULT hr = SHGetDesktopFolder(&folder);
    if (FAILED(hr)) OleFailure(hr);
    return folder;
}

LPITEMIDLIST CreateDesktopPIDL() {
    LPITEMIDLIST pidl = nullptr;
    const HRESULT hr = SHGetSpecialFolderLocation(nullptr, CSIDL_DESKTOP, &pidl);
    if (FAILED(hr)) OleFailure(hr);
    return pidl;
}

int GetShellImage(LPCITEMIDLIST pidl, bool large, bool open) {
    SHFILEINFOW info{};
    UINT flags = SHGFI_PIDL | SHGFI_SYSICONINDEX;
    if (open) flags |= SHGFI_OPENICON;
    if (!large) flags |= SHGFI_SMALLICON;
    // The return value is ignored, so a failed call leaves iIcon at 0 from the zeroed struct.
    SHGetFileInfoW(reinterpret_cast<LPCWSTR>(pidl), 0, &info, sizeof(info), flags);
    return info.iIcon;
}

std::wstring StrRetToString(LPCITEMIDLIST pidl, STRRET& str) {
    // StrRetToStrW knows every kind of answer and frees what the shell allocated.
    UniqueTaskMem<wchar_t> text;
    std::wstring result;
    if (SUCCEEDED(StrRetToStrW(&str, pidl, text.put())) && text) result = text.get();
    // Text that starts with '?' and a digit loses every '?'. For example, "?1?2" becomes "12".
    if (result.size() >= 2 && result[0] == L'?' && iswdigit(result[1])) {
        std::wstring cleaned;
        for (wchar_t c : result)
            if (c != L'?') cleaned += c;
        result = cleaned;
    }
    return result;
}

// ---- the item ------------------------------------------------------------------------------

TacShellFolder::TacShellFolder(TacShellFolder* parent, LPCITEMIDLIST id, IShellFolder* sf) {
    // Calling AddRef before handing sf to FIShellFolder gives the item a reference of its own,
    // separate from the caller's.
    if (sf) sf->AddRef();
    FIShellFolder.reset(sf);
    FPIDL.reset(CopyPIDL(id));
    if (parent) {
        FFullPIDL.reset(ConcatPIDLs(parent->AbsoluteID(), id));
        FParent = parent;
    } else {
        // Without a parent, the absolute list is the desktop's list joined with id. While the
        // desktop item itself is being built, desktopFolder is still empty, so its FParent is
        // null.
        const UniquePidl desktop(CreateDesktopPIDL());
        FFullPIDL.reset(ConcatPIDLs(desktop.get(), id));
        FParent = desktopFolder.get();
    }
    // Adds one for each ancestor above the direct parent, so nothing is added when the parent has
    // no parent of its own.
    for (TacShellFolder* p = parent ? parent->Parent() : nullptr; p; p = p->Parent()) ++FLevel;
}

TacShellFolder::~TacShellFolder() = default;

IShellFolder* TacShellFolder::ParenTacShellFolder() const {
    if (FParent && FParent->ShellFolder()) return FParent->ShellFolder();
    // Falls back to the desktop's folder and gives null when neither exists; every attribute and
    // name query depends on this.
    return desktopFolder ? desktopFolder->ShellFolder() : nullptr;
}

SFGAOF TacShellFolder::Attributes(SFGAOF request) const {
    IShellFolder* folder = ParenTacShellFolder();
    if (!folder) return 0;
    LPCITEMIDLIST items[1] = {FPIDL.get()};
    // The request serves both as the mask going in and as the answer coming out; no folder or a
    // failed call gives 0, so every flag reads as absent.
    SFGAOF attributes = request;
    if (FAILED(folder->GetAttributesOf(1, items, &attributes))) return 0;
    return attributes;
}

TacShellFolderCapabilities TacShellFolder::Capabilities() const {
    // The answer is copied flag by flag into bits indexed by the fc enumeration.
    const SFGAOF a = Attributes(0x177);
    TacShellFolderCapabilities result = 0;
    if (a & SFGAO_CANCOPY) result |= 1u << fcCanCopy;
    if (a & SFGAO_CANDELETE) result |= 1u << fcCanDelete;
    if (a & SFGAO_CANLINK) result |= 1u << fcCanLink;
    if (a & SFGAO_CANMOVE) result |= 1u << fcCanMove;
    if (a & SFGAO_CANRENAME) result |= 1u << fcCanRename;
    if (a & SFGAO_DROPTARGET) result |= 1u << fcDropTarget;
    if (a & SFGAO_HASPROPSHEET) result |= 1u << fcHasPropSheet;
    return result;
}

TacShellFolderProperties TacShellFolder::Properties() const {
    if (!ParenTacShellFolder()) return 0;
    TacShellFolderProperties result = 0;
    const SFGAOF first = Attributes(0xFC000);
    if (first & SFGAO_GHOSTED) result |= 1u << fpCut;
    if (first & SFGAO_LINK) result |= 1u << fpIsLink;
    if (first & SFGAO_READONLY) result |= 1u << fpReadOnly;
    if (first & SFGAO_SHARE) result |= 1u << fpShared;
    // The second query passes an empty mask, and the file-system and removable flags are read from
    // whatever it returns.
    const SFGAOF second = Attributes(0);
    if (second & SFGAO_FILESYSTEM) result |= 1u << fpFileSystem;
    if (second & SFGAO_FILESYSANCESTOR) result |= 1u << fpFileSystemAncestor;
    if (second & SFGAO_REMOVABLE) result |= 1u << fpRemovable;
    if (second & SFGAO_VALIDATE) result |= 1u << fpValidate;
    return result;
}

bool TacShellFolder::SubFolders() const { return (Attributes(SFGAO_HASSUBFOLDER) & SFGAO_HASSUBFOLDER) != 0; }

bool TacShellFolder::IsFolder(const std::wstring& name, bool openZipFiles) const {
    // Unless openZipFiles is set, a .zip name is treated as a file and never as a folder, without
    // asking the shell.
    if (!openZipFiles && LowerExt(name) == L".zip") return false;
    return (Attributes(SFGAO_FOLDER) & SFGAO_FOLDER) != 0;
}

bool TacShellFolder::IsFile(const std::wstring& name, bool openZipFiles) const {
    if (!openZipFiles && LowerExt(name) == L".zip") return true;
    const SFGAOF a = Attributes(SFGAO_FILESYSTEM | SFGAO_FOLDER | SFGAO_LINK);
    // A file must be in the file system and be neither a folder nor a link; IsFileFolder differs
    // only in requiring the folder flag.
    return (a & SFGAO_FILESYSTEM) && !(a & SFGAO_FOLDER) && !(a & SFGAO_LINK);
}

bool TacShellFolder::IsFileFolder() const {
    const SFGAOF a = Attributes(SFGAO_FILESYSTEM | SFGAO_FOLDER | SFGAO_LINK);
    return (a & SFGAO_FILESYSTEM) && (a & SFGAO_FOLDER) && !(a & SFGAO_LINK);
}

bool TacShellFolder::IsReadOnly() const { return (Attributes(SFGAO_READONLY) & SFGAO_READONLY) != 0; }

std::wstring TacShellFolder::PathName() const {
    IShellFolder* desktop = desktopFolder ? desktopFolder->ShellFolder() : nullptr;
    if (!desktop) return {};
    STRRET str{};
    // The absolute parsing name comes from the desktop's folder; a failure or a missing desktop
    // gives an empty string.
    if (FAILED(desktop->GetDisplayNameOf(FFullPIDL.get(), SHGDN_FORPARSING, &str))) return {};
    return StrRetToString(FFullPIDL.get(), str);
}

std::wstring TacShellFolder::NameOf(SHGDNF flags, TacShowExtension showExt, bool reasked) const {
    IShellFolder* folder = ParenTacShellFolder();
    if (!folder) return L"parentfolder = nil";
    STRRET str{};
    if (FAILED(folder->GetDisplayNameOf(FPIDL.get(), flags, &str))) return L"?";
    std::wstring name = StrRetToString(FPIDL.get(), str);
    // Extensions are adjusted only for items whose parsing path is an existing file. With seShow,
    // "report" for "C:\x\report.txt" becomes "report.txt"; with seHide, "report.txt" becomes
    // "report".
    if (showExt == seShow || showExt == seHide) {
        STRRET parse{};
        std::wstring path;
        if (SUCCEEDED(folder->GetDisplayNameOf(FPIDL.get(), SHGDN_FORPARSING, &parse)))
            path = StrRetToString(FPIDL.get(), parse);
        if (!path.empty() && IsExistingFile(path)) {
            const std::wstring nameExt = ExtractFileExt(name), fileExt = ExtractFileExt(path);
            if (showExt == seShow && nameExt != fileExt) name += fileExt;
            if (showExt == seHide && !nameExt.empty()) name.resize(name.size() - nameExt.size());
        }
    }
    // A class identifier instead of a name: ask once more for the normal name.
    if (name.rfind(L"::{", 0) == 0 && !reasked) return NameOf(SHGDN_NORMAL, showExt, true);
    return name;
}

std::wstring TacShellFolder::DisplayName(TacShowExtension showExt) const {
    return NameOf(SHGDN_INFOLDER, showExt, false);
}

bool TacShellFolder::Rename(const std::wstring& newName) {
    // Returns false when the shell does not allow renaming, and throws when the rename itself
    // fails.
    if (!(Capabilities() & (1u << fcCanRename))) return false;
    IShellFolder* folder = ParenTacShellFolder();
    LPITEMIDLIST newPidl = nullptr;
    if (!folder || FAILED(folder->SetNameOf(nullptr, FPIDL.get(), newName.c_str(), SHGDN_NORMAL, &newPidl)) || !newPidl)
        throw Exception(L"Rename to " + newName + L" failed");
    FPIDL.reset(newPidl);
    // Without a parent, the absolute list is just a copy of the new relative one.
    FFullPIDL.reset(FParent ? ConcatPIDLs(FParent->AbsoluteID(), FPIDL.get()) : CopyPIDL(FPIDL.get()));
    return true;
}

int TacShellFolder::ImageIndex(bool largeIcon) const { return GetShellImage(FFullPIDL.get(), largeIcon, false); }

int TacShellFolder::ExecuteDefault() const {
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = SEE_MASK_INVOKEIDLIST;
    info.lpIDList = FFullPIDL.get();
    // Whatever the shell shows (an error box, a chooser) belongs to the
    // application's window.
    info.hwnd = Application ? Application->Handle() : nullptr;
    info.nShow = SW_SHOW;
    // The shell's BOOL result is returned as an int.
    return ShellExecuteDefaultCall(&info);
}

void TacShellFolder::LookUpDetails() {
    if (FDetailsLooked || !FIShellFolder) return;
    // The flag is set before any lookup, so a lookup that fails is never tried again.
    FDetailsLooked = true;
    IShellFolder* parent = ParenTacShellFolder();
    LPCITEMIDLIST items[1] = {FPIDL.get()};
    void* found = nullptr;
    // Tries IShellDetails from the parent first by binding, then as a UI object, and finally from
    // the item's own view object. With no parent, no attempt is made at all.
    if (parent && FAILED(parent->BindToObject(FPIDL.get(), nullptr, IID_IShellDetails, &found)) &&
        FAILED(parent->GetUIObjectOf(FViewHandle, 1, items, IID_IShellDetails, nullptr, &found)))
        FIShellFolder.get()->CreateViewObject(FViewHandle, IID_IShellDetails, &found);
    FIShellDetails.reset(static_cast<IShellDetails*>(found));
    if (!FIShellDetails) {
        found = nullptr;
        IShellFolder* desktop = desktopFolder ? desktopFolder->ShellFolder() : nullptr;
        // Without IShellDetails, the code looks for IShellFolder2 from the desktop by absolute
        // list, then from the parent twice, and last from the item's own folder.
        if (!(desktop && SUCCEEDED(desktop->BindToObject(FFullPIDL.get(), nullptr, IID_IShellFolder2, &found))) &&
            !(parent && SUCCEEDED(parent->GetUIObjectOf(FViewHandle, 1, items, IID_IShellFolder2, nullptr, &found))) &&
            !(parent && SUCCEEDED(parent->BindToObject(FPIDL.get(), nullptr, IID_IShellFolder2, &found))))
            FIShellFolder.get()->QueryInterface(IID_IShellFolder2, &found);
        FIShellFolder2.reset(static_cast<IShellFolder2*>(found));
    }
    // Prefers IShellFolder2 when both interfaces could exist, and stays null when neither was
    // found.
    FDetailInterface =
        FIShellFolder2 ? static_cast<IUnknown*>(FIShellFolder2.get()) : static_cast<IUnknown*>(FIShellDetails.get());
}

IShellFolder2* TacShellFolder::ShellFolder2() {
    LookUpDetails();
    return FIShellFolder2.get();
}

IShellDetails* TacShellFolder::ShellDetails() {
    LookUpDetails();
    return FIShellDetails.get();
}

// ---- start-up objects ---------------------------------------------------------------------

TacShellFolder* DesktopFolder() { return desktopFolder.get(); }
TsAlphaImageList* SystemSmallImages() { return systemSmallImages.get(); }

void InitializeAcShellCtrls() {
    SHFILEINFOW info{};
    // With SHGFI_SYSICONINDEX, the return value is the handle of the system's small image list.
    auto list = reinterpret_cast<HIMAGELIST>(
        SHGetFileInfoW(L"C:\\", 0, &info, sizeof(info), SHGFI_SYSICONINDEX | SHGFI_SMALLICON));
    // The list is wrapped only once, even if initialization runs again.
    if (list && !systemSmallImages) {
        auto images = std::make_unique<TsAlphaImageList>();
        images->SetHandle(list);
        // The system's list belongs to the system: never destroyed here.
        images->SetShareImages(true);
        images->AcEndUpdate(true);
        ImageList_SetBkColor(list, CLR_NONE);
        systemSmallImages = std::move(images);
    }
    const UniquePidl pidl(CreateDesktopPIDL());
    const UniqueInterface<IShellFolder> folder(DesktopShellFolder());
    // The local identifier list and folder reference end with this scope, since the item keeps its
    // own copy and its own reference.
    desktopFolder = std::make_unique<TacShellFolder>(nullptr, pidl.get(), folder.get());
    OleInitialize(nullptr);
}

void FinalizeAcShellCtrls() {
    // The desktop item is released before OleUninitialize, and the image list after it.
    desktopFolder.reset();
    OleUninitialize();
    systemSmallImages.reset();
}
