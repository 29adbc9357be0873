// The blocked programs the event drain has seen since start, and the parser
// of the nine-field connection text that event records and journal lines
// carry.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "toolkit/core/Object.h"
#include "ui/store/FirewallUnit.h"

class TEventObj : public TObject {
public:
    TEventObj(const std::wstring& AEventType, const std::wstring& AEventData, const std::wstring& APath);

    std::wstring EventType;
    std::wstring Path;
    TMyConInfo Conn;
};

class TEventList : public TObject {
public:
    TEventList() = default;

    // Appends the event unless one of that type and path (A-Z in any case)
    // is listed; a new "block" raises the blocked-programs counter.
    void AddEvent(const std::wstring& AEventType, const std::wstring& AEventData, const std::wstring& APath);
    bool IsAppExists(const std::wstring& APath, const std::wstring& AEventType) const;
    int Count() const { return static_cast<int>(items_.size()); }
    TEventObj* Items(int index) const { return items_.at(static_cast<size_t>(index)).get(); }

    // conType, conKind, sokType, sokProtocol, protWithCon, ip, port,
    // tickcount and dtunix joined by "_". Fields are stored as they are
    // read; the first that is not a number or lacks its "_" ends the parse
    // and leaves the later fields of Conn as they were. Returns how many
    // fields were stored (9 for a whole text), so that a reader can tell
    // what the text gave from what Conn held before.
    static int ParseConInfo(const std::wstring& AData, TMyConInfo& Conn);
    // ParseConInfo's count when every field is stored.
    static constexpr int kConInfoFields = 9;

private:
    std::vector<std::unique_ptr<TEventObj>> items_;
};
