// The test skin generator writes what it says it writes: its pictures read
// back with decoders other than its own writers (GDI for BMP, the PNG class
// of the image library, WIC for JPEG), its packed files parsed field by
// field with zlib's inflate, its "Options.dat" read back from disk as lines.
#include <gtest/gtest.h>

#include <wincodec.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <sstream>

#include "imaging/acPNG.h"
#include "tests/skin/SkinGenerator.h"
#include "tests/support/Scratch.h"
#include "toolkit/graphics/Bitmap.h"
#include "toolkit/graphics/GdiScopes.h"

namespace {

using namespace skingen;

// Maps each byte to one wide character, which suits ASCII names such as the upper-case ones used
// here.
std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

// True only for an existing entry that is not a directory; GetFileAttributesW answers
// INVALID_FILE_ATTRIBUTES for a missing path.
bool FileExists(const std::wstring& path) {
    const DWORD a = GetFileAttributesW(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

// The mirror of FileExists: true only for an existing directory.
bool FolderExists(const std::wstring& path) {
    const DWORD a = GetFileAttributesW(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

// ---- Independent readers --------------------------------------------------

struct Decoded {
    // bits is the depth the reader reports: 24 or 32 from GDI and the PNG class, always 24 from
    // WIC. ExpectPicture uses it to decide whether alpha is compared.
    int width = 0, height = 0, bits = 0;
    std::vector<Argb> pixels;  // top row first; 0xFF alpha where the file has none
    // Row-major lookup: pixel (x, y) sits at y * width + x, so (2, 1) in a 12-wide picture is
    // index 14. There is no bounds check; callers assert the size first.
    Argb At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// GDI's own BMP reader.
Decoded ReadBmpWithGdi(const std::wstring& path) {
    Decoded d;
    // LR_CREATEDIBSECTION keeps the file's own bit depth and exposes the bits through the
    // DIBSECTION, instead of converting them to the screen's format.
    UniqueBitmap bitmap(static_cast<HBITMAP>(
        LoadImageW(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION)));
    // A failed load leaves width and height at 0, which the callers' size assertions then report.
    if (!bitmap) return d;
    DIBSECTION ds = {};
    // GetObjectW fills the whole DIBSECTION only for a DIB section; a short answer or null bits
    // leaves no pixels to read.
    if (GetObjectW(bitmap.get(), sizeof ds, &ds) != sizeof ds || !ds.dsBm.bmBits) return d;
    d.width = ds.dsBm.bmWidth;
    d.height = ds.dsBm.bmHeight;
    d.bits = ds.dsBm.bmBitsPixel;
    // A positive biHeight means rows are stored bottom-up, so output row y reads stored row height
    // - 1 - y and the top row comes first.
    const bool bottomUp = ds.dsBmih.biHeight > 0;
    for (int y = 0; y < d.height; ++y) {
        // bmWidthBytes is the padded stride: a 5-pixel row at 24 bits holds 15 bytes of pixels but
        // takes 16.
        const auto* row = static_cast<const uint8_t*>(ds.dsBm.bmBits) +
                          static_cast<size_t>(bottomUp ? d.height - 1 - y : y) * ds.dsBm.bmWidthBytes;
        for (int x = 0; x < d.width; ++x) {
            const uint8_t* p = row + static_cast<size_t>(x) * (d.bits / 8);
            // Pixels are stored as blue, green, red (and alpha at 32 bits). A 24-bit file has no
            // alpha, so its pixels read as opaque.
            const uint8_t a = d.bits == 32 ? p[3] : 0xFF;
            d.pixels.push_back(MakeArgb(a, p[2], p[1], p[0]));
        }
    }
    return d;
}

// The image library's PNG class.
Decoded ReadPngWithLibrary(const std::wstring& path) {
    Decoded d;
    TPNGGraphic png;
    png.LoadFromFile(path);
    // Width, height and depth come from the PNG class after LoadFromFile; any format other than
    // its 32-bit one counts as 24 bits.
    d.width = png.Width();
    d.height = png.Height();
    d.bits = png.PixelFormat() == pf32bit ? 32 : 24;
    // For 24-bit pictures the alpha byte is forced to 0xFF, so they follow the Decoded rule of
    // opaque pixels where the file has no alpha.
    for (Pixel32 p : png.ReadPixels()) d.pixels.push_back(d.bits == 32 ? p : (p | 0xFF000000u));
    return d;
}

// A minimal owner of one COM interface: it releases the interface on destruction and cannot be
// copied, so each pointer is released once. put() hands its address to a creating call.
template <class T>
struct ComPtr {
    T* p = nullptr;
    ComPtr() = default;
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    ~ComPtr() {
        if (p) p->Release();
    }
    T** put() { return &p; }
    T* operator->() const { return p; }
};

class ComThread {
public:
    // Balances COM initialisation for the reader's thread. S_FALSE (already initialised) also
    // counts as success and must be matched by CoUninitialize, while a failure such as a different
    // apartment mode must not be.
    ComThread() : hr_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    ~ComThread() {
        if (SUCCEEDED(hr_)) CoUninitialize();
    }
    ComThread(const ComThread&) = delete;
    ComThread& operator=(const ComThread&) = delete;

private:
    HRESULT hr_;
};

// WIC's decoder, converted to 32-bit BGRA.
Decoded ReadWithWic(const std::wstring& path) {
    // COM stays initialised for the whole function: the ComPtr objects are declared after it, so
    // they are released before it uninitialises.
    ComThread com;
    Decoded d;
    ComPtr<IWICImagingFactory> factory;
    // Each step returns an empty Decoded on failure, so a missing or unreadable file shows up as a
    // 0 x 0 picture.
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                reinterpret_cast<void**>(factory.put()))))
        return d;
    ComPtr<IWICBitmapDecoder> decoder;
    if (FAILED(factory->CreateDecoderFromFilename(path.c_str(), nullptr, GENERIC_READ, WICDecodeMetadataCacheOnDemand,
                                                  decoder.put())))
        return d;
    ComPtr<IWICBitmapFrameDecode> frame;
    if (FAILED(decoder->GetFrame(0, frame.put()))) return d;
    ComPtr<IWICBitmapSource> converted;
    // Converting to 32bpp BGRA lays each pixel out as the bytes B, G, R, A. On little-endian
    // Windows that reads as the same alpha, red, green, blue order that ReadBmpWithGdi builds with
    // MakeArgb.
    if (FAILED(WICConvertBitmapSource(GUID_WICPixelFormat32bppBGRA, frame.p, converted.put()))) return d;
    UINT w = 0, h = 0;
    converted->GetSize(&w, &h);
    d.pixels.resize(static_cast<size_t>(w) * h);
    // The stride is w * 4 bytes and the buffer covers all w * h pixels. Width and height are set
    // only after the copy succeeds, so a failure leaves an empty result.
    if (FAILED(converted->CopyPixels(nullptr, w * 4, static_cast<UINT>(d.pixels.size() * 4),
                                     reinterpret_cast<BYTE*>(d.pixels.data()))))
        return Decoded();
    d.width = static_cast<int>(w);
    d.height = static_cast<int>(h);
    // Reported as 24 bits because a JPEG carries no alpha, and ExpectPicture compares alpha only
    // for 32-bit decodes.
    d.bits = 24;
    return d;
}

// Width and height from a JPEG's start-of-frame marker.
bool JpegFrameSize(const std::vector<uint8_t>& bytes, int& width, int& height) {
    // A JPEG must begin with the start-of-image marker FF D8; anything else is not read.
    if (bytes.size() < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8) return false;
    size_t pos = 2;
    // Each segment is FF, a marker byte and a two-byte big-endian length that counts itself and
    // the payload. The condition pos + 9 < size keeps the frame fields at pos + 5 to pos + 8
    // inside the buffer.
    while (pos + 9 < bytes.size()) {
        if (bytes[pos] != 0xFF) return false;
        const uint8_t marker = bytes[pos + 1];
        const size_t length = (static_cast<size_t>(bytes[pos + 2]) << 8) | bytes[pos + 3];
        // Start-of-frame markers are C0 to CF except C4 (Huffman tables), C8 (reserved) and CC
        // (arithmetic conditioning). Their payload begins with precision, then height, then width.
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            height = (bytes[pos + 5] << 8) | bytes[pos + 6];
            width = (bytes[pos + 7] << 8) | bytes[pos + 8];
            return true;
        }
        // Skips the two marker bytes plus the segment length to land on the next marker. A byte
        // other than FF there ends the search with false.
        pos += 2 + length;
    }
    return false;
}

// Returns the largest difference over the blue, green and red bytes, ignoring alpha. For example,
// 0xFF102030 against 0x00122E30 gives max(0, 14, 2) = 14.
int ChannelDistance(Argb a, Argb b) {
    int d = 0;
    for (int s = 0; s < 24; s += 8)
        d = std::max(d, std::abs(static_cast<int>((a >> s) & 0xFF) - static_cast<int>((b >> s) & 0xFF)));
    return d;
}

// A packed file read field by field; stops at the first field that does
// not fit, saying where.
struct ParsedEntry {
    // The entry's fields in pack order: name length, name, declared size, then where its deflate
    // stream starts and ends in the pack.
    int32_t nameLength = 0;
    std::string name;
    int32_t size = 0;
    size_t streamOffset = 0, streamEnd = 0;
    // True only when inflate reached the stream's end marker.
    bool streamComplete = false;
    std::vector<uint8_t> content;  // what the stream inflated to
};
struct ParsedPack {
    // The magic is the first four bytes, and count is the little-endian 32-bit value after them.
    std::string magic;
    int32_t count = 0;
    std::vector<ParsedEntry> entries;
    size_t end = 0;    // first byte not read
    std::string stop;  // why reading stopped early; empty when all N entries were read
};

// A little-endian 32-bit read. The top byte is widened to unsigned before shifting into bit 31, so
// bytes FF FF FF FF read as -1. It answers false when fewer than four bytes remain.
bool ReadLe32(const std::vector<uint8_t>& b, size_t pos, int32_t& value) {
    if (pos + 4 > b.size()) return false;
    value = static_cast<int32_t>(b[pos] | (b[pos + 1] << 8) | (b[pos + 2] << 16) |
                                 (static_cast<uint32_t>(b[pos + 3]) << 24));
    return true;
}

ParsedPack ParsePack(const std::vector<uint8_t>& b) {
    ParsedPack p;
    // Fewer than eight bytes cannot hold both the magic and the count.
    if (b.size() < 8) {
        p.stop = "header";
        return p;
    }
    p.magic.assign(b.begin(), b.begin() + 4);
    // This read cannot fail, since the size check above guarantees bytes 4 to 7.
    ReadLe32(b, 4, p.count);
    size_t pos = 8;
    // A count of zero or below reads no entries and leaves stop empty. A count beyond the real
    // entries stops with "L" at the end of the data.
    for (int32_t i = 0; i < p.count; ++i) {
        ParsedEntry e;
        if (!ReadLe32(b, pos, e.nameLength)) {
            p.stop = "L";
            break;
        }
        // ReadLe32 has just succeeded, so pos + 4 <= size and the subtraction cannot wrap. A
        // negative length, or one running past the end, stops with "name" and keeps the entry so
        // its nameLength can be checked.
        if (e.nameLength < 0 || static_cast<size_t>(e.nameLength) > b.size() - pos - 4) {
            p.stop = "name";
            p.entries.push_back(e);
            break;
        }
        e.name.assign(b.begin() + static_cast<ptrdiff_t>(pos + 4),
                      b.begin() + static_cast<ptrdiff_t>(pos + 4 + e.nameLength));
        pos += 4 + e.nameLength;
        if (!ReadLe32(b, pos, e.size)) {
            p.stop = "S";
            p.entries.push_back(e);
            break;
        }
        pos += 4;
        // The declared size is only recorded, never used to bound the stream, so tests can compare
        // it with what the stream really inflates to.
        e.streamOffset = pos;
        z_stream z = {};
        inflateInit(&z);
        z.next_in = const_cast<Bytef*>(b.data() + pos);
        // Gives inflate everything that remains, so the stream's own end marker, not the declared
        // size, decides where it stops.
        z.avail_in = static_cast<uInt>(b.size() - pos);
        uint8_t out[16384];
        int rc = Z_OK;
        // Inflates in 16 KiB chunks, appending what each call produced, until inflate reports
        // anything other than Z_OK.
        while (rc == Z_OK) {
            z.next_out = out;
            z.avail_out = sizeof out;
            rc = inflate(&z, Z_NO_FLUSH);
            e.content.insert(e.content.end(), out, out + (sizeof out - z.avail_out));
            // With no input left, Z_BUF_ERROR means the data ended inside the stream, as in a
            // truncated pack; breaking out keeps the loop from repeating the call.
            if (rc == Z_BUF_ERROR && z.avail_in == 0) break;
        }
        e.streamComplete = rc == Z_STREAM_END;
        // total_in is exactly the number of compressed bytes consumed, so pos lands on the next
        // entry's name length.
        pos += z.total_in;
        inflateEnd(&z);
        e.streamEnd = pos;
        p.entries.push_back(e);
        // An incomplete or corrupt stream stops the parse, since the next entry's start is then
        // unknown.
        if (!e.streamComplete) {
            p.stop = "stream";
            break;
        }
    }
    // end is where reading stopped; for a sound pack it equals the byte count.
    p.end = pos;
    return p;
}

// Splits on LF and strips one trailing CR. crlf stays true only if every line ends in CR LF, so
// "A=1\r\nB=2" gives two lines and crlf false. Empty input gives no lines and crlf true.
std::vector<std::string> TextLines(const std::vector<uint8_t>& bytes, bool& crlf) {
    std::vector<std::string> lines;
    crlf = true;
    std::string line;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n') {
            if (line.empty() || line.back() != '\r') crlf = false;
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(line);
            line.clear();
        } else {
            line.push_back(static_cast<char>(bytes[i]));
        }
    }
    // A last line without a line break counts against crlf.
    if (!line.empty()) {
        crlf = false;
        lines.push_back(line);
    }
    return lines;
}

