// TDateTime: days since 1899-12-30, the time of day in the fraction.
#pragma once

#include <windows.h>

#include <cstdint>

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

// UTC file times, converted to and from local time.
TDateTime FileTimeToDateTime(const FILETIME& utc);
FILETIME DateTimeToFileTime(TDateTime local);
// The local DOS date of a UTC file time; -1 when out of the DOS range.
int32_t FileTimeToFileDate(const FILETIME& utc);
