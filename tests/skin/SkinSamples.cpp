// The odd cases of the test skins: the listing directory, PARENTCLASS
// cycles, a mask of no states, a CommonSections text, other versions.
#include <algorithm>

#include "common/Folders.h"
#include "tests/skin/SkinGenerator.h"

namespace skingen {

namespace {

SkinGenerator Described(const SkinGenerator& skin, const std::string& description) {
    SkinGenerator copy = skin;
    copy.Set("GLOBALINFO", "DESCRIPTION", description);
    return copy;
}

}  // namespace

std::string ListingDir::Description(const std::wstring& entry) const {
    if (entry == L"Blue") return "BlueFolder";
    if (entry == L"Blue.asz") return "BluePacked";
    if (entry == L"Red.asz") return "Red";
    if (entry == L"Green.ASZ") return "Green";
    if (entry == L"My.Skin.asz") return "My.Skin";
    return {};
}

ListingDir WriteListingDir(const std::wstring& dir, const SkinGenerator& skin) {
    ListingDir listing;
    listing.folders = {L"Blue", L"Empty"};
    listing.files = {L"Red.asz", L"Green.ASZ", L"notes.txt", L"My.Skin.asz", L"Blue.asz"};
    std::wstring base = dir;
    // A trailing backslash is added only when it is missing, so "dir" and "dir\" give the same
    // paths; an empty dir stays empty and every entry is written relative to the current
    // directory.
    if (!base.empty() && base.back() != L'\\') base.push_back(L'\\');
    // The folder Blue and the packed Blue.asz share a base name but carry different descriptions,
    // "BlueFolder" and "BluePacked", so a test can tell which of the two was loaded.
    Described(skin, listing.Description(L"Blue")).WriteFolder(base + L"Blue");
    // This folder is made with no skin in it.
    ForceDirectoriesW(base + L"Empty\\");
    for (const wchar_t* packed : {L"Red.asz", L"Green.ASZ", L"My.Skin.asz", L"Blue.asz"})
        Described(skin, listing.Description(packed)).WritePacked(base + packed);
    // A file in the listing that is not a skin.
    WriteFileBytes(base + L"notes.txt", BytesOf("Not a skin.\r\n"));
    return listing;
}

// Each named section's PARENTCLASS points to the next name and the last wraps to the first:
// SELFPARENT to itself, CYCLEA to CYCLEB to CYCLEA, or RINGA to RINGB to RINGC to RINGA. The names
// come back in that order.
std::vector<std::string> AddParentCycle(SkinGenerator& skin, ParentCycle cycle) {
    std::vector<std::string> names;
    switch (cycle) {
        case ParentCycle::Self: names = {"SELFPARENT"}; break;
        case ParentCycle::TwoStep: names = {"CYCLEA", "CYCLEB"}; break;
        case ParentCycle::ThreeStep: names = {"RINGA", "RINGB", "RINGC"}; break;
    }
    for (size_t i = 0; i < names.size(); ++i) {
        // With one name, (0 + 1) % 1 is 0, so the section names itself; with three, i = 2 gives (2
        // + 1) % 3 = 0, back to RINGA.
        skin.Set(names[i], "PARENTCLASS", names[(i + 1) % names.size()]);
        skin.Set(names[i], "FADINGITERATIONS", 9);  // a key that needs no chain, so the section is not bare
    }
    return names;
}

// Adds a ZEROCOUNT section whose BORDERSMASK image asks for zero states of 18 x 12 with mask type
// 0, drawn in the Bang form to a 24-bit file; giveWidths is passed through to the request.
const MaskExpect& AddZeroCountMask(SkinGenerator& skin, bool giveWidths) {
    MaskRequest request;
    request.form = ImageForm::Bang;
    request.file = FileKind::Bmp24;
    request.imageCount = 0;
    request.maskType = 0;
    request.stateWidth = 18;
    request.stateHeight = 12;
    request.giveWidths = giveWidths;
    return skin.AddImage("ZEROCOUNT", "BORDERSMASK", request);
}

// Spaces are removed from every line that does not start with ';', so "PARENTCLASS = X" becomes
// "PARENTCLASS=X", while comment lines keep their blanks.
std::vector<std::string> CommonSectionsSample::StrippedLines() const {
    std::vector<std::string> out;
    // Each line is taken by value, so the stored lines stay as they are.
    for (std::string line : lines) {
        // The empty test comes first, so line[0] is never read on an empty string; an empty line
        // is passed on unchanged.
        if (line.empty() || line[0] != ';') line.erase(std::remove(line.begin(), line.end(), ' '), line.end());
        out.push_back(line);
    }
    return out;
}

bool CommonSectionsSample::WriteFiles(const std::wstring& folder) const {
    std::wstring dir = folder;
    if (!dir.empty() && dir.back() != L'\\') dir.push_back(L'\\');
    ForceDirectoriesW(dir);
    bool ok = true;
    // The write stands before "&& ok", so it runs for every file even after an earlier failure.
    // Each name is widened one char at a time, which suits plain ASCII names.
    for (const auto& f : files) ok = WriteFileBytes(dir + std::wstring(f.name.begin(), f.name.end()), f.bytes) && ok;
    return ok;
}

// Draws colours in turn from the skin's NextColor sequence. The images are made in a scratch
// generator, so their files go into the sample and not into the skin. The text lines name those
// images.
CommonSectionsSample MakeCommonSections(SkinGenerator& skin) {
    CommonSectionsSample sample;
    sample.withParentColor = skin.NextColor();
    sample.existingColor = skin.NextColor();
    // The "#" border reuses the skin's own "#" rectangle of the master bitmap.
    const MaskExpect* lists = skin.Mask("LISTS", "BORDERSMASK");
    if (lists) {
        sample.hashMask = *lists;
        // The copied expectation is moved to the sample's images section under the BORDERSMASK
        // key, where the line written below places it.
        sample.hashMask.section = sample.hashMask.className = sample.images;
        sample.hashMask.key = sample.hashMask.propertyName = "BORDERSMASK";
    }
    // A plain bitmap named by file: 3 states with a mask half, like the
    // skin's own plain bitmaps.
    SkinGenerator scratch = SkinGenerator::Empty();
    MaskRequest bitmap;
    bitmap.form = ImageForm::Plain;
    bitmap.file = FileKind::Bmp24;
    bitmap.fileName = "COMMON.BMP";
    bitmap.stateWidth = 11;
    bitmap.stateHeight = 7;
    bitmap.colors = {skin.NextColor(), skin.NextColor(), skin.NextColor()};
    sample.bitmapMask = scratch.AddImage(sample.images, "GLYPHMASK", bitmap);
    MaskRequest jpeg;
    jpeg.form = ImageForm::Jpeg;
    jpeg.fileName = "COMMON.JPG";
    jpeg.stateWidth = 20;
    jpeg.stateHeight = 10;
    jpeg.colors = {skin.NextColor()};
    const MaskExpect& pattern = scratch.AddImage(sample.images, "PATTERN", jpeg);
    // When the scratch generator drops JPEGs, jpegPattern stays empty and no PATTERN line is
    // written.
    if (!scratch.JpegsDropped()) sample.jpegPattern = pattern;
    for (auto& f : scratch.Files())
        if (f.name != "Options.dat") sample.files.push_back(std::move(f));

    // Mixes "KEY = value" and "KEY=value" forms, which StrippedLines reduces to one form.
    // withoutParent has a key but no PARENTCLASS, and existing is given COLOR and STATES. The
    // files kept from the scratch generator are every one except Options.dat.
    sample.lines = {
        "; extra sections of the tests (a comment keeps its blanks)",
        "[" + sample.withParent + "]",
        "PARENTCLASS = " + sample.parentOfWithParent,
        "COLOR = " + std::to_string(sample.withParentColor),
        "[" + sample.withoutParent + "]",
        "FONTCOLOR=" + std::to_string(skin.NextColor()),
        "[" + sample.existing + "]",
        "COLOR=" + std::to_string(sample.existingColor),
        "STATES=1",
        "[" + sample.images + "]",
    };
    if (lists) sample.lines.push_back("BORDERSMASK=" + lists->value);
    sample.lines.push_back("GLYPHMASK=" + sample.bitmapMask.value);
    if (sample.jpegPattern) sample.lines.push_back("PATTERN=" + sample.jpegPattern->value);
    sample.lines.push_back("[GlobalInfo]");
    // A GlobalInfo key that names the same bitmap value as the images section's GLYPHMASK.
    sample.lines.push_back("EXTRAGLYPH=" + sample.bitmapMask.value);
    return sample;
}

void SetVersion(SkinGenerator& skin, const std::string& version) { skin.Set("GLOBALINFO", "VERSION", version); }

}  // namespace skingen