// Accepts only upper-case letters, digits and underscores: "PANEL_LOW" passes, while "Panel" and
// "" fail.
bool IsUpperName(const std::string& s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!(std::isupper(static_cast<unsigned char>(c)) || std::isdigit(static_cast<unsigned char>(c)) || c == '_'))
            return false;
    return true;
}

// ---- "Options.dat" ------------------------------------------------------

TEST(SkinGeneratorOptions, FileOnDiskIsPlainUpperCaseKeyValueLines) {
    // Writes the full skin, then reads Options.dat raw from disk, so the check does not rest on
    // the generator's own text.
    ScratchDir dir(L"skgen");
    const SkinGenerator skin;
    ASSERT_TRUE(skin.WriteFolder(dir / L"Std"));
    bool crlf = false;
    const auto bytes = ReadFileBytes(dir / L"Std\\Options.dat");
    ASSERT_FALSE(bytes.empty());
    // Every byte must be 7-bit ASCII.
    for (uint8_t c : bytes) ASSERT_LT(c, 0x80) << "ASCII only";
    const auto lines = TextLines(bytes, crlf);
    // Every line, the last one included, must end in CR LF.
    EXPECT_TRUE(crlf);
    std::vector<std::string> sections;
    // Holds the keys seen in the current section only. It is cleared at each header, so the same
    // key may stand in two sections.
    std::set<std::string> keysOfSection;
    std::set<std::string> allSections;
    for (const auto& line : lines) {
        SCOPED_TRACE(line);
        ASSERT_FALSE(line.empty()) << "no blank lines";
        ASSERT_NE(';', line[0]) << "no comments";
        ASSERT_EQ(std::string::npos, line.find(' ')) << "no blanks";
        if (line.front() == '[') {
            ASSERT_EQ(']', line.back());
            const std::string name = line.substr(1, line.size() - 2);
            EXPECT_TRUE(IsUpperName(name));
            EXPECT_TRUE(allSections.insert(name).second) << "sections appear once";
            sections.push_back(name);
            keysOfSection.clear();
            continue;
        }
        ASSERT_FALSE(sections.empty()) << "a key before the first section";
        const size_t eq = line.find('=');
        ASSERT_NE(std::string::npos, eq);
        const std::string key = line.substr(0, eq);
        EXPECT_TRUE(IsUpperName(key));
        EXPECT_TRUE(keysOfSection.insert(key).second) << "no duplicate keys";
        // Each value must read back through Value exactly as it stands in the file, with no blanks
        // trimmed or added.
        EXPECT_EQ(skin.Value(sections.back(), key), line.substr(eq + 1));
    }
    // The sections must appear on disk in the order that StandardSections lists.
    EXPECT_EQ(SkinGenerator::StandardSections(), sections);
}

