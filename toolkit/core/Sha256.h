// SHA-256 through the system's cryptography (CNG), for checking that a
// downloaded file is the one its publisher named.
#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <string>

#include "toolkit/core/Object.h"

VX_DECLARE_EXCEPTION(EHashError, Exception);

using TSha256Digest = std::array<uint8_t, 32>;

// A running hash: feed it the data as it arrives, then take the digest once.
// EHashError when the system's hash provider fails, and for data fed after
// the digest was taken.
class TSha256 : public TObject {
public:
    TSha256();
    ~TSha256() override;
    TSha256(const TSha256&) = delete;
    TSha256& operator=(const TSha256&) = delete;

    void Update(const void* data, size_t size);
    TSha256Digest Finish();

private:
    void* algorithm_ = nullptr;  // BCRYPT_ALG_HANDLE
    void* hash_ = nullptr;       // BCRYPT_HASH_HANDLE
    std::string object_;         // the hash object's memory, owned here
    bool finished_ = false;
};

TSha256Digest Sha256Of(const void* data, size_t size);
TSha256Digest Sha256Of(const std::string& bytes);

// Hashes a file's contents. False when it cannot be opened or read. Nobody
// may write the file while it is read.
bool Sha256OfFile(const std::wstring& path, TSha256Digest& digest);

// 64 lower-case hexadecimal digits.
std::wstring Sha256Text(const TSha256Digest& digest);
// Exactly 64 hexadecimal digits, either case. False for anything else,
// surrounding blanks included.
bool ParseSha256Text(const std::wstring& text, TSha256Digest& digest);
