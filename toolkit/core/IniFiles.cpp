/*
 * Implements the settings-file interface. The typed readers and writers turn values into text and
 * back, and go through the descendant's ReadString and WriteString. TMemIniFile keeps each section
 * as a list of name=value lines in a vector. A hash index maps each folded section name to its
 * position, and each section builds its own index from folded value name to line when it is first
 * looked up. Reload and SetStrings parse text into sections, and GetStrings and UpdateFile turn
 * the sections back into lines for the file. Every edit sets the modified flag, and only Reload
 * and UpdateFile clear it.
 */
#include "toolkit/core/IniFiles.h"

#include "toolkit/core/FileUtils.h"
#include "toolkit/core/SysUtils.h"
#include "toolkit/core/UpdateScope.h"

// ---- TCustomIniFile -----------------------------------------------------------------

void TCustomIniFile::ReadSectionValues(const std::wstring& section, TStrings& lines) {
    TStringList names;
    ReadSection(section, names);
    TUpdateScope update(lines);
    lines.Clear();
    // Each value is fetched again by name through ReadString, so with repeated names each line
    // gets whatever the descendant's look-up returns for that name.
    for (int i = 0; i < names.Count(); ++i) lines.Add(names[i] + L"=" + ReadString(section, names[i], L""));
    update.End();
}

bool TCustomIniFile::SectionExists(const std::wstring& section) {
    TStringList names;
    ReadSection(section, names);
    // A section that holds no named values counts as missing, because only names are looked at.
    return names.Count() > 0;
}

bool TCustomIniFile::ValueExists(const std::wstring& section, const std::wstring& name) {
    TStringList names;
    ReadSection(section, names);
    // The match uses the names list's own IndexOf, so it follows that list's comparison and not
    // the descendant's.
    return names.IndexOf(name) >= 0;
}

int TCustomIniFile::ReadInteger(const std::wstring& section, const std::wstring& name, int def) {
    return StrToIntDef(ReadString(section, name, L""), def);
}

void TCustomIniFile::WriteInteger(const std::wstring& section, const std::wstring& name, int value) {
    WriteString(section, name, IntToStr(value));
}

bool TCustomIniFile::ReadBool(const std::wstring& section, const std::wstring& name, bool def) {
    // The default goes in as 1 or 0, so text that is not an integer yields def, while "2" or "-1"
    // read as true.
    return ReadInteger(section, name, def ? 1 : 0) != 0;
}

void TCustomIniFile::WriteBool(const std::wstring& section, const std::wstring& name, bool value) {
    WriteString(section, name, value ? L"1" : L"0");
}

double TCustomIniFile::ReadFloat(const std::wstring& section, const std::wstring& name, double def) {
    return StrToFloatDef(ReadString(section, name, L""), def);
}

void TCustomIniFile::WriteFloat(const std::wstring& section, const std::wstring& name, double value) {
    WriteString(section, name, FloatToStr(value));
}

TDateTime TCustomIniFile::ReadDate(const std::wstring& section, const std::wstring& name, TDateTime def) {
    TDateTime v;
    return TryStrToDate(ReadString(section, name, L""), v) ? v : def;
}

TDateTime TCustomIniFile::ReadDateTime(const std::wstring& section, const std::wstring& name, TDateTime def) {
    TDateTime v;
    return TryStrToDateTime(ReadString(section, name, L""), v) ? v : def;
}

TDateTime TCustomIniFile::ReadTime(const std::wstring& section, const std::wstring& name, TDateTime def) {
    TDateTime v;
    return TryStrToTime(ReadString(section, name, L""), v) ? v : def;
}

void TCustomIniFile::WriteDate(const std::wstring& section, const std::wstring& name, TDateTime value) {
    WriteString(section, name, DateToStr(value));
}

void TCustomIniFile::WriteDateTime(const std::wstring& section, const std::wstring& name, TDateTime value) {
    WriteString(section, name, DateTimeToStr(value));
}

void TCustomIniFile::WriteTime(const std::wstring& section, const std::wstring& name, TDateTime value) {
    WriteString(section, name, TimeToStr(value));
}

static int HexValue(wchar_t c) {
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    if (c >= L'A' && c <= L'F') return c - L'A' + 10;
    return -1;
}

