/*
 * Checks the MD5 helpers against known digests: one-shot hashing of strings and buffers, the
 * MD5Init, MD5Update and MD5Final sequence fed in pieces, the case-insensitive path hash and the
 * address key. Every expectation compares the uppercase hex text that MD5Print makes from a
 * digest, so a mismatch shows as two readable strings.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>

#include "common/Md5.h"

namespace {

// Hashes the bytes of s in one call and prints the digest, so each case compares a single wide
// string.
std::wstring Hex(const std::string& s) { return MD5Print(MD5String(s)); }

TEST(Md5, Rfc1321Vectors) {
    struct Case {
        const char* input;
        const wchar_t* digest;
    } cases[] = {
        {"", L"D41D8CD98F00B204E9800998ECF8427E"},
        {"a", L"0CC175B9C0F1B6A831C399E269772661"},
        {"abc", L"900150983CD24FB0D6963F7D28E17F72"},
        {"message digest", L"F96B697D7CB7938D525A2F31AAF161D0"},
        {"abcdefghijklmnopqrstuvwxyz", L"C3FCD3D76192E4007DFB496CCA67E13B"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", L"D174AB98D277D9F5A5611C2C9F419D9F"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         L"57EDF4A22BE3C955AC49DA2E2107B67A"},
    };
    // The input is streamed after a failure so the output names the vector that went wrong.
    for (const auto& c : cases) EXPECT_EQ(Hex(c.input), c.digest) << c.input;
}

TEST(Md5, PiecewiseUpdatesMatchOneShotAndFinalClearsContext) {
    std::string data;
    // Each byte is i * 7 cut to a char, so the 1000 bytes run through many values; i = 37 gives
    // 259, which wraps to 3.
    for (int i = 0; i < 1000; ++i) data += static_cast<char>(i * 7);
    MD5Context ctx;
    MD5Init(ctx);
    // Chunk sizes that straddle the 64-byte block boundary in every way.
    size_t pos = 0, step = 1;
    while (pos < data.size()) {
        size_t n = std::min(step, data.size() - pos);
        MD5Update(ctx, data.data() + pos, n);
        pos += n;
        // The chunk sizes run 1, 4, 13, 40, 121, then 363 % 131 + 1 = 102 and on, so chunks start
        // and end at many offsets inside the 64-byte blocks; the min above trims the last chunk to
        // the bytes left.
        step = step * 3 % 131 + 1;
    }
    MD5Digest d;
    MD5Final(d, ctx);
    EXPECT_EQ(MD5Print(d), MD5Print(MD5Buffer(data.data(), data.size())));
    // After writing the digest, MD5Final is expected to have zeroed every state word of the
    // context.
    for (uint32_t s : ctx.state) EXPECT_EQ(s, 0u);
}

TEST(Md5, PathHashIgnoresCaseAndUsesAnsiBytes) {
    // Expectations computed outside the code: MD5 of the lower-cased path in cp1252.
    struct Case {
        const wchar_t* path;
        const wchar_t* key;
    } cases[] = {
        {L"C:\\Program Files\\App\\app.exe", L"67CE5EF35AC8271C074BED995D840A4C"},
        {L"c:\\PROGRAM FILES\\APP\\APP.EXE", L"67CE5EF35AC8271C074BED995D840A4C"},
        {L"C:\\Users\\ZO\u00CB\\Caf\u00E9.exe", L"B18F263948FEF4637D4B9E7F9978B879"},
        {L"c:\\users\\zo\u00EB\\CAF\u00C9.EXE", L"B18F263948FEF4637D4B9E7F9978B879"},
        {L"", L"D41D8CD98F00B204E9800998ECF8427E"},
    };
    ASSERT_EQ(GetACP(), 1252u) << "the test command pins the locale to get cp1252";
    for (const auto& c : cases) EXPECT_EQ(GetPathHash(c.path), c.key) << c.path;
}

TEST(Md5, AddressKeyIsDigestOfAddressColonPort) {
    EXPECT_EQ(GetAddressKey(L"127.0.0.2", 8080), L"1E8B918ECC7853557FC1ACCA2DA4FA45");
    EXPECT_EQ(GetAddressKey(L"192.0.2.7", 0), L"7B7BF6A27B38C93849C9545880039E03");
}

}  // namespace
