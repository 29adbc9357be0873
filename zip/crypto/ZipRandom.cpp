#include "zip/crypto/ZipRandom.h"

#include <bcrypt.h>
#include <windows.h>

#include <atomic>
#include <cstdint>

namespace zc {

namespace {

std::atomic<TZcRandomSource> randomSource{nullptr};

}  // namespace

bool SystemRandomBytes(void* buffer, size_t count) {
    auto* p = static_cast<uint8_t*>(buffer);
    while (count > 0) {
        ULONG n = count > 0x10000000 ? 0x10000000 : static_cast<ULONG>(count);
        if (!BCRYPT_SUCCESS(BCryptGenRandom(nullptr, p, n, BCRYPT_USE_SYSTEM_PREFERRED_RNG))) return false;
        p += n;
        count -= n;
    }
    return true;
}

void SetZcRandomSource(TZcRandomSource source) { randomSource = source; }

void ZcRandomBytes(void* buffer, size_t count) {
    if (count == 0) return;
    TZcRandomSource source = randomSource.load();
    if (!source) source = SystemRandomBytes;
    if (!source(buffer, count)) throw ERandomSourceError(L"The system's random source failed.");
}

void ZcRandomSaltBytes(void* buffer, size_t count) {
    auto* p = static_cast<uint8_t*>(buffer);
    ZcRandomBytes(p, count);
    for (size_t i = 0; i < count; ++i) {
        // A source that keeps giving 0xFF (a test's fixed bytes) ends as 0xFE
        // after a few draws instead of looping for ever.
        for (int tries = 0; p[i] == 0xFF && tries < 64; ++tries) ZcRandomBytes(&p[i], 1);
        if (p[i] == 0xFF) p[i] = 0xFE;
    }
}

}  // namespace zc
