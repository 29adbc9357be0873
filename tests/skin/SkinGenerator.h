// Test skins written by our own code at test time. A SkinGenerator holds
// one skin: its "Options.dat" (ordered sections of KEY=VALUE lines) and the
// pictures its image keys name, each drawn as solid, distinct state colours
// with known mask greys and keyed corners. It writes the skin as a folder or
// as a packed ".asz" (sound or broken), and answers what a loader should
// make of it: the mask and pattern tables, rectangles, widths, colours and
// pixels. Tests read expected values from here, never from copies.
//
// Everything the test skins need is reachable through this header.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/skin/EditorRecord.h"
#include "tests/skin/PackedSkin.h"
#include "tests/skin/SkinImages.h"
#include "tests/skin/SkinOptions.h"

namespace skingen {

// How an option value names an image.
enum class ImageForm {
    Bang,   // "!FILE!ImageCount!MaskType!ImgType[!WL!WT!WR!WB[!DrawMode]]", a BMP or PNG file
    Plain,  // "FILE.BMP": 3 states with a mask half over the whole bitmap
    At,     // "@LLLL,TTTT,RRRR,BBBB,I,M": a glyph in the master bitmap
    Caret,  // "^LLLL,TTTT,RRRR,BBBB,WL..,WT..,WR..,WB..,I,M,D,B": a border in the master bitmap
    Tilde,  // "~LLLL,TTTT,RRRR,BBBB,DD,M": a texture in the master bitmap
    Hash,   // "#(L,T,R,B)(ImageCount,MaskType[,BorderWidth[,DrawMode]])": a border in the master bitmap
    Jpeg,   // "FILE.JPG": a texture below 900000 pixels, else a pattern
};
const char* ImageFormName(ImageForm form);
bool InMaster(ImageForm form);

// What to draw and how to name it.
struct MaskRequest {
    ImageForm form = ImageForm::Bang;
    FileKind file = FileKind::Bmp32;  // Bang: Bmp24, Bmp32 or Png; Plain: Bmp24 or Bmp32; Jpeg: Jpeg
    std::string fileName;             // empty: SECTION_KEY with the kind's extension (upper case)
    int imageCount = 1;               // states side by side
    int maskType = 0;                 // rows below the image row (the mask half)
    int imgType = 0;                  // Bang: word 4 as written (the loader keeps at most 4)
    // The picture is ImageCount x stateWidth wide (one state for
    // ImageCount 0) and (MaskType + 1) x stateHeight + extraRows high.
    int stateWidth = 12;
    int stateHeight = 12;
    // Bang: write the four widths (words 5 to 8); drawMode adds word 9.
    bool giveWidths = false;
    int wl = 0, wt = 0, wr = 0, wb = 0;  // Bang with giveWidths, Caret always
    std::optional<int> drawMode;         // Bang (with giveWidths), Caret, Tilde, Hash
    int borderWidth = 0;                 // Caret, Hash
    CornerShape corner;                  // keyed corners of the image row
    uint8_t alpha = 255;                 // of the image row's bodies (PNG and 32-bit BMP keep it)
    std::vector<TColor> colors;          // per state; empty: distinct colours chosen by the generator
    std::vector<uint8_t> maskGreys;      // per state; empty: chosen
    std::optional<POINT> masterOrigin;   // master forms: where the rectangle starts; empty: placed
    int extraRows = 0;                   // rows added below all rows (solid extraColor)
    TColor extraColor = 0x404040;
    // Drawn by code instead of the solid states: ImageCount x stateWidth
    // wide, (MaskType + 1) x stateHeight high (extraRows 0); colors and
    // maskGreys then only name the states.
    std::shared_ptr<const Image> picture;
};

// One image key as a loader should read it.
struct MaskExpect {
    std::string section, key;             // as written in "Options.dat"
    std::string className, propertyName;  // as the table stores them (upper-cased for Plain, Hash, Jpeg)
    std::string value;                    // the option value written
    ImageForm form = ImageForm::Bang;
    FileKind file = FileKind::Bmp32;
    std::string fileName;  // the file in the folder or pack; empty for master forms
    bool inMaster = false;
    bool isPattern = false;  // a JPEG of 900000 pixels or more: a pattern entry, not a mask
    RECT r{};                // (0, 0, w, h) of the own picture, or the rectangle in the master bitmap
    int imageCount = 0, maskType = 0, borderWidth = 0, drawMode = 0, imgType = 0;
    int wl = 0, wt = 0, wr = 0, wb = 0;
    // The widths are computed from ImageCount and MaskType, which makes a
    // loader divide by zero for ImageCount 0 or MaskType -1.
    bool computesWidths = false;
    StripLayout strip;  // what was drawn

