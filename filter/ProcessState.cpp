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

// The state of this process. A state whose watcher did not end at unload
// is left alive rather than freed under a running thread.
ProcessState* g_state = nullptr;

// What one watcher thread owns: its stop event and, in a loaded library,
// its reference to the library.
struct Watcher {
    ProcessState* st = nullptr;
    UniqueHandle stop;
    HMODULE module = nullptr;
};

// The watcher's last pass: what the host's calls left is written and added.
void LastPass(ProcessState& st) {
    WritePendingConnections(st);
    FlushTraffic(st, FlushWhen::Now);
}

// Writes the connection values the host's calls left for it every
// connectionWriteMs, and reloads the guard state and address rules every
// watchIntervalMs, until told to stop.
void Watch(ProcessState& st, HANDLE stop) {
    // Time is counted in waits, not read from the clock, whose steps
    // would let a pass slip to the next wait now and then.
    DWORD step = std::min(st.platform.watchIntervalMs, st.platform.connectionWriteMs);
    DWORD sinceRefresh = 0, sinceWrite = 0;
    while (WaitForSingleObject(stop, step) == WAIT_TIMEOUT) {
        sinceWrite += step;
        sinceRefresh += step;
        if (sinceWrite >= st.platform.connectionWriteMs) {
            WritePendingConnections(st);
            sinceWrite = 0;
        }
        if (sinceRefresh >= st.platform.watchIntervalMs) {
            RefreshGuardAndRules(st);
            sinceRefresh = 0;
        }
    }
    LastPass(st);
}

DWORD WINAPI GuardWatchThread(void* param) {
    std::unique_ptr<Watcher> w(static_cast<Watcher*>(param));
    HMODULE module = w->module;
    try {
        w->st->watchStarted.store(true);
        Watch(*w->st, w->stop.get());
    } catch (...) {
        w->st->Error(L"LSP ERROR - [GuardWatchThread] - " + w->st->ProcessTag() + L" ");
    }
    w.reset();
    // Nothing of the library runs after this call: the library may be
    // unloaded inside it, and the thread then ends in the system's code.
    if (module) FreeLibraryAndExitThread(module, 0);
    return 0;
}

// Starts a watcher; the caller holds watchLock.
void StartWatcher(ProcessState& st) {
    auto w = std::make_unique<Watcher>();
    w->st = &st;
    UniqueHandle stop(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!stop) return;
    HANDLE own = nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), stop.get(), GetCurrentProcess(), &own, 0, FALSE, DUPLICATE_SAME_ACCESS))
        return;
    w->stop.reset(own);
    // The watcher's own reference: the library stays loaded until it leaves.
    if (st.platform.module && !GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                                                  reinterpret_cast<LPCWSTR>(&GuardWatchThread), &w->module))
        return;
    HMODULE module = w->module;
    st.watchStarted.store(false);
    UniqueHandle thread(CreateThread(nullptr, 0, GuardWatchThread, w.get(), 0, nullptr));
    if (!thread) {
        if (module) FreeLibrary(module);
        return;
    }
    w.release();  // the thread owns it now
    st.watchStopEvent = std::move(stop);
    st.watchThread = std::move(thread);
}

// Tells the running watcher to stop; the caller holds watchLock.
void StopWatcher(ProcessState& st) {
    st.watcherRunning.store(false);
    if (!st.watchStopEvent) return;
    SetEvent(st.watchStopEvent.get());
    st.watchStopEvent.reset();
    if (!st.platform.module) st.stoppedWatchers.push_back(std::move(st.watchThread));
    st.watchThread.reset();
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

    SetRegistryKeyVal(StorePath(kKeyApps, st->appKey), kValueStart, kStartPendingText);
    st->systemProcess = IsSystemProcess(*st, st->hostExePath);
    st->Trace(L"Start ok (x64)");
    st->attached = true;
    g_state = st.release();
    return true;
}

void ChainStarted(ProcessState& st) {
    Guard g(st.watchLock);
    ++st.chainStartups;
}

void SocketMade(ProcessState& st) {
    if (st.watcherRunning.load()) return;
    Guard g(st.watchLock);
    if (st.chainStartups > 0 && !st.watchThread) StartWatcher(st);
    st.watcherRunning.store(static_cast<bool>(st.watchThread));
}

void ChainCleanedUp(ProcessState& st) {
    FlushTraffic(st, FlushWhen::Now);
    Guard g(st.watchLock);
    if (st.chainStartups > 0 && --st.chainStartups == 0) StopWatcher(st);
}

namespace {

// Hosted in a program: the watchers are told to stop and waited for. False
// when one did not end within the wait.
bool EndHostedWatchers(ProcessState& st) {
    {
        Guard g(st.watchLock);
        StopWatcher(st);
    }
    bool ended = true;
    DWORD start = GetTickCount();
    for (const UniqueHandle& thread : st.stoppedWatchers) {
        DWORD spent = GetTickCount() - start;
        DWORD left = spent < st.platform.detachWaitMs ? st.platform.detachWaitMs - spent : 0;
        ended = WaitForSingleObject(thread.get(), left) == WAIT_OBJECT_0 && ended;
    }
    return ended;
}

}  // namespace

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
            // included, possibly inside one of our locks: the counts are
            // added where no lock is in the way and the store cleaned;
            // nothing is waited for or freed.
            FlushTraffic(*st, FlushWhen::NowWithoutWaiting);
            DeleteConectionAllRegistry(*st);
            return;
        }
        // In a loaded library the watcher held the library: it has left by
        // now. Hosted in a program it is asked to stop and waited for.
        bool ended = st->platform.module || EndHostedWatchers(*st);
        {
            // Host threads may still be closing sockets. A watcher that did
            // not end may be stuck holding the lock mid-write: the wait for
            // it is bounded, and the key goes either way.
            std::unique_lock<CriticalSection> lock(st->connectionLock, std::defer_lock);
            if (ended)
                lock.lock();
            else
                for (DWORD start = GetTickCount(); !lock.try_lock() && GetTickCount() - start < st->platform.detachWaitMs;)
                    Sleep(1);
            DeleteConectionAllRegistry(*st);
        }
        if (!ended) return;  // the state stays for the watcher that still runs
        // Under the loader's lock nothing may wait: the counts are added
        // unless another process of the program holds the counters.
        FlushTraffic(*st, FlushWhen::NowWithoutWaiting);
        g_state = nullptr;
        delete st;
    } catch (...) {
        st->Error(L"lsp error - [DLL_PROCESS_DETACH] " + st->ProcessTag());
    }
}
