/*
 * Finds language and block-mode entries by position and holds the advert table. That table is
 * built from fixed rows and replaced only through SetAdvertTexts on the main thread.
 */
#include "ui/app/uLang.h"

#include <windows.h>

#include <cassert>

#include "common/StoreContract.h"
#include "toolkit/core/SysUtils.h"
#include "toolkit/core/Threads.h"
#include "ui/app/MakerSite.h"

int CurrentLanguage = 1;

int FindLanguageIndex(const std::wstring& name) {
    // Both sides are lowered with AnsiLowerCase, so "ENGLISH" matches the same entry as "english".
    // The lowest matching index wins.
    std::wstring lower = AnsiLowerCase(name);
    for (int i = 0; i < kLanguageCount; ++i)
        if (lower == AnsiLowerCase(LanguageNames[i])) return i;
    return -1;
}

int GetLanguageIndex(const std::wstring& name) {
    int index = FindLanguageIndex(name);
    return index < 0 ? 0 : index;
}

int BlockModeToIndex(const std::wstring& code) {
    for (size_t i = 0; i < kBlockModeCodes.size(); ++i)
        if (code == kBlockModeCodes[i]) return static_cast<int>(i) + 1;
    return 0;
}

TAdvertTexts DefaultAdvertTexts() {
    TAdvertTexts texts;
    texts[0] = {L"Vantrelix partners", L"Партнёры Vantrelix"};
    texts[1] = {L"Traffic for websites", L"Трафик для сайтов"};
    texts[2] = {L"advertising", L"реклама"};
    // The web-address row is the same text in both languages.
    texts[3] = {std::wstring(kMakerSite) + L"/partners", std::wstring(kMakerSite) + L"/partners"};
    return texts;
}

// Filled during static initialisation, before any caller can reach SetAdvertTexts.
TAdvertTexts AdvertTexts = DefaultAdvertTexts();

void SetAdvertTexts(const TAdvertTexts& texts) {
    assert(GetCurrentThreadId() == MainThreadID);
    AdvertTexts = texts;
}
