/*
 * Provides string, integer-conversion, locale, version, command-line and random-number helpers as
 * free functions over a few globals. FormatSettings and the Win32 version globals are filled
 * during static initialization, from the user locale and RtlGetVersion. RandSeed carries the
 * generator's state between Randomize and the Random calls.
 */
#include "toolkit/core/SysUtils.h"

#include <shellapi.h>

#include <cmath>
#include <cwchar>

// ---- Strings -------------------------------------------------------------

std::wstring TrimLeft(const std::wstring& s) {
    size_t i = 0;
    while (i < s.size() && s[i] <= L' ') ++i;
    return s.substr(i);
}

std::wstring TrimRight(const std::wstring& s) {
    size_t n = s.size();
    while (n > 0 && s[n - 1] <= L' ') --n;
    return s.substr(0, n);
}

std::wstring Trim(const std::wstring& s) {
    return TrimRight(TrimLeft(s));
}

std::wstring UpperCase(const std::wstring& s) {
    std::wstring r = s;
    // Only ASCII letters change; other letters keep their case, which AnsiUpperCase maps by
    // locale.
    for (wchar_t& c : r)
        if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - 32);
    return r;
}

std::wstring LowerCase(const std::wstring& s) {
    std::wstring r = s;
    for (wchar_t& c : r)
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c + 32);
    return r;
}

static std::wstring MapCase(const std::wstring& s, DWORD flag) {
    if (s.empty()) return s;
    // A first call with no buffer measures the result; on failure the input comes back unchanged.
    int n = LCMapStringW(LOCALE_USER_DEFAULT, flag, s.c_str(), static_cast<int>(s.size()), nullptr, 0);
    if (n <= 0) return s;
    std::wstring r(static_cast<size_t>(n), L'\0');
    LCMapStringW(LOCALE_USER_DEFAULT, flag, s.c_str(), static_cast<int>(s.size()), r.data(), n);
    return r;
}

std::wstring AnsiUpperCase(const std::wstring& s) {
    return MapCase(s, LCMAP_UPPERCASE);
}

std::wstring AnsiLowerCase(const std::wstring& s) {
    return MapCase(s, LCMAP_LOWERCASE);
}

int CompareStr(const std::wstring& a, const std::wstring& b) {
    // Compares by code unit and folds the result to -1, 0 or 1.
    return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
}

int CompareText(const std::wstring& a, const std::wstring& b) {
    return CompareStr(UpperCase(a), UpperCase(b));
}

bool SameText(const std::wstring& a, const std::wstring& b) {
    // ASCII folding keeps the length, so strings of different lengths can never match and skip the
    // comparison.
    return a.size() == b.size() && CompareText(a, b) == 0;
}

static int LocaleCompare(const std::wstring& a, const std::wstring& b, DWORD flags) {
    int r = CompareStringW(LOCALE_USER_DEFAULT, flags, a.c_str(), static_cast<int>(a.size()), b.c_str(),
                           static_cast<int>(b.size()));
    // CompareStringW returns 1, 2 or 3 for less, equal or greater, so subtracting CSTR_EQUAL gives
    // -1, 0 or 1. A 0 means failure and falls back to ordinal order.
    return r == 0 ? CompareStr(a, b) : r - CSTR_EQUAL;
}

int AnsiCompareStr(const std::wstring& a, const std::wstring& b) {
    return LocaleCompare(a, b, 0);
}

int AnsiCompareText(const std::wstring& a, const std::wstring& b) {
    return LocaleCompare(a, b, NORM_IGNORECASE);
}

bool AnsiSameText(const std::wstring& a, const std::wstring& b) {
    return AnsiCompareText(a, b) == 0;
}

std::wstring StringReplace(const std::wstring& s, const std::wstring& oldPart, const std::wstring& newPart,
                           unsigned flags) {
    if (oldPart.empty()) return s;
    // Searches the case-folded copies but copies text from s, so text outside the matches keeps
    // its case: aXa with x replaced by y under rfIgnoreCase gives aya.
    const std::wstring hay = (flags & rfIgnoreCase) ? AnsiUpperCase(s) : s;
    const std::wstring needle = (flags & rfIgnoreCase) ? AnsiUpperCase(oldPart) : oldPart;
    std::wstring result;
    size_t from = 0;
    while (true) {
        size_t at = hay.find(needle, from);
        if (at == std::wstring::npos) break;
        result.append(s, from, at - from);
        result += newPart;
        from = at + needle.size();
        if (!(flags & rfReplaceAll)) break;
    }
    result.append(s, from, std::wstring::npos);
    return result;
}

// ---- Integers ------------------------------------------------------------

std::wstring IntToStr(int64_t value) {
    return std::to_wstring(value);
}

