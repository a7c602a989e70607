#pragma once

#include <cstdint>

// Integer geometry of the document: pixels, origin top left.
struct Point {
    int32_t x = 0;
    int32_t y = 0;
};

struct Size {
    int32_t cx = 0;
    int32_t cy = 0;
};

// A rectangle given by its corner and its extent.
struct Rect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};

// Marker of a window position or size that the window system chooses; the
// desktop program's window system uses the same value.
constexpr int32_t kUseDefault = INT32_MIN;

constexpr int32_t kGridStep = 10;

// Snaps one coordinate to the grid, rounding halves up.
inline int32_t SnapToGrid(int32_t v) { return (v + kGridStep / 2) / kGridStep * kGridStep; }
