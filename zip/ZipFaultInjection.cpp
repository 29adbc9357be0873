/*
 * Checks that the file layer calls before each read, write, temporary file, rename and delete.
 * Without a plan each does nothing. With one, it counts the operation and, where the plan says,
 * reports or raises the failure and sets Struck.
 */
#include "zip/ZipFaultInjection.h"

#include "toolkit/core/Streams.h"

namespace zc {

namespace {
// The plan every check consults; the caller owns it.
TZcFaultPlan* gPlan = nullptr;
}

void SetZcFaultPlan(TZcFaultPlan* plan) { gPlan = plan; }
TZcFaultPlan* ZcFaultPlan() { return gPlan; }

void ZcFaultBeforeRead() {
    if (!gPlan) return;
    // The pre-increment makes the count 1-based, so FailReadAt 3 fails the third read. A setting
    // of 0 is never reached, and once Reads passes the value no later read fails.
    if (++gPlan->Reads == gPlan->FailReadAt) {
        gPlan->Struck = true;
        throw EReadError(L"Stream read error");
    }
}

void ZcFaultBeforeWrite() {
    if (!gPlan) return;
    if (gPlan->BeforeStep) gPlan->BeforeStep();
    if (++gPlan->Writes == gPlan->FailWriteAt) {
        gPlan->Struck = true;
        throw EWriteError(L"Stream write error");
    }
}

size_t ZcFaultWritable(size_t count) {
    if (!gPlan) return count;
    // With DiskFullAfter 100 and 90 bytes written, a 20-byte write gets 0. The limit then becomes
    // -1, so the next write goes through; refused bytes are not counted.
    if (gPlan->DiskFullAfter >= 0 && gPlan->BytesWritten + static_cast<int64_t>(count) > gPlan->DiskFullAfter) {
        gPlan->DiskFullAfter = -1;
        gPlan->Struck = true;
        return 0;
    }
    gPlan->BytesWritten += static_cast<int64_t>(count);
    return count;
}

bool ZcFaultTempFile() {
    if (!gPlan || !gPlan->FailTempFile) return false;
    gPlan->Struck = true;
    return true;
}

bool ZcFaultRename() {
    // BeforeStep runs even when no rename fault is set, and before the failure check.
    if (gPlan && gPlan->BeforeStep) gPlan->BeforeStep();
    if (!gPlan || !gPlan->FailRename) return false;
    gPlan->Struck = true;
    return true;
}

bool ZcFaultDelete() {
    if (gPlan && gPlan->BeforeStep) gPlan->BeforeStep();
    if (!gPlan || !gPlan->FailDelete) return false;
    gPlan->Struck = true;
    return true;
}

}  // namespace zc
