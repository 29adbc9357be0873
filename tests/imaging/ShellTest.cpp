// The shell folder item on Wine's shell: identifier lists, names, renaming
// and the start-up objects.
#include <gtest/gtest.h>

#include <windows.h>

#include <shellapi.h>
#include <shlobj.h>

#include "imaging/AlphaImageList.h"
#include "imaging/acShellCtrls.h"
#include "toolkit/core/Application.h"

namespace {

// Builds a per-process directory under the system temp path so that concurrent test processes do
// not share files. A failure because the directory already exists is ignored. The returned path
// has no trailing separator, so callers add "\\".
std::wstring TempDir() {
    wchar_t buffer[MAX_PATH];
    GetTempPathW(MAX_PATH, buffer);
    std::wstring dir = std::wstring(buffer) + L"vx_shell_" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(dir.c_str(), nullptr);
    return dir;
}

// CREATE_ALWAYS replaces any earlier file, so each run starts with the same four bytes.
void WriteSmallFile(const std::wstring& path) {
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(h, "text", 4, &written, nullptr);
    CloseHandle(h);
}

// The folder item of a directory (two levels: desktop -> dir -> file).
struct Folder {
    // absolute is the directory's identifier list parsed from the desktop, and folder is the
    // IShellFolder bound to it. The destructor releases both.
    LPITEMIDLIST absolute = nullptr;
    IShellFolder* folder = nullptr;
    explicit Folder(const std::wstring& dir) {
        DesktopFolder()->ShellFolder()->ParseDisplayName(nullptr, nullptr, const_cast<wchar_t*>(dir.c_str()), nullptr,
                                                         &absolute, nullptr);
        DesktopFolder()->ShellFolder()->BindToObject(absolute, nullptr, IID_IShellFolder,
                                                     reinterpret_cast<void**>(&folder));
    }
    ~Folder() {
        if (folder) folder->Release();
        DisposePIDL(absolute);
    }
    // Parses a name relative to this folder. The caller owns the returned list and frees it with
    // DisposePIDL.
    LPITEMIDLIST Child(const std::wstring& name) {
        LPITEMIDLIST child = nullptr;
        folder->ParseDisplayName(nullptr, nullptr, const_cast<wchar_t*>(name.c_str()), nullptr, &child, nullptr);
        return child;
    }
};

// A list's size includes its two-byte terminator. So a list created with 2 bytes reports 2, a null
// list reports 0, and concatenating null with a list gives a list of the same size.
TEST(ShellPidl, Sizes) {
    EXPECT_EQ(GetPIDLSize(nullptr), 0u);
    LPITEMIDLIST empty = CreatePIDL(2);
    EXPECT_EQ(GetPIDLSize(empty), 2u);
    LPITEMIDLIST copy = CopyPIDL(empty);
    EXPECT_EQ(GetPIDLSize(copy), 2u);
    LPITEMIDLIST both = ConcatPIDLs(nullptr, empty);
    EXPECT_EQ(GetPIDLSize(both), 2u);
    DisposePIDL(both);
    DisposePIDL(copy);
    DisposePIDL(empty);
}

TEST(ShellNames, QuestionMarksAndZipNames) {
    STRRET str{};
    str.uType = STRRET_WSTR;
    str.pOleStr = static_cast<LPWSTR>(CoTaskMemAlloc(16 * sizeof(wchar_t)));
    wcscpy(str.pOleStr, L"?5?abc");
    // The question marks are dropped from the shell's name, so "?5?abc" reads "5abc". The
    // STRRET_CSTR form is converted to a wide string.
    EXPECT_EQ(StrRetToString(nullptr, str), L"5abc");
    STRRET ansi{};
    ansi.uType = STRRET_CSTR;
    strcpy(ansi.cStr, "plain");
    EXPECT_EQ(StrRetToString(nullptr, ansi), L"plain");
    ASSERT_NE(DesktopFolder(), nullptr);
    // A name ending in .ZIP, judged by name alone with false as the second argument, counts as a
    // file rather than a folder.
    EXPECT_FALSE(DesktopFolder()->IsFolder(L"archive.ZIP", false));
    EXPECT_TRUE(DesktopFolder()->IsFile(L"archive.ZIP", false));
}

TEST(ShellItem, NamesCapabilitiesAndRename) {
    const std::wstring dir = TempDir();
    const std::wstring file = dir + L"\\report.txt";
    // A renamed file left from an earlier run would block the rename, so it is deleted first.
    DeleteFileW((dir + L"\\renamed.txt").c_str());
    WriteSmallFile(file);
    Folder folder(dir);
    ASSERT_NE(folder.folder, nullptr);
    TacShellFolder parent(nullptr, folder.absolute, folder.folder);
    LPITEMIDLIST child = folder.Child(L"report.txt");
    ASSERT_NE(child, nullptr);
    // The child list is freed right after the item is made, so the test relies on the item holding
    // its own copy. Level is 1 because the parent has nothing above it.
    TacShellFolder item(&parent, child, nullptr);
    DisposePIDL(child);
    EXPECT_EQ(item.Level(), 1);
    const std::wstring plain = item.DisplayName(seSystem);
    EXPECT_FALSE(plain.empty());
    // seSystem may or may not include the extension, depending on the shell's settings. seShow is
    // therefore expected to add ".txt" only when that name lacks it.
    EXPECT_EQ(item.DisplayName(seShow), plain.find(L".txt") == std::wstring::npos ? plain + L".txt" : plain);
    EXPECT_EQ(item.DisplayName(seHide), L"report");
    EXPECT_TRUE(item.IsFile());
    EXPECT_FALSE(item.IsFolder());
    EXPECT_TRUE(item.Properties() & (1u << fpFileSystem));
    EXPECT_TRUE(item.Capabilities() & (1u << fcCanRename));
    EXPECT_TRUE(item.Rename(L"renamed.txt"));
    // The path is compared case-insensitively, because the shell may return it in a different
    // case.
    EXPECT_EQ(_wcsicmp(item.PathName().c_str(), (dir + L"\\renamed.txt").c_str()), 0) << item.PathName();
    EXPECT_NE(GetFileAttributesW((dir + L"\\renamed.txt").c_str()), INVALID_FILE_ATTRIBUTES);
    DeleteFileW((dir + L"\\renamed.txt").c_str());
    RemoveDirectoryW(dir.c_str());
}

// What ExecuteDefault handed to the shell.
struct ExecuteRecord {
    int calls = 0;
    SHELLEXECUTEINFOW info{};
};
// This is a global so that RecordExecute, a plain function with no context argument, can fill it.
ExecuteRecord executed;

// Stands in for the shell call: it counts calls, copies the whole structure and reports success
// without opening anything.
BOOL RecordExecute(SHELLEXECUTEINFOW* info) {
    ++executed.calls;
    executed.info = *info;
    return TRUE;
}

TEST(ShellItem, ExecuteDefaultIsOwnedByTheApplicationsWindow) {
    const std::wstring dir = TempDir();
    WriteSmallFile(dir + L"\\open.txt");
    Folder folder(dir);
    ASSERT_NE(folder.folder, nullptr);
    TacShellFolder parent(nullptr, folder.absolute, folder.folder);
    LPITEMIDLIST child = folder.Child(L"open.txt");
    ASSERT_NE(child, nullptr);
    TacShellFolder item(&parent, child, nullptr);
    DisposePIDL(child);

    executed = {};
    // The real hook is restored before any assertion, so a failing ASSERT cannot leave later tests
    // with the recording stub.
    ShellExecuteDefaultCall = &RecordExecute;
    const int result = item.ExecuteDefault();
    ShellExecuteDefaultCall = &SystemShellExecute;
    EXPECT_EQ(result, TRUE);
    ASSERT_EQ(executed.calls, 1);
    ASSERT_NE(Application->Handle(), nullptr);
    // The item must be opened with the application's window as owner, by its absolute identifier
    // list, and shown normally.
    EXPECT_EQ(executed.info.hwnd, Application->Handle());
    EXPECT_EQ(executed.info.cbSize, sizeof(SHELLEXECUTEINFOW));
    EXPECT_EQ(executed.info.fMask, static_cast<ULONG>(SEE_MASK_INVOKEIDLIST));
    EXPECT_EQ(executed.info.lpIDList, item.AbsoluteID());
    EXPECT_EQ(executed.info.nShow, SW_SHOW);
    DeleteFileW((dir + L"\\open.txt").c_str());
    RemoveDirectoryW(dir.c_str());
}

TEST(ShellStartUp, DesktopAndSharedSmallIcons) {
    ASSERT_NE(DesktopFolder(), nullptr);
    // The desktop's absolute list is empty, so it holds only the two-byte terminator.
    EXPECT_EQ(GetPIDLSize(DesktopFolder()->AbsoluteID()), 2u);
    TsAlphaImageList* icons = SystemSmallImages();
    ASSERT_NE(icons, nullptr);
    // The shared small-icon list must wrap the system's own image list, so its handle equals the
    // one SHGetFileInfoW returns for a drive.
    EXPECT_TRUE(icons->ShareImages());
    SHFILEINFOW info{};
    auto list = reinterpret_cast<HIMAGELIST>(
        SHGetFileInfoW(L"C:\\", 0, &info, sizeof(info), SHGFI_SYSICONINDEX | SHGFI_SMALLICON));
    EXPECT_EQ(icons->Handle(), list);
}

}  // namespace

