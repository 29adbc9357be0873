/*
 * Keeps an options text as a vector of sections, each a vector of name/value pairs, looked up by a
 * linear search on the exact, case-sensitive name. Because entries are only appended, renamed in
 * place or erased, the stored order is the order Lines and Text write out. Set and AddSection add
 * what is missing at the end. Drop, DropSection and RenameSection return false and change nothing
 * when their target is missing.
 */
#include "tests/skin/SkinOptions.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

namespace skingen {

// The returned pointer is valid only until sections_ next grows or shrinks, since push_back and
// erase may move the sections.
OptionsFile::Section* OptionsFile::Find(const std::string& section) {
    for (auto& s : sections_)
        if (s.name == section) return &s;
    return nullptr;
}

const OptionsFile::Section* OptionsFile::Find(const std::string& section) const {
    for (const auto& s : sections_)
        if (s.name == section) return &s;
    return nullptr;
}

void OptionsFile::AddSection(const std::string& section) {
    if (!Find(section)) sections_.push_back({section, {}});
}

// AddSection runs first, so the Find below never returns null.
void OptionsFile::Set(const std::string& section, const std::string& key, const std::string& value) {
    AddSection(section);
    Section* s = Find(section);
    for (auto& k : s->keys)
        if (k.first == key) {
            k.second = value;
            return;
        }
    s->keys.emplace_back(key, value);
}

bool OptionsFile::Drop(const std::string& section, const std::string& key) {
    Section* s = Find(section);
    if (!s) return false;
    const auto it = std::find_if(s->keys.begin(), s->keys.end(), [&](const Key& k) { return k.first == key; });
    if (it == s->keys.end()) return false;
    s->keys.erase(it);
    return true;
}

bool OptionsFile::DropSection(const std::string& section) {
    const auto it =
        std::find_if(sections_.begin(), sections_.end(), [&](const Section& s) { return s.name == section; });
    if (it == sections_.end()) return false;
    sections_.erase(it);
    return true;
}

bool OptionsFile::RenameSection(const std::string& from, const std::string& to) {
    Section* s = Find(from);
    // Refused when the target name already exists, which keeps section names unique; renaming a
    // section to its own name therefore also returns false.
    if (!s || Find(to)) return false;
    s->name = to;
    return true;
}

bool OptionsFile::HasSection(const std::string& section) const { return Find(section) != nullptr; }

bool OptionsFile::Has(const std::string& section, const std::string& key) const {
    return Get(section, key).has_value();
}

std::optional<std::string> OptionsFile::Get(const std::string& section, const std::string& key) const {
    const Section* s = Find(section);
    if (!s) return std::nullopt;
    for (const auto& k : s->keys)
        if (k.first == key) return k.second;
    return std::nullopt;
}

// strtoll in base 10 accepts leading blanks and a sign but nothing after the digits; for example
// "12" gives 12, " -7" gives -7, and "12x", "" or an out-of-range value give the fallback.
long long OptionsFile::Int(const std::string& section, const std::string& key, long long fallback) const {
    const auto value = Get(section, key);
    if (!value || value->empty()) return fallback;
    char* end = nullptr;
    // errno is cleared first so that a stale value cannot mark a good parse as failed; strtoll
    // sets it only on overflow.
    errno = 0;
    const long long n = std::strtoll(value->c_str(), &end, 10);
    return (errno == 0 && end && *end == '\0') ? n : fallback;
}

std::vector<std::string> OptionsFile::SectionNames() const {
    std::vector<std::string> names;
    for (const auto& s : sections_) names.push_back(s.name);
    return names;
}

std::vector<OptionsFile::Key> OptionsFile::Keys(const std::string& section) const {
    const Section* s = Find(section);
    // Returns a copy, so the caller can keep it while the file changes.
    return s ? s->keys : std::vector<Key>{};
}

std::vector<std::string> OptionsFile::Lines() const {
    std::vector<std::string> lines;
    for (const auto& s : sections_) {
        lines.push_back("[" + s.name + "]");
        for (const auto& k : s.keys) lines.push_back(k.first + "=" + k.second);
    }
    return lines;
}

std::string OptionsFile::Text() const {
    std::string text;
    for (const auto& line : Lines()) text += line + "\r\n";
    return text;
}

}  // namespace skingen
