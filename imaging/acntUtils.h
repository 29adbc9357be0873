// Small routines the skin library leans on: rectangles, integer choices,
// word splitting of skin values, an ini reader over text in memory,
// published properties by name, a few system settings and the start-up
// probe for 32-bit processes on 64-bit Windows without composition.
#pragma once

#include <windows.h>

#include <bitset>
#include <memory>
#include <string>

#include "imaging/CacheInfo.h"
#include "toolkit/core/SmallerLarger.h"
#include "toolkit/core/FileUtils.h"
#include "toolkit/core/Persistent.h"

class TBitmap;
class TIcon;
class TStrings;
class TStringList;

// Characters that separate words (8-bit codes).
using TCharSet = std::bitset<256>;
TCharSet MakeCharSet(const std::string& chars);

int GetRectWidth(const RECT& r, bool zeroIfNegative = false);
int GetRectHeight(const RECT& r, bool zeroIfNegative = false);
// Rectangles that only touch do not overlap; an empty R2 overlaps nothing.
bool RectsOverlap(const RECT& r1, const RECT& r2);
uint8_t ClampToByte(int value);
// Both bounds included, whichever is larger.
bool IsBetween(int value, int bound1, int bound2);
void SwapIntegers(int& a, int& b);
int ChooseInt(bool flag, int a, int b);
std::wstring ChooseStr(bool flag, const std::wstring& a, const std::wstring& b);
TCacheInfo MakeCacheInfo(TBitmap* bmp, int x = 0, int y = 0);

// 1-based position of the n-th word, 0 when there is none. Characters of
// $100 and above are never delimiters.
int NthWordPosW(int n, const std::wstring& s, const TCharSet& delims);
int CountWordsW(const std::wstring& s, const TCharSet& delims);
std::string NthWordA(int n, const std::string& s, const TCharSet& delims);
int CountWordsA(const std::string& s, const TCharSet& delims);
std::wstring RemoveChar(const std::wstring& s, wchar_t c);
// Inserted text is never searched again; an empty oldPart changes nothing.
std::wstring ReplaceAllStr(const std::wstring& s, const std::wstring& oldPart, const std::wstring& newPart);
std::wstring AddTrailingBackslash(const std::wstring& path);

// Splits ini lines into sections: names in sections' strings, one new
// TStringList of lines per section as its object (the caller owns them;
// a list with OwnsObjects frees them).
void ParseIniSections(TStrings* lines, TStringList* sections);
std::wstring ReadIniSectionString(TStringList* sections, const std::wstring& section, const std::wstring& key,
                                  const std::wstring& def);
// "0x1F" is read as hexadecimal.
int ReadIniSectionInteger(TStringList* sections, const std::wstring& section, const std::wstring& key, int def);

int GetCaptionFontHeight();
HFONT CreateCaptionFont();
bool MinimizeAnimationEnabled();
// Neither saved to the profile nor broadcast.
void SetMinimizeAnimation(bool enable);
bool IsWindowsXPOrLater();
// A 32-bit process on 64-bit Windows (IsWow64Process, looked up at start-up).
bool RunsUnderWow64();
void WaitWithMessages(DWORD milliseconds);
void ShowErrorBox(const std::wstring& text);
int FileSearchFirst(const std::wstring& path, int attr, TSearchRec& f);
int FileSearchNext(TSearchRec& f);
void FileSearchClose(TSearchRec& f);
// The executable's folder with a trailing backslash.
std::wstring GetAppPath();
// Null for a missing file, a failed query or an empty icon; the caller owns it.
std::unique_ptr<TIcon> GetFileIcon(const std::wstring& fileName, UINT flags);

// Published properties by name; the toolkit's PropExists, ReadObjectProp,
// ReadOrdProp and WriteOrdProp serve the plain cases.
bool SetPropContains(const TPersistent* obj, const std::wstring& propName, const std::wstring& elementName);
void WriteSetPropElement(TPersistent* obj, const std::wstring& propName, const std::wstring& elementName, bool include);

// Set once at start-up: a 32-bit process on 64-bit Windows without desktop
// composition (no glow effects, plain frames).
extern bool Wow64WithoutComposition;
// What the start-up asks; tests replace it.
extern bool (*Wow64Probe)();

void InitializeAcntUtils();
void FinalizeAcntUtils();
