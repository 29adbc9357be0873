// The chart frame's hint records and the texts of its scale and hints.
#include <algorithm>
#include <array>
#include <cmath>

#include "toolkit/core/SysUtils.h"
#include "ui/widgets/uFrChart.h"

namespace {

// Returns the fractional part, for example Frac(2.75) = 0.75. RoundHalfUp and the decimal checks
// below rely on it.
double Frac(double x) { return x - static_cast<double>(Trunc(x)); }

std::wstring Fixed(double x, int digits) { return FloatToStrF(x, ffFixed, 15, digits); }

// n / unit with digits decimals, or the whole units when the shown decimals
// would be zero.
std::wstring Scaled(int64_t n, double unit, int digits, const wchar_t* suffix) {
    // For example, n = 1500 with unit 1e3 and 2 digits gives scaled 1.5, so Frac times 100 is 50
    // and the result is "1.50 Kb". With n = 2000 the fraction is 0 and the result is "2 Kb".
    const double scaled = n / unit;
    const double shift = digits == 2 ? 100.0 : 10.0;
    if (Trunc(Frac(scaled) * shift) <= 0) return IntToStr(n / static_cast<int64_t>(unit)) + suffix;
    return Fixed(scaled, digits) + suffix;
}

std::array<TProcValue*, 4> Slots(THintValueRec& r) {
    return {&r.ProcValue1, &r.ProcValue2, &r.ProcValue3, &r.ProcValue4};
}

}  // namespace

// Rounds halves upward for non-negative x: 2.5 gives 2 + Trunc(1.0) = 3, and 2.4 gives 2 +
// Trunc(0.9) = 2.
int64_t RoundHalfUp(double x) { return Trunc(x) + Trunc(Frac(x) + 0.5); }

// Picks the unit by range. Below 1000 the plain number is shown. From 1000 to 9999 the value is
// shown in Kb with two decimals, then in Kb with one decimal up to 999999, then in Mb. From 1e9 up
// the result is "". For example, 12345 gives "12.3 Kb".
std::wstring ChartLabelText(int64_t n, bool traffic) {
    if (!traffic || n < 1000) return IntToStr(n);
    if (n < 10000) return Scaled(n, 1e3, 2, L" Kb");
    if (n < 1000000) return Scaled(n, 1e3, 1, L" Kb");
    if (n < 10000000) return Scaled(n, 1e6, 2, L" Mb");
    if (n < 1000000000) return Scaled(n, 1e6, 1, L" Mb");
    return L"";
}

std::wstring ChartHintText(double x, bool traffic) {
    if (!traffic) return IntToStr(RoundHalfUp(x));
    // Traffic hints are shown in thousands. For example, 250 gives "0.25", 5000 gives "5", 1500
    // gives "1.5" and 12345 gives "12". Any value below 10 shows as "0".
    if (x < 10) return L"0";
    const double k = x / 1000;
    if (x < 1000) return Trunc(Frac(k) * 100) <= 0 ? IntToStr(Trunc(k)) : Fixed(k, 2);
    if (x < 10000) return Trunc(Frac(k) * 10) <= 0 ? IntToStr(Trunc(k)) : Fixed(k, 1);
    return IntToStr(Trunc(k));
}

void TFrChart::DeleteHintValues(THintValues& values, int AStart, int ALength) {
    // A start outside the list or a non-positive length changes nothing. A length running past the
    // end is clipped to the end.
    if (ALength <= 0 || AStart < 0 || AStart >= static_cast<int>(values.size())) return;
    const int end = std::min<int>(AStart + ALength, static_cast<int>(values.size()));
    values.erase(values.begin() + AStart, values.begin() + end);
}

void TFrChart::AddHintZero(THintValues& values, int Acount) {
    if (Acount <= 0) return;
    THintValueRec zero;
    zero.ZeroFlag = true;
    // Zero records are placeholders marked only by ZeroFlag. Acount copies of one record are
    // appended.
    values.insert(values.end(), Acount, zero);
}

