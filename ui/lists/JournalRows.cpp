/*
 * Turns events into journal lines and journal lines into rows of the event tree. EventLineText
 * writes the four quoted attributes that ParseJournalLine reads back, and ReadEventRecord collects
 * the events of one registry record. ReadJournalWithPending places the file's lines before the
 * lines still waiting in the registry, and LoadJournalRows builds one row per parsed line,
 * starting from the last. The cell, compare and filter functions all use the same column numbers,
 * 1 to 7.
 */
#include "ui/lists/JournalRows.h"

#include <windows.h>

#include <array>
#include <cmath>
#include <cwchar>

#include "common/Constants.h"
#include "common/RegistryStore.h"
#include "common/StoreContract.h"
#include "toolkit/core/DateTime.h"
#include "toolkit/core/FileUtils.h"
#include "toolkit/core/Lists.h"
#include "toolkit/core/SysUtils.h"
#include "ui/app/UiErrorLog.h"
#include "ui/app/UiPlatform.h"
#include "ui/app/uLang.h"
#include "ui/lists/JournalFile.h"
#include "ui/store/FirewallUnit.h"

namespace {

std::wstring LowerAscii(std::wstring s) {
    for (wchar_t& c : s)
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c + 32);
    return s;
}

// s must begin with name="; the value runs to the next quote. The rest
// after that quote, trimmed, stays in s.
bool TakeAttribute(std::wstring& s, const std::wstring& name, std::wstring& value) {
    // A value cannot hold a quote: the first quote after the opening one ends it, and a missing
    // closing quote fails the attribute.
    const std::wstring head = name + L"=\"";
    if (s.compare(0, head.size(), head) != 0) return false;
    const size_t close = s.find(L'"', head.size());
    if (close == std::wstring::npos) return false;
    value = s.substr(head.size(), close - head.size());
    s = Trim(s.substr(close + 1));
    return true;
}

// For example, 7 gives '07' and 12 stays '12'.
std::wstring TwoDigits(int v) { return (v < 10 ? L"0" : L"") + std::to_wstring(v); }

// Text that does not read, an empty one included, counts as 0, so missing octets of a short
// address sort as 0.
int NumberOrZero(const std::wstring& text) {
    int v = 0;
    return TryStrToInt(text, v) ? v : 0;
}

// The nine "_"-joined fields of a connection text (conType, conKind,
// sokType, sokProtocol, protWithCon, ip, port, tickcount, dtunix), each as
// written; "" for a field the text does not reach. The last runs to the
// next "_" or to the end, as the parser of the text reads it.
using ConnectionFields = std::array<std::wstring, 9>;
// Example: '6_1_x' fills the first three fields with '6', '1' and 'x' and leaves the other six
// empty.
ConnectionFields SplitConnectionFields(const std::wstring& data) {
    ConnectionFields fields;
    size_t at = 0;
    for (std::wstring& field : fields) {
        const size_t end = data.find(L'_', at);
        field = data.substr(at, end == std::wstring::npos ? std::wstring::npos : end - at);
        if (end == std::wstring::npos) break;
        at = end + 1;
    }
    return fields;
}

// Differences are taken in 64 bits by the callers, so subtracting two ints cannot overflow before
// the sign is read.
int Sign(int64_t v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }
// Equal values give 0, and so does NaN, because neither comparison holds.
int SignOf(double a, double b) { return a < b ? -1 : (a > b ? 1 : 0); }

}  // namespace

std::wstring EventLineText(const std::wstring& eventType, const std::wstring& eventData, const std::wstring& path,
                           const std::wstring& debug) {
    // Attributes go out in the order ParseJournalLine requires, so the two functions must change
    // together.
    return L"eventtype=\"" + eventType + L"\" eventdata=\"" + eventData + L"\" path=\"" + path + L"\" debug=\"" +
           debug + L"\"";
}

bool ParseJournalLine(const std::wstring& line, TJournalLine& out) {
    // The whole line is folded (A-Z only) before parsing, so type, data, path and debug all come
    // back lower-case.
    std::wstring s = Trim(LowerAscii(line));
    TJournalLine parsed;
    // The first three attributes are required, in this order; debug may be missing, and text after
    // it is ignored. Out is written only when the line parses.
    if (!TakeAttribute(s, L"eventtype", parsed.eventType)) return false;
    if (!TakeAttribute(s, L"eventdata", parsed.eventData)) return false;
    if (!TakeAttribute(s, L"path", parsed.path)) return false;
    std::wstring debug;
    if (TakeAttribute(s, L"debug", debug)) parsed.debug = debug;
    out = std::move(parsed);
    return true;
}

