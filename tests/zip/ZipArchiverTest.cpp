// The archiver on real archives: the program's own path (memory stream to the
// fonts folder), finding, extracting, the failure handler, and archives that
// are damaged or hostile.
#include <windows.h>

#include <gtest/gtest.h>

#include <set>

#include "tests/support/Scratch.h"
#include "tests/zip/TestZip.h"
#include "zip/ZipArchiver.h"
#include "zip/ZipCrypto.h"

using namespace zc;
using testzip::Entry;

namespace {

// Records the failure events and answers them.
struct Handler {
    // One recorded failure event: the item name as reported, the two error codes and the full
    // message text.
    struct Failure {
        std::wstring name;
        int native;
        int code;
        std::wstring message;
    };
    // Grows by one entry for each failure event, so its size is the number of reported failures.
    std::vector<Failure> failures;
    // Handed back as the action for every failure; left as fxaIgnore, the archiver goes on with
    // the next item.
    TZcAction answer = fxaIgnore;
    // When non-empty, OnExtract replaces the target file name with this path.
    std::wstring redirectTo;

    // Records the failure, then sets the action to the preset answer, so a test chooses between
    // going on and stopping before the call.
    void OnFailure(TObject*, const std::wstring& name, TZcProcessOperation, int native, int code,
                   const std::wstring& message, TZcAction& action) {
        failures.push_back({name, native, code, message});
        action = answer;
    }
    // Only changes the output name when a redirect is set; the other arguments are left untouched.
    void OnExtract(TObject*, std::wstring& fileName, uint32_t&, const std::string&) {
        if (!redirectTo.empty()) fileName = redirectTo;
    }
    // Wires only the failure event; OnExtract has to be assigned to OnExtractFile separately.
    void Attach(TZcBaseArchiver& arc) {
        arc.OnProcessFileFailure = TZcProcessFileFailureEvent::Of<&Handler::OnFailure>(this);
    }
};

// The settings the main window gives its archiver.
void ProductSettings(TZipArchiver& arc) {
    // Damaged items are then reported through the failure event instead of being left on disk.
    arc.SetExtractCorruptedFiles(false);
    arc.SetCompressionLevel(clFastest);
    arc.SetCompressionMode(1);
    // Existing files are never replaced, which the font test checks against a file written
    // beforehand.
    arc.Options()->OverwriteMode = omNever;
    // With no folders created, stored paths are flattened: an item under fonts/ lands directly in
    // the base folder.
    arc.Options()->CreateDirs = false;
    arc.Options()->SetAttributes = false;
    arc.Options()->FlushBuffers = true;
    arc.Options()->OEMFileNames = true;
    arc.SetZip64Mode(zmDisabled);
    arc.SetUnicodeFilenames(false);
    arc.SetEncryptionMethod(caPkzipClassic);
}

// Builds repeatable filler bytes in seed..seed+22; for example i=0 gives seed, i=1 gives seed+7,
// i=13 gives (91+1)%23 = 0, so seed again.
std::string Text(size_t n, char seed) {
    std::string s;
    // The mixed-in i/13 breaks the period of 23, so the text is not a short repeat.
    for (size_t i = 0; i < n; ++i) s += static_cast<char>(seed + (i * 7 + i / 13) % 23);
    return s;
}

// Standard CRC-32: start from all ones and complement the result, the same form the zip items
// carry in their CRC field.
uint32_t Crc(const std::string& s) { return ~CRC32Update(0xFFFFFFFF, s.data(), s.size()); }

// A set, so comparisons ignore the order in which the folder listing returns names.
std::set<std::wstring> Names(const std::wstring& folder) {
    auto v = testzip::Listing(folder);
    return {v.begin(), v.end()};
}

// Opens the given bytes as an archive in memory, with the dialogs and failure handler already
// attached before the open.
struct OpenedArchive {
    // Declared before arc, so the stream is built first and destroyed after the archiver that was
    // opened on it.
    TMemoryStream stream;
    TZipArchiver arc;
    TZcScriptedDialogs dialogs;
    Handler handler;
    explicit OpenedArchive(const std::string& bytes) {
        arc.SetName(L"ZipArchiver1");
        arc.Dialogs = &dialogs;
        handler.Attach(arc);
        testzip::Fill(stream, bytes);
        // false opens the existing bytes; true would start a new, empty archive in the stream.
        arc.OpenArchive(&stream, false);
    }
};

}  // namespace

// ---- the program's own path -------------------------------------------------------

