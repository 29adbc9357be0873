// HMAC (RFC 2104) over any registered hash descriptor.
#pragma once

#include "zip/crypto/ZipHashDesc.h"

namespace zc {

struct THMAC_Context {
    THashContext hashctx;
    uint8_t hmacbuf[128];  // the key block
    const THashDesc* phashd;
};

// A key longer than the hash's block is hashed first. Without a descriptor
// the context stays empty and the other calls do nothing.
void HmacInit(THMAC_Context& context, const THashDesc* desc, const void* key, size_t keyLength);
void HmacUpdate(THMAC_Context& context, const void* data, size_t length);
// Writes the code at the start of a kHashDigestArea-byte area.
void HmacFinal(THMAC_Context& context, uint8_t* mac);

}  // namespace zc