std::wstring EventKindOfValue(const std::wstring& valueName) {
    // The first kind whose constant appears anywhere in the value name wins, checked as block,
    // allow, quest; a name holding none gives an empty kind, and the value is skipped.
    for (const wchar_t* kind : {kValueBlock, kValueAllow, kValueQuest})
        if (valueName.find(kind) != std::wstring::npos) return kind;
    return {};
}

TEventRecord ReadEventRecord(const std::wstring& name) {
    TEventRecord record;
    record.name = name;
    const std::wstring sub = StorePath(kKeyEvents, name);
    const UniqueHKey key = StoreOpen(sub);
    // A record whose key does not open comes back with opened false and no events.
    record.opened = static_cast<bool>(key);
    if (!record.opened) return record;
    record.path = StoreReadKeyString(key.get(), kValuePath);
    record.debug = StoreReadKeyString(key.get(), kValueDebug);
    for (const std::wstring& value : StoreListValues(sub)) {
        const std::wstring lower = LowerCase(value);
        // The path and debug values are matched after lower-casing, so their names are never taken
        // as events, whatever their case.
        if (lower == kValuePath || lower == kValueDebug) continue;
        std::wstring data;
        // A value that throws is logged with what was read so far and skipped; the record keeps
        // its other events.
        try {
            data = StoreReadKeyString(key.get(), value.c_str());
            const std::wstring kind = EventKindOfValue(value);
            if (!kind.empty()) record.events.push_back({kind, data});
        } catch (const std::exception&) {
            LogUiError(L"Ruv err - [GetRegistryEvents] [s_tmp=" + data + L"]", true);
        }
    }
    return record;
}

std::wstring DateTimeDots(double date, bool withSeconds) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, msec = 0;
    // The result is dd.mm.yyyy hh:mm, plus :ss when asked; unlike SecondsDateText, the year is not
    // padded to four digits.
    DecodeDate(date, year, month, day);
    DecodeTime(date, hour, minute, second, msec);
    std::wstring text = TwoDigits(day) + L"." + TwoDigits(month) + L"." + std::to_wstring(year) + L" " +
                        TwoDigits(hour) + L":" + TwoDigits(minute);
    if (withSeconds) text += L":" + TwoDigits(second);
    return text;
}

std::wstring SecondsDateText(int64_t seconds, bool withSeconds) {
    // Whole days and the seconds into the last one, rounding towards the
    // past, so that a time before 1970 keeps its clock time.
    int64_t days = seconds / 86400, inDay = seconds % 86400;
    // Trace for seconds -1: days -1 and inDay 86399. Then z 719467, era 4, dayOfEra 135079,
    // yearOfEra 369, dayOfYear 305 and shifted 9 give day 31, month 12, year 1969, so the text is
    // '31.12.1969 23:59:59'.
    if (inDay < 0) {
        inDay += 86400;
        --days;
    }
    // The civil date of a day count from 1970-01-01, in 400-year eras.
    const int64_t z = days + 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t dayOfEra = z - era * 146097;
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t shifted = (5 * dayOfYear + 2) / 153;  // months from March
    const int day = static_cast<int>(dayOfYear - (153 * shifted + 2) / 5 + 1);
    // Months 10 and 11 counted from March are January and February, which belong to the next
    // calendar year, hence the +1 to the year below.
    const int month = static_cast<int>(shifted < 10 ? shifted + 3 : shifted - 9);
    const int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    // A year outside 1 ... 9999 gives an empty text, so such a row shows an empty date cell.
    if (year < 1 || year > 9999) return {};
    const int hour = static_cast<int>(inDay / 3600), minute = static_cast<int>(inDay / 60 % 60);
    std::wstring yearText = std::to_wstring(year);
    // A year below 1000 gets leading zeros; 987 gives '0987'.
    yearText.insert(0, 4 - yearText.size(), L'0');  // yyyy
    std::wstring text =
        TwoDigits(day) + L"." + TwoDigits(month) + L"." + yearText + L" " + TwoDigits(hour) + L":" + TwoDigits(minute);
    if (withSeconds) text += L":" + TwoDigits(static_cast<int>(inDay % 60));
    return text;
}

void GetRegistryEventLines(std::vector<std::wstring>& lines) {
    // The lines are appended without clearing. A record that throws is skipped, and one whose key
    // does not open adds nothing.
    for (const std::wstring& name : StoreListSubkeys(kKeyEvents)) {
        try {
            const TEventRecord record = ReadEventRecord(name);
            for (const auto& event : record.events)
                lines.push_back(EventLineText(event.kind, event.data, record.path, record.debug));
        } catch (const std::exception&) {
            // The record is skipped; the next one may read.
        }
    }
}