TEST(ZipProductPath, FontArchiveFromResourceIntoFontsFolder) {
    ScratchDir fonts(L"fonts");
    // The font archive is a raw data resource of the running executable, named "newfonts".
    TResourceStream res(GetModuleHandleW(nullptr), L"newfonts", RT_RCDATA);
    auto owned = std::make_unique<TMemoryStream>();
    TMemoryStream* ms = owned.get();
    // Copies the resource into a memory stream, which the archiver then opens in place.
    ms->LoadFromStream(res);

    TZipArchiver arc;
    ProductSettings(arc);
    Handler handler;
    handler.Attach(arc);
    // One font is there already, with other bytes: omNever keeps it.
    testzip::WriteFileBytes(fonts / L"NeoSansCyr-Regular.ttf", "installed before");

    arc.OpenArchive(ms, false);
    ASSERT_TRUE(arc.Active());
    arc.SetBaseDir(fonts.path());
    TZcArchiveItem item;
    std::vector<TZcArchiveItem> items;
    // The same loop the product runs: walk every item with FindFirst/FindNext and extract while
    // iterating.
    for (bool found = arc.FindFirst(L"*.*", item, 511, L""); found; found = arc.FindNext(item)) {
        items.push_back(item);
        // Skips items already present, so the pre-written font is never offered for extraction;
        // omNever would keep it anyway.
        if (!testzip::Exists(fonts / item.FileName)) arc.ExtractFiles(item.FileName, 511, L"");
    }
    arc.CloseArchive();
    EXPECT_FALSE(arc.Active());
    // Closing the archive must not free or truncate a stream the caller owns.
    EXPECT_GT(ms->Size(), 0);  // the caller's stream stays allocated and whole

    ASSERT_EQ(items.size(), 4u);
    EXPECT_TRUE(handler.failures.empty());
    for (const auto& it : items) {
        // The resource holds no folders, so each item has an empty stored path and lands straight
        // in the fonts folder.
        EXPECT_TRUE(it.StoredPath.empty());
        std::string bytes = testzip::ReadFileBytes(fonts / it.FileName);
        // This is the file written before the open; its bytes must still be the old ones.
        if (it.FileName == L"NeoSansCyr-Regular.ttf") {
            EXPECT_EQ(bytes, "installed before");
            continue;
        }
        EXPECT_EQ(static_cast<int64_t>(bytes.size()), it.UncompressedSize) << it.FileName;
        // it.CRC is signed, so the computed CRC is cast to int32 before comparing.
        EXPECT_EQ(static_cast<int32_t>(Crc(bytes)), it.CRC) << it.FileName;
    }
    // Exactly the four fonts remain; any leftover temporary output from extraction would raise the
    // count.
    EXPECT_EQ(Names(fonts.path()).size(), 4u);  // no temporary files left
}

TEST(ZipProductPath, DamagedItemReachesHandlerAndLeavesNoFile) {
    ScratchDir fonts(L"fonts");
    // Stored with a forward slash; the handler receives it with a backslash.
    Entry bad{"fonts/bad.ttf", Text(5000, 'a')};
    bad.badCrc = true;
    Entry good{"good.ttf", Text(7000, 'b')};
    OpenedArchive a(testzip::Build({bad, good}).bytes);
    ProductSettings(a.arc);
    a.arc.SetBaseDir(fonts.path());
    // The damaged item comes first; the good one after it must still be written, because the
    // default answer is ignore.
    a.arc.ExtractFiles(L"*.*", 511, L"");
    ASSERT_EQ(a.handler.failures.size(), 1u);
    // The stored '/' is reported as '\\', so failure names use Windows separators.
    EXPECT_EQ(a.handler.failures[0].name, L"fonts\\bad.ttf");
    EXPECT_EQ(a.handler.failures[0].native, 8);
    EXPECT_EQ(a.handler.failures[0].code, 4);
    EXPECT_EQ(
        a.handler.failures[0].message,
        L"ZipArchiver1: Invalid size or check sum of file or unsupported compression format - Native error: 00008");
    // Neither bad.ttf nor a fonts subfolder exists: the failed output was removed and, with
    // CreateDirs off, no folder was made.
    EXPECT_EQ(Names(fonts.path()), (std::set<std::wstring>{L"good.ttf"}));  // CreateDirs off: no folder either
    EXPECT_EQ(testzip::ReadFileBytes(fonts / L"good.ttf"), good.data);

    // With ExtractCorruptedFiles the damaged output stays and nobody is told.
    a.handler.failures.clear();
    a.arc.SetExtractCorruptedFiles(true);
    // Picks the item by its bare name even though it is stored under fonts/; with CreateDirs off
    // it is written as bad.ttf.
    a.arc.ExtractFiles(L"bad.ttf", 511, L"");
    EXPECT_TRUE(a.handler.failures.empty());
    EXPECT_EQ(testzip::ReadFileBytes(fonts / L"bad.ttf"), bad.data);
}

// ---- extraction rules ---------------------------------------------------------------

TEST(ZipExtract, FailedItemNeverDestroysTheExistingFile) {
    ScratchDir dir(L"keep");
    Entry bad{"doc.txt", Text(3000, 'c')};
    bad.badCrc = true;
    OpenedArchive a(testzip::Build({bad}).bytes);
    // omAlways would allow replacing the file, so only the failure handling can be what keeps it.
    a.arc.Options()->OverwriteMode = omAlways;
    a.arc.SetBaseDir(dir.path());
    testzip::WriteFileBytes(dir / L"doc.txt", "the good copy");
    a.arc.ExtractFiles(L"doc.txt");
    ASSERT_EQ(a.handler.failures.size(), 1u);
    // The good copy survives and no partial or temporary file is left next to it.
    EXPECT_EQ(testzip::ReadFileBytes(dir / L"doc.txt"), "the good copy");
    EXPECT_EQ(Names(dir.path()), (std::set<std::wstring>{L"doc.txt"}));
}

