// The twelve procedures the provider puts into every chain's procedure
// table in place of the base provider's own, and its cleanup.
#pragma once

#include "filter/ProcessState.h"

SOCKET WSPAPI HookWSPAccept(SOCKET s, sockaddr* addr, LPINT addrlen, LPCONDITIONPROC lpfnCondition,
                            DWORD_PTR dwCallbackData, LPINT lpErrno);
int WSPAPI HookWSPBind(SOCKET s, const sockaddr* name, int namelen, LPINT lpErrno);
int WSPAPI HookWSPCloseSocket(SOCKET s, LPINT lpErrno);
int WSPAPI HookWSPConnect(SOCKET s, const sockaddr* name, int namelen, LPWSABUF lpCallerData, LPWSABUF lpCalleeData,
                          LPQOS lpSQOS, LPQOS lpGQOS, LPINT lpErrno);
int WSPAPI HookWSPListen(SOCKET s, int backlog, LPINT lpErrno);
int WSPAPI HookWSPRecv(SOCKET s, LPWSABUF lpBuffers, DWORD dwBufferCount, LPDWORD lpNumberOfBytesRecvd,
                       LPDWORD lpFlags, LPWSAOVERLAPPED lpOverlapped,
                       LPWSAOVERLAPPED_COMPLETION_ROUTINE lpCompletionRoutine, LPWSATHREADID lpThreadId,
                       LPINT lpErrno);
int WSPAPI HookWSPRecvFrom(SOCKET s, LPWSABUF lpBuffers, DWORD dwBufferCount, LPDWORD lpNumberOfBytesRecvd,
                           LPDWORD lpFlags, sockaddr* lpFrom, LPINT lpFromlen, LPWSAOVERLAPPED lpOverlapped,
                           LPWSAOVERLAPPED_COMPLETION_ROUTINE lpCompletionRoutine, LPWSATHREADID lpThreadId,
                           LPINT lpErrno);
int WSPAPI HookWSPSelect(int nfds, fd_set* readfds, fd_set* writefds, fd_set* exceptfds, const PTIMEVAL timeout,
                         LPINT lpErrno);
int WSPAPI HookWSPSend(SOCKET s, LPWSABUF lpBuffers, DWORD dwBufferCount, LPDWORD lpNumberOfBytesSent,
                       DWORD dwFlags, LPWSAOVERLAPPED lpOverlapped,
                       LPWSAOVERLAPPED_COMPLETION_ROUTINE lpCompletionRoutine, LPWSATHREADID lpThreadId,
                       LPINT lpErrno);
int WSPAPI HookWSPSendTo(SOCKET s, LPWSABUF lpBuffers, DWORD dwBufferCount, LPDWORD lpNumberOfBytesSent,
                         DWORD dwFlags, const sockaddr* lpTo, int iTolen, LPWSAOVERLAPPED lpOverlapped,
                         LPWSAOVERLAPPED_COMPLETION_ROUTINE lpCompletionRoutine, LPWSATHREADID lpThreadId,
                         LPINT lpErrno);
int WSPAPI HookWSPShutdown(SOCKET s, int how, LPINT lpErrno);
SOCKET WSPAPI HookWSPSocket(int af, int type, int protocol, LPWSAPROTOCOL_INFOW lpProtocolInfo, GROUP g,
                            DWORD dwFlags, LPINT lpErrno);

// The cleanup of the chain over the base with this index (bases[index]).
int CleanUpChain(int baseIndex, LPINT lpErrno);

// Puts the twelve replacements and the cleanup of the chain's base (the
// index of its table in bases) into a procedure table.
void InstallHooks(WSPPROC_TABLE& table, int baseIndex);

// conKind of a data call.
ConKind GetIoKind(LPWSAOVERLAPPED lpOverlapped, LPWSAOVERLAPPED_COMPLETION_ROUTINE lpCompletionRoutine);
