// Hex helpers and the fixtures folder of the strong-encryption tests; the
// archive building and file helpers are the zip tests' own.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/zip/TestZip.h"
#include "toolkit/core/Object.h"

namespace cryptotest {

inline std::string Hex(const void* data, size_t n) {
    static const char* digits = "0123456789abcdef";
    const auto* p = static_cast<const uint8_t*>(data);
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        s += digits[p[i] >> 4];
        s += digits[p[i] & 15];
    }
    return s;
}
inline std::string Hex(const std::string& bytes) { return Hex(bytes.data(), bytes.size()); }
inline std::string Hex(const std::vector<uint8_t>& bytes) { return Hex(bytes.data(), bytes.size()); }

inline std::vector<uint8_t> Unhex(const std::string& hex) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}
inline std::string UnhexString(const std::string& hex) {
    std::vector<uint8_t> v = Unhex(hex);
    return std::string(v.begin(), v.end());
}

// Empty when the file cannot be opened.
inline std::string ReadFileBytes(const std::wstring& path) { return testzip::ReadFileBytes(path, {}); }

// The folder make_crypto_fixtures.py filled (set by CTest); empty when unset.
inline std::wstring CryptoFixturesDir() { return testzip::FixturesDirFrom(L"VX_ZIP_CRYPTO_FIXTURES"); }

// A call that must throw an Exception with the given text.
using ThrowingCall = std::pair<std::function<void()>, const wchar_t*>;

template <class Calls>
void ExpectMessages(const Calls& calls) {
    for (const auto& [call, text] : calls) {
        try {
            call();
            ADD_FAILURE() << "no exception";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), text);
        }
    }
}

}  // namespace cryptotest