TEST(ZipExtract, AbortStopsIgnoreGoesOn) {
    ScratchDir dir(L"abort");
    Entry bad{"a.txt", "aaaa"};
    bad.badCrc = true;
    // The damaged item is first, so an abort on it comes before b.txt and c.txt are reached.
    std::string bytes = testzip::Build({bad, Entry{"b.txt", "bbbb"}, Entry{"c.txt", "cccc"}}).bytes;
    {
        OpenedArchive a(bytes);
        a.arc.SetBaseDir(dir.path());
        // Stops the whole run at the first failure: nothing at all is written.
        a.handler.answer = fxaAbort;
        a.arc.ExtractFiles(L"*.*", 511, L"");
        EXPECT_EQ(a.handler.failures.size(), 1u);
        EXPECT_TRUE(Names(dir.path()).empty());
    }
    {
        OpenedArchive a(bytes);
        a.arc.SetBaseDir(dir.path());
        // Uses the default ignore answer: the damaged item is skipped and the two others are
        // written, into the folder the first block left empty.
        a.arc.ExtractFiles(L"*.*", 511, L"");
        EXPECT_EQ(Names(dir.path()), (std::set<std::wstring>{L"b.txt", L"c.txt"}));
    }
}

TEST(ZipExtract, OverwriteModesAndFolders) {
    ScratchDir dir(L"modes");
    // A stored, empty entry with the directory attribute (0x10), standing for a folder.
    Entry folder{"docs/", ""};
    folder.attr = 0x10;
    folder.deflate = false;
    Entry empty{"docs/empty.txt", ""};
    Entry file{"docs/a.txt", "new text"};
    file.date = 0x5221;  // 2021
    OpenedArchive a(testzip::Build({folder, empty, file}).bytes);
    a.arc.SetBaseDir(dir.path());
    ForceDirs(dir / L"docs");
    // Written now, so its time is newer than the item's 2021 date.
    testzip::WriteFileBytes(dir / L"docs\\a.txt", "old text");
    // The existing file is from now, newer than the item: omIfNewer keeps it.
    a.arc.Options()->OverwriteMode = omIfNewer;
    a.arc.ExtractFiles(L"*.*", 511, L"");
    EXPECT_EQ(testzip::ReadFileBytes(dir / L"docs\\a.txt"), "old text");
    EXPECT_TRUE(testzip::Exists(dir / L"docs\\empty.txt"));
    EXPECT_EQ(testzip::ReadFileBytes(dir / L"docs\\empty.txt"), "");
    // omPrompt asks through the dialogs: No keeps, Yes to all replaces and sticks.
    a.arc.Options()->OverwriteMode = omPrompt;
    // Scripted answers for the overwrite prompt, taken in order; each text asked is kept in Asked.
    a.dialogs.ConfirmAnswers = {dbNo};
    a.arc.ExtractFiles(L"a.txt");
    EXPECT_EQ(testzip::ReadFileBytes(dir / L"docs\\a.txt"), "old text");
    ASSERT_FALSE(a.dialogs.Asked.empty());
    EXPECT_NE(a.dialogs.Asked.back().find(L"Overwrite file \""), std::wstring::npos);
    a.dialogs.ConfirmAnswers = {dbYesToAll};
    a.arc.ExtractFiles(L"a.txt");
    EXPECT_EQ(testzip::ReadFileBytes(dir / L"docs\\a.txt"), "new text");
    // Yes to all is remembered by switching the mode itself to omAlways for later items.
    EXPECT_EQ(a.arc.Options()->OverwriteMode, omAlways);
    // The file carries the item's time.
    WIN32_FILE_ATTRIBUTE_DATA d;
    ASSERT_TRUE(GetFileAttributesExW((dir / L"docs\\a.txt").c_str(), GetFileExInfoStandard, &d));
    // Joins the two 32-bit halves of the FILETIME into one 64-bit value.
    uint64_t ft = (static_cast<uint64_t>(d.ftLastWriteTime.dwHighDateTime) << 32) | d.ftLastWriteTime.dwLowDateTime;
    // The expected value packs the item's date word in the high 16 bits and a time word in the low
    // 16.
    EXPECT_EQ(FileTimeToDosDateTime(ft), (0x5221u << 16) | 0x6000u);
}

// Dates compare as unsigned DOS date-times: from 2044 on the year reaches the
// top bit and must still count as newer, not as older than 1980.
TEST(ZipExtract, OverwriteByDateHoldsPast2043) {
    // 70<<9 is 0x8C00; with month and day it is 0x8C21, above 0x7FFF, so it would be negative as a
    // signed 16-bit value.
    const uint16_t y2050 = (70 << 9) | (1 << 5) | 1;  // 2050-01-01
    struct Case {
        uint16_t itemDate;
        bool fileIn2050;
        TZcOverwriteMode mode;
        bool replaced;
    } cases[] = {
        {y2050, false, omIfNewer, true},  // item newer than a file from now
        {y2050, false, omIfOlder, false},
        {0x5221, true, omIfNewer, false},  // file from 2050 newer than a 2021 item
        {0x5221, true, omIfOlder, true},
    };
    // Each case builds its own folder, archive and old file, so no case sees another's result.
    for (const Case& c : cases) {
        ScratchDir dir(L"dates");
        Entry file{"a.txt", "new text"};
        file.date = c.itemDate;
        OpenedArchive a(testzip::Build({file}).bytes);
        a.arc.SetBaseDir(dir.path());
        testzip::WriteFileBytes(dir / L"a.txt", "old text");
        if (c.fileIn2050) {
            FILETIME local, utc;
            // DOS date-times are local time, so the FILETIME built here is local.
            ASSERT_TRUE(DosDateTimeToFileTime(y2050, 0x6000, &local));
            // File times are stored in UTC, hence the conversion before setting the time.
            LocalFileTimeToFileTime(&local, &utc);
            // h lives only inside this block, and it is opened with no sharing; its scope ends
            // before the extraction reopens the file.
            UniqueFile h(
                CreateFileW((dir / L"a.txt").c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr));
            ASSERT_TRUE(SetFileTime(h.get(), nullptr, nullptr, &utc));
        }
        // The four cases cover both directions of the date comparison on either side of the
        // top-bit year.
        a.arc.Options()->OverwriteMode = c.mode;
        a.arc.ExtractFiles(L"a.txt");
        EXPECT_EQ(testzip::ReadFileBytes(dir / L"a.txt"), c.replaced ? "new text" : "old text")
            << "item " << c.itemDate << " file in 2050 " << c.fileIn2050 << " mode " << c.mode;
    }
}

