// The provider's per-process state: one instance per host process, made at
// attach and read by every replaced Winsock procedure on every host thread.
#pragma once

#include <winsock2.h>
#include <ws2spi.h>
#include <windows.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/Handles.h"
#include "common/StepLog.h"
#include "filter/Codes.h"
#include "filter/FilterPlatform.h"

// One socket the process created through the provider.
struct TMySocketInfo {
    uint32_t socket = 0;
    // Tells this socket from a later one that is given the same handle.
    uint32_t serial = 0;
    int32_t type_ = 0;
    int32_t protocol = 0;
    int32_t protWithCon = 0;
    std::wstring bindIP;
    int32_t bindPort = 0;
};

// One connection, or one peer of a connectionless socket.
struct TMyConInfo {
    uint32_t socket = 0;
    uint32_t serial = 0;  // the socket's serial (TMySocketInfo)
    std::wstring ip;
    int32_t port = 0;
    bool localHost = false;
    ConType conType = ConType::Outgoing;
    ConKind conKind = ConKind::Plain;
    int32_t sokType = 0;
    int32_t sokProtocol = 0;
    bool conFlag = false;
    int32_t protWithCon = 0;
    uint32_t tickcount = 0;
    bool updateflag = false;
    int64_t dtunix = 0;
    // The entry's value in the store: its name ("" until written) and when
    // it was written (data calls rewrite it at most once per refresh interval).
    std::wstring storedName;
    uint32_t storedTick = 0;
    bool storePending = false;  // new or changed since the watcher's last pass
};

// A critical section that cannot be copied and is always released.
class CriticalSection {
public:
    CriticalSection() { InitializeCriticalSection(&cs_); }
    ~CriticalSection() { DeleteCriticalSection(&cs_); }
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;
    void lock() { EnterCriticalSection(&cs_); }
    bool try_lock() { return TryEnterCriticalSection(&cs_) != 0; }
    void unlock() { LeaveCriticalSection(&cs_); }

private:
    CRITICAL_SECTION cs_;
};
using Guard = std::lock_guard<CriticalSection>;

// The block mode read from "TrafBlockMode", classified once so that the
// decision, the address rules, select and the block events agree on it.
enum class BlockMode { BlockAll, AllowAll, AllowListed, BlockListed, Ask };
BlockMode ClassifyBlockMode(const std::wstring& text);

struct AddressRule {
    std::wstring ip;
    int32_t port = 0;  // 0: any port
};

// A base provider's procedure table, kept per catalog entry that ended a
// chain, so every socket calls the base that created it.
struct BaseProvider {
    DWORD catalogEntryId = 0;
    WSPPROC_TABLE table = {};
};
inline constexpr int kMaxBaseProviders = 32;

struct ProcessState {
    FilterPlatform platform;

    std::wstring hostExePath;
    std::wstring hostFileName;  // for the log lines
    std::wstring hostPid;
    std::wstring appKey;
    std::wstring connKeyName;
    bool safeProcess = false;
    bool systemProcess = false;
    bool attached = false;

    // Base providers, filled by the chain start-ups. Entries below baseCount
    // never change once published.
    std::mutex baseLock;
    std::array<BaseProvider, kMaxBaseProviders> bases = {};
    std::atomic<int> baseCount{0};

    // This process's Connections\<ConnKeyName> key, opened at its first
    // write and kept until unload: connects and closes write and delete
    // values there, and opening a key in the 32-bit view costs more than the
    // connect itself. Used under connectionLock.
    UniqueHKey connectionKey;

    CriticalSection socketLock;      // socketTable and socketBase
    CriticalSection connectionLock;  // connectionTable and its store values
    CriticalSection addressRuleLock; // blockIPList and allowIPList
    std::vector<TMySocketInfo> socketTable;
    uint32_t lastSocketSerial = 0;
    // Which base provider each open socket belongs to. Kept apart from the
    // socket table, whose entry goes at shutdown, until the socket is closed.
    std::unordered_map<uint32_t, int> socketBase;
    std::vector<TMyConInfo> connectionTable;
    std::vector<AddressRule> blockIPList;
    std::vector<AddressRule> allowIPList;
    // Whether the lists were read; the first decision that needs them reads
    // them when the watcher has not yet. Under addressRuleLock.
    bool addressRulesLoaded = false;

