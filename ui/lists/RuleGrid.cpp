#include "ui/lists/RuleGrid.h"

#include "common/Constants.h"
#include "common/Md5.h"
#include "common/RegistryStore.h"
#include "common/StoreContract.h"
#include "toolkit/core/Object.h"
#include "toolkit/core/SysUtils.h"
#include "ui/app/UiErrorLog.h"
#include "ui/lists/JournalRows.h"
#include "ui/store/FirewallUnit.h"

namespace {

// A missing or mistyped value is a failure, as the rule's reader raises.
DWORD ReadDwordValue(HKEY key, const wchar_t* name) {
    DWORD value = 0;
    if (StoreKeyDword(key, name, value) != StoreGet::Ok)
        throw ERegistryException(L"Invalid data type for '" + std::wstring(name) + L"'");
    return value;
}

std::wstring ExceptionText(const std::exception& e) {
    if (auto* own = dynamic_cast<const Exception*>(&e)) return own->Message();
    const std::string text = e.what();
    return std::wstring(text.begin(), text.end());
}

int Sign(int64_t v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

TRuleStore DefaultRuleStore() {
    TRuleStore store;
    store.set = &SetRegistryRules;
    store.del = &DeleteRegistryRules;
    return store;
}

TRuleStore g_ruleStore = DefaultRuleStore();

}  // namespace

void UpdateRuleInfo(TMyRuleInfo& info, int PType, int IncType) {
    int* counter = PType == 0 ? &info.AppNum : PType == 1 ? &info.IPNum : PType == 2 ? &info.ReqNum : nullptr;
    if (!counter) return;
    if (IncType == 0)
        ++*counter;
    else if (*counter > 0)
        --*counter;
}

PVirtualNode LoadRuleRows(TBaseVirtualTree& tree, const std::wstring& allowType, const std::wstring& focusKey,
                          const TRuleIconFn& iconIndex, TMyRuleInfo& counters) {
    counters = {};
    PVirtualNode focus = nullptr;
    const UniqueHKey rules = StoreOpen(kKeyRules);
    if (!rules) return focus;
    // A rule without a readable time sorts as loaded now; one clock reading
    // serves the whole load.
    const int64_t loadTime = LocalUnixSeconds();
    int rowCounter = 0;
    for (const std::wstring& name : StoreListSubkeys(kKeyRules)) {
        // Below the open list key: by its full path every rule cost most of
        // a long list's load.
        const UniqueHKey key = StoreOpenBelow(rules.get(), name);
        if (!key) continue;
        const HKEY rule = key.get();
        try {
            const std::wstring enable = StoreReadKeyString(rule, kValueEnable);
            if (enable != allowType) continue;
            const int ptype = static_cast<int>(ReadDwordValue(rule, kValuePtype));
            const PVirtualNode node = tree.AddChild(nullptr);
            TNodeData1& row = *tree.GetNodeData<TNodeData1>(node);
            row.SortIndex = ++rowCounter;
            row.num = rowCounter;
            row.enable = enable;
            row.keyname = name;
            row.app = StoreReadKeyString(rule, kValuePath);
            row.ip = StoreReadKeyString(rule, kValueIp);
            row.port = static_cast<int>(ReadDwordValue(rule, kValuePort));
            row.text = StoreReadKeyString(rule, kValueText);
            row.dtunix = loadTime;
            int64_t seconds = 0;
            if (TryStrToInt64(StoreReadKeyString(rule, kValueDatetime), seconds)) {
                row.dtunix = seconds;
                row.date = static_cast<double>(seconds) / 86400.0 + 25569.0;
                try {
                    row.datestr = DateTimeDots(row.date, false);
                } catch (const std::exception&) {
                    row.datestr.clear();
                }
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
                    row.app = row.port > 0 ? row.ip + L":" + std::to_wstring(row.port) : row.ip;
                    break;
                case 2:
                    row.type_ = 2;
                    row.ImageIndex = 2;
                    row.app = row.text;
                    break;
                default: break;
            }
            UpdateRuleInfo(counters, ptype, 0);
            if (!focusKey.empty() && focusKey == name) focus = node;
        } catch (const std::exception& e) {
            LogUiError(L"Ruv err (en: try4) - [FillRuleGrid allowtype=" + allowType + L"] [] [Message=" +
                       ExceptionText(e) + L"]");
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

TRuleStore& RuleStore() { return g_ruleStore; }
void ResetRuleStore() { g_ruleStore = DefaultRuleStore(); }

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
        return RuleStore().set(path, true, 0, L"", 0, path, L"", now, trusted);
    }
    if (input.kind == 1) {
        const std::wstring ip = JoinOctets(input.octets);
        const int port = PortOfText(input.port);
        return RuleStore().set(ip + L":" + std::to_wstring(port), true, 1, ip, static_cast<DWORD>(port), L"", L"", now,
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
    if (!RuleStore().set(key, false, rule.ptype, ip, port, path, rule.text, rule.datetime, rule.enabled)) return false;
    if (!SameText(key, rule.key)) RuleStore().del(rule.key, false);
    newKey = key;
    return true;
}
