// The window-snapshot case of the painting benchmark: a frame-sized
// PaintControlTree of a test form with twenty children.
#pragma once

// Prints "PaintControlTree MS"; false when the form could not be painted.
bool RunSnapshotBench(int width, int height, int runs);
