// AES items in the archiver: which items are read or written with the AES
// transform, the password loop over an item's salt and verifier, the check of
// its authentication code after the data, and the blocks around the data
// when writing.
#include "zip/ZipAesTransform.h"
#include "zip/ZipArchiver.h"
#include "zip/ZipStreamIO.h"

namespace zc {

namespace {

// The 0x9901 block of an entry; false when it has none.
bool FindAesBlock(const TDirItem& item, TZcAesExtraInfo& info) {
    for (const auto& b : item.ExtraFields)
        if (ReadAesExtraField(b, info)) return true;
    return false;
}

}  // namespace

bool TZcBaseArchiver::IsAesItem(const TDirItem& item) const {
    return (item.CentralDir.genPurposeFlag & kFlagEncrypted) && item.ZcEncryptionAlgorithm != caPkzipClassic &&
           !DMHandle->IsAltEntry(item);
}

bool TZcBaseArchiver::WritesAes(const TDirItem& item) const {
    return isZIPFormat && (item.CentralDir.genPurposeFlag & kFlagEncrypted) && !item.Password.empty() &&
           AesStrengthBits(FZcCryptoAlgorithm) != 0;
}

std::unique_ptr<TAESCryptoTransform> TZcBaseArchiver::MakeAesTransform(TDirItem& item, TCryptoTransformMode mode,
                                                                       uint16_t actualMethod) {
    if (mode == Encryption) {
        auto aes = TAESCryptoTransform::CreateAESEncryption(AesStrengthBits(FZcCryptoAlgorithm), 2, actualMethod);
        aes->Initialize(Encryption, item);
        return aes;
    }
    // Items of the first AE version keep the plain data's CRC as well; the
    // transform then checks both.
    TZcAesExtraInfo info;
    const uint16_t version = FindAesBlock(item, info) && info.version == 1 ? 1 : 2;
    auto aes =
        std::make_unique<TAESCryptoTransform>(AesStrengthBits(item.ZcEncryptionAlgorithm), version, FCompressionMethod);
    aes->Initialize(Decryption, item);
    aes->GenerateKey(FPassword);
    return aes;
}

bool TZcBaseArchiver::AesPasswordLoop(TStream& archive, TDirItem& item, TAESCryptoTransform& aes) {
    const int64_t dataStart = StreamPosition(archive);
    for (;;) {
        StreamSeek(archive, dataStart);
        aes.LoadFileStorageStartBlock(archive, 0);
        // No password is no key: an empty one is never tried on the verifier,
        // which a wrong password passes one time in 65 536.
        if (!FPassword.empty() && aes.CheckPassword(FPassword, item)) return true;
        if (FSuppressPasswordEvent) return false;  // one try, nobody asked
        bool skip = false;
        const std::string failed = FPassword;
        TriggerPassword(item.Name, FPassword, skip);
        // The same answer again would ask for ever: it gives the item up.
        if (skip || FPassword == failed) {
            FSkipFile = true;
            return false;
        }
        aes.GenerateKey(FPassword);
    }
}

bool TZcBaseArchiver::AesItemIntact(TStream& archive, int64_t endBlockAt, TDirItem& item, TAESCryptoTransform& aes,
                                    uint32_t crc) {
    StreamSeek(archive, endBlockAt);
    aes.LoadFileStorageEndBlock(archive, 0);
    return !aes.IsDirItemCorrupted(item, crc);
}

bool TZcBaseArchiver::WriteAesBlock(TStream& output, const uint8_t* block, int size, uint64_t& compSize) {
    if (size <= 0) return true;
    if (!WriteOutput(output, block, static_cast<size_t>(size))) return false;
    compSize += static_cast<uint64_t>(size);
    return true;
}

bool TZcBaseArchiver::AesPasswordFits(int index, const std::string& password) {
    TDirItem& item = *DMHandle->CDir->ItemPtr(index);
    TStream& archive = *FCompressedStream;
    const uint64_t offset = item.LocalHeaderOffset();
    const uint64_t size = static_cast<uint64_t>(StreamSize(archive));
    TZcZipLocalHeader lh;
    if (offset > size || size - offset < sizeof lh) return false;
    StreamSeek(archive, static_cast<int64_t>(offset));
    StreamReadBuffer(archive, &lh, sizeof lh);
    if (lh.signature != kLocalHeaderSig) return false;
    const int64_t dataStart = static_cast<int64_t>(offset) + 30 + lh.nameLength + lh.extraLength;
    TAESCryptoTransform aes(AesStrengthBits(item.ZcEncryptionAlgorithm), 2, FCompressionMethod);
    aes.Initialize(Decryption, item);
    if (dataStart + aes.GetFileStorageStartBlockSize() > StreamSize(archive)) return false;
    aes.GenerateKey(password);
    StreamSeek(archive, dataStart);
    aes.LoadFileStorageStartBlock(archive, 0);
    return !password.empty() && aes.CheckPassword(password, item);
}

}  // namespace zc
