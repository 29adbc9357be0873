// The gradient steps of a skin section: the records the section table holds
// and the gradient reader and painters fill and read.
#pragma once

#include <cstdint>
#include <vector>

#include "toolkit/graphics/GraphicsTypes.h"

// One step of a gradient: from Color1 to Color2 over Percent of the area.
struct TsGradPie {
    TColor Color1 = 0;
    TColor Color2 = 0;
    uint8_t Percent = 0;  // 0 ... 100
    int32_t Mode1 = 0;    // read from the first step only: 0 vertical, 1 horizontal, 2 four triangles
    int32_t Mode2 = 0;
};
using TsGradArray = std::vector<TsGradPie>;