    int Width() const { return r.right - r.left; }
    int Height() const { return r.bottom - r.top; }
    // MaskStateWidth and MaskStateHeight as the skin records define them.
    int StateWidth() const;
    int StateHeight() const;
    TColor StateColor(int state) const { return strip.colors.at(static_cast<size_t>(state)); }
    uint8_t MaskGrey(int state) const { return strip.maskGreys.at(static_cast<size_t>(state)); }
    // The pixel written at (x, y) counted from R's top-left corner (for a
    // 24-bit file the alpha is what the file cannot hold: 255 for drawn
    // pixels; the key colour keeps alpha 0).
    Argb PixelAt(int x, int y) const;
    // The whole picture as drawn (StripLayout::Draw).
    Image Picture() const { return strip.Draw(); }
    // JPEG pixels are near, not equal: the largest channel difference allowed.
    int Tolerance() const { return form == ImageForm::Jpeg ? 8 : 0; }
};

// One file of a skin: its name in the folder or pack and its bytes.
struct SkinFile {
    std::string name;
    std::vector<uint8_t> bytes;
};

class SkinGenerator {
public:
    // The full test skin (every section listed in StandardSections()).
    SkinGenerator();
    // No sections and no pictures (GLOBALINFO neither).
    static SkinGenerator Empty();
    // The section names of the full skin, in file order.
    static std::vector<std::string> StandardSections();

    SkinGenerator(const SkinGenerator&) = default;
    SkinGenerator& operator=(const SkinGenerator&) = default;
    SkinGenerator(SkinGenerator&&) = default;
    SkinGenerator& operator=(SkinGenerator&&) = default;

    // The text as it stands. Changes through Options() do not touch the
    // pictures: to add, replace or drop an image key use the calls below.
    OptionsFile& Options() { return options_; }
    const OptionsFile& Options() const { return options_; }

    // Sets a plain key (a key that named a picture no longer does).
    void Set(const std::string& section, const std::string& key, const std::string& value);
    void Set(const std::string& section, const std::string& key, long long value) {
        Set(section, key, std::to_string(value));
    }
    // Drops a key, or a section with its pictures; false when missing.
    bool Drop(const std::string& section, const std::string& key);
    bool DropSection(const std::string& section);
    // Adds (or replaces) an image key and draws its picture; the expectation.
    const MaskExpect& AddImage(const std::string& section, const std::string& key, MaskRequest request);

    // Values as written.
    std::string Value(const std::string& section, const std::string& key) const;
    long long Int(const std::string& section, const std::string& key, long long fallback = 0) const;
    TColor Color(const std::string& section, const std::string& key) const {
        return static_cast<TColor>(Int(section, key));
    }

    // The image key's expectation, or null when the key names no picture.
    const MaskExpect* Mask(const std::string& section, const std::string& key) const;
    // Every image key, in the order added.
    const std::vector<MaskExpect>& Images() const { return images_; }
    // The mask table a loader builds: the image keys of every section in
    // file order except JPEGs, then the JPEG textures in file order.
    std::vector<MaskExpect> ExpectedMasks() const;
    // The pattern table: JPEGs of 900000 pixels or more, in file order.
    std::vector<MaskExpect> ExpectedPatterns() const;
    // The index of the key in ExpectedMasks() / ExpectedPatterns(); -1 when absent.
    int ExpectedMaskIndex(const std::string& section, const std::string& key) const;
    int ExpectedPatternIndex(const std::string& section, const std::string& key) const;

    // The master bitmap ("MASTERBITMAP" of "GLOBALINFO"): background key
    // colour, the master forms' pictures at their rectangles.
    const Image& Master() const;
    std::string MasterFileName() const { return masterName_; }
    void SetMasterKind(FileKind kind) { masterKind_ = kind; }  // Bmp24 (default) or Bmp32
    FileKind MasterKind() const { return masterKind_; }

    // JPEG keys were dropped (the skin keeps its other keys) because this
    // system has no JPEG encoder.
    bool JpegsDropped() const { return jpegsDropped_; }

