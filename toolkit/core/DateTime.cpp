/*
 * Converts between calendar fields and TDateTime, and between TDateTime and the Windows
 * SYSTEMTIME, FILETIME and packed DOS date-time forms. Encoding counts days from the first day of
 * year 1 under Gregorian leap rules, then subtracts DateDelta, and stores the time of day as the
 * fraction. Decoding reverses this by splitting the day count into 400-, 100-, 4- and 1-year
 * cycles. A negative value keeps its time as the size of its fraction, so combining a date and a
 * time subtracts for negative dates. The FILETIME routines treat file times as UTC and convert
 * them to and from local time through the system calls.
 */
#include "toolkit/core/DateTime.h"

#include <cmath>

#include "toolkit/core/Object.h"

bool IsLeapYear(int year) {
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int DaysInMonth(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month must be 1 to 12, because it indexes the table directly; TryEncodeDate checks the
    // range before calling.
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

bool TryEncodeDate(int year, int month, int day, TDateTime& date) {
    // The month test comes before DaysInMonth in this chain, so short-circuiting keeps a bad month
    // from indexing the table.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
        return false;
    // The day count is the day of the month, plus the full months before it, plus every day of the
    // earlier years. Day 1 of month 1 of year 1 gives y = 0 and a count of 1.
    int64_t days = day;
    for (int m = 1; m < month; ++m) days += DaysInMonth(year, m);
    int64_t y = year - 1;
    days += y * 365 + y / 4 - y / 100 + y / 400;
    date = static_cast<double>(days) - DateDelta;
    return true;
}

bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& time) {
    if (hour < 0 || hour > 23 || min < 0 || min > 59 || sec < 0 || sec > 59 || msec < 0 || msec > 999) return false;
    // The result is the fraction of a day: 06:00 gives 0.25 and 12:00 gives 0.5.
    time = (hour * 3600000.0 + min * 60000.0 + sec * 1000.0 + msec) / MSecsPerDay;
    return true;
}

TDateTime EncodeDate(int year, int month, int day) {
    TDateTime d;
    if (!TryEncodeDate(year, month, day, d)) throw EConvertError(L"Invalid argument to date encode");
    return d;
}

TDateTime EncodeTime(int hour, int min, int sec, int msec) {
    TDateTime t;
    if (!TryEncodeTime(hour, min, sec, msec, t)) throw EConvertError(L"Invalid argument to time encode");
    return t;
}

// Days since 0001-01-01 (day 1) of the date part.
static int64_t DayNumber(TDateTime value) {
    // trunc cuts toward zero, so -1.25 gives date part -1 and the time never shifts the day of a
    // negative value.
    return static_cast<int64_t>(std::trunc(value)) + DateDelta;
}

void DecodeDate(TDateTime date, int& year, int& month, int& day) {
    int64_t t = DayNumber(date);
    // Day numbers of 0 or less fall before year 1 and decode as all-zero fields.
    if (t <= 0) {
        year = month = day = 0;
        return;
    }
    // The day count becomes zero-based, so each cycle division below yields full cycles elapsed.
    --t;
    int64_t y = 1;
    int64_t n400 = t / 146097;
    t %= 146097;
    int64_t n100 = t / 36524;
    // The last day of a 400-year cycle, t = 146096, divides to 4 centuries. It is clamped to 3, so
    // the day lands on the 366th day of the leap year that ends the cycle.
    if (n100 == 4) n100 = 3;
    t -= n100 * 36524;
    int64_t n4 = t / 1461;
    t %= 1461;
    int64_t n1 = t / 365;
    // Likewise, t = 1460 (the last day of a 4-year block) gives n1 = 4. This is clamped to 3,
    // leaving t = 365, which is the last day of the leap year.
    if (n1 == 4) n1 = 3;
    t -= n1 * 365;
    y += n400 * 400 + n100 * 100 + n4 * 4 + n1;
    year = static_cast<int>(y);
    int m = 1;
    while (t >= DaysInMonth(year, m)) t -= DaysInMonth(year, m++);
    month = m;
    day = static_cast<int>(t) + 1;
}

void DecodeTime(TDateTime time, int& hour, int& min, int& sec, int& msec) {
    // fabs gives a negative value the same time as its positive counterpart, and rounding to the
    // nearest millisecond absorbs floating-point error.
    double fraction = std::fabs(time - std::trunc(time));
    int64_t ms = static_cast<int64_t>(std::nearbyint(fraction * MSecsPerDay));
    // A fraction that rounds up to a whole day is held at 23:59:59.999, so the hour never reaches
    // 24.
    if (ms >= static_cast<int64_t>(MSecsPerDay)) ms = static_cast<int64_t>(MSecsPerDay) - 1;
    hour = static_cast<int>(ms / 3600000);
    min = static_cast<int>(ms / 60000 % 60);
    sec = static_cast<int>(ms / 1000 % 60);
    msec = static_cast<int>(ms % 1000);
}

int DayOfWeek(TDateTime date) {
    // Day number 1 gives 2 here, and the header defines 2 as Monday.
    return static_cast<int>(DayNumber(date) % 7) + 1;
}

TDateTime SystemTimeToDateTime(const SYSTEMTIME& st) {
    TDateTime d = EncodeDate(st.wYear, st.wMonth, st.wDay);
    TDateTime t = EncodeTime(st.wHour, st.wMinute, st.wSecond, st.wMilliseconds);
    return d >= 0 ? d + t : d - t;
}

SYSTEMTIME DateTimeToSystemTime(TDateTime value) {
    SYSTEMTIME st = {};
    int y, m, d, h, n, s, ms;
    DecodeDate(value, y, m, d);
    DecodeTime(value, h, n, s, ms);
    st.wYear = static_cast<WORD>(y);
    st.wMonth = static_cast<WORD>(m);
    st.wDay = static_cast<WORD>(d);
    // SYSTEMTIME counts weekdays from 0, while DayOfWeek starts at 1.
    st.wDayOfWeek = static_cast<WORD>(DayOfWeek(value) - 1);
    st.wHour = static_cast<WORD>(h);
    st.wMinute = static_cast<WORD>(n);
    st.wSecond = static_cast<WORD>(s);
    st.wMilliseconds = static_cast<WORD>(ms);
    return st;
}

TDateTime Now() {
    SYSTEMTIME st;
    GetLocalTime(&st);
    return SystemTimeToDateTime(st);
}

TDateTime Date() {
    return std::trunc(Now());
}

TDateTime Time() {
    TDateTime n = Now();
    return n - std::trunc(n);
}

int32_t DateTimeToFileDate(TDateTime value) {
    int y, m, d, h, n, s, ms;
    DecodeDate(value, y, m, d);
    // The DOS year field is 7 bits counting from 1980, so only years 1980 to 2107 fit.
    if (y < 1980 || y > 2107) return -1;
    DecodeTime(value, h, n, s, ms);
    uint32_t date = static_cast<uint32_t>(((y - 1980) << 9) | (m << 5) | d);
    // Seconds are stored halved, so an odd second loses one: 59 is stored as 29 and decodes as 58.
    uint32_t time = static_cast<uint32_t>((h << 11) | (n << 5) | (s >> 1));
    return static_cast<int32_t>((date << 16) | time);
}

bool TryFileDateToDateTime(int32_t fileDate, TDateTime& value) {
    uint32_t v = static_cast<uint32_t>(fileDate);
    uint32_t date = v >> 16, time = v & 0xFFFF;
    TDateTime d, t;
    // The fields are masked out of the word, so a month or day field of 0, or a month above 12,
    // fails encoding and returns false.
    if (!TryEncodeDate(static_cast<int>((date >> 9) + 1980), static_cast<int>((date >> 5) & 15),
                       static_cast<int>(date & 31), d))
        return false;
    if (!TryEncodeTime(static_cast<int>(time >> 11), static_cast<int>((time >> 5) & 63),
                       static_cast<int>((time & 31) << 1), 0, t))
        return false;
    value = d + t;
    return true;
}

TDateTime FileDateToDateTime(int32_t fileDate) {
    TDateTime v;
    if (!TryFileDateToDateTime(fileDate, v)) throw EConvertError(L"Invalid argument to date encode");
    return v;
}

TDateTime FileTimeToDateTime(const FILETIME& utc) {
    FILETIME local;
    SYSTEMTIME st;
    // A time the system cannot convert gives the zero date.
    if (!FileTimeToLocalFileTime(&utc, &local) || !FileTimeToSystemTime(&local, &st)) return 0;
    return SystemTimeToDateTime(st);
}

FILETIME DateTimeToFileTime(TDateTime local) {
    SYSTEMTIME st = DateTimeToSystemTime(local);
    FILETIME lft = {}, utc = {};
    SystemTimeToFileTime(&st, &lft);
    LocalFileTimeToFileTime(&lft, &utc);
    return utc;
}

int32_t FileTimeToFileDate(const FILETIME& utc) {
    FILETIME local;
    WORD date = 0, time = 0;
    // FileTimeToDosDateTime fails for times outside the DOS range, and this gives -1.
    if (!FileTimeToLocalFileTime(&utc, &local) || !FileTimeToDosDateTime(&local, &date, &time)) return -1;
    return static_cast<int32_t>((static_cast<uint32_t>(date) << 16) | time);
}