bool ReadJournalWithPending(const std::wstring& journalFile, std::vector<std::wstring>& lines) {
    // ReadJournalLines clears lines first; when the file cannot be read, the result is false and
    // no pending lines are added. Otherwise the pending lines follow the file's lines, so after
    // the reversal in LoadJournalRows they become the top rows.
    if (!ReadJournalLines(journalFile, lines)) return false;
    GetRegistryEventLines(lines);
    return true;
}

int LoadJournalRows(TBaseVirtualTree& tree, const std::vector<std::wstring>& lines, const TIconIndexFn& iconIndex) {
    int rows = 0;
    // SortIndex 1 goes to the last line, so the unsorted view shows the list from the bottom up.
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        try {
            TJournalLine line;
            if (!ParseJournalLine(*it, line)) continue;
            // Each cell shows what its own field of the line's data gives:
            // a field that does not read (a port written as a word) neither
            // empties the fields after it nor lets the previous line's show.
            const ConnectionFields fields = SplitConnectionFields(line.eventData);
            TNodeDataEv row;
            row.level = 0;
            row.apppath = line.path;
            row.eventtype = line.eventType;
            int64_t seconds = 0;
            // dtunix seconds become a day count, so 0 gives 25569.0 and 86400 gives 25570.0; a
            // field that does not read leaves date and datestr as the new row holds them.
            if (TryStrToInt64(fields[8], seconds)) {
                row.date = static_cast<double>(seconds) / 86400.0 + 25569.0;
                row.datestr = SecondsDateText(seconds, true);
            }
            row.IP = fields[5];
            std::wstring parts[4];
            size_t at = 0;
            // At most four parts are split off at the dots, and missing parts read as 0: '10.0.5'
            // gives 10, 0, 5, 0, and anything after a fourth dot is left out.
            for (int i = 0; i < 4 && at <= row.IP.size(); ++i) {
                const size_t dot = row.IP.find(L'.', at);
                parts[i] = row.IP.substr(at, dot == std::wstring::npos ? std::wstring::npos : dot - at);
                if (dot == std::wstring::npos) break;
                at = dot + 1;
            }
            row.ipint1 = NumberOrZero(parts[0]);
            row.ipint2 = NumberOrZero(parts[1]);
            row.ipint3 = NumberOrZero(parts[2]);
            row.ipint4 = NumberOrZero(parts[3]);
            // A port that is not a number shows as written, as the rule
            // lists show one; it sorts as port 0.
            if (TryStrToInt(fields[6], row.Port))
                row.portText = std::to_wstring(row.Port);
            else
                row.portText = Trim(fields[6]);
            row.debug = line.debug;
            // A protocol that is not a number leaves the cell empty, and a '-' from ProtocolName
            // is shown as empty too.
            if (int protocol = 0; TryStrToInt(fields[3], protocol)) row.sokProtokol = ProtocolName(protocol);
            if (row.sokProtokol == L"-") row.sokProtokol.clear();
            // Without an icon function, every row gets -1.
            row.ImgAppIndex = iconIndex ? iconIndex(row.apppath) : -1;
            row.SortIndex = ++rows;
            *tree.GetNodeData<TNodeDataEv>(tree.AddChild(nullptr)) = std::move(row);
        } catch (const std::exception&) {
            // A line that cannot be shown is left out.
        }
    }
    return rows;
}

// The action word without a copy: the sort compares it for every pair.
const wchar_t* EventActionName(const std::wstring& eventType) {
    // The word comes from EventKinds for the current language; a type that is none of the three
    // shows as empty text.
    if (eventType == kValueBlock) return EventKinds[0][CurrentLanguage];
    if (eventType == kValueAllow) return EventKinds[1][CurrentLanguage];
    if (eventType == kValueQuest) return EventKinds[2][CurrentLanguage];
    return L"";
}

std::wstring EventActionText(const std::wstring& eventType) { return EventActionName(eventType); }

std::wstring EventCellText(const TNodeDataEv& row, int column) {
    // These column numbers are the ones CompareEventRows and FilterEventRows use; 0 and any other
    // number give no text.
    switch (column) {
        case 1: return row.apppath;
        case 2: return EventActionText(row.eventtype);
        case 3: return row.sokProtokol;
        case 4: return row.IP;
        case 5: return row.portText;
        case 6: return row.datestr;
        case 7: return row.debug;
        default: return {};
    }
}

