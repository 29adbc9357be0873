// The table builders of the skin manager: masks, patterns, sections and the
// named indexes, read from "Options.dat" (a folder, a packed or a stored
// skin) and the common sections. Names are compared exactly; a PARENTCLASS
// chain that comes back to a section already asked ends as "not found".
// Inherited values and mask indexes are resolved once per section and name
// over hashed look-ups, so a load takes time in proportion to the text.
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <unordered_map>
#include <unordered_set>

#include "imaging/Gradients.h"
#include "imaging/acPNG.h"
#include "imaging/acntUtils.h"
#include "skin/data/SkinLookups.h"
#include "skin/data/sSkinManager.h"
#include "toolkit/core/FileUtils.h"
#include "toolkit/core/IniFiles.h"
#include "toolkit/core/SysUtils.h"
#include "toolkit/graphics/Bitmap.h"
#include "toolkit/graphics/Canvas.h"
#include "toolkit/graphics/JPEGImage.h"

namespace {

// A default no skin writes: tells a missing key from a present one.
const std::wstring kMissing = L"\x01\x02missing";
constexpr int kTextureLimit = 900000;  // pixels: smaller JPEGs become textures

// The reason a skin whose pictures would hold more than a skin may is
// refused with; what names the picture or copy that went beyond it.
std::wstring SkinImagesTooLargeText(const std::wstring& what) {
    return L"Skin images hold more than " + std::to_wstring(kMaxSkinImageBytes / (1024 * 1024)) + L" MB (" + what +
           L"), more than a skin holds";
}

bool Contains(const std::wstring& s, const std::wstring& part) { return s.find(part) != std::wstring::npos; }

std::wstring WithSkinPath(const std::wstring& skinPath, const std::wstring& name) {
    return Contains(name, L":") ? name : skinPath + name;
}

// Integer text as the skin writes it ("$" or "0x" hexadecimal accepted).
bool ParseInt(const std::wstring& text, int& value) { return TryStrToInt(text, value); }

int IntOr(const std::wstring& text, int def) {
    int v = 0;
    return ParseInt(text, v) ? v : def;
}

// The conversion error of a strict value.
int StrictInt(const std::wstring& text) {
    int v = 0;
    if (!ParseInt(Trim(text), v)) throw EConvertError(L"'" + text + L"' is not a valid integer value");
    return v;
}

// Columns from..to (counted from 1) of a fixed-column value, strictly.
int Columns(const std::wstring& value, size_t from, size_t to) {
    const std::wstring part = from - 1 < value.size() ? value.substr(from - 1, to - from + 1) : std::wstring();
    return StrictInt(part);
}

std::string Narrow(const std::wstring& s) {
    std::string out;
    out.reserve(s.size());
    for (wchar_t c : s) out.push_back(c < 0x100 ? static_cast<char>(c) : '?');
    return out;
}

// Words split at any of the delimiter characters (runs count as one).
int WordCount(const std::wstring& text, const char* delimiters) {
    return CountWordsA(Narrow(text), MakeCharSet(delimiters));
}
std::wstring Word(int n, const std::wstring& text, const char* delimiters) {
    const std::string w = NthWordA(n, Narrow(text), MakeCharSet(delimiters));
    return std::wstring(w.begin(), w.end());
}

// Makes a loaded image 32-bit: a bitmap of fewer bits gets alpha 255 on
// every pixel but the key colour.
void MakeOpaque32(TBitmap& bmp) {
    if (bmp.PixelFormat() == pf32bit) return;
    bmp.SetPixelFormat(pf32bit);
    for (int y = 0; y < bmp.Height(); ++y) {
        auto* row = static_cast<uint32_t*>(bmp.ScanLine(y));
        for (int x = 0; x < bmp.Width(); ++x)
            if ((row[x] & 0x00FFFFFF) != 0x00FF00FF) row[x] |= 0xFF000000u;
    }
}

void Computewidths(TsMaskData& m) {
    // A mask without states or rows has no width to share out: that is not
    // a readable skin (the tables keep what was loaded before it).
    if (m.ImageCount == 0 || m.MaskType == -1)
        throw Exception(L"Skin image \"" + m.PropertyName + L"\" of section \"" + m.ClassName +
                        L"\" has no states to divide (ImageCount " + IntToStr(m.ImageCount) + L", MaskType " +
                        IntToStr(m.MaskType) + L")");
    const int64_t w = m.R.right - m.R.left, h = m.R.bottom - m.R.top;
    m.WL = static_cast<int>(w / (int64_t{m.ImageCount} * 3));
    m.WT = static_cast<int>(h / ((int64_t{m.MaskType} + 1) * 3));
    m.WR = m.WL;
    m.WB = m.WT;
}

// The sections of an ini object, and the keys of one, in file order.
std::vector<std::wstring> SectionsOf(TMemIniFile& ini) {
    TStringList list;
    ini.ReadSections(list);
    std::vector<std::wstring> out;
    for (int i = 0; i < list.Count(); ++i) out.push_back(list[i]);
    return out;
}
std::vector<std::wstring> KeysOf(TMemIniFile& ini, const std::wstring& section) {
    TStringList list;
    ini.ReadSection(section, list);
    std::vector<std::wstring> out;
    for (int i = 0; i < list.Count(); ++i) out.push_back(list[i]);
    return out;
}

// An inherited key: the section's own value, else its parents' in turn.
struct Found {
    bool found = false;
    bool fromParent = false;
    std::wstring text;
};

// The inherited keys of a skin's sections. Each (section, key) is resolved
// once and kept with the section that holds the value, so a chain is walked
// once per key however many sections hang on it; a chain that comes back to
// a section already on it ends as "not found" for every section on it.
class InheritedValues {
public:
    explicit InheritedValues(TMemIniFile& ini) : ini_(ini) {}
    TMemIniFile& Ini() { return ini_; }

    Found Read(const std::wstring& section, const std::wstring& key, bool isInteger) {
        auto& known = results_[key];
        std::vector<std::wstring> path;
        std::unordered_set<std::wstring> onPath;
        Holder holder;
        std::wstring s = section;
        for (;;) {
            if (const auto it = known.find(s); it != known.end()) {
                holder = it->second;
                break;
            }
            path.push_back(s);
            onPath.insert(s);
            if (Usable(s, key, isInteger)) {
                holder = {true, s};
                break;
            }
            std::wstring parent = ini_.ReadString(s, L"PARENTCLASS", L"");
            if (parent.empty() || onPath.count(parent)) break;
            s = std::move(parent);
        }
        for (const std::wstring& p : path) known.emplace(p, holder);
        Found f;
        if (holder.found) {
            f.found = true;
            f.fromParent = holder.section != section;
            f.text = ini_.ReadString(holder.section, key, L"");
        }
        return f;
    }

private:
    struct Holder {
        bool found = false;
        std::wstring section;  // where the value is written
    };
    bool Usable(const std::wstring& section, const std::wstring& key, bool isInteger) {
        const std::wstring v = ini_.ReadString(section, key, kMissing);
        if (v == kMissing) return false;
        if (isInteger) {
            int n = 0;
            return !(ParseInt(v, n) && n == -1);
        }
        return v != L"?";
    }

