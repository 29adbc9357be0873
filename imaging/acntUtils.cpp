/*
 * Implements the skin library's small helpers: rectangle sizes and overlap, clamping, word
 * splitting over 8-bit delimiter sets, string replacement, an ini reader over lines already in
 * memory, caption fonts, the minimize animation setting, version checks and set-typed published
 * properties. The only shared state is the kernel32 module and its IsWow64Process entry.
 * InitializeAcntUtils fills both and sets Wow64WithoutComposition once. RunsUnderWow64 answers
 * false before that call and after FinalizeAcntUtils.
 */
#include "imaging/acntUtils.h"

#include <shellapi.h>

#include "common/Handles.h"
#include "imaging/LibMessageBox.h"
#include "imaging/records/DesktopComposition.h"
#include "toolkit/core/Application.h"
#include "toolkit/core/Lists.h"
#include "toolkit/core/SysUtils.h"
#include "toolkit/graphics/Icon.h"

namespace {

using IsWow64ProcessProc = BOOL(WINAPI*)(HANDLE, PBOOL);

// Holds the kernel32 reference that keeps isWow64Process callable until FinalizeAcntUtils.
UniqueModule kernelModule;
IsWow64ProcessProc isWow64Process = nullptr;

// The range check comes first because a wide character of 0x100 or above lies outside the 256-bit
// set, and bitset::test would throw std::out_of_range.
bool IsDelimiter(wchar_t c, const TCharSet& delims) { return c < 0x100 && delims.test(c); }
// The cast maps chars with the high bit set to 128..255 instead of a huge index.
bool IsDelimiterA(char c, const TCharSet& delims) { return delims.test(static_cast<uint8_t>(c)); }

// Positions are 1-based. Each pass skips delimiters, counts a word start and returns it if it is
// the n-th, then skips the word. Example with delimiters {' ', ','}, "  ab,cd" and n=2: word 1
// starts at 3, then the comma is skipped and word 2 starts at 6. An n of zero or less yields 0.
template <class S, class Pred>
int WordPos(int n, const S& s, Pred isDelim) {
    const int length = static_cast<int>(s.size());
    int i = 1, count = 0;
    while (i <= length && count != n) {
        while (i <= length && isDelim(s[static_cast<size_t>(i - 1)])) ++i;
        if (i <= length) ++count;
        if (count == n) return i;
        while (i <= length && !isDelim(s[static_cast<size_t>(i - 1)])) ++i;
    }
    return 0;
}

// Counts every change from delimiter, or from the string start, to a non-delimiter: "a,,b" gives 2
// and an empty string gives 0.
template <class S, class Pred>
int WordCount(const S& s, Pred isDelim) {
    int count = 0;
    bool inWord = false;
    for (auto c : s) {
        const bool delim = isDelim(c);
        if (!delim && !inWord) ++count;
        inWord = !delim;
    }
    return count;
}

// The structure is zeroed so that a failed call leaves no garbage. Before major version 6 the size
// is cut at iPaddedBorderWidth, because those systems know only the shorter structure and reject a
// mismatched cbSize.
bool CaptionMetrics(NONCLIENTMETRICSW& metrics) {
    metrics = NONCLIENTMETRICSW{};
    OSVERSIONINFOW version{};
    version.dwOSVersionInfoSize = sizeof(version);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    GetVersionExW(&version);
#pragma GCC diagnostic pop
    metrics.cbSize =
        version.dwMajorVersion >= 6 ? sizeof(NONCLIENTMETRICSW) : offsetof(NONCLIENTMETRICSW, iPaddedBorderWidth);
    return SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, metrics.cbSize, &metrics, 0) != FALSE;
}

}  // namespace

// Only InitializeAcntUtils sets this flag, and only to true.
bool Wow64WithoutComposition = false;
bool (*Wow64Probe)() = &RunsUnderWow64;

TCharSet MakeCharSet(const std::string& chars) {
    TCharSet set;
    for (char c : chars) set.set(static_cast<uint8_t>(c));
    return set;
}

