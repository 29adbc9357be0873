// Random bytes for salts and encryption headers, from the system's random
// source. Tests replace the source to get fixed bytes.
#pragma once

#include <cstddef>

#include "toolkit/core/Object.h"

namespace zc {

VX_DECLARE_EXCEPTION(ERandomSourceError, Exception);

// Fills the buffer; false when the source failed.
using TZcRandomSource = bool (*)(void* buffer, size_t count);

// The system's source (BCryptGenRandom).
bool SystemRandomBytes(void* buffer, size_t count);
// Null restores the system's source.
void SetZcRandomSource(TZcRandomSource source);
// ERandomSourceError when the source fails: no key material is made from
// anything weaker.
void ZcRandomBytes(void* buffer, size_t count);
// Bytes from 0 to 254, evenly (0xFF is drawn again).
void ZcRandomSaltBytes(void* buffer, size_t count);

}  // namespace zc
