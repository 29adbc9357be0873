/*
 * Computes HMAC in three calls: HmacInit builds the padded key block and starts the inner hash,
 * HmacUpdate feeds message bytes to it, and HmacFinal finishes the inner hash and runs the outer
 * one. The calls must come in that order on one context, which holds the hash state, the key block
 * and the descriptor.
 */
#include "zip/crypto/ZipHmac.h"

#include <cstring>

namespace zc {

void HmacInit(THMAC_Context& context, const THashDesc* desc, const void* key, size_t keyLength) {
    // Zeroing first leaves every byte past a short key at 0, the padding the key block needs.
    std::memset(&context, 0, sizeof context);
    if (!IsValidHashDesc(desc)) return;
    context.phashd = desc;
    const size_t blockLen = desc->HBlockLen;
    if (keyLength > blockLen) {
        THashDigest digest;
        HashBuffer(desc, digest, key, keyLength);
        std::memcpy(context.hmacbuf, digest, desc->HDigestlen);
        std::memset(digest, 0, sizeof digest);
    } else if (keyLength) {
        std::memcpy(context.hmacbuf, key, keyLength);
    }
    for (size_t i = 0; i < blockLen; ++i) context.hmacbuf[i] ^= 0x36;
    desc->HInit(context.hashctx);
    desc->HUpdateXL(context.hashctx, context.hmacbuf, blockLen);
}

void HmacUpdate(THMAC_Context& context, const void* data, size_t length) {
    if (context.phashd) context.phashd->HUpdateXL(context.hashctx, data, length);
}

void HmacFinal(THMAC_Context& context, uint8_t* mac) {
    const THashDesc* d = context.phashd;
    if (!d) return;
    d->HFinal(context.hashctx, mac);
    // 0x36 xor 0x6A is 0x5C: the inner pad becomes the outer one.
    for (size_t i = 0; i < d->HBlockLen; ++i) context.hmacbuf[i] ^= 0x6A;
    d->HInit(context.hashctx);
    d->HUpdateXL(context.hashctx, context.hmacbuf, d->HBlockLen);
    // mac is read here as the inner digest before the last call overwrites it with the outer one.
    d->HUpdateXL(context.hashctx, mac, d->HDigestlen);
    d->HFinal(context.hashctx, mac);
}

}  // namespace zc
