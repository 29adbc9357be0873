// Format: printf-like text with the toolkit's argument rules.
#include "toolkit/core/SysUtils.h"

namespace {

[[noreturn]] void Invalid(const std::wstring& format) {
    // The message quotes the whole format, not only the bad specifier.
    throw EConvertError(L"Format '" + format + L"' invalid or incompatible with argument");
}

std::wstring PadDigits(std::wstring digits, int precision) {
    // A precision of -1, or one not above the length, leaves the digits as they are. "5" with
    // precision 3 becomes "005".
    if (static_cast<int>(digits.size()) < precision) digits.insert(0, precision - digits.size(), L'0');
    return digits;
}

}  // namespace

std::wstring FormatV(const std::wstring& format, const std::vector<TVarRec>& args) {
    std::wstring out;
    size_t next = 0;
    auto take = [&]() -> const TVarRec& {
        // Arguments are taken in order, and running out raises Invalid.
        if (next >= args.size()) Invalid(format);
        return args[next++];
    };
    auto number = [&](size_t& i, int& value) {
        // '*' takes the number from the next argument, which must be an integer.
        if (i < format.size() && format[i] == L'*') {
            const TVarRec& a = take();
            if (a.kind != TVarRec::kInt && a.kind != TVarRec::kUInt) Invalid(format);
            value = static_cast<int>(a.i);
            ++i;
            return true;
        }
        bool any = false;
        value = 0;
        while (i < format.size() && format[i] >= L'0' && format[i] <= L'9') {
            value = value * 10 + (format[i++] - L'0');
            any = true;
        }
        return any;
    };
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != L'%') {
            out.push_back(format[i]);
            continue;
        }
        ++i;
        if (i >= format.size()) Invalid(format);
        if (format[i] == L'%') {
            out.push_back(L'%');
            continue;
        }
        bool left = false;
        int width = -1, precision = -1, n = 0;
        size_t save = i;
        // "%1:d" moves next to 1, so this specifier and the following ones take arguments from
        // index 1 on. Without ':', i goes back and the digits are read again as a width.
        if (number(i, n) && i < format.size() && format[i] == L':') {
            next = static_cast<size_t>(n);
            ++i;
        } else {
            i = save;
        }
        if (i < format.size() && format[i] == L'-') {
            left = true;
            ++i;
        }
        if (number(i, n)) width = n;
        if (i < format.size() && format[i] == L'.') {
            ++i;
            if (number(i, n)) precision = n;
        }
        if (i >= format.size()) Invalid(format);
        // Lowercased, so "%D" behaves like "%d".
        wchar_t type = static_cast<wchar_t>(towlower(format[i]));
        const TVarRec& a = take();
        bool integer = a.kind == TVarRec::kInt || a.kind == TVarRec::kUInt;
        std::wstring text;
        switch (type) {
            case L'd':
            case L'u': {
                if (!integer) Invalid(format);
                bool negative = a.kind == TVarRec::kInt && a.i < 0;
                // 0 - the unsigned value gives the magnitude even for the most negative 64-bit
                // value.
                uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(a.i) : static_cast<uint64_t>(a.i);
                if (type == L'u' && negative) {
                    // -1 with %u gives 4294967295.
                    magnitude = static_cast<uint32_t>(a.i);  // its 32-bit pattern
                    negative = false;
                }
                text = (negative ? L"-" : L"") + PadDigits(std::to_wstring(magnitude), precision);
                break;
            }
            case L'x':
                if (!integer) Invalid(format);
                // An int that fits in 32 bits is shown by its 32-bit pattern, so -1 does not
                // produce 64-bit digits.
                text = PadDigits(IntToHex(a.kind == TVarRec::kInt && a.i >= INT32_MIN && a.i <= INT32_MAX
                                              ? static_cast<uint32_t>(a.i)
                                              : static_cast<uint64_t>(a.i),
                                          0),
                                 precision);
                break;
            case L'e':
            case L'f':
            case L'g':
            case L'n':
            case L'm': {
                if (a.kind != TVarRec::kFloat) Invalid(format);
                // 'e' and 'g' default to 15 significant digits and show at least 3 exponent
                // digits. 'f', 'n' and 'm' pass 18 as precision, so only their places (default 2)
                // limit them.
                if (type == L'e') text = FloatToStrF(a.f, ffExponent, precision < 0 ? 15 : precision, 3);
                if (type == L'f') text = FloatToStrF(a.f, ffFixed, 18, precision < 0 ? 2 : precision);
                if (type == L'g') text = FloatToStrF(a.f, ffGeneral, precision < 0 ? 15 : precision, 3);
                if (type == L'n' || type == L'm')
                    text = FloatToStrF(a.f, ffNumber, 18, precision < 0 ? 2 : precision);
                break;
            }
            case L'p':
                if (a.kind != TVarRec::kPointer) Invalid(format);
                // Always 2 * sizeof(void*) hex digits, which is 16 on a 64-bit build.
                text = IntToHex(reinterpret_cast<uintptr_t>(a.p), sizeof(void*) * 2);
                break;
            case L's':
                if (a.kind != TVarRec::kString) Invalid(format);
                // A precision cuts the string to that many characters.
                text = precision >= 0 && static_cast<size_t>(precision) < a.s.size() ? a.s.substr(0, precision) : a.s;
                break;
            default:
                Invalid(format);
        }
        // Width only pads with spaces and never cuts the text.
        if (width > static_cast<int>(text.size())) {
            if (left)
                text.append(width - text.size(), L' ');
            else
                text.insert(0, width - text.size(), L' ');
        }
        out += text;
    }
    return out;
}