// What the skin's sections must carry, each a value as written or a test
// of it.
TEST(SkinGeneratorOptions, SectionsCarryTheirCases) {
    const SkinGenerator skin;
    auto startsWith = [](const std::string& v, const char* p) { return v.rfind(p, 0) == 0; };
    auto endsWith = [](const std::string& v, const std::string& s) {
        return v.size() >= s.size() && v.compare(v.size() - s.size(), s.size(), s) == 0;
    };
    // Expected values per key; the loop below walks this table.
    const struct {
        const char* section;
        const char* key;
        const char* exact;   // null: check only that the key exists and passes the form test
        const char* prefix;  // the image form's first character, or null
    } cases[] = {
        {"GLOBALINFO", "VERSION", "7.5", nullptr},
        {"GLOBALINFO", "FORMOFFSET", "3", nullptr},
        {"GLOBALINFO", "TITLEHEIGHT", nullptr, nullptr},
        {"GLOBALINFO", "BORDERWIDTH", nullptr, nullptr},
        {"GLOBALINFO", "BISPACE", nullptr, nullptr},
        {"GLOBALINFO", "BIVALIGN", nullptr, nullptr},
        {"GLOBALINFO", "BIRIGHT", nullptr, nullptr},
        {"GLOBALINFO", "BILEFT", nullptr, nullptr},
        {"GLOBALINFO", "BITOP", nullptr, nullptr},
        {"GLOBALINFO", "BIKEEPHUE", "0", nullptr},
        {"GLOBALINFO", "BICONCLOSEGLOW", nullptr, nullptr},
        {"GLOBALINFO", "MASTERBITMAP", "MASTER.BMP", nullptr},
        {"GLOBALINFO", "BICONCLOSE", nullptr, "!"},
        {"GLOBALINFO", "BICONCLOSEGLOW0", nullptr, "!"},
        {"GLOBALINFO", "BICONHELP", nullptr, "!"},
        {"GLOBALINFO", "SICONCLOSE", nullptr, "@"},
        {"GLOBALINFO", "BOXCHECKED", nullptr, "!"},
        {"GLOBALINFO", "BOXUNCHECKED", nullptr, "!"},
        {"GLOBALINFO", "BOXGRAYED", nullptr, "!"},
        {"GLOBALINFO", "RADIOCHECKED", nullptr, "!"},
        {"GLOBALINFO", "RADIOUNCHECKED", nullptr, "!"},
        {"GLOBALINFO", "RADIOGRAYED", nullptr, "!"},
        {"GLOBALINFO", "SMALLCHECKED", nullptr, "@"},
        {"GLOBALINFO", "SMALLUNCHECKED", nullptr, "@"},
        {"GLOBALINFO", "SMALLGRAYED", nullptr, "@"},
        {"GLOBALINFO", "EXBORDER", nullptr, "!"},
        {"FORM", "STATES", "2", nullptr},
        {"FORM", "BORDERSMASK", nullptr, "!"},
        {"FORMTITLE", "PARENTCLASS", "FORM", nullptr},
        {"FORMTITLE", "GRADIENTDATA", nullptr, nullptr},
        {"BUTTON", "STATES", "3", nullptr},
        {"BUTTON", "BORDERSMASK", nullptr, "^"},
        {"CHECKBOX", "TRANSPARENCY", "100", nullptr},
        {"PANEL", "COLOR", "255", nullptr},
        {"PANEL_LOW", "PARENTCLASS", "PANEL", nullptr},
        {"PANEL_LOW", "COLOR", "-1", nullptr},
        {"COMBOBOX", "GLYPHMASK", nullptr, "@"},
        {"COMBOBTN", "BORDERSMASK", nullptr, "^"},
        {"COMBOBTN", "PATTERN", nullptr, "~"},
        {"LISTS", "BORDERSMASK", "#(10,0,40,19)(3,1)", nullptr},
    };
    // A case whose exact and prefix are both null only asserts that the key exists.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.section) + "." + c.key);
        ASSERT_TRUE(skin.Options().Has(c.section, c.key));
        const std::string v = skin.Value(c.section, c.key);
        if (c.exact) {
            EXPECT_EQ(c.exact, v);
        }
        // A prefix case also needs the generator to know the key as an image, not just as text.
        if (c.prefix) {
            EXPECT_TRUE(startsWith(v, c.prefix)) << v;
            EXPECT_NE(nullptr, skin.Mask(c.section, c.key));
        }
    }
    EXPECT_TRUE(endsWith(skin.Mask("GLOBALINFO", "EXBORDER")->fileName, ".PNG"));
    EXPECT_EQ(3, skin.Mask("BUTTON", "BORDERSMASK")->borderWidth);
    EXPECT_EQ(FileKind::Bmp24, skin.Mask("FORM", "BORDERSMASK")->file);
    EXPECT_EQ(kKeyPixel, skin.Mask("FORM", "BORDERSMASK")->PixelAt(0, 0)) << "magenta corners";
    // Ten numbers of gradient data: two steps of five.
    const std::string gradient = skin.Value("FORMTITLE", "GRADIENTDATA");
    // Ten values separated by ";" give nine separators.
    EXPECT_EQ(9, std::count(gradient.begin(), gradient.end(), ';'));
    if (JpegEncoderAvailable()) {
        for (const char* section : {"TEX", "BIG", "BIG2"}) {
            SCOPED_TRACE(section);
            ASSERT_NE(nullptr, skin.Mask(section, "PATTERN"));
            EXPECT_TRUE(endsWith(skin.Value(section, "PATTERN"), ".JPG"));
        }
        // 1000 x 900 is 900000 pixels, which reaches the pattern threshold, so BIG is a pattern.
        // 1000 x 899 is 899000 pixels, so BIG2 stays a texture.
        EXPECT_EQ(1000, skin.Mask("BIG", "PATTERN")->Width());
        EXPECT_EQ(900, skin.Mask("BIG", "PATTERN")->Height());
        EXPECT_EQ(899, skin.Mask("BIG2", "PATTERN")->Height());
        EXPECT_TRUE(skin.Mask("BIG", "PATTERN")->isPattern);
        EXPECT_FALSE(skin.Mask("BIG2", "PATTERN")->isPattern);
        EXPECT_FALSE(skin.Mask("TEX", "PATTERN")->isPattern);
    }
}

TEST(SkinGeneratorOptions, KeysAndSectionsChangeWhereTheyStand) {
    SkinGenerator skin;
    const auto before = skin.Options().SectionNames();
    // The new value replaces the old one in place, and the section list stays as it was.
    skin.Set("BUTTON", "COLOR", 12345);
    EXPECT_EQ(12345, skin.Int("BUTTON", "COLOR"));
    EXPECT_EQ(before, skin.Options().SectionNames()) << "a change keeps the order";
    // Replacing an image key with a plain value forgets its picture.
    skin.Set("EDIT", "BORDERSMASK", "NONE");
    EXPECT_EQ(nullptr, skin.Mask("EDIT", "BORDERSMASK"));
    EXPECT_EQ(-1, skin.ExpectedMaskIndex("EDIT", "BORDERSMASK"));
    EXPECT_TRUE(skin.Drop("BUTTON", "STATES"));
    EXPECT_FALSE(skin.Options().Has("BUTTON", "STATES"));
    // A second drop of the same key finds nothing and answers false.
    EXPECT_FALSE(skin.Drop("BUTTON", "STATES"));
    // Dropping GLOBALINFO also drops MASTERBITMAP, so Files() no longer lists the master bitmap.
    EXPECT_TRUE(skin.DropSection("GLOBALINFO"));
    EXPECT_FALSE(skin.Options().HasSection("GLOBALINFO"));
    EXPECT_EQ(nullptr, skin.Mask("GLOBALINFO", "BICONCLOSE"));
    for (const auto& f : skin.Files()) EXPECT_NE("MASTER.BMP", f.name) << "no master bitmap named";
    // Setting a key in an unknown section appends that section after all the others.
    skin.Set("NEWONE", "COLOR", 7);
    EXPECT_EQ("NEWONE", skin.Options().SectionNames().back());
    SetVersion(skin, "8.0");
    EXPECT_EQ("8.0", skin.Value("GLOBALINFO", "VERSION"));
    SetVersion(skin, "6.0");
    EXPECT_EQ("6.0", skin.Value("GLOBALINFO", "VERSION"));
}