    TMemIniFile& ini_;
    std::unordered_map<std::wstring, std::unordered_map<std::wstring, Holder>> results_;  // key -> section
};

int InheritedInt(InheritedValues& ini, const std::wstring& section, const std::wstring& key, int def) {
    const Found f = ini.Read(section, key, true);
    if (!f.found) return def;
    const int v = IntOr(f.text, def);
    return f.fromParent ? ColorToRGB(v) : v;
}
std::wstring InheritedText(InheritedValues& ini, const std::wstring& section, const std::wstring& key,
                           const std::wstring& def) {
    const Found f = ini.Read(section, key, false);
    return f.found ? f.text : def;
}
bool InheritedFlag(InheritedValues& ini, const std::wstring& section, const std::wstring& key) {
    const std::wstring v = UpperCase(InheritedText(ini, section, key, L"0"));
    return v == L"1" || v == L"TRUE";
}

void ParseSteps(const std::wstring& text, TsGradSteps& steps) {
    steps = std::make_shared<TsGradArray>();
    if (text.size() >= 2) ParseGradientData(text, *steps);
}

// Props[0] and Props[1] from the section's own fields.
void FillProps(TsGeneralData& g) {
    TsGenState& n = g.Props[0];
    n.Color = g.Color;
    n.FontColor = g.FontColor;
    n.GradientPercent = g.GradientPercent;
    n.GradientData = g.GradientData;
    n.GradientArray = g.GradientArray;
    n.ImagePercent = g.ImagePercent;
    n.GlowColor = g.GlowColor;
    n.GlowSize = g.GlowSize;
    n.Transparency = g.Transparency;
    if (g.States < 2) {
        g.Props[1] = n;
        return;
    }
    TsGenState& h = g.Props[1];
    h.Color = g.HotColor;
    h.FontColor = g.HotFontColor;
    h.GradientPercent = g.HotGradientPercent;
    h.GradientData = g.HotGradientData;
    h.GradientArray = g.HotGradientArray;
    h.ImagePercent = g.HotImagePercent;
    h.GlowColor = g.HotGlowColor;
    h.GlowSize = g.HotGlowSize;
    h.Transparency = g.HotTransparency;
}

// An inherited text is copied into every section that inherits it: what
// the sections hold together is counted in gradientText and bounded before
// each text is parsed.
void CountGradientText(size_t& gradientText, const std::wstring& text, const std::wstring& section) {
    gradientText += text.size();
    if (gradientText > kMaxSkinGradientText)
        throw Exception(L"Skin sections hold more than " + std::to_wstring(kMaxSkinGradientText) +
                        L" characters of gradient data (at section \"" + section + L"\")");
}

// One section's record from the skin's own ini text.
TsGeneralData ReadSection(InheritedValues& ini, const std::wstring& name, size_t& gradientText) {
    TsGeneralData g;
    g.ClassName = name;
    g.ParentClass = ini.Ini().ReadString(name, L"PARENTCLASS", L"");
    g.Color = ColorToRGB(InheritedInt(ini, name, L"COLOR", 0xFFFFFF));
    g.ReservedBoolean = InheritedFlag(ini, name, L"RESERVEDBOOLEAN");
    g.GiveOwnFont = InheritedFlag(ini, name, L"GIVEOWNFONT");
    g.GlowCount = InheritedInt(ini, name, L"GLOW", 0);
    g.GlowMargin = InheritedInt(ini, name, L"GLOWMARGIN", 0);
    g.FontColor.Color = InheritedInt(ini, name, L"FONTCOLOR", 0);
    g.FontColor.Left = InheritedInt(ini, name, L"TCLEFT", -1);
    g.FontColor.Top = InheritedInt(ini, name, L"TCTOP", -1);
    g.FontColor.Right = InheritedInt(ini, name, L"TCRIGHT", -1);
    g.FontColor.Bottom = InheritedInt(ini, name, L"TCBOTTOM", -1);
    g.Transparency = InheritedInt(ini, name, L"TRANSPARENCY", 0);
    g.GradientPercent = InheritedInt(ini, name, L"GRADIENTPERCENT", 0);
    g.ImagePercent = InheritedInt(ini, name, L"IMAGEPERCENT", 0);
    g.GradientData = InheritedText(ini, name, L"GRADIENTDATA", L" ");
    if (g.GradientData.size() < 2) g.GradientPercent = 0;
    CountGradientText(gradientText, g.GradientData, name);
    ParseSteps(g.GradientData, g.GradientArray);
    g.ShowFocus = InheritedFlag(ini, name, L"SHOWFOCUS");
    g.FadingEnabled = InheritedFlag(ini, name, L"FADINGENABLED");
    g.FadingIterations = InheritedInt(ini, name, L"FADINGITERATIONS", 5);
    g.GlowColor = ColorToRGB(InheritedInt(ini, name, L"GCOL", 0xFFFFFF));
    g.GlowSize = static_cast<uint8_t>(InheritedInt(ini, name, L"GSIZE", 0));
    g.States = InheritedInt(ini, name, L"STATES", 4);
    if (g.States >= 2) {
        g.HotFontColor.Color = InheritedInt(ini, name, L"HOTFONTCOLOR", 0);
        g.HotFontColor.Left = InheritedInt(ini, name, L"HOTTCLEFT", -1);
        g.HotFontColor.Top = InheritedInt(ini, name, L"HOTTCTOP", -1);
        g.HotFontColor.Right = InheritedInt(ini, name, L"HOTTCRIGHT", -1);
        g.HotFontColor.Bottom = InheritedInt(ini, name, L"HOTTCBOTTOM", -1);
        g.HotGlowColor = ColorToRGB(InheritedInt(ini, name, L"HGCOL", 0xFFFFFF));
        g.HotGlowSize = static_cast<uint8_t>(InheritedInt(ini, name, L"HGSIZE", 0));
        g.HotColor = InheritedInt(ini, name, L"HOTCOLOR", 0xFFFFFF);
        g.HotTransparency = InheritedInt(ini, name, L"HOTTRANSPARENCY", 0);
        g.HotGradientPercent = InheritedInt(ini, name, L"HOTGRADIENTPERCENT", 0);
        g.HotGradientData = InheritedText(ini, name, L"HOTGRADIENTDATA", L"");
        if (g.HotGradientData.size() < 2) g.HotGradientPercent = 0;
        CountGradientText(gradientText, g.HotGradientData, name);
        ParseSteps(g.HotGradientData, g.HotGradientArray);
        g.HotImagePercent = InheritedInt(ini, name, L"HOTIMAGEPERCENT", 0);
    } else {
        g.HotGradientArray = std::make_shared<TsGradArray>();
    }
    FillProps(g);
    return g;
}

// A table of the skin being read is made (SkinTableReadHook).
void TableRead(TsSkinManager& manager, const wchar_t* table) {
    if (SkinTableReadHook) SkinTableReadHook(manager, table);
}

std::unique_ptr<TMemIniFile> IniFromText(const std::wstring& name, const TStrings& lines) {
    auto ini = std::make_unique<TMemIniFile>(name, TTextEncoding::Ansi, true);
    ini->SetStrings(lines);
    return ini;
}

}  // namespace

