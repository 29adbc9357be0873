// Inflates an extraction's large items ahead of it, on threads of their own:
// while the extraction creates and writes other files (which under Wine is
// mostly waiting for the server), the large items are inflated on other
// processors, and the extraction only copies their data out when it reaches
// them. The data waits in temporary files that are deleted when closed,
// where it stays in the system's cache: holding it in fresh memory instead
// costs more in first touches of the pages than the inflating it saves. The
// workers read the archive through a handle of their own and raise no
// events; everything an item's extraction decides or reports stays with the
// extraction. Data that does not come out whole (a damaged item, a size that
// does not match) is not kept: the extraction then does the item itself as
// it always did.
#pragma once

#include <windows.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/Handles.h"

namespace zc {

// An item a worker may inflate: deflated, not encrypted, in the one archive
// file, with its sizes from the directory.
struct TZcAheadJob {
    int Index = 0;  // the item's place in the directory
    uint64_t HeaderOffset = 0;
    uint64_t CompressedSize = 0;
    uint64_t UncompressedSize = 0;
    // The data ends at the directory when it lies after the data, else at the
    // end of the file.
    int64_t CentralDirOffset = 0;
};

// An item's data, inflated whole: the stream ended exactly at the declared
// size. DataStart and CompressedSize say which bytes were read (after the
// local header, cut to the room before the directory), so that the caller
// can check they are the ones it would read.
struct TZcInflated {
    int64_t DataStart = 0;
    uint64_t CompressedSize = 0;
    uint64_t Size = 0;
    UniqueFile File;   // the data, from its start; deleted when closed
    uint32_t Crc = 0;  // the running CRC over the data, from 0xFFFFFFFF and not complemented
};

class TZcInflateAhead {
public:
    // The items in the order the extraction reaches them; each takes its
    // inflated size from budget from when a worker starts it until the
    // extraction takes or passes it (one larger than budget is never taken).
    // tempFolder: where the data waits. Nothing runs when the archive cannot
    // be opened a second time.
    TZcInflateAhead(HANDLE archive, std::vector<TZcAheadJob> jobs, uint64_t budget, int workers,
                    std::wstring tempFolder);
    ~TZcInflateAhead();  // stops the workers (an item in hand is given up) and waits for them
    TZcInflateAhead(const TZcInflateAhead&) = delete;
    TZcInflateAhead& operator=(const TZcInflateAhead&) = delete;

    // The extraction is at item index: the items before it are given up, and
    // the item's data is returned when a worker made it whole (waiting for a
    // worker that has it in hand); null when not, and then no worker takes
    // it any more.
    std::unique_ptr<TZcInflated> Take(int index);
    // The extraction is at item index: the items before it are given up.
    void Reach(int index);

    bool Running() const { return !workers_.empty(); }
    // Waits until the workers have nothing they can do before the
    // extraction takes or passes an item: each item is inflated, given up,
    // or waits for budget. For callers that need to know where things stand
    // (the tests).
    void WaitIdle();

private:
    enum class State { Waiting, Running, Done, Gone };
    struct Slot {
        TZcAheadJob job;
        State state = State::Waiting;
        bool passed = false;  // given up while a worker had it
        std::unique_ptr<TZcInflated> result;
    };

    void Work() noexcept;
    // Reads and inflates the job's item with the file of the workers, in and
    // out through the worker's buffers; false when it does not come out
    // whole, or the workers are stopped.
    bool Inflate(const TZcAheadJob& job, TZcInflated& out, uint8_t* in, uint8_t* made) const;
    bool ReadAt(uint64_t at, void* buffer, size_t count) const;
    // A temporary file in the folder, deleted when closed.
    UniqueFile NewTempFile() const;
    void PassLocked(int index);
    bool IdleLocked() const;

    UniqueFile file_;
    std::wstring tempFolder_;
    int64_t fileSize_ = 0;
    std::vector<Slot> slots_;
    uint64_t budget_;
    uint64_t inUse_ = 0;
    size_t next_ = 0;  // no slot before this one is waiting
    int live_ = 0;     // workers that have not ended
    std::atomic<bool> stop_{false};
    mutable std::mutex lock_;
    std::condition_variable changed_;
    std::vector<std::thread> workers_;
};

}  // namespace zc
