// The provider's per-process state: made at attach, with the watcher thread
// that keeps the guard state and address rules fresh, and ended at detach.
#include "filter/ProcessState.h"

#include <algorithm>
#include <memory>

#include "common/Constants.h"
#include "common/Folders.h"
#include "common/Md5.h"
#include "common/RegistryStore.h"
#include "common/Text.h"
#include "filter/Decision.h"
#include "filter/ProviderEntry.h"
#include "filter/ProviderStore.h"
#include "filter/Recording.h"

BlockMode ClassifyBlockMode(const std::wstring& text) {
    if (text == kBlockModeBlockAll) return BlockMode::BlockAll;
    if (text == kBlockModeAllowAll) return BlockMode::AllowAll;
    if (BlockModeInGroup(text, kBlockModeAllowListedGroup)) return BlockMode::AllowListed;
    if (BlockModeInGroup(text, kBlockModeBlockListedGroup)) return BlockMode::BlockListed;
    return BlockMode::Ask;  // kBlockModeAsk, missing or anything else
}

namespace {

// The state of this process. A state whose watcher did not answer at unload
// is left alive rather than freed under a running thread.
ProcessState* g_state = nullptr;

// Writes the connection values the host's calls left for it every
// connectionWriteMs, and reloads the guard state and address rules every
// watchIntervalMs.
DWORD WINAPI GuardWatchThread(void* param) {
    auto* st = static_cast<ProcessState*>(param);
    st->watchStarted.store(true);
    try {
        // Time is counted in waits, not read from the clock, whose steps
        // would let a pass slip to the next wait now and then.
        DWORD step = std::min(st->platform.watchIntervalMs, st->platform.connectionWriteMs);
        DWORD sinceRefresh = 0, sinceWrite = 0;
        for (;;) {
            DWORD w = WaitForSingleObject(st->watchStopEvent.get(), step);
            if (w != WAIT_TIMEOUT) {
                // Acknowledge and park in one system call: once the detach
                // sees the acknowledgement the library may be unmapped, so
                // not one instruction of ours may run after it. The detach
                // ends the parked thread.
                SignalObjectAndWait(st->watchAckEvent.get(), st->watchParkEvent.get(), INFINITE, FALSE);
                return 0;
            }
            sinceWrite += step;
            sinceRefresh += step;
            if (sinceWrite >= st->platform.connectionWriteMs) {
                WritePendingConnections(*st);
                sinceWrite = 0;
            }
            if (sinceRefresh >= st->platform.watchIntervalMs) {
                RefreshGuardAndRules(*st);
                sinceRefresh = 0;
            }
        }
    } catch (...) {
        // Ends without the acknowledgement, as a thread that stopped answering.
    }
    return 0;
}

}  // namespace

void ProcessState::Trace(const std::wstring& text) const {
    if (platform.log) platform.log(true, hostExePath, text);
}

void ProcessState::Error(const std::wstring& text) const {
    if (platform.log) platform.log(false, hostExePath, text);
}

ProcessState* CurrentState() { return g_state; }

bool AttachProcess(const FilterPlatform& platform) {
    auto st = std::make_unique<ProcessState>();
    st->platform = platform;
    SetStoreRoot(platform.registryHive, platform.registryPath);
    SetShellFolderSource(platform.commonDocuments);

    st->hostPid = std::to_wstring(platform.processId());
    st->hostExePath = platform.hostExePath();
    if (st->hostExePath.empty()) {
        g_state = st.release();
        return false;
    }
    st->hostFileName = ExtractFileNamePart(st->hostExePath);
    st->Trace(L"Enter start #2");
    st->safeProcess = IsSafeProcess(st->hostExePath);
    st->appKey = GetPathHash(st->hostExePath);
    st->connKeyName = st->appKey + L"_" + st->hostPid;

    st->watchStopEvent.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    st->watchAckEvent.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    st->watchParkEvent.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (st->watchStopEvent && st->watchAckEvent && st->watchParkEvent)
        st->watchThread.reset(CreateThread(nullptr, 0, GuardWatchThread, st.get(), 0, nullptr));

    SetRegistryKeyVal(StorePath(kKeyApps, st->appKey), kValueStart, kStartPendingText);
    st->systemProcess = IsSystemProcess(*st, st->hostExePath);
    st->Trace(L"Start ok (x64)");
    st->attached = true;
    g_state = st.release();
    return true;
}

void DetachProcess(bool processTerminating) {
    ProcessState* st = g_state;
    if (!st) return;
    if (!st->attached) {
        g_state = nullptr;
        delete st;
        return;
    }
    try {
        if (processTerminating) {
            // Windows has already ended every other thread, the watcher
            // included, possibly inside one of our locks: only the store is
            // cleaned, nothing is waited for or freed.
            DeleteConectionAllRegistry(*st);
            return;
        }
        SetEvent(st->watchStopEvent.get());
        // A watcher that has not started yet cannot answer: a thread made
        // during the loader's attach starts only once the loader is free, and
        // this unload holds it. Such a thread is not waited for.
        bool answered = !st->watchThread ||
                        (st->watchStarted.load() &&
                         WaitForSingleObject(st->watchAckEvent.get(), st->platform.detachWaitMs) == WAIT_OBJECT_0);
        {
            // Host threads may still be closing sockets. A watcher that did
            // not answer may be stuck holding the lock mid-write: the wait
            // for it is bounded, and the key goes either way.
            std::unique_lock<CriticalSection> lock(st->connectionLock, std::defer_lock);
            if (answered)
                lock.lock();
            else
                for (DWORD start = GetTickCount(); !lock.try_lock() && GetTickCount() - start < st->platform.detachWaitMs;)
                    Sleep(1);
            DeleteConectionAllRegistry(*st);
        }
        if (!answered) {
            // The watcher is stuck or has not started. Its code is about to
            // go, so it is ended, but the state whose locks it might hold is
            // left alone.
            TerminateThread(st->watchThread.get(), 0);
            return;
        }
        // The acknowledgement is the watcher's last use of the state; it is
        // parked inside the system's wait now and never returns from it.
        // Ended there it runs none of our code, nor any detach code that
        // would need the loader, which is busy unloading us. Its end is not
        // waited for: nothing of the library is left on its way out.
        if (st->watchThread) TerminateThread(st->watchThread.get(), 0);
        g_state = nullptr;
        delete st;
    } catch (...) {
        st->Error(L"lsp error - [DLL_PROCESS_DETACH] " + st->ProcessTag());
    }
}
