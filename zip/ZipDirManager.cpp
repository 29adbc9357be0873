#include "zip/ZipDirManager.h"

#include <algorithm>
#include <cstring>

#include "zip/ZipArchiver.h"
#include "zip/ZipException.h"
#include "zip/ZipNames.h"
#include "zip/ZipSignatureScan.h"
#include "zip/ZipStreamIO.h"
#include "zip/ZipUnicodeName.h"

namespace zc {

// ---- TDirItem ---------------------------------------------------------------------

uint64_t TDirItem::CompressedSize() const {
    return CentralDir.compSize == kSaturated32 ? Zip64ExtInfo.compSize : CentralDir.compSize;
}
uint64_t TDirItem::UncompressedSize() const {
    // Both sizes come from the zip64 block when the compressed size does.
    if (CentralDir.compSize == kSaturated32 || CentralDir.unCompSize == kSaturated32) return Zip64ExtInfo.uncompSize;
    return CentralDir.unCompSize;
}
uint64_t TDirItem::LocalHeaderOffset() const {
    return CentralDir.relOffsetLH == kSaturated32 ? Zip64ExtInfo.relOffsetLH : CentralDir.relOffsetLH;
}
void TDirItem::SetLocalHeaderOffset(uint64_t offset, bool zip64) {
    if (offset >= kSaturated32 || zip64) {
        bHugeFile = true;
        CentralDir.relOffsetLH = kSaturated32;
        Zip64ExtInfo.relOffsetLH = offset;
    } else {
        CentralDir.relOffsetLH = static_cast<uint32_t>(offset);
    }
}
bool TDirItem::IsFolder() const {
    return (CentralDir.externalAttr & kAttrDirectory) || (!Name.empty() && Name.back() == L'/');
}

// ---- TZcDirArray ------------------------------------------------------------------

void TZcDirArray::SetCount(int value) {
    if (value > static_cast<int>(FItems.size())) {
        AllocBy = std::min(AllocBy * 2, MaxAllocBy);
        FItems.resize(std::max(static_cast<int>(FItems.size()) + AllocBy, value));
    } else if (value == 0) {
        FItems.clear();
        FItems.shrink_to_fit();
    }
    ItemCount = value;
}

TDirItem TZcDirArray::GetItem(int index) const {
    if (index < 0 || index >= ItemCount) throw EZcException(kZcGetItemIndex, nullptr);
    return FItems[index];
}

void TZcDirArray::SetItem(int index, const TDirItem& item) {
    if (index < 0 || index >= ItemCount) throw EZcException(kZcSetItemIndex, nullptr);
    if (FItemNamesList.Count() < index) throw EZcException(kZcNameListBehind, nullptr);
    FItems[index] = item;
    if (index == FItemNamesList.Count())
        FItemNamesList.Add(item.Name);
    else
        FItemNamesList.Update(index, item.Name);
}

TDirItem* TZcDirArray::ItemPtr(int index) {
    if (index < 0 || index >= ItemCount) throw EZcException(kZcItemPtrIndex, nullptr);
    return &FItems[index];
}

const TDirItem* TZcDirArray::ItemPtr(int index) const {
    if (index < 0 || index >= ItemCount) throw EZcException(kZcItemPtrIndex, nullptr);
    return &FItems[index];
}

void TZcDirArray::Clear() {
    for (int i = 0; i < ItemCount; ++i) FItems[i] = TDirItem{};
    ItemCount = 0;
    FItemNamesList.Clear();
}

void TZcDirArray::Assign(const TZcDirArray& other) {
    Clear();
    SetCount(other.Count());
    for (int i = 0; i < other.Count(); ++i) SetItem(i, other.FItems[i]);
}

void TZcDirArray::Append(const TZcDirArray& other) {
    int base = ItemCount;
    SetCount(base + other.Count());
    for (int i = 0; i < other.Count(); ++i) SetItem(base + i, other.FItems[i]);
}

void TZcDirArray::DeleteItem(int index) {
    if (index < 0 || index >= ItemCount) throw EZcException(kZcDeleteItemIndex, nullptr);
    // An owned source stream goes with its entry (OwnedStream).
    FItems.erase(FItems.begin() + index);
    FItems.emplace_back();
    if (index < FItemNamesList.Count()) FItemNamesList.Delete(index);
    --ItemCount;
}

void TZcDirArray::ClearTags() {
    for (int i = 0; i < ItemCount; ++i) FItems[i].Tagged = false;
}

bool TZcDirArray::FileExists(const std::wstring& fileName, int& itemNo) const {
    itemNo = FItemNamesList.IndexOf(fileName);
    return itemNo >= 0;
}

void TZcDirArray::SetItemName(int index, const std::wstring& name) {
    // An item that has no entry in the name list yet gets one; an existing
    // entry must be the item's own.
    if (index >= FItemNamesList.Count()) {
        if (index != FItemNamesList.Count()) throw EZcException(kZcNameListBehind, nullptr);
        FItemNamesList.Add(name);
    } else {
        if (ZcLowerCase(FItemNamesList.Get(index)) != ZcLowerCase(FItems[index].Name))
            throw EZcException(kZcDuplicateName, nullptr);
        FItemNamesList.Update(index, name);
    }
    FItems[index].Name = name;
}

// ---- TZcDirManager ----------------------------------------------------------------

namespace {
constexpr size_t kEndSearchWindow = 65600;

uint32_t Get32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
}  // namespace

TZcDirManager::TZcDirManager(TStream* stream, bool create, TZcBaseArchiver* arc)
    : FCompressedStream(stream),
      FCreate(create),
      FArc(arc),
      RBCDir(std::make_unique<TZcDirArray>()),
      CDir(std::make_unique<TZcDirArray>()) {
    FIsCustomStream = arc && stream != arc->CompressedStream();
    ResetCentralDirEnd();
    if (create && arc) {
        arc->VolumeNumberInfo()->SetFirstVolume(true);
        if (!arc->SFXStub().empty() && stream) CopyStub(arc->SFXStub());
    }
}

void TZcDirManager::CopyStub(const std::wstring& stubFile) {
    TFileStream stub(stubFile, fmOpenRead | fmShareDenyNone);
    int64_t size = stub.Size();
    if (FArc->SpanningMode() == smSpanning) {
        int64_t limit = FArc->SpanningOptions()->GetVolumeSize(*FArc->VolumeNumberInfo());
        if (limit > 0 && limit < size) throw EZcException(kZcStubTooLarge, FArc);
    }
    StreamSetSize(*FCompressedStream, 0);
    StreamSeek(*FCompressedStream, 0);
    if (size > 0) FCompressedStream->CopyFrom(stub, 0);
    StubSize = size;
}

void TZcDirManager::ResetCentralDirEnd() {
    CDir->SetCount(0);
    CentralDirEnd = TZcZipCentralDirEnd{};
    CentralDirEnd.signature = kCentralDirEndSig;
}

int64_t TZcDirManager::FindCentralDirEnd(uint32_t signature) {
    TStream& s = *FCompressedStream;
    int64_t saved = StreamPosition(s);
    ArchiveComment.clear();
    CentralDirEnd = TZcZipCentralDirEnd{};
    int64_t size = StreamSize(s);
    size_t window = static_cast<size_t>(std::min<int64_t>(size, kEndSearchWindow));
    std::vector<uint8_t> buf(window);
    StreamSeek(s, size - static_cast<int64_t>(window));
    StreamReadBuffer(s, buf.data(), window);
    int64_t found = -1;
    for (size_t i = window; i-- > 3;) {
        if (buf[i] != static_cast<uint8_t>(signature >> 24) || Get32(&buf[i - 3]) != signature) continue;
        int64_t p = size - static_cast<int64_t>(window) + static_cast<int64_t>(i) - 3;
        if (size - p < 22) continue;
        TZcZipCentralDirEnd r;
        std::memcpy(&r, &buf[i - 3], 22);
        if (r.startDiskNumber > r.diskNumber || r.entriesOnDisk > r.entriesCentralDir) continue;
        // Only a directory on this volume has to fit in front of the record:
        // the directory of a set may start on an earlier volume.
        if (r.startDiskNumber == r.diskNumber && r.centralDirSize != kSaturated32 &&
            r.centralDirSize >= static_cast<uint64_t>(p + 22))
            continue;
        if (r.startDiskNumber == r.diskNumber && r.offsetStartDir != kSaturated32 &&
            static_cast<int64_t>(r.offsetStartDir) >= p + 22 - static_cast<int64_t>(r.centralDirSize))
            continue;
        if (r.commentLength > size - p - 22) continue;
        CentralDirEnd = r;
        found = p;
        break;
    }
    if (found >= 0 && CentralDirEnd.commentLength > 0) {
        size_t off = static_cast<size_t>(found - (size - static_cast<int64_t>(window))) + 22;
        ArchiveComment.assign(reinterpret_cast<const char*>(&buf[off]), CentralDirEnd.commentLength);
    }
    StreamSeek(s, saved);
    return found;
}

bool TZcDirManager::HasCentralDirEnd() {
    bool found = false;
    if (FArc && !FArc->IsZipFormat()) found = FindCentralDirEnd(kAltCentralDirEndSig) >= 0;
    if (!found) found = FindCentralDirEnd(kCentralDirEndSig) >= 0;
    return found || (FArc && FArc->OpenCorruptedArchives());
}

bool TZcDirManager::IsAltEntry(const TDirItem& item) const {
    return !ZipEndRecord && item.CentralDir.extractVersion >= kAltVersion;
}

std::wstring TZcDirManager::DecodeName(const std::string& bytes, uint16_t flags) const {
    bool oem = ZipEndRecord && FArc && FArc->Options()->OEMFileNames && !(flags & kFlagUtf8);
    return DecodeStoredName(bytes, oem);
}

void TZcDirManager::ParseExtraFields(TDirItem& item, int index, const uint8_t* extra, size_t size) {
    item.bHugeFile = false;
    item.ExtraFields = ParseExtraField(extra, size);
    for (const auto& b : item.ExtraFields) {
        switch (b.headerID) {
            case kExtraZip64:
                ReadZip64Block(item.CentralDir, b.data.data(), b.data.size(), item.Zip64ExtInfo);
                item.bHugeFile = true;
                break;
            case kExtraUnicodeName: {
                TUnicodeExtendedInfo u;
                if (u.Load(b.data.data(), b.data.size())) CDir->SetItemName(index, u.Name());
                break;
            }
            case kExtraAes:
                if (!IsAltEntry(item) && b.data.size() >= 7) {
                    uint8_t strength = b.data[4];
                    if (strength >= 1 && strength <= 3)
                        item.ZcEncryptionAlgorithm = static_cast<TZcCryptoAlgorithm>(strength);
                    std::memcpy(&item.CompressionMethod, &b.data[5], 2);
                }
                break;
            default: break;
        }
    }
}

void TZcDirManager::ReadEntries(int64_t dirStart, uint64_t dirSize, uint32_t count) {
    TStream& s = *FCompressedStream;
    // The whole directory in one read: it lies inside the stream (checked by
    // the caller), and 70 000 entries then cost one system call.
    std::vector<uint8_t> dir(static_cast<size_t>(dirSize));
    StreamSeek(s, dirStart);
    StreamReadBuffer(s, dir.data(), dir.size());
    CentralDirOffset = dirStart;
    ParseEntries(dir, count);
}

void TZcDirManager::ParseEntries(const std::vector<uint8_t>& dir, uint32_t count) {
    CDir->SetCount(static_cast<int>(count));
    size_t pos = 0;
    const uint32_t sig = ZipEndRecord ? kCentralDirSig : kAltCentralDirSig;
    for (uint32_t i = 0; i < count; ++i) {
        if (dir.size() - pos < 46) throw EZcException(kZcArchiveDamaged, FArc);
        TDirItem& item = *CDir->ItemPtr(static_cast<int>(i));
        item = TDirItem{};
        std::memcpy(&item.CentralDir, &dir[pos], 46);
        if (item.CentralDir.signature != sig) throw EZcException(kZcArchiveDamaged, FArc);
        pos += 46;
        const TZcZipCentralDir& cd = item.CentralDir;
        if (dir.size() - pos < static_cast<size_t>(cd.nameLength) + cd.extraLength + cd.commentLength)
            throw EZcException(kZcArchiveDamaged, FArc);
        if ((cd.genPurposeFlag & kFlagEncrypted) && !IsAltEntry(item)) item.ZcEncryptionAlgorithm = caPkzipClassic;
        item.CompressionMethod = cd.compMethod;
        std::string nameBytes(reinterpret_cast<const char*>(&dir[pos]), cd.nameLength);
        pos += cd.nameLength;
        CDir->SetItemName(static_cast<int>(i), DecodeName(nameBytes, cd.genPurposeFlag));
        item.StoredName = nameBytes;
        ParseExtraFields(item, static_cast<int>(i), &dir[pos], cd.extraLength);
        pos += cd.extraLength;
        item.Comment.assign(reinterpret_cast<const char*>(&dir[pos]), cd.commentLength);
        pos += cd.commentLength;
    }
}

void TZcDirManager::LoadDir() {
    TStream& s = *FCompressedStream;
    ResetCentralDirEnd();
    StubSize = 0;
    FZip64 = false;
    Rebuilt = false;
    if (FArc) FArc->VolumeNumberInfo()->Init();
    const bool variant = FArc && !FArc->IsZipFormat();
    int64_t endPos = -1;
    ZipEndRecord = true;
    if (variant) {
        endPos = FindCentralDirEnd(kAltCentralDirEndSig);
        if (endPos >= 0) ZipEndRecord = false;
    }
    if (endPos < 0) endPos = FindCentralDirEnd(kCentralDirEndSig);
    const bool openCorrupted = !FArc || FArc->OpenCorruptedArchives();
    if (endPos < 0) {
        // The first volume of a set: its headers alone are part of the set.
        if (StartsWithSplitMarker(s)) throw EZcException(kZcMultiVolumeDamaged, FArc);
        RebuildFromLocalHeaders();
        return;
    }
    int64_t workEnd = endPos;
    if (endPos > 20) {
        StreamSeek(s, endPos - 20);
        StreamReadBuffer(s, &Zip64CentralDirEndLocator, 20);
        if (Zip64CentralDirEndLocator.signature == kZip64LocatorSig) {
            FZip64 = true;
            workEnd = endPos - 20;
        }
    }
    if (FZip64) {
        bool ok = false;
        if (workEnd > 56) {
            // At the offset the locator names; behind a prefix whose size the
            // offsets do not include, the record still lies right before the locator.
            const uint64_t size = static_cast<uint64_t>(StreamSize(s));
            for (uint64_t at : {Zip64CentralDirEndLocator.offsetStartDirEnd, static_cast<uint64_t>(workEnd - 56)}) {
                if (at > size || size - at < 56) continue;
                StreamSeek(s, static_cast<int64_t>(at));
                StreamReadBuffer(s, &Zip64CentralDirEnd, 56);
                if (Zip64CentralDirEnd.signature == kZip64CentralDirEndSig) {
                    ok = true;
                    break;
                }
            }
        }
        if (!ok) throw EZcException(kZcNoZip64EndRecord, FArc);
        workEnd -= 56;
    } else if (CentralDirEnd.entriesCentralDir == kSaturated16) {
        RebuildFromLocalHeaders();
        return;
    }

    int firstVolume = CentralDirEnd.startDiskNumber;
    if (CentralDirEnd.startDiskNumber == kSaturated16)
        firstVolume = FZip64 ? static_cast<int>(Zip64CentralDirEnd.startDiskNumber) : 0;
    int lastVolume = CentralDirEnd.diskNumber;
    if (CentralDirEnd.diskNumber == kSaturated16)
        lastVolume = FZip64 ? static_cast<int>(Zip64CentralDirEndLocator.totalNumberOfDisks) - 1 : 0;
    if (FArc) {
        FArc->VolumeNumberInfo()->SetLastVolumeNumber(lastVolume);
        FArc->VolumeNumberInfo()->SetVolumeNumber(firstVolume);
    }
    // An end record that names another disk belongs to the last volume of a
    // split or spanned set; read as a whole archive it would be half extracted.
    if (lastVolume > 0 && (!FArc || !FArc->IsMultiVolume() || FIsCustomStream))
        throw EZcException(FIsCustomStream ? kZcMultiVolumeCustomStream : kZcMultiVolumeDamaged, FArc);
    if (lastVolume > 0) {
        LoadVolumeDir(firstVolume, lastVolume);
        return;
    }

    uint64_t dirSize = FZip64 ? Zip64CentralDirEnd.centralDirSize : CentralDirEnd.centralDirSize;
    uint64_t count64 = FZip64 ? Zip64CentralDirEnd.entriesCentralDir : CentralDirEnd.entriesCentralDir;
    // A crafted count must not size an allocation: every entry takes 46
    // bytes at least, and the directory lies in front of the end records.
    bool plausible = dirSize <= static_cast<uint64_t>(workEnd) && count64 * 46 <= dirSize && count64 <= 0x7FFFFFFF;
    if (!plausible) {
        if (!openCorrupted) throw EZcException(kZcArchiveDamaged, FArc);
        RebuildFromLocalHeaders();
        return;
    }
    int64_t dirStart = workEnd - static_cast<int64_t>(dirSize);
    try {
        ReadEntries(dirStart, dirSize, static_cast<uint32_t>(count64));
    } catch (const Exception&) {
        if (!openCorrupted) throw;
        RebuildFromLocalHeaders();
        return;
    }

    if (!openCorrupted && (!FArc || FArc->SpanningMode() == smNone)) {
        // Summed with a stop at the stream's size: crafted zip64 sizes must
        // not wrap the total round to something small.
        const uint64_t size = static_cast<uint64_t>(StreamSize(s));
        uint64_t total = 0;
        for (int i = 0; i < CDir->Count(); ++i) {
            const uint64_t item = CDir->ItemPtr(i)->CompressedSize();
            if (item > size - total) throw EZcException(kZcSizesBeyondArchive, FArc);
            total += item;
        }
    }
    if (lastVolume == 0) DetectStub();
}

bool TZcDirManager::LocalHeaderMatches(TZcSignatureScan& scan, int64_t pos, const TDirItem& item) {
    // Read through the scan: a file full of signatures then costs copies
    // from its buffer, not a read of the stream per hit.
    TZcZipLocalHeader lh;
    if (!scan.Read(pos, &lh, 30)) return false;
    if (lh.signature != kLocalHeaderSig && lh.signature != kAltLocalHeaderSig) return false;
    if (pos + 30 + lh.nameLength > scan.StreamLength()) return false;
    const TZcZipCentralDir& cd = item.CentralDir;
    // Sizes and CRC may live in a data descriptor (bit 3) or in zip64 blocks;
    // compare what the local header itself carries.
    bool dd = (lh.genPurposeFlag & kFlagDataDescriptor) != 0;
    if (lh.extractVersion != cd.extractVersion || lh.compMethod != cd.compMethod || lh.lastModTime != cd.lastModTime ||
        lh.lastModDate != cd.lastModDate || lh.nameLength != cd.nameLength)
        return false;
    if (!dd && lh.crc32 != cd.crc32) return false;
    if (!dd && lh.compSize != kSaturated32 && cd.compSize != kSaturated32 &&
        (lh.compSize != cd.compSize || lh.unCompSize != cd.unCompSize))
        return false;
    return true;
}

namespace {

// A local header's name against the entry's: the same bytes, where either
// separator stands for the other.
bool SameNameBytes(const std::string& local, const std::string& entry) {
    if (local.size() != entry.size()) return false;
    for (size_t i = 0; i < local.size(); ++i) {
        const char a = local[i] == '\\' ? '/' : local[i], b = entry[i] == '\\' ? '/' : entry[i];
        if (a != b) return false;
    }
    return true;
}

}  // namespace

bool StartsWithSplitMarker(TStream& stream) {
    const int64_t saved = StreamPosition(stream);
    uint32_t sig[2] = {};
    StreamSeek(stream, 0);
    const bool marked = StreamRead(stream, sig, sizeof sig) == sizeof sig && sig[0] == kDataDescriptorSig &&
                        (sig[1] == kLocalHeaderSig || sig[1] == kAltLocalHeaderSig);
    StreamSeek(stream, saved);
    return marked;
}

bool IsItemsLocalHeader(TStream& stream, int64_t at, const TZcZipLocalHeader& lh, const TDirItem& item) {
    if (lh.signature != kLocalHeaderSig && lh.signature != kAltLocalHeaderSig) return false;
    if (lh.nameLength != item.CentralDir.nameLength) return false;
    if (item.StoredName.empty()) return true;
    std::string name(lh.nameLength, '\0');
    StreamSeek(stream, at + 30);
    return StreamRead(stream, name.data(), name.size()) == name.size() && SameNameBytes(name, item.StoredName);
}

bool TZcDirManager::HeaderNamesItem(TZcSignatureScan& scan, int64_t pos, const TDirItem& item) {
    if (pos < 0) return false;
    TZcZipLocalHeader lh;
    if (!scan.Read(pos, &lh, 30)) return false;
    if (lh.signature != kLocalHeaderSig && lh.signature != kAltLocalHeaderSig) return false;
    if (lh.nameLength != item.CentralDir.nameLength) return false;
    std::string name(lh.nameLength, '\0');
    return scan.Read(pos + 30, name.data(), name.size()) &&
           (item.StoredName.empty() || SameNameBytes(name, item.StoredName));
}

void TZcDirManager::DetectStub() {
    // The prefix size comes from the entry whose local header comes first in
    // the file, which need not be the first directory entry.
    TStream& s = *FCompressedStream;
    int64_t saved = StreamPosition(s);
    StubSize = 0;
    if (CDir->Count() == 0) {
        // An empty archive: whatever precedes the end records is prefix.
        StubSize = CentralDirOffset;
        return;
    }
    int first = 0, last = 0;
    for (int i = 1; i < CDir->Count(); ++i) {
        if (CDir->ItemPtr(i)->LocalHeaderOffset() < CDir->ItemPtr(first)->LocalHeaderOffset()) first = i;
        if (CDir->ItemPtr(i)->LocalHeaderOffset() > CDir->ItemPtr(last)->LocalHeaderOffset()) last = i;
    }
    const TDirItem& item = *CDir->ItemPtr(first);
    // Offsets come from the archive: one at or past the end of the stream
    // names no local header, and no search starts there. Its items then fail
    // one by one when extracted.
    const uint64_t minOffset = item.LocalHeaderOffset();
    if (minOffset >= static_cast<uint64_t>(StreamSize(s))) return;
    const int64_t start = static_cast<int64_t>(minOffset);
    TZcSignatureScan scan(s, start, {{kLocalHeaderSig, 30}});
    // The item's own header where the directory says: the offsets are right
    // as they stand, and what lies in front is prefix. A field of that
    // header that differs from the entry (its time, its sizes) is no shift.
    if (HeaderNamesItem(scan, start, item) || LocalHeaderMatches(scan, start, item)) {
        StubSize = start;
        StreamSeek(s, saved);
        return;
    }
    // Otherwise the offsets may leave out a prefix put in front after the
    // archive was written. Only a shift that puts both the first and the
    // last item of the file on their own headers counts; the directory,
    // moved by as much, gives the first one to try.
    const uint64_t dirAt = FZip64 ? Zip64CentralDirEnd.offsetStartDir : CentralDirEnd.offsetStartDir;
    const TDirItem& lastItem = *CDir->ItemPtr(last);
    const uint64_t lastOffset = lastItem.LocalHeaderOffset();
    auto fits = [&](int64_t shift) {
        return shift > 0 && lastOffset <= static_cast<uint64_t>(INT64_MAX - shift) &&
               HeaderNamesItem(scan, start + shift, item) &&
               HeaderNamesItem(scan, static_cast<int64_t>(lastOffset) + shift, lastItem);
    };
    int64_t shift = 0;
    if (dirAt < static_cast<uint64_t>(CentralDirOffset) && fits(CentralDirOffset - static_cast<int64_t>(dirAt))) {
        shift = CentralDirOffset - static_cast<int64_t>(dirAt);
    } else {
        uint32_t sig = 0;
        for (int64_t hit = scan.Next(sig); hit >= 0; hit = scan.Next(sig))
            if (hit > start && LocalHeaderMatches(scan, hit, item) && fits(hit - start)) {
                shift = hit - start;
                break;
            }
    }
    // No shift that fits: the offsets stay as they are and there is no
    // prefix (a prefix as long as the file would make closing take the
    // archive for a new one).
    if (shift > 0) {
        StubSize = shift;
        ApplyStubOffset(static_cast<uint64_t>(StubSize));
    }
    StreamSeek(s, saved);
}

void TZcDirManager::ApplyStubOffset(uint64_t shift) {
    for (int i = 0; i < CDir->Count(); ++i) {
        TDirItem& item = *CDir->ItemPtr(i);
        if (item.CentralDir.relOffsetLH == kSaturated32)
            item.Zip64ExtInfo.relOffsetLH += shift;
        else if (item.CentralDir.relOffsetLH + shift < kSaturated32)
            item.CentralDir.relOffsetLH = static_cast<uint32_t>(item.CentralDir.relOffsetLH + shift);
        else {
            item.Zip64ExtInfo.relOffsetLH = item.CentralDir.relOffsetLH + shift;
            item.CentralDir.relOffsetLH = kSaturated32;
            item.bHugeFile = true;
        }
    }
}

void TZcDirManager::RebuildFromLocalHeaders() {
    TStream& s = *FCompressedStream;
    CDir->Clear();
    Rebuilt = true;
    if (FArc && FArc->SpanningMode() != smNone) throw EZcException(kZcMultiVolumeDamaged, FArc);
    ZipEndRecord = true;
    // One forward pass over the stream finds the local headers and the data
    // descriptors together. An entry with the descriptor flag takes the first
    // descriptor after its header, so the entries waiting for one are kept
    // until the next descriptor comes.
    TZcSignatureScan scan(s, 0, {{kLocalHeaderSig, 30}, {kDataDescriptorSig, 16}});
    const int64_t size = scan.StreamLength();
    std::vector<int> waiting;
    bool anyHeader = false;
    uint32_t sig = 0;
    for (int64_t hit = scan.Next(sig); hit >= 0; hit = scan.Next(sig)) {
        if (sig == kDataDescriptorSig) {
            if (waiting.empty()) continue;
            TZcZipDataDescriptor d;
            if (!scan.Read(hit, &d, 16)) continue;
            for (int index : waiting) {
                TDirItem& item = *CDir->ItemPtr(index);
                item.CentralDir.crc32 = d.crc32;
                item.CentralDir.compSize = d.compSize;
                item.CentralDir.unCompSize = d.unCompSize;
            }
            waiting.clear();
            continue;
        }
        anyHeader = true;
        TZcZipLocalHeader lh;
        if (!scan.Read(hit, &lh, 30)) continue;
        if (lh.compSize >= static_cast<uint64_t>(size) || lh.extraLength > 260) continue;
        const int index = CDir->Count();
        CDir->SetCount(index + 1);
        TDirItem& item = *CDir->ItemPtr(index);
        item = TDirItem{};
        TZcZipCentralDir& cd = item.CentralDir;
        cd.versionMadeBy = cd.extractVersion = lh.extractVersion;
        cd.genPurposeFlag = lh.genPurposeFlag;
        cd.compMethod = lh.compMethod;
        cd.lastModTime = lh.lastModTime;
        cd.lastModDate = lh.lastModDate;
        cd.crc32 = lh.crc32;
        cd.compSize = lh.compSize;
        cd.unCompSize = lh.unCompSize;
        cd.nameLength = lh.nameLength;
        cd.extraLength = lh.extraLength;
        cd.relOffsetLH = static_cast<uint32_t>(hit);
        if (cd.genPurposeFlag & kFlagEncrypted) item.ZcEncryptionAlgorithm = caPkzipClassic;
        item.CompressionMethod = cd.compMethod;
        std::string nameBytes(lh.nameLength, '\0');
        if (!scan.Read(hit + 30, nameBytes.data(), nameBytes.size())) nameBytes.clear();
        // Only the name tells a folder: an empty file has size 0 as well.
        const bool folder = !nameBytes.empty() && (nameBytes.back() == '/' || nameBytes.back() == '\\');
        cd.externalAttr = folder ? kAttrDirectory : kAttrArchive;
        CDir->SetItemName(index, DecodeStoredName(nameBytes, false));
        CDir->ItemPtr(index)->StoredName = nameBytes;
        std::vector<uint8_t> extra(lh.extraLength);
        if (!extra.empty() && scan.Read(hit + 30 + lh.nameLength, extra.data(), extra.size()))
            ParseExtraFields(*CDir->ItemPtr(index), index, extra.data(), extra.size());
        if (static_cast<uint64_t>(hit) >= kSaturated32) {
            // Past 4 GiB the offset goes where the 32-bit field cannot hold it.
            TDirItem& huge = *CDir->ItemPtr(index);
            huge.CentralDir.relOffsetLH = kSaturated32;
            huge.Zip64ExtInfo.relOffsetLH = static_cast<uint64_t>(hit);
            huge.bHugeFile = true;
        }
        if (lh.genPurposeFlag & kFlagDataDescriptor) {
            waiting.push_back(index);
            continue;
        }
        // With its sizes known, the item's data is skipped when another
        // record (or the end) follows it where its size says: a stored
        // archive inside (a jar, a document) then adds no entries of its own.
        const int64_t dataEnd = hit + 30 + lh.nameLength + lh.extraLength;
        const uint64_t compSize = CDir->ItemPtr(index)->CompressedSize();
        if (compSize > static_cast<uint64_t>(size - std::min(dataEnd, size))) continue;
        const int64_t end = dataEnd + static_cast<int64_t>(compSize);
        uint32_t following = 0;
        if (end == size ||
            (scan.Read(end, &following, 4) && (following == kLocalHeaderSig || following == kCentralDirSig ||
                                               following == kCentralDirEndSig || following == kZip64CentralDirEndSig)))
            scan.SkipTo(end);
    }
    if (!anyHeader) throw EZcException(kZcInvalidArchive, FArc);
    CentralDirOffset = size;
}

void TZcDirManager::AppendEntryRecord(TDirItem& item, bool oem, std::vector<uint8_t>& out) {
    auto put = [&out](const void* p, size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        out.insert(out.end(), b, b + n);
    };
    TZcZipCentralDir& cd = item.CentralDir;
    std::string name = item.StoredName;
    if (name.empty()) {
        bool utf8 = false;
        name = EncodeStoredName(item.Name, oem && !(cd.genPurposeFlag & kFlagUtf8), utf8);
        if (utf8) cd.genPurposeFlag |= kFlagUtf8;
    }
    if (name.size() > 0xFFFF) throw EZcException(kZcNameTooLong, FArc, {item.Name});
    std::vector<uint8_t> zip64 = BuildZip64Block(cd, item.Zip64ExtInfo);
    size_t extra = zip64.size();
    for (const auto& b : item.ExtraFields)
        if (b.headerID != kExtraZip64) extra += 4 + b.data.size();
    cd.nameLength = static_cast<uint16_t>(name.size());
    cd.extraLength = static_cast<uint16_t>(extra);
    cd.commentLength = static_cast<uint16_t>(item.Comment.size());
    put(&cd, 46);
    put(name.data(), name.size());
    put(zip64.data(), zip64.size());
    for (const auto& b : item.ExtraFields) {
        if (b.headerID == kExtraZip64) continue;
        uint16_t n = b.dataSize();
        put(&b.headerID, 2);
        put(&n, 2);
        put(b.data.data(), b.data.size());
    }
    put(item.Comment.data(), item.Comment.size());
}

void TZcDirManager::SaveDir(bool recreateCDirEnd, TStream* stream) {
    // A split or spanned set gets its directory on the volumes, wherever
    // the last item ended.
    if (FArc && FArc->IsMultiVolume() && !FIsCustomStream) {
        SaveDirToVolumes();
        return;
    }
    if (stream) FCompressedStream = stream;
    TStream& s = *FCompressedStream;
    std::string comment = ArchiveComment;
    int64_t start = StreamSize(s);
    if (!recreateCDirEnd) {
        TZcZipCentralDirEnd keep = CentralDirEnd;
        int64_t found = FindCentralDirEnd(kCentralDirEndSig);
        if (found >= 0) {
            // With zip64 records the 32-bit directory size may be saturated;
            // the directory then starts where it was read from.
            start = FZip64 ? CentralDirOffset : found - static_cast<int64_t>(CentralDirEnd.centralDirSize);
        } else {
            CentralDirEnd = keep;
        }
    }
    ArchiveComment = comment;
    StreamSetSize(s, start);
    StreamSeek(s, start);

    const bool oem = !FArc || FArc->Options()->OEMFileNames;
    int volume = FArc ? FArc->VolumeNumberInfo()->VolumeNumber() : 0;
    if (volume < 0) volume = 0;
    CentralDirOffset = start;
    std::vector<uint8_t> out;
    for (int i = 0; i < CDir->Count(); ++i) AppendEntryRecord(*CDir->ItemPtr(i), oem, out);
    StreamWriteBuffer(s, out.data(), out.size());
    int64_t after = StreamPosition(s);
    uint64_t dirSize = static_cast<uint64_t>(after - start);
    uint64_t count = static_cast<uint64_t>(CDir->Count());

    CentralDirEnd = TZcZipCentralDirEnd{};
    CentralDirEnd.signature = ZipEndRecord ? kCentralDirEndSig : kAltCentralDirEndSig;
    uint16_t disk = volume >= 0xFFFF ? kSaturated16 : static_cast<uint16_t>(volume);
    CentralDirEnd.diskNumber = CentralDirEnd.startDiskNumber = disk;
    CentralDirEnd.entriesOnDisk = CentralDirEnd.entriesCentralDir =
        count >= 0xFFFF ? kSaturated16 : static_cast<uint16_t>(count);
    CentralDirEnd.centralDirSize = dirSize >= kSaturated32 ? kSaturated32 : static_cast<uint32_t>(dirSize);
    CentralDirEnd.offsetStartDir =
        static_cast<uint64_t>(start) >= kSaturated32 ? kSaturated32 : static_cast<uint32_t>(start);
    CentralDirEnd.commentLength = static_cast<uint16_t>(ArchiveComment.size());
    FZip64 = false;
    if (static_cast<uint64_t>(after) >= kSaturated32 || count >= 0xFFFF) {
        FZip64 = true;
        Zip64CentralDirEnd = TZcZip64CentralDirEnd{};
        Zip64CentralDirEnd.diskNumber = Zip64CentralDirEnd.startDiskNumber = static_cast<uint32_t>(volume);
        Zip64CentralDirEnd.entriesOnDisk = Zip64CentralDirEnd.entriesCentralDir = count;
        Zip64CentralDirEnd.centralDirSize = dirSize;
        Zip64CentralDirEnd.offsetStartDir = static_cast<uint64_t>(start);
        Zip64CentralDirEndLocator = TZcZip64CentralDirEndLocator{};
        Zip64CentralDirEndLocator.startDiskNumber = static_cast<uint32_t>(volume);
        Zip64CentralDirEndLocator.offsetStartDirEnd = static_cast<uint64_t>(after);
        Zip64CentralDirEndLocator.totalNumberOfDisks = static_cast<uint32_t>(volume) + 1;
        StreamWriteBuffer(s, &Zip64CentralDirEnd, 56);
        StreamWriteBuffer(s, &Zip64CentralDirEndLocator, 20);
    }
    StreamWriteBuffer(s, &CentralDirEnd, 22);
    if (!ArchiveComment.empty()) StreamWriteBuffer(s, ArchiveComment.data(), ArchiveComment.size());
}

void TZcDirManager::MergeWith(TZcDirManager& other, int64_t dataStart) {
    // The tagged entries of the other archive, whose data was copied from
    // its stub on to dataStart here: offsets counted from the other file's
    // start move by the difference. A name already here is replaced in place.
    const int64_t shift = dataStart - other.StubSize;
    for (int i = 0; i < other.CDir->Count(); ++i) {
        TDirItem item = *other.CDir->ItemPtr(i);
        if (!item.Tagged) continue;
        item.Tagged = false;
        item.Modified = false;
        const uint64_t shifted = static_cast<uint64_t>(static_cast<int64_t>(item.LocalHeaderOffset()) + shift);
        item.SetLocalHeaderOffset(shifted, item.CentralDir.relOffsetLH == kSaturated32);
        int index = -1;
        if (!CDir->FileExists(item.Name, index)) {
            index = CDir->Count();
            CDir->SetCount(index + 1);
        }
        CDir->SetItem(index, item);
    }
}

// Whatever lies in front of the first local header (or of the directory of
// an empty archive) is a stub; the first entry's 32-bit offset would take a
// zip64 entry's saturated field, or a directory in another order than the
// data, for one.
bool TZcDirManager::IsSFXArchive() const { return StubSize > 0; }

bool TZcDirManager::IsEncrypted() const {
    return CDir->Count() > 0 && (CDir->ItemPtr(0)->CentralDir.genPurposeFlag & kFlagEncrypted);
}

}  // namespace zc