// ---- Image forms --------------------------------------------------------

int Columns(const std::string& v, int from, int to) { return std::stoi(v.substr(from - 1, to - from + 1)); }

// Splits at any of the delimiter characters and drops empty words, so runs of delimiters collapse.
// For example, "#(10,0,40,19)(3,1)" split on " ()" gives "#", "10,0,40,19" and "3,1".
std::vector<std::string> SplitWords(const std::string& v, const std::string& delimiters) {
    std::vector<std::string> words;
    std::string word;
    for (char c : v) {
        if (delimiters.find(c) != std::string::npos) {
            if (!word.empty()) words.push_back(word);
            word.clear();
        } else {
            word.push_back(c);
        }
    }
    if (!word.empty()) words.push_back(word);
    return words;
}

// Every image key of the full skin, its value read back by the form's own
// rules (columns, words or lists) against the expectation.
TEST(SkinGeneratorForms, ValuesSayWhatTheExpectationsSay) {
    const SkinGenerator skin;
    std::set<ImageForm> seen;
    for (const auto& e : skin.Images()) {
        SCOPED_TRACE(e.section + "." + e.key + "=" + e.value);
        seen.insert(e.form);
        const std::string& v = e.value;
        switch (e.form) {
            case ImageForm::At:
                // The "@" form is fixed-width: four-digit fields start at columns 2, 7, 12 and 17,
                // then ImageCount and MaskType take one digit each at 22 and 24, for 24 characters
                // in all. Columns(v, 2, 5) on "@0010,..." reads "0010" as 10.
                ASSERT_EQ(24u, v.size());
                EXPECT_EQ(e.r.left, Columns(v, 2, 5));
                EXPECT_EQ(e.r.top, Columns(v, 7, 10));
                EXPECT_EQ(e.r.right, Columns(v, 12, 15));
                EXPECT_EQ(e.r.bottom, Columns(v, 17, 20));
                EXPECT_EQ(e.imageCount, Columns(v, 22, 22));
                EXPECT_EQ(e.maskType, Columns(v, 24, 24));
                // The "@" value carries no ImgType field; the expectation holds 2 for it.
                EXPECT_EQ(2, e.imgType);
                break;
            case ImageForm::Caret:
                // The "^" value is 48 characters: the rectangle, four width fields at columns 22,
                // 27, 32 and 37, then ImageCount, MaskType, DrawMode and BorderWidth one digit
                // each at 42, 44, 46 and 48.
                ASSERT_EQ(48u, v.size());
                EXPECT_EQ(e.r.left, Columns(v, 2, 5));
                EXPECT_EQ(e.r.bottom, Columns(v, 17, 20));
                EXPECT_EQ(e.imageCount, Columns(v, 42, 42));
                EXPECT_EQ(e.maskType, Columns(v, 44, 44));
                EXPECT_EQ(e.drawMode, Columns(v, 46, 46));
                EXPECT_EQ(e.borderWidth, Columns(v, 48, 48));
                // Widths are compared only when the four width fields are not all zero. With all
                // zero, the expectation takes its widths from elsewhere, as the Caret edge case
                // below shows with BorderWidth 3.
                if (Columns(v, 22, 25) + Columns(v, 27, 30) + Columns(v, 32, 35) + Columns(v, 37, 40) != 0) {
                    EXPECT_EQ(e.wl, Columns(v, 22, 25));
                }
                break;
            case ImageForm::Tilde:
                // The "~" value is 25 characters: the same coordinate fields, a two-digit DrawMode
                // at columns 22 and 23, and MaskType at 25. A texture always has one state.
                ASSERT_EQ(25u, v.size());
                EXPECT_EQ(e.r.right, Columns(v, 12, 15));
                EXPECT_EQ(e.drawMode, Columns(v, 22, 23));
                EXPECT_EQ(e.maskType, Columns(v, 25, 25));
                EXPECT_EQ(1, e.imageCount);
                break;
            case ImageForm::Hash: {
                const auto words = SplitWords(v, " ()");
                // Splitting on blanks and parentheses must leave exactly the sign, the rectangle
                // list and the count list.
                ASSERT_EQ(3u, words.size());
                EXPECT_EQ("#", words[0]);
                const auto rect = SplitWords(words[1], ",");
                ASSERT_EQ(4u, rect.size());
                EXPECT_EQ(e.r.left, std::stoi(rect[0]));
                EXPECT_EQ(e.r.bottom, std::stoi(rect[3]));
                EXPECT_EQ(e.imageCount, std::stoi(SplitWords(words[2], ",")[0]));
                break;
            }
            case ImageForm::Bang: {
                const auto words = SplitWords(v, "!");
                ASSERT_GE(words.size(), 4u);
                EXPECT_EQ(e.fileName, words[0]);
                EXPECT_TRUE(words[0].find(".BMP") != std::string::npos || words[0].find(".PNG") != std::string::npos);
                EXPECT_EQ(e.imageCount, std::stoi(words[1]));
                EXPECT_EQ(e.maskType, std::stoi(words[2]));
                // ImgType words above 4 are expected to be clamped to 4. Without a ninth word,
                // DrawMode is expected to be 1.
                EXPECT_EQ(e.imgType, std::min(4, std::stoi(words[3])));
                if (words.size() > 4) {
                    EXPECT_EQ(e.wb, std::stoi(words[7]));
                }
                EXPECT_EQ(words.size() > 8 ? std::stoi(words[8]) : 1, e.drawMode);
                break;
            }
            case ImageForm::Plain:
                EXPECT_NE(std::string::npos, v.find(".BMP"));
                EXPECT_EQ(3, e.imageCount);
                EXPECT_EQ(1, e.maskType);
                break;
            case ImageForm::Jpeg: EXPECT_NE(std::string::npos, v.find(".JPG")); break;
        }
        // The drawn strip and the expectation's rectangle must agree in size, for every form.
        EXPECT_EQ(e.strip.Width(), e.Width());
        EXPECT_EQ(e.strip.Height(), e.Height());
    }
    // Every form except JPEG must appear in the full skin; JPEG appears only when an encoder
    // exists.
    std::set<ImageForm> expected{ImageForm::Bang,  ImageForm::Plain, ImageForm::At,
                                 ImageForm::Caret, ImageForm::Tilde, ImageForm::Hash};
    if (JpegEncoderAvailable()) expected.insert(ImageForm::Jpeg);
    EXPECT_EQ(expected, seen);
}

