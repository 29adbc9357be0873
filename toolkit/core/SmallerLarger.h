// The smaller and the larger of two integers. The form controls and the
// image support both clip with them, so they live below both.
#pragma once

// The smaller (b when equal) and the larger (a when equal).
inline int SmallerOf(int a, int b) { return a < b ? a : b; }
inline int LargerOf(int a, int b) { return a > b ? a : b; }
