// The engine's native error codes (0-67), the 41 message texts they map to and
// the composition of the message an archiver shows:
//   "<component name>: <text> - Native error: <5-digit code>".
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace zc {

using ZcErrorArg = std::variant<std::wstring, int64_t>;
using ZcErrorArgs = std::vector<ZcErrorArg>;

// Index of the message text for a native code; 0 ("Unknown error") when the
// code is outside the table.
int ZcErrorIndex(int nativeError);
const wchar_t* ZcErrorText(int index);

// Fills the %s and %d placeholders in order.
std::wstring ZcFormat(const std::wstring& text, const ZcErrorArgs& args);

std::wstring ZcErrorMessage(int nativeError, const std::wstring& componentName, const ZcErrorArgs& args = {});

}  // namespace zc
