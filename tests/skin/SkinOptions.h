// The text of a skin's "Options.dat" as an ordered list of sections, each
// an ordered list of KEY=VALUE lines: no blanks, comments or duplicates.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace skingen {

class OptionsFile {
public:
    using Key = std::pair<std::string, std::string>;  // name, value
    struct Section {
        std::string name;
        std::vector<Key> keys;
    };

    // Replaces the value in place, or appends the key (and the section, at
    // the end, when it is missing).
    void Set(const std::string& section, const std::string& key, const std::string& value);
    void Set(const std::string& section, const std::string& key, long long value) {
        Set(section, key, std::to_string(value));
    }
    // Appends an empty section when missing.
    void AddSection(const std::string& section);
    // False when there was nothing to drop.
    bool Drop(const std::string& section, const std::string& key);
    bool DropSection(const std::string& section);
    // Renames a section where it stands (its keys kept).
    bool RenameSection(const std::string& from, const std::string& to);

    bool HasSection(const std::string& section) const;
    bool Has(const std::string& section, const std::string& key) const;
    std::optional<std::string> Get(const std::string& section, const std::string& key) const;
    // The value as a number; fallback when missing or not a whole number.
    long long Int(const std::string& section, const std::string& key, long long fallback = 0) const;

    const std::vector<Section>& Sections() const { return sections_; }
    std::vector<std::string> SectionNames() const;
    // An empty list for a missing section.
    std::vector<Key> Keys(const std::string& section) const;

    // "[SECTION]" lines followed by "KEY=VALUE" lines, each ended by CR LF,
    // in the stored order.
    std::string Text() const;
    // The same split into lines (no line ends), as a string list holds them.
    std::vector<std::string> Lines() const;

private:
    Section* Find(const std::string& section);
    const Section* Find(const std::string& section) const;
    std::vector<Section> sections_;
};

}  // namespace skingen
