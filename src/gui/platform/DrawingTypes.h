#pragma once

#include <cstdint>

// Floating-point geometry of the drawing surface: one unit per pixel.
struct PointF {
    float x = 0;
    float y = 0;
};

struct RectF {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;

    // True when the two share some area; touching edges share none.
    bool IntersectsWith(const RectF& rc) const {
        return x < rc.x + rc.width && rc.x < x + width && y < rc.y + rc.height && rc.y < y + height;
    }
};

// Placement of text along one axis of its layout rectangle.
enum StringAlignment {
    StringAlignmentNear = 0,
    StringAlignmentCenter = 1,
    StringAlignmentFar = 2,
};

enum SmoothingMode {
    SmoothingModeNone = 0,
    SmoothingModeAntiAlias = 1,
};

enum FontStyle {
    FontStyleRegular = 0,
    FontStyleBold = 1,
};

// Colours are 0xAARRGGBB.
using ARGB = uint32_t;
