/*
 * The layered filter's replacement socket procedures, each of which first finds the base provider
 * table that the socket was created on. Connect, accept and the data calls first ask
 * CheckUpdateRule; a refusal, or any exception while deciding, returns the Blocked failure without
 * reaching the base, or closes again what the base already accepted. After each base call, the
 * bookkeeping (socket records, connection values, block events, byte counters, the traffic flush)
 * runs inside AfterCall, so none of it can alter the base's result. A socket's base index is
 * recorded at WSPSocket or accept and dropped at close, before the base close runs. InstallHooks
 * writes these procedures, plus one cleanup procedure per base, into a chain's table.
 */
#include "filter/WinsockHooks.h"

#include <array>
#include <utility>

#include "filter/ConnectionTables.h"
#include "filter/Decision.h"
#include "filter/Recording.h"

namespace {

// The base table of the provider that created the socket (the first base
// started when the socket is unknown).
const WSPPROC_TABLE& BaseFor(ProcessState& st, SOCKET s) {
    // GetSocketBase can return an index that is negative or past baseCount, for example -1 for a
    // socket with no record; such an index falls back to base 0, so bases is never read past the
    // started bases.
    int index = GetSocketBase(st, s);
    if (index < 0 || index >= st.baseCount.load()) index = 0;
    return st.bases[index].table;
}

// The base that ends the chain a socket is created on.
int BaseIndexOf(ProcessState& st, const WSAPROTOCOL_INFOW* info) {
    if (!info) return 0;
    // A layered chain (ChainLen above 1) ends with the base provider's catalog id, so a chain of
    // length 3 uses ChainEntries[2]; a base protocol (ChainLen 0 or 1) uses its own
    // dwCatalogEntryId.
    DWORD id = info->ProtocolChain.ChainLen > 1 ? info->ProtocolChain.ChainEntries[info->ProtocolChain.ChainLen - 1]
                                               : info->dwCatalogEntryId;
    int count = st.baseCount.load();
    for (int i = 0; i < count; ++i)
        if (st.bases[i].catalogEntryId == id) return i;
    // An id that matches no started base is treated like a null info and gets the first base.
    return 0;
}

// The one failure shape of every refused call: SOCKET_ERROR with WSAENETDOWN, and a zero byte
// count when the caller gave a pointer, so nothing looks transferred. Callers that return SOCKET
// use it only for these writes and return INVALID_SOCKET themselves.
int Blocked(LPINT lpErrno, LPDWORD bytes = nullptr) {
    if (lpErrno) *lpErrno = WSAENETDOWN;
    if (bytes) *bytes = 0;
    return SOCKET_ERROR;
}

void CountBytes(std::atomic<int64_t>& counter, int rc, LPDWORD bytes, bool loopback) {
    // Only an immediate success (rc 0) with a byte pointer is counted. An overlapped call
    // returning SOCKET_ERROR, such as a pending one, adds nothing here, and loopback traffic is
    // never counted.
    if (rc == 0 && bytes && !loopback) counter.fetch_add(*bytes);
}

// Bookkeeping after the base call must never change its result.
template <class F>
void AfterCall(F&& f) {
    try {
        f();
    } catch (...) {
        // Dropped: the call itself is done and its result stands; the
        // bookkeeping's own operations write their lines.
    }
}

}  // namespace

// A completion routine wins over an overlapped structure: both given gives CompletionRoutine, only
// an overlapped gives Overlapped, neither gives Plain.
ConKind GetIoKind(LPWSAOVERLAPPED lpOverlapped, LPWSAOVERLAPPED_COMPLETION_ROUTINE lpCompletionRoutine) {
    if (!lpOverlapped && !lpCompletionRoutine) return ConKind::Plain;
    return lpCompletionRoutine ? ConKind::CompletionRoutine : ConKind::Overlapped;
}

