// The reader against crafted archives: offsets and sizes beyond the stream,
// deep and blocked folder names, directories rebuilt from local headers,
// "." name parts, archives that must not be written by reading them, and the
// error code each kind of damage reports.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "tests/support/Scratch.h"
#include "tests/zip/TestZip.h"
#include "zip/ZipArchiver.h"
#include "zip/ZipCrypto.h"

using namespace zc;
using testzip::Entry;
using testzip::NativeErrorOf;
using testzip::Patch16;
using testzip::Patch32;

namespace {

std::string Zip64OffsetBlock(uint64_t offset) {
    std::string b;
    testzip::Put<uint16_t>(b, 0x0001);
    testzip::Put<uint16_t>(b, 8);
    testzip::Put<uint64_t>(b, offset);
    return b;
}

uint32_t Crc(const std::string& s) {
    return static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(s.data()), static_cast<uInt>(s.size())));
}

struct Failures {
    std::vector<std::pair<std::wstring, int>> seen;
    void OnFailure(TObject*, const std::wstring& name, TZcProcessOperation, int native, int, const std::wstring&,
                   TZcAction& action) {
        seen.emplace_back(name, native);
        action = fxaIgnore;
    }
    int CodeOf(const std::wstring& name) const {
        for (const auto& [n, code] : seen)
            if (n == name) return code;
        return 0;
    }
};

struct Opened {
    TMemoryStream stream;
    TZipArchiver arc;
    TZcScriptedDialogs dialogs;
    Failures failures;
    explicit Opened(const std::string& bytes, bool openCorrupted = true) {
        arc.Dialogs = &dialogs;
        arc.OnProcessFileFailure = TZcProcessFileFailureEvent::Of<&Failures::OnFailure>(&failures);
        arc.SetOpenCorruptedArchives(openCorrupted);
        testzip::Fill(stream, bytes);
        arc.OpenArchive(&stream, false);
    }
    std::string Bytes() {
        return std::string(static_cast<const char*>(stream.Memory()), static_cast<size_t>(stream.Size()));
    }
    // The native error of extracting one item, 0 when it came out.
    int ExtractError(const std::wstring& name, std::string* text = nullptr) {
        try {
            std::string s;
            arc.ExtractToString(name, s);
            if (text) *text = s;
            return 0;
        } catch (const EZcException& e) {
            return e.NativeError;
        }
    }
};

// A memory stream that counts the bytes read from it.
class CountingStream : public TMemoryStream {
public:
    int32_t Read(void* buffer, int32_t count) override {
        int32_t n = TMemoryStream::Read(buffer, count);
        if (n > 0) bytesRead += n;
        return n;
    }
    int64_t bytesRead = 0;
};

// A local header with the descriptor flag and zero sizes, its stored data,
// and (when given) a data descriptor behind the data. No directory follows.
void AppendStreamedEntry(std::string& out, const std::string& name, const std::string& data, bool descriptor,
                         uint32_t descriptorCrc = 0) {
    testzip::Put<uint32_t>(out, 0x04034B50);
    testzip::Put<uint16_t>(out, 20);
    testzip::Put<uint16_t>(out, 0x0008);
    testzip::Put<uint16_t>(out, 0);
    testzip::Put<uint16_t>(out, 0x6000);
    testzip::Put<uint16_t>(out, 0x5221);
    testzip::Put<uint32_t>(out, 0);
    testzip::Put<uint32_t>(out, 0);
    testzip::Put<uint32_t>(out, 0);
    testzip::Put<uint16_t>(out, static_cast<uint16_t>(name.size()));
    testzip::Put<uint16_t>(out, 0);
    out += name + data;
    if (descriptor) {
        testzip::Put<uint32_t>(out, 0x08074B50);
        testzip::Put<uint32_t>(out, descriptorCrc);
        testzip::Put<uint32_t>(out, static_cast<uint32_t>(data.size()));
        testzip::Put<uint32_t>(out, static_cast<uint32_t>(data.size()));
    }
}

// A stored item under the traditional cipher, as a writer makes it.
Entry EncryptedEntry(const std::string& name, const std::string& plain, const std::string& password) {
    const uint32_t crc = Crc(plain);
    std::string bytes(12, '\0');
    for (int i = 0; i < 10; ++i) bytes[i] = static_cast<char>(i * 37 + 11);
    bytes[10] = static_cast<char>(crc >> 16);
    bytes[11] = static_cast<char>(crc >> 24);
    bytes += plain;
    ZipKeys keys;
    ZipKeysInit(password, keys);
    ZipEncryptRange(bytes.size(), 0, reinterpret_cast<uint8_t*>(bytes.data()), keys);
    Entry e{name, bytes, false};
    e.flags = 0x0001;
    e.crc = crc;
    e.declaredSize = static_cast<int64_t>(plain.size());
    return e;
}

}  // namespace