// The forms' edge cases as the loader's table must meet them.
TEST(SkinGeneratorForms, EdgeCaseExpectations) {
    SkinGenerator skin = SkinGenerator::Empty();
    MaskRequest four;  // "!" with 4 words: computed widths, DrawMode 1
    four.imageCount = 3;
    four.maskType = 1;
    four.stateWidth = 12;
    four.stateHeight = 9;
    // 3 states of 12 make the picture 36 wide, and MaskType 1 doubles the 9 rows to 18. With only
    // four words, the expectation computes wl = 36 / 9 = 4 and wt = 18 / 6 = 3.
    const MaskExpect a = skin.AddImage("S", "FOUR", four);
    EXPECT_EQ(4u, SplitWords(a.value, "!").size());
    EXPECT_EQ(36 / 9, a.wl);
    EXPECT_EQ(18 / 6, a.wt);
    EXPECT_EQ(1, a.drawMode);
    EXPECT_TRUE(a.computesWidths);

    MaskRequest nine = four;  // 9 words: the given widths and DrawMode; kind 7 read as 4
    nine.giveWidths = true;
    nine.wl = 1;
    nine.wt = 2;
    nine.wr = 3;
    nine.wb = 4;
    nine.drawMode = 6;
    nine.imgType = 7;
    const MaskExpect b = skin.AddImage("S", "NINE", nine);
    EXPECT_EQ(9u, SplitWords(b.value, "!").size());
    EXPECT_EQ((std::vector<int>{1, 2, 3, 4, 6, 4}), (std::vector<int>{b.wl, b.wt, b.wr, b.wb, b.drawMode, b.imgType}));
    EXPECT_FALSE(b.computesWidths);

    MaskRequest caret;  // "^" with no widths and BorderWidth 3
    caret.form = ImageForm::Caret;
    caret.imageCount = 2;
    caret.maskType = 1;
    caret.borderWidth = 3;
    const MaskExpect c = skin.AddImage("S", "CARET", caret);
    // With no widths written, all four widths equal BorderWidth.
    EXPECT_EQ((std::vector<int>{3, 3, 3, 3}), (std::vector<int>{c.wl, c.wt, c.wr, c.wb}));

    MaskRequest hash;  // the "#" example
    hash.form = ImageForm::Hash;
    hash.imageCount = 3;
    hash.maskType = 1;
    hash.stateWidth = 10;
    hash.stateHeight = 9;
    hash.extraRows = 1;
    hash.masterOrigin = POINT{10, 0};
    // 3 states of 10 starting at x = 10 end at 40. Two halves of 9 rows plus one extra row end at
    // 19. Together these give the value's rectangle.
    const MaskExpect d = skin.AddImage("s", "hash", hash);
    EXPECT_EQ("#(10,0,40,19)(3,1)", d.value);
    EXPECT_EQ((std::vector<LONG>{10, 0, 40, 19}), (std::vector<LONG>{d.r.left, d.r.top, d.r.right, d.r.bottom}));
    EXPECT_EQ((std::vector<int>{3, 1, 0, 1, 3, 3, 3, 3}),
              (std::vector<int>{d.imageCount, d.maskType, d.borderWidth, d.drawMode, d.wl, d.wt, d.wr, d.wb}));
    // Section and key are stored upper-cased for the "#" form, even though they were requested in
    // lower case.
    EXPECT_EQ("S", d.className);
    EXPECT_EQ("HASH", d.propertyName);
    // The extra row does not change the state height: 19 rows still give a state height of 9.
    EXPECT_EQ(9, d.StateHeight()) << "19 rows with a mask half";

    MaskRequest plain;
    plain.form = ImageForm::Plain;
    plain.file = FileKind::Bmp24;
    plain.fileName = "Lower.bmp";
    // The file name is written upper-cased in the value.
    const MaskExpect e = skin.AddImage("S", "PLAIN", plain);
    EXPECT_EQ("LOWER.BMP", e.value);
    EXPECT_EQ(3, e.imageCount);
    EXPECT_EQ(1, e.maskType);

    // Origin (20, 5) with the same 30 x 19 size covers (20, 5, 50, 24). That crosses the "#"
    // rectangle (10, 0, 40, 19), so AddImage throws.
    MaskRequest overlap = hash;  // another rectangle on top of the "#" one
    overlap.masterOrigin = POINT{20, 5};
    EXPECT_THROW(skin.AddImage("S", "OVER", overlap), std::invalid_argument);

    const MaskExpect& given = AddZeroCountMask(skin, true);
    EXPECT_EQ(0, given.imageCount);
    EXPECT_FALSE(given.computesWidths);
    EXPECT_EQ(8u, SplitWords(given.value, "!").size());
    // ImageCount 0 still draws one state, 18 pixels wide, while the expectation's state width is
    // 0.
    EXPECT_EQ(18, given.Width()) << "one state drawn";
    EXPECT_EQ(0, given.StateWidth());
    // Same section and key as the first call, so it replaces that image instead of adding a second
    // one.
    const MaskExpect& computed = AddZeroCountMask(skin, false);
    EXPECT_TRUE(computed.computesWidths);
    EXPECT_EQ(4u, SplitWords(computed.value, "!").size());
    EXPECT_EQ(1u, std::count_if(skin.Images().begin(), skin.Images().end(),
                                [](const MaskExpect& m) { return m.section == "ZEROCOUNT"; }))
        << "the second replaces the first";
}

TEST(SkinGeneratorForms, TablesFollowFileOrderWithJpegTexturesLast) {
    const SkinGenerator skin;
    const auto masks = skin.ExpectedMasks();
    ASSERT_FALSE(masks.empty());
    EXPECT_EQ("GLOBALINFO", masks.front().section);
    // The first entry of the table must also be found at index 0 by the index lookup.
    EXPECT_EQ(0, skin.ExpectedMaskIndex(masks.front().section, masks.front().key));
    bool inTextures = false;
    std::vector<std::string> order = skin.Options().SectionNames();
    size_t lastSection = 0;
    // Non-JPEG entries must never step back in section file order. Once a JPEG entry appears,
    // every later entry must also be JPEG.
    for (const auto& m : masks) {
        SCOPED_TRACE(m.section + "." + m.key);
        EXPECT_FALSE(m.isPattern);
        if (m.form == ImageForm::Jpeg) {
            inTextures = true;
            continue;
        }
        EXPECT_FALSE(inTextures) << "JPEG textures come after every other entry";
        const size_t at = std::find(order.begin(), order.end(), m.section) - order.begin();
        EXPECT_GE(at, lastSection);
        lastSection = at;
    }
    const auto patterns = skin.ExpectedPatterns();
    if (JpegEncoderAvailable()) {
        // Only BIG reaches 900000 pixels, so it is the single pattern. TEX and BIG2 are the JPEG
        // textures at the end of the mask table, with TEX first.
        ASSERT_EQ(1u, patterns.size());
        EXPECT_EQ("BIG", patterns[0].section);
        EXPECT_EQ(0, skin.ExpectedPatternIndex("BIG", "PATTERN"));
        EXPECT_EQ(static_cast<int>(masks.size()) - 1, skin.ExpectedMaskIndex("BIG2", "PATTERN"));
        EXPECT_EQ(static_cast<int>(masks.size()) - 2, skin.ExpectedMaskIndex("TEX", "PATTERN"));
    } else {
        EXPECT_TRUE(skin.JpegsDropped());
        EXPECT_TRUE(patterns.empty());
    }
    // Master rectangles never overlap.
    for (size_t i = 0; i < masks.size(); ++i)
        for (size_t j = i + 1; j < masks.size(); ++j)
            if (masks[i].inMaster && masks[j].inMaster) {
                // Half-open rectangles overlap only when each starts before the other ends on both
                // axes, so rectangles that merely touch at an edge pass.
                const RECT &a = masks[i].r, &b = masks[j].r;
                EXPECT_FALSE(a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom)
                    << masks[i].key << " / " << masks[j].key;
            }
}

// ---- Pictures read back -------------------------------------------------

void ExpectPicture(const MaskExpect& e, const Decoded& d, int originX, int originY) {
    SCOPED_TRACE(e.section + "." + e.key);
    // The tolerance is zero for exact formats; JPEG lets each channel drift by up to 8.
    const int tolerance = e.Tolerance();
    int bad = 0;
    // Stops after five bad pixels, so a wholly wrong picture does not flood the log.
    for (int y = 0; y < e.Height() && bad < 5; ++y)
        for (int x = 0; x < e.Width() && bad < 5; ++x) {
            const Argb want = e.PixelAt(x, y);
            const Argb got = d.At(originX + x, originY + y);
            // Alpha is compared only when the decoder reports it (32 bits) and the format is
            // exact, so 24-bit BMPs and JPEGs are checked on colour alone.
            const bool alphaCounts = d.bits == 32 && tolerance == 0;
            if (ChannelDistance(want, got) > tolerance || (alphaCounts && (want >> 24) != (got >> 24))) {
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << std::hex << got << ", wrote " << want;
                ++bad;
            }
        }
}