SOCKET WSPAPI HookWSPSocket(int af, int type, int protocol, LPWSAPROTOCOL_INFOW lpProtocolInfo, GROUP g,
                            DWORD dwFlags, LPINT lpErrno) {
    ProcessState& st = *CurrentState();
    int base = 0;
    // If choosing the base throws, the socket is refused rather than created on a guessed
    // provider.
    try {
        base = BaseIndexOf(st, lpProtocolInfo);
    } catch (...) {
        Blocked(lpErrno);
        return INVALID_SOCKET;
    }
    // The index used here is the one stored for the new socket, so all of its later calls go to
    // this same provider.
    SOCKET s = st.bases[base].table.lpWSPSocket(af, type, protocol, lpProtocolInfo, g, dwFlags, lpErrno);
    AfterCall([&] {
        if (s == INVALID_SOCKET) return;
        // Nothing is recorded for a failed creation; without protocol info the base index is
        // stored but no socket record is added here.
        SocketMade(st);
        SetSocketBase(st, s, base);
        if (lpProtocolInfo) AddSocketInfo(st, s, lpProtocolInfo->iSocketType, lpProtocolInfo->iProtocol);
    });
    return s;
}

int WSPAPI HookWSPBind(SOCKET s, const sockaddr* name, int namelen, LPINT lpErrno) {
    ProcessState& st = *CurrentState();
    // Bind is never decided. Only a successful bind is recorded.
    int rc = BaseFor(st, s).lpWSPBind(s, name, namelen, lpErrno);
    AfterCall([&] {
        if (rc != 0) return;
        TMySocketInfo info;
        info.socket = SocketKey(s);
        std::wstring ip;
        int32_t port = 0;
        GetAddressInfo(name, namelen, ip, port);
        // The binding is stored only on a socket that already has a record; a bind of an unknown
        // socket leaves nothing behind.
        if (GetSocketInfo(st, info)) {
            info.bindIP = ip;
            info.bindPort = port;
            SetSocketBinding(st, info);
        }
    });
    return rc;
}

int WSPAPI HookWSPListen(SOCKET s, int backlog, LPINT lpErrno) {
    ProcessState& st = *CurrentState();
    int rc = BaseFor(st, s).lpWSPListen(s, backlog, lpErrno);
    AfterCall([&] {
        // Only a successful listen marks the socket, with an empty peer and the listening flag
        // set.
        if (rc == 0) UpdateConnectionInfo(st, s, ConType::Listening, ConKind::Plain, PeerAddress(), true);
    });
    return rc;
}

int WSPAPI HookWSPConnect(SOCKET s, const sockaddr* name, int namelen, LPWSABUF lpCallerData, LPWSABUF lpCalleeData,
                          LPQOS lpSQOS, LPQOS lpGQOS, LPINT lpErrno) {
    ProcessState& st = *CurrentState();
    PeerAddress peer;
    const WSPPROC_TABLE* base = nullptr;
    try {
        base = &BaseFor(st, s);
        peer = ParsePeerAddress(name, namelen);
        // A peer that parses as unspecified is not decided, and the connect goes straight to the
        // base.
        if (!peer.IsUnspecified()) {
            Verdict verdict = CheckUpdateRule(st, {.socket = s, .peer = peer});
            if (!verdict.allowed) {
                AfterCall([&] {
                    AddEventInfo(st, s, peer, ConType::Outgoing, ConKind::Plain, true, false, verdict.period);
                });
                // A refused connect never reaches the base; the event carries the verdict's
                // period.
                return Blocked(lpErrno);
            }
        }
    } catch (...) {
        // Any exception from the base lookup, parsing or deciding refuses the connect.
        return Blocked(lpErrno);  // fail closed
    }
    int rc = base->lpWSPConnect(s, name, namelen, lpCallerData, lpCalleeData, lpSQOS, lpGQOS, lpErrno);
    // The connection is recorded whatever rc the base returned, which includes a nonblocking
    // connect that reports WSAEWOULDBLOCK while it is still in progress.
    AfterCall([&] { AddConInfo(st, s, peer, ConType::Outgoing, true); });
    return rc;
}

