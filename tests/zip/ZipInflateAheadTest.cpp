// Large items inflated ahead of an extraction: what the workers keep and give
// up, their budget and their temporary files, and an extraction from an
// archive file (where they run) that comes out as the same extraction from
// memory (where they never run), damaged items included.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>

#include "tests/support/Scratch.h"
#include "tests/zip/TestZip.h"
#include "zip/ZipArchiver.h"
#include "zip/ZipCrypto.h"
#include "zip/ZipInflateAhead.h"

using namespace zc;
using testzip::Entry;

namespace {

// stem, number and extension: "big3.log".
std::string Named(const char* stem, size_t n, const char* ext) {
    char name[64];
    std::snprintf(name, sizeof name, "%s%zu%s", stem, n, ext);
    return name;
}

// Text of n bytes that deflate shrinks, different for each seed.
std::string Large(size_t n, int seed) {
    std::string s;
    for (size_t i = 0; s.size() < n; ++i)
        s += Named("item ", static_cast<size_t>(seed), " line ") + Named("", i * 7919 % 100003, " allowed port\n");
    s.resize(n);
    return s;
}

uint32_t Crc(const std::string& s) { return ~CRC32Update(0xFFFFFFFF, s.data(), s.size()); }

// The kinds of large item the tables use.
enum class Kind { Whole, BadCrc, CutData, DeclaredShort, DeclaredLong, Stored };

Entry LargeEntry(const std::string& name, const std::string& data, Kind kind) {
    Entry e{name, data};
    switch (kind) {
        case Kind::Whole: break;
        case Kind::BadCrc: e.badCrc = true; break;
        case Kind::CutData: {
            const std::string deflated = testzip::RawDeflate(data);
            e = Entry{name, deflated.substr(0, deflated.size() / 2), false};
            e.method = 8;
            e.crc = Crc(data);
            e.declaredSize = static_cast<int64_t>(data.size());
            break;
        }
        case Kind::DeclaredShort: e.declaredSize = static_cast<int64_t>(data.size()) - 1; break;
        case Kind::DeclaredLong: e.declaredSize = static_cast<int64_t>(data.size()) + 1; break;
        case Kind::Stored: e.deflate = false; break;
    }
    return e;
}

// The jobs the archiver would give the workers for these entries.
std::vector<TZcAheadJob> JobsOf(const testzip::Built& b, const std::vector<Entry>& entries) {
    std::vector<TZcAheadJob> jobs;
    for (size_t i = 0; i < entries.size(); ++i) {
        const uint64_t end = i + 1 < entries.size() ? b.offsets[i + 1] : b.dirStart;
        TZcAheadJob job;
        job.Index = static_cast<int>(i);
        job.HeaderOffset = b.offsets[i];
        job.CompressedSize = end - b.offsets[i] - 30 - entries[i].name.size() - entries[i].extra.size();
        job.UncompressedSize =
            entries[i].declaredSize >= 0 ? static_cast<uint64_t>(entries[i].declaredSize) : entries[i].data.size();
        job.CentralDirOffset = b.dirStart;
        jobs.push_back(job);
    }
    return jobs;
}

std::string ReadAll(HANDLE file, uint64_t size) {
    std::string s(static_cast<size_t>(size), '\0');
    DWORD got = 0;
    if (!ReadFile(file, s.data(), static_cast<DWORD>(s.size()), &got, nullptr)) return "<unreadable>";
    s.resize(got);
    return s;
}

UniqueFile OpenForReading(const std::wstring& path) {
    return UniqueFile(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
}

}  // namespace

TEST(ZipInflateAhead, WholeItemsAreKeptTheRestLeftToTheExtraction) {
    ScratchDir dir(L"ahead");
    ScratchDir temp(L"aheadtmp");
    struct Row {
        Kind kind;
        bool kept;
    };
    const std::vector<Row> rows = {{Kind::Whole, true},          {Kind::BadCrc, true},        {Kind::CutData, false},
                                   {Kind::DeclaredShort, false}, {Kind::DeclaredLong, false}, {Kind::Stored, false},
                                   {Kind::Whole, true}};
    std::vector<Entry> entries;
    std::vector<std::string> data;
    for (size_t i = 0; i < rows.size(); ++i) {
        data.push_back(Large(1500000 + i * 1000, static_cast<int>(i)));
        entries.push_back(LargeEntry(Named("big", i, ".log"), data.back(), rows[i].kind));
    }
    // A stored item's bytes are no deflate stream: given to a worker, it is
    // not kept.
    const testzip::Built b = testzip::Build(entries);
    testzip::WriteFileBytes(dir / L"a.zip", b.bytes);
    UniqueFile archive = OpenForReading(dir / L"a.zip");
    {
        TZcInflateAhead ahead(archive.get(), JobsOf(b, entries), 64 << 20, 2, temp.path());
        ASSERT_TRUE(ahead.Running());
        ahead.WaitIdle();
        EXPECT_EQ(testzip::FilesStartingWith(temp.path(), L"FI"), 3);  // one waiting file per kept item
        for (size_t i = 0; i < rows.size(); ++i) {
            SCOPED_TRACE(i);
            std::unique_ptr<TZcInflated> got = ahead.Take(static_cast<int>(i));
            ASSERT_EQ(got != nullptr, rows[i].kept);
            if (!got) continue;
            EXPECT_EQ(got->Size, data[i].size());
            EXPECT_EQ(got->DataStart, static_cast<int64_t>(b.offsets[i] + 30 + entries[i].name.size()));
            EXPECT_EQ(ReadAll(got->File.get(), got->Size), data[i]);
            // The CRC of the data as made, whatever the directory says.
            EXPECT_EQ(~got->Crc, Crc(data[i]));
        }
    }
    EXPECT_EQ(testzip::Listing(temp.path()).size(), 0u);
}

TEST(ZipInflateAhead, BudgetPassedItemsAndStopping) {
    ScratchDir dir(L"aheadb");
    ScratchDir temp(L"aheadbtmp");
    std::vector<Entry> entries;
    std::vector<std::string> data;
    for (int i = 0; i < 4; ++i) {
        data.push_back(Large(1200000, i));
        entries.push_back(Entry{Named("b", static_cast<size_t>(i), ".log"), data.back()});
    }
    const testzip::Built b = testzip::Build(entries);
    testzip::WriteFileBytes(dir / L"b.zip", b.bytes);
    UniqueFile archive = OpenForReading(dir / L"b.zip");
    {
        // Room for one item at a time: the second waits until the first is
        // taken or passed.
        TZcInflateAhead ahead(archive.get(), JobsOf(b, entries), 2000000, 2, temp.path());
        ahead.WaitIdle();
        EXPECT_EQ(testzip::FilesStartingWith(temp.path(), L"FI"), 1);
        ahead.Reach(1);  // item 0 passed: its data is dropped, item 1 goes on
        ahead.WaitIdle();
        EXPECT_EQ(testzip::FilesStartingWith(temp.path(), L"FI"), 1);
        std::unique_ptr<TZcInflated> one = ahead.Take(1);
        ASSERT_NE(one, nullptr);
        EXPECT_EQ(ReadAll(one->File.get(), one->Size), data[1]);
        one.reset();
        ahead.WaitIdle();
        // Taking item 3 passes item 2, made meanwhile; item 3 was waiting for
        // the budget, so the extraction does it itself.
        std::unique_ptr<TZcInflated> three = ahead.Take(3);
        EXPECT_EQ(three, nullptr);
        ahead.WaitIdle();
        EXPECT_EQ(testzip::Listing(temp.path()).size(), 0u);
    }
    {
        // Stopped at once, with every item still to do: nothing is left.
        TZcInflateAhead ahead(archive.get(), JobsOf(b, entries), 64 << 20, 2, temp.path());
    }
    EXPECT_EQ(testzip::Listing(temp.path()).size(), 0u);
    {
        // An item larger than the budget is never given to a worker.
        TZcInflateAhead ahead(archive.get(), JobsOf(b, entries), 1000000, 2, temp.path());
        EXPECT_FALSE(ahead.Running());
        EXPECT_EQ(ahead.Take(0), nullptr);
    }
}

namespace {

// What an extraction did: its failures, the files it left and the threads
// its events came on.
struct Recorder {
    std::vector<std::pair<std::wstring, int>> failures;
    std::set<DWORD> eventThreads;
    std::vector<std::pair<std::wstring, TZcProgressPhase>> phases;

