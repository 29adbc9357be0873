/*
 * Converts between shortcut values, key plus shift-state pairs, and their text. A shortcut packs a
 * virtual-key code into the low byte and the Shift, Ctrl and Alt bits above it. The text is
 * modifier prefixes followed by a key name. Some keys have fixed names, digits and letters name
 * themselves, F1 to F24 are numbered, and any other key takes the keyboard layout's name for its
 * scan code. Parsing finds the key by trying every code from 0x08 to 0xFF through the same naming.
 */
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
    // Bits outside the low byte and the three modifier bits are dropped.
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
    // The scan code goes in bits 16 to 23 of the value GetKeyNameTextW expects. A failure gives an
    // empty name.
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

namespace {

bool SameText(const std::wstring& a, const std::wstring& b) {
    return a.size() == b.size() && CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                                                        static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

}  // namespace

TShortCut TextToShortCut(const std::wstring& text) {
    static const struct {
        const wchar_t* prefix;
        TShortCut bit;
    } kModifiers[] = {{L"Shift+", scShift}, {L"Ctrl+", scCtrl}, {L"Alt+", scAlt}};
    TShortCut shift = 0;
    std::wstring rest = text;
    for (bool found = true; found;) {
        found = false;
        for (const auto& m : kModifiers) {
            const std::wstring prefix = m.prefix;
            // The text must go on past a prefix. The outer loop repeats until no prefix matches,
            // so the order is free and a repeated prefix just sets its bit again. Example:
            // "ctrl+shift+o" sets both bits and leaves "o", which matches 'O' (0x4F), giving
            // 0x604F.
            if (rest.size() > prefix.size() && SameText(rest.substr(0, prefix.size()), prefix)) {
                shift |= m.bit;
                rest.erase(0, prefix.size());
                found = true;
            }
        }
    }
    if (rest.empty()) return scNone;
    // The first key whose name matches wins. The empty name of an unnamed key never matches,
    // because rest is not empty here.
    for (WORD key = 0x08; key <= 0xFF; ++key)
        if (SameText(KeyName(key), rest)) return static_cast<TShortCut>(shift | key);
    return scNone;
}