int CompareEventRows(const TNodeDataEv& r1, const TNodeDataEv& r2, int column) {
    switch (column) {
        // Without a sort column, rows keep their load order; the result is only ever 1 or -1.
        case NoColumn: return r1.SortIndex > r2.SortIndex ? 1 : -1;
        // Ordinal comparisons of the cell texts, without copying them.
        case 1: return Sign(r1.apppath.compare(r2.apppath));
        case 2: return Sign(std::wcscmp(EventActionName(r1.eventtype), EventActionName(r2.eventtype)));
        case 3: return Sign(r1.sokProtokol.compare(r2.sokProtokol));
        case 7: return Sign(r1.debug.compare(r2.debug));
        case 4: {
            const int a[4] = {r1.ipint1, r1.ipint2, r1.ipint3, r1.ipint4};
            const int b[4] = {r2.ipint1, r2.ipint2, r2.ipint3, r2.ipint4};
            for (int i = 0; i < 4; ++i)
                if (a[i] != b[i]) return Sign(static_cast<int64_t>(a[i]) - b[i]);
            return 0;
        }
        case 5: return Sign(static_cast<int64_t>(r1.Port) - r2.Port);
        case 6: return SignOf(r1.date, r2.date);
        default: return 0;
    }
}

void CompareEventNodes(TBaseVirtualTree* tree, PVirtualNode node1, PVirtualNode node2, int column, int& result) {
    result = CompareEventRows(*tree->GetNodeData<TNodeDataEv>(node1), *tree->GetNodeData<TNodeDataEv>(node2), column);
}

bool FilterEventRows(TBaseVirtualTree& tree, const std::wstring& text) {
    // An empty tree returns false and is left as it is; otherwise every node's visibility is set.
    if (tree.RootNodeCount() == 0) return false;
    // Each cell of columns 1 to kEventColumnCount - 1 is tested for a prefix, after lower-casing,
    // and the path's file name is tested too: 'app' matches c:\tools\app.exe. An empty filter
    // shows every node.
    const std::wstring f = AnsiLowerCase(text);
    for (PVirtualNode node = tree.GetFirst(); node; node = tree.GetNext(node)) {
        bool show = f.empty();
        if (!show) {
            const TNodeDataEv& row = *tree.GetNodeData<TNodeDataEv>(node);
            for (int column = 1; column < kEventColumnCount && !show; ++column) {
                const std::wstring cell = AnsiLowerCase(EventCellText(row, column));
                show = cell.compare(0, f.size(), f) == 0 ||
                       (column == 1 && ExtractFileName(cell).compare(0, f.size(), f) == 0);
            }
        }
        tree.SetIsVisible(node, show);
    }
    return true;
}

void RealignColumnWidths(std::vector<TColumnFit>& columns, int treeWidth) {
    int used = 0, shown = 0;
    for (const TColumnFit& c : columns)
        if (c.visible) {
            used += c.width;
            ++shown;
        }
    // Example: a tree 500 wide with visible columns of 100, 150 and 180 (430 used) gives a share
    // of 23, so the widths become 123, 173 and 203.
    if (shown == 0) return;
    const int share = (treeWidth - used) / shown;  // C++ truncates toward zero
    for (TColumnFit& c : columns)
        if (c.width + share > 10) c.width += share;
}

bool ClearJournalAndRecords(const std::wstring& journalFile, uint32_t timeoutMs) {
    bool gone = false;
    try {
        TUiPlatform& platform = UiPlatform();
        const DWORD start = platform.tickCount();
        // The loop retries the delete until the file is gone or timeoutMs have passed. A
        // successful delete loops once more, so that gone is set only after the file is confirmed
        // missing.
        for (;;) {
            if (GetFileAttributesW(journalFile.c_str()) == INVALID_FILE_ATTRIBUTES) {
                gone = true;
                break;
            }
            if (DeleteFileW(journalFile.c_str())) continue;
            // The unsigned difference of the two tick counts stays right even when the counter
            // wraps between readings.
            if (platform.tickCount() - start > timeoutMs) break;
            // Someone holds the journal; give them the processor meanwhile.
            platform.sleep(50);
        }
        // Registry records are deleted whether or not the journal went, so the result speaks only
        // for the file.
        for (const std::wstring& name : StoreListSubkeys(kKeyEvents)) StoreDeleteTree(StorePath(kKeyEvents, name));
    } catch (const std::exception&) {
        // Clearing ends where it failed.
    }
    return gone;
}
