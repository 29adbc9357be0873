#include <gtest/gtest.h>

#include <vector>

#include "common/Constants.h"
#include "common/RegistryStore.h"
#include "installer/KeySecurity.h"
#include "installer/MorvexMain.h"
#include "tests/installer/LogCapture.h"
#include "tests/support/Scratch.h"

namespace {

// What the tool handed to RegSetKeySecurity, copied out as a
// self-relative descriptor.
struct AppliedSecurity {
    HKEY key;
    SECURITY_INFORMATION info;
    std::vector<BYTE> descriptor;
};

std::vector<AppliedSecurity> g_applied;
LSTATUS g_jointResult = ERROR_SUCCESS;  // answer when the label is part of the call
LSTATUS g_daclResult = ERROR_SUCCESS;   // answer for the DACL alone

LSTATUS APIENTRY RecordKeySecurity(HKEY key, SECURITY_INFORMATION info, PSECURITY_DESCRIPTOR sd) {
    DWORD size = 0;
    MakeSelfRelativeSD(sd, nullptr, &size);
    std::vector<BYTE> copy(size);
    MakeSelfRelativeSD(sd, copy.data(), &size);
    g_applied.push_back({key, info, copy});
    return (info & LABEL_SECURITY_INFORMATION) ? g_jointResult : g_daclResult;
}

AddMandatoryAceFn NoMandatoryAce() { return nullptr; }

std::vector<BYTE> WellKnown(WELL_KNOWN_SID_TYPE type) {
    std::vector<BYTE> sid(SECURITY_MAX_SID_SIZE);
    DWORD size = static_cast<DWORD>(sid.size());
    CreateWellKnownSid(type, nullptr, sid.data(), &size);
    return sid;
}

// The Everyone full-control entry inherited by subkeys and values.
void ExpectOpenDacl(PACL dacl) {
    ASSERT_NE(dacl, nullptr);
    EXPECT_EQ(dacl->AclRevision, ACL_REVISION);
    ASSERT_EQ(dacl->AceCount, 1);
    ACE_HEADER* header = nullptr;
    ASSERT_TRUE(GetAce(dacl, 0, reinterpret_cast<void**>(&header)));
    EXPECT_EQ(header->AceType, ACCESS_ALLOWED_ACE_TYPE);
    EXPECT_EQ(header->AceFlags, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE);
    auto* ace = reinterpret_cast<ACCESS_ALLOWED_ACE*>(header);
    EXPECT_EQ(ace->Mask, 0x1FFFFFu);
    EXPECT_TRUE(EqualSid(&ace->SidStart, WellKnown(WinWorldSid).data()));
}

class KeySecurityTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_applied.clear();
        g_jointResult = g_daclResult = ERROR_SUCCESS;
        platform_.regSetKeySecurity = RecordKeySecurity;
    }
    std::vector<std::wstring> Keys() const {
        std::vector<std::wstring> keys;
        for (const wchar_t* k : kOpenKeys) keys.push_back(k);
        return keys;
    }

    ScratchRegistry registry_{L"keys"};
    LogCapture log_;
    MorvexPlatform platform_;
};

