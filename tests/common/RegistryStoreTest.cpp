/*
 * Exercises the registry store wrappers inside a scratch registry held by the fixture: writes and
 * reads of strings and DWORDs by path, listing and deleting subkeys and values, and reads and
 * writes through a key already opened with StoreOpen. Missing keys or values read back as an empty
 * string or the caller's default instead of failing. Writes given false for creation succeed only
 * once the key exists, and the open-key reads report Ok, Missing or WrongType so callers can tell
 * the cases apart.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "common/RegistryStore.h"
#include "tests/support/Scratch.h"

namespace {

class RegistryStoreTest : public ::testing::Test {
protected:
    // Google Test builds a new fixture for each test, so every test gets its own ScratchRegistry
    // for its whole run.
    ScratchRegistry scratch_;
};

TEST_F(RegistryStoreTest, StringsAndDwordsRoundTrip) {
    EXPECT_TRUE(StoreWriteString(L"Settings", L"GuardState", L"1"));
    // The non-ASCII character checks that wide text survives the round trip unchanged.
    EXPECT_TRUE(StoreWriteString(L"Rules\\ABC", L"path", L"C:\\caf\u00E9\\app.exe"));
    // An empty string is still a stored value; StoreValueExists confirms it below.
    EXPECT_TRUE(StoreWriteString(L"Rules\\ABC", L"text", L""));
    EXPECT_TRUE(StoreWriteDword(L"Rules\\ABC", L"ptype", 1));
    // The largest DWORD, 0xFFFFFFFF, must come back without truncation.
    EXPECT_TRUE(StoreWriteDword(L"TraffData\\ABC", L"in", 0xFFFFFFFFu));

    EXPECT_EQ(StoreReadString(L"Settings", L"GuardState"), L"1");
    EXPECT_EQ(StoreReadString(L"Rules\\ABC", L"path"), L"C:\\caf\u00E9\\app.exe");
    EXPECT_EQ(StoreReadString(L"Rules\\ABC", L"text"), L"");
    EXPECT_TRUE(StoreValueExists(L"Rules\\ABC", L"text"));
    // The default 7 is ignored because the value exists.
    EXPECT_EQ(StoreReadDword(L"Rules\\ABC", L"ptype", 7), 1u);
    // Called without a default, since the value is present.
    EXPECT_EQ(StoreReadDword(L"TraffData\\ABC", L"in"), 0xFFFFFFFFu);
    EXPECT_EQ(StoreValueType(L"Rules\\ABC", L"ptype"), static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(StoreValueType(L"Rules\\ABC", L"path"), static_cast<DWORD>(REG_SZ));
}

TEST_F(RegistryStoreTest, MissingKeysAndValuesReadEmpty) {
    StoreWriteDword(L"Settings", L"number", 5);
    EXPECT_EQ(StoreReadString(L"Nowhere\\Deep", L"x"), L"");
    EXPECT_EQ(StoreReadString(L"Settings", L"missing"), L"");
    // Reading a DWORD as a string gives empty rather than converting 5 to text.
    EXPECT_EQ(StoreReadString(L"Settings", L"number"), L"") << "a DWORD is not a string";
    // A missing key gives back the caller's default, here 42.
    EXPECT_EQ(StoreReadDword(L"Nowhere", L"x", 42), 42u);
    EXPECT_FALSE(StoreValueExists(L"Nowhere", L"x"));
    EXPECT_EQ(StoreValueType(L"Nowhere", L"x"), static_cast<DWORD>(REG_NONE));
    EXPECT_TRUE(StoreListSubkeys(L"Nowhere").empty());
    EXPECT_TRUE(StoreListValues(L"Nowhere").empty());
    // Deleting a missing value reports false, while deleting a missing tree reports true.
    EXPECT_FALSE(StoreDeleteValue(L"Nowhere", L"x"));
    EXPECT_TRUE(StoreDeleteTree(L"Nowhere")) << "already gone";
}

TEST_F(RegistryStoreTest, WritesWithoutCreateNeedAnExistingKey) {
    // With false as the last argument the write neither creates K_1 nor its parent, as the
    // StoreKeyExists check shows.
    EXPECT_FALSE(StoreWriteString(L"Connections\\K_1", L"v", L"x", false));
    EXPECT_FALSE(StoreWriteDword(L"Connections\\K_1", L"v", 1, false));
    EXPECT_FALSE(StoreKeyExists(L"Connections"));
    // Creating the deep path brings the intermediate Connections key into being too.
    ASSERT_TRUE(StoreCreateKey(L"Connections\\K_1"));
    EXPECT_TRUE(StoreWriteString(L"Connections\\K_1", L"v", L"x", false));
}

TEST_F(RegistryStoreTest, ListsAndDeletesTrees) {
    // Creating each inner key also creates Events and Events\A, B and C on the way.
    for (auto name : {L"B", L"A", L"C"}) StoreCreateKey(StorePath(L"Events", name) + L"\\inner");
    StoreWriteString(L"Events\\A", L"block", L"1_2");
    StoreWriteString(L"Events\\A", L"other", L"x");

    auto keys = StoreListSubkeys(L"Events");
    // Enumeration order is not relied on, so both lists are sorted before comparing.
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (std::vector<std::wstring>{L"A", L"B", L"C"}));
    auto values = StoreListValues(L"Events\\A");
    std::sort(values.begin(), values.end());
    EXPECT_EQ(values, (std::vector<std::wstring>{L"block", L"other"}));

    EXPECT_TRUE(StoreDeleteValue(L"Events\\A", L"other"));
    EXPECT_EQ(StoreListValues(L"Events\\A"), std::vector<std::wstring>{L"block"});
    // The tree delete removes A together with its inner subkey and values, while the sibling B
    // keeps its own.
    EXPECT_TRUE(StoreDeleteTree(L"Events\\A"));
    EXPECT_FALSE(StoreKeyExists(L"Events\\A"));
    EXPECT_TRUE(StoreKeyExists(L"Events\\B\\inner"));
}

TEST_F(RegistryStoreTest, LongStringValuesAreReadWhole) {
    std::wstring big(20000, L'x');
    // An empty subkey path addresses the store's root itself; 20000 characters is far beyond any
    // small fixed buffer.
    ASSERT_TRUE(StoreWriteString(L"", L"advt", big));
    EXPECT_EQ(StoreReadString(L"", L"advt"), big);
}

// The reads of a key already open, as the lists and the polling use them:
// strings either side of the one-call buffer, the three outcomes and the
// names with their texts in one pass.
TEST_F(RegistryStoreTest, OpenKeyReadsTellMissingFromMistyped) {
    // Lengths 0 and 4000 add the empty and the many-times-larger cases to the ones near the buffer
    // size.
    for (size_t length : {0u, 1u, 262u, 263u, 264u, 265u, 4000u}) {
        const std::wstring text(length, L'y');
        ASSERT_TRUE(StoreWriteString(L"Open", L"s", text));
        UniqueHKey key = StoreOpen(L"Open");
        ASSERT_TRUE(key);
        // Starting from "old" proves that an Ok read overwrites the output, even with the empty
        // string at length 0.
        std::wstring read = L"old";
        EXPECT_EQ(StoreKeyString(key.get(), L"s", read), StoreGet::Ok) << length;
        EXPECT_EQ(read, text) << length;
        EXPECT_EQ(StoreReadKeyString(key.get(), L"s"), text) << length;
    }
    ASSERT_TRUE(StoreWriteDword(L"Open", L"d", 42));
    // Opened with true, this handle also carries the writes further down.
    UniqueHKey key = StoreOpen(L"Open", true);
    ASSERT_TRUE(key);
    std::wstring text;
    DWORD value = 0;
    EXPECT_EQ(StoreKeyString(key.get(), L"none", text), StoreGet::Missing);
    // A value of another type is WrongType, not Missing, so callers can tell a mistyped value from
    // an absent one.
    EXPECT_EQ(StoreKeyString(key.get(), L"d", text), StoreGet::WrongType);
    EXPECT_EQ(StoreKeyDword(key.get(), L"none", value), StoreGet::Missing);
    EXPECT_EQ(StoreKeyDword(key.get(), L"s", value), StoreGet::WrongType);
    EXPECT_EQ(StoreKeyDword(key.get(), L"d", value), StoreGet::Ok);
    EXPECT_EQ(value, 42u);

    EXPECT_TRUE(StoreWriteKeyDword(key.get(), L"d", 7));
    EXPECT_TRUE(StoreWriteKeyString(key.get(), L"s", L"short"));
    EXPECT_EQ(StoreReadDword(L"Open", L"d"), 7u);
    // Every value is listed with its text; the DWORD d shows up with empty text instead of being
    // dropped.
    std::vector<StoreNamedText> all = StoreKeyTexts(key.get());
    std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].name, L"d");
    EXPECT_EQ(all[0].text, L"");
    EXPECT_EQ(all[1].name, L"s");
    EXPECT_EQ(all[1].text, L"short");
    // A delete through the handle is seen by the path-based check, which opens the key anew.
    EXPECT_TRUE(StoreDeleteKeyValue(key.get(), L"d"));
    EXPECT_FALSE(StoreValueExists(L"Open", L"d"));

    ASSERT_TRUE(StoreCreateKey(L"Open\\a"));
    ASSERT_TRUE(StoreCreateKey(L"Open\\b"));
    // Subkeys created by path after the handle was opened are still listed through it.
    std::vector<std::wstring> subkeys = StoreKeySubkeys(key.get());
    std::sort(subkeys.begin(), subkeys.end());
    EXPECT_EQ(subkeys, (std::vector<std::wstring>{L"a", L"b"}));
}

}  // namespace
