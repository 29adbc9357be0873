/*
 * Tests TFcRegIniFile and TFcFrameController. StoreTest points the static
 * TFcRegIniFile::ProgramPath hook at a fake program file in a scratch folder and restores it
 * afterwards. It checks how file paths resolve, the shell's special folder, and that writes reach
 * the disk at once in the chosen encoding. RegistryStoreTest works under a per-process key in
 * HKEY_CURRENT_USER that TearDown deletes. ControllerTest registers test controls that log every
 * property set into one shared vector, so the order and choice of what the controller pushes can
 * be compared as a single joined string.
 */
#include <gtest/gtest.h>

#include <shlobj.h>

#include "../support/Scratch.h"
#include "ControlsTestSupport.h"
#include "common/Handles.h"
#include "controls/forms/FcCommon.h"
#include "toolkit/core/Application.h"
#include "toolkit/core/Registry.h"

namespace {

// The program folder the store resolves bare names against.
std::wstring programFolder;
// The store takes both the folder and, for an empty path, the base name prog from this path.
std::wstring FakeProgramPath() { return programFolder + L"prog.exe"; }

class StoreTest : public ::testing::Test {
protected:
    // ProgramPath is a static hook shared by every store, so it is saved here and restored in
    // TearDown.
    void SetUp() override {
        programFolder = dir.path();
        saved = TFcRegIniFile::ProgramPath;
        TFcRegIniFile::ProgramPath = &FakeProgramPath;
    }
    void TearDown() override { TFcRegIniFile::ProgramPath = saved; }
    // Reads the whole file as raw bytes, or returns empty if the file cannot be opened; reading
    // stops at the first failed or zero-byte read.
    std::string ReadFile(const std::wstring& path) {
        const UniqueFile f(
            CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
        std::string data;
        if (!f) return data;
        char buffer[4096];
        DWORD got = 0;
        while (::ReadFile(f.get(), buffer, sizeof(buffer), &got, nullptr) && got > 0) data.append(buffer, got);
        return data;
    }
    ScratchDir dir{L"fcstore"};
    std::wstring (*saved)() = nullptr;
};

struct PathCase {
    std::wstring path;
    std::wstring resolved;  // "<dir>" stands for the program folder
};

TEST_F(StoreTest, IniPathResolution) {
    // Bare names get the program folder and .ini, another extension is replaced by .ini, an empty
    // path takes the program's name, and a full path is kept as given.
    const PathCase cases[] = {
        {L"settings", L"<dir>settings.ini"},
        {L"other.cfg", L"<dir>other.ini"},
        {L"", L"<dir>prog.ini"},
        {L"C:\\data\\app.cfg", L"C:\\data\\app.cfg"},
    };
    for (const auto& c : cases) {
        TOwnedComponent<TFcRegIniFile> store(new TFcRegIniFile(nullptr));
        store->SetPath(c.path);
        // Path is checked after a read, once the store has used it.
        store->ReadString(L"s", L"n", L"");
        std::wstring expected = c.resolved;
        // Turns "<dir>settings.ini" into the scratch folder followed by "settings.ini".
        if (expected.rfind(L"<dir>", 0) == 0) expected = dir.path() + expected.substr(5);
        EXPECT_EQ(store->Path(), expected);
    }
}

TEST_F(StoreTest, SpecialFolderThroughTheShell) {
    wchar_t appData[MAX_PATH] = {};
    ASSERT_TRUE(SHGetSpecialFolderPathW(nullptr, appData, CSIDL_APPDATA, FALSE));
    // The process id in the subfolder name keeps concurrent runs from sharing a folder.
    const std::wstring sub = L"VantrelixTests_" + std::to_wstring(GetCurrentProcessId());
    TOwnedComponent<TFcRegIniFile> store(new TFcRegIniFile(nullptr));
    store->SetSpecialFolder(sfUserAppDataRoaming);
    // Under sfUserAppDataRoaming the relative path resolves into the roaming application-data
    // folder, with .cfg replaced by .ini. The write creates the folder and the file.
    store->SetPath(sub + L"\\my.cfg");
    store->WriteString(L"s", L"n", L"v");
    const std::wstring folder = std::wstring(appData) + L"\\" + sub + L"\\";
    EXPECT_EQ(store->Path(), folder + L"my.ini");
    EXPECT_NE(GetFileAttributesW((folder + L"my.ini").c_str()), INVALID_FILE_ATTRIBUTES);
    // The folder the write created is removed after the check.
    ScratchDir::Remove(folder);
}

TEST_F(StoreTest, WritesReachTheDiskAtOnceAndFollowTheEncoding) {
    TOwnedComponent<TFcRegIniFile> store(new TFcRegIniFile(nullptr));
    store->SetPath(L"enc");
    // The file is read back straight after the write, while the store is still alive, so the entry
    // must already be on disk.
    store->WriteString(L"Main", L"Name", L"First");
    const std::wstring path = dir / L"enc.ini";
    std::string text = ReadFile(path);
    EXPECT_NE(text.find("Name=First"), std::string::npos);
    // By default the file does not start with the marker bytes.
    EXPECT_NE(text.rfind("\xEF\xBB\xBF", 0), 0u);
    // Switching to feUTF8 makes the next write put the marker at the start while keeping the
    // earlier entry.
    store->SetFileEncoding(feUTF8);
    store->WriteString(L"Main", L"Other", L"Second");
    text = ReadFile(path);
    EXPECT_EQ(text.rfind("\xEF\xBB\xBF", 0), 0u);
    EXPECT_NE(text.find("Name=First"), std::string::npos);
    EXPECT_NE(text.find("Other=Second"), std::string::npos);
    // A missing key gives back the default passed in.
    EXPECT_EQ(store->ReadInteger(L"Main", L"Missing", 7), 7);
    EXPECT_TRUE(store->SectionExists(L"Main"));
}

class RegistryStoreTest : public ::testing::Test {
protected:
    // The process id keeps the scratch key apart from other runs; TearDown deletes it.
    RegistryStoreTest() : key(L"Software\\VantrelixTests\\fcreg_" + std::to_wstring(GetCurrentProcessId())) {}
    void TearDown() override { DeleteScratchKey(key); }
    std::wstring key;
};

TEST_F(RegistryStoreTest, SectionValuesAsTheRegistryListsThem) {
    UniqueHKey k;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, (key + L"\\Sec").c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              k.put(), nullptr),
              ERROR_SUCCESS);
    // Four value types go into one key: DWORD, binary, the unnamed default string and QWORD. The
    // size 4 for L"x" covers the character and its terminator at two bytes each.
    const BYTE bin[] = {1, 2};
    const DWORD one = 1;
    const uint64_t q = 5;
    RegSetValueExW(k.get(), L"b", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof(one));
    RegSetValueExW(k.get(), L"a", 0, REG_BINARY, bin, sizeof(bin));
    RegSetValueExW(k.get(), L"", 0, REG_SZ, reinterpret_cast<const BYTE*>(L"x"), 4);
    RegSetValueExW(k.get(), L"c", 0, REG_QWORD, reinterpret_cast<const BYTE*>(&q), sizeof(q));
    k.reset();
    TOwnedComponent<TFcRegIniFile> store(new TFcRegIniFile(nullptr));
    store->SetPathType(ptRegistry);
    // A leading backslash marks a path under HKEY_CURRENT_USER, where the key was created.
    store->SetPath(L"\\" + key);
    TStringList lines;
    store->ReadSectionValues(L"Sec", lines);
    // The lines come in the order shown, not the order written. The unnamed value is listed as
    // Default, binary as hex bytes each followed by a space, DWORD as its number, and QWORD as a
    // fixed text for an unhandled type.
    ASSERT_EQ(lines.Count(), 4);
    EXPECT_EQ(lines[0], L"Default=x");
    EXPECT_EQ(lines[1], L"a=01 02 ");
    EXPECT_EQ(lines[2], L"b=1");
    EXPECT_EQ(lines[3], L"c=Unknown Data Type");
    // Writing to a section that does not exist yet creates it, and the integer reads back.
    store->WriteInteger(L"Sec2", L"n", 42);
    EXPECT_EQ(store->ReadInteger(L"Sec2", L"n", 0), 42);
}

