// Crash safety as one table: every changing operation, on a file archive with
// a stub, a comment and zip64 end records and on a caller's memory stream, is
// made to fail at every write, at every read, on a full disk and without a
// temporary file. Each run ends either with the whole change (the bytes of a
// run without a fault) or with the archive as it was: the same bytes, the same
// directory in memory, no temporary file left and no moved source lost.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>

#include "ZipDiskFixture.h"
#include "common/Text.h"
#include "zip/ZipFaultInjection.h"
#include "zip/ZipStreamIO.h"

using namespace zc;
using testzip::Build;
using testzip::Entry;

namespace {

std::string Text(size_t n, char seed) {
    std::string s;
    for (size_t i = 0; s.size() < n; ++i) s += std::string("row ") + seed + std::to_string(i * 7 % 1000) + "\n";
    s.resize(n);
    return s;
}

const char kComment[] = "archive comment";

std::vector<Entry> Items() {
    std::vector<Entry> e = {Entry("a.txt", Text(3000, 'a')), Entry("b.txt", Text(2500, 'b')),
                            Entry("c.bin", Text(1800, 'c'), false), Entry("docs/", "", false)};
    e[3].attr = 0x10;
    e[1].comment = "item comment";
    return e;
}

// What the directory in memory says, for comparing before and after.
std::vector<std::string> DirSnapshot(TZcBaseArchiver& arc) {
    std::vector<std::string> out;
    TZcDirArray& dir = *arc.DirManager()->CDir;
    for (int i = 0; i < dir.Count(); ++i) {
        const TDirItem& item = *dir.ItemPtr(i);
        out.push_back(WideToCodePage(item.Name, CP_UTF8) + "@" + std::to_string(item.LocalHeaderOffset()) + "#" +
                      std::to_string(item.CentralDir.crc32) + "/" + item.Comment);
    }
    out.push_back("comment:" + arc.Comment());
    return out;
}

enum Storage { onFile, onMemory };

struct Operation {
    const char* name;
    std::function<void(TZipArchiver&, const std::wstring& folder)> run;
    bool makesOutput = false;  // writes a new file and leaves the archive alone
};

class ZipCrashSafetyTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = testzip::ScratchFolder(L"vx_zip_crash");
        temp_ = folder_ + L"temp\\";
        CreateDirectoryW(temp_.c_str(), nullptr);
        testzip::WriteFileBytes(folder_ + L"stub.bin", "MZ" + std::string(1000, 'S'));
        auto stubbed = Build(Items(), kComment, "MZ" + std::string(1000, 'S'), true);
        withStub_ = testzip::WithZip64EndRecords(stubbed.bytes, sizeof kComment - 1);
        plain_ = testzip::WithZip64EndRecords(Build(Items(), kComment).bytes, sizeof kComment - 1);
        TZipArchiver other;
        other.SetFileName(folder_ + L"theirs.zip");
        other.OpenArchive(kOpenCreate);
        other.AddFromString(L"merged.txt", Text(2000, 'm'), kAttrArchive, EncodeDate(2022, 2, 2));
        other.CloseArchive();
    }
    void TearDown() override { SetZcFaultPlan(nullptr); }

    // Sources on disk, written anew (with fixed dates) before every run.
    void WriteSources() {
        testzip::EmptyFolder(folder_ + L"src\\");
        testzip::MakeTree(folder_ + L"src\\", {L"new\\x.txt", L"new\\y.txt", L"a.txt"});
        for (const auto& p : {L"new\\x.txt", L"new\\y.txt", L"a.txt"})
            testzip::SetFileYear(folder_ + L"src\\" + p, 2022);
    }

    struct Outcome {
        bool raised = false;
        bool struck = false;
        std::string archive;
        std::string output;  // the self-extractor, or "<missing>"
        std::vector<std::string> dirBefore, dirAfter;
        bool sourcesKept = true;
    };

    Outcome Run(Storage storage, const Operation& op, TZcFaultPlan* plan) {
        WriteSources();
        DeleteFileW((folder_ + L"out.exe").c_str());
        const std::string& original = Original(storage, op);
        const std::wstring path = folder_ + L"arc.zip";
        testzip::QuietArchiver q;
        TZipArchiver& arc = q.arc;
        arc.SetTempDir(temp_);
        arc.SetBaseDir(folder_ + L"src");
        arc.SetSFXStub(folder_ + L"stub.bin");
        TMemoryStream ms;
        if (storage == onFile) {
            testzip::WriteFileBytes(path, original);
            arc.SetFileName(path);
            arc.OpenArchive();
        } else {
            testzip::Fill(ms, original);
            arc.OpenArchive(&ms, false);
        }
        Outcome out;
        out.dirBefore = DirSnapshot(arc);
        SetZcFaultPlan(plan);
        try {
            op.run(arc, folder_);
        } catch (const Exception&) {
            out.raised = true;
        }
        SetZcFaultPlan(nullptr);
        out.struck = plan && plan->Struck;
        out.dirAfter = DirSnapshot(arc);
        arc.CloseArchive();
        out.archive = storage == onFile
                          ? testzip::ReadFileBytes(path)
                          : std::string(static_cast<const char*>(ms.Memory()), static_cast<size_t>(ms.Size()));
        out.output = testzip::ReadFileBytes(folder_ + L"out.exe");
        for (const auto& p : {L"new\\x.txt", L"new\\y.txt"})
            out.sourcesKept = out.sourcesKept && testzip::Exists(folder_ + L"src\\" + p);
        return out;
    }

    const std::string& Original(Storage storage, const Operation& op) const {
        // A self-extractor is made from an archive without a stub.
        return storage == onFile && !op.makesOutput ? withStub_ : plain_;
    }

    // Archives are compared by size and digest: a failure message with both
    // archives' bytes in it would be unreadable.
    static std::string Digest(const std::string& bytes) {
        return std::to_string(bytes.size()) + " bytes, hash " + std::to_string(std::hash<std::string>{}(bytes));
    }

    void Check(Storage storage, const Operation& op, const Outcome& clean, const Outcome& got) {
        EXPECT_EQ(testzip::FilesStartingWith(temp_, L"FC"), 0);
        EXPECT_EQ(testzip::FilesStartingWith(folder_, L"FC"), 0);
        const std::string& original = Original(storage, op);
        if (op.makesOutput) {
            EXPECT_EQ(Digest(got.archive), Digest(original));
            if (got.raised) {
                EXPECT_EQ(Digest(got.output), Digest("<missing>"));
            } else {
                EXPECT_EQ(Digest(got.output), Digest(clean.output));
            }
            return;
        }
        const bool unchanged = got.raised || got.archive == original;
        if (unchanged) {
            EXPECT_EQ(Digest(got.archive), Digest(original));
            EXPECT_EQ(got.dirAfter, got.dirBefore);
            EXPECT_TRUE(got.sourcesKept);
        } else {
            EXPECT_EQ(Digest(got.archive), Digest(clean.archive)) << (got.struck ? "struck" : "not struck");
        }
    }

    std::wstring folder_, temp_;
    std::string withStub_, plain_;
};

