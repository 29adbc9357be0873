// The out-of-process runs' guard of the user's data: a product tree and data
// folder changed and emptied under a SavedProductData come back as they were,
// and a copy that a crashed run left aside is put back by the next run; keys
// the run left alone keep their security. On a scratch root and folder
// standing for the user's.
#include <windows.h>

#include <sddl.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "common/Constants.h"
#include "common/Folders.h"
#include "common/RegistryStore.h"
#include "tests/support/Scratch.h"
#include "tests/ui/ProductRun.h"
#include "tests/ui/UiTestSupport.h"

namespace {

const wchar_t kScratchRoot[] = L"Software\\VantrelixTest\\ProductRun";

// Every key below the root with its values as type:data text.
using TreeText = std::map<std::wstring, std::map<std::wstring, std::wstring>>;
void Describe(const std::wstring& key, TreeText& out) {
    auto& values = out[key];
    UniqueHKey open = StoreOpen(key);
    for (const std::wstring& name : StoreListValues(key)) {
        DWORD type = 0, size = 0;
        RegQueryValueExW(open.get(), name.c_str(), nullptr, &type, nullptr, &size);
        std::wstring data(size / sizeof(wchar_t) + 1, L'\0');
        RegQueryValueExW(open.get(), name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size);
        data.resize(size / sizeof(wchar_t));
        values[name] = std::to_wstring(type) + L":" + data;
    }
    for (const std::wstring& sub : StoreListSubkeys(key)) Describe(StorePath(key, sub), out);
}
TreeText Tree() {
    TreeText out;
    if (StoreKeyExists(L"")) Describe(L"", out);
    return out;
}

class ProductRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetStoreRoot(HKEY_CURRENT_USER, kScratchRoot);
        StoreDeleteTree(L"");
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        folder_ = std::wstring(temp) + L"vx_product_run_" + std::to_wstring(GetCurrentProcessId()) + L"\\";
        SavedProductData::Restore(folder_);
        // The user's: rules of each kind of value, settings, and a journal.
        const std::wstring rule = StorePath(kKeyRules, L"0123456789ABCDEF0123456789ABCDEF");
        StoreWriteString(rule, L"path", L"C:\\Mail\\mail.exe");
        StoreWriteString(rule, L"enable", L"1");
        StoreWriteDword(StorePath(kKeyRules, L"addr_10.0.0.1_80"), L"port", 80);
        StoreWriteString(kKeySettings, L"TrafBlockMode", L"20");
        StoreWriteString(kKeySettings, L"GuardState", L"0");
        StoreCreateKey(StorePath(kKeyApps, L"empty"));
        UniqueHKey settings = StoreOpen(kKeySettings, true);
        const BYTE blob[] = {0, 1, 2, 0xFF};
        RegSetValueExW(settings.get(), L"blob", 0, REG_BINARY, blob, sizeof blob);
        ForceDirectoriesW(folder_);
        WriteFileBytes(folder_ + L"events.log", "the user's journal\r\n");
        WriteFileBytes(folder_ + L"Error.log", "an old error\r\n");
        user_ = Tree();
        ASSERT_GT(user_.size(), 5u);
    }
    void TearDown() override {
        DeleteScratchKey(kScratchRoot);
        ResetStoreRoot();
        for (const wchar_t* name : {L"events.log", L"Error.log", L"new.txt"}) DeleteFileW((folder_ + name).c_str());
        RemoveDirectoryW(folder_.c_str());
    }

    // What a product run does to the tree and the folder.
    void RunProduct() {
        ResetProductTree();
        StoreWriteString(StorePath(kKeyRules, L"FEDCBA9876543210FEDCBA9876543210"), L"enable", L"2");
        WriteFileBytes(folder_ + L"events.log", "the run's journal\r\n");
        WriteFileBytes(folder_ + L"new.txt", "made by the run");
        DeleteFileW((folder_ + L"Error.log").c_str());
    }
    void ExpectUsersData() {
        EXPECT_EQ(Tree(), user_);
        EXPECT_EQ(ReadFileBytes(folder_ + L"events.log"), "the user's journal\r\n");
        EXPECT_EQ(ReadFileBytes(folder_ + L"Error.log"), "an old error\r\n");
        EXPECT_EQ(GetFileAttributesW((folder_ + L"new.txt").c_str()), INVALID_FILE_ATTRIBUTES);
        UniqueHKey backup;
        EXPECT_NE(RegOpenKeyExW(HKEY_CURRENT_USER, SavedProductData::BackupKey().c_str(), 0, KEY_READ | kRegistryView,
                                backup.put()),
                  ERROR_SUCCESS);
        EXPECT_FALSE(DirectoryExistsW(SavedProductData::BackupFolder(folder_)));
    }

    std::wstring folder_;
    TreeText user_;
};

