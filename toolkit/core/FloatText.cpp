// Floating-point numbers as text.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <tuple>

#include "toolkit/core/SysUtils.h"

namespace {

// A value as decimal digits: 0.d1d2d3... x 10^exponent.
struct Decimal {
    bool negative = false;
    std::string digits;  // no leading zeros; empty for zero
    // Position of the decimal point relative to the digits: 123.45 is digits "12345" with exponent
    // 3, and 0.05 is "5" with exponent -1.
    int exponent = 0;
    bool special = false;  // infinity or NaN
};

// Rounds the 17 significant digits of value half away from zero, either to
// `significant` digits or to `decimals` places after the point (whichever
// keeps fewer digits; pass a large number to leave one out).
Decimal ToDecimal(double value, int significant, int decimals) {
    Decimal d;
    // signbit is set for -0.0 and for a NaN with its sign bit, so those come back negative too.
    d.negative = std::signbit(value);
    if (!std::isfinite(value)) {
        d.special = true;
        return d;
    }
    // Zero leaves digits empty and exponent 0.
    if (value == 0) return d;
    char buffer[64];
    // "%.16e" prints one digit, the point and sixteen more digits, which is 17 significant digits,
    // then the exponent. For 123.45 that is "1.2345000000000000e+02".
    snprintf(buffer, sizeof(buffer), "%.16e", std::fabs(value));
    std::string mantissa;
    const char* p = buffer;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') mantissa.push_back(*p);
    // p now points at the 'e', and atoi reads the signed exponent after it, such as "+02".
    int exp10 = atoi(p + 1);
    // Moves from d.ddd x 10^e to 0.ddd x 10^(e+1), so 123.45 gets 3.
    d.exponent = exp10 + 1;
    int keep = std::min(significant, 17);
    // exponent + decimals is the number of digits up to that many places. For 0.0456 with 2
    // places: exponent -1, so keep is 1.
    if (decimals < 1000) keep = std::min(keep, d.exponent + decimals);
    // The rounding position lies more than one digit left of the first digit, so the value rounds
    // to zero. The sign is kept.
    if (keep < 0) return Decimal{d.negative, {}, 0, false};
    // The first dropped digit decides. With keep 0 it is the first digit itself, so 0.006 to 2
    // places (exponent -2, keep 0) still rounds up.
    bool roundUp = keep < static_cast<int>(mantissa.size()) && mantissa[keep] >= '5';
    mantissa.resize(keep);
    if (roundUp) {
        int i = keep - 1;
        while (i >= 0 && mantissa[i] == '9') mantissa[i--] = '0';
        if (i >= 0)
            ++mantissa[i];
        else {
            // All nines (or nothing kept): one digit more to the left.
            std::fill(mantissa.begin(), mantissa.end(), '0');
            // For 9.96 to 2 digits, "99" carries to "00" and becomes "100" with exponent 2, which
            // is 10. The 0.006 case becomes "1" with exponent -1, which is 0.01.
            mantissa.insert(mantissa.begin(), '1');
            ++d.exponent;
        }
    }
    while (!mantissa.empty() && mantissa.back() == '0') mantissa.pop_back();
    d.digits = mantissa;
    // Nothing kept and no round-up, as for 0.004 to 2 places, yields zero.
    if (d.digits.empty()) d.exponent = 0;
    return d;
}

std::wstring Special(const Decimal& d, double value) {
    // NaN is tested on the value itself, so a NaN with a sign still gives "NAN".
    if (std::isnan(value)) return L"NAN";
    return d.negative ? L"-INF" : L"INF";
}

std::wstring Exponent(int e, bool alwaysSign, int minDigits) {
    std::wstring s;
    if (e < 0)
        s = L"-";
    else if (alwaysSign)
        s = L"+";
    std::wstring n = std::to_wstring(std::abs(e));
    // Exponent(5, true, 3) gives "+005", and Exponent(-12, false, 1) gives "-12".
    if (static_cast<int>(n.size()) < minDigits) n.insert(0, minDigits - n.size(), L'0');
    return s + n;
}

wchar_t Digit(const Decimal& d, int i) {
    // Positions outside the digits read as '0', which supplies leading and trailing padding zeros.
    return i >= 0 && i < static_cast<int>(d.digits.size()) ? static_cast<wchar_t>(d.digits[i]) : L'0';
}

// Integer part with optional grouping, then `decimals` places.
std::wstring Fixed(const Decimal& d, int decimals, bool group) {
    std::wstring intPart;
    for (int i = 0; i < d.exponent; ++i) intPart.push_back(Digit(d, i));
    // With exponent <= 0 no integer digits are taken, and the part shows as "0".
    if (intPart.empty()) intPart = L"0";
    if (group) {
        std::wstring grouped;
        int n = static_cast<int>(intPart.size());
        for (int i = 0; i < n; ++i) {
            grouped.push_back(intPart[i]);
            int left = n - 1 - i;
            // For "1234567" a separator follows the digits that have 6 and 3 digits left, giving
            // "1,234,567" with the setting's separator.
            if (left > 0 && left % 3 == 0) grouped.push_back(FormatSettings.ThousandSeparator);
        }
        intPart = grouped;
    }
    std::wstring s = intPart;
    if (decimals > 0) {
        s.push_back(FormatSettings.DecimalSeparator);
        // Fraction places start at index exponent. For 0.05 (digits "5", exponent -1) with 2
        // places, this reads index -1 as '0' and index 0 as '5'.
        for (int i = 0; i < decimals; ++i) s.push_back(Digit(d, d.exponent + i));
    }
    return s;
}

}  // namespace

