/*
 * Acts as the entry point of a layered network provider: WSPStartup finds the base provider whose
 * catalog id ends the caller's protocol chain, loads its library and calls its own WSPStartup.
 * Unless the host is the user interface's process, it then keeps a copy of the base procedure
 * table in the process state and puts the replacement calls into the caller's table. Every failure
 * is logged and returned as a Winsock error code, not thrown.
 */
#include "filter/ProviderEntry.h"

#include <vector>

#include "common/Constants.h"
#include "common/RegistryStore.h"
#include "common/Text.h"
#include "filter/Decision.h"
#include "filter/ProviderStore.h"
#include "filter/WinsockHooks.h"

namespace {

// The whole protocol catalog is read into one buffer of this size; a catalog that does not fit
// makes enumProtocols fail and WSPStartup return WSAEFAULT.
constexpr DWORD kCatalogBufferBytes = 0x3FFFF;

// Saves a base table the first time its catalog entry is started; the
// index of the entry either way.
int SaveBaseTable(ProcessState& st, DWORD catalogEntryId, const WSPPROC_TABLE& table) {
    // baseLock keeps two start-ups from claiming the same free slot.
    std::lock_guard<std::mutex> guard(st.baseLock);
    int count = st.baseCount.load();
    for (int i = 0; i < count; ++i)
        if (st.bases[i].catalogEntryId == catalogEntryId) return i;
    if (count == kMaxBaseProviders) return 0;
    st.bases[count].catalogEntryId = catalogEntryId;
    st.bases[count].table = table;
    // The count grows only after the slot's id and table are written.
    st.baseCount.store(count + 1);
    return count;
}

}  // namespace

bool IsSafeProcess(const std::wstring& path) {
    std::wstring folder = GetRegistryKeyVal(L"", kValuePath);
    // Without a stored folder, no process counts as the user interface.
    if (folder.empty()) return false;
    // A folder given without a trailing backslash still joins correctly with the executable name.
    if (folder.back() != L'\\') folder += L'\\';
    return LowerCase(folder + L"Vantrelix.exe") == LowerCase(path);
}

void RefreshGuardAndRules(ProcessState& st) {
    GetGuardState(st, true);
    LoadIPRules(st);
}

extern "C" int WSPAPI WSPStartup(WORD wVersionRequested, LPWSPDATA lpWSPData, LPWSAPROTOCOL_INFOW lpProtocolInfo,
                                 WSPUPCALLTABLE UpcallTable, LPWSPPROC_TABLE lpProcTable) {
    ProcessState* st = CurrentState();
    if (!lpProtocolInfo) return WSAEFAULT;
    const WSAPROTOCOLCHAIN& chain = lpProtocolInfo->ProtocolChain;
    // A chain of length 1 is a base provider itself, not a layer, and the length must fit
    // ChainEntries.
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

        // The last link of a layered chain is the base provider that does the real work.
        DWORD baseId = chain.ChainEntries[chain.ChainLen - 1];
        bool matched = false;
        HMODULE library = nullptr;
        for (int i = 0; i < count; ++i) {
            WSAPROTOCOL_INFOW& e = entries[i];
            // Only base entries (chain length 0 or 1) with that exact catalog id qualify.
            if (e.ProtocolChain.ChainLen > 1 || e.dwCatalogEntryId != baseId) continue;
            matched = true;
            wchar_t path[1024] = {};
            int pathLen = 1024;
            if (st->platform.getProviderPath(&e.ProviderId, path, &pathLen, &error) == 0) {
                wchar_t expanded[1024] = {};
                // Provider paths may hold environment variables, so they are expanded before
                // loading.
                if (ExpandEnvironmentStringsW(path, expanded, 1024)) library = LoadLibraryW(expanded);
            }
            break;  // only the first matching entry is tried
        }
        if (!library) {
            // Tells a provider that was found but failed to load apart from one that is absent
            // from the catalog.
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
        // A failed base start-up is passed on unchanged, and the user interface's process keeps
        // the base table without hooks.
        if (result != 0 || st->safeProcess) return result;
        // The base table is copied before InstallHooks overwrites entries of lpProcTable, so the
        // original calls remain reachable.
        SaveBaseTable(*st, baseId, *lpProcTable);
        InstallHooks(*lpProcTable);
        st->Trace(L"Hook ok! ");
        return 0;
    } catch (...) {
        // Building this log line can throw as well, so it has its own guard.
        try {
            if (st) st->Error(L"LSP ERROR - [WSPStartUp] - " + st->ProcessTag() + L" ");
        } catch (...) {
        }
        return WSAEPROVIDERFAILEDINIT;
    }
}
