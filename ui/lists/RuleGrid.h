// The rule lists without a window: loading the Rules subkeys of one list
// ("1" allowed, "2" blocked) into a tree model, the counters of listed
// rules, the cell texts and order, and the registry side of adding,
// editing and deleting a rule from the pages.
#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "toolkit/core/VirtualTreeModel.h"

// One row of a rule list.
struct TNodeData1 {
    int Id = 0;
    int num = 0;  // creation order from 1, renumbered at every load
    std::wstring app;
    int64_t dtunix = 0;
    double date = 0;
    std::wstring datestr;
    int type_ = 0;
    std::wstring enable;
    std::wstring keyname;
    std::wstring ip;
    int port = 0;
    std::wstring text;
    int SortIndex = 0;
    int ImageIndex = 0;
    int ImgAppIndex = -1;
    int level = 0;
};

// Listed rules by ptype: 0 applications, 1 addresses, 2 text entries.
struct TMyRuleInfo {
    int AppNum = 0;
    int IPNum = 0;
    int ReqNum = 0;
};
// IncType 0 adds one to the ptype's counter, any other takes one away (not
// below 0); other ptypes change nothing.
void UpdateRuleInfo(TMyRuleInfo& info, int PType, int IncType);

// What a rule count shows while the tree has not been read yet.
inline constexpr wchar_t kRuleCountComing[] = L"\u2026";

// Columns: 0 position shown, 1 object, 2 time, 3 state (hidden).
inline constexpr int kRuleColumnCount = 4;

// One Rules subkey as read, for either list: the values a row shows.
struct TRuleRecord {
    std::wstring keyname, enable, path, ip, text, datetime;
    DWORD ptype = 0, port = 0;
    bool hasPtype = false, hasPort = false;  // present as DWORDs
    // A port stored as text (the program writes a DWORD; a tree edited by
    // hand may hold either).
    std::wstring portText;
};
using TRuleRecords = std::vector<TRuleRecord>;

// Every Rules subkey, in the registry's order (empty when Rules is missing).
// Any thread: it opens its own keys.
TRuleRecords ReadRuleRecords();

// The Rules subkeys as last read, read again only when something below
// Rules was written since (one wait while nothing was). Both lists and each
// opening of a list share one read, so a long tree is read once, not once a
// list. Main thread.
const TRuleRecords& CurrentRuleRecords();
// A tree of at least this many rules is read on a worker thread (about half
// a second's worth of reading here); a smaller one is read at once.
inline constexpr size_t kRulesReadInBackground = 1000;
// For a list to show now, without reading a long tree on the calling thread:
// the records when they hold, or a small tree read at once
// (CurrentRuleRecords). Otherwise the records as last read (none before the
// first read ends), and a read on a worker thread starts unless one runs
// already; RuleRecordsRefreshed runs when it ends.
const TRuleRecords& RuleRecordsToShow();
// A read runs on a worker thread: what RuleRecordsToShow gave may be behind
// the tree, or empty for want of a first read.
bool RuleRecordsBeingRead();
// A read of the tree has ended since the store's root was set: the records
// are the tree's (as it was then), so their counts are the lists' counts.
bool RuleRecordsKnown();
// Set by the program: fills the lists again from the records read anew.
extern std::function<void()> RuleRecordsRefreshed;
// Reads the tree on a worker thread and, on the main thread, keeps what it
// read for CurrentRuleRecords and calls done. Writes that the read misses are
// seen by the next CurrentRuleRecords. Main thread; one read at a time (a
// second call while one runs only adds its done to it).
void ReadRuleRecordsInBackground(std::function<void()> done);

// Adds the rules whose "enable" is allowType, counting them into counters
// (which start from 0). iconIndex gives an application's image (-1 none).
// Returns the row whose key is focusKey, or null.
using TRuleIconFn = std::function<int(const std::wstring& path)>;
PVirtualNode LoadRuleRows(TBaseVirtualTree& tree, const std::wstring& allowType, const std::wstring& focusKey,
                          const TRuleIconFn& iconIndex, TMyRuleInfo& counters);
// The same from records already read.
PVirtualNode LoadRuleRows(TBaseVirtualTree& tree, const TRuleRecords& records, const std::wstring& allowType,
                          const std::wstring& focusKey, const TRuleIconFn& iconIndex, TMyRuleInfo& counters);

// Sorts by no column (oldest rule first) and numbers num in that order.
void ReindexRuleRows(TBaseVirtualTree& tree);

std::wstring RuleCellText(const TNodeData1& row, int column, int shownPosition);
int CompareRuleRows(const TNodeData1& r1, const TNodeData1& r2, int column);
// The same as the tree's comparison handler: TVTCompareEvent::Fn<&CompareRuleNodes>().
void CompareRuleNodes(TBaseVirtualTree* tree, PVirtualNode node1, PVirtualNode node2, int column, int& result);
// Column 0's text: the row's place among the rows shown, from 1.
int RuleShownPosition(PVirtualNode node);

// What the add page hands back: the kind (0 application, 1 address), the
// path, the four octets and the port text.
struct TRuleAddInput {
    int kind = 0;
    std::wstring path;
    std::array<std::wstring, 4> octets;
    std::wstring port;
};
// Writes the rule of the add page into the list (trusted: "1", else "2").
// The path is stored and hashed trimmed, as the provider compares it.
// False when nothing was written; ptype is the kind for the error line.
bool AddRuleFromInput(const TRuleAddInput& input, bool trusted, int& ptype);

// A stored rule as the edit pages show it.
struct TStoredRule {
    std::wstring key, path, text, ip;
    DWORD port = 0, ptype = 0;
    int64_t datetime = 0;
    bool enabled = false;
};
bool ReadStoredRule(const std::wstring& key, TStoredRule& rule);
// Rewrites the rule under the key of its new path (ptype 0) or address and
// port (ptype 1), keeping ptype, enable, datetime and text. The new key is
// written first; the old one is deleted only after that, and only when it
// is another key. newKey is the key now holding the rule ("" on failure).
bool EditStoredRule(const TStoredRule& rule, const std::wstring& newPath, const std::array<std::wstring, 4>& octets,
                    const std::wstring& portText, std::wstring& newKey);

// The octets joined by dots, and a port text read as a number (0 when it is
// not one).
std::wstring JoinOctets(const std::array<std::wstring, 4>& octets);
int PortOfText(const std::wstring& text);