    // The watcher: started with the first socket of a started chain, not at
    // attach or at the chain's start-up (a program that makes no socket has
    // nothing to watch, and a thread made there only adds to the program's
    // start), and stopped by the last WSPCleanup. In a loaded library it holds its own reference to the
    // library and leaves through FreeLibraryAndExitThread: the library is
    // never unloaded under it, and the detach has nothing to wait for.
    CriticalSection watchLock;    // the fields below
    int chainStartups = 0;        // chain start-ups not cleaned up yet
    UniqueHandle watchStopEvent;  // the running watcher's; null when none runs
    UniqueHandle watchThread;
    // Watchers told to stop, hosted in a program (no library reference):
    // the detach waits for them before it frees the state.
    std::vector<UniqueHandle> stoppedWatchers;
    // Set by the running watcher as its first step.
    std::atomic<bool> watchStarted{false};
    // Whether a watcher runs: read by every new socket without the lock.
    std::atomic<bool> watcherRunning{false};

    // The decision.
    std::atomic<bool> guardOn{true};
    std::atomic<int> blockModeNumber{-1};
    std::atomic<BlockMode> blockMode{BlockMode::Ask};
    std::atomic<RuleState> ruleState{RuleState::None};
    std::atomic<bool> appAllowed{false};
    std::atomic<bool> decisionCached{false};
    std::atomic<uint32_t> lastDecisionTick{0};
    std::atomic<bool> inDecision{false};

    // Counts the changes of the program decision: a period is the time one
    // decision holds. A call carries the period it was decided in, so that
    // a call blocked just before a change records nothing after it.
    std::atomic<uint32_t> decisionPeriod{0};

    // The recording. The period whose block event was written (one per
    // period); used under eventLock, which also holds off a change of the
    // decision while an event is written.
    CriticalSection eventLock;
    uint32_t eventPeriod = ~0u;
    std::atomic<int64_t> sentBytes{0};
    std::atomic<int64_t> receivedBytes{0};
    std::atomic<uint32_t> lastFlushTick{0};
    // Serialises the counters' read-add-write with the program's other
    // processes; made at the first flush (under trafficLockMade).
    std::mutex trafficLockMade;
    UniqueHandle trafficLock;
    std::atomic<bool> inFlush{false};

    uint32_t Now() const { return platform.tickCount(); }
    void Trace(const std::wstring& text) const;
    void Error(const std::wstring& text) const;
    // The step counter of one store or table operation; its failure line
    // goes to the error log as "LSP ERROR (EN:" + step + ") - [" + operation + "]" + tail.
    TStepLog StepLog(const wchar_t* operation, std::wstring tail) const {
        return TStepLog(L"LSP ERROR (EN:", operation, std::move(tail), [this](const std::wstring& line) { Error(line); });
    }
    // "[Proccess:" + program file name + "]"
    std::wstring ProcessTag() const { return L"[Proccess:" + hostFileName + L"]"; }
};

// The state of this process; null before attach and after unload.
ProcessState* CurrentState();

// Process attach with the given platform: makes a fresh state and runs the
// attach steps. False when the program path could not be read (the state
// then exists but stays not attached).
bool AttachProcess(const FilterPlatform& platform);

// Process detach. The counts not yet added are added where that needs no
// wait. At process termination the system has already ended the watcher:
// only the store is cleaned. At FreeLibrary of the library the watcher has
// left already (it held the library); hosted in a program (no library), the
// watchers are asked to stop and waited for, and a state whose watcher does
// not end in time is left alive rather than freed under it.
void DetachProcess(bool processTerminating);

// A chain start-up that installed the replacements.
void ChainStarted(ProcessState& st);
// A socket made through a started chain: the first one starts the watcher.
void SocketMade(ProcessState& st);
// Its WSPCleanup: the counts are added, and the last one stops the watcher.
void ChainCleanedUp(ProcessState& st);