TEST(SkinGeneratorPictures, FilesDecodeToWhatWasDrawn) {
    ScratchDir dir(L"skgen");
    const SkinGenerator skin;
    // The trailing backslash lets file names be appended directly.
    const std::wstring folder = dir / L"Std\\";
    ASSERT_TRUE(skin.WriteFolder(folder));
    std::set<FileKind> kinds;
    for (const auto& e : skin.Images()) {
        // Master forms have no file of their own; their pixels are checked inside the master
        // bitmap instead.
        if (e.inMaster) continue;
        SCOPED_TRACE(e.fileName);
        const std::wstring path = folder + Wide(e.fileName);
        ASSERT_TRUE(FileExists(path));
        const auto bytes = ReadFileBytes(path);
        kinds.insert(e.file);
        Decoded d;
        switch (e.file) {
            case FileKind::Bmp24:
            case FileKind::Bmp32:
                ASSERT_GT(bytes.size(), 30u);
                EXPECT_EQ('B', bytes[0]);
                // Byte 28 is biBitCount: the 14-byte file header plus offset 14 inside
                // BITMAPINFOHEADER.
                EXPECT_EQ(e.file == FileKind::Bmp24 ? 24 : 32, bytes[28]) << "bits per pixel in the header";
                d = ReadBmpWithGdi(path);
                EXPECT_EQ(e.file == FileKind::Bmp24 ? 24 : 32, d.bits);
                break;
            case FileKind::Png:
                ASSERT_GT(bytes.size(), 26u);
                // Bytes 24 and 25 are the IHDR bit depth and colour type: 8 signature bytes, the
                // chunk's length and type, then width and height of four bytes each. Colour type 6
                // is truecolour with alpha.
                EXPECT_EQ(8, bytes[24]) << "bit depth";
                EXPECT_EQ(6, bytes[25]) << "colour type RGBA";
                d = ReadPngWithLibrary(path);
                EXPECT_EQ(32, d.bits);
                break;
            case FileKind::Jpeg: {
                int w = 0, h = 0;
                ASSERT_TRUE(JpegFrameSize(bytes, w, h));
                EXPECT_EQ(e.Width(), w);
                EXPECT_EQ(e.Height(), h);
                d = ReadWithWic(path);
                break;
            }
        }
        // Each decoder must report the expected size before any pixel is compared, since
        // Decoded::At does no bounds check.
        ASSERT_EQ(e.Width(), d.width);
        ASSERT_EQ(e.Height(), d.height);
        ExpectPicture(e, d, 0, 0);
    }
    std::set<FileKind> expected{FileKind::Bmp24, FileKind::Bmp32, FileKind::Png};
    if (JpegEncoderAvailable()) expected.insert(FileKind::Jpeg);
    // The full skin must write each file kind at least once.
    EXPECT_EQ(expected, kinds);
}

// The JPEG cases on their own, so that a system without an encoder says
// that it skipped them.
TEST(SkinGeneratorPictures, JpegBackgroundsHaveTheirSizes) {
    if (!JpegEncoderAvailable()) GTEST_SKIP() << "no JPEG encoder on this system: the JPEG keys are left out";
    ScratchDir dir(L"skgen");
    const SkinGenerator skin;
    ASSERT_TRUE(skin.WriteFolder(dir / L"Std"));
    const struct {
        const char* section;
        int width, height;
        bool pattern;
    } cases[] = {{"TEX", 16, 16, false}, {"BIG", 1000, 900, true}, {"BIG2", 1000, 899, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.section);
        const MaskExpect* e = skin.Mask(c.section, "PATTERN");
        ASSERT_NE(nullptr, e);
        EXPECT_EQ(c.pattern, e->isPattern);
        int w = 0, h = 0;
        ASSERT_TRUE(JpegFrameSize(ReadFileBytes(dir / (L"Std\\" + Wide(e->fileName))), w, h));
        EXPECT_EQ(c.width, w);
        EXPECT_EQ(c.height, h);
        const Decoded d = ReadWithWic(dir / (L"Std\\" + Wide(e->fileName)));
        ASSERT_EQ(c.width, d.width);
        // The centre pixel of the single state must come back within the JPEG tolerance of the
        // state's colour.
        EXPECT_LE(ChannelDistance(ArgbOfColor(e->StateColor(0)), d.At(c.width / 2, c.height / 2)), e->Tolerance());
    }
}

TEST(SkinGeneratorPictures, MasterHoldsEachRectangleOnTheKeyColour) {
    ScratchDir dir(L"skgen");
    const SkinGenerator skin;
    ASSERT_TRUE(skin.WriteFolder(dir / L"Std"));
    const Decoded master = ReadBmpWithGdi(dir / L"Std\\MASTER.BMP");
    // The master bitmap is written as a 24-bit BMP unless SetMasterKind says otherwise.
    ASSERT_EQ(24, master.bits);
    ASSERT_EQ(skin.Master().width, master.width);
    ASSERT_EQ(skin.Master().height, master.height);
    // Marks every pixel that lies inside some master rectangle, so that the rest can be checked as
    // background.
    std::vector<bool> covered(master.pixels.size());
    for (const auto& e : skin.Images()) {
        if (!e.inMaster) continue;
        ASSERT_LE(e.r.right, master.width);
        ASSERT_LE(e.r.bottom, master.height);
        ExpectPicture(e, master, e.r.left, e.r.top);
        for (int y = e.r.top; y < e.r.bottom; ++y)
            for (int x = e.r.left; x < e.r.right; ++x) covered[static_cast<size_t>(y) * master.width + x] = true;
    }
    for (size_t i = 0; i < covered.size(); ++i)
        if (!covered[i]) {
            // Pixels that no rectangle covers must hold the opaque key background the master
            // bitmap is filled with.
            ASSERT_EQ(0xFFFF00FFu, master.pixels[i]) << "background at " << i;
        }
}

TEST(SkinGeneratorPictures, StatesAreSolidDistinctColoursWithKnownMasksAndCorners) {
    const SkinGenerator skin;
    std::set<TColor> colours;
    for (const auto& e : skin.Images()) {
        SCOPED_TRACE(e.section + "." + e.key);
        // ImageCount 0 still draws one state, so at least one state is always checked.
        const int states = std::max(1, e.imageCount);
        for (int s = 0; s < states; ++s) {
            // The set spans every image of the skin, so no two states anywhere may share a colour.
            EXPECT_TRUE(colours.insert(e.StateColor(s)).second) << "colour used twice";
            EXPECT_NE(clFuchsia, e.StateColor(s));
            // The middle of the state image carries its colour; the mask
            // rows below carry its grey.
            const int cx = s * e.strip.stateWidth + e.strip.stateWidth / 2;
            EXPECT_EQ(ArgbOfColor(e.StateColor(s), e.strip.alpha), e.strip.PixelAt(cx, e.strip.stateHeight / 2));
            // Samples one row into each mask band below the image row, where the state's grey must
            // stand.
            for (int row = 1; row <= e.maskType; ++row)
                EXPECT_EQ(GreyPixel(e.MaskGrey(s)), e.strip.PixelAt(cx, row * e.strip.stateHeight + 1));
        }
        const int k = e.strip.corner.size;
        if (k > 0) {
            const int w = e.strip.stateWidth, h = e.strip.stateHeight;
            int keyed = 0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) keyed += e.strip.PixelAt(x, y) == e.strip.corner.pixel;
            // Each corner triangle with legs of k holds k(k + 1) / 2 pixels, so k = 3 gives 6 per
            // corner and 24 in all.
            EXPECT_EQ(4 * k * (k + 1) / 2, keyed) << "four right triangles with legs of " << k;
            EXPECT_EQ(e.strip.corner.pixel, e.strip.PixelAt(w - 1, h - 1));
            // The top-left triangle's first row is exactly k pixels wide: (k - 1, 0) is keyed and
            // (k, 0) is not.
            EXPECT_EQ(e.strip.corner.pixel, e.strip.PixelAt(k - 1, 0));
            EXPECT_NE(e.strip.corner.pixel, e.strip.PixelAt(k, 0));
        }
    }
}

TEST(SkinGeneratorPictures, ImagesGoIntoBitmapsAndBack) {
    const SkinGenerator skin;
    const MaskExpect* glow = skin.Mask("GLOBALINFO", "BICONCLOSEGLOW0");  // half-transparent
    const MaskExpect* form = skin.Mask("FORM", "BORDERSMASK");            // keyed corners, mask half
    // The half-transparent glyph and the keyed, masked border must both survive a trip through a
    // 32-bit bitmap, pixel for pixel.
    for (const MaskExpect* e : {glow, form}) {
        ASSERT_NE(nullptr, e);
        TBitmap bitmap;
        CopyToBitmap(e->Picture(), bitmap);
        EXPECT_EQ(pf32bit, bitmap.PixelFormat());
        const Image back = ImageOfBitmap(bitmap);
        ASSERT_EQ(e->Width(), back.width);
        ASSERT_EQ(e->Height(), back.height);
        EXPECT_EQ(e->Picture().pixels, back.pixels);
    }
}

