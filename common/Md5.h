// MD5 message digest (RFC 1321) and the application key built on it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct MD5Context {
    uint32_t state[4] = {};
    uint32_t count[2] = {};  // number of bits, modulo 2^64 (low word first)
    uint8_t buffer[64] = {};
};

struct MD5Digest {
    uint8_t bytes[16] = {};
};

void MD5Init(MD5Context& ctx);
void MD5Update(MD5Context& ctx, const void* data, size_t length);
// Takes the digest and clears the context.
void MD5Final(MD5Digest& digest, MD5Context& ctx);
// One 64-byte block into the state.
void MD5Transform(uint32_t state[4], const uint8_t block[64]);

MD5Digest MD5Buffer(const void* data, size_t length);
MD5Digest MD5String(const std::string& text);
// 32 uppercase hexadecimal digits, two per byte in digest order.
std::wstring MD5Print(const MD5Digest& digest);

// The application key: MD5 of the path lower-cased (as CharLowerBuffW does) and
// converted to the system ANSI code page. Empty on failure.
std::wstring GetPathHash(const std::wstring& path);

// The key of an address rule: the same digest of "address:port"
// (port 0 when the rule names none).
std::wstring GetAddressKey(const std::wstring& address, unsigned port);