std::wstring FloatToStrF(double value, TFloatFormat format, int precision, int digits) {
    if (precision < 1) precision = 1;
    // ToDecimal keeps at most 17 digits, so precision 18 rounds no further than 17.
    if (precision > 18) precision = 18;
    // Any decimals of 1000 or more means no limit on places.
    Decimal d = ToDecimal(value, precision, 10000);
    if (d.special) return Special(d, value);
    // A value that rounds to zero gets no minus sign.
    std::wstring sign = d.negative && !d.digits.empty() ? L"-" : L"";
    switch (format) {
        case ffGeneral: {
            if (d.digits.empty()) return L"0";
            // Scientific when the integer part is longer than precision or the value starts with
            // more than three zeros after the point. 12345 at precision 4 rounds to "1235" with
            // exponent 5, giving "1.235E4". 0.0001 (exponent -3) stays fixed, while 0.00001 gives
            // "1E-5".
            if (d.exponent > precision || d.exponent < -3) {
                std::wstring s = sign;
                s.push_back(Digit(d, 0));
                if (d.digits.size() > 1) {
                    s.push_back(FormatSettings.DecimalSeparator);
                    for (size_t i = 1; i < d.digits.size(); ++i) s.push_back(Digit(d, static_cast<int>(i)));
                }
                return s + L"E" + Exponent(d.exponent - 1, false, digits);
            }
            // Shows exactly the significant digits past the point, so there are never trailing
            // zeros. "12345" with exponent 3 gives 2 places, "123.45".
            int decimals = std::max(0, static_cast<int>(d.digits.size()) - d.exponent);
            return sign + Fixed(d, decimals, false);
        }
        case ffExponent: {
            std::wstring s = d.negative ? L"-" : L"";
            s.push_back(Digit(d, 0));
            s.push_back(FormatSettings.DecimalSeparator);
            // Always precision digits, padded with zeros: 1.5 at precision 4 gives "1.500".
            for (int i = 1; i < precision; ++i) s.push_back(Digit(d, i));
            // The exponent always carries a sign, and zero shows exponent 0.
            return s + L"E" + Exponent(d.digits.empty() ? 0 : d.exponent - 1, true, digits);
        }
        case ffFixed:
        case ffNumber: {
            // An integer part longer than precision cannot be shown in fixed form. It falls back
            // to general form with no padding of the exponent.
            if (d.exponent > precision) return FloatToStrF(value, ffGeneral, precision, 0);
            digits = std::clamp(digits, 0, 18);
            // Rounds again to `digits` places within precision significant digits. 2.345 prints as
            // 2.3450000000000002, and keep = min(17, 1 + 2) = 3 gives "235", shown as 2.35.
            Decimal r = ToDecimal(value, precision, digits);
            // The sign comes from this second rounding, since rounding to places may reach zero:
            // -0.001 with 2 places gives "0.00".
            std::wstring rsign = r.negative && !r.digits.empty() ? L"-" : L"";
            return rsign + Fixed(r, digits, format == ffNumber);
        }
    }
    return {};
}

