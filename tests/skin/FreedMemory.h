// A watch over freed memory for the tests of use after free: while a
// FreedMemoryWatch lives, every block the program frees through operator
// delete is filled with 0xDD and kept (not given back), so a later read of
// a freed object finds a pointer that faults at once instead of stale
// values that happen to work. The program that includes this file links
// FreedMemory.cpp, which replaces the global operator new and delete.
#pragma once

#include <cstddef>

namespace freedmem {

// The byte freed blocks are filled with.
constexpr unsigned char kFreedByte = 0xDD;

class FreedMemoryWatch {
public:
    FreedMemoryWatch();
    // The kept blocks are given back.
    ~FreedMemoryWatch();
    FreedMemoryWatch(const FreedMemoryWatch&) = delete;
    FreedMemoryWatch& operator=(const FreedMemoryWatch&) = delete;

    // Blocks freed while it lived.
    static size_t FreedBlocks();
};

}  // namespace freedmem
