// String, number and system helpers of the toolkit.
#pragma once

#include <windows.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <type_traits>
#include <vector>

#include "toolkit/core/Object.h"

// ---- Strings -------------------------------------------------------------

// Without leading and trailing characters up to the blank (controls included).
std::wstring Trim(const std::wstring& s);
std::wstring TrimLeft(const std::wstring& s);
std::wstring TrimRight(const std::wstring& s);

// Only the ASCII letters change.
std::wstring UpperCase(const std::wstring& s);
std::wstring LowerCase(const std::wstring& s);
// Every letter, by the user's locale.
std::wstring AnsiUpperCase(const std::wstring& s);
std::wstring AnsiLowerCase(const std::wstring& s);

// Ordinal comparisons; the "Text" forms ignore the case of ASCII letters.
int CompareStr(const std::wstring& a, const std::wstring& b);
int CompareText(const std::wstring& a, const std::wstring& b);
bool SameText(const std::wstring& a, const std::wstring& b);
// Locale comparisons (the sort order of string lists).
int AnsiCompareStr(const std::wstring& a, const std::wstring& b);
int AnsiCompareText(const std::wstring& a, const std::wstring& b);
bool AnsiSameText(const std::wstring& a, const std::wstring& b);

enum TReplaceFlag : unsigned { rfReplaceAll = 1, rfIgnoreCase = 2 };
std::wstring StringReplace(const std::wstring& s, const std::wstring& oldPart, const std::wstring& newPart,
                           unsigned flags);

// ---- Integers ------------------------------------------------------------

std::wstring IntToStr(int64_t value);
std::wstring IntToHex(uint64_t value, int digits);
// Decimal, or hexadecimal after "$", "0x" or "0X"; blanks around are refused.
bool TryStrToInt(const std::wstring& s, int& value);
bool TryStrToInt64(const std::wstring& s, int64_t& value);
// Raises EConvertError for a text that is not an integer.
int StrToInt(const std::wstring& s);
int StrToIntDef(const std::wstring& s, int def);
int64_t StrToInt64Def(const std::wstring& s, int64_t def);

// ---- Format ----------------------------------------------------------------

// One argument of Format.
struct TVarRec {
    enum Kind { kInt, kUInt, kFloat, kString, kPointer } kind = kInt;
    int64_t i = 0;
    double f = 0;
    std::wstring s;
    const void* p = nullptr;

    template <class T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, wchar_t> &&
                                            !std::is_same_v<T, char> && !std::is_same_v<T, bool>,
                                        int> = 0>
    TVarRec(T v) : kind(std::is_signed_v<T> ? kInt : kUInt), i(static_cast<int64_t>(v)) {}
    template <class T, std::enable_if_t<std::is_enum_v<T>, int> = 0>
    TVarRec(T v) : kind(kInt), i(static_cast<int64_t>(v)) {}
    TVarRec(bool v) : kind(kInt), i(v ? 1 : 0) {}
    TVarRec(double v) : kind(kFloat), f(v) {}
    TVarRec(float v) : kind(kFloat), f(v) {}
    TVarRec(long double v) : kind(kFloat), f(static_cast<double>(v)) {}
    TVarRec(const wchar_t* v) : kind(kString), s(v ? v : L"") {}
    TVarRec(const std::wstring& v) : kind(kString), s(v) {}
    TVarRec(wchar_t v) : kind(kString), s(1, v) {}
    TVarRec(const void* v) : kind(kPointer), p(v) {}
};

// Formats like printf, with an argument index: %[index:][-][width][.precision]type with the types
// d u x e f g n m p s and "%%"; "*" takes the width or precision from the
// arguments. A mismatch raises EConvertError "Format '...' invalid or
// incompatible with argument".
std::wstring FormatV(const std::wstring& format, const std::vector<TVarRec>& args);
template <class... A>
std::wstring Format(const std::wstring& format, const A&... args) {
    return FormatV(format, std::vector<TVarRec>{TVarRec(args)...});
}

// ---- Locale settings -----------------------------------------------------

struct TFormatSettings {
    wchar_t DecimalSeparator = L'.';
    wchar_t ThousandSeparator = L',';
    // Date and time texts, in FormatDateTime's letters ("m/d/yyyy", "h:nn:ss AMPM").
    wchar_t DateSeparator = L'/';
    wchar_t TimeSeparator = L':';
    std::wstring ShortDateFormat = L"m/d/yyyy";
    std::wstring LongTimeFormat = L"h:nn:ss AMPM";
    std::wstring TimeAMString = L"AM";
    std::wstring TimePMString = L"PM";
};
// Filled from the user's locale at start-up; tests set the fields directly.
extern TFormatSettings FormatSettings;
// Reads the separators of the user's locale again.
void GetLocaleFormatSettings(TFormatSettings& settings);

// ---- Windows version -------------------------------------------------------

// 1 = the 9x family, 2 = NT. Filled from RtlGetVersion at start-up, so a
// program without a compatibility manifest still sees the true version.
extern int Win32Platform;
extern int Win32MajorVersion;
extern int Win32MinorVersion;
extern int Win32BuildNumber;
extern std::wstring Win32CSDVersion;
// Reads the version again (tests that changed the globals restore them so).
void InitWindowsVersion();

// ---- Program ---------------------------------------------------------------

// 0: the program's full path; 1..: the command-line arguments.
std::wstring ParamStr(int index);
int ParamCount();

// ---- Random numbers ---------------------------------------------------------

// The generator's state: seed * 134775813 + 1 per step.
extern uint32_t RandSeed;
void Randomize();
// 0 <= result < range (0 for a range <= 0).
int Random(int range);
// 0 <= result < 1.
double Random();

// Rounds to nearest, halves to even.
int64_t Round(double value);
int64_t Trunc(double value);

// ---- Floating-point text ------------------------------------------------------

enum TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber };

// Decimal rounding of these routines takes halves away from zero, on the
// value's 17 significant digits. Separators come from FormatSettings.
std::wstring FloatToStrF(double value, TFloatFormat format, int precision, int digits);
// General format with 15 significant digits ("1E20", "0.0001", "1E-5").
std::wstring FloatToStr(double value);
// Format strings: up to three sections (positive;negative;zero) separated by
// ";"; "0" digit, "#" optional digit, "." decimal point, "," thousands
// separators, "E+"/"E-" (and lower case) exponent, text in quotes literal.
// A negative section formats the absolute value.
std::wstring FormatFloat(const std::wstring& format, double value);
// Accepts the locale's decimal separator, an optional sign and exponent, blanks
// around. Refuses thousands separators.
bool TryStrToFloat(const std::wstring& s, double& value);
double StrToFloat(const std::wstring& s);
double StrToFloatDef(const std::wstring& s, double def);
