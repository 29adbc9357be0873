/*
 * Tests the settings stores: the in-memory ini file against real files in a scratch folder, and
 * the registry-backed ini classes and registry wrapper under scratch keys. One shared routine
 * writes every kind of value through the common ini interface and reads it back, so the file and
 * registry stores are held to the same contract. A string list that throws once full checks that
 * list readers balance their update counts when they fail. Further tests pin down exact file bytes
 * per encoding, case-sensitive matching, look-up speed in large files, and an injectable default
 * registry root.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "common/Constants.h"
#include "tests/support/Scratch.h"
#include "toolkit/core/FileUtils.h"
#include "toolkit/core/IniFiles.h"
#include "toolkit/core/Registry.h"
#include "toolkit/core/SysUtils.h"

namespace {

// Returns the file's raw bytes, undecoded, so tests can compare exact encodings, byte-order marks
// and line ends; the file is opened without denying sharing.
std::string FileBytes(const std::wstring& path) {
    TStringStream bytes;
    TFileStream file(path, fmOpenRead | fmShareDenyNone);
    bytes.CopyFrom(file, 0);
    return bytes.DataString();
}

// Writes every kind of value through the common interface and reads it back.
void RoundTrip(TCustomIniFile& ini) {
    // A leap day runs through every date writer.
    TDateTime when = EncodeDate(2024, 2, 29) + EncodeTime(13, 5, 9, 0);
    // The value holds an equals sign and a non-ASCII letter, and both must come back inside the
    // value.
    ini.WriteString(L"Main", L"Name", L"caf\u00e9 = ok");
    ini.WriteInteger(L"Main", L"Count", -42);
    ini.WriteBool(L"Main", L"Flag", true);
    ini.WriteFloat(L"Main", L"Ratio", 2.5);
    ini.WriteDate(L"Dates", L"Day", EncodeDate(2024, 2, 29));
    ini.WriteDateTime(L"Dates", L"Stamp", when);
    ini.WriteTime(L"Dates", L"Clock", EncodeTime(13, 5, 9, 0));
    TMemoryStream blob;
    blob.WriteBuffer("\x01\x02\xFF", 3);
    // Position 1 of the three bytes leaves two to be stored; the file test shows them as the hex
    // text 02FF.
    blob.SetPosition(1);  // only what follows the position is written
    ini.WriteBinaryStream(L"Main", L"Blob", blob);
    ini.UpdateFile();

    // Section and key names are matched here without regard to case.
    EXPECT_EQ(L"caf\u00e9 = ok", ini.ReadString(L"MAIN", L"name", L"?"));
    EXPECT_EQ(L"?", ini.ReadString(L"Main", L"Missing", L"?"));
    EXPECT_EQ(L"?", ini.ReadString(L"Nowhere", L"Name", L"?"));
    EXPECT_EQ(-42, ini.ReadInteger(L"Main", L"Count", 0));
    EXPECT_EQ(7, ini.ReadInteger(L"Main", L"Missing", 7));
    EXPECT_TRUE(ini.ReadBool(L"Main", L"Flag", false));
    EXPECT_DOUBLE_EQ(2.5, ini.ReadFloat(L"Main", L"Ratio", 0));
    EXPECT_DOUBLE_EQ(EncodeDate(2024, 2, 29), ini.ReadDate(L"Dates", L"Day", 0));
    EXPECT_DOUBLE_EQ(when, ini.ReadDateTime(L"Dates", L"Stamp", 0));
    EXPECT_NEAR(EncodeTime(13, 5, 9, 0), ini.ReadTime(L"Dates", L"Clock", 0), 1e-9);
    TMemoryStream back;
    // back already holds one byte, with its position at 1. The read writes the two stored bytes at
    // that position, returns 2 and puts the position back to 1, giving x 02 FF.
    back.WriteBuffer("x", 1);
    EXPECT_EQ(2, ini.ReadBinaryStream(L"Main", L"Blob", back));
    EXPECT_EQ(1, back.Position());
    EXPECT_EQ(3, back.Size());
    EXPECT_EQ(0, memcmp(back.Memory(), "x\x02\xFF", 3));
    TMemoryStream none;
    EXPECT_EQ(0, ini.ReadBinaryStream(L"Main", L"Missing", none));

    EXPECT_TRUE(ini.SectionExists(L"dates"));
    EXPECT_FALSE(ini.SectionExists(L"Nowhere"));
    EXPECT_TRUE(ini.ValueExists(L"Main", L"COUNT"));
    EXPECT_FALSE(ini.ValueExists(L"Main", L"Missing"));
    TStringList names;
    ini.ReadSection(L"Main", names);
    // Sorting after the read makes the comparison independent of the order in which the store
    // reports names.
    names.SetSorted(true);
    EXPECT_EQ(L"Blob,Count,Flag,Name,Ratio", names.CommaText());
    TStringList sections;
    ini.ReadSections(sections);
    sections.SetSorted(true);
    EXPECT_EQ(L"Dates,Main", sections.CommaText());
    TStringList values;
    ini.ReadSectionValues(L"Main", values);
    EXPECT_EQ(L"-42", values.Values(L"Count"));

    // Count and Dates are removed before the final UpdateFile, so a persisting store ends with
    // only Name, Flag, Ratio and Blob under Main.
    ini.DeleteKey(L"Main", L"Count");
    EXPECT_FALSE(ini.ValueExists(L"Main", L"Count"));
    ini.EraseSection(L"Dates");
    EXPECT_FALSE(ini.SectionExists(L"Dates"));
    ini.UpdateFile();
}

// A string list that refuses to grow past a number of strings.
class FullList : public TStringList {
public:
    // room is the number of strings the list accepts; the next insert throws EListError.
    explicit FullList(int room) : room_(room) {}

protected:
    void InsertItem(int index, const std::wstring& s, TObject* object) override {
        if (Count() >= room_) throw EListError(L"list full");
        TStringList::InsertItem(index, s, object);
    }

private:
    int room_;
};

}  // namespace

TEST(MemIniFile, RoundTripThroughTheFile) {
    ScratchDir dir;
    const std::wstring path = dir / L"settings.ini";
    {
        TMemIniFile ini(path);
        EXPECT_FALSE(FileExists(path));  // a missing file is an empty store
        RoundTrip(ini);
    }
    TMemIniFile again(path);
    EXPECT_EQ(L"caf\u00e9 = ok", again.ReadString(L"Main", L"Name", L""));
    // The reopened store sees what RoundTrip left: Dates was erased and does not come back from
    // the file.
    EXPECT_FALSE(again.SectionExists(L"Dates"));
    // The exact bytes: CRLF line ends, the default encoding writing the accented letter as one
    // byte, true as 1, the blob as hex text, and a blank line after the section.
    EXPECT_EQ("[Main]\r\nName=caf\xE9 = ok\r\nFlag=1\r\nRatio=2.5\r\nBlob=02FF\r\n\r\n", FileBytes(path));
}

TEST(MemIniFile, ReadsHandWrittenFiles) {
    ScratchDir dir;
    const std::wstring path = dir / L"hand.ini";
    // Hand-made text: a key before any section, a comment, a section name with blanks, a padded
    // key and value, hex in two notations, a line without =, and [FIRST] repeating First in
    // another case.
    TStringStream text(
        "orphan=1\r\n; comment\r\n[ First ]\r\n  key = value with blanks  \r\nHex=0x1F\r\nDollar=$10\r\n"
        "\r\n[second]\r\nplain line\r\n[FIRST]\r\nmore=2\r\n");
    text.SaveToFile(path);
    TMemIniFile ini(path);
    // The section name and key are trimmed and matched ignoring case, and the value loses its
    // padding.
    EXPECT_EQ(L"value with blanks", ini.ReadString(L"first", L"KEY", L""));
    // 0x1F reads as 31, and $10 as 16.
    EXPECT_EQ(31, ini.ReadInteger(L"First", L"Hex", 0));
    EXPECT_EQ(16, ini.ReadInteger(L"First", L"Dollar", 0));
    EXPECT_EQ(L"2", ini.ReadString(L"First", L"more", L""));  // a repeated section joins the first
    EXPECT_EQ(L"", ini.ReadString(L"", L"orphan", L""));
    TStringList names;
    ini.ReadSection(L"second", names);
    // A line without = yields no key name, but ReadSectionValues keeps it as a raw line.
    EXPECT_EQ(0, names.Count());
    TStringList lines;
    ini.ReadSectionValues(L"second", lines);
    EXPECT_EQ(L"plain line", lines[0]);
}

TEST(MemIniFile, EncodingsAndChangingThemBetweenWrites) {
    ScratchDir dir;
    const std::wstring path = dir / L"enc.ini";
    const std::wstring word = L"\u043c\u0438\u0440";  // not in code page 1252
    {
        TMemIniFile ini(path, TTextEncoding::Utf8);
        ini.WriteString(L"S", L"k", word);
        ini.UpdateFile();
    }
    // UTF-8 output starts with the EF BB BF byte-order mark.
    EXPECT_EQ("\xEF\xBB\xBF[S]\r\nk=\xD0\xBC\xD0\xB8\xD1\x80\r\n\r\n", FileBytes(path));
    {
        TMemIniFile ini(path);  // the byte-order mark decides
        EXPECT_EQ(word, ini.ReadString(L"S", L"k", L""));
        ini.SetEncoding(TTextEncoding::Utf16LE);
        ini.WriteString(L"S", L"k2", L"x");
        ini.UpdateFile();
    }
    std::string bytes = FileBytes(path);
    ASSERT_GE(bytes.size(), 4u);
    // UTF-16LE output starts with the FF FE mark, followed by [ as two bytes.
    EXPECT_EQ(std::string("\xFF\xFE[\0", 4), bytes.substr(0, 4));
    {
        // Ansi is asked for, yet the UTF-16 mark decides how the file is read, so both values come
        // back intact.
        TMemIniFile ini(path, TTextEncoding::Ansi);
        EXPECT_EQ(word, ini.ReadString(L"S", L"k", L""));
        EXPECT_EQ(L"x", ini.ReadString(L"S", L"k2", L""));
        ini.SetEncoding(TTextEncoding::Ansi);
        // Saving as Ansi writes no mark, and each of the word's three letters, having no code page
        // 1252 form, becomes ?.
        ini.UpdateFile();
    }
    EXPECT_EQ("[S]\r\nk=???\r\nk2=x\r\n\r\n", FileBytes(path));
}

TEST(MemIniFile, WriteFailuresPropagate) {
    ScratchDir dir;
    // The folder does not exist: the write goes to memory, and the failure appears only when
    // UpdateFile tries to create the file.
    TMemIniFile ini(dir / L"missing\\dir\\x.ini");
    ini.WriteString(L"a", L"b", L"c");
    EXPECT_THROW(ini.UpdateFile(), EFCreateError);
}

TEST(MemIniFile, ReadersEndTheListUpdateWhenTheListFails) {
    // With an empty file name, the store is filled only by SetStrings.
    TMemIniFile ini(L"");
    TStringList text;
    text.SetText(L"[A]\na=1\nb=2\n[B]\nc=3\n");
    ini.SetStrings(text);
    struct Case {
        const char* what;
        void (*read)(TMemIniFile&, TStrings&);
    } cases[] = {
        {"ReadSection", [](TMemIniFile& i, TStrings& l) { i.ReadSection(L"A", l); }},
        {"ReadSections", [](TMemIniFile& i, TStrings& l) { i.ReadSections(l); }},
        {"ReadSectionValues", [](TMemIniFile& i, TStrings& l) { i.ReadSectionValues(L"A", l); }},
        {"GetStrings", [](TMemIniFile& i, TStrings& l) { i.GetStrings(l); }},
    };
    // Each reader gets a fresh one-string list. Each of these reads has at least two strings to
    // add, so each throws on the second, and UpdateCount must be back at 0 afterwards.
    for (const Case& c : cases) {
        FullList list(1);
        EXPECT_THROW(c.read(ini, list), EListError) << c.what;
        EXPECT_EQ(0, list.UpdateCount()) << c.what;
    }
}

TEST(MemIniFile, CaseSensitiveNamesMatchOnlyAsWritten) {
    ScratchDir dir;
    const std::wstring path = dir / L"Options.dat";
    // Three sections: FORM, Form, and a second FORM whose STATES joins the first FORM.
    const std::string text = "[FORM]\r\nCOLOR=1\r\n[Form]\r\nCOLOR=2\r\nColor=3\r\n[FORM]\r\nSTATES=2\r\n";
    TStringStream(text).SaveToFile(path);
    // The third argument asks for case-sensitive names; loose keeps the default and ignores case.
    TMemIniFile exact(path, TTextEncoding::Ansi, true);
    TMemIniFile loose(path);
    EXPECT_TRUE(exact.CaseSensitive());
    EXPECT_FALSE(loose.CaseSensitive());
    // In exact mode only a section and key spelt as written match, and the rest give the -
    // default. In loose mode FORM and Form merge into one section, and the first COLOR=1 answers
    // every spelling of Color.
    struct Case {
        const wchar_t* section;
        const wchar_t* name;
        const wchar_t* exact;
        const wchar_t* loose;
    } cases[] = {
        {L"FORM", L"COLOR", L"1", L"1"},  {L"Form", L"COLOR", L"2", L"1"}, {L"Form", L"Color", L"3", L"1"},
        {L"FORM", L"STATES", L"2", L"2"}, {L"form", L"COLOR", L"-", L"1"}, {L"FORM", L"color", L"-", L"1"},
        {L"Form", L"STATES", L"-", L"2"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.exact, exact.ReadString(c.section, c.name, L"-")) << c.section << L"/" << c.name;
        EXPECT_EQ(c.loose, loose.ReadString(c.section, c.name, L"-")) << c.section << L"/" << c.name;
        EXPECT_EQ(std::wstring(c.exact) != L"-", exact.ValueExists(c.section, c.name)) << c.section << L"/" << c.name;
    }
    TStringList sections;
    exact.ReadSections(sections);
    EXPECT_EQ(L"FORM,Form", sections.CommaText());  // a repeated section joins the one spelt the same
    loose.ReadSections(sections);
    // Ignoring case, the sections merge under the first spelling, FORM.
    EXPECT_EQ(L"FORM", sections.CommaText());
    EXPECT_FALSE(exact.SectionExists(L"form"));
    TStringList names;
    exact.ReadSection(L"Form", names);
    EXPECT_EQ(L"COLOR,Color", names.CommaText());

    // Changes by a name in another case touch nothing.
    exact.DeleteKey(L"FORM", L"Color");
    exact.EraseSection(L"form");
    EXPECT_EQ(L"1", exact.ReadString(L"FORM", L"COLOR", L""));
    // Writing Form/Color replaces only the 3; the 2 under COLOR in the same section is untouched.
    exact.WriteString(L"Form", L"Color", L"4");
    EXPECT_EQ(L"2", exact.ReadString(L"Form", L"COLOR", L""));
    EXPECT_EQ(L"4", exact.ReadString(L"Form", L"Color", L""));
    exact.DeleteKey(L"Form", L"Color");
    // After Color is deleted, Form holds just COLOR=2, and FORM still holds its 1.
    EXPECT_EQ(L"COLOR=2", [&] {
        TStringList lines;
        exact.ReadSectionValues(L"Form", lines);
        return lines.CommaText();
    }());
    EXPECT_EQ(L"1", exact.ReadString(L"FORM", L"COLOR", L""));
}

TEST(MemIniFile, LookUpsTakeTheSameTimeInLargeFilesAndFollowChanges) {
    // 20 000 sections of one value, and one section of 20 000 values: every
    // name is looked up once, which a walk over the lines makes quadratic.
    constexpr int kCount = 20000;
    TStringList text;
    for (int i = 0; i < kCount; ++i) {
        text.Add(L"[S" + std::to_wstring(i) + L"]");
        text.Add(L"K=" + std::to_wstring(i));
    }
    text.Add(L"[BIG]");
    for (int i = 0; i < kCount; ++i) text.Add(L"K" + std::to_wstring(i) + L"=" + std::to_wstring(i));
    for (const bool caseSensitive : {true, false}) {
        // Runs in both modes, so each matching rule is measured.
        TMemIniFile ini(L"", TTextEncoding::Ansi, caseSensitive);
        const auto start = std::chrono::steady_clock::now();
        ini.SetStrings(text);
        int wrong = 0;
        for (int i = 0; i < kCount; ++i) {
            wrong += ini.ReadInteger(L"S" + std::to_wstring(i), L"K", -1) != i;
            wrong += ini.ReadInteger(L"BIG", L"K" + std::to_wstring(i), -1) != i;
        }
        EXPECT_EQ(wrong, 0);
        // The bound covers loading and all 40 000 reads together.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << caseSensitive;

        // Deleting a value or a section moves what follows; look-ups follow.
        ini.DeleteKey(L"BIG", L"K10");
        EXPECT_EQ(ini.ReadInteger(L"BIG", L"K10", -1), -1);
        EXPECT_EQ(ini.ReadInteger(L"BIG", L"K11", -1), 11);
        EXPECT_EQ(ini.ReadInteger(L"BIG", L"K19999", -1), 19999);
        ini.WriteString(L"BIG", L"K10", L"new");
        EXPECT_EQ(ini.ReadString(L"BIG", L"K10", L""), L"new");
        // Erasing S5 shifts every later section; S6 and S19999 must still be found, and S5 can be
        // written again as a new section.
        ini.EraseSection(L"S5");
        EXPECT_FALSE(ini.SectionExists(L"S5"));
        EXPECT_EQ(ini.ReadInteger(L"S6", L"K", -1), 6);
        EXPECT_EQ(ini.ReadInteger(L"S19999", L"K", -1), 19999);
        ini.WriteString(L"S5", L"K", L"again");
        EXPECT_EQ(ini.ReadString(L"S5", L"K", L""), L"again");
        // s6/k matches only when case is ignored.
        EXPECT_EQ(ini.ReadString(L"s6", L"k", L"-"), caseSensitive ? L"-" : L"6");
    }
}

TEST(MemIniFile, FilledFromTextAndNeverWrittenUnlessAsked) {
    ScratchDir dir;
    const std::wstring options = dir / L"Options.dat";
    const std::string original = "[GLOBALINFO]\r\nVERSION=7.5\r\n";
    TStringStream(original).SaveToFile(options);
    TStringList text;
    text.SetText(L"[EDIT]\nCOLOR=255\n[Edit]\nCOLOR=0\n");
    {
        // What a reader of text does: an object under a name no file has, filled from the text.
        TMemIniFile fromText(dir / L"1.tmp", TTextEncoding::Ansi, true);
        // SetStrings fills the store from the text; the two spellings of EDIT stay separate
        // because this store is case-sensitive.
        fromText.SetStrings(text);
        EXPECT_EQ(255, fromText.ReadInteger(L"EDIT", L"COLOR", -1));
        EXPECT_EQ(0, fromText.ReadInteger(L"Edit", L"COLOR", -1));
        fromText.WriteString(L"EDIT", L"COLOR", L"1");  // held in memory only
        // Modified reports the unsaved change, and UpdateFile is never called on this store.
        EXPECT_TRUE(fromText.Modified());
        TMemIniFile fromFile(options, TTextEncoding::Ansi, true);
        fromFile.SetStrings(text);
        EXPECT_EQ(L"-", fromFile.ReadString(L"GLOBALINFO", L"VERSION", L"-"));  // replaced by the text
    }
    // Leaving the scope without UpdateFile writes nothing: 1.tmp was never created, and
    // Options.dat keeps its bytes.
    EXPECT_FALSE(FileExists(dir / L"1.tmp"));
    EXPECT_EQ(original, FileBytes(options));
}

TEST(RegistryIniFile, RoundTripUnderAScratchKey) {
    ScratchRegistry scratch(L"tkini");
    // The leading backslash makes the path start at the root key.
    TRegistryIniFile ini(L"\\" + scratch.path() + L"\\Settings");
    RoundTrip(ini);

    // The values keep registry types a registry reader expects.
    TRegistry reg(KEY_READ);
    ASSERT_TRUE(reg.OpenKey(L"\\" + scratch.path() + L"\\Settings\\Main", false));
    EXPECT_EQ(rdString, reg.GetDataType(L"Name"));
    EXPECT_EQ(rdInteger, reg.GetDataType(L"Flag"));
    EXPECT_EQ(rdBinary, reg.GetDataType(L"Ratio"));
    EXPECT_EQ(rdBinary, reg.GetDataType(L"Blob"));
    EXPECT_EQ(rdUnknown, reg.GetDataType(L"Missing"));

    // An integer kept as text stays text when rewritten.
    ini.WriteString(L"Main", L"Text", L"5");
    // Writing an integer over a value stored as text keeps the string type, and reading parses it
    // back to 6.
    ini.WriteInteger(L"Main", L"Text", 6);
    EXPECT_EQ(rdString, reg.GetDataType(L"Text"));
    EXPECT_EQ(6, ini.ReadInteger(L"Main", L"Text", 0));
}

TEST(Registry, KeysValuesAndTypes) {
    ScratchRegistry scratch(L"tkreg");
    const std::wstring base = L"\\" + scratch.path();
    TRegistry reg;
    // The default root is the current user's hive.
    EXPECT_EQ(HKEY_CURRENT_USER, reg.RootKey());
    // Without create, opening a missing key fails.
    EXPECT_FALSE(reg.OpenKey(base + L"\\A\\B", false));
    ASSERT_TRUE(reg.OpenKey(base + L"\\A\\B", true));
    EXPECT_EQ(scratch.path() + L"\\A\\B", reg.CurrentPath());
    reg.WriteString(L"s", L"text");
    reg.WriteExpandString(L"e", L"%TEMP%");
    reg.WriteInteger(L"i", -5);
    reg.WriteBinaryData(L"b", "\x01\x02", 2);
    reg.WriteString(L"", L"default");
    EXPECT_EQ(rdString, reg.GetDataType(L"s"));
    EXPECT_EQ(rdExpandString, reg.GetDataType(L"e"));
    EXPECT_EQ(rdInteger, reg.GetDataType(L"i"));
    EXPECT_EQ(rdBinary, reg.GetDataType(L"b"));
    EXPECT_EQ(L"%TEMP%", reg.ReadString(L"e"));
    EXPECT_EQ(-5, reg.ReadInteger(L"i"));
    // A missing string reads as empty, but a missing integer throws, as does reading a value as
    // the wrong type.
    EXPECT_EQ(L"", reg.ReadString(L"missing"));
    EXPECT_THROW(reg.ReadInteger(L"missing"), ERegistryException);
    EXPECT_THROW(reg.ReadInteger(L"s"), ERegistryException);
    EXPECT_THROW(reg.ReadString(L"i"), ERegistryException);
    char buffer[4];
    EXPECT_EQ(2, reg.ReadBinaryData(L"b", buffer, 4));
    // A one-byte buffer cannot hold the two stored bytes, so the read throws; a missing value
    // reads 0 bytes.
    EXPECT_THROW(reg.ReadBinaryData(L"b", buffer, 1), ERegistryException);
    EXPECT_EQ(0, reg.ReadBinaryData(L"missing", buffer, 4));
    EXPECT_EQ(2, reg.GetDataSize(L"b"));
    EXPECT_EQ(-1, reg.GetDataSize(L"missing"));

    TStringList names;
    reg.GetValueNames(names);
    names.SetSorted(true);
    EXPECT_EQ(L",b,e,i,s", names.CommaText());  // the default value has no name
    EXPECT_TRUE(reg.DeleteValue(L"s"));
    EXPECT_FALSE(reg.ValueExists(L"s"));

    // Relative paths go from the open key.
    ASSERT_TRUE(reg.OpenKey(L"C", true));
    EXPECT_EQ(scratch.path() + L"\\A\\B\\C", reg.CurrentPath());
    ASSERT_TRUE(reg.OpenKey(base + L"\\A", false));
    EXPECT_TRUE(reg.HasSubKeys());
    reg.GetKeyNames(names);
    EXPECT_EQ(L"B", names.CommaText());
    EXPECT_TRUE(reg.KeyExists(L"B\\C"));
    EXPECT_TRUE(reg.DeleteKey(L"B"));  // with everything under it
    EXPECT_FALSE(reg.KeyExists(L"B"));
    EXPECT_FALSE(reg.DeleteKey(L"B"));
    reg.CloseKey();
    EXPECT_EQ(L"", reg.CurrentPath());
    EXPECT_THROW(reg.WriteString(L"x", L"y"), ERegistryException);  // no key open
}

TEST(Registry, NameListsEndTheListUpdateWhenTheListFails) {
    ScratchRegistry scratch(L"tknames");
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(L"\\" + scratch.path() + L"\\K1", true));
    ASSERT_TRUE(reg.OpenKey(L"\\" + scratch.path() + L"\\K2", true));
    // Creates two subkeys, then reopens the parent and adds two values, so both name lists have
    // two entries and overflow a one-string list.
    ASSERT_TRUE(reg.OpenKey(L"\\" + scratch.path(), false));
    reg.WriteString(L"v1", L"x");
    reg.WriteString(L"v2", L"y");
    FullList values(1), keys(1);
    EXPECT_THROW(reg.GetValueNames(values), EListError);
    EXPECT_EQ(0, values.UpdateCount());
    EXPECT_THROW(reg.GetKeyNames(keys), EListError);
    EXPECT_EQ(0, keys.UpdateCount());
}

TEST(Registry, ReadOnlyKeysAndTheThirtyTwoBitView) {
    ScratchRegistry scratch(L"tkview");
    const std::wstring path = L"\\" + scratch.path() + L"\\View";
    {
        // Writer and reader pass the same access and view flags, so the reader opens the key the
        // writer made.
        TRegistry writer(KEY_ALL_ACCESS | kRegistryView);
        ASSERT_TRUE(writer.OpenKey(path, true));
        writer.WriteInteger(L"v", 1);
    }
    TRegistry reader(KEY_ALL_ACCESS | kRegistryView);
    ASSERT_TRUE(reader.OpenKeyReadOnly(path));
    EXPECT_EQ(1, reader.ReadInteger(L"v"));
    // A key opened read-only refuses writes with an exception.
    EXPECT_THROW(reader.WriteInteger(L"v", 2), ERegistryException);
    // DeleteKey with an absolute path succeeds even though the open key is read-only.
    EXPECT_TRUE(reader.DeleteKey(path));
    EXPECT_FALSE(reader.KeyExists(path));
}

TEST(RegIniFile, ReadsSectionValuesWithDefaults) {
    ScratchRegistry scratch(L"tkregini");
    // A relative path, opened under the default root.
    TRegIniFile reg(scratch.path());
    EXPECT_EQ(L"Standard", reg.ReadString(L"ThemeManager", L"ColorName", L"Standard"));
    reg.WriteString(L"ThemeManager", L"ColorName", L"NormalColor");
    reg.WriteInteger(L"ThemeManager", L"Count", 3);
    EXPECT_EQ(L"NormalColor", reg.ReadString(L"ThemeManager", L"ColorName", L""));
    EXPECT_EQ(3, reg.ReadInteger(L"ThemeManager", L"Count", 0));
    // WriteInteger stored the number as text, so it reads back as the string 3.
    EXPECT_EQ(L"3", reg.ReadString(L"ThemeManager", L"Count", L""));  // kept as text
    EXPECT_EQ(9, reg.ReadInteger(L"ThemeManager", L"None", 9));
    TStringList sections;
    reg.ReadSections(sections);
    // Sections are subkeys of the file's key, as the direct registry read in the next test also
    // shows.
    EXPECT_EQ(L"ThemeManager", sections.CommaText());
}

TEST(RegIniFile, OpensItsFileNameUnderAnInjectedRoot) {
    // The theme reader names a path under the current user; a test puts a
    // scratch key in the current user's place, and nothing reaches the real one.
    ScratchRegistry scratch(L"tkregroot");
    UniqueHKey root;
    // root is the scratch key under the current user, opened with full access so the ini file can
    // create keys below it.
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_CURRENT_USER, scratch.path().c_str(), 0, KEY_ALL_ACCESS, root.put()));
    // The process id makes the key name differ per running test process.
    const std::wstring fileName = L"Software\\VxRootProbe_" + std::to_wstring(GetCurrentProcessId());
    // A process-wide setting; it is reset to nullptr below, which restores the current user as the
    // default root for later tests.
    TRegIniFile::SetDefaultRoot(root.get());
    {
        TRegIniFile reg(fileName);
        EXPECT_EQ(root.get(), reg.RootKey());
        reg.WriteString(L"ThemeManager", L"ColorName", L"Metallic");
    }
    TRegIniFile::SetDefaultRoot(nullptr);
    EXPECT_EQ(HKEY_CURRENT_USER, TRegIniFile::DefaultRoot());

    wchar_t value[32] = {};
    DWORD size = sizeof(value);
    EXPECT_EQ(ERROR_SUCCESS, RegGetValueW(root.get(), (fileName + L"\\ThemeManager").c_str(), L"ColorName",
                                          RRF_RT_REG_SZ, nullptr, value, &size));
    EXPECT_STREQ(L"Metallic", value);
    UniqueHKey real;
    // The same relative name must not exist under the real current user.
    EXPECT_NE(ERROR_SUCCESS, RegOpenKeyExW(HKEY_CURRENT_USER, fileName.c_str(), 0, KEY_READ, real.put()));
}