// An offset from a zip64 block at 2^63 or more once became a negative
// position, and the prefix search then copied the rest of the stream into its
// fixed buffer. Every offset is now held against the stream's size first.
TEST(ZipHostile, OffsetsBeyondTheStreamAreCheckedBeforeUse) {
    const std::string data(4 << 20, 'z');  // enough behind the buffer to fault when copied
    for (uint64_t offset : {0x8000000000000000ull, 0x8000000000000010ull, 0xFFFFFFFFFFFFFFFFull, 0x100000000ull}) {
        Entry distant{"far.bin", data, false};
        distant.extra = Zip64OffsetBlock(offset);
        testzip::Built b = testzip::Build({distant});
        Patch32(b.bytes, b.central[0] + 42, 0xFFFFFFFF);
        Opened o(b.bytes);
        EXPECT_EQ(o.arc.DirManager()->StubSize, 0) << std::hex << offset;
        EXPECT_EQ(o.ExtractError(L"far.bin"), kZcBadSizeOrChecksum) << std::hex << offset;
    }
}

// A compressed size near 2^64 must not wrap the end of the item's data round
// to a small number.
TEST(ZipHostile, HugeCompressedSizeIsCutToTheData) {
    Entry e{"a.txt", "some text for the item"};
    std::string block;
    testzip::Put<uint16_t>(block, 0x0001);
    testzip::Put<uint16_t>(block, 16);
    testzip::Put<uint64_t>(block, 22);                     // uncompressed
    testzip::Put<uint64_t>(block, 0xFFFFFFFFFFFFFFF0ull);  // compressed
    e.extra = block;
    testzip::Built b = testzip::Build({e});
    Patch32(b.bytes, b.central[0] + 20, 0xFFFFFFFF);
    Patch32(b.bytes, b.central[0] + 24, 0xFFFFFFFF);
    Opened o(b.bytes);
    std::string text;
    EXPECT_EQ(o.ExtractError(L"a.txt", &text), 0);
    EXPECT_EQ(text, "some text for the item");
}

// Folder creation once recursed per path part with two copies of the path
// per level: a few thousand levels ended the process. It is iterative now, a
// file in the way is a folder error (20), and a name past the system's
// longest path is refused by itself (61).
TEST(ZipHostile, DeepBlockedAndOverlongFolderNames) {
    ScratchDir dir(L"deep");
    std::string deep = "blocker/";
    for (int i = 0; i < 12500; ++i) deep += "a/";
    std::string overlong;
    for (int i = 0; i < 16400; ++i) overlong += "d/";
    std::string nested;
    for (int i = 0; i < 20; ++i) nested += "n/";
    Opened o(
        testzip::Build({Entry{deep + "x.txt", "deep"}, Entry{"blocker/x.txt", "blocked"},
                        Entry{overlong + "x.txt", "long"}, Entry{nested + "fine.txt", "fine"}, Entry{"ok.txt", "ok"}})
            .bytes);
    testzip::WriteFileBytes(dir / L"blocker", "a file where a folder should go");
    o.arc.SetBaseDir(dir.path());
    o.arc.ExtractFiles(L"*.*", 511, L"");
    std::wstring deepName(deep.begin(), deep.end()), overlongName(overlong.begin(), overlong.end());
    for (auto& c : deepName) c = c == L'/' ? L'\\' : c;
    for (auto& c : overlongName) c = c == L'/' ? L'\\' : c;
    EXPECT_EQ(o.failures.CodeOf(deepName + L"x.txt"), kZcCannotCreateFolder);
    EXPECT_EQ(o.failures.CodeOf(L"blocker\\x.txt"), kZcCannotCreateFolder);
    EXPECT_EQ(o.failures.CodeOf(overlongName + L"x.txt"), kZcNameTooLong);
    EXPECT_EQ(o.failures.seen.size(), 3u);
    std::wstring nestedPath;
    for (int i = 0; i < 20; ++i) nestedPath += L"n\\";
    EXPECT_EQ(testzip::ReadFileBytes(dir / (nestedPath + L"fine.txt")), "fine");
    EXPECT_EQ(testzip::ReadFileBytes(dir / L"ok.txt"), "ok");
    EXPECT_EQ(testzip::ReadFileBytes(dir / L"blocker"), "a file where a folder should go");
    testzip::EmptyFolder(dir.path());
}