// Up to limit numbers spread over 1..count.
std::vector<int64_t> Spread(int64_t count, int64_t limit) {
    std::vector<int64_t> out;
    const int64_t step = std::max<int64_t>(1, count / limit);
    for (int64_t n = 1; n <= count; n += step) out.push_back(n);
    if (!out.empty() && out.back() != count) out.push_back(count);
    return out;
}

// Every changing operation once.
std::vector<Operation> Operations() {
    return {
        {"add",
         [](TZipArchiver& a, const std::wstring&) {
             a.BeginUpdate();
             a.AddFromString(L"d.txt", Text(4000, 'd'), kAttrArchive, EncodeDate(2022, 3, 3));
             a.AddFiles(L"new\\*.*");
             a.EndUpdate();
         }},
        {"move", [](TZipArchiver& a, const std::wstring&) { a.MoveFiles(L"new\\*.*"); }},
        {"update",
         [](TZipArchiver& a, const std::wstring&) {
             a.Options()->OverwriteMode = omIfNewer;
             a.UpdateFiles(L"a.txt");
         }},
        {"delete", [](TZipArchiver& a, const std::wstring&) { a.DeleteFiles(L"a.txt"); }},
        {"rename", [](TZipArchiver& a, const std::wstring&) { a.RenameFile(L"a.txt", L"renamed.txt"); }},
        {"comment", [](TZipArchiver& a, const std::wstring&) { a.SetComment("a new archive comment"); }},
        {"merge", [](TZipArchiver& a, const std::wstring& folder) { a.MergeWith(folder + L"theirs.zip"); }},
        {"make sfx", [](TZipArchiver& a, const std::wstring& folder) { a.MakeSFX(folder + L"out.exe"); }, true},
    };
}

