// The archiver's settings (how files are stored, extracted and overwritten),
// its volume sizes and the number of the volume that is open.
#pragma once

#include <cstdint>

#include "toolkit/core/Persistent.h"
#include "zip/ZipTypes.h"

namespace zc {

// Declared ahead because GetVolumeSize takes it by reference before its definition.
class TZcVolumeNumberInfo;

class TZcOptions : public TPersistent {
public:
    void Assign(const TPersistent* source) override;
    const TPropTable* PropTable() const override;

    TZcStorePathMode StorePath = spRelativePath;
    bool Recurse = true;
    TZcFileShareMode ShareMode = smShareDenyNone;
    TZcOverwriteMode OverwriteMode = omAlways;
    bool CreateDirs = true;
    bool ReplaceReadOnly = true;
    bool SetAttributes = true;
    int32_t SearchAttr = kDefaultSearchAttr;
    bool FlushBuffers = true;
    bool OEMFileNames = true;
};

class TZcSpanningOptions : public TPersistent {
public:
    void Assign(const TPersistent* source) override;

    bool AdvancedNaming() const { return FAdvancedNaming; }
    void SetAdvancedNaming(bool v) { FAdvancedNaming = v; }
    int64_t FirstVolumeSize() const { return FFirstVolumeSize; }
    void SetFirstVolumeSize(int64_t v) { FFirstVolumeSize = v; }
    TZcVolumeSize VolumeSize() const { return FVolumeSize; }
    void SetVolumeSize(TZcVolumeSize v) { FVolumeSize = v; }
    int64_t CustomVolumeSize() const { return FCustomVolumeSize; }
    // Sizes below 65536 are raised to it, e.g. 1000 becomes 65536. The field starts at 0 and
    // Assign copies it as it is, so vsCustom yields 0 until this setter has run.
    void SetCustomVolumeSize(int64_t v) { FCustomVolumeSize = v < 65536 ? 65536 : v; }
    bool SaveDirToFirstVolume() const { return FSaveDirToFirstVolume; }
    void SetSaveDirToFirstVolume(bool v) { FSaveDirToFirstVolume = v; }

    // Bytes of a volume; -1 when there is no fixed size.
    int64_t GetVolumeSize(const TZcVolumeNumberInfo& volume) const;

private:
    bool FAdvancedNaming = false;
    // 0 or less: the first volume takes the same size as every other volume.
    int64_t FFirstVolumeSize = 0;
    TZcVolumeSize FVolumeSize = vsAutoDetect;
    int64_t FCustomVolumeSize = 0;
    bool FSaveDirToFirstVolume = false;
};

// FVolumeNumber -1 means no number is known; FLastVolumeNumber -1 means the count of volumes is
// unknown, and then being last is told only by FVolumeKind.
class TZcVolumeNumberInfo : public TObject {
public:
    // Back to the state of the member initializers, so a reused object forgets the volume it
    // described before.
    void Init() {
        FVolumeKind = vnkUnknown;
        FVolumeNumber = -1;
        FLastVolumeNumber = -1;
    }
    // Tests the number alone, so SetVolumeNumber(0) also makes a first volume even though the kind
    // becomes vnkCustom.
    bool FirstVolume() const { return FVolumeNumber == 0; }
    void SetFirstVolume(bool v) {
        // Passing false changes nothing; only Init or another setter moves the object off the
        // first volume.
        if (v) {
            FVolumeNumber = 0;
            FVolumeKind = vnkFirst;
        }
    }
    // With a known last number the kind is ignored: last number 3 and number 3 give true even for
    // vnkCustom.
    bool LastVolume() const {
        return FLastVolumeNumber == -1 ? FVolumeKind == vnkLast : FVolumeNumber == FLastVolumeNumber;
    }
    void SetLastVolume(bool v) {
        if (v) {
            // Takes the last number, which may still be -1; LastVolume then holds through the kind
            // alone.
            FVolumeNumber = FLastVolumeNumber;
            FVolumeKind = vnkLast;
        }
    }
    int32_t VolumeNumber() const { return FVolumeNumber; }
    void SetVolumeNumber(int32_t n) {
        FVolumeNumber = n;
        FVolumeKind = vnkCustom;
    }
    int32_t LastVolumeNumber() const { return FLastVolumeNumber; }
    void SetLastVolumeNumber(int32_t n) { FLastVolumeNumber = n; }
    TZcVolumeNumberKind VolumeKind() const { return FVolumeKind; }
    bool IsEqualTo(const TZcVolumeNumberInfo& other) const;

private:
    TZcVolumeNumberKind FVolumeKind = vnkUnknown;
    int32_t FVolumeNumber = -1;
    int32_t FLastVolumeNumber = -1;
};

TZcCompressionLevel CompressionModeToLevel(int mode);
int CompressionLevelToMode(TZcCompressionLevel level);
int32_t CompressionModeBufferSize(int mode);
// The two zlib stream header bytes for a mode, in stream order; 0 above 9.
uint16_t ZlibHeaderForMode(int mode);

}  // namespace zc