// Replacing a file goes through a temporary file beside it. Its name was
// once made in a fixed buffer of the system's short path length, which a
// folder 150 levels deep overran.
TEST(ZipHostile, ReplacingAFileDeepDown) {
    ScratchDir dir(L"deeprep");
    std::string deep;
    for (int i = 0; i < 150; ++i) deep += "d/";
    Opened first(testzip::Build({Entry{deep + "x.txt", "first"}}).bytes);
    first.arc.SetBaseDir(dir.path());
    first.arc.ExtractFiles(L"*.*", 511, L"");
    Opened second(testzip::Build({Entry{deep + "x.txt", "second"}}).bytes);
    second.arc.SetBaseDir(dir.path());
    second.arc.ExtractFiles(L"*.*", 511, L"");
    EXPECT_TRUE(first.failures.seen.empty());
    EXPECT_TRUE(second.failures.seen.empty());
    std::wstring path;
    for (int i = 0; i < 150; ++i) path += L"d\\";
    EXPECT_EQ(testzip::ReadFileBytes(dir / (path + L"x.txt")), "second");
    EXPECT_EQ(testzip::Listing(dir / path), std::vector<std::wstring>{L"x.txt"});  // no temporary file left
    testzip::EmptyFolder(dir.path());
}

// The rebuild once searched to the end of the file for every entry's data
// descriptor: quadratic in the number of entries. One forward pass reads the
// stream about once, whatever the count.
TEST(ZipHostile, RebuildReadsTheStreamInOnePass) {
    std::string bytes;
    const int count = 20000;
    for (int i = 0; i < count; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "f%05d", i);
        AppendStreamedEntry(bytes, name, "", false);
    }
    CountingStream stream;
    testzip::Fill(stream, bytes);
    stream.bytesRead = 0;
    TZipArchiver arc;
    arc.OpenArchive(&stream, false);
    EXPECT_EQ(arc.DirManager()->CDir->Count(), count);
    EXPECT_TRUE(arc.DirectoryRebuilt());
    EXPECT_LE(stream.bytesRead, 4 * static_cast<int64_t>(bytes.size()));
    EXPECT_EQ(arc.DirManager()->CDir->ItemPtr(count - 1)->Name, L"f19999");
}

// The prefix search goes over a stretch where every fourth byte starts a
// local-header signature: each hit is checked from the scan's buffer, so the
// stream is still read about once.
TEST(ZipHostile, PrefixSearchThroughSignaturesReadsTheStreamOnce) {
    std::string prefix;
    for (int i = 0; i < 100000; ++i) prefix += std::string("PK\x03\x04", 4);
    const std::string bytes = testzip::Build({Entry{"a.txt", "alpha"}}, {}, prefix, false).bytes;
    CountingStream stream;
    testzip::Fill(stream, bytes);
    stream.bytesRead = 0;
    TZipArchiver arc;
    arc.OpenArchive(&stream, false);
    EXPECT_EQ(arc.DirManager()->StubSize, static_cast<int64_t>(prefix.size()));
    EXPECT_LE(stream.bytesRead, 3 * static_cast<int64_t>(bytes.size()));
    std::string text;
    arc.ExtractToString(L"a.txt", text);
    EXPECT_EQ(text, "alpha");
}

// Each entry takes the first data descriptor after its local header, as the
// search per entry did: the second entry has none of its own.
TEST(ZipHostile, RebuildTakesTheNextDescriptor) {
    std::string bytes;
    AppendStreamedEntry(bytes, "one.txt", "first", true, Crc("first"));
    AppendStreamedEntry(bytes, "two.txt", "", false);
    AppendStreamedEntry(bytes, "three.txt", "third!", true, Crc("third!"));
    Opened o(bytes);
    ASSERT_EQ(o.arc.DirManager()->CDir->Count(), 3);
    const TDirItem& one = *o.arc.DirManager()->CDir->ItemPtr(0);
    const TDirItem& two = *o.arc.DirManager()->CDir->ItemPtr(1);
    const TDirItem& three = *o.arc.DirManager()->CDir->ItemPtr(2);
    EXPECT_EQ(one.CentralDir.compSize, 5u);
    EXPECT_EQ(one.CentralDir.crc32, Crc("first"));
    EXPECT_EQ(two.CentralDir.compSize, 6u);
    EXPECT_EQ(three.CentralDir.compSize, 6u);
    EXPECT_EQ(three.CentralDir.crc32, Crc("third!"));
    std::string text;
    EXPECT_EQ(o.ExtractError(L"one.txt", &text), 0);
    EXPECT_EQ(text, "first");
    EXPECT_EQ(o.ExtractError(L"three.txt", &text), 0);
    EXPECT_EQ(text, "third!");
}

