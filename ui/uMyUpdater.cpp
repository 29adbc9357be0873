#include "ui/uMyUpdater.h"

#include "common/Constants.h"
#include "toolkit/core/SysUtils.h"
#include "ui/FirewallUnit.h"

TMyUpdater* MyUpdater = nullptr;

namespace {

// Takes the number before the first "." off the text; false when there is
// no "." or the part is not a number.
bool TakePart(std::wstring& text, int& number) {
    size_t dot = text.find(L'.');
    if (dot == std::wstring::npos) return false;
    if (!TryStrToInt(text.substr(0, dot), number)) return false;
    text.erase(0, dot + 1);
    return true;
}

}  // namespace

TMyUpdater::TMyUpdater() = default;

bool TMyUpdater::CompareVerStr(std::wstring As1, std::wstring As2) {
    for (int round = 1; round <= 4; ++round) {
        int a = 0, b = 0;
        if (round < 4) {
            if (!TakePart(As1, a) || !TakePart(As2, b)) return false;
        } else if (!TryStrToInt(As1, a) || !TryStrToInt(As2, b)) {
            return false;
        }
        if (a != b) return a > b;
    }
    return false;
}

void TMyUpdater::SetAvalableVer(const std::wstring& AVer) {
    AvalableVer = AVer;
    SetRegistryRoot(L"avalablever", AVer, kKeyUpdate);
}
