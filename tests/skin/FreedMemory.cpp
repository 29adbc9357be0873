// The program's operator new and delete with the quarantine of freed blocks
// (FreedMemory.h), and the GoogleTest listener that checks it after each
// test. Nothing here allocates through operator new while it holds the
// quarantine's lock: a block freed then would come back into it.
#include "tests/skin/FreedMemory.h"

#include <windows.h>

#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace freedmem {
namespace {

struct Kept {
    void* block;
    size_t size;
};

SRWLOCK quarantineLock = SRWLOCK_INIT;

class Locked {
public:
    Locked() { AcquireSRWLockExclusive(&quarantineLock); }
    ~Locked() { ReleaseSRWLockExclusive(&quarantineLock); }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;
};

// All below is read and written under the lock.
bool quarantining = false;
int watches = 0;
size_t watchedFrees = 0;
size_t bound = kQuarantineBytes;
// The kept blocks, oldest first, in a ring taken with malloc.
Kept* ring = nullptr;
size_t ringCapacity = 0, ringHead = 0, ringCount = 0, keptBytes = 0;
// What the checks found, in a table of its own: a check runs inside
// operator delete, where nothing may be allocated.
constexpr size_t kFindingsKept = 64;
FreedWrite findings[kFindingsKept];
size_t findingCount = 0, findingsLost = 0;

// The first byte of a block that lost the fill, or size when none did.
size_t FirstChange(const void* block, size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(block);
    constexpr uint64_t kFilledWord = 0x0101010101010101ull * kFreedByte;
    size_t i = 0;
    for (; i + sizeof(uint64_t) <= size; i += sizeof(uint64_t)) {
        uint64_t word;
        std::memcpy(&word, bytes + i, sizeof word);
        if (word != kFilledWord) break;
    }
    for (; i < size; ++i)
        if (bytes[i] != kFreedByte) return i;
    return size;
}

// Records a changed block and fills it again; false when it is whole.
bool CheckBlock(const Kept& kept, bool leaving) {
    const size_t offset = FirstChange(kept.block, kept.size);
    if (offset == kept.size) return false;
    if (findingCount < kFindingsKept)
        findings[findingCount++] =
            FreedWrite{kept.block, kept.size, offset, static_cast<const unsigned char*>(kept.block)[offset], leaving};
    else
        ++findingsLost;
    if (!leaving) std::memset(kept.block, kFreedByte, kept.size);
    return true;
}

void LeaveOldest() {
    Kept& oldest = ring[ringHead];
    CheckBlock(oldest, true);
    std::free(oldest.block);
    keptBytes -= oldest.size;
    ringHead = (ringHead + 1) % ringCapacity;
    --ringCount;
}

// Lets the oldest blocks go while the quarantine is over its bound (never
// while a watch holds every block).
void Trim() {
    while (ringCount > 0 && watches == 0 && keptBytes > bound) LeaveOldest();
}

void LeaveAll() {
    while (ringCount > 0) LeaveOldest();
}

// Makes room for one more block; false when no memory is left for the ring.
bool RoomInRing() {
    if (ringCount < ringCapacity) return true;
    const size_t capacity = ringCapacity ? ringCapacity * 2 : size_t{1} << 16;
    auto* grown = static_cast<Kept*>(std::malloc(capacity * sizeof(Kept)));
    if (!grown) return false;
    for (size_t i = 0; i < ringCount; ++i) grown[i] = ring[(ringHead + i) % ringCapacity];
    std::free(ring);
    ring = grown;
    ringCapacity = capacity;
    ringHead = 0;
    return true;
}

[[gnu::noinline]] void* Acquire(size_t size) {
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

[[gnu::noinline]] void Release(void* p) noexcept {
    if (!p) return;
    const size_t size = _msize(p);
    Locked locked;
    if (watches > 0) ++watchedFrees;
    const bool keep = watches > 0 || (quarantining && size <= kLargestKeptBlock);
    if (!keep || !RoomInRing()) {
        std::free(p);
        return;
    }
    std::memset(p, kFreedByte, size);
    ring[(ringHead + ringCount) % ringCapacity] = Kept{p, size};
    ++ringCount;
    keptBytes += size;
    Trim();
}

// The found writes copied out of the table (under the lock) so that the
// caller can allocate once the lock is released.
struct Taken {
    FreedWrite writes[kFindingsKept];
    size_t count = 0;
    size_t lost = 0;
};

Taken CheckAndTake() {
    Taken taken;
    Locked locked;
    for (size_t i = 0; i < ringCount; ++i) CheckBlock(ring[(ringHead + i) % ringCapacity], false);
    std::copy(findings, findings + findingCount, taken.writes);
    taken.count = findingCount;
    taken.lost = findingsLost;
    findingCount = findingsLost = 0;
    return taken;
}

std::vector<FreedWrite> ToVector(const Taken& taken) {
    return std::vector<FreedWrite>(taken.writes, taken.writes + taken.count);
}

// The check at a program's very end (WatchToTheEnd). The object is made
// before any other of the program (the lowest priority a program may ask
// for), so it goes after all of them, the application's included.
class EndCheck {
public:
    EndCheck() {}
    ~EndCheck() {
        if (armed_) Run();
    }
    EndCheck(const EndCheck&) = delete;
    EndCheck& operator=(const EndCheck&) = delete;
    void Arm(const wchar_t* reportPath) {
        lstrcpynW(report_, reportPath, MAX_PATH);
        armed_ = true;
    }

private:
    void Run() const {
        const Taken taken = CheckAndTake();
        if (taken.count == 0 && taken.lost == 0) return;
        const HANDLE file = CreateFileW(report_, FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            for (size_t i = 0; i < taken.count; ++i) {
                const std::string line = "at the end: " + Describe(taken.writes[i]) + "\n";
                DWORD written = 0;
                WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
            }
            CloseHandle(file);
        }
        // Nothing of the program is left to run: its exit code says it.
        ExitProcess(kWrittenAfterFreeExitCode);
    }
    bool armed_ = false;
    wchar_t report_[MAX_PATH] = {};
};
EndCheck endCheck __attribute__((init_priority(101)));

// Tests run with the quarantine emptied and off, each for its reason.
std::vector<OptOut>& OptOuts() {
    static std::vector<OptOut> optOuts;
    return optOuts;
}

class QuarantineListener : public testing::EmptyTestEventListener {
public:
    void OnTestStart(const testing::TestInfo& info) override {
        const std::string name = std::string(info.test_suite_name()) + "." + info.name();
        for (const OptOut& o : OptOuts())
            if (name == o.test) {
                optedOut_ = true;
                Locked locked;
                quarantining = false;
                LeaveAll();
            }
    }
    void OnTestEnd(const testing::TestInfo&) override {
        ReportFreedWrites();
        if (optedOut_) {
            optedOut_ = false;
            Locked locked;
            quarantining = true;
        }
    }

private:
    bool optedOut_ = false;
};

}  // namespace

std::string Describe(const FreedWrite& write) {
    char text[320];
    std::snprintf(text, sizeof text,
                  "freed block %p of %zu bytes was written after it was freed: byte %zu holds 0x%02X instead of "
                  "the fill 0x%02X (found %s)",
                  write.block, write.size, write.offset, write.value, kFreedByte,
                  write.leaving ? "when the block left the quarantine" : "by the check after the test");
    return text;
}

std::vector<FreedWrite> TakeFreedWrites() { return ToVector(CheckAndTake()); }

void ReportFreedWrites() {
    const Taken taken = CheckAndTake();
    for (size_t i = 0; i < taken.count; ++i) ADD_FAILURE() << Describe(taken.writes[i]);
    if (taken.lost) ADD_FAILURE() << "and " << taken.lost << " more freed blocks written after they were freed";
}

size_t SetQuarantineBytes(size_t bytes) {
    Locked locked;
    const size_t old = bound;
    bound = bytes;
    Trim();
    return old;
}

size_t KeptBlocks() {
    Locked locked;
    return ringCount;
}

size_t KeptBytes() {
    Locked locked;
    return keptBytes;
}

int CheckAfterTheTests(int testsResult) {
    int result = testsResult;
    for (const FreedWrite& write : TakeFreedWrites()) {
        std::fprintf(stderr, "after the tests: %s\n", Describe(write).c_str());
        result = 1;
    }
    return result;
}

void WatchToTheEnd(const wchar_t* reportPath) {
    endCheck.Arm(reportPath);
    Locked locked;
    quarantining = true;
}

void WatchEveryTest(const std::vector<OptOut>& optOuts) {
    OptOuts() = optOuts;
    testing::UnitTest::GetInstance()->listeners().Append(new QuarantineListener);
    Locked locked;
    quarantining = true;
}

FreedMemoryWatch::FreedMemoryWatch() {
    Locked locked;
    if (watches++ == 0) watchedFrees = 0;
}

FreedMemoryWatch::~FreedMemoryWatch() {
    Locked locked;
    --watches;
    Trim();
}

size_t FreedMemoryWatch::FreedBlocks() {
    Locked locked;
    return watchedFrees;
}

}  // namespace freedmem

void* operator new(size_t size) { return freedmem::Acquire(size); }
void* operator new[](size_t size) { return freedmem::Acquire(size); }
void operator delete(void* p) noexcept { freedmem::Release(p); }
void operator delete[](void* p) noexcept { freedmem::Release(p); }
void operator delete(void* p, size_t) noexcept { freedmem::Release(p); }
void operator delete[](void* p, size_t) noexcept { freedmem::Release(p); }