std::wstring FloatToStr(double value) {
    // General form with 15 significant digits.
    return FloatToStrF(value, ffGeneral, 15, 0);
}

// ---- FormatFloat ------------------------------------------------------------

namespace {

// The sections of a format, split at ";" outside quotes.
std::vector<std::wstring> SplitSections(const std::wstring& format) {
    // Starts with one section, so an empty format yields one empty section. Quote characters stay
    // in the section text.
    std::vector<std::wstring> sections(1);
    wchar_t quote = 0;
    for (wchar_t c : format) {
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == L'"' || c == L'\'') {
            quote = c;
        } else if (c == L';') {
            sections.emplace_back();
            // The ';' itself belongs to no section.
            continue;
        }
        sections.back().push_back(c);
    }
    return sections;
}

// Counts of a section's placeholders. "#,##0.0#" gives intPlaces 4, intZeros 1, fracPlaces 2,
// fracZeros 1 and thousands set.
struct SectionShape {
    int intPlaces = 0;     // digit places before the point (or before E)
    int intZeros = 0;      // from the first "0" before the point on
    int fracZeros = 0;     // places after the point up to the last "0"
    int fracPlaces = 0;    // all places after the point
    bool point = false;
    bool thousands = false;
    bool scientific = false;
    // The count of '0's right after "E+" or "E-", the minimum exponent length.
    int expDigits = 0;
};

SectionShape Scan(const std::wstring& s) {
    SectionShape shape;
    wchar_t quote = 0;
    bool seenZero = false;
    for (size_t i = 0; i < s.size(); ++i) {
        wchar_t c = s[i];
        if (quote) {
            if (c == quote) quote = 0;
            continue;
        }
        if (c == L'"' || c == L'\'') {
            quote = c;
        } else if (shape.scientific) {
            // After the exponent, no character counts as a placeholder.
            continue;
        } else if (c == L'0' || c == L'#') {
            if (!shape.point) {
                ++shape.intPlaces;
                if (c == L'0') seenZero = true;
                // Placeholders from the first '0' on count as zeros, so "#0#" gives intZeros 2.
                if (seenZero) ++shape.intZeros;
            } else {
                ++shape.fracPlaces;
                // Records the position of the last '0', so ".0#0#" gives fracZeros 3.
                if (c == L'0') shape.fracZeros = shape.fracPlaces;
            }
        } else if (c == L'.') {
            shape.point = true;
        } else if (c == L',') {
            shape.thousands = true;
        } else if ((c == L'E' || c == L'e') && i + 1 < s.size() && (s[i + 1] == L'+' || s[i + 1] == L'-')) {
            shape.scientific = true;
            size_t j = i + 2;
            while (j < s.size() && s[j] == L'0') ++j, ++shape.expDigits;
        }
    }
    return shape;
}