SOCKET WSPAPI HookWSPAccept(SOCKET s, sockaddr* addr, LPINT addrlen, LPCONDITIONPROC lpfnCondition,
                            DWORD_PTR dwCallbackData, LPINT lpErrno) {
    ProcessState& st = *CurrentState();
    const WSPPROC_TABLE* base = nullptr;
    try {
        base = &BaseFor(st, s);
    } catch (...) {
        Blocked(lpErrno);
        return INVALID_SOCKET;
    }
    // The peer address is asked for even when the caller passes none, so the
    // decision sees who connected.
    sockaddr_storage own = {};
    int ownLen = sizeof own;
    // The caller's own buffer and length are used when given, so the caller still receives the
    // address; otherwise a local sockaddr_storage is used, which is large enough for any family.
    sockaddr* useAddr = addr ? addr : reinterpret_cast<sockaddr*>(&own);
    LPINT useLen = addr ? addrlen : &ownLen;
    SOCKET ns = base->lpWSPAccept(s, useAddr, useLen, lpfnCondition, dwCallbackData, lpErrno);
    // A failed accept (would-block included) passes through unchanged.
    if (ns == INVALID_SOCKET) return ns;
    try {
        // useLen is null when the caller passed an address but no length, and then length 0 is
        // parsed.
        PeerAddress peer = ParsePeerAddress(useAddr, useLen ? *useLen : 0);
        // The rule is checked on the listening socket s, with accept set so that the decision
        // treats this as incoming.
        Verdict verdict = CheckUpdateRule(st, {.socket = s, .peer = peer, .accept = true});
        if (!verdict.allowed) {
            // The base already made the connection: close it again.
            int ignored = 0;
            // The socket is closed through the base directly, not through HookWSPCloseSocket,
            // since it has no records yet; the close's error is dropped.
            base->lpWSPCloseSocket(ns, &ignored);
            AfterCall([&] {
                AddEventInfo(st, s, peer, ConType::Incoming, ConKind::Plain, false, true, verdict.period);
            });
            Blocked(lpErrno);
            return INVALID_SOCKET;
        }
        AfterCall([&] {
            // The accepted socket always inherits the listener's base; it gets a socket record and
            // a connection value only when the listener has a record, from which type and protocol
            // are copied.
            SetSocketBase(st, ns, GetSocketBase(st, s));
            TMySocketInfo listener;
            listener.socket = SocketKey(s);
            if (GetSocketInfo(st, listener)) {
                AddSocketInfo(st, ns, listener.type_, listener.protocol);
                AddConInfo(st, ns, peer, ConType::Incoming, false);
            }
        });
    } catch (...) {
        int ignored = 0;
        // This catch sees only parse or decision exceptions, since AfterCall swallows its own; the
        // base-made socket is closed so that nothing accepted escapes the decision.
        base->lpWSPCloseSocket(ns, &ignored);
        Blocked(lpErrno);
        return INVALID_SOCKET;
    }
    return ns;
}

namespace {

// The road of send, sendto and recv: decide (cached), call the base,
// then count the bytes and refresh the connection value.
template <class BaseCall>
int FilteredDataCall(SOCKET s, Direction direction, const sockaddr* to, int toLen, LPWSAOVERLAPPED lpOverlapped,
                     LPWSAOVERLAPPED_COMPLETION_ROUTINE lpCompletionRoutine, LPDWORD lpBytes, LPINT lpErrno,
                     BaseCall call) {
    ProcessState& st = *CurrentState();
    Verdict verdict;
    PeerAddress peer;
    const WSPPROC_TABLE* base = nullptr;
    // The kind is taken outside the try, so the block event and the connection update report the
    // same kind.
    ConKind kind = GetIoKind(lpOverlapped, lpCompletionRoutine);
    try {
        base = &BaseFor(st, s);
        // Send and Recv pass no address (null, 0); only SendTo names a peer here.
        peer = ParsePeerAddress(to, toLen);
        verdict = CheckUpdateRule(st, {.socket = s, .peer = peer});
        if (!verdict.allowed) {
            AfterCall([&] { AddEventInfo(st, s, peer, ConTypeOf(direction), kind, false, false, verdict.period); });
            // A refused call zeroes the caller's byte count and never reaches the base.
            return Blocked(lpErrno, lpBytes);
        }
    } catch (...) {
        return Blocked(lpErrno, lpBytes);
    }
    // The callback gets the chosen base table; each wrapper's lambda forwards its own arguments to
    // the matching slot.
    int rc = call(*base);
    AfterCall([&] {
        // Sends go to sentBytes and receives to receivedBytes, with loopback taken from the
        // decision; FlushTraffic with its default Due writes at most once per flush interval.
        CountBytes(direction == Direction::Send ? st.sentBytes : st.receivedBytes, rc, lpBytes, verdict.loopback);
        UpdateConnectionInfo(st, s, ConTypeOf(direction), kind, peer, false);
        FlushTraffic(st);
    });
    return rc;
}

}  // namespace