// ---- The options text -------------------------------------------------------------

void CheckSkinOptionsSize(int64_t bytes) {
    if (bytes > kMaxSkinOptionsBytes)
        throw Exception(L"Skin options are larger than " + std::to_wstring(kMaxSkinOptionsBytes / (1024 * 1024)) +
                        L" MB (" + std::to_wstring(bytes) + L" bytes)");
}

void CheckSkinOptionsSections(TMemIniFile& ini) {
    TStringList sections;
    ini.ReadSections(sections);
    if (sections.Count() > kMaxSkinOptionsSections)
        throw Exception(L"Skin options have more than " + std::to_wstring(kMaxSkinOptionsSections) + L" sections (" +
                        std::to_wstring(sections.Count()) + L")");
}

std::unique_ptr<TMemIniFile> SkinOptionsFromLines(const std::wstring& name, const TStrings& lines) {
    if (lines.Count() > kMaxSkinOptionsLines)
        throw Exception(L"Skin options have more than " + std::to_wstring(kMaxSkinOptionsLines) + L" lines (" +
                        std::to_wstring(lines.Count()) + L")");
    // Made without a name, so that the file is not read again.
    auto ini = std::make_unique<TMemIniFile>(L"", TTextEncoding::Ansi, true);
    ini->SetStrings(lines);
    ini->Rename(name, false);
    CheckSkinOptionsSections(*ini);
    return ini;
}

std::unique_ptr<TMemIniFile> SkinOptionsFromFile(const std::wstring& fileName) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (GetFileAttributesExW(fileName.c_str(), GetFileExInfoStandard, &data))
        CheckSkinOptionsSize(static_cast<int64_t>(data.nFileSizeHigh) << 32 | data.nFileSizeLow);
    TStringList lines;
    lines.LoadFromFile(fileName, TTextEncoding::Ansi);
    return SkinOptionsFromLines(fileName, lines);
}

// ---- Geometry ---------------------------------------------------------------------

int TsSkinManager::MaskWidthLeft(int maskIndex) {
    TsMaskData& m = ma[static_cast<size_t>(maskIndex)];
    if (m.ImageCount == 0) m.ImageCount = 1;
    if (m.WL > 0) return m.WL;
    if (m.BorderWidth > 0) return m.BorderWidth;
    return MaskStateWidth(m);
}
int TsSkinManager::MaskWidthTop(int maskIndex) const {
    const TsMaskData& m = ma[static_cast<size_t>(maskIndex)];
    if (m.WT > 0) return m.WT;
    if (m.BorderWidth > 0) return m.BorderWidth;
    return MaskStateHeight(m);
}
int TsSkinManager::MaskWidthRight(int maskIndex) const {
    const TsMaskData& m = ma[static_cast<size_t>(maskIndex)];
    if (m.WR > 0) return m.WR;
    if (m.BorderWidth > 0) return m.BorderWidth;
    return MaskStateWidth(m);
}
int TsSkinManager::MaskWidthBottom(int maskIndex) const {
    const TsMaskData& m = ma[static_cast<size_t>(maskIndex)];
    if (m.WB > 0) return m.WB;
    if (m.BorderWidth > 0) return m.BorderWidth;
    return MaskStateHeight(m);
}

// ---- Freeing ----------------------------------------------------------------------

void TsSkinManager::FreeAllMasks() {
    lookups_.reset();
    ma.clear();
    while (!maskBitmaps_.empty()) maskBitmaps_.pop_back();
    MasterBitmap.reset();
    maskFileBytes_ = 0;
}

void TsSkinManager::FreeAllPatterns() {
    lookups_.reset();
    pa.clear();
    while (!patternImages_.empty()) patternImages_.pop_back();
    patternFileBytes_ = 0;
}

// ---- Images -----------------------------------------------------------------------

// The pictures of one skin as it is read. A file named by many keys is
// decoded once and its picture shared; every picture is held to the area
// of one, and all together to what one skin may hold (what they decode to,
// and the files that JPEG patterns keep), by the size its header states
// before it is decoded and by the size it decoded to after. The skin
// folder's files are read no further than a packed skin may unpack to.
struct TsSkinManager::SkinPictures {
    SkinPictures(int64_t held, int64_t read) : bytes(held), fileBytes(read) {}

    // Raises Exception with the reason for a picture of that size beyond
    // the limits (with the file bytes it keeps); with count it is added to
    // what the skin holds.
    void Admit(const std::wstring& name, int64_t width, int64_t height, bool count, int64_t keptFileBytes = 0) {
        width = std::max<int64_t>(width, 0);
        height = std::max<int64_t>(height, 0);
        if (width * height > kMaxSkinImagePixels)
            throw Exception(L"Skin image \"" + name + L"\" is " + std::to_wstring(width) + L" x " +
                            std::to_wstring(height) + L" pixels, more than the " +
                            std::to_wstring(kMaxSkinImagePixels) + L" a skin image may have");
        const int64_t cost = width * height * 4 + keptFileBytes;
        if (cost > kMaxSkinImageBytes - bytes) throw Exception(SkinImagesTooLargeText(L"image \"" + name + L"\""));
        if (count) bytes += cost;
    }

    // Raises Exception with the reason when a folder's file of size bytes
    // would take what the skin's files come to beyond what a packed skin
    // may unpack to; else counts it.
    void Read(const std::wstring& name, int64_t size) {
        if (size > kMaxUnpackedSkinBytes - fileBytes)
            throw Exception(L"Skin folder files come to more than " +
                            std::to_wstring(kMaxUnpackedSkinBytes / (1024 * 1024)) + L" MB (file \"" + name +
                            L"\"), more than a packed skin may unpack to");
        fileBytes += size;
    }

    int64_t bytes;      // what the pictures hold, at 32 bits a pixel
    int64_t fileBytes;  // what was read of the skin folder's files
    // Each file's picture by how it was read and its upper-cased name; null
    // when it gave none.
    std::unordered_map<std::wstring, TBitmap*> bitmaps;
    struct Jpeg {
        TBitmap* texture = nullptr;
        TJPEGImage* pattern = nullptr;
    };
    std::unordered_map<std::wstring, Jpeg> jpegs;
};

namespace {

uint32_t Little32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}
uint32_t Big32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
           p[3];
}