// Archivers that write "./" in front of names: the "." part is dropped, the
// parent part and the other hostile forms stay refused.
TEST(ZipHostile, DotPartsAreDroppedParentPartsRefused) {
    ScratchDir dir(L"dots");
    Opened o(testzip::Build({Entry{"./a.txt", "a"}, Entry{"./docs/b.txt", "b"}, Entry{"docs/./c.txt", "c"},
                             Entry{".//d.txt", "d"}, Entry{"./../up.txt", "up"}, Entry{"./. ./x.txt", "x"}})
                 .bytes);
    o.arc.SetBaseDir(dir.path());
    o.arc.ExtractFiles(L"*.*", 511, L"");
    EXPECT_EQ(testzip::ReadFileBytes(dir / L"a.txt"), "a");
    EXPECT_EQ(testzip::ReadFileBytes(dir / L"docs\\b.txt"), "b");
    EXPECT_EQ(testzip::ReadFileBytes(dir / L"docs\\c.txt"), "c");
    EXPECT_EQ(testzip::ReadFileBytes(dir / L"d.txt"), "d");
    std::set<std::wstring> refused;
    for (const auto& [name, code] : o.failures.seen) {
        EXPECT_EQ(code, kZcCannotCreateFile) << name;
        refused.insert(name);
    }
    EXPECT_EQ(refused, (std::set<std::wstring>{L".\\..\\up.txt", L".\\. .\\x.txt"}));
    EXPECT_FALSE(testzip::Exists(dir / L"..\\up.txt"));
}

// Device names open the device in any folder: an item named CON or
// docs/nul.txt would be written to the console or nowhere, not into the target.
TEST(ZipHostile, DeviceNamesAreRefused) {
    ScratchDir dir(L"devices");
    Opened o(testzip::Build({Entry{"CON", "console"}, Entry{"docs/nul.txt", "null"}, Entry{"com1.log", "port"},
                             Entry{"ok.txt", "ok"}})
                 .bytes);
    o.arc.SetBaseDir(dir.path());
    o.arc.ExtractFiles(L"*.*", 511, L"");
    EXPECT_EQ(o.failures.CodeOf(L"CON"), kZcCannotCreateFile);
    EXPECT_EQ(o.failures.CodeOf(L"docs\\nul.txt"), kZcCannotCreateFile);
    EXPECT_EQ(o.failures.CodeOf(L"com1.log"), kZcCannotCreateFile);
    EXPECT_EQ(o.failures.seen.size(), 3u);
    EXPECT_EQ(testzip::Listing(dir.path()), std::vector<std::wstring>{L"ok.txt"});
}

// An entry whose local-header offset is the file's length once made the
// prefix as long as the file, and closing took the archive for a new one and
// appended a directory. Reading never writes.
TEST(ZipHostile, OpeningAndClosingNeverWrites) {
    testzip::Built b = testzip::Build({Entry{"a.txt", "alpha"}});
    Patch32(b.bytes, b.central[0] + 42, static_cast<uint32_t>(b.bytes.size()));
    {
        Opened o(b.bytes);
        EXPECT_EQ(o.ExtractError(L"a.txt"), kZcBadSizeOrChecksum);
        o.arc.CloseArchive();
        EXPECT_EQ(o.Bytes(), b.bytes);
    }
    ScratchDir dir(L"nowrite");
    testzip::WriteFileBytes(dir / L"a.zip", b.bytes);
    TZipArchiver arc;
    arc.SetFileName(dir / L"a.zip");
    arc.OpenArchive();
    EXPECT_EQ(arc.OpenMode(), kOpenReadWrite);
    TZcArchiveItem f;
    EXPECT_TRUE(arc.FindFirst(L"*.*", f, 511, L""));
    arc.CloseArchive();
    EXPECT_EQ(testzip::ReadFileBytes(dir / L"a.zip"), b.bytes);
}

