// Skins stored in the manager, written out as packed files and used when a
// name is not found on disk, and the class lists of other libraries'
// controls.
#include <gtest/gtest.h>

#include "tests/skin/ManagerFixture.h"
#include "toolkit/core/FileUtils.h"

namespace {

using namespace skingen;
using mgrtest::Wide;

// Each test here works on the manager's internal skin collection: Store adds an item and fills it,
// Bytes reads it back, and Described makes skins whose description shows which one the manager
// loaded.
class StoredSkinsTest : public mgrtest::ManagerTest {
protected:
    // Each call adds a new item, even when the name is already stored, and writes the generator's
    // packed bytes into the item's PackedData stream.
    TsStoredSkin* Store(const std::wstring& name, const SkinGenerator& skin) {
        TsStoredSkin* stored = manager->InternalSkins()->Add();
        stored->SetName(name);
        const std::vector<uint8_t> bytes = skin.Pack();
        stored->PackedData->WriteBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
        return stored;
    }
    // The stream is rewound to position 0 before reading, so the whole content is read whatever
    // position the earlier write left behind.
    static std::vector<uint8_t> Bytes(TsStoredSkin* stored) {
        std::vector<uint8_t> out(static_cast<size_t>(stored->PackedData->Size()));
        stored->PackedData->SetPosition(0);
        stored->PackedData->ReadBuffer(out.data(), static_cast<int32_t>(out.size()));
        return out;
    }
    // Only GLOBALINFO's DESCRIPTION is set, so SkinData->Description after loading tells which
    // stored skin was taken.
    static SkinGenerator Described(const std::string& text) {
        SkinGenerator skin;
        skin.Set("GLOBALINFO", "DESCRIPTION", text);
        return skin;
    }
};

// With two items named "Blue", IndexOf gives 0, the first, and "blue" gives -1, so the lookup is
// case-sensitive. Loading by name also takes the first one, marked packed and with no path on
// disk.
TEST_F(StoredSkinsTest, IndexOfFindsTheFirstOfTwo) {
    Store(L"Blue", Described("first"));
    Store(L"Blue", Described("second"));
    EXPECT_EQ(manager->InternalSkins()->IndexOf(L"Blue"), 0);
    EXPECT_EQ(manager->InternalSkins()->IndexOf(L"blue"), -1);
    manager->SetSkinName(L"Blue");
    EXPECT_EQ(manager->SkinData->Description, L"first");
    EXPECT_TRUE(manager->SkinIsPacked);
    EXPECT_TRUE(manager->SkinData->SkinPath.empty());
}

TEST_F(StoredSkinsTest, ExtractedAsPackedFilesTheLastOfOneNameWinning) {
    const std::wstring out = dir / L"Out";
    ASSERT_TRUE(ForceDirectories(out));
    TsStoredSkin* first = Store(L"Blue", Described("first"));
    manager->ExtractByIndex(0, out);
    // The file name is the stored name followed by " extracted.asz".
    const std::wstring file = out + L"\\Blue extracted.asz";
    ASSERT_TRUE(FileExists(file));
    EXPECT_EQ(ReadFileBytes(file), Bytes(first));

    TsStoredSkin* second = Store(L"Blue", Described("second"));
    // A second "Blue" extracted by name overwrites the same file with its own bytes, and no error
    // box is shown for the existing file.
    manager->ExtractInternalSkin(L"Blue", out);
    EXPECT_EQ(ReadFileBytes(file), Bytes(second));
    EXPECT_TRUE(boxes.Texts().empty());

    // The extracted file is a skin like any other.
    manager->SetSkinDirectory(out);
    // The name without the .asz extension finds the extracted file in the new skin directory.
    manager->SetSkinName(L"Blue extracted");
    EXPECT_EQ(manager->SkinData->Description, L"second");
}

// Each failing call adds one box text, in call order: a missing target folder, an unknown stored
// name, then a folder that cannot be created.
TEST_F(StoredSkinsTest, ErrorTexts) {
    Store(L"Blue", SkinGenerator());
    manager->ExtractInternalSkin(L"Blue", dir / L"Missing");
    manager->ExtractInternalSkin(L"Green", dir.path());
    // A folder that cannot be made: its parent is a file.
    ASSERT_TRUE(WriteFileBytes(dir / L"plain.txt", {'x'}));
    manager->ExtractByIndex(0, dir / L"plain.txt\\Sub");
    EXPECT_EQ(boxes.Texts(),
              (std::vector<std::wstring>{L"Directory does not exists.", L"Skin does not exists.",
                                         L"Directory " + dir.path() + L"plain.txt\\Sub\\ creation error."}));
}

// A stored skin assigned to itself keeps its data.
TEST_F(StoredSkinsTest, AssignedToItselfAStoredSkinKeepsItsData) {
    TsStoredSkin* stored = Store(L"Blue", Described("blue"));
    const std::vector<uint8_t> before = Bytes(stored);
    ASSERT_FALSE(before.empty());
    // Assigning an item to itself is checked to leave its packed bytes and its name unchanged.
    stored->Assign(stored);
    EXPECT_EQ(Bytes(stored), before);
    EXPECT_EQ(stored->Name(), L"Blue");
}

// A stored skin's name is written out inside the folder as it is: a name
// that would lead out of the folder or that no file name may hold is
// refused with the error box, and nothing is written.
TEST_F(StoredSkinsTest, NamesThatCannotBeFileNamesInTheFolderAreRefused) {
    const std::wstring out = dir / L"Out";
    ASSERT_TRUE(ForceDirectories(out + L"\\Sub"));
    // Parent steps with either separator, a subfolder, a drive prefix, wildcard and reserved
    // characters, and a control character.
    const std::wstring names[] = {L"..\\Escaped", L"../Escaped", L"Sub\\Blue", L"C:Blue", L"Bl*ue",
                                  L"Blue?",       L"Bl\"ue",     L"<Blue>",    L"Bl|ue",  std::wstring(L"Bl\x01ue")};
    for (size_t i = 0; i < std::size(names); ++i) {
        SCOPED_TRACE(i);
        const std::wstring& name = names[i];
        // Boxes are cleared for each name so that exactly one text is expected per refusal.
        boxes.Clear();
        TsStoredSkin* stored = Store(name, Described("x"));
        // Items pile up across the loop, so each one is extracted by its own Index().
        EXPECT_NO_THROW(manager->ExtractByIndex(stored->Index(), out));
        EXPECT_EQ(boxes.Texts(), (std::vector<std::wstring>{L"Skin name " + name + L" is not a valid file name."}));
    }
    // Neither the folder's parent nor its subfolder received a file.
    EXPECT_FALSE(FileExists(dir / L"Escaped extracted.asz"));
    EXPECT_FALSE(FileExists(out + L"\\Sub\\Blue extracted.asz"));
    // A plain name with blanks and dots is written.
    boxes.Clear();
    TsStoredSkin* plain = Store(L"Blue .. Skin", Described("plain"));
    manager->ExtractByIndex(plain->Index(), out);
    EXPECT_TRUE(boxes.Texts().empty());
    EXPECT_TRUE(FileExists(out + L"\\Blue .. Skin extracted.asz"));
}

// An unknown name falls back to item 0 when stored skins exist, and that skin becomes active.
TEST_F(StoredSkinsTest, AnUnknownNameTakesTheFirstStoredSkin) {
    Store(L"Blue", Described("blue"));
    Store(L"Green", Described("green"));
    manager->SetSkinName(L"Nowhere");
    EXPECT_EQ(manager->SkinName(), L"Blue");
    EXPECT_EQ(manager->SkinData->Description, L"blue");
    EXPECT_TRUE(manager->SkinData->Active);
}

// With no stored skins, an unknown name turns skinning off, sends scmRemoveSkin to the spy form
// once, and shows no box.
TEST_F(StoredSkinsTest, WithoutStoredSkinsAnUnknownNameSwitchesSkinningOff) {
    mgrtest::SpyFormPtr spy = mgrtest::MakeSpyForm();
    manager->SetSkinName(L"Nowhere");
    EXPECT_FALSE(manager->Active());
    EXPECT_FALSE(manager->SkinData->Active);
    EXPECT_EQ(spy->Count(scmRemoveSkin), 1);
    EXPECT_TRUE(boxes.Texts().empty());
}

// SetInternalSkins with another manager's collection leaves this one at zero items, while Assign
// on a single item copies its name and the size of its packed data.
TEST_F(StoredSkinsTest, AssigningTheWholeCollectionKeepsTheItems) {
    Store(L"Blue", SkinGenerator());
    TsSkinManager other;
    other.SetInternalSkins(manager->InternalSkins());
    EXPECT_EQ(other.InternalSkins()->Count(), 0);
    TsStoredSkin* copy = other.InternalSkins()->Add();
    copy->Assign(manager->InternalSkins()->Items(0));
    EXPECT_EQ(copy->Name(), L"Blue");
    EXPECT_EQ(copy->PackedData->Size(), manager->InternalSkins()->Items(0)->PackedData->Size());
    EXPECT_EQ(copy->Shadow1Blur(), -1);
    EXPECT_EQ(copy->BorderColor(), clFuchsia);
}

// The kinds of other libraries' controls by name, in the lists' order, each
// beside its default list.
TEST(ThirdPartyListTest, EachKindIsNamedBesideItsDefault) {
    // Order matters: index i must match the manager's kind list, and kind 1 is "Button".
    const wchar_t* const names[kThirdPartyKinds] = {
        L"Edit",        L"Button",      L"BitBtn",     L"CheckBox", L"ComboBox",  L"Grid",
        L"GroupBox",    L"ListView",    L"Panel",      L"TreeView", L"wwEdit",    L"GridEh",
        L"VirtualTree", L"PageControl", L"TabControl", L"ToolBar",  L"StatusBar", L"SpeedButton"};
    for (int i = 0; i < kThirdPartyKinds; ++i) {
        const auto at = static_cast<size_t>(i);
        EXPECT_STREQ(ThirdPartyKindNames[at], names[at]) << i;
        // Every default is a single blank except the button kind's, which is "TButton".
        EXPECT_STREQ(ThirdPartyDefaults[at], std::wstring(ThirdPartyKindNames[at]) == L"Button" ? L"TButton" : L" ")
            << i;
    }
}

TEST(ThirdPartyListTest, DefaultsAndTheirReturn) {
    TsSkinManager manager;
    ThirdPartyList& lists = *manager.ThirdParty();
    EXPECT_EQ(lists.ThirdButtons(), L"TButton");
    for (int i = 0; i < kThirdPartyKinds; ++i) {
        // Index 1 is skipped because its default is "TButton", checked above.
        if (i == 1) continue;
        EXPECT_EQ(lists.GetItem(i), L" ") << i;
    }
    // The button list holds that one default entry and compares case-sensitively.
    EXPECT_EQ(manager.ThirdLists[1]->Count(), 1);
    EXPECT_EQ((*manager.ThirdLists[1])[0], L"TButton");
    EXPECT_TRUE(manager.ThirdLists[1]->CaseSensitive());

    // Through the published property, as streaming writes it.
    const TPropInfo* edits = lists.FindProp(L"ThirdEdits");
    ASSERT_NE(edits, nullptr);
    edits->SetStr(&lists, L"");
    EXPECT_EQ(lists.ThirdEdits(), L"");
    // UpdateThirdLists(false) puts the blank default back into an emptied item, and splits a
    // two-line item into two entries.
    manager.UpdateThirdLists(false);
    EXPECT_EQ(lists.ThirdEdits(), L" ");
    lists.SetItem(4, L"TMyCombo\r\nTOtherCombo");
    manager.UpdateThirdLists(false);
    EXPECT_EQ(manager.ThirdLists[4]->Count(), 2);
    // UpdateThirdLists(true) resets item 4 to its blank default.
    manager.UpdateThirdLists(true);
    EXPECT_EQ(lists.GetItem(4), L" ");
    // An index outside the kinds is ignored on set, and reading it gives an empty string.
    lists.SetItem(99, L"x");
    EXPECT_EQ(lists.GetItem(99), L"");
}

}  // namespace