TEST_F(RegistryStoreTest, EmptyPathUsesTheApplicationTitle) {
    const std::wstring title = Application->Title();
    Application->SetTitle(L"Demo");
    {
        TOwnedComponent<TFcRegIniFile> store(new TFcRegIniFile(nullptr));
        store->SetPathType(ptRegistry);
        store->ReadString(L"s", L"n", L"");
        EXPECT_EQ(store->Path(), L"\\Software\\Temp\\Demo");
    }
    // The title is restored first; the key the store created is then confirmed and removed.
    Application->SetTitle(title);
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Temp\\Demo", 0, KEY_READ, UniqueHKey().put()),
              ERROR_SUCCESS);
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Temp\\Demo");
    RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\Temp");  // only when empty
}

// ---- frame controller -------------------------------------------------------------

std::vector<std::wstring>* writeLog = nullptr;
// Appends only while a ControllerTest has set writeLog; sets outside a test are dropped.
void Log(const std::wstring& s) {
    if (writeLog) writeLog->push_back(s);
}

// A control that takes the settings through named properties.
class NamedControl : public TWinControl {
public:
    using TWinControl::TWinControl;
    TColor Color() const { return color_; }
    void SetColor(TColor v) {
        color_ = v;
        Log(L"Color");
    }
    TColor FocusColor() const { return focus_; }
    void SetFocusColor(TColor v) {
        focus_ = v;
        Log(L"FocusColor");
    }
    bool ParentColor() const { return false; }
    void SetParentColor(bool) { Log(L"ParentColor"); }
    int FrameStyle() const { return style_; }
    void SetFrameStyle(int v) {
        style_ = v;
        Log(L"FrameStyle");
    }
    uint32_t Sides() const { return sides_; }
    void SetSides(uint32_t v) {
        sides_ = v;
        Log(L"FrameSides");
    }
    bool FrameVisible() const { return visible_; }
    void SetFrameVisible(bool v) {
        visible_ = v;
        Log(L"FrameVisible");
    }
    // Fields are public so tests can read what the controller set.
    TColor color_ = 0, focus_ = 0;
    // Starts at -1 so a pushed style always shows as a change.
    int style_ = -1;
    uint32_t sides_ = 0;
    bool visible_ = false;
};
// The controller finds the setters by name through this table. FrameSides is a set property named
// by kSideNames and reaches SetSides as a bit mask: all four sides give 15, left and top give 3.
const TPropInfo kNamedProps[] = {
    OrdProp<&NamedControl::Color, &NamedControl::SetColor>(L"Color"),
    OrdProp<&NamedControl::FocusColor, &NamedControl::SetFocusColor>(L"FocusColor"),
    OrdProp<&NamedControl::ParentColor, &NamedControl::SetParentColor>(L"ParentColor"),
    OrdProp<&NamedControl::FrameStyle, &NamedControl::SetFrameStyle>(L"FrameStyle"),
    SetProp<&NamedControl::Sides, &NamedControl::SetSides>(L"FrameSides", kSideNames),
    OrdProp<&NamedControl::FrameVisible, &NamedControl::SetFrameVisible>(L"FrameVisible"),
};
// Chains to TComponent's own property table as its parent.
const TPropTable kNamedTable{&TComponent::ClassProps, kNamedProps};

