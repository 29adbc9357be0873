/*
 * Copies the archiver's settings between objects, exposes the ten TZcOptions fields as ordinal
 * properties, picks volume sizes and translates compression modes 0..9 into levels, buffer sizes
 * and zlib header bytes. The property table reads and writes each field through a
 * pointer-to-member, widening it to int64_t and narrowing back, so a value survives a trip through
 * the table only within the range of the field's own type.
 */
#include "zip/ZipOptions.h"

namespace zc {

// Any source that is not a TZcOptions, a null one included (dynamic_cast yields null), goes to the
// base Assign; the fields copied here are the same ten the property table lists.
void TZcOptions::Assign(const TPersistent* source) {
    if (const auto* o = dynamic_cast<const TZcOptions*>(source)) {
        StorePath = o->StorePath;
        Recurse = o->Recurse;
        ShareMode = o->ShareMode;
        OverwriteMode = o->OverwriteMode;
        CreateDirs = o->CreateDirs;
        ReplaceReadOnly = o->ReplaceReadOnly;
        SetAttributes = o->SetAttributes;
        SearchAttr = o->SearchAttr;
        FlushBuffers = o->FlushBuffers;
        OEMFileNames = o->OEMFileNames;
        return;
    }
    TPersistent::Assign(source);
}

namespace {
// Member is a pointer to a TZcOptions field; the setter casts the int64_t back to that field's own
// type, so an enum or bool field takes whatever value is passed, e.g. 2 into a bool becomes true.
// The static_cast of the object holds only when the table is used with TZcOptions objects.
template <auto Member>
TPropInfo Field(const wchar_t* name) {
    TPropInfo p;
    p.Name = name;
    p.Kind = TPropKind::Ordinal;
    p.GetOrd = [](const TPersistent* o) -> int64_t { return static_cast<int64_t>(static_cast<const TZcOptions*>(o)->*Member); };
    p.SetOrd = [](TPersistent* o, int64_t v) {
        auto& f = static_cast<TZcOptions*>(o)->*Member;
        f = static_cast<std::remove_reference_t<decltype(f)>>(v);
    };
    return p;
}
const TPropInfo kOptionProps[] = {
    Field<&TZcOptions::StorePath>(L"StorePath"),         Field<&TZcOptions::Recurse>(L"Recurse"),
    Field<&TZcOptions::ShareMode>(L"ShareMode"),         Field<&TZcOptions::OverwriteMode>(L"OverwriteMode"),
    Field<&TZcOptions::CreateDirs>(L"CreateDirs"),       Field<&TZcOptions::ReplaceReadOnly>(L"ReplaceReadOnly"),
    Field<&TZcOptions::SetAttributes>(L"SetAttributes"), Field<&TZcOptions::SearchAttr>(L"SearchAttr"),
    Field<&TZcOptions::FlushBuffers>(L"FlushBuffers"),   Field<&TZcOptions::OEMFileNames>(L"OEMFileNames"),
};
const TPropTable kOptionTable{nullptr, kOptionProps};
}  // namespace

const TPropTable* TZcOptions::PropTable() const { return &kOptionTable; }

void TZcSpanningOptions::Assign(const TPersistent* source) {
    if (const auto* o = dynamic_cast<const TZcSpanningOptions*>(source)) {
        FAdvancedNaming = o->FAdvancedNaming;
        FFirstVolumeSize = o->FFirstVolumeSize;
        FVolumeSize = o->FVolumeSize;
        FCustomVolumeSize = o->FCustomVolumeSize;
        FSaveDirToFirstVolume = o->FSaveDirToFirstVolume;
        return;
    }
    TPersistent::Assign(source);
}

// A first volume with FFirstVolumeSize above 0 takes that size whatever FVolumeSize says. The
// presets from vs100MB up are multiples of 1048576, e.g. vs4700MB is 4700 × 1048576 = 4928307200.
int64_t TZcSpanningOptions::GetVolumeSize(const TZcVolumeNumberInfo& volume) const {
    if (volume.FirstVolume() && FFirstVolumeSize > 0) return FFirstVolumeSize;
    switch (FVolumeSize) {
    case vsAutoDetect: return -1;
    case vsCustom: return FCustomVolumeSize;
    case vs1_44MB: return 1457664;
    case vs100MB: return 104857600;
    case vs200MB: return 209715200;
    case vs250MB: return 262144000;
    case vs600MB: return 629145600;
    case vs650MB: return 681574400;
    case vs700MB: return 734003200;
    case vs4700MB: return 4928307200LL;
    }
    return -1;
}

// Last is tested before first, so when the last volume number is 0, volume 0 compares as last. A
// volume with no number (negative) equals any other volume of the same kind.
bool TZcVolumeNumberInfo::IsEqualTo(const TZcVolumeNumberInfo& other) const {
    if (LastVolume()) return other.LastVolume();
    if (FirstVolume()) return other.FirstVolume();
    if (FVolumeNumber < 0) return FVolumeKind == other.FVolumeKind;
    return FVolumeNumber == other.FVolumeNumber;
}

// Modes 1..3, 4..6 and 7..9 fall into three levels; 0 and anything outside 1..9 give clNone.
TZcCompressionLevel CompressionModeToLevel(int mode) {
    if (mode >= 1 && mode <= 3) return clFastest;
    if (mode >= 4 && mode <= 6) return clNormal;
    if (mode >= 7 && mode <= 9) return clMax;
    return clNone;
}

// Each level maps to one end of its mode range, so the round trip is not exact: mode 5 gives
// clNormal, which gives 6.
int CompressionLevelToMode(TZcCompressionLevel level) {
    switch (level) {
    case clFastest: return 1;
    case clNormal: return 6;
    case clMax: return 9;
    default: return 0;
    }
}

// Modes 0, 4..6 and any value outside 1..9 all get the middle size of 1 MiB.
int32_t CompressionModeBufferSize(int mode) {
    if (mode >= 1 && mode <= 3) return 524288;
    if (mode >= 7 && mode <= 9) return 1572864;
    return 1048576;
}

// The first byte goes in the low half, so storing the value little-endian puts 0x78 first; e.g.
// mode 6 gives 0x78 | (0x9C << 8) = 0x9C78. Mode 0 shares the header of 7..9, and negative modes
// give 0 as well.
uint16_t ZlibHeaderForMode(int mode) {
    // Stream order: 0x78 first.
    auto h = [](uint8_t second) { return static_cast<uint16_t>(0x78 | (second << 8)); };
    if (mode == 0) return h(0xDA);
    if (mode == 1 || mode == 2) return h(0x01);
    if (mode == 3 || mode == 4) return h(0x5E);
    if (mode == 5 || mode == 6) return h(0x9C);
    if (mode >= 7 && mode <= 9) return h(0xDA);
    return 0;
}

}  // namespace zc
