// What the socket library's catalog calls give a provider, built from a list
// of entries: shared by the filter's test harness and the demonstration,
// which both host the filter where Wine would not load it.
#pragma once

#include <winsock2.h>
#include <ws2spi.h>

#include <initializer_list>
#include <string>
#include <vector>

// One IPv4 catalog entry; chain holds the entry ids of its protocol chain
// (empty for the hidden layer entry, the entry's own id for a base).
WSAPROTOCOL_INFOW HostCatalogEntry(DWORD id, const GUID& provider, int type, int protocol,
                                   std::initializer_list<DWORD> chain, const wchar_t* name);

// WSCEnumProtocols over the given entries: the buffer too small gives
// WSAENOBUFS and the length needed.
int HostEnumProtocols(const std::vector<WSAPROTOCOL_INFOW>& entries, WSAPROTOCOL_INFOW* buffer, DWORD* length,
                      int* error);

// WSCGetProviderPath giving path; "" or a path longer than the buffer gives WSAEINVAL.
int HostProviderPath(const std::wstring& providerPath, wchar_t* path, int* length, int* error);
