// Enumerations shared by the archiver, its options and its directory.
#pragma once

#include <cstdint>

#include "zip/ZipNames.h"

namespace zc {

enum TZcCompressionLevel { clNone, clFastest, clNormal, clMax };
enum TZcCompressionAlgorithm { caZLIB, caBZIP, caPPM };
enum TZcCryptoAlgorithm { caPkzipClassic, caAES_128, caAES_192, caAES_256 };
enum TZcProcessOperation {
    poAdd, poMove, poDelete, poUpdate, poExtract, poTest, poRename, poChangeAttr, poChangeComment, poMakeSFX, poMerge
};
enum TZcProgressPhase { ppStart, ppProcess, ppEnd };
enum TZcAction { fxaRetry, fxaIgnore, fxaAbort };
enum TZcOverwriteMode { omPrompt, omAlways, omNever, omIfNewer, omIfOlder };
enum TZcFileShareMode { smShareCompat, smShareExclusive, smShareDenyWrite, smShareDenyRead, smShareDenyNone };
enum TZip64Mode { zmDisabled, zmAuto, zmAlways };
enum TZcSpanningMode { smNone, smSpanning, smSplitting };
enum TZcVolumeSize { vsAutoDetect, vsCustom, vs1_44MB, vs100MB, vs200MB, vs250MB, vs600MB, vs650MB, vs700MB, vs4700MB };
enum TZcVolumeNumberKind { vnkFirst, vnkLast, vnkCustom, vnkUnknown };

// Windows attribute mask of the default search: read-only, hidden, system,
// volume label, folder, archive, normal, compressed, not content-indexed.
constexpr int32_t kDefaultSearchAttr = 10431;

}  // namespace zc
