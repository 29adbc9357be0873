// The skin manager: where skins are looked for and how they are listed,
// the skin change with its notifications and failures, colours, hue and
// saturation, the shadow templates, the version check, the skin editor's
// record and the default manager.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "imaging/ColorAdjustment.h"
#include "imaging/acPNG.h"
#include "imaging/acntUtils.h"
#include "imaging/records/DesktopComposition.h"
#include "tests/skin/DemoSkin.h"
#include "tests/skin/ManagerFixture.h"
#include "toolkit/core/Application.h"
#include "toolkit/core/FileUtils.h"
#include "toolkit/graphics/Bitmap.h"
#include "toolkit/windows/Dialogs.h"

namespace {

using namespace skingen;
using mgrtest::Wide;

// Copies the list's strings in order so that whole listings can be compared as vectors and printed
// on failure.
std::vector<std::wstring> Names(const TStrings& list) {
    std::vector<std::wstring> out;
    for (int i = 0; i < list.Count(); ++i) out.push_back(list[i]);
    return out;
}

// This test program run again with the arguments; its exit code.
DWORD RunSelf(const std::wstring& arguments) {
    // Path of this test program's own executable, which is run again as the child.
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    // The program path is quoted so spaces in it survive. The command is passed through data()
    // because CreateProcessW needs a writable command line.
    std::wstring command = L"\"" + std::wstring(self) + L"\" " + arguments;
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    // A failed launch returns 1000 plus the system error, kept apart from the 0 and 1 the child is
    // expected to return.
    if (!CreateProcessW(self, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return 1000 + GetLastError();
    // Waits at most 60 seconds. 999 is reported if the exit code cannot be read, and both handles
    // are closed either way.
    WaitForSingleObject(process.hProcess, 60000);
    DWORD code = 999;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return code;
}

// Reads the pixel as a 32-bit number, so it assumes a pf32bit bitmap and x and y in range.
uint32_t Pixel(TBitmap* bmp, int x, int y) { return static_cast<const uint32_t*>(bmp->ScanLine(y))[x]; }

// ---- Directory --------------------------------------------------------------------

TEST(SkinDirectoryTest, ResolvedAgainstTheProgramFolder) {
    struct Row {
        const wchar_t* set;
        const wchar_t* resolved;
    };
    // The program folder ends in a backslash. Relative paths, with a backslash, a slash or no
    // prefix, are taken under it, and ".." steps up one level; drive and UNC paths come back
    // unchanged.
    const Row rows[] = {
        {L"..\\Skins", L"C:\\Prog\\Skins"},    {L".\\Skins", L"C:\\Prog\\App\\Skins"},
        {L"./Skins", L"C:\\Prog\\App\\Skins"}, {L"Skins", L"C:\\Prog\\App\\Skins"},
        {L"D:\\Skins", L"D:\\Skins"},          {L"\\\\server\\skins", L"\\\\server\\skins"},
    };
    for (const Row& row : rows) EXPECT_EQ(ResolveSkinDirectory(row.set, L"C:\\Prog\\App\\"), row.resolved) << row.set;
}

// ---- Listing ----------------------------------------------------------------------

class ListingTest : public mgrtest::ManagerTest {
protected:
    // The base fixture runs first so its scratch folder exists before the listing's skins are
    // written into it.
    void SetUp() override {
        mgrtest::ManagerTest::SetUp();
        listing = WriteListingDir(dir.path());
    }
    // The skins WriteListingDir wrote, with the descriptions used to tell which file a load has
    // read.
    ListingDir listing;
};

TEST_F(ListingTest, EachKindSortedWithStoredSkinsFirst) {
    TStringList names;
    // Unpacked lists folders only, here just Blue, and returns that name.
    EXPECT_EQ(manager->GetSkinNames(names, stUnpacked), L"Blue");
    EXPECT_EQ(Names(names), (std::vector<std::wstring>{L"Blue"}));
    // Only the exact ".asz" extension counts, and only it is cut off.
    manager->GetSkinNames(names, stPacked);
    EXPECT_EQ(Names(names), (std::vector<std::wstring>{L"Blue", L"My.Skin", L"Red"}));
    // All skins lists a folder and a packed file of the same name twice, and the returned name is
    // one of those listed.
    const std::wstring first = manager->GetSkinNames(names, stAllSkins);
    EXPECT_EQ(Names(names), (std::vector<std::wstring>{L"Blue", L"Blue", L"My.Skin", L"Red"}));
    const std::vector<std::wstring> all = Names(names);
    EXPECT_NE(std::find(all.begin(), all.end(), first), all.end());

    // A stored skin joins the unpacked list in sorted order and becomes the returned name.
    // GetExternalSkinNames leaves it out.
    TsStoredSkin* stored = manager->InternalSkins()->Add();
    stored->SetName(L"Zed");
    EXPECT_EQ(manager->GetSkinNames(names, stUnpacked), L"Zed");
    EXPECT_EQ(Names(names), (std::vector<std::wstring>{L"Blue", L"Zed"}));
    manager->GetExternalSkinNames(names, stUnpacked);
    EXPECT_EQ(Names(names), (std::vector<std::wstring>{L"Blue"}));
}

TEST_F(ListingTest, APackedFileWinsOverAFolderOfTheSameName) {
    // Blue exists both as a folder and as Blue.asz; the packed file's description and SkinIsPacked
    // show which one was read.
    manager->SetSkinName(L"Blue");
    EXPECT_EQ(manager->SkinData->Description, Wide(listing.Description(L"Blue.asz")));
    EXPECT_TRUE(manager->SkinIsPacked);
}

TEST_F(ListingTest, EveryListedSkinLoads) {
    TStringList names;
    manager->GetSkinNames(names, stAllSkins);
    // Each name loads and becomes SkinName. The loop ends on Red, the last in sorted order, so its
    // description is the one left.
    for (int i = 0; i < names.Count(); ++i) {
        manager->SetSkinName(names[i]);
        EXPECT_EQ(manager->SkinName(), names[i]);
        EXPECT_TRUE(manager->SkinData->Active) << names[i];
    }
    EXPECT_EQ(manager->SkinData->Description, Wide(listing.Description(L"Red.asz")));
    // A dotted name resolves to its packed file; the dot is not taken for an extension.
    manager->SetSkinName(L"My.Skin");
    EXPECT_EQ(manager->SkinData->Description, Wide(listing.Description(L"My.Skin.asz")));
    // None of these loads showed a box.
    EXPECT_TRUE(boxes.Texts().empty());
}

// A directory given relative to the program folder: the packed file is
// found there too, whatever the current folder.
TEST(RelativeSkinDirectoryTest, PackedSkinFoundWhereTheListingLooks) {
    mgrtest::CaughtBoxes boxes;
    // The process id keeps concurrent runs from sharing the folder, and any leftover folder is
    // removed before writing.
    const std::wstring name = L"skins_rel_" + std::to_wstring(GetCurrentProcessId());
    const std::wstring folder = GetAppPath() + name + L"\\";
    ScratchDir::Remove(folder);
    ASSERT_TRUE(ForceDirectories(folder));
    const ListingDir listing = WriteListingDir(folder);
    ScratchDir elsewhere(L"cwd");
    const std::wstring savedDir = GetCurrentDir();
    // The current folder is moved elsewhere so that only resolution against the program folder can
    // find the skins.
    SetCurrentDir(elsewhere.path());
    {
        // Scoped so the manager is destroyed before the current folder is restored and the skin
        // folder removed.
        TsSkinManager manager;
        manager.SetSkinDirectory(name);
        TStringList names;
        manager.GetSkinNames(names, stPacked);
        EXPECT_EQ(Names(names), (std::vector<std::wstring>{L"Blue", L"My.Skin", L"Red"}));
        manager.SetSkinName(L"Red");
        EXPECT_TRUE(manager.Active());
        EXPECT_TRUE(manager.SkinIsPacked);
        EXPECT_EQ(manager.SkinData->Description, Wide(listing.Description(L"Red.asz")));
    }
    SetCurrentDir(savedDir);
    ScratchDir::Remove(folder);
}

// ---- The skin change --------------------------------------------------------------

class SkinChangeTest : public mgrtest::ManagerTest {
public:
    std::vector<std::string> journal;
    // Notes how many section records exist when the change starts.
    void Before(TObject*) { journal.push_back("before, tables " + std::to_string(manager->gd.size())); }
    // Notes whether the tables are loaded and the skin active when the change ends.
    void After(TObject*) {
        journal.push_back("after, tables " + std::string(manager->gd.empty() ? "empty" : "loaded") +
                          (manager->SkinData->Active ? ", active" : ""));
    }
};

TEST_F(SkinChangeTest, EventsLoadThenBroadcast) {
    auto spy = mgrtest::MakeSpyForm();
    spy->journal = &journal;
    manager->OnBeforeChange = TNotifyEvent::Of<&SkinChangeTest::Before>(this);
    manager->OnAfterChange = TNotifyEvent::Of<&SkinChangeTest::After>(this);
    // false writes the skin as a folder rather than a packed file.
    Load(SkinGenerator(), false);
    // The queries the broadcast makes (scmIsSkinned) aside.
    journal.erase(std::remove(journal.begin(), journal.end(), "command 7"), journal.end());
    ASSERT_GE(journal.size(), 3u);
    // The skin-changed command reaches the form after the before-event, while the tables are still
    // empty, and ahead of the after-event.
    EXPECT_EQ(journal.front(), "before, tables 0");
    EXPECT_EQ(journal[1], "command 1");  // scmSkinChanged, once the tables are read
    EXPECT_EQ(journal.back(), "after, tables loaded, active");
    EXPECT_EQ(spy->Count(scmSkinChanged), 1);
    EXPECT_EQ(spy->Count(scmRefresh), 1);
}

// A non-numeric SHADOW1BLUR fails the load. One box quotes the bad value, and the previous skin
// stays loaded under its name.
TEST_F(SkinChangeTest, AFailedLoadKeepsTheOldNameAndShowsTheError) {
    Load(SkinGenerator(), false, L"Good");
    SkinGenerator bad;
    bad.Set("GLOBALINFO", "SHADOW1BLUR", "blur");
    WriteFolder(bad, L"Bad");
    manager->SetSkinName(L"Bad");
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_NE(boxes.Texts()[0].find(L"blur"), std::wstring::npos) << boxes.Texts()[0];
    EXPECT_EQ(manager->SkinName(), L"Good");
    EXPECT_TRUE(manager->SkinData->Active);
}

// SkinInfo reports the loaded skin's version, while Version stays the library's own. Switching off
// broadcasts one remove, clears both tables and leaves SkinInfo at N/A; switching on reads the
// skin again.
TEST_F(SkinChangeTest, InactiveRemovesTheSkin) {
    auto spy = mgrtest::MakeSpyForm();
    Load(SkinGenerator(), false);
    EXPECT_EQ(manager->SkinInfo(), L"7.5");
    manager->SetActive(false);
    EXPECT_EQ(spy->Count(scmRemoveSkin), 1);
    EXPECT_FALSE(manager->SkinData->Active);
    EXPECT_TRUE(manager->ma.empty());
    EXPECT_TRUE(manager->gd.empty());
    EXPECT_EQ(manager->SkinInfo(), L"N/A");
    EXPECT_EQ(manager->Version(), L"7.33");
    manager->SetActive(true);
    EXPECT_TRUE(manager->SkinData->Active);
    EXPECT_FALSE(manager->gd.empty());
}

// Inside BeginUpdate each name change reads its tables, as gd shows, but no form hears of it.
// EndUpdate then sends one skin change to each form for both changes.
TEST_F(SkinChangeTest, UpdatesTellEachFormOnceAtTheEnd) {
    auto first = mgrtest::MakeSpyForm();
    auto second = mgrtest::MakeSpyForm();
    WriteFolder(SkinGenerator(), L"One");
    WriteFolder(SkinGenerator(), L"Two");
    manager->BeginUpdate();
    manager->SetSkinName(L"One");
    manager->SetSkinName(L"Two");
    EXPECT_FALSE(manager->gd.empty());
    EXPECT_EQ(first->Count(scmSkinChanged), 0);
    manager->EndUpdate(true, false);
    EXPECT_EQ(first->Count(scmSkinChanged), 1);
    EXPECT_EQ(second->Count(scmSkinChanged), 1);
    EXPECT_TRUE(manager->SkinData->Active);
}

// Setting the same window twice sends only one command. A new window makes the old one receive its
// leave command before the new one receives its enter, as each spy's last command confirms.
TEST_F(SkinChangeTest, ActiveControlTellsTheOldWindowThenTheNew) {
    auto a = mgrtest::MakeSpyForm();
    auto b = mgrtest::MakeSpyForm();
    a->journal = b->journal = &journal;
    manager->SetActiveControl(a->Handle());
    manager->SetActiveControl(a->Handle());
    EXPECT_EQ(journal, (std::vector<std::string>{"command 29"}));
    journal.clear();
    manager->SetActiveControl(b->Handle());
    EXPECT_EQ(journal, (std::vector<std::string>{"command 30", "command 29"}));
    EXPECT_EQ(a->commands.back(), scmMouseLeave);
    EXPECT_EQ(b->commands.back(), scmMouseEnter);
}

// ---- PARENTCLASS cycles, empty masks and empty stored skins -----------------------

class ParentCycles : public mgrtest::ManagerTest, public ::testing::WithParamInterface<ParentCycle> {};

// Every section in the cycle loads without an error box. Each answers as if nothing were found:
// colour 0xFFFFFF, no border index, and -1 from every look-up.
TEST_P(ParentCycles, EndAsNotFound) {
    SkinGenerator skin;
    const std::vector<std::string> sections = AddParentCycle(skin, GetParam());
    Load(skin, false);
    // The streamed text is built only when the assertion fails, that is when a box exists, so
    // indexing the first text is in range.
    ASSERT_TRUE(boxes.Texts().empty()) << boxes.Texts()[0];
    for (const std::string& name : sections) {
        const int i = manager->GetSkinIndex(Wide(name));
        ASSERT_GE(i, 0);
        EXPECT_EQ(manager->gd[static_cast<size_t>(i)].Color, 0xFFFFFF);
        EXPECT_EQ(manager->gd[static_cast<size_t>(i)].BorderIndex, -1);
        EXPECT_EQ(manager->GetMaskIndex(i, Wide(name), L"BORDERSMASK"), -1);
        EXPECT_EQ(manager->GetTextureIndex(i, Wide(name), L"PATTERN"), -1);
        EXPECT_EQ(manager->GetPatternIndex(i, Wide(name), L"PATTERN"), -1);
    }
}

INSTANTIATE_TEST_SUITE_P(All, ParentCycles,
                         ::testing::Values(ParentCycle::Self, ParentCycle::TwoStep, ParentCycle::ThreeStep));

// ---- Look-ups by name -----------------------------------------------------------------

// The look-ups as a walk over the tables, the first entry of each name in
// table order at each step of the PARENTCLASS chain, which the hashed
// answers must equal.
enum class Kind { Mask, Texture, Pattern };
// The first section record with the name, or -1.
int WalkSection(const TsSkinManager& m, const std::wstring& name) {
    for (size_t i = 0; i < m.gd.size(); ++i)
        if (m.gd[i].ClassName == name) return static_cast<int>(i);
    return -1;
}
// Searches only the named section's own entries, with no parent chain; an empty section name gives
// -1.
int WalkOwn(const TsSkinManager& m, const std::wstring& section, const std::wstring& name) {
    if (section.empty()) return -1;
    for (size_t i = 0; i < m.ma.size(); ++i)
        if (m.ma[i].ClassName == section && m.ma[i].PropertyName == name) return static_cast<int>(i);
    return -1;
}
// Mask and Texture search ma, and Pattern searches pa; Texture also needs ImgType itisaTexture.
// Each step searches the section's entries in table order, then moves to the ParentClass of
// gd[index]. The first step takes the parent from the given index, so a section asked under
// another's index follows that index's chain. An empty, self or already visited parent ends the
// walk at -1: for A, B, A the walk searches A and B, then meets A again.
int Walk(const TsSkinManager& m, Kind kind, int index, std::wstring section, const std::wstring& name) {
    if ((kind == Kind::Pattern && m.pa.empty()) || (kind == Kind::Texture && m.ma.empty())) return -1;
    const size_t count = kind == Kind::Pattern ? m.pa.size() : m.ma.size();
    std::vector<std::wstring> visited;
    // An index out of range or an empty section name ends at -1. So does a parent that names no
    // section, because WalkSection then returns -1.
    while (index >= 0 && !section.empty() && index < static_cast<int>(m.gd.size())) {
        visited.push_back(section);
        for (size_t i = 0; i < count; ++i) {
            const bool named = kind == Kind::Pattern ? m.pa[i].ClassName == section && m.pa[i].PropertyName == name
                                                     : m.ma[i].ClassName == section && m.ma[i].PropertyName == name;
            if (named && (kind != Kind::Texture || m.ma[i].ImgType == itisaTexture)) return static_cast<int>(i);
        }
        const std::wstring parent = m.gd[static_cast<size_t>(index)].ParentClass;
        if (parent.empty() || parent == section || std::count(visited.begin(), visited.end(), parent)) return -1;
        index = WalkSection(m, parent);
        section = parent;
    }
    return -1;
}

// Every look-up of the generated skins, the demonstration skin, PARENTCLASS
// cycles and added common sections, asked from every section (and from a
// section under another's index, an unknown one and none) for every name
// the tables hold and one they do not, twice over: the answers of a walk.
TEST_F(SkinChangeTest, LookUpsAnswerAsAWalkOverTheTables) {
    SkinGenerator cycles;
    // All three cycles go into one skin.
    for (const ParentCycle cycle : {ParentCycle::Self, ParentCycle::TwoStep, ParentCycle::ThreeStep})
        AddParentCycle(cycles, cycle);
    SkinGenerator common;
    const CommonSectionsSample sample = MakeCommonSections(common);
    const struct {
        const char* what;
        SkinGenerator skin;
        bool packed;
        const CommonSectionsSample* common;
    } skins[] = {
        {"the test skin", SkinGenerator(), false, nullptr},    {"the test skin packed", SkinGenerator(), true, nullptr},
        {"the demonstration skin", DemoSkin(), true, nullptr}, {"parent cycles", cycles, false, nullptr},
        {"common sections", common, false, &sample},
    };
    // Each skin loads under its own folder name, Look1 to Look5.
    int n = 0;
    for (const auto& c : skins) {
        SCOPED_TRACE(c.what);
        const std::wstring name = L"Look" + std::to_wstring(++n);
        Load(c.skin, c.packed, name);
        // The common sections' files are written into the loaded skin's folder before
        // SetCommonSections adds their lines to the loaded tables.
        if (c.common) {
            ASSERT_TRUE(c.common->WriteFiles(dir / name));
            TStringList lines;
            for (const std::string& line : c.common->lines) lines.Add(Wide(line));
            manager->SetCommonSections(lines);
        }
        ASSERT_TRUE(boxes.Texts().empty()) << boxes.Texts()[0];
        const TsSkinManager& m = *manager;
        ASSERT_GT(m.gd.size(), 0u);
        ASSERT_GT(m.ma.size(), 0u);
        // Every property name in either table, plus an absent name and an empty one, each kept
        // once after sort and unique.
        std::vector<std::wstring> names = {L"ABSENT", L""};
        for (const TsMaskData& e : m.ma) names.push_back(e.PropertyName);
        for (const TsPatternData& e : m.pa) names.push_back(e.PropertyName);
        std::sort(names.begin(), names.end());
        names.erase(std::unique(names.begin(), names.end()), names.end());
        const int sections = static_cast<int>(m.gd.size());
        int differences = 0;
        // Two rounds, so the second asks everything again after the first has made every look-up,
        // and the answers must still match the walk.
        for (int round = 0; round < 2; ++round)
            for (int i = -1; i <= sections; ++i) {
                const bool valid = i >= 0 && i < sections;
                std::vector<std::wstring> asked = {L"NOSUCH", L""};
                if (valid) asked.push_back(m.gd[static_cast<size_t>(i)].ClassName);
                // Asks another section's name under index i. With 10 sections, i = -1 and i = 9
                // ask section 0, and i = 10 asks section 1.
                asked.push_back(m.gd[static_cast<size_t>((i + 1 + sections) % sections)].ClassName);
                for (const std::wstring& section : asked) {
                    differences += m.GetSkinIndex(section) != WalkSection(m, section);
                    for (const std::wstring& key : names) {
                        differences += m.GetMaskIndex(i, section, key) != Walk(m, Kind::Mask, i, section, key);
                        differences += m.GetTextureIndex(i, section, key) != Walk(m, Kind::Texture, i, section, key);
                        differences += m.GetPatternIndex(i, section, key) != Walk(m, Kind::Pattern, i, section, key);
                        differences += m.GetMaskIndex(section, key) != WalkOwn(m, section, key);
                    }
                }
            }
        // Mismatches are counted so that one expectation reports the total instead of one failure
        // per question.
        EXPECT_EQ(differences, 0);
        // The section records' indexes are the same answers.
        for (int i = 0; i < sections; ++i) {
            if (i == m.ConstData.IndexGLobalInfo) continue;
            const TsGeneralData& g = m.gd[static_cast<size_t>(i)];
            EXPECT_EQ(g.BorderIndex, Walk(m, Kind::Mask, i, g.ClassName, L"BORDERSMASK")) << g.ClassName;
            EXPECT_EQ(g.ImgTL, Walk(m, Kind::Mask, i, g.ClassName, L"IMGTOPLEFT")) << g.ClassName;
        }
    }
    // Tables changed by hand after a look-up are looked up as they stand.
    const int button = manager->GetSkinIndex(L"BUTTON");
    ASSERT_GE(button, 0);
    ASSERT_EQ(manager->GetMaskIndex(button, L"BUTTON", L"ADDED"), -1);
    TsMaskData added = manager->ma[0];
    added.ClassName = L"BUTTON";
    added.PropertyName = L"ADDED";
    manager->ma.push_back(added);
    EXPECT_EQ(manager->GetMaskIndex(button, L"BUTTON", L"ADDED"), static_cast<int>(manager->ma.size()) - 1);
    EXPECT_EQ(manager->GetMaskIndex(L"BUTTON", L"ADDED"), static_cast<int>(manager->ma.size()) - 1);
    manager->ma.back().PropertyName = L"MOVED";
    EXPECT_EQ(manager->GetMaskIndex(L"BUTTON", L"ADDED"), -1);
    manager->ma.pop_back();
    manager->gd.push_back(manager->gd[static_cast<size_t>(button)]);
    manager->gd.back().ClassName = L"LATE";
    EXPECT_EQ(manager->GetSkinIndex(L"LATE"), static_cast<int>(manager->gd.size()) - 1);
    manager->gd.pop_back();
}

// A mask with no states to divide its picture by stops the load with a box naming the key, and the
// previous skin keeps its name.
TEST_F(SkinChangeTest, AMaskWithoutStatesToDivideIsALoadError) {
    Load(SkinGenerator(), false, L"Good");
    SkinGenerator bad;
    AddZeroCountMask(bad, false);
    WriteFolder(bad, L"Bad");
    manager->SetSkinName(L"Bad");
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_NE(boxes.Texts()[0].find(L"ZEROCOUNT"), std::wstring::npos) << boxes.Texts()[0];
    EXPECT_EQ(manager->SkinName(), L"Good");
}

// A stored skin added with only a name has no data. One box is shown, and the previous skin keeps
// its name, its tables and its active state.
TEST_F(SkinChangeTest, AStoredSkinWithoutDataKeepsThePreviousSkin) {
    Load(SkinGenerator(), false, L"Good");
    const size_t sections = manager->gd.size();
    manager->InternalSkins()->Add()->SetName(L"Hollow");
    manager->SetSkinName(L"Hollow");
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_EQ(manager->SkinName(), L"Good");
    EXPECT_EQ(manager->gd.size(), sections);
    EXPECT_TRUE(manager->SkinData->Active);
}

// ---- Colours ----------------------------------------------------------------------

TEST_F(SkinChangeTest, HighLightColours) {
    // With one state, the selection's COLOR is returned even when the hot colour is asked for.
    SkinGenerator skin;
    skin.Set("SELECTION", "STATES", 1);
    skin.Set("SELECTION", "COLOR", 0x102030);
    skin.Set("SELECTION", "HOTCOLOR", 0x405060);
    Load(skin, false, L"OneState");
    EXPECT_EQ(manager->GetHighLightColor(true), 0x102030);

    // Without a SELECTION section, the MENUITEM hot colour is used, except that 0xFFFFFF yields
    // clHighlight. GetGlobalColor returns GLOBALINFO's COLOR.
    SkinGenerator noSelection;
    noSelection.DropSection("SELECTION");
    noSelection.Set("MENUITEM", "HOTCOLOR", 0xFFFFFF);
    Load(noSelection, false, L"NoSelection");
    EXPECT_EQ(manager->GetHighLightColor(true), clHighlight);  // the system-colour code itself
    noSelection.Set("MENUITEM", "HOTCOLOR", 0x0A0B0C);
    Load(noSelection, false, L"MenuItem");
    EXPECT_EQ(manager->GetHighLightColor(false), 0x0A0B0C);
    EXPECT_EQ(manager->GetGlobalColor(), static_cast<TColor>(noSelection.Int("GLOBALINFO", "COLOR")));
}

// Colours and pictures are recomputed from the skin's own values each time, so hue 0 and
// saturation 0 give the loaded values back rather than stacking on the previous change.
TEST_F(SkinChangeTest, SaturationAndHueChangeTheLoadedColours) {
    const SkinGenerator skin;
    Load(skin, false);
    const TColor button = Section("BUTTON").Color;
    const TColor shadow = manager->SkinData->Shadow1Color;
    const int boxIndex = manager->GetMaskIndex(L"GLOBALINFO", L"BOXCHECKED");
    // The checked box's picture is sampled at (6,6) to show that the hue reaches pictures too.
    const uint32_t boxPixel = Pixel(manager->ma[static_cast<size_t>(boxIndex)].Bmp, 6, 6);

    manager->SetHueOffset(0);
    EXPECT_EQ(Section("BUTTON").Color, button);

    manager->SetSaturation(150);  // 150 mod 101
    EXPECT_EQ(Section("BUTTON").Color, ChangeColorSaturation(button, 49));
    EXPECT_EQ(manager->SkinData->Shadow1Color, ChangeColorSaturation(shadow, 49));
    manager->SetSaturation(0);
    EXPECT_EQ(Section("BUTTON").Color, button);

    manager->SetHueOffset(120);
    EXPECT_EQ(Section("BUTTON").Color, ChangeColorHue(120, button));
    EXPECT_NE(Pixel(manager->ma[static_cast<size_t>(boxIndex)].Bmp, 6, 6), boxPixel);
}

// A skin damaged on disk since it was loaded: the hue, saturation or border
// change that reads it again shows the error as a skin change does, lets
// nothing out of the writer, leaves no load in progress and keeps the skin
// in use applied as it was.
TEST_F(SkinChangeTest, AnOptionChangeOverADamagedSkinKeepsTheSkinInUse) {
    struct Row {
        const char* name;
        void (*set)(TsSkinManager&);
    };
    // Each row changes one option over a freshly loaded skin.
    const Row rows[] = {
        {"HueOffset", [](TsSkinManager& m) { m.SetHueOffset(m.HueOffset() + 40); }},
        {"Saturation", [](TsSkinManager& m) { m.SetSaturation(m.Saturation() + 30); }},
        {"ExtendedBorders", [](TsSkinManager& m) { m.SetExtendedBorders(true); }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        auto spy = mgrtest::MakeSpyForm();
        // Extended borders are switched off before each load so the ExtendedBorders row always
        // changes the option.
        manager->SetExtendedBorders(false);
        Load(SkinGenerator(), false, L"Good");
        ASSERT_TRUE(manager->SkinData->Active);
        const size_t masks = manager->ma.size(), sections = manager->gd.size();
        const int globalInfo = manager->ConstData.IndexGLobalInfo;
        // Cleared so only the box raised by the re-read is counted.
        boxes.Clear();
        SkinGenerator damaged;
        damaged.Set("GLOBALINFO", "SHADOW1BLUR", "blur");
        // Rewrites Good's folder with a bad value after it was loaded, so only the option change's
        // re-read meets the damage.
        WriteFolder(damaged, L"Good");
        // Cleared so any broadcast made by the option change would show.
        spy->commands.clear();
        EXPECT_NO_THROW(r.set(*manager));
        ASSERT_EQ(boxes.Texts().size(), 1u);
        EXPECT_NE(boxes.Texts()[0].find(L"blur"), std::wstring::npos) << boxes.Texts()[0];
        EXPECT_FALSE(SkinLoadInProgress);
        // The skin in use stays applied as it was: same tables, nothing sent.
        EXPECT_TRUE(manager->SkinData->Active);
        EXPECT_EQ(manager->ma.size(), masks);
        EXPECT_EQ(manager->gd.size(), sections);
        EXPECT_EQ(manager->ConstData.IndexGLobalInfo, globalInfo);
        EXPECT_EQ(spy->Count(scmRemoveSkin), 0);
        EXPECT_EQ(spy->Count(scmSkinChanged), 0);
        EXPECT_EQ(manager->SkinName(), L"Good");
        EXPECT_TRUE(manager->Active());
    }
    // Leaves extended borders off when the test ends.
    manager->SetExtendedBorders(false);
}

// A hue or saturation set between BeginUpdate and EndUpdate, after a new
// skin name, is that skin's when EndUpdate applies it; without a skin name
// nothing is read.
TEST_F(SkinChangeTest, HueAndSaturationSetWhileUpdatingColourTheNewSkin) {
    // Without a skin, the hue change reads nothing and shows no box; the hue is set back to 0
    // before the update.
    manager->SetHueOffset(10);
    EXPECT_TRUE(manager->Active());
    EXPECT_TRUE(boxes.Texts().empty());
    manager->SetHueOffset(0);
    const SkinGenerator skin;
    WriteFolder(skin, L"One");
    manager->BeginUpdate();
    // The name change inside the update reads the tables at once, so this button colour is the
    // unchanged one. EndUpdate then applies both hue 120 and saturation 20, composed as the
    // expected value shows.
    manager->SetSkinName(L"One");
    const TColor button = Section("BUTTON").Color;
    manager->SetHueOffset(120);
    manager->SetSaturation(20);
    manager->EndUpdate(true, false);
    EXPECT_TRUE(manager->SkinData->Active);
    EXPECT_EQ(Section("BUTTON").Color, ChangeColorSaturation(ChangeColorHue(120, button), 20));
}
// With BIKEEPHUE 1, the title button pictures listed in kept keep their pixels through a hue
// change, while the checked box is recoloured.
TEST_F(SkinChangeTest, KeptTitleButtonsKeepTheirColours) {
    SkinGenerator skin;
    skin.Set("GLOBALINFO", "BIKEEPHUE", 1);
    Load(skin, false);
    // A mask without a picture of its own is read from the master bitmap at its R, and the centre
    // of its first state is sampled.
    auto pixelOf = [&](const wchar_t* key) {
        const TsMaskData& m = manager->ma[static_cast<size_t>(manager->GetMaskIndex(L"GLOBALINFO", key))];
        TBitmap* bmp = m.Bmp ? m.Bmp : manager->MasterBitmap.get();
        return Pixel(bmp, m.R.left + MaskStateWidth(m) / 2, m.R.top + MaskStateHeight(m) / 2);
    };
    const wchar_t* kept[] = {L"BICONCLOSE", L"BICONMAX", L"SICONCLOSE", L"SICONNORM", L"BICONCLOSEGLOW0"};
    std::vector<uint32_t> before;
    for (const wchar_t* key : kept) before.push_back(pixelOf(key));
    const uint32_t box = pixelOf(L"BOXCHECKED");
    manager->SetHueOffset(150);
    for (size_t i = 0; i < std::size(kept); ++i) EXPECT_EQ(pixelOf(kept[i]), before[i]) << kept[i];
    EXPECT_NE(pixelOf(L"BOXCHECKED"), box);
}

// Keys that name one file share its picture: a hue or saturation change
// colours it once, and a kept title button's picture that another key
// shares keeps its colours while the other key's change.
TEST_F(SkinChangeTest, APictureSharedByKeysChangesColourOnce) {
    SkinGenerator skin;
    skin.Set("GLOBALINFO", "BIKEEPHUE", 2);  // the close buttons keep their colours
    MaskRequest solid;
    solid.fileName = "SHARED.BMP";
    solid.imageCount = 1;
    solid.colors = {0x3060C0};
    skin.AddImage("GLOBALINFO", "BICONCLOSE", solid);
    skin.AddImage("BUTTON", "GLYPHMASK", solid);
    MaskRequest twin = solid;  // the same picture in a file of its own
    twin.fileName = "TWIN.BMP";
    skin.AddImage("EDIT", "GLYPHMASK", twin);
    Load(skin, false);
    ASSERT_TRUE(boxes.Texts().empty()) << boxes.Texts()[0];
    auto pixelOf = [&](const char* section, const char* key) {
        const TsMaskData* m = Mask(section, key);
        return m && m->Bmp ? Pixel(m->Bmp, MaskStateWidth(*m) / 2, MaskStateHeight(*m) / 2) : 0u;
    };
    // Both keys naming SHARED.BMP hold one bitmap, while TWIN.BMP, with the same content, is a
    // separate one.
    ASSERT_NE(Mask("BUTTON", "GLYPHMASK"), nullptr);
    EXPECT_EQ(Mask("BUTTON", "GLYPHMASK")->Bmp, Mask("GLOBALINFO", "BICONCLOSE")->Bmp);
    EXPECT_NE(Mask("BUTTON", "GLYPHMASK")->Bmp, Mask("EDIT", "GLYPHMASK")->Bmp);
    const uint32_t original = pixelOf("BUTTON", "GLYPHMASK");
    ASSERT_EQ(pixelOf("EDIT", "GLYPHMASK"), original);

    // After the hue change the kept key stays at the original colour while BUTTON's picture
    // changes. BUTTON then matches EDIT, so the shared picture was recoloured once, not once per
    // key.
    manager->SetHueOffset(100);
    EXPECT_EQ(pixelOf("GLOBALINFO", "BICONCLOSE"), original);
    EXPECT_NE(pixelOf("BUTTON", "GLYPHMASK"), original);
    EXPECT_EQ(pixelOf("BUTTON", "GLYPHMASK"), pixelOf("EDIT", "GLYPHMASK"));

    // The kept key is spared only the hue: under saturation 60 it matches the recoloured EDIT
    // picture as well.
    manager->SetHueOffset(0);
    manager->SetSaturation(60);
    EXPECT_NE(pixelOf("BUTTON", "GLYPHMASK"), original);
    EXPECT_EQ(pixelOf("BUTTON", "GLYPHMASK"), pixelOf("EDIT", "GLYPHMASK"));
    EXPECT_EQ(pixelOf("GLOBALINFO", "BICONCLOSE"), pixelOf("EDIT", "GLYPHMASK"));
}

// ---- Shadows ----------------------------------------------------------------------

class ShadowTest : public mgrtest::ManagerTest {
protected:
    // Restores the composition query that saved held when the fixture was built.
    void TearDown() override { DwmCompositionQuery = saved; }
    // Replacement queries that report composition as on or off.
    static bool On() { return true; }
    static bool Off() { return false; }
    bool (*saved)() = DwmCompositionQuery;
};

// Without EXBORDER, the built-in shadow pictures become the templates. The shadow size depends on
// whether composition is on, CheckShadows reads the query again, and turning borders off gives
// zero on every side.
TEST_F(ShadowTest, BuiltInPicturesWithoutAnExtendedBorderImage) {
    ASSERT_NE(ShadowActivePng, nullptr);
    SkinGenerator skin;
    skin.Drop("GLOBALINFO", "EXBORDER");
    Load(skin, false);
    DwmCompositionQuery = &Off;
    manager->SetExtendedBorders(true);
    ASSERT_TRUE(manager->ExtendedBorders()) << "no layered windows here";
    const RECT plain{11, 10, 11, 12};
    EXPECT_TRUE(EqualRect(&manager->FormShadowSize, &plain));
    EXPECT_EQ(manager->ShdaTemplate->Width(), ShadowActivePng->Width());
    EXPECT_EQ(manager->ShdiTemplate->Height(), ShadowInactivePng->Height());
    DwmCompositionQuery = &On;
    manager->CheckShadows();
    const RECT composed{12, 11, 12, 13};
    EXPECT_TRUE(EqualRect(&manager->FormShadowSize, &composed));
    manager->SetExtendedBorders(false);
    manager->CheckShadows();
    const RECT none{0, 0, 0, 0};
    EXPECT_TRUE(EqualRect(&manager->FormShadowSize, &none));
}

// Mode 1 uses FORMOFFSET on all four sides; mode 0 subtracts it from each of EXBORDER's border
// widths. The inactive template is the picture's first state and the active template its second,
// both sampled at the state centre.
TEST_F(ShadowTest, TheSkinsExtendedBorderInBothDrawModes) {
    for (int mode : {0, 1}) {
        SkinGenerator skin;
        skin.Set("GLOBALINFO", "BORDERMODE", mode);
        Load(skin, false, L"Mode" + std::to_wstring(mode));
        manager->SetExtendedBorders(true);
        const MaskExpect& ex = *skin.Mask("GLOBALINFO", "EXBORDER");
        const int offs = static_cast<int>(skin.Int("GLOBALINFO", "FORMOFFSET"));
        const RECT expected =
            mode ? RECT{offs, offs, offs, offs} : RECT{ex.wl - offs, ex.wt - offs, ex.wr - offs, ex.wb - offs};
        EXPECT_TRUE(EqualRect(&manager->FormShadowSize, &expected)) << mode;
        ASSERT_EQ(manager->ShdiTemplate->Width(), ex.StateWidth());
        const int c = ex.StateWidth() / 2;
        EXPECT_EQ(Pixel(manager->ShdiTemplate.get(), c, c), ex.PixelAt(c, c));
        EXPECT_EQ(Pixel(manager->ShdaTemplate.get(), c, c), ex.PixelAt(ex.StateWidth() + c, c));
        manager->SetExtendedBorders(false);
    }
}

// A hash-form EXBORDER of two 20 x 20 states. The inactive template matches the first state at
// (10, 10), and the active one matches the second state at (30, 10), 20 pixels further on.
TEST_F(ShadowTest, AnExtendedBorderInTheMasterBitmapIsCopiedFromThere) {
    SkinGenerator skin;
    MaskRequest request;
    request.form = ImageForm::Hash;
    request.imageCount = 2;
    request.maskType = 0;
    request.stateWidth = 20;
    request.stateHeight = 20;
    request.borderWidth = 6;
    const MaskExpect ex = skin.AddImage("GLOBALINFO", "EXBORDER", request);
    Load(skin, false);
    manager->SetExtendedBorders(true);
    ASSERT_EQ(manager->ShdiTemplate->Width(), 20);
    ASSERT_EQ(manager->ShdaTemplate->Height(), 20);
    EXPECT_EQ(Pixel(manager->ShdiTemplate.get(), 10, 10), ex.PixelAt(10, 10));
    EXPECT_EQ(Pixel(manager->ShdaTemplate.get(), 10, 10), ex.PixelAt(30, 10));
}

// ---- Version check ----------------------------------------------------------------

TEST_F(SkinChangeTest, NewerSkinVersionsAreAnnounced) {
    // A skin declaring 8.0 loads with exactly this announcement, while one declaring 6.0 shows
    // nothing here.
    SkinGenerator newer;
    SetVersion(newer, "8.0");
    Load(newer, false, L"Newer");
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_EQ(boxes.Texts()[0],
              L"This version of the skin have not complete support by used skin library release.\n"
              L"Components must be updated up to latest version for using this skin.");
    boxes.Clear();
    SkinGenerator older;
    SetVersion(older, "6.0");
    Load(older, false, L"Older");
    EXPECT_TRUE(boxes.Texts().empty());
    EXPECT_TRUE(manager->SkinData->Active);
}

// Notes, at each box, whether the manager's skin was applied while the box
// let the windows paint.
struct AppliedAtTheBox {
    // Held in statics because Catch is installed as a plain function pointer and cannot carry
    // state of its own.
    static TsSkinManager*& Manager() {
        static TsSkinManager* manager = nullptr;
        return manager;
    }
    static std::vector<bool>& Applied() {
        static std::vector<bool> applied;
        return applied;
    }
    // Notes the applied state, then passes the box on to BoxLog so boxes still records its text.
    static int Catch(const MSGBOXPARAMSW* params) {
        Applied().push_back(Manager()->SkinData->Active);
        return mgrtest::BoxLog::Catch(params);
    }
};

// An option change reads a newer skin again and announces it again; the
// windows that paint behind the box find no skin applied (the tables are
// half read), and the skin is applied again once read.
TEST_F(SkinChangeTest, AnOptionChangeOverANewerSkinAnnouncesItWithNoHalfReadSkinApplied) {
    auto spy = mgrtest::MakeSpyForm();
    SkinGenerator newer;
    SetVersion(newer, "8.0");
    Load(newer, false, L"Newer");
    ASSERT_EQ(boxes.Texts().size(), 1u);
    const TColor button = Section("BUTTON").Color;
    AppliedAtTheBox::Manager() = manager.get();
    AppliedAtTheBox::Applied().clear();
    // The box hook in place is saved here and restored once the rows have run.
    auto* const caught = LibMessageBoxIndirect;
    LibMessageBoxIndirect = &AppliedAtTheBox::Catch;
    const struct {
        const char* what;
        void (*set)(TsSkinManager&);
    } rows[] = {
        {"hue", [](TsSkinManager& m) { m.SetHueOffset(120); }},
        {"saturation", [](TsSkinManager& m) { m.SetSaturation(20); }},
        {"extended borders", [](TsSkinManager& m) { m.SetExtendedBorders(!m.ExtendedBorders()); }},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        boxes.Clear();
        AppliedAtTheBox::Applied().clear();
        const int refreshed = spy->Count(scmRefresh);
        r.set(*manager);
        ASSERT_EQ(boxes.Texts().size(), 1u);
        EXPECT_NE(boxes.Texts()[0].find(L"This version of the skin"), std::wstring::npos);
        // Exactly one box was shown, and the skin was not applied when it appeared.
        EXPECT_EQ(AppliedAtTheBox::Applied(), std::vector<bool>{false});
        EXPECT_TRUE(manager->SkinData->Active);
        EXPECT_FALSE(SkinLoadInProgress);
        // Each re-read sends exactly one refresh.
        EXPECT_EQ(spy->Count(scmRefresh), refreshed + 1);
    }
    LibMessageBoxIndirect = caught;
    // After the rows, both hue 120 and saturation 20 apply to the button colour.
    EXPECT_EQ(Section("BUTTON").Color, ChangeColorSaturation(ChangeColorHue(120, button), 20));
    manager->SetExtendedBorders(false);
}

TEST(OldSkinVersionTest, AnnouncedOnlyWithTheTestSwitch) {
    ScratchDir dir(L"oldskin");
    SkinGenerator older;
    SetVersion(older, "6.0");
    ASSERT_TRUE(older.WriteFolder(dir / L"Older"));
    const std::wstring arg = L"--old-skin-child \"" + dir.path() + L".\"";  // no backslash before the quote
    // The child loads the 6.0 skin, and only with /ACTEST on its command line does it show the
    // older-skin box.
    EXPECT_EQ(RunSelf(arg + L" /ACTEST"), 1u);                              // one box
    EXPECT_EQ(RunSelf(arg), 0u);
}

// ---- The skin editor's record -----------------------------------------------------

TEST_F(SkinChangeTest, TheEditorsSkinLoadsWithoutAFileOnDisk) {
    SkinGenerator skin;
    skin.Set("GLOBALINFO", "DESCRIPTION", "from the editor");
    std::string folder(dir.path().begin(), dir.path().end());
    std::vector<uint8_t> record = EditorRecord("Edited", folder, skin.Options().Text());
    // The record travels as WM_COPYDATA, with the editor's code both in the message and in the
    // COPYDATASTRUCT.
    COPYDATASTRUCT data{kEditorCopyDataCode, static_cast<DWORD>(record.size()), record.data()};
    TMessage message{WM_COPYDATA, kEditorCopyDataCode, reinterpret_cast<LPARAM>(&data), 0};
    ReceiveSkinFromEditor(message, manager.get());
    // The global flag is cleared so the accepted record does not carry over into later tests.
    SkinFromEditor = false;
    // Result 1 means accepted. The name, description and active skin all come from the record, and
    // no folder of that name is created on disk.
    EXPECT_EQ(message.Result, 1);
    EXPECT_EQ(manager->SkinName(), L"Edited");
    EXPECT_EQ(manager->SkinData->Description, L"from the editor");
    EXPECT_TRUE(manager->SkinData->Active);
    EXPECT_FALSE(DirectoryExists(dir / L"Edited"));
}

TEST_F(SkinChangeTest, ShortAndUnterminatedEditorRecords) {
    SkinGenerator skin;
    std::string folder(dir.path().begin(), dir.path().end());
    std::vector<uint8_t> shortRecord = ShortEditorRecord("Edited", folder, skin.Options().Text());
    COPYDATASTRUCT data{kEditorCopyDataCode, static_cast<DWORD>(shortRecord.size()), shortRecord.data()};
    TMessage message{WM_COPYDATA, kEditorCopyDataCode, reinterpret_cast<LPARAM>(&data), 0};
    ReceiveSkinFromEditor(message, manager.get());
    // A record shorter than expected is rejected with Result 0, and no skin name is set.
    EXPECT_EQ(message.Result, 0);
    EXPECT_EQ(manager->SkinName(), L"");

    // Fields without terminators are read to their full size, giving kEditorNameSize 'N's and
    // kEditorDirSize 'D's, and the record is still accepted.
    std::vector<uint8_t> open = UnterminatedEditorRecord('N', 'D', 'T');
    data = COPYDATASTRUCT{kEditorCopyDataCode, static_cast<DWORD>(open.size()), open.data()};
    // Reset so that the 1 checked below comes from this call.
    message.Result = 0;
    ReceiveSkinFromEditor(message, manager.get());
    SkinFromEditor = false;
    EXPECT_EQ(message.Result, 1);
    EXPECT_EQ(manager->SkinName(), std::wstring(kEditorNameSize, L'N'));
    EXPECT_EQ(manager->SkinDirectory(), std::wstring(kEditorDirSize, L'D'));
}

// ---- The main window's hook ------------------------------------------------------

TEST_F(SkinChangeTest, TheMainWindowsHookAnswersAsTheSkinNeeds) {
    struct Row {
        UINT msg;
        WPARAM wParam;
        bool handled;
        TShowAction state;
    };
    Load(SkinGenerator(), false);
    // The theme change is handled without changing the state. Minimize and restore set ShowState,
    // and restore is recognised with its low bits set. Move and the two other messages are left
    // unhandled.
    const Row rows[] = {
        {WM_THEMECHANGED, 0, true, saIgnore},
        {WM_SYSCOMMAND, SC_MINIMIZE, false, saMinimize},
        {WM_SYSCOMMAND, SC_RESTORE | 2, false, saRestore},
        {WM_SYSCOMMAND, SC_MOVE, false, saIgnore},
        {0x0323, 0, false, saIgnore},
        {0x0326, 0, false, saIgnore},
    };
    for (const Row& row : rows) {
        // Result starts at 77, so a 0 afterwards proves the hook wrote it.
        TMessage message{row.msg, row.wParam, 0, 77};
        EXPECT_EQ(manager->MainWindowHook(message), row.handled) << row.msg;
        EXPECT_EQ(manager->ShowState, row.state) << row.msg << " " << row.wParam;
        if (row.msg == 0x0323 || row.msg == 0x0326) {
            EXPECT_EQ(message.Result, 0);
        }
    }
    // Without a skin the system commands leave the state alone.
    manager->SetActive(false);
    TMessage minimize{WM_SYSCOMMAND, SC_MINIMIZE, 0, 0};
    manager->MainWindowHook(minimize);
    // ShowState was saIgnore after the last row, so staying there shows the minimize command was
    // ignored.
    EXPECT_EQ(manager->ShowState, saIgnore);
}

TEST_F(SkinChangeTest, ApplicationActivationRepositionsEveryFormsBorder) {
    mgrtest::SpyFormPtr first = mgrtest::MakeSpyForm();
    mgrtest::SpyFormPtr second = mgrtest::MakeSpyForm();
    // The hook sits on the application's window from the manager's creation.
    SendMessageW(Application->Handle(), 0xB000, 0, 0);
    EXPECT_EQ(first->Count(scmUpdateExBorders), 1);
    EXPECT_EQ(second->Count(scmUpdateExBorders), 1);
    // Once the manager is freed its hook no longer reacts, and the count stays at 1.
    manager.reset();
    SendMessageW(Application->Handle(), 0xB000, 0, 0);
    EXPECT_EQ(first->Count(scmUpdateExBorders), 1);
}

TEST_F(SkinChangeTest, TheDefaultManagerSelectsTheDialogStyle) {
    // With all skinning rules and the skin on, dialogs keep the older style. The rules srStdForms
    // and srThirdParty alone, or the skin switched off, give the newest style.
    Load(SkinGenerator(), false);
    EXPECT_FALSE(UseLatestCommonDialogs);
    manager->SetSkinningRules(srStdForms | srThirdParty);
    EXPECT_TRUE(UseLatestCommonDialogs);
    manager->SetSkinningRules(kAllSkinningRules);
    EXPECT_FALSE(UseLatestCommonDialogs);
    manager->SetActive(false);
    EXPECT_TRUE(UseLatestCommonDialogs);
    // Freed while its skin is on, the default manager gives the dialogs
    // their newest style back as well.
    manager->SetActive(true);
    EXPECT_FALSE(UseLatestCommonDialogs);
    manager.reset();
    EXPECT_TRUE(UseLatestCommonDialogs);
}

// ---- The default manager ----------------------------------------------------------

TEST(DefaultManagerTest, TheFirstIsTheDefaultUntilAnotherIsMadeIt) {
    // No manager exists at the start, so the first one made becomes the default.
    ASSERT_EQ(DefaultSkinManager, nullptr);
    auto first = std::make_unique<TsSkinManager>();
    auto second = std::make_unique<TsSkinManager>();
    EXPECT_EQ(DefaultSkinManager, first.get());
    EXPECT_TRUE(first->IsDefault());
    EXPECT_FALSE(second->IsDefault());
    // Making the second manager default moves the role. Clearing it on the first, which no longer
    // holds it, changes nothing.
    second->SetIsDefault(true);
    EXPECT_EQ(DefaultSkinManager, second.get());
    EXPECT_FALSE(first->IsDefault());
    first->SetIsDefault(false);
    EXPECT_EQ(DefaultSkinManager, second.get());
    // Freeing the default leaves no default at all rather than passing the role back to the first
    // manager.
    second.reset();
    EXPECT_EQ(DefaultSkinManager, nullptr);
    first.reset();
    EXPECT_EQ(DefaultSkinManager, nullptr);
}

}  // namespace