int TCustomIniFile::ReadBinaryStream(const std::wstring& section, const std::wstring& name, TStream& value) {
    std::wstring text = ReadString(section, name, L"");
    std::string bytes;
    // Pairs of hex digits are read until a pair holds any other character, and an odd last digit
    // is dropped: "0A1" gives the single byte 0x0A, and so does "0AZZ41".
    for (size_t i = 0; i + 1 < text.size(); i += 2) {
        int hi = HexValue(text[i]), lo = HexValue(text[i + 1]);
        if (hi < 0 || lo < 0) break;
        bytes.push_back(static_cast<char>(hi * 16 + lo));
    }
    // When nothing was parsed the stream is left untouched and 0 is returned.
    if (bytes.empty()) return 0;
    int64_t position = value.Position();
    value.WriteBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
    // Only a memory stream is moved back to where the bytes start; other streams are left
    // positioned after them.
    if (dynamic_cast<TMemoryStream*>(&value)) value.SetPosition(position);
    return static_cast<int>(bytes.size());
}

void TCustomIniFile::WriteBinaryStream(const std::wstring& section, const std::wstring& name, TStream& value) {
    static const wchar_t digits[] = L"0123456789ABCDEF";
    std::wstring text;
    uint8_t buffer[4096];
    int32_t n;
    // Reads from the stream's current position to its end in 4096-byte chunks, and each byte
    // becomes two upper-case digits: 0xA7 >> 4 is 10 and 0xA7 & 15 is 7, giving "A7".
    while ((n = value.Read(buffer, sizeof(buffer))) > 0)
        for (int32_t i = 0; i < n; ++i) {
            text.push_back(digits[buffer[i] >> 4]);
            text.push_back(digits[buffer[i] & 15]);
        }
    WriteString(section, name, text);
}

// ---- TMemIniFile ------------------------------------------------------------------------

TMemIniFile::TMemIniFile(const std::wstring& fileName, TTextEncoding encoding, bool caseSensitive)
    : TCustomIniFile(fileName), encoding_(encoding), caseSensitive_(caseSensitive) {
    // The base constructor has already set fileName_, so Reload reads the given file, and a
    // missing file leaves no sections.
    Reload();
}

bool TMemIniFile::SameName(const std::wstring& a, const std::wstring& b) const {
    // Case-sensitive names compare code unit by code unit: the locale's
    // ordering could still call two different names equal.
    return caseSensitive_ ? a == b : AnsiSameText(a, b);
}

std::wstring TMemIniFile::Folded(const std::wstring& name) const { return caseSensitive_ ? name : AnsiUpperCase(name); }

TMemIniFile::Section* TMemIniFile::FindSection(const std::wstring& name) {
    const auto it = sectionIndex_.find(Folded(name));
    // The pointer goes into sections_ and stays valid only until the next AddSection or
    // EraseSection changes the vector.
    return it == sectionIndex_.end() ? nullptr : &sections_[it->second];
}

int TMemIniFile::FindValue(const Section& section, const std::wstring& name) const {
    const TStringList& lines = *section.lines;
    // When the index has been dropped it is rebuilt in full, mapping each folded name to the line
    // where it first appears; lines without the separator get no entry and cannot be found by
    // name.
    if (!section.indexed) {
        section.values.clear();
        for (int i = 0; i < lines.Count(); ++i) {
            const std::wstring& line = lines[i];
            const size_t eq = line.find(lines.NameValueSeparator);
            if (eq != std::wstring::npos) section.values.emplace(Folded(line.substr(0, eq)), i);  // the first one wins
        }
        section.indexed = true;
    }
    const auto it = section.values.find(Folded(name));
    return it == section.values.end() ? -1 : it->second;
}

TMemIniFile::Section& TMemIniFile::AddSection(const std::wstring& name) {
    // The index entry takes the position the new section is about to get.
    sectionIndex_.emplace(Folded(name), sections_.size());
    Section& section = sections_.emplace_back();
    section.name = name;
    section.lines = std::make_unique<TStringList>();
    return section;
}

void TMemIniFile::IndexSections() {
    sectionIndex_.clear();
    // Needed after an erase, because every section behind the erased one moves one place down.
    for (size_t i = 0; i < sections_.size(); ++i) sectionIndex_.emplace(Folded(sections_[i].name), i);
}

std::wstring TMemIniFile::ReadString(const std::wstring& section, const std::wstring& name, const std::wstring& def) {
    Section* s = FindSection(section);
    if (!s) return def;
    int i = FindValue(*s, name);
    return i < 0 ? def : s->lines->ValueFromIndex(i);
}

bool TMemIniFile::ValueExists(const std::wstring& section, const std::wstring& name) {
    Section* s = FindSection(section);
    return s && FindValue(*s, name) >= 0;
}