// A "version needed" of the alternative container's value turned the CRC
// check off in ordinary zip archives too.
TEST(ZipHostile, VersionFieldDoesNotTurnOffTheCrcCheck) {
    for (uint16_t version : {uint16_t{20}, uint16_t{0x4114}, uint16_t{0xFFFF}}) {
        Entry stored{"s.bin", "stored and damaged", false};
        stored.version = version;
        stored.badCrc = true;
        Entry deflated{"d.bin", "deflated and damaged"};
        deflated.version = version;
        deflated.badCrc = true;
        Opened o(testzip::Build({stored, deflated}).bytes);
        EXPECT_EQ(o.ExtractError(L"s.bin"), kZcBadSizeOrChecksum) << version;
        EXPECT_EQ(o.ExtractError(L"d.bin"), kZcBadSizeOrChecksum) << version;
    }
}

// Damage that the rebuild repairs still opens (the default), and the caller
// can tell.
TEST(ZipHostile, RebuiltDirectoryIsReported) {
    testzip::Built b = testzip::Build({Entry{"a.txt", "alpha"}, Entry{"b.txt", "beta"}});
    std::string countLies = b.bytes;
    Patch16(countLies, countLies.size() - 22 + 8, 5);
    Patch16(countLies, countLies.size() - 22 + 10, 5);
    std::string dirDamaged = b.bytes;
    Patch32(dirDamaged, b.central[1], 0x12345678);
    struct Case {
        const char* what;
        std::string bytes;
        bool rebuilt;
    } cases[] = {
        {"intact", b.bytes, false},
        {"truncated", b.bytes.substr(0, b.bytes.size() - 30), true},
        {"no directory", b.bytes.substr(0, b.dirStart), true},
        {"count lies", countLies, true},
        {"entry damaged", dirDamaged, true},
    };
    for (const Case& c : cases) {
        Opened o(c.bytes);
        EXPECT_EQ(o.arc.DirectoryRebuilt(), c.rebuilt) << c.what;
        EXPECT_EQ(o.arc.DirManager()->CDir->Count(), 2) << c.what;
        std::string text;
        EXPECT_EQ(o.ExtractError(L"b.txt", &text), 0) << c.what;
        EXPECT_EQ(text, "beta") << c.what;
        o.arc.CloseArchive();
        EXPECT_FALSE(o.arc.DirectoryRebuilt()) << c.what;
    }
}

// Each kind of damage reports the most specific code of the error table.
TEST(ZipHostile, ErrorsSayWhatWentWrong) {
    Entry badCrc{"crc.txt", "checksum"};
    badCrc.badCrc = true;
    Entry aes{"aes.txt", std::string(40, 'x'), false};
    aes.flags = 0x0001;
    aes.method = 99;
    aes.extra = std::string(
        "\x01\x99\x07\x00\x02\x00"
        "AE"
        "\x03\x08\x00",
        11);
    Entry otherVolume{"vol.txt", "on disk two"};
    otherVolume.diskNumberStart = 1;
    Opened o(testzip::Build({badCrc, aes, otherVolume, Entry{"ok.txt", "fine"}}).bytes);
    o.arc.SetPassword("pw");
    EXPECT_EQ(o.ExtractError(L"crc.txt"), kZcBadSizeOrChecksum);
    // An AES item whose salt and verifier are noise: the one password tried
    // fails (or its code does), and the item reads as damaged.
    o.arc.SetSuppressPasswordEvent(true);
    EXPECT_EQ(o.ExtractError(L"aes.txt"), kZcBadSizeOrChecksum);
    o.arc.SetSuppressPasswordEvent(false);
    EXPECT_EQ(o.ExtractError(L"vol.txt"), kZcOpenAborted);
    EXPECT_EQ(o.ExtractError(L"ok.txt"), 0);
}

// The last volume of a set names another disk in its end record; taken for a
// whole archive it would be half extracted. From a stream it is refused; as a
// file without its first volume beside it, it is the last disk of a spanned
// set, whose other disks are asked for.
TEST(ZipHostile, LastVolumeOfASplitSetIsRefused) {
    testzip::Built b = testzip::Build({Entry{"a.txt", "alpha"}});
    std::string last = b.bytes;
    const size_t end = last.size() - 22;
    Patch16(last, end + 4, 1);  // this disk
    Patch16(last, end + 6, 1);  // the disk where the directory starts
    for (bool openCorrupted : {true, false}) {
        EXPECT_EQ(NativeErrorOf([&] { Opened o(last, openCorrupted); }), kZcMultiVolumeCustomStream) << openCorrupted;
        ScratchDir dir(L"lastvol");
        testzip::WriteFileBytes(dir / L"set.zip", last);
        TZcScriptedDialogs dialogs;
        TZipArchiver arc;
        arc.Dialogs = &dialogs;
        arc.SetOpenCorruptedArchives(openCorrupted);
        arc.SetFileName(dir / L"set.zip");
        arc.OpenArchive();
        EXPECT_EQ(arc.SpanningMode(), smSpanning);
        std::string text;
        EXPECT_EQ(NativeErrorOf([&] { arc.ExtractToString(L"a.txt", text); }), kZcOpenAborted) << openCorrupted;
        EXPECT_EQ(dialogs.Asked, std::vector<std::wstring>{L"Please insert the first disk"});
        arc.CloseArchive();
        EXPECT_EQ(testzip::ReadFileBytes(dir / L"set.zip"), last);
    }
}