int GetRectWidth(const RECT& r, bool zeroIfNegative) {
    const int w = r.right - r.left;
    return zeroIfNegative && w < 0 ? 0 : w;
}

int GetRectHeight(const RECT& r, bool zeroIfNegative) {
    const int h = r.bottom - r.top;
    return zeroIfNegative && h < 0 ? 0 : h;
}

// Touching edges fail the strict tests: for r1 {0,0,10,10} and r2 {10,0,20,10}, r2.left >=
// r1.right gives false.
bool RectsOverlap(const RECT& r1, const RECT& r2) {
    if (r2.bottom <= r1.top || r2.right <= r1.left || r2.left >= r1.right || r2.top >= r1.bottom) return false;
    return !IsRectEmpty(&r2);
}

// For example, 300 gives 255 and -5 gives 0.
uint8_t ClampToByte(int value) { return static_cast<uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value); }

// The bounds are ordered first, so IsBetween(5, 10, 1) is true.
bool IsBetween(int value, int bound1, int bound2) {
    return value >= SmallerOf(bound1, bound2) && value <= LargerOf(bound1, bound2);
}

void SwapIntegers(int& a, int& b) { std::swap(a, b); }
int ChooseInt(bool flag, int a, int b) { return flag ? a : b; }
std::wstring ChooseStr(bool flag, const std::wstring& a, const std::wstring& b) { return flag ? a : b; }

TCacheInfo MakeCacheInfo(TBitmap* bmp, int x, int y) { return TCacheInfo{bmp, x, y, clFuchsia, true}; }

int NthWordPosW(int n, const std::wstring& s, const TCharSet& delims) {
    return WordPos(n, s, [&](wchar_t c) { return IsDelimiter(c, delims); });
}

int CountWordsW(const std::wstring& s, const TCharSet& delims) {
    return WordCount(s, [&](wchar_t c) { return IsDelimiter(c, delims); });
}

// The word runs from its start to the next delimiter or the end. For "ab cd" and n=2 the start is
// 4 and the result is "cd". A missing word gives an empty string.
std::string NthWordA(int n, const std::string& s, const TCharSet& delims) {
    const int pos = WordPos(n, s, [&](char c) { return IsDelimiterA(c, delims); });
    if (pos == 0) return {};
    size_t end = static_cast<size_t>(pos - 1);
    while (end < s.size() && !IsDelimiterA(s[end], delims)) ++end;
    return s.substr(static_cast<size_t>(pos - 1), end - static_cast<size_t>(pos - 1));
}

int CountWordsA(const std::string& s, const TCharSet& delims) {
    return WordCount(s, [&](char c) { return IsDelimiterA(c, delims); });
}

// The walk goes backward so that erasing never shifts a character still to be visited.
std::wstring RemoveChar(const std::wstring& s, wchar_t c) {
    std::wstring result = s;
    for (size_t i = result.size(); i-- > 0;)
        if (result[i] == c) result.erase(i, 1);
    return result;
}

// Only the text after each match is searched again, so newPart is never rescanned. With "aaa",
// "aa" and "b" the result is "ba". An empty oldPart returns early, since find would match it at 0
// forever.
std::wstring ReplaceAllStr(const std::wstring& s, const std::wstring& oldPart, const std::wstring& newPart) {
    if (oldPart.empty()) return s;
    std::wstring result, rest = s;
    for (;;) {
        const size_t p = rest.find(oldPart);
        if (p == std::wstring::npos) return result + rest;
        result += rest.substr(0, p) + newPart;
        rest = rest.substr(p + oldPart.size());
    }
}

// A single character is taken as a drive letter, so "C" becomes "C:\". A trailing '/' is swapped
// for '\', and an empty path stays empty.
std::wstring AddTrailingBackslash(const std::wstring& path) {
    if (path.empty() || path.back() == L'\\') return path;
    if (path.back() == L'/') return path.substr(0, path.size() - 1) + L"\\";
    if (path.size() == 1) return path + L":\\";
    return path + L"\\";
}

