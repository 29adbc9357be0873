#include <gtest/gtest.h>

#include <algorithm>

#include "common/RegistryStore.h"
#include "tests/support/Scratch.h"

namespace {

class RegistryStoreTest : public ::testing::Test {
protected:
    ScratchRegistry scratch_;
};

TEST_F(RegistryStoreTest, StringsAndDwordsRoundTrip) {
    EXPECT_TRUE(StoreWriteString(L"Settings", L"GuardState", L"1"));
    EXPECT_TRUE(StoreWriteString(L"Rules\\ABC", L"path", L"C:\\caf\u00E9\\app.exe"));
    EXPECT_TRUE(StoreWriteString(L"Rules\\ABC", L"text", L""));
    EXPECT_TRUE(StoreWriteDword(L"Rules\\ABC", L"ptype", 1));
    EXPECT_TRUE(StoreWriteDword(L"TraffData\\ABC", L"in", 0xFFFFFFFFu));

    EXPECT_EQ(StoreReadString(L"Settings", L"GuardState"), L"1");
    EXPECT_EQ(StoreReadString(L"Rules\\ABC", L"path"), L"C:\\caf\u00E9\\app.exe");
    EXPECT_EQ(StoreReadString(L"Rules\\ABC", L"text"), L"");
    EXPECT_TRUE(StoreValueExists(L"Rules\\ABC", L"text"));
    EXPECT_EQ(StoreReadDword(L"Rules\\ABC", L"ptype", 7), 1u);
    EXPECT_EQ(StoreReadDword(L"TraffData\\ABC", L"in"), 0xFFFFFFFFu);
    EXPECT_EQ(StoreValueType(L"Rules\\ABC", L"ptype"), static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(StoreValueType(L"Rules\\ABC", L"path"), static_cast<DWORD>(REG_SZ));
}

TEST_F(RegistryStoreTest, MissingKeysAndValuesReadEmpty) {
    StoreWriteDword(L"Settings", L"number", 5);
    EXPECT_EQ(StoreReadString(L"Nowhere\\Deep", L"x"), L"");
    EXPECT_EQ(StoreReadString(L"Settings", L"missing"), L"");
    EXPECT_EQ(StoreReadString(L"Settings", L"number"), L"") << "a DWORD is not a string";
    EXPECT_EQ(StoreReadDword(L"Nowhere", L"x", 42), 42u);
    EXPECT_FALSE(StoreValueExists(L"Nowhere", L"x"));
    EXPECT_EQ(StoreValueType(L"Nowhere", L"x"), static_cast<DWORD>(REG_NONE));
    EXPECT_TRUE(StoreListSubkeys(L"Nowhere").empty());
    EXPECT_TRUE(StoreListValues(L"Nowhere").empty());
    EXPECT_FALSE(StoreDeleteValue(L"Nowhere", L"x"));
    EXPECT_TRUE(StoreDeleteTree(L"Nowhere")) << "already gone";
}

TEST_F(RegistryStoreTest, WritesWithoutCreateNeedAnExistingKey) {
    EXPECT_FALSE(StoreWriteString(L"Connections\\K_1", L"v", L"x", false));
    EXPECT_FALSE(StoreWriteDword(L"Connections\\K_1", L"v", 1, false));
    EXPECT_FALSE(StoreKeyExists(L"Connections"));
    ASSERT_TRUE(StoreCreateKey(L"Connections\\K_1"));
    EXPECT_TRUE(StoreWriteString(L"Connections\\K_1", L"v", L"x", false));
}

TEST_F(RegistryStoreTest, ListsAndDeletesTrees) {
    for (auto name : {L"B", L"A", L"C"}) StoreCreateKey(StorePath(L"Events", name) + L"\\inner");
    StoreWriteString(L"Events\\A", L"block", L"1_2");
    StoreWriteString(L"Events\\A", L"other", L"x");

    auto keys = StoreListSubkeys(L"Events");
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (std::vector<std::wstring>{L"A", L"B", L"C"}));
    auto values = StoreListValues(L"Events\\A");
    std::sort(values.begin(), values.end());
    EXPECT_EQ(values, (std::vector<std::wstring>{L"block", L"other"}));

    EXPECT_TRUE(StoreDeleteValue(L"Events\\A", L"other"));
    EXPECT_EQ(StoreListValues(L"Events\\A"), std::vector<std::wstring>{L"block"});
    EXPECT_TRUE(StoreDeleteTree(L"Events\\A"));
    EXPECT_FALSE(StoreKeyExists(L"Events\\A"));
    EXPECT_TRUE(StoreKeyExists(L"Events\\B\\inner"));
}

TEST_F(RegistryStoreTest, LongStringValuesAreReadWhole) {
    std::wstring big(20000, L'x');
    ASSERT_TRUE(StoreWriteString(L"", L"advt", big));
    EXPECT_EQ(StoreReadString(L"", L"advt"), big);
}

}  // namespace