// Finding and tagging on a closed archive once dereferenced a missing
// directory.
TEST(ZipHostile, FindingOnAClosedArchiveRaisesNotOpen) {
    TZipArchiver arc;
    TZcArchiveItem f;
    int index = 0;
    EXPECT_EQ(NativeErrorOf([&] { arc.FindFirst(L"*.*", f, 511, L""); }), kZcNotActive);
    EXPECT_EQ(NativeErrorOf([&] { arc.FindFirst(f); }), kZcNotActive);
    EXPECT_EQ(NativeErrorOf([&] { arc.FindNext(f); }), kZcNotActive);
    EXPECT_EQ(NativeErrorOf([&] { arc.FindItemByName(L"a.txt", index); }), kZcNotActive);
    EXPECT_EQ(NativeErrorOf([&] { arc.TagAllItems(); }), kZcNotActive);
    EXPECT_EQ(NativeErrorOf([&] { arc.TagMatchingItems(L"*.*", 511, L""); }), kZcNotActive);
}

namespace {
struct PasswordCounter {
    int asked = 0;
    void OnPassword(TObject*, const std::wstring&, std::string&, bool& skip) {
        ++asked;
        skip = true;
    }
};
}  // namespace

// While the password event is suppressed a wrong password is tried once and
// the item fails; nobody is asked.
TEST(ZipHostile, SuppressedPasswordEventTriesOnce) {
    const std::string bytes = testzip::Build({EncryptedEntry("s.txt", "secret text", "pw")}).bytes;
    for (bool suppress : {false, true}) {
        Opened o(bytes);
        PasswordCounter counter;
        o.arc.OnPassword = TZcOnPasswordEvent::Of<&PasswordCounter::OnPassword>(&counter);
        o.arc.SetSuppressPasswordEvent(suppress);
        o.arc.SetPassword("wrong");
        EXPECT_EQ(o.ExtractError(L"s.txt"), suppress ? kZcBadSizeOrChecksum : 0) << suppress;
        EXPECT_EQ(counter.asked, suppress ? 0 : 1) << suppress;
        o.arc.SetPassword("pw");
        std::string text;
        EXPECT_EQ(o.ExtractError(L"s.txt", &text), 0) << suppress;
        EXPECT_EQ(text, "secret text") << suppress;
    }
}

// The base archiver opens the alternative container by its own end record,
// without the damaged-archive option.
TEST(ZipHostile, AlternativeContainerHasItsEndRecord) {
    Entry a{"a.txt", "alpha"};
    a.version = 0x4114;
    Entry b{"b.txt", "beta", false};
    b.version = 0x4114;
    testzip::Built built = testzip::Build({a, b});
    for (uint32_t off : built.offsets) Patch32(built.bytes, off, 0x05045C61);
    for (uint32_t off : built.central) Patch32(built.bytes, off, 0x03025C61);
    Patch32(built.bytes, built.bytes.size() - 22, 0x06054141);
    ScratchDir dir(L"alt");
    testzip::WriteFileBytes(dir / L"alt.bin", built.bytes);
    TZcBaseArchiver arc;
    arc.SetOpenCorruptedArchives(false);
    arc.SetFileName(dir / L"alt.bin");
    arc.OpenArchive();
    EXPECT_FALSE(arc.DirManager()->ZipEndRecord);
    EXPECT_FALSE(arc.DirectoryRebuilt());
    EXPECT_EQ(arc.FileCount(), 2);
    std::string text;
    arc.ExtractToString(L"b.txt", text);
    EXPECT_EQ(text, "beta");
    arc.ExtractToString(L"a.txt", text);
    EXPECT_EQ(text, "alpha");
    arc.CloseArchive();
    EXPECT_EQ(testzip::ReadFileBytes(dir / L"alt.bin"), built.bytes);
}
