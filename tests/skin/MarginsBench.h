// The nine-part painter's case of the skin painting benchmark.
#pragma once

// Draws a 64 x 64 picture with 8-pixel margins over a width x height cache,
// its edges and centre tiled and then stretched, and prints the best of
// runs times of each against a plain BitBlt of the same area:
// "DrawImageByMargins(tiled) MS RATIO", "... (stretched) MS RATIO".
void RunMarginsBench(int width, int height, int runs);
