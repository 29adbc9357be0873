// The skin test programs' watch over freed memory. Every block the program
// frees through operator delete is filled with 0xDD and kept in a bounded
// quarantine instead of going back to the heap, so a later read of a freed
// object finds a pointer that faults at once instead of stale values that
// happen to work, and a later write changes the fill. A block is checked
// when the bound pushes it out, and every kept block is checked after each
// test: a write into freed memory fails the test that made it, naming the
// block, its size and the first changed byte. FreedMemory.cpp replaces the
// global operator new and delete; the programs' main installs the listener.
// A program that runs no tests (the start-up test's child) keeps the blocks
// instead until its very end, where they are checked once more.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace freedmem {

// The byte freed blocks are filled with.
constexpr unsigned char kFreedByte = 0xDD;
// The bytes the quarantine keeps at most; the oldest blocks leave first.
constexpr size_t kQuarantineBytes = size_t{32} << 20;
// A larger block goes back to the heap at once: the few such blocks (pixel
// and stream buffers) would push every other block out.
constexpr size_t kLargestKeptBlock = size_t{2} << 20;

// A freed block found changed.
struct FreedWrite {
    const void* block = nullptr;
    size_t size = 0;
    // The first byte that no longer holds the fill, and what it holds.
    size_t offset = 0;
    unsigned char value = 0;
    // Found when the block left the quarantine (else by a check of the
    // blocks it keeps).
    bool leaving = false;
};

// The finding as a test failure says it.
std::string Describe(const FreedWrite& write);

// Checks every kept block now and returns what was found since the last
// call (the blocks that left meanwhile too); a changed block is filled
// again, so each write is found once.
std::vector<FreedWrite> TakeFreedWrites();
// Fails the running test once for each write TakeFreedWrites finds; the
// listener calls it after each test.
void ReportFreedWrites();

// The quarantine's bound in bytes; returns the bound it had. A smaller bound
// pushes the oldest blocks out at once, checked.
size_t SetQuarantineBytes(size_t bytes);
// The blocks and bytes kept now.
size_t KeptBlocks();
size_t KeptBytes();

// Starts the quarantine and adds the listener that checks after each test.
// Tests named in the program's opt-out list (with their reason) run with the
// quarantine emptied and freed blocks given back at once.
struct OptOut {
    const char* test;  // "Suite.Name"
    const char* reason;
};
void WatchEveryTest(const std::vector<OptOut>& optOuts);

// Checks every kept block once more, after the tests and what followed them
// (the libraries' stop): each write found is said on stderr and makes the
// result 1; otherwise the result is the tests' own.
int CheckAfterTheTests(int testsResult);

// The exit code of a program whose check at its end found a write.
constexpr int kWrittenAfterFreeExitCode = 70;
// For a program that runs no tests: freed blocks are kept from now on, and
// checked once more at the program's very end, after everything its exit
// frees (the application's objects with it, which go after main returns).
// Each write found is written to the file at reportPath (a line each), and
// the process ends with kWrittenAfterFreeExitCode.
void WatchToTheEnd(const wchar_t* reportPath);

// A scope in which no freed block leaves the quarantine, whatever the bound:
// a test that reads an object it expects freed meanwhile is sure to find the
// fill. The bound applies again when the last watch goes.
class FreedMemoryWatch {
public:
    FreedMemoryWatch();
    ~FreedMemoryWatch();
    FreedMemoryWatch(const FreedMemoryWatch&) = delete;
    FreedMemoryWatch& operator=(const FreedMemoryWatch&) = delete;

    // Blocks freed while it lived.
    static size_t FreedBlocks();
};

}  // namespace freedmem