// The size a BMP, PNG or JPEG file's header states, read without decoding;
// false when the bytes begin as none of them (the decoder then says what is
// wrong with them).
bool StatedSize(TMemoryStream& file, int64_t& width, int64_t& height) {
    const auto* d = static_cast<const uint8_t*>(file.Memory());
    const size_t n = d ? static_cast<size_t>(file.Size()) : 0;
    if (n >= 26 && d[0] == 'B' && d[1] == 'M') {
        if (Little32(d + 14) == sizeof(BITMAPCOREHEADER)) {
            width = d[18] | d[19] << 8;
            height = d[20] | d[21] << 8;
        } else {
            // Top-down bitmaps state a negative height.
            width = std::abs(int64_t{static_cast<int32_t>(Little32(d + 18))});
            height = std::abs(int64_t{static_cast<int32_t>(Little32(d + 22))});
        }
        return true;
    }
    static const uint8_t kPngStart[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (n >= 24 && std::memcmp(d, kPngStart, sizeof kPngStart) == 0 && std::memcmp(d + 12, "IHDR", 4) == 0) {
        width = Big32(d + 16);
        height = Big32(d + 20);
        return true;
    }
    uint32_t w = 0, h = 0;
    if (!JpegFrameSize(d, n, w, h)) return false;
    width = w;
    height = h;
    return true;
}

}  // namespace

// A file of the skin by name: among the packed files (names compared
// without regard to case, as the folder on disk compares them), or in the
// skin folder, where a file that would take what the skin's files come to
// beyond what a whole packed skin may unpack to is refused before it is
// read.
std::unique_ptr<TMemoryStream> TsSkinManager::SkinFileStream(const std::wstring& name, bool fromPack,
                                                             SkinPictures& pictures) const {
    if (fromPack) {
        const TacImageItem* item = SkinConvertor ? SkinConvertor->FindFile(name) : nullptr;
        if (!item || !item->FileStream) return nullptr;
        auto copy = std::make_unique<TMemoryStream>();
        item->FileStream->SetPosition(0);
        copy->LoadFromStream(*item->FileStream);
        copy->SetPosition(0);
        return copy;
    }
    const std::wstring path = WithSkinPath(SkinData->SkinPath, name);
    if (!FileExists(path)) return nullptr;
    TFileStream file(path, fmOpenRead | fmShareDenyWrite);
    pictures.Read(name, file.Size());
    auto stream = std::make_unique<TMemoryStream>();
    stream->LoadFromStream(file);
    return stream;
}

// The picture of a skin file as a 32-bit bitmap that the tables own, decoded
// the first time the file is asked for; null when there is no such file or
// its picture has no width. A ".PNG" name (with pngByName) is decoded as PNG,
// any other as a bitmap.
TBitmap* TsSkinManager::SkinBitmap(const std::wstring& name, bool fromPack, bool pngByName, bool lockCanvas,
                                   SkinPictures& pictures) {
    const std::wstring upper = UpperCase(name);
    const std::wstring id = std::wstring(fromPack ? L"pack " : L"file ") + (pngByName ? L"" : L"bmp ") +
                            (lockCanvas ? L"locked " : L"") + upper;
    if (const auto it = pictures.bitmaps.find(id); it != pictures.bitmaps.end()) return it->second;
    TBitmap* kept = nullptr;
    if (auto stream = SkinFileStream(name, fromPack, pictures)) {
        int64_t width = 0, height = 0;
        if (StatedSize(*stream, width, height)) pictures.Admit(name, width, height, false);
        auto bmp = std::make_unique<TBitmap>();
        if (pngByName && Contains(upper, L".PNG")) {
            TPNGGraphic png;
            png.LoadFromStream(*stream);
            // The decoded image itself becomes the bitmap's, with the key
            // colour the file gave: the picture is never held twice.
            const bool transparent = png.Transparent();
            const TTransparentMode mode = png.TransparentMode();
            const TColor key = mode == tmFixed ? png.TransparentColor() : clNone;
            bmp->SetHandle(png.ReleaseHandle());
            if (mode == tmFixed) bmp->SetTransparentColor(key);
            bmp->SetTransparentMode(mode);
            bmp->SetTransparent(transparent);
            ZeroTransparentWhite(bmp.get());
        } else {
            bmp->LoadFromStream(*stream);
        }
        if (bmp->Width() > 0) {
            pictures.Admit(name, bmp->Width(), bmp->Height(), true);
            MakeOpaque32(*bmp);
            if (lockCanvas) {
                bmp->Canvas()->Handle();
                bmp->Canvas()->Lock();
            }
            kept = KeepBitmap(std::move(bmp));
        }
    }
    pictures.bitmaps.emplace(id, kept);
    return kept;
}

TBitmap* TsSkinManager::KeepBitmap(std::unique_ptr<TBitmap> bmp) {
    maskBitmaps_.push_back(std::move(bmp));
    return maskBitmaps_.back().get();
}

int64_t TsSkinManager::HeldPictureBytes() const {
    auto bytes = [](int64_t width, int64_t height) { return width * height * 4; };
    int64_t held = MasterBitmap ? bytes(MasterBitmap->Width(), MasterBitmap->Height()) : 0;
    for (const auto& b : maskBitmaps_) held += bytes(b->Width(), b->Height());
    for (const auto& p : patternImages_) held += bytes(p->Width(), p->Height());
    return held + patternFileBytes_;
}

void TsSkinManager::AdmitPictureBytes(int64_t bytes, const std::wstring& what) const {
    if (bytes > kMaxSkinImageBytes - HeldPictureBytes()) throw Exception(SkinImagesTooLargeText(what));
}

