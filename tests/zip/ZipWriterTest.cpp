// The update commit: what it writes and where, what a failed item leaves,
// and that any failure puts the archive back byte for byte.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "TestZip.h"
#include "common/Text.h"
#include "zip/ZipArchiver.h"
#include "zip/ZipStreamIO.h"

using namespace zc;
using testzip::Build;
using testzip::Bytes;
using testzip::Compressible;
using testzip::Entry;

namespace {

// The seed is fixed at 5, so every call with the same n returns the same bytes; tests rebuild
// expected content later (Random(2000) for c.txt, Random(3000) for b.txt) instead of keeping a
// copy.
std::string Random(size_t n) {
    std::mt19937 r(5);
    std::string s(n, '\0');
    // Each byte is the low 8 bits of one 32-bit draw, so all 256 values occur and the data barely
    // compresses.
    for (auto& c : s) c = static_cast<char>(r());
    return s;
}

// GetTempPathW returns a path ending in a backslash, so the subfolder name is appended directly;
// CreateDirectoryW's failure when the folder already exists is ignored, so repeated runs reuse it.
std::wstring TempFolder() {
    wchar_t buf[MAX_PATH];
    GetTempPathW(MAX_PATH, buf);
    std::wstring d = std::wstring(buf) + L"vx_zip_writer\\";
    CreateDirectoryW(d.c_str(), nullptr);
    return d;
}

// An archive stream whose writes fail once the total written passes a limit,
// once: by a short write (the disk is full) or by an exception.
class FailingStream : public TMemoryStream {
public:
    // Negative means no limit; it is one-shot and set back to -1 when it strikes, so a test learns
    // whether the limit was reached by checking failAfter < 0.
    int64_t failAfter = -1;
    bool raise = false;
    int32_t Write(const void* buffer, int32_t count) override {
        // A write that would bring the total past the limit fails whole and adds nothing to
        // written_; with failAfter 10 and 8 bytes written, a 4-byte write (12 > 10) fails while a
        // 2-byte one passes; with failAfter 0 the first non-empty write fails.
        if (failAfter >= 0 && written_ + count > failAfter) {
            failAfter = -1;
            if (raise) throw EWriteError(L"injected");
            // Returning 0 without raising is the short write the comment above calls a full disk.
            return 0;
        }
        // written_ only grows through accepted writes and is never reset by seeks or size changes,
        // so the limit counts every byte accepted since construction.
        written_ += count;
        return TMemoryStream::Write(buffer, count);
    }

private:
    int64_t written_ = 0;
};

// A source whose first reads come back short, as a file being truncated
// under the writer would.
class FlakySource : public TStringStream {
public:
    // failures is the number of leading reads that return 0 before real data is given.
    explicit FlakySource(const std::string& s, int failures) : TStringStream(s), failures_(failures) {}
    int32_t Read(void* buffer, int32_t count) override {
        if (failures_ > 0) {
            --failures_;
            // The base stream is not touched, so its position stays put and the next successful
            // read starts from the same place the failed one would have.
            return 0;
        }
        return TStringStream::Read(buffer, count);
    }

private:
    int failures_;
};

// A source of 4 GiB that is never read: only its size matters.
class HugeSource : public TStream {
public:
    // Reports every requested byte as read without filling the buffer or moving pos_, so nothing
    // written from it would be real data.
    int32_t Read(void*, int32_t count) override { return count; }
    int32_t Write(const void*, int32_t) override { return 0; }
    int64_t Seek(int64_t offset, TSeekOrigin origin) override {
        // Resolves all three origins against pos_ and Size(); for example Seek(-10, soEnd) gives
        // 0xFFFFFFF6.
        pos_ = origin == soBeginning ? offset : origin == soCurrent ? pos_ + offset : Size() + offset;
        return pos_;
    }
    // 0x100000000 is 4294967296 bytes, one more than the largest 32-bit unsigned value, so the
    // size cannot be stored in a 32-bit field.
    int64_t Size() override { return 0x100000000LL; }

private:
    int64_t pos_ = 0;
};

// A stream of 6 GiB whose every byte tells its position, high bits included:
// bytes taken from the wrong place do not match.
class PositionedSource : public TStream {
public:
    // Shifts bind tighter than ^, so this is (x >> 56) ^ (x >> 29); after the cast the byte mixes
    // bits 56..63 with bits 29..36 of the product, so positions that differ only above bit 32
    // still give different bytes.
    static uint8_t ByteAt(int64_t p) {
        uint64_t x = static_cast<uint64_t>(p) * 0x9E3779B97F4A7C15ull;
        return static_cast<uint8_t>(x >> 56 ^ x >> 29);
    }
    int32_t Read(void* buffer, int32_t count) override {
        // Clamps the read to what is left, never below 0: with pos_ 100 bytes before the end and
        // count 777, n is 100; at or past the end n is 0.
        const int32_t n = static_cast<int32_t>(std::max<int64_t>(0, std::min<int64_t>(count, Size() - pos_)));
        for (int32_t i = 0; i < n; ++i) static_cast<uint8_t*>(buffer)[i] = ByteAt(pos_ + i);
        pos_ += n;
        return n;
    }
    int32_t Write(const void*, int32_t) override { return 0; }
    int64_t Seek(int64_t offset, TSeekOrigin origin) override {
        pos_ = origin == soBeginning ? offset : origin == soCurrent ? pos_ + offset : Size() + offset;
        return pos_;
    }
    // 0x180000000 is 6 GiB; the last position tested, 0x17FFFF000, leaves 4096 bytes, enough for
    // its 3000.
    int64_t Size() override { return 0x180000000LL; }

private:
    int64_t pos_ = 0;
};

// Records every failure and disk-full call from the archiver and answers them as the test set up.
struct FailureLog {
    std::vector<int> codes;
    std::vector<std::wstring> messages;
    std::vector<TZcAction> answers;  // given in turn; Ignore when used up
    void OnFailure(TObject*, const std::wstring&, TZcProcessOperation, int native, int, const std::wstring& message,
                   TZcAction& action) {
        codes.push_back(native);
        messages.push_back(message);
        // The k-th failure gets answers[k-1] and later ones get fxaIgnore; with answers {fxaRetry}
        // the first failure is retried and a second would be ignored.
        action = codes.size() <= answers.size() ? answers[codes.size() - 1] : fxaIgnore;
    }
    // Defaults to true, so a full disk cancels the write unless a test sets this to false.
    bool OnDiskFullCancel = true;
    int diskFullAsked = 0;
    void OnDiskFull(TObject*, int, const std::wstring&, bool& cancel) {
        ++diskFullAsked;
        cancel = OnDiskFullCancel;
    }
};

class ZipWriterTest : public ::testing::Test {
protected:
    // The folder is emptied before the archiver is told to keep temporary files there, so the
    // count of FC files checked after a failed commit starts at zero; both handlers are bound to
    // log_, which lives as long as the fixture.
    void SetUp() override {
        folder_ = TempFolder();
        testzip::EmptyFolder(folder_);
        arc_.SetTempDir(folder_);
        arc_.Dialogs = &dialogs_;
        arc_.OnProcessFileFailure = TZcProcessFileFailureEvent::Of<&FailureLog::OnFailure>(&log_);
        arc_.OnDiskFull = TZcOnDiskFullEvent::Of<&FailureLog::OnDiskFull>(&log_);
    }
    // The stream is cut to size 0 and rewound before the bytes go in, so one stream can be
    // reopened with new content; OpenArchive's second argument is true exactly when no bytes were
    // given.
    void Open(TStream& s, const std::string& bytes) {
        StreamSetSize(s, 0);
        StreamSeek(s, 0);
        if (!bytes.empty()) StreamWriteBuffer(s, bytes.data(), bytes.size());
        arc_.OpenArchive(&s, bytes.empty());
    }
    std::string Extract(const std::wstring& name) {
        std::string text;
        arc_.ExtractToString(name, text);
        return text;
    }