// Writes the number into the section's picture.
std::wstring Render(const std::wstring& s, const SectionShape& shape, const Decimal& d, bool minus) {
    // Integer and fraction digits of the rounded value.
    std::wstring intDigits, fracDigits;
    int exponent = 0;
    if (shape.scientific) {
        int lead = std::max(shape.intPlaces, 1);
        // The exponent leaves `lead` digits before the point. 1234.5 with "0.00E+00" rounds to
        // "123" with exponent 4, so lead is 1 and exponent 3, giving "1.23E+03".
        exponent = d.digits.empty() ? 0 : d.exponent - lead;
        for (int i = 0; i < lead; ++i) intDigits.push_back(Digit(d, i));
        for (int i = 0; i < shape.fracPlaces; ++i) fracDigits.push_back(Digit(d, lead + i));
        if (shape.intPlaces == 0) intDigits.clear();
        // Leading zeros are dropped down to intZeros, so zero with "##0.0E+0" turns "000" into
        // "0".
        while (!intDigits.empty() && intDigits[0] == L'0' && static_cast<int>(intDigits.size()) > shape.intZeros)
            intDigits.erase(0, 1);
    } else {
        for (int i = 0; i < d.exponent; ++i) intDigits.push_back(Digit(d, i));
        for (int i = 0; i < shape.fracPlaces; ++i) fracDigits.push_back(Digit(d, d.exponent + i));
    }
    while (static_cast<int>(intDigits.size()) < shape.intZeros) intDigits.insert(0, 1, L'0');
    // Fraction zeros past the last '0' placeholder are dropped, so 1.5 with "0.0#" shows "1.5".
    while (static_cast<int>(fracDigits.size()) > shape.fracZeros && !fracDigits.empty() && fracDigits.back() == L'0')
        fracDigits.pop_back();

    std::wstring out;
    // The minus goes before everything, including leading literal text.
    if (minus) out.push_back(L'-');
    int placesLeft = shape.intPlaces;
    int digitsLeft = static_cast<int>(intDigits.size());
    size_t nextInt = 0, nextFrac = 0;
    bool inFraction = false, done = false;
    wchar_t quote = 0;
    auto emitInt = [&](int count) {
        for (int k = 0; k < count; ++k) {
            out.push_back(intDigits[nextInt++]);
            --digitsLeft;
            // Same grouping rule as Fixed, counting the integer digits still to come.
            if (shape.thousands && !shape.scientific && digitsLeft > 0 && digitsLeft % 3 == 0)
                out.push_back(FormatSettings.ThousandSeparator);
        }
    };
    for (size_t i = 0; i < s.size(); ++i) {
        wchar_t c = s[i];
        if (quote) {
            if (c == quote)
                quote = 0;
            else
                out.push_back(c);
            continue;
        }
        if (c == L'"' || c == L'\'') {
            quote = c;
        } else if (done) {
            out.push_back(c);
        } else if (c == L'0' || c == L'#') {
            if (!inFraction) {
                --placesLeft;
                // Each integer placeholder emits digits until the digits left equal the places
                // left, so surplus digits go out at the first one. 12345 with "#0": the '#' emits
                // "1234" and the '0' emits "5".
                emitInt(std::max(0, digitsLeft - placesLeft));
            } else if (nextFrac < fracDigits.size()) {
                // Placeholders beyond the kept fraction digits emit nothing.
                out.push_back(fracDigits[nextFrac++]);
            }
        } else if (c == L'.') {
            if (!inFraction) {
                emitInt(digitsLeft);
                inFraction = true;
                // No separator without fraction digits, so 1 with "0.##" shows "1".
                if (!fracDigits.empty()) out.push_back(FormatSettings.DecimalSeparator);
            }
        } else if (c == L',') {
            // grouping is decided for the whole number
        } else if ((c == L'E' || c == L'e') && i + 1 < s.size() && (s[i + 1] == L'+' || s[i + 1] == L'-') &&
                   shape.scientific) {
            if (!inFraction) emitInt(digitsLeft);
            out.push_back(c);
            // '+' after the E forces a sign, while '-' shows only a minus.
            out += Exponent(exponent, s[i + 1] == L'+', shape.expDigits);
            i += 1;
            while (i + 1 < s.size() && s[i + 1] == L'0') ++i;
            // Everything after the exponent is copied as literal text.
            done = true;
        } else {
            out.push_back(c);
        }
    }
    // A picture with neither point nor exponent still emits its integer digits.
    if (!inFraction && !done) emitInt(digitsLeft);
    return out;
}

}  // namespace

