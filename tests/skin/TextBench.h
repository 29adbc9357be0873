// The caption glow's case of the painting benchmark.
#pragma once

// Prints "PaintTextGlow(300x30,6) MS" (the mask made afresh, as a control's
// caption makes it) and "PaintTextGlow(kept mask) MS", the best of runs.
void TextGlowBench(int runs);