int WSPAPI HookWSPSend(SOCKET s, LPWSABUF lpBuffers, DWORD dwBufferCount, LPDWORD lpNumberOfBytesSent,
                       DWORD dwFlags, LPWSAOVERLAPPED lpOverlapped,
                       LPWSAOVERLAPPED_COMPLETION_ROUTINE lpCompletionRoutine, LPWSATHREADID lpThreadId,
                       LPINT lpErrno) {
    // A plain send names no address, so the decision rests on the socket alone.
    return FilteredDataCall(s, Direction::Send, nullptr, 0, lpOverlapped, lpCompletionRoutine, lpNumberOfBytesSent,
                            lpErrno,
                            [&](const WSPPROC_TABLE& base) {
                                return base.lpWSPSend(s, lpBuffers, dwBufferCount, lpNumberOfBytesSent, dwFlags,
                                                      lpOverlapped, lpCompletionRoutine, lpThreadId, lpErrno);
                            });
}

int WSPAPI HookWSPSendTo(SOCKET s, LPWSABUF lpBuffers, DWORD dwBufferCount, LPDWORD lpNumberOfBytesSent,
                         DWORD dwFlags, const sockaddr* lpTo, int iTolen, LPWSAOVERLAPPED lpOverlapped,
                         LPWSAOVERLAPPED_COMPLETION_ROUTINE lpCompletionRoutine, LPWSATHREADID lpThreadId,
                         LPINT lpErrno) {
    // The destination of each sendto is parsed and decided before the base sees it.
    return FilteredDataCall(s, Direction::Send, lpTo, iTolen, lpOverlapped, lpCompletionRoutine, lpNumberOfBytesSent,
                            lpErrno,
                            [&](const WSPPROC_TABLE& base) {
                                return base.lpWSPSendTo(s, lpBuffers, dwBufferCount, lpNumberOfBytesSent, dwFlags,
                                                        lpTo, iTolen, lpOverlapped, lpCompletionRoutine,
                                                        lpThreadId, lpErrno);
                            });
}

int WSPAPI HookWSPRecv(SOCKET s, LPWSABUF lpBuffers, DWORD dwBufferCount, LPDWORD lpNumberOfBytesRecvd,
                       LPDWORD lpFlags, LPWSAOVERLAPPED lpOverlapped,
                       LPWSAOVERLAPPED_COMPLETION_ROUTINE lpCompletionRoutine, LPWSATHREADID lpThreadId,
                       LPINT lpErrno) {
    // Recv has no sender address to check after the call, unlike RecvFrom.
    return FilteredDataCall(s, Direction::Receive, nullptr, 0, lpOverlapped, lpCompletionRoutine,
                            lpNumberOfBytesRecvd, lpErrno,
                            [&](const WSPPROC_TABLE& base) {
                                return base.lpWSPRecv(s, lpBuffers, dwBufferCount, lpNumberOfBytesRecvd, lpFlags,
                                                      lpOverlapped, lpCompletionRoutine, lpThreadId, lpErrno);
                            });
}

