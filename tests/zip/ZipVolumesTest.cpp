// Split and spanned archives: volume names, writing sets of a custom size,
// spanning onto "removable disks" (folders the test platform reports as
// removable, with their own free space), reading sets back, and the rules of
// one update per opening.
#include <windows.h>

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>

#include "TestZip.h"
#include "tests/support/Scratch.h"
#include "zip/ZipArchiver.h"
#include "zip/ZipFaultInjection.h"
#include "zip/ZipNames.h"
#include "zip/ZipPlatform.h"
#include "zip/ZipStreamIO.h"

using namespace zc;
using testzip::NativeErrorOf;

namespace {

std::string RandomBytes(size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    std::string s(n, '\0');
    for (auto& c : s) c = static_cast<char>(gen() & 0xFF);
    return s;
}

// Items that fill several 64 KiB volumes: incompressible data, a text that
// deflates, an empty file and a folder.
std::map<std::wstring, std::string> SetItems() {
    std::string text;
    for (int i = 0; i < 4000; ++i) text += "line " + std::to_string(i) + " of a text that deflates well\n";
    return {{L"one.bin", RandomBytes(70000, 1)},
            {L"two.bin", RandomBytes(50000, 2)},
            {L"notes/text.txt", text},
            {L"empty.txt", ""},
            {L"three.bin", RandomBytes(90000, 3)}};
}

void AddItems(TZipArchiver& arc, const std::map<std::wstring, std::string>& items) {
    arc.BeginUpdate();
    for (const auto& [name, data] : items) arc.AddFromString(name, data);
    arc.EndUpdate();
}

std::string Extract(TZipArchiver& arc, const std::wstring& name) {
    std::string text;
    arc.ExtractToString(name, text);
    return text;
}

// Every entry's local header lies whole inside its volume file.
void ExpectHeadersWhole(TZipArchiver& arc, const std::function<std::wstring(int)>& volumeFile) {
    TZcDirArray& dir = *arc.DirManager()->CDir;
    for (int i = 0; i < dir.Count(); ++i) {
        const TDirItem& item = *dir.ItemPtr(i);
        const std::string volume = testzip::ReadFileBytes(volumeFile(item.CentralDir.diskNumberStart));
        const uint64_t at = item.LocalHeaderOffset();
        ASSERT_LE(at + 30, volume.size()) << i;
        EXPECT_EQ(volume.substr(static_cast<size_t>(at), 4), std::string("PK\x03\x04", 4)) << i;
        uint16_t n = 0, e = 0;
        std::memcpy(&n, volume.data() + at + 26, 2);
        std::memcpy(&e, volume.data() + at + 28, 2);
        EXPECT_LE(at + 30 + n + e, volume.size()) << i;
    }
}

// ---- the test platform: folders as removable disks ---------------------------------

struct Disks {
    std::map<std::wstring, int64_t> capacity;  // folder (lower case, trailing "\") -> bytes
    std::vector<std::pair<std::wstring, std::wstring>> labels;
    int flushes = 0;
};
Disks* gDisks = nullptr;

int64_t FolderBytes(const std::wstring& folder) {
    int64_t total = 0;
    for (const auto& name : testzip::Listing(folder)) {
        WIN32_FILE_ATTRIBUTE_DATA data;
        if (GetFileAttributesExW((folder + name).c_str(), GetFileExInfoStandard, &data))
            total += (static_cast<int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    }
    return total;
}

class RemovableDisks {
public:
    RemovableDisks() : saved_(ZcPlatform()) {
        gDisks = &disks;
        ZcPlatform().DriveType = [](const std::wstring&) -> UINT { return DRIVE_REMOVABLE; };
        ZcPlatform().FreeSpace = [](const std::wstring& path) -> int64_t {
            const std::wstring folder = ZcLowerCase(ZcExtractFilePath(path));
            auto it = gDisks->capacity.find(folder);
            if (it == gDisks->capacity.end()) return 0;
            return it->second - FolderBytes(folder);
        };
        ZcPlatform().SetVolumeLabel = [](const std::wstring& root, const std::wstring& label) {
            gDisks->labels.emplace_back(root, label);
            return true;
        };
        ZcPlatform().FlushFile = [](HANDLE) {
            ++gDisks->flushes;
            return true;
        };
    }
    ~RemovableDisks() {
        ZcPlatform() = saved_;
        gDisks = nullptr;
    }
    RemovableDisks(const RemovableDisks&) = delete;
    RemovableDisks& operator=(const RemovableDisks&) = delete;

    Disks disks;

private:
    TZcPlatform saved_;
};

// The user at the drive: inserts disk N (its own folder) when asked for it.
struct DiskChanger {
    std::wstring root;  // with a trailing "\"
    std::wstring file = L"arc.zip";
    std::vector<int> blankAsked;  // the numbers the handler was given
    std::vector<int> fullAsked;
    int nextBlank = 1;  // the folder the next blank disk is

    std::wstring Disk(int n) const { return root + L"disk" + std::to_wstring(n) + L"\\"; }

    void OnBlank(TObject*, int number, std::wstring& name, bool& cancel) {
        blankAsked.push_back(number);
        cancel = false;
        name = Disk(nextBlank++) + file;
    }
    void OnFull(TObject*, int number, const std::wstring&, bool& cancel) {
        fullAsked.push_back(number);
        cancel = false;  // another disk, please
    }
    // Reading: volume N (given as N + 1) is on the folder that received it.
    std::map<int, int> folderOfVolume;
    void OnFirst(TObject*, std::wstring& name, bool&) { name = Disk(folderOfVolume[0]) + file; }
    void OnMiddle(TObject*, int number, std::wstring& name, bool&) { name = Disk(folderOfVolume[number - 1]) + file; }
    void OnLast(TObject*, std::wstring& name, bool&) { name = Disk(folderOfVolume[-1]) + file; }
    // Disks 1 to count, each a folder of the root with capacity bytes (the
    // capacityOf disk n when given).
    void MakeDisks(RemovableDisks& platform, int count, int64_t capacity,
                   const std::function<int64_t(int)>& capacityOf = nullptr) {
        for (int n = 1; n <= count; ++n) {
            ForceDirs(Disk(n));
            platform.disks.capacity[ZcLowerCase(Disk(n))] = capacityOf ? capacityOf(n) : capacity;
        }
    }
    // Writes items as a spanned set onto the blank disks this user inserts,
    // starting on disk 1.
    void WriteSet(const std::map<std::wstring, std::string>& items, IZcDialogs& dialogs) {
        TZipArchiver arc;
        arc.Dialogs = &dialogs;
        arc.OnRequestBlankVolume = TZcOnRequestBlankVolumeEvent::Of<&DiskChanger::OnBlank>(this);
        arc.OnDiskFull = TZcOnDiskFullEvent::Of<&DiskChanger::OnFull>(this);
        arc.SetFileName(Disk(1) + file);
        arc.SetSpanningMode(smSpanning);
        arc.OpenArchive();
        AddItems(arc, items);
        ASSERT_TRUE(arc.CloseArchive()) << arc.LastCloseError();
    }
    // The archiver asks this user for the disks of a set it reads.
    void ServeReading(TZipArchiver& arc) {
        arc.OnRequestFirstVolume = TZcOnRequestFirstVolumeEvent::Of<&DiskChanger::OnFirst>(this);
        arc.OnRequestMiddleVolume = TZcOnRequestMiddleVolumeEvent::Of<&DiskChanger::OnMiddle>(this);
        arc.OnRequestLastVolume = TZcOnRequestLastVolumeEvent::Of<&DiskChanger::OnLast>(this);
    }
};

// ---- naming ------------------------------------------------------------------------

TEST(ZipVolumes, VolumeNamesFollowTheModeAndNaming) {
    struct Case {
        const char* what;
        TZcSpanningMode mode;
        bool advanced;
        bool sfx;
        bool zipFormat;  // method 8; the base archiver's method is above 251
        int volume;
        const wchar_t* expected;
    } cases[] = {
        {"split, first", smSplitting, false, false, true, 0, L"C:\\d\\archive.Z01"},
        {"split, second", smSplitting, false, false, true, 1, L"C:\\d\\archive.Z02"},
        {"split, twelfth", smSplitting, false, false, true, 11, L"C:\\d\\archive.Z12"},
        {"split, last", smSplitting, false, false, true, -1, L"C:\\d\\archive.zip"},
        {"split, advanced", smSplitting, true, false, true, 0, L"C:\\d\\archive_001.zip"},
        {"split, advanced third", smSplitting, true, false, true, 2, L"C:\\d\\archive_003.zip"},
        {"split, other method", smSplitting, false, false, false, 0, L"C:\\d\\archive.F01"},
        {"split, self-extracting first", smSplitting, false, true, true, 0, L"C:\\d\\archive.exe"},
        {"split, self-extracting second", smSplitting, false, true, true, 1, L"C:\\d\\archive.Z02"},
        {"split, self-extracting last", smSplitting, false, true, true, -1, L"C:\\d\\archive.ZIP"},
        {"split, self-extracting last, other method", smSplitting, false, true, false, -1, L"C:\\d\\archive.ZF"},
        {"spanned, any disk", smSpanning, false, false, true, 4, L"C:\\d\\archive.zip"},
        {"spanned, advanced", smSpanning, true, false, true, 2, L"C:\\d\\archive_003.zip"},
        {"spanned, self-extracting", smSpanning, false, true, true, 1, L"C:\\d\\archive.exe"},
        {"spanned, self-extracting advanced", smSpanning, true, true, true, 1, L"C:\\d\\archive_002.exe"},
        {"spanned, last", smSpanning, true, false, true, -1, L"C:\\d\\archive.zip"},
        {"single file", smNone, false, false, true, 3, L"C:\\d\\archive.zip"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TZipArchiver zip;
        TZcBaseArchiver base;
        TZcBaseArchiver& arc = c.zipFormat ? static_cast<TZcBaseArchiver&>(zip) : base;
        arc.SetFileName(L"C:\\d\\archive.zip");
        arc.SetSpanningMode(c.mode);
        arc.SpanningOptions()->SetAdvancedNaming(c.advanced);
        if (c.sfx) arc.SetSFXStub(L"C:\\d\\stub.exe");
        std::wstring name = arc.FileName();
        arc.BuildVolumeFileName(name, c.volume, false);
        EXPECT_EQ(name, c.expected);
    }
}

TEST(ZipVolumes, ASpannedNameThatIsNotThereTriesTheOtherNaming) {
    ScratchDir dir(L"zvnames");
    testzip::WriteFileBytes(dir / L"arc_002.zip", "x");
    TZipArchiver arc;
    arc.SetFileName(dir / L"arc.zip");
    arc.SetSpanningMode(smSpanning);
    std::wstring name = arc.FileName();
    arc.BuildVolumeFileName(name, 1, true);
    EXPECT_EQ(name, dir / L"arc_002.zip");
    name = arc.FileName();
    arc.BuildVolumeFileName(name, 2, true);  // neither is there: the first naming stays
    EXPECT_EQ(name, dir / L"arc.zip");
}

// ---- split sets ----------------------------------------------------------------------

struct SplitCase {
    const char* what;
    bool advanced;
    std::vector<std::wstring> volumes;  // in order, the last one being the archive's name
};

class ZipSplitTest : public ::testing::Test {
protected:
    // A split set of 64 KiB volumes under that name in the scratch folder,
    // not opened yet.
    void SplitInto(TZipArchiver& arc, const wchar_t* name = L"set.zip") {
        arc.Dialogs = &dialogs_;
        arc.SetFileName(dir_ / name);
        arc.SetSpanningMode(smSplitting);
        arc.SpanningOptions()->SetVolumeSize(vsCustom);
        arc.SpanningOptions()->SetCustomVolumeSize(65536);
    }
    void Write(bool advanced) {
        TZipArchiver arc;
        SplitInto(arc);
        arc.SpanningOptions()->SetAdvancedNaming(advanced);
        arc.OpenArchive();
        AddItems(arc, items_);
        ASSERT_TRUE(arc.CloseArchive()) << arc.LastCloseError();
    }
    // Opens set.zip as a reader that knows nothing of the set does, with
    // its temporary files beside the set.
    void OpenSet(TZipArchiver& arc) {
        arc.Dialogs = &dialogs_;
        arc.SetTempDir(dir_.path());
        arc.SetFileName(dir_ / L"set.zip");
        arc.OpenArchive();
    }
    ScratchDir dir_{L"zvsplit"};
    TZcScriptedDialogs dialogs_;
    std::map<std::wstring, std::string> items_ = SetItems();
};

TEST_F(ZipSplitTest, ASetOfCustomSizeReadsBackWithoutAQuestion) {
    const SplitCase cases[] = {
        {"numbered extensions", false, {L"set.Z01", L"set.Z02", L"set.Z03", L"set.zip"}},
        {"advanced naming", true, {L"set_001.zip", L"set_002.zip", L"set_003.zip", L"set.zip"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testzip::EmptyFolder(dir_.path());
        Write(c.advanced);
        std::vector<std::wstring> listing = testzip::Listing(dir_.path());
        std::sort(listing.begin(), listing.end());
        std::vector<std::wstring> expected = c.volumes;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(listing, expected);
        for (const auto& v : c.volumes) EXPECT_LE(testzip::ReadFileBytes(dir_ / v).size(), 65536u) << v;

        // A reader that knows nothing of the set finds out from the end record.
        TZipArchiver arc;
        arc.Dialogs = &dialogs_;
        arc.SetFileName(dir_ / L"set.zip");
        arc.OpenArchive();
        EXPECT_EQ(arc.SpanningMode(), smSplitting);
        EXPECT_EQ(arc.SpanningOptions()->AdvancedNaming(), c.advanced);
        EXPECT_EQ(arc.FileCount(), static_cast<int>(items_.size()));
        int secondVolume = 0;
        for (int i = 0; i < arc.DirManager()->CDir->Count(); ++i)
            if (arc.DirManager()->CDir->ItemPtr(i)->CentralDir.diskNumberStart == 1) ++secondVolume;
        EXPECT_GT(secondVolume, 0);
        for (const auto& [name, data] : items_) EXPECT_EQ(Extract(arc, name), data) << name.c_str();
        ExpectHeadersWhole(arc, [&](int n) { return dir_ / c.volumes[static_cast<size_t>(n)]; });
        EXPECT_TRUE(dialogs_.Asked.empty());
        arc.CloseArchive();
    }
}

TEST_F(ZipSplitTest, AMissingMiddleVolumeFailsOnlyTheItemsOnIt) {
    Write(false);
    TZipArchiver arc;
    arc.Dialogs = &dialogs_;
    arc.SetFileName(dir_ / L"set.zip");
    arc.OpenArchive();
    std::map<std::wstring, int> diskOf;
    for (int i = 0; i < arc.DirManager()->CDir->Count(); ++i) {
        const TDirItem& item = *arc.DirManager()->CDir->ItemPtr(i);
        diskOf[item.Name] = item.CentralDir.diskNumberStart;
    }
    arc.CloseArchive();
    ASSERT_EQ(diskOf[L"one.bin"], 0);  // starts on the first volume and runs on into the second
    ASSERT_TRUE(DeleteFileW((dir_ / L"set.Z02").c_str()));
    arc.OpenArchive();
    for (const auto& [name, data] : items_) {
        const bool needsSecond = diskOf[name] == 1 || name == L"one.bin";
        if (needsSecond) {
            EXPECT_EQ(NativeErrorOf([&] { Extract(arc, name); }), kZcOpenAborted) << name.c_str();
        } else {
            EXPECT_EQ(Extract(arc, name), data) << name.c_str();
        }
    }
    EXPECT_TRUE(dialogs_.Asked.empty());
}

TEST_F(ZipSplitTest, ASetTakesOneUpdatePerOpeningAndNoChangeOutsideIt) {
    TZipArchiver arc;
    SplitInto(arc);
    arc.OpenArchive();
    AddItems(arc, items_);
    EXPECT_EQ(NativeErrorOf([&] { arc.BeginUpdate(); }), kZcMultipleTransactions);
    struct Change {
        const char* what;
        std::function<void()> call;
        int expected;
    } changes[] = {
        {"adding", [&] { arc.AddFromString(L"late.txt", "late"); }, kZcMultiVolumeModify},
        {"deleting", [&] { arc.DeleteFiles(L"one.bin"); }, kZcMultiVolumeModify},
        {"a comment", [&] { arc.SetComment("comment"); }, kZcMultiVolumeModify},
        // A rename opens an update of its own, the second of this opening.
        {"renaming", [&] { arc.RenameFile(L"one.bin", L"uno.bin"); }, kZcMultipleTransactions},
    };
    for (const auto& c : changes) EXPECT_EQ(NativeErrorOf(c.call), c.expected) << c.what;
    ASSERT_TRUE(arc.CloseArchive());
    const std::string last = testzip::ReadFileBytes(dir_ / L"set.zip");
    EXPECT_EQ(last.substr(last.size() - 22, 4), std::string("PK\x05\x06", 4));

    // A set that was read takes one update too, and a second is refused.
    arc.SetSpanningMode(smNone);
    arc.OpenArchive();
    ASSERT_EQ(arc.SpanningMode(), smSplitting);
    EXPECT_EQ(NativeErrorOf([&] { arc.DeleteFiles(L"one.bin"); }), kZcMultiVolumeModify);
    arc.BeginUpdate();
    arc.DeleteFiles(L"one.bin");
    arc.EndUpdate();
    EXPECT_EQ(NativeErrorOf([&] { arc.BeginUpdate(); }), kZcMultipleTransactions);
    ASSERT_TRUE(arc.CloseArchive());
}

// A set written into the folder that holds its sources: a mask there finds
// the volumes being written (and those of an earlier, longer set of the same
// name) but never adds them; a file whose name only starts like the set's is
// an ordinary source.
TEST_F(ZipSplitTest, AddingTheSetsOwnFolderLeavesItsVolumesOut) {
    testzip::WriteFileBytes(dir_ / L"a.txt", "alpha");
    testzip::WriteFileBytes(dir_ / L"big.bin", RandomBytes(150000, 7));
    testzip::WriteFileBytes(dir_ / L"setlist.txt", "not a volume");
    testzip::WriteFileBytes(dir_ / L"set.Z07", "left over from a longer set");
    TZipArchiver arc;
    SplitInto(arc);
    arc.SetBaseDir(dir_.path());
    arc.OpenArchive();
    arc.AddFiles(L"*.*");
    ASSERT_TRUE(arc.CloseArchive()) << arc.LastCloseError();
    arc.SetSpanningMode(smNone);
    arc.OpenArchive();
    ASSERT_EQ(arc.SpanningMode(), smSplitting);
    std::set<std::wstring> names;
    for (int i = 0; i < arc.DirManager()->CDir->Count(); ++i) names.insert(arc.DirManager()->CDir->ItemPtr(i)->Name);
    EXPECT_EQ(names, (std::set<std::wstring>{L"a.txt", L"big.bin", L"setlist.txt"}));
    EXPECT_EQ(Extract(arc, L"big.bin"), testzip::ReadFileBytes(dir_ / L"big.bin"));

    // The set opened: its volumes are found by their names, whichever there are.
    testzip::WriteFileBytes(dir_ / L"c.txt", "charlie");
    arc.BeginUpdate();
    arc.AddFiles(L"*.*");
    arc.EndUpdate();
    ASSERT_TRUE(arc.CloseArchive()) << arc.LastCloseError();
    arc.OpenArchive();
    names.clear();
    for (int i = 0; i < arc.DirManager()->CDir->Count(); ++i) names.insert(arc.DirManager()->CDir->ItemPtr(i)->Name);
    EXPECT_EQ(names, (std::set<std::wstring>{L"a.txt", L"big.bin", L"setlist.txt", L"c.txt"}));
    EXPECT_EQ(Extract(arc, L"c.txt"), "charlie");
    EXPECT_EQ(Extract(arc, L"big.bin"), testzip::ReadFileBytes(dir_ / L"big.bin"));
}

std::map<std::wstring, std::string> FolderFiles(const std::wstring& folder) {
    std::map<std::wstring, std::string> files;
    for (const auto& name : testzip::Listing(folder)) files[name] = testzip::ReadFileBytes(folder + name);
    return files;
}

// An update of a set that was opened: the set is written again from its
// first volume with the change, its volume names kept, a shorter set
// leaving no old volume behind.
TEST_F(ZipSplitTest, AnOpenedSetIsWrittenAgainInItsOneUpdate) {
    for (bool advanced : {false, true}) {
        SCOPED_TRACE(advanced ? "advanced naming" : "numbered extensions");
        testzip::EmptyFolder(dir_.path());
        Write(advanced);
        TZipArchiver arc;
        OpenSet(arc);
        ASSERT_EQ(arc.SpanningMode(), smSplitting);
        arc.BeginUpdate();
        arc.DeleteFiles(L"three.bin");
        arc.DeleteFiles(L"two.bin");
        arc.RenameFile(L"notes/text.txt", L"notes/renamed.txt");
        arc.AddFromString(L"late.txt", "added to a set that was opened");
        arc.EndUpdate();
        EXPECT_EQ(NativeErrorOf([&] { arc.BeginUpdate(); }), kZcMultipleTransactions);
        // Read back through the archiver that wrote it.
        EXPECT_EQ(Extract(arc, L"one.bin"), items_[L"one.bin"]);
        ASSERT_TRUE(arc.CloseArchive()) << arc.LastCloseError();

        std::map<std::wstring, std::string> want = items_;
        want.erase(L"two.bin");
        want.erase(L"three.bin");
        want[L"notes/renamed.txt"] = want[L"notes/text.txt"];
        want.erase(L"notes/text.txt");
        want[L"late.txt"] = "added to a set that was opened";
        std::vector<std::wstring> listing = testzip::Listing(dir_.path());
        std::sort(listing.begin(), listing.end());
        // Two volumes now, where there were four.
        const std::vector<std::wstring> volumes = advanced ? std::vector<std::wstring>{L"set.zip", L"set_001.zip"}
                                                           : std::vector<std::wstring>{L"set.Z01", L"set.zip"};
        EXPECT_EQ(listing, volumes);
        for (const auto& v : listing) EXPECT_LE(testzip::ReadFileBytes(dir_ / v).size(), 65536u) << v;

        TZipArchiver reader;
        reader.Dialogs = &dialogs_;
        reader.SetFileName(dir_ / L"set.zip");
        reader.OpenArchive(kOpenReadOnly);  // the volumes stay readable beside it
        EXPECT_EQ(reader.SpanningMode(), smSplitting);
        EXPECT_EQ(reader.FileCount(), static_cast<int>(want.size()));
        for (const auto& [name, data] : want) EXPECT_EQ(Extract(reader, name), data) << name.c_str();
        ExpectHeadersWhole(reader, [&](int n) {
            std::wstring name = dir_ / L"set.zip";
            if (n < reader.VolumeNumberInfo()->LastVolumeNumber()) reader.BuildVolumeFileName(name, n, false);
            return name;
        });
        EXPECT_TRUE(dialogs_.Asked.empty());
    }
}

// A failing update of an opened set, at any write, read, on a full disk,
// without a temporary file or when a volume cannot be put aside: the
// volumes are what they were (or the update is whole), and no temporary
// file stays.
TEST_F(ZipSplitTest, AFailedUpdateOfAnOpenedSetLeavesItsVolumes) {
    Write(false);
    const std::map<std::wstring, std::string> before = FolderFiles(dir_.path());
    std::vector<std::pair<std::string, TZcFaultPlan>> plans;
    for (int64_t n : {1, 2, 4, 9, 17, 40, 90}) {
        TZcFaultPlan p;
        p.FailWriteAt = n;
        plans.emplace_back("write " + std::to_string(n), p);
        p = TZcFaultPlan{};
        p.FailReadAt = n;
        plans.emplace_back("read " + std::to_string(n), p);
    }
    for (int64_t n : {0, 40000, 150000}) {
        TZcFaultPlan p;
        p.DiskFullAfter = n;
        plans.emplace_back("disk full after " + std::to_string(n), p);
    }
    TZcFaultPlan temp;
    temp.FailTempFile = true;
    plans.emplace_back("no temporary file", temp);
    TZcFaultPlan rename;
    rename.FailRename = true;
    plans.emplace_back("no rename", rename);
    int failed = 0;
    for (auto& [what, plan] : plans) {
        SCOPED_TRACE(what);
        {
            TZipArchiver arc;
            OpenSet(arc);
            SetZcFaultPlan(&plan);
            bool ok = true;
            try {
                arc.BeginUpdate();
                arc.DeleteFiles(L"two.bin");
                arc.AddFromString(L"late.txt", "late");
                arc.EndUpdate();
            } catch (const Exception&) {
                ok = false;
            }
            ok = arc.CloseArchive() && ok;
            SetZcFaultPlan(nullptr);
            EXPECT_EQ(testzip::FilesStartingWith(dir_.path(), L"FC"), 0);
            if (!ok) {
                ++failed;
                EXPECT_TRUE(FolderFiles(dir_.path()) == before);
            } else {
                // The whole change, or the new item given up alone.
                TZipArchiver reader;
                reader.Dialogs = &dialogs_;
                reader.SetFileName(dir_ / L"set.zip");
                reader.OpenArchive();
                int index = -1;
                EXPECT_FALSE(reader.FindItemByName(L"two.bin", index));
                for (const auto& [name, data] : items_) {
                    if (name == L"two.bin") continue;
                    EXPECT_EQ(Extract(reader, name), data) << name.c_str();
                }
            }
        }
        SetZcFaultPlan(nullptr);
        testzip::EmptyFolder(dir_.path());
        for (const auto& [name, bytes] : before) testzip::WriteFileBytes(dir_ / name, bytes);
    }
    EXPECT_GT(failed, 0);
}

// A directory larger than a volume runs over several of them; its end record
// on the last one then lies behind fewer bytes than the directory's size.
TEST_F(ZipSplitTest, ADirectoryLargerThanAVolumeIsReadAcrossVolumes) {
    TZipArchiver writer;
    SplitInto(writer, L"many.zip");
    writer.OpenArchive();
    writer.BeginUpdate();
    const int count = 900;
    for (int i = 0; i < count; ++i)
        writer.AddFromString(L"folder/a rather long item name number " + std::to_wstring(i) + L".txt",
                             std::to_string(i));
    writer.EndUpdate();
    ASSERT_TRUE(writer.CloseArchive()) << writer.LastCloseError();
    const std::string last = testzip::ReadFileBytes(dir_ / L"many.zip");
    uint16_t thisDisk = 0, dirDisk = 0;
    uint32_t dirSize = 0;
    std::memcpy(&thisDisk, last.data() + last.size() - 22 + 4, 2);
    std::memcpy(&dirDisk, last.data() + last.size() - 22 + 6, 2);
    std::memcpy(&dirSize, last.data() + last.size() - 22 + 12, 4);
    EXPECT_LT(dirDisk, thisDisk);
    EXPECT_GT(dirSize, last.size());

    TZipArchiver arc;
    arc.Dialogs = &dialogs_;
    arc.SetFileName(dir_ / L"many.zip");
    arc.OpenArchive();
    ASSERT_EQ(arc.FileCount(), count);
    EXPECT_EQ(Extract(arc, L"folder/a rather long item name number 0.txt"), "0");
    EXPECT_EQ(Extract(arc, L"folder/a rather long item name number 899.txt"), "899");
    EXPECT_TRUE(dialogs_.Asked.empty());
}

// A handler that names a volume file that is not there gets native error 45,
// not the same question for ever.
TEST_F(ZipSplitTest, AHandlerNamingAMissingVolumeEndsTheQuestion) {
    Write(false);
    struct Elsewhere {
        int asked = 0;
        void OnMiddle(TObject*, int, std::wstring& name, bool& cancel) {
            ++asked;
            name += L".gone";
            cancel = false;
        }
    } elsewhere;
    TZipArchiver arc;
    arc.Dialogs = &dialogs_;
    arc.OnRequestMiddleVolume = TZcOnRequestMiddleVolumeEvent::Of<&Elsewhere::OnMiddle>(&elsewhere);
    arc.SetFileName(dir_ / L"set.zip");
    arc.OpenArchive();
    EXPECT_EQ(NativeErrorOf([&] { Extract(arc, L"three.bin"); }), kZcOpenAborted);
    EXPECT_EQ(elsewhere.asked, 1);
}

// A self-extracting set starts with the program and ends in the .ZIP beside
// it; it opens through its program's name.
TEST_F(ZipSplitTest, ASelfExtractingSetOpensThroughItsProgram) {
    const std::string stub = "MZ" + std::string(998, 's');
    testzip::WriteFileBytes(dir_ / L"stub.bin", stub);
    {
        TZipArchiver arc;
        arc.Dialogs = &dialogs_;
        arc.SetFileName(dir_ / L"setup.exe");
        arc.SetSFXStub(dir_ / L"stub.bin");
        arc.SetSpanningMode(smSplitting);
        arc.SpanningOptions()->SetVolumeSize(vsCustom);
        arc.SpanningOptions()->SetCustomVolumeSize(65536);
        arc.OpenArchive();
        AddItems(arc, items_);
        ASSERT_TRUE(arc.CloseArchive()) << arc.LastCloseError();
    }
    std::vector<std::wstring> listing = testzip::Listing(dir_.path());
    std::sort(listing.begin(), listing.end());
    EXPECT_EQ(listing,
              (std::vector<std::wstring>{L"setup.Z02", L"setup.Z03", L"setup.ZIP", L"setup.exe", L"stub.bin"}));
    EXPECT_EQ(testzip::ReadFileBytes(dir_ / L"setup.exe").substr(0, stub.size()), stub);
    TZipArchiver arc;
    arc.Dialogs = &dialogs_;
    arc.SetFileName(dir_ / L"setup.exe");
    arc.OpenArchive();
    EXPECT_EQ(arc.SpanningMode(), smSplitting);
    for (const auto& [name, data] : items_) EXPECT_EQ(Extract(arc, name), data) << name.c_str();
    EXPECT_TRUE(dialogs_.Asked.empty());

    // Its one update writes it again behind the same program.
    arc.BeginUpdate();
    arc.DeleteFiles(L"two.bin");
    arc.AddFromString(L"late.txt", "late");
    arc.EndUpdate();
    ASSERT_TRUE(arc.CloseArchive()) << arc.LastCloseError();
    EXPECT_EQ(testzip::ReadFileBytes(dir_ / L"setup.exe").substr(0, stub.size()), stub);
    EXPECT_EQ(testzip::FilesStartingWith(dir_.path(), L"FC"), 0);
    arc.OpenArchive();
    EXPECT_EQ(arc.SpanningMode(), smSplitting);
    EXPECT_EQ(arc.FileCount(), static_cast<int>(items_.size()));
    EXPECT_EQ(Extract(arc, L"late.txt"), "late");
    for (const auto& [name, data] : items_) {
        if (name == L"two.bin") continue;
        EXPECT_EQ(Extract(arc, name), data) << name.c_str();
    }
}

// A cancelled volume ends the commit: the volumes it started are gone and
// the archive is the empty one that was created.
TEST_F(ZipSplitTest, ACancelledVolumeLeavesNoPartOfTheSet) {
    TZipArchiver arc;
    SplitInto(arc);
    // The handler keeps the numbered names and gives up the third volume.
    struct Cancel {
        void OnBlank(TObject*, int number, std::wstring&, bool& cancel) { cancel = number == 3; }
    } cancelThird;
    arc.OnRequestBlankVolume = TZcOnRequestBlankVolumeEvent::Of<&Cancel::OnBlank>(&cancelThird);
    arc.OpenArchive();
    EXPECT_EQ(NativeErrorOf([&] { AddItems(arc, items_); }), kZcOpenAborted);
    EXPECT_EQ(arc.DirManager()->CDir->Count(), 0);
    ASSERT_TRUE(arc.CloseArchive());
    EXPECT_EQ(testzip::Listing(dir_.path()), std::vector<std::wstring>{L"set.zip"});
    TZipArchiver reader;
    reader.SetFileName(dir_ / L"set.zip");
    reader.OpenArchive();
    EXPECT_EQ(reader.SpanningMode(), smNone);
    EXPECT_EQ(reader.FileCount(), 0);
}

// Volumes of a fixed size that cannot hold the end records with their
// comment would be asked for without end.
TEST_F(ZipSplitTest, EndRecordsLargerThanAVolumeFailWithAShortWrite) {
    TZipArchiver arc;
    SplitInto(arc);
    arc.OpenArchive();
    arc.SetComment(std::string(65535, 'c'));
    EXPECT_FALSE(arc.CloseArchive());
    EXPECT_EQ(arc.LastCloseNativeError(), kZcStreamWrite);
}

// ---- short writes ---------------------------------------------------------------------

// A stream that takes at most limit more bytes, as a disk that fills up.
class FillingStream : public TMemoryStream {
public:
    int32_t Write(const void* buffer, int32_t count) override {
        const auto n = static_cast<int32_t>(std::clamp<int64_t>(limit, 0, count));
        limit -= n;
        return TMemoryStream::Write(buffer, n);
    }
    int64_t limit = INT64_MAX;
};

TEST(ZipVolumes, AShortWriteRaisesWriteError) {
    FillingStream stream;
    TZipArchiver arc;
    arc.OpenArchive(&stream, true);
    stream.limit = 10;
    const std::string data(100, 'd');
    EXPECT_EQ(arc.WriteSpanned(data.data(), 100, -1), 10);
    stream.limit = 10;
    EXPECT_EQ(NativeErrorOf([&] { arc.WriteSpannedChecked(data.data(), 100, -1); }), kZcStreamWrite);
    stream.limit = 100;
    EXPECT_EQ(NativeErrorOf([&] { arc.WriteSpannedChecked(data.data(), 100, -1); }), 0);
}

// ---- spanned sets -------------------------------------------------------------------

TEST(ZipVolumes, SpanningAsksForDisksLabelsThemAndReadsThemBack) {
    ScratchDir dir(L"zvspan");
    RemovableDisks platform;
    DiskChanger changer;
    changer.root = dir.path();
    // The second disk is too small to take anything: the writer asks for
    // another after the disk-full question.
    changer.MakeDisks(platform, 6, 100000, [](int n) -> int64_t { return n == 2 ? 0x8000 : 100000; });
    const auto items = SetItems();
    TZcScriptedDialogs dialogs;
    changer.WriteSet(items, dialogs);
    if (HasFatalFailure()) return;
    // Disk 2 was refused; the volumes went to disks 1, 3, 4 and so on.
    EXPECT_EQ(changer.fullAsked, std::vector<int>{1});
    ASSERT_GE(changer.blankAsked.size(), 4u);
    EXPECT_EQ(changer.blankAsked[0], 1);
    EXPECT_EQ(changer.blankAsked[1], 2);
    EXPECT_EQ(changer.blankAsked[2], 2);  // the same volume, asked again
    EXPECT_EQ(changer.blankAsked[3], 3);
    const int volumes = static_cast<int>(changer.blankAsked.size()) - 1;
    ASSERT_EQ(static_cast<int>(platform.disks.labels.size()), volumes);
    EXPECT_EQ(platform.disks.labels[0].second, L"pkback# 001");
    EXPECT_EQ(platform.disks.labels[2].second, L"pkback# 003");
    EXPECT_EQ(platform.disks.labels[0].first, DriveRoot(dir.path()));
    EXPECT_GT(platform.disks.flushes, 0);
    EXPECT_TRUE(testzip::Listing(changer.Disk(2)).empty());
    for (int n : {1, 3, 4}) EXPECT_EQ(testzip::Listing(changer.Disk(n)), std::vector<std::wstring>{L"arc.zip"}) << n;

    // Reading: the last disk is in the drive; the others are asked for.
    changer.folderOfVolume = {{0, 1}, {-1, volumes + 1}};
    for (int v = 1; v < volumes; ++v) changer.folderOfVolume[v] = v + 2;  // disk 2 took nothing
    TZipArchiver arc;
    arc.Dialogs = &dialogs;
    changer.ServeReading(arc);
    arc.SetFileName(changer.Disk(volumes + 1) + L"arc.zip");
    arc.OpenArchive();
    EXPECT_EQ(arc.SpanningMode(), smSpanning);
    for (const auto& [name, data] : items) EXPECT_EQ(Extract(arc, name), data) << name.c_str();
    ExpectHeadersWhole(arc, [&](int n) { return changer.Disk(changer.folderOfVolume[n]) + L"arc.zip"; });
    EXPECT_TRUE(dialogs.Asked.empty());
}

// A spanned set opened from its last disk takes its one update onto blank
// disks: the old disks are asked for and only read, the new set is labelled
// from pkback# 001 again and reads back with the change.
TEST(ZipVolumes, AnOpenedSpannedSetGoesOntoBlankDisks) {
    ScratchDir dir(L"zvspanupd");
    RemovableDisks platform;
    DiskChanger changer;
    changer.root = dir.path();
    changer.MakeDisks(platform, 12, 100000);
    const auto items = SetItems();
    TZcScriptedDialogs dialogs;
    changer.WriteSet(items, dialogs);
    if (HasFatalFailure()) return;
    const int volumes = changer.nextBlank - 1;
    ASSERT_GE(volumes, 3);
    std::map<int, std::string> oldDisks;
    for (int n = 1; n <= volumes; ++n) oldDisks[n] = testzip::ReadFileBytes(changer.Disk(n) + L"arc.zip");
    changer.folderOfVolume = {{0, 1}, {-1, volumes}};
    for (int v = 1; v < volumes - 1; ++v) changer.folderOfVolume[v] = v + 1;
    platform.disks.labels.clear();
    {
        TZipArchiver arc;
        arc.Dialogs = &dialogs;
        changer.ServeReading(arc);
        arc.OnRequestBlankVolume = TZcOnRequestBlankVolumeEvent::Of<&DiskChanger::OnBlank>(&changer);
        arc.SetFileName(changer.Disk(volumes) + L"arc.zip");
        arc.OpenArchive();
        ASSERT_EQ(arc.SpanningMode(), smSpanning);
        arc.BeginUpdate();
        arc.DeleteFiles(L"two.bin");
        arc.AddFromString(L"late.txt", "late");
        arc.EndUpdate();
        ASSERT_TRUE(arc.CloseArchive()) << arc.LastCloseError();
    }
    for (int n = 1; n <= volumes; ++n)
        EXPECT_EQ(testzip::ReadFileBytes(changer.Disk(n) + L"arc.zip"), oldDisks[n]) << n;
    const int newVolumes = changer.nextBlank - 1 - volumes;
    ASSERT_GE(newVolumes, 2);
    ASSERT_EQ(static_cast<int>(platform.disks.labels.size()), newVolumes);
    EXPECT_EQ(platform.disks.labels[0].second, L"pkback# 001");

    changer.folderOfVolume = {{0, volumes + 1}, {-1, volumes + newVolumes}};
    for (int v = 1; v < newVolumes - 1; ++v) changer.folderOfVolume[v] = volumes + 1 + v;
    TZipArchiver reader;
    reader.Dialogs = &dialogs;
    changer.ServeReading(reader);
    reader.SetFileName(changer.Disk(volumes + newVolumes) + L"arc.zip");
    reader.OpenArchive();
    EXPECT_EQ(reader.SpanningMode(), smSpanning);
    auto want = items;
    want.erase(L"two.bin");
    want[L"late.txt"] = "late";
    EXPECT_EQ(reader.FileCount(), static_cast<int>(want.size()));
    for (const auto& [name, data] : want) EXPECT_EQ(Extract(reader, name), data) << name.c_str();
    EXPECT_TRUE(dialogs.Asked.empty());
}

// Without handlers the disks are asked for by the dialogs; a cancel gives up
// the volume with native error 45.
TEST(ZipVolumes, SpannedDiskQuestionsGoThroughTheDialogs) {
    ScratchDir dir(L"zvspanq");
    RemovableDisks platform;
    platform.disks.capacity[ZcLowerCase(dir.path())] = 1 << 20;
    TZcScriptedDialogs dialogs;
    TZipArchiver arc;
    arc.Dialogs = &dialogs;
    arc.SetFileName(dir / L"arc.zip");
    arc.SetSpanningMode(smSpanning);
    dialogs.ConfirmAnswers = {dbOK};
    arc.OpenArchive();
    arc.AddFromString(L"a.txt", "alpha");
    ASSERT_TRUE(arc.CloseArchive());
    ASSERT_EQ(dialogs.Asked.size(), 1u);
    EXPECT_EQ(dialogs.Asked[0], L"Please insert a blank disk #1");
    ASSERT_EQ(platform.disks.labels.size(), 1u);
    EXPECT_EQ(platform.disks.labels[0].second, L"pkback# 001");

    // One disk: the set is a plain archive.
    TZipArchiver reader;
    reader.Dialogs = &dialogs;
    reader.SetFileName(dir / L"arc.zip");
    reader.OpenArchive();
    EXPECT_EQ(reader.SpanningMode(), smNone);
    EXPECT_EQ(Extract(reader, L"a.txt"), "alpha");
    reader.CloseArchive();

    dialogs.Asked.clear();
    TZipArchiver cancelled;
    cancelled.Dialogs = &dialogs;
    cancelled.SetFileName(dir / L"other.zip");
    cancelled.SetSpanningMode(smSpanning);
    dialogs.ConfirmAnswers = {dbCancel};
    EXPECT_EQ(NativeErrorOf([&] { cancelled.OpenArchive(); }), kZcOpenAborted);
    EXPECT_FALSE(cancelled.Active());
    EXPECT_EQ(dialogs.Asked, std::vector<std::wstring>{L"Please insert a blank disk #1"});
}

}  // namespace