void TMemIniFile::WriteString(const std::wstring& section, const std::wstring& name, const std::wstring& value) {
    Section* s = FindSection(section);
    if (!s) s = &AddSection(section);
    std::wstring line = name + L"=" + value;
    // Looking the name up first also builds the section's index, so the entry added below lands in
    // a complete map.
    int i = FindValue(*s, name);
    if (i >= 0) {
        // Replacing keeps the line in its place, so the index stays correct; the line is rebuilt
        // from the caller's spelling of the name.
        s->lines->Put(i, line);
    } else {
        s->lines->Add(line);
        s->values.emplace(Folded(name), s->lines->Count() - 1);
    }
    modified_ = true;
}

void TMemIniFile::ReadSection(const std::wstring& section, TStrings& names) {
    TUpdateScope update(names);
    names.Clear();
    if (Section* s = FindSection(section))
        for (int i = 0; i < s->lines->Count(); ++i) {
            std::wstring n = s->lines->Names(i);
            // Lines with no separator, or with nothing before it, give an empty name and are
            // skipped.
            if (!n.empty()) names.Add(n);
        }
    update.End();
}

void TMemIniFile::ReadSections(TStrings& sections) {
    TUpdateScope update(sections);
    sections.Clear();
    for (const Section& s : sections_) sections.Add(s.name);
    update.End();
}

void TMemIniFile::ReadSectionValues(const std::wstring& section, TStrings& lines) {
    TUpdateScope update(lines);
    lines.Clear();
    if (Section* s = FindSection(section)) lines.AddStrings(*s->lines);
    update.End();
}

void TMemIniFile::EraseSection(const std::wstring& section) {
    for (auto it = sections_.begin(); it != sections_.end(); ++it)
        if (SameName(it->name, section)) {
            // Only the first section with a matching name is removed; loading merges headers that
            // name the same section, so normally there is just one.
            sections_.erase(it);
            IndexSections();
            modified_ = true;
            return;
        }
}

void TMemIniFile::DeleteKey(const std::wstring& section, const std::wstring& name) {
    Section* s = FindSection(section);
    if (!s) return;
    int i = FindValue(*s, name);
    if (i >= 0) {
        // The lines after the deleted one move up, so the index is dropped and is rebuilt on the
        // next look-up.
        s->lines->Delete(i);
        s->indexed = false;
        modified_ = true;
    }
}

void TMemIniFile::GetStrings(TStrings& lines) const {
    TUpdateScope update(lines);
    lines.Clear();
    for (const Section& s : sections_) {
        // Each section becomes its header, its lines and one empty line, so [A] holding k=v gives
        // "[A]", "k=v", "".
        lines.Add(L"[" + s.name + L"]");
        lines.AddStrings(*s.lines);
        lines.Add(L"");
    }
    update.End();
}

void TMemIniFile::SetStrings(const TStrings& lines) {
    sections_.clear();
    sectionIndex_.clear();
    Section* current = nullptr;
    for (int i = 0; i < lines.Count(); ++i) {
        std::wstring line = Trim(lines[i]);
        if (line.empty() || line[0] == L';') continue;
        if (line[0] == L'[' && line.back() == L']') {
            std::wstring name = Trim(line.substr(1, line.size() - 2));
            // A header that names a section already seen continues that section, so two "[A]"
            // headers yield one section holding the lines of both.
            current = FindSection(name);
            if (!current) current = &AddSection(name);
            continue;
        }
        if (!current) continue;  // lines before the first section
        current->indexed = false;
        size_t eq = line.find(L'=');
        // Spaces around the first '=' are removed, so " k = v " is stored as "k=v"; lines without
        // '=' are kept as they stand.
        if (eq != std::wstring::npos)
            current->lines->Add(Trim(line.substr(0, eq)) + L"=" + Trim(line.substr(eq + 1)));
        else
            current->lines->Add(line);
    }
}

void TMemIniFile::Clear() {
    sections_.clear();
    sectionIndex_.clear();
    modified_ = true;
}

void TMemIniFile::Reload() {
    TStringList lines;
    // With no file name, or no file on disk, the text is empty and the store ends up with no
    // sections.
    if (!fileName_.empty() && FileExists(fileName_)) lines.LoadFromFile(fileName_, encoding_);
    SetStrings(lines);
    modified_ = false;
}

void TMemIniFile::Rename(const std::wstring& fileName, bool reload) {
    fileName_ = fileName;
    // Without reload the current contents stay, and the next UpdateFile writes them to the new
    // file.
    if (reload) Reload();
}

void TMemIniFile::UpdateFile() {
    TStringList lines;
    GetStrings(lines);
    // SaveToFile opens the file with fmCreate, so the whole file is rewritten from the sections
    // held in memory.
    lines.SaveToFile(fileName_, encoding_);
    modified_ = false;
}
