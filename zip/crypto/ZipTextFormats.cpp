/*
 * Converts values between raw bytes and text through format objects looked up by number in a
 * process-wide registry. The registry holds pointers to one static instance per format class and
 * is guarded by a mutex. It starts with the six standard formats, and RegisterTextFormats can
 * replace or add entries. BytesToText and TextToBytes work out the length, find the format, ask
 * IsValid with a direction flag, then call StrTo or ToStr. The base format copies bytes unchanged
 * in both directions.
 */
#include "zip/crypto/ZipTextFormats.h"

#include <cstring>
#include <mutex>

#include "toolkit/core/SysUtils.h"

namespace zc {

namespace {

// A null pointer counts as empty even when len is nonzero, so CopyBytes never reads through it.
bool IsEmptyValue(const void* value, size_t len) { return value == nullptr || len == 0; }

std::string CopyBytes(const void* value, size_t len) {
    if (IsEmptyValue(value, len)) return {};
    return std::string(static_cast<const char*>(value), len);
}

[[noreturn]] void NotImplemented(const wchar_t* text) { throw Exception(text); }

struct TFormatRegistry {
    std::mutex lock;
    std::vector<const TStringFormat*> formats;
};

TFormatRegistry& Registry() {
    // The lambda runs once, under the language's thread-safe static initialization. The seed
    // pointers refer to Class() statics that live for the whole program. Pointers added later are
    // not owned, so their objects must outlive every lookup.
    static TFormatRegistry* registry = [] {
        static TFormatRegistry r;
        r.formats = {&TStringFormat::Class(),        &TStringFormat_HEX::Class(), &TStringFormat_HEXL::Class(),
                     &TStringFormat_MIME64::Class(), &TStringFormat_UU::Class(),  &TStringFormat_XX::Class()};
        return &r;
    }();
    return *registry;
}

// Format -1 resolves to the default inside FindTextFormat. An unregistered number such as 7 throws
// EStringFormat naming it.
const TStringFormat& CheckedFormat(int format) {
    const TStringFormat* f = FindTextFormat(format);
    if (!f) throw EStringFormat(Format(L"String Format \"%d\" not exists.", format));
    return *f;
}

// A negative len falls back to strlen, so the value must then be zero-terminated: "abc" with -1
// gives 3. A non-negative len is taken as given, even 0.
size_t ValueLength(const void* value, ptrdiff_t len) {
    if (len >= 0) return static_cast<size_t>(len);
    return std::strlen(static_cast<const char*>(value));
}

}  // namespace

std::string TStringFormat::ToStr(const void* value, size_t len) const { return CopyBytes(value, len); }
std::string TStringFormat::StrTo(const void* value, size_t len) const { return CopyBytes(value, len); }
bool TStringFormat::IsValid(const void*, size_t, bool) const { return true; }

// The base class gets a fixed name. A derived class without its own name is cut after the first
// underscore, so a class name of "TStringFormat_HEX" gives "HEX"; a name with no underscore is
// returned whole.
std::wstring TStringFormat::Name() const {
    if (typeid(*this) == typeid(TStringFormat)) return L"copy Input to Output";
    std::wstring name = ClassName();
    size_t cut = name.find(L'_');
    return cut == std::wstring::npos ? name : name.substr(cut + 1);
}

const TStringFormat& TStringFormat::Class() {
    static const TStringFormat instance;
    return instance;
}

// The table families: the conversions ask the table first, which fails in
// every registered format, so a non-empty value never converts.
std::string TStringFormat_HEX::ToStr(const void* value, size_t len) const {
    if (IsEmptyValue(value, len)) return {};
    CharTable();
    return {};
}
std::string TStringFormat_HEX::StrTo(const void* value, size_t len) const { return ToStr(value, len); }
bool TStringFormat_HEX::IsValid(const void* value, size_t len, bool toStr) const {
    if (!toStr || IsEmptyValue(value, len)) return true;
    CharTable();
    return false;
}
const char* TStringFormat_HEX::CharTable() const { NotImplemented(L"Not Implemented 2"); }
const TStringFormat& TStringFormat_HEX::Class() {
    static const TStringFormat_HEX instance;
    return instance;
}

const char* TStringFormat_HEXL::CharTable() const { NotImplemented(L"Not implemented 3"); }
const TStringFormat& TStringFormat_HEXL::Class() {
    static const TStringFormat_HEXL instance;
    return instance;
}

const char* TStringFormat_MIME64::CharTable() const { NotImplemented(L"Not Implemented 4"); }
const TStringFormat& TStringFormat_MIME64::Class() {
    static const TStringFormat_MIME64 instance;
    return instance;
}

std::string TStringFormat_UU::ToStr(const void* value, size_t len) const {
    if (IsEmptyValue(value, len)) return {};
    CharTable();
    return {};
}
std::string TStringFormat_UU::StrTo(const void* value, size_t len) const { return ToStr(value, len); }
bool TStringFormat_UU::IsValid(const void* value, size_t len, bool toStr) const {
    if (!toStr || IsEmptyValue(value, len)) return true;
    CharTable();
    return false;
}
const char* TStringFormat_UU::CharTable() const { NotImplemented(L"Not implemented 5"); }
const TStringFormat& TStringFormat_UU::Class() {
    static const TStringFormat_UU instance;
    return instance;
}

const char* TStringFormat_XX::CharTable() const { NotImplemented(L"Not implemented 6"); }
const TStringFormat& TStringFormat_XX::Class() {
    static const TStringFormat_XX instance;
    return instance;
}

int DefaultTextFormat() { return kDefaultTextFormat; }

const TStringFormat* FindTextFormat(int format) {
    if (format == kUseDefaultFormat) format = DefaultTextFormat();
    TFormatRegistry& r = Registry();
    // The lock is held for the whole scan, so a concurrent registration cannot change the vector
    // mid-loop.
    std::lock_guard<std::mutex> hold(r.lock);
    for (const TStringFormat* f : r.formats)
        if (f->Format() == format) return f;
    return nullptr;
}

void RegisterTextFormats(const std::vector<const TStringFormat*>& formats) {
    TFormatRegistry& r = Registry();
    std::lock_guard<std::mutex> hold(r.lock);
    for (const TStringFormat* f : formats) {
        // Lookups turn -1 into the default before searching, so a format numbered -1 could never
        // be found and is dropped. Null entries are dropped too.
        if (!f || f->Format() == kUseDefaultFormat) continue;
        bool replaced = false;
        // A replacement keeps the old entry's place. Registering another format numbered 16 takes
        // the second slot, where HEX was.
        for (const TStringFormat*& slot : r.formats)
            if (slot->Format() == f->Format()) {
                slot = f;
                replaced = true;
                break;
            }
        if (!replaced) r.formats.push_back(f);
    }
}

std::vector<const TStringFormat*> RegisteredTextFormats() {
    TFormatRegistry& r = Registry();
    std::lock_guard<std::mutex> hold(r.lock);
    // A copy is returned, so callers can iterate without holding the lock.
    return r.formats;
}

std::string BytesToText(const void* value, ptrdiff_t len, int format) {
    // A null value or format 0 returns empty before the format is looked up. A zero resulting
    // length does the same, so an unknown format throws only for non-empty input.
    if (!value || format == 0) return {};
    size_t n = ValueLength(value, len);
    if (n == 0) return {};
    const TStringFormat& f = CheckedFormat(format);
    // The direction flag is false here. The HEX and UU families accept that flag without
    // consulting their table, so only the conversion call decides.
    if (!f.IsValid(value, n, false)) throw EStringFormat(Format(L"Input can not be convert to %s Format.", f.Name()));
    return f.StrTo(value, n);
}

std::string TextToBytes(const void* value, ptrdiff_t len, int format) {
    if (!value || format == 0) return {};
    size_t n = ValueLength(value, len);
    if (n == 0) return {};
    const TStringFormat& f = CheckedFormat(format);
    // Checks with the flag true, the direction in which the table families consult their table.
    if (!f.IsValid(value, n, true)) throw EStringFormat(Format(L"Input is not an valid %s Format.", f.Name()));
    return f.ToStr(value, n);
}

}  // namespace zc