// ---- Packed skins -------------------------------------------------------

TEST(SkinGeneratorPack, SoundPackParsesBackToTheFolderFiles) {
    const SkinGenerator skin;
    const auto files = skin.Files();
    const auto bytes = skin.Pack();
    const ParsedPack p = ParsePack(bytes);
    EXPECT_EQ("ASzf", p.magic);
    EXPECT_EQ("", p.stop);
    ASSERT_EQ(static_cast<int32_t>(files.size()), p.count);
    ASSERT_EQ(files.size(), p.entries.size());
    // The parse must end exactly at the last byte, so no bytes follow the final stream.
    EXPECT_EQ(bytes.size(), p.end) << "nothing after the last stream";
    // The layout's own offsets must match where the independent parser found each field.
    const auto places = PackPlaces(skin.Layout());
    for (size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(files[i].name);
        EXPECT_EQ(files[i].name, p.entries[i].name);
        EXPECT_EQ(static_cast<int32_t>(files[i].name.size()), p.entries[i].nameLength);
        EXPECT_EQ(static_cast<int32_t>(files[i].bytes.size()), p.entries[i].size);
        EXPECT_TRUE(p.entries[i].streamComplete);
        EXPECT_EQ(files[i].bytes, p.entries[i].content);
        EXPECT_EQ(places[i].streamOffset, p.entries[i].streamOffset);
        EXPECT_EQ(places[i].streamEnd, p.entries[i].streamEnd);
        if (i + 1 < files.size()) {
            // Each stream ends where the next entry's name length begins, so entries sit back to
            // back.
            EXPECT_EQ(p.entries[i].streamEnd, places[i + 1].nameLengthOffset);
        }
    }
    EXPECT_EQ("Options.dat", p.entries.front().name);
    EXPECT_EQ(skin.OptionsBytes(), p.entries.front().content);
    ScratchDir dir(L"skgen");
    ASSERT_TRUE(skin.WritePacked(dir / L"Std.asz"));
    // WritePacked writes exactly the bytes that Pack returns.
    EXPECT_EQ(bytes, ReadFileBytes(dir / L"Std.asz"));
}

// Compares case-insensitively, so "options.DAT" also counts as the options entry.
bool IsOptions(const std::string& name) {
    std::string u = name;
    for (auto& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return u == "OPTIONS.DAT";
}

TEST(SkinGeneratorPack, EveryVariantBreaksWhatItSays) {
    const SkinGenerator skin;
    const auto files = skin.Files();
    // The sound pack is the baseline that each broken variant is compared with.
    const ParsedPack sound = ParsePack(skin.Pack());
    for (PackVariant v : AllPackVariants()) {
        SCOPED_TRACE(PackVariantName(v));
        const auto bytes = skin.Pack(v);
        const ParsedPack p = ParsePack(bytes);
        switch (v) {
            case PackVariant::Sound: EXPECT_EQ(sound.end, p.end); break;
            case PackVariant::OptionsOnly:
                EXPECT_EQ(1, p.count);
                ASSERT_EQ(1u, p.entries.size());
                EXPECT_EQ("Options.dat", p.entries[0].name);
                EXPECT_EQ(bytes.size(), p.end);
                break;
            case PackVariant::WrongMagic:
                EXPECT_EQ("ASzg", p.magic);
                EXPECT_EQ(sound.count, p.count);
                break;
            case PackVariant::OptionsMixedCase:
                EXPECT_EQ("options.DAT", p.entries[0].name);
                EXPECT_EQ(skin.OptionsBytes(), p.entries[0].content);
                break;
            case PackVariant::LowerCaseImageName:
                for (size_t i = 1; i < p.entries.size(); ++i) {
                    std::string lower = files[i].name;
                    for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                    EXPECT_EQ(lower, p.entries[i].name);
                }
                EXPECT_TRUE(std::any_of(p.entries.begin(), p.entries.end(), [](const ParsedEntry& e) {
                    return e.name.size() > 4 && e.name.compare(e.name.size() - 4, 4, ".bmp") == 0;
                }));
                EXPECT_EQ("Options.dat", p.entries[0].name);
                break;
            case PackVariant::TruncatedStream:
                EXPECT_EQ("stream", p.stop);
                // The cut falls in the last entry's stream, so every entry is still reached and
                // only the last one is incomplete.
                EXPECT_EQ(sound.entries.size(), p.entries.size()) << "the last entry is the cut one";
                EXPECT_FALSE(p.entries.back().streamComplete);
                EXPECT_LT(bytes.size(), sound.end);
                break;
            case PackVariant::SizeAboveInflated:
            case PackVariant::SizeBelowInflated: {
                ASSERT_EQ(sound.entries.size(), p.entries.size());
                const auto& last = p.entries.back();
                EXPECT_FALSE(IsOptions(last.name));
                // The last entry, which is not Options.dat, declares a size one above or below
                // what its stream inflates to. Every earlier entry keeps its true size.
                EXPECT_EQ(static_cast<int32_t>(last.content.size()) + (v == PackVariant::SizeAboveInflated ? 1 : -1),
                          last.size);
                for (size_t i = 0; i + 1 < p.entries.size(); ++i)
                    EXPECT_EQ(static_cast<int32_t>(p.entries[i].content.size()), p.entries[i].size);
                break;
            }
            case PackVariant::NegativeCount:
                EXPECT_EQ(-1, p.count);
                // A count of -1 makes the parser read no entries at all.
                EXPECT_TRUE(p.entries.empty());
                break;
            case PackVariant::HugeCount:
                EXPECT_EQ(0x7FFFFFFF, p.count);
                // The parser reads every real entry, then fails to read another name length at the
                // end of the data.
                EXPECT_EQ("L", p.stop) << "the entries end long before N";
                EXPECT_EQ(sound.entries.size(), p.entries.size());
                break;
            case PackVariant::NegativeNameLength:
            case PackVariant::HugeNameLength:
                EXPECT_EQ(v == PackVariant::NegativeNameLength ? -1 : 0x7FFFFFFF, p.entries.at(0).nameLength);
                // The first entry's name length cannot fit the data, so parsing stops there with
                // that entry kept for the check.
                EXPECT_EQ("name", p.stop);
                break;
            case PackVariant::NegativeSize:
            case PackVariant::HugeSize:
                EXPECT_EQ(v == PackVariant::NegativeSize ? -1 : 0x7FFFFFFF, p.entries.at(0).size);
                // Only the declared size is wrong; the stream itself still inflates to the options
                // text.
                EXPECT_EQ(skin.OptionsBytes(), p.entries.at(0).content) << "the stream itself is sound";
                break;
            case PackVariant::NoOptions:
                // One entry fewer, and none of them is named like Options.dat in any letter case.
                EXPECT_EQ(static_cast<int32_t>(files.size()) - 1, p.count);
                EXPECT_TRUE(std::none_of(p.entries.begin(), p.entries.end(),
                                         [](const ParsedEntry& e) { return IsOptions(e.name); }));
                EXPECT_EQ("", p.stop);
                break;
        }
    }
}

// ---- Directories and samples --------------------------------------------

TEST(SkinGeneratorSamples, ListingDirectoryHoldsEachKind) {
    ScratchDir dir(L"skgen");
    const ListingDir listing = WriteListingDir(dir.path());
    EXPECT_TRUE(FileExists(dir / L"Blue\\Options.dat"));
    EXPECT_TRUE(FileExists(dir / L"Blue\\MASTER.BMP"));
    EXPECT_TRUE(FolderExists(dir / L"Empty"));
    EXPECT_FALSE(FileExists(dir / L"Empty\\Options.dat"));
    for (const auto& f : listing.files) EXPECT_TRUE(FileExists(dir / f));
    std::set<std::wstring> found;
    WIN32_FIND_DATAW data;
    UniqueFind find(FindFirstFileW((dir / L"*").c_str(), &data));
    ASSERT_TRUE(find);
    do {
        // Skips "." and "..". The found set then holds only written entries, and any extra file
        // makes the comparison fail.
        if (data.cFileName[0] != L'.') found.insert(data.cFileName);
    } while (FindNextFileW(find.get(), &data));
    std::set<std::wstring> expected(listing.folders.begin(), listing.folders.end());
    expected.insert(listing.files.begin(), listing.files.end());
    EXPECT_EQ(expected, found);
    // Each skin says which one it is.
    bool crlf = false;
    const auto blueLines = TextLines(ReadFileBytes(dir / L"Blue\\Options.dat"), crlf);
    EXPECT_NE(blueLines.end(), std::find(blueLines.begin(), blueLines.end(), "DESCRIPTION=BlueFolder"));
    for (const wchar_t* packed : {L"Red.asz", L"Green.ASZ", L"My.Skin.asz", L"Blue.asz"}) {
        const ParsedPack p = ParsePack(ReadFileBytes(dir / packed));
        ASSERT_FALSE(p.entries.empty());
        // The first entry of each pack is Options.dat, and its text carries the description.
        const auto lines = TextLines(p.entries[0].content, crlf);
        EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), "DESCRIPTION=" + listing.Description(packed)));
    }
}

