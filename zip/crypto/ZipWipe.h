// Wiping key material and cipher state: the bytes are written through a
// volatile pointer, which the compiler may not drop the way it may drop a
// memset just before the buffer's end of life.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zc {

inline void SecureWipe(void* p, size_t n, uint8_t value = 0) {
    volatile auto* b = static_cast<volatile uint8_t*>(p);
    for (size_t i = 0; i < n; ++i) b[i] = value;
}

// Every byte of a contiguous container (a vector or a string).
template <class C>
requires requires(C& c) {
    c.data();
    c.size();
}
void SecureWipe(C& v, uint8_t value = 0) {
    if (!v.empty()) SecureWipe(static_cast<void*>(v.data()), v.size() * sizeof(v[0]), value);
}

}  // namespace zc
