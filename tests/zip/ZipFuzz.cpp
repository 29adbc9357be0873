// A small mutation fuzzer for the zip reader. Seeds are well-formed archives
// and the crafted ones that once broke the reader; each run mutates the
// record headers (bit flips, boundary values in 16-, 32- and 64-bit fields,
// truncation, duplicated and spliced chunks), then opens, lists and extracts
// the result into a scratch folder. It fails on a crash, a hang (watchdog),
// an exception other than the reader's own, a file written outside the
// extraction folder, or a change to the input archive.
//
// VX_ZIP_FUZZ_ITERATIONS (default 200, what CI runs) and VX_ZIP_FUZZ_SEED
// (default 1) change the run, VX_ZIP_FUZZ_FROM skips the inputs before that
// iteration (to repeat one); a failing input is kept as
// zip_fuzz_failure_<iteration>.zip in the current folder.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "tests/support/Scratch.h"
#include "tests/zip/TestZip.h"
#include "zip/ZipArchiver.h"
#include "zip/ZipCrypto.h"

using namespace zc;
using testzip::Entry;
using testzip::Patch16;
using testzip::Patch32;

namespace {

// Returns fallback when the variable is missing (GetEnvironmentVariableW gives 0) or when its
// value needs 32 or more characters (the call then returns the size needed). Text that is not a
// number reads as 0 through _wtoi.
int EnvInt(const wchar_t* name, int fallback) {
    wchar_t buf[32];
    DWORD n = GetEnvironmentVariableW(name, buf, 32);
    if (n == 0 || n >= 32) return fallback;
    return _wtoi(buf);
}

// Builds a zip64 extra block: header ID 1, a data size of 8 bytes per value, then each value as
// 64-bit little-endian. For {16, 0} that is 4 + 16 = 20 bytes.
std::string Zip64Extra(const std::vector<uint64_t>& values) {
    std::string b;
    testzip::Put<uint16_t>(b, 0x0001);
    testzip::Put<uint16_t>(b, static_cast<uint16_t>(8 * values.size()));
    for (uint64_t v : values) testzip::Put<uint64_t>(b, v);
    return b;
}

// Writes only local headers, with no central directory or end record, so the reader must find the
// items by scanning. Each header sets general-purpose bit 3 (0x0008) with method 0 and a zero CRC
// and sizes, leaving those to a data descriptor after the data.
std::string StreamedEntries() {
    std::string out;
    for (int i = 0; i < 3; ++i) {
        std::string name = "s" + std::to_string(i) + ".txt", data = std::string(10 + i, static_cast<char>('k' + i));
        testzip::Put<uint32_t>(out, 0x04034B50);
        testzip::Put<uint16_t>(out, 20);
        testzip::Put<uint16_t>(out, 0x0008);
        testzip::Put<uint16_t>(out, 0);
        testzip::Put<uint16_t>(out, 0x6000);
        testzip::Put<uint16_t>(out, 0x5221);
        for (int k = 0; k < 3; ++k) testzip::Put<uint32_t>(out, 0);
        testzip::Put<uint16_t>(out, static_cast<uint16_t>(name.size()));
        testzip::Put<uint16_t>(out, 0);
        out += name + data;
        // The middle item gets no descriptor, so its data runs straight into the next local
        // header.
        if (i != 1) {
            testzip::Put<uint32_t>(out, 0x08074B50);
            // The CRC-32 starts from all ones and is inverted at the end. Compressed and
            // uncompressed sizes match because the data is stored.
            testzip::Put<uint32_t>(out, ~CRC32Update(0xFFFFFFFF, data.data(), data.size()));
            testzip::Put<uint32_t>(out, static_cast<uint32_t>(data.size()));
            testzip::Put<uint32_t>(out, static_cast<uint32_t>(data.size()));
        }
    }
    return out;
}

// Builds the corpus every mutated input starts from: plain, prefixed, zip64, streamed,
// extra-block, encrypted and repair-case archives.
std::vector<std::string> Seeds() {
    std::vector<std::string> seeds;
    Entry folder{"docs/", "", false};
    // 0x10 is the directory attribute, so this empty item is a folder.
    folder.attr = 0x10;
    Entry commented{"docs/c.txt", std::string(300, 'c')};
    commented.comment = "entry comment";
    testzip::Built plain = testzip::Build(
        {Entry{"a.txt", std::string(2000, 'a') + "tail"}, folder, commented, Entry{"s.bin", "stored bytes", false}},
        "archive comment");
    seeds.push_back(plain.bytes);
    seeds.push_back(testzip::Build({Entry{"x.txt", "x"}}, {}, "MZ" + std::string(300, 'S'), false).bytes);
    seeds.push_back(testzip::Build({Entry{"y.txt", "y"}}, {}, "MZ" + std::string(300, 'S'), true).bytes);
    // Sizes through zip64 blocks, and zip64 end records.
    Entry big{"z64.txt", "zip64 sized item"};
    big.extra = Zip64Extra({16, 0});
    testzip::Built z64 = testzip::Build({big, Entry{"n.txt", "n"}});
    // Offset 24 of a central header is the uncompressed size. Saturating it makes the reader take
    // the size from the zip64 block, which carries 16, the length of "zip64 sized item".
    Patch32(z64.bytes, z64.central[0] + 24, 0xFFFFFFFF);
    // With no archive comment the end record is the last 22 bytes, so the central directory runs
    // from dirStart up to here.
    const size_t end = z64.bytes.size() - 22;
    // A 56-byte zip64 end record for 2 items follows; its size field, 44, counts the bytes after
    // its first 12. A 20-byte locator comes after it, and its offset, end, points at that record
    // once it is inserted before the classic end record.
    std::string rec;
    testzip::Put<uint32_t>(rec, 0x06064B50);
    testzip::Put<uint64_t>(rec, 44);
    testzip::Put<uint16_t>(rec, 45);
    testzip::Put<uint16_t>(rec, 45);
    testzip::Put<uint32_t>(rec, 0);
    testzip::Put<uint32_t>(rec, 0);
    testzip::Put<uint64_t>(rec, 2);
    testzip::Put<uint64_t>(rec, 2);
    testzip::Put<uint64_t>(rec, end - z64.dirStart);
    testzip::Put<uint64_t>(rec, z64.dirStart);
    testzip::Put<uint32_t>(rec, 0x07064B50);
    testzip::Put<uint32_t>(rec, 0);
    testzip::Put<uint64_t>(rec, end);
    testzip::Put<uint32_t>(rec, 1);
    // Unlike WithZip64EndRecords in the fixture, the classic end record keeps its real values, so
    // both end records agree.
    seeds.push_back(z64.bytes.substr(0, end) + rec + z64.bytes.substr(end));
    seeds.push_back(StreamedEntries());
    // A Unicode name block and an unknown block.
    std::wstring uname = L"\u00DCn\u00EFc\u00F6d\u00E9.txt";
    std::string block("\x4E\x55", 2);
    testzip::Put<uint16_t>(block, static_cast<uint16_t>(8 + 2 * uname.size()));
    block += "NUCX";
    testzip::Put<uint32_t>(block, static_cast<uint32_t>(uname.size()));
    block.append(reinterpret_cast<const char*>(uname.data()), 2 * uname.size());
    Entry named{"u.txt", "unicode"};
    named.extra = block + std::string("\xFE\xCA\x02\x00zz", 6);
    seeds.push_back(testzip::Build({named}).bytes);
    // A traditionally encrypted item (the fuzzer's password is "pw").
    const std::string plainText = "secret";
    // A 12-byte encryption header of filler. Its last two bytes take the top two bytes of the
    // plaintext CRC, which readers compare after decrypting the header to check the password.
    std::string enc(12, '\x5A');
    const uint32_t crc = ~CRC32Update(0xFFFFFFFF, plainText.data(), plainText.size());
    enc[10] = static_cast<char>(crc >> 16);
    enc[11] = static_cast<char>(crc >> 24);
    enc += plainText;
    ZipKeys keys;
    ZipKeysInit("pw", keys);
    // The header and text are encrypted as one run with keys set from "pw". That gives 18 stored
    // bytes, while the declared size stays 6, the plaintext length.
    ZipEncryptRange(enc.size(), 0, reinterpret_cast<uint8_t*>(enc.data()), keys);
    Entry crypt{"e.txt", enc, false};
    crypt.flags = 1;
    crypt.crc = crc;
    crypt.declaredSize = static_cast<int64_t>(plainText.size());
    seeds.push_back(testzip::Build({crypt}).bytes);

    // The crafted inputs of the reader's repairs.
    Entry distant{"far.bin", std::string(70000, 'f'), false};
    // A single zip64 value, so it is read as the local header offset once offset 42, the central
    // header's offset field, is saturated. The value has its top bit set: far past the file, and
    // negative if read as signed.
    distant.extra = Zip64Extra({0x8000000000000000ull});
    testzip::Built farBuilt = testzip::Build({distant});
    Patch32(farBuilt.bytes, farBuilt.central[0] + 42, 0xFFFFFFFF);
    seeds.push_back(farBuilt.bytes);
    // A path nested 150 folders deep under "./blocker/", beside "./" and "../" names and a plain
    // file named blocker that clashes with the folder. These exercise path handling, names that
    // climb out, and a file where a folder is needed.
    std::string deep = "./blocker/";
    for (int i = 0; i < 150; ++i) deep += "a/";
    seeds.push_back(testzip::Build({Entry{deep + "x.txt", "deep"}, Entry{"./a.txt", "dot"}, Entry{"../up.txt", "up"},
                                    Entry{"blocker", "file"}})
                        .bytes);
    testzip::Built atEnd = testzip::Build({Entry{"a.txt", "alpha"}});
    // The local header offset points exactly at the end of the archive, where no header can be
    // read.
    Patch32(atEnd.bytes, atEnd.central[0] + 42, static_cast<uint32_t>(atEnd.bytes.size()));
    seeds.push_back(atEnd.bytes);
    Entry alt{"v.txt", "version field"};
    alt.version = 0x4114;
    alt.badCrc = true;
    Entry aes{"aes.txt", std::string(40, 'x'), false};
    aes.flags = 1;
    aes.method = 99;
    aes.extra = std::string(
        "\x01\x99\x07\x00\x02\x00"
        "AE"
        "\x03\x08\x00",
        11);
    Entry volume{"vol.txt", "disk two"};
    // Claims the item starts on a second volume of a set.
    volume.diskNumberStart = 1;
    seeds.push_back(testzip::Build({alt, aes, volume}).bytes);
    std::string last = testzip::Build({Entry{"l.txt", "last volume"}}).bytes;
    // Offsets 4 and 6 of the end record hold this disk's number and the number of the disk with
    // the central directory. Setting both to 1 makes the single file look like a later volume of a
    // spanned set.
    Patch16(last, last.size() - 22 + 4, 1);
    Patch16(last, last.size() - 22 + 6, 1);
    seeds.push_back(last);
    return seeds;
}

// Offsets and widths of the header fields worth boundary values, per record.
struct Field {
    // Byte offset from where the signature is found. For the zip64 extra block this means from its
    // two-byte header ID.
    size_t offset;
    // Width in bytes: 2, 4 or 8.
    int width;
};
struct Record {
    uint32_t signature;
    std::vector<Field> fields;
};
// Built once, on the first call. A field is patched wherever its signature's bytes appear, even by
// chance inside item data.
const std::vector<Record>& Records() {
    static const std::vector<Record> records = {
        {0x04034B50, {{4, 2}, {6, 2}, {8, 2}, {14, 4}, {18, 4}, {22, 4}, {26, 2}, {28, 2}}},
        {0x02014B50,
         {{6, 2}, {8, 2}, {10, 2}, {16, 4}, {20, 4}, {24, 4}, {28, 2}, {30, 2}, {32, 2}, {34, 2}, {38, 4}, {42, 4}}},
        {0x06054B50, {{4, 2}, {6, 2}, {8, 2}, {10, 2}, {12, 4}, {16, 4}, {20, 2}}},
        {0x06064B50, {{4, 8}, {16, 4}, {20, 4}, {24, 8}, {32, 8}, {40, 8}, {48, 8}}},
        {0x07064B50, {{4, 4}, {8, 8}, {16, 4}}},
        {0x08074B50, {{4, 4}, {8, 4}, {12, 4}}},
        {0x00000001, {{2, 2}, {4, 8}, {12, 8}}},  // a zip64 extra block (ID 1, size 2 bytes)
    };
    return records;
}

// Yields one mutated input per call from a deterministic mt19937 stream, so a seed and an
// iteration number fix the input. seeds_ is held by reference and must outlive the mutator.
class Mutator {
public:
    Mutator(uint32_t seed, const std::vector<std::string>& seeds) : rnd_(seed), seeds_(seeds) {}