int WSPAPI HookWSPRecvFrom(SOCKET s, LPWSABUF lpBuffers, DWORD dwBufferCount, LPDWORD lpNumberOfBytesRecvd,
                           LPDWORD lpFlags, sockaddr* lpFrom, LPINT lpFromlen, LPWSAOVERLAPPED lpOverlapped,
                           LPWSAOVERLAPPED_COMPLETION_ROUTINE lpCompletionRoutine, LPWSATHREADID lpThreadId,
                           LPINT lpErrno) {
    ProcessState& st = *CurrentState();
    bool loopback = false;
    const WSPPROC_TABLE* base = nullptr;
    ConKind kind = GetIoKind(lpOverlapped, lpCompletionRoutine);
    try {
        base = &BaseFor(st, s);
        // The sender is not known yet: decide without an address now and
        // apply the address rules to the filled address afterwards.
        Verdict verdict = CheckUpdateRule(st, {.socket = s, .peer = {}});
        loopback = verdict.loopback;
        if (!verdict.allowed) {
            AfterCall([&] {
                AddEventInfo(st, s, PeerAddress(), ConType::Incoming, kind, false, false, verdict.period);
            });
            return Blocked(lpErrno, lpNumberOfBytesRecvd);
        }
    } catch (...) {
        return Blocked(lpErrno, lpNumberOfBytesRecvd);
    }
    int rc = base->lpWSPRecvFrom(s, lpBuffers, dwBufferCount, lpNumberOfBytesRecvd, lpFlags, lpFrom, lpFromlen,
                                 lpOverlapped, lpCompletionRoutine, lpThreadId, lpErrno);
    // The length is read only after a success, from the value the base wrote back, so fromLen
    // reflects the actual sender address.
    int fromLen = (rc == 0 && lpFrom && lpFromlen) ? *lpFromlen : 0;
    PeerAddress sender;
    if (rc == 0 && fromLen > 0) {
        Verdict verdict;
        verdict.allowed = true;
        AfterCall([&] {
            sender = ParsePeerAddress(lpFrom, fromLen);
            verdict = CheckSender(st, sender);
            loopback = verdict.loopback;
        });
        // The base has already filled the caller's buffers and consumed the datagram, but the call
        // reports failure and zero bytes.
        if (!verdict.allowed) {
            AfterCall([&] { AddEventInfo(st, s, sender, ConType::Incoming, kind, false, false, verdict.period); });
            return Blocked(lpErrno, lpNumberOfBytesRecvd);
        }
    }
    // When no address came back, sender stays empty and the loopback flag from the first verdict
    // is used.
    AfterCall([&] {
        CountBytes(st.receivedBytes, rc, lpNumberOfBytesRecvd, loopback);
        UpdateConnectionInfo(st, s, ConType::Incoming, kind, sender, false);
        FlushTraffic(st);
    });
    return rc;
}

namespace {

// Keeps only the set's sockets that are recorded loopback connections.
void KeepLoopbackOnly(ProcessState& st, fd_set* set) {
    // A null set is left null and is not rewritten.
    if (!set) return;
    std::vector<SOCKET> keep;
    // This walks connectionTable, so the caller must hold connectionLock, as HookWSPSelect does.
    for (const TMyConInfo& c : st.connectionTable) {
        SOCKET cs = static_cast<SOCKET>(c.socket);
        if (!IsLoopbackText(c.ip) || !__WSAFDIsSet(cs, set)) continue;
        bool seen = false;
        // One socket can have several connection entries; it is kept once, and at most FD_SETSIZE
        // sockets are kept.
        for (SOCKET k : keep) seen = seen || k == cs;
        if (!seen && keep.size() < FD_SETSIZE) keep.push_back(cs);
    }
    // The set is rewritten in place in connection-table order; sockets with no recorded loopback
    // connection drop out.
    set->fd_count = 0;
    for (SOCKET k : keep) set->fd_array[set->fd_count++] = k;
}

// A null set counts as empty.
bool EmptySet(const fd_set* set) { return !set || set->fd_count == 0; }

}  // namespace

int WSPAPI HookWSPSelect(int nfds, fd_set* readfds, fd_set* writefds, fd_set* exceptfds, const PTIMEVAL timeout,
                         LPINT lpErrno) {
    ProcessState& st = *CurrentState();
    SOCKET first = INVALID_SOCKET;
    // The first socket of the first non-empty set picks the base; with all sets empty, first stays
    // INVALID_SOCKET and BaseFor resolves it like any unknown socket.
    for (fd_set* set : {readfds, writefds, exceptfds})
        if (first == INVALID_SOCKET && set && set->fd_count > 0) first = set->fd_array[0];
    const WSPPROC_TABLE* base = nullptr;
    try {
        base = &BaseFor(st, first);
        // A process-wide check (socket 0, no peer, mayAsk false) that must not prompt; sets are
        // pruned only when IsSelectBlocked also holds, and exceptfds is never pruned.
        if (!CheckUpdateRule(st, {.socket = 0, .peer = {}, .mayAsk = false}).allowed && IsSelectBlocked(st)) {
            Guard g(st.connectionLock);
            KeepLoopbackOnly(st, readfds);
            KeepLoopbackOnly(st, writefds);
            // With nothing left to wait on, the base would fail at once with
            // WSAEINVAL and polling programs would spin: report the block.
            if (EmptySet(readfds) && EmptySet(writefds) && EmptySet(exceptfds)) return Blocked(lpErrno);
        }
    } catch (...) {
        return Blocked(lpErrno);
    }
    return base->lpWSPSelect(nfds, readfds, writefds, exceptfds, timeout, lpErrno);
}

