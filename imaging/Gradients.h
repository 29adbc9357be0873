// Multi-step gradients of the skin sections: the records and the reader of
// their text form ("c1;c2;percent;mode;x;..." in groups of five).
#pragma once

#include <string>

#include "skin/records/GradientSteps.h"

// Empties data, then reads one step per five words of text (";" separates,
// a run of separators counts as one; a sixth to ninth word left over is
// dropped). Negative colours become 0, Percent is held to 0 ... 100. A word
// that is not a decimal integer raises EConvertError.
void ParseGradientData(const std::wstring& text, TsGradArray& data);