    std::string Next() {
        // Copies a seed, so the corpus itself never changes.
        std::string s = seeds_[Below(seeds_.size())];
        const int steps = 1 + static_cast<int>(Below(4));
        // Runs one to four steps. A truncation to empty ends the loop early, since the other steps
        // need bytes.
        for (int i = 0; i < steps && !s.empty(); ++i) {
            switch (Below(6)) {
                case 0: FlipBit(s); break;
                case 1:
                case 2: BoundaryValue(s); break;
                // Truncates to any length from 0 up to the full size.
                case 3: s.resize(Below(s.size() + 1)); break;
                case 4: Duplicate(s); break;
                case 5: Splice(s); break;
            }
        }
        return s;
    }

private:
    // Returns 0 for n == 0 instead of taking a modulo by zero.
    size_t Below(size_t n) { return n ? static_cast<size_t>(rnd_() % n) : 0; }

    // Mostly inside a record header (its first 46 bytes), else anywhere.
    void FlipBit(std::string& s) {
        size_t at = Below(s.size());
        // Two times in three the bit lands within 46 bytes after some "PK"; otherwise it stays at
        // a random position.
        if (Below(3)) {
            std::vector<size_t> headers;
            for (size_t p = s.find("PK"); p != std::string::npos; p = s.find("PK", p + 1)) headers.push_back(p);
            // Clamped to the last byte, so a "PK" near the end cannot index past the string.
            if (!headers.empty()) at = std::min(s.size() - 1, headers[Below(headers.size())] + Below(46));
        }
        s[at] ^= static_cast<char>(1 << Below(8));
    }