// Has no notification mask, so the controller pushes every setting to it.
class Unmasked : public NamedControl {
public:
    using NamedControl::NamedControl;
    const TPropTable* PropTable() const override { return &kNamedTable; }
};

// FrameControllerNotifications is a set that limits which settings the controller pushes; it
// starts with only Color and FrameStyle.
class Masked : public NamedControl {
public:
    using NamedControl::NamedControl;
    uint32_t Mask() const { return mask_; }
    void SetMask(uint32_t v) { mask_ = v; }
    uint32_t mask_ = (1u << fcpColor) | (1u << fcpFrameStyle);
    static const TPropTable Table;
    const TPropTable* PropTable() const override { return &Table; }
};
const TPropInfo kMaskProps[] = {
    SetProp<&Masked::Mask, &Masked::SetMask>(L"FrameControllerNotifications", kFrameNotificationNames),
};
const TPropTable Masked::Table{&kNamedTable, kMaskProps};

// Takes changes through IFrameControllerNotify instead of properties; each call is counted and
// logged.
class Notified : public TWinControl, public IFrameControllerNotify {
public:
    using TWinControl::TWinControl;
    void FrameControllerChanged() override {
        ++calls;
        Log(L"Notified");
    }
    int calls = 0;
};

class ControllerTest : public ::testing::Test {
protected:
    // Points the shared log at this test's vector; TearDown detaches it.
    void SetUp() override { writeLog = &log; }
    void TearDown() override {
        writeLog = nullptr;
        programFolder = dir.path();
    }
    // Joins the log with commas so a whole sequence compares in one check.
    std::wstring Joined() {
        std::wstring s;
        for (auto& e : log) s += (s.empty() ? L"" : L",") + e;
        return s;
    }
    std::vector<std::wstring> log;
    ScratchDir dir{L"fcctl"};
    TOwnedComponent<TFcFrameController> controller{new TFcFrameController(nullptr)};
};

