// The exception every engine failure is raised with: a native error code
// (0-67) and the index of its message text (0-40).
#pragma once

#include "toolkit/core/Component.h"
#include "zip/ZipErrorCodes.h"
#include "zip/ZipErrorTexts.h"

namespace zc {

class EZcException : public Exception {
public:
    // Component names the raiser in the message; it may be null.
    EZcException(int nativeError, const TComponent* component, const ZcErrorArgs& args = {})
        : Exception(ZcErrorMessage(nativeError, component ? component->Name() : std::wstring(), args)),
          ErrorCode(ZcErrorIndex(nativeError)),
          NativeError(nativeError) {}

    int ErrorCode;
    int NativeError;
};

}  // namespace zc
