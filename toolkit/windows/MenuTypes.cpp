#include "toolkit/windows/MenuTypes.h"

TShortCut ShortCut(WORD key, TShiftState shift) {
    if (key & 0xFF00) return scNone;  // not a plain virtual key
    TShortCut sc = key;
    if (shift.Contains(ssShift)) sc |= scShift;
    if (shift.Contains(ssCtrl)) sc |= scCtrl;
    if (shift.Contains(ssAlt)) sc |= scAlt;
    return sc;
}

void ShortCutToKey(TShortCut shortCut, WORD& key, TShiftState& shift) {
    key = shortCut & 0xFF;
    shift = {};
    if (shortCut & scShift) shift.Include(ssShift);
    if (shortCut & scCtrl) shift.Include(ssCtrl);
    if (shortCut & scAlt) shift.Include(ssAlt);
}

namespace {

// Names that do not depend on the keyboard layout.
const wchar_t* FixedKeyName(WORD key) {
    switch (key) {
        case VK_BACK: return L"BkSp";
        case VK_TAB: return L"Tab";
        case VK_ESCAPE: return L"Esc";
        case VK_RETURN: return L"Enter";
        case VK_SPACE: return L"Space";
        case VK_PRIOR: return L"PgUp";
        case VK_NEXT: return L"PgDn";
        case VK_END: return L"End";
        case VK_HOME: return L"Home";
        case VK_LEFT: return L"Left";
        case VK_UP: return L"Up";
        case VK_RIGHT: return L"Right";
        case VK_DOWN: return L"Down";
        case VK_INSERT: return L"Ins";
        case VK_DELETE: return L"Del";
        default: return nullptr;
    }
}

std::wstring KeyName(WORD key) {
    if (const wchar_t* n = FixedKeyName(key)) return n;
    if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z')) return std::wstring(1, wchar_t(key));
    if (key >= VK_F1 && key <= VK_F24) return L"F" + std::to_wstring(key - VK_F1 + 1);
    UINT scan = MapVirtualKeyW(key, MAPVK_VK_TO_VSC);
    if (scan == 0) return {};
    wchar_t buf[64] = {};
    int n = GetKeyNameTextW(static_cast<LONG>(scan << 16), buf, 64);
    return std::wstring(buf, n > 0 ? n : 0);
}

}  // namespace

std::wstring ShortCutToText(TShortCut shortCut) {
    std::wstring name = KeyName(shortCut & 0xFF);
    if (name.empty()) return {};
    std::wstring prefix;
    if (shortCut & scShift) prefix += L"Shift+";
    if (shortCut & scCtrl) prefix += L"Ctrl+";
    if (shortCut & scAlt) prefix += L"Alt+";
    return prefix + name;
}