    void BoundaryValue(std::string& s) {
        // A record header at random, then one of its fields.
        std::vector<std::pair<size_t, const Record*>> found;
        for (const Record& r : Records()) {
            // Searches for the signature's little-endian bytes. For the extra block only its first
            // two bytes, 01 00, are searched, and these also match many unrelated places.
            const std::string sig(reinterpret_cast<const char*>(&r.signature), r.signature == 1 ? 2 : 4);
            for (size_t at = s.find(sig); at != std::string::npos; at = s.find(sig, at + 1)) found.emplace_back(at, &r);
        }
        // With no known record in the input, a bit flip is done instead.
        if (found.empty()) return FlipBit(s);
        const auto& [at, record] = found[Below(found.size())];
        const Field& f = record->fields[Below(record->fields.size())];
        // A field that would run past the end, as in a truncated input, is left alone.
        if (at + f.offset + f.width > s.size()) return;
        // The largest value the field holds. Width 8 uses ~0 because shifting a 64-bit one by 64
        // is undefined. For width 2, top is 0xFFFF, and the choices include 0x7FFF and 0x8000 on
        // either side of the sign boundary.
        const uint64_t top = f.width == 8 ? ~0ull : (1ull << (8 * f.width)) - 1;
        const uint64_t choices[] = {0,
                                    1,
                                    top,
                                    top - 1,
                                    top >> 1,
                                    (top >> 1) + 1,
                                    s.size(),
                                    s.size() - at,
                                    static_cast<uint64_t>(rnd_()) & top,
                                    0x4114,
                                    46,
                                    30};
        // Masked to the width, so a value too big for the field wraps: a 70000-byte input written
        // to a 2-byte field gives 70000 & 0xFFFF = 4464.
        const uint64_t v = choices[Below(std::size(choices))] & top;
        // Copies the low bytes first, which is the field's little-endian order on a Windows host.
        std::memcpy(&s[at + f.offset], &v, static_cast<size_t>(f.width));
    }