void TFrChart::AddHint(THintValues& values, const std::vector<TProcValue>& procs, int64_t total, bool traffic) {
    THintValueRec r;
    r.ZeroFlag = false;
    r.RestValue = 0;
    // The total is rounded once so every slot's rate uses the same denominator. A total of zero or
    // less gives rate 0 instead of a division by zero.
    const int64_t roundedTotal = RoundHalfUp(static_cast<double>(total));
    const auto slots = Slots(r);
    for (size_t n = 0; n < slots.size(); ++n) {
        TProcValue& slot = *slots[n];
        if (n < procs.size()) {
            slot.ProcName = procs[n].ProcName;
            slot.Value = procs[n].Value;
            slot.ValueS = ChartHintText(slot.Value, traffic);
            const int64_t rounded = RoundHalfUp(slot.Value);
            // RestValue first collects the rounded values of the filled slots. Later it becomes
            // the part of the total that the four slots do not cover.
            r.RestValue += static_cast<double>(rounded);
            slot.rate = roundedTotal <= 0 ? 0 : static_cast<double>(rounded) / roundedTotal * 100;
        } else {
            slot.ProcName = L"-";
            slot.Value = 0;
            slot.ValueS = L"0";
            slot.rate = 0;
        }
    }
    r.SumValue = static_cast<double>(total);
    r.RestValue = r.SumValue - r.RestValue;
    // A rest below 1 becomes 0. This includes a negative rest when the rounded slots exceed the
    // total: for a total of 100 with slots 60.4 and 40.4, the rounded sum is 100 and the rest is
    // 0.
    if (r.RestValue < 1) r.RestValue = 0;
    r.RestValueS = ChartHintText(r.RestValue, traffic);
    r.RestRate = r.SumValue >= 1 ? r.RestValue / r.SumValue * 100 : 0;
    r.Dt = Now();
    values.push_back(std::move(r));
}

void TFrChart::SortAndAddHints(THintValues& firstHints, THintValues& secondHints, std::vector<TProcValue>& first,
                               std::vector<TProcValue>& second, int64_t firstTotal, int64_t secondTotal, bool traffic) {
    // The lists are parallel; a longer one has no partner for its extra entries.
    const size_t count = std::min(first.size(), second.size());
    first.resize(count);
    second.resize(count);
    // Bubble sort, largest sum of both directions first; equal sums keep their order.
    for (size_t pass = 0; pass + 1 < count; ++pass) {
        for (size_t i = 0; i + 1 < count - pass; ++i) {
            if (first[i].Value + second[i].Value < first[i + 1].Value + second[i + 1].Value) {
                std::swap(first[i], first[i + 1]);
                std::swap(second[i], second[i + 1]);
            }
        }
    }
    AddHint(firstHints, first, firstTotal, traffic);
    AddHint(secondHints, second, secondTotal, traffic);
    THintValueRec& f = firstHints.back();
    THintValueRec& s = secondHints.back();
    // Both records of one sample carry the same time stamp.
    s.Dt = f.Dt;
    // The first record shows each process's share of both directions together.
    const int64_t w = RoundHalfUp(f.SumValue + s.SumValue);
    // When both totals together round below 1, the combined rates are skipped and the rates
    // AddHint computed per direction remain.
    if (w < 1) return;
    const auto fs = Slots(f);
    const auto ss = Slots(s);
    int64_t covered = 0;
    for (size_t n = 0; n < fs.size(); ++n) {
        // For example, with w = 200 and a process at 30 out and 20 in, the first record shows 25
        // for it. The second record keeps its per-direction rate.
        fs[n]->rate = (fs[n]->Value + ss[n]->Value) / w * 100;
        covered += RoundHalfUp(fs[n]->Value) + RoundHalfUp(ss[n]->Value);
    }
    // With w = 200 and the four rounded pairs covering 150, RestRate is 25.
    f.RestRate = static_cast<double>(w - covered) / w * 100;
}

void TFrChart::AddHintProcesses(std::vector<TProcValue> first, std::vector<TProcValue> second, int64_t firstTotal,
                                int64_t secondTotal, bool traffic) {
    // The vectors are taken by value, so sorting and truncating them leaves the caller's lists
    // untouched.
    SortAndAddHints(FirstHintValues, SecondHintValues, first, second, firstTotal, secondTotal, traffic);
}