int WSPAPI HookWSPShutdown(SOCKET s, int how, LPINT lpErrno) {
    ProcessState& st = *CurrentState();
    // Records go after the base call whatever rc it returned: all of the handle's connection
    // entries (empty ip) and its socket record.
    int rc = BaseFor(st, s).lpWSPShutdown(s, how, lpErrno);
    AfterCall([&] {
        DeleteConInfo(st, s, L"");
        DeleteSocketInfo(st, s);
    });
    return rc;
}

int WSPAPI HookWSPCloseSocket(SOCKET s, LPINT lpErrno) {
    ProcessState& st = *CurrentState();
    // The table is fetched before ForgetSocketBase removes the index it depends on.
    const WSPPROC_TABLE& base = BaseFor(st, s);
    // Everything the socket left goes before the close: once closed, the
    // handle can come back at once for another thread's new socket, whose
    // entries a removal after the close would take. Only this socket's
    // entries go (its serial), whatever else shares the handle.
    int index = GetSocketBase(st, s);
    // The index and the record are kept so that a close the base reports as WSAEWOULDBLOCK can put
    // them back.
    TMySocketInfo info;
    bool known = false;
    AfterCall([&] {
        known = TakeSocketInfo(st, s, info);
        ForgetSocketBase(st, s);
        // Without a record the serial is 0, and every entry on the handle goes.
        DeleteConInfo(st, s, L"", known ? info.serial : 0);
    });
    int rc = base.lpWSPCloseSocket(s, lpErrno);
    // The platform callback, when set, hears of every base close, whatever its result.
    if (st.platform.baseClosed) st.platform.baseClosed(s);
    // WSAEWOULDBLOCK means the socket is still open, so its base index and record are restored;
    // its connection values stay removed.
    if (rc != 0 && lpErrno && *lpErrno == WSAEWOULDBLOCK)
        AfterCall([&] {  // still open: it keeps its base and its record
            SetSocketBase(st, s, index);
            if (known) PutSocketInfo(st, info);
        });
    return rc;
}

namespace {

// One cleanup procedure per base table: WSPCleanup names no socket, so the
// procedure itself tells which base's cleanup the chain's table stands for.
template <int I>
int WSPAPI CleanupOfBase(LPINT lpErrno) {
    return CleanUpChain(I, lpErrno);
}

template <int... I>
constexpr std::array<LPWSPCLEANUP, sizeof...(I)> CleanupTable(std::integer_sequence<int, I...>) {
    return {&CleanupOfBase<I>...};
}

// One instantiation per possible base, 0 to kMaxBaseProviders - 1, built at compile time.
constexpr auto kCleanups = CleanupTable(std::make_integer_sequence<int, kMaxBaseProviders>());

}  // namespace

int CleanUpChain(int baseIndex, LPINT lpErrno) {
    ProcessState& st = *CurrentState();
    // The cleanup goes to that base's own table; ChainCleanedUp runs afterwards, whatever rc is.
    int rc = st.bases[baseIndex].table.lpWSPCleanup(lpErrno);
    AfterCall([&] { ChainCleanedUp(st); });
    return rc;
}

void InstallHooks(WSPPROC_TABLE& t, int baseIndex) {
    // baseIndex must be below kMaxBaseProviders, since kCleanups is indexed without a check; slots
    // not set below keep whatever t already held.
    t.lpWSPCleanup = kCleanups[baseIndex];
    t.lpWSPAccept = HookWSPAccept;
    t.lpWSPBind = HookWSPBind;
    t.lpWSPCloseSocket = HookWSPCloseSocket;
    t.lpWSPConnect = HookWSPConnect;
    t.lpWSPListen = HookWSPListen;
    t.lpWSPRecv = HookWSPRecv;
    t.lpWSPRecvFrom = HookWSPRecvFrom;
    t.lpWSPSelect = HookWSPSelect;
    t.lpWSPSend = HookWSPSend;
    t.lpWSPSendTo = HookWSPSendTo;
    t.lpWSPShutdown = HookWSPShutdown;
    t.lpWSPSocket = HookWSPSocket;
}