    void Duplicate(std::string& s) {
        // from is below the size because the loop only runs on a non-empty string. len is 1 to 200
        // bytes, cut at the end of the string.
        const size_t from = Below(s.size()), len = std::min<size_t>(Below(200) + 1, s.size() - from);
        s.insert(Below(s.size() + 1), s.substr(from, len));
    }

    void Splice(std::string& s) {
        // Takes up to 400 bytes of a random seed and either inserts them or overwrites in place.
        // The overwritten span is clipped at the end of s, so an overwrite near the end still
        // grows the string.
        const std::string& other = seeds_[Below(seeds_.size())];
        if (other.empty()) return;
        const size_t from = Below(other.size()), len = std::min<size_t>(Below(400) + 1, other.size() - from);
        const size_t at = Below(s.size() + 1);
        if (Below(2))
            s.insert(at, other.substr(from, len));
        else
            s.replace(at, std::min(len, s.size() - at), other.substr(from, len));
    }

    std::mt19937 rnd_;
    const std::vector<std::string>& seeds_;
};

// Keeps the run free of prompts: every file failure is ignored and every password request is
// skipped, so only SetPassword supplies a password.
struct Quiet {
    void OnFailure(TObject*, const std::wstring&, TZcProcessOperation, int, int, const std::wstring&, TZcAction& a) {
        a = fxaIgnore;
    }
    void OnPassword(TObject*, const std::wstring&, std::string&, bool& skip) { skip = true; }
};

// Every file under folder, with its path relative to it.
void ListTree(const std::wstring& folder, const std::wstring& rel, std::vector<std::wstring>& out) {
    WIN32_FIND_DATAW fd;
    // Recurses into each folder, so out lists folders and files alike, each folder before its
    // contents.
    UniqueFind h(FindFirstFileW((folder + rel + L"*").c_str(), &fd));
    if (!h) return;
    do {
        std::wstring n = fd.cFileName;
        if (n == L"." || n == L"..") continue;
        out.push_back(rel + n);
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ListTree(folder, rel + n + L"\\", out);
    } while (FindNextFileW(h.get(), &fd));
}

// Ends the process when one input runs longer than the limit: a hang is a
// failure, and the input is kept for the report.
class Watchdog {
public:
    // Starts the polling thread at construction. Every 200 ms it checks whether the current input
    // has run longer than limitMs_.
    explicit Watchdog(DWORD limitMs) : limitMs_(limitMs) {
        thread_.reset(CreateThread(nullptr, 0, &Watchdog::Run, this, 0, nullptr));
    }
    // Stops and joins the thread, which sees stop_ within one 200 ms sleep.
    ~Watchdog() {
        stop_ = true;
        WaitForSingleObject(thread_.get(), INFINITE);
    }
    // Sets the input and iteration before started_, since the thread only reads them once started_
    // is nonzero.
    void Begin(int iteration, const std::string* input) {
        input_ = input;
        iteration_ = iteration;
        started_ = GetTickCount64();
    }
    // A started_ of 0 means no input is running, and the thread ignores that state.
    void End() { started_ = 0; }

private:
    static DWORD WINAPI Run(void* self) {
        auto* w = static_cast<Watchdog*>(self);
        while (!w->stop_) {
            Sleep(200);
            const uint64_t started = w->started_;
            // A hang is caught at most about 200 ms after the limit passes. The input is written
            // to zip_fuzz_hang_<iteration>.zip in the current folder, then the whole process ends
            // with exit code 3.
            if (started && GetTickCount64() - started > w->limitMs_ && w->input_.load()) {
                std::string name = "zip_fuzz_hang_" + std::to_string(w->iteration_.load()) + ".zip";
                UniqueFile f(CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
                DWORD put = 0;
                WriteFile(f.get(), w->input_.load()->data(), static_cast<DWORD>(w->input_.load()->size()), &put,
                          nullptr);
                std::fprintf(stderr, "zip_fuzz: iteration %d hangs; input kept as %s\n", w->iteration_.load(),
                             name.c_str());
                std::fflush(stderr);
                TerminateProcess(GetCurrentProcess(), 3);
            }
        }
        return 0;
    }

    DWORD limitMs_;
    std::atomic<bool> stop_{false};
    std::atomic<uint64_t> started_{0};
    std::atomic<int> iteration_{0};
    std::atomic<const std::string*> input_{nullptr};
    UniqueHandle thread_;
};

}  // namespace

// Each iteration mutates, writes, opens, lists and extracts. It then checks that the input is
// unchanged and that nothing landed outside out.
TEST(ZipFuzz, MutatedArchivesStayInsideTheirFolderAndNeverHang) {
    const int iterations = EnvInt(L"VX_ZIP_FUZZ_ITERATIONS", 200);
    const uint32_t seed = static_cast<uint32_t>(EnvInt(L"VX_ZIP_FUZZ_SEED", 1));
    const std::vector<std::string> seeds = Seeds();
    Mutator mutator(seed, seeds);
    ScratchDir root(L"zipfuzz");
    // The work folder sits two levels under root, so an item that climbs out of out with "..\"
    // lands in a folder the tree check still sees.
    const std::wstring work = root / L"a\\b\\", out = work + L"out\\", input = work + L"in.zip";
    Watchdog watchdog(20000);
    int opened = 0, failures = 0;
    const int from = EnvInt(L"VX_ZIP_FUZZ_FROM", 0);
    for (int i = 0; i < iterations; ++i) {
        // Next runs even for skipped iterations, so the random stream, and with it input i,
        // matches a full run with the same seed.
        const std::string bytes = mutator.Next();
        if (i < from) continue;
        const uint64_t started = GetTickCount64();
        testzip::EmptyFolder(out);
        ForceDirs(out);
        testzip::WriteFileBytes(input, bytes);
        watchdog.Begin(i, &bytes);
        std::string problem;
        {
            TZipArchiver arc;
            TZcScriptedDialogs dialogs;
            Quiet quiet;
            arc.Dialogs = &dialogs;
            arc.OnProcessFileFailure = TZcProcessFileFailureEvent::Of<&Quiet::OnFailure>(&quiet);
            arc.OnPassword = TZcOnPasswordEvent::Of<&Quiet::OnPassword>(&quiet);
            // Every third iteration refuses corrupted archives; the others allow them.
            arc.SetOpenCorruptedArchives(i % 3 != 0);
            TMemoryStream memory;
            try {
                // Odd iterations open the file on disk and even ones a memory stream, whose bytes
                // are compared afterwards.
                if (i % 2) {
                    arc.SetFileName(input);
                    arc.OpenArchive();
                } else {
                    testzip::Fill(memory, bytes);
                    arc.OpenArchive(&memory, false);
                }
                ++opened;
                TZcArchiveItem item;
                // Walks the whole listing with an empty body to exercise the search code.
                for (bool found = arc.FindFirst(L"*.*", item, 511, L""); found; found = arc.FindNext(item)) {}
                // Iterations 1, 5, 9 and so on supply the seed password. All of them are odd, so
                // they open from the file.
                arc.SetPassword(i % 4 == 1 ? "pw" : "");
                arc.SetBaseDir(out);
                arc.Options()->CreateDirs = true;
                arc.Options()->OverwriteMode = omAlways;
                arc.ExtractFiles(L"*.*", 511, L"");
                std::string text;
                // Also extracts the first item into a string, when there is one.
                if (arc.DirManager()->CDir->Count() > 0)
                    arc.ExtractToString(arc.DirManager()->CDir->ItemPtr(0)->Name, text);
                arc.CloseArchive();
            } catch (const EZcException&) {
            } catch (const Exception&) {
                // The toolkit's stream errors of a truncated archive pass to the caller.
            } catch (const std::exception& e) {
                // A standard exception other than the reader's and the toolkit's counts as a
                // failure. Anything thrown outside these three types leaves the test.
                problem = std::string("exception: ") + e.what();
            }
            // Only even iterations opened from memory, so only they check it.
            if (!(i % 2) &&
                std::string(static_cast<const char*>(memory.Memory()), static_cast<size_t>(memory.Size())) != bytes)
                problem = "the memory archive changed";
        }
        watchdog.End();
        // Iterations over 2 s are printed but not failed; the watchdog only ends the run at 20 s.
        if (GetTickCount64() - started > 2000)
            std::printf("zip_fuzz: iteration %d took %llu ms\n", i,
                        static_cast<unsigned long long>(GetTickCount64() - started));
        if (testzip::ReadFileBytes(input) != bytes) problem = "the input file changed";
        std::vector<std::wstring> tree;
        ListTree(root.path(), L"", tree);
        for (const std::wstring& p : tree) {
            // Allowed are the two work folders, in.zip, out and anything under out. A later stray
            // path replaces an earlier one in the message.
            if (p == L"a" || p == L"a\\b" || p == L"a\\b\\in.zip" || p == L"a\\b\\out" ||
                p.rfind(L"a\\b\\out\\", 0) == 0)
                continue;
            problem = "a file outside the extraction folder: " + std::string(p.begin(), p.end());
        }
        if (!problem.empty()) {
            ++failures;
            std::string name = "zip_fuzz_failure_" + std::to_string(i) + ".zip";
            // Saved in the current folder under its iteration number, which VX_ZIP_FUZZ_FROM with
            // the same seed can replay.
            testzip::WriteFileBytes(std::wstring(name.begin(), name.end()), bytes);
            ADD_FAILURE() << "iteration " << i << " (seed " << seed << "): " << problem << "; input kept as " << name;
            // Stops once six inputs have failed.
            if (failures > 5) break;
        }
    }
    testzip::EmptyFolder(root.path());
    // Prints the configured iteration count, which includes any iterations skipped by
    // VX_ZIP_FUZZ_FROM or left after an early stop.
    std::printf("zip_fuzz: %d inputs, %d opened, seed %u\n", iterations, opened, seed);
}
