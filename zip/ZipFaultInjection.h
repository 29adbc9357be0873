// Failure injection for the archiver's file and stream layer: a test sets a
// plan and the layer fails where it says (the Nth read or write, a full disk
// after a number of bytes, a temporary file that cannot be made, a rename or
// delete that fails). No plan is set in the product; every check is then one
// test of a null pointer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace zc {

struct TZcFaultPlan {
    // 1-based numbers of the operation that fails; 0 never. Each strikes
    // once: a real failure is followed by whatever the next call meets, and
    // the rollback after it has to be able to run.
    int64_t FailReadAt = 0;
    int64_t FailWriteAt = 0;  // writes and size changes (a cut) alike
    // The next write that would take the bytes written past this number
    // comes back short, once: the disk is full. Negative: never.
    int64_t DiskFullAfter = -1;
    bool FailTempFile = false;  // every temporary file
    bool FailRename = false;    // every rename of a file
    bool FailDelete = false;    // every delete of a file or folder
    // Called before every write, cut, rename and delete: what is on disk
    // then is what a process killed at that point leaves.
    std::function<void()> BeforeStep;

    // What the layer saw while the plan was set.
    int64_t Reads = 0;
    int64_t Writes = 0;
    int64_t BytesWritten = 0;
    bool Struck = false;  // one of the faults above happened
};

// Sets the plan the layer follows (null: none). The plan stays the caller's.
void SetZcFaultPlan(TZcFaultPlan* plan);
TZcFaultPlan* ZcFaultPlan();

// The layer's checks. Each raises the error the real failure would raise
// (a read or write error) or tells the caller to fail the way it would.
void ZcFaultBeforeRead();
void ZcFaultBeforeWrite();
// How many of count bytes the disk takes now (count when it is not full).
size_t ZcFaultWritable(size_t count);
bool ZcFaultTempFile();  // true: the temporary file cannot be created
bool ZcFaultRename();
bool ZcFaultDelete();

}  // namespace zc
