// The hashed look-ups of a skin's tables.
#include "skin/data/SkinLookups.h"

#include <unordered_set>

// Builds hash indexes over the section, mask and pattern tables once, then answers name queries
// from them, walking a section's parent chain when its own table has no entry. The constructor
// records each table's start and length so that Describes can tell whether the caller's arrays are
// still the ones indexed. names_ and parents_ mirror the sections by index, so a walk steps to a
// parent's index through Section. Mask, Texture and Pattern share WithParents, which keeps answers
// per name in a per-table Answers map, so these calls change the object although they only read
// the tables.
TSkinLookups::TSkinLookups(const TsGeneralDataArray& sections, const TsMaskArray& masks, const TsPatternArray& patterns)
    : sectionData_(sections.data()),
      sectionCount_(sections.size()),
      maskData_(masks.data()),
      maskCount_(masks.size()),
      patternData_(patterns.data()),
      patternCount_(patterns.size()) {
    parents_.reserve(sections.size());
    names_.reserve(sections.size());
    for (size_t i = 0; i < sections.size(); ++i) {
        // emplace keeps the first index when two sections share a class name, so Section gives the
        // earliest; names_ and parents_ still hold every section at its own index.
        sections_.emplace(sections[i].ClassName, static_cast<int>(i));
        names_.push_back(sections[i].ClassName);
        parents_.push_back(sections[i].ParentClass);
    }
    for (size_t i = 0; i < masks.size(); ++i) {
        const TsMaskData& m = masks[i];
        // A repeated section/property pair keeps its first mask index; textures_ holds only masks
        // whose ImgType is itisaTexture, with indexes into the same masks table.
        masks_[m.ClassName].emplace(m.PropertyName, static_cast<int>(i));
        if (m.ImgType == itisaTexture) textures_[m.ClassName].emplace(m.PropertyName, static_cast<int>(i));
    }
    for (size_t i = 0; i < patterns.size(); ++i)
        patterns_[patterns[i].ClassName].emplace(patterns[i].PropertyName, static_cast<int>(i));
}

bool TSkinLookups::Describes(const TsGeneralDataArray& sections, const TsMaskArray& masks,
                             const TsPatternArray& patterns) const {
    // Pointer and length are compared, not contents: an array refilled in place at the same length
    // still counts as described.
    return sections.data() == sectionData_ && sections.size() == sectionCount_ && masks.data() == maskData_ &&
           masks.size() == maskCount_ && patterns.data() == patternData_ && patterns.size() == patternCount_;
}

int TSkinLookups::Section(const std::wstring& name) const {
    const auto it = sections_.find(name);
    return it == sections_.end() ? -1 : it->second;
}

int TSkinLookups::Lookup(const Table& table, const std::wstring& section, const std::wstring& name) {
    const auto s = table.find(section);
    if (s == table.end()) return -1;
    const auto n = s->second.find(name);
    return n == s->second.end() ? -1 : n->second;
}

int TSkinLookups::Own(const std::wstring& section, const std::wstring& name) const {
    // An empty section name is answered -1 before any hashing.
    return section.empty() ? -1 : Lookup(masks_, section, name);
}

int TSkinLookups::Mask(int index, const std::wstring& section, const std::wstring& name) {
    return WithParents(index, section, name, masks_, maskAnswers_);
}

int TSkinLookups::Texture(int index, const std::wstring& section, const std::wstring& name) {
    // Texture and Pattern skip the walk and the answer allocation when their table is empty; Mask
    // has no such check.
    return maskCount_ == 0 ? -1 : WithParents(index, section, name, textures_, textureAnswers_);
}

int TSkinLookups::Pattern(int index, const std::wstring& section, const std::wstring& name) {
    return patternCount_ == 0 ? -1 : WithParents(index, section, name, patterns_, patternAnswers_);
}

// The section's own entry, else its parent's from the parent's index, and
// so on. A section's answer for a name is kept: it is the same from
// wherever its chain is entered.
int TSkinLookups::WithParents(int index, std::wstring section, const std::wstring& name, const Table& table,
                              Answers& answers) {
    const int size = static_cast<int>(names_.size());
    // Answers are read and written only when index really names section; a mismatched or
    // out-of-range index still walks the chain but touches no stored answer.
    const bool kept = index >= 0 && index < size && section == names_[static_cast<size_t>(index)];
    std::vector<int>* known = nullptr;
    if (kept) {
        known = &answers[name];
        // A name's first query gets one slot per section, each kUnknown (-2), which differs from
        // the -1 "none" answer, so misses are kept too.
        if (known->empty()) known->assign(names_.size(), kUnknown);
    }
    std::vector<int> path;
    std::unordered_set<std::wstring> visited;
    int result = -1;
    // Example: A's parent is B, B's parent is A, and neither has the name: A is looked up, then B,
    // then A is found in visited and the walk ends with -1.
    while (index >= 0 && !section.empty() && index < size) {
        if (kept && (*known)[static_cast<size_t>(index)] != kUnknown) {
            result = (*known)[static_cast<size_t>(index)];
            break;
        }
        path.push_back(index);
        visited.insert(section);
        result = Lookup(table, section, name);
        if (result >= 0) break;
        const std::wstring& parent = parents_[static_cast<size_t>(index)];
        if (parent.empty() || parent == section || visited.count(parent)) break;
        // Section gives -1 for a parent name that no section has, which ends the loop at its
        // condition.
        index = Section(parent);
        section = parent;
    }
    // Every section on the path gets the final answer, found, -1 or taken from a kept slot, so a
    // later query entering at any of them stops at once.
    if (kept)
        for (int p : path) (*known)[static_cast<size_t>(p)] = result;
    return result;
}
