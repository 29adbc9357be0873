// Settings files: the common interface and the in-memory ini file.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "toolkit/core/DateTime.h"
#include "toolkit/core/Lists.h"
#include "toolkit/core/Streams.h"

// Sections of name=value pairs. Descendants store them; the typed readers
// and writers are built on the string ones.
class TCustomIniFile : public TObject {
public:
    explicit TCustomIniFile(std::wstring fileName) : fileName_(std::move(fileName)) {}
    const std::wstring& FileName() const { return fileName_; }

    virtual std::wstring ReadString(const std::wstring& section, const std::wstring& name, const std::wstring& def) = 0;
    virtual void WriteString(const std::wstring& section, const std::wstring& name, const std::wstring& value) = 0;
    // Value names of a section.
    virtual void ReadSection(const std::wstring& section, TStrings& names) = 0;
    virtual void ReadSections(TStrings& sections) = 0;
    // One name=value line per value.
    virtual void ReadSectionValues(const std::wstring& section, TStrings& lines);
    virtual void EraseSection(const std::wstring& section) = 0;
    virtual void DeleteKey(const std::wstring& section, const std::wstring& name) = 0;
    virtual void UpdateFile() = 0;

    // A section exists when it holds a value.
    virtual bool SectionExists(const std::wstring& section);
    virtual bool ValueExists(const std::wstring& section, const std::wstring& name);

    // Decimal, or hexadecimal after "$" or "0x"; the default for other text.
    virtual int ReadInteger(const std::wstring& section, const std::wstring& name, int def);
    virtual void WriteInteger(const std::wstring& section, const std::wstring& name, int value);
    // Any integer but 0 is true; written as "1" and "0".
    virtual bool ReadBool(const std::wstring& section, const std::wstring& name, bool def);
    virtual void WriteBool(const std::wstring& section, const std::wstring& name, bool value);
    // In the locale's number format (FloatToStr); the default for bad text.
    virtual double ReadFloat(const std::wstring& section, const std::wstring& name, double def);
    virtual void WriteFloat(const std::wstring& section, const std::wstring& name, double value);
    // In the locale's date and time formats; the default for bad text.
    virtual TDateTime ReadDate(const std::wstring& section, const std::wstring& name, TDateTime def);
    virtual TDateTime ReadDateTime(const std::wstring& section, const std::wstring& name, TDateTime def);
    virtual TDateTime ReadTime(const std::wstring& section, const std::wstring& name, TDateTime def);
    virtual void WriteDate(const std::wstring& section, const std::wstring& name, TDateTime value);
    virtual void WriteDateTime(const std::wstring& section, const std::wstring& name, TDateTime value);
    virtual void WriteTime(const std::wstring& section, const std::wstring& name, TDateTime value);
    // Bytes as upper-case hexadecimal text. Reading writes the bytes into the
    // stream at its position (a memory stream is put back to that position)
    // and returns their number; writing takes the bytes from the position on.
    virtual int ReadBinaryStream(const std::wstring& section, const std::wstring& name, TStream& value);
    virtual void WriteBinaryStream(const std::wstring& section, const std::wstring& name, TStream& value);

protected:
    std::wstring fileName_;
};

// An ini file held in memory: read when created (a missing file gives an
// empty store), written only by UpdateFile, in the current Encoding (never
// on destruction). Section and value names ignore case, or, when made
// case-sensitive, match only with the same letters in the same case (then
// "[Form]" and "[FORM]" are two sections and "Key" and "KEY" two values).
class TMemIniFile : public TCustomIniFile {
public:
    explicit TMemIniFile(const std::wstring& fileName, TTextEncoding encoding = TTextEncoding::Ansi,
                         bool caseSensitive = false);

    bool CaseSensitive() const { return caseSensitive_; }
    TTextEncoding Encoding() const { return encoding_; }
    void SetEncoding(TTextEncoding encoding) { encoding_ = encoding; }
    bool Modified() const { return modified_; }

    std::wstring ReadString(const std::wstring& section, const std::wstring& name, const std::wstring& def) override;
    void WriteString(const std::wstring& section, const std::wstring& name, const std::wstring& value) override;
    void ReadSection(const std::wstring& section, TStrings& names) override;
    void ReadSections(TStrings& sections) override;
    void ReadSectionValues(const std::wstring& section, TStrings& lines) override;
    void EraseSection(const std::wstring& section) override;
    void DeleteKey(const std::wstring& section, const std::wstring& name) override;
    void UpdateFile() override;
    bool ValueExists(const std::wstring& section, const std::wstring& name) override;

    // The whole file as lines, and replacing the contents from lines.
    void GetStrings(TStrings& lines) const;
    void SetStrings(const TStrings& lines);
    void Clear();
    // Reads the file again (the contents are dropped).
    void Reload();
    // Points the object at another file, reading it when `reload` is set.
    void Rename(const std::wstring& fileName, bool reload);

private:
    struct Section {
        std::wstring name;
        std::unique_ptr<TStringList> lines;
        // The first line of each value name (folded as names compare), made
        // on the first look-up and dropped when a line is deleted.
        mutable std::unordered_map<std::wstring, int> values;
        mutable bool indexed = false;
    };
    bool SameName(const std::wstring& a, const std::wstring& b) const;
    // A name as look-ups compare it: itself, or upper-cased when case is ignored.
    std::wstring Folded(const std::wstring& name) const;
    Section* FindSection(const std::wstring& name);
    Section& AddSection(const std::wstring& name);
    void IndexSections();
    // The line of the value called name in the section, -1 when none.
    int FindValue(const Section& section, const std::wstring& name) const;

    std::vector<Section> sections_;
    // Folded section name -> its place in sections_: look-ups take the same
    // time however many sections and values a file has.
    std::unordered_map<std::wstring, size_t> sectionIndex_;
    TTextEncoding encoding_;
    bool caseSensitive_;
    bool modified_ = false;
};
