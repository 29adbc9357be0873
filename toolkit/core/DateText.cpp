// Dates and times as text.
#include <cwctype>

#include "toolkit/core/DateTime.h"
#include "toolkit/core/SysUtils.h"

namespace {

// Zeros are added only on the left, and a value longer than width is kept whole: Pad(2024, 2)
// stays "2024".
std::wstring Pad(int value, int width) {
    std::wstring s = std::to_wstring(value);
    if (static_cast<int>(s.size()) < width) s.insert(0, width - s.size(), L'0');
    return s;
}

// The comparison is case-insensitive, and it returns false when the text ends before the word
// does.
bool StartsWithText(const std::wstring& s, size_t at, const wchar_t* word) {
    for (size_t k = 0; word[k]; ++k)
        if (at + k >= s.size() || towlower(s[at + k]) != towlower(word[k])) return false;
    return true;
}

// The run always counts at least the letter at `at`, and case is ignored: "yyYY" gives 4.
size_t RunLength(const std::wstring& s, size_t at) {
    size_t n = 1;
    while (at + n < s.size() && towlower(s[at + n]) == towlower(s[at])) ++n;
    return n;
}

// Whether an "m" at `at` means minutes: right after an hour field.
bool MinutesAfterHour(const std::wstring& format, size_t at) {
    // The scan walks backwards and skips anything that is not a field letter, so in "hh:mm" the
    // ':' is passed over and 'h' decides.
    for (size_t i = at; i-- > 0;) {
        wchar_t c = static_cast<wchar_t>(towlower(format[i]));
        if (c == L'h') return true;
        if (c == L'd' || c == L'y' || c == L'm' || c == L'n' || c == L's') return false;
    }
    return false;
}

void Append(std::wstring& out, const std::wstring& format, TDateTime value, int depth) {
    int year, month, day, hour, min, sec, msec;
    DecodeDate(value, year, month, day);
    DecodeTime(value, hour, min, sec, msec);
    bool twelveHour = false;
    // This pass runs before any output, so an 'h' that comes before the marker in the format is
    // still printed in 12-hour form.
    for (size_t i = 0; i < format.size(); ++i)
        if (StartsWithText(format, i, L"ampm") || StartsWithText(format, i, L"am/pm") ||
            StartsWithText(format, i, L"a/p"))
            twelveHour = true;
    for (size_t i = 0; i < format.size();) {
        wchar_t c = format[i];
        wchar_t lower = static_cast<wchar_t>(towlower(c));
        // An unterminated quote copies the rest of the format. In that case i goes one past the
        // end, which ends the loop.
        if (c == L'"' || c == L'\'') {
            size_t end = format.find(c, i + 1);
            if (end == std::wstring::npos) end = format.size();
            out += format.substr(i + 1, end - i - 1);
            i = end + 1;
        } else if (StartsWithText(format, i, L"ampm")) {
            out += hour < 12 ? FormatSettings.TimeAMString : FormatSettings.TimePMString;
            i += 4;
        } else if (StartsWithText(format, i, L"am/pm")) {
            // The text comes from the format itself, so its case is kept: "AM/PM" writes "AM" or
            // "PM", and "am/pm" writes "am" or "pm".
            out += hour < 12 ? format.substr(i, 2) : format.substr(i + 3, 2);
            i += 5;
        } else if (StartsWithText(format, i, L"a/p")) {
            out += hour < 12 ? format.substr(i, 1) : format.substr(i + 2, 1);
            i += 3;
        } else if (lower == L'c' && depth == 0) {
            Append(out, FormatSettings.ShortDateFormat, value, 1);
            if (hour || min || sec || msec) {
                out.push_back(L' ');
                Append(out, FormatSettings.LongTimeFormat, value, 1);
            }
            ++i;
        } else if (lower == L'd' || lower == L'y' || lower == L'm' || lower == L'h' || lower == L'n' ||
                   lower == L's' || lower == L'z') {
            size_t n = RunLength(format, i);
            // In "hh:mm" the run is minutes, while in "dd/mm" it is the month.
            if (lower == L'm' && MinutesAfterHour(format, i)) lower = L'n';
            switch (lower) {
                case L'd':
                    out += Pad(day, n >= 2 ? 2 : 1);
                    break;
                case L'm':
                    out += Pad(month, n >= 2 ? 2 : 1);
                    break;
                case L'y':
                    // One or two letters give the last two digits, and three or more give the full
                    // year padded to four: 2024 gives "24" or "2024", and year 5 gives "05" or
                    // "0005".
                    out += n <= 2 ? Pad(year % 100, 2) : Pad(year, 4);
                    break;
                case L'h': {
                    // 0 and 12 both show as 12, and 13 shows as 1.
                    int h = twelveHour ? (hour % 12 == 0 ? 12 : hour % 12) : hour;
                    out += Pad(h, n >= 2 ? 2 : 1);
                    break;
                }
                case L'n':
                    out += Pad(min, n >= 2 ? 2 : 1);
                    break;
                case L's':
                    out += Pad(sec, n >= 2 ? 2 : 1);
                    break;
                case L'z':
                    // "z" and "zz" give the milliseconds unpadded, while three or more letters pad
                    // them to three: 7 gives "7" or "007".
                    out += Pad(msec, n >= 3 ? 3 : 1);
                    break;
            }
            // The whole run is consumed, so "mmmm" is read as one field and not split in two.
            i += n;
        } else if (c == L'/') {
            out.push_back(FormatSettings.DateSeparator);
            ++i;
        } else if (c == L':') {
            out.push_back(FormatSettings.TimeSeparator);
            ++i;
        } else {
            out.push_back(c);
            ++i;
        }
    }
}

// Up to maxCount numbers of a text from pos on (after leading blanks),
// separated by `separator`; pos moves past what was read. Empty for a
// number of more than nine digits.
std::vector<int> Numbers(const std::wstring& text, size_t& pos, size_t maxCount, wchar_t separator) {
    std::vector<int> numbers;
    while (pos < text.size() && text[pos] == L' ') ++pos;
    while (pos < text.size() && numbers.size() < maxCount) {
        if (!iswdigit(text[pos])) break;
        int v = 0;
        size_t digits = 0;
        while (pos < text.size() && iswdigit(text[pos])) {
            v = v * 10 + (text[pos++] - L'0');
            // Stopping at nine digits keeps v within int range, since 999999999 fits.
            if (++digits > 9) return {};
        }
        numbers.push_back(v);
        // A separator is consumed only when another number may follow, so one after the third
        // number stays for the caller to reject.
        if (pos < text.size() && text[pos] == separator && numbers.size() < maxCount)
            ++pos;
        else
            break;
    }
    return numbers;
}

bool ParseDate(const std::wstring& text, size_t& pos, TDateTime& value) {
    std::vector<int> n = Numbers(text, pos, 3, FormatSettings.DateSeparator);
    if (n.size() < 2) return false;
    // Field order from the picture.
    std::wstring order;
    for (wchar_t c : FormatSettings.ShortDateFormat) {
        wchar_t l = static_cast<wchar_t>(towlower(c));
        if ((l == L'd' || l == L'm' || l == L'y') && order.find(l) == std::wstring::npos) order.push_back(l);
    }
    // The order is taken from the first appearance of each letter: "dd/mm/yyyy" gives "dmy".
    // Without all three letters the order is "mdy".
    if (order.size() != 3) order = L"mdy";
    int year = 0, month = 0, day = 0;
    SYSTEMTIME now;
    GetLocalTime(&now);
    if (n.size() == 2) {  // no year: the current one
        // With two numbers the year is dropped from the order, so under "dmy", "5/3" reads as day
        // 5, month 3.
        order.erase(order.find(L'y'), 1);
        year = now.wYear;
    }
    for (size_t i = 0; i < n.size(); ++i) {
        if (order[i] == L'd') day = n[i];
        if (order[i] == L'm') month = n[i];
        if (order[i] == L'y') {
            year = n[i];
            if (year < 100) {
                // The window starts 50 years before the current year. For a current year of 2075,
                // century is 2025: 30 becomes 2030, and 10 becomes 2010, which is below 2025, so
                // 2110.
                int century = now.wYear - 50;
                year += (century / 100) * 100;
                if (year < century) year += 100;
            }
        }
    }
    return TryEncodeDate(year, month, day, value);
}

bool ParseTime(const std::wstring& text, size_t& pos, TDateTime& value) {
    std::vector<int> n = Numbers(text, pos, 3, FormatSettings.TimeSeparator);
    if (n.empty()) return false;
    int msec = 0;
    // Milliseconds are read only after all three numbers and must be exactly three digits, so
    // "1:2:3.5" fails.
    if (n.size() == 3 && pos < text.size() && text[pos] == FormatSettings.DecimalSeparator) {
        ++pos;
        size_t start = pos;
        while (pos < text.size() && iswdigit(text[pos])) msec = msec * 10 + (text[pos++] - L'0');
        if (pos - start != 3) return false;
    }
    while (pos < text.size() && text[pos] == L' ') ++pos;
    int hour = n[0];
    auto marker = [&](const std::wstring& word) {
        // An empty locale string is skipped, because StartsWithText would match it anywhere.
        return !word.empty() && StartsWithText(text, pos, word.c_str());
    };
    if (marker(FormatSettings.TimeAMString) || marker(L"AM")) {
        // Markers match case-insensitively. 12 AM becomes 0, 12 PM stays 12, 3 PM becomes 15, and
        // any hour above 12 with a marker fails.
        if (hour > 12) return false;
        if (hour == 12) hour = 0;
        pos += marker(FormatSettings.TimeAMString) ? FormatSettings.TimeAMString.size() : 2;
    } else if (marker(FormatSettings.TimePMString) || marker(L"PM")) {
        if (hour > 12) return false;
        if (hour < 12) hour += 12;
        pos += marker(FormatSettings.TimePMString) ? FormatSettings.TimePMString.size() : 2;
    }
    // Missing minutes and seconds default to 0, and TryEncodeTime rejects out-of-range values such
    // as hour 24.
    return TryEncodeTime(hour, n.size() > 1 ? n[1] : 0, n.size() > 2 ? n[2] : 0, msec, value);
}

bool AtEnd(const std::wstring& text, size_t pos) {
    while (pos < text.size() && text[pos] == L' ') ++pos;
    // Only trailing spaces may follow the parsed text.
    return pos == text.size();
}

}  // namespace

