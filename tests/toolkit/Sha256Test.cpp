// SHA-256 through CNG: the published known answers, data fed in pieces,
// files, and the text form a version file carries.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "toolkit/core/Sha256.h"

namespace {

// Each message is hashed twice, in one call and through the incremental interface, and both
// results must match the same digest; SCOPED_TRACE puts the case name on any failure.
TEST(Sha256Test, KnownAnswers) {
    struct Case {
        const char* name;
        std::string message;
        const wchar_t* digest;
    } const cases[] = {
        {"Empty", "", L"e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"OneBlock", "abc", L"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"TwoBlocks", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         L"248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"MillionA", std::string(1000000, 'a'), L"cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Sha256Text(Sha256Of(c.message)), c.digest);

        // Fed in uneven pieces, as a download arrives.
        TSha256 hash;
        // Piece sizes grow as 1, 4, 13, 40, ..., so the pieces end at uneven offsets. For "abc"
        // the pieces are 1 byte, then min(4, 2) = 2 bytes. The empty message skips the loop, so
        // Finish runs on a hash that was never updated.
        for (size_t at = 0, piece = 1; at < c.message.size(); at += piece, piece = piece * 3 + 1) {
            // Clamps the last piece to the bytes that remain, so the range passed to Update never
            // runs past the end of the message.
            piece = std::min(piece, c.message.size() - at);
            hash.Update(c.message.data() + at, piece);
        }
        EXPECT_EQ(Sha256Text(hash.Finish()), c.digest);
    }
}

TEST(Sha256Test, DigestIsTakenOnce) {
    TSha256 hash;
    hash.Update("abc", 3);
    hash.Finish();
    // Once Finish has run, both Update and a second Finish throw EHashError, so a digest can be
    // taken only once per object.
    EXPECT_THROW(hash.Update("d", 1), EHashError);
    EXPECT_THROW(hash.Finish(), EHashError);
}

TEST(Sha256Test, HashesFiles) {
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    // The process id in the name keeps two test runs at the same time from writing to the same
    // temporary file.
    std::wstring path = std::wstring(folder) + L"vx_sha256_" + std::to_wstring(GetCurrentProcessId()) + L".bin";
    std::string content(200000, '\0');
    // The i * 7 pattern, cut to char, gives bytes that vary across the 200000-byte file, so a read
    // that skips or repeats data would change the digest.
    for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 7);
    {
        // The inner scope closes the stream, so the bytes are written out before the file is
        // hashed.
        std::ofstream file(std::filesystem::path(path), std::ios::binary);
        file.write(content.data(), static_cast<std::streamsize>(content.size()));
    }
    TSha256Digest digest{};
    EXPECT_TRUE(Sha256OfFile(path, digest));
    EXPECT_EQ(digest, Sha256Of(content));
    DeleteFileW(path.c_str());

    // The file has been deleted, so hashing must fail and must leave the output untouched; the
    // nonzero first byte makes any overwrite visible.
    TSha256Digest untouched{};
    untouched[0] = 0x5A;
    digest = untouched;
    EXPECT_FALSE(Sha256OfFile(path, digest));
    EXPECT_EQ(digest, untouched);
}

// Only exactly 64 hex digits are accepted, in either case. A leading, trailing or surrounding
// blank, any other character, or a wrong length is rejected.
TEST(Sha256Test, ReadsExactlySixtyFourHexDigits) {
    const std::wstring abc = L"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
    std::wstring upper = abc;
    for (wchar_t& c : upper) c = static_cast<wchar_t>(towupper(c));
    struct Case {
        const char* name;
        std::wstring text;
        bool valid;
    } const cases[] = {
        {"Lower", abc, true},
        {"Upper", upper, true},
        {"Short", abc.substr(1), false},
        {"Long", abc + L"0", false},
        {"NotHex", L"g" + abc.substr(1), false},
        {"Blank", L" " + abc.substr(1), false},
        {"Surrounded", L" " + abc + L" ", false},
        {"Empty", L"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TSha256Digest digest{};
        EXPECT_EQ(ParseSha256Text(c.text, digest), c.valid);
        // A valid parse must produce the digest of "abc", and a rejected one must not.
        EXPECT_EQ(digest == Sha256Of(std::string("abc")), c.valid);
    }
}

}  // namespace