TEST(ZipExtract, UnwritableTargetReportsCode19WithThePath) {
    OpenedArchive a(testzip::Build({Entry{"a.txt", "x"}}).bytes);
    // A drive letter that is taken not to exist, so creating the output file fails.
    a.arc.SetBaseDir(L"Q:\\no\\such\\drive\\");
    a.arc.Options()->CreateDirs = false;
    a.arc.ExtractFiles(L"a.txt");
    ASSERT_EQ(a.handler.failures.size(), 1u);
    EXPECT_EQ(a.handler.failures[0].native, 19);
    EXPECT_NE(a.handler.failures[0].message.find(L"Cannot create file \"Q:\\no\\such\\drive\\a.txt\""),
              std::wstring::npos);
}

TEST(ZipExtract, HostileNamesStayInsideTheTarget) {
    ScratchDir root(L"hostile");
    std::wstring target = root / L"target\\";
    ForceDirs(target);
    // Parent-folder steps, drive letters, a UNC prefix, colons, a leading slash and a normal
    // subfolder, all in one archive.
    std::vector<Entry> entries = {
        Entry{"../up.txt", "up"},   Entry{"C:\\drive.txt", "drive"}, Entry{"\\\\srv\\s\\unc.txt", "unc"},
        Entry{"a:b.txt", "stream"}, Entry{"/abs.txt", "abs"},        Entry{"ok/../../dd.txt", "dd"},
        Entry{"ok/x:y.txt", "ads"}, Entry{"sub/fine.txt", "fine"}};
    // The same rules must hold whether subfolders are created or flattened.
    for (bool createDirs : {true, false}) {
        OpenedArchive a(testzip::Build(entries).bytes);
        a.arc.SetBaseDir(target);
        a.arc.Options()->CreateDirs = createDirs;
        a.arc.ExtractFiles(L"*.*", 511, L"");
        std::set<std::wstring> refused;
        for (const auto& f : a.handler.failures) {
            EXPECT_EQ(f.native, 19) << f.name;
            refused.insert(f.name);
        }
        // Only these three are refused, each with native error 19; the others are written inside
        // the target with their prefixes dropped.
        EXPECT_EQ(refused, (std::set<std::wstring>{L"..\\up.txt", L"ok\\..\\..\\dd.txt", L"ok\\x:y.txt"}));
        // Nothing escaped into the parent of the target.
        EXPECT_EQ(Names(root.path()), (std::set<std::wstring>{L"target"}));
        EXPECT_EQ(testzip::ReadFileBytes(target + L"drive.txt"), "drive");
        EXPECT_EQ(testzip::ReadFileBytes(target + L"unc.txt"), "unc");
        EXPECT_EQ(testzip::ReadFileBytes(target + L"b.txt"), "stream");
        EXPECT_EQ(testzip::ReadFileBytes(target + L"abs.txt"), "abs");
        // The only name whose place depends on CreateDirs.
        EXPECT_EQ(testzip::ReadFileBytes(target + (createDirs ? L"sub\\fine.txt" : L"fine.txt")), "fine");
        EXPECT_FALSE(testzip::Exists(L"C:\\drive.txt"));
        EXPECT_FALSE(testzip::Exists(L"\\abs.txt"));
        // Empties the target so the second pass starts from the same state.
        ScratchDir::Remove(target);
        ForceDirs(target);
    }
    // A handler may send an item elsewhere on purpose.
    OpenedArchive a(testzip::Build({Entry{"x.txt", "redirected"}}).bytes);
    a.arc.SetBaseDir(target);
    // A path outside the target: a redirect by the handler is honoured, unlike a path in the item
    // name.
    a.handler.redirectTo = root / L"elsewhere.txt";
    a.arc.OnExtractFile = TZcOnExtractFileEvent::Of<&Handler::OnExtract>(&a.handler);
    a.arc.ExtractFiles(L"x.txt");
    EXPECT_EQ(testzip::ReadFileBytes(root / L"elsewhere.txt"), "redirected");
}

TEST(ZipExtract, DeclaredSizeBoundsTheOutput) {
    // 8 MiB of zeros behind an entry that declares 1000 bytes.
    Entry bomb{"bomb.bin", std::string(8 << 20, '\0')};
    // The declared size is far below the real 8 MiB of data.
    bomb.declaredSize = 1000;
    OpenedArchive a(testzip::Build({bomb}).bytes);
    TMemoryStream out;
    try {
        a.arc.ExtractToStream(L"bomb.bin", &out);
        FAIL() << "the bomb was extracted";
    } catch (const EZcException& e) {
        EXPECT_EQ(e.NativeError, 8);
    }
    // Output stops near the declared size instead of growing to the real data.
    EXPECT_LE(out.Size(), 1000);
    ScratchDir dir(L"bomb");
    a.arc.SetBaseDir(dir.path());
    a.arc.ExtractFiles(L"bomb.bin");
    ASSERT_EQ(a.handler.failures.size(), 1u);
    EXPECT_EQ(a.handler.failures[0].native, 8);
    EXPECT_TRUE(Names(dir.path()).empty());
}

