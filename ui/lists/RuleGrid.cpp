#include "ui/lists/RuleGrid.h"

#include "common/Constants.h"
#include "common/Md5.h"
#include "common/RegistryStore.h"
#include "common/StoreContract.h"
#include "toolkit/core/Object.h"
#include "toolkit/core/SysUtils.h"
#include "toolkit/core/Threads.h"
#include "ui/app/UiErrorLog.h"
#include "ui/app/UiPlatform.h"
#include "ui/lists/JournalRows.h"
#include "ui/store/FirewallUnit.h"

namespace {

std::wstring ExceptionText(const std::exception& e) {
    if (auto* own = dynamic_cast<const Exception*>(&e)) return own->Message();
    const std::string text = e.what();
    return std::wstring(text.begin(), text.end());
}

int Sign(int64_t v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

// The rule editing's write; tests make it fail through the platform.
bool SetRule(std::wstring key, bool hash, DWORD ptype, const std::wstring& ip, DWORD port, const std::wstring& path,
             const std::wstring& text, int64_t datetime, bool enable) {
    const auto set = UiPlatform().setRule ? UiPlatform().setRule : &SetRegistryRules;
    return set(std::move(key), hash, ptype, ip, port, path, text, datetime, enable);
}

}  // namespace

void UpdateRuleInfo(TMyRuleInfo& info, int PType, int IncType) {
    int* counter = PType == 0 ? &info.AppNum : PType == 1 ? &info.IPNum : PType == 2 ? &info.ReqNum : nullptr;
    if (!counter) return;
    if (IncType == 0)
        ++*counter;
    else if (*counter > 0)
        --*counter;
}

TRuleRecords ReadRuleRecords() {
    TRuleRecords records;
    const UniqueHKey rules = StoreOpen(kKeyRules);
    if (!rules) return records;
    for (std::wstring& name : StoreKeySubkeys(rules.get())) {
        // Below the open list key: by its full path every rule cost most of
        // a long list's load.
        const UniqueHKey key = StoreOpenBelow(rules.get(), name);
        if (!key) continue;
        const HKEY rule = key.get();
        TRuleRecord& r = records.emplace_back();
        r.keyname = std::move(name);
        r.enable = StoreReadKeyString(rule, kValueEnable);
        r.hasPtype = StoreKeyDword(rule, kValuePtype, r.ptype) == StoreGet::Ok;
        r.path = StoreReadKeyString(rule, kValuePath);
        r.ip = StoreReadKeyString(rule, kValueIp);
        const StoreGet port = StoreKeyDword(rule, kValuePort, r.port);
        r.hasPort = port == StoreGet::Ok;
        if (port == StoreGet::WrongType) StoreKeyString(rule, kValuePort, r.portText);
        r.text = StoreReadKeyString(rule, kValueText);
        r.datetime = StoreReadKeyString(rule, kValueDatetime);
    }
    return records;
}

namespace {

// The records of CurrentRuleRecords and the watch that says when they no
// longer hold. The watch is armed on the main thread before each read (a
// watch ends with the thread that armed it), so a write that a read misses
// is seen by the next look.
struct RuleCache {
    HKEY hive = nullptr;
    std::wstring root;
    UniqueHKey key;
    StoreChangeWatch watch;
    TRuleRecords records;
    bool valid = false;
    bool known = false;  // records holds what a read of this root found
    unsigned reads = 0;  // reads started, so that a late background read does not replace a newer one
    bool reading = false;
    std::vector<std::function<void()>> waiting;

    bool Holds() {
        const StoreRoot current = GetStoreRoot();
        if (current.hive != hive || current.path != root) {  // tests move the root
            hive = current.hive;
            root = current.path;
            key.reset();
            // Another root's rules are no one's previous counts, and a read
            // of it still on its way must not be kept for this one.
            records.clear();
            known = false;
            ++reads;
        }
        StoreKeyInfo info;
        if (key && !StoreQueryKeyInfo(key.get(), info)) {  // deleted since, and its rules with it
            key.reset();
            records.clear();
            known = false;
        }
        if (!key) valid = false;
        return valid && !watch.Changed();
    }
    unsigned BeforeRead() {
        Holds();
        valid = false;
        key = StoreOpen(kKeyRules);  // afresh: the key held may have been deleted and made again
        if (key)
            watch.Arm(key.get());
        else
            watch.Disarm();
        return ++reads;
    }
    void Keep(TRuleRecords read, unsigned readNumber) {
        Holds();  // notices a root moved while the read ran
        if (readNumber != reads) return;
        records = std::move(read);
        valid = static_cast<bool>(key);
        known = true;
    }
    // The rules the tree holds now, by one question to the list key: whether
    // reading them would hold up the caller.
    static size_t RulesInTree() {
        const UniqueHKey rules = StoreOpen(kKeyRules);
        StoreKeyInfo info;
        return rules && StoreQueryKeyInfo(rules.get(), info) ? info.subkeys : 0;
    }
};

RuleCache& Cache() {
    static RuleCache cache;
    return cache;
}

class TRuleReadThread : public TThread {
public:
    explicit TRuleReadThread(unsigned read) : TThread(false), read_(read) {
        FreeOnTerminate = true;
        OnTerminate = TNotifyEvent::Of<&TRuleReadThread::Done>(this);
    }

protected:
    void Execute() override { records_ = ReadRuleRecords(); }

private:
    unsigned read_;
    TRuleRecords records_;