std::wstring FormatDateTime(const std::wstring& format, TDateTime value) {
    std::wstring out;
    // An empty format behaves as "c".
    Append(out, format.empty() ? std::wstring(L"c") : format, value, 0);
    return out;
}

std::wstring DateToStr(TDateTime value) {
    return FormatDateTime(FormatSettings.ShortDateFormat, value);
}

std::wstring TimeToStr(TDateTime value) {
    return FormatDateTime(FormatSettings.LongTimeFormat, value);
}

std::wstring DateTimeToStr(TDateTime value) {
    return FormatDateTime(L"c", value);
}

bool TryStrToDate(const std::wstring& text, TDateTime& value) {
    size_t pos = 0;
    return ParseDate(text, pos, value) && AtEnd(text, pos);
}

bool TryStrToTime(const std::wstring& text, TDateTime& value) {
    size_t pos = 0;
    return ParseTime(text, pos, value) && AtEnd(text, pos);
}

bool TryStrToDateTime(const std::wstring& text, TDateTime& value) {
    size_t pos = 0;
    TDateTime date = 0, time = 0;
    if (!ParseDate(text, pos, date)) {
        // ParseDate may have moved pos before failing, so the time parse starts again from the
        // beginning.
        pos = 0;
        if (!ParseTime(text, pos, time) || !AtEnd(text, pos)) return false;
        value = time;
        return true;
    }
    // After a date, the rest must be empty or a complete time.
    if (!AtEnd(text, pos) && !(ParseTime(text, pos, time) && AtEnd(text, pos))) return false;
    // For a negative date the time is subtracted, matching the fraction that DecodeTime reads with
    // fabs: -1 with 06:00 gives -1.25.
    value = date >= 0 ? date + time : date - time;
    return true;
}

TDateTime StrToDate(const std::wstring& text) {
    TDateTime v;
    if (!TryStrToDate(text, v)) throw EConvertError(L"'" + text + L"' is not a valid date");
    return v;
}

TDateTime StrToTime(const std::wstring& text) {
    TDateTime v;
    if (!TryStrToTime(text, v)) throw EConvertError(L"'" + text + L"' is not a valid time");
    return v;
}

TDateTime StrToDateTime(const std::wstring& text) {
    TDateTime v;
    if (!TryStrToDateTime(text, v)) throw EConvertError(L"'" + text + L"' is not a valid date and time");
    return v;
}