TEST_F(ProductRunTest, TheUsersTreeAndFolderComeBackAfterARun) {
    {
        SavedProductData saved(folder_);
        RunProduct();
        EXPECT_NE(Tree(), user_);
        EXPECT_EQ(StoreReadString(kKeySettings, L"TrafBlockMode"), L"1");
    }
    ExpectUsersData();
}

// A run that crashed left its copies aside; the next run puts them back
// before it saves, so it saves the user's data and not the crashed run's.
TEST_F(ProductRunTest, ARunAfterACrashPutsTheCopiesBackFirst) {
    SavedProductData crashed(folder_);
    RunProduct();
    {
        SavedProductData next(folder_);
        EXPECT_EQ(Tree(), user_);
        RunProduct();
    }
    ExpectUsersData();
}

// The security of a key as text: the installer opens its keys to every
// program, and a run must not take that back.
std::wstring KeySecurity(const std::wstring& sub) {
    UniqueHKey key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, (std::wstring(kScratchRoot) + L"\\" + sub).c_str(), 0, READ_CONTROL,
                      key.put()) != ERROR_SUCCESS)
        return L"not opened";
    DWORD size = 0;
    RegGetKeySecurity(key.get(), DACL_SECURITY_INFORMATION, nullptr, &size);
    std::vector<BYTE> sd(size);
    if (RegGetKeySecurity(key.get(), DACL_SECURITY_INFORMATION, sd.data(), &size) != ERROR_SUCCESS) return L"unread";
    wchar_t* text = nullptr;
    if (!ConvertSecurityDescriptorToStringSecurityDescriptorW(sd.data(), SDDL_REVISION_1, DACL_SECURITY_INFORMATION,
                                                              &text, nullptr))
        return L"unconverted";
    std::wstring out = text;
    LocalFree(text);
    return out;
}

// Only what the run changed is put back: a key it left alone keeps its
// security, as the installer set it.
TEST_F(ProductRunTest, KeysTheRunLeftAloneKeepTheirSecurity) {
    const wchar_t kOpen[] = L"D:(A;OICI;KA;;;WD)";
    {
        UniqueHKey apps;
        ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, (std::wstring(kScratchRoot) + L"\\" + kKeyApps).c_str(), 0,
                                WRITE_DAC, apps.put()),
                  ERROR_SUCCESS);
        PSECURITY_DESCRIPTOR open = nullptr;
        ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(kOpen, SDDL_REVISION_1, &open, nullptr));
        EXPECT_EQ(RegSetKeySecurity(apps.get(), DACL_SECURITY_INFORMATION, open), ERROR_SUCCESS);
        LocalFree(open);
    }
    ASSERT_EQ(KeySecurity(kKeyApps), kOpen);
    {
        SavedProductData saved(folder_);
        StoreWriteString(StorePath(kKeyApps, L"0123456789ABCDEF0123456789ABCDEF"), L"start", L"1");
        StoreWriteString(kKeySettings, L"TrafBlockMode", L"1");
        StoreDeleteTree(kKeyRules);
    }
    ExpectUsersData();
    EXPECT_EQ(KeySecurity(kKeyApps), kOpen);
}

TEST_F(ProductRunTest, NoTreeAndNoFolderAreLeftWhereThereWereNone) {
    StoreDeleteTree(L"");
    for (const wchar_t* name : {L"events.log", L"Error.log"}) DeleteFileW((folder_ + name).c_str());
    RemoveDirectoryW(folder_.c_str());
    {
        SavedProductData saved(folder_);
        ForceDirectoriesW(folder_);
        RunProduct();
    }
    EXPECT_FALSE(StoreKeyExists(L""));
    EXPECT_FALSE(DirectoryExistsW(folder_));
}

}  // namespace
