/*
 * Splits the downloaded text into lines. Each bracketed line naming a known language starts a
 * section, and the lines after it fill the advert table's rows for that language.
 */
#include "ui/network/AdvertParser.h"

#include <vector>

#include "toolkit/core/SysUtils.h"

namespace {

// Lines end at CR, LF or CR LF.
std::vector<std::wstring> SplitLines(const std::wstring& text) {
    // An empty text gives no lines. A final line break adds no empty line. Example: "a\r\n\r\nb"
    // gives "a", "", "b".
    std::vector<std::wstring> lines;
    size_t i = 0;
    while (i < text.size()) {
        size_t start = i;
        while (i < text.size() && text[i] != L'\r' && text[i] != L'\n') ++i;
        lines.push_back(text.substr(start, i - start));
        if (i < text.size() && text[i] == L'\r') ++i;
        if (i < text.size() && text[i] == L'\n') ++i;
    }
    return lines;
}

}  // namespace

bool ParseAdvertTexts(const std::wstring& text, TAdvertTexts& table) {
    bool found = false;
    try {
        std::vector<std::wstring> lines = SplitLines(text);
        size_t i = 0;
        while (i < lines.size()) {
            std::wstring line = Trim(lines[i]);
            ++i;
            // Only trimmed lines of the form "[...]" are section headers. Other lines are skipped
            // while looking for a header.
            if (line.size() < 2 || line.front() != L'[' || line.back() != L']') continue;
            int language = FindLanguageIndex(line.substr(1, line.size() - 2));
            if (language < 0) continue;
            found = true;
            // The next table.size() lines, or fewer at the end of the text, are copied without
            // trimming into this language's column. The scan then resumes after them.
            for (size_t row = 0; row < table.size() && i < lines.size(); ++row, ++i) table[row][language] = lines[i];
        }
    } catch (...) {
        // The rows filled so far stay.
    }
    return found;
}
