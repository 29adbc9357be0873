// TDateTime: days since 1899-12-30, the time of day in the fraction.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

using TDateTime = double;

// Days between 0001-01-01 and 1899-12-30.
constexpr int DateDelta = 693594;
constexpr double HoursPerDay = 24, MinsPerDay = 24 * 60, SecsPerDay = 24 * 3600, MSecsPerDay = SecsPerDay * 1000;

bool IsLeapYear(int year);
int DaysInMonth(int year, int month);

// False for an invalid date or time.
bool TryEncodeDate(int year, int month, int day, TDateTime& date);
bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& time);
// Raise EConvertError for an invalid date or time.
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int min, int sec, int msec);
void DecodeDate(TDateTime date, int& year, int& month, int& day);
void DecodeTime(TDateTime time, int& hour, int& min, int& sec, int& msec);
// 1 = Sunday ... 7 = Saturday.
int DayOfWeek(TDateTime date);

TDateTime Now();
TDateTime Date();
TDateTime Time();

TDateTime SystemTimeToDateTime(const SYSTEMTIME& st);
SYSTEMTIME DateTimeToSystemTime(TDateTime value);

// MS-DOS date and time: date in the high word (year - 1980, month, day), time
// in the low word (hour, minute, seconds / 2). -1 for a date that DOS cannot hold.
int32_t DateTimeToFileDate(TDateTime value);
// EConvertError for a value whose fields are invalid.
TDateTime FileDateToDateTime(int32_t fileDate);
bool TryFileDateToDateTime(int32_t fileDate, TDateTime& value);

// UTC file times, converted to and from local time (0 for a file time the
// system cannot convert).
TDateTime FileTimeToDateTime(const FILETIME& utc);
FILETIME DateTimeToFileTime(TDateTime local);
// The local DOS date of a UTC file time; -1 when out of the DOS range.
int32_t FileTimeToFileDate(const FILETIME& utc);

// ---- Text ----------------------------------------------------------------------

// Letters: d dd (day), m mm (month; minutes right after h), yy yyyy, h hh,
// n nn (minutes), s ss, z zzz, AMPM (the locale's strings), am/pm, a/p,
// "/" and ":" (the locale's separators), text in quotes literal, and c
// (the short date, then the long time unless it is midnight).
// FormatSettings gives the separators and pictures.
std::wstring FormatDateTime(const std::wstring& format, TDateTime value);
std::wstring DateToStr(TDateTime value);
std::wstring TimeToStr(TDateTime value);
std::wstring DateTimeToStr(TDateTime value);
// Parse the texts the routines above write: the date's fields in the order
// of the short date picture, the time as h[:n[:s[.z]]] with an optional
// AM/PM marker. Two-digit years fall within 50 years of the current one.
bool TryStrToDate(const std::wstring& text, TDateTime& value);
bool TryStrToTime(const std::wstring& text, TDateTime& value);
bool TryStrToDateTime(const std::wstring& text, TDateTime& value);
// EConvertError "'x' is not a valid date" (time, date and time).
TDateTime StrToDate(const std::wstring& text);
TDateTime StrToTime(const std::wstring& text);
TDateTime StrToDateTime(const std::wstring& text);
