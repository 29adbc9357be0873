// The skin manager's look-ups by name (sections, masks with and without the
// PARENTCLASS fallback, textures, patterns) answered by hash over the tables
// as the table builders left them: the same answers as a walk over the
// tables, in time that grows neither with the tables nor, once a section's
// chain has been walked for a name, with the chain.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "imaging/records/sMaskData.h"

class TSkinLookups {
public:
    TSkinLookups(const TsGeneralDataArray& sections, const TsMaskArray& masks, const TsPatternArray& patterns);

    // Whether these are the tables it was made from, with the same lengths
    // (a table that grew, shrank or was replaced asks for a new one).
    bool Describes(const TsGeneralDataArray& sections, const TsMaskArray& masks, const TsPatternArray& patterns) const;

    // The first section called name; -1 when none.
    int Section(const std::wstring& name) const;
    // The first mask of the section with the name, without the parents; -1
    // for an empty section name or none.
    int Own(const std::wstring& section, const std::wstring& name) const;
    // The first mask, texture or pattern of the section with the name, else
    // of its parents in turn (from the section at index); a chain that comes
    // back to a section already asked ends as -1.
    int Mask(int index, const std::wstring& section, const std::wstring& name);
    int Texture(int index, const std::wstring& section, const std::wstring& name);
    int Pattern(int index, const std::wstring& section, const std::wstring& name);

private:
    // Entries by section, then by name; the first of equal ones.
    using Table = std::unordered_map<std::wstring, std::unordered_map<std::wstring, int>>;
    // Per name asked, the answer of each section's chain (kUnknown until walked).
    using Answers = std::unordered_map<std::wstring, std::vector<int>>;
    static constexpr int kUnknown = -2;

    static int Lookup(const Table& table, const std::wstring& section, const std::wstring& name);
    int WithParents(int index, std::wstring section, const std::wstring& name, const Table& table, Answers& answers);

    const TsGeneralData* sectionData_;
    size_t sectionCount_;
    const TsMaskData* maskData_;
    size_t maskCount_;
    const TsPatternData* patternData_;
    size_t patternCount_;
    std::vector<std::wstring> parents_;  // each section's PARENTCLASS
    std::vector<std::wstring> names_;    // each section's name
    std::unordered_map<std::wstring, int> sections_;
    Table masks_, textures_, patterns_;
    Answers maskAnswers_, textureAnswers_, patternAnswers_;
};