TEST_F(KeySecurityTest, CreatesTheFiveKeysAndAppliesDaclWithLowLabel) {
    EXPECT_EQ(RunMorvex({L"-ikeys"}, platform_), 0);
    EXPECT_EQ(Keys(), (std::vector<std::wstring>{L"Rules_old", L"Apps", L"TraffData", L"Connections", L"Events"}));
    for (const std::wstring& key : Keys()) EXPECT_TRUE(StoreKeyExists(key)) << key;

    ASSERT_EQ(g_applied.size(), 5u);
    for (const AppliedSecurity& applied : g_applied) {
        EXPECT_EQ(applied.info, DACL_SECURITY_INFORMATION | LABEL_SECURITY_INFORMATION);
        auto* sd = reinterpret_cast<PSECURITY_DESCRIPTOR>(const_cast<BYTE*>(applied.descriptor.data()));
        BOOL present = FALSE, defaulted = TRUE;
        PACL dacl = nullptr;
        ASSERT_TRUE(GetSecurityDescriptorDacl(sd, &present, &dacl, &defaulted));
        EXPECT_TRUE(present);
        EXPECT_FALSE(defaulted);
        ExpectOpenDacl(dacl);

        // Low label, no-write-up, inherited by subkeys and values.
        PACL sacl = nullptr;
        present = FALSE;
        defaulted = TRUE;
        ASSERT_TRUE(GetSecurityDescriptorSacl(sd, &present, &sacl, &defaulted));
        EXPECT_TRUE(present);
        EXPECT_FALSE(defaulted);
        ASSERT_NE(sacl, nullptr);
        ASSERT_EQ(sacl->AceCount, 1);
        ACE_HEADER* header = nullptr;
        ASSERT_TRUE(GetAce(sacl, 0, reinterpret_cast<void**>(&header)));
        EXPECT_EQ(header->AceType, SYSTEM_MANDATORY_LABEL_ACE_TYPE);
        EXPECT_EQ(header->AceFlags, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE);
        auto* label = reinterpret_cast<SYSTEM_MANDATORY_LABEL_ACE*>(header);
        EXPECT_EQ(label->Mask, static_cast<DWORD>(SYSTEM_MANDATORY_LABEL_NO_WRITE_UP));
        EXPECT_TRUE(EqualSid(&label->SidStart, WellKnown(WinLowLabelSid).data()));
    }
    EXPECT_TRUE(log_.Lines().empty());

    // A second run gives the same keys and the same security.
    std::vector<AppliedSecurity> first = g_applied;
    g_applied.clear();
    EXPECT_EQ(RunMorvex({L"-ikeys"}, platform_), 0);
    ASSERT_EQ(g_applied.size(), first.size());
    for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(g_applied[i].descriptor, first[i].descriptor);
}