void TsSkinManager::AddMaskFromValue(const std::wstring& section, const std::wstring& key, const std::wstring& value,
                                     SkinPictures& pictures) {
    TsMaskData m;
    m.Manager = this;
    const wchar_t first = value[0];
    if (first == L'!') {
        const int words = WordCount(value, "!");
        const std::wstring file = Word(1, value, "!");
        if (!Contains(file, L".BMP") && !Contains(file, L".PNG")) return;
        TBitmap* bmp = SkinBitmap(file, SkinIsPacked && SkinConvertor, true, true, pictures);
        if (!bmp) return;
        m.Bmp = bmp;
        const std::wstring text = value;
        // The counts, widths and drawing mode are 16-bit values, as the
        // fixed columns of the master bitmap's forms give them.
        auto word16 = [&](int n) { return static_cast<int>(static_cast<int16_t>(GetWordInt(n, text, L"!"))); };
        m.ImgType = static_cast<TacImgType>(std::clamp(GetWordInt(4, text, L"!"), 0, 4));
        m.PropertyName = key;
        m.ClassName = section;
        m.ImageCount = word16(2);
        m.MaskType = word16(3);
        m.R = {0, 0, bmp->Width(), bmp->Height()};
        if (words > 4) {
            m.WL = word16(5);
            m.WT = word16(6);
            m.WR = word16(7);
            m.WB = word16(8);
        } else {
            Computewidths(m);
        }
        m.DrawMode = words > 8 ? word16(9) : 1;
    } else if (first == L'@' || first == L'^' || first == L'~') {
        m.R = {Columns(value, 2, 5), Columns(value, 7, 10), Columns(value, 12, 15), Columns(value, 17, 20)};
        m.PropertyName = key;
        m.ClassName = section;
        if (first == L'@') {
            m.ImgType = itisaGlyph;
            m.ImageCount = Columns(value, 22, 22);
            m.MaskType = Columns(value, 24, 24);
        } else if (first == L'^') {
            m.ImgType = itisaBorder;
            m.WL = Columns(value, 22, 25);
            m.WT = Columns(value, 27, 30);
            m.WR = Columns(value, 32, 35);
            m.WB = Columns(value, 37, 40);
            m.ImageCount = Columns(value, 42, 42);
            m.MaskType = Columns(value, 44, 44);
            m.DrawMode = Columns(value, 46, 46);
            m.BorderWidth = Columns(value, 48, 48);
            if (m.WL + m.WT + m.WR + m.WB == 0) {
                if (m.BorderWidth != 0)
                    m.WL = m.WT = m.WR = m.WB = m.BorderWidth;
                else
                    Computewidths(m);
            }
        } else {
            m.ImgType = itisaTexture;
            m.ImageCount = 1;
            m.DrawMode = Columns(value, 22, 23);
            m.MaskType = value.size() > 24 ? Columns(value, 25, 25) : 0;
        }
    } else if (Contains(value, L"#")) {
        if (value == L"#") return;
        AddHashMask(section, key, value);
        return;
    } else {
        const std::wstring upper = UpperCase(value);
        if (!Contains(upper, L".BMP")) return;
        TBitmap* bmp = SkinBitmap(upper, SkinIsPacked && SkinConvertor, true, true, pictures);
        if (!bmp) return;
        m.Bmp = bmp;
        m.PropertyName = UpperCase(key);
        m.ClassName = UpperCase(section);
        m.MaskType = 1;
        m.ImageCount = 3;
        m.R = {0, 0, bmp->Width(), bmp->Height()};
        Computewidths(m);
    }
    ma.push_back(std::move(m));
}

// "#": a border in the master bitmap given by lists, "(L,T,R,B)(I,M[,B[,D]])".
void TsSkinManager::AddHashMask(const std::wstring& section, const std::wstring& key, const std::wstring& value) {
    TsMaskData m;
    m.Manager = this;
    const std::wstring rect = Word(2, value, " ()");
    const std::wstring counts = Word(3, value, " ()");
    m.R = {GetWordInt(1, rect, L","), GetWordInt(2, rect, L","), GetWordInt(3, rect, L","), GetWordInt(4, rect, L",")};
    m.ImageCount = std::max(GetWordInt(1, counts, L","), 1);
    m.MaskType = std::max(GetWordInt(2, counts, L","), 0);
    const int listed = WordCount(counts, ",");
    m.BorderWidth = listed >= 3 ? std::max(GetWordInt(3, counts, L","), 0) : 0;
    m.DrawMode = listed >= 4 ? GetWordInt(4, counts, L",") : 1;
    m.PropertyName = UpperCase(key);
    m.ClassName = UpperCase(section);
    m.ImgType = itisaBorder;
    if (m.BorderWidth != 0)
        m.WL = m.WT = m.WR = m.WB = m.BorderWidth;
    else
        Computewidths(m);
    ma.push_back(std::move(m));
}

void TsSkinManager::LoadMasterBitmap(SkinPictures& pictures) {
    MasterBitmap = std::make_unique<TBitmap>();
    const std::wstring name = SkinIniFile->ReadString(L"GLOBALINFO", L"MASTERBITMAP", L"");
    if (!name.empty()) {
        auto stream = SkinFileStream(name, SkinIsPacked && SkinConvertor, pictures);
        if (stream) {
            int64_t width = 0, height = 0;
            if (StatedSize(*stream, width, height)) pictures.Admit(name, width, height, false);
            MasterBitmap->LoadFromStream(*stream);
            pictures.Admit(name, MasterBitmap->Width(), MasterBitmap->Height(), true);
            if (SkinIsPacked) MasterBitmap->Canvas()->Lock();
        }
    }
    MakeOpaque32(*MasterBitmap);
    MasterBitmap->SetTransparent(true);
    MasterBitmap->SetTransparentColor(clFuchsia);
    MasterBitmap->SetHandleType(bmDIB);
}

void TsSkinManager::LoadAllMasks() {
    // Read aside: the masks in use stay until the new ones are whole.
    LoadedSkin held;
    ReadAside aside(*this, held, spMasks);
    FreeAllMasks();
    // The masks are the first pictures of a skin read.
    SkinPictures pictures(0, 0);
    if (SkinIniFile) {
        LoadMasterBitmap(pictures);
        for (const std::wstring& section : SectionsOf(*SkinIniFile))
            for (const std::wstring& key : KeysOf(*SkinIniFile, section)) {
                if (section == L"GLOBALINFO" && key == L"MASTERBITMAP") continue;
                const std::wstring value = SkinIniFile->ReadString(section, key, L"");
                if (!value.empty()) AddMaskFromValue(section, key, value, pictures);
            }
    }
    AddCommonSectionsMasks(pictures);
    maskFileBytes_ = pictures.fileBytes;
    TableRead(*this, L"masks");
    aside.Keep();
}

void TsSkinManager::AddCommonSectionsMasks(SkinPictures& pictures) {
    if (FCommonSections->Count() == 0) return;
    auto ini = IniFromText(L"1.tmp", *FCommonSections);
    for (const std::wstring& section : SectionsOf(*ini)) {
        if (UpperCase(section) == L"GLOBALINFO") continue;
        for (const std::wstring& key : KeysOf(*ini, section)) {
            const std::wstring value = ini->ReadString(section, key, L"-");
            if (MasterBitmap && !MasterBitmap->Empty() && Contains(value, L"#") && value != L"#") {
                AddHashMask(section, key, value);
                continue;
            }
            const std::wstring upper = UpperCase(value);
            if (!Contains(upper, L".BMP")) continue;
            TBitmap* bmp = SkinBitmap(upper, false, false, false, pictures);
            if (!bmp) continue;
            // Filled as the skin's own plain bitmap entries are.
            TsMaskData m;
            m.Manager = this;
            m.R = {0, 0, bmp->Width(), bmp->Height()};
            m.Bmp = bmp;
            m.PropertyName = UpperCase(key);
            m.ClassName = UpperCase(section);
            m.MaskType = 1;
            m.ImageCount = 3;
            Computewidths(m);
            ma.push_back(std::move(m));
        }
    }
}

// ---- Patterns ---------------------------------------------------------------------