std::wstring IntToHex(uint64_t value, int digits) {
    wchar_t buffer[32];
    // digits is a minimum width with zero padding: IntToHex(255, 4) gives 00FF; longer values are
    // not cut.
    swprintf(buffer, 32, L"%0*llX", digits, static_cast<unsigned long long>(value));
    return buffer;
}

bool TryStrToInt64(const std::wstring& s, int64_t& value) {
    size_t i = 0;
    bool negative = false;
    // An optional sign comes first, then $ or 0x/0X for hexadecimal; nothing after the prefix
    // fails.
    if (i < s.size() && (s[i] == L'-' || s[i] == L'+')) negative = s[i++] == L'-';
    int base = 10;
    if (i < s.size() && s[i] == L'$') {
        base = 16;
        ++i;
    } else if (i + 1 < s.size() && s[i] == L'0' && (s[i + 1] == L'x' || s[i + 1] == L'X')) {
        base = 16;
        i += 2;
    }
    if (i >= s.size()) return false;
    uint64_t magnitude = 0;
    // Decimal allows 2^63 in magnitude only when negative, so -9223372036854775808 parses and
    // 9223372036854775808 fails.
    const uint64_t limit = base == 10 ? (negative ? 9223372036854775808ull : 9223372036854775807ull)
                                      : ~0ull;  // hexadecimal may give the full 64 bits
    for (; i < s.size(); ++i) {
        wchar_t c = s[i];
        unsigned d;
        if (c >= L'0' && c <= L'9')
            d = c - L'0';
        else if (base == 16 && c >= L'a' && c <= L'f')
            d = c - L'a' + 10;
        else if (base == 16 && c >= L'A' && c <= L'F')
            d = c - L'A' + 10;
        else
            return false;
        // Rejects a digit that would push the magnitude past limit, checked before multiplying, so
        // the check itself cannot overflow.
        if (magnitude > (limit - d) / base) return false;
        magnitude = magnitude * base + d;
    }
    // Negation is done on the unsigned magnitude, so 2^63 becomes INT64_MIN.
    value = negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
    return true;
}

bool TryStrToInt(const std::wstring& s, int& value) {
    int64_t v;
    if (!TryStrToInt64(s, v)) return false;
    bool hex = s.find_first_of(L"$xX") != std::wstring::npos;
    // A hexadecimal value that fits 32 bits is read as a bit pattern: $FFFFFFFF becomes -1, while
    // 4294967295 in decimal fails.
    if (hex && v >= 0 && v <= 0xFFFFFFFFll) v = static_cast<int32_t>(static_cast<uint32_t>(v));
    if (v < INT32_MIN || v > INT32_MAX) return false;
    value = static_cast<int>(v);
    return true;
}

int StrToInt(const std::wstring& s) {
    int v;
    if (!TryStrToInt(s, v)) throw EConvertError(L"'" + s + L"' is not a valid integer value");
    return v;
}

int StrToIntDef(const std::wstring& s, int def) {
    int v;
    return TryStrToInt(s, v) ? v : def;
}

int64_t StrToInt64Def(const std::wstring& s, int64_t def) {
    int64_t v;
    return TryStrToInt64(s, v) ? v : def;
}

// ---- Locale settings -----------------------------------------------------

TFormatSettings FormatSettings = [] {
    // Read once at static initialization; separators and formats the locale does not give keep
    // TFormatSettings' own values.
    TFormatSettings s;
    GetLocaleFormatSettings(s);
    return s;
}();

// The locale's date and time pictures in FormatDateTime's letters.
static std::wstring ConvertLocalePicture(const std::wstring& picture, bool time) {
    std::wstring out;
    for (size_t i = 0; i < picture.size(); ++i) {
        wchar_t c = picture[i];
        if (c == L'\'') {  // quoted text stays quoted
            size_t end = picture.find(L'\'', i + 1);
            if (end == std::wstring::npos) end = picture.size();
            // Locale text in single quotes becomes double-quoted; an unclosed quote runs to the
            // end.
            out += L'"' + picture.substr(i + 1, end - i - 1) + L'"';
            i = end;
        } else if (c == L't') {
            while (i + 1 < picture.size() && picture[i + 1] == L't') ++i;
            // t or tt becomes AMPM, and in a time picture m becomes n: HH:mm:ss tt gives hh:nn:ss
            // AMPM.
            out += L"AMPM";
        } else if (c == L'M') {
            out.push_back(L'm');
        } else if (c == L'H') {
            out.push_back(L'h');
        } else if (c == L'm' && time) {
            out.push_back(L'n');
        } else {
            out.push_back(c);
        }
    }
    return out;
}

