#pragma once

#include <optional>

#include <QPen>

#include "platform/AdjustableArrowCap.h"
#include "platform/DrawingTypes.h"

// A line style: colour, width and an optional arrow head at the end point.
class Pen {
public:
    explicit Pen(ARGB color, float width = 1.0f);

    void SetColor(ARGB color);
    void SetWidth(float width);
    void SetCustomEndCap(const AdjustableArrowCap* pCap);

    float GetWidth() const { return static_cast<float>(m_pen.widthF()); }
    const QPen& GetQPen() const { return m_pen; }
    const std::optional<AdjustableArrowCap>& GetEndCap() const { return m_endCap; }

private:
    QPen m_pen;
    std::optional<AdjustableArrowCap> m_endCap;
};
