// Hex helpers and the fixtures folder of the strong-encryption tests.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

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

inline std::string ReadFileBytes(const std::wstring& path) {
    std::string out;
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return out;
    char buf[65536];
    DWORD got = 0;
    while (ReadFile(h, buf, sizeof buf, &got, nullptr) && got) out.append(buf, got);
    CloseHandle(h);
    return out;
}

// The folder make_crypto_fixtures.py filled (set by CTest); empty when unset.
inline std::wstring CryptoFixturesDir() {
    wchar_t buf[MAX_PATH];
    DWORD n = GetEnvironmentVariableW(L"VX_ZIP_CRYPTO_FIXTURES", buf, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return {};
    std::wstring d(buf, n);
    for (auto& c : d)
        if (c == L'/') c = L'\\';
    if (d.back() != L'\\') d += L'\\';
    return d;
}

}  // namespace cryptotest