// A JPEG named by an image key: the skin's own of fewer than kTextureLimit
// pixels becomes a texture in the mask table, any other a pattern, which
// keeps its file's bytes beside its picture (both count with the skin's
// pictures). A file named by many keys is decoded once; its texture or
// pattern is shared.
void TsSkinManager::AddJpeg(const std::wstring& section, const std::wstring& key, const std::wstring& file,
                            bool skinFiles, SkinPictures& pictures) {
    const bool fromPack = skinFiles && SkinIsPacked && SkinConvertor;
    const std::wstring id = std::wstring(skinFiles ? L"skin " : L"common ") + (fromPack ? L"pack " : L"file ") + file;
    auto isTexture = [&](int64_t width, int64_t height) { return skinFiles && width * height < kTextureLimit; };
    auto it = pictures.jpegs.find(id);
    if (it == pictures.jpegs.end()) {
        SkinPictures::Jpeg decoded;
        if (auto stream = SkinFileStream(file, fromPack, pictures)) {
            const int64_t fileBytes = stream->Size();
            int64_t width = 0, height = 0;
            if (StatedSize(*stream, width, height))
                pictures.Admit(file, width, height, false, isTexture(width, height) ? 0 : fileBytes);
            auto img = std::make_unique<TJPEGImage>();
            img->LoadFromStream(*stream);
            const int w = img->Width(), h = img->Height();
            if (w > 0) {
                const bool texture = isTexture(w, h);
                pictures.Admit(file, w, h, true, texture ? 0 : fileBytes);
                if (texture) {
                    auto bmp = std::make_unique<TBitmap>();
                    bmp->Assign(img.get());
                    MakeOpaque32(*bmp);
                    decoded.texture = KeepBitmap(std::move(bmp));
                } else {
                    patternImages_.push_back(std::move(img));
                    patternFileBytes_ += fileBytes;
                    decoded.pattern = patternImages_.back().get();
                }
            }
        }
        it = pictures.jpegs.emplace(id, decoded).first;
    }
    if (TBitmap* texture = it->second.texture) {
        TsMaskData m;
        m.Manager = this;
        m.R = {0, 0, texture->Width(), texture->Height()};
        m.Bmp = texture;
        m.PropertyName = UpperCase(key);
        m.ClassName = UpperCase(section);
        m.ImgType = itisaTexture;
        m.ImageCount = 1;
        ma.push_back(std::move(m));
    } else if (TJPEGImage* pattern = it->second.pattern) {
        pa.push_back({pattern, UpperCase(section), UpperCase(key)});
    }
}

void TsSkinManager::LoadAllPatterns() {
    // Read aside: the patterns in use stay until the new ones are whole.
    // Small pictures become textures at the end of the mask table, where a
    // read that fails takes them off again.
    LoadedSkin held;
    ReadAside aside(*this, held, spPatterns);
    struct TexturesBack {
        TsSkinManager& manager;
        size_t masks, bitmaps;
        bool kept = false;
        ~TexturesBack() {
            if (kept) return;
            TsMaskArray& ma = manager.ma;
            ma.erase(ma.begin() + static_cast<ptrdiff_t>(std::min(masks, ma.size())), ma.end());
            while (manager.maskBitmaps_.size() > bitmaps) manager.maskBitmaps_.pop_back();
        }
    } textures{*this, ma.size(), maskBitmaps_.size()};
    FreeAllPatterns();
    // One skin's pictures and files together: the masks read before count.
    SkinPictures pictures(HeldPictureBytes(), maskFileBytes_);
    auto load = [&](TMemIniFile& ini, bool skinFiles) {
        for (const std::wstring& section : SectionsOf(ini))
            for (const std::wstring& key : KeysOf(ini, section)) {
                const std::wstring value = UpperCase(ini.ReadString(section, key, L"-"));
                if (Contains(value, L".JPG") || Contains(value, L".JPEG"))
                    AddJpeg(section, key, value, skinFiles, pictures);
            }
    };
    if (SkinIniFile) load(*SkinIniFile, true);
    if (FCommonSections->Count() > 0) load(*IniFromText(L"2.tmp", *FCommonSections), false);
    TableRead(*this, L"patterns");
    textures.kept = true;
    aside.Keep();
}

// ---- Sections ---------------------------------------------------------------------

void TsSkinManager::LoadGlobalValues() {
    TMemIniFile& ini = *SkinIniFile;
    TsSkinData& d = *SkinData;
    const std::wstring s = L"GLOBALINFO";
    auto small = [&](const wchar_t* key, int def) {
        return static_cast<int16_t>(IntOr(ini.ReadString(s, key, L""), def));
    };
    auto strict = [&](const wchar_t* key, const wchar_t* def) {
        return static_cast<int16_t>(StrictInt(ini.ReadString(s, key, def)));
    };
    d.Version = 0;
    const std::wstring version = ini.ReadString(s, L"VERSION", L"");
    if (!version.empty()) {
        wchar_t* end = nullptr;
        const double v = std::wcstod(version.c_str(), &end);
        if (end && *end == 0) d.Version = v;
    }
    d.Author = ini.ReadString(s, L"AUTHOR", L"");
    d.Description = ini.ReadString(s, L"DESCRIPTION", L"");
    d.ExBorderWidth = small(L"BORDERWIDTH", 4);
    d.ExTitleHeight = small(L"TITLEHEIGHT", 30);
    d.ExMaxHeight = small(L"MAXHEIGHT", 0);
    if (d.ExMaxHeight == 0) d.ExMaxHeight = d.ExTitleHeight;
    d.ExContentOffs = small(L"FORMOFFSET", GetSystemMetrics(SM_CXFRAME));
    d.ExShadowOffs = small(L"ALIGNOFFSET", 0);
    d.ExCenterOffs = small(L"CENTEROFFSET", 0);
    d.ExDrawMode = small(L"BORDERMODE", 0);
    d.Shadow1Color = IntOr(ini.ReadString(s, L"SHADOW1COLOR", L""), 0);
    d.Shadow1Offset = strict(L"SHADOW1OFFSET", L"0");
    d.Shadow1Blur = strict(L"SHADOW1BLUR", L"-1");
    d.Shadow1Transparency = strict(L"SHADOW1TRANSPARENCY", L"0");
    d.BISpacing = small(L"BISPACE", 0);
    d.BIVAlign = small(L"BIVALIGN", 0);
    d.BIRightMargin = small(L"BIRIGHT", 0);
    d.BILeftMargin = small(L"BILEFT", 0);
    d.BITopMargin = small(L"BITOP", 0);
    d.BorderColor = IntOr(ini.ReadString(s, L"BORDERCOLOR", L""), 0);
    d.BIKeepHUE = small(L"BIKEEPHUE", 0);
    d.BICloseGlow = strict(L"BICONCLOSEGLOW", L"0");
    d.BICloseGlowMargin = strict(L"BICONCLOSEGLOWMARGIN", L"0");
    d.BIMaxGlow = strict(L"BICONMAXGLOW", L"0");
    d.BIMaxGlowMargin = strict(L"BICONMAXGLOWMARGIN", L"0");
    d.BIMinGlow = strict(L"BICONMINGLOW", L"0");
    d.BIMinGlowMargin = strict(L"BICONMINGLOWMARGIN", L"0");
}