TEST_F(ControllerTest, PushesSettingsInOrderAndByMask) {
    TOwnedComponent<Unmasked> plain(new Unmasked(nullptr));
    controller->AddControl(plain.get());
    // Registering pushes all six settings in this fixed order. The default controller gives all
    // four sides (15) and fsFlat.
    EXPECT_EQ(Joined(), L"ParentColor,Color,FocusColor,FrameSides,FrameStyle,FrameVisible");
    EXPECT_EQ(plain->sides_, 15u);
    EXPECT_EQ(plain->style_, fsFlat);
    log.clear();
    controller->AddControl(plain.get());  // a second registration changes nothing
    EXPECT_EQ(controller->ControlCount(), 1);
    EXPECT_TRUE(log.empty());

    TOwnedComponent<Masked> masked(new Masked(nullptr));
    controller->AddControl(masked.get());
    // The masked control gets only what its mask lets through.
    EXPECT_EQ(Joined(), L"Color,FrameStyle");
    log.clear();

    TOwnedComponent<Notified> notified(new Notified(nullptr));
    controller->AddControl(notified.get());
    // The notified control is told once, on registration.
    EXPECT_EQ(notified->calls, 1);
    log.clear();

    controller->SetFrameVisible(true);
    EXPECT_EQ(Joined(), L"FrameVisible,Notified");  // the masked one does not take it
    log.clear();
    controller->SetFrameSides(TSides{sdLeft, sdTop});
    // Left and top give the bit mask 3.
    EXPECT_EQ(plain->sides_, 3u);
    log.clear();

    // Colour pulls FocusColor along, but only Color is pushed.
    controller->SetColor(0x123456);
    EXPECT_EQ(controller->FocusColor(), 0x123456);
    // Color also sets FocusColor, yet only Color is logged: once for the plain control, once for
    // the masked one, then the notify call.
    EXPECT_EQ(Joined(), L"Color,Color,Notified");
    log.clear();

    // One full update at the end of an update bracket.
    controller->BeginUpdate();
    controller->SetFrameStyle(fsGroove);
    controller->SetFrameColor(0x111111);
    // Nothing is pushed while the update bracket is open.
    EXPECT_TRUE(log.empty());
    controller->EndUpdate();
    // EndUpdate pushes the full set to the plain control and the masked subset to the masked one,
    // then notifies once.
    EXPECT_EQ(Joined(), L"ParentColor,Color,FocusColor,FrameSides,FrameStyle,FrameVisible,Color,FrameStyle,Notified");
    EXPECT_EQ(plain->style_, fsGroove);
    controller->RemoveControl(plain.get());
    controller->RemoveControl(masked.get());
    controller->RemoveControl(notified.get());
    EXPECT_EQ(controller->ControlCount(), 0);
}