namespace {

// A folder whose every display name is a class identifier.
class TClassIdFolder : public IShellFolder {
public:
    // Counts GetDisplayNameOf calls.
    int asked = 0;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        if (riid == IID_IUnknown || riid == IID_IShellFolder) {
            *out = this;
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // The object lives on the stack, so reference counting returns fixed numbers and never deletes
    // it.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE ParseDisplayName(HWND, IBindCtx*, LPWSTR, ULONG*, LPITEMIDLIST*, ULONG*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE EnumObjects(HWND, SHCONTF, IEnumIDList**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE BindToObject(LPCITEMIDLIST, IBindCtx*, REFIID, void**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE BindToStorage(LPCITEMIDLIST, IBindCtx*, REFIID, void**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CompareIDs(LPARAM, LPCITEMIDLIST, LPCITEMIDLIST) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CreateViewObject(HWND, REFIID, void**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetAttributesOf(UINT, LPCITEMIDLIST*, SFGAOF*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetUIObjectOf(HWND, UINT, LPCITEMIDLIST*, REFIID, UINT*, void**) override {
        return E_NOTIMPL;
    }
    // Every item gets the same name, allocated with CoTaskMemAlloc as STRRET_WSTR requires, so the
    // caller can free it.
    HRESULT STDMETHODCALLTYPE GetDisplayNameOf(LPCITEMIDLIST, SHGDNF, STRRET* name) override {
        ++asked;
        name->uType = STRRET_WSTR;
        name->pOleStr = static_cast<LPWSTR>(CoTaskMemAlloc(32 * sizeof(wchar_t)));
        wcscpy(name->pOleStr, L"::{0000-1111}");
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetNameOf(HWND, LPCITEMIDLIST, LPCWSTR, SHGDNF, LPITEMIDLIST*) override {
        return E_NOTIMPL;
    }
};

// A display name beginning with "::" makes the item ask the folder once more, giving two calls in
// all.
TEST(ShellNames, ClassIdentifierNameIsAskedAgainOnce) {
    TClassIdFolder fake;
    LPITEMIDLIST empty = CreatePIDL(2);
    TacShellFolder parent(nullptr, empty, &fake);
    TacShellFolder item(&parent, empty, nullptr);
    DisposePIDL(empty);
    EXPECT_EQ(item.DisplayName(seSystem), L"::{0000-1111}");
    EXPECT_EQ(fake.asked, 2);
}

}  // namespace