TEST_F(KeySecurityTest, FallsBackToTheDaclAlone) {
    struct Case {
        const char* name;
        LSTATUS joint;
        LSTATUS dacl;
        bool haveMandatoryAce;
        bool result;
        std::vector<SECURITY_INFORMATION> calls;
        std::vector<std::wstring> lines;
    };
    const std::wstring denied = SystemErrorMessage(ERROR_ACCESS_DENIED);
    const std::wstring invalid = SystemErrorMessage(ERROR_INVALID_PARAMETER);
    const Case cases[] = {
        {"JointRefused", ERROR_ACCESS_DENIED, ERROR_SUCCESS, true, true, {0x14, 4},
         {L"err inst - [SetMyObjectSecurity] [not MandatoryAce] [errmsg=" + denied + L"]"}},
        {"BothRefused", ERROR_ACCESS_DENIED, ERROR_INVALID_PARAMETER, true, false, {0x14, 4},
         {L"err inst - [SetMyObjectSecurity] [not MandatoryAce] [errmsg=" + denied + L"]",
          L"err inst (result=false) - [SetMyObjectSecurity] [errmsg=" + invalid + L"]"}},
        {"NoLabelsOnThisSystem", ERROR_SUCCESS, ERROR_SUCCESS, false, true, {4},
         {L"err inst - [SetMyObjectSecurity] [not MandatoryAce] [errmsg=]"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_applied.clear();
        g_jointResult = c.joint;
        g_daclResult = c.dacl;
        platform_.lookupAddMandatoryAce = c.haveMandatoryAce ? LookupAddMandatoryAce : NoMandatoryAce;
        const size_t linesBefore = log_.Lines().size();
        UniqueHKey key = StoreOpen(L"", true);
        std::wstring errorText;
        EXPECT_EQ(SetMyObjectSecurity(L"", key.get(), errorText, true, platform_), c.result);
        std::vector<SECURITY_INFORMATION> calls;
        for (const AppliedSecurity& a : g_applied) calls.push_back(a.info);
        EXPECT_EQ(calls, c.calls);
        std::vector<std::wstring> lines = log_.Lines();
        EXPECT_EQ(std::vector<std::wstring>(lines.begin() + linesBefore, lines.end()), c.lines);
        // The fallback carries the same open DACL.
        auto* sd = reinterpret_cast<PSECURITY_DESCRIPTOR>(g_applied.back().descriptor.data());
        BOOL present = FALSE, defaulted = FALSE;
        PACL dacl = nullptr;
        ASSERT_TRUE(GetSecurityDescriptorDacl(sd, &present, &dacl, &defaulted));
        ExpectOpenDacl(dacl);
    }
}

TEST_F(KeySecurityTest, RealKeysReadBackTheOpenDacl) {
    // Wine keeps a key's DACL (it drops the label), so the real call shows
    // what was stored.
    EXPECT_EQ(RunMorvex({L"-ikeys"}), 0);
    for (const std::wstring& name : Keys()) {
        SCOPED_TRACE(name);
        UniqueHKey key = StoreOpen(name);
        ASSERT_TRUE(key);
        DWORD size = 0;
        RegGetKeySecurity(key.get(), DACL_SECURITY_INFORMATION, nullptr, &size);
        std::vector<BYTE> sd(size);
        ASSERT_EQ(RegGetKeySecurity(key.get(), DACL_SECURITY_INFORMATION, sd.data(), &size), ERROR_SUCCESS);
        BOOL present = FALSE, defaulted = FALSE;
        PACL dacl = nullptr;
        ASSERT_TRUE(GetSecurityDescriptorDacl(sd.data(), &present, &dacl, &defaulted));
        EXPECT_TRUE(present);
        ExpectOpenDacl(dacl);
    }
}

TEST_F(KeySecurityTest, KeysThatCannotBeOpenedAreLoggedAndTheSwitchStillEndsWithZero) {
    // A hive handle that does not exist: every key fails to open.
    StoreRoot root = GetStoreRoot();
    SetStoreRoot(reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x7FFF0000)), root.path);
    int rc = RunMorvex({L"-ikeys"}, platform_);
    SetStoreRoot(root.hive, root.path);
    EXPECT_EQ(rc, 0);
    EXPECT_TRUE(g_applied.empty());
    std::vector<std::wstring> lines = log_.Lines();
    ASSERT_EQ(lines.size(), 5u);
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i].rfind(L"err inst - [SetRegistryKeysSecurity] [key=" + root.path + L"\\" + kOpenKeys[i] +
                                     L"] [errmsg=",
                                 0),
                  0u)
            << lines[i];
}

std::vector<std::pair<std::wstring, SECURITY_INFORMATION>> g_files;
DWORD WINAPI RecordFileSecurity(LPWSTR name, SE_OBJECT_TYPE type, SECURITY_INFORMATION info, PSID, PSID, PACL dacl,
                                PACL sacl) {
    EXPECT_EQ(type, SE_FILE_OBJECT);
    ExpectOpenDacl(dacl);
    EXPECT_EQ(sacl != nullptr, (info & LABEL_SECURITY_INFORMATION) != 0);
    g_files.emplace_back(name, info);
    return ERROR_SUCCESS;
}

TEST_F(KeySecurityTest, NamedObjectsGoThroughTheFileCall) {
    g_files.clear();
    platform_.setNamedSecurityInfo = RecordFileSecurity;
    std::wstring errorText;
    EXPECT_TRUE(SetMyObjectSecurity(L"C:\\data\\file.txt", nullptr, errorText, true, platform_));
    ASSERT_EQ(g_files.size(), 1u);
    EXPECT_EQ(g_files[0].first, L"C:\\data\\file.txt");
    EXPECT_EQ(g_files[0].second, static_cast<SECURITY_INFORMATION>(0x14));
    EXPECT_TRUE(g_applied.empty());
}

}  // namespace
