// The text encodings in which digests and coded strings are shown, registered
// by number. Only the plain copy converts; the others are placeholders whose
// conversions fail, but their numbers, names and registration work.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "toolkit/core/Object.h"

namespace zc {

VX_DECLARE_EXCEPTION(EStringFormat, Exception);

// One object per format stands for its class; the conversions take a pointer
// and a length (no pointer or length 0 is the empty value).
class TStringFormat : public TObject {
public:
    // Text to bytes.
    virtual std::string ToStr(const void* value, size_t len) const;
    // Bytes to text.
    virtual std::string StrTo(const void* value, size_t len) const;
    // A format without a name of its own is called after its class, without
    // everything up to and including the first "_".
    virtual std::wstring Name() const;
    virtual int Format() const { return 1; }
    virtual bool IsValid(const void* value, size_t len, bool toStr) const;

    static const TStringFormat& Class();
};

// The table-driven families: every conversion asks the table first.
class TStringFormat_HEX : public TStringFormat {
public:
    std::string ToStr(const void* value, size_t len) const override;
    std::string StrTo(const void* value, size_t len) const override;
    std::wstring Name() const override { return L"Hexadecimal"; }
    int Format() const override { return 16; }
    bool IsValid(const void* value, size_t len, bool toStr) const override;
    virtual const char* CharTable() const;

    static const TStringFormat& Class();
};

class TStringFormat_HEXL : public TStringFormat_HEX {
public:
    std::wstring Name() const override { return L"Hexadecimal lowercase"; }
    int Format() const override { return 1016; }
    const char* CharTable() const override;

    static const TStringFormat& Class();
};

class TStringFormat_MIME64 : public TStringFormat_HEX {
public:
    std::wstring Name() const override { return L"MIME Base 64"; }
    int Format() const override { return 4196; }
    const char* CharTable() const override;

    static const TStringFormat& Class();
};

class TStringFormat_UU : public TStringFormat {
public:
    std::string ToStr(const void* value, size_t len) const override;
    std::string StrTo(const void* value, size_t len) const override;
    std::wstring Name() const override { return L"UU Coding"; }
    int Format() const override { return 21845; }
    bool IsValid(const void* value, size_t len, bool toStr) const override;
    virtual const char* CharTable() const;

    static const TStringFormat& Class();
};

class TStringFormat_XX : public TStringFormat_UU {
public:
    std::wstring Name() const override { return L"XX Coding"; }
    int Format() const override { return 22616; }
    const char* CharTable() const override;

    static const TStringFormat& Class();
};

constexpr int kDefaultTextFormat = 4196;
// -1 stands for the default format wherever a format number is taken.
constexpr int kUseDefaultFormat = -1;

int DefaultTextFormat();
// The first registered format with that number, or null.
const TStringFormat* FindTextFormat(int format);
// Each format replaces a registered one of the same number in its place, or
// is appended; a format numbered -1 is skipped.
void RegisterTextFormats(const std::vector<const TStringFormat*>& formats);
// The registered formats in order (the six standard ones at start-up).
std::vector<const TStringFormat*> RegisteredTextFormats();

// A negative len means up to the first zero byte. Empty for no value, length
// 0 or format 0; EStringFormat for an unknown format or a value the format
// cannot take.
std::string BytesToText(const void* value, ptrdiff_t len, int format);
std::string TextToBytes(const void* value, ptrdiff_t len, int format);
inline std::string BytesToText(const std::string& value, int format) {
    return BytesToText(value.data(), static_cast<ptrdiff_t>(value.size()), format);
}
inline std::string TextToBytes(const std::string& value, int format) {
    return TextToBytes(value.data(), static_cast<ptrdiff_t>(value.size()), format);
}

}  // namespace zc