TEST_F(ControllerTest, LoadAndSaveThroughTheStore) {
    // Without a store, Load and Save throw ENoRegIniFile with a message naming the operation. The
    // inner catch checks the text and rethrows so EXPECT_THROW still sees the type.
    EXPECT_THROW(
        {
            try {
                controller->Load(L"Frames");
            } catch (const ENoRegIniFile& e) {
                EXPECT_EQ(e.Message(), L"Cannot load Custom Framing settings--No TFcRegIniFile component specified");
                throw;
            }
        },
        ENoRegIniFile);
    EXPECT_THROW(
        {
            try {
                controller->Save(L"Frames");
            } catch (const ENoRegIniFile& e) {
                EXPECT_EQ(e.Message(), L"Cannot save Custom Framing settings--No TFcRegIniFile component specified");
                throw;
            }
        },
        ENoRegIniFile);
    programFolder = dir.path();
    // ProgramPath is redirected here as well so the store file lands in the scratch folder.
    const auto saved = TFcRegIniFile::ProgramPath;
    TFcRegIniFile::ProgramPath = &FakeProgramPath;
    TOwnedComponent<TFcRegIniFile> store(new TFcRegIniFile(nullptr));
    store->SetPath(L"frames");
    controller->SetRegIniFile(store.get());
    // Only FrameStyle is stored, and 2 reads back as fsGroove; Load gives the other settings fixed
    // values.
    store->WriteInteger(L"Frames", L"FrameStyle", 2);
    controller->Load(L"Frames");
    EXPECT_EQ(controller->DisabledColor(), clWindow);  // not the property default
    EXPECT_EQ(controller->FrameStyle(), fsGroove);
    EXPECT_EQ(controller->FrameHotStyle(), fsFlatBold);
    EXPECT_EQ(controller->FramingPreference(), fpXPThemes);
    // Damaged values give the defaults instead of indexes past the tables.
    store->WriteInteger(L"Frames", L"FrameStyle", 99);
    store->WriteInteger(L"Frames", L"FrameHotStyle", -3);
    store->WriteInteger(L"Frames", L"FramingPreference", 7);
    controller->Load(L"Frames");
    // The out-of-range values 99, -3 and 7 fall back to fsFlat, fsFlatBold and fpXPThemes.
    EXPECT_EQ(controller->FrameStyle(), fsFlat);
    EXPECT_EQ(controller->FrameHotStyle(), fsFlatBold);
    EXPECT_EQ(controller->FramingPreference(), fpXPThemes);
    controller->SetFrameSides(TSides{sdRight});
    controller->SetFrameColor(0x0A0B0C);
    // Save writes FrameColor as an integer and each side as its own FrameSides_ boolean.
    controller->Save(L"Saved");
    EXPECT_EQ(store->ReadInteger(L"Saved", L"FrameColor", 0), 0x0A0B0C);
    EXPECT_FALSE(store->ReadBool(L"Saved", L"FrameSides_Left", true));
    EXPECT_TRUE(store->ReadBool(L"Saved", L"FrameSides_Right", false));
    // A second controller loading the saved section gets the same sides and colour.
    TOwnedComponent<TFcFrameController> other(new TFcFrameController(nullptr));
    other->SetRegIniFile(store.get());
    other->Load(L"Saved");
    EXPECT_EQ(other->FrameSides(), TSides{sdRight});
    EXPECT_EQ(other->FrameColor(), 0x0A0B0C);
    // Both controllers drop the store, and then the program path hook is restored.
    controller->SetRegIniFile(nullptr);
    other->SetRegIniFile(nullptr);
    TFcRegIniFile::ProgramPath = saved;
}

TEST_F(ControllerTest, HotTrackAssignAndOldProperties) {
    controller->SetFrameSides(TSides{});
    // Turning hot tracking on also makes the frame visible and restores all sides after they were
    // cleared.
    controller->SetFrameHotTrack(true);
    EXPECT_TRUE(controller->FrameVisible());
    EXPECT_EQ(controller->FrameSides(), kAllSides);
    TOwnedComponent<TFcFrameController> copy(new TFcFrameController(nullptr));
    TOwnedComponent<Unmasked> plain(new Unmasked(nullptr));
    copy->AddControl(plain.get());
    log.clear();
    // Assign copies the settings and pushes the full set to the copy's registered control.
    copy->Assign(controller.get());
    EXPECT_TRUE(copy->FrameHotTrack());
    EXPECT_EQ(Joined(), L"ParentColor,Color,FocusColor,FrameSides,FrameStyle,FrameVisible");
    copy->RemoveControl(plain.get());

    // FrameFlat True sets fsStatus with an fsLowered hot style, and FrameFocusStyle then replaces
    // the hot style.
    EXPECT_TRUE(ApplyOldFrameProperty(copy.get(), L"FrameFlat", L"True"));
    EXPECT_EQ(copy->FrameStyle(), fsStatus);
    EXPECT_EQ(copy->FrameHotStyle(), fsLowered);
    EXPECT_TRUE(ApplyOldFrameProperty(copy.get(), L"FrameFocusStyle", L"fsGroove"));
    EXPECT_EQ(copy->FrameHotStyle(), fsGroove);
    EXPECT_TRUE(ApplyOldFrameProperty(copy.get(), L"FrameFlatStyle", L"fsFlat"));
    // An unrecognised old name is refused with false.
    EXPECT_FALSE(ApplyOldFrameProperty(copy.get(), L"Unknown", L"1"));
}

}  // namespace
