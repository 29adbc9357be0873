/*
 * Tests the memory, file, string and resource streams through their shared Seek, Read, Write and
 * CopyFrom operations. The cases cover seeking from each origin, growth and zero filling, and
 * reads or writes that come up short and raise EReadError or EWriteError. They also cover CopyFrom
 * with a count of 0, which copies the whole source from its start. File tests work in a ScratchDir
 * and check create, truncate and share-mode rules between handles that are open at the same time.
 * Resource streams are read from the test program's own RCDATA, by name and by id.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/support/Scratch.h"
#include "toolkit/core/FileUtils.h"
#include "toolkit/core/Streams.h"

TEST(Streams, MemoryStreamSeeksFromEachOriginAndGrows) {
    TMemoryStream m;
    m.WriteBuffer("0123456789", 10);
    EXPECT_EQ(10, m.Size());
    // Trace: from the start gives 3, then 3 + 2 = 5 from the current position, then 10 - 2 = 8
    // from the end.
    EXPECT_EQ(3, m.Seek(3, soBeginning));
    EXPECT_EQ(5, m.Seek(2, soCurrent));
    EXPECT_EQ(8, m.Seek(-2, soEnd));
    char c[2];
    m.ReadBuffer(c, 2);
    EXPECT_EQ('8', c[0]);
    // Read at the end returns 0 instead of throwing; only ReadBuffer treats a short read as an
    // error.
    EXPECT_EQ(0, m.Read(c, 1));  // at the end

    // Writing past the end extends; SetSize fills new bytes with zeros.
    m.SetPosition(12);
    m.WriteBuffer("x", 1);
    EXPECT_EQ(13, m.Size());
    m.SetSize(20);
    EXPECT_EQ(0, static_cast<char*>(m.Memory())[15]);
    // Shrinking to 4 pulls the position back from 13 to the new end.
    m.SetSize(4);
    EXPECT_EQ(4, m.Position());
    m.Clear();
    EXPECT_EQ(0, m.Size());
    EXPECT_EQ(nullptr, m.Memory());
}

TEST(Streams, MemoryStreamWriteAfterTheEndZeroesTheGap) {
    TMemoryStream m;
    m.WriteBuffer("0123456789", 10);
    m.SetSize(0);
    // The old bytes "01234" are still in the buffer after SetSize(0). Writing at 5 must fill the
    // gap before it with zeros, not with the old data.
    m.Seek(5, soBeginning);
    m.WriteBuffer("x", 1);
    ASSERT_EQ(6, m.Size());
    EXPECT_EQ(std::string("\0\0\0\0\0x", 6), std::string(static_cast<const char*>(m.Memory()), 6));
}

TEST(Streams, ShortReadsAndWritesRaise) {
    TMemoryStream m;
    m.WriteBuffer("abc", 3);
    m.SetPosition(1);
    char buffer[8];
    // From position 1 only 2 of 3 bytes remain, so asking for 3 throws; a zero-length ReadBuffer
    // never throws.
    EXPECT_THROW(m.ReadBuffer(buffer, 3), EReadError);
    EXPECT_NO_THROW(m.ReadBuffer(buffer, 0));

    ScratchDir dir;
    {
        TFileStream create(dir / L"r.bin", fmCreate);
        create.WriteBuffer("abc", 3);
    }
    TFileStream readOnly(dir / L"r.bin", fmOpenRead);
    // Writing to a stream opened for reading raises EWriteError. At position 2 of a 3-byte file
    // only 1 byte is left, so asking for 2 raises EReadError.
    EXPECT_THROW(readOnly.WriteBuffer("x", 1), EWriteError);
    readOnly.SetPosition(2);
    EXPECT_THROW(readOnly.ReadBuffer(buffer, 2), EReadError);
    EXPECT_THROW(TStringStream("abc").ReadBuffer(buffer, 4), EStreamError);
}

TEST(Streams, CopyFromZeroCopiesTheWholeSourceFromItsStart) {
    TStringStream source("hello world");
    source.SetPosition(6);
    TMemoryStream dest;
    // A count of 0 rewinds the source and copies all 11 bytes, whatever its position was.
    EXPECT_EQ(11, dest.CopyFrom(source, 0));
    EXPECT_EQ(11, dest.Size());
    EXPECT_EQ(0, memcmp(dest.Memory(), "hello world", 11));

    source.SetPosition(6);
    TStringStream part;
    // From position 6, three bytes give "wor" and leave the position at 9, so only 2 bytes remain
    // for the next call.
    EXPECT_EQ(3, part.CopyFrom(source, 3));
    EXPECT_EQ("wor", part.DataString());
    EXPECT_THROW(part.CopyFrom(source, 5), EReadError);  // only "ld" left

    // Large copies go through in pieces.
    std::string big(200000, 'z');
    // A distinct last byte makes a copy that loses its final piece fail the comparison.
    big[199999] = 'q';
    TStringStream bigSource(big);
    TStringStream bigCopy;
    bigCopy.CopyFrom(bigSource, 0);
    EXPECT_EQ(big, bigCopy.DataString());
}

TEST(Streams, FileStreamModesAndShareRules) {
    ScratchDir dir;
    const std::wstring path = dir / L"data.bin";
    try {
        TFileStream missing(path, fmOpenRead);
        FAIL();
    } catch (const EFOpenError& e) {
        // The error message must name the file that could not be opened.
        EXPECT_NE(std::wstring::npos, e.Message().find(L"Cannot open file \""));
        EXPECT_NE(std::wstring::npos, e.Message().find(L"data.bin"));
    }
    // Creation fails because the folders in the path do not exist.
    EXPECT_THROW(TFileStream(dir / L"no\\such\\dir.bin", fmCreate), EFCreateError);

    {
        TFileStream f(path, fmCreate);
        f.WriteBuffer("0123456789", 10);
        EXPECT_EQ(10, f.Size());
        // Shrinking the file also moves the position to its new end.
        f.SetSize(4);
        EXPECT_EQ(4, f.Size());
        EXPECT_EQ(4, f.Position());
    }
    EXPECT_EQ(4, FileSizeOf(path));

    {
        // While one handle is open exclusively, any other open fails, even one that denies
        // nothing.
        TFileStream exclusive(path, fmOpenReadWrite | fmShareExclusive);
        EXPECT_THROW(TFileStream(path, fmOpenRead | fmShareDenyNone), EFOpenError);
    }
    {
        TFileStream denyWrite(path, fmOpenRead | fmShareDenyWrite);
        // Another reader that allows the first one's reading may open it ...
        TFileStream reader(path, fmOpenRead | fmShareDenyWrite);
        // ... a writer may not.
        EXPECT_THROW(TFileStream(path, fmOpenWrite | fmShareDenyNone), EFOpenError);
    }
    {
        TFileStream shared(path, fmOpenReadWrite | fmShareDenyNone);
        TFileStream other(path, fmOpenReadWrite | fmShareDenyNone);
        other.Seek(0, soEnd);
        // Two handles that share everything see each other's writes: the 4 bytes plus "XY" make 6,
        // and Seek(-2, soEnd) lands on 4, where "XY" begins.
        other.WriteBuffer("XY", 2);
        EXPECT_EQ(6, shared.Size());
        EXPECT_EQ(4, shared.Seek(-2, soEnd));
        char xy[2];
        shared.ReadBuffer(xy, 2);
        EXPECT_EQ('X', xy[0]);
    }
    // fmCreate truncates an existing file.
    {
        TFileStream again(path, fmCreate);
    }
    EXPECT_EQ(0, FileSizeOf(path));
}

TEST(Streams, MemoryStreamSavesAndLoadsFiles) {
    ScratchDir dir;
    TStringStream text("line one\r\nline two");
    text.SaveToFile(dir / L"t.txt");
    TMemoryStream loaded;
    loaded.LoadFromFile(dir / L"t.txt");
    EXPECT_EQ(text.Size(), loaded.Size());
    // LoadFromFile leaves the position at 0, so the loaded data can be read from its start.
    EXPECT_EQ(0, loaded.Position());
    EXPECT_EQ(0, memcmp(loaded.Memory(), "line one", 8));
}

TEST(Streams, ResourceStreamReadsRcDataOfTheProgram) {
    TResourceStream byName(GetModuleHandleW(nullptr), L"BLOB", RT_RCDATA);
    std::string bytes(static_cast<size_t>(byName.Size()), '\0');
    byName.ReadBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
    EXPECT_EQ("RCDATA-CONTENT-0123456789", bytes);
    EXPECT_THROW(byName.WriteBuffer("x", 1), EStreamError);

    // The resource with id 42 must have the same size as the one named BLOB.
    TResourceStream byId(GetModuleHandleW(nullptr), 42, RT_RCDATA);
    EXPECT_EQ(byName.Size(), byId.Size());
    try {
        TResourceStream missing(GetModuleHandleW(nullptr), L"NOPE", RT_RCDATA);
        FAIL();
    } catch (const EResNotFound& e) {
        // A missing resource raises EResNotFound, and the message names the resource.
        EXPECT_EQ(L"Resource NOPE not found", e.Message());
    }
}