TEST(ZipExtract, StreamsBuffersAndStrings) {
    // 3 MiB of text, so one extraction runs through many read and inflate steps.
    std::string big = Text(3 << 20, 'd');  // several input chunks and inflate passes
    OpenedArchive a(testzip::Build({Entry{"big.txt", big}, Entry{"s.txt", "stored", false}}).bytes);
    std::string text;
    a.arc.ExtractToString(L"big.txt", text);
    EXPECT_EQ(text, big);
    char part[5];
    // Reads 5 bytes starting at offset 10 of the uncompressed data.
    a.arc.ExtractToBuffer(L"big.txt", part, 5, 10);
    EXPECT_EQ(std::string(part, 5), big.substr(10, 5));
    a.arc.ExtractToBuffer(L"big.txt", part, 5, 2000000);
    EXPECT_EQ(std::string(part, 5), big.substr(2000000, 5));
    // Upper case still finds s.txt: lookups ignore case.
    a.arc.ExtractToString(L"S.TXT", text);
    EXPECT_EQ(text, "stored");
    TMemoryStream out;
    try {
        a.arc.ExtractToStream(L"missing.txt", &out);
        FAIL();
    } catch (const EZcException& e) {
        EXPECT_EQ(e.NativeError, 15);
        EXPECT_NE(e.Message().find(L"File \"missing.txt\" not found"), std::wstring::npos);
    }
}

namespace {
// Asks to cancel as soon as the processing phase is reported.
struct Canceller {
    void OnFileProgress(TObject*, const std::wstring&, double, TZcProcessOperation, TZcProgressPhase phase,
                        bool& cancel) {
        if (phase == ppProcess) cancel = true;
    }
};
}  // namespace

TEST(ZipExtract, CancelledCallLeavesNoCancelForTheNext) {
    Entry bad{"bad.txt", Text(5000, 'e')};
    bad.badCrc = true;
    OpenedArchive a(testzip::Build({Entry{"big.txt", Text(3 << 20, 'd')}, bad}).bytes);
    Canceller canceller;
    // Stays attached for both calls below.
    a.arc.OnFileProgress = TZcFileProgressEvent::Of<&Canceller::OnFileProgress>(&canceller);
    TMemoryStream out;
    // A cancel returns normally instead of throwing, with only part of the output written.
    a.arc.ExtractToStream(L"big.txt", &out);  // cancelled by the handler: no failure
    EXPECT_LT(out.Size(), 3 << 20);
    // The damaged item is still reported by the next call.
    std::string text;
    try {
        a.arc.ExtractToString(L"bad.txt", text);
        FAIL() << "the damaged item was returned";
    } catch (const EZcException& e) {
        EXPECT_EQ(e.NativeError, 8);
    }
}

TEST(ZipExtract, TraditionalEncryptionAsksForThePassword) {
    std::wstring fx = testzip::FixturesDir();
    // The encrypted archives are read from a folder named by an environment variable; without it
    // the test is skipped.
    if (fx.empty()) GTEST_SKIP() << "VX_ZIP_FIXTURES is not set";
    ScratchDir dir(L"crypt");
    // Both fixture archives must behave the same way.
    for (const wchar_t* archive : {L"crypt.zip", L"crypt_dd.zip"}) {
        TZipArchiver arc;
        TZcScriptedDialogs dialogs;
        Handler handler;
        handler.Attach(arc);
        arc.Dialogs = &dialogs;
        arc.SetFileName(fx + archive);
        arc.OpenArchive();
        arc.SetBaseDir(dir.path());
        // Written first, so it shows whether a skipped item touches an existing file.
        testzip::WriteFileBytes(dir / L"readme.txt", "kept");
        // A wrong password, then Cancel: the item is skipped without a failure.
        dialogs.PasswordAnswers = {{true, L"wrong"}, {false, L""}};
        arc.ExtractFiles(L"readme.txt");
        EXPECT_TRUE(handler.failures.empty());
        EXPECT_EQ(testzip::ReadFileBytes(dir / L"readme.txt"), "kept");
        // The first two prompts are the title and the text of the password request.
        ASSERT_GE(dialogs.Asked.size(), 2u);
        EXPECT_EQ(dialogs.Asked[0], L"Password for \"readme.txt\"");
        EXPECT_EQ(dialogs.Asked[1], L"Enter password: ");
        // With the right password set in advance, extraction needs no prompt.
        arc.SetPassword("secret");
        std::string text;
        arc.ExtractToString(L"readme.txt", text);
        std::string expected;
        for (int i = 0; i < 200; ++i) expected += "The quick brown fox jumps over the lazy dog.\n";
        EXPECT_EQ(text, expected);
        arc.ExtractToString(L"empty.bin", text);
        EXPECT_EQ(text, "");
    }
}

// A password handler that hands back the password that just failed would be
// asked for ever: the item is given up instead, like a cancel.
struct StubbornPassword {
    int asked = 0;
    // Never changes the password or sets the flag, so every answer repeats the one that just
    // failed.
    void OnPassword(TObject*, const std::wstring&, std::string&, bool&) { ++asked; }
};

