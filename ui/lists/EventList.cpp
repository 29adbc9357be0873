/*
 * Keeps the blocked-program events in order of arrival, one per type and path, and turns the
 * underscore-joined connection text into a TMyConInfo. ParseConInfo reads the text field by field
 * through FieldReader and stops at the first field that does not read, returning how far it got.
 */
#include "ui/lists/EventList.h"

#include "common/StoreContract.h"
#include "toolkit/core/SysUtils.h"
#include "ui/app/GlobalParams.h"

namespace {

// Upper-case A-Z only, as the list's path comparison wants.
bool SameAsciiText(const std::wstring& a, const std::wstring& b) {
    // Only a-z is folded to A-Z, so two paths that differ just in the case of a non-ASCII letter
    // count as different programs.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        wchar_t x = a[i], y = b[i];
        if (x >= L'a' && x <= L'z') x = static_cast<wchar_t>(x - 32);
        if (y >= L'a' && y <= L'z') y = static_cast<wchar_t>(y - 32);
        if (x != y) return false;
    }
    return true;
}

// Walks the "_"-joined fields of the connection text.
class FieldReader {
public:
    // The reader holds a reference, so the text must outlive it.
    explicit FieldReader(const std::wstring& text) : text_(text) {}
    // The next field up to its "_"; false when there is none.
    bool Next(std::wstring& field) {
        // Two adjacent underscores give an empty field, which still counts as read.
        const size_t end = text_.find(L'_', at_);
        if (end == std::wstring::npos) return false;
        field = text_.substr(at_, end - at_);
        at_ = end + 1;
        return true;
    }
    // The last field runs to the next "_" or to the end.
    std::wstring Last() {
        const size_t end = text_.find(L'_', at_);
        return text_.substr(at_, end == std::wstring::npos ? std::wstring::npos : end - at_);
    }

private:
    const std::wstring& text_;
    size_t at_ = 0;
};

// Out is written only when the field reads as a number, so a failed field leaves Conn's member
// unchanged.
bool NextInt(FieldReader& reader, int32_t& out) {
    std::wstring field;
    int value = 0;
    if (!reader.Next(field) || !TryStrToInt(field, value)) return false;
    out = value;
    return true;
}

}  // namespace

TEventObj::TEventObj(const std::wstring& AEventType, const std::wstring& AEventData, const std::wstring& APath)
    : EventType(AEventType), Path(APath) {
    TEventList::ParseConInfo(AEventData, Conn);
}

void TEventList::AddEvent(const std::wstring& AEventType, const std::wstring& AEventData, const std::wstring& APath) {
    // A repeated type and path is dropped here, so the blocked counter grows once per program and
    // not once per event.
    if (IsAppExists(APath, AEventType)) return;
    items_.push_back(std::make_unique<TEventObj>(AEventType, AEventData, APath));
    if (AEventType == kValueBlock) ++Globalparams.BlEventCount;
}

bool TEventList::IsAppExists(const std::wstring& APath, const std::wstring& AEventType) const {
    for (const auto& item : items_)
        if (SameAsciiText(item->Path, APath) && item->EventType == AEventType) return true;
    return false;
}

int TEventList::ParseConInfo(const std::wstring& AData, TMyConInfo& Conn) {
    FieldReader reader(AData);
    if (!NextInt(reader, Conn.conType)) return 0;
    if (!NextInt(reader, Conn.conKind)) return 1;
    if (!NextInt(reader, Conn.sokType)) return 2;
    if (!NextInt(reader, Conn.sokProtocol)) return 3;
    if (!NextInt(reader, Conn.protWithCon)) return 4;
    std::wstring ip;
    if (!reader.Next(ip)) return 5;
    Conn.ip = ip;
    if (!NextInt(reader, Conn.port)) return 6;
    std::wstring field;
    int64_t wide = 0;
    // The tick count is read as 64 bits and must fit 0 ... 4294967295; '-1' or a larger value ends
    // the parse with 7 instead of wrapping.
    if (!reader.Next(field) || !TryStrToInt64(field, wide) || wide < 0 || wide > 0xFFFFFFFFLL) return 7;
    Conn.tickcount = static_cast<uint32_t>(wide);
    if (!TryStrToInt64(reader.Last(), wide)) return 8;
    Conn.dtunix = wide;
    return kConInfoFields;
}