    void Done(TObject*) {
        RuleCache& cache = Cache();
        cache.reading = false;
        if (!FatalException()) cache.Keep(std::move(records_), read_);
        std::vector<std::function<void()>> waiting = std::move(cache.waiting);
        cache.waiting.clear();
        for (const auto& done : waiting) done();
    }
};

}  // namespace

const TRuleRecords& CurrentRuleRecords() {
    RuleCache& cache = Cache();
    if (cache.Holds()) return cache.records;
    const unsigned read = cache.BeforeRead();
    cache.Keep(ReadRuleRecords(), read);
    return cache.records;
}

std::function<void()> RuleRecordsRefreshed;

const TRuleRecords& RuleRecordsToShow() {
    RuleCache& cache = Cache();
    if (cache.Holds()) return cache.records;
    // The read on its way fills the lists when it ends; a second read of the
    // whole tree here would hold the window for as long.
    if (cache.reading) return cache.records;
    if (RuleCache::RulesInTree() < kRulesReadInBackground) return CurrentRuleRecords();
    ReadRuleRecordsInBackground([] {
        if (RuleRecordsRefreshed) RuleRecordsRefreshed();
    });
    return cache.records;
}

bool RuleRecordsBeingRead() { return Cache().reading; }

bool RuleRecordsKnown() {
    RuleCache& cache = Cache();
    cache.Holds();
    return cache.known;
}

void ReadRuleRecordsInBackground(std::function<void()> done) {
    RuleCache& cache = Cache();
    if (done) cache.waiting.push_back(std::move(done));
    if (cache.reading) return;
    cache.reading = true;
    TThread::New<TRuleReadThread>(cache.BeforeRead());
}

PVirtualNode LoadRuleRows(TBaseVirtualTree& tree, const std::wstring& allowType, const std::wstring& focusKey,
                          const TRuleIconFn& iconIndex, TMyRuleInfo& counters) {
    return LoadRuleRows(tree, ReadRuleRecords(), allowType, focusKey, iconIndex, counters);
}

PVirtualNode LoadRuleRows(TBaseVirtualTree& tree, const TRuleRecords& records, const std::wstring& allowType,
                          const std::wstring& focusKey, const TRuleIconFn& iconIndex, TMyRuleInfo& counters) {
    counters = {};
    PVirtualNode focus = nullptr;
    // A rule without a readable time sorts as loaded now; one clock reading
    // serves the whole load.
    const int64_t loadTime = LocalUnixSeconds();
    int rowCounter = 0;
    for (const TRuleRecord& r : records) {
        try {
            if (r.enable != allowType) continue;
            if (!r.hasPtype) throw ERegistryException(L"Invalid data type for '" + std::wstring(kValuePtype) + L"'");
            const int ptype = static_cast<int>(r.ptype);
            const PVirtualNode node = tree.AddChild(nullptr);
            TNodeData1& row = *tree.GetNodeData<TNodeData1>(node);
            row.SortIndex = ++rowCounter;
            row.num = rowCounter;
            row.enable = r.enable;
            row.keyname = r.keyname;
            row.app = r.path;
            row.ip = r.ip;
            // What an address rule shows after its address: the port, none
            // for 0 (any port). A port stored as text counts when it reads as
            // a number and otherwise shows as stored; no port is any port.
            std::wstring portShown;
            if (r.hasPort) {
                row.port = static_cast<int>(r.port);
                if (r.port != 0) portShown = std::to_wstring(r.port);
            } else if (const std::wstring stored = Trim(r.portText); !stored.empty()) {
                int number = 0;
                if (!TryStrToInt(stored, number) || number < 0) {
                    portShown = stored;
                } else if (number > 0) {
                    row.port = number;
                    portShown = std::to_wstring(number);
                }
            }
            row.text = r.text;
            row.dtunix = loadTime;
            int64_t seconds = 0;
            if (TryStrToInt64(r.datetime, seconds)) {
                row.dtunix = seconds;
                row.date = static_cast<double>(seconds) / 86400.0 + 25569.0;
                // A time the form cannot show leaves the cell empty.
                row.datestr = SecondsDateText(seconds, false);
            }
            row.ImgAppIndex = -1;
            switch (ptype) {
                case 0:
                    row.type_ = 0;
                    row.ImageIndex = 0;
                    row.ImgAppIndex = iconIndex ? iconIndex(row.app) : -1;
                    break;
                case 1:
                    row.type_ = 1;
                    row.ImageIndex = 1;
                    row.app = portShown.empty() ? row.ip : row.ip + L":" + portShown;
                    break;
                case 2:
                    row.type_ = 2;
                    row.ImageIndex = 2;
                    row.app = row.text;
                    break;
                default: break;
            }
            UpdateRuleInfo(counters, ptype, 0);
            if (!focusKey.empty() && focusKey == r.keyname) focus = node;
        } catch (const std::exception& e) {
            TStepLog log = RuvStepLog(L"FillRuleGrid allowtype=" + allowType, L" []");
            log.Step(L" try4");
            RuvFail(log, ExceptionText(e));
        }
    }
    return focus;
}

void ReindexRuleRows(TBaseVirtualTree& tree) {
    try {
        tree.SortTree(NoColumn, sdAscending);
        int n = 0;
        for (PVirtualNode node = tree.GetFirst(); node; node = tree.GetNext(node))
            tree.GetNodeData<TNodeData1>(node)->num = ++n;
    } catch (const std::exception&) {
        // The numbers stay as they were.
    }
}

std::wstring RuleCellText(const TNodeData1& row, int column, int shownPosition) {
    switch (column) {
        case 0: return std::to_wstring(shownPosition);
        case 1: return row.app;
        case 2: return row.datestr;
        case 3:
            return row.enable == kRuleAllowedText   ? L"разрешено"
                   : row.enable == kRuleBlockedText ? L"запрещено"
                                                    : L"не задано";
        default: return {};
    }
}

int CompareRuleRows(const TNodeData1& r1, const TNodeData1& r2, int column) {
    switch (column) {
        case NoColumn: return r1.dtunix > r2.dtunix ? 1 : -1;
        case 0: return Sign(static_cast<int64_t>(r1.num) - r2.num);
        case 2: return r1.date < r2.date ? -1 : (r1.date > r2.date ? 1 : 0);
        case 1:
        case 3: {
            const std::wstring a = RuleCellText(r1, column, 0), b = RuleCellText(r2, column, 0);
            return CompareStringW(LOCALE_USER_DEFAULT, 0, a.c_str(), static_cast<int>(a.size()), b.c_str(),
                                  static_cast<int>(b.size())) -
                   2;
        }
        default: return 0;
    }
}

void CompareRuleNodes(TBaseVirtualTree* tree, PVirtualNode node1, PVirtualNode node2, int column, int& result) {
    result = CompareRuleRows(*tree->GetNodeData<TNodeData1>(node1), *tree->GetNodeData<TNodeData1>(node2), column);
}

int RuleShownPosition(PVirtualNode node) {
    // The lists are flat and never filtered: a row's place is its index.
    return node ? node->Index() + 1 : 0;
}

std::wstring JoinOctets(const std::array<std::wstring, 4>& octets) {
    return Trim(octets[0]) + L"." + Trim(octets[1]) + L"." + Trim(octets[2]) + L"." + Trim(octets[3]);
}

int PortOfText(const std::wstring& text) {
    int port = 0;
    return TryStrToInt(Trim(text), port) ? port : 0;
}

bool AddRuleFromInput(const TRuleAddInput& input, bool trusted, int& ptype) {
    ptype = input.kind;
    const int64_t now = LocalUnixSeconds();
    if (input.kind == 0) {
        // Blanks around a typed path would make a key the provider never asks for.
        const std::wstring path = Trim(input.path);
        if (path.empty()) return false;
        return SetRule(path, true, 0, L"", 0, path, L"", now, trusted);
    }
    if (input.kind == 1) {
        const std::wstring ip = JoinOctets(input.octets);
        const int port = PortOfText(input.port);
        return SetRule(ip + L":" + std::to_wstring(port), true, 1, ip, static_cast<DWORD>(port), L"", L"", now,
                       trusted);
    }
    return false;
}

bool ReadStoredRule(const std::wstring& key, TStoredRule& rule) {
    rule = {};
    rule.key = key;
    return GetRegistryRules(key, rule.path, rule.text, rule.ip, rule.port, rule.ptype, rule.datetime, rule.enabled);
}

bool EditStoredRule(const TStoredRule& rule, const std::wstring& newPath, const std::array<std::wstring, 4>& octets,
                    const std::wstring& portText, std::wstring& newKey) {
    newKey.clear();
    std::wstring keyText, path = rule.path, ip = rule.ip;
    DWORD port = rule.port;
    if (rule.ptype == 0) {
        path = Trim(newPath);
        if (path.empty()) return false;
        keyText = path;
    } else if (rule.ptype == 1) {
        ip = JoinOctets(octets);
        port = static_cast<DWORD>(PortOfText(portText));
        keyText = ip + L":" + std::to_wstring(port);
    } else {
        return false;
    }
    const std::wstring key = GetPathHash(keyText);
    if (key.empty()) return false;
    // The new rule first: a failed write must not cost the old one.
    if (!SetRule(key, false, rule.ptype, ip, port, path, rule.text, rule.datetime, rule.enabled)) return false;
    if (!SameText(key, rule.key)) DeleteRegistryRules(rule.key, false);
    newKey = key;
    return true;
}