TEST(ZipExtract, APasswordAnswerThatRepeatsTheFailedOneGivesTheItemUp) {
    std::wstring fx = testzip::FixturesDir();
    if (fx.empty()) GTEST_SKIP() << "VX_ZIP_FIXTURES is not set";
    ScratchDir dir(L"stubborn");
    // The preset is either empty or wrong; both must end the same way.
    for (const char* preset : {"", "wrong"}) {
        TZipArchiver arc;
        Handler handler;
        handler.Attach(arc);
        StubbornPassword stubborn;
        arc.OnPassword = TZcOnPasswordEvent::Of<&StubbornPassword::OnPassword>(&stubborn);
        arc.SetFileName(fx + L"crypt.zip");
        arc.OpenArchive();
        arc.SetBaseDir(dir.path());
        arc.SetPassword(preset);
        arc.ExtractFiles(L"readme.txt");
        // Asked exactly once: the repeated answer ends the item instead of starting another round.
        EXPECT_EQ(stubborn.asked, 1) << preset;
        EXPECT_TRUE(handler.failures.empty()) << preset;
        EXPECT_FALSE(testzip::Exists(dir / L"readme.txt")) << preset;
    }
}

// ---- finding --------------------------------------------------------------------------

TEST(ZipFind, MasksAttributesAndRecords) {
    Entry folder{"docs/", ""};
    folder.attr = 0x10;
    folder.deflate = false;
    Entry hidden{"hidden.txt", "h"};
    hidden.attr = 0x22;
    Entry empty{"Makefile", ""};
    OpenedArchive a(testzip::Build({Entry{"a.txt", Text(1000, 'x')}, folder, Entry{"docs/b.txt", "b"},
                                    Entry{"docs/README.txt", "r"}, hidden, empty})
                        .bytes);
    // Collects stored path plus name for each match, in the order FindFirst/FindNext return them.
    auto find = [&](const std::wstring& mask, int attr) {
        std::vector<std::wstring> found;
        TZcArchiveItem f;
        for (bool ok = a.arc.FindFirst(mask, f, attr, L""); ok; ok = a.arc.FindNext(f))
            found.push_back(f.StoredPath + f.FileName);
        return found;
    };
    // All six entries, the folder included.
    EXPECT_EQ(find(L"*.*", 511).size(), 6u);
    // Depending on the attribute filter, the hidden file is matched or left out.
    EXPECT_EQ(find(L"*.txt", 10431),
              (std::vector<std::wstring>{L"a.txt", L"docs\\b.txt", L"docs\\README.txt", L"hidden.txt"}));
    EXPECT_EQ(find(L"*.txt", 16), (std::vector<std::wstring>{L"a.txt", L"docs\\b.txt", L"docs\\README.txt"}));
    // "*." matches names with no extension: the folder and Makefile.
    EXPECT_EQ(find(L"*.", 511), (std::vector<std::wstring>{L"docs", L"Makefile"}));
    // Matches regardless of case and, with Recurse on, in any folder.
    EXPECT_EQ(find(L"readme.TXT", 511), (std::vector<std::wstring>{L"docs\\README.txt"}));
    a.arc.Options()->Recurse = false;
    // With Recurse off, only top-level items match a mask without a folder.
    EXPECT_EQ(find(L"*.txt", 511), (std::vector<std::wstring>{L"a.txt", L"hidden.txt"}));
    EXPECT_EQ(find(L"docs\\*.txt", 511), (std::vector<std::wstring>{L"docs\\b.txt", L"docs\\README.txt"}));
    EXPECT_EQ(find(L"hidden.txt", 16), (std::vector<std::wstring>{L"hidden.txt"}));  // exact lookup skips attributes
    a.arc.Options()->Recurse = true;

    TZcArchiveItem f;
    ASSERT_TRUE(a.arc.FindFirst(L"docs", f, 511, L""));
    EXPECT_EQ(f.FileName, L"docs");
    EXPECT_TRUE(f.StoredPath.empty());
    ASSERT_TRUE(a.arc.FindFirst(L"Makefile", f, 511, L""));
    // An empty item reports a rate of 100.
    EXPECT_EQ(f.CompressionRate, 100);
    ASSERT_TRUE(a.arc.FindFirst(L"a.txt", f, 511, L""));
    EXPECT_EQ(f.UncompressedSize, 1000);
    EXPECT_GT(f.CompressionRate, 0);
    // No date was set on a.txt, so this is the date the test archive uses when none is given.
    EXPECT_EQ(f.LastModFileDate, 0x5221);
    // Five here, while the *.* search above returned six entries.
    EXPECT_EQ(a.arc.FileCount(), 5);
}

// ---- opening, closing, properties ---------------------------------------------------------