// Lines before the first header are dropped because current is still null. Blank lines and lines
// starting with ';' are skipped. Nothing is trimmed, so " [a]" counts as a plain line. A repeated
// section name adds a second entry, and IndexOf later finds the first one.
void ParseIniSections(TStrings* lines, TStringList* sections) {
    sections->Clear();
    TStringList* current = nullptr;
    for (int i = 0; i < lines->Count(); ++i) {
        const std::wstring line = lines->Strings(i);
        if (line.empty() || line[0] == L';') continue;
        if (line.size() >= 2 && line.front() == L'[' && line.back() == L']') {
            auto section = std::make_unique<TStringList>();
            current = section.get();
            sections->AddObject(line.substr(1, line.size() - 2), section.release());
            continue;
        }
        if (current) current->Add(line);
    }
}

// IndexOfName finds a "key=value" line. The value is everything after the key and its one
// separator character. A line no longer than the key gives an empty string.
std::wstring ReadIniSectionString(TStringList* sections, const std::wstring& section, const std::wstring& key,
                                  const std::wstring& def) {
    const int s = sections->IndexOf(section);
    if (s < 0) return def;
    auto* lines = dynamic_cast<TStrings*>(sections->Objects(s));
    if (!lines) return def;
    const int k = lines->IndexOfName(key);
    if (k < 0) return def;
    const std::wstring line = lines->Strings(k);
    return key.size() + 1 <= line.size() ? line.substr(key.size() + 1) : std::wstring();
}

int ReadIniSectionInteger(TStringList* sections, const std::wstring& section, const std::wstring& key, int def) {
    std::wstring text = ReadIniSectionString(sections, section, key, std::wstring());
    // "0x1F" is rewritten as "$1F" before StrToIntDef. A bare "0x" is too short to be rewritten. A
    // missing key reaches StrToIntDef as empty text.
    if (text.size() >= 3 && text[0] == L'0' && (text[1] == L'x' || text[1] == L'X')) text = L"$" + text.substr(2);
    return StrToIntDef(text, def);
}

// Gives 0 when the metrics cannot be read.
int GetCaptionFontHeight() {
    NONCLIENTMETRICSW metrics;
    return CaptionMetrics(metrics) ? metrics.lfCaptionFont.lfHeight : 0;
}

// The caller owns the returned font. It is null when the metrics or the creation fail.
HFONT CreateCaptionFont() {
    NONCLIENTMETRICSW metrics;
    return CaptionMetrics(metrics) ? CreateFontIndirectW(&metrics.lfCaptionFont) : nullptr;
}

bool MinimizeAnimationEnabled() {
    ANIMATIONINFO info{};
    info.cbSize = sizeof(info);
    return SystemParametersInfoW(SPI_GETANIMATION, sizeof(info), &info, 0) && info.iMinAnimate != 0;
}

void SetMinimizeAnimation(bool enable) {
    ANIMATIONINFO info{};
    info.cbSize = sizeof(info);
    info.iMinAnimate = enable ? -1 : 0;
    SystemParametersInfoW(SPI_SETANIMATION, sizeof(info), &info, 0);
}

// XP is version 5.1, so 5.0 gives false and 5.1 or any 6.x gives true.
bool IsWindowsXPOrLater() {
    OSVERSIONINFOW version{};
    version.dwOSVersionInfoSize = sizeof(version);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    GetVersionExW(&version);
#pragma GCC diagnostic pop
    return version.dwMajorVersion > 5 || (version.dwMajorVersion == 5 && version.dwMinorVersion >= 1);
}

// Gives false while IsWow64Process is unresolved or when the call fails.
bool RunsUnderWow64() {
    BOOL flag = FALSE;
    return isWow64Process && isWow64Process(GetCurrentProcess(), &flag) && flag;
}

