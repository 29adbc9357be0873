// The journal's rows without a window: reading "events.log" and the pending
// Events records into a tree model, the cell texts, the order of each
// column, the quick search, the column realignment and clearing the
// journal. TfrmEvents shows what these build.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "toolkit/core/VirtualTreeModel.h"

// One journal row.
struct TNodeDataEv {
    int num = 0;
    double date = 0;  // local clock, days since 1899-12-30
    std::wstring datestr;
    std::wstring apppath;
    std::wstring debug;
    int ImgAppIndex = -1;
    std::wstring IP;
    int ipint1 = 0, ipint2 = 0, ipint3 = 0, ipint4 = 0;
    int Port = 0;
    std::wstring portText;  // the port cell: Port, the line's port as written when it is no number, or ""
    std::wstring sokProtokol;
    int type_ = 0;
    std::wstring eventtype;
    int SortIndex = 0;  // load order, 1 for the newest row
    int ImageIndex = 0;
    int level = 0;
};

// Columns of the journal: 0 hidden spacer, 1 application, 2 action,
// 3 protocol, 4 address, 5 port, 6 time, 7 debug data (hidden).
inline constexpr int kEventColumnCount = 8;

// "dd.mm.yyyy hh:nn" of a local date-time, with ":ss" when asked.
std::wstring DateTimeDots(double date, bool withSeconds);
// The same of seconds since 1970 on the local clock, as the tree and the
// journal store times; "" for a time outside the years 1 to 9999, which the
// form cannot show as it is.
std::wstring SecondsDateText(int64_t seconds, bool withSeconds);

// The kind of an Events value by its name (case-sensitive): "block",
// "allow", "quest", or "" for a name holding none of them.
std::wstring EventKindOfValue(const std::wstring& valueName);

// One Events record: its path and debug values and its events in the order
// the registry lists the values. opened is false when the key is missing.
struct TEventRecord {
    struct TEvent {
        std::wstring kind, data;
    };
    std::wstring name, path, debug;
    std::vector<TEvent> events;
    bool opened = false;
};
TEventRecord ReadEventRecord(const std::wstring& name);

// A journal line: the four attributes, each name="value", one blank apart.
std::wstring EventLineText(const std::wstring& eventType, const std::wstring& eventData, const std::wstring& path,
                           const std::wstring& debug);

// A journal line read back. The whole line is lower-cased (A-Z) first, so
// every attribute comes back in lower case.
struct TJournalLine {
    std::wstring eventType, eventData, path, debug;
};
// False for a line out of the format: another attribute order, an open
// quote, a missing attribute. The debug attribute may be missing.
bool ParseJournalLine(const std::wstring& line, TJournalLine& out);

// Appends a journal line for each pending Events record, in the order the
// registry lists the records and their values.
void GetRegistryEventLines(std::vector<std::wstring>& lines);

// The lines of the journal file followed by the pending records; false
// (and no lines) when the file does not exist.
bool ReadJournalWithPending(const std::wstring& journalFile, std::vector<std::wstring>& lines);

// Adds a row per well-formed line, the last line first. iconIndex gives the
// image of a path (-1 for none). Returns the number of rows added.
using TIconIndexFn = std::function<int(const std::wstring& path)>;
int LoadJournalRows(TBaseVirtualTree& tree, const std::vector<std::wstring>& lines, const TIconIndexFn& iconIndex);

// "blocked", "allowed", "asked" in the current language; "" for another type.
std::wstring EventActionText(const std::wstring& eventType);
std::wstring EventCellText(const TNodeDataEv& row, int column);
// Ascending order of two rows by a column; NoColumn is the load order.
int CompareEventRows(const TNodeDataEv& r1, const TNodeDataEv& r2, int column);
// The same as the tree's comparison handler: TVTCompareEvent::Fn<&CompareEventNodes>().
void CompareEventNodes(TBaseVirtualTree* tree, PVirtualNode node1, PVirtualNode node2, int column, int& result);

// Shows the rows where some column from 1 on (hidden ones too) begins with
// the text, ignoring case, or the application's file name does; an empty
// text shows every row. False for an empty tree (nothing changes).
bool FilterEventRows(TBaseVirtualTree& tree, const std::wstring& text);

// Widths of the columns: the free width of the tree is shared among the
// shown columns; a column (hidden ones too) takes its share while it stays
// above 10 pixels.
struct TColumnFit {
    int width = 0;
    bool visible = true;
};
void RealignColumnWidths(std::vector<TColumnFit>& columns, int treeWidth);

// Deletes the journal, retrying for up to timeoutMs while it is locked with
// a pause between attempts, then every Events record. True when the file
// is gone.
bool ClearJournalAndRecords(const std::wstring& journalFile, uint32_t timeoutMs = 5000);
