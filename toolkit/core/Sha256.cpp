/*
 * Computes SHA-256 digests with the Windows CNG provider. TSha256 opens the provider and creates a
 * hash object whose memory lives in object_. Update then feeds data and Finish yields the 32-byte
 * digest once, after which both calls raise. Sha256Of and Sha256OfFile wrap that sequence for
 * memory and files, and the text functions convert digests to and from 64 hex digits.
 */
#include "toolkit/core/Sha256.h"

#include <bcrypt.h>

#include <algorithm>

#include "common/Handles.h"

namespace {

// NTSTATUS success codes, warnings included, are non-negative.
bool Succeeded(NTSTATUS status) { return status >= 0; }

[[noreturn]] void RaiseHashError(const wchar_t* step, NTSTATUS status) {
    wchar_t code[16];
    // The status is shown as eight hex digits of its unsigned bits.
    wsprintfW(code, L"%08X", static_cast<unsigned>(status));
    throw EHashError(std::wstring(L"SHA-256 ") + step + L" failed (status 0x" + code + L")");
}

int HexValue(wchar_t c) {
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    if (c >= L'A' && c <= L'F') return c - L'A' + 10;
    return -1;
}

}  // namespace

TSha256::TSha256() {
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    NTSTATUS status = BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0);
    if (!Succeeded(status)) RaiseHashError(L"provider", status);
    algorithm_ = algorithm;

    DWORD objectLength = 0, written = 0;
    status = BCryptGetProperty(algorithm, BCRYPT_OBJECT_LENGTH, reinterpret_cast<PUCHAR>(&objectLength),
                               sizeof objectLength, &written, 0);
    if (Succeeded(status)) {
        // The provider reports how many bytes its hash object needs; object_ supplies them and
        // must outlive hash_.
        object_.resize(objectLength);
        BCRYPT_HASH_HANDLE hash = nullptr;
        status =
            BCryptCreateHash(algorithm, &hash, reinterpret_cast<PUCHAR>(object_.data()), objectLength, nullptr, 0, 0);
        hash_ = hash;
    }
    if (!Succeeded(status)) {
        // The destructor does not run for a constructor that throws.
        BCryptCloseAlgorithmProvider(algorithm, 0);
        RaiseHashError(L"hash object", status);
    }
}

TSha256::~TSha256() {
    if (hash_) BCryptDestroyHash(hash_);
    if (algorithm_) BCryptCloseAlgorithmProvider(algorithm_, 0);
}

void TSha256::Update(const void* data, size_t size) {
    if (finished_) throw EHashError(L"SHA-256 data after the digest");
    auto* bytes = static_cast<const uint8_t*>(data);
    // The provider takes at most 4 GiB a call.
    while (size > 0) {
        // Each call takes at most 0x40000000 bytes, so every chunk fits in a ULONG.
        ULONG chunk = static_cast<ULONG>(std::min<size_t>(size, 0x40000000));
        NTSTATUS status = BCryptHashData(hash_, const_cast<PUCHAR>(bytes), chunk, 0);
        if (!Succeeded(status)) RaiseHashError(L"update", status);
        bytes += chunk;
        size -= chunk;
    }
}

TSha256Digest TSha256::Finish() {
    if (finished_) throw EHashError(L"SHA-256 digest taken twice");
    TSha256Digest digest{};
    NTSTATUS status = BCryptFinishHash(hash_, digest.data(), static_cast<ULONG>(digest.size()), 0);
    if (!Succeeded(status)) RaiseHashError(L"finish", status);
    // Set only after a successful finish, so a failed finish does not mark the hash finished.
    finished_ = true;
    return digest;
}

TSha256Digest Sha256Of(const void* data, size_t size) {
    TSha256 hash;
    hash.Update(data, size);
    return hash.Finish();
}

TSha256Digest Sha256Of(const std::string& bytes) { return Sha256Of(bytes.data(), bytes.size()); }

bool Sha256OfFile(const std::wstring& path, TSha256Digest& digest) {
    UniqueFile file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file) return false;
    TSha256 hash;
    std::string buffer(1 << 16, '\0');
    for (;;) {
        DWORD read = 0;
        // A read error returns false and discards the partial hash, leaving digest unchanged.
        if (!ReadFile(file.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &read, nullptr)) return false;
        if (read == 0) break;
        hash.Update(buffer.data(), read);
    }
    digest = hash.Finish();
    return true;
}

std::wstring Sha256Text(const TSha256Digest& digest) {
    static const wchar_t kHex[] = L"0123456789abcdef";
    std::wstring text;
    for (uint8_t byte : digest) {
        // The high nibble comes first, so byte 0x3C gives "3c".
        text += kHex[byte >> 4];
        text += kHex[byte & 0x0F];
    }
    return text;
}

bool ParseSha256Text(const std::wstring& text, TSha256Digest& digest) {
    if (text.size() != digest.size() * 2) return false;
    TSha256Digest parsed{};
    for (size_t i = 0; i < parsed.size(); ++i) {
        int high = HexValue(text[2 * i]), low = HexValue(text[2 * i + 1]);
        if (high < 0 || low < 0) return false;
        // "A0" gives high 10 and low 0, so the byte is 0xA0.
        parsed[i] = static_cast<uint8_t>(high << 4 | low);
    }
    // digest changes only after every pair parses, so a bad string leaves it untouched.
    digest = parsed;
    return true;
}
