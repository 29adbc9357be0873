// One item of the shell namespace (its identifier list and its parent's
// folder interface) with the questions the library asks about it, the
// identifier-list routines, and the start-up objects: the system's
// small-icon list, the desktop item and OLE.
#pragma once

#include <windows.h>

#include <shellapi.h>
#include <shlobj.h>

#include <memory>
#include <string>

#include "common/Handles.h"
#include "toolkit/core/Lists.h"

class TsAlphaImageList;

enum TacShellFolderCapability {
    fcCanCopy,
    fcCanDelete,
    fcCanLink,
    fcCanMove,
    fcCanRename,
    fcDropTarget,
    fcHasPropSheet
};
using TacShellFolderCapabilities = unsigned;  // bits of TacShellFolderCapability
enum TacShellFolderProperty {
    fpCut,
    fpIsLink,
    fpReadOnly,
    fpShared,
    fpFileSystem,
    fpFileSystemAncestor,
    fpRemovable,
    fpValidate
};
using TacShellFolderProperties = unsigned;  // bits of TacShellFolderProperty
enum TacShowExtension { seSystem, seShow, seHide };

// Memory of the shell's task allocator (CoTaskMemFree): identifier lists and
// the texts the shell hands out.
template <class T>
struct TaskMemTraits {
    using Type = T*;
    static T* Invalid() { return nullptr; }
    static void Close(T* p) { CoTaskMemFree(p); }
};
template <class T>
using UniqueTaskMem = UniqueHandleT<TaskMemTraits<T>>;
using UniquePidl = UniqueTaskMem<ITEMIDLIST>;

// A COM interface pointer that holds one reference (Release).
template <class I>
struct InterfaceTraits {
    using Type = I*;
    static I* Invalid() { return nullptr; }
    static void Close(I* p) { p->Release(); }
};
template <class I>
using UniqueInterface = UniqueHandleT<InterfaceTraits<I>>;

// Identifier lists, allocated and freed through the shell's task allocator.
LPITEMIDLIST CreatePIDL(UINT size);
void DisposePIDL(LPITEMIDLIST pidl);
LPITEMIDLIST NextPIDL(LPCITEMIDLIST pidl);
UINT GetPIDLSize(LPCITEMIDLIST pidl);
LPITEMIDLIST CopyPIDL(LPCITEMIDLIST pidl);
LPITEMIDLIST ConcatPIDLs(LPCITEMIDLIST first, LPCITEMIDLIST second);
// EOleError on failure.
IShellFolder* DesktopShellFolder();
LPITEMIDLIST CreateDesktopPIDL();
int GetShellImage(LPCITEMIDLIST pidl, bool large, bool open);
// A display-name answer as text; "?5?abc" style names lose their "?".
std::wstring StrRetToString(LPCITEMIDLIST pidl, STRRET& str);

class TacShellFolder : public TObject {
public:
    // The item ID (relative to parent's folder sf) is copied.
    TacShellFolder(TacShellFolder* parent, LPCITEMIDLIST id, IShellFolder* sf);
    ~TacShellFolder() override;
    TacShellFolder(const TacShellFolder&) = delete;
    TacShellFolder& operator=(const TacShellFolder&) = delete;

    LPITEMIDLIST RelativeID() const { return FPIDL.get(); }
    LPITEMIDLIST AbsoluteID() const { return FFullPIDL.get(); }
    TacShellFolder* Parent() const { return FParent; }
    int Level() const { return FLevel; }
    IShellFolder* ShellFolder() const { return FIShellFolder.get(); }
    IShellFolder2* ShellFolder2();
    IShellDetails* ShellDetails();
    HWND ViewHandle() const { return FViewHandle; }
    void SetViewHandle(HWND value) { FViewHandle = value; }

    // The parent's folder, or the desktop without a parent (not add-ref'ed).
    IShellFolder* ParenTacShellFolder() const;
    TacShellFolderCapabilities Capabilities() const;
    TacShellFolderProperties Properties() const;
    bool SubFolders() const;
    bool IsFolder(const std::wstring& name = {}, bool openZipFiles = true) const;
    bool IsFile(const std::wstring& name = {}, bool openZipFiles = true) const;
    bool IsFileFolder() const;
    bool IsReadOnly() const;
    std::wstring PathName() const;
    std::wstring DisplayName(TacShowExtension showExt = seSystem) const;
    bool Rename(const std::wstring& newName);
    int ImageIndex(bool largeIcon) const;
    // Opens the item with its default verb, owned by the application's window.
    int ExecuteDefault() const;

private:
    SFGAOF Attributes(SFGAOF request) const;
    std::wstring NameOf(SHGDNF flags, TacShowExtension showExt, bool reasked) const;
    void LookUpDetails();

    UniquePidl FPIDL;
    UniquePidl FFullPIDL;
    TacShellFolder* FParent = nullptr;
    UniqueInterface<IShellFolder> FIShellFolder;
    UniqueInterface<IShellFolder2> FIShellFolder2;
    UniqueInterface<IShellDetails> FIShellDetails;
    IUnknown* FDetailInterface = nullptr;
    bool FDetailsLooked = false;
    int FLevel = 0;
    HWND FViewHandle = nullptr;
    TStringList FDetails;
};

// The system call ExecuteDefault makes (ShellExecuteExW); tests replace it.
extern BOOL (*ShellExecuteDefaultCall)(SHELLEXECUTEINFOW* info);
BOOL SystemShellExecute(SHELLEXECUTEINFOW* info);

// The start-up objects.
TacShellFolder* DesktopFolder();
TsAlphaImageList* SystemSmallImages();

void InitializeAcShellCtrls();
void FinalizeAcShellCtrls();