void TsSkinManager::LoadAllGeneralData() {
    // Read aside: the values and sections in use stay until the new ones
    // are whole (the version is announced with the sections in use still in
    // place); hue and saturation then change the new ones in place.
    LoadedSkin held;
    ReadAside values(*this, held, spValues);
    if (SkinIniFile) {
        LoadGlobalValues();
        CheckVersion();
    }
    ReadAside sections(*this, held, spSections);
    if (SkinIniFile) {
        InheritedValues inherited(*SkinIniFile);
        size_t gradientText = 0;
        for (const std::wstring& section : SectionsOf(*SkinIniFile))
            gd.push_back(ReadSection(inherited, section, gradientText));
    } else {
        // Without a skin's text its sections stay, the common ones merged.
        gd = held.sections;
    }
    AddCommonSectionsGeneralData();
    InitMaskIndexes();
    TableRead(*this, L"sections");
    sections.Keep();
    values.Keep();
    ChangeSkinHue(FHueOffset);
    ChangeSkinSaturation(FSaturation);
}

void TsSkinManager::AddCommonSectionsGeneralData() {
    if (FCommonSections->Count() == 0) return;
    TStringList sections;
    ParseIniSections(FCommonSections.get(), &sections);
    for (int i = 0; i < sections.Count(); ++i) {
        const std::wstring name = sections[i];
        if (GetSkinIndex(name) >= 0) continue;  // the skin's own section keeps its values
        TsGeneralData g;
        g.ClassName = name;
        g.ParentClass = UpperCase(ReadIniSectionString(&sections, name, L"PARENTCLASS", L"-1"));
        const TsGeneralData* parent = nullptr;
        for (const TsGeneralData& p : gd)
            if (UpperCase(p.ClassName) == g.ParentClass) {
                parent = &p;
                break;
            }
        const TsGeneralData base;  // the constant defaults where no parent is
        auto integer = [&](const wchar_t* key, int parentValue, int def) {
            const int v = ReadIniSectionInteger(&sections, name, key, -1);
            if (v != -1) return v;
            return parent ? parentValue : def;
        };
        auto text = [&](const wchar_t* key, const std::wstring& parentValue, const std::wstring& def) {
            const std::wstring v = ReadIniSectionString(&sections, name, key, kMissing);
            if (v != kMissing) return v;
            return parent ? parentValue : def;
        };
        auto flag = [&](const wchar_t* key, bool parentValue) {
            const std::wstring v = ReadIniSectionString(&sections, name, key, kMissing);
            if (v == kMissing) return parent ? parentValue : false;
            const std::wstring u = UpperCase(v);
            return u == L"1" || u == L"TRUE";
        };
        const TsGeneralData& p = parent ? *parent : base;
        g.Color = integer(L"COLOR", p.Color, 0xFFFFFF);
        g.ReservedBoolean = flag(L"RESERVEDBOOLEAN", p.ReservedBoolean);
        g.GiveOwnFont = flag(L"GIVEOWNFONT", p.GiveOwnFont);
        g.GlowCount = integer(L"GLOW", p.GlowCount, 0);
        g.GlowMargin = integer(L"GLOWMARGIN", p.GlowMargin, 0);
        g.FontColor.Color = integer(L"FONTCOLOR", p.FontColor.Color, 0);
        g.FontColor.Left = integer(L"TCLEFT", p.FontColor.Left, -1);
        g.FontColor.Top = integer(L"TCTOP", p.FontColor.Top, -1);
        g.FontColor.Right = integer(L"TCRIGHT", p.FontColor.Right, -1);
        g.FontColor.Bottom = integer(L"TCBOTTOM", p.FontColor.Bottom, -1);
        g.Transparency = integer(L"TRANSPARENCY", p.Transparency, 0);
        g.GradientPercent = integer(L"GRADIENTPERCENT", p.GradientPercent, 0);
        g.ImagePercent = integer(L"IMAGEPERCENT", p.ImagePercent, 0);
        g.GradientData = text(L"GRADIENTDATA", p.GradientData, L" ");
        ParseSteps(g.GradientData, g.GradientArray);
        g.ShowFocus = flag(L"SHOWFOCUS", p.ShowFocus);
        g.FadingEnabled = flag(L"FADINGENABLED", p.FadingEnabled);
        g.FadingIterations = integer(L"FADINGITERATIONS", p.FadingIterations, 5);
        g.GlowColor = integer(L"GCOL", p.GlowColor, 0xFFFFFF);
        g.GlowSize = static_cast<uint8_t>(integer(L"GSIZE", p.GlowSize, 0));
        g.States = integer(L"STATES", p.States, 3);
        g.HotFontColor.Color = integer(L"HOTFONTCOLOR", p.HotFontColor.Color, 0);
        g.HotFontColor.Left = integer(L"HOTTCLEFT", p.HotFontColor.Left, -1);
        g.HotFontColor.Top = integer(L"HOTTCTOP", p.HotFontColor.Top, -1);
        g.HotFontColor.Right = integer(L"HOTTCRIGHT", p.HotFontColor.Right, -1);
        g.HotFontColor.Bottom = integer(L"HOTTCBOTTOM", p.HotFontColor.Bottom, -1);
        g.HotGlowColor = integer(L"HGCOL", p.HotGlowColor, 0xFFFFFF);
        g.HotGlowSize = static_cast<uint8_t>(integer(L"HGSIZE", p.HotGlowSize, 0));
        g.HotColor = integer(L"HOTCOLOR", p.HotColor, 0xFFFFFF);
        g.HotTransparency = integer(L"HOTTRANSPARENCY", p.HotTransparency, 0);
        g.HotGradientPercent = integer(L"HOTGRADIENTPERCENT", p.HotGradientPercent, 0);
        g.HotGradientData = text(L"HOTGRADIENTDATA", p.HotGradientData, L"");
        ParseSteps(g.HotGradientData, g.HotGradientArray);
        g.HotImagePercent = integer(L"HOTIMAGEPERCENT", p.HotImagePercent, 0);
        FillProps(g);
        gd.push_back(std::move(g));
    }
}

// ---- Indexes ----------------------------------------------------------------------

void TsSkinManager::InitMaskIndexes() {
    // The tables are whole here: the index made of them now serves the
    // painters' look-ups too.
    TSkinLookups& indexes = Lookups(true);
    for (int i = 0; i < static_cast<int>(gd.size()); ++i) {
        if (i == ConstData.IndexGLobalInfo) continue;
        TsGeneralData& g = gd[static_cast<size_t>(i)];
        const std::wstring name = g.ClassName;
        g.BorderIndex = indexes.Mask(i, name, L"BORDERSMASK");
        g.ImgTL = indexes.Mask(i, name, L"IMGTOPLEFT");
        g.ImgTR = indexes.Mask(i, name, L"IMGTOPRIGHT");
        g.ImgBL = indexes.Mask(i, name, L"IMGBTMLEFT");
        g.ImgBR = indexes.Mask(i, name, L"IMGBTMRIGHT");
    }
}

