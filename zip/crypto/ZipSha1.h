// SHA-1 (FIPS 180) over the hash framework's context, and its descriptor.
#pragma once

#include "zip/crypto/ZipHashDesc.h"

namespace zc {

void Sha1Init(THashContext& context);
void Sha1Update(THashContext& context, const void* data, size_t length);
// Writes the 20-byte digest at the start of a kHashDigestArea-byte area
// (the rest is zero) and clears the context.
void Sha1Final(THashContext& context, uint8_t* digest);

const THashDesc& Sha1Desc();

}  // namespace zc
