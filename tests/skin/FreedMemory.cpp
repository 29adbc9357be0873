// The program's operator new and delete, with the freed-memory watch of
// FreedMemory.h: while a watch lives, freed blocks are filled and kept.
#include "tests/skin/FreedMemory.h"

#include <malloc.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace freedmem {
namespace {

bool watching = false;
// The blocks kept while watching; given back when the watch ends. Its own
// storage is taken with malloc, never through operator new.
void** kept = nullptr;
size_t keptCount = 0, keptCapacity = 0;

[[gnu::noinline]] void* Acquire(size_t size) {
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

[[gnu::noinline]] void Release(void* p) noexcept {
    if (!p) return;
    if (watching) {
        if (keptCount == keptCapacity) {
            const size_t capacity = keptCapacity ? keptCapacity * 2 : 1024;
            void** grown = static_cast<void**>(std::realloc(kept, capacity * sizeof(void*)));
            if (!grown) {
                std::free(p);
                return;
            }
            kept = grown;
            keptCapacity = capacity;
        }
        std::memset(p, kFreedByte, _msize(p));
        kept[keptCount++] = p;
        return;
    }
    std::free(p);
}

}  // namespace

FreedMemoryWatch::FreedMemoryWatch() {
    keptCount = 0;
    watching = true;
}

FreedMemoryWatch::~FreedMemoryWatch() {
    watching = false;
    for (size_t i = 0; i < keptCount; ++i) std::free(kept[i]);
    keptCount = 0;
}

size_t FreedMemoryWatch::FreedBlocks() { return keptCount; }

}  // namespace freedmem

void* operator new(size_t size) { return freedmem::Acquire(size); }
void* operator new[](size_t size) { return freedmem::Acquire(size); }
void operator delete(void* p) noexcept { freedmem::Release(p); }
void operator delete[](void* p) noexcept { freedmem::Release(p); }
void operator delete(void* p, size_t) noexcept { freedmem::Release(p); }
void operator delete[](void* p, size_t) noexcept { freedmem::Release(p); }
