/*
 * Builds a test skin in memory: an options file of sections, keys and values, plus the pictures
 * that some of those values name. AddImage turns a MaskRequest into a MaskExpect. It fills the
 * strip layout, then either gives the strip its own file or places it in the shared master bitmap.
 * It writes the option value in one of the seven forms and keeps the MaskExpect as the expectation
 * for that key. Set, Drop and DropSection forget matching expectations and mark the master dirty,
 * and Master redraws it lazily on the next read. Files encodes Options.dat, every picture with its
 * own file and the master, and WriteFolder, Layout and Pack build on that list. ExpectedMasks and
 * ExpectedPatterns walk the options in section order and keep only keys whose value still equals
 * the stored expectation.
 */
#include "tests/skin/SkinGenerator.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <mutex>
#include <stdexcept>

#include "common/Folders.h"

namespace skingen {

namespace {

// The known grey levels of the mask half, by state.
constexpr uint8_t kMaskGreys[] = {0x00, 0x40, 0x80, 0xC0, 0xFF, 0x20, 0x60, 0xA0, 0xE0};
// Master forms without a given origin are placed on shelves from this row;
// the rows above are left to given origins (the "#" example at (10, 0)).
constexpr int kMasterAutoTop = 24;
// A shelf wraps to a new row when the next strip would end past this column, unless the row is
// still empty, so a strip wider than this still gets a row of its own.
constexpr int kMasterShelfWidth = 256;

// The cast to unsigned char keeps bytes above 0x7F from reaching std::toupper as negative values.
std::string Upper(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Zero-pads to the given width, so Fixed(7, 4) gives "0007". A value wider than the width is
// printed in full, and the 16-byte buffer holds any int with its sign.
std::string Fixed(int value, int width) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%0*d", width, value);
    return buffer;
}

// Keeps a fixed-column field one character wide; what names the field in the error text.
std::string Digit(int value, const char* what) {
    if (value < 0 || value > 9)
        throw std::invalid_argument(std::string("a fixed-column field holds one digit: ") + what);
    return std::to_string(value);
}

// Every kind but Png and Jpeg, the BMP kinds among them, gets ".BMP".
const char* Extension(FileKind kind) {
    switch (kind) {
        case FileKind::Png: return ".PNG";
        case FileKind::Jpeg: return ".JPG";
        default: return ".BMP";
    }
}

// Splits the strip into equal border widths: three per state across and three per state row down.
// For example, a 60-wide strip of 4 states gives 60 / 12 = 5 for wl and wr. computesWidths is set
// even when the early return leaves the widths as they were.
void ComputeWidths(MaskExpect& e) {
    e.computesWidths = true;
    if (e.imageCount == 0 || e.maskType == -1) return;  // the loader divides by zero here
    e.wl = e.wr = e.Width() / (e.imageCount * 3);
    e.wt = e.wb = e.Height() / ((e.maskType + 1) * 3);
}

// "(a,b,...)"
std::string NumberList(const std::vector<int>& numbers) {
    // {10, 0, 40, 19} gives "(10,0,40,19)", and an empty list gives "()".
    std::string text = "(";
    for (size_t i = 0; i < numbers.size(); ++i) {
        if (i > 0) text += ',';
        text += std::to_string(numbers[i]);
    }
    text += ')';
    return text;
}

// sep before each number: "!1!2".
std::string Prefixed(char sep, const std::vector<int>& numbers) {
    // An empty list gives an empty string, so no separator is left dangling.
    std::string text;
    for (int n : numbers) {
        text += sep;
        text += std::to_string(n);
    }
    return text;
}

// JPEG files by size and colour, encoded once per process (the big ones
// take a while).
std::vector<uint8_t> CachedJpeg(const std::string& key, const StripLayout& strip) {
    // The lock is held across the encoding, so callers asking for other keys wait for it. An empty
    // result reads as "not cached yet" and is encoded again on the next call. The caller must
    // build a key that fixes the whole picture.
    static std::mutex lock;
    static std::map<std::string, std::vector<uint8_t>> cache;
    std::lock_guard<std::mutex> hold(lock);
    auto& bytes = cache[key];
    if (bytes.empty()) bytes = EncodeJpeg(strip.Draw());
    // Returns a copy, so callers never share the cached vector.
    return bytes;
}

// Rectangles are half-open, so strips that only touch edges do not overlap: a right of 40 and a
// left of 40 pass.
bool Overlaps(const RECT& a, const RECT& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

}  // namespace

const char* ImageFormName(ImageForm form) {
    switch (form) {
        case ImageForm::Bang: return "!";
        case ImageForm::Plain: return "plain";
        case ImageForm::At: return "@";
        case ImageForm::Caret: return "^";
        case ImageForm::Tilde: return "~";
        case ImageForm::Hash: return "#";
        case ImageForm::Jpeg: return "jpeg";
    }
    // Reached only for a value outside the named enumerators.
    return "?";
}

// These four forms take their pixels from the master bitmap; Bang, Plain and Jpeg have files of
// their own.
bool InMaster(ImageForm form) {
    return form == ImageForm::At || form == ImageForm::Caret || form == ImageForm::Tilde || form == ImageForm::Hash;
}

// Zero states give 0 instead of a division by zero; for example, 64 wide with 4 states gives 16.
int MaskExpect::StateWidth() const {
    if (imageCount == 0) return 0;
    if (imageCount == 1) return Width();
    return Width() / imageCount;
}

// With a mask half (maskType 1), a 28-high strip gives 14: the picture rows above the mask rows.
// Larger types split into maskType + 1 equal bands.
int MaskExpect::StateHeight() const {
    if (maskType == -1) return 0;
    if (maskType == 0) return Height();
    if (maskType == 1) return Height() / 2;
    return Height() / (maskType + 1);
}

// A file without alpha (24-bit BMP or JPEG) outside the master loses whatever alpha the strip
// drew. Each such pixel is expected fully opaque, except pixels equal to the corner pixel, which
// keep their value. Master pixels are expected as drawn.
Argb MaskExpect::PixelAt(int x, int y) const {
    const Argb p = strip.PixelAt(x, y);
    const bool noAlpha = inMaster ? false : file == FileKind::Bmp24 || file == FileKind::Jpeg;
    if (noAlpha && p != strip.corner.pixel) return p | 0xFF000000u;
    return p;
}

// ---- The generator ------------------------------------------------------

SkinGenerator::SkinGenerator() { BuildStandard(); }

// Starts from a full standard skin and clears it, so colorCounter_, masterName_ and masterKind_
// keep the values BuildStandard left. New colours therefore continue its sequence.
SkinGenerator SkinGenerator::Empty() {
    SkinGenerator skin;
    skin.options_ = OptionsFile();
    skin.images_.clear();
    skin.master_ = Image();
    skin.masterDirty_ = true;
    skin.shelfX_ = skin.shelfY_ = skin.shelfHeight_ = 0;
    skin.jpegsDropped_ = false;
    return skin;
}

// The 30 sections BuildStandard writes, in the order it first writes to them.
std::vector<std::string> SkinGenerator::StandardSections() {
    return {"GLOBALINFO",    "FORM",           "FORMTITLE",
            "CAPTION",       "BUTTON",         "EDIT",
            "CHECKBOX",      "PANEL",          "PANEL_LOW",
            "GROUPBOX",      "SELECTION",      "MENUITEM",
            "MAINMENU",      "SCROLLBTNTOP",   "SCROLLBTNBOTTOM",
            "SCROLLBTNLEFT", "SCROLLBTNRIGHT", "SCROLLSLIDERV",
            "SCROLLSLIDERH", "SCROLLBAR1H",    "SCROLLBAR1V",
            "SCROLLBAR2H",   "SCROLLBAR2V",    "TABTOP",
            "COMBOBTN",      "COMBOBOX",       "TEX",
            "BIG",           "BIG2",           "LISTS"};
}

// Reads the counter as three base-8 digits, one per channel, each giving 0x10 + digit * 0x18 (0x10
// to 0xB8). For example, n = 9 gives r = 0x28, g = 0x28, b = 0x10, packed red-low as 0x102828. The
// sequence repeats after 512 calls.
TColor SkinGenerator::NextColor() {
    const int n = colorCounter_++;
    const int r = 0x10 + (n % 8) * 0x18;
    const int g = 0x10 + ((n / 8) % 8) * 0x18;
    const int b = 0x10 + ((n / 64) % 8) * 0x18;
    return static_cast<TColor>(r | (g << 8) | (b << 16));
}

// Removes every expectation for the key but leaves the option value alone; callers decide what
// happens to it.
void SkinGenerator::ForgetImage(const std::string& section, const std::string& key) {
    images_.erase(std::remove_if(images_.begin(), images_.end(),
                                 [&](const MaskExpect& e) { return e.section == section && e.key == key; }),
                  images_.end());
}

// A raw value replaces any picture at the key, so no expectation can name it. The master is marked
// dirty because the picture may have been in it.
void SkinGenerator::Set(const std::string& section, const std::string& key, const std::string& value) {
    ForgetImage(section, key);
    options_.Set(section, key, value);
    masterDirty_ = true;
}

// Returns whether the options held the key; the expectation is forgotten and the master marked
// dirty either way.
bool SkinGenerator::Drop(const std::string& section, const std::string& key) {
    ForgetImage(section, key);
    masterDirty_ = true;
    return options_.Drop(section, key);
}

// Forgets every expectation of the section before dropping it, so none outlives its keys.
bool SkinGenerator::DropSection(const std::string& section) {
    images_.erase(
        std::remove_if(images_.begin(), images_.end(), [&](const MaskExpect& e) { return e.section == section; }),
        images_.end());
    masterDirty_ = true;
    return options_.DropSection(section);
}

// A missing key reads as an empty string, the same as a key set to "".
std::string SkinGenerator::Value(const std::string& section, const std::string& key) const {
    return options_.Get(section, key).value_or(std::string());
}

long long SkinGenerator::Int(const std::string& section, const std::string& key, long long fallback) const {
    return options_.Int(section, key, fallback);
}

// The pointer points into images_ and is left dangling by any later call that adds to or erases
// from it.
const MaskExpect* SkinGenerator::Mask(const std::string& section, const std::string& key) const {
    for (const auto& e : images_)
        if (e.section == section && e.key == key) return &e;
    return nullptr;
}

// A given origin is used as is; otherwise the strip goes on the current shelf with a one-pixel
// gap. For example, with shelfX_ at 240 a 20-wide strip would end at 260 > 256. The shelf then
// drops by shelfHeight_ + 1 and restarts at column 0. The overlap check then compares the
// rectangle with every other master entry.
void SkinGenerator::PlaceInMaster(MaskExpect& e, const MaskRequest& request) {
    const int w = e.strip.Width(), h = e.strip.Height();
    RECT r;
    if (request.masterOrigin) {
        r = {request.masterOrigin->x, request.masterOrigin->y, request.masterOrigin->x + w,
             request.masterOrigin->y + h};
    } else {
        // Automatic placement never starts above kMasterAutoTop, even before the first shelf is
        // opened.
        if (shelfY_ < kMasterAutoTop) shelfY_ = kMasterAutoTop;
        if (shelfX_ > 0 && shelfX_ + w > kMasterShelfWidth) {
            shelfY_ += shelfHeight_ + 1;
            shelfX_ = 0;
            shelfHeight_ = 0;
        }
        r = {shelfX_, shelfY_, shelfX_ + w, shelfY_ + h};
        shelfX_ += w + 1;
        shelfHeight_ = std::max(shelfHeight_, h);
    }
    for (const auto& other : images_)
        if (other.inMaster && !(other.section == e.section && other.key == e.key) && Overlaps(other.r, r))
            throw std::invalid_argument("master rectangles overlap: " + e.section + "." + e.key + " and " +
                                        other.section + "." + other.key);
    e.r = r;
}

// The returned reference shows the master as of this call; a later change redraws it on the next
// read.
const Image& SkinGenerator::Master() const {
    DrawMaster();
    return master_;
}

// Sizes the canvas to the largest right and bottom edge among master entries, at least 1 x 1. It
// fills the canvas with kKeyPixel so gaps read as the key colour, then blits each strip in images_
// order.
void SkinGenerator::DrawMaster() const {
    if (!masterDirty_) return;
    masterDirty_ = false;
    int w = 1, h = 1;
    for (const auto& e : images_)
        if (e.inMaster) {
            w = std::max<int>(w, e.r.right);
            h = std::max<int>(h, e.r.bottom);
        }
    master_ = Image(w, h, kKeyPixel);
    for (const auto& e : images_)
        if (e.inMaster) master_.Blit(e.strip.Draw(), e.r.left, e.r.top);
}

// Returns a reference into images_, valid only until the next call that changes it. When JPEG
// can't be encoded, a JPEG request drops the key and returns the shared dropped_ entry.
const MaskExpect& SkinGenerator::AddImage(const std::string& section, const std::string& key, MaskRequest request) {
    if (request.form == ImageForm::Jpeg && !JpegEncoderAvailable()) {
        jpegsDropped_ = true;
        Drop(section, key);
        return dropped_;
    }
    // The old expectation goes first so that PlaceInMaster and the final push_back see one entry
    // per key.
    ForgetImage(section, key);
    if (request.form == ImageForm::Plain) {  // the loader takes 3 states with a mask half
        request.imageCount = 3;
        request.maskType = 1;
    }
    // Tilde and JPEG pictures hold one state whatever was asked.
    if (request.form == ImageForm::Tilde || request.form == ImageForm::Jpeg) request.imageCount = 1;
    if (request.form == ImageForm::Jpeg) {
        request.maskType = 0;
        // A JPEG has no mask half and a default corner, since its format carries no key colour it
        // could keep.
        request.corner = CornerShape();
        request.file = FileKind::Jpeg;
    }

    MaskExpect e;
    e.section = section;
    e.key = key;
    e.className = section;
    e.propertyName = key;
    e.form = request.form;
    e.file = request.file;
    e.inMaster = InMaster(request.form);

    StripLayout& s = e.strip;
    s.imageCount = request.imageCount;
    s.maskType = request.maskType;
    s.stateWidth = request.stateWidth;
    s.stateHeight = request.stateHeight;
    s.alpha = request.alpha;
    s.corner = request.corner;
    s.extraRows = request.extraRows;
    s.extraColor = request.extraColor;
    s.picture = request.picture;
    // A supplied picture must fill the strip exactly; a mismatch throws before any state changes.
    if (s.picture && (s.picture->width != s.Width() || s.picture->height != s.Height()))
        throw std::invalid_argument("a drawn picture has the strip's size: " + section + "." + key);
    // At least one colour and grey even when imageCount is 0. Missing greys cycle through
    // kMaskGreys by position: with 2 given and 4 states, states 2 and 3 take kMaskGreys[2] and
    // kMaskGreys[3].
    const int states = std::max(1, request.imageCount);
    s.colors = request.colors;
    while (static_cast<int>(s.colors.size()) < states) s.colors.push_back(NextColor());
    s.maskGreys = request.maskGreys;
    while (static_cast<int>(s.maskGreys.size()) < states)
        s.maskGreys.push_back(kMaskGreys[s.maskGreys.size() % std::size(kMaskGreys)]);

    if (e.inMaster) {
        PlaceInMaster(e, request);
    } else {
        // The default file name joins section, key and extension, for example
        // "FORM_BORDERSMASK.BMP" for a 24-bit BMP.
        e.fileName = request.fileName.empty() ? section + "_" + key + Extension(request.file) : request.fileName;
        // A picture with its own file spans the whole file, so its rectangle starts at the origin.
        e.r = {0, 0, s.Width(), s.Height()};
    }
    const RECT& r = e.r;
    // Four 4-digit columns: (10, 0, 40, 19) gives "0010,0000,0040,0019".
    const std::string rect =
        Fixed(r.left, 4) + "," + Fixed(r.top, 4) + "," + Fixed(r.right, 4) + "," + Fixed(r.bottom, 4);

    switch (request.form) {
        // BICONCLOSE gives "!GLOBALINFO_BICONCLOSE.BMP!4!1!2". The expected kind is capped at 4,
        // so RADIOGRAYED, written with 7, is expected as 4. A DrawMode is written only after the
        // four widths.
        case ImageForm::Bang:
            e.value = "!" + e.fileName;
            e.value += Prefixed('!', {request.imageCount, request.maskType, request.imgType});
            e.imageCount = request.imageCount;
            e.maskType = request.maskType;
            e.imgType = std::min(request.imgType, 4);
            e.drawMode = 1;
            if (request.giveWidths) {
                e.value += Prefixed('!', {request.wl, request.wt, request.wr, request.wb});
                e.wl = request.wl;
                e.wt = request.wt;
                e.wr = request.wr;
                e.wb = request.wb;
                if (request.drawMode) {
                    e.value += Prefixed('!', {*request.drawMode});
                    e.drawMode = *request.drawMode;
                }
            } else {
                ComputeWidths(e);
            }
            break;
        // The plain form writes the uppercased file name alone, with uppercased class and property
        // names; counts were forced to 3 states with a mask half above.
        case ImageForm::Plain:
            e.value = Upper(e.fileName);
            e.className = Upper(section);
            e.propertyName = Upper(key);
            e.imageCount = 3;
            e.maskType = 1;
            ComputeWidths(e);
            break;
        // Carries no widths; the expectation has none set here.
        case ImageForm::At:
            e.value =
                "@" + rect + "," + Digit(request.imageCount, "ImageCount") + "," + Digit(request.maskType, "MaskType");
            e.imgType = 2;
            e.imageCount = request.imageCount;
            e.maskType = request.maskType;
            break;
        // When all four widths are zero, a nonzero BorderWidth supplies all four; otherwise they
        // are computed from the strip. A DrawMode defaults to 1 and must still fit one digit.
        case ImageForm::Caret:
            e.drawMode = request.drawMode.value_or(1);
            e.value = "^" + rect + "," + Fixed(request.wl, 4) + "," + Fixed(request.wt, 4) + "," +
                      Fixed(request.wr, 4) + "," + Fixed(request.wb, 4) + "," +
                      Digit(request.imageCount, "ImageCount") + "," + Digit(request.maskType, "MaskType") + "," +
                      Digit(e.drawMode, "DrawMode") + "," + Digit(request.borderWidth, "BorderWidth");
            e.imgType = 0;
            e.imageCount = request.imageCount;
            e.maskType = request.maskType;
            e.borderWidth = request.borderWidth;
            e.wl = request.wl;
            e.wt = request.wt;
            e.wr = request.wr;
            e.wb = request.wb;
            if (e.wl + e.wt + e.wr + e.wb == 0) {
                if (e.borderWidth != 0)
                    e.wl = e.wt = e.wr = e.wb = e.borderWidth;
                else
                    ComputeWidths(e);
            }
            break;
        // The tilde DrawMode takes two columns, so 1 is written "01".
        case ImageForm::Tilde:
            e.drawMode = request.drawMode.value_or(0);
            if (e.drawMode < 0 || e.drawMode > 99) throw std::invalid_argument("a \"~\" DrawMode holds two digits");
            e.value = "~" + rect + "," + Fixed(e.drawMode, 2) + "," + Digit(request.maskType, "MaskType");
            e.imgType = 1;
            e.imageCount = 1;
            e.maskType = request.maskType;
            break;
        // Trailing numbers are written only as far as needed: BorderWidth when it is nonzero or a
        // DrawMode follows. The LISTS example thus gives "#(10,0,40,19)(3,1)". The expectation
        // clamps negative counts to their minimums.
        case ImageForm::Hash: {
            std::vector<int> counts{request.imageCount, request.maskType};
            if (request.borderWidth != 0 || request.drawMode) counts.push_back(request.borderWidth);
            if (request.drawMode) counts.push_back(*request.drawMode);
            e.value = "#";
            e.value += NumberList({r.left, r.top, r.right, r.bottom});
            e.value += NumberList(counts);
            e.className = Upper(section);
            e.propertyName = Upper(key);
            e.imgType = 0;
            e.imageCount = std::max(1, request.imageCount);
            e.maskType = std::max(0, request.maskType);
            e.borderWidth = std::max(0, request.borderWidth);
            e.drawMode = request.drawMode.value_or(1);
            if (e.borderWidth != 0)
                e.wl = e.wt = e.wr = e.wb = e.borderWidth;
            else
                ComputeWidths(e);
            break;
        }
        // A picture of at least 900000 pixels is a pattern: BIG at 1000 x 900 = 900000 is one,
        // BIG2 at 1000 x 899 = 899000 is not.
        case ImageForm::Jpeg:
            e.value = Upper(e.fileName);
            e.className = Upper(section);
            e.propertyName = Upper(key);
            e.isPattern = static_cast<long long>(e.Width()) * e.Height() >= 900000;
            e.imageCount = 1;
            e.imgType = 1;
            break;
    }
    // The option value and the expectation are written together; ExpectedMasks relies on the two
    // matching.
    options_.Set(section, key, e.value);
    images_.push_back(std::move(e));
    masterDirty_ = true;
    return images_.back();
}

// Orders the list by the options' own section and key order, with every non-JPEG picture first and
// then the JPEG textures. Patterns never appear here, and neither do keys whose value no longer
// matches their expectation.
std::vector<MaskExpect> SkinGenerator::ExpectedMasks() const {
    std::vector<MaskExpect> masks, textures;
    for (const auto& section : options_.Sections())
        for (const auto& key : section.keys) {
            const MaskExpect* e = Mask(section.name, key.first);
            if (!e || e->value != key.second) continue;  // a key changed through Options() names no known picture
            if (e->form != ImageForm::Jpeg)
                masks.push_back(*e);
            else if (!e->isPattern)
                textures.push_back(*e);
        }
    masks.insert(masks.end(), textures.begin(), textures.end());
    return masks;
}

// Follows the same option order and value match as ExpectedMasks, keeping only JPEG pictures
// flagged as patterns.
std::vector<MaskExpect> SkinGenerator::ExpectedPatterns() const {
    std::vector<MaskExpect> patterns;
    for (const auto& section : options_.Sections())
        for (const auto& key : section.keys) {
            const MaskExpect* e = Mask(section.name, key.first);
            if (e && e->value == key.second && e->isPattern) patterns.push_back(*e);
        }
    return patterns;
}

// Rebuilds the whole list on each call and gives -1 when the key has no expected mask.
int SkinGenerator::ExpectedMaskIndex(const std::string& section, const std::string& key) const {
    const auto masks = ExpectedMasks();
    for (size_t i = 0; i < masks.size(); ++i)
        if (masks[i].section == section && masks[i].key == key) return static_cast<int>(i);
    return -1;
}

int SkinGenerator::ExpectedPatternIndex(const std::string& section, const std::string& key) const {
    const auto patterns = ExpectedPatterns();
    for (size_t i = 0; i < patterns.size(); ++i)
        if (patterns[i].section == section && patterns[i].key == key) return static_cast<int>(i);
    return -1;
}

// Options.dat comes first. put keeps one entry per name: a later file of the same name replaces
// the earlier bytes in place.
std::vector<SkinFile> SkinGenerator::Files() const {
    std::vector<SkinFile> files;
    files.push_back({"Options.dat", OptionsBytes()});
    auto put = [&](const std::string& name, std::vector<uint8_t> bytes) {
        for (auto& f : files)
            if (f.name == name) {
                f.bytes = std::move(bytes);
                return;
            }
        files.push_back({name, std::move(bytes)});
    };
    for (const auto& e : images_) {
        if (e.inMaster) continue;
        if (e.file == FileKind::Jpeg) {  // solid pictures: the size and colour say all
            const std::string cacheKey = std::to_string(e.Width()) + "x" + std::to_string(e.Height()) + "|" +
                                         std::to_string(e.strip.colors.at(0));
            put(e.fileName, CachedJpeg(cacheKey, e.strip));
        } else {
            put(e.fileName, Encode(e.strip.Draw(), e.file));
        }
    }
    const auto masterName = options_.Get("GLOBALINFO", "MASTERBITMAP");
    // The master is written only when MASTERBITMAP names a file. It comes last, so it replaces any
    // same-named file above.
    if (masterName && !masterName->empty()) put(*masterName, Encode(Master(), masterKind_));
    return files;
}

bool SkinGenerator::WriteFolder(const std::wstring& folder) const {
    std::wstring dir = folder;
    // A trailing backslash is added once, so "out" and "out\" give the same paths.
    if (!dir.empty() && dir.back() != L'\\') dir.push_back(L'\\');
    ForceDirectoriesW(dir);
    bool ok = true;
    for (const auto& f : Files()) {
        const std::wstring name(f.name.begin(), f.name.end());  // our names are plain ASCII
        // Keeps writing after a failure and reports false if any file failed.
        ok = WriteFileBytes(dir + name, f.bytes) && ok;
    }
    return ok;
}

PackLayout SkinGenerator::Layout() const {
    PackLayout layout;
    // Moves each file's bytes into the layout, since the Files list is a temporary.
    for (auto& f : Files()) layout.entries.push_back({f.name, std::move(f.bytes), std::nullopt, std::nullopt});
    return layout;
}

std::vector<uint8_t> SkinGenerator::Pack(PackVariant variant) const {
    // The variant reshapes the layout before the pack is built.
    return BuildPack(MakeVariant(Layout(), variant));
}

bool SkinGenerator::WritePacked(const std::wstring& file, PackVariant variant) const {
    return WriteFileBytes(file, Pack(variant));
}

// ---- The full test skin -------------------------------------------------

void SkinGenerator::BuildStandard() {
    // Each call uses up one NextColor, so the order of these calls fixes every colour in the skin.
    auto colour = [&](const std::string& section, const std::string& key) {
        options_.Set(section, key, static_cast<long long>(NextColor()));
    };
    const std::string g = "GLOBALINFO";
    options_.Set(g, "VERSION", "7.5");
    options_.Set(g, "AUTHOR", "VantrelixTests");
    options_.Set(g, "DESCRIPTION", "GeneratedTestSkin");
    options_.Set(g, "BORDERWIDTH", 4);
    options_.Set(g, "TITLEHEIGHT", 24);
    options_.Set(g, "MAXHEIGHT", 20);
    options_.Set(g, "FORMOFFSET", 3);
    options_.Set(g, "ALIGNOFFSET", 1);
    options_.Set(g, "CENTEROFFSET", 2);
    options_.Set(g, "BORDERMODE", 0);
    colour(g, "SHADOW1COLOR");
    options_.Set(g, "SHADOW1OFFSET", 1);
    options_.Set(g, "SHADOW1BLUR", 2);
    options_.Set(g, "SHADOW1TRANSPARENCY", 30);
    options_.Set(g, "BISPACE", 2);
    options_.Set(g, "BIVALIGN", 1);
    options_.Set(g, "BIRIGHT", 3);
    options_.Set(g, "BILEFT", 4);
    options_.Set(g, "BITOP", 5);
    colour(g, "BORDERCOLOR");
    options_.Set(g, "BIKEEPHUE", 0);
    options_.Set(g, "BICONCLOSEGLOW", 1);
    options_.Set(g, "BICONCLOSEGLOWMARGIN", 2);
    options_.Set(g, "BICONMAXGLOW", 1);
    options_.Set(g, "BICONMAXGLOWMARGIN", 3);
    options_.Set(g, "BICONMINGLOW", 1);
    options_.Set(g, "BICONMINGLOWMARGIN", 4);
    // Naming the master here makes Files write the master bitmap under that name.
    options_.Set(g, "MASTERBITMAP", masterName_);
    colour(g, "COLOR");
    colour(g, "FONTCOLOR");
    colour(g, "HOTCOLOR");

    // The "#" example: a border at (10, 0, 40, 19) of the master bitmap,
    // 3 states of 10 x 9 with a mask half, one row to spare.
    MaskRequest lists;
    // Prepared first but added last; its given origin sits in the rows reserved above
    // kMasterAutoTop.
    lists.form = ImageForm::Hash;
    lists.imageCount = 3;
    lists.maskType = 1;
    lists.stateWidth = 10;
    lists.stateHeight = 9;
    lists.extraRows = 1;
    lists.masterOrigin = POINT{10, 0};

    // Caption buttons: big ones as files ("!"), small ones in the master ("@").
    MaskRequest big;
    big.form = ImageForm::Bang;
    big.file = FileKind::Bmp32;
    big.imageCount = 4;
    big.maskType = 1;
    big.imgType = 2;
    big.stateWidth = 16;
    big.stateHeight = 14;
    for (const char* name : {"BICONCLOSE", "BICONMAX", "BICONMIN", "BICONNORM"}) AddImage(g, name, big);
    // Copies big and adds the four widths and a DrawMode, giving nine "!" words.
    MaskRequest help = big;  // 9 words: widths and DrawMode given
    help.giveWidths = true;
    help.wl = 2;
    help.wt = 3;
    help.wr = 4;
    help.wb = 5;
    help.drawMode = 4;
    AddImage(g, "BICONHELP", help);
    MaskRequest glow;
    glow.form = ImageForm::Bang;
    glow.file = FileKind::Png;
    glow.imageCount = 1;
    glow.maskType = 0;
    glow.imgType = 3;
    glow.stateWidth = 24;
    glow.stateHeight = 22;
    glow.alpha = 0x80;
    for (const char* name : {"BICONCLOSEGLOW0", "BICONMAXGLOW0", "BICONMINGLOW0"}) AddImage(g, name, glow);
    MaskRequest small;
    small.form = ImageForm::At;
    small.imageCount = 3;
    small.maskType = 1;
    small.stateWidth = 10;
    small.stateHeight = 9;
    for (const char* name : {"SICONCLOSE", "SICONMAX", "SICONMIN", "SICONNORM"}) AddImage(g, name, small);

    // Check boxes (24-bit "!"), radio buttons (PNG glyphs, one written with
    // the kind 7 that the loader limits to 4), small boxes in the master.
    MaskRequest box;
    box.form = ImageForm::Bang;
    box.file = FileKind::Bmp24;
    box.imageCount = 4;
    box.maskType = 1;
    box.imgType = 2;
    box.stateWidth = 13;
    box.stateHeight = 13;
    for (const char* name : {"BOXCHECKED", "BOXUNCHECKED", "BOXGRAYED"}) AddImage(g, name, box);
    MaskRequest radio;
    radio.form = ImageForm::Bang;
    radio.file = FileKind::Png;
    radio.imageCount = 4;
    radio.maskType = 0;
    radio.imgType = 4;
    radio.stateWidth = 13;
    radio.stateHeight = 13;
    radio.corner = CornerShape{3, kClearWhitePixel};
    AddImage(g, "RADIOCHECKED", radio);
    AddImage(g, "RADIOUNCHECKED", radio);
    // Written as 7 and expected as 4 through the cap in AddImage.
    radio.imgType = 7;
    AddImage(g, "RADIOGRAYED", radio);
    MaskRequest smallBox;
    smallBox.form = ImageForm::At;
    smallBox.imageCount = 4;
    smallBox.maskType = 0;
    smallBox.stateWidth = 9;
    smallBox.stateHeight = 9;
    for (const char* name : {"SMALLCHECKED", "SMALLUNCHECKED", "SMALLGRAYED"}) AddImage(g, name, smallBox);

    // The extended border: a PNG of two states (inactive, active), widths given.
    MaskRequest exBorder;
    exBorder.form = ImageForm::Bang;
    exBorder.file = FileKind::Png;
    exBorder.imageCount = 2;
    exBorder.maskType = 0;
    exBorder.imgType = 0;
    exBorder.stateWidth = 48;
    exBorder.stateHeight = 48;
    exBorder.giveWidths = true;
    exBorder.wl = 14;
    exBorder.wt = 13;
    exBorder.wr = 15;
    exBorder.wb = 16;
    exBorder.alpha = 0x60;
    exBorder.corner = CornerShape{4, kClearWhitePixel};
    AddImage(g, "EXBORDER", exBorder);

    // FORM: two states, a 24-bit border with magenta corners, corner images.
    options_.Set("FORM", "STATES", 2);
    colour("FORM", "COLOR");
    colour("FORM", "HOTCOLOR");
    colour("FORM", "FONTCOLOR");
    colour("FORM", "HOTFONTCOLOR");
    MaskRequest formBorder;
    formBorder.form = ImageForm::Bang;
    formBorder.file = FileKind::Bmp24;
    formBorder.imageCount = 2;
    formBorder.maskType = 1;
    formBorder.stateWidth = 30;
    formBorder.stateHeight = 30;
    formBorder.corner = CornerShape{4, kKeyPixel};
    AddImage("FORM", "BORDERSMASK", formBorder);
    MaskRequest corner;
    corner.form = ImageForm::Bang;
    corner.imageCount = 2;
    corner.maskType = 0;
    corner.imgType = 2;
    corner.stateWidth = 6;
    corner.stateHeight = 6;
    corner.file = FileKind::Png;
    AddImage("FORM", "IMGTOPLEFT", corner);
    AddImage("FORM", "IMGTOPRIGHT", corner);
    corner.file = FileKind::Bmp32;
    AddImage("FORM", "IMGBTMLEFT", corner);
    AddImage("FORM", "IMGBTMRIGHT", corner);

    // FORMTITLE: a child of FORM with a gradient of two steps.
    options_.Set("FORMTITLE", "PARENTCLASS", "FORM");
    {
        // Separate declarators are evaluated in order, so c1 to c4 take successive colours.
        const TColor c1 = NextColor(), c2 = NextColor(), c3 = NextColor(), c4 = NextColor();
        options_.Set("FORMTITLE", "GRADIENTDATA",
                     std::to_string(c1) + ";" + std::to_string(c2) + ";50;0;0;" + std::to_string(c3) + ";" +
                         std::to_string(c4) + ";100;1;0");
    }
    options_.Set("FORMTITLE", "GRADIENTPERCENT", 60);
    options_.Set("FORMTITLE", "HOTGRADIENTDATA",
                 std::to_string(NextColor()) + ";" + std::to_string(NextColor()) + ";100;0;0");
    options_.Set("FORMTITLE", "HOTGRADIENTPERCENT", 40);

    // CAPTION: text colours with contours and a glow.
    colour("CAPTION", "COLOR");
    colour("CAPTION", "FONTCOLOR");
    colour("CAPTION", "TCLEFT");
    colour("CAPTION", "TCTOP");
    colour("CAPTION", "TCRIGHT");
    colour("CAPTION", "TCBOTTOM");
    colour("CAPTION", "HOTFONTCOLOR");
    options_.Set("CAPTION", "GLOW", 2);
    options_.Set("CAPTION", "GLOWMARGIN", 3);

    // BUTTON: three states, a "^" border in the master with BorderWidth 3.
    options_.Set("BUTTON", "STATES", 3);
    colour("BUTTON", "COLOR");
    colour("BUTTON", "HOTCOLOR");
    colour("BUTTON", "FONTCOLOR");
    colour("BUTTON", "HOTFONTCOLOR");
    colour("BUTTON", "GCOL");
    options_.Set("BUTTON", "GSIZE", 3);
    colour("BUTTON", "HGCOL");
    options_.Set("BUTTON", "HGSIZE", 4);
    options_.Set("BUTTON", "TRANSPARENCY", 0);
    options_.Set("BUTTON", "HOTTRANSPARENCY", 20);
    options_.Set("BUTTON", "SHOWFOCUS", "true");
    options_.Set("BUTTON", "FADINGENABLED", "1");
    options_.Set("BUTTON", "FADINGITERATIONS", 7);
    options_.Set("BUTTON", "IMAGEPERCENT", 10);
    options_.Set("BUTTON", "HOTIMAGEPERCENT", 15);
    MaskRequest button;
    button.form = ImageForm::Caret;
    button.imageCount = 3;
    button.maskType = 1;
    button.stateWidth = 20;
    button.stateHeight = 16;
    button.borderWidth = 3;
    button.corner = CornerShape{2, kKeyPixel};
    AddImage("BUTTON", "BORDERSMASK", button);

    // EDIT: a 32-bit border of three states; "yes" is no focus flag.
    colour("EDIT", "COLOR");
    colour("EDIT", "HOTCOLOR");
    colour("EDIT", "FONTCOLOR");
    colour("EDIT", "HOTFONTCOLOR");
    options_.Set("EDIT", "SHOWFOCUS", "yes");
    MaskRequest edit;
    edit.form = ImageForm::Bang;
    edit.file = FileKind::Bmp32;
    edit.imageCount = 3;
    edit.maskType = 1;
    edit.stateWidth = 18;
    edit.stateHeight = 18;
    edit.corner = CornerShape{2, kKeyPixel};
    AddImage("EDIT", "BORDERSMASK", edit);

    colour("CHECKBOX", "COLOR");
    colour("CHECKBOX", "FONTCOLOR");
    options_.Set("CHECKBOX", "TRANSPARENCY", 100);

    // PANEL: colour 255, a plain border (no mask half) with keyed corners,
    // a gradient percent without gradient data; PANEL_LOW inherits the colour.
    options_.Set("PANEL", "COLOR", 255);
    colour("PANEL", "FONTCOLOR");
    options_.Set("PANEL", "GRADIENTPERCENT", 50);
    MaskRequest panel;
    panel.form = ImageForm::Bang;
    panel.file = FileKind::Bmp24;
    panel.imageCount = 1;
    panel.maskType = 0;
    panel.stateWidth = 24;
    panel.stateHeight = 24;
    panel.corner = CornerShape{3, kKeyPixel};
    AddImage("PANEL", "BORDERSMASK", panel);
    options_.Set("PANEL_LOW", "PARENTCLASS", "PANEL");
    // -1 rather than a colour; PANEL_LOW names PANEL as its parent class.
    options_.Set("PANEL_LOW", "COLOR", -1);

    colour("GROUPBOX", "COLOR");
    colour("GROUPBOX", "FONTCOLOR");
    MaskRequest groupBox;
    groupBox.form = ImageForm::Bang;
    groupBox.file = FileKind::Bmp32;
    groupBox.imageCount = 1;
    groupBox.maskType = 1;
    groupBox.stateWidth = 21;
    groupBox.stateHeight = 21;
    groupBox.corner = CornerShape{2, kKeyPixel};
    AddImage("GROUPBOX", "BORDERSMASK", groupBox);

    options_.Set("SELECTION", "STATES", 2);
    colour("SELECTION", "COLOR");
    colour("SELECTION", "HOTCOLOR");
    colour("SELECTION", "FONTCOLOR");
    colour("SELECTION", "HOTFONTCOLOR");

    // MENUITEM: a plain-named bitmap (3 states with a mask half).
    colour("MENUITEM", "COLOR");
    colour("MENUITEM", "HOTCOLOR");
    colour("MENUITEM", "FONTCOLOR");
    colour("MENUITEM", "HOTFONTCOLOR");
    MaskRequest menuItem;
    menuItem.form = ImageForm::Plain;
    menuItem.file = FileKind::Bmp24;
    menuItem.stateWidth = 15;
    menuItem.stateHeight = 12;
    AddImage("MENUITEM", "BORDERSMASK", menuItem);

    colour("MAINMENU", "COLOR");
    colour("MAINMENU", "FONTCOLOR");

    // Scroll parts, all in the master bitmap.
    MaskRequest scrollBorder;
    scrollBorder.form = ImageForm::Caret;
    scrollBorder.imageCount = 3;
    scrollBorder.maskType = 1;
    scrollBorder.stateWidth = 14;
    scrollBorder.stateHeight = 14;
    scrollBorder.wl = scrollBorder.wt = scrollBorder.wr = scrollBorder.wb = 4;
    MaskRequest scrollGlyph;
    scrollGlyph.form = ImageForm::At;
    scrollGlyph.imageCount = 3;
    scrollGlyph.maskType = 1;
    scrollGlyph.stateWidth = 7;
    scrollGlyph.stateHeight = 5;
    MaskRequest scrollPattern;
    scrollPattern.form = ImageForm::Tilde;
    scrollPattern.stateWidth = 8;
    scrollPattern.stateHeight = 8;
    scrollPattern.drawMode = 1;
    // Each of these sections adds four master pictures on the shelves: a caret border, an "@"
    // glyph and two tilde patterns.
    for (const char* section :
         {"SCROLLBTNTOP", "SCROLLBTNBOTTOM", "SCROLLBTNLEFT", "SCROLLBTNRIGHT", "SCROLLSLIDERV", "SCROLLSLIDERH"}) {
        colour(section, "COLOR");
        AddImage(section, "BORDERSMASK", scrollBorder);
        AddImage(section, "GLYPHMASK", scrollGlyph);
        AddImage(section, "PATTERN", scrollPattern);
        AddImage(section, "HOTPATTERN", scrollPattern);
    }
    for (const char* section : {"SCROLLBAR1H", "SCROLLBAR1V", "SCROLLBAR2H", "SCROLLBAR2V"}) {
        colour(section, "COLOR");
        AddImage(section, "BORDERSMASK", scrollBorder);
        AddImage(section, "PATTERN", scrollPattern);
        AddImage(section, "HOTPATTERN", scrollPattern);
    }

    colour("TABTOP", "COLOR");
    colour("TABTOP", "FONTCOLOR");
    MaskRequest tab;
    tab.form = ImageForm::Bang;
    tab.file = FileKind::Bmp24;
    tab.imageCount = 4;
    tab.maskType = 1;
    tab.stateWidth = 16;
    tab.stateHeight = 15;
    tab.corner = CornerShape{2, kKeyPixel};
    AddImage("TABTOP", "BORDERSMASK", tab);

    colour("COMBOBTN", "COLOR");
    // Copies the scroll border and keeps its states and size, changing only the widths to 3.
    MaskRequest comboBorder = scrollBorder;
    comboBorder.wl = comboBorder.wt = comboBorder.wr = comboBorder.wb = 3;
    AddImage("COMBOBTN", "BORDERSMASK", comboBorder);
    AddImage("COMBOBTN", "PATTERN", scrollPattern);
    AddImage("COMBOBTN", "HOTPATTERN", scrollPattern);
    options_.Set("COMBOBOX", "PARENTCLASS", "EDIT");
    MaskRequest comboGlyph = scrollGlyph;
    comboGlyph.stateWidth = 9;
    // Only the state width changes from the scroll glyph, so this strip is 9 wide per state.
    AddImage("COMBOBOX", "GLYPHMASK", comboGlyph);

    // JPEG backgrounds: a small texture, one of 900000 pixels (a pattern)
    // and one a row short of it (a texture).
    colour("TEX", "COLOR");
    MaskRequest jpeg;
    jpeg.form = ImageForm::Jpeg;
    jpeg.stateWidth = 16;
    jpeg.stateHeight = 16;
    // One request is reused; only the size changes between the three JPEG pictures.
    AddImage("TEX", "PATTERN", jpeg);
    colour("BIG", "COLOR");
    jpeg.stateWidth = 1000;
    jpeg.stateHeight = 900;
    AddImage("BIG", "PATTERN", jpeg);
    colour("BIG2", "COLOR");
    jpeg.stateHeight = 899;
    AddImage("BIG2", "PATTERN", jpeg);

    colour("LISTS", "COLOR");
    colour("LISTS", "FONTCOLOR");
    // Added last, at its given origin, after every shelf-placed strip is already in place for the
    // overlap check.
    AddImage("LISTS", "BORDERSMASK", lists);
}

}  // namespace skingen