std::wstring FormatFloat(const std::wstring& format, double value) {
    // NaN and infinities ignore the format.
    if (!std::isfinite(value)) return FloatToStr(value);
    std::vector<std::wstring> sections = SplitSections(format);
    // An empty format still splits into one empty section, so it is tested on its own.
    if (format.empty()) return FloatToStr(value);
    auto round = [](const std::wstring& s, double v) {
        SectionShape shape = Scan(s);
        // Scientific keeps as many significant digits as the picture shows. Fixed keeps fracPlaces
        // places, within 18 significant digits.
        Decimal d = shape.scientific ? ToDecimal(v, std::max(shape.intPlaces, 1) + shape.fracPlaces, 10000)
                                     : ToDecimal(v, 18, shape.fracPlaces);
        // An integer part of more than 18 digits is rounded to significant digits only.
        if (!shape.scientific && d.exponent > 18) d = ToDecimal(v, 18, 10000);
        return std::make_pair(shape, d);
    };
    size_t index = 0;
    // The negative section is used only when present and non-empty. Otherwise negatives use the
    // positive section with a minus.
    if (value < 0 && sections.size() >= 2 && !sections[1].empty()) index = 1;
    auto [shape, d] = round(sections[index], value);
    // A value that rounds to zero takes the zero section, else the positive one.
    if (d.digits.empty() && sections.size() >= 3 && !sections[2].empty()) {
        index = 2;
        std::tie(shape, d) = round(sections[2], value);
    } else if (d.digits.empty() && index == 1) {
        index = 0;
        std::tie(shape, d) = round(sections[0], value);
    }
    // Only the positive section gets an automatic minus; the negative section writes its own sign
    // characters.
    bool minus = index == 0 && value < 0 && !d.digits.empty();
    return Render(sections[index], shape, d, minus);
}

// ---- Parsing ------------------------------------------------------------------

bool TryStrToFloat(const std::wstring& text, double& value) {
    std::wstring s = Trim(text);
    if (s.empty()) return false;
    std::string plain;
    size_t i = 0;
    // At most one leading sign.
    if (s[i] == L'+' || s[i] == L'-') plain.push_back(static_cast<char>(s[i++]));
    bool digits = false, point = false;
    for (; i < s.size(); ++i) {
        wchar_t c = s[i];
        if (c >= L'0' && c <= L'9') {
            plain.push_back(static_cast<char>(c));
            digits = true;
        } else if (c == FormatSettings.DecimalSeparator && !point) {
            plain.push_back('.');
            point = true;
        } else {
            break;
        }
    }
    // At least one digit is required, so "+" and "." fail while "5." and ".5" pass.
    if (!digits) return false;
    if (i < s.size() && (s[i] == L'E' || s[i] == L'e')) {
        plain.push_back('e');
        ++i;
        if (i < s.size() && (s[i] == L'+' || s[i] == L'-')) plain.push_back(static_cast<char>(s[i++]));
        bool expDigits = false;
        for (; i < s.size() && s[i] >= L'0' && s[i] <= L'9'; ++i) {
            plain.push_back(static_cast<char>(s[i]));
            expDigits = true;
        }
        // An exponent needs digits, so "1e" and "1e+" fail.
        if (!expDigits) return false;
    }
    // Any leftover text, as in "12abc", rejects the whole string.
    if (i != s.size()) return false;
    double v = strtod(plain.c_str(), nullptr);
    // An overflow such as "1e999" is rejected. On every failure, value is left unchanged.
    if (!std::isfinite(v)) return false;
    value = v;
    return true;
}

double StrToFloat(const std::wstring& s) {
    double v;
    if (!TryStrToFloat(s, v)) throw EConvertError(L"'" + s + L"' is not a valid floating point value");
    return v;
}

double StrToFloatDef(const std::wstring& s, double def) {
    double v;
    return TryStrToFloat(s, v) ? v : def;
}