static std::wstring LocaleText(LCTYPE type) {
    wchar_t buffer[96];
    int n = GetLocaleInfoW(LOCALE_USER_DEFAULT, type, buffer, 96);
    // GetLocaleInfoW counts the terminating null, hence n - 1; a result of 1 is an empty value.
    return n > 1 ? std::wstring(buffer, static_cast<size_t>(n - 1)) : std::wstring();
}

void GetLocaleFormatSettings(TFormatSettings& settings) {
    std::wstring text = LocaleText(LOCALE_SDECIMAL);
    if (!text.empty()) settings.DecimalSeparator = text[0];
    text = LocaleText(LOCALE_STHOUSAND);
    if (!text.empty()) settings.ThousandSeparator = text[0];
    text = LocaleText(LOCALE_SDATE);
    if (!text.empty()) settings.DateSeparator = text[0];
    text = LocaleText(LOCALE_STIME);
    if (!text.empty()) settings.TimeSeparator = text[0];
    text = LocaleText(LOCALE_SSHORTDATE);
    if (!text.empty()) settings.ShortDateFormat = ConvertLocalePicture(text, false);
    text = LocaleText(LOCALE_STIMEFORMAT);
    if (!text.empty()) settings.LongTimeFormat = ConvertLocalePicture(text, true);
    // The AM and PM strings are set even when the locale returns nothing.
    settings.TimeAMString = LocaleText(LOCALE_S1159);
    settings.TimePMString = LocaleText(LOCALE_S2359);
}

// ---- Windows version -------------------------------------------------------

int Win32Platform = 0;
int Win32MajorVersion = 0;
int Win32MinorVersion = 0;
int Win32BuildNumber = 0;
std::wstring Win32CSDVersion;

void InitWindowsVersion() {
    using RtlGetVersionFn = LONG(WINAPI*)(OSVERSIONINFOW*);
    OSVERSIONINFOW info = {};
    info.dwOSVersionInfoSize = sizeof(info);
    auto rtlGetVersion =
        reinterpret_cast<RtlGetVersionFn>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "RtlGetVersion")));
    // When RtlGetVersion is missing or fails, the globals keep 0 and Win32CSDVersion stays empty.
    if (!rtlGetVersion || rtlGetVersion(&info) != 0) return;
    Win32Platform = static_cast<int>(info.dwPlatformId);
    Win32MajorVersion = static_cast<int>(info.dwMajorVersion);
    Win32MinorVersion = static_cast<int>(info.dwMinorVersion);
    Win32BuildNumber = static_cast<int>(info.dwBuildNumber);
    Win32CSDVersion = info.szCSDVersion;
}

static const bool versionRead = (InitWindowsVersion(), true);

// ---- Program ---------------------------------------------------------------

std::wstring ParamStr(int index) {
    if (index == 0) {
        std::wstring path(MAX_PATH, L'\0');
        while (true) {
            DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
            // A result equal to the buffer size means the path was cut, so the buffer doubles and
            // the call repeats.
            if (n < path.size()) {
                path.resize(n);
                return path;
            }
            path.resize(path.size() * 2);
        }
    }
    int argc = 0;
    // The command line is parsed again on each call; out-of-range or negative indexes give an
    // empty string.
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    std::wstring result;
    if (argv && index > 0 && index < argc) result = argv[index];
    if (argv) LocalFree(argv);
    return result;
}

int ParamCount() {
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (argv) LocalFree(argv);
    return argc > 0 ? argc - 1 : 0;
}

// ---- Random numbers ---------------------------------------------------------

uint32_t RandSeed = 0;

void Randomize() {
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    // Seeds from the low 32 bits of the performance counter mixed with the tick count.
    RandSeed = static_cast<uint32_t>(counter.QuadPart) ^ GetTickCount();
}

int Random(int range) {
    // The seed advances even when range is 0 or less.
    RandSeed = RandSeed * 134775813u + 1u;
    if (range <= 0) return 0;
    // Takes the top 32 bits of seed times range, giving 0 to range-1: seed 0x80000000 with range
    // 10 gives 5.
    return static_cast<int>((static_cast<uint64_t>(RandSeed) * static_cast<uint32_t>(range)) >> 32);
}

double Random() {
    RandSeed = RandSeed * 134775813u + 1u;
    // Divides by 2^32, so the result lies in [0, 1).
    return RandSeed / 4294967296.0;
}

int64_t Round(double value) {
    // std::nearbyint follows the current rounding mode; in the default mode halves go to even, so
    // 2.5 gives 2 and 3.5 gives 4.
    return static_cast<int64_t>(std::nearbyint(value));
}

int64_t Trunc(double value) {
    // Rounds toward zero: -2.7 gives -2.
    return static_cast<int64_t>(std::trunc(value));
}
