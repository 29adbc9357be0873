#include "filter/ProviderEntry.h"

#include <memory>
#include <vector>

#include "common/Constants.h"
#include "common/Folders.h"
#include "common/Md5.h"
#include "common/RegistryStore.h"
#include "common/Text.h"
#include "filter/Decision.h"
#include "filter/ProviderStore.h"
#include "filter/WinsockHooks.h"

namespace {

// The state of this process. A state whose watcher did not answer at unload
// is left alive rather than freed under a running thread.
ProcessState* g_state = nullptr;

constexpr DWORD kCatalogBufferBytes = 0x3FFFF;

std::wstring Lower(std::wstring s) {
    if (!s.empty()) CharLowerBuffW(s.data(), static_cast<DWORD>(s.size()));
    return s;
}

DWORD WINAPI GuardWatchThread(void* param) {
    auto* st = static_cast<ProcessState*>(param);
    st->watchStarted.store(true);
    try {
        for (;;) {
            DWORD w = WaitForSingleObject(st->watchStopEvent.get(), st->platform.watchIntervalMs);
            if (w != WAIT_TIMEOUT) {
                SetEvent(st->watchAckEvent.get());
                return 0;
            }
            RefreshGuardAndRules(*st);
        }
    } catch (...) {
        // Ends without the acknowledgement, as a thread that stopped answering.
    }
    return 0;
}

// Saves a base table the first time its catalog entry is started; the
// index of the entry either way.
int SaveBaseTable(ProcessState& st, DWORD catalogEntryId, const WSPPROC_TABLE& table) {
    std::lock_guard<std::mutex> guard(st.baseLock);
    int count = st.baseCount.load();
    for (int i = 0; i < count; ++i)
        if (st.bases[i].catalogEntryId == catalogEntryId) return i;
    if (count == kMaxBaseProviders) return 0;
    st.bases[count].catalogEntryId = catalogEntryId;
    st.bases[count].table = table;
    st.baseCount.store(count + 1);
    return count;
}

}  // namespace

void ProcessState::Trace(const std::wstring& text) const {
    if (platform.log) platform.log(true, hostExePath, text);
}

void ProcessState::Error(const std::wstring& text) const {
    if (platform.log) platform.log(false, hostExePath, text);
}

ProcessState* CurrentState() { return g_state; }

bool IsSafeProcess(const std::wstring& path) {
    std::wstring folder = GetRegistryKeyVal(L"", L"path");
    if (folder.empty()) return false;
    if (folder.back() != L'\\') folder += L'\\';
    return Lower(folder + L"Vantrelix.exe") == Lower(path);
}

void RefreshGuardAndRules(ProcessState& st) {
    GetGuardState(st, true);
    LoadIPRules(st);
}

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
    if (st->watchStopEvent && st->watchAckEvent)
        st->watchThread.reset(CreateThread(nullptr, 0, GuardWatchThread, st.get(), 0, nullptr));

    SetRegistryKeyVal(StorePath(kKeyApps, st->appKey), L"start", L"1");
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
            Guard g(st->connectionLock);  // host threads may still be closing sockets
            DeleteConectionAllRegistry(*st);
        }
        if (!answered) {
            // The watcher is stuck or has not started. Its code is about to
            // go, so it is ended, but the state whose locks it might hold is
            // left alone.
            TerminateThread(st->watchThread.get(), 0);
            return;
        }
        // The acknowledgement is the watcher's last use of the state. Its
        // thread handle is not waited for: the thread's exit needs the
        // loader, which is busy unloading us.
        g_state = nullptr;
        delete st;
    } catch (...) {
        st->Error(L"lsp error - [DLL_PROCESS_DETACH] " + st->ProcessTag());
    }
}

extern "C" int WSPAPI WSPStartup(WORD wVersionRequested, LPWSPDATA lpWSPData, LPWSAPROTOCOL_INFOW lpProtocolInfo,
                                 WSPUPCALLTABLE UpcallTable, LPWSPPROC_TABLE lpProcTable) {
    ProcessState* st = g_state;
    if (!lpProtocolInfo) return WSAEFAULT;
    const WSAPROTOCOLCHAIN& chain = lpProtocolInfo->ProtocolChain;
    if (chain.ChainLen <= 1 || chain.ChainLen > MAX_PROTOCOL_CHAIN) return WSAEFAULT;

    // Nothing may leave this entry as an exception: even building a log line
    // can run out of memory.
    try {
        if (st)
            st->Trace(L"WSPStartup... PName=\"" + std::wstring(lpProtocolInfo->szProtocol) +
                      L"\", ChainLen=" + std::to_wstring(chain.ChainLen) +
                      L", FirstLayerEntryID=" + std::to_wstring(chain.ChainEntries[0]) +
                      L", LastLayerEntryID=" + std::to_wstring(chain.ChainEntries[chain.ChainLen - 1]));
        if (!st || !st->attached || !lpProcTable) return WSAEFAULT;

        std::vector<unsigned char> buffer(kCatalogBufferBytes);
        auto* entries = reinterpret_cast<WSAPROTOCOL_INFOW*>(buffer.data());
        DWORD length = kCatalogBufferBytes;
        int error = 0;
        int count = st->platform.enumProtocols(entries, &length, &error);
        if (count == SOCKET_ERROR) {
            st->Error(L"lsp error (141) - [WSPStartup] " + st->ProcessTag());
            return WSAEFAULT;
        }

        DWORD baseId = chain.ChainEntries[chain.ChainLen - 1];
        bool matched = false;
        HMODULE library = nullptr;
        for (int i = 0; i < count; ++i) {
            WSAPROTOCOL_INFOW& e = entries[i];
            if (e.ProtocolChain.ChainLen > 1 || e.dwCatalogEntryId != baseId) continue;
            matched = true;
            wchar_t path[1024] = {};
            int pathLen = 1024;
            if (st->platform.getProviderPath(&e.ProviderId, path, &pathLen, &error) == 0) {
                wchar_t expanded[1024] = {};
                if (ExpandEnvironmentStringsW(path, expanded, 1024)) library = LoadLibraryW(expanded);
            }
            break;  // only the first matching entry is tried
        }
        if (!library) {
            if (matched)
                st->Error(L"lsp error (147) - [WSPStartup] [0 " + SystemErrorText(GetLastError()) + L"] " +
                          st->ProcessTag());
            else
                st->Error(L"lsp error (147) - [WSPStartup] [no provider found] " + st->ProcessTag());
            return WSAEFAULT;
        }
        auto baseStartup = reinterpret_cast<LPWSPSTARTUP>(reinterpret_cast<void*>(GetProcAddress(library, "WSPStartup")));
        if (!baseStartup) return WSAEFAULT;

        WSPUPCALLTABLE upcalls = UpcallTable;
        int result = baseStartup(wVersionRequested, lpWSPData, lpProtocolInfo, upcalls, lpProcTable);
        if (result != 0 || st->safeProcess) return result;
        SaveBaseTable(*st, baseId, *lpProcTable);
        InstallHooks(*lpProcTable);
        st->Trace(L"Hook ok! ");
        return 0;
    } catch (...) {
        try {
            if (st) st->Error(L"LSP ERROR - [WSPStartUp] - " + st->ProcessTag() + L" ");
        } catch (...) {
        }
        return WSAEPROVIDERFAILEDINIT;
    }
}