TEST(SkinGeneratorSamples, ParentCyclesCloseOnTheirFirstSection) {
    const struct {
        ParentCycle cycle;
        size_t length;
    } cases[] = {{ParentCycle::Self, 1}, {ParentCycle::TwoStep, 2}, {ParentCycle::ThreeStep, 3}};
    for (const auto& c : cases) {
        SkinGenerator skin;
        const auto names = AddParentCycle(skin, c.cycle);
        ASSERT_EQ(c.length, names.size());
        std::string at = names[0];
        std::set<std::string> visited;
        // Walks exactly length parent links. visited fails on any earlier repeat, and the last
        // link must lead back to the first section; for Self, one step leads A back to A.
        for (size_t step = 0; step < c.length; ++step) {
            EXPECT_TRUE(visited.insert(at).second);
            EXPECT_FALSE(skin.Options().Has(at, "COLOR"));
            EXPECT_FALSE(skin.Options().Has(at, "BORDERSMASK"));
            at = skin.Value(at, "PARENTCLASS");
        }
        EXPECT_EQ(names[0], at);
    }
}

TEST(SkinGeneratorSamples, CommonSectionsText) {
    ScratchDir dir(L"skgen");
    SkinGenerator skin;
    const CommonSectionsSample sample = MakeCommonSections(skin);
    ASSERT_FALSE(sample.lines.empty());
    EXPECT_EQ(';', sample.lines[0][0]);
    const auto stripped = sample.StrippedLines();
    // The first line is a comment, which keeps its blanks.
    EXPECT_EQ(sample.lines[0], stripped[0]) << "a comment keeps its blanks";
    for (size_t i = 1; i < stripped.size(); ++i) EXPECT_EQ(std::string::npos, stripped[i].find(' '));
    // At least one later line must have blanks, so the stripping is actually exercised.
    EXPECT_TRUE(std::any_of(sample.lines.begin() + 1, sample.lines.end(), [](const std::string& l) {
        return l.find(' ') != std::string::npos;
    })) << "some line has blanks to lose";
    auto has = [&](const std::string& line) {
        return std::find(stripped.begin(), stripped.end(), line) != stripped.end();
    };
    EXPECT_TRUE(has("[" + sample.withParent + "]"));
    EXPECT_TRUE(has("PARENTCLASS=" + sample.parentOfWithParent));
    EXPECT_TRUE(has("COLOR=" + std::to_string(sample.withParentColor)));
    EXPECT_TRUE(has("COLOR=" + std::to_string(sample.existingColor)));
    EXPECT_TRUE(skin.Options().HasSection(sample.existing));
    EXPECT_NE(sample.existingColor, static_cast<TColor>(skin.Int(sample.existing, "COLOR")));
    // The sample is text only, so its new sections are not added to the skin.
    EXPECT_FALSE(skin.Options().HasSection(sample.withParent));
    EXPECT_FALSE(skin.Options().HasSection(sample.withoutParent));
    // The "#" line reuses the LISTS rectangle over the skin's master bitmap.
    EXPECT_TRUE(has("BORDERSMASK=" + skin.Value("LISTS", "BORDERSMASK")));
    EXPECT_TRUE(has("GLYPHMASK=COMMON.BMP"));
    ASSERT_TRUE(sample.WriteFiles(dir / L"Std"));
    const Decoded bitmap = ReadBmpWithGdi(dir / L"Std\\COMMON.BMP");
    ASSERT_EQ(sample.bitmapMask.Width(), bitmap.width);
    ExpectPicture(sample.bitmapMask, bitmap, 0, 0);
    // jpegPattern is empty on systems without a JPEG encoder, so the JPEG lines are checked only
    // when present.
    if (sample.jpegPattern) {
        EXPECT_TRUE(has("PATTERN=COMMON.JPG"));
        EXPECT_TRUE(FileExists(dir / L"Std\\COMMON.JPG"));
    }
}

// ---- The editor's record -------------------------------------------------

uint32_t Tag(const std::vector<uint8_t>& r) {
    // Reads the record's first four bytes as a little-endian tag.
    return static_cast<uint32_t>(r[0] | (r[1] << 8) | (r[2] << 16) | (static_cast<uint32_t>(r[3]) << 24));
}

TEST(SkinGeneratorEditor, RecordLayout) {
    const SkinGenerator skin;
    const std::string text = skin.Options().Text();
    const auto record = EditorRecord("Edited", "C:\\Skins", text);
    // 4 bytes of tag, a 128-byte name, a 513-byte folder and a 30001-byte text give 4 + 128 + 513
    // + 30001 = 30646.
    ASSERT_EQ(30646u, record.size());
    EXPECT_EQ(0xA400u, Tag(record));
    EXPECT_EQ(4u + 128u, kEditorDirOffset);
    EXPECT_EQ(kEditorDirOffset + 513u, kEditorTextOffset);
    EXPECT_EQ(kEditorTextOffset + 30001u, record.size());
    EXPECT_EQ("Edited", EditorField(record, 4, 128));
    EXPECT_EQ("C:\\Skins", EditorField(record, 132, 513));
    EXPECT_EQ(text, EditorField(record, 645, 30001));
    // "Edited" fills bytes 4 to 9, so byte 10 must be its terminator.
    EXPECT_EQ(0, record[4 + 6]);
    // Texts too long for their fields keep their terminator.
    const auto cut = EditorRecord(std::string(200, 'n'), std::string(600, 'd'), std::string(40000, 't'));
    // A 200-character name keeps 127 characters, with its terminator at byte 131 = 4 + 127. The
    // folder keeps 512 with its terminator at 644 = 132 + 512, and the text keeps 30000 with the
    // final byte 0.
    EXPECT_EQ(127u, EditorField(cut, 4, 128).size());
    EXPECT_EQ(512u, EditorField(cut, 132, 513).size());
    EXPECT_EQ(30000u, EditorField(cut, 645, 30001).size());
    EXPECT_EQ(0, cut[131]);
    EXPECT_EQ(0, cut[644]);
    EXPECT_EQ(0, cut.back());

    const auto shortRecord = ShortEditorRecord("Edited", "C:\\Skins", text);
    // The short record is one byte short of the full one.
    EXPECT_EQ(30645u, shortRecord.size());
    EXPECT_EQ(0xA400u, Tag(shortRecord));
    // The optional size gives a record of exactly that length.
    EXPECT_EQ(100u, ShortEditorRecord("a", "b", "c", 100).size());

    const auto open = UnterminatedEditorRecord();
    ASSERT_EQ(30646u, open.size());
    EXPECT_EQ(0xA400u, Tag(open));
    EXPECT_EQ(std::string(128, 'N'), EditorField(open, 4, 128));
    EXPECT_EQ(std::string(513, 'D'), EditorField(open, 132, 513));
    EXPECT_EQ(std::string(30001, 'T'), EditorField(open, 645, 30001));
    // Every field is filled to its end with letters, leaving no zero byte after the tag.
    EXPECT_EQ(0, std::count(open.begin() + 4, open.end(), 0)) << "no terminator anywhere";
}

}  // namespace