// The unsigned subtraction stays correct across GetTickCount wrap-around. Because the loop is
// do-while, messages are pumped at least once, even for 0 ms.
void WaitWithMessages(DWORD milliseconds) {
    const DWORD start = GetTickCount();
    do {
        if (Application) Application->ProcessMessages();
    } while (GetTickCount() - start < milliseconds);
}

void ShowErrorBox(const std::wstring& text) { LibMessageDlg(text, 1, TMsgDlgButtons{mbOK}, 0); }

int FileSearchFirst(const std::wstring& path, int attr, TSearchRec& f) { return FindFirst(path, attr, f); }
int FileSearchNext(TSearchRec& f) { return FindNext(f); }
void FileSearchClose(TSearchRec& f) { FindClose(f); }

// Both slash kinds are accepted. A path with no slash gives an empty string.
std::wstring GetAppPath() {
    const std::wstring exe = ParamStr(0);
    const size_t slash = exe.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : exe.substr(0, slash + 1);
}

std::unique_ptr<TIcon> GetFileIcon(const std::wstring& fileName, UINT flags) {
    // A missing file returns null before the shell is asked. SHGFI_ICON is always added to the
    // caller's flags.
    if (GetFileAttributesW(fileName.c_str()) == INVALID_FILE_ATTRIBUTES) return nullptr;
    SHFILEINFOW info{};
    if (!SHGetFileInfoW(fileName.c_str(), 0, &info, sizeof(info), flags | SHGFI_ICON)) return nullptr;
    auto icon = std::make_unique<TIcon>();
    icon->SetHandle(info.hIcon);
    if (icon->Empty()) return nullptr;
    return icon;
}

// Bit i of the ordinal stands for ElementNames[i], and only the first 32 names are checked.
// Example: with the value 0b101 and names {A,B,C}, "C" gives true and "B" gives false.
bool SetPropContains(const TPersistent* obj, const std::wstring& propName, const std::wstring& elementName) {
    const TPropInfo* info = obj ? obj->FindProp(propName) : nullptr;
    if (!info || info->Kind != TPropKind::Set || !info->GetOrd) return false;
    const uint64_t value = static_cast<uint64_t>(info->GetOrd(obj));
    for (size_t i = 0; i < 32 && i < info->ElementNames.size(); ++i)
        if ((value >> i) & 1u && elementName == info->ElementNames[i]) return true;
    return false;
}

// Finds the element's bit, sets or clears it, and calls SetOrd only when the value really changes.
// An unknown element name writes nothing.
void WriteSetPropElement(TPersistent* obj, const std::wstring& propName, const std::wstring& elementName,
                         bool include) {
    const TPropInfo* info = obj ? obj->FindProp(propName) : nullptr;
    if (!info || info->Kind != TPropKind::Set || !info->GetOrd || !info->SetOrd) return;
    for (size_t i = 0; i < 32 && i < info->ElementNames.size(); ++i) {
        if (elementName != info->ElementNames[i]) continue;
        const uint64_t value = static_cast<uint64_t>(info->GetOrd(obj));
        const uint64_t bit = uint64_t{1} << i;
        const uint64_t changed = include ? value | bit : value & ~bit;
        if (changed != value) info->SetOrd(obj, static_cast<int64_t>(changed));
        return;
    }
}

void InitializeAcntUtils() {
    kernelModule.reset(LoadLibraryW(L"kernel32.dll"));
    if (!kernelModule) return;
    // The entry must be resolved before Wow64Probe runs, because the default probe,
    // RunsUnderWow64, reads it. If kernel32 fails to load, the flag stays false.
    isWow64Process = reinterpret_cast<IsWow64ProcessProc>(
        reinterpret_cast<void*>(GetProcAddress(kernelModule.get(), "IsWow64Process")));
    if (Wow64Probe() && !IsDwmCompositionOn()) Wow64WithoutComposition = true;
}

void FinalizeAcntUtils() {
    // The pointer is cleared before the module is released, so RunsUnderWow64 returns false
    // instead of calling into a freed module.
    isWow64Process = nullptr;
    kernelModule.reset();
}