TEST(ZipArchiverState, OpeningClosingAndProperties) {
    TZipArchiver arc;
    arc.SetName(L"ZipArchiver1");
    EXPECT_EQ(arc.Zip64Mode(), zmDisabled);
    // Deflate (8) for the zip archiver; the base archiver reports 0xFFFF.
    EXPECT_EQ(arc.CompressionMethod(), 8);
    TZcBaseArchiver base;
    EXPECT_EQ(base.CompressionMethod(), 0xFFFF);
    EXPECT_EQ(arc.CurrentVersion(), L"6.20 ");
    EXPECT_EQ(arc.Comment(), "");
    // Setting a comment needs an open archive.
    try {
        arc.SetComment("x");
        FAIL();
    } catch (const EZcException& e) {
        EXPECT_EQ(e.Message(), L"ZipArchiver1: Archive is not open - Native error: 00013");
    }
    try {
        // 10 is outside the allowed range and is refused with native error 5.
        arc.SetCompressionMode(10);
        FAIL();
    } catch (const EZcException& e) {
        EXPECT_EQ(e.NativeError, 5);
    }
    // Mode 5 maps to the normal level, and clNone switches the method to stored (0).
    arc.SetCompressionMode(5);
    EXPECT_EQ(arc.CompressionLevel(), clNormal);
    arc.SetCompressionLevel(clNone);
    EXPECT_EQ(arc.CompressionMethod(), 0);

    TMemoryStream ms;
    testzip::Fill(ms, "some bytes that will go");
    // true starts a new archive in the stream, dropping its old bytes.
    arc.OpenArchive(&ms, true);
    EXPECT_TRUE(arc.Active());
    EXPECT_EQ(arc.FileCount(), 0);
    // What remains is only the 22-byte end record of an empty archive.
    EXPECT_EQ(ms.Size(), 22);
    arc.CloseArchive();
    EXPECT_EQ(ms.Size(), 22);

    arc.SetSpanningMode(smSplitting);
    // Splitting cannot work on a stream: the open fails and the archiver stays inactive.
    try {
        arc.OpenArchive(&ms, false);
        FAIL();
    } catch (const EZcException& e) {
        EXPECT_EQ(e.NativeError, 51);
    }
    EXPECT_FALSE(arc.Active());
    arc.SetSpanningMode(smNone);

    // A file that does not exist is created; closed untouched it holds an empty end record.
    ScratchDir dir(L"open");
    arc.SetFileName(dir / L"new.zip");
    arc.OpenArchive();
    EXPECT_TRUE(arc.Active());
    arc.CloseArchive();
    EXPECT_EQ(testzip::ReadFileBytes(dir / L"new.zip").size(), 22u);
    // A file that cannot be opened for writing opens read-only; an update is
    // then refused. (Another handle that denies writing stands in for a
    // read-only file, which an administrator could still write.)
    HANDLE other =
        CreateFileW((dir / L"new.zip").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    arc.OpenArchive();
    // Another handle denies writing, so the archive falls back to read-only instead of failing.
    EXPECT_EQ(arc.OpenMode(), kOpenReadOnly);
    try {
        arc.BeginUpdate();
        FAIL();
    } catch (const EZcException& e) {
        // Any update on a read-only archive is refused with native error 32.
        EXPECT_EQ(e.NativeError, 32);
    }
    arc.CloseArchive();
    CloseHandle(other);
    arc.SetFileName(dir / L"missing.zip");
    try {
        // A read-only open does not create a missing file; it fails with native error 12.
        arc.OpenArchive(kOpenReadOnly);
        FAIL();
    } catch (const EZcException& e) {
        EXPECT_EQ(e.NativeError, 12);
    }
    // EndUpdate without BeginUpdate does nothing: it neither fails nor
    // leaves a depth below zero that would swallow the next BeginUpdate.
    arc.SetFileName(dir / L"new.zip");
    arc.OpenArchive();
    arc.EndUpdate();
    arc.EndUpdate();
    EXPECT_FALSE(arc.InUpdate());
    arc.BeginUpdate();
    EXPECT_TRUE(arc.InUpdate());
    arc.EndUpdate();
    EXPECT_FALSE(arc.InUpdate());
    arc.CloseArchive();
    EXPECT_EQ(testzip::ReadFileBytes(dir / L"new.zip").size(), 22u);
}

TEST(ZipArchiverState, FileWithoutEndRecordOpensOnlyWhenDamageIsAllowed) {
    ScratchDir dir(L"noend");
    testzip::Built built = testzip::Build({Entry{"a.txt", "alpha"}, Entry{"b.txt", "beta"}});
    // Keeps the local entries and their data, cutting off both the central directory and the end
    // record.
    testzip::WriteFileBytes(dir / L"cut.zip", built.bytes.substr(0, built.dirStart));  // no directory, no end record
    TZipArchiver arc;
    arc.SetName(L"ZipArchiver1");
    arc.SetFileName(dir / L"cut.zip");
    arc.SetOpenCorruptedArchives(false);
    try {
        arc.OpenArchive();
        FAIL();
    } catch (const EZcException& e) {
        EXPECT_EQ(e.Message(), L"ZipArchiver1: Archive is damaged. Open failed - Native error: 00048");
    }
    EXPECT_FALSE(arc.Active());
    // The failed open let go of the file.
    HANDLE h =
        CreateFileW((dir / L"cut.zip").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    // An exclusive open succeeds only if the archiver closed its handle.
    EXPECT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);
    // With damage allowed, the two items are found again without the missing directory.
    arc.SetOpenCorruptedArchives(true);
    arc.OpenArchive();
    EXPECT_EQ(arc.FileCount(), 2);
    std::string text;
    arc.ExtractToString(L"b.txt", text);
    EXPECT_EQ(text, "beta");
    arc.CloseArchive();
}

TEST(ZipArchiverState, CancelUpdatePutsTheDirectoryBack) {
    std::string bytes = testzip::Build({Entry{"a.txt", "aaa"}, Entry{"b.txt", "bbb"}}).bytes;
    OpenedArchive a(bytes);
    a.arc.BeginUpdate();
    // Removes the first item from the directory in memory only.
    a.arc.DirManager()->CDir->DeleteItem(0);  // an edit that is never committed
    a.arc.SetComment("during");
    a.arc.CancelUpdate();
    EXPECT_FALSE(a.arc.InUpdate());
    // Both the removed item and the old comment are back after the cancel.
    EXPECT_EQ(a.arc.DirManager()->CDir->Count(), 2);
    EXPECT_EQ(a.arc.Comment(), "");
    // The next directory write stores the whole directory.
    a.arc.SetComment("after");
    a.arc.CloseArchive();
    // Reopens the bytes left in the first stream, to check what was written there.
    OpenedArchive b(std::string(static_cast<const char*>(a.stream.Memory()), static_cast<size_t>(a.stream.Size())));
    EXPECT_EQ(b.arc.DirManager()->CDir->Count(), 2);
    EXPECT_EQ(b.arc.Comment(), "after");
    std::string text;
    b.arc.ExtractToString(L"a.txt", text);
    EXPECT_EQ(text, "aaa");
    b.arc.ExtractToString(L"b.txt", text);
    EXPECT_EQ(text, "bbb");
}

// The end record keeps the comment's length in 16 bits: a longer comment is
// refused when it is given, on its own or inside an update, before anything
// is written; the longest that fits is kept whole.
TEST(ZipArchiverState, ACommentTheEndRecordCannotHoldIsRefused) {
    const std::string bytes = testzip::Build({Entry{"a.txt", "aaa"}}, "old").bytes;
    OpenedArchive a(bytes);
    // One byte over the limit and a value well over it.
    for (size_t length : {size_t{65536}, size_t{70000}}) {
        SCOPED_TRACE(length);
        try {
            a.arc.SetComment(std::string(length, 'c'));
            ADD_FAILURE() << "accepted";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), L"Archive comment is too long: " + std::to_wstring(length) +
                                       L" bytes, where the archive holds at most 65535");
        }
        // Inside an update the check happens right away, not later when the update ends.
        a.arc.BeginUpdate();
        EXPECT_THROW(a.arc.SetComment(std::string(length, 'c')), Exception);
        a.arc.EndUpdate();
        // Compared with EXPECT_TRUE, so a failure prints only the size and not the whole long
        // string.
        EXPECT_TRUE(a.arc.Comment() == "old") << a.arc.Comment().size() << " bytes";
    }
    a.arc.CloseArchive();
    // Every refused comment leaves the stored bytes exactly as built.
    EXPECT_TRUE(std::string(static_cast<const char*>(a.stream.Memory()), static_cast<size_t>(a.stream.Size())) == bytes)
        << "the archive changed";

    OpenedArchive longest(bytes);
    // 65535 is the largest value a 16-bit length holds.
    longest.arc.SetComment(std::string(65535, 'c'));
    longest.arc.CloseArchive();
    OpenedArchive reread(
        std::string(static_cast<const char*>(longest.stream.Memory()), static_cast<size_t>(longest.stream.Size())));
    EXPECT_TRUE(reread.arc.Comment() == std::string(65535, 'c')) << reread.arc.Comment().size() << " bytes read back";
    std::string text;
    reread.arc.ExtractToString(L"a.txt", text);
    EXPECT_EQ(text, "aaa");
}