    void OnFailure(TObject*, const std::wstring& name, TZcProcessOperation, int native, int, const std::wstring&,
                   TZcAction& action) {
        eventThreads.insert(GetCurrentThreadId());
        failures.emplace_back(name, native);
        action = fxaIgnore;
    }
    void OnFileProgress(TObject*, const std::wstring& name, double, TZcProcessOperation, TZcProgressPhase phase,
                        bool&) {
        eventThreads.insert(GetCurrentThreadId());
        if (phase != ppProcess) phases.emplace_back(name, phase);
    }
    void Attach(TZcBaseArchiver& arc) {
        arc.OnProcessFileFailure = TZcProcessFileFailureEvent::Of<&Recorder::OnFailure>(this);
        arc.OnFileProgress = TZcFileProgressEvent::Of<&Recorder::OnFileProgress>(this);
    }
};

std::map<std::wstring, std::string> Contents(const std::wstring& folder) {
    std::map<std::wstring, std::string> files;
    for (const std::wstring& name : testzip::Listing(folder)) files[name] = testzip::ReadFileBytes(folder + name);
    return files;
}

}  // namespace

TEST(ZipInflateAhead, ExtractionFromAFileMatchesTheSameFromMemory) {
    ScratchDir dir(L"aheadx");
    ScratchDir temp(L"aheadxtmp");
    // Small items first, so that the workers are ahead when the extraction
    // reaches the large ones, in either order of damage.
    const std::vector<Kind> kinds = {Kind::Whole,         Kind::BadCrc, Kind::CutData,      Kind::Whole,
                                     Kind::DeclaredShort, Kind::Stored, Kind::DeclaredLong, Kind::Whole};
    std::vector<Entry> entries;
    for (int i = 0; i < 40; ++i)
        entries.push_back(Entry{Named("s", static_cast<size_t>(i), ".txt"), Large(3000, 100 + i)});
    for (size_t i = 0; i < kinds.size(); ++i)
        entries.push_back(LargeEntry(Named("big", i, ".log"), Large(1300000, static_cast<int>(i)), kinds[i]));
    const std::string bytes = testzip::Build(entries).bytes;
    testzip::WriteFileBytes(dir / L"x.zip", bytes);

    for (bool salvage : {false, true}) {
        SCOPED_TRACE(salvage);
        std::map<std::wstring, std::string> files[2];
        Recorder seen[2];
        for (int fromFile = 0; fromFile < 2; ++fromFile) {
            ScratchDir out(fromFile ? L"aheadxf" : L"aheadxm");
            TMemoryStream memory;
            TZipArchiver arc;
            seen[fromFile].Attach(arc);
            arc.SetTempDir(temp.path());
            if (fromFile) {
                arc.SetFileName(dir / L"x.zip");
                arc.OpenArchive(kOpenReadOnly);
            } else {
                testzip::Fill(memory, bytes);
                arc.OpenArchive(&memory, false);
            }
            arc.SetExtractCorruptedFiles(salvage);
            arc.SetBaseDir(out.path());
            arc.ExtractFiles(L"*.*", 511, L"");
            arc.CloseArchive();
            files[fromFile] = Contents(out.path());
        }
        EXPECT_EQ(files[1].size(), files[0].size());
        EXPECT_TRUE(files[1] == files[0]);
        EXPECT_EQ(seen[1].failures, seen[0].failures);
        EXPECT_EQ(seen[1].phases, seen[0].phases);
        EXPECT_EQ(seen[1].eventThreads, (std::set<DWORD>{GetCurrentThreadId()}));
        EXPECT_EQ(seen[0].failures.size(), salvage ? 0u : 4u);
        EXPECT_EQ(testzip::Listing(temp.path()).size(), 0u);
    }
}

namespace {

// What one extraction of a whole archive left and reported.
struct Extracted {
    std::map<std::wstring, std::string> files;
    std::vector<std::pair<std::wstring, int>> failures;
    std::vector<std::pair<std::wstring, TZcProgressPhase>> phases;
};

// Records the progress events, and cancels at the first of the named item
// that reports part of its data done: in the middle of the item.
struct CancelInside {
    Recorder* seen;
    std::wstring name;
    void OnFileProgress(TObject* sender, const std::wstring& item, double percent, TZcProcessOperation operation,
                        TZcProgressPhase phase, bool& cancel) {
        seen->OnFileProgress(sender, item, percent, operation, phase, cancel);
        if (item == name && phase == ppProcess && percent > 0) cancel = true;
    }
};

// Extracts every item of the archive (from the file, or from its bytes in
// memory), with its temporary files in temp.
Extracted ExtractAll(const std::wstring& archive, bool fromFile, const std::wstring& temp,
                     const std::wstring& cancelInside = L"") {
    ScratchDir out(L"aheadv");
    TMemoryStream memory;
    TZipArchiver arc;
    Recorder seen;
    seen.Attach(arc);
    CancelInside cancel{&seen, cancelInside};
    arc.OnFileProgress = TZcFileProgressEvent::Of<&CancelInside::OnFileProgress>(&cancel);
    arc.SetTempDir(temp);
    if (fromFile) {
        arc.SetFileName(archive);
        arc.OpenArchive(kOpenReadOnly);
    } else {
        testzip::Fill(memory, testzip::ReadFileBytes(archive));
        arc.OpenArchive(&memory, false);
    }
    arc.SetBaseDir(out.path());
    arc.ExtractFiles(L"*.*", 511, L"");
    arc.CloseArchive();
    return Extracted{Contents(out.path()), seen.failures, seen.phases};
}

}  // namespace

// Large items copied out of their waiting files in pieces give what the
// extraction from memory gives, damaged items included, and a cancel in the
// middle of one leaves the same files and no temporary file.
TEST(ZipInflateAhead, ACancelInTheMiddleOfALargeItemLeavesWhatTheSameFromMemoryLeaves) {
    ScratchDir dir(L"aheadview");
    ScratchDir temp(L"aheadviewtmp");
    const std::vector<Kind> kinds = {Kind::Whole, Kind::BadCrc, Kind::Whole, Kind::DeclaredLong, Kind::Whole};
    std::vector<Entry> entries;
    for (int i = 0; i < 10; ++i)
        entries.push_back(Entry{Named("s", static_cast<size_t>(i), ".txt"), Large(2000, 200 + i)});
    // Two and a half pieces of the copy each, so that one is cut between
    // pieces.
    for (size_t i = 0; i < kinds.size(); ++i)
        entries.push_back(LargeEntry(Named("big", i, ".log"), Large(0x280000 + i, static_cast<int>(i)), kinds[i]));
    testzip::WriteFileBytes(dir / L"v.zip", testzip::Build(entries).bytes);

    const Extracted fromMemory = ExtractAll(dir / L"v.zip", false, temp.path());
    EXPECT_EQ(fromMemory.files.size(), entries.size() - 2);  // the bad CRC and the declared size
    const Extracted cancelledFromMemory = ExtractAll(dir / L"v.zip", false, temp.path(), L"big2.log");
    EXPECT_EQ(cancelledFromMemory.files.count(L"big2.log"), 0u);
    EXPECT_EQ(cancelledFromMemory.files.count(L"big0.log"), 1u);
    const Extracted got = ExtractAll(dir / L"v.zip", true, temp.path());
    EXPECT_TRUE(got.files == fromMemory.files);
    EXPECT_EQ(got.failures, fromMemory.failures);
    EXPECT_EQ(got.phases, fromMemory.phases);
    const Extracted cancelled = ExtractAll(dir / L"v.zip", true, temp.path(), L"big2.log");
    EXPECT_TRUE(cancelled.files == cancelledFromMemory.files);
    EXPECT_EQ(cancelled.phases, cancelledFromMemory.phases);
    EXPECT_EQ(testzip::Listing(temp.path()).size(), 0u);
}

// One inflate state serves every item an archiver extracts, reset between
// items: an item that ends in a damaged stream, short, with bytes after its
// end or with more data than declared leaves nothing behind for the next.
TEST(ZipInflateState, AnItemLeavesNothingForTheNext) {
    ScratchDir dir(L"zstate");
    ScratchDir temp(L"zstatetmp");
    auto raw = [](const std::string& name, const std::string& bytes, const std::string& data) {
        Entry e{name, bytes, false};
        e.method = 8;
        e.crc = Crc(data);
        e.declaredSize = static_cast<int64_t>(data.size());
        return e;
    };
    const std::string cut = Large(40000, 1), trailing = Large(30000, 2), garbage = Large(5000, 3);
    std::vector<Entry> entries;
    auto whole = [&entries](size_t n) {
        entries.push_back(Entry{Named("ok", n, ".txt"), Large(20000 + n * 1000, 10 + static_cast<int>(n))});
    };
    whole(0);
    // A block of the reserved type: zlib stops with a data error mid-item.
    entries.push_back(raw("garbage.bin", std::string("\xff\xff\xff\xff", 4) + garbage, garbage));
    whole(1);
    const std::string deflatedCut = testzip::RawDeflate(cut);
    entries.push_back(raw("cut.txt", deflatedCut.substr(0, deflatedCut.size() / 2), cut));
    whole(2);
    entries.push_back(raw("trailing.txt", testzip::RawDeflate(trailing) + "after the end", trailing));
    whole(3);
    entries.push_back(LargeEntry("long.txt", Large(50000, 4), Kind::DeclaredShort));
    whole(4);
    entries.push_back(Entry{"empty.txt", ""});
    whole(5);
    testzip::WriteFileBytes(dir / L"s.zip", testzip::Build(entries).bytes);

    for (bool fromFile : {false, true}) {
        SCOPED_TRACE(fromFile);
        const Extracted got = ExtractAll(dir / L"s.zip", fromFile, temp.path());
        for (const Entry& e : entries) {
            const std::wstring name(e.name.begin(), e.name.end());
            SCOPED_TRACE(e.name);
            const bool damaged = e.name == "garbage.bin" || e.name == "cut.txt" || e.name == "long.txt";
            ASSERT_EQ(got.files.count(name), damaged ? 0u : 1u);
            if (!damaged) {
                EXPECT_EQ(got.files.at(name), e.name == "trailing.txt" ? trailing : e.data);
            }
        }
        std::vector<std::wstring> failed;
        for (const auto& f : got.failures) failed.push_back(f.first);
        EXPECT_EQ(failed, (std::vector<std::wstring>{L"garbage.bin", L"cut.txt", L"long.txt"}));
    }
}
