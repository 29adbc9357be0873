// The smaller and the larger of two integers, which the painting code uses
// everywhere for clipping.
#pragma once

inline int SmallerOf(int a, int b) { return a < b ? a : b; }
inline int LargerOf(int a, int b) { return a > b ? a : b; }