    // "Options.dat" first, then every picture file (the master bitmap among
    // them, when GLOBALINFO names it), in the order added.
    std::vector<SkinFile> Files() const;
    // The options text as bytes (ANSI).
    std::vector<uint8_t> OptionsBytes() const { return BytesOf(options_.Text()); }
    // Creates the folder (with parents) and writes every file into it.
    bool WriteFolder(const std::wstring& folder) const;
    // The packed skin: "Options.dat" as the first entry, then the pictures.
    PackLayout Layout() const;
    std::vector<uint8_t> Pack(PackVariant variant = PackVariant::Sound) const;
    bool WritePacked(const std::wstring& file, PackVariant variant = PackVariant::Sound) const;

    // A distinct colour not used before by this skin (never the key colour,
    // white or black).
    TColor NextColor();

private:
    void PlaceInMaster(MaskExpect& e, const MaskRequest& request);
    void DrawMaster() const;
    void BuildStandard();
    void ForgetImage(const std::string& section, const std::string& key);

    OptionsFile options_;
    std::vector<MaskExpect> images_;
    mutable Image master_;  // drawn when asked for after a change
    mutable bool masterDirty_ = true;
    std::string masterName_ = "MASTER.BMP";
    FileKind masterKind_ = FileKind::Bmp24;
    int colorCounter_ = 0;
    int shelfX_ = 0, shelfY_ = 0, shelfHeight_ = 0;
    bool jpegsDropped_ = false;
    MaskExpect dropped_;  // what AddImage answers for a JPEG it could not write
};

// ---- Samples of the odd cases -------------------------------------------

// A skin directory for listing: Blue/ (a skin folder), Empty/ (a folder
// without "Options.dat"), Red.asz, Green.ASZ, notes.txt, My.Skin.asz and
// Blue.asz beside Blue/. Each skin carries its own name as the
// "DESCRIPTION" of "GLOBALINFO" ("BlueFolder" and "BluePacked" for the
// two Blues), so a test can tell which one loaded.
struct ListingDir {
    std::vector<std::wstring> folders;                         // Blue, Empty
    std::vector<std::wstring> files;                           // Red.asz, Green.ASZ, notes.txt, My.Skin.asz, Blue.asz
    std::string Description(const std::wstring& entry) const;  // the DESCRIPTION written into it
};
// Writes the entries into dir (which must exist) from copies of the skin.
ListingDir WriteListingDir(const std::wstring& dir, const SkinGenerator& skin = SkinGenerator());

// PARENTCLASS cycles: adds the sections (no COLOR, no BORDERSMASK, so that
// every look-up walks the chain) and returns their names.
enum class ParentCycle { Self, TwoStep, ThreeStep };  // A->A, A->B->A, A->B->C->A
std::vector<std::string> AddParentCycle(SkinGenerator& skin, ParentCycle cycle);

// A mask with ImageCount 0 in section "ZEROCOUNT", key "BORDERSMASK": with
// widths given ("!" with 8 words, all 0), which loads; without, which makes
// the loader compute widths over ImageCount 0.
const MaskExpect& AddZeroCountMask(SkinGenerator& skin, bool giveWidths);

// A CommonSections text as the manager is handed it (lines of a string
// list): a comment line, blanks around "=" that the manager removes, a new
// section with a parent from the skin, a new section without "STATES" or
// parent, a section the skin already has with other values, a "#" border
// over the skin's master bitmap, a plain bitmap and a JPEG named by file
// (written into the skin folder by WriteFiles), and a "GlobalInfo" section.
struct CommonSectionsSample {
    std::vector<std::string> lines;
    std::string withParent = "EXTRA";  // PARENTCLASS=BUTTON, own COLOR
    std::string parentOfWithParent = "BUTTON";
    std::string withoutParent = "EXTRA2";  // no STATES, no PARENTCLASS
    std::string existing = "BUTTON";       // already in the skin: its COLOR here differs
    std::string images = "EXTRAIMG";       // "BORDERSMASK" (#), "GLYPHMASK" (bmp), "PATTERN" (jpg)
    TColor withParentColor = 0;
    TColor existingColor = 0;
    MaskExpect hashMask;                    // the "#" entry over the master bitmap
    MaskExpect bitmapMask;                  // the bitmap named by file
    std::optional<MaskExpect> jpegPattern;  // none without a JPEG encoder
    std::vector<SkinFile> files;            // the bitmap and the JPEG
    // The lines after the manager's treatment: blanks removed from every line
    // that does not begin with ";".
    std::vector<std::string> StrippedLines() const;
    bool WriteFiles(const std::wstring& folder) const;
};
CommonSectionsSample MakeCommonSections(SkinGenerator& skin);

// "VERSION" of "GLOBALINFO" set to the text (such as "8.0" or "6.0").
void SetVersion(SkinGenerator& skin, const std::string& version);

}  // namespace skingen