void TsSkinManager::InitConstantIndexes() {
    TConstantSkinData& c = ConstData;
    TSkinLookups& indexes = Lookups();
    auto section = [&](const wchar_t* name) { return static_cast<int16_t>(indexes.Section(name)); };
    auto mask = [&](int index, const wchar_t* sectionName, const wchar_t* key) {
        return static_cast<int16_t>(indexes.Mask(index, sectionName, key));
    };
    c.IndexGLobalInfo = section(L"GLOBALINFO");
    if (c.IndexGLobalInfo >= 0) {
        auto global = [&](const wchar_t* key) { return mask(c.IndexGLobalInfo, L"GLOBALINFO", key); };
        c.ExBorder = global(L"EXBORDER");
        c.CheckBoxChecked = global(L"BOXCHECKED");
        c.CheckBoxUnChecked = global(L"BOXUNCHECKED");
        c.CheckBoxGrayed = global(L"BOXGRAYED");
        c.RadioButtonChecked = global(L"RADIOCHECKED");
        c.RadioButtonUnChecked = global(L"RADIOUNCHECKED");
        c.RadioButtonGrayed = global(L"RADIOGRAYED");
        c.SmallCheckBoxChecked = global(L"SMALLCHECKED");
        c.SmallCheckBoxUnChecked = global(L"SMALLUNCHECKED");
        c.SmallCheckBoxGrayed = global(L"SMALLGRAYED");
    } else {
        c.ExBorder = c.CheckBoxChecked = c.CheckBoxUnChecked = c.CheckBoxGrayed = -1;
        c.RadioButtonChecked = c.RadioButtonUnChecked = c.RadioButtonGrayed = -1;
        c.SmallCheckBoxChecked = c.SmallCheckBoxUnChecked = c.SmallCheckBoxGrayed = -1;
    }

    struct Tab {
        const wchar_t* name;
        int16_t *index, *mask;
    };
    for (const Tab& t :
         {Tab{L"TABTOP", &c.IndexTabTop, &c.MaskTabTop}, Tab{L"TABBOTTOM", &c.IndexTabBottom, &c.MaskTabBottom},
          Tab{L"TABLEFT", &c.IndexTabLeft, &c.MaskTabLeft}, Tab{L"TABRIGHT", &c.IndexTabRight, &c.MaskTabRight}}) {
        *t.index = section(t.name);
        *t.mask = mask(*t.index, t.name, L"BORDERSMASK");
    }

    struct Scroll {
        const wchar_t* name;
        int16_t *index, *mask, *bg, *bgHot, *arrow;
    };
    for (const Scroll& s : {Scroll{L"SCROLLBTNTOP", &c.IndexScrollTop, &c.MaskScrollTop, &c.IndexBGScrollTop,
                                   &c.IndexBGHotScrollTop, &c.MaskArrowTop},
                            Scroll{L"SCROLLBTNBOTTOM", &c.IndexScrollBottom, &c.MaskScrollBottom,
                                   &c.IndexBGScrollBottom, &c.IndexBGHotScrollBottom, &c.MaskArrowBottom},
                            Scroll{L"SCROLLBTNLEFT", &c.IndexScrollLeft, &c.MaskScrollLeft, &c.IndexBGScrollLeft,
                                   &c.IndexBGHotScrollLeft, &c.MaskArrowLeft},
                            Scroll{L"SCROLLBTNRIGHT", &c.IndexScrollRight, &c.MaskScrollRight, &c.IndexBGScrollRight,
                                   &c.IndexBGHotScrollRight, &c.MaskArrowRight}}) {
        *s.index = section(s.name);
        *s.mask = mask(*s.index, s.name, L"BORDERSMASK");
        *s.bg = mask(*s.index, s.name, L"PATTERN");
        *s.bgHot = mask(*s.index, s.name, L"HOTPATTERN");
        *s.arrow = *s.index >= 0 ? mask(*s.index, s.name, L"GLYPHMASK") : int16_t{-1};
    }

    c.IndexSliderVert = section(L"SCROLLSLIDERV");
    c.IndexSliderHorz = section(L"SCROLLSLIDERH");
    c.MaskSliderVert = mask(c.IndexSliderVert, L"SCROLLSLIDERV", L"BORDERSMASK");
    c.MaskSliderHorz = mask(c.IndexSliderHorz, L"SCROLLSLIDERH", L"BORDERSMASK");
    c.MaskSliderGlyphVert = c.IndexSliderVert >= 0 ? mask(c.IndexSliderVert, L"SCROLLSLIDERV", L"GLYPHMASK") : -1;
    c.MaskSliderGlyphHorz = c.IndexSliderHorz >= 0 ? mask(c.IndexSliderHorz, L"SCROLLSLIDERH", L"GLYPHMASK") : -1;
    c.ScrollSliderBGHorz = mask(c.IndexSliderHorz, L"SCROLLSLIDERH", L"PATTERN");
    c.ScrollSliderBGHotHorz = mask(c.IndexSliderHorz, L"SCROLLSLIDERH", L"HOTPATTERN");
    c.ScrollSliderBGVert = mask(c.IndexSliderVert, L"SCROLLSLIDERV", L"PATTERN");
    c.ScrollSliderBGHotVert = mask(c.IndexSliderVert, L"SCROLLSLIDERV", L"HOTPATTERN");

    struct Bar {
        const wchar_t* name;
        int16_t *index, *mask, *bg, *bgHot;
    };
    for (const Bar& b :
         {Bar{L"SCROLLBAR1H", &c.IndexScrollBar1H, &c.MaskScrollBar1H, &c.BGScrollBar1H, &c.BGHotScrollBar1H},
          Bar{L"SCROLLBAR1V", &c.IndexScrollBar1V, &c.MaskScrollBar1V, &c.BGScrollBar1V, &c.BGHotScrollBar1V},
          Bar{L"SCROLLBAR2H", &c.IndexScrollBar2H, &c.MaskScrollBar2H, &c.BGScrollBar2H, &c.BGHotScrollBar2H},
          Bar{L"SCROLLBAR2V", &c.IndexScrollBar2V, &c.MaskScrollBar2V, &c.BGScrollBar2V, &c.BGHotScrollBar2V}}) {
        *b.index = section(b.name);
        *b.mask = mask(*b.index, b.name, L"BORDERSMASK");
        *b.bg = mask(*b.index, b.name, L"PATTERN");
        *b.bgHot = mask(*b.index, b.name, L"HOTPATTERN");
    }

    c.ComboBtnIndex = indexes.Section(L"COMBOBTN");
    c.ComboBtnBorder = indexes.Own(L"COMBOBTN", L"BORDERSMASK");
    c.ComboBtnBG = indexes.Texture(c.ComboBtnIndex, L"COMBOBTN", L"PATTERN");
    c.ComboBtnBGHot = indexes.Texture(c.ComboBtnIndex, L"COMBOBTN", L"HOTPATTERN");
    c.ComboGlyph = indexes.Own(L"COMBOBOX", L"GLYPHMASK");

    InitMaskIndexes();
    CheckShadows();
}