    std::wstring folder_;
    TZcScriptedDialogs dialogs_;
    FailureLog log_;
    TZipArchiver arc_;
};

// Four sources at four compression modes; 0x190000 bytes of text is the case named as spanning two
// blocks.
TEST_F(ZipWriterTest, ItemsComeBackAsWrittenAtEveryMode) {
    const struct {
        const char* what;
        std::string data;
    } sources[] = {
        {"empty", ""}, {"text", Compressible(5000)}, {"two blocks", Compressible(0x190000)}, {"random", Random(70000)}};
    for (int mode : {0, 1, 6, 9}) {
        SCOPED_TRACE(mode);
        TMemoryStream ms;
        Open(ms, "");
        arc_.SetCompressionMode(mode);
        arc_.BeginUpdate();
        for (const auto& s : sources) arc_.AddFromString(CodePageToWide(s.what, CP_ACP), s.data);
        arc_.EndUpdate();
        arc_.CloseArchive();
        // Bytes(ms) is copied into a string before Open cuts the stream to size 0, so reopening a
        // stream from its own contents is sound.
        Open(ms, Bytes(ms));
        // A rebuilt directory would mean the written one could not be read as it stands.
        ASSERT_FALSE(arc_.DirectoryRebuilt());
        for (const auto& s : sources) {
            SCOPED_TRACE(s.what);
            int index = -1;
            ASSERT_TRUE(arc_.FindItemByName(CodePageToWide(s.what, CP_ACP), index));
            const TDirItem& item = *arc_.DirManager()->CDir->ItemPtr(index);
            EXPECT_EQ(Extract(CodePageToWide(s.what, CP_ACP)), s.data);
            // || binds tighter than ?:, so stored (0) is expected at mode 0 or for empty data and
            // deflate (8) otherwise; "empty" at mode 6 expects 0, "text" at mode 6 expects 8.
            EXPECT_EQ(item.CentralDir.compMethod, mode == 0 || s.data.empty() ? 0 : 8);
            if (s.data.empty()) {
                EXPECT_EQ(item.CentralDir.crc32, 0u);
                EXPECT_EQ(item.CentralDir.compSize, 0u);
            }
            // No item may rely on a trailing data descriptor; sizes and CRC must be in the
            // headers.
            EXPECT_FALSE(item.CentralDir.genPurposeFlag & kFlagDataDescriptor);
        }
        arc_.CloseArchive();
    }
}

// Each change must leave the bytes before the first touched record as they were.
TEST_F(ZipWriterTest, OnlyTheArchiveFromTheFirstChangeOnIsRewritten) {
    const auto old = Build(
        {Entry("a.txt", Compressible(3000)), Entry("b.txt", Compressible(4000)), Entry("c.txt", Random(2000), false)});
    // first is the whole record of a.txt (bytes up to b.txt's offset), third the whole record of
    // c.txt up to the directory.
    const std::string first(old.bytes.substr(0, old.offsets[1]));
    const std::string third(old.bytes.substr(old.offsets[2], old.dirStart - old.offsets[2]));
    // Adding an item or changing only the comment touches nothing before the old directory;
    // replacing b.txt touches everything from b.txt's offset, so c.txt's record must reappear
    // further on.
    struct Case {
        const char* what;
        std::function<void(TZipArchiver&)> change;
        size_t keptPrefix;      // bytes at the start that must not change
        bool thirdCopiedAfter;  // the third item's record follows a rewritten second
    } cases[] = {
        {"add", [](TZipArchiver& a) { a.AddFromString(L"d.txt", "new"); }, old.dirStart, false},
        {"replace second", [](TZipArchiver& a) { a.AddFromString(L"b.txt", "replaced"); }, old.offsets[1], true},
        {"comment",
         [](TZipArchiver& a) {
             a.BeginUpdate();
             a.SetComment("note");
             a.EndUpdate();
         },
         old.dirStart, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TMemoryStream ms;
        Open(ms, old.bytes);
        c.change(arc_);
        arc_.CloseArchive();
        const std::string now = Bytes(ms);
        // The length of the kept prefix differs per case, but a.txt's record must be unchanged in
        // all three.
        EXPECT_EQ(now.substr(0, c.keptPrefix), old.bytes.substr(0, c.keptPrefix));
        EXPECT_EQ(now.substr(0, first.size()), first);
        if (c.thirdCopiedAfter) {
            // c.txt's record must appear unaltered somewhere in the new archive, copied after the
            // rewritten b.txt.
            EXPECT_NE(now.find(third), std::string::npos);
        }
        Open(ms, now);
        EXPECT_FALSE(arc_.DirectoryRebuilt());
        // c.txt is stored uncompressed random data, so extracting it checks that its copied bytes
        // and recorded offset still agree.
        EXPECT_EQ(Extract(L"c.txt"), Random(2000));
        arc_.CloseArchive();
    }
}

// A prefix whose length the offsets do not count: the first change must not
// cut into the last item.
TEST_F(ZipWriterTest, AddingToAnArchiveBehindAPrefixKeepsItsItems) {
    // 700 'S' bytes come before the first record; per the comment above, the recorded offsets do
    // not include them, so a writer that trusted the offsets would start writing 700 bytes too
    // early, inside b.txt.
    const auto old = Build({Entry("a.txt", Compressible(3000)), Entry("b.txt", Random(3000), false)}, "",
                           std::string(700, 'S'), false);
    TMemoryStream ms;
    Open(ms, old.bytes);
    arc_.AddFromString(L"c.txt", "added");
    arc_.CloseArchive();
    Open(ms, Bytes(ms));
    EXPECT_FALSE(arc_.DirectoryRebuilt());
    EXPECT_EQ(Extract(L"a.txt"), Compressible(3000));
    EXPECT_EQ(Extract(L"b.txt"), Random(3000));
    EXPECT_EQ(Extract(L"c.txt"), "added");
}

// Every failure of the commit, wherever it strikes, leaves the archive's
// bytes and directory as they were and no temporary file behind.
TEST_F(ZipWriterTest, AFailedCommitPutsTheArchiveBack) {
    // Every combination of failure kind, write limit and change is run on a fresh stream with the
    // same three-item archive carrying a comment.
    const auto old = Build(
        {Entry("a.txt", Compressible(3000)), Entry("b.txt", Compressible(4000)), Entry("c.txt", Random(2000), false)},
        "archive comment");
    for (bool raise : {false, true}) {
        // Small limits strike in the first header, larger ones in item data or the directory;
        // 20000 can exceed what a change writes.
        for (int64_t after : {0, 10, 40, 100, 2000, 5000, 9000, 20000}) {
            for (const char* change : {"add", "replace first", "comment"}) {
                SCOPED_TRACE(std::string(change) + (raise ? " raising at " : " disk full at ") + std::to_string(after));
                FailingStream ms;
                Open(ms, old.bytes);
                ms.failAfter = after;
                ms.raise = raise;
                bool failed = false;
                try {
                    if (std::string(change) == "add") {
                        arc_.BeginUpdate();
                        arc_.AddFromString(L"d.txt", Random(9000));
                        arc_.AddFromString(L"e.txt", Compressible(9000));
                        arc_.EndUpdate();
                    } else if (std::string(change) == "replace first") {
                        arc_.AddFromString(L"a.txt", Random(6000));
                    } else {
                        arc_.BeginUpdate();
                        arc_.SetComment("other");
                        arc_.EndUpdate();
                    }
                } catch (const Exception&) {
                    failed = true;
                }
                // failAfter is still 0 or more only if no write crossed the limit, so that case
                // proves nothing and is skipped.
                const bool struck = ms.failAfter < 0;
                if (!struck) continue;  // the change wrote less than that
                // A raised failure reaches the caller; a full disk during an
                // item's data (for an item of one chunk, its header too) is
                // answered by the handler (cancel), one during another header
                // or the directory is raised as a write error.
                if (raise) {
                    // A full disk may be answered by the handler without anything reaching the
                    // caller, so failed is only required when the write raised.
                    EXPECT_TRUE(failed);
                }
                // The stream must hold the old archive byte for byte, and the loaded directory and
                // comment must be the old ones, whatever was half-written.
                EXPECT_EQ(Bytes(ms), old.bytes);
                EXPECT_EQ(arc_.DirManager()->CDir->Count(), 3);
                EXPECT_EQ(arc_.Comment(), "archive comment");
                // No file whose name starts with FC may be left in the temp folder after the
                // rollback.
                EXPECT_EQ(testzip::FilesStartingWith(folder_, L"FC"), 0);
                arc_.CloseArchive();
            }
        }
    }
}

// A disk that fills during an item and has room again when the handler
// says go on: the item is written again from where it started, whole.
TEST_F(ZipWriterTest, AnItemGoesOnWholeAfterTheDiskHasRoomAgain) {
    // Limits from 0 to 8000 strike in the first item's header, inside its data, or in the second
    // item, since the two items together exceed 8000 bytes.
    const std::string random = Random(9000), text = Compressible(5000);
    for (int64_t after : {0, 10, 60, 3000, 8000}) {
        SCOPED_TRACE(after);
        FailingStream ms;
        Open(ms, "");
        ms.failAfter = after;
        // The handler answers go on, and diskFullAsked is cleared because log_ lasts across the
        // loop.
        log_.OnDiskFullCancel = false;
        log_.diskFullAsked = 0;
        arc_.BeginUpdate();
        arc_.AddFromString(L"text.txt", text);
        arc_.AddFromString(L"random.bin", random);
        ASSERT_NO_THROW(arc_.EndUpdate());
        // The limit must have struck; being one-shot, it lets every later write through, so the
        // item is written again whole.
        EXPECT_LT(ms.failAfter, 0) << "the disk never filled";
        // One full disk gives exactly one question to the handler, however far the item had got.
        EXPECT_EQ(log_.diskFullAsked, 1);
        arc_.CloseArchive();
        Open(ms, Bytes(ms));
        EXPECT_FALSE(arc_.DirectoryRebuilt());
        EXPECT_EQ(arc_.DirManager()->CDir->Count(), 2);
        EXPECT_EQ(Extract(L"text.txt"), text);
        EXPECT_EQ(Extract(L"random.bin"), random);
        arc_.CloseArchive();
    }
}

// The update is begun but not ended, so the commit happens inside CloseArchive, which must report
// failure through its result and LastCloseError and still restore the old bytes.
TEST_F(ZipWriterTest, CloseArchiveReportsACommitThatFailed) {
    const auto old = Build({Entry("a.txt", "one")});
    FailingStream ms;
    Open(ms, old.bytes);
    arc_.BeginUpdate();
    arc_.AddFromString(L"b.txt", "two");
    // Set after Open has loaded the archive, so the first write of the commit raises.
    ms.failAfter = 0;
    ms.raise = true;
    EXPECT_FALSE(arc_.CloseArchive());
    EXPECT_FALSE(arc_.LastCloseError().empty());
    EXPECT_EQ(Bytes(ms), old.bytes);
    // Disabled before Open rewrites the stream, so reloading the old archive cannot strike.
    ms.failAfter = -1;
    Open(ms, old.bytes);
    // A close with nothing pending succeeds and clears the error kept from the failed close.
    EXPECT_TRUE(arc_.CloseArchive());
    EXPECT_TRUE(arc_.LastCloseError().empty());
}

// The failure handler's answers for one failing item among good ones.
TEST_F(ZipWriterTest, AFailedItemIsRetriedLeftOutOrKeptOld) {
    // Each case adds a flaky item between two good ones, as a new name (n.txt) or over the
    // existing a.txt, and answers its single failure with retry or ignore.
    const auto old = Build({Entry("a.txt", "old data")});
    struct Case {
        const char* what;
        std::wstring name;
        std::vector<TZcAction> answers;
        const char* expectA;  // a.txt afterwards
        bool newItemThere;
    } cases[] = {
        {"retry writes it once", L"n.txt", {fxaRetry}, "old data", true},
        {"ignore leaves a new item out", L"n.txt", {fxaIgnore}, "old data", false},
        {"ignore keeps the old item", L"a.txt", {fxaIgnore}, "old data", false},
        {"retry replaces the old item", L"a.txt", {fxaRetry}, "flaky data", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh log per case clears the codes, the messages and the disk-full settings left by
        // the previous case.
        log_ = FailureLog{};
        log_.answers = c.answers;
        // Unicode names add an extra field to each item; the check below makes sure a retried item
        // does not end up with two of them.
        arc_.SetUnicodeFilenames(true);
        TMemoryStream ms;
        Open(ms, old.bytes);
        // With one failure, the first read returns nothing, so the first attempt fails with
        // kZcBadCompressedSize; after a retry the source yields "flaky data".
        FlakySource flaky("flaky data", 1);
        arc_.BeginUpdate();
        arc_.AddFromString(L"before.txt", "before");
        arc_.AddFromStream(c.name, &flaky, false);
        arc_.AddFromString(L"after.txt", "after");
        arc_.EndUpdate();
        ASSERT_TRUE(arc_.CloseArchive());
        // Exactly one failure in every case: a retry succeeds on its second attempt.
        EXPECT_EQ(log_.codes, std::vector<int>{kZcBadCompressedSize});
        Open(ms, Bytes(ms));
        EXPECT_FALSE(arc_.DirectoryRebuilt());  // nothing of the failed attempt stayed
        EXPECT_EQ(Extract(L"a.txt"), c.expectA);
        EXPECT_EQ(Extract(L"before.txt"), "before");
        EXPECT_EQ(Extract(L"after.txt"), "after");
        int index = -1;
        // FindItemByName's result says whether the item exists; it must be absent when ignored and
        // also in the a.txt cases, which never add n.txt.
        EXPECT_EQ(arc_.FindItemByName(L"n.txt", index), c.newItemThere);
        if (c.newItemThere) {
            EXPECT_EQ(Extract(L"n.txt"), "flaky data");
            int blocks = 0;
            // Counts only the blocks whose header ID is the unicode-name one; a retry must not
            // have appended a second.
            for (const auto& b : arc_.DirManager()->CDir->ItemPtr(index)->ExtraFields)
                if (b.headerID == kExtraUnicodeName) ++blocks;
            EXPECT_EQ(blocks, 1);
        }
        arc_.CloseArchive();
    }
}

// An item taken from a caller's stream past 2 GiB and past 4 GiB is read from
// where the caller said, not from that position cut to 32 bits.
TEST_F(ZipWriterTest, AnItemFromAStreamPositionPastFourGiBHoldsThoseBytes) {
    TMemoryStream ms;
    Open(ms, "");
    PositionedSource source;
    // Each pair straddles a limit: 0x7FFFFFF0 is 16 below 2^31 and 0x80000010 16 above; 0xFFFFFFF8
    // is 8 below 2^32, so its 3000 bytes cross it; 0x100000010 is past it and 0x17FFFF000 lies
    // near the 6 GiB end.
    const int64_t positions[] = {0x7FFFFFF0LL, 0x80000010LL, 0xFFFFFFF8LL, 0x100000010LL, 0x17FFFF000LL};
    arc_.BeginUpdate();
    // All five items share one source whose position is left at the end of the previous read, so
    // each item's bytes are right only if the writer seeks to the given position before reading.
    for (int64_t at : positions) arc_.AddFromStream(L"at" + std::to_wstring(at) + L".bin", &source, false, at, 3000);
    arc_.EndUpdate();
    // No item may fail on the way in.
    EXPECT_TRUE(log_.codes.empty());
    arc_.CloseArchive();
    Open(ms, Bytes(ms));
    for (int64_t at : positions) {
        SCOPED_TRACE(at);
        std::string expected;
        // Expected bytes come straight from ByteAt, independent of the source's Read and Seek.
        for (int64_t p = at; p < at + 3000; ++p) expected += static_cast<char>(PositionedSource::ByteAt(p));
        const std::string got = Extract(L"at" + std::to_wstring(at) + L".bin");
        EXPECT_EQ(got.size(), expected.size());
        // EXPECT_TRUE keeps a mismatch from printing two 3000-byte strings.
        EXPECT_TRUE(got == expected) << "the bytes are not those at the position given";
    }
}

// Zip64 is never enabled here, so a 4 GiB source cannot be described in 32-bit fields and must be
// refused without harming the small item written before it.
TEST_F(ZipWriterTest, AHugeSourceWithoutZip64IsRefusedAndLeftOut) {
    TMemoryStream ms;
    Open(ms, "");
    HugeSource huge;
    arc_.BeginUpdate();
    arc_.AddFromString(L"small.txt", "small");
    arc_.AddFromStream(L"huge.bin", &huge, false);
    arc_.EndUpdate();
    // The refusal goes through the failure handler with kZcZip64DisabledHuge, whose answer
    // defaults to ignore, so the item is left out.
    EXPECT_EQ(log_.codes, std::vector<int>{kZcZip64DisabledHuge});
    // The message names the item it refused.
    EXPECT_EQ(log_.messages, std::vector<std::wstring>{
                                 L"Cannot compress file 'huge.bin'. Zip64 mode is not enabled - Native error: 00043"});
    arc_.CloseArchive();
    Open(ms, Bytes(ms));
    // Only small.txt remains after reopening.
    EXPECT_EQ(arc_.DirManager()->CDir->Count(), 1);
    EXPECT_EQ(Extract(L"small.txt"), "small");
}

TEST_F(ZipWriterTest, Zip64AlwaysPutsZip64FieldsInBothHeaders) {
    TMemoryStream ms;
    Open(ms, "");
    // zmAlways uses Zip64 fields even for a 1000-byte item, so both headers carry the saturated
    // 32-bit values.
    arc_.SetZip64Mode(zmAlways);
    arc_.AddFromString(L"a.txt", Compressible(1000));
    arc_.CloseArchive();
    const std::string bytes = Bytes(ms);
    TZcZipLocalHeader lh;
    // The item is first and there is no prefix, so its local header starts at byte 0.
    std::memcpy(&lh, bytes.data(), sizeof lh);
    EXPECT_EQ(lh.compSize, kSaturated32);
    EXPECT_EQ(lh.unCompSize, kSaturated32);
    EXPECT_EQ(lh.extractVersion, kVersionZip64);
    // 30 is the fixed local header size and 5 the length of "a.txt", so these are the first four
    // bytes of the local extra field.
    EXPECT_EQ(bytes.substr(30 + 5, 4), std::string("\x01\x00\x10\x00", 4));
    Open(ms, bytes);
    EXPECT_EQ(Extract(L"a.txt"), Compressible(1000));
    const TDirItem& item = *arc_.DirManager()->CDir->ItemPtr(0);
    // Even offset 0 is written as the saturated value in the central directory; the real sizes
    // come from the Zip64 extra info.
    EXPECT_EQ(item.CentralDir.relOffsetLH, kSaturated32);
    EXPECT_EQ(item.Zip64ExtInfo.uncompSize, 1000u);
}

TEST_F(ZipWriterTest, EncryptedItemsReadBackAndNeverShareAHeader) {
    TMemoryStream ms;
    Open(ms, "");
    // a.txt, b.txt and empty.txt are encrypted with "secret"; the empty password set afterwards
    // leaves plain.txt unencrypted.
    arc_.SetPassword("secret");
    arc_.BeginUpdate();
    arc_.AddFromString(L"a.txt", "same text");
    arc_.AddFromString(L"b.txt", "same text");
    arc_.AddFromString(L"empty.txt", "");
    arc_.EndUpdate();
    arc_.SetPassword("");
    arc_.BeginUpdate();
    arc_.AddFromString(L"plain.txt", "in the clear");
    arc_.EndUpdate();
    arc_.CloseArchive();
    const std::string bytes = Bytes(ms);
    Open(ms, bytes);
    const TZcDirArray& dir = *arc_.DirManager()->CDir;
    // An item's stored bytes start after the 30-byte fixed local header and the name, and run for
    // its compressed size.
    auto data = [&](int i) {
        const TDirItem& item = *dir.ItemPtr(i);
        return bytes.substr(item.LocalHeaderOffset() + 30 + item.CentralDir.nameLength, item.CompressedSize());
    };
    // Same text and password, yet the first 12 stored bytes and the whole stored data differ
    // between a.txt and b.txt.
    EXPECT_NE(data(0).substr(0, 12), data(1).substr(0, 12));
    EXPECT_NE(data(0), data(1));
    // An encrypted empty item still stores 12 bytes, its header with no data after it.
    EXPECT_EQ(dir.ItemPtr(2)->CompressedSize(), 12u);
    EXPECT_TRUE(arc_.IsFilePasswordValid(L"a.txt", "secret"));
    EXPECT_FALSE(arc_.IsFilePasswordValid(L"a.txt", "wrong"));
    // An unencrypted item accepts any password.
    EXPECT_TRUE(arc_.IsFilePasswordValid(L"plain.txt", "anything"));
    // Reopening the stream does not change the archiver's password, which is still the empty one
    // set before plain.txt.
    EXPECT_EQ(arc_.Password(), "");
    arc_.SetPassword("secret");
    EXPECT_EQ(Extract(L"b.txt"), "same text");
    EXPECT_EQ(Extract(L"empty.txt"), "");
    // A name not in the archive raises EZcException with kZcPasswordItemNotFound instead of
    // returning false.
    try {
        arc_.IsFilePasswordValid(L"none.txt", "x");
        ADD_FAILURE() << "no error";
    } catch (const EZcException& e) {
        EXPECT_EQ(e.NativeError, kZcPasswordItemNotFound);
    }
}

// With omNever, adding an existing name must leave the archive exactly as it was, not a rewritten
// copy.
TEST_F(ZipWriterTest, OverwriteNeverKeepsTheOldItemUntouched) {
    const auto old = Build({Entry("a.txt", "old")});
    TMemoryStream ms;
    Open(ms, old.bytes);
    arc_.Options()->OverwriteMode = omNever;
    arc_.AddFromString(L"a.txt", "new");
    arc_.CloseArchive();
    EXPECT_EQ(Bytes(ms), old.bytes);
}

}  // namespace