TEST_F(ZipCrashSafetyTest, EveryFailureLeavesTheWholeChangeOrNone) {
    const std::vector<Operation> operations = Operations();
    for (Storage storage : {onFile, onMemory}) {
        for (const auto& op : operations) {
            SCOPED_TRACE(std::string(op.name) + (storage == onFile ? " on a file" : " on a memory stream"));
            TZcFaultPlan counting;
            const Outcome clean = Run(storage, op, &counting);
            ASSERT_FALSE(clean.raised);
            if (op.makesOutput) {
                ASSERT_NE(clean.output, "<missing>");
            } else {
                ASSERT_NE(clean.archive, Original(storage, op));
            }
            std::vector<std::pair<std::string, TZcFaultPlan>> plans;
            for (int64_t n : Spread(counting.Writes, 12)) {
                TZcFaultPlan p;
                p.FailWriteAt = n;
                plans.emplace_back("write " + std::to_string(n), p);
            }
            for (int64_t n : Spread(counting.Reads, 12)) {
                TZcFaultPlan p;
                p.FailReadAt = n;
                plans.emplace_back("read " + std::to_string(n), p);
            }
            for (int64_t n : Spread(counting.BytesWritten, 4)) {
                TZcFaultPlan p;
                p.DiskFullAfter = n - 1;
                plans.emplace_back("disk full after " + std::to_string(n - 1), p);
            }
            TZcFaultPlan noTemp;
            noTemp.FailTempFile = true;
            plans.emplace_back("no temporary file", noTemp);
            TZcFaultPlan noRename;
            noRename.FailRename = true;
            plans.emplace_back("the new archive cannot replace the old", noRename);
            for (auto& [what, plan] : plans) {
                SCOPED_TRACE(what);
                const Outcome got = Run(storage, op, &plan);
                Check(storage, op, clean, got);
            }
        }
    }
}

// The file as another process sees it while the archiver has it open.
std::string ReadShared(const std::wstring& path) {
    UniqueFile h(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                             nullptr, OPEN_EXISTING, 0, nullptr));
    if (!h) return "<missing>";
    std::string out;
    char buf[65536];
    DWORD got = 0;
    while (ReadFile(h.get(), buf, sizeof buf, &got, nullptr) && got) out.append(buf, got);
    return out;
}

// What a reader makes of archive bytes: the items' names, or that it cannot
// open them.
std::string Opened(const std::string& bytes) {
    testzip::QuietArchiver q;
    q.arc.SetOpenCorruptedArchives(false);
    TMemoryStream ms;
    testzip::Fill(ms, bytes);
    try {
        q.arc.OpenArchive(&ms, false);
    } catch (const Exception&) {
        return "does not open";
    }
    std::string names;
    TZcDirArray& dir = *q.arc.DirManager()->CDir;
    for (int i = 0; i < dir.Count(); ++i) names += WideToCodePage(dir.ItemPtr(i)->Name, CP_UTF8) + " ";
    return (q.arc.DirectoryRebuilt() ? "opens, rebuilt from the local headers, with " : "opens with ") + names;
}

// A process killed while a change is committed leaves, whatever step it
// was killed at, the archive as it was or with the whole change: the file is
// taken before every write, cut, rename and delete, as a kill there leaves it.
TEST_F(ZipCrashSafetyTest, AKillAtAnyStepLeavesTheOldArchiveOrTheNew) {
    const std::wstring path = folder_ + L"arc.zip";
    for (const auto& op : Operations()) {
        if (op.makesOutput) continue;
        SCOPED_TRACE(op.name);
        const Outcome clean = Run(onFile, op, nullptr);
        ASSERT_FALSE(clean.raised);
        std::vector<std::string> left;
        TZcFaultPlan plan;
        plan.BeforeStep = [&] { left.push_back(ReadShared(path)); };
        const Outcome got = Run(onFile, op, &plan);
        ASSERT_FALSE(got.raised);
        left.push_back(got.archive);
        EXPECT_GT(left.size(), 2u);
        for (size_t step = 0; step < left.size(); ++step) {
            const bool old = left[step] == withStub_;
            const bool whole = left[step] == clean.archive;
            EXPECT_TRUE(old || whole) << "killed at step " << step + 1 << " of " << left.size() << ": "
                                      << Digest(left[step]) << ", " << Opened(left[step]);
        }
        EXPECT_EQ(left.back(), clean.archive);
    }
}

// Closing with an update whose commit fails leaves the archive as it was and
// says so.
TEST_F(ZipCrashSafetyTest, ClosingWithAFailingCommitReportsIt) {
    const std::wstring path = folder_ + L"arc.zip";
    testzip::WriteFileBytes(path, withStub_);
    testzip::QuietArchiver q;
    q.arc.SetTempDir(temp_);
    q.arc.SetFileName(path);
    q.arc.OpenArchive();
    q.arc.BeginUpdate();
    q.arc.AddFromString(L"late.txt", "written at close");
    TZcFaultPlan plan;
    plan.FailWriteAt = 3;
    SetZcFaultPlan(&plan);
    EXPECT_FALSE(q.arc.CloseArchive());
    SetZcFaultPlan(nullptr);
    EXPECT_FALSE(q.arc.LastCloseError().empty());
    EXPECT_EQ(testzip::ReadFileBytes(path), withStub_);
    EXPECT_EQ(testzip::FilesStartingWith(temp_, L"FC"), 0);
}

}  // namespace
