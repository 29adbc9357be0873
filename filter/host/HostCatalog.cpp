/*
 * Builds IPv4 catalog entries and answers the socket library's enumerate and provider-path calls
 * from a caller's entry list and path string, filling caller buffers and lengths as those calls
 * do.
 */
#include "filter/host/HostCatalog.h"

#include <cstring>
#include <cwchar>

WSAPROTOCOL_INFOW HostCatalogEntry(DWORD id, const GUID& provider, int type, int protocol,
                                   std::initializer_list<DWORD> chain, const wchar_t* name) {
    WSAPROTOCOL_INFOW e = {};
    e.dwCatalogEntryId = id;
    e.ProviderId = provider;
    e.iAddressFamily = AF_INET;
    e.iSocketType = type;
    e.iProtocol = protocol;
    e.iVersion = 2;
    e.iMaxSockAddr = sizeof(sockaddr_in);
    e.iMinSockAddr = sizeof(sockaddr_in);
    e.ProtocolChain.ChainLen = static_cast<int>(chain.size());
    int i = 0;
    for (DWORD link : chain) e.ProtocolChain.ChainEntries[i++] = link;
    wcsncpy(e.szProtocol, name, WSAPROTOCOL_LEN);
    return e;
}

int HostEnumProtocols(const std::vector<WSAPROTOCOL_INFOW>& entries, WSAPROTOCOL_INFOW* buffer, DWORD* length,
                      int* error) {
    // The needed size covers the whole list, and the copy is all or nothing; e.g. 3 entries need 3
    // * sizeof(WSAPROTOCOL_INFOW) bytes, and a smaller length gets back exactly that figure.
    DWORD need = static_cast<DWORD>(entries.size() * sizeof(WSAPROTOCOL_INFOW));
    if (*length < need) {
        *length = need;
        *error = WSAENOBUFS;
        return SOCKET_ERROR;
    }
    memcpy(buffer, entries.data(), need);
    return static_cast<int>(entries.size());
}

int HostProviderPath(const std::wstring& providerPath, wchar_t* path, int* length, int* error) {
    // The >= test leaves room for the terminating null in the buffer; on success length becomes
    // the character count without it.
    if (providerPath.empty() || static_cast<int>(providerPath.size()) >= *length) {
        *error = WSAEINVAL;
        return SOCKET_ERROR;
    }
    wcscpy(path, providerPath.c_str());
    *length = static_cast<int>(providerPath.size());
    return 0;
}