TEST(ZipArchiverState, PropertyMasksStubsAndMemoryArchives) {
    ScratchDir dir(L"props");
    OpenedArchive a(testzip::Build({Entry{"a.txt", "a"}, Entry{"docs/b.txt", "b"}, Entry{"c.bin", "c"}}).bytes);
    a.arc.SetBaseDir(dir.path());
    // Only names that match an include mask and no exclusion mask are extracted.
    a.arc.FileMasks()->Add(L"*.txt");
    a.arc.ExclusionMasks()->Add(L"docs\\*");
    a.arc.ExtractFiles();
    EXPECT_EQ(Names(dir.path()), (std::set<std::wstring>{L"a.txt"}));

    // A stub given before creation goes in front of the new archive.
    testzip::WriteFileBytes(dir / L"stub.exe", "MZ stub program");
    TZipArchiver sfx;
    // "MZ stub program" is 15 bytes, expected in front of the 22-byte end record.
    sfx.SetSFXStub(dir / L"stub.exe");
    TMemoryStream ms;
    sfx.OpenArchive(&ms, true);
    sfx.CloseArchive();
    EXPECT_EQ(ms.Size(), 15 + 22);
    TZipArchiver reader;
    reader.OpenArchive(&ms, false);
    // On reading, the stub in front is found and measured as 15 bytes.
    EXPECT_EQ(reader.DirManager()->StubSize, 15);
    reader.CloseArchive();

    // An archive in memory, saved to its file when it leaves memory.
    TZipArchiver mem;
    mem.SetFileName(dir / L"mem.zip");
    // Set before opening: the archive lives in memory and the file is not created yet.
    mem.SetInMemory(true);
    mem.OpenArchive();
    EXPECT_FALSE(testzip::Exists(dir / L"mem.zip"));
    mem.SetComment("kept in memory");
    // Leaving memory writes the file while the archive stays open.
    mem.SetInMemory(false);
    EXPECT_TRUE(mem.Active());
    EXPECT_EQ(mem.Comment(), "kept in memory");
    mem.CloseArchive();
    // 22 bytes of end record plus the 14-byte comment "kept in memory".
    EXPECT_EQ(testzip::ReadFileBytes(dir / L"mem.zip").size(), 22u + 14);
}

TEST(ZipCryptoTransform, BaseIsAbstractButInitialize) {
    TZcCryptoTransform t;
    TDirItem item;
    t.Initialize(Encryption, item);
    EXPECT_EQ(t.TransformMode(), Encryption);
    // The key and block-size methods of the base transform throw EAbstractError; only Initialize
    // works on the base.
    EXPECT_THROW(t.GenerateKey("x"), EAbstractError);
    EXPECT_THROW(t.GetFileStorageStartBlockSize(), EAbstractError);
}
